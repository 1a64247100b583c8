// Bottom-face analysis and the wall climb of each floor edge, on the blind-pocket parts and their
// B-surface copies: which faces become bottom faces (with their records), floor faces or
// phase-two faces, what the climb records, and the overhang test of through-slot runs.
#include <climits>

#include "BlindTestSupport.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "pockets/blind/McBlindBottomFaceTests.h"

namespace blindtest {
namespace {

using BottomFaceAnalysisTest = BlindTest;

// Two recognizers take part: one runs the steps, the other only collects their results. The
// settings reach the running one alone; the collecting one is built with defaults.
struct Analysis {
    McBlindPocketRecognizer recognizer;
    McBlindPocketRecognizer work;

    explicit Analysis(const McPocketRecognitionSettings& settings) : recognizer(settings) {}
    // The collected list holds plain pointers, so the records are freed here. This also covers a
    // failed ASSERT, which returns from the test early.
    ~Analysis() { recognizer.DeleteBottomFaces(work.m_bottomFaces); }

    // The candidate filter runs first, as in a real run, so a face it drops, such as a cylinder
    // without the C-axis setting, never reaches the analysis. The order of the faces is kept.
    void Run(const std::vector<int>& faces) {
        AQVList<int> input = Ints(faces);
        AQVList<int> candidates;
        recognizer.FindCandidateBottomFaces(input, candidates);
        recognizer.AnalyseBottomFaces(candidates, work);
    }
    // Returns null when the face got no record. The pointer stays owned by the work lists and dies
    // with this object.
    McPocketBottomFace* Record(int face) {
        for (int i = 0; i < work.m_bottomFaces.GetCount(); ++i)
            if (work.m_bottomFaces[i]->Face.GetTag() == face)
                return work.m_bottomFaces[i];
        return nullptr;
    }
};

// The cases fill this struct by position, so the order of the fields matters. A face is named by
// normal and position because its tag differs from part to part.
struct BottomCase {
    QVVector normal;
    QVPosition at; // a position in the bottom face's box
    // Edges with a wall to climb and edges without one are counted apart: the open pocket's floor
    // has four edges, given as 3 and 1.
    int edges;
    int open;
    int island;
    int blendWall;
    QVVector topNormal; // the face above the walls
    QVPosition topAt;
};

struct ShapeCase {
    const char* name;
    Shape shape;
    std::vector<BottomCase> bottoms;
    int phaseTwo;
    int floors; // floor faces, all of them also core floor faces
};

TEST_F(BottomFaceAnalysisTest, PartsGiveTheirBottomFloorAndPhaseTwoFaces) {
    // Reads as: facing up at z = 5, four walled edges, none open, no island, no blend wall, and
    // the block's top at z = 10 above the walls. The next cases change single fields of it.
    const BottomCase floor{kUp, QVPosition(10, 10, 5), 4, 0, 0, 0, kUp, QVPosition(1, 1, 10)};
    BottomCase island = floor;
    island.island = 1;
    BottomCase blended = floor;
    blended.edges = 8; // four straight floor edges and the four arcs of the corner rounds
    blended.blendWall = 1;
    BottomCase round = floor;
    round.edges = 1;
    const BottomCase openFloor{kUp, QVPosition(10, 10, 5), 3, 1, 0, 0, kUp, QVPosition(1, 1, 10)};
    // Seen from the open side, the wall opposite the opening is the floor of a pocket too.
    const BottomCase openWall{QVVector(0, 1, 0), QVPosition(10, 5, 7), 3, 1, 0, 0,
                              QVVector(0, 1, 0), QVPosition(1, 20, 1)};
    // The walls of the lower floor end at the upper floor, so the face above is the step at z = 5
    // and not the block's top at z = 10.
    const BottomCase lower{kUp, QVPosition(10, 10, 2), 4, 0, 0, 0, kUp, QVPosition(6, 6, 5)};
    // The last two numbers account for the remaining planes. The sharp part has 11 faces: 1 bottom
    // face, the block's 6 outer faces for phase two and 4 walls as floor faces. The round part has
    // no floor faces because its one wall is a cylinder, which is no candidate under the default
    // settings.
    const ShapeCase cases[] = {
        {"sharp", Shape::Sharp, {floor}, 6, 4},
        {"floor fillets", Shape::FloorFillets, {floor}, 6, 4},
        {"corner radii", Shape::CornerRadii, {blended}, 6, 4},
        {"boss", Shape::Boss, {island}, 7, 8},
        {"round", Shape::Round, {round}, 6, 0},
        {"open", Shape::Open, {openWall, openFloor}, 6, 2},
        {"stepped", Shape::Stepped, {floor, lower}, 6, 8},
        // The slot's walls end under the overhang: its floor is a floor face, not a bottom face.
        {"undercut", Shape::Undercut, {}, 6, 11},
    };
    for (const ShapeCase& c : cases) {
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (nurbs ? ", B-surface copy" : ""));
            // SetUp runs once per test, not per part, so the process-wide maps must be emptied
            // here or walls of the previous part would still be registered.
            Reset();
            const Part part = MakePart(c.shape, nurbs);
            ASSERT_NE(part.body, 0);
            // The braces are needed: with round brackets this line would declare a function.
            Analysis analysis{McPocketRecognitionSettings()};
            analysis.Run(part.faces);
            // Together with the lookup of each expected face below, the exact count rules out
            // additional records.
            ASSERT_EQ(analysis.work.m_bottomFaces.GetCount(), static_cast<int>(c.bottoms.size()));
            for (const BottomCase& b : c.bottoms) {
                const int face = PlanarFace(part, b.normal, b.at);
                ASSERT_NE(face, 0);
                McPocketBottomFace* record = analysis.Record(face);
                ASSERT_NE(record, nullptr);
                EXPECT_EQ(record->Value1, b.edges);
                EXPECT_EQ(record->Value2, b.open);
                EXPECT_EQ(record->Value3, b.island);
                EXPECT_EQ(record->Value4, b.blendWall);
                EXPECT_EQ(record->Value5, 1); // the faces above share the floor's normal
                EXPECT_EQ(record->Value6, 1);
                EXPECT_EQ(record->Value7, 1); // planar and vertical walls pass the axis check
                EXPECT_EQ(record->Value8, 0);
                // These records stand for whole faces; the flag is 1 on a region's record, whose
                // body and edge maps can be released.
                EXPECT_EQ(record->MapsSet, 0);
                EXPECT_TRUE(QVVector(record->Normal) == b.normal);
                // Several walls lead to the same face above, yet it is listed once.
                EXPECT_EQ(Items(record->Faces), (std::vector<int>{PlanarFace(part, b.topNormal, b.topAt)}));
            }
            EXPECT_EQ(analysis.work.m_phaseTwoFaces.GetCount(), c.phaseTwo);
            EXPECT_EQ(analysis.work.m_floorFaces.GetCount(), c.floors);
            // Compared element by element, so both lists must also have the same order.
            EXPECT_EQ(Items(analysis.work.m_coreFloorFaces), Items(analysis.work.m_floorFaces));
            EXPECT_EQ(analysis.work.m_extraFloorFaces.GetCount(), 0);
            for (int i = 0; i < analysis.work.m_floorFaces.GetCount(); ++i)
                EXPECT_EQ(analysis.Record(analysis.work.m_floorFaces[i]), nullptr);
        }
    }
}

// The tags 3 and 4 are mere markers and belong to no part. They show that the analysis does not
// clear lists that were filled before the call.
TEST_F(BottomFaceAnalysisTest, EmptyCandidateListChangesNothing) {
    McBlindPocketRecognizer recognizer;
    McBlindPocketRecognizer work;
    work.m_phaseTwoFaces.Add(3);
    work.m_floorFaces.Add(4);
    recognizer.AnalyseBottomFaces(AQVList<int>(), work);
    EXPECT_EQ(Items(work.m_phaseTwoFaces), (std::vector<int>{3}));
    EXPECT_EQ(Items(work.m_floorFaces), (std::vector<int>{4}));
    EXPECT_EQ(work.m_bottomFaces.GetCount(), 0);
}

TEST_F(BottomFaceAnalysisTest, BottomFacesRegisterTheirWalls) {
    const Part part = MakePart(Shape::Stepped, false);
    Analysis analysis{McPocketRecognitionSettings()};
    analysis.Run(part.faces);
    const int upper = PlanarFace(part, kUp, QVPosition(6, 6, 5));
    const int lower = PlanarFace(part, kUp, QVPosition(10, 10, 2));
    const int outerWall = PlanarFace(part, QVVector(1, 0, 0), QVPosition(5, 10, 7));
    const int innerWall = PlanarFace(part, QVVector(1, 0, 0), QVPosition(8, 10, 3));
    ASSERT_NE(analysis.Record(upper), nullptr);
    ASSERT_NE(analysis.Record(lower), nullptr);
    // Four walls around the upper floor and four around the lower one.
    EXPECT_EQ(g_secondHalfFaces.GetCount(), 8);
    EXPECT_EQ(Items(GetRegisteredBottomFaces(outerWall)), (std::vector<int>{upper}));
    // The inner wall also touches the upper floor, at its top edge, but is registered only for the
    // floor at its foot.
    EXPECT_EQ(Items(GetRegisteredBottomFaces(innerWall)), (std::vector<int>{lower}));
}

TEST_F(BottomFaceAnalysisTest, EdgeClimbRecordsWallsFacesAboveAndWallHeight) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Open, nurbs);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
        McBlindPocketRecognizer recognizer;
        McPocketWallScan scan;
        QVTagList outerTags;
        QVTagList innerTags;
        recognizer.GetContext().CollectFaceLoopCoEdges(QVFace(floor), outerTags, innerTags);
        AQVList<int> outer;
        for (int i = 0; i < outerTags.num_entry(); ++i)
            outer.Add(outerTags[i]);
        ASSERT_EQ(outer.GetCount(), 4);
        // Only the outer loop is climbed. The last argument is the through-slot switch, which the
        // wall height checked at the end depends on.
        recognizer.AnalyseBottomEdges(QVFace(floor), outer, 0, 1, scan);
        EXPECT_EQ(scan.edgeCount, 3);
        EXPECT_EQ(scan.openEdgeCount, 1); // the edge along the opening is convex
        EXPECT_EQ(scan.plainBottom, 1);
        EXPECT_EQ(scan.wallFaces.GetCount(), 3);
        EXPECT_EQ(scan.edgeFaces.GetCount(), 3);
        EXPECT_EQ(Items(scan.topFaces), (std::vector<int>{top}));
        // Must be an ASSERT, since the loop below would pass without checking anything if the
        // container were empty.
        ASSERT_EQ(scan.edgeTopFlags.size(), 3u);
        for (const auto& flag : scan.edgeTopFlags) {
            EXPECT_EQ(flag.second, 1);
            int wall = 0;
            EXPECT_TRUE(scan.edgeFaces.Lookup(flag.first, wall));
            int above = 0;
            EXPECT_TRUE(scan.edgeTopFaces.Lookup(flag.first, above));
            EXPECT_EQ(above, top);
        }
        // The walls rise from the floor at z = 5 to the top at z = 10.
        EXPECT_NEAR(scan.minWallDistance, 5.0, 1e-6); // with the through-slot switch
    }
}

TEST_F(BottomFaceAnalysisTest, ConcaveWallTopMakesAFloorFaceAndEndsTheClimb) {
    const Part part = MakePart(Shape::Undercut, false);
    const int slotFloor = PlanarFace(part, kUp, QVPosition(10, 10, 2));
    McBlindPocketRecognizer recognizer;
    McPocketWallScan scan;
    QVTagList outerTags;
    QVTagList innerTags;
    recognizer.GetContext().CollectFaceLoopCoEdges(QVFace(slotFloor), outerTags, innerTags);
    AQVList<int> outer;
    for (int i = 0; i < outerTags.num_entry(); ++i)
        outer.Add(outerTags[i]);
    recognizer.AnalyseBottomEdges(QVFace(slotFloor), outer, 0, 0, scan);
    EXPECT_EQ(scan.plainBottom, 0);
    EXPECT_EQ(scan.undercutStep, 0);
    // Fewer flags than edges shows that the climb stopped before every edge had been given a face
    // above.
    EXPECT_LT(static_cast<int>(scan.edgeTopFlags.size()), outer.GetCount());
    EXPECT_EQ(scan.shallowConcaveFaces.GetCount(), 0);
}

TEST_F(BottomFaceAnalysisTest, ShallowConcaveFaceIsAnalysedWithTheLooseTest) {
    const Part part = MakeShallowKink();
    const int flat = PlanarFace(part, kUp, QVPosition(5, 10, 10));
    ASSERT_NE(flat, 0);
    Analysis analysis{McPocketRecognitionSettings()};
    // Only the flat face is passed in, so the sloped face beside it gets no analysis of its own.
    analysis.Run({flat});
    // Faces without a concave edge go to phase two; the shallow kink is enough to keep this one
    // out.
    EXPECT_EQ(analysis.work.m_phaseTwoFaces.GetCount(), 0);
    McPocketBottomFace* record = analysis.Record(flat);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Value1, 1); // the kink edge, climbed to the sloped face
    EXPECT_EQ(record->Value2, 3);
    EXPECT_EQ(record->Value5, 0); // the face above (the end x = 20) does not face up
}

TEST_F(BottomFaceAnalysisTest, OverhangingFacesMakeFloorFacesAndTooManyKeepEarlierOnes) {
    const Part undercut = MakePart(Shape::Undercut, false);
    const int slotFloor = PlanarFace(undercut, kUp, QVPosition(10, 10, 2));
    ASSERT_NE(slotFloor, 0);
    struct Case {
        int teeth;
        bool combIsFloor;
    };
    // The two counts lie on either side of the limit on overhanging faces. Beyond it the comb's
    // floor is not made a floor face.
    const Case cases[] = {{3, true}, {101, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.teeth << " teeth");
        Reset();
        const Part comb = MakeCombPocket(c.teeth);
        ASSERT_NE(comb.body, 0);
        const int combFloor = PlanarFace(comb, kUp, QVPosition(20, 20, 5));
        ASSERT_NE(combFloor, 0);
        McPocketRecognitionSettings settings;
        settings.SetRecognizeThroughSlots(1);
        Analysis analysis(settings);
        // The slot floor goes first on purpose: its entry must already be in the lists when the
        // comb with too many teeth is analysed, or its loss could not show.
        analysis.Run({slotFloor, combFloor});
        // The comb's floor stays a bottom face either way; the slot floor, a floor face of the
        // first candidate, is never lost.
        EXPECT_NE(analysis.Record(combFloor), nullptr);
        EXPECT_TRUE(analysis.work.m_floorFaces.Find(slotFloor));
        EXPECT_TRUE(analysis.work.m_coreFloorFaces.Find(slotFloor));
        EXPECT_EQ(analysis.work.m_floorFaces.Find(combFloor) != 0, c.combIsFloor);
        EXPECT_EQ(analysis.work.m_coreFloorFaces.Find(combFloor) != 0, c.combIsFloor);
        // Published floor faces leave out the core floor faces.
        analysis.recognizer.PublishFloorFaces(analysis.work);
        // The comb's floor is a bottom face in both cases, so it is published unless a core entry
        // takes it out: gone with 3 teeth, kept with 101.
        EXPECT_EQ(g_blindPocketFloorFaces.Find(combFloor) != 0, !c.combIsFloor);
    }
}

} // namespace
} // namespace blindtest
