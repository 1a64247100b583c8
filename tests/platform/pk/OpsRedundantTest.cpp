// Merging redundant topology site by site: sites that OCCT's unifier cannot finish (faces on one
// cylinder whose surface records put their parameter ranges in different periods, and boundaries
// whose curve ends lie apart in the parameter plane by more than the unifier allows) are left as they
// are, and the run finishes with a valid body; ordinary sites (split planes, split cylinders, split
// sheet edges, one turn split over two cylinder records) still merge.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/Redundant.h"

namespace kivu::pk::redundanttest {
namespace {

using store::Tag;

int Count(const TopoDS_Shape& s, TopAbs_ShapeEnum type) {
  TopTools_IndexedMapOfShape m;
  TopExp::MapShapes(s, type, m);
  return m.Extent();
}

// Two faces on one cylinder about the x axis, each on a surface record of its own: the first spans
// [a0, a0 + span] of its angle, the second goes on from there to `end` (measured in the first
// record's angle) on a record turned by `turn` about the axis, so that its own angles are those less
// `turn`. Sewn into one sheet; they share the edge at a0 + span, and the edge at a0 when they close
// the turn. Sizes as a small part in metres.
struct TwoRecords {
  double a0, span, turn, end;
};

constexpr double kRadius = 2.5e-3, kLength = 1e-3;

TopoDS_Shape TwoCylinderRecords(const TwoRecords& c) {
  const gp_Ax3 first(gp_Pnt(0, 0, 0), gp::DX(), gp::DY());
  gp_Ax3 second = first;
  second.Rotate(first.Axis(), c.turn);
  const opencascade::handle<Geom_CylindricalSurface> s1 = new Geom_CylindricalSurface(first, kRadius);
  const opencascade::handle<Geom_CylindricalSurface> s2 = new Geom_CylindricalSurface(second, kRadius);
  const TopoDS_Face a = BRepBuilderAPI_MakeFace(s1, c.a0, c.a0 + c.span, 0, kLength, 1e-7);
  const TopoDS_Face b = BRepBuilderAPI_MakeFace(s2, c.a0 + c.span - c.turn, c.end - c.turn, 0, kLength, 1e-7);
  BRepBuilderAPI_Sewing sew(1e-9);
  sew.Add(a);
  sew.Add(b);
  sew.Perform();
  return sew.SewedShape();
}

// Moves the curve of the first face's edge along the top (v = kLength) by `gap` in angle, as a
// converted part's curves may end a little off their vertices in the parameter plane; the edge's
// tolerance covers the move in space.
void NudgeTopEdge(const TopoDS_Shape& shape, double gap) {
  TopoDS_Face face;
  for (TopExp_Explorer f(shape, TopAbs_FACE); f.More() && face.IsNull(); f.Next()) face = TopoDS::Face(f.Current());
  for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
    double first = 0, last = 0;
    const opencascade::handle<Geom2d_Curve> pc = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (std::abs(pc->Value(first).Y() - kLength) > 1e-12 || std::abs(pc->Value(last).Y() - kLength) > 1e-12) continue;
    BRep_Builder().UpdateEdge(edge, opencascade::handle<Geom2d_Curve>::DownCast(pc->Translated(gp_Vec2d(gap, 0))),
                              face, 2.0 * kRadius * std::abs(gap) + 1e-7);
    return;
  }
  ADD_FAILURE() << "no top edge";
}

struct RecordCase {
  const char* name;
  TwoRecords faces;
  double gap;   // the nudge of the first face's top edge
  bool merges;  // one face after, else the two as they were
};

const RecordCase kRecordCases[] = {
    // One turn over two records a quarter or a half turn apart, ranges in one period: merged.
    {"half turns a quarter apart", {0.0, M_PI, M_PI / 2, 2 * M_PI}, 0.0, true},
    {"uneven turn a half apart", {1.772, 2.739, M_PI, 1.772 + 2 * M_PI}, 0.0, true},
    {"short face a quarter apart", {1.772, 1.0, M_PI / 2, 1.772 + 2 * M_PI}, 0.0, true},
    // The second face's range carried onto the first record overlaps it a period on: left.
    {"overlapping ranges a half apart", {0.0, 2.739, M_PI, 2 * M_PI}, 0.0, false},
    {"overlapping ranges a quarter apart", {0.0, 1.0, M_PI / 2, 2 * M_PI}, 0.0, false},
    // An open ring whose edge ends lie apart in the parameter plane: within a tenth of the
    // shortest edge (the ring's length) merged, beyond it left.
    {"open ring, ends close", {1.772, 2.739, M_PI / 2, 1.772 + 2 * M_PI - 0.5}, 5e-5, true},
    {"open ring, ends apart", {1.772, 2.739, M_PI / 2, 1.772 + 2 * M_PI - 0.5}, 2e-4, false},
};

TEST(OpsRedundant, SitesTheUnifierCannotFinishAreLeftAsTheyAre) {
  for (const RecordCase& c : kRecordCases) {
    SCOPED_TRACE(c.name);
    const TopoDS_Shape sheet = TwoCylinderRecords(c.faces);
    ASSERT_EQ(Count(sheet, TopAbs_FACE), 2);
    if (c.gap != 0.0) NudgeTopEdge(sheet, c.gap);
    opencascade::handle<BRepTools_History> history;
    ops::OperationBudget budget("merge");
    const ops::RedundantMerge run = ops::MergeRedundantAround(sheet, nullptr, history, budget);
    EXPECT_FALSE(run.stopped);
    EXPECT_EQ(run.refused, c.merges ? 0 : 1);
    EXPECT_EQ(run.merged, c.merges ? 1 : 0);
    EXPECT_EQ(Count(run.shape, TopAbs_FACE), c.merges ? 1 : 2);
    if (!c.merges) {
      EXPECT_TRUE(run.shape.IsSame(sheet));
    }
    EXPECT_TRUE(BRepCheck_Analyzer(run.shape).IsValid());
  }
}

// One plane face of a sheet, bounded by the polygon through `corners` (in millimetres, on z = 0), or
// with `arc` by a half disc: the straight edge from the first corner to the second and the half
// circle back.
struct OneFaceCase {
  const char* name;
  std::vector<gp_Pnt> corners;
  bool arc;
  int kept_corner;   // the corner whose vertex stays as it is, or -1
  bool nothing;      // NothingToJoin holds
  int edges_after;   // edges after merging the face's redundant topology
};

TopoDS_Face OneFace(const OneFaceCase& c) {
  std::vector<gp_Pnt> p;
  for (const gp_Pnt& q : c.corners) p.emplace_back(q.X() * 1e-3, q.Y() * 1e-3, 0.0);
  if (c.arc) {
    const gp_Pnt centre((p[0].X() + p[1].X()) / 2, (p[0].Y() + p[1].Y()) / 2, 0.0);
    const gp_Circ circle(gp_Ax2(centre, gp::DZ(), gp_Vec(centre, p[1])), centre.Distance(p[1]));
    BRepBuilderAPI_MakeWire wire(BRepBuilderAPI_MakeEdge(p[0], p[1]).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(circle, 0.0, M_PI).Edge());
    return BRepBuilderAPI_MakeFace(wire.Wire(), true);
  }
  BRepBuilderAPI_MakePolygon polygon;
  for (const gp_Pnt& q : p) polygon.Add(q);
  polygon.Close();
  return BRepBuilderAPI_MakeFace(polygon.Wire(), true);
}

const OneFaceCase kOneFaceCases[] = {
    {"rectangle", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, false, -1, true, 4},
    {"side split in two", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, false, -1, false, 4},
    {"side split at a kept vertex", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, false, 1, true, 5},
    {"side bent by less than the corner angle", {{0, 0, 0}, {1, 1e-5, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, false, -1,
     false, -1},
    {"half disc", {{0, 0, 0}, {2, 0, 0}}, true, -1, false, 2},
};

// Where NothingToJoin holds, OCCT's unifier run on the face itself changes nothing, and merging the
// face's redundant topology hands the face back; where it does not, the merge goes on as before.
TEST(OpsRedundant, AFaceWithOnlyCornersHasNothingToJoin) {
  for (const OneFaceCase& c : kOneFaceCases) {
    SCOPED_TRACE(c.name);
    const TopoDS_Face face = OneFace(c);
    ASSERT_FALSE(face.IsNull());
    TopTools_MapOfShape keep;
    if (c.kept_corner >= 0) {
      TopTools_IndexedMapOfShape vertices;
      TopExp::MapShapes(face, TopAbs_VERTEX, vertices);
      const gp_Pnt at(c.corners[static_cast<size_t>(c.kept_corner)].X() * 1e-3,
                      c.corners[static_cast<size_t>(c.kept_corner)].Y() * 1e-3, 0.0);
      for (int i = 1; i <= vertices.Extent(); ++i)
        if (BRep_Tool::Pnt(TopoDS::Vertex(vertices(i))).Distance(at) < 1e-9) keep.Add(vertices(i));
      ASSERT_EQ(keep.Extent(), 1);
    }
    EXPECT_EQ(ops::NothingToJoin(face, keep), c.nothing);
    ShapeUpgrade_UnifySameDomain unify(face, true, true, false);
    unify.AllowInternalEdges(false);
    unify.KeepShapes(keep);
    unify.Build();
    const opencascade::handle<BRepTools_History>& h = unify.History();
    const bool unchanged = h.IsNull() || (!h->HasModified() && !h->HasRemoved() && !h->HasGenerated());
    if (c.nothing) {
      EXPECT_TRUE(unchanged);
    }
    if (c.kept_corner < 0) {
      opencascade::handle<BRepTools_History> history;
      ops::OperationBudget budget("merge");
      const ops::RedundantMerge run = ops::MergeRedundantAround(face, nullptr, history, budget);
      if (c.nothing) {
        EXPECT_TRUE(run.shape.IsSame(face));
      }
      if (c.edges_after >= 0) {
        EXPECT_EQ(Count(run.shape, TopAbs_EDGE), c.edges_after);
      }
    } else {
      EXPECT_EQ(Count(unify.Shape(), TopAbs_EDGE), c.edges_after);
    }
  }
}

// ---- Through the interface ---------------------------------------------------------------------

Tag ToBody(const TopoDS_Shape& shape) {
  bridge::FromShapeOptions options;
  Tag body = 0;
  return bridge::ShapeToBody(bridgetest::Session(), shape, options, body).ok() ? body : 0;
}

int Faces(Tag body) { return static_cast<int>(store::TheSession().Get<store::Body>(body)->faces.size()); }

int Edges(Tag body) {
  int n = 0;
  PK_EDGE_t* edges = nullptr;
  EXPECT_EQ(PK_BODY_ask_edges(body, &n, &edges), PK_ERROR_no_errors);
  PK_MEMORY_free(edges);
  return n;
}

// Two blocks side by side, fused without merging: the long sides, top and bottom are split in two.
TopoDS_Shape SplitBlock() {
  BRepAlgoAPI_Fuse fuse(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 20, 30).Shape(),
                        BRepPrimAPI_MakeBox(gp_Pnt(10, 0, 0), 10, 20, 30).Shape());
  return fuse.Shape();
}

// A round bar cut in two along its axis and fused again without merging: its side is two half
// cylinders on one surface, its ends two half disks each.
TopoDS_Shape SplitBar() {
  const TopoDS_Shape bar = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), 5, 20).Shape();
  const TopoDS_Shape half = BRepPrimAPI_MakeBox(gp_Pnt(-10, 0, -1), 20, 10, 22).Shape();
  BRepAlgoAPI_Cut lower(bar, half);
  BRepAlgoAPI_Cut upper(bar, lower.Shape());
  BRepAlgoAPI_Fuse fuse(lower.Shape(), upper.Shape());
  return fuse.Shape();
}

// A square sheet whose one side is two edges meeting at its middle.
TopoDS_Shape SplitSheetEdge() {
  BRepBuilderAPI_MakePolygon wire;
  for (const gp_Pnt& p : {gp_Pnt(0, 0, 0), gp_Pnt(5, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0)})
    wire.Add(p);
  wire.Close();
  return BRepBuilderAPI_MakeFace(wire.Wire(), true).Shape();
}

struct BodyCase {
  const char* name;
  TopoDS_Shape (*make)();
  int faces_after, edges_after;  // edges_after < 0: not counted
};

TEST(OpsRedundant, DeleteRedundantOfAWholeBodyMergesOrdinarySitesAndFinishesOnTheRest) {
  const BodyCase cases[] = {
      // The store keeps no seams: a whole cylinder is bounded by its two circles.
      {"split planes", SplitBlock, 6, -1},
      {"split cylinder of one turn", SplitBar, 3, 2},
      {"split sheet edge", SplitSheetEdge, 1, 4},
      {"one turn over two records", [] { return TwoCylinderRecords({1.772, 2.739, M_PI, 1.772 + 2 * M_PI}); }, 1, 2},
      {"overlapping cylinder ranges", [] { return TwoCylinderRecords({0.0, 2.739, M_PI, 2 * M_PI}); }, 2, 6},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.name);
    storetest::FreshSession();
    const Tag body = ToBody(c.make());
    ASSERT_NE(body, 0);
    ASSERT_EQ(PK_TOPOL_delete_redundant(body), PK_ERROR_no_errors);
    EXPECT_EQ(Faces(body), c.faces_after);
    if (c.edges_after >= 0) {
      EXPECT_EQ(Edges(body), c.edges_after);
    }
    EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
  }
}

// Around given faces: only they and their neighbours take part. On the split block, the two pieces of
// the top merge, the split bottom stays as it was, tags and all; faces of two bodies, a face that is
// not one, and no faces at all are answered as such.
TEST(OpsRedundant, DeleteRedundantAroundFacesTouchesOnlyTheirNeighbourhood) {
  storetest::FreshSession();
  const Tag body = ToBody(SplitBlock());
  ASSERT_NE(body, 0);
  std::vector<PK_FACE_t> top, bottom;
  for (Tag f : store::TheSession().Get<store::Body>(body)->faces) {
    PK_BOX_t box{};
    ASSERT_EQ(PK_TOPOL_find_box(f, &box), PK_ERROR_no_errors);
    if (std::abs(box.coord[2] - 30) < 1e-4 && std::abs(box.coord[5] - 30) < 1e-4) top.push_back(f);
    if (std::abs(box.coord[2]) < 1e-4 && std::abs(box.coord[5]) < 1e-4) bottom.push_back(f);
  }
  ASSERT_EQ(top.size(), 2u);
  ASSERT_EQ(bottom.size(), 2u);
  const Tag other = ToBody(SplitBlock());
  ASSERT_NE(other, 0);
  const PK_FACE_t mixed[2] = {top[0], store::TheSession().Get<store::Body>(other)->faces[0]};
  EXPECT_EQ(PK_FACE_delete_redundant_around(2, mixed), PK_ERROR_bad_value);
  const PK_FACE_t not_a_face[1] = {body};
  EXPECT_EQ(PK_FACE_delete_redundant_around(1, not_a_face), PK_ERROR_wrong_entity);
  EXPECT_EQ(PK_FACE_delete_redundant_around(0, nullptr), PK_ERROR_no_errors);
  EXPECT_EQ(Faces(body), 10);

  ASSERT_EQ(PK_FACE_delete_redundant_around(2, top.data()), PK_ERROR_no_errors);
  const store::TagList& after = store::TheSession().Get<store::Body>(body)->faces;
  auto has = [&](Tag f) { return std::find(after.begin(), after.end(), f) != after.end(); };
  EXPECT_TRUE(has(std::min(top[0], top[1])));
  EXPECT_FALSE(has(std::max(top[0], top[1])));
  EXPECT_TRUE(has(bottom[0]) && has(bottom[1]));
  EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
}

}  // namespace
}  // namespace kivu::pk::redundanttest
