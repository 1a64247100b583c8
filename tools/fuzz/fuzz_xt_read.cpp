// libFuzzer entry for the part-file reader and writer: every input is read as a received part file;
// what it builds is checked, written back, read again and deleted (XtFuzzStep). A written file that
// does not read back the same is a finding, reported by aborting.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "XtFuzzStep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string problem = kivu::pk::fuzz::XtReadWriteRead(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "fuzz_xt_read: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
