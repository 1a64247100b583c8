// Directions that option pages and dialogs take from picked faces.
#pragma once

#include "afx/afxarray.h"

class CMfgRecognitionOptions;
class GeneralRecognitionOptions;
class QVVector;

// The message shown when a face that should give a direction is not planar.
extern const char* const kYMNonPlanarMessage;
// The message shown when more faces are given as preferred directions than the options hold.
extern const char* const kYMTooManyDirectionsMessage;

// The reversed outward normal of a planar face (it points into the part's material); FALSE, with
// the direction left as it is, for a face that is not planar.
BOOL CYMPlaneDirection(int face, QVVector& direction);

// Writes the preferred directions of the faces, in order, into the general options: each planar
// face gives its reversed plane normal, any other face the null vector. Faces beyond the number the
// options hold are left out, after the message above.
void CYMStorePreferredDirections(const CUIntArray& faces, GeneralRecognitionOptions& general);

// Sets the record's set-up direction from the first face of the list when it is planar; a face
// that is not planar shows the non-planar message and keeps the old direction. An empty list
// changes nothing.
void CYMStoreSetupDirection(const CUIntArray& faces, CMfgRecognitionOptions& options);
