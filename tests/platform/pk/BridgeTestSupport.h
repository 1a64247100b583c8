// Shared helpers of the bridge and STEP import tests: a running session, and the faults of a body the
// bridge made that the store's own structure check does not look for.
#pragma once

#include <string>

#include "pk/store/PartOps.h"
#include "pk/store/Store.h"

namespace kivu::pk::bridgetest {

inline store::Session& Session() {
  store::Session& s = store::TheSession();
  if (!s.started()) s.Start();
  return s;
}

// What is wrong with a body the bridge made ("" when nothing): the store's structure check, seams (an
// edge used twice by one face), edges without a curve other than apex edges, and in solids edges that
// are not used exactly once each way.
inline std::string BodyFaults(const store::Session& s, store::Tag body) {
  std::string why = store::CheckBodyStructure(s, body);
  if (!why.empty()) return why;
  const store::Body* b = s.Get<store::Body>(body);
  if (!b) return "not a body";
  for (store::Tag e : b->edges) {
    const store::Edge* edge = s.Get<store::Edge>(e);
    const store::TagList fins = store::EdgeFins(s, e);
    if (!edge->curve) {
      const bool apex = fins.size() == 1 && edge->start && edge->start == edge->end &&
                        store::LoopFins(s, s.Get<store::Fin>(fins[0])->loop).size() == 1;
      if (!apex) return "edge " + std::to_string(e) + " has no curve and is no apex";
      continue;
    }
    for (size_t i = 0; i < fins.size(); ++i)
      for (size_t j = i + 1; j < fins.size(); ++j)
        if (s.Get<store::Loop>(s.Get<store::Fin>(fins[i])->loop)->face ==
            s.Get<store::Loop>(s.Get<store::Fin>(fins[j])->loop)->face)
          return "edge " + std::to_string(e) + " is a seam";
    if (b->body_type == store::BodyType::Solid &&
        (fins.size() != 2 || s.Get<store::Fin>(fins[0])->positive == s.Get<store::Fin>(fins[1])->positive))
      return "edge " + std::to_string(e) + " is not used once each way";
  }
  return "";
}

}  // namespace kivu::pk::bridgetest
