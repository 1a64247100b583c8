// The pocket pipeline on the MFCAD parts and their copies with every face converted to NURBS, beside
// OCCT's read of the same STEP file in the same process, and on plates with 1, 10 and 100 pocket
// sites, for the cost per face as the part grows; twice: with the blind recognizer alone registered
// (the chamfer and fillet stage included, as a pocket run has it), and as the library's start
// registers the pipeline (the pocket mapper's stages: the virtual blind recognizer and the profiler;
// the through and corner-through recognizers; the blind recognizer; the set-up-direction road) run
// with the settings the pocket mapper gives a whole-body run under the default options.
//
//  - BM_Part/<part>: the blind recognizer alone: faces, pockets (the pocket features of the run's
//    clusters), occt_read_ms, pockets_ms (the pipeline run on the imported body, the import left
//    out) and pockets_over_read (pockets_ms over occt_read_ms).
//  - BM_Pipeline/<part>: the whole pipeline: faces, pockets, clusters, occt_read_ms, pipeline_ms and
//    pipeline_over_read.
//  - BM_Automatic/<part>, BM_RealAutomatic/<part>: the automatic process as the recognize command
//    runs it with its default families (holes and pockets, with the hole suppression the pocket
//    mapper takes its body from), on the MFCAD parts and their copies and on the real CAD exports of
//    data/step-real and their copies: faces, features, occt_read_ms, automatic_ms (the recognition
//    runs of the bodies, the file's read left out) and automatic_over_read (real_automatic_over_read
//    for the real exports).
//  - BM_Medians: the median and the largest of each ratio over the parts.
//  - BM_Plate/<n>, BM_PipelinePlate/<n>: a plate 20 high with n sites on a grid of 60 mm cells, each
//    site a rectangular blind pocket 40 x 40 x 8 with four rectangular blind pockets 10 x 10 x 4 sunk
//    in its floor (6 + 25 n faces); faces, pockets, build_ms (making the plate, not timed in the
//    run), pockets_ms (pipeline_ms), us_per_face and us_per_face_log (us per face over log2 of the
//    face count: flat when the run grows as n log n).
//  - BM_AutomaticPlate/<n>: the same plate written to a part file and recognized as the recognize
//    command does with its default families (holes and pockets with their suppression): faces,
//    features, build_ms, automatic_ms (the recognition, the file's read left out), us_per_face and
//    us_per_face_log.
//  - BM_SlotPanel/<n>/<analytic|nurbs>: a panel 4 thick of n x n cells of 30 mm, each cell a through
//    slot 14 x 4, a blind pocket 8 x 8 x 2 with corners rounded to radius 1 and a through hole of
//    radius 1.5, and a notch 4 x 3 in each cell's side along the panel's edges: the panel's top and
//    bottom faces have a loop for every slot, pocket and hole, and its side faces meet faces in
//    proportion to its size, the class of the machined and sheet-metal panels whose pocket runs
//    are slow (the run asks the chamfer and fillet recognizer about each face across the sides, and
//    each asking reads every edge of the faces of many loops beside that face). Written to
//    a STEP file (analytic, or as the NURBS copy of the body) and recognized with the pockets family
//    alone, as `recognize --families pockets` runs it: faces, features, occt_read_ms (OCCT's read
//    of the same file), pockets_ms (the recognition, the file's read left out), pockets_over_read,
//    blend_body_ms (the bare algorithm: the chamfer and fillet recognizer run once over the whole
//    imported body) and pockets_over_blend_body.
//  - BM_RecessSlotPanel/<n>/<analytic|nurbs>: a panel 10 thick of n x n cells of 40 mm under a recess
//    4 deep that leaves a rim of 4, each cell with two through slots 20 x 4 with round ends in the
//    recess floor (the floor and the bottom face have 2 n^2 inner loops, and every slot face meets
//    both), recognized as BM_SlotPanel is; the pocket road asks the chamfer and fillet recognizer
//    about each slot wall alone, and each of those runs looks at the many-loop faces around it.
//
// Run: build-*/bench/bench_pockets [--benchmark_filter=...]. KIVU_DATA_DIR locates the parts;
// KIVU_MFCAD_LIMIT=n takes the first n MFCAD parts (default 20); KIVU_POCKET_NURBS=0 leaves the
// NURBS copies out; KIVU_POCKET_REAL=0 leaves the real exports out; KIVU_POCKET_ALL_STAGES=1 also switches on the virtual blind and corner-through
// recognizers in the whole-pipeline runs (the default options leave both off).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "BenchParts.h"
#include "BenchPlates.h"
#include "BenchRecognize.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "containers/AQVList.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "pk/ops/OcctReference.h"
#include "pk/xt/StepImport.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/mapping/PocketMapperRegistration.h"
#include "pockets/model/McPocketModuleLists.h"
#include "pockets/model/McPocketRecognitionSettings.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "pockets/profiler/McPocketSecondGenerationRoad.h"
#include "pockets/through/McThroughPocketRecognizer.h"
#include "recognize/RecognizeCommand.h"

namespace {

using namespace kivu::bench;

const std::vector<PartFile>& Parts() {
  static const std::vector<PartFile> parts =
      WithNurbsCopies(StepFiles(fs::path(KIVU_DATA_DIR) / "mfcad", EnvInt("KIVU_MFCAD_LIMIT", 20)), "pockets",
                      EnvInt("KIVU_POCKET_NURBS", 1) != 0);
  return parts;
}

// The real CAD exports and, unless KIVU_POCKET_NURBS=0, their NURBS copies; none with KIVU_POCKET_REAL=0.
const std::vector<PartFile>& RealParts() {
  static const std::vector<PartFile> parts =
      EnvInt("KIVU_POCKET_REAL", 1) == 0
          ? std::vector<PartFile>{}
          : WithNurbsCopies(AnyCaseStepFiles(fs::path(KIVU_DATA_DIR) / "step-real"), "pockets",
                            EnvInt("KIVU_POCKET_NURBS", 1) != 0);
  return parts;
}

// The recognize command's run with its default families beside OCCT's read of the same file; the
// ratio is collected under `key`.
void MeasureAutomatic(benchmark::State& state, const PartFile& part, const std::string& key) {
  if (!SessionReady(state)) return;
  for (auto _ : state) {
    kivu::pk::ops::OcctStepReference ref;
    if (!MeasureOcctRead(state, part.path, ref)) return;
    kivu::recognize::Request request;
    request.file = part.path;
    const kivu::recognize::Outcome outcome = kivu::recognize::Recognize(request);
    if (!CountOutcome(state, part.path, outcome)) return;
    state.counters["occt_read_ms"] = 1e3 * ref.read_seconds;
    state.counters["automatic_ms"] = 1e3 * outcome.recognitionSeconds;
    state.counters[key] = outcome.recognitionSeconds / ref.read_seconds;
    Collected().Add(key, outcome.recognitionSeconds / ref.read_seconds);
  }
}

void BM_Automatic(benchmark::State& state, const PartFile& part) { MeasureAutomatic(state, part, "automatic_over_read"); }
void BM_RealAutomatic(benchmark::State& state, const PartFile& part) {
  MeasureAutomatic(state, part, "real_automatic_over_read");
}

// One pipeline run on the body with the blind stage registered; its pocket count, -1 on failure.
int RunPockets(PK_BODY_t body, double& seconds) {
  ResetMcPocketPipelineState();
  aqv_mcpocket_initialize();
  RegisterMcBlindPocketRecognizer();
  AQVList<QVMcPocketCluster*> clusters;
  const auto t = Clock::now();
  const QVOutcome status = aqv_mcpocket_recognize_body(body, clusters, nullptr);
  seconds = Since(t);
  int pockets = 0;
  for (int i = 0; i < clusters.GetCount(); ++i)
    if (clusters[i]) pockets += clusters[i]->GetPockets().GetCount();
  aqv_mcpocket_delete_clusters(clusters);
  UnregisterMcBlindPocketRecognizer();
  aqv_mcpocket_terminate(body);
  ResetMcPocketPipelineState();
  return status.IsOk() ? pockets : -1;
}

// One run of the whole pipeline on the body, with the stages registered as the recognize command
// registers them and inside a pocket mapper's lifetime (which starts the pocket and chamfer/fillet
// modules), with the settings that mapper gives a whole-body run under the default options and the
// filleted pockets included, as the command's default families have them. Its pocket count, -1 on
// failure; clusterCount gets the number of clusters.
int RunPipeline(PK_BODY_t body, double& seconds, int& clusterCount) {
  ResetMcPocketPipelineState();
  RegisterPocketMappers();
  RegisterMcThroughPocketRecognizers();
  RegisterMcBlindPocketRecognizer();
  RegisterMcPocketSecondGenerationRoad();
  int pockets = 0;
  QVOutcome status;
  {
    CMfgMcPocketMapper mapper;
    mapper.SetFilletedPocketMode(1);
    McPocketRecognitionSettings settings;
    QVVector direction;
    mapper.FillRunSettings(McPocketMappingEntry::Body, CMfgRecognitionOptions(), 0, 0, settings, direction);
    if (EnvInt("KIVU_POCKET_ALL_STAGES", 0) != 0) {
      settings.SetRecognizeVirtualBlindPockets(1);
      settings.SetRecognizeCornerThroughPockets(1);
    }
    AQVList<QVMcPocketCluster*> clusters;
    const auto t = Clock::now();
    status = aqv_mcpocket_recognize_body(body, clusters, &settings);
    seconds = Since(t);
    clusterCount = clusters.GetCount();
    for (int i = 0; i < clusters.GetCount(); ++i)
      if (clusters[i]) pockets += clusters[i]->GetPockets().GetCount();
    aqv_mcpocket_delete_clusters(clusters);
    // The profiler's work bodies go as the mapper lets them go after its mapping.
    DeletePocketWorkBodies();
  }
  ResetMcPocketPipelineState();
  return status.IsOk() ? pockets : -1;
}

// One part's run, the blind recognizer alone or the whole pipeline (`whole`), beside OCCT's read of
// the same file; the counters carry the run's name ("pockets" or "pipeline").
void MeasurePart(benchmark::State& state, const PartFile& part, bool whole) {
  if (!SessionReady(state)) return;
  const std::string run = whole ? "pipeline" : "pockets";
  for (auto _ : state) {
    kivu::pk::ops::OcctStepReference ref;
    if (!MeasureOcctRead(state, part.path, ref)) return;
    std::vector<PK_PART_t> bodies;
    std::string message;
    if (kivu::pk::xt::ReceiveStep(part.path, bodies, message) != 0 || bodies.empty()) {
      state.SkipWithError(("cannot import " + part.path + ": " + message).c_str());
      return;
    }
    double seconds = 0;
    int faces = 0, pockets = 0, clusters = 0;
    bool failed = false;
    for (PK_BODY_t body : bodies) {
      faces += FaceCount(body);
      double s = 0;
      int c = 0;
      const int found = whole ? RunPipeline(body, s, c) : RunPockets(body, s);
      seconds += s;
      clusters += c;
      if (found < 0) failed = true;
      else pockets += found;
    }
    PK_ENTITY_delete(static_cast<int>(bodies.size()), bodies.data());
    if (failed) {
      state.SkipWithError(((whole ? "the pipeline run failed on " : "the pocket run failed on ") + part.path).c_str());
      return;
    }
    state.counters["faces"] = faces;
    state.counters["pockets"] = pockets;
    if (whole) state.counters["clusters"] = clusters;
    state.counters["occt_read_ms"] = 1e3 * ref.read_seconds;
    state.counters[run + "_ms"] = 1e3 * seconds;
    state.counters[run + "_over_read"] = seconds / ref.read_seconds;
    Collected().Add(run + "_over_read", seconds / ref.read_seconds);
  }
}

void BM_Part(benchmark::State& state, const PartFile& part) { MeasurePart(state, part, false); }
void BM_Pipeline(benchmark::State& state, const PartFile& part) { MeasurePart(state, part, true); }

void BM_Medians(benchmark::State& state) { CountMedians(state, true); }

// A box tool [x0, x0 + a] x [y0, y0 + b] x [z0, z0 + c].
PK_BODY_t Box(double x0, double y0, double z0, double a, double b, double c) {
  PK_AXIS2_sf_t frame = PlateFrame(x0 + a / 2, y0 + b / 2, z0);
  PK_BODY_t box = PK_ENTITY_null;
  return PK_BODY_create_solid_block(a, b, c, &frame, &box) == PK_ERROR_no_errors ? box : 0;
}

PK_BODY_t MakePocketPlate(int n) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  const double cell = 60.0;
  PK_BODY_t plate = Box(0, 0, 0, side * cell, side * cell, 20.0);
  if (!plate) return 0;
  std::vector<PK_BODY_t> tools;
  for (int k = 0; k < n; ++k) {
    const double x = (k % side) * cell + 10, y = (k / side) * cell + 10;
    if (PK_BODY_t t = Box(x, y, 12, 40, 40, 9)) tools.push_back(t);
    for (int i = 0; i < 4; ++i)
      if (PK_BODY_t t = Box(x + 5 + 20 * (i % 2), y + 5 + 20 * (i / 2), 8, 10, 10, 5)) tools.push_back(t);
  }
  return SubtractTools(plate, tools);
}

// The plate of state.range(0) sites, made for one benchmark: 0 (the benchmark skipped) when the
// session or the plate cannot be made; build_ms gets the time it took and faces its face count.
PK_BODY_t PlateFor(benchmark::State& state, double& buildSeconds, int& faces) {
  if (!SessionReady(state)) return 0;
  const auto built = Clock::now();
  const PK_BODY_t plate = MakePocketPlate(static_cast<int>(state.range(0)));
  buildSeconds = Since(built);
  if (!plate) {
    state.SkipWithError("the plate could not be made");
    return 0;
  }
  faces = FaceCount(plate);
  return plate;
}

// The counters every plate benchmark reports: faces, build_ms, the mean time of an iteration under
// `timeKey`, and the time per face, also over log2 of the face count.
void CountPlate(benchmark::State& state, int faces, double buildSeconds, double totalSeconds, const char* timeKey) {
  const double iterations = static_cast<double>(std::max<int64_t>(1, state.iterations()));
  const double perFace = 1e6 * totalSeconds / iterations / faces;
  state.counters["faces"] = faces;
  state.counters["build_ms"] = 1e3 * buildSeconds;
  state.counters[timeKey] = 1e3 * totalSeconds / iterations;
  state.counters["us_per_face"] = perFace;
  state.counters["us_per_face_log"] = perFace / std::log2(static_cast<double>(faces));
}

// The plate of state.range(0) sites, run by the given pipeline once per iteration; the time under
// `timeKey`.
void RunPlate(benchmark::State& state, bool whole, const char* timeKey) {
  double build = 0;
  int faces = 0;
  const PK_BODY_t plate = PlateFor(state, build, faces);
  if (!plate) return;
  double total = 0;
  int pockets = 0;
  for (auto _ : state) {
    double s = 0;
    int clusters = 0;
    pockets = whole ? RunPipeline(plate, s, clusters) : RunPockets(plate, s);
    total += s;
    if (pockets < 0) {
      state.SkipWithError("the pocket run failed");
      break;
    }
  }
  PK_ENTITY_delete(1, &plate);
  state.counters["pockets"] = pockets;
  CountPlate(state, faces, build, total, timeKey);
}

void BM_Plate(benchmark::State& state) { RunPlate(state, false, "pockets_ms"); }
BENCHMARK(BM_Plate)->Arg(1)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PipelinePlate(benchmark::State& state) { RunPlate(state, true, "pipeline_ms"); }
BENCHMARK(BM_PipelinePlate)->Arg(1)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

// The plate of state.range(0) sites written to a part file and recognized as the recognize command
// recognizes it with its default families, once per iteration; the recognition's time (the file's
// read left out) under automatic_ms.
void BM_AutomaticPlate(benchmark::State& state) {
  double build = 0;
  int faces = 0;
  const PK_BODY_t plate = PlateFor(state, build, faces);
  if (!plate) return;
  const fs::path folder = CopyFolder("pockets");
  std::error_code ec;
  fs::create_directories(folder, ec);
  kivu::recognize::Request request;
  request.file = (folder / ("plate-" + std::to_string(state.range(0)) + ".x_t")).string();
  const bool written = kivu::pk::TransmitPartFile({plate}, request.file).ok();
  PK_ENTITY_delete(1, &plate);
  if (!written) {
    state.SkipWithError("the plate could not be written");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const kivu::recognize::Outcome outcome = kivu::recognize::Recognize(request);
    if (!CountOutcome(state, request.file, outcome)) break;
    total += outcome.recognitionSeconds;
  }
  fs::remove(request.file, ec);
  CountPlate(state, faces, build, total, "automatic_ms");
}
BENCHMARK(BM_AutomaticPlate)->Arg(1)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

// The slot panel of `cells` x `cells` cells (see BM_SlotPanel).
PK_BODY_t MakeSlotPanel(int cells) {
  const double cell = 30.0, side = cells * cell;
  PK_BODY_t panel = Box(0, 0, 0, side, side, 4.0);
  if (!panel) return 0;
  std::vector<PK_BODY_t> tools;
  for (int i = 0; i < cells; ++i)
    for (int j = 0; j < cells; ++j) {
      const double x = i * cell, y = j * cell;
      if (PK_BODY_t slot = Box(x + 3, y + 3, -1, 14, 4, 6)) tools.push_back(slot);
      // The pocket's rounded corners: a cross of two boxes and a cylinder of radius 1 at each corner.
      if (PK_BODY_t t = Box(x + 4, y + 12, 2, 6, 8, 3)) tools.push_back(t);
      if (PK_BODY_t t = Box(x + 3, y + 13, 2, 8, 6, 3)) tools.push_back(t);
      for (const double cx : {x + 4, x + 10})
        for (const double cy : {y + 13, y + 19}) {
          PK_AXIS2_sf_t at = PlateFrame(cx, cy, 2);
          PK_BODY_t corner = PK_ENTITY_null;
          if (PK_BODY_create_solid_cyl(1.0, 3.0, &at, &corner) == PK_ERROR_no_errors) tools.push_back(corner);
        }
      PK_AXIS2_sf_t hole = PlateFrame(x + 22, y + 22, -1);
      PK_BODY_t cyl = PK_ENTITY_null;
      if (PK_BODY_create_solid_cyl(1.5, 6.0, &hole, &cyl) == PK_ERROR_no_errors) tools.push_back(cyl);
    }
  // A notch 4 x 3 through the panel in each cell's side along the panel's edges, so that the
  // panel's side faces meet faces in proportion to its size.
  for (int i = 0; i < cells; ++i) {
    const double at = i * cell + 20;
    if (PK_BODY_t notch = Box(at, -1, -1, 4, 4, 6)) tools.push_back(notch);
    if (PK_BODY_t notch = Box(at, side - 3, -1, 4, 4, 6)) tools.push_back(notch);
    if (PK_BODY_t notch = Box(-1, at, -1, 4, 4, 6)) tools.push_back(notch);
    if (PK_BODY_t notch = Box(side - 3, at, -1, 4, 4, 6)) tools.push_back(notch);
  }
  return SubtractTools(panel, tools);
}

// The whole-body chamfer and fillet recognition of the file's bodies, once: its seconds, -1 when
// the file cannot be imported.
double BlendBodySeconds(const std::string& path) {
  std::vector<PK_PART_t> bodies;
  std::string message;
  if (kivu::pk::xt::ReceiveStep(path, bodies, message) != 0 || bodies.empty()) return -1.0;
  const auto t = Clock::now();
  for (PK_BODY_t body : bodies) {
    AQVList<CflFeature*> blends;
    aqv_cfl_recognize_body_chamfers_fillets(body, blends, nullptr, nullptr);
    blends.DeleteAll();
  }
  const double seconds = Since(t);
  PK_ENTITY_delete(static_cast<int>(bodies.size()), bodies.data());
  return seconds;
}

void BM_SlotPanel(benchmark::State& state, int cells, bool nurbs) {
  if (!SessionReady(state)) return;
  const PK_BODY_t panel = MakeSlotPanel(cells);
  if (!panel) {
    state.SkipWithError("the panel could not be made");
    return;
  }
  const int faces = FaceCount(panel);
  const fs::path folder = CopyFolder("pockets");
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::string file =
      (folder / ("panel-" + std::to_string(cells) + (nurbs ? "-nurbs" : "") + ".step")).string();
  std::string message;
  const bool written = kivu::pk::ops::WriteStepOfBody(panel, nurbs, file, message);
  PK_ENTITY_delete(1, &panel);
  if (!written) {
    state.SkipWithError(("the panel could not be written: " + message).c_str());
    return;
  }
  for (auto _ : state) {
    kivu::pk::ops::OcctStepReference ref;
    if (!MeasureOcctRead(state, file, ref)) break;
    kivu::recognize::Request request;
    request.file = file;
    request.families = {"pockets"};
    request.familiesGiven = true;
    const kivu::recognize::Outcome outcome = kivu::recognize::Recognize(request);
    if (!CountOutcome(state, file, outcome)) break;
    const double blend = BlendBodySeconds(file);
    state.counters["faces"] = faces;
    state.counters["occt_read_ms"] = 1e3 * ref.read_seconds;
    state.counters["pockets_ms"] = 1e3 * outcome.recognitionSeconds;
    state.counters["pockets_over_read"] = outcome.recognitionSeconds / ref.read_seconds;
    if (blend > 0) {
      state.counters["blend_body_ms"] = 1e3 * blend;
      state.counters["pockets_over_blend_body"] = outcome.recognitionSeconds / blend;
    }
  }
  fs::remove(file, ec);
}

// A cylinder tool of radius r standing on (x, y, z0), h high.
PK_BODY_t Cylinder(double x, double y, double z0, double r, double h) {
  PK_AXIS2_sf_t frame = PlateFrame(x, y, z0);
  PK_BODY_t cyl = PK_ENTITY_null;
  return PK_BODY_create_solid_cyl(r, h, &frame, &cyl) == PK_ERROR_no_errors ? cyl : 0;
}

// The recessed panel of BM_RecessSlotPanel.
PK_BODY_t MakeRecessSlotPanel(int n) {
  const double cell = 40.0, side = n * cell;
  PK_BODY_t panel = Box(0, 0, 0, side, side, 10.0);
  if (!panel) return 0;
  std::vector<PK_BODY_t> tools;
  if (PK_BODY_t t = Box(4, 4, 6, side - 8, side - 8, 5)) tools.push_back(t);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double x = i * cell, y = j * cell;
      // Two through slots with round ends: half cylinders joined by the walls they meet tangentially.
      for (const double dy : {10.0, 26.0}) {
        if (PK_BODY_t t = Box(x + 12, y + dy, -1, 16, 4, 12)) tools.push_back(t);
        if (PK_BODY_t t = Cylinder(x + 12, y + dy + 2, -1, 2, 12)) tools.push_back(t);
        if (PK_BODY_t t = Cylinder(x + 28, y + dy + 2, -1, 2, 12)) tools.push_back(t);
      }
    }
  return SubtractTools(panel, tools);
}

void BM_RecessSlotPanel(benchmark::State& state, int n, bool nurbs) {
  if (!SessionReady(state)) return;
  const PK_BODY_t panel = MakeRecessSlotPanel(n);
  if (!panel) {
    state.SkipWithError("the panel could not be made");
    return;
  }
  const fs::path folder = CopyFolder("pockets");
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::string file =
      (folder / ("recess-slot-panel-" + std::to_string(n) + (nurbs ? "-nurbs" : "") + ".step")).string();
  std::string message;
  const bool written = kivu::pk::ops::WriteStepOfBody(panel, nurbs, file, message);
  PK_ENTITY_delete(1, &panel);
  if (!written) {
    state.SkipWithError(("the panel could not be written: " + message).c_str());
    return;
  }
  kivu::recognize::Request request;
  request.file = file;
  request.families = {"pockets"};
  request.familiesGiven = true;
  for (auto _ : state) {
    kivu::pk::ops::OcctStepReference ref;
    if (!MeasureOcctRead(state, file, ref)) break;
    const kivu::recognize::Outcome outcome = kivu::recognize::Recognize(request);
    if (!CountOutcome(state, file, outcome)) break;
    const double blend = BlendBodySeconds(file);
    state.counters["occt_read_ms"] = 1e3 * ref.read_seconds;
    state.counters["pockets_ms"] = 1e3 * outcome.recognitionSeconds;
    state.counters["pockets_over_read"] = outcome.recognitionSeconds / ref.read_seconds;
    if (blend > 0) {
      state.counters["blend_body_ms"] = 1e3 * blend;
      state.counters["pockets_over_blend_body"] = outcome.recognitionSeconds / blend;
    }
  }
  fs::remove(file, ec);
}

}  // namespace

// Parts are listed (and their copies written) in main, after OCCT's static set-up.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The whole-pipeline runs come first, so that the medians that follow the blind runs hold both;
  // before them one automatic run warms the process up.
  RegisterWarmUp(Parts(), BM_Automatic);
  for (const PartFile& p : Parts())
    benchmark::RegisterBenchmark(("BM_Pipeline/" + p.label).c_str(), BM_Pipeline, p)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  for (const PartFile& p : Parts())
    benchmark::RegisterBenchmark(("BM_Automatic/" + p.label).c_str(), BM_Automatic, p)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  for (const PartFile& p : RealParts())
    benchmark::RegisterBenchmark(("BM_RealAutomatic/" + p.label).c_str(), BM_RealAutomatic, p)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  for (const int cells : {2, 4, 8})
    for (const bool nurbs : {false, true})
      benchmark::RegisterBenchmark(
          ("BM_SlotPanel/" + std::to_string(cells) + (nurbs ? "/nurbs" : "/analytic")).c_str(),
          [cells, nurbs](benchmark::State& state) { BM_SlotPanel(state, cells, nurbs); })
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
  for (const int n : {2, 4, 8})
    for (const bool nurbs : {false, true})
      benchmark::RegisterBenchmark(
          ("BM_RecessSlotPanel/" + std::to_string(n) + (nurbs ? "/nurbs" : "/analytic")).c_str(),
          [n, nurbs](benchmark::State& state) { BM_RecessSlotPanel(state, n, nurbs); })
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
  RegisterPartRuns(Parts(), BM_Part, BM_Medians, false);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveCopies("pockets");
  return 0;
}
