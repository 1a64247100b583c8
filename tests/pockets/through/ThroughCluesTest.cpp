// Clue collection: the walls, exit faces, entry coedges and opposite loop found at an opening, and
// the openings that give no clue.
#include "ThroughTestSupport.h"

#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVEdge.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/through/McThroughPocketRecognizer.h"

using namespace throughtest;

namespace {

// The clues of the whole part, owned by the caller.
AQVList<McThroughPocketClue*> CluesOf(const Part& part, const McPocketRecognitionSettings& settings) {
    McThroughPocketRecognizer recognizer(settings);
    AQVList<McThroughPocketClue*> clues;
    recognizer.CollectClues(AllFaces(part), clues);
    return clues;
}

McThroughPocketClue* ClueOfFace(const AQVList<McThroughPocketClue*>& clues, int face) {
    for (int i = 0; i < clues.GetCount(); ++i)
        if (clues[i]->m_face.GetTag() == face)
            return clues[i];
    return nullptr;
}

} // namespace

class ThroughClues : public ThroughTest {};

TEST_P(ThroughClues, RectangularHoleGivesOneClueFromEachEndWithItsWallsExitAndOppositeLoop) {
    for (Shape shape : {Shape::SquareHole, Shape::FilletedHole}) {
        const Part part = Make(shape);
        ASSERT_NE(part.body, 0);
        const int top = PlanarFace(part, QVVector(0, 0, 1), QVPosition(2, 2, 5));
        const int bottom = PlanarFace(part, QVVector(0, 0, -1), QVPosition(2, 2, 0));
        const std::vector<int> walls = HoleWalls(part);
        ASSERT_EQ(walls.front() != 0, true);
        AQVList<McThroughPocketClue*> clues = CluesOf(part, McPocketRecognitionSettings());
        EXPECT_EQ(clues.GetCount(), 2);
        const McThroughPocketClue* clue = ClueOfFace(clues, top);
        ASSERT_NE(clue, nullptr) << static_cast<int>(shape);
        // Across the fillet each entry edge resolves onto its planar wall.
        EXPECT_EQ(Sorted(clue->m_faces), walls);
        EXPECT_EQ(Sorted(clue->m_endFaces), std::vector<int>{bottom});
        EXPECT_EQ(clue->m_loopEntities.GetCount(), 4);
        EXPECT_EQ(clue->m_loopSize, 4);
        EXPECT_EQ(clue->m_faceCount, 4);
        EXPECT_EQ(clue->m_hasFace, 1);
        EXPECT_EQ(clue->m_flag, 0);
        EXPECT_EQ(clue->m_contextFaces.GetCount(), 0);
        QVTagList inner;
        ClassifyFaceLoops(QVFace(bottom), nullptr, &inner);
        ASSERT_EQ(inner.num_entry(), 1);
        if (shape == Shape::SquareHole) {
            EXPECT_EQ(clue->m_otherLoop.GetTag(), inner[0]);
        }
        // The clue from the bottom names the top's loop as its opposite loop.
        const McThroughPocketClue* other = ClueOfFace(clues, bottom);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(Sorted(other->m_faces), walls);
        if (shape == Shape::SquareHole) {
            EXPECT_EQ(other->m_otherLoop.GetTag(), clue->m_loop.GetTag());
        }
        clues.DeleteAll();
    }
}

TEST_P(ThroughClues, BlindOpeningsAndPlainFacesGiveNoClue) {
    // The walls of the blind recess and the blind hole meet their floors at concave edges; the
    // plain faces of the corner notch have no inner loop and no neighbour on their own surface.
    for (Shape shape : {Shape::BlindRecess, Shape::BlindHole, Shape::CornerNotch}) {
        const Part part = Make(shape);
        ASSERT_NE(part.body, 0);
        AQVList<McThroughPocketClue*> clues = CluesOf(part, McPocketRecognitionSettings());
        EXPECT_EQ(clues.GetCount(), 0) << static_cast<int>(shape);
        clues.DeleteAll();
    }
}

TEST_P(ThroughClues, RadialHoleInATubeIsCylindricalOnlyWithTheCylinderSwitch) {
    const Part part = Make(Shape::Tube);
    ASSERT_NE(part.body, 0);
    // The radial hole's wall lies within z 13 to 17; the bore within the inner radius.
    const std::vector<int> hole = FacesInside(part, QVPosition(-1, -3, 12.5), QVPosition(11, 3, 17.5));
    ASSERT_FALSE(hole.empty());
    struct Case {
        int cylinderSwitch;
        int radialFlag;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}}) {
        McPocketRecognitionSettings settings;
        settings.SetCAxisFeatures(c.cylinderSwitch);
        AQVList<McThroughPocketClue*> clues = CluesOf(part, settings);
        int radial = 0;
        int bore = 0;
        for (int i = 0; i < clues.GetCount(); ++i) {
            const McThroughPocketClue* clue = clues[i];
            if (Sorted(clue->m_faces) == Sorted(hole)) {
                ++radial; // from the outer and from the inner cylinder
                EXPECT_EQ(clue->m_flag, c.radialFlag) << c.cylinderSwitch;
                EXPECT_EQ(clue->m_endFaces.GetCount(), 1);
                EXPECT_NE(clue->m_endFaces[0], clue->m_face.GetTag());
            } else {
                ++bore; // from the planar ends: never cylindrical
                EXPECT_EQ(clue->m_flag, 0);
            }
        }
        EXPECT_EQ(radial, 2);
        EXPECT_EQ(bore, 2);
        clues.DeleteAll();
    }
}

TEST_P(ThroughClues, WallRunClosesWhenItsEndsMeet) {
    const Part part = Make(Shape::SquareHole);
    const int top = PlanarFace(part, QVVector(0, 0, 1), QVPosition(2, 2, 5));
    QVTagList inner;
    ClassifyFaceLoops(QVFace(top), nullptr, &inner);
    ASSERT_EQ(inner.num_entry(), 1);
    QVTagList coedges;
    QVLoop(inner[0]).GetCoEdges(coedges);
    ASSERT_EQ(coedges.num_entry(), 4);
    McThroughPocketRecognizer recognizer{McPocketRecognitionSettings()};
    AQVList<int> all;
    CopyTagListToIntList(coedges, all);
    AQVList<int> three;
    for (int i = 0; i < 3; ++i)
        three.Add(coedges[i]);
    EXPECT_EQ(recognizer.IsWallRunClosed(all), 1);
    EXPECT_EQ(recognizer.IsWallRunClosed(three), 0);
    EXPECT_EQ(recognizer.IsWallRunClosed(AQVList<int>()), 0);
}

// The coedges of the face's outer loop, starting at the one whose edge has its middle at the point.
std::vector<int> LoopCoEdgesOf(int face, const QVPosition& middle) {
    QVTagList outer;
    ClassifyFaceLoops(QVFace(face), &outer, nullptr);
    std::vector<int> out;
    for (int l = 0; l < outer.num_entry(); ++l) {
        QVTagList coedges;
        QVLoop(outer[l]).GetCoEdges(coedges);
        for (int i = 0; i < coedges.num_entry(); ++i)
            if (QVEdge(QVCoEdge(coedges[i]).GetEdge()).GetMidPos().ArePosSame(middle, 1e-6))
                for (int k = 0; k < coedges.num_entry(); ++k)
                    out.push_back(coedges[(i + k) % coedges.num_entry()]);
    }
    return out;
}

TEST_P(ThroughClues, WallRunClosesOnlyWhenItsFreeEndsMeet) {
    // The shallow slot's wall x = 20 of the stepped slots: its edges with the top and the front
    // face lie on the outer loops of those stock faces, one open coedge each.
    const Part part = Make(Shape::SteppedSlots);
    ASSERT_NE(part.body, 0);
    const int wall = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(20, 6, 15));
    ASSERT_NE(wall, 0);
    const std::vector<int> ring = LoopCoEdgesOf(wall, QVPosition(20, 12.5, 20));
    ASSERT_EQ(ring.size(), 4u);
    const int onTop = GetPartnerCoEdge(QVCoEdge(ring[0])).GetTag();
    const int onFront = GetPartnerCoEdge(QVCoEdge(LoopCoEdgesOf(wall, QVPosition(20, 0, 15))[0])).GetTag();
    // A single circle closes on itself.
    const Part hole = Make(Shape::BlindHole);
    const int plateTop = PlanarFace(hole, QVVector(0, 0, 1), QVPosition(2, 2, 5));
    QVTagList inner;
    ClassifyFaceLoops(QVFace(plateTop), nullptr, &inner);
    ASSERT_EQ(inner.num_entry(), 1);
    QVTagList circle;
    QVLoop(inner[0]).GetCoEdges(circle);
    ASSERT_EQ(circle.num_entry(), 1);
    struct Case {
        const char* name;
        std::vector<int> coedges;
        int closed;
    };
    const Case cases[] = {
        {"one open coedge", {onTop}, 0},
        {"open coedges of two faces", {onTop, onFront}, 0},
        {"two coedges in a row", {ring[0], ring[1]}, 0},
        {"three coedges in a row", {ring[1], ring[2], ring[3]}, 0},
        {"the whole loop, from its middle", {ring[2], ring[3], ring[0], ring[1]}, 1},
        {"a circle", {circle[0]}, 1},
    };
    McThroughPocketRecognizer recognizer{McPocketRecognitionSettings()};
    for (const Case& c : cases) {
        AQVList<int> run;
        for (int coedge : c.coedges)
            run.Add(coedge);
        EXPECT_EQ(recognizer.IsWallRunClosed(run), c.closed) << c.name;
    }
}

TEST_P(ThroughClues, ChainsAlongAStepWallGiveNoClueOverStockFaces) {
    // From the shallow slot's wall x = 20 only the top and the front face leave the part at both
    // ends (the floor edge is concave): two walls of three entries whose coedges form no ring.
    // Likewise from the deeper slot's end wall only the top. Neither is an opening.
    const Part part = Make(Shape::SteppedSlots);
    ASSERT_NE(part.body, 0);
    const int shallow = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(20, 6, 15));
    const int deep = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(20, 28, 7));
    ASSERT_NE(shallow, 0);
    ASSERT_NE(deep, 0);
    ASSERT_NE(shallow, deep);
    AQVList<McThroughPocketClue*> clues = CluesOf(part, McPocketRecognitionSettings());
    EXPECT_EQ(ClueOfFace(clues, shallow), nullptr);
    EXPECT_EQ(ClueOfFace(clues, deep), nullptr);
    clues.DeleteAll();
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, ThroughClues, ::testing::Values(false, true));
