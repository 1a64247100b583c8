/*
 * Builds small kernel geometry for the tests and measures what is in the session. The builders
 * take positions, fill the kernel's standard forms and return plain integer tags; most start the
 * session first, so a test may call them without preparation. Kernel failures in the builders are
 * recorded as test failures, while the body queries report them by an empty list or by -1. Arrays
 * handed out by the kernel are copied into vectors or read, then freed here, so callers get no
 * kernel memory to release.
 */
#include "ModelOpsFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MilFixtures.h"
#include "pk/api/pk.h"

namespace opstest {

namespace {
PK_VECTOR_t V(const QVPosition& p) { return {{p.x(), p.y(), p.z()}}; }
PK_VECTOR_t V(const QVVector& p) { return {{p.x(), p.y(), p.z()}}; }
// Takes over the kernel array: the values are copied first and the array is then freed, so the
// caller must not use the pointer again. With n = 0 the result is empty.
std::vector<int> Take(int n, int* a) {
    std::vector<int> out(a, a + n);
    PK_MEMORY_free(a);
    return out;
}
}  // namespace

void StartKernel() {
    PK_LOGICAL_t running = PK_LOGICAL_false;
    PK_SESSION_is_running(&running);
    // A session that already runs is kept, with the parts earlier tests left in it.
    if (running) return;
    PK_SESSION_start_o_t options;
    PK_SESSION_start_o_m(options);
    // A failed assertion here only leaves this function; the calling builder still goes on.
    ASSERT_EQ(PK_SESSION_start(&options), PK_ERROR_no_errors);
}

int PartCount() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    PK_SESSION_ask_parts(&n, &parts);
    PK_MEMORY_free(parts);
    return n;
}

int NextTag() { return miltest::NextTag(); }

int LiveEntitiesSince(int from) { return static_cast<int>(miltest::LiveEntitiesSince(from).size()); }

double Amount(int body) {
    PK_TOPOL_eval_mass_props_o_t options;
    PK_TOPOL_eval_mass_props_o_m(options);
    options.mass = PK_mass_no_c;
    double amount = -1.0;
    // Only the amount is requested, so the other four outputs are null. A failure gives -1, which
    // cannot be mistaken for a real area or volume.
    if (PK_TOPOL_eval_mass_props(1, &body, 0.999, &options, &amount, nullptr, nullptr, nullptr, nullptr) !=
        PK_ERROR_no_errors)
        return -1.0;
    return amount;
}

std::vector<int> FacesOf(int body) {
    int n = 0;
    PK_FACE_t* faces = nullptr;
    if (PK_BODY_ask_faces(body, &n, &faces) != PK_ERROR_no_errors) return {};
    return Take(n, faces);
}

std::vector<int> EdgesOf(int body) {
    int n = 0;
    PK_EDGE_t* edges = nullptr;
    if (PK_BODY_ask_edges(body, &n, &edges) != PK_ERROR_no_errors) return {};
    return Take(n, edges);
}

QVVector FaceNormal(int face) {
    PK_SURF_t surf = 0;
    PK_LOGICAL_t sense = PK_LOGICAL_true;
    PK_CLASS_t cls = 0;
    if (PK_FACE_ask_oriented_surf(face, &surf, &sense) != PK_ERROR_no_errors || surf == 0) return QVVector();
    PK_ENTITY_ask_class(surf, &cls);
    // Other surfaces give a zero vector, so a test on a component of the normal, such as z above
    // 0.5, rejects them as well.
    if (cls != PK_CLASS_plane) return QVVector();
    PK_PLANE_sf_t sf;
    PK_PLANE_ask(surf, &sf);
    // The surface normal may point into the body; a false sense flips it, so the bottom of a block
    // gives z = -1 however its plane was stored.
    const double s = sense ? 1.0 : -1.0;
    return QVVector(s * sf.basis_set.axis.coord[0], s * sf.basis_set.axis.coord[1], s * sf.basis_set.axis.coord[2]);
}

int Line(const QVPosition& a, const QVPosition& b) {
    StartKernel();
    const QVVector d = b - a;
    const double len = d.len();
    PK_LINE_sf_t sf;
    sf.basis_set.location = V(a);
    // The two points must differ, since the direction is divided by their distance. With a unit
    // direction the curve parameter is the distance from a, which Polygon relies on for its
    // bounds.
    sf.basis_set.axis = {{d.x() / len, d.y() / len, d.z() / len}};
    PK_LINE_t line = 0;
    EXPECT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
    return line;
}

int Circle(const QVPosition& centre, const QVVector& axis, double radius) {
    StartKernel();
    const QVVector a = axis / axis.len();
    // A helper direction that cannot be parallel to the axis, as the cross product below would
    // then be zero. For the axis (0, 0, 1) it is (1, 0, 0), which gives the reference direction
    // (0, 1, 0), so parameter 0 lies at (0, radius, 0) from the centre.
    const QVVector other = std::fabs(a.x()) < 0.9 ? QVVector(1, 0, 0) : QVVector(0, 1, 0);
    QVVector r = a * other;
    r = r / r.len();
    PK_CIRCLE_sf_t sf;
    sf.basis_set.location = V(centre);
    sf.basis_set.axis = V(a);
    sf.basis_set.ref_direction = V(r);
    sf.radius = radius;
    PK_CIRCLE_t circle = 0;
    EXPECT_EQ(PK_CIRCLE_create(&sf, &circle), PK_ERROR_no_errors);
    return circle;
}

int AsBCurve(int curve) {
    PK_INTERVAL_t interval;
    PK_CURVE_ask_interval(curve, &interval);
    PK_BCURVE_t b = 0;
    PK_LOGICAL_t exact = PK_LOGICAL_false;
    EXPECT_EQ(PK_CURVE_make_bcurve(curve, interval, PK_LOGICAL_false, PK_LOGICAL_false, 1e-6, &b, &exact),
              PK_ERROR_no_errors);
    return b;
}

namespace {
std::vector<int> Polygon(const std::vector<QVPosition>& points, bool closed, bool bcurves) {
    StartKernel();
    const int n = static_cast<int>(points.size());
    // Four points give four sides when closed and three when open; the remainder in the loop leads
    // the last closed side back to point 0.
    const int m = closed ? n : n - 1;
    std::vector<PK_CURVE_t> curves;
    std::vector<PK_INTERVAL_t> bounds;
    for (int i = 0; i < m; ++i) {
        const QVPosition& a = points[static_cast<size_t>(i)];
        const QVPosition& b = points[static_cast<size_t>((i + 1) % n)];
        const int line = Line(a, b);
        if (bcurves) {
            PK_INTERVAL_t part{{0.0, (b - a).len()}};
            PK_BCURVE_t bc = 0;
            PK_LOGICAL_t exact = PK_LOGICAL_false;
            EXPECT_EQ(PK_CURVE_make_bcurve(line, part, PK_LOGICAL_false, PK_LOGICAL_false, 1e-6, &bc, &exact),
                      PK_ERROR_no_errors);
            PK_INTERVAL_t whole;
            // The B-curve is asked for its own interval, so the bounds do not assume that it kept
            // the line's range from 0 to the length.
            PK_CURVE_ask_interval(bc, &whole);
            curves.push_back(bc);
            bounds.push_back(whole);
        } else {
            curves.push_back(line);
            bounds.push_back({{0.0, (b - a).len()}});
        }
    }
    PK_CURVE_make_wire_body_o_t options;
    PK_CURVE_make_wire_body_o_m(options);
    options.want_edges = PK_LOGICAL_true;
    PK_BODY_t wire = 0;
    int nEdges = 0;
    PK_EDGE_t* edges = nullptr;
    int* index = nullptr;
    EXPECT_EQ(PK_CURVE_make_wire_body_2(m, curves.data(), bounds.data(), &options, &wire, &nEdges, &edges, &index),
              PK_ERROR_no_errors);
    // The index array is not needed, but it is allocated by the kernel and has to be freed too.
    PK_MEMORY_free(index);
    return Take(nEdges, edges);
}
}  // namespace

std::vector<int> PolygonEdges(const std::vector<QVPosition>& points, bool closed) {
    return Polygon(points, closed, false);
}

std::vector<int> BCurvePolygonEdges(const std::vector<QVPosition>& points, bool closed) {
    return Polygon(points, closed, true);
}

int Block(const QVPosition& lo, const QVPosition& hi) {
    StartKernel();
    PK_AXIS2_sf_t basis;
    // The kernel places a block by the centre of its base, not by a corner: from (0, 0, 0) to (6,
    // 4, 2) the location is (3, 2, 0) and the sizes are 6, 4 and 2. Each coordinate of hi must
    // exceed that of lo.
    basis.location = {{(lo.x() + hi.x()) / 2, (lo.y() + hi.y()) / 2, lo.z()}};
    basis.axis = {{0, 0, 1}};
    basis.ref_direction = {{1, 0, 0}};
    PK_BODY_t body = 0;
    EXPECT_EQ(PK_BODY_create_solid_block(hi.x() - lo.x(), hi.y() - lo.y(), hi.z() - lo.z(), &basis, &body),
              PK_ERROR_no_errors);
    return body;
}

int Cylinder(const QVPosition& base, const QVVector& axis, double radius, double height) {
    StartKernel();
    const QVVector a = axis / axis.len();
    const QVVector other = std::fabs(a.x()) < 0.9 ? QVVector(1, 0, 0) : QVVector(0, 1, 0);
    QVVector r = a * other;
    r = r / r.len();
    PK_AXIS2_sf_t basis;
    // The base is the centre of the bottom disc, and the height is measured from there along the
    // axis.
    basis.location = V(base);
    basis.axis = V(a);
    basis.ref_direction = V(r);
    PK_BODY_t body = 0;
    EXPECT_EQ(PK_BODY_create_solid_cyl(radius, height, &basis, &body), PK_ERROR_no_errors);
    return body;
}

int PlateWithHole() {
    const int plate = Block(QVPosition(0, 0, 0), QVPosition(20, 10, 2));
    // The pin runs from z = -1 to z = 3 and so sticks out of the plate by 1 on both sides. Its end
    // faces do not coincide with plate faces, and the hole goes right through. The volume left is
    // 400 - 8 pi, about 374.87.
    const int pin = Cylinder(QVPosition(10, 5, -1), QVVector(0, 0, 1), 2.0, 4.0);
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    EXPECT_EQ(PK_BODY_subtract_bodies(plate, 1, &pin, &n, &bodies), PK_ERROR_no_errors);
    // The subtraction returns its bodies in a new array; 0 stands for no result.
    const int result = n > 0 ? bodies[0] : 0;
    PK_MEMORY_free(bodies);
    return result;
}

}  // namespace opstest
