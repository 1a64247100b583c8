// Hole recognition beside OCCT's own read of the same file, and its growth with the number of holes.
//
// BM_Part: the automatic recognition process with the hole families only (holes and compound holes),
// run as `kivu-part recognize --families holes,compound-holes` runs it, on the project's STEP parts
// and the first MFCAD parts, each as it is and as a copy with every face converted to NURBS. Per
// part, in the same process:
//   - faces, features:  the faces of the bodies and the features the run describes;
//   - holes_s:          the recognition runs of the bodies (the process through the feature-model
//                       manager), the file's read left out;
//   - run_s:            the whole command (the store's read of the file and the descriptions included);
//   - occt_read_ms:     OCCT's read and transfer of the file;
//   - holes_over_read:  holes_s over OCCT's read (the goal: below 1);
//   - run_over_read:    run_s over OCCT's read;
//   - suppression_share: the share of holes_s spent in the hole suppression step (the modelling
//                       operations that delete the holes' faces);
//   - conversion_share: the share of run_s spent converting between bodies and OCCT shapes (either
//                       way, the file's own transfer included), and conversions, their number.
// BM_Medians prints the median of holes_over_read, run_over_read, suppression_share and
// conversion_share over the parts.
//
// BM_Plate/n/p: a plate with n hole sites (each a counterbored through hole ringed by 13 blind
// drilled holes, about 30 faces a site), made in the session; the automatic process with the hole
// families on it (p = 1: and the pockets, with a pocket mapper that maps nothing registered to take
// the suppressed body, so that the recognized holes are suppressed before them),
// per run; counters faces, features, the time per face, suppression_share, conversion_share and
// conversions as above.
//
// BM_PatternPlate/n: a plate with n equal through holes (r 3) on a full grid of 20 mm cells, as
// near a square as n allows (2 x 5, 10 x 10, 25 x 40); the automatic process with the hole families
// and the pattern step on it, per run; counters holes_s (the run without the pattern step),
// patterns_s (the pattern mapper's own time), patterns_over_holes (the goal: below 1), the pattern
// features made and the members they hold.
//
// Run: build-release/bench/bench_holes. KIVU_DATA_DIR locates the parts; KIVU_MFCAD_LIMIT=n takes the
// first n MFCAD parts (default 10).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "BenchParts.h"
#include "BenchRecognize.h"
#include "BenchPlates.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgFeatureContainer.h"
#include "featuremodel/CMfgFeatureManager.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "holes/HoleSuppressionTally.h"
#include "holes/mapping/HoleMapperRegistration.h"
#include "pk/api/pk.h"
#include "pk/api/pk_boolean.h"
#include "pk/api/pk_ops.h"
#include "pk/api/pk_part_report.h"
#include "pk/bridge/ConversionTally.h"
#include "pk/ops/OcctReference.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMapperRegistry.h"
#include "process/CMfgModuleMapper.h"
#include "patterns/CMfgPatternFeatureMapper.h"
#include "patterns/PatternMapperRegistration.h"
#include "featuremodel/CMfgPatternFeature.h"
#include "recognize/RecognizeCommand.h"

namespace {

using namespace kivu::bench;

const std::vector<PartFile>& Parts() {
  static const std::vector<PartFile> parts = PartsAndNurbsCopies("holes", 10);
  return parts;
}

void BM_Part(benchmark::State& state, const PartFile& part) {
  if (!SessionReady(state)) return;
  for (auto _ : state) {
    kivu::pk::ops::OcctStepReference ref;
    if (!MeasureOcctRead(state, part.path, ref)) return;
    kivu::recognize::Request request;
    request.file = part.path;
    request.families = HoleFamilies();
    request.familiesGiven = true;
    const double suppressionBefore = HoleSuppressionSecondsSoFar();
    const kivu::pk::bridge::ConversionTally conversionsBefore = kivu::pk::bridge::ConversionTallyNow();
    const auto t = Clock::now();
    const kivu::recognize::Outcome outcome = kivu::recognize::Recognize(request);
    const double seconds = Since(t);
    const double suppression = HoleSuppressionSecondsSoFar() - suppressionBefore;
    const kivu::pk::bridge::ConversionTally conversionsAfter = kivu::pk::bridge::ConversionTallyNow();
    const double conversion = conversionsAfter.to_shape_seconds - conversionsBefore.to_shape_seconds +
                              conversionsAfter.from_shape_seconds - conversionsBefore.from_shape_seconds;
    const long conversions = conversionsAfter.to_shape - conversionsBefore.to_shape + conversionsAfter.from_shape -
                             conversionsBefore.from_shape;
    if (!CountOutcome(state, part.path, outcome)) return;
    const double recognition = outcome.recognitionSeconds;
    state.counters["holes_s"] = recognition;
    state.counters["run_s"] = seconds;
    state.counters["occt_read_ms"] = 1e3 * ref.read_seconds;
    state.counters["holes_over_read"] = recognition / ref.read_seconds;
    state.counters["run_over_read"] = seconds / ref.read_seconds;
    state.counters["suppression_share"] = recognition > 0 ? suppression / recognition : 0.0;
    state.counters["conversion_share"] = seconds > 0 ? conversion / seconds : 0.0;
    state.counters["conversions"] = static_cast<double>(conversions);
    Collected().Add("holes_over_read", recognition / ref.read_seconds);
    Collected().Add("run_over_read", seconds / ref.read_seconds);
    Collected().Add("suppression_share", recognition > 0 ? suppression / recognition : 0.0);
    Collected().Add("conversion_share", seconds > 0 ? conversion / seconds : 0.0);
  }
}

void BM_Medians(benchmark::State& state) { CountMedians(state); }

void BM_Plate(benchmark::State& state) {
  if (!SessionReady(state)) return;
  RegisterHoleMappers();
  const PK_BODY_t plate = MakeHolePlate(static_cast<int>(state.range(0)));
  if (plate == 0) {
    state.SkipWithError("the plate could not be made");
    return;
  }
  const int faces = FaceCount(plate);
  const bool withPockets = state.range(1) != 0;
  // The holes are suppressed only for a pocket mapper that takes the suppressed body.
  struct IdlePocketMapper : CMfgModuleMapper {
    int Map(int* workBody, CMfgPtrList&, int* outBody, CMfgMappingContext*) override {
      if (outBody && workBody) *outBody = *workBody;
      return 1;
    }
  };
  struct PocketFactories {
    explicit PocketFactories(bool idle)
        : core(FindMapperFactory(CMfgMapperKind::CorePocket)), mc(FindMapperFactory(CMfgMapperKind::McPocket)) {
      if (!idle) return;
      const CMfgMapperFactory make = [](const CMfgMapperRequest&) -> CMfgModuleMapper* { return new IdlePocketMapper; };
      RegisterMapperFactory(CMfgMapperKind::CorePocket, make);
      RegisterMapperFactory(CMfgMapperKind::McPocket, make);
    }
    ~PocketFactories() {
      RegisterMapperFactory(CMfgMapperKind::CorePocket, core);
      RegisterMapperFactory(CMfgMapperKind::McPocket, mc);
    }
    CMfgMapperFactory core, mc;
  };
  const PocketFactories pockets(withPockets);
  int features = 0;
  double seconds = 0.0, suppression = 0.0, conversion = 0.0;
  long conversions = 0;
  for (auto _ : state) {
    const double suppressionBefore = HoleSuppressionSecondsSoFar();
    const kivu::pk::bridge::ConversionTally conversionsBefore = kivu::pk::bridge::ConversionTallyNow();
    const auto t = Clock::now();
    CMfgAutomaticProcess process;
    process.SetRecognizePockets(withPockets ? 1 : 0);
    process.SetIncludeFilletedPockets(0);
    CCorvaneManager manager;
    int reference = plate;
    if (manager.Initialize(&reference) != 1) {
      state.SkipWithError("no feature model");
      return;
    }
    manager.Recognize(&process);
    features = manager.GetContainer() ? manager.GetContainer()->GetFeatureCount() : 0;
    manager.Release();
    seconds = Since(t);
    suppression = HoleSuppressionSecondsSoFar() - suppressionBefore;
    const kivu::pk::bridge::ConversionTally conversionsAfter = kivu::pk::bridge::ConversionTallyNow();
    conversion = conversionsAfter.to_shape_seconds - conversionsBefore.to_shape_seconds +
                 conversionsAfter.from_shape_seconds - conversionsBefore.from_shape_seconds;
    conversions = conversionsAfter.to_shape - conversionsBefore.to_shape + conversionsAfter.from_shape -
                  conversionsBefore.from_shape;
  }
  state.counters["faces"] = faces;
  state.counters["features"] = features;
  state.counters["run_s"] = seconds;
  state.counters["ms_per_face"] = faces > 0 ? 1e3 * seconds / faces : 0.0;
  state.counters["suppression_share"] = seconds > 0 ? suppression / seconds : 0.0;
  state.counters["conversion_share"] = seconds > 0 ? conversion / seconds : 0.0;
  state.counters["conversions"] = static_cast<double>(conversions);
  PK_ENTITY_delete(1, &plate);
}

// A plate 10 high with n equal through holes of radius 3 on a rows x columns grid of 20 mm cells.
PK_BODY_t MakePatternPlate(int n, int& rows, int& columns) {
  rows = 1;
  for (int r = 1; r * r <= n; ++r)
    if (n % r == 0) rows = r;
  columns = n / rows;
  const double cell = 20.0;
  PK_AXIS2_sf_t base = PlateFrame(columns * cell / 2, rows * cell / 2, 0);
  PK_BODY_t plate = PK_ENTITY_null;
  if (PK_BODY_create_solid_block(columns * cell, rows * cell, 10.0, &base, &plate) != PK_ERROR_no_errors) return 0;
  std::vector<PK_BODY_t> tools;
  for (int k = 0; k < n; ++k) {
    PK_AXIS2_sf_t through = PlateFrame((k % columns + 0.5) * cell, (k / columns + 0.5) * cell, -1);
    PK_BODY_t tool = PK_ENTITY_null;
    if (PK_BODY_create_solid_cyl(3.0, 12.0, &through, &tool) == PK_ERROR_no_errors) tools.push_back(tool);
  }
  return SubtractTools(plate, tools);
}

// The pattern mapper with its own time kept.
double g_patternSeconds = 0.0;
int g_patternFeatures = 0, g_patternMembers = 0;
struct TimedPatternMapper : CMfgPatternFeatureMapper {
  int Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) override {
    const auto t = Clock::now();
    const int result = CMfgPatternFeatureMapper::Map(workBody, features, outBody, context);
    g_patternSeconds += Since(t);
    g_patternFeatures += static_cast<int>(GetPatternFeatures().size());
    for (CMfgPatternFeature* p : GetPatternFeatures()) g_patternMembers += p->GetInstanceCount();
    return result;
  }
};

void BM_PatternPlate(benchmark::State& state) {
  if (!SessionReady(state)) return;
  RegisterHoleMappers();
  const CMfgMapperFactory standing = FindMapperFactory(CMfgMapperKind::Pattern);
  RegisterMapperFactory(CMfgMapperKind::Pattern, [](const CMfgMapperRequest& request) -> CMfgModuleMapper* {
    return request.process ? new TimedPatternMapper : nullptr;
  });
  int rows = 0, columns = 0;
  const PK_BODY_t plate = MakePatternPlate(static_cast<int>(state.range(0)), rows, columns);
  if (plate == 0) {
    RegisterMapperFactory(CMfgMapperKind::Pattern, standing);
    state.SkipWithError("the plate could not be made");
    return;
  }
  double seconds = 0.0;
  for (auto _ : state) {
    g_patternSeconds = 0.0;
    g_patternFeatures = g_patternMembers = 0;
    const auto t = Clock::now();
    CMfgAutomaticProcess process;
    process.SetRecognizePatterns(1);
    CCorvaneManager manager;
    int reference = plate;
    if (manager.Initialize(&reference) != 1) {
      state.SkipWithError("no feature model");
      break;
    }
    manager.Recognize(&process);
    manager.Release();
    seconds = Since(t);
  }
  RegisterMapperFactory(CMfgMapperKind::Pattern, standing);
  const double holes = seconds - g_patternSeconds;
  state.counters["rows"] = rows;
  state.counters["columns"] = columns;
  state.counters["holes_s"] = holes;
  state.counters["patterns_s"] = g_patternSeconds;
  state.counters["patterns_over_holes"] = holes > 0 ? g_patternSeconds / holes : 0.0;
  state.counters["pattern_features"] = g_patternFeatures;
  state.counters["pattern_members"] = g_patternMembers;
  PK_ENTITY_delete(1, &plate);
}

}  // namespace

// Parts are listed (and their copies written) in main, after OCCT's static set-up.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RegisterHoleMappers();
  RegisterPartRuns(Parts(), BM_Part, BM_Medians);
  benchmark::RegisterBenchmark("BM_Plate", BM_Plate)
      ->ArgsProduct({{1, 10, 100}, {0, 1}})
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_PatternPlate", BM_PatternPlate)
      ->Arg(10)
      ->Arg(100)
      ->Arg(300)
      ->Arg(1000)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveCopies("holes");
  return 0;
}
