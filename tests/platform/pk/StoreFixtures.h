// Small bodies built straight into the store with its builder, for the store, session, topology and
// attribute tests. Each records the tags the tests look at, in building order.
#pragma once

#include <cmath>
#include <vector>

#include "pk/api/pk_types.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Vec3.h"
#include "pk/store/Store.h"

namespace kivu::pk::storetest {

using geom::Vec3;
using store::Tag;
using store::TagList;

// Restarts the session: every test starts from an empty session whose tags begin at 1.
void FreshSession();

// The circle of radius r about `centre`, in the plane z = centre's, as a closed rational quadratic
// B-curve that is not periodic: it starts and ends at angle `from` and runs over [0, 4], a quarter
// turn per knot span (poles on the circle at the quarters, and at the corners of the square round it
// between).
inline geom::NurbsCurveData ClosedBCircleData(const Vec3& centre, double r, double from) {
  geom::NurbsCurveData n;
  n.degree = 2;
  n.n_vertices = 9;
  n.vertex_dim = 4;
  n.n_knots = 5;
  n.closed = true;
  n.rational = true;
  n.knot_mult = {3, 2, 2, 2, 3};
  n.knots = {0, 1, 2, 3, 4};
  for (int i = 0; i < 9; ++i) {
    const double angle = from + i * M_PI / 4.0, reach = i % 2 ? r * std::sqrt(2.0) : r;
    const double w = i % 2 ? std::sqrt(0.5) : 1.0;
    n.vertices.insert(n.vertices.end(), {w * (centre.x + reach * std::cos(angle)),
                                         w * (centre.y + reach * std::sin(angle)), w * centre.z, w});
  }
  return n;
}

// The box [0, a] x [0, b] x [0, c]: 6 planar faces (bottom, top, front, back, left, right), 12 line
// edges, 8 vertices. The bottom face lies on a plane whose normal points up (+z) and uses it with a
// negative sense; every other face uses its plane positively.
struct Block {
  Tag body = 0, shell = 0;
  TagList faces, edges, vertices;   // in building order
  std::vector<Vec3> corners;        // vertex positions, index x + 2y + 4z
};
Block MakeBlock(double a = 10, double b = 20, double c = 30);

// The box [-h, h]^2 x [0, height] with a hole of radius r along the z axis. The top and bottom faces
// have an outer loop of four line fins and a hole loop of one fin on a circle ring edge; the hole is
// one cylindrical face with two loops, one ring-edge fin each, and no seam.
struct HoledBlock {
  Tag body = 0;
  Tag top = 0, bottom = 0, hole = 0;            // faces
  Tag top_ring = 0, bottom_ring = 0;            // ring edges
  Tag top_outer = 0, top_inner = 0;             // loops of the top face
  Tag bottom_outer = 0, bottom_inner = 0;       // loops of the bottom face
  Tag hole_top_loop = 0, hole_bottom_loop = 0;  // loops of the hole face
};
HoledBlock MakeHoledBlock(double h = 10, double height = 5, double r = 2);

// A solid cone: base disc on z = 0 of radius r, apex at (0, 0, height). The conical face is bounded
// by the base circle and by an apex loop: one fin on an edge without a curve whose two ends are the
// apex vertex.
struct Cone {
  Tag body = 0, base = 0, side = 0;   // faces
  Tag rim = 0, apex_edge = 0;         // edges
  Tag apex = 0;                       // vertex
  Tag side_rim_loop = 0, apex_loop = 0, base_loop = 0;
};
Cone MakeCone(double r = 3, double height = 4);

// A sheet of one square planar face with a vertex (isolated) loop in its middle.
struct SheetWithPoint {
  Tag body = 0, face = 0, outer = 0, point_loop = 0, point_vertex = 0;
};
SheetWithPoint MakeSheetWithPoint();

// An assembly of two instances of one block: the first untransformed, the second translated.
struct TwoInstances {
  Tag assembly = 0, block = 0, first = 0, second = 0;
  Vec3 shift;
};
TwoInstances MakeTwoInstances(const Vec3& shift = {100, 0, 0});

// Tags of a list answer (frees the kernel's array).
TagList Take(int n, PK_ENTITY_t* tags);

// A line in the plane z = 0 through (x, y) along (dx, dy), made with the kernel's interface.
PK_LINE_t LineInXY(double x, double y, double dx, double dy);

}  // namespace kivu::pk::storetest
