// The split of a plane face along curves in its plane, in the plane's coordinates, beside OCCT's
// splitter on the same face and edges in the same process: a square face and a gear outline of
// B-curves inside it (flanks, tips and roots, as a pinion's end face carries them), alone and
// crossed by lines across the face. Reports per size the median time of each and their ratio
// (plane split over the splitter). Beside it the union and the subtraction of that gear's face and a
// square across some of its teeth, computed in the plane and by OCCT's boolean in the same process
// (ratio the plane's over the boolean's).
//
// Run: build-*/bench/bench_planar_split; build it in a Release tree for real numbers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pln.hxx>

#include "pk/ops/Budget.h"
#include "pk/ops/PlanarFaceSplit.h"
#include "pk/ops/PlanarSheetBoolean.h"

namespace {

using Clock = std::chrono::steady_clock;

// The cubic Bezier B-curve from p0 to p3 by the poles p1 and p2, between the vertices given.
TopoDS_Edge Cubic(const gp_Pnt& p0, const gp_Pnt& p1, const gp_Pnt& p2, const gp_Pnt& p3, const TopoDS_Vertex& v0,
                  const TopoDS_Vertex& v3) {
  TColgp_Array1OfPnt poles(1, 4);
  poles(1) = p0, poles(2) = p1, poles(3) = p2, poles(4) = p3;
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 0.0, knots(2) = 1.0;
  TColStd_Array1OfInteger mults(1, 2);
  mults(1) = 4, mults(2) = 4;
  Handle(Geom_BSplineCurve) c = new Geom_BSplineCurve(poles, knots, mults, 3);
  return BRepBuilderAPI_MakeEdge(c, v0, v3).Edge();
}

gp_Pnt Polar(double r, double a) { return gp_Pnt(50.0 + r * std::cos(a), 50.0 + r * std::sin(a), 0.0); }

// The gear outline of `teeth` teeth about (50, 50): per tooth a rising flank, a tip, a falling flank
// and a root, each a B-curve, in one closed loop; with `lines`, lines across the face through it.
struct Case {
  TopoDS_Shape body;
  std::vector<TopoDS_Edge> edges;
};

Case MakeCase(int teeth, int lines) {
  Case c;
  const TopoDS_Face face =
      BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0),
                                                                            gp_Pnt(100, 100, 0), gp_Pnt(0, 100, 0), true)
                                                     .Wire())
          .Face();
  BRep_Builder bb;
  TopoDS_Shell shell;
  bb.MakeShell(shell);
  bb.Add(shell, face);
  c.body = shell;
  const double root = 30.0, tip = 36.0, step = 2.0 * M_PI / teeth;
  // Per tooth the angles of its root start, flank foot, tip start, tip end and falling flank's foot.
  std::vector<gp_Pnt> points;
  for (int k = 0; k < teeth; ++k) {
    const double a = k * step;
    points.push_back(Polar(root, a));
    points.push_back(Polar(tip, a + 0.3 * step));
    points.push_back(Polar(tip, a + 0.5 * step));
    points.push_back(Polar(root, a + 0.8 * step));
  }
  std::vector<TopoDS_Vertex> vertices;
  for (const gp_Pnt& p : points) vertices.push_back(BRepBuilderAPI_MakeVertex(p).Vertex());
  const size_t n = points.size();
  for (size_t k = 0; k < n; ++k) {
    const gp_Pnt &p0 = points[k], &p3 = points[(k + 1) % n];
    // Poles a third of the way along, bulged outwards a little off the chord.
    const gp_Vec d(p0, p3);
    const gp_Vec out(p0.X() + p3.X() - 100.0, p0.Y() + p3.Y() - 100.0, 0.0);
    const gp_Vec bulge = out.Normalized() * (0.08 * d.Magnitude());
    const gp_Pnt p1 = p0.Translated(d / 3.0 + bulge), p2 = p0.Translated(d * (2.0 / 3.0) + bulge);
    c.edges.push_back(Cubic(p0, p1, p2, p3, vertices[k], vertices[(k + 1) % n]));
  }
  for (int k = 0; k < lines; ++k) {
    const double y = 5.0 + 90.0 * (k + 0.37) / lines;
    c.edges.push_back(BRepBuilderAPI_MakeEdge(gp_Pnt(-5.0, y, 0.0), gp_Pnt(105.0, y, 0.0)).Edge());
  }
  return c;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_PlanarSplitOfGear(benchmark::State& state) {
  const Case c = MakeCase(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<double> planar, splitter;
  bool made = true;
  for (auto _ : state) {
    auto t0 = Clock::now();
    TopoDS_Shape out;
    opencascade::handle<BRepTools_History> history;
    made = made && kivu::pk::ops::PlanarFaceSplit(c.body, c.edges, out, history);
    auto t1 = Clock::now();
    planar.push_back(std::chrono::duration<double>(t1 - t0).count());
    BRepAlgoAPI_Splitter split;
    TopTools_ListOfShape arguments, tools;
    arguments.Append(c.body);
    for (const TopoDS_Edge& e : c.edges) tools.Append(e);
    split.SetArguments(arguments);
    split.SetTools(tools);
    split.Build();
    benchmark::DoNotOptimize(split.Shape());
    auto t2 = Clock::now();
    splitter.push_back(std::chrono::duration<double>(t2 - t1).count());
  }
  if (!made) state.SkipWithError("the plane split refused the gear");
  state.counters["plane_s"] = Median(planar);
  state.counters["splitter_s"] = Median(splitter);
  state.counters["ratio"] = Median(planar) / std::max(1e-12, Median(splitter));
}

// The gear's face of `teeth` teeth, and a square over the teeth on its right.
void GearAndSquare(int teeth, TopoDS_Shape& gear, TopoDS_Shape& square) {
  const Case c = MakeCase(teeth, 0);
  BRepBuilderAPI_MakeWire wire;
  for (const TopoDS_Edge& e : c.edges) wire.Add(e);
  gear = BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), wire.Wire(), true).Face();
  square = BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), BRepBuilderAPI_MakePolygon(gp_Pnt(75, 45, 0), gp_Pnt(95, 45, 0),
                                                                                   gp_Pnt(95, 55, 0), gp_Pnt(75, 55, 0),
                                                                                   true)
                                                          .Wire())
               .Face();
}

// range(0) teeth, range(1) 0 for the union, 1 for the subtraction.
void BM_PlanarSheetBooleanOfGear(benchmark::State& state) {
  TopoDS_Shape gear, square;
  GearAndSquare(static_cast<int>(state.range(0)), gear, square);
  const bool subtract = state.range(1) != 0;
  TopTools_ListOfShape tools;
  tools.Append(square);
  std::vector<double> planar, boolean;
  bool made = true;
  for (auto _ : state) {
    auto t0 = Clock::now();
    kivu::pk::ops::OperationBudget budget("benchmark");
    kivu::pk::ops::PlanarUnion out;
    made = made && (subtract ? kivu::pk::ops::PlanarSheetSubtraction(gear, tools, budget, out)
                             : kivu::pk::ops::PlanarSheetUnion(gear, tools, budget, out));
    auto t1 = Clock::now();
    planar.push_back(std::chrono::duration<double>(t1 - t0).count());
    if (subtract) {
      BRepAlgoAPI_Cut cut(gear, square);
      benchmark::DoNotOptimize(cut.Shape());
    } else {
      BRepAlgoAPI_Fuse fuse(gear, square);
      benchmark::DoNotOptimize(fuse.Shape());
    }
    auto t2 = Clock::now();
    boolean.push_back(std::chrono::duration<double>(t2 - t1).count());
  }
  if (!made) state.SkipWithError("the plane refused the boolean");
  state.counters["plane_s"] = Median(planar);
  state.counters["boolean_s"] = Median(boolean);
  state.counters["ratio"] = Median(planar) / std::max(1e-12, Median(boolean));
}

}  // namespace

BENCHMARK(BM_PlanarSheetBooleanOfGear)
    ->Args({12, 0})
    ->Args({12, 1})
    ->Args({48, 0})
    ->Args({48, 1})
    ->Args({120, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK(BM_PlanarSplitOfGear)
    ->Args({12, 0})
    ->Args({12, 4})
    ->Args({48, 0})
    ->Args({48, 8})
    ->Args({120, 0})
    ->Args({120, 16})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK_MAIN();
