// Periodic parameter shifting (bounded for degenerate periods) and the corner kind of consecutive
// co-edges, on the prism fixtures.
#include <gtest/gtest.h>

#include <cmath>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MilFixtures.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/ParameterWrap.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

TEST(ParameterWrap, ShiftsByWholePeriods) {
    struct Case {
        double x, reference, period, expected;
    } cases[] = {
        {7.0, 0.0, kTwoPi, 7.0 - kTwoPi},
        {-7.0, 0.0, kTwoPi, -7.0 + kTwoPi},
        {1.0, 0.0, kTwoPi, 1.0},
        {3.0 * kTwoPi + 0.5, 0.0, kTwoPi, 0.5},
        {1e6 + 0.25, 0.0, 1.0, 0.25},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(WrapParameterNear(c.x, c.reference, c.period), c.expected, 1e-6) << c.x;
    }
    EXPECT_NEAR(WrapParameterIntoInterval(-0.5, QVInterval(0.0, kTwoPi)), kTwoPi - 0.5, 1e-12);
    EXPECT_NEAR(WrapParameterIntoInterval(kTwoPi + 1.0, QVInterval(0.0, kTwoPi)), 1.0, 1e-12);
    EXPECT_EQ(WrapParameterIntoInterval(3.0, QVInterval(0.0, kTwoPi)), 3.0);
    EXPECT_EQ(WrapParameterIntoInterval(5.0, QVInterval(1.0, 1.0 + 1e-9)), 5.0);
}

TEST(ParameterWrap, DegeneratePeriodsAndFarValuesEndPromptly) {
    // A zero, negative or non-finite period cannot be stepped: the value comes back as it is.
    for (double period : {0.0, -1.0, std::nan(""), static_cast<double>(INFINITY)}) EXPECT_EQ(WrapParameterNear(7.0, 0.0, period), 7.0);
    // Billions of steps would be needed one period at a time.
    const double near = WrapParameterNear(1e9, 0.0, 1e-3);
    EXPECT_LE(std::fabs(near), 1e-3);
    const double inside = WrapParameterIntoInterval(1e12, QVInterval(0.0, 1.0));
    EXPECT_GE(inside, -1e-6);
    EXPECT_LE(inside, 1.0 + 1e-6);
}

TEST(ParameterWrap, StrictlyBetweenWithinOnePeriod) {
    struct Case {
        double a, b, c, period;
        int between;
    } cases[] = {
        {0.0, 1.0, 2.0, kTwoPi, 1},  {2.0, 1.0, 0.0, kTwoPi, 1},  {0.0, 0.0, 2.0, kTwoPi, 0},
        {0.0, 2.0, 2.0, kTwoPi, 0},  {0.0, 3.0, 2.0, kTwoPi, 0},  {0.0, 1.0, kTwoPi + 0.01, kTwoPi, 0},
        {0.0, 1.0, 7.0, kTwoPi, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsParameterBetween(c.a, c.b, c.c, c.period), c.between) << c.a << " " << c.b << " " << c.c;
    }
}

TEST(CoEdgeJunction, TangentJunctionClassFromTheThreeEdges) {
    struct Case {
        int k1, k2, k3, expected;
    } cases[] = {
        {2, 2, 2, 2},  // all convex
        {1, 1, 1, 2},  // all concave: the outline rounds a corner (a floor at a concave corner fillet)
        {2, 2, 1, 1},  // two convex: the third edge decides
        {2, 1, 2, 2},
        {2, 1, 1, 2},  // one convex: the opposite of the third edge
        {1, 1, 2, 1},
        {2, 0, 0, 0},
        {1, 1, 0, 2},  // none convex, one of no class
        {0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TangentJunctionClass(c.k1, c.k2, c.k3), c.expected) << c.k1 << c.k2 << c.k3;
    }
}

TEST(CoEdgeJunction, SharpAndTangentCornersOfCapLoops) {
    miltest::StartKernel();
    const ModelQueryCoEdges query;
    const miltest::Prism l = miltest::MakeLBlock();
    const miltest::Prism filleted = miltest::MakeFilletedLBlock();
    auto fin = [](int edge, int face) { return QVCoEdge(miltest::FinOf(edge, face)); };

    // The L's cap: the corner at (10, 0) is convex, the inner corner at (4, 4) concave; the answer
    // does not depend on the order the two co-edges are given in.
    const QVCoEdge a = fin(l.bottomEdges[0], l.cap0);
    const QVCoEdge b = a.GetNext();
    EXPECT_EQ(query.ClassifyTangentCoEdgeJunction(a, b), query.ClassifyTangentCoEdgeJunction(b, a));
    int convex = 0, concave = 0;
    QVCoEdge c = a;
    for (int i = 0; i < 6; ++i, c = c.GetNext()) {
        const int j = query.ClassifyTangentCoEdgeJunction(c, c.GetNext());
        convex += j == 2;
        concave += j == 1;
    }
    EXPECT_EQ(convex, 5);
    EXPECT_EQ(concave, 1);

    // Where a cap's straight edge runs tangentially into the concave fillet's arc, the third edge
    // at the vertex (plane to fillet, smooth concave) makes the junction concave.
    const QVCoEdge line = fin(filleted.bottomEdges[2], filleted.cap0);
    const QVCoEdge arc = fin(filleted.bottomEdges[3], filleted.cap0);
    EXPECT_EQ(query.ClassifyTangentCoEdgeJunction(line, arc), 1);
    EXPECT_EQ(query.ClassifyTangentCoEdgeJunction(arc, line), 1);

    // Not consecutive, or null.
    EXPECT_EQ(query.ClassifyTangentCoEdgeJunction(a, a.GetNext().GetNext()), 0);
    EXPECT_EQ(query.ClassifyTangentCoEdgeJunction(a, QVCoEdge()), 0);
}
