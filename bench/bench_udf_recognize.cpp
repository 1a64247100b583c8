// Recognition of a user-defined feature template on a plate of about 500 faces, beside OCCT's read
// of the same plate. The plate carries a square grid of n blind rectangular pockets (5 faces each);
// the template is made from the faces of one pocket, and recognition finds every pocket. Per plate:
//   - faces, instances:  the plate's faces and the features recognized;
//   - occt_read_ms:      OCCT's read and transfer of the plate written as a STEP file;
//   - udf_ms:            udf_recognize_templates on the plate (part graph, grammar matches,
//                        validation) and the orientation of the features found;
//   - udf_over_read:     udf_ms over OCCT's read (the goal: below 1).
//
// Run: build-release/bench/bench_udf_recognize.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchParts.h"
#include "BenchPlates.h"
#include "MIL/para/MDL/QVFace.h"
#include "pk/api/pk.h"
#include "pk/ops/OcctReference.h"
#include "udf/UdfFeature.h"
#include "udf/UdfLibrary.h"
#include "udf/UdfTemplate.h"

namespace {

using namespace kivu::bench;

constexpr double kCell = 20.0;

// A plate 5 high with n blind pockets 10 x 10 x 3 on a square grid of 20 mm cells.
PK_BODY_t MakePocketPlate(int n) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  PK_AXIS2_sf_t base = PlateFrame(side * kCell / 2, side * kCell / 2, 0);
  PK_BODY_t plate = PK_ENTITY_null;
  if (PK_BODY_create_solid_block(side * kCell, side * kCell, 5.0, &base, &plate) != PK_ERROR_no_errors) return 0;
  std::vector<PK_BODY_t> tools;
  for (int k = 0; k < n; ++k) {
    PK_AXIS2_sf_t at = PlateFrame((k % side + 0.5) * kCell, (k / side + 0.5) * kCell, 2.0);
    PK_BODY_t tool = PK_ENTITY_null;
    if (PK_BODY_create_solid_block(10.0, 10.0, 4.0, &at, &tool) == PK_ERROR_no_errors) tools.push_back(tool);
  }
  return SubtractTools(plate, tools);
}

// The faces of the first pocket: those within its cell below the plate's top.
AQVList<int> FirstPocketFaces(PK_BODY_t plate) {
  AQVList<int> faces;
  int n = 0;
  PK_FACE_t* all = nullptr;
  if (PK_BODY_ask_faces(plate, &n, &all) != PK_ERROR_no_errors) return faces;
  for (int i = 0; i < n; ++i) {
    const QVBox box = QVFace(all[i]).GetBox();
    const QVPosition lo = box.low(), hi = box.high();
    if (lo.x() > 4.9 && hi.x() < 15.1 && lo.y() > 4.9 && hi.y() < 15.1 && hi.z() < 5.0 + 1e-6 && lo.z() > 1.9)
      faces.Append(all[i]);
  }
  PK_MEMORY_free(all);
  return faces;
}

void BM_PocketPlate(benchmark::State& state) {
  if (!SessionReady(state)) return;
  udf_terminate();
  udf_initialize();
  const PK_BODY_t plate = MakePocketPlate(static_cast<int>(state.range(0)));
  if (plate == 0) {
    state.SkipWithError("the plate could not be made");
    return;
  }
  const std::string path = (std::filesystem::temp_directory_path() / "kivu-bench-udf-plate.step").string();
  std::string message;
  if (!kivu::pk::ops::WriteStepOfBody(plate, false, path, message)) {
    state.SkipWithError(("the plate could not be written: " + message).c_str());
    return;
  }
  UdfFacesetTemplateOptions options;
  options.SetShape(0);
  options.SetSameSize(1);
  options.SetComputeOrientation(1);
  UdfFacesetTemplateData selection(plate, FirstPocketFaces(plate), "Pocket", &options, nullptr);
  selection.SetMarkFaces(1);
  UdfFacesetTemplate* made = nullptr;
  if (!udf_create_template(&selection, &made).IsOk() || !made) {
    state.SkipWithError("the template could not be made");
    return;
  }
  UdfTemplateList templates;
  templates.Append(made);
  for (auto _ : state) {
    kivu::pk::ops::OcctStepReference ref;
    if (!MeasureOcctRead(state, path, ref)) break;
    UdfFeatureList features;
    const auto t = Clock::now();
    udf_recognize_templates(plate, templates, features);
    udf_compute_feature_orientations(features);
    const double seconds = Since(t);
    state.counters["faces"] = FaceCount(plate);
    state.counters["instances"] = features.GetCount();
    state.counters["occt_read_ms"] = 1e3 * ref.read_seconds;
    state.counters["udf_ms"] = 1e3 * seconds;
    state.counters["udf_over_read"] = seconds / ref.read_seconds;
    udf_delete_features(features);
  }
  udf_delete_templates(templates);
  PK_ENTITY_delete(1, &plate);
  std::filesystem::remove(path);
  udf_terminate();
}

BENCHMARK(BM_PocketPlate)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
