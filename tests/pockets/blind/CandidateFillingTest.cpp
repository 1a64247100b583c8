// Steps of candidate filling: the wall-side coedges of a loop, the bottom tested against its walls,
// wall sorting by tangency and chamfers adopted as walls.
#include <algorithm>

#include "BlindTestSupport.h"
#include "PocketFixtures.h"
#include "modelutil/TopologyAccessors.h"

namespace blindtest {
namespace {

using CandidateFillingTest = BlindTest;

QVTagList Loop(int face, bool outer) {
    QVTagList outerTags;
    QVTagList innerTags;
    GetFaceLoopEdges(QVFace(face), &outerTags, &innerTags);
    return outer ? outerTags : innerTags;
}

// The faces of the coedges (across: of their partners), sorted.
std::vector<int> FacesOf(const QVTagList& coedges, bool across = false) {
    std::vector<int> faces;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        faces.push_back(across ? coedge.GetAdjacentFace().GetTag() : coedge.GetFace().GetTag());
    }
    std::sort(faces.begin(), faces.end());
    return faces;
}

// The coedges kept are those reached across the walls' edges with the seed face: they lie on the
// seed face, one along each wall.
TEST_F(CandidateFillingTest, BoundaryCoEdgesAreTheWallSidesOfConcaveLoops) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part sharp = MakePart(Shape::Sharp, nurbs);
        const int floor = PlanarFace(sharp, kUp, QVPosition(10, 10, 5));
        const int top = PlanarFace(sharp, kUp, QVPosition(1, 1, 10));
        std::vector<int> walls = PocketWalls(sharp);
        std::sort(walls.begin(), walls.end());
        McBlindPocketRecognizer recognizer;
        McPocketRecord candidate;
        QVTagList out;
        EXPECT_EQ(recognizer.CollectBoundaryCoEdges(&candidate, Loop(floor, true), out), 1);
        EXPECT_EQ(FacesOf(out, true), walls);
        EXPECT_EQ(FacesOf(out), std::vector<int>(4, floor));
        // The top's inner loop runs along convex edges only.
        QVTagList none;
        EXPECT_EQ(recognizer.CollectBoundaryCoEdges(&candidate, Loop(top, false), none), 0);
        EXPECT_EQ(none.num_entry(), 0);
        EXPECT_EQ(candidate.AuxFlag5, 0);

        // The boss's loop on the floor: the boss walls.
        const Part boss = MakePart(Shape::Boss, nurbs);
        const int bossFloor = PlanarFace(boss, kUp, QVPosition(6, 6, 5));
        QVTagList bossOut;
        EXPECT_EQ(recognizer.CollectBoundaryCoEdges(nullptr, Loop(bossFloor, false), bossOut), 1);
        EXPECT_EQ(bossOut.num_entry(), 4);
        for (int f : FacesOf(bossOut, true))
            EXPECT_LT(QVFace(f).GetBox().high().z(), 8.0 + 1e-6);
    }
}

TEST_F(CandidateFillingTest, BottomAgainstWalls) {
    const Part part = MakePart(Shape::Sharp, false);
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    const std::vector<int> walls = PocketWalls(part);
    McBlindPocketRecognizer recognizer;
    struct Case {
        const char* name;
        std::vector<int> bottoms;
        std::vector<int> walls;
        int alike;
    };
    const Case cases[] = {
        {"walls at one angle", {floor}, walls, 1},
        {"one wall at any angle", {floor}, {top}, 1},
        {"walls at two angles", {floor}, {walls[0], top}, 0},
        {"several bottoms", {floor, top}, {walls[0], top}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recognizer.WallsMeetBottomAlike(Ints(c.bottoms), Ints(c.walls), 0), c.alike);
    }
    // A blocked bottom face of the pass fails the marked test.
    recognizer.m_phaseOneFaces = Ints({floor});
    g_bottomFaceBlocked.SetAt(floor, 1);
    EXPECT_EQ(recognizer.WallsMeetBottomAlike(Ints({floor}), Ints(walls), 1), 0);
    EXPECT_EQ(recognizer.WallsMeetBottomAlike(Ints({floor}), Ints(walls), 0), 1);
    g_bottomFaceBlocked.RemoveAll();

    // Walls at two angles: refused only when a wall that is a bottom face of the pass sees the
    // others alike.
    McPocketRecord candidate;
    candidate.FloorFaces = Ints({floor});
    candidate.WallFaces = Ints({walls[3], top});
    recognizer.m_phaseOneFaces.RemoveAll();
    EXPECT_EQ(recognizer.CheckBottomAgainstWalls(&candidate), 1);
    recognizer.m_phaseOneFaces = Ints({walls[3]});
    EXPECT_EQ(recognizer.CheckBottomAgainstWalls(&candidate), 0);
    candidate.WallFaces = Ints(walls);
    EXPECT_EQ(recognizer.CheckBottomAgainstWalls(&candidate), 1);
}

TEST_F(CandidateFillingTest, SharpWallsStayWalls) {
    const Part part = MakePart(Shape::Sharp, false);
    const std::vector<int> walls = PocketWalls(part);
    McPocketRecord candidate;
    candidate.FloorFaces = Ints({PlanarFace(part, kUp, QVPosition(10, 10, 5))});
    candidate.WallFaces = Ints(walls);
    candidate.Faces9 = Ints(walls);
    McBlindPocketRecognizer recognizer;
    recognizer.FindCornerEdges(&candidate);
    recognizer.SortWallFaces(&candidate);
    EXPECT_EQ(Items(candidate.WallFaces), walls);
    EXPECT_EQ(candidate.Faces2.GetCount(), 0);
    EXPECT_EQ(candidate.Faces7.GetCount(), 0);
}

TEST_F(CandidateFillingTest, ChamfersOnWallsBecomeWallsUnlessTheyTouchTwoPocketFaces) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    ASSERT_EQ(part.blends.size(), 4u);
    McBlindPocketRecognizer recognizer;
    AQVList<CflFeature*> chamfers;
    for (int b : part.blends) {
        CflFeature* chamfer = nullptr;
        ASSERT_EQ(recognizer.GetContext().GetFaceCflFeature(b, chamfer), 1);
        chamfers.Add(chamfer);
    }
    McPocketRecord candidate;
    candidate.FloorFaces = Ints({part.floor});
    candidate.WallFaces = Ints(part.walls);
    candidate.Faces3 = Ints(part.blends);
    candidate.Blends = chamfers;
    recognizer.AdoptChamferFaces(&candidate);
    EXPECT_EQ(candidate.Faces3.GetCount(), 0);
    EXPECT_EQ(candidate.WallFaces.GetCount(), 8);
    EXPECT_EQ(candidate.Blends.GetCount(), 4);

    // With the top among the side faces every chamfer touches two pocket faces: it stays a side
    // face and leaves the blends.
    McPocketRecord touching;
    touching.FloorFaces = Ints({part.floor});
    touching.WallFaces = Ints(part.walls);
    std::vector<int> sides = part.blends;
    sides.push_back(part.top);
    touching.Faces3 = Ints(sides);
    touching.Blends = chamfers;
    recognizer.AdoptChamferFaces(&touching);
    EXPECT_EQ(Items(touching.Faces3), sides);
    EXPECT_EQ(touching.WallFaces.GetCount(), 4);
    EXPECT_EQ(touching.Blends.GetCount(), 0);
}

} // namespace
} // namespace blindtest

namespace blindtest {
namespace {

struct FillCase {
    const char* name;
    Shape shape;
    QVPosition seedAt; // a position in the seed face's box (its normal is +z)
    bool innerLoop;
    int kind;
    int walls;
    int sides;
    int rim;
    int corners;
    int blendedRim;
    bool blends; // chamfers and fillets gathered at the bottom and walls
};

TEST_F(CandidateFillingTest, CandidatesFilledFromTheFloorsOfTheParts) {
    const FillCase cases[] = {
        {"sharp", Shape::Sharp, QVPosition(10, 10, 5), false, 1, 4, 0, 4, 4, 0, false},
        // Walls reached across the floor fillets, the corner rounds between them.
        {"floor fillets", Shape::FloorFillets, QVPosition(10, 10, 5), false, 1, 8, 0, 8, 8, 1, true},
        // The corner rounds are wall blends of a rim that is sharp at the floor.
        {"corner radii", Shape::CornerRadii, QVPosition(10, 10, 5), false, 1, 8, 0, 8, 8, 0, true},
        {"boss, outer loop", Shape::Boss, QVPosition(6, 6, 5), false, 1, 4, 0, 4, 4, 0, false},
        // The boss's walls hang from the floor's inner loop: kind 4.
        {"boss, island loop", Shape::Boss, QVPosition(6, 6, 5), true, 4, 4, 0, 4, 4, 0, false},
        {"round", Shape::Round, QVPosition(10, 10, 5), false, 1, 1, 0, 1, 0, 0, false},
        // The open side is a side face of the rim.
        {"open", Shape::Open, QVPosition(10, 10, 5), false, 1, 3, 1, 4, 4, 0, false},
        {"stepped, lower floor", Shape::Stepped, QVPosition(10, 10, 2), false, 1, 4, 0, 4, 4, 0, false},
        {"undercut slot", Shape::Undercut, QVPosition(10, 10, 2), false, 1, 4, 0, 4, 4, 0, false},
    };
    for (const FillCase& c : cases) {
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (nurbs ? ", B-surface copy" : ""));
            Reset();
            const Part part = MakePart(c.shape, nurbs);
            const int seed = PlanarFace(part, kUp, c.seedAt);
            ASSERT_NE(seed, 0);
            McBlindPocketRecognizer recognizer;
            McPocketRecord candidate;
            ASSERT_EQ(recognizer.FillPocketCandidate(seed, Loop(seed, !c.innerLoop), c.innerLoop ? 1 : 0, 0,
                                                     &candidate),
                      1);
            EXPECT_EQ(candidate.Kind, c.kind);
            EXPECT_EQ(Items(candidate.FloorFaces), (std::vector<int>{seed}));
            EXPECT_EQ(candidate.WallFaces.GetCount(), c.walls);
            EXPECT_EQ(candidate.Faces3.GetCount(), c.sides);
            EXPECT_EQ(candidate.Faces9.GetCount(), c.rim);
            EXPECT_EQ(candidate.CornerEdges.GetCount(), c.corners);
            EXPECT_EQ(candidate.AuxFlag3, c.blendedRim);
            EXPECT_EQ(candidate.AuxFlag4, 0);
            EXPECT_EQ(candidate.IsOpen, 0);
            EXPECT_EQ(candidate.Blends.GetCount() > 0, c.blends);
            // Every rim face is a wall or a side face, none twice in a row.
            const std::vector<int> rim = Items(candidate.Faces9);
            for (std::size_t i = 0; i < rim.size(); ++i) {
                EXPECT_TRUE(candidate.WallFaces.Find(rim[i]) || candidate.Faces3.Find(rim[i]));
                if (rim.size() > 1) {
                    EXPECT_NE(rim[i], rim[(i + 1) % rim.size()]);
                }
            }
        }
    }
}

TEST_F(CandidateFillingTest, WalllessCandidatesAndLoopsWithoutWalls) {
    const Part part = MakePart(Shape::Sharp, false);
    const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    McBlindPocketRecognizer recognizer;
    // The top's outer loop is convex all round: no walls; with a pocket found on the face
    // already the candidate is wall-less.
    for (int found : {0, 1}) {
        McPocketRecord candidate;
        EXPECT_EQ(recognizer.FillPocketCandidate(top, Loop(top, true), 0, found, &candidate), 1);
        EXPECT_EQ(candidate.WallFaces.GetCount(), 0);
        EXPECT_EQ(candidate.IsOpen, found);
    }
    // Walls hanging from the top's inner loop would need concave edges there.
    McPocketRecord hanging;
    EXPECT_EQ(recognizer.FillPocketCandidate(top, Loop(top, false), 1, 0, &hanging), 0);
    EXPECT_EQ(recognizer.FillPocketCandidate(top, Loop(top, true), 0, 0, nullptr), 0);
}

TEST_F(CandidateFillingTest, FlatOnATurnedPartIsAnAxisCentredBottom) {
    const Part part = MakeTurnedFlat();
    ASSERT_NE(part.body, 0);
    const int flat = PlanarFace(part, kUp, QVPosition(15, 0, 8));
    ASSERT_NE(flat, 0);
    struct Case {
        const char* name;
        int check;
        QVVector axis;
        QVVector point;
        bool walls;
        int centred;
    };
    const Case cases[] = {
        {"about the option axis", 1, QVVector(1, 0, 0), QVVector(0, 0, 0), false, 1},
        {"switch off", 0, QVVector(1, 0, 0), QVVector(0, 0, 0), false, 0},
        {"no option axis", 1, QVVector(0, 0, 0), QVVector(0, 0, 0), false, 0},
        {"axis off the cylinder's", 1, QVVector(1, 0, 0), QVVector(0, 3, 0), false, 0},
        {"floor normal along the axis", 1, QVVector(0, 0, 1), QVVector(0, 0, 0), false, 0},
        {"candidate with walls", 1, QVVector(1, 0, 0), QVVector(0, 0, 0), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        McPocketRecognitionSettings settings;
        settings.SetMillTurnFlats(c.check);
        settings.SetTurnAxis(c.axis, c.point);
        McBlindPocketRecognizer recognizer(settings);
        McPocketRecord candidate;
        candidate.Kind = 1;
        candidate.FloorFaces = Ints({flat});
        if (c.walls)
            candidate.WallFaces = Ints({part.faces[0]});
        EXPECT_EQ(recognizer.IsAxisCentredBottom(&candidate), c.centred);
    }
    // Filling marks the wall-less flat and gathers no blends for it.
    McPocketRecognitionSettings settings;
    settings.SetMillTurnFlats(1);
    settings.SetTurnAxis(QVVector(1, 0, 0), QVVector(0, 0, 0));
    McBlindPocketRecognizer recognizer(settings);
    McPocketRecord candidate;
    ASSERT_EQ(recognizer.FillPocketCandidate(flat, Loop(flat, true), 0, 0, &candidate), 1);
    EXPECT_EQ(candidate.IsMillTurnFlat, 1);
    EXPECT_EQ(candidate.WallFaces.GetCount(), 0);
    EXPECT_EQ(candidate.Blends.GetCount(), 0);
}

} // namespace
} // namespace blindtest
