// What the benchmarks that run the recognize command's library share: family lists and the totals
// of an outcome.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "recognize/RecognizeCommand.h"

namespace kivu::bench {

// The families of a comma-separated list as the command line takes it.
inline std::vector<std::string> ParsedFamilies(const char* list) {
  std::vector<std::string> out;
  std::string bad;
  kivu::recognize::ParseFamilies(list, out, bad);
  return out;
}

inline const std::vector<std::string>& HoleFamilies() {
  static const std::vector<std::string> families = ParsedFamilies("holes,compound-holes");
  return families;
}

// The faces and the features over the outcome's parts, added to faces and features.
inline void SumParts(const kivu::recognize::Outcome& outcome, int& faces, int& features) {
  for (const kivu::recognize::PartRecord& p : outcome.parts) {
    faces += p.faces;
    features += static_cast<int>(p.features.size());
  }
}

// The outcome's faces and features as the part's counters; false (the run skipped with the
// outcome's message) when the recognition failed.
inline bool CountOutcome(benchmark::State& state, const std::string& path, const kivu::recognize::Outcome& outcome) {
  if (outcome.status != 0) {
    state.SkipWithError(("recognition failed on " + path + ": " + outcome.message).c_str());
    return false;
  }
  int faces = 0, features = 0;
  SumParts(outcome, faces, features);
  state.counters["faces"] = faces;
  state.counters["features"] = features;
  return true;
}

}  // namespace kivu::bench
