// The part graphs of the user-defined features on the STEP parts that commercial CAD systems
// exported (data/step-real), beside OCCT's own read of the same file. Per part, in the same process:
//   - faces, nodes, arcs:   the faces of the bodies read and the nodes and arcs of their part graphs;
//   - occt_read_ms:         OCCT's read and transfer of the file (STEPControl_Reader);
//   - graph_ms:             the part graphs of every body of the part (faces, values, arcs);
//   - graph_over_read:      graph_ms over OCCT's read (the goal: below 0.2 on every part);
//   - graph_cpu_ms:         the processor time of the part graphs on this thread, which a busy
//                           machine does not inflate (for comparing two builds).
// BM_Medians prints the median of the ratio and its largest value over the parts.
//
// Run: build-release/bench/bench_udf_graph. KIVU_DATA_DIR locates the parts; KIVU_STEP_REAL_NURBS=1
// adds the copies with every face converted to NURBS.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

#include "BenchParts.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "pk/ops/OcctReference.h"
#include "pk/xt/StepImport.h"
#include "udf/graph/UdfGraph.h"

namespace {

using namespace kivu::bench;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

const std::vector<PartFile>& Parts() {
  static const std::vector<PartFile> parts = WithNurbsCopies(AnyCaseStepFiles(fs::path(KIVU_DATA_DIR) / "step-real"),
                                                             "udf-graph", EnvInt("KIVU_STEP_REAL_NURBS", 0) != 0);
  return parts;
}

void BM_Part(benchmark::State& state, const PartFile& part) {
  if (!SessionReady(state)) return;
  for (auto _ : state) {
    kivu::pk::ops::OcctStepReference ref;
    if (!MeasureOcctRead(state, part.path, ref)) return;
    std::vector<PK_PART_t> parts;
    std::string message;
    if (kivu::pk::xt::ReceiveStep(part.path, parts, message) != PK_ERROR_no_errors || parts.empty()) {
      state.SkipWithError(("cannot read " + part.path + ": " + message).c_str());
      return;
    }
    int nodes = 0, arcs = 0;
    const auto t = Clock::now();
    const double cpu = ThreadSeconds();
    for (PK_BODY_t body : kivu::pk::BodiesOfParts(parts)) {
      UdfPart udfPart(body, 0);
      nodes += udfPart.GetGraph().number_of_nodes();
      arcs += udfPart.GetGraph().number_of_edges();
    }
    const double graph = Since(t);
    state.counters["graph_cpu_ms"] = 1e3 * (ThreadSeconds() - cpu);
    state.counters["faces"] = FacesOf(parts);
    state.counters["nodes"] = nodes;
    state.counters["arcs"] = arcs;
    state.counters["occt_read_ms"] = 1e3 * ref.read_seconds;
    state.counters["graph_ms"] = 1e3 * graph;
    state.counters["graph_over_read"] = graph / ref.read_seconds;
    Collected().Add("graph_over_read", graph / ref.read_seconds);
    DeleteParts(parts);
  }
}

void BM_Medians(benchmark::State& state) { CountMedians(state, true); }

}  // namespace

int main(int argc, char** argv) { return RunPartBenchmarks(argc, argv, Parts, BM_Part, BM_Medians, "udf-graph"); }
