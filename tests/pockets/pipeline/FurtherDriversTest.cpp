// The further pocket drivers: the second-generation runs along the set-up direction with registered
// sheet stages, the blind run alone, the body run without profiler, and the deletion of one pocket
// object; each with what it must leave behind (no sheet, no projection record, switch 3, the
// caller's clusters).
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "PipelineParts.h"
#include "PocketFixtures.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketEvents.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "pockets/pipeline/McPocketSecondGeneration.h"

namespace further_drivers {

namespace {

int g_liveSheets = 0;
int g_liveRecords = 0;
int g_liveFeatures = 0;
std::vector<int> g_events;
std::function<void()> g_onChain;

class CountedSheet : public McPocketSheetFeature {
public:
    CountedSheet() { ++g_liveSheets; }
    ~CountedSheet() override { --g_liveSheets; }
};

class CountedRecord : public QVVisibilityRecord {
public:
    CountedRecord() { ++g_liveRecords; }
    ~CountedRecord() override { --g_liveRecords; }
};

class CountedFeature : public QVMcPocketFeature {
public:
    CountedFeature() { ++g_liveFeatures; }
    ~CountedFeature() override { --g_liveFeatures; }
};

int Record(int code, ...) {
    const int first = McPocketEventCode(QVMCPOCKET_FACE_PROCESSED);
    if (code >= first && code <= McPocketEventCode(QVMCPOCKET_END_VIRTUAL_BLIND_POCKET_RECOGNIZER))
        g_events.push_back(code - first + 500);
    if (code == McPocketEventCode(QVMCPOCKET_POST_CHAIN_CREATE) && g_onChain)
        g_onChain();
    return 1;
}

int Mode3() {
    int value = -1;
    GetQVGlobalMode(3, &value);
    return value;
}

// The planar faces of the list whose normal points along the direction.
std::vector<int> FacesAlong(const AQVList<int>& faces, const QVUnitVector& direction) {
    McPocketRecognitionContext context;
    std::vector<int> out;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVUnitVector n = context.GetCachedPlaneNormal(QVFace(faces[i]));
        if (parallel(n, direction) == 1)
            out.push_back(faces[i]);
    }
    return out;
}

class FurtherDrivers : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMcPocketPipelineState();
        g_liveSheets = g_liveRecords = g_liveFeatures = 0;
        g_events.clear();
        g_onChain = nullptr;
        aqv_register_notifications(Record, nullptr);
        aqv_mcpocket_initialize();
    }
    void TearDown() override {
        aqv_mcpocket_delete_clusters(clusters);
        aqv_register_notifications(nullptr, nullptr);
        ResetMcPocketPipelineState();
        g_onChain = nullptr;
        EXPECT_EQ(g_liveSheets, 0);
        EXPECT_EQ(g_liveRecords, 0);
        EXPECT_EQ(g_liveFeatures, 0);
    }
    AQVList<QVMcPocketCluster*> clusters;
};

} // namespace

// Sheet stages that see the faces facing the set-up direction as one sheet each (the top of the
// block and the pocket's floor), mark them visible, order the sheets from the lowest and make one
// cluster per sheet: the run appends the clusters, then deletes every sheet and the projection
// record, whose deletion takes the visible marks off.
TEST_F(FurtherDrivers, TheSecondGenerationRunWorksAlongTheSetUpDirection) {
    for (const bool bsurfaces : {false, true}) {
        SCOPED_TRACE(bsurfaces ? "B-surfaces" : "analytic");
        const pipelinetest::BlindPocketPart part = pipelinetest::MakeBlindPocketBlock(bsurfaces);
        ASSERT_NE(part.body, 0);
        std::vector<std::string> calls;
        std::vector<int> visible, ordered;
        int modeDuring = -1;
        const AQVList<int>* seen = nullptr;
        McPocketSecondGenerationStages stages;
        stages.recognize = [&](const McPocketRecognitionSettings& s, int body, AQVList<int>& faces,
                               AQVList<McPocketSheetFeature*>& sheets, QVVisibilityRecord*& record) {
            calls.push_back("recognize");
            EXPECT_EQ(body, part.body);
            modeDuring = Mode3();
            seen = &faces;
            QVVector d;
            s.GetMachiningDirection(d);
            visible = FacesAlong(faces, normalise(d));
            auto* projection = new CountedRecord;
            record = projection;
            for (int f : visible) {
                auto* v = new QVVisibleFace;
                v->Faces.Add(f);
                v->Level = f == part.top ? 10.0 : 5.0;
                projection->m_visibleFaces.Add(v);
                AttachMcPocketVisibleFace(f, v);
                auto* sheet = new CountedSheet;
                sheet->m_level = v->Level;
                sheet->m_faceIds.Add(f);
                sheets.Add(sheet);
            }
            return visible.empty() ? 0 : 1;
        };
        stages.sequence = [&](AQVList<McPocketSheetFeature*>& sheets) {
            calls.push_back("sequence");
            if (sheets.GetCount() == 2 && sheets[0]->m_level > sheets[1]->m_level) {
                McPocketSheetFeature* first = sheets[0];
                sheets[0] = sheets[1];
                sheets[1] = first;
            }
        };
        stages.profile = [&](const McPocketRecognitionSettings&, AQVList<McPocketSheetFeature*>& sheets,
                             QVVisibilityRecord*& record, AQVList<QVMcPocketCluster*>& out) {
            calls.push_back("profile");
            EXPECT_NE(record, nullptr);
            for (int i = 0; i < sheets.GetCount(); ++i) {
                ordered.push_back(sheets[i]->m_faceIds[0]);
                out.Add(new QVMcPocketCluster(QVVector(0, 0, 1)));
            }
        };
        RegisterMcPocketSecondGeneration(stages);

        McPocketRecognitionSettings settings;
        settings.SetMachiningDirection(QVVector(0, 0, 2));
        ASSERT_EQ(aqv_mcpocket2_recognize_body(part.body, clusters, settings).GetCode(), 0);
        EXPECT_EQ(calls, (std::vector<std::string>{"recognize", "sequence", "profile"}));
        EXPECT_EQ(modeDuring, 1);
        EXPECT_EQ(Mode3(), 1);
        ASSERT_EQ(visible.size(), 2u);
        ASSERT_EQ(part.pockets.size(), 1u);
        EXPECT_EQ(ordered, (std::vector<int>{part.pockets[0].floor, part.top}));
        EXPECT_EQ(clusters.GetCount(), 2);
        EXPECT_EQ(g_liveSheets, 0);
        EXPECT_EQ(g_liveRecords, 0);
        for (int f : visible)
            EXPECT_EQ(GetMcPocketVisibleFace(f), nullptr) << f;
        EXPECT_TRUE(g_events.empty());
        // The next run empties the caller's list without deleting what it held.
        AQVList<QVMcPocketCluster*> firstRun = clusters;

        // Along -z only the block's bottom faces the direction; the face form hands the
        // recognizer the caller's own list.
        calls.clear();
        ordered.clear();
        settings.SetMachiningDirection(QVVector(0, 0, -1));
        AQVList<int> faces;
        for (int f : part.faces)
            faces.Add(f);
        ASSERT_EQ(aqv_mcpocket2_recognize_faces(part.body, faces, clusters, settings).GetCode(), 0);
        EXPECT_EQ(seen, &faces);
        EXPECT_EQ(visible.size(), 1u);
        EXPECT_EQ(clusters.GetCount(), 1); // the list was emptied first
        aqv_mcpocket_delete_clusters(clusters);
        aqv_mcpocket_delete_clusters(firstRun);

        // Along +x the block's side face at x = 20; a recognizer that sees none of the caller's
        // faces returns 0 and neither the sequencer nor the profiler runs.
        calls.clear();
        AQVList<int> floorOnly;
        floorOnly.Add(part.pockets[0].floor);
        settings.SetMachiningDirection(QVVector(1, 0, 0));
        ASSERT_EQ(aqv_mcpocket2_recognize_faces(part.body, floorOnly, clusters, settings).GetCode(), 0);
        EXPECT_EQ(calls, (std::vector<std::string>{"recognize"}));
        EXPECT_EQ(clusters.GetCount(), 0);
    }
}

// A set-up direction that is no direction ends the run before any stage, with code 0, an empty
// list (its clusters not deleted) and switch 3 at 1; so does a run with no stages registered.
// A throwing stage gives the exception code, keeps the clusters appended so far and still
// frees the sheets and the projection record.
TEST_F(FurtherDrivers, TheSecondGenerationRunWithoutADirectionOrWithAFailingStage) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    int recognized = 0;
    std::string failIn;
    McPocketSecondGenerationStages stages;
    stages.recognize = [&](const McPocketRecognitionSettings&, int, AQVList<int>&,
                           AQVList<McPocketSheetFeature*>& sheets, QVVisibilityRecord*& record) {
        ++recognized;
        EXPECT_EQ(Mode3(), 0); // the settings' body sense during the run
        record = new CountedRecord;
        sheets.Add(new CountedSheet);
        sheets.Add(new CountedSheet);
        sheets.Add(sheets[0]); // listed twice, deleted once
        if (failIn == "recognize")
            throw std::runtime_error("projection failed");
        return 1;
    };
    stages.sequence = [&](AQVList<McPocketSheetFeature*>&) {
        if (failIn == "sequence")
            throw std::runtime_error("sequencing failed");
    };
    stages.profile = [&](const McPocketRecognitionSettings&, AQVList<McPocketSheetFeature*>&, QVVisibilityRecord*&,
                         AQVList<QVMcPocketCluster*>& out) {
        out.Add(new QVMcPocketCluster(QVVector(0, 0, 1)));
        if (failIn == "profile")
            throw std::runtime_error("profiling failed");
    };
    const double nan = std::nan("");
    struct Case {
        const char* name;
        QVVector direction;
        bool registered;
        const char* failIn;
        int code, recognized, clusters;
    };
    const Case cases[] = {
        {"null direction", QVVector(0, 0, 0), true, "", 0, 0, 0},
        {"direction below the normalising threshold", QVVector(1e-20, 0, 0), true, "", 0, 0, 0},
        {"NaN direction", QVVector(nan, 0, 1), true, "", 0, 0, 0},
        {"nothing registered", QVVector(0, 0, 1), false, "", 0, 0, 0},
        {"recognizer throws", QVVector(0, 0, 1), true, "recognize", 1600, 1, 0},
        {"sequencer throws", QVVector(0, 0, 1), true, "sequence", 1600, 1, 0},
        {"profiler throws", QVVector(0, 0, 1), true, "profile", 1600, 1, 1},
        {"all well", QVVector(0, 0, 1), true, "", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recognized = 0;
        failIn = c.failIn;
        RegisterMcPocketSecondGeneration(c.registered ? stages : McPocketSecondGenerationStages{});
        QVMcPocketCluster held(QVVector(0, 0, 1));
        clusters.Add(&held);
        McPocketRecognitionSettings settings;
        settings.SetMachiningDirection(c.direction);
        settings.SetBodyOrientation(0);
        EXPECT_EQ(aqv_mcpocket2_recognize_body(part.body, clusters, settings).GetCode(), c.code);
        EXPECT_EQ(recognized, c.recognized);
        EXPECT_EQ(clusters.GetCount(), c.clusters);
        EXPECT_FALSE(clusters.Find(&held));
        EXPECT_EQ(Mode3(), 1);
        EXPECT_EQ(g_liveSheets, 0);
        EXPECT_EQ(g_liveRecords, 0);
        aqv_mcpocket_delete_clusters(clusters);
    }
    // A tag that names no body is refused once the direction is good.
    RegisterMcPocketSecondGeneration(stages);
    McPocketRecognitionSettings settings;
    settings.SetMachiningDirection(QVVector(0, 0, 1));
    EXPECT_EQ(aqv_mcpocket2_recognize_body(part.floor, clusters, settings).GetCode(),
              McPocketErrorCode(MCPOCKET_RECOGNITION_FAILED_insufficient_data));
    EXPECT_EQ(Mode3(), 1);
}

namespace {

// A recognizer that runs the given function and counts its builds.
class ScriptRecognizer : public McPocketRecognizer {
public:
    using Script = std::function<void(AQVList<int>&, AQVList<QVMcPocketFeature*>&)>;
    explicit ScriptRecognizer(Script script) : m_script(std::move(script)) {}
    int Recognize(AQVList<int>* faces, AQVList<QVMcPocketFeature*>* features) override {
        m_script(*faces, *features);
        return 1;
    }

private:
    Script m_script;
};

QVMcPocketFeature* WalledPocket(int wall) {
    auto* p = new CountedFeature;
    p->SetKind(1);
    p->SetAxis(QVVector(0, 0, 1));
    p->GetFaceList1().Add(wall);
    return p;
}

int CflMarks(const pockettest::PocketPart& part) {
    int marks = 0;
    for (int f : part.faces)
        marks += GetMcPocketCflFaceAttribute(f) ? 1 : 0;
    return marks;
}

} // namespace

// The blind run alone: settings asking for blends or through pockets end it before any build;
// null settings run the blind recognizer with both switched off and chain what it finds. It sends
// no event and leaves switch 3 as it was.
TEST_F(FurtherDrivers, TheBlindRunAloneRunsOnlyWithBlendsAndThroughPocketsOff) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    std::vector<std::pair<int, int>> builds; // (blends, through) of the settings each build saw
    int handedBlends = 0;
    RegisterMcPocketRecognizer(
        McPocketRecognizerSlot::Blind,
        [&](const McPocketRecognitionSettings& s, AQVList<CflFeature*>* cfl) -> std::unique_ptr<McPocketRecognizer> {
            builds.push_back({s.GetRecognizeBlends(), s.GetRecognizeThroughPockets()});
            handedBlends += cfl ? 1 : 0;
            return std::make_unique<ScriptRecognizer>([&](AQVList<int>& faces, AQVList<QVMcPocketFeature*>& f) {
                EXPECT_EQ(faces.GetCount(), static_cast<int>(part.faces.size()));
                f.Add(WalledPocket(part.walls[0]));
            });
        });
    struct Case {
        const char* name;
        int blends, through, blind;
        bool null;
        int builds, clusters;
    };
    const Case cases[] = {{"defaults ask for blends", 1, 1, 1, false, 0, 0},
                          {"through pockets asked", 0, 1, 1, false, 0, 0},
                          {"null settings", 0, 0, 0, true, 1, 1},
                          {"both off", 0, 0, 1, false, 1, 1},
                          {"blind pockets off", 0, 0, 0, false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        builds.clear();
        McPocketRecognitionSettings settings;
        settings.SetRecognizeBlends(c.blends);
        settings.SetRecognizeThroughPockets(c.through);
        settings.SetRecognizeBlindPockets(c.blind);
        SetQVGlobalMode(3, 0);
        int body = part.body;
        EXPECT_EQ(aqv_mcpocket_recognize_blind_pockets(&body, clusters, c.null ? nullptr : &settings).GetCode(), 0);
        EXPECT_EQ(static_cast<int>(builds.size()), c.builds);
        for (const auto& b : builds)
            EXPECT_EQ(b, (std::pair<int, int>{0, 0}));
        EXPECT_EQ(clusters.GetCount(), c.clusters);
        EXPECT_EQ(Mode3(), 0);
        aqv_mcpocket_delete_clusters(clusters);
    }
    SetQVGlobalMode(3, 1);
    EXPECT_EQ(handedBlends, 0);
    EXPECT_EQ(CflMarks(part), 0);
    for (int e : g_events)
        EXPECT_EQ(e, 502) << "only the chainer's clusters report";
    McPocketRecognitionSettings off;
    off.SetRecognizeBlends(0);
    off.SetRecognizeThroughPockets(0);
    EXPECT_EQ(aqv_mcpocket_recognize_blind_pockets(nullptr, clusters, &off).GetCode(),
              McPocketErrorCode(MCPOCKET_RECOGNITION_FAILED_insufficient_data));
}

// The body run without profiler: through, then blind (not handed the blends); no virtual blind,
// corner-through or profiler stage and no stage events; the blend marks are gone before the
// chainer reports its first cluster, unless the caller keeps them for this run.
TEST_F(FurtherDrivers, TheChainRunRecognizesThroughAndBlindPocketsAndChainsThem) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    std::vector<std::string> order;
    int handedBlends = 0;
    RegisterMcPocketVirtualBlindRecognizer(
        [&](const McPocketRecognitionSettings&, AQVList<CflFeature*>&, AQVList<QVMcPocketFeature*>&) {
            order.push_back("virtual");
            return 1;
        });
    auto scripted = [&](const char* name, int wall) {
        return [&, name, wall](const McPocketRecognitionSettings&,
                               AQVList<CflFeature*>* cfl) -> std::unique_ptr<McPocketRecognizer> {
            handedBlends += cfl ? 1 : 0;
            return std::make_unique<ScriptRecognizer>([&, name, wall](AQVList<int>&, AQVList<QVMcPocketFeature*>& f) {
                order.push_back(name);
                f.Add(WalledPocket(wall));
            });
        };
    };
    RegisterMcPocketRecognizer(McPocketRecognizerSlot::Through, scripted("through", part.walls[0]));
    RegisterMcPocketRecognizer(McPocketRecognizerSlot::Blind, scripted("blind", part.walls[1]));
    RegisterMcPocketRecognizer(McPocketRecognizerSlot::CornerThrough, scripted("corner", part.walls[2]));
    RegisterMcPocketProfiler([&](const McPocketRecognitionSettings&, int, AQVList<QVMcPocketCluster*>&) {
        order.push_back("profiler");
        return 1;
    });
    int marksAtChain = -1;
    g_onChain = [&] { marksAtChain = CflMarks(part); };
    McPocketRecognitionSettings settings;
    settings.SetRecognizeVirtualBlindPockets(1);
    settings.SetRecognizeCornerThroughPockets(1);
    settings.SetBodyOrientation(0);
    ASSERT_EQ(aqv_mcpocket_chain_body(part.body, clusters, &settings).GetCode(), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"through", "blind"}));
    EXPECT_EQ(handedBlends, 0);
    EXPECT_EQ(marksAtChain, 0);
    EXPECT_EQ(Mode3(), 1);
    ASSERT_EQ(clusters.GetCount(), 1);
    EXPECT_EQ(clusters[0]->GetPockets().GetCount(), 2);
    for (int e : g_events)
        EXPECT_EQ(e, 502) << "only the chainer's cluster reports";

    // Kept marks stay through the chaining and after the run, for that one run.
    aqv_mcpocket_delete_clusters(clusters);
    g_removeCflFaceMarks = 0;
    ASSERT_EQ(aqv_mcpocket_chain_body(part.body, clusters, nullptr).GetCode(), 0);
    EXPECT_GT(marksAtChain, 0);
    EXPECT_EQ(CflMarks(part), marksAtChain);
    EXPECT_EQ(g_removeCflFaceMarks, 1);
    RemoveMcPocketCflFaceMarks(QVBody(part.body));
    EXPECT_EQ(aqv_mcpocket_chain_body(part.floor, clusters, nullptr).GetCode(),
              McPocketErrorCode(MCPOCKET_RECOGNITION_FAILED_insufficient_data));
}

namespace {

int g_destroyed = 0;

class PocketObject {
public:
    explicit PocketObject(bool fail) : m_fail(fail) {}
    virtual ~PocketObject() noexcept(false) {
        if (m_fail)
            throw std::runtime_error("destructor failed");
        ++g_destroyed;
    }

private:
    bool m_fail;
};

} // namespace

TEST_F(FurtherDrivers, DeletingOnePocketObjectNullsThePointer) {
    g_destroyed = 0;
    PocketObject* none = nullptr;
    EXPECT_EQ(aqv_mcpocket_delete_object(&none).GetCode(), 0);
    EXPECT_EQ(none, nullptr);
    PocketObject* one = new PocketObject(false);
    EXPECT_EQ(aqv_mcpocket_delete_object(&one).GetCode(), 0);
    EXPECT_EQ(one, nullptr);
    EXPECT_EQ(g_destroyed, 1);
    // A destructor that throws still frees the object: the pointer is nulled, never left to be
    // deleted twice.
    PocketObject* bad = new PocketObject(true);
    EXPECT_EQ(aqv_mcpocket_delete_object(&bad).GetCode(), 1600);
    EXPECT_EQ(bad, nullptr);
    EXPECT_EQ(aqv_mcpocket_delete_object(&bad).GetCode(), 0);
    PocketObject** nowhere = nullptr;
    EXPECT_EQ(aqv_mcpocket_delete_object(nowhere).GetCode(), 1600);
    QVMcPocketFeature* feature = new CountedFeature;
    EXPECT_EQ(aqv_mcpocket_delete_object(&feature).GetCode(), 0);
    EXPECT_EQ(feature, nullptr);
}

} // namespace further_drivers
