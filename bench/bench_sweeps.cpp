// Sweep recognition from picked faces beside OCCT's own read of the same file.
//
// The swept parts are made with OCCT in this program (a block with a straight through slot, a block
// with an L-shaped channel along a line, a quarter circle and a line, a bent round rod, a ring swept
// around a circle, a square prism with two round through holes between its caps, a plate with a
// half-cylinder boss along its top), each written to a STEP file in a scratch folder of this run, with
// a copy whose faces all lie on B-surfaces beside it. Lengths stay in the files' millimetres, the
// numbers the parts are made with.
//
// BM_Sweep/<part>: the file is read into the session (not timed) and the faces a user would pick
// are found by their geometry (the slot's walls and floor; the channel's walls and floor with the
// block face it enters by as end face; the rod's side faces; the ring's four faces; the prism's two
// caps; the boss's half-cylinder face, a boss volume asked for). Then, per part, in the same process:
//   - faces, picked:     the body's faces and the faces picked;
//   - sweeps, sweep_s:   the interactive process with the sweep requested, run on the picks through
//                        the feature-model manager as the add-on's "Interactive Sweep" runs it (its
//                        set-up and release included): the sweep features made, and its time;
//   - entry_found, entry_s: the sweep recognizer's entry on the same picks with its end-face and
//                        closed-face-set checks on (two picks as a pair of end faces, more as a face
//                        set): 1 when it gives a sweep, and its time;
//   - occt_read_ms:      OCCT's read and transfer of the file;
//   - sweep_over_read, entry_over_read: the two times over OCCT's read (the goal: below 1);
//   - store_read_over_read: the store's own read of the file over OCCT's.
// BM_Medians prints the median and the largest of each ratio over the parts (and repetitions) whose
// run found the sweep.
//
// Run: build-release/bench/bench_sweeps --benchmark_repetitions=5 (the machine may be shared: take
// the medians of the repetitions).
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Writer.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "BenchParts.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "SweepFeature/SweepEntries.h"
#include "SweepFeature/SweepMapperRegistration.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "featuremodel/CMfgFeatureContainer.h"
#include "featuremodel/CMfgFeatureManager.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "geometry/QVBox.h"
#include "pk/api/pk.h"
#include "pk/xt/StepImport.h"
#include "process/CMfgInteractiveProcess.h"

namespace {

using namespace kivu::bench;

// ---------------------------------------------------------------------------------------------
// The parts, made with OCCT

TopoDS_Shape Box(double x0, double y0, double z0, double x1, double y1, double z1) {
  return BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
}

TopoDS_Shape Cylinder(double x, double y, double z, double radius, double height) {
  return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, z), gp_Dir(0, 0, 1)), radius, height).Shape();
}

TopoDS_Shape Cut(const TopoDS_Shape& a, const TopoDS_Shape& b) { return BRepAlgoAPI_Cut(a, b).Shape(); }

// The wire of a line from a to b, a quarter circle from b to c (tangent to the line) and a line from
// c to d.
TopoDS_Wire LineArcLine(const gp_Pnt& a, const gp_Pnt& b, const gp_Pnt& c, const gp_Pnt& d) {
  Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(b, gp_Vec(a, b), c).Value();
  return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(a, b).Edge(), BRepBuilderAPI_MakeEdge(arc).Edge(),
                                 BRepBuilderAPI_MakeEdge(c, d).Edge())
      .Wire();
}

// The block [0, 40] x [0, 20] x [0, 10] with a slot along x through both ends: walls at y = 7 and
// y = 13, floor at z = 6.
TopoDS_Shape SlotBlock() { return Cut(Box(0, 0, 0, 40, 20, 10), Box(-1, 7, 6, 41, 13, 11)); }

// The block [0, 60]^2 x [0, 10] with a channel 6 wide and 4 deep along (-1, 15) to (30, 15), a
// quarter circle about (30, 30) to (45, 30), and on to (45, 61).
TopoDS_Shape ChannelBlock() {
  const TopoDS_Wire path = LineArcLine(gp_Pnt(-1, 15, 8), gp_Pnt(30, 15, 8), gp_Pnt(45, 30, 8), gp_Pnt(45, 61, 8));
  BRepBuilderAPI_MakeWire rectangle;
  const gp_Pnt p[4] = {gp_Pnt(-1, 12, 6), gp_Pnt(-1, 18, 6), gp_Pnt(-1, 18, 14), gp_Pnt(-1, 12, 14)};
  for (int i = 0; i < 4; ++i) rectangle.Add(BRepBuilderAPI_MakeEdge(p[i], p[(i + 1) % 4]).Edge());
  BRepOffsetAPI_MakePipe pipe(path, BRepBuilderAPI_MakeFace(rectangle.Wire()).Face());
  return Cut(Box(0, 0, 0, 60, 60, 10), pipe.Shape());
}

// A rod of radius 2 along (0, 0, 0) to (20, 0, 0), a quarter circle to (30, 10, 0), and on to
// (30, 30, 0).
TopoDS_Shape BentTube() {
  const TopoDS_Wire path = LineArcLine(gp_Pnt(0, 0, 0), gp_Pnt(20, 0, 0), gp_Pnt(30, 10, 0), gp_Pnt(30, 30, 0));
  const gp_Circ circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), 2.0);
  const TopoDS_Face profile =
      BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire()).Face();
  BRepOffsetAPI_MakePipe pipe(path, profile);
  return pipe.Shape();
}

// The ring between the cylinders of radii 6 and 10 about the z axis, z in [0, 4].
TopoDS_Shape Ring() { return Cut(Cylinder(0, 0, 0, 10, 4), Cylinder(0, 0, -1, 6, 6)); }

// The prism [0, 20]^2 x [0, 10] with through holes of radius 2 about (6, 10) and (14, 10).
TopoDS_Shape HollowPrism() {
  return Cut(Cut(Box(0, 0, 0, 20, 20, 10), Cylinder(6, 10, -1, 2, 12)), Cylinder(14, 10, -1, 2, 12));
}

// The plate [0, 40] x [0, 20] x [0, 4] with a half-cylinder boss of radius 3 on its top along x from
// 5 to 35, its axis at y = 10, z = 4.
TopoDS_Shape Boss() {
  BRepPrimAPI_MakeCylinder half(gp_Ax2(gp_Pnt(5, 10, 4), gp_Dir(1, 0, 0), gp_Dir(0, 1, 0)), 3, 30, M_PI);
  return BRepAlgoAPI_Fuse(Box(0, 0, 0, 40, 20, 4), half.Shape()).Shape();
}

// ---------------------------------------------------------------------------------------------
// The picks

bool Near(double a, double b) { return std::fabs(a - b) < 1e-6; }

using FaceTest = std::function<bool(double x, double y, double z)>;

// The faces of the body whose box centre passes the test.
std::vector<int> FacesWhere(int body, const FaceTest& test) {
  std::vector<int> out;
  QVTagList faces;
  QVBody(body).GetAllFaces(faces);
  for (int i = 0; i < faces.num_entry(); ++i) {
    const QVPosition c = QVFace(faces[i]).GetBox().mid();
    if (test(c.x(), c.y(), c.z())) out.push_back(faces[i]);
  }
  return out;
}

struct SweepPart {
  std::string label;
  TopoDS_Shape (*make)();
  FaceTest picked;  // the faces a user picks
  FaceTest end;     // the end face picked with them, none when null
  int volumeType = 0;  // the sweep volume asked for: 0 a cut, 1 a boss
};

const std::vector<SweepPart>& SweepParts() {
  static const std::vector<SweepPart> parts = {
      {"straight-slot", SlotBlock, [](double, double y, double z) { return Near(y, 7) || Near(y, 13) || Near(z, 6); },
       nullptr},
      {"l-channel", ChannelBlock, [](double, double, double z) { return z > 5.5 && z < 9.99; },
       [](double x, double, double) { return Near(x, 0); }},
      {"bent-tube", BentTube,
       // The side faces: every face but the two planar caps at (0, 0, 0) and (30, 30, 0).
       [](double x, double y, double) { return !(Near(x, 0) && Near(y, 0)) && !(Near(x, 30) && Near(y, 30)); },
       nullptr},
      {"swept-ring", Ring, [](double, double, double) { return true; }, nullptr},
      {"prism-with-holes", HollowPrism, [](double, double, double z) { return Near(z, 0) || Near(z, 10); }, nullptr},
      // The boss's half-cylinder face, a boss volume asked for.
      {"swept-boss", Boss, [](double x, double y, double z) { return Near(x, 20) && Near(y, 10) && z > 4.5; }, nullptr,
       1},
  };
  return parts;
}

struct PartFiles {
  const SweepPart* part;
  std::string label;
  std::string path;
};

// Writes each part to a STEP file in this run's scratch folder, and a copy on B-surfaces beside it.
std::vector<PartFiles> WriteParts() {
  std::vector<PartFiles> out;
  const fs::path folder = CopyFolder("sweeps");
  std::error_code ec;
  fs::create_directories(folder, ec);
  Interface_Static::SetCVal("write.step.unit", "MM");
  for (const SweepPart& part : SweepParts()) {
    const std::string path = (folder / (part.label + ".step")).string();
    STEPControl_Writer writer;
    if (writer.Transfer(part.make(), STEPControl_AsIs) != IFSelect_RetDone || writer.Write(path.c_str()) != IFSelect_RetDone)
      continue;
    out.push_back({&part, part.label, path});
    const std::string copy = (folder / (part.label + "-nurbs.step")).string();
    std::string message;
    if (kivu::pk::ops::WriteNurbsStepCopy(path, copy, message)) out.push_back({&part, part.label + "-nurbs", copy});
  }
  return out;
}

const std::vector<PartFiles>& Files() {
  static const std::vector<PartFiles> files = WriteParts();
  return files;
}

// ---------------------------------------------------------------------------------------------
// The runs

// Deletes a sweep the entry made with the sheets and path curves it left in the session.
void DiscardSweep(WQCSweepFeature* sweep) {
  if (!sweep) return;
  for (int sheet : {sweep->GetStartSheet(), sweep->GetEndSheet()})
    if (sheet) QVBody(sheet).DeleteBody();
  for (int i = 0; i < sweep->GetSketches().GetCount(); ++i) {
    QVCurve curve(sweep->GetSketches()[i]->GetCurveTag());
    DeleteCurveEntity(curve);
  }
  delete sweep;
}

void BM_Sweep(benchmark::State& state, const PartFiles& file) {
  if (!SessionReady(state)) return;
  RegisterSweepMappers();
  std::vector<PK_PART_t> parts;
  std::string message;
  kivu::pk::xt::StepReceiveOptions options;
  options.metres = false;
  const auto readStart = Clock::now();
  if (kivu::pk::xt::ReceiveStep(file.path, parts, message, options) != PK_ERROR_no_errors || parts.size() != 1) {
    state.SkipWithError(("the store cannot read " + file.path + ": " + message).c_str());
    return;
  }
  const double storeRead = Since(readStart);
  const int body = parts.front();
  const std::vector<int> picked = FacesWhere(body, file.part->picked);
  const std::vector<int> ends = file.part->end ? FacesWhere(body, file.part->end) : std::vector<int>();
  const int end = ends.size() == 1 ? ends.front() : 0;
  QVTagList all;
  const int faces = QVBody(body).GetAllFaces(all);
  for (auto _ : state) {
    kivu::pk::ops::OcctStepReference ref;
    if (!MeasureOcctRead(state, file.path, ref)) break;
    AQVList<int> shell;
    for (int face : picked) shell.Append(face);
    const auto t = Clock::now();
    CMfgInteractiveProcess process;
    process.SetSweepRequested(1);
    CMfgRecognitionOptions recognition;
    SweepRecognitionOptions sweepOptions;
    sweepOptions.SetSweepVolumeType(file.part->volumeType);
    recognition.SetSweepOptions(sweepOptions);
    process.SetOptions(recognition);
    int endFace = end;
    process.SetEndFace(&endFace);
    process.SetShellFaces(shell);
    CCorvaneManager manager;
    int reference = body;
    if (manager.Initialize(&reference) != 1) {
      state.SkipWithError("no feature model");
      break;
    }
    manager.Recognize(&process);
    const int sweeps = manager.GetContainer() ? manager.GetContainer()->GetFeatureCount() : 0;
    manager.Release();
    const double seconds = Since(t);
    // The recognizer's entry on the same picks with every check on: two picks as a pair of end faces
    // (caps with matching holes), more as a face set (a set closed on itself included).
    SweepRecognizerSettings settings;
    settings.SetEndFaceCheck(1);
    settings.SetClosedFaceSetCheck(1);
    WQCSweepFeature* entryFeature = nullptr;
    const auto te = Clock::now();
    const QVOutcome entry = shell.GetCount() == 2 && end == 0
                                ? aqv_sweep_recognize_pair(shell, &entryFeature, &settings)
                                : (end ? aqv_sweep_recognize_with_entity(shell, &endFace, &entryFeature, &settings)
                                       : aqv_sweep_recognize(shell, &entryFeature, &settings));
    const double entrySeconds = Since(te);
    const int entryFound = aqv_status_ok(entry) && entryFeature ? 1 : 0;
    DiscardSweep(entryFeature);
    state.counters["entry_found"] = entryFound;
    state.counters["entry_s"] = entrySeconds;
    state.counters["entry_over_read"] = entrySeconds / ref.read_seconds;
    state.counters["faces"] = faces;
    state.counters["picked"] = static_cast<double>(picked.size());
    state.counters["sweeps"] = sweeps;
    state.counters["sweep_s"] = seconds;
    state.counters["occt_read_ms"] = 1e3 * ref.read_seconds;
    state.counters["sweep_over_read"] = seconds / ref.read_seconds;
    state.counters["store_read_over_read"] = storeRead / ref.read_seconds;
    // The medians are over the runs that found the sweep: a quick refusal says nothing of the speed.
    if (sweeps > 0) Collected().Add("sweep_over_read", seconds / ref.read_seconds);
    if (entryFound) Collected().Add("entry_over_read", entrySeconds / ref.read_seconds);
    Collected().Add("store_read_over_read", storeRead / ref.read_seconds);
  }
  PK_ENTITY_delete(1, &parts.front());
}

void BM_Medians(benchmark::State& state) { CountMedians(state, true); }

}  // namespace

// The files are written in main, after OCCT's static set-up.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (const PartFiles& f : Files())
    benchmark::RegisterBenchmark(("BM_Sweep/" + f.label).c_str(), BM_Sweep, f)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Medians", BM_Medians)->Iterations(1)->Repetitions(1);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveCopies("sweeps");
  return 0;
}
