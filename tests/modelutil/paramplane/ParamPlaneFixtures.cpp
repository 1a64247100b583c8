/*
 * Builds small kernel faces of known geometry for the tests and hands them out as integer tags.
 * Two makers go through the kernel's modelling calls and return 0 when a call fails; the others
 * assemble their geometry in a Builder, where the order matters: surface before face, points
 * before vertices, curve and vertices before edges, and last the loop with its fins. The fin
 * queries then read a finished face back, so that a test can pick the fin it wants by position.
 * SheetFace expects a surface that exists already, while the other makers start the kernel
 * themselves.
 */
#include "ParamPlaneFixtures.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "pk/api/pk.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/store/Builder.h"

namespace uvtest {

namespace {

// Takes over an array the kernel allocated: the tags are copied out first, since the array is gone
// after the free.
std::vector<int> Take(int n, PK_ENTITY_t* tags) {
    std::vector<int> out(tags, tags + n);
    PK_MEMORY_free(tags);
    return out;
}

}  // namespace

int SheetFace(int surface, double u0, double v0, double u1, double v1) {
    PK_UVBOX_t box;
    box.param[0] = u0;
    box.param[1] = v0;
    box.param[2] = u1;
    box.param[3] = v1;
    PK_BODY_t body = PK_ENTITY_null;
    if (PK_SURF_make_sheet_body(surface, box, &body) != PK_ERROR_no_errors) return 0;
    const std::vector<int> faces = mdltest::FacesOf(body);
    // A body with no face or with several also gives 0, so a caller has one value to test for.
    return faces.size() == 1 ? faces.front() : 0;
}

static kivu::pk::geom::NurbsSurfaceData TubeNurbs() {
    // A full circle as a rational quadratic of four spans, swept straight along z.
    const double w = std::sqrt(0.5), r = 2.0;
    // Each row is x, y and weight. The corner points lie off the circle and their weight pulls the
    // curve back onto it: halfway along the first span x = (0.5 + 0.707) / 0.854 = 1.414, and y is
    // the same, which is radius 2. The last row repeats the first to close the ring.
    const double ring[9][3] = {{r, 0, 1}, {r, r, w}, {0, r, 1}, {-r, r, w}, {-r, 0, 1},
                               {-r, -r, w}, {0, -r, 1}, {r, -r, w}, {r, 0, 1}};
    kivu::pk::geom::NurbsSurfaceData d;
    d.u_periodic = true;
    d.u_closed = true;
    d.u_degree = 2;
    d.v_degree = 1;
    d.n_u_vertices = 9;
    d.n_v_vertices = 2;
    d.n_u_knots = 5;
    d.n_v_knots = 2;
    d.u_knots = {0.0, 0.25, 0.5, 0.75, 1.0};
    // The multiplicities must add up to vertices + degree + 1: 12 = 9 + 2 + 1 in u and 4 = 2 + 1 +
    // 1 in v. A double inner knot makes the surface pass through the ring points on the axes.
    d.u_knot_mult = {3, 2, 2, 2, 3};
    d.v_knots = {0.0, 1.0};
    d.v_knot_mult = {2, 2};
    d.rational = true;
    d.vertex_dim = 4;
    // The v index runs fastest, and the coordinates are stored already multiplied by the weight:
    // the second ring point at z = 4 becomes (1.414, 1.414, 2.828, 0.707).
    for (const auto& q : ring) {
        for (const double z : {0.0, 4.0}) {
            d.vertices.push_back(q[0] * q[2]);
            d.vertices.push_back(q[1] * q[2]);
            d.vertices.push_back(z * q[2]);
            d.vertices.push_back(q[2]);
        }
    }
    return d;
}

int MakePeriodicTubeSurface() {
    mdltest::StartKernel();
    kivu::pk::store::Builder b;
    return b.Surface(0, PK_CLASS_bsurf, std::make_shared<kivu::pk::geom::BSurface>(TubeNurbs()));
}

int MakeSplitTubeFace(const std::vector<double>& bottomCuts, const std::vector<double>& topCuts, bool onBSurface) {
    mdltest::StartKernel();
    namespace geom = kivu::pk::geom;
    kivu::pk::store::Builder b;
    const auto parts = b.SheetBody();
    const auto body = parts.body;
    // The same tube as TubeNurbs but with another u: the angle pi/2 is u = pi/2 here and u = 0.25
    // on the B-surface. The cuts are therefore given as angles and turned into points in space.
    const geom::CylinderData cyl{{0, 0, 0}, {0, 0, 1}, 2.0, {1, 0, 0}};
    const auto surface = onBSurface ? b.Surface(body, PK_CLASS_bsurf, std::make_shared<geom::BSurface>(TubeNurbs()))
                                    : b.Surface(body, PK_CLASS_cyl, std::make_shared<geom::Cylinder>(cyl));
    const auto face = b.Face(body, parts.shell, parts.shell, surface, true);
    // The face lies above the bottom circle and below the top one: the bottom runs with the
    // circles' sense about +z, the top against it.
    for (const bool bottom : {true, false}) {
        const std::vector<double>& cuts = bottom ? bottomCuts : topCuts;
        const double z = bottom ? 0.0 : 4.0;
        const geom::CircleData circle{{0, 0, z}, {0, 0, 1}, {1, 0, 0}, 2.0};
        const auto curve = b.Curve(body, PK_CLASS_circle, std::make_shared<geom::Circle>(circle));
        std::vector<kivu::pk::store::Tag> vertices;
        for (const double a : cuts) {
            const geom::Vec3 p{2.0 * std::cos(a), 2.0 * std::sin(a), z};
            vertices.push_back(b.Vertex(body, b.Point(body, std::make_shared<geom::Point>(p))));
        }
        std::vector<kivu::pk::store::Tag> edges;
        // All arcs of one end share the circle and differ in their vertices. The modulo closes the
        // ring: cuts {0, pi} give the arcs 0 to pi and pi to 0, and a single cut gives one edge
        // from a vertex to itself.
        for (size_t i = 0; i < vertices.size(); ++i) {
            edges.push_back(b.Edge(body, vertices[i], vertices[(i + 1) % vertices.size()], curve));
        }
        const auto loop = b.Loop(face);
        if (bottom) {
            for (size_t i = 0; i < edges.size(); ++i) b.Fin(loop, edges[i], true);
        } else {
            // Reversed fins must also be added in reverse order to join end to start: three arcs
            // go in as 2, 1, 0. The test comes before the decrement, so the unsigned index stops
            // at 0 without wrapping.
            for (size_t i = edges.size(); i-- > 0;) b.Fin(loop, edges[i], false);
        }
    }
    return face;
}

// Needs at least two points of three coordinates each, and the first and last must differ, because
// the closing line takes its direction from their difference.
int MakeBCurveFin(const std::vector<std::vector<double>>& points, bool onCylinder) {
    mdltest::StartKernel();
    namespace geom = kivu::pk::geom;
    kivu::pk::store::Builder b;
    const auto parts = b.SheetBody();
    const auto body = parts.body;
    const auto surface =
        onCylinder ? b.Surface(body, PK_CLASS_cyl,
                               std::make_shared<geom::Cylinder>(geom::CylinderData{{0, 0, 0}, {0, 0, 1}, 2.0, {1, 0, 0}}))
                   : b.Surface(body, PK_CLASS_plane,
                               std::make_shared<geom::Plane>(geom::PlaneData{{2, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    const auto face = b.Face(body, parts.shell, parts.shell, surface, true);
    geom::NurbsCurveData d;
    d.degree = 1;
    d.n_vertices = static_cast<int>(points.size());
    d.n_knots = d.n_vertices;
    // With degree 1 the parameter i falls on point i. Four points give the knots 0, 1, 2, 3 with
    // multiplicities 2, 1, 1, 2, whose sum 6 is 4 + 1 + 1.
    for (int i = 0; i < d.n_vertices; ++i) {
        d.knots.push_back(i);
        d.knot_mult.push_back(i == 0 || i == d.n_vertices - 1 ? 2 : 1);
        for (double x : points[i]) d.vertices.push_back(x);
    }
    const geom::Vec3 first{points.front()[0], points.front()[1], points.front()[2]};
    const geom::Vec3 last{points.back()[0], points.back()[1], points.back()[2]};
    const auto start = b.Vertex(body, b.Point(body, std::make_shared<geom::Point>(first)));
    const auto end = b.Vertex(body, b.Point(body, std::make_shared<geom::Point>(last)));
    const auto curve = b.Curve(body, PK_CLASS_bcurve, std::make_shared<geom::BCurve>(d));
    const auto back = b.Curve(body, PK_CLASS_line,
                              std::make_shared<geom::Line>(geom::LineData{last, geom::Normalized(first - last)}));
    const auto zigzag = b.Edge(body, start, end, curve);
    const auto closing = b.Edge(body, end, start, back);
    const auto loop = b.Loop(face);
    const auto fin = b.Fin(loop, zigzag, true);
    // Both fins run forward, since the closing edge already leads from the last point back to the
    // first.
    b.Fin(loop, closing, true);
    return fin;
}

int MakeAnnulusFace() {
    mdltest::StartKernel();
    PK_AXIS2_sf_t basis{};
    basis.location = {0.0, 0.0, 0.0};
    basis.axis = {0.0, 0.0, 1.0};
    basis.ref_direction = {1.0, 0.0, 0.0};
    PK_AXIS2_sf_t below = basis;
    // The tool reaches from z = -1 to z = 3 and so sticks out of the disc, z = 0 to 2, at both
    // ends; no end faces coincide in the subtraction.
    below.location = {0.0, 0.0, -1.0};
    PK_BODY_t disc = 0, tool = 0;
    if (PK_BODY_create_solid_cyl(5.0, 2.0, &basis, &disc) != PK_ERROR_no_errors) return 0;
    if (PK_BODY_create_solid_cyl(2.0, 4.0, &below, &tool) != PK_ERROR_no_errors) return 0;
    PK_BODY_boolean_o_t options;
    PK_BODY_boolean_o_m(options);
    options.function = PK_boolean_subtract_c;
    PK_boolean_r_t result{};
    if (PK_BODY_boolean_2(disc, 1, &tool, &options, nullptr, &result) != PK_ERROR_no_errors) return 0;
    // The body's tag has to be read before the result structure is freed.
    const int body = result.n_bodies == 1 ? result.bodies[0] : 0;
    PK_boolean_r_f(&result);
    for (int f : mdltest::FacesOf(body)) {
        PK_SURF_t surf = 0;
        PK_FACE_ask_surf(f, &surf);
        PK_CLASS_t cls = 0;
        PK_ENTITY_ask_class(surf, &cls);
        PK_BOX_t box;
        // The lowest z of the top face is 2 and that of the bottom face 0, so 1.5 tells them
        // apart. The box is looked at after its call has succeeded.
        if (cls == PK_CLASS_plane && PK_TOPOL_find_box(f, &box) == PK_ERROR_no_errors && box.coord[2] > 1.5)
            return f;
    }
    return 0;
}

std::vector<std::vector<int>> FinsOfFace(int face) {
    std::vector<std::vector<int>> out;
    for (int loop : mdltest::LoopsOf(face)) {
        int n = 0;
        PK_FIN_t* fins = nullptr;
        PK_LOOP_ask_fins(loop, &n, &fins);
        out.push_back(Take(n, fins));
    }
    return out;
}

// Compares middle points and not whole edges, so a long edge that passes close by can lose to a
// short one. On a tie the fin met first stays, and a face without fins gives 0.
int FinNear(int face, double x, double y, double z) {
    int best = 0;
    double bestDistance = DBL_MAX;
    for (const auto& loop : FinsOfFace(face)) {
        for (int fin : loop) {
            const QVPosition m = QVCoEdge(fin).GetMidPos();
            const double d = m.distance(QVPosition(x, y, z));
            if (d < bestDistance) {
                bestDistance = d;
                best = fin;
            }
        }
    }
    return best;
}

}  // namespace uvtest
