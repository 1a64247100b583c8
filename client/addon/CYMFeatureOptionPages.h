// Four small pages of the feature options sheet: structural features with their extrude
// direction, sweep tolerance and volume type, pattern kinds and user-defined feature switches.
#pragma once

#include "addon/CFaceSelectionListBox.h"
#include "addon/CYMToolTip.h"
#include "afx/afxdlgs.h"
#include "featuremodel/CMfgRecognitionOptions.h"

// One of the three pages to which the sheet forwards view picks, because its extrude direction is
// given by faces. The sheet builds it on the shared options record, calls ExchangeOptions(0)
// straight after construction, and calls ExchangeOptions(1) only once the page in front has passed
// validation.
class CYMStructuralFeatControlDlg : public CPropertyPage {
public:
    enum { IDD = 236 };

    CYMStructuralFeatControlDlg();
    explicit CYMStructuralFeatControlDlg(CMfgRecognitionOptions* options);
    ~CYMStructuralFeatControlDlg() override;

    void ExchangeOptions(int store);
    // Reset All reaches this even if the tab has never been opened. A property page has no window
    // until it is first shown, so the work here must not depend on controls; the sheet refreshes
    // the page in front afterwards.
    void SetDefaults();
    void OnFacePicked();
    int GetExtrudeFaces(CUIntArray& faces) const { return m_extrudeFace.GetFaces(faces); }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // The switches are int because MFC's DDX_Check takes an int reference.
    int m_endCut = 0;
    int m_endSlots = 0;
    int m_lockingFeatures = 0;
    CFaceSelectionListBox m_extrudeFace;

protected:
    void OnDefault();
    DECLARE_MESSAGE_MAP()

private:
    // The sheet hands the same pointer to all eight pages, so no page owns the record and it must
    // outlive them.
    CMfgRecognitionOptions* m_options;
    // Held by value, so changes made here stay out of the shared record until they are written
    // back.
    StructuralFeatureOptions m_structural;
    CYMToolTip m_tooltip;
};

class CYMSweepControlDlg : public CPropertyPage {
public:
    enum { IDD = 241 };

    CYMSweepControlDlg();
    explicit CYMSweepControlDlg(CMfgRecognitionOptions* options);
    ~CYMSweepControlDlg() override;

    void ExchangeOptions(int store);
    // Page defaults: tolerance 0.01, cut sweep volume; the record changes at OK.
    void SetDefaults();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    double m_tolerance = 0.01;
    int m_volumeType = 0;
    CComboBox* m_volumeTypeCombo;

protected:
    void OnDefault();
    DECLARE_MESSAGE_MAP()

private:
    void SelectVolumeType();

    CMfgRecognitionOptions* m_options;
    SweepRecognitionOptions m_sweep;
    CYMToolTip m_tooltip;
};

class CYMPatternControlDlg : public CPropertyPage {
public:
    enum { IDD = 243 };

    CYMPatternControlDlg();
    explicit CYMPatternControlDlg(CMfgRecognitionOptions* options);
    ~CYMPatternControlDlg() override;

    void ExchangeOptions(int store);
    void SetDefaults();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // All three pattern kinds start switched on, whereas the switches of the structural and
    // user-defined feature pages start at 0.
    int m_linear = 1;
    int m_rectangular = 1;
    int m_circular = 1;

protected:
    void OnDefault();
    DECLARE_MESSAGE_MAP()

private:
    CMfgRecognitionOptions* m_options;
    PatternRecognitionOptions m_pattern;
    CYMToolTip m_tooltip;
};

class CYMUDFControlDlg : public CPropertyPage {
public:
    enum { IDD = 242 };

    CYMUDFControlDlg();
    explicit CYMUDFControlDlg(CMfgRecognitionOptions* options);
    ~CYMUDFControlDlg() override;

    void ExchangeOptions(int store);
    void SetDefaults();
    // 0: each box is 1 exactly when its option is 1; 1: each option is 1 exactly when its box is 1.
    void TransferSwitches(int store);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    int m_relaxSurroundingGeometry = 0;
    int m_relaxGeometry = 0;
    int m_ignoreInnerLoopPockets = 0;
    int m_sameSizeFeatures = 0;
    int m_computeFeatureOrientation = 0;
    int m_markSameSizedSimilar = 0;

protected:
    void OnDefault();
    DECLARE_MESSAGE_MAP()

private:
    CMfgRecognitionOptions* m_options;
    UdfRecognitionOptions m_udf;
    CYMToolTip m_tooltip;
};
