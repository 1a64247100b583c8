// What the suppressor asks of chains beyond the chain classes, and small topology helpers shared
// by its source files.
#pragma once

#include "Chamfil/Recognise/CflChains.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"

// The chain's suppression mark: -1 unset, 0 no, 1 yes. The library sets no mark, so it is unset.
inline int CflChainSuppressMark(const CflChain*) {
    return -1;
}
// 1 when some feature of the chain interacts with the body around it: a blend of the chain has a
// foreign edge on its boundary, an edge of some other feature that its removal would cut through.
inline int CflChainHasInteraction(const CflChain* chain) {
    return chain && chain->HasForeignEdge() ? 1 : 0;
}
// A chamfer chain passes the continuity test unless a concave blend of it has a tangent corner
// between faces on different surfaces.
inline int CflChainCheckChamferContinuity(const CflChain* chain) {
    return chain ? chain->HasSimpleTangentCorners() : 1;
}
// Brings every feature record of the chain to the body's current faces and coedges
// (CflChain::UpdateFeatureData).
void CflChainPruneFeatureData(CflChain* chain);
// Refreshes the side-face lists of every feature record against the body's current faces
// (CflChain::UpdateSideFaces).
void CflChainRefreshSideFaces(CflChain* chain);
// The distinct root chains of the features next to the chain's features (cross neighbours, resting
// and supporting features), the chain's own root excepted.
AQVList<CflChain*> CflChainAdjacentChains(const CflChain* chain);

// The coedges of the face's outer loops followed by those of its inner loops.
AQVList<int> CflFaceLoopCoEdges(int face);
// The edges of a face, each once.
AQVList<int> CflFaceEdges(int face);
// The faces of a body, the edges of a body.
AQVList<int> CflBodyFaces(int body);
AQVList<int> CflBodyEdges(int body);
// The face across a coedge; 0 for a laminar edge.
int CflFaceAcross(int coedge);
// 1 for the smooth edge convexity codes (2 to 4).
int CflIsSmoothEdge(int edge);
// The orientation flag of a created edge against a feature's side faces: 1 when the record's
// first-side face is to be the face of the edge's first coedge.
int CflEdgeOrientationFlag(int edge, const AQVList<int>& side1, const AQVList<int>& side2);
