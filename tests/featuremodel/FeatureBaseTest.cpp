/*
 * Checks the feature base class: how relations are recorded, how they are undone when a feature
 * dies, and how chains of next features are listed, counted and deleted. Two small subclasses
 * supply the type code; one also counts destructions and the other chooses its answer about
 * profile sheets. Parent and child links do not own, so features joined only by them can live on
 * the stack. Next features and interpretations are owned and die with their holder, so those tests
 * use heap objects.
 */
#include <gtest/gtest.h>

#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgWallChainFeature.h"
#include "geometry/QVPosition.h"

namespace {

// A feature of a chosen type code that counts its destructions.
class CountedFeature : public CMfgFeature {
public:
    CountedFeature(int type, int* deaths) : m_type(type), m_deaths(deaths) {}
    ~CountedFeature() override {
        if (m_deaths) ++*m_deaths;
    }
    int GetType() override { return m_type; }
    void GetFaces(AQVList<int>&) override {}

private:
    int m_type;
    int* m_deaths;
};

TEST(FeatureBase, ParentRelationUpgradeRules) {
    struct Case {
        // The stored code changes only when a 1 is followed by a 2. A 2 does not fall back to 1, a
        // 0 stays 0 even against a 2, and a repeated parent is not listed twice.
        int first, second, expected;
    } cases[] = {{1, 2, 2}, {2, 1, 2}, {0, 2, 0}, {1, 1, 1}, {1, 0, 1}};
    for (const Case& c : cases) {
        CountedFeature child(3, nullptr), other(3, nullptr), parent(3, nullptr);
        // An unrelated parent goes in first with code 5. Parents and codes are separate lists
        // matched by position, so an update written to the wrong place would change this 5.
        child.AddParentFeature(&other, 5);
        child.AddParentFeature(&parent, c.first);
        child.AddParentFeature(&parent, c.second);
        CMfgPtrList parents;
        EXPECT_EQ(child.GetParentFeatures(parents), 2);
        int relation = -1;
        EXPECT_EQ(child.GetParentRelation(&parent, relation), 1);
        EXPECT_EQ(relation, c.expected) << c.first << "," << c.second;
        // The code of the other parent keeps its place.
        CMfgIntList codes;
        child.CopyParentRelations(codes);
        ASSERT_EQ(codes.GetCount(), 2);
        EXPECT_EQ(codes.GetAt(codes.FindIndex(0)), 5);
    }
    CountedFeature f(1, nullptr), stranger(1, nullptr);
    f.AddParentFeature(&f, 1);
    CMfgPtrList none;
    EXPECT_EQ(f.GetParentFeatures(none), 0);
    int relation = 9;
    // For a stranger the output is overwritten with 0, which is also a valid code, so only the
    // return value tells the two apart.
    EXPECT_EQ(f.GetParentRelation(&stranger, relation), 0);
    EXPECT_EQ(relation, 0);
}

TEST(FeatureBase, RelationListsSkipSelfAndDuplicatesAndGettersAppend) {
    CountedFeature f(1, nullptr), a(1, nullptr), b(1, nullptr);
    f.AddChildFeature(&a);
    f.AddChildFeature(&a);
    f.AddChildFeature(&f);
    // The input holds a null, the feature itself and a twice; only a and b may be taken over.
    CMfgPtrList given;
    given.AddTail(nullptr);
    given.AddTail(&f);
    given.AddTail(&a);
    given.AddTail(&b);
    given.AddTail(&a);
    f.AddConstituentFeatures(given);
    CMfgPtrList out;
    out.AddTail(&b);
    // The getters append and return the length of the whole list, not the number added. With b
    // already in it, one child makes 2 and the two constituents make 4, and b appears twice.
    EXPECT_EQ(f.GetChildFeatures(out), 2);
    EXPECT_EQ(f.GetConstituentFeatures(out), 4);
    // Removal is given the same untidy list, so it has to cope with the null, the feature itself
    // and the repeated a.
    f.RemoveConstituentFeatures(given);
    CMfgPtrList after;
    EXPECT_EQ(f.GetConstituentFeatures(after), 0);
    f.RemoveParentFeature(&a);  // not a parent: nothing happens
    f.AddParentFeature(&a, 1);
    // The parent's relation code must go along with it, or the codes would no longer line up with
    // the parents.
    f.RemoveParentFeature(&a);
    CMfgIntList codes;
    f.CopyParentRelations(codes);
    EXPECT_EQ(codes.GetCount(), 0);
}

TEST(FeatureBase, DeletedFeatureLeavesNoDanglingEntries) {
    int deaths = 0;
    CountedFeature holder(4, nullptr);
    CountedFeature* related = new CountedFeature(6, &deaths);
    holder.AddChildFeature(related);
    holder.AddParentFeature(related, 2);
    holder.AddInteractingFeature(related);
    holder.AddPatternFeature(related);
    CMfgPtrList constituents;
    constituents.AddTail(related);
    holder.AddConstituentFeatures(constituents);
    // The next link owns its target, so if it outlived the deletion below, holder's destructor
    // would delete related a second time.
    holder.SetNextFeature(related);
    related->AddChildFeature(&holder);
    delete related;
    EXPECT_EQ(deaths, 1);
    CMfgPtrList lists;
    // One list serves all five checks, which works only because each getter has to add nothing.
    EXPECT_EQ(holder.GetChildFeatures(lists), 0);
    EXPECT_EQ(holder.GetParentFeatures(lists), 0);
    EXPECT_EQ(holder.GetInteractingFeatures(lists), 0);
    EXPECT_EQ(holder.GetPatternFeatures(lists), 0);
    EXPECT_EQ(holder.GetConstituentFeatures(lists), 0);
    // Starts out non-null, so the check passes only if the getter really writes null.
    CMfgFeature* next = &holder;
    holder.GetNextFeature(next);
    EXPECT_EQ(next, nullptr);
    CMfgIntList codes;
    holder.CopyParentRelations(codes);
    EXPECT_EQ(codes.GetCount(), 0);
}

// The chain runs from head to second, then the type 19 element, then beyond. Deleting head takes
// second along and stops at the element, giving 2 deaths.
TEST(FeatureBase, ChainDeletionStopsAndUnlinksAtInternalElement) {
    int deaths = 0;
    CountedFeature* head = new CountedFeature(4, &deaths);
    CountedFeature* second = new CountedFeature(4, &deaths);
    CountedFeature* element = new CountedFeature(19, &deaths);
    CountedFeature* beyond = new CountedFeature(4, &deaths);
    head->SetNextFeature(second);
    second->SetNextFeature(element);
    element->SetNextFeature(beyond);
    delete head;
    EXPECT_EQ(deaths, 2);
    // The element survives, still owning its own next feature.
    CMfgFeature* next = nullptr;
    element->GetNextFeature(next);
    EXPECT_EQ(next, beyond);
    // The type protects the element only when it is reached through a chain. Deleted directly it
    // dies and takes beyond with it, which brings the count to 4.
    delete element;
    EXPECT_EQ(deaths, 4);
}

TEST(FeatureBase, InterpretationsAreOwnedAndReplaced) {
    int deaths = 0;
    {
        CountedFeature f(4, nullptr);
        CMfgPtrList first;
        first.AddTail(new CountedFeature(4, &deaths));
        first.AddTail(new CountedFeature(6, &deaths));
        f.SetInterpretations(first);
        CMfgPtrList second;
        second.AddTail(new CountedFeature(6, &deaths));
        // Replacing the set deletes the two earlier interpretations at once; the third dies with
        // the feature and makes the count 3.
        f.SetInterpretations(second);
        EXPECT_EQ(deaths, 2);
        CMfgPtrList out;
        f.GetInterpretations(out);
        EXPECT_EQ(out.GetCount(), 1);
        // No pointer to the wall chain is kept, so freeing it is left to the feature. It does not
        // take part in the death count.
        f.SetWallChain(new CMfgWallChainFeature);
    }
    EXPECT_EQ(deaths, 3);
}

TEST(FeatureBase, DefaultsAndScalePosition) {
    CountedFeature f(0, nullptr);
    EXPECT_EQ(f.GetCategory(), 8);
    EXPECT_EQ(f.GetScaleFactor(), 1.0);
    double dir[3] = {7, 7, 7};
    EXPECT_EQ(f.GetDirection(dir), 0);
    // The base class answers 0 and writes nothing, so a caller must check the result before using
    // the array.
    EXPECT_EQ(dir[0], 7);
    // A null position is accepted and ignored; otherwise the coordinates are scaled in place.
    ScalePosition(nullptr, 2.0);
    QVPosition p(1, -2, 3);
    ScalePosition(&p, 2.0);
    EXPECT_EQ(p.x(), 2);
    EXPECT_EQ(p.y(), -4);
    EXPECT_EQ(p.z(), 6);
}

}  // namespace

namespace {

// The sheets answer decides whether a feature is listed when the chain functions are called with
// their filter on; it defaults to yes.
class ChainFeature : public CMfgFeature {
public:
    explicit ChainFeature(int type, int sheets = 1) : m_type(type), m_sheets(sheets) {}
    int GetType() override { return m_type; }
    void GetFaces(AQVList<int>&) override {}
    int HasProfileSheetsAndDepth() override { return m_sheets; }

private:
    int m_type, m_sheets;
};

TEST(FeatureChains, ListingCountingAndFlags) {
    ChainFeature* head = new ChainFeature(4);
    ChainFeature* second = new ChainFeature(4, 0);  // a pocket without depth
    ChainFeature* third = new ChainFeature(6);
    head->SetNextFeature(second);
    second->SetNextFeature(third);
    CMfgPtrList all;
    EXPECT_EQ(head->GetChainFeatures(all, 0), 3);
    EXPECT_EQ(all.GetAt(all.GetHeadPosition()), head);
    EXPECT_EQ(all.GetAt(all.GetTailPosition()), third);
    CMfgPtrList filtered;
    // The filter leaves out second, which has no sheets, but the walk goes on past it to third, so
    // two remain.
    EXPECT_EQ(head->GetChainFeatures(filtered, 1), 2);
    EXPECT_FALSE(filtered.Find(second));
    EXPECT_EQ(head->CountChainFeatures(1), 2);
    // With the stop flag on head only head itself is counted. It is cleared again before the
    // collapsed flag is set, so that the two are tested apart.
    head->SetChainStopsHere(1);
    EXPECT_EQ(head->CountChainFeatures(0), 1);
    head->SetChainStopsHere(0);
    head->SetChainCollapsed(1);
    CMfgPtrList one;
    EXPECT_EQ(head->GetChainFeatures(one, 1), 1);
    EXPECT_EQ(head->CountChainFeatures(0), 1);
    // Second and third are freed along with head through the next links.
    delete head;
}

TEST(FeatureChains, RelatedFeaturesByMode) {
    ChainFeature seed(4), parent(4), child(6), element(19);
    seed.AddParentFeature(&parent, 0);
    seed.AddChildFeature(&child);
    seed.AddChildFeature(&element);
    ChainFeature lonely(4);
    CMfgPtrList out;
    // The starting feature is part of its own result, so one without relations gives 1.
    EXPECT_EQ(CMfgFeature::CollectRelatedFeatures(&lonely, out, 0), 1);
    struct Case {
        int mode, count;
        // Mode 1 follows parents, mode 2 children, and both 3 and 0 follow the two together. The
        // counts include the seed, so 3 means seed, parent and child.
        bool parent, child;
    } cases[] = {{1, 2, true, false}, {2, 2, false, true}, {3, 3, true, true}, {0, 3, true, true}};
    for (const Case& c : cases) {
        CMfgPtrList related;
        EXPECT_EQ(CMfgFeature::CollectRelatedFeatures(&seed, related, c.mode), c.count) << c.mode;
        EXPECT_EQ(related.Find(&parent) != nullptr, c.parent) << c.mode;
        EXPECT_EQ(related.Find(&child) != nullptr, c.child) << c.mode;
        // The type 19 element is a child of the seed but is left out in each mode.
        EXPECT_FALSE(related.Find(&element));
    }
}

}  // namespace
