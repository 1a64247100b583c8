// Clue collection: the walls, exit faces, entry coedges and opposite loop found at an opening, and
// the openings that give no clue.
#include "ThroughTestSupport.h"

#include "MIL/para/MDL/QVFace.h"
#include "modelutil/FaceLoops.h"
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

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, ThroughClues, ::testing::Values(false, true));
