// The tests and recorders that bottom-face analysis shares with the rest of the blind recognizer:
// the overhang test of a face over a planar bottom face, the separated-fillet and facing-wall
// tests of a new bottom face, the wall coedge beyond a blend at a floor edge, and the registry of
// the wall faces around every bottom face of the run.
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"

class CflFeature;

// 1 when the position lies on one of the face's edges.
int IsPointOnFaceEdge(const QVFace& face, const QVPosition& position);
// 1 when a sample of the other face (21 points along each of its edges, then a 10 x 10 grid over
// its parameter box) lies straight above an interior point of the planar bottom face; the bottom
// face is then added to the list (once).
int DoesFaceOverhangBottomFace(const QVFace& bottom, const QVFace& other, AQVList<int>& faces);
// 1 when the blends form at least two chains, each of a single blend, and the mark is set.
int AreSeparateSingleBlends(AQVList<CflFeature*>& blends, const int* mark);
// The planar faces of the list, appended to out.
void SelectPlanarFaces(AQVList<int>& out, const AQVList<int>& faces);
// 1 when a planar wall lies in front of another planar wall, or when there is no planar wall.
int HasFacingPlanarWalls(const AQVList<int>& walls);
// Appends the coedges whose simple curve kind is the given one; returns their number.
int CollectCoEdgesOfCurveKind(const AQVList<int>& coedges, int kind, AQVList<int>& out);
int IsUsableBlendForWallCoEdge(const QVCoEdge& coedge, CflFeature* blend);
// The wall coedge to use when the wall across the bottom-side coedge c is itself a blend face.
QVCoEdge ChooseWallCoEdgeBeyondBlend(const QVCoEdge& c, const QVCoEdge& w, CflFeature* blend);
// 1 and the absolute radius when the face's blend is a constant edge fillet (GetFaceFilletRadius).
int GetFilletRadius(const QVFace& face, double& radius);
// Enters the walls in the registry: each once in the face list, and (wall, bottom) pairs.
void RegisterBottomFaceWalls(int bottom, const AQVList<int>& walls);
// The bottom faces registered with the wall, in registration order.
AQVList<int> GetRegisteredBottomFaces(int wall);
