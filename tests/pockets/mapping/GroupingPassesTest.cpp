// The feature grouper's re-mapping passes with the pocket mapper that the library registers: the
// stepped pocket re-mapping turns a parent and its steps into the merged step and the ledge the
// pocket mapper finds on the parent's floor and the steps' walls, and keeps them when nothing is
// mapped; the C-axis regrouping hands a pocket's faces to the pocket mapper and keeps the pocket
// when the mapper answers 0. Each part also as a B-surface copy.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "PocketFixtures.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgFeature.h"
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

int KernelBodyCount() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    if (PK_SESSION_ask_parts(&n, &parts) != PK_ERROR_no_errors) return -1;
    PK_MEMORY_free(parts);
    return n;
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
        // The B-surface copy's floor is no cylinder to the radial test, so its pocket is not even
        // offered to the mapper; the analytic pocket is.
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

}  // namespace
}  // namespace groupingpassestest
