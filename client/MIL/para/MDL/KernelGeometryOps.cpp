/*
 * Wraps kernel calls that make, query, change, delete or save geometry, so that callers deal in
 * the library's value types and integer tags. The creators share one course: fill a standard form
 * through SetPosition and SetVector, call the kernel, and return the new tag only when no error is
 * reported. The sweep and the face export build temporary entities and delete them before
 * returning. Nothing is remembered between calls.
 */
#include "MIL/para/MDL/KernelGeometryOps.h"

#include <cstring>

#include "MIL/para/MDL/MDLReport.h"
#include "geometry/QVTolerance.h"
#include "pk/api/pk.h"
#include "pk/api/pk_oldstyle.h"
#include "pk/api/pk_sweep.h"

namespace {

void SetVector(double (&coord)[3], const QVVector& v) {
    for (int i = 0; i < 3; ++i) coord[i] = v[i];
}

void SetPosition(double (&coord)[3], const QVPosition& p) {
    for (int i = 0; i < 3; ++i) coord[i] = p[i];
}

}  // namespace

int CreateLineEntity(const QVPosition& location, const QVVector& direction) {
    PK_LINE_sf_t sf;
    SetPosition(sf.basis_set.location.coord, location);
    // The direction goes to the kernel at the length it was given. Scaling it to a unit vector is
    // up to the caller here, whereas SweepEdgesToSolid normalises its path itself.
    SetVector(sf.basis_set.axis.coord, direction);
    PK_LINE_t line = PK_ENTITY_null;
    return PK_LINE_create(&sf, &line) == PK_ERROR_no_errors ? line : 0;
}

int CreateCircleEntity(const QVPosition& centre, const QVVector& axis, const QVVector& reference, double radius) {
    PK_CIRCLE_sf_t sf;
    SetPosition(sf.basis_set.location.coord, centre);
    SetVector(sf.basis_set.axis.coord, axis);
    SetVector(sf.basis_set.ref_direction.coord, reference);
    sf.radius = radius;
    PK_CIRCLE_t circle = PK_ENTITY_null;
    return PK_CIRCLE_create(&sf, &circle) == PK_ERROR_no_errors ? circle : 0;
}

int CreatePlaneEntity(const QVPosition& location, const QVVector& normal, const QVVector& reference) {
    PK_PLANE_sf_t sf;
    SetPosition(sf.basis_set.location.coord, location);
    SetVector(sf.basis_set.axis.coord, normal);
    SetVector(sf.basis_set.ref_direction.coord, reference);
    PK_PLANE_t plane = PK_ENTITY_null;
    return PK_PLANE_create(&sf, &plane) == PK_ERROR_no_errors ? plane : 0;
}

int CreateSplineThrough(const std::vector<QVPosition>& points) {
    std::vector<PK_VECTOR_t> vectors(points.size());
    for (size_t i = 0; i < points.size(); ++i) SetPosition(vectors[i].coord, points[i]);
    PK_BCURVE_create_spline_o_t options;
    // The macro fills the options with the kernel's defaults. It has to come before the call,
    // since the struct is declared without values.
    PK_BCURVE_create_spline_o_m(options);
    PK_BCURVE_t made = PK_ENTITY_null;
    if (PK_BCURVE_create_spline(static_cast<int>(vectors.size()), vectors.data(), &options, &made, nullptr) !=
        PK_ERROR_no_errors)
        return 0;
    return made;
}

int CreateSolidCylinder(double radius, double height, const QVPosition& location, const QVVector& axis,
                        const QVVector& reference) {
    PK_AXIS2_sf_t basis{};
    SetPosition(basis.location.coord, location);
    SetVector(basis.axis.coord, axis);
    SetVector(basis.ref_direction.coord, reference);
    PK_BODY_t body = PK_ENTITY_null;
    if (PK_BODY_create_solid_cyl(radius, height, &basis, &body) != PK_ERROR_no_errors) return 0;
    return body;
}

int GetEntityIdentifier(int tag) {
    int identifier = 0;
    if (tag == 0 || PK_ENTITY_ask_identifier(tag, &identifier) != PK_ERROR_no_errors) return 0;
    return identifier;
}

int GetKernelVersion(int& major, int& minor, int& build) {
    // Cleared before the query, so a failure leaves three zeros and not the caller's old numbers.
    major = minor = build = 0;
    PK_SESSION_kernel_version_t version;
    if (PK_SESSION_ask_kernel_version(&version) != PK_ERROR_no_errors) return 0;
    major = version.major_version;
    minor = version.minor_version;
    build = version.build;
    return 1;
}

int MakeIsoparamCurve(int surface, double value, int direction) {
    PK_CURVE_t curve = PK_ENTITY_null;
    // Any direction other than 0 takes the constant-v branch, not just 1.
    const PK_ERROR_code_t err = direction == 0 ? PK_SURF_make_curve_u_isoparam(surface, value, &curve)
                                               : PK_SURF_make_curve_v_isoparam(surface, value, &curve);
    return err == PK_ERROR_no_errors ? curve : 0;
}

void DeleteLiveEntity(int tag) {
    // This test lets callers pass tags that are null or already gone, which the clean-up of
    // SweepEdgesToSolid relies on.
    if (!MDLIsEntity(tag)) return;
    PK_ENTITY_t dead = tag;
    PK_ENTITY_delete(1, &dead);
}

int OffsetBodyFaces(int body, double distance) {
    const int zero = 0;
    const double tolerance = QV_RESABS;
    int state = 0;
    // Starts at a failure value: if the kernel leaves it unwritten, the offset does not count as
    // done.
    int ifail = 1;
    OFFABY(&body, &distance, &zero, &zero, &zero, &zero, &tolerance, &zero, &zero, &state, &ifail);
    // A zero ifail is not enough; the offset state has to be ok as well.
    return ifail == 0 && state == KI_offset_state_ok_c ? 1 : 0;
}

int SweepEdgesToSolid(const std::vector<int>& edges, const QVVector& path) {
    if (edges.empty()) return 0;
    std::vector<PK_EDGE_t> kernelEdges(edges.begin(), edges.end());
    PK_BODY_t profile = PK_ENTITY_null;
    if (PK_EDGE_make_wire_body(static_cast<int>(kernelEdges.size()), kernelEdges.data(), nullptr, &profile,
                               nullptr) != PK_ERROR_no_errors) {
        return 0;
    }
    PK_LINE_sf_t line;
    line.basis_set.location = {{0.0, 0.0, 0.0}};
    // The line gets a unit axis, so its parameter measures length and the interval alone sets the
    // rail's extent. For the path (0, 0, 10) the axis is (0, 0, 1) and the interval runs from 0 to
    // 10.
    const QVUnitVector along = normalise(path);
    line.basis_set.axis = {{along.x(), along.y(), along.z()}};
    PK_LINE_t axis = PK_ENTITY_null;
    PK_BODY_t rail = PK_ENTITY_null;
    PK_BODY_made_r_t made{};
    int solid = 0;
    if (PK_LINE_create(&line, &axis) == PK_ERROR_no_errors &&
        PK_CURVE_make_wire_body(axis, {{0.0, path.len()}}, &rail) == PK_ERROR_no_errors) {
        PK_BODY_make_swept_body_o_t options;
        PK_BODY_make_swept_body_o_m(options);
        // The call may return without an error and still report a bad local status, so the body is
        // taken only when both are good.
        if (PK_BODY_make_swept_body(profile, rail, 0, &options, &made) == PK_ERROR_no_errors &&
            made.status == PK_local_status_ok_c) {
            solid = made.body;
        }
    }
    // Reached on success and on failure alike. Whatever was not made still has a null tag and is
    // passed over.
    DeleteLiveEntity(profile);
    DeleteLiveEntity(rail);
    // The rail's edge holds a copy of the axis line: the line itself is deleted too.
    DeleteLiveEntity(axis);
    return solid;
}

int SaveFaceAsPart(const QVFace& face, const char* fileName) {
    if (!fileName || !MDLIsEntity(face.GetTag())) return 0;
    const PK_FACE_t faces[1] = {face.GetTag()};
    PK_BODY_t sheet = PK_ENTITY_null;
    if (PK_FACE_make_sheet_body(1, faces, &sheet) != PK_ERROR_no_errors || sheet == PK_ENTITY_null) return 0;
    const int length = static_cast<int>(std::strlen(fileName));
    // A writable copy with its terminator, because key.data() is handed over as a plain char
    // pointer. The length passed leaves the terminator out: "lid" gives length 3 and a buffer of
    // 4.
    std::vector<char> key(fileName, fileName + length + 1);
    const int textParameter = KI_param_transmit_text_c;
    int ifail = 0;
    SESTPA(&sheet, &textParameter, &ifail);
    // Zero means written, so starting at 1 makes an unwritten code count as a failure.
    int saved = 1;
    SAVMOD(&sheet, &length, key.data(), &saved);
    // The sheet was made only to be written.
    PK_ENTITY_delete(1, &sheet);
    return saved == 0 ? 1 : 0;
}
