// One step of the part-file fuzzer, shared by the libFuzzer entry and the plain test build: the input is
// read as a received part file; what it builds is checked, written back (text or binary, chosen by the
// input), read again and compared, then everything is deleted so that the session stays small.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kivu::pk::fuzz {

// Empty when the step ran soundly (including an input the reader refuses); otherwise a sentence
// saying what went wrong: the writer refused or wrote a file the reader refuses, or the parts read
// back differ from the parts written.
std::string XtReadWriteRead(const uint8_t* data, size_t size);

}  // namespace kivu::pk::fuzz
