// The panes of a document's child frame beside the 3-D view: the model tree (CKIVUAuxView), the
// "Parameter"/"Value" list (CKIVUPanelView) and the log (CKIVULogView). The host creates and styles
// them; the add-on fills them. The tree forwards the user's selection changes and context-menu
// requests to the active add-on document.
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <functional>

#include "afx/afxcmn.h"

class IKIVUApp;
class QTreeWidget;

class CKIVUAuxView : public CTreeView {
public:
    // Commands the tree pane does not handle go to this handler (the 3-D view of the same frame).
    using CommandForward = std::function<bool(UINT)>;

    CKIVUAuxView() = default;
    using CTreeView::Create;
    // Makes the tree widget under the parent with the host's look and event handling.
    QWidget* Create(QWidget* parent, IKIVUApp* app);
    void SetCommandForward(CommandForward forward) { m_forward = std::move(forward); }

    // The right button or a context-menu request at a point of the tree widget: on an item's icon or
    // label it selects the item, tells the add-on and shows the add-on's tree menu; false (nothing
    // done) elsewhere.
    bool ContextMenuAt(const QPoint& local);
    // The space bar or the Applications key: the menu of the current item.
    bool KeyMenu();
    // Copy: the pane's picture (width rounded down to a multiple of 4) on the clipboard.
    QImage CopyToClipboard();
    // Sets the pane's background (red in the low byte).
    void SetBackground(unsigned colour);
    // The tree background colour command: the colour chooser, then the shared colour and this pane.
    void ChooseBackground();
    // The pane's commands (Copy, the tree colour); others go to the forward handler; the base
    // form beside it takes the controls' notifications.
    using CTreeView::OnCommand;
    bool OnCommand(UINT id);
    QTreeWidget* Tree() const;

private:
    void ShowTreeMenu(HTREEITEM item, const QPoint& screen);

    IKIVUApp* m_app = nullptr;
    CommandForward m_forward;
};

class CKIVUPanelView : public CListView {
public:
    using CListView::Create;
    // Makes the list with its two columns, the button-face background and its font.
    QWidget* Create(QWidget* parent);
};

class CKIVULogView : public CListView {
public:
    using CListView::Create;
    QWidget* Create(QWidget* parent);
    // Appends to the log text and shows it, the last lines in sight.
    void Append(const CString& text);
    void Clear();
    const std::string& LogText() const { return m_log; }

private:
    void Show();
    std::string m_log;
};
