// Faceting: the facets of a body cover every face, close up along edges (each facet side meets
// exactly one other, running the other way), are oriented with the face normals, and meet the
// tolerances asked; and the tables the callers read are the ones asked for, consistent with each other.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "OpsFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"

namespace kivu::pk {
namespace {

using opstest::kPi;
using storetest::FreshSession;

// Each test starts on a fresh session, so entity tags and tables from one test must not be carried
// into another.
class OpsFacet : public ::testing::Test {
 protected:
  void SetUp() override { FreshSession(); }
};

using V3 = std::array<double, 3>;
V3 Sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
// Right-handed: x cross y gives (0, 0, 1). For two sides of a triangle the length is twice its
// area, and the direction is the one the corners turn anticlockwise about.
V3 Cross(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Len(const V3& a) { return std::sqrt(Dot(a, a)); }

// The tables of a facet result, by token, copied out.
struct Tables {
  int facets = 0;
  std::vector<int> types;
  std::map<int, std::vector<int>> ints;
  std::map<int, std::vector<double>> reals;
  // Rows as the result counts them, not elements: a facet_fin table of 6 rows has 12 entries in
  // ints.
  std::map<int, int> lengths;

  // Coordinates lie flat, three to a point, so point 2 is at doubles 6, 7 and 8. A table that was
  // not asked for makes at() throw.
  V3 Point(int p) const {
    const auto& v = reals.at(PK_TOPOL_facet_type_point_vec_c);
    return {v[3 * p], v[3 * p + 1], v[3 * p + 2]};
  }
  // A fin reaches its point in two steps, fin to data row to point index. Fins that share a point
  // can therefore still have different normals, as facets on either side of a sharp edge need.
  int FinPoint(int fin) const {
    const int data = ints.at(PK_TOPOL_facet_type_fin_data_c)[fin];
    return ints.at(PK_TOPOL_facet_type_data_point_idx_c)[data];
  }
  // Starts from the same data row as FinPoint but goes through the normal index, so point and
  // normal numbers need not agree.
  V3 FinNormal(int fin) const {
    const int data = ints.at(PK_TOPOL_facet_type_fin_data_c)[fin];
    const int n = ints.at(PK_TOPOL_facet_type_data_normal_idx_c)[data];
    const auto& v = reals.at(PK_TOPOL_facet_type_normal_vec_c);
    return {v[3 * n], v[3 * n + 1], v[3 * n + 2]};
  }
};

// The choices are set after the macro has filled in the defaults. The derivative tables stay out
// because asking for data_deriv_idx is refused, which would fail every test that starts from these
// options.
PK_TOPOL_facet_2_o_t AllTables() {
  PK_TOPOL_facet_2_o_t o;
  PK_TOPOL_facet_2_o_m(o);
  PK_TOPOL_facet_choice_2_o_t& c = o.choice;
  c.facet_fin = c.fin_fin = c.fin_vertex = c.fin_topol = c.fin_data = c.data_point_idx = c.data_normal_idx =
      c.data_param_idx = c.point_vec = c.normal_vec = c.param_uv = c.facet_face = PK_LOGICAL_true;
  return o;
}

// Runs the faceter and copies its tables into t, so that the result can be freed before anything
// is checked. On an error t keeps whatever an earlier call left in it.
PK_ERROR_code_t Facet(std::vector<PK_TOPOL_t> topols, const PK_TOPOL_facet_2_o_t& o, Tables& t,
                      const PK_TRANSF_t* transfs = nullptr) {
  PK_TOPOL_facet_2_r_t r{};
  const PK_ERROR_code_t e = PK_TOPOL_facet_2(static_cast<int>(topols.size()), topols.data(), transfs, &o, &r);
  if (e) return e;
  t = Tables{};
  t.facets = r.number_of_facets;
  for (int i = 0; i < r.number_of_tables; ++i) {
    const PK_TOPOL_facet_table_t& tb = r.tables[i];
    t.types.push_back(tb.type);
    t.lengths[tb.type] = tb.length;
    // A facet_fin row is a (facet, fin) pair; the other integer tables have one entry a row.
    const int width = tb.type == PK_TOPOL_facet_type_facet_fin_c ? 2 : 1;
    if (tb.ints) t.ints[tb.type].assign(tb.ints, tb.ints + width * tb.length);
    // Parameters come as (u, v), points and normals as three coordinates.
    const int rw = tb.type == PK_TOPOL_facet_type_param_uv_c ? 2 : 3;
    if (tb.reals) t.reals[tb.type].assign(tb.reals, tb.reals + rw * tb.length);
  }
  PK_TOPOL_facet_2_r_f(&r);
  EXPECT_EQ(r.tables, nullptr);
  return 0;
}

struct Body {
  const char* name;
  std::function<PK_BODY_t()> make;
  double volume;
  // This is 2 - 2 * genus: 2 for the bodies without a hole, 0 for the block with one hole through
  // it.
  int euler;  // V - E + F of a closed mesh of the body's genus
};

// The bodies come as functions, so each is made only when a test calls it, inside that test's
// session. The holed block's volume is 2000 less a hole of radius 2 and height 5, about 1937.2.
std::vector<Body> Bodies() {
  return {
      {"block", [] { return storetest::MakeBlock(10, 20, 30).body; }, 6000, 2},
      {"holed block", [] { return storetest::MakeHoledBlock(10, 5, 2).body; }, 2000 - kPi * 4 * 5, 0},
      {"cylinder", [] { return opstest::Cylinder(1.5, 4); }, kPi * 1.5 * 1.5 * 4, 2},
      {"sphere", [] { return opstest::Sphere(2); }, 4.0 / 3.0 * kPi * 8, 2},
      {"cone", [] { return storetest::MakeCone(3, 4).body; }, kPi * 9 * 4 / 3, 2},
  };
}

TEST_F(OpsFacet, FacetsCoverEveryFaceAndCloseUp) {
  for (const Body& b : Bodies()) {
    SCOPED_TRACE(b.name);
    const PK_BODY_t body = b.make();
    Tables t;
    ASSERT_EQ(Facet({body}, AllTables(), t), 0);
    ASSERT_GT(t.facets, 0);
    // Facets are triangles, and facet j has the fins 3j, 3j + 1 and 3j + 2.
    const int nfin = 3 * t.facets;

    // Every face has facets.
    int nfaces = 0;
    PK_FACE_t* faces = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(body, &nfaces, &faces), 0);
    const std::set<int> faceted(t.ints[PK_TOPOL_facet_type_facet_face_c].begin(),
                                t.ints[PK_TOPOL_facet_type_facet_face_c].end());
    for (int i = 0; i < nfaces; ++i) EXPECT_TRUE(faceted.count(faces[i])) << "face " << faces[i];
    PK_MEMORY_free(faces);

    // Each facet side meets one other side between the same points, running the other way.
    const auto& ff = t.ints[PK_TOPOL_facet_type_fin_fin_c];
    // Must stop the test on a mismatch, since the loop below indexes ff by every fin.
    ASSERT_EQ(static_cast<int>(ff.size()), nfin);
    int open = 0;
    for (int f = 0; f < nfin; ++f) {
      const int g = ff[f];
      // A negative partner means a side that meets nothing. These are counted and skipped, as they
      // cannot be used as an index.
      if (g < 0) {
        ++open;
        continue;
      }
      EXPECT_EQ(ff[g], f);
      // The next fin round the same triangle: for f = 5 the facet is 1 and the result 3 + 6 % 3 =
      // 3. A fin starts at its own point and ends at the next fin's, so partners running opposite
      // ways swap these two.
      const int next_f = 3 * (f / 3) + (f + 1) % 3, next_g = 3 * (g / 3) + (g + 1) % 3;
      EXPECT_EQ(t.FinPoint(f), t.FinPoint(next_g));
      EXPECT_EQ(t.FinPoint(next_f), t.FinPoint(g));
    }
    EXPECT_EQ(open, 0);

    // A closed surface of the body's genus: V - E + F.
    std::set<int> used;
    for (int f = 0; f < nfin; ++f) used.insert(t.FinPoint(f));
    // Two fins make one mesh edge, hence nfin / 2. A block in 12 facets has 8 points, 18 edges and
    // 12 facets: 8 - 18 + 12 = 2. A point repeated under a second index would raise the count.
    EXPECT_EQ(static_cast<int>(used.size()) - nfin / 2 + t.facets, b.euler);

    // Facets turn anticlockwise about the face normal: they enclose the body's volume, positively.
    double volume = 0.0;
    int misturned = 0;
    for (int j = 0; j < t.facets; ++j) {
      const V3 a = t.Point(t.FinPoint(3 * j)), c1 = t.Point(t.FinPoint(3 * j + 1)), c2 = t.Point(t.FinPoint(3 * j + 2));
      // The signed volume of the tetrahedron from the origin to the facet. Over a closed mesh the
      // parts outside the body cancel, so the origin may lie anywhere; facets turned inwards would
      // make the sum negative.
      volume += Dot(a, Cross(c1, c2)) / 6.0;
      const V3 n = Cross(Sub(c1, a), Sub(c2, a));
      // Only the sign matters, so nothing is made unit. The three corner normals are summed
      // because they differ on a curved face.
      if (Dot(n, t.FinNormal(3 * j)) + Dot(n, t.FinNormal(3 * j + 1)) + Dot(n, t.FinNormal(3 * j + 2)) < 0) ++misturned;
    }
    EXPECT_EQ(misturned, 0);
    // Flat facets cut inside curved faces, so the volume may be off by 2 percent.
    EXPECT_NEAR(volume, b.volume, 0.02 * b.volume);
  }
}

TEST_F(OpsFacet, TolerancesBoundTheDistanceFromTheSurface) {
  const PK_BODY_t sphere = opstest::Sphere(10);
  int previous = 0;
  // The tolerances must run from coarse to fine, as each pass expects more facets than the one
  // before; the first only has to beat 0.
  for (double tol : {0.5, 0.1, 0.03}) {
    SCOPED_TRACE(tol);
    PK_TOPOL_facet_2_o_t o = AllTables();
    // A tolerance is given as a flag and a value together.
    o.control.is_surface_plane_tol = PK_LOGICAL_true;
    o.control.surface_plane_tol = tol;
    o.control.is_curve_chord_tol = PK_LOGICAL_true;
    o.control.curve_chord_tol = tol;
    Tables t;
    ASSERT_EQ(Facet({sphere}, o, t), 0);
    double worst = 0.0;
    for (int j = 0; j < t.facets; ++j) {
      const V3 a = t.Point(t.FinPoint(3 * j)), b = t.Point(t.FinPoint(3 * j + 1)), c = t.Point(t.FinPoint(3 * j + 2));
      const V3 m = {(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3};
      // The sphere is centred on the origin, so a point's length is its distance from the centre.
      // The corners lie on the sphere and the centroid inside it, which makes this gap positive.
      worst = std::max(worst, 10.0 - Len(m));
      for (const V3& p : {a, b, c}) EXPECT_NEAR(Len(p), 10.0, 1e-7);
    }
    EXPECT_LE(worst, tol * 1.05);
    EXPECT_GT(t.facets, previous);
    previous = t.facets;
  }
}

TEST_F(OpsFacet, OnlyTheTablesAskedForComeInTokenOrder) {
  const storetest::Block blk = storetest::MakeBlock(10, 20, 30);
  PK_TOPOL_facet_2_o_t o;
  PK_TOPOL_facet_2_o_m(o);
  // The seven tables the face wrapper reads.
  o.choice.facet_fin = o.choice.fin_data = o.choice.data_point_idx = o.choice.data_normal_idx = o.choice.point_vec =
      o.choice.normal_vec = o.choice.facet_face = PK_LOGICAL_true;
  o.control.quality = PK_facet_quality_improved_c;
  Tables t;
  ASSERT_EQ(Facet({blk.faces[0]}, o, t), 0);
  // t.types keeps the order in which the result lists its tables, so this checks both the
  // selection and the ascending order.
  EXPECT_EQ(t.types, (std::vector<int>{22450, 22454, 22455, 22456, 22459, 22460, 22464}));
  ASSERT_GE(t.facets, 2);
  EXPECT_EQ(t.lengths[PK_TOPOL_facet_type_facet_fin_c], 3 * t.facets);
  EXPECT_EQ(t.lengths[PK_TOPOL_facet_type_facet_face_c], t.facets);
  // Facet j owns the pairs 3j, 3j + 1, 3j + 2; every facet lies on the face asked for, on z = 0 with
  // the face normal pointing down.
  const auto& pairs = t.ints[PK_TOPOL_facet_type_facet_fin_c];
  // Pairs are flat: row k has its facet at 2k and its fin at 2k + 1. Row 7 belongs to facet 7 / 3
  // = 2.
  for (int k = 0; k < 3 * t.facets; ++k) EXPECT_EQ(pairs[2 * k], k / 3);
  for (int face : t.ints[PK_TOPOL_facet_type_facet_face_c]) EXPECT_EQ(face, blk.faces[0]);
  for (int k = 0; k < 3 * t.facets; ++k) {
    EXPECT_NEAR(t.Point(t.FinPoint(pairs[2 * k + 1]))[2], 0.0, 1e-12);
    EXPECT_NEAR(t.FinNormal(pairs[2 * k + 1])[2], -1.0, 1e-12);
  }
}

TEST_F(OpsFacet, FacetSidesAlongEdgesNameTheEdges) {
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
  Tables t;
  ASSERT_EQ(Facet({hb.body}, AllTables(), t), 0);
  int nedges = 0;
  PK_EDGE_t* edges = nullptr;
  ASSERT_EQ(PK_BODY_ask_edges(hb.body, &nedges, &edges), 0);
  std::set<int> all(edges, edges + nedges);
  PK_MEMORY_free(edges);
  std::set<int> named;
  const auto& topol = t.ints[PK_TOPOL_facet_type_fin_topol_c];
  for (int f = 0; f < 3 * t.facets; ++f) {
    // Zero marks a side that runs inside a face, along no edge.
    if (topol[f] == 0) continue;
    named.insert(topol[f]);
    // Both ends of the side lie on the edge it names.
    for (int end : {f, 3 * (f / 3) + (f + 1) % 3}) {
      const V3 p = t.Point(t.FinPoint(end));
      PK_TOPOL_t on = 0;
      ASSERT_EQ(PK_EDGE_contains_vector(topol[f], PK_VECTOR_t{{p[0], p[1], p[2]}}, &on), 0);
      EXPECT_NE(on, 0);
    }
  }
  EXPECT_EQ(named, all);  // no seam: only the store's edges are named
}

TEST_F(OpsFacet, TransformsMoveTheFacets) {
  const storetest::Block blk = storetest::MakeBlock(1, 1, 1);
  PK_TRANSF_sf_t sf{};
  for (int i = 0; i < 4; ++i) sf.matrix[i][i] = 1;
  // Row 2, column 3 holds the z translation, so the block's bottom moves from z = 0 to z = 7.
  sf.matrix[2][3] = 7;
  PK_TRANSF_t tf = 0;
  ASSERT_EQ(PK_TRANSF_create(&sf, &tf), 0);
  Tables t;
  ASSERT_EQ(Facet({blk.body}, AllTables(), t, &tf), 0);
  double zmin = 1e9;
  for (int p = 0; p < t.lengths[PK_TOPOL_facet_type_point_vec_c]; ++p) zmin = std::min(zmin, t.Point(p)[2]);
  EXPECT_NEAR(zmin, 7.0, 1e-12);
}

TEST_F(OpsFacet, OptionsTheFaceterCannotMeetAreRefused) {
  const storetest::Block blk = storetest::MakeBlock();
  Tables t;
  struct Case {
    const char* name;
    std::function<void(PK_TOPOL_facet_2_o_t&)> change;
    PK_ERROR_code_t code;
  };
  // A value that is wrong in itself gives bad_option_data; a well-formed request that the faceter
  // does not offer gives unsupported_operation.
  const Case cases[] = {
      {"unknown version", [](auto& o) { o.o_t_version = 99; }, PK_ERROR_bad_option_data},
      {"two-sided facets", [](auto& o) { o.control.max_facet_sides = 2; }, PK_ERROR_bad_option_data},
      {"zero tolerance", [](auto& o) { o.control.is_surface_plane_tol = PK_LOGICAL_true; }, PK_ERROR_bad_option_data},
      {"unknown quality", [](auto& o) { o.control.quality = 1; }, PK_ERROR_bad_option_data},
      {"facet width", [](auto& o) {
         // The width is set to a valid 1 as well, so the refusal is for the option and not for its
         // value.
         o.control.is_max_facet_width = PK_LOGICAL_true;
         o.control.max_facet_width = 1;
       }, PK_ERROR_unsupported_operation},
      {"derivative table", [](auto& o) { o.choice.data_deriv_idx = PK_LOGICAL_true; }, PK_ERROR_unsupported_operation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so that one case's change does not reach the next.
    PK_TOPOL_facet_2_o_t o = AllTables();
    c.change(o);
    EXPECT_EQ(Facet({blk.body}, o, t), c.code);
  }
  // A shell is a real entity of a class that cannot be faceted, while 99999 names no entity at
  // all; the two are told apart.
  EXPECT_EQ(Facet({blk.shell}, AllTables(), t), PK_ERROR_wrong_entity);
  EXPECT_EQ(Facet({99999}, AllTables(), t), PK_ERROR_not_an_entity);
}

}  // namespace
}  // namespace kivu::pk
