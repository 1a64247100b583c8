// What the healing of one site costs on the whole solid and on the piece of the solid near it: OCCT's
// defeaturing of a site in a plate drilled with a grid of holes, run on the plate and on the plate cut
// down to a box round the site (with room for the faces next to it to grow by the length the healing
// grows them, the site's diagonal). The sites are the classes face deletion hands to the healing on
// real parts: a hole cutting its neighbour, the same hole countersunk, and two drilled holes cut by a
// slot; on grids of several sizes, as analytic plates and as their B-surface copies. Reports, per
// case, the median time of each run, the time of the cut alone, and the faces of the plate and of the
// piece; it shows how much of a site's healing is spent away from the site. It also times the healing
// of the whole plate with its top and bottom split by a circle round the site first, as face deletion
// hands them to the healing (split_ms, the split included; pk/ops/NeighbourSplit.h).
// BM_RefusedSite times the layer's judgement of sites it refuses before the healing
// (pk/ops/OpenSides.h) beside OCCT's own run on the same site: keyholes whose slot walls are rounded
// into the hole, and cross holes whose mouths run over the rings of a beaded shaft.
// BM_ConeNeighbours times the healing of a hole whose neighbours are cones (a hole between two
// countersinks, or two chamfered holes, that it cuts) on one thread and on several.
//
// Run: build-*/bench/bench_heal_site; build it in a Release tree for real numbers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepLib.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <Bnd_Box.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include "pk/ops/NeighbourSplit.h"
#include "pk/ops/OpenSides.h"

namespace {

using Clock = std::chrono::steady_clock;

// The plate [0, 6n] x [0, 6n] x [0, 10] with a through hole of radius 1 at every (6i, 6j) inside it
// and the extra tools, cut in one run.
TopoDS_Shape GridPlate(int n, const std::vector<TopoDS_Shape>& extra) {
  TopTools_ListOfShape args, tools;
  args.Append(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 6.0 * n, 6.0 * n, 10).Shape());
  for (int i = 1; i < n; ++i)
    for (int j = 1; j < n; ++j)
      tools.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(6.0 * i, 6.0 * j, -1), gp::DZ()), 1.0, 12).Shape());
  for (const TopoDS_Shape& t : extra) tools.Append(t);
  BRepAlgoAPI_Cut cut;
  cut.SetArguments(args);
  cut.SetTools(tools);
  cut.Build();
  if (!cut.IsDone()) return TopoDS_Shape();
  // The solid alone, as face deletion hands a body to the healing.
  TopExp_Explorer solid(cut.Shape(), TopAbs_SOLID);
  return solid.More() ? solid.Current() : TopoDS_Shape();
}

TopoDS_Shape Drill(double x, double y, double r) {
  return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, -1), gp::DZ()), r, 12).Shape();
}

struct Site {
  std::function<std::vector<TopoDS_Shape>()> tools;
  double x, y, h;  // the site: the faces whose boxes lie within the square of half side h about (x, y)
};

// A hole of radius 1 at (7.5, 6) cutting the grid's hole at (6, 6); countersunk 0.4 deep when asked;
// or two of the grid's holes, at (6, 6) and (12, 6), cut across by a slot 1 wide and 4 deep.
Site SiteOf(int kind) {
  switch (kind) {
    case 0:
      return {[] { return std::vector<TopoDS_Shape>{Drill(7.5, 6, 1)}; }, 7.5, 6, 1};
    case 1:
      return {[] {
                return std::vector<TopoDS_Shape>{
                    Drill(7.5, 6, 1),
                    BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(7.5, 6, 9.6), gp::DZ()), 1, 2.4, 1.4).Shape()};
              },
              7.5, 6, 1.4};
    default:
      return {[] { return std::vector<TopoDS_Shape>{BRepPrimAPI_MakeBox(gp_Pnt(4, 5.5, 6), 10, 1, 5).Shape()}; },
              9, 6, 5.01};
  }
}

Bnd_Box BoxOf(const TopoDS_Shape& s) {
  Bnd_Box b;
  BRepBndLib::Add(s, b, Standard_False);
  return b;
}

TopTools_ListOfShape SiteFaces(const TopoDS_Shape& shape, const Site& site) {
  TopTools_ListOfShape out;
  for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
    // The tight box: a B-surface's poles reach past the face.
    Bnd_Box box;
    BRepBndLib::AddOptimal(f.Current(), box, Standard_False, Standard_False);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    if (x0 > site.x - site.h - 1e-6 && x1 < site.x + site.h + 1e-6 && y0 > site.y - site.h - 1e-6 &&
        y1 < site.y + site.h + 1e-6)
      out.Append(f.Current());
  }
  return out;
}

int Faces(const TopoDS_Shape& s) {
  int n = 0;
  for (TopExp_Explorer f(s, TopAbs_FACE); f.More(); f.Next()) ++n;
  return n;
}

// The site healed; with `split`, on the shape with the large planes next to the site split round it
// first, as face deletion hands it to the healing (pk/ops/NeighbourSplit.h).
bool Defeature(const TopoDS_Shape& given, const TopTools_ListOfShape& remove, bool split = false) {
  TopoDS_Shape shape = given;
  if (split) {
    BRepTools_History history;
    std::vector<opencascade::handle<Geom_Curve>> circles;
    std::vector<gp_Pnt> points;
    std::vector<TopoDS_Shape> across_pieces;
    kivu::pk::ops::deleting::SplitLargePlanarNeighbours(shape, remove, history, circles, points, across_pieces);
  }
  BRepAlgoAPI_Defeaturing d;
  d.SetShape(shape);
  d.AddFacesToRemove(remove);
  d.SetToFillHistory(true);
  d.Build();
  return d.IsDone() && !d.HasErrors();
}

// The shape cut down to the box round the site.
TopoDS_Shape Piece(const TopoDS_Shape& shape, const TopTools_ListOfShape& remove) {
  Bnd_Box box;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) box.Add(BoxOf(it.Value()));
  box.Enlarge(1.5 * std::sqrt(box.SquareExtent()));
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  BRepAlgoAPI_Common common;
  TopTools_ListOfShape args, tools;
  args.Append(shape);
  tools.Append(BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape());
  common.SetArguments(args);
  common.SetTools(tools);
  common.SetNonDestructive(Standard_True);
  common.Build();
  return common.IsDone() && !common.HasErrors() ? common.Shape() : TopoDS_Shape();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

template <class F>
double Ms(F&& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void BM_HealSite(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const bool b_surfaces = state.range(2) != 0;
  const Site site = SiteOf(kind);
  TopoDS_Shape plate = GridPlate(n, site.tools());
  if (plate.IsNull()) {
    state.SkipWithError("the plate was not made");
    return;
  }
  if (b_surfaces) plate = BRepBuilderAPI_NurbsConvert(plate, Standard_True).Shape();
  std::vector<double> whole, cut, piece, split;
  int piece_faces = 0;
  bool healed_whole = false, healed_piece = false, healed_split = false;
  for (auto _ : state) try {
    // Each run on a copy of its own: the healing widens the tolerances of the shapes it is given.
    const TopoDS_Shape a = BRepBuilderAPI_Copy(plate).Shape();
    const TopTools_ListOfShape ra = SiteFaces(a, site);
    if (ra.IsEmpty()) {
      state.SkipWithError("the site was not found");
      return;
    }
    whole.push_back(Ms([&] { healed_whole = Defeature(a, ra); }));
    const TopoDS_Shape c = BRepBuilderAPI_Copy(plate).Shape();
    const TopTools_ListOfShape rc = SiteFaces(c, site);
    split.push_back(Ms([&] { healed_split = Defeature(c, rc, true); }));
    const TopoDS_Shape b = BRepBuilderAPI_Copy(plate).Shape();
    const TopTools_ListOfShape rb = SiteFaces(b, site);
    TopoDS_Shape p;
    cut.push_back(Ms([&] { p = Piece(b, rb); }));
    piece_faces = Faces(p);
    piece.push_back(p.IsNull() ? 0.0 : Ms([&] { healed_piece = Defeature(p, rb); }));
  } catch (const Standard_Failure& e) {
    state.SkipWithError(e.GetMessageString());
    return;
  }
  state.counters["whole_ms"] = Median(whole);
  state.counters["cut_ms"] = Median(cut);
  state.counters["piece_ms"] = Median(piece);
  state.counters["split_ms"] = Median(split);
  state.counters["healed_split"] = healed_split;
  state.counters["faces"] = Faces(plate);
  state.counters["piece_faces"] = piece_faces;
  state.counters["healed_whole"] = healed_whole;
  state.counters["healed_piece"] = healed_piece;
}

// kind (0 a hole cutting its neighbour, 1 countersunk, 2 holes cut by a slot), grid size, B-surfaces.
// The B-surface copies heal tens of times slower than the analytic plates: they run once, on the two
// smaller grids.
BENCHMARK(BM_HealSite)
    ->ArgsProduct({{0, 1, 2}, {8, 12, 16}, {0}})
    ->ArgNames({"kind", "grid", "bsurf"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_HealSite)
    ->ArgsProduct({{0, 1, 2}, {8, 12}, {1}})
    ->ArgNames({"kind", "grid", "bsurf"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);


TopoDS_Shape Cut(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  BRepAlgoAPI_Cut cut(a, b);
  return cut.IsDone() ? cut.Shape() : TopoDS_Shape();
}

// The plate [0, 60] x [0, 40] x [0, 10] with a slot [28.5, 31.5] x [20, 40] from its top down to
// z = floor and a hole of radius 2 about (30, 20): a keyhole, the slot's walls rounded into the hole by
// radius `round`. The hole is the faces within 2 of (30, 20) that are more than 3 wide.
TopoDS_Shape RoundedKeyhole(double round, double floor) {
  TopoDS_Shape s = Cut(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 60, 40, 10).Shape(),
                       BRepPrimAPI_MakeBox(gp_Pnt(28.5, 20, floor), 3, 21, 11).Shape());
  s = Cut(s, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(30, 20, -1), gp::DZ(), gp::DY()), 2, 12).Shape());
  if (s.IsNull()) return s;
  BRepFilletAPI_MakeFillet rounds(s);
  for (TopExp_Explorer ex(s, TopAbs_EDGE); ex.More(); ex.Next()) {
    const BRepAdaptor_Curve curve(TopoDS::Edge(ex.Current()));
    if (curve.GetType() != GeomAbs_Line || !curve.Line().Direction().IsParallel(gp::DZ(), 1e-9)) continue;
    const gp_Pnt p = curve.Value(curve.FirstParameter());
    if (std::abs(std::abs(p.X() - 30) - 1.5) < 1e-7 && p.Y() > 20 && p.Y() < 23) rounds.Add(round, TopoDS::Edge(ex.Current()));
  }
  rounds.Build();
  return rounds.IsDone() ? rounds.Shape() : TopoDS_Shape();
}

// The shaft of radius 5 about z, 12 long, with `rings` tori of minor radius 0.2 round it between z = 1
// and 11, crossed along y through z = 6 by a hole of radius 2.6. The hole is the faces within 2.7 of z = 6.
TopoDS_Shape BeadedShaft(int rings) {
  TopTools_ListOfShape args, tools;
  args.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), 5, 12).Shape());
  for (int i = 0; i < rings; ++i)
    tools.Append(BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(0, 0, 1 + (i + 0.5) * 10.0 / rings), gp::DZ()), 5, 0.2).Shape());
  BRepAlgoAPI_Fuse fuse;
  fuse.SetArguments(args);
  fuse.SetTools(tools);
  fuse.Build();
  if (!fuse.IsDone()) return TopoDS_Shape();
  TopExp_Explorer solid(fuse.Shape(), TopAbs_SOLID);
  if (!solid.More()) return TopoDS_Shape();
  return Cut(solid.Current(), BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, -8, 6), gp::DY()), 2.6, 16).Shape());
}

TopTools_ListOfShape HoleFaces(const TopoDS_Shape& shape, bool keyhole) {
  TopTools_ListOfShape out;
  for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
    Bnd_Box box;
    BRepBndLib::AddOptimal(f.Current(), box, Standard_False, Standard_False);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    const bool in = keyhole ? x0 > 27.9 && x1 < 32.1 && y0 > 17.9 && y1 < 22.5 && x1 - x0 > 3
                            : x0 > -2.7 && x1 < 2.7 && z0 > 3.3 && z1 < 8.7;
    if (in) out.Append(f.Current());
  }
  return out;
}

void BM_RefusedSite(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int size = static_cast<int>(state.range(1));
  const bool keyhole = kind == 0;
  const TopoDS_Shape shape = keyhole ? RoundedKeyhole(0.25 * size, size > 2 ? 5 : 0) : BeadedShaft(size);
  if (shape.IsNull()) {
    state.SkipWithError("the part was not made");
    return;
  }
  std::vector<double> judge, occt;
  bool refused = false, healed = false;
  for (auto _ : state) try {
    const TopTools_ListOfShape site = HoleFaces(shape, keyhole);
    if (site.IsEmpty()) {
      state.SkipWithError("the site was not found");
      return;
    }
    judge.push_back(Ms([&] {
      TopTools_IndexedDataMapOfShapeListOfShape map;
      TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, map);
      const kivu::pk::ops::deleting::FacesOfEdge of = [&](const TopoDS_Shape& e) { return map.Seek(e); };
      refused = keyhole ? kivu::pk::ops::deleting::SidesNeverJoin(of, site, 1e-7)
                        : kivu::pk::ops::deleting::RimTooCurved(of, site);
    }));
    const TopoDS_Shape copy = BRepBuilderAPI_Copy(shape).Shape();
    const TopTools_ListOfShape remove = HoleFaces(copy, keyhole);
    occt.push_back(Ms([&] {
      BRepAlgoAPI_Defeaturing d;
      d.SetShape(copy);
      d.AddFacesToRemove(remove);
      d.Build();
      healed = d.IsDone() && !d.HasErrors();
      for (TopTools_ListOfShape::Iterator it(remove); healed && it.More(); it.Next()) healed = d.IsDeleted(it.Value());
    }));
  } catch (const Standard_Failure& e) {
    state.SkipWithError(e.GetMessageString());
    return;
  }
  state.counters["judge_ms"] = Median(judge);
  state.counters["occt_ms"] = Median(occt);
  state.counters["judge_over_occt"] = Median(judge) / std::max(Median(occt), 1e-9);
  state.counters["refused"] = refused;
  state.counters["occt_healed"] = healed;
  state.counters["faces"] = Faces(shape);
}

// kind 0: rounded keyholes, size 2 rounds of 0.5 through the plate, 4 rounds of 1 under a slot with a
// floor; kind 1: beaded shafts of 12 and 16 rings.
BENCHMARK(BM_RefusedSite)
    ->Args({0, 2})
    ->Args({0, 4})
    ->Args({1, 12})
    ->Args({1, 16})
    ->ArgNames({"kind", "size"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The plate [0, 6n] x [0, 6n + 12] x [0, 6] with a through hole of radius 1 at every (6i, 6j) inside
// its first 6n in y, and above them, about (6n - 7, 6n + 6), a hole of radius 1 between two holes of
// radius 1.5 countersunk from the top (45 degrees, radius 3.5 at the top) 3 to either side, whose
// countersinks its rim cuts; and the middle hole's face.
TopoDS_Shape BetweenCountersinks(int n, TopTools_ListOfShape& site, bool chamfers = false) {
  TopTools_ListOfShape args, tools;
  args.Append(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 6.0 * n, 6.0 * n + 12, 6).Shape());
  for (int i = 1; i < n; ++i)
    for (int j = 1; j < n; ++j)
      tools.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(6.0 * i, 6.0 * j, -1), gp::DZ()), 1.0, 8).Shape());
  const double x = 6.0 * n - 7, y = 6.0 * n + 6;
  const double apart = chamfers ? 2.6 : 3.0, depth = chamfers ? 0.3 : 2.0;
  for (double side : {-apart, apart}) {
    tools.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x + side, y, -1), gp::DZ()), 1.5, 8).Shape());
    tools.Append(
        BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(x + side, y, 6 - depth), gp::DZ()), 1.5, 1.5 + depth, depth + 0.001).Shape());
  }
  tools.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, -1), gp::DZ()), 1.0, 8).Shape());
  BRepAlgoAPI_Cut cut;
  cut.SetArguments(args);
  cut.SetTools(tools);
  cut.Build();
  if (!cut.IsDone()) return {};
  TopExp_Explorer solid(cut.Shape(), TopAbs_SOLID);
  if (!solid.More()) return {};
  // The edges on planes get their p-curves there, as face deletion's conversion gives them: without,
  // OCCT projects them again at every question about a plane's bounds.
  for (TopExp_Explorer f(solid.Current(), TopAbs_FACE); f.More(); f.Next()) {
    const TopoDS_Face& face = TopoDS::Face(f.Current());
    if (BRepAdaptor_Surface(face, false).GetType() != GeomAbs_Plane) continue;
    TopTools_ListOfShape edges;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) edges.Append(e.Current());
    BRepLib::BuildPCurveForEdgesOnPlane(edges, face);
  }
  for (TopExp_Explorer f(solid.Current(), TopAbs_FACE); f.More(); f.Next()) {
    Bnd_Box box;
    BRepBndLib::Add(f.Current(), box);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    if (x0 > x - 1.01 && x1 < x + 1.01 && y0 > y - 1.01 && y1 < y + 1.01) site.Append(f.Current());
  }
  return solid.Current();
}

// BM_ConeNeighbours times OCCT's healing of that middle hole, whose neighbours are the two cones, on
// one thread (serial_ms) and on several (parallel_ms), the top split round the site first, as face
// deletion runs it on a body large enough
// for the threads (pk/ops/DeleteSupport.h, kParallelHealingConeNeighbours); grids of several sizes.
void BM_ConeNeighbours(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TopTools_ListOfShape probe;
  const TopoDS_Shape plate = BetweenCountersinks(n, probe, state.range(1) != 0);
  if (plate.IsNull() || probe.IsEmpty()) {
    state.SkipWithError("the plate was not made");
    return;
  }
  std::vector<double> serial, parallel;
  bool healed = true;
  auto run = [&](bool threads) {
    const TopoDS_Shape copy = BRepBuilderAPI_Copy(plate).Shape();
    TopTools_ListOfShape remove;
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(plate, TopAbs_FACE, faces);
    TopTools_IndexedMapOfShape copied;
    TopExp::MapShapes(copy, TopAbs_FACE, copied);
    for (TopTools_ListOfShape::Iterator it(probe); it.More(); it.Next())
      remove.Append(copied(faces.FindIndex(it.Value())));
    // The top split round the site first, as face deletion hands it to the healing.
    TopoDS_Shape shape = copy;
    BRepTools_History history;
    std::vector<opencascade::handle<Geom_Curve>> circles;
    std::vector<gp_Pnt> points;
    std::vector<TopoDS_Shape> across;
    kivu::pk::ops::deleting::SplitLargePlanarNeighbours(shape, remove, history, circles, points, across);
    BRepAlgoAPI_Defeaturing d;
    d.SetShape(shape);
    d.AddFacesToRemove(remove);
    d.SetRunParallel(threads);
    d.SetToFillHistory(true);
    d.Build();
    healed = healed && d.IsDone() && !d.HasErrors();
  };
  for (auto _ : state) {
    serial.push_back(Ms([&] { run(false); }));
    parallel.push_back(Ms([&] { run(true); }));
  }
  state.counters["faces"] = Faces(plate);
  state.counters["serial_ms"] = Median(serial);
  state.counters["parallel_ms"] = Median(parallel);
  state.counters["parallel_over_serial"] = Median(parallel) / std::max(Median(serial), 1e-9);
  state.counters["healed"] = healed;
}
BENCHMARK(BM_ConeNeighbours)
    ->ArgsProduct({{6, 10, 14}, {0, 1}})
    ->ArgNames({"grid", "chamfers"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
}  // namespace

BENCHMARK_MAIN();
