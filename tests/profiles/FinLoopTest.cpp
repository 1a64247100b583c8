#include <gtest/gtest.h>

#include <cmath>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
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

// The fins of the block's top loop, and of the region round the block's bottom face (the side faces'
// co-edges along the bottom edges, walked against the bottom loop).
struct BlockLoops {
    BlockLoops() {
        block = processtest::MakeBlock();
        top = processtest::FaceWithNormal(block, 0, 0, 1);
        bottom = processtest::FaceWithNormal(block, 0, 0, -1);
        MakeFinLoop(topFins, regiontest::CoEdgesOf(top));
        const AQVList<int> below = regiontest::CoEdgesOf(bottom);
        AQVList<int> around;
        for (int i = below.GetCount() - 1; i >= 0; --i) around.Append(QVCoEdge(below[i]).GetPartner().GetTag());
        MakeFinLoop(aroundFins, around);
    }
    int block = 0, top = 0, bottom = 0;
    QVBoundary topFins, aroundFins;
};

TEST(FinLoop, CopiesAreNewRingsOnEachCoEdgeOnce) {
    BlockLoops b;
    const AQVList<int> coedges = regiontest::CoEdgesOf(b.top);
    struct Case {
        const char* name;
        AQVList<int> tags;
        std::vector<int> copied;
    } cases[] = {
        {"one fin", List({coedges[0]}), {coedges[0]}},
        {"two fins on one co-edge", List({coedges[1], coedges[1], coedges[2]}), {coedges[1], coedges[2]}},
        {"a whole loop", coedges, Items(coedges)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVBoundary source;
        MakeFinLoop(source, c.tags);
        QVBoundary copy;
        EXPECT_EQ(&CopyFinLoop(copy, source), &copy);
        AQVList<int> read;
        GetFinCoEdgeTags(copy, read);
        EXPECT_EQ(Items(read), c.copied);
        ExpectRing(copy);
        for (int i = 0; i < copy.GetCount(); ++i) EXPECT_FALSE(source.Find(copy[i]));
    }
}

TEST(FinLoop, VertexFaceAndPartnerTagsOfALoop) {
    BlockLoops b;
    AQVList<int> vertices;
    EXPECT_EQ(GetFinVertexTags(b.topFins, vertices), 4);
    EXPECT_EQ(vertices.GetCount(), 4);
    // The end vertex of the first fin's edge comes first.
    EXPECT_EQ(vertices[0], b.topFins[0]->GetCoEdge().GetEdge().GetEndVertex().GetTag());

    AQVList<int> faces;
    GetFinFaceTags(b.topFins, faces);
    EXPECT_EQ(Items(faces), std::vector<int>({b.top}));
    AQVList<int> across;
    GetFinAdjacentFaceTags(b.topFins, across);
    EXPECT_EQ(across.GetCount(), 4);
    EXPECT_FALSE(across.Find(b.top));
    EXPECT_FALSE(across.Find(b.bottom));

    AQVList<int> partners;
    EXPECT_EQ(GetFinPartnerTags(b.topFins, partners), 4);
    ASSERT_EQ(partners.GetCount(), 4);
    EXPECT_EQ(partners[0], b.topFins[0]->GetCoEdge().GetPartner().GetTag());
    // A fin on a made-up co-edge has no partner: it is counted and adds nothing.
    b.topFins.Append(new QVFin(QVCoEdge(0)));
    AQVList<int> more;
    EXPECT_EQ(GetFinPartnerTags(b.topFins, more), 5);
    EXPECT_EQ(more.GetCount(), 4);

    const int first = b.topFins[0]->GetCoEdge().GetTag();
    EXPECT_EQ(FinLoopHasCoEdge(b.topFins, first), 1);
    EXPECT_EQ(FinLoopHasCoEdge(b.topFins, partners[0]), 0);
    AQVList<QVFin*> withNull;
    withNull.Append(nullptr);
    EXPECT_EQ(FinLoopHasCoEdge(withNull, 0), 0);
}

TEST(FinLoop, CornerCoEdgesRoundTheOutsideOfEachCorner) {
    BlockLoops b;
    // Round each corner of the top face lies one vertical edge: its co-edge on the face across the
    // corner's first fin.
    AQVList<int> corners;
    EXPECT_EQ(GetCornerCoEdges(b.topFins, corners), 4);
    ASSERT_EQ(corners.GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const QVEdge edge = QVCoEdge(corners[i]).GetEdge();
        EXPECT_NEAR(std::fabs(edge.GetStartPos().GetValue().z() - edge.GetEndPos().z()), 10.0, 1e-9)
            << "corner " << i;
        EXPECT_EQ(QVCoEdge(corners[i]).GetFace().GetTag(), b.topFins[i]->GetCoEdge().GetPartner().GetFace().GetTag());
    }
    // Round the bottom face the boundary co-edges meet directly at every corner.
    AQVList<int> none;
    EXPECT_EQ(GetCornerCoEdges(b.aroundFins, none), 4);
    EXPECT_EQ(none.GetCount(), 0);
    // Fins on two opposite edges of the top never meet round a vertex: each corner walk goes once
    // round the block's corner and ends where it would repeat a co-edge.
    const AQVList<int> top = regiontest::CoEdgesOf(b.top);
    QVBoundary apart;
    MakeFinLoop(apart, List({top[0], top[2]}));
    AQVList<int> walked;
    EXPECT_EQ(GetCornerCoEdges(apart, walked), 2);
    EXPECT_EQ(walked.GetCount(), 6);
}

}  // namespace
