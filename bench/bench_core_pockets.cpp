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
// Run: build-release/bench/bench_core_pockets [--benchmark_filter=...]. KIVU_DATA_DIR locates the
// parts; KIVU_STEP_REAL_TURNED=0 leaves the turned parts out; KIVU_CORE_POCKETS_EVERY=0 leaves out the
// run with every family.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchParts.h"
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

}  // namespace

int main(int argc, char** argv) { return RunPartBenchmarks(argc, argv, Parts, BM_Part, BM_Medians, "step-real"); }
