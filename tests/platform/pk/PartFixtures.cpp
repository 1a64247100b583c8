#include "PartFixtures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include "pk/api/pk_session.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/Transform.h"
#include "pk/store/Builder.h"
#include "pk/store/Store.h"

namespace kivu::pk::fixtures {
namespace {

using store::Builder;
using store::Tag;

// Puts the '+' fins of every edge of the body first in its ring, as the part-file format has them.
void PositiveFinsFirst(Builder& b, Tag body) {
  const store::Session& s = b.session();
  for (Tag e : s.Get<store::Body>(body)->edges) {
    std::vector<Tag> positive, negative;
    const Tag first = s.Get<store::Edge>(e)->first_fin;
    for (Tag f = first; f;) {
      const store::Fin* fin = s.Get<store::Fin>(f);
      (fin->positive ? positive : negative).push_back(f);
      f = fin->other;
      if (f == first) break;
    }
    positive.insert(positive.end(), negative.begin(), negative.end());
    if (positive.size() > 1) b.SetEdgeFins(e, positive);
  }
}

// A solid with a void shell in front of every face and the solid shell behind.
struct Solid {
  Builder::SolidParts parts;
  Tag void_shell = 0;
  Tag Face(Builder& b, Tag surface, bool positive) const {
    return b.Face(parts.body, parts.shell, void_shell, surface, positive);
  }
};

Solid NewSolid(Builder& b) {
  Solid s;
  s.parts = b.SolidBody();
  s.void_shell = b.Shell(s.parts.void_region);
  return s;
}

Tag NewVertex(Builder& b, Tag body, const Vec3& p) {
  return b.Vertex(body, b.Point(body, std::make_shared<geom::Point>(p)));
}

Tag NewLine(Builder& b, Tag body, const Vec3& from, const Vec3& to) {
  geom::LineData d{from, geom::Normalized(to - from)};
  return b.Curve(body, PK_CLASS_line, std::make_shared<geom::Line>(d, '+'));
}

Tag NewCircle(Builder& b, Tag body, const Vec3& centre, const Vec3& normal, double r) {
  geom::CircleData d{centre, normal, Vec3{1, 0, 0}, r};
  return b.Curve(body, PK_CLASS_circle, std::make_shared<geom::Circle>(d, '+'));
}

Tag NewPlane(Builder& b, Tag body, const Vec3& p, const Vec3& normal, const Vec3& x_axis) {
  geom::PlaneData d{p, normal, x_axis};
  return b.Surface(body, PK_CLASS_plane, std::make_shared<geom::Plane>(d, '+'));
}

// The unit normal of a planar polygon by Newell's method.
Vec3 PolygonNormal(const std::vector<Vec3>& pts) {
  Vec3 n;
  for (size_t i = 0; i < pts.size(); ++i) {
    const Vec3& a = pts[i];
    const Vec3& c = pts[(i + 1) % pts.size()];
    n.x += (a.y - c.y) * (a.z + c.z);
    n.y += (a.z - c.z) * (a.x + c.x);
    n.z += (a.x - c.x) * (a.y + c.y);
  }
  return geom::Normalized(n);
}

// Adds planar faces bounded by line edges between the given vertices to a solid. Edges are shared by
// vertex pair and run from the lower to the higher index.
struct PlanarFaces {
  std::vector<Tag> vx;
  std::vector<Vec3> pos;
  std::map<std::pair<int, int>, Tag> edges;

  Tag Edge(Builder& b, Tag body, int i, int j) {
    const auto key = std::minmax(i, j);
    auto it = edges.find(key);
    if (it != edges.end()) return it->second;
    const Tag c = NewLine(b, body, pos[key.first], pos[key.second]);
    const Tag e = b.Edge(body, vx[key.first], vx[key.second], c);
    edges.emplace(key, e);
    return e;
  }

  // A face whose outer loop runs through `ring` (anticlockwise about the outward normal); returns it.
  Tag Face(Builder& b, const Solid& solid, const std::vector<int>& ring) {
    std::vector<Vec3> pts;
    for (int i : ring) pts.push_back(pos[i]);
    const Vec3 n = PolygonNormal(pts);
    const Vec3 x = geom::Normalized(pts[1] - pts[0]);
    const Tag face = solid.Face(b, NewPlane(b, solid.parts.body, pts[0], n, x), true);
    const Tag loop = b.Loop(face);
    for (size_t k = 0; k < ring.size(); ++k) {
      const int i = ring[k], j = ring[(k + 1) % ring.size()];
      b.Fin(loop, Edge(b, solid.parts.body, i, j), i < j);
    }
    return face;
  }
};

PlanarFaces Corners(Builder& b, Tag body, const std::vector<Vec3>& vertices) {
  PlanarFaces pf;
  pf.pos = vertices;
  for (const Vec3& v : vertices) pf.vx.push_back(NewVertex(b, body, v));
  return pf;
}

}  // namespace

void StartSession() {
  PK_LOGICAL_t running = PK_LOGICAL_false;
  PK_SESSION_is_running(&running);
  if (running) return;
  PK_SESSION_frustrum_t frustrum;
  PK_SESSION_frustrum_fill_default(&frustrum);
  PK_SESSION_register_frustrum(&frustrum);
  PK_SESSION_start_o_t options;
  PK_SESSION_start_o_m(options);
  if (PK_SESSION_start(&options) != 0) throw std::runtime_error("the kernel session did not start");
}

PK_BODY_t MakePolyhedron(const std::vector<Vec3>& vertices, const std::vector<std::vector<int>>& faces) {
  StartSession();
  Builder b;
  const Solid solid = NewSolid(b);
  PlanarFaces pf = Corners(b, solid.parts.body, vertices);
  for (const auto& ring : faces) pf.Face(b, solid, ring);
  PositiveFinsFirst(b, solid.parts.body);
  return solid.parts.body;
}

PK_BODY_t MakeBlock(double a, double b, double c) {
  return MakePolyhedron({{0, 0, 0}, {a, 0, 0}, {a, b, 0}, {0, b, 0}, {0, 0, c}, {a, 0, c}, {a, b, c}, {0, b, c}},
                        {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}});
}

PK_BODY_t MakeBlockWithHole(double h, double height, double radius) {
  StartSession();
  Builder b;
  const Solid solid = NewSolid(b);
  const Tag body = solid.parts.body;
  PlanarFaces pf = Corners(b, body, {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0},
                                     {-h, -h, height}, {h, -h, height}, {h, h, height}, {-h, h, height}});
  const Tag bottom = pf.Face(b, solid, {0, 3, 2, 1});
  const Tag top = pf.Face(b, solid, {4, 5, 6, 7});
  pf.Face(b, solid, {0, 1, 5, 4});
  pf.Face(b, solid, {3, 7, 6, 2});
  pf.Face(b, solid, {0, 4, 7, 3});
  pf.Face(b, solid, {1, 2, 6, 5});

  // Two ring edges on circles anticlockwise about +z; the hole's face normal points at the axis,
  // against the cylinder's natural (outward) normal.
  const Tag top_ring = b.Edge(body, 0, 0, NewCircle(b, body, {0, 0, height}, {0, 0, 1}, radius));
  const Tag bottom_ring = b.Edge(body, 0, 0, NewCircle(b, body, {0, 0, 0}, {0, 0, 1}, radius));
  b.Fin(b.Loop(top), top_ring, false);        // a hole: clockwise about the top's normal
  b.Fin(b.Loop(bottom), bottom_ring, true);   // clockwise about the bottom's normal (-z)
  geom::CylinderData cyl{{0, 0, 0}, {0, 0, 1}, radius, {1, 0, 0}};
  const Tag hole = solid.Face(b, b.Surface(body, PK_CLASS_cyl, std::make_shared<geom::Cylinder>(cyl, '+')), false);
  b.Fin(b.Loop(hole), top_ring, true);
  b.Fin(b.Loop(hole), bottom_ring, false);
  PositiveFinsFirst(b, body);
  return body;
}

PK_BODY_t MakeBlockWithConicalPit(double h, double height, double radius, double depth) {
  StartSession();
  Builder b;
  const Solid solid = NewSolid(b);
  const Tag body = solid.parts.body;
  PlanarFaces pf = Corners(b, body, {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0},
                                     {-h, -h, height}, {h, -h, height}, {h, h, height}, {-h, h, height}});
  pf.Face(b, solid, {0, 3, 2, 1});
  const Tag top = pf.Face(b, solid, {4, 5, 6, 7});
  pf.Face(b, solid, {0, 1, 5, 4});
  pf.Face(b, solid, {3, 7, 6, 2});
  pf.Face(b, solid, {0, 4, 7, 3});
  pf.Face(b, solid, {1, 2, 6, 5});
  const Tag ring = b.Edge(body, 0, 0, NewCircle(b, body, {0, 0, height}, {0, 0, 1}, radius));
  b.Fin(b.Loop(top), ring, false);  // clockwise about the top's normal
  // The cone opens along +z from its point below the top; its natural normal points away from the
  // axis, into the material, so the pit's face is reversed on it.
  const double half = std::atan2(radius, depth);
  geom::ConeData cd{{0, 0, height}, {0, 0, 1}, radius, std::sin(half), std::cos(half), {1, 0, 0}};
  const Tag pit = solid.Face(b, b.Surface(body, PK_CLASS_cone, std::make_shared<geom::Cone>(cd, '+')), false);
  b.Fin(b.Loop(pit), ring, true);
  b.IsolatedFin(b.Loop(pit), NewVertex(b, body, {0, 0, height - depth}));
  PositiveFinsFirst(b, body);
  return body;
}

PK_BODY_t MakeCone(double r, double height) {
  StartSession();
  Builder b;
  const Solid solid = NewSolid(b);
  const Tag body = solid.parts.body;
  const Tag apex = NewVertex(b, body, {0, 0, height});
  const Tag ring = b.Edge(body, 0, 0, NewCircle(b, body, {0, 0, 0}, {0, 0, 1}, r));
  const Tag base = solid.Face(b, NewPlane(b, body, {0, 0, 0}, {0, 0, -1}, {1, 0, 0}), true);
  b.Fin(b.Loop(base), ring, false);
  // The cone opens along A from its apex at P - (r / tan a) A: with A = -z it narrows upwards. Its
  // natural normal points away from the axis, out of the material.
  const double half = std::atan2(r, height);
  geom::ConeData cd{{0, 0, 0}, {0, 0, -1}, r, std::sin(half), std::cos(half), {1, 0, 0}};
  const Tag side = solid.Face(b, b.Surface(body, PK_CLASS_cone, std::make_shared<geom::Cone>(cd, '+')), true);
  b.Fin(b.Loop(side), ring, true);
  b.IsolatedFin(b.Loop(side), apex);
  PositiveFinsFirst(b, body);
  return body;
}

PK_BODY_t MakeSphere(const Vec3& centre, double radius) {
  StartSession();
  Builder b;
  const Solid solid = NewSolid(b);
  geom::SphereData d{centre, radius, {0, 0, 1}, {1, 0, 0}};
  solid.Face(b, b.Surface(solid.parts.body, PK_CLASS_sphere, std::make_shared<geom::Sphere>(d, '+')), true);
  return solid.parts.body;
}

PK_BODY_t MakeTorus(double major, double minor) {
  StartSession();
  Builder b;
  const Solid solid = NewSolid(b);
  geom::TorusData d{{0, 0, 0}, {0, 0, 1}, major, minor, {1, 0, 0}};
  solid.Face(b, b.Surface(solid.parts.body, PK_CLASS_torus, std::make_shared<geom::Torus>(d, '+')), true);
  return solid.parts.body;
}

PK_BODY_t MakeBSplineSheet() {
  StartSession();
  Builder b;
  const Builder::SheetParts sheet = b.SheetBody();
  const Tag body = sheet.body;
  // Control points of a bicubic Bezier patch: a saddle z = (x^2 - y^2) / 10 over [-1, 1]^2.
  auto pole = [](int i, int j) {
    const double x = -1.0 + 2.0 * i / 3.0, y = -1.0 + 2.0 * j / 3.0;
    return Vec3{x, y, 0.1 * (x * x - y * y)};
  };
  geom::NurbsSurfaceData ns;
  ns.u_degree = ns.v_degree = 3;
  ns.n_u_vertices = ns.n_v_vertices = 4;
  ns.n_u_knots = ns.n_v_knots = 2;
  ns.u_knot_type = ns.v_knot_type = 6;  // Bezier ends
  ns.vertex_dim = 3;
  ns.u_knot_mult = ns.v_knot_mult = {4, 4};
  ns.u_knots = ns.v_knots = {0.0, 1.0};
  ns.vertices.resize(4 * 4 * 3);
  auto surf = std::make_shared<geom::BSurface>(ns);  // only for its vertex order
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      const Vec3 p = pole(i, j);
      const int k = surf->VertexIndex(i, j) * 3;
      ns.vertices[k] = p.x;
      ns.vertices[k + 1] = p.y;
      ns.vertices[k + 2] = p.z;
    }
  }
  const Tag s = b.Surface(body, PK_CLASS_bsurf, std::make_shared<geom::BSurface>(ns));

  // Boundary curves: the rows and columns of poles on the four sides of the parameter square.
  auto boundary = [&](auto pole_at) {
    geom::NurbsCurveData nc;
    nc.degree = 3;
    nc.n_vertices = 4;
    nc.vertex_dim = 3;
    nc.n_knots = 2;
    nc.knot_type = 6;
    nc.knot_mult = {4, 4};
    nc.knots = {0.0, 1.0};
    for (int k = 0; k < 4; ++k) {
      const Vec3 p = pole_at(k);
      nc.vertices.insert(nc.vertices.end(), {p.x, p.y, p.z});
    }
    return b.Curve(body, PK_CLASS_bcurve, std::make_shared<geom::BCurve>(nc));
  };
  const Tag v00 = NewVertex(b, body, pole(0, 0)), v10 = NewVertex(b, body, pole(3, 0));
  const Tag v11 = NewVertex(b, body, pole(3, 3)), v01 = NewVertex(b, body, pole(0, 3));
  const Tag e_v0 = b.Edge(body, v00, v10, boundary([&](int k) { return pole(k, 0); }));
  const Tag e_u1 = b.Edge(body, v10, v11, boundary([&](int k) { return pole(3, k); }));
  const Tag e_v1 = b.Edge(body, v01, v11, boundary([&](int k) { return pole(k, 3); }));
  const Tag e_u0 = b.Edge(body, v00, v01, boundary([&](int k) { return pole(0, k); }));
  // The natural normal is +z near the middle; the loop runs anticlockwise about it.
  const Tag face = b.Face(body, sheet.shell, sheet.shell, s, true);
  const Tag loop = b.Loop(face);
  b.Fin(loop, e_v0, true);
  b.Fin(loop, e_u1, true);
  b.Fin(loop, e_v1, false);
  b.Fin(loop, e_u0, false);
  return body;
}

PK_ASSEMBLY_t MakeAssemblyOfTwo(PK_PART_t part, const Vec3& t1, const Vec3& t2) {
  StartSession();
  Builder b;
  const Tag assembly = b.Assembly();
  for (const Vec3& t : {t1, t2}) {
    auto tf = std::make_shared<geom::Transform>();
    tf->translation = t;
    tf->flag = 1;
    b.Instance(assembly, part, b.Transform(0, tf));
  }
  return assembly;
}

}  // namespace kivu::pk::fixtures
