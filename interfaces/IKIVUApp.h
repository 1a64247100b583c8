// The host application as the add-on sees it: documents, views and scenes, commands, the status bar,
// the progress bar and the message bar.
#pragma once

#include "afx/afx.h"

class IKIVUAddOnDoc;
class IKIVUDoc;
class IKIVUScene;
class IKIVUView;

class IKIVUApp {
public:
    virtual ~IKIVUApp() {}

    // The active child frame's view and document; null when there is none.
    virtual IKIVUView* GetActiveView() = 0;
    virtual IKIVUDoc* GetActiveDoc() = 0;
    // Appends every open document's IKIVUDoc at the list's tail; the list's count afterwards.
    virtual int GetAllDocs(CPtrList& documents) = 0;
    virtual IKIVUScene* GetActiveScene() = 0;
    virtual IKIVUAddOnDoc* GetActiveAddOnDoc() = 0;
    virtual IKIVUAddOnDoc* GetFirstAddOnDoc() = 0;
    virtual IKIVUAddOnDoc* GetLastAddOnDoc() = 0;
    virtual IKIVUDoc* GetFirstDoc() = 0;
    virtual IKIVUDoc* GetLastDoc() = 0;
    // Opens the file as a new document; null when it cannot be opened.
    virtual IKIVUDoc* OpenFile(const char* path) = 0;
    virtual void ActivateDoc(IKIVUDoc* document) = 0;
    // Routes the command as a menu command; nonzero when it was handled.
    virtual BOOL SendCommand(UINT id) = 0;
    // Mode 1: range 0..range with the step, position 0, bar shown; mode 2: one step; mode 0: hidden.
    virtual BOOL SetProgress(int mode, int range, int step) = 0;
    virtual BOOL SetStatusText(const CString& text, int pane) = 0;
    virtual BOOL SetStatusText(const char* text, int pane) = 0;
    // 0 ready, -1 busy, -2 hint, -3 error; a positive code is a bitmap resource number.
    virtual void SetMessageIcon(int icon) = 0;
    // Shows the text in the message bar; the int is not used.
    virtual int SetMessage(const CString& text, int unused) = 0;
    virtual int SetMessage(const char* text, int unused) = 0;
};
