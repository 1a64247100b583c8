// The core-pockets family of the recognition command: the recognition core takes feature volumes
// off the part one after another and the core pocket mapper makes pockets, slots and bosses of them.
// On real parts of the machining-feature data set the run must end cleanly, leave no part of its own
// in the session, and give only core pocket features; the families named by default never run it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "recognize/RecognizeCommand.h"

namespace fs = std::filesystem;
using kivu::recognize::Outcome;
using kivu::recognize::Request;

namespace {

int PartsInSession() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    if (PK_SESSION_ask_parts(&n, &parts) != PK_ERROR_no_errors) return -1;
    PK_MEMORY_free(parts);
    return n;
}

Outcome RecognizeCorePockets(const fs::path& file) {
    Request request;
    request.file = file.string();
    request.families = {"core-pockets"};
    request.familiesGiven = true;
    return kivu::recognize::Recognize(request);
}

}  // namespace

TEST(CorePocketsFamily, IsNamedOnItsOwnAndNotAmongTheRecordedFamilies) {
    std::vector<std::string> families;
    std::string bad;
    EXPECT_TRUE(kivu::recognize::ParseFamilies("pockets,core-pockets", families, bad));
    EXPECT_EQ(families.size(), 2u);
    for (const std::string& f : kivu::recognize::FamilyNames()) EXPECT_NE(f, "core-pockets");
}

TEST(CorePocketsFamily, RunsOnRealPartsAndLeavesNothingBehind) {
    ASSERT_TRUE(kivu::pk::EnsureSession().ok());
    const fs::path dir = fs::path(KIVU_DATA_DIR) / "mfcad";
    const std::vector<std::string> names = {"0-0-0-3-4-23", "0-0-0-7-14-23", "0-0-1-4-12-23", "0-0-2-15-21-23"};
    int found = 0, run = 0;
    for (const std::string& name : names) {
        const fs::path file = dir / (name + ".step");
        if (!fs::exists(file)) continue;
        SCOPED_TRACE(name);
        ++run;
        const int before = PartsInSession();
        const Outcome outcome = RecognizeCorePockets(file);
        ASSERT_EQ(outcome.status, 0) << outcome.message;
        EXPECT_EQ(PartsInSession(), before);
        for (const auto& part : outcome.parts) {
            for (const auto& feature : part.features) {
                EXPECT_TRUE(feature.type == 4 || feature.type == 6 || feature.type == 8) << feature.cls;
                EXPECT_FALSE(feature.faces.empty());
                ++found;
            }
        }
    }
    if (run == 0) GTEST_SKIP() << "no sample parts in " << dir;
    EXPECT_GT(found, 0);
}
