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
// BM_QuarterCut/<grooves>/<once> times the groove recognizer's quarter of a grooved shaft (1, 10 and
// 100 grooves): one cut by both planes through the axis (once = 1) against a cut by the first plane
// and of the half behind it by the second (once = 0); us_per_groove shows how it grows.
//
// Run: build-release/bench/bench_turned_recognition. KIVU_DATA_DIR locates the parts;
// KIVU_TURNED_NURBS=0 leaves the NURBS copies out (a quicker run, or a profile of the parts alone).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchParts.h"
#include "BenchRecognize.h"
#include "BenchShafts.h"
#include "pk/api/pk.h"
#include "pk/ops/OcctReference.h"
#include "recognize/RecognizeCommand.h"

namespace {

using namespace kivu::bench;

const std::vector<PartFile>& Parts() {
  static const std::vector<PartFile> parts = [] {
    std::vector<std::string> files = AnyCaseStepFiles(fs::path(KIVU_DATA_DIR) / "turned");
    for (const std::string& f : AnyCaseStepFiles(fs::path(KIVU_DATA_DIR) / "step-real")) files.push_back(f);
    return WithNurbsCopies(files, "turned-recognition", EnvInt("KIVU_TURNED_NURBS", 1) != 0);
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

PK_PLANE_t PlaneThroughOrigin(double nx, double ny) {
  PK_PLANE_sf_t p{};
  p.basis_set.axis.coord[0] = nx;
  p.basis_set.axis.coord[1] = ny;
  p.basis_set.ref_direction.coord[2] = 1;
  PK_PLANE_t plane = 0;
  return PK_PLANE_create(&p, &plane) == 0 ? plane : 0;
}

// The piece behind the second plane of the piece behind the first, in one cut or two; 0 when not made.
PK_BODY_t Quarter(PK_BODY_t body, PK_PLANE_t first, PK_PLANE_t second, bool once) {
  if (once) {
    PK_BODY_t quarter = 0;
    bool decided = false;
    const PK_ERROR_code_t e = kivu::pk::SectionBehindTwoPlanes(body, first, second, 1e-5, &quarter, &decided);
    return e == 0 && decided ? quarter : 0;
  }
  PK_BODY_t copy = 0;
  if (PK_ENTITY_copy(body, &copy) != 0) return 0;
  PK_section_r_t halves{}, quarters{};
  PK_BODY_t quarter = 0;
  if (PK_BODY_section_with_surf(copy, first, nullptr, &halves) == 0 && halves.n_back_bodies == 1 &&
      PK_BODY_section_with_surf(halves.back_bodies[0], second, nullptr, &quarters) == 0 &&
      quarters.n_back_bodies == 1)
    quarter = quarters.back_bodies[0];
  for (PK_section_r_t* r : {&halves, &quarters}) {
    for (int i = 0; i < r->n_front_bodies; ++i) PK_ENTITY_delete(1, &r->front_bodies[i]);
    for (int i = 0; i < r->n_back_bodies; ++i)
      if (r->back_bodies[i] != quarter) PK_ENTITY_delete(1, &r->back_bodies[i]);
    PK_section_r_f(r);
  }
  return quarter;
}

void BM_QuarterCut(benchmark::State& state) {
  if (!SessionReady(state)) return;
  const int grooves = static_cast<int>(state.range(0));
  const bool once = state.range(1) == 1;
  PK_BODY_t body = GroovedShaft(grooves);
  const PK_PLANE_t first = PlaneThroughOrigin(1, 0), second = PlaneThroughOrigin(0, 1);
  if (!body || !first || !second) {
    state.SkipWithError("no shaft");
    return;
  }
  double seconds = 0.0;
  for (auto _ : state) {
    const auto t = Clock::now();
    PK_BODY_t quarter = Quarter(body, first, second, once);
    seconds += Since(t);
    if (!quarter) {
      state.SkipWithError("no quarter");
      break;
    }
    state.PauseTiming();
    PK_ENTITY_delete(1, &quarter);
    state.ResumeTiming();
  }
  state.counters["us_per_groove"] = 1e6 * seconds / (static_cast<double>(state.iterations()) * grooves);
  PK_ENTITY_delete(1, &body);
}

BENCHMARK(BM_QuarterCut)->ArgsProduct({{1, 10, 100}, {0, 1}})->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunPartBenchmarks(argc, argv, Parts, BM_Part, BM_Medians, "turned-recognition");
}
