// Parameter-plane values: position, interval and box comparisons at their tolerances, offsets and
// wraps of loop polylines, the material-side test and the face's axis of the parameter plane.
#include <gtest/gtest.h>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "ParamPlaneFixtures.h"
#include "geometry/QVTolerance.h"
#include "modelutil/paramplane/ParamSpace.h"

namespace {

constexpr double kTwoPiForTests = 6.283185307179586;

// Numbers the co-edges 1, 2, 3 in the order of the polylines. The tags are mere keys, so a test
// can look up the second polyline as QVCoEdge(2).
CoEdgeUVMap OneLoop(const std::vector<UVPolyline>& polylines) {
    CoEdgeUVMap map;
    int tag = 1;
    for (const UVPolyline& p : polylines) map.emplace(QVCoEdge(tag++), p);
    return map;
}

}  // namespace

TEST(ParamSpace, ComparisonsAtTheirTolerances) {
    // Each pair of values brackets the tolerance from both sides: a difference of 5e-10 is equal,
    // one of 2e-9 is not.
    EXPECT_EQ(AreParPositionsEqual(QVParPosition(1.0, 2.0), QVParPosition(1.0 + 5e-10, 2.0)), 1);
    EXPECT_EQ(AreParPositionsEqual(QVParPosition(1.0, 2.0), QVParPosition(1.0 + 2e-9, 2.0)), 0);
    // The limit itself still counts as extent, while 9e-10 falls short of it.
    EXPECT_EQ(IntervalHasExtent(QVInterval(0.0, 1e-9)), 1);
    EXPECT_EQ(IntervalHasExtent(QVInterval(0.0, 9e-10)), 0);
    EXPECT_EQ(IntervalHasExtent(QVInterval()), 0);
    const double zero = 0.0, one = 1.0;
    // An infinite interval has no extent here, even though it is given the ends 0 and 1.
    EXPECT_EQ(IntervalHasExtent(QVInterval(INTERVAL_INFINITE, &zero, &one)), 0);
    // Extent in one direction is enough for a box.
    EXPECT_EQ(ParBoxHasExtent(QVParBox(QVInterval(0.0, 0.0), QVInterval(0.0, 1.0))), 1);
    EXPECT_EQ(ParBoxHasExtent(QVParBox(QVInterval(0.0, 0.0), QVInterval(2.0, 2.0))), 0);
    const QVInterval a(0.0, 1.0), b(0.0, 1.0 + 5e-9), c(0.0, 2.0);
    // Lengths are compared with more slack than positions: b is 5e-9 longer than a, yet neither
    // counts as shorter than the other.
    EXPECT_EQ(IntervalNotShorter(a, b), 1);
    EXPECT_EQ(IntervalNotShorter(b, a), 1);
    EXPECT_EQ(IntervalNotShorter(a, c), 0);
    EXPECT_EQ(IntervalNotShorter(c, a), 1);
    EXPECT_EQ(IsValueInInterval(1.0 + 5e-10, a), 1);
    EXPECT_EQ(IsValueInInterval(1.0 + 2e-9, a), 0);
    // On the segment from (0, 0) to (2, 4) v is twice u, so u = 1 gives v = 2 and v = 1 gives u =
    // 0.5.
    EXPECT_DOUBLE_EQ(InterpolateVAtU(1.0, QVParPosition(0.0, 0.0), QVParPosition(2.0, 4.0)), 2.0);
    EXPECT_DOUBLE_EQ(InterpolateUAtV(1.0, QVParPosition(0.0, 0.0), QVParPosition(2.0, 4.0)), 0.5);
    // Equal coordinates give the first position's value instead of a division by zero.
    EXPECT_DOUBLE_EQ(InterpolateVAtU(1.0, QVParPosition(3.0, 7.0), QVParPosition(3.0, 9.0)), 7.0);
    // The length decides: about 7.1e-10 for this vector and 1.13e-9 for the next.
    EXPECT_EQ(IsVectorWithin(QVVector(5e-10, -5e-10, 0.0), QV_RESNOR), 1);
    EXPECT_EQ(IsVectorWithin(QVVector(8e-10, 8e-10, 0.0), QV_RESNOR), 0);  // each within, the length not
}

TEST(ParamSpace, BoxesOffsetsAndWraps) {
    const CoEdgeUVMap map = OneLoop({{{0.0, 0.0}, {1.0, 0.5}}, {{1.0, 0.5}, {-2.0, 3.0}}});
    const QVParBox box = GetCoEdgeUVMapBox(map);
    // The low u and the high v both come from the last point of the second polyline, so the box
    // has to cover every entry of the map.
    EXPECT_DOUBLE_EQ(box.u_range().low(), -2.0);
    EXPECT_DOUBLE_EQ(box.v_range().high(), 3.0);

    // A shift within QV_RESNOR leaves the map as it was; a real one moves every point, gaps too.
    CoEdgeUVMap withGap = map;
    // A handle without a tag is the key of a gap in the loop, which makes three entries.
    withGap.emplace(QVCoEdge(), UVPolyline{{5.0, 5.0}, {6.0, 5.0}});
    const CoEdgeUVMap same = OffsetCoEdgeUVMap(withGap, QVParPosition(0.0, 5e-10));
    EXPECT_DOUBLE_EQ(same.find(QVCoEdge())->second[0].v(), 5.0);
    const CoEdgeUVMap moved = OffsetCoEdgeUVMap(withGap, QVParPosition(0.0, 1e-6));
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_DOUBLE_EQ(moved.find(QVCoEdge())->second[0].v(), 5.0 + 1e-6);
    EXPECT_DOUBLE_EQ(moved.find(QVCoEdge(2))->second[1].v(), 3.0 + 1e-6);

    const QVParBox face(QVParPosition(0.0, 0.0), QVParPosition(kTwoPiForTests, 4.0));
    struct Case {
        const char* what;
        UVPolyline polyline;
        int failed;
        // The first loop moves down whole, from 7 to 0.717. The other two are reported as failed
        // and keep their u: one has the seam at 6.283 between its points 6 and 6.5, the other
        // starts exactly on the box's end.
        double firstU;
    } cases[] = {
        {"a loop a period up comes into the box", {{7.0, 1.0}, {8.0, 1.0}, {8.0, 2.0}}, 0, 7.0 - kTwoPiForTests},
        {"a loop across the seam would be cut", {{6.0, 1.0}, {6.5, 1.0}, {6.5, 2.0}}, 1, 6.0},
        {"a wrapped loop on the box's u start", {{kTwoPiForTests, 1.0}, {7.0, 1.0}, {7.0, 2.0}}, 1, kTwoPiForTests},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at a value that is neither result, so a call that leaves it unset shows up.
        int failed = -1;
        const CoEdgeUVMap out = WrapCoEdgeUVMapIntoBox(OneLoop({c.polyline}), 1, 0, face, failed);
        EXPECT_EQ(failed, c.failed);
        EXPECT_NEAR(out.begin()->second[0].u(), c.firstU, 1e-12);
    }
}

TEST(ParamSpace, MaterialSideAxisAndCoEdgesAtAPoint) {
    // From (0, 1), the direction (0, -1) heads back toward (0, 0); (0, 1) does not.
    EXPECT_EQ(HeadsBackAlongSegment(QVPosition(0, 0, 0), QVPosition(0, 1, 0), QVVector(0, -1, 0)), 1);
    EXPECT_EQ(HeadsBackAlongSegment(QVPosition(0, 0, 0), QVPosition(0, 1, 0), QVVector(0, 1, 0)), 0);

    const int annulus = uvtest::MakeAnnulusFace();
    ASSERT_NE(annulus, 0);
    // The expected sign is read from the face's own sense, so the check holds whichever way the
    // subtraction orients the face.
    EXPECT_EQ(GetFaceParSpaceAxis(QVFace(annulus)).z(), QVFace(annulus).GetSense().GetValue() ? 1.0 : -1.0);

    const int cylinder = mdltest::MakeCylinder(QVPosition(), QVVector(0, 0, 1), 2.0);
    const int face = uvtest::SheetFace(cylinder, 0.0, 0.0, 1.0, 4.0);
    ASSERT_NE(face, 0);
    // The corner (1, 4) is the end of one side and the start of the next.
    EXPECT_EQ(GetCoEdgesAtParPosition(QVFace(face), QVParPosition(1.0, 4.0)).num_entry(), 2);
    // The middle of the sheet touches none of its four sides.
    EXPECT_EQ(GetCoEdgesAtParPosition(QVFace(face), QVParPosition(0.5, 2.0)).num_entry(), 0);
}
