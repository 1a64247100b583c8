// Ray-fired axis correction of through features on a plate with a square through opening, with and
// without a roof held above the opening: a feature whose approach side is blocked is turned
// around, a free one keeps its direction, and a pocket free on both sides gains a reversed
// interpretation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/MDLBody.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "ProcessFixtures.h"
#include "featuremodel/CMfgCompoundHole.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/QVHoleRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgFeatureListUtil.h"
#include "process/CMfgMappingContext.h"
#include "process/CMfgModuleMapper.h"
#include "process/CMfgRecognitionOptions.h"

using processtest::Block;

namespace {

// The plate [-5, 5]^2 x [0, 2] with the opening [-1, 1]^2 through it; with a roof, a wall at
// x in [4, 5] carries the slab z in [8, 9] over the whole plate. The opening's four walls.
struct OpeningPart {
    int body = 0;
    std::vector<int> walls;
};

OpeningPart MakeOpeningPart(bool roof) {
    OpeningPart part;
    MDLBody body(Block(0, 0, 0, 10, 10, 2));
    if (roof) {
        EXPECT_EQ(body.Unite(MDLBody(Block(4.5, 0, 2, 1, 10, 6))).GetStatus(), MIL_OK);
        EXPECT_EQ(body.Unite(MDLBody(Block(0, 0, 8, 10, 10, 1))).GetStatus(), MIL_OK);
    }
    AqvLinkList<int> pieces;
    EXPECT_EQ(body.Subtract(MDLBody(Block(0, 0, -1, 2, 2, 4)), pieces).GetStatus(), MIL_OK);
    part.body = body.GetTag();
    for (int face : processtest::Faces(part.body)) {
        const QVPosition p = GetFaceInnerPoint(QVFace(face));
        if (std::fabs(p.x()) < 1 + 1e-6 && std::fabs(p.y()) < 1 + 1e-6 && p.z() > 0 && p.z() < 2)
            part.walls.push_back(face);
    }
    return part;
}

// A sheet closing the opening's lower end at z = 0 (a feature owns and deletes its sheets).
int BottomSheet() {
    const int cap = Block(0, 0, -1, 2, 2, 1);
    return CreateFaceSheetBody(QVFace(processtest::FaceWithNormal(cap, 0, 0, 1))).GetTag();
}

template <class T>
T* ThroughFeature(const OpeningPart& part, double axisZ, int endType = 3, int subType = 0) {
    auto* f = processtest::Milling<T>({}, 0, 0, 0, axisZ);
    AQVList<int> walls;
    for (int w : part.walls) walls.Append(w);
    f->SetCSFs(walls);
    f->SetEndType(endType);
    f->SetSubType(subType);
    f->SetBottomProfileSheet(BottomSheet());
    return f;
}

double AxisZ(CMfgFeature* f) {
    double d[3] = {0, 0, 0};
    f->GetDirection(d);
    return d[2];
}

std::vector<CMfgFeature*> Chain(CMfgFeature* first) {
    std::vector<CMfgFeature*> out;
    for (CMfgFeature* f = first; f && out.size() < 10;) {
        out.push_back(f);
        CMfgFeature* next = nullptr;
        f->GetNextFeature(next);
        f = next;
    }
    return out;
}

TEST(FeatureAxisCorrection, BlockedApproachReversesFreeApproachStays) {
    const OpeningPart roofed = MakeOpeningPart(true);
    const OpeningPart open = MakeOpeningPart(false);
    ASSERT_EQ(roofed.walls.size(), 4u);
    ASSERT_EQ(open.walls.size(), 4u);

    struct Case {
        std::string name;
        std::function<CMfgFeature*()> make;
        std::vector<double> chainAxes;  // the z of every interpretation's axis afterwards
    };
    const std::vector<Case> cases = {
        {"pocket entered from under the roof is reversed",
         [&] { return ThroughFeature<CMfgPocketFeature>(roofed, -1); }, {1}},
        {"slot entered from under the roof is reversed",
         [&] { return ThroughFeature<CMfgSlotFeature>(roofed, -1); }, {1}},
        {"pocket entered from the free side stays",
         [&] { return ThroughFeature<CMfgPocketFeature>(roofed, 1); }, {1}},
        {"pocket free on both sides gains a reversed interpretation",
         [&] { return ThroughFeature<CMfgPocketFeature>(open, -1); }, {-1, 1}},
        {"slot free on both sides stays alone",
         [&] { return ThroughFeature<CMfgSlotFeature>(open, -1); }, {-1}},
        {"a linear profile sweep slot is skipped",
         [&] { return ThroughFeature<CMfgSlotFeature>(roofed, -1, 3, 4); }, {-1}},
        {"a blind pocket is skipped",
         [&] { return ThroughFeature<CMfgPocketFeature>(roofed, -1, 1); }, {-1}},
        {"a through alternative of a blind slot is reversed",
         [&] {
             CMfgFeature* first = ThroughFeature<CMfgSlotFeature>(roofed, -1, 1);
             first->SetNextFeature(ThroughFeature<CMfgSlotFeature>(roofed, -1));
             return first;
         },
         {-1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgFeature* feature = c.make();
        CMfgPtrList features;
        features.AddTail(feature);
        int firingPoints = 0;
        EXPECT_EQ(CMfgFeatureListUtil().CorrectFeatureAxes(features, firingPoints), 1);
        const std::vector<CMfgFeature*> chain = Chain(feature);
        ASSERT_EQ(chain.size(), c.chainAxes.size());
        for (size_t i = 0; i < chain.size(); ++i) EXPECT_NEAR(AxisZ(chain[i]), c.chainAxes[i], 1e-12) << i;
        delete feature;  // with its chain
    }
}

TEST(FeatureAxisCorrection, FeaturesTheTestCannotRunOnAreLeftAsTheyWere) {
    const OpeningPart roofed = MakeOpeningPart(true);
    CMfgFeatureListUtil util;
    int firingPoints = 0;
    CMfgFeature* none = nullptr;
    EXPECT_EQ(util.CorrectFeatureAxis(none, firingPoints), 0);

    auto* noFaces = processtest::Milling<CMfgPocketFeature>({}, 0, 0, 0, -1);
    noFaces->SetEndType(3);
    CMfgFeature* f = noFaces;
    EXPECT_EQ(util.CorrectFeatureAxis(f, firingPoints), 0);
    EXPECT_EQ(AxisZ(noFaces), -1);
    delete noFaces;

    auto* noDirection = ThroughFeature<CMfgPocketFeature>(roofed, 0);
    f = noDirection;
    EXPECT_EQ(util.CorrectFeatureAxis(f, firingPoints), 0);
    delete noDirection;

    // Without a profile sheet and without end faces there is nothing to fire from: the test runs
    // and sees no hit, and a slot is left alone.
    auto* noSheet = ThroughFeature<CMfgSlotFeature>(roofed, -1);
    noSheet->SetBottomProfileSheet(0);
    f = noSheet;
    EXPECT_EQ(util.CorrectFeatureAxis(f, firingPoints), 1);
    EXPECT_EQ(AxisZ(noSheet), -1);
    delete noSheet;
}

TEST(FeatureAxisCorrection, ProfileSheetPointsLieOverTheSheet) {
    const int sheet = BottomSheet();
    CMfgFeatureListUtil util;
    const QVVector down(0, 0, -1);
    struct Case {
        int requested, expected, written;
    } cases[] = {
        {0, 1, 9},    // the default count still asks for the minimum of nine
        {-3, 1, 9},
        {12, 1, 12},  // edge points, then grid points inside the sheet
        {200, 0, -1}, // more than the edges and the grid give
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        std::vector<QVPosition> points;
        int count = -1;
        EXPECT_EQ(util.SampleProfileSheetPoints(sheet, points, c.requested, down, count), c.expected);
        if (c.written < 0) {
            EXPECT_LT(count, static_cast<int>(points.size()));
            continue;
        }
        ASSERT_EQ(count, c.written);
        ASSERT_EQ(static_cast<int>(points.size()), c.written);
        for (const QVPosition& p : points) {
            EXPECT_NEAR(p.z(), -0.001, 1e-9);
            EXPECT_LT(std::fabs(p.x()), 1.0);
            EXPECT_LT(std::fabs(p.y()), 1.0);
        }
    }
    std::vector<QVPosition> points;
    int count = -1;
    EXPECT_EQ(util.SampleProfileSheetPoints(0, points, 9, down, count), 0);
    EXPECT_EQ(count, 0);
}

TEST(FeatureAxisCorrection, EdgePointsStepAwayFromTheEndFaces) {
    // The opening's walls against the plate's bottom face as end face: the points lie beside the
    // lower edges of the walls, inside the opening (off the bottom face), lifted along the axis.
    const OpeningPart part = MakeOpeningPart(false);
    const int bottom = processtest::FaceWithNormal(part.body, 0, 0, -1);
    ASSERT_NE(bottom, 0);
    AQVList<int> walls, ends;
    for (int w : part.walls) walls.Append(w);
    ends.Append(bottom);
    CMfgFeatureListUtil util;
    std::vector<QVPosition> points;
    int count = 0;
    ASSERT_EQ(util.SampleSideEdgePoints(4, walls, ends, QVVector(0, 0, 1), points, count), 1);
    ASSERT_EQ(count, 4);
    for (const QVPosition& p : points) {
        EXPECT_NEAR(p.z(), 0.001, 1e-9);
        EXPECT_LT(std::fabs(p.x()), 1.0);
        EXPECT_LT(std::fabs(p.y()), 1.0);
    }
    // No coedges: nothing to sample.
    EXPECT_EQ(util.SampleEdgePoints(AQVList<int>(), 4, ends, QVVector(0, 0, 1), points, count), 0);
}

}  // namespace

namespace {

// The plate of MakeOpeningPart with a round hole of radius 1 through it instead of the square
// opening, roofed; a simple hole on it whose one segment has the given end types.
struct RoundHole {
    int body = 0, wall = 0, top = 0, bottom = 0;
};

RoundHole MakeRoofedRoundHole() {
    RoundHole h;
    MDLBody body(Block(0, 0, 0, 10, 10, 2));
    EXPECT_EQ(body.Unite(MDLBody(Block(4.5, 0, 2, 1, 10, 6))).GetStatus(), MIL_OK);
    EXPECT_EQ(body.Unite(MDLBody(Block(0, 0, 8, 10, 10, 1))).GetStatus(), MIL_OK);
    PK_AXIS2_sf_t frame{};
    frame.location = {{0, 0, -1}};
    frame.axis = {{0, 0, 1}};
    frame.ref_direction = {{1, 0, 0}};
    PK_BODY_t tool = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_cyl(1.0, 4.0, &frame, &tool), PK_ERROR_no_errors);
    AqvLinkList<int> pieces;
    EXPECT_EQ(body.Subtract(MDLBody(tool), pieces).GetStatus(), MIL_OK);
    h.body = body.GetTag();
    for (int face : processtest::Faces(h.body)) {
        const QVPosition p = GetFaceInnerPoint(QVFace(face));
        if (GetFaceSurfaceKind(QVFace(face)) == 1) h.wall = face;
        if (GetFaceSurfaceKind(QVFace(face)) == 0 && std::fabs(p.z()) < 1e-6) h.bottom = face;
        if (GetFaceSurfaceKind(QVFace(face)) == 0 && std::fabs(p.z() - 2) < 1e-6 &&
            std::fabs(QVFace(face).GetPlaneNormal().z() - 1) < 1e-9)
            h.top = face;
    }
    return h;
}

CMfgSimpleHole* SimpleHole(const RoundHole& h, double axisZ, int end1Type, int end2Type) {
    auto segment = [&] {
        auto* hole = new QVHoleFeature;
        hole->faces = processtest::List({h.wall});
        hole->end1Faces = processtest::List({h.bottom});
        hole->end2Faces = processtest::List({h.top});
        hole->end1Type = end1Type;
        hole->end2Type = end2Type;
        return hole;
    };
    auto* feature = new CMfgSimpleHole;
    auto* chain = new QVHoleChain;
    chain->direction[2] = axisZ;
    // As the mapper makes it: the chain lists the hole that its member feature owns.
    QVHoleFeature* hole = segment();
    chain->holes.Append(hole);
    feature->SetHoleChain(chain);
    auto* member = new CMfgHoleFeature;
    member->SetHoleFeature(hole);
    CMfgPtrList members;
    members.AddTail(member);
    feature->AddHoleFeatures(members);
    return feature;
}

TEST(FeatureAxisCorrection, ThroughSimpleHolesFireFromBesideTheirEndEdges) {
    const RoundHole h = MakeRoofedRoundHole();
    ASSERT_TRUE(h.wall && h.top && h.bottom);
    CMfgFeatureListUtil util;
    {
        CMfgSimpleHole* hole = SimpleHole(h, -1, 2, 2);
        AQVList<int> ends;
        ASSERT_EQ(util.GetEndFaces(hole, ends), 1);
        EXPECT_EQ(processtest::Items(ends), (std::vector<int>{h.top, h.bottom}));
        CMfgPtrList features;
        features.AddTail(hole);
        int firingPoints = 0;
        util.CorrectFeatureAxes(features, firingPoints);
        EXPECT_EQ(hole->GetHoleChain()->direction[2], 1.0);  // entered from under the roof: reversed
        delete hole;
    }
    {
        // A hole whose second end is not open is not a through hole for the ray test.
        CMfgSimpleHole* hole = SimpleHole(h, -1, 2, 3);
        CMfgPtrList features;
        features.AddTail(hole);
        int firingPoints = 0;
        util.CorrectFeatureAxes(features, firingPoints);
        EXPECT_EQ(hole->GetHoleChain()->direction[2], -1.0);
        delete hole;
    }
}


// The one mapper of an automatic run: a through pocket entered from under the roof, and a slot
// whose deep interpretation comes before its shallow one.
struct ScriptedFeatures {
    CMfgMillingFeature* pocket = nullptr;
    CMfgMillingFeature* deepSlot = nullptr;
    CMfgMillingFeature* shallowSlot = nullptr;
};

class ScriptedMapper : public CMfgModuleMapper {
public:
    ScriptedMapper(const OpeningPart& part, ScriptedFeatures& made) : m_part(part), m_made(made) {}
    int Map(int* workBody, CMfgPtrList& features, int* out, CMfgMappingContext* context) override {
        if (!context) return 0;
        *out = *workBody;
        m_made.pocket = ThroughFeature<CMfgPocketFeature>(m_part, -1);
        m_made.deepSlot = processtest::Milling<CMfgSlotFeature>({}, 0, 0, 0, -1);
        m_made.shallowSlot = processtest::Milling<CMfgSlotFeature>({}, 0, 0, 0, -1);
        m_made.deepSlot->SetMaxDepth(8);
        m_made.shallowSlot->SetMaxDepth(2);
        m_made.deepSlot->SetNextFeature(m_made.shallowSlot);
        features.AddTail(m_made.pocket);
        features.AddTail(m_made.deepSlot);
        return 1;
    }

private:
    const OpeningPart& m_part;
    ScriptedFeatures& m_made;
};

class ScriptedProcess : public CMfgAutomaticProcess {
public:
    ScriptedProcess(const OpeningPart& part, ScriptedFeatures& made) : m_part(part), m_made(made) {}

protected:
    CMfgModuleMapper* CreateMapper(CMfgMapperKind kind) override {
        if (kind != CMfgMapperKind::CorePocket || m_made.pocket) return nullptr;
        return new ScriptedMapper(m_part, m_made);
    }

private:
    const OpeningPart& m_part;
    ScriptedFeatures& m_made;
};

TEST(AutomaticRunSteps, MappedSlotChainsAreOrderedAndThroughFeaturesTurnedWhenAsked) {
    const OpeningPart roofed = MakeOpeningPart(true);
    ASSERT_EQ(roofed.walls.size(), 4u);
    for (int asked : {0, 1}) {
        SCOPED_TRACE(asked);
        ScriptedFeatures made;
        ScriptedProcess p(roofed, made);
        CMfgRecognitionOptions o;
        o.SetFeatureAxisCorrection(asked);
        p.SetOptions(o);
        int work = QVBody(roofed.body).Copy().GetTag(), reference = roofed.body;
        CMfgPtrList features;
        p.Run(&work, features, &reference);
        ASSERT_NE(made.pocket, nullptr);
        ASSERT_TRUE(features.Find(made.pocket));
        // The shallow interpretation takes the slot's place, the deep one behind it.
        EXPECT_FALSE(features.Find(made.deepSlot));
        ASSERT_TRUE(features.Find(made.shallowSlot));
        EXPECT_EQ(Chain(made.shallowSlot), (std::vector<CMfgFeature*>{made.shallowSlot, made.deepSlot}));
        // Rays fired up from the opening's bottom meet the roof: asked, the pocket is turned.
        EXPECT_EQ(AxisZ(made.pocket), asked ? 1 : -1);
        while (!features.IsEmpty()) delete static_cast<CMfgFeature*>(features.RemoveHead());
    }
}

}  // namespace
