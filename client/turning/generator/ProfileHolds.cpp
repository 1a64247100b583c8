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
        for (int k = 0; k < kHoldArcChords; ++k)
            points.push_back(HalfProfileArcPoint(s, static_cast<double>(k) / kHoldArcChords));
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

// The polygon's edges in bins along x, each edge in the bins its x-range (widened by the slack)
// covers, so that a point meets only the edges over its own x: those a ray from it along +y
// crosses and those within the slack of it.
class BinnedPolygon {
public:
    BinnedPolygon(const std::vector<QVPosition>& polygon, double slack) : m_points(polygon), m_slack(slack) {
        const std::size_t n = polygon.size();
        m_low = m_high = polygon.front().x();
        for (const QVPosition& p : polygon) {
            m_low = std::min(m_low, p.x());
            m_high = std::max(m_high, p.x());
        }
        m_low -= slack;
        m_high += slack;
        m_bins.resize(std::max<std::size_t>(n, 1));
        for (std::size_t i = 0; i < n; ++i) {
            const QVPosition& a = polygon[i];
            const QVPosition& b = polygon[(i + 1) % n];
            const std::size_t from = Bin(std::min(a.x(), b.x()) - slack), to = Bin(std::max(a.x(), b.x()) + slack);
            for (std::size_t k = from; k <= to; ++k) m_bins[k].push_back(static_cast<int>(i));
        }
    }

    // 1 when the point lies inside the polygon or within the slack of its boundary.
    int InsideOrNear(const QVPosition& p) const {
        if (p.x() < m_low || p.x() > m_high) return 0;
        int crossings = 0;
        const std::size_t n = m_points.size();
        for (int i : m_bins[Bin(p.x())]) {
            const QVPosition& a = m_points[i];
            const QVPosition& b = m_points[(i + 1) % n];
            if (DistanceToSegment(p, a, b) <= m_slack) return 1;
            if ((a.x() > p.x()) != (b.x() > p.x())) {
                const double y = a.y() + (p.x() - a.x()) * (b.y() - a.y()) / (b.x() - a.x());
                if (y > p.y()) ++crossings;
            }
        }
        return crossings % 2;
    }

private:
    std::size_t Bin(double x) const {
        const double t = (x - m_low) / std::max(m_high - m_low, 1e-300);
        return std::min(m_bins.size() - 1, static_cast<std::size_t>(std::clamp(t, 0.0, 1.0) * m_bins.size()));
    }
    const std::vector<QVPosition>& m_points;
    double m_slack;
    double m_low = 0.0, m_high = 0.0;
    std::vector<std::vector<int>> m_bins;
};

}  // namespace

int HalfProfileHoldsBody(const QVBody& body, const std::vector<HalfProfileSegment>& loop, double tolerance) {
    if (loop.size() < 3) return 0;
    const std::vector<QVPosition> polygon = LoopPolygon(loop);
    double sagitta = 0.0;
    for (const HalfProfileSegment& s : loop)
        if (s.isArc)
            sagitta = std::max(sagitta, s.radius * (1.0 - std::cos(0.5 * std::fabs(HalfProfileArcSweep(s)) / kHoldArcChords)));
    const double slack = 10.0 * tolerance + sagitta;
    const BinnedPolygon inLoop(polygon, slack);
    auto image = [](const QVPosition& p) { return QVPosition(p.x(), std::hypot(p.y(), p.z()), 0.0); };
    QVTagList faces;
    body.GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace face(faces[i]);
        if (!inLoop.InsideOrNear(image(GetFaceInteriorPoint(face)))) return 0;
        QVTagList coedges;
        GetFaceAllLoopEdges(face, &coedges);
        for (int j = 0; j < coedges.GetCount(); ++j) {
            const QVCoEdge coedge(coedges[j]);
            double t0 = 0.0, t1 = 0.0;
            if (!CoEdgeParamRange(coedge, t0, t1)) continue;
            for (int k = 0; k <= kHoldEdgeSamples; ++k)
                if (!inLoop.InsideOrNear(image(CoEdgePositionAtParam(coedge, t0 + (t1 - t0) * k / kHoldEdgeSamples))))
                    return 0;
        }
    }
    return 1;
}
