// Opposite co-edge searches on the prism fixtures and the nut sample, and the periodic unwrapping
// of a candidate's parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

QVCoEdge Fin(int edge, int face) { return QVCoEdge(miltest::FinOf(edge, face)); }

std::vector<int> EdgesOf(const QVTagList& coedges) {
    std::vector<int> out;
    for (int i = 0; i < coedges.num_entry(); ++i) out.push_back(QVCoEdge(coedges[i]).GetEdge().GetTag());
    return out;
}

}  // namespace

TEST(OppositeCoEdges, RectangleWithAndWithoutTheFourSidedShortcut) {
    miltest::StartKernel();
    const GeomUtil util;
    const miltest::Prism block = miltest::MakeBlockPrism();
    const QVCoEdge a = Fin(block.bottomEdges[0], block.cap0);
    const std::vector<int> expected{block.bottomEdges[2]};
    for (int noShortcut : {0, 1}) {
        QVTagList out;
        util.FindOppositeCoEdges(a, &out, 0, noShortcut, 0);
        EXPECT_EQ(EdgesOf(out), expected) << noShortcut;
    }
    // Results are appended without repeats.
    QVTagList out;
    util.FindOppositeCoEdges(a, &out, 0, 1, 0);
    util.FindOppositeCoEdges(a, &out, 0, 0, 0);
    EXPECT_EQ(out.num_entry(), 1);

    QVTagList untouched;
    untouched.push(5);
    util.FindOppositeCoEdgesIfValid(QVCoEdge(), &untouched, 0);
    EXPECT_EQ(untouched.num_entry(), 1);
    util.FindOppositeCoEdges(a, nullptr, 0, 0, 0);  // no list: nothing to do

    // From the centre across the direction x: the two sides that the line x = 5 crosses.
    QVTagList onFace;
    util.FindOppositeCoEdgesOnFace(QVFace(block.cap0), &onFace, QVPosition(5, 0, 5), QVUnitVector(1, 0, 0), 0);
    std::vector<int> edges = EdgesOf(onFace);
    std::sort(edges.begin(), edges.end());
    std::vector<int> bottomAndTop{block.bottomEdges[0], block.bottomEdges[2]};
    std::sort(bottomAndTop.begin(), bottomAndTop.end());
    EXPECT_EQ(edges, bottomAndTop);
}

TEST(OppositeCoEdges, LShapedFaceFromAPointAlongTheBottom) {
    miltest::StartKernel();
    const GeomUtil util;
    const miltest::Prism l = miltest::MakeLBlock();
    // Bottom (0,0)-(10,0); the step (10,4)-(4,4) lies across x = 9, the top (4,10)-(0,10) across x = 2.
    const QVCoEdge a = Fin(l.bottomEdges[0], l.cap0);
    struct Case {
        double x;
        int edge;
    } cases[] = {{9.0, l.bottomEdges[2]}, {2.0, l.bottomEdges[4]}};
    for (const Case& c : cases) {
        QVTagList out;
        util.FindOppositeCoEdgesAtPoint(a, &out, QVPosition(c.x, 0, 0), 0);
        EXPECT_EQ(EdgesOf(out), std::vector<int>{c.edge}) << c.x;
    }
    // From the middle (x = 5) only the step lies across; the side test keeps it (it lies on the
    // face's side of the bottom).
    for (int noSideTest : {0, 1}) {
        QVTagList out;
        util.FindOppositeCoEdges(a, &out, 0, 0, noSideTest);
        EXPECT_EQ(EdgesOf(out), std::vector<int>{l.bottomEdges[2]}) << noSideTest;
    }
}

TEST(OppositeCoEdges, CylinderBetweenItsTwoCircles) {
    mdltest::StartKernel();
    const GeomUtil util;
    for (int f : mdltest::FacesOf(mdltest::ReceiveBody("xt/nut.x_t"))) {
        const QVFace face(f);
        if (GetFaceSurfaceKind(face) != 1) continue;
        QVTagList loops;
        ASSERT_EQ(GetFaceLoops(face, loops), 2);
        const QVCoEdge a(QVLoop(loops[0]).GetFirstCoEdge().GetTag());
        QVTagList out;
        util.FindOppositeCoEdges(a, &out, 0, 0, 0);
        QVTagList other;
        QVLoop(loops[1]).GetCoEdges(other);
        ASSERT_EQ(out.num_entry(), other.num_entry());
        for (int i = 0; i < other.num_entry(); ++i) EXPECT_TRUE(out.find(other[i]));
    }
}

TEST(OppositeCoEdges, AcrossAFilletToTheFaceBeyond) {
    miltest::StartKernel();
    const GeomUtil util;
    const miltest::Prism filleted = miltest::MakeFilletedBlock();
    // The side x = 10 meets the fillet along the smooth edge at (10, 8); beyond the fillet lies z = 10.
    const QVCoEdge a = Fin(filleted.lateralEdges[2], filleted.sides[1]);
    EXPECT_EQ(util.GetCoEdgeAcrossSmoothEdge(a, 0, 0), GetPartnerCoEdge(a));
    EXPECT_EQ(util.GetCoEdgeAcrossSmoothEdge(a, 1, 0).GetFace().GetTag(), filleted.sides[3]);
    // A sharp edge is crossed to the plain partner.
    const QVCoEdge sharp = Fin(filleted.lateralEdges[1], filleted.sides[1]);
    EXPECT_EQ(util.GetCoEdgeAcrossSmoothEdge(sharp, 1, 0), GetPartnerCoEdge(sharp));
}

TEST(OppositeCoEdges, UnwrapPeriodicParameters) {
    struct Case {
        double s, e, m, period;
        double s1, e1, m1;
    } cases[] = {
        {1.0, 3.0, 2.0, kTwoPi, 1.0, 3.0, 2.0},                      // already in order
        {5.5, 0.3, 6.1, kTwoPi, 5.5, 0.3 + kTwoPi, 6.1},             // the end lies past the seam
        {5.5, 6.0, 0.2, kTwoPi, 5.5, 6.0, 0.2 + kTwoPi},             // the middle lies past the seam
        {1.0, 3.0, 2.0, 0.0, 1.0, 3.0, 2.0},                         // a zero period changes nothing
    };
    for (const Case& c : cases) {
        double s = c.s, e = c.e, m = c.m;
        UnwrapPeriodicParams(&s, &e, &m, c.period);
        EXPECT_NEAR(s, c.s1, 1e-12);
        EXPECT_NEAR(e, c.e1, 1e-12);
        EXPECT_NEAR(m, c.m1, 1e-12);
    }
}
