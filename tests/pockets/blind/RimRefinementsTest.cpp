// Rim refinements of the pocket record: walls square on the floor, the sharp-rim test, adopting
// collected rim faces, and faces imprinted on a face's outline.
#include <algorithm>

#include "BlindTestSupport.h"
#include "ChainTestSupport.h"
#include "MIL/para/MDL/QVBody.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"

namespace blindtest {
namespace {

using RimRefinementsTest = BlindTest;

AQVList<int> FloorLoop(int floor) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(floor), &outer, nullptr);
    AQVList<int> out;
    for (int i = 0; i < outer.num_entry(); ++i)
        out.Add(outer[i]);
    return out;
}

QVTagList TagsOf(const AQVList<int>& list) {
    QVTagList out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.PushUnique(list[i]);
    return out;
}

TEST_F(RimRefinementsTest, WallsSquareOnTheFloorAndSharpRims) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part sharp = MakePart(Shape::Sharp, nurbs);
        const int floor = FloorAtFive(sharp);
        const std::vector<int> walls = PocketWalls(sharp);
        McPocketRecord record;
        EXPECT_EQ(IsWallPerpendicularToFloor(record, QVFace(walls[0])), 0) << "no floor face";
        record.FloorFaces = Ints({floor});
        EXPECT_EQ(IsWallPerpendicularToFloor(record, QVFace(walls[0])), 1);
        EXPECT_EQ(IsWallPerpendicularToFloor(record, QVFace(floor)), 0) << "parallel to the floor";
        EXPECT_EQ(IsWallPerpendicularToFloor(record, QVFace()), 0);
        const Part round = MakePart(Shape::Round, nurbs);
        EXPECT_EQ(IsWallPerpendicularToFloor(record, QVFace(CurvedFaces(round)[0])), 0) << "not a plane";

        // The sharp floor's loop is all concave: a blended kind-1 record with walls may carry
        // chamfered rim walls; a rounded floor edge, or a record that is not such, may not.
        const QVTagList sharpLoop = TagsOf(FloorLoop(floor));
        const Part rounded = MakePart(Shape::FloorFillets, nurbs);
        const QVTagList roundedLoop = TagsOf(FloorLoop(FloorAtFive(rounded)));
        struct Case {
            const char* name;
            int kind, blends, wallLess;
            const QVTagList* loop;
            int expected;
        } cases[] = {{"sharp rim", 1, 1, 0, &sharpLoop, 1},
                     {"smooth rim", 1, 1, 0, &roundedLoop, 0},
                     {"no blends met", 1, 0, 0, &sharpLoop, 0},
                     {"without walls", 1, 1, 1, &sharpLoop, 0},
                     {"kind 4", 4, 1, 0, &sharpLoop, 0}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            McPocketRecord r;
            r.Kind = c.kind;
            r.AuxFlag3 = c.blends;
            r.IsOpen = c.wallLess;
            EXPECT_EQ(IsSharpRimBoundary(r, *c.loop), c.expected);
            // The candidate filling asks the same of its candidate before adding chamfered walls.
            McBlindPocketRecognizer recognizer;
            EXPECT_EQ(recognizer.IsStraightBlendedRim(&r, *c.loop), c.expected);
        }
        EXPECT_EQ(McBlindPocketRecognizer().IsStraightBlendedRim(nullptr, sharpLoop), 0);
        McPocketRecord r;
        r.Kind = 1;
        r.AuxFlag3 = 1;
        EXPECT_EQ(IsSharpRimBoundary(r, QVTagList()), 0);
    }
}

// The faces around the floor's loop: the walls already in the side list are collected; a new wall
// square on the floor joins only when every current side face was collected.
TEST_F(RimRefinementsTest, CollectedRimFacesAreAdoptedWhole) {
    const Part sharp = MakePart(Shape::Sharp, false);
    const int floor = FloorAtFive(sharp);
    const std::vector<int> walls = PocketWalls(sharp);
    McPocketRecord record;
    record.FloorFaces = Ints({floor});
    record.Faces9 = Ints({walls[0], walls[1], walls[2]});
    AQVList<int> collected;
    AQVList<int> found;
    const AQVList<int> loop = FloorLoop(floor);
    CollectRimFacesAroundLoop(record, QVCoEdge(loop[0]), collected, found);
    // The floor's edges are concave: the fourth wall is no convex neighbour and stays out.
    std::vector<int> got = Items(collected);
    std::sort(got.begin(), got.end());
    std::vector<int> want = {walls[0], walls[1], walls[2]};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(found.GetCount(), 0);

    // Adoption: the new wall joins Faces3 and the collected faces become the side faces.
    AdoptRimFaces(record, Ints({walls[3]}), Ints({walls[0], walls[1], walls[2], walls[3]}));
    EXPECT_EQ(Items(record.Faces3), std::vector<int>{walls[3]});
    EXPECT_EQ(Items(record.Faces9), (std::vector<int>{walls[0], walls[1], walls[2], walls[3]}));
    // A side face missing from the collected faces leaves the record as it is.
    McPocketRecord other;
    other.Faces9 = Ints({walls[0], walls[1]});
    AdoptRimFaces(other, Ints({walls[3]}), Ints({walls[0], walls[3]}));
    EXPECT_EQ(other.Faces3.GetCount(), 0);
    EXPECT_EQ(Items(other.Faces9), (std::vector<int>{walls[0], walls[1]}));
    AdoptRimFaces(other, AQVList<int>(), Ints({walls[0], walls[1]}));
    EXPECT_EQ(other.Faces3.GetCount(), 0);
}

// A wall of another part crossing the pocket floor from edge to edge cuts its outline in two;
// faces that do not reach the outline leave it whole.
TEST_F(RimRefinementsTest, FacesSplittingAFaceOutline) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part sharp = MakePart(Shape::Sharp, nurbs);
        const int floor = FloorAtFive(sharp);
        ASSERT_NE(floor, 0);
        // The holes [3, 8] x [5, 15] and [12, 17] x [5, 15]: the first hole's wall x = 8 runs
        // across the floor [5, 15]^2 from y = 5 to y = 15.
        const Part holes = MakeThroughOpening(Opening::TwoHoles, nurbs);
        const int cutter = PlanarFace(holes, QVVector(-1, 0, 0), QVPosition(8, 10, 5));
        ASSERT_NE(cutter, 0);
        EXPECT_EQ(DoFacesSplitFaceOutline(Ints({cutter}), QVFace(floor)), 1);
        const int top = PlanarFace(sharp, kUp, QVPosition(2, 2, 10));
        EXPECT_EQ(DoFacesSplitFaceOutline(Ints({top}), QVFace(floor)), 0) << "parallel, apart";
        EXPECT_EQ(DoFacesSplitFaceOutline(AQVList<int>(), QVFace(floor)), 0);
        EXPECT_EQ(DoFacesSplitFaceOutline(Ints({cutter}), QVFace()), 0);
        QVBody sheet = MakeReversedFaceSheet(QVFace(floor));
        ASSERT_FALSE(sheet.IsNull());
        EXPECT_NE(parallel(sheet.GetFirstFace().GetPlaneNormal(), kUp), 0);
        EXPECT_EQ(HasSlitInnerLoop(sheet), 0);
        sheet.DeleteBody();
    }
}

} // namespace
} // namespace blindtest
