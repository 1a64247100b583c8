// The p-curves of edges on surfaces of revolution: shafts turned with beads (a profile arc as a circle
// or as a B-curve), a knurl (a wavy B-curve profile) and a thread-like zigzag (a polyline B-curve),
// crossed by a through hole. A projection that never returns is given up within its budget and a
// second, the p-curve then made in closed form (a parallel's line) or interpolated through the edge's
// points inverted.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools_Modification.hxx>
#include <BRepTools_Modifier.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomConvert.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>

#include "BridgeTestSupport.h"
#include "DeleteFixtures.h"
#include "OcctFixtures.h"
#include "StoreFixtures.h"
#include "pk/bridge/Bridge.h"
#include "pk/bridge/PCurveCache.h"
#include "pk/ops/Budget.h"
#include "pk/ops/GuardedCall.h"

namespace kivu::pk {
namespace {

using bridgetest::Session;

// Puts every torus's surface of revolution of its meridian circle in its place, with the same
// parameters: what a body turned from a profile arc holds where the arc stays a spun circle.
class TorusToSpun : public BRepTools_Modification {
 public:
  Standard_Boolean NewSurface(const TopoDS_Face& f, Handle(Geom_Surface)& s, TopLoc_Location& l, Standard_Real& tol,
                              Standard_Boolean& rev_wires, Standard_Boolean& rev_face) override {
    const auto t = Handle(Geom_ToroidalSurface)::DownCast(BRep_Tool::Surface(f, l));
    if (t.IsNull()) return false;
    const gp_Ax3 a = t->Position();
    // The torus's point (R + r cos v)(x cos u + y sin u) + r sin v z turns the circle at u = 0.
    const gp_Pnt centre = a.Location().Translated(gp_Vec(a.XDirection()) * t->MajorRadius());
    const gp_Ax2 plane(centre, a.Direction().Crossed(a.XDirection()).Reversed(), a.XDirection());
    s = new Geom_SurfaceOfRevolution(new Geom_Circle(plane, t->MinorRadius()), a.Axis());
    tol = BRep_Tool::Tolerance(f);
    rev_wires = rev_face = false;
    return true;
  }
  Standard_Boolean NewCurve(const TopoDS_Edge&, Handle(Geom_Curve)&, TopLoc_Location&, Standard_Real&) override {
    return false;
  }
  Standard_Boolean NewPoint(const TopoDS_Vertex&, gp_Pnt&, Standard_Real&) override { return false; }
  Standard_Boolean NewCurve2d(const TopoDS_Edge&, const TopoDS_Face&, const TopoDS_Edge&, const TopoDS_Face&,
                              Handle(Geom2d_Curve)&, Standard_Real&) override {
    return false;
  }
  Standard_Boolean NewParameter(const TopoDS_Vertex&, const TopoDS_Edge&, Standard_Real&, Standard_Real&) override {
    return false;
  }
  GeomAbs_Shape Continuity(const TopoDS_Edge& e, const TopoDS_Face& f1, const TopoDS_Face& f2, const TopoDS_Edge&,
                           const TopoDS_Face&, const TopoDS_Face&) override {
    return BRep_Tool::Continuity(e, f1, f2);
  }
};

enum class Profile { kBeadArcs, kBeadBCurves, kKnurl, kThread };

// A shaft of radius 10 on the z axis turned from a profile of lines and, on its side, `beads` arcs
// bulging 0.8 out (pitch 3), or a knurl (three waves of 0.1 over z 2..5, one B-curve) or a
// thread-like zigzag (twelve teeth of 0.6 over z 2..8, one polyline B-curve); when `crossed`, crossed
// along x, off the axis by 0.5, by a hole of radius 2.5 through its middle, so that the hole's rims cross
// the spun faces (by one of radius 2 beside the knurl).
TopoDS_Shape SpunShaft(Profile kind, int beads, bool crossed = true) {
  const double r = 10.0;
  const double len = kind == Profile::kBeadArcs || kind == Profile::kBeadBCurves ? beads * 3.0 + 4.0 : 10.0;
  BRepBuilderAPI_MakeWire wire;
  auto add = [&](const TopoDS_Edge& e) { wire.Add(e); };
  auto line = [&](double r0, double z0, double r1, double z1) {
    add(BRepBuilderAPI_MakeEdge(gp_Pnt(r0, 0, z0), gp_Pnt(r1, 0, z1)).Edge());
  };
  line(0, 0, r, 0);
  line(r, 0, r, 2);
  double z = 2.0;
  if (kind == Profile::kBeadArcs || kind == Profile::kBeadBCurves) {
    for (int i = 0; i < beads; ++i, z += 3.0) {
      const Handle(Geom_TrimmedCurve) arc =
          GC_MakeArcOfCircle(gp_Pnt(r, 0, z), gp_Pnt(r + 0.8, 0, z + 1), gp_Pnt(r, 0, z + 2)).Value();
      add(kind == Profile::kBeadArcs ? BRepBuilderAPI_MakeEdge(arc).Edge()
                                     : BRepBuilderAPI_MakeEdge(GeomConvert::CurveToBSplineCurve(arc)).Edge());
      line(r, z + 2, r, z + 3);
    }
  } else if (kind == Profile::kKnurl) {
    const int n = 121;
    Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, n);
    for (int i = 0; i < n; ++i) {
      const double zi = 2.0 + 3.0 * i / (n - 1);
      pts->SetValue(i + 1, gp_Pnt(r + 0.1 * std::sin(2 * M_PI * (zi - 2.0)), 0, zi));
    }
    pts->SetValue(n, gp_Pnt(r, 0, 5.0));
    GeomAPI_Interpolate fit(pts, false, 1e-9);
    fit.Perform();
    add(BRepBuilderAPI_MakeEdge(fit.Curve()).Edge());
    z = 5.0;
  } else {
    const int n = 25;
    TColgp_Array1OfPnt poles(1, n);
    TColStd_Array1OfReal knots(1, n);
    TColStd_Array1OfInteger mults(1, n);
    for (int i = 0; i < n; ++i) {
      poles.SetValue(i + 1, gp_Pnt(i % 2 ? r + 0.6 : r, 0, 2.0 + 0.25 * i));
      knots.SetValue(i + 1, i);
      mults.SetValue(i + 1, i == 0 || i + 1 == n ? 2 : 1);
    }
    add(BRepBuilderAPI_MakeEdge(Handle(Geom_Curve)(new Geom_BSplineCurve(poles, knots, mults, 1))).Edge());
    z = 8.0;
  }
  line(r, z, r, len);
  line(r, len, 0, len);
  line(0, len, 0, 0);
  TopoDS_Shape s = BRepPrimAPI_MakeRevol(BRepBuilderAPI_MakeFace(wire.Wire(), true).Face(), gp_Ax1(gp::Origin(), gp::DZ()))
                       .Shape();
  if (kind == Profile::kBeadArcs) {
    BRepTools_Modifier spun(s, new TorusToSpun);
    s = spun.ModifiedShape(s);
  }
  if (!crossed) return s;
  const bool beaded = kind == Profile::kBeadArcs || kind == Profile::kBeadBCurves;
  const double hz = beaded ? 3.0 + (beads / 2) * 3.0 : kind == Profile::kKnurl ? 7.5 : 5.0;
  const double hr = kind == Profile::kKnurl ? 2.0 : 2.5;
  const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-20, 0.5, hz), gp::DX()), hr, 40).Shape();
  return BRepAlgoAPI_Cut(s, hole).Shape();
}

double Area(const TopoDS_Shape& s) {
  GProp_GProps props;
  BRepGProp::SurfaceProperties(s, props, 1e-9);
  return props.Mass();
}

bool OnSpun(const TopoDS_Face& f) {
  return !Handle(Geom_SurfaceOfRevolution)::DownCast(BRep_Tool::Surface(f)).IsNull();
}

// What is wrong with the p-curves of the edges of the shape's faces on surfaces of revolution ("" when
// nothing): a p-curve farther from its edge than the edge's tolerance, or a parallel's that is not a
// line along u (when `parallels_as_lines`: made in closed form where OCCT's projection was given up). `spun_faces` and `parallels` count what was looked at.
std::string SpunPCurveFaults(const TopoDS_Shape& shape, bool parallels_as_lines, int& spun_faces, int& parallels) {
  spun_faces = parallels = 0;
  for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
    const TopoDS_Face& face = TopoDS::Face(fx.Current());
    if (!OnSpun(face)) continue;
    ++spun_faces;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
      if (BRep_Tool::Degenerated(edge)) continue;
      double a = 0, b = 0, pa = 0, pb = 0;
      const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, a, b);
      const Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(edge, face, pa, pb);
      if (curve.IsNull() || pc.IsNull()) return "an edge without its curves";
      const double tol = BRep_Tool::Tolerance(edge) + 1e-9;
      for (int i = 0; i <= 16; ++i) {
        const double t = a + (b - a) * i / 16.0;
        const gp_Pnt2d uv = pc->Value(t);
        if (surface->Value(uv.X(), uv.Y()).Distance(curve->Value(t)) > tol) return "a p-curve off its edge";
      }
      Handle(Geom_Curve) basis = curve;
      if (auto t = Handle(Geom_TrimmedCurve)::DownCast(basis)) basis = t->BasisCurve();
      const auto circle = Handle(Geom_Circle)::DownCast(basis);
      if (circle && circle->Axis().IsCoaxial(gp_Ax1(gp::Origin(), gp::DZ()), 1e-12, 1e-9)) {
        ++parallels;
        const auto l = Handle(Geom2d_Line)::DownCast(pc);
        if (parallels_as_lines && (l.IsNull() || std::fabs(l->Direction().Y()) > 1e-12))
          return "a parallel's p-curve is no line along u";
      }
    }
  }
  return "";
}

struct ShaftCase {
  const char* name;
  Profile kind;
  int beads;
};
const std::vector<ShaftCase>& ShaftCases() {
  static const std::vector<ShaftCase> cases = {
      {"one bead arc", Profile::kBeadArcs, 1},          {"five bead arcs", Profile::kBeadArcs, 5},
      {"twenty bead arcs", Profile::kBeadArcs, 20},     {"one bead B-curve", Profile::kBeadBCurves, 1},
      {"five bead B-curves", Profile::kBeadBCurves, 5}, {"twenty bead B-curves", Profile::kBeadBCurves, 20},
      {"knurl", Profile::kKnurl, 0},                    {"thread-like zigzag", Profile::kThread, 0},
  };
  return cases;
}

// The body made from the shaft, converted back with every p-curve made anew.
bridge::Status Converted(const TopoDS_Shape& shape, store::Tag& body, bridge::ShapeMap& map) {
  const bridge::Status in = bridge::ShapeToBody(Session(), shape, bridge::FromShapeOptions{}, body);
  if (!in.ok()) return in;
  bridge::ClearPCurves();
  return bridge::BodyToShape(Session(), body, map);
}

TEST(BridgeSpunPCurve, TurnedShaftsConvertWithEveryPCurveOnItsEdge) {
  for (const ShaftCase& c : ShaftCases()) {
    SCOPED_TRACE(c.name);
    storetest::FreshSession();
    const TopoDS_Shape shape = SpunShaft(c.kind, c.beads);
    ASSERT_FALSE(shape.IsNull());
    store::Tag body = 0;
    bridge::ShapeMap map;
    const bridge::Status st = Converted(shape, body, map);
    ASSERT_TRUE(st.ok()) << st.message;
    EXPECT_NEAR(Area(map.shape), Area(shape), 1e-6 * Area(shape));
    int spun = 0, parallels = 0;
    EXPECT_EQ(SpunPCurveFaults(map.shape, false, spun, parallels), "");
    // Every bead (knurl, zigzag) face is split by the hole or not, and has its rim circles.
    EXPECT_GE(spun, std::max(1, c.beads));
    EXPECT_GE(parallels, 2 * std::max(1, c.beads));
  }
}

// Parallels on surfaces of revolution get their lines in closed form, before any projection: a shaft
// whose spun faces are bounded by parallels only (beads turned from profile arcs, uncrossed) converts
// without one call of OCCT's projection, which on a whole circle evaluates the surface point after
// point for tens of milliseconds.
TEST(BridgeSpunPCurve, ParallelsTakeTheirLinesWithoutAProjection) {
  for (int beads : {1, 5, 20}) {
    SCOPED_TRACE(beads);
    storetest::FreshSession();
    const TopoDS_Shape shape = SpunShaft(Profile::kBeadArcs, beads, false);
    store::Tag body = 0;
    ASSERT_TRUE(bridge::ShapeToBody(Session(), shape, bridge::FromShapeOptions{}, body).ok());
    bridge::ClearPCurves();
    auto projections = std::make_shared<std::atomic<int>>(0);
    ops::SetGuardedCallHook("p-curve projection", [projections] { ++*projections; });
    bridge::ShapeMap map;
    const bridge::Status st = bridge::BodyToShape(Session(), body, map);
    ops::SetGuardedCallHook("p-curve projection", {});
    ASSERT_TRUE(st.ok()) << st.message;
    EXPECT_EQ(projections->load(), 0);
    EXPECT_TRUE(BRepCheck_Analyzer(map.shape).IsValid());
    EXPECT_NEAR(Area(map.shape), Area(shape), 1e-6 * Area(shape));
    int spun = 0, parallels = 0;
    EXPECT_EQ(SpunPCurveFaults(map.shape, true, spun, parallels), "");
    EXPECT_EQ(spun, beads);
    EXPECT_EQ(parallels, 2 * beads);
  }
}

// Holds every guarded projection until released, as a projection stuck inside OCCT would.
class StuckProjections {
 public:
  StuckProjections() : released_(std::make_shared<std::atomic<bool>>(false)) {
    auto released = released_;
    ops::SetGuardedCallHook("p-curve projection", [released] {
      while (!released->load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
  }
  ~StuckProjections() {
    released_->store(true);
    ops::SetGuardedCallHook("p-curve projection", {});
    const auto start = std::chrono::steady_clock::now();
    while (ops::AbandonedGuardedCalls() > 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

 private:
  std::shared_ptr<std::atomic<bool>> released_;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(BridgeSpunPCurve, AProjectionThatNeverReturnsIsGivenUpWithinItsBudgetAndTheFallbackRuns) {
  const double budget = 0.3;
  struct Case {
    const char* name;
    std::function<TopoDS_Shape()> shape;
  };
  const std::vector<Case> cases = {
      {"twenty bead B-curves", [] { return SpunShaft(Profile::kBeadBCurves, 20); }},
      {"twenty bead arcs", [] { return SpunShaft(Profile::kBeadArcs, 20); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storetest::FreshSession();
    const TopoDS_Shape shape = c.shape();
    store::Tag body = 0;
    ASSERT_TRUE(bridge::ShapeToBody(Session(), shape, bridge::FromShapeOptions{}, body).ok());
    const std::vector<store::Record> before = deletetest::Snapshot(body);
    bridge::ClearPCurves();
    const long fired = ops::OperationBudgetsFired();
    bridge::ShapeMap map;
    bridge::Status st;
    double seconds = 0.0;
    {
      ops::ScopedOperationBudget scoped(budget);
      StuckProjections stuck;
      const auto start = std::chrono::steady_clock::now();
      st = bridge::BodyToShape(Session(), body, map);
      seconds = SecondsSince(start);
    }
    EXPECT_LT(seconds, budget + ops::kGuardGraceSeconds + 0.5);
    EXPECT_EQ(ops::OperationBudgetsFired(), fired + 1);
    EXPECT_EQ(deletetest::Snapshot(body), before);
    ASSERT_TRUE(st.ok()) << st.message;
    EXPECT_TRUE(BRepCheck_Analyzer(map.shape).IsValid());
    EXPECT_NEAR(Area(map.shape), Area(shape), 1e-6 * Area(shape));
    int spun = 0, parallels = 0;
    EXPECT_EQ(SpunPCurveFaults(map.shape, true, spun, parallels), "");
  }
}

}  // namespace
}  // namespace kivu::pk
