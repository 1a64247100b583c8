// The document of one opened part file: its scene, the selection set of its view, the add-on's
// document object that reads the file, the drawing modes, and the frame that shows it (tree pane,
// "Parameter"/"Value" pane and the 3-D view).
#pragma once

#include <memory>
#include <string>

#include "afx/afxcmn.h"
#include "afx/afxwin.h"
#include "host/CKIVUSelection.h"
#include "interfaces/IKIVUDoc.h"

class CKIVUView;
class IKIVUAddOn;
class IKIVUApp;
class IKIVUInterface;
class kvuScene;
class QWidget;

class CKIVUDoc : public IKIVUDoc {
public:
    explicit CKIVUDoc(IKIVUApp* app);
    ~CKIVUDoc() override;

    IKIVUAddOnDoc* GetAddOnDoc() override { return m_addOnDoc; }
    IKIVUScene* GetScene() override;
    CTreeView* GetTreeView() override { return m_hasPanes ? &m_tree : nullptr; }
    CListView* GetPanelView() override { return m_hasPanes ? &m_panel : nullptr; }
    CListView* GetLogView() override { return nullptr; }
    void ShowLogPane(int) override {}
    const CString* GetTitle() override { return &m_title; }
    const CString* GetPathName() override { return &m_path; }

    // Builds the frame's panes and view under the parent (with the side panes when asked).
    QWidget* CreateFrame(QWidget* parent, bool sidePanes);
    // Adds the light, asks the add-on for its document and has it read the file; false on failure
    // (the caller closes the document then).
    bool Open(const std::string& path, IKIVUAddOn* addOn);
    // Releases the add-on's document and the scene.
    void Close();

    kvuScene* Scene() const { return m_scene.get(); }
    IKIVUInterface* Session() const { return m_session; }
    CKIVUSelection& Selection() { return m_selection; }
    CKIVUView* View() const { return m_view; }
    QWidget* Frame() const { return m_frame; }

    int m_solidMode = 3;
    int m_auxMode = 3;

private:
    IKIVUApp* m_app;
    std::unique_ptr<kvuScene> m_scene;
    IKIVUAddOnDoc* m_addOnDoc = nullptr;
    IKIVUInterface* m_session = nullptr;
    CKIVUSelection m_selection;
    CTreeView m_tree;
    CListView m_panel;
    CString m_title;
    CString m_path;
    bool m_hasPanes = false;
    CKIVUView* m_view = nullptr;
    QWidget* m_frame = nullptr;
};
