// One step of the STEP text parser's fuzzer, shared by the libFuzzer entry and the plain test build:
// the input is parsed as the text of a STEP file and the outcome checked. A refusal must be one line
// that gives the line and leave the model empty; a parsed model must hold together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kivu::pk::fuzz {

// Empty when the parse ended soundly (including a refusal); otherwise a sentence saying what went
// wrong. `maxNesting` is passed to the parser.
std::string StepParseCheck(const uint8_t* data, size_t size, int maxNesting = 64);

}  // namespace kivu::pk::fuzz
