// One step of the STEP fuzzer, shared by the libFuzzer entry and the plain test build: the input is
// written to a file and read as a STEP file; what it builds is checked and deleted, so that the session
// stays small. A file the reader refuses is a sound outcome when the refusal is one line and the
// session is left as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kivu::pk::fuzz {

// Empty when the step ran soundly (including an input the reader refuses); otherwise a sentence
// saying what went wrong. `scratch` is the file the input is written to (overwritten each time).
std::string StepReadCheck(const uint8_t* data, size_t size, const std::string& scratch);

}  // namespace kivu::pk::fuzz
