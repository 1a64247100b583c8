// Co-edge list collections, head-to-tail chaining and grouping on the prism fixtures and the nut.
#include <gtest/gtest.h>

#include <vector>

#include "KernelFixtures.h"
#include "MilFixtures.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"

namespace {

QVCoEdge Fin(int edge, int face) { return QVCoEdge(miltest::FinOf(edge, face)); }

AQVList<int> Ints(std::initializer_list<int> tags) {
    AQVList<int> out;
    for (int t : tags) out.Add(t);
    return out;
}

std::vector<int> Vec(const AQVList<int>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
    return out;
}

}  // namespace

TEST(CoEdgeLists, ChainingHeadToTail) {
    miltest::StartKernel();
    const GeomUtil util;
    const miltest::Prism block = miltest::MakeBlockPrism();
    const int a = Fin(block.bottomEdges[0], block.cap0).GetTag();
    const int b = Fin(block.bottomEdges[1], block.cap0).GetTag();
    const int c = Fin(block.bottomEdges[2], block.cap0).GetTag();
    const int d = Fin(block.bottomEdges[3], block.cap0).GetTag();
    // Whatever order the loop's co-edges come in, the chain follows the loop from the first.
    const AQVList<int> loopOrder = Ints({a, QVCoEdge(a).GetNext().GetTag(), QVCoEdge(a).GetNext().GetNext().GetTag(),
                                         CoEdgePrevious(QVCoEdge(a)).GetTag()});
    struct Case {
        const char* what;
        AQVList<int> input;
        int closes;
        size_t length;
    } cases[] = {
        {"a shuffled loop closes", Ints({a, c, d, b}), 1, 4},
        {"one open co-edge", Ints({a}), 0, 0},
        {"opposite sides cannot be linked", Ints({a, c}), 0, 0},
        {"an open but complete run", Ints({loopOrder[0], loopOrder[1], loopOrder[2]}), 0, 3},
        {"nothing", AQVList<int>(), 0, 0},
    };
    for (const Case& k : cases) {
        AQVList<int> out;
        EXPECT_EQ(util.ChainCoEdges(k.input, out), k.closes) << k.what;
        EXPECT_EQ(static_cast<size_t>(out.GetCount()), k.length) << k.what;
    }
    AQVList<int> chained;
    util.ChainCoEdges(Ints({a, c, d, b}), chained);
    EXPECT_EQ(Vec(chained), Vec(loopOrder));

    // One closed co-edge (a full circle) closes and stands twice.
    mdltest::StartKernel();
    int circle = 0;
    for (int f : mdltest::FacesOf(mdltest::ReceiveBody("xt/nut.x_t"))) {
        QVTagList loops;
        if (GetFaceSurfaceKind(QVFace(f)) == 1 && GetFaceLoops(QVFace(f), loops) > 0) {
            circle = QVLoop(loops[0]).GetFirstCoEdge().GetTag();
        }
    }
    AQVList<int> twice;
    EXPECT_EQ(util.ChainCoEdges(Ints({circle}), twice), 1);
    EXPECT_EQ(Vec(twice), (std::vector<int>{circle, circle}));
}

TEST(CoEdgeLists, GroupingByLoopAndByVertex) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const int a = Fin(block.bottomEdges[0], block.cap0).GetTag();
    const int b = Fin(block.bottomEdges[1], block.cap0).GetTag();
    const int c = Fin(block.bottomEdges[2], block.cap0).GetTag();
    const int top = Fin(block.topEdges[0], block.cap1).GetTag();
    const int lateral = Fin(block.lateralEdges[1], block.sides[0]).GetTag();  // at (10, 0, 0)

    AQVList<AQVList<int>*> groups;
    GroupCoEdgesByLoop(Ints({a, c, b, top}), groups);
    // a, b, c are linked through the cap's loop; the top co-edge stands alone.
    ASSERT_EQ(groups.GetCount(), 2);
    EXPECT_EQ(groups[0]->GetCount(), 3);
    EXPECT_EQ(groups[1]->GetCount(), 1);
    EXPECT_EQ(DeleteGroupLists(groups), 2);
    EXPECT_EQ(groups[0], nullptr);

    // A co-edge of another face at a's end vertex joins by vertex, not by loop.
    AQVList<AQVList<int>*> byLoop, byVertex;
    GroupCoEdgesByLoop(Ints({a, lateral}), byLoop);
    GroupCoEdgesByVertex(Ints({a, lateral}), byVertex);
    EXPECT_EQ(byLoop.GetCount(), 2);
    EXPECT_EQ(byVertex.GetCount(), 1);
    DeleteGroupLists(byLoop);
    DeleteGroupLists(byVertex);

    AQVList<AQVList<int>*> none;
    GroupCoEdgesByVertex(Ints({a}), none);
    EXPECT_EQ(none.GetCount(), 0);
}

TEST(CoEdgeLists, CollectionsIntersectionsAndParallelLines) {
    miltest::StartKernel();
    const GeomUtil util;
    const miltest::Prism l = miltest::MakeLBlock();
    const miltest::Prism filleted = miltest::MakeFilletedBlock();
    QVTagList sideLoop;
    for (int e : {l.bottomEdges[2], l.lateralEdges[3], l.topEdges[2], l.lateralEdges[2]}) {
        sideLoop.push(miltest::FinOf(e, l.sides[2]));
    }
    QVTagList concave, faces, partners, edges;
    util.CollectConcaveCoEdges(sideLoop, concave);
    util.CollectConcaveCoEdges(sideLoop, concave);
    ASSERT_EQ(concave.num_entry(), 1);  // the inner corner, once
    EXPECT_EQ(QVCoEdge(concave[0]).GetEdge().GetTag(), l.lateralEdges[3]);
    EXPECT_EQ(util.CollectCoEdgeFaces(sideLoop, faces), 4);
    EXPECT_EQ(faces.num_entry(), 4);
    int flag = 0;
    QVTagList unique;
    EXPECT_EQ(util.CollectCoEdgeFacesUnique(sideLoop, unique, flag), 4);
    EXPECT_EQ(unique.num_entry(), 0);
    flag = 1;
    util.CollectCoEdgeFacesUnique(sideLoop, unique, flag);
    EXPECT_EQ(unique.num_entry(), 1);
    util.CollectPartnerCoEdges(sideLoop, partners);
    util.CollectEdgesOfCoEdges(partners, edges);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(edges[i], QVCoEdge(sideLoop[i]).GetEdge().GetTag());

    AQVList<int> common;
    util.IntersectCoEdgeLists(Ints({sideLoop[0], sideLoop[1], sideLoop[0]}), Ints({sideLoop[0], 99}), common);
    EXPECT_EQ(Vec(common), std::vector<int>{sideLoop[0]});

    // Lines parallel to a straight reference go; the arc of the fillet stays.
    const int bottom = Fin(filleted.bottomEdges[0], filleted.cap0).GetTag();
    const int topLine = Fin(filleted.bottomEdges[3], filleted.cap0).GetTag();
    const int side = Fin(filleted.bottomEdges[1], filleted.cap0).GetTag();
    const int arc = Fin(filleted.bottomEdges[2], filleted.cap0).GetTag();
    AQVList<int> list = Ints({topLine, side, arc, bottom});
    EXPECT_EQ(util.RemoveParallelLineCoEdges(list, QVCoEdge(bottom)), 2);
    EXPECT_EQ(Vec(list), (std::vector<int>{side, arc}));
    AQVList<int> untouched = Ints({topLine});
    EXPECT_EQ(util.RemoveParallelLineCoEdges(untouched, QVCoEdge(arc)), 1);  // the arc's kind
    EXPECT_EQ(untouched.GetCount(), 1);

    AQV_Lin_List starts;
    EXPECT_EQ(util.CollectCoEdgeStartPositions(Ints({bottom, side}), starts), 2);
    ASSERT_EQ(starts.num_entry(), 2);
    for (int i = 0; i < 2; ++i) {
        QVPosition* p = static_cast<QVPosition*>(starts[i]);
        EXPECT_EQ(*p, GetCoEdgeStartPos(QVCoEdge(i == 0 ? bottom : side)));
        delete p;
    }
}

TEST(CoEdgeLists, EdgesOfCoEdgesGroupedIntoChains) {
    miltest::StartKernel();
    const GeomUtil util;
    const miltest::Prism l = miltest::MakeLBlock();
    AQVList<int> loop;
    for (int e : l.bottomEdges) loop.Add(Fin(e, l.cap0).GetTag());
    const int b0 = Fin(l.bottomEdges[0], l.cap0).GetTag();
    const int b1 = Fin(l.bottomEdges[1], l.cap0).GetTag();
    const int t3 = Fin(l.topEdges[3], l.cap1).GetTag();
    const int t4 = Fin(l.topEdges[4], l.cap1).GetTag();
    struct Case {
        const char* what;
        AQVList<int> coedges;
        std::vector<size_t> chainSizes;
    } cases[] = {
        {"a whole loop", loop, {6}},
        {"two runs on the two caps", Ints({b0, t3, b1, t4}), {2, 2}},
        {"a single edge left over makes no chain", Ints({b0, b1, t3}), {2}},
        {"one co-edge", Ints({b0}), {}},
        {"no co-edges", AQVList<int>(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AQVList<AQVList<int>*> chains;
        util.GroupCoEdgeEdgesIntoChains(c.coedges, chains);
        ASSERT_EQ(static_cast<size_t>(chains.GetCount()), c.chainSizes.size());
        for (int i = 0; i < chains.GetCount(); ++i) {
            EXPECT_EQ(static_cast<size_t>(chains[i]->GetCount()), c.chainSizes[static_cast<size_t>(i)]);
        }
        // Chains hold edge tags; the first grows from the first co-edge's edge.
        if (chains.GetCount() > 0) {
            EXPECT_EQ((*chains[0])[0], QVCoEdge(c.coedges[0]).GetEdge().GetTag());
        }
        DeleteGroupLists(chains);
    }
}
