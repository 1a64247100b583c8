// libFuzzer entry for the STEP reader: every input is written to a scratch file and read as a STEP
// file; what it builds is checked and deleted (StepFuzzStep). A refusal that is not one line, or one
// that leaves parts behind, is a finding, reported by aborting; a crash or a hang is one by itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "StepFuzzStep.h"

namespace {

const std::string& ScratchFile() {
  static const std::string path = [] {
    char dir[] = "/tmp/fuzz_step_read.XXXXXX";
    if (!mkdtemp(dir)) {
      std::perror("fuzz_step_read: mkdtemp");
      std::abort();
    }
    return std::string(dir) + "/input.stp";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string problem = kivu::pk::fuzz::StepReadCheck(data, size, ScratchFile());
  if (!problem.empty()) {
    std::fprintf(stderr, "fuzz_step_read: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
