// Slots with side or corner bosses as islands are recognized again when corner islands in slots are
// off: which faces go to the new run, which features the new ones replace, and how they are replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ProcessFixtures.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "pk/api/pk.h"
#include "process/CMfgLocalProcess.h"

using processtest::Faces;
using processtest::Items;
using processtest::List;
using processtest::Milling;

namespace {

// The tests give features their faces by index, so the block must have at least six; a wrong count
// ends the test in SetUp, before an index past the end of f is read.
class SlotRerecognition : public ::testing::Test {
protected:
    void SetUp() override {
        body = processtest::MakeBlock();
        f = Faces(body);
        ASSERT_EQ(f.size(), 6u);
    }
    // A process whose options have corner islands in slots switched as given.
    static CMfgLocalProcess& Configure(CMfgLocalProcess& p, int cornerIslandsInSlots) {
        // Works from new options and not from those p holds. The milling options are read out,
        // changed in one field and written back, so that the rest keep their defaults.
        CMfgRecognitionOptions o;
        GeneralRecognitionOptions g;
        o.GetMillOptions(g);
        g.SetCornerIslandsInSlots(cornerIslandsInSlots);
        o.SetMillOptions(g);
        p.SetOptions(o);
        return p;
    }
    int body = 0;
    std::vector<int> f;
};

// Compared before and after a run to find bodies left in the session. The kernel allocates the tag
// array for the caller, so it is freed here although only the count is used.
int CountParts() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    EXPECT_EQ(PK_SESSION_ask_parts(&n, &parts), PK_ERROR_no_errors);
    PK_MEMORY_free(parts);
    return n;
}

// Empties the list as it deletes, so no dangling pointer stays in it. The cast is needed because
// the list holds untyped pointers.
void DeleteAll(CMfgPtrList& list) {
    while (!list.IsEmpty()) delete static_cast<CMfgFeature*>(list.RemoveHead());
}

TEST_F(SlotRerecognition, SlotsWithSideOrCornerBossesGiveTheirFacesAndRelatives) {
    struct Case {
        const char* name;
        int cornerIslandsInSlots;
        int bossSlotType;
        bool collected;
    } cases[] = {
        {"side boss", 0, 1, true},
        {"corner boss", 0, 2, true},
        {"virtual corner boss", 0, 4, true},
        {"boss of no slot kind", 0, 0, false},
        {"corner islands in slots on", 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgLocalProcess p;
        Configure(p, c.cornerIslandsInSlots);
        // The face lists overlap on purpose: f[0] is both a slot face and an SEF, and f[1] belongs
        // to slot and child. Slot, SEFs, boss and child name 2 + 2 + 1 + 2 = 7 faces, of which
        // five are distinct.
        auto* slot = Milling<CMfgSlotFeature>({f[0], f[1]}, 1);
        slot->SetSEFs(List({f[2], f[0]}));
        auto* boss = Milling<CMfgBossFeature>({f[3]}, 1);
        boss->SetSlotType(c.bossSlotType);
        auto* child = Milling<CMfgPocketFeature>({f[4], f[1]}, 1);
        auto* pocket = Milling<CMfgPocketFeature>({f[5]}, 1);  // unrelated
        // The boss is not put in features, so the collection can reach it only through the slot's
        // islands.
        ASSERT_TRUE(slot->AddIsland(boss));
        slot->AddChildFeature(child);
        child->AddParentFeature(slot, 1);
        CMfgPtrList features;
        features.AddTail(pocket);
        features.AddTail(slot);
        features.AddTail(child);
        AQVList<int> faces;
        CMfgPtrList replaced;
        // The result tells whether something was collected and is not a count: it is 1 although
        // three features are to be replaced.
        EXPECT_EQ(p.CollectSlotsWithBossIslands(features, faces, replaced), c.collected ? 1 : 0);
        if (c.collected) {
            std::vector<int> got = Items(faces), expected = {f[0], f[1], f[2], f[3], f[4]};
            std::sort(got.begin(), got.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(got, expected);  // each face once; the unrelated pocket's face not among them
            ASSERT_EQ(replaced.GetCount(), 3);
            // Only the slot's place at the head is fixed; boss and child may follow in either
            // order.
            EXPECT_EQ(replaced.GetAt(replaced.GetHeadPosition()), slot);
            EXPECT_TRUE(replaced.Find(boss) && replaced.Find(child));
        } else {
            EXPECT_EQ(faces.GetCount(), 0);
            EXPECT_EQ(replaced.GetCount(), 0);
        }
        DeleteAll(features);  // the boss goes with the slot it is an island of
    }
}

TEST_F(SlotRerecognition, NewFeaturesReplaceTheSlotsAndTheIslandsNothingElseHolds) {
    CMfgLocalProcess p;
    auto* slot = Milling<CMfgSlotFeature>({f[0]}, 1);
    auto* lone = Milling<CMfgBossFeature>({f[1]}, 1);    // an island of the slot only
    auto* shared = Milling<CMfgBossFeature>({f[2]}, 1);  // also an island of a slot that stays
    auto* kept = Milling<CMfgSlotFeature>({f[3]}, 1);
    ASSERT_TRUE(slot->AddIsland(lone));
    ASSERT_TRUE(slot->AddIsland(shared));
    ASSERT_TRUE(kept->AddIsland(shared));
    // The parent links mirror the island links, so shared has two parents and lone has one.
    lone->AddParentFeature(slot, 2);
    shared->AddParentFeature(slot, 2);
    shared->AddParentFeature(kept, 2);
    CMfgPtrList features, replaced, found;
    features.AddTail(slot);
    features.AddTail(kept);
    replaced.AddTail(slot);
    replaced.AddTail(lone);
    replaced.AddTail(shared);
    auto* fresh = Milling<CMfgSlotFeature>({f[5]}, 1);
    found.AddTail(fresh);
    // All three old features are listed as replaced, but shared must survive because kept still
    // has it as an island. The list goes from slot, kept to kept, fresh.
    p.ReplaceRerecognizedSlots(features, replaced, found);
    // Only the addresses of slot and lone may be used from here on, since the objects are gone.
    EXPECT_FALSE(CMfgFeature::IsLiveFeature(slot));
    EXPECT_FALSE(CMfgFeature::IsLiveFeature(lone));
    ASSERT_TRUE(CMfgFeature::IsLiveFeature(shared));
    EXPECT_TRUE(features.Find(kept) && features.Find(fresh));
    EXPECT_EQ(features.GetAt(features.GetTailPosition()), fresh);
    CMfgPtrList islands;
    kept->GetIslandList(islands);
    EXPECT_TRUE(islands.Find(shared));
    // Deletes kept and fresh; shared goes with kept.
    DeleteAll(features);
}

TEST_F(SlotRerecognition, WithoutAnyRecognizerTheListStaysAndNoBodyIsLeft) {
    CMfgLocalProcess p;
    Configure(p, 0);
    auto* slot = Milling<CMfgSlotFeature>({f[0], f[1]}, 1);
    auto* boss = Milling<CMfgBossFeature>({f[3]}, 1);
    // Slot type 2 with the option off is a combination that is collected, so the call gets past
    // the collection and has to cope with a new run that finds nothing.
    boss->SetSlotType(2);
    ASSERT_TRUE(slot->AddIsland(boss));
    CMfgPtrList features;
    features.AddTail(slot);
    // Taken before the call, so that a body made for the new run and not deleted shows up as a
    // higher count.
    const int parts = CountParts();
    int work = body, reference = body;
    p.RerecognizeSlotsWithBossIslands(&work, features, &reference);
    EXPECT_EQ(CountParts(), parts);
    ASSERT_EQ(features.GetCount(), 1);
    EXPECT_EQ(features.GetAt(features.GetHeadPosition()), slot);
    EXPECT_TRUE(CMfgFeature::IsLiveFeature(boss));
    DeleteAll(features);
}

}  // namespace
