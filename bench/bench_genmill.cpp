// Generic milling recognition and its growth with the number of milled features on a plate.
//
// BM_Plate/<n>: a plate 20 high with n sites on a square grid of 60 mm cells, made in the session,
// each site one milled feature, the kinds taken in turn:
//   - a rectangular blind pocket 30 x 30, 8 deep;
//   - a rectangular through pocket 24 x 30;
//   - a slot 8 wide and 40 long with round ends, 5 deep;
//   - a cylindrical boss of radius 10 standing 8 on the top face.
// The plate is written to a part file once, and the recognize command's library runs on it with the
// generic-milling family alone (as `kivu-part recognize --families generic-milling` does), once per
// iteration. Counters:
//   - faces, features:  the plate's faces and the features the run describes;
//   - gm_ms:            the recognition run (the process through the feature-model manager), the
//                       file's read left out;
//   - us_per_face:      gm_ms per face, in microseconds;
//   - us_per_face_log:  us_per_face over log2(faces): flat when the run grows as n log n;
//   - occt_mass_ms:     OCCT's volume and surface properties of the same plate, in the same process;
//   - occt_mesh_ms:     OCCT's mesher on the same plate;
//   - gm_over_mass, gm_over_mesh: gm_ms over those two.
// Times are the medians over the iterations (KIVU_GM_ITERATIONS, default 3); run with
// --benchmark_repetitions for the spread across runs.
// BM_Medians: the median of gm_over_mass and gm_over_mesh over the plates.
//
// Run: build-*/bench/bench_genmill [--benchmark_filter=...]. KIVU_GM_LARGE=0 leaves the plate of
// 300 sites out; KIVU_GM_PROBE=n adds a plate of n sites (1000 shows the growth past the usual sizes).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "BenchParts.h"
#include "BenchPlates.h"
#include "BenchRecognize.h"
#include "pk/api/pk.h"
#include "pk/api/pk_boolean.h"
#include "pk/api/pk_ops.h"
#include "pk/api/pk_part_report.h"
#include "pk/ops/FacetMesh.h"
#include "pk/ops/OcctReference.h"
#include "recognize/RecognizeCommand.h"

namespace {

using namespace kivu::bench;

// Sizes below are in millimetres; the kernel works in metres, and a part file holds only what lies
// in its size box of +-500 m, which a plate of 300 sites measured in metres would leave.
constexpr double kMm = 1e-3;

// A box tool [x0, x0 + a] x [y0, y0 + b] x [z0, z0 + c], in millimetres.
PK_BODY_t Box(double x0, double y0, double z0, double a, double b, double c) {
  PK_AXIS2_sf_t frame = PlateFrame((x0 + a / 2) * kMm, (y0 + b / 2) * kMm, z0 * kMm);
  PK_BODY_t box = PK_ENTITY_null;
  return PK_BODY_create_solid_block(a * kMm, b * kMm, c * kMm, &frame, &box) == PK_ERROR_no_errors ? box : 0;
}

// A vertical cylinder tool of radius r round (x, y) from z0 to z0 + h, in millimetres.
PK_BODY_t Cylinder(double x, double y, double z0, double r, double h) {
  PK_AXIS2_sf_t frame = PlateFrame(x * kMm, y * kMm, z0 * kMm);
  PK_BODY_t cyl = PK_ENTITY_null;
  return PK_BODY_create_solid_cyl(r * kMm, h * kMm, &frame, &cyl) == PK_ERROR_no_errors ? cyl : 0;
}

// The plate described above; 0 when it cannot be made.
PK_BODY_t MakeMillingPlate(int n) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  const double cell = 60.0, height = 20.0;
  PK_BODY_t plate = Box(0, 0, 0, side * cell, side * cell, height);
  if (!plate) return 0;
  std::vector<PK_BODY_t> cuts, bosses;
  auto add = [](std::vector<PK_BODY_t>& to, PK_BODY_t tool) {
    if (tool) to.push_back(tool);
  };
  for (int k = 0; k < n; ++k) {
    const double cx = (k % side + 0.5) * cell, cy = (k / side + 0.5) * cell;
    switch (k % 4) {
      case 0: add(cuts, Box(cx - 15, cy - 15, height - 8, 30, 30, 9)); break;
      case 1: add(cuts, Box(cx - 12, cy - 15, -1, 24, 30, height + 2)); break;
      case 2:
        // The slot's straight part meets its round ends on their axes.
        add(cuts, Box(cx - 4, cy - 16, height - 5, 8, 32, 6));
        add(cuts, Cylinder(cx, cy - 16, height - 5, 4, 6));
        add(cuts, Cylinder(cx, cy + 16, height - 5, 4, 6));
        break;
      default: add(bosses, Cylinder(cx, cy, height, 10, 8)); break;
    }
  }
  if (!cuts.empty() && !SubtractTools(plate, cuts)) return 0;
  if (!bosses.empty()) {
    int count = 0;
    PK_BODY_t* bodies = nullptr;
    if (PK_BODY_unite_bodies(plate, static_cast<int>(bosses.size()), bosses.data(), &count, &bodies) !=
        PK_ERROR_no_errors)
      return 0;
    PK_MEMORY_free(bodies);
  }
  return plate;
}

void BM_Plate(benchmark::State& state, int sites) {
  if (!SessionReady(state)) return;
  const PK_BODY_t plate = MakeMillingPlate(sites);
  if (!plate) {
    state.SkipWithError("the plate could not be made");
    return;
  }
  const int faces = FaceCount(plate);
  const fs::path folder = CopyFolder("genmill");
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::string file = (folder / ("plate-" + std::to_string(sites) + ".x_t")).string();
  const kivu::pk::PartFileStatus status = kivu::pk::TransmitPartFile({plate}, file);
  const bool written = status.ok();
  const kivu::pk::ops::OcctMassReference mass = kivu::pk::ops::MassWithOcct(plate);
  const kivu::pk::ops::OcctMeshReference mesh = kivu::pk::ops::MeshWithOcct(plate);
  PK_ENTITY_delete(1, &plate);
  if (!written) {
    state.SkipWithError(("the plate could not be written: " + status.message).c_str());
    return;
  }
  if (!mass.ok || !mesh.ok || mass.seconds <= 0 || mesh.seconds <= 0) {
    state.SkipWithError("OCCT's reference failed on the plate");
    return;
  }
  kivu::recognize::Request request;
  request.file = file;
  request.families = ParsedFamilies("generic-milling");
  request.familiesGiven = true;
  std::vector<double> runs;
  int features = 0;
  for (auto _ : state) {
    const kivu::recognize::Outcome outcome = kivu::recognize::Recognize(request);
    if (outcome.status != 0) {
      state.SkipWithError(("recognition failed on the plate: " + outcome.message).c_str());
      break;
    }
    int partFaces = 0;
    features = 0;
    SumParts(outcome, partFaces, features);
    runs.push_back(outcome.recognitionSeconds);
  }
  fs::remove(file, ec);
  if (runs.empty()) return;
  const double seconds = Median(runs);
  const double perFace = 1e6 * seconds / faces;
  state.counters["faces"] = faces;
  state.counters["features"] = features;
  state.counters["gm_ms"] = 1e3 * seconds;
  state.counters["us_per_face"] = perFace;
  state.counters["us_per_face_log"] = faces > 1 ? perFace / std::log2(static_cast<double>(faces)) : 0.0;
  state.counters["occt_mass_ms"] = 1e3 * mass.seconds;
  state.counters["occt_mesh_ms"] = 1e3 * mesh.seconds;
  state.counters["gm_over_mass"] = seconds / mass.seconds;
  state.counters["gm_over_mesh"] = seconds / mesh.seconds;
  Collected().Add("gm_over_mass", seconds / mass.seconds);
  Collected().Add("gm_over_mesh", seconds / mesh.seconds);
}

void BM_Medians(benchmark::State& state) { CountMedians(state, true); }

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const int iterations = std::max(1, EnvInt("KIVU_GM_ITERATIONS", 3));
  std::vector<int> sizes = {1, 10, 100};
  if (EnvInt("KIVU_GM_LARGE", 1) != 0) sizes.push_back(300);
  if (EnvInt("KIVU_GM_PROBE", 0) > 0) sizes.push_back(EnvInt("KIVU_GM_PROBE", 0));
  for (int n : sizes)
    benchmark::RegisterBenchmark(("BM_Plate/" + std::to_string(n)).c_str(), BM_Plate, n)
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Medians", BM_Medians)->Iterations(1);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveCopies("genmill");
  return 0;
}
