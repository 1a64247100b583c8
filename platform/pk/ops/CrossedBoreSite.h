// Openings of face deletion closed in the store whose mouth cuts through faces and edges that run on
// past it: a bore drilled across a groove or a slot, a blind bore whose drill point breaks out into a
// rib's wall and the rounds at its foot. Each edge the opening cuts comes out of it again on the same
// line or circle, and the faces on either side of the two pieces lie on one plane or cylinder (the same
// face, or two faces the opening parts); grown over the opening, the faces meet again along those
// curves, as the modeller's healing grows and trims them, and nothing new is made: each pair of
// pieces becomes one edge across the opening, the faces the opening parted become one (keeping the
// oldest tag, as a healed body does), and the opening's whole inner loops (the bore's mouth) go. Any
// site whose closing is not certain so is left to the modeller: a piece with no single partner, a
// face that would be bounded by more or other loops than its parts, a vertex of the opening that an
// edge that stays ends at.
#pragma once

#include "pk/ops/CrossedEdges.h"
#include "pk/store/Store.h"

namespace kivu::pk::ops::deleting {

struct CrossedBoreSite;

class CrossedBoreSites : public cut::Sites<CrossedBoreSite> {
 public:
  using Sites::Sites;

  // Takes the site (the faces of one opening) when it closes so; false leaves it alone. A site whose
  // faces that change touch another opening of the deletion is left alone too.
  bool Take(const store::TagList& site);
  // Closes the sites taken; edits the store.
  void Apply();
};

}  // namespace kivu::pk::ops::deleting
