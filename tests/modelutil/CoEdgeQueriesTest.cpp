// Co-edge samples, nearest and farthest co-edges and the co-edge tests, on the prism fixtures.
#include <gtest/gtest.h>

#include <cmath>

#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVSurface.h"
#include "MilFixtures.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// An edge of a solid is used once by each of the two faces beside it, so the face argument decides
// which co-edge comes back. The last test relies on this: bottomEdges[2] of the filleted block,
// taken on sides[2] and on cap0, gives two co-edges of one arc.
QVCoEdge Fin(int edge, int face) { return QVCoEdge(miltest::FinOf(edge, face)); }

// Builds the tag-list form of an argument in the order given. Order counts for some queries: a tie
// in distance goes to the earlier candidate, and AnyCoEdgeOnSameCurve measures the others against
// the first entry.
QVTagList Tags(std::initializer_list<int> tags) {
    QVTagList out;
    for (int t : tags) out.push(t);
    return out;
}

// Builds the integer-list form. Choosing between Ints and Tags chooses the overload under test,
// and the two need not agree: AllCoEdgesLinear answers 1 for an empty integer list and 0 for an
// empty tag list.
AQVList<int> Ints(std::initializer_list<int> tags) {
    AQVList<int> out;
    for (int t : tags) out.Add(t);
    return out;
}

// The square cap at y = 0 seen through one co-edge: a on z = 0, its opposite on z = 10, and the
// two sides on x = 0 and x = 10.
struct SquareCap {
    // Initialized before the constructor body runs, which is what lets that body look up co-edges
    // on it.
    miltest::Prism block = miltest::MakeBlockPrism();
    QVCoEdge a, opposite, left, right;
    // All four co-edges are taken on cap0, so they bound one planar face: bottom edges 0 to 3 go
    // round the square as a, right, opposite, left. Neighbours in that round share a corner; a and
    // opposite share none.
    SquareCap() {
        a = Fin(block.bottomEdges[0], block.cap0);
        right = Fin(block.bottomEdges[1], block.cap0);
        opposite = Fin(block.bottomEdges[2], block.cap0);
        left = Fin(block.bottomEdges[3], block.cap0);
    }
};

}  // namespace

// Four queries run over the same candidates, then come the special cases: the reference co-edge
// among the candidates, and no candidates at all. The expected distances are those from the middle
// of a, which is 5 from either side and 10 from the opposite one.
TEST(NearestCoEdges, ByDistanceInSpaceAndAcrossInParameterSpace) {
    // Has to come first, because declaring the fixture below already builds a kernel body.
    miltest::StartKernel();
    const SquareCap cap;
    const GeomUtil util;
    // left stands before right, which settles the tie between them at distance 5: the earlier
    // candidate is the expected answer in both nearest rows.
    const QVTagList candidates = Tags({cap.left.GetTag(), cap.opposite.GetTag(), cap.right.GetTag()});
    struct Case {
        const char* what;
        // A pointer to a const member function; the four queries share this signature, so one loop
        // can call them through it.
        QVCoEdge (GeomUtil::*find)(const QVCoEdge&, const QVTagList&, double*, QVPosition*) const;
        QVCoEdge expected;
        double distance;
    } cases[] = {
        {"nearest: the first of the two sides at 5", &GeomUtil::FindNearestCoEdge, cap.left, 5.0},
        {"farthest: the opposite side", &GeomUtil::FindFarthestCoEdge, cap.opposite, 10.0},
        {"nearest across", &GeomUtil::FindNearestCoEdgeInUV, cap.left, 5.0},
        {"farthest across", &GeomUtil::FindFarthestCoEdgeInUV, cap.opposite, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No expected distance is -7, so a query that left its output alone would fail the check
        // below.
        double d = -7;
        QVPosition p;
        EXPECT_EQ((util.*c.find)(cap.a, candidates, &d, &p), c.expected);
        EXPECT_NEAR(d, c.distance, 1e-6);
    }
    // a among the candidates: nothing excludes it in space, the parameter-space form skips it.
    const QVTagList withA = Tags({cap.opposite.GetTag(), cap.a.GetTag()});
    double d = -7;
    // a lies at distance 0 from its own middle and so wins over opposite at 10. The null pointer
    // shows that the position output may be left out.
    EXPECT_EQ(util.FindNearestCoEdge(cap.a, withA, &d, nullptr), cap.a);
    EXPECT_NEAR(d, 0.0, 1e-9);
    // With a skipped, opposite is the one candidate left. A caller who wants the same answer in
    // space has to take the reference co-edge out of the list first.
    EXPECT_EQ(util.FindNearestCoEdgeInUV(cap.a, withA, &d, nullptr), cap.opposite);
    // No candidates: the null co-edge, distance -1 and the origin.
    QVPosition p(1, 1, 1);
    // p starts at (1, 1, 1) and d still holds an earlier distance, so both outputs must really be
    // written to pass. The -1 is compared exactly because it is a marker, not a measured length.
    EXPECT_TRUE(util.FindFarthestCoEdge(cap.a, QVTagList(), &d, &p).IsNull());
    EXPECT_EQ(d, -1.0);
    EXPECT_EQ(p, QVPosition(0, 0, 0));
    // In parameter space no candidate leaves the foot at (0, 0): the distance from a's middle to
    // the surface point there.
    QVPosition atOrigin;
    QVUnitVector normal;
    // The expected foot is evaluated from the surface itself, so the test does not depend on where
    // the cap plane has its parameter origin. The normal is not checked; the call just needs
    // somewhere to put it.
    QVSurface(cap.a.GetFace().GetSurface().GetTag()).Evaluate(0.0, 0.0, atOrigin, normal);
    EXPECT_TRUE(util.FindNearestCoEdgeInUV(cap.a, QVTagList(), &d, &p).IsNull());
    // The distance here is a real length and not -1, so in this form an empty candidate list shows
    // in the null co-edge returned, not in d.
    EXPECT_NEAR(d, atOrigin.distance(cap.a.GetMidPos()), 1e-9);
    EXPECT_EQ(p, atOrigin);
}

// Both queries filter by shared end points: one takes the neighbours of a co-edge out of a list,
// the other steps over to the adjoining face and keeps what is farthest there.
TEST(NearestCoEdges, TouchingCoEdgesAndTheFarthestAcross) {
    miltest::StartKernel();
    const SquareCap cap;
    const GeomUtil util;
    QVTagList loop = Tags({cap.a.GetTag(), cap.right.GetTag(), cap.opposite.GetTag(), cap.left.GetTag()});
    // The list is edited in place and the number removed is returned: right and left share corners
    // with a and go, so 4 - 2 leaves 2. a itself stays, although CoEdgesShareEndPoint answers 1
    // for a co-edge with itself.
    EXPECT_EQ(util.RemoveTouchingCoEdges(cap.a, loop), 2);
    EXPECT_TRUE(loop.find(cap.a.GetTag()));
    EXPECT_TRUE(loop.find(cap.opposite.GetTag()));

    // Across a lies the side z = 0; its farthest co-edge not touching a is on the far cap.
    QVTagList out;
    // Four edges bound that side face: a's own, two lateral edges ending at a's corners, and the
    // top edge. Dropping a's edge and the two that touch it leaves the top edge, hence one entry.
    EXPECT_EQ(util.CollectFarthestCoEdgesAcross(Ints({cap.a.GetTag()}), out), 1);
    ASSERT_EQ(out.num_entry(), 1);
    // Comparing the edge and not the co-edge leaves open which of that edge's two co-edges was
    // collected.
    EXPECT_EQ(QVCoEdge(out[0]).GetEdge().GetTag(), cap.block.topEdges[0]);
}

TEST(CoEdgeSamples, SamplesFramesAndIsoParameterLines) {
    miltest::StartKernel();
    const GeomUtil util;
    const SquareCap cap;
    CoEdgeSurfaceSample start, end, untouched;
    // Fractions 0 and 1 must hit the co-edge's own start and end, so the fraction runs in the
    // co-edge's direction.
    util.GetCoEdgeSampleAtFraction(cap.a, 0.0, start);
    util.GetCoEdgeSampleAtFraction(cap.a, 1.0, end);
    EXPECT_EQ(start.IsValid(), 1);
    EXPECT_EQ(start.GetPosition(), GetCoEdgeStartPos(cap.a));
    EXPECT_EQ(end.GetPosition(), GetCoEdgeEndPos(cap.a));
    // A null co-edge gives no sample and IsValid answers 0, so a caller has to ask IsValid before
    // using the position.
    util.GetCoEdgeMidSample(QVCoEdge(), untouched);
    EXPECT_EQ(untouched.IsValid(), 0);

    // The convex fillet of radius 2 about the line x = 8, z = 8 along y.
    const miltest::Prism filleted = miltest::MakeFilletedBlock();
    const int fillet = filleted.sides[2];
    const QVCoEdge straight = Fin(filleted.lateralEdges[2], fillet);
    const QVCoEdge bottomArc = Fin(filleted.bottomEdges[2], fillet);
    const QVCoEdge topArc = Fin(filleted.topEdges[2], fillet);
    double value = -1, other = -1;
    int direction = -1, otherDirection = -1;
    ASSERT_EQ(util.IsCoEdgeIsoParametric(straight, &value, &direction, 1e-6), 1);
    // Overwrites what the straight edge put into value and direction. From here on both describe
    // the bottom arc, and the comparisons below depend on that.
    ASSERT_EQ(util.IsCoEdgeIsoParametric(bottomArc, &value, &direction, 1e-6), 1);
    ASSERT_EQ(util.IsCoEdgeIsoParametric(topArc, &other, &otherDirection, 1e-6), 1);
    EXPECT_EQ(direction, otherDirection);
    int straightDirection = -1;
    // Passing null for the value keeps the bottom arc's value intact for the comparison with the
    // top arc.
    util.IsCoEdgeIsoParametric(straight, nullptr, &straightDirection, 1e-6);
    EXPECT_NE(straightDirection, direction);
    EXPECT_EQ(direction, 1);
    // Both arcs hold the parameter that runs along the cylinder axis, and they lie at y = 0 and y
    // = 4, so the held values differ by 4. The absolute value allows for either axis direction.
    EXPECT_NEAR(std::fabs(other - value), 4.0, 1e-6);
    // A slanted side of a triangular cap runs along neither parameter: 0, outputs untouched.
    const miltest::Prism triangle =
        miltest::MakePrism({miltest::Line(0, 0), miltest::Line(10, 0), miltest::Line(5, 8)}, 4.0, true);
    const QVCoEdge slanted = Fin(triangle.bottomEdges[1], triangle.cap0);
    // The calls above have written to both variables. Without this reset, finding -1 afterwards
    // could not prove that a refusal writes nothing.
    value = -1;
    direction = -1;
    EXPECT_EQ(util.IsCoEdgeIsoParametric(slanted, &value, &direction, 1e-6), 0);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(direction, -1);
    // The base of the same triangle does follow a parameter, which shows that the 0 above came
    // from the slant and not from the face.
    EXPECT_EQ(util.IsCoEdgeIsoParametric(Fin(triangle.bottomEdges[0], triangle.cap0), &value, &direction, 1e-6), 1);

    // Curvatures across the convex fillet: 1/2 and 0 against the face normal.
    CoEdgeCurvatureSample curvature;
    const double half = 0.5;
    util.GetCoEdgeCurvatureSample(straight, &half, curvature);
    // Neither the sign nor the order of the two curvatures is assumed, so their sizes are compared
    // through max and min: 1/2 around the radius of 2, 0 along the axis.
    const double k1 = std::fabs(curvature.curvature.curvature1), k2 = std::fabs(curvature.curvature.curvature2);
    EXPECT_NEAR(std::fmax(k1, k2), 0.5, 1e-6);
    EXPECT_NEAR(std::fmin(k1, k2), 0.0, 1e-6);

    // Faces of partners meet at a right angle on the block; one face with itself at 0.
    EXPECT_NEAR(util.GetAngleBetweenCoEdgeFaces(cap.a, GetPartnerCoEdge(cap.a)), kHalfPi, 1e-6);
    EXPECT_NEAR(util.GetAngleBetweenCoEdgeFaces(cap.a, cap.opposite), 0.0, 1e-6);
}

TEST(CoEdgeTests, ConvexityCurveKindsAndTouching) {
    miltest::StartKernel();
    const GeomUtil util;
    const SquareCap cap;
    // The two L blocks differ at the inner corner: a sharp edge here, a fillet in the other. The
    // fillet is an extra side, sides[3], between lateral edges 3 and 4, so indices past the corner
    // do not match between the blocks.
    const miltest::Prism l = miltest::MakeLBlock();
    const miltest::Prism filleted = miltest::MakeFilletedLBlock();
    // The L's inner lateral edge at (4, 4) is concave; every cap edge is convex.
    const QVCoEdge inner = Fin(l.lateralEdges[3], l.sides[2]);
    const QVCoEdge capEdge = Fin(l.bottomEdges[0], l.cap0);
    // The concave fillet's lateral edges are smooth and concave.
    const QVCoEdge blend1 = Fin(filleted.lateralEdges[3], filleted.sides[3]);
    const QVCoEdge blend2 = Fin(filleted.lateralEdges[4], filleted.sides[3]);
    const QVCoEdge arc = Fin(filleted.bottomEdges[3], filleted.sides[3]);
    const QVCoEdge arcTop = Fin(filleted.topEdges[3], filleted.sides[3]);

    // The answers are computed while the table is filled, before the first check. Empty lists
    // follow no common rule, so separate rows pin them: 0 for all convex, all smooth concave and
    // any smooth, 1 for all smooth and all circular, and for linear it depends on the list type.
    struct Case {
        const char* what;
        int answer, expected;
    } cases[] = {
        {"all cap edges convex", util.AllCoEdgesConvex(Ints({cap.a.GetTag(), cap.right.GetTag()})), 1},
        {"a concave edge is not convex", util.AllCoEdgesConvex(Tags({capEdge.GetTag(), inner.GetTag()})), 0},
        {"all convex of nothing", util.AllCoEdgesConvex(AQVList<int>()), 0},
        {"any convex", util.AnyCoEdgeConvex(Tags({inner.GetTag(), capEdge.GetTag()})), 1},
        {"any concave", util.AnyCoEdgeConcave(Tags({capEdge.GetTag(), inner.GetTag()})), 1},
        {"any concave of convex edges", util.AnyCoEdgeConcave(Tags({cap.a.GetTag()})), 0},
        {"smooth concave blend", util.AllCoEdgesSmoothConcave(Tags({blend1.GetTag(), blend2.GetTag()})), 1},
        {"smooth concave of a sharp edge", util.AllCoEdgesSmoothConcave(Ints({blend1.GetTag(), inner.GetTag()})), 0},
        {"smooth concave of nothing", util.AllCoEdgesSmoothConcave(AQVList<int>()), 0},
        {"sharp concave edge", util.IsCoEdgeConcave(inner), 1},
        {"smooth concave edge", util.IsCoEdgeConcave(blend1), 1},
        {"convex edge", util.IsCoEdgeConvex(capEdge), 1},
        {"null edge", util.IsCoEdgeConvex(QVCoEdge()), 0},
        {"smooth or flat: blend", util.IsCoEdgeSmoothOrFlat(blend1), 1},
        {"smooth or flat: right angle", util.IsCoEdgeSmoothOrFlat(capEdge), 0},
        {"all smooth", util.AllCoEdgesSmooth(Ints({blend1.GetTag(), blend2.GetTag()})), 1},
        {"all smooth of nothing", util.AllCoEdgesSmooth(AQVList<int>()), 1},
        {"any smooth", util.AnyCoEdgeSmooth(Ints({capEdge.GetTag(), blend2.GetTag()})), 1},
        {"any smooth of nothing", util.AnyCoEdgeSmooth(AQVList<int>()), 0},
        {"circular arcs", util.AllCoEdgesCircular(Ints({arc.GetTag(), arcTop.GetTag()})), 1},
        {"circular with a line", util.AllCoEdgesCircular(Ints({arc.GetTag(), blend1.GetTag()})), 0},
        {"circular of nothing", util.AllCoEdgesCircular(AQVList<int>()), 1},
        {"linear", util.AllCoEdgesLinear(Tags({cap.a.GetTag(), cap.left.GetTag()})), 1},
        {"linear with an arc", util.AllCoEdgesLinear(Ints({cap.a.GetTag(), arc.GetTag()})), 0},
        {"linear of an empty int list", util.AllCoEdgesLinear(AQVList<int>()), 1},
        {"linear of an empty tag list", util.AllCoEdgesLinear(QVTagList()), 0},
        {"parallel lines either way", AreLinearCoEdgesParallel(Ints({cap.a.GetTag(), cap.opposite.GetTag()})), 1},
        {"crossing lines", AreLinearCoEdgesParallel(Ints({cap.a.GetTag(), cap.right.GetTag()})), 0},
        {"parallel of an arc", AreLinearCoEdgesParallel(Ints({arc.GetTag()})), 0},
        {"mid tangents alike", util.CoEdgeMidTangentsDiffer(Tags({cap.a.GetTag(), cap.a.GetTag()})), 0},
        {"mid tangents differ", util.CoEdgeMidTangentsDiffer(Tags({cap.a.GetTag(), cap.right.GetTag()})), 1},
        {"same circle as itself", util.AreCoEdgesSameCircle(arc, arc), 1},
        {"arcs at both ends of a fillet", util.AreCoEdgesSameCircle(arc, arcTop), 0},
        {"one arc in the list", util.AnyCoEdgeSameCircle(Tags({arc.GetTag()})), 1},
        {"chord parallel", util.AnyCoEdgeChordParallel(cap.a, Tags({cap.right.GetTag(), cap.opposite.GetTag()})), 1},
        {"chord not parallel", util.AnyCoEdgeChordParallel(cap.a, Tags({cap.right.GetTag()})), 0},
        {"touching itself", CoEdgesShareEndPoint(cap.a, cap.a), 1},
        {"touching a neighbour", CoEdgesShareEndPoint(cap.a, cap.left), 1},
        {"not touching the opposite side", CoEdgesShareEndPoint(cap.a, cap.opposite), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected) << c.what;

    struct Angle {
        // The switch lies between 0.17 and 0.18. Angles just short of a full turn count as flat
        // too: 6.2 is about 0.083 below 2 pi. About half a turn, 3.14, does not.
        double radians;
        int flat;
    } angles[] = {{0.0, 1}, {0.17, 1}, {0.18, 0}, {3.14, 0}, {6.2, 1}};
    for (const Angle& a : angles) EXPECT_EQ(IsAngleNearFlat(a.radians), a.flat) << a.radians;
}

TEST(CoEdgeTests, CoEdgesOnOneCurveAndTheLoopRelation) {
    miltest::StartKernel();
    const GeomUtil util;
    const SquareCap cap;
    // The split block's bottom side is two edges on the line z = 0; the fillet's arcs at y = 0 and
    // y = 4 are circles of one radius about different centres.
    const miltest::Prism split = miltest::MakeSplitBlock();
    const QVCoEdge firstHalf = Fin(split.bottomEdges[0], split.cap0);
    const QVCoEdge secondHalf = Fin(split.bottomEdges[1], split.cap0);
    const miltest::Prism filleted = miltest::MakeFilletedBlock();
    const QVCoEdge arc = Fin(filleted.bottomEdges[2], filleted.sides[2]);
    // The same edge as arc but seen from the cap, so the two co-edges differ while their curve is
    // one.
    const QVCoEdge arcOnCap = Fin(filleted.bottomEdges[2], filleted.cap0);
    const QVCoEdge arcTop = Fin(filleted.topEdges[2], filleted.sides[2]);
    // The mode alone changes the answer for a and right: 1 in mode 0, 0 in mode 1. Mode 5 answers
    // 0 even for a co-edge against itself.
    int mode0 = 0, mode1 = 1, mode5 = 5;
    // A list holding one co-edge answers 0, so the first entry is not counted as lying on its own
    // curve; a match takes a second entry.
    struct Case {
        const char* what;
        int answer, expected;
    } cases[] = {
        {"two halves of one line", util.CoEdgesOnSameCurve(firstHalf, secondHalf), 1},
        {"parallel lines apart", util.CoEdgesOnSameCurve(cap.a, cap.opposite), 0},
        {"crossing lines", util.CoEdgesOnSameCurve(cap.a, cap.right), 0},
        {"both co-edges of an arc", util.CoEdgesOnSameCurve(arc, arcOnCap), 1},
        {"arcs about different centres", util.CoEdgesOnSameCurve(arc, arcTop), 0},
        {"a line and an arc", util.CoEdgesOnSameCurve(cap.a, arc), 0},
        {"a null co-edge", util.CoEdgesOnSameCurve(QVCoEdge(), cap.a), 0},
        {"any on the first one's line", util.AnyCoEdgeOnSameCurve(Tags({firstHalf.GetTag(), cap.a.GetTag(),
                                                                         secondHalf.GetTag()})),
         1},
        {"none on the first one's line", util.AnyCoEdgeOnSameCurve(Tags({cap.a.GetTag(), cap.right.GetTag()})), 0},
        {"one co-edge alone", util.AnyCoEdgeOnSameCurve(Tags({cap.a.GetTag()})), 0},
        {"an empty list", util.AnyCoEdgeOnSameCurve(QVTagList()), 0},
        {"loop relation in mode 0", CheckCoEdgeLoopRelation(cap.a, cap.right, mode0), 1},
        {"loop relation in mode 1", CheckCoEdgeLoopRelation(cap.a, cap.right, mode1), 0},
        {"loop relation in another mode", CheckCoEdgeLoopRelation(cap.a, cap.a, mode5), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected) << c.what;
}
