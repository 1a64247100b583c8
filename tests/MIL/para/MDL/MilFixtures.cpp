/*
 * Builds test bodies along two paths and asks the kernel about them afterwards. Prisms are
 * assembled entity by entity through the store's Builder, from points and curves up to fins.
 * B-surface twins start as a grid of poles, which becomes one NURBS surface and then a sheet body
 * made by the kernel, of which only the face tag is handed back. Both paths start the session
 * first; the query helpers at the end do not, so they need one that is already running. Failures
 * show up as test expectations or as a 0 tag, not as exceptions.
 */
#include "MilFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "pk/api/pk.h"

#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/store/Builder.h"

namespace miltest {

namespace {

using kivu::pk::geom::Vec3;
using kivu::pk::store::Builder;
using kivu::pk::store::Tag;

Vec3 At(const ProfileSpan& p, double y) { return {p.x, y, p.z}; }

// The direction is taken from the difference of the two points, so they have to be distinct.
Tag MakeLineCurve(Builder& b, Tag body, const Vec3& from, const Vec3& to) {
    kivu::pk::geom::LineData d{from, kivu::pk::geom::Normalized(to - from)};
    return b.Curve(body, PK_CLASS_line, std::make_shared<kivu::pk::geom::Line>(d));
}

// The arc of a span at height y, running from the span's point to `to`.
Tag MakeArcCurve(Builder& b, Tag body, const ProfileSpan& p, double y) {
    const Vec3 centre{p.cx, y, p.cz};
    const Vec3 from = At(p, y);
    // Seen from -y with x right and z up, a right-handed turn about -y is counter-clockwise.
    // Flipping the axis with ccw makes the circle run from the span's start towards its end.
    const Vec3 axis = p.ccw ? Vec3{0, -1, 0} : Vec3{0, 1, 0};
    // The reference direction points at the span's start, so the circle begins there. For Arc(10,
    // 8, 8, 8, true) it is (1, 0, 0) with radius 2. Only the start fixes the radius; the next
    // profile point must lie equally far from the centre.
    kivu::pk::geom::CircleData d{centre, axis, kivu::pk::geom::Normalized(from - centre),
                                 kivu::pk::geom::Norm(from - centre)};
    return b.Curve(body, PK_CLASS_circle, std::make_shared<kivu::pk::geom::Circle>(d));
}

// Takes over an array the kernel allocated: the tags are copied first, then the array is freed, so
// the caller must not touch it again.
std::vector<int> Take(int n, PK_ENTITY_t* tags) {
    std::vector<int> out(tags, tags + n);
    PK_MEMORY_free(tags);
    return out;
}

// The sheet of a surface over its whole parameter box; its single face.
int SheetFaceOf(Tag surface) {
    PK_UVBOX_t box;
    EXPECT_EQ(PK_SURF_ask_uvbox(surface, &box), PK_ERROR_no_errors);
    PK_BODY_t body = PK_ENTITY_null;
    EXPECT_EQ(PK_SURF_make_sheet_body(surface, box, &body), PK_ERROR_no_errors);
    const std::vector<int> faces = FacesOf(body);
    EXPECT_EQ(faces.size(), 1u);
    // The expectations above do not stop the function, so an empty list has to be caught here.
    return faces.empty() ? 0 : faces.front();
}

// The position is kept unweighted; MakeNurbsSheet multiplies the weight in.
struct Pole {
    Vec3 p;
    double w = 1.0;
};

// A NURBS surface of degrees du, dv over [0, 1] x [0, 1] without inner knots; poles[i][j] with i
// along u.
int MakeNurbsSheet(int du, int dv, const std::vector<std::vector<Pole>>& poles, bool rational) {
    kivu::pk::geom::NurbsSurfaceData d;
    d.u_degree = du;
    d.v_degree = dv;
    d.n_u_vertices = static_cast<int>(poles.size());
    d.n_v_vertices = static_cast<int>(poles.front().size());
    d.n_u_knots = 2;
    d.n_v_knots = 2;
    d.u_knots = {0.0, 1.0};
    d.v_knots = {0.0, 1.0};
    // End knots of multiplicity degree + 1 with none between them make a single Bezier patch. The
    // grid must therefore have exactly du + 1 rows of dv + 1 poles: degree 2 has 6 knots in total,
    // which fits 3 poles.
    d.u_knot_mult = {du + 1, du + 1};
    d.v_knot_mult = {dv + 1, dv + 1};
    d.rational = rational;
    d.vertex_dim = rational ? 4 : 3;
    // Vertices are laid out with v running fastest. Rational ones are homogeneous, (xw, yw, zw,
    // w): x = 3 with weight 0.7071 is stored as 2.1213.
    for (const auto& row : poles)
        for (const Pole& q : row) {
            const double w = rational ? q.w : 1.0;
            d.vertices.push_back(q.p.x * w);
            d.vertices.push_back(q.p.y * w);
            d.vertices.push_back(q.p.z * w);
            if (rational) d.vertices.push_back(w);
        }
    Builder b;
    const Tag surface = b.Surface(0, PK_CLASS_bsurf, std::make_shared<kivu::pk::geom::BSurface>(d));
    return SheetFaceOf(surface);
}

// Both cos 45 degrees and the middle weight that makes a quadratic of three poles an exact
// 90-degree arc.
const double kHalfRoot2 = std::sqrt(0.5);

// A surface of revolution about z over a quarter turn: the meridian's poles are (rho, z) pairs with
// weights, v running along them.
int MakeRevolvedSheet(const std::vector<Pole>& meridian, int dv) {
    // The rows are the start, the tangent corner and the end of the quarter circle. The weights
    // are products of the meridian's and the arc's. With rho = 3 and m.w = 1, u = 0.5 gives x = y
    // = 1.8107 / 0.85355 = 2.1213, which is again 3 from the axis.
    std::vector<std::vector<Pole>> poles(3);
    for (const Pole& m : meridian) {
        const double rho = m.p.x, z = m.p.z;
        poles[0].push_back({{rho, 0, z}, m.w});
        poles[1].push_back({{rho, rho, z}, m.w * kHalfRoot2});
        poles[2].push_back({{0, rho, z}, m.w});
    }
    return MakeNurbsSheet(2, dv, poles, true);
}

// The 90-degree arc of a circle in the (rho, z) plane about (c, 0), from -45 to +45 degrees.
std::vector<Pole> MeridianArc(double c, double r) {
    // The middle pole is where the end tangents meet, at c + r * sqrt(2). For c = 0, r = 4 the
    // poles have rho 2.828, 5.657, 2.828, and the middle of the curve comes out at rho = 3.4142 /
    // 0.85355 = 4.
    return {{{c + r * kHalfRoot2, 0, -r * kHalfRoot2}, 1.0},
            {{c + r * std::sqrt(2.0), 0, 0}, kHalfRoot2},
            {{c + r * kHalfRoot2, 0, r * kHalfRoot2}, 1.0}};
}

}  // namespace

// Can be called repeatedly. A failed ASSERT leaves only this function; the caller carries on.
void StartKernel() {
    PK_LOGICAL_t running = PK_LOGICAL_false;
    PK_SESSION_is_running(&running);
    if (running) return;
    PK_SESSION_start_o_t options;
    PK_SESSION_start_o_m(options);
    ASSERT_EQ(PK_SESSION_start(&options), PK_ERROR_no_errors);
}

// Makes vertices and lateral edges per point, then two profile edges and a side face per span,
// then the caps. Neighbouring spans share vertices and lateral edges, which joins the faces. In a
// solid each edge ends up with two fins of opposite sense. The profile must not be empty; for an
// open one cap0 and cap1 stay 0.
Prism MakePrism(const std::vector<ProfileSpan>& profile, double depth, bool closed) {
    StartKernel();
    Builder b;
    Prism prism;
    const int nPoints = static_cast<int>(profile.size());
    const int nSpans = closed ? nPoints : nPoints - 1;
    Tag shell = 0;
    if (closed) {
        const auto parts = b.SolidBody();
        prism.body = parts.body;
        shell = parts.shell;
    } else {
        const auto parts = b.SheetBody();
        prism.body = parts.body;
        shell = parts.shell;
    }
    const Tag body = prism.body;
    std::vector<Tag> low(nPoints), high(nPoints);
    for (int i = 0; i < nPoints; ++i) {
        low[i] = b.Vertex(body, b.Point(body, std::make_shared<kivu::pk::geom::Point>(At(profile[i], 0.0))));
        high[i] = b.Vertex(body, b.Point(body, std::make_shared<kivu::pk::geom::Point>(At(profile[i], depth))));
        prism.lateralEdges.push_back(
            b.Edge(body, low[i], high[i], MakeLineCurve(b, body, At(profile[i], 0.0), At(profile[i], depth))));
    }
    for (int i = 0; i < nSpans; ++i) {
        const ProfileSpan& p = profile[i];
        // Wraps to the first point only on the last span of a closed profile; an open one stops a
        // span earlier.
        const int j = (i + 1) % nPoints;
        const ProfileSpan& q = profile[j];
        Tag c0, c1;
        if (p.arc) {
            c0 = MakeArcCurve(b, body, p, 0.0);
            c1 = MakeArcCurve(b, body, p, depth);
        } else {
            c0 = MakeLineCurve(b, body, At(p, 0.0), At(q, 0.0));
            c1 = MakeLineCurve(b, body, At(p, depth), At(q, depth));
        }
        prism.bottomEdges.push_back(b.Edge(body, low[i], low[j], c0));
        prism.topEdges.push_back(b.Edge(body, high[i], high[j], c1));
        // Side face: its normal is Y x d for the span's direction d.
        Tag surface;
        bool positive = true;
        if (p.arc) {
            const Vec3 centre{p.cx, 0.0, p.cz};
            const Vec3 from = At(p, 0.0);
            kivu::pk::geom::CylinderData cyl{centre, {0, 1, 0}, kivu::pk::geom::Norm(from - centre),
                                             kivu::pk::geom::Normalized(from - centre)};
            surface = b.Surface(body, PK_CLASS_cyl, std::make_shared<kivu::pk::geom::Cylinder>(cyl));
            // A cylinder's own normal points away from its axis. That is the outward side for a
            // counter-clockwise arc and the inward side for a clockwise one, which is therefore
            // used reversed.
            positive = p.ccw;
        } else {
            const Vec3 d = kivu::pk::geom::Normalized(At(q, 0.0) - At(p, 0.0));
            // For the block's first span d = (1, 0, 0) this gives (0, 0, -1), away from the body
            // at z >= 0.
            const Vec3 n{d.z, 0.0, -d.x};
            kivu::pk::geom::PlaneData plane{At(p, 0.0), n, {0, 1, 0}};
            surface = b.Surface(body, PK_CLASS_plane, std::make_shared<kivu::pk::geom::Plane>(plane));
        }
        // A sheet names its one shell in both shell arguments; a solid passes 0 for the second.
        const Tag face = b.Face(body, shell, closed ? 0 : shell, surface, positive);
        prism.sides.push_back(face);
        const Tag loop = b.Loop(face);
        // Up, along the top, down and back along the bottom: each fin starts where the last one
        // ended, and the loop runs counter-clockwise about the outward normal. Changing the order
        // or a sense breaks the ring.
        b.Fin(loop, prism.lateralEdges[i], true);
        b.Fin(loop, prism.topEdges[i], true);
        b.Fin(loop, prism.lateralEdges[j], false);
        b.Fin(loop, prism.bottomEdges[i], false);
    }
    if (closed) {
        // This cap's plane faces into the body and is used against its normal.
        const Tag plane0 = b.Surface(body, PK_CLASS_plane,
                                     std::make_shared<kivu::pk::geom::Plane>(kivu::pk::geom::PlaneData{
                                         At(profile[0], 0.0), {0, 1, 0}, {1, 0, 0}}));
        prism.cap0 = b.Face(body, shell, 0, plane0, false);
        const Tag loop0 = b.Loop(prism.cap0);
        // The side faces use the bottom edges reversed, so this cap uses them forward, in profile
        // order.
        for (int i = 0; i < nSpans; ++i) b.Fin(loop0, prism.bottomEdges[i], true);
        const Tag plane1 = b.Surface(body, PK_CLASS_plane,
                                     std::make_shared<kivu::pk::geom::Plane>(kivu::pk::geom::PlaneData{
                                         At(profile[0], depth), {0, 1, 0}, {1, 0, 0}}));
        prism.cap1 = b.Face(body, shell, 0, plane1, true);
        const Tag loop1 = b.Loop(prism.cap1);
        // The top edges are already used forward by the sides. Reversing them here means visiting
        // them from last to first, such as 3, 2, 1, 0, to keep the fins head to tail.
        for (int i = nSpans - 1; i >= 0; --i) b.Fin(loop1, prism.topEdges[i], false);
    }
    return prism;
}

Prism MakeBlockPrism() { return MakePrism({Line(0, 0), Line(10, 0), Line(10, 10), Line(0, 10)}, 4.0, true); }

Prism MakeLBlock() {
    return MakePrism({Line(0, 0), Line(10, 0), Line(10, 4), Line(4, 4), Line(4, 10), Line(0, 10)}, 4.0, true);
}

// The arc is span 2, so sides[2] is the cylindrical face, and each cap has five edges.
Prism MakeFilletedBlock() {
    return MakePrism({Line(0, 0), Line(10, 0), Arc(10, 8, 8, 8, true), Line(8, 10), Line(0, 10)}, 4.0, true);
}

// The clockwise arc is span 3, running from (6, 4) to (4, 6); sides[3] is its cylinder, used
// against its normal.
Prism MakeFilletedLBlock() {
    return MakePrism(
        {Line(0, 0), Line(10, 0), Line(10, 4), Arc(6, 4, 6, 6, false), Line(4, 6), Line(4, 10), Line(0, 10)}, 4.0,
        true);
}

Prism MakeSplitBlock() {
    return MakePrism({Line(0, 0), Line(5, 0), Line(10, 0), Line(10, 10), Line(0, 10)}, 4.0, true);
}

// The first and last points coincide but get separate vertices and lateral edges. The two faces
// cover the same area with normals (0, 0, 1) and (0, 0, -1), joined only along x = 0.
Prism MakeFlatFold() { return MakePrism({Line(1, 0), Line(0, 0), Line(1, 0)}, 4.0, false); }

// The arc leaves (0, 0) along +x, straight back over the incoming line. Counter-clockwise it
// curves up to (1, 1), on the side of the plane's normal; clockwise it curves down to (1, -1).
Prism MakeCurvedFold(bool ccw) {
    if (ccw) return MakePrism({Line(1, 0), Arc(0, 0, 0, 1, true), Line(1, 1)}, 4.0, false);
    return MakePrism({Line(1, 0), Arc(0, 0, 0, -1, false), Line(1, -1)}, 4.0, false);
}

int MakePlaneTwin() {
    StartKernel();
    std::vector<std::vector<Pole>> poles(3, std::vector<Pole>(3));
    const double us[3] = {0.0, 1.5, 4.0};
    const double vs[3] = {0.0, 2.5, 3.0};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Uneven spacing and a shear keep the parametrization from being regular, while z is
            // computed from the sheared x, so each pole stays on the plane. For i = j = 1 the pole
            // is (1.7, 2.5, 2.01).
            const double x = us[i] + 0.2 * j, y = vs[j];
            poles[i][j] = {{x, y, 1.0 + 0.3 * x + 0.2 * y}, 1.0};
        }
    return MakeNurbsSheet(2, 2, poles, false);
}

int MakeCylinderTwin(double radius, double height) {
    StartKernel();
    return MakeRevolvedSheet({{{radius, 0, 0}, 1.0}, {{radius, 0, height}, 1.0}}, 1);
}

int MakeConeTwin(double r0, double r1, double height) {
    StartKernel();
    return MakeRevolvedSheet({{{r0, 0, 0}, 1.0}, {{r1, 0, height}, 1.0}}, 1);
}

// The meridian stops at 45 degrees on either side of the equator, so the patch has no edge
// collapsed to a point on the axis.
int MakeSphereTwin(double radius) {
    StartKernel();
    return MakeRevolvedSheet(MeridianArc(0.0, radius), 2);
}

int MakeTorusTwin(double major, double minor) {
    StartKernel();
    return MakeRevolvedSheet(MeridianArc(major, minor), 2);
}

int MakeBumpyTwin() {
    StartKernel();
    std::vector<std::vector<Pole>> poles(4, std::vector<Pole>(4));
    const double bumps[4][4] = {{0, 1, -1, 0.5}, {1.5, -2, 2, 0}, {-1, 2.5, -1.5, 1}, {0.5, 0, 1, -0.5}};
    // Evenly spaced poles make x = 9u and y = 9v, so the patch is a height field over a 9 by 9
    // square.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) poles[i][j] = {{3.0 * i, 3.0 * j, bumps[i][j]}, 1.0};
    return MakeNurbsSheet(3, 3, poles, false);
}

// The surface stays within the hull of its poles, at most 2.5 * |amplitude| from z = 0: an
// amplitude of 0.001 bounds it by 0.0025. The table has to match the one in MakeBumpyTwin.
int MakeWavyPlaneTwin(double amplitude) {
    StartKernel();
    std::vector<std::vector<Pole>> poles(4, std::vector<Pole>(4));
    const double bumps[4][4] = {{0, 1, -1, 0.5}, {1.5, -2, 2, 0}, {-1, 2.5, -1.5, 1}, {0.5, 0, 1, -0.5}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) poles[i][j] = {{3.0 * i, 3.0 * j, amplitude * bumps[i][j]}, 1.0};
    return MakeNurbsSheet(3, 3, poles, false);
}

std::vector<int> FacesOf(int body) {
    int n = 0;
    PK_FACE_t* faces = nullptr;
    PK_BODY_ask_faces(body, &n, &faces);
    return Take(n, faces);
}

std::vector<int> EdgesOf(int body) {
    int n = 0;
    PK_EDGE_t* edges = nullptr;
    PK_BODY_ask_edges(body, &n, &edges);
    return Take(n, edges);
}

std::vector<int> FinsOf(int edge) {
    int n = 0;
    PK_FIN_t* fins = nullptr;
    PK_EDGE_ask_fins(edge, &n, &fins);
    return Take(n, fins);
}

// Creates a throwaway point to read its tag and deletes it at once, so the probe is not counted as
// live. The number returned names no entity at that moment.
int NextTag() {
    PK_POINT_sf_t sf;
    sf.position = {{0.0, 0.0, 0.0}};
    PK_POINT_t probe = PK_ENTITY_null;
    EXPECT_EQ(PK_POINT_create(&sf, &probe), PK_ERROR_no_errors);
    PK_ENTITY_delete(1, &probe);
    return probe;
}

std::vector<std::pair<int, int>> LiveEntitiesSince(int from) {
    std::vector<std::pair<int, int>> live;
    const int to = NextTag();
    // Starting at 1 skips the null tag, and the probe's own tag is excluded. Tags of deleted
    // entities fail the class query and are passed over.
    for (int t = std::max(from, 1); t < to; ++t) {
        PK_CLASS_t cls = PK_CLASS_null;
        if (PK_ENTITY_ask_class(t, &cls) != PK_ERROR_no_errors) continue;
        if (cls != PK_CLASS_null && cls != PK_CLASS_attdef) live.emplace_back(t, cls);
    }
    return live;
}

int SessionEntityCount() { return static_cast<int>(LiveEntitiesSince(1).size()); }

// If the edge has two fins in the same face, as a seam does, the first in kernel order is
// returned.
int FinOf(int edge, int face) {
    for (int fin : FinsOf(edge)) {
        PK_FACE_t f = PK_ENTITY_null;
        if (PK_FIN_ask_face(fin, &f) == PK_ERROR_no_errors && f == face) return fin;
    }
    return 0;
}

}  // namespace miltest
