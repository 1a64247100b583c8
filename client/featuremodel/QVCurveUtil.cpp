/*
 * Compares, fits, transforms and offsets kernel curves, and copies whole sketches entity by
 * entity. The general parallel tests sample the shorter curve at five parameters through
 * SampleDistances and compare the closest distances to the other curve under a relative tolerance
 * f; lines and circles take analytic short cuts in some of them. Tests that work on kernel copies
 * have to delete them on every return path, while the caller's curves stay untouched. The sketch
 * functions share MapEntity, which rebuilds an entity from mapped positions, and SameEntity, which
 * compares defining positions. Most functions answer 1 or 0, and the output arguments carry the
 * rest.
 */
#include "featuremodel/QVCurveUtil.h"

#include <cmath>
#include <memory>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/KernelGeometryOps.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/SimGeomFit.h"
#include "featuremodel/QVSketch.h"
#include "geometry/QVTolerance.h"
#include "modelutil/KernelIntersections.h"
#include "modelutil/TopologyAccessors.h"

namespace {

constexpr double kExact = 1e-8;

// d accepted against the reference r under tolerance t (strict on both sides).
bool Accepted(double d, double r, double t) { return r < d + t && r > d - t; }

// When t is given it receives the curve parameter of the closest point, which is how the span
// functions turn positions into a parameter range.
QVPosition ClosestOn(const QVCurve& curve, const QVPosition& p, double* t = nullptr) {
    QVPosition closest;
    curve.GetClosestPoint(p, closest, t);
    return closest;
}

double DistanceTo(const QVCurve& curve, const QVPosition& p) { return p.distance(ClosestOn(curve, p)); }

// Samples the first curve at five parameters over [t0, t1] and measures the distance to the
// second: 1 when all agree with the first; the reference is written in any case.
int SampleDistances(const QVCurve& first, const QVCurve& second, double t0, double t1, double f, double& d0,
                    std::vector<QVPosition>& samples) {
    // All five samples are collected even after a mismatch, because the callers' second attempt
    // with a shifted curve reads them.
    samples.clear();
    int ok = 1;
    for (int i = 0; i <= 4; ++i) {
        const QVPosition s = EvalCurveAt(first, t0 + i * (t1 - t0) / 4.0);
        samples.push_back(s);
        const double d = DistanceTo(second, s);
        // The first distance is the reference and also scales the tolerance: with d0 = 10 and f =
        // 0.01 a later distance of 10.05 passes and 10.2 fails. With d0 = 0 the tolerance is 0 and
        // the strict comparison rejects even equal distances, so curves that touch at the first
        // sample do not pass here.
        if (i == 0)
            d0 = d;
        else if (ok && !Accepted(d, d0, d0 * f))
            ok = 0;
    }
    return ok;
}

double CurveLength(const QVCurve& curve, const QVInterval& interval) {
    // The absolute value keeps the comparison of two lengths independent of the sign that
    // GetLength gives.
    return std::fabs(curve.GetLength(interval.low(), interval.high()));
}

int KindOf(const QVCurve& curve) {
    int type = MIL_CURVE_OTHER;
    // A failed type query reads as "other", which sends the callers to their general path or makes
    // them refuse the curve.
    if (curve.GetType(type).GetStatus() != 0) return MIL_CURVE_OTHER;
    return type;
}

}  // namespace

// Both curves must be lines. Directions may be equal or opposite, and the distance is measured
// from the point of a to its foot on b: a line through (0,0,0) along x and one through (5,3,0)
// along -x give 3. When the directions differ, distance is not written.
int QVCurveUtil::GetParallelLinesDistance(const QVCurve& a, const QVCurve& b, double& distance) {
    QVPosition pa, pb;
    QVVector da, db;
    a.GetLineParams(pa, da);
    b.GetLineParams(pb, db);
    const QVVector ua = normalise(da);
    const QVVector ub = normalise(db);
    if (!(ua == ub) && !(ua == -ub)) return 0;
    distance = pa.distance(pa.project(pb, db));
    return 1;
}

int QVCurveUtil::GetCoplanarCirclesDistance(const QVCurve& a, const QVCurve& b, double& distance) {
    QVPosition ca, cb;
    QVVector xa, xb;
    double ra = 0.0, rb = 0.0;
    a.GetCircleParams(ca, xa, ra);
    b.GetCircleParams(cb, xb, rb);
    const QVVector ua = normalise(xa);
    const QVVector ub = normalise(xb);
    if (!(ua == ub) && !(ua == -ub)) return 0;
    // The centre of a is projected on the axis of b; only if the foot is the centre of b do both
    // centres lie in one plane across that axis. Radii 5 and 8 then give a distance of 3.
    if (ca.project(cb, xb).distance(cb) > kExact) return 0;
    distance = std::fabs(rb - ra);
    return 1;
}

// Pairs of lines and pairs of circles are settled analytically and ignore f; every other pairing
// is sampled. The local handles a and b refer to the caller's entities, so exchanging them changes
// nothing outside and nothing may be deleted here.
int QVCurveUtil::AreCurvesParallel(const QVCurve& a0, const QVCurve& b0, double& distance, double f) {
    if (a0.IsNull() || b0.IsNull()) return 0;
    const int ka = KindOf(a0);
    const int kb = KindOf(b0);
    if (ka == MIL_CURVE_LINE && kb == MIL_CURVE_LINE) return GetParallelLinesDistance(a0, b0, distance);
    if (ka == MIL_CURVE_CIRCLE && kb == MIL_CURVE_CIRCLE) return GetCoplanarCirclesDistance(a0, b0, distance);
    distance = 0.0;
    QVCurve a = a0, b = b0;
    QVInterval ia, ib;
    GetCurveInterval(a, ia);
    GetCurveInterval(b, ib);
    // The shorter curve is the one to sample, since samples of the longer one could lie beyond the
    // ends of the shorter and measure too large a distance. The intervals have to change places
    // together with the curves.
    if (CurveLength(b, ib) < CurveLength(a, ia) - QV_RESABS) {
        std::swap(a, b);
        std::swap(ia, ib);
    }
    const QVPosition p0 = EvalCurveAt(a, ia.low());
    const QVPosition q0 = EvalCurveAt(b, ib.low());
    double d0 = 0.0;
    std::vector<QVPosition> samples;
    int ok = SampleDistances(a, b, ia.low(), ia.high(), f, d0, samples);
    // Second attempt: a curve that is a shifted copy of the other can have varying closest
    // distances. The samples are moved by the vector between the two low ends and must then lie on
    // b. Sample 0 is left out because the shift puts it on q0 by construction. With the low ends
    // 10 apart and f = 0.01, each moved sample must come closer than 0.1.
    if (!ok) {
        const QVVector v = q0 - p0;
        const double t = p0.distance(q0) * f;
        ok = 1;
        for (int i = 1; i <= 4 && ok; ++i) {
            const double g = DistanceTo(b, samples[i] + v);
            if (!Accepted(g, 0.0, t)) ok = 0;
        }
    }
    // The distance reported is the closest distance at the first sample, also when the second
    // attempt decided or the answer is 0.
    distance = d0;
    return ok;
}

// Works like AreCurvesParallel, but measures only the stretch of curve that the edge covers and
// refuses edges that share an end. It works on copies of both curves, so each return after this
// point has to delete them.
int QVCurveUtil::AreEdgesParallel(const QVEdge& edgeA, const QVEdge& edgeB, double& distance, double f) {
    if (edgeA.IsNull() || edgeB.IsNull()) return 0;
    QVCurve a = QVCurve(edgeA.GetCurve().GetTag()).Copy();
    QVCurve b = QVCurve(edgeB.GetCurve().GetTag()).Copy();
    if (a.IsNull() || b.IsNull()) {
        DeleteCurveEntity(a);
        DeleteCurveEntity(b);
        return 0;
    }
    distance = 0.0;
    const QVPosition sa = edgeA.GetStartPos().GetValue(), ea = edgeA.GetEndPos();
    const QVPosition sb = edgeB.GetStartPos().GetValue(), eb = edgeB.GetEndPos();
    // Edges that meet at an end cannot keep a constant gap, so they are refused with distance 0
    // before any sampling.
    if (sa == sb || sa == eb || ea == sb || ea == eb) {
        DeleteCurveEntity(a);
        DeleteCurveEntity(b);
        return 0;
    }
    int ka = MIL_CURVE_OTHER, kb = MIL_CURVE_OTHER;
    edgeA.GetCurveType(ka, 0);
    edgeB.GetCurveType(kb, 0);
    double la = std::fabs(edgeA.GetLength());
    double lb = std::fabs(edgeB.GetLength());
    // A line edge whose length reads as zero is measured by the distance between its ends instead.
    if (ka == MIL_CURVE_LINE && la < QV_RESABS) la = sa.distance(ea);
    if (kb == MIL_CURVE_LINE && lb < QV_RESABS) lb = sb.distance(eb);
    bool exchange;
    if (ka == MIL_CURVE_CIRCLE && kb == MIL_CURVE_CIRCLE) {
        QVPosition ca, cb;
        QVVector xa, xb;
        double ra = 0.0, rb = 0.0;
        edgeA.GetCircleParams(ca, xa, ra);
        edgeB.GetCircleParams(cb, xb, rb);
        // Arcs are compared by the angle they cover rather than by length, because an inner arc is
        // shorter than an outer one over the same angle. Take a with 90 degrees at radius 5 and b
        // with 60 degrees at radius 10: alpha * rb is about 15.7 and lb about 10.5, so b is
        // sampled, although a is the shorter with about 7.9.
        double alpha = 0.0;
        (sa - ca).angle(ea - ca, alpha);
        exchange = lb < alpha * rb - kExact;
    } else {
        exchange = lb < la - QV_RESABS;
    }
    // The end positions must belong to the curve that is sampled, so they follow the exchange.
    QVPosition s = sa, e = ea;
    if (exchange) {
        std::swap(a, b);
        s = sb;
        e = eb;
    }
    // Lines in different directions are refused at once; parallel ones go on to the sampling,
    // which supplies their distance.
    if (ka == MIL_CURVE_LINE && kb == MIL_CURVE_LINE) {
        QVPosition p;
        QVVector da, db;
        a.GetLineParams(p, da);
        b.GetLineParams(p, db);
        const QVVector ua = normalise(da), ub = normalise(db);
        if (!(ua == ub) && !(ua == -ub)) {
            DeleteCurveEntity(a);
            DeleteCurveEntity(b);
            return 0;
        }
    }
    // The underlying curve may reach beyond the edge, so the edge's ends are converted to
    // parameters and only the range between them is sampled.
    double t0 = 0.0, t1 = 0.0;
    GetCurveParamAt(a, s, &t0);
    GetCurveParamAt(a, e, &t1);
    double d0 = 0.0;
    std::vector<QVPosition> samples;
    int ok = SampleDistances(a, b, t0, t1, f, d0, samples);
    if (!ok) {
        QVInterval ib;
        GetCurveInterval(b, ib);
        const QVPosition q0 = EvalCurveAt(b, ib.low());
        // Same shift test as in AreCurvesParallel, but the vector starts at the start position of
        // the sampled edge, which is where sample 0 lies.
        const QVVector v = q0 - s;
        double t = s.distance(q0) * f;
        ok = 1;
        // A tolerance below QV_RESABS is doubled until it reaches that size: 0.3 times QV_RESABS
        // becomes 0.6 and then 1.2 times. Exactly 0 is exempt, since doubling it would never end.
        for (int i = 1; i <= 4 && ok; ++i) {
            while (t > -QV_RESABS && t < QV_RESABS && t != 0.0) t *= 2.0;
            if (!Accepted(DistanceTo(b, samples[i] + v), 0.0, t)) ok = 0;
        }
    }
    distance = d0;
    DeleteCurveEntity(a);
    DeleteCurveEntity(b);
    return ok;
}

// The positions a1 and b1 bound the span on the first curve, a2 and b2 the span on the second.
// Only the constant-distance test is made; there is no second attempt with a shifted curve.
int QVCurveUtil::AreCurveSpansParallel(const QVCurve& a0, const QVCurve& b0, double& distance,
                                       const QVPosition& a1, const QVPosition& b1, const QVPosition& a2,
                                       const QVPosition& b2, double f) {
    if (a0.IsNull() || b0.IsNull()) return 0;
    distance = 0.0;
    QVCurve a = a0.Copy();
    QVCurve b = b0.Copy();
    QVPosition from = a1, to = b1;
    // The spans are compared by the straight distance between their ends, not by length along the
    // curve: 4 on the second against 10 on the first makes the second curve the sampled one.
    if (a2.distance(b2) < a1.distance(b1) - QV_RESABS) {
        std::swap(a, b);
        from = a2;
        to = b2;
    }
    double t0 = 0.0, t1 = 0.0;
    // Closest points supply the parameters, so the given positions need not lie exactly on the
    // curve.
    ClosestOn(a, from, &t0);
    ClosestOn(a, to, &t1);
    double d0 = 0.0;
    std::vector<QVPosition> samples;
    const int ok = SampleDistances(a, b, t0, t1, f, d0, samples);
    distance = d0;
    DeleteCurveEntity(a);
    DeleteCurveEntity(b);
    return ok;
}

// Compares the unbounded shapes and ignores where the curves start and end: two separate pieces of
// one straight line count as coincident.
int QVCurveUtil::AreCurvesCoincident(const QVCurve& a, const QVCurve& b) {
    int ta = -1, tb = -1;
    a.GetType(ta);
    b.GetType(tb);
    // Only types 0 to 2 pass, and whatever is neither line nor circle is read as an ellipse below.
    // The last branch therefore depends on these type numbers.
    if (ta != tb || ta < 0 || ta > 2) return 0;
    if (ta == MIL_CURVE_LINE) {
        QVPosition pa, pb;
        QVVector da, db;
        a.GetLineParams(pa, da);
        b.GetLineParams(pb, db);
        // Parallel lines coincide when the vector between their points runs along them as well.
        // Equal points are tested separately, because their difference has no direction.
        return parallel(da, db) != 0 && (parallel(da, pa - pb) != 0 || pa == pb) ? 1 : 0;
    }
    if (ta == MIL_CURVE_CIRCLE) {
        QVPosition ca, cb;
        QVVector xa, xb;
        double ra = 0.0, rb = 0.0;
        a.GetCircleParams(ca, xa, ra);
        b.GetCircleParams(cb, xb, rb);
        return parallel(xa, xb) != 0 && std::fabs(ra - rb) < QV_RESABS && ca == cb ? 1 : 0;
    }
    QVPosition ca, cb;
    double r1a = 0, r2a = 0, r1b = 0, r2b = 0;
    QVVector d1a, d2a, d1b, d2b;
    a.GetEllipseParams(ca, r1a, d1a, r2a, d2a);
    b.GetEllipseParams(cb, r1b, d1b, r2b, d2b);
    return parallel(d1a, d1b) != 0 && parallel(d2a, d2b) != 0 && std::fabs(r1a - r1b) < QV_RESABS &&
                   std::fabs(r2a - r2b) < QV_RESABS && ca == cb
               ? 1
               : 0;
}

// Tells which way the face normal points along the circle's radius at the position: 2 away from
// the centre, 1 towards it, 0 for anything else or a curve that is no circle. For a circle around
// the origin and position (5,0,0), the normal (1,0,0) gives 2 and (-1,0,0) gives 1.
int QVCurveUtil::GetCircleSideOfFace(const QVCurve& curve, const QVPosition& position, const QVFace& face) {
    if (KindOf(curve) != MIL_CURVE_CIRCLE) return 0;
    QVPosition centre;
    QVVector axis;
    double radius = 0.0;
    curve.GetCircleParams(centre, axis, radius);
    const QVUnitVector u = normalise(position - centre);
    const QVUnitVector n = face.GetNormalAtPos(position);
    const double d = n % u;
    // The band reaches past 1 because rounding can push the product of two unit vectors slightly
    // over it. It admits a deviation of about 0.00014 radians.
    if (d > 1 - kExact && d < 1 + kExact) return 2;
    if (d > -1 - kExact && d < -1 + kExact) return 1;
    return 0;
}

int QVCurveUtil::IsCurveClosed(const QVCurve& curve) {
    QVInterval interval;
    GetCurveInterval(curve, interval);
    // Periodic curves count as closed too, provided that their interval ends meet;
    // IsCurveClosedNonPeriodic leaves them out.
    return EvalCurveAt(curve, interval.low()) == EvalCurveAt(curve, interval.high()) ? 1 : 0;
}

int QVCurveUtil::IsCurveClosedNonPeriodic(const QVCurve& curve) {
    if (curve.IsPeriodic().GetValue() != 0) return 0;
    QVInterval interval;
    if (!GetCurveInterval(curve, interval)) return 0;
    return POSEQ(EvalCurveAt(curve, interval.low()), EvalCurveAt(curve, interval.high()), kExact);
}

int QVCurveUtil::IsClosedCurvePair(QVTagList& curves) {
    if (curves.num_entry() != 2) return 0;
    const QVCurve first(curves[0]);
    const QVCurve second(curves[1]);
    QVInterval i1, i2;
    GetCurveInterval(first, i1);
    GetCurveInterval(second, i2);
    const QVPosition s1 = EvalCurveAt(first, i1.low()), e1 = EvalCurveAt(first, i1.high());
    const QVPosition s2 = EvalCurveAt(second, i2.low()), e2 = EvalCurveAt(second, i2.high());
    // The curves must follow each other head to tail: the end of each is the start of the other.
    // Two curves that share both ends but run from the same start are not accepted.
    return s1.ArePosSame(e2, kExact) && s2.ArePosSame(e1, kExact) ? 1 : 0;
}

int QVCurveUtil::TransformCurve(const QVCurve& curve, const QVTransf& transform, QVCurve& out) {
    if (curve.IsNull()) return 0;
    const MILResult<MDLCurve> moved = curve.Transform(transform);
    // A successful status with a null curve also counts as failure, and out is written only on
    // success.
    if (moved.GetStatus() != 0 || moved.GetValue().IsNull()) return 0;
    out = QVCurve(moved.GetValue().GetTag());
    return 1;
}

namespace {

// Ten samples from the low end of the curve's interval, step (high - low) / 9.
bool TenSamples(const QVCurve& curve, QVPosition (&points)[10]) {
    QVInterval interval;
    // Fails before any point is written, so the fits below never work on partly filled samples.
    if (curve.IsNull() || !GetCurveInterval(curve, interval)) return false;
    for (int i = 0; i < 10; ++i) {
        QVUnitVector tangent;
        curve.EvalAtParam(interval.low() + i * (interval.high() - interval.low()) / 9.0, points[i], tangent);
    }
    return true;
}

}  // namespace

int QVCurveUtil::FitLineToCurve(const QVCurve& curve, QVPosition& point, QVUnitVector& direction) {
    QVPosition points[10];
    if (!TenSamples(curve, points)) return 0;
    return FitLineToPoints(points, 10, point, direction);
}

int QVCurveUtil::FitCircleToCurve(const QVCurve& curve, QVPosition& centre, QVUnitVector& normal, double& radius) {
    QVPosition points[10];
    if (!TenSamples(curve, points)) return 0;
    QVVector radiusVector;
    if (!FitCircleToPoints(points, 10, centre, radiusVector, normal)) return 0;
    // The radius is taken from the fitted centre to the first sample; the radius vector of the fit
    // is not used.
    radius = centre.distance(points[0]);
    return 1;
}

int QVCurveUtil::FitEllipseToCurve(const QVCurve& curve, QVPosition& centre, QVUnitVector& major,
                                   QVUnitVector& minor, double& majorRadius, double& minorRadius) {
    // Kernel ellipses are read exactly; no point fit of free-form curves to ellipses is offered.
    if (KindOf(curve) != MIL_CURVE_ELLIPSE) return 0;
    double r1 = 0.0, r2 = 0.0;
    QVVector d1, d2;
    // The type alone is not enough: a failed read of the parameters also ends with 0, before the
    // axes and radii are written.
    if (curve.GetEllipseParams(centre, r1, d1, r2, d2).GetStatus() != 0) return 0;
    major = normalise(d1);
    minor = normalise(d2);
    majorRadius = r1;
    minorRadius = r2;
    return 1;
}

void DeleteCurveList(QVTagList& curves) {
    for (int i = 0; i < curves.num_entry(); ++i) {
        QVCurve curve(curves[i]);
        DeleteCurveEntity(curve);
    }
    // Emptying the list keeps the deleted tags from being used or deleted again through it.
    curves.clear();
}

// Returns a new polyline that the caller has to take over. Its n points are evenly spaced in
// parameter, not in length, and include both ends: n = 5 over 0 to 2 gives 0, 0.5, 1, 1.5 and 2.
QVSketchUnknown* MakeSketchPolylineFromEdge(const QVEdge& edge, int n, QVSketch* sketch) {
    double t0 = 0.0, t1 = 0.0;
    edge.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr);
    std::vector<QVPosition> points(n > 0 ? n : 0);
    for (int i = 0; i < n; ++i) {
        // A single point sits at the start parameter; the special case avoids a division by zero.
        const double t = n > 1 ? t0 + i * (t1 - t0) / (n - 1) : t0;
        edge.GetParamInfo(t, &points[i], nullptr);
    }
    auto* polyline = new QVSketchUnknown(n, points.data());
    polyline->SetSketch(sketch);
    polyline->SetStartPos(edge.GetStartPos().GetValue());
    polyline->SetEndPos(edge.GetEndPos());
    return polyline;
}

QVSketchUnknown* MakeSketchPolylineFromCurve(const QVCurve& curve, const QVPosition& start, const QVPosition& end,
                                             int n, QVSketch* sketch) {
    double t0 = 0.0, t1 = 0.0;
    // The polyline's ends become the closest points on the curve, not the positions passed in, so
    // that they agree with the first and last sample.
    const QVPosition s = ClosestOn(curve, start, &t0);
    const QVPosition e = ClosestOn(curve, end, &t1);
    std::vector<QVPosition> points(n > 0 ? n : 0);
    for (int i = 0; i < n; ++i) {
        const double t = n > 1 ? t0 + i * (t1 - t0) / (n - 1) : t0;
        QVUnitVector tangent;
        curve.EvalAtParam(t, points[i], tangent);
    }
    auto* polyline = new QVSketchUnknown(n, points.data());
    polyline->SetSketch(sketch);
    polyline->SetStartPos(s);
    polyline->SetEndPos(e);
    return polyline;
}

// ---------------------------------------------------------------------------------------------
// Whole-sketch copies.

namespace {

// A new entity of the same type whose defining positions are mapped; spline vertices are mapped
// as points (divided by their weight first and multiplied by it again). Null for other types.
template <class Map>
QVSketchEntity* MapEntity(const QVSketchEntity* e, Map map, bool mapEnds) {
    // The casts rely on the type number naming the actual class. An entity type without a case
    // here yields null and is dropped by the sketch copies.
    switch (e->GetType()) {
        case 1:
            return new QVSketchPoint(map(static_cast<const QVSketchPoint*>(e)->GetPosition()));
        case 2: {
            QVPosition s, t;
            static_cast<const QVSketchLine*>(e)->GetEnds(s, t);
            return new QVSketchLine(map(s), map(t));
        }
        case 3: {
            QVPosition c, s, t, m;
            static_cast<const QVSketchCircle*>(e)->GetDefinition(c, s, t, m);
            return new QVSketchCircle(map(c), map(s), map(t), map(m));
        }
        case 4: {
            QVPosition c, a, b, s, t, m;
            static_cast<const QVSketchEllipse*>(e)->GetDefinition(c, a, b, s, t, m);
            return new QVSketchEllipse(map(c), map(a), map(b), map(s), map(t), map(m));
        }
        case 5: {
            const auto* spline = static_cast<const QVSketchSpline*>(e);
            int header[4] = {0, 0, 0, 0};
            std::vector<double> knots(spline->GetKnotCount());
            std::vector<double> values(spline->GetVertexValueCount());
            spline->GetData(header, knots.data(), values.data());
            const int dim = header[0];
            // The header gives the number of values per vertex at index 0 and the number of
            // vertices at index 2. Vertices with fewer than three values are left as they are.
            for (int i = 0; dim >= 3 && i < header[2]; ++i) {
                double* v = &values[static_cast<size_t>(i) * dim];
                // Four values mean a weighted vertex. A stored (2,4,6) with weight 2 is the point
                // (1,2,3); moved by 1 in x it becomes (2,2,3) and is stored as (4,4,6), with the
                // weight unchanged. Mapping the stored values directly would scale the shift
                // wrongly.
                const double w = dim == 4 ? v[3] : 1.0;
                const QVPosition p = map(QVPosition(v[0] / w, v[1] / w, v[2] / w));
                for (int k = 0; k < 3; ++k) v[k] = p[k] * w;
            }
            // With mapEnds the mapped ends of the source are handed over explicitly; otherwise the
            // constructor receives only the spline data.
            if (mapEnds)
                return new QVSketchSpline(header, knots.data(), values.data(), map(e->GetStartPos()),
                                          map(e->GetEndPos()));
            return new QVSketchSpline(header, knots.data(), values.data());
        }
        case 0: {
            const auto* polyline = static_cast<const QVSketchUnknown*>(e);
            const int n = polyline->GetPointCount();
            // Coordinates lie flat, three per point, so point i starts at index 3 * i.
            std::vector<double> xyz(static_cast<size_t>(3) * n);
            polyline->GetPoints(xyz.data());
            for (int i = 0; i < n; ++i) {
                const QVPosition p = map(QVPosition(&xyz[3 * i]));
                for (int k = 0; k < 3; ++k) xyz[3 * i + k] = p[k];
            }
            auto* mapped = new QVSketchUnknown(n, xyz.data());
            if (mapEnds) {
                mapped->SetStartPos(map(e->GetStartPos()));
                mapped->SetEndPos(map(e->GetEndPos()));
            }
            return mapped;
        }
        default:
            return nullptr;
    }
}

bool SamePositions(const QVPosition& a, const QVPosition& b) { return POSEQ(a, b, kExact) != 0; }

bool SameEnds(const QVPosition& s1, const QVPosition& e1, const QVPosition& s2, const QVPosition& e2) {
    // Either order of the ends is accepted, so an entity drawn in the opposite direction is still
    // the same.
    return (SamePositions(s1, s2) && SamePositions(e1, e2)) || (SamePositions(s1, e2) && SamePositions(e1, s2));
}

// Only lines, circles and ellipses can be found equal. Points, splines and polylines never match,
// not even with themselves, so SubtractSketch keeps them.
bool SameEntity(const QVSketchEntity* a, const QVSketchEntity* b) {
    if (!a || !b || a->GetType() != b->GetType()) return false;
    switch (a->GetType()) {
        case 2: {
            QVPosition s1, e1, s2, e2;
            static_cast<const QVSketchLine*>(a)->GetEnds(s1, e1);
            static_cast<const QVSketchLine*>(b)->GetEnds(s2, e2);
            return SameEnds(s1, e1, s2, e2);
        }
        case 3: {
            QVPosition c1, s1, e1, m1, c2, s2, e2, m2;
            static_cast<const QVSketchCircle*>(a)->GetDefinition(c1, s1, e1, m1);
            static_cast<const QVSketchCircle*>(b)->GetDefinition(c2, s2, e2, m2);
            // The middle position tells apart the two arcs that share centre and ends: on radius 5
            // with ends (5,0,0) and (-5,0,0), one passes (0,5,0) and the other (0,-5,0).
            return SamePositions(c1, c2) && SamePositions(m1, m2) && SameEnds(s1, e1, s2, e2);
        }
        case 4: {
            QVPosition c1, a1, b1, s1, e1, m1, c2, a2, b2, s2, e2, m2;
            static_cast<const QVSketchEllipse*>(a)->GetDefinition(c1, a1, b1, s1, e1, m1);
            static_cast<const QVSketchEllipse*>(b)->GetDefinition(c2, a2, b2, s2, e2, m2);
            return SamePositions(c1, c2) && SamePositions(a1, a2) && SamePositions(b1, b2) && SamePositions(m1, m2) &&
                   SameEnds(s1, e1, s2, e2);
        }
        default:
            return false;
    }
}

}  // namespace

void QVCurveUtil::TransformSketch(const QVTransf& transform, const QVSketch& source, QVSketch& target) {
    QVPosition origin = source.GetOrigin();
    origin *= transform;
    target.SetPlane(origin, source.GetNormal());
    auto map = [&](const QVPosition& p) {
        // The operator changes its operand in place, so the mapping works on a copy and the source
        // position stays as it was.
        QVPosition q = p;
        q *= transform;
        return q;
    };
    AQVList<QVSketchEntity*> entities;
    source.GetEntities(entities);
    for (int i = 0; i < entities.GetCount(); ++i) {
        const QVSketchEntity* e = entities[i];
        if (!e) continue;
        QVSketchEntity* moved = MapEntity(e, map, true);
        if (!moved) continue;
        // An entity tied to a kernel curve gets a transformed curve of its own. If the
        // transformation fails, the entity is still added, but no tag is set on it here.
        if (e->GetCurveTag() != 0) {
            QVCurve curve;
            if (TransformCurve(QVCurve(e->GetCurveTag()), transform, curve)) moved->SetCurveTag(curve.GetTag());
        }
        target.AddEntity(moved);
    }
}

void QVCurveUtil::ProjectSketchOnPlane(const QVSketch& source, const QVUnitVector& normal, const QVPosition& point,
                                       QVSketch& target) {
    target.SetPlane(point, normal);
    auto map = [&](const QVPosition& p) { return p.project_on_plane(point, normal); };
    AQVList<QVSketchEntity*> entities;
    source.GetEntities(entities);
    for (int i = 0; i < entities.GetCount(); ++i) {
        const QVSketchEntity* e = entities[i];
        if (!e) continue;
        // No curve tag is carried over: the source's kernel curve has not been projected and would
        // not fit the new entity.
        if (QVSketchEntity* projected = MapEntity(e, map, false)) target.AddEntity(projected);
    }
}

void QVCurveUtil::SubtractSketch(const QVSketch& a, const QVSketch&, const QVSketch& d, QVSketch& target) {
    target.SetPlane(a.GetOrigin(), a.GetNormal());
    AQVList<QVSketchEntity*> ours, theirs;
    a.GetEntities(ours);
    d.GetEntities(theirs);
    for (int i = 0; i < ours.GetCount(); ++i) {
        const QVSketchEntity* e = ours[i];
        if (!e) continue;
        bool matched = false;
        // The scan stops at the first equal entity. One entity of d can remove several equal ones
        // of a, because matches are not used up.
        for (int j = 0; j < theirs.GetCount() && !matched; ++j) matched = SameEntity(e, theirs[j]);
        if (!matched) target.AddEntity(e->Clone());
    }
}

// Finds out whether the curve follows a parameter line of the face's surface: direction becomes 0
// when the first parameter stays constant and 1 when the second does. In every other case
// direction is left alone, so the caller has to preset it. The array uv ends up with the
// parameters of the last sample.
void QVCurveUtil::GetIsoParameterDirection(const QVFace& face, const QVCurve& curve, int& direction, double uv[2]) {
    QVInterval interval;
    if (!uv || !GetCurveInterval(curve, interval)) return;
    const MILSurface surface = face.GetSurface();
    const double step = (interval.high() - interval.low()) / 4.0;
    double first[2] = {0.0, 0.0};
    int sameU = 0, sameV = 0;
    for (int k = 0; k < 5; ++k) {
        const QVPosition sample = EvalCurveAt(curve, interval.low() + k * step);
        const QVPosition onFace = face.GetClosestPointOn(sample).GetValue();
        double p[2] = {0.0, 0.0};
        surface.GetParam(onFace, p);
        uv[0] = p[0];
        uv[1] = p[1];
        // Samples 1 to 3 are compared with sample 0. Sample 4 only updates uv; on a closed curve
        // it would be the starting point again and say nothing about the direction.
        if (k == 0) {
            first[0] = p[0];
            first[1] = p[1];
        } else if (k < 4) {
            if (std::fabs(p[0] - first[0]) < QV_RESABS) ++sameU;
            if (std::fabs(p[1] - first[1]) < QV_RESABS) ++sameV;
        }
    }
    // One parameter must agree at all three samples and the other at none. Samples (2,0), (2,1),
    // (2,2), (2,3), (2,4) count 3 and 0, which gives direction 0 and leaves uv at (2,4).
    if (sameU == 3 && sameV == 0) direction = 0;
    else if (sameV == 3 && sameU == 0) direction = 1;
}

namespace {

// A new whole line through the two points, or a new whole circle; 0 when the kernel refuses.
int MakeLine(const QVPosition& a, const QVPosition& b) {
    const QVVector d = b - a;
    // Points this close together define no direction. Written as a negated comparison, the test
    // also refuses a length that is not a number.
    if (!(d.len() > kExact)) return 0;
    const QVVector u = normalise(d);
    // Located between the two points, so that the line's parameter range covers both.
    const QVPosition middle = a + d / 2.0;
    return CreateLineEntity(middle, u);
}

int MakeCircle(const QVPosition& centre, const QVVector& axis, double radius) {
    if (!(axis.len() > kExact) || !(radius > kExact)) return 0;
    const QVVector n = normalise(axis);
    // The reference direction has to be perpendicular to the axis, so it comes from a cross
    // product with x. If the axis is within about 6 degrees of x that product is too short to be
    // reliable, and y is used: axis (1,0,0) gives (0,0,1).
    QVVector reference = n * QVVector(1, 0, 0);
    if (reference.len() < 0.1) reference = n * QVVector(0, 1, 0);
    reference = normalise(reference);
    return CreateCircleEntity(centre, n, reference, radius);
}

// Replaces two lines by whole lines and two circles by whole circles, both or neither.
void WidenLinesAndCircles(QVCurve& a, QVCurve& b) {
    // The arguments must be copies owned by the caller, because on success they are deleted and
    // replaced. Whole lines and circles let a cross curve meet them beyond the ends of the
    // original pieces. Other types and mixed pairs stay unchanged.
    const int ka = KindOf(a), kb = KindOf(b);
    int na = 0, nb = 0;
    if (ka == MIL_CURVE_LINE && kb == MIL_CURVE_LINE) {
        QVInterval ia, ib;
        if (GetCurveInterval(a, ia) && GetCurveInterval(b, ib)) {
            na = MakeLine(EvalCurveAt(a, ia.low()), EvalCurveAt(a, ia.high()));
            nb = MakeLine(EvalCurveAt(b, ib.low()), EvalCurveAt(b, ib.high()));
        }
    } else if (ka == MIL_CURVE_CIRCLE && kb == MIL_CURVE_CIRCLE) {
        QVPosition ca, cb;
        QVVector xa, xb;
        double ra = 0.0, rb = 0.0;
        a.GetCircleParams(ca, xa, ra);
        b.GetCircleParams(cb, xb, rb);
        na = MakeCircle(ca, xa, ra);
        nb = MakeCircle(cb, xb, rb);
    } else {
        return;
    }
    QVCurve madeA(na), madeB(nb);
    // If only one replacement could be made it is discarded, so that a and b keep matching
    // extents.
    if (na == 0 || nb == 0) {
        DeleteCurveEntity(madeA);
        DeleteCurveEntity(madeB);
        return;
    }
    DeleteCurveEntity(a);
    DeleteCurveEntity(b);
    a = madeA;
    b = madeB;
}

}  // namespace

// Measures the gap along given cross curves instead of by closest points: each cross curve is
// intersected with both curves, and the distance between the two hits must agree with that of the
// first cross curve. An empty list gives 1 with distance 0.
int QVCurveUtil::AreCurvesParallelAcross(const QVCurve& a0, const QVCurve& b0, double& distance,
                                         const QVTagList& crossCurves, double f) {
    if (a0.IsNull() || b0.IsNull()) return 0;
    QVCurve a = a0.Copy();
    QVCurve b = b0.Copy();
    distance = 0.0;
    if (a.IsNull() || b.IsNull()) {
        DeleteCurveEntity(a);
        DeleteCurveEntity(b);
        return 0;
    }
    QVInterval ia, ib;
    GetCurveInterval(a, ia);
    GetCurveInterval(b, ib);
    // The intervals serve only this comparison and are not read again, so they need not be
    // exchanged too.
    if (CurveLength(b, ib) < CurveLength(a, ia) - QV_RESABS) std::swap(a, b);
    WidenLinesAndCircles(a, b);

    const QVGeomUtil xn;
    int outcome = 1;
    double reference = 0.0;
    for (int i = 0; i < crossCurves.num_entry() && outcome; ++i) {
        const QVCurve cross(crossCurves[i]);
        int na = 0, nb = 0;
        QVPosition* pointsA = nullptr;
        QVPosition* pointsB = nullptr;
        const int onA = xn.CurveCurveXn(cross, a, na, pointsA);
        // The intersection call hands over an array, which is owned from here on so that the early
        // return and each new round of the loop release it.
        const std::unique_ptr<QVPosition[]> pa(pointsA);
        const int onB = onA ? xn.CurveCurveXn(cross, b, nb, pointsB) : 0;
        const std::unique_ptr<QVPosition[]> pb(pointsB);
        // A cross curve that misses either curve settles the answer as 0, and distance stays at 0
        // even if earlier cross curves had given a reference.
        if (!onA || !onB) {
            DeleteCurveEntity(a);
            DeleteCurveEntity(b);
            return 0;
        }
        // Only the first intersection on each curve counts. With a reference of 10 and f = 0.01, a
        // later gap of 10.05 passes and one of 10.2 ends the loop.
        const double d = pa[0].distance(pb[0]);
        if (i == 0)
            reference = d;
        else if (!Accepted(d, reference, reference * f))
            outcome = 0;
    }
    distance = reference;
    DeleteCurveEntity(a);
    DeleteCurveEntity(b);
    return outcome;
}

int QVCurveUtil::FindCoEdgeThroughPoint(const QVTagList* boundary, const QVPosition& position, QVCoEdge& coedge) {
    if (!boundary) return 0;
    for (int i = 0; i < boundary->num_entry(); ++i) {
        const QVCoEdge candidate((*boundary)[i]);
        QVPosition closest;
        if (!GetClosestPointOnEdge(candidate.GetEdge(), position, closest, nullptr)) continue;
        // The first coedge in list order wins, so a position on a shared vertex yields whichever
        // neighbour is listed earlier. Without a hit, coedge is left unwritten.
        if (closest.distance(position) <= QV_RESABS) {
            coedge = candidate;
            return 1;
        }
    }
    return 0;
}

// Moves n + 1 samples sideways, each perpendicular to both the curve's tangent and the axis, and
// puts a new spline through them. The result is a spline even for a line or circle, and out is
// written only on success.
int QVCurveUtil::OffsetCurveAboutAxis(const QVCurve& curve, const QVVector& axisDirection,
                                      const QVPosition& axisPoint, int towardsAxis, double distance, int n,
                                      QVCurve& out) {
    // At least one step is needed because n divides the interval, and a zero axis cannot be
    // normalised.
    if (curve.IsNull() || n < 1 || !(axisDirection.len() > 0.0)) return 0;
    QVInterval interval;
    if (!GetCurveInterval(curve, interval)) return 0;
    const QVVector axis = normalise(axisDirection);
    const double step = (interval.high() - interval.low()) / n;
    std::vector<QVPosition> points;
    for (int i = 0; i <= n; ++i) {
        QVUnitVector tangent;
        QVPosition sample = EvalCurveAt(curve, interval.low() + i * step, &tangent);
        const QVVector t(tangent.x(), tangent.y(), tangent.z());
        const QVVector across = t * axis;
        // The foot of the perpendicular from the sample to the axis, which shows where the axis
        // lies as seen from the sample.
        const QVPosition foot = axisPoint + ((sample - axisPoint) % axis) * axis;
        const QVVector toAxis = foot - sample;
        // A sample on the axis, or one whose tangent runs along the axis, has no usable sideways
        // direction and is kept in place.
        if (across.len() > kExact && toAxis.len() > kExact) {
            const QVVector w = normalise(across);
            // The sign tells whether w points to the axis or away from it. With the z axis through
            // the origin, sample (5,0,0) and tangent (0,1,0), w is (1,0,0) and side is -1; moving
            // 2 towards the axis gives (3,0,0). A side of nearly 0, as with a tangent pointing
            // straight at the axis, leaves the sample unmoved.
            const double side = normalise(toAxis) % w;
            // W points towards the axis when side > 0.
            if (side > QV_RESABS)
                sample = sample + (towardsAxis ? distance : -distance) * w;
            else if (side < -QV_RESABS)
                sample = sample + (towardsAxis ? -distance : distance) * w;
        }
        points.push_back(sample);
    }
    const int made = CreateSplineThrough(points);
    if (made == 0) return 0;
    out = QVCurve(made);
    return 1;
}
