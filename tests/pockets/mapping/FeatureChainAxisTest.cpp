// The turning axis of a mill-turn run applied to the created feature chains: faces turning about
// the axis, the blend faces of the run that leave the chain's TFFs and BFFs, the floor-only slot
// around a turned face that the chain acceptance refuses, and the side fillets of the chain's head
// that join a slot's walls in its wall test. On parts made with OCCT (each also with every face a
// B-surface).
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <memory>
#include <vector>

#include "BlindFixtures.h"
#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "process/CMfgLocalProcess.h"

using blindtest::Part;
using blindtest::PlanarFace;
using pockettest::Ints;
using pockettest::Items;

namespace {

class FeatureChainAxis : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

// A local process as a mill-turn run leaves it while a mapper runs: its axis and the faces the
// mapper works on.
class AxisRun : public CMfgLocalProcess {
public:
    void SetRunFaces(const AQVList<int>& faces) { runFaces = faces; }
};

CMfgMillingFeature* Milling(int code, const std::vector<double>& axis = {0.0, 0.0, 1.0}) {
    CMfgFeatureFactory factory;
    auto* feature = dynamic_cast<CMfgMillingFeature*>(factory.CreateFeature(code, nullptr));
    const double a[3] = {axis[0], axis[1], axis[2]};
    feature->SetAxis(a);
    return feature;
}

std::vector<int> Tffs(CMfgMillingFeature* f) {
    AQVList<int> faces;
    f->GetTFFs(faces);
    return Items(faces);
}

std::vector<int> Bffs(CMfgMillingFeature* f) {
    AQVList<int> faces;
    f->GetBFFs(faces);
    return Items(faces);
}

// A cylinder of radius 10 about the x axis (x from 0 to 30) with a flat cut at z = 8.
Part MakeTurnedPart(bool nurbs) {
    const TopoDS_Shape bar =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), 10.0, 30.0).Shape();
    BRepAlgoAPI_Cut cut(bar, BRepPrimAPI_MakeBox(gp_Pnt(-1, -11, 8), gp_Pnt(31, 11, 11)).Shape());
    EXPECT_TRUE(cut.IsDone());
    Part part;
    if (!cut.IsDone())
        return part;
    part.body = pockettest::ToBody(cut.Shape(), nurbs);
    QVTagList faces;
    QVBody(part.body).GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i)
        part.faces.push_back(faces[i]);
    return part;
}

} // namespace

// The turned part's cylinder turns about the x axis: it is coaxial with the line through any of
// its axis points along x, either sense; not with a parallel line beside it nor with another
// direction. Its planar flat turns about nothing.
TEST_P(FeatureChainAxis, FacesTurningAboutTheAxisTable) {
    const Part part = MakeTurnedPart(GetParam());
    const std::vector<int> curved = blindtest::CurvedFaces(part);
    const int flat = PlanarFace(part, blindtest::kUp, QVPosition(15, 0, 8));
    ASSERT_EQ(curved.size(), 1u);
    ASSERT_NE(flat, 0);
    struct Case {
        const char* name;
        int face;
        QVUnitVector direction;
        QVPosition point;
        int coaxial;
    };
    const Case cases[] = {
        {"axis through the origin", curved[0], QVUnitVector(1, 0, 0), QVPosition(0, 0, 0), 1},
        {"another axis point", curved[0], QVUnitVector(1, 0, 0), QVPosition(25, 0, 0), 1},
        {"reversed direction", curved[0], QVUnitVector(-1, 0, 0), QVPosition(7, 0, 0), 1},
        {"parallel line beside it", curved[0], QVUnitVector(1, 0, 0), QVPosition(0, 1, 0), 0},
        {"another direction", curved[0], QVUnitVector(0, 0, 1), QVPosition(0, 0, 0), 0},
        {"planar face", flat, QVUnitVector(1, 0, 0), QVPosition(0, 0, 0), 0},
        {"no face", 0, QVUnitVector(1, 0, 0), QVPosition(0, 0, 0), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMfgMcPocketMapper::IsFaceCoaxial(c.face, c.direction, c.point), c.coaxial) << c.name;
}

// Under a run with the x axis the turned cylinder leaves the TFFs and BFFs of the head and of its
// chained alternative, the flat stays; a cylinder outside the run's faces stays too. Without an
// axis, or without a local process, nothing changes; a null feature gives 0.
TEST_P(FeatureChainAxis, CoaxialRunBlendFacesLeaveTheChainTable) {
    const Part part = MakeTurnedPart(GetParam());
    const std::vector<int> curved = blindtest::CurvedFaces(part);
    const int flat = PlanarFace(part, blindtest::kUp, QVPosition(15, 0, 8));
    ASSERT_EQ(curved.size(), 1u);
    ASSERT_NE(flat, 0);
    const int cyl = curved[0];
    const double x[3] = {1.0, 0.0, 0.0};
    const double origin[3] = {0.0, 0.0, 0.0};
    struct Case {
        const char* name;
        bool local;
        bool axis;
        std::vector<int> runFaces;
        std::vector<int> headBffs, headTffs, nextBffs;
    };
    const Case cases[] = {
        {"axis run", true, true, {cyl, flat}, {flat}, {}, {}},
        {"cylinder outside the run", true, true, {flat}, {cyl, flat}, {cyl}, {cyl}},
        {"run without axis", true, false, {cyl, flat}, {cyl, flat}, {cyl}, {cyl}},
        {"no local process", false, false, {cyl, flat}, {cyl, flat}, {cyl}, {cyl}},
    };
    for (const Case& c : cases) {
        AxisRun run;
        if (c.axis)
            run.SetCAxis(x, origin);
        run.SetRunFaces(Ints(c.runFaces));
        CMfgMcPocketMapper mapper;
        if (c.local)
            mapper.SetLocalProcess(&run);
        std::unique_ptr<CMfgMillingFeature> head(Milling(4));
        CMfgMillingFeature* next = Milling(6);
        head->SetBFFs(Ints({cyl, flat}));
        head->SetTFFs(Ints({cyl}));
        next->SetBFFs(Ints({cyl}));
        head->SetNextFeature(next);
        EXPECT_EQ(mapper.ApplyLocalAxisToChain(head.get()), 1) << c.name;
        EXPECT_EQ(Bffs(head.get()), c.headBffs) << c.name;
        EXPECT_EQ(Tffs(head.get()), c.headTffs) << c.name;
        EXPECT_EQ(Bffs(next), c.nextBffs) << c.name;
        EXPECT_EQ(mapper.ApplyLocalAxisToChain(nullptr), 0) << c.name;
        head->SetNextFeature(nullptr);
        delete next;
    }
}

// A slot that is only the block's top face around the blind hole: under a run whose axis is the
// hole's, the floor's inner loop meets a coaxial face and the slot is refused; with another axis,
// without an axis, or once the slot has a wall, the test does not apply.
TEST_P(FeatureChainAxis, FloorOnlySlotAroundATurnedFaceTable) {
    const Part part = blindtest::MakeBlindHoleBlock(GetParam());
    const int top = PlanarFace(part, blindtest::kUp, QVPosition(2, 2, 10));
    const int side = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(0, 10, 5));
    ASSERT_NE(top, 0);
    ASSERT_NE(side, 0);
    const double z[3] = {0.0, 0.0, 1.0};
    const double x[3] = {1.0, 0.0, 0.0};
    const double centre[3] = {10.0, 10.0, 0.0};
    struct Case {
        const char* name;
        const double* axis;
        bool wall;
        int loop;     // the floor-loop test with the run's axis (z when the run has none)
        int refused;  // the acceptance refuses what it accepts without a local process
    };
    for (const Case& c : {Case{"hole axis", z, false, 1, 1}, Case{"another axis", x, false, 0, 0},
                          Case{"no axis", nullptr, false, 1, 0}, Case{"with a wall", z, true, 0, 0}}) {
        std::unique_ptr<CMfgMillingFeature> slot(Milling(6));
        slot->SetCEFs(Ints({top}));
        if (c.wall)
            slot->SetCSFs(Ints({side}));
        slot->SetMaxDepth(1.0);
        AxisRun run;
        if (c.axis)
            run.SetCAxis(c.axis, centre);
        CMfgMcPocketMapper mapper;
        mapper.SetLocalProcess(&run);
        const double* a = c.axis ? c.axis : z;
        EXPECT_EQ(CMfgMcPocketMapper::FloorLoopMeetsCoaxialFace(slot.get(), QVUnitVector(a[0], a[1], a[2]),
                                                                 QVPosition(10, 10, 0)),
                  c.loop)
            << c.name;
        CMfgMcPocketMapper plain;
        const int without = plain.AcceptFeatureChain(slot.get(), 1);
        if (c.refused) {
            EXPECT_EQ(without, 1) << c.name;
        }
        EXPECT_EQ(mapper.AcceptFeatureChain(slot.get(), 1), c.refused ? 0 : without) << c.name;
    }
}

// The wall test of a slot along z with two planar walls: a side fillet of the chain's head whose
// supports lie off the slot's sides brings its blend face into the walls, and a blend turning
// about x does not run along the slot; a fillet supported by a side face stays out of the test.
TEST_P(FeatureChainAxis, HeadSideFilletsJoinTheSlotWallsTable) {
    const Part block = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const std::vector<int> walls = blindtest::PocketWalls(block);
    const int floor = PlanarFace(block, blindtest::kUp, QVPosition(10, 10, 5));
    const Part turned = MakeTurnedPart(GetParam());
    const std::vector<int> curved = blindtest::CurvedFaces(turned);
    ASSERT_TRUE(walls[0] && walls[1] && walls[2] && walls[3] && floor);
    ASSERT_EQ(curved.size(), 1u);
    struct Case {
        const char* name;
        bool fillet;
        int support;
        int accepted;
    };
    for (const Case& c : {Case{"no side fillet", false, 0, 1}, Case{"fillet off the sides", true, walls[0], 0},
                          Case{"fillet on a side face", true, walls[1], 1}}) {
        std::unique_ptr<CMfgMillingFeature> slot(Milling(6));
        slot->SetCSFs(Ints({walls[0], walls[2]}));
        slot->SetSSFs(Ints({walls[1], walls[3]}));
        slot->SetCEFs(Ints({floor}));
        slot->SetMaxDepth(5.0);
        auto* fillet = new CMfgFilletFeature;
        AQVList<int> blend = Ints({curved[0]});
        AQVList<int> supports = Ints({c.support});
        fillet->SetBlendFaces(blend);
        fillet->SetSideOneFaces(supports);
        // The slot owns its side fillets.
        CMfgPtrList fillets;
        if (c.fillet)
            fillets.AddTail(fillet);
        else
            delete fillet;
        slot->SetSideFilletFeatures(fillets);
        CMfgMcPocketMapper mapper;
        EXPECT_EQ(mapper.AcceptFeatureChain(slot.get(), 1), c.accepted) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, FeatureChainAxis, ::testing::Bool());
