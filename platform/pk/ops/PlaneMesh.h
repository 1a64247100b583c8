// Triangulation of a planar region bounded by closed polygons: the outer boundary and its holes, each
// a loop of points in the plane's parameters. Every point of every loop is a corner of the result (no
// point is dropped, none is added), so that the triangles meet a neighbouring face's facets along the
// shared edge polygons; the triangles are then flipped towards the constrained Delaunay triangulation
// of the loops' points. Internal to the kernel layer.
#pragma once

#include <array>
#include <vector>

#include "pk/geometry/Vec3.h"

namespace kivu::pk::ops {

// One boundary loop: indices into the point list, in order around the loop, last joined to first.
using PlaneLoop = std::vector<int>;

// Triangulates the region inside the loops (the loop of largest area is the outer boundary, the others
// its holes; either orientation is accepted). Each triangle lists three point indices anticlockwise in
// the plane's parameters. False when the loops cannot be triangulated whole (self-crossing or overlapping
// loops, fewer than three distinct points): the caller must then mesh the region by other means.
bool TriangulatePlaneLoops(const std::vector<geom::Vec2>& points, const std::vector<PlaneLoop>& loops,
                           std::vector<std::array<int, 3>>& triangles);

}  // namespace kivu::pk::ops
