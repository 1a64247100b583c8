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

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pk/geometry/Vec3.h"
#include "pk/store/PartOps.h"
#include "pk/store/Store.h"

namespace kivu::pk::ops::deleting {

namespace cut {

// The sites one kind of closing has taken, in the body, with the faces the whole deletion takes out.
template <class Site>
class Sites {
 public:
  // `deleting`: every face the deletion takes out, the site's and those of its other openings.
  Sites(store::Tag body, const store::TagList& deleting)
      : body_(body), deleting_(deleting.begin(), deleting.end()) {}
  bool empty() const { return sites_.empty(); }

 protected:
  store::Tag body_;
  std::unordered_set<store::Tag> deleting_;
  std::vector<std::shared_ptr<const Site>> sites_;
};

}  // namespace cut

struct CrossedEdgeSite;

class CrossedEdges : public cut::Sites<CrossedEdgeSite> {
 public:
  using Sites::Sites;

  // Takes the site (the faces of one opening) when it closes so; false leaves it alone.
  bool Take(const store::TagList& site);
  // Closes the sites taken; edits the store.
  void Apply();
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

// What the two closings read of an opening alike: its faces and edges, the fins of the faces that stay
// along it, and its rims that are whole inner loops of faces that stay.
struct Opening {
  store::TagList faces;                // the faces that go
  std::set<store::Tag> edges;          // their edges
  std::set<store::Tag> rim_fins;       // the fins of the faces that stay along the opening
  std::vector<store::Tag> inner_loops; // whole inner loops along the opening, dropped from their faces
};
// Reads the site's faces (`gone`, all of the body) into `out`: their edges, and the fins across them
// of the faces that stay, by loop, into `rims`. With `vertices`, each edge must be there and its
// vertices are added. False when a face or fin is not whole, an edge is not between two faces (but a
// cone's apex closing on one vertex), or a face that stays is one another opening of the deletion
// (`deleting`) takes out.
bool ReadOpening(const store::Session& s, store::Tag body, const std::unordered_set<store::Tag>& deleting,
                 const std::unordered_set<store::Tag>& gone, std::size_t limit, Opening& out,
                 std::map<store::Tag, std::set<store::Tag>>& rims, std::set<store::Tag>* vertices);
// Whether the loop of `face`, all of whose fins run along the opening, is an inner loop the face can
// lose (it keeps one loop at least, counting the loops dropped before in `dropped`, face -> loops).
bool InnerLoopGoes(store::Tag loop, const store::Face& face, store::Tag face_tag,
                   std::unordered_map<store::Tag, std::size_t>& dropped);
// Goes through the loops along the opening (`rims`, loop -> its fins along it): each loop that runs
// along it whole must be an inner loop its face can lose and goes into out.inner_loops; for each other
// one, partly(loop, its fins in order, its fins along the opening, its face) says whether it may stay.
// False when a loop does not fit.
template <class Partly>
bool ReadRimLoops(const store::Session& s, const std::map<store::Tag, std::set<store::Tag>>& rims, std::size_t limit,
                  Opening& out, Partly&& partly) {
  std::unordered_map<store::Tag, std::size_t> dropped;  // face -> loops dropped
  for (const auto& [loop, fins] : rims) {
    const store::TagList ring = store::LoopFins(s, loop, limit);
    const store::Loop* l = s.Get<store::Loop>(loop);
    const store::Face* face = l ? s.Get<store::Face>(l->face) : nullptr;
    if (!face || ring.empty()) return false;
    if (fins.size() == ring.size()) {
      if (!InnerLoopGoes(loop, *face, l->face, dropped)) return false;
      out.inner_loops.push_back(loop);
      continue;
    }
    if (!partly(loop, ring, fins, l->face)) return false;
  }
  return true;
}
// Marks the opening as going: its faces, edges (their curves and vertices into `geometry` and
// `vertices`) and rim fins; drops its whole inner loops from their faces.
void OpeningGoes(store::Session& s, const Opening& site, std::set<store::Tag>& gone, std::set<store::Tag>& geometry,
                 std::set<store::Tag>& vertices);
// Takes `gone` and `geometry` out of the body, with the `vertices` no edge that stays ends at, and
// their points.
void TakeOutWithVertices(store::Session& s, store::Tag body, std::set<store::Tag>& gone,
                         std::set<store::Tag>& geometry, const std::set<store::Tag>& vertices);

}  // namespace cut

}  // namespace kivu::pk::ops::deleting
