#include "turning/generator/ProfileHolds.h"

#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/QVCoEdge.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// Samples along each coedge when testing that a loop holds a body, and chords per arc.
constexpr int kHoldEdgeSamples = 8;
constexpr int kHoldArcChords = 64;


// The loop as a polygon: lines as they are, arcs as chords (their sagitta bounded by the caller's
// slack).
std::vector<QVPosition> LoopPolygon(const std::vector<HalfProfileSegment>& loop) {
    std::vector<QVPosition> points;
    for (const HalfProfileSegment& s : loop) {
        if (!s.isArc) {
            points.push_back(s.start);
            continue;
        }
        for (int k = 0; k < kHoldArcChords; ++k) points.push_back(HalfProfileArcPoint(s, static_cast<double>(k) / kHoldArcChords));
    }
    return points;
}

double DistanceToSegment(const QVPosition& p, const QVPosition& a, const QVPosition& b) {
    const QVVector ab = b - a;
    const double len2 = ab % ab;
    double t = len2 > 0.0 ? (QVVector(p - a) % ab) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return p.distance(a + t * ab);
}

// 1 when the point lies inside the polygon or within the slack of its boundary.
int InsideOrNear(const std::vector<QVPosition>& polygon, const QVPosition& p, double slack) {
    int crossings = 0;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const QVPosition& a = polygon[i];
        const QVPosition& b = polygon[(i + 1) % n];
        if (DistanceToSegment(p, a, b) <= slack) return 1;
        if ((a.y() > p.y()) != (b.y() > p.y())) {
            const double x = a.x() + (p.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
            if (x > p.x()) ++crossings;
        }
    }
    return crossings % 2;
}

}  // namespace

int HalfProfileHoldsBody(const QVBody& body, const std::vector<HalfProfileSegment>& loop, double tolerance) {
    if (loop.size() < 3) return 0;
    const std::vector<QVPosition> polygon = LoopPolygon(loop);
    double sagitta = 0.0;
    for (const HalfProfileSegment& s : loop)
        if (s.isArc) sagitta = std::max(sagitta, s.radius * (1.0 - std::cos(0.5 * std::fabs(HalfProfileArcSweep(s)) / kHoldArcChords)));
    const double slack = 10.0 * tolerance + sagitta;
    auto image = [](const QVPosition& p) { return QVPosition(p.x(), std::hypot(p.y(), p.z()), 0.0); };
    QVTagList faces;
    body.GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace face(faces[i]);
        if (!InsideOrNear(polygon, image(GetFaceInteriorPoint(face)), slack)) return 0;
        QVTagList coedges;
        GetFaceAllLoopEdges(face, &coedges);
        for (int j = 0; j < coedges.GetCount(); ++j) {
            const QVCoEdge coedge(coedges[j]);
            double t0 = 0.0, t1 = 0.0;
            if (!CoEdgeParamRange(coedge, t0, t1)) continue;
            for (int k = 0; k <= kHoldEdgeSamples; ++k)
                if (!InsideOrNear(polygon, image(CoEdgePositionAtParam(coedge, t0 + (t1 - t0) * k / kHoldEdgeSamples)),
                                  slack))
                    return 0;
        }
    }
    return 1;
}
