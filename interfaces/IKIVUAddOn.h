// The add-on application as the host sees it. It is a command target, so that the host can route
// the add-on's command range to it. Operations that an add-on does not override answer 1 for
// HasSidePanes and 0 otherwise.
#pragma once

#include "afx/afx.h"
#include "afx/afxwin.h"

class IKIVUAddOnDoc;

class IKIVUAddOn : public CCmdTarget {
public:
    ~IKIVUAddOn() override {}

    // Nonzero: the document frames get the tree pane and the "Parameter"/"Value" pane.
    virtual int HasSidePanes() { return 1; }
    // Nonzero: a log pane is added below the 3-D view.
    virtual int HasLogPane() { return 0; }
    // Fills the filter of the host's open dialog and returns the same string.
    virtual CString& GetFileFilter(CString& filter) = 0;
    // Stores a non-empty title and answers TRUE; an empty one is refused.
    virtual BOOL SetTitle(CString title) = 0;
    virtual CString GetAddOnTitle() = 0;
    // Menus loaded from the add-on's resources; the host owns them.
    virtual HMENU GetMainMenu() { return nullptr; }
    virtual HMENU GetChildMenu() { return nullptr; }
    virtual BOOL LoadExtraToolBar(CToolBar*, int) { return FALSE; }
    virtual BOOL LoadToolBar(CToolBar*) { return FALSE; }
    // A new add-on document, not yet bound to a file.
    virtual IKIVUAddOnDoc* CreateAddOnDoc() { return nullptr; }
    // Draws a preview of the file into the rectangle of the device (size limit in megabytes, 0 for
    // none); also called with no path and no device when the open dialog opens.
    virtual BOOL DrawPreview(const char*, CDC*, const RECT*, int) { return FALSE; }
    virtual BOOL ShowAbout() { return FALSE; }
    virtual int OnFeatureView() { return 0; }
    virtual int OnUpdatedView() { return 0; }
    virtual int GetViewMenuMode() { return 0; }
    virtual int GetToolBarMode() { return 0; }

protected:
    IKIVUAddOn() = default;
};
