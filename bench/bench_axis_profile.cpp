// The axis profile builder on the turned parts (data/turned), beside OCCT's read of the same file,
// and on shafts with 1, 10 and 100 grooves made here.
// Per part, in the same process, the turned-region run and the two profiles each on a read of the
// file of its own, so that neither is timed on what the other has already measured and kept:
//   - faces:                 the faces of the part's solids;
//   - occt_read_ms:          OCCT's read and transfer of the file (STEPControl_Reader);
//   - outer_s, bore_s:       the outer block profile of every solid about the axis most of its faces
//                            of revolution share, and the bore profile about the same axis;
//   - outer_over_read:       outer_s over OCCT's read;
//   - turned_s, turned_over_read: the mill-turn recognizer's turned-region run (half-plane section,
//                            ordering, closing, revolution and face mapping) from the largest outer
//                            face of revolution about the same axis, and its time over OCCT's read;
//   - seed_s:                the search for that face (not part of the run);
//   - turned_built:          the solids whose run gave a result body;
//   - built:                 the solids whose outer profile was made;
//   - outer_us_per_face:     the cost per face, for the growth check on the grooved shafts
//                            (BM_Grooves/<n>);
//   - turned_us_per_face:    the same for the turned-region run, also on tubes whose bore is split
//                            into n faces of one cylinder, analytic and on B-surfaces
//                            (BM_SplitBore/<n>/<nurbs>), and on threaded shafts of several turns,
//                            pitches and radii (BM_Thread/<turns>/<pitch x 10>/<radius>), and on
//                            mill-turn nozzles whose block carries 1, 10 or 50 cross holes,
//                            analytic and on B-surfaces (BM_CrossHoles/<n>/<nurbs>).
// The hole faces of the outer profile are found by the hole recognition, as in the library.
//
// Run: build-release/bench/bench_axis_profile. KIVU_DATA_DIR locates the parts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <gp_Ax1.hxx>

#include "BenchParts.h"
#include "BenchShafts.h"
#include "holes/grooves/BlockProfileHoleFaces.h"
#include "millturn/profile/MillTurnRuns.h"
#include "millturn/profile/TurnedFaceTests.h"
#include "millturn/profile/axis/AaqvBlockProfileBuilder.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/OcctReference.h"
#include "pk/store/Store.h"
#include "pk/xt/StepImport.h"
#include "turning/geometry/TurnAxisGeometry.h"

namespace {

using namespace kivu::bench;

// One profile of the body's faces; 1 when it was made (the sheet is deleted).
int Profile(int body, int inner, const QVPosition& point, const QVUnitVector& axis) {
  AQVList<int> faces;
  QVTagList all;
  QVBody(body).GetAllFaces(all);
  for (int i = 0; i < all.GetCount(); ++i) faces.Add(all[i]);
  AaqvBlockProfileBuilder builder;
  builder.SetExactExtents(1);
  builder.SetInner(inner);
  int sheet = 0, start = 0;
  AQVOrderedMap<int, int> map;
  const int ok = builder.Build(faces, QVVector(axis), point, &sheet, &start, &map, nullptr, nullptr);
  if (sheet) QVBody(sheet).DeleteBody();
  return ok;
}

// The largest outer face of revolution about the axis (its own axis on the part's main axis); 0
// when there is none.
int TurnedSeed(int body, const QVPosition& point, const QVUnitVector& axis) {
  int seed = 0;
  double best = 0.0;
  QVTagList all;
  QVBody(body).GetAllFaces(all);
  for (int i = 0; i < all.GetCount(); ++i) {
    const QVFace face(all[i]);
    const int kind = RecognizerSurfaceKind(face);
    if (kind != 1 && kind != 3) continue;
    int k = 7, approximated = 0;
    QVPosition p;
    QVUnitVector a;
    double first = 0.0, second = 0.0;
    GetFaceSurfaceData(face, k, approximated, p, a, first, second);
    if (!AreAxesCollinear(axis, point, a, p)) continue;
    if (GetFaceSideAboutAxis(face, point, axis) != 1) continue;
    const double area = face.GetArea();
    if (area > best) {
      best = area;
      seed = all[i];
    }
  }
  return seed;
}

// The recognizer's run from the seed; 1 when it gave a result body (which is deleted).
int TurnedRun(int seed, const QVUnitVector& axis) {
  MillTurnRunOptions options;
  options.direction = &axis;
  MillTurnRunResults results;
  const int ok = RunTurnedRegion(QVFace(seed), options, results);
  ReleaseMillTurnRunResults(results);
  return ok;
}

// The recognizer's run on every solid; returns the solids that gave a result. The seed search (the
// areas of the part's faces of revolution) is the caller's choice of region, not the run, and is
// timed apart.
int RunTurned(const std::vector<int>& bodies, double& seconds, double& seedSeconds) {
  int built = 0;
  seconds = seedSeconds = 0.0;
  for (int body : bodies) {
    QVPosition point;
    QVUnitVector axis;
    if (!MainAxis(body, point, axis)) continue;
    auto t = Clock::now();
    const int seed = TurnedSeed(body, point, axis);
    seedSeconds += Since(t);
    if (!seed) continue;
    t = Clock::now();
    built += TurnedRun(seed, axis);
    seconds += Since(t);
  }
  return built;
}

// Both profiles of every solid; returns the faces.
int RunProfiles(const std::vector<int>& bodies, double& outer, double& bore, int& built) {
  int faces = 0;
  outer = bore = 0.0;
  built = 0;
  for (int body : bodies) {
    QVPosition point;
    QVUnitVector axis;
    if (!MainAxis(body, point, axis)) continue;
    faces += QVBody(body).GetNumFaces();
    auto t = Clock::now();
    built += Profile(body, 0, point, axis);
    outer += Since(t);
    t = Clock::now();
    Profile(body, 1, point, axis);
    bore += Since(t);
  }
  return faces;
}

// The store's read of the file; false, with the run skipped, when it fails.
bool ReadParts(benchmark::State& state, const std::string& path, std::vector<PK_PART_t>& parts) {
  parts.clear();
  std::string message;
  if (kivu::pk::xt::ReceiveStep(path, parts, message) == PK_ERROR_no_errors) return true;
  state.SkipWithError(message.c_str());
  return false;
}

const std::vector<PartFile>& Parts() {
  static const std::vector<PartFile> parts =
      WithNurbsCopies(AnyCaseStepFiles(fs::path(KIVU_DATA_DIR) / "turned"), "axis-profile", false);
  return parts;
}

void BM_Part(benchmark::State& state, const PartFile& part) {
  if (!SessionReady(state)) return;
  InstallBlockProfileHoleFaceFinder();
  for (auto _ : state) {
    kivu::pk::ops::OcctStepReference ref;
    if (!MeasureOcctRead(state, part.path, ref)) return;
    // Each run on a read of its own, so that neither finds what the other measured.
    std::vector<PK_PART_t> parts;
    if (!ReadParts(state, part.path, parts)) return;
    double turned = 0.0, seedTime = 0.0;
    const int turnedBuilt = RunTurned({parts.begin(), parts.end()}, turned, seedTime);
    DeleteParts(parts);
    if (!ReadParts(state, part.path, parts)) return;
    double outer = 0.0, bore = 0.0;
    int built = 0;
    const int faces = RunProfiles({parts.begin(), parts.end()}, outer, bore, built);
    DeleteParts(parts);
    state.counters["turned_s"] = turned;
    state.counters["seed_s"] = seedTime;
    state.counters["turned_built"] = turnedBuilt;
    state.counters["turned_over_read"] = turned / ref.read_seconds;
    Collected().Add("turned_over_read", turned / ref.read_seconds);
    state.counters["faces"] = faces;
    state.counters["built"] = built;
    state.counters["occt_read_ms"] = 1e3 * ref.read_seconds;
    state.counters["outer_s"] = outer;
    state.counters["bore_s"] = bore;
    state.counters["outer_over_read"] = outer / ref.read_seconds;
    Collected().Add("outer_over_read", outer / ref.read_seconds);
    Collected().Add("bore_over_read", bore / ref.read_seconds);
  }
}

void BM_Medians(benchmark::State& state) { CountMedians(state, true); }

void BM_Grooves(benchmark::State& state) {
  if (!SessionReady(state)) return;
  InstallBlockProfileHoleFaceFinder();
  const int body = GroovedShaft(static_cast<int>(state.range(0)));
  if (!body) {
    state.SkipWithError("no shaft");
    return;
  }
  for (auto _ : state) {
    double outer = 0.0, bore = 0.0;
    int built = 0;
    const int faces = RunProfiles({body}, outer, bore, built);
    state.counters["faces"] = faces;
    state.counters["built"] = built;
    state.counters["outer_us_per_face"] = 1e6 * outer / faces;
    state.counters["bore_us_per_face"] = 1e6 * bore / faces;
    double turned = 0.0, seedTime = 0.0;
    state.counters["turned_built"] = RunTurned({body}, turned, seedTime);
    state.counters["turned_us_per_face"] = 1e6 * turned / faces;
  }
  int tag = body;
  PK_ENTITY_delete(1, &tag);
}

// The recognizer's run on a tube whose bore is split into n faces of one cylinder (BM_SplitBore/n/
// nurbs): every bore face it judges is recognized as a hole that holds all n, so the cost per face
// shows whether each judgement measures the whole bore again.
void BM_SplitBore(benchmark::State& state) {
  if (!SessionReady(state)) return;
  const int body = SplitBoreTube(static_cast<int>(state.range(0)), state.range(1) != 0);
  if (!body) {
    state.SkipWithError("no tube");
    return;
  }
  for (auto _ : state) {
    double turned = 0.0, seedTime = 0.0;
    state.counters["turned_built"] = RunTurned({body}, turned, seedTime);
    state.counters["faces"] = QVBody(body).GetNumFaces();
    state.counters["turned_us_per_face"] = 1e6 * turned / QVBody(body).GetNumFaces();
  }
  int tag = body;
  PK_ENTITY_delete(1, &tag);
}

// Times both profiles and the turned-region run of one body per iteration, with their costs per face
// (and their seconds with `seconds`), then deletes the body.
void TimeProfilesAndTurnedRun(benchmark::State& state, int body, bool seconds) {
  for (auto _ : state) {
    double outer = 0.0, bore = 0.0;
    int built = 0;
    const int faces = RunProfiles({body}, outer, bore, built);
    double turned = 0.0, seedTime = 0.0;
    state.counters["turned_built"] = RunTurned({body}, turned, seedTime);
    state.counters["faces"] = faces;
    state.counters["built"] = built;
    state.counters["outer_us_per_face"] = 1e6 * outer / faces;
    state.counters["turned_us_per_face"] = 1e6 * turned / faces;
    if (seconds) {
      state.counters["turned_s"] = turned;
      state.counters["outer_s"] = outer;
    }
  }
  int tag = body;
  PK_ENTITY_delete(1, &tag);
}

// Both profiles and the turned-region run on a mill-turn nozzle whose block carries n cross holes
// (BM_CrossHoles/<n>/<nurbs>): the cost per face as the block's holes, which are no part of the
// turned region, grow, analytic and on B-surfaces.
void BM_CrossHoles(benchmark::State& state) {
  if (!SessionReady(state)) return;
  InstallBlockProfileHoleFaceFinder();
  const int body = CrossHoledBlock(static_cast<int>(state.range(0)), state.range(1) != 0);
  if (!body) {
    state.SkipWithError("no block");
    return;
  }
  TimeProfilesAndTurnedRun(state, body, false);
}

// Both profiles and the turned-region run on threaded shafts (BM_Thread/<turns>/<pitch in tenths
// of a unit>/<shaft radius>): the cost per face as the thread's turns grow, and for fine and coarse
// pitches on thin and thick shafts.
void BM_Thread(benchmark::State& state) {
  if (!SessionReady(state)) return;
  InstallBlockProfileHoleFaceFinder();
  const int body = ThreadedShaft(static_cast<int>(state.range(0)), 0.1 * static_cast<double>(state.range(1)),
                                 static_cast<double>(state.range(2)));
  if (!body) {
    state.SkipWithError("no threaded shaft");
    return;
  }
  TimeProfilesAndTurnedRun(state, body, true);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("BM_Grooves", BM_Grooves)->Arg(1)->Arg(10)->Arg(100)->Iterations(1)->Unit(
      benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SplitBore", BM_SplitBore)
      ->ArgsProduct({{1, 10, 100}, {0, 1}})
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_CrossHoles", BM_CrossHoles)
      ->ArgsProduct({{1, 10, 50}, {0, 1}})
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Thread", BM_Thread)
      ->Args({1, 10, 5})
      ->Args({4, 10, 5})
      ->Args({16, 10, 5})
      ->Args({8, 5, 3})
      ->Args({8, 20, 10})
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  RegisterPartRuns(Parts(), BM_Part, BM_Medians);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
