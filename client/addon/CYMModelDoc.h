// The add-on document of one opened file behind IKIVUAddOnDoc: reads the part file through a kernel
// session object of its own, makes one part document per body, keeps them in a map from body tag to
// part, builds the model's tree and hands commands, tree selections, menus, picks and view modes to
// its active part.
#pragma once

#include "afx/afxcmn.h"
#include "afx/afxcoll.h"
#include "interfaces/IKIVUAddOnDoc.h"

class CYMDoc;
class IKIVUInterface;

class CYMModelDoc : public IKIVUAddOnDoc {
public:
    CYMModelDoc();
    ~CYMModelDoc() override;
    CYMModelDoc(const CYMModelDoc&) = delete;
    CYMModelDoc& operator=(const CYMModelDoc&) = delete;

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    BOOL ReadModel(const char* path, IKIVUInterface** session) override;
    void CloseModel() override;
    BOOL BuildModelTree() override;
    void OnTreeSelChanged(HTREEITEM newItem, HTREEITEM oldItem) override;
    int FillTreeMenu(CMenu* menu, HTREEITEM item) override;
    int FillViewMenu(CMenu* menu) override;
    void OnViewPick() override;
    void SetViewMode(int mode) override;

    // Resets the active part's results and builds the tree again.
    void RebuildModelTree();

    CYMDoc* GetActivePartDoc() const { return m_pActivePart; }
    // Makes one of the model's parts the active one (the one commands go to).
    void SetActivePartDoc(CYMDoc* part) { m_pActivePart = part; }
    // The part of the model's i-th body in the order of the file; null outside the range.
    CYMDoc* GetPartAt(int i) const;
    CYMDoc* m_pBlankPart = nullptr;
    CYMDoc* m_pMcVolumePart = nullptr;
    int GetPartCount() const { return m_nParts; }
    HTREEITEM GetRootItem() const { return m_hRoot; }
    // The parts in the map's iteration order.
    void GetParts(CList<CYMDoc*, CYMDoc*>& parts) const;
    // TRUE while a recognition run of one of its parts is inside the library.
    BOOL IsBusy() const;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // The item directly under the model root that holds the item, or null for the root itself.
    HTREEITEM FindPartItem(CTreeCtrl& tree, HTREEITEM item) const;
    void DeleteParts();

    int m_nParts = 0;
    CYMDoc* m_pActivePart = nullptr;
    IKIVUInterface* m_pKernel = nullptr;
    CImageList* m_pImages = nullptr;
    CMap<int, int, CYMDoc*, CYMDoc*> m_parts;
    int* m_pBodies = nullptr;
    HTREEITEM m_hRoot = nullptr;
    BOOL m_bClosePending = FALSE;
};
