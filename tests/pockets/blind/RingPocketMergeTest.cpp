// Open pockets whose faces continue across smooth concave corners into a closed ring of side faces
// are merged into one kind-3 pocket; rings that do not close, or seeds of one face, stay open.
#include <algorithm>
#include <cmath>

#include "BlindTestSupport.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace blindtest {
namespace {

class RingPocketMergeTest : public BlindTest {
protected:
    void SetUp() override {
        BlindTest::SetUp();
        ResetMcPocketPipelineState();
        aqv_mcpocket_initialize();
    }
    void TearDown() override {
        aqv_mcpocket_terminate(0);
        ResetMcPocketPipelineState();
        BlindTest::TearDown();
    }
};

// The faces of the rounded opening: walls by their normal through a point, corner cylinders by
// the corner they round.
struct RingFaces {
    int south, east, north, west;         // y = 5, x = 15, y = 15, x = 5
    int southEast, northEast, northWest, southWest;
    int top, bottom;
};

int CornerFace(const Part& part, double x, double y) {
    for (int f : CurvedFaces(part)) {
        const QVPosition p = GetFaceInteriorPoint(QVFace(f));
        if (std::fabs(p.x() - x) < 2.0 && std::fabs(p.y() - y) < 2.0)
            return f;
    }
    return 0;
}

RingFaces FacesOf(const Part& part) {
    RingFaces r;
    r.south = PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 5, 5));
    r.east = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(15, 10, 5));
    r.north = PlanarFace(part, QVVector(0, -1, 0), QVPosition(10, 15, 5));
    r.west = PlanarFace(part, QVVector(1, 0, 0), QVPosition(5, 10, 5));
    r.southEast = CornerFace(part, 14, 6);
    r.northEast = CornerFace(part, 14, 14);
    r.northWest = CornerFace(part, 6, 14);
    r.southWest = CornerFace(part, 6, 6);
    r.top = PlanarFace(part, kUp, QVPosition(2, 2, 10));
    r.bottom = PlanarFace(part, -kUp, QVPosition(2, 2, 0));
    return r;
}

QVMcPocketFeature* OpenPocket(const std::vector<int>& faces) {
    auto* pocket = new QVMcPocketFeature;
    pocket->SetKind(7);
    pocket->SetAxis(QVVector(0, 0, 1));
    pocket->SetFaceList9(Ints(faces));
    pocket->SetFaceList1(Ints(faces));
    AttachMcPocketFeatureFaceAttribs(pocket);
    return pocket;
}

std::vector<int> SortedRing(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Open pockets on the walls of the rounded opening: the ring grown from their ends closes, so one
// kind-3 pocket replaces every open pocket on it, with the top and bottom faces and the height.
TEST_F(RingPocketMergeTest, OpenPocketsOnAClosedRingBecomeOneRingPocket) {
    for (bool nurbs : {false, true}) {
        for (int seeds : {1, 2}) {
            SCOPED_TRACE(testing::Message() << seeds << " open pockets" << (nurbs ? ", B-surface copy" : ""));
            Reset();
            const Part part = MakeRoundedOpening(nurbs);
            const RingFaces r = FacesOf(part);
            ASSERT_TRUE(r.south && r.east && r.north && r.west && r.top && r.bottom);
            ASSERT_TRUE(r.southEast && r.northEast && r.northWest && r.southWest);
            McBlindPocketRecognizer recognizer;
            AQVList<QVMcPocketFeature*> features;
            features.Add(OpenPocket({r.south, r.southEast, r.east}));
            if (seeds == 2)
                features.Add(OpenPocket({r.north, r.northWest, r.west}));
            recognizer.MergeKindSevenFeatures(features);
            ASSERT_EQ(features.GetCount(), 1) << "the open pockets are consumed";
            QVMcPocketFeature* ring = features[0];
            EXPECT_EQ(ring->GetKind(), 3);
            EXPECT_EQ(ring->GetMarkD(), 1);
            EXPECT_EQ(ring->GetAuxFlag10(), 1);
            EXPECT_EQ(SortedRing(Items(ring->GetFaceList9())),
                      SortedRing({r.south, r.southEast, r.east, r.northEast, r.north, r.northWest, r.west, r.southWest}));
            EXPECT_EQ(Items(ring->GetFaceList5()), std::vector<int>{r.top});
            EXPECT_EQ(Items(ring->GetFaceList6()), std::vector<int>{r.bottom});
            EXPECT_EQ(ring->GetCornerEdges().GetCount(), 8) << "one edge per pair of ring neighbours";
            EXPECT_NE(parallel(ring->GetAxis(), kUp), 0);
            const McPocketFeatureFaceAttrib* mark = GetMcPocketFeatureFaceAttrib(r.south);
            ASSERT_NE(mark, nullptr);
            EXPECT_EQ(mark->GetPocketFeature(), ring) << "the ring's faces name the ring pocket";
            delete ring;
        }
    }
}

// Seeds that make no ring: a single face, a chain that does not close (the slot open at y = 20),
// and a pocket that is not open.
TEST_F(RingPocketMergeTest, OpenPocketsOffAClosedRingStay) {
    const Part opening = MakeRoundedOpening(false);
    const RingFaces r = FacesOf(opening);
    const Part slot = MakeRoundedSlot(false);
    const int slotBack = PlanarFace(slot, QVVector(0, 1, 0), QVPosition(10, 5, 5));
    const std::vector<int> slotCorners = CurvedFaces(slot);
    ASSERT_EQ(slotCorners.size(), 2u);
    struct Case {
        const char* name;
        std::vector<int> faces;
        int kind;
    } cases[] = {{"one face", {r.south}, 7},
                 {"ring open at one side", {slotBack, slotCorners[0]}, 7},
                 {"closed pocket", {r.south, r.southEast, r.east}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        McBlindPocketRecognizer recognizer;
        AQVList<QVMcPocketFeature*> features;
        QVMcPocketFeature* pocket = OpenPocket(c.faces);
        pocket->SetKind(c.kind);
        features.Add(pocket);
        recognizer.MergeKindSevenFeatures(features);
        ASSERT_EQ(features.GetCount(), 1);
        EXPECT_EQ(features[0], pocket);
        EXPECT_EQ(pocket->GetKind(), c.kind);
        delete pocket;
    }
}

// A kind-1 pocket that shares a wall with the ring and whose floor's box corner lies across the
// ring's wall refuses the merge: the open pocket stays, and no ring pocket is left behind. One whose
// floor lies off the ring's faces lets it through.
TEST_F(RingPocketMergeTest, KindOnePocketBesideTheRingRefusesTheMerge) {
    for (bool across : {true, false}) {
        SCOPED_TRACE(across ? "floor corner across the wall" : "floor off the ring");
        Reset();
        const Part part = MakeRoundedOpening(false);
        const RingFaces r = FacesOf(part);
        // The base line of the wall y = 5 runs from x = 7 to x = 13 at mid-height: the small floor's
        // corner (9, 5.5, 4) lies inside its sphere, the far floor's corners do not.
        const Part small = across ? MakeBoxPocket(QVPosition(9, 5.5, 4), QVPosition(11, 6.5, 11))
                                  : MakeBoxPocket(QVPosition(1, 17, 4), QVPosition(3, 19, 11));
        const int floor = across ? PlanarFace(small, kUp, QVPosition(10, 6, 4)) : PlanarFace(small, kUp, QVPosition(2, 18, 4));
        ASSERT_NE(floor, 0);
        McBlindPocketRecognizer recognizer;
        AQVList<QVMcPocketFeature*> features;
        QVMcPocketFeature* open = OpenPocket({r.south, r.southEast, r.east});
        features.Add(open);
        auto* beside = new QVMcPocketFeature;
        beside->SetKind(1);
        beside->SetAxis(QVVector(0, 0, 1));
        beside->GetFaceList1().Add(r.south);
        beside->GetFaceList4().Add(floor);
        features.Add(beside);
        recognizer.MergeKindSevenFeatures(features);
        ASSERT_EQ(features.GetCount(), 2);
        EXPECT_EQ(features[0] == open, across) << "the open pocket stays only when refused";
        int rings = 0;
        for (int i = 0; i < features.GetCount(); ++i)
            rings += features[i]->GetKind() == 3 ? 1 : 0;
        EXPECT_EQ(rings, across ? 0 : 1);
        if (across) {
            const McPocketFeatureFaceAttrib* mark = GetMcPocketFeatureFaceAttrib(r.east);
            ASSERT_NE(mark, nullptr);
            EXPECT_EQ(mark->GetPocketFeature(), open) << "the open pocket's faces name it again";
        }
        for (int i = 0; i < features.GetCount(); ++i)
            delete features[i];
    }
}

} // namespace
} // namespace blindtest
