// The child window of one document: the 3-D view beside the tree pane over the "Parameter"/"Value"
// pane, and, when the add-on asks for it, the log pane below the view. Without side panes the view
// fills the frame.
#pragma once

#include <QSplitter>
#include <QWidget>

class CKIVUAuxView;
class CKIVUDoc;
class CKIVULogView;
class CKIVUPanelView;
class CKIVUView;
class IKIVUApp;

// A splitter drawn in button-face colours.
class CMySplitterWnd : public QSplitter {
public:
    explicit CMySplitterWnd(Qt::Orientation orientation, QWidget* parent = nullptr);
};

class CChildFrame : public QWidget {
public:
    // Builds the panes: the tree and list panes when sidePanes, the log pane when logPane too.
    CChildFrame(CKIVUDoc* doc, IKIVUApp* app, bool sidePanes, bool logPane, CKIVUAuxView* tree,
                CKIVUPanelView* panel, CKIVULogView* log, QWidget* parent = nullptr);

    CKIVUView* View() const { return m_view; }
    CKIVUAuxView* TreePane() const { return m_tree; }
    CKIVUPanelView* PanelPane() const { return m_panel; }
    CKIVULogView* LogPane() const { return m_log; }
    QSplitter* OuterSplitter() const { return m_outer; }
    QSplitter* LeftSplitter() const { return m_left; }
    QSplitter* RightSplitter() const { return m_right; }
    // The rows of the right-hand splitter: 425 and 375 pixels (shown) or 600 and 200.
    void ShowLogRows(bool show);

private:
    CMySplitterWnd* m_outer = nullptr;
    CMySplitterWnd* m_left = nullptr;
    CMySplitterWnd* m_right = nullptr;
    CKIVUView* m_view = nullptr;
    CKIVUAuxView* m_tree = nullptr;
    CKIVULogView* m_log = nullptr;
    CKIVUPanelView* m_panel = nullptr;
};
