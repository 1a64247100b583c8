// The parse of a STEP file's text into the flat graph (pk::xt::step::StepModel) beside OCCT's load of
// the same file (STEPControl_Reader::ReadFile: its lexer, parser and entity loading, no transfer), on
// the parts that commercial CAD systems exported (data/step-real). Per part, in the same process, the
// two alternate KIVU_STEP_PARSE_REPEATS times (7 by default) and the medians are taken:
//   - instances:       the instances parsed (equal to OCCT's entity count);
//   - occt_load_ms:    OCCT's ReadFile;
//   - read_ms:         reading the file into memory;
//   - parse_ms:        parsing the text read;
//   - parse_over_occt: parse_ms over occt_load_ms;
//   - read_parse_over_occt: read_ms and parse_ms over occt_load_ms (OCCT's load reads the file too);
//   - bounds_ms:       the check of the parsed graph against the read's bounds (StepBounds.h);
//   - bounds_over_parse: bounds_ms over parse_ms.
// BM_Medians prints the median of each ratio over the parts and its largest value.
//
// Run: build-release/bench/bench_step_parse. KIVU_DATA_DIR locates the parts.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include <IFSelect_ReturnStatus.hxx>
#include <Interface_InterfaceModel.hxx>
#include <STEPControl_Reader.hxx>

#include "BenchParts.h"
#include "pk/xt/StepBounds.h"
#include "pk/xt/StepModel.h"

namespace {

using namespace kivu::bench;

const std::vector<PartFile>& Parts() {
  static const std::vector<PartFile> parts = WithNurbsCopies(AnyCaseStepFiles(fs::path(KIVU_DATA_DIR) / "step-real"),
                                                             "step-parse", false);
  return parts;
}

void BM_Part(benchmark::State& state, const PartFile& part) {
  const int repeats = std::max(1, EnvInt("KIVU_STEP_PARSE_REPEATS", 7));
  for (auto _ : state) {
    std::vector<double> occt, reads, ours, bounds;
    std::size_t instances = 0;
    for (int r = 0; r < repeats; ++r) {
      {
        const auto t = Clock::now();
        STEPControl_Reader reader;
        if (reader.ReadFile(part.path.c_str()) != IFSelect_RetDone) {
          state.SkipWithError(("OCCT cannot load " + part.path).c_str());
          return;
        }
        occt.push_back(Since(t));
      }
      const auto r0 = Clock::now();
      std::string text(static_cast<std::size_t>(fs::file_size(part.path)), '\0');
      std::ifstream(part.path, std::ios::binary).read(text.data(), static_cast<std::streamsize>(text.size()));
      reads.push_back(Since(r0));
      const auto t = Clock::now();
      kivu::pk::xt::step::StepModel model;
      std::string message;
      if (!model.Parse(text, message)) {
        state.SkipWithError(("cannot parse " + part.path + ": " + message).c_str());
        return;
      }
      ours.push_back(Since(t));
      const auto b = Clock::now();
      const auto broken = kivu::pk::xt::step::FindBrokenBound(model, text.size(), kivu::pk::xt::StepLimits());
      bounds.push_back(Since(b));
      if (broken.code) {
        state.SkipWithError(("bounds refuse " + part.path + ": " + broken.why).c_str());
        return;
      }
      instances = model.instances.size();
      benchmark::DoNotOptimize(model.values.data());
    }
    const double occt_s = Median(occt), read_s = Median(reads), parse_s = Median(ours);
    state.counters["instances"] = static_cast<double>(instances);
    state.counters["occt_load_ms"] = 1e3 * occt_s;
    state.counters["read_ms"] = 1e3 * read_s;
    state.counters["parse_ms"] = 1e3 * parse_s;
    state.counters["bounds_ms"] = 1e3 * Median(bounds);
    state.counters["bounds_over_parse"] = Median(bounds) / parse_s;
    Collected().Add("bounds_over_parse", Median(bounds) / parse_s);
    state.counters["parse_over_occt"] = parse_s / occt_s;
    Collected().Add("parse_over_occt", parse_s / occt_s);
    Collected().Add("read_parse_over_occt", (read_s + parse_s) / occt_s);
  }
}

void BM_Medians(benchmark::State& state) { CountMedians(state, true); }

}  // namespace

int main(int argc, char** argv) { return RunPartBenchmarks(argc, argv, Parts, BM_Part, BM_Medians); }
