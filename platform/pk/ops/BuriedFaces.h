// Openings of face deletion that no healing closes, found on the store's records before the modeller
// is asked: a bore whose wall goes while the face at its end stays (the drill point or the flat bottom
// of a blind bore, left in place while its wall is taken out). Closing the bore fills it, and the face
// that stays would lie inside the material, bounded by nothing; the modeller's healing grows the faces
// around for its whole run and gives the site back.
#pragma once

#include "pk/store/Store.h"

namespace kivu::pk::ops::deleting {

// Whether the site is cylinders about one axis and of one radius (analytic), and a face that stays
// meets the site's faces along an edge and lies within the bore's radius of the axis: a face met by
// the site along every one of its edges, or an analytic plane, cone, sphere or torus that other faces
// cut into as well (a drill point pierced by a cross bore, the floor of a counterbore whose wall goes
// alone). A narrower bore about the axis is not buried: it grows up through the filled bore. False for
// any other site, and whenever the records cannot say.
bool BuriesAFace(store::Tag body, const store::TagList& site);

}  // namespace kivu::pk::ops::deleting
