// The turning family of the recognition command on turned parts made with OCCT (analytic and
// B-surface copies, written to a part file): the grooves and elements of the turn regions about the
// part's main axis with their sizes and faces; the default run and the other families find no
// turned feature.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "TurnedFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "recognize/RecognizeCommand.h"

namespace {

namespace fs = std::filesystem;
using kivu::recognize::FeatureRecord;
using kivu::recognize::Outcome;
using kivu::recognize::Request;

double Parameter(const FeatureRecord& f, const char* key) {
    for (const auto& [name, value] : f.parameters)
        if (name == key) return value;
    return -1.0;
}

Outcome RecognizeFile(const fs::path& file, bool given, std::vector<std::string> families) {
    Request request;
    request.file = file.string();
    request.familiesGiven = given;
    request.families = std::move(families);
    return kivu::recognize::Recognize(request);
}

bool IsTurned(const FeatureRecord& f) { return f.type >= 17 && f.type <= 35 && f.type != 21 && f.type != 28; }

}  // namespace

TEST(TurningFamily, GroovesAndElementsOfTurnedPartsWithTheirSizes) {
    const fs::path dir = fs::temp_directory_path() / ("kivu_turned_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* fixture;
        const char* groove;  // display name, null for none
        double bottomWidth, height, bottomRadius;
        int outerElements, innerElements;
    };
    const Case cases[] = {
        {"OringGroove", "Groove", 4, 1.5, 8.5, 4, 0},
        {"FaceGroove", "Face Groove", 2, 2, 4, 3, 0},
        {"BoredBushing", nullptr, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const turntest::Fixture* fixture = nullptr;
        for (const turntest::Fixture& f : turntest::Fixtures())
            if (f.name == c.fixture) fixture = &f;
        ASSERT_NE(fixture, nullptr);
        for (bool bsurface : {false, true}) {
            SCOPED_TRACE(std::string(c.fixture) + (bsurface ? ", B-surface" : ", analytic"));
            const int body = turntest::MakeFixtureBody(*fixture, bsurface);
            ASSERT_NE(body, 0);
            const fs::path file = dir / (std::string(c.fixture) + (bsurface ? "_b" : "_a") + ".x_t");
            ASSERT_TRUE(kivu::pk::TransmitPartFile({body}, file.string()).ok());
            turntest::DeleteBody(body);

            const Outcome turned = RecognizeFile(file, true, {"turning"});
            ASSERT_EQ(turned.status, 0) << turned.message;
            ASSERT_EQ(turned.parts.size(), 1u);
            int grooves = 0, outer = 0, inner = 0;
            for (const FeatureRecord& f : turned.parts[0].features) {
                EXPECT_TRUE(IsTurned(f)) << f.cls;
                // Every turned feature lies about the part's axis, the Z axis, and names faces of the file's body.
                ASSERT_TRUE(f.axis.has_value()) << f.cls;
                EXPECT_NEAR(std::fabs(f.axis->direction[2]), 1.0, 1e-9) << f.cls;
                EXPECT_FALSE(f.faces.empty()) << f.cls;
                for (const auto& face : f.faces) EXPECT_GE(face.index, 0) << f.cls;
                outer += f.type == 20;
                inner += f.type == 19;
                if (f.type != 24) continue;
                ++grooves;
                ASSERT_NE(c.groove, nullptr);
                EXPECT_EQ(f.display, c.groove);
                EXPECT_NEAR(Parameter(f, "BottomWidth"), c.bottomWidth, 1e-9);
                EXPECT_NEAR(Parameter(f, "Height"), c.height, 1e-9);
                EXPECT_NEAR(Parameter(f, "BottomRadius"), c.bottomRadius, 1e-9);
            }
            EXPECT_EQ(grooves, c.groove ? 1 : 0);
            EXPECT_EQ(outer, c.outerElements);
            EXPECT_EQ(inner, c.innerElements);

            // Without the family nothing turned is listed.
            for (const Outcome& other : {RecognizeFile(file, false, {}), RecognizeFile(file, true, {"holes"})}) {
                ASSERT_EQ(other.status, 0) << other.message;
                for (const auto& part : other.parts)
                    for (const FeatureRecord& f : part.features) EXPECT_FALSE(IsTurned(f)) << f.cls;
            }
        }
    }
    fs::remove_all(dir);
}
