// Corner-through pockets: the reflex runs of a start face, their merging, and the kind-5 pocket
// of a corner notch (sharp, with a fillet between its walls, over a stepped floor), with the skip
// of a far face and the drop of a record that overlaps a side-face ring.
#include "ThroughTestSupport.h"

#include <cmath>

#include "MIL/para/MDL/QVFace.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/through/McThroughPocketRecognizer.h"

using namespace throughtest;

namespace {

struct NotchFaces {
    int top = 0;
    int bottom = 0;
    int wallX = 0; // x = 15, facing +x
    int wallY = 0; // y = 15, facing +y
    int sideX = 0; // x = 20, beside the notch
    int sideY = 0; // y = 20, beside the notch
};

NotchFaces FacesOf(const Part& part) {
    NotchFaces f;
    f.top = PlanarFace(part, QVVector(0, 0, 1), QVPosition(2, 2, 10));
    f.bottom = PlanarFace(part, QVVector(0, 0, -1), QVPosition(2, 2, 0));
    f.wallX = PlanarFace(part, QVVector(1, 0, 0), QVPosition(15, 18, 5));
    f.wallY = PlanarFace(part, QVVector(0, 1, 0), QVPosition(18, 15, 5));
    f.sideX = PlanarFace(part, QVVector(1, 0, 0), QVPosition(20, 5, 5));
    f.sideY = PlanarFace(part, QVVector(0, 1, 0), QVPosition(5, 20, 5));
    return f;
}

} // namespace

class CornerThrough : public ThroughTest {};

TEST_P(CornerThrough, CornerNotchBecomesOneKindFivePocket) {
    struct Case {
        Shape shape;
        int chain;   // faces around the pocket: the two ends, the walls and a fillet between them
        int blends;  // the fillet feature between the walls
    };
    for (const Case c : {Case{Shape::CornerNotch, 4, 0}, Case{Shape::FilletedNotch, 5, 1}}) {
        pockets.DeleteAll();
        const Part part = Make(c.shape);
        ASSERT_NE(part.body, 0);
        const NotchFaces f = FacesOf(part);
        ASSERT_TRUE(f.top && f.bottom && f.wallX && f.wallY && f.sideX && f.sideY);
        McCornerThroughPocketRecognizer recognizer{McPocketRecognitionSettings()};
        AQVList<int> faces = AllFaces(part);
        EXPECT_EQ(recognizer.Recognize(&faces, &pockets), 1);
        ASSERT_EQ(pockets.GetCount(), 1) << static_cast<int>(c.shape);
        QVMcPocketFeature* pocket = pockets[0];
        EXPECT_EQ(pocket->GetKind(), 5);
        // The walls only: a fillet between them stands in the chain, not among the walls.
        EXPECT_EQ(Sorted(pocket->GetFaceList1()), Sorted(std::vector<int>{f.wallX, f.wallY}));
        EXPECT_EQ(Sorted(pocket->GetFaceList3()), Sorted(std::vector<int>{f.sideX, f.sideY}));
        // Found from one end face, reaching the other: the far face is the other one.
        const int start = pocket->GetFaceList6().FirstOrZero();
        const int far = pocket->GetFaceList5().FirstOrZero();
        EXPECT_EQ(Sorted(std::vector<int>{start, far}), Sorted(std::vector<int>{f.top, f.bottom}));
        const QVUnitVector n = QVFace(start).GetPlaneNormal();
        EXPECT_NEAR(pocket->GetAxis() % QVVector(n), -1.0, 1e-9);
        EXPECT_EQ(pocket->GetFaceList9().GetCount(), c.chain);
        EXPECT_EQ(pocket->GetCornerEdges().GetCount(), c.chain - 1);
        EXPECT_EQ(pocket->GetCflFeatures().GetCount(), c.blends);
        EXPECT_EQ(McCornerThroughPocketRecognizer::IsFarFaceOfCornerPocket(far, pockets), 1);
        EXPECT_EQ(McCornerThroughPocketRecognizer::IsFarFaceOfCornerPocket(start, pockets), 0);
    }
}

TEST_P(CornerThrough, WallsReachingTwoFarFacesMakeNoPocket) {
    const Part part = Make(Shape::SteppedNotch);
    ASSERT_NE(part.body, 0);
    McCornerThroughPocketRecognizer recognizer{McPocketRecognitionSettings()};
    AQVList<int> faces = AllFaces(part);
    EXPECT_EQ(recognizer.Recognize(&faces, &pockets), 0);
    EXPECT_EQ(pockets.GetCount(), 0);
}

TEST_P(CornerThrough, NotchGivesOneReflexRunOfTwoCoEdgesThatMergingLeavesAlone) {
    const Part part = Make(Shape::CornerNotch);
    const NotchFaces f = FacesOf(part);
    McCornerThroughPocketRecognizer recognizer{McPocketRecognitionSettings()};
    AQV_Lin_List runs;
    ASSERT_EQ(recognizer.CollectReflexRuns(f.top, runs), 1);
    const AQVList<int> run = *static_cast<AQVList<int>*>(runs[0]);
    ASSERT_EQ(run.GetCount(), 2);
    std::vector<int> across{QVCoEdge(run[0]).GetAdjacentFace().GetTag(), QVCoEdge(run[1]).GetAdjacentFace().GetTag()};
    EXPECT_EQ(Sorted(across), Sorted(std::vector<int>{f.wallX, f.wallY}));
    EXPECT_EQ(recognizer.MergeRuns(runs), 0);
    EXPECT_EQ(static_cast<AQVList<int>*>(runs[0])->GetCount(), 2);
    EXPECT_EQ(recognizer.FreeRuns(runs), 1);
    EXPECT_EQ(runs.num_entry(), 0);
    // A face without reflex junctions has no run.
    EXPECT_EQ(recognizer.CollectReflexRuns(f.sideX, runs), 0);
}

TEST_P(CornerThrough, RecordOverlappingASideFaceRingIsDropped) {
    const Part part = Make(Shape::CornerNotch);
    const NotchFaces f = FacesOf(part);
    struct Case {
        int list3Face; // a ring with a third list does not block
        int pockets;   // the ring and, when not blocked, the corner pocket
    };
    for (const Case c : {Case{0, 1}, Case{f.sideX, 2}}) {
        pockets.DeleteAll();
        auto* ring = new QVMcPocketFeature;
        ring->SetKind(3);
        ring->GetFaceList9().Add(f.wallX);
        if (c.list3Face)
            ring->GetFaceList3().Add(c.list3Face);
        pockets.Add(ring);
        McCornerThroughPocketRecognizer recognizer{McPocketRecognitionSettings()};
        AQVList<int> faces = AllFaces(part);
        recognizer.Recognize(&faces, &pockets);
        EXPECT_EQ(pockets.GetCount(), c.pockets) << c.list3Face;
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, CornerThrough, ::testing::Values(false, true));
