// The modeless "Direction Controls" dialog: the set-up clue face, the preferred direction faces and
// their two switches, written into the options record of the part that was active when it opened.
#pragma once

#include "addon/CFaceSelectionListBox.h"
#include "featuremodel/CMfgRecognitionOptions.h"

class CCorvaneDirectionSelectionDlg : public CDialog {
public:
    enum { IDD = 221 };

    // Bound to the active part's options record.
    explicit CCorvaneDirectionSelectionDlg(CWnd* parent = nullptr);
    CCorvaneDirectionSelectionDlg(CMfgRecognitionOptions* options, CWnd* parent);
    ~CCorvaneDirectionSelectionDlg() override;

    void SetOwnerDoc(CCmdTarget* owner) { m_owner = owner; }
    CCmdTarget* GetOwnerDoc() const { return m_owner; }
    int GetPreferredDirectionFaces(CUIntArray& faces) const { return m_preferredDirections.GetFaces(faces); }
    int GetSetupClueFaces(CUIntArray& faces) const { return m_setupClueFace.GetFaces(faces); }
    void OnFacePicked();
    void OnActivate();
    // Writes the directions and switches into the record.
    void ApplyDirections();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    int m_ignoreOtherDirections = 0;
    int m_setupAsFilter = 0;
    CFaceSelectionListBox m_setupClueFace;
    CFaceSelectionListBox m_preferredDirections;

private:
    CMfgRecognitionOptions* m_options;
    CCmdTarget* m_owner = nullptr;
    int m_preferredWasActive = 0;
    int m_setupWasActive = 0;
};
