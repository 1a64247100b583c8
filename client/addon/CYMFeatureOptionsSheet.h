// The property sheet of the feature options: eight pages bound to one part's options record. The
// pages are kept in the order hole, pocket, turn, main, sweep, user-defined features, pattern,
// structural, and are loaded, stored and reset in that order (the turn page stores the shared
// "Mill Turn Flats" after the pocket page, and the main page refreshes the pocket page's milling
// options before it adds its own); the tabs show them in another order.
#pragma once

#include "addon/CYMFeatureOptionPages.h"
#include "addon/CYMHoleControlDlg.h"
#include "addon/CYMMainControlDlg.h"
#include "addon/CYMPocketControlDlg.h"
#include "addon/CYMTurnControlDlg.h"
#include "afx/afxdlgs.h"

class CYMFeatureOptionsSheet : public CPropertySheet {
public:
    // Bound to the active part's options record and generic-milling flag.
    CYMFeatureOptionsSheet(LPCTSTR caption, CWnd* parent, UINT firstPage);
    CYMFeatureOptionsSheet(LPCTSTR caption, CWnd* parent, UINT firstPage, CMfgRecognitionOptions* options,
                           int* genericMilling);
    ~CYMFeatureOptionsSheet() override;

    void ExchangeOptions(int store);
    // Every page's defaults, then the controls of the page in front show them.
    void ResetAll();
    // Saves and checks the sheet and the page in front; 0 when that fails or no page is in front.
    BOOL Validate(BOOL save);
    // Validate, then stores every page and ends the sheet; 0 when validation failed.
    BOOL OnOkCommand();
    // A pick in the view goes to the page in front when it takes faces (main, pocket, structural).
    void OnFacePicked();
    // The internal name of the page in front ("main", "hole", ...); empty when none.
    CString GetActivePageName() const;

    BOOL OnCommand(UINT id, int code) override;

    CYMHoleControlDlg m_hole;
    CYMPocketControlDlg m_pocket;
    CYMTurnControlDlg m_turn;
    CYMMainControlDlg m_main;
    CYMSweepControlDlg m_sweep;
    CYMUDFControlDlg m_udf;
    CYMPatternControlDlg m_pattern;
    CYMStructuralFeatControlDlg m_structural;

private:
    void AddPages();
    const char* PageName(CPropertyPage* page) const;
};
