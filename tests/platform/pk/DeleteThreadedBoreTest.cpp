// Bores that the modeller's healing must not be handed as they come. A bore whose faces meet a
// thread's flanks is refused before the healing is asked: the flanks, grown, make a sharper thread and
// never fill the bore, and the healing spends its whole budget before it gives the site back. A plain
// bore and a bore crossed by another hole (whose edges leave the axis and come back, unlike a helix)
// are closed as before. A cross hole breaking out over several faces into a bore is healed alone and
// the bore closed by its rims after. The bodies are blocks with a bore of radius 3 along z, the
// threaded ones with a helical groove of one to three turns cut into the bore's wall (whose flanks
// OCCT makes on B-surfaces, as threads come in from CAD systems); the bores without a thread also as
// B-surface copies.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax2d.hxx>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "DeleteFixtures.h"
#include "OcctFixtures.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/DeleteSupport.h"

namespace kivu::pk::threadtest {
namespace {

using store::Tag;
using store::TagList;

constexpr double kBore = 3.0;
constexpr double kHeight = 12.0;

TopoDS_Shape CutAway(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  BRepAlgoAPI_Cut cut(a, b);
  return cut.IsDone() ? cut.Shape() : TopoDS_Shape();
}

// A helical ridge about the z axis between radii r0 and r1, over `turns` turns from z = 2 on: the
// section between two helices on each cylinder, the one an arc of an ellipse in the cylinder's
// parameters, the other a straight line there (a helix).
TopoDS_Shape HelicalRidge(double r0, double r1, double turns, double pitch) {
  const gp_Ax2 axis(gp_Pnt(0, 0, 0), gp::DZ());
  const double run = 2 * std::numbers::pi * turns;
  const gp_Pnt2d middle(run / 2 + 0.5, 2 + pitch * turns / 2);
  const gp_Dir2d along(2 * std::numbers::pi, pitch);
  const gp_Ax2d ax(middle, along);
  BRepOffsetAPI_ThruSections sections(Standard_True);
  for (const double r : {r0, r1}) {
    opencascade::handle<Geom_CylindricalSurface> cyl = new Geom_CylindricalSurface(axis, r);
    opencascade::handle<Geom2d_Ellipse> ellipse =
        new Geom2d_Ellipse(ax, std::hypot(run, pitch * turns) / 2, r == r0 ? pitch / 4 : pitch / 16);
    opencascade::handle<Geom2d_TrimmedCurve> arc = new Geom2d_TrimmedCurve(ellipse, 0, std::numbers::pi);
    opencascade::handle<Geom2d_TrimmedCurve> line = GCE2d_MakeSegment(ellipse->Value(0), ellipse->Value(std::numbers::pi));
    TopoDS_Wire wire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(arc, cyl), BRepBuilderAPI_MakeEdge(line, cyl));
    BRepLib::BuildCurves3d(wire);
    sections.AddWire(wire);
  }
  sections.CheckCompatibility(Standard_False);
  sections.Build();
  return sections.IsDone() ? sections.Shape() : TopoDS_Shape();
}

enum class Extra { None, Thread, CrossHole, Breakout };

// The block [-8, 8]^2 x [0, 12] with the bore of radius 3 about the z axis, and a thread of `turns`
// turns cut into its wall or a hole of radius 1 along x crossing it.
TopoDS_Shape Nut(Extra extra, double turns) {
  TopoDS_Shape s = BRepPrimAPI_MakeBox(gp_Pnt(-8, -8, 0), 16, 16, kHeight).Shape();
  s = CutAway(s, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp::DZ()), kBore, kHeight + 2).Shape());
  if (extra == Extra::Thread) s = CutAway(s, HelicalRidge(kBore - 0.5, kBore + 0.6, turns, 2.5));
  if (extra == Extra::CrossHole)
    s = CutAway(s, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-10, 0, 6), gp::DX()), 1.0, 10).Shape());
  if (extra == Extra::Breakout) {
    // A step [6, 8] x [-8, 8] x [6, 12] off the side x = 8, and the cross hole along x on the step's
    // edge: its mouth runs over the side, the step's floor and its wall.
    s = CutAway(s, BRepPrimAPI_MakeBox(gp_Pnt(6, -9, 6), 3, 18, 7).Shape());
    s = CutAway(s, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 6), gp::DX()), 1.0, 10).Shape());
  }
  return s;
}

// The faces of the bore: those whose every point keeps the bore's radius from the z axis, found on
// their boxes (within the radius plus the groove's depth, and not the outer sides).
TagList BoreFaces(Tag body) {
  TagList out;
  const store::Body* b = store::TheSession().Get<store::Body>(body);
  for (Tag f : b ? b->faces : TagList{}) {
    PK_BOX_t box{};
    if (PK_TOPOL_find_box(f, &box) != PK_ERROR_no_errors) continue;
    const double x = std::max(std::abs(box.coord[0]), std::abs(box.coord[3]));
    const double y = std::max(std::abs(box.coord[1]), std::abs(box.coord[4]));
    const bool ends = box.coord[5] - box.coord[2] < 1e-6;  // the top and the bottom
    if (ends || x > kBore + 1e-6 || y > kBore + 1e-6) continue;
    // The bore's wall, a cylinder (or its B-surface copy) of radius 3; the groove's faces stay.
    const double cx = (box.coord[0] + box.coord[3]) / 2, cy = (box.coord[1] + box.coord[4]) / 2;
    const double r = std::max(std::abs(box.coord[3] - box.coord[0]), std::abs(box.coord[4] - box.coord[1])) / 2;
    if (std::hypot(cx, cy) > 0.5 || std::abs(r - kBore) > 1e-3) continue;
    out.push_back(f);
  }
  return out;
}

struct Asked {
  bool done;
  long runs;
};

Asked Delete(const TagList& faces) {
  const long before = ops::deleting::FaceHealingRuns();
  int n = 0;
  PK_BODY_t* bodies = nullptr;
  PK_local_check_t* checks = nullptr;
  const PK_ERROR_code_t e = PK_FACE_delete(static_cast<int>(faces.size()), faces.data(), PK_FACE_heal_yes_c,
                                           PK_LOGICAL_false, PK_LOGICAL_false, &n, &bodies, &checks);
  PK_MEMORY_free(bodies);
  PK_MEMORY_free(checks);
  return {e == PK_ERROR_no_errors, ops::deleting::FaceHealingRuns() - before};
}

struct Case {
  const char* name;
  Extra extra;
  double turns;
  bool nurbs;
};

class ThreadedBore : public ::testing::TestWithParam<Case> {};

// A threaded bore: refused with the body as it was and no run of the healing, whatever the turns.
TEST_P(ThreadedBore, RefusedBeforeTheHealing) {
  const Case& c = GetParam();
  bridgetest::Session();
  const Tag body = occttest::ShapeIntoStore(Nut(c.extra, c.turns), c.nurbs);
  ASSERT_NE(body, 0);
  const TagList bore = BoreFaces(body);
  ASSERT_FALSE(bore.empty());
  const std::vector<store::Record> untouched = deletetest::Snapshot(body);
  const Asked asked = Delete(bore);
  EXPECT_FALSE(asked.done);
  EXPECT_EQ(asked.runs, 0);
  EXPECT_TRUE(deletetest::Snapshot(body) == untouched);
}

INSTANTIATE_TEST_SUITE_P(Nuts, ThreadedBore,
                         ::testing::Values(Case{"one_turn", Extra::Thread, 1.0, false},
                                           Case{"two_turns", Extra::Thread, 2.0, false},
                                           Case{"three_turns", Extra::Thread, 3.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain bore closes by its rims, and one crossed by another hole goes to the healing as before: the
// crossing's edges wind round the axis by less than half a turn and turn back along it.
TEST(ThreadedBore, OtherBoresAreNotRefused) {
  bridgetest::Session();
  for (const bool nurbs : {false, true}) {
    SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
    const Tag plain = occttest::ShapeIntoStore(Nut(Extra::None, 0), nurbs);
    ASSERT_NE(plain, 0);
    const double full = deletetest::Volume(plain);
    const TagList bore = BoreFaces(plain);
    ASSERT_FALSE(bore.empty());
    EXPECT_TRUE(Delete(bore).done);
    EXPECT_NEAR(deletetest::Volume(plain), 16.0 * 16.0 * kHeight, 1e-6 * full);
  }
  const Tag crossed = occttest::ShapeIntoStore(Nut(Extra::CrossHole, 0), false);
  ASSERT_NE(crossed, 0);
  const TagList bore = BoreFaces(crossed);
  ASSERT_FALSE(bore.empty());
  const Asked asked = Delete(bore);
  EXPECT_GE(asked.runs, 1) << "the crossed bore goes to the healing";
}

// The faces of the cross hole of the breakout: within [3, 8] x [-1, 1] x [5, 7].
TagList CrossHoleFaces(Tag body) {
  TagList out;
  const store::Body* b = store::TheSession().Get<store::Body>(body);
  for (Tag f : b ? b->faces : TagList{}) {
    PK_BOX_t box{};
    if (PK_TOPOL_find_box(f, &box) != PK_ERROR_no_errors) continue;
    if (box.coord[0] > 2 && box.coord[1] > -1 - 1e-6 && box.coord[4] < 1 + 1e-6 && box.coord[2] > 5 - 1e-6 &&
        box.coord[5] < 7 + 1e-6)
      out.push_back(f);
  }
  return out;
}

// A bore drilled through a block with a cross hole running into it from a side, breaking out over
// three faces across their edges: deleted together, the cross hole is healed alone (the bore's faces
// are not handed to the healing) in one run and the bore closes by its rims; the body is the stepped block without either.
TEST(CrossHoleBreakout, HealedAloneThenTheBoreClosesByItsRims) {
  // Its openings that close in the store by joining the edges they cut are handed to the healing here.
  const deletetest::HealCutEdges heal_cut_edges;

  bridgetest::Session();
  for (const bool nurbs : {false, true}) {
    SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
    const Tag body = occttest::ShapeIntoStore(Nut(Extra::Breakout, 0), nurbs);
    ASSERT_NE(body, 0);
    TagList faces = BoreFaces(body);
    const TagList cross = CrossHoleFaces(body);
    ASSERT_FALSE(faces.empty());
    ASSERT_FALSE(cross.empty());
    faces.insert(faces.end(), cross.begin(), cross.end());
    const long handed = ops::deleting::FacesHandedToHealing();
    const Asked asked = Delete(faces);
    ASSERT_TRUE(asked.done);
    EXPECT_EQ(asked.runs, 1);
    // On B-surfaces the site is not judged a cross hole and is healed as one opening.
    if (!nurbs) {
      EXPECT_EQ(ops::deleting::FacesHandedToHealing() - handed, static_cast<long>(cross.size()))
          << "the healing is handed the cross hole alone";
    }
    EXPECT_NEAR(deletetest::Volume(body), 16.0 * 16.0 * kHeight - 2.0 * 16.0 * 6.0, 1e-4);
  }
}

}  // namespace
}  // namespace kivu::pk::threadtest
