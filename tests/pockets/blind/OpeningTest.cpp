// The opening of pocket candidates: the boundary of the region of their faces that becomes the
// opening loop, and the far faces collected boundary by boundary for a kind-4 candidate.
#include <algorithm>

#include "BlindTestSupport.h"
#include "PocketFixtures.h"
#include "profiles/QVFin.h"

namespace blindtest {
namespace {

using OpeningTest = BlindTest;

std::vector<int> LoopFaces(const McPocketRecord& candidate) {
    std::vector<int> faces;
    if (!candidate.BoundaryFins)
        return faces;
    for (int i = 0; i < candidate.BoundaryFins->GetCount(); ++i) {
        const int face = (*candidate.BoundaryFins)[i]->GetCoEdge().GetFace().GetTag();
        if (std::find(faces.begin(), faces.end(), face) == faces.end())
            faces.push_back(face);
    }
    std::sort(faces.begin(), faces.end());
    return faces;
}

std::vector<double> LoopHeights(const McPocketRecord& candidate) {
    std::vector<double> heights;
    for (int i = 0; candidate.BoundaryFins && i < candidate.BoundaryFins->GetCount(); ++i)
        heights.push_back((*candidate.BoundaryFins)[i]->GetCoEdge().GetMidPos().z());
    return heights;
}

std::vector<int> SortedWalls(const Part& part, double z) {
    std::vector<int> walls = PocketWalls(part, z);
    std::sort(walls.begin(), walls.end());
    return walls;
}

TEST_F(OpeningTest, BlindPocketOpensAlongTheTopsOfItsWalls) {
    struct Case {
        const char* name;
        Shape shape;
        int walls;
        bool floorInLoop; // the open side runs along the floor's edge
    };
    const Case cases[] = {{"sharp", Shape::Sharp, 4, false}, {"open", Shape::Open, 3, true}};
    for (const Case& c : cases) {
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (nurbs ? ", B-surface copy" : ""));
            const Part part = MakePart(c.shape, nurbs);
            const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
            std::vector<int> walls;
            for (int w : SortedWalls(part, 7))
                if (w)
                    walls.push_back(w);
            ASSERT_EQ(static_cast<int>(walls.size()), c.walls);
            McPocketRecord candidate;
            candidate.Kind = 1;
            candidate.FloorFaces = Ints({PlanarFace(part, kUp, QVPosition(10, 10, 5))});
            candidate.WallFaces = Ints(walls);
            McBlindPocketRecognizer recognizer;
            int split = 0;
            ASSERT_EQ(recognizer.FindOpening(&candidate, split), 1);
            EXPECT_EQ(split, 0);
            ASSERT_NE(candidate.BoundaryFins, nullptr);
            std::vector<int> loopFaces = walls;
            if (c.floorInLoop)
                loopFaces.push_back(candidate.FloorFaces[0]);
            std::sort(loopFaces.begin(), loopFaces.end());
            EXPECT_EQ(LoopFaces(candidate), loopFaces);
            // The floor's edges are no part of the opening, and the open side's face stands at
            // right angles to the axis: the top alone is far.
            recognizer.FindFarFaces(&candidate, 0);
            EXPECT_EQ(Items(candidate.Faces6), (std::vector<int>{top}));
        }
    }
}

TEST_F(OpeningTest, ConvexRimBlendsStayOutOfTheRegion) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    ASSERT_EQ(part.blends.size(), 4u);
    McBlindPocketRecognizer recognizer;
    McPocketRecord candidate;
    candidate.Kind = 1;
    candidate.FloorFaces = Ints({part.floor});
    candidate.WallFaces = Ints(part.walls);
    for (int b : part.blends) {
        CflFeature* chamfer = nullptr;
        ASSERT_EQ(recognizer.GetContext().GetFaceCflFeature(b, chamfer), 1);
        candidate.Blends.Add(chamfer);
    }
    AQVList<CflFeature*> kept(candidate.Blends);
    recognizer.SelectOpeningBlends(QVFace(part.floor), candidate.Blends, kept);
    EXPECT_EQ(kept.GetCount(), 0);
    int split = 0;
    ASSERT_EQ(recognizer.FindOpening(&candidate, split), 1);
    std::vector<int> walls = part.walls;
    std::sort(walls.begin(), walls.end());
    EXPECT_EQ(LoopFaces(candidate), walls);
    recognizer.FindFarFaces(&candidate, 0);
    EXPECT_EQ(Items(candidate.Faces6), (std::vector<int>{part.top}));
}

TEST_F(OpeningTest, TopFacePocketTakesTheBoundaryFarthestFromItsPlane) {
    // Kind 4 from the block's top: the upper walls' region has two boundaries (z = 10 and z = 5);
    // the one at the floor is the opening and nothing is split.
    const Part part = MakePart(Shape::Stepped, false);
    const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    McPocketRecord candidate;
    candidate.Kind = 4;
    candidate.FloorFaces = Ints({top});
    candidate.WallFaces = Ints(SortedWalls(part, 7));
    candidate.Faces9 = Ints(SortedWalls(part, 7));
    McBlindPocketRecognizer recognizer;
    int split = 0;
    ASSERT_EQ(recognizer.FindOpening(&candidate, split), 1);
    EXPECT_EQ(split, 0);
    const std::vector<double> heights = LoopHeights(candidate);
    ASSERT_EQ(heights.size(), 4u);
    for (double z : heights)
        EXPECT_NEAR(z, 5.0, 1e-6);
}

TEST_F(OpeningTest, TopFacePocketWithSeveralBoundariesCollectsFarFacesPerBoundary) {
    // The rim holds the walls of both steps: four boundaries, no corner edges. Only the inner
    // step's top ring crosses convex edges to a face parallel to the top: the upper floor.
    const Part part = MakePart(Shape::Stepped, false);
    const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    const int upperFloor = PlanarFace(part, kUp, QVPosition(6, 6, 5));
    std::vector<int> rim = SortedWalls(part, 7);
    const std::vector<int> inner = {PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 8, 3)),
                                    PlanarFace(part, QVVector(-1, 0, 0), QVPosition(12, 10, 3)),
                                    PlanarFace(part, QVVector(0, -1, 0), QVPosition(10, 12, 3)),
                                    PlanarFace(part, QVVector(1, 0, 0), QVPosition(8, 10, 3))};
    rim.insert(rim.end(), inner.begin(), inner.end());
    McPocketRecord candidate;
    candidate.Kind = 4;
    candidate.FloorFaces = Ints({top});
    candidate.WallFaces = Ints(rim);
    candidate.Faces9 = Ints(rim);
    McBlindPocketRecognizer recognizer;
    int split = 0;
    ASSERT_EQ(recognizer.FindOpening(&candidate, split), 1);
    EXPECT_EQ(split, 1);
    EXPECT_EQ(Items(candidate.Faces6), (std::vector<int>{upperFloor}));

    // With a corner edge for every rim pair the region is not split.
    McPocketRecord cornered;
    cornered.Kind = 4;
    cornered.FloorFaces = Ints({top});
    cornered.WallFaces = Ints(rim);
    cornered.Faces9 = Ints(rim);
    cornered.CornerEdges = Ints({1, 2, 3, 4, 5, 6, 7, 8});
    split = 0;
    ASSERT_EQ(recognizer.FindOpening(&cornered, split), 1);
    EXPECT_EQ(split, 0);
    EXPECT_NE(cornered.BoundaryFins, nullptr);
}

TEST_F(OpeningTest, NoFloorNoOpening) {
    McBlindPocketRecognizer recognizer;
    McPocketRecord candidate;
    int split = 0;
    EXPECT_EQ(recognizer.FindOpening(&candidate, split), 0);
    EXPECT_EQ(recognizer.FindOpening(nullptr, split), 0);
    EXPECT_EQ(candidate.BoundaryFins, nullptr);
}

} // namespace
} // namespace blindtest
