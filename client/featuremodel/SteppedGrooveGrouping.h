// Grouping of turned grooves into stepped grooves: the grooves that the picked edges touch, taken
// together where they lie on one turning axis and meet each other, become one stepped groove each
// group.
#pragma once

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"

class CMfgFeatureContainer;

// Appends to `groups` one new stepped groove (type 25, category 5) for every set of two or more
// grooves (type 24) of the container that a picked edge touches (a face of the groove borders one of
// the edges), that share a turning axis (parallel, the axis points on one line) and that are joined
// groove to groove by a common face or a common edge. The members follow one another along the
// axis; the stepped groove's faces are theirs, and it is a stepped face groove when every member is
// a face groove. The grooves stay the container's; the caller owns the new features. Returns the
// number of stepped grooves made.
int GroupGroovesAtEdges(CMfgFeatureContainer& container, const AQVList<int>& edges, CMfgPtrList& groups);
