// Meridian sections of faces of revolution: the curve in which the half-plane from the builder's
// axis through the section face cuts a face, between the ends that the face's record gives.
#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVEntityOps.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

constexpr double kMeridianEps = 1e-8;

// Side 0 stands for a meridian along which u runs while v is fixed, side 1 for the reverse. The
// methods below that take a side use the same rule.
double AlongParameter(const QVSurface& surface, const QVPosition& p, int side) {
    double uv[2] = {0.0, 0.0};
    surface.GetParam(p, uv);
    return uv[side == 0 ? 0 : 1];
}

// The sign of n . f (f from the point towards the axis): 0 near 0 and near full alignment.
int AxisFacingSign(double s) {
    if (s > kMeridianEps && std::fabs(s - 1.0) > kMeridianEps) return 1;
    if (s < -kMeridianEps && std::fabs(s + 1.0) > kMeridianEps) return -1;
    return 0;
}

}  // namespace

// The result is 1 even for an open curve or one without a range, so callers have to look at
// closed. The period is written only for a closed curve, which is why they set it to 0 first.
int IsClosedCurveWithPeriod(const QVCurve& curve, int& closed, double& period) {
    closed = 0;
    QVInterval range;
    if (!GetCurveInterval(curve, range)) return 1;
    if (EvalCurveAt(curve, range.low()) == EvalCurveAt(curve, range.high())) {
        closed = 1;
        period = range.high() - range.low();
    }
    return 1;
}

double ProfileBuilder::DistanceToAxis(const QVPosition& p) const {
    // Without an axis every distance is 0.
    if (options.axisDirection == QVNullVector) return 0.0;
    return p.distance(p.project(options.axisPoint, options.axisDirection));
}

int ProfileBuilder::MatchAxisCircle(const QVCurve& curve, double* radius, QVPosition* centre) const {
    if (!radius || !centre) return 0;
    QVInterval range;
    if (!GetCurveInterval(curve, range)) return 0;
    const QVPosition first = EvalCurveAt(curve, range.low());
    const double r = DistanceToAxis(first);
    // Together with the first point these are ten evenly spaced samples, both ends included, that
    // must share one distance from the axis. The outputs are written only once all have passed.
    for (int k = 1; k < 10; ++k) {
        const QVPosition p = EvalCurveAt(curve, range.low() + k * (range.high() - range.low()) / 9.0);
        if (!(std::fabs(DistanceToAxis(p) - r) < QV_RESABS)) return 0;
    }
    *radius = r;
    *centre = first.project(options.axisPoint, options.axisDirection);
    return 1;
}

int ProfileBuilder::AddMeridianSegment(ProfileEdgeRecord** record, QVSegmentList** profile, const QVBody& section) {
    if (!record || !*record || !profile || !*profile || section.IsNull()) return 0;
    if (options.axisDirection == QVNullVector) return 0;
    const QVFace f = section.GetFirstFace();
    if (f.IsNull()) return 0;
    const QVFace r((*record)->GetTag());
    QVCurve meridian;
    QVInterval span;
    // The span comes back as parameters on the meridian, and the segment's end points are
    // evaluated from it, so they lie on the curve.
    const int found = FindMeridianCurve(r, *record, meridian, span, f);
    if (found) {
        const QVPosition a = EvalCurveAt(meridian, span.low());
        const QVPosition b = EvalCurveAt(meridian, span.high());
        QVProfileSegment* segment = new QVProfileSegment(meridian.GetTag(), a.get_coords(), b.get_coords(), 0);
        // A segment that the list turns down still belongs to this method and is freed here.
        if (!(*profile)->AddUnique(segment)) delete segment;
    }
    // The segment holds its own copy of the meridian.
    if (!meridian.IsNull()) DeleteCurveEntity(meridian);
    return found;
}

int ProfileBuilder::FindMeridianCurve(const QVFace& r, const ProfileEdgeRecord* record, QVCurve& curve,
                                      QVInterval& interval, const QVFace& section) const {
    if (!record || r.IsNull()) return 0;
    int type = 0, fromCache = 0;
    r.GetSurfaceType(type, fromCache);
    if (type == 2) return 0;
    const QVSurface surface = GetSurfaceOfFace(r);
    const QVPosition p = GetFaceInnerPoint(r);
    double uv[2] = {0.0, 0.0};
    surface.GetParam(p, uv);
    QVCurve i0, i1;
    // One curve through the inner point holds u fixed, the other v. Whichever is a circle about
    // the axis shows which parameter runs around it, so the other one runs along the meridian.
    surface.MakeIsoparamCurve(i0, 0, uv[0]);
    surface.MakeIsoparamCurve(i1, 1, uv[1]);
    double rho = -1.0;
    QVPosition k;
    int side = 0;
    // Writes rho and k only on a match, so a negative rho keeps meaning that no circle has been
    // found yet.
    auto axisCircle = [&](const QVCurve& iso) {
        QVPosition centre;
        QVVector axis;
        double radius = 0.0;
        if (iso.IsNull() || GetCurveKind(iso) != 1 || iso.GetCircleParams(centre, axis, radius) != 1) return 0;
        if (parallel(axis, options.axisDirection) == 0) return 0;
        k = centre;
        rho = radius;
        return 1;
    };
    auto freeForm = [&](const QVCurve& iso) {
        int kind = 0;
        iso.GetType(kind);
        return !iso.IsNull() && (kind == 4 || kind == 5) ? 1 : 0;
    };
    // A free-form curve can also run round the axis without being stored as a circle, so it is
    // tested by sampling instead.
    if (!axisCircle(i0) && freeForm(i0)) MatchAxisCircle(i0, &rho, &k);
    if (rho < 0.0) {
        if (axisCircle(i1)) {
            side = 1;
        } else if (freeForm(i1) && MatchAxisCircle(i1, &rho, &k)) {
            side = 1;
        }
    }
    int result = 0;
    const QVPosition x = GetFaceInteriorPoint(section);
    // The unit direction from the axis towards the section face picks one of the two half-planes
    // through the axis.
    const QVUnitVector w = normalise(x - x.project(options.axisPoint, options.axisDirection));
    if (rho >= 0.0) {
        QVPosition q;
        // The circle is followed round to that half-plane: with centre (0, 0, 5), radius 3 and w =
        // (1, 0, 0) the point is (3, 0, 5). It is then moved onto the surface and must lie on the
        // section face, otherwise there is no meridian.
        if (GetClosestPointOnGeometry(surface.GetEntity(), k + rho * w, q) && IsPointOnFace(section, q, 0) == 1) {
            double quv[2] = {0.0, 0.0};
            surface.GetParam(q, quv);
            QVCurve m;
            if (side == 0) {
                surface.MakeIsoparamCurve(m, 1, quv[1]);
            } else {
                surface.MakeIsoparamCurve(m, 0, quv[0]);
            }
            if (!m.IsNull()) {
                // The new curve passes to the caller, who has to delete it.
                curve = m;
                result = MeridianSpan(r, record, m, quv[0], quv[1], side, interval);
            }
        }
    }
    // The two trial curves are freed on this single way out, so a return added above would have to
    // free them as well.
    if (!i0.IsNull()) DeleteCurveEntity(i0);
    if (!i1.IsNull()) DeleteCurveEntity(i1);
    return result;
}

int ProfileBuilder::MeridianSpan(const QVFace& r, const ProfileEdgeRecord* record, const QVCurve& meridian, double uQ,
                                 double vQ, int side, QVInterval& interval) const {
    if (!record) return 0;
    // The record's own point comes first, then the middle of its start or end edge. With neither,
    // a default position is used.
    auto endPoint = [&](int atStart) {
        QVPosition p;
        int edge = 0;
        if (atStart ? record->GetStartPoint(p) : record->GetEndPoint(p)) return p;
        if (atStart ? record->GetStartEdge(edge) : record->GetEndEdge(edge)) return QVEdge(edge).GetMidPos();
        return p;
    };
    const QVSurface surface = GetSurfaceOfFace(r);
    const QVPosition p1 = endPoint(1), p2 = endPoint(0);
    double a1 = AlongParameter(surface, p1, side), a2 = AlongParameter(surface, p2, side);
    double uLow = 0.0, uHigh = 0.0, vLow = 0.0, vHigh = 0.0;
    GetFaceUVBox(r, uLow, uHigh, vLow, vHigh);
    const double lo = side == 0 ? uLow : vLow, hi = side == 0 ? uHigh : vHigh;
    // Ends lying farther apart than the face itself reaches are replaced by the face's own range:
    // ends 0 and 6 on a face from 0 to 2 become 0 and 2.
    if (std::fabs(a2 - a1) - kMeridianEps > std::fabs(hi - lo)) {
        a1 = lo;
        a2 = hi;
    }
    // The record's ends may lie elsewhere round the axis. Keeping only their parameter along the
    // meridian and taking the other from this meridian puts both ends on the curve.
    const double fixed = side == 0 ? vQ : uQ;
    QVPosition d, e;
    QVUnitVector normal;
    if (side == 0) {
        surface.Evaluate(a1, fixed, d, normal);
        surface.Evaluate(a2, fixed, e, normal);
    } else {
        surface.Evaluate(fixed, a1, d, normal);
        surface.Evaluate(fixed, a2, e, normal);
    }
    const double aD = AlongParameter(surface, d, side), aE = AlongParameter(surface, e, side);
    const int desc = aD > aE + QV_RESABS ? 1 : 0;
    double t1 = 0.0, t2 = 0.0;
    GetCurveParamAt(meridian, d, &t1);
    GetCurveParamAt(meridian, e, &t2);
    int closed = 0;
    double period = 0.0;
    IsClosedCurveWithPeriod(meridian, closed, period);
    if (closed) {
        const double aG = AlongParameter(surface, EvalCurveAt(meridian, (t1 + t2) / 2.0), side);
        // Two arcs of a closed curve join the ends, and the middle of the first one decides. With
        // rising ends it is kept if its middle lies between them; with falling ends it is kept if
        // the middle lies outside them.
        const int flip = (desc && aE - QV_RESABS <= aG && aG <= aD + QV_RESABS) ||
                         (!desc && !(aD - QV_RESABS < aG && aG < aE + QV_RESABS));
        if (t1 > t2) std::swap(t1, t2);
        if (flip) {
            // The other arc runs from the higher parameter over the seam to the lower one plus a
            // period: 1 and 2 with period 6 become 2 and 7, so the interval still rises.
            const double low = t2;
            t2 = t1 + period;
            t1 = low;
        }
    }
    interval = QVInterval(t1, t2);
    return 1;
}

int ProfileBuilder::FaceMeetsAxisBothWays(const QVFace& face) const {
    if (face.IsNull()) return 0;
    int type = 0, fromCache = 0;
    face.GetSimplifiedSurfaceType(type, fromCache);
    if (type != 3 && type != 6) return 0;
    int kind = 0, approximated = 0;
    QVPosition axisPoint;
    QVUnitVector axis;
    double first = 0.0, second = 0.0;
    GetFaceSurfaceParamsEx(face, kind, approximated, axisPoint, axis, first, second);
    // A unit axis has length 1, so a shorter one means that no axis was found.
    if (axis.len() < 0.5) return 0;
    QVTagList outer, inner;
    GetFaceLoopEdges(face, &outer, &inner);
    int seen = 0;
    for (const QVTagList* list : {&outer, &inner}) {
        for (int i = 0; i < list->num_entry(); ++i) {
            const QVPosition m = QVCoEdge((*list)[i]).GetMidPos();
            const QVUnitVector f = normalise(m.project(axisPoint, axis) - m);
            const double s = face.GetNormalAtPos(m) % f;
            const int sign = s < -kMeridianEps ? -1 : (s > kMeridianEps ? 1 : 0);
            // A normal square to the direction of the axis shows no side, so it neither sets the
            // side nor contradicts it. Signs 0, 1, 1, -1 give 1 at the last.
            if (sign == 0) continue;
            if (seen != 0 && sign != seen) return 1;
            seen = sign;
        }
    }
    return 0;
}

int ProfileBuilder::CurveSwitchesAxisSide(const QVCurve& w, const QVFace& f, const QVPosition& a,
                                          const QVPosition& b, int side) const {
    if (w.IsNull() || f.IsNull()) return 0;
    double tA = 0.0, tB = 0.0;
    GetCurveParamAt(w, a, &tA);
    GetCurveParamAt(w, b, &tB);
    int closed = 0;
    double period = 0.0;
    IsClosedCurveWithPeriod(w, closed, period);
    const QVSurface surface = GetSurfaceOfFace(f);
    // The arc between a and b is chosen by the same rule as in MeridianSpan, so that the samples
    // below are taken on the part in question.
    if (closed) {
        const double aD = AlongParameter(surface, a, side), aE = AlongParameter(surface, b, side);
        const int desc = aD > aE + QV_RESABS ? 1 : 0;
        const double aG = AlongParameter(surface, EvalCurveAt(w, (tA + tB) / 2.0), side);
        const int flip = (desc && aE - QV_RESABS <= aG && aG <= aD + QV_RESABS) ||
                         (!desc && !(aD - QV_RESABS < aG && aG < aE + QV_RESABS));
        if (tA > tB + QV_RESABS) std::swap(tA, tB);
        if (flip) {
            const double low = tB;
            tB = tA + period;
            tA = low;
        }
    }
    // The normals below come from the surface, so they are turned round for a face whose sense is
    // opposite to it.
    const int reversed = f.GetSense().GetValue() == 0;
    auto signAt = [&](double t) {
        const QVPosition x = EvalCurveAt(w, t);
        const QVUnitVector towards = normalise(x.project(options.axisPoint, options.axisDirection) - x);
        QVPosition foot = x;
        QVUnitVector normal;
        double uv[2] = {0.0, 0.0};
        // The normal is taken at the surface parameters of the curve point, and foot only receives
        // the evaluated position.
        surface.GetParam(x, uv);
        surface.Evaluate(uv[0], uv[1], foot, normal);
        if (reversed) normal = -normal;
        return AxisFacingSign(normal % towards);
    };
    // A sign of 0 is undecided and never counts as a switch, here or in the loop below.
    const int sa = signAt(tA), sb = signAt(tB);
    if (sa != 0 && sb != 0 && sa != sb) return 1;
    // The ends can agree while the curve turns in between, so inner points are compared with the
    // one a tenth of the way along. For parameters 0 to 10 the reference is at 1 and the samples
    // at 2 to 8.
    const int reference = signAt(tA + (tB - tA) / 10.0);
    for (int k = 2; k <= 8; ++k) {
        const int s = signAt(tA + k * (tB - tA) / 10.0);
        if (reference != 0 && s != 0 && s != reference) return 1;
    }
    return 0;
}
