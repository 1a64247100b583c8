// The feature grouper on hand-made features: face tags are plain numbers, since registration and
// the relation rules read only the features' face lists and links.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "ProcessFixtures.h"
#include "containers/Invariants.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgGenericMillingFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgPatternFeature.h"
#include "featuremodel/QVHoleRecords.h"
#include "ffeature/control/AqvNotification.h"
#include "grouping/CMfgFeatureGrouper.h"

namespace {

using processtest::List;

// File-level state, because the progress callback is a plain function and cannot reach the
// fixture. SetUp must reset it, or one test would see the events of another.
std::vector<int> Events;
std::vector<double> Counts;  // the running count carried by each event 19
// The event number at which Record asks for a stop. With -1 it lets every event in these tests
// pass.
int StopAt = -1;

// Logs the event before deciding, so the event that causes a stop is also the last one in the log.
// Returning 0 asks the run to stop and 1 lets it go on. The progress info may be absent and is
// tested before use.
int Record(CMfgProgressRecord* record) {
    Events.push_back(record->GetEvent());
    if (record->GetEvent() == 19 && record->GetInfo()) Counts.push_back(record->GetInfo()->GetProgress());
    return record->GetEvent() == StopAt ? 0 : 1;
}

// Owns the features a test makes; a feature already deleted by its owner (islands of a milling
// feature, segments of a chain) is skipped.
class GrouperTest : public ::testing::Test {
protected:
    // The log is cleared before the callback is installed, so each test starts with an empty
    // record.
    void SetUp() override {
        Events.clear();
        Counts.clear();
        StopAt = -1;
        aqv_set_progress_callback(Record);
    }
    // Takes the callback out first, so that nothing done after this test reaches Record. The live
    // check reads only the pointer and must come before delete, since an owning feature earlier in
    // the list may already have freed this one.
    void TearDown() override {
        aqv_set_progress_callback(nullptr);
        for (CMfgFeature* f : owned)
            if (CMfgFeature::IsLiveFeature(f)) delete f;
    }

    // Enters a feature in the cleanup list and returns it, so tests can create and use it in one
    // expression. A feature that is freed by hand must be taken out of the list or be caught by
    // the live check.
    template <class T>
    T* Own(T* f) {
        owned.push_back(f);
        return f;
    }
    // Sets the four face lists in the order CSF, CEF, SSF, SEF, and those left out stay empty.
    // Tests create a relation by giving two features the same face number, often one feature's CEF
    // as another's SEF.
    template <class T>
    T* MillingFeature(int category, std::initializer_list<int> csf, std::initializer_list<int> cef = {},
                      std::initializer_list<int> ssf = {}, std::initializer_list<int> sef = {}) {
        T* f = Own(new T);
        f->SetCategory(category);
        f->SetCSFs(List(csf));
        f->SetCEFs(List(cef));
        f->SetSSFs(List(ssf));
        f->SetSEFs(List(sef));
        return f;
    }
    // A hole chain of one segment with the given main, inner and end faces.
    CMfgHoleChain* Hole(std::initializer_list<int> main, std::initializer_list<int> inner,
                        std::initializer_list<int> end1, std::initializer_list<int> end2) {
        CMfgHoleChain* chain = Own(new CMfgHoleChain);
        chain->SetCategory(0);
        // Neither the segment nor its record goes through Own, because the chain takes them over
        // and frees them with itself.
        CMfgHoleFeature* segment = new CMfgHoleFeature;
        QVHoleFeature* record = new QVHoleFeature;
        record->faces = List(main);
        // The inner faces go into end1BottomFaces. Whether that list is empty decides which way a
        // hole and a generic feature are related in a test below.
        record->end1BottomFaces = List(inner);
        record->end1Faces = List(end1);
        record->end2Faces = List(end2);
        segment->SetHoleFeature(record);
        segment->SetParentChain(chain);
        CMfgPtrList segments;
        segments.AddTail(segment);
        chain->AddHoleFeatures(segments);
        return chain;
    }
    // The faces are given as CSFs, yet the registration test expects them under code 2, the floor
    // code.
    CMfgGenericMillingFeature* Generic(std::initializer_list<int> faces) {
        CMfgGenericMillingFeature* f = Own(new CMfgGenericMillingFeature);
        f->SetCategory(4);
        f->SetCSFs(List(faces));
        return f;
    }
    static CMfgPtrList ListOf(std::initializer_list<CMfgFeature*> features) {
        CMfgPtrList list;
        for (CMfgFeature* f : features) list.AddTail(f);
        return list;
    }
    // Gives the relation code stored in the child for this parent, or -1 when there is no link.
    // Zero is a real code, used for patterns and adopted islands, so it cannot stand for a missing
    // link.
    static int Code(CMfgFeature* child, CMfgFeature* parent) {
        int code = -1;
        return child->GetParentRelation(parent, code) ? code : -1;
    }
    // Tells whether one list of f contains other. Only milling features have an island list, so
    // for other kinds the cast fails, the list stays empty and the answer is 0.
    static int Holds(CMfgFeature* f, CMfgFeature* other, int which) {
        CMfgPtrList list;
        if (which == 0) f->GetParentFeatures(list);
        if (which == 1) f->GetChildFeatures(list);
        if (which == 2) f->GetInteractingFeatures(list);
        if (which == 3)
            if (auto* m = dynamic_cast<CMfgMillingFeature*>(f)) m->GetIslandList(list);
        return list.Find(other) ? 1 : 0;
    }
    // Picks the list in the same way as Holds, but returns its length. Tests use it to prove that
    // no links at all remain.
    static int Count(CMfgFeature* f, int which) {
        CMfgPtrList list;
        if (which == 0) f->GetParentFeatures(list);
        if (which == 1) f->GetChildFeatures(list);
        if (which == 2) f->GetInteractingFeatures(list);
        if (which == 3)
            if (auto* m = dynamic_cast<CMfgMillingFeature*>(f)) m->GetIslandList(list);
        return list.GetCount();
    }
    // The values must match the numbers tested in Holds and Count, which compare against plain
    // literals.
    enum { kParents = 0, kChildren = 1, kMembers = 2, kIslands = 3 };

    std::vector<CMfgFeature*> owned;
};

TEST_F(GrouperTest, RegistrationCodesAndFirstCodeRule) {
    // Face 2 is in both lists on purpose. It must be entered once only, and the floor role wins
    // over the wall role.
    auto* pocket = MillingFeature<CMfgPocketFeature>(2, {1, 2}, {2, 3});
    auto* other = MillingFeature<CMfgPocketFeature>(2, {7}, {8});
    auto* island = MillingFeature<CMfgBossFeature>(2, {4}, {5});
    pocket->AddIsland(island);
    other->AddIsland(island);
    auto* hole = Hole({10}, {11}, {}, {});
    auto* generic = Generic({12});
    // The island is not in this list. Its faces are found through the two pockets that hold it.
    CMfgPtrList features = ListOf({pocket, other, hole, generic});
    CMfgFeatureGrouper grouper;
    grouper.RegisterFeatureFaces(features);

    // The hole's faces are entered under the segment, not under the chain, so the segment is
    // fetched for comparison.
    CMfgPtrList segments;
    hole->GetHoleFeatures(segments);
    CMfgFeature* segment = static_cast<CMfgFeature*>(segments.GetAt(segments.GetHeadPosition()));
    struct Case {
        int face;
        CMfgFeature* feature;
        int code;
    } cases[] = {
        {2, pocket, 2},     // a CEF that is also a CSF: once, as floor
        {1, pocket, 1},     // wall
        {4, island, 1},     // island wall, under the island
        {5, island, 2},     // island floor
        {10, segment, 1},   // hole main faces, under the segment
        {11, segment, 2},   // inner faces
        {12, generic, 2},   // generic milling faces
    };
    for (const Case& c : cases) {
        // A fatal check, because the lookup that follows makes sense only if an entry exists.
        ASSERT_EQ(grouper.GetFaceInteractionCount(c.face), 1) << c.face;
        CMfgFeature* f = nullptr;
        int code = 0;
        grouper.GetFaceInteraction(c.face, 0, f, code);
        EXPECT_EQ(f, c.feature) << c.face;
        EXPECT_EQ(code, c.code) << c.face;
    }
    // The island met under both pockets is entered once on each of its faces.
    EXPECT_EQ(grouper.GetFaceInteractionCount(4), 1);
    // Ten distinct faces: 1, 2, 3 of the pocket, 7 and 8 of the other, 4 and 5 of the island, 10
    // and 11 of the hole, and 12.
    EXPECT_EQ(grouper.GetRegisteredFaces().GetCount(), 10);
    // Face 2 has one entry, so index 1 is past the end. Both variables start with other values to
    // show that a failed lookup resets them to null and 0.
    CMfgFeature* none = pocket;
    int code = 7;
    EXPECT_EQ(grouper.GetFaceInteraction(2, 1, none, code), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(code, 0);
}

TEST_F(GrouperTest, RunReportsProgressAndLeavesNoEntries) {
    CMfgFeatureGrouper grouper;
    CMfgPtrList empty;
    // An empty list produces no events, not even the start.
    grouper.Run(empty);
    EXPECT_TRUE(Events.empty());

    auto* pocket = MillingFeature<CMfgPocketFeature>(2, {1}, {2});
    auto* slot = MillingFeature<CMfgSlotFeature>(2, {3}, {4}, {}, {2});
    CMfgPtrList features = ListOf({pocket, slot});
    grouper.Run(features);
    // Event 18 opens the run, 19 comes once for each of the two features, and 20 closes it. The
    // counts show that 19 carries a running number starting at 1.
    EXPECT_EQ(Events, (std::vector<int>{18, 19, 19, 20}));
    EXPECT_EQ(Counts, (std::vector<double>{1, 2}));
    // The face entries serve only during the run and must be gone afterwards.
    for (int face : {1, 2, 3, 4}) EXPECT_EQ(grouper.GetFaceInteractionCount(face), 0) << face;
    EXPECT_EQ(Code(slot, pocket), 2);  // the slot's end face is the pocket's floor
}

TEST_F(GrouperTest, StopAtStartRelatesNothing) {
    auto* pocket = MillingFeature<CMfgPocketFeature>(2, {1}, {2});
    auto* slot = MillingFeature<CMfgSlotFeature>(2, {3}, {4}, {}, {2});
    CMfgPtrList features = ListOf({pocket, slot});
    // The stop comes with the very first event, before any face is registered. So there is no
    // closing event 20, no link and an empty register.
    StopAt = 18;
    CMfgFeatureGrouper grouper;
    grouper.Run(features);
    EXPECT_EQ(Events, (std::vector<int>{18}));
    EXPECT_EQ(Count(slot, kParents), 0);
    EXPECT_EQ(grouper.GetRegisteredFaces().GetCount(), 0);
}

TEST_F(GrouperTest, StopDuringRelationsStillEndsTheRun) {
    auto* first = MillingFeature<CMfgPocketFeature>(2, {1}, {2});
    auto* second = MillingFeature<CMfgSlotFeature>(2, {3}, {4}, {}, {2});
    CMfgPtrList features = ListOf({first, second});
    // StopAt stays at 19, so the first relation step is also the last. The end event 20 is not
    // sent after a stop.
    StopAt = 19;
    CMfgFeatureGrouper grouper;
    grouper.Run(features);
    // The first event 19 stops the loop before the slot is related; the entries still go.
    EXPECT_EQ(Events, (std::vector<int>{18, 19}));
    EXPECT_EQ(Count(second, kParents), 0);
    EXPECT_EQ(grouper.GetFaceInteractionCount(2), 0);
}

TEST_F(GrouperTest, BossOnPocketFloorBecomesIsland) {
    // The boss stands with its SEF 2 on the pocket's floor. Face 9 under the loose boss belongs to
    // no other feature.
    auto* pocket = MillingFeature<CMfgPocketFeature>(2, {1}, {2});
    auto* boss = MillingFeature<CMfgBossFeature>(2, {5}, {}, {}, {2});
    auto* loose = MillingFeature<CMfgBossFeature>(2, {6}, {}, {}, {9});
    CMfgPtrList features = ListOf({pocket, boss, loose});
    CMfgFeatureGrouper grouper;
    grouper.Run(features);
    EXPECT_EQ(Holds(pocket, boss, kIslands), 1);
    EXPECT_EQ(Code(boss, pocket), 2);
    EXPECT_EQ(Holds(pocket, boss, kChildren), 0);  // the island list carries the link
    // Run changes the caller's list: a boss that becomes an island leaves it and is from then on
    // reached through its pocket.
    EXPECT_FALSE(features.Find(boss));
    EXPECT_TRUE(features.Find(loose));  // no pocket floor under it
}

TEST_F(GrouperTest, HoleThroughGenericMillingFloorFollowsHoleDirection) {
    // Face 20 is the hole's end face and also belongs to the generic feature in both cases.
    // Without inner faces the hole becomes the parent, and with inner face 31 the generic feature
    // does.
    struct Case {
        bool inner;
        bool holeIsParent;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        auto* generic = Generic({20, 21});
        auto* hole = c.inner ? Hole({30}, {31}, {20}, {}) : Hole({30}, {}, {20}, {});
        CMfgPtrList features = ListOf({hole, generic});
        CMfgFeatureGrouper grouper;
        grouper.Run(features);
        // The comparison with 2 is itself a truth value, so each line checks both that the
        // expected link exists and that the opposite one does not.
        EXPECT_EQ(Code(generic, hole) == 2, c.holeIsParent) << c.inner;
        EXPECT_EQ(Code(hole, generic) == 2, !c.holeIsParent) << c.inner;
        CMfgFeature* parent = c.holeIsParent ? static_cast<CMfgFeature*>(hole) : generic;
        CMfgFeature* child = c.holeIsParent ? static_cast<CMfgFeature*>(generic) : hole;
        // The parent must list the child as well, since each link is stored on both sides.
        EXPECT_EQ(Holds(parent, child, kChildren), 1);
        // Member segments keep no links of their own.
        CMfgPtrList segments;
        hole->GetHoleFeatures(segments);
        CMfgFeature* segment = static_cast<CMfgFeature*>(segments.GetAt(segments.GetHeadPosition()));
        // Faces are registered under the segment, but the finished links belong to the chain. A
        // link left on the segment would relate the hole twice.
        EXPECT_EQ(Count(segment, kParents) + Count(segment, kChildren), 0);
    }
}

TEST_F(GrouperTest, PocketWallOnGenericMillingMakesMembers) {
    // Face 40 is an SSF of the pocket and belongs to the generic feature. This contact ranks
    // neither above the other, so each lists the other as interacting and no parent link arises.
    auto* pocket = MillingFeature<CMfgPocketFeature>(2, {1}, {2}, {40});
    auto* generic = Generic({40});
    CMfgPtrList features = ListOf({pocket, generic});
    CMfgFeatureGrouper grouper;
    grouper.Run(features);
    EXPECT_EQ(Holds(pocket, generic, kMembers), 1);
    EXPECT_EQ(Holds(generic, pocket, kMembers), 1);
    EXPECT_EQ(Count(pocket, kParents) + Count(generic, kParents), 0);
}

TEST_F(GrouperTest, HoleOnSlotEndMakesTheChainTheParent) {
    auto* hole = Hole({50}, {}, {}, {51});
    // The slot ends on face 50, a main face of the hole. Main faces carry the wall code, so the
    // slot gets the hole as parent with code 1.
    auto* slot = MillingFeature<CMfgSlotFeature>(2, {52}, {53}, {}, {50});
    CMfgPtrList features = ListOf({hole, slot});
    CMfgFeatureGrouper grouper;
    grouper.Run(features);
    EXPECT_EQ(Code(slot, hole), 1);
    EXPECT_EQ(Count(slot, kParents), 1);  // the segment's own link is dropped
}

TEST_F(GrouperTest, MutualParentsKeepTheFloorLink) {
    // If exactly one of the two links has the floor code 2, that one stays. In the first row b is
    // a's parent with 2, so a keeps b and b loses a. With two floor links, or none, both go and
    // the features become members of each other.
    struct Case {
        int aInB, bInA;
        int keptA, keptB;  // code of B in A and of A in B afterwards, -1 for none
        bool members;
    } cases[] = {{1, 2, 2, -1, false}, {2, 1, -1, 2, false}, {2, 2, -1, -1, true}, {0, 1, -1, -1, true}};
    for (const Case& c : cases) {
        auto* a = MillingFeature<CMfgPocketFeature>(2, {1});
        auto* b = MillingFeature<CMfgPocketFeature>(2, {2});
        // a is b's parent with aInB; b is a's parent with bInA.
        b->AddParentFeature(a, c.aInB);
        // The links are made by hand on both sides, because each Add call writes only to the
        // feature it is called on.
        a->AddChildFeature(b);
        a->AddParentFeature(b, c.bInA);
        b->AddChildFeature(a);
        CMfgPtrList features = ListOf({b, a});
        CMfgFeatureGrouper grouper;
        // Called directly, without a run, so that only the hand-made links matter and no face
        // relation can add to them.
        grouper.ResolveMutualParents(features);
        EXPECT_EQ(Code(a, b), c.keptA) << c.aInB << c.bInA;
        EXPECT_EQ(Code(b, a), c.keptB) << c.aInB << c.bInA;
        EXPECT_EQ(Holds(a, b, kMembers) == 1, c.members) << c.aInB << c.bInA;
        // The child lists must follow the surviving parent links: a lists b as a child exactly
        // when b still names a as its parent.
        EXPECT_EQ(Holds(a, b, kChildren), c.keptB >= 0 ? 1 : 0);
        EXPECT_EQ(Holds(b, a, kChildren), c.keptA >= 0 ? 1 : 0);
    }
}

// Two pieces of a merged slot whose walls are each other's side faces: the face relations make
// each the other's parent and take both out of the list as constituents; they must not stay each
// other's parent (and child) for that.
TEST_F(GrouperTest, ConstituentsTakenOutOfTheListLoseMutualParentsToo) {
    // The first case leaves the pieces as ordinary features, the second makes them constituents
    // for a full run, and the third sends them through the subset run.
    struct Case {
        bool constituents;
        bool subset;
    } cases[] = {{false, false}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "constituents " << c.constituents << ", subset " << c.subset);
        // The merged slot holds both walls, 10 and 20. Each piece has one of them as CSF and the
        // other as SEF, so each ends on the other's wall.
        auto* merged = MillingFeature<CMfgSlotFeature>(2, {10, 20});
        auto* a = MillingFeature<CMfgSlotFeature>(2, {10}, {}, {20});
        auto* b = MillingFeature<CMfgSlotFeature>(2, {20}, {}, {10});
        if (c.constituents) {
            CMfgPtrList pieces = ListOf({a, b});
            merged->AddConstituentFeatures(pieces);
        }
        CMfgPtrList features = ListOf({merged, a, b});
        CMfgFeatureGrouper grouper;
        if (c.subset) {
            CMfgPtrList all = ListOf({merged});
            // Here features is the subset to be related and all is the standing list, which holds
            // just the merged slot.
            grouper.RunOnSubset(features, all);
        } else {
            grouper.Run(features);
        }
        // As constituents the pieces are taken out of the list, and as ordinary features they stay
        // in it. The conflict between them has to be settled either way.
        EXPECT_EQ(features.Find(a) == nullptr, c.constituents);
        // One direction alone would be acceptable, but never both at once. A ring of parents could
        // send a walk up the links round in circles.
        EXPECT_FALSE(Holds(a, b, kParents) && Holds(b, a, kParents));
        EXPECT_FALSE(Holds(a, b, kChildren) && Holds(b, a, kChildren));
        EXPECT_EQ(Holds(a, b, kMembers), 1);
        EXPECT_EQ(Holds(b, a, kMembers), 1);
    }
}

TEST_F(GrouperTest, PatternTakesThePlaceOfItsInstances) {
    auto* pocket = MillingFeature<CMfgPocketFeature>(2, {1}, {2});
    std::vector<CMfgHoleChain*> holes;
    CMfgPtrList members;
    for (int i = 0; i < 3; ++i) {
        // Each hole has a main face of its own, 60 to 62, and ends on face 2, the pocket's floor.
        // Each would thus be a child of the pocket if it stood alone.
        holes.push_back(Hole({60 + i}, {}, {2}, {}));
        members.AddTail(holes.back());
    }
    const double axis[3] = {1, 0, 0};
    auto* pattern = Own(new CMfgLinearPatternFeature(holes[0], members, List({60, 61, 62}), 5.0, axis));
    // The pattern shares the instances: they are deleted with it.
    for (CMfgHoleChain* h : holes) owned.erase(std::find(owned.begin(), owned.end(), h));
    // Only the pattern is in the list. Its instances take part through it.
    CMfgPtrList features = ListOf({pocket, pattern});
    CMfgFeatureGrouper grouper;
    grouper.Run(features);
    // The pattern gets code 0, not the floor code 2 that its instances would have earned by their
    // end faces.
    EXPECT_EQ(Code(pattern, pocket), 0);
    EXPECT_EQ(Holds(pocket, pattern, kChildren), 1);
    for (CMfgHoleChain* h : holes) {
        // The instances give up their own links on both sides, so the pocket sees one child
        // instead of three.
        EXPECT_EQ(Count(h, kParents), 0);
        EXPECT_EQ(Holds(pocket, h, kChildren), 0);
    }
}

// Bosses of a pattern standing on a pocket's floor, made islands by the run or already islands
// before it: the pattern, not the pocket, keeps them, so deleting the pocket first must not free
// the pattern's instances.
TEST_F(GrouperTest, PatternOfBossesOnAPocketFloorStaysThePatterns) {
    for (bool alreadyIslands : {false, true}) {
        auto* pocket = MillingFeature<CMfgPocketFeature>(2, {1}, {2});
        std::vector<CMfgBossFeature*> bosses;
        CMfgPtrList members;
        for (int i = 0; i < 2; ++i) {
            bosses.push_back(new CMfgBossFeature);  // owned by the pattern
            bosses.back()->SetCategory(2);
            bosses.back()->SetCSFs(List({10 + i}));
            bosses.back()->SetSEFs(List({2}));
            members.AddTail(bosses.back());
            // Builds the state that an earlier step may leave: the bosses already sit in the
            // pocket's island list and name it as parent with the floor code.
            if (alreadyIslands) {
                pocket->AddIsland(bosses.back());
                bosses.back()->AddParentFeature(pocket, 2);
            }
        }
        const double axis[3] = {1, 0, 0};
        auto* pattern = Own(new CMfgLinearPatternFeature(bosses[0], members, List({10, 11}), 5.0, axis));
        CMfgPtrList features = ListOf({pocket, pattern});
        CMfgFeatureGrouper grouper;
        grouper.Run(features);
        EXPECT_EQ(Code(pattern, pocket), 0) << alreadyIslands;
        // An island list entry would make the pocket the owner of a boss that the pattern also
        // owns, and the boss would then be freed twice.
        EXPECT_EQ(Count(pocket, kIslands), 0) << alreadyIslands;
        for (CMfgBossFeature* b : bosses) EXPECT_EQ(Count(b, kParents), 0) << alreadyIslands;
        // Deleting a milling feature deletes the islands it still holds. That the bosses live on
        // shows that the pocket had let go of them. The pattern stays in the cleanup list and
        // takes its bosses along later.
        delete pocket;
        owned.erase(std::find(owned.begin(), owned.end(), pocket));
        for (CMfgBossFeature* b : bosses) EXPECT_TRUE(CMfgFeature::IsLiveFeature(b)) << alreadyIslands;
    }
}

TEST_F(GrouperTest, DetachFeatureRemovesEveryLinkBothWays) {
    // The pocket is placed in the middle of every kind of link: below a parent, above a child,
    // beside a member, around an island and inside another pocket.
    auto* parent = MillingFeature<CMfgPocketFeature>(2, {1});
    auto* pocket = MillingFeature<CMfgPocketFeature>(2, {2});
    auto* child = MillingFeature<CMfgSlotFeature>(2, {3});
    auto* member = Generic({4});
    auto* island = MillingFeature<CMfgBossFeature>(2, {5});
    auto* held = MillingFeature<CMfgPocketFeature>(2, {6});  // the pocket is held as an island too
    pocket->AddParentFeature(parent, 2);
    parent->AddChildFeature(pocket);
    held->AddIsland(pocket);
    pocket->AddParentFeature(held, 2);
    child->AddParentFeature(pocket, 1);
    pocket->AddChildFeature(child);
    pocket->AddInteractingFeature(member);
    member->AddInteractingFeature(pocket);
    pocket->AddIsland(island);
    island->AddParentFeature(pocket, 2);

    CMfgFeatureGrouper grouper;
    grouper.DetachFeature(pocket);
    // First the pocket's own four lists must be empty, then none of the neighbours may still point
    // to it. A pointer left on the other side would dangle once the pocket is deleted.
    for (int which : {kParents, kChildren, kMembers, kIslands}) EXPECT_EQ(Count(pocket, which), 0) << which;
    for (CMfgFeature* other : std::vector<CMfgFeature*>{parent, child, member, island, held})
        for (int which : {kParents, kChildren, kMembers, kIslands}) EXPECT_EQ(Holds(other, pocket, which), 0);
    grouper.DetachFeature(nullptr);  // ignored
}

TEST_F(GrouperTest, TransferRelationsMovesLinksToTheTarget) {
    auto* parent = MillingFeature<CMfgPocketFeature>(2, {1});
    auto* from = MillingFeature<CMfgPocketFeature>(2, {2});
    auto* child = MillingFeature<CMfgSlotFeature>(2, {3});
    auto* island = MillingFeature<CMfgBossFeature>(2, {5});
    auto* member = Generic({4});
    from->AddParentFeature(parent, 1);
    parent->AddChildFeature(from);
    child->AddParentFeature(from, 2);
    from->AddChildFeature(child);
    from->AddIsland(island);
    island->AddParentFeature(from, 2);
    from->AddInteractingFeature(member);
    member->AddInteractingFeature(from);

    // The target starts without links, so everything found on it afterwards came from the
    // transfer.
    auto* to = MillingFeature<CMfgPocketFeature>(2, {2});
    CMfgFeatureGrouper grouper;
    // The third argument is 0, so the source gives its links up. The loop below finds all four of
    // its lists empty.
    grouper.TransferRelations(from, to, 0, 1);
    // The codes travel with the links: 1 to the parent and 2 from the child, as they were on the
    // source.
    EXPECT_EQ(Code(to, parent), 1);
    EXPECT_EQ(Holds(parent, to, kChildren), 1);
    EXPECT_EQ(Code(child, to), 2);
    // For an island both the holder's list and the island's parent link must move. Otherwise the
    // two would name different pockets.
    EXPECT_EQ(Holds(to, island, kIslands), 1);
    EXPECT_EQ(Code(island, to), 2);
    EXPECT_EQ(Holds(member, to, kMembers), 1);
    for (int which : {kParents, kChildren, kMembers, kIslands}) EXPECT_EQ(Count(from, which), 0) << which;

    // A boss target of a pocket parent becomes its island, not its child.
    auto* boss = MillingFeature<CMfgBossFeature>(2, {7});
    // With 1 as third argument the source keeps its links while the target receives them too.
    grouper.TransferRelations(to, boss, 1, 0);
    EXPECT_EQ(Holds(parent, boss, kIslands), 1);
    EXPECT_EQ(Holds(parent, boss, kChildren), 0);
    EXPECT_EQ(Code(to, parent), 1);  // kept: keepSource
    // Moving the links of a feature onto itself keeps them.
    grouper.TransferRelations(to, to, 0, 1);
    EXPECT_EQ(Code(to, parent), 1);
    EXPECT_EQ(Holds(to, island, kIslands), 1);
}

TEST_F(GrouperTest, AdoptIslandRefusals) {
    auto* pocket = MillingFeature<CMfgPocketFeature>(2, {1, 2, 3});
    // The walls 10 and 11 of this island include the only wall of each of the two slots below,
    // which makes both of them repeats of it.
    auto* first = MillingFeature<CMfgBossFeature>(2, {10, 11});
    auto* duplicate = MillingFeature<CMfgSlotFeature>(2, {11});
    auto* side = MillingFeature<CMfgSlotFeature>(2, {10});
    // Slot type 1 exempts this slot from the refusal of repeated walls.
    side->SetSlotType(1);
    CMfgFeatureGrouper grouper;
    // A null pocket, a null island and a pocket offered to itself are turned away with 0 instead
    // of being treated as errors.
    EXPECT_EQ(grouper.AdoptIsland(nullptr, first), 0);
    EXPECT_EQ(grouper.AdoptIsland(pocket, nullptr), 0);
    EXPECT_EQ(grouper.AdoptIsland(pocket, pocket), 0);
    EXPECT_EQ(grouper.AdoptIsland(Generic({9}), first), 0);  // not a milling feature
    EXPECT_EQ(grouper.AdoptIsland(pocket, first), 1);
    // Adoption by a direct call writes code 0, whereas a boss that a run finds on the floor gets
    // 2.
    EXPECT_EQ(Code(first, pocket), 0);
    EXPECT_EQ(grouper.AdoptIsland(pocket, first), 0);  // already an island
    // Walls all held by an earlier island: refused, and the island list is as before.
    EXPECT_EQ(grouper.AdoptIsland(pocket, duplicate), 0);
    EXPECT_EQ(Count(pocket, kIslands), 1);
    // A refusal must leave no trace on the candidate either, so it has no parent link to a pocket
    // that does not hold it.
    EXPECT_EQ(Count(duplicate, kParents), 0);
    // A side slot is adopted even then.
    EXPECT_EQ(grouper.AdoptIsland(pocket, side), 1);
    EXPECT_EQ(Count(pocket, kIslands), 2);
}

TEST_F(GrouperTest, AdoptIslandDropsTheChainBehindTheIsland) {
    auto* pocket = MillingFeature<CMfgPocketFeature>(2, {1});
    auto* island = MillingFeature<CMfgSlotFeature>(2, {2});
    // Goes without Own because it belongs to the island once it is set as the next feature. It
    // also has a link to a third feature, which has to be undone when the chain is dropped.
    auto* behind = new CMfgSlotFeature;  // owned by the chain
    auto* other = MillingFeature<CMfgPocketFeature>(2, {3});
    behind->AddParentFeature(other, 1);
    other->AddChildFeature(behind);
    island->SetNextFeature(behind);
    CMfgFeatureGrouper grouper;
    EXPECT_EQ(grouper.AdoptIsland(pocket, island), 1);
    // Starts as the island itself, so the null below must have been written by the call.
    CMfgFeature* next = island;
    island->GetNextFeature(next);
    EXPECT_EQ(next, nullptr);
    // The dropped feature may be gone by now, so the test asks the third feature's child list
    // instead of touching the pointer.
    EXPECT_EQ(Count(other, kChildren), 0);
}

TEST_F(GrouperTest, MergeIslandFacesFoldsWallsAndFillets) {
    // The pocket has walls 1 and 2, floor 5, SSF 3 and SEF 6. VSF 4 and the fillet faces 7 and 8
    // follow below.
    auto* pocket = MillingFeature<CMfgPocketFeature>(2, {1, 2}, {5}, {3}, {6});
    pocket->SetVSFs(List({4}));
    pocket->SetTFFs(List({7, 8}));
    // Its only blend face, 7, is also a TFF of the island, so this fillet goes with the merge. The
    // other one lies on face 8 and stays.
    auto* shared = new CMfgFilletFeature;
    AQVList<int> sharedFaces = List({7});
    shared->SetBlendFaces(sharedFaces);
    auto* own = new CMfgFilletFeature;
    AQVList<int> ownFaces = List({8});
    own->SetBlendFaces(ownFaces);
    CMfgPtrList fillets;
    fillets.AddTail(shared);
    fillets.AddTail(own);
    pocket->SetTopFilletFeatures(fillets);

    // All walls of this island, 1, 2 and 4, are found among the pocket's CSFs and VSFs. That is
    // the condition for folding its faces in.
    auto* island = MillingFeature<CMfgSlotFeature>(2, {1, 2, 4}, {6}, {9});
    island->SetTFFs(List({7}));
    // Wall 99 is not a face of the pocket, and this one wall is enough to block the merge even
    // though wall 1 is shared.
    auto* outside = MillingFeature<CMfgSlotFeature>(2, {1, 99});
    CMfgFeatureGrouper grouper;
    grouper.MergeIslandFaces(pocket, outside);  // a wall of its own: nothing changes
    AQVList<int> csf;
    EXPECT_EQ(pocket->GetCSFs(csf).GetCount(), 2);

    grouper.MergeIslandFaces(pocket, island);
    AQVList<int> csfAfter, vsf, ssf, sef, tff;
    // Faces 1, 2 and 4 leave the pocket's wall lists. The island's SSF 9 joins 3, which makes two,
    // and SEF 6 goes because it is the island's floor.
    EXPECT_EQ(pocket->GetCSFs(csfAfter).GetCount(), 0);
    EXPECT_EQ(pocket->GetVSFs(vsf).GetCount(), 0);
    EXPECT_EQ(pocket->GetSSFs(ssf).GetCount(), 2);
    EXPECT_EQ(pocket->GetSEFs(sef).GetCount(), 0);
    pocket->GetTFFs(tff);
    EXPECT_EQ(tff.GetCount(), 1);
    EXPECT_EQ(tff[0], 8);
    CMfgPtrList left;
    pocket->GetTopFilletFeatures(left);
    ASSERT_EQ(left.GetCount(), 1);
    // Just the fillet on face 8 is left. The other pointer is not used again after the merge.
    EXPECT_EQ(left.GetAt(left.GetHeadPosition()), own);
}

TEST_F(GrouperTest, MergingAnIslandThatTakesEveryWallOpensThePocket) {
    for (int allWalls : {1, 0}) {
        auto* pocket = MillingFeature<CMfgPocketFeature>(2, {1, 2}, {5});
        // Both branches name the list type, since a bare braced list cannot be an operand of the
        // conditional operator.
        auto* island = MillingFeature<CMfgSlotFeature>(2, allWalls ? std::initializer_list<int>{1, 2}
                                                                     : std::initializer_list<int>{1});
        CMfgFeatureGrouper grouper;
        grouper.MergeIslandFaces(pocket, island);
        // With both walls taken the pocket has none left and becomes open. If the island takes
        // only wall 1, wall 2 remains and the pocket stays closed.
        EXPECT_EQ(pocket->IsOpenSlot(), allWalls);
        AQVList<int> walls;
        pocket->GetCSFs(walls);
        EXPECT_EQ(walls.GetCount(), allWalls ? 0 : 1);
    }
}

TEST_F(GrouperTest, RunOnSubsetRelatesTheNewFeature) {
    auto* pocket = MillingFeature<CMfgPocketFeature>(2, {1}, {2});
    CMfgPtrList features = ListOf({pocket});
    auto* slot = MillingFeature<CMfgSlotFeature>(2, {3}, {4}, {}, {2});
    CMfgPtrList subset = ListOf({slot});
    CMfgFeatureGrouper grouper;
    CMfgPtrList none;
    // An empty subset returns 0 and does no work.
    EXPECT_EQ(grouper.RunOnSubset(none, features), 0);
    // The value 4 matches the distinct walls and floors of the two features, 1 and 2 on the
    // pocket, 3 and 4 on the slot. The standing features therefore count too, not just the new
    // one.
    EXPECT_EQ(grouper.RunOnSubset(subset, features), 4);
    // The subset run adds the new feature to the standing list, so the caller must not append it
    // again.
    EXPECT_TRUE(features.Find(slot));
    EXPECT_EQ(features.GetCount(), 2);
    EXPECT_EQ(Code(slot, pocket), 2);
    // The callback is installed, but a subset run reports no progress. Its face entries are
    // cleared as after a full run.
    EXPECT_TRUE(Events.empty());
    EXPECT_EQ(grouper.GetFaceInteractionCount(2), 0);
}

// One grouper used for several runs: each run counts only the faces it registered.
TEST_F(GrouperTest, ARepeatedRunCountsOnlyItsOwnFaces) {
    auto* pocket = MillingFeature<CMfgPocketFeature>(2, {1}, {2});
    auto* slot = MillingFeature<CMfgSlotFeature>(2, {3}, {4}, {}, {2});
    CMfgPtrList first = ListOf({pocket, slot});
    CMfgFeatureGrouper grouper;
    grouper.Run(first);
    // The register of faces can still be read after the run, although the entries behind it are
    // gone. It is replaced only when the next run begins.
    EXPECT_EQ(grouper.GetRegisteredFaces().GetCount(), 4);

    auto* other = MillingFeature<CMfgPocketFeature>(2, {11}, {12});
    CMfgPtrList second = ListOf({other});
    grouper.Run(second);
    // None of the first run's faces 1 to 4 remain. The floor 12 stands before the wall 11, so
    // floors are registered first.
    EXPECT_EQ(processtest::Items(grouper.GetRegisteredFaces()), (std::vector<int>{12, 11}));

    auto* late = MillingFeature<CMfgSlotFeature>(2, {13}, {14}, {}, {12});
    CMfgPtrList subset = ListOf({late});
    // The new slot ends on floor 12 of the standing pocket. The count is again 4, for faces 11 to
    // 14, with nothing carried over from the earlier runs.
    EXPECT_EQ(grouper.RunOnSubset(subset, second), 4);
    EXPECT_EQ(Code(late, other), 2);
}

// The island checks leave island-check mode whether they run to the end or are stopped.
TEST_F(GrouperTest, IslandChecksLeaveIslandCheckMode) {
    auto* pocket = MillingFeature<CMfgPocketFeature>(2, {1}, {2});
    CMfgPtrList features = ListOf({pocket});
    // Four rounds: each of the two checks once to its end and once stopped at event 18.
    for (int stop : {-1, 18}) {
        for (int merging : {0, 1}) {
            StopAt = stop;
            Events.clear();
            // Every round starts with the continue flag set, an empty log and a new grouper, so
            // that a stopped round has no influence on the next.
            aqv_set_continue_flag(1);
            CMfgFeatureGrouper grouper;
            if (merging)
                grouper.CheckIslandParentsMergingProfiles(features);
            else
                grouper.CheckIslandParents(features);
            EXPECT_EQ(grouper.IsIslandCheckMode(), 0) << stop << " " << merging;
            // Fatal, because front and back on an empty vector would be undefined.
            ASSERT_FALSE(Events.empty());
            EXPECT_EQ(Events.front(), 18);
            // A completed check closes with 20. A stopped one has 18 as both its first and its
            // last event.
            EXPECT_EQ(Events.back(), stop == 18 ? 18 : 20);
        }
    }
}

TEST_F(GrouperTest, EndAncestorsFollowFloorLinks) {
    auto* top = MillingFeature<CMfgPocketFeature>(2, {1});
    auto* middle = MillingFeature<CMfgPocketFeature>(2, {2});
    auto* slot = MillingFeature<CMfgSlotFeature>(2, {3});
    auto* boss = MillingFeature<CMfgBossFeature>(2, {4});
    // Only the parent side of these links is made, as the search climbs from child to parent. The
    // middle pocket stands on the top one by a floor link.
    middle->AddParentFeature(top, 2);
    slot->AddParentFeature(boss, 2);
    // The boss was added as a parent before the pocket, so the scan meets it first and never gets
    // to the pocket.
    slot->AddParentFeature(middle, 1);
    CMfgFeatureGrouper grouper;
    CMfgPtrList normal;
    // The boss ends the scan in normal mode.
    EXPECT_EQ(grouper.CollectEndAncestors(slot, normal), 0);
    CMfgPtrList fromMiddle;
    EXPECT_EQ(grouper.CollectEndAncestors(middle, fromMiddle), 1);
    // The one ancestor found is the top pocket, reached over the floor link with code 2.
    EXPECT_EQ(fromMiddle.GetCount(), 1);
    CMfgPtrList wrongKind;
    // The search returns 0 for a boss as its starting feature.
    EXPECT_EQ(grouper.CollectEndAncestors(boss, wrongKind), 0);
}

}  // namespace

// The link check over what grouping leaves: sound after a run, a half-made child link named, islands
// as the mappers hand them over accepted.
TEST_F(GrouperTest, TheLinkCheckNamesEachHalfMadeLink) {
    {
        auto* pocket = MillingFeature<CMfgPocketFeature>(2, {1}, {2});
        auto* boss = MillingFeature<CMfgBossFeature>(2, {5}, {}, {}, {2});
        CMfgPtrList features = ListOf({pocket, boss});
        CMfgFeatureGrouper().Run(features);
        ASSERT_EQ(Holds(pocket, boss, kIslands), 1);
        // An empty text means that the check found nothing to object to. The boss is an island
        // here, linked through the pocket's island list and its own parent link.
        EXPECT_EQ(CheckGroupingLinks(features), "");
    }
    {
        auto* parent = MillingFeature<CMfgPocketFeature>(2, {11});
        auto* child = MillingFeature<CMfgPocketFeature>(2, {12});
        parent->AddChildFeature(child);
        // The child comes first, so the parent has index 1, and that is the number the message
        // gives.
        CMfgPtrList features = ListOf({child, parent});
        EXPECT_EQ(CheckGroupingLinks(features), "a child of feature 1 does not name it as parent");
        // Adding the missing parent side completes the link, and the same list then passes.
        child->AddParentFeature(parent, 1);
        EXPECT_EQ(CheckGroupingLinks(features), "");
    }
    {
        // Islands as a mapper hands them over, without a parent link, are no broken link.
        auto* holder = MillingFeature<CMfgPocketFeature>(2, {21});
        auto* island = MillingFeature<CMfgBossFeature>(2, {22});
        ASSERT_EQ(holder->AddIsland(island), 1);
        CMfgPtrList features = ListOf({holder});
        EXPECT_EQ(CheckGroupingLinks(features), "");
    }
}

// Where the checks are on, a run that leaves a half-made link does not let the features go on.
TEST_F(GrouperTest, ARunLeavingAHalfMadeLinkEndsTheProgram) {
    // Without the checks the run would finish normally and the death expectation would fail, so
    // the test is skipped in such a build.
    if (!KIVU_INVARIANTS_ON) GTEST_SKIP() << "the structure checks are off in this build";
    // In this style the child process starts the test program afresh and runs just this test,
    // which is more dependable than a bare fork when threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto* parent = MillingFeature<CMfgPocketFeature>(2, {31});
    auto* child = MillingFeature<CMfgPocketFeature>(2, {32});
    // Only the parent's side is written. The two features share no face, so the run finds no
    // relation that could supply the other half.
    parent->AddChildFeature(child);
    CMfgPtrList features = ListOf({parent, child});
    // The run dies in a child process, so the features in this process stay alive and TearDown
    // frees them as usual. The text is a pattern looked for in the error output, so the start of
    // the message is enough.
    EXPECT_DEATH(CMfgFeatureGrouper().Run(features), "invariant broken in CMfgFeatureGrouper::Run: a child");
}
