// Orderings of pockets and sheet features, the pruning of cluster pockets, edge matching between
// stacked profiles, the context-free edge and interval tests, and the curvature and tangency
// tests at an edge.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "ParameterizerFixtures.h"
#include "PartBuilder.h"
#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketEdgeTests.h"
#include "pockets/model/McPocketOrdering.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/McPocketRecognitionSettings.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"

using pockettest::Ints;
using pockettest::SharedEdge;

namespace {

// Picks the side of an edge that lies on the given face: the first coedge if its face has that
// tag, otherwise the partner. The partner's face is not compared, so the face must be one of the
// two meeting at the edge. The side matters to the curvature tests below, where the cylinder's
// coedge gives 0.5 and its partner on the plane 0.
QVCoEdge CoEdgeOn(int edge, int face) {
    QVCoEdge c = GetEdgeFirstCoEdge(QVEdge(edge));
    return c.GetFace().GetTag() == face ? c : GetPartnerCoEdge(c);
}

// Returns edge tags in the order GetFaceLoopEdges lists the loop. That call hands back coedges,
// and a coedge belongs to one face only, so each is turned into its edge before edges found from
// different faces are compared.
AQVList<int> LoopEdges(int face, bool outer) {
    QVTagList o, i;
    GetFaceLoopEdges(QVFace(face), &o, &i);
    const QVTagList& loop = outer ? o : i;
    AQVList<int> edges;
    for (int k = 0; k < loop.num_entry(); ++k)
        edges.Add(QVCoEdge(loop[k]).GetEdge().GetTag());
    return edges;
}

} // namespace

// A positive answer puts the first pocket ahead, a negative one the second. With b at height 5 and
// a at 0 the answer is -1, so b, farther along the axis, leads. At equal heights the smaller
// number leads: 7 against 3 gives -1. Zero is no special number here, so 0 against 3 gives 1.
TEST(PocketOrdering, PocketsRunFromTheFarthestAlongTheAxisThenByNumber) {
    struct Case {
        double heightB; // of b's reference point along a's axis (0, 0, 1); a sits at 0
        int idA, idB;
        int expected;
    };
    const Case cases[] = {
        {5.0, 1, 2, -1}, {-5.0, 1, 2, 1}, {0.0, 7, 3, -1}, {0.0, 3, 7, 1}, {0.0, 0, 3, 1}, {0.0, 3, 0, 1},
    };
    for (const Case& c : cases) {
        QVMcPocketFeature a, b;
        a.SetAxis(QVVector(0, 0, 1));
        b.SetAxis(QVVector(0, 0, 1));
        // The offset of 3 lies across the axis and must not count: in the rows with height 0 the
        // numbers alone decide.
        b.SetReferencePoint(QVVector(3, 0, c.heightB));
        a.SetId(c.idA);
        b.SetId(c.idB);
        EXPECT_EQ(ComparePocketsAlongAxis(&a, &b), c.expected) << c.heightB << " " << c.idA << " " << c.idB;
    }
}

TEST(PocketOrdering, SheetsAndVisibleFacesPutLevelZeroFirstThenTheHighest) {
    struct Case {
        double levelA, levelB;
        int numberA, numberB;
        int expected;
    };
    // The signs read as for pockets: 2 against 0 gives -1, so level 0 leads, and 5 against 2 gives
    // 1, so the higher level leads. The numbers count only when the levels are equal, the smaller
    // first: 4 against 2 gives -1.
    const Case cases[] = {
        {2.0, 0.0, 1, 2, -1}, {0.0, 2.0, 1, 2, 1},  {5.0, 2.0, 1, 2, 1},
        {2.0, 5.0, 1, 2, -1}, {3.0, 3.0, 4, 2, -1}, {3.0, 3.0, 2, 4, 1},
    };
    for (const Case& c : cases) {
        McPocketSheetFeature a, b;
        a.m_level = c.levelA;
        b.m_level = c.levelB;
        a.m_number = c.numberA;
        b.m_number = c.numberB;
        EXPECT_EQ(CompareSheetFeatures(&a, &b), c.expected) << c.levelA << " " << c.levelB;
        // The visible faces get only a level here, so the rows settled by number do not apply to
        // them; their ties are covered by the sort test below.
        if (c.levelA != c.levelB) {
            QVVisibleFace va, vb;
            va.Level = c.levelA;
            vb.Level = c.levelB;
            EXPECT_EQ(CompareVisibleFacesByLevel(&va, &vb), c.expected) << c.levelA << " " << c.levelB;
        }
    }
}

// Visible faces of one level tie: at level 0 each answers -1 (placed before the pivot), at any
// other level 1 (kept after it), so the list's quicksort with the middle item as pivot gives
// their order. Levels 0 first, then from the highest, whatever the ties.
TEST(PocketOrdering, VisibleFacesOfOneLevelTakeTheOrderOfTheQuicksortPartition) {
    struct Case {
        std::vector<double> levels; // in input order
        std::vector<int> expected;  // indices into the input
    };
    // In {0, 0} the pivot is item 0; the tie answers -1, so item 1 moves ahead of it and the
    // result is {1, 0}. In {3, 3} the tie answers 1 and item 1 stays behind. The last row gives
    // level 0 (item 1), then 5 (item 2), then the two 3s. Changing the comparator's tie answers or
    // the pivot choice can reorder these rows.
    const Case cases[] = {
        {{0, 0}, {1, 0}},
        {{0, 0, 0}, {0, 2, 1}},
        {{3, 3}, {0, 1}},
        {{3, 3, 3}, {1, 0, 2}},
        {{3, 0, 5, 3}, {1, 2, 0, 3}},
    };
    for (const Case& c : cases) {
        // Sized before any address is taken, because the list holds pointers into this vector and
        // growing it could leave them dangling. The addresses also identify the faces afterwards,
        // as equal levels cannot tell them apart.
        std::vector<QVVisibleFace> faces(c.levels.size());
        AQVList<QVVisibleFace*> list;
        for (size_t i = 0; i < c.levels.size(); ++i) {
            faces[i].Level = c.levels[i];
            list.Add(&faces[i]);
        }
        list.Sort(CompareVisibleFacesByLevel);
        ASSERT_EQ(list.GetCount(), static_cast<int>(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(list[static_cast<int>(i)], &faces[static_cast<size_t>(c.expected[i])])
                << c.levels.size() << " " << i;
    }
}

TEST(PocketOrdering, ClustersLoseUnsupportedExcludedAndRepeatedPocketsOnly) {
    const topotest::Part part = topotest::MakeBlindPocket();
    // Supported means that face list 6 is filled. With that list empty, an ordinary kind 1 pocket
    // is dropped under the default settings.
    auto pocket = [&](int kind, bool supported) {
        auto* p = new QVMcPocketFeature;
        p->SetKind(kind);
        if (supported)
            p->SetFaceList6(Ints({part.faces[6]}));
        return p;
    };
    // A boss whose walls and top a blind pocket merely repeats.
    QVMcPocketFeature boss;
    boss.SetKind(4);
    boss.SetFaceList1(Ints({part.faces[2], part.faces[3]}));
    boss.SetFaceList4(Ints({part.faces[0]}));
    // The boss is not passed to any later call, so the repeat can be recognised only through the
    // faces the two share. The attributes therefore have to be on the faces before IsPocketKept is
    // asked.
    AttachPocketFeatureFaceAttribs(&boss);

    // The open pocket and the mill-turn flat have no support faces either; their flags alone keep
    // them in the cluster.
    QVMcPocketFeature* open = pocket(1, false);
    open->SetIsOpen(1);
    QVMcPocketFeature* flat = pocket(1, false);
    flat->SetIsMillTurnFlat(1);
    QVMcPocketFeature* kept = pocket(1, true);
    QVMcPocketFeature* excluded = pocket(1, true);
    excluded->SetExcluded(1);
    QVMcPocketFeature* repeat = pocket(1, true);
    // The walls stand in list 3 here but in list 1 of the boss. This pocket has support, so the
    // repetition is the only ground for dropping it.
    repeat->SetFaceList3(Ints({part.faces[2], part.faces[3]}));
    repeat->SetFaceList4(Ints({part.faces[0]}));
    EXPECT_EQ(IsPocketKept(repeat), 0);
    EXPECT_EQ(IsPocketKept(kept), 1);

    QVMcPocketCluster mixed(QVVector(0, 0, 1));
    mixed.SetPockets(AQVList<QVMcPocketFeature*>());
    for (QVMcPocketFeature* p : {open, pocket(1, false), flat, kept, excluded, repeat})
        mixed.GetPockets().Add(p);
    QVMcPocketCluster headed(QVVector(0, 0, 1));
    // With a kind 7 pocket at its head this cluster loses nothing, although neither pocket has
    // support. The same unsupported kind 1 pocket is dropped from the mixed cluster.
    QVMcPocketFeature* head = pocket(7, false);
    QVMcPocketFeature* follower = pocket(1, false);
    headed.GetPockets().Add(head);
    headed.GetPockets().Add(follower);

    AQVList<QVMcPocketCluster*> clusters;
    clusters.Add(&mixed);
    // A null entry between two clusters must be passed over without ending the run.
    clusters.Add(nullptr);
    clusters.Add(&headed);
    McPocketRecognitionSettings settings;
    // The result counts dropped pockets over all clusters. Of the six in the mixed cluster, the
    // plain unsupported one, the excluded one and the repeat go; the others keep their relative
    // order, so they can be checked by index.
    EXPECT_EQ(RemoveRejectedClusterPockets(settings, clusters), 3);
    ASSERT_EQ(mixed.GetPockets().GetCount(), 3);
    EXPECT_EQ(mixed.GetPockets()[0], open);
    EXPECT_EQ(mixed.GetPockets()[1], flat);
    EXPECT_EQ(mixed.GetPockets()[2], kept);
    EXPECT_EQ(headed.GetPockets().GetCount(), 2);

    // Machining-volume runs keep pockets without support faces.
    settings.SetMachiningVolumeMode(1);
    QVMcPocketFeature* unsupported = pocket(1, false);
    mixed.GetPockets().Add(unsupported);
    RemoveRejectedClusterPockets(settings, clusters);
    EXPECT_EQ(mixed.GetPockets().GetCount(), 4);

    // The recognition context's clean-up applies the context's own settings (the default here, so
    // the pocket without support goes); a dropped pocket is unlinked from its islands and from the
    // pocket whose island it was.
    QVMcPocketFeature* island = pocket(4, true);
    // Each link is stored on both sides, child in parent and parent in child, so a clean-up that
    // cleared only one side would leave a pointer to a dropped pocket.
    unsupported->GetChildPockets().Add(island);
    island->GetParentPockets().Add(unsupported);
    QVMcPocketFeature* loose = pocket(4, false);
    kept->GetChildPockets().Add(loose);
    loose->GetParentPockets().Add(kept);
    mixed.GetPockets().Add(island);
    mixed.GetPockets().Add(loose);
    McPocketRecognitionContext context;
    // The 3 is not a number of dropped pockets: only two go, the unsupported one and the loose
    // island, taking the mixed cluster from six to four. It equals the number of entries in the
    // list, the null one included.
    EXPECT_EQ(context.ClusterCleanUp(clusters), 3);
    ASSERT_EQ(mixed.GetPockets().GetCount(), 4);
    EXPECT_EQ(mixed.GetPockets()[2], kept);
    EXPECT_EQ(mixed.GetPockets()[3], island);
    EXPECT_EQ(island->GetParentPockets().GetCount(), 0);
    EXPECT_EQ(kept->GetChildPockets().GetCount(), 0);
    EXPECT_EQ(headed.GetPockets().GetCount(), 2);

    for (QVMcPocketCluster* c : {&mixed, &headed})
        for (int i = 0; i < c->GetPockets().GetCount(); ++i)
            delete c->GetPockets()[i];
}

TEST(PocketEdgeMatching, EdgesOfStackedProfilesPassTheirValuesStraightAlongTheDirection) {
    const topotest::Part part = topotest::MakeBlindPocket();
    const AQVList<int> floor = LoopEdges(part.faces[1], true);
    const AQVList<int> rim = LoopEdges(part.faces[0], false);
    ASSERT_EQ(floor.GetCount(), 4);
    ASSERT_EQ(rim.GetCount(), 4);
    AQVOrderedMap<int, int> ma;
    // Gives the floor edges the values 10, 20, 30 and 40, distinct so that a value passed to the
    // wrong rim edge shows up.
    for (int i = 0; i < floor.GetCount(); ++i)
        ma.SetAt(floor[i], 10 * (i + 1));

    AQVList<int> b(rim);
    b.Remove(rim[0]);
    AQVOrderedMap<int, int> mb;
    // Three rim edges cannot take four floor edges. The call still returns 3, but it writes
    // nothing to the map and leaves the rim list whole, so callers must compare the result with
    // the number of edges.
    EXPECT_EQ(MatchEdgesAlongDirection(floor, b, ma, mb, QVUnitVector(0, 0, 1)), 3);
    EXPECT_EQ(mb.GetCount(), 0);
    EXPECT_EQ(b.GetCount(), 3);

    b = rim;
    // With every edge matched the rim list is used up, which is why it is a copy and not the list
    // read from the face.
    EXPECT_EQ(MatchEdgesAlongDirection(floor, b, ma, mb, QVUnitVector(0, 0, 1)), 4);
    EXPECT_EQ(b.GetCount(), 0);
    ASSERT_EQ(mb.GetCount(), 4);
    for (int i = 0; i < floor.GetCount(); ++i) {
        // The rim edge above a floor edge bounds the same wall.
        int wall = 0;
        for (int w = 2; w <= 5; ++w)
            if (SharedEdge(part.faces[1], part.faces[w]) == floor[i])
                wall = part.faces[w];
        const int above = SharedEdge(part.faces[0], wall);
        int value = 0;
        EXPECT_TRUE(mb.Lookup(above, value));
        EXPECT_EQ(value, 10 * (i + 1));
    }
}

TEST(PocketEdgeTests, IntervalsAndDirections) {
    struct IntervalCase {
        double low, high;
        int expected;
    };
    const QVInterval outer(0.0, 10.0);
    // The slack at either end lies between 0.00005, which passes, and 0.001, which fails.
    for (const IntervalCase& c : {IntervalCase{-0.00005, 10.0, 1}, IntervalCase{-0.001, 10.0, 0},
                                  IntervalCase{2.0, 10.00005, 1}, IntervalCase{2.0, 10.001, 0}}) {
        const QVInterval inner(c.low, c.high);
        EXPECT_EQ(IsIntervalInsideInterval(&outer, &inner), c.expected) << c.low << " " << c.high;
    }
    const QVInterval empty;
    // An empty interval counts as inside, so callers that need a real overlap must test for
    // emptiness themselves.
    EXPECT_EQ(IsIntervalInsideInterval(&outer, &empty), 1);
    const QVBox big(QVPosition(0, 0, 0), QVPosition(10, 10, 10));
    // The top exceeds the big box by 0.00005, within the same slack. The containing box is the
    // first argument, and swapping the two gives 0.
    const QVBox small(QVPosition(1, 1, 1), QVPosition(9, 9, 10.00005));
    EXPECT_EQ(IsBoxInsideBox(&big, &small), 1);
    EXPECT_EQ(IsBoxInsideBox(&small, &big), 0);

    struct DirectionCase {
        double degrees;
        int expected;
    };
    // Opposite directions count as aligned: 179.5 degrees is 0.5 from the reversed vector and
    // passes like 0.5 itself, while 2 degrees already fails.
    for (const DirectionCase& c : {DirectionCase{0.5, 1}, DirectionCase{2.0, 0}, DirectionCase{180.0, 1},
                                   DirectionCase{179.5, 1}, DirectionCase{90.0, 0}}) {
        const double a = c.degrees * 3.14159265358979 / 180.0;
        EXPECT_EQ(AreDirectionsAligned(QVVector(1, 0, 0), QVVector(std::cos(a), std::sin(a), 0)), c.expected)
            << c.degrees;
    }
}

TEST(PocketEdgeTests, ExtremePointsAndCurvesOfEdges) {
    const topotest::Part part = topotest::MakeBlindPocket();
    McPocketRecognitionContext context;
    const QVCoEdge corner = CoEdgeOn(SharedEdge(part.faces[2], part.faces[3]), part.faces[2]);
    // The extent is read as well as written: it is the length an edge has to beat. Starting from
    // 0, the corner edge from z = 2 to z = 4 wins with 2.
    double extent = 0.0;
    QVPosition low, high;
    EXPECT_EQ(context.GetExtremePointsAlongDirection(Ints({corner.GetTag()}), QVUnitVector(0, 0, 1), extent,
                                                     low, high),
              1);
    EXPECT_NEAR(extent, 2.0, 1e-9);
    EXPECT_NEAR(low.z(), 2.0, 1e-9);
    EXPECT_NEAR(high.z(), 4.0, 1e-9);
    extent = 20.0;
    EXPECT_EQ(context.GetExtremePointsAlongDirection(Ints({corner.GetTag()}), QVUnitVector(0, 0, 1), extent,
                                                     low, high),
              0);
    EXPECT_EQ(extent, 20.0);
    // Both points still held the first call's results, so this shows that a call without a winner
    // resets them while leaving the extent at 20.
    EXPECT_EQ(low, QVPosition());
    EXPECT_EQ(high, QVPosition());

    // The two tops of a through slot meet the front face along one line.
    const topotest::Part slot = topotest::MakeThroughSlot();
    const int front = slot.faces[8];
    const QVCoEdge leftTop = CoEdgeOn(SharedEdge(slot.faces[1], front), front);
    const QVCoEdge rightTop = CoEdgeOn(SharedEdge(slot.faces[2], front), front);
    const QVCoEdge floorFront = CoEdgeOn(SharedEdge(slot.faces[3], front), front);
    EXPECT_EQ(context.AreEdgesOnSameCurve(leftTop, rightTop), 1);
    EXPECT_EQ(context.AreEdgesOnSameCurve(leftTop, floorFront), 0);

    const paramtest::BlindPocketPart rounded = paramtest::MakeBlindPocket(true);
    const QVCoEdge line = CoEdgeOn(SharedEdge(rounded.floor, rounded.walls[0]), rounded.floor);
    const QVCoEdge arc = CoEdgeOn(SharedEdge(rounded.floor, rounded.corners[0]), rounded.floor);
    EXPECT_EQ(context.AreEdgesOnSameCurve(line, arc), 0);
    // The washer's rings are split in halves: two arcs of one circle, and a concentric smaller one.
    const int washer = pockettest::MakeSplitWasher();
    ASSERT_NE(washer, 0);
    QVTagList edges;
    QVBody(washer).GetAllEdges(edges);
    std::vector<QVCoEdge> outerTop, innerTop;
    for (int i = 0; i < edges.num_entry(); ++i) {
        QVPosition centre;
        QVVector axis;
        double radius = 0.0;
        // Keeps the circular edges of the upper rings; those with a middle below z = 1 belong to
        // the bottom. A radius of 7.5 then separates the outer ring from the inner one, and each
        // must yield its two halves.
        if (GetEdgeCurveKind(QVEdge(edges[i])) != 1 ||
            !QVEdge(edges[i]).GetCircleParams(centre, axis, radius) || QVEdge(edges[i]).GetMidPos().z() < 1.0)
            continue;
        (radius > 7.5 ? outerTop : innerTop).push_back(GetEdgeFirstCoEdge(QVEdge(edges[i])));
    }
    ASSERT_EQ(outerTop.size(), 2u);
    ASSERT_EQ(innerTop.size(), 2u);
    EXPECT_EQ(context.AreEdgesOnSameCurve(outerTop[0], outerTop[1]), 1);
    EXPECT_EQ(context.AreEdgesOnSameCurve(outerTop[0], innerTop[0]), 0);

    // A wall's floor edge runs on into the tangent arcs of the rounded corners; a sharp corner
    // has no tangent neighbour.
    const QVEdge neighbour = GetTangentNeighbourEdge(line.GetEdge());
    ASSERT_FALSE(neighbour.IsNull());
    EXPECT_EQ(GetEdgeCurveKind(neighbour), 1);
    const QVCoEdge sharp = CoEdgeOn(SharedEdge(part.faces[1], part.faces[2]), part.faces[1]);
    EXPECT_TRUE(GetTangentNeighbourEdge(sharp.GetEdge()).IsNull());
}

TEST(PocketCurvature, CurvatureAcrossTheEdgesOfARoundedCorner) {
    // The square with one corner rounded (radius 2, axis y), depth 4 along y.
    const miltest::Prism block = miltest::MakeFilletedBlock();
    McPocketRecognitionContext context;
    const int plane = block.sides[1];
    const int cylinder = block.sides[2];
    const QVCoEdge onCylinder = CoEdgeOn(SharedEdge(plane, cylinder), cylinder);
    // A cylinder of radius 2 has curvature 1/2 = 0.5 across its straight edge. The absolute value
    // is taken because this check does not depend on the sign.
    EXPECT_NEAR(std::fabs(context.GetNormalCurvatureAcrossCoEdge(onCylinder)), 0.5, 1e-6);
    EXPECT_NEAR(context.GetNormalCurvatureAcrossCoEdge(GetPartnerCoEdge(onCylinder)), 0.0, 1e-9);
    // Zero curvature has no finite radius, so the second argument is returned in its place.
    EXPECT_EQ(CurvatureRadius(0.0, 10000.0), 10000.0);
    // The flat side's zero does not clash with the cylinder's sign, yet the radii are not similar:
    // the sign, radius and tangency tests answer independently.
    EXPECT_EQ(context.HaveSameCurvatureSign(onCylinder), 1);
    EXPECT_EQ(context.HaveSimilarCurvatureRadii(onCylinder), 0);
    EXPECT_EQ(context.IsNearlyTangentAtCoEdge(onCylinder), 1);

    // Where the cylinder meets the cap, the direction across the edge runs along the axis.
    const QVCoEdge atCap = CoEdgeOn(SharedEdge(block.cap0, cylinder), cylinder);
    // Along its axis a cylinder is straight, so both sides are flat across this edge and the radii
    // agree. The faces still meet at a right angle, hence no tangency.
    EXPECT_NEAR(context.GetNormalCurvatureAcrossCoEdge(atCap), 0.0, 1e-9);
    EXPECT_EQ(context.HaveSimilarCurvatureRadii(atCap), 1);
    EXPECT_EQ(context.IsNearlyTangentAtCoEdge(atCap), 0);

    // Against the radius of 2, the box of side 1 (diagonal about 1.41) fits and the one of side 2
    // (diagonal about 2.83) does not. On the plane the larger box fits too, since zero curvature
    // gives no small radius to exceed.
    const QVBox small(QVPosition(0, 0, 0), QVPosition(1, 1, 0));
    const QVBox large(QVPosition(0, 0, 0), QVPosition(2, 2, 0));
    EXPECT_EQ(context.IsBoxWithinCurvatureRadii(small, QVFace(cylinder), onCylinder), 1);
    EXPECT_EQ(context.IsBoxWithinCurvatureRadii(large, QVFace(cylinder), onCylinder), 0);
    EXPECT_EQ(context.IsBoxWithinCurvatureRadii(large, QVFace(plane), GetPartnerCoEdge(onCylinder)), 1);
}

TEST(PocketCurvature, FacesMeetNearlyTangentiallyBelowSixDegrees) {
    struct Case {
        double degrees;
        int expected;
    };
    for (const Case& c : {Case{5.0, 1}, Case{7.0, 0}}) {
        // Two sides of a prism's profile meeting at (10, 0) with the given turn.
        const double t = std::tan(c.degrees * 3.14159265358979 / 180.0);
        const miltest::Prism prism =
            miltest::MakePrism({miltest::Line(0, 0), miltest::Line(10, 0), miltest::Line(20, 10 * t),
                                miltest::Line(20, 5), miltest::Line(0, 5)},
                               4.0, true);
        ASSERT_NE(prism.body, 0);
        McPocketRecognitionContext context;
        const QVCoEdge c0 = CoEdgeOn(SharedEdge(prism.sides[0], prism.sides[1]), prism.sides[0]);
        EXPECT_EQ(context.IsNearlyTangentAtCoEdge(c0), c.expected) << c.degrees;
    }
    struct AngleCase {
        double angle;
        int expected;
    };
    // Angles are in radians and wrap at a full turn: 6.25 is about 0.033 short of 2 pi and so lies
    // below the limit of 0.1, while 3.0 is far from both ends.
    for (const AngleCase& c : {AngleCase{0.05, 1}, AngleCase{6.25, 1}, AngleCase{3.0, 0}})
        EXPECT_EQ(IsAngleBelowLimit(c.angle, 0.1), c.expected) << c.angle;
}
