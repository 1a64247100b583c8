#include "StoreFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "pk/api/pk_geom.h"
#include "pk/api/pk_session.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/store/Builder.h"

namespace kivu::pk::storetest {

namespace {

using store::Builder;

Tag PointAt(Builder& b, Tag body, const Vec3& p) { return b.Point(body, std::make_shared<geom::Point>(p)); }

Tag LineThrough(Builder& b, Tag body, const Vec3& from, const Vec3& to) {
  geom::LineData d{from, geom::Normalized(to - from)};
  return b.Curve(body, PK_CLASS_line, std::make_shared<geom::Line>(d));
}

Tag PlaneAt(Builder& b, Tag body, const Vec3& p, const Vec3& normal, const Vec3& x_axis) {
  return b.Surface(body, PK_CLASS_plane, std::make_shared<geom::Plane>(geom::PlaneData{p, normal, x_axis}));
}

// A circle about +z, starting on +x, running anticlockwise seen from above.
Tag CircleAt(Builder& b, Tag body, double z, double r) {
  geom::CircleData d{{0, 0, z}, {0, 0, 1}, {1, 0, 0}, r};
  return b.Curve(body, PK_CLASS_circle, std::make_shared<geom::Circle>(d));
}

// Fins of a planar polygon loop over the given corners, making each edge the first time it is used
// (running from that use's start corner to its end corner).
void PolygonLoop(Builder& b, Tag body, Tag loop, const std::vector<int>& corners, const std::vector<Tag>& verts,
                 const std::vector<Vec3>& pos, std::map<std::pair<int, int>, Tag>& edges, TagList* edge_order) {
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const int a = corners[i], c = corners[(i + 1) % corners.size()];
    auto it = edges.find({c, a});
    if (it != edges.end()) {
      b.Fin(loop, it->second, false);
      continue;
    }
    const Tag e = b.Edge(body, verts[static_cast<std::size_t>(a)], verts[static_cast<std::size_t>(c)],
                         LineThrough(b, body, pos[static_cast<std::size_t>(a)], pos[static_cast<std::size_t>(c)]));
    edges[{a, c}] = e;
    if (edge_order) edge_order->push_back(e);
    b.Fin(loop, e, true);
  }
}

}  // namespace

void FreshSession() {
  store::TheSession().Stop();
  store::TheSession().Start();
  PK_ERROR_frustrum_t none{nullptr};
  PK_ERROR_register_callbacks(none);
}

TagList Take(int n, PK_ENTITY_t* tags) {
  TagList out(tags, tags + n);
  PK_MEMORY_free(tags);
  return out;
}

Block MakeBlock(double a, double b_, double c) {
  Builder b;
  Block blk;
  const auto parts = b.SolidBody();
  blk.body = parts.body;
  blk.shell = parts.shell;
  for (int i = 0; i < 8; ++i) blk.corners.push_back({(i & 1) * a, ((i >> 1) & 1) * b_, ((i >> 2) & 1) * c});
  for (const Vec3& p : blk.corners) blk.vertices.push_back(b.Vertex(blk.body, PointAt(b, blk.body, p)));
  struct FaceDef {
    std::vector<int> corners;
    Vec3 normal, x_axis;
    bool positive;
  };
  // Corners anticlockwise about the outward normal; the bottom plane's normal points into the block.
  const std::vector<FaceDef> defs = {
      {{0, 2, 3, 1}, {0, 0, 1}, {1, 0, 0}, false},  // bottom, outward -z
      {{4, 5, 7, 6}, {0, 0, 1}, {1, 0, 0}, true},   // top
      {{0, 1, 5, 4}, {0, -1, 0}, {1, 0, 0}, true},  // front
      {{2, 6, 7, 3}, {0, 1, 0}, {1, 0, 0}, true},   // back
      {{0, 4, 6, 2}, {-1, 0, 0}, {0, 1, 0}, true},  // left
      {{1, 3, 7, 5}, {1, 0, 0}, {0, 1, 0}, true},   // right
  };
  std::map<std::pair<int, int>, Tag> edges;
  for (const FaceDef& d : defs) {
    const Tag plane = PlaneAt(b, blk.body, blk.corners[static_cast<std::size_t>(d.corners[0])], d.normal, d.x_axis);
    const Tag f = b.Face(blk.body, blk.shell, 0, plane, d.positive);
    blk.faces.push_back(f);
    PolygonLoop(b, blk.body, b.Loop(f), d.corners, blk.vertices, blk.corners, edges, &blk.edges);
  }
  return blk;
}

HoledBlock MakeHoledBlock(double h, double height, double r) {
  Builder b;
  HoledBlock hb;
  const auto parts = b.SolidBody();
  hb.body = parts.body;
  std::vector<Vec3> pos;
  for (int i = 0; i < 8; ++i)
    pos.push_back({(i & 1) ? h : -h, ((i >> 1) & 1) ? h : -h, ((i >> 2) & 1) * height});
  std::vector<Tag> verts;
  for (const Vec3& p : pos) verts.push_back(b.Vertex(hb.body, PointAt(b, hb.body, p)));
  std::map<std::pair<int, int>, Tag> edges;

  hb.top_ring = b.Edge(hb.body, 0, 0, CircleAt(b, hb.body, height, r));
  hb.bottom_ring = b.Edge(hb.body, 0, 0, CircleAt(b, hb.body, 0, r));

  // Top (normal +z): the hole loop runs clockwise seen from above, against the circle.
  hb.top = b.Face(hb.body, parts.shell, 0, PlaneAt(b, hb.body, {0, 0, height}, {0, 0, 1}, {1, 0, 0}), true);
  hb.top_outer = b.Loop(hb.top);
  PolygonLoop(b, hb.body, hb.top_outer, {4, 5, 7, 6}, verts, pos, edges, nullptr);
  hb.top_inner = b.Loop(hb.top);
  b.Fin(hb.top_inner, hb.top_ring, false);

  // Bottom (normal -z on a plane whose normal is -z): the hole loop runs along the circle.
  hb.bottom = b.Face(hb.body, parts.shell, 0, PlaneAt(b, hb.body, {0, 0, 0}, {0, 0, -1}, {1, 0, 0}), true);
  // The hole loop comes first here: a face's first loop need not be its outer one.
  hb.bottom_inner = b.Loop(hb.bottom);
  b.Fin(hb.bottom_inner, hb.bottom_ring, true);
  hb.bottom_outer = b.Loop(hb.bottom);
  PolygonLoop(b, hb.body, hb.bottom_outer, {0, 2, 3, 1}, verts, pos, edges, nullptr);

  // The hole: a cylinder whose natural normal points away from the axis, used negatively so that the
  // face normal points into the hole, out of the material.
  const Tag cyl = b.Surface(hb.body, PK_CLASS_cyl,
                            std::make_shared<geom::Cylinder>(geom::CylinderData{{0, 0, 0}, {0, 0, 1}, r, {1, 0, 0}}));
  hb.hole = b.Face(hb.body, parts.shell, 0, cyl, false);
  hb.hole_top_loop = b.Loop(hb.hole);
  b.Fin(hb.hole_top_loop, hb.top_ring, true);
  hb.hole_bottom_loop = b.Loop(hb.hole);
  b.Fin(hb.hole_bottom_loop, hb.bottom_ring, false);

  // The four sides.
  for (const std::vector<int>& c : std::vector<std::vector<int>>{{0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}) {
    const Vec3 n = geom::Normalized(geom::Cross(pos[static_cast<std::size_t>(c[1])] - pos[static_cast<std::size_t>(c[0])],
                                                pos[static_cast<std::size_t>(c[2])] - pos[static_cast<std::size_t>(c[1])]));
    const Vec3 x = geom::Normalized(pos[static_cast<std::size_t>(c[1])] - pos[static_cast<std::size_t>(c[0])]);
    const Tag f = b.Face(hb.body, parts.shell, 0, PlaneAt(b, hb.body, pos[static_cast<std::size_t>(c[0])], n, x), true);
    PolygonLoop(b, hb.body, b.Loop(f), c, verts, pos, edges, nullptr);
  }
  return hb;
}

Cone MakeCone(double r, double height) {
  Builder b;
  Cone cn;
  const auto parts = b.SolidBody();
  cn.body = parts.body;
  cn.apex = b.Vertex(cn.body, PointAt(b, cn.body, {0, 0, height}));
  cn.rim = b.Edge(cn.body, 0, 0, CircleAt(b, cn.body, 0, r));
  cn.apex_edge = b.Edge(cn.body, cn.apex, cn.apex, 0);

  // Base (normal -z): the loop runs clockwise seen from above, against the circle.
  cn.base = b.Face(cn.body, parts.shell, 0, PlaneAt(b, cn.body, {0, 0, 0}, {0, 0, -1}, {1, 0, 0}), true);
  cn.base_loop = b.Loop(cn.base);
  b.Fin(cn.base_loop, cn.rim, false);

  // The axis points from the apex towards the base (the cone opens along it); the face is used so
  // that its normal points out of the material.
  const double len = std::hypot(r, height);
  auto cone = std::make_shared<geom::Cone>(geom::ConeData{{0, 0, 0}, {0, 0, -1}, r, r / len, height / len, {1, 0, 0}});
  Vec3 n;
  cone->Normal(0.0, -height / 2, n);  // at the mid-height point on +x
  const bool positive = n.x > 0.0;
  const Tag surf = b.Surface(cn.body, PK_CLASS_cone, cone);
  cn.side = b.Face(cn.body, parts.shell, 0, surf, positive);
  cn.side_rim_loop = b.Loop(cn.side);
  b.Fin(cn.side_rim_loop, cn.rim, true);
  cn.apex_loop = b.Loop(cn.side);
  b.Fin(cn.apex_loop, cn.apex_edge, true);
  return cn;
}

SheetWithPoint MakeSheetWithPoint() {
  Builder b;
  SheetWithPoint sp;
  const auto parts = b.SheetBody();
  sp.body = parts.body;
  const std::vector<Vec3> pos = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
  std::vector<Tag> verts;
  for (const Vec3& p : pos) verts.push_back(b.Vertex(sp.body, PointAt(b, sp.body, p)));
  sp.face = b.Face(sp.body, parts.shell, parts.shell, PlaneAt(b, sp.body, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}), true);
  sp.outer = b.Loop(sp.face);
  std::map<std::pair<int, int>, Tag> edges;
  PolygonLoop(b, sp.body, sp.outer, {0, 1, 2, 3}, verts, pos, edges, nullptr);
  sp.point_vertex = b.Vertex(sp.body, PointAt(b, sp.body, {2, 2, 0}));
  sp.point_loop = b.Loop(sp.face);
  b.IsolatedFin(sp.point_loop, sp.point_vertex);
  return sp;
}

TwoInstances MakeTwoInstances(const Vec3& shift) {
  TwoInstances ti;
  ti.shift = shift;
  ti.block = MakeBlock(1, 2, 3).body;
  PK_ASSEMBLY_create_empty(&ti.assembly);
  PK_INSTANCE_sf_t sf{ti.assembly, 0, ti.block};
  PK_INSTANCE_create(&sf, &ti.first);
  PK_TRANSF_sf_t t{};
  for (int i = 0; i < 4; ++i) t.matrix[i][i] = 1.0;
  t.matrix[0][3] = shift.x;
  t.matrix[1][3] = shift.y;
  t.matrix[2][3] = shift.z;
  PK_TRANSF_create(&t, &sf.transf);
  PK_INSTANCE_create(&sf, &ti.second);
  return ti;
}

PK_LINE_t LineInXY(double x, double y, double dx, double dy) {
  PK_LINE_sf_t sf;
  sf.basis_set.location = {{x, y, 0}};
  sf.basis_set.axis = {{dx, dy, 0}};
  PK_LINE_t line = 0;
  EXPECT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
  return line;
}

}  // namespace kivu::pk::storetest
