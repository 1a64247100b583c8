// The hole test of pocket recognition: whether a set of faces is a hole (so that it is not taken
// for a pocket), asked of the hole recognizer with the pocket settings' hole options.
#pragma once

#include "containers/AQVList.h"

class McPocketRecognitionSettings;

// 1 when the faces, none of them planar, make up the recognized holes: one chain whose first
// hole holds as many faces as were given, or several chains that together hold every hole found.
// With HoleCheck 1 an upper limit diameter within QV_RESABS of 0 sets no limit. Notifications are
// suspended during the hole run.
int IsHoleFaceSet(const McPocketRecognitionSettings& settings, const AQVList<int>& faces);
