/*
 * Checks edge queries on small kernel bodies whose edges have known convexity, length, connections
 * and position, then checks direction and curvature frames built from plain numbers. The fixture
 * starts the kernel, each of its tests builds its bodies and picks edges by index from their top,
 * bottom or lateral lists, and the tags go to the classifier or to free functions. Result
 * variables are often preloaded with a recognisable value, to show whether a call wrote them. The
 * frame test needs no body and so stands outside the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Chamfil/Recognise/QVEdgeClassifier.h"
#include "MIL/para/MDL/MILBody.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVUtilEdgeAttrib.h"
#include "MilFixtures.h"

namespace {

constexpr double kClassifierPi = 3.14159265358979323846;

// Order, duplicates and zero tags pass through unchanged; tests below depend on all three.
AQVList<int> EdgeList(const std::vector<int>& tags) {
    AQVList<int> list;
    for (int t : tags) list.Append(t);
    return list;
}

// Copies into a vector so that a whole list, order included, is compared in one expectation.
std::vector<int> ClassifierItems(const AQVList<int>& list) {
    std::vector<int> items;
    for (int i = 0; i < list.GetCount(); ++i) items.push_back(list[i]);
    return items;
}

class EdgeClassifier : public ::testing::Test {
protected:
    // Must run before any prism is made; the case tables build their bodies inside the tests,
    // hence after this.
    void SetUp() override { miltest::StartKernel(); }
    // GoogleTest builds a new fixture object for each test, so no classifier state carries over
    // from one test to the next.
    QVEdgeClassifier classifier;
};

TEST_F(EdgeClassifier, CodesClassesAndAnglesOfSharpSmoothAndOpenEdges) {
    struct Case {
        const char* what;
        miltest::Prism prism;
        int lateral;  // the edge along y at this profile point
        // The code tells sharp from smooth: 0 and 1 are sharp convex and concave, 2 and 3 their
        // smooth counterparts, 4 is flat and 8 an open boundary. The class keeps only the side: 2
        // for convex, 1 for concave, 0 for neither. An open edge is not smooth, although its angle
        // is 0 like that of the smooth ones.
        int code, convexityClass, smooth;
        // Measured through the material, so a block corner gives a quarter turn and the inner
        // corner of the L three quarters. Tangent faces report 0, not half a turn.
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
        // No case expects -5, so the angle check also proves that the call wrote a result, even
        // where 0 is expected.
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
    // Attaching the attribute by hand gives the test a pointer through which it can overwrite the
    // cached values later.
    QVUtilEdgeAttrib* cache = CreateUtilEdgeAttrib(edge);
    ASSERT_NE(cache, nullptr);
    // Asked first without an angle, the later query still gets the edge's angle.
    EXPECT_EQ(classifier.GetEdgeConvexityCached(edge), 0);
    double angle = -5.0;
    EXPECT_EQ(classifier.GetEdgeConvexityCached(edge, &angle), 0);
    EXPECT_NEAR(angle, kClassifierPi / 2, 1e-9);
    // Once filled, the cache is what answers.
    cache->SetCachedConvexity(1, 0.25);
    // Code 1 and angle 0.25 contradict the real corner, which has code 0 and a quarter turn, so
    // they can only come from the cache.
    EXPECT_EQ(classifier.GetEdgeConvexityCached(edge, &angle), 1);
    EXPECT_EQ(angle, 0.25);
    // The class follows the cached code as well: the geometry alone would give 2.
    EXPECT_EQ(classifier.ClassifyEdgeConvexity(edge), 1);
    RemoveUtilEdgeAttrib(edge);
    // With the attribute gone the planted values are gone too, and the geometry answers again.
    EXPECT_EQ(classifier.GetEdgeConvexityCached(edge), 0);
}

TEST_F(EdgeClassifier, ConnectedGroupsLeaveALoneLastEdgeOut) {
    const miltest::Prism block = miltest::MakeBlockPrism();
    const std::vector<int>& top = block.topEdges;
    const std::vector<int>& bottom = block.bottomEdges;
    struct Case {
        const char* what;
        std::vector<int> edges;
        // Edges stand in the order they joined, not in their order along the run. For 1, 3, 0, 2
        // the group starts with 1, skips 3, which does not touch it, and takes 0. The walk then
        // starts over and finds 3, now touching 0, before 2, giving 1, 0, 3, 2. Going on without a
        // restart would give 1, 0, 2, 3.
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
        // The result is 1 even when no group comes out, as with the single edge.
        EXPECT_EQ(classifier.GroupConnectedEdges(EdgeList(c.edges), groups), 1);
        std::vector<std::vector<int>> got;
        // The inner lists are reached by pointer and must be copied before the groups are freed
        // below.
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
    // Sorted in place, shortest first: lengths 10, 4, 6 become 4, 6, 10.
    EXPECT_EQ(ClassifierItems(edges), (std::vector<int>{e[1], e[2], e[0]}));
    // A zero tag adds no length and does not spoil the sum: 10 + 0 + 4.
    EXPECT_NEAR(GetEdgeListLength(EdgeList({e[0], 0, e[1]})), 14.0, 1e-9);
    int longest = -1;
    classifier.GetLongestEdge(EdgeList({e[2], e[3], e[5]}), longest);
    EXPECT_EQ(longest, e[5]);  // 10 beats the 6 before it; the second 6 did not replace the first
    classifier.GetLongestEdge(EdgeList({e[2], e[3]}), longest);
    EXPECT_EQ(longest, e[2]);
    // An empty list leaves the result as it was, so callers must set it beforehand.
    int untouched = 7;
    classifier.GetLongestEdge(AQVList<int>(), untouched);
    EXPECT_EQ(untouched, 7);

    // A chain is reordered along its first edge even when it turns out not to be connected.
    const miltest::Prism split = miltest::MakeSplitBlock();  // bottom side split at x = 5
    AQVList<int> chain = EdgeList({split.bottomEdges[1], split.bottomEdges[0]});
    EXPECT_EQ(classifier.IsEdgeChainConnected(chain), 1);
    // These two edges lie on opposite ends of the prism and have no vertex in common.
    AQVList<int> gapped = EdgeList({split.bottomEdges[0], split.topEdges[1]});
    EXPECT_EQ(classifier.IsEdgeChainConnected(gapped), 0);
    // An empty chain counts as not connected.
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
    // Two empty lists do not count as the same set.
    EXPECT_EQ(SameEdgeSet(AQVList<int>(), AQVList<int>()), 0);
    EXPECT_EQ(SameEdgeSet(EdgeList({top[0], top[2]}), EdgeList({top[2], top[0]})), 1);
    EXPECT_EQ(SameEdgeSet(EdgeList({top[0], top[2]}), EdgeList({top[2], top[1]})), 0);
    // The second copy of the edge finds no partner, since its only match is already used up.
    EXPECT_EQ(SameEdgeSet(EdgeList({top[0], top[0]}), EdgeList({top[0], top[1]})), 0);  // matched once only

    MDLVertex common;
    EXPECT_EQ(GetCommonVertex(QVEdge(top[0]), QVEdge(top[1]), common), 1);
    EXPECT_EQ(classifier.EdgesShareVertex(QVEdge(top[0]), QVEdge(top[1])), 1);
    MDLVertex none;
    EXPECT_EQ(GetCommonVertex(QVEdge(top[0]), QVEdge(top[2]), none), 0);
    EXPECT_EQ(classifier.EdgesShareVertex(QVEdge(top[0]), QVEdge(top[2])), 0);

    QVUnitVector axis(1, 0, 0);
    // A result of 1 does not mean that the axis was written; a caller has to supply a sensible one
    // for straight edges.
    EXPECT_EQ(classifier.GetEdgeAxis(QVEdge(top[0]), axis), 1);  // a line leaves it alone
    EXPECT_NEAR(axis.x(), 1.0, 1e-12);
    EXPECT_EQ(classifier.GetEdgeAxis(QVEdge(top[2]), axis), 1);  // the rounded corner's arc
    // Either sense of the arc's axis is accepted, so only the size of the component is compared.
    EXPECT_NEAR(std::fabs(axis.y()), 1.0, 1e-9);

    // Along +x the arc from (10, 8) to (8, 10) reaches farthest at its start.
    QVPosition extreme;
    EXPECT_EQ(classifier.FindEdgeExtremePoint(QVEdge(top[2]), QVVector(1, 0, 0), QVPosition(0, 0, 0), extreme), 1);
    EXPECT_NEAR(extreme.x(), 10.0, 1e-6);
    // Farthest is meant along the given direction: for -x on an edge from x = 0 to x = 10 that is
    // the end at 0.
    EXPECT_EQ(classifier.FindEdgeExtremePoint(QVEdge(top[0]), QVVector(-1, 0, 0), QVPosition(0, 0, 0), extreme), 1);
    EXPECT_NEAR(extreme.x(), 0.0, 1e-9);

    double gap = -1.0;
    EXPECT_EQ(GetStartVertexGap(QVEdge(top[2]), gap), 1);
    EXPECT_LT(gap, 1e-6);
    // A default-built edge is answered with 0.
    EXPECT_EQ(GetEndVertexGap(QVEdge(), gap), 0);
    int face = 0;
    EXPECT_EQ(classifier.GetInnerLoopFace(QVEdge(top[2]), face), 0);  // outer loops only
}

// Plane parallelism, coplanarity and extent along a direction on the block with a rounded corner
// (profile in x, z at y = 0 and y = 4) and on the quarter cylinder of a B-surface sheet.
TEST_F(EdgeClassifier, ParallelToAPlaneCoplanarAndExtent) {
    const miltest::Prism block = miltest::MakeFilletedBlock();
    const std::vector<int>& bottom = block.bottomEdges;  // at y = 0: (0,0)-(10,0), x = 10, the arc, z = 10, x = 0
    struct Parallel {
        const char* name;
        int edge;
        QVVector normal;
        int parallel;
    } cases[] = {
        {"line along x, plane z = 0", bottom[0], QVVector(0, 0, 1), 1},
        {"line along z, plane z = 0", bottom[1], QVVector(0, 0, 1), 0},
        {"arc, its own plane y = 0", bottom[2], QVVector(0, 1, 0), 1},
        {"arc, plane z = 0", bottom[2], QVVector(0, 0, 1), 0},
        {"edge along y, plane z = 0", block.lateralEdges[0], QVVector(0, 0, 1), 1},
        {"edge along y, plane y = 0", block.lateralEdges[0], QVVector(0, 1, 0), 0},
    };
    // The plane's point lies away from the edges on purpose: only direction counts, so the arc at
    // y = 0 is parallel to a plane through y = -2.
    for (const Parallel& c : cases)
        EXPECT_EQ(classifier.IsEdgeParallelToPlane(QVEdge(c.edge), QVPosition(3, -2, -5), c.normal), c.parallel)
            << c.name;
    // On the B-surface twin the arcs at the ends keep one height, the straight edges rise.
    const int sheet = MILFace(miltest::MakeCylinderTwin(5.0, 3.0)).GetBody().GetTag();
    int level = 0, rising = 0;
    for (int e : miltest::EdgesOf(sheet)) {
        const QVBox box = QVEdge(e).GetBox().GetValue();
        // The expected answer comes from the box's height, independently of the classifier.
        const int flat = std::fabs(box.high().z() - box.low().z()) < 1e-6;
        EXPECT_EQ(classifier.IsEdgeParallelToPlane(QVEdge(e), QVPosition(0, 0, 0), QVVector(0, 0, 1)), flat);
        (flat ? level : rising)++;
    }
    // Both kinds must have occurred, otherwise the loop would have tested one answer only.
    EXPECT_GT(level, 0);
    EXPECT_GT(rising, 0);

    EXPECT_EQ(classifier.AreEdgesCoplanar(EdgeList({bottom[0], block.lateralEdges[1]})), 1);  // fewer than three
    EXPECT_EQ(classifier.AreEdgesCoplanar(EdgeList(bottom)), 1);
    // The first two edges fix the plane y = 0, and the lateral edge runs out of it along y.
    EXPECT_EQ(classifier.AreEdgesCoplanar(EdgeList({bottom[0], bottom[1], block.lateralEdges[3]})), 0);

    QVPosition low, high;
    EXPECT_EQ(classifier.GetEdgeListExtent(AQVList<int>(), QVVector(0, 0, 1), low, high), 0);
    struct Extent {
        const char* name;
        std::vector<int> edges;
        QVVector direction;
        // Both follow the direction, not the coordinates: looking down -z, the points at z = 10
        // give the low value -10 and those at z = 0 the high value 0.
        double low, high;  // along the direction
    } extents[] = {
        {"the loop upwards", bottom, QVVector(0, 0, 1), 0.0, 10.0},
        {"the loop downwards", bottom, QVVector(0, 0, -1), -10.0, 0.0},
        {"the arc along x", {bottom[2]}, QVVector(1, 0, 0), 8.0, 10.0},
        {"the arc along its axis", {bottom[2]}, QVVector(0, 1, 0), 0.0, 0.0},
        {"the lateral edges along y", block.lateralEdges, QVVector(0, 1, 0), 0.0, 4.0},
    };
    for (const Extent& c : extents) {
        // Stops the test on failure, because low and high would still hold the previous case's
        // points.
        ASSERT_EQ(classifier.GetEdgeListExtent(EdgeList(c.edges), c.direction, low, high), 1) << c.name;
        EXPECT_NEAR(QVVector(low.x(), low.y(), low.z()) % c.direction, c.low, 1e-6) << c.name;
        EXPECT_NEAR(QVVector(high.x(), high.y(), high.z()) % c.direction, c.high, 1e-6) << c.name;
    }
}

TEST(LocalFrames, ParameterDirectionsAndPrincipalCurvatures) {
    // The first two derivatives have lengths 2 and 3, yet the expected components are those of the
    // unit direction, so their lengths must not affect the result.
    const QVVector derivatives[5] = {QVVector(2, 0, 0), QVVector(0, 3, 0), QVVector(), QVVector(), QVVector()};
    const QVSurfacePoint surface(QVParPosition(0, 0), QVPosition(), QVUnitVector(0, 0, 1), 1, derivatives);
    struct Param {
        QVVector direction;
        // 1 stands for the first parameter direction and 2 for the second, whichever has the
        // larger component, with that component's sign: (0.6, -0.8) gives -2.
        int code;
    } params[] = {{QVVector(0.8, 0.6, 0), 1}, {QVVector(-0.8, 0.6, 0), -1}, {QVVector(0.6, 0.8, 0), 2},
                  {QVVector(0.6, -0.8, 0), -2}};
    for (const Param& c : params) {
        const CflCurveSurfacePoint point(CflCurvePoint(0.5, QVPosition(), normalise(c.direction)), surface);
        EXPECT_EQ(point.flag, 1);
        const QVUnitVector uv = GetParamDirectionComponents(point);
        EXPECT_NEAR(uv.x(), normalise(c.direction).x(), 1e-12);
        EXPECT_NEAR(uv.y(), normalise(c.direction).y(), 1e-12);
        EXPECT_EQ(GetTangentParamDirection(point), c.code);
    }

    const CflCurvatureFrame blank;
    // A blank frame already carries flag 1, so the flag alone does not show that curvatures were
    // supplied.
    EXPECT_EQ(blank.flag, 1);
    EXPECT_EQ(blank.curvature.GetCurvature1(), -1.0);
    EXPECT_EQ(blank.curvature.GetCurvature2(), -1.0);
    const QVPrincipalCurvature k(0.5, QVUnitVector(1, 0, 0), -0.2, QVUnitVector(0, 1, 0));
    // Deliberately off the axis: (0.3, 1) is nearer to the second principal direction, y, and is
    // assigned to it.
    const CflCurvatureFrame alongY(QVPosition(), normalise(QVVector(0.3, 1, 0)), k);
    EXPECT_EQ(GetAlongPrincipalDirection(alongY), 2);
    // The principal value is taken whole, not blended by angle, which would give about -0.14 here;
    // hence the exact comparison.
    EXPECT_EQ(GetCurvatureAlong(alongY), -0.2);
    EXPECT_EQ(GetCurvatureAcross(alongY), 0.5);
    const CflCurvatureFrame alongX(QVPosition(), normalise(QVVector(1, 0.3, 0)), k);
    EXPECT_EQ(GetAlongPrincipalDirection(alongX), 1);
    EXPECT_EQ(GetCurvatureAlong(alongX), 0.5);
    EXPECT_EQ(GetCurvatureAcross(alongX), -0.2);
}

}  // namespace
