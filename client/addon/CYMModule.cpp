/*
 * Runs feature recognition for one part and shows what was found. A run gathers the picks,
 * configures a process object, has the manager execute it under the cancel dialog and turns new
 * features in the manager's container into tree nodes and entity groups. m_features lists features
 * for the tree build, m_shown those that already have a node, and m_state holds the running total
 * and the families done. The usual order is PrepareManager, recognition, AppendNewFeatures,
 * BuildResultTree, FinishRun, and node numbering depends on it. The cancel dialog, stop flag and
 * run count are shared by all modules.
 */
#include "addon/CYMModule.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MDLRunDeadline.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "addon/CDisplay.h"
#include "addon/CYMAbort.h"
#include "addon/CYMCflModule.h"
#include "addon/CYMCompHoleModule.h"
#include "addon/CYMEdgeFeatureModule.h"
#include "addon/CYMGenericMillingFeatureModule.h"
#include "addon/CYMHoleModule.h"
#include "addon/CYMPatternFeatureModule.h"
#include "addon/CYMPerimeterFeatureModule.h"
#include "addon/CYMPocketModule.h"
#include "addon/CYMSweepFeatureModule.h"
#include "addon/CYMTurnFeatureModule.h"
#include "addon/CYMUdfFeatureModule.h"
#include "addon/YMQVModule.h"
#include "addon/CYMApp.h"
#include "addon/CYMDoc.h"
#include "addon/CYMModelDoc.h"
#include "addon/CYMRegionSelectionDlg.h"
#include "addon/YMResources.h"
#include "containers/AQVList.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureContainer.h"
#include "featuremodel/CMfgFeatureInfo.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgFeatureManager.h"
#include "featuremodel/CMfgGenericMillingFeature.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "featuremodel/QVOutcome.h"
#include "interfaces/IKIVUApp.h"
#include "interfaces/IKIVUDoc.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUScene.h"
#include "interfaces/IKIVUView.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgLocalProcess.h"
#include "process/CMfgInteractiveProcess.h"
#include "process/CMfgModuleMapper.h"
#include "turning/CMfgMillTurnProcess.h"
#include "featuremodel/TurnRegions.h"
#include "turning/regions/TurnRegionEntries.h"
#include "modelutil/TopologyAccessors.h"
#include "process/RecognitionLibrary.h"
#include "profiles/QVRegion.h"

namespace {

// Null while no cancel window is open. The progress callback is a plain function pointer without
// an object, so the dialog and the flags it reads live at file level.
CYMAbort* g_cancelDialog = nullptr;
// Once Cancel has been seen, this stays 1 until the dialog is closed, so that later callbacks of
// the same run keep answering stop.
int g_cancelLatch = 0;
// Set when a document is closed during a run. Unlike a Cancel, it also keeps the results from
// being shown, since their document is about to go.
int g_stopRequested = 0;
// A nesting count, not a flag: RunAutomaticAllParts holds one scope while the RunAutomaticAll it
// calls takes a second, giving 2.
int g_runsInProgress = 0;
// hole, hole processing, compound hole, milling, user feature, interaction
int g_progressCounters[6] = {};
// Documents whose close arrived during a run. An entry is a plain pointer, and closing deletes the
// object, so a document may stand here once at most.
std::vector<CYMModelDoc*> g_deferredDeletes;

const float kYMUnanalysedColour[4] = {0.36f, 0.25f, 0.2f, 1.0f};

// One status line per progress event. The counter is an index into g_progressCounters, and a text
// has a %d exactly when its counter is not -1, because ProgressText formats just those.
struct YMProgressText {
    int code;
    const char* text;
    int counter; // -1 for none
};

const YMProgressText kYMProgressTexts[] = {
    {2, "Hole Recognition Starts", -1},
    {3, "Recognizing Hole Features %d", 0},
    {4, "Hole Recognition Ends", -1},
    {5, "Compound Hole Recognition Starts", -1},
    {6, "Recognizing Compound Hole Features %d", 2},
    {7, "Compound Hole Recognition Ends", -1},
    {8, "Hole Feature Processing Starts", -1},
    {9, "Processing Hole Features %d", 1},
    {10, "Hole Feature Processing Ends", -1},
    {11, "Milling Feature Recognition Starts", -1},
    {14, "Recognizing Milling Features  %d", 3},
    {15, "Milling Feature Recognition Ends", -1},
    {16, "Advanced Milling Feature Recognition Starts", -1},
    {17, "Advanced Milling Feature Recognition Ends", -1},
    {18, "Feature Interaction Finding Starts", -1},
    {19, "Generating Feature Interactions %d", 5},
    {20, "Feature Interaction Finding Ends", -1},
    {25, "Turn Feature Recognition Starts", -1},
    {26, "Turn Feature Recognition Ends", -1},
    {27, "Groove Feature Recognized", -1},
    {28, "End Profile Faces Found", -1},
    {29, "OD Feature Created", -1},
    {30, "ID Feature Created", -1},
    {44, "User Feature Recognition Starts", -1},
    {45, "Recognizing User Defined Features %d", 4},
    {46, "User Feature Recognition Ends", -1},
    {47, "Pattern Recognition Starts", -1},
    {48, "Pattern Recognition in Progress", -1},
    {49, "Pattern Recognition Ends", -1},
    {50, "Generic Milling Feature Recognition Starts", -1},
    {51, "Generic Milling Feature Recognition Ends", -1},
};

// The words of a feature node by type code, until the family presenters name them.
const char* YMFeatureWord(int type) {
    // The words hold no blank. ShowSelectedItem splits a node's text at its first blank, so
    // "Chamfer-Fillet 7" yields the number 7, whereas a word with a blank in it would spoil the
    // split.
    switch (type) {
    case 1:
    case 2:
        return "Hole";
    case 4:
        return "Pocket";
    case 5:
        return "CAxis";
    case 6:
        return "Slot";
    case 7:
        return "McVolume";
    case 8:
        return "Boss";
    case 9:
    case 39:
    case 40:
        return "Chamfer-Fillet";
    case 11:
        return "Counterbore";
    case 12:
        return "Counterdrill";
    case 13:
        return "Countersink";
    case 14:
        return "SimpleHole";
    case 15:
        return "TaperHole";
    case 16:
        return "UserCompoundHole";
    case 45:
        return "Edge";
    default:
        return "Feature";
    }
}

const char* YMModuleNameOfCategory(int category) {
    // Categories without a name give an empty text; the "Module Name" row is then still shown,
    // with nothing in it.
    switch (category) {
    case 0:
        return "Hole Module";
    case 1:
        return "Core Module";
    case 2:
        return "McPocket Module";
    case 3:
        return "UdfPocket Module";
    case 4:
        return "Generic Milling Feature Module";
    case 5:
        return "TQV Module";
    case 6:
        return "Udf Module";
    case 7:
        return "Pattern Module";
    case 9:
        return "Chamfer Fillet Module";
    default:
        return "";
    }
}

void YMMessage(const char* text) {
    if (IKIVUApp* host = GetHostApp())
        host->SetMessage(text, 0);
}

void YMStatusPicture(int picture) {
    if (IKIVUApp* host = GetHostApp())
        host->SetMessageIcon(picture);
}

// The status picture of a run in progress and the run's opening text.
void YMSayRunStarts(const char* text) {
    YMStatusPicture(-1);
    YMMessage(text);
}

// The direction of the face's axis and a point on it, as three doubles each.
void YMFaceAxisOf(int face, double direction[3], double position[3]) {
    int kind = 0, approximated = 0;
    QVPosition point;
    QVUnitVector axis;
    double first = 0.0, second = 0.0;
    GetFaceSurfaceData(QVFace(face), kind, approximated, point, axis, first, second);
    direction[0] = axis.x();
    direction[1] = axis.y();
    direction[2] = axis.z();
    position[0] = point.x();
    position[1] = point.y();
    position[2] = point.z();
}

// The tree belongs to the document that is active at the moment of the call. Opening or activating
// another document changes the answer, so callers fetch it anew and test for null.
CTreeCtrl* YMActiveTree() {
    IKIVUApp* host = GetHostApp();
    IKIVUDoc* doc = host ? host->GetActiveDoc() : nullptr;
    return doc && doc->GetTreeView() ? &doc->GetTreeView()->GetTreeCtrl() : nullptr;
}

// Called with an empty list, it shows a display without rows, which is how the handlers below
// present items that have nothing to tell.
void YMShowRows(const std::vector<std::pair<CString, CString>>& rows) {
    CDisplay display;
    for (const auto& row : rows)
        display.AddString(row.first, row.second);
    display.Show();
}

// Shows the display's rows in the active document's list pane.
void YMShowDisplayRows(CDisplay display) {
    display.Show();
}

} // namespace

void YMSetupRowTexts(int directionKind, int locationKind, CString& direction, CString& location) {
    direction = CMfgSetupInfo::MillDirectionText(directionKind);
    location = CMfgSetupInfo::MillLocationText(locationKind);
}

void CYMModule::AddSetupRows(CDisplay& rows, CMfgFeature* feature) {
    // A feature without setup data adds no rows at all, so the two setup rows are optional in the
    // display.
    const CMfgSetupInfo* setup = feature ? feature->GetSetupInfo() : nullptr;
    if (!setup)
        return;
    CString direction, location;
    YMSetupRowTexts(setup->GetMillDirection(), setup->GetMillLocation(), direction, location);
    rows.AddString("Mill Direction", direction);
    rows.AddString("Mill Location", location);
}

// Turns the number shown in a node's text into an index from 0: "3" gives 2. Empty text, "0", "+3"
// and "3a" give -1, which callers take as no segment. More than nine digits are refused before the
// conversion, because 999999999 still fits an int and a longer number might not.
int YMSegmentIndexOf(const CString& numberText) {
    const std::string& text = numberText.Str();
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    const int number = std::atoi(text.c_str());
    return number >= 1 ? number - 1 : -1;
}

// The frame every run keeps: the add-on's resources, the wait cursor and the count of runs inside
// the library, restored on every exit.
struct CYMModule::RunScope {
    AfxResourceScope resources;
    CWaitCursor wait;
    RunScope() : resources(GetYMApp() ? GetYMApp()->GetModuleHandle() : AfxGetResourceHandle()) {
        // Counted for the whole life of the scope, so a document close that arrives through the
        // message pump finds a run in progress and is put off.
        ++g_runsInProgress;
    }
    ~RunScope() {
        --g_runsInProgress;
        // The stop request is dropped when the outermost scope ends. If an inner run cleared it,
        // the loop over the parts would not see it and would start the next part.
        if (g_runsInProgress == 0)
            g_stopRequested = 0;
    }
};

CYMModule::CYMModule() {
    // The family presenters that are built, in the order of their keys; the families without one
    // get plain nodes.
    m_presenters[0] = std::make_unique<CYMHoleModule>();
    m_presenters[1] = std::make_unique<CYMPocketModule>();
    m_presenters[2] = std::make_unique<CYMCompHoleModule>();
    m_presenters[3] = std::make_unique<CYMTurnFeatureModule>();
    m_presenters[4] = std::make_unique<CYMSweepFeatureModule>();
    m_presenters[5] = std::make_unique<CYMUdfFeatureModule>();
    m_presenters[6] = std::make_unique<CYMPatternFeatureModule>();
    m_presenters[7] = std::make_unique<CYMCflModule>();
    m_presenters[8] = std::make_unique<CYMEdgeFeatureModule>();
    m_presenters[9] = std::make_unique<CYMGenericMillingFeatureModule>();
    m_presenters[10] = std::make_unique<CYMPerimeterFeatureModule>();
    // The module owns its options and its manager. The options serve as the base that the runs
    // copy into their process objects, so a value written here stays in force for later runs.
    m_pOptions = new CMfgRecognitionOptions();
    m_pOptions->SetFastRecognition(1);
    m_pManager = new CCorvaneManager();
    // The cache learns an axis through this function. An axis of zero length counts as a failure
    // even when the computation reports success, since it gives no direction.
    m_pChainAxes = std::make_unique<CYMChainAxisCache>([](CMfgFeatureChain* chain, QVUnitVector& axis) {
        return ComputeFeatureChainAxis(chain, axis).IsOk() && axis.len() > 0.0 ? 1 : 0;
    });
}

CYMModule::~CYMModule() {
    // The options go first and are set to null, which tells Reset to skip its option steps and the
    // closing of the blank. The manager goes last: while removing nodes, Reset still asks the
    // features for their types, and those features come from the manager's container.
    delete m_pOptions;
    m_pOptions = nullptr;
    Reset();
    if (m_pManager) {
        m_pManager->Release();
        delete m_pManager;
        m_pManager = nullptr;
    }
}

YMQVModule* CYMModule::GetPresenter(CMfgFeature* feature) const {
    if (!feature)
        return nullptr;
    // Maps the type code to a presenter key; the ranges do not overlap, so the order of the tests
    // does not matter. Type 14 gives key 2 and type 43 gives key 1. Type 10 fits no test, keeps
    // key -1 and finds no presenter, so the caller falls back to a plain node.
    const int type = feature->GetType();
    int key = -1;
    if (type == 1 || type == 2 || type == 16 || type == 55)
        key = 0;
    else if ((type >= 4 && type <= 8) || type == 43 || type == 44)
        key = 1;
    else if (type >= 11 && type <= 15)
        key = 2;
    else if (type == 19 || type == 20 || (type >= 22 && type <= 27) || (type >= 29 && type <= 34))
        key = 3;
    else if (type == 28)
        key = 4;
    else if (type == 35)
        key = 5;
    else if (type >= 36 && type <= 38)
        key = 6;
    else if (type == 9 || type == 39 || type == 40)
        key = 7;
    else if (type == 45)
        key = 8;
    else if (type >= 46 && type <= 54)
        key = 9;
    else if (type == 56 || type == 57)
        key = 10;
    auto it = m_presenters.find(key);
    return it == m_presenters.end() ? nullptr : it->second.get();
}

BOOL CYMModule::IsRunInProgress() {
    return g_runsInProgress > 0 ? TRUE : FALSE;
}

void CYMModule::RequestStop() {
    // Stops along two ways: the flag makes the next progress callback answer 0, and the library's
    // own continue flag is cleared. Without a run nothing is set, since a flag left over would
    // stop the next run at its start.
    if (g_runsInProgress > 0) {
        g_stopRequested = 1;
        aqv_set_continue_flag(0);
    }
}

void CYMModule::DeferDelete(CYMModelDoc* document) {
    // A document asked to close twice is entered once, because closing deletes it and a second
    // entry would point to freed memory. With no run in progress the flush below closes it at
    // once.
    if (document && std::find(g_deferredDeletes.begin(), g_deferredDeletes.end(), document) == g_deferredDeletes.end())
        g_deferredDeletes.push_back(document);
    FlushDeferredDeletes();
}

void CYMModule::FlushDeferredDeletes() {
    if (g_runsInProgress > 0)
        return;
    std::vector<CYMModelDoc*> pending;
    // The list is swapped out before the loop. CloseModel can come back into DeferDelete and
    // append to the shared list, which would upset an iteration over that same list.
    pending.swap(g_deferredDeletes);
    for (CYMModelDoc* document : pending)
        document->CloseModel();
}

void CYMModule::ResetProgressCounters() {
    std::fill(std::begin(g_progressCounters), std::end(g_progressCounters), 0);
}

// Has a side effect: an event with a counter raises it, so this must be called once per event. The
// third event with code 14 after a reset reads "Recognizing Milling Features  3". An unknown code
// gives an empty text.
CString CYMModule::ProgressText(int code) {
    CString text;
    for (const YMProgressText& entry : kYMProgressTexts) {
        if (entry.code != code)
            continue;
        if (entry.counter >= 0)
            text.Format(entry.text, ++g_progressCounters[entry.counter]);
        else
            text = entry.text;
        break;
    }
    return text;
}

// Called by the library during a run; 1 lets it go on and 0 stops it. Both the user's Cancel and a
// closing document lead to 0.
int CYMModule::RecognitionProgressCallback(CMfgProgressRecord* record) {
    int answer = 1;
    if (g_cancelDialog) {
        // A disabled window takes no mouse or keyboard input, so the dialog is enabled before it
        // is asked about Cancel.
        g_cancelDialog->EnableWindow(TRUE);
        if (g_cancelDialog->CheckCancel())
            g_cancelLatch = 1;
        if (g_cancelLatch)
            answer = 0;
    }
    if (g_stopRequested)
        answer = 0;
    // A null record counts as event 0, which has no text, and the status line then keeps what it
    // showed.
    const CString text = ProgressText(record ? record->GetEvent() : 0);
    if (!text.IsEmpty())
        YMMessage(text);
    return answer;
}

void CYMModule::OpenCancelDialog() {
    // Closing first frees a dialog left from an earlier step and clears the latch, so a Cancel
    // given there does not stop the run that starts now. MakeTurnRegions followed by a recognition
    // relies on this.
    CloseCancelDialog();
    g_cancelDialog = new CYMAbort();
    if (g_cancelDialog->Create(ym::IDD_ABORT))
        g_cancelDialog->ShowWindow(SW_SHOW);
}

void CYMModule::CloseCancelDialog() {
    // Deleting null is harmless, so this may be called on any exit path. It also clears the latch:
    // whoever needs to know about a Cancel has to read it before the call.
    delete g_cancelDialog;
    g_cancelDialog = nullptr;
    g_cancelLatch = 0;
}

CYMAbort* CYMModule::GetCancelDialog() {
    return g_cancelDialog;
}

void CYMModule::ClearFeatureList() {
    // Empties the list but not m_shown. AppendNewFeatures therefore still recognises the features
    // that have nodes and does not list them again.
    m_features.RemoveAll();
    ResetProgressCounters();
}

void CYMModule::CollectSelection() {
    // Both selections are emptied before the view is looked up, so without a view the runs see no
    // picks instead of those of the previous run. The entities' order is kept, and several callers
    // give the first face a special role.
    m_faceSelection.clear();
    m_edgeSelection.clear();
    IKIVUApp* host = GetHostApp();
    IKIVUView* view = host ? host->GetActiveView() : nullptr;
    if (!view)
        return;
    CObList selected;
    view->GetSelectedEntities(selected);
    for (POSITION pos = selected.GetHeadPosition(); pos;) {
        auto* entity = dynamic_cast<IKIVUEnt*>(selected.GetNext(pos));
        if (!entity)
            continue;
        // Kind 3 goes to the faces and kind 4 to the edges; entities of other kinds are ignored.
        // The stored numbers are entity ids, which the callers pass on as face and edge tags.
        if (entity->IsKindOf(3))
            m_faceSelection.push_back(static_cast<int>(entity->GetId()));
        else if (entity->IsKindOf(4))
            m_edgeSelection.push_back(static_cast<int>(entity->GetId()));
    }
}

// New features go to the tail, so a caller notes the count beforehand and passes it to
// BuildResultTree as the first index to show. With 5 features listed and 8 in the container, the
// noted index is 5 and the result 3.
int CYMModule::AppendNewFeatures() {
    CMfgFeatureContainer* container = m_pManager ? m_pManager->GetContainer() : nullptr;
    if (!container)
        return 0;
    CMfgPtrList all;
    container->GetAllFeatures(all);
    int added = 0;
    for (CMfgPtrList::POSITION pos = all.GetHeadPosition(); pos;) {
        void* feature = all.GetNext(pos);
        // A feature that has its node from an earlier run is not listed again, also when the
        // list was emptied before this run.
        if (!m_features.Find(feature) &&
            std::find(m_shown.begin(), m_shown.end(), static_cast<CMfgFeature*>(feature)) == m_shown.end()) {
            m_features.AddTail(feature);
            ++added;
        }
    }
    return added;
}

// Makes one template per region of the picked faces, named USERHOLE1-, USERHOLE2- and so on. With
// activateAlways set, a name is activated even when its definition reported 0. The result is 0
// only if the faces could not be grouped; the caller then deletes the template lists and ends the
// run.
int CYMModule::MakeUserHoleTemplates(CMfgProcess& process, int activateAlways) {
    CYMDoc* part = GetActivePart();
    AQVList<int> faces;
    for (int face : m_faceSelection)
        faces.Append(face);
    AQVList<QVRegion*> regions;
    if (!GroupFacesIntoRegions(faces, regions, 0))
        return 0;
    for (int j = 0; j < regions.GetCount(); ++j) {
        CString name;
        name.Format("USERHOLE%d-", j + 1);
        const AQVList<int>& regionFaces = regions[j]->GetFaceList();
        const int made = process.DefineUserHoleTemplate(part ? part->GetBodyTag() : 0, regionFaces, name, 0);
        if (made || activateAlways)
            process.ActivateUserHoleTemplate(name);
    }
    // The face lists used in the loop are references into these regions, so the regions are freed
    // after the last template is defined.
    DeleteRegionList(regions);
    return 1;
}

// FinishRun passes the total over the runs so far, not this run's share. The result is always 0,
// which FinishRun returns as the answer of a cancelled run.
int CYMModule::FinishStoppedRun(int added) {
    CString text;
    text.Format("Feature Recognition Cancelled. Number of features recognized %d", added);
    YMMessage(text);
    return 0;
}

// Needed before each recognition: it connects the callback that makes Cancel work, sets the
// manager to continue, as an earlier run may have been stopped, and resets the tolerances.
void CYMModule::PrepareManager() {
    m_pManager->SetProgressCallback(&CYMModule::RecognitionProgressCallback);
    m_pManager->SetContinue(1);
    m_pManager->ResetTolerances(1);
}

CYMDoc* CYMModule::StartPickRun() {
    YMSayRunStarts("Recognizing CMfg Features");
    CYMDoc* part = GetActivePart();
    // Picks are collected only with an active part. Without one the selections keep their old
    // contents, so callers must leave on null before they read them.
    if (part)
        CollectSelection();
    return part;
}

// Null means that the run cannot start, either for want of a part or for want of picked faces.
// After a non-null answer m_faceSelection has a first element, on which MakeTurnRegions relies.
CYMDoc* CYMModule::StartFacePickRun() {
    CYMDoc* part = StartPickRun();
    if (part && m_faceSelection.empty()) {
        YMMessage("No Faces Selected!!");
        return nullptr;
    }
    return part;
}

// On true the dialog is still open and the caller has to close it, by FinishRun or directly; on
// false it is closed already. A Cancel alone still gives true, with stopped set, so that the
// features found up to then can be shown.
bool CYMModule::RecognizeUnderCancelDialog(CMfgRecognitionRun& process, int& stopped) {
    OpenCancelDialog();
    m_pManager->Recognize(&process);
    // Read before any close, because closing the dialog clears the latch.
    stopped = g_cancelLatch || g_stopRequested;
    // With g_stopRequested the document is being closed: nothing more is shown in it.
    if (!m_pManager->GetContainer() || g_stopRequested) {
        CloseCancelDialog();
        return false;
    }
    return true;
}

int CYMModule::FinishRun(int added, int stopped, const char* overText, int redrawPartView) {
    // Added after BuildResultTree has used the old total as the base of its numbers. With a total
    // of 4 and 3 new features the nodes are numbered 5 to 7, and the message then says 7.
    m_state.AddToTotal(added);
    int result = 1;
    if (stopped) {
        result = FinishStoppedRun(m_state.GetTotal());
    } else {
        CString text;
        // The text is used as a format and must hold exactly one %d, for the total.
        text.Format(overText, m_state.GetTotal());
        // A run that met its deadline says which steps it skipped.
        const std::string skipped = MDLLastRunStoppedText();
        if (!skipped.empty()) {
            text += " - ";
            text += skipped.c_str();
        }
        YMMessage(text);
    }
    // A selective run may have opened a blank, which changes the active view. It asks for the view
    // remembered at its start, while the other runs redraw the active one.
    IKIVUView* view = redrawPartView ? m_pPartView : (GetHostApp() ? GetHostApp()->GetActiveView() : nullptr);
    if (view)
        view->Redraw(0, 1, 0);
    CloseCancelDialog();
    return result;
}

void CYMModule::SayEditedTotal() {
    // Set, not added: the callers have just rebuilt the whole list, so its count is the total.
    m_state.SetTotal(m_features.GetCount());
    CString text;
    text.Format("Interaction generation over.Number of features recognized %d", m_state.GetTotal());
    YMMessage(text);
    if (IKIVUView* view = GetHostApp()->GetActiveView())
        view->Redraw(0, 1, 0);
}

void CYMModule::EnsureHeadingGroup(IKIVUEnt*& group, IKIVUScene& scene) {
    if (group)
        return;
    // Heading groups are not entered in m_nodeGroups. RemoveFeatureNodes does not delete them
    // through that list; the code that resets the heading pointer does.
    group = scene.CreateGroup(0, 0, nullptr, nullptr);
    if (group)
        group->SetId(9);
}

bool CYMModule::EnsureHeadingItem(HTREEITEM& item, CTreeCtrl& tree, const char* text, HTREEITEM parent,
                                  IKIVUEnt* group) {
    // A stored handle can outlive its item, because resets and rebuilds empty the tree, so it
    // counts only if the tree still knows it. The result tells whether a new item was made.
    if (item && tree.ItemExists(item))
        return false;
    item = tree.InsertItem(text, 1, 1, parent, TVI_LAST);
    tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(group));
    return true;
}

// Links node, group and feature. The item's data leads to the group, the group's first data to the
// feature and its second to the item. ShowSelectedItem follows the links from the tree and
// OnViewPick from the view.
IKIVUEnt* CYMModule::AddPlainFeatureNode(CMfgFeature* feature, const CString& text, HTREEITEM parent,
                                         CTreeCtrl& tree, IKIVUScene& scene) {
    IKIVUEnt* group = MakeGroup(9, nullptr);
    HTREEITEM item = tree.InsertItem(text, 0, 0, parent, TVI_LAST);
    tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(group));
    if (group) {
        group->SetData(feature);
        group->SetData2(item);
        AQVList<int> faces;
        feature->GetFaces(faces);
        // Faces without an entity in the scene are left out of the group, so the node highlights
        // what the scene can show.
        for (int i = 0; i < faces.GetCount(); ++i)
            if (IKIVUEnt* face = scene.FindEntity(faces[i]))
                group->AddMembers(1, &face);
    }
    return group;
}

int CYMModule::RunAutomaticAll() {
    RunScope scope;
    // Any listed feature blocks the full run, also one from a selective run, because the result
    // would mix with nodes that are already numbered. Reset empties both the list and the flag.
    if (m_state.GetAllDone() || !m_features.IsEmpty()) {
        YMMessage("Recognition already done....Press reset to redo");
        return 0;
    }
    YMSayRunStarts("Recognizing CMfg Features");
    if (!GetActivePart())
        return 0;
    PrepareManager();

    CMfgAutomaticProcess process;
    // Families finished by an earlier selective run are switched off; filleted pockets go together
    // with pockets.
    if (m_state.GetHolesDone())
        process.SetRecognizeHoles(0);
    if (m_state.GetPocketsDone()) {
        process.SetRecognizePockets(0);
        process.SetIncludeFilletedPockets(0);
    }
    if (m_state.GetCompoundHolesDone())
        process.SetRecognizeCompoundHoles(0);
    process.SetOptions(*m_pOptions);
    // Regrouping is left out of the run; GenerateInteractionInfo does it on request and then
    // rebuilds the nodes.
    process.SetRegroupAfterRun(0);
    process.CreateUserHoleTemplateLists();
    CollectSelection();
    // Without picks the run goes ahead with no user hole templates. With picks they become
    // templates, and if that fails the run ends instead of ignoring them.
    if (!m_faceSelection.empty() && !MakeUserHoleTemplates(process, 0)) {
        process.DeleteUserHoleTemplateLists();
        return 0;
    }
    if (m_genericMilling)
        process.SetRecognizeGenericMilling(1);

    int stopped = 0;
    if (!RecognizeUnderCancelDialog(process, stopped)) {
        process.DeleteUserHoleTemplateLists();
        return 0;
    }
    // The count is taken before the append, since it marks where this run's features begin.
    const int first = m_features.GetCount();
    const int added = AppendNewFeatures();
    BuildResultTree(first);
    process.DeleteUserHoleTemplateLists();
    process.EndUserFeatureTemplates();
    // Set after a cancelled run as well, provided it left results to show. Another full run then
    // needs a Reset first.
    m_state.SetAllDone(1);
    return FinishRun(added, stopped, "Feature Recognition Over. Number of features recognized %d", 0);
}

int CYMModule::RunAutomaticAllParts(CYMModelDoc& model) {
    // One run for the whole loop: a close of the document while a part runs waits for the loop's end.
    RunScope scope;
    CYMDoc* active = model.GetActivePartDoc();
    std::vector<CYMModule*> modules;
    int stopped = 0;
    // Parts are taken in the file's order. A closing document ends the loop before the next part
    // starts.
    for (int i = 0; i < model.GetPartCount() && !stopped && !g_stopRequested; ++i) {
        CYMDoc* part = model.GetPartAt(i);
        CYMModule* module = part ? part->GetModule() : nullptr;
        if (!module)
            continue;
        modules.push_back(module);
        // Noted before the run, because the run changes both values. It separates a part refused
        // as already done, which is no reason to stop, from a run that ended without its results.
        const bool done = module->m_state.GetAllDone() || !module->m_features.IsEmpty();
        // RunAutomaticAll works on the active part, so each part must be made active before its
        // module runs.
        model.SetActivePartDoc(part);
        // A part done before is left as it is; a run that ends without its results (a Cancel, a
        // failure) ends the loop.
        if (!module->RunAutomaticAll() && !done)
            stopped = 1;
    }
    // The document is about to close, so neither its active part nor its display is restored.
    if (g_stopRequested)
        return 0;
    model.SetActivePartDoc(active);
    int total = 0;
    // Parts done before this loop count as well. Two parts with 4 and 6 features give 10, even if
    // only the second one ran now.
    for (CYMModule* module : modules)
        total += module->m_state.GetTotal();
    IKIVUApp* host = GetHostApp();
    if (IKIVUScene* scene = host ? host->GetActiveScene() : nullptr) {
        // Each tree build has emptied the auxiliary list and entered the features of its own part
        // alone. The list is therefore filled again with the groups of all modules visited.
        scene->ClearLists(0, 1);
        for (CYMModule* module : modules)
            if (module->m_pFeaturesGroup)
                scene->AddToAuxList(module->m_pFeaturesGroup);
    }
    CString text;
    text.Format(stopped ? "Feature Recognition Cancelled. Number of features recognized %d"
                        : "Feature Recognition Over. Number of features recognized %d",
                total);
    YMMessage(text);
    if (IKIVUView* view = host ? host->GetActiveView() : nullptr)
        view->Redraw(0, 1, 0);
    return total;
}

int CYMModule::RunAutomatic(CYMModuleSelection selection) {
    RunScope scope;
    IKIVUApp* host = GetHostApp();
    // View and document are remembered before a blank is opened, since that makes another document
    // active. The document is activated again below, and the view is the one FinishRun redraws.
    m_pPartView = host ? host->GetActiveView() : nullptr;
    m_pPartDoc = host ? host->GetActiveDoc() : nullptr;
    if (!GetActivePart())
        return 0;
    const CYMModuleSelection& s = selection;
    if (s.m_mcVolume || s.m_mcVolumeSlab) {
        if (s.m_blankPath.IsEmpty()) {
            YMMessage("Please provide Blank part and then run the test...");
            return 0;
        }
        // Part and model are held from before the opening; after it the same functions answer for
        // the blank's document.
        CYMDoc* part = GetActivePart();
        CYMModelDoc* partModel = GetActiveModelDoc();
        IKIVUDoc* blank = host ? host->OpenFile(s.m_blankPath) : nullptr;
        if (!blank) {
            // The text is as long as the path needs.
            CString text;
            text.Format("Couldn't open file %s", s.m_blankPath.GetString());
            YMMessage(text);
            YMStatusPicture(-3);
            return 0;
        }
        YMSayRunStarts("Recognizing McVolume Features");
        m_pBlankDoc = host->GetActiveDoc();
        m_pBlankView = host->GetActiveView();
        CYMDoc* blankPart = GetActivePart();
        if (!blankPart) {
            AfxMessageBox("Blank NOT selected", MB_OK);
            return 0;
        }
        int blankBody = blankPart->GetBodyTag();
        if (blankBody == 0)
            return 0;
        // The two documents point to each other's part: the blank's model to this part, and this
        // model to the blank's. When either document is destroyed, its destructor clears the
        // pointer in the other.
        if (CYMModelDoc* blankModel = GetActiveModelDoc())
            blankModel->m_pMcVolumePart = part;
        m_pOptions->SetBlankBody(&blankBody);
        m_pOptions->SetBlankBodyGiven(1);
        // From here on GetActivePart and the picks must refer to the part again, not to the blank.
        host->ActivateDoc(m_pPartDoc);
        if (partModel)
            partModel->m_pBlankPart = blankPart;
        // Tile the document windows horizontally.
        host->SendCommand(57651);
    }
    // This combination is the full run, so it is handed over. Patterns and machining volumes are
    // not part of that run, and either of them keeps the selection on the path below. Generic
    // milling passes through the member because RunAutomaticAll reads it there.
    if (s.m_genericHoles && s.m_pockets && s.m_compoundHoles && s.m_genericMilling && !s.m_patterns && !s.m_mcVolume &&
        !s.m_mcVolumeSlab) {
        m_genericMilling = s.m_genericMilling;
        RunAutomaticAll();
        return 1;
    }
    // The first match refuses the whole selection, not just the family concerned. With holes and
    // pockets chosen and pockets done earlier, nothing runs and the pocket text is shown. The
    // general entry stands first, so a finished full run gives its own message.
    struct Refusal {
        bool refused;
        const char* text;
    } refusals[] = {
        {m_state.GetAllDone() != 0, "All Features already recognised...Press reset to rerecognise"},
        {s.m_genericHoles && m_state.GetHolesDone(), "Holes already recognised...Press reset to rerecognise"},
        {s.m_pockets && m_state.GetPocketsDone(), "Pockets already recognised...Press reset to rerecognise"},
        {s.m_compoundHoles && m_state.GetCompoundHolesDone(),
         "Compound Hole already recognized.....Press reset to rerecognise"},
        {s.m_userFeatures && m_state.GetUserFeaturesDone(),
         "UdfFeatures already recognized.....Press reset to rerecognise"},
        {(s.m_mcVolume || s.m_mcVolumeSlab) && m_state.GetMcVolumeDone(),
         "McVolumeFeatures already recognized.....Press reset to rerecognise"},
    };
    for (const Refusal& r : refusals) {
        if (r.refused) {
            YMMessage(r.text);
            return 0;
        }
    }
    YMSayRunStarts("Recognizing CMfg Features");
    PrepareManager();

    CMfgAutomaticProcess process;
    // Each family switch is set from the selection, on or off, so the defaults of the process play
    // no part here.
    process.SetRecognizePockets(s.m_pockets);
    process.SetRecognizeHoles(s.m_genericHoles);
    process.SetRecognizeCompoundHoles(s.m_compoundHoles);
    process.SetIncludeFilletedPockets(s.m_filletedPockets);
    process.SetRecognizeGenericMilling(s.m_genericMilling);
    process.SetRecognizePatterns(s.m_patterns);
    process.SetRecognizeMcVolumes(s.m_mcVolume);
    process.SetRecognizeMcVolumeSlabs(s.m_mcVolumeSlab);
    process.SetRegroupAfterRun(0);
    process.CreateUserHoleTemplateLists();
    process.SetOptions(*m_pOptions);
    CollectSelection();
    // Picked faces serve one purpose per run. With compound holes chosen they become hole
    // templates, even if user features are chosen too. The second branch needs picks and a part,
    // and without them the run ends.
    if (!m_faceSelection.empty() && s.m_compoundHoles) {
        if (!MakeUserHoleTemplates(process, 1)) {
            process.DeleteUserHoleTemplateLists();
            return 0;
        }
    } else if (s.m_userFeatures) {
        // Features similar to the picked one: a user template from its faces.
        CYMDoc* part = GetActivePart();
        if (m_faceSelection.empty() || !part || !MakeSimilarFeatureTemplate(process, part->GetBodyTag())) {
            process.DeleteUserHoleTemplateLists();
            return 0;
        }
        process.SelectUserFeaturesOnly();
    }
    int stopped = 0;
    if (!RecognizeUnderCancelDialog(process, stopped)) {
        process.DeleteUserHoleTemplateLists();
        process.EndUserFeatureTemplates();
        return 0;
    }
    // Only features the list does not show yet get nodes, so a second selective run does not list
    // the first run's features again.
    const int first = m_features.GetCount();
    const int added = AppendNewFeatures();
    BuildResultTree(first);
    process.DeleteUserHoleTemplateLists();
    process.EndUserFeatureTemplates();
    // A family is marked done by having been asked for, not by having been found: a run that finds
    // no pockets still blocks the next pocket run until Reset.
    if (s.m_genericHoles)
        m_state.SetHolesDone(1);
    if (s.m_pockets)
        m_state.SetPocketsDone(1);
    if (s.m_compoundHoles)
        m_state.SetCompoundHolesDone(1);
    if (s.m_userFeatures)
        m_state.SetUserFeaturesDone(1);
    if (s.m_mcVolume || s.m_mcVolumeSlab)
        m_state.SetMcVolumeDone(1);
    return FinishRun(added, stopped, "Feature Recognition Over.Number of features recognized %d", 1);
}

// Example: with 12, 13 and 40 picked in that order and 40 apart from the others, the regions are
// {12, 13} and {40}, and the template is made from 12 and 13. The result is 1 once the faces are
// grouped, also when no template could be made; then none is activated.
int CYMModule::MakeSimilarFeatureTemplate(CMfgProcess& process, int body) {
    if (m_faceSelection.empty())
        return 0;
    // Features like the one the first picked face belongs to: a user template from the connected
    // set of picked faces that holds it.
    AQVList<int> faces;
    for (int face : m_faceSelection)
        faces.Append(face);
    char product[] = "Corvane";
    // Paired with the QVUnInitialize on both exits below, the failed grouping included.
    QVInitialize(product);
    AQVList<QVRegion*> regions;
    if (!GroupFacesIntoRegions(faces, regions, 0)) {
        QVUnInitialize();
        return 0;
    }
    // The matching EndUserFeatureTemplates is left to the caller, because the template must last
    // until the recognition has run.
    process.StartUserFeatureTemplates();
    for (int j = 0; j < regions.GetCount(); ++j) {
        const AQVList<int>& set = regions[j]->GetFaceList();
        bool holdsFirst = false;
        for (int i = 0; i < set.GetCount() && !holdsFirst; ++i)
            holdsFirst = set[i] == m_faceSelection.front();
        if (!holdsFirst)
            continue;
        const QVOutcome outcome = process.CreateUserFeatureTemplate(body, set, "temp");
        if (outcome.IsOk())
            process.ActivateUserFeatureTemplate("temp");
        break;
    }
    DeleteRegionList(regions);
    QVUnInitialize();
    return 1;
}

int CYMModule::RunLocalAll() {
    return RunLocal(nullptr);
}

int CYMModule::RunLocalSelective(CYMLocalSelection selection) {
    return RunLocal(&selection);
}

// Recognises features on the picked faces. A null selection means no family is switched off and
// generic milling is on; otherwise the families not chosen are switched off one by one.
int CYMModule::RunLocal(const CYMLocalSelection* selection) {
    RunScope scope;
    CYMDoc* part = StartFacePickRun();
    if (!part)
        return 0;
    PrepareManager();
    CMfgLocalProcess process;
    AQVList<int> faces;
    for (int face : m_faceSelection)
        faces.Append(face);
    process.SetSelectedFaces(faces);
    process.SetOptions(*m_pOptions);
    process.SetRecognizeGenericMilling(1);
    if (selection) {
        if (!selection->GetGenericHoles())
            process.SetRecognizeHoles(0);
        if (!selection->GetCompoundHoles())
            process.SetRecognizeCompoundHoles(0);
        if (!selection->GetPockets())
            process.SetRecognizePockets(0);
        if (!selection->GetFilletedPockets())
            process.SetIncludeFilletedPockets(0);
        // Replaces the 1 set above; a value other than 1 counts as off.
        process.SetRecognizeGenericMilling(selection->GetGenericMilling() == 1 ? 1 : 0);
        if (selection->GetSimilarFeatures() == 1) {
            process.SelectUserFeaturesOnly();
            if (!MakeSimilarFeatureTemplate(process, part->GetBodyTag()))
                return 0;
        }
        process.SetSelectionMode(selection->GetPickMode());
    }
    int stopped = 0;
    if (!RecognizeUnderCancelDialog(process, stopped)) {
        process.EndUserFeatureTemplates();
        return 0;
    }
    CMfgFeatureContainer* container = m_pManager->GetContainer();
    // Only this run's features are listed; those that already have a node are not listed again.
    m_features.RemoveAll();
    // The container's current features are taken here, not all of them, so the results of earlier
    // runs stay out of the list.
    CMfgPtrList current;
    container->GetCurrentFeatures(current);
    for (CMfgPtrList::POSITION pos = current.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(current.GetNext(pos));
        if (std::find(m_shown.begin(), m_shown.end(), feature) == m_shown.end())
            m_features.AddTail(feature);
    }
    const int added = m_features.GetCount();
    process.EndUserFeatureTemplates();
    if (added == 0) {
        CloseCancelDialog();
        YMMessage(stopped ? "Feature Recognition Cancelled. Number of features recognized 0"
                          : "Local feature recognition failed");
        return 0;
    }
    BuildResultTree(0);
    // The list is emptied once its nodes exist. RunAutomaticAll refuses to start on a list with
    // entries, so a full run stays possible after a local one, and m_shown keeps the local
    // features from getting a second node there.
    m_features.RemoveAll();
    return FinishRun(added, stopped, "Feature Recognition Over.Number of features recognized %d", 0);
}

int CYMModule::RunInteractiveSweep(const std::vector<int>& shellFaces, int endFace,
                                   const SweepRecognitionOptions& options) {
    RunScope scope;
    if (!GetActivePart())
        return 0;
    CMfgInteractiveProcess process;
    process.SetSweepRequested(1);
    // Written to the module's options before they are copied into the process, so the sweep
    // settings also remain for later runs.
    m_pOptions->SetSweepOptions(options);
    process.SetOptions(*m_pOptions);
    process.SetEndFace(&endFace);
    AQVList<int> shell;
    for (int face : shellFaces)
        shell.Append(face);
    process.SetShellFaces(shell);
    // The run reports to this add-on's callback like every other, so that Cancel works here as well.
    PrepareManager();
    int stopped = 0;
    if (!RecognizeUnderCancelDialog(process, stopped))
        return 0;
    const int first = m_features.GetCount();
    const int added = AppendNewFeatures();
    // This run does not go through FinishRun and closes the dialog itself, on the empty result as
    // well as on the full one.
    CloseCancelDialog();
    if (added == 0) {
        YMMessage("All Features are already recognized..Press reset to re-recognise");
        return 0;
    }
    BuildResultTree(first);
    return 1;
}

int CYMModule::IsFaceProfileAssociationOn() {
    CWnd* main = AfxGetMainWnd();
    CMenu* menu = main ? main->GetMenu() : nullptr;
    CMenu* popup = menu ? menu->GetSubMenu(4) : nullptr;
    if (!popup)
        return 0;
    const UINT state = popup->GetMenuState(14694, MF_BYCOMMAND);
    // GetMenuState answers -1 for a command the menu does not have. In that value the checked bit
    // is set too, so without the first test an absent command would count as switched on.
    return state != static_cast<UINT>(-1) && (state & MF_CHECKED) ? 1 : 0;
}

void CYMModule::RemoveSteppedGrooveNodes() {
    IKIVUApp* host = GetHostApp();
    IKIVUScene* scene = host ? host->GetActiveScene() : nullptr;
    CTreeCtrl* tree = YMActiveTree();
    if (scene && tree && m_hSteppedGrooves && tree->ItemExists(m_hSteppedGrooves)) {
        // The groups are reachable only through the data of the items, so they are deleted before
        // the items. The loop can step from item to item because the tree itself is not changed
        // yet.
        for (HTREEITEM child = tree->GetChildItem(m_hSteppedGrooves); child; child = tree->GetNextSiblingItem(child))
            if (auto* group = reinterpret_cast<IKIVUEnt*>(tree->GetItemData(child)))
                scene->DeleteEntity(group);
        tree->DeleteItem(m_hSteppedGrooves);
    }
    if (scene && m_pSteppedGroovesGroup)
        scene->DeleteEntity(m_pSteppedGroovesGroup);
    m_hSteppedGrooves = nullptr;
    m_pSteppedGroovesGroup = nullptr;
    // Ends the module's hold on the stepped grooves, after the nodes that refer to them are gone.
    m_steppedGrooves.clear();
}

void CYMModule::RemoveRegionNodes() {
    IKIVUApp* host = GetHostApp();
    IKIVUScene* scene = host ? host->GetActiveScene() : nullptr;
    CTreeCtrl* tree = YMActiveTree();
    if (tree && m_hRegions && tree->ItemExists(m_hRegions)) {
        // Takes the first child anew each time, since a deleted item cannot lead to its sibling.
        // The "Regions" heading itself stays and is used again for the next regions.
        while (HTREEITEM child = tree->GetChildItem(m_hRegions))
            tree->DeleteItem(child);
    }
    if (scene)
        for (IKIVUEnt* group : m_regionGroups)
            scene->DeleteEntity(group);
    m_regionGroups.clear();
}

// Takes over the records in made. They move into m_turnRegions, or are deleted when there is no
// scene, tree or part to show them in, so the caller does not free them in either case.
int CYMModule::ShowTurnRegions(CMfgPtrList& made, int replace) {
    IKIVUApp* host = GetHostApp();
    IKIVUScene* scene = host ? host->GetActiveScene() : nullptr;
    CTreeCtrl* tree = YMActiveTree();
    CYMDoc* part = GetActivePart();
    if (!scene || !tree || !part) {
        DeleteTurnRegionInfos(made);
        return 0;
    }
    EnsureHeadingGroup(m_pFeaturesGroup, *scene);
    EnsureHeadingItem(m_hFeatures, *tree, "Manufacturing Features", part->GetTreeItem(), m_pFeaturesGroup);
    if (!m_hRegions || !tree->ItemExists(m_hRegions)) {
        IKIVUEnt* regionsGroup = MakeGroup(9, nullptr);
        m_hRegions = tree->InsertItem("Regions", 15, 15, m_hFeatures, TVI_LAST);
        tree->SetItemData(m_hRegions, reinterpret_cast<DWORD_PTR>(regionsGroup));
    }
    if (replace) {
        // The earlier records go with the nodes that show them, so that none is left unowned.
        RemoveRegionNodes();
        DeleteTurnRegionInfos(m_turnRegions);
    }
    CYMRegionModule regions;
    // Numbers continue from the regions listed. With three regions there and replace 0, two new
    // ones become 4 and 5.
    int number = m_turnRegions.GetCount();
    for (CMfgPtrList::POSITION pos = made.GetHeadPosition(); pos;) {
        auto* record = static_cast<TqvRegionInfo*>(made.GetNext(pos));
        m_turnRegions.AddTail(record);
        if (IKIVUEnt* group = regions.AddRegionNode(record, m_hRegions, ++number))
            m_regionGroups.push_back(group);
    }
    // Only the pointers are dropped here; the records now belong to m_turnRegions.
    made.RemoveAll();
    tree->Expand(part->GetTreeItem(), TVE_EXPAND);
    tree->Expand(m_hFeatures, TVE_EXPAND);
    part->SetDisplayState(9, 0);
    scene->ClearLists(0, 1);
    if (IKIVUEnt* regionsGroup = reinterpret_cast<IKIVUEnt*>(tree->GetItemData(m_hRegions)))
        scene->AddToAuxList(regionsGroup);
    if (IKIVUView* view = host->GetActiveView())
        view->Redraw(0, 1, 0);
    return 1;
}

void CYMModule::AddRegionProfiles(const CMfgPtrList& records) {
    if (!m_hRegions)
        return;
    CYMRegionModule regions;
    for (CMfgPtrList::POSITION pos = records.GetHeadPosition(); pos;) {
        auto* record = static_cast<TqvRegionInfo*>(records.GetNext(pos));
        int index = 0;
        // The position is searched by pointer so that a profile gets the number of its own region:
        // the record at index 2 gives profile 3, whichever records were chosen. A record no longer
        // listed is skipped.
        CMfgPtrList::POSITION at = m_turnRegions.GetHeadPosition();
        while (at && m_turnRegions.GetAt(at) != record) {
            m_turnRegions.GetNext(at);
            ++index;
        }
        if (!record || !at)
            continue;
        if (IKIVUEnt* group = regions.AddProfileNode(record, m_hRegions, index + 1))
            m_regionGroups.push_back(group);
    }
}

// Pairs faces of the body with the profile segments the run made from them and lets the turning
// presenter show the pairs. Segments and face lists are temporary heap objects, freed here after
// the presenter has returned. The result is the number of faces that have a segment.
int CYMModule::ShowFaceProfileAssociation(CMfgMillTurnProcess& process, int body) {
    AQVOrderedMap<int, void*> pairs;
    CMfgPtrList faceLists;
    AQVOrderedMap<int, AQVList<int>> onOneFace;
    process.GetRegionFaces(onOneFace);
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i) {
        auto* segment = new QVProfileSegment;
        // A face without a segment, or one met before, is dropped together with the segment
        // allocated for it.
        if (!process.GetProfileSegment(faces[i], *segment) || pairs.Contains(faces[i])) {
            delete segment;
            continue;
        }
        pairs.SetAt(faces[i], segment);
        auto* list = new AQVList<int>;
        // A face that is not found leaves its list empty, but the list is still added. There is
        // thus one list for each pair, in the order in which the pairs were entered.
        onOneFace.Lookup(faces[i], *list);
        faceLists.AddTail(list);
    }
    auto turn = m_presenters.find(3);
    if (!pairs.IsEmpty() && turn != m_presenters.end() && turn->second)
        turn->second->AddFaceProfileAssociation(pairs, m_hFeatures, &faceLists);
    const int count = pairs.GetCount();
    AQVOrderedMap<int, void*>::POSITION pos = pairs.GetStartPosition();
    while (pos) {
        int face = 0;
        void* segment = nullptr;
        pairs.GetNextAssoc(pos, face, segment);
        delete static_cast<QVProfileSegment*>(segment);
    }
    pairs.RemoveAll();
    for (CMfgPtrList::POSITION at = faceLists.GetHeadPosition(); at;)
        delete static_cast<AQVList<int>*>(faceLists.GetNext(at));
    faceLists.RemoveAll();
    return count;
}

// The axis of the first picked face serves as the turning axis; further faces have no influence.
// With make 0 no regions are made and the result is 0. New regions replace the earlier ones,
// unless none were made, in which case the old ones stay.
int CYMModule::MakeTurnRegions(int make) {
    RunScope scope;
    CYMDoc* part = StartFacePickRun();
    if (!part)
        return 0;
    OpenCancelDialog();
    PrepareManager();
    double direction[3], position[3];
    YMFaceAxisOf(m_faceSelection.front(), direction, position);
    CMfgPtrList made;
    if (make) {
        int body = part->GetBodyTag();
        MakeBodyTurnRegions(&body, direction, position, made);
    }
    const int shown = made.IsEmpty() ? 0 : ShowTurnRegions(made, 1);
    CloseCancelDialog();
    return shown;
}

int CYMModule::MakeRegions() {
    RunScope scope;
    CYMDoc* part = StartPickRun();
    if (!part)
        return 0;
    // The text asks for two edges; one edge with the face suffices.
    if (m_faceSelection.empty() || m_edgeSelection.empty()) {
        YMMessage("Please select atleast 2 edges and 1 face");
        return 0;
    }
    const int face = m_faceSelection.front();
    // The first face gives the axis and is taken out of the selection.
    m_faceSelection.erase(m_faceSelection.begin());
    AQVList<int> edges;
    for (int edge : m_edgeSelection)
        edges.AddUnique(edge);
    PrepareManager();
    double direction[3], position[3];
    YMFaceAxisOf(face, direction, position);
    OpenCancelDialog();
    CMfgPtrList made;
    int body = part->GetBodyTag();
    MakeTurnRegionsWithEdges(&body, edges, direction, position, made);
    // The new regions are numbered after those already listed.
    const int shown = made.IsEmpty() ? 0 : ShowTurnRegions(made, 0);
    CloseCancelDialog();
    return shown;
}

// The user chooses among the regions already made, so MakeTurnRegions or MakeRegions has to come
// first. A choice of none ends the run without a message.
int CYMModule::RunTurnFeatures() {
    RunScope scope;
    std::vector<TqvRegionInfo*> listed;
    for (CMfgPtrList::POSITION pos = m_turnRegions.GetHeadPosition(); pos;)
        listed.push_back(static_cast<TqvRegionInfo*>(m_turnRegions.GetNext(pos)));
    CYMRegionSelectionDlg dialog;
    dialog.SetRegions(listed);
    dialog.DoModal();
    std::vector<TqvRegionInfo*> chosen;
    if (dialog.GetSelectedRegions(chosen) == 0)
        return 0;
    YMSayRunStarts("Recognizing Turn Features");
    if (!GetActivePart())
        return 0;
    PrepareManager();
    CMfgPtrList records;
    // A region chosen twice is entered once. The records stay in the possession of m_turnRegions;
    // the list here only refers to them.
    for (TqvRegionInfo* record : chosen)
        if (!records.Find(record))
            records.AddTail(record);
    CMfgMillTurnProcess process;
    process.AddRegionRecords(records);
    process.SetOptions(*m_pOptions);
    process.SetRegroupAfterRun(0);
    int stopped = 0;
    if (!RecognizeUnderCancelDialog(process, stopped))
        return 0;
    const int first = m_features.GetCount();
    const int added = AppendNewFeatures();
    if (added == 0) {
        CloseCancelDialog();
        YMMessage("All Features are already recognised..Press reset to rerecognise");
        return 0;
    }
    BuildResultTree(first);
    AddRegionProfiles(records);
    m_state.SetAllDone(1);
    return FinishRun(added, stopped, "Feature Recognition Over. Number of features recognized %d", 0);
}

int CYMModule::RunMillTurnAll() {
    return RunMillTurn(nullptr);
}

int CYMModule::RunMillTurnSelective(CYMModuleSelectionTurn selection) {
    return RunMillTurn(&selection);
}

// A null selection stands for the full run. The regions are made anew from the picked face first,
// and the recognition then works on them.
int CYMModule::RunMillTurn(const CYMModuleSelectionTurn* selection) {
    RunScope scope;
    IKIVUApp* host = GetHostApp();
    if (selection) {
        m_pPartView = host ? host->GetActiveView() : nullptr;
        m_pPartDoc = host ? host->GetActiveDoc() : nullptr;
    }
    CYMDoc* part = GetActivePart();
    if (!part)
        return 0;
    const QVBody body(part->GetBodyTag());
    aqv_begin_body_recognition(body, YMProductName());
    // Closes the body recognition on every return path below, the early ones included; the calls
    // have to come in pairs.
    struct BodyRecognitionEnd {
        QVBody body;
        ~BodyRecognitionEnd() { aqv_end_body_recognition(body); }
    } endRecognition{body};
    // Replaces the regions listed before. Its own run scope lies inside this one, so a stop
    // request made meanwhile survives its end.
    if (!MakeTurnRegions(1) || m_turnRegions.IsEmpty())
        return 0;
    YMSayRunStarts(selection ? "Recognizing Turn Features selectively" : "Recognizing Turn Features");
    PrepareManager();
    CMfgMillTurnProcess process;
    process.AddRegionRecords(m_turnRegions);
    // Must precede SetOptions, which hands the options to the process; set later, the choice would
    // be absent from them.
    if (selection)
        m_pOptions->SetRecognizeCAxisFeatures(selection->m_turnCAxis);
    process.SetOptions(*m_pOptions);
    process.SetRegroupAfterRun(0);
    if (selection) {
        process.SetRecognizeGenericMilling(selection->m_turnGenericMilling);
        process.SetRecognizeCAxisFeatures(selection->m_turnCAxis);
        process.SetRecognizePockets(selection->m_turnPockets);
        process.SetRecognizeHoles(selection->m_turnGenericHoles);
        process.SetRecognizeCompoundHoles(selection->m_turnCompoundHoles);
        process.SetIncludeFilletedPockets(selection->m_turnFilletedPockets);
    } else if (m_genericMilling) {
        process.SetRecognizeGenericMilling(1);
    }
    int stopped = 0;
    if (!RecognizeUnderCancelDialog(process, stopped))
        return 0;
    const int first = m_features.GetCount();
    const int added = AppendNewFeatures();
    if (added == 0) {
        YMMessage("All Features are already recognised..Press reset to rerecognise");
        CloseCancelDialog();
        return 0;
    }
    BuildResultTree(first);
    // Done while the process still exists, since the segments are fetched from it.
    if (IsFaceProfileAssociationOn())
        ShowFaceProfileAssociation(process, part->GetBodyTag());
    AddRegionProfiles(m_turnRegions);
    m_state.SetAllDone(1);
    return FinishRun(added, stopped, "Feature Recognition Over. Number of features recognized %d",
                     selection ? 1 : 0);
}

IKIVUEnt* CYMModule::MakeGroup(long long id, const float* highlight) {
    IKIVUApp* host = GetHostApp();
    IKIVUScene* scene = host ? host->GetActiveScene() : nullptr;
    if (!scene)
        return nullptr;
    IKIVUEnt* group = scene->CreateGroup(0, 0, nullptr, nullptr);
    if (!group)
        return nullptr;
    group->SetId(id);
    if (highlight)
        group->SetHighlightColor(highlight);
    // Groups in this list are the module's own to delete. RemoveFeatureNodes also uses the list to
    // tell them from groups a presenter made, so that none is deleted twice.
    m_nodeGroups.push_back(group);
    return group;
}

// Makes nodes for the entries of m_features from index first on, then renews the setup and
// unanalysed nodes. Callers must not have added this run's count to the total yet, because the
// numbers are based on it.
int CYMModule::BuildResultTree(int first) {
    IKIVUApp* host = GetHostApp();
    IKIVUScene* scene = host ? host->GetActiveScene() : nullptr;
    CYMDoc* part = GetActivePart();
    CTreeCtrl* tree = YMActiveTree();
    if (!part || !tree || !scene)
        return 0;
    const int count = m_features.GetCount();
    // Without features no heading is made, and the unanalysed faces then hang under the part
    // itself.
    if (count > 0) {
        EnsureHeadingGroup(m_pFeaturesGroup, *scene);
        // Machining volumes are shown in the blank part's tree as well.
        if (m_pOptions && m_pOptions->GetBlankBodyGiven() && !AddMcVolumeFeatures(first))
            return 0;
        EnsureHeadingItem(m_hFeatures, *tree, "Manufacturing Features", part->GetTreeItem(),
                          m_pFeaturesGroup);
    }
    // The list index and the number can differ. After a local run with 3 features the list is
    // empty but the total is 3, so a following full run starts at first 0 and its first node gets
    // 3 + 0 + 1 = 4.
    const int base = m_state.GetTotal();
    int j = 0;
    for (CMfgPtrList::POSITION pos = m_features.GetHeadPosition(); pos; ++j) {
        auto* feature = static_cast<CMfgFeature*>(m_features.GetNext(pos));
        if (j < first || !feature)
            continue;
        // Entered before the node is made and whichever way it is made, so that later runs leave
        // the feature out.
        m_shown.push_back(feature);
        const unsigned number = static_cast<unsigned>(base + (j - first) + 1);
        if (YMQVModule* presenter = GetPresenter(feature))
            if (presenter->AddFeatureNode(feature, m_hFeatures, number))
                continue;
        // Families whose presenter makes no node get a plain node with the feature's group.
        CString text;
        text.Format("%s %u", YMFeatureWord(feature->GetType()), number);
        AddPlainFeatureNode(feature, text, m_hFeatures, *tree, *scene);
    }
    if (m_pOptions && m_pOptions->GetGroupFeaturesInSetupDirection()) {
        if (CMfgFeatureContainer* container = m_pManager ? m_pManager->GetContainer() : nullptr) {
            AQVList<CMfgSetup*> setups;
            container->GetSetups(setups);
            AddMachiningSetups(setups, *tree, *scene);
            // The setups were handed out by the container and go back to it once their nodes
            // exist.
            container->FreeSetups(setups);
        }
    }
    // The faces no feature owns.
    AQVList<int> owned;
    // The remainder of the body's faces after those owned by features: with faces 1 to 6 and
    // features on 1, 2 and 5, the faces 3, 4 and 6 are left.
    CollectFeatureFaces(owned);
    QVTagList tags;
    QVBody(part->GetBodyTag()).GetAllFaces(tags);
    AQVList<int> unanalysed;
    CopyTagListToIntList(tags, unanalysed);
    unanalysed.RemoveList(owned);
    // One "Unanalysed Faces" node: the one of an earlier build no longer tells the truth.
    if (m_hUnanalysed && tree->ItemExists(m_hUnanalysed)) {
        for (HTREEITEM child = tree->GetChildItem(m_hUnanalysed); child; child = tree->GetNextSiblingItem(child)) {
            auto* old = reinterpret_cast<IKIVUEnt*>(tree->GetItemData(child));
            auto it = std::find(m_nodeGroups.begin(), m_nodeGroups.end(), old);
            // Only a group still in the module's list is deleted, and it leaves the list first.
            // Otherwise RemoveFeatureNodes would later delete it a second time.
            if (old && it != m_nodeGroups.end()) {
                m_nodeGroups.erase(it);
                scene->DeleteEntity(old);
            }
        }
        auto* old = reinterpret_cast<IKIVUEnt*>(tree->GetItemData(m_hUnanalysed));
        tree->DeleteItem(m_hUnanalysed);
        if (old && std::find(m_nodeGroups.begin(), m_nodeGroups.end(), old) != m_nodeGroups.end()) {
            m_nodeGroups.erase(std::remove(m_nodeGroups.begin(), m_nodeGroups.end(), old), m_nodeGroups.end());
            scene->DeleteEntity(old);
        }
    }
    // Under the features when a run has shown some; else under the part itself, never as a root of
    // the tree beside the models.
    m_hUnanalysed = AddUnanalysedFaces(m_hFeatures ? m_hFeatures : part->GetTreeItem(), unanalysed);
    AQVList<QVRegion*> regions;
    if (m_hUnanalysed && unanalysed.GetCount() > 0 && GroupFacesIntoRegions(unanalysed, regions, 0))
        AddUnanalysedRegions(m_hUnanalysed, regions);
    DeleteRegionList(regions);
    tree->Expand(part->GetTreeItem(), TVE_EXPAND);
    if (m_hFeatures)
        tree->Expand(m_hFeatures, TVE_EXPAND);
    scene->ClearLists(0, 1);
    if (m_pFeaturesGroup)
        scene->AddToAuxList(m_pFeaturesGroup);
    return 1;
}

// Works from the inside out: setups, the presenters' displays, the groups on the child items, the
// module's own groups and last the tree. Item data is read on the way, so the items must still
// exist until then. The whole tree is emptied, model root included, and has to be built again
// afterwards.
void CYMModule::RemoveFeatureNodes() {
    RemoveSetupNodes();
    IKIVUApp* host = GetHostApp();
    IKIVUScene* scene = host ? host->GetActiveScene() : nullptr;
    CTreeCtrl* activeTree = YMActiveTree();
    if (scene && activeTree && m_hFeatures && activeTree->ItemExists(m_hFeatures)) {
        for (CMfgFeature* feature : m_shown)
            if (YMQVModule* presenter = GetPresenter(feature))
                presenter->RemoveFeatureDisplay(feature, m_hFeatures);
        // The groups of the presenters' top-level nodes.
        for (HTREEITEM child = activeTree->GetChildItem(m_hFeatures); child;
             child = activeTree->GetNextSiblingItem(child)) {
            auto* group = reinterpret_cast<IKIVUEnt*>(activeTree->GetItemData(child));
            // Groups in m_nodeGroups are passed over here because the loop below deletes them.
            if (group && std::find(m_nodeGroups.begin(), m_nodeGroups.end(), group) == m_nodeGroups.end())
                scene->DeleteEntity(group);
        }
    }
    if (scene)
        for (IKIVUEnt* group : m_nodeGroups)
            scene->DeleteEntity(group);
    m_nodeGroups.clear();
    if (CTreeCtrl* tree = YMActiveTree())
        tree->DeleteAllItems();
    m_features.RemoveAll();
    // Cleared last, since the presenters are chosen through the features in it.
    m_shown.clear();
}

// Clears the display and the run state, but not the features in the manager's container.
// RefillFromManager builds on that and reads them back afterwards.
void CYMModule::Reset() {
    IKIVUApp* host = GetHostApp();
    IKIVUScene* scene = host ? host->GetActiveScene() : nullptr;
    if (scene) {
        scene->ClearLists(0, 1);
        if (m_pFeaturesGroup)
            scene->DeleteEntity(m_pFeaturesGroup);
    }
    m_pFeaturesGroup = nullptr;
    // Region nodes go before the feature nodes, whose removal empties the tree in which the region
    // items are looked up.
    RemoveRegionNodes();
    RemoveFeatureNodes();
    if (scene && m_pMcVolumeGroup)
        scene->DeleteEntity(m_pMcVolumeGroup);
    m_pMcVolumeGroup = nullptr;
    m_hMcVolume = nullptr;
    m_hFeatures = nullptr;
    m_hUnanalysed = nullptr;
    m_hRegions = nullptr;
    m_regionGroups.clear();
    RemoveSteppedGrooveNodes();
    // The records are deleted after the nodes whose groups refer to them.
    DeleteTurnRegionInfos(m_turnRegions);
    if (m_pChainAxes)
        m_pChainAxes->Clear();
    // The count of stepped grooves survives the new state, so numbering goes on: after two grooves
    // and a reset the next one is number 3.
    const int steppedGrooves = m_state.GetSteppedGrooveCount();
    m_state = CYMModuleState();
    m_state.SetSteppedGrooveCount(steppedGrooves);
    ResetProgressCounters();
    // The option steps are skipped while the module is being deleted (its options are gone
    // first), and so is the closing of the blank, which would close a document inside the close
    // of another one.
    if (m_pOptions) {
        // Settings tied to the last run are taken back; the other options keep their values.
        m_pOptions->SetSetupDirection(0.0, 0.0, 0.0);
        m_pOptions->SetRecognizeChamfers(0);
        m_pOptions->SetRecognizeFillets(0);
        if (m_pOptions->GetBlankBodyGiven() == 1) {
            int none = 0;
            m_pOptions->SetBlankBody(&none);
            m_pOptions->SetBlankBodyGiven(0);
        }
        CloseBlankPart();
    }
}

void CYMModule::RefillFromManager() {
    // Both ways end in a Reset, through the model for the active part's module or directly. It
    // clears m_shown and sets the total to 0, so a following BuildResultTree(0) gives the features
    // new nodes numbered from 1.
    if (CYMModelDoc* model = GetActiveModelDoc())
        model->RebuildModelTree();
    else
        Reset();
    m_features.RemoveAll();
    CMfgFeatureContainer* container = m_pManager ? m_pManager->GetContainer() : nullptr;
    if (!container)
        return;
    CMfgPtrList all;
    container->GetAllFeatures(all);
    // A feature the container lists more than once (after regrouping) gets one node.
    for (CMfgPtrList::POSITION pos = all.GetHeadPosition(); pos;) {
        void* feature = all.GetNext(pos);
        if (!m_features.Find(feature))
            m_features.AddTail(feature);
    }
}

void CYMModule::GenerateInteractionInfo() {
    if (!GetActivePart())
        return;
    RunScope scope;
    m_pManager->ResetTolerances(1);
    // Regrouping precedes the refill, so that the list is read from the container in its new
    // grouping.
    m_pManager->RegroupFeatures();
    RefillFromManager();
    m_state.SetTotal(0);
    BuildResultTree(0);
    SayEditedTotal();
}

int CYMModule::DeleteFeature() {
    CTreeCtrl* tree = YMActiveTree();
    if (!tree || !GetActivePart())
        return 0;
    // The feature is taken from the selection before the refill, which empties the tree and
    // deletes the group.
    HTREEITEM item = tree->GetSelectedItem();
    auto* group = item ? reinterpret_cast<IKIVUEnt*>(tree->GetItemData(item)) : nullptr;
    if (!group || item == m_hFeatures)
        return 0;
    auto* feature = static_cast<CMfgFeature*>(group->GetData());
    // A group's data may be something else, such as a turn region's record. The pointer is only
    // compared until it is known to be a shown feature.
    if (!feature || std::find(m_shown.begin(), m_shown.end(), feature) == m_shown.end())
        return 0;
    RefillFromManager();
    // The feature leaves the list before it leaves the container, and the tree is built after
    // both, so that no node refers to it. The remaining features are numbered from 1 again.
    if (CMfgPtrList::POSITION pos = m_features.Find(feature))
        m_features.RemoveAt(pos);
    if (CMfgFeatureContainer* container = m_pManager->GetContainer())
        container->RemoveFeature(feature);
    BuildResultTree(0);
    SayEditedTotal();
    return 1;
}

void CYMModule::ReverseReOrientFeature() {
    CTreeCtrl* tree = YMActiveTree();
    if (!tree || !GetActivePart())
        return;
    HTREEITEM item = tree->GetSelectedItem();
    auto* group = item ? reinterpret_cast<IKIVUEnt*>(tree->GetItemData(item)) : nullptr;
    auto* feature = group ? static_cast<CMfgFeature*>(group->GetData()) : nullptr;
    if (!feature || std::find(m_shown.begin(), m_shown.end(), feature) == m_shown.end())
        return;
    const int type = feature->GetType();
    // Types 4, 6 and 8 are accepted; the context menu offers the command for 4 and 6.
    if (type != 4 && type != 6 && type != 8)
        return;
    auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!milling || !milling->ReverseOrientation())
        return;
    // The whole result again, numbered from 1; no message.
    RefillFromManager();
    BuildResultTree(0);
}

void CYMModule::GroupAsSteppedGrooves() {
    CYMDoc* part = GetActivePart();
    if (!part)
        return;
    YMMessage("Grouping Grooves as Stepped Grooves");
    CollectSelection();
    AQVList<int> edges;
    for (int edge : m_edgeSelection)
        edges.Add(edge);
    m_pManager->ResetTolerances(1);
    CMfgPtrList groups;
    // The features in groups are handed to this function: it either deletes them or moves them
    // into m_steppedGrooves.
    const int made = m_pManager->GroupSteppedGrooves(edges, groups);
    IKIVUApp* host = GetHostApp();
    IKIVUScene* scene = host ? host->GetActiveScene() : nullptr;
    CTreeCtrl* tree = YMActiveTree();
    if (made == 0 || !scene || !tree) {
        // Nothing grouped (or nowhere to show it): no node, and the groups made are not kept.
        while (!groups.IsEmpty())
            delete static_cast<CMfgFeature*>(groups.RemoveHead());
        return;
    }
    EnsureHeadingGroup(m_pSteppedGroovesGroup, *scene);
    if (!m_hSteppedGrooves || !tree->ItemExists(m_hSteppedGrooves)) {
        m_hSteppedGrooves = tree->InsertItem("Stepped Grooves", 16, 16, part->GetTreeItem(), TVI_LAST);
        tree->SetItemData(m_hSteppedGrooves, reinterpret_cast<DWORD_PTR>(m_pSteppedGroovesGroup));
    }
    CYMTurnFeatureModule presenter;
    // Continues from the stored count, which a Reset keeps. With 2 stored, two new grooves become
    // 3 and 4, and 4 is stored.
    unsigned number = static_cast<unsigned>(m_state.GetSteppedGrooveCount());
    while (!groups.IsEmpty()) {
        auto* stepped = static_cast<CMfgFeature*>(groups.RemoveHead());
        m_steppedGrooves.emplace_back(stepped);
        presenter.AddSteppedGrooveNode(stepped, m_hSteppedGrooves, ++number);
    }
    m_state.SetSteppedGrooveCount(static_cast<int>(number));
    tree->Expand(m_hSteppedGrooves, TVE_EXPAND);
    YMMessage("Stepped Groove recognition over");
    if (IKIVUView* view = host->GetActiveView())
        view->Redraw(0, 1, 0);
}

// Compares pointers without reading through them, so a pointer that is not yet known to be a
// feature may be passed.
int CYMModule::IsSteppedGrooveShown(const CMfgFeature* feature) const {
    for (const auto& stepped : m_steppedGrooves)
        if (stepped.get() == feature)
            return 1;
    return 0;
}

void CYMModule::GetFeatureEntities(IKIVUEnt* entity, CObList& entities) {
    if (!entity)
        return;
    auto* feature = static_cast<CMfgFeature*>(entity->GetData());
    IKIVUApp* host = GetHostApp();
    IKIVUScene* scene = host ? host->GetActiveScene() : nullptr;
    // Only a pointer found in m_shown is used as a feature. For headings and other nodes the
    // members of the group itself are returned.
    if (!feature || !scene || std::find(m_shown.begin(), m_shown.end(), feature) == m_shown.end()) {
        entity->GetMembers(entities);
        return;
    }
    // The entities of the feature's faces.
    AQVList<int> faces;
    feature->GetFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i)
        if (IKIVUEnt* face = scene->FindEntity(faces[i]))
            entities.AddTail(face);
}

IKIVUEnt* CYMModule::GetSelectedEntity() {
    CTreeCtrl* tree = YMActiveTree();
    if (!tree || !GetActivePart())
        return nullptr;
    HTREEITEM item = tree->GetSelectedItem();
    return item ? reinterpret_cast<IKIVUEnt*>(tree->GetItemData(item)) : nullptr;
}

void CYMModule::OnItemSelected(IKIVUEnt* partGroup, IKIVUEnt* group, int, int isPartItem) {
    (void)group;
    (void)isPartItem;
    IKIVUApp* host = GetHostApp();
    IKIVUScene* scene = host ? host->GetActiveScene() : nullptr;
    if (!partGroup) {
        // Outside the part's results: the part's body alone is shown.
        YMShowRows({});
        if (scene) {
            scene->ClearLists(1, 1);
            if (CYMDoc* part = GetActivePart())
                scene->AddToBaseListById(part->GetBodyTag());
        }
        return;
    }
    // The auxiliary list is cut back to the features group, so that what an earlier selection put
    // there does not stay.
    if (scene) {
        scene->ClearLists(0, 1);
        if (m_pFeaturesGroup)
            scene->AddToAuxList(m_pFeaturesGroup);
    }
    ShowSelectedItem();
}

// Chooses the rows by the node's place, then by its data, then by its text, in this order: the
// data of an item may be read as a group only below the part's item. The result is 1 when rows
// were shown, empty ones included, and 0 when the node has nothing to describe.
int CYMModule::ShowSelectedItem() {
    CTreeCtrl* tree = YMActiveTree();
    if (!tree || !GetActivePart())
        return 0;
    HTREEITEM item = tree->GetSelectedItem();
    if (!item)
        return 0;
    // Only the nodes below the part's item carry groups: the model root carries nothing and a part's
    // item its body tag. Outside the results the rows are empty.
    bool belowPart = false;
    HTREEITEM partItem = GetActivePart()->GetTreeItem();
    for (HTREEITEM above = tree->GetParentItem(item); above && !belowPart; above = tree->GetParentItem(above))
        belowPart = above == partItem;
    if (!belowPart) {
        YMShowRows({});
        return 1;
    }
    // The node's faces are highlighted through its group (not for the features heading).
    if (item != m_hFeatures) {
        auto* selectedGroup = reinterpret_cast<IKIVUEnt*>(tree->GetItemData(item));
        IKIVUView* view = GetHostApp() ? GetHostApp()->GetActiveView() : nullptr;
        if (selectedGroup && view) {
            view->ClearSelection();
            view->SelectEntity(selectedGroup);
        }
    }
    if (item == m_hFeatures) {
        CString total;
        total.Format("%d", m_state.GetTotal());
        YMShowRows({{"Number of Features", total}});
        return 1;
    }
    {
        // Headings without rows of their own.
        const CString itemText = tree->GetItemText(item);
        HTREEITEM above = tree->GetParentItem(item);
        const CString aboveText = above ? tree->GetItemText(above) : CString();
        if (itemText == "Sweep Features" || aboveText == "Sweep Features" || itemText == "Module Interpretation" ||
            itemText == "Regions") {
            YMShowRows({});
            return 1;
        }
    }
    auto* group = reinterpret_cast<IKIVUEnt*>(tree->GetItemData(item));
    if (!group)
        return 0;
    // A turn region's node and its profile node carry the region's record.
    if (group->GetData() && m_turnRegions.Find(group->GetData())) {
        auto* record = static_cast<TqvRegionInfo*>(group->GetData());
        const CString itemText = tree->GetItemText(item);
        // For "Profile 2" below "Region 2" the kind is "Profile" and the parent's kind "Region",
        // which selects the profile rows. "Region 2" itself selects the region rows, whatever its
        // parent is.
        const int blankAt = itemText.Find(' ');
        const CString kind = blankAt >= 0 ? itemText.Left(blankAt) : itemText;
        HTREEITEM above = tree->GetParentItem(item);
        const CString aboveText = above ? tree->GetItemText(above) : CString();
        const int lastBlank = aboveText.ReverseFind(' ');
        const CString aboveKind = lastBlank >= 0 ? aboveText.Left(lastBlank) : aboveText;
        CYMRegionModule regions;
        CDisplay rows;
        if (aboveKind == "Region" && kind == "Profile")
            rows = regions.GetProfileDisplay(rows, record);
        else if (kind == "Region")
            rows = regions.GetRegionDisplay(rows, record);
        else
            return 0;
        YMShowDisplayRows(rows);
        return 1;
    }
    auto* feature = static_cast<CMfgFeature*>(group->GetData());
    // The members of a shown end or groove profile have rows of their own too.
    auto shownMember = [this](CMfgFeature* wanted) {
        for (CMfgFeature* shown : m_shown) {
            CMfgPtrList members;
            if (shown && shown->CollectAggregateMembers(members) > 0 && members.Find(wanted))
                return true;
        }
        return false;
    };
    // The feature must be shown itself, be a stepped groove or belong to a shown aggregate.
    // Otherwise it is not read: it may be gone, or not be a feature at all.
    if (!feature || (std::find(m_shown.begin(), m_shown.end(), feature) == m_shown.end() && !IsSteppedGrooveShown(feature) &&
                     !shownMember(feature)))
        return 0;
    const CString text = tree->GetItemText(item);
    // Splits at the first blank: "Pocket 12" gives the kind "Pocket" and the number "12". A text
    // without a blank has no number.
    const int blank = text.Find(' ');
    const CString number = blank >= 0 ? text.Mid(blank + 1) : CString();
    const CString kindWord = blank >= 0 ? text.Left(blank) : text;
    HTREEITEM parentItem = tree->GetParentItem(item);
    const CString parentText = parentItem ? tree->GetItemText(parentItem) : CString();
    // The parent node's kind words: its text without the number after the last blank.
    const int lastBlank = parentText.ReverseFind(' ');
    // Splits at the last blank, as kinds may have several words: "Face Groove 3" gives "Face
    // Groove", while a cut at the first blank would leave "Face".
    const CString parentKind = lastBlank >= 0 ? parentText.Left(lastBlank) : parentText;
    YMQVModule* presenter = GetPresenter(feature);
    CDisplay rows;
    rows.AddString("Module Name", YMModuleNameOfCategory(feature->GetCategory()));
    const bool profileHeading = text == "Profile Curve" || text == "Ordered Profile Curve";
    const bool pathHeading = text == "Path Profile" || text == "Ordered Path Profile";
    if (profileHeading || pathHeading) {
        // A turned feature's profile or path heading: the number of its segments.
        static const char* const profileKinds[] = {"Groove",           "Stepped Groove",        "Uniform Groove Cluster",
                                                   "Face Groove",      "Groove Profile",        "Generic Groove",
                                                   "Vee Groove",       "External Element",      "External End Profile",
                                                   "Internal Element", "Internal End Profile"};
        static const char* const pathKinds[] = {"Uniform Groove Cluster", "Groove", "Stepped Groove"};
        auto listed = [&parentKind](const char* const* kinds, std::size_t count) {
            for (std::size_t i = 0; i < count; ++i)
                if (parentKind == kinds[i])
                    return true;
            return false;
        };
        // Stays empty when the feature is not a turned one or its parent's kind is not listed; the
        // row then says 0.
        TurnSegmentList segments;
        auto* turned = dynamic_cast<CMfgTurnFeature*>(feature);
        if (turned && profileHeading && listed(profileKinds, std::size(profileKinds))) {
            turned->GetProfile(segments);
        } else if (turned && pathHeading) {
            // For a face groove the path heading counts the segments of GetProfile, not those of
            // GetPathProfile.
            if (parentKind == "Face Groove") {
                turned->GetProfile(segments);
            } else if (listed(pathKinds, std::size(pathKinds))) {
                if (auto* groove = dynamic_cast<CMfgGrooveProfileFeature*>(feature))
                    groove->GetPathProfile(segments);
            }
        }
        rows.AddInt("Number Of Segments", segments.GetCount());
    } else if (text == "Child Features" || text == "Parent Features") {
        CMfgPtrList related;
        const int count = text == "Child Features" ? feature->GetChildFeatures(related) : feature->GetParentFeatures(related);
        rows.AddString("Feature ID", kindWord);
        rows.AddInt("Number of Features", count);
    }
    const bool profileCurve = parentText == "Profile Curve" || parentText == "Ordered Profile Curve";
    const bool pathProfile = parentText == "Path Profile" || parentText == "Ordered Path Profile";
    if (profileHeading || pathHeading || text == "Child Features" || text == "Parent Features") {
        // The rows are complete.
    } else if (profileCurve || pathProfile) {
        // A segment node of a turned feature's profile: "Profile Segment  3" or "Profile Segment 3",
        // numbered by the text after its last blank.
        const int numberAt = text.ReverseFind(' ');
        const CString segmentNumber = numberAt >= 0 ? text.Mid(numberAt + 1) : text;
        rows.AddString("Segment ID", segmentNumber);
        // If the text ends in no usable number the index is -1; the presenter is then not asked,
        // and the rows stop at the segment's text.
        const int index = YMSegmentIndexOf(segmentNumber);
        const int ordered = parentText.Find("Ordered") == 0 ? 1 : 0;
        if (presenter && index >= 0)
            rows = profileCurve ? presenter->GetProfileCurveParameters(feature, rows, index, ordered)
                                : presenter->GetPathProfileParameters(feature, rows, index, ordered);
    } else {
        rows.AddString("Feature ID", number);
        // Each step receives the rows so far and adds to them, so the setup rows stand last.
        // Without a presenter the module name, the number and the setup rows remain.
        if (presenter)
            rows = presenter->GetParameters(feature, rows);
        AddSetupRows(rows, feature);
    }
    YMShowDisplayRows(rows);
    return 1;
}

void CYMModule::OnViewPick() {
    IKIVUApp* host = GetHostApp();
    IKIVUView* view = host ? host->GetActiveView() : nullptr;
    CTreeCtrl* tree = YMActiveTree();
    IKIVUEnt* picked = nullptr;
    if (view) {
        CObList selected;
        view->GetSelectedEntities(selected);
        // With several entities selected, the first one decides.
        if (!selected.IsEmpty())
            picked = dynamic_cast<IKIVUEnt*>(selected.GetHead());
    }
    // An entity of a tree node (a node's group) leads to its node; the handle is checked against
    // the tree, since entities that belong to no node may carry other data there.
    auto* item = picked ? static_cast<HTREEITEM>(picked->GetData2()) : nullptr;
    if (tree && item && tree->ItemExists(item)) {
        tree->EnsureVisible(item);
        // Selected before the rows are shown, because ShowSelectedItem describes the tree's
        // selected item.
        tree->SelectItem(item);
        ShowSelectedItem();
        return;
    }
    YMMessage("Recognise the Feature to get parameters");
    YMShowRows({});
}

// The result tells whether the click lies within the results, not whether entries were added: the
// top node and groups with id 12 give 1 with the menu unchanged.
int CYMModule::AddContextMenuItems(CMenu* menu, IKIVUEnt* topGroup, IKIVUEnt* clickedGroup, int clickedIsTop) {
    if (!topGroup)
        return 0;
    if (clickedIsTop || !clickedGroup || clickedGroup->GetId() == 12 || !menu)
        return 1;
    menu->AppendMenu(MF_STRING, ym::ID_ZOOM_TO_FEATURE, "Zoom To Feature");
    menu->AppendMenu(MF_STRING, ym::ID_DELETE_FEATURE, "Delete Feature");
    auto* feature = static_cast<CMfgFeature*>(clickedGroup->GetData());
    // Reversal is offered for types 4 and 6. A node without a feature gets the first two entries
    // alone.
    if (feature && (feature->GetType() == 4 || feature->GetType() == 6))
        menu->AppendMenu(MF_STRING, ym::ID_REVERSE_FEATURE, "Reverse Feature Orientation");
    return 1;
}
