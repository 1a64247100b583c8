// Profile segments of the stepped shaft's turned profile: made from the profile edges in the
// profile frame and brought into model coordinates, oriented, sorted, chained and joined along the
// turning axis (analytic and B-surface shafts).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "TurnedFixtures.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/TqvTurnedProfile.h"
#include "millturn/profile/MillTurnRuns.h"
#include "modelutil/FaceSurfaceParams.h"
#include "turning/CMfgTurnFeatureMapper.h"

namespace {

constexpr double kShift = 5.0;  // the profile frame lies this far below the model along the axis

QVPosition Start(const QVProfileSegment* s) {
    double p[3];
    s->GetStartPos(p);
    return QVPosition(p);
}
QVPosition End(const QVProfileSegment* s) {
    double p[3];
    s->GetEndPos(p);
    return QVPosition(p);
}
double Radius(const QVPosition& p) { return std::hypot(p.x(), p.y()); }

class TurnProfileSegments : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        mdltest::StartKernel();
        body = turntest::MakeFixtureBody(turntest::Fixtures()[0], GetParam());
        ASSERT_NE(body, 0);
        int seed = 0;
        double radius = -1.0;
        for (int face : mdltest::FacesOf(body)) {
            int kind = 7, approximated = 0;
            QVPosition p;
            QVUnitVector d;
            double first = 0.0, second = 0.0;
            if (GetFaceSurfaceParamsEx(QVFace(face), kind, approximated, p, d, first, second).IsOk() && kind == 1 &&
                first > radius) {
                radius = first;
                seed = face;
            }
        }
        ASSERT_NE(seed, 0);
        QVUnitVector axis(0, 0, 1);
        MillTurnRunOptions options;
        options.direction = &axis;
        ASSERT_TRUE(RunTurnedRegion(QVFace(seed), options, results));
        ASSERT_FALSE(results.profileBody.IsNull());
        // The profile in its own frame: the model's sheet moved down the axis.
        frameSheet = results.profileBody.Copy();
        const QVTransf down(QVMatrix(QVVector(1, 0, 0), QVVector(0, 1, 0), QVVector(0, 0, 1)), QVVector(0, 0, -kShift), 1.0, 0, 0, 0);
        ASSERT_TRUE(frameSheet.MILBody::Transform(down).IsOk());
        const double d[3] = {0, 0, 1}, o[3] = {0, 0, 0};
        mapper.SetAxis(o, d);
    }
    void TearDown() override {
        for (QVProfileSegment* s : made) delete s;
        for (AaqvEdge* e : edges) delete e;
        if (!frameSheet.IsNull()) frameSheet.DeleteBody();
        ReleaseMillTurnRunResults(results);
        turntest::DeleteBody(body);
    }
    // One segment per coedge of the sheet's outer loop that does not lie on the axis, in model
    // coordinates, in a shuffled order.
    std::vector<QVProfileSegment*> OuterProfile() {
        const QVTransf up(QVMatrix(QVVector(1, 0, 0), QVVector(0, 1, 0), QVVector(0, 0, 1)), QVVector(0, 0, kShift), 1.0, 0, 0, 0);
        QVTagList coedges;
        frameSheet.GetFirstFace().GetOuterLoop().GetCoEdges(coedges);
        std::vector<QVProfileSegment*> out;
        for (int i = 0; i < coedges.GetCount(); ++i) {
            edges.push_back(new AaqvEdge(QVCoEdge(coedges[i])));
            QVProfileSegment* s = CMfgTurnFeatureMapper::MakeSegmentFromEdge(TqvEdge(edges.back()), up);
            EXPECT_NE(s, nullptr) << "coedge " << i;
            if (!s) continue;
            made.push_back(s);
            if (Radius(Start(s)) < 1e-6 && Radius(End(s)) < 1e-6) continue;
            out.push_back(s);
        }
        std::shuffle(out.begin(), out.end(), std::mt19937(7));
        return out;
    }
    int body = 0;
    MillTurnRunResults results;
    QVBody frameSheet;
    CMfgTurnFeatureMapper mapper;
    std::vector<AaqvEdge*> edges;
    std::vector<QVProfileSegment*> made;
};

TEST_P(TurnProfileSegments, SegmentsOfTheSteppedShaftComeOutOrderedAlongTheAxisInModelCoordinates) {
    std::vector<QVProfileSegment*> outer = OuterProfile();
    // Two end faces, three cylinders and two shoulders.
    ASSERT_EQ(outer.size(), 7u);
    AQVList<QVProfileSegment*> list;
    for (QVProfileSegment* s : outer) {
        mapper.OrientSegmentAlongAxis(s);
        EXPECT_GE(Start(s).z(), End(s).z() - 1e-6);
        // Model coordinates: the shaft spans z 0 to 60 and radii up to 10.
        for (const QVPosition& p : {Start(s), End(s)}) {
            EXPECT_GT(p.z(), -1e-6);
            EXPECT_LT(p.z(), 60 + 1e-6);
            EXPECT_LT(Radius(p), 10 + 1e-6);
        }
        list.Append(s);
    }
    EXPECT_EQ(mapper.SortSegmentsAlongAxis(list), 7);
    mapper.ChainSegments(list);
    const double mids[] = {60, 50, 40, 30, 20, 10, 0};
    for (int i = 0; i < list.GetCount(); ++i) {
        const QVPosition a = Start(list[i]), b = End(list[i]);
        EXPECT_NEAR((a.z() + b.z()) / 2, mids[i], 1e-6) << "segment " << i;
        if (i + 1 < list.GetCount()) {
            EXPECT_TRUE(CMfgTurnFeatureMapper::ArePointsEqual(b, Start(list[i + 1]))) << "segment " << i;
        }
    }
    // From the top end face down: the profile starts on the axis at z = 60 and ends there at z = 0.
    EXPECT_NEAR(Radius(Start(list[0])), 0.0, 1e-6);
    EXPECT_NEAR(Start(list[0]).z(), 60.0, 1e-6);
    EXPECT_NEAR(End(list[6]).z(), 0.0, 1e-6);
}

TEST_P(TurnProfileSegments, AGapLeftByAMissingShoulderIsClosedWithALine) {
    std::vector<QVProfileSegment*> outer = OuterProfile();
    ASSERT_EQ(outer.size(), 7u);
    AQVList<QVProfileSegment*> list;
    for (QVProfileSegment* s : outer) list.Append(s);
    mapper.SortSegmentsAlongAxis(list);
    mapper.ChainSegments(list);
    list.remove(2);  // the shoulder at z = 40
    const int before = list.GetCount();
    mapper.JoinSegmentsWithLines(list);
    ASSERT_EQ(list.GetCount(), before + 1);
    for (int i = 0; i + 1 < list.GetCount(); ++i)
        EXPECT_TRUE(CMfgTurnFeatureMapper::ArePointsEqual(End(list[i]), Start(list[i + 1]))) << "segment " << i;
    // The new line runs from radius 5 to radius 8 at z = 40; the list's owner deletes it.
    made.push_back(list[2]);
    EXPECT_NEAR(Start(list[2]).z(), 40.0, 1e-6);
    EXPECT_NEAR(Radius(Start(list[2])), 5.0, 1e-6);
    EXPECT_NEAR(Radius(End(list[2])), 8.0, 1e-6);
    // A list that already meets everywhere is left as it was.
    mapper.JoinSegmentsWithLines(list);
    EXPECT_EQ(list.GetCount(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(Surfaces, TurnProfileSegments, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("BSurface") : std::string("Analytic");
                         });

}  // namespace
