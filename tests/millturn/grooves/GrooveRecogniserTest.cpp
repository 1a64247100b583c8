// The groove recognizer over whole turned parts: the part is framed on its axis, cut to its half
// section, profiled, cut into candidate chains and matched against the built-in groove templates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GrooveFixtures.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "geometry/QVTransf.h"
#include "containers/AQVLinList.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/AaqvGrooveTemplates.h"
#include "millturn/grooves/TqvEdgeElement.h"
#include "millturn/grooves/recognizer/AaqvGrooveRecogniser.h"
#include "turning/callback/AqvTurnCallback.h"

namespace {

using namespace groovetest;

constexpr double kSizeTol = 1e-9;

int LibraryCallback(int request, void* argument) {
    if (request >= 0 && request <= 5) return aaqv::aqv_groove_template_library(request, static_cast<AQV_Lin_List*>(argument));
    return 1;
}

struct FoundGroove {
    std::string name;
    double width, bottomWidth, minDepth, maxDepth, bottomRadius;
    int side;
};

// The grooves that the recognizer accepts on the part turned about X, in the order found.
std::vector<FoundGroove> RecognizeGrooves(int body, int* profiled = nullptr, const QVPosition& origin = QVPosition(),
                                          const QVUnitVector& axis = QVUnitVector(1, 0, 0)) {
    std::vector<FoundGroove> found;
    TurnCallbackScope scope(LibraryCallback);
    {
        AaqvGrooveRecogniser recogniser{QVBody(body)};
        const int framed = recogniser.SetupFrameFromAxis(origin, axis, QVUnitVector(0, 0, 1));
        const int built = framed && recogniser.BuildProfile() && recogniser.ApplyProfileOptions();
        if (profiled) *profiled = built;
        if (!built) return found;
        AQV_Lin_List candidates, accepted;
        EXPECT_EQ(recogniser.BuildCandidates(candidates), 1);
        recogniser.MatchGrooves(candidates, accepted);
        recogniser.FinishFeatures(accepted);
        for (int i = 0; i < accepted.num_entry(); ++i) {
            auto* g = static_cast<AaqvFeature*>(accepted[i]);
            found.push_back({g->GetName(), g->GetWidth(), g->GetBottomWidth(), g->GetMinDepth(), g->GetMaxDepth(),
                             g->GetBottomRadius(), g->GetSubType()});
            EXPECT_GT(g->GetElementCount(), 0) << g->GetName();
            delete g;
        }
        for (int i = 0; i < candidates.num_entry(); ++i) delete static_cast<AaqvFeature*>(candidates[i]);
    }
    return found;
}

struct RecognizedGroove {
    const char* what;
    std::vector<ProfileCorner> (*corners)();
    const char* name;
    int side;
    double width, bottomWidth, minDepth, maxDepth, bottomRadius;
};

class GrooveRecogniserRun : public ::testing::TestWithParam<bool> {};

TEST_P(GrooveRecogniserRun, FindsEachGrooveOnceWithItsTemplateAndSizes) {
    const bool bsurface = GetParam();
    const std::vector<RecognizedGroove> cases = {
        {"O-ring groove", ORingGrooveShaft, "OD Square Groove", 0, 0.0036, 0.0036, 0.0015, 0.0015, 0.0085},
        {"retaining-ring groove", RetainingRingGrooveShaft, "OD Square Groove", 0, 0.0012, 0.0012, 0.0006, 0.0006,
         0.0074},
        {"undercut at a shoulder", UndercutShaft, "OD Square Groove", 0, 0.0025, 0.0025, 0.0008, 0.0028, 0.0092},
        {"face groove", FaceGrooveShaft, "RF Square Groove", 2, 0.002, 0.002, 0.004, 0.004, -1.0},
        {"bore groove", BoreGrooveBushing, "ID Square Groove", 5, 0.005, 0.005, 0.0015, 0.0015, 0.0065},
    };
    for (const RecognizedGroove& c : cases) {
        const int body = MakeTurnedSolid(c.corners(), bsurface);
        ASSERT_NE(body, 0) << c.what;
        int profiled = 0;
        const std::vector<FoundGroove> found = RecognizeGrooves(body, &profiled);
        EXPECT_EQ(profiled, 1) << c.what;
        ASSERT_EQ(found.size(), 1u) << c.what;
        EXPECT_EQ(found[0].name, c.name) << c.what;
        EXPECT_EQ(found[0].side, c.side) << c.what;
        EXPECT_NEAR(found[0].width, c.width, kSizeTol) << c.what;
        EXPECT_NEAR(found[0].bottomWidth, c.bottomWidth, kSizeTol) << c.what;
        EXPECT_NEAR(found[0].minDepth, c.minDepth, kSizeTol) << c.what;
        EXPECT_NEAR(found[0].maxDepth, c.maxDepth, kSizeTol) << c.what;
        EXPECT_NEAR(found[0].bottomRadius, c.bottomRadius, kSizeTol) << c.what;
        QVBody(body).DeleteBody();
    }
}

TEST_P(GrooveRecogniserRun, APlainSteppedShaftHasNoGroove) {
    const int body = MakeTurnedSolid(
        {{0, 0}, {0.04, 0}, {0.04, 0.008}, {0.025, 0.008}, {0.025, 0.012}, {0.01, 0.012}, {0.01, 0.010}, {0, 0.010}},
        GetParam());
    ASSERT_NE(body, 0);
    int profiled = 0;
    EXPECT_TRUE(RecognizeGrooves(body, &profiled).empty());
    EXPECT_EQ(profiled, 1);
    QVBody(body).DeleteBody();
}

// The part placed on other axes (along Z, where the reference direction is the axis itself, and an
// oblique one off the origin) gives the same groove: the frame brings every axis onto X.
TEST_P(GrooveRecogniserRun, TheFrameBringsAnyAxisOntoX) {
    struct Placement {
        QVPosition origin;
        QVUnitVector axis;
    };
    const Placement placements[] = {{QVPosition(0, 0, 0), QVUnitVector(0, 0, 1)},
                                    {QVPosition(0.1, -0.2, 0.05), normalise(QVVector(1, 2, -2))},
                                    {QVPosition(0, 0, 0), QVUnitVector(-1, 0, 0)}};
    for (const Placement& p : placements) {
        const int body = MakeTurnedSolid(ORingGrooveShaft(), GetParam());
        ASSERT_NE(body, 0);
        // The rotation that takes X onto the axis, then the shift to the origin.
        const QVVector x(1, 0, 0), a(p.axis.x(), p.axis.y(), p.axis.z());
        const QVVector turn = x * a;
        const double angle = turn.len() > 1e-12 ? std::atan2(turn.len(), x % a) : (x % a < 0.0 ? 3.14159265358979323846 : 0.0);
        const QVVector about = turn.len() > 1e-12 ? turn : QVVector(0, 0, 1);
        // Whichever sense of the rotation takes X onto the axis.
        QVTransf placement = GetRotateTransf(angle, about);
        if (((x * placement) - a).len() > 1e-9) placement = GetRotateTransf(-angle, about);
        ASSERT_LT(((x * placement) - a).len(), 1e-9);
        placement *= GetTranslateTransf(p.origin - QVPosition(0, 0, 0));
        QVBody(body).Transform(placement);
        const std::vector<FoundGroove> found = RecognizeGrooves(body, nullptr, p.origin, p.axis);
        ASSERT_EQ(found.size(), 1u) << a.x() << " " << a.y() << " " << a.z();
        EXPECT_EQ(found[0].name, "OD Square Groove");
        EXPECT_NEAR(found[0].width, 0.0036, kSizeTol);
        EXPECT_NEAR(found[0].maxDepth, 0.0015, kSizeTol);
        QVBody(body).DeleteBody();
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, GrooveRecogniserRun, ::testing::Values(false, true));

}  // namespace
