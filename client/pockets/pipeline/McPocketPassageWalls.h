#pragma once
// The stretches of a passage's walls that lie between two passages crossing it.
#include "containers/AQVList.h"

class QVMcPocketFeature;

// A passage crossed by two others keeps, between the two crossings, only stretches of its walls
// that the crossings leave; those stretches do not close round the axis, and the blind recognizer takes
// them as an open pocket (kind 7) swept between the crossings, which maps to a through slot. Each
// such pocket without floor faces whose every wall lies on the surface of a wall of a through pocket
// (kind 2) of a parallel axis, within the length along the axis of the through pockets on those
// surfaces (one, or the segments the crossings cut apart), is the passage's: its walls join the
// nearest of those through pockets, and the open pocket is deleted. Returns the number of pockets so
// joined.
int JoinPassageWallsToThroughPockets(AQVList<QVMcPocketFeature*>& pockets);
