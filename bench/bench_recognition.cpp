// Feature recognition beside OCCT's own read of the same file: the automatic recognition process,
// run through the feature-model manager with the options' defaults exactly as `kivu-part recognize`
// runs it, on the project's STEP parts and the first MFCAD parts, each as it is and as a copy with
// every face converted to NURBS (as many CAD exports are). Per part, in the same process:
//   - faces, features:     the faces of the bodies recognized and the features the run describes;
//   - recognize_s:         the whole run (the store's read of the file included, as the command does);
//   - import_ms:           the store's read of the file alone, for scale;
//   - occt_read_ms:        OCCT's read and transfer of the file;
//   - recognize_over_read: recognize_s over OCCT's read;
//   - blend_features, blends_s, blends_over_read: the same run with only the chamfer and fillet
//                          families switched on;
//   - cfl_blends, cfl_ms, cfl_over_read: blend recognition alone on the bodies the store read (the
//                          whole-body chamfer and fillet run and chain building over its blends),
//                          its blends and chains freed after the clock stops.
// BM_Medians prints the median of each ratio over the parts that have it.
//
// Run: build-release/bench/bench_recognition. KIVU_DATA_DIR locates the parts; KIVU_MFCAD_LIMIT=n
// takes the first n MFCAD parts (default 10).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchParts.h"
#include "BenchRecognize.h"
#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "featuremodel/CflRecords.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "pk/ops/OcctReference.h"
#include "pk/xt/StepImport.h"
#include "recognize/RecognizeCommand.h"

namespace {

using namespace kivu::bench;

const std::vector<PartFile>& Parts() {
  static const std::vector<PartFile> parts = PartsAndNurbsCopies("recognition", 10);
  return parts;
}

struct Run {
  bool ok = false;
  std::string message;
  double seconds = 0.0;
  int faces = 0;
  int features = 0;
};

// One recognition of the file, with the default families or only the given ones.
Run Recognize(const std::string& path, const std::vector<std::string>* families) {
  kivu::recognize::Request request;
  request.file = path;
  if (families) {
    request.families = *families;
    request.familiesGiven = true;
  }
  const auto t = Clock::now();
  const kivu::recognize::Outcome outcome = kivu::recognize::Recognize(request);
  Run run;
  run.seconds = Since(t);
  run.ok = outcome.status == 0;
  run.message = outcome.message;
  SumParts(outcome, run.faces, run.features);
  return run;
}

const std::vector<std::string>& BlendFamilies() {
  static const std::vector<std::string> families = ParsedFamilies("chamfers,fillets");
  return families;
}

struct BlendRun {
    double seconds = 0.0;
    int blends = 0;
};

// Blend recognition alone, on every body of the parts read: the whole-body chamfer and fillet run
// and chain building, as the recognition step then maps them.
BlendRun RecognizeBlends(const std::vector<PK_PART_t>& parts) {
    BlendRun run;
    for (PK_BODY_t body : kivu::pk::BodiesOfParts(parts)) {
        AQVList<CflFeature*> blends;
        AQVList<CflChain*> chains;
        const auto t = Clock::now();
        aqv_cfl_recognize_body_chamfers_fillets(body, blends, nullptr, nullptr);
        aqv_cfl_build_chains(blends, chains, nullptr);
        run.seconds += Since(t);
        run.blends += blends.GetCount();
        chains.DeleteAll();
        blends.DeleteAll();
    }
    return run;
}

void BM_Part(benchmark::State& state, const PartFile& part) {
  if (!SessionReady(state)) return;
  for (auto _ : state) {
    kivu::pk::ops::OcctStepReference ref;
    if (!MeasureOcctRead(state, part.path, ref)) return;
    std::vector<PK_PART_t> parts;
    std::string message;
    auto t = Clock::now();
    const bool imported = kivu::pk::xt::ReceiveStep(part.path, parts, message) == 0;
    const double import_s = Since(t);
    const BlendRun cfl = imported ? RecognizeBlends(parts) : BlendRun{};
    if (!parts.empty()) PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
    if (!imported) {
      state.SkipWithError(("cannot read " + part.path + ": " + message).c_str());
      return;
    }
    const Run all = Recognize(part.path, nullptr);
    if (!all.ok) {
      state.SkipWithError(("recognition failed on " + part.path + ": " + all.message).c_str());
      return;
    }
    const Run blends = Recognize(part.path, &BlendFamilies());
    if (!blends.ok) {
      state.SkipWithError(("blend recognition failed on " + part.path + ": " + blends.message).c_str());
      return;
    }

    Ratios& ratios = Collected();
    state.counters["faces"] = all.faces;
    state.counters["features"] = all.features;
    state.counters["recognize_s"] = all.seconds;
    state.counters["import_ms"] = 1e3 * import_s;
    state.counters["occt_read_ms"] = 1e3 * ref.read_seconds;
    state.counters["recognize_over_read"] = all.seconds / ref.read_seconds;
    ratios.Add("recognize_over_read", all.seconds / ref.read_seconds);
    state.counters["blend_features"] = blends.features;
    state.counters["blends_s"] = blends.seconds;
    state.counters["blends_over_read"] = blends.seconds / ref.read_seconds;
    ratios.Add("blends_over_read", blends.seconds / ref.read_seconds);
    state.counters["cfl_blends"] = cfl.blends;
    state.counters["cfl_ms"] = 1e3 * cfl.seconds;
    state.counters["cfl_over_read"] = cfl.seconds / ref.read_seconds;
    ratios.Add("cfl_over_read", cfl.seconds / ref.read_seconds);
  }
}

void BM_Medians(benchmark::State& state) { CountMedians(state); }

}  // namespace

int main(int argc, char** argv) { return RunPartBenchmarks(argc, argv, Parts, BM_Part, BM_Medians, "recognition"); }
