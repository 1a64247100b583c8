/*
 * Counts the session's parts, which tests compare around a run, and picks the seed face a run
 * starts from.
 */
#include "MillTurnTestSupport.h"

#include <cmath>

#include "KernelFixtures.h"
#include "millturn/profile/TurnedFaceTests.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "turning/geometry/TurnAxisGeometry.h"

namespace mttest {

int SessionParts() {
    int n = 0;
    PK_SESSION_ask_parts(&n, nullptr);
    return n;
}

int OuterSeed(int body) {
    int best = 0;
    double bestRadius = -1.0;
    for (int face : mdltest::FacesOf(body)) {
        if (RecognizerSurfaceKind(QVFace(face)) != 1) continue;
        if (GetFaceSideAboutAxis(QVFace(face), QVPosition(), QVUnitVector(QVVector(0, 0, 1))) != 1) continue;
        const QVPosition p = GetFaceInteriorPoint(QVFace(face));
        const double r = std::hypot(p.x(), p.y());
        // Only a radius more than 1e-6 larger takes over, so of equal faces the first found stays;
        // 0 is returned when no face qualifies.
        if (r > bestRadius + 1e-6) {
            best = face;
            bestRadius = r;
        }
    }
    return best;
}

}  // namespace mttest
