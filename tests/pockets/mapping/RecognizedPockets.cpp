/*
 * Gets pocket records for a body by a round trip: the body goes out to a temporary STEP file, the
 * recognizer reads that file, and the file is removed.
 */
#include "RecognizedPockets.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestPaths.h"
#include "pk/ops/OcctReference.h"

namespace pockettest {

std::vector<kivu::recognize::FeatureRecord> RecognizePocketsOfBody(PK_BODY_t body, const std::string& stem, bool nurbs) {
    EXPECT_NE(body, 0);
    if (!body)
        return {};
    // With stem "slot" the name is slot.step, or slot_nurbs.step for B-surfaces, so the two
    // variants don't overwrite each other.
    const std::filesystem::path file =
        std::filesystem::path(kivu::test::ProcessTempDir()) / (stem + (nurbs ? "_nurbs" : "") + ".step");
    std::string message;
    EXPECT_TRUE(kivu::pk::ops::WriteStepOfBody(body, nurbs, file.string(), message)) << message;
    // The body is used up here even when the write failed; the caller must not touch it
    // afterwards.
    PK_ENTITY_delete(1, &body);
    kivu::recognize::Request request;
    request.file = file.string();
    request.families = {"pockets"};
    request.familiesGiven = true;
    const kivu::recognize::Outcome outcome = kivu::recognize::Recognize(request);
    std::filesystem::remove(file);
    EXPECT_EQ(outcome.status, 0) << outcome.message;
    // EXPECT_EQ doesn't return, so this check guards parts[0]; zero or several parts give an empty
    // list.
    if (outcome.status != 0 || outcome.parts.size() != 1)
        return {};
    return outcome.parts[0].features;
}

}  // namespace pockettest
