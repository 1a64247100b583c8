#include <gtest/gtest.h>

#include <algorithm>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "ProcessFixtures.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgGenericMillingFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "featuremodel/QVHoleRecords.h"
#include "process/CMfgMappingContext.h"

using processtest::Faces;
using processtest::Items;
using processtest::List;

namespace {

class MappingContext : public ::testing::Test {
protected:
    void SetUp() override {
        block = processtest::MakeBlock();
        copy = QVBody(block).Copy().GetTag();
        ASSERT_NE(copy, 0);
        a = Faces(block);
        b = Faces(copy);
        ASSERT_EQ(a.size(), 6u);
        ASSERT_EQ(b.size(), 6u);
    }
    int block = 0, copy = 0;
    std::vector<int> a, b;
};

TEST_F(MappingContext, FacesPairByPositionAndListsFollowBodyOrder) {
    CMfgMappingContext context(copy);
    const CMfgFaceMap map = context.BuildFaceMap(&block, &copy);
    ASSERT_EQ(map.GetCount(), 6);
    for (size_t i = 0; i < a.size(); ++i) {
        int value = 0;
        ASSERT_TRUE(map.Lookup(a[i], value));
        EXPECT_EQ(value, b[i]);
    }
    // Given out of order and with a repeat, the counterparts come in body order, each once.
    AQVList<int> out;
    context.TranslateFaceList(&block, &copy, List({a[4], a[1], a[4], a[2]}), out);
    EXPECT_EQ(Items(out), (std::vector<int>{b[1], b[2], b[4]}));
    // A body against no body pairs nothing.
    int none = 0;
    EXPECT_EQ(context.BuildFaceMap(&block, &none).GetCount(), 0);
}

TEST_F(MappingContext, RekeyingMovesOnlyEntriesOfTheOldBody) {
    CMfgMappingContext context(block);
    CMfgFaceMap map;
    map.SetAt(a[0], 100);
    map.SetAt(a[3], 103);
    map.SetAt(424242, 7);  // no face of the old body
    context.RekeyFaceMap(map, &block, &copy);
    int value = 0;
    EXPECT_TRUE(map.Lookup(b[0], value));
    EXPECT_EQ(value, 100);
    EXPECT_TRUE(map.Lookup(b[3], value));
    EXPECT_EQ(value, 103);
    EXPECT_FALSE(map.Contains(a[0]));
    EXPECT_FALSE(map.Contains(a[3]));
    EXPECT_TRUE(map.Lookup(424242, value));
    EXPECT_EQ(value, 7);
}

TEST_F(MappingContext, MappingRecordsTheReverseMapOnlyWhenAsked) {
    CMfgMappingContext context(copy);
    const CMfgFaceMap map = context.BuildFaceMap(&block, &copy);
    AQVList<int> out;
    EXPECT_EQ(context.MapFaceTags(map, List({a[0], 555, a[2], a[0]}), out, 0), 4);
    EXPECT_EQ(Items(out), (std::vector<int>{b[0], b[2]}));  // unknown face dropped, no repeats
    EXPECT_EQ(context.GetReverseFaceMap().GetCount(), 0);

    AQVList<int> recorded;
    context.MapFaceTags(map, List({a[1]}), recorded, 1);
    const CMfgFaceMap reverse = context.GetReverseFaceMap();
    int value = 0;
    ASSERT_TRUE(reverse.Lookup(b[1], value));
    EXPECT_EQ(value, a[1]);

    AQVList<int> empty;
    EXPECT_EQ(context.MapFaceTags(map, AQVList<int>(), empty, 1), 0);
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST(MappingContextSplit, APeriodicFaceMapsToEveryPieceOfTheReferenceFace) {
    const int working = processtest::MakeCylinder();
    const int reference = QVBody(working).Copy().GetTag();
    processtest::SplitCylinderSide(reference);
    const std::vector<int> w = Faces(working), r = Faces(reference);
    ASSERT_EQ(w.size(), 3u);
    ASSERT_EQ(r.size(), 4u);
    // The side face of the working body is the one that is neither planar.
    int side = 0;
    size_t sideIndex = 0;
    for (size_t i = 0; i < w.size(); ++i)
        if (QVFace(w[i]).GetPlaneNormal().x() == 0.0 && QVFace(w[i]).GetPlaneNormal().y() == 0.0 &&
            QVFace(w[i]).GetPlaneNormal().z() == 0.0) {
            side = w[i];
            sideIndex = i;
        }
    ASSERT_NE(side, 0);
    CMfgMappingContext context(reference);
    const CMfgFaceMap map = context.BuildFaceMap(const_cast<int*>(&working), const_cast<int*>(&reference));
    AQVList<int> out;
    context.MapFaceTags(map, List({side}), out, 0);
    // Both halves, neither planar, and the piece at the side face's position first.
    ASSERT_EQ(out.GetCount(), 2);
    EXPECT_EQ(out[0], r[sideIndex]);
    for (int i = 0; i < 2; ++i) {
        const QVUnitVector n = QVFace(out[i]).GetPlaneNormal();
        EXPECT_EQ(n.x() * n.x() + n.y() * n.y() + n.z() * n.z(), 0.0);
    }
    // A planar face maps to its one counterpart only.
    AQVList<int> planar;
    context.MapFaceTags(map, List({w[sideIndex == 0 ? 1 : 0]}), planar, 0);
    EXPECT_EQ(planar.GetCount(), 1);
}

// Translating twice through this map would give other faces than translating once.
CMfgFaceMap ChainMap() {
    CMfgFaceMap map;
    map.SetAt(1, 2);
    map.SetAt(2, 3);
    map.SetAt(10, 20);
    map.SetAt(11, 21);
    map.SetAt(12, 22);
    map.SetAt(13, 23);
    return map;
}

TEST(MappingContextFeatures, FilletAndHoleListsAreTranslatedInPlace) {
    CMfgMappingContext context;
    const CMfgFaceMap map = ChainMap();
    CMfgFilletFeature fillet;
    AQVList<int> f = List({10}), one = List({11, 99}), two = List({12}), four = List({13});
    fillet.SetBlendFaces(f);
    fillet.SetSideOneFaces(one);
    fillet.SetSideTwoFaces(two);
    fillet.SetFourthFaces(four);
    CMfgPtrList fillets;
    fillets.AddTail(&fillet);
    fillets.AddTail(nullptr);
    context.TranslateFilletFaces(map, fillets);
    AQVList<int> got;
    fillet.GetBlendFaces(got);
    EXPECT_EQ(Items(got), std::vector<int>{20});
    got.RemoveAll();
    fillet.GetSideOneFaces(got);
    EXPECT_EQ(Items(got), std::vector<int>{21});
    got.RemoveAll();
    fillet.GetFourthFaces(got);
    EXPECT_EQ(Items(got), std::vector<int>{23});
    EXPECT_EQ(context.GetReverseFaceMap().GetCount(), 0);

    auto* hole = new QVHoleFeature;
    hole->faces = List({10});
    hole->end1Faces = List({11});
    hole->end2Faces = List({12, 98});
    hole->endFaces = List({1});  // stale: made afresh from the two end lists
    QVHoleChain chain;
    chain.holes.Append(hole);
    AQVList<QVHoleChain*> chains;
    chains.Append(&chain);
    chains.Append(nullptr);
    context.TranslateHoleChains(map, chains);
    EXPECT_EQ(Items(hole->faces), std::vector<int>{20});
    EXPECT_EQ(Items(hole->end1Faces), std::vector<int>{21});
    EXPECT_EQ(Items(hole->end2Faces), std::vector<int>{22});
    EXPECT_EQ(Items(hole->endFaces), (std::vector<int>{21, 22}));
    EXPECT_EQ(context.GetReverseFaceMap().GetCount(), 3);  // holes record their pairs
    chain.holes.RemoveAll();
    delete hole;  // a chain never deletes its holes

    QVHoleGrooveFeature groove;
    groove.allFaces = List({13});
    AQVList<QVHoleGrooveFeature*> grooves;
    grooves.Append(&groove);
    context.TranslateHoleGrooves(map, grooves);
    EXPECT_EQ(Items(groove.allFaces), std::vector<int>{23});
}

TEST(MappingContextFeatures, TurnFeaturesAndSharedGrooveMembersAreTranslatedOnce) {
    CMfgMappingContext context;
    const CMfgFaceMap map = ChainMap();
    // One groove reached through two groove profiles, neither of which lists it as input.
    auto* groove = new CMfgGrooveFeature;
    groove->SetOwnFaces(List({1}));
    groove->SetBoundaryFaces(List({1}));
    groove->SetSideFacesA(List({10}));
    auto* fillet = new CMfgFilletFeature;
    AQVList<int> blend = List({1});
    fillet->SetBlendFaces(blend);
    CMfgPtrList fillets;
    fillets.AddTail(fillet);
    groove->SetTopFilletFeatures(fillets);
    CMfgGrooveProfileFeature first, second;
    CMfgPtrList members;
    members.AddTail(groove);
    first.SetMemberFeatures(members);
    second.SetMemberFeatures(members);
    first.SetProfileFaceList(List({11}));
    CMfgExternalElement element;
    element.SetOwnFaces(List({12}));
    CMfgPtrList features;
    features.AddTail(&first);
    features.AddTail(&second);
    features.AddTail(&element);
    context.TranslateTurnFeatures(map, features);

    AQVList<int> got;
    groove->GetOwnFaces(got);
    EXPECT_EQ(Items(got), std::vector<int>{2});  // once: 1 -> 2, not on to 3
    groove->GetBoundaryFaces(got);
    EXPECT_EQ(Items(got), std::vector<int>{2});
    groove->GetSideFacesA(got);
    EXPECT_EQ(Items(got), std::vector<int>{20});
    AQVList<int> blendOut;
    fillet->GetBlendFaces(blendOut);
    EXPECT_EQ(Items(blendOut), std::vector<int>{2});
    first.GetProfileFaceList(got);
    EXPECT_EQ(Items(got), std::vector<int>{21});
    AQVList<int> elementFaces;
    element.GetOwnFaces(elementFaces);
    EXPECT_EQ(Items(elementFaces), std::vector<int>{22});
    first.SetMemberFeatures(CMfgPtrList());
    second.SetMemberFeatures(CMfgPtrList());
    delete groove;  // with its fillet
}

TEST(MappingContextFeatures, MillingFeaturesChainsAndSharedIslandsAreTranslatedOnce) {
    CMfgMappingContext context;
    const CMfgFaceMap map = ChainMap();
    auto* first = processtest::Milling<CMfgPocketFeature>({1, 10});
    first->SetCEFs(List({11}));
    first->SetFaceIds5(List({12}));
    first->SetProfileSheetFaces(List({13, 99}));
    auto* taper = new CMfgDraftEntry;
    taper->face = 10;
    auto* lost = new CMfgDraftEntry;
    lost->face = 98;
    first->AddDraftEntry(taper);
    first->AddDraftEntry(lost);
    auto* alternative = processtest::Milling<CMfgPocketFeature>({1});
    first->SetNextFeature(alternative);
    auto* second = processtest::Milling<CMfgSlotFeature>({12});
    auto* island = processtest::Milling<CMfgBossFeature>({1}, 4);
    for (CMfgMillingFeature* parent : {static_cast<CMfgMillingFeature*>(first), static_cast<CMfgMillingFeature*>(second)}) {
        parent->AddIsland(island);
        island->AddParentFeature(parent, 2);
    }
    CMfgGenericPocketFeature generic;
    generic.SetGenericKind(1);  // type 50
    generic.SetCSFs(List({1}));
    auto* genericNext = processtest::Milling<CMfgPocketFeature>({1});
    generic.SetNextFeature(genericNext);
    CMfgPtrList features;
    features.AddTail(first);
    features.AddTail(nullptr);
    features.AddTail(second);
    features.AddTail(&generic);
    context.TranslateFeatureList(map, features);

    auto faces = [](CMfgFeature* f) {
        AQVList<int> list;
        f->GetFaces(list);
        return Items(list);
    };
    EXPECT_EQ(faces(first), (std::vector<int>{2, 20, 21}));
    AQVList<int> five, sheet;
    first->GetFaceIds5(five);
    first->GetProfileSheetFaces(sheet);
    EXPECT_EQ(Items(five), std::vector<int>{22});
    EXPECT_EQ(Items(sheet), std::vector<int>{23});
    EXPECT_EQ(taper->face, 20);
    EXPECT_EQ(lost->face, 0);
    EXPECT_EQ(faces(alternative), std::vector<int>{2});
    EXPECT_EQ(faces(second), std::vector<int>{22});
    EXPECT_EQ(faces(island), std::vector<int>{2});  // once, though both parents reach it
    EXPECT_EQ(faces(&generic), std::vector<int>{2});
    EXPECT_EQ(faces(genericNext), std::vector<int>{1});  // generic kinds do not lead on
    first->RemoveIsland(island);
    second->RemoveIsland(island);
    delete island;
    delete first;  // with its alternative
    delete second;
    generic.SetNextFeature(nullptr);
    delete genericNext;
}

}  // namespace
