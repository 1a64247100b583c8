// Whether a created feature stays: overhangs over its end faces, a blocked single end face, the
// slot chain and the inner loops of its walls, on pocket parts made with OCCT (each also with
// every face a B-surface); and the islands of a replaced feature that are kept.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BlindFixtures.h"
#include "PocketTestSupport.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/pipeline/McPocketPipeline.h"

using blindtest::Part;
using blindtest::PlanarFace;
using pockettest::Ints;

namespace {

class FeatureAcceptance : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

CMfgMillingFeature* MakeMilling(int code, int endType, const AQVList<int>& cefs) {
    CMfgFeatureFactory factory;
    auto* feature = dynamic_cast<CMfgMillingFeature*>(factory.CreateFeature(code, nullptr));
    feature->SetEndType(endType);
    feature->SetCEFs(cefs);
    return feature;
}

int Floor(const Part& part) { return PlanarFace(part, blindtest::kUp, QVPosition(12, 10, 5)); }

} // namespace

// A single blind slot whose floor lies under a slab standing out of a wall is dropped; the same
// slot in the plain pocket stays, and so does the overhung slot once a pocket is chained behind it
// (the chain is no slot chain, so the overhang is not asked).
TEST_P(FeatureAcceptance, OverhangOverTheFloorDropsALoneBlindSlot) {
    const bool nurbs = GetParam();
    const Part sharp = blindtest::MakePart(blindtest::Shape::Sharp, nurbs);
    const Part overhang = blindtest::MakeOverhangPocket(nurbs);
    ASSERT_NE(Floor(sharp), 0);
    ASSERT_NE(Floor(overhang), 0);

    struct Case {
        const char* name;
        const Part* part;
        bool chained;
        int overhangFound;
        int dropped;
    };
    const Case cases[] = {
        {"plain pocket", &sharp, false, 0, 0},
        {"overhung floor", &overhang, false, 1, 1},
        {"overhung floor, pocket chained", &overhang, true, 1, 0},
    };
    CMfgMcPocketMapper mapper;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgMcPocketInfo record;
        record.m_cefFaces = Ints({Floor(*c.part)});
        record.m_axis[2] = 1.0;
        int overhangFlag = 1;
        mapper.CheckEndFaceOverhangs(&record, overhangFlag);
        EXPECT_EQ(overhangFlag, c.overhangFound);

        std::unique_ptr<CMfgMillingFeature> slot(MakeMilling(6, 1, record.m_cefFaces));
        if (c.chained)
            slot->SetNextFeature(MakeMilling(4, 1, record.m_cefFaces));
        EXPECT_EQ(mapper.DropCreatedFeature(slot.get(), &record), c.dropped);
    }
    EXPECT_EQ(mapper.DropCreatedFeature(nullptr, nullptr), 0);
}

// The end face x = 5 of the sharp pocket, looked at along +y over the depth that brings it down to
// the wall y = 5: that wall meets the floor (a VSF) at a concave edge and its plane crosses the
// moved end face, so the end is blocked. Without the VSF, with a second end face or with the
// floor as the only neighbour that is left, nothing blocks it.
TEST_P(FeatureAcceptance, ASingleEndFaceIsBlockedByAWallAcrossItsShadow) {
    const Part part = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const std::vector<int> walls = blindtest::PocketWalls(part); // y = 5, x = 15, y = 15, x = 5
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    ASSERT_EQ(walls.size(), 4u);
    ASSERT_NE(floor, 0);
    const double depth = GetFaceInteriorPoint(QVFace(walls[3])).y() - 5.0;

    struct Case {
        const char* name;
        AQVList<int> cefs;
        AQVList<int> vsfs;
        AQVList<int> ring;
        int blocked;
    };
    const Case cases[] = {
        {"blocked", Ints({walls[3]}), Ints({floor}), Ints({}), 1},
        {"no virtual side", Ints({walls[3]}), Ints({}), Ints({}), 0},
        {"two end faces", Ints({walls[3], walls[1]}), Ints({floor}), Ints({}), 0},
        {"walls in the ring", Ints({walls[3]}), Ints({floor}), Ints({walls[0], walls[2]}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgMcPocketInfo record;
        record.m_cefFaces = c.cefs;
        record.m_vsfFaces = c.vsfs;
        record.m_ninthFaces = c.ring;
        record.m_sefFaces = Ints({walls[1]});
        record.m_axis[1] = 1.0;
        record.m_maxDepth = depth;
        int blocked = 0;
        CMfgMcPocketMapper mapper;
        mapper.CheckBlockedSingleEndFace(&record, blocked);
        EXPECT_EQ(blocked, c.blocked);
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, FeatureAcceptance, ::testing::Values(false, true));

// Islands of a replaced feature: one whose CSFs an earlier island took is not kept again, even
// with a face of its own elsewhere; the kept ones leave the replaced feature and end the list.
TEST(IslandReattachment, AnIslandIsKeptOnlyForCsfsNotTakenYet) {
    CMfgFeatureFactory factory;
    auto island = [&](std::initializer_list<int> csfs, std::initializer_list<int> others) {
        auto* f = dynamic_cast<CMfgMillingFeature*>(factory.CreateFeature(8, nullptr));
        f->SetCSFs(Ints(csfs));
        f->SetCEFs(Ints(others));
        return f;
    };
    CMfgMillingFeature* first = island({11, 12}, {});
    CMfgMillingFeature* repeat = island({12}, {40});
    CMfgMillingFeature* fresh = island({12, 13}, {});
    CMfgMillingFeature* none = island({}, {41});

    CMfgPtrList islands, out;
    islands.AddTail(first);
    islands.AddTail(nullptr);
    islands.AddTail(repeat);
    islands.AddTail(fresh);
    islands.AddTail(none);
    AQVList<int> taken = Ints({11});
    CMfgMcPocketMapper::SelectIslandsWithNewCsfs(islands, taken, out);
    ASSERT_EQ(out.GetCount(), 2);
    EXPECT_EQ(out.GetAt(out.FindIndex(0)), first);
    EXPECT_EQ(out.GetAt(out.FindIndex(1)), fresh);
    EXPECT_EQ(pockettest::Items(taken), (std::vector<int>{11, 12, 13}));

    // The same islands on a feature that is replaced: the two kept ones go to the result list and
    // survive the replaced feature, the other two are deleted with it.
    CMfgMcPocketMapper mapper;
    auto* replaced = dynamic_cast<CMfgMillingFeature*>(factory.CreateFeature(4, nullptr));
    for (CMfgMillingFeature* f : {first, repeat, fresh, none}) {
        f->SetCategory(2);
        replaced->AddIsland(f);
    }
    CMfgPtrList features;
    AQVList<int> accumulated = Ints({11});
    mapper.ReattachIslands(replaced, accumulated, features);
    ASSERT_EQ(features.GetCount(), 2);
    EXPECT_EQ(features.GetAt(features.FindIndex(0)), first);
    EXPECT_EQ(features.GetAt(features.FindIndex(1)), fresh);
    CMfgPtrList left;
    replaced->GetIslandList(left);
    EXPECT_EQ(left.GetCount(), 2);
    delete replaced;
    EXPECT_EQ(first->GetType(), 8);
    delete first;
    delete fresh;
}
