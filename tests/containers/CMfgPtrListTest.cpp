#include <gtest/gtest.h>

#include <vector>

#include "containers/CMfgPtrList.h"

namespace {

int a, b, c, d, x;

std::vector<void*> Forward(const CMfgPtrList& list) {
    std::vector<void*> out;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;) out.push_back(list.GetNext(pos));
    return out;
}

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
    EXPECT_EQ(list.Find(&a, pa), pa);
    EXPECT_EQ(list.Find(&a, pb), nullptr);
    EXPECT_EQ(list.Find(&b), pb);
    EXPECT_EQ(list.GetItem(pa), &a);
    list.GetAt(pa) = &c;
    ExpectItems(list, {&d, &c, &b});
}

TEST(CMfgPtrList, InsertAndRemoveKeepBothEnds) {
    CMfgPtrList list;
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
    list.AddTail(&x);
    ExpectItems(list, {&x});
}

TEST(CMfgPtrList, ListsAddedAtEitherEndKeepTheirOrder) {
    CMfgPtrList list;
    list.AddTail(&a);
    CMfgPtrList other;
    other.AddTail(&b);
    other.AddTail(&c);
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
