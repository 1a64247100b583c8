// The atomic form feature record: its face lists, end-face queries, side-type check, face flags
// and the freeing of what it owns.
#include <gtest/gtest.h>

#include <vector>

#include "MIL/para/MDL/MilFixtures.h"
#include "ffeature/control/AqvAff.h"
#include "pk/api/pk.h"

namespace {

// One row of the end-face test: the entry types to put into the two lists, and the faces the four
// queries must then find.
struct EndCase {
    const char* what;
    int category, kind;
    std::vector<int> first, second;  // entry types; the face tag of entry i of list L is 100 L + i
    int firstEnd, secondEnd, sweepStart, sweepEnd;  // the face tags found, 0 for none
};

TEST(AffRecord, EndFaceQueriesByCategoryAndKind) {
    // In the row with first types {0, 1, 1} the entries get tags 100, 101 and 102; type 0 is
    // passed over, so the ends are 101 and 102. In the kind 6 row the second list gets 200 to 202:
    // type 9 at 201 is the first end and type 7 at 202 the second, while the sweep starts at 100
    // from the first list. The row with {7, 4} shows that type goes before position, as 201 comes
    // first.
    const std::vector<EndCase> cases = {
        {"fresh", 1, 1, {}, {}, 0, 0, 0, 0},
        {"category 1, one type-1 face", 1, 1, {1}, {}, 100, 0, 100, 0},
        {"category 1, two type-1 faces", 1, 1, {0, 1, 1}, {}, 101, 102, 101, 102},
        {"category 0, kind 6 ends on type 9", 0, 6, {1}, {4, 9, 7}, 201, 202, 100, 202},
        {"category 0, kind 2", 0, 2, {1}, {4, 5, 7}, 100, 201, 100, 201},
        {"category 2, two type-5 faces", 2, 1, {1}, {5, 5}, 200, 201, 200, 201},
        {"category 2, type 4 and 7", 2, 5, {1}, {7, 4}, 201, 200, 201, 200},
        {"category 3", 3, 1, {1, 1}, {4, 5}, 0, 0, 0, 0},
        {"negative category", -1, 1, {1, 1}, {4, 5}, 0, 0, 0, 0},
    };
    // Maps a missing entry to 0, which can't be mistaken for a found face because the tags start
    // at 100.
    auto tag = [](AQV_AFF_FACE* e) { return e ? e->face : 0; };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        AQV_AFF aff;
        aff.Init(7);
        aff.SetCategory(c.category);
        aff.SetKind(c.kind);
        for (size_t i = 0; i < c.first.size(); ++i) aff.AddFirstFace(100 + static_cast<int>(i), c.first[i]);
        for (size_t i = 0; i < c.second.size(); ++i) aff.AddSecondFace(200 + static_cast<int>(i), c.second[i]);
        EXPECT_EQ(aff.firstCount, static_cast<int>(c.first.size()));
        EXPECT_EQ(tag(aff.GetFirstEnd()), c.firstEnd);
        EXPECT_EQ(tag(aff.GetSecondEnd()), c.secondEnd);
        EXPECT_EQ(tag(aff.GetSweepStart()), c.sweepStart);
        EXPECT_EQ(tag(aff.GetSweepEnd()), c.sweepEnd);
        aff.FreeContents();
    }
}

TEST(AffRecord, FreshRecordAndFaceLookup) {
    AQV_AFF aff;
    aff.Init(3);
    EXPECT_EQ(aff.id, 3);
    EXPECT_EQ(aff.kind, 1);
    EXPECT_EQ(aff.category, 1);
    EXPECT_EQ(aff.sense, 1);
    EXPECT_EQ(aff.angleFlag, 1);
    EXPECT_EQ(aff.links, nullptr);
    EXPECT_EQ(aff.firstFaces, nullptr);
    AQV_AFF_FACE* a = aff.AddFirstFace(11, 1);
    AQV_AFF_FACE* b = aff.AddSecondFace(12, 5);
    // The same tag may stand in two lists: this makes a separate entry, and a lookup of 11 with 0
    // still returns the one from the first list.
    AQV_AFF_FACE* c = aff.AddBlendFace(11, 11, 1);
    EXPECT_EQ(aff.FindFace(11, 0), a);
    EXPECT_EQ(aff.FindFace(12, 0), b);
    // The second argument narrows the search. Face 12 is in the second list, so 0 and 2 find it
    // and 1 does not.
    EXPECT_EQ(aff.FindFace(12, 1), nullptr);
    EXPECT_EQ(aff.FindFace(12, 2), b);
    EXPECT_EQ(aff.FindFace(11, 3), nullptr);
    EXPECT_NE(c, a);
    EXPECT_EQ(c->otherFace, 11);
    EXPECT_EQ(a->otherFace, 0);
    EXPECT_EQ(aff.blendCount, 1);
    EXPECT_TRUE(a->IsVolumeType());
    EXPECT_FALSE(a->IsBoundingType());
    EXPECT_TRUE(b->IsBoundingType());
    AQV_Lin_List sides;
    aff.AddSecondFace(13, 3);
    aff.AddSecondFace(14, 8);
    // Face 12 has type 5 and is left out, so just the entries for 13 and 14 are collected.
    aff.CollectSideTypes3And8(&sides);
    EXPECT_EQ(sides.num_entry(), 2);
    aff.FreeContents();
    EXPECT_EQ(aff.firstFaces, nullptr);
    EXPECT_EQ(aff.secondFaces, nullptr);
    EXPECT_EQ(aff.blendFaces, nullptr);
}

// The outcome depends on the number of entries as well as on their types: for kind 1, three
// entries of type 4 pass and four do not. The tags are plain counters, as no body is involved.
TEST(AffRecord, SideTypeCheck) {
    struct Case {
        int kind;
        std::vector<int> types;
        int expected;
    };
    const std::vector<Case> cases = {
        {4, {5}, 0},           {1, {4, 4, 4}, 1}, {1, {4, 4, 4, 4}, 0}, {1, {5, 5, 5, 5}, 0},
        {1, {3, 6}, 0},        {1, {7}, 0},       {1, {8}, 0},          {4, {3, 9}, 1},
    };
    for (const Case& c : cases) {
        AQV_AFF aff;
        aff.Init(1);
        aff.SetKind(c.kind);
        for (size_t i = 0; i < c.types.size(); ++i) aff.AddSecondFace(static_cast<int>(i) + 1, c.types[i]);
        EXPECT_EQ(aff.CheckSideTypes(), c.expected) << "kind " << c.kind << " with " << c.types.size() << " faces";
        aff.FreeContents();
    }
}

// The record takes over links made with new and deletes them in FreeContents. The partner is a
// local object here, so freeing a link must leave the partner alone.
TEST(AffRecord, LinksGoToTheFrontAndAreFreed) {
    AQV_AFF aff, other;
    aff.Init(1);
    other.Init(2);
    EXPECT_EQ(aff.AddLink(nullptr), 0);
    auto* first = new AQV_AFF_LINK;
    first->partner = &other;
    first->code = 2;
    auto* second = new AQV_AFF_LINK;
    second->code = 5;
    EXPECT_EQ(aff.AddLink(first), 1);
    EXPECT_EQ(aff.AddLink(second), 1);
    // Neither link goes in twice: the chain stays as it is (and is freed once).
    EXPECT_EQ(aff.AddLink(second), 0);
    // By now this link sits at the tail, so the search for duplicates has to cover the whole chain
    // and not just its head. Putting it in front again would make the two links point at each
    // other, and the chain would never end.
    EXPECT_EQ(aff.AddLink(first), 0);
    EXPECT_EQ(aff.links, second);
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(first->next, nullptr);
    EXPECT_TRUE(first->IsBoundingSide());
    EXPECT_FALSE(second->IsBoundingSide());
    aff.FreeContents();
    EXPECT_EQ(aff.links, nullptr);
}

TEST(AffRecord, AdjacentTagsCountInEitherDirection) {
    // The two ends of a block share no edge, nor does either with a face of another block.
    const miltest::Prism one = miltest::MakeBlockPrism();
    const miltest::Prism two = miltest::MakeBlockPrism();
    AQV_AFF_FACE a(one.cap0, 1), b(one.cap1, 2), c(two.cap0, 3);
    EXPECT_EQ(a.IsAdjacentTo(&b), 0);
    EXPECT_EQ(a.IsAdjacentTo(nullptr), 0);
    // The tag is stored on one of the two entries only, yet the queries below must answer 1 from
    // both sides. Adding it twice leaves a single tag.
    a.AddAdjacentTag(&one.cap1);
    a.AddAdjacentTag(&one.cap1);
    EXPECT_EQ(a.info->adjacentTags->num_entry(), 1);
    EXPECT_EQ(a.IsAdjacentTo(&b), 1);
    EXPECT_EQ(b.IsAdjacentTo(&a), 1);
    EXPECT_EQ(a.IsAdjacentTo(&c), 0);
    a.SetExcluded();
    EXPECT_EQ(a.IsExcluded(), 1);
}

TEST(AffRecord, FinishFaceInfoReversesBoundingFacesAcrossConcaveEdges) {
    // The L block: sides 2 and 3 meet at the concave inner corner, sides 3 and 4 at a convex one.
    const miltest::Prism l = miltest::MakeLBlock();
    // For the volume face the reverse flag follows the sense, being set for sense 0 only. For the
    // bounding faces it depends on the edge shared with the volume face, so their expected values
    // are the same in both passes.
    for (int sense : {0, 1}) {
        AQV_AFF aff;
        aff.Init(1);
        aff.SetSense(sense);
        AQV_AFF_FACE* volume = aff.AddFirstFace(l.sides[3], 1);
        AQV_AFF_FACE* concave = aff.AddSecondFace(l.sides[2], 5);
        AQV_AFF_FACE* convex = aff.AddSecondFace(l.sides[4], 5);
        AQV_AFF_FACE* apart = aff.AddSecondFace(l.sides[0], 5);
        // Comes after the sense and all the faces are set, since the flags are worked out from
        // both.
        aff.FinishFaceInfo();
        EXPECT_EQ(volume->IsReverse(), sense == 0 ? 1 : 0);
        EXPECT_EQ(volume->IsEndFace(), 1);
        EXPECT_EQ(volume->IsExtend(), 0);
        EXPECT_EQ(concave->IsReverse(), 1);
        EXPECT_EQ(convex->IsReverse(), 0);
        EXPECT_EQ(apart->IsReverse(), 0);
        for (AQV_AFF_FACE* e : {concave, convex, apart}) {
            EXPECT_EQ(e->IsExtend(), 1);
            EXPECT_EQ(e->IsEndFace(), 0);
        }
        // No adjacent tags were added by hand, so this adjacency comes from the faces of the block
        // itself.
        EXPECT_EQ(volume->IsAdjacentTo(concave), 1);
        EXPECT_EQ(volume->IsAdjacentTo(apart), 0);
        aff.FreeContents();
    }
}

TEST(AffRecord, FreeContentsDeletesTheSolidOnlyWhenSet) {
    const miltest::Prism block = miltest::MakeBlockPrism();
    AQV_AFF aff;
    aff.Init(1);
    aff.FreeContents();  // solid 0: nothing to delete
    // Preset to false so that the true expected below can only come from the query; the later
    // query then has to change it back to false.
    PK_LOGICAL_t is = PK_LOGICAL_false;
    ASSERT_EQ(PK_ENTITY_is(block.body, &is), PK_ERROR_no_errors);
    EXPECT_EQ(is, PK_LOGICAL_true);
    aff.SetSolid(&block.body);
    EXPECT_EQ(aff.solid, block.body);
    // Deletes the body and also resets solid to 0, so a further call would find nothing left to
    // delete.
    aff.FreeContents();
    ASSERT_EQ(PK_ENTITY_is(block.body, &is), PK_ERROR_no_errors);
    EXPECT_EQ(is, PK_LOGICAL_false);
    EXPECT_EQ(aff.solid, 0);
}

TEST(AffRecord, BoxOfTheFaceLists) {
    const miltest::Prism block = miltest::MakeBlockPrism();
    AQV_AFF aff;
    aff.Init(1);
    aff.AddFirstFace(block.cap0, 1);   // y = 0
    aff.AddSecondFace(block.cap1, 5);  // y = 4
    // With 0 the box covers the first list only, here the cap at y = 0; with 1 it takes in the
    // second list too and so reaches y = 4. The x extent of 10 is the full width of the block.
    const QVBox first = aff.GetBox(0);
    const QVBox both = aff.GetBox(1);
    EXPECT_NEAR(first.y_range().high(), 0.0, 1e-6);
    EXPECT_NEAR(both.y_range().high(), 4.0, 1e-6);
    EXPECT_NEAR(both.x_range().high() - both.x_range().low(), 10.0, 1e-6);
    aff.FreeContents();
    // A null record gives an empty box.
    EXPECT_TRUE(aqv_aff_box(nullptr, 1).empty());
}

}  // namespace
