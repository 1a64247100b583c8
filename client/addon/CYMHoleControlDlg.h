// The "Hole Feature Options" page: every field of the hole options, on a copy that the sheet writes
// into the options record at OK.
#pragma once

#include "addon/CYMToolTip.h"
#include "afx/afxdlgs.h"
#include "featuremodel/CMfgRecognitionOptions.h"

class CYMHoleControlDlg : public CPropertyPage {
public:
    enum { IDD = 174 };

    CYMHoleControlDlg();
    explicit CYMHoleControlDlg(CMfgRecognitionOptions* options);
    ~CYMHoleControlDlg() override;

    void ExchangeOptions(int store);
    // The page's copy becomes the default hole options; the record is not touched.
    void SetDefaults();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    int m_sphericalHole = 0;
    int m_partialHole = 1;
    int m_holeWithProtrusion = 0;
    int m_partialHoleInteraction = 0;
    int m_coaxialAcrossLayers = 0;
    int m_inaccessibleAsGrooves = 0;
    int m_boss = 0;
    int m_partialBoss = 0;
    int m_userCompoundHole = 0;
    int m_mixedTypeHole = 0;
    int m_voidRegion = 0;
    int m_matchingCoaxial = 0;
    int m_splitHoles = 0;
    int m_disconnectedHoles = 0;
    int m_vertexPropagation = 0;
    int m_splitInaccessibleChain = 0;
    int m_correctChainAxis = 0;
    int m_associateFillet = 0;
    double m_positionTolerance = 0.001;
    double m_angleTolerance = 0.001;
    double m_upperLimitDiameter = 1000000.0;
    int m_toleranceFactor = 4;
    double m_minWrapAngle = 180.0;
    int m_obstructionSamples = 5;

protected:
    void OnDefault();
    DECLARE_MESSAGE_MAP()

private:
    void LoadFromCopy();

    CMfgRecognitionOptions* m_options;
    HoleRecognitionOptions m_hole;
    CYMToolTip m_tooltip;
};
