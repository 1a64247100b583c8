// Operations on plain lists of face tags that treat the faces as regions, and on region lists.
#pragma once

#include <functional>

#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "profiles/QVRegion.h"

// The number of sets of the faces that are connected through shared edges (faces that touch only
// at a vertex are in different sets); 0 for an empty list.
int CountConnectedFaceSets(const AQVList<int>& faces);
// The summed area of the faces; -1 for an empty list.
double TotalFaceArea(const AQVList<int>& faces);
// Walks round every vertex of the boundaries of the region of the faces (inner boundaries, then
// outer ones) and appends each face met across the walked co-edges to out (when given), once. At a
// corner that only the two faces of the corner share, the walk takes the first face only. The
// visitor (when given) is called with each co-edge the walk turns to. 1 when every walk ended; 0
// when one met a missing co-edge (the faces gathered so far stay in out).
int CollectFacesAroundBoundaryVertices(const AQVList<int>& faces, AQVList<int>* out = nullptr,
                                       const std::function<void(int)>& visitor = nullptr);
// Orders the regions along the direction by the projection, on the line through the point along
// the direction, of the middle of the first co-edge of their first outer boundary, from the
// extreme one. Nothing for fewer than two regions. Regions without such a co-edge have no place on
// the line and follow the ordered ones, in their former order, so that the list still holds every
// region for the caller to free.
void SortRegionsAlongDirection(const QVPosition& point, const QVVector& direction, AQVList<QVRegion*>& regions);
