// Sweeps of a copy of a body along a vector, with an optional taper of the swept side faces.
#include <cmath>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "geometry/QVTolerance.h"
#include "pk/api/pk.h"

int QVBody::SweepWithTaper(const QVVector& path, double angle, QVBody& swept) const {
    // The output is cleared first so that every failure leaves a null handle. This happens before
    // the body's own tag is read, so swept has to be a different handle from this one.
    swept = QVBody();
    if (!MDLIsEntity(GetTag()) || !std::isfinite(angle)) return 0;
    const double length = path.len();
    if (!std::isfinite(length) || length < QV_RESABS) return 0;
    // The kernel sweep changes the body it is given, so it works on a copy and this body keeps its
    // shape.
    QVBody copy = Copy();
    if (copy.IsNull()) return 0;

    const PK_VECTOR_t vector = {{path.x(), path.y(), path.z()}};
    int count = 0;
    PK_TOPOL_t* laterals = nullptr;
    PK_TOPOL_t* bases = nullptr;
    PK_local_check_t check = PK_local_check_ok_c;
    int made = PK_BODY_sweep(copy.GetTag(), vector, PK_LOGICAL_true, &count, &laterals, &bases, &check) ==
                       PK_ERROR_no_errors &&
                   check != PK_local_check_failed_c
               ? 1
               : 0;
    if (made && angle != 0.0) {
        // Each lateral leans about the plane through its base edge, normal to the sweep.
        made = 0;
        if (count > 0 && laterals && bases) {
            PK_FACE_taper_o_t options;
            PK_FACE_taper_o_m(options);
            // The kernel wants a unit vector here: the path (0,3,4) has length 5 and gives
            // (0,0.6,0.8). The length test above keeps the divisor away from zero.
            const PK_VECTOR1_t direction = {{path.x() / length, path.y() / length, path.z() / length}};
            PK_local_check_t tapered = PK_local_check_ok_c;
            made = PK_FACE_taper(count, laterals, bases, direction, angle, QV_RESABS, &options, nullptr, &tapered) ==
                               PK_ERROR_no_errors &&
                           tapered != PK_local_check_failed_c
                       ? 1
                       : 0;
        }
    }
    // The taper reads both arrays, so they are released only after it, on the success and failure
    // paths alike.
    PK_MEMORY_free(laterals);
    PK_MEMORY_free(bases);
    if (!made) {
        // A half-made copy would otherwise stay in the kernel session with no handle to it.
        if (MDLIsEntity(copy.GetTag())) copy.DeleteBody();
        return 0;
    }
    swept = copy;
    return 1;
}
