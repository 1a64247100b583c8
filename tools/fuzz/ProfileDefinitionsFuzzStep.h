// One step of the turn profile definition file's fuzzer, shared by the libFuzzer entry and the plain
// test build: the input is written to a file and read as a received definition file. A refusal must
// be one line that names the file and its line and add no definition; definitions read must hold
// together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kivu::millturn::fuzz {

// Empty when the read ended soundly (including a refusal); otherwise a sentence saying what went
// wrong. `scratch` is the file the input is written to.
std::string ProfileDefinitionsReadCheck(const uint8_t* data, size_t size, const std::string& scratch);

}  // namespace kivu::millturn::fuzz
