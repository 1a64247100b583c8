// Merging redundant topology site by site: sites that OCCT's unifier cannot finish (boundaries whose
// curve ends lie apart in the parameter plane by more than the unifier allows) are left as they are,
// and the run finishes with a valid body; faces on one cylinder whose surface records put their
// parameter ranges whole periods apart are brought into one period first and merge; ordinary sites
// (split planes, split cylinders, split sheet edges, one turn split over two cylinder records) merge.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRep_Builder.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec2d.hxx>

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
    // The second face's range carried onto the first record overlaps it a period on: brought back
    // into the first face's period, merged.
    {"ranges a period apart, records a half apart", {0.0, 2.739, M_PI, 2 * M_PI}, 0.0, true},
    {"ranges a period apart, records a quarter apart", {0.0, 1.0, M_PI / 2, 2 * M_PI}, 0.0, true},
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

// A plate with notches in its rim, each notch's mouth rounded on both sides and, with `sliver`, met
// by a narrow flat between the rounding and the plate's side; the notches filled again as a separate
// piece and glued on without merging, as a fill across a notch leaves the plate: its top, bottom and
// side are split along the notch outline (the roundings' arcs, the walls, the slivers' short edges).
// With `nurbs` every face is a B-surface copy. Sizes in metres, as the part files give them.
struct NotchCase {
  const char* name;
  double width, depth, rounding, sliver;
  int notches;
  bool nurbs;
};

struct FilledNotches {
  TopoDS_Shape split;               // the plate with its notches filled, faces split along them
  TopTools_MapOfShape around;       // the faces that came from the fill and their neighbours
};

FilledNotches NotchedPlateFilled(const NotchCase& c) {
  constexpr double kLengthX = 0.06, kLengthY = 0.03, kThick = 0.006, kOver = 0.001;
  const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), kLengthX, kLengthY, kThick).Shape();
  // What each notch takes away: its slot and the two corners its roundings cut off (a corner's square
  // less the rounding's disc), the slivers widening the corners along the side.
  TopoDS_Shape cut;
  for (int k = 0; k < c.notches; ++k) {
    const double a = kLengthX * (k + 1) / (c.notches + 1) - c.width / 2, b = a + c.width;
    const double r = c.rounding, s = c.sliver;
    TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(a, -kOver, -kOver), c.width, c.depth + kOver, kThick + 2 * kOver).Shape();
    for (const auto& [x0, centre] : {std::pair{a - r - s, a - r - s}, std::pair{b, b + r + s}}) {
      const TopoDS_Shape corner =
          BRepPrimAPI_MakeBox(gp_Pnt(x0, -kOver, -kOver), r + s, r + kOver, kThick + 2 * kOver).Shape();
      const TopoDS_Shape disc =
          BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(centre, r, -2 * kOver), gp::DZ()), r, kThick + 4 * kOver).Shape();
      tool = BRepAlgoAPI_Fuse(tool, BRepAlgoAPI_Cut(corner, disc).Shape()).Shape();
    }
    cut = cut.IsNull() ? tool : BRepAlgoAPI_Fuse(cut, tool).Shape();
  }
  TopoDS_Shape notched = BRepAlgoAPI_Cut(plate, cut).Shape();
  TopoDS_Shape fill = BRepAlgoAPI_Common(plate, cut).Shape();
  if (c.nurbs) {
    notched = BRepBuilderAPI_NurbsConvert(notched, true).Shape();
    fill = BRepBuilderAPI_NurbsConvert(fill, true).Shape();
  }
  FilledNotches out;
  BRepAlgoAPI_Fuse glue(notched, fill);
  out.split = glue.Shape();
  // Each plane face on a plane record of its own, as a body read back from the store has them, with
  // no stored curves of its edges in its parameter plane: merging faces of one plane then needs
  // those curves on the merged face's record.
  for (TopExp_Explorer ex(out.split, TopAbs_FACE); ex.More(); ex.Next()) {
    const TopoDS_Face& f = TopoDS::Face(ex.Current());
    TopLoc_Location loc;
    const opencascade::handle<Geom_Plane> plane = opencascade::handle<Geom_Plane>::DownCast(BRep_Tool::Surface(f, loc));
    if (!plane.IsNull()) BRep_Builder().UpdateFace(f, new Geom_Plane(plane->Pln()), loc, BRep_Tool::Tolerance(f));
  }
  // The fill's faces and their neighbours, as a merge around a change takes them.
  TopTools_MapOfShape from_fill;
  for (TopExp_Explorer ex(fill, TopAbs_FACE); ex.More(); ex.Next()) {
    from_fill.Add(ex.Current());
    for (TopTools_ListOfShape::Iterator it(glue.Modified(ex.Current())); it.More(); it.Next()) from_fill.Add(it.Value());
  }
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  TopExp::MapShapesAndAncestors(out.split, TopAbs_EDGE, TopAbs_FACE, edge_faces);
  for (TopExp_Explorer ex(out.split, TopAbs_FACE); ex.More(); ex.Next()) {
    if (!from_fill.Contains(ex.Current())) continue;
    out.around.Add(ex.Current());
    for (TopExp_Explorer e(ex.Current(), TopAbs_EDGE); e.More(); e.Next())
      for (TopTools_ListOfShape::Iterator it(edge_faces.FindFromKey(e.Current())); it.More(); it.Next())
        out.around.Add(it.Value());
  }
  return out;
}

double Volume(const TopoDS_Shape& s) {
  GProp_GProps p;
  BRepGProp::VolumeProperties(s, p);
  return p.Mass();
}

const NotchCase kNotchCases[] = {
    {"one notch", 0.005, 0.004, 0.0015, 0.0, 1, false},
    {"one notch, slivers at the roundings", 0.005, 0.004, 0.0015, 0.00008, 1, false},
    {"three narrow notches, slivers", 0.003, 0.008, 0.0015, 0.00008, 3, false},
    {"two wide shallow notches, small roundings", 0.012, 0.002, 0.0005, 0.00008, 2, false},
    {"one notch, slivers, B-surfaces", 0.005, 0.004, 0.0015, 0.00008, 1, true},
    {"three narrow notches, slivers, B-surfaces", 0.003, 0.008, 0.0015, 0.00008, 3, true},
};

// Merging around the fill's faces (and their neighbours) joins each split plane of the plate into one face again: the top,
// the bottom and the side the notches opened become one face each, and so the plate is a box of six
// faces; the body stays valid and its volume as it was.
TEST(OpsRedundant, ANotchFilledAgainLeavesThePlateWhole) {
  for (const NotchCase& c : kNotchCases) {
    SCOPED_TRACE(c.name);
    const FilledNotches filled = NotchedPlateFilled(c);
    ASSERT_TRUE(BRepCheck_Analyzer(filled.split).IsValid());
    ASSERT_FALSE(filled.around.IsEmpty());
    ASSERT_GT(Count(filled.split, TopAbs_FACE), 6);
    const double before = Volume(filled.split);
    for (const bool whole_body : {false, true}) {
      SCOPED_TRACE(whole_body ? "the whole body" : "around the fill");
      opencascade::handle<BRepTools_History> history;
      ops::OperationBudget budget("merge");
      const ops::RedundantMerge run =
          ops::MergeRedundantAround(filled.split, whole_body ? nullptr : &filled.around, history, budget);
      EXPECT_FALSE(run.stopped);
      EXPECT_EQ(run.refused, 0);
      EXPECT_EQ(Count(run.shape, TopAbs_FACE), 6);
      EXPECT_TRUE(BRepCheck_Analyzer(run.shape).IsValid());
      EXPECT_NEAR(Volume(run.shape), before, 1e-9 * before);
      // Every face of the split body is in the merged one or went into a face that is.
      ASSERT_FALSE(history.IsNull());
      TopTools_IndexedMapOfShape now;
      TopExp::MapShapes(run.shape, TopAbs_FACE, now);
      for (TopExp_Explorer ex(filled.split, TopAbs_FACE); ex.More(); ex.Next()) {
        if (now.Contains(ex.Current())) continue;
        bool kept = false;
        for (TopTools_ListOfShape::Iterator it(history->Modified(ex.Current())); it.More() && !kept; it.Next())
          kept = now.Contains(it.Value());
        EXPECT_TRUE(kept) << "a face was lost";
      }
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
      {"cylinder ranges a period apart", [] { return TwoCylinderRecords({0.0, 2.739, M_PI, 2 * M_PI}); }, 1, 2},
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

// The same plates in the store, split as they are: merged whole, the plate is six faces again, its
// volume as it was; merged around its top faces, the top is one face and the bottom stays split as
// it was.
TEST(OpsRedundant, ANotchFilledAgainInTheStoreLeavesThePlateWhole) {
  for (const NotchCase& c : kNotchCases) {
    SCOPED_TRACE(c.name);
    const FilledNotches filled = NotchedPlateFilled(c);
    const double before = Volume(filled.split);
    for (const bool whole_body : {true, false}) {
      SCOPED_TRACE(whole_body ? "the whole body" : "around the top");
      storetest::FreshSession();
      bridge::FromShapeOptions split_as_it_is;
      split_as_it_is.merge_faces = false;
      split_as_it_is.merge_edges = false;
      Tag body = 0;
      ASSERT_TRUE(bridge::ShapeToBody(bridgetest::Session(), filled.split, split_as_it_is, body).ok());
      const int faces_before = Faces(body);
      auto at_height = [&](double z) {
        std::vector<PK_FACE_t> out;
        for (Tag f : store::TheSession().Get<store::Body>(body)->faces) {
          PK_BOX_t box{};
          EXPECT_EQ(PK_TOPOL_find_box(f, &box), PK_ERROR_no_errors);
          if (std::abs(box.coord[2] - z) < 1e-6 && std::abs(box.coord[5] - z) < 1e-6) out.push_back(f);
        }
        return out;
      };
      const std::vector<PK_FACE_t> top = at_height(0.006), bottom = at_height(0.0);
      ASSERT_GT(top.size(), 1u);
      if (whole_body) {
        ASSERT_EQ(PK_TOPOL_delete_redundant(body), PK_ERROR_no_errors);
        EXPECT_EQ(Faces(body), 6);
      } else {
        ASSERT_EQ(PK_FACE_delete_redundant_around(static_cast<int>(top.size()), top.data()), PK_ERROR_no_errors);
        EXPECT_EQ(at_height(0.006).size(), 1u);
        EXPECT_EQ(at_height(0.0).size(), bottom.size());
        EXPECT_LT(Faces(body), faces_before);
      }
      EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
      PK_TOPOL_eval_mass_props_o_t mo;
      PK_TOPOL_eval_mass_props_o_m(mo);
      double area = 0, volume = 0, periphery = 0, inertia[9];
      PK_VECTOR_t centre{};
      const PK_TOPOL_t topol = body;
      ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &topol, 0.99999, &mo, &area, &volume, &centre, inertia, &periphery), 0);
      EXPECT_NEAR(volume, before, 1e-6 * before);
    }
  }
}


// A turned bar whose outside is two bands of one turn on one cylinder, each on a surface record of
// its own (the revolution of a profile with the side in two collinear pieces), with the second band's
// curves in the parameter plane moved by `turns` whole periods, as a revolution that began its turn a
// period on leaves them. Radius r, the bands meeting at x = split, the bar `length` long; the profile
// turned by `seam` about the axis first, so that the seams lie elsewhere.
struct BandsCase {
  const char* name;
  double r, split, length, seam;
  int turns;
};

TopoDS_Shape TwoBandBar(const BandsCase& c) {
  BRepBuilderAPI_MakePolygon profile;
  profile.Add(gp_Pnt(0, 0, 0));
  profile.Add(gp_Pnt(0, c.r, 0));
  profile.Add(gp_Pnt(c.split, c.r, 0));
  profile.Add(gp_Pnt(c.length, c.r, 0));
  profile.Add(gp_Pnt(c.length, 0, 0));
  profile.Close();
  TopoDS_Shape face = BRepBuilderAPI_MakeFace(profile.Wire(), true).Shape();
  gp_Trsf turn;
  turn.SetRotation(gp::OX(), c.seam);
  face = BRepBuilderAPI_Transform(face, turn).Shape();
  const TopoDS_Shape bar = BRepPrimAPI_MakeRevol(face, gp::OX()).Shape();
  // The second band: the face of revolution whose box starts beyond the split.
  for (TopExp_Explorer f(bar, TopAbs_FACE); f.More(); f.Next()) {
    TopoDS_Face band = TopoDS::Face(f.Current());
    if (opencascade::handle<Geom_Plane>::DownCast(BRep_Tool::Surface(band))) continue;
    GProp_GProps props;
    BRepGProp::SurfaceProperties(band, props);
    if (props.CentreOfMass().X() < c.split) continue;
    band.Orientation(TopAbs_FORWARD);
    const gp_Vec2d shift(c.turns * 2.0 * M_PI, 0.0);
    auto moved = [&](const TopoDS_Edge& e) {
      double first = 0, last = 0;
      return opencascade::handle<Geom2d_Curve>::DownCast(BRep_Tool::CurveOnSurface(e, band, first, last)->Translated(shift));
    };
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(band, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) {
      TopoDS_Edge along = TopoDS::Edge(edges(i)), against = along;
      along.Orientation(TopAbs_FORWARD);
      against.Orientation(TopAbs_REVERSED);
      if (BRep_Tool::IsClosed(along, band))
        BRep_Builder().UpdateEdge(along, moved(along), moved(against), band, BRep_Tool::Tolerance(along));
      else
        BRep_Builder().UpdateEdge(along, moved(along), band, BRep_Tool::Tolerance(along));
    }
  }
  return bar;
}

// The two bands merge into one face whatever periods their curves lie in, as bands whose curves
// share one period do; bars small and large in metres, seams at several angles, the second band a
// period or two on or back.
TEST(OpsRedundant, BandsOfOneTurnWholePeriodsApartMerge) {
  const BandsCase cases[] = {
      {"small bar, one period on", 2.5e-3, 1.1e-3, 3.8e-3, 0.0, 1},
      {"small bar, ranges in one period", 2.5e-3, 1.1e-3, 3.8e-3, 0.0, 0},
      {"small bar, one period back, seam turned", 2.5e-3, 1.1e-3, 3.8e-3, 1.0, -1},
      {"large bar, two periods on, seam turned", 0.25, 0.4, 1.2, 4.0, 2},
      {"large bar, one period on, seam turned back", 0.25, 0.9, 1.2, -2.5, 1},
  };
  for (const BandsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TopoDS_Shape bar = TwoBandBar(c);
    ASSERT_EQ(Count(bar, TopAbs_FACE), 4);
    ASSERT_TRUE(BRepCheck_Analyzer(bar).IsValid());
    opencascade::handle<BRepTools_History> history;
    ops::OperationBudget budget("merge");
    const ops::RedundantMerge run = ops::MergeRedundantAround(bar, nullptr, history, budget);
    EXPECT_FALSE(run.stopped);
    EXPECT_EQ(run.merged, 1);
    EXPECT_EQ(Count(run.shape, TopAbs_FACE), 3);
    EXPECT_TRUE(BRepCheck_Analyzer(run.shape).IsValid());
    EXPECT_NEAR(Volume(run.shape), Volume(bar), 1e-9 * Volume(bar));
  }
}

}  // namespace
}  // namespace kivu::pk::redundanttest
