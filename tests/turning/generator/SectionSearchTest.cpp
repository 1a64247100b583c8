// The first turned body searched by sections at fixed angles (the turned-body build asked not to
// sweep): a body of revolution is its own turned body, and what sticks out of a section's revolved
// body is turned by the refinement until the turned body holds the part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVPlane.h"
#include "TurnedFixtures.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace sectionsearch {

double VolumeOf(const QVBody& body) {
    double v = 0.0;
    body.GetVolume(v);
    return v;
}

TEST(SectionSearch, TheTurnedBodyHoldsThePartAndIsItForABodyOfRevolution) {
    struct Case {
        std::string name;
        int body;
        bool ofRevolution;
    };
    std::vector<Case> cases;
    for (const turntest::Fixture& f : turntest::Fixtures()) {
        if (f.name != "StepShaft" && f.name != "OringGroove") continue;
        cases.push_back({f.name, turntest::MakeFixtureBody(f, false), true});
        cases.push_back({f.name + " (B-surfaces)", turntest::MakeFixtureBody(f, true), true});
    }
    for (const turntest::RoadFixture& f : turntest::RoadFixtures())
        if (f.name == "ShaftWithRadialBoss") cases.push_back({f.name, f.make(), false});
    ASSERT_GE(cases.size(), 5u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.body, 0);
        const int before = CountSessionParts();
        {
            TqvTurnProfileGenerator generator;
            ASSERT_EQ(generator.PreparePart(QVBody(c.body), QVUnitVector(0, 0, 1), QVPosition()), 1);
            QVBody turned;
            ASSERT_EQ(generator.BuildTurnedBody(turned, 0), 1);
            ASSERT_NE(turned.GetTag(), 0);
            const double part = VolumeOf(generator.GetPartBody()), envelope = VolumeOf(turned);
            // A section's revolved body that holds the whole part is the turned body: no piece of
            // the part is left outside it to refine.
            if (c.ofRevolution) {
                EXPECT_NEAR(envelope, part, 1e-6 * part);
            }
            if (c.name.find("B-surfaces") == std::string::npos) {
                EXPECT_NEAR(turntest::CommonVolume(generator.GetPartBody().GetTag(), turned.GetTag()), part, 1e-6 * part);
            }
            turned.DeleteBody();
        }
        EXPECT_EQ(CountSessionParts(), before);
        turntest::DeleteBody(c.body);
    }
}

}  // namespace sectionsearch
