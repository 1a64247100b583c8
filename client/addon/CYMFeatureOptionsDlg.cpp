/*
 * Hosts the options sheet as a child window of a dialog and passes the dialog's buttons and view
 * picks on to it. The constructors only build the sheet object; OnInitDialog creates its window,
 * since the parent window must exist first. With a sheet present, OK closes the dialog only after
 * the sheet has validated and stored its pages, while Cancel leaves them alone.
 */
#include "addon/CYMFeatureOptionsDlg.h"

#include "addon/YMResources.h"

namespace {
// Pairs of control id and tip text id; 1 and 2 are IDOK and IDCANCEL, 1322 is the reset button.
const UINT kFeatureOptionsTips[][2] = {{1, 1314}, {2, 1315}, {1322, 1316}};
constexpr int kSheetFrame = 1321;
} // namespace

BEGIN_MESSAGE_MAP(CYMFeatureOptionsDlg, CDialog)
ON_BN_CLICKED(1322, OnResetAll)
END_MESSAGE_MAP()

CYMFeatureOptionsDlg::CYMFeatureOptionsDlg(CWnd* parent)
    : CDialog(ym::IDD_FEATURE_OPTIONS, parent),
      m_sheet(std::make_unique<CYMFeatureOptionsSheet>("Feature Options", AfxGetMainWnd(), 0)) {}

CYMFeatureOptionsDlg::CYMFeatureOptionsDlg(CWnd* parent, CMfgRecognitionOptions* options, int* genericMilling)
    : CDialog(ym::IDD_FEATURE_OPTIONS, parent),
      m_sheet(std::make_unique<CYMFeatureOptionsSheet>("Feature Options", AfxGetMainWnd(), 0, options,
                                                       genericMilling)) {}

CYMFeatureOptionsDlg::~CYMFeatureOptionsDlg() {
    // The sheet's window lives inside the dialog's: take it down first, then the dialog's.
    if (m_sheet)
        m_sheet->DestroyWindow();
    m_sheet.reset();
    DestroyWindow();
}

BOOL CYMFeatureOptionsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_tooltip.Install(this, "Feature Options", kFeatureOptionsTips,
                      static_cast<int>(sizeof kFeatureOptionsTips / sizeof kFeatureOptionsTips[0]));
    m_open = 1;
    if (!m_sheet || !m_sheet->Create(this, WS_CHILD | WS_VISIBLE, 0))
        return TRUE;
    // The sheet covers the frame that the template keeps for it.
    if (CWnd* frame = GetDlgItem(kSheetFrame)) {
        // A child is placed in client coordinates, so the screen rectangle is converted first.
        // With the client origin at (100,100), a frame at (110,140)-(510,440) puts the sheet at
        // (10,40), sized 400 by 300.
        RECT r;
        frame->GetWindowRect(&r);
        ScreenToClient(&r);
        m_sheet->SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                              SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_exStyle |= WS_EX_CONTROLPARENT;
    m_sheet->ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    m_sheet->ShowWindow(SW_SHOW);
    Invalidate();
    return TRUE;
}

void CYMFeatureOptionsDlg::OnOK() {
    // Without a sheet there is nothing to validate, and OK just closes.
    if (m_sheet && !m_sheet->OnOkCommand())
        return;
    m_open = 0;
    EndDialog(IDOK);
}

void CYMFeatureOptionsDlg::OnCancel() {
    m_open = 0;
    EndDialog(IDCANCEL);
}

void CYMFeatureOptionsDlg::OnResetAll() {
    if (m_sheet)
        m_sheet->ResetAll();
}

void CYMFeatureOptionsDlg::OnFacePicked() {
    if (m_sheet)
        m_sheet->OnFacePicked();
}
