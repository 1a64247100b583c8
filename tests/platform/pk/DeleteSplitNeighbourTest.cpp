// A large plane next to an opening is handed to the healing split by a circle round the site and joined
// again after it: the deletion gives the body it gives with the plane whole (faces, edges, volume and
// the tags of the faces that stay, the plane's own among them), on plates drilled with grids of
// several sizes, for a hole cutting its neighbour, the same hole countersunk and two holes cut by a
// slot, as analytic plates and as their B-surface copies; also for a hole breaking out of the plate's
// side, plain and countersunk, where the plane is split across its outer boundary when that is asked
// for (the crossed edges cut and joined again), beside holes whose walls come in halves too, which the
// healing of the whole plane joins. A plane the site opens along its outer boundary (when that split
// is not asked for, and on B-surface copies, whose crossed edges are B-curves), one with few edges, or
// one where no circle round the site keeps clear of the plane's other edges, is left whole.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "DeleteFixtures.h"
#include "OcctFixtures.h"
#include "pk/api/pk.h"
#include "pk/ops/BudgetSetting.h"
#include "pk/ops/DeleteSupport.h"
#include "pk/ops/NeighbourSplit.h"

namespace kivu::pk::splittest {
namespace {

using store::Tag;
using store::TagList;

TopoDS_Shape Drill(double x, double y, double r) {
  return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, -1), gp::DZ()), r, 12).Shape();
}

// The plate [0, 6n] x [0, 6n] x [0, 10] with a through hole of radius 1 at every (6i, 6j) inside it,
// cut with the extra tools; the solid alone. With `halves` each grid hole's wall comes in two halves
// on surfaces of their own (as CAD systems export them).
TopoDS_Shape GridPlate(int n, const std::vector<TopoDS_Shape>& extra, bool halves = false) {
  TopTools_ListOfShape args, tools;
  args.Append(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 6.0 * n, 6.0 * n, 10).Shape());
  for (int i = 1; i < n; ++i)
    for (int j = 1; j < n; ++j) {
      if (!halves) {
        tools.Append(Drill(6.0 * i, 6.0 * j, 1.0));
        continue;
      }
      // The halves y >= 6j and y <= 6j of two cylinders alike, each on its own surface: the hole's
      // wall in two faces on two surface records of the same placement.
      for (double side : {0.0, -2.0}) {
        const TopoDS_Shape half =
            BRepAlgoAPI_Common(Drill(6.0 * i, 6.0 * j, 1.0),
                               BRepPrimAPI_MakeBox(gp_Pnt(6.0 * i - 2, 6.0 * j + side, -2), 4, 2, 16).Shape())
                .Shape();
        for (TopExp_Explorer solid(half, TopAbs_SOLID); solid.More(); solid.Next()) tools.Append(solid.Current());
      }
    }
  for (const TopoDS_Shape& t : extra) tools.Append(t);
  BRepAlgoAPI_Cut cut;
  cut.SetArguments(args);
  cut.SetTools(tools);
  cut.Build();
  if (!cut.IsDone()) return TopoDS_Shape();
  TopExp_Explorer solid(cut.Shape(), TopAbs_SOLID);
  return solid.More() ? solid.Current() : TopoDS_Shape();
}

// The faces of the body whose boxes lie within the square of half side h about (x, y).
TagList FacesWithin(Tag body, double x, double y, double h) {
  TagList out;
  const store::Body* b = store::TheSession().Get<store::Body>(body);
  for (Tag f : b ? b->faces : TagList{}) {
    PK_BOX_t box{};
    if (PK_TOPOL_find_box(f, &box) != PK_ERROR_no_errors) continue;
    if (box.coord[0] > x - h - 1e-6 && box.coord[3] < x + h + 1e-6 && box.coord[1] > y - h - 1e-6 &&
        box.coord[4] < y + h + 1e-6)
      out.push_back(f);
  }
  return out;
}

// The face of the body on the plate's top (z = 10 across the whole plate).
Tag TopFace(Tag body) {
  const store::Body* b = store::TheSession().Get<store::Body>(body);
  for (Tag f : b ? b->faces : TagList{}) {
    PK_BOX_t box{};
    if (PK_TOPOL_find_box(f, &box) != PK_ERROR_no_errors) continue;
    if (box.coord[2] > 10 - 1e-6 && box.coord[5] < 10 + 1e-6 && box.coord[3] - box.coord[0] > 10) return f;
  }
  return 0;
}

struct Outcome {
  bool done = false;
  std::size_t faces = 0, edges = 0;
  double volume = 0.0;
  TagList kept;  // the faces of the body before the deletion that it still holds, in its order
  long splits = 0;  // planes split on the way
};

// The positions in the body's face list of the site's faces, found on the analytic plate: a B-surface
// copy's boxes reach out to its poles, and its faces come in the plate's order.
std::vector<std::size_t> SitePositions(const TopoDS_Shape& plate, double x, double y, double h) {
  store::TheSession().Stop();
  std::vector<std::size_t> out;
  const Tag body = occttest::ShapeIntoStore(plate, false);
  if (!body) return out;
  const TagList& faces = store::TheSession().Get<store::Body>(body)->faces;
  for (Tag f : FacesWithin(body, x, y, h))
    out.push_back(static_cast<std::size_t>(std::find(faces.begin(), faces.end(), f) - faces.begin()));
  return out;
}

Outcome DeleteSite(const TopoDS_Shape& plate, bool nurbs, const std::vector<std::size_t>& positions, bool split) {
  ops::deleting::SplitLargeNeighbours(split);
  store::TheSession().Stop();
  Outcome o;
  const Tag body = occttest::ShapeIntoStore(plate, nurbs);
  EXPECT_NE(body, 0);
  if (!body) return o;
  const TagList before = store::TheSession().Get<store::Body>(body)->faces;
  TagList site;
  for (std::size_t i : positions)
    if (i < before.size()) site.push_back(before[i]);
  EXPECT_FALSE(site.empty());
  const long splits_before = ops::deleting::PlanesSplitNearSites();
  int n = 0;
  PK_BODY_t* bodies = nullptr;
  PK_local_check_t* checks = nullptr;
  o.done = PK_FACE_delete(static_cast<int>(site.size()), site.data(), PK_FACE_heal_yes_c, PK_LOGICAL_false,
                          PK_LOGICAL_false, &n, &bodies, &checks) == PK_ERROR_no_errors;
  PK_MEMORY_free(bodies);
  PK_MEMORY_free(checks);
  o.splits = ops::deleting::PlanesSplitNearSites() - splits_before;
  const store::Body* b = store::TheSession().Get<store::Body>(body);
  o.faces = b->faces.size();
  o.edges = b->edges.size();
  o.volume = deletetest::Volume(body);
  for (Tag f : before)
    if (std::find(b->faces.begin(), b->faces.end(), f) != b->faces.end()) o.kept.push_back(f);
  EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
  if (o.done) {
    EXPECT_NE(TopFace(body), 0);
  }
  return o;
}

struct SplitCase {
  const char* name;
  int grid;
  std::function<std::vector<TopoDS_Shape>()> tools;
  double x, y, h;  // the site: the faces whose boxes lie within the square of half side h about (x, y)
  bool splits;     // the plates' top is split (both top and bottom open round the site)
  bool across = false;  // planes the site opens along their outer boundary are split across it
  bool halves = false;  // the grid holes' walls come in halves
};

TEST(DeleteSplitNeighbour, APlaneSplitRoundTheSiteComesBackAsTheHealingOfTheWholePlaneLeavesIt) {
  const ops::ScopedOperationBudget generous(600.0);
  const auto hole = [] { return std::vector<TopoDS_Shape>{Drill(7.5, 6, 1)}; };
  const auto countersunk = [] {
    return std::vector<TopoDS_Shape>{Drill(7.5, 6, 1),
                                     BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(7.5, 6, 9.6), gp::DZ()), 1, 2.4, 1.4).Shape()};
  };
  const auto slot = [] {
    return std::vector<TopoDS_Shape>{BRepPrimAPI_MakeBox(gp_Pnt(4, 5.5, 6), 10, 1, 5).Shape()};
  };
  // A hole breaking out of the plate's side y = 0: its mouth runs along the top's outer boundary; and
  // the same hole countersunk, whose cone opens the top's boundary across the side's edge.
  const auto breakout = [] { return std::vector<TopoDS_Shape>{Drill(9, 0, 1.5)}; };
  const auto sunk_breakout = [] {
    return std::vector<TopoDS_Shape>{Drill(9, 0, 1.5),
                                     BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(9, 0, 9.6), gp::DZ()), 1.5, 2.9, 1.4).Shape()};
  };
  const std::vector<SplitCase> cases = {
      {"a hole cutting its neighbour, grid 7", 7, hole, 7.5, 6, 1, true},
      {"a hole cutting its neighbour, grid 10", 10, hole, 7.5, 6, 1, true},
      {"the hole countersunk, grid 7", 7, countersunk, 7.5, 6, 1.4, true},
      {"two holes cut by a slot, grid 7 (no circle keeps clear of the holes beside)", 7, slot, 9, 6, 5.01, false},
      {"a breakout of the side, grid 7 (left whole when not split across the boundary)", 7, breakout, 9, 0, 1.5, false},
      {"a breakout of the side split across the top's boundary, grid 7", 7, breakout, 9, 0, 1.5, true, true},
      {"a countersunk breakout split across the top's boundary, grid 7", 7, sunk_breakout, 9, 0, 2.9, true, true},
      // The healing of the whole plane joins the halves of every hole along it; so must the merge after
      // the split plane's healing, also far from the site.
      {"a breakout beside hole walls in halves, grid 7", 7, breakout, 9, 0, 1.5, true, true, true},
      {"a countersunk breakout beside hole walls in halves, grid 8", 8, sunk_breakout, 9, 0, 2.9, true, true, true},
      {"a hole cutting its neighbour, grid 4 (few edges)", 4, hole, 7.5, 6, 1, false},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ops::deleting::SplitAcrossOuterBoundaries(c.across);
    const TopoDS_Shape plate = GridPlate(c.grid, c.tools(), c.halves);
    ASSERT_FALSE(plate.IsNull());
    const std::vector<std::size_t> site = SitePositions(plate, c.x, c.y, c.h);
    ASSERT_FALSE(site.empty());
    for (bool nurbs : {false, true}) {
      SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
      const Outcome whole = DeleteSite(plate, nurbs, site, false);
      const Outcome split = DeleteSite(plate, nurbs, site, true);
      EXPECT_EQ(whole.splits, 0);
      // The copies' planes are B-surfaces that lie in a plane: the healing is handed them on their
      // planes and refuses these sites after its run, split or whole.
      if (!nurbs) {
        EXPECT_EQ(split.splits > 0, c.splits);
        EXPECT_TRUE(whole.done);
      }
      EXPECT_EQ(split.done, whole.done);
      EXPECT_EQ(split.faces, whole.faces);
      EXPECT_EQ(split.edges, whole.edges);
      EXPECT_NEAR(split.volume, whole.volume, 1e-9 * whole.volume);
      EXPECT_EQ(split.kept, whole.kept);
    }
  }
  ops::deleting::SplitLargeNeighbours(true);
  ops::deleting::SplitAcrossOuterBoundaries(true);
  store::TheSession().Stop();
}

}  // namespace
}  // namespace kivu::pk::splittest
