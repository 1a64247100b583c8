#include "addon/CInteractiveSweepRecognitionDlg.h"

#include "afx/afxdd_.h"

namespace {

const UINT kSweepDialogTips[][2] = {{1158, 1306}, {1159, 1307}, {1160, 1308}, {1161, 1309},
                                    {1162, 1310}, {1, 1311},    {2, 1312}};

}  // namespace

BEGIN_MESSAGE_MAP(CInteractiveSweepRecognitionDlg, CDialog)
ON_BN_CLICKED(1158, OnBossSweep)
ON_BN_CLICKED(1159, OnCutSweep)
ON_BN_CLICKED(1162, OnChainFaces)
END_MESSAGE_MAP()

CInteractiveSweepRecognitionDlg::CInteractiveSweepRecognitionDlg(CWnd* parent) : CDialog(IDD, parent) {
}

CInteractiveSweepRecognitionDlg::~CInteractiveSweepRecognitionDlg() = default;

BOOL CInteractiveSweepRecognitionDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_tooltip.Install(this, "Interactive Sweep Recognition", kSweepDialogTips,
                      static_cast<int>(sizeof kSweepDialogTips / sizeof kSweepDialogTips[0]));
    m_endFace.SetMaxFaces(1);
    CheckDlgButton(1159, BST_CHECKED);
    return TRUE;
}

void CInteractiveSweepRecognitionDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, 1158, m_bossButton);
    DDX_Control(dx, 1162, m_chainButton);
    DDX_Control(dx, 1161, m_endFace);
    DDX_Control(dx, 1160, m_shellFaces);
    DDX_Radio(dx, 1158, m_sweepType);
    DDX_Check(dx, 1162, m_chainFaces);
}

void CInteractiveSweepRecognitionDlg::OnBossSweep() {
    UpdateData(TRUE);
    m_sweep.SetSweepVolumeType(1);
}

void CInteractiveSweepRecognitionDlg::OnCutSweep() {
    UpdateData(TRUE);
    m_sweep.SetSweepVolumeType(0);
}

void CInteractiveSweepRecognitionDlg::OnChainFaces() { UpdateData(TRUE); }

void CInteractiveSweepRecognitionDlg::OnActivate() {
    m_endWasActive = m_endFace.IsActive() || m_endFace.WasActive();
    m_shellWasActive = m_shellFaces.IsActive() || m_shellFaces.WasActive();
}

void CInteractiveSweepRecognitionDlg::OnFacePicked() {
    OnActivate();
    if (m_endWasActive) m_endFace.FillFromSelection();
    if (m_shellWasActive) m_shellFaces.FillFromSelection();
}

void CInteractiveSweepRecognitionDlg::OnOK() {
    if (m_owner) {
        // The tolerance is the one the user set for the part; the dialog chooses the volume type.
        CMfgRecognitionOptions* record = m_owner->GetSweepOptionsRecord();
        SweepRecognitionOptions options;
        if (record) record->GetSweepOptions(options);
        options.SetSweepVolumeType(m_sweep.GetSweepVolumeType());
        m_sweep = options;
        CUIntArray shell, end;
        m_shellFaces.GetFaces(shell);
        m_endFace.GetFaces(end);
        m_owner->RunInteractiveSweep(shell, end.GetSize() > 0 ? static_cast<int>(end[0]) : 0, m_sweep);
        if (record) record->SetSweepOptions(m_sweep);
    }
    CDialog::OnOK();
}
