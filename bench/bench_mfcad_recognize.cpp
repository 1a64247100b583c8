// The whole `kivu-part recognize` run with every family named, on the MFCAD parts, beside OCCT's own
// read and transfer of the same STEP file in the same process. Per part:
//   - faces, features:      the faces of the bodies recognized and the features the run describes;
//   - occt_read_ms:         OCCT's read and transfer of the file (STEPControl_Reader);
//   - recognize_ms:         the whole run, the store's read of the file included, as the command runs it;
//   - recognize_over_read:  recognize_ms over occt_read_ms.
// BM_Medians prints the median of the ratio and its largest value over the parts.
//
// Run: build-release/bench/bench_mfcad_recognize [--benchmark_filter=...]. KIVU_DATA_DIR locates the
// parts; KIVU_MFCAD_LIMIT=n takes only the first n files (all by default).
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

const std::vector<std::string>& EveryFamily() {
  static const std::vector<std::string> families = kivu::recognize::FamilyNames();
  return families;
}

const std::vector<PartFile>& Parts() {
  static const std::vector<PartFile> parts = [] {
    std::vector<PartFile> out;
    for (const std::string& f : StepFiles(fs::path(KIVU_DATA_DIR) / "mfcad", EnvInt("KIVU_MFCAD_LIMIT", 100000)))
      out.push_back({fs::path(f).stem().string(), f});
    return out;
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
    request.families = EveryFamily();
    request.familiesGiven = true;
    const auto t = Clock::now();
    const kivu::recognize::Outcome outcome = kivu::recognize::Recognize(request);
    const double seconds = Since(t);
    if (!CountOutcome(state, part.path, outcome)) return;
    state.counters["occt_read_ms"] = 1e3 * ref.read_seconds;
    state.counters["recognize_ms"] = 1e3 * seconds;
    state.counters["recognize_over_read"] = seconds / ref.read_seconds;
    Collected().Add("recognize_over_read", seconds / ref.read_seconds);
  }
}

void BM_Medians(benchmark::State& state) { CountMedians(state, true); }

}  // namespace

int main(int argc, char** argv) { return RunPartBenchmarks(argc, argv, Parts, BM_Part, BM_Medians); }
