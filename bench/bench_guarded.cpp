// The cost of a guarded kernel call (pk/ops/GuardedCall.h) beside the same call made in place: the
// hand-off to the worker thread and back, for an empty call and for a call of some work.
//
// Run: build-*/bench/bench_guarded; build it in a Release tree for real numbers.
#include <benchmark/benchmark.h>

#include <memory>

#include "pk/ops/Budget.h"
#include "pk/ops/GuardedCall.h"

namespace {

// About `n` microseconds of arithmetic.
double Work(int n) {
  double x = 1.0;
  for (int i = 0; i < n * 300; ++i) x = x * 1.0000001 + 1e-9;
  return x;
}

void BM_GuardedCall(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto out = std::make_shared<double>(0.0);
    kivu::pk::ops::OperationBudget budget("bench call");
    kivu::pk::ops::RunGuarded(budget, "bench call", [out, n](const Message_ProgressRange&) { *out = Work(n); });
    benchmark::DoNotOptimize(*out);
  }
}
BENCHMARK(BM_GuardedCall)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_InPlaceCall(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    kivu::pk::ops::OperationBudget budget("bench call");
    Message_ProgressRange range = budget.Range();
    benchmark::DoNotOptimize(Work(n));
  }
}
BENCHMARK(BM_InPlaceCall)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
