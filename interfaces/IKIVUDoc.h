// A host document: the add-on's document object, the scene and the panes of its frame.
#pragma once

#include "afx/afx.h"
#include "afx/afxwin.h"

class IKIVUAddOnDoc;
class IKIVUScene;

class IKIVUDoc {
public:
    virtual ~IKIVUDoc() {}

    virtual IKIVUAddOnDoc* GetAddOnDoc() = 0;
    // Null after the document was closed.
    virtual IKIVUScene* GetScene() = 0;
    // The tree pane and the "Parameter"/"Value" pane of the document's frame; null without side panes.
    virtual CTreeView* GetTreeView() = 0;
    virtual CListView* GetPanelView() = 0;
    // The log pane; null when the frame has none.
    virtual CListView* GetLogView() = 0;
    virtual void ShowLogPane(int show) = 0;
    // The file's name without its folder, and its full path.
    virtual const CString* GetTitle() = 0;
    virtual const CString* GetPathName() = 0;
    // Shows the document's child frame maximised; 0 when the document has no frame.
    virtual int MaximizeFrame() = 0;
    // The display state the add-on keeps on the document (0 until it sets one); the host only
    // stores it.
    virtual void SetDisplayState(int state) = 0;
    virtual int GetDisplayState() = 0;
};
