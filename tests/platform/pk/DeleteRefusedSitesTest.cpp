// An opening the modeller's healing refused is not handed to it again while nothing around it has
// changed: the same deletion asked again, alone or beside other openings, fails at once and leaves the
// body as it was. A change of a face around the opening, or a session started afresh with the same
// tags, sends it to the modeller again; so does a refusal that only the operation budget gave.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <TopoDS.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "DeleteFixtures.h"
#include "OcctFixtures.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/BudgetSetting.h"
#include "pk/ops/DeleteSupport.h"

namespace kivu::pk::refusaltest {
namespace {

using store::Tag;
using store::TagList;

TopoDS_Shape Upright(double x, double y, double r) {
  return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, -1), gp::DZ()), r, 12).Shape();
}

TopoDS_Shape CutAway(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  BRepAlgoAPI_Cut cut(a, b);
  return cut.IsDone() ? cut.Shape() : TopoDS_Shape();
}

// The plate [0, 60] x [0, 40] x [0, 10] with a hole of radius 4 about (60, 8) breaking out of the side
// x = 60, and a drilled hole of radius 2 about (45, 30). The side x = 0 alone cannot be healed: the
// faces round it run square to it, grown they never meet. The breakout heals by growing the side.
TopoDS_Shape NotchedPlate() {
  TopoDS_Shape s = CutAway(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 60, 40, 10).Shape(), Upright(60, 8, 4));
  return CutAway(s, Upright(45, 30, 2));
}

// The faces of the body whose boxes lie within [x0, x1] x [y0, y1].
TagList FacesWithin(Tag body, double x0, double x1, double y0, double y1) {
  TagList out;
  const store::Body* b = store::TheSession().Get<store::Body>(body);
  for (Tag f : b ? b->faces : TagList{}) {
    PK_BOX_t box{};
    if (PK_TOPOL_find_box(f, &box) != PK_ERROR_no_errors) continue;
    if (box.coord[0] > x0 - 1e-6 && box.coord[3] < x1 + 1e-6 && box.coord[1] > y0 - 1e-6 && box.coord[4] < y1 + 1e-6)
      out.push_back(f);
  }
  return out;
}

TagList EndSide(Tag body) { return FacesWithin(body, 0, 0, 0, 40); }
TagList Breakout(Tag body) { return FacesWithin(body, 56, 60, 4, 12); }
TagList Drilled(Tag body) { return FacesWithin(body, 43, 47, 28, 32); }

// Deletes the faces with healing; the kernel's answer.
PK_ERROR_code_t DeleteHealing(const TagList& faces) { return deletetest::DeleteWithHealing(faces, false); }

// Deletes the faces with healing; true when the kernel did it.
bool Delete(const TagList& faces) { return DeleteHealing(faces) == PK_ERROR_no_errors; }

TagList Joined(TagList a, const TagList& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Asked {
  bool done;
  long runs;  // runs of the modeller's healing it took
};

Asked Ask(const TagList& faces) {
  const long before = ops::deleting::FaceHealingRuns();
  const bool done = Delete(faces);
  return {done, ops::deleting::FaceHealingRuns() - before};
}

// What happens between the first refusal and the second request, and what the second request costs.
struct RepeatCase {
  const char* name;
  // The second request, after the side alone was refused; may change the body first.
  std::function<TagList(Tag& body, bool nurbs)> then;
  bool asks_again;  // the modeller is asked again
  bool heals_after = false;  // the breakout is then deleted alone
};

TEST(DeleteRefusedSites, ARefusedOpeningIsAskedAgainOnlyWhenSomethingAroundItChanged) {

  const std::vector<RepeatCase> cases = {
      {"the same side again", [](Tag& body, bool) { return EndSide(body); }, false},
      {"the side before a breakout that heals",
       [](Tag& body, bool) { return Joined(EndSide(body), Breakout(body)); }, false, true},
      // The breakout's healing would change the top and the bottom, which the side meets too, but
      // only away from the side, in their own planes: the side is refused before any healing.
      {"the side after a breakout that heals",
       [](Tag& body, bool) { return Joined(Breakout(body), EndSide(body)); }, false},
      // The drilled hole closes in the top and the bottom, which the side meets, before the side goes
      // to the healing; what the healing refused is still refused with the body as it was.
      {"the side beside a hole that closes in the faces around it",
       [](Tag& body, bool) { return Joined(Drilled(body), EndSide(body)); }, false},
      {"the side once a hole in the faces around it is gone",
       [](Tag& body, bool) {
         EXPECT_TRUE(Delete(Drilled(body)));
         return EndSide(body);
       },
       // The hole went from the top and the bottom, away from the side: their planes and the side's
       // rims are as they were, and so is the refusal.
       false},
      {"the same part in a session started afresh",
       [](Tag& body, bool nurbs) {
         store::TheSession().Stop();
         body = occttest::ShapeIntoStore(NotchedPlate(), nurbs);
         return EndSide(body);
       },
       true},
  };
  for (const RepeatCase& c : cases)
    for (bool nurbs : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface copy)" : ""));
      store::TheSession().Stop();
      Tag body = occttest::ShapeIntoStore(NotchedPlate(), nurbs);
      ASSERT_NE(body, 0);
      ASSERT_EQ(EndSide(body).size(), 1u);
      ASSERT_EQ(Breakout(body).size(), 1u);
      ASSERT_EQ(Drilled(body).size(), 1u);
      const std::vector<store::Record> untouched = deletetest::Snapshot(body);
      const Asked first = Ask(EndSide(body));
      EXPECT_FALSE(first.done);
      // One run, on the B-surface copy too: the run on the neighbours' planes leaves the side in
      // place, and that is the answer without a run on the B-surfaces themselves.
      EXPECT_EQ(first.runs, 1);
      EXPECT_TRUE(deletetest::Snapshot(body) == untouched);

      const TagList again = c.then(body, nurbs);
      const std::vector<store::Record> before = deletetest::Snapshot(body);
      const Asked second = Ask(again);
      EXPECT_FALSE(second.done);
      EXPECT_TRUE(deletetest::Snapshot(body) == before);
      if (c.asks_again)
        EXPECT_GE(second.runs, 1);
      else
        EXPECT_EQ(second.runs, 0);
      // What the modeller can heal still heals, and the body comes out sound.
      if (c.heals_after) {
        const Asked breakout = Ask(Breakout(body));
        EXPECT_TRUE(breakout.done);
        EXPECT_GE(breakout.runs, 1);
        EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
        EXPECT_EQ(Breakout(body), TagList{});
      }
    }
  store::TheSession().Stop();
}

// A side refused beside a hole that closed in the faces around it first is remembered as the body was
// before that closing: asked again alone, or beside the hole again, it is refused at once, and the body
// stays as it was; the hole alone then closes.
TEST(DeleteRefusedSites, ARefusalBesideOpeningsClosedFirstHoldsForTheBodyAsItWas) {
  for (bool nurbs : {false, true}) {
    SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
    store::TheSession().Stop();
    const Tag body = occttest::ShapeIntoStore(NotchedPlate(), nurbs);
    ASSERT_NE(body, 0);
    ASSERT_EQ(EndSide(body).size(), 1u);
    ASSERT_EQ(Drilled(body).size(), 1u);
    const std::vector<store::Record> untouched = deletetest::Snapshot(body);
    const Asked first = Ask(Joined(Drilled(body), EndSide(body)));
    EXPECT_FALSE(first.done);
    EXPECT_EQ(first.runs, 1);
    EXPECT_TRUE(deletetest::Snapshot(body) == untouched);
    for (const TagList& again : {EndSide(body), Joined(EndSide(body), Drilled(body))}) {
      const Asked second = Ask(again);
      EXPECT_FALSE(second.done);
      EXPECT_EQ(second.runs, 0);
      EXPECT_TRUE(deletetest::Snapshot(body) == untouched);
    }
    const Asked hole = Ask(Drilled(body));
    EXPECT_TRUE(hole.done);
    EXPECT_EQ(hole.runs, 0);
    EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
  }
  store::TheSession().Stop();
}

TEST(DeleteRefusedSites, AnOpeningStoppedByItsBudgetIsAskedAgain) {
  for (bool nurbs : {false, true}) {
    SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
    store::TheSession().Stop();
    const Tag body = occttest::ShapeIntoStore(NotchedPlate(), nurbs);
    ASSERT_NE(body, 0);
    ops::SetOperationBudgetLog([](const std::string&) {});
    {
      ops::ScopedOperationBudget spent(1e-9);
      const Asked cut = Ask(EndSide(body));
      EXPECT_FALSE(cut.done);
      EXPECT_GE(cut.runs, 1);
    }
    ops::SetOperationBudgetLog({});
    // With time to answer, the modeller is asked and refuses; then the refusal stands.
    const Asked full = Ask(EndSide(body));
    EXPECT_FALSE(full.done);
    EXPECT_GE(full.runs, 1);
    EXPECT_EQ(Ask(EndSide(body)).runs, 0);
  }
  store::TheSession().Stop();
}

// An L of a plate [0, 60] x [0, 40] x [0, 10] and a wall [0, 10] x [0, 40] x [10, 40] on its end, the
// plate with the breakout of NotchedPlate at x = 60 and twelve drilled holes, the wall with a blind hole
// of radius 3 about (0, 30) from its top down to z = 25 breaking out of its outer side. The wall's top
// alone cannot be healed (the faces round it run square to it); the breakouts heal. The sites on the
// wall share no face with the plate's breakout and have less around them.
TopoDS_Shape WalledPlate() {
  BRepAlgoAPI_Fuse fuse(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 60, 40, 10).Shape(),
                        BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 10), 10, 40, 30).Shape());
  fuse.SimplifyResult();
  TopoDS_Shape s = fuse.IsDone() ? fuse.Shape() : TopoDS_Shape();
  s = CutAway(s, Upright(60, 8, 4));
  for (double x : {20.0, 28.0, 36.0, 44.0})
    for (double y : {16.0, 24.0, 32.0}) s = CutAway(s, Upright(x, y, 2));
  return CutAway(s, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 30, 25), gp::DZ()), 3, 20).Shape());
}

TagList WallTop(Tag body) {
  TagList out;
  for (Tag f : FacesWithin(body, 0, 10, 0, 40)) {
    PK_BOX_t box{};
    if (PK_TOPOL_find_box(f, &box) == PK_ERROR_no_errors && box.coord[2] > 40 - 1e-6) out.push_back(f);
  }
  return out;
}
TagList WallBreakout(Tag body) { return FacesWithin(body, 0, 3, 27, 33); }

struct SiteOrderCase {
  const char* name;
  std::function<TagList(Tag)> first, second;  // the two sites of one deletion, in their order
  bool done;                                  // the deletion of both
  int runs;  // the runs of the healing it takes asked smaller first, beside in their order: -1 fewer, 0 as many, 1 more
  // The site refused, asked again alone after the other site healed alone, is answered without the
  // healing when the sites were asked in their order (asked smaller first, it always is: nothing
  // around it changed).
  bool remembered_in_order = false;
};

// What a deletion left of a body.
struct Outcome {
  std::size_t faces = 0, edges = 0;
  double volume = 0.0;
};

Outcome OutcomeOf(Tag body) {
  const store::Body* b = store::TheSession().Get<store::Body>(body);
  return {b ? b->faces.size() : 0, b ? b->edges.size() : 0, deletetest::Volume(body)};
}

// A deletion of several sites asks the healing first about a site with less around it when it lies
// apart from the others: a refusal then costs the runs of that site alone instead of those of the
// sites before it too. The deletion's outcome, and the body after it and after the sites are then
// deleted one at a time (as hole suppression retries them), are those of the sites asked in their order.
TEST(DeleteRefusedSites, ASmallerSiteApartFromTheOthersIsAskedFirst) {
  // OCCT takes seconds over each of these sites; on a loaded machine the default budget could stop
  // one of them and so change the runs and outcomes compared here.
  const ops::ScopedOperationBudget generous(600.0);
  // The wall's breakout cuts the edge between the wall's top and its outer side, and closes in the
  // store by joining it again: it is handed to the healing here, whose runs in either order are compared.
  ops::deleting::JoinCutEdges(false);
  const std::vector<SiteOrderCase> cases = {
      // In their order the breakout heals first and its healing changes faces round the refused
      // site away from it: that refusal is kept all the same.
      {"a breakout that heals before a site refused", Breakout, WallTop, false, -1, true},
      // Both heal: the first answer about the smaller site is one run more.
      {"two breakouts that heal", Breakout, WallBreakout, true, 1},
      // The first site has less around it: nothing is asked before its turn.
      {"a site refused before a breakout that heals", WallTop, Breakout, false, 0, true},
  };
  for (const SiteOrderCase& c : cases)
    for (bool nurbs : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface copy)" : ""));
      std::vector<Outcome> after;
      std::vector<long> runs;
      for (bool smaller_first : {false, true}) {
        SCOPED_TRACE(smaller_first ? "smaller site first" : "sites in their order");
        ops::deleting::AskSmallerSiteFirst(smaller_first);
        store::TheSession().Stop();
        const Tag body = occttest::ShapeIntoStore(WalledPlate(), nurbs);
        ASSERT_NE(body, 0);
        ASSERT_EQ(Breakout(body).size(), 1u);
        ASSERT_EQ(WallTop(body).size(), 1u);
        ASSERT_FALSE(WallBreakout(body).empty());
        const std::vector<store::Record> untouched = deletetest::Snapshot(body);
        const TagList a = c.first(body), b = c.second(body);
        const Asked both = Ask(Joined(a, b));
        EXPECT_EQ(both.done, c.done);
        runs.push_back(both.runs);
        if (!both.done) {
          EXPECT_TRUE(deletetest::Snapshot(body) == untouched);
          // One at a time: what heals heals, and the site refused stays. The healing of the breakout
          // far from it writes the body again, its records as they were: the refusal stands.
          for (const TagList& site : {a, b}) {
            const bool refused = site == WallTop(body);
            const Asked alone = Ask(site);
            EXPECT_EQ(alone.done, !refused);
            if (refused && (smaller_first || c.remembered_in_order)) {
              EXPECT_EQ(alone.runs, 0);
            } else {
              EXPECT_GE(alone.runs, 1);
            }
          }
        }
        EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
        after.push_back(OutcomeOf(body));
      }
      ASSERT_EQ(runs.size(), 2u);
      EXPECT_EQ((runs[1] > runs[0]) - (runs[1] < runs[0]), c.runs) << runs[0] << " runs in order, " << runs[1];
      EXPECT_EQ(after[0].faces, after[1].faces);
      EXPECT_EQ(after[0].edges, after[1].edges);
      EXPECT_NEAR(after[0].volume, after[1].volume, 1e-9 * after[0].volume);
    }
  ops::deleting::AskSmallerSiteFirst(true);
  ops::deleting::JoinCutEdges(true);
  store::TheSession().Stop();
}


// The plate [0, 60] x [0, 40] x [0, 10] with a slot [28.5, 31.5] x [20, 40] from its side y = 40 down
// from its top to z = floor, and a hole of radius 2 about (30, 20) through the plate: a keyhole. Above
// the slot's floor the hole is a strip of cylinder from the one wall of the slot to the other.
TopoDS_Shape Keyhole(double floor) {
  TopoDS_Shape s = CutAway(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 60, 40, 10).Shape(),
                           BRepPrimAPI_MakeBox(gp_Pnt(28.5, 20, floor), 3, 21, 11).Shape());
  return CutAway(s, Upright(30, 20, 2));
}

// The plate with a groove [0, 60] x [19, 21] along it from its top down to z = 5 and the same hole:
// the groove runs across the hole, and each of its walls is split by the hole into two faces on one
// plane.
TopoDS_Shape GroovedHole() {
  TopoDS_Shape s = CutAway(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 60, 40, 10).Shape(),
                           BRepPrimAPI_MakeBox(gp_Pnt(-1, 19, 5), 62, 2, 6).Shape());
  return CutAway(s, Upright(30, 20, 2));
}

TagList KeyholeSite(Tag body) { return FacesWithin(body, 28, 32, 18, 22); }

// Whether OCCT's healing, asked directly, takes out the faces of `shape` whose boxes lie within
// [x0, x1] x [y0, y1].
bool OcctHealsFaces(const TopoDS_Shape& shape, const TopTools_ListOfShape& faces);

bool OcctHeals(const TopoDS_Shape& shape, double x0, double x1, double y0, double y1) {
  TopTools_ListOfShape faces;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    Bnd_Box box;
    BRepBndLib::Add(ex.Current(), box);
    double a, b, c, d, e, f;
    box.Get(a, b, c, d, e, f);
    const double slack = 1e-6 + box.GetGap();
    if (a > x0 - slack && d < x1 + slack && b > y0 - slack && e < y1 + slack) faces.Append(ex.Current());
  }
  return OcctHealsFaces(shape, faces);
}

// Whether OCCT's healing, asked directly, takes out the faces.
bool OcctHealsFaces(const TopoDS_Shape& shape, const TopTools_ListOfShape& faces) {
  if (faces.IsEmpty()) return false;
  BRepAlgoAPI_Defeaturing df;
  df.SetShape(shape);
  df.AddFacesToRemove(faces);
  df.SetRunParallel(false);
  df.Build();
  if (!df.IsDone() || df.HasErrors()) return false;
  for (TopTools_ListOfShape::Iterator it(faces); it.More(); it.Next())
    if (!df.IsDeleted(it.Value())) return false;
  return true;
}

struct HopelessCase {
  const char* name;
  std::function<TopoDS_Shape()> shape;
  std::function<TagList(Tag)> site;
  double x0, x1, y0, y1;  // the site's faces for OCCT, as `site` picks them
  bool heals;
  bool known_before;  // the refusal is known without a run of the healing
  // The same on the B-surface copy, where it differs (the copy's faces grow otherwise, and its planes
  // are put on their planes first).
  std::optional<bool> copy_heals = std::nullopt;
  std::optional<bool> copy_known_before = std::nullopt;
  // The copy's site is judged as the part's analytic one and refused without a run however hopeless
  // sites are asked about: the healing's own run on the copy is not the answer.
  bool copy_judged_as_analytic = false;
  // OCCT's own answer on the part, when its site is not the faces within the box.
  std::function<bool(const TopoDS_Shape&)> occt_heals = nullptr;
};

// The deletion of the case's site with its refusal known at once and by the healing's own run, on the
// part and on its B-surface copy: the outcome on the part is OCCT's own, the runs are those the case
// expects, and the body is the same either way.
void ExpectTheHealingsAnswer(const HopelessCase& c) {
  SCOPED_TRACE(c.name);
  const TopoDS_Shape shape = c.shape();
  ASSERT_FALSE(shape.IsNull());
  for (bool nurbs : {false, true}) {
    SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
    const bool heals = nurbs ? c.copy_heals.value_or(c.heals) : c.heals;
    const bool known_before = nurbs ? c.copy_known_before.value_or(c.known_before) : c.known_before;
    // The deletion's outcome is OCCT's own.
    if (!nurbs) {
      EXPECT_EQ(c.occt_heals ? c.occt_heals(shape) : OcctHeals(shape, c.x0, c.x1, c.y0, c.y1), heals);
    }
    // The healing's own answer, then the answer known before: the same outcome and the same body.
    std::vector<Outcome> after;
    for (bool at_once : {false, true}) {
      SCOPED_TRACE(at_once ? "refused at once" : "the healing asked");
      ops::deleting::RefuseHopelessSitesAtOnce(at_once);
      store::TheSession().Stop();
      const Tag body = occttest::ShapeIntoStore(shape, nurbs);
      ASSERT_NE(body, 0);
      const TagList site = c.site(body);
      ASSERT_FALSE(site.empty());
      const std::vector<store::Record> untouched = deletetest::Snapshot(body);
      const Asked asked = Ask(site);
      EXPECT_EQ(asked.done, heals);
      if ((known_before && at_once) || (nurbs && c.copy_judged_as_analytic))
        EXPECT_EQ(asked.runs, 0);
      else
        EXPECT_GE(asked.runs, 1);
      if (heals) {
        EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
      } else {
        EXPECT_TRUE(deletetest::Snapshot(body) == untouched);
        // Asked again, the refusal stands, without a run.
        EXPECT_EQ(Ask(site).runs, 0);
      }
      after.push_back(OutcomeOf(body));
    }
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].faces, after[1].faces);
    EXPECT_EQ(after[0].edges, after[1].edges);
    EXPECT_NEAR(after[0].volume, after[1].volume, 1e-9 * after[0].volume);
  }
  ops::deleting::RefuseHopelessSitesAtOnce(true);
  store::TheSession().Stop();
}

// A hole cut into a slot whose walls run along its axis cannot be healed: the walls grown are
// parallel planes and never meet across the opening. The refusal is known from the faces around the
// site, without a run of the healing, on the B-surface copy too (its walls put on their planes); it is
// the refusal the healing gives after its run, and the body is left as the healing leaves it. A hole across a groove, whose walls on either side are
// faces of one plane, is handed to the healing here (it closes in the store by joining the groove
// again across it), and heals.
TEST(DeleteRefusedSites, AHoleBetweenParallelWallsIsRefusedWithoutARun) {
  // Its openings that close in the store by joining the edges they cut are handed to the healing here.
  const deletetest::HealCutEdges heal_cut_edges;

  const ops::ScopedOperationBudget generous(600.0);
  const std::vector<HopelessCase> cases = {
      {"a keyhole through the plate", [] { return Keyhole(0); }, KeyholeSite, 28, 32, 18, 22, false, true},
      {"a keyhole under a slot with a floor", [] { return Keyhole(5); }, KeyholeSite, 28, 32, 18, 22, false,
       true},
      {"a hole across a groove", GroovedHole, KeyholeSite, 28, 32, 18, 22, true, false},
      {"a breakout of the side", NotchedPlate, Breakout, 56, 60, 4, 12, true, false},
  };
  for (const HopelessCase& c : cases) ExpectTheHealingsAnswer(c);
}

// The plate [0, 60] x [0, 40] x [0, thickness] with a hole of radius 2 about (30, 20) through it, its
// mouth on the top rounded with radius 1: the hole's cylinder runs from the bottom up to a torus of
// major radius 3 and minor radius 1 about its axis, which it meets at the torus' innermost circle.
TopoDS_Shape RoundedBore(double thickness) {
  const TopoDS_Shape drilled =
      CutAway(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 60, 40, thickness).Shape(), Upright(30, 20, 2));
  if (drilled.IsNull()) return drilled;
  BRepFilletAPI_MakeFillet round(drilled);
  for (TopExp_Explorer ex(drilled, TopAbs_EDGE); ex.More(); ex.Next()) {
    const BRepAdaptor_Curve curve(TopoDS::Edge(ex.Current()));
    if (curve.GetType() == GeomAbs_Circle && std::abs(curve.Circle().Radius() - 2) < 1e-9 &&
        std::abs(curve.Circle().Location().Z() - thickness) < 1e-9)
      round.Add(1.0, TopoDS::Edge(ex.Current()));
  }
  if (round.NbContours() != 1) return TopoDS_Shape();
  round.Build();
  return round.IsDone() ? round.Shape() : TopoDS_Shape();
}

// The cylinder of the rounded hole alone: the plane grown spans the hole at the bottom, and the round
// grown never comes inside the hole's radius, so when it never reaches the plane nothing spans the
// hole at the top and the healing gives the site back; the refusal is known without a run of the
// healing. The B-surface copy is judged as the part, on the plane, cylinder and torus its faces are,
// and refused without a run too. A hole shorter than the round's radius, whose round grown meets the
// plane, goes to the healing, also on the copy.
TEST(DeleteRefusedSites, AHoleUnderARoundThatNeverReachesThePlaneIsRefusedWithoutARun) {
  const ops::ScopedOperationBudget generous(600.0);
  const std::vector<HopelessCase> cases = {
      {"a hole rounded at its mouth", [] { return RoundedBore(10); }, KeyholeSite, 28, 32, 18, 22, false, true,
       std::nullopt, std::nullopt, /*copy_judged_as_analytic=*/true},
      {"a hole shorter than its round's radius", [] { return RoundedBore(1.5); }, KeyholeSite, 28, 32, 18, 22,
       true, false},
  };
  for (const HopelessCase& c : cases) ExpectTheHealingsAnswer(c);
}

double ShapeVolume(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props);
  return props.Mass();
}

// Why the copy of the rounded hole is not handed to the modeller: its healing grows the round's
// B-surface along the surface's own continuation, up the hole to the plane at the other end, and
// lines the hole anew with it instead of filling it, so that the body it gives holds no more than the
// drilled plate did (the hole filled would add its whole volume). The kernel refuses the deletion on
// the copy without a run and leaves it as it was, as on the part.
TEST(DeleteRefusedSites, TheCopyOfAHoleUnderARoundIsNotLinedAnewByItsGrownRound) {
  const ops::ScopedOperationBudget generous(600.0);
  const TopoDS_Shape part = RoundedBore(10);
  ASSERT_FALSE(part.IsNull());
  BRepBuilderAPI_NurbsConvert convert(part, Standard_True);
  ASSERT_TRUE(convert.IsDone());
  const TopoDS_Shape copy = convert.Shape();
  const double drilled = ShapeVolume(part);
  const double hole = M_PI * 2 * 2 * 9;  // the cylinder from the bottom up to the round
  TopTools_ListOfShape bore;
  for (TopExp_Explorer ex(part, TopAbs_FACE); ex.More(); ex.Next())
    if (BRepAdaptor_Surface(TopoDS::Face(ex.Current())).GetType() == GeomAbs_Cylinder)
      bore.Append(convert.ModifiedShape(ex.Current()));
  ASSERT_EQ(bore.Extent(), 1);
  BRepAlgoAPI_Defeaturing df;
  df.SetShape(copy);
  df.AddFacesToRemove(bore);
  df.SetRunParallel(false);
  df.Build();
  ASSERT_TRUE(df.IsDone() && !df.HasErrors() && df.IsDeleted(bore.First()));
  EXPECT_LT(ShapeVolume(df.Shape()), drilled + hole / 2);

  for (bool nurbs : {false, true}) {
    SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
    store::TheSession().Stop();
    const Tag body = occttest::ShapeIntoStore(part, nurbs);
    ASSERT_NE(body, 0);
    const TagList site = KeyholeSite(body);
    ASSERT_EQ(site.size(), 1u);
    const std::vector<store::Record> untouched = deletetest::Snapshot(body);
    const Asked asked = Ask(site);
    EXPECT_FALSE(asked.done);
    EXPECT_EQ(asked.runs, 0);
    EXPECT_TRUE(deletetest::Snapshot(body) == untouched);
    EXPECT_NEAR(deletetest::Volume(body), drilled, 1e-6 * drilled);
  }
  store::TheSession().Stop();
}


// The block [0, 60] x [0, 40] x [0, 20] with a counterbore of radius `radius` along y about the line
// x = 30, z = `axis_z`, from the front y = 0 to its floor at y = 15, flattened at x = 30 + `flat`: the
// bore's material beyond the flat stays. Its axis above the top (axis_z > 20) leaves it open along
// the top. With `round` > 0 the edges between the wall and the flat are rounded: concave rounds that
// touch the wall's cylinder from inside along lines of its axis.
TopoDS_Shape FlattedCounterbore(double radius, double axis_z, double flat, double round) {
  const TopoDS_Shape bore =
      BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(30, -1, axis_z), gp::DY()), radius, 16).Shape();
  const TopoDS_Shape side = BRepPrimAPI_MakeBox(gp_Pnt(30 - radius - 1, -2, axis_z - radius - 1),
                                                gp_Pnt(30 + flat, 17, axis_z + radius + 1)).Shape();
  BRepAlgoAPI_Common cut_by(bore, side);
  if (!cut_by.IsDone()) return TopoDS_Shape();
  const TopoDS_Shape cut = CutAway(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 60, 40, 20).Shape(), cut_by.Shape());
  if (cut.IsNull() || round <= 0) return cut;
  BRepFilletAPI_MakeFillet rounds(cut);
  for (TopExp_Explorer ex(cut, TopAbs_EDGE); ex.More(); ex.Next()) {
    const BRepAdaptor_Curve curve(TopoDS::Edge(ex.Current()));
    if (curve.GetType() != GeomAbs_Line || !curve.Line().Direction().IsParallel(gp::DY(), 1e-9)) continue;
    const gp_Pnt p = curve.Line().Location();
    if (std::abs(p.X() - 30 - flat) < 1e-7 && std::abs(std::hypot(p.X() - 30, p.Z() - axis_z) - radius) < 1e-7)
      rounds.Add(round, TopoDS::Edge(ex.Current()));
  }
  if (rounds.NbContours() == 0) return TopoDS_Shape();
  rounds.Build();
  return rounds.IsDone() ? rounds.Shape() : TopoDS_Shape();
}

// Whether a face with the box [x0, x1] x [y0, y1] x [z0, z1] is the flattened counterbore's wall or floor.
bool CounterboreWallOrFloor(double x0, double y0, double y1) {
  constexpr double kSlack = 1e-3;
  if (y0 < -kSlack || y1 > 15 + kSlack) return false;
  return (y0 > 15 - kSlack) || (y1 - y0 > 1 && x0 < 27);
}

TagList CounterboreSite(Tag body) {
  TagList out;
  const store::Body* b = store::TheSession().Get<store::Body>(body);
  for (Tag f : b ? b->faces : TagList{}) {
    PK_BOX_t box{};
    if (PK_TOPOL_find_box(f, &box) == PK_ERROR_no_errors && CounterboreWallOrFloor(box.coord[0], box.coord[1], box.coord[4]))
      out.push_back(f);
  }
  return out;
}

bool OcctHealsCounterbore(const TopoDS_Shape& shape) {
  TopTools_ListOfShape faces;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    Bnd_Box box;
    BRepBndLib::Add(ex.Current(), box);
    double a, b, c, d, e, f;
    box.Get(a, b, c, d, e, f);
    if (CounterboreWallOrFloor(a + box.GetGap(), b + box.GetGap(), e - box.GetGap())) faces.Append(ex.Current());
  }
  return faces.Extent() == 2 && OcctHealsFaces(shape, faces);
}

// A counterbore's wall and floor taken out while the rounds between the wall and a flat on it stay:
// the rounds touch the wall's cylinder from inside, and grown round their own axes they touch the
// flat and the wall's place again without crossing anything, so nothing closes the opening along
// them and the healing gives the site back; the refusal is known without a run, for a bore closed
// round its axis and for one open along the top. Without the rounds the flat grows across the
// opening and the healing closes it. The B-surface copies go to the healing, which refuses them too.
TEST(DeleteRefusedSites, ACounterboreWallBesideTheRoundsOfAFlatIsRefusedWithoutARun) {
  const ops::ScopedOperationBudget generous(600.0);
  auto flatted = [](double radius, double axis_z, double flat, double round) {
    return [=] { return FlattedCounterbore(radius, axis_z, flat, round); };
  };
  std::vector<HopelessCase> cases = {
      {"a closed bore with rounded flat", flatted(6, 10, 3, 1), CounterboreSite, 0, 0, 0, 0, false, true,
       false, false},
      {"a bore open along the top with a rounded flat", flatted(6, 22, 2, 1.5), CounterboreSite, 0, 0, 0, 0,
       false, true, false, false},
      {"a small bore flattened past its axis, rounded", flatted(4, 10, -1, 0.8), CounterboreSite, 0, 0, 0, 0,
       false, true, false, false},
      {"a bore open along the top, its rounds cut by the top", flatted(6, 22, 2, 2.5), CounterboreSite, 0, 0, 0, 0,
       false, false},
      {"a flat without rounds", flatted(6, 10, 3, 0), CounterboreSite, 0, 0, 0, 0, false, false},
  };
  for (HopelessCase& c : cases) {
    c.occt_heals = OcctHealsCounterbore;
    ExpectTheHealingsAnswer(c);
  }
}


// The plate [0, 60] x [0, 40] x [0, 10] with a slot of half width 1.5 about x = 30 from its side
// y = 40 down to z = floor, and a hole of radius 2 about (30, 20) through it: a keyhole, with the
// edges where the slot's walls run into the hole rounded by radius `round` (convex rounds, tangent to
// the hole) and, with `chamfer` > 0, the top edges of the hole, the rounds and the walls chamfered (and
// the bottom edges too when `both`);
// with `ledge` > 0 a cavity under the keyhole leaves only a ledge of that thickness at the top.
TopoDS_Shape RoundedKeyhole(double round, double floor, double chamfer, double ledge, bool both) {
  TopoDS_Shape s = CutAway(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 60, 40, 10).Shape(),
                           BRepPrimAPI_MakeBox(gp_Pnt(28.5, 20, floor), 3, 21, 11).Shape());
  // The hole's seam where the slot takes the cylinder away, so that the hole is one face.
  s = CutAway(s, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(30, 20, -1), gp::DZ(), gp::DY()), 2, 12).Shape());
  if (s.IsNull()) return s;
  BRepFilletAPI_MakeFillet rounds(s);
  for (TopExp_Explorer ex(s, TopAbs_EDGE); ex.More(); ex.Next()) {
    const BRepAdaptor_Curve curve(TopoDS::Edge(ex.Current()));
    if (curve.GetType() != GeomAbs_Line || !curve.Line().Direction().IsParallel(gp::DZ(), 1e-9)) continue;
    const gp_Pnt p = curve.Value(curve.FirstParameter());
    if (std::abs(std::abs(p.X() - 30) - 1.5) < 1e-7 && p.Y() > 20 && p.Y() < 23) rounds.Add(round, TopoDS::Edge(ex.Current()));
  }
  if (rounds.NbContours() != 2) return TopoDS_Shape();
  rounds.Build();
  if (!rounds.IsDone()) return TopoDS_Shape();
  s = rounds.Shape();
  if (chamfer <= 0) return s;
  BRepFilletAPI_MakeChamfer chamfers(s);
  for (TopExp_Explorer ex(s, TopAbs_EDGE); ex.More(); ex.Next()) {
    Bnd_Box box;
    BRepBndLib::Add(ex.Current(), box);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    const bool top = std::abs(z0 - 10) < 1e-3, bottom = both && std::abs(z0) < 1e-3;
    if (z1 - z0 < 1e-3 && (top || bottom) && x0 > 27.5 && x1 < 32.5 && y0 > 17.5)
      chamfers.Add(chamfer, TopoDS::Edge(ex.Current()));
  }
  chamfers.Build();
  if (!chamfers.IsDone() || ledge <= 0) return chamfers.IsDone() ? chamfers.Shape() : TopoDS_Shape();
  // A cavity from below up to `ledge` under the top, across the chamfers: the keyhole's chamfers run
  // through a ledge, between its top and the cavity's ceiling.
  return CutAway(chamfers.Shape(), BRepPrimAPI_MakeBox(gp_Pnt(20, 10, -1), gp_Pnt(40, 30, 10 - ledge)).Shape());
}

// The faces of the keyhole's hole by their boxes: within [27, 33] x [17, 22.5], more than 3 wide
// (the rounds and their chamfers are narrow), from z above `lowest` (9 picks the hole's chamfer alone).
bool HoleFaceBox(double x0, double x1, double y0, double y1, double z0, double lowest) {
  return x0 > 27 && x1 < 33 && y0 > 17 && y1 < 22.5 && x1 - x0 > 3 && z0 > lowest;
}

std::function<TagList(Tag)> HoleOfKeyhole(double lowest) {
  return [lowest](Tag body) {
    TagList out;
    const store::Body* b = store::TheSession().Get<store::Body>(body);
    for (Tag f : b ? b->faces : TagList{}) {
      PK_BOX_t box{};
      if (PK_TOPOL_find_box(f, &box) == PK_ERROR_no_errors &&
          HoleFaceBox(box.coord[0], box.coord[3], box.coord[1], box.coord[4], box.coord[2], lowest))
        out.push_back(f);
    }
    return out;
  };
}

std::function<bool(const TopoDS_Shape&)> OcctHealsHoleOfKeyhole(double lowest) {
  return [lowest](const TopoDS_Shape& shape) {
    TopTools_ListOfShape faces;
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
      Bnd_Box box;
      BRepBndLib::Add(ex.Current(), box);
      double a, b, c, d, e, f;
      box.Get(a, b, c, d, e, f);
      const double g = box.GetGap();
      if (HoleFaceBox(a + g, d - g, b + g, e - g, c + g, lowest)) faces.Append(ex.Current());
    }
    return OcctHealsFaces(shape, faces);
  };
}

// A keyhole whose slot walls are rounded into the hole: grown, each round is a cylinder tangent to
// the hole on its own side of the slot, the rounds never meet, and nothing crosses the slot between
// them, so the healing gives the hole back; the refusal is known without a run, through the plate and
// under a slot with a floor, for rounds of two sizes. So it is for the hole's chamfer taken out alone,
// through a ledge or above the hole, and for the hole with its chamfers under chamfered rounds: near
// the top the rounds' chamfers, grown, stay apart or hold the other curves inside them without
// meeting them. The B-surface copies go to the healing, which gives them back too.
TEST(DeleteRefusedSites, AKeyholeWithRoundedWallsIsRefusedWithoutARun) {
  const ops::ScopedOperationBudget generous(600.0);
  // A case: the keyhole's round, slot floor, chamfer, ledge and chamfers at both ends, the lowest the
  // site's faces start, OCCT's answer and whether the refusal is known without a run.
  struct Keyhole {
    const char* name;
    double round, floor, chamfer, ledge;
    bool both;
    double lowest;
    bool heals, known_before;
  };
  const std::vector<Keyhole> keyholes = {
      {"rounds of 0.5 through the plate", 0.5, 0, 0, 0, false, -1, false, true},
      {"rounds of 1 under a slot with a floor", 1.0, 5, 0, 0, false, -1, false, true},
      {"the hole's chamfer through a ledge", 0.5, 0, 0.5, 0.3, false, 9, false, true},
      {"the hole's chamfer above the hole", 0.5, 0, 0.3, 0, false, 9, false, true},
      {"the hole and its chamfer under chamfered rounds", 0.5, 0, 0.3, 0, false, -1, false, true},
      {"the hole and its chamfers, the rounds chamfered at both ends", 0.5, 0, 0.3, 0, true, -1, false, true},
  };
  for (const Keyhole& k : keyholes) {
    HopelessCase c{k.name, [k] { return RoundedKeyhole(k.round, k.floor, k.chamfer, k.ledge, k.both); }, HoleOfKeyhole(k.lowest),
                   0, 0, 0, 0, k.heals, k.known_before, std::nullopt, false};
    c.occt_heals = OcctHealsHoleOfKeyhole(k.lowest);
    ExpectTheHealingsAnswer(c);
  }
}


// A shaft of radius 5 about z from z = 0 to 12 with `beads` rings round it between z = 1 and 11, each
// a torus of minor radius 0.2 about a circle of radius 5 (its outer half a torus face), and a hole of
// radius 2.6 across it along y through z = 6: the hole's mouths run over every ring between z = 3.4
// and 8.6, and over the strips of the shaft between them.
TopoDS_Shape BeadedShaft(int beads) {
  const double pitch = 10.0 / beads;
  TopTools_ListOfShape args, rings;
  args.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), 5, 12).Shape());
  for (int i = 0; i < beads; ++i)
    rings.Append(BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(0, 0, 1 + (i + 0.5) * pitch), gp::DZ()), 5, 0.2).Shape());
  BRepAlgoAPI_Fuse fuse;
  fuse.SetArguments(args);
  fuse.SetTools(rings);
  fuse.Build();
  if (!fuse.IsDone()) return TopoDS_Shape();
  TopExp_Explorer solid(fuse.Shape(), TopAbs_SOLID);
  if (!solid.More()) return TopoDS_Shape();
  return CutAway(solid.Current(),
                 BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, -8, 6), gp::DY()), 2.6, 16).Shape());
}

// The faces of the beaded shaft's cross hole: those within 2.6 of its axis (the beads keep 5 from z).
TagList CrossHole(Tag body) {
  TagList out;
  const store::Body* b = store::TheSession().Get<store::Body>(body);
  for (Tag f : b ? b->faces : TagList{}) {
    PK_BOX_t box{};
    if (PK_TOPOL_find_box(f, &box) == PK_ERROR_no_errors && box.coord[0] > -2.7 && box.coord[3] < 2.7 &&
        box.coord[2] > 3.3 && box.coord[5] < 8.7)
      out.push_back(f);
  }
  return out;
}

// A hole whose mouths run over more faces on doubly curved surfaces than the healing intersects within
// bounds (each pair of them grown whole is a curve it approximates) is refused without a run, and the
// body stays as it was; with fewer such faces round it the hole goes to the healing. The same holds for
// the B-surface copies, whose rings are free-form surfaces curved both ways.
TEST(DeleteRefusedSites, AHoleWhoseMouthRunsOverManyCurvedFacesIsRefusedWithoutARun) {
  const ops::ScopedOperationBudget generous(600.0);
  struct Case {
    int beads;     // along the whole side
    bool refused;  // without a run
  };
  // The mouths span 5.2 of the side's 10: 16 rings put 8 or 9 across the hole, each met on both
  // sides; 3 rings put 1 or 2 across it.
  for (const Case& c : {Case{16, true}, Case{3, false}}) {
    SCOPED_TRACE(c.beads);
    const TopoDS_Shape shaft = BeadedShaft(c.beads);
    ASSERT_FALSE(shaft.IsNull());
    for (bool nurbs : {false, true}) {
      SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
      store::TheSession().Stop();
      const Tag body = occttest::ShapeIntoStore(shaft, nurbs);
      ASSERT_NE(body, 0);
      const TagList hole = CrossHole(body);
      ASSERT_FALSE(hole.empty());
      const std::vector<store::Record> untouched = deletetest::Snapshot(body);
      const Asked asked = Ask(hole);
      if (c.refused) {
        EXPECT_FALSE(asked.done);
        EXPECT_EQ(asked.runs, 0);
        EXPECT_TRUE(deletetest::Snapshot(body) == untouched);
      } else {
        EXPECT_GE(asked.runs, 1);
      }
    }
  }
  store::TheSession().Stop();
}

// A site the layer's own rules refuse (walls that never meet, a round that never closes its bore, a
// mouth over too many curved faces) is remembered as a refusal of the healing's own: asked again with
// nothing round it changed, the deletion fails as it did, with the body as it was, before the body is
// converted for the healing at all.
TEST(DeleteRefusedSites, ASiteTheRulesRefusedIsRefusedAgainWithoutConvertingTheBody) {
  const deletetest::HealCutEdges heal_cut_edges;
  const ops::ScopedOperationBudget generous(600.0);
  struct Case {
    const char* name;
    std::function<TopoDS_Shape()> shape;
    std::function<TagList(Tag)> site;
  };
  const std::vector<Case> cases = {
      {"a keyhole through the plate", [] { return Keyhole(0); }, KeyholeSite},
      {"a keyhole under a slot with a floor", [] { return Keyhole(5); }, KeyholeSite},
      {"a hole rounded at its mouth", [] { return RoundedBore(10); }, KeyholeSite},
      {"a hole across a shaft of many rings", [] { return BeadedShaft(16); }, CrossHole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TopoDS_Shape shape = c.shape();
    ASSERT_FALSE(shape.IsNull());
    for (bool nurbs : {false, true}) {
      SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
      store::TheSession().Stop();
      const Tag body = occttest::ShapeIntoStore(shape, nurbs);
      ASSERT_NE(body, 0);
      const TagList site = c.site(body);
      ASSERT_FALSE(site.empty());
      const std::vector<store::Record> untouched = deletetest::Snapshot(body);
      const long runs = ops::deleting::FaceHealingRuns();
      long converted = ops::deleting::BodiesConvertedForHealing();
      const PK_ERROR_code_t first = DeleteHealing(site);
      EXPECT_EQ(first, PK_ERROR_operation_failed);
      EXPECT_GE(ops::deleting::BodiesConvertedForHealing() - converted, 1);
      EXPECT_TRUE(deletetest::Snapshot(body) == untouched);
      for (int again = 0; again < 2; ++again) {
        converted = ops::deleting::BodiesConvertedForHealing();
        EXPECT_EQ(DeleteHealing(site), first);
        EXPECT_EQ(ops::deleting::BodiesConvertedForHealing() - converted, 0);
        EXPECT_TRUE(deletetest::Snapshot(body) == untouched);
      }
      EXPECT_EQ(ops::deleting::FaceHealingRuns() - runs, 0);
    }
  }
  store::TheSession().Stop();
}

}  // namespace
}  // namespace kivu::pk::refusaltest
