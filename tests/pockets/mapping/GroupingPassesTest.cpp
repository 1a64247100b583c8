// The feature grouper's re-mapping passes with the pocket mapper that the library registers: the
// stepped pocket re-mapping turns a parent and its steps into the merged step and the ledge the
// pocket mapper finds on the parent's floor and the steps' walls, and keeps them when nothing is
// mapped, also in a whole automatic run through the feature manager; the C-axis regrouping hands a
// pocket's faces to the pocket mapper and keeps the pocket when the mapper answers 0. Each part also
// as a B-surface copy.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "PocketFixtures.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureContainer.h"
#include "featuremodel/CMfgFeatureManager.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "pk/api/pk.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/mapping/PocketMapperRegistration.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "pockets/through/McThroughPocketRecognizer.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMappingContext.h"
#include "process/GroupingMapperRegistration.h"

namespace groupingpassestest {
namespace {

constexpr double kPi = 3.14159265358979323846;

TopoDS_Shape Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
}
TopoDS_Shape Cut(const TopoDS_Shape& a, const TopoDS_Shape& b) { return BRepAlgoAPI_Cut(a, b).Shape(); }

// The block [0, 20]^2 x [0, 10] with the upper pocket [4, 16]^2 down to z = 7 and, in its floor,
// the steps [x0, x1] x [4, 16] down to z = 4, each against the upper pocket's walls.
TopoDS_Shape SteppedPocket(const std::vector<std::pair<double, double>>& steps) {
    TopoDS_Shape shape = Cut(Box(0, 0, 0, 20, 20, 10), Box(4, 4, 7, 16, 16, 11));
    for (const auto& [x0, x1] : steps) shape = Cut(shape, Box(x0, 4, 4, x1, 16, 8));
    return shape;
}

// The bar of radius 10 along z from 0 to 20 with the pocket between the half-planes at -20 and
// +20 degrees about z, outside radius 7 and between z = 5 and z = 15: a floor on the cylinder of
// radius 7, two walls in planes through the axis and two end walls across it.
TopoDS_Shape CAxisPocketBar() {
    const gp_Ax2 axis(gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1), gp_Dir(std::cos(-kPi / 9), std::sin(-kPi / 9), 0));
    const TopoDS_Shape sector = BRepPrimAPI_MakeCylinder(axis, 12.0, 10.0, 2 * kPi / 9).Shape();
    const TopoDS_Shape core = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 4), gp_Dir(0, 0, 1)), 7.0, 12.0).Shape();
    return Cut(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 10.0, 20.0).Shape(),
               Cut(sector, core));
}

// The shaft of radius 20 along z from 0 to 40; its seam lies at -x, away from the pockets cut on
// the +x side.
TopoDS_Shape Shaft() {
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(-1, 0, 0)), 20.0, 40.0).Shape();
}

// The shaft with the rectangular cut [15, 25] x [-5, 5] x [15, 25]: a planar floor at x = 15, walls
// at y = -5 and 5 and at z = 15 and 25.
TopoDS_Shape ShaftWithFlatPocket() { return Cut(Shaft(), Box(15, -5, 15, 25, 5, 25)); }

// The shaft with everything between the half-planes at -15 and +15 degrees about z, outside radius
// 15 and between z = 15 and z = 25 cut away: a floor on the cylinder of radius 15 about the shaft's
// axis, two side walls in planes through the axis and two end walls across it.
constexpr double kSectorHalfAngle = kPi / 12;
TopoDS_Shape ShaftWithSectorPocket() {
    const gp_Dir from(std::cos(-kSectorHalfAngle), std::sin(-kSectorHalfAngle), 0);
    const gp_Ax2 start(gp_Pnt(0, 0, 15), gp_Dir(0, 0, 1), from);
    const TopoDS_Shape sector = BRepPrimAPI_MakeCylinder(start, 25.0, 10.0, 2 * kSectorHalfAngle).Shape();
    const TopoDS_Shape core =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 14), gp_Dir(0, 0, 1), gp_Dir(-1, 0, 0)), 15.0, 12.0).Shape();
    return Cut(Shaft(), Cut(sector, core));
}

// The one face of the body through the point, 0 when none or several pass through it.
int FaceAt(int body, double x, double y, double z) {
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    int found = 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (QVFace(faces[i]).GetDistanceTo(QVPosition(x, y, z)) > 1e-6) continue;
        if (found) return 0;
        found = faces[i];
    }
    return found;
}

// The progress events the application hears; it stops every run at its start.
std::vector<int> g_progressCodes;
int StopAtStart(CMfgProgressRecord* record) {
    if (record->GetEvent() != 1) g_progressCodes.push_back(record->GetEvent());
    return 0;
}

using pockettest::KernelBodyCount;

int PartitionOf(int entity) {
    PK_PARTITION_t partition = 0;
    return PK_ENTITY_ask_partition(entity, &partition) == PK_ERROR_no_errors ? partition : 0;
}

std::vector<CMfgFeature*> Items(const CMfgPtrList& list) {
    std::vector<CMfgFeature*> out;
    for (auto pos = list.GetHeadPosition(); pos;) out.push_back(static_cast<CMfgFeature*>(list.GetNext(pos)));
    return out;
}

std::vector<int> Sorted(AQVList<int> faces) {
    std::vector<int> out;
    for (int i = 0; i < faces.GetCount(); ++i) out.push_back(faces[i]);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<int> Csf(CMfgFeature* f) {
    AQVList<int> l;
    dynamic_cast<CMfgMillingFeature*>(f)->GetCSFs(l);
    return Sorted(l);
}
std::vector<int> Cef(CMfgFeature* f) {
    AQVList<int> l;
    dynamic_cast<CMfgMillingFeature*>(f)->GetCEFs(l);
    return Sorted(l);
}
std::vector<int> Sef(CMfgFeature* f) {
    AQVList<int> l;
    dynamic_cast<CMfgMillingFeature*>(f)->GetSEFs(l);
    return Sorted(l);
}
std::vector<int> SideSets(CMfgFeature* f) {
    AQVList<int> l;
    dynamic_cast<CMfgMillingFeature*>(f)->GetSSFs(l);
    dynamic_cast<CMfgMillingFeature*>(f)->GetVSFs(l);
    return Sorted(l);
}
double Depth(CMfgFeature* f) { return dynamic_cast<CMfgMillingFeature*>(f)->GetMaxDepth(); }

std::vector<CMfgFeature*> ChildrenOf(CMfgFeature* f) {
    CMfgPtrList children;
    f->GetChildFeatures(children);
    return Items(children);
}

class GroupingPasses : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMcPocketPipelineState();
        previousFactory = FindGroupingMapperFactory();
        previousMapping = FindPocketFaceMapping();
        RegisterMcThroughPocketRecognizers();
        RegisterMcBlindPocketRecognizer();
        RegisterPocketMappers();
        RegisterGroupingMapper();
        GeneralRecognitionOptions mill;
        options.GetMillOptions(mill);
        mill.SetSteppedPocketAsIsland(1);
        options.SetMillOptions(mill);
    }
    void TearDown() override {
        for (CMfgFeature* f : Items(features))
            if (CMfgFeature::IsLiveFeature(f)) delete f;
        RegisterGroupingMapperFactory(previousFactory);
        RegisterPocketFaceMapping(previousMapping);
        ResetMcPocketPipelineState();
    }
    // The whole-body run's features with their face sets completed, grouped as the automatic
    // process groups them before its stepped pocket pass.
    void MapBody(int body) {
        CMfgMappingContext context(body);
        int from = body, to = body;
        context.SetFaceMap(context.BuildFaceMap(&from, &to));
        CMfgAutomaticProcess process;
        process.SetOptions(options);
        {
            CMfgMcPocketMapper mapper;
            mapper.SetAutomaticProcess(&process);
            int b = body, o = 0;
            mapper.Map(&b, features, &o, &context);
        }
        CMfgFeatureGrouper(&options).CompleteMillingFaceSets(features);
        CMfgFeatureGrouper(&options).Run(features);
    }
    // The parent and its steps of the run: the one feature with children.
    CMfgFeature* Parent() {
        CMfgFeature* parent = nullptr;
        for (CMfgFeature* f : Items(features))
            if (!ChildrenOf(f).empty()) parent = parent ? nullptr : f;
        return parent;
    }

    CMfgRecognitionOptions options;
    CMfgPtrList features;
    CMfgGroupingMapperFactory previousFactory = nullptr;
    CMfgPocketFaceMapping previousMapping;
};

// One blind step against the upper pocket's wall x = 16: the step keeps its place with the parent's
// walls and both depths, the parent goes, and the ledge the pocket mapper finds on the parent's
// floor and the step's wall x = 10 takes the step's floor as its end.
TEST_F(GroupingPasses, AOneStepPocketBecomesTheDeepStepAndTheLedgeTheMapperFinds) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const int body = pockettest::ToBody(SteppedPocket({{10, 16}}), nurbs);
        ASSERT_NE(body, 0);
        const int upperFloor = FaceAt(body, 7, 10, 7), stepFloor = FaceAt(body, 13, 10, 4);
        const int stepWall = FaceAt(body, 10, 10, 5.5);
        ASSERT_TRUE(upperFloor && stepFloor && stepWall);
        MapBody(body);
        CMfgFeature* P = Parent();
        ASSERT_NE(P, nullptr);
        ASSERT_EQ(ChildrenOf(P).size(), 1u);
        CMfgFeature* T = ChildrenOf(P)[0];
        ASSERT_EQ(Cef(P), std::vector<int>{upperFloor});
        ASSERT_EQ(Cef(T), std::vector<int>{stepFloor});
        const std::vector<int> parentWalls = Csf(P);
        const double depth = Depth(P) + Depth(T);
        ASSERT_EQ(features.GetCount(), 2);

        CMfgFeatureGrouper(&options).RemapSteppedPockets(body, features, options);
        EXPECT_FALSE(CMfgFeature::IsLiveFeature(P));
        const std::vector<CMfgFeature*> after = Items(features);
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(after[0], T);
        CMfgFeature* L = after[1];
        EXPECT_NE(L, T);
        EXPECT_NEAR(Depth(T), depth, 1e-6);
        EXPECT_EQ(Csf(T), parentWalls);
        EXPECT_TRUE(SideSets(T).empty());
        // The ledge stands on the step's floor, up to the parent's floor.
        EXPECT_EQ(L->GetType(), 8);
        EXPECT_EQ(Csf(L), std::vector<int>{stepWall});
        EXPECT_EQ(Sef(L), std::vector<int>{stepFloor});
        for (CMfgFeature* f : after) delete f;
        features.RemoveAll();
    }
}

// Two steps of one depth at both ends of the upper floor: the first takes the second's floor and
// the parent's outline, the second and the parent go, and the ledge between them has both step
// floors as its ends.
TEST_F(GroupingPasses, TwoStepsOfOneDepthMergeIntoTheFirstBesideTheLedge) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const int body = pockettest::ToBody(SteppedPocket({{4, 8}, {12, 16}}), nurbs);
        ASSERT_NE(body, 0);
        const int left = FaceAt(body, 6, 10, 4), right = FaceAt(body, 14, 10, 4);
        const int leftWall = FaceAt(body, 8, 10, 5.5), rightWall = FaceAt(body, 12, 10, 5.5);
        ASSERT_TRUE(left && right && leftWall && rightWall);
        MapBody(body);
        CMfgFeature* P = Parent();
        ASSERT_NE(P, nullptr);
        const std::vector<CMfgFeature*> steps = ChildrenOf(P);
        ASSERT_EQ(steps.size(), 2u);
        ASSERT_EQ(features.GetCount(), 3);
        const std::vector<int> parentWalls = Csf(P);
        const double depth = Depth(P) + Depth(steps[0]);

        CMfgFeatureGrouper(&options).RemapSteppedPockets(body, features, options);
        const std::vector<CMfgFeature*> after = Items(features);
        ASSERT_EQ(after.size(), 2u);
        EXPECT_FALSE(CMfgFeature::IsLiveFeature(P));
        // The merged step is the first of the deepest group as the parent listed them.
        CMfgFeature* M = after[0];
        CMfgFeature* other = M == steps[0] ? steps[1] : steps[0];
        EXPECT_TRUE(M == steps[0] || M == steps[1]);
        EXPECT_FALSE(CMfgFeature::IsLiveFeature(other));
        EXPECT_EQ(Cef(M), (std::vector<int>{std::min(left, right), std::max(left, right)}));
        EXPECT_EQ(Csf(M), parentWalls);
        EXPECT_NEAR(Depth(M), depth, 1e-6);
        CMfgFeature* L = after[1];
        EXPECT_EQ(L->GetType(), 8);
        EXPECT_EQ(Csf(L), (std::vector<int>{std::min(leftWall, rightWall), std::max(leftWall, rightWall)}));
        EXPECT_EQ(Sef(L), (std::vector<int>{std::min(left, right), std::max(left, right)}));
        for (CMfgFeature* f : after) delete f;
        features.RemoveAll();
    }
}

// The features of a whole automatic run on the body as the feature manager makes it (a working copy
// of the body mapped inside the run's working partition; pockets only), with "Stepped Pocket As
// Island" set or not, to be checked while the manager holds them.
class WholeRun {
public:
    WholeRun(int body, int steppedAsIsland) {
        process.SetRecognizeHoles(0);
        process.SetRecognizeCompoundHoles(0);
        process.SetRecognizePatterns(0);
        CMfgRecognitionOptions run;
        process.GetOptions(run);
        GeneralRecognitionOptions mill;
        run.GetMillOptions(mill);
        mill.SetSteppedPocketAsIsland(steppedAsIsland);
        run.SetMillOptions(mill);
        process.SetOptions(run);
        int reference = body;
        ran = manager.Initialize(&reference) == 1 && manager.Recognize(&process) == 1;
        if (!ran) return;
        // The container's features and the islands they own, which no list of it holds.
        CMfgPtrList all;
        manager.GetContainer()->GetAllFeatures(all);
        std::vector<CMfgFeature*> listed = Items(all);
        for (size_t i = 0; i < listed.size(); ++i)
            if (auto* m = dynamic_cast<CMfgMillingFeature*>(listed[i])) {
                CMfgPtrList islands;
                m->GetIslandList(islands);
                for (CMfgFeature* island : Items(islands))
                    if (std::find(listed.begin(), listed.end(), island) == listed.end()) listed.push_back(island);
            }
        for (CMfgFeature* f : listed) {
            auto* m = dynamic_cast<CMfgMillingFeature*>(f);
            if (!m) continue;
            milling.push_back(f);
            for (int sheet : {m->GetBottomProfileSheet(), m->GetTopProfileSheet()})
                if (sheet != 0) sheets.push_back(sheet);
        }
        std::sort(sheets.begin(), sheets.end());
        sheets.erase(std::unique(sheets.begin(), sheets.end()), sheets.end());
    }
    // The manager's notification relay stays registered after its release; the run takes it away
    // as the recognition command does after its runs.
    ~WholeRun() {
        manager.Release();
        aqv_register_notifications(nullptr, nullptr);
    }
    // The one milling feature with that floor alone; null when none or several.
    CMfgFeature* WithFloor(int floor) const {
        CMfgFeature* found = nullptr;
        for (CMfgFeature* f : milling)
            if (Cef(f) == std::vector<int>{floor}) {
                if (found) return nullptr;
                found = f;
            }
        return found;
    }

    CMfgAutomaticProcess process;
    CCorvaneManager manager;
    bool ran = false;
    std::vector<CMfgFeature*> milling;
    std::vector<int> sheets;  // the profile sheets the milling features hold
};

// The stepped pass in a whole run: the upper pocket's and the steps' sheets come from the family
// mappers' run on the working copy, the ledge's from the pass's mapping of the body's faces, and
// the merge unites sweeps of both. Off, the upper pocket holds the steps as its children. On, the
// first step takes the others' floors, the upper pocket's walls and both depths, the upper pocket
// and the other steps go, and the ledge the pocket mapper finds on the upper floor and the steps'
// walls stands on the step floors, inside the merged step as its island. Either way every sheet
// the features hold lives in the body's partition after the run, no other body is left over, and
// after the manager's release the kernel holds the bodies it held before.
TEST_F(GroupingPasses, AWholeAutomaticRunMakesTheDeepStepAndItsLedgeWhenSteppedPocketsAreIslands) {
    using Point = std::array<double, 3>;
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> steps;
        Point upperFloor;
        std::vector<Point> stepFloors, ledgeWalls;
    };
    const Case cases[] = {
        {"one step", {{10, 16}}, {7, 10, 7}, {{13, 10, 4}}, {{10, 10, 5.5}}},
        {"two steps of one depth", {{4, 8}, {12, 16}}, {10, 10, 7}, {{6, 10, 4}, {14, 10, 4}},
         {{8, 10, 5.5}, {12, 10, 5.5}}},
    };
    for (const Case& c : cases)
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? ", B-surfaces" : ", analytic"));
            const int body = pockettest::ToBody(SteppedPocket(c.steps), nurbs);
            ASSERT_NE(body, 0);
            auto facesAt = [&](const std::vector<Point>& points) {
                std::vector<int> faces;
                for (const Point& p : points) faces.push_back(FaceAt(body, p[0], p[1], p[2]));
                std::sort(faces.begin(), faces.end());
                return faces;
            };
            const int upperFloor = FaceAt(body, c.upperFloor[0], c.upperFloor[1], c.upperFloor[2]);
            const std::vector<int> stepFloors = facesAt(c.stepFloors), ledgeWalls = facesAt(c.ledgeWalls);
            ASSERT_NE(upperFloor, 0);
            ASSERT_EQ(std::count(stepFloors.begin(), stepFloors.end(), 0), 0);
            ASSERT_EQ(std::count(ledgeWalls.begin(), ledgeWalls.end(), 0), 0);
            const int bodies = KernelBodyCount();
            std::vector<int> parentWalls;
            double depth = 0.0;
            for (int on : {0, 1}) {
                SCOPED_TRACE(on ? "stepped pockets as islands" : "by default");
                {
                    WholeRun run(body, on);
                    ASSERT_TRUE(run.ran);
                    for (int sheet : run.sheets)
                        EXPECT_EQ(PartitionOf(sheet), PartitionOf(body)) << "sheet " << sheet;
                    // The body, the manager's working copy and the features' sheets.
                    EXPECT_EQ(KernelBodyCount(), bodies + 1 + static_cast<int>(run.sheets.size()));
                    if (!on) {
                        ASSERT_EQ(run.milling.size(), c.steps.size() + 1);
                        CMfgFeature* P = run.WithFloor(upperFloor);
                        ASSERT_NE(P, nullptr);
                        std::vector<CMfgFeature*> steps;
                        for (int floor : stepFloors) steps.push_back(run.WithFloor(floor));
                        std::vector<CMfgFeature*> children = ChildrenOf(P);
                        std::sort(steps.begin(), steps.end());
                        std::sort(children.begin(), children.end());
                        EXPECT_EQ(children, steps);
                        parentWalls = Csf(P);
                        depth = Depth(P) + Depth(steps[0]);
                        EXPECT_NEAR(depth, 6, 1e-6);
                    } else {
                        ASSERT_EQ(run.milling.size(), 2u);
                        CMfgFeature* M = Cef(run.milling[0]) == stepFloors ? run.milling[0] : run.milling[1];
                        CMfgFeature* L = run.milling[0] == M ? run.milling[1] : run.milling[0];
                        EXPECT_EQ(Cef(M), stepFloors);
                        EXPECT_EQ(M->GetType(), 4);
                        EXPECT_NEAR(Depth(M), depth, 1e-6);
                        EXPECT_EQ(Csf(M), parentWalls);
                        EXPECT_TRUE(SideSets(M).empty());
                        EXPECT_EQ(L->GetType(), 8);
                        EXPECT_EQ(Csf(L), ledgeWalls);
                        EXPECT_EQ(Sef(L), stepFloors);
                        CMfgPtrList islands, parents;
                        dynamic_cast<CMfgMillingFeature*>(M)->GetIslandList(islands);
                        L->GetParentFeatures(parents);
                        EXPECT_EQ(Items(islands), std::vector<CMfgFeature*>{L});
                        EXPECT_EQ(Items(parents), std::vector<CMfgFeature*>{M});
                    }
                }
                EXPECT_EQ(KernelBodyCount(), bodies);
            }
            PK_ENTITY_delete(1, &body);
        }
}

// When the pocket mapping answers 0 (here: no face-set entries registered, so the registered
// grouping mapper maps nothing), the parent and its step stay as they were and no feature or
// kernel body is left over.
TEST_F(GroupingPasses, WithoutAMappedLedgeTheStepsStayAsTheyWere) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const int body = pockettest::ToBody(SteppedPocket({{10, 16}}), nurbs);
        ASSERT_NE(body, 0);
        MapBody(body);
        CMfgFeature* P = Parent();
        ASSERT_NE(P, nullptr);
        CMfgFeature* T = ChildrenOf(P)[0];
        const std::vector<int> walls = Csf(T);
        const double depth = Depth(T);
        const std::vector<CMfgFeature*> before = Items(features);
        const int bodies = KernelBodyCount();

        RegisterPocketFaceMapping(CMfgPocketFaceMapping());
        CMfgFeatureGrouper(&options).RemapSteppedPockets(body, features, options);
        RegisterPocketMappers();
        EXPECT_EQ(Items(features), before);
        EXPECT_EQ(Csf(T), walls);
        EXPECT_NEAR(Depth(T), depth, 1e-9);
        EXPECT_EQ(ChildrenOf(P), std::vector<CMfgFeature*>{T});
        EXPECT_EQ(KernelBodyCount(), bodies);
        for (CMfgFeature* f : before) delete f;
        features.RemoveAll();
    }
}

// A radial pocket in a bar: the regrouping hands its faces to the pocket mapper, which asks the
// application whether to go on; stopped there, the mapper answers 0, the pocket keeps its place and
// no kernel body is left over.
TEST_F(GroupingPasses, APocketStaysWhenTheMapperIsStopped) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const int body = pockettest::ToBody(CAxisPocketBar(), nurbs);
        ASSERT_NE(body, 0);
        const double c = std::cos(kPi / 9), s = std::sin(kPi / 9);
        // The B-surface copy's floor comes in two pieces, one on each side of y = 0.
        AQVList<int> cef;
        for (double t : {-0.05, 0.05}) cef.AddUnique(FaceAt(body, 7 * std::cos(t), 7 * std::sin(t), 10));
        const int wallA = FaceAt(body, 8.5 * c, -8.5 * s, 10), wallB = FaceAt(body, 8.5 * c, 8.5 * s, 10);
        const int endA = FaceAt(body, 8.5, 0, 5), endB = FaceAt(body, 8.5, 0, 15);
        ASSERT_TRUE(!cef.Find(0) && wallA && wallB && endA && endB);
        auto* pocket = new CMfgPocketFeature;
        pocket->SetCategory(2);
        pocket->SetEndType(1);
        AQVList<int> csf;
        for (int w : {wallA, wallB, endA, endB}) csf.Append(w);
        pocket->SetCEFs(cef);
        pocket->SetCSFs(csf);
        features.AddTail(pocket);
        options.SetRecognizeCAxisFeatures(1);
        CMfgFeatureGrouper grouper(&options);
        // The radial test asks every wall for its edge on the first floor face: on the B-surface
        // copy one wall borders only the second floor piece, so its pocket is not even offered to
        // the mapper; the analytic pocket is.
        const int offered = grouper.IsCAxisCandidate(pocket);
        EXPECT_EQ(offered, nurbs ? 0 : 1);
        const int bodies = KernelBodyCount();

        g_progressCodes.clear();
        aqv_set_progress_callback(&StopAtStart);
        grouper.RegroupCAxisPockets(body, features, 1);
        aqv_set_progress_callback(nullptr);
        EXPECT_EQ(g_progressCodes, offered ? std::vector<int>{kMcPocketProgressStart} : std::vector<int>{});
        EXPECT_EQ(Items(features), std::vector<CMfgFeature*>{pocket});
        EXPECT_EQ(Csf(pocket), Sorted(csf));
        EXPECT_EQ(Cef(pocket), Sorted(cef));
        EXPECT_EQ(KernelBodyCount(), bodies);
        delete pocket;
        features.RemoveAll();
    }
}

// A pocket on a shaft as the body run reports it (type 4: the floor as its CEF, the walls as its
// CSFs, the shaft's face as its SEF), regrouped with the "C-Axis Features " switch on. The sector
// pocket's floor and the shaft's face above it are coaxial cylinders: the pocket mapper gives it its
// own axis, toward the shaft's axis along one of its walls (the last wall of its ring decides), and
// its own depth, the radial distance 20 - 15 from the shaft's face down to the floor; the C-axis
// feature with the same faces takes the pocket's place. The flat pocket is not offered (a planar
// floor is machined along its normal, and re-mapping every planar pocket of a part would find the
// same pockets again at several times the cost of the run), so it stays. Either way the mapping
// leaves no kernel body behind.
TEST_F(GroupingPasses, ARadialPocketOnAShaftBecomesOneCAxisFeatureWithItsOwnAxisAndDepth) {
    using Point = std::array<double, 3>;
    const double c = std::cos(kSectorHalfAngle), s = std::sin(kSectorHalfAngle);
    struct Case {
        const char* name;
        TopoDS_Shape (*shape)();
        std::vector<Point> walls;
        bool cAxis;
    };
    const Case cases[] = {
        {"sector pocket on a cylinder floor", &ShaftWithSectorPocket,
         {{17.5 * c, -17.5 * s, 20}, {17.5 * c, 17.5 * s, 20}, {17.5, 0, 15}, {17.5, 0, 25}}, true},
        {"flat pocket", &ShaftWithFlatPocket, {{17, -5, 20}, {17, 5, 20}, {17, 0, 15}, {17, 0, 25}}, false},
    };
    options.SetRecognizeCAxisFeatures(1);
    for (const Case& k : cases)
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (nurbs ? ", B-surfaces" : ", analytic"));
            const int body = pockettest::ToBody(k.shape(), nurbs);
            ASSERT_NE(body, 0);
            const int floor = FaceAt(body, 15, 0, 20), shaft = FaceAt(body, -20, 0, 20);
            AQVList<int> csf;
            for (const Point& p : k.walls) csf.Append(FaceAt(body, p[0], p[1], p[2]));
            ASSERT_TRUE(floor && shaft && !csf.Find(0));
            auto* pocket = new CMfgPocketFeature;
            pocket->SetCategory(2);
            pocket->SetEndType(1);
            AQVList<int> cef, sef;
            cef.Append(floor);
            sef.Append(shaft);
            pocket->SetCEFs(cef);
            pocket->SetCSFs(csf);
            pocket->SetSEFs(sef);
            features.AddTail(pocket);
            CMfgFeatureGrouper grouper(&options);
            EXPECT_EQ(grouper.IsCAxisCandidate(pocket), k.cAxis ? 1 : 0);
            const int bodies = KernelBodyCount();

            grouper.RegroupCAxisPockets(body, features, 1);
            ASSERT_EQ(features.GetCount(), 1);
            CMfgFeature* R = Items(features)[0];
            // Besides the body, only the sheets the feature holds, in the body's partition.
            auto* m = dynamic_cast<CMfgMillingFeature*>(R);
            std::vector<int> sheets;
            for (int sheet : {m->GetBottomProfileSheet(), m->GetTopProfileSheet()})
                if (sheet != 0 && std::find(sheets.begin(), sheets.end(), sheet) == sheets.end())
                    sheets.push_back(sheet);
            for (int sheet : sheets) EXPECT_EQ(PartitionOf(sheet), PartitionOf(body)) << "sheet " << sheet;
            EXPECT_EQ(KernelBodyCount(), bodies + static_cast<int>(sheets.size()));
            if (!k.cAxis) {
                EXPECT_EQ(R, pocket);
                EXPECT_EQ(R->GetType(), 4);
            } else {
                EXPECT_FALSE(CMfgFeature::IsLiveFeature(pocket));
                ASSERT_EQ(R->GetType(), 5);
                EXPECT_EQ(R->GetCategory(), 2);
                EXPECT_EQ(Cef(R), std::vector<int>{floor});
                EXPECT_EQ(Csf(R), Sorted(csf));
                EXPECT_EQ(Sef(R), std::vector<int>{shaft});
                EXPECT_TRUE(SideSets(R).empty());
                EXPECT_EQ(m->GetEndType(), 1);
                EXPECT_EQ(m->GetVolumeType(), 1);
                // The milling parameterizer's machining-type step classes a blind feature whose floor
                // is not a plane across its direction as multi-axis.
                EXPECT_EQ(m->GetMachiningType(), 2);
                EXPECT_NEAR(Depth(R), 5.0, 1e-6);
                double d[3] = {0, 0, 0};
                R->GetDirection(d);
                EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1.0, 1e-9);
                EXPECT_NEAR(d[2], 0.0, 1e-9);
                // Toward the axis, in the plane of a side wall (15 degrees off -x) or of the end
                // walls' middle (-x).
                const double angle = std::fabs(std::atan2(-d[1], -d[0]));
                EXPECT_TRUE(std::fabs(angle) < 1e-6 || std::fabs(angle - kSectorHalfAngle) < 1e-6) << angle;
            }
            for (CMfgFeature* f : Items(features)) delete f;
            features.RemoveAll();
            EXPECT_EQ(KernelBodyCount(), bodies);
            PK_ENTITY_delete(1, &body);
        }
}

}  // namespace
}  // namespace groupingpassestest
