// The growth of picked faces to the face set of the feature around them, for local recognition:
// from each picked face the walk crosses the edges of its loops and collects neighbour faces,
// guided by the convexity of the edges, by whether the loops across are outer loops, and by runs
// of coedges that turn the same way. Mode 1 grows one step from each picked face (faces across an
// inner loop only with a picked face among them when the LocalFeatureFaceCheck switch is set);
// mode 2 grows from every face found until nothing new is found.
#pragma once

#include <vector>

#include "containers/AQVLinList.h"

// Appends the grown face set of the seeds to out (mode 1: each seed's step, faces new to out;
// mode 2: every face once). Any other mode adds nothing.
void GrowLocalFaceSet(const std::vector<int>& seeds, std::vector<int>& out, int mode);

// The face-set extension of local recognition in mode 1: replaces the faces by their grown set of
// the kind (1 one step, 2 repeated); any other kind leaves them as they are.
void ExtendLocalFaceSet(AqvLinkList<int>& faces, int kind);
