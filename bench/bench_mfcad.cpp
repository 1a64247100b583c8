// Import, faceting and measurement of the MFCAD parts: per part, the time to import the STEP file
// into the store, to facet it with the tables the callers read, and to measure its mass properties,
// beside OCCT's own read of the same file, with the ratio of the two read times.
//
//  - BM_MfcadPipeline: every part of the folder once per iteration; the counters are milliseconds per
//    part (import_ms, mesh_ms, measure_ms, occt_read_ms) and import_over_occt (the store's import time
//    over OCCT's read time for the same files).
//  - BM_MfcadMesh / BM_MfcadMeasure: faceting and measuring one imported part again and again.
//
// Run: build-*/bench/bench_mfcad [--benchmark_filter=...]. KIVU_DATA_DIR locates the parts;
// KIVU_MFCAD_LIMIT=n takes only the first n files.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchParts.h"
#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"
#include "pk/api/pk_part_report.h"
#include "pk/ops/OcctReference.h"
#include "pk/xt/StepImport.h"

namespace {

using kivu::bench::DeleteParts;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

const std::vector<std::string>& Parts() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> out;
    const fs::path dir = fs::path(KIVU_DATA_DIR) / "mfcad";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
      if (e.path().extension() == ".step" || e.path().extension() == ".stp") out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    if (const char* limit = std::getenv("KIVU_MFCAD_LIMIT")) {
      const size_t n = static_cast<size_t>(std::max(0, std::atoi(limit)));
      if (n < out.size()) out.resize(n);
    }
    return out;
  }();
  return files;
}

// The faceting the face wrapper asks for: standard tables, improved quality.
bool Mesh(PK_BODY_t body) {
  PK_TOPOL_facet_2_o_t o;
  PK_TOPOL_facet_2_o_m(o);
  o.control.quality = PK_facet_quality_improved_c;
  o.choice.facet_fin = o.choice.fin_data = o.choice.data_point_idx = o.choice.data_normal_idx = o.choice.point_vec =
      o.choice.normal_vec = o.choice.facet_face = PK_LOGICAL_true;
  PK_TOPOL_facet_2_r_t r{};
  const bool ok = PK_TOPOL_facet_2(1, &body, nullptr, &o, &r) == 0;
  PK_TOPOL_facet_2_r_f(&r);
  return ok;
}

// The mass properties the body wrapper asks for: volume, area, centre and inertia at accuracy 0.999.
bool Measure(PK_BODY_t body) {
  PK_TOPOL_eval_mass_props_o_t o;
  PK_TOPOL_eval_mass_props_o_m(o);
  double amount = 0, mass = 0, periphery = 0, inertia[9];
  PK_VECTOR_t centre;
  return PK_TOPOL_eval_mass_props(1, &body, 0.999, &o, &amount, &mass, &centre, inertia, &periphery) == 0;
}

void BM_MfcadPipeline(benchmark::State& state) {
  if (!kivu::pk::EnsureSession().ok() || Parts().empty()) {
    state.SkipWithError("no session or no MFCAD parts");
    return;
  }
  double import_s = 0, mesh_s = 0, measure_s = 0, occt_s = 0;
  long parts_done = 0, failures = 0;
  for (auto _ : state) {
    for (const std::string& file : Parts()) {
      const kivu::pk::ops::OcctStepReference ref = kivu::pk::ops::MeasureStepWithOcct(file);
      occt_s += ref.read_seconds;
      std::vector<PK_PART_t> parts;
      std::string message;
      const auto t0 = Clock::now();
      const bool imported = kivu::pk::xt::ReceiveStep(file, parts, message) == 0;
      const auto t1 = Clock::now();
      bool ok = imported;
      for (PK_BODY_t b : parts) ok = Mesh(b) && ok;
      const auto t2 = Clock::now();
      for (PK_BODY_t b : parts) ok = Measure(b) && ok;
      const auto t3 = Clock::now();
      import_s += Seconds(t0, t1);
      mesh_s += Seconds(t1, t2);
      measure_s += Seconds(t2, t3);
      if (!ok || !ref.ok) ++failures;
      ++parts_done;
      DeleteParts(parts);
    }
  }
  const double n = static_cast<double>(std::max(1L, parts_done));
  state.counters["parts"] = static_cast<double>(Parts().size());
  state.counters["failures"] = static_cast<double>(failures);
  state.counters["import_ms"] = 1e3 * import_s / n;
  state.counters["mesh_ms"] = 1e3 * mesh_s / n;
  state.counters["measure_ms"] = 1e3 * measure_s / n;
  state.counters["occt_read_ms"] = 1e3 * occt_s / n;
  state.counters["import_over_occt"] = occt_s > 0 ? import_s / occt_s : 0.0;
}
BENCHMARK(BM_MfcadPipeline)->Iterations(1)->Unit(benchmark::kMillisecond);

// One imported part (the first of the folder), faceted or measured repeatedly.
template <bool (*Step)(PK_BODY_t)>
void BM_MfcadRepeat(benchmark::State& state) {
  if (!kivu::pk::EnsureSession().ok() || Parts().empty()) {
    state.SkipWithError("no session or no MFCAD parts");
    return;
  }
  std::vector<PK_PART_t> parts;
  std::string message;
  if (kivu::pk::xt::ReceiveStep(Parts().front(), parts, message) != 0 || parts.empty()) {
    state.SkipWithError(message.c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(Step(parts.front()));
  DeleteParts(parts);
}
BENCHMARK_TEMPLATE(BM_MfcadRepeat, Mesh)->Name("BM_MfcadMesh")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MfcadRepeat, Measure)->Name("BM_MfcadMeasure")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
