// The recognition core's pass of pockets, slots and bosses (the core-pockets family) on the STEP parts
// that commercial CAD systems exported (data/step-real, data/turned), beside OCCT's own read of the
// same file. Per part, in the same process:
//   - faces, features:          the faces of the bodies and the features the core-pockets run describes;
//   - occt_read_ms:             OCCT's read and transfer of the file (STEPControl_Reader);
//   - core_pockets_s:           the recognition runs with the core-pockets family alone, the file's
//                               read left out;
//   - core_pockets_over_read:   core_pockets_s over OCCT's read (the goal: at most 0.5 on every part);
//   - with_every_family_s:      the recognition runs with every family and core-pockets;
//   - with_every_family_over_read: that over OCCT's read.
// BM_Medians prints the median of each ratio and its largest value over the parts. The parts whose
// through slots the kernel once capped with stray patches (prusamini-y-carriage) and the sheet panels
// (um2-*, um3-*, one feature volume after another off a body of hundreds of faces) are the ones to watch.
//
// BM_PocketPlate/<n>/<nurbs>: a plate 6 mm thick with n blind pockets 20 x 12 mm, 3 deep, on a grid
// of 30 x 20 mm cells, made in the session and written as a STEP file (as it
// is, or with nurbs = 1 on B-surfaces): the panels' class of one feature volume after another off a
// body of many faces. Counters: faces, features; occt_read_ms (OCCT's read of the file); core_pockets_s
// (the run with the core-pockets family alone, the read left out); ms_per_pocket (flat when the pass
// grows linearly with the pockets); core_pockets_over_read.
//
// Run: build-release/bench/bench_core_pockets [--benchmark_filter=...]. KIVU_DATA_DIR locates the
// parts; KIVU_STEP_REAL_TURNED=0 leaves the turned parts out; KIVU_CORE_POCKETS_EVERY=0 leaves out the
// run with every family.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchParts.h"
#include "BenchPlates.h"
#include "BenchRecognize.h"
#include "pk/api/pk.h"
#include "pk/ops/OcctReference.h"
#include "recognize/RecognizeCommand.h"

namespace {

using namespace kivu::bench;

std::vector<std::string> RealFiles() {
  std::vector<std::string> files = AnyCaseStepFiles(fs::path(KIVU_DATA_DIR) / "step-real");
  if (EnvInt("KIVU_STEP_REAL_TURNED", 1) != 0) {
    const std::vector<std::string> turned = AnyCaseStepFiles(fs::path(KIVU_DATA_DIR) / "turned");
    files.insert(files.end(), turned.begin(), turned.end());
  }
  return files;
}

const std::vector<PartFile>& Parts() {
  static const std::vector<PartFile> parts = WithNurbsCopies(RealFiles(), "step-real", false);
  return parts;
}

void BM_Part(benchmark::State& state, const PartFile& part) {
  if (!SessionReady(state)) return;
  for (auto _ : state) {
    kivu::pk::ops::OcctStepReference ref;
    if (!MeasureOcctRead(state, part.path, ref)) return;
    kivu::recognize::Request core;
    core.file = part.path;
    core.families = ParsedFamilies("core-pockets");
    core.familiesGiven = true;
    const kivu::recognize::Outcome coreRun = kivu::recognize::Recognize(core);
    if (coreRun.status != 0) {
      state.SkipWithError(("core-pocket recognition failed on " + part.path + ": " + coreRun.message).c_str());
      return;
    }
    int faces = 0, features = 0;
    SumParts(coreRun, faces, features);
    state.counters["faces"] = faces;
    state.counters["features"] = features;
    state.counters["occt_read_ms"] = 1e3 * ref.read_seconds;
    state.counters["core_pockets_s"] = coreRun.recognitionSeconds;
    state.counters["core_pockets_over_read"] = coreRun.recognitionSeconds / ref.read_seconds;
    Collected().Add("core_pockets_over_read", coreRun.recognitionSeconds / ref.read_seconds);
    if (EnvInt("KIVU_CORE_POCKETS_EVERY", 1) == 0) continue;
    kivu::recognize::Request every;
    every.file = part.path;
    every.families = kivu::recognize::FamilyNames();
    every.families.push_back("core-pockets");
    every.familiesGiven = true;
    const kivu::recognize::Outcome everyRun = kivu::recognize::Recognize(every);
    if (everyRun.status != 0) {
      state.SkipWithError(("recognition with every family failed on " + part.path + ": " + everyRun.message).c_str());
      return;
    }
    state.counters["with_every_family_s"] = everyRun.recognitionSeconds;
    state.counters["with_every_family_over_read"] = everyRun.recognitionSeconds / ref.read_seconds;
    Collected().Add("with_every_family_over_read", everyRun.recognitionSeconds / ref.read_seconds);
  }
}

void BM_Medians(benchmark::State& state) { CountMedians(state, true); }

// The plate with n rectangular blind pockets; 0 on failure. The sizes are the session's numbers as
// they stand: OCCT's STEP writer takes them as millimetres (as the other benchmarks' plates are made),
// so the file holds a plate 6 mm thick. Sizes in metres here would write a plate of micrometres, whose
// pockets are a few tolerances deep.
PK_BODY_t MakePocketPlate(int n) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  const double cellX = 30.0, cellY = 20.0, depth = 3.0, thick = 6.0;
  PK_AXIS2_sf_t base = PlateFrame(side * cellX / 2, side * cellY / 2, 0);
  PK_BODY_t plate = PK_ENTITY_null;
  if (PK_BODY_create_solid_block(side * cellX, side * cellY, thick, &base, &plate) != PK_ERROR_no_errors) return 0;
  std::vector<PK_BODY_t> tools;
  for (int k = 0; k < n; ++k) {
    const double cx = (k % side + 0.5) * cellX, cy = (k / side + 0.5) * cellY;
    PK_AXIS2_sf_t at = PlateFrame(cx, cy, thick - depth);
    PK_BODY_t tool = PK_ENTITY_null;
    if (PK_BODY_create_solid_block(20.0, 12.0, depth + 1.0, &at, &tool) == PK_ERROR_no_errors) tools.push_back(tool);
  }
  return SubtractTools(plate, tools);
}

void BM_PocketPlate(benchmark::State& state) {
  if (!SessionReady(state)) return;
  const int pockets = static_cast<int>(state.range(0));
  const bool nurbs = state.range(1) != 0;
  const PK_BODY_t plate = MakePocketPlate(pockets);
  if (!plate) {
    state.SkipWithError("the plate could not be made");
    return;
  }
  const int faces = FaceCount(plate);
  const fs::path folder = CopyFolder("core-pockets");
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::string file =
      (folder / ("pocket-plate-" + std::to_string(pockets) + (nurbs ? "-nurbs" : "") + ".step")).string();
  std::string message;
  const bool written = kivu::pk::ops::WriteStepOfBody(plate, nurbs, file, message);
  PK_ENTITY_delete(1, &plate);
  if (!written) {
    state.SkipWithError(("the plate could not be written: " + message).c_str());
    return;
  }
  kivu::recognize::Request request;
  request.file = file;
  request.families = ParsedFamilies("core-pockets");
  request.familiesGiven = true;
  for (auto _ : state) {
    kivu::pk::ops::OcctStepReference ref;
    if (!MeasureOcctRead(state, file, ref)) break;
    const kivu::recognize::Outcome run = kivu::recognize::Recognize(request);
    if (run.status != 0) {
      state.SkipWithError(("core-pocket recognition failed on the plate: " + run.message).c_str());
      break;
    }
    int partFaces = 0, features = 0;
    SumParts(run, partFaces, features);
    state.counters["faces"] = faces;
    state.counters["features"] = features;
    state.counters["occt_read_ms"] = 1e3 * ref.read_seconds;
    state.counters["core_pockets_s"] = run.recognitionSeconds;
    state.counters["ms_per_pocket"] = 1e3 * run.recognitionSeconds / pockets;
    state.counters["core_pockets_over_read"] = run.recognitionSeconds / ref.read_seconds;
  }
  fs::remove(file, ec);
}

BENCHMARK(BM_PocketPlate)
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({100, 0})
    ->Args({1, 1})
    ->Args({10, 1})
    ->Args({100, 1})
    ->ArgNames({"pockets", "nurbs"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunPartBenchmarks(argc, argv, Parts, BM_Part, BM_Medians, "step-real"); }
