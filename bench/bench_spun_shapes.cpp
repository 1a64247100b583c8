// The conversion of turned shafts with beads on surfaces of revolution (each bead a B-curve arc turned
// about the axis) crossed by a through hole, from the store to an OCCT shape, every p-curve made anew:
// beside OCCT's own build of the same shape (the turning of the profile and the hole's cut). Reports,
// per bead count, the median times and their ratio (conversion over OCCT's build).
//
// Run: build-*/bench/bench_spun_shapes; build it in a Release tree for real numbers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>

#include "pk/bridge/Bridge.h"
#include "pk/bridge/PCurveCache.h"
#include "pk/store/Store.h"

namespace {

using Clock = std::chrono::steady_clock;

// A shaft of radius 10 on the z axis with `beads` B-curve arcs bulging 0.8 out at pitch 3, crossed along
// x by a hole of radius 2.5 through its middle, 0.5 off the axis.
TopoDS_Shape BeadShaft(int beads) {
  const double r = 10.0, len = beads * 3.0 + 4.0;
  BRepBuilderAPI_MakeWire wire;
  auto line = [&](double r0, double z0, double r1, double z1) {
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(r0, 0, z0), gp_Pnt(r1, 0, z1)).Edge());
  };
  line(0, 0, r, 0);
  line(r, 0, r, 2);
  double z = 2.0;
  for (int i = 0; i < beads; ++i, z += 3.0) {
    const Handle(Geom_TrimmedCurve) arc =
        GC_MakeArcOfCircle(gp_Pnt(r, 0, z), gp_Pnt(r + 0.8, 0, z + 1), gp_Pnt(r, 0, z + 2)).Value();
    wire.Add(BRepBuilderAPI_MakeEdge(GeomConvert::CurveToBSplineCurve(arc)).Edge());
    line(r, z + 2, r, z + 3);
  }
  line(r, z, r, len);
  line(r, len, 0, len);
  line(0, len, 0, 0);
  const TopoDS_Shape turned =
      BRepPrimAPI_MakeRevol(BRepBuilderAPI_MakeFace(wire.Wire(), true).Face(), gp_Ax1(gp::Origin(), gp::DZ())).Shape();
  const double hz = 3.0 + (beads / 2) * 3.0;
  return BRepAlgoAPI_Cut(turned, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-20, 0.5, hz), gp::DX()), 2.5, 40).Shape())
      .Shape();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_SpunShaftToShape(benchmark::State& state) {
  const int beads = static_cast<int>(state.range(0));
  kivu::pk::store::Session& session = kivu::pk::store::TheSession();
  if (!session.started()) session.Start();
  kivu::pk::store::Tag body = 0;
  if (!kivu::pk::bridge::ShapeToBody(session, BeadShaft(beads), kivu::pk::bridge::FromShapeOptions{}, body).ok()) {
    state.SkipWithError("the shaft could not be stored");
    return;
  }
  std::vector<double> occt, bridge;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const TopoDS_Shape built = BeadShaft(beads);
    benchmark::DoNotOptimize(built);
    const auto t1 = Clock::now();
    kivu::pk::bridge::ClearPCurves();
    kivu::pk::bridge::ShapeMap map;
    const bool ok = kivu::pk::bridge::BodyToShape(session, body, map).ok();
    const auto t2 = Clock::now();
    if (!ok) {
      state.SkipWithError("the conversion failed");
      return;
    }
    occt.push_back(std::chrono::duration<double>(t1 - t0).count());
    bridge.push_back(std::chrono::duration<double>(t2 - t1).count());
  }
  const double a = Median(occt), b = Median(bridge);
  state.counters["occt_build_ms"] = 1e3 * a;
  state.counters["conversion_ms"] = 1e3 * b;
  state.counters["conversion_over_occt"] = a > 0 ? b / a : 0.0;
}

}  // namespace

BENCHMARK(BM_SpunShaftToShape)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
