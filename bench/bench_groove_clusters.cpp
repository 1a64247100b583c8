// The uniform groove cluster search of the turn feature mapper on rows of n equal outer grooves
// (BM_ClusterSearch/<n>, n = 1, 10, 100, 1000) whose groove profiles have no neighbour elements, so
// that no run holds up and every groove starts a search of its own: the search's time per groove
// (search_us_per_groove) stays flat when the search is linear in the grooves.
//
// Run: build/bench/bench_groove_clusters.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "turning/CMfgMillTurnProcess.h"
#include "turning/CMfgTurnFeatureMapper.h"

namespace {

void BM_ClusterSearch(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CMfgMillTurnProcess process;
  CMfgFeatureFactory factory;
  for (auto _ : state) {
    state.PauseTiming();
    CMfgTurnFeatureMapper mapper;
    mapper.SetMillTurnProcess(&process);
    CMfgPtrList profiles, clusters;
    std::vector<CMfgFeature*> grooves;
    for (int i = 0; i < n; ++i) {
      auto* groove = dynamic_cast<CMfgGrooveFeature*>(factory.CreateFeature(24, nullptr));
      auto* profile = dynamic_cast<CMfgGrooveProfileFeature*>(factory.CreateFeature(26, nullptr));
      groove->SetFeatureLocation(1);
      groove->SetTopWidth(2.0);
      groove->SetBottomWidth(2.0);
      groove->SetHeight(1.5);
      CMfgPtrList members;
      members.AddTail(groove);
      profile->SetMemberFeatures(members);
      profiles.AddTail(profile);
      grooves.push_back(groove);
    }
    state.ResumeTiming();
    const auto t = std::chrono::steady_clock::now();
    mapper.MapUniformGrooveClusters(profiles, clusters);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    state.PauseTiming();
    state.counters["clusters"] = clusters.GetCount();
    state.counters["profiles_left"] = profiles.GetCount();
    state.counters["search_us_per_groove"] = 1e6 * seconds / n;
    for (CMfgPtrList::POSITION pos = profiles.GetHeadPosition(); pos;)
      delete static_cast<CMfgFeature*>(profiles.GetNext(pos));
    for (CMfgFeature* g : grooves) delete g;
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_ClusterSearch)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
