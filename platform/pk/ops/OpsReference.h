// The bare OCCT algorithms behind the modelling operations, run on the shapes the bridge makes of
// bodies but without the store: what the operations' own time is compared with in benchmarks. The
// conversion to OCCT happens before the clock starts; only the algorithm is timed. Plain declarations.
#pragma once

#include <string>
#include <vector>

#include "pk/api/pk_types.h"

namespace kivu::pk::ops {

struct BareOcctRun {
  bool ok = false;
  std::string message;    // why it failed
  double seconds = 0.0;   // the algorithm alone
  int faces = 0;          // faces of its result
};

// OCCT's boolean cut of the tools from the target, as the subtract runs it (the bodies are unchanged).
BareOcctRun BareSubtract(PK_BODY_t target, const std::vector<PK_BODY_t>& tools);

}  // namespace kivu::pk::ops
