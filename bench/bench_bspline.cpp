// The kernel layer beside OCCT on parts rich in B-spline geometry: the project's STEP parts and a few
// MFCAD parts, each as it is and as a copy with every face converted to NURBS (as many CAD exports
// are). Per part, in the same process:
//   - read_ratio:    the store's STEP import over OCCT's read and transfer of the same file;
//   - project_ratio: the layer's closest-point query (PK_SURF_parameterise_vector and the foot's
//                    evaluation) on the part's B-surfaces over OCCT's projection (one projector kept
//                    per surface) on the same points; project_gap is the largest amount by which the
//                    layer's foot lies farther from its point than OCCT's (both in metres);
//   - mass_ratio:    the first mass-property query of the imported body over OCCT's BRepGProp on the
//                    body's OCCT shape;
//   - trip_ratio:    converting the body to an OCCT shape and back over OCCT's read of the file.
// BM_Medians prints the median of each ratio over the parts that have it.
//
// Run: build-release/bench/bench_bspline. KIVU_DATA_DIR locates the parts; KIVU_MFCAD_LIMIT=n takes
// the first n MFCAD parts (default 6); KIVU_BSPLINE_FACES=n projects onto at most n B-surfaces a part
// (default 40).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"
#include "pk/api/pk_part_report.h"
#include "pk/ops/OcctReference.h"
#include "pk/xt/StepImport.h"
#include "BenchParts.h"

namespace {

using namespace kivu::bench;

const std::vector<PartFile>& Parts() {
  static const std::vector<PartFile> parts = PartsAndNurbsCopies("bspline", 6);
  return parts;
}

double Dist(const PK_VECTOR_t& a, const PK_VECTOR_t& b) {
  return std::sqrt((a.coord[0] - b.coord[0]) * (a.coord[0] - b.coord[0]) +
                   (a.coord[1] - b.coord[1]) * (a.coord[1] - b.coord[1]) +
                   (a.coord[2] - b.coord[2]) * (a.coord[2] - b.coord[2]));
}

// Points near a surface: an 8 by 8 grid inside its parameter box, each moved off the surface along
// its normal by a hundredth of the box's diagonal in space.
std::vector<PK_VECTOR_t> PointsNear(PK_SURF_t surf) {
  std::vector<PK_VECTOR_t> pts;
  PK_UVBOX_t box;
  if (PK_SURF_ask_uvbox(surf, &box) != 0) return pts;
  const double u0 = box.param[0], v0 = box.param[1], u1 = box.param[2], v1 = box.param[3];
  if (!(u1 - u0 < 1e5 && v1 - v0 < 1e5)) return pts;
  PK_VECTOR_t c0, c1, n;
  PK_UV_t uv;
  uv.param[0] = u0, uv.param[1] = v0;
  if (PK_SURF_eval(surf, uv, 0, 0, PK_LOGICAL_false, &c0) != 0) return pts;
  uv.param[0] = u1, uv.param[1] = v1;
  if (PK_SURF_eval(surf, uv, 0, 0, PK_LOGICAL_false, &c1) != 0) return pts;
  const double off = std::max(1e-6, 0.01 * Dist(c0, c1));
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      uv.param[0] = u0 + (u1 - u0) * (i + 0.5) / 8;
      uv.param[1] = v0 + (v1 - v0) * (j + 0.5) / 8;
      PK_VECTOR_t p;
      if (PK_SURF_eval_with_normal(surf, uv, 0, 0, PK_LOGICAL_false, &p, &n) != 0) continue;
      const double s = ((i + j) % 2 ? 1.0 : -1.0) * off;
      for (int k = 0; k < 3; ++k) p.coord[k] += s * n.coord[k];
      pts.push_back(p);
    }
  return pts;
}

std::vector<PK_SURF_t> BSurfaces(PK_BODY_t body, size_t limit) {
  std::vector<PK_SURF_t> all;
  int n = 0;
  PK_FACE_t* faces = nullptr;
  if (PK_BODY_ask_faces(body, &n, &faces) != 0) return all;
  for (int i = 0; i < n; ++i) {
    PK_SURF_t s = 0;
    PK_CLASS_t cls = 0;
    if (PK_FACE_ask_surf(faces[i], &s) == 0 && s && PK_ENTITY_ask_class(s, &cls) == 0 && cls == PK_CLASS_bsurf)
      all.push_back(s);
  }
  PK_MEMORY_free(faces);
  if (all.size() <= limit || limit == 0) return all;
  std::vector<PK_SURF_t> some;  // spread evenly over the body's faces
  for (size_t i = 0; i < limit; ++i) some.push_back(all[i * all.size() / limit]);
  return some;
}

void BM_Part(benchmark::State& state, const PartFile& part) {
  if (!SessionReady(state)) return;
  for (auto _ : state) {
    const kivu::pk::ops::OcctStepReference ref = kivu::pk::ops::MeasureStepWithOcct(part.path);
    std::vector<PK_PART_t> parts;
    std::string message;
    auto t = Clock::now();
    if (!ref.ok || kivu::pk::xt::ReceiveStep(part.path, parts, message) != 0 || parts.empty()) {
      state.SkipWithError(("cannot read " + part.path).c_str());
      return;
    }
    const double import_s = Since(t);
    double mass_s = 0, occt_mass_s = 0, trip_s = 0, to_s = 0, project_s = 0, occt_project_s = 0, gap = 0;
    long points = 0, bsurfs = 0, failures = 0;
    for (PK_BODY_t body : parts) {
      PK_TOPOL_eval_mass_props_o_t o;
      PK_TOPOL_eval_mass_props_o_m(o);
      double amount = 0, mass = 0, periphery = 0, inertia[9];
      PK_VECTOR_t centre;
      t = Clock::now();
      if (PK_TOPOL_eval_mass_props(1, &body, 0.999, &o, &amount, &mass, &centre, inertia, &periphery) != 0) ++failures;
      mass_s += Since(t);
      const kivu::pk::ops::OcctMassReference om = kivu::pk::ops::MassWithOcct(body);
      occt_mass_s += om.seconds;
      const kivu::pk::ops::RoundTripTiming rt = kivu::pk::ops::TimeRoundTrip(body);
      if (!rt.ok) ++failures;
      trip_s += rt.to_shape_seconds + rt.from_shape_seconds;
      to_s += rt.to_shape_seconds;
      for (PK_SURF_t s : BSurfaces(body, static_cast<size_t>(EnvInt("KIVU_BSPLINE_FACES", 40)))) {
        const std::vector<PK_VECTOR_t> pts = PointsNear(s);
        if (pts.empty()) continue;
        ++bsurfs;
        std::vector<PK_VECTOR_t> feet(pts.size());
        t = Clock::now();
        for (size_t i = 0; i < pts.size(); ++i) {
          PK_UV_t uv;
          if (PK_SURF_parameterise_vector(s, pts[i], &uv) != 0 ||
              PK_SURF_eval(s, uv, 0, 0, PK_LOGICAL_false, &feet[i]) != 0) {
            ++failures;
            feet[i] = pts[i];
          }
        }
        project_s += Since(t);
        const kivu::pk::ops::OcctProjectionReference op = kivu::pk::ops::ProjectWithOcct(s, pts);
        occt_project_s += op.seconds;
        for (size_t i = 0; i < pts.size() && i < op.feet.size(); ++i)
          if (std::isfinite(op.feet[i].coord[0])) gap = std::max(gap, Dist(pts[i], feet[i]) - Dist(pts[i], op.feet[i]));
        points += static_cast<long>(pts.size());
      }
    }
    PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());

    Ratios& all = Collected();
    state.counters["faces"] = ref.faces;
    state.counters["bsurfs"] = static_cast<double>(bsurfs);
    state.counters["failures"] = static_cast<double>(failures);
    state.counters["occt_read_ms"] = 1e3 * ref.read_seconds;
    state.counters["to_shape_ms"] = 1e3 * to_s;
    state.counters["from_shape_ms"] = 1e3 * (trip_s - to_s);
    state.counters["occt_mass_ms"] = 1e3 * occt_mass_s;
    state.counters["read_ratio"] = import_s / ref.read_seconds;
    all.Add("read_ratio", import_s / ref.read_seconds);
    state.counters["mass_ratio"] = occt_mass_s > 0 ? mass_s / occt_mass_s : 0.0;
    all.Add("mass_ratio", occt_mass_s > 0 ? mass_s / occt_mass_s : 0.0);
    state.counters["trip_ratio"] = trip_s / ref.read_seconds;
    all.Add("trip_ratio", trip_s / ref.read_seconds);
    if (points > 0) {
      state.counters["project_us"] = 1e6 * project_s / points;
      state.counters["project_ratio"] = occt_project_s > 0 ? project_s / occt_project_s : 0.0;
      state.counters["project_gap"] = gap;
      all.Add("project_ratio", occt_project_s > 0 ? project_s / occt_project_s : 0.0);
    }
  }
}

// One part converted to an OCCT shape again and again (no shape cache): where the conversion's time goes.
void BM_ToShape(benchmark::State& state, const PartFile& part) {
  std::vector<PK_PART_t> parts;
  std::string message;
  if (!kivu::pk::EnsureSession().ok() || kivu::pk::xt::ReceiveStep(part.path, parts, message) != 0 || parts.empty()) {
    state.SkipWithError(("cannot read " + part.path).c_str());
    return;
  }
  for (auto _ : state)
    for (PK_BODY_t b : parts) benchmark::DoNotOptimize(kivu::pk::ops::TimeRoundTrip(b).ok);
  PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
}

// The layer's closest-point queries on one part's B-surfaces, again and again.
void BM_Project(benchmark::State& state, const PartFile& part) {
  std::vector<PK_PART_t> parts;
  std::string message;
  if (!kivu::pk::EnsureSession().ok() || kivu::pk::xt::ReceiveStep(part.path, parts, message) != 0 || parts.empty()) {
    state.SkipWithError(("cannot read " + part.path).c_str());
    return;
  }
  std::vector<std::pair<PK_SURF_t, std::vector<PK_VECTOR_t>>> queries;
  for (PK_BODY_t b : parts)
    for (PK_SURF_t s : BSurfaces(b, 0)) queries.emplace_back(s, PointsNear(s));
  long n = 0;
  for (auto _ : state)
    for (const auto& [s, pts] : queries)
      for (const PK_VECTOR_t& p : pts) {
        PK_UV_t uv;
        benchmark::DoNotOptimize(PK_SURF_parameterise_vector(s, p, &uv));
        ++n;
      }
  state.counters["points"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
  PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
}

void BM_Medians(benchmark::State& state) { CountMedians(state); }

}  // namespace

// Parts are listed (and their copies written) in main, after OCCT's static set-up.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RegisterPartRuns(Parts(), BM_Part, BM_Medians);
  for (const PartFile& p : Parts())
    benchmark::RegisterBenchmark(("BM_ToShape/" + p.label).c_str(), BM_ToShape, p)->Unit(benchmark::kMillisecond);
  for (const PartFile& p : Parts())
    if (p.label.find("-nurbs") != std::string::npos)
      benchmark::RegisterBenchmark(("BM_Project/" + p.label).c_str(), BM_Project, p)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveCopies("bspline");
  return 0;
}
