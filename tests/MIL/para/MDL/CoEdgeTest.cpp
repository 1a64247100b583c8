// The co-edge wrapper: the co-edge's own direction, its reversal under global mode switch 3, and its
// neighbours.
#include <gtest/gtest.h>

#include "KernelFixtures.h"
#include "MIL/para/MDL/MDL.h"
#include "pk/api/pk.h"

namespace {

using namespace mdltest;

// Computed tangents are compared with a small tolerance, while the positions and parameters in
// these tests are compared exactly.
void ExpectSame(const QVVector& a, const QVVector& b) {
    EXPECT_NEAR(a.x(), b.x(), 1e-9);
    EXPECT_NEAR(a.y(), b.y(), 1e-9);
    EXPECT_NEAR(a.z(), b.z(), 1e-9);
}

// A fin that runs against the curve it lies on.
int FinAgainstItsCurve(int body) {
    // Returns the first match, or 0 if each fin runs along its curve; the caller must rule out 0
    // before wrapping it.
    for (int edge : EdgesOf(body))
        for (int fin : FinsOf(edge))
            if (!FinGeometry(fin).sense) return fin;
    return 0;
}

TEST(MDLCoEdgeDirection, GlobalModeThreeReversesEveryDirectionButTheSense) {
    const int body = ReceiveBody("xt/ring.x_t");
    // A fin against its curve is needed to tell the fin's own direction from the curve's. On a fin
    // that runs along its curve, the two would agree.
    const int tag = FinAgainstItsCurve(body);
    ASSERT_NE(tag, 0);
    const MDLCoEdge fin(tag);
    const KernelGeometry kernel = FinGeometry(tag);

    double t0 = 0.0, t1 = 0.0;
    QVPosition start, end;
    {
        // In this mode the fin reports its own direction, so the curve's interval comes out
        // swapped: for an interval from 0 to 2, t0 is 2 and t1 is 0.
        OrientationModeGuard mode(1);
        ASSERT_EQ(fin.GetStartEndParamsPos(&t0, &t1, &start, &end).GetValue(), 1);
        EXPECT_EQ(t0, kernel.interval[1]);
        EXPECT_EQ(t1, kernel.interval[0]);
        EXPECT_EQ(start, kernel.ends[1]);
        EXPECT_EQ(end, kernel.ends[0]);
    }
    {
        // The other mode reverses the fin, which for this one gives back the curve's own order.
        OrientationModeGuard mode(0);
        ASSERT_EQ(fin.GetStartEndParamsPos(&t0, &t1, &start, &end).GetValue(), 1);
        EXPECT_EQ(t0, kernel.interval[0]);
        EXPECT_EQ(start, kernel.ends[0]);
    }

    const double mid = 0.5 * (kernel.interval[0] + kernel.interval[1]);
    QVPosition curvePoint;
    QVVector curveTangent;
    // Evaluating the curve directly gives the reference point and tangent without going through
    // the fin.
    EvalCurve(kernel.curve, mid, curvePoint, curveTangent);
    QVUnitVector forward, reversed;
    int senseForward = -1, senseReversed = -1;
    MDLCoEdge nextForward, previousForward, nextReversed, previousReversed;
    {
        OrientationModeGuard mode(1);
        fin.GetParamInfo(mid, nullptr, &forward);
        senseForward = fin.GetSense().GetValue();
        nextForward = fin.GetNext().GetValue();
        previousForward = fin.GetPrevious().GetValue();
    }
    {
        OrientationModeGuard mode(0);
        QVPosition point;
        fin.GetParamInfo(mid, &point, &reversed);
        EXPECT_EQ(point, curvePoint);
        senseReversed = fin.GetSense().GetValue();
        nextReversed = fin.GetNext().GetValue();
        previousReversed = fin.GetPrevious().GetValue();
    }
    ExpectSame(forward, -curveTangent);  // the fin runs against its curve
    ExpectSame(reversed, curveTangent);
    // The sense must not follow the mode, or callers that combine it with the reversed direction
    // would turn the fin twice.
    EXPECT_EQ(senseForward, senseReversed);
    EXPECT_EQ(senseForward, FinIsPositive(tag) ? 1 : 0);

    PK_FIN_t kernelNext = 0, kernelPrevious = 0;
    PK_FIN_ask_next_in_loop(tag, &kernelNext);
    PK_FIN_ask_previous_in_loop(tag, &kernelPrevious);
    // If next and previous were the same fin, as in a loop of two, the swap checked below would
    // pass without having happened.
    EXPECT_NE(kernelNext, kernelPrevious);
    EXPECT_EQ(nextForward.GetTag(), kernelNext);
    EXPECT_EQ(previousForward.GetTag(), kernelPrevious);
    EXPECT_EQ(nextReversed, previousForward);
    EXPECT_EQ(previousReversed, nextForward);
}

TEST(MDLCoEdgeNeighbours, LoopEdgeCurveAndTheFaceAcross) {
    const int body = ReceiveBody("xt/ring.x_t");
    const int edge = EdgesOf(body).at(0);
    const std::vector<int> fins = FinsOf(edge);
    // The partner is only well defined when exactly two fins share the edge.
    ASSERT_EQ(fins.size(), 2u);
    const MDLCoEdge fin(fins[0]);

    EXPECT_EQ(fin.GetEdge().GetValue().GetTag(), edge);
    EXPECT_EQ(fin.GetPartner().GetValue().GetTag(), fins[1]);
    PK_LOOP_t loop = 0, otherLoop = 0;
    PK_FIN_ask_loop(fins[0], &loop);
    PK_FIN_ask_loop(fins[1], &otherLoop);
    EXPECT_EQ(fin.GetLoop().GetValue().GetTag(), loop);
    PK_FACE_t across = 0;
    // The face across is reached through the partner's loop, independently of GetAdjacentFace.
    PK_LOOP_ask_face(otherLoop, &across);
    const MILResult<MDLFace> adjacent = fin.GetAdjacentFace();
    EXPECT_EQ(adjacent.GetStatus(), MIL_OK);
    EXPECT_EQ(adjacent.GetValue().GetTag(), across);
    EXPECT_EQ(fin.GetCurve().GetValue().GetTag(), FinGeometry(fins[0]).curve);
}

}  // namespace
