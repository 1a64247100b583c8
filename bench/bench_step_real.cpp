// Recognition of the STEP parts that commercial CAD systems exported (data/step-real, data/turned), beside OCCT's
// own read of the same file, each part as it is and as a copy with every face converted to NURBS.
// Per part, in the same process:
//   - faces, features:      the faces of the bodies recognized and the features the run describes;
//   - occt_read_ms:         OCCT's read and transfer of the file (STEPControl_Reader);
//   - recognize_s:          the whole `kivu-part recognize` run with the default families, the store's
//                           read of the file included;
//   - recognize_over_read:  recognize_s over OCCT's read (the goal: at most 1.5 on every part, a median
//                           of at most 1.2);
//   - automatic_s:          the recognition runs of that whole run (the default families: holes and
//                           pockets with their suppression), the file's read left out;
//   - automatic_over_read:  automatic_s over OCCT's read;
//   - holes_s:              the recognition runs of the bodies with the hole families only (holes and
//                           compound holes), the file's read left out;
//   - holes_over_read:      holes_s over OCCT's read (the goal: below 0.3 on every part);
//   - every_family_s:       the whole `kivu-part recognize` run with every family named, the store's
//                           read of the file included;
//   - every_family_over_read: every_family_s over OCCT's read (the goal: below 2 on every part).
// BM_Medians prints the median of each ratio and its largest value over the parts.
//
// Run: build-release/bench/bench_step_real. KIVU_DATA_DIR locates the parts (step-real, and the real
// turned parts of turned); KIVU_STEP_REAL_NURBS=0 leaves the NURBS copies out, KIVU_STEP_REAL_TURNED=0
// the turned parts.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchParts.h"
#include "BenchRecognize.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "pk/ops/OcctReference.h"
#include "recognize/RecognizeCommand.h"

namespace {

using namespace kivu::bench;

// The real exports of step-real and the real turned parts of turned (KIVU_STEP_REAL_TURNED=0 leaves
// the turned parts out).
std::vector<std::string> RealFiles() {
  std::vector<std::string> files = AnyCaseStepFiles(fs::path(KIVU_DATA_DIR) / "step-real");
  if (EnvInt("KIVU_STEP_REAL_TURNED", 1) != 0) {
    const std::vector<std::string> turned = AnyCaseStepFiles(fs::path(KIVU_DATA_DIR) / "turned");
    files.insert(files.end(), turned.begin(), turned.end());
  }
  return files;
}

const std::vector<PartFile>& Parts() {
  static const std::vector<PartFile> parts =
      WithNurbsCopies(RealFiles(), "step-real", EnvInt("KIVU_STEP_REAL_NURBS", 1) != 0);
  return parts;
}

void BM_Part(benchmark::State& state, const PartFile& part) {
  if (!SessionReady(state)) return;
  for (auto _ : state) {
    kivu::pk::ops::OcctStepReference ref;
    if (!MeasureOcctRead(state, part.path, ref)) return;
    kivu::recognize::Request all;
    all.file = part.path;
    auto t = Clock::now();
    const kivu::recognize::Outcome whole = kivu::recognize::Recognize(all);
    const double recognize = Since(t);
    if (whole.status != 0) {
      state.SkipWithError(("recognition failed on " + part.path + ": " + whole.message).c_str());
      return;
    }
    kivu::recognize::Request holes;
    holes.file = part.path;
    holes.families = HoleFamilies();
    holes.familiesGiven = true;
    const kivu::recognize::Outcome holeRun = kivu::recognize::Recognize(holes);
    if (holeRun.status != 0) {
      state.SkipWithError(("hole recognition failed on " + part.path + ": " + holeRun.message).c_str());
      return;
    }
    kivu::recognize::Request every;
    every.file = part.path;
    every.families = kivu::recognize::FamilyNames();
    every.familiesGiven = true;
    t = Clock::now();
    const kivu::recognize::Outcome everyRun = kivu::recognize::Recognize(every);
    const double everySeconds = Since(t);
    if (everyRun.status != 0) {
      state.SkipWithError(("recognition with every family failed on " + part.path + ": " + everyRun.message).c_str());
      return;
    }
    int faces = 0, features = 0;
    SumParts(whole, faces, features);
    state.counters["faces"] = faces;
    state.counters["features"] = features;
    state.counters["occt_read_ms"] = 1e3 * ref.read_seconds;
    state.counters["recognize_s"] = recognize;
    state.counters["recognize_over_read"] = recognize / ref.read_seconds;
    state.counters["automatic_s"] = whole.recognitionSeconds;
    state.counters["automatic_over_read"] = whole.recognitionSeconds / ref.read_seconds;
    state.counters["holes_s"] = holeRun.recognitionSeconds;
    state.counters["holes_over_read"] = holeRun.recognitionSeconds / ref.read_seconds;
    state.counters["every_family_s"] = everySeconds;
    state.counters["every_family_over_read"] = everySeconds / ref.read_seconds;
    Collected().Add("recognize_over_read", recognize / ref.read_seconds);
    Collected().Add("every_family_over_read", everySeconds / ref.read_seconds);
    Collected().Add("automatic_over_read", whole.recognitionSeconds / ref.read_seconds);
    Collected().Add("holes_over_read", holeRun.recognitionSeconds / ref.read_seconds);
  }
}

void BM_Medians(benchmark::State& state) { CountMedians(state, true); }

}  // namespace

int main(int argc, char** argv) { return RunPartBenchmarks(argc, argv, Parts, BM_Part, BM_Medians, "step-real"); }
