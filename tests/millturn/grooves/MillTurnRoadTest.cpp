// The mill-turn road of the groove recognizer: the turned body of a grooved part, from its outer
// face of revolution, and of a part turned only inside, from its bore; the face map leads to the
// part's faces and nothing is left in the session.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "GrooveFixtures.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "millturn/grooves/recognizer/AaqvGrooveRecogniser.h"
#include "pk/api/pk.h"

namespace {

using namespace groovetest;

// With a null array the kernel call returns only the number of parts in the session, so nothing
// has to be freed.
int SessionBodies() {
    int n = 0;
    PK_SESSION_ask_parts(&n, nullptr);
    return n;
}

// The parameter is handed to MakeTurnedSolid as its B-surface flag.
class MillTurnRoad : public ::testing::TestWithParam<bool> {};

TEST_P(MillTurnRoad, GivesTheTurnedBodyOfTheRegionWithItsFaceMap) {
    const struct {
        const char* what;
        std::vector<ProfileCorner> corners;
    } cases[] = {{"grooved shaft", ORingGrooveShaft()}, {"bushing with a bore groove", BoreGrooveBushing()}};
    for (const auto& c : cases) {
        const int body = MakeTurnedSolid(c.corners, GetParam());
        ASSERT_NE(body, 0) << c.what;
        const std::vector<int> faces = mdltest::FacesOf(body);
        const std::set<int> part(faces.begin(), faces.end());
        // Counted once the input part exists, so that part is in both counts and must not be
        // deleted until they are compared.
        const int before = SessionBodies();
        {
            // The inner block ends the recogniser's life before the second count, so nothing it
            // still holds then can be counted.
            AaqvGrooveRecogniser recogniser{QVBody(body)};
            QVBody turned;
            const int ok = recogniser.RunMillTurn(QVPosition(0, 0, 0), QVUnitVector(1, 0, 0), turned, nullptr, nullptr,
                                                  0, 0, 0, 0.002, 0.001, 0);
            EXPECT_EQ(ok, 1) << c.what;
            if (ok) {
                ASSERT_FALSE(turned.IsNull()) << c.what;
                double volume = 0.0, partVolume = 0.0;
                turned.GetVolume(volume);
                QVBody(body).GetVolume(partVolume);
                // The part is itself fully turned, so its turned body must match its volume, here
                // to one millionth of it.
                EXPECT_NEAR(volume, partVolume, 1e-6 * partVolume) << c.what;
                AQVOrderedMap<int, int> map;
                recogniser.GetFaceMap(map);
                int mapped = 0;
                for (int face : mdltest::FacesOf(turned.GetTag())) {
                    int model = 0;
                    // A turned face may lack a map entry; the count of mapped faces keeps the loop
                    // from passing with nothing checked.
                    if (!map.Lookup(face, model)) continue;
                    EXPECT_TRUE(part.count(model)) << c.what << ": face " << face << " maps to " << model;
                    ++mapped;
                }
                EXPECT_GT(mapped, 0) << c.what;
                EXPECT_GT(recogniser.GetProfileSegments().GetCount(), 0) << c.what;
                // A QVBody going out of scope does not delete its body, so the result is deleted
                // here or the count would be one too high.
                turned.DeleteBody();
            }
        }
        EXPECT_EQ(SessionBodies(), before) << c.what << ": bodies left behind";
        QVBody(body).DeleteBody();
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, MillTurnRoad, ::testing::Values(false, true));

}  // namespace
