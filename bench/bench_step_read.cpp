// The store's read of the STEP parts that commercial CAD systems exported (data/step-real), beside
// OCCT's own read and transfer of the same file, each part as it is and as a copy with every face
// converted to NURBS. Per part, in the same process, each read repeated and its median taken (the
// two reads alternate, so that both meet the machine in the same state):
//   - faces:           the faces of the bodies read;
//   - occt_read_ms:    OCCT's default read and transfer of the file (STEPControl_Reader, healing
//                      included);
//   - read_ms:         the store's read of the file (pk::xt::ReceiveStep: the checks, OCCT's read and
//                      transfer, the conversion into the store);
//   - read_over_occt:  read_ms over occt_read_ms;
//   - read_cpu_over_occt: the same ratio in processor time of the reading thread, which a machine
//                      busy with other work disturbs far less than the clock on the wall.
// BM_Medians prints the median of the ratio and its largest value over the parts.
//
// Run: build-release/bench/bench_step_read. KIVU_DATA_DIR locates the parts; KIVU_STEP_REAL_NURBS=0
// leaves the NURBS copies out; KIVU_STEP_READ_REPEATS sets the reads per part (3 by default).
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

#include "BenchParts.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "pk/ops/OcctReference.h"
#include "pk/xt/StepImport.h"

namespace {

using namespace kivu::bench;

// The processor time the calling thread has used, in seconds.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

const std::vector<PartFile>& Parts() {
  static const std::vector<PartFile> parts = WithNurbsCopies(AnyCaseStepFiles(fs::path(KIVU_DATA_DIR) / "step-real"),
                                                             "step-read", EnvInt("KIVU_STEP_REAL_NURBS", 1) != 0);
  return parts;
}

void BM_Part(benchmark::State& state, const PartFile& part) {
  if (!SessionReady(state)) return;
  const int repeats = std::max(1, EnvInt("KIVU_STEP_READ_REPEATS", 3));
  for (auto _ : state) {
    std::vector<double> occt, ours, occt_cpu, ours_cpu;
    int faces = 0;
    for (int r = 0; r < repeats; ++r) {
      kivu::pk::ops::OcctStepReference ref;
      if (!MeasureOcctRead(state, part.path, ref)) return;
      occt.push_back(ref.read_seconds);
      occt_cpu.push_back(ref.read_cpu_seconds);
      std::vector<PK_PART_t> parts;
      std::string message;
      const auto t = Clock::now();
      const double cpu = ThreadSeconds();
      const PK_ERROR_code_t err = kivu::pk::xt::ReceiveStep(part.path, parts, message);
      ours_cpu.push_back(ThreadSeconds() - cpu);
      ours.push_back(Since(t));
      if (err != PK_ERROR_no_errors || parts.empty()) {
        state.SkipWithError(("cannot read " + part.path + ": " + message).c_str());
        return;
      }
      faces = FacesOf(parts);
      DeleteParts(parts);
    }
    const double occt_s = Median(occt), read_s = Median(ours);
    state.counters["faces"] = faces;
    state.counters["occt_read_ms"] = 1e3 * occt_s;
    state.counters["read_ms"] = 1e3 * read_s;
    state.counters["read_over_occt"] = read_s / occt_s;
    Collected().Add("read_over_occt", read_s / occt_s);
    const double cpu_ratio = Median(ours_cpu) / Median(occt_cpu);
    state.counters["read_cpu_over_occt"] = cpu_ratio;
    Collected().Add("read_cpu_over_occt", cpu_ratio);
  }
}

void BM_Medians(benchmark::State& state) { CountMedians(state, true); }

}  // namespace

int main(int argc, char** argv) { return RunPartBenchmarks(argc, argv, Parts, BM_Part, BM_Medians, "step-read"); }
