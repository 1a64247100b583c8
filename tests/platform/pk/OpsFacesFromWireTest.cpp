// Faces filling the closed chains of a wire body, and the old-style block.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_consistency.h"
#include "pk/store/PartOps.h"
#include "pk/store/Store.h"

namespace kivu::pk {
namespace {

using storetest::FreshSession;

// A wire body of line edges through the points (closed back to the first when asked; more than two
// edges may meet at a vertex when general).
PK_BODY_t PolygonWire(const std::vector<std::array<double, 3>>& p, bool closed, std::vector<PK_EDGE_t>& edges,
                      bool general = false) {
  // A closed polygon has one edge per point and an open one has one fewer, so the four points of
  // `kSquare` give 4 or 3 edges. The `% n` below wraps only for the last edge of a closed polygon.
  const size_t n = p.size(), m = closed ? n : n - 1;
  std::vector<PK_CURVE_t> curves;
  std::vector<PK_INTERVAL_t> bounds;
  for (size_t i = 0; i < m; ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % n];
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    PK_LINE_sf_t sf;
    sf.basis_set.location = {{a[0], a[1], a[2]}};
    // The axis has to be a unit vector, which also makes the line's parameter a distance from `a`:
    // the interval 0 to `len` then ends exactly at `b`. Two equal neighbouring points would divide
    // by zero here, so consecutive points must differ.
    sf.basis_set.axis = {{d[0] / len, d[1] / len, d[2] / len}};
    PK_LINE_t line = 0;
    EXPECT_EQ(PK_LINE_create(&sf, &line), 0);
    curves.push_back(line);
    bounds.push_back({{0.0, len}});
  }
  PK_CURVE_make_wire_body_o_t o;
  PK_CURVE_make_wire_body_o_m(o);
  o.want_edges = PK_LOGICAL_true;
  o.allow_general = general ? PK_LOGICAL_true : PK_LOGICAL_false;
  PK_BODY_t wire = 0;
  int ne = 0;
  PK_EDGE_t* e = nullptr;
  int* index = nullptr;
  // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void. After
  // a failure the helper carries on and still returns `wire`.
  EXPECT_EQ(PK_CURVE_make_wire_body_2(static_cast<int>(m), curves.data(), bounds.data(), &o, &wire, &ne, &e, &index), 0);
  // The edges are copied before their array is freed. `index` is not consulted: callers take
  // `edges[i]` to be the side that starts at `p[i]`, and the expected loops below depend on that
  // order.
  edges.assign(e, e + ne);
  PK_MEMORY_free(e);
  PK_MEMORY_free(index);
  return wire;
}

int BodyType(PK_BODY_t body) {
  PK_BODY_type_t t = 0;
  PK_BODY_ask_type(body, &t);
  return t;
}

int FaceCount(PK_BODY_t body) {
  int n = 0;
  // A null array asks for the count alone, so there is nothing to free.
  PK_BODY_ask_faces(body, &n, nullptr);
  return n;
}

// Anticlockwise seen from +z. Left open, it lacks the side from (0, 4, 0) back to the origin.
const std::vector<std::array<double, 3>> kSquare = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};

class FacesFromWire : public ::testing::Test {
 protected:
  void SetUp() override { FreshSession(); }
};

TEST_F(FacesFromWire, AClosedWireBecomesASheetFaceThatTakesAPlane) {
  for (bool sense : {true, false}) {
    SCOPED_TRACE(sense ? "along the first edge" : "against it");
    std::vector<PK_EDGE_t> edges;
    const PK_BODY_t wire = PolygonWire(kSquare, true, edges);
    const PK_LOGICAL_t s = sense ? PK_LOGICAL_true : PK_LOGICAL_false;
    // -1 means the face shares no loop with another; an index of 0 is refused as unsupported in a
    // later test.
    const int shared = -1;
    PK_FACE_t face = 0;
    // The walk starts at the second side, so a loop of four fins shows that it went past the last
    // edge and round to the first.
    ASSERT_EQ(PK_EDGE_make_faces_from_wire(1, &edges[1], &s, &shared, &face), 0);
    EXPECT_EQ(BodyType(wire), PK_BODY_type_sheet_c);
    EXPECT_EQ(FaceCount(wire), 1);
    EXPECT_EQ(store::CheckBodyStructure(store::TheSession(), wire), "");
    // Starts at a value other than 0, so the 0 expected below must have been written by the call:
    // the new face has no surface yet.
    PK_SURF_t surf = -1;
    ASSERT_EQ(PK_FACE_ask_surf(face, &surf), 0);
    EXPECT_EQ(surf, 0);
    int nFins = 0;
    PK_LOOP_t* loops = nullptr;
    int nLoops = 0;
    PK_FACE_ask_loops(face, &nLoops, &loops);
    ASSERT_EQ(nLoops, 1);
    PK_LOOP_ask_fins(loops[0], &nFins, nullptr);
    PK_MEMORY_free(loops);
    EXPECT_EQ(nFins, 4);
    // The loop runs anticlockwise about +z along the edges, so a plane with normal +z fits it in
    // the sense the wire was given.
    PK_PLANE_sf_t sf;
    sf.basis_set.location = {{0, 0, 0}};
    sf.basis_set.axis = {{0, 0, 1}};
    sf.basis_set.ref_direction = {{1, 0, 0}};
    PK_PLANE_t plane = 0;
    ASSERT_EQ(PK_PLANE_create(&sf, &plane), 0);
    // The sense given for the edge serves for the plane too. With false the loop runs clockwise
    // about +z, so the face's normal is opposite to the plane's and the plane has to be attached
    // reversed.
    ASSERT_EQ(PK_FACE_attach_surfs(1, &face, &plane, &s), 0);
    ConsistencyOptions opt;
    ConsistencyReport rep;
    ASSERT_EQ(CheckBodyConsistency(wire, opt, &rep), 0);
    EXPECT_TRUE(rep.ok());
  }
}

// The fins of the face's loop as edges with their senses, in loop order.
std::vector<std::pair<PK_EDGE_t, bool>> LoopFins(PK_FACE_t face) {
  std::vector<std::pair<PK_EDGE_t, bool>> out;
  int nLoops = 0;
  PK_LOOP_t* loops = nullptr;
  PK_FACE_ask_loops(face, &nLoops, &loops);
  EXPECT_EQ(nLoops, 1);
  // The EXPECT above does not stop the function, so this test keeps `loops[0]` from being read
  // when there is no loop.
  if (nLoops == 1) {
    int nFins = 0;
    PK_FIN_t* fins = nullptr;
    PK_LOOP_ask_fins(loops[0], &nFins, &fins);
    for (int i = 0; i < nFins; ++i) {
      PK_EDGE_t e = 0;
      PK_LOGICAL_t positive = PK_LOGICAL_false;
      PK_FIN_ask_edge(fins[i], &e);
      PK_FIN_is_positive(fins[i], &positive);
      out.emplace_back(e, positive == PK_LOGICAL_true);
    }
    PK_MEMORY_free(fins);
  }
  PK_MEMORY_free(loops);
  return out;
}

// The loop runs along the chain from the edge given, each edge once in the sense the walk meets it
// (polygons of few and of many edges, started at an edge inside, along it and against it); a chain
// with a branch at a vertex, or one that does not close, gives no face.
TEST_F(FacesFromWire, TheLoopRunsAlongTheChainFromTheEdgeGivenAndBranchesAreRefused) {
  struct Case {
    std::string what;
    int corners, from;
    bool sense;
  };
  for (const Case& c : std::vector<Case>{{"a pentagon along its third edge", 5, 2, true},
                                         {"a pentagon against its third edge", 5, 2, false},
                                         {"a polygon of 240 edges along its 101st", 240, 100, true},
                                         {"a polygon of 240 edges against its 101st", 240, 100, false}}) {
    SCOPED_TRACE(c.what);
    FreshSession();
    std::vector<std::array<double, 3>> points;
    for (int k = 0; k < c.corners; ++k)
      points.push_back({10 * std::cos(2 * M_PI * k / c.corners), 10 * std::sin(2 * M_PI * k / c.corners), 0});
    std::vector<PK_EDGE_t> edges;
    PolygonWire(points, true, edges);
    // Must stop the test on a mismatch, as `edges` is indexed up to `corners - 1` below.
    ASSERT_EQ(static_cast<int>(edges.size()), c.corners);
    const PK_LOGICAL_t s = c.sense ? PK_LOGICAL_true : PK_LOGICAL_false;
    const int shared = -1;
    PK_FACE_t face = 0;
    ASSERT_EQ(PK_EDGE_make_faces_from_wire(1, &edges[static_cast<size_t>(c.from)], &s, &shared, &face), 0);
    std::vector<std::pair<PK_EDGE_t, bool>> want;
    for (int k = 0; k < c.corners; ++k) {
      // For five corners from edge 2 this gives 2, 3, 4, 0, 1 along the edge and 2, 1, 0, 4, 3
      // against it. Adding `corners` keeps the backward index from going negative: at k = 3, (2 -
      // 3 + 5) % 5 = 4.
      const int at = c.sense ? (c.from + k) % c.corners : (c.from - k + c.corners) % c.corners;
      want.emplace_back(edges[static_cast<size_t>(at)], c.sense);
    }
    // Compares order as well as content, so the loop's first fin must lie on the edge that was
    // given.
    EXPECT_EQ(LoopFins(face), want);
  }

  // A square with a spur from one corner: the walk meets two edges there.
  FreshSession();
  std::vector<PK_EDGE_t> square;
  // The first and fifth points coincide, so edges 0 to 3 close the square and edge 4 is the spur.
  // Three edges meet at (4, 4, 0), which is why the wire is made with `general` set. Starting from
  // edge 1, the walk passes edges 2 and 3 and then finds both 0 and 4 ahead.
  const std::vector<std::array<double, 3>> spurred = {{4, 4, 0}, {0, 4, 0}, {0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {6, 6, 0}};
  const PK_BODY_t wire = PolygonWire(spurred, false, square, true);
  ASSERT_EQ(square.size(), 5u);
  const PK_LOGICAL_t s = PK_LOGICAL_true;
  const int shared = -1;
  PK_FACE_t face = 0;
  EXPECT_EQ(PK_EDGE_make_faces_from_wire(1, &square[1], &s, &shared, &face), PK_ERROR_operation_failed);
  EXPECT_EQ(FaceCount(wire), 0);
}

TEST_F(FacesFromWire, RefusesOpenWiresAndOtherEdgesAndRollsBack) {
  std::vector<PK_EDGE_t> open;
  const PK_BODY_t u = PolygonWire(kSquare, false, open);
  const PK_LOGICAL_t s = PK_LOGICAL_true;
  const int shared = -1, sharedLoop = 0;
  PK_FACE_t face = 0;
  EXPECT_EQ(PK_EDGE_make_faces_from_wire(1, &open[0], &s, &shared, &face), PK_ERROR_operation_failed);
  EXPECT_EQ(BodyType(u), PK_BODY_type_wire_c);
  EXPECT_EQ(FaceCount(u), 0);

  std::vector<PK_EDGE_t> edges;
  const PK_BODY_t wire = PolygonWire(kSquare, true, edges);
  // The three refused calls use the same wire as the successful one further down, so a refusal
  // must leave it fit for use.
  EXPECT_EQ(PK_EDGE_make_faces_from_wire(1, &edges[0], &s, &sharedLoop, &face), PK_ERROR_unsupported_operation);
  EXPECT_EQ(PK_EDGE_make_faces_from_wire(1, &edges[0], &s, nullptr, &face), PK_ERROR_null_arg_address);
  // Tags are plain integers, so a body passes for an edge at compile time and only the call can
  // reject it.
  EXPECT_EQ(PK_EDGE_make_faces_from_wire(1, &wire, &s, &shared, &face), PK_ERROR_wrong_entity);

  PK_PARTITION_t partition = 0;
  PK_ENTITY_ask_partition(wire, &partition);
  PK_PMARK_t mark = 0;
  // The mark is made after the wire and before the face, so going back to it removes the face
  // while the tag `wire` stays valid.
  ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), 0);
  ASSERT_EQ(PK_EDGE_make_faces_from_wire(1, &edges[0], &s, &shared, &face), 0);
  ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(BodyType(wire), PK_BODY_type_wire_c);
  EXPECT_EQ(FaceCount(wire), 0);
}

TEST_F(FacesFromWire, FacesOfASheetWithoutGeometryAreDeletedInTheStore) {
  // Two faces on one ring edge, one loop each, running over the edge in opposite senses.
  const PK_CLASS_t classes[6] = {PK_CLASS_shell, PK_CLASS_face, PK_CLASS_face, PK_CLASS_loop, PK_CLASS_loop, PK_CLASS_edge};
  // Indices into `classes`: shell 0 holds faces 1 and 2, which hold loops 3 and 4, and both loops
  // use edge 5. The last two senses belong to those loop-to-edge links.
  const int parents[6] = {0, 0, 1, 2, 3, 4}, children[6] = {1, 2, 3, 4, 5, 5};
  const PK_TOPOL_sense_t senses[6] = {PK_TOPOL_sense_none_c, PK_TOPOL_sense_none_c, PK_TOPOL_sense_none_c,
                                      PK_TOPOL_sense_none_c, PK_TOPOL_sense_positive_c, PK_TOPOL_sense_negative_c};
  PK_BODY_t sheet = 0;
  PK_TOPOL_t* topols = nullptr;
  ASSERT_EQ(PK_BODY_create_sheet_topology(6, classes, 6, parents, children, senses, &sheet, &topols), 0);
  // `topols` follows the order of `classes`, so 2 is the second face and 5 the edge; both are read
  // before the array is freed.
  const PK_FACE_t second = topols[2];
  const PK_EDGE_t edge = topols[5];
  PK_MEMORY_free(topols);
  ASSERT_EQ(PK_FACE_delete_from_sheet_body(second), 0);
  EXPECT_EQ(FaceCount(sheet), 1);
  EXPECT_EQ(store::CheckBodyStructure(store::TheSession(), sheet), "");
  // The edge outlives the deleted face because the other loop still runs over it, with one fin
  // left of two.
  int nFins = 0;
  PK_EDGE_ask_fins(edge, &nFins, nullptr);
  EXPECT_EQ(nFins, 1);
  PK_LOGICAL_t is = PK_LOGICAL_true;
  PK_ENTITY_is(second, &is);
  EXPECT_FALSE(is);
  // The last face stays: a sheet keeps at least one.
  int n = 0;
  PK_FACE_t* faces = nullptr;
  PK_BODY_ask_faces(sheet, &n, &faces);
  const PK_FACE_t last = faces[0];
  PK_MEMORY_free(faces);
  EXPECT_EQ(PK_FACE_delete_from_sheet_body(last), PK_ERROR_operation_failed);
}

TEST_F(FacesFromWire, OldStyleBlockSitsOnTheCentreOfItsBase) {
  const double centre[3] = {1, 1, 1}, axis[3] = {0, 0, 2}, x = 2, y = 3, z = 4;
  int body = 0, ifail = -1;
  CRBXSO(centre, axis, &x, &y, &z, &body, &ifail);
  ASSERT_EQ(ifail, 0);
  PK_BOX_t box;
  ASSERT_EQ(PK_TOPOL_find_box(body, &box), 0);
  // Lowest x, y, z, then highest. x and y are centred, 1 ± 1 and 1 ± 1.5, while z rises from the
  // base, 1 to 1 + 4. The axis has length 2, yet the height stays 4: only its direction counts.
  const double expect[6] = {0, -0.5, 1, 2, 2.5, 5};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box.coord[i], expect[i], 1e-6) << i;
  const double none[3] = {0, 0, 0};
  // A marker value, to show that a refused call leaves the body argument unwritten.
  int other = 77;
  CRBXSO(centre, none, &x, &y, &z, &other, &ifail);
  EXPECT_NE(ifail, 0);
  EXPECT_EQ(other, 77);
  const double flat = 0.0;
  CRBXSO(centre, axis, &x, &y, &flat, &other, &ifail);
  EXPECT_NE(ifail, 0);
}

}  // namespace
}  // namespace kivu::pk
