/*
 * Builds small test bodies record by record and gives their entities names that a test can read
 * back. Each maker opens a store builder, creates a body and its shell, then adds geometry, edges,
 * faces and loops, with fins tying the edges to the loops. Where two faces meet along an edge,
 * their fins run opposite ways, and loops go anticlockwise seen from the side the face's normal
 * points to. Curved faces mostly get their sense by comparing the surface's normal with a known
 * outward direction, so changing a surface record does not turn the body inside out. Naming and
 * reading back meet in the bridge's attribute definition, looked up in the current session.
 */
#include "BridgeFixtures.h"

#include <cmath>
#include <memory>

#include "pk/bridge/NameAttDef.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/store/Builder.h"

namespace kivu::pk::bridgetest {

namespace {

using geom::Vec3;
constexpr double kPi = 3.14159265358979323846;

Tag Point(store::Builder& b, Tag body, const Vec3& p) { return b.Point(body, std::make_shared<geom::Point>(p)); }

// The reference direction stays +x for both normals, so angle 0 is at (r, 0, z) either way. With
// the normal down, the point at angle t is (r cos t, -r sin t, z).
Tag Circle(store::Builder& b, Tag body, double z, double r, bool up) {
  return b.Curve(body, PK_CLASS_circle,
                 std::make_shared<geom::Circle>(geom::CircleData{{0, 0, z}, {0, 0, up ? 1.0 : -1.0}, {1, 0, 0}, r}));
}

// The reference direction is fixed at +x, so the normal must be perpendicular to x. Callers here
// pass +z even for bottom faces and reverse the face instead.
Tag Plane(store::Builder& b, Tag body, double z, const Vec3& normal) {
  return b.Surface(body, PK_CLASS_plane, std::make_shared<geom::Plane>(geom::PlaneData{{0, 0, z}, normal, {1, 0, 0}}));
}

// Whether a surface used by a face with normal along `outward` at (u, v) is used positively.
bool PositiveFor(const geom::Surface& s, double u, double v, const Vec3& outward) {
  // The sign of the dot product tells whether the normal points outward, and the record's own
  // sense flips it. For a normal of (1, 0, 0), the same outward direction and a record that is not
  // positive, the product is -1 and the face is used reversed. Only the sign counts, so outward
  // need not be a unit vector, but it must not be perpendicular to the normal.
  Vec3 n;
  s.Normal(u, v, n);
  return geom::Dot(n, outward) * (s.IsPositive() ? 1.0 : -1.0) > 0;
}

// A fin on a circle (normal along +z when `up`) that runs anticlockwise about +z when `ccw`.
bool FinAlong(bool up, bool ccw) { return up == ccw; }

Vec3 OnCircle(double r, double angle, double z) { return {r * std::cos(angle), r * std::sin(angle), z}; }

}  // namespace

Cylinder MakeCylinder(const CylinderSpec& c) {
  store::Builder b;
  const auto parts = b.SolidBody();
  Cylinder cy;
  cy.body = parts.body;
  const Tag cb = Circle(b, cy.body, 0.0, c.r, c.circles_up);
  const Tag ct = Circle(b, cy.body, c.h, c.r, c.circles_up);

  // Rim edges: one ring edge per circle, or two arcs between vertices at the given angles.
  auto rim = [&](Tag circle, double z, double a1, double a2) {
    std::vector<Tag> edges;
    if (!c.arcs) {
      // Zero for both vertices makes a ring edge, closed without any vertex on it.
      edges.push_back(b.Edge(cy.body, 0, 0, circle));
    } else {
      const Tag v1 = b.Vertex(cy.body, Point(b, cy.body, OnCircle(c.r, a1, z)));
      const Tag v2 = b.Vertex(cy.body, Point(b, cy.body, OnCircle(c.r, a2, z)));
      // Both edges lie on one circle and the vertex order picks the arc, followed in the circle's
      // direction. At the bottom, angles 1 and 4 give arcs of 3 and about 3.28 radians; with the
      // circles' normals down the two lengths swap, and together they still cover the rim.
      edges.push_back(b.Edge(cy.body, v1, v2, circle));
      edges.push_back(b.Edge(cy.body, v2, v1, circle));
    }
    return edges;
  };
  const auto bottom_edges = rim(cb, 0.0, 1.0, 4.0);
  const auto top_edges = rim(ct, c.h, 0.5, 3.0);
  // A loop round a rim, anticlockwise about +z when `ccw`.
  auto rim_loop = [&](Tag face, const std::vector<Tag>& edges, bool ccw) {
    const Tag l = b.Loop(face);
    // Two arcs make the same cycle in either order, so a clockwise loop needs only the fin senses
    // changed, not the list reversed.
    for (Tag e : edges) b.Fin(l, e, FinAlong(c.circles_up, ccw));
  };

  // The plane's normal is +z but the solid lies above it, so the face is reversed, and its loop
  // runs clockwise about +z, which is anticlockwise seen from below.
  cy.bottom = b.Face(cy.body, parts.shell, 0, Plane(b, cy.body, 0.0, {0, 0, 1}), false);
  rim_loop(cy.bottom, bottom_edges, false);
  cy.top = b.Face(cy.body, parts.shell, 0, Plane(b, cy.body, c.h, {0, 0, 1}), true);
  rim_loop(cy.top, top_edges, true);
  if (c.centre_vertex) {
    // The vertex touches no edge, so it gets a loop of its own, beside the rim's loop on the same
    // face.
    const Tag v = b.Vertex(cy.body, Point(b, cy.body, {0, 0, c.h}));
    b.IsolatedFin(b.Loop(cy.top), v);
  }

  // With the axis down, the record starts at the top, so v counts downwards from z = h. The sample
  // at v = h / 2 is at mid-height for both directions, and at u = 0 outward is +x.
  auto cyl = std::make_shared<geom::Cylinder>(
      geom::CylinderData{{0, 0, c.axis_up ? 0.0 : c.h}, {0, 0, c.axis_up ? 1.0 : -1.0}, c.r, {1, 0, 0}}, c.sense);
  const bool positive = PositiveFor(*cyl, 0.0, c.h / 2, {1, 0, 0});
  cy.side = b.Face(cy.body, parts.shell, 0, b.Surface(cy.body, PK_CLASS_cyl, cyl), positive);
  // Each rim runs opposite to its cap's loop: anticlockwise at the bottom, clockwise at the top.
  rim_loop(cy.side, bottom_edges, true);
  rim_loop(cy.side, top_edges, false);
  return cy;
}

Tag MakeSphere(double r) {
  store::Builder b;
  const auto parts = b.SolidBody();
  auto sp = std::make_shared<geom::Sphere>(geom::SphereData{{0, 0, 0}, r, {0, 0, 1}, {1, 0, 0}});
  b.Face(parts.body, parts.shell, 0, b.Surface(parts.body, PK_CLASS_sphere, sp), PositiveFor(*sp, 0, 0, {1, 0, 0}));
  return parts.body;
}

Tag MakeTorus(double a, double bb) {
  store::Builder b;
  const auto parts = b.SolidBody();
  // Parameters (0, 0) give the outermost point (a + bb, 0, 0), where outward is +x. On the inner
  // side of the ring the same test direction would give the wrong sense.
  auto t = std::make_shared<geom::Torus>(geom::TorusData{{0, 0, 0}, {0, 0, 1}, a, bb, {1, 0, 0}});
  b.Face(parts.body, parts.shell, 0, b.Surface(parts.body, PK_CLASS_torus, t), PositiveFor(*t, 0, 0, {1, 0, 0}));
  return parts.body;
}

Tag MakeHemisphere(double r) {
  store::Builder b;
  const auto parts = b.SolidBody();
  const Tag equator = b.Edge(parts.body, 0, 0, Circle(b, parts.body, 0.0, r, true));
  const Tag disc = b.Face(parts.body, parts.shell, 0, Plane(b, parts.body, 0.0, {0, 0, 1}), false);
  b.Fin(b.Loop(disc), equator, false);
  auto sp = std::make_shared<geom::Sphere>(geom::SphereData{{0, 0, 0}, r, {0, 0, 1}, {1, 0, 0}});
  // The sample is about 0.5 radians above the equator, where the outward normal is near (0.88, 0,
  // 0.48); its dot product with (1, 0, 1) is clearly positive.
  const Tag dome = b.Face(parts.body, parts.shell, 0, b.Surface(parts.body, PK_CLASS_sphere, sp),
                          PositiveFor(*sp, 0, 0.5, {1, 0, 1}));
  b.Fin(b.Loop(dome), equator, true);
  return parts.body;
}

Tag MakeTubeSheet(double r, double h, bool spun) {
  store::Builder b;
  const auto parts = b.SheetBody();
  const Tag bottom = b.Edge(parts.body, 0, 0, Circle(b, parts.body, 0.0, r, true));
  const Tag top = b.Edge(parts.body, 0, 0, Circle(b, parts.body, h, r, true));
  Tag surf = 0;
  bool positive = true;
  if (spun) {
    // A straight profile from (r, 0, 0) to (r, 0, h): degree 1 with two vertices needs 2 + 1 + 1 =
    // 4 knots, given as two distinct values of multiplicity 2.
    geom::NurbsCurveData n;
    n.degree = 1;
    n.n_vertices = 2;
    n.vertex_dim = 3;
    n.n_knots = 2;
    n.knot_type = 2;
    n.curve_form = 2;
    n.vertices = {r, 0, 0, r, 0, h};
    n.knot_mult = {2, 2};
    n.knots = {0.0, 1.0};
    auto profile = std::make_shared<geom::BCurve>(n);
    // The profile is stored as a curve of the body and its tag handed to the surface below, while
    // the surface data points to the same curve object.
    const Tag pt = b.Curve(parts.body, PK_CLASS_bcurve, profile);
    geom::SpunSurfaceData d;
    d.profile = profile;
    d.base = {0, 0, 0};
    d.axis = {0, 0, 1};
    auto s = std::make_shared<geom::SpunSurface>(d);
    // On a spun surface u runs along the profile and v is the angle, the reverse of the cylinder
    // branch, so (0.5, 0) is mid-height on the +x side.
    positive = PositiveFor(*s, 0.5, 0.0, {1, 0, 0});
    surf = b.Surface(parts.body, PK_CLASS_spun, s, {pt});
  } else {
    auto s = std::make_shared<geom::Cylinder>(geom::CylinderData{{0, 0, 0}, {0, 0, 1}, r, {1, 0, 0}});
    positive = PositiveFor(*s, 0.0, h / 2, {1, 0, 0});
    surf = b.Surface(parts.body, PK_CLASS_cyl, s);
  }
  // A sheet has the same shell on both sides of its face, where the solids above pass 0 for the
  // second one.
  const Tag f = b.Face(parts.body, parts.shell, parts.shell, surf, positive);
  b.Fin(b.Loop(f), bottom, true);
  b.Fin(b.Loop(f), top, false);
  return parts.body;
}

Tag MakeSaddleSheet() {
  store::Builder b;
  const auto parts = b.SheetBody();
  geom::NurbsSurfaceData n;
  n.u_degree = n.v_degree = 1;
  n.n_u_vertices = n.n_v_vertices = 2;
  n.u_knot_type = n.v_knot_type = 2;
  n.n_u_knots = n.n_v_knots = 2;
  n.surface_form = 2;
  n.vertex_dim = 3;
  // Vertex (i along u, j along v), v fastest: P(u, v) = (u, v, u v).
  n.vertices = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1};
  n.u_knot_mult = n.v_knot_mult = {2, 2};
  n.u_knots = n.v_knots = {0.0, 1.0};
  auto s = std::make_shared<geom::BSurface>(n);
  // The corners go round the square anticlockwise seen from above, to match the upward normal.
  // This differs from the surface's vertex order, in which (0, 1, 0) comes second.
  const Vec3 c[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}};
  Tag v[4];
  for (int i = 0; i < 4; ++i) v[i] = b.Vertex(parts.body, Point(b, parts.body, c[i]));
  // Natural normal at the centre: dP/du x dP/dv = (1, 0, v) x (0, 1, u) = (-v, -u, 1): upwards.
  const Tag f = b.Face(parts.body, parts.shell, parts.shell, b.Surface(parts.body, PK_CLASS_bsurf, s), true);
  const Tag l = b.Loop(f);
  for (int i = 0; i < 4; ++i) {
    // The modulo closes the loop, with the last edge running from corner 3 to corner 0. Two sides
    // rise or fall by 1 and have length sqrt(2), so the direction has to be normalised.
    const Vec3 d = geom::Normalized(c[(i + 1) % 4] - c[i]);
    const Tag line = b.Curve(parts.body, PK_CLASS_line, std::make_shared<geom::Line>(geom::LineData{c[i], d}));
    b.Fin(l, b.Edge(parts.body, v[i], v[(i + 1) % 4], line), true);
  }
  return parts.body;
}

Tag MakeWire() {
  store::Builder b;
  const Tag body = b.Body(store::BodyType::Wire);
  const Tag shell = b.Shell(b.Region(body, false));
  const Tag v0 = b.Vertex(body, Point(b, body, {0, 0, 0}));
  // The middle vertex ends the line and starts the arc; sharing it is what joins the two edges
  // into one wire.
  const Tag v1 = b.Vertex(body, Point(b, body, {1, 0, 0}));
  const Tag v2 = b.Vertex(body, Point(b, body, {2, 1, 0}));
  b.WireEdge(shell, v0, v1,
             b.Curve(body, PK_CLASS_line, std::make_shared<geom::Line>(geom::LineData{{0, 0, 0}, {1, 0, 0}})));
  // Centre (1, 1, 0), from angle -pi/2 to 0.
  b.WireEdge(shell, v1, v2,
             b.Curve(body, PK_CLASS_circle,
                     std::make_shared<geom::Circle>(geom::CircleData{{1, 1, 0}, {0, 0, 1}, {1, 0, 0}, 1})));
  return body;
}

HalfCylinders MakeHalfCylinders(double r, double h, bool shared_surface) {
  store::Builder b;
  const auto parts = b.SolidBody();
  HalfCylinders hc;
  hc.body = parts.body;
  const Tag v0 = b.Vertex(hc.body, Point(b, hc.body, {r, 0, 0})), v1 = b.Vertex(hc.body, Point(b, hc.body, {-r, 0, 0}));
  const Tag v2 = b.Vertex(hc.body, Point(b, hc.body, {r, 0, h})), v3 = b.Vertex(hc.body, Point(b, hc.body, {-r, 0, h}));
  const Tag cb = Circle(b, hc.body, 0.0, r, true), ct = Circle(b, hc.body, h, r, true);
  // The vertices are at angles 0 and pi, so swapping their order on the same circle selects the
  // other half.
  const Tag eb1 = b.Edge(hc.body, v0, v1, cb), eb2 = b.Edge(hc.body, v1, v0, cb);  // y > 0, y < 0
  const Tag et1 = b.Edge(hc.body, v2, v3, ct), et2 = b.Edge(hc.body, v3, v2, ct);
  auto line = [&](const Vec3& p) {
    return b.Curve(hc.body, PK_CLASS_line, std::make_shared<geom::Line>(geom::LineData{p, {0, 0, 1}}));
  };
  const Tag l0 = b.Edge(hc.body, v0, v2, line({r, 0, 0})), l1 = b.Edge(hc.body, v1, v3, line({-r, 0, 0}));

  const Tag bottom = b.Face(hc.body, parts.shell, 0, Plane(b, hc.body, 0.0, {0, 0, 1}), false);
  Tag l = b.Loop(bottom);
  b.Fin(l, eb1, false);
  b.Fin(l, eb2, false);
  const Tag top = b.Face(hc.body, parts.shell, 0, Plane(b, hc.body, h, {0, 0, 1}), true);
  l = b.Loop(top);
  b.Fin(l, et1, true);
  b.Fin(l, et2, true);

  auto cyl = [&] {
    return b.Surface(hc.body, PK_CLASS_cyl,
                     std::make_shared<geom::Cylinder>(geom::CylinderData{{0, 0, 0}, {0, 0, 1}, r, {1, 0, 0}}));
  };
  // Sharing passes one surface tag to both faces; otherwise a second call makes an equal record
  // with its own tag.
  const Tag sa = cyl(), sb = shared_surface ? sa : cyl();
  hc.half_a = b.Face(hc.body, parts.shell, 0, sa, true);
  l = b.Loop(hc.half_a);
  // The fins must follow each other head to tail: v0 to v1 along the bottom, up to v3, back along
  // the top to v2 and down to v0. The other half uses both straight edges in the opposite
  // directions.
  b.Fin(l, eb1, true);
  b.Fin(l, l1, true);
  b.Fin(l, et1, false);
  b.Fin(l, l0, false);
  hc.half_b = b.Face(hc.body, parts.shell, 0, sb, true);
  l = b.Loop(hc.half_b);
  b.Fin(l, eb2, true);
  b.Fin(l, l0, true);
  b.Fin(l, et2, false);
  b.Fin(l, l1, false);
  return hc;
}

void Name(Tag owner, const std::string& text) {
  store::Session& s = store::TheSession();
  // The builder is opened on the owner's partition, so that the attribute is made there and not in
  // whichever partition a default builder would use.
  store::Builder b(s, s.PartitionOf(owner));
  store::AttribField f;
  f.type = store::FieldType::String;
  f.chars = text;
  b.Attribute(owner, bridge::NameAttDef(s), {f});
}

std::string NameOf(Tag owner) {
  store::Session& s = store::TheSession();
  if (!s.Find(owner)) return "<gone>";
  const Tag def = bridge::NameAttDef(s);
  // Takes the first attribute with the bridge's definition and reads field 0, the single string
  // that Name writes. An entity named with an empty text reads the same as one without a name.
  for (Tag a : store::HeaderOf(*s.Find(owner)).attribs)
    if (const store::Attrib* at = s.Get<store::Attrib>(a); at && at->attdef == def) return at->fields[0].chars;
  return "";
}

}  // namespace kivu::pk::bridgetest
