// The milling family dialog of the automatic selective run (template 166): opens with the active
// part's milling selection and hands back the boxes' states on OK.
#pragma once

#include "addon/CYMModuleSelection.h"
#include "addon/CYMToolTip.h"
#include "afx/afxwin.h"

class CYMModuleSelectionDlg : public CDialog {
public:
    CYMModuleSelectionDlg();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void GetSelection(CYMModuleSelection& selection) const;

    void OnMcVolume();
    void OnMcVolumeSlab();
    void OnBlankBrowse();

protected:
    DECLARE_MESSAGE_MAP()

private:
    int m_checks[14] = {};
    CString m_path;
    int m_mcVolumeState = 0;
    int m_slabState = 0;
    CYMToolTip m_tooltip;
};
