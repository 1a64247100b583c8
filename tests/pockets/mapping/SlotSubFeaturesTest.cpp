// Slot sub-features: a wall of a mapped slot as the floor of a further slot chained behind it, the
// collectors the builders share, and the wall corrections of through sub-features, on parts made
// with OCCT (each also with every face a B-surface).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BlindFixtures.h"
#include "PocketTestSupport.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "pockets/through/McThroughPocketRecognizer.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMappingContext.h"
#include "PocketFixtures.h"

using blindtest::Part;
using blindtest::PlanarFace;
using pockettest::Ints;

namespace {

using pockettest::KernelBodyCount;

struct Member {
    double direction[3] = {0, 0, 0};
    double depth = 0.0;
    int type = 0;
    int endType = 0;
    AQVList<int> cefs;
    AQVList<int> csfs;
    AQVList<int> sefs;
    AQVList<int> ids5;
    AQVList<int> ids6;
    int sheets = 0;
};

class SlotSubFeatures : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ResetMcPocketPipelineState();
        RegisterMcThroughPocketRecognizers();
        RegisterMcBlindPocketRecognizer();
    }
    void TearDown() override { ResetMcPocketPipelineState(); }

    // The chains of a whole-body run, member by member (with dropSheetless, after the members
    // without both profile sheets left them); the features are deleted afterwards and the kernel
    // holds as many bodies as before the run.
    std::vector<std::vector<Member>> Run(int body, bool dropSheetless = false) {
        const int before = KernelBodyCount();
        std::vector<std::vector<Member>> chains;
        CMfgPtrList features;
        {
            CMfgMappingContext context(body);
            int from = body, to = body;
            context.SetFaceMap(context.BuildFaceMap(&from, &to));
            CMfgAutomaticProcess process;
            CMfgMcPocketMapper mapper;
            mapper.SetAutomaticProcess(&process);
            int b = body, o = 0;
            mapper.Map(&b, features, &o, &context);
        }
        for (auto pos = features.GetHeadPosition(); pos;) {
            auto* head = static_cast<CMfgFeature*>(features.GetNext(pos));
            if (dropSheetless)
                CMfgMcPocketMapper().DropSheetlessChainFeatures(head);
            std::vector<Member> chain;
            for (CMfgFeature* f = head; f && chain.size() < 10;) {
                Member m;
                m.type = f->GetType();
                f->GetDirection(m.direction);
                if (auto* milling = dynamic_cast<CMfgMillingFeature*>(f)) {
                    m.depth = milling->GetMaxDepth();
                    m.endType = milling->GetEndType();
                    milling->GetCEFs(m.cefs);
                    milling->GetCSFs(m.csfs);
                    milling->GetSEFs(m.sefs);
                    milling->GetFaceIds5(m.ids5);
                    milling->GetFaceIds6(m.ids6);
                    m.sheets = (milling->GetBottomProfileSheet() != 0) + (milling->GetTopProfileSheet() != 0);
                }
                chain.push_back(m);
                CMfgFeature* next = nullptr;
                f->GetNextFeature(next);
                f = next;
            }
            chains.push_back(chain);
            delete head;
        }
        EXPECT_EQ(KernelBodyCount(), before);
        return chains;
    }
};

void ExpectMember(const Member& m, const QVVector& direction, double depth, int floor) {
    EXPECT_EQ(m.type, 6);
    EXPECT_LT((QVVector(m.direction[0], m.direction[1], m.direction[2]) - direction).len(), 1e-6);
    EXPECT_NEAR(m.depth, depth, 1e-6);
    ASSERT_EQ(m.cefs.GetCount(), 1);
    EXPECT_EQ(m.cefs[0], floor);
}

// A through member's fifth end face lies ahead of its sixth along its direction (here y or -y,
// between the part's faces y = 0 and y = 20).
void ExpectEndsAlongDirection(const Member& m, int front, int back) {
    ASSERT_EQ(m.ids5.GetCount(), 1);
    ASSERT_EQ(m.ids6.GetCount(), 1);
    EXPECT_EQ(m.ids5[0], m.direction[1] > 0 ? back : front);
    EXPECT_EQ(m.ids6[0], m.direction[1] > 0 ? front : back);
}

} // namespace

// The pocket open through the side y = 20 is a slot cut from the top; its end wall y = 5 is the
// floor of the same slot cut from the open side, chained behind it.
TEST_P(SlotSubFeatures, TheEndWallOfAnOpenSlotIsTheFloorOfAChainedSlot) {
    const Part part = blindtest::MakePart(blindtest::Shape::Open, GetParam());
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    const int end = blindtest::PocketWalls(part)[0];
    ASSERT_NE(floor, 0);
    ASSERT_NE(end, 0);
    const auto chains = Run(part.body);
    ASSERT_EQ(chains.size(), 1u);
    ASSERT_EQ(chains[0].size(), 2u);
    ExpectMember(chains[0][0], QVVector(0, 0, -1), 5.0, floor);
    ExpectMember(chains[0][1], QVVector(0, -1, 0), 15.0, end);
    EXPECT_EQ(chains[0][0].sheets, 2);
    EXPECT_EQ(chains[0][1].sheets, 2);
}

// A slot open at both ends (y = 0 and y = 20) is also a through slot along its length: the chained
// member has the two part faces the slot opens onto as its ends, in order along its direction, the
// walls and the floor as its side walls, and the part's length as its depth.
TEST_P(SlotSubFeatures, ASlotOpenAtBothEndsIsAlsoAThroughSlotAlongItsLength) {
    const Part part = blindtest::MakeBoxPocket(QVPosition(5, -1, 5), QVPosition(15, 21, 11), GetParam());
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    const int left = PlanarFace(part, QVVector(1, 0, 0), QVPosition(5, 10, 7));
    const int right = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(15, 10, 7));
    const int front = PlanarFace(part, QVVector(0, -1, 0), QVPosition(2, 0, 5));
    const int back = PlanarFace(part, QVVector(0, 1, 0), QVPosition(2, 20, 5));
    ASSERT_TRUE(floor && left && right && front && back);
    const auto chains = Run(part.body);
    ASSERT_EQ(chains.size(), 1u);
    ASSERT_EQ(chains[0].size(), 2u);
    ExpectMember(chains[0][0], QVVector(0, 0, -1), 5.0, floor);
    EXPECT_EQ(chains[0][0].endType, 1);

    const Member& through = chains[0][1];
    EXPECT_EQ(through.type, 6);
    EXPECT_EQ(through.endType, 3);
    EXPECT_NEAR(std::fabs(through.direction[1]), 1.0, 1e-6);
    EXPECT_NEAR(through.depth, 20.0, 1e-6);
    EXPECT_EQ(through.cefs.GetCount(), 0);
    EXPECT_EQ(through.sefs.GetCount(), 2);
    EXPECT_TRUE(through.sefs.ContainsAll(Ints({front, back})));
    EXPECT_EQ(through.csfs.GetCount(), 3);
    EXPECT_TRUE(through.csfs.ContainsAll(Ints({floor, left, right})));
    ExpectEndsAlongDirection(through, front, back);
}

// A slot whose walls step (the wide slot 5 < x < 15 down to z = 6 over the narrow one 7 < x < 13
// down to z = 3): the narrow slot, ended by the two ledges, carries its through reading along y
// between the part's faces y = 0 and y = 20; each ledge is a slot from the top whose upper wall is
// the floor of a slot chained behind it.
TEST_P(SlotSubFeatures, ASlotWithSteppedWallsCarriesItsThroughReadingAndTheLedgeSlots) {
    const Part part = blindtest::MakeSteppedSlot(GetParam());
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 3));
    const int ledgeLeft = PlanarFace(part, blindtest::kUp, QVPosition(6, 10, 6));
    const int ledgeRight = PlanarFace(part, blindtest::kUp, QVPosition(14, 10, 6));
    const int lowLeft = PlanarFace(part, QVVector(1, 0, 0), QVPosition(7, 10, 4.5));
    const int lowRight = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(13, 10, 4.5));
    const int upLeft = PlanarFace(part, QVVector(1, 0, 0), QVPosition(5, 10, 8));
    const int upRight = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(15, 10, 8));
    const int front = PlanarFace(part, QVVector(0, -1, 0), QVPosition(2, 0, 5));
    const int back = PlanarFace(part, QVVector(0, 1, 0), QVPosition(2, 20, 5));
    ASSERT_TRUE(floor && ledgeLeft && ledgeRight && lowLeft && lowRight && upLeft && upRight && front && back);

    const auto chains = Run(part.body);
    ASSERT_EQ(chains.size(), 3u);
    auto chainOf = [&](int head) -> const std::vector<Member>* {
        for (const auto& c : chains)
            if (!c.empty() && c[0].cefs.GetCount() == 1 && c[0].cefs[0] == head)
                return &c;
        return nullptr;
    };
    const std::vector<Member>* narrow = chainOf(floor);
    ASSERT_NE(narrow, nullptr);
    ASSERT_EQ(narrow->size(), 2u);
    ExpectMember((*narrow)[0], QVVector(0, 0, -1), 3.0, floor);
    EXPECT_EQ((*narrow)[0].endType, 1);
    EXPECT_EQ((*narrow)[0].sefs.GetCount(), 2);
    EXPECT_TRUE((*narrow)[0].sefs.ContainsAll(Ints({ledgeLeft, ledgeRight})));
    const Member& through = (*narrow)[1];
    EXPECT_EQ(through.endType, 3);
    EXPECT_NEAR(std::fabs(through.direction[1]), 1.0, 1e-6);
    EXPECT_NEAR(through.depth, 20.0, 1e-6);
    EXPECT_EQ(through.sefs.GetCount(), 2);
    EXPECT_TRUE(through.sefs.ContainsAll(Ints({front, back})));
    EXPECT_EQ(through.csfs.GetCount(), 3);
    EXPECT_TRUE(through.csfs.ContainsAll(Ints({lowLeft, lowRight, floor})));
    ExpectEndsAlongDirection(through, front, back);

    struct Ledge {
        int floor;
        int wall;
        QVVector along;
    };
    for (const Ledge& l : {Ledge{ledgeLeft, upLeft, QVVector(-1, 0, 0)}, Ledge{ledgeRight, upRight, QVVector(1, 0, 0)}}) {
        const std::vector<Member>* chain = chainOf(l.floor);
        ASSERT_NE(chain, nullptr);
        ASSERT_EQ(chain->size(), 2u);
        ExpectMember((*chain)[0], QVVector(0, 0, -1), 4.0, l.floor);
        ExpectMember((*chain)[1], l.along, 2.0, l.wall);
    }
}

// A corner notch open to the top and to two sides: its two planar walls are each the floor of a
// slot, so the slot from the top carries a chain of two more. Members that lack a profile sheet
// (the wall slots of the B-surface copy get no top sheet) leave the chain when sheetless members
// are dropped; the others stay.
TEST_P(SlotSubFeatures, TwoPlanarWallsGiveAChainOfThreeSlots) {
    const Part part = blindtest::MakeBoxPocket(QVPosition(-1, -1, 5), QVPosition(8, 12, 11), GetParam());
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(4, 6, 5));
    const int wallY = PlanarFace(part, QVVector(0, -1, 0), QVPosition(4, 12, 7));
    const int wallX = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(8, 6, 7));
    ASSERT_NE(floor, 0);
    ASSERT_NE(wallY, 0);
    ASSERT_NE(wallX, 0);
    const auto chains = Run(part.body);
    ASSERT_EQ(chains.size(), 1u);
    ASSERT_EQ(chains[0].size(), 3u);
    ExpectMember(chains[0][0], QVVector(0, 0, -1), 5.0, floor);
    ExpectMember(chains[0][1], QVVector(0, 1, 0), 12.0, wallY);
    ExpectMember(chains[0][2], QVVector(1, 0, 0), 8.0, wallX);
    EXPECT_EQ(chains[0][0].sheets, 2);
    int complete = 0;
    for (const Member& m : chains[0])
        complete += m.sheets == 2 ? 1 : 0;
    if (!GetParam()) {
        EXPECT_EQ(complete, 3);
    }

    const auto filtered = Run(part.body, true);
    ASSERT_EQ(filtered.size(), 1u);
    ASSERT_EQ(static_cast<int>(filtered[0].size()), complete);
    ExpectMember(filtered[0][0], QVVector(0, 0, -1), 5.0, floor);
    for (const Member& m : filtered[0])
        EXPECT_EQ(m.sheets, 2);
}

// The boundary of a wall group (one face, one connected region, pieces), the side faces that
// touch every wall, and a group that is no bottom-face candidate.
TEST_P(SlotSubFeatures, GroupBoundariesSideFacesAndFloorCandidates) {
    const Part part = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const std::vector<int> w = blindtest::PocketWalls(part); // y = 5, x = 15, y = 15, x = 5
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    struct Case {
        const char* name;
        AQVList<int> group;
        int result;
        int coedges;
    };
    const Case cases[] = {
        {"one wall", Ints({w[0]}), 1, 4},
        {"two walls at a corner", Ints({w[0], w[1]}), 1, 6},
        {"two walls apart", Ints({w[0], w[2]}), 1, 0},
        {"no faces", Ints({}), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AQVList<int> coedges;
        EXPECT_EQ(CMfgMcPocketMapper::CollectGroupBoundary(c.group, coedges), c.result);
        EXPECT_EQ(coedges.GetCount(), c.coedges);
    }

    AQVList<int> touching;
    CMfgMcPocketMapper::CollectFacesTouchingAll(Ints({w[3], floor}), Ints({w[0], w[1]}), touching);
    EXPECT_EQ(pockettest::Items(touching), (std::vector<int>{floor}));
    touching.RemoveAll();
    CMfgMcPocketMapper::CollectFacesTouchingAll(Ints({floor}), Ints({}), touching);
    EXPECT_EQ(touching.GetCount(), 0);

    // A wall that is no bottom-face candidate of the run is no floor of a sub-feature.
    g_blindPocketFloorFaces.RemoveAll();
    CMfgFeatureFactory factory;
    auto* slot = dynamic_cast<CMfgMillingFeature*>(factory.CreateFeature(6, nullptr));
    slot->SetCSFs(Ints({w[0], w[1]}));
    slot->SetCEFs(Ints({floor}));
    CMfgMcPocketInfo record;
    CMfgMcPocketMapper mapper;
    AQVList<CflFeature*> fillets;
    CMfgFeature* made = nullptr;
    EXPECT_EQ(mapper.MakeSubFeatureFromWallGroup(slot, &record, Ints({w[0]}), Ints({}), fillets, made), 0);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(mapper.MakeSubFeatureFromWalls(slot, &record, Ints({}), fillets, made), 0);
    EXPECT_EQ(mapper.MakeSubFeatureFromWallGroup(nullptr, &record, Ints({}), Ints({}), fillets, made), 0);
    delete slot;
}

// A rib standing on a step floor against the step's wall: the slot read from the rib's end face
// carries the wall and then the floor as floors of further slots. Behind the one on the step floor
// the rib's leaning side is a wall; it borders the floor concavely and was a side face of the
// slot, yet it is no end face of it: no face both walls and ends a member of the chain.
TEST_P(SlotSubFeatures, NoMemberHoldsAWallAmongItsEndFaces) {
    const Part part = blindtest::MakeRibOnStep(GetParam());
    const int end = PlanarFace(part, QVVector(0, -1, 0), QVPosition(6, 5, 9));
    const int wall = PlanarFace(part, QVVector(1, 0, 0), QVPosition(5, 2, 9));
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(15, 10, 8));
    const int lean = PlanarFace(part, QVVector(std::sqrt(0.5), 0, std::sqrt(0.5)), QVPosition(8, 10, 9));
    const int ribTop = PlanarFace(part, blindtest::kUp, QVPosition(6, 10, 10));
    ASSERT_TRUE(end && wall && floor && lean && ribTop);
    const auto chains = Run(part.body);
    const std::vector<Member>* slot = nullptr;
    for (const auto& c : chains)
        if (!c.empty() && c[0].cefs.GetCount() == 1 && c[0].cefs[0] == end)
            slot = &c;
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(slot->size(), 3u);
    ExpectMember((*slot)[1], QVVector(-1, 0, 0), 4.0, wall);
    ExpectMember((*slot)[2], QVVector(0, 0, -1), 2.0, floor);
    EXPECT_TRUE((*slot)[2].csfs.ContainsAll(Ints({wall, lean, end})));
    EXPECT_EQ(pockettest::Items((*slot)[2].sefs), (std::vector<int>{ribTop}));
    for (const auto& c : chains)
        for (const Member& m : c)
            for (int i = 0; i < m.sefs.GetCount(); ++i) {
                EXPECT_FALSE(m.csfs.Find(m.sefs[i])) << "face " << m.sefs[i] << " walls and ends a member";
                EXPECT_FALSE(m.cefs.Find(m.sefs[i])) << "face " << m.sefs[i] << " floors and ends a member";
            }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, SlotSubFeatures, ::testing::Values(false, true));

// A side face square to the first SSF joins the side faces and the wall ring (at the ring's front
// for end 0, at its end otherwise); 0.0001 degrees off square still counts, 0.01 degrees does not,
// and nothing joins a record whose parent has virtual side faces.
TEST(ThroughSubFeatureWalls, SquareSideFacesJoinTheRing) {
    const Part upright = blindtest::MakeBlock();
    const int top = PlanarFace(upright, blindtest::kUp, QVPosition(10, 10, 10));
    ASSERT_NE(top, 0);
    // The face of a block turned about x whose normal lies nearest +y.
    auto sideOfTurned = [](double degrees) {
        const Part turned = blindtest::MakeTiltedBlock(degrees * 3.14159265358979 / 180.0, false);
        int best = 0;
        double most = -2.0;
        for (int f : turned.faces) {
            const QVUnitVector n = QVFace(f).GetPlaneNormal();
            if (n.y() > most) {
                most = n.y();
                best = f;
            }
        }
        return best;
    };
    CMfgFeatureFactory factory;
    CMfgFeature* plain = factory.CreateFeature(6, nullptr);
    CMfgFeature* virtualSides = factory.CreateFeature(6, nullptr);
    dynamic_cast<CMfgMillingFeature*>(virtualSides)->SetVSFs(Ints({top}));
    struct Case {
        const char* name;
        double degrees;
        CMfgFeature* parent;
        int position;
        std::vector<int> ring; // 1 stands for the new face
    };
    const Case cases[] = {
        {"square, front", 0.0, plain, 0, {1, 7}},
        {"0.0001 degrees off, end", 0.0001, plain, 1, {7, 1}},
        {"0.01 degrees off", 0.01, plain, 1, {7}},
        {"parent with virtual sides", 0.0, virtualSides, 1, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int side = sideOfTurned(c.degrees);
        ASSERT_NE(side, 0);
        CMfgMcPocketInfo record;
        record.m_ssfFaces = Ints({top});
        record.m_ninthFaces = Ints({7});
        CMfgMcPocketMapper::AddPerpendicularSideFace(c.parent, &record, side, c.position);
        std::vector<int> ring;
        for (int i = 0; i < record.m_ninthFaces.GetCount(); ++i)
            ring.push_back(record.m_ninthFaces[i] == side ? 1 : record.m_ninthFaces[i]);
        EXPECT_EQ(ring, c.ring);
        EXPECT_EQ(record.m_ssfFaces.Find(side) ? 1 : 0, c.ring.size() == 2 ? 1 : 0);
    }
    delete plain;
    delete virtualSides;
}

// The joint of two CSFs: fewer than two faces count as blocked, a corner between walls whose
// neighbouring edge at the floor is concave blocks, walls that do not meet do not; a through
// record with two SSFs keeps them.
TEST(ThroughSubFeatureWalls, CsfJointsAndRecordsLeftAlone) {
    const Part part = blindtest::MakePart(blindtest::Shape::Sharp, false);
    const std::vector<int> w = blindtest::PocketWalls(part);
    EXPECT_EQ(CMfgMcPocketMapper::HasConcaveNeighbourAtCsfJoint(Ints({w[0]})), 1);
    EXPECT_EQ(CMfgMcPocketMapper::HasConcaveNeighbourAtCsfJoint(Ints({w[0], w[1]})), 1);
    EXPECT_EQ(CMfgMcPocketMapper::HasConcaveNeighbourAtCsfJoint(Ints({w[0], w[2]})), 0);

    CMfgMcPocketInfo record;
    record.m_endType = 3;
    record.m_axis[2] = 1.0;
    record.m_csfFaces = Ints({w[0], w[2]});
    record.m_ssfFaces = Ints({w[1], w[3]});
    CMfgMcPocketMapper::NarrowThroughWalls(nullptr, &record);
    EXPECT_EQ(pockettest::Items(record.m_ssfFaces), (std::vector<int>{w[1], w[3]}));
}
