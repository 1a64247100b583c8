// The base feature of a recognition run: after extraction, what is left of the part (the result
// body) is described as one more atomic form feature over all its faces. When the body is an
// extrusion between two opposite planar faces, those two are its ends (category 1, type 1) and the
// others its sides (type 0); otherwise every face is a side (category 3).
#pragma once

class AQV_AFF;

// The two end faces of an extrusion: two opposite planar faces without inner loops, with as many
// edges as each other, bordering exactly the same faces, on a body of exactly two faces more than
// one of them has edges. Among several pairs the one whose first face has the largest area wins.
// 1 with the faces written, 0 when the body is no such extrusion.
int FindBaseExtrudeCaps(int body, int& first, int& second);

// The base AFF on the body, which it takes over as its solid; null when the faces could not be
// traced to the part (the AFF and the body are then deleted).
AQV_AFF* aqv_extract_base_extrude(int* body);
