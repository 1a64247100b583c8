// Opposite co-edge searches on the prism fixtures and the nut sample, and the periodic unwrapping
// of a candidate's parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVBox.h"
#include "MilFixtures.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

QVCoEdge Fin(int edge, int face) { return QVCoEdge(miltest::FinOf(edge, face)); }

std::vector<int> EdgesOf(const QVTagList& coedges) {
    std::vector<int> out;
    for (int i = 0; i < coedges.num_entry(); ++i) out.push_back(QVCoEdge(coedges[i]).GetEdge().GetTag());
    return out;
}

PK_AXIS2_sf_t BasisAt(double z) {
    PK_AXIS2_sf_t basis{};
    basis.location = {0.0, 0.0, z};
    basis.axis = {0.0, 0.0, 1.0};
    basis.ref_direction = {1.0, 0.0, 0.0};
    return basis;
}

// The top face (z = 10) of the block [-5, 5] x [-5, 5] x [0, 10] with a through hole of radius 2
// along the z axis; 0 when the body cannot be made.
int MakePiercedBlockTop() {
    const PK_AXIS2_sf_t blockBasis = BasisAt(0.0), toolBasis = BasisAt(-1.0);
    PK_BODY_t block = 0, tool = 0;
    if (PK_BODY_create_solid_block(10.0, 10.0, 10.0, &blockBasis, &block) != PK_ERROR_no_errors) return 0;
    if (PK_BODY_create_solid_cyl(2.0, 12.0, &toolBasis, &tool) != PK_ERROR_no_errors) return 0;
    PK_BODY_boolean_o_t options;
    PK_BODY_boolean_o_m(options);
    options.function = PK_boolean_subtract_c;
    PK_boolean_r_t result{};
    if (PK_BODY_boolean_2(block, 1, &tool, &options, nullptr, &result) != PK_ERROR_no_errors) return 0;
    const int body = result.n_bodies == 1 ? result.bodies[0] : 0;
    PK_boolean_r_f(&result);
    for (int f : mdltest::FacesOf(body)) {
        const QVFace face(f);
        const QVBox box = face.GetBox();
        if (GetFaceSurfaceKind(face) == 0 && std::fabs(box.low().z() - 10.0) < 1e-6 &&
            std::fabs(box.high().z() - 10.0) < 1e-6) {
            return f;
        }
    }
    return 0;
}

// Cuts the block x in [x0, x1], z in [z0, z1] out of a prism of the fixtures through its depth
// (y in [0, 4]); false when the cut fails or leaves other than one body.
bool CutThroughPrism(int body, double x0, double x1, double z0, double z1) {
    PK_AXIS2_sf_t basis{};
    basis.location = {0.5 * (x0 + x1), 2.0, z0};
    basis.axis = {0.0, 0.0, 1.0};
    basis.ref_direction = {1.0, 0.0, 0.0};
    PK_BODY_t tool = 0;
    if (PK_BODY_create_solid_block(x1 - x0, 6.0, z1 - z0, &basis, &tool) != PK_ERROR_no_errors) return false;
    PK_BODY_boolean_o_t options;
    PK_BODY_boolean_o_m(options);
    options.function = PK_boolean_subtract_c;
    PK_boolean_r_t result{};
    if (PK_BODY_boolean_2(body, 1, &tool, &options, nullptr, &result) != PK_ERROR_no_errors) return false;
    const bool one = result.n_bodies == 1 && result.bodies[0] == body;
    PK_boolean_r_f(&result);
    return one;
}

// The edge of the face's outer loop from (xs, zs) to (xe, ze) either way round, 0 when none.
int OuterEdgeBetween(int face, double xs, double zs, double xe, double ze) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    auto at = [](const QVPosition& p, double x, double z) { return std::fabs(p.x() - x) < 1e-9 && std::fabs(p.z() - z) < 1e-9; };
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge c(outer[i]);
        const QVPosition s = GetCoEdgeStartPos(c), e = GetCoEdgeEndPos(c);
        if ((at(s, xs, zs) && at(e, xe, ze)) || (at(s, xe, ze) && at(e, xs, zs))) return c.GetEdge().GetTag();
    }
    return 0;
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

TEST(OppositeCoEdges, SideTestOnAFaceThatIsNotConvex) {
    miltest::StartKernel();
    const GeomUtil util;
    // The U of the sampling cases: from the middle of the slot's wall x = 7 the line z = 6.5 also
    // crosses the wall x = 3 and the left side x = 0, which lie behind the wall, off the face's side.
    const miltest::Prism u = miltest::MakePrism({miltest::Line(0, 0), miltest::Line(10, 0), miltest::Line(10, 10),
                                                 miltest::Line(7, 10), miltest::Line(7, 3), miltest::Line(3, 3),
                                                 miltest::Line(3, 10), miltest::Line(0, 10)},
                                                4.0, true);
    const QVCoEdge wall = Fin(u.bottomEdges[3], u.cap0);
    const std::vector<int> facing{u.bottomEdges[1]};
    std::vector<int> straddling{u.bottomEdges[1], u.bottomEdges[5], u.bottomEdges[7]};
    std::sort(straddling.begin(), straddling.end());
    for (int noSideTest : {0, 1}) {
        QVTagList out;
        util.FindOppositeCoEdges(wall, &out, 0, 0, noSideTest);
        std::vector<int> edges = EdgesOf(out);
        std::sort(edges.begin(), edges.end());
        EXPECT_EQ(edges, noSideTest ? straddling : facing) << noSideTest;
    }
    QVTagList atPoint;
    util.FindOppositeCoEdgesAtPoint(wall, &atPoint, QVPosition(7, 0, 5), 0);
    EXPECT_EQ(EdgesOf(atPoint), facing);
}

// Whether the side test applies is a property of the face as it is now: the searches from the
// co-edges of one face share it while no shape changes, and a face that a boolean turns from a
// square into a U (keeping its tag) gets the U's answer. Beside it, the searches on a square and on
// a U made as such keep each face's own answer, in either order and asked again.
TEST(OppositeCoEdges, SideTestFollowsEachFaceAsItIsNow) {
    miltest::StartKernel();
    const GeomUtil util;
    // The slot's wall x = 7 of the U: the facing side x = 10 alone with the side test, the wall
    // x = 3 and the side x = 0 behind it as well without.
    auto expectU = [&](const QVCoEdge& wall, int facingSide, std::vector<int> straddling) {
        std::sort(straddling.begin(), straddling.end());
        for (int noSideTest : {0, 1, 0}) {
            QVTagList out;
            util.FindOppositeCoEdges(wall, &out, 0, 0, noSideTest);
            std::vector<int> edges = EdgesOf(out);
            std::sort(edges.begin(), edges.end());
            EXPECT_EQ(edges, noSideTest ? straddling : std::vector<int>{facingSide}) << noSideTest;
        }
    };
    const miltest::Prism square = miltest::MakeBlockPrism();
    const miltest::Prism u = miltest::MakePrism({miltest::Line(0, 0), miltest::Line(10, 0), miltest::Line(10, 10),
                                                 miltest::Line(7, 10), miltest::Line(7, 3), miltest::Line(3, 3),
                                                 miltest::Line(3, 10), miltest::Line(0, 10)},
                                                4.0, true);
    const QVCoEdge squareSide = Fin(square.bottomEdges[0], square.cap0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QVTagList out;
        util.FindOppositeCoEdges(squareSide, &out, 0, 1, 0);
        EXPECT_EQ(EdgesOf(out), std::vector<int>{square.bottomEdges[2]});
        expectU(Fin(u.bottomEdges[3], u.cap0), u.bottomEdges[1], {u.bottomEdges[1], u.bottomEdges[5], u.bottomEdges[7]});
    }

    // The slot x in [3, 7], z from 3 up, through the square's depth: its cap becomes the U.
    ASSERT_TRUE(CutThroughPrism(square.body, 3.0, 7.0, 3.0, 11.0));
    const std::vector<int> faces = mdltest::FacesOf(square.body);
    ASSERT_NE(std::find(faces.begin(), faces.end(), square.cap0), faces.end()) << "the cap keeps its tag";
    // The cap's edges by where they lie: the walls x = 7 and x = 3, the sides x = 10 and x = 0.
    const int wall = OuterEdgeBetween(square.cap0, 7, 10, 7, 3), innerWall = OuterEdgeBetween(square.cap0, 3, 3, 3, 10);
    const int right = OuterEdgeBetween(square.cap0, 10, 0, 10, 10), left = OuterEdgeBetween(square.cap0, 0, 10, 0, 0);
    ASSERT_NE(wall, 0);
    ASSERT_NE(innerWall, 0);
    ASSERT_NE(right, 0);
    ASSERT_NE(left, 0);
    expectU(Fin(wall, square.cap0), right, {right, innerWall, left});
}

// The candidates of a search are taken as they are now: the square's top edge, across the line
// through the bottom's middle, is cut back past that line when a boolean takes the corner
// x in [4, 10], z in [6, 10] off the square (the cap, its bottom and its top keeping their tags), and
// only the step z = 6 then lies across.
TEST(OppositeCoEdges, CandidatesAreTakenAsTheyAreNow) {
    miltest::StartKernel();
    const GeomUtil util;
    const miltest::Prism square = miltest::MakeBlockPrism();
    const QVCoEdge bottom = Fin(square.bottomEdges[0], square.cap0);
    for (int round = 0; round < 2; ++round) {
        QVTagList out;
        util.FindOppositeCoEdges(bottom, &out, 0, 1, 0);
        EXPECT_EQ(EdgesOf(out), std::vector<int>{square.bottomEdges[2]}) << round;
    }
    ASSERT_TRUE(CutThroughPrism(square.body, 4.0, 11.0, 6.0, 11.0));
    ASSERT_EQ(OuterEdgeBetween(square.cap0, 0, 0, 10, 0), square.bottomEdges[0]) << "the bottom keeps its tag";
    ASSERT_EQ(OuterEdgeBetween(square.cap0, 4, 10, 0, 10), square.bottomEdges[2]) << "the top keeps its tag";
    const int step = OuterEdgeBetween(square.cap0, 10, 6, 4, 6);
    ASSERT_NE(step, 0);
    for (int noSideTest : {0, 1}) {
        QVTagList out;
        util.FindOppositeCoEdges(Fin(square.bottomEdges[0], square.cap0), &out, 0, 1, noSideTest);
        EXPECT_EQ(EdgesOf(out), std::vector<int>{step}) << noSideTest;
    }
}

TEST(OppositeCoEdges, AcrossAFilletFaceInItsParameterSpace) {
    miltest::StartKernel();
    const GeomUtil util;
    // Without the four-sided shortcut the quarter cylinder's straight side finds the other straight
    // side through its parameter plane; the arcs at both ends lie on one side of the perpendicular.
    const miltest::Prism filleted = miltest::MakeFilletedBlock();
    const QVCoEdge a = Fin(filleted.lateralEdges[2], filleted.sides[2]);
    for (int noShortcut : {0, 1}) {
        QVTagList out;
        util.FindOppositeCoEdges(a, &out, 0, noShortcut, 0);
        EXPECT_EQ(EdgesOf(out), std::vector<int>{filleted.lateralEdges[3]}) << noShortcut;
    }
}

TEST(OppositeCoEdges, InnerLoopsOnlyWhenAsked) {
    mdltest::StartKernel();
    const GeomUtil util;
    // The top of a 10 x 10 block pierced by a hole of radius 2: one outer loop and one inner loop.
    const int top = MakePiercedBlockTop();
    ASSERT_NE(top, 0);
    QVTagList outer, inner;
    GetFaceLoopEdges(QVFace(top), &outer, &inner);
    ASSERT_EQ(outer.num_entry(), 4);
    ASSERT_GT(inner.num_entry(), 0);
    const QVCoEdge a(outer[0]);
    const QVPosition m = a.GetMidPos();
    // With the inner loop left out, the side opposite a (its middle mirrored through the axis) is
    // the one result, with or without the shortcut.
    for (int noShortcut : {0, 1}) {
        QVTagList out;
        util.FindOppositeCoEdges(a, &out, 0, noShortcut, 0);
        ASSERT_EQ(out.num_entry(), 1) << noShortcut;
        const QVPosition far = QVCoEdge(out[0]).GetMidPos();
        EXPECT_NEAR(far.x(), -m.x(), 1e-6);
        EXPECT_NEAR(far.y(), -m.y(), 1e-6);
        for (int i = 0; i < inner.num_entry(); ++i) EXPECT_FALSE(out.find(inner[i]));
    }
    // Asked for, the inner co-edges become candidates and the shortcut no longer applies: the
    // opposite side and the hole's circle, which the perpendicular through a's middle crosses.
    QVTagList withInner;
    util.FindOppositeCoEdges(a, &withInner, 1, 0, 0);
    // The circle starts on +x, so its start and middle (-2, 0) lie either side of a's perpendicular.
    ASSERT_EQ(withInner.num_entry(), 2);
    EXPECT_FALSE(inner.find(withInner[0]));
    EXPECT_NEAR(QVCoEdge(withInner[0]).GetMidPos().y(), -m.y(), 1e-6);
    EXPECT_TRUE(inner.find(withInner[1]));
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

TEST(OppositeCoEdges, FromSampledLoopPolylines) {
    miltest::StartKernel();
    const GeomUtil util;
    const miltest::Prism block = miltest::MakeBlockPrism();
    const miltest::Prism l = miltest::MakeLBlock();
    // A U: the slot between x = 3 and x = 7 opens at the top. From the middle of the right side
    // (x = 10) the line z = 5 meets the slot's wall x = 7 first, then x = 3 and the left side x = 0.
    const miltest::Prism u = miltest::MakePrism({miltest::Line(0, 0), miltest::Line(10, 0), miltest::Line(10, 10),
                                                 miltest::Line(7, 10), miltest::Line(7, 3), miltest::Line(3, 3),
                                                 miltest::Line(3, 10), miltest::Line(0, 10)},
                                                4.0, true);
    const unsigned char none[3] = {0, 0, 0};
    const unsigned char nearest[3] = {0, 1, 0};
    const unsigned char ownLoop[3] = {0, 0, 1};
    struct Case {
        const char* what;
        QVCoEdge a;
        const unsigned char* options;
        std::vector<int> edges;
    } cases[] = {
        {"four sides: by shape", Fin(block.bottomEdges[0], block.cap0), none, {block.bottomEdges[2]}},
        {"four sides: own loop sampled", Fin(block.bottomEdges[0], block.cap0), ownLoop, {block.bottomEdges[2]}},
        {"the L's step across its bottom", Fin(l.bottomEdges[0], l.cap0), none, {l.bottomEdges[2]}},
        {"the L's left side across its inner wall", Fin(l.bottomEdges[3], l.cap0), nullptr, {l.bottomEdges[5]}},
        {"every wall across the U", Fin(u.bottomEdges[1], u.cap0), none,
         {u.bottomEdges[3], u.bottomEdges[5], u.bottomEdges[7]}},
        {"only the nearest wall across the U", Fin(u.bottomEdges[1], u.cap0), nearest, {u.bottomEdges[3]}},
        {"the nearest wall from the U's other cap", Fin(u.topEdges[1], u.cap1), nearest, {u.topEdges[3]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVTagList out;
        out.push(77);  // emptied first
        LoopSampleCache cache;
        util.FindOppositeCoEdgesBySampling(c.a, &out, c.options, cache);
        std::vector<int> edges = EdgesOf(out);
        std::vector<int> expected = c.edges;
        std::sort(edges.begin(), edges.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(edges, expected);
    }

    // The cache is filled once per face and serves the face's other co-edges.
    LoopSampleCache cache;
    EXPECT_EQ(cache.IsEmpty(), 1);
    QVTagList first, second;
    util.FindOppositeCoEdgesBySampling(Fin(u.bottomEdges[1], u.cap0), &first, none, cache);
    EXPECT_EQ(cache.IsEmpty(), 0);
    util.FindOppositeCoEdgesBySampling(Fin(u.bottomEdges[0], u.cap0), &second, none, cache);
    EXPECT_EQ(EdgesOf(second), std::vector<int>{u.bottomEdges[4]});
    util.FindOppositeCoEdgesBySampling(Fin(u.bottomEdges[0], u.cap0), nullptr, none, cache);  // no list
    // Handed to the L's cap, the U's samples give way to the L's own.
    QVTagList third;
    util.FindOppositeCoEdgesBySampling(Fin(l.bottomEdges[0], l.cap0), &third, none, cache);
    EXPECT_EQ(EdgesOf(third), std::vector<int>{l.bottomEdges[2]});
    int cachedFace = 0;
    LoopSamples cachedSamples;
    LoopCodes cachedCodes;
    cache.Load(cachedFace, cachedSamples, cachedCodes);
    EXPECT_EQ(cachedFace, l.cap0);

    // Samples, steps and restriction.
    const QVCoEdge a = Fin(l.bottomEdges[0], l.cap0);
    EXPECT_EQ(util.GetLoopSampleStep(a, LoopSamples()), -1.0);  // a planar face
    LoopSamples samples;
    LoopCodes codes;
    SampleLoops(GetLoopsToSample(QVFace(l.cap0), QVLoop(), 1), samples, codes);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].points.size(), 12u);  // six straight sides by their two ends
    EXPECT_EQ(codes[samples[0].loop], 0);
    const LoopSamples dense = ResampleLoops(samples, 1.0);
    EXPECT_EQ(dense[0].points.size(), 12u + 34u);  // 40 long: one point per unit of length added along every side
    EXPECT_EQ(ResampleLoops(samples, -1.0)[0].points.size(), 12u);
    QVTagList list, other;
    list.push(1);
    list.push(2);
    other.push(3);
    RestrictTagList(list, other);
    EXPECT_EQ(list.num_entry(), 2);  // nothing would be left: kept as it was
    other.push(2);
    RestrictTagList(list, other);
    ASSERT_EQ(list.num_entry(), 1);
    EXPECT_EQ(list[0], 2);
}

TEST(OppositeCoEdges, SampledCylinderBetweenItsTwoCircles) {
    mdltest::StartKernel();
    const GeomUtil util;
    int tested = 0;
    for (int f : mdltest::FacesOf(mdltest::ReceiveBody("xt/nut.x_t"))) {
        const QVFace face(f);
        if (GetFaceSurfaceKind(face) != 1) continue;
        QVTagList loops;
        ASSERT_EQ(GetFaceLoops(face, loops), 2);
        const QVCoEdge a(QVLoop(loops[0]).GetFirstCoEdge().GetTag());
        LoopSampleCache cache;
        EXPECT_GT(util.GetLoopSampleStep(a, LoopSamples()), 0.0);
        for (const unsigned char* options : {static_cast<const unsigned char*>(nullptr),
                                             static_cast<const unsigned char*>(reinterpret_cast<const unsigned char*>("\1\1\0"))}) {
            QVTagList out;
            util.FindOppositeCoEdgesBySampling(a, &out, options, cache);
            QVTagList other;
            QVLoop(loops[1]).GetCoEdges(other);
            ASSERT_EQ(out.num_entry(), other.num_entry());
            for (int i = 0; i < other.num_entry(); ++i) EXPECT_TRUE(out.find(other[i]));
        }
        ++tested;
    }
    EXPECT_EQ(tested, 2);
}
