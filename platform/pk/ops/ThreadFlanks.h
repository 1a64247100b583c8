// Openings of face deletion that no healing closes, found on the store's records before the modeller
// is asked: a bore whose faces meet the faces around them along helices. Those faces are a thread's
// flanks (a tapped or a lead-screw bore whose crests and chamfers are taken out, its flanks kept):
// grown, the flanks run on round the axis as helicoids and make a sharper thread, never a filled
// bore, so the modeller's healing spends its whole budget on the site and gives it back.
#pragma once

#include "pk/store/Store.h"

namespace kivu::pk::ops::deleting {

// Whether a face of the site on a cylinder or a cone meets a face that stays along an edge that winds
// round the face's axis by more than half a turn while it runs steadily along the axis (a helix).
// False for any other site, and whenever the records cannot say.
bool MeetsThreadFlanks(store::Tag body, const store::TagList& site);

}  // namespace kivu::pk::ops::deleting
