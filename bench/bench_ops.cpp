// Modelling operations of the kernel layer beside the bare OCCT algorithm on the same shapes: per
// operation, the time of the layer's call (conversion to OCCT, the algorithm, the checks of its result
// and the conversion back into the store with tags kept) and the time of the algorithm alone, with
// their ratio in one run.
//
// Each operation registers itself with RegisterOperation: a fixture maker, the layer's call and the
// bare algorithm. BM_Operation/<name> runs the layer's call on a fresh fixture per iteration (the
// fixture is rolled back to its mark between iterations, outside the timing) and reports
// layer_ms, occt_ms and layer_over_occt.
//
// Run: build-*/bench/bench_ops [--benchmark_filter=...]; build it in a Release tree for real numbers.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "pk/api/pk.h"
#include "pk/api/pk_boolean.h"
#include "pk/api/pk_part_report.h"
#include "pk/ops/OpsReference.h"
#include "pk/ops/DeleteReference.h"
#include "pk/ops/ImprintReference.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The bodies an operation works on: the target and the other bodies it takes (tools, sheets...).
struct Fixture {
  PK_BODY_t target = 0;
  std::vector<PK_BODY_t> others;
};

struct Operation {
  std::string name;
  std::function<bool(Fixture&)> make;                    // builds the fixture in the current partition
  std::function<bool(const Fixture&)> layer;             // the layer's call (may consume the bodies)
  std::function<kivu::pk::ops::BareOcctRun(const Fixture&)> bare;  // the algorithm alone (changes nothing)
};

std::vector<Operation>& Operations() {
  static std::vector<Operation> ops;
  return ops;
}

void RegisterOperation(Operation op) { Operations().push_back(std::move(op)); }

// ---- Fixtures ------------------------------------------------------------------------------------------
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

PK_BODY_t Rod(double x, double y, double r, double z0, double z1) {
  PK_AXIS2_sf_t f{};
  f.location.coord[0] = x;
  f.location.coord[1] = y;
  f.location.coord[2] = z0;
  f.axis.coord[2] = 1;
  f.ref_direction.coord[0] = 1;
  PK_BODY_t b = 0;
  return PK_BODY_create_solid_cyl(r, z1 - z0, &f, &b) == 0 ? b : 0;
}

// A plate 100 x 100 x 10 with a 6 x 6 grid of through holes (a body of about forty faces), and a slot
// tool that cuts across a row of the holes.
bool PlateWithSlot(Fixture& fx) {
  fx.target = Block(0, 0, 0, 100, 100, 10);
  std::vector<PK_BODY_t> holes;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) holes.push_back(Rod(10 + 16 * i, 10 + 16 * j, 3, -1, 11));
  int n = 0;
  PK_BODY_t* out = nullptr;
  if (PK_BODY_subtract_bodies(fx.target, static_cast<int>(holes.size()), holes.data(), &n, &out) != 0) return false;
  PK_MEMORY_free(out);
  fx.others = {Block(5, 20, 5, 95, 30, 11)};
  return n == 1;
}

const bool kSubtractRegistered = [] {
  RegisterOperation({"subtract",
                     &PlateWithSlot,
                     [](const Fixture& fx) {
                       int n = 0;
                       PK_BODY_t* out = nullptr;
                       const bool ok = PK_BODY_subtract_bodies(fx.target, static_cast<int>(fx.others.size()),
                                                               fx.others.data(), &n, &out) == 0 && n == 1;
                       PK_MEMORY_free(out);
                       return ok;
                     },
                     [](const Fixture& fx) { return kivu::pk::ops::BareSubtract(fx.target, fx.others); }});
  return true;
}();

// ---- Face deletion and sewing ----------------------------------------------------------------------------
// The cylindrical faces of a body (the holes of the plate), in face order.
std::vector<PK_FACE_t> HoleFaces(PK_BODY_t body, size_t at_most) {
  std::vector<PK_FACE_t> out;
  int n = 0;
  PK_FACE_t* faces = nullptr;
  if (PK_BODY_ask_faces(body, &n, &faces) != 0) return out;
  for (int i = 0; i < n && out.size() < at_most; ++i) {
    PK_SURF_t surf = 0;
    PK_CLASS_t cls = 0;
    if (PK_FACE_ask_surf(faces[i], &surf) == 0 && PK_ENTITY_ask_class(surf, &cls) == 0 && cls == PK_CLASS_cyl)
      out.push_back(faces[i]);
  }
  PK_MEMORY_free(faces);
  return out;
}

// The plate with its grid of holes; a row of six holes is deleted and healed.
bool PlateWithHoles(Fixture& fx) {
  Fixture slot;
  if (!PlateWithSlot(slot)) return false;
  fx.target = slot.target;
  return HoleFaces(fx.target, 6).size() == 6;
}

// The faces of the plate with holes as one sheet each, to be sewn back into the solid.
bool PlateSheets(Fixture& fx) {
  Fixture plate;
  if (!PlateWithSlot(plate)) return false;
  int n = 0;
  PK_FACE_t* faces = nullptr;
  if (PK_BODY_ask_faces(plate.target, &n, &faces) != 0) return false;
  bool ok = true;
  for (int i = 0; i < n && ok; ++i) {
    PK_BODY_t sheet = 0;
    ok = PK_FACE_make_sheet_body(1, &faces[i], &sheet) == 0;
    fx.others.push_back(sheet);
  }
  PK_MEMORY_free(faces);
  return ok && fx.others.size() > 2;
}

const bool kFaceDeleteRegistered = [] {
  RegisterOperation({"face_delete",
                     &PlateWithHoles,
                     [](const Fixture& fx) {
                       const std::vector<PK_FACE_t> holes = HoleFaces(fx.target, 6);
                       int n = 0;
                       PK_BODY_t* bodies = nullptr;
                       PK_local_check_t* checks = nullptr;
                       const bool ok = PK_FACE_delete(static_cast<int>(holes.size()), holes.data(), PK_FACE_heal_shrink_c,
                                                      PK_LOGICAL_false, PK_LOGICAL_false, &n, &bodies, &checks) == 0 &&
                                       n == 1;
                       PK_MEMORY_free(bodies);
                       PK_MEMORY_free(checks);
                       return ok;
                     },
                     [](const Fixture& fx) { return kivu::pk::ops::BareDeleteFaces(fx.target, HoleFaces(fx.target, 6)); }});
  RegisterOperation({"sew",
                     &PlateSheets,
                     [](const Fixture& fx) {
                       int n = 0;
                       PK_BODY_t* sewn = nullptr;
                       const bool ok = PK_BODY_sew_bodies(static_cast<int>(fx.others.size()), fx.others.data(), 1e-5,
                                                          nullptr, &n, &sewn, nullptr, nullptr) == 0 && n == 1;
                       PK_MEMORY_free(sewn);
                       return ok;
                     },
                     [](const Fixture& fx) { return kivu::pk::ops::BareSew(fx.others, 1e-5); }});
  return true;
}();

// ---- Imprints ----------------------------------------------------------------------------------------------
// The faces of a body.
std::vector<PK_FACE_t> FacesOf(PK_BODY_t body) {
  int n = 0;
  PK_FACE_t* faces = nullptr;
  if (PK_BODY_ask_faces(body, &n, &faces) != 0) return {};
  std::vector<PK_FACE_t> out(faces, faces + n);
  PK_MEMORY_free(faces);
  return out;
}

// A sheet of the top face of the block [x0, x1] x [y0, y1] x [0, 10], at z = 10 facing up.
PK_BODY_t TopSheet(double x0, double y0, double x1, double y1) {
  const PK_BODY_t block = Block(x0, y0, 0, x1, y1, 10);
  if (!block) return 0;
  PK_BODY_t sheet = 0;
  for (PK_FACE_t f : FacesOf(block)) {
    PK_SURF_t surf = 0;
    PK_CLASS_t cls = 0;
    PK_PLANE_sf_t plane{};
    if (PK_FACE_ask_surf(f, &surf) != 0 || PK_ENTITY_ask_class(surf, &cls) != 0 || cls != PK_CLASS_plane ||
        PK_PLANE_ask(surf, &plane) != 0)
      continue;
    if (std::abs(plane.basis_set.axis.coord[2]) > 0.5 && plane.basis_set.location.coord[2] > 10 - 1e-9) {
      if (PK_FACE_make_sheet_body(1, &f, &sheet) != 0) sheet = 0;
      break;
    }
  }
  PK_ENTITY_delete(1, &block);
  return sheet;
}

// The target's faces imprinted with the tool's, the target alone changed.
bool ImprintFaces(PK_BODY_t target, PK_BODY_t tool) {
  const std::vector<PK_FACE_t> targets = FacesOf(target), tools = FacesOf(tool);
  PK_imprint_o_t options;
  PK_imprint_o_init(&options);
  options.imprint_tool = PK_LOGICAL_false;
  PK_imprint_r_t result{};
  if (PK_FACE_imprint_faces(static_cast<int>(targets.size()), targets.data(), static_cast<int>(tools.size()),
                            tools.data(), &options, &result) != 0)
    return false;
  const bool made = result.n_target_edges > 0;
  PK_imprint_r_f(&result);
  return made;
}

// A projection sheet as a pocket's outlines leave it: a 100 x 100 square with a 20 x 20 outline
// imprinted inside; the tool is the outline of the next pocket beside it, sharing a side with the
// first, which the splitter imprints.
bool SheetWithOutline(Fixture& fx) {
  fx.target = TopSheet(0, 0, 100, 100);
  const PK_BODY_t first = TopSheet(40, 40, 60, 60);
  if (!fx.target || !first || !ImprintFaces(fx.target, first)) return false;
  PK_ENTITY_delete(1, &first);
  fx.others = {TopSheet(60, 40, 80, 60)};
  return fx.others.front() != 0 && FacesOf(fx.target).size() == 2;
}

// A pocket's outline flush with a stretch of the projection sheet's edge, as pockets open to a
// panel's side leave them: the sheet as above, the tool the square [0, side] x [40, 40 + side] against
// its left edge x = 0 (both corners inside that edge, which is split twice).
std::function<bool(Fixture&)> SheetWithFlushOutline(double side) {
  return [side](Fixture& fx) {
    fx.target = TopSheet(0, 0, 100, 100);
    const PK_BODY_t first = TopSheet(40, 40, 60, 60);
    if (!fx.target || !first || !ImprintFaces(fx.target, first)) return false;
    PK_ENTITY_delete(1, &first);
    fx.others = {TopSheet(0, 40, side, 40 + side)};
    return fx.others.front() != 0 && FacesOf(fx.target).size() == 2;
  };
}

const bool kImprintRegistered = [] {
  RegisterOperation({"imprint_faces",
                     &SheetWithOutline,
                     [](const Fixture& fx) { return ImprintFaces(fx.target, fx.others.front()); },
                     [](const Fixture& fx) { return kivu::pk::ops::BareImprint(fx.target, fx.others.front()); }});
  for (const auto& [name, side] : {std::pair{"imprint_faces_flush_small", 0.5}, std::pair{"imprint_faces_flush", 10.0},
                                   std::pair{"imprint_faces_flush_large", 35.0}})
    RegisterOperation({name,
                       SheetWithFlushOutline(side),
                       [](const Fixture& fx) { return ImprintFaces(fx.target, fx.others.front()); },
                       [](const Fixture& fx) { return kivu::pk::ops::BareImprint(fx.target, fx.others.front()); }});
  return true;
}();

// ---- The benchmark ---------------------------------------------------------------------------------------
void BM_Operation(benchmark::State& state, const Operation* op) {
  if (!kivu::pk::EnsureSession().ok()) {
    state.SkipWithError("no kernel session");
    return;
  }
  PK_PARTITION_t partition = 0;
  PK_SESSION_ask_curr_partition(&partition);
  Fixture fx;
  if (!op->make(fx)) {
    state.SkipWithError("the fixture could not be made");
    return;
  }
  PK_PMARK_t mark = 0;
  if (PK_PARTITION_make_pmark(partition, &mark) != 0) {
    state.SkipWithError("no partition mark");
    return;
  }
  double layer = 0.0, bare = 0.0;
  int runs = 0;
  for (auto _ : state) {
    const kivu::pk::ops::BareOcctRun b = op->bare(fx);
    if (!b.ok) {
      state.SkipWithError(("the bare algorithm failed: " + b.message).c_str());
      break;
    }
    const auto t0 = Clock::now();
    const bool ok = op->layer(fx);
    const auto t1 = Clock::now();
    state.PauseTiming();
    PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("the layer's operation failed");
      break;
    }
    layer += Seconds(t0, t1);
    bare += b.seconds;
    ++runs;
  }
  PK_PMARK_delete(1, &mark, nullptr, nullptr);
  if (runs > 0) {
    state.counters["layer_ms"] = 1e3 * layer / runs;
    state.counters["occt_ms"] = 1e3 * bare / runs;
    state.counters["layer_over_occt"] = bare > 0.0 ? layer / bare : 0.0;
  }
}

}  // namespace

// Every registered operation becomes one benchmark (operations register themselves at static
// initialisation, above).
int main(int argc, char** argv) {
  for (const Operation& op : Operations())
    benchmark::RegisterBenchmark(("BM_Operation/" + op.name).c_str(), BM_Operation, &op)
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
