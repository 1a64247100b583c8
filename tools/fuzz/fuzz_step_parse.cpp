// libFuzzer entry for the STEP text parser alone (no OCCT, no files): every input is parsed as the
// text of a STEP file and the outcome checked (StepParseFuzzStep). A refusal that is not one line, or
// a parsed model that does not hold together, is a finding, reported by aborting; a crash, a hang,
// an exception or a sanitizer report is one by itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "StepParseFuzzStep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string problem = kivu::pk::fuzz::StepParseCheck(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "fuzz_step_parse: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
