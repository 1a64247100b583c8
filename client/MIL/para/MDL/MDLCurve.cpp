/*
 * Wraps a kernel curve and converts between kernel structures and the geometry types of the
 * program. Classification goes through the older OUTCUR call and its numeric codes, and the line,
 * circle and ellipse readers first step from a trimmed curve to its basis. Evaluation methods pass
 * tangents through one shared sign correction, which depends on the orientation mode at the time
 * of the call. GetClosestPoint and GetParam call each other, and MakeTrimmedCurve relies on
 * GetParam to reject positions off the curve. Methods that derive a curve return a handle to a new
 * kernel entity and leave this one as it was.
 */
#include "MIL/para/MDL/MDLCurve.h"

#include <algorithm>
#include <memory>

#include "MIL/para/MDL/MDLReport.h"

#define MDL_SOURCE_FILE MDL_SOURCE_PATH("MDLCurve")

namespace {

// The old-style type code of a curve (3001 line ... 3009 trimmed curve).
PK_ERROR_code_t AskCurveCode(int curve, int* code) {
    // OUTCUR takes its arguments by address and fills a data array along with the type; the array
    // must be supplied although just the type is used. On failure the code is left untouched and
    // ifail is returned as the error, which works because 0 means success in both interfaces.
    int type = 0;
    int ifail = 0;
    double data[KI_DESCRIPTION_SIZE];
    OUTCUR(&curve, &type, data, &ifail);
    if (ifail != 0) return ifail;
    *code = type;
    return PK_ERROR_no_errors;
}

// Translates the kernel's codes into the MIL numbering. A code without a case of its own becomes
// MIL_CURVE_OTHER, so callers get a value from 0 to 8 whatever the kernel answers.
int TypeOfCode(int code) {
    switch (code) {
        case KI_curve_line_c: return MIL_CURVE_LINE;
        case KI_curve_circle_c: return MIL_CURVE_CIRCLE;
        case KI_curve_ellipse_c: return MIL_CURVE_ELLIPSE;
        case KI_curve_intersection_c: return MIL_CURVE_INTERSECTION;
        case KI_curve_bcurve_c: return MIL_CURVE_BCURVE;
        case KI_curve_foreign_c: return MIL_CURVE_FOREIGN;
        case KI_curve_spcurve_c: return MIL_CURVE_SPCURVE;
        case KI_curve_trimmed_c: return MIL_CURVE_TRIMMED;
        default: return MIL_CURVE_OTHER;
    }
}

// The curve that carries the defining data: the basis of a trimmed curve, else the curve itself.
int DefiningCurve(int curve) {
    // A failed query falls back to the curve itself, so no error is raised here; the PK ask call
    // that follows in the reader then judges the curve. One step is taken: the basis is not
    // examined for being trimmed in turn.
    PK_CLASS_t cls = PK_CLASS_null;
    if (PK_ENTITY_ask_class(curve, &cls) != PK_ERROR_no_errors || cls != PK_CLASS_trcurve) return curve;
    PK_TRCURVE_sf_t sf;
    if (PK_TRCURVE_ask(curve, &sf) != PK_ERROR_no_errors || sf.basis_curve == PK_ENTITY_null) return curve;
    return sf.basis_curve;
}

// Single place for the direction rule of curve tangents. Positions must not go through it, and
// since the mode is read at call time, the same curve can give opposite tangents before and after
// the mode changes.
QVVector Corrected(const QVVector& v) { return MDLOrientationMode() == 0 ? -v : v; }

}  // namespace

// The new handle carries the same tag, so both name one kernel entity and nothing is copied.
MILResult<MDLEntity> MDLCurve::GetEntity() const {
    MILResult<MDLEntity> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    result.SetValue(MDLEntity(GetTag()));
    return result;
}

MILResult<int> MDLCurve::GetType(int& type) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    int code = 0;
    MDL_KERNEL(AskCurveCode(GetTag(), &code), result, "PS API Failure: [ OUTCUR in MDLCurve::GetType() ]");
    type = TypeOfCode(code);
    // The type is already 7 here and the callee sets it to 7 again before asking the kernel, so
    // its result need not be looked at. A trimmed circle goes from 7 to 1 in this step.
    if (type == MIL_CURVE_TRIMMED) GetTrimmedCurveType(type);
    result.SetValue(1);
    return result;
}

MILResult<int> MDLCurve::GetTrimmedCurveType(int& type) const {
    MILResult<int> result;
    type = MIL_CURVE_TRIMMED;
    PK_TRCURVE_sf_t sf;
    MDL_KERNEL_ON(GetTag(), PK_TRCURVE_ask(GetTag(), &sf), result,
               "PS API Failure: [ PK_TRCURVE_ask in MDLCurve::GetTrimmedCurveType() ]");
    int code = 0;
    MDL_KERNEL(AskCurveCode(sf.basis_curve, &code), result,
               "PS API Failure: [ OUTCUR in MDLCurve::GetTrimmedCurveType() ]");
    // Just these four kinds replace the 7. A basis that is an intersection curve is not reported
    // as 3, because the readers for defining data have nothing to offer for it.
    switch (code) {
        case KI_curve_line_c:
        case KI_curve_circle_c:
        case KI_curve_ellipse_c:
        case KI_curve_bcurve_c: type = TypeOfCode(code); break;
        default: break;
    }
    result.SetValue(1);
    return result;
}

MILResult<int> MDLCurve::GetLineParams(QVPosition& point, QVVector& direction) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    int type = MIL_CURVE_OTHER;
    // The type is tested before the kernel is asked for line data, so that a curve of another kind
    // is answered with MIL_NOT_APPLICABLE and not with a reported kernel failure.
    MILResult<int> typed = GetType(type);
    if (typed.GetStatus() != MIL_OK) return typed;
    if (type != MIL_CURVE_LINE) {
        result.SetStatus(MIL_NOT_APPLICABLE);
        return result;
    }
    // A trimmed line reports type 0: its data are those of its basis.
    PK_LINE_sf_t sf;
    MDL_KERNEL(PK_LINE_ask(DefiningCurve(GetTag()), &sf), result,
               "PS API Failure: [ PK_LINE_ask in MDLCurve::GetLineParams() ]");
    point = MDLToPosition(sf.basis_set.location);
    direction = MDLToQVVector(sf.basis_set.axis);
    result.SetValue(1);
    return result;
}

MILResult<int> MDLCurve::GetCircleParams(QVPosition& centre, QVVector& axis, double& radius) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_CIRCLE_sf_t sf;
    MDL_KERNEL(PK_CIRCLE_ask(DefiningCurve(GetTag()), &sf), result,
               "PS API Failure: [ PK_CIRCLE_ask in MDLCurve::GetCircleParams() ]");
    centre = MDLToPosition(sf.basis_set.location);
    axis = MDLToQVVector(sf.basis_set.axis);
    radius = sf.radius;
    // Success of the kernel call is not enough for value 1. A radius of 1e-9 still fills the three
    // outputs and leaves the status alone, but gives value 0, so callers have to test the value
    // too.
    result.SetValue(radius > 1e-8 && axis.normalize() != QVNullUnitVector ? 1 : 0);
    return result;
}

MILResult<int> MDLCurve::GetEllipseParams(QVPosition& centre, double& radius1, QVVector& direction1,
                                          double& radius2, QVVector& direction2) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_ELLIPSE_sf_t sf;
    MDL_KERNEL(PK_ELLIPSE_ask(DefiningCurve(GetTag()), &sf), result,
               "PS API Failure: [ PK_ELLIPSE_ask MDLCurve::GetEllipseParams() ]");
    centre = MDLToPosition(sf.basis_set.location);
    direction1 = MDLToQVVector(sf.basis_set.ref_direction);
    // The product is the cross product, which completes the ellipse's right-handed frame: axis (0,
    // 0, 1) and direction1 (1, 0, 0) give direction2 (0, 1, 0).
    direction2 = MDLToQVVector(sf.basis_set.axis) * direction1;
    radius1 = sf.R1;
    radius2 = sf.R2;
    result.SetValue(1);
    return result;
}

MILResult<int> MDLCurve::GetBCurveData(int*& header, double*& knots, double*& vertices) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_BCURVE_sf_t sf;
    if (PK_BCURVE_ask(GetTag(), &sf) != PK_ERROR_no_errors) {
        result.SetStatus(MIL_KERNEL_FAILED);
        return result;
    }
    // A B-curve has as many knots as vertices plus order. A cubic has degree 3 and order 4, so
    // with 4 vertices it needs 8 knots. Negative counts are raised to 0 before they size an array,
    // while the header keeps the kernel's own numbers.
    const int order = sf.degree + 1;
    const int nVertices = std::max(sf.n_vertices, 0);
    const int dim = std::max(sf.vertex_dim, 0);
    const int nKnots = nVertices + order;

    header = new int[4];
    header[0] = sf.vertex_dim;
    header[1] = order;
    header[2] = sf.n_vertices;
    header[3] = sf.is_periodic ? 1 : 0;

    // Distinct knots repeated by their multiplicities, cut to (or, for a kernel that counts
    // differently, padded with the last knot up to) the number the caller expects.
    knots = new double[nKnots > 0 ? nKnots : 1];
    // Both loops test k, so the array cannot overrun however large the multiplicities are. Knots
    // {0, 1} with multiplicities {4, 4} become 0, 0, 0, 0, 1, 1, 1, 1.
    int k = 0;
    for (int i = 0; i < sf.n_knots && k < nKnots; ++i)
        for (int m = 0; m < sf.knot_mult[i] && k < nKnots; ++m) knots[k++] = sf.knot[i];
    for (; k < nKnots; ++k) knots[k] = k > 0 ? knots[k - 1] : 0.0;

    // Vertices are stored flat, one after the other: 4 vertices of dimension 3 take 12 values.
    // With none, an array of one element is still made, so the caller frees it in the same way.
    const int nValues = nVertices * dim;
    vertices = new double[nValues > 0 ? nValues : 1];
    std::copy(sf.vertex, sf.vertex + nValues, vertices);

    // These arrays were allocated by the kernel and go back to it, after the copies above are
    // finished. The caller owns just the three arrays made with new[].
    PK_MEMORY_free(sf.vertex);
    PK_MEMORY_free(sf.knot_mult);
    PK_MEMORY_free(sf.knot);
    result.SetValue(1);
    return result;
}

MILResult<int> MDLCurve::EvalDerivatives(double t, int n, QVPosition& point, QVVector* derivatives,
                                         QVVector* tangent) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    if (n < 0) return result;
    // Entry 0 holds the position, so n derivatives need n + 1 entries, and the caller's
    // derivatives array needs the same room. For n = 2 the entries 0, 1 and 2 are written.
    std::unique_ptr<PK_VECTOR_t[]> p(new PK_VECTOR_t[n + 1]);
    PK_VECTOR_t kernelTangent;
    if (PK_CURVE_eval_with_tangent(GetTag(), t, n, p.get(), &kernelTangent) != PK_ERROR_no_errors) return result;
    point = MDLToPosition(p[0]);
    if (derivatives) {
        for (int i = 0; i <= n; ++i) derivatives[i] = MDLToQVVector(p[i]);
        // The sign correction applies to entry 1 alone; entry 0 is a position, and for n = 0 there
        // is no entry 1 to touch.
        if (n > 0) derivatives[1] = Corrected(derivatives[1]);
    }
    if (tangent) *tangent = Corrected(MDLToQVVector(kernelTangent));
    result.SetValue(1);
    return result;
}

MILResult<int> MDLCurve::EvalAtParam(double t, QVPosition& point, QVUnitVector& tangent) const {
    MILResult<int> result;
    PK_VECTOR_t p[1];
    PK_VECTOR_t kernelTangent;
    MDL_KERNEL_ON(GetTag(), PK_CURVE_eval_with_tangent(GetTag(), t, 0, p, &kernelTangent), result,
               "PS API Failure: [ PK_CURVE_eval_with_tangent in MDLCurve::EvalAtParam() ]");
    point = MDLToPosition(p[0]);
    tangent = QVUnitVector(Corrected(MDLToQVVector(kernelTangent)).normalize());
    result.SetValue(1);
    return result;
}

MILResult<double> MDLCurve::GetLength(double t1, double t2) const {
    MILResult<double> result(0.0);
    MDL_REQUIRE_ENTITY(GetTag(), result);
    if (t1 == t2) return result;
    PK_INTERVAL_t interval;
    // The kernel wants an ascending interval, so the order of the arguments does not matter:
    // parameters 5 and 2 give the same length as 2 and 5. MDLEdge::GetLength passes its interval
    // through here.
    interval.value[0] = std::min(t1, t2);
    interval.value[1] = std::max(t1, t2);
    double length = 0.0;
    MDL_KERNEL(PK_CURVE_find_length(GetTag(), interval, &length, nullptr), result,
               "PS API Failure: [ PK_CURVE_find_length in MDLCurve::GetLength() ]");
    result.SetValue(length);
    return result;
}

MILResult<int> MDLCurve::GetClosestPoint(const QVPosition& p, QVPosition& closest, double* t) const {
    MILResult<int> result;
    PK_GEOM_range_vector_o_t options;
    PK_GEOM_range_vector_o_m(options);
    PK_range_result_t found = PK_range_result_not_found_c;
    PK_range_1_r_t range;
    MDL_KERNEL_ON(GetTag(), PK_GEOM_range_vector(GetTag(), MDLToVector(p), &options, &found, &range), result,
               "PS API Failure: [ PK_GEOM_range_vector in MDLCurve::GetClosestPoint() ]");
    // A search that ends without a point is no kernel error: the outputs stay as they were and the
    // value is not 1.
    if (found != PK_range_result_found_c) return result;
    closest = MDLToPosition(range.end.vector);
    if (t) GetParam(closest, *t);
    result.SetValue(1);
    return result;
}

// Finds the nearest curve point first and asks for a parameter if that point equals p.
// GetClosestPoint calls this method when it is given a parameter pointer, so the null passed here
// is what ends the recursion between the two.
MILResult<int> MDLCurve::GetParam(const QVPosition& p, double& t) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    QVPosition closest;
    // Only a point of the curve has a parameter.
    if (GetClosestPoint(p, closest, nullptr).GetValue() != 1 || !(closest == p)) return result;
    double param = 0.0;
    MDL_KERNEL(PK_CURVE_parameterise_vector(GetTag(), MDLToVector(p), &param), result,
               "PS API Failure: [ PK_CURVE_parameterise_vector in MDLCurve::GetParam() ]");
    t = param;
    result.SetValue(1);
    return result;
}

MILResult<MDLCurve> MDLCurve::Copy() const {
    MILResult<MDLCurve> result;
    PK_ENTITY_t copy = PK_ENTITY_null;
    MDL_KERNEL_ON(GetTag(), PK_ENTITY_copy(GetTag(), &copy), result, "PS API Failure: [ PK_ENTITY_copy in MDLCurve::Copy() ]");
    result.SetValue(MDLCurve(copy));
    return result;
}

MILResult<MDLCurve> MDLCurve::Reverse() const {
    MILResult<MDLCurve> result;
    PK_CURVE_t reversed = PK_ENTITY_null;
    MDL_KERNEL_ON(GetTag(), PK_CURVE_make_curve_reversed(GetTag(), &reversed), result,
               "PS API Failure: [ PK_CURVE_make_curve_reversed in MDLCurve::Reverse() ]");
    result.SetValue(MDLCurve(reversed));
    return result;
}

MILResult<int> MDLCurve::DeleteCurve() {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    // The delete call takes an array of tags, hence the local copy with an address. The handle is
    // cleared after the kernel has agreed, so a failed delete keeps the tag; other handles holding
    // this tag are not updated.
    const PK_ENTITY_t tag = GetTag();
    MDL_KERNEL(PK_ENTITY_delete(1, &tag), result, "PS API Failure: [ PK_ENTITY_delete in MDLCurve::DeleteCurve() ]");
    SetTag(PK_ENTITY_null);
    result.SetValue(1);
    return result;
}

MDLCurve MDLCurve::MakeTrimmedCurve(const QVPosition* a, const QVPosition* b) const {
    if (!a || !b) return MDLCurve();
    if (!MDLIsEntity(GetTag())) {
        MILResult<int> result;
        MDL_FAIL(result, MIL_TEXT_NOT_AN_ENTITY, MIL_NOT_AN_ENTITY);
        return MDLCurve();
    }
    double ta = 0.0, tb = 0.0;
    // Both positions must lie on the curve: a position without a parameter gives no curve.
    if (GetParam(*a, ta).GetValue() != 1 || GetParam(*b, tb).GetValue() != 1) return MDLCurve();
    // CRTRCU belongs to the older interface, whose parameters may be scaled differently, so both
    // values are converted. They start as the unconverted values, which remain in use if a
    // conversion does not write them.
    double ka = ta, kb = tb;
    PK_CURVE_convert_parm_to_ki(GetTag(), ta, &ka);
    PK_CURVE_convert_parm_to_ki(GetTag(), tb, &kb);
    // Sorting makes the order of a and b irrelevant: converted values 5 and 2 trim the same piece
    // as 2 and 5.
    if (ka > kb) std::swap(ka, kb);
    const int curve = GetTag();
    int trimmed = PK_ENTITY_null;
    int ifail = 0;
    CRTRCU(&curve, &ka, &kb, &trimmed, &ifail);
    return ifail == 0 ? MDLCurve(trimmed) : MDLCurve();
}

MDLCurve MDLCurve::MakeBCurve(double t1, double t2) const {
    // Equal parameters pass this test, and the kernel decides about such an empty range.
    if (t1 > t2 || !MDLIsEntity(GetTag())) return MDLCurve();
    PK_INTERVAL_t interval;
    interval.value[0] = t1;
    interval.value[1] = t2;
    PK_BCURVE_t bcurve = PK_ENTITY_null;
    if (PK_CURVE_make_bcurve(GetTag(), interval, PK_LOGICAL_false, PK_LOGICAL_false, QV_RESABS, &bcurve, nullptr) !=
        PK_ERROR_no_errors)
        return MDLCurve();
    return MDLCurve(bcurve);
}

MILResult<int> MDLCurve::IsPeriodic() const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_PARAM_sf_t param;
    if (PK_CURVE_ask_param(GetTag(), &param) != PK_ERROR_no_errors) return result;
    // The comparison is with the one non-periodic value, so other kinds of periodicity the kernel
    // distinguishes count as periodic.
    result.SetValue(param.periodic != PK_PARAM_periodic_no_c ? 1 : 0);
    return result;
}

MILResult<int> MDLCurve::GetParamRange(double& low, double& high, int& flag1, int& flag2) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_PARAM_sf_t param;
    if (PK_CURVE_ask_param(GetTag(), &param) != PK_ERROR_no_errors) return result;
    low = param.range.value[0];
    high = param.range.value[1];
    // Bounds are exchanged when they are out of order by more than 1e-8; a smaller difference
    // counts as noise and is left alone.
    if (low > high + 1e-8) std::swap(low, high);
    flag1 = param.bound[0] == PK_PARAM_bound_closed_c ? 1 : 0;
    // This flag has the opposite meaning to IsPeriodic: a full circle gives 0 here and 1 there.
    flag2 = param.periodic == PK_PARAM_periodic_no_c ? 1 : 0;
    result.SetValue(1);
    return result;
}

MILResult<MDLCurve> MDLCurve::Transform(const QVTransf& transform) const {
    MILResult<MDLCurve> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    const QVMatrix& m = transform.get_affine_part();
    const QVVector& t = transform.get_translation_part();
    PK_TRANSF_sf_t sf;
    for (int i = 0; i < 3; ++i) {
        // Rows and columns are exchanged on the way to the kernel, which multiplies column
        // vectors: element (0, 1) of the affine part lands in matrix[1][0]. The translation fills
        // the fourth column, and the last row is 0, 0, 0, 1.
        for (int j = 0; j < 3; ++j) sf.matrix[i][j] = m.element(j, i);
        sf.matrix[i][3] = t[i];
        sf.matrix[3][i] = 0.0;
    }
    sf.matrix[3][3] = 1.0;
    PK_TRANSF_t kernelTransform = PK_ENTITY_null;
    PK_TRANSF_create(&sf, &kernelTransform);
    PK_GEOM_t moved = PK_ENTITY_null;
    PK_GEOM_transform(GetTag(), kernelTransform, QV_RESABS, &moved);
    // The transform entity served only this call.
    if (kernelTransform != PK_ENTITY_null) PK_ENTITY_delete(1, &kernelTransform);
    result.SetValue(MDLCurve(moved));
    return result;
}

MILResult<int> MDLCurve::OutputVectors(AQV_Lin_List& points, const QVInterval* range) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_INTERVAL_t interval;
    if (range) {
        interval.value[0] = range->low();
        interval.value[1] = range->high();
    } else if (PK_CURVE_ask_interval(GetTag(), &interval) != PK_ERROR_no_errors) {
        return result;
    }
    int n = 0;
    PK_VECTOR_t* vectors = nullptr;
    if (PK_CURVE_output_vectors(GetTag(), interval, 0, 0.00005, 0.0, 0.0, &n, &vectors) != PK_ERROR_no_errors)
        return result;
    // Points are added behind those already in the list. They are copies, so the kernel's array
    // can be released right after the loop.
    for (int i = 0; i < n; ++i) points.push(new QVPosition(MDLToPosition(vectors[i])));
    PK_MEMORY_free(vectors);
    if (n > 0) result.SetValue(1);
    return result;
}
