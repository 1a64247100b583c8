// The "Corvane Options" page of the feature options sheet: the general recognition switches, the
// isolated fillet angle, the number of ray firing points, the edge-edge map type and the body
// orientation clue for surface models. It works on the options record and the generic-milling flag
// it was bound to and writes them only when the sheet stores its pages.
#pragma once

#include "addon/CFaceSelectionListBox.h"
#include "addon/CYMModuleSelection.h"
#include "addon/CYMToolTip.h"
#include "afx/afxdlgs.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class CYMMainControlDlg : public CPropertyPage {
public:
    enum { IDD = 235 };

    // Bound to the active part's options record and generic-milling flag.
    CYMMainControlDlg();
    // Bound to the given record and flag (either may be null: nothing is read or written there).
    CYMMainControlDlg(CMfgRecognitionOptions* options, int* genericMilling);
    ~CYMMainControlDlg() override;

    // 1: writes the values into the record; 0: reads them again from the record.
    void ExchangeOptions(int store);
    // Gives the page's fields their defaults, on the page only: the record changes at OK.
    void SetDefaults();
    void OnFacePicked();
    int GetClueFaces(CUIntArray& faces) const;
    // The page's family selection (every family off; no control changes it).
    void GetSelection(CYMModuleSelection& selection) const { selection = m_selection; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // Values of the controls.
    int m_fillets = 0;
    int m_chamfers = 0;
    int m_overhangs = 0;
    int m_edgeFeatures = 0;
    int m_cAxisFeatures = 0;
    int m_genericMilling = 0;
    int m_perimeterFeatures = 0;
    int m_fastRecognition = 0;
    int m_featureAxisCorrection = 0;
    int m_millingCorrection = 0;
    int m_mergeIntersecting = 0;
    int m_simplifiedGeometry = 1;
    int m_islandChildCheck = 0;
    int m_extendSlotProfile = 0;
    int m_wallChain = 0;
    double m_isolatedFilletAngle = 105.0;
    int m_firingPoints = 0;
    int m_groupBySetup = 0;
    int m_bodySense = 1;
    int m_edgeEdgeMapType = 0;

    CFaceSelectionListBox m_surfaceOrientation;
    CComboBox m_edgeEdgeMap;

protected:
    void OnDefault();
    DECLARE_MESSAGE_MAP()

private:
    void LoadFrom(const CMfgRecognitionOptions& options);
    void SelectEdgeEdgeMap();
    void ApplyClueFace();

    CMfgRecognitionOptions* m_options;
    int* m_genericMillingFlag;
    GeneralRecognitionOptions m_general;
    BodyOrientationOptions m_bodySenseCopy;
    CYMModuleSelection m_selection;
    CYMToolTip m_tooltip;
};

// Decides from a planar clue face whether the faces of the body are reversed: the face's outward
// normal at the point should point away from the centre of the body's box. The direction handed
// to the body sense check is the normal when it does and the reversed normal when it does not.
QVVector CYMClueFaceExpectedDirection(int face, const QVPosition& point, const QVVector& normal);
