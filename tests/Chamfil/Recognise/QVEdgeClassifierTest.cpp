#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Chamfil/Recognise/QVEdgeClassifier.h"
#include "MIL/para/MDL/QVUtilEdgeAttrib.h"
#include "MilFixtures.h"

namespace {

constexpr double kClassifierPi = 3.14159265358979323846;

AQVList<int> EdgeList(const std::vector<int>& tags) {
    AQVList<int> list;
    for (int t : tags) list.Append(t);
    return list;
}

std::vector<int> ClassifierItems(const AQVList<int>& list) {
    std::vector<int> items;
    for (int i = 0; i < list.GetCount(); ++i) items.push_back(list[i]);
    return items;
}

class EdgeClassifier : public ::testing::Test {
protected:
    void SetUp() override { miltest::StartKernel(); }
    QVEdgeClassifier classifier;
};

TEST_F(EdgeClassifier, CodesClassesAndAnglesOfSharpSmoothAndOpenEdges) {
    struct Case {
        const char* what;
        miltest::Prism prism;
        int lateral;  // the edge along y at this profile point
        int code, convexityClass, smooth;
        double angle;
    } cases[] = {
        {"sharp convex corner", miltest::MakeBlockPrism(), 1, 0, 2, 0, kClassifierPi / 2},
        {"sharp concave corner", miltest::MakeLBlock(), 3, 1, 1, 0, 3 * kClassifierPi / 2},
        {"convex fillet spring", miltest::MakeFilletedBlock(), 2, 2, 2, 1, 0.0},
        {"concave fillet spring", miltest::MakeFilletedLBlock(), 3, 3, 1, 1, 0.0},
        {"coplanar faces", miltest::MakeSplitBlock(), 1, 4, 0, 1, 0.0},
        {"open sheet boundary", miltest::MakeFlatFold(), 0, 8, 0, 0, 0.0},
    };
    for (const Case& c : cases) {
        const QVEdge edge(c.prism.lateralEdges[static_cast<size_t>(c.lateral)]);
        double angle = -5.0;
        EXPECT_EQ(classifier.GetEdgeConvexityCached(edge, &angle), c.code) << c.what;
        EXPECT_NEAR(angle, c.angle, 1e-9) << c.what;
        EXPECT_EQ(classifier.ClassifyEdgeConvexity(edge), c.convexityClass) << c.what;
        EXPECT_EQ(classifier.IsSmoothEdge(edge), c.smooth) << c.what;
    }
}

TEST_F(EdgeClassifier, TheCacheHoldsCodeAndAngleOnceComputed) {
    const miltest::Prism block = miltest::MakeBlockPrism();
    const QVEdge edge(block.lateralEdges[1]);
    QVUtilEdgeAttrib* cache = CreateUtilEdgeAttrib(edge);
    ASSERT_NE(cache, nullptr);
    // Asked first without an angle, the later query still gets the edge's angle.
    EXPECT_EQ(classifier.GetEdgeConvexityCached(edge), 0);
    double angle = -5.0;
    EXPECT_EQ(classifier.GetEdgeConvexityCached(edge, &angle), 0);
    EXPECT_NEAR(angle, kClassifierPi / 2, 1e-9);
    // Once filled, the cache is what answers.
    cache->SetCachedConvexity(1, 0.25);
    EXPECT_EQ(classifier.GetEdgeConvexityCached(edge, &angle), 1);
    EXPECT_EQ(angle, 0.25);
    EXPECT_EQ(classifier.ClassifyEdgeConvexity(edge), 1);
    RemoveUtilEdgeAttrib(edge);
    EXPECT_EQ(classifier.GetEdgeConvexityCached(edge), 0);
}

TEST_F(EdgeClassifier, ConnectedGroupsLeaveALoneLastEdgeOut) {
    const miltest::Prism block = miltest::MakeBlockPrism();
    const std::vector<int>& top = block.topEdges;
    const std::vector<int>& bottom = block.bottomEdges;
    struct Case {
        const char* what;
        std::vector<int> edges;
        std::vector<std::vector<int>> groups;
    } cases[] = {
        {"one edge", {top[0]}, {}},
        {"two disjoint edges", {top[0], bottom[2]}, {{top[0]}}},
        {"a run grows at both ends", {top[1], top[0], top[2]}, {{top[1], top[0], top[2]}}},
        {"each join restarts the walk", {top[1], top[3], top[0], top[2]}, {{top[1], top[0], top[3], top[2]}}},
        {"two runs", {top[0], bottom[0], top[1], bottom[1]}, {{top[0], top[1]}, {bottom[0], bottom[1]}}},
    };
    for (const Case& c : cases) {
        AQVList<AQVList<int>*> groups;
        EXPECT_EQ(classifier.GroupConnectedEdges(EdgeList(c.edges), groups), 1);
        std::vector<std::vector<int>> got;
        for (int i = 0; i < groups.GetCount(); ++i) got.push_back(ClassifierItems(*groups[i]));
        EXPECT_EQ(got, c.groups) << c.what;
        classifier.FreeEdgeGroups(groups);
        EXPECT_EQ(groups.GetCount(), 0);
    }
}

TEST_F(EdgeClassifier, LengthsOrderAndChains) {
    const miltest::Prism l = miltest::MakeLBlock();  // bottom spans 10, 4, 6, 6, 4, 10 long
    const std::vector<int>& e = l.bottomEdges;
    AQVList<int> edges = EdgeList({e[0], e[1], e[2]});
    classifier.SortEdgesByLength(edges);
    EXPECT_EQ(ClassifierItems(edges), (std::vector<int>{e[1], e[2], e[0]}));
    EXPECT_NEAR(GetEdgeListLength(EdgeList({e[0], 0, e[1]})), 14.0, 1e-9);
    int longest = -1;
    classifier.GetLongestEdge(EdgeList({e[2], e[3], e[5]}), longest);
    EXPECT_EQ(longest, e[5]);  // 10 beats the 6 before it; the second 6 did not replace the first
    classifier.GetLongestEdge(EdgeList({e[2], e[3]}), longest);
    EXPECT_EQ(longest, e[2]);
    int untouched = 7;
    classifier.GetLongestEdge(AQVList<int>(), untouched);
    EXPECT_EQ(untouched, 7);

    // A chain is reordered along its first edge even when it turns out not to be connected.
    const miltest::Prism split = miltest::MakeSplitBlock();  // bottom side split at x = 5
    AQVList<int> chain = EdgeList({split.bottomEdges[1], split.bottomEdges[0]});
    EXPECT_EQ(classifier.IsEdgeChainConnected(chain), 1);
    AQVList<int> gapped = EdgeList({split.bottomEdges[0], split.topEdges[1]});
    EXPECT_EQ(classifier.IsEdgeChainConnected(gapped), 0);
    AQVList<int> none;
    EXPECT_EQ(classifier.IsEdgeChainConnected(none), 0);

    EXPECT_EQ(AreEdgesCollinear(EdgeList({split.bottomEdges[0], split.bottomEdges[1]})), 1);
    EXPECT_EQ(AreEdgesCollinear(EdgeList({split.bottomEdges[0], split.topEdges[1]})), 0);  // parallel, offset
    EXPECT_EQ(AreEdgesCollinear(EdgeList({split.bottomEdges[0], split.bottomEdges[2]})), 0);
    EXPECT_EQ(AreEdgesCollinear(AQVList<int>()), 0);
}

TEST_F(EdgeClassifier, CoincidenceVerticesAxesAndExtremes) {
    const miltest::Prism block = miltest::MakeFilletedBlock();
    const std::vector<int>& top = block.topEdges;
    EXPECT_EQ(SameEdgeSet(AQVList<int>(), AQVList<int>()), 0);
    EXPECT_EQ(SameEdgeSet(EdgeList({top[0], top[2]}), EdgeList({top[2], top[0]})), 1);
    EXPECT_EQ(SameEdgeSet(EdgeList({top[0], top[2]}), EdgeList({top[2], top[1]})), 0);
    EXPECT_EQ(SameEdgeSet(EdgeList({top[0], top[0]}), EdgeList({top[0], top[1]})), 0);  // matched once only

    MDLVertex common;
    EXPECT_EQ(GetCommonVertex(QVEdge(top[0]), QVEdge(top[1]), common), 1);
    EXPECT_EQ(classifier.EdgesShareVertex(QVEdge(top[0]), QVEdge(top[1])), 1);
    MDLVertex none;
    EXPECT_EQ(GetCommonVertex(QVEdge(top[0]), QVEdge(top[2]), none), 0);
    EXPECT_EQ(classifier.EdgesShareVertex(QVEdge(top[0]), QVEdge(top[2])), 0);

    QVUnitVector axis(1, 0, 0);
    EXPECT_EQ(classifier.GetEdgeAxis(QVEdge(top[0]), axis), 1);  // a line leaves it alone
    EXPECT_NEAR(axis.x(), 1.0, 1e-12);
    EXPECT_EQ(classifier.GetEdgeAxis(QVEdge(top[2]), axis), 1);  // the rounded corner's arc
    EXPECT_NEAR(std::fabs(axis.y()), 1.0, 1e-9);

    // Along +x the arc from (10, 8) to (8, 10) reaches farthest at its start.
    QVPosition extreme;
    EXPECT_EQ(classifier.FindEdgeExtremePoint(QVEdge(top[2]), QVVector(1, 0, 0), QVPosition(0, 0, 0), extreme), 1);
    EXPECT_NEAR(extreme.x(), 10.0, 1e-6);
    EXPECT_EQ(classifier.FindEdgeExtremePoint(QVEdge(top[0]), QVVector(-1, 0, 0), QVPosition(0, 0, 0), extreme), 1);
    EXPECT_NEAR(extreme.x(), 0.0, 1e-9);

    double gap = -1.0;
    EXPECT_EQ(GetStartVertexGap(QVEdge(top[2]), gap), 1);
    EXPECT_LT(gap, 1e-6);
    EXPECT_EQ(GetEndVertexGap(QVEdge(), gap), 0);
    int face = 0;
    EXPECT_EQ(classifier.GetInnerLoopFace(QVEdge(top[2]), face), 0);  // outer loops only
}

}  // namespace
