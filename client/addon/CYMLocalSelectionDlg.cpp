/*
 * Lets the user choose families and a pick mode for a local run and hands them over as a
 * CYMLocalSelection. Ticks travel between controls and members through DoDataExchange, while a
 * click on a mode button also sets m_mode at once. GetSelection reads the members, so the controls
 * must have been exchanged before it is called.
 */
#include "addon/CYMLocalSelectionDlg.h"

#include "afx/afxdd_.h"

namespace {

// Each row pairs a control with its tip; 1 and 2 are the standard OK and Cancel buttons.
const UINT kLocalSelectionTips[][2] = {{1112, 1297}, {1113, 1298}, {1114, 1299}, {1118, 1300}, {1329, 14705},
                                       {1115, 1301}, {1116, 1302}, {1117, 1303}, {1120, 14726}, {1119, 14725},
                                       {1, 1304},    {2, 1305}};

}  // namespace

BEGIN_MESSAGE_MAP(CYMLocalSelectionDlg, CDialog)
ON_BN_CLICKED(1115, OnFacePick)
ON_BN_CLICKED(1116, OnSmartFacePick)
ON_BN_CLICKED(1117, OnIncludeNeighbours)
ON_BN_CLICKED(1120, OnSingleLevel)
ON_BN_CLICKED(1119, OnMultiLevel)
ON_BN_CLICKED(1329, OnGenericMilling)
END_MESSAGE_MAP()

CYMLocalSelectionDlg::CYMLocalSelectionDlg(CWnd* parent) : CDialog(IDD, parent) {}

CYMLocalSelectionDlg::~CYMLocalSelectionDlg() = default;

BOOL CYMLocalSelectionDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_tooltip.Install(this, "Local Selective Recognition", kLocalSelectionTips,
                      static_cast<int>(sizeof kLocalSelectionTips / sizeof kLocalSelectionTips[0]));
    return TRUE;
}

void CYMLocalSelectionDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, 1112, m_compoundHoles);
    DDX_Check(dx, 1113, m_genericHoles);
    DDX_Check(dx, 1114, m_pockets);
    DDX_Check(dx, 1118, m_filletedPockets);
    DDX_Check(dx, 1329, m_genericMilling);
    // The value is the button's index in the radio group that starts at 1115, matching the 0 to 4
    // of the click handlers.
    DDX_Radio(dx, 1115, m_mode);
    DDX_Control(dx, 1329, m_genericMillingBox);
}

void CYMLocalSelectionDlg::OnGenericMilling() {
    // Reads the box itself, since m_genericMilling changes only at the next exchange. The two
    // level modes can be picked only while it is ticked.
    const BOOL ticked = m_genericMillingBox.GetCheck() == BST_CHECKED;
    if (CWnd* single = GetDlgItem(1120)) single->EnableWindow(ticked);
    if (CWnd* multi = GetDlgItem(1119)) multi->EnableWindow(ticked);
}

void CYMLocalSelectionDlg::GetSelection(CYMLocalSelection& selection) const {
    // Starting from a new selection clears whatever the caller's object held in the fields not set
    // below.
    selection = CYMLocalSelection();
    selection.SetCompoundHoles(m_compoundHoles);
    selection.SetGenericHoles(m_genericHoles);
    selection.SetPockets(m_pockets);
    selection.SetFilletedPockets(m_filletedPockets);
    selection.SetGenericMilling(m_genericMilling);
    selection.SetPickMode(m_mode);
}
