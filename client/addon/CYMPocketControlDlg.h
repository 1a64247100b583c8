// The "Pocket Feature Options" page (pockets, slots and islands, and the set-up direction clues
// taken from picked faces) and the "Debug Options" dialog with further pocket switches.
#pragma once

#include "addon/CFaceSelectionListBox.h"
#include "addon/CYMToolTip.h"
#include "afx/afxdlgs.h"
#include "featuremodel/CMfgRecognitionOptions.h"

class CYMPocketControlDlg : public CPropertyPage {
public:
    enum { IDD = 200 };

    CYMPocketControlDlg();
    explicit CYMPocketControlDlg(CMfgRecognitionOptions* options);
    ~CYMPocketControlDlg() override;

    void ExchangeOptions(int store);
    // Gives the page's fields their defaults and empties both face lists; the record changes at OK.
    void SetDefaults();
    void OnFacePicked();
    int GetPreferredDirectionFaces(CUIntArray& faces) const { return m_preferredDirections.GetFaces(faces); }
    int GetSetupClueFaces(CUIntArray& faces) const { return m_setupClueFace.GetFaces(faces); }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    int m_openSlotsWithIslands = 0;
    int m_steppedPocketAsIsland = 0;
    int m_cornerProtrusion = 1;
    int m_baseBody = 1;
    int m_genericProtrusions = 0;
    int m_cornerIslandsInPockets = 1;
    int m_recursiveIslands = 1;
    int m_cornerIslandsInSlots = 1;
    int m_nonUniformDraftAngle = 0;
    int m_millTurnFlats = 0;
    int m_isolatedCornerProtrusions = 0;
    int m_mcCornerThroughPocket = 0;
    int m_throughSlot = 1;
    int m_profileMerging = 1;
    int m_teeGroove = 0;
    int m_obstructedFeature = 0;
    int m_partialVisibleFeature = 0;
    int m_openCliffSlotProfile = 0;
    int m_ignoreOtherClueDirections = 0;
    int m_setupAsFilter = 0;
    int m_filterPocketsWithoutProfile = 0;

    CFaceSelectionListBox m_setupClueFace;
    CFaceSelectionListBox m_preferredDirections;

protected:
    void OnDefault();
    DECLARE_MESSAGE_MAP()

private:
    void LoadFields(const CMfgRecognitionOptions& options);

    CMfgRecognitionOptions* m_options;
    GeneralRecognitionOptions m_general;
    CYMToolTip m_tooltip;
};

class CYMPocketOptionDlg : public CDialog {
public:
    enum { IDD = 211 };

    // Bound to the active part's options record.
    explicit CYMPocketOptionDlg(CWnd* parent = nullptr);
    CYMPocketOptionDlg(CMfgRecognitionOptions* options, CWnd* parent);
    ~CYMPocketOptionDlg() override;

    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Writes the fields into the record.
    void StoreOptions();

    int m_useMcPocket = 1;
    int m_fastRecognition = 0;
    int m_overhangs = 0;
    int m_mcCornerThroughPocket = 0;
    int m_steppedPocketAsIsland = 0;
    int m_axisCorrection = 0;
    int m_islandProtrusion = 0;

private:
    CMfgRecognitionOptions* m_options;
    GeneralRecognitionOptions m_general;
    int m_millingCorrection = 0;
};
