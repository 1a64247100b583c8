// The projection of a face on a cylinder or a cone whose axis lies across the direction.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "genmill/QVPlaneEdgeSteps.h"
#include "modelutil/TopologyAccessors.h"

namespace genmill {

using namespace projecting;

int QVFaceProjector::ProjectAcrossAxis(int face, const QVPosition& planePoint, const QVUnitVector& direction,
                                       QVBody& out) {
    int kind = 0, approximated = 0;
    QVPosition onAxis;
    QVUnitVector axisUnit;
    double radius = 0.0, halfAngle = 0.0;
    if (!GetFaceSurfaceData(QVFace(face), kind, approximated, onAxis, axisUnit, radius, halfAngle) || kind != 1 ||
        approximated)
        return 0;
    const QVVector axis = Vec(axisUnit), d = Vec(direction);
    if (std::fabs(Dot(axis, d)) > 1e-12) return 0;
    // The frame round the axis: `across` lies in the plane, square to the axis.
    QVVector across(axis[1] * d[2] - axis[2] * d[1], axis[2] * d[0] - axis[0] * d[2], axis[0] * d[1] - axis[1] * d[0]);
    const double acrossLength = Length(across);
    if (!(acrossLength > 0.5)) return 0;
    across *= 1.0 / acrossLength;
    const QVVector around(axis[1] * across[2] - axis[2] * across[1], axis[2] * across[0] - axis[0] * across[2],
                         axis[0] * across[1] - axis[1] * across[0]);
    const auto heightOf = [&](const QVPosition& p) { return Dot(Diff(p, onAxis), axis); };
    const auto offAxis = [&](const QVPosition& p) {
        const QVVector v = Diff(p, onAxis);
        const double t = Dot(v, axis);
        return Length(QVVector(v[0] - t * axis[0], v[1] - t * axis[1], v[2] - t * axis[2]));
    };
    // The ends: the arcs round the axis at one height, their span across it (from the centre), or the
    // apex (a span of no width).
    struct End {
        double height = 0.0;
        QVPosition centre;
        double low = 0.0, high = 0.0;
        bool apex = false;
    };
    std::vector<End> ends;
    const auto endAt = [&](const QVPosition& centre, bool apex) -> End* {
        const double h = heightOf(centre);
        for (End& e : ends)
            if (std::fabs(e.height - h) <= 1e-9 * (1.0 + std::fabs(h))) return e.apex == apex ? &e : nullptr;
        End e;
        e.height = h;
        e.centre = centre;
        e.apex = apex;
        e.low = apex ? 0.0 : 1e300;
        e.high = apex ? 0.0 : -1e300;
        ends.push_back(e);
        return &ends.back();
    };
    double precision = 1e-8;
    int lines = 0;
    // The co-edges of every loop, the apex's point loop too.
    AqvLinkList<int> coedges;
    QVFace(face).GetCoEdges(coedges);
    for (int c = 0; c < coedges.num_entry(); ++c) {
        const QVCoEdge coedge(coedges[c]);
        const QVEdge edge = coedge.GetEdge();
        if (edge.IsNull()) return 0;
        double p = 0.0;
        if (GetEdgePrecision(edge, p)) precision = std::fmax(precision, p);
        if (coedge.GetLoop().IsDegenerate().GetValue() == 1) {
            // The apex, as a point loop: an edge without a curve, at its vertex.
            const MILVertex vertex = edge.GetStartVertex();
            if (vertex.IsNull()) return 0;
            const MILResult<QVPosition> apex = vertex.GetPoint();
            if (apex.GetStatus() != MIL_OK || offAxis(apex.GetValue()) > 1e-9 * (1.0 + radius) ||
                !endAt(apex.GetValue(), true))
                return 0;
            continue;
        }
        const QVCurve curve = GetCurveOfEdge(edge);
        if (curve.IsNull()) return 0;
        const int curveKind = GetCurveKind(curve);
        if (curveKind == MIL_CURVE_LINE) {
            // A straight line on a cylinder or a cone runs along it; one ending on the axis ends
            // at the apex.
            ++lines;
            for (const QVPosition& end : {GetEdgeStartPos(edge), edge.GetEndPos()})
                if (offAxis(end) <= 1e-9 * (1.0 + radius) && !endAt(end, true)) return 0;
            continue;
        }
        if (curveKind != MIL_CURVE_CIRCLE) return 0;
        QVPosition centre;
        QVVector circleAxis;
        double r = 0.0;
        if (!edge.GetCircleParams(centre, circleAxis, r) || !(r > 0.0)) return 0;
        const double axisLength = Length(circleAxis);
        if (!(axisLength > 0.5) || Length(circleAxis * axis) > 1e-12 * axisLength ||
            offAxis(centre) > 1e-9 * (1.0 + r))
            return 0;
        End* end = endAt(centre, false);
        if (!end) return 0;
        const QVPosition start = GetEdgeStartPos(edge), finish = edge.GetEndPos();
        double low = -r, high = r;
        if (start.distance(finish) > std::fmax(1e-12, p)) {
            // The arc runs from its start through its middle to its end; its span across the
            // axis reaches the circle's extremes only where it passes through them.
            const auto angleOf = [&](const QVPosition& q) {
                const QVVector v = Diff(q, centre);
                return std::atan2(Dot(v, around), Dot(v, across));
            };
            const double from = angleOf(start);
            const double toEnd = Turn(angleOf(finish) - from), toMiddle = Turn(angleOf(edge.GetMidPos()) - from);
            const bool anticlockwise = toMiddle < toEnd;
            const auto passes = [&](double angle) {
                return anticlockwise ? Turn(angle - from) < toEnd : Turn(from - angle) < kTwoPi - toEnd;
            };
            const double xs = Dot(Diff(start, centre), across), xe = Dot(Diff(finish, centre), across);
            low = passes(kTwoPi / 2.0) ? -r : std::fmin(xs, xe);
            high = passes(0.0) ? r : std::fmax(xs, xe);
        }
        end->low = std::fmin(end->low, low);
        end->high = std::fmax(end->high, high);
    }
    // A rectangle of the parameters: two ends, joined by two lines along the surface, or a band (or
    // a cone to its apex) without any, whose loops of arcs then each close round the axis at their
    // height (their spans taken together reach across the whole circle).
    if (ends.size() != 2 || (ends[0].apex && ends[1].apex) || (lines != 0 && lines != 2)) return 0;
    const double least = 10.0 * precision;
    for (const End& e : ends)
        if (!e.apex && !(e.high - e.low > least)) return 0;
    if (std::fabs(ends[0].height - ends[1].height) <= least) return 0;
    std::vector<QVPosition> corners;
    for (int k = 0; k < 2; ++k) {
        const End& e = ends[static_cast<size_t>(k)];
        if (e.apex) {
            corners.push_back(OnPlane(e.centre, planePoint, direction));
            continue;
        }
        // Round the trapezoid: low then high at the first end, high then low at the second.
        const double first = k == 0 ? e.low : e.high, second = k == 0 ? e.high : e.low;
        corners.push_back(OnPlane(Moved(e.centre, across, first), planePoint, direction));
        corners.push_back(OnPlane(Moved(e.centre, across, second), planePoint, direction));
    }
    const int n = static_cast<int>(corners.size());
    std::vector<int> kinds(corners.size(), 0);
    std::vector<double> radii(corners.size(), 0.0);
    std::vector<QVPosition> centres(corners.size());
    QVBody sheet = TheModelOps().MakeSheetFromProfile(n, corners.data(), direction, kinds.data(), radii.data(), centres.data());
    if (sheet.IsNull()) return 0;
    // The sheet's normal along the direction, as the other projections have it.
    const QVFace made = sheet.GetFirstFace();
    if (made.IsNull()) {
        DeleteIfSet(sheet);
        return 0;
    }
    if (Dot(Vec(made.GetPlaneNormal()), d) < 0.0 && !modelops::ReverseSheet(sheet.GetTag())) {
        DeleteIfSet(sheet);
        return 0;
    }
    out = sheet;
    return 1;
}

}  // namespace genmill
