// Face deletion decides opening by opening: a hole whose rim is a whole inner loop of a face that
// stays (drilled holes, a stepped bore with its chamfer and fillet, on planes and on B-surfaces) is
// closed without the modeller; only the other openings go to the modeller's healing, one site a run.
// Either way the body comes out sound, as large as without the holes, and the faces that stay keep
// their tags. Also the merging of redundant topology around a change, which leaves faces away from
// it alone.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Curve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Lin.hxx>
#include <gp_Pnt2d.hxx>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "DeleteFixtures.h"
#include "OcctFixtures.h"
#include "PartFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/ops/DeleteSupport.h"
#include "pk/ops/Redundant.h"

namespace kivu::pk::openingstest {
namespace {

using deletetest::Volume;
using store::Tag;
using store::TagList;

std::set<Tag> FacesOf(Tag body) {
  const store::Body* b = store::TheSession().Get<store::Body>(body);
  return b ? std::set<Tag>(b->faces.begin(), b->faces.end()) : std::set<Tag>{};
}

// Deletes the faces with healing and expects one body back that passes the local check; that
// body is `body` when one is given.
void DeleteHealed(const TagList& faces, Tag body = 0) {
  int n = 0;
  PK_BODY_t* bodies = nullptr;
  PK_local_check_t* checks = nullptr;
  ASSERT_EQ(PK_FACE_delete(static_cast<int>(faces.size()), faces.data(), PK_FACE_heal_yes_c, PK_LOGICAL_true,
                           PK_LOGICAL_false, &n, &bodies, &checks),
            PK_ERROR_no_errors);
  EXPECT_EQ(n, 1);
  if (n == 1) {
    if (body != 0) {
      EXPECT_EQ(bodies[0], body);
    }
    EXPECT_EQ(checks[0], PK_local_check_ok_c);
  }
  PK_MEMORY_free(bodies);
  PK_MEMORY_free(checks);
}

TopoDS_Shape Cylinder(double x, double y, double z0, double r, double h) {
  return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, z0), gp::DZ()), r, h).Shape();
}

TopoDS_Shape Cut(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  BRepAlgoAPI_Cut cut(a, b);
  return cut.IsDone() ? cut.Shape() : TopoDS_Shape();
}

// The circle edges of the shape of radius r at height z.
std::vector<TopoDS_Edge> CircleEdges(const TopoDS_Shape& s, double r, double z) {
  std::vector<TopoDS_Edge> out;
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(s, TopAbs_EDGE, edges);
  for (int i = 1; i <= edges.Extent(); ++i) {
    double a = 0, b = 0;
    opencascade::handle<Geom_Curve> c = BRep_Tool::Curve(TopoDS::Edge(edges(i)), a, b);
    auto circle = opencascade::handle<Geom_Circle>::DownCast(c);
    if (circle && std::abs(circle->Radius() - r) < 1e-9 && std::abs(circle->Location().Z() - z) < 1e-9)
      out.push_back(TopoDS::Edge(edges(i)));
  }
  return out;
}

// The shape with its circle edges of radius r at height z rounded with radius f.
TopoDS_Shape RoundCircle(const TopoDS_Shape& s, double r, double z, double f) {
  if (s.IsNull()) return {};
  BRepFilletAPI_MakeFillet fillet(s);
  for (const TopoDS_Edge& e : CircleEdges(s, r, z)) fillet.Add(f, e);
  fillet.Build();
  return fillet.IsDone() ? fillet.Shape() : TopoDS_Shape();
}

// The shape with its circle edges of radius r at height z chamfered by d.
TopoDS_Shape ChamferCircle(const TopoDS_Shape& s, double r, double z, double d) {
  if (s.IsNull()) return {};
  BRepFilletAPI_MakeChamfer chamfer(s);
  for (const TopoDS_Edge& e : CircleEdges(s, r, z)) chamfer.Add(d, e);
  chamfer.Build();
  return chamfer.IsDone() ? chamfer.Shape() : TopoDS_Shape();
}

// A hole drilled along z: about (x, y), radius r, from z0 up through the top of the plate.
struct Drill {
  double x, y, z0, r;
};

// The plate [0, 60] x [0, 40] x [0, 10] with the holes.
TopoDS_Shape DrilledPlate(const std::vector<Drill>& holes) {
  TopoDS_Shape s = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 60, 40, 10).Shape();
  for (const Drill& d : holes) s = Cut(s, Cylinder(d.x, d.y, d.z0, d.r, 12 - d.z0));
  return s;
}

// The block [0, 40]^2 x [0, 20] with a stepped bore through it about (20, 20): a counterbore of
// radius 6 and depth 5 over a hole of radius 3, a chamfer of 1 round its mouth and a fillet of 1 where
// the counterbore's floor meets its wall.
TopoDS_Shape SteppedBoreBlock() {
  TopoDS_Shape s = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 40, 40, 20).Shape();
  s = Cut(s, Cylinder(20, 20, -1, 3, 22));
  s = Cut(s, Cylinder(20, 20, 15, 6, 6));
  // The circles of radius 6: the mouth at z = 20 and the floor's edge at z = 15.
  TopoDS_Edge mouth, floor;
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(s, TopAbs_EDGE, edges);
  for (int i = 1; i <= edges.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(edges(i));
    double f = 0, l = 0;
    opencascade::handle<Geom_Curve> c = BRep_Tool::Curve(e, f, l);
    auto circle = opencascade::handle<Geom_Circle>::DownCast(c);
    if (!circle || std::abs(circle->Radius() - 6) > 1e-9) continue;
    (std::abs(circle->Location().Z() - 20) < 1e-9 ? mouth : floor) = e;
  }
  if (mouth.IsNull() || floor.IsNull()) return {};
  BRepFilletAPI_MakeFillet fillet(s);
  fillet.Add(1.0, floor);
  fillet.Build();
  if (!fillet.IsDone()) return {};
  s = fillet.Shape();
  TopTools_IndexedMapOfShape fresh;
  TopExp::MapShapes(s, TopAbs_EDGE, fresh);
  BRepFilletAPI_MakeChamfer chamfer(s);
  for (int i = 1; i <= fresh.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(fresh(i));
    double f = 0, l = 0;
    opencascade::handle<Geom_Curve> c = BRep_Tool::Curve(e, f, l);
    auto circle = opencascade::handle<Geom_Circle>::DownCast(c);
    if (circle && std::abs(circle->Radius() - 6) < 1e-9 && std::abs(circle->Location().Z() - 20) < 1e-9)
      chamfer.Add(1.0, e);
  }
  chamfer.Build();
  return chamfer.IsDone() ? chamfer.Shape() : TopoDS_Shape();
}

// The faces of the body that do not touch the box [lo, hi] from inside: the faces of the holes,
// which lie strictly inside it in x and y (the box's own faces lie on its bounds).
TagList FacesInside(Tag body, double x0, double x1, double y0, double y1) {
  TagList out;
  for (Tag f : FacesOf(body)) {
    PK_BOX_t box{};
    if (PK_TOPOL_find_box(f, &box) != PK_ERROR_no_errors) continue;
    const bool inside = box.coord[0] > x0 + 1e-6 && box.coord[3] < x1 - 1e-6 && box.coord[1] > y0 + 1e-6 &&
                        box.coord[4] < y1 - 1e-6;
    if (inside) out.push_back(f);
  }
  return out;
}

// The faces of a hole about (x, y) of radius up to r: their boxes lie within the hole's square.
TagList HoleFaces(Tag body, double x, double y, double r) {
  TagList out;
  for (Tag f : FacesOf(body)) {
    PK_BOX_t box{};
    if (PK_TOPOL_find_box(f, &box) != PK_ERROR_no_errors) continue;
    const bool within = box.coord[0] > x - r - 1e-6 && box.coord[3] < x + r + 1e-6 && box.coord[1] > y - r - 1e-6 &&
                        box.coord[4] < y + r + 1e-6;
    if (within) out.push_back(f);
  }
  return out;
}

// The faces on the plane x = value (a side of the plate a breakout hole splits in two).
TagList SideFaces(Tag body, double x) {
  TagList out;
  for (Tag f : FacesOf(body)) {
    PK_BOX_t box{};
    if (PK_TOPOL_find_box(f, &box) == PK_ERROR_no_errors && std::abs(box.coord[0] - x) < 1e-6 &&
        std::abs(box.coord[3] - x) < 1e-6)
      out.push_back(f);
  }
  return out;
}

struct OpeningsCase {
  const char* name;
  std::function<TopoDS_Shape()> make;
  std::function<TagList(Tag)> holes;  // the faces to delete
  double volume_after;
  long healing_runs;  // -1: not counted (the B-surface copy may take a second run per site)
  // Pieces of a face that the healing joins again: the oldest keeps its tag, the others go.
  std::vector<double> split_sides = {};
  // The faces that go to the modeller (none when null).
  std::function<TagList(Tag)> healed = nullptr;
};

TEST(DeleteOpenings, EachOpeningIsClosedByItsRimOrHealedByItself) {
  const double plate = 60.0 * 40 * 10;
  const std::vector<OpeningsCase> analytic = {
      {"drilled holes, through and blind",
       [] { return DrilledPlate({{15, 20, -1, 3}, {45, 20, -1, 3}, {30, 8, 5, 2}}); },
       [](Tag b) { return FacesInside(b, 0, 60, 0, 40); }, plate, 0},
      {"hole with a chamfer round its mouth", [] { return ChamferCircle(DrilledPlate({{30, 20, -1, 3}}), 3, 10, 1); },
       [](Tag b) { return FacesInside(b, 0, 60, 0, 40); }, plate, 0},
      {"hole with a round at its mouth, deleted with it",
       [] { return RoundCircle(DrilledPlate({{30, 20, -1, 3}}), 3, 10, 1); },
       [](Tag b) { return FacesInside(b, 0, 60, 0, 40); }, plate, 0},
      {"stepped bore with chamfer and fillet", [] { return SteppedBoreBlock(); },
       [](Tag b) { return FacesInside(b, 0, 40, 0, 40); }, 40.0 * 40 * 20, 0},
      // The hole breaks out through the side x = 60: its rim runs over three faces.
      {"hole breaking out through a side", [] { return DrilledPlate({{58, 20, -1, 3}}); },
       [](Tag b) { return HoleFaces(b, 58, 20, 3); }, plate, 1, {60}, [](Tag b) { return HoleFaces(b, 58, 20, 3); }},
      {"two holes breaking out, two sites", [] { return DrilledPlate({{58, 20, -1, 3}, {2, 20, -1, 3}}); },
       [](Tag b) {
         TagList f = HoleFaces(b, 58, 20, 3);
         for (Tag g : HoleFaces(b, 2, 20, 3)) f.push_back(g);
         return f;
       },
       plate, 2, {60, 0},
       [](Tag b) {
         TagList f = HoleFaces(b, 58, 20, 3);
         for (Tag g : HoleFaces(b, 2, 20, 3)) f.push_back(g);
         return f;
       }},
      {"drilled holes closed, a breakout healed",
       [] { return DrilledPlate({{15, 20, -1, 3}, {58, 20, -1, 3}, {30, 8, 5, 2}}); },
       [](Tag b) {
         TagList f = HoleFaces(b, 58, 20, 3);
         for (Tag g : FacesInside(b, 0, 60, 0, 40)) f.push_back(g);
         return f;
       },
       plate, 1, {60}, [](Tag b) { return HoleFaces(b, 58, 20, 3); }},
  };
  std::vector<std::pair<OpeningsCase, bool>> cases;
  for (const OpeningsCase& c : analytic) cases.push_back({c, false});
  for (OpeningsCase c : analytic) {
    if (c.healing_runs > 0) c.healing_runs = -1;
    cases.push_back({c, true});
  }
  for (const auto& [c, nurbs] : cases) {
    SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface copy)" : ""));
    storetest::FreshSession();
    const Tag body = occttest::ShapeIntoStore(c.make(), nurbs);
    ASSERT_NE(body, 0);
    ASSERT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
    const TagList holes = c.holes(body);
    ASSERT_FALSE(holes.empty());
    std::set<Tag> kept = FacesOf(body);
    for (Tag f : holes) kept.erase(f);
    ASSERT_EQ(kept.size() + holes.size(), FacesOf(body).size());
    int i = 0;
    for (Tag f : kept) deletetest::Name(f, ("kept" + std::to_string(i++)).c_str());
    std::set<Tag> expected = kept;
    for (double x : c.split_sides) {
      const TagList pieces = SideFaces(body, x);
      ASSERT_EQ(pieces.size(), 2u) << "side x = " << x;
      expected.erase(std::max(pieces[0], pieces[1]));
    }

    const long runs = ops::deleting::FaceHealingRuns();
    const long handed = ops::deleting::FacesHandedToHealing();
    const size_t to_heal = c.healed ? c.healed(body).size() : 0;
    ASSERT_NO_FATAL_FAILURE(DeleteHealed(holes, body));
    if (c.healing_runs >= 0) {
      EXPECT_EQ(ops::deleting::FaceHealingRuns() - runs, c.healing_runs);
      EXPECT_EQ(ops::deleting::FacesHandedToHealing() - handed, static_cast<long>(to_heal));
    }
    EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
    EXPECT_EQ(store::CheckBodyStructure(store::TheSession(), body), "");
    EXPECT_NEAR(Volume(body), c.volume_after, 1e-6 * c.volume_after);
    EXPECT_EQ(FacesOf(body), expected);
    i = 0;
    for (Tag f : kept) {
      const std::string name = "kept" + std::to_string(i++);
      if (expected.count(f)) {
        EXPECT_EQ(deletetest::NameOf(f), name) << "face " << f;
      }
    }
  }
}

// The openings the faces around close are closed before the others go to the healing, on the body so
// closed; the body comes out as the healing of the others alone and then the closing of these make
// it, record for record. Drilled holes (through and blind, each rimmed by whole inner loops of the top
// and of the bottom, which the breakout's healing grows) beside a hole breaking out of the side x = 60.
TEST(DeleteOpenings, OpeningsClosedByTheirRimsGoFirstAndTheBodyIsTheOneHealedBeforeThem) {
  const std::vector<Drill> drilled = {{15, 20, -1, 3}, {30, 8, 5, 2}, {45, 30, -1, 2}};
  const Drill breakout = {58, 20, -1, 3};
  for (bool nurbs : {false, true}) {
    SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
    std::string records[2];
    long handed[2] = {0, 0};
    for (int way = 0; way < 2; ++way) {
      SCOPED_TRACE(way == 0 ? "all at once" : "the breakout, then the drilled holes");
      storetest::FreshSession();
      std::vector<Drill> drills = drilled;
      drills.push_back(breakout);
      const Tag body = occttest::ShapeIntoStore(DrilledPlate(drills), nurbs);
      ASSERT_NE(body, 0);
      const TagList out = HoleFaces(body, breakout.x, breakout.y, breakout.r);
      TagList closed;
      for (const Drill& d : drilled)
        for (Tag f : HoleFaces(body, d.x, d.y, d.r)) closed.push_back(f);
      ASSERT_FALSE(out.empty());
      ASSERT_EQ(closed.size(), 4u);  // two through holes, a blind hole and its floor
      std::vector<TagList> steps;
      if (way == 0) {
        TagList all = closed;
        all.insert(all.end(), out.begin(), out.end());
        steps = {all};
      } else {
        steps = {out, closed};
      }
      const long before = ops::deleting::FacesHandedToHealing();
      for (const TagList& step : steps) {
        ASSERT_NO_FATAL_FAILURE(DeleteHealed(step));
      }
      handed[way] = ops::deleting::FacesHandedToHealing() - before;
      EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
      EXPECT_EQ(store::CheckBodyStructure(store::TheSession(), body), "");
      EXPECT_NEAR(Volume(body), 60.0 * 40 * 10, 1e-6 * 60.0 * 40 * 10);
      records[way] = bridgetest::BodyRecords(body);
    }
    // Only the breakout's faces went to the healing, either way.
    EXPECT_EQ(handed[0], handed[1]);
    EXPECT_EQ(records[0], records[1]);
  }
}

// The healing's intersections on several threads give the body one thread gives, digit for digit: the
// same vertices, edges and faces in the same order. Holes breaking out through a side (their rims run
// over several faces, so each goes to the healing) beside rows of drilled holes, on the B-surface copy:
// rows that make the body large enough for the threads, or fewer, in a small body of B-surfaces
// (the part itself, of planes and cylinders, stays on one thread); and on the part itself with the
// mouths of the rows rounded, whose many tori take the healing onto the threads too.
TEST(DeleteOpenings, TheHealingOnSeveralThreadsGivesTheBodyOneThreadGives) {
  auto rows = [](int nx, int ny) {
    std::vector<Drill> out;
    for (int i = 0; i < nx; ++i)
      for (int j = 0; j < ny; ++j) out.push_back({8 + 4.5 * i, 6 + 4.5 * j, -1, 1.2});
    return out;
  };
  struct Case {
    const char* name;
    std::vector<Drill> rows;
    std::vector<Drill> breakouts;
    bool nurbs;
    bool rounded = false;  // the rows' mouths on the top rounded
  };
  const std::vector<Case> cases = {
      {"one hole breaking out", rows(10, 7), {{58, 20, -1, 3}}, true},
      {"two holes breaking out, two sites", rows(10, 7), {{58, 20, -1, 3}, {2, 20, -1, 3}}, true},
      {"one hole breaking out of a small body", rows(4, 4), {{58, 20, -1, 3}}, true},
      {"one hole breaking out beside rows of rounded holes", rows(10, 7), {{58, 20, -1, 3}}, false, true},
  };
  for (const Case& c : cases) {
    {
      const bool nurbs = c.nurbs;
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface copy)" : ""));
      std::string records[2];
      TagList faces[2];
      for (bool parallel : {false, true}) {
        storetest::FreshSession();
        ops::deleting::HealInParallel(parallel);
        std::vector<Drill> drills = c.rows;
        drills.insert(drills.end(), c.breakouts.begin(), c.breakouts.end());
        const TopoDS_Shape part = c.rounded ? RoundCircle(DrilledPlate(drills), 1.2, 10, 0.5) : DrilledPlate(drills);
        ASSERT_FALSE(part.IsNull());
        const Tag body = occttest::ShapeIntoStore(part, nurbs);
        ASSERT_NE(body, 0);
        {
          bridge::ShapeMap map;
          ASSERT_TRUE(bridge::BodyToShape(store::TheSession(), body, map).ok());
          ASSERT_TRUE(ops::deleting::HealedInParallel(map.shape));
          EXPECT_FALSE(ops::deleting::HealedInParallel(DrilledPlate(drills)));
        }
        TagList holes;
        for (const Drill& d : c.breakouts)
          for (Tag f : HoleFaces(body, d.x, d.y, d.r)) holes.push_back(f);
        ASSERT_FALSE(holes.empty());
        const long runs = ops::deleting::FaceHealingRuns();
        int n = 0;
        PK_BODY_t* bodies = nullptr;
        PK_local_check_t* checks = nullptr;
        const PK_ERROR_code_t rc = PK_FACE_delete(static_cast<int>(holes.size()), holes.data(), PK_FACE_heal_yes_c,
                                                  PK_LOGICAL_true, PK_LOGICAL_false, &n, &bodies, &checks);
        PK_MEMORY_free(bodies);
        PK_MEMORY_free(checks);
        ops::deleting::HealInParallel(true);
        ASSERT_EQ(rc, PK_ERROR_no_errors);
        EXPECT_GT(ops::deleting::FaceHealingRuns(), runs);
        EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
        records[parallel] = bridgetest::BodyRecords(body);
        faces[parallel] = ops::deleting::BodyFaces(body);
      }
      EXPECT_EQ(records[true], records[false]);
      EXPECT_EQ(faces[true], faces[false]);
    }
  }
}

// ---- Redundant topology around a change ---------------------------------------------------------------
// Two blocks fused without merging: every face of the long sides and of the top and bottom is split
// in two along x = 10.
TopoDS_Shape SplitBlock() {
  const TopoDS_Shape a = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 20, 30).Shape();
  const TopoDS_Shape b = BRepPrimAPI_MakeBox(gp_Pnt(10, 0, 0), 10, 20, 30).Shape();
  BRepAlgoAPI_Fuse fuse(a, b);
  return fuse.IsDone() ? fuse.Shape() : TopoDS_Shape();
}

double ShapeVolume(const TopoDS_Shape& s) {
  GProp_GProps p;
  BRepGProp::VolumeProperties(s, p);
  return p.Mass();
}

// The faces of the shape whose centre of area has the coordinate k at the value.
std::vector<TopoDS_Shape> FacesAt(const TopoDS_Shape& s, int k, double value) {
  std::vector<TopoDS_Shape> out;
  for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) {
    GProp_GProps p;
    BRepGProp::SurfaceProperties(ex.Current(), p);
    if (std::abs(p.CentreOfMass().Coord(k + 1) - value) < 1e-9) out.push_back(ex.Current());
  }
  return out;
}

// The plate [0, 60] x [0, 48] x [0, 6] drilled with the rows and, about each of `at`, a hole of
// radius 1 between two holes of radius 1.5 countersunk from the top (45 degrees, radius 3.5 at the
// top) 3 to either side along x, whose countersinks its rim cuts; with `chamfers`, the two holes 2.6
// to either side with their mouths chamfered by 0.3 instead. The middle hole is the site, the two
// cones next to it beside the top plane.
TopoDS_Shape HolesBetweenCountersinks(const std::vector<Drill>& rows, const std::vector<gp_Pnt2d>& at,
                                      bool chamfers = false) {
  constexpr double kThick = 6.0;
  TopoDS_Shape s = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 60, 48, kThick).Shape();
  for (const Drill& d : rows) s = Cut(s, Cylinder(d.x, d.y, d.z0, d.r, kThick + 2));
  const double apart = chamfers ? 2.6 : 3.0, depth = chamfers ? 0.3 : 2.0;
  for (const gp_Pnt2d& p : at) {
    for (double side : {-apart, apart}) {
      s = Cut(s, Cylinder(p.X() + side, p.Y(), -1, 1.5, kThick + 2));
      s = Cut(s, BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(p.X() + side, p.Y(), kThick - depth), gp::DZ()), 1.5,
                                      1.5 + depth, depth + 0.001)
                     .Shape());
    }
    s = Cut(s, Cylinder(p.X(), p.Y(), -1, 1.0, kThick + 2));
  }
  return s;
}

// The faces of the body on cylinders and cones about the line along z through (x, y).
TagList CoaxialFaces(Tag body, const bridge::ShapeMap& map, double x, double y) {
  TagList out;
  for (Tag f : FacesOf(body)) {
    const TopoDS_Shape sh = map.ShapeOf(f);
    if (sh.IsNull()) continue;
    BRepAdaptor_Surface a(TopoDS::Face(sh));
    gp_Ax1 axis;
    if (a.GetType() == GeomAbs_Cylinder) axis = a.Cylinder().Axis();
    else if (a.GetType() == GeomAbs_Cone) axis = a.Cone().Axis();
    else continue;
    if (axis.Direction().IsParallel(gp::DZ(), 1e-9) &&
        gp_Lin(axis).Distance(gp_Pnt(x, y, 0)) < 1e-7)
      out.push_back(f);
  }
  return out;
}

// A site with cones next to it on a body of planes, cylinders and cones large enough for the
// threads (a hole between two countersinks or two chamfered holes, that it cuts, beside rows of
// drilled holes) is healed on several threads, and gives the body one thread gives: the same records
// and faces. Several sizes of rows, one site and two, countersinks and chamfers, the part itself and
// its B-surface copy (on the threads for its B-surfaces).
TEST(DeleteOpenings, ASiteWithConesBesideItHealedOnSeveralThreadsGivesTheBodyOneThreadGives) {
  auto rows = [](int nx, int ny) {
    std::vector<Drill> out;
    for (int i = 0; i < nx; ++i)
      for (int j = 0; j < ny; ++j) out.push_back({8 + 4.5 * i, 6 + 4.5 * j, -1, 1.2});
    return out;
  };
  struct Case {
    const char* name;
    std::vector<Drill> rows;
    std::vector<gp_Pnt2d> sites;
    bool nurbs;
    bool chamfers = false;
  };
  const std::vector<Case> cases = {
      {"a hole between countersinks beside 63 holes", rows(9, 7), {{53, 20}}, false},
      {"a hole between countersinks beside 72 holes", rows(9, 8), {{53, 20}}, false},
      {"two holes between countersinks, two sites", rows(9, 7), {{53, 20}, {53, 42}}, false},
      {"a hole between countersinks, B-surface copy", rows(9, 7), {{53, 20}}, true},
      {"a hole between chamfered holes beside 63 holes", rows(9, 7), {{53, 20}}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    std::string records[2];
    TagList faces[2];
    for (bool parallel : {false, true}) {
      storetest::FreshSession();
      ops::deleting::HealInParallel(parallel);
      const TopoDS_Shape part = HolesBetweenCountersinks(c.rows, c.sites, c.chamfers);
      ASSERT_FALSE(part.IsNull());
      const Tag body = occttest::ShapeIntoStore(part, c.nurbs);
      ASSERT_NE(body, 0);
      TagList holes;
      {
        bridge::ShapeMap map;
        ASSERT_TRUE(bridge::BodyToShape(store::TheSession(), body, map).ok());
        if (c.nurbs) {
          holes = HoleFaces(body, c.sites[0].X(), c.sites[0].Y(), 1.01);
        } else {
          for (const gp_Pnt2d& p : c.sites) {
            const TagList site = CoaxialFaces(body, map, p.X(), p.Y());
            ASSERT_GE(site.size(), 1u);
            TopTools_ListOfShape remove;
            for (Tag f : site) remove.Append(map.ShapeOf(f));
            // The site's neighbours are cones: the healing runs on the threads.
            EXPECT_TRUE(ops::deleting::HealedInParallel(map.shape, remove));
            EXPECT_FALSE(ops::deleting::HealedInParallel(map.shape));
            holes.insert(holes.end(), site.begin(), site.end());
          }
        }
      }
      ASSERT_FALSE(holes.empty());
      const long runs = ops::deleting::FaceHealingRuns();
      int n = 0;
      PK_BODY_t* bodies = nullptr;
      PK_local_check_t* checks = nullptr;
      const PK_ERROR_code_t rc = PK_FACE_delete(static_cast<int>(holes.size()), holes.data(), PK_FACE_heal_yes_c,
                                                PK_LOGICAL_true, PK_LOGICAL_false, &n, &bodies, &checks);
      PK_MEMORY_free(bodies);
      PK_MEMORY_free(checks);
      ops::deleting::HealInParallel(true);
      ASSERT_EQ(rc, PK_ERROR_no_errors);
      EXPECT_GT(ops::deleting::FaceHealingRuns(), runs);
      EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
      records[parallel] = bridgetest::BodyRecords(body);
      faces[parallel] = ops::deleting::BodyFaces(body);
    }
    EXPECT_EQ(records[true], records[false]);
    EXPECT_EQ(faces[true], faces[false]);
  }
}

TEST(DeleteOpenings, MergingAroundAChangeLeavesFacesAwayFromItAlone) {
  const TopoDS_Shape split = SplitBlock();
  ASSERT_FALSE(split.IsNull());
  ASSERT_EQ(FacesAt(split, 2, 30).size(), 2u);
  ASSERT_EQ(FacesAt(split, 2, 0).size(), 2u);
  int faces = 0;
  for (TopExp_Explorer ex(split, TopAbs_FACE); ex.More(); ex.Next()) ++faces;
  ASSERT_EQ(faces, 10);

  struct Case {
    const char* name;
    bool whole_body;
    int faces_after;
  } cases[] = {
      {"around the top", false, 9},
      {"the whole body", true, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TopTools_MapOfShape around;
    for (const TopoDS_Shape& f : FacesAt(split, 2, 30)) around.Add(f);
    opencascade::handle<BRepTools_History> history;
    ops::OperationBudget budget("merge");
    const ops::RedundantMerge run = ops::MergeRedundantAround(split, c.whole_body ? nullptr : &around, history, budget);
    EXPECT_FALSE(run.stopped);
    ASSERT_FALSE(history.IsNull());
    int after = 0;
    for (TopExp_Explorer ex(run.shape, TopAbs_FACE); ex.More(); ex.Next()) ++after;
    EXPECT_EQ(after, c.faces_after);
    EXPECT_EQ(FacesAt(run.shape, 2, 30).size(), 1u);
    EXPECT_NEAR(ShapeVolume(run.shape), 20.0 * 20 * 30, 1e-6);
    if (!c.whole_body) {
      // Every face but the top's two is the very face it was, edges and all.
      TopTools_IndexedMapOfShape before, now;
      TopExp::MapShapes(split, TopAbs_FACE, before);
      TopExp::MapShapes(run.shape, TopAbs_FACE, now);
      for (int i = 1; i <= before.Extent(); ++i)
        if (!around.Contains(before(i))) {
          EXPECT_TRUE(now.Contains(before(i))) << "face " << i << " was touched";
        }
      EXPECT_EQ(FacesAt(run.shape, 2, 0).size(), 2u);
    }
  }

  // A budget already spent stops the run before its first site and leaves the shape as it was.
  ops::ScopedOperationBudget tiny(1e-9);
  ops::SetOperationBudgetLog([](const std::string&) {});
  opencascade::handle<BRepTools_History> history;
  ops::OperationBudget spent("merge");
  while (!spent.Expired()) {
  }
  const ops::RedundantMerge run = ops::MergeRedundantAround(split, nullptr, history, spent);
  ops::SetOperationBudgetLog({});
  EXPECT_TRUE(run.stopped);
  EXPECT_TRUE(run.shape.IsSame(split));
  EXPECT_TRUE(history.IsNull());
}

// In the store: merging around one face of the top joins the top and leaves the split bottom as it
// was, record for record; the merged face keeps the older tag.
TEST(DeleteOpenings, DeleteRedundantOfAFaceTouchesOnlyItsNeighbourhood) {
  storetest::FreshSession();
  const Tag body = occttest::ShapeIntoStore(SplitBlock(), false);
  ASSERT_NE(body, 0);
  TagList top, bottom;
  for (Tag f : FacesOf(body)) {
    PK_BOX_t box{};
    ASSERT_EQ(PK_TOPOL_find_box(f, &box), PK_ERROR_no_errors);
    if (std::abs(box.coord[2] - 30) < 1e-4 && std::abs(box.coord[5] - 30) < 1e-4) top.push_back(f);
    if (std::abs(box.coord[2]) < 1e-4 && std::abs(box.coord[5]) < 1e-4) bottom.push_back(f);
  }
  ASSERT_EQ(top.size(), 2u);
  ASSERT_EQ(bottom.size(), 2u);
  const Tag older = std::min(top[0], top[1]);
  ASSERT_EQ(PK_TOPOL_delete_redundant(top[0]), PK_ERROR_no_errors);
  const std::set<Tag> after = FacesOf(body);
  EXPECT_TRUE(after.count(older));
  EXPECT_FALSE(after.count(std::max(top[0], top[1])));
  EXPECT_TRUE(after.count(bottom[0]) && after.count(bottom[1]));
  EXPECT_NEAR(Volume(body), 20.0 * 20 * 30, 1e-6);
  EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
}

}  // namespace
}  // namespace kivu::pk::openingstest

namespace kivu::pk::openingstest {
namespace {

// A boolean merges what it split, not what was split before it elsewhere: a notch cut into one end of
// the block whose faces are split along x = 10 leaves the pieces at the other end, tags and all.
TEST(DeleteOpenings, ABooleanMergesOnlyAroundWhatItChanged) {
  storetest::FreshSession();
  const Tag body = occttest::ShapeIntoStore(SplitBlock(), false);
  ASSERT_NE(body, 0);
  ASSERT_EQ(FacesOf(body).size(), 10u);
  const std::set<Tag> before = FacesOf(body);
  PK_AXIS2_sf_t at{};
  at.location = {{19, 10, 25}};
  at.axis = {{0, 0, 1}};
  at.ref_direction = {{1, 0, 0}};
  PK_BODY_t notch = 0;
  ASSERT_EQ(PK_BODY_create_solid_block(4, 4, 10, &at, &notch), PK_ERROR_no_errors);
  int n = 0;
  PK_BODY_t* out = nullptr;
  ASSERT_EQ(PK_BODY_subtract_bodies(body, 1, &notch, &n, &out), PK_ERROR_no_errors);
  PK_MEMORY_free(out);
  EXPECT_EQ(n, 1);
  EXPECT_NEAR(Volume(body), 20.0 * 20 * 30 - 3.0 * 4 * 5, 1e-6);
  EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
  // The pieces of the far half (x < 10) are all still there.
  size_t far_kept = 0, far = 0;
  for (Tag f : before) {
    PK_BOX_t box{};
    if (PK_TOPOL_find_box(f, &box) != PK_ERROR_no_errors || box.coord[3] > 10 + 1e-4) continue;
    ++far;
    far_kept += FacesOf(body).count(f);
  }
  EXPECT_GT(far, 0u);
  EXPECT_EQ(far_kept, far);
  // The bottom is still in two pieces, one each side of x = 10: the notch did not touch it.
  size_t bottom = 0;
  for (Tag f : FacesOf(body)) {
    PK_BOX_t box{};
    if (PK_TOPOL_find_box(f, &box) == PK_ERROR_no_errors && std::abs(box.coord[5]) < 1e-4) ++bottom;
  }
  EXPECT_EQ(bottom, 2u);
}

}  // namespace
}  // namespace kivu::pk::openingstest

namespace kivu::pk::openingstest {
namespace {

// ---- Pointed blind holes --------------------------------------------------------------------------------
// A hole a drill leaves: from `depth` below the top of the plate down, radius r, ending in the 118
// degree cone of the drill's point; with a counterbore of radius cr and depth cd over it when cr > 0.
struct PointedDrill {
  double x, y, depth, r, cr = 0, cd = 0;
};

// The plate [0, 60] x [0, 40] x [0, 10] with the pointed holes, and through holes of radius 2.
TopoDS_Shape PointedPlate(const std::vector<PointedDrill>& holes, const std::vector<gp_Pnt2d>& through = {}) {
  TopoDS_Shape s = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 60, 40, 10).Shape();
  const double tip = 1.0 / std::tan(59.0 * M_PI / 180.0);
  for (const PointedDrill& d : holes) {
    const double bottom = 10 - d.depth;
    const gp_Pnt apex(d.x, d.y, bottom - d.r * tip);
    BRepAlgoAPI_Fuse tool(Cylinder(d.x, d.y, bottom, d.r, 12 - bottom),
                          BRepPrimAPI_MakeCone(gp_Ax2(apex, gp::DZ()), 0.0, d.r, d.r * tip).Shape());
    if (!tool.IsDone()) return {};
    s = Cut(s, tool.Shape());
    if (d.cr > 0) s = Cut(s, Cylinder(d.x, d.y, 10 - d.cd, d.cr, d.cd + 2));
  }
  for (const gp_Pnt2d& p : through) s = Cut(s, Cylinder(p.X(), p.Y(), -1, 2, 12));
  return s;
}

// OCCT's defeaturing of the faces on the body's own conversion: the volume and the number of faces of
// its result, and whether that result checks clean.
struct Defeatured {
  bool done = false, valid = false;
  double volume = 0, area = 0;
  int faces = 0;
};

Defeatured OcctDefeaturing(Tag body, const TagList& faces) {
  Defeatured out;
  bridge::ShapeMap map;
  if (!bridge::BodyToShape(store::TheSession(), body, map).ok()) return out;
  BRepAlgoAPI_Defeaturing df;
  df.SetShape(map.shape);
  TopTools_ListOfShape remove;
  for (Tag f : faces) remove.Append(map.ShapeOf(f));
  df.AddFacesToRemove(remove);
  df.SetRunParallel(false);
  df.Build();
  if (!df.IsDone() || df.HasErrors()) return out;
  out.done = true;
  out.valid = BRepCheck_Analyzer(df.Shape()).IsValid();
  out.volume = ShapeVolume(df.Shape());
  GProp_GProps area;
  BRepGProp::SurfaceProperties(df.Shape(), area);
  out.area = area.Mass();
  for (TopExp_Explorer ex(df.Shape(), TopAbs_FACE); ex.More(); ex.Next()) ++out.faces;
  return out;
}

// Pointed blind holes (the drill's cone ends in an apex: a degenerate edge in OCCT's copy, a vertex
// loop in a part built in the store) are closed in the store like drilled holes: no run of the
// modeller, the faces around keep their tags, and the body is what OCCT's defeaturing makes of the
// same part, in volume and faces, and checks clean; the B-surface copies come out as their analytic
// twins do.
TEST(DeleteOpenings, PointedBlindHolesCloseInTheStoreAsOcctHealsThem) {
  struct Case {
    const char* name;
    std::function<TopoDS_Shape()> make;  // null: the store's conical pit
  };
  const std::vector<Case> cases = {
      {"blind hole ending in its drill's point", [] { return PointedPlate({{20, 20, 6, 3}}); }},
      {"pointed holes beside a through hole",
       [] { return PointedPlate({{15, 20, 6, 3}, {45, 20, 4, 2}}, {gp_Pnt2d(30, 30)}); }},
      {"counterbored pointed hole", [] { return PointedPlate({{30, 20, 7, 2.5, 5, 2}}); }},
      {"conical pit with a vertex loop at its point", nullptr},
  };
  for (const Case& c : cases)
    for (bool nurbs : {false, true}) {
      if (!c.make && nurbs) continue;
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface copy)" : ""));
      storetest::FreshSession();
      // The reference: OCCT's defeaturing of the analytic part.
      const Tag twin = c.make ? occttest::ShapeIntoStore(c.make(), false) : fixtures::MakeBlockWithConicalPit(10, 8, 3, 4);
      ASSERT_NE(twin, 0);
      const double x1 = c.make ? 60 : 10, y1 = c.make ? 40 : 10, x0 = c.make ? 0 : -10;
      const Defeatured occt = OcctDefeaturing(twin, FacesInside(twin, x0, x1, x0, y1));
      ASSERT_TRUE(occt.done);
      ASSERT_TRUE(occt.valid);
      const Tag body = nurbs ? occttest::ShapeIntoStore(c.make(), true) : twin;
      ASSERT_NE(body, 0);
      ASSERT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
      const TagList holes = FacesInside(body, x0, x1, x0, y1);
      ASSERT_FALSE(holes.empty());
      std::set<Tag> kept = FacesOf(body);
      for (Tag f : holes) kept.erase(f);

      const long runs = ops::deleting::FaceHealingRuns();
      ASSERT_NO_FATAL_FAILURE(DeleteHealed(holes));
      EXPECT_EQ(ops::deleting::FaceHealingRuns(), runs);
      EXPECT_EQ(FacesOf(body), kept);
      EXPECT_EQ(static_cast<int>(FacesOf(body).size()), occt.faces);
      EXPECT_NEAR(Volume(body), occt.volume, 1e-6 * occt.volume);
      EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
      EXPECT_EQ(store::CheckBodyStructure(store::TheSession(), body), "");
    }
}

}  // namespace
}  // namespace kivu::pk::openingstest

namespace kivu::pk::openingstest {
namespace {

// ---- Holes ending in a round -------------------------------------------------------------------------
// The plate [0, 40] x [0, 40] x [0, 10] with a hole of radius r through it about (x, y), the edge of its
// mouth at the top (or at the bottom) rounded with radius f.
TopoDS_Shape RoundedHolePlate(double x, double y, double r, double f, bool top) {
  TopoDS_Shape s = Cut(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 40, 40, 10).Shape(), Cylinder(x, y, -1, r, 12));
  return RoundCircle(s, r, top ? 10 : 0, f);
}

// Splits the ring edge of the body that runs round the circle of radius r about (x, y) at height z
// into two half circles (as a STEP file's closed surfaces come in, with a vertex where the seam was).
bool SplitRing(Tag body, double x, double y, double z, double r) {
  const store::Session& s = store::TheSession();
  for (Tag e : TagList(s.Get<store::Body>(body)->edges)) {
    const store::Edge* edge = s.Get<store::Edge>(e);
    if (edge->start || !edge->curve) continue;
    const geom::CurvePtr c = geom::CurveOfTag(s, edge->curve);
    geom::Vec3 p;
    if (!c || !c->Eval((c->Param().range.low + c->Param().range.high) / 2, 0, &p)) continue;
    if (std::abs(p.z - z) > 1e-6 || std::abs(std::hypot(p.x - x, p.y - y) - r) > 1e-6) continue;
    for (double side : {1.0, -1.0}) {
      PK_POINT_sf_t sf{};
      sf.position.coord[0] = x + side * r;
      sf.position.coord[1] = y;
      sf.position.coord[2] = z;
      PK_POINT_t point = 0;
      if (PK_POINT_create(&sf, &point) != PK_ERROR_no_errors) return false;
      if (PK_EDGE_imprint_point(e, point, nullptr, nullptr) != PK_ERROR_no_errors) return false;
    }
    return true;
  }
  return false;
}

// A hole whose round at one end is as deep as the hole beyond it is closed in the store by growing
// the round to the plane at its other end, analytic or on B-surfaces alike (OCCT's NURBS copies, also
// with the round's far rim in two halves): no run of the modeller, the faces that stay keep their tags,
// and the body is what OCCT's defeaturing makes of the analytic part. A site that does not fit goes to
// the modeller, but for a round too shallow ever to reach the plane, which is refused at once, on the
// B-surface copy as on the analytic part.
TEST(DeleteOpenings, AHoleEndingInARoundClosesAsOcctGrowsTheRound) {
  struct Case {
    const char* name;
    std::function<TopoDS_Shape()> make;
    double x, y, r;  // the faces to delete: those within the square of the hole's cylinder
    bool grown;      // the round is grown in the store (else the site goes to the modeller)
    double split_z = -1;  // the height of the round's far rim, split in two halves (none when < 0)
    double split_r = 0;   // and its radius
    // The site is refused without a run: its round grown never reaches the plane, and the modeller
    // gives the analytic site back; the B-surface copy is judged on the surfaces its faces are.
    bool refused_at_once = false;
  };
  const std::vector<Case> cases = {
      {"round at the mouth as deep as the hole below it", [] { return RoundedHolePlate(20, 20, 5, 5, true); }, 20,
       20, 5, true},
      {"round at the foot as deep as the hole above it", [] { return RoundedHolePlate(20, 20, 4, 5, false); }, 20, 20,
       4, true},
      {"round whose far rim is two half circles", [] { return RoundedHolePlate(20, 20, 5, 5, true); }, 20, 20, 5, true,
       10, 10},
      {"round shallower than the hole below it", [] { return RoundedHolePlate(20, 20, 5, 3, true); }, 20, 20, 5,
       false, -1, 0, true},
      {"grown round beyond the side of the plate", [] { return RoundedHolePlate(8, 20, 5, 5, true); }, 8, 20, 5,
       false},
  };
  for (const Case& c : cases)
    for (bool nurbs : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface copy)" : ""));
      storetest::FreshSession();
      const TopoDS_Shape shape = c.make();
      ASSERT_FALSE(shape.IsNull());
      // The reference: OCCT's defeaturing of the same faces of the analytic part.
      const Tag twin = occttest::ShapeIntoStore(shape, false);
      ASSERT_NE(twin, 0);
      const Defeatured occt = OcctDefeaturing(twin, HoleFaces(twin, c.x, c.y, c.r));
      const Tag body = nurbs ? occttest::ShapeIntoStore(shape, true) : twin;
      ASSERT_NE(body, 0);
      if (c.split_z >= 0) {
        ASSERT_TRUE(SplitRing(body, c.x, c.y, c.split_z, c.split_r));
      }
      ASSERT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
      const TagList holes = HoleFaces(body, c.x, c.y, c.r);
      ASSERT_EQ(holes.size(), 1u);
      std::set<Tag> kept = FacesOf(body);
      for (Tag f : holes) kept.erase(f);

      const long runs = ops::deleting::FaceHealingRuns();
      int n = 0;
      PK_BODY_t* bodies = nullptr;
      PK_local_check_t* checks = nullptr;
      const PK_ERROR_code_t e = PK_FACE_delete(static_cast<int>(holes.size()), holes.data(), PK_FACE_heal_yes_c,
                                               PK_LOGICAL_true, PK_LOGICAL_false, &n, &bodies, &checks);
      const bool ok = e == PK_ERROR_no_errors && n == 1 && checks[0] == PK_local_check_ok_c;
      PK_MEMORY_free(bodies);
      PK_MEMORY_free(checks);
      // A site that does not fit goes to the modeller as before, unless its refusal is known at once.
      if (!c.grown) {
        if (c.refused_at_once) {
          EXPECT_EQ(ops::deleting::FaceHealingRuns(), runs);
          EXPECT_FALSE(ok);
          EXPECT_EQ(FacesOf(body).size(), kept.size() + holes.size());
          continue;
        }
        EXPECT_GT(ops::deleting::FaceHealingRuns(), runs);
        if (ok) {
          EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
        }
        continue;
      }
      // A grown round: no run of the modeller, the faces that stay keep their tags, and the body is
      // what OCCT's defeaturing makes of the analytic part.
      EXPECT_EQ(ops::deleting::FaceHealingRuns(), runs);
      ASSERT_TRUE(occt.done && occt.valid);
      ASSERT_TRUE(ok);
      EXPECT_EQ(FacesOf(body), kept);
      EXPECT_EQ(static_cast<int>(FacesOf(body).size()), occt.faces);
      EXPECT_NEAR(Volume(body), occt.volume, 1e-6 * occt.volume);
      bridge::ShapeMap map;
      ASSERT_TRUE(bridge::BodyToShape(store::TheSession(), body, map).ok());
      // OCCT's fixed-order integration is off by some 1e-5 on B-surfaces: the area is integrated to a
      // relative error bound.
      GProp_GProps area;
      BRepGProp::SurfaceProperties(map.shape, area, 1e-9);
      EXPECT_NEAR(area.Mass(), occt.area, 1e-6 * occt.area);
      EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
      EXPECT_EQ(store::CheckBodyStructure(store::TheSession(), body), "");
    }
}

// ---- Steps of stepped bores ---------------------------------------------------------------------------
// The plate [0, 60] x [0, 40] x [0, 10] with a stepped bore about (x, y): a bore of radius r from z = z0
// (through when z0 < 0) under a counterbore of radius R and depth d from the top, the counterbore's
// mouth chamfered by c and the edge of its floor rounded by f (none when 0). The bore's axis is moved
// by `offset` along x from the counterbore's.
struct StepSpec {
  double x, y, R, d, r, z0 = -1, c = 0, f = 0, offset = 0;
};

TopoDS_Shape SteppedPlate(const std::vector<StepSpec>& bores) {
  TopoDS_Shape s = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 60, 40, 10).Shape();
  for (const StepSpec& b : bores) {
    s = Cut(s, Cylinder(b.x + b.offset, b.y, b.z0, b.r, 12 - b.z0));
    s = Cut(s, Cylinder(b.x, b.y, 10 - b.d, b.R, b.d + 1));
    if (b.f > 0) s = RoundCircle(s, b.R, 10 - b.d, b.f);
    if (b.c > 0) s = ChamferCircle(s, b.R, 10, b.c);
    if (s.IsNull()) return s;
  }
  return s;
}

// The faces of a counterbore: those within its square that lie no lower than its floor.
TagList StepFaces(Tag body, const StepSpec& b) {
  TagList out;
  for (Tag f : HoleFaces(body, b.x, b.y, b.R + b.c)) {
    PK_BOX_t box{};
    if (PK_TOPOL_find_box(f, &box) == PK_ERROR_no_errors && box.coord[2] > 10 - b.d - 1e-6) out.push_back(f);
  }
  return out;
}

// A counterbore taken out down to the bore under it (its wall, floor, chamfer and round) is closed in
// the store by growing the bore up to the top, for several sizes, alone or beside other steps and
// drilled holes, on analytic faces and on OCCT's B-surface copies: no run of the modeller, the faces that
// stay keep their tags, and the body is what OCCT's defeaturing makes of the analytic part. A step
// whose bore is off its axis goes to the modeller as before.
TEST(DeleteOpenings, ACounterboreTakenOutDownToItsBoreClosesByGrowingTheBore) {
  struct Case {
    const char* name;
    std::vector<StepSpec> bores;
    std::vector<Drill> drilled = {};  // through holes taken out in the same call
    bool grown = true;
  };
  const std::vector<Case> cases = {
      {"counterbore over a through bore", {{20, 20, 6, 4, 3}}},
      {"small counterbore", {{20, 20, 2.5, 1.5, 1.25}}},
      {"counterbore over a blind bore", {{20, 20, 5, 3, 2, 2}}},
      {"chamfered counterbore", {{20, 20, 6, 4, 3, -1, 1}}},
      {"counterbore with a rounded floor", {{20, 20, 6, 4, 3, -1, 0, 1}}},
      {"chamfered and rounded counterbore over a blind bore", {{20, 20, 6, 5, 2.5, 1, 0.8, 1.2}}},
      {"two counterbores beside a drilled hole", {{15, 20, 5, 3, 2}, {45, 20, 4, 6, 1.5, 2}}, {{30, 32, -1, 2}}},
      {"bore off the counterbore's axis", {{20, 20, 6, 4, 3, -1, 0, 0, 1}}, {}, false},
  };
  for (const Case& c : cases)
    for (bool nurbs : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface copy)" : ""));
      storetest::FreshSession();
      TopoDS_Shape shape = SteppedPlate(c.bores);
      for (const Drill& d : c.drilled) shape = Cut(shape, Cylinder(d.x, d.y, d.z0, d.r, 12 - d.z0));
      ASSERT_FALSE(shape.IsNull());
      auto faces_of = [&](Tag body) {
        TagList out;
        for (const StepSpec& b : c.bores) {
          const TagList step = StepFaces(body, b);
          out.insert(out.end(), step.begin(), step.end());
        }
        for (const Drill& d : c.drilled) {
          const TagList hole = HoleFaces(body, d.x, d.y, d.r);
          out.insert(out.end(), hole.begin(), hole.end());
        }
        return out;
      };
      const Tag twin = occttest::ShapeIntoStore(shape, false);
      ASSERT_NE(twin, 0);
      const Defeatured occt = OcctDefeaturing(twin, faces_of(twin));
      ASSERT_TRUE(occt.done && occt.valid);
      const Tag body = nurbs ? occttest::ShapeIntoStore(shape, true) : twin;
      ASSERT_NE(body, 0);
      ASSERT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
      const TagList step = faces_of(body);
      std::set<Tag> kept = FacesOf(body);
      for (Tag f : step) kept.erase(f);
      ASSERT_EQ(FacesOf(body).size(), kept.size() + step.size());

      const long runs = ops::deleting::FaceHealingRuns();
      DeleteHealed(step, body);
      if (c.grown) {
        EXPECT_EQ(ops::deleting::FaceHealingRuns(), runs);
        EXPECT_EQ(FacesOf(body), kept);
      } else {
        EXPECT_GT(ops::deleting::FaceHealingRuns(), runs);
      }
      EXPECT_EQ(static_cast<int>(FacesOf(body).size()), occt.faces);
      EXPECT_NEAR(Volume(body), occt.volume, 1e-6 * occt.volume);
      EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
      EXPECT_EQ(store::CheckBodyStructure(store::TheSession(), body), "");
    }
}

// A bore along y through the plate at x = 20 and height z, of radius r: a cross bore under the holes
// about (20, 20).
TopoDS_Shape CrossBored(const TopoDS_Shape& s, double z, double r) {
  return Cut(s, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, -1, z), gp::DY()), r, 42).Shape());
}

// The wall of a blind bore taken out while the face at its end stays (the drill's point, a flat
// bottom, also when a cross bore pierces it) is refused before any run of the modeller, the body left
// as it was: the filled bore would bury that face. The whole hole is not refused so.
TEST(DeleteOpenings, ABoreWallTakenOutWithoutTheFaceAtItsEndIsRefusedAtOnce) {
  struct Case {
    const char* name;
    std::function<TopoDS_Shape()> make;
    double x, y, r;
    bool wall_only;  // only the cylinder goes
    bool refused;
  };
  const std::vector<Case> cases = {
      {"drill point left in place", [] { return PointedPlate({{20, 20, 6, 3}}); }, 20, 20, 3, true, true},
      {"small drill point left in place", [] { return PointedPlate({{40, 20, 3, 1.25}}); }, 40, 20, 1.25, true,
       true},
      {"flat bottom left in place", [] { return DrilledPlate({{20, 20, 4, 3}}); }, 20, 20, 3, true, true},
      {"drill point pierced by a cross bore left in place",
       [] { return CrossBored(PointedPlate({{20, 20, 6, 3}}), 3, 0.8); }, 20, 20, 3, true, true},
      {"flat bottom and wall cut by a cross bore, the bottom left in place",
       [] { return CrossBored(DrilledPlate({{20, 20, 4, 3}}), 4, 0.8); }, 20, 20, 3, true, true},
      {"whole pointed hole", [] { return PointedPlate({{20, 20, 6, 3}}); }, 20, 20, 3, false, false},
      {"whole pointed hole pierced by a cross bore",
       [] { return CrossBored(PointedPlate({{20, 20, 6, 3}}), 3, 0.8); }, 20, 20, 3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storetest::FreshSession();
    const TopoDS_Shape shape = c.make();
    ASSERT_FALSE(shape.IsNull());
    const Tag body = occttest::ShapeIntoStore(shape, false);
    ASSERT_NE(body, 0);
    TagList faces;
    for (Tag f : HoleFaces(body, c.x, c.y, c.r)) {
      const store::Face* face = store::TheSession().Get<store::Face>(f);
      const store::SurfaceEnt* se = store::TheSession().Get<store::SurfaceEnt>(face->surface);
      if (!c.wall_only || se->cls == PK_CLASS_cyl) faces.push_back(f);
    }
    ASSERT_FALSE(faces.empty());
    const std::vector<store::Record> before = deletetest::Snapshot(body);
    const long runs = ops::deleting::FaceHealingRuns();
    const PK_ERROR_code_t e = deletetest::DeleteWithHealing(faces);
    if (c.refused) {
      EXPECT_NE(e, PK_ERROR_no_errors);
      EXPECT_EQ(ops::deleting::FaceHealingRuns(), runs);
      EXPECT_TRUE(deletetest::Snapshot(body) == before);
      // OCCT's own defeaturing of the same faces gives the site back.
      const double volume = Volume(body);
      const Defeatured occt = OcctDefeaturing(body, faces);
      EXPECT_TRUE(!occt.done || !occt.valid || std::abs(occt.volume - volume) <= 1e-6 * volume)
          << "OCCT's defeaturing filled the bore";
    } else {
      EXPECT_EQ(e, PK_ERROR_no_errors);
      EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
    }
  }
}

// A counterbore's wall and floor taken out while the round between them stays is refused before any
// run of the modeller, the body left as it was: the round lies within the wall's radius and the wall's
// opening, its own, would bury it filled. OCCT's own defeaturing of the same faces gives the site back.
// On the B-surface copy the rule does not judge, and the healing answers.
TEST(DeleteOpenings, AStepWhoseRoundStaysIsRefusedAtOnce) {
  const std::vector<StepSpec> cases = {{20, 20, 6, 4, 3, -1, 0, 1}, {30, 20, 4, 3, 1.5, 5, 0, 0.75}};
  for (const StepSpec& c : cases)
    for (bool nurbs : {false, true}) {
      SCOPED_TRACE(std::string("counterbore of radius ") + std::to_string(c.R) + (nurbs ? " (B-surface copy)" : ""));
      storetest::FreshSession();
      const TopoDS_Shape shape = SteppedPlate({c});
      ASSERT_FALSE(shape.IsNull());
      const Tag body = occttest::ShapeIntoStore(shape, nurbs);
      ASSERT_NE(body, 0);
      // The step's faces but its round: the wall reaches the top, the floor lies at its depth.
      TagList faces;
      for (Tag f : StepFaces(body, c)) {
        PK_BOX_t box{};
        if (PK_TOPOL_find_box(f, &box) != PK_ERROR_no_errors) continue;
        const bool wall = box.coord[5] > 10 - 1e-6 && box.coord[3] - box.coord[0] > 1e-6;
        const bool floor = box.coord[5] - box.coord[2] < 1e-6;
        if (wall || floor) faces.push_back(f);
      }
      ASSERT_EQ(faces.size(), 2u);
      const double volume = Volume(body);
      if (!nurbs) {
        const Defeatured occt = OcctDefeaturing(body, faces);
        EXPECT_TRUE(!occt.done || !occt.valid || std::abs(occt.volume - volume) <= 1e-6 * volume)
            << "OCCT gives the site back";
      }
      const std::vector<store::Record> before = deletetest::Snapshot(body);
      const long runs = ops::deleting::FaceHealingRuns();
      const PK_ERROR_code_t e = deletetest::DeleteWithHealing(faces);
      if (!nurbs) {
        EXPECT_NE(e, PK_ERROR_no_errors);
        EXPECT_EQ(ops::deleting::FaceHealingRuns(), runs);
      } else {
        EXPECT_GT(ops::deleting::FaceHealingRuns(), runs) << "handed to the healing";
      }
      if (e != PK_ERROR_no_errors) {
        EXPECT_TRUE(deletetest::Snapshot(body) == before);
      }
      EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
    }
}

}  // namespace
}  // namespace kivu::pk::openingstest

namespace kivu::pk::openingstest {
namespace {

// ---- A healed body the store cannot hold ------------------------------------------------------------
// The plate [0, 60] x [0, 40] x [0, 10] with a round boss of radius 8 and height 5 on it about (30, 20),
// and a blind hole of radius 3 about (36, 20) from the boss's top down to z = 12, which breaks out
// through the boss's wall. The healing grows the boss's top and wall back over the opening.
TopoDS_Shape HoleThroughABossWall() {
  BRepAlgoAPI_Fuse fuse(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 60, 40, 10).Shape(), Cylinder(30, 20, 10, 8, 5));
  if (!fuse.IsDone()) return {};
  return Cut(fuse.Shape(), Cylinder(36, 20, 12, 3, 4));
}

// Whatever the healing makes of the opening, the body the call leaves can be measured and checks clean:
// healed as OCCT heals it, or, where the store cannot hold the face the healing grew (the B-surface
// copy's wall, whose healed loop winds round it without meeting its seam), refused with the body as it was.
TEST(DeleteOpenings, AHealedBodyTheStoreCannotHoldIsRefusedAndTheBodyKept) {
  for (bool nurbs : {false, true}) {
    SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
    storetest::FreshSession();
    const Tag body = occttest::ShapeIntoStore(HoleThroughABossWall(), nurbs);
    ASSERT_NE(body, 0);
    const Defeatured occt = OcctDefeaturing(body, HoleFaces(body, 36, 20, 3));
    ASSERT_TRUE(occt.done);
    const double before = Volume(body);
    ASSERT_GT(before, 0.0);
    const std::set<Tag> faces = FacesOf(body);
    const TagList holes = HoleFaces(body, 36, 20, 3);
    ASSERT_FALSE(holes.empty());
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    PK_local_check_t* checks = nullptr;
    const PK_ERROR_code_t e = PK_FACE_delete(static_cast<int>(holes.size()), holes.data(), PK_FACE_heal_yes_c,
                                             PK_LOGICAL_true, PK_LOGICAL_false, &n, &bodies, &checks);
    PK_MEMORY_free(bodies);
    PK_MEMORY_free(checks);
    if (!nurbs) {
      ASSERT_EQ(e, PK_ERROR_no_errors);
      EXPECT_EQ(static_cast<int>(FacesOf(body).size()), occt.faces);
      EXPECT_NEAR(Volume(body), occt.volume, 1e-6 * occt.volume);
    } else if (e != PK_ERROR_no_errors) {
      EXPECT_EQ(FacesOf(body), faces);
      EXPECT_NEAR(Volume(body), before, 1e-9 * before);
    } else {
      EXPECT_NEAR(Volume(body), occt.volume, 1e-6 * occt.volume);
    }
    EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
    EXPECT_EQ(store::CheckBodyStructure(store::TheSession(), body), "");
  }
}

}  // namespace
}  // namespace kivu::pk::openingstest
