/*
 * Turns picked faces into directions for the recognition options. CYMPlaneDirection does the
 * geometry, and the two store functions decide what a face without a direction means: a
 * placeholder in the list of preferred directions, or a message and no change for the set-up
 * direction.
 */
#include "addon/CYMFaceDirections.h"

#include <vector>

#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "geometry/QVVector.h"
#include "modelutil/FaceSurfaceParams.h"

const char* const kYMNonPlanarMessage = "Selected Face is non-planar : Setup direction not set";
// The number is fixed in this text, while the cut uses kMaxPreferredDirections; change the two
// together.
const char* const kYMTooManyDirectionsMessage =
    "Only 20 preferred directions can be kept: the faces after the 20th are not used";

BOOL CYMPlaneDirection(int face, QVVector& direction) {
    const QVFace handle(face);
    const MILResult<int> planar = IsPlanarFace(handle);
    // A failed query counts as non-planar, so the plane normal is read only after a successful
    // answer of 1.
    if (planar.GetStatus() != 0 || planar.GetValue() != 1) return FALSE;
    const QVUnitVector normal = handle.GetPlaneNormal();
    direction = QVVector(-normal.x(), -normal.y(), -normal.z());
    return TRUE;
}

void CYMStorePreferredDirections(const CUIntArray& faces, GeneralRecognitionOptions& general) {
    int count = static_cast<int>(faces.GetSize());
    if (count > GeneralRecognitionOptions::kMaxPreferredDirections) {
        AfxMessageBox(kYMTooManyDirectionsMessage, MB_OK | MB_ICONWARNING);
        count = GeneralRecognitionOptions::kMaxPreferredDirections;
    }
    std::vector<double> directions(static_cast<std::size_t>(3 * count), 0.0);
    for (int i = 0; i < count; ++i) {
        QVVector d(0.0, 0.0, 0.0);
        // The null vector keeps the slot filled, so direction i still belongs to face i: the third
        // face writes elements 6, 7 and 8 even when the second is not planar.
        if (!CYMPlaneDirection(static_cast<int>(faces[i]), d)) d = QVVector(0.0, 0.0, 0.0);
        directions[static_cast<std::size_t>(3 * i)] = d.x();
        directions[static_cast<std::size_t>(3 * i + 1)] = d.y();
        directions[static_cast<std::size_t>(3 * i + 2)] = d.z();
    }
    general.SetPreferredDirections(count, directions.data());
}

void CYMStoreSetupDirection(const CUIntArray& faces, CMfgRecognitionOptions& options) {
    if (faces.GetSize() == 0) return;
    QVVector d(0.0, 0.0, 0.0);
    if (!CYMPlaneDirection(static_cast<int>(faces[0]), d)) {
        AfxMessageBox(kYMNonPlanarMessage, MB_OK);
        return;
    }
    options.SetSetupDirection(d.x(), d.y(), d.z());
}
