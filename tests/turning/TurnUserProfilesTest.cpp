// User turn profile features: a turned feature that matched a user profile definition, over the
// O-ring groove of a turned fixture (analytic and B-surface), becomes one user turn profile
// feature through the dispatch of the region's turned features.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "TurnedFixtures.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/TqvTurnedProfile.h"
#include "turning/CMfgMillTurnProcess.h"
#include "turning/CMfgTurnFeatureMapper.h"

namespace {

const turntest::Fixture& OringGroove() {
    for (const turntest::Fixture& f : turntest::Fixtures())
        if (f.name == "OringGroove") return f;
    return turntest::Fixtures()[0];
}

// The profile frame lies 5 below the model along the axis; the record's placement lifts it.
constexpr double kLift = 5.0;

QVTransf Lift() {
    return QVTransf(QVMatrix(QVVector(1, 0, 0), QVVector(0, 1, 0), QVVector(0, 0, 1)), QVVector(0, 0, kLift), 1.0, 0,
                    0, 0);
}

int FaceNear(int body, const QVPosition& point) {
    QVPosition nearest;
    QVFace face;
    QVBody(body).GetNearestFace(nearest, point, face);
    return face.GetTag();
}

// A matched user profile over five profile edges of the O-ring groove (radius 10 shaft, groove to
// radius 8.5 from z = 8 to 12): the shaft below, the lower wall, the bottom, the upper wall and
// the shaft above, each edge on its face, with the groove's six corners as vertices and one
// segment per edge, running up the axis (against the order of the other turned segments), the
// bottom one concave.
struct UserMatch {
    std::vector<std::unique_ptr<AaqvEdge>> edges;
    std::vector<std::unique_ptr<AaqvVertex>> vertices;
    std::vector<int> faces;
    std::vector<QVPosition> corners = {{10, 0, 4}, {10, 0, 8}, {8.5, 0, 8}, {8.5, 0, 12}, {10, 0, 12}, {10, 0, 16}};
    TqvFeature* feature = nullptr;

    explicit UserMatch(int body) {
        auto* record = new AaqvFeature("USER-SEAL");
        record->SetFeatureClass(2);
        record->SetSubType(5);
        const char* names[] = {"USER-SEAL", "SEAL-2"};
        record->SetNameCount(2);
        record->SetNames(names);
        record->SetPlacement(Lift());
        const QVPosition mids[] = {{10, 0, 6}, {9.25, 0, 8}, {8.5, 0, 10}, {9.25, 0, 12}, {10, 0, 14}};
        AQVList<TqvVertex*> trim;
        QVModelOps ops;
        for (int i = 0; i < 6; ++i) {
            const QVPosition frame = corners[i] - QVVector(0, 0, kLift);
            vertices.push_back(std::make_unique<AaqvVertex>(frame));
            record->AddEntity(vertices.back().get(), 0);
            trim.Append(new TqvVertex(vertices.back().get()));
            if (i == 5) break;
            edges.push_back(std::make_unique<AaqvEdge>(QVCoEdge()));
            faces.push_back(FaceNear(body, mids[i]));
            edges.back()->SetModelFace(QVFace(faces.back()));
            record->AddEntity(edges.back().get(), 0);
            const QVPosition from = frame, to = corners[i + 1] - QVVector(0, 0, kLift);
            QVCurve line = ops.CreateLine(from, to);
            const double s[3] = {from.x(), from.y(), from.z()}, e[3] = {to.x(), to.y(), to.z()};
            record->GetSegments().Append(new QVProfileSegment(
                line.GetTag(), s, e, i == 2 ? CURVE_CONVEXITY_CONCAVE : CURVE_CONVEXITY_CONVEX));
            DeleteCurveEntity(line);
        }
        record->SetVertexList(trim);
        feature = new TqvFeature(record);
    }
    ~UserMatch() { delete feature; }
};

class TurnUserProfiles : public ::testing::TestWithParam<bool> {};

}  // namespace

TEST_P(TurnUserProfiles, AMatchedUserProfileBecomesOneFeatureWithItsNamesFacesAndPoints) {
    mdltest::StartKernel();
    const int body = turntest::MakeFixtureBody(OringGroove(), GetParam());
    ASSERT_NE(body, 0);
    {
        UserMatch match(body);
        for (int face : match.faces) ASSERT_NE(face, 0);
        ASSERT_EQ(match.feature->GetEdgeCount(), 5);
        CMfgMillTurnProcess process;
        CMfgTurnFeatureMapper mapper;
        mapper.SetMillTurnProcess(&process);
        const double o[3] = {0, 0, 0}, d[3] = {0, 0, 1};
        mapper.SetAxis(o, d);
        AQVList<TqvFeature*> turned;
        turned.Append(match.feature);
        CMfgPtrList result;
        EXPECT_EQ(mapper.MapTurnedFeatures(turned, result), 1);
        ASSERT_EQ(result.GetCount(), 1);
        auto* user = dynamic_cast<CMfgUserTurnProfileFeature*>(static_cast<CMfgFeature*>(result.GetAt(result.GetHeadPosition())));
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->GetType(), 32);
        EXPECT_EQ(user->GetCategory(), 5);
        // Location 2 whichever side the profile lies on (this one is on the outer diameter).
        EXPECT_EQ(user->GetFeatureLocation(), 2);
        ASSERT_EQ(user->GetNameCount(), 2);
        EXPECT_STREQ(user->GetName(0), "USER-SEAL");
        EXPECT_STREQ(user->GetName(1), "SEAL-2");
        // The faces of the middle three edges: the groove's walls and bottom.
        AQVList<int> walls;
        user->GetPrimaryFaces(walls);
        EXPECT_EQ(walls.GetCount(), 3);
        for (int i = 1; i <= 3; ++i) EXPECT_TRUE(walls.Find(match.faces[i])) << "edge " << i;
        EXPECT_FALSE(walls.Find(match.faces[0]));
        // Segments in model coordinates, in the user's direction (up the axis) and convexity.
        TurnSegmentList segments;
        user->CopyProfile(segments);
        ASSERT_EQ(segments.GetCount(), 5);
        for (int i = 0; i < 5; ++i) {
            double s[3], e[3];
            segments[i]->GetStartPos(s);
            segments[i]->GetEndPos(e);
            EXPECT_NEAR(QVPosition(s[0], s[1], s[2]).distance(match.corners[i]), 0.0, 1e-9) << "segment " << i;
            EXPECT_NEAR(QVPosition(e[0], e[1], e[2]).distance(match.corners[i + 1]), 0.0, 1e-9) << "segment " << i;
            EXPECT_EQ(segments[i]->GetCurveConvexity(), i == 2 ? CURVE_CONVEXITY_CONCAVE : CURVE_CONVEXITY_CONVEX);
        }
        // The corners in model coordinates.
        ASSERT_EQ(user->GetVertexCount(), 6);
        for (int i = 0; i < 6; ++i) {
            const double* p = user->GetVertices()[i];
            ASSERT_NE(p, nullptr);
            EXPECT_NEAR(QVPosition(p[0], p[1], p[2]).distance(match.corners[i]), 0.0, 1e-9) << "corner " << i;
        }
        delete user;
    }
    turntest::DeleteBody(body);
}

// A record that is not a user profile makes nothing; an empty handle makes nothing either.
TEST(TurnUserProfilesEdges, NothingIsMadeWithoutARecord) {
    CMfgTurnFeatureMapper mapper;
    CMfgFeature* made = nullptr;
    mapper.MapUserTurnProfile(nullptr, &made);
    EXPECT_EQ(made, nullptr);
    TqvFeature empty(nullptr);
    mapper.MapUserTurnProfile(&empty, &made);
    EXPECT_EQ(made, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Surfaces, TurnUserProfiles, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("BSurface") : std::string("Analytic");
                         });
