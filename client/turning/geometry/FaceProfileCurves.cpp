/*
 * Finds the profile of a face of revolution by testing which of its surface's two isoparametric
 * directions gives circles about the axis; the other direction is the profile. GetFaceProfileCurve
 * makes that curve and GetFaceProfileInterval limits it to the face. FaceNormalFlipsAboutAxis
 * passes the result to ProfileArcNormalFlips, which samples the lean of the normal along it.
 * GetProfileEndCoEdges makes its own circle test and then sorts coedges by their parameter along
 * the profile. No state is kept between calls, and the trial curves are kernel entities that have
 * to be deleted again.
 */
#include "turning/geometry/FaceProfileCurves.h"

#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEntityOps.h"
#include "MIL/para/MDL/QVSurface.h"
#include "MIL/para/MDL/SimGeomFit.h"
#include "geometry/QVIntersect3D.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"

namespace {

constexpr double kProfileFine = 1e-8;
constexpr int kCircleCurve = 1;
constexpr int kBCurve = 4;
constexpr int kSpCurve = 5;

// Compares component by component, so the sense counts: (0, 0, 1) and (0, 0, -1) do not match. A
// caller that accepts both senses has to test the negated vector as well.
bool SameDirection(const QVVector& a, const QVVector& b) {
    return std::fabs(a.x() - b.x()) < QV_RESABS && std::fabs(a.y() - b.y()) < QV_RESABS &&
           std::fabs(a.z() - b.z()) < QV_RESABS;
}

int SimplifiedType(const QVFace& face) {
    int type = 7, fromCache = 0;
    face.GetSimplifiedSurfaceType(type, fromCache);
    return type;
}

// The circle about the axis that the isoparametric curve is: 1 with its centre and radius.
int CircleOfCurve(const QVCurve& curve, const QVUnitVector& axisDirection, const QVPosition& axisPoint,
                  QVPosition& centre, double& radius) {
    const int kind = GetCurveKind(curve);
    if (kind == kCircleCurve) {
        QVVector axis;
        if (!curve.GetCircleParams(centre, axis, radius)) return 0;
        const QVUnitVector n = normalise(axis);
        // Either sense of the circle's axis is accepted, because turning the axis round leaves the
        // same circle.
        return SameDirection(n, axisDirection) || SameDirection(n, -QVVector(axisDirection)) ? 1 : 0;
    }
    if (kind == kBCurve || kind == kSpCurve) {
        QVUnitVector normal;
        // The fit may write centre and radius and still return 0 when the circle has another axis,
        // so they mean something only after a 1.
        return FitCircleAboutAxis(curve, axisDirection, axisPoint, centre, normal, radius);
    }
    return 0;
}

// The sign of the normal's lean toward the axis at Q: +1 toward it, -1 away, 0 when square to the
// radial direction or along it (within the fine tolerance).
int LeanSign(const QVFace& face, const QVPosition& q, const QVPosition& axisPoint, const QVUnitVector& axisDirection,
             bool band) {
    const QVPosition foot = q.project(axisPoint, axisDirection);
    const QVVector g = foot - q;
    // A point on the axis has no radial direction to measure against, so it gets no sign.
    if (g.len() == 0.0) return 0;
    const double m = std::clamp(QVVector(face.GetNormalAtPos(q)) % normalise(g), -1.0, 1.0);
    // The band also drops normals that lie along the radial direction: a cosine of 1.0 gives 0
    // here but 1 in the plain test below, while 0.5 gives 1 in both.
    if (band) {
        if (m > kProfileFine && m <= 1.0 - kProfileFine) return 1;
        if (m < -kProfileFine && m >= -1.0 + kProfileFine) return -1;
        return 0;
    }
    return m > kProfileFine ? 1 : m < -kProfileFine ? -1 : 0;
}

// Orders the parameters of a closed profile curve so that [t1, t2] is the arc that lies on the
// face, with the seam test of the face's span in the profile direction.
void ArcOnFace(const QVCurve& profile, const QVSurface& surface, int k, double sa, double sb, double tolerance,
               double& t1, double& t2) {
    int closed = 0;
    double period = 0.0;
    GetClosedCurvePeriod(profile, closed, period);
    // An open curve has a single arc between two points, so its parameters stay as they came.
    if (!closed) return;
    // The low end reading a larger surface parameter than the high end means that the face runs
    // across the surface's seam.
    const bool seam = sa > sb + tolerance;
    double uv[2] = {0.0, 0.0};
    // The two parameters split a closed curve into two arcs. The point halfway between them lies
    // on the direct arc, and its surface parameter tells whether that arc is the one on the face.
    surface.GetParam(EvalCurveAt(profile, 0.5 * (t1 + t2)), uv);
    const double m = uv[k];
    // Across the seam the face covers the values above sa and below sb, so a midpoint between sb
    // and sa is off the face. Otherwise the face covers sa to sb, and a midpoint outside that
    // range is off it.
    const bool other = seam ? (sb - tolerance <= m && m <= sa + tolerance) : (m <= sa - tolerance || m >= sb + tolerance);
    const double lo = std::min(t1, t2), hi = std::max(t1, t2);
    // The other arc starts at the larger parameter and ends one period after the smaller. With
    // parameters 1 and 5 and period 6.28, a midpoint at 3 that is off the face gives 5 to 7.28.
    t1 = other ? hi : lo;
    t2 = other ? lo + period : hi;
}

}  // namespace

int GetClosedCurvePeriod(const QVCurve& curve, int& closed, double& period) {
    closed = 0;
    QVInterval range;
    if (!GetCurveInterval(curve, range)) return 1;
    // Closure is judged by position, not by curve kind: the two ends of the curve's interval have
    // to meet, and the period is then the interval's length.
    if (POSEQ(EvalCurveAt(curve, range.low()), EvalCurveAt(curve, range.high()), QV_RESABS)) {
        closed = 1;
        period = range.high() - range.low();
    }
    return 1;
}

int FitCircleAboutAxis(const QVCurve& curve, const QVUnitVector& axisDirection, const QVPosition& axisPoint,
                       QVPosition& centre, QVUnitVector& circleAxis, double& radius) {
    if (curve.GetTag() == 0) return 0;
    QVInterval range;
    if (!GetCurveInterval(curve, range)) return 0;
    QVPosition points[5];
    // The samples sit at quarters of the interval, so 0 to 8 gives 0, 2, 4, 6 and 8. On a closed
    // curve the first and last coincide, which leaves four distinct points for the fit.
    for (int i = 0; i < 5; ++i) points[i] = EvalCurveAt(curve, range.low() + i * (range.high() - range.low()) / 4.0);
    QVPosition c;
    QVVector radial;
    QVUnitVector normal;
    if (!FitCircleToPoints(points, 5, c, radial, normal)) return 0;
    centre = c;
    circleAxis = normal;
    // The radius is the distance from the fitted centre to the first sample.
    radius = c.distance(points[0]);
    return IdenticalAxis(axisPoint, axisDirection, c, normal, 0.001) ? 1 : 0;
}

int GetFaceProfileInterval(const QVFace& face, const QVCurve& profile, double u, double v, int k,
                           QVInterval* interval) {
    if (!interval) return 0;
    double ulo = 0.0, uhi = 0.0, vlo = 0.0, vhi = 0.0;
    GetFaceUVBox(face, ulo, uhi, vlo, vhi);
    const QVSurface surface = GetSurfaceOfFace(face);
    // Only the parameter along the profile varies between the two ends. With k = 1, u = 0.5 and a
    // v range of 0 to 3 they are (0.5, 0) and (0.5, 3), and the v passed in is not used.
    const double ends[2][2] = {{k == 1 ? u : ulo, k == 1 ? vlo : v}, {k == 1 ? u : uhi, k == 1 ? vhi : v}};
    QVPosition pa, pb;
    QVUnitVector n;
    surface.Evaluate(ends[0][0], ends[0][1], pa, n);
    surface.Evaluate(ends[1][0], ends[1][1], pb, n);
    double sa[2] = {0.0, 0.0}, sb[2] = {0.0, 0.0};
    // The parameters are read back from the points rather than taken from the box, because
    // ArcOnFace compares them with a midpoint parameter that also comes from GetParam.
    surface.GetParam(pa, sa);
    surface.GetParam(pb, sb);
    double ta = 0.0, tb = 0.0;
    GetCurveParamAt(profile, pa, &ta);
    GetCurveParamAt(profile, pb, &tb);
    double t1 = ta, t2 = tb;
    ArcOnFace(profile, surface, k, sa[k], sb[k], kProfileFine, t1, t2);
    *interval = QVInterval(t1, t2);
    return 1;
}

int GetFaceProfileCurve(const QVFace& face, const QVPosition& axisPoint, const QVUnitVector& axisDirection,
                        QVCurve& profile, QVInterval* interval, int& k) {
    if (!interval || face.GetTag() == 0) return 0;
    int type = 7, fromCache = 0;
    face.GetSurfaceType(type, fromCache);
    if (type == 2) return 0;
    const QVSurface surface = GetSurfaceOfFace(face);
    const QVPosition inside = GetFaceInnerPoint(face);
    double uv[2] = {0.0, 0.0};
    surface.GetParam(inside, uv);
    // Both trial curves pass through a point inside the face: iu holds u constant, iv holds v
    // constant. The one that is a circle about the axis fixes the profile index.
    QVCurve iu, iv;
    surface.MakeIsoparamCurve(iu, 0, uv[0]);
    surface.MakeIsoparamCurve(iv, 1, uv[1]);
    QVPosition centre;
    double radius = 0.0;
    int index = -1;
    if (iu.GetTag() && CircleOfCurve(iu, axisDirection, axisPoint, centre, radius)) index = 0;
    else if (iv.GetTag() && CircleOfCurve(iv, axisDirection, axisPoint, centre, radius)) index = 1;
    int found = 0;
    if (index >= 0) {
        double u = uv[0], v = uv[1];
        bool ok = true;
        const QVVector z(0.0, 0.0, 1.0);
        if (SameDirection(axisDirection, z) || SameDirection(axisDirection, -z)) {
            // About the Z axis the profile lies in the XZ half plane on the side of positive x.
            QVPosition nearest;
            // The target point has the found circle's radius and height: radius 5 at z = 10 gives
            // (5, 0, 10). The nearest surface point must have y = 0 within QV_RESABS, otherwise no
            // profile is reported. For other axes the parameters of the inner point are kept.
            GetClosestPointOnGeometry(surface.GetEntity(), QVPosition(radius, 0.0, centre.z()), nearest);
            double at[2] = {0.0, 0.0};
            ok = std::fabs(nearest.y()) < QV_RESABS && surface.GetParam(nearest, at);
            u = at[0];
            v = at[1];
        }
        if (ok) {
            QVCurve curve;
            // The profile is the isoparametric curve of the other direction: when constant u gives
            // the circles, v is held constant and the curve runs along u.
            surface.MakeIsoparamCurve(curve, index == 0 ? 1 : 0, index == 0 ? v : u);
            if (curve.GetTag() && GetFaceProfileInterval(face, curve, u, v, index, interval)) {
                profile = curve;
                k = index;
                found = 1;
            } else if (curve.GetTag()) {
                DeleteCurveEntity(curve);
            }
        }
    }
    // The trial curves served only for the circle test and are deleted whether or not a profile
    // was found.
    if (iu.GetTag()) DeleteCurveEntity(iu);
    if (iv.GetTag()) DeleteCurveEntity(iv);
    return found;
}

int ProfileArcNormalFlips(const QVCurve& profile, const QVFace& face, const QVPosition& a, const QVPosition& b,
                          const QVPosition& axisPoint, const QVUnitVector& axisDirection, int k) {
    if (profile.GetTag() == 0 || face.GetTag() == 0) return 0;
    double t1 = 0.0, t2 = 0.0;
    GetCurveParamAt(profile, a, &t1);
    GetCurveParamAt(profile, b, &t2);
    const QVSurface surface = GetSurfaceOfFace(face);
    double sa[2] = {0.0, 0.0}, sb[2] = {0.0, 0.0};
    surface.GetParam(a, sa);
    surface.GetParam(b, sb);
    // On a closed profile the order of a and b matters, since a larger surface parameter at a than
    // at b is read as a face that crosses the seam.
    ArcOnFace(profile, surface, k, sa[k], sb[k], QV_RESABS, t1, t2);
    auto sign = [&](double t) { return LeanSign(face, EvalCurveAt(profile, t), axisPoint, axisDirection, true); };
    const int s1 = sign(t1), s2 = sign(t2);
    // Opposite signs at the two ends already prove a change, so the samples in between are not
    // needed.
    if (s1 && s2 && s1 != s2) return 1;
    int reference = 0, previous = 0;
    for (int i = 1; i <= 8; ++i) {
        // The samples look for a change that the ends do not show, such as a profile that leans
        // toward the axis at both ends and away in the middle. For an arc from 0 to 10 they fall
        // at 1, 2 and so on up to 8.
        int s = sign(t1 + i * (t2 - t1) / 10.0);
        // A sample without a sign takes over the previous one, so a normal that is briefly square
        // to the radial direction is not a change by itself.
        if (s == 0) s = previous;
        if (i == 1) reference = s;
        else if (s && reference && s != reference) return 1;
        previous = s;
    }
    return 0;
}

int FaceNormalFlipsAboutAxis(const QVFace& face, const QVPosition* axisPoint, const QVUnitVector* axisDirection) {
    if (face.GetTag() == 0) return 0;
    const int type = SimplifiedType(face);
    if (type != 3 && type != 6) return 0;
    // Both pointers are needed to use the given axis; with just one of them the face's own axis is
    // taken.
    if (axisPoint && axisDirection) {
        QVCurve profile;
        QVInterval range;
        int k = 0;
        // A face without a profile about this axis gives 0, the same answer as a face whose normal
        // does not flip.
        if (!GetFaceProfileCurve(face, *axisPoint, *axisDirection, profile, &range, k)) return 0;
        const int flips = ProfileArcNormalFlips(profile, face, EvalCurveAt(profile, range.low()),
                                                EvalCurveAt(profile, range.high()), *axisPoint, *axisDirection, k);
        // The profile is a free curve owned here, so it may go only after the flip test has used
        // it.
        DeleteCurveEntity(profile);
        return flips;
    }
    int kind = 7, approximated = 0;
    QVPosition point;
    QVUnitVector axis;
    double first = 0.0, second = 0.0;
    GetFaceSurfaceParamsEx(face, kind, approximated, point, axis, first, second);
    QVTagList coedges;
    GetFaceAllLoopEdges(face, &coedges);
    int reference = 0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const int s = LeanSign(face, QVCoEdge(coedges[i]).GetMidPos(), point, axis, false);
        if (!s) continue;
        // The first coedge with a sign sets the reference and those without one are passed over:
        // signs 0, 1, 0, -1 give a flip at the fourth.
        if (!reference) reference = s;
        else if (s != reference) return 1;
    }
    return 0;
}

int GetProfileEndCoEdges(const QVFace& face, QVTagList& low, QVTagList& high) {
    if (face.GetTag() == 0) return 0;
    // Both lists are emptied before the type is tested, so an unsuitable face leaves no old
    // entries; a zero face tag returns earlier and leaves them as they were.
    low.clear();
    high.clear();
    const int type = SimplifiedType(face);
    if (type != 3 && type != 6) return 0;
    int kind = 7, approximated = 0;
    QVPosition point;
    QVUnitVector axis;
    double first = 0.0, second = 0.0;
    GetFaceSurfaceParamsEx(face, kind, approximated, point, axis, first, second);
    double box[4] = {0.0, 0.0, 0.0, 0.0};
    GetFaceUVBox(face, box[0], box[1], box[2], box[3]);
    const QVSurface surface = GetSurfaceOfFace(face);
    auto passes = [&](const QVCurve& c) {
        const int ck = GetCurveKind(c);
        if (ck == kCircleCurve) {
            QVPosition centre;
            QVVector n;
            double r = 0.0;
            return c.GetCircleParams(centre, n, r) && SameDirection(normalise(n), axis);
        }
        QVPosition centre;
        QVUnitVector n;
        double r = 0.0;
        return (ck == kBCurve || ck == kSpCurve) && FitCircleAboutAxis(c, axis, point, centre, n, r) == 1;
    };
    QVCurve cu, cv;
    // The trial curves are taken at the low bounds of u and v, and the one that passes the circle
    // test tells which parameter runs along the profile.
    surface.MakeIsoparamCurve(cu, 0, box[0]);
    surface.MakeIsoparamCurve(cv, 1, box[2]);
    int k = -1;
    if (cu.GetTag() && passes(cu)) k = 0;
    if (cv.GetTag() && passes(cv)) k = 1;
    if (cu.GetTag()) DeleteCurveEntity(cu);
    if (cv.GetTag()) DeleteCurveEntity(cv);
    if (k < 0) return 0;
    QVTagList outer, inner;
    GetFaceLoopEdges(face, &outer, &inner);
    QVTagList coedges = outer;
    if (type == 6) coedges.PushAll(inner);
    if (coedges.GetCount() == 0) return 0;
    // The box holds the u range and then the v range, so k = 1 picks entries 2 and 3.
    const double lo = box[2 * k], hi = box[2 * k + 1];
    double bestLow = 1000000.0, bestHigh = 1000000.0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        double uv[2] = {0.0, 0.0};
        // A midpoint without surface parameters gets a far value, so that coedges with ordinary
        // parameters win over it.
        const double value = surface.GetParam(QVCoEdge(coedges[i]).GetMidPos(), uv) ? uv[k] : 1000000.0;
        const double dl = std::fabs(value - lo), dh = std::fabs(value - hi);
        // A clearly closer coedge restarts the list and an equally close one joins it. For a range
        // of 0 to 3 and midpoints at 0, 3, 1.5 and 0, low ends with the first and fourth and high
        // with the second. There is no limit on the distance, so a lone coedge lands in both
        // lists.
        if (dl < bestLow - kProfileFine) {
            low.clear();
            bestLow = dl;
        }
        if (std::fabs(dl - bestLow) <= kProfileFine) low.PushUnique(coedges[i]);
        if (dh < bestHigh - kProfileFine) {
            high.clear();
            bestHigh = dh;
        }
        if (std::fabs(dh - bestHigh) <= kProfileFine) high.PushUnique(coedges[i]);
    }
    if (low.GetCount() && high.GetCount()) return 1;
    low.clear();
    high.clear();
    return 0;
}
