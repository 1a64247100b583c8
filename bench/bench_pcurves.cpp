// Whether the curves the bridge gives edges in their faces' parameter planes slow OCCT's algorithms:
// OCCT's defeaturing of a stepped bore in a plate, run on the plate as OCCT made it and on the same
// plate after a trip through the store (the bridge's curves), both as the analytic plate and as its
// B-surface copy. Reports, per variant, the median time of each run, their ratio (bridge over OCCT)
// and the count of parameter-plane poles of each shape.
//
// Run: build-*/bench/bench_pcurves; build it in a Release tree for real numbers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax2.hxx>

#include "pk/api/pk_part_report.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/PartOps.h"

namespace {

using Clock = std::chrono::steady_clock;

// A 40 x 40 x 20 plate with a bore of radius 5 through it and a counterbore of radius 8, 5 deep.
TopoDS_Shape SteppedBore(bool b_surfaces) {
  const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 40, 40, 20).Shape();
  const TopoDS_Shape bore = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 20, -1), gp::DZ()), 5, 22).Shape();
  const TopoDS_Shape counterbore = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 20, 15), gp::DZ()), 8, 6).Shape();
  const TopoDS_Shape shape = BRepAlgoAPI_Cut(BRepAlgoAPI_Cut(plate, bore).Shape(), counterbore).Shape();
  if (!b_surfaces) return shape;
  BRepBuilderAPI_NurbsConvert convert(shape, Standard_True);
  return convert.Shape();
}

// The poles of the parameter-plane curves of every edge in every face (two for a line).
int ParameterPoles(const TopoDS_Shape& shape) {
  int n = 0;
  for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
    const TopoDS_Face& face = TopoDS::Face(f.Current());
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
      double first = 0, last = 0;
      opencascade::handle<Geom2d_Curve> c = BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Current()), face, first, last);
      if (auto trimmed = opencascade::handle<Geom2d_TrimmedCurve>::DownCast(c)) c = trimmed->BasisCurve();
      const auto spline = opencascade::handle<Geom2d_BSplineCurve>::DownCast(c);
      n += spline.IsNull() ? 2 : spline->NbPoles();
    }
  }
  return n;
}

// The faces of the bore and its counterbore: those whose centre of area lies near the bore's axis.
TopTools_ListOfShape BoreFaces(const TopoDS_Shape& shape) {
  TopTools_ListOfShape out;
  for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
    GProp_GProps p;
    BRepGProp::SurfaceProperties(f.Current(), p);
    if (std::hypot(p.CentreOfMass().X() - 20, p.CentreOfMass().Y() - 20) < 8.5) out.Append(f.Current());
  }
  return out;
}

// Seconds of one defeaturing of the bore; negative when it fails.
double Defeature(const TopoDS_Shape& shape) {
  const TopTools_ListOfShape faces = BoreFaces(shape);
  const auto t0 = Clock::now();
  BRepAlgoAPI_Defeaturing d;
  d.SetShape(shape);
  d.AddFacesToRemove(faces);
  d.SetRunParallel(false);
  d.Build();
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  return d.IsDone() ? s : -1.0;
}

void BM_DefeatureBore(benchmark::State& state, bool b_surfaces) {
  if (!kivu::pk::EnsureSession().ok()) {
    state.SkipWithError("no kernel session");
    return;
  }
  const TopoDS_Shape occt = SteppedBore(b_surfaces);
  kivu::pk::store::Session& s = kivu::pk::store::TheSession();
  kivu::pk::bridge::FromShapeOptions options;
  kivu::pk::store::Tag body = 0;
  kivu::pk::bridge::ShapeMap map;
  if (!kivu::pk::bridge::ShapeToBody(s, occt, options, body).ok() || !kivu::pk::bridge::BodyToShape(s, body, map).ok()) {
    state.SkipWithError("the plate could not go through the store");
    return;
  }
  std::vector<double> own, bridged;
  for (auto _ : state) {
    const double a = Defeature(occt), b = Defeature(map.shape);
    if (a < 0 || b < 0) {
      state.SkipWithError("the defeaturing failed");
      break;
    }
    own.push_back(a);
    bridged.push_back(b);
  }
  kivu::pk::store::DeletePart(s, body);
  if (own.empty()) return;
  std::sort(own.begin(), own.end());
  std::sort(bridged.begin(), bridged.end());
  const double a = own[own.size() / 2], b = bridged[bridged.size() / 2];
  state.counters["occt_ms"] = 1e3 * a;
  state.counters["bridge_ms"] = 1e3 * b;
  state.counters["bridge_over_occt"] = a > 0 ? b / a : 0.0;
  state.counters["occt_poles"] = ParameterPoles(occt);
  state.counters["bridge_poles"] = ParameterPoles(map.shape);
}

}  // namespace

BENCHMARK_CAPTURE(BM_DefeatureBore, analytic, false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_DefeatureBore, b_surfaces, true)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
