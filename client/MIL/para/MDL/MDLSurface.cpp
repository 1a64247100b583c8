/*
 * Reads, evaluates, copies and deletes kernel surfaces through the handle's tag. The plane, torus
 * and sphere readers first go through GetType and then ask the kernel for the matching standard
 * form, while the cone reader uses the raw surface code. EvalAtPoint chains the point queries:
 * GetParam calls GetClosestPoint to see whether the position lies on the surface, and EvalAtPos
 * then works at the parameters found. Where a surface normal is reported, global mode switch 3
 * decides its sign, read afresh on each call. Callers need both the status and the value, since an
 * inapplicable question can end without a reported failure.
 */
#include "MIL/para/MDL/MDLSurface.h"

#include <algorithm>
#include <memory>

#include "MIL/para/MDL/MDLReport.h"

#define MDL_SOURCE_FILE MDL_SOURCE_PATH("MDLSurface")

namespace {

// The old-style type code of a surface (4001 plane ... 4005 torus, 4006 B-surface, ...).
PK_ERROR_code_t AskSurfaceCode(int surface, int* code) {
    int type = 0;
    int ifail = 0;
    double data[KI_DESCRIPTION_SIZE];
    // OUTSUR takes its arguments by address and writes the surface data as well, so the array must
    // be there although only the type code is used.
    OUTSUR(&surface, &type, data, &ifail);
    // The caller's code is written only on success. The raw failure number is returned as the
    // error code, which callers here only compare with PK_ERROR_no_errors.
    if (ifail != 0) return ifail;
    *code = type;
    return PK_ERROR_no_errors;
}

int TypeOfCode(int code) {
    switch (code) {
        case KI_surf_plane_c: return MIL_SURFACE_PLANE;
        // Cylinders and cones share one public type, a cylinder being a cone of half angle 0.
        // GetConeParams therefore has to look at the raw code to tell them apart.
        case KI_surf_cylinder_c:
        case KI_surf_cone_c: return MIL_SURFACE_CONE;
        case KI_surf_sphere_c: return MIL_SURFACE_SPHERE;
        case KI_surf_torus_c: return MIL_SURFACE_TORUS;
        default: return MIL_SURFACE_OTHER;
    }
}

// Expands distinct knots by their multiplicities into a new array of exactly `count` entries
// (cut, or padded with the last knot, when the kernel's multiplicities add up differently).
double* ExpandKnots(const double* knot, const int* mult, int nKnots, int count) {
    // The caller owns the array and releases it with delete[]. A count of zero or less still gets
    // one entry, so the pointer is never null.
    double* out = new double[count > 0 ? count : 1];
    int k = 0;
    // Knots {0, 1} with multiplicities {4, 4} and count 8 give 0,0,0,0,1,1,1,1. Both loops test k,
    // so multiplicities adding up to more than count cannot write past the end.
    for (int i = 0; i < nKnots && k < count; ++i)
        for (int m = 0; m < mult[i] && k < count; ++m) out[k++] = knot[i];
    // With count 8 and only 6 knots written, entries 6 and 7 repeat entry 5. If nothing was
    // written, the first entry becomes 0 and the rest copy it.
    for (; k < count; ++k) out[k] = k > 0 ? out[k - 1] : 0.0;
    return out;
}

}  // namespace

MILResult<MDLEntity> MDLSurface::GetEntity() const {
    MILResult<MDLEntity> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    result.SetValue(MDLEntity(GetTag()));
    return result;
}

MILResult<MDLSurface> MDLSurface::Copy() const {
    MILResult<MDLSurface> result;
    PK_ENTITY_t copy = PK_ENTITY_null;
    MDL_KERNEL_ON(GetTag(), PK_ENTITY_copy(GetTag(), &copy), result, "PS API Failure: [ PK_ENTITY_copy in MDLSurface::Copy() ]");
    // The new handle names a separate kernel entity, so deleting one surface does not delete the
    // other.
    result.SetValue(MDLSurface(copy));
    return result;
}

MILResult<int> MDLSurface::GetType(int* type) const {
    MILResult<int> result;
    if (!type) {
        result.SetStatus(MIL_INVALID_INPUT);
        return result;
    }
    int code = 0;
    // The kernel is asked first and the tag tested only on failure, which spares live surfaces a
    // second kernel call.
    if (AskSurfaceCode(GetTag(), &code) != PK_ERROR_no_errors) {
        // A dead handle leaves the type as it was; a live surface the kernel cannot describe is of no
        // known type.
        MDL_REQUIRE_ENTITY(GetTag(), result);
        *type = MIL_SURFACE_UNKNOWN;
        MDL_FAIL(result, "PS\tAPI Failure: [ OUTSUR MDLSurface::GetType() ]", MIL_KERNEL_FAILED);
        return result;
    }
    *type = TypeOfCode(code);
    result.SetValue(1);
    return result;
}

MILResult<int> MDLSurface::GetPlaneParams(QVPosition& origin, QVUnitVector& normal) const {
    MILResult<int> result;
    // The type query answers "Not an Entity" for a dead handle.
    int type = MIL_SURFACE_UNKNOWN;
    MILResult<int> typed = GetType(&type);
    // GetType has already reported its failure, so its result is passed on as it stands and the
    // failure is not reported twice.
    if (typed.GetStatus() != MIL_OK) return typed;
    // Another kind of surface is an expected answer, not a kernel failure: the status says so, no
    // message is sent, and origin and normal keep their values.
    if (type != MIL_SURFACE_PLANE) {
        result.SetStatus(MIL_NOT_APPLICABLE);
        return result;
    }
    PK_PLANE_sf_t sf;
    // The type query has just succeeded on this tag, so the plain macro is enough and no further
    // test for a live entity is made.
    MDL_KERNEL(PK_PLANE_ask(GetTag(), &sf), result, "PS API Failure: [ PK_PLANE_ask in MDLSurface::GetPlaneParams() ]");
    origin = MDLToPosition(sf.basis_set.location);
    normal = MDLToQVVector(sf.basis_set.axis).normalize();
    // Only the normal follows the orientation mode; the origin is the same in both modes.
    if (MDLOrientationMode() == 0) normal = -normal;
    result.SetValue(1);
    return result;
}

MILResult<int> MDLSurface::GetConeParams(QVPosition& origin, double& radius, double& halfAngle,
                                         QVUnitVector& axis) const {
    MILResult<int> result;
    int code = 0;
    // The raw code is used instead of GetType because the two cases below need different kernel
    // calls and structures.
    MDL_KERNEL_ON(GetTag(), AskSurfaceCode(GetTag(), &code), result,
                  "PS API Failure: [ OUTSUR in MDLSurface::GetConeParams() ]");
    if (code == KI_surf_cone_c) {
        PK_CONE_sf_t sf;
        MDL_KERNEL(PK_CONE_ask(GetTag(), &sf), result, "PS API Failure: [ PK_CONE_ask in MDLSurface::GetConeParams() ]");
        origin = MDLToPosition(sf.basis_set.location);
        axis = MDLToQVVector(sf.basis_set.axis).normalize();
        radius = sf.radius;
        halfAngle = sf.semi_angle;
    } else if (code == KI_surf_cylinder_c) {
        PK_CYL_sf_t sf;
        MDL_KERNEL(PK_CYL_ask(GetTag(), &sf), result, "PS API Failure: [ PK_CYL_ask in MDLSurface::GetConeParams() ]");
        origin = MDLToPosition(sf.basis_set.location);
        axis = MDLToQVVector(sf.basis_set.axis).normalize();
        radius = sf.radius;
        // The kernel's cylinder form has no angle, so the zero is supplied here and callers can
        // treat both kinds alike.
        halfAngle = 0.0;
    } else {
        result.SetStatus(MIL_NOT_APPLICABLE);
        return result;
    }
    result.SetValue(1);
    return result;
}

MILResult<int> MDLSurface::GetTorusParams(QVPosition& centre, double& majorRadius, double& minorRadius,
                                          QVUnitVector& axis) const {
    MILResult<int> result;
    // The type query answers "Not an Entity" for a dead handle.
    int type = MIL_SURFACE_UNKNOWN;
    MILResult<int> typed = GetType(&type);
    if (typed.GetStatus() != MIL_OK) return typed;
    if (type != MIL_SURFACE_TORUS) {
        result.SetStatus(MIL_NOT_APPLICABLE);
        return result;
    }
    PK_TORUS_sf_t sf;
    MDL_KERNEL(PK_TORUS_ask(GetTag(), &sf), result, "PS API Failure: [ PK_TORUS_ask in MDLSurface::GetTorusParams() ]");
    centre = MDLToPosition(sf.basis_set.location);
    // The axis is reported as the kernel gives it, whatever the orientation mode, as it is in
    // GetConeParams.
    axis = MDLToQVVector(sf.basis_set.axis).normalize();
    majorRadius = sf.major_radius;
    minorRadius = sf.minor_radius;
    result.SetValue(1);
    return result;
}

MILResult<int> MDLSurface::GetSphereParams(QVPosition& centre, double& radius) const {
    MILResult<int> result;
    // The type query answers "Not an Entity" for a dead handle.
    int type = MIL_SURFACE_UNKNOWN;
    MILResult<int> typed = GetType(&type);
    if (typed.GetStatus() != MIL_OK) return typed;
    if (type != MIL_SURFACE_SPHERE) {
        result.SetStatus(MIL_NOT_APPLICABLE);
        return result;
    }
    PK_SPHERE_sf_t sf;
    MDL_KERNEL(PK_SPHERE_ask(GetTag(), &sf), result,
               "PS API Failure: [ PK_SPHERE_ask in MDLSurface::GetSphereParams() ]");
    centre = MDLToPosition(sf.basis_set.location);
    radius = sf.radius;
    result.SetValue(1);
    return result;
}

MILResult<int> MDLSurface::GetBSurfParams(int& uOrder, int& vOrder, int& uVertexCount, int& vVertexCount,
                                          int& uPeriodic, int& vPeriodic, int& vertexDim, int& uKnotCount,
                                          double*& uKnots, int& vKnotCount, double*& vKnots, int& poleCount,
                                          QVPosition*& poles, double*& weights) const {
    MILResult<int> result;
    // Set before the kernel call so that both flags are defined even when it fails. The other
    // outputs are not touched in that case.
    uPeriodic = 0;
    vPeriodic = 0;
    PK_BSURF_sf_t sf;
    MDL_KERNEL_ON(GetTag(), PK_BSURF_ask(GetTag(), &sf), result,
               "PS\tAPI Failure: [ PK_BSURF_ask in MDLSurface::GetBSurfParams() ]");
    // Order is degree plus one: a cubic direction has degree 3 and order 4.
    uOrder = sf.u_degree + 1;
    vOrder = sf.v_degree + 1;
    uVertexCount = sf.n_u_vertices;
    vVertexCount = sf.n_v_vertices;
    uPeriodic = sf.is_u_periodic ? 1 : 0;
    vPeriodic = sf.is_v_periodic ? 1 : 0;
    vertexDim = sf.vertex_dim;
    // The full knot vector has one entry per vertex plus the order, so 4 vertices of order 4 need
    // 8 knots. This is the length ExpandKnots fills, not the kernel's number of distinct knots.
    uKnotCount = uVertexCount + uOrder;
    vKnotCount = vVertexCount + vOrder;
    // Negative counts are clamped to zero so that two of them cannot multiply into a positive pole
    // count.
    poleCount = std::max(uVertexCount, 0) * std::max(vVertexCount, 0);

    // Arrays are built only for vertices of four components. The caller then owns all four and
    // releases them with delete[]; the extra entry for an empty surface keeps each pointer valid.
    if (sf.vertex_dim == 4) {
        uKnots = ExpandKnots(sf.u_knot, sf.u_knot_mult, sf.n_u_knots, uKnotCount);
        vKnots = ExpandKnots(sf.v_knot, sf.v_knot_mult, sf.n_v_knots, vKnotCount);
        poles = new QVPosition[poleCount > 0 ? poleCount : 1];
        weights = new double[poleCount > 0 ? poleCount : 1];
        for (int i = 0; i < poleCount; ++i) {
            // Rational vertices are stored multiplied by their weight: (2, 4, 6, 2) becomes the
            // pole (1, 2, 3) with weight 2. A zero weight skips the division and keeps the
            // coordinates as stored. Non-rational vertices get weight 1.
            const double* h = sf.vertex + 4 * i;
            const double w = sf.is_rational ? h[3] : 1.0;
            weights[i] = w;
            poles[i] = (sf.is_rational && w != 0.0) ? QVPosition(h[0] / w, h[1] / w, h[2] / w)
                                                    : QVPosition(h[0], h[1], h[2]);
        }
        result.SetValue(1);
    } else {
        // The orders and counts above are already set in this case, so a caller must test the
        // pointers or the value before reading any array.
        uKnots = nullptr;
        vKnots = nullptr;
        poles = nullptr;
        weights = nullptr;
    }
    // These arrays were allocated by the kernel and go back to its own allocator. Both branches
    // reach this point, and the caller's arrays hold copies, so nothing returned points into them.
    PK_MEMORY_free(sf.vertex);
    PK_MEMORY_free(sf.u_knot_mult);
    PK_MEMORY_free(sf.v_knot_mult);
    PK_MEMORY_free(sf.u_knot);
    PK_MEMORY_free(sf.v_knot);
    return result;
}

MILResult<int> MDLSurface::Evaluate(double u, double v, int uDerivs, int vDerivs, QVPosition& position,
                                    QVVector* derivatives, QVVector* normal) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    const int mode = MDLOrientationMode();
    // The kernel fills a full rectangle of derivatives: uDerivs 2 and vDerivs 1 give 3 * 2 = 6
    // entries. A caller passing a derivatives array must provide room for that many, the position
    // included.
    const int count = (std::max(uDerivs, 0) + 1) * (std::max(vDerivs, 0) + 1);
    std::unique_ptr<PK_VECTOR_t[]> p(new PK_VECTOR_t[count]);
    PK_VECTOR_t kernelNormal;
    PK_UV_t uv;
    uv.param[0] = u;
    uv.param[1] = v;
    MDL_KERNEL(PK_SURF_eval_with_normal(GetTag(), uv, uDerivs, vDerivs, PK_LOGICAL_false, p.get(), &kernelNormal),
               result, "PS API Failure: [ PK_SURF_eval_with_normal in MDLSurface::Evaluate() ]");
    position = MDLToPosition(p[0]);
    if (derivatives) {
        // Entry 0 repeats the position as a vector, so the caller's indices match the kernel's
        // layout.
        for (int i = 0; i < count; ++i) derivatives[i] = MDLToQVVector(p[i]);
        // The first partial derivatives follow the reported orientation: d/du at entry 1 and
        // d/dv at entry uDerivs + 1 of the kernel's layout.
        if (mode == 0) {
            // With uDerivs 2, d/du is entry 1 and d/dv is entry 3. The tests on the derivative
            // counts keep the sign change away from entries that were not asked for.
            if (uDerivs >= 1) derivatives[1] = -derivatives[1];
            if (vDerivs >= 1) derivatives[uDerivs + 1] = -derivatives[uDerivs + 1];
        }
    }
    if (normal) {
        QVVector n = MDLToQVVector(kernelNormal).normalize();
        *normal = mode == 0 ? -n : n;
    }
    result.SetValue(1);
    return result;
}

MILResult<int> MDLSurface::Evaluate(double u, double v, QVPosition& position, QVUnitVector& normal) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    // With no derivatives requested the kernel writes just the position, so one entry is enough.
    PK_VECTOR_t p[1];
    PK_VECTOR_t kernelNormal;
    PK_UV_t uv;
    uv.param[0] = u;
    uv.param[1] = v;
    MDL_KERNEL(PK_SURF_eval_with_normal(GetTag(), uv, 0, 0, PK_LOGICAL_false, p, &kernelNormal), result,
               "PS API Failure: [ PK_SURF_eval_with_normal in MDLSurface::Evaluate() ]");
    position = MDLToPosition(p[0]);
    normal = MDLToQVVector(kernelNormal).normalize();
    if (MDLOrientationMode() == 0) normal = -normal;
    result.SetValue(1);
    return result;
}

MILResult<int> MDLSurface::EvaluatePositions(const double* us, int uCount, const double* vs, int vCount,
                                             QVPosition* positions) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    // Widened before multiplying: a grid of 50000 by 50000 has 2.5 billion points, more than a
    // 32-bit int can hold.
    const std::size_t count = static_cast<std::size_t>(std::max(uCount, 0)) * static_cast<std::size_t>(std::max(vCount, 0));
    std::unique_ptr<PK_VECTOR_t[]> p(new PK_VECTOR_t[count > 0 ? count : 1]);
    MDL_KERNEL(PK_SURF_eval_grid(GetTag(), uCount, us, vCount, vs, 0, 0, PK_LOGICAL_false, p.get()), result,
               "PS API Failure: [ PK_SURF_eval_grid in MDLSurface::EvaluatePositions() ]");
    // The points keep the kernel's grid order, and positions must have room for uCount * vCount of
    // them. It is written only after the whole grid has been evaluated.
    for (std::size_t k = 0; k < count; ++k) positions[k] = MDLToPosition(p[k]);
    result.SetValue(1);
    return result;
}

MILResult<int> MDLSurface::Evaluate(double u, double v, QVVector& derivativeU, QVVector& derivativeV,
                                    QVPosition& position, QVUnitVector& normal) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    // One derivative each way gives 2 * 2 entries: position, d/du, d/dv and the mixed derivative.
    // The last is not returned, but the kernel still needs room for it.
    PK_VECTOR_t p[4];
    PK_VECTOR_t kernelNormal;
    PK_UV_t uv;
    uv.param[0] = u;
    uv.param[1] = v;
    MDL_KERNEL(PK_SURF_eval_with_normal(GetTag(), uv, 1, 1, PK_LOGICAL_false, p, &kernelNormal), result,
               "PS API Failure: [ PK_SURF_eval_with_normal in MDLSurface::Evaluate() ]");
    position = MDLToPosition(p[0]);
    derivativeU = MDLToQVVector(p[1]);
    derivativeV = MDLToQVVector(p[2]);
    normal = MDLToQVVector(kernelNormal).normalize();
    if (MDLOrientationMode() == 0) {
        derivativeU = -derivativeU;
        derivativeV = -derivativeV;
        normal = -normal;
    }
    result.SetValue(1);
    return result;
}

MILResult<int> MDLSurface::EvalAtPos(double u, double v, QVVector& direction1, double& curvature1,
                                     QVVector& direction2, double& curvature2, QVUnitVector& normal) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_UV_t uv;
    uv.param[0] = u;
    uv.param[1] = v;
    PK_VECTOR_t n, d1, d2;
    double k1 = 0.0, k2 = 0.0;
    MDL_KERNEL(PK_SURF_eval_curvature(GetTag(), uv, &n, &d1, &d2, &k1, &k2), result,
               "PS API Failure: [ PK_SURF_eval_curvature in MDLSurface::EvalAtPos() ]");
    // The outputs are written only after the kernel call has succeeded, so a failure leaves the
    // caller's values as they were.
    direction1 = MDLToQVVector(d1);
    direction2 = MDLToQVVector(d2);
    curvature1 = k1;
    curvature2 = k2;
    normal = QVUnitVector(MDLToQVVector(n));
    if (MDLOrientationMode() == 0) normal = -normal;
    result.SetValue(1);
    return result;
}

MILResult<int> MDLSurface::EvalAtPoint(const QVPosition& position, QVVector& direction1, double& curvature1,
                                       QVVector& direction2, double& curvature2, QVUnitVector& normal) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    double uv[2];
    MILResult<int> param = GetParam(position, uv);
    // A position off the surface returns here with GetParam's value of 0 and no curvature outputs
    // written, so a good status alone does not mean they were filled.
    if (param.GetStatus() != MIL_OK || param.GetValue() == 0) return param;
    MILResult<int> evaluated = EvalAtPos(uv[0], uv[1], direction1, curvature1, direction2, curvature2, normal);
    if (evaluated.GetStatus() != MIL_OK) return evaluated;
    result.SetValue(1);
    return result;
}

MILResult<int> MDLSurface::GetClosestPoint(const QVPosition& position, QVPosition& closest) const {
    MILResult<int> result;
    PK_GEOM_range_vector_o_t options;
    PK_GEOM_range_vector_o_m(options);
    PK_range_result_t found = PK_range_result_not_found_c;
    PK_range_1_r_t range;
    MDL_KERNEL_ON(GetTag(), PK_GEOM_range_vector(GetTag(), MDLToVector(position), &options, &found, &range), result,
               "PS API Failure: [ PK_GEOM_range_vector in MDLSurface::GetClosestPoint() ]");
    // Finding no nearest point is not reported as a failure: the result goes back without a value
    // and closest is left alone.
    if (found != PK_range_result_found_c) return result;
    closest = MDLToPosition(range.end.vector);
    result.SetValue(1);
    return result;
}

MILResult<int> MDLSurface::GetParam(const QVPosition& position, double uv[2]) const {
    MILResult<int> result;
    if (!uv) {
        result.SetStatus(MIL_INVALID_INPUT);
        return result;
    }
    // Cleared first, so a failed query or a position off the surface leaves zeros. As (0, 0) can
    // also be a real parameter pair, callers must go by the value, not by uv.
    uv[0] = 0.0;
    uv[1] = 0.0;
    // The nearest-point query answers "Not an Entity" for a dead handle.
    QVPosition closest;
    MILResult<int> nearest = GetClosestPoint(position, closest);
    if (nearest.GetStatus() != MIL_OK) return nearest;
    // Only a position on the surface has parameters.
    if (nearest.GetValue() != 1 || !(closest == position)) return result;
    PK_UV_t found;
    // Reached only for a position that matched its nearest point, because parameters of any other
    // point would describe a different place on the surface.
    MDL_KERNEL(PK_SURF_parameterise_vector(GetTag(), MDLToVector(position), &found), result,
               "PS API Failure: [ PK_SURF_parameterise_vector in MDLSurface::GetParam() ]");
    uv[0] = found.param[0];
    uv[1] = found.param[1];
    result.SetValue(1);
    return result;
}

MILResult<int> MDLSurface::GetUVRange(QVParBox& box) const {
    MILResult<int> result;
    PK_UVBOX_t uvbox;
    MDL_KERNEL_ON(GetTag(), PK_SURF_ask_uvbox(GetTag(), &uvbox), result,
               "PS API Failure: [ PK_SURF_ask_uvbox in MDLSurface::GetUVRange() ]");
    // The kernel orders the box as low u, low v, high u, high v, so each interval takes entries
    // two apart: {0, 1, 5, 3} gives u from 0 to 5 and v from 1 to 3.
    box = QVParBox(QVInterval(uvbox.param[0], uvbox.param[2]), QVInterval(uvbox.param[1], uvbox.param[3]));
    result.SetValue(1);
    return result;
}

// The plain int leaves no room for a status: 0 means either not periodic or failed, and only the
// reported message tells them apart. The local result exists just to serve MDL_FAIL.
int MDLSurface::IsPeriodic_U() const {
    MILResult<int> result;
    if (!MDLIsEntity(GetTag())) {
        MDL_FAIL(result, MIL_TEXT_NOT_AN_ENTITY, MIL_NOT_AN_ENTITY);
        return 0;
    }
    PK_PARAM_sf_t params[2];
    if (PK_SURF_ask_params(GetTag(), params) != PK_ERROR_no_errors) {
        MDL_FAIL(result, "PS API Failure: [ PK_SURF_ask_params in MDLSurface::IsPeriodic_U() ]", MIL_KERNEL_FAILED);
        return 0;
    }
    // The kernel describes both directions in one call: entry 0 is u, and IsPeriodic_V reads entry
    // 1 for v.
    return params[0].periodic == PK_PARAM_periodic_yes_c ? 1 : 0;
}

int MDLSurface::IsPeriodic_V() const {
    MILResult<int> result;
    if (!MDLIsEntity(GetTag())) {
        MDL_FAIL(result, MIL_TEXT_NOT_AN_ENTITY, MIL_NOT_AN_ENTITY);
        return 0;
    }
    PK_PARAM_sf_t params[2];
    if (PK_SURF_ask_params(GetTag(), params) != PK_ERROR_no_errors) {
        MDL_FAIL(result, "PS API Failure: [ PK_SURF_ask_params in MDLSurface::IsPeriodic_V() ]", MIL_KERNEL_FAILED);
        return 0;
    }
    return params[1].periodic == PK_PARAM_periodic_yes_c ? 1 : 0;
}

MILResult<int> MDLSurface::DeleteSurf() {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    // The kernel takes an array of tags, so the tag is copied into a local whose address can serve
    // as an array of one.
    const PK_ENTITY_t tag = GetTag();
    MDL_KERNEL(PK_ENTITY_delete(1, &tag), result, "PS API Failure: [ PK_ENTITY_delete in MDLSurface::DeleteSurf() ]");
    // Cleared only after the deletion succeeded; on failure the handle still names the surface.
    // Other handles with the same tag are not changed and no longer name a live entity.
    SetTag(PK_ENTITY_null);
    result.SetValue(1);
    return result;
}
