// The mapping record, record collection from pocket features, record merging and the choices of
// feature type code, category, slot type and slot-alternative situation, on hand-made pocket
// features and records over the faces of an OCCT pocket part.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/PocketIdMarks.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"

using pockettest::Ints;
using pockettest::Items;
using pockettest::MakeChamferedRimPocket;
using pockettest::PocketPart;

namespace {

// The pipeline state and the id map are global, so they are reset on both sides of a test: before
// it, against what earlier tests left behind, and after it, so that id marks such as the one for
// pocket 702 do not reach later tests.
class PocketRecords : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMcPocketPipelineState();
        aqv_clear_global_id_map();
    }
    void TearDown() override {
        aqv_clear_global_id_map();
        ResetMcPocketPipelineState();
    }
};

// A pocket feature with recognizable face tags in every list (tags, not faces).
std::unique_ptr<QVMcPocketFeature> TaggedPocket(int kind) {
    // The tens digit of a tag names the list it came from, so an expected value such as {51, 61}
    // shows its source. Tags 51 and 21 stand in two lists each, which makes a missing duplicate
    // check visible, and 81 marks the corner edges.
    auto pocket = std::make_unique<QVMcPocketFeature>();
    pocket->SetKind(kind);
    pocket->SetFaceList1(Ints({11, 12}));
    pocket->SetFaceList2(Ints({21}));
    pocket->SetFaceList3(Ints({31}));
    pocket->SetFaceList4(Ints({41}));
    pocket->SetFaceList5(Ints({51}));
    pocket->SetFaceList6(Ints({61, 51}));
    pocket->SetFaceList7(Ints({71, 21}));
    pocket->SetFaceList9(Ints({91, 92}));
    pocket->SetCornerEdges(Ints({81}));
    pocket->SetAxis(QVVector(0, 0, -1));
    return pocket;
}

} // namespace

TEST_F(PocketRecords, FreshRecordHoldsNothingAndCollectsFacesOnceInCategoryOrder) {
    CMfgMcPocketInfo record;
    EXPECT_EQ(record.m_stepOpen, 1);
    EXPECT_EQ(record.m_subType, 2);
    EXPECT_EQ(record.m_pocket, nullptr);
    EXPECT_EQ(record.m_bottomBody, 0);
    record.m_csfFaces = Ints({1, 2});
    record.m_cefFaces = Ints({3, 1});
    record.m_bffFaces = Ints({4});
    record.m_tffFaces = Ints({5, 4});
    record.m_sffFaces = Ints({6});
    record.m_ssfFaces = Ints({7});
    // The output list starts with a face in it to show that collecting appends. The repeats 1 (in
    // the second list) and 4 (in the fourth) must not come out twice, and 7 must not come out at
    // all, since the SSF faces are not collected.
    AQVList<int> out = Ints({9});
    record.CollectFaces(out);
    EXPECT_EQ(Items(out), (std::vector<int>{9, 1, 2, 3, 4, 5, 6}));
}

TEST_F(PocketRecords, PocketKindDecidesEndTypeVolumeTypeAndEndFaceLists) {
    struct Case {
        int kind;
        // Matters for kind 7, which is read as blind when it has floors (end type 1, blind flag
        // set). Without floors it becomes a through record whose volume type hangs on the depth: 4
        // for a depth of 2.0, but 0 for a depth of 0.0.
        bool floors;     // list 4 kept (the CEFs)
        double auxValue; // the through depth
        int mapped, volume, end, corner, blind;
        // The order of the tags tells the source: end type 1 gives the floors {41} and the merged
        // end faces {51, 61}, while end type 3 gives list 5 and list 6 as they stand, {51} and
        // {61, 51}. End type 6 leaves both empty.
        std::vector<int> ids5, ids6;
    } cases[] = {
        {1, true, -1.0, 1, 1, 1, 0, 0, {41}, {51, 61}}, {2, true, -1.0, 1, 1, 3, 0, 0, {51}, {61, 51}},
        {3, true, -1.0, 1, 1, 3, 0, 0, {51}, {61, 51}}, {4, true, -1.0, 1, 2, 1, 0, 0, {41}, {51, 61}},
        {5, true, -1.0, 1, 1, 3, 1, 0, {51}, {61, 51}}, {7, true, 2.0, 1, 1, 1, 0, 1, {41}, {51, 61}},
        {7, false, 2.0, 1, 4, 3, 0, 0, {}, {}},         {7, false, 0.0, 1, 0, 3, 0, 0, {}, {}},
        {8, true, 3.0, 1, 1, 3, 0, 0, {51}, {61, 51}},  {9, true, -1.0, 1, 1, 6, 0, 0, {}, {}},
        {0, true, -1.0, 0, 0, 0, 0, 0, {}, {}},         {6, true, -1.0, 0, 0, 0, 0, 0, {}, {}},
        {10, true, -1.0, 0, 0, 0, 0, 0, {}, {}},
    };
    CMfgMcPocketMapper mapper;
    for (const Case& c : cases) {
        auto pocket = TaggedPocket(c.kind);
        if (!c.floors)
            pocket->SetFaceList4(AQVList<int>());
        pocket->SetAuxValue(c.auxValue);
        // Held by a plain pointer because SetPocketInfoTypes deletes a record whose kind it does
        // not map; a smart pointer here would delete it a second time.
        auto* record = new CMfgMcPocketInfo;
        // Filling comes first, since the typing step takes its end face lists from faces that have
        // been copied into the record or still stand in the pocket.
        mapper.FillPocketInfo(c.kind, pocket.get(), record);
        int blind = 0;
        const int mapped = mapper.SetPocketInfoTypes(c.kind, blind, pocket.get(), record);
        ASSERT_EQ(mapped, c.mapped) << "kind " << c.kind;
        if (!mapped)
            continue; // the mapper deleted the record
        EXPECT_EQ(record->m_volumeType, c.volume) << "kind " << c.kind << " floors " << c.floors;
        EXPECT_EQ(record->m_endType, c.end) << "kind " << c.kind;
        EXPECT_EQ(record->m_cornerSlot, c.corner) << "kind " << c.kind;
        EXPECT_EQ(blind, c.blind) << "kind " << c.kind;
        EXPECT_EQ(Items(record->m_faceIds5), c.ids5) << "kind " << c.kind;
        EXPECT_EQ(Items(record->m_faceIds6), c.ids6) << "kind " << c.kind;
        delete record;
    }
}

TEST_F(PocketRecords, FillingCopiesTheFaceCategoriesAxisDepthAndTeeFlag) {
    CMfgMcPocketMapper mapper;
    struct Case {
        // Kind 4 is the protrusion, and its axis is turned round: the pocket's (0, 0, -1) arrives
        // as +1 in z, while kinds 1 and 2 keep -1.
        int kind, hasDepth, idMark;
        double axisZ;
    } cases[] = {{1, 0, 0, -1.0}, {4, 0, 0, 1.0}, {2, 1, 1, -1.0}};
    for (const Case& c : cases) {
        auto pocket = TaggedPocket(c.kind);
        pocket->SetId(700 + c.kind);
        pocket->SetHasDepth(c.hasDepth);
        // The depth is set in all three cases, but it may reach the record only where the pocket
        // says it has one; otherwise the record keeps 0.
        pocket->SetDepth(4.5);
        // The tee flag is not a property of the pocket object. It is looked up through the global
        // mark under the pocket's id, here 702 for kind 2, so the id must be set before the record
        // is filled.
        if (c.idMark)
            aqv_set_pocket_id_mark(700 + c.kind, 1);
        CMfgMcPocketInfo record;
        mapper.FillPocketInfo(c.kind, pocket.get(), &record);
        EXPECT_EQ(Items(record.m_cefFaces), (std::vector<int>{41}));
        // Two lists joined without repeats: list 5 gives 51, then list 6 gives 61 and its second
        // 51 is dropped. The virtual sides are joined the same way, {21} with {71, 21} giving {21,
        // 71}.
        EXPECT_EQ(Items(record.m_sefFaces), (std::vector<int>{51, 61}));
        EXPECT_EQ(Items(record.m_csfFaces), (std::vector<int>{11, 12}));
        EXPECT_EQ(Items(record.m_ssfFaces), (std::vector<int>{31}));
        EXPECT_EQ(Items(record.m_vsfFaces), (std::vector<int>{21, 71}));
        EXPECT_EQ(Items(record.m_ninthFaces), (std::vector<int>{91, 92}));
        EXPECT_EQ(Items(record.m_eighthIds), (std::vector<int>{81}));
        EXPECT_EQ(record.m_axis[2], c.axisZ) << "kind " << c.kind;
        EXPECT_EQ(record.m_maxDepth, c.hasDepth ? 4.5 : 0.0);
        EXPECT_EQ(record.m_teeSlot, c.idMark);
        EXPECT_EQ(record.m_pocket, pocket.get());
        EXPECT_EQ(record.m_pocketKind, c.kind);
    }
}

TEST_F(PocketRecords, CollectionSkipsNullsAndUnmappedKindsAndKeepsNoRecordOfThem) {
    CMfgMcPocketMapper mapper;
    McPocketInfoList records;
    AQVList<QVMcPocketCluster*> none;
    mapper.CollectPocketInfos(none, records);
    EXPECT_EQ(records.GetCount(), 0);

    // Kind 6 and kind 0 pockets give no record; the C-axis pocket keeps its own depth and gets no
    // positions (no geometry is read for it).
    auto* cluster = new QVMcPocketCluster(QVVector(0, 0, 1));
    // The pockets are released from their smart pointers because the cluster takes them over; they
    // go when the clusters are deleted at the end.
    auto* six = TaggedPocket(6).release();
    auto* zero = TaggedPocket(0).release();
    auto* cAxis = TaggedPocket(2).release();
    cAxis->SetHasDepth(1);
    cAxis->SetDepth(3.0);
    cAxis->SetFaceList2(AQVList<int>()); // no virtual sides: the refinements read no geometry
    cAxis->SetFaceList7(AQVList<int>());
    AQVList<QVMcPocketFeature*> pockets;
    pockets.Add(six);
    // One null stands between pockets and another heads the cluster list, so a null must be
    // stepped over and must not end the collection.
    pockets.Add(nullptr);
    pockets.Add(zero);
    pockets.Add(cAxis);
    cluster->SetPockets(pockets);
    AQVList<QVMcPocketCluster*> clusters;
    clusters.Add(nullptr);
    clusters.Add(cluster);
    mapper.CollectPocketInfos(clusters, records);
    ASSERT_EQ(records.GetCount(), 1);
    EXPECT_EQ(records[0]->m_pocket, cAxis);
    EXPECT_EQ(records[0]->m_maxDepth, 3.0);
    EXPECT_EQ(records[0]->m_endType, 3);
    // The records point at pockets that belong to the clusters, so the records are deleted first.
    CMfgMcPocketMapper::DeletePocketInfos(records);
    // Takes the null entry out, leaving just the real cluster to be deleted.
    clusters.remove(0);
    aqv_mcpocket_delete_clusters(clusters);
}

TEST_F(PocketRecords, BlindPocketOnAPartGetsItsAxisDepthAndFloorVertexAsBottom) {
    const PocketPart part = MakeChamferedRimPocket();
    ASSERT_NE(part.body, 0);
    CMfgMcPocketMapper mapper;
    auto pocket = std::make_unique<QVMcPocketFeature>();
    pocket->SetKind(1);
    // List 1 becomes the record's side faces and list 4 its floor, as the filling test shows; list
    // 6 brings in the face at the open end.
    pocket->SetFaceList1(Ints(part.walls));
    pocket->SetFaceList4(Ints({part.floor}));
    pocket->SetFaceList6(Ints({part.top}));
    pocket->SetAxis(QVVector(0, 0, -1));
    auto* cluster = new QVMcPocketCluster(QVVector(0, 0, -1));
    AQVList<QVMcPocketFeature*> pockets;
    pockets.Add(pocket.release());
    cluster->SetPockets(pockets);
    AQVList<QVMcPocketCluster*> clusters;
    clusters.Add(cluster);
    McPocketInfoList records;
    mapper.CollectPocketInfos(clusters, records);
    ASSERT_EQ(records.GetCount(), 1);
    CMfgMcPocketInfo* r = records[0];
    EXPECT_EQ(r->m_endType, 1);
    EXPECT_EQ(r->m_volumeType, 1);
    EXPECT_NEAR(r->m_axis[2], -1.0, 1e-9);
    // The floor lies at z = 5 and the opening at z = 10, which gives the depth of 5. The pocket
    // has no depth of its own here, so the value has to come from the geometry.
    EXPECT_NEAR(r->m_maxDepth, 5.0, 1e-6);
    // The bottom position is a vertex of the floor, not the parameterizer's point.
    EXPECT_NEAR(r->m_bottomCentroid.z(), 5.0, 1e-9);
    // The floor's corners have x and y at 5 or 15. Any of the four is accepted, as the order of
    // the vertices is not part of what is tested, but a point inside the floor such as (10, 10)
    // fails.
    const double x = r->m_bottomCentroid.x(), y = r->m_bottomCentroid.y();
    EXPECT_TRUE((std::abs(x - 5) < 1e-9 || std::abs(x - 15) < 1e-9) &&
                (std::abs(y - 5) < 1e-9 || std::abs(y - 15) < 1e-9))
        << x << " " << y;
    CMfgMcPocketMapper::DeletePocketInfos(records);
    aqv_mcpocket_delete_clusters(clusters);
}

TEST_F(PocketRecords, RecordsMergeOnlyWithSharedFacesCoplanarFloorsAndOneVolumeType) {
    const PocketPart part = MakeChamferedRimPocket();
    ASSERT_NE(part.body, 0);
    CMfgMcPocketMapper mapper;
    // Returns a record the caller owns: the table below wraps it in smart pointers, while the list
    // after it is emptied with DeletePocketInfos.
    auto make = [&](std::vector<int> walls, int floor, int volume) {
        auto* r = new CMfgMcPocketInfo;
        r->m_csfFaces = Ints(walls);
        r->m_cefFaces = Ints({floor});
        r->m_volumeType = volume;
        return r;
    };
    const std::vector<int>& w = part.walls;
    ASSERT_EQ(w.size(), 4u);
    struct Case {
        const char* name;
        std::vector<int> wallsA, wallsB;
        // The floor of the first record is always the pocket's floor, so part.top in this column
        // gives two parallel planes at different heights. Such a pair must stay apart even though
        // w[1] is shared.
        int floorB, volumeB, canMerge;
    } cases[] = {
        {"shared wall, one floor", {w[0], w[1]}, {w[1], w[2]}, part.floor, 1, 1},
        {"no shared face", {w[0]}, {w[2]}, part.floor, 1, 0},
        {"parallel floors", {w[0], w[1]}, {w[1]}, part.top, 1, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CMfgMcPocketInfo> a(make(c.wallsA, part.floor, 1));
        std::unique_ptr<CMfgMcPocketInfo> b(make(c.wallsB, c.floorB, c.volumeB));
        EXPECT_EQ(mapper.CanMergePocketInfos(a.get(), b.get()), c.canMerge) << c.name;
    }
    EXPECT_EQ(mapper.CanMergePocketInfos(nullptr, nullptr), 0);

    // A single record is left alone; different volume types never merge.
    McPocketInfoList one;
    one.Add(make({w[0], w[1], w[2]}, part.floor, 1));
    // Serves as a marker: a merge that closes a ring empties this list, so finding the face still
    // there shows that the single record was not worked on.
    one[0]->m_ssfFaces = Ints({part.top});
    mapper.MergeClusterPocketInfos(one);
    ASSERT_EQ(one.GetCount(), 1);
    EXPECT_EQ(one[0]->m_ssfFaces.GetCount(), 1);
    // This record shares w[2] and the floor with the first, and together their walls would close
    // the ring. The volume type, 2 against 1, is all that keeps them apart.
    one.Add(make({w[2], w[3]}, part.floor, 2));
    mapper.MergeClusterPocketInfos(one);
    EXPECT_EQ(one.GetCount(), 2);
    CMfgMcPocketMapper::DeletePocketInfos(one);
}

// The gathering of mergeable records through the index of their bottom-blend and side faces
// against the scan of all candidates, on tables of records whose faces are drawn from small pools
// (so that many pairs share a face, some through both lists), of two volume types and with end
// faces on one surface or not: for every record as the one under way, the same group in the same
// order and the same candidates left.
TEST_F(PocketRecords, IndexedGatheringFindsTheScansGroup) {
    const PocketPart part = MakeChamferedRimPocket();
    ASSERT_NE(part.body, 0);
    // The floor is entered twice, so about half of the records get it. Two records with the same
    // entry have coplanar ends, while the floor, the top and a wall lie in three different planes.
    const std::vector<int> ends = {part.floor, part.floor, part.top, part.walls[0]};
    CMfgMcPocketMapper mapper;
    struct Case {
        const char* name;
        int count, pool; // records, and faces in each pool of bottom-blend and side faces
        bool nulls;
    };
    const Case cases[] = {
        {"few faces, many shared", 40, 6, false},
        {"many faces, few shared", 80, 200, false},
        {"with null records", 50, 12, true},
    };
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << c.name << " seed " << seed);
            // The seeds are fixed, so a failure reported for a seed and a record number comes back
            // with the same table on the next run.
            std::mt19937 rng(seed);
            // Owns the records. The lists below hold plain pointers and may be copied, thinned out
            // and dropped without freeing anything.
            std::vector<std::unique_ptr<CMfgMcPocketInfo>> owned;
            McPocketInfoList records;
            for (int i = 0; i < c.count; ++i) {
                if (c.nulls && rng() % 5 == 0) {
                    records.Add(nullptr);
                    continue;
                }
                auto r = std::make_unique<CMfgMcPocketInfo>();
                // Draws zero to two faces per list, and a face drawn twice counts once. The bases
                // 100000 and 200000 keep the two pools apart, so a bottom-blend tag can never
                // equal a side tag.
                for (unsigned k = rng() % 3; k > 0; --k)
                    r->m_bffFaces.AddUnique(100000 + static_cast<int>(rng() % static_cast<unsigned>(c.pool)));
                for (unsigned k = rng() % 3; k > 0; --k)
                    r->m_csfFaces.AddUnique(200000 + static_cast<int>(rng() % static_cast<unsigned>(c.pool)));
                r->m_cefFaces.Add(ends[rng() % ends.size()]);
                r->m_volumeType = 1 + static_cast<int>(rng() % 2);
                records.Add(r.get());
                owned.push_back(std::move(r));
            }
            for (int i = 0; i < records.GetCount(); ++i) {
                if (!records[i])
                    continue;
                // Gathering takes the records it finds out of the candidate list, so each way gets
                // a copy of its own and the full table stays whole for the next record.
                McPocketInfoList scanned = records;
                McPocketInfoList indexed = records;
                scanned.Remove(records[i]);
                indexed.Remove(records[i]);
                // Built anew over the full table for each record, then the record under way is
                // taken out, as was done with both candidate lists. If it stayed in the index, the
                // two ways would not start from the same candidates.
                McPocketMergeIndex index;
                ASSERT_TRUE(index.Build(records));
                index.Remove(records[i]);
                // The faces are copied into two empty records and gathering works on those.
                // Whatever it adds to them leaves the table untouched, and the two results can be
                // compared at the end.
                CMfgMcPocketInfo byScan, byIndex;
                mapper.CopyPocketInfoFaces(records[i], &byScan);
                mapper.CopyPocketInfoFaces(records[i], &byIndex);
                McPocketInfoList scanGroup, indexGroup;
                // Without an index the candidates are scanned; the call below differs only in the
                // index it is given.
                mapper.GatherMergeablePocketInfos(&byScan, scanned, scanGroup);
                mapper.GatherMergeablePocketInfos(&byIndex, indexed, indexGroup, &index);
                // The counts are asserted before the members are compared, so the loop never reads
                // past the end of the shorter list.
                ASSERT_EQ(indexGroup.GetCount(), scanGroup.GetCount()) << "record " << i;
                for (int g = 0; g < scanGroup.GetCount(); ++g)
                    EXPECT_EQ(indexGroup[g], scanGroup[g]) << "record " << i << ", member " << g;
                ASSERT_EQ(indexed.GetCount(), scanned.GetCount()) << "record " << i;
                for (int k = 0; k < scanned.GetCount(); ++k)
                    EXPECT_EQ(indexed[k], scanned[k]) << "record " << i << ", candidate " << k;
                // The faces the two seeds end up with must agree as well, since they decide which
                // further records can still join.
                EXPECT_EQ(byIndex.m_csfFaces.GetCount(), byScan.m_csfFaces.GetCount());
                EXPECT_EQ(byIndex.m_bffFaces.GetCount(), byScan.m_bffFaces.GetCount());
            }
        }
    }
    // A list that holds a record twice is not indexed.
    CMfgMcPocketInfo twice;
    twice.m_csfFaces.Add(7);
    McPocketInfoList doubled;
    doubled.Add(&twice);
    doubled.Add(&twice);
    McPocketMergeIndex index;
    // After the refusal the index must hold nothing, so a lookup of the record's own face 7 finds
    // no partners.
    EXPECT_FALSE(index.Build(doubled));
    EXPECT_TRUE(index.Sharing(twice).empty());
}

TEST_F(PocketRecords, MergedWallsThatCloseIntoARingBecomeOneRecord) {
    const PocketPart part = MakeChamferedRimPocket();
    ASSERT_NE(part.body, 0);
    const std::vector<int>& w = part.walls;
    CMfgMcPocketMapper mapper;
    auto* a = new CMfgMcPocketInfo;
    // The first record has three walls and the second has the last two, with w[2] in both. Neither
    // is closed by itself, but the union is the full ring of four.
    a->m_csfFaces = Ints({w[0], w[1], w[2]});
    a->m_cefFaces = Ints({part.floor});
    a->m_ssfFaces = Ints({part.top});
    a->m_volumeType = 1;
    auto* b = new CMfgMcPocketInfo;
    b->m_csfFaces = Ints({w[2], w[3]});
    b->m_cefFaces = Ints({part.floor});
    b->m_volumeType = 1;
    McPocketInfoList records;
    records.Add(a);
    records.Add(b);
    mapper.MergeClusterPocketInfos(records);
    ASSERT_EQ(records.GetCount(), 1);
    // The first record is the one that lives on with the joined faces, so its pointer stays valid;
    // the second leaves the list and must not be touched after the merge.
    EXPECT_EQ(records[0], a);
    // A closed ring has no open sides left, so the side face given to the first record has to be
    // gone.
    EXPECT_EQ(a->m_ssfFaces.GetCount(), 0);
    EXPECT_EQ(a->m_csfFaces.GetCount(), 4);
    EXPECT_EQ(a->m_ninthFaces.GetCount(), 4);
    EXPECT_EQ(a->m_eighthIds.GetCount(), 4);
    for (int wall : w)
        EXPECT_TRUE(a->m_ninthFaces.Find(wall)) << wall;
    // Each ring edge joins two consecutive ring faces.
    for (int i = 0; i < 4; ++i) {
        // Edge i lies between faces i and i + 1, and the modulo pairs the last face with the
        // first: edge 3 joins faces 3 and 0. The two lists are therefore of equal length and only
        // make sense together.
        const int edge = pockettest::SharedEdge(a->m_ninthFaces[i], a->m_ninthFaces[(i + 1) % 4]);
        EXPECT_EQ(a->m_eighthIds[i], edge);
    }
    // A new bottom profile sheet in the floor plane, each of its edges standing for a wall.
    ASSERT_NE(a->m_bottomBody, 0);
    QVTagList edges;
    QVBody(a->m_bottomBody).GetAllEdges(edges);
    EXPECT_EQ(edges.GetCount(), 4);
    for (int i = 0; i < edges.GetCount(); ++i)
        EXPECT_NEAR(GetEdgeStartPos(QVEdge(edges[i])).z(), 5.0, 1e-9);
    EXPECT_EQ(a->m_bottomEdgeFaceMap.GetCount(), 4);
    // Every sheet edge must lead to one of the merged walls; a face from outside the record here
    // would tie the profile to a wrong side.
    auto pos = a->m_bottomEdgeFaceMap.GetStartPosition();
    while (pos) {
        int edge = 0, face = 0;
        a->m_bottomEdgeFaceMap.GetNextAssoc(pos, edge, face);
        EXPECT_TRUE(a->m_csfFaces.Find(face)) << face;
    }
    // The merge made this sheet, so the test deletes the body by its tag while the record still
    // holds it.
    QVBody(a->m_bottomBody).DeleteBody();
    CMfgMcPocketMapper::DeletePocketInfos(records);
}

TEST_F(PocketRecords, RingEdgesOfConsecutiveFaces) {
    const PocketPart part = MakeChamferedRimPocket();
    ASSERT_NE(part.body, 0);
    const std::vector<int>& w = part.walls;
    AQVList<int> edges;
    // An empty list counts as success with no edges, which a caller must tell apart from the
    // failure below by the return value, as the edge list is empty both times.
    EXPECT_EQ(CMfgMcPocketMapper::CollectRingEdges(AQVList<int>(), edges), 1);
    EXPECT_EQ(edges.GetCount(), 0);
    // Opposite walls share no edge: the walk stops at the first such pair.
    int opposite = -1;
    // In a ring of four, w[0] meets two walls and misses one. The search relies on SharedEdge
    // giving 0 for that one, so the order of the walls does not matter.
    for (int i = 1; i < 4; ++i)
        if (pockettest::SharedEdge(w[0], w[i]) == 0)
            opposite = i;
    ASSERT_GT(opposite, 0);
    EXPECT_EQ(CMfgMcPocketMapper::CollectRingEdges(Ints({w[0], w[opposite]}), edges), 0);
    EXPECT_EQ(edges.GetCount(), 0);

    // The greedy walk from the floor visits every wall once and stops on the last.
    QVFace start(part.floor);
    AQVList<int> walk;
    // The start face is passed by reference and moved along by the walk: it goes in as the floor
    // and comes out as the last wall visited, so it cannot be reused as the floor afterwards.
    EXPECT_EQ(CMfgMcPocketMapper::WalkAdjacentFaces(start, Ints(w), walk), 0);
    EXPECT_EQ(walk.GetCount(), 4);
    for (int wall : w)
        EXPECT_TRUE(walk.Find(wall)) << wall;
    EXPECT_EQ(start.GetTag(), walk[3]);
    for (int i = 1; i < 4; ++i)
        EXPECT_NE(pockettest::SharedEdge(walk[i - 1], walk[i]), 0);
}

TEST_F(PocketRecords, TypeCodeFromVolumeTypeSidesAndFlags) {
    const PocketPart part = MakeChamferedRimPocket();
    ASSERT_NE(part.body, 0);
    const std::vector<int>& w = part.walls;
    struct Case {
        const char* name;
        // The columns are tried in a fixed rank. A protrusion gives 8 even with the other flags
        // set, and the c-axis flag gives 5 with or without side faces, where side faces alone
        // would give 6.
        int volume, end, ssf, cAxis, merged;
        // Read for the swept volume type 4: four walls that close into a ring give a pocket, code
        // 4, and three walls leave a side open and give code 6.
        std::vector<int> walls;
        int code;
    } cases[] = {
        {"protrusion", 2, 1, 1, 1, 1, {}, 8},
        {"plain depression", 1, 1, 0, 0, 0, {}, 4},
        {"depression with sides", 1, 1, 1, 0, 0, {}, 6},
        {"c-axis with sides", 1, 1, 1, 1, 0, {}, 5},
        {"c-axis without sides", 1, 1, 0, 1, 0, {}, 5},
        {"merged", 1, 3, 0, 0, 1, {}, 6},
        {"swept, closed ring of four", 4, 3, 0, 0, 0, {w[0], w[1], w[2], w[3]}, 4},
        {"swept, three walls", 4, 3, 0, 0, 0, {w[0], w[1], w[2]}, 6},
    };
    CMfgMcPocketMapper mapper;
    for (const Case& c : cases) {
        CMfgMcPocketInfo record;
        record.m_volumeType = c.volume;
        record.m_endType = c.end;
        if (c.ssf)
            record.m_ssfFaces = Ints({part.top});
        // The c-axis column is carried by the depth-known flag and the merged column, below, by
        // the built-from-faces flag; these are the fields the choice of code depends on.
        record.m_depthKnown = c.cAxis;
        record.m_builtFromFaces = c.merged;
        record.m_csfFaces = Ints(c.walls);
        // Starts at a value that is not a type code, so a call that sets nothing shows up as a
        // failure.
        int code = -1;
        mapper.ChooseFeatureTypeCode(&record, &code);
        EXPECT_EQ(code, c.code) << c.name;
    }
    int untouched = -1;
    mapper.ChooseFeatureTypeCode(nullptr, &untouched);
    EXPECT_EQ(untouched, -1);
}

TEST_F(PocketRecords, CategoryAndSlotTypeOfTheNewFeature) {
    const PocketPart part = MakeChamferedRimPocket();
    ASSERT_NE(part.body, 0);
    const std::vector<int>& w = part.walls;
    int opposite = -1;
    for (int i = 1; i < 4; ++i)
        if (pockettest::SharedEdge(w[0], w[i]) == 0)
            opposite = i;
    // With w[0] and the opposite wall ruled out, either remaining wall will do: index 2 if the
    // opposite one is 1, otherwise index 1.
    const int adjacent = opposite == 1 ? 2 : 1;
    struct Case {
        const char* name;
        int code, end, tee, corner, merged;
        // For a blind slot two sides count only if they meet in an edge, and one side is not
        // enough even in a merged record. For a through slot they have to lie on two surfaces, so
        // w[0] listed twice changes nothing.
        std::vector<int> ssf;
        int slotType; // -1: the factory's default
    } cases[] = {
        {"blind, two sides meeting", 6, 1, 0, 0, 0, {w[0], w[adjacent]}, 2},
        {"blind, two sides apart", 6, 1, 0, 0, 0, {w[0], w[opposite]}, -1},
        {"blind, three sides", 6, 1, 0, 0, 0, {w[0], w[1], w[2]}, 2},
        {"blind, one side", 6, 1, 0, 0, 1, {w[0]}, -1},
        {"through, tee over corner", 6, 3, 1, 1, 0, {}, 5},
        {"through, corner", 6, 3, 0, 1, 0, {}, 2},
        {"closed, merged", 6, 6, 0, 0, 1, {}, 2},
        {"through, two sides on two surfaces", 6, 3, 0, 0, 0, {w[0], w[opposite]}, 2},
        {"through, two sides on one surface", 6, 3, 0, 0, 0, {w[0], w[0]}, -1},
        {"pocket keeps its slot type", 4, 3, 1, 1, 1, {}, -1},
    };
    CMfgMcPocketMapper mapper;
    CMfgFeatureFactory factory;
    for (const Case& c : cases) {
        CMfgMcPocketInfo record;
        record.m_endType = c.end;
        record.m_teeSlot = c.tee;
        record.m_cornerSlot = c.corner;
        record.m_builtFromFaces = c.merged;
        record.m_ssfFaces = Ints(c.ssf);
        // A copy, since the mapper takes the code by address and the table is constant.
        int code = c.code;
        CMfgFeature* feature = factory.CreateFeature(code, nullptr);
        ASSERT_NE(feature, nullptr);
        auto* fresh = dynamic_cast<CMfgMillingFeature*>(feature);
        // Read before the mapper runs: the rows with -1 expect the slot type to stay as the
        // factory made it, whatever that value is.
        const int defaultType = fresh->GetSlotType();
        CMfgMillingFeature* milling = nullptr;
        mapper.SetCategoryAndSlotType(&record, &code, &feature, &milling);
        // The mapper must hand back the same object seen as a milling feature, not make another,
        // because only the one from the factory is deleted below.
        EXPECT_EQ(milling, fresh) << c.name;
        // The category is set for code 4 as well, although a feature with that code keeps its slot
        // type.
        EXPECT_EQ(feature->GetCategory(), 2) << c.name;
        EXPECT_EQ(milling->GetSlotType(), c.slotType < 0 ? defaultType : c.slotType) << c.name;
        delete feature;
    }
}

TEST_F(PocketRecords, SlotAlternativeSituationFromTheFaceGroups) {
    struct Case {
        // The last input is a negation: 1 means there are no perpendicular floor edges. With 0 no
        // state is given, even to the row whose counts otherwise fit state 4.
        int sides, k, m, n, ends, concave, planar, noPerpendicular, state;
    } cases[] = {
        {2, 2, 1, 1, 1, 0, 0, 1, 1}, // two wall surfaces, one side and one wall group
        {1, 2, 1, 1, 1, 0, 0, 1, 0}, // state 1 needs two sides
        {1, 3, 1, 1, 1, 0, 0, 1, 2}, // three wall surfaces with end faces
        {1, 3, 1, 1, 0, 0, 0, 1, 0}, // ... not without them
        {2, 1, 2, 1, 1, 0, 0, 1, 3}, // one wall surface
        {2, 1, 2, 1, 1, 1, 0, 1, 0}, // ... not with concave side blends
        {2, 2, 2, 2, 0, 0, 0, 1, 4}, // two side and two wall groups
        {2, 2, 2, 2, 0, 0, 1, 0, 0}, // perpendicular floor edges: no state, state 5 not tried
        {1, 1, 1, 3, 0, 0, 1, 1, 5}, // one planar face and one side group
        {1, 1, 2, 3, 0, 0, 1, 1, 0},
    };
    // The message prints the first four inputs. Rows that share them, such as the two starting 1,
    // 3, 1, 1, are told apart by the expected state.
    for (const Case& c : cases)
        EXPECT_EQ(CMfgMcPocketMapper::ChooseSlotAlternativeState(c.sides, c.k, c.m, c.n, c.ends, c.concave,
                                                                 c.planar, c.noPerpendicular),
                  c.state)
            << c.sides << " " << c.k << " " << c.m << " " << c.n;
}

TEST_F(PocketRecords, VirtualSidesWithinThePocketDepthBecomeWalls) {
    const PocketPart part = MakeChamferedRimPocket();
    ASSERT_NE(part.body, 0);
    int bottom = 0; // the block's bottom face, below the floor
    for (int f : part.faces) {
        int kind = 0, approx = 0;
        QVPosition point;
        QVUnitVector axis;
        double a = 0, b = 0;
        GetFaceSurfaceData(QVFace(f), kind, approx, point, axis, a, b);
        // The kind alone would also match other faces of the block, so the height of a point
        // inside the face settles it: the block's underside is at z = 0.
        if (kind == 0 && std::abs(GetFaceInnerPoint(QVFace(f)).z()) < 1e-9)
            bottom = f;
    }
    ASSERT_NE(bottom, 0);
    struct Case {
        // Measured from the bottom position at z = 5 against the axis: a depth of 5 reaches z = 10
        // and takes in the wall, while a depth of 2 ends at z = 7 and leaves the wall virtual.
        double depth;
        bool wallPromoted;
    } cases[] = {{5.0, true}, {2.0, false}};
    CMfgMcPocketMapper mapper;
    for (const Case& c : cases) {
        CMfgMcPocketInfo record;
        record.m_axis[2] = -1.0;
        record.m_bottomCentroid = QVPosition(5, 5, 5);
        record.m_maxDepth = c.depth;
        record.m_csfFaces = Ints({part.walls[1]});
        record.m_vsfFaces = Ints({part.walls[0], bottom});
        // The wall stands in both virtual lists, and a promotion has to take it out of both, or it
        // would count as a wall and as a virtual side at once.
        record.m_auxVirtualFaces = Ints({part.walls[0]});
        mapper.PromoteContainedVirtualSides(&record);
        EXPECT_EQ(record.m_csfFaces.Find(part.walls[0]) != 0, c.wallPromoted) << c.depth;
        EXPECT_EQ(record.m_vsfFaces.Find(part.walls[0]) != 0, !c.wallPromoted) << c.depth;
        EXPECT_EQ(record.m_auxVirtualFaces.Find(part.walls[0]) != 0, !c.wallPromoted) << c.depth;
        // At z = 0 the underside lies below the span for either depth, so it must remain virtual
        // in both cases.
        EXPECT_TRUE(record.m_vsfFaces.Find(bottom)) << c.depth;
        EXPECT_FALSE(record.m_csfFaces.Find(bottom)) << c.depth;
    }
}

TEST_F(PocketRecords, SweptProfilePositionsMoveOntoTheEndPlanesOnlyAlongTheDirection) {
    struct Case {
        const char* name;
        // The direction has to run from the top end plane to the bottom one. With the ends at -1
        // and 6, a direction of -1 moves the bottom from 0 to -1 and the top from 4 to 6; a
        // direction of +1 moves neither.
        double dz, bz, tz, az1, az2;
        double wantB, wantT;
    } cases[] = {
        {"end planes run against the direction", 1.0, 0.0, 4.0, -1.0, 6.0, 0.0, 4.0},
        {"end planes run along the direction", -1.0, 0.0, 4.0, -1.0, 6.0, -1.0, 6.0},
        {"already on the end planes", -1.0, -1.0, 6.0, -1.0, 6.0, -1.0, 6.0},
    };
    CMfgMcPocketMapper mapper;
    for (const Case& c : cases) {
        QVMcPocketFeature pocket;
        // The numbering is crossed: the second auxiliary vector is the end point for the bottom
        // and the first is the one for the top.
        pocket.SetAuxVector2(QVVector(3, 3, c.az1));
        pocket.SetAuxVector1(QVVector(3, 3, c.az2));
        CMfgMcPocketInfo record;
        record.m_bottomCentroid = QVPosition(0, 0, c.bz);
        record.m_topCentroid = QVPosition(0, 0, c.tz);
        mapper.AlignProfilePositions(QVVector(0, 0, c.dz), &pocket, &record);
        EXPECT_EQ(record.m_bottomCentroid.z(), c.wantB) << c.name;
        EXPECT_EQ(record.m_topCentroid.z(), c.wantT) << c.name;
        // The end points have x = 3, so this shows that a position moves along the direction onto
        // the plane and does not jump to the end point itself.
        EXPECT_EQ(record.m_bottomCentroid.x(), 0.0) << c.name;
    }
}

TEST_F(PocketRecords, ThroughAndSweptSheetsPlaceTheTopOneDepthAwayFromTheSheet) {
    const PocketPart part = MakeChamferedRimPocket();
    ASSERT_NE(part.body, 0);
    // The setters are expected to take the bottom position from the first face of the pocket's
    // body, so the same point is worked out here in advance.
    const QVPosition inner = GetFaceInnerPoint(QVBody(part.body).GetFirstFace());
    struct Case {
        const char* name;
        bool swept;
        int blind;
        // With the axis along +z and a depth of 3, the top lies 3 below the sheet for a through
        // pocket and 3 above it for a swept one; the blind flag turns the swept step round again.
        double sign; // of the depth step along the axis
    } cases[] = {{"through", false, 0, -1.0}, {"swept", true, 0, 1.0}, {"swept blind", true, 1, -1.0}};
    CMfgMcPocketMapper mapper;
    for (const Case& c : cases) {
        QVMcPocketFeature pocket;
        // The whole part stands in as the profile sheet, which saves making one; the record
        // receives the same tag and no copy of the body.
        pocket.GetBodyTagRef() = part.body;
        pocket.SetAuxValue(3.0);
        CMfgMcPocketInfo record;
        record.m_axis[2] = 1.0;
        int blind = c.blind;
        // End planes through the sheet's positions leave the swept positions where they are.
        pocket.SetAuxVector2(QVVector(inner.x(), inner.y(), inner.z()));
        pocket.SetAuxVector1(QVVector(inner.x(), inner.y(), inner.z() + c.sign * 3.0));
        if (c.swept) {
            mapper.SetSweptProfileSheet(blind, &pocket, &record);
        } else {
            mapper.SetThroughProfileSheet(blind, &pocket, &record);
        }
        EXPECT_EQ(record.m_bottomBody, part.body) << c.name;
        EXPECT_EQ(record.m_maxDepth, 3.0) << c.name;
        EXPECT_TRUE(record.m_bottomCentroid == inner) << c.name;
        EXPECT_NEAR(record.m_topCentroid.z(), inner.z() + c.sign * 3.0, 1e-9) << c.name;
        pocket.GetBodyTagRef() = 0; // the part is not the pocket's to delete
    }
}

namespace {

// A virtual record's depth is the extent of its floors' loops along its axis: on the filleted
// pocket (floor z = 5, floor fillets up to z = 6.5, rim z = 10) a floor with its floor fillets
// spans 1.5, whatever the walls reach; a flat floor alone spans nothing.
TEST(RecordPositionsTest, AVirtualRecordMeasuresTheLoopsOfItsFloors) {
    // The expected numbers are the same for both forms of the surfaces, so the measurement may not
    // depend on the faces being analytic.
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const PocketPart part = pockettest::MakeFilletedPocket(nurbs);
        ASSERT_NE(part.body, 0);
        AQVList<int> floor;
        floor.Add(part.floor);
        for (int b : part.blends) {
            const QVBox box = QVFace(b).GetBox();
            // The bounding box tells the floor fillets, from z = 5 to z = 6.5, from the other
            // blends of the part, which must stay out of the floor list.
            if (std::fabs(box.high().z() - 6.5) < 1e-6 && std::fabs(box.low().z() - 5.0) < 1e-6)
                floor.AddUnique(b);
        }
        // Without at least one fillet beside the floor the loops would be flat and the first
        // record would have nothing to measure.
        ASSERT_GT(floor.GetCount(), 1);
        CMfgMcPocketMapper mapper;
        auto makeRecord = [&](int virtualFlag, const AQVList<int>& cef) {
            auto record = std::make_unique<CMfgMcPocketInfo>();
            record->m_pocketKind = 1;
            record->m_endType = 3;
            record->m_volumeType = 1;
            record->m_axis[2] = -1.0;
            record->m_virtualBottom = virtualFlag;
            // The walls go into both records on purpose: they reach well above the floor fillets,
            // so a depth larger than 1.5 would mean that they had been measured too.
            record->m_csfFaces = Ints(part.walls);
            record->m_cefFaces = cef;
            return record;
        };
        auto virtualRecord = makeRecord(1, floor);
        ASSERT_EQ(mapper.SetRecordDepthAndPositions(virtualRecord.get()), 1);
        EXPECT_NEAR(virtualRecord->m_maxDepth, 1.5, 1e-6);
        // The axis points down, so the top position is the higher end of the loops: 6.5 - 5.0 =
        // 1.5.
        EXPECT_NEAR(virtualRecord->m_topCentroid.z(), 6.5, 1e-6);
        EXPECT_NEAR(virtualRecord->m_bottomCentroid.z(), 5.0, 1e-6);

        AQVList<int> flat;
        flat.Add(part.floor);
        auto flatRecord = makeRecord(1, flat);
        // The flat floor's loops all lie at z = 5, so there is no extent along the axis and the
        // call reports failure.
        EXPECT_EQ(mapper.SetRecordDepthAndPositions(flatRecord.get()), 0);
    }
}

} // namespace
