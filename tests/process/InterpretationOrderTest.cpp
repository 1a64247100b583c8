// Interpretation ordering across islands and constituents, and the fixed mark of a promotion.
#include <gtest/gtest.h>

#include <vector>

#include "ProcessFixtures.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "process/CMfgFeatureListUtil.h"

using processtest::Milling;

namespace {

// Features of one test, deleted at the end with every chain link cut first. Category 4: islands
// are listed, not owned.
class Zoo {
public:
    ~Zoo() {
        for (CMfgFeature* f : m_all) f->SetNextFeature(nullptr);
        for (CMfgFeature* f : m_all) delete f;
    }
    template <class T>
    T* Keep(T* f) {
        m_all.push_back(f);
        return f;
    }
    template <class T>
    T* Make(double depth) {
        T* f = Milling<T>({}, 4);
        f->SetMaxDepth(depth);
        m_all.push_back(f);
        return f;
    }
    // A deep first interpretation followed by a shallower one, which the ordering prefers.
    template <class T>
    std::pair<T*, T*> DeepThenShallow() {
        T* deep = Make<T>(8);
        T* shallow = Make<T>(2);
        deep->SetNextFeature(shallow);
        return {deep, shallow};
    }

private:
    std::vector<CMfgFeature*> m_all;
};

std::vector<CMfgFeature*> Islands(CMfgMillingFeature* f) {
    CMfgPtrList list;
    f->GetIslandList(list);
    std::vector<CMfgFeature*> out;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;) out.push_back(static_cast<CMfgFeature*>(list.GetNext(pos)));
    return out;
}

void AttachIsland(CMfgMillingFeature* parent, CMfgFeature* island) {
    ASSERT_EQ(parent->AddIsland(island), 1);
    island->AddParentFeature(parent, 2);
}

TEST(OrderInterpretations, IslandChainsAreSortedAndStayUnderTheirParent) {
    Zoo zoo;
    auto* slot = zoo.Make<CMfgSlotFeature>(5);
    auto [boss, shallowBoss] = zoo.DeepThenShallow<CMfgBossFeature>();
    auto [nested, shallowNested] = zoo.DeepThenShallow<CMfgBossFeature>();
    AttachIsland(slot, boss);
    AttachIsland(boss, nested);
    auto [part, shallowPart] = zoo.DeepThenShallow<CMfgPocketFeature>();
    CMfgPtrList parts;
    parts.AddTail(part);
    slot->AddConstituentFeatures(parts);

    CMfgPtrList features;
    features.AddTail(slot);
    CMfgFeatureListUtil().OrderInterpretations(features);

    ASSERT_EQ(features.GetCount(), 1);
    EXPECT_EQ(features.GetAt(features.GetHeadPosition()), slot);
    // Each island's new chosen interpretation takes its place, nested ones included.
    EXPECT_EQ(Islands(slot), std::vector<CMfgFeature*>{shallowBoss});
    EXPECT_EQ(Islands(shallowBoss), std::vector<CMfgFeature*>{shallowNested});
    EXPECT_TRUE(Islands(boss).empty());
    int code = 0;
    EXPECT_EQ(shallowBoss->GetParentRelation(slot, code), 1);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(boss->GetParentRelation(slot, code), 0);
    EXPECT_EQ(shallowNested->GetParentRelation(shallowBoss, code), 1);
    // The constituents follow their chains, in the relation list and the merged copy.
    CMfgPtrList constituents, copy;
    slot->GetConstituentFeatures(constituents);
    slot->GetConstituentFeaturesCopy(copy);
    ASSERT_EQ(constituents.GetCount(), 1);
    EXPECT_EQ(constituents.GetAt(constituents.GetHeadPosition()), shallowPart);
    ASSERT_EQ(copy.GetCount(), 1);
    EXPECT_EQ(copy.GetAt(copy.GetHeadPosition()), shallowPart);
    // Ordering decides nothing for good: no mark is set.
    for (CMfgFeature* f : {static_cast<CMfgFeature*>(slot), static_cast<CMfgFeature*>(shallowBoss),
                           static_cast<CMfgFeature*>(shallowNested)})
        EXPECT_EQ(f->IsChainCollapsed(), 0);
}

TEST(OrderInterpretations, AnIslandInterpretationThatIsNoIslandAnyMoreIsRegrouped) {
    Zoo zoo;
    auto* slot = zoo.Make<CMfgSlotFeature>(5);
    // A pocket held as an island: its new chosen interpretation takes the parent link as a child.
    auto [pocket, shallowPocket] = zoo.DeepThenShallow<CMfgPocketFeature>();
    AttachIsland(slot, pocket);

    CMfgFeature* feature = slot;
    CMfgPtrList added;
    EXPECT_EQ(CMfgFeatureListUtil().OrderInterpretationsWithIslands(feature, added), 0);
    EXPECT_EQ(feature, slot);
    ASSERT_EQ(added.GetCount(), 1);
    EXPECT_EQ(added.GetAt(added.GetHeadPosition()), shallowPocket);

    // Through the whole ordering: the regrouped interpretation has a parent, so it does not stand
    // in the list even when it stood there before.
    auto* other = zoo.Make<CMfgSlotFeature>(5);
    auto [pocket2, shallowPocket2] = zoo.DeepThenShallow<CMfgPocketFeature>();
    AttachIsland(other, pocket2);
    CMfgPtrList features;
    features.AddTail(other);
    features.AddTail(shallowPocket2);
    CMfgFeatureListUtil().OrderInterpretations(features);
    ASSERT_EQ(features.GetCount(), 1);
    EXPECT_EQ(features.GetAt(features.GetHeadPosition()), other);
    int code = 0;
    EXPECT_EQ(shallowPocket2->GetParentRelation(other, code), 1);
}

int RelationCount(CMfgFeature* f) {
    CMfgPtrList list;
    f->GetParentFeatures(list);
    f->GetChildFeatures(list);
    f->GetInteractingFeatures(list);
    return list.GetCount();
}

bool NamesAsChild(CMfgFeature* f, CMfgFeature* other) {
    CMfgPtrList list;
    f->GetChildFeatures(list);
    return list.Find(other) != nullptr;
}

// Two pieces of a merged slot whose walls are each other's side faces, each read once deep and
// once shallower: the grouping that sorts the second piece's chain registers the merged slot's
// constituents, which then must name the first piece's new chosen reading, not the one behind.
TEST(OrderInterpretations, ConstituentReadingsLeftBehindKeepNoRelations) {
    for (bool secondFirst : {false, true}) {
        SCOPED_TRACE(secondFirst ? "constituents in the order second, first" : "constituents in the order first, second");
        Zoo zoo;
        auto* merged = zoo.Keep(Milling<CMfgSlotFeature>({10, 20}, 2));
        auto piece = [&](int wall, int side, double depth) {
            auto* f = zoo.Keep(Milling<CMfgSlotFeature>({wall}, 2));
            f->SetSSFs(processtest::List({side}));
            f->SetMaxDepth(depth);
            return f;
        };
        CMfgSlotFeature* first = piece(10, 20, 8);
        CMfgSlotFeature* firstShallow = piece(10, 20, 2);
        first->SetNextFeature(firstShallow);
        CMfgSlotFeature* second = piece(20, 10, 8);
        CMfgSlotFeature* secondShallow = piece(20, 10, 2);
        second->SetNextFeature(secondShallow);
        CMfgPtrList pieces;
        pieces.AddTail(secondFirst ? second : first);
        pieces.AddTail(secondFirst ? first : second);
        merged->AddConstituentFeatures(pieces);
        for (CMfgSlotFeature* p : {first, second}) {
            p->AddParentFeature(merged, 1);
            merged->AddChildFeature(p);
        }

        CMfgPtrList features;
        features.AddTail(merged);
        CMfgFeatureListUtil().OrderInterpretations(features);

        CMfgPtrList constituents;
        merged->GetConstituentFeatures(constituents);
        ASSERT_EQ(constituents.GetCount(), 2);
        EXPECT_EQ(constituents.GetAt(constituents.FindIndex(0)), secondFirst ? secondShallow : firstShallow);
        EXPECT_EQ(constituents.GetAt(constituents.FindIndex(1)), secondFirst ? firstShallow : secondShallow);
        // The readings behind are related to nothing, and nothing to them.
        EXPECT_EQ(RelationCount(first), 0);
        EXPECT_EQ(RelationCount(second), 0);
        for (CMfgFeature* f : {static_cast<CMfgFeature*>(merged), static_cast<CMfgFeature*>(firstShallow),
                               static_cast<CMfgFeature*>(secondShallow)}) {
            EXPECT_FALSE(NamesAsChild(f, first));
            EXPECT_FALSE(NamesAsChild(f, second));
        }
        // The chosen pieces are not each other's children both ways.
        EXPECT_FALSE(NamesAsChild(firstShallow, secondShallow) && NamesAsChild(secondShallow, firstShallow));
        EXPECT_TRUE(NamesAsChild(merged, firstShallow));
        EXPECT_TRUE(NamesAsChild(merged, secondShallow));
    }
}

TEST(CompareInterpretations, AnUnsettledAlternativeComesLastWhateverElseItOffers) {
    Zoo zoo;
    auto [deep, shallow] = zoo.DeepThenShallow<CMfgSlotFeature>();
    shallow->SetUnsettledFlag(1);
    EXPECT_EQ(CompareInterpretations(deep, shallow), 1);
    EXPECT_EQ(CompareInterpretations(shallow, deep), -1);
    deep->SetUnsettledFlag(1);  // both marked: the next criteria decide
    EXPECT_EQ(CompareInterpretations(deep, shallow), -1);
}

TEST(PromoteInterpretation, ThePromotedInterpretationIsFixed) {
    Zoo zoo;
    auto [first, second] = zoo.DeepThenShallow<CMfgSlotFeature>();
    CMfgFeature* chosen = first;
    CMfgFeature* same = first;
    CMfgFeatureListUtil().PromoteInterpretation(chosen, same);
    EXPECT_EQ(first->IsChainCollapsed(), 1);
    CMfgFeature* next = nullptr;
    first->GetNextFeature(next);
    EXPECT_EQ(next, second);
    EXPECT_EQ(first->CountChainFeatures(0), 1);  // a fixed feature lists only itself

    first->SetChainCollapsed(0);
    CMfgFeature* member = second;
    CMfgFeatureListUtil().PromoteInterpretation(chosen, member);
    EXPECT_EQ(chosen, second);
    EXPECT_EQ(second->IsChainCollapsed(), 1);
    EXPECT_EQ(first->IsChainCollapsed(), 0);

    // Null arguments change nothing.
    CMfgFeature* none = nullptr;
    CMfgFeatureListUtil().PromoteInterpretation(none, member);
    CMfgFeatureListUtil().PromoteInterpretation(chosen, none);
    EXPECT_EQ(chosen, second);
}

}  // namespace
