#include <gtest/gtest.h>

#include "MIL/para/MDL/QVEdge.h"
#include "ProcessFixtures.h"
#include "RegionFixtures.h"
#include "profiles/QVFin.h"

using processtest::Items;
using processtest::List;

namespace {

// The fins of a loop are linked in a ring both ways.
void ExpectRing(const AQVList<QVFin*>& fins) {
    const int n = fins.GetCount();
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(fins[i]->GetNext(), fins[(i + 1) % n]) << "fin " << i;
        EXPECT_EQ(fins[(i + 1) % n]->GetPrevious(), fins[i]) << "fin " << i;
    }
}

TEST(FinLoop, RingsOfTheCoEdgeTagsInOrder) {
    const int block = processtest::MakeBlock();
    const int top = processtest::FaceWithNormal(block, 0, 0, 1);
    const AQVList<int> coedges = regiontest::CoEdgesOf(top);
    ASSERT_EQ(coedges.GetCount(), 4);
    struct Case {
        const char* name;
        AQVList<int> tags;
    } cases[] = {
        {"no co-edges", AQVList<int>()},
        {"one co-edge", List({coedges[0]})},
        {"a whole loop", coedges},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVBoundary boundary;
        MakeFinLoop(boundary, c.tags);
        ASSERT_EQ(boundary.GetCount(), c.tags.GetCount());
        ExpectRing(boundary);
        AQVList<int> read;
        EXPECT_EQ(GetFinCoEdgeTags(boundary, read), c.tags.GetCount());
        EXPECT_EQ(Items(read), Items(c.tags));
    }
    // A single fin is its own neighbour both ways.
    QVBoundary single;
    MakeFinLoop(single, List({coedges[0]}));
    EXPECT_EQ(single[0]->GetNext(), single[0]);
    EXPECT_EQ(single[0]->GetPrevious(), single[0]);
    // Building again into a list that holds fins replaces them.
    MakeFinLoop(single, coedges);
    EXPECT_EQ(single.GetCount(), 4);
    ExpectRing(single);
}

TEST(FinLoop, TagReadersAppendEachTagOnceAndCountEveryFin) {
    const int block = processtest::MakeBlock();
    const AQVList<int> coedges = regiontest::CoEdgesOf(processtest::FaceWithNormal(block, 0, 0, 1));
    ASSERT_EQ(coedges.GetCount(), 4);
    // A co-edge with its partner: two fins on one edge, as at a seam or a slit.
    const QVCoEdge first(coedges[0]);
    const int partner = first.GetPartner().GetTag();
    QVBoundary fins;
    MakeFinLoop(fins, List({coedges[0], partner, coedges[1]}));
    AQVList<int> edges;
    EXPECT_EQ(GetFinEdgeTags(fins, edges), 3);
    EXPECT_EQ(Items(edges), std::vector<int>({first.GetEdge().GetTag(), QVCoEdge(coedges[1]).GetEdge().GetTag()}));
    // Tags already present stay once and the list is not cleared.
    AQVList<int> held = List({777, first.GetEdge().GetTag()});
    EXPECT_EQ(GetFinEdgeTags(fins, held), 3);
    EXPECT_EQ(held.GetCount(), 3);
    EXPECT_EQ(held[0], 777);
    AQVList<int> tags = List({partner});
    EXPECT_EQ(GetFinCoEdgeTags(fins, tags), 3);
    EXPECT_EQ(Items(tags), std::vector<int>({partner, coedges[0], coedges[1]}));
}

}  // namespace
