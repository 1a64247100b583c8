/*
 * Compares, measures, shifts and wraps the (u, v) outlines of a face's co-edges, keeping no state
 * between calls. Bounding boxes gathered from the polylines decide whether a wrapped loop can be
 * kept: each polyline is measured before and after wrapping, then the whole loop is checked
 * against the box. Functions that take a face ask its surface for the parameter range, the
 * orientation or a point in space. Yes-or-no answers are int 1 or 0.
 */
#include "modelutil/paramplane/ParamSpace.h"

#include <cfloat>
#include <cmath>

#include "MIL/para/MDL/QVHandleUtil.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVTolerance.h"
#include "modelutil/ParameterWrap.h"
#include "modelutil/TopologyAccessors.h"

int AreParPositionsEqual(const QVParPosition& a, const QVParPosition& b) {
    return POSEQ(LiftUV(a), LiftUV(b), QV_RESNOR) ? 1 : 0;
}

int IsValueInInterval(double x, const QVInterval& interval) {
    return x > interval.start_pt() - QV_RESNOR && x < interval.end_pt() + QV_RESNOR ? 1 : 0;
}

// Unbounded and empty intervals are ruled out first, so an infinite range counts as having no
// extent.
int IntervalHasExtent(const QVInterval& interval) {
    if (interval.unbounded() || interval.empty()) return 0;
    return interval.length() >= QV_RESNOR ? 1 : 0;
}

int ParBoxHasExtent(const QVParBox& box) {
    const int u = IntervalHasExtent(box.u_range());
    const int v = IntervalHasExtent(box.v_range());
    return u || v ? 1 : 0;
}

int IntervalLengthsEqual(const QVInterval& a, const QVInterval& b) {
    return std::fabs(a.length() - b.length()) < 10.0 * QV_RESNOR ? 1 : 0;
}

int IntervalNotShorter(const QVInterval& a, const QVInterval& b) {
    if (IntervalLengthsEqual(a, b)) return 1;
    return a.length() > b.length() ? 1 : 0;
}

// The line is not clipped to the segment: with a = (0, 0) and b = (2, 4), u = 3 gives 6. Only an
// exactly zero du is caught, which avoids the division by zero.
double InterpolateVAtU(double u, const QVParPosition& a, const QVParPosition& b) {
    const double du = b.u() - a.u();
    if (du == 0.0) return a.v();
    return a.v() + (u - a.u()) * (b.v() - a.v()) / du;
}

double InterpolateUAtV(double v, const QVParPosition& a, const QVParPosition& b) {
    const double dv = b.v() - a.v();
    if (dv == 0.0) return a.u();
    return a.u() + (v - a.v()) * (b.u() - a.u()) / dv;
}

QVParBox GetFaceParBox(const QVFace& face) {
    QVParBox box;
    GetSurfaceOfFace(face).GetUVRange(box);
    return box;
}

namespace {

// Starts inverted, lows at DBL_MAX and highs at -DBL_MAX, so the first point sets all four. If no
// point is ever added, Box() passes on that inverted pair.
struct BoxCorners {
    double lu = DBL_MAX, lv = DBL_MAX, hu = -DBL_MAX, hv = -DBL_MAX;
    void Add(const UVPolyline& polyline) {
        for (const QVParPosition& p : polyline) {
            if (p.u() < lu) lu = p.u();
            if (p.u() > hu) hu = p.u();
            if (p.v() < lv) lv = p.v();
            if (p.v() > hv) hv = p.v();
        }
    }
    QVParBox Box() const { return QVParBox(QVParPosition(lu, lv), QVParPosition(hu, hv)); }
};

}  // namespace

QVParBox GetUVPolylineBox(const UVPolyline& polyline) {
    BoxCorners corners;
    corners.Add(polyline);
    return corners.Box();
}

QVParBox GetCoEdgeUVMapBox(const CoEdgeUVMap& map) {
    BoxCorners corners;
    for (const auto& entry : map) corners.Add(entry.second);
    return corners.Box();
}

// Size here is the length of the box diagonal, so a box can be wider in u and still not be larger.
int IsParBoxLarger(const QVParBox& a, const QVParBox& b) {
    const double la = (LiftUV(a.high()) - LiftUV(a.low())).len();
    const double lb = (LiftUV(b.high()) - LiftUV(b.low())).len();
    return la > lb + QV_RESNOR ? 1 : 0;
}

UVPolyline OffsetUVPolyline(const UVPolyline& polyline, const QVParPosition& offset) {
    UVPolyline moved;
    moved.reserve(polyline.size());
    for (const QVParPosition& p : polyline) moved.emplace_back(p.u() + offset.u(), p.v() + offset.v());
    return moved;
}

CoEdgeUVMap OffsetCoEdgeUVMap(const CoEdgeUVMap& map, const QVParPosition& offset) {
    if (IsVectorWithin(QVVector(offset.u(), offset.v(), 0.0), QV_RESNOR)) return map;
    CoEdgeUVMap moved;
    for (const auto& entry : map) moved.emplace_hint(moved.end(), entry.first, OffsetUVPolyline(entry.second, offset));
    return moved;
}

UVPolyline WrapUVPolylineIntoBox(const UVPolyline& polyline, int periodicU, int periodicV, const QVParBox& box) {
    UVPolyline wrapped;
    wrapped.reserve(polyline.size());
    for (const QVParPosition& p : polyline) {
        double u = p.u(), v = p.v();
        if (periodicU) u = WrapParameterIntoInterval(u, box.u_range());
        if (periodicV) v = WrapParameterIntoInterval(v, box.v_range());
        wrapped.emplace_back(u, v);
    }
    return wrapped;
}

CoEdgeUVMap WrapCoEdgeUVMapIntoBox(const CoEdgeUVMap& map, int periodicU, int periodicV, const QVParBox& box,
                                   int& failed) {
    failed = 0;
    CoEdgeUVMap result;
    for (auto it = map.begin(); it != map.end() && failed == 0; ++it) {
        const QVParBox before = GetUVPolylineBox(it->second);
        UVPolyline wrapped = WrapUVPolylineIntoBox(it->second, periodicU, periodicV, box);
        const QVParBox after = GetUVPolylineBox(wrapped);
        // A polyline cut by the period boundary spreads out when wrapped. With a period of 0 to
        // 10, u from 9 to 11 becomes 9 and 1, so the width grows from 2 to 8 and the wrap is
        // rejected.
        if (IsParBoxLarger(after, before)) {
            failed = 1;
        } else {
            result.emplace_hint(result.end(), it->first, std::move(wrapped));
        }
    }
    if (failed == 0) {
        const QVParBox all = GetCoEdgeUVMapBox(result);
        auto near = [](double a, double b) { return std::fabs(a - b) < QV_RESNOR; };
        // Touching any one side is enough to fail, in a direction that is not periodic too. The
        // partly or fully built result is then dropped and the caller gets the input map.
        if (near(all.u_range().start_pt(), box.u_range().start_pt()) ||
            near(all.u_range().end_pt(), box.u_range().end_pt()) ||
            near(all.v_range().start_pt(), box.v_range().start_pt()) ||
            near(all.v_range().end_pt(), box.v_range().end_pt())) {
            failed = 1;
        }
    }
    return failed ? map : result;
}

int IsVectorWithin(const QVVector& v, double bound) {
    if (std::fabs(v[0]) > bound) return 0;
    if (std::fabs(v[1]) > bound) return 0;
    if (std::fabs(v[2]) > bound) return 0;
    // Passing the component tests is not enough: (0.8, 0.8, 0) with bound 1 has squared length
    // 1.28 and fails here.
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2] <= bound * bound ? 1 : 0;
}

// Takes a tiny step from q along d, drops it onto the line through p and q, and tests whether the
// foot is nearer to p than q is. For p = (0, 0), q = (1, 0) and d = (-1, 0) the foot falls just
// short of q, giving 1.
int HeadsBackAlongSegment(const QVPosition& p, const QVPosition& q, const QVVector& d) {
    const QVVector pq = q - p;
    const QVPosition moved = q + (10.0 * QV_RESNOR) * d;
    const QVPosition foot = moved.project(p, pq);
    const QVVector back = foot - p;
    return back % back < pq % pq ? 1 : 0;
}

// The surface sense and the face sense each flip the axis, so two reversals cancel.
QVVector GetFaceParSpaceAxis(const QVFace& face) {
    QVVector axis(0.0, 0.0, 1.0);
    if (GetSurfaceOfFace(face).IsSenseForward() == 0) axis = -axis;
    if (face.GetSense().GetValue() == 0) axis = -axis;
    return axis;
}

QVTagList GetCoEdgesAtParPosition(const QVFace& face, const QVParPosition& p) {
    QVTagList found;
    QVTagList outer;
    GetFaceLoopEdges(face, &outer, nullptr);
    QVPosition at;
    QVUnitVector normal;
    // Ends are matched in space, not in (u, v), so a co-edge drawn one period away from p is still
    // found.
    GetSurfaceOfFace(face).Evaluate(p.u(), p.v(), at, normal);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge coedge(outer[i]);
        if (POSEQ(GetCoEdgeStartPos(coedge), at, QV_POS_EPS) || POSEQ(GetCoEdgeEndPos(coedge), at, QV_POS_EPS)) {
            AddUniqueTag(found, outer[i]);
        }
    }
    return found;
}
