// The blind recognizer's services to its second half and the pocket of a bottom face with a sheet
// copy of itself: kind-1 completion from a rim chain, the parallel-rim test, the cached bottom
// ray, and the sheet pocket's walls, bridging cylinders and rim order.
#include <algorithm>
#include <cmath>

#include "BlindTestSupport.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace blindtest {
namespace {

using SecondHalfServicesTest = BlindTest;

QVTagList ServiceOuterLoop(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    return outer;
}

QVTagList ServiceTags(std::initializer_list<int> tags) {
    QVTagList list;
    for (int t : tags)
        list.push(t);
    return list;
}

// The coedge of the face that borders the other face.
int ServiceBetween(int face, int other) {
    return GetCoEdgeBetweenFaces(QVFace(face), QVFace(other), nullptr).GetTag();
}

McPocketBottomFace ServiceRecord(int face, int hasIsland) {
    return McPocketBottomFace(face, 0, 0, 0, 0, hasIsland, 0, AQVList<int>(), 0, 0, 100);
}

// Completion of a kind-1 candidate from the floor's loop: walls and rim from the chain, the extra
// walls appended to both, the corner edges, and the blends of the floor fillets.
TEST_F(SecondHalfServicesTest, KindOneCandidateIsCompletedFromItsRimChain) {
    struct Case {
        const char* name;
        Shape shape;
        bool extraWall;
        int walls, rim, corners;
        bool blends;
    } cases[] = {{"sharp", Shape::Sharp, false, 4, 4, 4, false},
                 // The outside face ends the rim and touches neither end of it: one corner less.
                 {"sharp, a side face as extra wall", Shape::Sharp, true, 5, 5, 3, false},
                 {"floor fillets", Shape::FloorFillets, false, 8, 8, 8, true}};
    for (const Case& c : cases) {
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (nurbs ? ", B-surface copy" : ""));
            Reset();
            const Part part = MakePart(c.shape, nurbs);
            const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
            const int outside = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(0, 10, 5));
            ASSERT_NE(floor, 0);
            McBlindPocketRecognizer recognizer;
            McPocketRecord candidate;
            candidate.FloorFaces.Add(floor);
            const AQVList<int> extra = c.extraWall ? Ints({outside}) : AQVList<int>();
            recognizer.CompleteKindOneCandidate(&candidate, ServiceOuterLoop(floor), extra);
            EXPECT_EQ(candidate.Kind, 1);
            EXPECT_EQ(candidate.WallFaces.GetCount(), c.walls);
            EXPECT_EQ(candidate.Faces9.GetCount(), c.rim);
            EXPECT_EQ(candidate.CornerEdges.GetCount(), c.corners);
            EXPECT_EQ(candidate.Blends.GetCount() > 0, c.blends);
            if (c.extraWall) {
                EXPECT_EQ(candidate.WallFaces.Find(outside), 1);
                EXPECT_EQ(candidate.Faces9.Find(outside), 1);
            }
            for (int w : PocketWalls(part))
                if (w != 0) {
                    EXPECT_EQ(candidate.WallFaces.Find(w), 1);
                }
        }
    }
    McBlindPocketRecognizer recognizer;
    recognizer.CompleteKindOneCandidate(nullptr, QVTagList(), AQVList<int>()); // no candidate: nothing
}

// The faces of a rim chain: one plane (repeated or not) gives 0; opposite or crossing planes and
// curved faces give 1.
TEST_F(SecondHalfServicesTest, NonParallelRimFaces) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part sharp = MakePart(Shape::Sharp, nurbs);
        const Part round = MakePart(Shape::Round, nurbs);
        const int floor = PlanarFace(sharp, kUp, QVPosition(10, 10, 5));
        const std::vector<int> walls = PocketWalls(sharp); // y = 5, x = 15, y = 15, x = 5
        const QVTagList floorLoop = ServiceOuterLoop(floor);
        ASSERT_GE(floorLoop.num_entry(), 2);
        const int cylinder = CurvedFaces(round).empty() ? 0 : CurvedFaces(round)[0];
        ASSERT_NE(cylinder, 0);
        const int roundFloor = PlanarFace(round, kUp, QVPosition(10, 10, 5));
        struct Case {
            const char* name;
            QVTagList chain;
            int expected;
        } cases[] = {
            {"empty chain", QVTagList(), 0},
            {"one coedge", ServiceTags({floorLoop[0]}), 0},
            {"one plane repeated", ServiceTags({floorLoop[0], floorLoop[1]}), 0},
            {"opposite walls", ServiceTags({ServiceBetween(walls[0], floor), ServiceBetween(walls[2], floor)}), 1},
            {"neighbouring walls", ServiceTags({ServiceBetween(walls[0], floor), ServiceBetween(walls[1], floor)}), 1},
            {"a curved wall", ServiceTags({ServiceBetween(cylinder, roundFloor)}), 1},
        };
        McBlindPocketRecognizer recognizer;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(HasNonParallelRimFaces(recognizer, c.chain), c.expected);
        }
    }
}

// One ray from inside a bottom face along its normal: no hit out of an open pocket, a blocked hit
// under the undercut's ceiling, an unblocked hit farther than the face's diagonal below a tooth;
// answers are cached, a floor around an island fires no ray.
TEST_F(SecondHalfServicesTest, BottomFaceRayIsCastOnceAndCached) {
    const QVVector down(0, 0, -1);
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        Reset();
        const Part sharp = MakePart(Shape::Sharp, nurbs);
        const Part undercut = MakePart(Shape::Undercut, nurbs);
        struct Case {
            const char* name;
            int face;
            int hit, blocked;
        } cases[] = {
            {"open pocket floor", PlanarFace(sharp, kUp, QVPosition(10, 10, 5)), 0, 0},
            {"undercut ceiling", PlanarFace(undercut, down, QVPosition(4, 10, 5)), 1, 1},
        };
        McBlindPocketRecognizer recognizer;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_NE(c.face, 0);
            McPocketBottomFace record = ServiceRecord(c.face, 0);
            EXPECT_EQ(CastBottomFaceRay(recognizer, record), c.hit);
            int stored = -1;
            EXPECT_EQ(g_bottomFaceRayHits.Lookup(c.face, stored), 1);
            EXPECT_EQ(stored, c.hit);
            EXPECT_EQ(g_bottomFaceBlocked.Lookup(c.face, stored), 1);
            EXPECT_EQ(stored, c.blocked);
        }
        // A cached answer is given back as it stands.
        const int floor = cases[0].face;
        g_bottomFaceRayHits.SetAt(floor, 1);
        McPocketBottomFace again = ServiceRecord(floor, 0);
        EXPECT_EQ(CastBottomFaceRay(recognizer, again), 1);
        // A floor around an island is not looked at.
        const int ceiling = PlanarFace(undercut, down, QVPosition(16, 10, 5));
        McPocketBottomFace island = ServiceRecord(ceiling, 1);
        EXPECT_EQ(CastBottomFaceRay(recognizer, island), 0);
        EXPECT_EQ(g_bottomFaceRayHits.Contains(ceiling), 0);
    }
    // A tooth's underside sees the floor 3 below, farther than its own diagonal: hit, not blocked.
    const Part comb = MakeCombPocket(1);
    const int underside = PlanarFace(comb, down, QVPosition(5.5, 6.05, 8));
    ASSERT_NE(underside, 0);
    McBlindPocketRecognizer recognizer;
    McPocketBottomFace record = ServiceRecord(underside, 0);
    EXPECT_EQ(CastBottomFaceRay(recognizer, record), 1);
    int blocked = -1;
    EXPECT_EQ(g_bottomFaceBlocked.Lookup(underside, blocked), 1);
    EXPECT_EQ(blocked, 0);
}

// --- The pocket of a bottom face with a sheet copy of itself --------------------------------------

class SheetPocketTest : public BlindTest {
protected:
    void SetUp() override {
        BlindTest::SetUp();
        ResetMcPocketPipelineState();
        aqv_mcpocket_initialize();
    }
    void TearDown() override {
        for (int i = 0; i < features.GetCount(); ++i)
            delete features[i];
        aqv_mcpocket_terminate(0);
        ResetMcPocketPipelineState();
        BlindTest::TearDown();
    }
    AQVList<QVMcPocketFeature*> features;
};

// The sheet copy of the floor with its maps: each sheet edge to the wall across the floor edge it
// copies (walls whose tag is in `unmapped` left out) and each sheet coedge to that floor coedge.
McPocketBottomFace ServiceSheetRecord(int floor, const std::vector<int>& unmapped) {
    McPocketBottomFace record = ServiceRecord(floor, 0);
    record.Body = CreateFaceSheetBody(QVFace(floor));
    record.MapsSet = 1;
    const QVTagList model = ServiceOuterLoop(floor);
    const QVTagList sheet = ServiceOuterLoop(record.Body.GetFirstFace().GetTag());
    for (int i = 0; i < sheet.num_entry(); ++i) {
        const QVPosition mid = QVCoEdge(sheet[i]).GetMidPos();
        for (int k = 0; k < model.num_entry(); ++k) {
            const QVVector d = QVCoEdge(model[k]).GetMidPos() - mid;
            if (std::sqrt(d % d) > 1e-6)
                continue;
            const int wall = QVCoEdge(model[k]).GetAdjacentFace().GetTag();
            if (std::find(unmapped.begin(), unmapped.end(), wall) == unmapped.end())
                record.Map1.SetAt(QVCoEdge(sheet[i]).GetEdge().GetTag(), wall);
            record.Map4.SetAt(sheet[i], model[k]);
        }
    }
    return record;
}

// The sheet's maps give the walls, the floor and the rim in the sheet's loop order; the pocket
// keeps the sheet body and its sheet flag.
TEST_F(SheetPocketTest, SheetMapsGiveTheWallsAndTheRim) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        McPocketBottomFace record = ServiceSheetRecord(floor, {});
        ASSERT_EQ(record.Map1.GetCount(), 4);
        McBlindPocketRecognizer recognizer;
        AQVList<QVMcPocketFeature*> made = recognizer.BuildSheetPocket(&record);
        features.AddAll(made);
        ASSERT_EQ(made.GetCount(), 1);
        QVMcPocketFeature* p = made[0];
        EXPECT_EQ(p->GetKind(), 1);
        EXPECT_EQ(Items(p->GetFaceList4()), (std::vector<int>{floor}));
        std::vector<int> walls = PocketWalls(part);
        std::sort(walls.begin(), walls.end());
        std::vector<int> got = Items(p->GetFaceList1());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, walls);
        // The rim follows the sheet loop: each rim face borders the next.
        const std::vector<int> rim = Items(p->GetFaceList9());
        ASSERT_EQ(rim.size(), 4u);
        for (std::size_t i = 0; i < rim.size(); ++i)
            EXPECT_NE(ServiceBetween(rim[i], rim[(i + 1) % rim.size()]), 0);
        EXPECT_EQ(p->GetSheetBodyTag(), record.Body.GetTag());
        EXPECT_EQ(p->GetHasFloorSheet(), 1);
    }
    McBlindPocketRecognizer recognizer;
    EXPECT_EQ(recognizer.BuildSheetPocket(nullptr).GetCount(), 0);
}

// Two consecutive rim faces that do not touch get the floor, their common neighbour, between them.
TEST_F(SheetPocketTest, FloorBridgesARimGap) {
    const Part part = MakePart(Shape::Sharp, false);
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    const std::vector<int> walls = PocketWalls(part); // y = 5, x = 15, y = 15, x = 5
    McPocketBottomFace record = ServiceSheetRecord(floor, {walls[1]});
    McBlindPocketRecognizer recognizer;
    McPocketRecord candidate;
    candidate.FloorFaces.Add(floor);
    recognizer.CollectSheetWalls(record, candidate);
    recognizer.OrderSheetRimFaces(record, candidate);
    std::vector<int> rim = Items(candidate.Faces9);
    ASSERT_EQ(rim.size(), 4u);
    // Rotate the rim to start at the wall y = 5 for the comparison.
    std::rotate(rim.begin(), std::find(rim.begin(), rim.end(), walls[0]), rim.end());
    const std::vector<int> forward{walls[0], walls[3], walls[2], floor};
    const std::vector<int> backward{walls[0], floor, walls[2], walls[3]};
    EXPECT_TRUE(rim == forward || rim == backward);
    record.Body.DeleteBody();
}

// Walls that meet no other wall draw the cylinders between them into the walls; cylinders that
// join a wall to nothing of the set, and planes, stay out.
TEST_F(SheetPocketTest, CornerCylindersCloseTheWallRing) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::CornerRadii, nurbs);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        const std::vector<int> walls = PocketWalls(part);
        const std::vector<int> corners = CurvedFaces(part);
        ASSERT_EQ(corners.size(), 4u);
        struct Case {
            const char* name;
            std::vector<int> mapped;
            std::size_t expectedWalls;
        } cases[] = {{"all four walls", walls, 8u}, {"one wall alone", {walls[0]}, 1u}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            McPocketBottomFace record = ServiceRecord(floor, 0);
            McPocketRecord candidate;
            candidate.WallFaces = Ints(c.mapped);
            McBlindPocketRecognizer recognizer;
            recognizer.CloseWallRing(record, candidate);
            EXPECT_EQ(static_cast<std::size_t>(candidate.WallFaces.GetCount()), c.expectedWalls);
            if (c.expectedWalls == 8u) {
                for (int corner : corners)
                    EXPECT_EQ(candidate.WallFaces.Find(corner), 1);
            }
        }
    }
}

} // namespace
} // namespace blindtest

namespace blindtest {
namespace {

// The edge along the largest fillet beside a face: of the slot wall's two equal corner fillets
// the later in loop order; none for a wall without fillets.
TEST_F(SecondHalfServicesTest, LargestFilletEdgeDirection) {
    ResetMcPocketPipelineState();
    aqv_mcpocket_initialize();
    for (bool rounded : {false, true}) {
        SCOPED_TRACE(rounded ? "rounded corners" : "sharp corners");
        const Part part = rounded ? MakeRoundedSlot(false) : MakeOpenSlot(false);
        McPocketRecognitionContext context;
        for (int f : part.faces) {
            CflFeature* blend = nullptr;
            context.GetFaceCflFeature(f, blend);
        }
        const int wall = PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 5, 5));
        QVUnitVector direction;
        EXPECT_EQ(GetLargestFilletEdgeDirection(QVFace(wall), direction), rounded ? 1 : 0);
        if (!rounded)
            continue;
        EXPECT_NE(parallel(direction, kUp), 0);
        // The last fillet met around the wall's outer loop borders the coedge that gives it.
        int last = 0;
        const QVTagList loop = ServiceOuterLoop(wall);
        for (int i = 0; i < loop.num_entry(); ++i) {
            const int across = QVCoEdge(loop[i]).GetAdjacentFace().GetTag();
            if (GetMcPocketCflFaceAttribute(across) && GetMcPocketCflFaceAttribute(across)->GetFeature())
                last = loop[i];
        }
        ASSERT_NE(last, 0);
        const QVVector along = GetCoEdgeEndPos(QVCoEdge(last)) - GetCoEdgeStartPos(QVCoEdge(last));
        EXPECT_GT(along % direction, 0.0);
        aqv_mcpocket_terminate(part.body);
        aqv_mcpocket_initialize();
    }
    aqv_mcpocket_terminate(0);
    ResetMcPocketPipelineState();
}

} // namespace
} // namespace blindtest
