// The recognition module, its progress texts and its cancel answer, and the application object,
// reached from inside the add-on.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "MIL/para/MDL/AqvNotification.h"
#include "ModuleFixture.h"

#include <QWidget>
#include "addon/CYMAbort.h"
#include "addon/CInteractiveSweepRecognitionDlg.h"
#include "featuremodel/AqvProgress.h"
#include "addon/CYMDoc.h"
#include "addon/CYMModelDoc.h"
#include "addon/CYMModule.h"
#include "addon/CYMModuleSelectionTurnDlg.h"
#include "addon/CYMRegionSelectionDlg.h"
#include "featuremodel/TurnRegions.h"
#include "addon/CYMModuleState.h"
#include "afx/afxfiledlg.h"
#include "featuremodel/CMfgFeatureContainer.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgFeatureInfo.h"
#include "featuremodel/CMfgFeatureManager.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "geometry/QVMatrix.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLMessage.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "modelutil/TopologyAccessors.h"

namespace kivu::test {
namespace {

namespace fs = std::filesystem;

std::string PartFile(const char* name) {
    return (fs::path(KIVU_SOURCE_DIR) / "tests" / "data" / "pk" / name).string();
}

TEST(ProgressTexts, EveryCodeItsTextAndTheCountersCountFromOne) {
    CYMModule::ResetProgressCounters();
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {1, ""},
        {2, "Hole Recognition Starts"},
        {3, "Recognizing Hole Features 1"},
        {3, "Recognizing Hole Features 2"},
        {4, "Hole Recognition Ends"},
        {5, "Compound Hole Recognition Starts"},
        {6, "Recognizing Compound Hole Features 1"},
        {7, "Compound Hole Recognition Ends"},
        {8, "Hole Feature Processing Starts"},
        {9, "Processing Hole Features 1"},
        {10, "Hole Feature Processing Ends"},
        {11, "Milling Feature Recognition Starts"},
        {12, ""},
        {13, ""},
        {14, "Recognizing Milling Features  1"},
        {15, "Milling Feature Recognition Ends"},
        {16, "Advanced Milling Feature Recognition Starts"},
        {17, "Advanced Milling Feature Recognition Ends"},
        {18, "Feature Interaction Finding Starts"},
        {19, "Generating Feature Interactions 1"},
        {20, "Feature Interaction Finding Ends"},
        {21, ""},
        {24, ""},
        {25, "Turn Feature Recognition Starts"},
        {26, "Turn Feature Recognition Ends"},
        {27, "Groove Feature Recognized"},
        {28, "End Profile Faces Found"},
        {29, "OD Feature Created"},
        {30, "ID Feature Created"},
        {35, ""},
        {43, ""},
        {44, "User Feature Recognition Starts"},
        {45, "Recognizing User Defined Features 1"},
        {46, "User Feature Recognition Ends"},
        {47, "Pattern Recognition Starts"},
        {48, "Pattern Recognition in Progress"},
        {49, "Pattern Recognition Ends"},
        {50, "Generic Milling Feature Recognition Starts"},
        {51, "Generic Milling Feature Recognition Ends"},
        {52, ""},
        {3, "Recognizing Hole Features 3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CYMModule::ProgressText(c.code), c.text) << c.code;
}

TEST_F(AddOnModule, ClearingTheFeatureListRestartsTheCounters) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CYMModule* module = GetActivePart()->GetModule();
    CYMModule::ResetProgressCounters();
    CYMModule::ProgressText(3);
    EXPECT_EQ(CYMModule::ProgressText(3), "Recognizing Hole Features 2");
    module->ClearFeatureList();
    EXPECT_EQ(CYMModule::ProgressText(3), "Recognizing Hole Features 1");
}

TEST_F(AddOnModule, CallbackAnswersZeroFromCancelUntilTheDialogCloses) {
    CMfgProgressRecord hole(3, nullptr);
    CMfgProgressRecord ask(1, nullptr);
    // Without a cancel dialog the callback always goes on, and still writes its texts.
    host.m_messages.clear();
    CYMModule::ResetProgressCounters();
    EXPECT_EQ(CYMModule::RecognitionProgressCallback(&hole), 1);
    EXPECT_EQ(host.m_messages, (std::vector<std::string>{"Recognizing Hole Features 1"}));

    CYMModule::OpenCancelDialog();
    ASSERT_NE(CYMModule::GetCancelDialog(), nullptr);
    EXPECT_TRUE(CYMModule::GetCancelDialog()->IsWindowVisible());
    host.m_messages.clear();
    EXPECT_EQ(CYMModule::RecognitionProgressCallback(&ask), 1);
    EXPECT_TRUE(host.m_messages.empty());
    CYMModule::GetCancelDialog()->OnCommand(IDCANCEL, BN_CLICKED);
    EXPECT_FALSE(CYMModule::GetCancelDialog()->IsWindowVisible());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(CYMModule::RecognitionProgressCallback(&ask), 0);
    // A second press finds the window hidden and leaves the answer.
    CYMModule::GetCancelDialog()->OnCommand(IDCANCEL, BN_CLICKED);
    EXPECT_EQ(CYMModule::GetCancelDialog()->CheckCancel(), 1);
    CYMModule::CloseCancelDialog();
    EXPECT_EQ(CYMModule::GetCancelDialog(), nullptr);
    EXPECT_EQ(CYMModule::RecognitionProgressCallback(&ask), 1);
    CYMModule::OpenCancelDialog();
    EXPECT_EQ(CYMModule::RecognitionProgressCallback(&ask), 1);
    CYMModule::CloseCancelDialog();
}

TEST(ModuleState, NewRecordIsZeroAndTotalIsNotClamped) {
    CYMModuleState state;
    EXPECT_EQ(state.GetHolesDone() + state.GetPocketsDone() + state.GetCompoundHolesDone() +
                  state.GetUserFeaturesDone() + state.GetAllDone() + state.GetMcVolumeDone() + state.GetTotal() +
                  state.GetSteppedGrooveCount(),
              0);
    state.AddToTotal(3);
    state.AddToTotal(-5);
    EXPECT_EQ(state.GetTotal(), -2);
}

// Ticks only the given boxes of the milling selection dialog and presses OK.
std::function<INT_PTR(CDialog*)> OnlyBoxes(std::vector<int> boxes) {
    return [boxes](CDialog* dialog) {
        for (int id : {1089, 1090, 1091, 1116, 1330, 1199, 1209, 1210, 1309, 1310, 1311, 1349})
            dialog->CheckDlgButton(id, 0);
        for (int id : boxes)
            dialog->CheckDlgButton(id, 1);
        dialog->OnCommand(IDOK, BN_CLICKED);
        return static_cast<INT_PTR>(IDOK);
    };
}

std::vector<std::string> FeatureNodes(TestHost& host) {
    std::vector<std::string> nodes;
    bool inFeatures = false;
    for (const std::string& line : host.TreeLines()) {
        if (line.rfind("    ", 0) == 0 && line.size() > 4 && line[4] != ' ')
            inFeatures = line == "    Manufacturing Features";
        // The children of "Manufacturing Features", without the nodes below them.
        else if (inFeatures && line.rfind("      ", 0) == 0 && line.size() > 6 && line[6] != ' ' &&
                 line.find("Unanalysed Faces") == std::string::npos)
            nodes.push_back(line.substr(6));
    }
    return nodes;
}

TEST_F(AddOnModule, SecondSelectiveRunAddsOnlyItsOwnFeatures) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CYMModule* module = GetActivePart()->GetModule();
    CMfgFeatureContainer* container = module->GetManager()->GetContainer();
    ASSERT_NE(container, nullptr);
    CMfgFeatureFactory factory;
    // The block has no pocket: the one the container holds when the pocket run ends is what the
    // run found.
    container->AddFeature(factory.CreateFeature(4, nullptr));
    SetModalAnswer(OnlyBoxes({1090}));
    ASSERT_TRUE(host.SendCommand(14639));
    EXPECT_EQ(FeatureNodes(host), (std::vector<std::string>{"Pocket 1"}));
    EXPECT_EQ(host.m_messages.back(), "Feature Recognition Over.Number of features recognized 1");

    // The hole run finds the block's holes: they are listed after the pocket, numbered on from it,
    // and the pocket is not listed again.
    SetModalAnswer(OnlyBoxes({1089}));
    ASSERT_TRUE(host.SendCommand(14639));
    const std::vector<std::string> nodes = FeatureNodes(host);
    ASSERT_GE(nodes.size(), 2u) << "the hole run found no hole on the block";
    const int total = static_cast<int>(nodes.size());
    EXPECT_EQ(nodes.front(), "Pocket 1");
    for (int i = 1; i < total; ++i) {
        const std::string& node = nodes[static_cast<std::size_t>(i)];
        EXPECT_NE(node.rfind("Pocket", 0), 0u) << node;
        EXPECT_TRUE(node.ends_with(" " + std::to_string(i + 1))) << node;
    }
    EXPECT_EQ(host.m_messages.back(), "Feature Recognition Over.Number of features recognized " + std::to_string(total));
    EXPECT_EQ(module->GetShownCount(), total);
    // The list holds what the last run added (the command emptied it before the run).
    EXPECT_EQ(module->GetFeatureList().GetCount(), total - 1);

    // Selecting the heading shows the total; a feature node shows its module and number.
    CTreeCtrl& tree = host.Active()->m_tree.GetTreeCtrl();
    tree.SelectItem(module->GetFeaturesItem());
    EXPECT_EQ(module->ShowSelectedItem(), 1);
    CListCtrl& rows = host.Active()->m_panel.GetListCtrl();
    ASSERT_EQ(rows.GetItemCount(), 1);
    EXPECT_EQ(rows.GetItemText(0, 0), "Number of Features");
    EXPECT_EQ(std::string(rows.GetItemText(0, 1)), std::to_string(total));

    // Reset: every run is allowed again and numbering starts at 1.
    ASSERT_TRUE(host.SendCommand(14628));
    EXPECT_TRUE(FeatureNodes(host).empty());
    EXPECT_EQ(module->GetState().GetTotal(), 0);
}

TEST_F(AddOnModule, SelectiveRefusalsInOrder) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CYMModule* module = GetActivePart()->GetModule();
    SetModalAnswer(OnlyBoxes({1089, 1090}));
    ASSERT_TRUE(host.SendCommand(14639));
    struct Case {
        std::vector<int> boxes;
        const char* message;
    } cases[] = {
        {{1089}, "Holes already recognised...Press reset to rerecognise"},
        {{1090}, "Pockets already recognised...Press reset to rerecognise"},
        {{1209}, "Please provide Blank part and then run the test..."},
    };
    for (const Case& c : cases) {
        SetModalAnswer(OnlyBoxes(c.boxes));
        host.m_messages.clear();
        ASSERT_TRUE(host.SendCommand(14639));
        EXPECT_EQ(host.m_messages.back(), c.message);
    }
    // After an automatic-all run every selective run is refused first with the all-done text.
    module->Reset();
    host.Active()->m_addOnDoc->BuildModelTree();
    ASSERT_TRUE(host.SendCommand(14637));
    SetModalAnswer(OnlyBoxes({1091}));
    host.m_messages.clear();
    ASSERT_TRUE(host.SendCommand(14639));
    EXPECT_EQ(host.m_messages.back(), "All Features already recognised...Press reset to rerecognise");
}

TEST_F(AddOnModule, PreviewRefusesFilesAboveTheLimitInDecimalMegabytes) {
    const fs::path dir = fs::path(kivu::test::ProcessTempDir()) / "kivu_addon_preview";
    fs::create_directories(dir);
    auto sized = [&dir](std::size_t bytes) {
        const fs::path p = dir / ("f" + std::to_string(bytes) + ".x_t");
        std::ofstream(p, std::ios::binary) << std::string(bytes, 'x');
        return p.string();
    };
    struct Case {
        std::size_t bytes;
        int limit;
        BOOL answer;
        const char* text;
    } cases[] = {
        {1000000, 1, TRUE, ""},
        {1000001, 1, FALSE, "File Size 1000001bytes exceeds Max Limit of 1MB"},
        {3000001, 3, FALSE, "File Size 3000001bytes exceeds Max Limit of 3MB"},
        {3000001, 0, TRUE, ""},
    };
    CDC device;
    RECT rect{0, 0, 100, 100};
    for (const Case& c : cases) {
        const std::string path = sized(c.bytes);
        host.m_messages.clear();
        EXPECT_EQ(app->DrawPreview(path.c_str(), &device, &rect, c.limit), c.answer) << c.bytes << " " << c.limit;
        if (!c.answer) {
            EXPECT_EQ(app->GetLastPreviewText(), c.text);
        }
        TakeMessageBoxes();
    }
    // A file that cannot be opened still goes to the preview.
    EXPECT_TRUE(app->DrawPreview((dir / "missing.x_t").c_str(), &device, &rect, 1));
    TakeMessageBoxes();
    fs::remove_all(dir);
}

TEST_F(AddOnModule, ApplicationServesItsCommandsWithoutADocument) {
    struct Case {
        UINT id;
        BOOL handled;
    } cases[] = {{14640, TRUE}, {14618, TRUE}, {14692, TRUE}, {14637, FALSE}};
    for (const Case& c : cases)
        EXPECT_EQ(app->OnCmdMsg(c.id, CN_COMMAND, nullptr, nullptr), c.handled) << c.id;
    TakeMessageBoxes();
}

} // namespace
} // namespace kivu::test

namespace kivu::test {
namespace {

TEST_F(AddOnModule, FeatureViewRotationTurnsTheFirstFaceOntoTheReferenceDirection) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    TestScene& scene = *host.Active()->m_scene;
    TestEnt group(7, 0);
    TestEnt vertex(6, 5);
    TestEnt nullFace(3, 0);
    double rotation[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};

    CObList empty;
    ComputeFeatureViewRotation(nullptr, empty, rotation);
    EXPECT_EQ(rotation[0], 7.0); // nothing written for an empty list

    CObList nothingQualifies;
    nothingQualifies.AddTail(&group);
    nothingQualifies.AddTail(&vertex);
    nothingQualifies.AddTail(&nullFace);
    ComputeFeatureViewRotation(nullptr, nothingQualifies, rotation);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(rotation[i], i % 4 == 0 ? 1.0 : 0.0) << i;

    const QVUnitVector reference(0.5, 0.4330127, 0.75);
    int checked = 0;
    for (const auto& e : scene.m_entities) {
        if (e->GetType() != 3 || e->GetId() == 0)
            continue;
        const QVFace face(static_cast<int>(e->GetId()));
        const QVUnitVector normal = face.GetNormalAtPos(GetFaceInnerPoint(face));
        CObList list;
        list.AddTail(&nullFace); // skipped: no tag
        list.AddTail(e.get());
        ComputeFeatureViewRotation(nullptr, list, rotation);
        QVMatrix m;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m.set_element(i, j, rotation[i * 3 + j]);
        QVVector turned = normal;
        turned *= m;
        EXPECT_NEAR(turned.x(), reference.x(), 1e-6);
        EXPECT_NEAR(turned.y(), reference.y(), 1e-6);
        EXPECT_NEAR(turned.z(), reference.z(), 1e-6);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

} // namespace
} // namespace kivu::test

namespace kivu::test {
namespace {

TEST_F(AddOnModule, FamiliesWithAPresenterGetItsNodeAndRowsTheOthersAPlainNode) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CYMModule* module = GetActivePart()->GetModule();
    CMfgFeatureContainer* container = module->GetManager()->GetContainer();
    TestScene& scene = *host.Active()->m_scene;
    long long edgeTag = 0;
    for (const auto& e : scene.m_entities)
        if (e->GetType() == 4 && e->GetId() != 0 && edgeTag == 0)
            edgeTag = e->GetId();
    ASSERT_NE(edgeTag, 0);
    CMfgFeatureFactory factory;
    auto* edge = dynamic_cast<CMfgEdgeFeature*>(factory.CreateFeature(45, nullptr));
    ASSERT_NE(edge, nullptr);
    edge->SetEdge(static_cast<int>(edgeTag));
    container->AddFeature(factory.CreateFeature(4, nullptr));
    container->AddFeature(edge);
    SetModalAnswer(OnlyBoxes({1090}));
    ASSERT_TRUE(host.SendCommand(14639));
    EXPECT_EQ(FeatureNodes(host), (std::vector<std::string>{"Pocket 1", "Edge Feature2"}));

    // The edge node's rows: module name, feature number, then the presenter's rows.
    CTreeCtrl& tree = host.Active()->m_tree.GetTreeCtrl();
    HTREEITEM item = tree.GetNextSiblingItem(tree.GetChildItem(module->GetFeaturesItem()));
    ASSERT_NE(item, nullptr);
    tree.SelectItem(item);
    EXPECT_EQ(module->ShowSelectedItem(), 1);
    CListCtrl& rows = host.Active()->m_panel.GetListCtrl();
    ASSERT_GT(rows.GetItemCount(), 2);
    EXPECT_EQ(rows.GetItemText(0, 0), "Module Name");
    EXPECT_EQ(rows.GetItemText(2, 0), "SetUp Direction 1");
    // Reset takes the presenter's node and group away with the rest.
    const int groupsBefore = scene.CountOfKind(7);
    ASSERT_TRUE(host.SendCommand(14628));
    EXPECT_LT(scene.CountOfKind(7), groupsBefore);
    EXPECT_TRUE(FeatureNodes(host).empty());
}

} // namespace
} // namespace kivu::test

namespace kivu::test {
namespace {

// Picks the first face of the active document whose surface kind is a cylinder or cone.
bool PickTurnedFace(TestHost& host) {
    for (const auto& e : host.Active()->m_scene->m_entities) {
        if (e->GetType() != 3 || e->GetId() == 0)
            continue;
        int kind = -1, approximated = 0;
        GetFaceSurfaceKindAndApprox(QVFace(static_cast<int>(e->GetId())), kind, approximated);
        if (kind == 1) {
            host.Active()->m_view.m_selection = {e.get()};
            return true;
        }
    }
    return false;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The region nodes under "Regions" (the connected sets of the unanalysed faces are not turn
// regions), or with "Profile " the profile nodes below them.
int CountRegionLines(TestHost& host, const std::string& label = "Region ") {
    const std::size_t below = label == "Region " ? 2 : 4;
    int n = 0;
    std::size_t regionsDepth = std::string::npos;
    for (const std::string& line : host.TreeLines()) {
        const std::size_t depth = line.find_first_not_of(' ');
        if (regionsDepth != std::string::npos && depth <= regionsDepth)
            regionsDepth = std::string::npos;
        if (line.substr(depth) == "Regions")
            regionsDepth = depth;
        else if (regionsDepth != std::string::npos && depth == regionsDepth + below && line.find(label) == depth)
            ++n;
    }
    return n;
}

// The groups of the feature nodes below "Manufacturing Features" (not of "Regions" and "Unanalysed
// Faces"), in the order of the nodes.
std::vector<IKIVUEnt*> FeatureNodeGroups(TestHost& host, CYMModule* module) {
    std::vector<IKIVUEnt*> groups;
    CTreeCtrl& tree = host.Active()->m_tree.GetTreeCtrl();
    for (HTREEITEM child = tree.GetChildItem(module->GetFeaturesItem()); child; child = tree.GetNextSiblingItem(child))
        if (tree.GetItemText(child) != "Regions" && tree.GetItemText(child) != "Unanalysed Faces")
            groups.push_back(reinterpret_cast<IKIVUEnt*>(tree.GetItemData(child)));
    return groups;
}

bool SceneHolds(TestHost& host, IKIVUEnt* entity) {
    const auto& live = host.Active()->m_scene->m_entities;
    return std::any_of(live.begin(), live.end(), [entity](const auto& e) { return e.get() == entity; });
}

TEST_F(AddOnModule, MillTurnRunsReplaceTheirRegionsWithoutLeavingTheOldOnes) {
    const std::string ring = (fs::path(KIVU_DATA_DIR) / "xt" / "ring.x_t").string();
    if (!fs::exists(ring))
        GTEST_SKIP() << "no sample " << ring;
    ASSERT_NE(host.OpenFile(ring.c_str()), nullptr);
    host.m_messages.clear();
    ASSERT_TRUE(host.SendCommand(14689));
    EXPECT_EQ(host.m_messages.back(), "No Faces Selected!!");
    ASSERT_TRUE(PickTurnedFace(host));
    CYMModule* module = GetActivePart()->GetModule();
    ASSERT_TRUE(host.SendCommand(14689));
    const int regions = module->GetTurnRegionCount();
    // The ring is turned about the picked face's axis: it has regions.
    ASSERT_GT(regions, 0) << "the turn region finder made no region of " << ring;
    EXPECT_EQ(CountRegionLines(host), regions);
    const std::string& last = host.m_messages.back();
    EXPECT_TRUE(last == "All Features are already recognised..Press reset to rerecognise" ||
                last.rfind("Feature Recognition Over. Number of features recognized ", 0) == 0)
        << last;
    // A run that found features shows each region's profile below its node.
    const bool found = last != "All Features are already recognised..Press reset to rerecognise";
    const int profiles = CountRegionLines(host, "Profile ");
    EXPECT_EQ(profiles, found ? regions : 0);
    const std::vector<std::string> features = FeatureNodes(host);
    const std::vector<IKIVUEnt*> featureGroups = FeatureNodeGroups(host, module);
    const int groups = host.Active()->m_scene->CountOfKind(7);

    // The region step again: the same regions, numbered from 1; the old regions' nodes and groups,
    // their profiles' with them, are gone, and every feature keeps its node and group.
    ASSERT_TRUE(module->MakeTurnRegions(1));
    EXPECT_EQ(module->GetTurnRegionCount(), regions);
    EXPECT_EQ(CountRegionLines(host), regions);
    EXPECT_EQ(CountRegionLines(host, "Profile "), 0);
    EXPECT_EQ(host.Active()->m_scene->CountOfKind(7), groups - profiles);
    EXPECT_EQ(FeatureNodes(host), features);
    EXPECT_EQ(FeatureNodeGroups(host, module), featureGroups);
    for (IKIVUEnt* group : featureGroups)
        EXPECT_TRUE(SceneHolds(host, group));
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

// The kernel's failure texts while alive, in place of the process's standard error.
class FailureTexts {
public:
    FailureTexts() : m_previous(GetMessageHook()), m_previousData(GetMessageHookData()) {
        SetMessageHook(&Record, this);
    }
    ~FailureTexts() { SetMessageHook(m_previous, m_previousData); }
    FailureTexts(const FailureTexts&) = delete;
    FailureTexts& operator=(const FailureTexts&) = delete;
    // The texts naming a dead entity since the last call.
    int TakeDeadEntityTexts() {
        const auto n = std::count_if(m_texts.begin(), m_texts.end(),
                                     [](const std::string& t) { return t.find("Not an Entity") != std::string::npos; });
        m_texts.clear();
        return static_cast<int>(n);
    }

private:
    static int Record(int code, void* data) {
        auto* self = static_cast<FailureTexts*>(GetMessageHookData());
        if (code == MIL_MESSAGE_FAILURE_TEXT && self && data)
            self->m_texts.emplace_back(static_cast<const char*>(data));
        return 1;
    }
    MILMessageHook m_previous;
    void* m_previousData;
    std::vector<std::string> m_texts;
};

// Counts the profile segments of the module's region records; every one must name a live curve.
int LiveProfileSegments(const CYMModule& module) {
    int segments = 0;
    const CMfgPtrList& records = module.GetTurnRegions();
    int number = 0;
    for (CMfgPtrList::POSITION pos = records.GetHeadPosition(); pos;) {
        const auto* record = static_cast<const TqvRegionInfo*>(records.GetNext(pos));
        ++number;
        AQVList<QVProfileSegment*> profile;
        record->GetProfile(profile);
        for (int i = 0; i < profile.GetCount(); ++i) {
            EXPECT_NE(profile[i]->GetCurve(), 0) << "region " << number << " segment " << i;
            EXPECT_TRUE(IsCurveEntityLive(QVCurve(profile[i]->GetCurve())))
                << "region " << number << " segment " << i << " names the dead curve " << profile[i]->GetCurve();
            ++segments;
        }
    }
    return segments;
}

// The turn runs make the profiles of the module's regions inside the recognition run's working
// partition, which goes when the run ends; the records outlive the run and must keep live curves,
// whether the mill-turn run brackets the process or the process runs alone.
TEST_F(AddOnModule, KeptTurnRegionsHoldLiveProfilesAfterEveryRun) {
    const std::string ring = (fs::path(KIVU_DATA_DIR) / "xt" / "ring.x_t").string();
    if (!fs::exists(ring))
        GTEST_SKIP() << "no sample " << ring;
    ASSERT_NE(host.OpenFile(ring.c_str()), nullptr);
    ASSERT_TRUE(PickTurnedFace(host));
    CYMModule* module = GetActivePart()->GetModule();
    FailureTexts failures;
    ASSERT_TRUE(host.SendCommand(14689));
    ASSERT_GT(module->GetTurnRegionCount(), 0);
    EXPECT_GT(LiveProfileSegments(*module), 0) << "the mill-turn run gave no region a profile";
    // Make Regions deletes the records of the run and their curves.
    ASSERT_TRUE(module->MakeTurnRegions(1));
    EXPECT_EQ(failures.TakeDeadEntityTexts(), 0);
    // Turn features of every region, the process's own bracket the only one; run twice, the second
    // run replaces the profiles the first one kept.
    for (int run = 0; run < 2; ++run) {
        SetModalAnswer([](CDialog* d) {
            auto* dialog = static_cast<CYMRegionSelectionDlg*>(d);
            HTREEITEM root = dialog->m_tree.GetRootItem();
            for (HTREEITEM item = dialog->m_tree.GetChildItem(root); item;
                 item = dialog->m_tree.GetNextSiblingItem(item)) {
                dialog->m_tree.SelectItem(item);
                dialog->OnAddRegion();
            }
            d->OnCommand(IDOK, BN_CLICKED);
            return static_cast<INT_PTR>(IDOK);
        });
        module->RunTurnFeatures();
        SetModalAnswer(nullptr);
        EXPECT_GT(LiveProfileSegments(*module), 0) << "turn run " << run << " gave no region a profile";
        EXPECT_EQ(failures.TakeDeadEntityTexts(), 0) << "turn run " << run;
    }
    ASSERT_TRUE(module->MakeTurnRegions(1));
    EXPECT_EQ(failures.TakeDeadEntityTexts(), 0);
    TakeMessageBoxes();
}

TEST_F(AddOnModule, MillTurnSelectionDialogOpensWithThePartsValues) {
    // Without a part only pockets are ticked.
    SetModalAnswer([](CDialog* d) {
        for (int id : {1335, 1334, 1343, 1331, 1332, 1336, 1337, 1338})
            EXPECT_EQ(d->IsDlgButtonChecked(id), 0u) << id;
        EXPECT_EQ(d->IsDlgButtonChecked(1333), 1u);
        d->OnCommand(IDCANCEL, BN_CLICKED);
        return static_cast<INT_PTR>(IDCANCEL);
    });
    {
        CYMModuleSelectionTurnDlg dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    SetModalAnswer([](CDialog* d) {
        for (int id : {1335, 1334, 1333, 1343, 1331, 1332})
            EXPECT_EQ(d->IsDlgButtonChecked(id), 1u) << id;
        for (int id : {1336, 1337, 1338})
            EXPECT_EQ(d->IsDlgButtonChecked(id), 0u) << id;
        d->CheckDlgButton(1343, 0);
        d->CheckDlgButton(1338, 1);
        d->OnCommand(IDOK, BN_CLICKED);
        return static_cast<INT_PTR>(IDOK);
    });
    CYMModuleSelectionTurnDlg dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    CYMModuleSelectionTurn got;
    dialog.GetSelection(got);
    EXPECT_EQ(got.m_turnFilletedPockets, 0);
    EXPECT_EQ(got.m_turnChamfers, 1);
    EXPECT_EQ(got.m_turnGenericHoles, 1);
    EXPECT_EQ(got.m_genericHoles, 0); // the base part stays at its defaults
}

} // namespace
} // namespace kivu::test

namespace kivu::test {
namespace {

// "Reverse Feature Orientation" turns a through slot round and shows the result again numbered
// from 1; a slot that the feature model refuses (a blind one) leaves the tree as it was.
TEST_F(AddOnModule, ReverseFeatureOrientationTurnsThroughSlotsOnly) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CYMModule* module = GetActivePart()->GetModule();
    CMfgFeatureContainer* container = module->GetManager()->GetContainer();
    CMfgFeatureFactory factory;
    const double up[3] = {0, 0, 1};
    auto* blind = static_cast<CMfgMillingFeature*>(factory.CreateFeature(6, nullptr));
    blind->SetEndType(1);
    blind->SetAxis(up);
    auto* through = static_cast<CMfgMillingFeature*>(factory.CreateFeature(6, nullptr));
    through->SetEndType(3);
    through->SetAxis(up);
    container->AddFeature(blind);
    container->AddFeature(through);
    SetModalAnswer(OnlyBoxes({1090}));
    ASSERT_TRUE(host.SendCommand(14639));
    ASSERT_EQ(FeatureNodes(host), (std::vector<std::string>{"Slot 1", "Slot 2"}));
    CTreeCtrl& tree = host.Active()->m_tree.GetTreeCtrl();

    HTREEITEM first = tree.GetChildItem(module->GetFeaturesItem());
    tree.SelectItem(first);
    host.m_messages.clear();
    ASSERT_TRUE(host.SendCommand(14665));
    double d[3];
    blind->GetDirection(d);
    EXPECT_EQ(d[2], 1.0);
    // Refused: the very same nodes stay.
    EXPECT_EQ(tree.GetChildItem(module->GetFeaturesItem()), first);

    tree.SelectItem(tree.GetNextSiblingItem(first));
    ASSERT_TRUE(host.SendCommand(14665));
    through->GetDirection(d);
    EXPECT_EQ(d[2], -1.0);
    EXPECT_EQ(FeatureNodes(host), (std::vector<std::string>{"Slot 1", "Slot 2"}));
    EXPECT_TRUE(host.m_messages.empty());
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

TEST_F(AddOnModule, ResultEditsShowEveryFeatureOnceNumberedFromOne) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CYMModule* module = GetActivePart()->GetModule();
    CMfgFeatureContainer* container = module->GetManager()->GetContainer();
    CMfgFeatureFactory factory;
    CMfgFeature* pocket = factory.CreateFeature(4, nullptr);
    container->AddFeature(pocket);
    container->AddFeature(factory.CreateFeature(1, nullptr));
    container->AddFeature(factory.CreateFeature(6, nullptr));
    SetModalAnswer(OnlyBoxes({1090}));
    ASSERT_TRUE(host.SendCommand(14639));
    ASSERT_EQ(FeatureNodes(host).size(), 3u);

    // The interactions command: every feature once, numbered from 1, the done flags cleared.
    host.m_messages.clear();
    ASSERT_TRUE(host.SendCommand(14668));
    EXPECT_EQ(FeatureNodes(host), (std::vector<std::string>{"Pocket 1", "Hole 2", "Slot 3"}));
    EXPECT_EQ(host.m_messages.back(), "Interaction generation over.Number of features recognized 3");
    EXPECT_EQ(module->GetState().GetPocketsDone(), 0);
    ASSERT_TRUE(host.SendCommand(14668));
    EXPECT_EQ(FeatureNodes(host).size(), 3u);

    // Deleting the first feature renumbers the rest from 1.
    CTreeCtrl& tree = host.Active()->m_tree.GetTreeCtrl();
    tree.SelectItem(tree.GetChildItem(module->GetFeaturesItem()));
    host.m_messages.clear();
    ASSERT_TRUE(host.SendCommand(14670));
    EXPECT_EQ(FeatureNodes(host), (std::vector<std::string>{"Hole 1", "Slot 2"}));
    EXPECT_EQ(host.m_messages.back(), "Interaction generation over.Number of features recognized 2");
    EXPECT_EQ(container->GetFeatureCount(), 2);

    // Deleting with the heading selected does nothing.
    tree.SelectItem(module->GetFeaturesItem());
    host.m_messages.clear();
    ASSERT_TRUE(host.SendCommand(14670));
    EXPECT_TRUE(host.m_messages.empty());
    EXPECT_EQ(FeatureNodes(host).size(), 2u);

    // Grouping grooves only says that it starts.
    ASSERT_TRUE(host.SendCommand(14683));
    EXPECT_EQ(host.m_messages, (std::vector<std::string>{"Grouping Grooves as Stepped Grooves"}));
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

} // namespace
} // namespace kivu::test

namespace kivu::test {
namespace {

// Grouping at a picked edge whose two faces belong to two grooves on one turning axis: one stepped
// groove under "Stepped Grooves" with the grooves as its members, numbered on from the ones shown
// before; a pick that reaches no pair of grooves only says that it starts.
TEST_F(AddOnModule, GroovesAtAPickedEdgeAreShownAsASteppedGroove) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CYMModule* module = GetActivePart()->GetModule();
    CMfgFeatureContainer* container = module->GetManager()->GetContainer();
    IKIVUEnt* edge = nullptr;
    for (const auto& e : host.Active()->m_scene->m_entities)
        if (e->GetType() == 4 && !edge)
            edge = e.get();
    ASSERT_NE(edge, nullptr);
    const QVCoEdge coedge(QVEdge(static_cast<int>(edge->GetId())).GetFirstCoEdge().GetTag());
    const int faces[2] = {coedge.GetFace().GetTag(), coedge.GetAdjacentFace().GetTag()};
    ASSERT_NE(faces[0], 0);
    ASSERT_NE(faces[1], 0);
    const double axis[3] = {1, 0, 0}, origin[3] = {0, 0, 0};
    for (int i = 0; i < 2; ++i) {
        auto* groove = new CMfgGrooveFeature;
        groove->SetCategory(5);
        groove->SetGrooveKind(1);
        AQVList<int> own;
        own.Add(faces[i]);
        groove->SetOwnFaces(own);
        groove->SetTurningAxis(axis);
        groove->SetAxisRefPos(origin);
        container->AddFeature(groove);
    }
    const auto steppedLines = [&] {
        std::vector<std::string> lines;
        bool in = false;
        for (const std::string& line : host.TreeLines()) {
            if (line.rfind("    ", 0) == 0 && line.size() > 4 && line[4] != ' ')
                in = line == "    Stepped Grooves";
            if (in)
                lines.push_back(line);
        }
        return lines;
    };

    host.Active()->m_view.m_selection = {};
    host.m_messages.clear();
    ASSERT_TRUE(host.SendCommand(14683));
    EXPECT_EQ(host.m_messages, (std::vector<std::string>{"Grouping Grooves as Stepped Grooves"}));
    EXPECT_TRUE(steppedLines().empty());

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        host.Active()->m_view.m_selection = {edge};
        host.m_messages.clear();
        ASSERT_TRUE(host.SendCommand(14683));
        EXPECT_EQ(host.m_messages, (std::vector<std::string>{"Grouping Grooves as Stepped Grooves",
                                                             "Stepped Groove recognition over"}));
        EXPECT_EQ(module->GetState().GetSteppedGrooveCount(), run);
        const std::vector<std::string> lines = steppedLines();
        ASSERT_FALSE(lines.empty());
        std::vector<std::string> nodes;
        for (const std::string& line : lines)
            if (line.rfind("      ", 0) == 0 && line.size() > 6 && line[6] != ' ')
                nodes.push_back(line.substr(6));
        std::vector<std::string> expected;
        for (int k = 1; k <= run; ++k)
            expected.push_back("Stepped Groove " + std::to_string(k));
        EXPECT_EQ(nodes, expected);
        EXPECT_GE(lines.size(), 1 + run * 3u) << "each stepped groove lists its two grooves";
    }
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

TEST_F(AddOnModule, InteractiveSweepRunsWithTheAddOnsCallbackAndAFreshContinueFlag) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    // The sweep dialog opens modeless, owned by the part; opening it again replaces it.
    ASSERT_TRUE(host.SendCommand(14687));
    CInteractiveSweepRecognitionDlg* first = GetActivePart()->GetSweepDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsWindowVisible());
    ASSERT_TRUE(host.SendCommand(14687));
    EXPECT_NE(GetActivePart()->GetSweepDialog(), nullptr);

    // What an earlier cancelled run leaves behind: a stopped library and no callback.
    aqv_set_progress_callback(nullptr);
    aqv_set_continue_flag(0);
    CYMModule* module = GetActivePart()->GetModule();
    SweepRecognitionOptions options;
    host.m_messages.clear();
    EXPECT_EQ(module->RunInteractiveSweep({}, 0, options), 0);
    EXPECT_EQ(host.m_messages.back(), "All Features are already recognized..Press reset to re-recognise");
    EXPECT_EQ(aqv_get_continue_flag(), 1);
    CMfgProgressRecord record(2, nullptr);
    host.m_messages.clear();
    EXPECT_EQ(aqv_invoke_progress_callback(&record), 1);
    EXPECT_EQ(host.m_messages, (std::vector<std::string>{"Hole Recognition Starts"}));
    EXPECT_EQ(CYMModule::GetCancelDialog(), nullptr);
}

} // namespace
} // namespace kivu::test

namespace kivu::test {
namespace {

// "Feature Options" opens a dialog of its own: the sheet laid over the dialog's frame, with OK,
// Cancel and Reset All below it; OK stores the pages into the part's options, Cancel stores nothing,
// a value out of range keeps the dialog open and the options as they were.
TEST_F(AddOnModule, FeatureOptionsDialogStoresAtOkOnly) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CYMDoc* part = GetActivePart();
    CMfgRecognitionOptions* options = part->GetModule()->GetOptions();
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(options->GetRecognizeFillets(), 0);
    ASSERT_EQ(options->GetRecognizeChamfers(), 0);
    auto open = [&]() -> CYMFeatureOptionsDlg* {
        EXPECT_TRUE(host.SendCommand(14701));
        CYMFeatureOptionsDlg* dialog = part->GetFeatureOptionsDialog();
        EXPECT_NE(dialog, nullptr);
        return dialog;
    };

    CYMFeatureOptionsDlg* dialog = open();
    ASSERT_NE(dialog, nullptr);
    QWidget* window = dialog->GetWidget();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle().toStdString(), "Feature Options");
    EXPECT_EQ(dialog->IsOpen(), 1);
    EXPECT_NE(dialog->GetExStyle() & WS_EX_CONTROLPARENT, 0u);
    CYMFeatureOptionsSheet* sheet = dialog->GetSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->GetWidget(), nullptr);
    EXPECT_EQ(sheet->GetWidget()->parentWidget(), window);
    EXPECT_EQ(sheet->GetWidget()->geometry(), dialog->GetDlgItem(1321)->GetWidget()->geometry());
    EXPECT_NE(sheet->GetExStyle() & WS_EX_CONTROLPARENT, 0u);
    const struct {
        int id;
        const char* text;
        const char* tip;
    } buttons[] = {{1, "&OK", "Click on OK to set feature options."},
                   {2, "&Cancel", "Click on Cancel to discard changes made."},
                   {1322, "&Reset All", "Click on Reset All to set all default feature options."}};
    for (const auto& b : buttons) {
        CWnd* button = dialog->GetDlgItem(b.id);
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_EQ(button->GetWindowText(), b.text);
        EXPECT_EQ(button->GetWidget()->toolTip().toStdString(), b.tip);
        // Below the sheet, not hidden by it.
        EXPECT_GE(button->GetWidget()->geometry().top(), sheet->GetWidget()->geometry().bottom());
    }

    // The main page in front: tick Fillets and Chamfers; OK stores them and hides the dialog.
    ASSERT_EQ(sheet->GetActivePageName(), "main");
    sheet->m_main.CheckDlgButton(1215, 1);
    sheet->m_main.CheckDlgButton(1216, 1);
    dialog->OnCommand(IDOK, BN_CLICKED);
    EXPECT_EQ(options->GetRecognizeFillets(), 1);
    EXPECT_EQ(options->GetRecognizeChamfers(), 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(dialog->IsOpen(), 0);

    // Opened again, it shows what was stored; Cancel drops the change.
    dialog = open();
    EXPECT_EQ(dialog->GetSheet()->m_main.IsDlgButtonChecked(1215), 1u);
    dialog->GetSheet()->m_main.CheckDlgButton(1215, 0);
    dialog->OnCommand(IDCANCEL, BN_CLICKED);
    EXPECT_EQ(options->GetRecognizeFillets(), 1);
    EXPECT_EQ(dialog->IsOpen(), 0);

    // A value out of range: the range message, the dialog stays, nothing is stored.
    dialog = open();
    dialog->GetSheet()->m_main.CheckDlgButton(1215, 0);
    dialog->GetSheet()->m_main.SetDlgItemText(1292, "400");
    TakeMessageBoxes();
    dialog->OnCommand(IDOK, BN_CLICKED);
    EXPECT_FALSE(TakeMessageBoxes().empty());
    EXPECT_EQ(dialog->IsOpen(), 1);
    EXPECT_TRUE(dialog->GetWidget()->isVisible());
    EXPECT_EQ(options->GetRecognizeFillets(), 1);

    // An automatic selective run while the dialog is open runs the main page's families (none
    // ticked there), but takes fillets and chamfers from the selective dialog's boxes.
    SetModalAnswer(OnlyBoxes({1090, 1091, 1310}));
    ASSERT_TRUE(host.SendCommand(14639));
    EXPECT_EQ(part->GetMillingSelection().m_pockets, 0);
    EXPECT_EQ(part->GetMillingSelection().m_compoundHoles, 0);
    EXPECT_EQ(options->GetRecognizeChamfers(), 1);
    EXPECT_EQ(options->GetRecognizeFillets(), 0);
    SetModalAnswer(nullptr);

    // Reset All puts every page's defaults in: after OK the families are off again.
    dialog->OnCommand(1322, BN_CLICKED);
    EXPECT_EQ(dialog->GetSheet()->m_main.IsDlgButtonChecked(1216), 0u);
    dialog->OnCommand(IDOK, BN_CLICKED);
    EXPECT_EQ(dialog->IsOpen(), 0);
    EXPECT_EQ(options->GetRecognizeFillets(), 0);
    EXPECT_EQ(options->GetRecognizeChamfers(), 0);
    EXPECT_DOUBLE_EQ(options->GetIsolatedFilletAngle(), 105.0);
}

TEST_F(AddOnModule, ModelessDialogsOfThePartAndWhereThePicksGo) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CYMDoc* part = GetActivePart();
    ASSERT_TRUE(host.SendCommand(14664));
    ASSERT_NE(part->GetDirectionDialog(), nullptr);
    EXPECT_TRUE(part->GetDirectionDialog()->IsWindowVisible());
    // A run closes the direction dialog first.
    ASSERT_TRUE(host.SendCommand(14637));
    EXPECT_EQ(part->GetDirectionDialog(), nullptr);

    ASSERT_TRUE(host.SendCommand(14701));
    ASSERT_NE(part->GetFeatureOptions(), nullptr);
    EXPECT_TRUE(part->GetFeatureOptions()->IsWindowVisible());
    // With the options sheet open a pick goes to the sheet, not to the module's message.
    host.m_messages.clear();
    host.Active()->m_addOnDoc->OnViewPick();
    EXPECT_TRUE(host.m_messages.empty());
    // Once the dialog is dismissed the module takes the picks again.
    part->GetFeatureOptionsDialog()->OnCommand(IDCANCEL, BN_CLICKED);
    EXPECT_FALSE(part->GetFeatureOptionsDialog()->IsWindowVisible());
    host.Active()->m_addOnDoc->OnViewPick();
    EXPECT_EQ(host.m_messages, (std::vector<std::string>{"Recognise the Feature to get parameters"}));
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

} // namespace
} // namespace kivu::test

namespace kivu::test {
namespace {

// Ticks McVolume and sets the blank part path through the chooser's answer.
CString g_blankPath;
INT_PTR ChooseBlank(CFileDialog* dialog) {
    dialog->m_path = g_blankPath;
    return IDOK;
}

TEST_F(AddOnModule, McVolumeRunsOpenTheBlankAndSayWhenTheyCannot) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    AfxFileDialogHook previous = AfxSetFileDialogHook(ChooseBlank);
    SetModalAnswer([](CDialog* d) {
        for (int id : {1089, 1090, 1091, 1116, 1330})
            d->CheckDlgButton(id, 0);
        d->CheckDlgButton(1209, 1);
        d->OnCommand(1209, BN_CLICKED);
        d->OnCommand(1212, BN_CLICKED);
        d->OnCommand(IDOK, BN_CLICKED);
        return static_cast<INT_PTR>(IDOK);
    });
    // A path far longer than any fixed buffer comes back whole in the message.
    const std::string missing = "/no/such/folder/" + std::string(5000, 'b') + ".x_t";
    g_blankPath = missing.c_str();
    host.m_messages.clear();
    host.m_icons.clear();
    ASSERT_TRUE(host.SendCommand(14639));
    EXPECT_EQ(host.m_messages.back(), "Couldn't open file " + missing);
    EXPECT_EQ(host.m_icons.back(), -3);
    TakeMessageBoxes();

    g_blankPath = PartFile("block_hole.x_t").c_str();
    host.m_messages.clear();
    ASSERT_TRUE(host.SendCommand(14639));
    EXPECT_TRUE(std::find(host.m_messages.begin(), host.m_messages.end(), "Recognizing McVolume Features") !=
                host.m_messages.end());
    EXPECT_EQ(host.m_messages.back().rfind("Feature Recognition Over.Number of features recognized ", 0), 0u)
        << host.m_messages.back();
    CPtrList documents;
    EXPECT_EQ(host.GetAllDocs(documents), 2);
    // The part's document is active again and knows its blank.
    EXPECT_EQ(host.Active()->GetTitle()->Str(), "block_holes.x_t");
    EXPECT_NE(GetBlankPart(), nullptr);
    host.m_messages.clear();
    ASSERT_TRUE(host.SendCommand(14639));
    EXPECT_EQ(host.m_messages.back(), "McVolumeFeatures already recognized.....Press reset to rerecognise");
    AfxSetFileDialogHook(previous);
}

} // namespace
} // namespace kivu::test

namespace kivu::test {
namespace {

// A feature that carries a set-up record ends its rows with "Mill Direction" and "Mill Location";
// one without shows neither.
TEST_F(AddOnModule, FeatureRowsEndWithTheSetupOfTheFeature) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CYMModule* module = GetActivePart()->GetModule();
    CMfgFeatureContainer* container = module->GetManager()->GetContainer();
    CMfgFeatureFactory factory;
    CMfgFeature* pocket = factory.CreateFeature(4, nullptr);
    pocket->SetSetupInfo(new CMfgSetupInfo(3, 2));
    CMfgFeature* slot = factory.CreateFeature(6, nullptr);
    slot->SetSetupInfo(new CMfgSetupInfo(4, 9));
    container->AddFeature(pocket);
    container->AddFeature(slot);
    container->AddFeature(factory.CreateFeature(1, nullptr));
    SetModalAnswer(OnlyBoxes({1090}));
    ASSERT_TRUE(host.SendCommand(14639));
    CTreeCtrl& tree = host.Active()->m_tree.GetTreeCtrl();
    CListCtrl& list = host.Active()->m_panel.GetListCtrl();
    auto lastRows = [&](HTREEITEM node) {
        tree.SelectItem(node);
        EXPECT_EQ(module->ShowSelectedItem(), 1);
        std::vector<std::string> rows;
        for (int i = 0; i < list.GetItemCount(); ++i)
            rows.push_back(std::string(list.GetItemText(i, 0)) + "=" + std::string(list.GetItemText(i, 1)));
        return rows;
    };
    HTREEITEM first = tree.GetChildItem(module->GetFeaturesItem());
    ASSERT_NE(first, nullptr);
    std::vector<std::string> rows = lastRows(first);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[1], "Feature ID=1");
    EXPECT_EQ(std::vector<std::string>(rows.end() - 2, rows.end()),
              (std::vector<std::string>{"Mill Direction=Face", "Mill Location=Mill"}));
    rows = lastRows(tree.GetNextSiblingItem(first));
    EXPECT_EQ(std::vector<std::string>(rows.end() - 2, rows.end()),
              (std::vector<std::string>{"Mill Direction=CoAxial Face", "Mill Location="}));
    rows = lastRows(tree.GetNextSiblingItem(tree.GetNextSiblingItem(first)));
    for (const std::string& row : rows) EXPECT_EQ(row.find("Mill "), std::string::npos) << row;
    // A record given again replaces the earlier one.
    pocket->SetSetupInfo(new CMfgSetupInfo(1, 1));
    EXPECT_EQ(pocket->GetSetupInfo()->GetMillDirection(), 1);
}

TEST(SetupRows, EachRowHasItsOwnText) {
    struct Case {
        int direction, location;
        const char* directionText;
        const char* locationText;
    } cases[] = {{0, 0, "Unknown", "Unknown"},   {1, 1, "Side", "Turn"},       {2, 2, "CoAxial Side", "Mill"},
                 {3, 7, "Face", ""},             {4, -1, "CoAxial Face", ""}, {5, 1, "Random", "Turn"},
                 {6, 2, "", "Mill"}};
    for (const Case& c : cases) {
        CString direction, location;
        YMSetupRowTexts(c.direction, c.location, direction, location);
        EXPECT_EQ(direction, c.directionText) << c.direction;
        EXPECT_EQ(location, c.locationText) << c.location;
    }
}

TEST(SegmentNumbers, TheWholeNumberCounts) {
    struct Case {
        const char* text;
        int index;
    } cases[] = {{"1", 0}, {"12", 11}, {"112", 111}, {"100", 99}, {"0", -1}, {"", -1}, {"1a", -1}, {"-3", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(YMSegmentIndexOf(c.text), c.index) << c.text;
}

} // namespace
} // namespace kivu::test

namespace kivu::test {
namespace {

TEST_F(AddOnModule, FaceProfileAssociationFollowsTheCheckMarkOfTheFifthPopup) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CWnd main;
    CWinApp* winApp = AfxGetApp();
    ASSERT_NE(winApp, nullptr);
    winApp->m_pMainWnd = &main;
    // Without a menu nothing is toggled and the association is off.
    EXPECT_TRUE(host.SendCommand(14694));
    EXPECT_EQ(CYMModule::IsFaceProfileAssociationOn(), 0);
    CMenu bar;
    ASSERT_TRUE(bar.CreateMenu());
    for (int i = 0; i < 5; ++i) {
        HMENU popup = CreatePopupMenu();
        if (i == 4)
            AppendMenu(popup, MF_STRING, 14694, "Display Face-Profile Association");
        bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "Popup");
    }
    main.SetMenu(&bar);
    EXPECT_EQ(CYMModule::IsFaceProfileAssociationOn(), 0);
    EXPECT_TRUE(host.SendCommand(14694));
    EXPECT_EQ(CYMModule::IsFaceProfileAssociationOn(), 1);
    EXPECT_TRUE(host.SendCommand(14694));
    EXPECT_EQ(CYMModule::IsFaceProfileAssociationOn(), 0);
    winApp->m_pMainWnd = nullptr;
    main.SetMenu(nullptr);
}

TEST_F(AddOnModule, UserGuideAsksForItsFileAndPutsTheHelpPathBack) {
    CWinApp* winApp = AfxGetApp();
    ASSERT_NE(winApp, nullptr);
    const CString kept = winApp->m_strHelpFilePath;
    // The application object made the product's help path at start.
    EXPECT_NE(kept.Find("Corvane.chm>Corvane"), -1) << kept.GetString();
    // The schema folder beside the program's folder is named in the environment.
    const char* schema = std::getenv("P_SCHEMA");
    ASSERT_NE(schema, nullptr);
    EXPECT_EQ(fs::path(schema).filename(), "schema");

    // Help files that are not installed are named in the message bar; nothing is opened.
    const std::string folder = (fs::path(ProcessTempDir()) / "help").string();
    fs::create_directories(folder);
    winApp->m_strHelpFilePath = (folder + "/Corvane.chm>Corvane").c_str();
    const HelpRequest before = LastHelpRequest();
    host.m_messages.clear();
    ASSERT_TRUE(app->OnCmdMsg(14692, CN_COMMAND, nullptr, nullptr));
    ASSERT_TRUE(app->OnCmdMsg(14618, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(host.m_messages, (std::vector<std::string>{"Help file " + folder + "/CorvaneUserGuide.chm is not installed",
                                                         "Help file " + folder + "/Corvane.chm is not installed"}));
    EXPECT_EQ(LastHelpRequest().path, before.path);
    EXPECT_EQ(winApp->m_strHelpFilePath, (folder + "/Corvane.chm>Corvane").c_str());

    // Installed, they are opened: the user guide in place of the product help, which comes back.
    std::ofstream(folder + "/CorvaneUserGuide.chm") << "guide";
    std::ofstream(folder + "/Corvane.chm") << "help";
    host.m_messages.clear();
    ASSERT_TRUE(app->OnCmdMsg(14692, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(winApp->m_strHelpFilePath, (folder + "/Corvane.chm>Corvane").c_str());
    const HelpRequest guide = LastHelpRequest();
    EXPECT_EQ(guide.data, 0x10000u);
    EXPECT_EQ(guide.command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(guide.path, folder + "/CorvaneUserGuide.chm");
    ASSERT_TRUE(app->OnCmdMsg(14618, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(LastHelpRequest().path, folder + "/Corvane.chm>Corvane");
    EXPECT_TRUE(host.m_messages.empty());
    winApp->m_strHelpFilePath = kept;
}

} // namespace
} // namespace kivu::test

namespace kivu::test {
namespace {

TEST_F(AddOnModule, CustomerDefaultsSwitchOnOffAndExcludeEachOther) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CYMDoc* part = GetActivePart();
    CMfgRecognitionOptions* options = part->GetModule()->GetOptions();
    CWnd main;
    CWinApp* winApp = AfxGetApp();
    winApp->m_pMainWnd = &main;
    // Without the menu the commands do nothing.
    EXPECT_TRUE(host.SendCommand(14702));
    EXPECT_EQ(part->GetCustomerMark(0), 0);
    // The fifth pop-up holds "Customer Controls" at position 1.
    CMenu bar;
    ASSERT_TRUE(bar.CreateMenu());
    HMENU controls = CreatePopupMenu();
    AppendMenu(controls, MF_STRING, 14702, "&KEP Default Controls");
    AppendMenu(controls, MF_STRING, 14703, "&ZEB Default Controls");
    AppendMenu(controls, MF_STRING, 14716, "&BK Default Controls");
    for (int i = 0; i < 5; ++i) {
        HMENU popup = CreatePopupMenu();
        if (i == 4) {
            AppendMenu(popup, MF_STRING, 14694, "Display Face-Profile Association");
            AppendMenu(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(controls), "&Customer Controls");
        }
        bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "Popup");
    }
    main.SetMenu(&bar);

    ASSERT_TRUE(host.SendCommand(14702));
    EXPECT_EQ(part->GetCustomerMark(0), 8);
    EXPECT_EQ(GetMenuState(controls, 14702, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    HoleRecognitionOptions hole;
    options->GetHoleOptions(hole);
    EXPECT_EQ(hole.GetMinimumWrapAngle(), 60.0);
    GeneralRecognitionOptions general;
    options->GetMillOptions(general);
    EXPECT_EQ(general.GetMillTurnFlats(), 1);
    EXPECT_EQ(part->GetModule()->GetGenericMilling(), 0);

    // ZEB while KEP is on: KEP goes (record defaults), then ZEB applies.
    ASSERT_TRUE(host.SendCommand(14703));
    EXPECT_EQ(part->GetCustomerMark(0), 0);
    EXPECT_EQ(part->GetCustomerMark(1), 8);
    EXPECT_EQ(GetMenuState(controls, 14702, MF_BYCOMMAND) & MF_CHECKED, 0u);
    options->GetHoleOptions(hole);
    EXPECT_EQ(hole.GetMinimumWrapAngle(), 45.0);
    options->GetMillOptions(general);
    EXPECT_EQ(general.GetMillTurnFlats(), GeneralRecognitionOptions().GetMillTurnFlats());
    EXPECT_EQ(options->GetIsolatedFilletAngle(), 135.0);

    // ZEB again: back to the record defaults, unchecked.
    ASSERT_TRUE(host.SendCommand(14703));
    EXPECT_EQ(part->GetCustomerMark(1), 0);
    EXPECT_EQ(GetMenuState(controls, 14703, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(options->GetIsolatedFilletAngle(), CMfgRecognitionOptions().GetIsolatedFilletAngle());
    winApp->m_pMainWnd = nullptr;
    main.SetMenu(nullptr);
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

} // namespace
} // namespace kivu::test

namespace kivu::test {
namespace {

TEST_F(AddOnModule, FamilyChooserMapsTypeCodesToThePresenters) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CYMModule* module = GetActivePart()->GetModule();
    CMfgFeatureFactory factory;
    EXPECT_EQ(module->GetPresenter(nullptr), nullptr);
    // Same presenter within a family, different ones across families, none for codes outside.
    struct Case {
        int type;
        int sameAs; // a type of the same family, or 0 when the code has no presenter
    } cases[] = {{1, 55}, {2, 16}, {11, 15}, {12, 14}, {9, 40}, {45, 45}, {47, 54}, {48, 46},
                 {3, 0},  {10, 0}, {17, 0},  {18, 0},  {21, 0}, {41, 0},  {42, 0}};
    for (const Case& c : cases) {
        std::unique_ptr<CMfgFeature> feature(factory.CreateFeature(c.type, nullptr));
        if (!feature)
            continue; // a code the factory makes no class for
        YMQVModule* presenter = module->GetPresenter(feature.get());
        if (c.sameAs == 0) {
            EXPECT_EQ(presenter, nullptr) << c.type;
            continue;
        }
        ASSERT_NE(presenter, nullptr) << c.type;
        std::unique_ptr<CMfgFeature> other(factory.CreateFeature(c.sameAs, nullptr));
        if (other) {
            EXPECT_EQ(module->GetPresenter(other.get()), presenter) << c.type << " " << c.sameAs;
        }
    }
    std::unique_ptr<CMfgFeature> hole(factory.CreateFeature(1, nullptr));
    std::unique_ptr<CMfgFeature> edge(factory.CreateFeature(45, nullptr));
    std::unique_ptr<CMfgFeature> blend(factory.CreateFeature(40, nullptr));
    if (hole && edge && blend) {
        EXPECT_NE(module->GetPresenter(hole.get()), module->GetPresenter(edge.get()));
        EXPECT_NE(module->GetPresenter(blend.get()), module->GetPresenter(edge.get()));
    }
}

} // namespace
} // namespace kivu::test

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "addon/CYMGenericMillingFeatureModule.h"
#include "addon/CYMHostAccess.h"
#include "addon/CYMRegionSelectionDlg.h"
#include "featuremodel/CMfgGenericMillingFeature.h"
#include "featuremodel/CMfgUserFeature.h"
#include "featuremodel/TurnRegions.h"
#include "interfaces/IKIVUEnt.h"

namespace kivu::test {
namespace {

// The first face of the active part whose surface is a cylinder or a cone; 0 when none.
int FirstCylindricalFace() {
    QVTagList faces;
    QVBody(GetActivePart()->GetBodyTag()).GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i)
        if (GetFaceSurfaceKind(QVFace(faces[i])) == 1)
            return faces[i];
    return 0;
}

TEST_F(AddOnModule, PresentersGetThePartsSessionAndItsModulesChainAxes) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CYMDoc* doc = GetActivePart();
    CYMModule* module = doc->GetModule();
    CYMActivePart part;
    ASSERT_TRUE(CYMGetActivePart(part));
    EXPECT_NE(part.session, nullptr);
    EXPECT_EQ(part.chainAxes, module->GetChainAxes());
    EXPECT_EQ(part.partItem, doc->GetTreeItem());

    // A milling chain over one hole wall: its axis row is the hole's axis, computed once.
    const int wall = FirstCylindricalFace();
    ASSERT_NE(wall, 0);
    CMfgFeatureChain chain;
    auto* member = new CMfgGenericPocketFeature;
    AQVList<int> faces;
    faces.Append(wall);
    member->SetCSFs(faces);
    chain.AddFeature(member);
    CYMGenericMillingFeatureModule presenter;
    const CDisplay rows = presenter.GetParameters(&chain, CDisplay());
    presenter.GetParameters(&chain, CDisplay());
    EXPECT_EQ(module->GetChainAxes()->GetComputeCount(), 1);
    QVUnitVector expected;
    ASSERT_EQ(ComputeFeatureChainAxis(&chain, expected).GetCode(), 0);
    const QVUnitVector cached = module->GetChainAxes()->GetAxis(&chain);
    EXPECT_GT(cached.len(), 0.5);
    EXPECT_NEAR(cached % expected, 1.0, 1e-9);
    CString name, value;
    ASSERT_TRUE(rows.GetRow(1, name, value));
    EXPECT_EQ(name, "Chain Axis: ");
    // A reset forgets the chains, whose features may be gone with the results.
    module->Reset();
    EXPECT_EQ(module->GetChainAxes()->GetCount(), 0);
}

TEST_F(AddOnModule, RegionProfileNodeDrawsOneWireBodyPerSegment) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    QVTagList edges;
    QVBody(GetActivePart()->GetBodyTag()).GetAllEdges(edges);
    ASSERT_GE(edges.num_entry(), 2);
    AQVList<QVProfileSegment*> profile;
    for (int i = 0; i < 2; ++i) {
        const QVEdge edge(edges[i]);
        QVPosition start, end;
        ASSERT_TRUE(GetEdgeEndPoints(edge, &start, &end));
        const int curve = GetCurveOfEdge(edge).GetTag();
        profile.Append(new QVProfileSegment(curve, start.get_coords(), end.get_coords(), 0));
    }
    profile.Append(nullptr);  // a missing segment draws nothing
    TqvRegionInfo region;
    region.SetProfile(profile);

    CTreeCtrl& tree = host.Active()->m_tree.GetTreeCtrl();
    IKIVUScene* scene = host.GetActiveScene();
    IKIVUEnt* regionsGroup = scene->CreateGroup(9, 0, nullptr, nullptr);
    HTREEITEM regions = tree.InsertItem("Regions", GetActivePart()->GetTreeItem());
    tree.SetItemData(regions, reinterpret_cast<DWORD_PTR>(regionsGroup));
    CYMRegionModule presenter;
    presenter.AddRegionNode(&region, regions, 1);
    presenter.AddProfileNode(&region, regions, 1);
    IKIVUEnt* profileGroup = regionsGroup->GetMemberAt(1);
    ASSERT_NE(profileGroup, nullptr);
    int drawn = 0;
    while (profileGroup->GetMemberAt(drawn))
        ++drawn;
    EXPECT_EQ(drawn, 2);

    // A region listed after a profile: its profile still goes under its own node, although the
    // profile's group sits between the regions' groups.
    TqvRegionInfo later;
    ASSERT_NE(presenter.AddRegionNode(&later, regions, 2), nullptr);
    ASSERT_NE(presenter.AddProfileNode(&later, regions, 2), nullptr);
    HTREEITEM second = tree.GetNextSiblingItem(tree.GetChildItem(regions));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(tree.GetItemText(second), "Region 2");
    ASSERT_NE(tree.GetChildItem(second), nullptr);
    EXPECT_EQ(tree.GetItemText(tree.GetChildItem(second)), "Profile 2");
}

} // namespace
} // namespace kivu::test

#include "featuremodel/CMfgRecognitionOptions.h"

namespace kivu::test {
namespace {

// A pocket (or, with type 8, a boss) cut along the axis, on the given faces.
CMfgMillingFeature* SetupPocket(int type, double x, double y, double z, std::initializer_list<int> faces) {
    auto* pocket = dynamic_cast<CMfgMillingFeature*>(CMfgFeatureFactory().CreateFeature(type, nullptr));
    if (!pocket)
        return nullptr;
    const double axis[3] = {x, y, z};
    pocket->SetAxis(axis);
    pocket->SetVolumeType(1);
    AQVList<int> list;
    for (int f : faces)
        list.Append(f);
    pocket->SetCSFs(list);
    return pocket;
}

// The lines of the tree from the first line that is the text on, while they are indented deeper.
std::vector<std::string> LinesBelow(TestHost& host, const std::string& text) {
    const std::vector<std::string> lines = host.TreeLines();
    std::vector<std::string> below;
    auto it = std::find_if(lines.begin(), lines.end(), [&text](const std::string& line) {
        return line.find(text) != std::string::npos && line.substr(line.find_first_not_of(' ')) == text;
    });
    if (it == lines.end())
        return below;
    const std::size_t depth = it->find_first_not_of(' ');
    for (++it; it != lines.end() && it->find_first_not_of(' ') > depth; ++it)
        below.push_back(it->substr(depth + 2));
    return below;
}

TEST_F(AddOnModule, SetupsListTheirFeaturesFromOneAndUnanalysedFacesSkipIslands) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CYMModule* module = GetActivePart()->GetModule();
    module->GetOptions()->SetGroupFeaturesInSetupDirection(1);
    CMfgFeatureContainer* container = module->GetManager()->GetContainer();
    ASSERT_NE(container, nullptr);
    QVTagList faces;
    QVBody(GetActivePart()->GetBodyTag()).GetAllFaces(faces);
    ASSERT_GE(faces.num_entry(), 4);
    CMfgMillingFeature* top = SetupPocket(4, 0, 0, 1, {faces[0]});
    CMfgMillingFeature* island = SetupPocket(8, 0, 0, 1, {faces[1]});
    ASSERT_NE(top, nullptr);
    ASSERT_NE(island, nullptr);
    top->AddIsland(island);
    container->AddFeature(top);
    container->AddFeature(SetupPocket(4, 1, 0, 0, {faces[2]}));
    SetModalAnswer(OnlyBoxes({1090}));
    ASSERT_TRUE(host.SendCommand(14639));
    EXPECT_EQ(LinesBelow(host, "Machining Setups"),
              (std::vector<std::string>{"Setup 1", "  Pocket 1", "    Island 0", "Setup 2", "  Pocket 1"}));
    // The island's face is the pocket's, so it is not unanalysed.
    CTreeCtrl& tree = host.Active()->m_tree.GetTreeCtrl();
    HTREEITEM unanalysed = nullptr;
    for (HTREEITEM child = tree.GetChildItem(module->GetFeaturesItem()); child; child = tree.GetNextSiblingItem(child))
        if (tree.GetItemText(child) == "Unanalysed Faces")
            unanalysed = child;
    ASSERT_NE(unanalysed, nullptr);
    auto* group = reinterpret_cast<IKIVUEnt*>(tree.GetItemData(unanalysed));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetId(), 20);
    std::vector<long long> members;
    for (int i = 0; IKIVUEnt* m = group->GetMemberAt(i); ++i)
        members.push_back(m->GetId());
    EXPECT_EQ(static_cast<int>(members.size()), faces.num_entry() - 3);
    for (int owned : {faces[0], faces[1], faces[2]})
        EXPECT_EQ(std::count(members.begin(), members.end(), owned), 0) << owned;
    // The unanalysed faces split into connected regions, each its own green group.
    HTREEITEM region = tree.GetChildItem(unanalysed);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(tree.GetItemText(region), "Region 1");
    EXPECT_EQ(reinterpret_cast<IKIVUEnt*>(tree.GetItemData(region))->GetId(), 20);

    // A second run: the features go on numbering after the first run's, the set-ups are listed
    // once again, each from 1. The block has no filleted pocket: the pocket planted is what the
    // filleted-pocket run found.
    container->AddFeature(SetupPocket(4, 0, 0, 1, {faces[3]}));
    SetModalAnswer(OnlyBoxes({1116}));
    ASSERT_TRUE(host.SendCommand(14639));
    EXPECT_EQ(FeatureNodes(host), (std::vector<std::string>{"Pocket 1", "Pocket 2", "Pocket 3"}));
    EXPECT_EQ(LinesBelow(host, "Machining Setups"),
              (std::vector<std::string>{"Setup 1", "  Pocket 1", "    Island 0", "  Pocket 2", "Setup 2",
                                        "  Pocket 1"}));
    ASSERT_TRUE(host.SendCommand(14628));
    EXPECT_TRUE(LinesBelow(host, "Machining Setups").empty());
}

} // namespace
} // namespace kivu::test

namespace kivu::test {
namespace {

void TreeLinesOf(CTreeCtrl& tree, HTREEITEM parent, int level, std::vector<std::string>& lines) {
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item)) {
        lines.push_back(std::string(static_cast<std::size_t>(2 * level), ' ') + std::string(tree.GetItemText(item)));
        TreeLinesOf(tree, item, level + 1, lines);
    }
}

TestDoc* DocTitled(TestHost& host, const std::string& title) {
    CPtrList documents;
    host.GetAllDocs(documents);
    for (POSITION pos = documents.GetHeadPosition(); pos;) {
        auto* doc = static_cast<TestDoc*>(documents.GetNext(pos));
        if (doc && doc->GetTitle()->Str() == title)
            return doc;
    }
    return nullptr;
}

TEST_F(AddOnModule, MachiningVolumesShowInTheBlanksTreeAndAResetClosesTheBlank) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    TestDoc* partDoc = host.Active();
    CYMModule* module = GetActivePart()->GetModule();
    CMfgFeatureContainer* container = module->GetManager()->GetContainer();
    ASSERT_NE(container, nullptr);
    container->AddFeature(CMfgFeatureFactory().CreateFeature(7, nullptr));
    AfxFileDialogHook previous = AfxSetFileDialogHook(ChooseBlank);
    SetModalAnswer([](CDialog* d) {
        for (int id : {1089, 1090, 1091, 1116, 1330})
            d->CheckDlgButton(id, 0);
        d->CheckDlgButton(1209, 1);
        d->OnCommand(1209, BN_CLICKED);
        d->OnCommand(1212, BN_CLICKED);
        d->OnCommand(IDOK, BN_CLICKED);
        return static_cast<INT_PTR>(IDOK);
    });
    g_blankPath = PartFile("block_hole.x_t").c_str();
    ASSERT_TRUE(host.SendCommand(14639));
    AfxSetFileDialogHook(previous);
    TestDoc* blankDoc = DocTitled(host, "block_hole.x_t");
    ASSERT_NE(blankDoc, nullptr);
    EXPECT_EQ(module->GetBlankDocument(), blankDoc);
    std::vector<std::string> blankLines;
    TreeLinesOf(blankDoc->m_tree.GetTreeCtrl(), TVI_ROOT, 0, blankLines);
    ASSERT_GE(blankLines.size(), 4u);
    EXPECT_EQ(blankLines[2], "    McVolume Features");
    EXPECT_EQ(blankLines[3].rfind("      ", 0), 0u) << blankLines[3];
    // The part's own tree lists the machining volume under "Manufacturing Features" as well.
    EXPECT_EQ(FeatureNodes(host).size(), 1u);
    EXPECT_EQ(module->GetOptions()->GetBlankBodyGiven(), 1);
    // Both views draw wires while the volumes show; the mode goes to the view, not to the add-on.
    using Modes = std::vector<std::pair<int, int>>;
    EXPECT_EQ(partDoc->m_view.m_modes, (Modes{{1, 0}}));
    EXPECT_EQ(blankDoc->m_view.m_modes, (Modes{{1, 0}}));
    EXPECT_EQ(partDoc->m_maximized, 0);

    // The reset closes the blank and brings the part back; the options forget the blank.
    ASSERT_EQ(host.Active(), partDoc);
    ASSERT_TRUE(host.SendCommand(14628));
    EXPECT_EQ(DocTitled(host, "block_hole.x_t"), nullptr);
    CPtrList documents;
    EXPECT_EQ(host.GetAllDocs(documents), 1);
    EXPECT_EQ(host.Active(), partDoc);
    EXPECT_EQ(GetBlankPart(), nullptr);
    EXPECT_EQ(module->GetBlankDocument(), nullptr);
    EXPECT_EQ(module->GetOptions()->GetBlankBodyGiven(), 0);
    EXPECT_EQ(module->GetMcVolumeItem(), nullptr);
    // The part's view is shaded again in a maximised frame.
    EXPECT_EQ(partDoc->m_view.m_modes, (Modes{{1, 0}, {3, 0}}));
    EXPECT_EQ(partDoc->m_maximized, 1);
    // A second reset has no blank to close, and leaves the view and frame alone.
    ASSERT_TRUE(host.SendCommand(14628));
    CPtrList afterSecond;
    EXPECT_EQ(host.GetAllDocs(afterSecond), 1);
    EXPECT_EQ(partDoc->m_view.m_modes.size(), 2u);
    EXPECT_EQ(partDoc->m_maximized, 1);
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

TEST_F(AddOnModule, AResetLeavesABlankTheUserClosedAlone) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    TestDoc* partDoc = host.Active();
    AfxFileDialogHook previous = AfxSetFileDialogHook(ChooseBlank);
    SetModalAnswer([](CDialog* d) {
        for (int id : {1089, 1090, 1091, 1116, 1330})
            d->CheckDlgButton(id, 0);
        d->CheckDlgButton(1209, 1);
        d->OnCommand(1209, BN_CLICKED);
        d->OnCommand(1212, BN_CLICKED);
        d->OnCommand(IDOK, BN_CLICKED);
        return static_cast<INT_PTR>(IDOK);
    });
    g_blankPath = PartFile("block_hole.x_t").c_str();
    ASSERT_TRUE(host.SendCommand(14639));
    AfxSetFileDialogHook(previous);
    TestDoc* blankDoc = DocTitled(host, "block_hole.x_t");
    ASSERT_NE(blankDoc, nullptr);
    host.ActivateDoc(blankDoc);
    ASSERT_TRUE(host.CloseActive());
    host.ActivateDoc(partDoc);
    ASSERT_TRUE(host.SendCommand(14628));
    CPtrList documents;
    EXPECT_EQ(host.GetAllDocs(documents), 1);
    EXPECT_EQ(host.Active(), partDoc);
}

} // namespace
} // namespace kivu::test

namespace kivu::test {
namespace {

// A region record over the faces, typed as turned.
TqvRegionInfo* RegionRecordOf(std::initializer_list<int> faces) {
    AQVList<int> list;
    for (int f : faces)
        list.Append(f);
    auto* region = new TqvRegion(1);
    region->SetFaces(list);
    TqvRegion* taken = region;
    return MakeTurnRegionInfo(&taken);
}

TEST_F(AddOnModule, MakeRegionsNeedsAFaceAndAnEdgeAndAddsNothingWithoutRegions) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    TestScene& scene = *host.Active()->m_scene;
    IKIVUEnt* face = nullptr;
    IKIVUEnt* edge = nullptr;
    for (const auto& e : scene.m_entities) {
        if (!face && e->GetType() == 3 && e->GetId() != 0)
            face = e.get();
        if (!edge && e->GetType() == 4 && e->GetId() != 0)
            edge = e.get();
    }
    ASSERT_NE(face, nullptr);
    ASSERT_NE(edge, nullptr);
    struct Case {
        std::vector<IKIVUEnt*> picked;
        bool refused;
    } cases[] = {{{}, true}, {{face}, true}, {{edge}, true}, {{face, edge}, false}};
    for (const Case& c : cases) {
        host.Active()->m_view.m_selection = c.picked;
        host.m_messages.clear();
        ASSERT_TRUE(host.SendCommand(14671));
        const bool refused = std::find(host.m_messages.begin(), host.m_messages.end(),
                                       "Please select atleast 2 edges and 1 face") != host.m_messages.end();
        EXPECT_EQ(refused, c.refused) << c.picked.size();
        EXPECT_EQ(host.m_messages.front(), "Recognizing CMfg Features");
        EXPECT_EQ(CYMModule::GetCancelDialog(), nullptr);
    }
    // The library's turn region finder makes no region here: nothing is shown.
    EXPECT_EQ(GetActivePart()->GetModule()->GetTurnRegionCount(), 0);
    EXPECT_EQ(CountRegionLines(host), 0);
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

TEST_F(AddOnModule, TurnRegionsNumberOnTheirRowsAndTheTurnRunTakesTheChosenOnes) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CYMModule* module = GetActivePart()->GetModule();
    QVTagList faces;
    QVBody(GetActivePart()->GetBodyTag()).GetAllFaces(faces);
    ASSERT_GE(faces.num_entry(), 3);

    // Without regions the turn command offers none and stops silently.
    SetModalAnswer([](CDialog* d) {
        d->OnCommand(IDOK, BN_CLICKED);
        return static_cast<INT_PTR>(IDOK);
    });
    host.m_messages.clear();
    ASSERT_TRUE(host.SendCommand(14672));
    EXPECT_TRUE(host.m_messages.empty());

    CMfgPtrList made;
    made.AddTail(RegionRecordOf({faces[0], faces[1]}));
    made.AddTail(RegionRecordOf({faces[2]}));
    ASSERT_EQ(module->ShowTurnRegions(made, 0), 1);
    EXPECT_TRUE(made.IsEmpty());
    CMfgPtrList more;
    more.AddTail(RegionRecordOf({faces[1]}));
    ASSERT_EQ(module->ShowTurnRegions(more, 0), 1);
    EXPECT_EQ(module->GetTurnRegionCount(), 3);
    EXPECT_EQ(CountRegionLines(host), 3);

    // A region's node shows the region's rows.
    CTreeCtrl& tree = host.Active()->m_tree.GetTreeCtrl();
    HTREEITEM regions = nullptr;
    for (HTREEITEM child = tree.GetChildItem(module->GetFeaturesItem()); child; child = tree.GetNextSiblingItem(child))
        if (tree.GetItemText(child) == "Regions")
            regions = child;
    ASSERT_NE(regions, nullptr);
    HTREEITEM second = tree.GetNextSiblingItem(tree.GetChildItem(regions));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(tree.GetItemText(second), "Region 2");
    tree.SelectItem(second);
    ASSERT_EQ(module->ShowSelectedItem(), 1);
    CListCtrl& rows = host.Active()->m_panel.GetListCtrl();
    ASSERT_GE(rows.GetItemCount(), 2);
    EXPECT_EQ(rows.GetItemText(0, 0), "Feature Type");
    EXPECT_EQ(rows.GetItemText(0, 1), "Region");
    EXPECT_EQ(rows.GetItemText(1, 0), "Number of Faces");
    EXPECT_EQ(rows.GetItemText(1, 1), "1");
    // The "Regions" heading has no rows of its own.
    tree.SelectItem(regions);
    EXPECT_EQ(module->ShowSelectedItem(), 1);
    EXPECT_EQ(rows.GetItemCount(), 0);

    // The turn run on region 2: a run that finds nothing says so; one that finds features lists
    // the region's profile under its node.
    SetModalAnswer([](CDialog* d) {
        auto* r = static_cast<CYMRegionSelectionDlg*>(d);
        HTREEITEM root = r->m_tree.GetRootItem();
        r->m_tree.SelectItem(r->m_tree.GetNextSiblingItem(r->m_tree.GetChildItem(root)));
        r->OnAddRegion();
        d->OnCommand(IDOK, BN_CLICKED);
        return static_cast<INT_PTR>(IDOK);
    });
    host.m_messages.clear();
    ASSERT_TRUE(host.SendCommand(14672));
    ASSERT_FALSE(host.m_messages.empty());
    EXPECT_EQ(host.m_messages.front(), "Recognizing Turn Features");
    const std::string& last = host.m_messages.back();
    if (StartsWith(last, "Feature Recognition Over. Number of features recognized ")) {
        EXPECT_EQ(tree.GetItemText(tree.GetChildItem(second)), "Profile 2");
        EXPECT_TRUE(module->GetState().GetAllDone());
    } else {
        EXPECT_EQ(last, "All Features are already recognised..Press reset to rerecognise");
    }
    EXPECT_EQ(CYMModule::GetCancelDialog(), nullptr);

    // A reset deletes the records with their nodes.
    ASSERT_TRUE(host.SendCommand(14628));
    EXPECT_EQ(module->GetTurnRegionCount(), 0);
    EXPECT_EQ(CountRegionLines(host), 0);
}

TEST_F(AddOnModule, PocketOptionsCommandShowsTheDebugOptionsOfThePart) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CMfgRecognitionOptions* options = GetActivePart()->GetModule()->GetOptions();
    ASSERT_EQ(options->GetFastRecognition(), 1);
    struct Case {
        UINT button;
        int fast;
    } cases[] = {{IDCANCEL, 1}, {IDOK, 0}};
    for (const Case& c : cases) {
        static UINT s_button = 0;
        s_button = c.button;
        int shown = 0;
        static int* s_shown = nullptr;
        s_shown = &shown;
        SetModalAnswer([](CDialog* d) {
            ++*s_shown;
            d->CheckDlgButton(1123, 0);
            d->OnCommand(s_button, BN_CLICKED);
            return static_cast<INT_PTR>(s_button);
        });
        ASSERT_TRUE(host.SendCommand(14655));
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(options->GetFastRecognition(), c.fast) << c.button;
    }
}

} // namespace
} // namespace kivu::test

#include "addon/CYMHoleModule.h"
#include "featuremodel/CMfgHoleGrooveFeature.h"
#include "featuremodel/QVHoleRecords.h"

namespace kivu::test {
namespace {

TEST_F(AddOnModule, HoleGrooveProfileNodeHoldsTheWireBodiesOfItsSegments) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    QVTagList edges;
    QVBody(GetActivePart()->GetBodyTag()).GetAllEdges(edges);
    ASSERT_GE(edges.num_entry(), 1);
    QVPosition start, end;
    ASSERT_TRUE(GetEdgeEndPoints(QVEdge(edges[0]), &start, &end));
    AQVList<QVProfileSegment*> profile;
    profile.Append(new QVProfileSegment(GetCurveOfEdge(QVEdge(edges[0])).GetTag(), start.get_coords(),
                                        end.get_coords(), 0));
    QVHoleGrooveFeature groove;
    groove.SetProfile(profile);
    CMfgHoleGrooveFeature feature;
    feature.SetHoleGroove(&groove);

    CTreeCtrl& tree = host.Active()->m_tree.GetTreeCtrl();
    HTREEITEM features = tree.InsertItem("Manufacturing Features", GetActivePart()->GetTreeItem());
    tree.SetItemData(features, reinterpret_cast<DWORD_PTR>(host.GetActiveScene()->CreateGroup(9, 0, nullptr, nullptr)));
    CYMHoleModule presenter;
    ASSERT_EQ(presenter.AddFeatureNode(&feature, features, 1), 1);
    HTREEITEM node = nullptr;
    for (HTREEITEM child = tree.GetChildItem(features); child; child = tree.GetNextSiblingItem(child))
        if (tree.GetItemText(child) == "HoleGroove 1")
            node = child;
    ASSERT_NE(node, nullptr);
    HTREEITEM profileItem = nullptr;
    for (HTREEITEM child = tree.GetChildItem(node); child; child = tree.GetNextSiblingItem(child))
        if (tree.GetItemText(child) == "Profile")
            profileItem = child;
    ASSERT_NE(profileItem, nullptr);
    auto* group = reinterpret_cast<IKIVUEnt*>(tree.GetItemData(profileItem));
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->GetMemberAt(0), nullptr);
    EXPECT_EQ(group->GetMemberAt(1), nullptr);
    feature.SetHoleGroove(nullptr);
}

} // namespace
} // namespace kivu::test

namespace kivu::test {
namespace {

TEST_F(AddOnModule, SelectionSplitsIntoFacesAndEdgesInTheViewsOrder) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    std::vector<IKIVUEnt*> faces, edges;
    IKIVUEnt* body = nullptr;
    for (const auto& e : host.Active()->m_scene->m_entities) {
        if (e->GetId() == 0)
            continue;
        if (e->GetType() == 3 && faces.size() < 2)
            faces.push_back(e.get());
        else if (e->GetType() == 4 && edges.empty())
            edges.push_back(e.get());
        else if (e->GetType() != 3 && e->GetType() != 4 && !body)
            body = e.get();
    }
    ASSERT_EQ(faces.size(), 2u);
    ASSERT_EQ(edges.size(), 1u);
    CYMModule* module = GetActivePart()->GetModule();
    std::vector<IKIVUEnt*> picked = {faces[1], edges[0], faces[0]};
    if (body)
        picked.push_back(body);  // neither a face nor an edge: left out
    host.Active()->m_view.m_selection = picked;
    module->CollectSelection();
    EXPECT_EQ(module->GetSelectedFaces(),
              (std::vector<int>{static_cast<int>(faces[1]->GetId()), static_cast<int>(faces[0]->GetId())}));
    EXPECT_EQ(module->GetSelectedEdges(), (std::vector<int>{static_cast<int>(edges[0]->GetId())}));
    // A new collection starts empty.
    host.Active()->m_view.m_selection = {};
    module->CollectSelection();
    EXPECT_TRUE(module->GetSelectedFaces().empty());
    EXPECT_TRUE(module->GetSelectedEdges().empty());
    EXPECT_TRUE(module->GetText().IsEmpty());
}

} // namespace
} // namespace kivu::test

namespace kivu::test {
namespace {

TEST_F(AddOnModule, SelectingANodeHighlightsItsGroupButNotForTheHeading) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CYMModule* module = GetActivePart()->GetModule();
    CMfgFeatureContainer* container = module->GetManager()->GetContainer();
    ASSERT_NE(container, nullptr);
    container->AddFeature(CMfgFeatureFactory().CreateFeature(4, nullptr));
    SetModalAnswer(OnlyBoxes({1090}));
    ASSERT_TRUE(host.SendCommand(14639));
    CTreeCtrl& tree = host.Active()->m_tree.GetTreeCtrl();
    TestView& view = host.Active()->m_view;
    HTREEITEM pocket = tree.GetChildItem(module->GetFeaturesItem());
    ASSERT_NE(pocket, nullptr);
    ASSERT_EQ(tree.GetItemText(pocket), "Pocket 1");
    tree.SelectItem(pocket);
    EXPECT_EQ(module->ShowSelectedItem(), 1);
    EXPECT_EQ(view.m_selection, (std::vector<IKIVUEnt*>{reinterpret_cast<IKIVUEnt*>(tree.GetItemData(pocket))}));

    // The heading shows the total and leaves the view's selection as it is.
    IKIVUEnt* marker = host.GetActiveScene()->FindEntity(GetActivePart()->GetBodyTag());
    ASSERT_NE(marker, nullptr);
    view.m_selection = {marker};
    tree.SelectItem(module->GetFeaturesItem());
    EXPECT_EQ(module->ShowSelectedItem(), 1);
    EXPECT_EQ(view.m_selection, (std::vector<IKIVUEnt*>{marker}));
    // So does the part's own item, whose data is its body tag, not a group: its rows are empty.
    tree.SelectItem(GetActivePart()->GetTreeItem());
    EXPECT_EQ(module->ShowSelectedItem(), 1);
    EXPECT_EQ(view.m_selection, (std::vector<IKIVUEnt*>{marker}));
    EXPECT_EQ(host.Active()->m_panel.GetListCtrl().GetItemCount(), 0);

    // A selection outside the results shows the part's body alone.
    module->OnItemSelected(nullptr, nullptr, 1, 0);
    EXPECT_EQ(host.Active()->m_scene->m_base, (std::vector<IKIVUEnt*>{marker}));
    EXPECT_TRUE(host.Active()->m_scene->m_aux.empty());
}

} // namespace
} // namespace kivu::test

#include "featuremodel/CMfgHoleChain.h"

namespace kivu::test {
namespace {

TEST_F(AddOnModule, RelationHeadingsShowTheirKindAndCount) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CYMModule* module = GetActivePart()->GetModule();
    CMfgFeatureContainer* container = module->GetManager()->GetContainer();
    ASSERT_NE(container, nullptr);
    auto* chain = new CMfgHoleChain;
    CMfgFeature* first = CMfgFeatureFactory().CreateFeature(4, nullptr);
    CMfgFeature* second = CMfgFeatureFactory().CreateFeature(4, nullptr);
    chain->AddChildFeature(first);
    chain->AddChildFeature(second);
    container->AddFeature(chain);
    container->AddFeature(first);
    container->AddFeature(second);
    SetModalAnswer(OnlyBoxes({1090}));
    ASSERT_TRUE(host.SendCommand(14639));
    CTreeCtrl& tree = host.Active()->m_tree.GetTreeCtrl();
    HTREEITEM node = tree.GetChildItem(module->GetFeaturesItem());
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(tree.GetItemText(node), "HoleChain 1");
    HTREEITEM children = nullptr;
    for (HTREEITEM child = tree.GetChildItem(node); child; child = tree.GetNextSiblingItem(child))
        if (tree.GetItemText(child) == "Child Features")
            children = child;
    ASSERT_NE(children, nullptr);
    tree.SelectItem(children);
    ASSERT_EQ(module->ShowSelectedItem(), 1);
    CListCtrl& rows = host.Active()->m_panel.GetListCtrl();
    ASSERT_EQ(rows.GetItemCount(), 3);
    EXPECT_EQ(rows.GetItemText(0, 0), "Module Name");
    EXPECT_EQ(rows.GetItemText(1, 0), "Feature ID");
    EXPECT_EQ(rows.GetItemText(1, 1), "Child");
    EXPECT_EQ(rows.GetItemText(2, 0), "Number of Features");
    EXPECT_EQ(rows.GetItemText(2, 1), "2");
}

} // namespace
} // namespace kivu::test

#include "featuremodel/CMfgTurnFeature.h"

namespace kivu::test {
namespace {

TEST_F(AddOnModule, TurnedProfileHeadingsCountTheSegmentsOfTheirKinds) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CYMModule* module = GetActivePart()->GetModule();
    CMfgFeatureContainer* container = module->GetManager()->GetContainer();
    ASSERT_NE(container, nullptr);
    auto* groove = dynamic_cast<CMfgTurnFeature*>(CMfgFeatureFactory().CreateFeature(24, nullptr));
    ASSERT_NE(groove, nullptr);
    TurnSegmentList segments;
    segments.Append(new QVProfileSegment);
    segments.Append(new QVProfileSegment);
    groove->SetProfile(segments);
    container->AddFeature(groove);
    SetModalAnswer(OnlyBoxes({1090}));
    ASSERT_TRUE(host.SendCommand(14639));
    CTreeCtrl& tree = host.Active()->m_tree.GetTreeCtrl();
    HTREEITEM node = tree.GetChildItem(module->GetFeaturesItem());
    ASSERT_NE(node, nullptr);
    // A heading under a node of the given kind, its group carrying the feature.
    IKIVUEnt* headingGroup = host.GetActiveScene()->CreateGroup(11, 0, nullptr, nullptr);
    headingGroup->SetData(groove);
    HTREEITEM heading = tree.InsertItem("Profile Curve", node);
    tree.SetItemData(heading, reinterpret_cast<DWORD_PTR>(headingGroup));
    struct Case {
        const char* nodeText;
        const char* headingText;
        const char* count;
    } cases[] = {
        {"Groove 1", "Profile Curve", "2"},
        {"Groove 1", "Ordered Profile Curve", "2"},
        {"Face Groove 1", "Path Profile", "2"},  // a face groove's path is its profile
        {"Boss 1", "Profile Curve", "0"},        // not a turned kind
        {"Groove 1", "Path Profile", "0"},       // a plain groove has no path of its own
    };
    CListCtrl& rows = host.Active()->m_panel.GetListCtrl();
    for (const Case& c : cases) {
        tree.SetItemText(node, c.nodeText);
        tree.SetItemText(heading, c.headingText);
        tree.SelectItem(heading);
        ASSERT_EQ(module->ShowSelectedItem(), 1) << c.nodeText << "/" << c.headingText;
        ASSERT_EQ(rows.GetItemCount(), 2) << c.nodeText << "/" << c.headingText;
        EXPECT_EQ(rows.GetItemText(1, 0), "Number Of Segments");
        EXPECT_EQ(rows.GetItemText(1, 1), c.count) << c.nodeText << "/" << c.headingText;
    }
    // A segment node under the heading: its number is the text after the last blank, whether the
    // node was named with one blank or two, and the presenter's segment rows follow.
    tree.SetItemText(node, "Groove 1");
    tree.SetItemText(heading, "Profile Curve");
    for (const char* segmentText : {"Profile Segment  2", "Profile Segment 2"}) {
        HTREEITEM segment = tree.InsertItem(segmentText, heading);
        tree.SetItemData(segment, reinterpret_cast<DWORD_PTR>(headingGroup));
        tree.SelectItem(segment);
        ASSERT_EQ(module->ShowSelectedItem(), 1) << segmentText;
        ASSERT_GT(rows.GetItemCount(), 2) << segmentText;
        EXPECT_EQ(rows.GetItemText(1, 0), "Segment ID");
        EXPECT_EQ(rows.GetItemText(1, 1), "2") << segmentText;
        tree.DeleteItem(segment);
    }
}

} // namespace
} // namespace kivu::test

namespace kivu::test {
namespace {

TEST_F(AddOnModule, APickLeadsToItsNodeAndAFeatureGroupZoomsToTheFeaturesFaces) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CYMModule* module = GetActivePart()->GetModule();
    CMfgFeatureContainer* container = module->GetManager()->GetContainer();
    ASSERT_NE(container, nullptr);
    QVTagList faces;
    QVBody(GetActivePart()->GetBodyTag()).GetAllFaces(faces);
    ASSERT_GE(faces.num_entry(), 2);
    container->AddFeature(SetupPocket(4, 0, 0, 1, {faces[0], faces[1]}));
    SetModalAnswer(OnlyBoxes({1090}));
    ASSERT_TRUE(host.SendCommand(14639));
    CTreeCtrl& tree = host.Active()->m_tree.GetTreeCtrl();
    HTREEITEM pocket = tree.GetChildItem(module->GetFeaturesItem());
    ASSERT_NE(pocket, nullptr);
    auto* group = reinterpret_cast<IKIVUEnt*>(tree.GetItemData(pocket));
    ASSERT_NE(group, nullptr);

    // The feature's entities are its faces' entities.
    CObList entities;
    module->GetFeatureEntities(group, entities);
    ASSERT_EQ(entities.GetCount(), 2);
    EXPECT_EQ(dynamic_cast<IKIVUEnt*>(entities.GetHead())->GetId(), faces[0]);

    // Picking the node's group selects its node and shows its rows.
    tree.SelectItem(GetActivePart()->GetTreeItem());
    host.Active()->m_view.m_selection = {group};
    host.m_messages.clear();
    module->OnViewPick();
    EXPECT_EQ(tree.GetSelectedItem(), pocket);
    CListCtrl& rows = host.Active()->m_panel.GetListCtrl();
    ASSERT_GE(rows.GetItemCount(), 2);
    EXPECT_EQ(rows.GetItemText(1, 0), "Feature ID");
    EXPECT_EQ(rows.GetItemText(1, 1), "1");
    EXPECT_TRUE(host.m_messages.empty());

    // A face that belongs to no node says so and empties the rows.
    host.Active()->m_view.m_selection = {host.GetActiveScene()->FindEntity(faces[1])};
    module->OnViewPick();
    EXPECT_EQ(host.m_messages.back(), "Recognise the Feature to get parameters");
    EXPECT_EQ(rows.GetItemCount(), 0);
}

} // namespace
} // namespace kivu::test

#include "addon/CYMTurnFeatureModule.h"

namespace kivu::test {
namespace {

// Shown regions and face-profile associations put the part document into display state 9, which
// reaches the host's document as well; a locked state stays until it is unlocked.
TEST_F(AddOnModule, RegionAndFaceProfileDisplaysSetThePartsDisplayStateUnlessLocked) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CYMDoc* part = GetActivePart();
    ASSERT_NE(part, nullptr);
    CYMModule* module = part->GetModule();
    std::vector<int>& hostStates = host.Active()->m_displayStates;
    EXPECT_EQ(part->GetDisplayState(), 0);
    QVTagList faces;
    QVBody(part->GetBodyTag()).GetAllFaces(faces);
    ASSERT_GE(faces.num_entry(), 1);
    QVProfileSegment segment;
    AQVOrderedMap<int, void*> association;
    association.SetAt(faces[0], &segment);
    CYMTurnFeatureModule presenter;
    const auto showRegion = [&] {
        CMfgPtrList made;
        made.AddTail(RegionRecordOf({faces[0]}));
        return module->ShowTurnRegions(made, 0);
    };
    const auto showAssociation = [&] { return presenter.AddFaceProfileAssociation(association, module->GetFeaturesItem(), nullptr); };

    ASSERT_EQ(showRegion(), 1);
    EXPECT_EQ(part->GetDisplayState(), 9);
    EXPECT_EQ(hostStates, (std::vector<int>{9}));

    part->SetDisplayState(4, 1);
    ASSERT_EQ(showRegion(), 1);
    ASSERT_EQ(showAssociation(), 1);
    EXPECT_EQ(part->GetDisplayState(), 4);
    EXPECT_EQ(hostStates, (std::vector<int>{9, 4}));

    part->UnlockDisplayState();
    ASSERT_EQ(showAssociation(), 1);
    EXPECT_EQ(part->GetDisplayState(), 9);
    EXPECT_EQ(hostStates, (std::vector<int>{9, 4, 9}));
    EXPECT_EQ(host.Active()->GetDisplayState(), 9);
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

} // namespace
} // namespace kivu::test

#include "MIL/para/MDL/MDLRunDeadline.h"

namespace kivu::test {
namespace {

// The library's run deadline for a scope; the default (or the environment's) again at its end, so
// that no later run of the process runs under it.
class ScopedRunDeadline {
public:
    explicit ScopedRunDeadline(double seconds) { kivu::pk::SetRunDeadlineSeconds(seconds); }
    ~ScopedRunDeadline() { kivu::pk::SetRunDeadlineSeconds(0.0); }
    ScopedRunDeadline(const ScopedRunDeadline&) = delete;
    ScopedRunDeadline& operator=(const ScopedRunDeadline&) = delete;
};

// A run past its deadline still fills the tree with what it found, and its message says which steps it
// skipped and why. The deadline is the library's setting when a run starts: a setting changed between
// two runs holds for the second, in either direction.
TEST_F(AddOnModule, ARunPastTheDeadlineSetBeforeItSaysWhatItSkipped) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    const std::string over = "Feature Recognition Over. Number of features recognized ";
    struct Case {
        double seconds;
        bool incomplete;
    } cases[] = {{3600.0, false}, {1e-9, true}, {3600.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const ScopedRunDeadline deadline(c.seconds);
        host.m_messages.clear();
        ASSERT_TRUE(host.SendCommand(14637));
        std::string said;
        for (const std::string& m : host.m_messages)
            if (m.rfind(over, 0) == 0)
                said = m;
        ASSERT_FALSE(said.empty());
        EXPECT_GT(std::atoi(said.c_str() + over.size()), 0) << said;
        EXPECT_EQ(said.find(" - incomplete: ") != std::string::npos, c.incomplete) << said;
        EXPECT_EQ(said.find("hole suppression") != std::string::npos, c.incomplete) << said;
        EXPECT_EQ(said.find("deadline") != std::string::npos, c.incomplete) << said;
        // Reset: the next run is allowed.
        ASSERT_TRUE(host.SendCommand(14628));
    }
}

} // namespace
} // namespace kivu::test
