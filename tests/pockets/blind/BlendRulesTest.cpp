// Blend-face rules: blend sides on one surface, chamfers between side faces and their place in the
// side-face order, the edges of blends, faces already in pockets and faces found in two lists.
#include "BlindTestSupport.h"
#include "ChainTestSupport.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "profiles/QVFaceUtil.h"

namespace blindtest {
namespace {

using BlendRulesTest = BlindTest;

// The cases pin three outcomes: neighbouring positions take the new face at the larger of the two,
// the first and last positions together append it, and positions further apart leave the order
// alone. For 12 and 13, at positions 2 and 3, face 99 lands at index 3 and pushes 13 back.
TEST_F(BlendRulesTest, FaceInsertedBetweenSideFacesTable) {
    struct Case {
        const char* name;
        int first;
        int second;
        std::vector<int> expected;
    };
    // The order holds 10, 11, 12, 13 at positions 0 to 3; the new face is 99.
    const Case cases[] = {
        {"last and first", 13, 10, {10, 11, 12, 13, 99}},
        {"first and last", 10, 13, {10, 11, 12, 13, 99}},
        {"neighbours 2 and 3", 12, 13, {10, 11, 12, 99, 13}},
        {"neighbours 1 and 0", 11, 10, {10, 99, 11, 12, 13}},
        {"1 and 3 apart", 11, 13, {10, 11, 12, 13}},
        {"a face not in the order counts as position 0", 77, 11, {10, 99, 11, 12, 13}},
    };
    for (const Case& c : cases) {
        // The call edits the order in place, so each case needs a fresh list.
        AQVList<int> order = Ints({10, 11, 12, 13});
        // Side 1 also carries face 50, which is not in the order; the expected results follow from
        // the first face of that side alone.
        InsertFaceBetweenSideFaces(99, order, Ints({c.first, 50}), Ints({c.second}));
        EXPECT_EQ(Items(order), c.expected) << c.name;
    }
    AQVList<int> order = Ints({10, 11});
    InsertFaceBetweenSideFaces(99, order, AQVList<int>(), Ints({11}));
    EXPECT_EQ(Items(order), (std::vector<int>{10, 11})) << "no side-1 faces";
}

TEST_F(BlendRulesTest, FaceInBothListsFromAnIndex) {
    struct Case {
        std::vector<int> faces;
        int start;
        int found;
        int index;
    };
    // A hit needs the face in the wanted list, in p and in q, and the index is both the start of
    // the search in q and the position found. Face 2 from start 0 is found at q[1], from start 2
    // at q[3]. Face 9 is in q but not in p, so it fails. A failed search leaves the index as it
    // was.
    const AQVList<int> p = Ints({1, 2, 3});
    const AQVList<int> q = Ints({3, 2, 9, 2});
    const Case cases[] = {
        {{2}, 0, 1, 1}, {{2}, 2, 1, 3}, {{4, 3}, 0, 1, 0}, {{3}, 1, 0, 1}, {{9}, 0, 0, 0}, {{}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int index = c.start;
        EXPECT_EQ(FindFaceInBothLists(Ints(c.faces), p, q, index), c.found);
        EXPECT_EQ(index, c.index);
    }
}

TEST_F(BlendRulesTest, ChamfersOfARimBetweenSideFaces) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    McBlindPocketRecognizer recognizer;
    AQVList<CflFeature*> chamfers;
    for (int b : part.blends) {
        CflFeature* chamfer = nullptr;
        // The assertion ends the test at the first face without a chamfer feature, before later
        // steps dereference the pointer.
        ASSERT_EQ(recognizer.GetContext().GetFaceCflFeature(b, chamfer), 1);
        chamfers.Add(chamfer);
    }
    CflFeature* chamfer = chamfers[0];
    AQVList<int> side1;
    AQVList<int> side2;
    AQVList<int> sides = Ints(part.walls);
    sides.Add(part.top);
    // Both neighbours of the chamfer, a wall and the top, must be in the list; without the top the
    // same query returns 0.
    EXPECT_EQ(GetChamferSideFacesInList(chamfer, sides, side1, side2), 1);
    EXPECT_EQ(side1.GetCount() + side2.GetCount(), 2);
    EXPECT_EQ(GetChamferSideFacesInList(chamfer, Ints(part.walls), side1, side2), 0) << "the top is missing";
    EXPECT_EQ(GetChamferSideFacesInList(nullptr, sides, side1, side2), 0);

    // Each chamfer side is one plane.
    CflFeatureData* data = chamfer->GetData();
    // These two assertions guard the dereference of the data and the access to element 0 further
    // down.
    ASSERT_NE(data, nullptr);
    ASSERT_GT(data->GetSide1Edges().GetCount(), 0);
    EXPECT_EQ(IsBlendSideOnOneSurface(chamfer, QVCoEdge(data->GetSide1Edges()[0])), 1);
    EXPECT_EQ(IsBlendSideOnOneSurface(chamfer, QVCoEdge(OuterCoEdges(part.floor)[0])), 0) << "not a side edge";
    EXPECT_EQ(IsBlendSideOnOneSurface(nullptr, QVCoEdge(data->GetSide1Edges()[0])), 0);

    // The edges of the chamfers: their side edges, each once.
    AQVList<int> edges;
    EXPECT_EQ(CollectBlendEdges(chamfers, edges), 4);
    // The expected set is a union without duplicates, so an edge listed by more than one side or
    // chamfer counts once.
    AQVList<int> all;
    for (int i = 0; i < chamfers.GetCount(); ++i) {
        all.AddAllUnique(chamfers[i]->GetData()->GetSide1Edges());
        all.AddAllUnique(chamfers[i]->GetData()->GetSide2Edges());
    }
    EXPECT_EQ(edges.GetCount(), all.GetCount());
    AQVList<int> loopEdges;
    AQVList<int> fourth;
    CollectFaceEdgesOutsideBlend(chamfer, QVFace(data->GetBlendFaces()[0]), loopEdges, fourth);
    EXPECT_GT(loopEdges.GetCount(), 0);
    // The two output lists must not share an edge; an empty second list is accepted.
    for (int i = 0; i < fourth.GetCount(); ++i)
        EXPECT_FALSE(loopEdges.Find(fourth[i]));
}

TEST_F(BlendRulesTest, FacesOnOneSurfaceAndFacesInPockets) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const std::vector<int> w = PocketWalls(part);
        EXPECT_EQ(AreFacesOnOneSurface(AQVList<int>()), 0);
        EXPECT_EQ(AreFacesOnOneSurface(Ints({w[0]})), 1);
        // A face listed twice still counts as one surface.
        EXPECT_EQ(AreFacesOnOneSurface(Ints({w[0], w[0]})), 1);
        EXPECT_EQ(AreFacesOnOneSurface(Ints({w[0], w[2]})), 0) << "parallel planes apart";
    }
    // The washer's top is two coplanar half rings on one plane.
    const int washer = pockettest::MakeSplitWasher();
    ASSERT_NE(washer, 0);
    Part halves;
    // The washer comes as a bare body tag, so the Part is filled by hand.
    halves.body = washer;
    halves.faces = miltest::FacesOf(washer);
    std::vector<int> tops;
    // The normal keeps faces looking along +z, and the lower box bound drops those that reach down
    // to 1.9 or below.
    for (int f : halves.faces)
        if (QVFace(f).GetPlaneNormal() == QVVector(0, 0, 1) && QVFace(f).GetBox().low().z() > 1.9)
            tops.push_back(f);
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(AreFacesOnOneSurface(Ints(tops)), 1);

    const Part part = MakePart(Shape::Sharp, false);
    const std::vector<int> w = PocketWalls(part);
    auto* pocket = new QVMcPocketFeature();
    pocket->SetKind(7);
    pocket->GetFaceList1() = Ints({w[0], w[1]});
    ASSERT_NE(AttachMcPocketFeatureFaceAttribs(pocket), nullptr);
    // The pocket holds w[0] and w[1], here separated by w[2], so the check also covers removal
    // from the middle and the order of the faces that stay.
    AQVList<int> faces = Ints({w[0], w[2], w[1], w[3]});
    EXPECT_EQ(RemovePocketAttributedFaces(faces), 2);
    EXPECT_EQ(Items(faces), (std::vector<int>{w[2], w[3]}));
    // The attributes must go while the pocket still exists, since this call takes the pointer that
    // the next line invalidates.
    RemoveMcPocketFeatureFaceAttribs(pocket);
    delete pocket;
}

} // namespace
} // namespace blindtest
