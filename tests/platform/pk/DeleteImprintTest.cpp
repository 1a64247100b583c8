// Imprinting: a body, faces or a curve imprinted on a body split its faces along the new edges without
// changing its shape; untouched faces keep their tags; the arrays hand out the new edges and the split
// faces; an edge split at a point keeps its tag on the part before the point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BridgeTestSupport.h"
#include "DeleteFixtures.h"
#include "OcctFixtures.h"
#include "PartFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/ops/ImprintSections.h"

namespace kivu::pk {
namespace {

using namespace deletetest;

// A square post [2, 4] x [2, 4] from z = 25 to 35: it crosses the top (z = 30) of the 10 x 20 x 30 block.
Prism Post() {
  return MakePrism({2, 2, 25}, {{{4, 2, 25}}, {{4, 4, 25}}, {{2, 4, 25}}, {{2, 2, 25}}}, 10);
}

size_t BodyFaceCount(Tag body) {
  int n = 0;
  PK_FACE_t* faces = nullptr;
  EXPECT_EQ(PK_BODY_ask_faces(body, &n, &faces), PK_ERROR_no_errors);
  PK_MEMORY_free(faces);
  return static_cast<size_t>(n);
}

PK_LINE_t LineAcrossTop() {
  PK_LINE_sf_t sf;
  sf.basis_set.location = {{0, 10, 30}};
  sf.basis_set.axis = {{1, 0, 0}};
  PK_LINE_t line = 0;
  EXPECT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
  return line;
}

TEST(DeleteImprint, ABodyImprintedOnABlockSplitsItsTop) {
  for (const bool both : {false, true}) {
    SCOPED_TRACE(both ? "both bodies" : "target only");
    storetest::FreshSession();
    const auto blk = storetest::MakeBlock(10, 20, 30);
    const auto post = Post();
    Name(blk.faces[2], "front");
    const auto post_before = Snapshot(post.body);
    PK_BODY_imprint_o_t o;
    PK_BODY_imprint_o_m(o);
    o.imprint_tool = both ? PK_LOGICAL_true : PK_LOGICAL_false;
    PK_imprint_r_t r{};
    ASSERT_EQ(PK_BODY_imprint_body(blk.body, post.body, &o, &r), PK_ERROR_no_errors);
    store::Session& s = store::TheSession();
    EXPECT_EQ(r.n_target_edges, 4);
    ASSERT_EQ(r.n_target_faces, 2);
    EXPECT_EQ(r.target_faces[0], blk.faces[1]);  // the top keeps its tag on one piece
    EXPECT_EQ(s.Get<store::Body>(blk.body)->faces.size(), 7u);
    EXPECT_NEAR(Volume(blk.body), 6000.0, 1e-6);
    EXPECT_EQ(bridgetest::BodyFaults(s, blk.body), "");
    EXPECT_EQ(NameOf(blk.faces[2]), "front");
    if (both) {
      EXPECT_GE(r.n_tool_edges, 4);
      EXPECT_EQ(r.n_tool_faces, 8);  // each side of the post is split in two where it crosses the top
      EXPECT_NEAR(Volume(post.body), 40.0, 1e-6);
      EXPECT_EQ(bridgetest::BodyFaults(s, post.body), "");
    } else {
      EXPECT_EQ(r.n_tool_edges, 0);
      EXPECT_EQ(Snapshot(post.body), post_before);
    }
    PK_imprint_r_f(&r);
  }
}

// Where an imprinted line crosses an edge, the edge is split: the new edges there are the two imprinted
// ones and the piece of the edge that took a new tag, three of the four edges at the crossing (callers
// that follow an imprinted line across edges rely on it).
TEST(DeleteImprint, AtACrossedEdgeThreeOfTheFourEdgesAreNew) {
  storetest::FreshSession();
  const auto blk = storetest::MakeBlock(10, 20, 30);
  const auto post = Post();
  PK_BODY_imprint_o_t o;
  PK_BODY_imprint_o_m(o);
  o.imprint_tool = PK_LOGICAL_true;
  PK_imprint_r_t r{};
  ASSERT_EQ(PK_BODY_imprint_body(blk.body, post.body, &o, &r), PK_ERROR_no_errors);
  const std::set<Tag> fresh(r.tool_edges, r.tool_edges + r.n_tool_edges);
  PK_imprint_r_f(&r);
  store::Session& s = store::TheSession();
  int crossings = 0;
  for (Tag v : s.Get<store::Body>(post.body)->vertices) {
    TagList at;
    for (Tag e : s.Get<store::Body>(post.body)->edges) {
      const store::Edge* ed = s.Get<store::Edge>(e);
      if (ed->start == v || ed->end == v) at.push_back(e);
    }
    if (at.size() != 4) continue;
    ++crossings;
    int n_new = 0;
    for (Tag e : at) n_new += static_cast<int>(fresh.count(e));
    EXPECT_EQ(n_new, 3) << "vertex " << v;
  }
  // The imprinted loop round the post crosses its four vertical edges.
  EXPECT_EQ(crossings, 4);
  // Four imprinted edges and four pieces of the vertical edges.
  EXPECT_EQ(fresh.size(), 8u);
}

TEST(DeleteImprint, FacesImprintedOnFacesTouchOnlyTheTargets) {
  storetest::FreshSession();
  const auto blk = storetest::MakeBlock(10, 20, 30);
  const auto post = Post();
  PK_imprint_o_t o;
  PK_imprint_o_m(o);
  PK_imprint_r_t r{};
  // The front face is a target the post never reaches: only the top is split.
  const PK_FACE_t targets[] = {blk.faces[1], blk.faces[2]};
  ASSERT_EQ(PK_FACE_imprint_faces(2, targets, static_cast<int>(post.sides.size()), post.sides.data(), &o, &r),
            PK_ERROR_no_errors);
  EXPECT_EQ(r.n_target_edges, 4);
  ASSERT_EQ(r.n_target_faces, 2);
  EXPECT_EQ(r.target_faces[0], blk.faces[1]);
  EXPECT_EQ(r.n_tool_edges, 0);
  PK_imprint_r_f(&r);
  EXPECT_EQ(PK_FACE_imprint_faces(0, targets, 1, post.sides.data(), &o, &r), PK_ERROR_bad_value);
}

// A tool face lying in the plane of the target meets it in no section curve: its outline, lying in
// the target face, still splits the target into the part inside the outline and the rest.
TEST(DeleteImprint, AFaceInThePlaneOfTheTargetImprintsItsOutline) {
  storetest::FreshSession();
  const auto blk = storetest::MakeBlock(10, 20, 30);
  const Prism post = MakePrism({2, 2, 30}, {{{4, 2, 30}}, {{4, 4, 30}}, {{2, 4, 30}}, {{2, 2, 30}}}, 5);
  const size_t faces_before = BodyFaceCount(blk.body);
  PK_imprint_o_t o;
  PK_imprint_o_m(o);
  PK_imprint_r_t r{};
  const PK_FACE_t targets[] = {blk.faces[1]};
  const PK_FACE_t tools[] = {post.bottom};
  ASSERT_EQ(PK_FACE_imprint_faces(1, targets, 1, tools, &o, &r), PK_ERROR_no_errors);
  EXPECT_EQ(r.n_target_edges, 4);
  EXPECT_EQ(r.n_target_faces, 2);
  PK_imprint_r_f(&r);
  EXPECT_EQ(BodyFaceCount(blk.body), faces_before + 1);
  // The tool's outline that lies off the target (the post's top) imprints nothing.
  const PK_FACE_t off[] = {post.top};
  ASSERT_EQ(PK_FACE_imprint_faces(1, targets, 1, off, &o, &r), PK_ERROR_no_errors);
  EXPECT_EQ(r.n_target_edges, 0);
  PK_imprint_r_f(&r);
  EXPECT_EQ(BodyFaceCount(blk.body), faces_before + 1);
}

TEST(DeleteImprint, ACurveAcrossAFaceSplitsIt) {
  for (const bool on_face : {false, true}) {
    SCOPED_TRACE(on_face ? "face" : "body");
    storetest::FreshSession();
    const auto blk = storetest::MakeBlock(10, 20, 30);
    const PK_LINE_t line = LineAcrossTop();
    const PK_INTERVAL_t across = {{0.0, 10.0}};
    store::Session& s = store::TheSession();
    int n_edges = 0, n_other = 0;
    PK_EDGE_t* edges = nullptr;
    PK_ENTITY_t* other = nullptr;
    if (on_face) {
      ASSERT_EQ(PK_FACE_imprint_curve(blk.faces[1], line, across, &n_edges, &edges, &n_other, &other), PK_ERROR_no_errors);
      ASSERT_EQ(n_other, 2);
      EXPECT_EQ(other[0], blk.faces[1]);
    } else {
      ASSERT_EQ(PK_BODY_imprint_curve(blk.body, line, across, &n_edges, &edges, &n_other, &other), PK_ERROR_no_errors);
      EXPECT_EQ(n_other, 2);  // where the line meets the left and right edges
    }
    // The imprinted edge, and the pieces split off the two edges it ends on.
    EXPECT_EQ(n_edges, 3);
    PK_MEMORY_free(edges);
    PK_MEMORY_free(other);
    EXPECT_EQ(s.Get<store::Body>(blk.body)->faces.size(), 7u);
    EXPECT_EQ(s.Get<store::Body>(blk.body)->vertices.size(), 10u);
    EXPECT_NEAR(Volume(blk.body), 6000.0, 1e-6);
    EXPECT_EQ(bridgetest::BodyFaults(s, blk.body), "");
  }
}

TEST(DeleteImprint, CurvesProjectedAlongTheNormalsAreImprinted) {
  storetest::FreshSession();
  const auto blk = storetest::MakeBlock(10, 20, 30);
  PK_LINE_sf_t sf;
  sf.basis_set.location = {{0, 10, 30 + 1e-7}};  // on the top, within the tolerance
  sf.basis_set.axis = {{1, 0, 0}};
  PK_LINE_t line = 0;
  ASSERT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
  const PK_INTERVAL_t interval = {{0.0, 10.0}};
  PK_BODY_imprint_cus_normal_o_t o;
  PK_BODY_imprint_cus_normal_o_m(o);
  PK_TOPOL_track_r_t tracking{};
  ASSERT_EQ(PK_BODY_imprint_cus_normal(blk.body, 1, &line, &interval, 1e-6, &o, &tracking), PK_ERROR_no_errors);
  ASSERT_EQ(tracking.n_track_records, 1);
  EXPECT_EQ(tracking.track_records[0].n_original_topols, 1);
  EXPECT_GE(tracking.track_records[0].n_product_topols, 1);
  PK_TOPOL_track_r_f(&tracking);
  store::Session& s = store::TheSession();
  EXPECT_EQ(s.Get<store::Body>(blk.body)->faces.size(), 7u);
  EXPECT_NEAR(Volume(blk.body), 6000.0, 1e-6);
  EXPECT_EQ(bridgetest::BodyFaults(s, blk.body), "");
}

TEST(DeleteImprint, ACurveOffTheBodyFailsAndChangesNothing) {
  storetest::FreshSession();
  const auto blk = storetest::MakeBlock(10, 20, 30);
  PK_LINE_sf_t sf;
  sf.basis_set.location = {{0, 10, 50}};
  sf.basis_set.axis = {{1, 0, 0}};
  PK_LINE_t line = 0;
  ASSERT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
  const auto before = Snapshot(blk.body);
  EXPECT_EQ(PK_BODY_imprint_curve(blk.body, line, {{0.0, 10.0}}, nullptr, nullptr, nullptr, nullptr),
            PK_ERROR_operation_failed);
  EXPECT_EQ(PK_BODY_imprint_curve(blk.body, line, {{5.0, 5.0}}, nullptr, nullptr, nullptr, nullptr), PK_ERROR_bad_value);
  EXPECT_EQ(Snapshot(blk.body), before);
}

TEST(DeleteImprint, APointSplitsAnEdge) {
  storetest::FreshSession();
  const auto blk = storetest::MakeBlock(10, 20, 30);
  const Tag edge = blk.edges[0];  // from (0, 0, 0) to (0, 20, 0)
  Name(edge, "edge");
  store::Session& s = store::TheSession();
  auto point = [](double x, double y, double z) {
    PK_POINT_sf_t sf;
    sf.position = {{x, y, z}};
    PK_POINT_t p = 0;
    EXPECT_EQ(PK_POINT_create(&sf, &p), PK_ERROR_no_errors);
    return p;
  };
  const auto before = Snapshot(blk.body);
  PK_VERTEX_t v = 0;
  PK_EDGE_t e = 0;
  EXPECT_EQ(PK_EDGE_imprint_point(edge, point(1, 10, 0), &v, &e), PK_ERROR_not_on_geom);
  EXPECT_EQ(PK_EDGE_imprint_point(edge, point(0, 30, 0), &v, &e), PK_ERROR_not_on_geom);
  EXPECT_EQ(PK_EDGE_imprint_point(edge, point(0, 20, 0), &v, &e), PK_ERROR_bad_value);
  EXPECT_EQ(Snapshot(blk.body), before);

  ASSERT_EQ(PK_EDGE_imprint_point(edge, point(0, 5, 0), &v, &e), PK_ERROR_no_errors);
  EXPECT_EQ(bridgetest::BodyFaults(s, blk.body), "");
  EXPECT_EQ(NameOf(edge), "edge");
  EXPECT_EQ(s.Get<store::Edge>(edge)->end, v);
  EXPECT_EQ(s.Get<store::Edge>(e)->start, v);
  EXPECT_EQ(s.Get<store::Edge>(e)->end, blk.vertices[2]);
  EXPECT_EQ(store::EdgeFins(s, e).size(), 2u);
  EXPECT_NEAR(Volume(blk.body), 6000.0, 1e-6);
  EXPECT_TRUE(bridgetest::BodyFaults(s, blk.body).empty());
}

namespace normal_imprint {

PK_LINE_t Segment(const Vec3& a, const Vec3& b, PK_INTERVAL_t& interval) {
  const Vec3 d = b - a;
  const double length = geom::Norm(d);
  PK_LINE_sf_t sf;
  sf.basis_set.location = {{a.x, a.y, a.z}};
  sf.basis_set.axis = {{d.x / length, d.y / length, d.z / length}};
  PK_LINE_t line = 0;
  EXPECT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
  interval = {{0.0, length}};
  return line;
}

double Area(PK_FACE_t face) {
  PK_TOPOL_eval_mass_props_o_t o;
  PK_TOPOL_eval_mass_props_o_m(o);
  double amount = 0, mass = 0, periphery = 0, inertia[9];
  PK_VECTOR_t c{};
  EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &face, 0.999, &o, &amount, &mass, &c, inertia, &periphery), 0);
  return amount;
}

PK_ERROR_code_t ImprintNormal(PK_BODY_t body, const std::vector<std::pair<Vec3, Vec3>>& segments, double tolerance,
                              double max_distance) {
  std::vector<PK_CURVE_t> curves;
  std::vector<PK_INTERVAL_t> intervals;
  for (const auto& [a, b] : segments) {
    PK_INTERVAL_t interval;
    curves.push_back(Segment(a, b, interval));
    intervals.push_back(interval);
  }
  PK_BODY_imprint_cus_normal_o_t o;
  PK_BODY_imprint_cus_normal_o_m(o);
  o.max_distance = max_distance;
  PK_TOPOL_track_r_t tracking{};
  const PK_ERROR_code_t err = PK_BODY_imprint_cus_normal(body, static_cast<int>(curves.size()), curves.data(),
                                                         intervals.data(), tolerance, &o, &tracking);
  if (!err) PK_TOPOL_track_r_f(&tracking);
  return err;
}

// A closed loop of four lines, on the sheet or above it (reaching down by the distance the options
// allow, as the outline of a region is imprinted), splits the sheet into the square inside the loop
// and the holed rest; the sheet's face keeps its tag on one piece and its boundary edges keep theirs.
TEST(DeleteImprint, AClosedLoopOfCurvesAlongTheNormalSplitsTheFace) {
  for (const bool nurbs : {false, true})
    for (const double height : {0.0, 5.0}) {
      SCOPED_TRACE(std::string(nurbs ? "B-surface" : "plane") + (height > 0 ? ", above" : ", on it"));
      storetest::FreshSession();
      const PK_BODY_t sheet = occttest::SquareSheet(10, nurbs);
      ASSERT_NE(sheet, 0);
      store::Session& s = store::TheSession();
      const Tag face = s.Get<store::Body>(sheet)->faces.at(0);
      const TagList boundary = s.Get<store::Body>(sheet)->edges;
      ASSERT_EQ(boundary.size(), 4u);
      Name(boundary[0], "rim");
      const Vec3 c[] = {{3, 3, height}, {7, 3, height}, {7, 7, height}, {3, 7, height}};
      ASSERT_EQ(ImprintNormal(sheet, {{c[0], c[1]}, {c[1], c[2]}, {c[2], c[3]}, {c[3], c[0]}}, 1e-6, height > 0 ? 20.0 : 0.0),
                PK_ERROR_no_errors);
      const TagList faces = s.Get<store::Body>(sheet)->faces;
      ASSERT_EQ(faces.size(), 2u);
      EXPECT_TRUE(std::count(faces.begin(), faces.end(), face));
      std::multiset<double> areas;
      std::multiset<size_t> loops;
      for (Tag f : faces) {
        areas.insert(std::round(Area(f) * 1e6) / 1e6);
        loops.insert(s.Get<store::Face>(f)->loops.size());
      }
      EXPECT_EQ(areas, (std::multiset<double>{16.0, 84.0}));
      EXPECT_EQ(loops, (std::multiset<size_t>{1, 2}));
      const TagList edges = s.Get<store::Body>(sheet)->edges;
      EXPECT_EQ(edges.size(), 8u);
      for (Tag e : boundary) EXPECT_TRUE(std::count(edges.begin(), edges.end(), e)) << "edge " << e;
      EXPECT_EQ(NameOf(boundary[0]), "rim");
      EXPECT_EQ(bridgetest::BodyFaults(s, sheet), "");
    }
}

// A curve across the sheet that stops short of its boundary edges by less than the imprint tolerance
// meets them there and splits the sheet; stopping short by more, it leaves the sheet whole and sound.
TEST(DeleteImprint, ACurveEndingWithinTheToleranceOfAnEdgeSplitsTheFace) {
  struct Case {
    double gap, tolerance;
    size_t faces;
  };
  for (const bool nurbs : {false, true})
    for (const Case& k : {Case{0.0, 1e-6, 2}, Case{5e-5, 1e-4, 2}, Case{5e-5, 1e-6, 1}, Case{1e-2, 1e-4, 1}}) {
      SCOPED_TRACE(std::string(nurbs ? "B-surface" : "plane") + " gap " + std::to_string(k.gap) + " tolerance " +
                   std::to_string(k.tolerance));
      storetest::FreshSession();
      const PK_BODY_t sheet = occttest::SquareSheet(10, nurbs);
      ASSERT_NE(sheet, 0);
      ASSERT_EQ(ImprintNormal(sheet, {{{5, k.gap, 0}, {5, 10 - k.gap, 0}}}, k.tolerance, 0.0), PK_ERROR_no_errors);
      store::Session& s = store::TheSession();
      const TagList faces = s.Get<store::Body>(sheet)->faces;
      EXPECT_EQ(faces.size(), k.faces);
      if (faces.size() == 2) {
        EXPECT_NEAR(Area(faces[0]), 50.0, 1e-3);
        EXPECT_NEAR(Area(faces[1]), 50.0, 1e-3);
      }
      EXPECT_EQ(bridgetest::BodyFaults(s, sheet), "");
    }
}

// On the top face of a solid block, a closed loop of several curves (in loop order, shuffled, or
// with some curves running backwards) splits the face into the square inside the loop and the holed
// rest, and the block stays a sound solid of the same volume.
TEST(DeleteImprint, AClosedLoopOfCurvesSplitsAFaceOfASolid) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> order;  // corner index pairs
  };
  const Case cases[] = {{"in order", {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
                        {"shuffled", {{2, 3}, {0, 1}, {3, 0}, {1, 2}}},
                        {"some reversed", {{1, 0}, {1, 2}, {3, 2}, {3, 0}}}};
  for (const bool nurbs : {false, true})
    for (const double height : {0.0, 4.0})
      for (const Case& k : cases) {
        SCOPED_TRACE(std::string(nurbs ? "B-surface" : "plane") + (height > 0 ? ", above, " : ", on it, ") + k.name);
        storetest::FreshSession();
        const PK_BODY_t block = occttest::CentredBlock(10, nurbs);
        ASSERT_NE(block, 0);
        store::Session& s = store::TheSession();
        const size_t faces_before = s.Get<store::Body>(block)->faces.size();
        const double z = 10.0 + height;
        const Vec3 c[] = {{-2, -2, z}, {2, -2, z}, {2, 2, z}, {-2, 2, z}};
        std::vector<std::pair<Vec3, Vec3>> segments;
        for (const auto& [a, b] : k.order) segments.push_back({c[a], c[b]});
        ASSERT_EQ(ImprintNormal(block, segments, 1e-6, height > 0 ? 4.5 : 0.0), PK_ERROR_no_errors);
        const TagList faces = s.Get<store::Body>(block)->faces;
        ASSERT_EQ(faces.size(), faces_before + 1);
        std::multiset<double> top;
        for (Tag f : faces) {
          const double a = std::round(Area(f) * 1e6) / 1e6;
          if (a == 16.0 || a == 84.0) top.insert(a);
        }
        EXPECT_EQ(top, (std::multiset<double>{16.0, 84.0}));
        EXPECT_NEAR(Volume(block), 1000.0, 1e-6);
        EXPECT_EQ(bridgetest::BodyFaults(s, block), "");
      }
}

PK_CIRCLE_t Arc(const Vec3& centre, double radius, const Vec3& start_direction) {
  PK_CIRCLE_sf_t sf;
  sf.basis_set.location = {{centre.x, centre.y, centre.z}};
  sf.basis_set.axis = {{0, 0, 1}};
  sf.basis_set.ref_direction = {{start_direction.x, start_direction.y, start_direction.z}};
  sf.radius = radius;
  PK_CIRCLE_t c = 0;
  EXPECT_EQ(PK_CIRCLE_create(&sf, &c), PK_ERROR_no_errors);
  return c;
}

// On the top face of a block (z = 10), loops of lines and arcs: an obround of two lines and two half
// circles, a circle given as two half circles, and a square whose corners miss each other by less
// than the tolerance. Each splits the face into the region inside the loop and the holed rest.
TEST(DeleteImprint, AClosedLoopOfLinesAndArcsSplitsAFaceOfASolid) {
  const double pi = 3.14159265358979323846;
  struct Case {
    const char* name;
    double inside;  // area inside the loop
    double tolerance;
  };
  const Case cases[] = {{"obround", 8.0 + pi * 1.0, 1e-6}, {"two half circles", pi * 4.0, 1e-6},
                        {"square with gaps", 16.0, 1e-4}};
  for (const bool nurbs : {false, true})
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(nurbs ? "B-surface, " : "plane, ") + k.name);
      storetest::FreshSession();
      const PK_BODY_t block = occttest::CentredBlock(10, nurbs);
      ASSERT_NE(block, 0);
      store::Session& s = store::TheSession();
      const size_t faces_before = s.Get<store::Body>(block)->faces.size();
      std::vector<PK_CURVE_t> curves;
      std::vector<PK_INTERVAL_t> intervals;
      auto segment = [&](const Vec3& a, const Vec3& b) {
        PK_INTERVAL_t interval;
        curves.push_back(Segment(a, b, interval));
        intervals.push_back(interval);
      };
      auto arc = [&](const Vec3& centre, double radius, const Vec3& start) {
        curves.push_back(Arc(centre, radius, start));
        intervals.push_back({{0.0, pi}});
      };
      const std::string name = k.name;
      if (name == "obround") {
        segment({-2, -1, 10}, {2, -1, 10});
        arc({2, 0, 10}, 1.0, {0, -1, 0});
        segment({2, 1, 10}, {-2, 1, 10});
        arc({-2, 0, 10}, 1.0, {0, 1, 0});
      } else if (name == "two half circles") {
        arc({0, 0, 10}, 2.0, {1, 0, 0});
        arc({0, 0, 10}, 2.0, {-1, 0, 0});
      } else {
        const double g = 5e-5;
        segment({-2, -2, 10}, {2 - g, -2, 10});
        segment({2, -2 + g, 10}, {2, 2 - g, 10});
        segment({2 - g, 2, 10}, {-2 + g, 2, 10});
        segment({-2, 2 - g, 10}, {-2, -2 + g, 10});
      }
      PK_BODY_imprint_cus_normal_o_t o;
      PK_BODY_imprint_cus_normal_o_m(o);
      ASSERT_EQ(PK_BODY_imprint_cus_normal(block, static_cast<int>(curves.size()), curves.data(), intervals.data(),
                                           k.tolerance, &o, nullptr),
                PK_ERROR_no_errors);
      const TagList faces = s.Get<store::Body>(block)->faces;
      ASSERT_EQ(faces.size(), faces_before + 1);
      int inside = 0, rest = 0;
      for (Tag f : faces) {
        const double a = Area(f);
        if (std::abs(a - k.inside) < 1e-3) ++inside;
        if (std::abs(a - (100.0 - k.inside)) < 1e-3) ++rest;
      }
      EXPECT_EQ(inside, 1);
      EXPECT_EQ(rest, 1);
      EXPECT_NEAR(Volume(block), 1000.0, 1e-6);
      EXPECT_EQ(bridgetest::BodyFaults(s, block), "");
    }
}

// Loops on other faces: a square round the hole of a holed block's top face (the piece inside the
// loop keeps the hole as an inner loop), and a loop of two lines along the axis and two arcs on the
// side of a cylinder, each split off as a face of its own.
TEST(DeleteImprint, AClosedLoopAroundAHoleOrOnACylinderSplitsTheFace) {
  const double pi = 3.14159265358979323846;
  for (const bool cylinder : {false, true}) {
    SCOPED_TRACE(cylinder ? "cylinder side" : "round a hole");
    storetest::FreshSession();
    store::Session& s = store::TheSession();
    PK_BODY_t body = 0;
    std::vector<PK_CURVE_t> curves;
    std::vector<PK_INTERVAL_t> intervals;
    auto segment = [&](const Vec3& a, const Vec3& b) {
      PK_INTERVAL_t interval;
      curves.push_back(Segment(a, b, interval));
      intervals.push_back(interval);
    };
    double inside = 0.0;
    if (!cylinder) {
      body = fixtures::MakeBlockWithHole(10, 5, 2);  // top z = 5, hole radius 2
      const Vec3 c[] = {{-4, -4, 5}, {4, -4, 5}, {4, 4, 5}, {-4, 4, 5}};
      for (int i = 0; i < 4; ++i) segment(c[i], c[(i + 1) % 4]);
      inside = 64.0 - pi * 4.0;
    } else {
      body = fixtures::MakeBlockWithHole(10, 10, 3);  // the hole's wall: radius 3, z from 0 to 10
      // On the hole's wall between the angles 0 and pi / 2, z from 3 to 7.
      segment({3, 0, 3}, {3, 0, 7});
      PK_CIRCLE_sf_t sf;
      sf.basis_set.location = {{0, 0, 7}};
      sf.basis_set.axis = {{0, 0, 1}};
      sf.basis_set.ref_direction = {{1, 0, 0}};
      sf.radius = 3;
      PK_CIRCLE_t top = 0, bottom = 0;
      ASSERT_EQ(PK_CIRCLE_create(&sf, &top), PK_ERROR_no_errors);
      sf.basis_set.location = {{0, 0, 3}};
      ASSERT_EQ(PK_CIRCLE_create(&sf, &bottom), PK_ERROR_no_errors);
      curves.push_back(top);
      intervals.push_back({{0.0, pi / 2}});
      segment({0, 3, 7}, {0, 3, 3});
      curves.push_back(bottom);
      intervals.push_back({{0.0, pi / 2}});
      inside = 3.0 * (pi / 2) * 4.0;
    }
    ASSERT_NE(body, 0);
    const size_t faces_before = s.Get<store::Body>(body)->faces.size();
    const double volume = Volume(body);
    PK_BODY_imprint_cus_normal_o_t o;
    PK_BODY_imprint_cus_normal_o_m(o);
    ASSERT_EQ(PK_BODY_imprint_cus_normal(body, static_cast<int>(curves.size()), curves.data(), intervals.data(), 1e-6,
                                         &o, nullptr),
              PK_ERROR_no_errors);
    const TagList faces = s.Get<store::Body>(body)->faces;
    ASSERT_EQ(faces.size(), faces_before + 1);
    int found = 0;
    for (Tag f : faces)
      if (std::abs(Area(f) - inside) < 1e-3) ++found;
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(Volume(body), volume, 1e-6);
    EXPECT_EQ(bridgetest::BodyFaults(s, body), "");
  }
}

// A rectangle imprinted on a square sheet in its plane splits it alike whichever of the two lies on
// a B-surface (as every face of a part converted to B-surfaces does): a B-surface lying exactly in
// the plane goes to OCCT on that plane, so no section curve is worked out, as for two planes. A
// B-surface that bulges out of the plane between its boundary edges is still intersected.
TEST(DeleteImprint, FacesOnBSurfacesLyingInOnePlaneImprintAsPlanes) {
  const struct {
    const char* name;
    bool target_nurbs, tool_nurbs;
  } cases[] = {{"planes", false, false}, {"B-surface tool", false, true}, {"B-surface target", true, false},
               {"both on B-surfaces", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    storetest::FreshSession();
    const PK_BODY_t target = occttest::SquareSheet(20, c.target_nurbs);
    const PK_BODY_t tool = occttest::RectangleSheet(5, 5, 15, 10, 0.0, c.tool_nurbs);
    ASSERT_NE(target, 0);
    ASSERT_NE(tool, 0);
    store::Session& s = store::TheSession();
    const PK_FACE_t targets[] = {s.Get<store::Body>(target)->faces.at(0)};
    const PK_FACE_t tools[] = {s.Get<store::Body>(tool)->faces.at(0)};
    PK_imprint_o_t o;
    PK_imprint_o_m(o);
    o.imprint_tool = PK_LOGICAL_true;
    PK_imprint_r_t r{};
    const long sections = ops::ImprintSectionRuns();
    ASSERT_EQ(PK_FACE_imprint_faces(1, targets, 1, tools, &o, &r), PK_ERROR_no_errors);
    EXPECT_EQ(ops::ImprintSectionRuns(), sections);
    EXPECT_EQ(r.n_target_edges, 4);
    EXPECT_EQ(r.n_tool_edges, 0);
    PK_imprint_r_f(&r);
    const TagList faces = s.Get<store::Body>(target)->faces;
    std::multiset<double> areas;
    std::multiset<size_t> loops;
    for (Tag f : faces) {
      areas.insert(std::round(Area(f) * 1e6) / 1e6);
      loops.insert(s.Get<store::Face>(f)->loops.size());
    }
    EXPECT_EQ(areas, (std::multiset<double>{50.0, 350.0}));
    EXPECT_EQ(loops, (std::multiset<size_t>{1, 2}));
    EXPECT_EQ(bridgetest::BodyFaults(s, target), "");
  }
  storetest::FreshSession();
  const PK_BODY_t target = occttest::SquareSheet(20, false);
  const PK_BODY_t bulging = occttest::RectangleSheet(5, 5, 15, 10, 0.5, true);
  ASSERT_NE(bulging, 0);
  store::Session& s = store::TheSession();
  const PK_FACE_t targets[] = {s.Get<store::Body>(target)->faces.at(0)};
  const PK_FACE_t tools[] = {s.Get<store::Body>(bulging)->faces.at(0)};
  PK_imprint_o_t o;
  PK_imprint_o_m(o);
  PK_imprint_r_t r{};
  const long sections = ops::ImprintSectionRuns();
  PK_FACE_imprint_faces(1, targets, 1, tools, &o, &r);
  PK_imprint_r_f(&r);
  EXPECT_GT(ops::ImprintSectionRuns(), sections);
}

}  // namespace normal_imprint

}  // namespace
}  // namespace kivu::pk
