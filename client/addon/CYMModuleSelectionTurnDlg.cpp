/*
 * Edits the nine mill-turn family values through check boxes. OnInitDialog loads m_values from the
 * active part, DoDataExchange moves them to and from the controls, and GetSelection turns them
 * into a record. The three share one index order, which kYMTurnBoxIds ties to the control numbers.
 */
#include "addon/CYMModuleSelectionTurnDlg.h"

#include "addon/CYMApp.h"
#include "addon/CYMDoc.h"
#include "addon/YMResources.h"

namespace {
// The boxes of the nine values, in the record's order.
const int kYMTurnBoxIds[9] = {1334, 1333, 1335, 1331, 1332, 1336, 1337, 1338, 1343};
// (control, string entry) of every tip; the boxes' entries are empty, so only OK and Cancel show one.
const UINT kYMTurnTips[][2] = {{1, 1295},     {2, 1296},     {1335, 14720}, {1334, 14719}, {1333, 14718}, {1343, 14724},
                               {1331, 14716}, {1332, 14717}, {1336, 14721}, {1337, 14722}, {1338, 14723}};
} // namespace

CYMModuleSelectionTurnDlg::CYMModuleSelectionTurnDlg() : CDialog(ym::IDD_MODULE_SELECTION_TURN) {}

BOOL CYMModuleSelectionTurnDlg::OnInitDialog() {
    // The values are loaded before the base call because CDialog::OnInitDialog runs the exchange
    // that ticks the boxes. Loaded after it, they would need another UpdateData(FALSE) to show.
    if (CYMDoc* part = GetActivePart()) {
        const CYMModuleSelectionTurn& s = part->GetMillTurnSelection();
        // The order must match kYMTurnBoxIds: index 4, the C axis, is box 1332, and index 8,
        // filleted pockets, is box 1343.
        const int values[9] = {s.m_turnGenericHoles,    s.m_turnPockets,   s.m_turnCompoundHoles,
                               s.m_turnGenericMilling,  s.m_turnCAxis,     s.m_turnPatterns,
                               s.m_turnFillets,         s.m_turnChamfers,  s.m_turnFilletedPockets};
        for (int i = 0; i < 9; ++i)
            m_values[i] = values[i];
    }
    CDialog::OnInitDialog();
    m_tooltip.Install(this, "Automatic Selective Recognition For Mill Turn", kYMTurnTips,
                      static_cast<int>(sizeof kYMTurnTips / sizeof kYMTurnTips[0]));
    return TRUE;
}

void CYMModuleSelectionTurnDlg::DoDataExchange(CDataExchange* dx) {
    for (int i = 0; i < 9; ++i) {
        dx->PrepareCtrl(kYMTurnBoxIds[i]);
        if (dx->m_bSaveAndValidate)
            m_values[i] = static_cast<int>(IsDlgButtonChecked(kYMTurnBoxIds[i]));
        else
            CheckDlgButton(kYMTurnBoxIds[i], static_cast<UINT>(m_values[i]));
    }
}

void CYMModuleSelectionTurnDlg::GetSelection(CYMModuleSelectionTurn& selection) const {
    // Starting from a fresh record drops whatever the caller's record held before.
    selection = CYMModuleSelectionTurn();
    selection.SetTurnFamilies(m_values[0], m_values[1], m_values[2], m_values[3], m_values[4], m_values[5],
                              m_values[6], m_values[7], m_values[8]);
}
