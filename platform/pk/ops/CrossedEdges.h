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

}  // namespace kivu::pk::ops::deleting
