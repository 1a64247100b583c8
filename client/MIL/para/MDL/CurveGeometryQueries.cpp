/*
 * Provides the basic curve queries on which other curve routines build: kind, intervals,
 * parameters, evaluation, wire bodies and deletion. Results are collected in local variables and
 * copied to the caller only after success, so a failed query leaves its outputs alone. Some
 * functions test the tag themselves, while others rely on the status or value that the MDLCurve
 * method returns.
 */
#include "MIL/para/MDL/CurveGeometryQueries.h"

#include "MIL/para/MDL/MDLReport.h"
#include "pk/api/pk.h"

int GetCurveKind(const QVCurve& curve) {
    int type = MIL_CURVE_OTHER;
    if (!MDLIsEntity(curve.GetTag())) return MIL_CURVE_OTHER;
    if (curve.MDLCurve::GetType(type).GetStatus() != MIL_OK) return MIL_CURVE_OTHER;
    return type > MIL_CURVE_TRIMMED ? MIL_CURVE_OTHER : type;
}

int GetCurveInterval(const QVCurve& curve, QVInterval& interval, const QVPosition* start, const QVPosition* end) {
    if (!MDLIsEntity(curve.GetTag())) return 0;
    PK_INTERVAL_t found;
    // A single position without its partner is ignored, and the whole interval is asked for.
    if (start && end) {
        for (const QVPosition* p : {start, end}) {
            QVPosition closest;
            // A position is on the curve when its closest curve point equals it under QVPosition's
            // own comparison. Both are tested before the kernel is asked for the interval between
            // them.
            if (curve.MDLCurve::GetClosestPoint(*p, closest, nullptr).GetValue() != 1 || !(closest == *p)) return 0;
        }
        if (PK_CURVE_find_vector_interval(curve.GetTag(), MDLToVector(*start), MDLToVector(*end), &found) !=
            PK_ERROR_no_errors)
            return 0;
    } else if (PK_CURVE_ask_interval(curve.GetTag(), &found) != PK_ERROR_no_errors) {
        return 0;
    }
    interval.set_low(found.value[0]);
    interval.set_high(found.value[1]);
    return 1;
}

int GetCurveParamAt(const QVCurve& curve, const QVPosition& p, double* t) {
    double param = 0.0;
    if (curve.MDLCurve::GetParam(p, param).GetValue() != 1) return 0;
    // t may be null when the caller only wants to know whether p lies on the curve.
    if (t) *t = param;
    return 1;
}

QVPosition EvalCurveAt(const QVCurve& curve, double t, QVUnitVector* tangent) {
    QVPosition point;
    QVUnitVector direction;
    if (curve.MDLCurve::EvalAtParam(t, point, direction).GetStatus() != MIL_OK) return QVPosition();
    if (tangent) *tangent = direction;
    return point;
}

int MakeCurveWireBody(const QVCurve& curve, const QVInterval& range, QVBody& body) {
    if (!MDLIsEntity(curve.GetTag())) return 0;
    PK_INTERVAL_t interval;
    interval.value[0] = range.start_pt();
    interval.value[1] = range.end_pt();
    PK_BODY_t made = PK_ENTITY_null;
    if (PK_CURVE_make_wire_body(curve.GetTag(), interval, &made) != PK_ERROR_no_errors || made == PK_ENTITY_null)
        return 0;
    body = QVBody(made);
    return 1;
}

int IsCurveEntityLive(const QVCurve& curve) {
    PK_LOGICAL_t is = PK_LOGICAL_false;
    // Tag 0 is sorted out before the kernel is asked; a failing query counts as not live.
    return curve.GetTag() != 0 && PK_ENTITY_is(curve.GetTag(), &is) == PK_ERROR_no_errors && is ? 1 : 0;
}

int DeleteCurveEntity(QVCurve& curve) {
    const MILResult<int> deleted = curve.MDLCurve::DeleteCurve();
    // Both are needed: the status tells that the call worked, the value 1 that a curve was really
    // deleted.
    return deleted.GetStatus() == MIL_OK && deleted.GetValue() == 1 ? 1 : 0;
}
