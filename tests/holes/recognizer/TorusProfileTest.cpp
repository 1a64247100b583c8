// The profile arc of a torus segment, computed when its parameter record is first asked for it:
// three points of the torus's cross-section circle and that circle's centre.
#include <gtest/gtest.h>

#include <cmath>

#include "RecognizerTestSupport.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"

namespace {

TEST(TorusSegmentProfile, TwoFacesGiveThePointsOfTheirSharedEdge) {
    // Two faces of a segment: the profile points come from the first edge the two faces share, in
    // the order middle := its end, start := its start, end := its middle. Here the two halves of the
    // split hole share straight seams, so no circle fits and the centre stays unset.
    const int body = holefixtures::MakeHoleFixture(holefixtures::HoleFixture::SplitThroughHole);
    std::vector<int> halves;
    for (int f : holefixtures::HoleFixtureFaces(body))
        if (GetFaceSurfaceKind(QVFace(f)) == 1) halves.push_back(f);
    ASSERT_EQ(halves.size(), 2u);
    QVHoleFeature hole;
    hole.GetFaces().Add(halves[0]);
    hole.GetFaces().Add(halves[1]);
    hole.SetShape(5);
    QVHoleTorusParam* param = new QVHoleTorusParam(&hole);
    hole.SetHoleParam(param);
    QVHoleRecognizer recognizer;  // installs the profile computation in the records
    QVPosition centre, start, middle, end;
    param->GetProfileStart(start);
    param->GetProfileMiddle(middle);
    param->GetProfileEnd(end);
    param->GetProfileCentre(centre);
    EXPECT_TRUE(centre == QVPosition());
    // A seam runs along Z at radius 4 through the whole block.
    EXPECT_NEAR(std::hypot(start.x(), start.y()), 0.004, 1e-6);
    EXPECT_NEAR(std::fabs(start.z() - middle.z()), 0.020, 1e-6);
    EXPECT_NEAR(end.z(), 0.010, 1e-6);
    EXPECT_NEAR(std::hypot(end.x() - start.x(), end.y() - start.y()), 0.0, 1e-6);
}

TEST(TorusSegmentProfile, OtherShapesGetNoProfile) {
    QVHoleFeature hole;
    hole.SetShape(1);
    QVHoleTorusParam* param = new QVHoleTorusParam(&hole);
    hole.SetHoleParam(param);
    QVHoleRecognizer recognizer;
    recognizer.ComputeProfileArcPoints(&hole);
    recognizer.ComputeProfileArcPoints(nullptr);
    QVPosition centre;
    param->GetProfileCentre(centre);
    EXPECT_TRUE(centre == QVPosition());
    std::vector<QVPosition> points;
    AQVList<int> none, some;
    some.Add(1);
    EXPECT_EQ(FindCommonEdgePoints(none, some, points), 0);
    EXPECT_TRUE(points.empty());
}

}  // namespace

namespace {

int CountSessionParts() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    PK_SESSION_ask_parts(&n, &parts);
    PK_MEMORY_free(parts);
    return n;
}

TEST(TorusSegmentProfile, TheSectionLeavesNoBodyBehind) {
    // Sectioning a hole face's sheet through its axis: the sheet and every piece of both sides go
    // again, whether or not the pieces give a profile.
    const int body = holefixtures::MakeHoleFixture(holefixtures::HoleFixture::ThroughHole);
    int wall = 0;
    for (int f : holefixtures::HoleFixtureFaces(body))
        if (GetFaceSurfaceKind(QVFace(f)) == 1) wall = f;
    ASSERT_NE(wall, 0);
    QVHoleFeature hole;
    hole.GetFaces().Add(wall);
    QVTagList coedges;
    GetFaceAllLoopEdges(QVFace(wall), &coedges);
    hole.GetEnd2CoEdges().Add(coedges[0]);
    QVHoleTorusParam* param = new QVHoleTorusParam(&hole);
    param->SetAxis(0.0, 0.0, 1.0);
    param->SetEnd1AxisPoint(QVPosition(0, 0, 0.02));
    param->SetEnd1Extreme(QVPosition(0.004, 0, 0.02));
    hole.SetHoleParam(param);
    const int before = CountSessionParts();
    std::vector<QVPosition> points;
    const int found = GetTorusProfilePointsBySection(&hole, param, hole.GetFaces(), points);
    EXPECT_EQ(CountSessionParts(), before);
    if (found) {
        // The seam where the two halves meet is a straight line of the wall along the axis.
        ASSERT_EQ(points.size(), 3u);
        EXPECT_NEAR(std::hypot(points[0].x(), points[0].y()), 0.004, 1e-6);
    }
}

}  // namespace

namespace {

TEST(HoleEndSides, AWallTurnsTowardsTheAxisOfAHoleAndAwayFromABoss) {
    struct Case {
        holefixtures::HoleFixture kind;
        int side;
    } cases[] = {{holefixtures::HoleFixture::ThroughHole, 1}, {holefixtures::HoleFixture::CylindricalBoss, 2}};
    for (const Case& c : cases) {
        const int body = holefixtures::MakeHoleFixture(c.kind);
        int wall = 0;
        for (int f : holefixtures::HoleFixtureFaces(body))
            if (GetFaceSurfaceKind(QVFace(f)) == 1) wall = f;
        ASSERT_NE(wall, 0);
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(wall), &coedges);
        ASSERT_GE(coedges.GetCount(), 2);
        QVHoleFeature hole;
        hole.SetShape(1);
        QVHoleConeParam* param = new QVHoleConeParam(&hole);
        param->SetAxis(0.0, 0.0, 1.0);
        param->SetRadius(0.005);
        hole.SetHoleParam(param);
        int side = -1;
        GetFaceSideAtCoEdge(param, QVCoEdge(coedges[0]), QVCoEdge(coedges[1]), side);
        EXPECT_EQ(side, c.side) << holefixtures::HoleFixtureName(c.kind);
        // Missing inputs leave the answer as it was.
        side = -1;
        GetFaceSideAtCoEdge(nullptr, QVCoEdge(coedges[0]), QVCoEdge(coedges[1]), side);
        GetFaceSideAtCoEdge(param, QVCoEdge(), QVCoEdge(coedges[1]), side);
        EXPECT_EQ(side, -1);
    }
}

}  // namespace
