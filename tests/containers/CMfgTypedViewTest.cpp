/*
 * Tests CMfgTypedView, which presents the void pointers of a CMfgPtrList as Item pointers. The
 * reading tests compare whole-list reads, iteration and indexed access with plain vectors, and the
 * last test deletes heap items and counts their destructor calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "containers/CMfgTypedView.h"

namespace {

struct Item {
    explicit Item(int id) : id(id) {}
    // The counter is shared by all tests and also counts items on the stack, so a test that reads
    // it has to set it to 0 first.
    ~Item() { ++deaths; }
    int id;
    static int deaths;
};
int Item::deaths = 0;

// A list of the items and nulls in order (null where the pointer is null).
CMfgPtrList ListOf(const std::vector<Item*>& items) {
    CMfgPtrList list;
    for (Item* item : items) list.AddTail(item);
    return list;
}

TEST(CMfgTypedView, ReadsTheItemsInOrderWithAndWithoutNulls) {
    Item a(1), b(2), c(3);
    struct Case {
        const char* name;
        std::vector<Item*> items;
        std::vector<Item*> nonNull;
    } cases[] = {
        {"empty", {}, {}},
        {"one", {&a}, {&a}},
        {"nulls between and at the ends", {nullptr, &a, nullptr, &b, &c, nullptr}, {&a, &b, &c}},
        {"an item twice", {&b, &a, &b}, {&b, &a, &b}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CMfgPtrList list = ListOf(c.items);
        const CMfgTypedView<Item> view(list);
        EXPECT_EQ(view.GetCount(), static_cast<int>(c.items.size()));
        EXPECT_EQ(view.Items(), c.items);
        EXPECT_EQ(view.NonNullItems(), c.nonNull);
        std::vector<Item*> walked;
        for (Item* item : view) walked.push_back(item);
        EXPECT_EQ(walked, c.items);
        for (int i = 0; i < view.GetCount(); ++i) EXPECT_EQ(view.At(i), c.items[i]);
        // An index just outside either end gives null; for the empty case both calls fall on a
        // list with no items.
        EXPECT_EQ(view.At(-1), nullptr);
        EXPECT_EQ(view.At(view.GetCount()), nullptr);
    }
}

TEST(CMfgTypedView, TheViewSeesTheListAsItIsNow) {
    Item a(1), b(2);
    CMfgPtrList list;
    // The view is made while the list is empty and must refer to it, not copy it, for the later
    // additions to show.
    const CMfgTypedView<Item> view(list);
    EXPECT_EQ(view.At(0), nullptr);
    list.AddTail(&a);
    list.AddHead(&b);
    EXPECT_EQ(view.Items(), (std::vector<Item*>{&b, &a}));
}

TEST(CMfgTypedView, DeleteAllFreesEachDistinctItemOnceAndEmptiesTheList) {
    Item* a = new Item(1);
    Item* b = new Item(2);
    // Six entries hold two distinct items. Deleting once per entry would free a and b twice.
    CMfgPtrList list = ListOf({a, nullptr, b, a, b, nullptr});
    Item::deaths = 0;
    CMfgTypedView<Item>::DeleteAll(list);
    EXPECT_EQ(Item::deaths, 2);
    EXPECT_TRUE(list.IsEmpty());
    CMfgTypedView<Item>::DeleteAll(list);
    EXPECT_EQ(Item::deaths, 2);
}

}  // namespace
