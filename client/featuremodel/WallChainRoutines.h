// The steps of the wall-chain pass that take and return plain tag lists: where the walk of a chain
// starts, the walk across a strip of wall faces, the plane of an edge chain and the attachment of
// the new chain to its feature. None of them keeps state between calls or reports errors: a walk
// that cannot go on stops, and the lists hold what was found until then.
#pragma once

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "featuremodel/CMfgWallChainFeature.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"
#include "geometry/QVVector.h"

class CMfgFeature;

// The first co-edge of the first face's loops (all loops, in loop order) whose face is in the list:
// face, co-edge and the co-edge's start position are written. When none is, co-edge holds the last
// co-edge looked at and face and position are left alone; with no faces nothing is written.
void FindWallChainStart(AQVList<int> faces, int& face, int& coedge, QVPosition& position,
                        WallChainTopology& topology);
void FindWallChainStart(AQVList<int> faces, int& face, int& coedge, QVPosition& position);

// Walks from the co-edge across each wall face to its one opposite co-edge and over the shared
// edge to the next face, appending the section wires of each face crossed (wire bodies to wires,
// their edges to edges). The entry point of a face is the point of the co-edge's edge closest to
// end (follow set) or to start; its exit point, the point of the opposite co-edge's edge closest to
// the entry, is written to end. The walk stops at a face outside the list, at a face without
// exactly one opposite co-edge, and when it comes back to a co-edge it crossed; coedge is left at
// the co-edge where it stopped.
void TraceWallChain(const AQVList<int>& faces, const WallSectionPlane& surface, int& coedge,
                    const QVPosition& start, QVPosition& end, int follow, QVTagList& wires, QVTagList& edges,
                    WallChainTopology& topology);

// 1 when the edges lie in one plane (always for one edge, which writes nothing), 0 for none or
// when an end leaves the plane of a pair of consecutive edges. The plane point is the start of the
// second-to-last edge, the normal that of the last pair.
int GetEdgeChainPlane(const QVTagList& edges, QVPosition& point, QVUnitVector& normal,
                      WallChainTopology& topology);
int GetEdgeChainPlane(const QVTagList& edges, QVPosition& point, QVUnitVector& normal);

// A new wall-chain feature with each wire and edge tag once, in order, the position and the
// direction, linked to the parent, which owns it from then on. Nothing happens without a parent.
void MakeWallChainFeature(const QVTagList& wires, const QVTagList& edges, const QVPosition& position,
                          const QVVector& direction, CMfgFeature* parent);
