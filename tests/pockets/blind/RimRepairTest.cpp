// Rim repair of pocket candidates: the insertion rule, blend faces that leave the rim, gaps that
// are or are not closed, and the end-face test of floor blends.
#include "BlindTestSupport.h"
#include "PocketFixtures.h"
#include "modelutil/TopologyAccessors.h"

namespace blindtest {
namespace {

using RimRepairTest = BlindTest;

TEST_F(RimRepairTest, InsertionRule) {
    struct Case {
        int a;
        int b;
        std::vector<int> rim;
    };
    const Case cases[] = {
        {1, 2, {1, 8, 9, 2, 3, 4}},                             // neighbours: from the larger position on
        {2, 1, {1, 8, 9, 2, 3, 4}}, {4, 1, {1, 2, 3, 4, 8, 9}}, // last and first: appended
        {7, 4, {1, 2, 3, 4, 8, 9}},                             // a face missing from the rim counts as first
        {1, 3, {1, 2, 3, 4}},                                   // neither: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
        AQVList<int> rim = Ints({1, 2, 3, 4});
        InsertFacesBetween(rim, c.a, c.b, Ints({8, 9}));
        EXPECT_EQ(Items(rim), c.rim);
    }
}

TEST_F(RimRepairTest, BlendFacesBetweenOneFaceLeaveTheRim) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::CornerRadii, nurbs);
        const std::vector<int> walls = PocketWalls(part);
        int round = 0;
        for (int r : CurvedFaces(part))
            if (GetSharedEdges(QVFace(walls[0]), QVFace(r)).num_entry() &&
                GetSharedEdges(QVFace(walls[1]), QVFace(r)).num_entry())
                round = r;
        ASSERT_NE(round, 0);
        struct Case {
            const char* name;
            std::vector<int> rim;
            std::vector<int> after;
            bool removed;
        };
        const Case cases[] = {
            // A cylindrical round between two walls that do not meet stays.
            {"between walls",
             {walls[0], round, walls[1], walls[2], walls[3]},
             {walls[0], round, walls[1], walls[2], walls[3]},
             false},
            // Both neighbours the same face: removed, and the repeated wall collapses.
            {"same neighbours", {walls[0], round, walls[0], walls[1]}, {walls[0], walls[1]}, true},
            // In a rim of two faces that alone does not remove it.
            {"rim of two", {walls[0], round}, {walls[0], round}, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            McPocketRecord candidate;
            candidate.FloorFaces = Ints({PlanarFace(part, kUp, QVPosition(10, 10, 5))});
            candidate.Faces9 = Ints(c.rim);
            candidate.WallFaces = Ints(c.rim);
            McBlindPocketRecognizer recognizer;
            recognizer.RemoveRimBlendFaces(&candidate);
            EXPECT_EQ(Items(candidate.Faces9), c.after);
            EXPECT_EQ(candidate.WallFaces.Find(round) == 0, c.removed);
            EXPECT_EQ(candidate.Blends.GetCount(), c.removed ? 1 : 0);
        }
    }
}

TEST_F(RimRepairTest, RimsWithoutGapsOrManyEdgedCornersStayAsTheyAre) {
    const Part part = MakePart(Shape::Sharp, false);
    const std::vector<int> walls = PocketWalls(part);
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    McPocketRecord candidate;
    candidate.Kind = 1;
    candidate.AuxFlag3 = 1; // blended rim: the gap steps run, but every pair meets at an edge
    candidate.FloorFaces = Ints({floor});
    candidate.Faces9 = Ints(walls);
    candidate.WallFaces = Ints(walls);
    QVTagList outer;
    GetFaceLoopEdges(QVFace(floor), &outer, nullptr);
    AQVList<int> coedges;
    for (int i = 0; i < outer.num_entry(); ++i)
        coedges.Add(outer[i]);
    McBlindPocketRecognizer recognizer;
    recognizer.RepairRim(&candidate, coedges);
    EXPECT_EQ(Items(candidate.Faces9), walls);
    EXPECT_EQ(Items(candidate.WallFaces), walls);
    EXPECT_EQ(candidate.Faces3.GetCount(), 0);

    // An irregular rim is not touched at all.
    McPocketRecord irregular;
    irregular.AuxFlag4 = 1;
    irregular.FloorFaces = Ints({floor});
    irregular.Faces9 = Ints({walls[0], walls[2]});
    recognizer.RepairRim(&irregular, coedges);
    EXPECT_EQ(Items(irregular.Faces9), (std::vector<int>{walls[0], walls[2]}));
}

TEST_F(RimRepairTest, CornerRoundsOfARoundedPocketJoinTheRimBetweenTheirWalls) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::FloorFillets, nurbs);
        const std::vector<int> walls = PocketWalls(part);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        McPocketRecord candidate;
        candidate.Kind = 1;
        candidate.AuxFlag3 = 1;
        candidate.FloorFaces = Ints({floor});
        candidate.Faces9 = Ints(walls);
        candidate.WallFaces = Ints(walls);
        QVTagList outer;
        GetFaceLoopEdges(QVFace(floor), &outer, nullptr);
        AQVList<int> coedges;
        for (int i = 0; i < outer.num_entry(); ++i)
            coedges.Add(outer[i]);
        McBlindPocketRecognizer recognizer;
        recognizer.RepairRim(&candidate, coedges);
        // Wall, round, wall, ...: the round between the last and the first wall is appended.
        const std::vector<int> rim = Items(candidate.Faces9);
        ASSERT_EQ(rim.size(), 8u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(rim[2 * i], walls[i]);
            const int round = rim[2 * i + 1];
            EXPECT_NE(GetFaceSurfaceKind(QVFace(round)), 0);
            EXPECT_GT(GetSharedEdges(QVFace(round), QVFace(walls[i])).num_entry(), 0);
            EXPECT_GT(GetSharedEdges(QVFace(round), QVFace(walls[(i + 1) % 4])).num_entry(), 0);
            EXPECT_TRUE(candidate.WallFaces.Find(round));
        }
        EXPECT_EQ(candidate.WallFaces.GetCount(), 8);
        EXPECT_EQ(candidate.Faces3.GetCount(), 0);
    }
}

TEST_F(RimRepairTest, EndFaceOfAConvexBlendIsTakenWithoutIntersectionTest) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    ASSERT_FALSE(part.blends.empty());
    McBlindPocketRecognizer recognizer;
    CflFeature* chamfer = nullptr;
    ASSERT_EQ(recognizer.GetContext().GetFaceCflFeature(part.blends[0], chamfer), 1);
    McPocketRecord candidate;
    candidate.FloorFaces = Ints({part.floor});
    candidate.Faces9 = Ints({part.walls[0], part.walls[1]});
    AQVList<int> one = Ints({part.walls[0], part.top});
    EXPECT_EQ(recognizer.CheckBlendEndFace(&candidate, chamfer, part.walls[0], part.walls[1], one), 1);
    EXPECT_EQ(Items(one), (std::vector<int>{part.top}));
    AQVList<int> two = Ints({part.top, part.walls[2]});
    EXPECT_EQ(recognizer.CheckBlendEndFace(&candidate, chamfer, part.walls[0], part.walls[1], two), 0);
}

} // namespace
} // namespace blindtest
