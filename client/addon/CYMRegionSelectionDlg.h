// Turn regions in the add-on: the tree entries and "Parameter"/"Value" rows of regions and their
// profiles, and the modal dialog in which the user picks regions and sets their type.
#pragma once

#include <vector>

#include "addon/CDisplay.h"
#include "afx/afxcmn.h"
#include "afx/afxctrls.h"

class IKIVUEnt;
class TqvRegionInfo;

class CYMRegionModule {
public:
    // "Region N" under the parent item, its group holding the region's faces; nothing for null.
    // The group made, or null.
    IKIVUEnt* AddRegionNode(TqvRegionInfo* region, HTREEITEM parent, int number);
    // "Profile N" under the item of the region (the child of "Regions" whose group holds the
    // record, else member N-1 of the "Regions" item's group), with one wire body per profile
    // segment. The group made, or null.
    IKIVUEnt* AddProfileNode(TqvRegionInfo* region, HTREEITEM regions, int number);
    CDisplay GetRegionDisplay(CDisplay display, TqvRegionInfo* region);
    CDisplay GetProfileDisplay(CDisplay display, TqvRegionInfo* region);
};

class CYMRegionSelectionDlg : public CDialog {
public:
    enum { IDD = 226 };

    explicit CYMRegionSelectionDlg(CWnd* parent = nullptr);
    ~CYMRegionSelectionDlg() override;

    // Appends the records to the recognised regions; their number afterwards.
    int SetRegions(const std::vector<TqvRegionInfo*>& regions);
    // Appends the selected records, in the order they were added; their number.
    int GetSelectedRegions(std::vector<TqvRegionInfo*>& regions) const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

    // Reads the region number from the tree's selected item and highlights that region.
    void ShowCurrentRegion();
    void OnAddRegion();
    void OnRemoveRegion();
    void OnSelectedDblClk();
    void OnSetRegionType();

    int m_currentRegion = -1;
    int m_regionType = 2;
    CTreeCtrl m_tree;
    CListBox m_selectedList;

protected:
    DECLARE_MESSAGE_MAP()

private:
    bool CurrentRegionIsValid() const;

    std::vector<TqvRegionInfo*> m_recognized;
    std::vector<TqvRegionInfo*> m_selected;
};
