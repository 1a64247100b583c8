// The modelling-operations object: its process-wide instance and the creation of curves and
// surfaces.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "geometry/QVTolerance.h"

using namespace modelops;

namespace {
// Sits in an unnamed namespace, so other translation units can reach this object only through the
// reference that TheModelOps returns.
QVModelOps g_modelOps;
}  // namespace

// Each call refers to the same static object, so the caller neither owns it nor deletes it.
QVModelOps& TheModelOps() { return g_modelOps; }

// The end point only supplies a direction. A Parasolid line is unbounded, so the result is not
// trimmed to the stretch between the two points.
QVCurve QVModelOps::CreateLine(const QVPosition& start, const QVPosition& end) {
    // Points that coincide within kPosEps define no direction, so they are answered with a null
    // curve before the kernel is asked.
    if (POSEQ(start, end, kPosEps)) return QVCurve();
    const QVVector d = end - start;
    // The failure code starts non-zero, so only a call that writes 0 into it counts as a success.
    int curve = 0, ifail = 1;
    CRLICU(start.get_coords(), d.get_coords(), &curve, &ifail);
    return ifail == 0 ? QVCurve(curve) : QVCurve();
}

QVCurve QVModelOps::CreateCircle(const QVPosition& centre, const QVUnitVector& axis, double radius) {
    // A null axis or a zero radius is refused here; other values go to the kernel, whose failure
    // code decides.
    if (axis == QVNullUnitVector || radius == 0.0) return QVCurve();
    int curve = 0, ifail = 1;
    CRCICU(centre.get_coords(), axis.get_coords(), &radius, &curve, &ifail);
    return ifail == 0 ? QVCurve(curve) : QVCurve();
}

// No argument is tested beforehand: a degenerate axis, direction or radius shows up only as a
// non-zero failure code, which becomes a null curve.
QVCurve QVModelOps::CreateEllipse(const QVPosition& centre, const QVVector& axis, double majorRadius,
                                  const QVVector& majorDirection, double minorRadius) {
    int curve = 0, ifail = 1;
    CRELCU(centre.get_coords(), axis.get_coords(), &majorRadius, majorDirection.get_coords(), &minorRadius, &curve,
           &ifail);
    return ifail == 0 ? QVCurve(curve) : QVCurve();
}

QVCurve QVModelOps::CreateSplineThroughPoints(const QVPosition* points, int n) {
    // A single point passes this test, so it is the kernel that decides whether one position is
    // enough for a spline.
    if (!points || n < 1) return QVCurve();
    std::vector<PK_VECTOR_t> positions(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) positions[static_cast<size_t>(i)] = ToVector(points[i]);
    PK_BCURVE_create_spline_o_t options;
    PK_BCURVE_create_spline_o_m(options);
    PK_BCURVE_t curve = 0;
    double* params = nullptr;
    const PK_ERROR_code_t err = PK_BCURVE_create_spline(n, positions.data(), &options, &curve, &params);
    // The kernel returns the parameters it gave the points in memory that the caller has to free.
    // Only the curve is kept.
    PK_MEMORY_free(params);
    return err == PK_ERROR_no_errors ? QVCurve(curve) : QVCurve();
}

// Builds the full circle, checks that both ends lie on it, approximates the stretch between them
// by a B-curve and checks the ends again on the result. The circle is only a scaffold and is
// deleted on success and on failure alike.
QVCurve QVModelOps::CreateArc(const QVPosition& centre, const QVUnitVector& axis, double radius,
                              const QVPosition& start, const QVPosition& end) {
    PK_CIRCLE_sf_t sf;
    sf.basis_set.location = ToVector(centre);
    sf.basis_set.axis = ToVector(axis);
    // Puts the circle's parameter zero at the start point. With centre (0,0,0), axis z, radius 2
    // and start (2,0,0), an end at (0,2,0) falls at parameter pi/2. The kernel wants this
    // direction square to the axis, so start must lie in the circle's plane.
    sf.basis_set.ref_direction = ToVector(normalise(start - centre));
    sf.radius = radius;
    PK_CIRCLE_t circle = 0;
    if (PK_CIRCLE_create(&sf, &circle) != PK_ERROR_no_errors || circle == 0) return QVCurve();
    QVCurve temporary(circle);
    PK_BCURVE_t arc = 0;
    QVPosition onStart, onEnd;
    PK_INTERVAL_t interval;
    // The order matters: the interval is asked for only once both ends have proved to be their own
    // closest points on the circle. With radius 2, an end 3 from the centre has its closest point
    // at distance 2, so no arc is made.
    bool made = ClosestOnCurve(circle, start, onStart) && onStart == start && ClosestOnCurve(circle, end, onEnd) &&
                onEnd == end && VectorInterval(circle, start, end, interval);
    if (made) {
        PK_CURVE_make_approx_o_t options;
        PK_CURVE_make_approx_o_m(options);
        options.method = 22120;
        options.tolerance = 1e-5;
        made = PK_CURVE_make_approx(circle, interval, &options, &arc, nullptr) == PK_ERROR_no_errors && arc != 0;
    }
    // The circle goes before the outcome is examined, so neither return below leaves it behind.
    DeleteCurveEntity(temporary);
    if (!made) return QVCurve();
    QVCurve result(arc);
    // The curve is an approximation, so passing through the given ends is not guaranteed by its
    // construction. One that misses either end is deleted and not returned.
    if (result.IsPointOnCurve(start).GetValue() == 1 && result.IsPointOnCurve(end).GetValue() == 1) return result;
    DeleteCurveEntity(result);
    return QVCurve();
}

// The output is assigned only on success; after a 0 the caller's plane still holds its earlier
// value.
int QVModelOps::CreatePlane(const QVPosition& point, const QVVector& normal, QVSurface& plane) {
    PK_PLANE_sf_t sf;
    // The arguments carry no reference direction, so the complete placement has to come from
    // MakeAxisPlacement, and its refusal ends the call.
    if (!MakeAxisPlacement(point, normal, sf.basis_set)) return 0;
    PK_PLANE_t made = 0;
    if (PK_PLANE_create(&sf, &made) != PK_ERROR_no_errors || made == 0) return 0;
    plane = QVSurface(made);
    return 1;
}

// The caller gives the whole placement here, reference direction included, so nothing is derived
// or normalised on the way to the kernel.
int QVModelOps::CreateCone(const double* radius, const double* halfAngle, const QVPosition& location,
                           const QVVector& axis, const QVVector& refDirection, QVSurface& cone) {
    if (!radius || !halfAngle) return 0;
    PK_CONE_sf_t sf;
    sf.basis_set.location = ToVector(location);
    sf.basis_set.axis = ToVector(axis);
    sf.basis_set.ref_direction = ToVector(refDirection);
    sf.radius = *radius;
    // Passed on unchanged, so the angle must already be in radians, as the kernel expects.
    sf.semi_angle = *halfAngle;
    PK_CONE_t made = 0;
    const PK_ERROR_code_t err = PK_CONE_create(&sf, &made);
    // Unlike the plane and cylinder calls, a failure also overwrites the output, with a surface of
    // tag 0.
    cone = QVSurface(err == PK_ERROR_no_errors ? made : 0);
    return err == PK_ERROR_no_errors ? 1 : 0;
}

int QVModelOps::CreateCylinder(double radius, const QVPosition& location, const QVVector& axis,
                               QVSurface& cylinder) {
    PK_CYL_sf_t sf;
    // As for a plane, only a point and an axis are given, and a failed placement leaves the output
    // untouched.
    if (!MakeAxisPlacement(location, axis, sf.basis_set)) return 0;
    sf.radius = radius;
    PK_CYL_t made = 0;
    if (PK_CYL_create(&sf, &made) != PK_ERROR_no_errors || made == 0) return 0;
    cylinder = QVSurface(made);
    return 1;
}

namespace {

// The coordinate axis a unit vector runs along (0, 1, 2); -1 when it runs along none.
int CoordinateAxis(const PK_VECTOR_t& d) {
    // The sign is ignored, so (0,0,-1) gives 2. For a unit vector the squares add up to 1, so at
    // most one component can pass, and the other two are then below about 1.4e-6.
    for (int k = 0; k < 3; ++k)
        if (std::fabs(d.coord[k]) > 1.0 - 1e-12) return k;
    return -1;
}

// The piece of the plane inside the box, as the plane's parameter box, when one of the plane's
// parameter directions runs along a coordinate axis: the other then runs square to that axis, and the
// piece is the rectangle of the stretch of the box's height along the axis by the stretch of the line
// through the plane's origin, along the other direction, inside the box's cross-section. False when
// neither direction runs along an axis, the plane misses the box or only touches it, or the piece
// reaches past the plane's own parameter range.
bool PlaneRectangleInBox(const QVSurface& plane, const QVBox& box, PK_UVBOX_t& rect) {
    PK_PLANE_sf_t sf;
    PK_UVBOX_t range;
    if (PK_PLANE_ask(plane.GetTag(), &sf) != PK_ERROR_no_errors ||
        PK_SURF_ask_uvbox(plane.GetTag(), &range) != PK_ERROR_no_errors)
        return false;
    const PK_AXIS2_sf_t& b = sf.basis_set;
    const PK_VECTOR_t r = b.ref_direction;
    // The second parameter direction is the cross product of the plane's axis and its reference
    // direction: axis (0,0,1) with reference (1,0,0) gives (0,1,0).
    const PK_VECTOR_t v = {{b.axis.coord[1] * r.coord[2] - b.axis.coord[2] * r.coord[1],
                            b.axis.coord[2] * r.coord[0] - b.axis.coord[0] * r.coord[2],
                            b.axis.coord[0] * r.coord[1] - b.axis.coord[1] * r.coord[0]}};
    // e: the parameter direction along axis k; d: the other one.
    int k = CoordinateAxis(r);
    const bool uAlongAxis = k >= 0;
    // The v direction is tried only when u runs along no axis. When both do, u serves as e and v
    // is the direction that gets clipped.
    if (!uAlongAxis) k = CoordinateAxis(v);
    if (k < 0) return false;
    const PK_VECTOR_t& e = uAlongAxis ? r : v;
    const PK_VECTOR_t& d = uAlongAxis ? v : r;
    const QVPosition lo = box.low(), hi = box.high();
    const double l[3] = {lo.x(), lo.y(), lo.z()}, h[3] = {hi.x(), hi.y(), hi.z()};
    const double* o = b.location.coord;
    // Grows with the box, so that large models are not judged by a fixed length: a box of 1 by 1
    // by 1 gives 1e-6 * 4 = 4e-6.
    const double margin = 1e-6 * (1.0 + std::fabs(h[0] - l[0]) + std::fabs(h[1] - l[1]) + std::fabs(h[2] - l[2]));
    // Along e: the box's stretch on axis k.
    const double s1 = (e.coord[k] > 0.0 ? 1.0 : -1.0) * (l[k] - o[k]), s2 = (e.coord[k] > 0.0 ? 1.0 : -1.0) * (h[k] - o[k]);
    // Along d: the line o + t d clipped to the box on the other two axes.
    double t0 = -std::numeric_limits<double>::infinity(), t1 = std::numeric_limits<double>::infinity();
    // Each pass narrows the range t0 to t1. Since d is a unit vector square to axis k, at least
    // one of the two other axes limits it, so the starting infinities do not survive.
    for (int c = 0; c < 3; ++c) {
        if (c == k) continue;
        // The line keeps a constant coordinate on this axis, and dividing by d would be
        // meaningless. It either lies inside the box by more than the margin, and sets no limit on
        // t, or the plane misses or merely touches the box.
        if (std::fabs(d.coord[c]) < 1e-12) {
            if (!(o[c] > l[c] + margin && o[c] < h[c] - margin)) return false;
            continue;
        }
        // Parameters at which the line crosses the two box faces on this axis. From origin 0 with
        // d = 0.5, a box from 1 to 3 gives 2 and 6; a negative d swaps them, hence the min and max
        // below.
        const double a = (l[c] - o[c]) / d.coord[c], z = (h[c] - o[c]) / d.coord[c];
        t0 = std::max(t0, std::min(a, z));
        t1 = std::min(t1, std::max(a, z));
    }
    // Crossings that do not overlap make t1 smaller than t0 and fail here. Written as negated
    // comparisons, the tests also turn away a NaN.
    if (!(t1 - t0 > margin) || !(std::fabs(s2 - s1) > margin)) return false;
    // When e points down the axis the two ends come out swapped: origin 0, box 2 to 5 and e
    // negative give -2 and -5, which become the range -5 to -2.
    const double eLow = std::min(s1, s2), eHigh = std::max(s1, s2);
    // The box is laid out as u low, v low, u high, v high, so which slots take the axis stretch
    // depends on which direction runs along the axis.
    rect.param[0] = uAlongAxis ? eLow : t0;
    rect.param[2] = uAlongAxis ? eHigh : t1;
    rect.param[1] = uAlongAxis ? t0 : eLow;
    rect.param[3] = uAlongAxis ? t1 : eHigh;
    // All four comparisons are strict: a rectangle that just reaches the end of the plane's range
    // is refused too.
    return range.param[0] < rect.param[0] && range.param[1] < rect.param[1] && rect.param[2] < range.param[2] &&
           rect.param[3] < range.param[3];
}

}  // namespace

int QVModelOps::MakeSheetOfPlaneInBox(const QVSurface& plane, const QVBox& box, QVBody& sheet) {
    if (!IsEntity(plane.GetTag())) return 0;
    PK_UVBOX_t rect;
    // Planes that the rectangle test cannot handle, such as one tilted in both parameter
    // directions, end here with the sheet unassigned.
    if (!PlaneRectangleInBox(plane, box, rect)) return 0;
    PK_BODY_t body = 0;
    if (PK_SURF_make_sheet_body(plane.GetTag(), rect, &body) != PK_ERROR_no_errors || body == 0) return 0;
    sheet = QVBody(body);
    return 1;
}

int QVModelOps::MakeSheetFromSurface(QVSurface surface, const QVParBox& box, QVBody& sheet) {
    if (!IsEntity(surface.GetTag())) return 0;
    PK_UVBOX_t uv;
    // The kernel wants both low ends before both high ends: u from 0 to 2 and v from 5 to 7 become
    // 0, 5, 2, 7.
    uv.param[0] = box.u_range().low();
    uv.param[1] = box.v_range().low();
    uv.param[2] = box.u_range().high();
    uv.param[3] = box.v_range().high();
    PK_BODY_t body = 0;
    if (PK_SURF_make_sheet_body(surface.GetTag(), uv, &body) != PK_ERROR_no_errors || body == 0) return 0;
    sheet = QVBody(body);
    return 1;
}

// Works on a copy, so the caller's curve is neither converted nor deleted. From the copy onwards
// each path has to delete whatever the local variable holds.
int QVModelOps::SweepCurve(const QVCurve& curve, const QVVector& path, QVSurface& swept) {
    if (!IsEntity(curve.GetTag())) return 0;
    QVCurve copy = curve.Copy();
    if (copy.IsNull()) return 0;
    PK_CLASS_t cls = 0;
    PK_ENTITY_ask_class(copy.GetTag(), &cls);
    // Curves of these four classes are swept as they are; any other class is first turned into a
    // B-curve over its own interval.
    if (cls != PK_CLASS_line && cls != PK_CLASS_circle && cls != PK_CLASS_ellipse && cls != PK_CLASS_bcurve) {
        PK_INTERVAL_t interval;
        PK_BCURVE_t bcurve = 0;
        PK_LOGICAL_t exact = PK_LOGICAL_false;
        // The interval must be read first because the conversion uses it. A conversion that is not
        // exact is accepted as well, within the tolerance of 0.001.
        const bool converted =
            PK_CURVE_ask_interval(copy.GetTag(), &interval) == PK_ERROR_no_errors &&
            PK_CURVE_make_bcurve(copy.GetTag(), interval, PK_LOGICAL_false, PK_LOGICAL_false, 0.001, &bcurve,
                                 &exact) == PK_ERROR_no_errors &&
            bcurve != 0;
        // The first copy is finished with whether or not the conversion worked. On success the
        // variable takes over the B-curve, so the later deletion covers either case.
        DeleteCurveEntity(copy);
        if (!converted) return 0;
        copy = QVCurve(bcurve);
    }
    PK_SURF_t surf = 0;
    const PK_ERROR_code_t err = PK_CURVE_sweep(copy.GetTag(), ToVector(path), &surf);
    // The profile curve is deleted before the result is tested, so a failed sweep leaves no copy
    // behind.
    DeleteCurveEntity(copy);
    if (err != PK_ERROR_no_errors || surf == 0) return 0;
    swept = QVSurface(surf);
    return 1;
}

// The distance goes to the kernel with its sign, zero included, and the output is assigned only
// when a surface comes back.
int QVModelOps::OffsetSurface(const QVSurface& surface, double distance, QVSurface& offset) {
    if (!IsEntity(surface.GetTag())) return 0;
    PK_SURF_t surf = 0;
    if (PK_SURF_offset(surface.GetTag(), distance, &surf) != PK_ERROR_no_errors || surf == 0) return 0;
    offset = QVSurface(surf);
    return 1;
}

int QVModelOps::ExtendSurface(const void*, const QVSurface& surface, const QVBox& box, QVSurface& extended,
                              const QVSurfaceExtension* extension) {
    if (!IsEntity(surface.GetTag())) return 0;
    // The kernel extends a surface in place, so the work is done on a copy, and that copy becomes
    // the result.
    QVSurface copy = surface.Copy();
    if (copy.IsNull()) return 0;
    PK_SURF_extend_o_t options;
    PK_SURF_extend_o_m(options);
    options.o_t_version = 3;
    // Kind 2 extends by a distance and ignores the box; a null extension or any other kind extends
    // by the box.
    if (extension && extension->kind == 2) {
        options.extension_kind = 22034;
        // Every entry receives the same distance, so the sides cannot be extended by different
        // amounts through this call.
        for (double& d : options.extension_distance) d = extension->distance;
    } else {
        options.extension_kind = 22032;
        const QVPosition lo = box.low(), hi = box.high();
        for (int i = 0; i < 3; ++i) {
            // Low corner first, then high corner: a box from (0,0,0) to (1,2,3) is stored as 0, 0,
            // 0, 1, 2, 3.
            options.extension_box.coord[i] = lo[i];
            options.extension_box.coord[i + 3] = hi[i];
        }
    }
    PK_local_status_t status = 0;
    if (PK_SURF_extend(copy.GetTag(), &options, &status) != PK_ERROR_no_errors) {
        // Nobody else holds the copy yet, so it must be deleted here or it would stay in the
        // session.
        copy.DeleteSurf();
        return 0;
    }
    extended = copy;
    return 1;
}

int QVModelOps::CreateLoftedSurface(const QVTagList& curves, int startCount, int endCount,
                                    const double* startDerivatives, const double* endDerivatives, int periodic,
                                    int resetEnd, int useStart, int useEnd, QVSurface& surface) {
    const int n = curves.GetCount();
    if (n == 0) return 0;
    std::vector<PK_CURVE_t> tags(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) tags[static_cast<size_t>(i)] = curves[i];
    PK_BCURVE_make_bsurf_lofted_o_t options;
    PK_BCURVE_make_bsurf_lofted_o_m(options);
    // The conditions are set in layers, each overriding the one before: the default, periodic,
    // start derivatives, end derivatives and last the reset. Changing this order changes which
    // flag wins.
    options.start_condition = options.end_condition = 18511;
    if (periodic == 1) options.start_condition = options.end_condition = 18510;
    if (useStart == 1) {
        options.start_condition = 18512;
        // The count is in doubles, three for each derivative vector: a startCount of 4 gives 12.
        options.n_start_derivs = 3 * startCount;
        options.start_derivs = startDerivatives;
    }
    // With periodic set and useStart not, the start condition is still 18510, and the end
    // derivatives are ignored.
    if (useEnd == 1 && options.start_condition != 18510) {
        options.end_condition = 18512;
        options.n_end_derivs = 3 * endCount;
        options.end_derivs = endDerivatives;
    }
    // Comes last, so it overrides the end condition set by periodic or useEnd.
    if (resetEnd == 1) options.end_condition = 18511;
    PK_BSURF_t made = 0;
    if (PK_BCURVE_make_bsurf_lofted(n, tags.data(), &options, &made) != PK_ERROR_no_errors || made == 0) return 0;
    surface = QVSurface(made);
    return 1;
}

// The curve itself is changed and no new one is returned, so whoever holds the same tag sees the
// extension.
int QVModelOps::ExtendBCurve(const QVCurve& curve, const void*, int atStart) {
    if (!IsEntity(curve.GetTag())) return 0;
    PK_BCURVE_extend_o_t options;
    PK_BCURVE_extend_o_m(options);
    options.o_t_version = 2;
    // Both ends first get the same settings; the end chosen by atStart is then overwritten below.
    options.start.extension = options.end.extension = 22750;
    options.start.shape = options.end.shape = 23080;
    options.start.value = options.end.value = 0.0;
    options.continuity = 23452;
    // Must be a reference: the three assignments that follow have to land in the options handed to
    // the kernel.
    PK_BCURVE_extend_end_t& changed = atStart ? options.start : options.end;
    changed.extension = 22753;
    changed.shape = 23083;
    changed.value = 0.5;
    int status = 0;
    const PK_ERROR_code_t err = PK_BCURVE_extend(curve.GetTag(), &options, &status);
    // The kernel's answer and its one success status (23073) together make a success.
    return err == PK_ERROR_no_errors && status == 23073 ? 1 : 0;
}

int QVModelOps::MakeBodyForFace(const QVBody&, const QVFace&, QVBody&) { return 0; }
