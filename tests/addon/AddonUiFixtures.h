// Shared set-up of the option page and dialog tests: the offscreen widget application, the add-on's
// dialog resources under a test module, a recorder of message boxes, and planar and curved faces.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "afx/afxarray.h"
#include "afx/afxwin.h"

namespace uitest {

// The widget application on the offscreen platform, made once.
void EnsureApplication();
// Registers the add-on's dialog resources once and makes their module the resource handle.
void EnsureResources();

// Records every message box while alive and answers IDOK.
class MessageBoxes {
public:
    MessageBoxes();
    ~MessageBoxes();
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;
    const std::vector<std::string>& Texts() const { return m_texts; }
    void Clear() { m_texts.clear(); }

private:
    static int Record(const char* text, UINT type);
    std::vector<std::string> m_texts;
    AfxMessageBoxHook m_previous;
};

// Faces of small bodies made in the kernel session (started on first use).
struct Faces {
    int top;        // planar, outward normal +z
    int side;       // planar, outward normal +x
    int cylinder;   // not planar
    int inverted;   // planar face of a sheet whose normals point towards the sheet's middle
};
const Faces& TestFaces();

void Tags(CUIntArray& array, std::initializer_list<int> tags);

}  // namespace uitest

#include "TestHost.h"

namespace uitest {

// A host with one open document (scene, view, tree and list panes) and no add-on loaded; while
// alive it is the host the add-on's dialogs and presenters see.
class UiHost : public IKIVUApp {
public:
    UiHost();
    ~UiHost() override;
    IKIVUView* GetActiveView() override { return &m_doc.m_view; }
    IKIVUDoc* GetActiveDoc() override { return &m_doc; }
    int GetAllDocs(CPtrList&) override { return 1; }
    IKIVUScene* GetActiveScene() override { return m_doc.GetScene(); }
    IKIVUAddOnDoc* GetActiveAddOnDoc() override { return nullptr; }
    IKIVUAddOnDoc* GetFirstAddOnDoc() override { return nullptr; }
    IKIVUAddOnDoc* GetLastAddOnDoc() override { return nullptr; }
    IKIVUDoc* GetFirstDoc() override { return &m_doc; }
    IKIVUDoc* GetLastDoc() override { return &m_doc; }
    IKIVUDoc* OpenFile(const char*) override { return nullptr; }
    void ActivateDoc(IKIVUDoc*) override {}
    BOOL SendCommand(UINT) override { return FALSE; }
    BOOL SetProgress(int, int, int) override { return TRUE; }
    BOOL SetStatusText(const CString&, int) override { return TRUE; }
    BOOL SetStatusText(const char*, int) override { return TRUE; }
    void SetMessageIcon(int) override {}
    int SetMessage(const CString&, int) override { return 1; }
    int SetMessage(const char*, int) override { return 1; }

    kivu::test::TestScene& Scene() { return *m_doc.m_scene; }
    CTreeCtrl& Tree() { return m_doc.m_tree.GetTreeCtrl(); }
    // Selects the entities in the view, in order.
    void Select(std::initializer_list<IKIVUEnt*> entities);

    kivu::test::TestDoc m_doc;
};

}  // namespace uitest
