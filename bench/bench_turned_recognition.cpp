// The turning family of the recognition command beside OCCT's own read of the same file: the
// mill-turn process over the turn regions about each body's main turning axis, as
// `kivu-part recognize --families turning` runs it, on the turned parts (data/turned) and the real
// parts (data/step-real), each also as a copy with every face converted to NURBS. Per part, in the
// same process:
//   - faces, features:     the faces of the bodies and the features the run describes;
//   - grooves:             the groove features among them;
//   - recognize_s:         the whole run (the store's read of the file included, as the command does);
//   - occt_read_ms:        OCCT's read and transfer of the file;
//   - recognize_over_read: recognize_s over OCCT's read.
// BM_Medians prints the median of the ratio over the parts, and the largest.
//
// Run: build-release/bench/bench_turned_recognition. KIVU_DATA_DIR locates the parts.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchParts.h"
#include "BenchRecognize.h"
#include "pk/ops/OcctReference.h"
#include "recognize/RecognizeCommand.h"

namespace {

using namespace kivu::bench;

const std::vector<PartFile>& Parts() {
  static const std::vector<PartFile> parts = [] {
    std::vector<std::string> files = AnyCaseStepFiles(fs::path(KIVU_DATA_DIR) / "turned");
    for (const std::string& f : AnyCaseStepFiles(fs::path(KIVU_DATA_DIR) / "step-real")) files.push_back(f);
    return WithNurbsCopies(files, "turned-recognition", true);
  }();
  return parts;
}

void BM_Part(benchmark::State& state, const PartFile& part) {
  if (!SessionReady(state)) return;
  for (auto _ : state) {
    kivu::pk::ops::OcctStepReference ref;
    if (!MeasureOcctRead(state, part.path, ref)) return;
    kivu::recognize::Request request;
    request.file = part.path;
    request.families = {kivu::recognize::kTurningFamily};
    request.familiesGiven = true;
    const auto t = Clock::now();
    const kivu::recognize::Outcome outcome = kivu::recognize::Recognize(request);
    const double seconds = Since(t);
    if (outcome.status != 0) {
      state.SkipWithError(("recognition failed on " + part.path + ": " + outcome.message).c_str());
      return;
    }
    int faces = 0, features = 0, grooves = 0;
    SumParts(outcome, faces, features);
    for (const auto& p : outcome.parts)
      for (const auto& f : p.features) grooves += f.type == 24;
    state.counters["faces"] = faces;
    state.counters["features"] = features;
    state.counters["grooves"] = grooves;
    state.counters["recognize_s"] = seconds;
    state.counters["occt_read_ms"] = 1e3 * ref.read_seconds;
    state.counters["recognize_over_read"] = seconds / ref.read_seconds;
    Collected().Add("recognize_over_read", seconds / ref.read_seconds);
  }
}

void BM_Medians(benchmark::State& state) { CountMedians(state, true); }

}  // namespace

int main(int argc, char** argv) {
  return RunPartBenchmarks(argc, argv, Parts, BM_Part, BM_Medians, "turned-recognition");
}
