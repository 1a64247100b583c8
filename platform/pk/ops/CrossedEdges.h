// Openings of face deletion closed in the store whose mouth runs across an edge between two faces that
// stay: a counterbore breaking out over the edge between a part's top face and its chamfer or round, a
// cross hole breaking out through a tube's wall where the wall's cylinder is split into two faces. Each
// such stretch of the opening's rim runs along the one face from one end of the cut edge to the other,
// and back along the other face; the two faces, grown over the opening, meet along the cut edge's own
// curve (a line, or a circle), as the modeller's healing grows and trims them. So the two pieces of
// the edge become one again across the opening (a circle cut once closes into a ring), the two faces
// keep their tags and surfaces and their loops run along it instead of the rim. The opening's other
// rims must be whole inner loops of faces that stay, which are dropped as when a hole drilled into a
// face goes. The two faces must lie on planes, cylinders, cones, spheres or tori, which run on over
// the gap along the edge's curve. Any site that does not fit exactly is left to the modeller.
#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include "pk/geometry/Vec3.h"
#include "pk/store/Store.h"

namespace kivu::pk::ops::deleting {

class CrossedEdges {
 public:
  // `deleting`: every face the deletion takes out, the site's and those of its other openings.
  CrossedEdges(store::Tag body, const store::TagList& deleting)
      : body_(body), deleting_(deleting.begin(), deleting.end()) {}

  // Takes the site (the faces of one opening) when it closes so; false leaves it alone.
  bool Take(const store::TagList& site);
  bool empty() const { return sites_.empty(); }
  // Closes the sites taken; edits the store.
  void Apply();

  struct Site;

 private:
  store::Tag body_;
  std::unordered_set<store::Tag> deleting_;
  std::vector<std::shared_ptr<const Site>> sites_;
};

// What the closings that join cut edges again read of the store.
namespace cut {

// The point of a vertex, or null.
const geom::Vec3* PointOf(const store::Session& s, store::Tag vertex);
// The vertex at which the fin ends, and the one it starts from, going round its loop.
store::Tag FinEnd(const store::Fin& fin, const store::Edge& edge);
store::Tag FinStart(const store::Fin& fin, const store::Edge& edge);
// Whether two curves are the same line or the same circle within tol.
bool SameCurve(const store::CurveEnt& a, const store::CurveEnt& b, double tol);
// Whether, going along the curve of e1 from v0 to v1, one meets v2 and then v3 (v3 may be v0 on a
// circle: the curve comes round to it), each further on than the one before.
bool InOrder(const store::Session& s, const store::CurveEnt& curve, const store::Edge& e1, store::Tag v0,
             store::Tag v1, store::Tag v2, store::Tag v3, double tol);
// Whether the face lies on a plane, a cylinder, a cone, a sphere or a torus.
bool Algebraic(const store::Session& s, store::Tag face);

}  // namespace cut

}  // namespace kivu::pk::ops::deleting
