// libFuzzer entry for the turn profile definition file of the groove recognizer: every input is read
// as a received definition file and the outcome checked (ProfileDefinitionsFuzzStep). A refusal that
// is not one line naming the file and line, or definitions that do not hold together, is a finding,
// reported by aborting; a crash, a hang, an exception or a sanitizer report is one by itself.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ProfileDefinitionsFuzzStep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Fork mode runs several processes in one folder, so each has its own scratch file, removed after
    // each input.
    static const std::string scratch = "fuzz-profile-" + std::to_string(getpid()) + ".txt";
    const std::string problem = kivu::millturn::fuzz::ProfileDefinitionsReadCheck(data, size, scratch);
    std::remove(scratch.c_str());
    if (!problem.empty()) {
        std::fprintf(stderr, "fuzz_profile_read: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
