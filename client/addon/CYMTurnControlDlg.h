// The "Turn Feature Options" page and the advanced turn options dialog it opens: which turned
// features are recognised, how grooves are grouped and blends suppressed, and the limits of groove
// recognition. The advanced values live on the page until the sheet stores it.
#pragma once

#include "addon/CYMToolTip.h"
#include "afx/afxdlgs.h"
#include "featuremodel/CMfgRecognitionOptions.h"

// The seven limits and the profile definition file of the advanced turn options.
struct CYMAdvancedTurnValues {
    double maxHoleDiameter = 0.0;
    double minLockSeatAngle = 10.0;
    double maxLockSeatAngle = 45.0;
    double maxVeeGrooveAngle = 179.0;
    double maxFaceGrooveBaseWidth = 0.0;
    double maxIdGrooveBaseWidth = 0.0;
    double maxOdGrooveBaseWidth = 0.0;
    CString profileFile;
};

class CYMAdvancedTurnOptionsDlg : public CDialog {
public:
    enum { IDD = 240 };

    explicit CYMAdvancedTurnOptionsDlg(CWnd* parent = nullptr);
    ~CYMAdvancedTurnOptionsDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnBrowseProfileFile();

    // The one dialog of the add-on, alive as long as the library is loaded.
    static CYMAdvancedTurnOptionsDlg& Instance();

    CYMAdvancedTurnValues m_values;

protected:
    DECLARE_MESSAGE_MAP()

private:
    CYMToolTip m_tooltip;
};

class CYMTurnControlDlg : public CPropertyPage {
public:
    enum { IDD = 227 };

    CYMTurnControlDlg();
    explicit CYMTurnControlDlg(CMfgRecognitionOptions* options);
    ~CYMTurnControlDlg() override;

    void ExchangeOptions(int store);
    // Puts the defaults into the page only, never into the record.
    void SetDefaults();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnSuppressFilletsChamfers();
    void OnAdvanced();

    int m_veeGrooves = 0;
    int m_radiusGrooves = 0;
    int m_dovetailGrooves = 0;
    int m_contourGrooves = 1;
    int m_genericGrooves = 1;
    int m_uniformGrooveCluster = 1;
    int m_orderedGrooveProfile = 0;
    int m_lockSeats = 0;
    int m_sphericalSeats = 0;
    int m_faceFeature = 0;
    int m_millTurnFlats = 0;
    int m_groovesWithMultipleChildren = 1;
    int m_userCompoundHoleInTurnId = 0;
    int m_groupInBlock = 0;
    int m_suppressFilletsAndChamfers = 0;
    int m_suppressOnly45 = 0;
    int m_joinIdSegments = 0;
    double m_maxGrooveBaseWidth = 0.0;
    double m_chamferToGrooveDepthRatio = 0.5;
    double m_grooveConcaveAngle = 0.0;
    double m_grooveLeadAngle = 0.0;
    CYMAdvancedTurnValues m_advanced;

protected:
    void OnDefault();
    DECLARE_MESSAGE_MAP()

private:
    void LoadFromCopy(bool resetting);

    CMfgRecognitionOptions* m_options;
    CMfgTurnOptions m_turn;
    GeneralRecognitionOptions m_general;
    CYMToolTip m_tooltip;
};
