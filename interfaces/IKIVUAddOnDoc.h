// The add-on's document of one opened file as the host sees it; a command target, so that the host
// can route commands to it.
#pragma once

#include "afx/afx.h"
#include "afx/afxwin.h"

class IKIVUInterface;

class IKIVUAddOnDoc : public CCmdTarget {
public:
    ~IKIVUAddOnDoc() override {}

    // Reads the file into the host's active scene and writes the kernel session object it used to
    // the given address; nonzero on success.
    virtual BOOL ReadModel(const char* path, IKIVUInterface** session) = 0;
    // Releases everything the document holds and deletes it; the pointer is invalid afterwards.
    virtual void CloseModel() = 0;
    virtual BOOL BuildModelTree() { return 1; }
    virtual void OnTreeSelChanged(HTREEITEM, HTREEITEM) {}
    virtual int FillTreeMenu(CMenu*, HTREEITEM) { return 0; }
    virtual int FillViewMenu(CMenu*) { return 0; }
    // Called after every pick in the 3-D view, before it redraws.
    virtual void OnViewPick() = 0;
    virtual void SetViewMode(int) {}

protected:
    IKIVUAddOnDoc() = default;
};
