// The cost of the perimeter and open-profile step (face projection) on the STEP parts that commercial
// CAD systems exported (data/step-real): the recognition of every family beside the same run without
// `perimeter-features`, in the same process, the file's read included in both.
// Per part:
//   - features, features_without: the features each run describes;
//   - every_s, without_s:          the two runs;
//   - every_over_without:          every_s over without_s (the goal: at most 1.3 on every part).
// BM_Medians prints the ratio's median and its largest value over the parts.
//
// BM_BridgedPlates/<n>/<form>: two plates joined by a wall (MakeBridgedPlates below), n x n through
// holes in both, as many holes in the lower plate alone, hidden under the upper one, and as many
// windows in the upper plate alone onto the lower one; made in the
// session and written as STEP as it is and as its NURBS copy, recognized with `perimeter-features`
// alone and with no family (the file's read and the run's set-up), once per iteration. Seen from
// above, the outline of every hidden hole splits the upper plate's top face into one more region
// showing that face, and the visibility pass maps every outline edge of the view (along the notched
// sides) onto the model edge behind it by searching the projections of its visible face, which the
// regions of one group share (held once, however many regions show the face). Counters:
//   - faces, features:   the body's faces and the features the perimeter run describes;
//   - perimeter_ms:      the perimeter run less the run with no family;
//   - us_per_face:       perimeter_ms per face, in microseconds (flat while the step grows linearly).
// Times are the medians over the iterations (3).
//
// BM_SlottedPlates/<n>/<form>: a plate with n x n cells (MakeSlottedPlate below), in each a slot
// through it and a blind slot across it, each slot two lines running on from two semicircles along
// their tangents. Seen from above every slot's outline is imprinted on the view, and the imprint
// meets lines and arcs tangent where they join end to end; made, written and recognized as the
// bridged plates are, with the counters above and:
//   - occt_read_ms:                 OCCT's read of the same file;
//   - perimeter_over_occt_read:     perimeter_ms over occt_read_ms.
//
// BM_GearedHubs/<teeth>/<form>: a pinion (MakeGearedHub below), a disc with `teeth` teeth round its
// rim on a hub longer than the disc is wide, with a bore through both, as the pinion of data/turned
// is. The body's box chooses the view across the axis, where the outlines of the teeth's faces fall
// on the disc's side one over another: each is projected, imprinted on the view and united into the
// silhouette one after another, so the step grows with the teeth. Its vertices lie on its curves'
// ends within the session's precision, so the sheets of the view are united and split in the plane
// wherever that can be decided; the real turned parts, whose tolerances are coarser and whose
// vertices stand off their curves' ends, send those steps to OCCT (their runs are the per-part ones
// above). Made, written and recognized as the slotted plates are, with their counters.
//
// BM_KnurledRings/<teeth>/<form>: a knurled ring (MakeKnurledRing below), a bored cylinder with
// `teeth` V grooves along its axis round its rim, longer than it is wide, as the knurled nut of
// data/turned is seen. Its box chooses the view across the axis, where the grooves' flanks fall on the
// rim's outline one over another, each of them partly hidden by its neighbours and none by any one
// of them alone; made, written and recognized as the slotted plates are, with their counters.
//
// Run: build-release/bench/bench_perimeter. KIVU_DATA_DIR locates the parts (step-real, and the real
// turned parts of turned, the class where the step costs most).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchParts.h"
#include "BenchPlates.h"
#include "BenchRecognize.h"
#include "pk/ops/OcctReference.h"
#include "recognize/RecognizeCommand.h"

namespace {

using namespace kivu::bench;

const char* const kEveryFamily =
    "holes,compound-holes,pockets,filleted-pockets,generic-milling,c-axis,patterns,chamfers,fillets,edge-features,"
    "perimeter-features";
const char* const kWithoutPerimeter =
    "holes,compound-holes,pockets,filleted-pockets,generic-milling,c-axis,patterns,chamfers,fillets,edge-features";

const std::vector<PartFile>& Parts() {
  static const std::vector<PartFile> parts = [] {
    std::vector<PartFile> out;
    std::error_code ec;
    std::vector<std::string> files;
    for (const char* folder : {"step-real", "turned"})
      for (const auto& e : fs::directory_iterator(fs::path(KIVU_DATA_DIR) / folder, ec)) {
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext == ".step" || ext == ".stp") files.push_back(e.path().string());
      }
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) out.push_back({fs::path(f).stem().string(), f});
    return out;
  }();
  return parts;
}

// One recognize run of the file with the families; false, with the run skipped, when it fails.
bool Run(benchmark::State& state, const PartFile& part, const char* families, double& seconds, int& features) {
  kivu::recognize::Request request;
  request.file = part.path;
  request.families = ParsedFamilies(families);
  request.familiesGiven = true;
  const auto t = Clock::now();
  const kivu::recognize::Outcome outcome = kivu::recognize::Recognize(request);
  seconds = Since(t);
  if (outcome.status != 0) {
    state.SkipWithError(("recognition failed on " + part.path + ": " + outcome.message).c_str());
    return false;
  }
  int faces = 0;
  features = 0;
  SumParts(outcome, faces, features);
  return true;
}

void BM_Part(benchmark::State& state, const PartFile& part) {
  if (!SessionReady(state)) return;
  for (auto _ : state) {
    double without = 0.0, every = 0.0;
    int featuresWithout = 0, featuresEvery = 0;
    if (!Run(state, part, kWithoutPerimeter, without, featuresWithout)) return;
    if (!Run(state, part, kEveryFamily, every, featuresEvery)) return;
    state.counters["features"] = featuresEvery;
    state.counters["features_without"] = featuresWithout;
    state.counters["every_s"] = every;
    state.counters["without_s"] = without;
    state.counters["every_over_without"] = every / without;
    Collected().Add("every_over_without", every / without);
  }
}

void BM_Medians(benchmark::State& state) { CountMedians(state, true); }

// Two plates 4 thick joined along one side by a wall, the upper one 10 above the lower, on a grid of
// side x side cells of 20: at each cell's centre a through hole of radius 3 through both plates,
// beside it (5 off along x and y) a hole of radius 2 through the lower plate alone, hidden under the
// upper one, and on the other side (5 back along x and y) a window of radius 2 through the upper
// plate alone, through which the lower plate's top face shows; the far sides are notched in every
// cell. Seen from above, that face's outline
// with the hidden holes' circles is imprinted on the view, and each hidden circle splits the upper
// plate's top face into one more region showing that face; 0 when the body cannot be made.
PK_BODY_t MakeBridgedPlates(int side) {
  const double width = 20.0 * side;
  const auto block = [](double x0, double y0, double z0, double a, double b, double c) {
    PK_AXIS2_sf_t frame = PlateFrame(x0 + a / 2, y0 + b / 2, z0);
    PK_BODY_t body = PK_ENTITY_null;
    return PK_BODY_create_solid_block(a, b, c, &frame, &body) == PK_ERROR_no_errors ? body : 0;
  };
  PK_BODY_t body = block(0, 0, 0, width, width, 4);
  PK_BODY_t upper = block(0, 0, 10, width, width, 4);
  PK_BODY_t wall = block(-4, 0, 0, 4, width, 14);
  if (!body || !upper || !wall) return 0;
  PK_BODY_t tools[] = {upper, wall};
  int count = 0;
  PK_BODY_t* bodies = nullptr;
  if (PK_BODY_unite_bodies(body, 2, tools, &count, &bodies) != PK_ERROR_no_errors) return 0;
  PK_MEMORY_free(bodies);
  std::vector<PK_BODY_t> cuts;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      const double x = 20.0 * i + 10.0, y = 20.0 * j + 10.0;
      PK_BODY_t tool = PK_ENTITY_null;
      PK_AXIS2_sf_t through = PlateFrame(x, y, -1);
      if (PK_BODY_create_solid_cyl(3.0, 16.0, &through, &tool) == PK_ERROR_no_errors) cuts.push_back(tool);
      PK_AXIS2_sf_t hidden = PlateFrame(x + 5.0, y + 5.0, -1);
      if (PK_BODY_create_solid_cyl(2.0, 6.0, &hidden, &tool) == PK_ERROR_no_errors) cuts.push_back(tool);
      PK_AXIS2_sf_t window = PlateFrame(x - 5.0, y - 5.0, 9);
      if (PK_BODY_create_solid_cyl(2.0, 6.0, &window, &tool) == PK_ERROR_no_errors) cuts.push_back(tool);
    }
  // A notch 4 x 4 through both plates in each cell's side along the far edges, so that the outline
  // has edges in proportion to the side.
  for (int i = 0; i < side; ++i) {
    const double at = 20.0 * i + 8.0;
    if (PK_BODY_t notch = block(width - 4.0, at, -1, 5, 4, 16)) cuts.push_back(notch);
    if (PK_BODY_t notch = block(at, width - 4.0, -1, 4, 5, 16)) cuts.push_back(notch);
  }
  return SubtractTools(body, cuts);
}

// A plate 4 thick on a grid of side x side cells of 20: in each cell a slot through the plate, 12
// long and 4 wide along x, and beside it a blind slot 2 deep, 8 long and 3 wide along y; 0 when the
// body cannot be made.
PK_BODY_t MakeSlottedPlate(int side) {
  const double width = 20.0 * side;
  PK_AXIS2_sf_t base = PlateFrame(width / 2, width / 2, 0);
  PK_BODY_t plate = PK_ENTITY_null;
  if (PK_BODY_create_solid_block(width, width, 4.0, &base, &plate) != PK_ERROR_no_errors) return 0;
  // A slot tool from z0 to z0 + h between the centres (x0, y0) and (x1, y1) of its end circles.
  const auto slot = [](double x0, double y0, double x1, double y1, double r, double z0, double h) -> PK_BODY_t {
    const bool along_x = y0 == y1;
    const double a = along_x ? x1 - x0 : 2 * r, b = along_x ? 2 * r : y1 - y0;
    PK_AXIS2_sf_t frame = PlateFrame((x0 + x1) / 2, (y0 + y1) / 2, z0);
    PK_BODY_t body = PK_ENTITY_null, end0 = PK_ENTITY_null, end1 = PK_ENTITY_null;
    PK_AXIS2_sf_t at0 = PlateFrame(x0, y0, z0), at1 = PlateFrame(x1, y1, z0);
    if (PK_BODY_create_solid_block(a, b, h, &frame, &body) != PK_ERROR_no_errors ||
        PK_BODY_create_solid_cyl(r, h, &at0, &end0) != PK_ERROR_no_errors ||
        PK_BODY_create_solid_cyl(r, h, &at1, &end1) != PK_ERROR_no_errors)
      return 0;
    PK_BODY_t ends[] = {end0, end1};
    int count = 0;
    PK_BODY_t* bodies = nullptr;
    if (PK_BODY_unite_bodies(body, 2, ends, &count, &bodies) != PK_ERROR_no_errors) return 0;
    PK_MEMORY_free(bodies);
    return body;
  };
  std::vector<PK_BODY_t> cuts;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      const double x = 20.0 * i, y = 20.0 * j;
      if (PK_BODY_t through = slot(x + 4, y + 5, x + 16, y + 5, 2.0, -1, 6)) cuts.push_back(through);
      if (PK_BODY_t blind = slot(x + 10, y + 9, x + 10, y + 17, 1.5, 2, 3)) cuts.push_back(blind);
    }
  return SubtractTools(plate, cuts);
}

// A pinion on the z axis: a disc of radius 10 and 4 thick with `teeth` teeth round its rim (each a
// block 1.6 wide standing 2 out of the rim, turned to face the axis), a hub of radius 5 and 30 long
// on its top, and a bore of radius 2 through both; 0 when the body cannot be made.
PK_BODY_t MakeGearedHub(int teeth) {
  PK_AXIS2_sf_t base = PlateFrame(0, 0, 0);
  PK_BODY_t body = PK_ENTITY_null, hub = PK_ENTITY_null, bore = PK_ENTITY_null;
  if (PK_BODY_create_solid_cyl(10.0, 4.0, &base, &body) != PK_ERROR_no_errors) return 0;
  std::vector<PK_BODY_t> adds;
  PK_AXIS2_sf_t top = PlateFrame(0, 0, 4);
  if (PK_BODY_create_solid_cyl(5.0, 30.0, &top, &hub) == PK_ERROR_no_errors) adds.push_back(hub);
  for (int i = 0; i < teeth; ++i) {
    const double a = 2.0 * M_PI * i / teeth, c = std::cos(a), s = std::sin(a);
    // The block's centre 10.5 out (half a unit inside the rim, so that it fuses with the disc), its
    // long side radial.
    PK_AXIS2_sf_t frame = PlateFrame(10.5 * c, 10.5 * s, 0);
    frame.ref_direction = {{c, s, 0}};
    PK_BODY_t tooth = PK_ENTITY_null;
    if (PK_BODY_create_solid_block(3.0, 1.6, 4.0, &frame, &tooth) == PK_ERROR_no_errors) adds.push_back(tooth);
  }
  int count = 0;
  PK_BODY_t* bodies = nullptr;
  if (PK_BODY_unite_bodies(body, static_cast<int>(adds.size()), adds.data(), &count, &bodies) != PK_ERROR_no_errors)
    return 0;
  PK_MEMORY_free(bodies);
  PK_AXIS2_sf_t through = PlateFrame(0, 0, -1);
  if (PK_BODY_create_solid_cyl(2.0, 36.0, &through, &bore) != PK_ERROR_no_errors) return 0;
  return SubtractTools(body, {bore});
}

// A knurled ring on the z axis: a cylinder of radius 10 and 24 long with a bore of radius 4, and round
// its rim `teeth` grooves along z, each a square prism turned 45 degrees about its axis on the rim
// whose diagonal is half the teeth's pitch; 0 when the body cannot be made.
PK_BODY_t MakeKnurledRing(int teeth) {
  PK_AXIS2_sf_t base = PlateFrame(0, 0, 0);
  PK_BODY_t body = PK_ENTITY_null, bore = PK_ENTITY_null;
  if (PK_BODY_create_solid_cyl(10.0, 24.0, &base, &body) != PK_ERROR_no_errors) return 0;
  std::vector<PK_BODY_t> cuts;
  PK_AXIS2_sf_t through = PlateFrame(0, 0, -1);
  if (PK_BODY_create_solid_cyl(4.0, 26.0, &through, &bore) == PK_ERROR_no_errors) cuts.push_back(bore);
  const double side = 0.5 * (2.0 * M_PI * 10.0 / teeth) / std::sqrt(2.0);
  for (int i = 0; i < teeth; ++i) {
    const double a = 2.0 * M_PI * i / teeth, c = std::cos(a + M_PI / 4), s = std::sin(a + M_PI / 4);
    PK_AXIS2_sf_t frame = PlateFrame(10.0 * std::cos(a), 10.0 * std::sin(a), -1);
    frame.ref_direction = {{c, s, 0}};
    PK_BODY_t groove = PK_ENTITY_null;
    if (PK_BODY_create_solid_block(side, side, 26.0, &frame, &groove) == PK_ERROR_no_errors) cuts.push_back(groove);
  }
  return SubtractTools(body, cuts);
}

// The body written as STEP (its NURBS copy when `nurbs`) and recognized with `perimeter-features`
// alone and with no family, once per iteration; the counters of the plates above, and OCCT's read of
// the file beside the perimeter step when `occt`.
void RunPlate(benchmark::State& state, PK_BODY_t plate, const std::string& name, bool nurbs, bool occt) {
  if (!plate) {
    state.SkipWithError("the plate could not be made");
    return;
  }
  const int faces = FaceCount(plate);
  const fs::path folder = CopyFolder("perimeter");
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::string file = (folder / (name + (nurbs ? "-nurbs" : "") + ".step")).string();
  std::string message;
  const bool written = kivu::pk::ops::WriteStepOfBody(plate, nurbs, file, message);
  PK_ENTITY_delete(1, &plate);
  if (!written) {
    state.SkipWithError(("the plate could not be written: " + message).c_str());
    return;
  }
  const PartFile part{"plate", file};
  std::vector<double> runs, reads;
  int features = 0;
  for (auto _ : state) {
    double every = 0.0, without = 0.0;
    int none = 0;
    if (!Run(state, part, "perimeter-features", every, features)) break;
    if (!Run(state, part, "", without, none)) break;
    runs.push_back(std::max(0.0, every - without));
    if (!occt) continue;
    kivu::pk::ops::OcctStepReference ref;
    if (!MeasureOcctRead(state, file, ref)) break;
    reads.push_back(ref.read_seconds);
  }
  fs::remove(file, ec);
  if (runs.empty()) return;
  const double seconds = Median(runs);
  state.counters["faces"] = faces;
  state.counters["features"] = features;
  state.counters["perimeter_ms"] = 1e3 * seconds;
  state.counters["us_per_face"] = 1e6 * seconds / faces;
  if (reads.empty()) return;
  const double read = Median(reads);
  state.counters["occt_read_ms"] = 1e3 * read;
  state.counters["perimeter_over_occt_read"] = seconds / read;
}

void BM_BridgedPlates(benchmark::State& state, int sites, bool nurbs) {
  if (!SessionReady(state)) return;
  RunPlate(state, MakeBridgedPlates(sites), "plate-" + std::to_string(sites), nurbs, false);
}

void BM_SlottedPlates(benchmark::State& state, int side, bool nurbs) {
  if (!SessionReady(state)) return;
  RunPlate(state, MakeSlottedPlate(side), "slots-" + std::to_string(side), nurbs, true);
}

void BM_GearedHubs(benchmark::State& state, int teeth, bool nurbs) {
  if (!SessionReady(state)) return;
  RunPlate(state, MakeGearedHub(teeth), "gear-" + std::to_string(teeth), nurbs, true);
}

void BM_KnurledRings(benchmark::State& state, int teeth, bool nurbs) {
  if (!SessionReady(state)) return;
  RunPlate(state, MakeKnurledRing(teeth), "knurl-" + std::to_string(teeth), nurbs, true);
}

}  // namespace

int main(int argc, char** argv) {
  for (const int sites : {2, 4, 8})
    for (const bool nurbs : {false, true})
      benchmark::RegisterBenchmark(
          ("BM_BridgedPlates/" + std::to_string(sites) + (nurbs ? "/nurbs" : "/analytic")).c_str(),
          [sites, nurbs](benchmark::State& state) { BM_BridgedPlates(state, sites, nurbs); })
          ->Iterations(3)
          ->Unit(benchmark::kMillisecond);
  for (const int side : {2, 4, 8})
    for (const bool nurbs : {false, true})
      benchmark::RegisterBenchmark(
          ("BM_SlottedPlates/" + std::to_string(side) + (nurbs ? "/nurbs" : "/analytic")).c_str(),
          [side, nurbs](benchmark::State& state) { BM_SlottedPlates(state, side, nurbs); })
          ->Iterations(3)
          ->Unit(benchmark::kMillisecond);
  for (const int teeth : {8, 16, 32})
    for (const bool nurbs : {false, true})
      benchmark::RegisterBenchmark(
          ("BM_GearedHubs/" + std::to_string(teeth) + (nurbs ? "/nurbs" : "/analytic")).c_str(),
          [teeth, nurbs](benchmark::State& state) { BM_GearedHubs(state, teeth, nurbs); })
          ->Iterations(3)
          ->Unit(benchmark::kMillisecond);
  for (const int teeth : {10, 40, 100})
    for (const bool nurbs : {false, true})
      benchmark::RegisterBenchmark(
          ("BM_KnurledRings/" + std::to_string(teeth) + (nurbs ? "/nurbs" : "/analytic")).c_str(),
          [teeth, nurbs](benchmark::State& state) { BM_KnurledRings(state, teeth, nurbs); })
          ->Iterations(3)
          ->Unit(benchmark::kMillisecond);
  return RunPartBenchmarks(argc, argv, Parts, BM_Part, BM_Medians);
}
