// The mill-turn family dialog of the automatic selective run (template 250): opens with the active
// part's mill-turn selection (only pockets ticked without a part) and hands back the nine values.
#pragma once

#include "addon/CYMModuleSelection.h"
#include "addon/CYMToolTip.h"
#include "afx/afxwin.h"

class CYMModuleSelectionTurnDlg : public CDialog {
public:
    CYMModuleSelectionTurnDlg();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void GetSelection(CYMModuleSelectionTurn& selection) const;

private:
    // generic holes, pockets, compound holes, generic milling, C axis, patterns, fillets, chamfers,
    // filleted pockets
    int m_values[9] = {0, 1, 0, 0, 0, 0, 0, 0, 0};
    CYMToolTip m_tooltip;
};
