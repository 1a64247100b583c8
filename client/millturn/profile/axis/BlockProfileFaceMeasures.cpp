// Face measures of the axis profile builder, in the axis frame: the meridian of a face of
// revolution about the axis with the axial interval it covers, or the axial interval and one
// radius of any other face; with the curve tests, extreme points and bore radii under them.
#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLCurve.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVMatrix.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "millturn/profile/axis/AaqvBlockProfileBuilder.h"
#include "millturn/profile/axis/BlockProfileSupport.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"

using blockprofile::IsAlongZ;
using blockprofile::IsOnZ;
using blockprofile::kFine;

namespace {

// Kind 7 is the value for a surface that could not be read, so a default record fails the kind
// tests that follow. What `first` and `second` hold depends on the kind; for kind 1 they serve as
// a radius and a half-angle.
struct SurfaceData {
    int kind = 7;
    int approximated = 0;
    QVPosition point;
    QVUnitVector axis;
    double first = 0.0;
    double second = 0.0;
};

// A null face and a failed query both end as kind 7. The kind is set again after a failure because
// the query takes the fields by reference and may have written some of them before it gave up.
SurfaceData ReadSurface(const QVFace& face) {
    SurfaceData d;
    if (face.IsNull() ||
        GetFaceSurfaceParamsEx(face, d.kind, d.approximated, d.point, d.axis, d.first, d.second)
                .GetStatus() != MIL_OK)
        d.kind = 7;
    return d;
}

// A coaxial cylinder about the Z axis: its radius, else -1.
double CoaxialCylinderRadius(const QVFace& face) {
    // Kind 1 takes in cones as well, hence the test that `second` is near zero. A null neighbour
    // face reads as kind 7 and so returns -1, which sends the planar measures to their fallback.
    const SurfaceData d = ReadSurface(face);
    if (d.kind != 1 || std::fabs(d.second) >= QV_RESABS || !IsAlongZ(d.axis) || !IsOnZ(d.point))
        return -1.0;
    return d.first;
}

// An inverted range marks a box that holds nothing. A flat box with low equal to high passes, as
// it must for a planar face square to an axis.
int BoxIsValid(const QVBox& box) {
    return box.x_range().low() <= box.x_range().high() && box.y_range().low() <= box.y_range().high() &&
                   box.z_range().low() <= box.z_range().high()
               ? 1
               : 0;
}

QVPosition Eval(const QVCurve& curve, double t) {
    return EvalCurveAt(curve, t);
}

// Replaces the curve with its copy turned about the Z axis so that the point's half-plane through
// the axis becomes the half-plane y = 0, x >= 0; the turn keeps the curve's parametrisation. 0
// when the point lies on the axis or the kernel made no copy (the curve is then kept).
int TurnIntoHalfPlane(QVCurve& curve, const QVPosition& point) {
    // The matrix vectors are the images of X, Y and Z. For the point (3, 4), r is 5, c is 0.6 and
    // s is 0.8, so it goes to 3 * (0.6, -0.8) + 4 * (0.8, 0.6) = (5, 0).
    const double r = std::hypot(point.x(), point.y());
    if (!(r > QV_RESABS))
        return 0;
    const double c = point.x() / r, s = point.y() / r;
    const QVMatrix turn(QVVector(c, -s, 0.0), QVVector(s, c, 0.0), QVVector(0.0, 0.0, 1.0));
    const MILResult<MDLCurve> moved =
        MDLCurve(curve.GetTag()).Transform(QVTransf(turn, QVVector(0.0, 0.0, 0.0), 1.0, 1, 0, 0));
    if (moved.GetStatus() != MIL_OK || moved.GetValue().GetTag() == 0)
        return 0;
    // The old curve is deleted once the copy is known to exist, so a failure above leaves the
    // caller with a usable curve. From here the caller's variable stands for the copy, and the
    // former tag must not be used again.
    DeleteCurveEntity(curve);
    curve = QVCurve(moved.GetValue().GetTag());
    return 1;
}

} // namespace

// ---- Tests of faces -----------------------------------------------------------------------------

int AaqvBlockProfileBuilder::IsRevolvedAboutAxis(const QVFace& face) {
    const SurfaceData d = ReadSurface(face);
    // A sphere is symmetric about each line through its centre, so the direction of its axis is
    // left out of the test. The other kinds need both the direction and the point on Z.
    if (d.kind == 2 && IsOnZ(d.point))
        return 1;
    if ((d.kind == 1 || d.kind == 2 || d.kind == 3 || d.kind == 6) && IsAlongZ(d.axis) && IsOnZ(d.point))
        return 1;
    return 0;
}

// Joins the boxes of the outer loop's circles that lie square to Z and compares the result with
// the face's own box. If both circles lie at z = 0 and the face bulges up to z = 2, the upper z
// bounds differ by 2 and the answer is 1. Without such a circle there is nothing to compare and
// the answer is 0.
int AaqvBlockProfileBuilder::TorusReachesPastEdgeCircles(const QVFace& face) {
    if (GetFaceSurfaceKind(face) != 3)
        return 0;
    QVTagList coedges;
    QVFace(face).GetOuterLoop().GetCoEdges(coedges);
    int any = 0;
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVEdge edge = QVCoEdge(coedges[i]).GetEdge();
        if (edge.IsNull() || GetEdgeCurveKind(edge) != 1)
            continue;
        QVPosition c;
        QVVector n;
        double r = 0.0;
        if (!edge.GetCircleParams(c, n, r) || !IsAlongZ(n))
            continue;
        const QVBox b = GetEdgeBox(edge);
        const QVInterval ranges[3] = {b.x_range(), b.y_range(), b.z_range()};
        for (int k = 0; k < 3; ++k) {
            // The first circle sets the bounds and later ones widen them. Starting from the zeros
            // would pull the origin into the joined box.
            lo[k] = any ? std::min(lo[k], ranges[k].low()) : ranges[k].low();
            hi[k] = any ? std::max(hi[k], ranges[k].high()) : ranges[k].high();
        }
        any = 1;
    }
    if (!any)
        return 0;
    const QVBox own = QVFace(face).GetBox();
    const QVInterval ranges[3] = {own.x_range(), own.y_range(), own.z_range()};
    for (int k = 0; k < 3; ++k)
        if (std::fabs(ranges[k].low() - lo[k]) > 100 * QV_RESABS ||
            std::fabs(ranges[k].high() - hi[k]) > 100 * QV_RESABS)
            return 1;
    return 0;
}

// ---- Curve tests ----------------------------------------------------------------------------------

int AaqvBlockProfileBuilder::GetClosedCurvePeriod(const QVCurve& curve, int& closed, double& period) {
    // The return value is 1 even for a curve without an interval, so callers must look at
    // `closed`. `period` is written for a closed curve alone, which is why callers set it to 0
    // beforehand.
    closed = 0;
    QVInterval range;
    if (!GetCurveInterval(curve, range))
        return 1;
    if (Eval(curve, range.low()) == Eval(curve, range.high())) {
        closed = 1;
        period = range.high() - range.low();
    }
    return 1;
}

// Takes ten evenly spaced samples, both ends included, and requires each to share the radius and
// height of the first. An arc passes as well as a full circle. The negated comparisons also turn
// down a sample that is not a number.
int AaqvBlockProfileBuilder::IsCircleAboutAxis(const QVCurve& curve, double* radius, QVPosition* centre) {
    if (!radius || !centre)
        return 0;
    QVInterval range;
    if (!GetCurveInterval(curve, range))
        return 0;
    double r0 = 0.0, z0 = 0.0;
    for (int i = 0; i <= 9; ++i) {
        const QVPosition p = Eval(curve, range.low() + i * (range.high() - range.low()) / 9.0);
        const double r = std::hypot(p.x(), p.y());
        if (i == 0) {
            r0 = r;
            z0 = p.z();
        } else if (!(std::fabs(r - r0) < QV_RESABS) || !(std::fabs(p.z() - z0) < QV_RESABS)) {
            return 0;
        }
    }
    *radius = r0;
    *centre = QVPosition(0.0, 0.0, z0);
    return 1;
}

// Shrinks the face's parameter box to the one line through uv. With uv = (0.2, 0.7) on a face
// covering u 0 to 1 and v 0 to 4, alongV gives {0.2, 0.2, 0, 4} and otherwise the box is {0, 1,
// 0.7, 0.7}. A null face leaves the box as it was.
void AaqvBlockProfileBuilder::GetIsoParamUVBox(const QVFace& face, const double uv[2], int alongV,
                                               double box[4]) {
    if (face.IsNull())
        return;
    double ul = 0, uh = 0, vl = 0, vh = 0;
    GetFaceUVBox(face, ul, uh, vl, vh);
    if (alongV) {
        box[0] = box[1] = uv[0];
        box[2] = vl;
        box[3] = vh;
    } else {
        box[0] = ul;
        box[1] = uh;
        box[2] = box[3] = uv[1];
    }
}

// ---- Meridians -----------------------------------------------------------------------------------

int AaqvBlockProfileBuilder::AddCurveSpan(const QVFace& face) {
    QVCurve curve;
    QVInterval range;
    if (!FaceProfileCurve(face, curve, range))
        return 0;
    QVPosition s = Eval(curve, range.low()), e = Eval(curve, range.high());
    const QVPosition m = Eval(curve, 0.5 * (range.low() + range.high()));
    // Both ends and the middle are tested because a curve may cross the half-plane's plane at its
    // ends and still bow away from it between them.
    if (std::fabs(s.y()) >= QV_RESABS || std::fabs(e.y()) >= QV_RESABS || std::fabs(m.y()) >= QV_RESABS) {
        // A meridian off the half-plane: the face is cut with the half-plane instead.
        DeleteCurveEntity(curve);
        curve = QVCurve();
        if (!SectionFaceOfRevolution(face, curve, &range))
            return 0;
        s = Eval(curve, range.low());
        e = Eval(curve, range.high());
    }
    // The interval is put in ascending z while the parameter range keeps the curve's own
    // direction: ends at z = 8 and z = 3 give 3 to 8. Ends that differ by less than 0.001 are
    // compared with kFine in place of QV_RESABS, so a nearly flat step is ordered by the other
    // tolerance.
    const double tol = std::fabs(e.z() - s.z()) < 0.001 ? kFine : QV_RESABS;
    AaqvBpCurveSpan span;
    span.interval = s.z() > e.z() + tol ? QVInterval(e.z(), s.z()) : QVInterval(s.z(), e.z());
    span.face = face;
    span.curve = curve;
    span.paramRange = range;
    m_curveSpans.Add(span);
    // The span and m_spanCurves refer to the same curve entity, so the curve must outlive this
    // call. The tag is listed once even if several spans share it.
    if (!FindTagInList(m_spanCurves, curve.GetTag(), nullptr))
        m_spanCurves.push(curve.GetTag());
    return 1;
}

// Spheres go their own way. For other surfaces the two parameter lines through an interior point
// are tried: the one that is a circle square to Z gives a radius and height, and the other family
// supplies the meridian. The result is 0 when neither line qualifies. The range may already be
// written when 0 is returned, so callers should use it on success only.
int AaqvBlockProfileBuilder::FaceProfileCurve(const QVFace& face, QVCurve& outCurve,
                                              QVInterval& outParamRange) {
    int simplified = 7, fromCache = 0;
    MILFace(face.GetTag()).GetSimplifiedSurfaceType(simplified, fromCache);
    if (simplified == 2)
        return SphereProfileCurve(face, outCurve, outParamRange);
    const QVSurface surface = GetSurfaceOfFace(face);
    if (surface.IsNull())
        return 0;
    const QVPosition inside = GetFaceInteriorPoint(face);
    double uv[2] = {0.0, 0.0};
    if (!surface.GetParam(inside, uv))
        return 0;
    // Selector 0 holds u at the given value and selector 1 holds v. The box built in
    // GetIsoParamUVBox and the `family` passed to TrimProfileCurve have to agree with this.
    QVCurve first, second;
    surface.MakeIsoparamCurve(first, 0, uv[0]);
    surface.MakeIsoparamCurve(second, 1, uv[1]);
    double r = -1.0;
    QVPosition c;
    int family = 0;
    const QVCurve* tried[2] = {&first, &second};
    for (int f = 0; f < 2 && r < 0.0; ++f) {
        const QVCurve& k = *tried[f];
        if (k.IsNull())
            continue;
        const int type = GetCurveKind(k);
        QVPosition centre;
        QVVector axis;
        double radius = 0.0;
        if (type == 1 && k.GetCircleParams(centre, axis, radius) && IsAlongZ(axis)) {
            r = radius;
            c = centre;
            family = f;
        } else if (type >= 3 && type <= 7 && IsCircleAboutAxis(k, &radius, &centre)) {
            // Sampled: intersection, B-, foreign, surface-parameter and trimmed curves (the parameter
            // lines of a spun surface come as surface-parameter curves).
            r = radius;
            c = centre;
            family = f;
        }
    }
    int result = 0;
    if (r >= 0.0) {
        QVPosition near;
        // Looks for the place where the circle meets the plane y = 0, first at x = r and then at x
        // = -r. The second try is for a surface that covers just the far side of the axis; its
        // meridian starts from there.
        int found = surface.GetClosestPoint(QVPosition(r, 0.0, c.z()), near).GetStatus() == MIL_OK;
        if (found && std::fabs(near.y()) >= QV_RESABS)
            found = surface.GetClosestPoint(QVPosition(-r, 0.0, c.z()), near).GetStatus() == MIL_OK &&
                    std::fabs(near.y()) < QV_RESABS;
        double at[2] = {0.0, 0.0};
        // A surface that does not reach the half-plane (a B-surface made over a face that spans a
        // small angle, such as a tooth tip) gives its meridian through the face's interior point,
        // turned about the axis into the half-plane: the meridians of a surface of revolution are
        // one curve turned.
        const int turned = found ? 0 : 1;
        if (turned) {
            at[0] = uv[0];
            at[1] = uv[1];
        }
        // When `turned` is set the GetParam call is skipped, which keeps the interior point's
        // parameters in `at`; `near` is not a point of the half-plane in that case.
        if (turned || surface.GetParam(near, at)) {
            QVCurve meridian;
            if (family == 0)
                surface.MakeIsoparamCurve(meridian, 1, at[1]);
            else
                surface.MakeIsoparamCurve(meridian, 0, at[0]);
            if (!meridian.IsNull()) {
                // Trimming has to come before the turn. It compares points of the curve with the
                // face's surface, which the turned copy no longer lies on. The range found stays
                // valid since the turn keeps the parametrisation.
                if (TrimProfileCurve(face, meridian, at, family == 0 ? 0 : 1, outParamRange) &&
                    (!turned || TurnIntoHalfPlane(meridian, inside))) {
                    outCurve = meridian;
                    result = 1;
                } else {
                    DeleteCurveEntity(meridian);
                }
            }
        }
    }
    // Both parameter lines were made as probes, and the meridian is a separate entity even when it
    // coincides with one of them. They are deleted here whatever the result.
    if (!first.IsNull())
        DeleteCurveEntity(first);
    if (!second.IsNull())
        DeleteCurveEntity(second);
    return result;
}

// Builds a full circle about Y through the sphere and cuts it to the z range of the face's box.
// The end points are computed with x measured from zero, so the sphere's centre must lie on the
// axis.
int AaqvBlockProfileBuilder::SphereProfileCurve(const QVFace& face, QVCurve& outCurve,
                                                QVInterval& outParamRange) {
    QVPosition c;
    double R = 0.0;
    if (!QVFace(face).GetSphereParams(c, R) || R <= 0.0)
        return 0;
    const QVBox box = QVFace(face).GetBox();
    const double zl = box.z_range().low(), zh = box.z_range().high();
    QVCurve circle = TheModelOps().CreateCircle(c, QVUnitVector(0.0, 1.0, 0.0), R);
    if (circle.IsNull())
        return 0;
    // Gives the circle's point at height z on the side x >= 0. With R = 5 and a height 3 above the
    // centre, acos(0.6) has the sine 0.8 and x is 4. A box that reaches past the sphere would put
    // the ratio above 1, outside the domain of acos, so the pole is used there.
    auto endAt = [&](double z, double pole) {
        const double d = std::fabs(z - c.z());
        if (d > R)
            return QVPosition(0.0, 0.0, pole);
        return QVPosition(R * std::sin(std::acos(d / R)), 0.0, z);
    };
    const QVPosition a = endAt(zl, c.z() - R), b = endAt(zh, c.z() + R);
    double t0 = 0.0, t1 = 0.0;
    if (!GetCurveParamAt(circle, a, &t0) || !GetCurveParamAt(circle, b, &t1)) {
        DeleteCurveEntity(circle);
        return 0;
    }
    int closed = 0;
    double period = 0.0;
    GetClosedCurvePeriod(circle, closed, period);
    if (t0 > t1)
        std::swap(t0, t1);
    // Two points split the circle into two arcs and the shorter one is taken. For a period of 6.28
    // with t0 = 0.5 and t1 = 5.8, the way over the seam measures 0.98 against 5.3, so the range
    // becomes 5.8 to 6.78. The upper end may therefore lie beyond the curve's base interval.
    if (closed && (t0 + period - t1) < (t1 - t0))
        outParamRange = QVInterval(t1, t0 + period);
    else
        outParamRange = QVInterval(t0, t1);
    outCurve = circle;
    return 1;
}

// Collapses the face's parameter box to the meridian's line, lets the axis adjustment change that
// box where it is needed, and turns the box into a curve range. The adjustment must precede the
// conversion, because the conversion evaluates the surface at the box's ends.
int AaqvBlockProfileBuilder::TrimProfileCurve(const QVFace& face, const QVCurve& meridian,
                                              const double pointParams[2], int family,
                                              QVInterval& outParamRange) {
    double box[4] = {0, 0, 0, 0};
    GetIsoParamUVBox(face, pointParams, family, box);
    QVPosition axisPoint;
    QVUnitVector axis;
    if (NeedsAxisAdjustment(face, meridian, family, box, axisPoint, axis))
        AdjustParamBoxAtAxis(face, family, meridian, axis, axisPoint, box);
    double lo = 0.0, hi = 0.0;
    if (!CurveParamRangeOnFace(meridian, face, family, box, lo, hi))
        return 0;
    outParamRange = QVInterval(lo, hi);
    return 1;
}

int AaqvBlockProfileBuilder::CurveParamRangeOnFace(const QVCurve& meridian, const QVFace& face, int family,
                                                   const double paramBox[4], double& outLow,
                                                   double& outHigh) {
    const QVSurface surface = GetSurfaceOfFace(face);
    if (surface.IsNull())
        return 0;
    // One side of the box has no width, so its two opposite corners are the two ends of the
    // meridian on the face.
    QVPosition p0, p1;
    QVUnitVector n;
    if (!surface.Evaluate(paramBox[0], paramBox[2], p0, n) ||
        !surface.Evaluate(paramBox[1], paramBox[3], p1, n))
        return 0;
    // The face's range in the parameter that runs along the meridian.
    const double lo = family ? paramBox[2] : paramBox[0];
    const double hi = family ? paramBox[3] : paramBox[1];
    // A low bound above the high one means that the face's range runs across the surface's seam.
    // The part that does not belong to the face is then the gap between hi and lo.
    const int wraps = lo > hi + QV_RESABS ? 1 : 0;
    double t0 = 0.0, t1 = 0.0;
    if (!GetCurveParamAt(meridian, p0, &t0) || !GetCurveParamAt(meridian, p1, &t1))
        return 0;
    int closed = 0;
    double period = 0.0;
    GetClosedCurvePeriod(meridian, closed, period);
    int outside = 0;
    // On a closed meridian the middle of t0 to t1 tells which arc lies on the face. With lo = 5
    // and hi = 1 the range wraps, so a middle at 3 is outside and one at 6 is inside. A middle
    // that has no surface parameters counts as outside.
    if (closed) {
        const QVPosition middle = Eval(meridian, 0.5 * (t0 + t1));
        double uv[2] = {0.0, 0.0};
        if (!surface.GetParam(middle, uv)) {
            outside = 1;
        } else {
            const double p = family ? uv[1] : uv[0];
            outside = wraps ? (p > hi - QV_RESABS && p < lo + QV_RESABS ? 1 : 0)
                            : (p < lo - QV_RESABS || p > hi + QV_RESABS ? 1 : 0);
        }
    }
    if (t0 > t1)
        std::swap(t0, t1);
    // Takes the complementary arc over the seam: t0 = 0.5, t1 = 5.5 and a period of 6.28 give 5.5
    // to 6.78.
    if (outside) {
        outLow = t1;
        outHigh = t0 + period;
    } else {
        outLow = t0;
        outHigh = t1;
    }
    // A range no longer than kFine is refused, although the outputs have been written by then.
    return outHigh - outLow > kFine ? 1 : 0;
}

// ---- Face spans -----------------------------------------------------------------------------------

int AaqvBlockProfileBuilder::AddFaceSpan(const QVFace& face) {
    int type = 7, fromCache = 0;
    MILFace(face.GetTag()).GetSurfaceType(type, fromCache);
    int kind = 7, approximated = 0;
    GetFaceSurfaceKindAndApprox(face, kind, approximated);
    QVInterval interval;
    double radius = -1.0, slack = 0.0;
    // The sampled extent comes before the choice by surface type, so in a simplifying run it
    // measures the analytic faces too. The slack is recorded in the exact run alone.
    if (m_simplify || type == 4 || approximated) {
        double largest = 0.0;
        if (TheModelOps().GetFaceRadialExtent(face, QVPosition(0, 0, 0), QVVector(0, 0, 1), largest,
                                              interval))
            radius = largest;
        // The sampled radius is the reach plus at most the sampling margin: a B-surface copy of a
        // face that ends on a face of revolution reaches no further than that face.
        if (!m_simplify) slack = blockprofile::kSampledRadiusMargin;
    } else if (type == 1) {
        radius = ConeRadius(face, interval);
    } else if (type == 3) {
        const SurfaceData d = ReadSurface(face);
        radius = RevolvedRadius(face, QVVector(d.axis), d.point, interval);
    } else if (type == 0) {
        radius = m_inner ? InnerRadiusOfPlanarFace(face, &interval) : PlanarRadius(face, interval);
    } else {
        radius = GenericRadius(face, interval);
    }
    // The exact comparison holds because -1.0 is assigned as a marker and is not the result of
    // arithmetic. No span is added then.
    if (radius == -1.0)
        return 0;
    AaqvBpFaceSpan span;
    span.interval = interval;
    span.face = face;
    span.radius = radius;
    span.slack = slack;
    m_faceSpans.Add(span);
    return 1;
}

// Reads the radius off the outer loop where it can. Distance from the axis along a straight edge
// is greatest at one of its ends, and an arc bordering a coaxial cylinder has that cylinder's
// radius. One edge of another sort drops the whole attempt, and the face is measured by its box,
// turned to its normal.
double AaqvBlockProfileBuilder::PlanarRadius(const QVFace& face, QVInterval& outInterval) {
    QVTagList coedges;
    QVFace(face).GetOuterLoop().GetCoEdges(coedges);
    double radius = -1.0;
    int handled = 1;
    for (int i = 0; i < coedges.GetCount() && handled; ++i) {
        const QVCoEdge coedge(coedges[i]);
        const int kind = GetEdgeCurveKind(coedge.GetEdge());
        if (kind == 0) {
            radius = std::max(radius, std::max(RadialDistance(GetCoEdgeStartPos(coedge)),
                                               RadialDistance(GetCoEdgeEndPos(coedge))));
        } else if (kind == 1 || kind == 2) {
            const double r = CoaxialCylinderRadius(coedge.GetAdjacentFace());
            if (r < 0.0)
                handled = 0;
            else
                radius = std::max(radius, r);
        } else {
            handled = 0;
        }
    }
    if (handled) {
        FaceAxialRange(face, outInterval);
        return radius;
    }
    QVPosition p;
    QVUnitVector n;
    if (!GetPlanarFaceParams(face, p, n))
        return GenericRadius(face, outInterval);
    // A normal along Z leaves a vector of zero length here, and RadiusInDirection then measures
    // the box without turning it.
    return RadiusInDirection(face, QVVector(n.x(), n.y(), 0.0), outInterval);
}

double AaqvBlockProfileBuilder::ConeRadius(const QVFace& face, QVInterval& outInterval) {
    QVPosition p;
    double r = 0.0, halfAngle = 0.0;
    QVUnitVector axis;
    if (MILFace(face.GetTag()).GetConeParams(p, r, halfAngle, axis).GetStatus() != MIL_OK)
        return GenericRadius(face, outInterval);
    return RevolvedRadius(face, QVVector(axis), p, outInterval);
}

double AaqvBlockProfileBuilder::RevolvedRadius(const QVFace& face, const QVVector& d, const QVPosition& c,
                                               QVInterval& outInterval) {
    double result = -1.0;
    // An axis square to Z is itself the direction to turn to Y, which lines the face up with the
    // box axes before it is measured.
    if (std::fabs(d.z()) < QV_RESABS) {
        result = RadiusInDirection(face, d, outInterval);
    } else {
        const QVVector cv(c.x(), c.y(), c.z());
        const QVVector z(0.0, 0.0, 1.0);
        // The operator * is the cross product, so a reduces to cv x d and b to (cv - z) x d. They
        // agree when d is parallel to Z: c = (3, 0, 0) with d = (0, 0, 1) makes both (0, -3, 0).
        // The measuring direction is then the one from Z to the surface's own axis.
        const QVVector a = cv * (cv + d);
        const QVVector b = (cv - z) * (cv + d - z);
        const QVVector minusB = b * -1.0;
        if (a == b || a == minusB)
            result = RadiusInDirection(face, QVVector(c.x(), c.y(), 0.0), outInterval);
    }
    if (result == -1.0)
        result = GenericRadius(face, outInterval);
    return result;
}

// Aims the measurement from the axis at the face's mass centre, or at the middle of its box when
// there is no mass centre. Height plays no part, so z is dropped.
double AaqvBlockProfileBuilder::GenericRadius(const QVFace& face, QVInterval& outInterval) {
    QVPosition m;
    if (!GetFaceMassCentre(face, m, 0.0)) {
        const QVBox box = QVFace(face).GetBox();
        m = QVPosition(0.5 * (box.x_range().low() + box.x_range().high()),
                       0.5 * (box.y_range().low() + box.y_range().high()), 0.0);
    }
    return RadiusInDirection(face, QVVector(m.x(), m.y(), 0.0), outInterval);
}

// Turns a copy of the face about Z until `dir` points along Y, so that its box fits closely. A
// flat 4 from the axis and 6 wide has its corners at radius 5; tilted by 45 degrees, its unturned
// box would give about 7. Turning about Z does not alter heights, so the interval holds for the
// original face. It is written on success only.
double AaqvBlockProfileBuilder::RadiusInDirection(const QVFace& face, const QVVector& dir,
                                                  QVInterval& outInterval) {
    QVBody copy = CreateFaceSheetBody(face);
    if (copy.IsNull())
        return -1.0;
    QVFace measured = copy.GetFirstFace();
    if (dir.len() >= QV_RESABS) {
        const QVVector u = dir * (1.0 / dir.len());
        // Rounding can push the dot product of two unit vectors just past 1, where acos has no
        // value, hence the clamp.
        double angle = std::acos(std::max(-1.0, std::min(1.0, u % QVVector(0.0, 1.0, 0.0))));
        if (std::fabs(angle) >= QV_RESABS) {
            // acos gives no sign, so the cross product with Y supplies it. For u = -X the product
            // points along -Z and the angle becomes -90 degrees, which brings u onto Y. For u = -Y
            // the product vanishes and either sign of the half turn will do.
            QVVector axis = u * QVVector(0.0, 1.0, 0.0);
            if (axis.len() > QV_RESNOR &&
                std::fabs((axis * (1.0 / axis.len())) % QVVector(0.0, 0.0, 1.0) + 1.0) < QV_RESABS)
                angle = -angle;
            copy.Transform(GetRotateTransf(angle, QVVector(0.0, 0.0, 1.0)));
            measured = copy.GetFirstFace();
        }
    }
    double result = -1.0;
    QVBox box;
    if (!measured.IsNull() && FaceBox(measured, box)) {
        result = m_inner ? MinCornerRadius(box) : OuterRadiusOfBox(box);
        outInterval = box.z_range();
    }
    // The copy belongs to this function and is deleted whether or not a box was found. The box has
    // been read by value before that.
    copy.DeleteBody();
    return result;
}

int AaqvBlockProfileBuilder::FaceBox(const QVFace& face, QVBox& outBox) {
    // Low bounds are found as extremes along the reversed axis. If one of the six searches fails,
    // the face's own box is used as a whole; the two sources are not mixed.
    if (m_exactExtents) {
        const QVVector X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
        QVPosition zh, zl, xh, xl, yh, yl;
        if (FindFaceExtremePoint(face, Z, Y, X, &zh) && FindFaceExtremePoint(face, Z * -1.0, Y, X, &zl) &&
            FindFaceExtremePoint(face, X, Y, Z, &xh) && FindFaceExtremePoint(face, X * -1.0, Y, Z, &xl) &&
            FindFaceExtremePoint(face, Y, X, Z, &yh) && FindFaceExtremePoint(face, Y * -1.0, X, Z, &yl)) {
            outBox =
                QVBox(QVInterval(xl.x(), xh.x()), QVInterval(yl.y(), yh.y()), QVInterval(zl.z(), zh.z()));
            return 1;
        }
    }
    const QVBox box = QVFace(face).GetBox();
    if (!BoxIsValid(box))
        return 0;
    outBox = box;
    return 1;
}

int AaqvBlockProfileBuilder::FaceAxialRange(const QVFace& face, QVInterval& outInterval) {
    if (m_exactExtents) {
        QVPosition high, low;
        if (FindFaceExtremePoint(face, QVVector(0, 0, 1), QVVector(0, 1, 0), QVVector(1, 0, 0), &high) &&
            FindFaceExtremePoint(face, QVVector(0, 0, -1), QVVector(0, 1, 0), QVVector(1, 0, 0), &low)) {
            outInterval = QVInterval(low.z(), high.z());
            return 1;
        }
    }
    const QVBox box = QVFace(face).GetBox();
    if (!BoxIsValid(box))
        return 0;
    outInterval = box.z_range();
    return 1;
}

// Uses the farthest corner, which is at least as far out as whatever the box encloses: x from -3
// to 3 and y from 0 to 4 give 5.
double AaqvBlockProfileBuilder::OuterRadiusOfBox(const QVBox& box) {
    double r = -1.0;
    for (double x : {box.x_range().low(), box.x_range().high()})
        for (double y : {box.y_range().low(), box.y_range().high()})
            r = std::max(r, std::hypot(x, y));
    return r;
}

double AaqvBlockProfileBuilder::RadialDistance(const QVPosition& p) {
    return std::hypot(p.x(), p.y());
}

// Sets two components to 1 and solves the first non-zero one of w for a zero dot product. For w =
// (1, 2, 3) the first vector is (-5, 1, 1) and the cross product gives (-1, -16, 11). Neither is
// normalised, and a zero w returns 0 with the outputs untouched.
int AaqvBlockProfileBuilder::PerpendicularPair(const QVVector& w, QVVector& outFirst, QVVector& outSecond) {
    const double c[3] = {w.x(), w.y(), w.z()};
    int solve = -1;
    for (int i = 0; i < 3 && solve < 0; ++i)
        if (std::fabs(c[i]) >= QV_RESABS)
            solve = i;
    if (solve < 0)
        return 0;
    double a[3] = {1.0, 1.0, 1.0};
    a[solve] = 0.0;
    a[solve] = -(a[0] * c[0] + a[1] * c[1] + a[2] * c[2]) / c[solve];
    outFirst = QVVector(a[0], a[1], a[2]);
    outSecond = w * outFirst;
    return 1;
}

// ---- Extreme points and bore radii ----------------------------------------------------------------

int AaqvBlockProfileBuilder::FindFaceExtremePoint(const QVFace& face, const QVVector& d1, const QVVector& d2,
                                                  const QVVector& d3, QVPosition* point) {
    if (!point)
        return 0;
    QVPosition found;
    if (!FindFaceExtremePos(face, d1, d2, d3, found))
        return 0;
    *point = found;
    return 1;
}

double AaqvBlockProfileBuilder::InnerRadiusOfPlanarFace(const QVFace& face, QVInterval* axialRange) {
    if (!axialRange)
        return -1.0;
    // The minimum starts from a large value so that the first edge measured replaces it. The -1
    // used by PlanarRadius would win each comparison here.
    double r = 1e10;
    QVTagList coedges;
    QVFace(face).GetOuterLoop().GetCoEdges(coedges);
    int handled = 1;
    for (int i = 0; i < coedges.GetCount() && handled; ++i) {
        const QVCoEdge coedge(coedges[i]);
        const int kind = GetEdgeCurveKind(coedge.GetEdge());
        if (kind == 0) {
            r = std::min(r, std::min(RadialDistance(GetCoEdgeStartPos(coedge)),
                                     RadialDistance(GetCoEdgeEndPos(coedge))));
        } else if (kind == 1 || kind == 2) {
            const double c = CoaxialCylinderRadius(coedge.GetAdjacentFace());
            if (c < 0.0)
                handled = 0;
            else
                r = std::min(r, c);
        } else {
            handled = 0;
        }
    }
    if (handled) {
        FaceAxialRange(face, *axialRange);
        return r;
    }
    QVPosition p;
    QVUnitVector n;
    if (!GetPlanarFaceParams(face, p, n))
        return GenericRadius(face, *axialRange);
    return RadiusInDirection(face, QVVector(n.x(), n.y(), 0.0), *axialRange);
}

double AaqvBlockProfileBuilder::MinCornerRadius(const QVBox& box) {
    double r = 1e10;
    for (double x : {box.x_range().low(), box.x_range().high()})
        for (double y : {box.y_range().low(), box.y_range().high()})
            r = std::min(r, std::hypot(x, y));
    return r;
}
