// Ray picking on a body: the nearest point where any of a set of parallel rays meets the body.
#include <cmath>

#include "MIL/para/MDL/QVBody.h"
#include "pk/api/pk.h"

namespace {

// Coincidence of space points.
constexpr double kPointTolerance = 1e-8;

// The components of the difference are squared, so the order of the two points does not matter. It
// also serves as the bridge between the QV point type and the kernel's vector struct.
double DistanceBetween(const QVPosition& a, const PK_VECTOR_t& b) {
    const double dx = b.coord[0] - a.x(), dy = b.coord[1] - a.y(), dz = b.coord[2] - a.z();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// Each ray contributes at most one hit, and the nearest of these wins. With null starts or no rays
// the loop does not run, so hit becomes a default position and the answer is 0.
int QVBody::PickNearestAlongRays(const QVVector& direction, const QVPosition* starts, int count,
                                 const QVPosition& /*ignored*/, QVPosition& hit) const {
    PK_BODY_pick_topols_o_t options;
    PK_BODY_pick_topols_o_m(options);
    options.o_t_version = 1;
    // Two faces are requested because the first may be the one the ray starts on, which the loop
    // below skips; the second then supplies the hit.
    options.max_faces = 2;
    options.max_edges = 0;
    options.max_vertices = 0;
    options.sort_by_distance = PK_LOGICAL_true;

    const PK_BODY_t body = GetTag();
    const PK_VECTOR_t rayDirection = {{direction.x(), direction.y(), direction.z()}};
    double nearest = -1.0;
    QVPosition recorded;
    for (int i = 0; starts && i < count; ++i) {
        const PK_VECTOR_t rayStart = {{starts[i].x(), starts[i].y(), starts[i].z()}};
        PK_BODY_pick_topols_r_t picked{};
        if (PK_BODY_pick_topols(1, &body, nullptr, 1, &rayStart, &rayDirection, &options, &picked) !=
            PK_ERROR_no_errors)
            continue;
        double distance = -1.0;
        PK_VECTOR_t point{};
        for (int k = 0; k < picked.n_faces; ++k) {
            const double d = DistanceBetween(starts[i], picked.faces[k].point);
            // A hit within 1e-8 of the start is the start itself lying on the body. The list is
            // sorted by distance, so the first hit past this test is the ray's nearest.
            if (d < kPointTolerance) continue;
            distance = d;
            point = picked.faces[k].point;
            break;
        }
        PK_BODY_pick_topols_r_f(&picked);
        if (distance < 0.0) continue;
        // A later ray must be nearer by more than the tolerance, so ties keep the earlier ray:
        // after 5.0, a hit at 4.999999999 changes nothing. The -1.0 start value means no hit yet.
        if (nearest < 0.0 || distance < nearest - kPointTolerance) {
            nearest = distance;
            recorded = QVPosition(point.coord[0], point.coord[1], point.coord[2]);
        }
    }
    hit = recorded;
    return nearest > -1.0 + kPointTolerance ? 1 : 0;
}
