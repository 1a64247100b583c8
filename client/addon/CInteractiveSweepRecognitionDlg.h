// The modeless dialog of interactive sweep recognition: boss or cut sweep, the shell faces and the
// end face picked in the view; OK has the owner recognise one sweep feature from them.
#pragma once

#include "addon/CFaceSelectionListBox.h"
#include "addon/CYMToolTip.h"
#include "afx/afxctrls.h"
#include "featuremodel/CMfgRecognitionOptions.h"

// What the dialog needs of the part document that opened it.
class CYMSweepOwner {
public:
    virtual ~CYMSweepOwner() = default;
    // The options record of the part's recognition module; null when there is none.
    virtual CMfgRecognitionOptions* GetSweepOptionsRecord() = 0;
    // Recognises one sweep feature from the shell faces and the end face (0 when none).
    virtual void RunInteractiveSweep(const CUIntArray& shellFaces, int endFace, const SweepRecognitionOptions& options) = 0;
};

class CInteractiveSweepRecognitionDlg : public CDialog {
public:
    enum { IDD = 228 };

    explicit CInteractiveSweepRecognitionDlg(CWnd* parent = nullptr);
    ~CInteractiveSweepRecognitionDlg() override;

    void SetOwnerDoc(CYMSweepOwner* owner) { m_owner = owner; }
    int GetShellFaces(CUIntArray& faces) const { return m_shellFaces.GetFaces(faces); }
    int GetEndFaces(CUIntArray& faces) const { return m_endFace.GetFaces(faces); }
    // The sweep options the dialog hands to the run.
    void GetSweepOptions(SweepRecognitionOptions& options) const { options = m_sweep; }
    void OnFacePicked();
    // The dialog lost or gained activation: remembers which lists were active.
    void OnActivate();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    int m_sweepType = -1;
    int m_chainFaces = 0;
    CFaceSelectionListBox m_endFace;
    CFaceSelectionListBox m_shellFaces;
    CButton m_bossButton;
    CButton m_chainButton;

protected:
    void OnBossSweep();
    void OnCutSweep();
    void OnChainFaces();
    DECLARE_MESSAGE_MAP()

private:
    CYMSweepOwner* m_owner = nullptr;
    int m_endWasActive = 0;
    int m_shellWasActive = 0;
    SweepRecognitionOptions m_sweep;
    CYMToolTip m_tooltip;
};
