// The extreme search along an edge on long helical B-curves (threads: 1 to 64 turns, fine and coarse
// pitches), beside a full sampling of the same curve in the same process: the layer's search
// bounds each knot span of the curve by its poles and samples only the spans that can hold the
// extreme; the full sampling evaluates the layer's own grid of the whole curve (4 x the samples the
// curve's knots ask for, at least 16) and polishes the best point with Newton steps, as the
// search did before it was bounded. Per case (BM_HelixExtreme/<turns>/<pitch in hundredths>/<d>,
// d 0 along the axis, 1 across it, 2 oblique): search_us, full_us, search_over_full and gap, the
// amount by which the search's point lies behind the full sampling's along d (never positive when
// the search finds at least as much).
//
// Run: build-*/bench/bench_edge_extreme; build it in a Release tree for real numbers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/store/Store.h"

namespace {

namespace geom = kivu::pk::geom;
namespace store = kivu::pk::store;

struct Wire {
  PK_BCURVE_t curve = 0;
  PK_EDGE_t edge = 0;
};

// A cubic B-curve through 32 points a turn of a helix of radius 5 about +Z, and the edge of a wire
// body along it.
Wire MakeHelix(int turns, double pitch) {
  const int n = 32 * turns;
  std::vector<PK_VECTOR_t> points;
  for (int i = 0; i <= n; ++i) {
    const double f = 1.0 * i / n, a = 2 * 3.14159265358979323846 * turns * f;
    points.push_back(PK_VECTOR_t{{5 * std::cos(a), 5 * std::sin(a), pitch * turns * f}});
  }
  Wire w;
  PK_PARAM_sf_t param;
  PK_BODY_t body = 0;
  if (PK_BCURVE_create_spline(static_cast<int>(points.size()), points.data(), nullptr, &w.curve, nullptr) != 0 ||
      PK_CURVE_ask_param(w.curve, &param) != 0 || PK_CURVE_make_wire_body(w.curve, param.range, &body) != 0)
    return Wire{};
  int count = 0;
  PK_EDGE_t* edges = nullptr;
  if (PK_BODY_ask_edges(body, &count, &edges) == 0 && count == 1) w.edge = edges[0];
  PK_MEMORY_free(edges);
  return w;
}

// The full sampling of the curve along d with Newton steps from its best point: the height found.
double FullSampling(const geom::Curve& c, const geom::Vec3& d) {
  const geom::ParamInfo pi = c.Param();
  const auto& b = static_cast<const geom::BCurve&>(c);
  const int n = std::max(16, 4 * std::clamp(4 * b.Nurbs().n_knots, 16, 512));
  geom::Vec3 q[3];
  double bestT = pi.range.low, bestV = -1e300;
  for (int i = 0; i <= n; ++i) {
    const double t = pi.range.low + pi.range.Length() * i / n;
    if (c.Eval(t, 0, q) && geom::Dot(q[0], d) > bestV) {
      bestV = geom::Dot(q[0], d);
      bestT = t;
    }
  }
  double t = bestT;
  for (int it = 0; it < 30; ++it) {
    if (!c.Eval(t, 2, q)) break;
    const double g = geom::Dot(q[1], d), h = geom::Dot(q[2], d);
    if (!(h < 0.0)) break;
    t = std::clamp(t - g / h, pi.range.low, pi.range.high);
  }
  if (c.Eval(t, 0, q)) bestV = std::max(bestV, geom::Dot(q[0], d));
  return bestV;
}

template <class F>
double Microseconds(int repeats, F f) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) f();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / repeats;
}

void BM_HelixExtreme(benchmark::State& state) {
  PK_SESSION_start(nullptr);
  const int turns = static_cast<int>(state.range(0));
  const Wire w = MakeHelix(turns, 0.01 * static_cast<double>(state.range(1)));
  const geom::Vec3 directions[3] = {{0, 0, 1}, {1, 0, 0}, {0.6, -0.7, 0.4}};
  const geom::Vec3 d = directions[state.range(2)];
  const store::Session& s = store::TheSession();
  const geom::CurvePtr curve = geom::CurveOfTag(s, w.curve);
  if (!w.edge || !curve || curve->Kind() != geom::CurveKind::BCurve) {
    state.SkipWithError("no helix");
    PK_SESSION_stop();
    return;
  }
  geom::Vec3 point;
  store::Tag on = 0;
  const int repeats = std::max(3, 400 / turns);
  double search = 0.0, full = 0.0;
  for (auto _ : state) {
    search = Microseconds(repeats, [&] { geom::ExtremeOfTopol(s, w.edge, d, {0, 1, 0}, {0, 0, 1}, point, on); });
    full = Microseconds(repeats, [&] { benchmark::DoNotOptimize(FullSampling(*curve, d)); });
  }
  state.counters["search_us"] = search;
  state.counters["full_us"] = full;
  state.counters["search_over_full"] = search / full;
  state.counters["gap"] = FullSampling(*curve, d) - geom::Dot(point, d);
  PK_SESSION_stop();
}

}  // namespace

BENCHMARK(BM_HelixExtreme)
    ->ArgsProduct({{1, 4, 16, 64}, {35, 300}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
