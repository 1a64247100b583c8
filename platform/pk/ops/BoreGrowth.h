// Openings of face deletion closed by growing the bore they end on, in the store: the step of a stepped
// bore taken out down to a narrower bore that stays (a counterbore or a counterbore's chamfers and
// rounds, the narrower bore below them kept). The faces that go are coaxial bands (planes square to the
// axis, cylinders, cones and tori) rimmed by two circles, one an inner loop of a plane square to the
// axis (the face the bore is drilled from), the other the narrower bore's rim. Grown up to the plane,
// the bore's cylinder closes the opening: the bore's rim edge stays, on the circle of the bore's radius
// in the plane, and the plane's inner loop runs along it instead of its old rim; the bore and the plane
// keep their tags and surfaces (a bore on a B-surface gets the cylinder it is, which runs on up to the
// plane). The faces may also lie on B-surfaces that are such planes, cylinders and tori. Any site that
// does not fit exactly is left to the modeller.
#pragma once

#include <memory>
#include <vector>

#include "pk/store/Store.h"

namespace kivu::pk::ops::deleting {

class BoreGrowth {
 public:
  explicit BoreGrowth(store::Tag body) : body_(body) {}

  // Takes the site (the faces of one opening) when its bore grown closes it; false leaves it alone.
  bool Take(const store::TagList& site);
  bool empty() const { return sites_.empty(); }
  // The faces of the sites taken.
  store::TagList Faces() const;
  // Closes the sites taken; edits the store.
  void Apply();

  struct Site;

 private:
  store::Tag body_;
  std::vector<std::shared_ptr<const Site>> sites_;
};

}  // namespace kivu::pk::ops::deleting
