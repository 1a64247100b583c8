// The recognizer's smaller parts: the segment chain record, the relations to the turn axis, the
// face-list and axis-profile roads and the test of two seed faces.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MillTurnTestSupport.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "TurnedFixtures.h"
#include "millturn/profile/AAQVMillTurn.h"
#include "millturn/profile/MillTurnRuns.h"
#include "millturn/profile/SegmentChain.h"
#include "millturn/profile/TurnAxisRelations.h"
#include "millturn/profile/TurnedFaceTests.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "turning/geometry/TurnAxisGeometry.h"

namespace {

// A line segment from a to b in the XZ plane (x the radius, z along the axis).
QVProfileSegment* Line(double ax, double az, double bx, double bz) {
    // The line is a kernel curve, so the session has to be running before MakeLine is called.
    mdltest::StartKernel();
    const QVPosition a(ax, 0, az);
    const QVPosition b(bx, 0, bz);
    // The difference b - a gives the line its direction, so the two points must not coincide.
    const int curve = mdltest::MakeLine(a, b - a);
    return new QVProfileSegment(curve, a.get_coords(), b.get_coords(), 0);
}

// Owns the segments of a test. The chains are locals of the test bodies and are gone before
// TearDown deletes the segments they point to, so a test must not delete a segment it got from
// Make.
class SegmentChainTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (QVProfileSegment* s : segments) delete s;
    }
    QVProfileSegment* Make(double ax, double az, double bx, double bz) {
        segments.push_back(Line(ax, az, bx, bz));
        return segments.back();
    }
    std::vector<QVProfileSegment*> segments;
};

TEST_F(SegmentChainTest, KeepsItsEndPairsAndClosesWithTheThirdSegment) {
    SegmentChain chain;
    QVProfileSegment* a = Make(0, 0, 1, 0);
    chain.Append(a);
    // With one segment both pairs describe it, each running towards its own free end of the chain.
    // For the segment from x = 0 to x = 1 the first pair is therefore reversed and ends at the
    // head, x = 0, while the last pair runs forward and ends at the tail, x = 1.
    EXPECT_TRUE(chain.firstStart == QVPosition(1, 0, 0) && chain.firstEnd == QVPosition(0, 0, 0));
    EXPECT_TRUE(chain.lastStart == QVPosition(0, 0, 0) && chain.lastEnd == QVPosition(1, 0, 0));
    QVProfileSegment* b = Make(1, 0, 1, 1);
    chain.Append(b);
    // The two segments meet at x = 1, z = 0, but the head at the origin and the tail at x = 1, z =
    // 1 are still apart.
    EXPECT_EQ(chain.closed, 0);
    // This segment leads from the tail back to the origin, where the first segment starts, and
    // that sets the flag.
    chain.Append(Make(1, 1, 0, 0));
    EXPECT_EQ(chain.closed, 1);
    // Appending a held segment adds nothing but takes its points as the last pair.
    chain.Append(b);
    EXPECT_EQ(chain.chainSegments.GetCount(), 3);
    EXPECT_TRUE(chain.lastStart == QVPosition(1, 0, 0) && chain.lastEnd == QVPosition(1, 0, 1));
}

TEST_F(SegmentChainTest, PrependingTheFirstSegmentStoresItForwardAtTheHead) {
    SegmentChain chain;
    chain.Prepend(Make(0, 0, 1, 0));
    // The pairs are the reverse of those Append gives for the same segment: the free head is now
    // at x = 1 and the free tail at x = 0. Code that reads the end pairs of a one-segment chain
    // depends on which of the two calls built it.
    EXPECT_TRUE(chain.firstStart == QVPosition(0, 0, 0) && chain.firstEnd == QVPosition(1, 0, 0));
    EXPECT_TRUE(chain.lastStart == QVPosition(1, 0, 0) && chain.lastEnd == QVPosition(0, 0, 0));
}

TEST_F(SegmentChainTest, AClosedChainStaysClosedWhenAnInnerSegmentLeaves) {
    SegmentChain chain;
    QVProfileSegment* inner = nullptr;
    chain.Append(Make(0, 0, 1, 0));
    chain.Append(inner = Make(1, 0, 1, 1));
    chain.Append(Make(1, 1, 0, 1));
    chain.Append(Make(0, 1, 0, 0));
    ASSERT_EQ(chain.closed, 1);
    // Taking out the side from z = 0 to z = 1 at x = 1 leaves a gap in the square, yet the flag
    // stays at 1. It tells that the chain's two ends met, not that the remaining segments join
    // without a gap.
    chain.Remove(inner);
    EXPECT_EQ(chain.closed, 1);
    EXPECT_EQ(chain.chainSegments.GetCount(), 3);
    // The copy has to take over the flag as it stands, since its three segments no longer form a
    // closed loop from which it could be found again.
    SegmentChain copy(chain);
    EXPECT_EQ(copy.chainSegments.GetCount(), 3);
    EXPECT_EQ(copy.closed, 1);
}

TEST(TurnAxisRelations, CompareStationsRadiiAndTheFirstOfTwoPoints) {
    AAQVMillTurn recognizer;
    // The comparisons below take no axis argument; they work on the class-wide axis, which has to
    // be set before the first of them.
    recognizer.SetAxisDirection(QVUnitVector(QVVector(0, 0, 1)));
    const QVPosition a(1, 0, 2);
    const QVPosition b(3, 0, 2 + 0.5 * QV_RESABS);
    // Stations within the tolerance compare as first in both orders.
    EXPECT_EQ(CompareAlongAxis(a, b), 1);
    EXPECT_EQ(CompareAlongAxis(b, a), 1);
    // The answer is 1 when the first point's station is the smaller one and -1 when it is the
    // larger: here 5 against 2.
    EXPECT_EQ(CompareAlongAxis(QVPosition(0, 0, 5), a), -1);
    EXPECT_EQ(CompareRadialDistance(a, b), 1);
    EXPECT_EQ(CompareRadialDistance(b, a), -1);
    // Both points lie on the axis, so their radii are equal and the answer is 1 again; the
    // stations 1 and 9 play no part.
    EXPECT_EQ(CompareRadialDistance(QVPosition(0, 0, 1), QVPosition(0, 0, 9)), 1);
    EXPECT_NEAR(TurnAxialStation(QVPosition(4, 4, -3)), -3.0, 1e-12);
    EXPECT_TRUE(FirstAlongAxis(QVPosition(0, 0, 4), QVPosition(0, 0, 1)) == QVPosition(0, 0, 1));
    EXPECT_TRUE(FirstAlongAxis(QVPosition(0, 0, -2), QVPosition(0, 0, 3)) == QVPosition(0, 0, -2));
    // With equal stations the second one is answered.
    EXPECT_TRUE(FirstAlongAxis(QVPosition(0, 0, 2), QVPosition(0, 0, 2)) == QVPosition(0, 0, 2));
}

TEST(TurnAxisRelations, AConstructedRecognizerResetsTheClassWideAxis) {
    AAQVMillTurn first;
    first.SetAxisDirection(QVUnitVector(QVVector(0, 0, 1)));
    first.SetAxisPoint(QVPosition(1, 2, 3));
    // Constructing a second recognizer clears the axis set through the first, because both share
    // it. A caller therefore has to construct every recognizer it needs before it sets the axis.
    AAQVMillTurn second;
    EXPECT_TRUE(first.GetAxisDirection() == QVVector());
    EXPECT_TRUE(AAQVMillTurn::AxisPoint() == QVPosition());
}

TEST(TurnAxisRelations, TheVertexAngleLimitIsSetOnlyWhenGiven) {
    const int on = 1;
    const double limit = 120.0;
    SetVertexAngleLimit(&on, &limit);
    EXPECT_EQ(GetVertexAngleLimitOn(), 1);
    EXPECT_EQ(GetVertexAngleLimit(), 120.0);
    // Null pointers leave the stored angle as it is, so the 120 degrees of the call above are
    // still answered.
    SetVertexAngleLimit(nullptr, nullptr);
    EXPECT_EQ(GetVertexAngleLimit(), 120.0);
}

// A name that is not in the list gives the first fixture and no failure, so a new parameter has to
// match a fixture's name exactly.
const turntest::Fixture& FixtureNamed(const std::string& name) {
    for (const turntest::Fixture& f : turntest::Fixtures())
        if (f.name == name) return f;
    return turntest::Fixtures()[0];
}

// The parameter is the fixture's name and whether the body is its B-surface copy.
class FaceListRoad : public ::testing::TestWithParam<std::pair<std::string, bool>> {};

// Over the body's face list, also with the block-profile correction (region kind 1) and with the
// neighbour faces taken in: the profile closes and revolves into the part, and every step deletes
// what it made.
TEST_P(FaceListRoad, ClosesTheProfileOfTheGivenFaces) {
    const turntest::Fixture& fixture = FixtureNamed(GetParam().first);
    const int body = turntest::MakeFixtureBody(fixture, GetParam().second);
    AQVList<int> faces;
    for (int face : mdltest::FacesOf(body)) faces.Append(face);
    // Variant 0 is the plain face list; 1 and 2 each change one option, so a failure points to
    // that option. All three run on the same body and list.
    for (int variant = 0; variant < 3; ++variant) {
        // Taken after the body is made, so the body counts on both sides of the comparison and
        // only what the run leaves behind shows.
        const int before = mttest::SessionParts();
        MillTurnRunOptions options;
        // The options hold just a pointer, so the list has to outlive the run.
        options.faces = &faces;
        options.regionKind = variant == 1 ? 1 : 0;
        options.includeNeighbourFaces = variant == 2 ? 1 : 0;
        MillTurnRunResults results;
        ASSERT_EQ(RunTurnedRegion(QVFace(mttest::OuterSeed(body)), options, results), 1) << "variant " << variant;
        double volume = 0.0;
        results.resultBody.GetVolume(volume);
        const double expected = turntest::ProfileRevolvedVolume(fixture);
        EXPECT_NEAR(volume, expected, 1e-6 * expected) << "variant " << variant;
        // The map is keyed by result face, so equal counts mean that the revolution has as many
        // mapped faces as the part has faces, with none split or dropped along the way.
        EXPECT_EQ(results.resultFaceMap.GetCount(), static_cast<int>(mdltest::FacesOf(body).size()))
            << "variant " << variant;
        ReleaseMillTurnRunResults(results);
        EXPECT_EQ(mttest::SessionParts(), before) << "variant " << variant;
    }
    turntest::DeleteBody(body);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FaceListRoad,
                         ::testing::Values(std::make_pair(std::string("StepShaft"), false),
                                           std::make_pair(std::string("StepShaft"), true),
                                           std::make_pair(std::string("BoredBushing"), false),
                                           std::make_pair(std::string("BoredBushing"), true)),
                         [](const auto& info) { return info.param.first + (info.param.second ? "_BSurface" : ""); });

TEST(AxisProfileRoad, RevolvesTheAxisProfileOfTheFaces) {
    const turntest::Fixture& fixture = FixtureNamed("StepShaft");
    const int body = turntest::MakeFixtureBody(fixture, false);
    // A shoulder is a planar ring with two loops and an end disc has only one, so the loop count
    // separates the planar faces to keep from those to leave out.
    AQVList<int> faces;
    // The diameters and shoulders; the end discs lie on the profile's closing lines.
    for (int face : mdltest::FacesOf(body))
        if (RecognizerSurfaceKind(QVFace(face)) != 0 || GetFaceNumLoops(QVFace(face)) > 1) faces.Append(face);
    const int before = mttest::SessionParts();
    MillTurnRunResults results;
    // This road is given the axis directly, as the Z direction through the origin, and needs no
    // seed face to find it.
    ASSERT_EQ(RunAxisProfile(faces, QVUnitVector(QVVector(0, 0, 1)), QVPosition(), nullptr, results), 1);
    ASSERT_FALSE(results.resultBody.IsNull());
    double volume = 0.0;
    results.resultBody.GetVolume(volume);
    const double expected = turntest::ProfileRevolvedVolume(fixture);
    EXPECT_NEAR(volume, expected, 1e-6 * expected);
    // The results hold bodies in the session until they are released, so the release has to come
    // before the parts are counted.
    ReleaseMillTurnRunResults(results);
    EXPECT_EQ(mttest::SessionParts(), before);
    AQVList<int> none;
    // An empty list is refused with 0; the released results can be passed in again.
    EXPECT_EQ(RunAxisProfile(none, QVUnitVector(QVVector(0, 0, 1)), QVPosition(), nullptr, results), 0);
    turntest::DeleteBody(body);
}

TEST(SeedFaces, OfOneRegionAreNotSeparate) {
    const int body = turntest::MakeFixtureBody(FixtureNamed("StepShaft"), false);
    // A separate body in the same session supplies a seed face that is not in the list.
    const int other = turntest::MakeFixtureBody(FixtureNamed("BoredBushing"), false);
    AQVList<int> faces;
    for (int face : mdltest::FacesOf(body)) faces.Append(face);
    // The loop does not stop at a match, so the last suitable face other than the outer seed is
    // taken.
    int second = 0;
    for (int face : mdltest::FacesOf(body))
        if (RecognizerSurfaceKind(QVFace(face)) == 1 && face != mttest::OuterSeed(body)) second = face;
    const QVFace seed(mttest::OuterSeed(body));
    // Both seeds are in the list and belong to one shaft, so they are not separate.
    EXPECT_EQ(AreSeedFacesInSeparateRegions(seed, QVFace(second), &faces, nullptr), 0);
    EXPECT_EQ(AreSeedFacesInSeparateRegions(seed, QVFace(mttest::OuterSeed(other)), &faces, nullptr), 1);
    // Without a face list the two seeds of the shaft are still found to belong together.
    EXPECT_EQ(AreSeedFacesInSeparateRegions(seed, QVFace(second), nullptr, nullptr), 0);
    // A null seed also gives 0, so that answer alone does not prove that two valid seeds share a
    // region.
    EXPECT_EQ(AreSeedFacesInSeparateRegions(QVFace(), QVFace(second), &faces, nullptr), 0);
    turntest::DeleteBody(body);
    turntest::DeleteBody(other);
}

}  // namespace
