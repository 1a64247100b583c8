// User turn profile definitions laid along whole turned parts: a definition that follows the
// profile becomes a user profile feature with its names, edges, trim points and segments, and its
// groove-like piece is filled in the stock, so that the built-in templates no longer find it; a
// definition that does not follow it leaves the profile to the templates.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GrooveFixtures.h"
#include "TestPaths.h"
#include "MIL/para/MDL/QVBody.h"
#include "containers/AQVLinList.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/AaqvGrooveTemplates.h"
#include "millturn/grooves/TqvTurnedProfile.h"
#include "millturn/grooves/recognizer/AaqvGrooveRecogniser.h"
#include "millturn/grooves/recognizer/TurnProfileDefinitions.h"
#include "turning/callback/AqvTurnCallback.h"

namespace {

using namespace groovetest;

int UserLibrary(int request, void* argument) {
    if (request >= 0 && request <= 5)
        return aaqv::aqv_groove_template_library(request, static_cast<AQV_Lin_List*>(argument));
    return 1;
}

std::string WriteDefinitions(const std::string& name, const std::string& blocks) {
    const std::string path = std::string(kivu::test::ProcessTempDir()) + "/" + name;
    std::ofstream(path) << "START_PRF_DEFS\n" << blocks;
    return path;
}

// The O-ring groove of ORingGrooveShaft (walls 1.5 mm deep, bottom 3.6 mm wide at x 19.6 to 16 mm),
// walked as the outer profile runs, from larger to smaller x; the stretches of outer diameter on
// either side have free length.
std::string SquareGrooveDefinition(double depth) {
    const std::string bottom = std::to_string(0.010 - depth);
    return "START_PRF_DEF NAMES 2 SealGroove ORing\n"
           "  LINE 0.03 0.010 0.025 0.010 TRIM_POINT_LOCATION_END 0\n"
           "  LINE 0.0196 0.010 0.0196 " +
           bottom +
           " NONE\n"
           "  LINE 0.0196 " +
           bottom + " 0.0160 " + bottom +
           " NONE\n"
           "  LINE 0.0160 " +
           bottom +
           " 0.0160 0.010 NONE\n"
           "  LINE 0.010 0.010 0.005 0.010 NONE 0\n"
           "END_PRF_DEF\n";
}

struct UserRun {
    std::vector<std::unique_ptr<AaqvFeature>> user;
    std::vector<std::string> grooves;
    std::vector<QVPosition> trims;
};

// The user profile pass, then the template matching, on the part turned about X.
UserRun RunWithDefinitions(int body, const std::string& path) {
    UserRun run;
    TurnCallbackScope scope(UserLibrary);
    AaqvGrooveRecogniser recogniser{QVBody(body)};
    recogniser.Options().SetProfileDefinitionFile(path.c_str());
    if (!recogniser.SetupFrameFromAxis(QVPosition(), QVUnitVector(1, 0, 0), QVUnitVector(0, 0, 1)) ||
        !recogniser.BuildProfile() || !recogniser.ApplyProfileOptions()) {
        ADD_FAILURE() << "no profile";
        return run;
    }
    AQV_Lin_List user, candidates, accepted;
    recogniser.AddUserProfileFeatures(user);
    recogniser.FinishFeatures(user);
    for (int i = 0; i < user.num_entry(); ++i) {
        auto* f = static_cast<AaqvFeature*>(user[i]);
        // Read what the mapping needs while the recognizer's entities live.
        EXPECT_EQ(f->GetFeatureClass(), 2);
        EXPECT_EQ(f->GetSubType(), 5);
        EXPECT_EQ(f->GetSegments().GetCount(), f->GetEdgeCount());
        EXPECT_GT(f->GetElementCount(), 0);
        // The trim points, read while the recognizer's entities live.
        AQVList<TqvVertex*> trims;
        f->GetVertexList(trims);
        for (int k = 0; k < trims.GetCount(); ++k) {
            double p[3];
            trims[k]->GetPosition(p);
            run.trims.emplace_back(p[0], p[1], p[2]);
        }
        for (int k = 0; k < f->GetEdgeCount(); ++k)
            EXPECT_FALSE(f->GetEdge(k)->GetModelFace().IsNull());
        run.user.emplace_back(f);
    }
    recogniser.BuildCandidates(candidates);
    recogniser.MatchGrooves(candidates, accepted);
    for (int i = 0; i < accepted.num_entry(); ++i) {
        auto* g = static_cast<AaqvFeature*>(accepted[i]);
        run.grooves.push_back(g->GetName());
        delete g;
    }
    for (int i = 0; i < candidates.num_entry(); ++i)
        delete static_cast<AaqvFeature*>(candidates[i]);
    return run;
}

class UserProfileMatching : public ::testing::TestWithParam<bool> {};

TEST_P(UserProfileMatching, AMatchingDefinitionTakesTheGrooveFromTheTemplates) {
    const int body = MakeTurnedSolid(ORingGrooveShaft(), GetParam());
    ASSERT_NE(body, 0);
    const UserRun run =
        RunWithDefinitions(body, WriteDefinitions("user-match.txt", SquareGrooveDefinition(0.0015)));
    ASSERT_EQ(run.user.size(), 1u);
    const AaqvFeature& f = *run.user[0];
    ASSERT_EQ(f.GetNameCount(), 2);
    EXPECT_STREQ(f.GetNames()[0], "SealGroove");
    EXPECT_STREQ(f.GetNames()[1], "ORing");
    EXPECT_EQ(f.GetEdgeCount(), 5);
    // The trim point is the end of the first matched edge: the groove's right rim.
    ASSERT_EQ(run.trims.size(), 1u);
    EXPECT_NEAR(run.trims[0].x(), 0.0196, 1e-9);
    EXPECT_NEAR(run.trims[0].y(), 0.010, 1e-9);
    // The segments run with the profile: from the right rim down the first wall.
    double s[3], e[3];
    f.GetSegments()[1]->GetStartPos(s);
    f.GetSegments()[1]->GetEndPos(e);
    EXPECT_NEAR(s[0], 0.0196, 1e-9);
    EXPECT_NEAR(s[1], 0.010, 1e-9);
    EXPECT_NEAR(e[1], 0.0085, 1e-9);
    // The groove is filled: no template finds it again.
    EXPECT_TRUE(run.grooves.empty());
    QVBody(body).DeleteBody();
}

TEST_P(UserProfileMatching, ADefinitionThatDoesNotFollowTheProfileFindsNothing) {
    const int body = MakeTurnedSolid(ORingGrooveShaft(), GetParam());
    ASSERT_NE(body, 0);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"deeper walls", SquareGrooveDefinition(0.002)},
        // A concave arc where the profile has a line.
        {"arc bottom", "START_PRF_DEF NAME Round LINE 0.0196 0.010 0.0196 0.0085 NONE "
                       "ARC 0.0196 0.0085 0.0160 0.0085 0.0018 CONCAVE END_PRF_DEF\n"},
        // As many segments as the profile has edges.
        {"too long", "START_PRF_DEF NAME Long LINE 0 0 1 0 NONE 0 LINE 0 0 1 0 NONE 0 LINE 0 0 1 0 NONE 0 "
                     "LINE 0 0 1 0 NONE 0 LINE 0 0 1 0 NONE 0 LINE 0 0 1 0 NONE 0 LINE 0 0 1 0 NONE 0 "
                     "LINE 0 0 1 0 NONE 0 END_PRF_DEF\n"},
    };
    for (const auto& [what, blocks] : cases) {
        const UserRun run = RunWithDefinitions(body, WriteDefinitions("user-miss.txt", blocks));
        EXPECT_TRUE(run.user.empty()) << what;
        ASSERT_EQ(run.grooves.size(), 1u) << what;
        EXPECT_EQ(run.grooves[0], "OD Square Groove") << what;
    }
    QVBody(body).DeleteBody();
}

TEST_P(UserProfileMatching, OfTwoMatchesTheOneFurtherAlongTheProfileComesFirst) {
    // Two O-ring grooves of one size; the outer profile runs from the right end to the left.
    const int body = MakeTurnedSolid({{0, 0},
                                      {0.04, 0},
                                      {0.04, 0.010},
                                      {0.0336, 0.010},
                                      {0.0336, 0.0085},
                                      {0.0300, 0.0085},
                                      {0.0300, 0.010},
                                      {0.0196, 0.010},
                                      {0.0196, 0.0085},
                                      {0.0160, 0.0085},
                                      {0.0160, 0.010},
                                      {0, 0.010}},
                                     GetParam());
    ASSERT_NE(body, 0);
    const UserRun run = RunWithDefinitions(body, WriteDefinitions("user-two.txt", SquareGrooveDefinition(0.0015)));
    ASSERT_EQ(run.user.size(), 2u);
    ASSERT_EQ(run.trims.size(), 2u);
    EXPECT_NEAR(run.trims[0].x(), 0.0196, 1e-9);
    EXPECT_NEAR(run.trims[1].x(), 0.0336, 1e-9);
    EXPECT_TRUE(run.grooves.empty());
    QVBody(body).DeleteBody();
}

TEST(UserProfileDefinition, TheMirrorImageKeepsEachStepAlongTheAxis) {
    QVTurnProfileDef definition;
    auto* down = new QVGenericProfileSegmentDef;
    down->start = QVPosition(10, 5, 0);
    down->end = QVPosition(10, 3, 0);
    down->kind = 0;
    down->trimLocation = 2;
    auto* along = new QVGenericProfileSegmentDef;
    along->start = QVPosition(10, 3, 0);
    along->end = QVPosition(6, 4, 0);
    along->kind = 0;
    along->trimLocation = 1;
    definition.Segments().Append(down);
    definition.Segments().Append(along);
    EXPECT_EQ(AaqvGrooveRecogniser::MirrorDefinition(nullptr), 0);
    ASSERT_EQ(AaqvGrooveRecogniser::MirrorDefinition(&definition), 1);
    ASSERT_EQ(definition.Segments().GetCount(), 2);
    // Reversed order; each end reflected across its start's line along X; trims swapped.
    EXPECT_EQ(definition.Segments()[0], along);
    EXPECT_DOUBLE_EQ(along->end.x(), 6.0);
    EXPECT_DOUBLE_EQ(along->end.y(), 2.0);
    EXPECT_EQ(along->trimLocation, 2);
    EXPECT_DOUBLE_EQ(down->end.y(), 7.0);
    EXPECT_EQ(down->trimLocation, 1);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, UserProfileMatching, ::testing::Bool());

} // namespace
