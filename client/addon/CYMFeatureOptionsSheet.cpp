/*
 * Ties eight option pages to one options record and moves values between them as a group.
 * Construction adds the pages as tabs and loads them; OK validates the page in front, stores all
 * pages and ends the sheet. Reset All changes only the pages, so the record keeps its values until
 * OK. Face picks are routed by the internal name of the page in front.
 */
#include "addon/CYMFeatureOptionsSheet.h"

#include "addon/CYMHostAccess.h"

// The active part is looked up once, here; activating another part later does not rebind the
// pages.
CYMFeatureOptionsSheet::CYMFeatureOptionsSheet(LPCTSTR caption, CWnd* parent, UINT firstPage)
    : CYMFeatureOptionsSheet(caption, parent, firstPage, CYMGetActiveOptions(), CYMGetActiveGenericMillingFlag()) {}

CYMFeatureOptionsSheet::CYMFeatureOptionsSheet(LPCTSTR caption, CWnd* parent, UINT firstPage,
                                               CMfgRecognitionOptions* options, int* genericMilling)
    : CPropertySheet(caption, parent, firstPage),
      m_hole(options),
      m_pocket(options),
      m_turn(options),
      m_main(options, genericMilling),
      m_sweep(options),
      m_udf(options),
      m_pattern(options),
      m_structural(options) {
    AddPages();
    ExchangeOptions(0);
}

// Removal runs from the last index down to 0, so the pages still to be removed keep their indices.
CYMFeatureOptionsSheet::~CYMFeatureOptionsSheet() {
    // The pages are members: take them out before they go, so that none is left in the sheet.
    for (int i = GetPageCount() - 1; i >= 0; --i) RemovePage(GetPage(i));
}

void CYMFeatureOptionsSheet::AddPages() {
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    m_psh.dwFlags &= ~PSH_HASHELP;
    // Tab order only: index 0 is the main page, so a firstPage of 0 opens there.
    CPropertyPage* tabs[] = {&m_main, &m_hole, &m_udf, &m_pocket, &m_turn, &m_sweep, &m_pattern, &m_structural};
    for (CPropertyPage* page : tabs) {
        page->m_psp.dwFlags &= ~PSP_HASHELP;
        AddPage(page);
    }
}

// Pages are told apart by address; a null page matches no member and gives the empty name.
const char* CYMFeatureOptionsSheet::PageName(CPropertyPage* page) const {
    if (page == &m_main) return "main";
    if (page == &m_hole) return "hole";
    if (page == &m_udf) return "udf";
    if (page == &m_pocket) return "pocket";
    if (page == &m_turn) return "turn";
    if (page == &m_sweep) return "sweep";
    if (page == &m_pattern) return "pattern";
    if (page == &m_structural) return "structural";
    return "";
}

CString CYMFeatureOptionsSheet::GetActivePageName() const { return PageName(GetActivePage()); }

void CYMFeatureOptionsSheet::ExchangeOptions(int store) {
    m_hole.ExchangeOptions(store);
    m_pocket.ExchangeOptions(store);
    m_turn.ExchangeOptions(store);
    m_main.ExchangeOptions(store);
    m_sweep.ExchangeOptions(store);
    m_udf.ExchangeOptions(store);
    m_pattern.ExchangeOptions(store);
    m_structural.ExchangeOptions(store);
}

void CYMFeatureOptionsSheet::ResetAll() {
    m_hole.SetDefaults();
    m_pocket.SetDefaults();
    m_turn.SetDefaults();
    m_main.SetDefaults();
    m_sweep.SetDefaults();
    m_udf.SetDefaults();
    m_pattern.SetDefaults();
    m_structural.SetDefaults();
    // Only the page in front needs refreshing: MFC reloads the controls of a page shown earlier
    // when it becomes active again.
    if (CPropertyPage* page = GetActivePage()) page->UpdateData(FALSE);
}

// Checking one page is enough, because MFC already validates a page when the user leaves its tab.
// The result is that of the page in front.
BOOL CYMFeatureOptionsSheet::Validate(BOOL save) {
    UpdateData(save);
    CPropertyPage* page = GetActivePage();
    return page ? page->UpdateData(save) : FALSE;
}

BOOL CYMFeatureOptionsSheet::OnOkCommand() {
    if (!Validate(TRUE)) return FALSE;
    ExchangeOptions(1);
    EndDialog(IDOK);
    return TRUE;
}

BOOL CYMFeatureOptionsSheet::OnCommand(UINT id, int code) {
    // The click counts as handled even when validation fails, so the base class never acts on an
    // OK that was refused.
    if (code == BN_CLICKED && id == static_cast<UINT>(IDOK)) {
        OnOkCommand();
        return TRUE;
    }
    return CPropertySheet::OnCommand(id, code);
}

void CYMFeatureOptionsSheet::OnFacePicked() {
    const CString name = GetActivePageName();
    if (name == "main")
        m_main.OnFacePicked();
    else if (name == "structural")
        m_structural.OnFacePicked();
    else if (name == "pocket")
        m_pocket.OnFacePicked();
}
