// Faceting of planar faces: the triangulation of a planar region from its boundary loops (every loop
// point a corner, the region covered exactly, holes left open), and a plate with many holes faceted
// whole: every hole present, the facets closed up across the faces' shared edges.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_boolean.h"
#include "pk/api/pk_ops.h"
#include "pk/ops/PlaneMesh.h"

namespace kivu::pk {
namespace {

constexpr double kPlanePi = 3.14159265358979323846;

using Tri = std::array<int, 3>;
using geom::Vec2;

double TriArea(const std::vector<Vec2>& p, const Tri& t) {
  const Vec2 &a = p[t[0]], &b = p[t[1]], &c = p[t[2]];
  return 0.5 * ((b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u));
}

// A loop of n points on a circle, appended to the points; anticlockwise unless `cw`.
ops::PlaneLoop Circle(std::vector<Vec2>& pts, double cx, double cy, double r, int n, bool cw) {
  ops::PlaneLoop loop;
  for (int i = 0; i < n; ++i) {
    const double a = (cw ? -2.0 : 2.0) * kPlanePi * i / n;
    loop.push_back(static_cast<int>(pts.size()));
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return loop;
}

// A rectangle loop whose sides carry `per_side` points each (collinear points that must stay).
ops::PlaneLoop Rect(std::vector<Vec2>& pts, double x0, double y0, double x1, double y1, int per_side, bool cw) {
  std::vector<Vec2> corners = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  if (cw) std::swap(corners[1], corners[3]);
  ops::PlaneLoop loop;
  for (int s = 0; s < 4; ++s) {
    const Vec2 a = corners[s], b = corners[(s + 1) % 4];
    for (int k = 0; k < per_side; ++k) {
      const double t = static_cast<double>(k) / per_side;
      loop.push_back(static_cast<int>(pts.size()));
      pts.push_back({a.u + t * (b.u - a.u), a.v + t * (b.v - a.v)});
    }
  }
  return loop;
}

struct Region {
  const char* name;
  std::vector<Vec2> pts;
  std::vector<ops::PlaneLoop> loops;
  double area;
};

std::vector<Region> Regions() {
  std::vector<Region> out;
  {
    Region r{"square with collinear side points", {}, {}, 16.0};
    r.loops.push_back(Rect(r.pts, 0, 0, 4, 4, 5, false));
    out.push_back(r);
  }
  {
    // An L shape, given clockwise: the reflex corner must not be cut across.
    Region r{"clockwise L", {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}}, {{0, 1, 2, 3, 4, 5}}, 3.0};
    out.push_back(r);
  }
  {
    // Holes given in either orientation, and a hole nearly touching the outer boundary.
    Region r{"plate with holes", {}, {}, 0.0};
    r.loops.push_back(Rect(r.pts, 0, 0, 30, 20, 3, false));
    double holes = 0.0;
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 3; ++j) {
        const int n = 8 + 3 * i;
        r.loops.push_back(Circle(r.pts, 3 + 6 * i, 3.5 + 6.5 * j, 2.0 + 0.3 * (j == 0 && i == 0), n, (i + j) % 2 == 0));
        holes += 0.5 * n * std::pow(2.0 + 0.3 * (j == 0 && i == 0), 2) * std::sin(2 * kPlanePi / n);
      }
    r.area = 600.0 - holes;
    out.push_back(r);
  }
  {
    // Square holes in a row whose sides line up with each other.
    Region r{"aligned square holes", {}, {}, 100.0 - 4 * 4.0};
    r.loops.push_back(Rect(r.pts, 0, 0, 10, 10, 2, false));
    for (int i = 0; i < 4; ++i) r.loops.push_back(Rect(r.pts, 0.5 + 2.4 * i, 4, 2.5 + 2.4 * i, 6, 2, true));
    out.push_back(r);
  }
  return out;
}

TEST(PlaneMesh, LoopsAreTriangulatedWithEveryPointAsACorner) {
  for (const Region& r : Regions()) {
    SCOPED_TRACE(r.name);
    std::vector<Tri> tris;
    ASSERT_TRUE(ops::TriangulatePlaneLoops(r.pts, r.loops, tris));
    // n + 2h - 2 triangles, each anticlockwise, covering the region's area.
    size_t n = 0;
    for (const auto& l : r.loops) n += l.size();
    EXPECT_EQ(tris.size(), n + 2 * (r.loops.size() - 1) - 2);
    double area = 0.0;
    std::set<int> corners;
    for (const Tri& t : tris) {
      EXPECT_GT(TriArea(r.pts, t), 0.0);
      area += TriArea(r.pts, t);
      corners.insert(t.begin(), t.end());
    }
    EXPECT_NEAR(area, r.area, 1e-9 * r.area);
    EXPECT_EQ(corners.size(), n);
    // Every loop side is the side of exactly one triangle; every other side is met twice, once
    // each way.
    std::map<std::pair<int, int>, int> sides;
    for (const Tri& t : tris)
      for (int k = 0; k < 3; ++k) ++sides[{t[k], t[(k + 1) % 3]}];
    std::set<std::pair<int, int>> boundary;
    for (const auto& l : r.loops)
      for (size_t k = 0; k < l.size(); ++k) {
        const int a = l[k], b = l[(k + 1) % l.size()];
        boundary.insert({std::min(a, b), std::max(a, b)});
      }
    for (const auto& [s, count] : sides) {
      EXPECT_EQ(count, 1);
      const bool on_boundary = boundary.count({std::min(s.first, s.second), std::max(s.first, s.second)}) > 0;
      EXPECT_EQ(sides.count({s.second, s.first}) > 0, !on_boundary) << s.first << "-" << s.second;
    }
  }
}

TEST(PlaneMesh, TrianglesAreDelaunayAcrossInnerSides) {
  // Points on a long ellipse: ear cutting leaves thin fans, the flips leave no triangle whose circle
  // holds another point of the loop.
  std::vector<Vec2> pts;
  ops::PlaneLoop loop;
  for (int i = 0; i < 11; ++i) {
    const double a = 2.0 * kPlanePi * i / 11;
    loop.push_back(i);
    pts.push_back({10 * std::cos(a), 3 * std::sin(a)});
  }
  const std::vector<ops::PlaneLoop> loops{loop};
  std::vector<Tri> tris;
  ASSERT_TRUE(ops::TriangulatePlaneLoops(pts, loops, tris));
  for (const Tri& t : tris) {
    const Vec2 &a = pts[t[0]], &b = pts[t[1]], &c = pts[t[2]];
    const double d = 2 * (a.u * (b.v - c.v) + b.u * (c.v - a.v) + c.u * (a.v - b.v));
    const double a2 = a.u * a.u + a.v * a.v, b2 = b.u * b.u + b.v * b.v, c2 = c.u * c.u + c.v * c.v;
    const Vec2 o{(a2 * (b.v - c.v) + b2 * (c.v - a.v) + c2 * (a.v - b.v)) / d,
                 (a2 * (c.u - b.u) + b2 * (a.u - c.u) + c2 * (b.u - a.u)) / d};
    const double rr = std::hypot(a.u - o.u, a.v - o.v);
    for (size_t i = 0; i < pts.size(); ++i) {
      if (static_cast<int>(i) == t[0] || static_cast<int>(i) == t[1] || static_cast<int>(i) == t[2]) continue;
      EXPECT_GE(std::hypot(pts[i].u - o.u, pts[i].v - o.v), rr * (1 - 1e-9));
    }
  }
}

TEST(PlaneMesh, LoopsThatCannotBeTriangulatedAreRefused) {
  struct Case {
    const char* name;
    std::vector<Vec2> pts;
    std::vector<ops::PlaneLoop> loops;
  };
  const std::vector<Case> cases = {
      {"two points", {{0, 0}, {1, 0}}, {{0, 1}}},
      {"a bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, {{0, 1, 2, 3}}},
      {"a hole outside the boundary", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {6, 1}, {7, 1}, {7, 2}},
       {{0, 1, 2, 3}, {4, 5, 6}}},
      {"an index out of range", {{0, 0}, {1, 0}, {1, 1}}, {{0, 1, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Tri> tris;
    EXPECT_FALSE(ops::TriangulatePlaneLoops(c.pts, c.loops, tris));
  }
}

// A plate sites x sites cells of 20 mm, 6 thick, each cell with a through hole and a ring of blind
// holes into the top face.
struct Plate {
  PK_BODY_t body = 0;
  int through = 0, blind = 0;
};

Plate MakePlate(int sites, int ring) {
  Plate out;
  const double cell = 20.0;
  PK_AXIS2_sf_t base{};
  base.location = {{sites * cell / 2, sites * cell / 2, 0}};
  base.axis = {{0, 0, 1}};
  base.ref_direction = {{1, 0, 0}};
  if (PK_BODY_create_solid_block(sites * cell, sites * cell, 6.0, &base, &out.body)) return {};
  std::vector<PK_BODY_t> tools;
  auto cyl = [&](double x, double y, double z, double r, double h) {
    PK_AXIS2_sf_t f = base;
    f.location = {{x, y, z}};
    PK_BODY_t t = 0;
    if (PK_BODY_create_solid_cyl(r, h, &f, &t) == PK_ERROR_no_errors) tools.push_back(t);
  };
  for (int k = 0; k < sites * sites; ++k) {
    const double cx = (k % sites + 0.5) * cell, cy = (k / sites + 0.5) * cell;
    cyl(cx, cy, -1, 2.0, 8.0);
    ++out.through;
    for (int i = 0; i < ring; ++i) {
      const double a = 2 * kPlanePi * i / ring;
      cyl(cx + 6.5 * std::cos(a), cy + 6.5 * std::sin(a), 3, 1.0, 4.0);
      ++out.blind;
    }
  }
  int n = 0;
  PK_BODY_t* bodies = nullptr;
  if (PK_BODY_subtract_bodies(out.body, static_cast<int>(tools.size()), tools.data(), &n, &bodies)) return {};
  PK_MEMORY_free(bodies);
  return out;
}

TEST(PlaneMeshBody, APlateWithManyHolesFacetsClosedWithEveryHole) {
  storetest::FreshSession();
  const int sites = 4, ring = 8;
  const Plate plate = MakePlate(sites, ring);
  ASSERT_NE(plate.body, 0);
  PK_TOPOL_facet_2_o_t o;
  PK_TOPOL_facet_2_o_m(o);
  o.choice.fin_fin = o.choice.fin_data = o.choice.data_point_idx = o.choice.point_vec = o.choice.facet_face =
      PK_LOGICAL_true;
  PK_TOPOL_facet_2_r_t r{};
  ASSERT_EQ(PK_TOPOL_facet_2(1, &plate.body, nullptr, &o, &r), PK_ERROR_no_errors);
  std::map<int, const PK_TOPOL_facet_table_t*> tb;
  for (int i = 0; i < r.number_of_tables; ++i) tb[r.tables[i].type] = &r.tables[i];
  const int nf = r.number_of_facets, nfin = 3 * nf;
  const int* fin_fin = tb.at(PK_TOPOL_facet_type_fin_fin_c)->ints;
  const int* fin_data = tb.at(PK_TOPOL_facet_type_fin_data_c)->ints;
  const int* data_point = tb.at(PK_TOPOL_facet_type_data_point_idx_c)->ints;
  const double* pv = tb.at(PK_TOPOL_facet_type_point_vec_c)->reals;
  const int* facet_face = tb.at(PK_TOPOL_facet_type_facet_face_c)->ints;
  auto point = [&](int fin) { return data_point[fin_data[fin]]; };

  // Closed: every facet side meets one other, running the other way.
  int open = 0;
  for (int f = 0; f < nfin; ++f)
    if (fin_fin[f] < 0 || fin_fin[fin_fin[f]] != f) ++open;
  EXPECT_EQ(open, 0);
  // A closed surface with one handle per through hole.
  std::set<int> used;
  for (int f = 0; f < nfin; ++f) used.insert(point(f));
  EXPECT_EQ(static_cast<int>(used.size()) - nfin / 2 + nf, 2 - 2 * plate.through);

  // Every face has facets; the top face's facets, seen from above, cover the plate less every
  // hole's opening (the polygons of the openings a little inside their circles).
  int nfaces = 0;
  PK_FACE_t* faces = nullptr;
  ASSERT_EQ(PK_BODY_ask_faces(plate.body, &nfaces, &faces), 0);
  EXPECT_EQ(nfaces, 6 + plate.through + 2 * plate.blind);
  std::map<int, double> up_area;  // per face: the area of its facets facing +z
  std::map<int, int> count;
  double volume = 0.0;
  for (int j = 0; j < nf; ++j) {
    double p[3][3];
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c) p[k][c] = pv[3 * point(3 * j + k) + c];
    const double nz = 0.5 * ((p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]));
    up_area[facet_face[j]] += nz;
    ++count[facet_face[j]];
    volume += (p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) - p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
               p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0])) /
              6.0;
  }
  for (int i = 0; i < nfaces; ++i) EXPECT_GT(count[faces[i]], 0) << "face " << faces[i];
  PK_MEMORY_free(faces);
  double top = 0.0;
  for (const auto& [face, a] : up_area) top = std::max(top, a);
  const double side = sites * 20.0;
  const double openings = plate.through * kPlanePi * 4.0 + plate.blind * kPlanePi * 1.0;
  EXPECT_LT(top, side * side - 0.9 * openings);
  EXPECT_GT(top, side * side - openings);
  const double solid = side * side * 6.0 - plate.through * kPlanePi * 4.0 * 6.0 - plate.blind * kPlanePi * 3.0;
  EXPECT_NEAR(volume, solid, 0.01 * solid);
  PK_TOPOL_facet_2_r_f(&r);
}

}  // namespace
}  // namespace kivu::pk
