// Face areas of hole plates beside OCCT's integration of the same faces.
//
// BM_PlanarFaceAreas/<n>: the hole plate of n sites (BenchPlates.h: a through hole under a counterbore
// and 13 blind holes per site), the area of each of its planar faces asked once per iteration, as
// recognition asks (PK_TOPOL_eval_mass_props, one face per call, amount only); the planar faces keep
// nothing from one call to the next. Counters:
//   - faces:          the planar faces measured;
//   - layer_ms:       the calls, the median over the iterations;
//   - occt_ms:        OCCT's surface properties of the same faces on the body's OCCT shape (made
//                     beforehand, not timed), in the same process;
//   - layer_over_occt: layer_ms over occt_ms;
//   - area_rel_diff:  the relative difference of the summed areas.
//
// Run: build-*/bench/bench_mass [--benchmark_filter=...]; build it in a Release tree for real numbers.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "BenchParts.h"
#include "BenchPlates.h"
#include "pk/api/pk.h"
#include "pk/api/pk_geom.h"
#include "pk/api/pk_ops.h"
#include "pk/ops/OcctReference.h"

namespace {

using namespace kivu::bench;
using Clock = std::chrono::steady_clock;

std::vector<PK_FACE_t> PlanarFaces(PK_BODY_t body) {
  std::vector<PK_FACE_t> planar;
  int n = 0;
  PK_FACE_t* faces = nullptr;
  if (PK_BODY_ask_faces(body, &n, &faces) != PK_ERROR_no_errors) return planar;
  for (int i = 0; i < n; ++i) {
    PK_SURF_t surf = PK_ENTITY_null;
    PK_CLASS_t cls = PK_CLASS_null;
    if (PK_FACE_ask_surf(faces[i], &surf) == PK_ERROR_no_errors && PK_ENTITY_ask_class(surf, &cls) == PK_ERROR_no_errors &&
        cls == PK_CLASS_plane)
      planar.push_back(faces[i]);
  }
  PK_MEMORY_free(faces);
  return planar;
}

double FaceArea(PK_FACE_t face) {
  PK_TOPOL_eval_mass_props_o_t o;
  PK_TOPOL_eval_mass_props_o_m(o);
  o.mass = PK_mass_mass_c;
  double amount = 0, mass = 0, periphery = 0, inertia[9];
  PK_VECTOR_t centre;
  return PK_TOPOL_eval_mass_props(1, &face, 0.9, &o, &amount, &mass, &centre, inertia, &periphery) == 0 ? amount
                                                                                                           : NAN;
}

void BM_PlanarFaceAreas(benchmark::State& state) {
  if (!SessionReady(state)) return;
  const PK_BODY_t plate = MakeHolePlate(static_cast<int>(state.range(0)));
  const std::vector<PK_FACE_t> faces = plate ? PlanarFaces(plate) : std::vector<PK_FACE_t>{};
  if (faces.empty()) {
    state.SkipWithError("the plate could not be made");
    return;
  }
  const kivu::pk::ops::OcctMassReference occt = kivu::pk::ops::FaceAreasWithOcct(plate, faces);
  if (!occt.ok || occt.seconds <= 0) {
    state.SkipWithError("OCCT's reference failed on the plate");
    return;
  }
  std::vector<double> runs;
  double area = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    area = 0;
    for (PK_FACE_t f : faces) area += FaceArea(f);
    runs.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  const double layer = Median(runs);
  state.counters["faces"] = static_cast<double>(faces.size());
  state.counters["layer_ms"] = layer * 1e3;
  state.counters["occt_ms"] = occt.seconds * 1e3;
  state.counters["layer_over_occt"] = layer / occt.seconds;
  state.counters["area_rel_diff"] = std::fabs(area - occt.area) / occt.area;
  PK_ENTITY_delete(1, &plate);
}

BENCHMARK(BM_PlanarFaceAreas)->Arg(1)->Arg(16)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
