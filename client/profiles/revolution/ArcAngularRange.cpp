#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVVertex.h"
#include "geometry/QVIntersect3D.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"
#include "profiles/revolution/AngularRange.h"
#include "profiles/revolution/RevolutionGeometry.h"

namespace {

constexpr double kArcPi = 3.14159265358979;
constexpr double kArcTwoPi = 6.28318530717958;
constexpr double kArcFine = 1e-8;
constexpr double kArcAngle = 1e-11;

double ArcDot(const QVVector& a, const QVVector& b) {
    return std::clamp(a % b, -1.0, 1.0);
}

QVPosition ArcOnPlane(const QVPosition& point, const QVPosition& axisPoint, const QVUnitVector& normal) {
    return point.project_on_plane(axisPoint, normal);
}

// The unit vector from the axis point to the point's projection onto the reference plane.
QVUnitVector ArcRadial(const QVPosition& point, const QVPosition& axisPoint, const QVUnitVector& normal) {
    return normalise(ArcOnPlane(point, axisPoint, normal) - axisPoint);
}

bool ArcIsNull(const QVVector& v) {
    return v == QVNullUnitVector;
}

bool ArcIsCoaxial(int edge, const QVPosition& axisPoint, const QVUnitVector& axis) {
    if (!edge || !MDLIsEntity(edge))
        return false;
    QVPosition centre;
    QVVector circleAxis;
    double radius = 0.0;
    if (MILEdge(edge).GetCircleParams(centre, circleAxis, radius).GetStatus() != MIL_OK)
        return false;
    return IdenticalAxis(centre, normalise(circleAxis), axisPoint, axis, QV_RESABS) != 0;
}

// One sign group of the span: its extremes and whether it has a member.
struct ArcGroup {
    bool present = false;
    double maximum = 0.0;
    double minimum = 0.0;
    void Take(double a) {
        if (!present) {
            present = true;
            maximum = minimum = a;
        } else if (a > maximum + kArcFine) {
            maximum = a;
        } else if (a < minimum - kArcFine) {
            minimum = a;
        }
    }
};

} // namespace

int GetLoopRadialExtremes(const AQVList<int>& coedges, const QVPosition& axisPoint,
                          const QVVector& axisDirection, QVPosition& farthest, QVPosition& nearest) {
    bool first = true;
    double far = 0.0, near = 0.0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge fin(coedges[i]);
        double s0 = 0.0, s1 = 0.0;
        if (fin.GetStartEndParamsPos(&s0, &s1, nullptr, nullptr).GetStatus() != MIL_OK)
            continue;
        for (int j = 0; j <= 20; ++j) {
            QVPosition p;
            if (!fin.EvalAtParam(s0 + j * (s1 - s0) / 20.0, &p, nullptr, nullptr))
                continue;
            const double d = p.distance(p.project(axisPoint, axisDirection));
            if (first) {
                first = false;
                farthest = nearest = p;
                far = near = d;
            } else if (d > far + kArcFine) {
                farthest = p;
                far = d;
            } else if (d < near - kArcFine) {
                nearest = p;
                near = d;
            }
        }
    }
    return 1;
}

int GetPointsAngularSpan(int n, const QVPosition* points, const QVPosition& axisPoint,
                         const QVVector& axisDirection, double& span) {
    if (n <= 1 || !points)
        return 0;
    const QVUnitVector normal = normalise(axisDirection);
    if (ArcIsNull(axisDirection) || ArcIsNull(normal))
        return 0;
    QVUnitVector f = ArcRadial(points[0], axisPoint, normal);
    if (ArcIsNull(f))
        return 0;

    QVPosition reference = points[0];
    double best = 0.0;
    bool counterClockwise = false;
    for (int j = 1; j < n; ++j) {
        const QVUnitVector g = ArcRadial(points[j], axisPoint, normal);
        if (ArcIsNull(g))
            return 0;
        double theta = std::acos(ArcDot(g, f));
        const int sign = parallel(f * g, normal);
        if (sign == -1)
            theta = kArcTwoPi - theta;
        if (sign == 1 && theta > kArcAngle)
            counterClockwise = true;
        if (theta > best + kArcAngle) {
            reference = points[j];
            best = theta;
        }
    }
    if (!counterClockwise)
        reference = points[0];
    // The reference's own radial direction: the angles below are measured in the reference plane.
    f = ArcRadial(reference, axisPoint, normal);

    ArcGroup positive, negative;
    for (int j = 0; j < n; ++j) {
        const QVUnitVector v = ArcRadial(points[j], axisPoint, normal);
        double a = ArcIsNull(v) ? 0.0 : std::acos(ArcDot(v, f));
        if (!ArcIsNull(v) && parallel(f * v, normal) == -1)
            a = -a;
        if (a > -kArcAngle)
            positive.Take(a);
        else if (a < -kArcAngle)
            negative.Take(std::fabs(a));
        if (std::fabs(a - kArcPi) < kArcAngle)
            negative.maximum = a;
    }
    if (std::fabs(positive.maximum) < kArcAngle)
        negative.minimum = 0.0;
    double total = 0.0;
    if (negative.present)
        total += std::fabs(negative.maximum - negative.minimum);
    if (positive.present)
        total += std::fabs(positive.maximum - positive.minimum);
    if (total > kArcTwoPi + kArcAngle)
        total = kArcTwoPi;
    span = total;
    return 1;
}

int MeasureArcAngularRange(const AQVList<int>& faces, const QVPosition& axisPoint,
                           const QVVector& axisDirection, double& angle, QVPosition& p, QVPosition& q,
                           QVPosition& r) {
    angle = 0.0;
    if (faces.GetCount() == 0)
        return 0;
    const QVUnitVector axis = normalise(axisDirection);

    QVTagList coaxial;
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (!faces[i])
            continue;
        QVTagList outer;
        GetFaceLoopEdges(QVFace(faces[i]), &outer, nullptr);
        for (int j = 0; j < outer.num_entry(); ++j) {
            if (!outer[j])
                continue;
            const int edge = QVCoEdge(outer[j]).GetEdge().GetTag();
            if (ArcIsCoaxial(edge, axisPoint, axis))
                coaxial.PushUnique(edge);
        }
    }

    std::vector<QVPosition> points;
    QVTagList visited;
    for (int i = 0; i < coaxial.num_entry(); ++i) {
        if (visited.find(coaxial[i]))
            continue;
        QVTagList chain;
        chain.push(coaxial[i]);
        // The chain grows while it is walked; every edge joins it once.
        for (int m = 0; m < chain.num_entry(); ++m) {
            const QVEdge member(chain[m]);
            if (!MDLIsEntity(member.GetTag()))
                continue;
            QVTagList around;
            for (const QVVertex& vertex : {GetEdgeStartVertex(member), GetEdgeEndVertex(member)}) {
                if (!vertex.GetTag())
                    continue;
                QVTagList edges;
                vertex.GetAllEdges(edges);
                around.PushAllUnique(edges);
            }
            for (int k = 0; k < around.num_entry(); ++k) {
                if (coaxial.find(around[k]) && MDLIsEntity(around[k]))
                    chain.PushUnique(around[k]);
            }
        }
        visited.PushAllUnique(chain);
        double sum = 0.0;
        for (int m = 0; m < chain.num_entry(); ++m) {
            const MILEdge edge(chain[m]);
            const QVPosition s = edge.GetStartPos().GetValue();
            const QVPosition e = edge.GetEndPos().GetValue();
            QVPosition middle = edge.GetMidPos().GetValue();
            r = ArcOnPlane(middle, axisPoint, axis);
            sum += GetArcSweepAngle(s, e, middle, axisPoint, axisDirection);
            points.push_back(ArcOnPlane(s, axisPoint, axis));
            points.push_back(ArcOnPlane(e, axisPoint, axis));
        }
        if (sum > angle + QV_RESABS)
            angle = sum;
    }

    {
        QVRegion region(faces, 1);
        AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
        if (boundaries.GetCount() == 2) {
            QVPosition extremes[4];
            for (int b = 0; b < 2; ++b) {
                AQVList<int> tags;
                if (boundaries[b])
                    GetFinCoEdgeTags(*boundaries[b], tags);
                QVPosition farthest = axisPoint, nearest = axisPoint;
                GetLoopRadialExtremes(tags, axisPoint, axisDirection, farthest, nearest);
                extremes[2 * b] = ArcOnPlane(nearest, axisPoint, axis);
                extremes[2 * b + 1] = ArcOnPlane(farthest, axisPoint, axis);
                points.push_back(extremes[2 * b]);
                points.push_back(extremes[2 * b + 1]);
            }
            double span = 0.0;
            if (GetPointsAngularSpan(4, extremes, axisPoint, axisDirection, span) == 1 &&
                span > angle + QV_RESABS)
                angle = span;
        }
    }

    const int m = static_cast<int>(points.size());
    bool matched = false;
    for (int j = 0; j + 1 < m && !matched; ++j) {
        for (int k = 0; k < m; ++k) {
            const QVUnitVector a = normalise(points[j] - axisPoint);
            const QVUnitVector b = normalise(points[k] - axisPoint);
            if (ArcIsNull(a))
                p = points[j];
            if (ArcIsNull(b))
                q = points[k];
            const double alpha = std::acos(ArcDot(a, b));
            if (std::fabs(alpha - angle) < QV_RESABS || std::fabs((kArcTwoPi - alpha) - angle) < QV_RESABS) {
                p = points[j];
                q = points[k];
                matched = true;
                break;
            }
        }
    }

    if (angle > kArcTwoPi - QV_RESABS || std::fabs(angle) < QV_RESABS)
        return 1;
    ComputeAngularRangeMiddle(angle, axisPoint, axisDirection, p, q, r);
    return 1;
}
