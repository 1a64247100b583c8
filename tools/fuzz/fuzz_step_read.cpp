// libFuzzer entry for the STEP reader: every input is written to a scratch file and read as a STEP
// file; what it builds is checked and deleted (StepFuzzStep). A refusal that is not one line, or one
// that leaves parts behind, is a finding, reported by aborting; a crash or a hang is one by itself.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "StepFuzzStep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Fork mode runs several processes in one folder, so each has its own scratch file, removed after
  // each input: a process leaves nothing behind, however many the run starts.
  static const std::string scratch = "fuzz-step-" + std::to_string(getpid()) + ".stp";
  const std::string problem = kivu::pk::fuzz::StepReadCheck(data, size, scratch);
  std::remove(scratch.c_str());
  if (!problem.empty()) {
    std::fprintf(stderr, "fuzz_step_read: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
