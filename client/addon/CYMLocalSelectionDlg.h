// The families and the face selection mode of a local recognition run, and the dialog in which the
// user chooses them before a local selective run.
#pragma once

#include "addon/CYMToolTip.h"
#include "afx/afxctrls.h"
#include "afx/afxwin.h"

class CYMLocalSelection {
public:
    CYMLocalSelection() = default;
    CYMLocalSelection(const CYMLocalSelection& other) = default;
    CYMLocalSelection& operator=(const CYMLocalSelection& other) = default;
    virtual ~CYMLocalSelection() = default;

    void SetCompoundHoles(int value) { m_compoundHoles = value; }
    void SetGenericHoles(int value) { m_genericHoles = value; }
    void SetPockets(int value) { m_pockets = value; }
    void SetFilletedPockets(int value) { m_filletedPockets = value; }
    void SetGenericMilling(int value) { m_genericMilling = value; }
    void SetSimilarFeatures(int value) { m_similarFeatures = value; }
    // 0 face pick, 1 smart face pick, 2 include neighbours, 3 single level, 4 multi level.
    void SetPickMode(int value) { m_pickMode = value; }

    int GetReserved() const { return m_reserved; }
    int GetCompoundHoles() const { return m_compoundHoles; }
    int GetGenericHoles() const { return m_genericHoles; }
    int GetPockets() const { return m_pockets; }
    int GetFilletedPockets() const { return m_filletedPockets; }
    int GetGenericMilling() const { return m_genericMilling; }
    int GetSimilarFeatures() const { return m_similarFeatures; }
    int GetPickMode() const { return m_pickMode; }

private:
    int m_reserved = 0;
    int m_compoundHoles = 0;
    int m_genericHoles = 0;
    int m_pockets = 0;
    int m_filletedPockets = 0;
    int m_genericMilling = 0;
    int m_similarFeatures = 0;
    int m_pickMode = 1;
};

class CYMLocalSelectionDlg : public CDialog {
public:
    enum { IDD = 205 };

    explicit CYMLocalSelectionDlg(CWnd* parent = nullptr);
    ~CYMLocalSelectionDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnGenericMilling();
    // The families and mode chosen; reserved and similar features stay 0.
    void GetSelection(CYMLocalSelection& selection) const;

    int m_compoundHoles = 1;
    int m_genericHoles = 1;
    int m_pockets = 1;
    int m_filletedPockets = 1;
    int m_genericMilling = 1;
    int m_mode = 1;
    CButton m_genericMillingBox;

protected:
    void OnFacePick() { m_mode = 0; }
    void OnSmartFacePick() { m_mode = 1; }
    void OnIncludeNeighbours() { m_mode = 2; }
    void OnSingleLevel() { m_mode = 3; }
    void OnMultiLevel() { m_mode = 4; }
    DECLARE_MESSAGE_MAP()

private:
    CYMToolTip m_tooltip;
};
