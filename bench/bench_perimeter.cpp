// The cost of the perimeter and open-profile step (face projection) on the STEP parts that commercial
// CAD systems exported (data/step-real): the recognition of every family beside the same run without
// `perimeter-features`, in the same process, the file's read included in both.
// Per part:
//   - features, features_without: the features each run describes;
//   - every_s, without_s:          the two runs;
//   - every_over_without:          every_s over without_s (the goal: at most 1.3 on every part).
// BM_Medians prints the ratio's median and its largest value over the parts.
//
// Run: build-release/bench/bench_perimeter. KIVU_DATA_DIR locates the parts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchParts.h"
#include "BenchRecognize.h"
#include "recognize/RecognizeCommand.h"

namespace {

using namespace kivu::bench;

const char* const kEveryFamily =
    "holes,compound-holes,pockets,filleted-pockets,generic-milling,c-axis,patterns,chamfers,fillets,edge-features,"
    "perimeter-features";
const char* const kWithoutPerimeter =
    "holes,compound-holes,pockets,filleted-pockets,generic-milling,c-axis,patterns,chamfers,fillets,edge-features";

const std::vector<PartFile>& Parts() {
  static const std::vector<PartFile> parts = [] {
    std::vector<PartFile> out;
    std::error_code ec;
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(fs::path(KIVU_DATA_DIR) / "step-real", ec)) {
      std::string ext = e.path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (ext == ".step" || ext == ".stp") files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) out.push_back({fs::path(f).stem().string(), f});
    return out;
  }();
  return parts;
}

// One recognize run of the file with the families; false, with the run skipped, when it fails.
bool Run(benchmark::State& state, const PartFile& part, const char* families, double& seconds, int& features) {
  kivu::recognize::Request request;
  request.file = part.path;
  request.families = ParsedFamilies(families);
  request.familiesGiven = true;
  const auto t = Clock::now();
  const kivu::recognize::Outcome outcome = kivu::recognize::Recognize(request);
  seconds = Since(t);
  if (outcome.status != 0) {
    state.SkipWithError(("recognition failed on " + part.path + ": " + outcome.message).c_str());
    return false;
  }
  int faces = 0;
  features = 0;
  SumParts(outcome, faces, features);
  return true;
}

void BM_Part(benchmark::State& state, const PartFile& part) {
  if (!SessionReady(state)) return;
  for (auto _ : state) {
    double without = 0.0, every = 0.0;
    int featuresWithout = 0, featuresEvery = 0;
    if (!Run(state, part, kWithoutPerimeter, without, featuresWithout)) return;
    if (!Run(state, part, kEveryFamily, every, featuresEvery)) return;
    state.counters["features"] = featuresEvery;
    state.counters["features_without"] = featuresWithout;
    state.counters["every_s"] = every;
    state.counters["without_s"] = without;
    state.counters["every_over_without"] = every / without;
    Collected().Add("every_over_without", every / without);
  }
}

void BM_Medians(benchmark::State& state) { CountMedians(state, true); }

}  // namespace

int main(int argc, char** argv) { return RunPartBenchmarks(argc, argv, Parts, BM_Part, BM_Medians); }
