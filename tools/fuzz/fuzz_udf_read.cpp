// libFuzzer entry for the user-defined feature file: every input is read as a received feature file
// and the outcome checked (UdfFeatureFuzzStep). A refusal that is not one line naming the file and
// line, or a template that does not write and read back to the same text, is a finding, reported by
// aborting; a crash, a hang, an exception or a sanitizer report is one by itself.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "UdfFeatureFuzzStep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Fork mode runs several processes in one folder, so each has its own scratch file, removed after
    // each input.
    static const std::string scratch = "fuzz-udf-" + std::to_string(getpid()) + ".udf";
    const std::string problem = kivu::udf::fuzz::UdfFeatureReadCheck(data, size, scratch);
    std::remove(scratch.c_str());
    std::remove((scratch + ".again").c_str());
    if (!problem.empty()) {
        std::fprintf(stderr, "fuzz_udf_read: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
