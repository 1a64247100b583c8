/*
 * Edits a milling selection record through twelve check boxes and a blank path. OnInitDialog
 * copies the active part's record into m_checks and m_path, DoDataExchange moves m_checks to and
 * from the controls, and GetSelection builds a record from these members without touching the
 * window. The two volume boxes have click handlers that enable or grey the path controls and the
 * other volume box, steered by m_mcVolumeState and m_slabState.
 */
#include "addon/CYMModuleSelectionDlg.h"

#include "addon/CYMApp.h"
#include "addon/CYMDoc.h"
#include "addon/YMResources.h"
#include "afx/afxfiledlg.h"

namespace {
// The check boxes in the order of the dialog's state array and the record's fields they fill.
enum YMSelectionBox {
    kBoxGenericHoles,
    kBoxPockets,
    kBoxCompoundHoles,
    kBoxFilletedPockets,
    kBoxGenericMilling,
    kBoxPatterns,
    kBoxMcVolume,
    kBoxMcVolumeSlab,
    kBoxFillets,
    kBoxChamfers,
    kBoxEdge,
    kBoxPerimeter,
    kSelectionBoxCount
};
// Indexed by YMSelectionBox, so kBoxFilletedPockets (3) is control 1116. A new box needs the same
// position in the enum, in this table and in the values array of OnInitDialog.
const int kYMSelectionBoxIds[kSelectionBoxCount] = {1089, 1090, 1091, 1116, 1330, 1199, 1209, 1210, 1309, 1310, 1311, 1349};
// (control, string entry) of every tip; the perimeter box has none.
const UINT kYMSelectionTips[][2] = {{1, 1295},    {2, 1296},    {1091, 1287}, {1089, 1288}, {1090, 1289},
                                    {1116, 1290}, {1199, 1291}, {1309, 1292}, {1310, 1293}, {1311, 1294},
                                    {1330, 14707}, {1209, 1281}, {1210, 1282}, {1211, 1284}, {1212, 1283}};
} // namespace

BEGIN_MESSAGE_MAP(CYMModuleSelectionDlg, CDialog)
ON_BN_CLICKED(1209, OnMcVolume)
ON_BN_CLICKED(1210, OnMcVolumeSlab)
ON_BN_CLICKED(1212, OnBlankBrowse)
END_MESSAGE_MAP()

CYMModuleSelectionDlg::CYMModuleSelectionDlg() : CDialog(ym::IDD_MODULE_SELECTION) {}

BOOL CYMModuleSelectionDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (CYMDoc* part = GetActivePart()) {
        const CYMModuleSelection& s = part->GetMillingSelection();
        const int values[kSelectionBoxCount] = {s.m_genericHoles, s.m_pockets,     s.m_compoundHoles, s.m_filletedPockets,
                                                s.m_genericMilling, s.m_patterns,  s.m_mcVolume,      s.m_mcVolumeSlab,
                                                s.m_fillets,      s.m_chamfers,    s.m_edgeFeatures,  s.m_perimeterFeatures};
        for (int i = 0; i < kSelectionBoxCount; ++i)
            m_checks[i] = values[i];
        m_path = s.m_blankPath;
        if (s.m_mcVolume || s.m_mcVolumeSlab) {
            if (CWnd* edit = GetDlgItem(1211))
                edit->EnableWindow(TRUE);
        }
        m_mcVolumeState = s.m_mcVolume;
        m_slabState = s.m_mcVolumeSlab;
        // The base call above has already run an exchange with the zeros of m_checks, so the
        // part's values need another one. The read that follows brings m_checks in line with what
        // the boxes took.
        UpdateData(FALSE);
        UpdateData(TRUE);
    }
    m_tooltip.Install(this, "Automatic Selective Recognition", kYMSelectionTips,
                      static_cast<int>(sizeof kYMSelectionTips / sizeof kYMSelectionTips[0]));
    return TRUE;
}

void CYMModuleSelectionDlg::DoDataExchange(CDataExchange* dx) {
    for (int i = 0; i < kSelectionBoxCount; ++i) {
        dx->PrepareCtrl(kYMSelectionBoxIds[i]);
        if (dx->m_bSaveAndValidate)
            m_checks[i] = static_cast<int>(IsDlgButtonChecked(kYMSelectionBoxIds[i]));
        else
            CheckDlgButton(kYMSelectionBoxIds[i], static_cast<UINT>(m_checks[i]));
    }
    if (!dx->m_bSaveAndValidate)
        SetDlgItemText(1211, m_path);
}

// The stored state decides, not the box: from 0 a click enables the path and browse controls,
// greys the slab box and stores 1, and the next click undoes this. OnInitDialog must therefore
// seed the state from the same value as the box.
void CYMModuleSelectionDlg::OnMcVolume() {
    const BOOL on = m_mcVolumeState == 0;
    if (CWnd* w = GetDlgItem(1211))
        w->EnableWindow(on);
    if (CWnd* w = GetDlgItem(1212))
        w->EnableWindow(on);
    if (CWnd* w = GetDlgItem(1210))
        w->EnableWindow(!on);
    m_mcVolumeState = on ? 1 : 0;
}

// Works like OnMcVolume on its own state, greying box 1209 instead.
void CYMModuleSelectionDlg::OnMcVolumeSlab() {
    const BOOL on = m_slabState == 0;
    if (CWnd* w = GetDlgItem(1211))
        w->EnableWindow(on);
    if (CWnd* w = GetDlgItem(1212))
        w->EnableWindow(on);
    if (CWnd* w = GetDlgItem(1209))
        w->EnableWindow(!on);
    m_slabState = on ? 1 : 0;
}

void CYMModuleSelectionDlg::OnBlankBrowse() {
    CFileDialog chooser(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST,
                        "PARA Files (*.x_t)|*.x_t|All Files (*.*)|*.*||");
    if (chooser.DoModal() == IDOK)
        m_path = chooser.GetPathName();
    // After a cancel m_path is unchanged, so this writes the old path back.
    SetDlgItemText(1211, m_path);
}

void CYMModuleSelectionDlg::GetSelection(CYMModuleSelection& selection) const {
    // The arguments follow SetFamilies, not the enum: a fixed 0 comes sixth, and the path sits
    // between the slab and fillet values.
    selection.SetFamilies(m_checks[kBoxGenericHoles], m_checks[kBoxPockets], m_checks[kBoxCompoundHoles],
                          m_checks[kBoxFilletedPockets], m_checks[kBoxGenericMilling], 0, m_checks[kBoxPatterns],
                          m_checks[kBoxMcVolume], m_checks[kBoxMcVolumeSlab], m_path, m_checks[kBoxFillets],
                          m_checks[kBoxChamfers], m_checks[kBoxEdge], m_checks[kBoxPerimeter]);
    selection.m_userFeatures = 0;
}
