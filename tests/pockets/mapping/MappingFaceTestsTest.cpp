// The face, edge, depth and opposing-face tests of the later mapping phases, and the tie of a
// protrusion's highest faces, on pocket parts made with OCCT (each also with every face a
// B-surface).
#include <gtest/gtest.h>

#include <vector>

#include "BlindFixtures.h"
#include "PocketTestSupport.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/pipeline/McPocketPipeline.h"

using blindtest::Part;
using blindtest::PlanarFace;
using pockettest::Ints;
using pockettest::Items;

namespace {

class MappingFaceTests : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

int EdgeBetween(int a, int b) {
    const QVCoEdge c = GetCoEdgeBetweenFaces(QVFace(a), QVFace(b), nullptr);
    return c.IsNull() ? 0 : c.GetEdge().GetTag();
}

} // namespace

// Opposed and parallel planes among the pocket walls (y = 5, x = 15, y = 15, x = 5), the floor and
// a round face; a face is never its own partner.
TEST_P(MappingFaceTests, OpposedAndParallelFacesTable) {
    const Part part = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const Part round = blindtest::MakePart(blindtest::Shape::Round, GetParam());
    const std::vector<int> w = blindtest::PocketWalls(part);
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    const std::vector<int> curved = blindtest::CurvedFaces(round);
    ASSERT_EQ(w.size(), 4u);
    ASSERT_FALSE(curved.empty());

    struct Case {
        const char* name;
        int face;
        AQVList<int> list;
        int opposed;
        int nonPlanarOrParallel;
    };
    const Case cases[] = {
        {"opposite wall", w[0], Ints({w[1], w[2]}), 1, 1},
        {"itself only", w[0], Ints({w[0], w[1]}), 0, 1},
        {"square walls", w[0], Ints({w[1], w[3]}), 0, 0},
        {"floor over walls", floor, Ints({w[0], w[1], w[2], w[3]}), 0, 0},
        {"round face", curved[0], Ints({w[0], w[2]}), 0, 1},
        {"empty list", w[0], Ints({}), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CMfgMcPocketMapper::FaceHasOpposedPlanarFace(c.face, c.list), c.opposed);
        EXPECT_EQ(CMfgMcPocketMapper::FaceNonPlanarOrParallelInList(c.face, c.list), c.nonPlanarOrParallel);
    }
}

// Concave edges and neighbours of the floor, the edges at a face set (two in a row removed), an
// edge square to a face, concave edges towards virtual side faces (a smooth concave edge to a
// fillet does not count) and the side neighbours of an end face.
TEST_P(MappingFaceTests, ConcaveEdgesNeighboursAndVirtualSides) {
    const bool nurbs = GetParam();
    const Part part = blindtest::MakePart(blindtest::Shape::Sharp, nurbs);
    const std::vector<int> w = blindtest::PocketWalls(part);
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    const int top = PlanarFace(part, blindtest::kUp, QVPosition(1, 1, 10));
    ASSERT_NE(floor, 0);
    ASSERT_NE(top, 0);

    AQVList<int> concave;
    CMfgMcPocketMapper::CollectConcaveEdgesOfFaces(Ints({floor}), Ints({}), concave);
    EXPECT_EQ(concave.GetCount(), 4);
    AQVList<int> neighbours;
    CMfgMcPocketMapper::CollectConcaveNeighboursInList(Ints({floor}), Ints({w[2], top, w[0]}), neighbours);
    EXPECT_EQ(neighbours.GetCount(), 2);
    EXPECT_TRUE(neighbours.Find(w[0]) && neighbours.Find(w[2]));

    // The floor edges to y = 5 and x = 15 both touch y = 5 or x = 15; the edge between x = 15
    // and the top does too, the edge between y = 15 and x = 5 does not.
    AQVList<int> edges = Ints({EdgeBetween(floor, w[0]), EdgeBetween(floor, w[1]), EdgeBetween(w[2], w[3]),
                               EdgeBetween(w[1], top)});
    const int kept = edges[2];
    CMfgMcPocketMapper::RemoveEdgesAtFaces(Ints({w[0], w[1]}), edges);
    EXPECT_EQ(Items(edges), (std::vector<int>{kept}));

    // The vertical corner edge runs along the floor's normal; the floor edges lie square to it.
    EXPECT_EQ(CMfgMcPocketMapper::AnyEdgePerpendicularToFace(floor, Ints({EdgeBetween(w[2], w[3])})), 0);
    EXPECT_EQ(CMfgMcPocketMapper::AnyEdgePerpendicularToFace(floor, Ints({EdgeBetween(floor, w[0])})), 1);

    CMfgMcPocketInfo record;
    record.m_vsfFaces = Ints({w[0]});
    EXPECT_EQ(CMfgMcPocketMapper::FaceHasConcaveEdgeToVsf(floor, &record), 1);
    EXPECT_EQ(CMfgMcPocketMapper::FaceHasConcaveEdgeToVsf(top, &record), 0);
    record.m_vsfFaces.RemoveAll();
    record.m_auxVirtualFaces = Ints({w[1]});
    EXPECT_EQ(CMfgMcPocketMapper::FaceHasConcaveEdgeToVsf(floor, &record), 1);

    const Part filleted = blindtest::MakePart(blindtest::Shape::FloorFillets, nurbs);
    const int filletedFloor = PlanarFace(filleted, blindtest::kUp, QVPosition(10, 10, 5));
    ASSERT_NE(filletedFloor, 0);
    CMfgMcPocketInfo blended;
    for (int f : blindtest::CurvedFaces(filleted))
        blended.m_vsfFaces.Add(f);
    EXPECT_EQ(CMfgMcPocketMapper::FaceHasConcaveEdgeToVsf(filletedFloor, &blended), 0);

    // Around the end face x = 15 (its normal across the axis z): floor, y = 5, y = 15 and top,
    // less the ring.
    CMfgMcPocketInfo ends;
    ends.m_axis[2] = 1.0;
    ends.m_sefFaces = Ints({w[1], floor});
    ends.m_ninthFaces = Ints({w[0]});
    AQVList<int> around;
    CMfgMcPocketMapper::CollectSefSideNeighbours(&ends, around);
    EXPECT_EQ(around.GetCount(), 3);
    EXPECT_FALSE(around.Find(w[0]));
    EXPECT_TRUE(around.Find(floor) && around.Find(w[2]) && around.Find(top));
}

// A face moved across the plane of another face meets it; moved along a parallel plane it does not.
TEST_P(MappingFaceTests, TranslatedFaceMeetsFaceTable) {
    const Part part = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const std::vector<int> w = blindtest::PocketWalls(part);
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    const int top = PlanarFace(part, blindtest::kUp, QVPosition(1, 1, 10));
    struct Case {
        const char* name;
        int p, q;
        QVVector v;
        int meets;
    };
    const Case cases[] = {
        {"wall moved down across the floor", floor, w[0], QVVector(0, 5, -2), 1},
        {"floor moved up under the top", top, floor, QVVector(0, 0, 2), 0},
        {"null face", 0, floor, QVVector(0, 0, 2), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CMfgMcPocketMapper::TranslatedFaceMeetsFace(c.p, c.q, c.v), c.meets);
    }
}

// The depth test of a floor against its walls: every wall must meet the floor at the record's
// depth below the bottom reference point along the floor's normal.
TEST_P(MappingFaceTests, WallsMeetTheFloorAtDepthTable) {
    const Part part = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const std::vector<int> w = blindtest::PocketWalls(part);
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    const int top = PlanarFace(part, blindtest::kUp, QVPosition(1, 1, 10));
    struct Case {
        const char* name;
        AQVList<int> walls;
        double depth;
        int meets;
    };
    const Case cases[] = {
        {"four walls at depth 5", Ints({w[0], w[1], w[2], w[3]}), 5.0, 1},
        {"depth off by 2e-8", Ints({w[0], w[1]}), 5.0 + 2e-8, 0},
        {"a face that is no neighbour", Ints({w[0], top}), 5.0, 0},
        {"no walls", Ints({}), 5.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgMcPocketInfo record;
        record.m_bottomCentroid = QVPosition(10, 10, 0);
        record.m_maxDepth = c.depth;
        EXPECT_EQ(record.FacesMeetAtDepthAcrossBlends(floor, c.walls), c.meets);
    }
    CMfgMcPocketInfo record;
    EXPECT_EQ(record.FacesMeetAtDepthAcrossBlends(0, Ints({w[0]})), 0);
}

// The tie of a protrusion's highest planar faces above its first FaceIds6 face: the tee slot's two
// top faces stand at one height, the boss on the left top stands above them.
TEST_P(MappingFaceTests, TiedTopFacesTable) {
    const Part part = blindtest::MakeTeeSlot(GetParam());
    const Part round = blindtest::MakePart(blindtest::Shape::Round, GetParam());
    const int base = PlanarFace(part, QVVector(0, 0, -1), QVPosition(1, 1, 0));
    const int left = PlanarFace(part, blindtest::kUp, QVPosition(1, 15, 10));
    const int right = PlanarFace(part, blindtest::kUp, QVPosition(19, 15, 10));
    const int boss = PlanarFace(part, blindtest::kUp, QVPosition(3, 3, 12));
    ASSERT_NE(base, 0);
    ASSERT_NE(left, 0);
    ASSERT_NE(right, 0);
    ASSERT_NE(left, right);
    ASSERT_NE(boss, 0);
    const int cylinder = blindtest::CurvedFaces(round).front();

    struct Case {
        const char* name;
        int volume;
        AQVList<int> ids6;
        AQVList<int> ids5;
        int tied;
    };
    const Case cases[] = {
        {"two faces at the top", 2, Ints({base}), Ints({left, right}), 1},
        {"one face above the rest", 2, Ints({base}), Ints({left, boss}), 0},
        {"lower faces tie, one is highest", 2, Ints({base}), Ints({boss, left, right}), 0},
        {"a depression", 1, Ints({base}), Ints({left, right}), 0},
        {"round first base face", 2, Ints({cylinder, base}), Ints({left, right}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgMcPocketInfo record;
        record.m_volumeType = c.volume;
        record.m_axis[2] = 1.0;
        record.m_faceIds6 = c.ids6;
        record.m_faceIds5 = c.ids5;
        CMfgMcPocketMapper::MarkTiedTopFaces(&record);
        EXPECT_EQ(record.m_tiedTopFaces, c.tied);
    }
}

// A record's single SEF whose inner loop (the pocket rim) meets its first CSF: the closed
// pocket's top; not the open pocket's top, whose rim is part of its outer loop, not two SEFs, not
// a face without an inner loop.
TEST_P(MappingFaceTests, SingleEndFaceRimMeetsTheWallTable) {
    const Part closed = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const Part open = blindtest::MakePart(blindtest::Shape::Open, GetParam());
    const int top = PlanarFace(closed, blindtest::kUp, QVPosition(2, 2, 10));
    const int bottom = PlanarFace(closed, blindtest::kDown, QVPosition(10, 10, 0));
    const int wall = blindtest::PocketWalls(closed)[0];
    const int floor = PlanarFace(closed, blindtest::kUp, QVPosition(10, 10, 5));
    const int openTop = PlanarFace(open, blindtest::kUp, QVPosition(2, 2, 10));
    const int openWall = blindtest::PocketWalls(open)[0];
    ASSERT_TRUE(top && bottom && wall && floor && openTop && openWall);

    struct Case {
        const char* name;
        AQVList<int> sefs;
        AQVList<int> csfs;
        int expected;
    };
    const Case cases[] = {
        {"closed pocket top", Ints({top}), Ints({wall}), 1},
        {"open pocket top", Ints({openTop}), Ints({openWall}), 0},
        {"two end faces", Ints({top, bottom}), Ints({wall}), 0},
        {"no inner loop", Ints({bottom}), Ints({wall}), 0},
        {"floor first among the walls", Ints({top}), Ints({floor, wall}), 0},
        {"no walls", Ints({top}), Ints({}), 0},
    };
    for (const Case& c : cases) {
        CMfgMcPocketInfo record;
        record.m_sefFaces = c.sefs;
        record.m_csfFaces = c.csfs;
        EXPECT_EQ(CMfgMcPocketMapper::SingleSefBlendsIntoCsfInnerLoop(&record), c.expected) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, MappingFaceTests, ::testing::Values(false, true));

// How an arc's points join a profile segment's start p, end q and mid r: at the end they share,
// the segment grows over the arc's other end when that lies farther out, and the mid point moves
// to the arc's when the segment's angle at r is acute (r = (5, 10) over the chord (0, 0)-(10, 0)).
TEST(ArcSegmentPoints, MergeTable) {
    struct Case {
        const char* name;
        QVPosition arc[3];
        QVPosition p, q, r;
        QVPosition p2, q2, r2;
    };
    const QVPosition o(0, 0, 0), a(10, 0, 0), m(5, 10, 0);
    const Case cases[] = {
        {"arc continues past the start",
         {QVPosition(0, 0, 0), QVPosition(-4, 0, 0), QVPosition(-2, -1, 0)}, o, a, m,
         QVPosition(-4, 0, 0), a, QVPosition(-2, -1, 0)},
        {"arc ends at the start, reversed",
         {QVPosition(-4, 0, 0), QVPosition(0, 0, 0), QVPosition(-2, -1, 0)}, o, a, m,
         QVPosition(-4, 0, 0), a, QVPosition(-2, -1, 0)},
        {"arc continues past the end",
         {QVPosition(10, 0, 0), QVPosition(14, 0, 0), QVPosition(12, 1, 0)}, o, a, m,
         o, QVPosition(14, 0, 0), QVPosition(12, 1, 0)},
        {"arc folds back inside",
         {QVPosition(10, 0, 0), QVPosition(8, 0, 0), QVPosition(9, 1, 0)}, o, a, m,
         o, a, QVPosition(9, 1, 0)},
        {"obtuse angle at the mid keeps it",
         {QVPosition(10, 0, 0), QVPosition(14, 0, 0), QVPosition(12, 1, 0)}, o, a, QVPosition(5, 0, 0),
         o, QVPosition(14, 0, 0), QVPosition(5, 0, 0)},
        {"no shared end",
         {QVPosition(20, 0, 0), QVPosition(24, 0, 0), QVPosition(22, 1, 0)}, o, a, m, o, a, m},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVPosition p = c.p, q = c.q, r = c.r;
        CMfgMcPocketMapper::MergeArcIntoSegmentPoints(c.arc, p, q, r);
        EXPECT_LT(p.distance(c.p2), 1e-12);
        EXPECT_LT(q.distance(c.q2), 1e-12);
        EXPECT_LT(r.distance(c.r2), 1e-12);
    }
    CMfgMcPocketInfo record;
    record.m_topCentroid = QVPosition(1, 2, 3);
    record.m_bottomCentroid = QVPosition(1, 2, 3);
    EXPECT_EQ(CMfgMcPocketMapper::ProfileCentroidsCoincide(&record), 1);
    EXPECT_EQ(CMfgMcPocketMapper::PositionEqualsTopCentroid(QVPosition(1, 2, 3), &record), 1);
    record.m_bottomCentroid = QVPosition(1, 2, 0);
    EXPECT_EQ(CMfgMcPocketMapper::ProfileCentroidsCoincide(&record), 0);
    EXPECT_EQ(CMfgMcPocketMapper::ProfileCentroidsCoincide(nullptr), 0);
    EXPECT_EQ(CMfgMcPocketMapper::PositionEqualsTopCentroid(QVPosition(1, 2, 3), nullptr), 0);
}
