// Openings of face deletion closed by growing a round over them, in the store: a hole whose cylinder
// runs from a plane square to its axis up to a coaxial round (a torus the cylinder meets tangentially),
// just as long as the round's minor radius. Grown past the cylinder, the round turns back and meets the
// plane tangentially in the circle of its major radius, as the modeller's healing grows it: the
// cylinder goes, the round and the plane keep their tags and surfaces, and one circle edge on the plane
// replaces the two rims. The faces may also lie on B-surfaces that are, within the session's precision,
// such a plane, cylinder and torus about the hole's axis (as parts whose every face lies on a B-surface
// come in), with the round's far rim in arcs: such a site is judged on those analytic surfaces, the
// plane keeps its B-surface (the new circle must lie on it) and the round, whose B-surface ends where
// it met the cylinder, gets the torus it is. Any site that does not fit exactly is left to the modeller.
#pragma once

#include <memory>
#include <vector>

#include "pk/store/Store.h"

namespace kivu::pk::ops::deleting {

class RoundGrowth {
 public:
  explicit RoundGrowth(store::Tag body) : body_(body) {}

  // Takes the site (the faces of one opening) when its round closes it; false leaves it alone.
  bool Take(const store::TagList& site);
  bool empty() const { return sites_.empty(); }
  // The faces of the sites taken.
  store::TagList Faces() const;
  // Closes the sites taken; edits the store. Only once, before anything else edits the body.
  void Apply();

  struct Site;

 private:
  store::Tag body_;
  std::vector<std::shared_ptr<const Site>> sites_;
};

// Whether the site (the faces of one opening) is a bore that the faces around it, grown, can never
// close, judged on the analytic surfaces its faces are where some of them lie on B-surfaces: cylinders
// about one axis and of one radius, rimmed by a plane square to the axis at the bore's one end and a
// coaxial ring torus at the other that keeps at least the bore's radius from the axis and whose
// centre plane lies further from the plane than its minor radius. Grown round the torus the round
// never comes inside the bore's radius nor meets the plane, as for the analytic twin of the site.
// False for a site whose faces and neighbours are all analytic, and for any other site.
bool BoreRoundNeverCloses(store::Tag body, const store::TagList& site);

}  // namespace kivu::pk::ops::deleting
