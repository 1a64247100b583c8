// The section of a B-surface by a plane, traced on the surface with its own evaluator.
//
// The plane's signed distance f(u, v) = N . (S(u, v) - P) is sampled on a grid of the surface's
// parameter box; each grid cell must be either free of the section (all corners on one side, by
// more than the bound of f's bend over the cell, or, where the section runs close by, with no
// critical point of f in the cell and every edge shown on that side by halving it) or crossed by
// one simple arc (two crossed cell edges, the gradient of f far from zero and nearly constant over
// the cell). The grid is refined a few times where a cell is neither; any cell still undecided, a corner on the plane or a section
// that comes near to touching the surface leaves the answer to the caller. The crossed edges are
// solved for f = 0 and chained cell by cell into branches (boundary to boundary, or closed; a
// periodic direction's seam joins its two sides), and each branch becomes a cubic B-curve through points of the section with the
// section's tangents, its spans split until the curve stays within the tolerance of both the plane
// and the surface.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "pk/geometry/Curve.h"
#include "pk/geometry/Surface.h"

namespace kivu::pk::ops {

struct PlaneSectionBranch {
  std::shared_ptr<const geom::BCurve> curve;
  bool closed = false;  // the branch returns to its start (also across a closed surface's seam)
};

// The branches of the section of `surface` by the plane through `origin` with unit normal
// `normal`, each within `tol` of both; none when they do not meet. Nothing (no value) when the
// tracing cannot decide the section; the caller then intersects otherwise.
std::optional<std::vector<PlaneSectionBranch>> SectionBSurfaceByPlane(const geom::BSurface& surface,
                                                                      const geom::Vec3& origin,
                                                                      const geom::Vec3& normal, double tol);

}  // namespace kivu::pk::ops
