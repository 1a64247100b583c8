// The face-deletion solver on a part of about 500 faces (a block with a 10 x 10 grid of blind
// pockets): the removal of the middle pocket (its faces deleted, the opening closed, the feature
// solid sewn and checked) beside OCCT's read of the same part from a STEP file, with their ratio
// in one run. The body is rolled back to its partition mark between iterations, outside the timing.
//
// Run: build-*/bench/bench_face_delete [--benchmark_filter=...]; build it in a Release tree for real
// numbers.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "kerdepen/SOLID/QVDeleteFaceProblem.h"
#include "pk/api/pk.h"
#include "pk/api/pk_boolean.h"
#include "pk/api/pk_part_report.h"
#include "pk/ops/OcctReference.h"
#include "pk/xt/StepImport.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

PK_BODY_t Block(double x0, double y0, double z0, double x1, double y1, double z1) {
  PK_AXIS2_sf_t f{};
  f.location.coord[0] = (x0 + x1) / 2;
  f.location.coord[1] = (y0 + y1) / 2;
  f.location.coord[2] = z0;
  f.axis.coord[2] = 1;
  f.ref_direction.coord[0] = 1;
  PK_BODY_t b = 0;
  return PK_BODY_create_solid_block(x1 - x0, y1 - y0, z1 - z0, &f, &b) == 0 ? b : 0;
}

constexpr int kGrid = 10;
constexpr double kPitch = 10.0;

// The block with its pockets; the faces of the middle pocket go to `feature`.
PK_BODY_t PocketGrid(std::vector<int>& feature) {
  const PK_BODY_t body = Block(0, 0, 0, kGrid * kPitch, kGrid * kPitch, 20);
  std::vector<PK_BODY_t> tools;
  for (int i = 0; i < kGrid; ++i)
    for (int j = 0; j < kGrid; ++j)
      tools.push_back(Block(i * kPitch + 2, j * kPitch + 2, 12, i * kPitch + 8, j * kPitch + 8, 25));
  int n = 0;
  PK_BODY_t* out = nullptr;
  if (PK_BODY_subtract_bodies(body, static_cast<int>(tools.size()), tools.data(), &n, &out) != 0 || n != 1) return 0;
  PK_MEMORY_free(out);
  const double lo = (kGrid / 2) * kPitch + 2 - 1e-6, hi = (kGrid / 2) * kPitch + 8 + 1e-6;
  QVTagList faces;
  QVBody(body).GetAllFaces(faces);
  for (int i = 0; i < faces.num_entry(); ++i) {
    const QVBox box = QVFace(faces[i]).GetBox();
    const QVPosition a = box.low(), b = box.high();
    if (a.x() > lo && b.x() < hi && a.y() > lo && b.y() < hi && a.z() > 12 - 1e-6 && !(a.z() > 20 - 1e-6))
      feature.push_back(faces[i]);
  }
  return body;
}

void BM_RemovePocket(benchmark::State& state, int verify) {
  if (!kivu::pk::EnsureSession().ok()) {
    state.SkipWithError("no session");
    return;
  }
  QVDeleteFaceInput input;
  const PK_BODY_t body = PocketGrid(input.faces);
  input.kind = verify ? 2 : 0;
  if (body == 0 || input.faces.size() != 5) {
    state.SkipWithError("cannot make the part");
    return;
  }
  const std::string path = "/tmp/kivu_bench_face_delete_" + std::to_string(getpid()) + ".step";
  std::string message;
  if (kivu::pk::xt::SendStep({body}, path, message) != 0) {
    state.SkipWithError(("cannot write the part: " + message).c_str());
    return;
  }
  const kivu::pk::ops::OcctStepReference ref = kivu::pk::ops::MeasureStepWithOcct(path, false);
  unlink(path.c_str());
  if (!ref.ok || ref.read_seconds <= 0) {
    state.SkipWithError("OCCT cannot read the part");
    return;
  }
  int nFaces = 0;
  PK_FACE_t* faces = nullptr;
  PK_BODY_ask_faces(body, &nFaces, &faces);
  PK_MEMORY_free(faces);
  PK_PARTITION_t partition = 0;
  PK_ENTITY_ask_partition(body, &partition);
  QVDeleteFaceOptions options;
  options.verifyResult = verify;
  double solve_s = 0;
  long runs = 0, failures = 0;
  for (auto _ : state) {
    PK_PMARK_t mark = 0;
    PK_PARTITION_make_pmark(partition, &mark);
    QVDeleteFaceProblem problem;
    QVBody solid;
    const auto t = Clock::now();
    if (!problem.Solve(QVBody(body), &input, options, solid)) ++failures;
    solve_s += Since(t);
    ++runs;
    state.PauseTiming();
    int nNew = 0, nMod = 0, nDel = 0;
    PK_ENTITY_t *made = nullptr, *changed = nullptr;
    PK_ENTITY_t* gone = nullptr;
    PK_PMARK_goto(mark, &nNew, &made, &nMod, &changed, &nDel, &gone);
    PK_MEMORY_free(made);
    PK_MEMORY_free(changed);
    PK_MEMORY_free(gone);
    int nDeleted = 0;
    PK_PMARK_t* deleted = nullptr;
    PK_PMARK_delete(1, &mark, &nDeleted, &deleted);
    PK_MEMORY_free(deleted);
    state.ResumeTiming();
  }
  if (failures) state.SkipWithError("the removal failed");
  state.counters["faces"] = nFaces;
  state.counters["solve_ms"] = 1e3 * solve_s / std::max(1L, runs);
  state.counters["occt_read_ms"] = 1e3 * ref.read_seconds;
  state.counters["solve_over_occt_read"] = solve_s / std::max(1L, runs) / ref.read_seconds;
}

BENCHMARK_CAPTURE(BM_RemovePocket, verified, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RemovePocket, suppression, 0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
