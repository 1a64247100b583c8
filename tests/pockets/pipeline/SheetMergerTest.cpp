// The sheet merger on face sets of a pocket part made with OCCT, and the copies of mergers, sheet
// models and cluster records: each copy owns what it copies or shares it with its source, so that
// destroying either leaves the other whole.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "pockets/pipeline/McPocketSheetMerger.h"
#include "pockets/pipeline/McPocketSheetModel.h"

using pockettest::Ints;
using pockettest::Items;

namespace {

// Only the loops of face a are walked, so b counts as a neighbour when it shares an edge with a.
// Block and SetUp rely on this to tell opposite sides from touching ones.
bool Adjacent(int a, int b) {
    QVTagList all;
    GetAdjacentFacesByLoop(QVFace(a), all, nullptr, nullptr);
    for (int i = 0; i < all.num_entry(); ++i)
        if (all[i] == b)
            return true;
    return false;
}

// The block's bottom and its four sides, s[0] opposite s[2].
struct BlockFaces {
    // Stays 0 when no outer face is clear of the top, which SetUp turns into a fatal failure.
    int bottom = 0;
    std::vector<int> sides;
};

// Sorts the part's faces by elimination: whatever is not the top, the floor, a pocket wall or a
// blend belongs to the outside of the block. Of those, the one that does not touch the top is the
// bottom and the rest are the sides, in the order of part.faces until the swap below.
BlockFaces Block(const pockettest::PocketPart& part) {
    std::vector<int> outer;
    for (int f : part.faces) {
        if (f == part.top || f == part.floor)
            continue;
        bool pocket = false;
        for (int w : part.walls)
            pocket = pocket || w == f;
        for (int b : part.blends)
            pocket = pocket || b == f;
        if (!pocket)
            outer.push_back(f);
    }
    BlockFaces block;
    for (int f : outer)
        if (!Adjacent(f, part.top))
            block.bottom = f;
    for (int f : outer)
        if (f != block.bottom)
            block.sides.push_back(f);
    // Brings the side opposite s[0] to index 2. If it stands at 1, it changes places with s[2],
    // and the next round then swaps index 2 with itself; if it stands at 3, the last round moves
    // it. The size test keeps the indexing in range when the count is not four, and SetUp reports
    // that case.
    for (size_t i = 1; block.sides.size() == 4 && i < 4; ++i)
        if (!Adjacent(block.sides[0], block.sides[i]))
            std::swap(block.sides[i], block.sides[2]);
    return block;
}

// The caller owns the result: a test either lists it in the fixture's sheets, which TearDown
// deletes, or hands it to a model or record as its base face set.
QVUtilSheetFeature* Sheet(std::vector<int> faces, int group) {
    auto* sheet = new QVUtilSheetFeature;
    sheet->SetFaces(Ints(faces));
    sheet->SetGroup(group);
    return sheet;
}

// Solvers built less solvers destroyed, so a test can see the moment the last holder lets go.
int g_liveSolvers = 0;

// Stands in for a registered solver and owns the group map it hands out. Run succeeds only with a
// face set and that very map, so a merger that paired the solver with a copied map would get 0.
class FakeSolver : public McPocketSheetSolver {
public:
    FakeSolver() { ++g_liveSolvers; }
    ~FakeSolver() override { --g_liveSolvers; }
    McPocketFaceGroupMap* Init(const QVBody& body, const AQVList<QVUtilSheetFeature*>&) override {
        AQVOrderedMap<int, int> groups;
        // A fixed entry that does not depend on the body or the list. Reading group 3 back for 7
        // shows that a map came from this solver and not from the merger's own grouping.
        groups.SetAt(7, 3);
        m_map = std::make_unique<McPocketFaceGroupMap>(body.GetTag(), groups);
        return m_map.get();
    }
    int Run(McPocketFaceGroupMap* map, QVUtilSheetFeature* sheet, const McPocketSheetMergeOptions&) override {
        return sheet && map == m_map.get() ? 1 : 0;
    }
    const AQVList<int>& GetTargetFaces() const override { return m_targets; }
    const AQVList<int>& GetAbsorbedFaces() const override { return m_absorbed; }
    std::unique_ptr<McPocketFaceGroupMap> m_map;
    AQVList<int> m_targets;
    AQVList<int> m_absorbed;
};

class SheetMerger : public ::testing::Test {
protected:
    void SetUp() override {
        // The pipeline state and the solver registration outlive a single test, so both are
        // cleared before and after each one; a solver left registered would change what solver
        // mode gives in the next test.
        ResetMcPocketPipelineState();
        RegisterMcPocketSheetSolver(nullptr);
        g_liveSolvers = 0;
        part = pockettest::MakeChamferedRimPocket();
        block = Block(part);
        // The tests index sides[0] to sides[3] and count on s[2] lying opposite s[0]. A fatal
        // failure here keeps the test body from running on a badly sorted block.
        ASSERT_NE(block.bottom, 0);
        ASSERT_EQ(block.sides.size(), 4u);
        ASSERT_FALSE(Adjacent(block.sides[0], block.sides[2]));
    }
    // Runs also when an ASSERT has ended the test body early, so face sets listed in sheets are
    // still freed. Mergers local to the body are gone by then.
    void TearDown() override {
        RegisterMcPocketSheetSolver(nullptr);
        ResetMcPocketPipelineState();
        for (QVUtilSheetFeature* s : sheets)
            delete s;
    }
    pockettest::PocketPart part;
    BlockFaces block;
    std::vector<QVUtilSheetFeature*> sheets;
};

} // namespace

TEST_F(SheetMerger, MergesTheNextGroupAcrossTheOuterBoundaryWithItsConnectedFaces) {
    const std::vector<int>& s = block.sides;
    QVUtilSheetFeature* current = Sheet({block.bottom}, 0);
    QVUtilSheetFeature* u = Sheet({s[0]}, 2);
    QVUtilSheetFeature* v = Sheet({s[1]}, 5);
    QVUtilSheetFeature* w = Sheet({s[2]}, 2);
    QVUtilSheetFeature* x = Sheet({s[3]}, INT_MAX);
    // The top does not touch the bottom, so this set can be reached only by way of a side, not
    // from the current set directly.
    QVUtilSheetFeature* y = Sheet({part.top}, 2);
    sheets = {current, u, v, w, x, y};
    AQVList<QVUtilSheetFeature*> list;
    for (QVUtilSheetFeature* sheet : sheets)
        list.Add(sheet);
    // A null entry in the list has to be passed over by Init.
    list.Add(nullptr);
    McPocketSheetMerger merger;
    McPocketFaceGroupMap* map = merger.Init(QVBody(part.body), list);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetGroup(QVFace(s[1])), 5);
    // The floor is in none of the face sets, and a face without a set reads as group -1.
    EXPECT_EQ(map->GetGroup(QVFace(part.floor)), -1);
    EXPECT_EQ(merger.Run(map, nullptr, merger.GetOptions()), 0);

    // The bottom, at group 0, touches sides at groups 2, 5, 2 and INT_MAX. The lowest of these, 2,
    // is the one merged, which takes s[0] and s[2] and, from them, the top.
    ASSERT_EQ(merger.Run(map, current, merger.GetOptions()), 1);
    // Group 5 and the largest group stay out; the top joins through its group-2 neighbours.
    std::vector<QVUtilSheetFeature*> adjacent;
    for (int i = 0; i < merger.GetAdjacent().GetCount(); ++i)
        adjacent.push_back(merger.GetAdjacent()[i]);
    EXPECT_EQ(adjacent, (std::vector<QVUtilSheetFeature*>{u, w, y}));
    ASSERT_EQ(merger.GetTargets().GetCount(), 1);
    EXPECT_EQ(merger.GetTargets()[0], u);
    // The first adjacent set becomes the target. Its list starts with the current set's face, then
    // its own, then those of the other sets in the order they were found.
    EXPECT_EQ(Items(u->GetFaces()), (std::vector<int>{block.bottom, s[0], s[2], part.top}));
    std::vector<QVUtilSheetFeature*> absorbed;
    for (int i = 0; i < merger.GetAbsorbed().GetCount(); ++i)
        absorbed.push_back(merger.GetAbsorbed()[i]);
    EXPECT_EQ(absorbed, (std::vector<QVUtilSheetFeature*>{current, w, y}));
    EXPECT_EQ(current->GetUsed(), 1);
    for (int f : {block.bottom, s[2], part.top})
        EXPECT_EQ(merger.GetFaceOwner(f), u) << f;
    EXPECT_EQ(map->GetGroup(QVFace(block.bottom)), 2); // moved into the target's group
    EXPECT_EQ(map->GetGroup(QVFace(s[3])), INT_MAX);   // absorbed and other faces keep theirs

    // A face set whose neighbours all lie below its group finds nothing and stays unused.
    EXPECT_EQ(merger.Run(map, v, merger.GetOptions()), 0);
    // After the first merge s[1], at group 5, has only group 2 around it: the bottom, the top,
    // s[0] and s[2]. The set at INT_MAX lies on the opposite side and does not touch it.
    EXPECT_EQ(v->GetUsed(), 0);
    // The lists held three entries each after the first run, so a run that finds nothing must
    // still empty them.
    EXPECT_EQ(merger.GetAdjacent().GetCount(), 0);
    EXPECT_EQ(merger.GetAbsorbed().GetCount(), 0);
}

TEST_F(SheetMerger, ACopiedMergerOwnsItsGroupMapOrSharesTheSolver) {
    sheets = {Sheet({block.bottom}, 0), Sheet({block.sides[0]}, 1)};
    AQVList<QVUtilSheetFeature*> list;
    for (QVUtilSheetFeature* sheet : sheets)
        list.Add(sheet);
    // On the heap, so that it can be destroyed while the copy is still in use.
    auto* source = new McPocketSheetMerger;
    McPocketFaceGroupMap* map = source->Init(QVBody(part.body), list);
    McPocketSheetMerger copy(*source);
    ASSERT_NE(copy.GetGroupMap(), nullptr);
    EXPECT_NE(copy.GetGroupMap(), map);
    delete source;
    EXPECT_EQ(copy.GetGroupMap()->GetGroup(QVFace(block.sides[0])), 1);
    EXPECT_EQ(copy.GetGroupMap()->GetBodyTag(), part.body);
    // Face owners are copied as pointers to the same face sets; a merger does not duplicate the
    // sets themselves.
    EXPECT_EQ(copy.GetFaceOwner(block.bottom), sheets[0]);
    McPocketSheetMerger assigned;
    assigned = copy;
    McPocketSheetMerger& same = assigned;  // self-assignment through an alias, as the compiler accepts it
    // An assignment that dropped its own map before copying the source's would lose it here; the
    // Run below needs that map intact.
    assigned = same;
    EXPECT_NE(assigned.GetGroupMap(), copy.GetGroupMap());
    EXPECT_EQ(assigned.Run(assigned.GetGroupMap(), sheets[0], assigned.GetOptions()), 1);

    // Solver mode without a solver: no group map, only the owners.
    McPocketSheetMerger bare;
    bare.SetOwnMode(0);
    EXPECT_EQ(bare.Init(QVBody(part.body), list), nullptr);
    EXPECT_EQ(bare.GetFaceOwner(block.sides[0]), sheets[1]);

    RegisterMcPocketSheetSolver([] { return std::make_unique<FakeSolver>(); });
    auto* solved = new McPocketSheetMerger;
    solved->SetOwnMode(0);
    McPocketFaceGroupMap* solverMap = solved->Init(QVBody(part.body), list);
    ASSERT_NE(solverMap, nullptr);
    EXPECT_EQ(g_liveSolvers, 1);
    {
        // The inner scope ends the copy's life before the final count, which must then fall from 1
        // to 0.
        McPocketSheetMerger shared(*solved);
        EXPECT_EQ(shared.GetSolver(), solved->GetSolver());
        EXPECT_EQ(shared.GetGroupMap(), solverMap);
        delete solved;
        EXPECT_EQ(g_liveSolvers, 1); // the copy still holds it
        EXPECT_EQ(shared.Run(shared.GetGroupMap(), sheets[0], shared.GetOptions()), 1);
        EXPECT_EQ(shared.GetGroupMap()->GetGroup(QVFace(7)), 3);
    }
    EXPECT_EQ(g_liveSolvers, 0);
}

TEST_F(SheetMerger, CopiedSheetModelsShareTheBodyAndOwnTheirBaseFaceSet) {
    // A copy of the part's body, because the sheet model deletes its body along with the last
    // holder and the fixture's part has to survive.
    const QVBody sheetBody = QVBody(part.body).Copy();
    ASSERT_FALSE(sheetBody.IsNull());
    const int tag = sheetBody.GetTag();
    {
        McPocketSheetModel empty; // destroying it touches nothing
    }
    auto* model = new McPocketSheetModel;
    model->SetBody(sheetBody);
    model->m_baseSheet = Sheet({1, 2}, 4);
    model->m_faceMaps[2].SetAt(5, 6);
    model->m_faceIds.Add(9);
    auto* copy = new McPocketSheetModel(*model);
    EXPECT_EQ(copy->GetBody().GetTag(), tag);
    EXPECT_EQ(copy->GetBodyHolders(), 2);
    ASSERT_NE(copy->m_baseSheet, nullptr);
    EXPECT_NE(copy->m_baseSheet, model->m_baseSheet);
    EXPECT_EQ(copy->m_baseSheet->GetGroup(), 4);
    EXPECT_EQ(copy->m_faceMaps[2].GetCount(), 1);
    // The face maps are carried over to the copy, but the face id list starts empty.
    EXPECT_EQ(copy->m_faceIds.GetCount(), 0);
    delete model;
    // The body outlives the first model because the copy still holds it; only deleting the second
    // holder removes the entity, as the next check shows.
    EXPECT_EQ(modelops::IsEntity(tag), 1);
    delete copy;
    EXPECT_EQ(modelops::IsEntity(tag), 0);

    // A cluster record's copy has its own model and merger.
    const QVBody second = QVBody(part.body).Copy();
    auto* info = new McPocketClusterInfo;
    info->m_sheetModel = new McPocketSheetModel;
    info->m_sheetModel->SetBody(second);
    info->m_merger = new McPocketSheetMerger;
    auto* infoCopy = new McPocketClusterInfo(*info);
    EXPECT_NE(infoCopy->m_sheetModel, info->m_sheetModel);
    EXPECT_NE(infoCopy->m_merger, info->m_merger);
    delete info;
    EXPECT_EQ(modelops::IsEntity(second.GetTag()), 1);
    delete infoCopy;
    EXPECT_EQ(modelops::IsEntity(second.GetTag()), 0);

    McPocketClusterInfo2 record;
    record.m_baseSheet = Sheet({3}, 1);
    record.m_merger = new McPocketSheetMerger;
    record.m_sheets.Add(nullptr);
    McPocketClusterInfo2 copied(record);
    EXPECT_NE(copied.m_baseSheet, record.m_baseSheet);
    EXPECT_NE(copied.m_merger, record.m_merger);
    EXPECT_EQ(copied.m_sheets.GetCount(), 0);
    McPocketClusterInfo2 target;
    target.m_sheets.Add(nullptr);
    target = record;
    EXPECT_EQ(target.m_sheets.GetCount(), 1); // lists stay as they were
    EXPECT_EQ(target.m_baseSheet->GetFaces()[0], 3);
}

TEST_F(SheetMerger, ReachabilityFollowsTheRelationMapWithinTheCluster) {
    QVMcPocketFeature a, b, c, outside;
    QVMcPocketCluster cluster(QVVector(0, 0, 1));
    AQVList<QVMcPocketFeature*> features;
    features.Add(&a);
    features.Add(&b);
    features.Add(&c);
    cluster.SetPockets(features);
    auto& relations = cluster.GetAdjacency();
    auto* fromA = new AQVList<QVMcPocketFeature*>;
    fromA->Add(&b);
    auto* fromB = new AQVList<QVMcPocketFeature*>;
    fromB->Add(&a); // a cycle
    fromB->Add(&outside);
    relations.SetAt(&a, fromA);
    relations.SetAt(&b, fromB);
    McPocketClusterInfo info;
    EXPECT_EQ(info.IsReachable(&a, &b), 0); // no cluster
    info.m_cluster = &cluster;
    struct Case {
        QVMcPocketFeature* from;
        QVMcPocketFeature* to;
        int expected;
    };
    // The path from a to b and back must not loop for ever. c is in the cluster but has no
    // relations either way, and outside is listed under b yet is no pocket of the cluster, so
    // neither can be reached.
    for (const Case k : {Case{&a, &b, 1}, Case{&b, &a, 1}, Case{&a, &a, 1}, Case{&a, &c, 0},
                         Case{&c, &a, 0}, Case{&a, &outside, 0}, Case{nullptr, &a, 0}}) {
        EXPECT_EQ(info.IsReachable(k.from, k.to), k.expected);
    }
    info.m_cluster = nullptr;
}

TEST_F(SheetMerger, NeighboursAtTheSameGroupAreTakenAndUsedOnesNever) {
    const std::vector<int>& s = block.sides;
    struct Case {
        const char* name;
        int neighbourGroup;
        int neighbourUsed;
        int result;
    };
    // The current set is at group 3, so the neighbours stand level with it, above it but already
    // used, or below it. Only the first case merges.
    for (const Case c : {Case{"only the same group", 3, 0, 1}, Case{"every neighbour used", 4, 1, 0},
                         Case{"a lower group only", 1, 0, 0}}) {
        QVUtilSheetFeature current;
        current.SetFaces(Ints({block.bottom}));
        current.SetGroup(3);
        // Sized once and never grown, since the list keeps pointers to the elements.
        std::vector<QVUtilSheetFeature> around(4);
        AQVList<QVUtilSheetFeature*> list;
        list.Add(&current);
        for (size_t i = 0; i < 4; ++i) {
            around[i].SetFaces(Ints({s[i]}));
            around[i].SetGroup(c.neighbourGroup);
            around[i].SetUsed(c.neighbourUsed);
            list.Add(&around[i]);
        }
        McPocketSheetMerger merger;
        McPocketFaceGroupMap* map = merger.Init(QVBody(part.body), list);
        EXPECT_EQ(merger.Run(map, &current, merger.GetOptions()), c.result) << c.name;
        EXPECT_EQ(current.GetUsed(), c.result) << c.name;
        // At group g the flood also reaches the current face set's own faces.
        EXPECT_EQ(merger.GetAdjacent().GetCount(), c.result ? 5 : 0) << c.name;
        if (c.result) {
            EXPECT_EQ(merger.GetAdjacent()[4], &current) << c.name;
            EXPECT_EQ(merger.GetTargets()[0], &around[0]) << c.name;
            // Its own side, the bottom and the other three sides make five faces.
            EXPECT_EQ(around[0].GetFaces().GetCount(), 5) << c.name;
            EXPECT_EQ(merger.GetAbsorbed().GetCount(), 4) << c.name; // the current one and three others
        } else {
            // A run that finds nothing changes neither side: the neighbour keeps its single face
            // and the bottom stays in group 3.
            EXPECT_EQ(around[0].GetFaces().GetCount(), 1) << c.name;
            EXPECT_EQ(map->GetGroup(QVFace(block.bottom)), 3) << c.name;
        }
    }
}
