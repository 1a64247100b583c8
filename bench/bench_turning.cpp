// The turn region build and the turn profile generator on the turned parts (data/turned), beside
// OCCT's read of the same file, and on shafts with 1, 10 and 100 grooves made here.
// Per part, in the same process:
//   - faces:                the faces of the part's solids;
//   - occt_read_ms:         OCCT's read and transfer of the file (STEPControl_Reader);
//   - regions_s, generator_s: the whole-body region build and the generator about the axis most of a
//                           solid's faces of revolution share, over all solids;
//   - regions_over_read:    regions_s over OCCT's read (the goal: below 0.3 on every part);
//   - generator_over_read:  generator_s over OCCT's read;
//   - profiles:             the solids that gave a half profile and an envelope;
//   - sections:             the solids whose envelope came from their sections (not the outline or
//                           slab bounds of their faces);
//   - regions_us_per_face, generator_us_per_face: the costs per face, for the n log n check on the
//                           grooved shafts (BM_Grooves/<n>).
//
// BM_Sweep/<part> runs the generator with its angular sweep on (bench_turning
// --benchmark_filter=BM_Sweep); BM_ThreadSweep/<turns>/<sweep> runs it on shafts threaded over 1, 4,
// 16 and 64 turns with the sweep off and on (a threaded part is not swept: both should cost the
// same), with the region build's cost per face (the faces are the same over the turns, their
// boundaries on the flanks grow with them).
//
// Run: build-release/bench/bench_turning. KIVU_DATA_DIR locates the parts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <gp_Ax1.hxx>

#include "BenchParts.h"
#include "BenchShafts.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/OcctReference.h"
#include "pk/store/Store.h"
#include "pk/xt/StepImport.h"
#include "turning/generator/TqvTurnProfileGenerator.h"
#include "turning/geometry/TurnAxisGeometry.h"
#include "turning/regions/TurnRegionEntries.h"

namespace {

using namespace kivu::bench;

// Region build and generator over the solids (with the angular sweep when asked); returns the
// faces. profiles counts the solids that gave an envelope, sections those whose envelope came from
// their sections.
int RunTurning(const std::vector<int>& bodies, double& regions, double& generator, int* profiles = nullptr,
               int sweep = 0, int* sections = nullptr) {
  int faces = 0;
  regions = generator = 0.0;
  for (int body : bodies) {
    QVPosition point;
    QVUnitVector axis;
    if (!MainAxis(body, point, axis)) continue;
    faces += QVBody(body).GetNumFaces();
    auto t = Clock::now();
    AQVList<TqvRegion*> list;
    aqv_turn_find_body_regions(body, list, point.get_coords(), axis.get_coords(), 1);
    regions += Since(t);
    aqv_turn_delete_regions(list);
    t = Clock::now();
    QVBody sheet, turned;
    {
      TqvTurnProfileGenerator g;
      g.SetSectionSweep(sweep);
      const int made = g.Generate(QVBody(body), sheet, turned, axis, point);
      if (profiles) *profiles += made;
      if (sections) *sections += g.GetRoad() == TqvTurnProfileGenerator::kSectionRoad ? 1 : 0;
    }
    generator += Since(t);
    if (sheet.GetTag()) sheet.DeleteBody();
    if (turned.GetTag()) turned.DeleteBody();
  }
  return faces;
}

const std::vector<PartFile>& Parts() {
  static const std::vector<PartFile> parts =
      WithNurbsCopies(AnyCaseStepFiles(fs::path(KIVU_DATA_DIR) / "turned"), "turned", false);
  return parts;
}

void RunPart(benchmark::State& state, const PartFile& part, int sweep) {
  if (!SessionReady(state)) return;
  for (auto _ : state) {
    kivu::pk::ops::OcctStepReference ref;
    if (!MeasureOcctRead(state, part.path, ref)) return;
    std::vector<PK_PART_t> parts;
    std::string message;
    if (kivu::pk::xt::ReceiveStep(part.path, parts, message) != PK_ERROR_no_errors) {
      state.SkipWithError(message.c_str());
      return;
    }
    std::vector<int> bodies(parts.begin(), parts.end());
    double regions = 0.0, generator = 0.0;
    int profiles = 0, sections = 0;
    const int faces = RunTurning(bodies, regions, generator, &profiles, sweep, &sections);
    DeleteParts(parts);
    state.counters["profiles"] = profiles;
    state.counters["sections"] = sections;
    state.counters["generator_us_per_face"] = 1e6 * generator / std::max(1, faces);
    state.counters["generator_over_read"] = generator / ref.read_seconds;
    state.counters["faces"] = faces;
    state.counters["occt_read_ms"] = 1e3 * ref.read_seconds;
    state.counters["regions_s"] = regions;
    state.counters["generator_s"] = generator;
    state.counters["regions_over_read"] = regions / ref.read_seconds;
    if (!sweep) Collected().Add("regions_over_read", regions / ref.read_seconds);
  }
}

void BM_Part(benchmark::State& state, const PartFile& part) { RunPart(state, part, 0); }

// The same with the angular sweep on, whose refined sections give the envelope of more parts at
// tens of times the cost.
void BM_Sweep(benchmark::State& state, const PartFile& part) { RunPart(state, part, 1); }

void BM_Medians(benchmark::State& state) { CountMedians(state, true); }

// The region build alone, on a fresh read of the part each iteration (nothing kept from the last),
// for profiling it apart from the generator: bench_turning --benchmark_filter=BM_Regions/<part>.
void BM_Regions(benchmark::State& state, const PartFile& part) {
  if (!SessionReady(state)) return;
  double regions = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<PK_PART_t> parts;
    std::string message;
    if (kivu::pk::xt::ReceiveStep(part.path, parts, message) != PK_ERROR_no_errors) {
      state.SkipWithError(message.c_str());
      return;
    }
    state.ResumeTiming();
    for (int body : parts) {
      QVPosition point;
      QVUnitVector axis;
      if (!MainAxis(body, point, axis)) continue;
      const auto t = Clock::now();
      AQVList<TqvRegion*> list;
      aqv_turn_find_body_regions(body, list, point.get_coords(), axis.get_coords(), 1);
      regions += Since(t);
      aqv_turn_delete_regions(list);
    }
    state.PauseTiming();
    DeleteParts(parts);
    state.ResumeTiming();
  }
  state.counters["regions_ms"] = 1e3 * regions / std::max<std::int64_t>(1, state.iterations());
}

void BM_Grooves(benchmark::State& state) {
  if (!SessionReady(state)) return;
  const int body = GroovedShaft(static_cast<int>(state.range(0)));
  if (!body) {
    state.SkipWithError("no shaft");
    return;
  }
  for (auto _ : state) {
    double regions = 0.0, generator = 0.0;
    const int faces = RunTurning({body}, regions, generator);
    state.counters["faces"] = faces;
    state.counters["regions_us_per_face"] = 1e6 * regions / faces;
    state.counters["generator_us_per_face"] = 1e6 * generator / faces;
  }
  int tag = body;
  PK_ENTITY_delete(1, &tag);
}

void BM_ThreadSweep(benchmark::State& state) {
  if (!SessionReady(state)) return;
  const int body = ThreadedShaft(static_cast<int>(state.range(0)), 1.0, 5.0);
  if (!body) {
    state.SkipWithError("no shaft");
    return;
  }
  for (auto _ : state) {
    double regions = 0.0, generator = 0.0;
    int profiles = 0, sections = 0;
    const int faces = RunTurning({body}, regions, generator, &profiles, static_cast<int>(state.range(1)), &sections);
    state.counters["faces"] = faces;
    state.counters["regions_us_per_face"] = 1e6 * regions / std::max(1, faces);
    state.counters["generator_s"] = generator;
    state.counters["profiles"] = profiles;
    state.counters["sections"] = sections;
  }
  int tag = body;
  PK_ENTITY_delete(1, &tag);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("BM_Grooves", BM_Grooves)->Arg(1)->Arg(10)->Arg(100)->Iterations(1)->Unit(
      benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ThreadSweep", BM_ThreadSweep)
      ->ArgsProduct({{1, 4, 16, 64}, {0, 1}})
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  RegisterPartRuns(Parts(), BM_Part, BM_Medians);
  for (const PartFile& p : Parts())
    benchmark::RegisterBenchmark(("BM_Regions/" + p.label).c_str(), BM_Regions, p)->Unit(benchmark::kMillisecond);
  for (const PartFile& p : Parts())
    benchmark::RegisterBenchmark(("BM_Sweep/" + p.label).c_str(), BM_Sweep, p)->Iterations(1)->Unit(
        benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
