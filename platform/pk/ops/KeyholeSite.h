// A bore opened along its side into a narrower slot, as a keyhole: the slot's rounds touch the bore's
// wall from outside where they meet it, and the bore's rims and the rounds carry chamfers. Taking the
// bore out asks the faces round it, grown, to close its mouth towards the slot, and none of them can:
// the rounds' cylinders touch the bore's cylinder only along the mouth's lines and otherwise stay
// outside it, the faces at the bore's ends are square to its axis, and the only surfaces that reach
// across the mouth are the rounds' chamfer cones, which lean across the body's depth. The modeller's
// healing then gives the site back, or, after seconds, a body whose faces at the bore's ends are cut
// beyond its rims by those cones grown through the depth (or no valid body at all); neither closes the
// bore. Such a site is found here before the healing is asked.
// Internal to the kernel layer (OCCT types).
#pragma once

#include "pk/ops/OpenSides.h"

namespace kivu::pk::ops::deleting {

// Whether `remove` is such a site: faces on one cylinder whose material lies outside it (the bore's
// wall, open along its side) and on cones about its axis (the bore's chamfers); the wall met along
// lines of its axis only by faces on cylinders about parallel axes whose material lies inside them,
// each touching the bore's cylinder from outside along that line (the rounds); at least one such
// line; and every face round the site a plane square to the axis, one of those rounds' cylinders, or
// a cone about one of the rounds' axes (its chamfer). Any other site, and any doubt (another kind of
// surface, a round that crosses the bore, a plane along the axis), is false: it goes to the modeller.
bool MouthRoundsNeverClose(const FacesOfEdge& faces_of_edge, const TopTools_ListOfShape& remove, double tol);

}  // namespace kivu::pk::ops::deleting
