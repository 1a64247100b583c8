// Face choices of the groove recognition on turned profiles.
#pragma once

#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"

// Looks past the first face of the list (the default choice) for a face of revolution (cylinder or
// cone, torus, surface of revolution) of larger size: the larger of its two surface sizes strictly
// above the best so far, the first face's to begin with. 1 with out the face found; 0 with out
// null when the list holds fewer than two faces, the first face is of another kind, or none is
// larger.
int FindLargestRevolvedFace(const QVTagList& faces, QVFace& out);
