/*
 * Tests the doubly linked pointer list CMfgPtrList and two functions, CheckPtrListLinks and
 * CheckSubList, that describe a fault as text and return an empty string when they find none. The
 * list tests compare against an expected vector after walking the links in both directions. The
 * link check is tested by damaging the nodes of a small list on purpose, reading the report, and
 * repairing the nodes before the list is destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/CMfgPtrList.h"
#include "containers/Invariants.h"

namespace {

// Distinct addresses to store as items; no test reads their values.
int a, b, c, d, x;

// GetNext returns the item at pos and moves pos to the next node, or to null after the tail.
std::vector<void*> Forward(const CMfgPtrList& list) {
    std::vector<void*> out;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;) out.push_back(list.GetNext(pos));
    return out;
}

// Follows the previous links from the tail and puts each item at the front, so the result reads
// head to tail and compares directly with the forward walk.
std::vector<void*> Backward(const CMfgPtrList& list) {
    std::vector<void*> out;
    for (CMfgPtrList::POSITION pos = list.GetTailPosition(); pos;) out.insert(out.begin(), list.GetPrev(pos));
    return out;
}

// Walking both ways must give the same order, which checks every link and the two ends.
void ExpectItems(const CMfgPtrList& list, const std::vector<void*>& items) {
    EXPECT_EQ(Forward(list), items);
    EXPECT_EQ(Backward(list), items);
    EXPECT_EQ(list.GetCount(), static_cast<int>(items.size()));
    EXPECT_EQ(list.IsEmpty(), items.empty() ? 1 : 0);
}

TEST(CMfgPtrList, NewListIsEmpty) {
    CMfgPtrList list;
    ExpectItems(list, {});
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_EQ(list.FindIndex(0), nullptr);
}

TEST(CMfgPtrList, PositionsAndIndices) {
    CMfgPtrList list;
    CMfgPtrList::POSITION pa = list.AddHead(&a);
    CMfgPtrList::POSITION pb = list.AddTail(&b);
    list.AddHead(&d);
    ExpectItems(list, {&d, &a, &b});
    EXPECT_EQ(list.FindIndex(2), pb);
    EXPECT_EQ(list.FindIndex(3), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    EXPECT_EQ(list.ElementAt(1), &a);
    // The order is d, a, b. A search includes its start node, so it finds a from pa, but from pb
    // it goes on towards the tail and never meets a.
    EXPECT_EQ(list.Find(&a, pa), pa);
    EXPECT_EQ(list.Find(&a, pb), nullptr);
    EXPECT_EQ(list.Find(&b), pb);
    EXPECT_EQ(list.GetItem(pa), &a);
    // GetAt gives a reference into the node, so the assignment replaces the stored item and leaves
    // the links alone.
    list.GetAt(pa) = &c;
    ExpectItems(list, {&d, &c, &b});
}

TEST(CMfgPtrList, InsertAndRemoveKeepBothEnds) {
    CMfgPtrList list;
    // With a null position on an empty list the item becomes its only node.
    list.InsertAfter(nullptr, &a);
    list.InsertAfter(list.GetTailPosition(), &b);
    list.InsertAfter(list.GetHeadPosition(), &c);
    ExpectItems(list, {&a, &c, &b});
    list.RemoveAt(list.FindIndex(1));
    ExpectItems(list, {&a, &b});
    list.RemoveAt(list.GetTailPosition());
    ExpectItems(list, {&a});
    list.AddTail(&b);
    list.RemoveAt(list.GetHeadPosition());
    ExpectItems(list, {&b});
    EXPECT_EQ(list.RemoveHead(), &b);
    ExpectItems(list, {});
    EXPECT_EQ(list.GetTailPosition(), nullptr);
    // Adding after the list has run empty shows that no stale head or tail was left to link to.
    list.AddTail(&x);
    ExpectItems(list, {&x});
}

TEST(CMfgPtrList, ListsAddedAtEitherEndKeepTheirOrder) {
    CMfgPtrList list;
    list.AddTail(&a);
    CMfgPtrList other;
    other.AddTail(&b);
    other.AddTail(&c);
    // The other list goes in front as a block, b then c, and keeps its own nodes, since it is
    // added again below.
    list.AddHeadList(&other);
    ExpectItems(list, {&b, &c, &a});
    list.AddTailList(&other);
    ExpectItems(list, {&b, &c, &a, &b, &c});
    list.AddTailList(nullptr);
    list.AddHeadList(nullptr);
    EXPECT_EQ(list.GetCount(), 5);

    CMfgPtrList self;
    self.AddTail(&a);
    self.AddTail(&b);
    // Adding a list to itself must stop at the old tail; a walk that followed the growing list
    // would not end. The count goes from 2 to 4 here and to 8 with the next call.
    self.AddTailList(&self);
    ExpectItems(self, {&a, &b, &a, &b});
    self.AddHeadList(&self);
    EXPECT_EQ(self.GetCount(), 8);

    CMfgPtrList copy(other);
    other.RemoveAll();
    ExpectItems(copy, {&b, &c});
    ExpectItems(other, {});
}

}  // namespace

// The link check names each way a list can be broken and passes every sound list.
TEST(CMfgPtrListCheck, EachBrokenLinkIsNamed) {
    struct Case {
        const char* name;
        void (*corrupt)(CMfgPtrList&);
        const char* expected;
    } cases[] = {
        {"sound", [](CMfgPtrList&) {}, ""},
        {"head with a previous node", [](CMfgPtrList& l) { l.GetHeadPosition()->pPrev = l.GetTailPosition(); },
         "the head has a previous node"},
        {"tail with a next node", [](CMfgPtrList& l) { l.GetTailPosition()->pNext = l.GetHeadPosition(); },
         "the tail has a next node"},
        {"a back link skipping a node",
         [](CMfgPtrList& l) { l.GetTailPosition()->pPrev = l.GetHeadPosition(); },
         "node 2 does not link back to its previous"},
        {"a ring in the middle",
         [](CMfgPtrList& l) {
             // The second node becomes its own successor. Counting from 0, a forward walk meets it
             // again as node 2, whose back link is still the head and not the node just left, and
             // that mismatch is what stops the walk from circling.
             CMfgPtrList::POSITION second = l.GetHeadPosition()->pNext;
             second->pNext->pPrev = second;
             second->pNext = second;
         },
         "node 2 does not link back"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        CMfgPtrList list;
        list.AddTail(&a);
        list.AddTail(&b);
        list.AddTail(&c);
        const CMfgPtrList::POSITION head = list.GetHeadPosition();
        // Contents and addresses are saved before the damage, because afterwards the links may no
        // longer lead to all three nodes.
        CMfgPtrList::CNode saved[3] = {*head, *head->pNext, *head->pNext->pNext};
        CMfgPtrList::POSITION nodes[3] = {head, head->pNext, head->pNext->pNext};
        t.corrupt(list);
        const std::string found = CheckPtrListLinks(list);
        if (*t.expected)
            EXPECT_NE(found.find(t.expected), std::string::npos) << found;
        else
            EXPECT_EQ(found, "");
        // The nodes get their links back so that the list can free them.
        for (int i = 0; i < 3; ++i) *nodes[i] = saved[i];
    }
    CMfgPtrList empty;
    EXPECT_EQ(CheckPtrListLinks(empty), "");
}

TEST(CMfgPtrListCheck, ASubListHoldsOnlyItemsOfTheWhole) {
    CMfgPtrList whole, part;
    whole.AddTail(&a);
    whole.AddTail(&b);
    part.AddTail(&b);
    // A null entry is accepted although the whole list has none, but it still takes up an index,
    // so x below is reported as item 2.
    part.AddTail(nullptr);
    EXPECT_EQ(CheckSubList(part, whole), "");
    part.AddTail(&x);
    EXPECT_EQ(CheckSubList(part, whole), "item 2 is missing from the whole list");
}
