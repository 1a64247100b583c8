// Enclosure, strip order, connection and edge chains over the faces and edges of a block.
#include <gtest/gtest.h>

#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "ProcessFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/revolution/FaceSetAdjacency.h"

namespace {

using processtest::FaceWithNormal;
using processtest::Items;
using processtest::List;

struct AdjBlock {
    int body = 0;
    int top = 0, bottom = 0, px = 0, nx = 0, py = 0, ny = 0;
};

AdjBlock MakeAdjBlock() {
    mdltest::StartKernel();
    AdjBlock b;
    b.body = processtest::MakeBlock();
    b.top = FaceWithNormal(b.body, 0, 0, 1);
    b.bottom = FaceWithNormal(b.body, 0, 0, -1);
    b.px = FaceWithNormal(b.body, 1, 0, 0);
    b.nx = FaceWithNormal(b.body, -1, 0, 0);
    b.py = FaceWithNormal(b.body, 0, 1, 0);
    b.ny = FaceWithNormal(b.body, 0, -1, 0);
    return b;
}

// The edges of the face's loops in loop order.
std::vector<int> LoopEdgesOf(int face) {
    QVTagList fins;
    GetFaceAllLoopEdges(QVFace(face), &fins);
    std::vector<int> edges;
    for (int i = 0; i < fins.num_entry(); ++i) edges.push_back(QVCoEdge(fins[i]).GetEdge().GetTag());
    return edges;
}

AqvLinkList<int> Tags(std::initializer_list<int> tags) {
    AqvLinkList<int> list;
    for (int t : tags) list.push(t);
    return list;
}

std::vector<int> TagsOf(const AqvLinkList<int>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.num_entry(); ++i) out.push_back(list[i]);
    return out;
}

bool AdjEdgesMeet(int a, int b) {
    QVPosition as, ae, bs, be;
    GetEdgeEndPoints(QVEdge(a), &as, &ae);
    GetEdgeEndPoints(QVEdge(b), &bs, &be);
    return as == bs || as == be || ae == bs || ae == be;
}

TEST(FaceSetEnclosed, ClosedByTheSetItsBoundsOrPassableEdges) {
    const AdjBlock b = MakeAdjBlock();
    const AQVList<int> sides = List({b.px, b.py, b.nx, b.ny});
    AQVList<int> bottomEdges;
    for (int e : LoopEdgesOf(b.bottom)) bottomEdges.Add(e);

    EXPECT_EQ(IsFaceSetEnclosed(sides, List({b.top, b.bottom}), AQVList<int>(), nullptr), 1);
    EXPECT_EQ(IsFaceSetEnclosed(sides, List({b.top}), AQVList<int>(), nullptr), 0);
    EXPECT_EQ(IsFaceSetEnclosed(sides, List({b.top}), bottomEdges, nullptr), 1);
    EXPECT_EQ(IsFaceSetEnclosed(List({b.top, b.bottom, b.px, b.nx, b.py, b.ny}), AQVList<int>(), AQVList<int>(),
                                nullptr),
              1);
}

TEST(FaceSetEnclosed, ListsEveryFaceWithAnOpenCoEdgeOnce) {
    const AdjBlock b = MakeAdjBlock();
    // Each side is open along the bottom; the top is open along four edges and the caller's entry
    // for it is kept, not repeated.
    AQVList<int> open = List({b.top});
    EXPECT_EQ(IsFaceSetEnclosed(List({b.top, b.px, b.py, b.nx, b.ny}), AQVList<int>(), AQVList<int>(), &open), 0);
    EXPECT_EQ(Items(open), (std::vector<int>{b.top, b.px, b.py, b.nx, b.ny}));

    AQVList<int> none;
    EXPECT_EQ(IsFaceSetEnclosed(List({b.px}), List({b.top, b.bottom, b.py}), AQVList<int>(), &none), 0);
    EXPECT_EQ(Items(none), (std::vector<int>{b.px}));
}

TEST(FaceStrip, OrdersFromTheFirstEndFace) {
    const AdjBlock b = MakeAdjBlock();
    struct Case {
        const char* name;
        AQVList<int> faces;
        bool ok;
        std::vector<int> ordered;
    };
    const Case cases[] = {
        {"strip given middle first", List({b.px, b.bottom, b.top}), true, {b.bottom, b.px, b.top}},
        {"ring starts at the last face", List({b.px, b.py, b.nx, b.ny}), true, {b.ny, b.px, b.py, b.nx}},
        {"one face", List({b.top}), true, {b.top}},
        {"faces apart", List({b.top, b.bottom}), false, {}},
        {"empty", AQVList<int>(), false, {}},
    };
    for (const Case& c : cases) {
        AQVList<int> ordered;
        EXPECT_EQ(OrderFacesIntoStrip(c.faces, ordered), c.ok) << c.name;
        EXPECT_EQ(Items(ordered), c.ordered) << c.name;
    }
    // The input is left as it was.
    const AQVList<int> strip = List({b.px, b.bottom, b.top});
    AQVList<int> ordered;
    OrderFacesIntoStrip(strip, ordered);
    EXPECT_EQ(Items(strip), (std::vector<int>{b.px, b.bottom, b.top}));
}

TEST(FaceStrip, FailsOnAnOrderedListThatWasNotEmpty) {
    const AdjBlock b = MakeAdjBlock();
    AQVList<int> ordered = List({b.ny});
    EXPECT_FALSE(OrderFacesIntoStrip(List({b.px, b.bottom, b.top}), ordered));
}

TEST(FaceConnection, FindsAdjacentFacesAndConnectedSets) {
    const AdjBlock b = MakeAdjBlock();
    int index = -5;
    EXPECT_TRUE(FindFirstAdjacentFace(b.top, Tags({b.bottom, b.px, b.py}), index));
    EXPECT_EQ(index, 1);
    index = -5;
    EXPECT_FALSE(FindFirstAdjacentFace(b.top, Tags({b.bottom}), index));
    EXPECT_EQ(index, -5);

    const int other = processtest::Block(30, 0, 0, 2, 2, 2);
    const int otherFace = FaceWithNormal(other, 0, 0, 1);
    struct Case {
        const char* name;
        AqvLinkList<int> faces;
        bool connected;
    };
    const Case cases[] = {
        {"none", AqvLinkList<int>(), true},
        {"one face", Tags({b.top}), true},
        // The bottom is reached only through the side found after it.
        {"reached late", Tags({b.top, b.bottom, b.px}), true},
        {"opposite faces", Tags({b.top, b.bottom}), false},
        {"another body", Tags({b.top, b.px, otherFace}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(AreFacesConnected(c.faces), c.connected) << c.name;
}

TEST(EdgeChain, GrowsAtBothEnds) {
    const AdjBlock b = MakeAdjBlock();
    const std::vector<int> e = LoopEdgesOf(b.top);
    ASSERT_EQ(e.size(), 4u);
    const int far = LoopEdgesOf(b.bottom).front();

    AqvLinkList<int> chain;
    // The left edge follows the lone middle one; the right one goes to the front in the next pass.
    EXPECT_EQ(ChainEdgesEndToEnd(Tags({e[1], e[0], e[2]}), chain), 1);
    EXPECT_EQ(TagsOf(chain), (std::vector<int>{e[2], e[1], e[0]}));

    AqvLinkList<int> loop;
    EXPECT_EQ(ChainEdgesEndToEnd(Tags({e[0], e[1], e[2], e[3]}), loop), 1);
    ASSERT_EQ(loop.num_entry(), 4);
    for (int i = 0; i + 1 < 4; ++i) EXPECT_TRUE(AdjEdgesMeet(loop[i], loop[i + 1])) << i;

    struct Case {
        const char* name;
        AqvLinkList<int> edges;
    };
    const Case failures[] = {
        {"empty", AqvLinkList<int>()},
        {"repeated edge", Tags({e[0], e[1], e[0]})},
        {"edge apart", Tags({e[0], far})},
    };
    for (const Case& c : failures) {
        AqvLinkList<int> out;
        EXPECT_EQ(ChainEdgesEndToEnd(c.edges, out), 0) << c.name;
    }
}

TEST(ItemsInEdgeOrder, FollowsTheWantedOrder) {
    const AqvLinkList<int> edges = Tags({101, 102, 103});
    const AQVList<int> items = List({10, 20, 30});
    struct Case {
        const char* name;
        AqvLinkList<int> order;
        int result;
        std::vector<int> out;
    };
    const Case cases[] = {
        {"reordered", Tags({103, 101, 102}), 1, {30, 10, 20}},
        {"unknown edge stops", Tags({102, 999, 101}), 0, {20}},
        {"repeated edge", Tags({101, 101, 102}), 0, {10, 20}},
        {"count differs", Tags({101, 102}), 0, {}},
    };
    for (const Case& c : cases) {
        AQVList<int> out;
        EXPECT_EQ(CollectItemsInEdgeOrder(items, edges, c.order, out), c.result) << c.name;
        EXPECT_EQ(Items(out), c.out) << c.name;
    }
}

TEST(IntArray, NeverFindsMinusOne) {
    const int values[] = {3, -1, 5};
    EXPECT_TRUE(IntArrayContains(values, 3, 5));
    EXPECT_FALSE(IntArrayContains(values, 3, 4));
    EXPECT_FALSE(IntArrayContains(values, 3, -1));
    EXPECT_FALSE(IntArrayContains(values, 2, 5));
    EXPECT_FALSE(IntArrayContains(nullptr, 3, 5));
}

}  // namespace
