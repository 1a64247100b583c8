// One step of the user-defined feature file's fuzzer, shared by the libFuzzer entry and the plain test
// build: the input is written to a file and read as a received feature file. A refusal must be one
// line that names the file and its line and give no template; a template read must write a feature
// file that reads back to a template writing the same text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kivu::udf::fuzz {

// Empty when the read ended soundly (including a refusal); otherwise a sentence saying what went
// wrong. Starts the library when it is not started. `scratch` is the file the input is written to.
std::string UdfFeatureReadCheck(const uint8_t* data, size_t size, const std::string& scratch);

}  // namespace kivu::udf::fuzz
