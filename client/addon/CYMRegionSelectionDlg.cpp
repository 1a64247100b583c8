/*
 * Shows recognised regions and their profiles as coloured groups under tree nodes, supplies their
 * property rows, and runs a dialog in which regions are picked and given a kind. In the dialog,
 * SetRegions fills the recognised list before the window opens, OnInitDialog lists it in the tree,
 * and the handlers turn the tree's selection into a one-based current region. Picked regions
 * collect in a second list, which GetSelectedRegions hands out afterwards. Both lists hold
 * pointers to the same records, so a kind set through one is seen through the other.
 */
#include "addon/CYMRegionSelectionDlg.h"

#include <cstdio>
#include <cstdlib>

#include "addon/CYMHostAccess.h"
#include "addon/CYMPresenterSupport.h"
#include "addon/YMQVModule.h"
#include "afx/afxdd_.h"
#include "afx/afxdlgs.h"
#include "featuremodel/TurnRegions.h"
#include "interfaces/IKIVUApp.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUScene.h"
#include "interfaces/IKIVUView.h"

namespace {

// Four components from 0 to 1, with alpha last. MakeGroup takes the selected colour before the
// normal one, so the order of each pair matters at the calls.
const float kRegionColour[4] = {0.5f, 0.5f, 1.0f, 1.0f};
const float kRegionSelect[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float kProfileColour[4] = {0.0f, 0.0f, 1.0f, 1.0f};
const float kProfileSelect[4] = {0.0f, 1.0f, 1.0f, 1.0f};
const float kHighlightColour[4] = {0.0f, 1.0f, 1.0f, 1.0f};
constexpr long long kRegionGroupId = 12;

CString RegionLabel(const char* text, int number) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%d", text, number);
    return buffer;
}

}  // namespace

// ---- region nodes and rows

IKIVUEnt* CYMRegionModule::AddRegionNode(TqvRegionInfo* region, HTREEITEM parent, int number) {
    if (!region) return nullptr;
    IKIVUEnt* group = ymqv::MakeGroup(kYMFeatureGroupId, region, kRegionSelect, kRegionColour);
    if (!group) return nullptr;
    // The label is one-based and the node carries the group, whose data is the region record;
    // AddProfileNode later finds the region's item through that record.
    HTREEITEM item = ymqv::InsertNode(RegionLabel("Region ", number), parent, group, 15, true);
    group->SetId(kRegionGroupId);
    AQVList<int> faces;
    region->GetFaces(faces);
    ymqv::AddFaces(group, faces);
    (void)item;
    if (IKIVUEnt* parentGroup = ymqv::GroupOfItem(parent)) parentGroup->AddMembers(1, &group);
    return group;
}

IKIVUEnt* CYMRegionModule::AddProfileNode(TqvRegionInfo* region, HTREEITEM regions, int number) {
    if (!region) return nullptr;
    IKIVUEnt* regionsGroup = ymqv::GroupOfItem(regions);
    // The item of the region is the child of "Regions" whose group holds the record; the groups of
    // the profiles shown earlier are members of the "Regions" group as well, so the N-th member is
    // the region's only while no profile is listed.
    HTREEITEM regionItem = nullptr;
    // Profile groups carry the same record as their region, but their nodes sit one level lower,
    // so this walk over direct children does not meet them. It stops at the first match.
    if (CTreeCtrl* tree = ymqv::ActiveTree())
        for (HTREEITEM child = regions ? tree->GetChildItem(regions) : nullptr; child && !regionItem;
             child = tree->GetNextSiblingItem(child)) {
            auto* group = reinterpret_cast<IKIVUEnt*>(tree->GetItemData(child));
            if (group && group->GetData() == region) regionItem = child;
        }
    if (!regionItem) {
        // Fallback by position: number is one-based and members are zero-based, so region 3 is
        // looked up as member 2. The member's second data value is taken as its tree item.
        IKIVUEnt* regionGroup = regionsGroup ? regionsGroup->GetMemberAt(number - 1) : nullptr;
        regionItem = regionGroup ? static_cast<HTREEITEM>(regionGroup->GetData2()) : nullptr;
    }
    // Both are needed before anything is made: the item to hang the node on, and the group that
    // takes the profile in at the end.
    if (!regionItem || !regionsGroup) return nullptr;
    IKIVUEnt* group = ymqv::MakeGroup(kYMFeatureGroupId, region, kProfileSelect, kProfileColour);
    if (!group) return nullptr;
    ymqv::InsertNode(RegionLabel("Profile ", number), regionItem, group, 15, false);
    group->SetId(kRegionGroupId);
    // One wire body per profile segment, drawn by the part's kernel session object.
    CYMActivePart part;
    // Without an active part or session the profile node is still made, with an empty group.
    if (CYMGetActivePart(part) && part.session) {
        AQVList<QVProfileSegment*> profile;
        region->GetProfile(profile);
        for (int i = 0; i < profile.GetCount(); ++i)
            if (IKIVUEnt* drawn = ymqv::DrawProfileSegment(part.session, profile[i])) group->AddMembers(1, &drawn);
    }
    regionsGroup->AddMembers(1, &group);
    return group;
}

// The display comes in by value and goes back with the rows added; a null region returns it
// unchanged.
CDisplay CYMRegionModule::GetRegionDisplay(CDisplay display, TqvRegionInfo* region) {
    if (!region) return display;
    AQVList<int> faces;
    region->GetFaces(faces);
    double axis[3], position[3];
    region->GetAxisDirection(axis);
    region->GetAxisPosition(position);
    const int kind = region->GetRegionKind();
    display.AddString("Feature Type", "Region");
    display.AddInt("Number of Faces", faces.GetCount());
    display.AddPosition("Axis", axis[0], axis[1], axis[2]);
    display.AddPosition("Axis Position", position[0], position[1], position[2]);
    display.AddString("Region Type", kind == 0   ? "MILL TYPE"
                                     : kind == 1 ? "TURN TYPE"
                                     : kind == 2 ? "MILL-TURN TYPE"
                                                 : "UNKNOWN TYPE");
    return display;
}

CDisplay CYMRegionModule::GetProfileDisplay(CDisplay display, TqvRegionInfo* region) {
    if (!region) return display;
    AQVList<QVProfileSegment*> profile;
    region->GetProfile(profile);
    display.AddString("Feature Type", "Profile");
    display.AddInt("Number of Faces", profile.GetCount());
    return display;
}

// ---- region selection dialog

BEGIN_MESSAGE_MAP(CYMRegionSelectionDlg, CDialog)
ON_BN_CLICKED(1143, OnAddRegion)
ON_BN_CLICKED(1144, OnRemoveRegion)
ON_BN_CLICKED(1153, OnSetRegionType)
ON_LBN_DBLCLK(1142, OnSelectedDblClk)
// A right click acts on the tree's selected region, not on the item under the mouse.
ON_NOTIFY(NM_RCLICK, 1141, ShowCurrentRegion)
END_MESSAGE_MAP()

CYMRegionSelectionDlg::CYMRegionSelectionDlg(CWnd* parent) : CDialog(IDD, parent) {}

CYMRegionSelectionDlg::~CYMRegionSelectionDlg() = default;

// Appends, so repeated calls add up, and returns the total held. The position in this list fixes a
// region's number in the tree, so the order must not change while the dialog is open.
int CYMRegionSelectionDlg::SetRegions(const std::vector<TqvRegionInfo*>& regions) {
    m_recognized.insert(m_recognized.end(), regions.begin(), regions.end());
    return static_cast<int>(m_recognized.size());
}

// Adds to whatever the caller's vector already holds; the result counts the picked regions, not
// the vector's final size.
int CYMRegionSelectionDlg::GetSelectedRegions(std::vector<TqvRegionInfo*>& regions) const {
    regions.insert(regions.end(), m_selected.begin(), m_selected.end());
    return static_cast<int>(m_selected.size());
}

BOOL CYMRegionSelectionDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The tree is created by hand, and only if it has no widget yet; its id 1141 must match the
    // right-click entry in the message map.
    if (!m_tree.GetWidget()) m_tree.Create(WS_CHILD | WS_VISIBLE, CRect(15, 26, 195, 139), this, 1141);
    HTREEITEM root = m_tree.InsertItem("Regions List");
    UpdateData(FALSE);
    // Counting starts at 1 because ShowCurrentRegion reads the number back out of the label and
    // subtracts 1 to index m_recognized.
    for (std::size_t i = 1; i <= m_recognized.size(); ++i)
        m_tree.InsertItem(RegionLabel("Region ", static_cast<int>(i)), root, TVI_LAST);
    m_tree.Expand(root, TVE_EXPAND);
    m_tree.SetFocus();
    return TRUE;
}

void CYMRegionSelectionDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, 1142, m_selectedList);
    DDX_Radio(dx, 1150, m_regionType);
}

// m_currentRegion is one-based: with four recognised regions, 1 to 4 pass while 0 and 5 fail.
// Check this before indexing.
bool CYMRegionSelectionDlg::CurrentRegionIsValid() const {
    return m_currentRegion >= 1 && m_currentRegion <= static_cast<int>(m_recognized.size());
}

// Reads the region number from the selected label, then highlights that region's faces in the
// scene. The add and set-kind handlers call it first because it updates m_currentRegion.
void CYMRegionSelectionDlg::ShowCurrentRegion() {
    HTREEITEM item = m_tree.GetSelectedItem();
    if (!item) return;
    const CString text = m_tree.GetItemText(item);
    if (text.Find("Region") >= 0 && text.GetLength() > 6) {
        // Six characters are cut off: "Region 12" leaves " 12", and strtol skips the blank and
        // gives 12. The root "Regions List" leaves "s List", where no digits are read, so
        // m_currentRegion keeps its earlier value.
        const CString rest = text.Mid(6);
        char* end = nullptr;
        const long number = std::strtol(rest.GetString(), &end, 10);
        if (end != rest.GetString()) m_currentRegion = static_cast<int>(number);
    }
    if (!CurrentRegionIsValid()) return;
    IKIVUApp* host = CYMGetHostApp();
    IKIVUScene* scene = host ? host->GetActiveScene() : nullptr;
    if (!scene) return;
    scene->ClearLists(0, 1);
    IKIVUEnt* group = scene->CreateGroup(0, 0, nullptr, nullptr);
    if (!group) return;
    group->SetId(kYMFeatureGroupId);
    // This group's data is the region number stored in a pointer, not a record as in
    // AddRegionNode, so it must not be dereferenced.
    group->SetData(reinterpret_cast<void*>(static_cast<std::intptr_t>(m_currentRegion)));
    group->SetColor(kHighlightColour);
    group->SetHighlightColor(kRegionSelect);
    AQVList<int> faces;
    m_recognized[static_cast<std::size_t>(m_currentRegion - 1)]->GetFaces(faces);
    ymqv::AddFaces(group, faces);
    scene->ClearLists(0, 1);
    scene->AddToAuxList(group);
    // host needs no test here, since scene is null whenever host is.
    if (IKIVUView* view = host->GetActiveView()) {
        view->SelectEntity(group);
        view->Redraw(0, 1, 0);
    }
}

void CYMRegionSelectionDlg::OnAddRegion() {
    ShowCurrentRegion();
    if (!m_tree.GetSelectedItem() || !CurrentRegionIsValid()) return;
    // Reads the controls into the members first, so that the later UpdateData(FALSE) does not put
    // an outdated radio choice back on screen.
    UpdateData(TRUE);
    m_selected.push_back(m_recognized[static_cast<std::size_t>(m_currentRegion - 1)]);
    // Index -1 appends without sorting, which keeps row i of the list box equal to m_selected[i];
    // removal and double-click rely on that.
    m_selectedList.InsertString(-1, RegionLabel("Region ", m_currentRegion));
    UpdateData(FALSE);
}

void CYMRegionSelectionDlg::OnRemoveRegion() {
    // GetCurSel gives a negative value when nothing is selected. The row and the vector element
    // must go together, or later rows would point at the wrong regions.
    const int index = m_selectedList.GetCurSel();
    if (index < 0 || index >= static_cast<int>(m_selected.size())) return;
    m_selectedList.DeleteString(index);
    m_selected.erase(m_selected.begin() + index);
}

void CYMRegionSelectionDlg::OnSelectedDblClk() {
    const int index = m_selectedList.GetCurSel();
    if (index < 0 || index >= static_cast<int>(m_selected.size())) return;
    const int kind = m_selected[static_cast<std::size_t>(index)]->GetRegionKind();
    // Kinds 0 and 1 map to themselves and everything else to 2, so a record of kind 3 shows the
    // third radio button.
    m_regionType = kind == 0 ? 0 : kind == 1 ? 1 : 2;
    UpdateData(FALSE);
}

void CYMRegionSelectionDlg::OnSetRegionType() {
    ShowCurrentRegion();
    UpdateData(TRUE);
    // DDX_Radio yields -1 when no button is chosen, which the lower bound rejects. The kind goes
    // straight into the record of the tree's region, not the one marked in the selected list.
    if (m_tree.GetSelectedItem() && CurrentRegionIsValid() && m_regionType >= 0 && m_regionType <= 4)
        m_recognized[static_cast<std::size_t>(m_currentRegion - 1)]->SetRegionKind(m_regionType);
}

void CYMRegionSelectionDlg::OnOK() {
    UpdateData(TRUE);
    CDialog::OnOK();
}

void CYMRegionSelectionDlg::OnCancel() {
    // Emptied before closing, so GetSelectedRegions adds nothing and returns 0 after a cancel.
    m_selected.clear();
    CDialog::OnCancel();
}
