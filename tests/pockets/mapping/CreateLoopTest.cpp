// The create loop and the whole-list passes on hand-made records: which records keep a feature,
// the overlap filter, the turn-over of through features, the profile positions of swept records,
// the chain acceptance and the step pass's direction groups and replacements.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"

using pockettest::Ints;
using pockettest::Items;

namespace {

class CreateLoop : public ::testing::Test {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

CMfgMcPocketInfo* Record(int kind, int volume, int end, double depth) {
    auto* r = new CMfgMcPocketInfo;
    r->m_pocketKind = kind;
    r->m_volumeType = volume;
    r->m_endType = end;
    r->m_maxDepth = depth;
    r->m_axis[2] = 1.0;
    return r;
}

CMfgMillingFeature* Milling(int code, double z) {
    CMfgFeatureFactory factory;
    auto* feature = dynamic_cast<CMfgMillingFeature*>(factory.CreateFeature(code, nullptr));
    const double axis[3] = {0.0, 0.0, z};
    feature->SetAxis(axis);
    return feature;
}

void DeleteAll(CMfgPtrList& features) {
    for (auto pos = features.GetHeadPosition(); pos;)
        delete static_cast<CMfgFeature*>(features.GetNext(pos));
    features.RemoveAll();
}

} // namespace

TEST_F(CreateLoop, RecordsWithoutDepthLoseTheirFeatureUnlessClosed) {
    CMfgMcPocketMapper mapper;
    McPocketInfoList records;
    CMfgMcPocketInfo* deep = Record(1, 1, 1, 5.0);
    CMfgMcPocketInfo* flatBoss = Record(4, 2, 1, 0.0);
    CMfgMcPocketInfo* closed = Record(9, 1, 6, 0.0);
    records.Add(Record(1, 1, 1, 0.0));
    records.Add(deep);
    records.Add(nullptr);
    records.Add(Record(1, 1, 1, 1e-9));
    records.Add(flatBoss);
    records.Add(closed);
    CMfgPtrList features;
    ASSERT_EQ(mapper.CreateFeatures(records, features), 1);
    // The refused records were deleted by the loop; the kept ones belong to the record map.
    EXPECT_EQ(records.GetCount(), 0);
    ASSERT_EQ(features.GetCount(), 3);
    std::vector<int> types;
    for (auto pos = features.GetHeadPosition(); pos;)
        types.push_back(static_cast<CMfgFeature*>(features.GetNext(pos))->GetType());
    EXPECT_EQ(types, (std::vector<int>{4, 8, 4}));
    EXPECT_EQ(mapper.GetRecordMap().GetCount(), 3);
    CMfgMcPocketInfo* held = nullptr;
    EXPECT_TRUE(mapper.GetRecordMap().Lookup(
        static_cast<CMfgFeature*>(features.GetAt(features.GetHeadPosition())), held));
    EXPECT_EQ(held, deep);
    DeleteAll(features);

    McPocketInfoList empty;
    EXPECT_EQ(mapper.CreateFeatures(empty, features), 0);
}

TEST_F(CreateLoop, SlotLikeRecordsOverlappingMarkedOnesAreDroppedOnce) {
    CMfgMcPocketMapper mapper;
    McPocketInfoList records;
    CMfgMcPocketInfo* slotLike = Record(2, 1, 3, 1.0);
    slotLike->m_csfFaces = Ints({1, 2});
    CMfgMcPocketInfo* clear = Record(2, 1, 3, 1.0);
    clear->m_csfFaces = Ints({9});
    CMfgMcPocketInfo* markedA = Record(1, 1, 1, 1.0);
    markedA->m_pocketIntE = 1;
    markedA->m_csfFaces = Ints({1});
    CMfgMcPocketInfo* markedB = Record(3, 1, 3, 1.0);
    markedB->m_pocketIntE = 1;
    markedB->m_sffFaces = Ints({2});
    // A marked record of kind 2 without SSFs counts as slot-like only.
    CMfgMcPocketInfo* markedSlot = Record(2, 1, 3, 1.0);
    markedSlot->m_pocketIntE = 1;
    markedSlot->m_csfFaces = Ints({9});
    for (CMfgMcPocketInfo* r : {slotLike, clear, markedA, markedB, markedSlot})
        records.Add(r);

    McPocketInfoList slots, marked;
    mapper.SplitOverlapCandidates(records, slots, marked);
    EXPECT_EQ(slots.GetCount(), 3);
    EXPECT_EQ(marked.GetCount(), 2);

    mapper.DropOverlappedRecords(records);
    ASSERT_EQ(records.GetCount(), 4);
    EXPECT_FALSE(records.Find(slotLike));
    EXPECT_TRUE(records.Find(clear));
    EXPECT_TRUE(records.Find(markedSlot));
    CMfgMcPocketMapper::DeletePocketInfos(records);
}

TEST_F(CreateLoop, ThroughFeatureWithOnlyBottomBlendsIsTurnedOver) {
    CMfgMcPocketMapper mapper;
    std::unique_ptr<CMfgMillingFeature> onlyBottom(Milling(4, 1.0));
    onlyBottom->SetBFFs(Ints({7}));
    onlyBottom->SetFaceIds5(Ints({5}));
    onlyBottom->SetFaceIds6(Ints({6}));
    onlyBottom->SetTopProfileSheet(11);
    onlyBottom->SetBottomProfileSheet(12);
    onlyBottom->SetDraftAngle(0.25);
    mapper.FlipThroughFeature(onlyBottom.get());
    double dir[3];
    onlyBottom->GetDirection(dir);
    EXPECT_EQ(dir[2], -1.0);
    EXPECT_EQ(onlyBottom->GetTopProfileSheet(), 12);
    EXPECT_EQ(onlyBottom->GetBottomProfileSheet(), 11);
    AQVList<int> tff, bff, ids5, ids6;
    onlyBottom->GetTFFs(tff);
    onlyBottom->GetBFFs(bff);
    onlyBottom->GetFaceIds5(ids5);
    onlyBottom->GetFaceIds6(ids6);
    EXPECT_EQ(Items(tff), (std::vector<int>{7}));
    EXPECT_EQ(bff.GetCount(), 0);
    EXPECT_EQ(Items(ids5), (std::vector<int>{6}));
    EXPECT_EQ(Items(ids6), (std::vector<int>{5}));
    EXPECT_EQ(onlyBottom->GetDraftAngle(), -0.25);
    onlyBottom->SetTopProfileSheet(0); // the tags name no bodies
    onlyBottom->SetBottomProfileSheet(0);

    std::unique_ptr<CMfgMillingFeature> withTop(Milling(4, 1.0));
    withTop->SetBFFs(Ints({7}));
    withTop->SetTFFs(Ints({8}));
    withTop->SetTopProfileSheet(11);
    mapper.FlipThroughFeature(withTop.get());
    withTop->GetDirection(dir);
    EXPECT_EQ(dir[2], 1.0);
    EXPECT_EQ(withTop->GetTopProfileSheet(), 11);
    withTop->SetTopProfileSheet(0);
}

TEST_F(CreateLoop, SweptProfilePositionsAgainstTheAxisAreSwapped) {
    CMfgMcPocketMapper mapper;
    CMfgMcPocketInfo along;
    along.m_axis[2] = 1.0;
    along.m_topCentroid = QVPosition(0, 0, 0);
    along.m_bottomCentroid = QVPosition(0, 0, 4);
    EXPECT_EQ(mapper.ProfilePositionsAlongAxis(&along), 1);
    EXPECT_EQ(along.m_bottomCentroid.z(), 4.0);

    CMfgMcPocketInfo against;
    against.m_axis[2] = 1.0;
    against.m_topCentroid = QVPosition(0, 0, 4);
    against.m_bottomCentroid = QVPosition(0, 0, 0);
    EXPECT_EQ(mapper.ProfilePositionsAlongAxis(&against), 0);
    EXPECT_EQ(against.m_bottomCentroid.z(), 4.0);
    EXPECT_EQ(against.m_topCentroid.z(), 0.0);
}

TEST_F(CreateLoop, ChainAcceptanceNeedsDepthUnlessFlaggedBossOrMillTurnFlat) {
    struct Case {
        const char* name;
        int code;
        double depth;
        int openSlotFlag, millTurnFlat, accepted;
    } cases[] = {
        {"pocket with depth", 4, 2.0, 0, 0, 1},
        {"pocket without depth", 4, 0.0, 0, 0, 0},
        {"pocket below the threshold", 4, 5e-9, 0, 0, 0},
        {"boss without depth", 8, 0.0, 0, 0, 1},
        {"mill-turn flat", 4, 0.0, 0, 1, 1},
        // The depth flag refuses a feature while "Open Slots With Islands" is off (the default).
        {"depth flag", 4, 2.0, 1, 0, 0},
    };
    CMfgMcPocketMapper mapper;
    for (const Case& c : cases) {
        std::unique_ptr<CMfgMillingFeature> f(Milling(c.code, 1.0));
        f->SetMaxDepth(c.depth);
        f->SetOpenSlotWithIslands(c.openSlotFlag);
        f->SetMillTurnFlat(c.millTurnFlat);
        EXPECT_EQ(mapper.AcceptFeatureChain(f.get(), 1), c.accepted) << c.name;
    }
    EXPECT_EQ(mapper.AcceptFeatureChain(nullptr, 1), 0);

    // A refused head is accepted through a chained alternative, but only for the whole chain.
    std::unique_ptr<CMfgMillingFeature> head(Milling(4, 1.0));
    CMfgMillingFeature* alternative = Milling(4, 1.0);
    alternative->SetMaxDepth(3.0);
    head->SetNextFeature(alternative);
    EXPECT_EQ(mapper.AcceptFeatureChain(head.get(), 1), 1);
    EXPECT_EQ(mapper.AcceptFeatureChain(head.get(), 0), 0);
    head->SetNextFeature(nullptr);
    delete alternative;
}

TEST_F(CreateLoop, GroupMembersSplitByDirection) {
    CMfgMcPocketMapper mapper;
    struct Case {
        std::vector<double> z;
        int kind;
        int first;
    } cases[] = {
        {{1, 1}, 1, 2},
        {{1, -1}, 2, 1}, // opposite directions are two
        {{1, -1, 1}, 2, 2},
        {{1, 0.5, -1}, 2, 2}, // 0.5 runs the same way once normalized
    };
    for (const Case& c : cases) {
        CMfgPtrList group, a, b;
        for (double z : c.z)
            group.AddTail(Milling(4, z));
        EXPECT_EQ(mapper.SplitMembersByDirection(group, a, b), c.kind);
        EXPECT_EQ(a.GetCount(), c.first);
        DeleteAll(group);
    }
    // A third direction stops at once.
    CMfgPtrList group, a, b;
    group.AddTail(Milling(4, 1.0));
    group.AddTail(Milling(4, -1.0));
    CMfgFeatureFactory factory;
    auto* sideways = dynamic_cast<CMfgMillingFeature*>(factory.CreateFeature(4, nullptr));
    const double x[3] = {1.0, 0.0, 0.0};
    sideways->SetAxis(x);
    group.AddTail(sideways);
    EXPECT_EQ(mapper.SplitMembersByDirection(group, a, b), 3);
    DeleteAll(group);
}

TEST_F(CreateLoop, InnerGroupIsTheOneWhoseEndsHoldTheOtherRings) {
    CMfgMcPocketMapper mapper;
    auto make = [](std::vector<int> ring, std::vector<int> ends, std::vector<int> floors) {
        auto* r = new CMfgMcPocketInfo;
        r->m_ninthFaces = Ints(ring);
        r->m_sefFaces = Ints(ends);
        r->m_bffFaces = Ints(floors);
        return r;
    };
    struct Case {
        const char* name;
        std::vector<int> ringA, endsA, floorsA, ringB, endsB, floorsB;
        int side;
    } cases[] = {
        {"B inside A", {1, 2}, {10}, {}, {3, 4}, {1}, {}, 1},
        {"A inside B", {1, 2}, {3}, {}, {3, 4}, {20}, {}, 2},
        {"apart", {1, 2}, {10}, {}, {3, 4}, {20}, {}, 0},
        {"both, A's ring meets B's floor", {1, 2}, {3}, {}, {3, 4}, {1}, {2}, 2},
        {"both, B's ring meets A's floor", {1, 2}, {3}, {4}, {3, 4}, {1}, {}, 1},
        {"both, undecided", {1, 2}, {3}, {}, {3, 4}, {1}, {}, 0},
    };
    for (const Case& c : cases) {
        McPocketInfoList a, b;
        a.Add(make(c.ringA, c.endsA, c.floorsA));
        b.Add(make(c.ringB, c.endsB, c.floorsB));
        EXPECT_EQ(mapper.ChooseInnerGroup(a, b), c.side) << c.name;
        CMfgMcPocketMapper::DeletePocketInfos(a);
        CMfgMcPocketMapper::DeletePocketInfos(b);
    }
}

TEST_F(CreateLoop, AReplacedFeatureLeavesTheListAndIsDeleted) {
    CMfgMcPocketMapper mapper;
    CMfgMillingFeature* old = Milling(4, 1.0);
    CMfgMillingFeature* kept = Milling(4, 1.0);
    CMfgMillingFeature* replacement = Milling(4, 1.0);
    CMfgPtrList features;
    features.AddTail(old);
    features.AddTail(kept);
    mapper.GetReplacementMap().SetAt(old, replacement);
    mapper.ApplyReplacements(features);
    ASSERT_EQ(features.GetCount(), 2);
    EXPECT_EQ(features.GetAt(features.GetHeadPosition()), replacement);
    EXPECT_EQ(mapper.GetReplacementMap().GetCount(), 0);
    EXPECT_EQ(CMfgFeature::IsLiveFeature(old), 0);
    DeleteAll(features);

    // Chained features without both profile sheets are dropped from the chain.
    std::unique_ptr<CMfgMillingFeature> head(Milling(6, 1.0));
    CMfgMillingFeature* sheetless = Milling(4, 1.0);
    CMfgMillingFeature* sheeted = Milling(4, 1.0);
    sheeted->SetTopProfileSheet(1);
    sheeted->SetBottomProfileSheet(2);
    head->SetNextFeature(sheetless);
    sheetless->SetNextFeature(sheeted);
    mapper.DropSheetlessChainFeatures(head.get());
    CMfgFeature* next = nullptr;
    head->GetNextFeature(next);
    EXPECT_EQ(next, sheeted);
    EXPECT_EQ(CMfgFeature::IsLiveFeature(sheetless), 0);
    sheeted->SetTopProfileSheet(0); // the tags name no bodies
    sheeted->SetBottomProfileSheet(0);
    head->SetNextFeature(nullptr);
    delete sheeted;
}

TEST_F(CreateLoop, ASheetTakenFromThePocketBelongsToTheFeatureAlone) {
    // The recognizer's sheet is kept as a kernel copy: the feature holds the copy, the pocket
    // keeps (and its clusters release) its own body.
    const pockettest::PocketPart sheetPart = pockettest::MakeChamferedRimPocket();
    ASSERT_NE(sheetPart.body, 0);
    CMfgMcPocketMapper mapper;
    QVMcPocketFeature pocket;
    pocket.GetBodyTagRef() = sheetPart.body;
    CMfgMcPocketInfo* r = Record(1, 1, 1, 5.0);
    r->m_pocket = &pocket;
    r->m_bottomBody = sheetPart.body;
    r->m_pocketIntB = 1; // the recognizer's sheet may stay
    McPocketInfoList records;
    records.Add(r);
    CMfgPtrList features;
    ASSERT_EQ(mapper.CreateFeatures(records, features), 1);
    ASSERT_EQ(features.GetCount(), 1);
    auto* feature = static_cast<CMfgMillingFeature*>(features.GetAt(features.GetHeadPosition()));
    const int copy = feature->GetBottomProfileSheet();
    EXPECT_NE(copy, 0);
    EXPECT_NE(copy, sheetPart.body);
    EXPECT_EQ(pocket.GetSheetBodyTag(), sheetPart.body);
    EXPECT_EQ(r->m_bottomBody, 0);
    if (copy != 0 && copy != sheetPart.body)
        QVBody(copy).DeleteBody();
    DeleteAll(features);
}

// The record's through mark reaches the feature it makes; a record without it leaves the
// feature's mark at 0.
TEST_F(CreateLoop, TheRecordsThroughMarkGoesToItsFeature) {
    CMfgMcPocketMapper mapper;
    for (int mark : {0, 1}) {
        SCOPED_TRACE(mark);
        std::unique_ptr<CMfgMcPocketInfo> record(Record(2, 1, 3, 10.0));
        record->m_featureFlag = mark;
        CMfgFeature* made = nullptr;
        ASSERT_EQ(mapper.CreateRecordFeature(record.get(), made), 1);
        std::unique_ptr<CMfgFeature> owned(made);
        auto* milling = dynamic_cast<CMfgMillingFeature*>(made);
        ASSERT_NE(milling, nullptr);
        EXPECT_EQ(milling->GetThroughMark(), mark);
    }
    CMfgFeature* none = nullptr;
    EXPECT_EQ(mapper.CreateRecordFeature(nullptr, none), 0);
    EXPECT_EQ(none, nullptr);
}

// Once the blind recognizer has published its obstruction lists with the switch on, the loop marks
// each new feature whose single floor lies among the obstructed faces; a record with the third
// recognizer mark is left out, and with the switch off nothing is marked.
TEST_F(CreateLoop, TheObstructionListsMarkTheFeaturesOfUnmarkedRecords) {
    const AQVList<int> obstructedBefore = g_obstructedBottomFaces;
    const AQVList<int> freeBefore = g_freeBottomFaces;
    const int switchBefore = g_bottomFaceObstructionSwitch;
    g_obstructedBottomFaces = Ints({101});
    g_freeBottomFaces = Ints({102});
    for (int on : {0, 1}) {
        SCOPED_TRACE(on);
        g_bottomFaceObstructionSwitch = on;
        CMfgMcPocketMapper mapper;
        McPocketInfoList records;
        struct Case {
            int floor;
            int thirdMark;
            int obstructed;
        } cases[] = {{101, 0, on}, {101, 1, 0}, {102, 0, 0}};
        for (const Case& c : cases) {
            CMfgMcPocketInfo* r = Record(1, 1, 1, 5.0);
            r->m_cefFaces = Ints({c.floor});
            r->m_pocketIntF = c.thirdMark;
            records.Add(r);
        }
        CMfgPtrList features;
        ASSERT_EQ(mapper.CreateFeatures(records, features), 1);
        ASSERT_EQ(features.GetCount(), 3);
        int i = 0;
        for (auto pos = features.GetHeadPosition(); pos; ++i) {
            auto* m = dynamic_cast<CMfgMillingFeature*>(static_cast<CMfgFeature*>(features.GetNext(pos)));
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->GetObstructed(), cases[i].obstructed) << i;
        }
        DeleteAll(features);
    }
    g_obstructedBottomFaces = obstructedBefore;
    g_freeBottomFaces = freeBefore;
    g_bottomFaceObstructionSwitch = switchBefore;
}
