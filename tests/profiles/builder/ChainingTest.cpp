// Chaining, alignment and orientation of profiles, the sheets they bound, and the freeing of
// segment lists.
#include <gtest/gtest.h>

#include <cmath>

#include "BuilderFixtures.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

using buildertest::Arc;
using buildertest::Line;
using buildertest::Polygon;
using buildertest::SheetArea;

// Gathers newly made segments into a new list. The caller frees both together with
// FreeProfileSegmentList.
QVSegmentList* ListOf(std::initializer_list<QVProfileSegment*> segments) {
    auto* list = new QVSegmentList;
    for (QVProfileSegment* s : segments) list->Add(s);
    return list;
}

// Each case is chained first. If that succeeds, the chained order goes to the alignment step,
// which tells whether the profile is closed.
TEST(ProfileChaining, ChainsClosesAndRetriesAsTold) {
    mdltest::StartKernel();
    const double kRetry = 1e-4, kTiny = 1e-8;
    struct Case {
        const char* name;
        QVSegmentList* profile;
        // Null means no second attempt with a wider tolerance.
        const double* retry;
        int chained;
        // The expected answer of the alignment, which is not asked for when chaining fails.
        int closed;
    };
    // The table creates kernel curves while it is initialised, so the kernel must already be
    // running here.
    const Case cases[] = {
        {"full circle", ListOf({Arc({0, 0, 0}, 2.0, {2, 0, 0}, {2, 0, 0})}), nullptr, 1, 1},
        {"open line", ListOf({Line({0, 0, 0}, {1, 0, 0})}), nullptr, 0, 0},
        // The second arc runs the same way round from the same start: alignment turns it.
        {"two arcs", ListOf({Arc({0, 0, 0}, 1.0, {1, 0, 0}, {-1, 0, 0}), Arc({0, 0, 0}, 1.0, {1, 0, 0}, {-1, 0, 0})}),
         nullptr, 1, 1},
        {"shuffled square",
         ListOf({Line({0, 0, 0}, {1, 0, 0}), Line({1, 1, 0}, {0, 1, 0}), Line({1, 0, 0}, {1, 1, 0}),
                 Line({0, 0, 0}, {0, 1, 0})}),
         nullptr, 1, 1},
        // Two lines whose ends miss each other by 5e-5 join only with a retry tolerance above 2e-8.
        {"gap 5e-5 without retry", ListOf({Line({0, 0, 0}, {1, 0, 0}), Line({1.00005, 0, 0}, {2, 1, 0})}), nullptr,
         0, 0},
        {"gap 5e-5 with retry", ListOf({Line({0, 0, 0}, {1, 0, 0}), Line({1.00005, 0, 0}, {2, 1, 0})}), &kRetry, 1,
         0},
        {"gap 5e-5 with a tiny retry", ListOf({Line({0, 0, 0}, {1, 0, 0}), Line({1.00005, 0, 0}, {2, 1, 0})}),
         &kTiny, 0, 0},
    };
    for (const Case& c : cases) {
        ProfileBuilder builder;
        AQV_Lin_List chain;
        EXPECT_EQ(builder.ChainProfileSegments(c.profile, chain, c.retry), c.chained) << c.name;
        if (c.chained) {
            // A successful chain must hold every segment of the profile, with none dropped or
            // repeated in the count.
            EXPECT_EQ(chain.num_entry(), c.profile->GetCount()) << c.name;
            QVSegmentList ordered;
            // This list borrows the pointers in chain order. The segments still belong to
            // c.profile and are freed once, through it.
            for (int i = 0; i < chain.num_entry(); ++i) ordered.Add(static_cast<QVProfileSegment*>(chain[i]));
            // The gap has to be tolerated here too, so the retry tolerance is passed on. The
            // gapped pair joins but runs from (0, 0) to (2, 1), so it counts as chained and not
            // closed.
            EXPECT_EQ(builder.AlignSegmentDirections(&ordered, c.retry ? *c.retry : 0.0), c.closed) << c.name;
        }
        // Freeing takes the pointer by reference and sets it to null, which the const case does
        // not permit, hence the local copy.
        QVSegmentList* profile = c.profile;
        ProfileBuilder::FreeProfileSegmentList(profile);
    }
}

TEST(ProfileChaining, DegenerateSegmentsGoOnlyFromLongerProfiles) {
    mdltest::StartKernel();
    // The second line runs back over the first. In a profile of just two segments such a pair is
    // kept.
    QVSegmentList* pair = ListOf({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {0, 0, 0})});
    ProfileBuilder builder;
    builder.RemoveDegenerateSegments(pair);
    EXPECT_EQ(pair->GetCount(), 2);
    // A square with a repeated side and a reversed duplicate loses both.
    QVSegmentList* square = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // Both additions double a side of the square in the opposite direction: this one the side at y
    // = 0, the next the side at y = 1. Six segments go in and four remain.
    square->Add(Line({1, 0, 0}, {0, 0, 0}));
    square->Add(Line({0, 1, 0}, {1, 1, 0}));
    builder.RemoveDegenerateSegments(square);
    EXPECT_EQ(square->GetCount(), 4);
    ProfileBuilder::FreeProfileSegmentList(pair);
    ProfileBuilder::FreeProfileSegmentList(square);
}

// The same 2 x 1 rectangle is walked both ways with the same +z normal passed in. The sheet's own
// normal follows the direction of the walk, while its area is 2 either way.
TEST(ProfileSheets, OrientationFollowsTheSignedArea) {
    mdltest::StartKernel();
    struct Case {
        const char* name;
        std::vector<QVPosition> corners;
        // The z component expected of the sheet's normal. The clockwise corners have a signed area
        // of -2, hence -1.
        double normalZ;
    };
    const Case cases[] = {
        {"counter-clockwise", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, 1.0},
        {"clockwise", {{0, 0, 0}, {0, 1, 0}, {2, 1, 0}, {2, 0, 0}}, -1.0},
    };
    for (const Case& c : cases) {
        QVSegmentList* profile = Polygon(c.corners);
        ProfileBuilder builder;
        // The builder is also passed as the receiver of the sheet, which PeekBody then shows. The
        // assertion keeps the lines below from reading a face of a null body.
        ASSERT_EQ(builder.OrientClosedProfile(profile, QVUnitVector(0, 0, 1), &builder, 0, 0, 0.0, 0.0), 1) << c.name;
        EXPECT_NEAR(SheetArea(builder.PeekBody()), 2.0, 1e-6) << c.name;
        EXPECT_NEAR(builder.PeekBody().GetFirstFace().GetPlaneNormal().z(), c.normalZ, 1e-9) << c.name;
        ProfileBuilder::FreeProfileSegmentList(profile);
    }
}

TEST(ProfileSheets, OpenProfileIsClosedByALineOnlyWhenAllowed) {
    mdltest::StartKernel();
    // Two sides of a right triangle with legs of 2. The missing side runs from (2, 2) back to (0,
    // 0), so the closed area is 2 * 2 / 2 = 2.
    QVSegmentList* open = ListOf({Line({0, 0, 0}, {2, 0, 0}), Line({2, 0, 0}, {2, 2, 0})});
    ProfileBuilder refusing;
    // The first 0 after the receiver forbids a closing line: the call fails and leaves no body
    // behind.
    EXPECT_EQ(refusing.OrientClosedProfile(open, QVUnitVector(0, 0, 1), &refusing, 0, 0, 0.0, 0.0), 0);
    EXPECT_TRUE(refusing.PeekBody().IsNull());
    ProfileBuilder allowing;
    ASSERT_EQ(allowing.OrientClosedProfile(open, QVUnitVector(0, 0, 1), &allowing, 1, 0, 0.0, 0.0), 1);
    EXPECT_NEAR(SheetArea(allowing.PeekBody()), 2.0, 1e-6);
    // The closing line is used for the sheet without being added to the caller's list.
    EXPECT_EQ(open->GetCount(), 2);

    // Both arrays are allocated by the call below and must be released with delete[] by the
    // caller.
    double* points = nullptr;
    int* curves = nullptr;
    ASSERT_EQ(allowing.CollectProfileVertices(open, points, curves, 0), 1);
    // Points are stored as x, y, z triples, so entries 6 and 7 are x and y of the third vertex,
    // (2, 2), where the open chain ends.
    EXPECT_DOUBLE_EQ(points[6], 2.0);
    EXPECT_DOUBLE_EQ(points[7], 2.0);
    // The third curve is the closing line. It belongs to neither segment of the open list, so
    // freeing that list would not reach it, and it is deleted by hand.
    QVCurve closing(curves[2]);
    EXPECT_EQ(buildertest::IsLive(closing.GetTag()), 1);
    DeleteCurveEntity(closing);
    delete[] points;
    delete[] curves;
    ProfileBuilder::FreeProfileSegmentList(open);
}

// The segments go in as listed, with no earlier call to chain or align them. The square's sides
// are out of order and partly reversed, and the sheet must still have the full area.
TEST(ProfileSheets, SheetFromChainIsMadeFromUnorderedSegments) {
    mdltest::StartKernel();
    struct Case {
        const char* name;
        QVSegmentList* profile;
        double area;
    };
    // Expected areas: 3 x 3 = 9 for the square, pi for the circle of radius 1 and half of that for
    // the half disc.
    const Case cases[] = {
        {"shuffled square",
         ListOf({Line({0, 0, 5}, {3, 0, 5}), Line({0, 3, 5}, {3, 3, 5}), Line({3, 3, 5}, {3, 0, 5}),
                 Line({0, 0, 5}, {0, 3, 5})}),
         9.0},
        {"circle", ListOf({Arc({0, 0, 0}, 1.0, {1, 0, 0}, {1, 0, 0})}), M_PI},
        {"half disc", ListOf({Arc({0, 0, 0}, 1.0, {1, 0, 0}, {-1, 0, 0}), Line({-1, 0, 0}, {1, 0, 0})}), M_PI / 2},
    };
    for (const Case& c : cases) {
        ProfileBuilder builder;
        EXPECT_EQ(builder.MakeProfileSheetFromChain(c.profile, 0.0, &builder), 1) << c.name;
        EXPECT_NEAR(SheetArea(builder.PeekBody()), c.area, 1e-6) << c.name;
        QVSegmentList* profile = c.profile;
        ProfileBuilder::FreeProfileSegmentList(profile);
    }
    // An open chain bounds nothing.
    QVSegmentList* open = ListOf({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, 1, 0})});
    ProfileBuilder builder;
    EXPECT_EQ(builder.MakeProfileSheetFromChain(open, 0.0, &builder), 0);
    // A failed call leaves the list with the caller, who still has to free it.
    ProfileBuilder::FreeProfileSegmentList(open);
}

TEST(ProfileSheets, FreeingAListDeletesSegmentsAndTheirCurves) {
    mdltest::StartKernel();
    QVSegmentList* profile = Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // The builder is a temporary, so the copy must not depend on it after this statement.
    QVSegmentList* copy = ProfileBuilder().CopyProfile(profile);
    ASSERT_EQ(copy->GetCount(), 3);
    // The tags are read now because the segments are gone once their list is freed, and the checks
    // below need them.
    const int curve = (*profile)[0]->GetCurve();
    const int copied = (*copy)[0]->GetCurve();
    EXPECT_NE(curve, copied);
    ProfileBuilder::FreeProfileSegmentList(profile);
    EXPECT_EQ(profile, nullptr);
    EXPECT_EQ(buildertest::IsLive(curve), 0);
    // The copy has curves of its own, so they survive the freeing of the original.
    EXPECT_EQ(buildertest::IsLive(copied), 1);
    ProfileBuilder::FreeProfileSegmentList(copy);
    EXPECT_EQ(buildertest::IsLive(copied), 0);
    // A null list is accepted and stays null.
    QVSegmentList* none = nullptr;
    ProfileBuilder::FreeProfileSegmentList(none);
    EXPECT_EQ(none, nullptr);
}

}  // namespace
