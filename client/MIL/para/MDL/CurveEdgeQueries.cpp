/*
 * Answers questions about curves and edges by passing the handle's tag to the kernel and turning
 * the result into the program's own positions, vectors and intervals. The parameter queries share
 * WholeInterval, and the start, end and middle positions are those parameters evaluated through
 * EvalCurveAt. The tangent and the first derivative also depend on a global mode read at the time
 * of each call, so the same curve can give opposite directions before and after a switch. The edge
 * operations at the end include some that change the model: reversing, propagating orientation and
 * imprinting a point.
 */
#include "MIL/para/MDL/CurveEdgeQueries.h"

#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "geometry/QVTolerance.h"
#include "pk/api/pk.h"
#include "pk/api/pk_oldstyle.h"

namespace {

// The mode starts at 1, so the direction counts as not reversed unless the lookup really delivers
// 0.
int SenseReversed() {
    int mode = 1;
    GetQVGlobalMode(3, &mode);
    return mode == 0 ? 1 : 0;
}

// GetCurveInterval writes only on success, so its result needs no test here: a dead curve or a
// kernel failure leaves the default interval, from which the three parameter queries take their
// failure values.
QVInterval WholeInterval(const QVCurve& curve) {
    QVInterval interval;
    if (MDLIsEntity(curve.GetTag())) GetCurveInterval(curve, interval);
    return interval;
}

}  // namespace

QVEntity GetCurveEntity(const QVCurve& curve) {
    return MDLIsEntity(curve.GetTag()) ? QVEntity(curve.GetTag()) : QVEntity();
}

int EvalCurveTangent(const QVCurve& curve, double t, QVUnitVector& tangent) {
    if (!MDLIsEntity(curve.GetTag())) return 0;
    PK_VECTOR_t p, tan;
    if (PK_CURVE_eval_with_tangent(curve.GetTag(), t, 0, &p, &tan) != PK_ERROR_no_errors) return 0;
    // The sign is changed on the plain vector first, and the unit vector is built from the
    // outcome.
    QVVector v(tan.coord[0], tan.coord[1], tan.coord[2]);
    if (SenseReversed()) v = -v;
    tangent = QVUnitVector(v.x(), v.y(), v.z());
    return 1;
}

// The caller's array must have room for order + 1 vectors: order 2 writes the position and two
// derivatives, three in all. The kernel fills a local buffer first, so a failed call leaves the
// caller's array as it was.
int EvalCurveDerivatives(const QVCurve& curve, double t, int order, QVVector* derivatives) {
    if (!derivatives || order < 0 || !MDLIsEntity(curve.GetTag())) return 0;
    std::vector<PK_VECTOR_t> p(static_cast<size_t>(order) + 1);
    PK_VECTOR_t tan;
    if (PK_CURVE_eval_with_tangent(curve.GetTag(), t, order, p.data(), &tan) != PK_ERROR_no_errors) return 0;
    for (int i = 0; i <= order; ++i) derivatives[i] = QVVector(p[i].coord[0], p[i].coord[1], p[i].coord[2]);
    if (order > 0 && SenseReversed()) derivatives[1] = -derivatives[1];
    return 1;
}

double GetCurveStartParam(const QVCurve& curve) { return WholeInterval(curve).start_pt(); }
double GetCurveEndParam(const QVCurve& curve) { return WholeInterval(curve).end_pt(); }
double GetCurveMidParam(const QVCurve& curve) {
    const QVInterval i = WholeInterval(curve);
    // On failure the ends are 1 and 0, which gives 0.5 * (1 + 0) = 0.5.
    return 0.5 * (i.start_pt() + i.end_pt());
}

QVPosition GetCurveStartPos(const QVCurve& curve) { return EvalCurveAt(curve, GetCurveStartParam(curve)); }
QVPosition GetCurveEndPos(const QVCurve& curve) { return EvalCurveAt(curve, GetCurveEndParam(curve)); }
QVPosition GetCurveMidPos(const QVCurve& curve) { return EvalCurveAt(curve, GetCurveMidParam(curve)); }

int IsCurvePeriodic(const QVCurve& curve) {
    if (!MDLIsEntity(curve.GetTag())) return 0;
    PK_PARAM_sf_t param;
    if (PK_CURVE_ask_param(curve.GetTag(), &param) != PK_ERROR_no_errors) return 0;
    return param.periodic != 18020 ? 1 : 0;
}

namespace {

// OUTCUR takes its arguments by address, hence the local copy of the tag. ifail starts at 1, so
// only a 0 written by the kernel counts as success.
int Describe(const QVCurve& curve, double data[KI_DESCRIPTION_SIZE]) {
    if (!MDLIsEntity(curve.GetTag())) return 0;
    const int tag = curve.GetTag();
    int type = 0, ifail = 1;
    OUTCUR(&tag, &type, data, &ifail);
    return ifail == 0 ? 1 : 0;
}

}  // namespace

QVPosition GetCurvePoint(const QVCurve& curve) {
    double data[KI_DESCRIPTION_SIZE] = {};
    if (!Describe(curve, data)) return QVPosition(0.0, 0.0, 0.0);
    return QVPosition(data[0], data[1], data[2]);
}

// The curve's type is not looked at, so the number is a radius only for a kind of curve whose
// description holds one at entry 6.
double GetCurveRadius(const QVCurve& curve) {
    double data[KI_DESCRIPTION_SIZE] = {};
    if (!Describe(curve, data)) return 0.0;
    return data[6];
}

void GetCurveCircleData(const QVCurve& curve, QVPosition* centre, QVUnitVector* axis, double* radius) {
    QVPosition c(0.0, 0.0, 0.0);
    QVVector a;
    double r = 0.0;
    // The locals already hold the failure values, so each requested output is written even when
    // the handle is dead and this call is skipped.
    if (MDLIsEntity(curve.GetTag())) curve.GetCircleParams(c, a, r);
    if (centre) *centre = c;
    if (axis) *axis = normalise(a);
    if (radius) *radius = r;
}

QVCurve MakeTrimmedCurve(const QVCurve& curve, const QVPosition& first, const QVPosition& second) {
    if (!MDLIsEntity(curve.GetTag())) return QVCurve();
    return QVCurve(curve.MakeTrimmedCurve(&first, &second).GetTag());
}

QVCurve MakeTrimmedCurveByRef(const QVCurve& curve, const QVPosition* first, const QVPosition* second) {
    if (!first || !second) return QVCurve();
    return MakeTrimmedCurve(curve, *first, *second);
}

QVCurve MakeCurveSegment(const QVCurve& curve, double from, double to) {
    // Equal parameters pass this test; whether a segment of no length can be made is left to the
    // kernel.
    if (from > to || !MDLIsEntity(curve.GetTag())) return QVCurve();
    PK_INTERVAL_t interval;
    interval.value[0] = from;
    interval.value[1] = to;
    PK_BCURVE_t bcurve = PK_ENTITY_null;
    PK_LOGICAL_t exact = PK_LOGICAL_false;
    // The copy is made to the tolerance QV_RESABS. The kernel's answer in exact is not passed on,
    // so a caller cannot tell an exact copy from an approximation.
    if (PK_CURVE_make_bcurve(curve.GetTag(), interval, PK_LOGICAL_false, PK_LOGICAL_false, QV_RESABS, &bcurve,
                             &exact) != PK_ERROR_no_errors) {
        return QVCurve();
    }
    return QVCurve(bcurve);
}

int GetEdgeCurveOrientation(const QVEdge& edge) {
    if (!MDLIsEntity(edge.GetTag())) return 0;
    PK_CURVE_t curve = PK_ENTITY_null;
    PK_LOGICAL_t orientation = PK_LOGICAL_false;
    if (PK_EDGE_ask_oriented_curve(edge.GetTag(), &curve, &orientation) != PK_ERROR_no_errors) return 0;
    // A tolerant edge has no curve of its own; its curves hang on its fins, so the first fin is
    // asked instead. The final 0 stands both for a reversed curve and for a failure.
    if (curve == PK_ENTITY_null) {
        const int fin = edge.GetFirstCoEdge().GetTag();
        if (fin == 0 || PK_FIN_ask_oriented_curve(fin, &curve, &orientation) != PK_ERROR_no_errors) return 0;
    }
    return orientation == PK_LOGICAL_true ? 1 : 0;
}

int GetEdgeInterval(const QVEdge& edge, QVInterval& interval) {
    if (!MDLIsEntity(edge.GetTag())) return 0;
    PK_INTERVAL_t i;
    if (PK_EDGE_find_interval(edge.GetTag(), &i) != PK_ERROR_no_errors) return 0;
    interval = QVInterval(i.value[0], i.value[1]);
    return 1;
}

int GetEdgePrecision(const QVEdge& edge, double& precision) {
    if (!MDLIsEntity(edge.GetTag())) return 0;
    double p = 0.0;
    if (PK_EDGE_ask_precision(edge.GetTag(), &p) != PK_ERROR_no_errors) return 0;
    precision = p;
    return 1;
}

int ReverseEdge(const QVEdge& edge) {
    return MDLIsEntity(edge.GetTag()) && PK_EDGE_reverse(edge.GetTag()) == PK_ERROR_no_errors ? 1 : 0;
}

int PropagateEdgeOrientation(const QVEdge& edge) {
    return MDLIsEntity(edge.GetTag()) && PK_EDGE_propagate_orientation(edge.GetTag()) == PK_ERROR_no_errors ? 1 : 0;
}

// vertex and newEdge are written only after a successful imprint; on a 0 return they keep their
// old values.
int ImprintPointOnEdge(const QVEdge& edge, const QVPosition& point, QVVertex& vertex, QVEdge& newEdge) {
    if (!MDLIsEntity(edge.GetTag())) return 0;
    PK_POINT_sf_t sf;
    sf.position.coord[0] = point.x();
    sf.position.coord[1] = point.y();
    sf.position.coord[2] = point.z();
    PK_POINT_t kernelPoint = PK_ENTITY_null;
    if (PK_POINT_create(&sf, &kernelPoint) != PK_ERROR_no_errors) return 0;
    PK_VERTEX_t v = PK_ENTITY_null;
    PK_EDGE_t e = PK_ENTITY_null;
    const PK_ERROR_code_t err = PK_EDGE_imprint_point(edge.GetTag(), kernelPoint, &v, &e);
    // The new vertex holds a point of its own: the trial point is deleted either way.
    PK_ENTITY_delete(1, &kernelPoint);
    if (err != PK_ERROR_no_errors) return 0;
    vertex = QVVertex(v);
    newEdge = QVEdge(e);
    return 1;
}

int IsPointOnEdgeCurve(const QVEdge& edge, const QVPosition& point) {
    const int curve = QVCoEdge(edge.GetFirstCoEdge().GetTag()).GetCurve().GetTag();
    const double p[3] = {point.x(), point.y(), point.z()};
    double t = 0.0;
    int ifail = 0;
    ENPOGC(p, &curve, &t, &ifail);
    // Only KI_not_on_curve gives 0; any other code, failures included, gives 1.
    return ifail == KI_not_on_curve ? 0 : 1;
}

int CurvesHaveSameGeometry(const QVCurve& curve, const QVCurve& other) {
    const int ta = curve.GetTag(), tb = other.GetTag();
    // equal starts at 0, so a comparison that writes no result counts as different.
    int equal = 0, ifail = 0;
    ENEQGE(&ta, &tb, &equal, &ifail);
    return equal == 1 ? 1 : 0;
}

int MatchesEdgeTypeToken(const QVEdge& edge) {
    if (!MDLIsEntity(edge.GetTag())) return 0;
    PK_EDGE_type_t type;
    if (PK_EDGE_ask_type(edge.GetTag(), &type) != PK_ERROR_no_errors) return 0;
    // A closed edge that still has one vertex is of another kernel type and answers 0.
    return type.vertex_type == PK_EDGE_type_ring_c ? 1 : 0;
}
