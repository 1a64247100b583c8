/*
 * Lays out one document window in the constructor by nesting splitters: an outer one for left and
 * right, a left one for the two side panes and, with a log, a right one for view over log. Qt's
 * parent chain owns the splitters and the view, while of the pane objects passed in only the
 * pointers are kept. Members of parts that were not built stay null.
 */
#include "host/CChildFrame.h"

#include <QVBoxLayout>

#include "host/CKIVUPanes.h"
#include "host/CKIVUView.h"

CMySplitterWnd::CMySplitterWnd(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {
    // Keeps a pane from being dragged down to nothing; it stops at its minimum size.
    setChildrenCollapsible(false);
    setHandleWidth(6);
    setStyleSheet("QSplitter::handle { background-color: palette(button); border: 1px solid palette(mid); }");
}

CChildFrame::CChildFrame(CKIVUDoc* doc, IKIVUApp* app, bool sidePanes, bool logPane, CKIVUAuxView* tree,
                         CKIVUPanelView* panel, CKIVULogView* log, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!sidePanes) {
        m_view = new CKIVUView(doc, app, this);
        layout->addWidget(m_view);
        // Returns before tree, panel and log are touched, so they may be null without side panes.
        return;
    }
    m_outer = new CMySplitterWnd(Qt::Horizontal, this);
    layout->addWidget(m_outer);
    m_left = new CMySplitterWnd(Qt::Vertical, m_outer);
    m_tree = tree;
    m_panel = panel;
    // Create may give no widget; the pane is then left out of the splitter.
    if (QWidget* t = tree->Create(m_left, app)) {
        t->setMinimumHeight(100);
        m_left->addWidget(t);
    }
    if (QWidget* p = panel->Create(m_left)) {
        p->setMinimumHeight(100);
        m_left->addWidget(p);
    }
    m_left->setMinimumWidth(50);
    m_outer->addWidget(m_left);
    if (logPane) {
        m_right = new CMySplitterWnd(Qt::Vertical, m_outer);
        m_view = new CKIVUView(doc, app, m_right);
        m_right->addWidget(m_view);
        m_log = log;
        if (QWidget* l = log->Create(m_right)) {
            l->setMinimumHeight(100);
            m_right->addWidget(l);
        }
        m_right->setMinimumWidth(300);
        m_outer->addWidget(m_right);
        m_right->setSizes({600, 200});
    } else {
        m_view = new CKIVUView(doc, app, m_outer);
        m_view->setMinimumWidth(300);
        m_outer->addWidget(m_view);
    }
    m_view->setMinimumHeight(100);
    m_left->setSizes({425, 375});
    // QSplitter treats the sizes as proportions of the room it has, so a frame 1800 wide starts at
    // about 340 and 1460. The stretch factors then give extra width to the view's side.
    m_outer->setSizes({170, 730});
    m_outer->setStretchFactor(0, 0);
    m_outer->setStretchFactor(1, 1);
    // Commands the tree pane does not handle go to the view of the same frame.
    tree->SetCommandForward([this](UINT id) { return m_view && m_view->OnCommand(id); });
}

void CChildFrame::ShowLogRows(bool show) {
    // Without a log pane there is no right-hand splitter to divide.
    if (!m_right)
        return;
    if (show)
        m_right->setSizes({425, 375});
    else
        m_right->setSizes({600, 200});
}
