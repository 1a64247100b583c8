#include "modelutil/paramplane/CoEdgeSampling.h"

#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/ParameterBoxSides.h"
#include "modelutil/TopologyAccessors.h"

namespace {

constexpr double kSixDegrees = 0.10471975511965978;
constexpr double kThirtyDegrees = 0.5235987755982989;
constexpr double kSixtyDegrees = 1.0471975511965979;
constexpr double kHundredTwentyDegrees = 2.0943951023931957;
// Bounds the points one step may add, whatever a failed evaluation makes of the turning.
constexpr double kMaxPiecesPerStep = 64.0;

double Turning(const QVUnitVector& a, const QVUnitVector& b) {
    double angle = 0.0;
    a.angle(b, angle);
    return angle;
}

void Add(QVPositionList& points, const QVPosition& p) { points.add(new QVPosition(p)); }

int Pieces(double turning, double unit) {
    const double n = std::ceil(turning / unit);
    if (!(n >= 2.0)) return 2;
    return static_cast<int>(std::fmin(n, kMaxPiecesPerStep));
}

int IsOnPlane(const QVCoEdge& coedge) { return GetFaceSurfaceKind(coedge.GetFace()) == 0 ? 1 : 0; }

}  // namespace

int SampleCoEdgePoints(const QVCoEdge& coedge, const int* mode, QVPositionList& points) {
    const int m = mode ? *mode : -1;
    if (m == 0) {
        const int kind = GetEdgeCurveKind(coedge.GetEdge());
        if (kind == 0) {
            SampleLinearCoEdge(coedge, points);
        } else if (kind == 1) {
            SampleCircularCoEdge(coedge, points);
        } else {
            SampleCurvedCoEdgeOnPlane(coedge, points);
        }
    } else if (m == 1) {
        if (GetCurveKind(GetCurveOfEdge(coedge.GetEdge())) == 0) {
            SampleLinearCoEdge(coedge, points);
        } else {
            SampleCoEdgeUniformly(coedge, points);
        }
    } else {
        SampleCoEdgeUniformly(coedge, points);
    }
    return points.num_entry();
}

void SampleLinearCoEdge(const QVCoEdge& coedge, QVPositionList& points) {
    points.ClearDeleteItems(1);
    if (GetEdgeCurveKind(coedge.GetEdge()) != 0) return;
    Add(points, GetCoEdgeStartPos(coedge));
    Add(points, GetCoEdgeEndPos(coedge));
}

void SampleCircularCoEdge(const QVCoEdge& coedge, QVPositionList& points) {
    points.ClearDeleteItems(1);
    if (!IsOnPlane(coedge)) return;
    double t0 = 0.0, t1 = 0.0;
    CoEdgeParamRange(coedge, t0, t1);
    const QVUnitVector mid = coedge.GetMidTangent();
    const double total = Turning(coedge.GetStartTangent(), mid) + Turning(mid, coedge.GetEndTangent());
    int n = static_cast<int>(std::fmin(std::ceil(total / kSixDegrees), 11.0));
    if (n < 2) n = 2;
    for (int i = 0; i < n; ++i) Add(points, CoEdgePositionAtParam(coedge, t0 + (double(i) / (n - 1)) * (t1 - t0)));
}

void SampleCurvedCoEdgeOnPlane(const QVCoEdge& coedge, QVPositionList& points) {
    points.ClearDeleteItems(1);
    if (!IsOnPlane(coedge)) return;
    double t0 = 0.0, t1 = 0.0;
    CoEdgeParamRange(coedge, t0, t1);
    Add(points, CoEdgePositionAtParam(coedge, t0));
    double accumulated = 0.0, s = t0;
    for (int i = 0; i < 10; ++i) {
        const double a = t0 + (i / 10.0) * (t1 - t0);
        const double b = t0 + ((i + 1) / 10.0) * (t1 - t0);
        const double m = 0.5 * (a + b);
        const QVUnitVector tm = CoEdgeTangentAtParam(coedge, m);
        accumulated += Turning(CoEdgeTangentAtParam(coedge, a), tm) + Turning(tm, CoEdgeTangentAtParam(coedge, b));
        if (accumulated > kThirtyDegrees) {
            const int n = Pieces(accumulated, kThirtyDegrees);
            for (int j = 1; j <= n - 1; ++j) Add(points, CoEdgePositionAtParam(coedge, s + (double(j) / (n - 1)) * (b - s)));
            accumulated = 0.0;
            s = b;
        } else if (i == 9) {
            Add(points, CoEdgePositionAtParam(coedge, b));
        }
    }
}

void SampleCoEdgeUniformly(const QVCoEdge& coedge, QVPositionList& points) {
    points.ClearDeleteItems(1);
    int periodicU = 0, periodicV = 0, side = 6;
    ClassifySurfaceDegenerateSides(coedge.GetFace(), periodicU, periodicV, side);
    const int kind = GetEdgeCurveKind(coedge.GetEdge());
    const bool refine = (periodicU || periodicV) && kind != 0 && kind != 1 && kind != 2;
    double t0 = 0.0, t1 = 0.0;
    CoEdgeParamRange(coedge, t0, t1);
    double previous = t0;
    QVUnitVector previousTangent;
    for (int i = 0; i <= 10; ++i) {
        const double t = t0 + (i / 10.0) * (t1 - t0);
        const QVPosition p = CoEdgePositionAtParam(coedge, t);
        const QVUnitVector tangent = CoEdgeTangentAtParam(coedge, t);
        if (i > 0 && refine) {
            const QVUnitVector tm = CoEdgeTangentAtParam(coedge, 0.5 * (t + previous));
            const double turning = Turning(previousTangent, tm) + Turning(tm, tangent);
            if (turning > kHundredTwentyDegrees) {
                const int n = Pieces(turning, kSixtyDegrees);
                for (int j = 1; j <= n - 1; ++j) Add(points, CoEdgePositionAtParam(coedge, previous + (double(j) / n) * (t - previous)));
            }
        }
        Add(points, p);
        previous = t;
        previousTangent = tangent;
    }
}
