// Holes whose mouth cuts an edge between two faces that stay, deleted: a through hole or a counterbore
// breaking out over the edge between a block's top and its chamfer or its round (two pieces of a line
// joined again), and holes through a chamfered disc's rim (a circle cut once closes into a ring, cut
// three times into a ring again once every hole goes). Closed in the store without the modeller's
// healing, the body is the block or the disc without its holes, valid, its faces that stay keeping
// their tags. The B-surface copies, whose edges are B-curves, and a hole whose mouth runs over three
// faces at a corner go to the healing, which gives the same body.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <algorithm>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "DeleteFixtures.h"
#include "OcctFixtures.h"
#include "pk/api/pk.h"
#include "pk/ops/DeleteSupport.h"

namespace kivu::pk::crossedtest {
namespace {

using store::Tag;
using store::TagList;
using deletetest::FacesAbout;

using occttest::CutAway;

// The edge of the shape whose middle lies nearest the point.
TopoDS_Edge EdgeNear(const TopoDS_Shape& shape, const gp_Pnt& p) {
  TopoDS_Edge best;
  double nearest = 1e300;
  for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge e = TopoDS::Edge(ex.Current());
    double a = 0, b = 0;
    const opencascade::handle<Geom_Curve> c = BRep_Tool::Curve(e, a, b);
    if (c.IsNull()) continue;
    const double d = c->Value((a + b) / 2).Distance(p);
    if (d < nearest) nearest = d, best = e;
  }
  return best;
}

enum class Blend { Chamfer, Round };

// The block [0, 40] x [0, 30] x [0, 10] with its top edge at x = 40 chamfered or rounded by 3 (the
// edge between the top and the blend runs along x = 37).
TopoDS_Shape BlendedBlock(Blend blend) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 40, 30, 10).Shape();
  const TopoDS_Edge edge = EdgeNear(box, gp_Pnt(40, 15, 10));
  if (blend == Blend::Chamfer) {
    BRepFilletAPI_MakeChamfer chamfer(box);
    chamfer.Add(3.0, edge);
    chamfer.Build();
    return chamfer.IsDone() ? chamfer.Shape() : TopoDS_Shape();
  }
  BRepFilletAPI_MakeFillet round(box);
  round.Add(3.0, edge);
  round.Build();
  return round.IsDone() ? round.Shape() : TopoDS_Shape();
}

// A hole through the block of radius `bore` about (x, 15), with a counterbore of radius `counter` and
// depth 2.5 from the top when counter > 0.
TopoDS_Shape Drilled(TopoDS_Shape s, double x, double bore, double counter) {
  s = CutAway(s, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 15, -1), gp::DZ()), bore, 12).Shape());
  if (counter > 0) s = CutAway(s, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 15, 7.5), gp::DZ()), counter, 4).Shape());
  return s;
}

// The disc of radius 20 from z = 0 to z = 10 about the z axis with its top rim chamfered by 3 (the
// edge between the top and the cone a circle of radius 17), and a hole of radius 1.5 through it about
// each of the points at radius 17.5 and the given angles.
TopoDS_Shape ChamferedDisc(const std::vector<double>& angles) {
  const TopoDS_Shape disc = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), 20, 10).Shape();
  BRepFilletAPI_MakeChamfer chamfer(disc);
  chamfer.Add(3.0, EdgeNear(disc, gp_Pnt(-20, 0, 10)));
  chamfer.Build();
  TopoDS_Shape s = chamfer.IsDone() ? chamfer.Shape() : TopoDS_Shape();
  for (double a : angles)
    s = CutAway(s, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(17.5 * std::cos(a), 17.5 * std::sin(a), -1), gp::DZ()),
                                            1.5, 12).Shape());
  return s;
}

struct Deleted {
  bool done = false;
  long runs = 0;
};

Deleted Delete(const TagList& faces) {
  const long before = ops::deleting::FaceHealingRuns();
  const bool ok = deletetest::DeletedAndHealed(faces);
  return {ok, ops::deleting::FaceHealingRuns() - before};
}

struct Case {
  const char* name;
  std::function<TopoDS_Shape()> whole;   // the body without its holes
  std::function<TopoDS_Shape()> drilled; // the body with them
  std::vector<std::pair<double, double>> holes;  // the holes' axes
  double reach;                                  // the holes' largest radius
};

double Angle(int k) { return 2.0 * std::numbers::pi * k / 3.0 + 0.3; }

std::vector<Case> Cases() {
  auto disc_holes = [](int n) {
    std::vector<std::pair<double, double>> out;
    for (int k = 0; k < n; ++k) out.emplace_back(17.5 * std::cos(Angle(k)), 17.5 * std::sin(Angle(k)));
    return out;
  };
  auto angles = [](int n) {
    std::vector<double> out;
    for (int k = 0; k < n; ++k) out.push_back(Angle(k));
    return out;
  };
  return {
      {"through_hole_over_a_chamfer", [] { return BlendedBlock(Blend::Chamfer); },
       [] { return Drilled(BlendedBlock(Blend::Chamfer), 36, 2, 0); }, {{36, 15}}, 2},
      {"counterbore_over_a_chamfer", [] { return BlendedBlock(Blend::Chamfer); },
       [] { return Drilled(BlendedBlock(Blend::Chamfer), 36, 1.5, 3); }, {{36, 15}}, 3},
      {"narrower_counterbore_over_a_chamfer", [] { return BlendedBlock(Blend::Chamfer); },
       [] { return Drilled(BlendedBlock(Blend::Chamfer), 35.5, 1, 2.5); }, {{35.5, 15}}, 2.5},
      {"counterbore_over_a_round", [] { return BlendedBlock(Blend::Round); },
       [] { return Drilled(BlendedBlock(Blend::Round), 36, 1.5, 3); }, {{36, 15}}, 3},
      {"one_hole_through_a_disc_rim", [] { return ChamferedDisc({}); }, [=] { return ChamferedDisc(angles(1)); },
       disc_holes(1), 1.5},
      {"three_holes_through_a_disc_rim", [] { return ChamferedDisc({}); }, [=] { return ChamferedDisc(angles(3)); },
       disc_holes(3), 1.5},
  };
}

class CrossedEdges : public ::testing::TestWithParam<Case> {};

// Analytic: closed in the store, without the healing; the body is the one without the holes, and the
// faces that stay keep their tags. On B-surfaces the healing closes them to the same body.
TEST_P(CrossedEdges, TheCutEdgeIsJoinedAgain) {
  const Case& c = GetParam();
  for (const bool nurbs : {false, true}) {
    SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
    bridgetest::Session();
    const Tag whole = occttest::ShapeIntoStore(c.whole(), nurbs);
    ASSERT_NE(whole, 0);
    const double volume = deletetest::Volume(whole);
    const std::size_t faces = store::TheSession().Get<store::Body>(whole)->faces.size();
    const Tag body = occttest::ShapeIntoStore(c.drilled(), nurbs);
    ASSERT_NE(body, 0);
    TagList holes;
    for (const auto& [x, y] : c.holes) {
      const TagList own = FacesAbout(body, x, y, c.reach);
      ASSERT_FALSE(own.empty());
      holes.insert(holes.end(), own.begin(), own.end());
    }
    TagList kept;
    for (Tag f : store::TheSession().Get<store::Body>(body)->faces)
      if (std::find(holes.begin(), holes.end(), f) == holes.end()) kept.push_back(f);
    const Deleted d = Delete(holes);
    ASSERT_TRUE(d.done);
    if (!nurbs) {
      EXPECT_EQ(d.runs, 0) << "closed without the healing";
    }
    EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
    EXPECT_NEAR(deletetest::Volume(body), volume, 1e-6 * volume);
    const TagList now = store::TheSession().Get<store::Body>(body)->faces;
    EXPECT_EQ(now.size(), faces);
    if (!nurbs) {
      EXPECT_EQ(now, kept) << "the faces that stay keep their tags";
    }
  }
  store::TheSession().Stop();
}

INSTANTIATE_TEST_SUITE_P(Holes, CrossedEdges, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A hole at the block's corner, its mouth on the top and both sides: the two pieces of the cut edges
// lead to different faces, and the site goes to the healing.
TEST(CrossedEdgesDeclined, AMouthOverThreeFacesGoesToTheHealing) {
  bridgetest::Session();
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 40, 30, 10).Shape();
  const Tag whole = occttest::ShapeIntoStore(box, false);
  const double volume = deletetest::Volume(whole);
  const Tag body = occttest::ShapeIntoStore(
      CutAway(box, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(39, 29, 7), gp::DZ()), 2, 4).Shape()), false);
  ASSERT_NE(body, 0);
  const TagList hole = FacesAbout(body, 39, 29, 2);
  ASSERT_FALSE(hole.empty());
  const Deleted d = Delete(hole);
  EXPECT_TRUE(d.done);
  EXPECT_GE(d.runs, 1);
  EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
  EXPECT_NEAR(deletetest::Volume(body), volume, 1e-6 * volume);
  store::TheSession().Stop();
}

}  // namespace
}  // namespace kivu::pk::crossedtest
