/*
 * Ties one body of the model to its tree item, its recognition module and its modeless dialogs,
 * and turns menu commands into recognition runs. Commands arrive through the message map; the
 * handlers gather a selection or change the options record and pass the work to m_pModule. Tree
 * clicks and picks in the view take a second path, which sends them to an open dialog or to the
 * module. The module's options record is shared by the handlers and dialogs, and it outlives the
 * document: the destructor hands a copy to the application, from which the next document's
 * constructor starts.
 */
#include "addon/CYMDoc.h"

#include "MIL/para/MDL/kvuPARAInterface.h"
#include "addon/CYMApp.h"
#include "addon/CYMModelDoc.h"
#include "addon/CYMModule.h"
#include "addon/CYMModuleSelectionDlg.h"
#include "addon/CYMModuleSelectionTurnDlg.h"
#include "addon/CYMPocketControlDlg.h"
#include "addon/YMResources.h"
#include "featuremodel/CMfgFeatureContainer.h"
#include "featuremodel/CMfgFeatureManager.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "interfaces/IKIVUApp.h"
#include "interfaces/IKIVUDoc.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUScene.h"
#include "interfaces/IKIVUView.h"

// Switches on the five milling families and leaves the other fields as the CYMModuleSelection
// constructor sets them. The constructor of CYMDoc starts from this selection, and customer sets 1
// and 2 go back to it.
CYMModuleSelection YMDefaultMillingSelection() {
    CYMModuleSelection selection;
    selection.m_genericHoles = 1;
    selection.m_compoundHoles = 1;
    selection.m_pockets = 1;
    selection.m_filletedPockets = 1;
    selection.m_genericMilling = 1;
    return selection;
}

// Several handlers answer two or more IDs, so a change to a handler affects each entry point bound
// to it. A new command needs an ID from 14600 to 14799 to be covered by the idle check in the last
// entry.
BEGIN_MESSAGE_MAP(CYMDoc, CCmdTarget)
ON_COMMAND(ym::ID_RECOGNIZE_AUTOMATIC, OnRecognizeAutomatic)
ON_COMMAND(ym::ID_RECOGNIZE_AUTOMATIC_BAR, OnRecognizeAutomatic)
ON_COMMAND(ym::ID_AUTOMATIC_SELECTIVE, OnAutomaticSelective)
ON_COMMAND(ym::ID_AUTOMATIC_SELECTIVE_2, OnAutomaticSelective)
ON_COMMAND(ym::ID_SIMILAR_FEATURES, OnRecognizeSimilarFeatures)
ON_COMMAND(ym::ID_SIMILAR_FEATURES_LOCAL, OnRecognizeSimilarFeaturesLocal)
ON_COMMAND(ym::ID_LOCAL_ALL, OnLocalAll)
ON_COMMAND(ym::ID_LOCAL_ALL_BAR, OnLocalAll)
ON_COMMAND(ym::ID_INTERACTIVE_SWEEP, OnInteractiveSweep)
ON_COMMAND(14694, OnDisplayFaceProfileAssociation)
ON_COMMAND(14702, OnKEPDefaultControls)
ON_COMMAND(14703, OnZEBDefaultControls)
ON_COMMAND(14716, OnBKDefaultControls)
ON_COMMAND(14663, OnOptions)
ON_COMMAND(14676, OnTurnOptions)
ON_COMMAND(14684, OnSweepNothing)
ON_COMMAND(14685, OnSweepNothing)
ON_COMMAND(14686, OnSweepNothing)
ON_COMMAND(14664, OnDirectionControls)
ON_COMMAND(14704, OnDirectionControls)
ON_COMMAND(ym::ID_FEATURE_OPTIONS, OnFeatureOptions)
ON_COMMAND(ym::ID_MILLTURN_AUTOMATIC, OnMillTurnAutomatic)
ON_COMMAND(ym::ID_MAKE_REGIONS, OnMakeRegions)
ON_COMMAND(ym::ID_RECOGNIZE_TURNS, OnRecognizeTurns)
ON_COMMAND(ym::ID_POCKET_OPTIONS, OnPocketOptions)
ON_COMMAND(ym::ID_MILLTURN_SELECTIVE, OnMillTurnSelective)
ON_COMMAND(ym::ID_LOCAL_SELECTIVE, OnLocalSelective)
ON_COMMAND(ym::ID_LOCAL_SELECTIVE_2, OnLocalSelective)
ON_COMMAND(ym::ID_LOCAL_GENERIC_HOLES, OnLocalGenericHoles)
ON_COMMAND(ym::ID_LOCAL_GENERIC_HOLES_VIEW, OnLocalGenericHoles)
ON_COMMAND(ym::ID_LOCAL_COMPOUND_HOLES, OnLocalCompoundHoles)
ON_COMMAND(ym::ID_LOCAL_COMPOUND_HOLES_VIEW, OnLocalCompoundHoles)
ON_COMMAND(ym::ID_LOCAL_POCKETS, OnLocalPockets)
ON_COMMAND(ym::ID_LOCAL_FILLETED_POCKETS, OnLocalFilletedPockets)
ON_COMMAND(ym::ID_LOCAL_FILLETED_POCKETS_VIEW, OnLocalFilletedPockets)
ON_COMMAND(ym::ID_LOCAL_GENERIC_MILLING, OnLocalGenericMilling)
ON_COMMAND(ym::ID_LOCAL_GENERIC_MILLING_VIEW, OnLocalGenericMilling)
ON_COMMAND(ym::ID_RESET_TREE_VIEW, OnResetTreeView)
ON_COMMAND(ym::ID_DELETE_FEATURE, OnDeleteFeature)
ON_COMMAND(ym::ID_GENERATE_INTERACTIONS, OnGenerateInteractionInfo)
ON_COMMAND(ym::ID_REVERSE_FEATURE, OnReverseReOrientFeature)
ON_COMMAND(ym::ID_GROUP_STEPPED_GROOVES, OnGroupAsSteppedGrooves)
ON_COMMAND(ym::ID_ZOOM_TO_FEATURE, OnFitEntitiesToScreen)
// Every part command waits while a run is inside the library: the run's message pump would
// otherwise start a second run, reset or delete the results under the running one.
ON_UPDATE_COMMAND_UI_RANGE(14600, 14799, OnUpdateWhileIdle)
END_MESSAGE_MAP()

CYMDoc::CYMDoc(int bodyTag, int, IKIVUInterface* kernel) : m_nBodyTag(bodyTag), m_pKernel(kernel) {
    m_selection = YMDefaultMillingSelection();
    // The families are given by position, so the order of these nine flags must stay in step with
    // the parameters of SetTurnFamilies.
    m_selectionTurn.SetTurnFamilies(1, 1, 1, 1, 1, 0, 0, 0, 1);
    m_pModule = new CYMModule();
    // Initialize receives the address of this local, which is valid only until the constructor
    // returns.
    int body = bodyTag;
    m_pModule->GetManager()->Initialize(&body);
    // Takes over the options that the previously destroyed document left with the application, so
    // settings survive a change of part. The record is copied by value and the application keeps
    // its own. Without a carried record the module's initial options stay.
    if (CYMApp* app = GetYMApp())
        if (CMfgRecognitionOptions* carried = app->GetCarryOverOptions())
            *m_pModule->GetOptions() = *carried;
}

// The order matters. The dialogs go first, because the direction and sweep dialogs were given this
// document through SetOwnerDoc and must not outlive it. The options are copied out before the
// module that supplies them is deleted. The body is then removed from the scene, from the kernel
// and last from the tree.
CYMDoc::~CYMDoc() {
    CloseDirectionDialog();
    CloseFeatureOptions();
    if (m_pSweepDlg) {
        m_pSweepDlg->DestroyWindow();
        delete m_pSweepDlg;
        m_pSweepDlg = nullptr;
    }
    if (m_pModule) {
        if (CYMApp* app = GetYMApp()) {
            // A new record is needed because the one from GetOptions cannot be relied on once the
            // module is deleted. The pointer is handed to the application, and this document does
            // not delete it.
            auto* carried = new CMfgRecognitionOptions();
            *carried = *m_pModule->GetOptions();
            app->SetCarryOverOptions(carried);
        }
        delete m_pModule;
        m_pModule = nullptr;
    }
    IKIVUApp* host = GetHostApp();
    if (IKIVUScene* scene = host ? host->GetActiveScene() : nullptr)
        scene->DeleteEntityById(m_nBodyTag, 1);
    // The kernel comes in as a general interface; the body is deleted only if it really is the
    // PARA one, since the dynamic_cast gives null for another kind or for a null pointer.
    if (auto* para = dynamic_cast<IKIVUPARAInterface*>(m_pKernel))
        para->DeleteEntities(1, &m_nBodyTag);
    if (IKIVUDoc* doc = host ? host->GetActiveDoc() : nullptr)
        if (doc->GetTreeView() && doc->GetTreeView()->GetTreeCtrl().ItemExists(m_hItem))
            doc->GetTreeView()->GetTreeCtrl().DeleteItem(m_hItem);
}

namespace {

// The tree of the host's active document; null without one.
CTreeCtrl* YMPartDocTree() {
    IKIVUApp* host = GetHostApp();
    IKIVUDoc* doc = host ? host->GetActiveDoc() : nullptr;
    return doc && doc->GetTreeView() ? &doc->GetTreeView()->GetTreeCtrl() : nullptr;
}

// The message and redraw of a run whose selection dialog was cancelled.
void SayRunCancelledByDialog(const char* text) {
    if (IKIVUApp* host = GetHostApp()) {
        host->SetMessage(text, 0);
        if (IKIVUView* view = host->GetActiveView())
            view->Redraw(0, 1, 0);
    }
}

}  // namespace

// The first call with a nonzero lock fixes the state: later calls return at once, even those that
// pass lock 0. For example, SetDisplayState(2, 1) followed by SetDisplayState(0, 0) leaves the
// state at 2. State and lock are recorded even when no document is active to receive them.
void CYMDoc::SetDisplayState(int state, int lock) {
    if (m_bDisplayLocked)
        return;
    m_nDisplayState = state;
    m_bDisplayLocked = lock != 0;
    IKIVUApp* host = GetHostApp();
    if (IKIVUDoc* doc = host ? host->GetActiveDoc() : nullptr)
        doc->SetDisplayState(state);
}

// Keeps the root handle because FindTopItem measures depth from it. The data of a part item is the
// body tag, a number, while the items below it are read as holding IKIVUEnt pointers; code that
// reads item data must know which level it is on.
void CYMDoc::AddTreeItem(HTREEITEM root) {
    CTreeCtrl* treeCtrl = YMPartDocTree();
    if (!treeCtrl)
        return;
    CTreeCtrl& tree = *treeCtrl;
    CString text;
    text.Format("Part %d", m_nBodyTag);
    m_hRoot = root;
    m_hItem = tree.InsertItem(text, 0, 0, root, TVI_LAST);
    tree.SetItemData(m_hItem, static_cast<DWORD_PTR>(m_nBodyTag));
}

// Climbs from the item until it finds the ancestor, or the item itself, that lies exactly two
// levels below m_hRoot. In the chain root, Part 5, group, feature, a start at the feature first
// tests the feature, whose grandparent is Part 5, then the group, whose grandparent is the root,
// and returns the group. The root, a part item, a null item and an item outside this root all give
// null.
HTREEITEM CYMDoc::FindTopItem(HTREEITEM item) const {
    CTreeCtrl* treeCtrl = YMPartDocTree();
    if (!treeCtrl || !item)
        return nullptr;
    CTreeCtrl& tree = *treeCtrl;
    for (HTREEITEM at = item; at; at = tree.GetParentItem(at)) {
        HTREEITEM parent = tree.GetParentItem(at);
        if (!parent)
            return nullptr;
        if (parent == m_hRoot)
            return nullptr; // a part item
        if (tree.GetParentItem(parent) == m_hRoot)
            return at;
    }
    return nullptr;
}

void CYMDoc::OnTreeSelChanged(HTREEITEM newItem, HTREEITEM oldItem) {
    if (newItem == oldItem || !m_pModule)
        return;
    CTreeCtrl* treeCtrl = YMPartDocTree();
    if (!treeCtrl)
        return;
    CTreeCtrl& tree = *treeCtrl;
    HTREEITEM top = FindTopItem(newItem);
    // May be used only on items that FindTopItem has placed below a part item. A part item's data
    // is a body tag, and casting that to a pointer and using it would crash.
    auto data = [&tree](HTREEITEM item) { return reinterpret_cast<IKIVUEnt*>(tree.GetItemData(item)); };
    // The host needs no check here, since YMPartDocTree returns a tree only when there is a host.
    // The view can still be null.
    IKIVUView* view = GetHostApp()->GetActiveView();
    // Three cases: a top item is passed alone, a deeper item is passed together with its top item,
    // and the root or a part item passes two nulls, so the module is told that no feature is
    // selected.
    if (top == newItem) {
        m_pModule->OnItemSelected(data(top), nullptr, 1, 1);
        if (view)
            view->Redraw(0, 1, 0);
    } else if (top) {
        m_pModule->OnItemSelected(data(top), data(newItem), 1, 0);
        if (view)
            view->Redraw(0, 1, 0);
    } else {
        m_pModule->OnItemSelected(nullptr, nullptr, 1, 0);
        if (view)
            view->Redraw(1, 1, 0);
    }
}

// Follows the same levels as OnTreeSelChanged. The last argument is 1 when the click was on a top
// item or outside the features, and 0 when it was on an item below a top item, which is then
// passed as the clicked entity.
int CYMDoc::FillTreeContextMenu(CMenu* menu, HTREEITEM item) {
    CTreeCtrl* treeCtrl = YMPartDocTree();
    if (!m_pModule || !treeCtrl)
        return 0;
    CTreeCtrl& tree = *treeCtrl;
    HTREEITEM top = FindTopItem(item);
    if (!top)
        return m_pModule->AddContextMenuItems(menu, nullptr, nullptr, 1);
    auto* topGroup = reinterpret_cast<IKIVUEnt*>(tree.GetItemData(top));
    auto* clicked = top == item ? nullptr : reinterpret_cast<IKIVUEnt*>(tree.GetItemData(item));
    return m_pModule->AddContextMenuItems(menu, topGroup, clicked, top == item ? 1 : 0);
}

// Only the first selected entity decides the menu, whatever else is selected with it. The result
// is 1 when entries were appended and 0 when the menu was left as it came, so the caller can tell
// whether there is anything to show.
int CYMDoc::FillViewContextMenu(CMenu* menu) {
    IKIVUApp* host = GetHostApp();
    IKIVUView* view = host ? host->GetActiveView() : nullptr;
    if (!view || !menu)
        return 0;
    CObList selected;
    if (view->GetSelectedEntities(selected) == 0 || selected.IsEmpty())
        return 0;
    auto* first = dynamic_cast<IKIVUEnt*>(selected.GetHead());
    if (!first)
        return 0;
    if (first->IsKindOf(3)) {
        menu->AppendMenu(MF_STRING, ym::ID_LOCAL_ALL, "Recognize Local Feature");
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, ym::ID_LOCAL_COMPOUND_HOLES_VIEW, "Recognize Compound Hole");
        menu->AppendMenu(MF_STRING, ym::ID_LOCAL_GENERIC_HOLES_VIEW, "Recognize Generic Hole");
        // This entry leads to OnLocalFilletedPockets, which switches on both the pocket and the
        // filleted pocket flags.
        menu->AppendMenu(MF_STRING, ym::ID_LOCAL_FILLETED_POCKETS_VIEW, "Recognize Pockets");
        menu->AppendMenu(MF_STRING, ym::ID_LOCAL_GENERIC_MILLING_VIEW, "Recognize Generic Milling");
        return 1;
    }
    if (first->IsKindOf(4) || first->IsKindOf(7)) {
        menu->AppendMenu(MF_STRING, ym::ID_GROUP_STEPPED_GROOVES, "Group As Stepped Grooves");
        return 1;
    }
    return 0;
}

// Routes a pick by which dialogs exist. With none of the three, the module gets it. Otherwise a
// visible direction dialog and an enabled sweep dialog each get it, and both can receive the same
// pick. The module then sees the pick only if the options dialog exists but is not open. This is
// why the three pointers must be null whenever their dialog is gone.
void CYMDoc::OnViewPick() {
    if (!m_pSweepDlg && !m_pDirectionDlg && !m_pOptionsDlg) {
        if (m_pModule)
            m_pModule->OnViewPick();
        return;
    }
    if (m_pDirectionDlg && m_pDirectionDlg->IsWindowVisible())
        m_pDirectionDlg->OnFacePicked();
    if (m_pSweepDlg && m_pSweepDlg->IsWindowEnabled())
        m_pSweepDlg->OnFacePicked();
    if (m_pOptionsDlg) {
        if (m_pOptionsDlg->IsOpen())
            m_pOptionsDlg->OnFacePicked();
        else if (m_pModule)
            m_pModule->OnViewPick();
    }
}

// Hands out the module's own record, not a copy, so changes made through it affect later runs. The
// pointer must not be kept beyond the life of the module, and it is null without one.
CMfgRecognitionOptions* CYMDoc::GetSweepOptionsRecord() {
    return m_pModule ? m_pModule->GetOptions() : nullptr;
}

// Copies the face tags from the unsigned MFC array into the vector of int that the module takes.
// An empty array is passed on as an empty shell.
void CYMDoc::RunInteractiveSweep(const CUIntArray& shellFaces, int endFace, const SweepRecognitionOptions& options) {
    std::vector<int> shell;
    for (INT_PTR i = 0; i < shellFaces.GetSize(); ++i)
        shell.push_back(static_cast<int>(shellFaces[i]));
    if (m_pModule)
        m_pModule->RunInteractiveSweep(shell, endFace, options);
}

// The window is destroyed before its C++ object is deleted, and the pointer is cleared so that
// OnViewPick stops routing picks to it. A call without a dialog does nothing, which lets the
// destructor and the handlers call it freely.
void CYMDoc::CloseDirectionDialog() {
    if (!m_pDirectionDlg)
        return;
    m_pDirectionDlg->DestroyWindow();
    delete m_pDirectionDlg;
    m_pDirectionDlg = nullptr;
}

void CYMDoc::CloseFeatureOptions() {
    if (!m_pOptionsDlg)
        return;
    m_pOptionsDlg->DestroyWindow();
    delete m_pOptionsDlg;
    m_pOptionsDlg = nullptr;
}

void CYMDoc::OnKEPDefaultControls() {
    RunGuarded("Unable to Set KEP Controls", MB_ICONERROR, [this] { ToggleCustomerDefaults(0); });
}

void CYMDoc::OnZEBDefaultControls() {
    RunGuarded("Unable to Set ZEB Controls", MB_ICONERROR, [this] { ToggleCustomerDefaults(1); });
}

void CYMDoc::OnBKDefaultControls() {
    RunGuarded("Unable to Set BK Controls", MB_ICONERROR, [this] { ToggleCustomerDefaults(2); });
}

// Makes the three customer sets behave like radio buttons that can also be switched off. Whenever
// a set is dropped, the whole options record returns to its defaults, so changes the user made by
// hand are lost as well. Nothing happens if the menu or the options are missing or if this is not
// the active part.
void CYMDoc::ToggleCustomerDefaults(int set) {
    static const UINT items[3] = {14702, 14703, 14716};
    CWnd* main = AfxGetMainWnd();
    CMenu* menu = main ? main->GetMenu() : nullptr;
    // The submenus are found by position, the fifth of the main menu and the second within it.
    // Inserting a menu in front of them moves the target.
    CMenu* debug = menu ? menu->GetSubMenu(4) : nullptr;
    CMenu* controls = debug ? debug->GetSubMenu(1) : nullptr;
    CMfgRecognitionOptions* options = m_pModule ? m_pModule->GetOptions() : nullptr;
    if (!controls || !options || GetActivePart() != this)
        return;
    // The index is the set number, so this order must match that of items and the numbers
    // ApplyCustomerDefaults tests: 0, 1 and 2.
    int* marks[3] = {&m_nKEP, &m_nZEB, &m_nBK};
    // Another active set is cleared before the new one is applied, or its values would remain
    // beneath the new ones. With m_nKEP set and set 1 chosen, item 14702 is unchecked, the record
    // is reset and m_nKEP becomes 0; then item 14703 is checked and set 1 is written onto the
    // defaults.
    for (int other = 0; other < 3; ++other) {
        if (other == set || *marks[other] == 0)
            continue;
        controls->CheckMenuItem(items[other], MF_UNCHECKED);
        *options = CMfgRecognitionOptions();
        *marks[other] = 0;
    }
    // Choosing the set that is already active switches it off and stops here, with the default
    // options in place.
    if (*marks[set]) {
        controls->CheckMenuItem(items[set], MF_UNCHECKED);
        *options = CMfgRecognitionOptions();
        *marks[set] = 0;
        return;
    }
    controls->CheckMenuItem(items[set], MF_CHECKED);
    *marks[set] = static_cast<int>(MF_CHECKED);
    ApplyCustomerDefaults(set);
    m_pModule->SetGenericMilling(0);
}

// Expects a module with an options record, which ToggleCustomerDefaults has checked. Each group of
// options is edited in a local record and takes effect only when the matching Set call writes it
// back, so a new setting has to be placed before that call.
void CYMDoc::ApplyCustomerDefaults(int set) {
    CMfgRecognitionOptions& options = *m_pModule->GetOptions();
    GeneralRecognitionOptions general;
    options.GetMillOptions(general);
    if (set == 0) {
        CMfgTurnOptions turn;
        options.GetTurnOptions(turn);
        turn.SetGroovesWithMultipleChildren(1);
        turn.SetSuppressOnly45DegreeChamfers(1);
        turn.SetUniformGrooveCluster(1);
        turn.SetGroupTurnFeaturesInBlock(1);
        turn.SetGrooveConcaveAngle(0.0);
        turn.SetSuppressFilletsAndChamfers(0);
        turn.SetJoinDisconnectedIdSegments(0);
        turn.SetMaxGrooveBaseWidth(0.0381);
        turn.SetGrooveLeadAngle(45.0);
        turn.SetVeeGrooves(1);
        turn.SetDovetailGrooves(1);
        turn.SetGenericGrooves(0);
        turn.SetContourGrooves(0);
        turn.SetLockSeats(1);
        turn.SetSphericalSeats(1);
        turn.SetRadiusGrooves(1);
        turn.SetFaceFeature(1);
        turn.SetUserCompoundHoleInTurnId(1);
        turn.SetMinLockSeatAngle(10.0);
        turn.SetMaxIdGrooveBaseWidth(0.01905);
        turn.SetMaxOdGrooveBaseWidth(0.0381);
        options.SetTurnOptions(turn);
        general.SetMillTurnFlats(1);
        general.SetBaseBody(0);
        options.SetMillOptions(general);
        // The current hole options are read first, so the ones not named here keep their values.
        HoleRecognitionOptions hole;
        options.GetHoleOptions(hole);
        hole.SetSphericalHole(1);
        hole.SetPartialHole(1);
        hole.SetMinimumWrapAngle(60.0);
        options.SetHoleOptions(hole);
        // Set 0 ends here, so the fillet angle, the general settings below and the reset of
        // m_selection apply to sets 1 and 2 only.
        return;
    }
    options.SetIsolatedFilletAngle(135.0);
    general.SetBaseBody(0);
    general.SetOpenSlotsWithIslands(1);
    general.SetGenericProtrusions(1);
    general.SetCornerProtrusion(0);
    if (set == 1) {
        options.SetRecognizeFillets(1);
        options.SetMillOptions(general);
        // Starts from a fresh record instead of reading the current one, so each hole option not
        // named here goes back to its constructor default.
        HoleRecognitionOptions hole;
        hole.SetPartialHole(1);
        hole.SetMinimumWrapAngle(45.0);
        hole.SetDisconnectedHoles(1);
        hole.SetAssociateFilletInformation(1);
        hole.SetMixedTypeHole(1);
        hole.SetVoidRegion(1);
        hole.SetCoaxialHoleChainsAcrossLayers(1);
        hole.SetSplitHoles(1);
        hole.SetMatchingCoaxialHoles(1);
        options.SetHoleOptions(hole);
    } else {
        // Set 2 writes only direct options and the mill group; the turn and hole options stay as
        // they are.
        options.SetRecognizeFillets(0);
        options.SetRecognizeCAxisFeatures(0);
        options.SetFastRecognition(1);
        options.SetMillingInterpretationCorrection(1);
        options.SetSimplifiedGeometry(1);
        options.SetMergeIntersectingPockets(0);
        general.SetNonUniformDraftAngle(1);
        general.SetRecursiveIslands(1);
        general.SetChildParentIslandCheck(1);
        general.SetCornerIslandsInPockets(0);
        general.SetCornerIslandsInSlots(0);
        options.SetMillOptions(general);
    }
    m_selection = YMDefaultMillingSelection();
}

void CYMDoc::OnOptions() {
    RunGuarded("Exception in OnOptions", MB_ICONERROR, [] {});
}

void CYMDoc::OnTurnOptions() {
    RunGuarded("Exception in OnTurnOptions", MB_ICONERROR, [] {});
}

// The check mark in the menu is itself the stored state: it is read, inverted and written back.
void CYMDoc::OnDisplayFaceProfileAssociation() {
    CWnd* main = AfxGetMainWnd();
    CMenu* menu = main ? main->GetMenu() : nullptr;
    CMenu* popup = menu ? menu->GetSubMenu(4) : nullptr;
    if (!popup)
        return;
    const UINT state = popup->GetMenuState(14694, MF_BYCOMMAND);
    // GetMenuState returns -1 when the popup has no such item. All bits are set in that value, so
    // without this test it would pass for a checked item.
    if (state == static_cast<UINT>(-1))
        return;
    popup->CheckMenuItem(14694, (state & MF_CHECKED) ? MF_UNCHECKED : MF_CHECKED);
}

// An earlier dialog is closed first, so at most one exists. If Create fails, the object is deleted
// and the pointer cleared; a leftover pointer would make OnViewPick treat the dialog as present
// and keep picks from the module. The owner is set before the window is shown, so it is known by
// the time the user can act.
void CYMDoc::OnDirectionControls() {
    RunGuarded("Exception in Preferred Direction", MB_ICONERROR, [this] {
        CloseDirectionDialog();
        m_pDirectionDlg = new CCorvaneDirectionSelectionDlg();
        if (!m_pDirectionDlg->Create(CCorvaneDirectionSelectionDlg::IDD)) {
            delete m_pDirectionDlg;
            m_pDirectionDlg = nullptr;
            return;
        }
        m_pDirectionDlg->SetOwnerDoc(this);
        m_pDirectionDlg->ShowWindow(SW_SHOW);
    });
}

// Opens in the same way as the direction dialog, but reports a failed Create with a message box.
// While this dialog is open, OnAutomaticSelective takes its families from the main page of its
// sheet.
void CYMDoc::OnFeatureOptions() {
    RunGuarded("Unable to open Feature Options", MB_ICONERROR, [this] {
        CloseFeatureOptions();
        m_pOptionsDlg = new CYMFeatureOptionsDlg(AfxGetMainWnd());
        if (!m_pOptionsDlg->Create(ym::IDD_FEATURE_OPTIONS, AfxGetMainWnd())) {
            delete m_pOptionsDlg;
            m_pOptionsDlg = nullptr;
            AfxMessageBox("Unable to open Feature Options", MB_ICONERROR);
            return;
        }
        m_pOptionsDlg->ShowWindow(SW_SHOW);
    });
}

// Replaces an existing sweep dialog with a new one, so the user starts again from an empty state
// of the object. A failed Create leaves m_pSweepDlg null.
void CYMDoc::OnInteractiveSweep() {
    if (m_pSweepDlg) {
        m_pSweepDlg->DestroyWindow();
        delete m_pSweepDlg;
        m_pSweepDlg = nullptr;
    }
    m_pSweepDlg = new CInteractiveSweepRecognitionDlg();
    if (!m_pSweepDlg->Create(CInteractiveSweepRecognitionDlg::IDD)) {
        delete m_pSweepDlg;
        m_pSweepDlg = nullptr;
        return;
    }
    m_pSweepDlg->SetOwnerDoc(this);
    m_pSweepDlg->ShowWindow(SW_SHOW);
}

void CYMDoc::OnViewModeChanged(int mode) {
    if (m_pModule)
        m_pModule->OnViewModeChanged(mode);
}

// Asks the class and not this document's module, so the answer does not depend on which part the
// command belongs to.
void CYMDoc::OnUpdateWhileIdle(CCmdUI* ui) {
    ui->Enable(CYMModule::IsRunInProgress() ? FALSE : TRUE);
}

// Shared course of the selective commands: show the dialog, clear the old features, then let take
// read the dialog and start the run. The list is cleared only after OK, so cancelling keeps the
// earlier results. take runs while the dialog object still exists, but must not store a reference
// to it, because the object is gone when the lambda returns.
template <class Dialog, class Take> void CYMDoc::RunSelectiveCommand(const char* text, Take take) {
    RunRecognitionCommand(text, [this, take] {
        Dialog dialog;
        if (dialog.DoModal() != IDOK) {
            SayRunCancelledByDialog("Automatic Feature Recognition Cancelled");
            return;
        }
        m_pModule->ClearFeatureList();
        if (CMfgRecognitionOptions* options = m_pModule->GetOptions())
            take(dialog, *options);
    });
}

void CYMDoc::OnRecognizeAutomatic() {
    // A file of several bodies: every body is recognized, as the command does.
    RunRecognitionCommand("Exception In OnRecognizeAutomatic", [this] {
        // The run over all parts needs a model of at least two parts in which this one is active.
        // In the other cases, including no active model, only this document's body is recognized.
        CYMModelDoc* model = GetActiveModelDoc();
        if (model && model->GetPartCount() > 1 && model->GetActivePartDoc() == this)
            CYMModule::RunAutomaticAllParts(*model);
        else
            m_pModule->RunAutomaticAll();
    });
}

void CYMDoc::OnAutomaticSelective() {
    RunSelectiveCommand<CYMModuleSelectionDlg>(
        "Exception In OnAutomaticSelective",
        [this](CYMModuleSelectionDlg& dialog, CMfgRecognitionOptions& options) {
            // The four switches below are copied from the selection dialog before the option page
            // can overwrite m_selection. With the feature options open, the switches therefore
            // come from the dialog and the families to run from the page.
            dialog.GetSelection(m_selection);
            options.SetRecognizeFillets(m_selection.m_fillets);
            options.SetRecognizeChamfers(m_selection.m_chamfers);
            options.SetRecognizeEdgeFeatures(m_selection.m_edgeFeatures);
            options.SetRecognizePerimeterFeatures(m_selection.m_perimeterFeatures);
            // While the feature options are open, their main page's families are the ones run.
            if (m_pOptionsDlg && m_pOptionsDlg->IsOpen() && m_pOptionsDlg->GetSheet())
                m_pOptionsDlg->GetSheet()->m_main.GetSelection(m_selection);
            // Patterns need at least one of the two hole families. Patterns with compound holes
            // alone pass; patterns with neither stop with the message, and by then the feature
            // list has already been cleared.
            if (m_selection.m_patterns && !m_selection.m_genericHoles && !m_selection.m_compoundHoles) {
                AfxMessageBox("Pattern Recognition supported only after hole recognition allowed");
                return;
            }
            m_pModule->RunAutomatic(m_selection);
        });
}

void CYMDoc::OnRecognizeSimilarFeatures() {
    RunRecognitionCommand("Exception In OnRecognizeSimilarFeatures", [this] {
        m_pModule->ClearFeatureList();
        // Changes the kept m_selection, not a copy. Fields not named here, such as m_patterns, go
        // into the run with the value they had before.
        m_selection.m_genericHoles = 0;
        m_selection.m_pockets = 0;
        m_selection.m_compoundHoles = 0;
        m_selection.m_filletedPockets = 0;
        m_selection.m_genericMilling = 0;
        m_selection.m_reserved = 0;
        m_selection.m_userFeatures = 1;
        m_pModule->RunAutomatic(m_selection);
    });
}

void CYMDoc::RunLocalSelection(const CYMLocalSelection& selection) {
    m_pModule->RunLocalSelective(selection);
}

void CYMDoc::OnRecognizeSimilarFeaturesLocal() {
    RunRecognitionCommand("Exception In OnRecognizeSimilarFeaturesLocal", [this] {
        m_pModule->ClearFeatureList();
        // Uses a selection of its own, so m_selection is left alone, unlike in the command for the
        // whole part.
        CYMLocalSelection selection;
        selection.SetSimilarFeatures(1);
        selection.SetPickMode(1);
        m_pModule->RunLocalSelective(selection);
    });
}

void CYMDoc::OnLocalAll() {
    RunGuarded("Exception In OnLocalAll", MB_ICONERROR, [this] {
        // While the direction dialog exists, OnViewPick does not pass picks straight to the
        // module, so it is closed before a local run.
        CloseDirectionDialog();
        m_pModule->RunLocalAll();
    });
}

void CYMDoc::OnMillTurnAutomatic() {
    RunGuarded("Exception In OnRecognizeTurns", MB_ICONERROR, [this] { m_pModule->RunMillTurnAll(); });
}

void CYMDoc::OnMakeRegions() {
    RunGuarded("Exception In OnLocalAll", MB_ICONERROR, [this] { m_pModule->MakeRegions(); });
}

void CYMDoc::OnRecognizeTurns() {
    RunGuarded("Exception In OnRecognizeTurns", MB_ICONERROR, [this] { m_pModule->RunTurnFeatures(); });
}

void CYMDoc::OnPocketOptions() {
    RunGuarded("Exception in Pocket Options", MB_ICONERROR, [this] {
        // The dialog receives the module's own options record. The result of DoModal is not used,
        // so what OK and Cancel do to the record is decided in the dialog.
        CYMPocketOptionDlg dialog(m_pModule->GetOptions(), AfxGetMainWnd());
        dialog.DoModal();
    });
}

void CYMDoc::OnMillTurnSelective() {
    RunSelectiveCommand<CYMModuleSelectionTurnDlg>(
        "Exception In OnAutomaticSelective for Mill Turn",
        [this](CYMModuleSelectionTurnDlg& dialog, CMfgRecognitionOptions& options) {
            // The choice is kept in m_selectionTurn. Only fillets and chamfers are also copied to
            // the options; the other families reach the run through the selection itself.
            dialog.GetSelection(m_selectionTurn);
            options.SetRecognizeFillets(m_selectionTurn.m_turnFillets);
            options.SetRecognizeChamfers(m_selectionTurn.m_turnChamfers);
            m_pModule->RunMillTurnSelective(m_selectionTurn);
        });
}

void CYMDoc::OnLocalSelective() {
    RunGuarded("Exception in OnLocalSelective", MB_ICONERROR, [this] {
        // Closed before the dialog is shown, so the direction dialog stays closed even if the user
        // cancels.
        CloseDirectionDialog();
        CYMLocalSelectionDlg dialog;
        if (dialog.DoModal() != IDOK) {
            SayRunCancelledByDialog("Local Feature Recognition Cancelled");
            return;
        }
        CYMLocalSelection selection;
        dialog.GetSelection(selection);
        m_pModule->RunLocalSelective(selection);
    });
}

void CYMDoc::OnLocalGenericHoles() {
    RunOneFamilyLocal([](CYMLocalSelection& s) { s.SetGenericHoles(1); });
}

void CYMDoc::OnLocalCompoundHoles() {
    RunOneFamilyLocal([](CYMLocalSelection& s) { s.SetCompoundHoles(1); });
}

void CYMDoc::OnLocalPockets() {
    // Both flags are set on purpose: this command and OnLocalFilletedPockets differ only in the
    // second one.
    RunOneFamilyLocal([](CYMLocalSelection& s) {
        s.SetPockets(1);
        s.SetFilletedPockets(0);
    });
}

void CYMDoc::OnLocalFilletedPockets() {
    RunOneFamilyLocal([](CYMLocalSelection& s) {
        s.SetPockets(1);
        s.SetFilletedPockets(1);
    });
}

void CYMDoc::OnLocalGenericMilling() {
    // The one single-family command here that also sets a pick mode.
    RunOneFamilyLocal([](CYMLocalSelection& s) {
        s.SetGenericMilling(1);
        s.SetPickMode(4);
    });
}

void CYMDoc::OnResetTreeView() {
    RunGuarded("Exception in OnResetTreeView", MB_ICONERROR, [this] {
        // The tree is rebuilt before the features are removed, and it is rebuilt through the
        // model, not just for this part.
        if (CYMModelDoc* model = GetActiveModelDoc())
            model->RebuildModelTree();
        CCorvaneManager* manager = m_pModule->GetManager();
        if (CMfgFeatureContainer* container = manager ? manager->GetContainer() : nullptr) {
            // One at a time from the container's own list: removing a feature may delete islands and
            // constituents that a copy of the list taken beforehand would still name.
            for (int count = container->GetFeatureCount(); count > 0; ) {
                container->RemoveFeature(container->GetFeatureAt(0));
                // One removal can take several features with it, so the count is read again: from
                // 5 it may drop to 3, and the loop goes on from 3. If the count does not fall, the
                // loop ends, since the same first feature would otherwise be tried forever.
                const int left = container->GetFeatureCount();
                if (left >= count)
                    break;
                count = left;
            }
        }
    });
}

void CYMDoc::OnDeleteFeature() {
    RunGuarded("Exception in OnDeleteFeature", MB_ICONERROR, [this] { m_pModule->DeleteFeature(); });
}

void CYMDoc::OnGenerateInteractionInfo() {
    RunGuarded("Exception in OnGenerateInteractionInfo", MB_ICONERROR, [this] { m_pModule->GenerateInteractionInfo(); });
}

void CYMDoc::OnReverseReOrientFeature() {
    RunGuarded("Exception in OnReverseReOrientFeature", MB_ICONERROR, [this] { m_pModule->ReverseReOrientFeature(); });
}

void CYMDoc::OnGroupAsSteppedGrooves() {
    RunGuarded("Exception in OnGroupAsSteppedGrooves", MB_ICONERROR, [this] { m_pModule->GroupAsSteppedGrooves(); });
}

void CYMDoc::OnFitEntitiesToScreen() {
    RunGuarded("Exception in OnFitEntitiesToScreen", MB_ICONERROR, [this] {
        // The redraw comes after the zoom so that the view shows the new position.
        m_pModule->ZoomToFeature();
        if (IKIVUApp* host = GetHostApp())
            if (IKIVUView* view = host->GetActiveView())
                view->Redraw(1, 1, 0);
    });
}
