// The core pocket, machining-volume and structural feature mappers: their entries and guards, the
// recognizer controls a run sets, the shape type codes, the blank containment test and the stock
// chain of machining volumes, the clean-up of what each run makes, and their registration.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "PocketFixtures.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/QVOutcome.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/topology/AqvFeatureFaceSet.h"
#include "kerdepen/API/FeatureTree.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/descriptors/AQS.h"
#include "pk/api/pk.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "pockets/mapping/CMfgCorePocketMapper.h"
#include "pockets/mapping/CMfgMcVolMapper.h"
#include "pockets/mapping/CorePocketMapperRegistration.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgLocalProcess.h"
#include "process/CMfgMapperRegistry.h"
#include "process/CMfgMappingContext.h"

namespace {

std::vector<int> g_coreCodes;
int g_coreAnswer = 1;
// The words of the failure records posted to the application.
std::vector<std::string> g_failureTexts;

int CatchFailures(int code, ...) {
    va_list args;
    va_start(args, code);
    void* data = va_arg(args, void*);
    va_end(args);
    if (data && IsCodeOf(code, QV_BASE_CATEGORY, "QV_FAILED"))
        g_failureTexts.push_back(OutcomeText(*static_cast<QVOutcome*>(data)));
    return 1;
}

int AnswerCoreProgress(CMfgProgressRecord* record) {
    if (record->GetEvent() != 1) g_coreCodes.push_back(record->GetEvent());
    return g_coreAnswer;
}

int LiveBodies() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    PK_SESSION_ask_parts(&n, &parts);
    PK_MEMORY_free(parts);
    return n;
}

double Volume(int body) {
    double v = 0.0;
    QVBody(body).GetVolume(v);
    return v;
}

TopoDS_Shape Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
}

void DeleteFeatures(CMfgPtrList& list) {
    while (!list.IsEmpty()) delete static_cast<CMfgFeature*>(list.RemoveHead());
}

// A recognizer that ran (or failed) and made a result body: a copy of the body it was given.
class CopyingCoreMapper : public CMfgCorePocketMapper {
public:
    int ran = 1;
    int made = 0;

protected:
    int RecognizeFeatures(int body, const AQVList<int>*, int, int& resultBody, int& shapes) override {
        resultBody = made = QVBody(body).Copy().GetTag();
        shapes = ran;
        return ran;
    }
};

class CoreMappers : public ::testing::Test {
protected:
    void SetUp() override {
        g_coreCodes.clear();
        g_coreAnswer = 1;
        aqv_set_progress_callback(&AnswerCoreProgress);
    }
    void TearDown() override { aqv_set_progress_callback(nullptr); }
};

} // namespace

TEST(CorePocketCodes, ShapesBecomePocketsSlotsAndBosses) {
    struct Case {
        int kind, endKind, protrusion, code;
    };
    const std::vector<Case> cases = {
        {1, 0, 0, 4}, {5, 2, 0, 4}, {9, 0, 0, 4}, {2, 0, 0, 6}, {3, 2, 0, 6}, {6, 0, 0, 6}, {7, 0, 0, 6},
        {4, 0, 0, 0}, {8, 0, 0, 0}, {0, 0, 0, 0}, {10, 0, 0, 0},
        // A protrusion is a boss whatever its kind; a double-blind shape is nothing, even raised.
        {4, 0, 1, 8}, {1, 2, 1, 8}, {1, 1, 0, 0}, {2, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " end " << c.endKind << " raised " << c.protrusion);
        EXPECT_EQ(CorePocketTypeCode(c.kind, c.endKind, c.protrusion), c.code);
    }
    const std::vector<std::pair<int, int>> ends = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {-1, 0}};
    for (auto [kind, type] : ends) EXPECT_EQ(CorePocketEndType(kind), type) << kind;
    const std::vector<std::pair<int, int>> volumes = {{0, 1}, {1, 2}, {2, 0}, {-1, 0}};
    for (auto [flag, type] : volumes) EXPECT_EQ(CorePocketVolumeType(flag), type) << flag;
}

TEST(CorePocketControls, ARunSetsTheRecognizerControls) {
    struct Case {
        int cornerProtrusion, filleted, filter;
    };
    const std::vector<std::pair<int, int>> fixed = {
        {AQV_CTRL_AllowRemoveRedundantTopology, 0}, {AQV_CTRL_ClosedContourCheck, 1},
        {AQV_CTRL_FeatureSubTypePreference, 1},     {AQV_CTRL_BlindType, 1},
        {AQV_CTRL_ThroughType, 1},                  {AQV_CTRL_DoubleBlindType, 0},
        {AQV_CTRL_MultiChainCsfCheck, 0},           {AQV_CTRL_EstimateFeatures, 1},
    };
    std::vector<std::pair<int, int>> saved;
    for (int c : {AQV_CTRL_AllowCornerProtrusion, AQV_CTRL_FilletedFeature}) {
        int v = 0;
        aqv_get_control_state(c, v);
        saved.push_back({c, v});
    }
    for (auto [c, v] : fixed) {
        int old = 0;
        aqv_get_control_state(c, old);
        saved.push_back({c, old});
    }
    for (const Case& c : std::vector<Case>{{0, 0, 0}, {1, 1, 1}, {5, 0, 1}, {0, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << "corner " << c.cornerProtrusion << " filleted " << c.filleted);
        // Every control starts the other way round, so that each must be written.
        for (auto [control, value] : fixed) aqv_set_control_state(control, 1 - value);
        aqv_set_control_state(AQV_CTRL_AllowCornerProtrusion, c.cornerProtrusion ? 0 : 1);
        aqv_set_control_state(AQV_CTRL_FilletedFeature, 1 - c.filleted);
        CMfgRecognitionOptions options;
        GeneralRecognitionOptions general;
        options.GetMillOptions(general);
        general.SetCornerProtrusion(c.cornerProtrusion);
        general.SetFilterPocketWithoutProfile(c.filter);
        options.SetMillOptions(general);
        CMfgCorePocketMapper mapper;
        mapper.SetFilletedFeatures(c.filleted);
        mapper.ApplyRecognitionControls(options);
        int value = -1;
        aqv_get_control_state(AQV_CTRL_AllowCornerProtrusion, value);
        EXPECT_EQ(value, c.cornerProtrusion ? 1 : 0);
        aqv_get_control_state(AQV_CTRL_FilletedFeature, value);
        EXPECT_EQ(value, c.filleted);
        for (auto [control, expected] : fixed) {
            aqv_get_control_state(control, value);
            EXPECT_EQ(value, expected) << "control " << control;
        }
        EXPECT_EQ(mapper.GetFilterWithoutProfile(), c.filter);
    }
    for (auto [c, v] : saved) aqv_set_control_state(c, v);
}

TEST_F(CoreMappers, TheCorePocketMapperGuardsItsEntriesAndReportsStopsAsFailures) {
    const int part = pockettest::ToBody(Box(0, 0, 0, 10, 10, 10), false);
    ASSERT_NE(part, 0);
    CMfgMappingContext context(part);
    CMfgAutomaticProcess process;
    CMfgLocalProcess local;
    CMfgPtrList features;
    int body = part, out = -1;
    AQVList<int> faces;
    {
        CMfgCorePocketMapper mapper;
        EXPECT_EQ(mapper.Map(&body, features, &out, &context), 0);  // no process
        mapper.SetAutomaticProcess(&process);
        EXPECT_EQ(mapper.Map(&body, features, &out, nullptr), 0);
        EXPECT_EQ(mapper.MapLocal(faces, &body, features, &out, &context), 0);  // no local process
        EXPECT_TRUE(g_coreCodes.empty());
        // No body to recognize on is no result, for both entries.
        int none = 0;
        EXPECT_EQ(mapper.Map(&none, features, &out, &context), 0);
        EXPECT_EQ(out, 0);
        mapper.SetLocalProcess(&local);
        EXPECT_EQ(mapper.MapLocal(faces, &none, features, &out, &context), 0);
        EXPECT_TRUE(g_coreCodes.empty());
        // A stop at the first question is no result either; the body is handed back as it came.
        g_coreAnswer = 0;
        out = -1;
        EXPECT_EQ(mapper.Map(&body, features, &out, &context), 0);
        EXPECT_EQ(out, part);
        EXPECT_EQ(g_coreCodes, (std::vector<int>{kCorePocketProgressStart}));
        // A run that goes through asks twice and leaves the body the caller's. A process that
        // does not ask for the core's extraction gets no result, and the application is told so
        // in words rather than handed an empty success.
        g_coreAnswer = 1;
        aqv_set_continue_flag(1);
        for (int asked : {0, 1}) {
            SCOPED_TRACE(asked ? "core pockets asked for" : "core pockets not asked for");
            process.SetRecognizeCorePockets(asked);
            g_coreCodes.clear();
            g_failureTexts.clear();
            aqv_register_notifications(&CatchFailures, nullptr);
            EXPECT_EQ(mapper.Map(&body, features, &out, &context), 0);
            aqv_register_notifications(nullptr, nullptr);
            EXPECT_EQ(g_coreCodes, (std::vector<int>{kCorePocketProgressStart, kCorePocketProgressEnd}));
            // The core finds no feature volume on a plain block.
            EXPECT_EQ(g_failureTexts,
                      (std::vector<std::string>{asked ? kCorePocketNothingFoundText : kCorePocketNotRunText}));
            EXPECT_EQ(out, part);
        }
    }
    EXPECT_TRUE(features.IsEmpty());
    EXPECT_TRUE(MDLIsEntity(part));
    QVBody(part).DeleteBody();
}

TEST_F(CoreMappers, TheRecognizersResultBodyIsHandedOnOrDeletedAndTheGivenBodyStays) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface block" : "block");
        const int part = pockettest::ToBody(Box(0, 0, 0, 10, 10, 10), nurbs);
        ASSERT_NE(part, 0);
        CMfgMappingContext context(part);
        CMfgAutomaticProcess process;
        CMfgPtrList features;
        const int before = LiveBodies();
        int body = part, out = 0;
        {
            CopyingCoreMapper mapper;
            mapper.SetAutomaticProcess(&process);
            EXPECT_EQ(mapper.Map(&body, features, &out, &context), 1);
            EXPECT_NE(mapper.made, 0);
            EXPECT_EQ(out, mapper.made);
        }
        // The caller's body lives on, and the result body it now owns is the only new one.
        EXPECT_TRUE(MDLIsEntity(part));
        EXPECT_EQ(LiveBodies(), before + 1);
        QVBody(out).DeleteBody();
        {
            CopyingCoreMapper failing;
            failing.ran = 0;
            failing.SetAutomaticProcess(&process);
            // A recognizer that failed is said to have found nothing because it did not run.
            g_failureTexts.clear();
            aqv_register_notifications(&CatchFailures, nullptr);
            EXPECT_EQ(failing.Map(&body, features, &out, &context), 0);
            aqv_register_notifications(nullptr, nullptr);
            EXPECT_EQ(g_failureTexts, (std::vector<std::string>{kCorePocketNotRunText}));
            EXPECT_EQ(out, part);
            EXPECT_FALSE(MDLIsEntity(failing.made));
        }
        EXPECT_EQ(LiveBodies(), before);
        QVBody(part).DeleteBody();
    }
}

TEST(McVolumeContainment, TheBlankMustHoldThePartWithinAVolumeTolerance) {
    struct Case {
        const char* name;
        TopoDS_Shape blank, part;
        int contains;
    };
    const TopoDS_Shape part = Box(0, 0, 0, 10, 10, 10);
    // A large part: the volumes of its booleans differ from the part's by more than 1e-8.
    const TopoDS_Shape large = Box(0, 0, 0, 2000, 1500, 700);
    const TopoDS_Shape holed =
        BRepAlgoAPI_Cut(large, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(700, 600, -1), gp_Dir(0, 0, 1)), 333.3, 702).Shape())
            .Shape();
    const std::vector<Case> cases = {
        {"a blank equal to the part", part, part, 1},
        {"a larger blank", Box(-1, -2, -3, 12, 11, 14), part, 1},
        {"a blank that only partly overlaps", Box(5, -1, -1, 15, 11, 11), part, 0},
        {"a blank that only touches", Box(10, 0, 0, 20, 10, 10), part, 0},
        {"a blank inside the part", Box(2, 2, 2, 8, 8, 8), part, 0},
        {"a large blank around a large part", Box(-10, -10, -10, 2010, 1510, 710), large, 1},
        {"a blank equal to a large holed part", holed, holed, 1},
        {"a blank around a large holed part", Box(-10, -10, -10, 2010, 1510, 710), holed, 1},
        {"a blank that leaves out a rim of a large holed part", Box(-10, -10, -10, 2010, 1510, 699), holed, 0},
    };
    for (bool nurbs : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (nurbs ? ", B-surface copies" : ""));
            const int blank = pockettest::ToBody(c.blank, nurbs);
            const int body = pockettest::ToBody(c.part, nurbs);
            ASSERT_TRUE(blank && body);
            const int before = LiveBodies();
            const double v = Volume(body), w = Volume(blank);
            EXPECT_EQ(BlankContainsPart(blank, body), c.contains);
            // Nothing made on the way stays, and neither body changed.
            EXPECT_EQ(LiveBodies(), before);
            EXPECT_NEAR(Volume(body), v, 1e-9 * v);
            EXPECT_NEAR(Volume(blank), w, 1e-9 * w);
            QVBody(blank).DeleteBody();
            QVBody(body).DeleteBody();
        }
    }
    EXPECT_EQ(BlankContainsPart(0, 0), 0);
    EXPECT_DOUBLE_EQ(McVolumeTolerance(0.01), 1e-8);
    EXPECT_DOUBLE_EQ(McVolumeTolerance(1e6), 1e-1);
}

TEST(McVolumeStock, AVolumeComesOffTheStockAndOnlyThePieceWithThePartStays) {
    struct Case {
        const char* name;
        TopoDS_Shape volume;
        int result;
        double stockVolume;  // of the new stock
    };
    // The blank is 20 x 10 x 10, the part its half at x below 10.
    const std::vector<Case> cases = {
        {"a slab off the end", Box(15, -1, -1, 21, 11, 11), 1, 1500},
        {"a slab that splits the stock", Box(12, -1, -1, 14, 11, 11), 1, 1200},
        {"a volume that cuts the part", Box(8, -1, -1, 14, 11, 11), 0, 0},
    };
    for (bool nurbs : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (nurbs ? ", B-surface copies" : ""));
            const int stock = pockettest::ToBody(Box(0, 0, 0, 20, 10, 10), nurbs);
            const int part = pockettest::ToBody(Box(0, 0, 0, 10, 10, 10), nurbs);
            const int volume = pockettest::ToBody(c.volume, nurbs);
            ASSERT_TRUE(stock && part && volume);
            const int before = LiveBodies();
            int next = -1;
            EXPECT_EQ(RemoveVolumeFromStock(stock, volume, part, next), c.result);
            if (c.result == 1) {
                ASSERT_NE(next, 0);
                EXPECT_NEAR(Volume(next), c.stockVolume, 1e-6 * c.stockVolume);
                // The new stock is the one body added: the waste piece is gone.
                EXPECT_EQ(LiveBodies(), before + 1);
                QVBody(next).DeleteBody();
            } else {
                EXPECT_EQ(next, 0);
                EXPECT_EQ(LiveBodies(), before);
            }
            EXPECT_NEAR(Volume(stock), 2000, 1e-6 * 2000);
            for (int b : {stock, part, volume}) QVBody(b).DeleteBody();
        }
    }
}

TEST_F(CoreMappers, VolumePocketsBecomeAStockChainFromTheLastPocketToTheFirst) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copies" : "analytic");
        // The blank 30 x 10 x 10; the part has a pocket 4 deep at x 2..8 and one 7 deep at x 12..18,
        // both open to the top (z = 10), and the part ends at x = 20.
        const int blank = pockettest::ToBody(Box(0, 0, 0, 30, 10, 10), nurbs);
        TopoDS_Shape shape = Box(0, 0, 0, 20, 10, 10);
        shape = BRepAlgoAPI_Cut(shape, Box(2, 2, 6, 8, 8, 11)).Shape();
        shape = BRepAlgoAPI_Cut(shape, Box(12, 2, 3, 18, 8, 11)).Shape();
        const int part = pockettest::ToBody(shape, nurbs);
        ASSERT_TRUE(blank && part);
        // The volume pockets: their floors' sheets, the axis pointing down into the part.
        auto pocketAt = [&](double x0, double x1, double floor, double depth) {
            auto* pocket = new QVMcPocketFeature;
            pocket->SetKind(6);
            pocket->SetDepth(depth);
            pocket->SetAxis(QVVector(0, 0, -1));
            pocket->GetBodyTagRef() = pockettest::ToBody(
                BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, floor), gp_Dir(0, 0, 1)), x0, x1, 2, 8).Shape(), nurbs);
            return pocket;
        };
        auto* cluster = new QVMcPocketCluster(QVVector(0, 0, -1));
        cluster->GetPockets().Append(pocketAt(2, 8, 6, 4));
        cluster->GetPockets().Append(pocketAt(12, 18, 3, 7));
        auto* other = new QVMcPocketFeature;  // not a volume pocket: no feature
        other->SetKind(1);
        other->SetDepth(2);
        cluster->GetPockets().Append(other);
        AQVList<QVMcPocketCluster*> clusters;
        clusters.Append(cluster);

        CMfgMcVolMapper mapper;
        mapper.SetBlank(blank);
        mapper.SetPart(part);
        EXPECT_EQ(mapper.MapVolumes(clusters), 1);
        CMfgPtrList& made = mapper.GetMappedFeatures();
        ASSERT_EQ(made.GetCount(), 2);
        auto* first = static_cast<CMfgMillingFeature*>(made.GetAt(made.GetHeadPosition()));
        auto* second = static_cast<CMfgMillingFeature*>(made.GetAt(made.GetTailPosition()));
        // The deeper pocket, last in the cluster, comes first.
        EXPECT_DOUBLE_EQ(first->GetMaxDepth(), 7);
        EXPECT_DOUBLE_EQ(second->GetMaxDepth(), 4);
        EXPECT_NEAR(Volume(first->GetFeatureSolidBody()), 6 * 6 * 7, 1e-6 * 252);
        EXPECT_NEAR(Volume(second->GetFeatureSolidBody()), 6 * 6 * 4, 1e-6 * 144);
        // blank 3000 - 252, then - 144; the last stock is not yet the part (its end x 20..30 stays).
        EXPECT_NEAR(Volume(first->GetWipBody()), 3000 - 252, 1e-6 * 3000);
        EXPECT_NEAR(Volume(second->GetWipBody()), 3000 - 252 - 144, 1e-6 * 3000);
        EXPECT_NEAR(Volume(blank), 3000, 1e-6 * 3000);
        for (CMfgMillingFeature* f : std::vector<CMfgMillingFeature*>{first, second}) {
            QVBody(f->GetFeatureSolidBody()).DeleteBody();
            QVBody(f->GetWipBody()).DeleteBody();
        }
        DeleteFeatures(made);
        aqv_mcpocket_delete_clusters(clusters);
        QVBody(blank).DeleteBody();
        QVBody(part).DeleteBody();
    }
}

TEST_F(CoreMappers, TheVolumeMapperRefusesABlankThatDoesNotHoldThePart) {
    const int part = pockettest::ToBody(Box(0, 0, 0, 10, 10, 10), false);
    const int partial = pockettest::ToBody(Box(5, 0, 0, 15, 10, 10), false);
    const int equal = pockettest::ToBody(Box(0, 0, 0, 10, 10, 10), false);
    ASSERT_TRUE(part && partial && equal);
    struct Case {
        const char* name;
        int blank;
        std::vector<int> codes;
    };
    // The blank equal to the part passes the test and the run asks the application; the block has
    // no volume pocket, so nothing is made.
    const std::vector<Case> cases = {{"partial", partial, {}}, {"equal", equal, {16, 17}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_coreCodes.clear();
        CMfgAutomaticProcess process;
        CMfgRecognitionOptions options;
        process.GetOptions(options);
        options.SetBlankBody(&c.blank);
        process.SetOptions(options);
        CMfgMappingContext context(part);
        CMfgPtrList features;
        int body = part, out = 0;
        CMfgMcVolMapper mapper;
        mapper.SetAutomaticProcess(&process);
        EXPECT_EQ(mapper.Map(&body, features, &out, &context), 0);
        EXPECT_EQ(out, part);
        EXPECT_EQ(g_coreCodes, c.codes);
        EXPECT_TRUE(features.IsEmpty());
    }
    for (int b : {part, partial, equal}) QVBody(b).DeleteBody();
}

namespace {

// The factories set up their mappers from the process as the process planning asks: the core pocket
// mapper takes "Include Filleted Pockets" and, in an automatic run without holes, leaves the hole
// faces out; the machining-volume mapper runs in slab mode when slabs are asked for.
TEST(CorePocketMapperFactories, MappersAreSetFromTheProcess) {
    struct Case {
        int holes, filleted, slabs;
    } cases[] = {{1, 0, 0}, {0, 1, 1}, {0, 0, 0}, {1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.holes) + std::to_string(c.filleted) + std::to_string(c.slabs));
        CMfgAutomaticProcess process;
        process.SetRecognizeHoles(c.holes);
        process.SetIncludeFilletedPockets(c.filleted);
        process.SetRecognizeMcVolumeSlabs(c.slabs);
        CMfgMapperRequest request{CMfgMapperKind::CorePocket};
        request.process = &process;
        std::unique_ptr<CMfgModuleMapper> core(CreateCorePocketMapperForProcess(request));
        auto* corePocket = dynamic_cast<CMfgCorePocketMapper*>(core.get());
        ASSERT_NE(corePocket, nullptr);
        EXPECT_EQ(corePocket->GetFilletedFeatures(), c.filleted);
        EXPECT_EQ(corePocket->GetExcludeHoleFaces(), c.holes == 0 ? 1 : 0);
        std::unique_ptr<CMfgModuleMapper> volume(CreateMcVolumeMapperForProcess(request));
        auto* mcVolume = dynamic_cast<CMfgMcVolMapper*>(volume.get());
        ASSERT_NE(mcVolume, nullptr);
        EXPECT_EQ(mcVolume->GetSlabMode(), c.slabs);

        // The local process sets the filleted flag only; it has no machining volumes.
        CMfgLocalProcess local;
        local.SetRecognizeHoles(c.holes);
        local.SetIncludeFilletedPockets(c.filleted);
        request.process = &local;
        std::unique_ptr<CMfgModuleMapper> localCore(CreateCorePocketMapperForProcess(request));
        auto* localPocket = dynamic_cast<CMfgCorePocketMapper*>(localCore.get());
        ASSERT_NE(localPocket, nullptr);
        EXPECT_EQ(localPocket->GetFilletedFeatures(), c.filleted);
        EXPECT_EQ(localPocket->GetExcludeHoleFaces(), 0);
        EXPECT_EQ(CreateMcVolumeMapperForProcess(request), nullptr);
    }
}

}  // namespace

namespace {

// The core pocket mapper's tree step on hand-made shapes, whose face sets name made-up faces: one
// wall face each unless `faces` is false.
class TreeMapper : public CMfgCorePocketMapper {
public:
    using CMfgCorePocketMapper::AdoptFeatureTree;
    using CMfgCorePocketMapper::MapFeatureTree;
    using CMfgCorePocketMapper::MappedFeatures;
};

AQS* Shape(int id, int kind, int endCode, int material, bool faces = true) {
    auto* set = new AQVFeatureFaceSet;
    if (faces) set->FirstChain().Append(1000 + id, 0, 0);
    set->SetId(id);
    set->SetKind(kind);
    set->SetEndCode(endCode);
    set->SetMaterialFlag(material);
    auto* shape = new AQS(id, nullptr, nullptr);
    shape->SetFaceSet(set);
    return shape;
}

} // namespace

TEST(CorePocketTree, ShapesBecomeFeaturesOnceAndABossRelatedToAPocketIsItsIsland) {
    auto* tree = new FTree;
    AQS* pocket = Shape(1, 1, 0, 0);
    AQS* boss = Shape(2, 1, 0, 1);
    AQS* doubleBlind = Shape(3, 1, 1, 0);
    AQS* slot = Shape(4, 3, 2, 0);
    // A pocket whose volume names no face of the part (faces the extraction made) is no feature.
    AQS* faceless = Shape(5, 1, 0, 0, false);
    // The boss's shared faces bound it and are volume faces of the pocket.
    boss->GetFaceSet()->AddRelation(pocket->GetFaceSet(), 0);
    pocket->GetFaceSet()->AddRelation(boss->GetFaceSet(), 4);
    for (AQS* s : {pocket, boss, doubleBlind, slot, faceless}) tree->shapes.push(s);
    TreeMapper mapper;
    mapper.AdoptFeatureTree(tree);
    EXPECT_EQ(mapper.MapFeatureTree(), 1);
    CMfgPtrList& features = mapper.MappedFeatures();
    // The pocket and the slot stand at the top; the boss only as the pocket's island; the
    // double-blind shape and the faceless pocket give nothing.
    ASSERT_EQ(features.GetCount(), 2);
    auto* first = static_cast<CMfgMillingFeature*>(features.GetAt(features.GetHeadPosition()));
    auto* second = static_cast<CMfgMillingFeature*>(features.GetAt(features.GetTailPosition()));
    EXPECT_EQ(first->GetType(), 4);
    EXPECT_EQ(second->GetType(), 6);
    EXPECT_EQ(second->GetSlotType(), 2);  // shape kind 3: a corner slot
    EXPECT_EQ(second->GetEndType(), 3);   // through
    CMfgPtrList islands;
    first->GetIslands(islands);
    ASSERT_EQ(islands.GetCount(), 1);
    auto* island = static_cast<CMfgMillingFeature*>(islands.GetAt(islands.GetHeadPosition()));
    EXPECT_EQ(island->GetType(), 8);
    EXPECT_EQ(island->GetVolumeType(), 2);
    EXPECT_EQ(first->GetVolumeType(), 1);
    EXPECT_EQ(first->GetEndType(), 1);
    // A host takes its islands with it.
    for (auto pos = features.GetHeadPosition(); pos;) delete static_cast<CMfgFeature*>(features.GetNext(pos));
    features.RemoveAll();
}

namespace {

// The filleted pocket of the pocket fixtures as one recognized shape: walls and corner rounds as
// its side faces, the floor as its bottom and the block's top as its top end, carrying one blend
// (the floor fillet along a wall) whose side-1 spring runs on that wall and side-2 spring on the
// floor, with the given support kinds.
struct BlendedPocketShape {
    AQS* shape = nullptr;
    std::vector<int> ring;  // the walls and the corner rounds
};

BlendedPocketShape MakeBlendedPocketShape(const pockettest::PocketPart& part, int support1, int support2,
                                          bool springOnFloor) {
    BlendedPocketShape out;
    std::vector<int> corners, floorBlends;
    for (int b : part.blends) {
        const QVBox box = QVFace(b).GetBox();
        if (box.high().z() < 5.0 + 1.5 + 1e-6) floorBlends.push_back(b);
        else corners.push_back(b);
    }
    out.ring = part.walls;
    out.ring.insert(out.ring.end(), corners.begin(), corners.end());
    out.shape = Shape(1, 1, 0, 0, false);
    out.shape->SetDirection(QVVector(0, 0, -1));
    out.shape->SetDepth(5.0);
    AQVFeatureFaceSet* set = out.shape->GetFaceSet();
    for (int f : out.ring) set->FirstChain().Append(f, 0, 0);
    set->FirstChain().Append(part.floor, 0, 1);
    set->SecondChain().Append(part.top, 0, 2);
    // The floor fillet along a wall: a four-sided face whose springs lie opposite each other.
    int blend = 0, wall = 0;
    for (int b : floorBlends)
        for (int w : part.walls)
            if (!blend && !GetCoEdgeBetweenFaces(QVFace(b), QVFace(w), nullptr).IsNull()) {
                blend = b;
                wall = w;
            }
    if (!blend) return out;
    // Off the floor, the second spring is the one on the wall as well.
    const int floorSide = springOnFloor ? part.floor : wall;
    AQVList<int> faces, side1, side2;
    faces.Append(blend);
    side1.Append(GetCoEdgeBetweenFaces(QVFace(blend), QVFace(wall), nullptr).GetTag());
    side2.Append(GetCoEdgeBetweenFaces(QVFace(blend), QVFace(floorSide), nullptr).GetTag());
    auto* data = new CflFeatureData(faces, side1, side2, AQVList<int>(), AQVList<int>());
    data->SetSide1Support(support1);
    data->SetSide2Support(support2);
    out.shape->GetBlendFeatures().Add(new CflFeature(1, 1, data, new CflConstEdgeFillet(1.5, 0.0)));
    return out;
}

}  // namespace

// A pocket shape whose bottom blend has a support other than kinds 1 and 4 and springs split apart
// gets its profiles from the outline builder: the ring of walls and corner rounds cut at the floor
// (z = 5) and at the top (z = 10), every sheet edge mapped to a ring face. A blend supported by
// kinds 1 and 4, or one whose sides lie off the feature's bottom, leaves the profiles to the shape
// analyzer, which makes no such ring map.
TEST(CorePocketTree, ASplitBottomBlendGivesTheFeatureItsOutlines) {
    const pockettest::PocketPart part = pockettest::MakeFilletedPocket();
    ASSERT_NE(part.body, 0);
    ASSERT_EQ(part.walls.size(), 4u);
    struct Case {
        const char* name;
        int support1, support2;
        bool springOnFloor;
        bool outlined;
    };
    for (const Case& c : {Case{"split bottom blend", 2, 1, true, true}, Case{"supports 1 and 4", 1, 4, true, false},
                          Case{"blend off the bottom", 2, 1, false, false}}) {
        SCOPED_TRACE(c.name);
        BlendedPocketShape made = MakeBlendedPocketShape(part, c.support1, c.support2, c.springOnFloor);
        ASSERT_EQ(made.ring.size(), 8u);
        ASSERT_EQ(made.shape->GetBlendFeatures().GetCount(), 1);
        auto* tree = new FTree;
        tree->shapes.push(made.shape);
        TreeMapper mapper;
        mapper.AdoptFeatureTree(tree);
        ASSERT_EQ(mapper.MapFeatureTree(), 1);
        CMfgPtrList& features = mapper.MappedFeatures();
        ASSERT_EQ(features.GetCount(), 1);
        auto* pocket = static_cast<CMfgMillingFeature*>(features.GetAt(features.GetHeadPosition()));
        ASSERT_EQ(pocket->GetType(), 4);
        AQVOrderedMap<int, int> bottom, top;
        pocket->GetBottomProfile(bottom);
        pocket->GetTopProfile(top);
        auto ringMap = [&made](const AQVOrderedMap<int, int>& map) {
            if (map.GetCount() != static_cast<int>(made.ring.size())) return false;
            AQVList<int> seen;
            int edge = 0, face = 0;
            for (auto pos = map.GetStartPosition(); pos;) {
                map.GetNextAssoc(pos, edge, face);
                if (std::find(made.ring.begin(), made.ring.end(), face) == made.ring.end()) return false;
                seen.AddUnique(face);
            }
            return seen.GetCount() == map.GetCount();
        };
        EXPECT_EQ(ringMap(bottom), c.outlined);
        EXPECT_EQ(ringMap(top), c.outlined);
        if (c.outlined) {
            ASSERT_NE(pocket->GetBottomProfileSheet(), 0);
            ASSERT_NE(pocket->GetTopProfileSheet(), 0);
            EXPECT_NEAR(QVBody(pocket->GetBottomProfileSheet()).GetBox().high().z(), 5.0, 1e-6);
            EXPECT_NEAR(QVBody(pocket->GetTopProfileSheet()).GetBox().low().z(), 10.0, 1e-6);
            EXPECT_NE(pocket->GetBottomShape(), nullptr);
            EXPECT_NE(pocket->GetTopShape(), nullptr);
        }
        delete pocket;
        features.RemoveAll();
    }
}

namespace {

// The core pocket mapper's run on a part, as the automatic process asks for it, with the
// recognition attributes the recognition library defines; the part goes with the run.
struct CoreRun {
    explicit CoreRun(int part) : part(part), context(part), body(part) {
        RegisterRecognitionAttribDefs(MILEntity(part));
        process.SetRecognizeCorePockets(1);
        aqv_set_continue_flag(1);
        CMfgCorePocketMapper mapper;
        mapper.SetAutomaticProcess(&process);
        ran = mapper.Map(&body, features, &out, &context);
    }
    ~CoreRun() {
        DeleteFeatures(features);
        if (out && out != part && MDLIsEntity(out)) QVBody(out).DeleteBody();
        if (MDLIsEntity(part)) QVBody(part).DeleteBody();
    }
    int part;
    CMfgMappingContext context;
    CMfgAutomaticProcess process;
    CMfgPtrList features;
    int body, out = 0, ran = 0;
};

// The feature and the features chained behind it.
std::vector<CMfgFeature*> Chain(CMfgFeature* head) {
    std::vector<CMfgFeature*> out;
    for (CMfgFeature* f = head; f && out.size() < 10; ) {
        out.push_back(f);
        CMfgFeature* next = nullptr;
        f->GetNextFeature(next);
        f = next;
    }
    return out;
}

}  // namespace

// A slot that runs out through two planar end faces is reached through each of them again: its
// group is the slot as found and one more slot per end face, chained behind it, and only the first
// stands in the feature list. A slot open at one end only, or a corner notch, is reached one way.
TEST_F(CoreMappers, ASlotThroughThePartIsAGroupOfItsWaysIn) {
    struct Case {
        const char* name;
        TopoDS_Shape tool;
        size_t group;
        int endType;
    };
    const Case cases[] = {
        {"through slot", Box(15, -1, 10, 25, 41, 21), 3, 3},
        {"round groove across the part", BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, -1, 20), gp_Dir(0, 1, 0)), 5, 42).Shape(),
         3, 3},
        {"slot open at one end", Box(15, -1, 10, 25, 30, 21), 1, 1},
        {"corner notch", Box(-1, -1, 10, 15, 15, 21), 1, 1},
    };
    for (bool nurbs : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? ", B-surface" : ""));
            const int part = pockettest::ToBody(BRepAlgoAPI_Cut(Box(0, 0, 0, 40, 40, 20), c.tool).Shape(), nurbs);
            ASSERT_NE(part, 0);
            CoreRun run(part);
            ASSERT_EQ(run.ran, 1);
            ASSERT_EQ(run.features.GetCount(), 1);
            auto* head = static_cast<CMfgFeature*>(run.features.GetAt(run.features.GetHeadPosition()));
            const std::vector<CMfgFeature*> group = Chain(head);
            ASSERT_EQ(group.size(), c.group);
            for (CMfgFeature* f : group) {
                auto* slot = dynamic_cast<CMfgMillingFeature*>(f);
                ASSERT_NE(slot, nullptr);
                EXPECT_EQ(slot->GetType(), 6);
                EXPECT_EQ(slot->GetCategory(), 1);
                EXPECT_EQ(slot->GetEndType(), c.endType);
                EXPECT_NE(slot->GetTopProfileSheet(), 0);
                EXPECT_NE(slot->GetBottomProfileSheet(), 0);
            }
            EXPECT_EQ(std::set<CMfgFeature*>(group.begin(), group.end()).size(), group.size());
        }
    }
}

// A full-turn groove in a face is a blind pocket round the core the groove leaves, which stands in
// it as its island.
TEST_F(CoreMappers, AFullTurnGrooveIsAPocketWithItsCoreAsIsland) {
    const gp_Ax2 axis(gp_Pnt(20, 20, 15), gp_Dir(0, 0, 1));
    const TopoDS_Shape ring = BRepAlgoAPI_Cut(BRepPrimAPI_MakeCylinder(axis, 14, 6).Shape(),
                                              BRepPrimAPI_MakeCylinder(axis, 10, 6).Shape()).Shape();
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface" : "analytic");
        const int part = pockettest::ToBody(BRepAlgoAPI_Cut(Box(0, 0, 0, 40, 40, 20), ring).Shape(), nurbs);
        ASSERT_NE(part, 0);
        CoreRun run(part);
        ASSERT_EQ(run.ran, 1);
        ASSERT_EQ(run.features.GetCount(), 1);
        auto* pocket = static_cast<CMfgMillingFeature*>(run.features.GetAt(run.features.GetHeadPosition()));
        EXPECT_EQ(pocket->GetType(), 4);
        EXPECT_EQ(pocket->GetEndType(), 1);
        EXPECT_NEAR(pocket->GetMaxDepth(), 5.0, 1e-6);
        CMfgPtrList islands;
        pocket->GetIslands(islands);
        ASSERT_EQ(islands.GetCount(), 1);
        auto* core = static_cast<CMfgMillingFeature*>(islands.GetAt(islands.GetHeadPosition()));
        EXPECT_EQ(core->GetType(), 8);
        EXPECT_EQ(core->GetVolumeType(), 2);
    }
}
