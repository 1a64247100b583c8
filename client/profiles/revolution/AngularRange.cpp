#include "profiles/revolution/AngularRange.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"
#include "profiles/revolution/RevolutionGeometry.h"
#include "profiles/revolution/RevolvedFaceSets.h"

namespace {

constexpr double kRangePi = 3.14159265358979;
constexpr double kRangeTwoPi = 6.28318530717958;

// The unit vector from the axis point to the point's projection onto the plane through the axis
// point normal to the axis.
QVUnitVector RangeRadialOf(const QVPosition& point, const QVPosition& axisPoint, const QVUnitVector& normal) {
    return normalise(point.project_on_plane(axisPoint, normal) - axisPoint);
}

int RangeTurnSign(const QVVector& a, const QVVector& b, const QVVector& axisDirection) {
    return parallel(normalise(a * b), axisDirection);
}

struct RangeLoopResult {
    double range = 0.0;
    QVPosition a, b;
    bool counted = false;
};

// The signed turns of a loop of several co-edges, summed round its points.
RangeLoopResult RangeOfPointLoop(const std::vector<int>& loop, const QVPosition& axisPoint,
                                 const QVVector& axisDirection, QVPosition& r) {
    const QVUnitVector normal = normalise(axisDirection);
    std::vector<QVPosition> seq;
    bool onAxisMet = false;
    for (int tag : loop) {
        if (!tag) continue;
        const MILCoEdge fin(tag);
        double s0 = 0.0, s1 = 0.0;
        QVPosition start;
        fin.GetStartEndParamsPos(&s0, &s1, &start, nullptr);
        const QVPosition middle = fin.GetMidPos().GetValue();
        r = middle.project_on_plane(axisPoint, normal);
        if (start.is_on_line(normal, axisPoint)) {
            // An end on the axis has no radial direction: points inside the co-edge stand in.
            seq.push_back(start);
            seq.push_back(fin.GetPosAtParam(s0 + 0.25 * (s1 - s0)).GetValue());
            seq.push_back(middle);
            seq.push_back(fin.GetPosAtParam(s0 + 0.75 * (s1 - s0)).GetValue());
            onAxisMet = true;
        } else {
            seq.push_back(start);
            seq.push_back(middle);
        }
    }
    RangeLoopResult result;
    const int k = static_cast<int>(seq.size());
    if (k < 2) return result;
    if (onAxisMet) {
        const auto first = std::find_if(seq.begin(), seq.end(),
                                        [&](const QVPosition& p) { return p.is_on_line(normal, axisPoint) != 0; });
        std::rotate(seq.begin(), first, seq.end());
    }
    result.a = result.b = seq[0];
    double sum = 0.0, maximum = 0.0, minimum = 0.0;
    bool minRecorded = false, maxRecorded = false;
    for (int i = 0; i < k; ++i) {
        const QVPosition& t = seq[i];
        const QVPosition& o = seq[(i + 1) % k];
        if (t.is_on_line(normal, axisPoint) || o.is_on_line(normal, axisPoint)) continue;
        const QVUnitVector rt = RangeRadialOf(t, axisPoint, normal);
        const QVUnitVector ro = RangeRadialOf(o, axisPoint, normal);
        if (normalise(rt * ro) == QVNullUnitVector) continue;
        const double step = std::acos(std::clamp(rt % ro, -1.0, 1.0));
        const int sign = RangeTurnSign(rt, ro, axisDirection);
        if (sign == 0) continue;
        r = o;
        result.counted = true;
        sum += sign > 0 ? step : -step;
        if (sum > maximum) {
            if (!minRecorded) {
                result.a = t;
                minRecorded = true;
            }
            result.b = o;
            maxRecorded = true;
            maximum = sum;
        }
        if (sum < minimum) {
            if (!maxRecorded) {
                result.b = t;
                maxRecorded = true;
            }
            result.a = o;
            minRecorded = true;
            minimum = sum;
        }
    }
    result.range = std::fabs(minimum) + std::fabs(maximum);
    return result;
}

}  // namespace

void ComputeAngularRangeMiddle(double angle, const QVPosition& axisPoint, const QVVector& axisDirection, QVPosition& p,
                               QVPosition& q, QVPosition& r) {
    const QVUnitVector a = normalise(p - axisPoint);
    bool swap = false;
    if (angle > kRangePi - QV_RESABS && angle < kRangePi + QV_RESABS) {
        swap = RangeTurnSign(a, normalise(r - axisPoint), axisDirection) == -1;
    } else if (angle > kRangePi + QV_RESABS) {
        swap = RangeTurnSign(a, normalise(q - axisPoint), axisDirection) == 1;
    } else {
        swap = RangeTurnSign(a, normalise(q - axisPoint), axisDirection) == -1;
    }
    if (swap) std::swap(p, q);
    const QVUnitVector normal = normalise(axisDirection);
    const QVVector turned = (p - axisPoint) * GetRotateTransf(angle * 0.5, axisPoint, normal);
    r = (axisPoint + turned).project_on_plane(axisPoint, normal);
}

int MeasureLoopAngularRange(const AQVList<int>& faces, double& angle, const QVPosition& axisPoint,
                            const QVVector& axisDirection, QVPosition& p, QVPosition& q, QVPosition& r) {
    angle = 0.0;
    if (faces.GetCount() == 0 || axisDirection == QVNullUnitVector) return 0;
    int result = 0;
    AQVList<int> remaining(faces);
    while (remaining.GetCount() > 0) {
        const int first = remaining[0];
        int type = 7, fromCache = 0;
        MILFace(first).GetSimplifiedSurfaceType(type, fromCache);
        AQVList<int> group;
        group.Add(first);
        if (type == 0) CollectCoplanarFacesAcrossOuterLoop(first, group);
        else CollectRevolvedFaceChain(first, group);
        remaining.remove(0);
        for (int i = 0; i < group.GetCount(); ++i) remaining.Remove(group[i]);

        for (const std::vector<int>& loop : GetRegionBoundaryLoops(group)) {
            if (loop.empty()) return 0;
            if (loop.size() == 1) {
                const QVCoEdge fin(loop[0]);
                if (!loop[0] || fin.GetSimpleCurveKind(nullptr, nullptr) == 0) continue;
                QVPosition start, end;
                MILCoEdge(loop[0]).GetStartEndParamsPos(nullptr, nullptr, &start, &end);
                QVPosition middle = fin.GetMidPos();
                const double sweep = GetArcSweepAngle(start, end, middle, axisPoint, axisDirection);
                if (sweep > angle + QV_RESABS) {
                    result = 1;
                    angle = sweep;
                    p = start;
                    r = middle;
                    q = end;
                }
                continue;
            }
            const RangeLoopResult measured = RangeOfPointLoop(loop, axisPoint, axisDirection, r);
            if (measured.counted) result = 1;
            if (measured.range > angle + QV_RESABS) {
                angle = measured.range;
                p = measured.a;
                q = measured.b;
            }
        }
    }
    if (angle > kRangeTwoPi + QV_RESABS) angle = kRangeTwoPi;
    if (std::fabs(angle - kRangeTwoPi) < QV_RESABS || std::fabs(angle) < QV_RESABS) return result;
    ComputeAngularRangeMiddle(angle, axisPoint, axisDirection, p, q, r);
    return result;
}

int AcceptLoopAngularRange(const AQVList<int>& faces, const QVPosition& axisPoint, const QVVector& axisDirection,
                           double& angle) {
    angle = 0.0;
    if (faces.GetCount() == 0) return 0;
    const int loops = static_cast<int>(GetRegionBoundaryLoops(faces).size());
    QVPosition p, q, r;
    const int measured = MeasureLoopAngularRange(faces, angle, axisPoint, axisDirection, p, q, r);
    const bool fullTurn = std::fabs(angle - kRangeTwoPi) <= QV_RESABS;
    return measured == 1 && (loops != 2 || fullTurn) ? 1 : 0;
}
