// The modeless "Feature Options" dialog (template 249): the options sheet laid over its frame, with
// "&OK" (store every page into the part's options record), "&Cancel" (store nothing) and
// "&Reset All" (every page's defaults). Either button hides the dialog; the part document keeps
// the hidden object until the next "Feature Options" command replaces it.
#pragma once

#include <memory>

#include "addon/CYMFeatureOptionsSheet.h"
#include "addon/CYMToolTip.h"
#include "afx/afxwin.h"

class CYMFeatureOptionsDlg : public CDialog {
public:
    // The sheet is bound to the options record of the part active now.
    explicit CYMFeatureOptionsDlg(CWnd* parent);
    // For callers that name the record and the generic-milling flag themselves.
    CYMFeatureOptionsDlg(CWnd* parent, CMfgRecognitionOptions* options, int* genericMilling);
    ~CYMFeatureOptionsDlg() override;

    BOOL OnInitDialog() override;
    // Stores the pages when the page in front accepts its values; otherwise the dialog stays open.
    void OnOK() override;
    void OnCancel() override;
    void OnResetAll();
    void OnFacePicked();

    CYMFeatureOptionsSheet* GetSheet() const { return m_sheet.get(); }
    // 1 from the end of the initialisation until OK or Cancel.
    int IsOpen() const { return m_open; }
    // The dialog's extended style: control-parent once initialised, so that keyboard navigation
    // passes into the pages.
    DWORD GetExStyle() const { return m_exStyle; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<CYMFeatureOptionsSheet> m_sheet;
    CYMToolTip m_tooltip;
    int m_open = 0;
    DWORD m_exStyle = 0;
};
