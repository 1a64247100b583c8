// Repairs of cyclic profiles and the wire bodies of their segments.
#include <gtest/gtest.h>

#include <cmath>

#include "BuilderFixtures.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

using buildertest::Arc;
using buildertest::Line;

// Unit square run anticlockwise as four lines, with a break of the given gap at each corner: a
// side stops short of the point where the next one starts. With gap 0.01 the first line ends at
// (0.99, 0, 0) and the second starts at (1, 0, 0). The kernel is started here, so callers need not
// do it first. The caller owns the list and its segments and gives them back through
// FreeProfileSegmentList.
QVSegmentList* GappedSquare(double gap) {
    mdltest::StartKernel();
    auto* list = new QVSegmentList;
    list->Add(Line({0, 0, 0}, {1 - gap, 0, 0}));
    list->Add(Line({1, 0, 0}, {1, 1 - gap, 0}));
    list->Add(Line({1, 1, 0}, {gap, 1, 0}));
    list->Add(Line({0, 1, 0}, {0, gap, 0}));
    return list;
}

TEST(ProfileEditing, GapsCloseWithShortLines) {
    struct Case {
        double gap;
        int count;
    };
    // A gap of 0.01 gets a short line at every corner, so 4 sides become 8 segments; a gap of
    // 0.00005 is left as it is and the count stays 4.
    for (const Case& c : {Case{0.01, 8}, Case{0.00005, 4}}) {
        QVSegmentList* square = GappedSquare(c.gap);
        ProfileBuilder builder;
        EXPECT_EQ(builder.CloseProfileGaps(square), c.count) << c.gap;
        for (int i = 0; i < square->GetCount(); ++i) {
            const QVProfileSegment* a = (*square)[i];
            const QVProfileSegment* b = (*square)[(i + 1) % square->GetCount()];
            // The bound is the case's own gap, because the small gaps are still there after the
            // call; 1e-12 absorbs rounding in the end points. The modulo above pairs the last
            // segment with the first.
            EXPECT_LT(SegmentEndPos(a).distance(SegmentStartPos(b)), c.gap + 1e-12) << c.gap;
        }
        ProfileBuilder::FreeProfileSegmentList(square);
    }
}

TEST(ProfileEditing, JoinedLinesReachTheirNeighbours) {
    QVSegmentList* square = GappedSquare(0.01);
    ProfileBuilder builder;
    // Unlike CloseProfileGaps, this adds no segments: the sides themselves are brought to meet, so
    // the count must stay 4.
    builder.JoinProfileLines(square);
    ASSERT_EQ(square->GetCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(SegmentEndPos((*square)[i]).distance(SegmentStartPos((*square)[(i + 1) % 4])), 1e-9);
    QVBody sheet;
    EXPECT_EQ(builder.MakeProfileSheet(square, QVUnitVector(0, 0, 1), sheet, 0), 1);
    // The tolerance leaves open which nearby corner points the join picks: a square of side 0.99
    // has area 0.9801 and would still pass.
    EXPECT_NEAR(buildertest::SheetArea(sheet), 1.0, 0.03);
    sheet.DeleteBody();
    ProfileBuilder::FreeProfileSegmentList(square);
}

TEST(ProfileEditing, CollinearRunsMerge) {
    // Line and Arc are called while the case table is being initialised, so the kernel is started
    // ahead of it.
    mdltest::StartKernel();
    struct Case {
        const char* name;
        std::vector<QVProfileSegment*> segments;
        int count;
    };
    // In the first case three lines along y = 0 become one beside the arc. In the second, the last
    // and first of five lines run on into each other, so the merge has to work across the end of
    // the list. In the third the lines are parallel but 0.5 apart in y and must stay two.
    const Case cases[] = {
        {"three lines and an arc",
         {Line({-1, 0, 0}, {0, 0, 0}), Line({0, 0, 0}, {0.5, 0, 0}), Line({0.5, 0, 0}, {1, 0, 0}),
          Arc({0, 0, 0}, 1.0, {1, 0, 0}, {-1, 0, 0})},
         2},
        {"first and last collinear",
         {Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, 1, 0}), Line({1, 1, 0}, {-1, 1, 0}),
          Line({-1, 1, 0}, {-1, 0, 0}), Line({-1, 0, 0}, {0, 0, 0})},
         4},
        {"offset parallel lines", {Line({0, 0, 0}, {1, 0, 0}), Line({1, 0.5, 0}, {2, 0.5, 0})}, 2},
    };
    for (const Case& c : cases) {
        QVSegmentList* profile = new QVSegmentList;
        // The list takes over the raw pointers of the table; freeing the list below ends their
        // life, so a case can be run once.
        for (QVProfileSegment* s : c.segments) profile->Add(s);
        ProfileBuilder().MergeCollinearLineSegments(profile);
        EXPECT_EQ(profile->GetCount(), c.count) << c.name;
        ProfileBuilder::FreeProfileSegmentList(profile);
    }
}

TEST(ProfileEditing, StartSnapsOntoANearEnd) {
    mdltest::StartKernel();
    struct Case {
        double gap;
        int snapped;
    };
    // The two gaps bracket the snapping tolerance: 5e-5 is inside it, 2e-4 outside.
    for (const Case& c : {Case{5e-5, 1}, Case{2e-4, 0}}) {
        QVSegmentList* profile = new QVSegmentList;
        profile->Add(Line({c.gap, 0, 0}, {1, 0, 0}));
        profile->Add(Line({1, 0, 0}, {0, 0, 0}));
        ProfileBuilder().SnapProfileStartToEnd(profile);
        // Compared exactly, since a snapped start has to take over the end's coordinate and not
        // just come close to it.
        EXPECT_EQ(SegmentStartPos((*profile)[0]).x() == 0.0 ? 1 : 0, c.snapped) << c.gap;
        ProfileBuilder::FreeProfileSegmentList(profile);
    }
}

TEST(ProfileEditing, EverySegmentGetsItsOwnWireBody) {
    mdltest::StartKernel();
    QVSegmentList* profile = new QVSegmentList;
    profile->Add(Line({0, 0, 0}, {2, 0, 0}));
    profile->Add(Arc({0, 0, 0}, 2.0, {2, 0, 0}, {0, 2, 0}));
    profile->Add(Arc({5, 5, 0}, 1.0, {6, 5, 0}, {6, 5, 0}));
    const ProfileBuilder builder;
    AQVList<int> bodies;
    EXPECT_EQ(builder.CollectSegmentBodies(profile, bodies), 3);
    ASSERT_EQ(bodies.GetCount(), 3);
    // A line of length 2, a quarter of a circle of radius 2 (2 * pi / 2 = pi), and an arc whose
    // start equals its end, which counts as a full circle of radius 1.
    const double lengths[3] = {2.0, M_PI, 2.0 * M_PI};
    for (int i = 0; i < 3; ++i) {
        QVBody wire(bodies[i]);
        ASSERT_NE(bodies[i], 0);
        EXPECT_NEAR(wire.GetFirstEdge().GetLength(), lengths[i], 1e-6) << i;
        wire.DeleteBody();
    }
    // Starts from a non-zero tag, so that a null body afterwards shows that the call for a null
    // segment reset it.
    QVBody none(123);
    builder.MakeSegmentBody(nullptr, none);
    EXPECT_TRUE(none.IsNull());
    ProfileBuilder::FreeProfileSegmentList(profile);
}

}  // namespace
