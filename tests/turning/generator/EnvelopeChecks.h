// Checks of a turned envelope against its part: how far the nodes of the part's mesh, taken into
// the half plane of the generator's aligned frame, lie outside the half profile.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "TurnedFixtures.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTransf.h"
#include "turning/generator/HalfProfile.h"

namespace turntest {

// The distance from the X axis and the position along it of a point of the aligned frame.
inline QVPosition HalfPlaneImage(const QVPosition& p) { return QVPosition(p.x(), std::hypot(p.y(), p.z()), 0.0); }

inline double DistanceToSegment(const QVPosition& p, const QVPosition& a, const QVPosition& b) {
    const QVVector ab = b - a;
    const double len2 = ab % ab;
    const double t = len2 > 0.0 ? std::clamp((QVVector(p - a) % ab) / len2, 0.0, 1.0) : 0.0;
    return p.distance(a + t * ab);
}

// The corners of the loop with its arcs cut into short chords.
inline std::vector<QVPosition> ProfilePolygon(const std::vector<HalfProfileSegment>& loop) {
    std::vector<QVPosition> out;
    for (const HalfProfileSegment& s : loop) {
        if (!s.isArc) {
            out.push_back(s.start);
            continue;
        }
        // The arc from start through mid to end, sampled in its angle.
        const double t0 = std::atan2(s.start.y() - s.centre.y(), s.start.x() - s.centre.x());
        const double tm = std::atan2(s.mid.y() - s.centre.y(), s.mid.x() - s.centre.x());
        const double t1 = std::atan2(s.end.y() - s.centre.y(), s.end.x() - s.centre.x());
        auto ccw = [](double a, double b) { return std::fmod(std::fmod(b - a, 2 * std::numbers::pi) + 2 * std::numbers::pi, 2 * std::numbers::pi); };
        const double sweep = ccw(t0, tm) <= ccw(t0, t1) ? ccw(t0, t1) : ccw(t0, t1) - 2 * std::numbers::pi;
        for (int k = 0; k < 256; ++k) {
            const double t = t0 + sweep * k / 256.0;
            out.push_back(QVPosition(s.centre.x() + s.radius * std::cos(t), s.centre.y() + s.radius * std::sin(t), 0.0));
        }
    }
    return out;
}

// How far the farthest node of the part's mesh (OCCT's, of the given deflection), taken into the
// half plane of the aligned frame, lies outside the loop; 0 when all lie in it.
inline double FarthestNodeOutside(int body, const std::vector<HalfProfileSegment>& loop, const QVTransf& toAligned,
                           double deflection) {
    const std::vector<QVPosition> polygon = ProfilePolygon(loop);
    double farthest = 0.0;
    for (const QVPosition& node : MeshNodes(body, deflection)) {
        const QVPosition p = HalfPlaneImage(node * toAligned);
        int crossings = 0;
        double nearest = 1e300;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const QVPosition& a = polygon[i];
            const QVPosition& b = polygon[(i + 1) % polygon.size()];
            nearest = std::min(nearest, DistanceToSegment(p, a, b));
            if ((a.y() > p.y()) != (b.y() > p.y()) && a.x() + (p.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y()) > p.x())
                ++crossings;
        }
        if (crossings % 2 == 0) farthest = std::max(farthest, nearest);
    }
    return farthest;
}

}  // namespace turntest
