#pragma once
// The features the command's pocket family finds on a body, written first as a STEP file (as built or as a
// B-surface copy) in the test program's scratch folder.
#include <string>
#include <vector>

#include "pk/api/pk.h"
#include "recognize/RecognizeCommand.h"

namespace pockettest {

// Deletes the body; the file is named after the stem (with "_nurbs" for the copy) and removed after the
// run. Non-fatal test failures when the body is null, the file cannot be written or the run fails, and
// then no features.
std::vector<kivu::recognize::FeatureRecord> RecognizePocketsOfBody(PK_BODY_t body, const std::string& stem, bool nurbs);

}  // namespace pockettest
