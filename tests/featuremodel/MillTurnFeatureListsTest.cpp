// The mill-turn clean-up of milling results: pockets, slots and bosses without both profile sheets
// are withdrawn with the islands that lack a sheet, and nothing is deleted twice or left dangling.
#include <gtest/gtest.h>

#include <vector>

#include "MIL/para/MDL/MILBody.h"
#include "MIL/para/MDL/MilFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "featuremodel/MillTurnFeatureLists.h"

namespace {

int Sheet() {
    const miltest::Prism block = miltest::MakeBlockPrism();
    const int sheet = QVFace(block.cap1).CreateSheetBody().GetTag();
    MILBody(block.body).DeleteBody();
    return sheet;
}

// A milling feature of the type with the sheets asked for (each its own).
template <class Feature>
Feature* Milling(bool top, bool bottom) {
    auto* f = new Feature;
    if (top) f->SetTopProfileSheet(Sheet());
    if (bottom) f->SetBottomProfileSheet(Sheet());
    return f;
}

std::vector<void*> Items(const CMfgPtrList& list) {
    std::vector<void*> out;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;) out.push_back(const_cast<CMfgPtrList&>(list).GetNext(pos));
    return out;
}

void DeleteAll(CMfgPtrList& list) {
    while (!list.IsEmpty()) delete static_cast<CMfgFeature*>(list.RemoveHead());
}

}  // namespace

TEST(MillTurnCleanUp, WithdrawsFeaturesWithoutBothSheetsAndKeepsTheirCompleteIslands) {
    miltest::StartKernel();
    // A pocket without its bottom sheet: withdrawn; its island with both sheets joins the list at
    // its end, its island without a top sheet goes with it.
    auto* open = Milling<CMfgPocketFeature>(true, false);
    auto* kept = Milling<CMfgBossFeature>(true, true);
    auto* bare = Milling<CMfgBossFeature>(false, true);
    open->AddIsland(kept);
    open->AddIsland(bare);
    // A complete slot keeps its place; its island without a top sheet is deleted all the same.
    auto* slot = Milling<CMfgSlotFeature>(true, true);
    auto* topless = Milling<CMfgBossFeature>(false, true);
    slot->AddIsland(topless);
    // A turned feature is no pocket, slot or boss.
    auto* turned = new CMfgExternalElement;
    CMfgPtrList list;
    for (CMfgFeature* f : std::initializer_list<CMfgFeature*>{open, nullptr, slot, turned}) list.AddTail(f);

    EXPECT_EQ(RemoveProfilelessMillingFeatures(list), 3);
    EXPECT_EQ(Items(list), (std::vector<void*>{nullptr, slot, turned, kept}));
    for (CMfgFeature* gone : {static_cast<CMfgFeature*>(open), static_cast<CMfgFeature*>(bare),
                              static_cast<CMfgFeature*>(topless)})
        EXPECT_FALSE(CMfgFeature::IsLiveFeature(gone));
    CMfgPtrList islands;
    slot->GetIslands(islands);
    EXPECT_TRUE(islands.IsEmpty());
    DeleteAll(list);
}

// A withdrawn feature owns its chain. A successor the list holds lives on, cut off; a successor
// withdrawn too is deleted once; an unlisted successor goes with its head.
TEST(MillTurnCleanUp, ChainSuccessorsAreNeitherLeftDanglingNorDeletedTwice) {
    miltest::StartKernel();
    auto* head = Milling<CMfgPocketFeature>(false, false);
    auto* listed = Milling<CMfgSlotFeature>(true, true);
    head->SetNextFeature(listed);
    auto* first = Milling<CMfgPocketFeature>(false, true);
    auto* second = Milling<CMfgPocketFeature>(true, false);
    auto* hidden = Milling<CMfgBossFeature>(true, true);
    first->SetNextFeature(second);
    second->SetNextFeature(hidden);
    auto* looped = Milling<CMfgBossFeature>(false, false);
    looped->SetNextFeature(looped);  // a chain that runs back into itself
    CMfgPtrList list;
    for (CMfgFeature* f : std::initializer_list<CMfgFeature*>{head, listed, first, second, looped}) list.AddTail(f);

    EXPECT_EQ(RemoveProfilelessMillingFeatures(list), 4);
    EXPECT_EQ(Items(list), (std::vector<void*>{listed}));
    EXPECT_TRUE(CMfgFeature::IsLiveFeature(listed));
    for (CMfgFeature* gone : std::initializer_list<CMfgFeature*>{head, first, second, hidden, looped})
        EXPECT_FALSE(CMfgFeature::IsLiveFeature(gone));
    DeleteAll(list);
}

TEST(MillTurnLocations, ClassesOfTheSetUpGroups) {
    const int expected[] = {0, 1, 2, 2, 3, 1, 1, 2, 3, 0};
    for (int location = 0; location < 10; ++location)
        EXPECT_EQ(MillTurnLocationClass(location), expected[location]) << location;
}
