// The second pass of the opposite-coedge search on a face whose loops run around a period of the
// surface: the other loops are moved by whole periods next to the query's polyline, the co-edges
// that face the query there and overlap it widely enough in space are accepted, and the co-edges
// of those loops that no shift confirms leave the answer.
#pragma once

#include "modelutil/paramplane/LoopUVMaps.h"

void FindOppositeCoEdgesOnOtherWrappingLoops(const LoopUVMap& simplified, const LoopClassMap& classes,
                                             const LoopUVMap& unsimplified, const QVCoEdge& query, QVTagList& found);
void FindOppositeCoEdgesOnShiftedLoop(const QVCoEdge& query, const UVPolyline& polyline, const CoEdgeUVMap& map,
                                      const int* loopClass, const double* period, const QVVector& n,
                                      const LoopUVMap& unsimplified, QVTagList& found);
int ConfirmShiftedCandidate(const UVPolyline& candidate, const UVPolyline& query, const double* candidateLength,
                            const double* queryLength, const QVSurface& surface);
LoopUVMap SelectWrappingLoops(const LoopUVMap& map, const LoopClassMap& classes);
QVTagList GetLoopUVMapLoopTags(const LoopUVMap& map);
// The real co-edges of the map; gap entries (the null co-edge) are not listed.
QVTagList GetCoEdgeUVMapCoEdgeTags(const CoEdgeUVMap& map);
