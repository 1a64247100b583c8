// The document of one opened part file: its scene, the selection set of its view, the add-on's
// document object that reads the file, the drawing modes, and the frame that shows it (tree pane,
// "Parameter"/"Value" pane and the 3-D view).
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "afx/afxcmn.h"
#include "afx/afxwin.h"
#include "host/CKIVUPanes.h"
#include "host/CKIVUSelection.h"
#include "host/CKIVUView.h"
#include "interfaces/IKIVUDoc.h"

class CChildFrame;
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
    CListView* GetLogView() override { return m_hasLog ? &m_log : nullptr; }
    // Only with a log pane: its rows on the frame and the main window's third add-on tool bar.
    void ShowLogPane(int show) override;
    const CString* GetTitle() override { return &m_title; }
    const CString* GetPathName() override { return &m_path; }
    int MaximizeFrame() override;
    void SetDisplayState(int state) override { m_displayState = state; }
    int GetDisplayState() override { return m_displayState; }

    // Builds the frame's panes and view under the parent (with the side panes when asked, and the
    // log pane below the view when asked as well).
    CChildFrame* CreateFrame(QWidget* parent, bool sidePanes, bool logPane = false);
    // Adds the light, asks the add-on for its document and has it read the file; false on failure
    // (the caller closes the document then).
    bool Open(const std::string& path, IKIVUAddOn* addOn);
    // Releases the add-on's document and the scene.
    void Close();
    // True while the file is being read and faceted: the view shows its background only.
    bool IsOpening() const { return m_opening; }
    void SetOpening(bool opening) { m_opening = opening; }

    kvuScene* Scene() const { return m_scene.get(); }
    IKIVUInterface* Session() const { return m_session; }
    CKIVUSelection& Selection() { return m_selection; }
    CKIVUView* View() const { return m_view.data(); }
    CChildFrame* Frame() const { return m_frame; }
    CKIVUAuxView* TreePane() { return m_hasPanes ? &m_tree : nullptr; }
    CKIVULogView* LogPane() { return m_hasLog ? &m_log : nullptr; }
    // Called by ShowLogPane with the flag (the application shows or hides the tool bar).
    std::function<void(bool)> m_onShowLogPane;

    int m_solidMode = 3;
    int m_auxMode = 3;

private:
    IKIVUApp* m_app;
    std::unique_ptr<kvuScene> m_scene;
    IKIVUAddOnDoc* m_addOnDoc = nullptr;
    IKIVUInterface* m_session = nullptr;
    CKIVUSelection m_selection;
    CKIVUAuxView m_tree;
    CKIVUPanelView m_panel;
    CKIVULogView m_log;
    CString m_title;
    CString m_path;
    bool m_hasPanes = false;
    bool m_opening = false;
    bool m_hasLog = false;
    int m_displayState = 0;
    // Null once the frame deleted the view.
    QPointer<CKIVUView> m_view;
    CChildFrame* m_frame = nullptr;
};
