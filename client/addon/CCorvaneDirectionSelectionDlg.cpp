#include "addon/CCorvaneDirectionSelectionDlg.h"

#include "addon/CYMFaceDirections.h"
#include "addon/CYMHostAccess.h"
#include "afx/afxdd_.h"

CCorvaneDirectionSelectionDlg::CCorvaneDirectionSelectionDlg(CWnd* parent)
    : CCorvaneDirectionSelectionDlg(CYMGetActiveOptions(), parent) {}

CCorvaneDirectionSelectionDlg::CCorvaneDirectionSelectionDlg(CMfgRecognitionOptions* options, CWnd* parent)
    : CDialog(IDD, parent), m_options(options) {
    // The two switches open as the part has them, so that OK does not undo what the user set.
    if (m_options) {
        GeneralRecognitionOptions general;
        m_options->GetMillOptions(general);
        m_ignoreOtherDirections = general.GetIgnoreOtherClueDirections();
        m_setupAsFilter = m_options->GetSetupDirectionSwitch();
    }
}

CCorvaneDirectionSelectionDlg::~CCorvaneDirectionSelectionDlg() = default;

BOOL CCorvaneDirectionSelectionDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_setupClueFace.SetMaxFaces(1);
    return TRUE;
}

void CCorvaneDirectionSelectionDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, 1130, m_ignoreOtherDirections);
    DDX_Control(dx, 1176, m_setupClueFace);
    DDX_Control(dx, 1178, m_preferredDirections);
    DDX_Check(dx, 1190, m_setupAsFilter);
}

void CCorvaneDirectionSelectionDlg::OnActivate() {
    m_preferredWasActive = m_preferredDirections.IsActive() || m_preferredDirections.WasActive();
    m_setupWasActive = m_setupClueFace.IsActive() || m_setupClueFace.WasActive();
}

void CCorvaneDirectionSelectionDlg::OnFacePicked() {
    if (!IsWindowVisible()) return;
    OnActivate();
    if (m_preferredWasActive) m_preferredDirections.FillFromSelection();
    if (m_setupWasActive) m_setupClueFace.FillFromSelection();
}

void CCorvaneDirectionSelectionDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
    ApplyDirections();
}

void CCorvaneDirectionSelectionDlg::ApplyDirections() {
    if (!m_options) return;
    // The milling options are taken as the part has them now, so that changes stored since the
    // dialog opened stay; only the directions and the ignore switch are this dialog's.
    GeneralRecognitionOptions general;
    m_options->GetMillOptions(general);
    CUIntArray preferred;
    m_preferredDirections.GetFaces(preferred);
    CYMStorePreferredDirections(preferred, general);
    general.SetIgnoreOtherClueDirections(m_ignoreOtherDirections);
    m_options->SetMillOptions(general);
    m_options->SetSetupDirectionSwitch(m_setupAsFilter);
    CUIntArray clue;
    m_setupClueFace.GetFaces(clue);
    CYMStoreSetupDirection(clue, *m_options);
}
