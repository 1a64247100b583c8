/*
 * Runs the tree, parameter and log panes of a document window. Mouse and key events of the tree
 * pass through PaneTreeFilter to CKIVUAuxView, which tells the active add-on document about the
 * selection, lets it fill a menu and sends the chosen command to the application. The pane handles
 * copying and the background colour itself in OnCommand and forwards other commands. The log pane
 * keeps its whole text in m_log and rebuilds its rows from it. The widgets come from CreateView,
 * so the Create methods must run before the panes can show anything.
 */
#include "host/CKIVUPanes.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTreeWidget>

#include "host/CKIVUData.h"
#include "interfaces/IKIVUAddOnDoc.h"
#include "interfaces/IKIVUApp.h"

namespace {

constexpr UINT kPaneCopy = 57634;
constexpr UINT kPaneTreeColour = 32973;

// Red is in the low byte, the reverse of Qt's own packed form: 0x0000FF80 gives red 128, green
// 255, blue 0.
QColor PaneColorOf(unsigned value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// Hands the tree widget's right-button presses, context-menu requests and menu keys to the pane.
class PaneTreeFilter : public QObject {
public:
    PaneTreeFilter(CKIVUAuxView* pane, QObject* parent) : QObject(parent), m_pane(pane) {}

protected:
    // Mouse presses arrive at the tree's viewport and keys at the tree itself, hence the two
    // comparisons. Returning true stops the event; false lets the tree handle it as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* tree = m_pane->Tree();
        if (!tree)
            return false;
        if (watched == tree->viewport() && event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton)
                return m_pane->ContextMenuAt(mouse->position().toPoint());
        }
        if (watched == tree && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Menu)
                return m_pane->KeyMenu();
            if (key->matches(QKeySequence::Copy)) {
                m_pane->OnCommand(kPaneCopy);
                return true;
            }
        }
        return false;
    }

private:
    CKIVUAuxView* m_pane;
};

} // namespace

// GetTreeCtrl is not const, so the cast lets const callers use it. The result can be null, and
// callers test for it.
QTreeWidget* CKIVUAuxView::Tree() const {
    return const_cast<CKIVUAuxView*>(this)->GetTreeCtrl().GetTreeWidget();
}

QWidget* CKIVUAuxView::Create(QWidget* parent, IKIVUApp* app) {
    m_app = app;
    QWidget* widget = CreateView(parent);
    QTreeWidget* tree = Tree();
    if (!tree)
        return widget;
    // Buttons, lines, lines at the root and the selection shown always.
    tree->setRootIsDecorated(true);
    tree->setItemsExpandable(true);
    tree->setFrameShape(QFrame::StyledPanel);
    // With this policy Qt delivers right-button presses as ordinary mouse events and raises no
    // context menu of its own, which leaves the menu to the filter.
    tree->setContextMenuPolicy(Qt::PreventContextMenu);
    // The tree is the filter's parent, so the filter is deleted with it.
    auto* filter = new PaneTreeFilter(this, tree);
    tree->installEventFilter(filter);
    tree->viewport()->installEventFilter(filter);
    SetBackground(KivuTreeColor());
    return widget;
}

void CKIVUAuxView::SetBackground(unsigned colour) {
    if (QTreeWidget* tree = Tree()) {
        QPalette palette = tree->palette();
        palette.setColor(QPalette::Base, PaneColorOf(colour));
        tree->setPalette(palette);
        tree->viewport()->update();
    }
}

bool CKIVUAuxView::ContextMenuAt(const QPoint& local) {
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* item = tree ? tree->itemAt(local) : nullptr;
    if (!item)
        return false;
    // Only the icon and the label count: the indent and the row beyond the label do not.
    const QRect cell = tree->visualItemRect(item);
    // Distances are in viewport pixels. With an indent of 40, a 16-pixel icon (20 with its gap)
    // and a text 60 wide (68 with its margin), a press counts from x = 40 to x = 128. Outside that
    // range the method returns false and the tree gets the press.
    const int indent = tree->visualRect(tree->indexFromItem(item)).left();
    const int icon = item->icon(0).isNull() ? 0 : tree->iconSize().width() + 4;
    const int label = tree->fontMetrics().horizontalAdvance(item->text(0)) + 8;
    if (local.x() < indent || local.x() > indent + icon + label || !cell.contains(local))
        return false;
    CTreeCtrl& ctrl = GetTreeCtrl();
    // The old selection is read before SelectItem replaces it, because the add-on is told both
    // items. It hears of the change before the menu is filled, so the menu can match the new
    // selection.
    const HTREEITEM before = ctrl.GetSelectedItem();
    const HTREEITEM hit = CTreeCtrl::FromQItem(item);
    ctrl.SelectItem(hit);
    if (IKIVUAddOnDoc* doc = m_app ? m_app->GetActiveAddOnDoc() : nullptr)
        doc->OnTreeSelChanged(hit, before);
    ShowTreeMenu(hit, tree->viewport()->mapToGlobal(local));
    return true;
}

bool CKIVUAuxView::KeyMenu() {
    QTreeWidget* tree = Tree();
    if (!tree)
        return false;
    CTreeCtrl& ctrl = GetTreeCtrl();
    const HTREEITEM current = ctrl.GetSelectedItem();
    // The selection does not change here, so the same item is passed as new and old.
    if (IKIVUAddOnDoc* doc = m_app ? m_app->GetActiveAddOnDoc() : nullptr)
        doc->OnTreeSelChanged(current, current);
    // Without a current item the rectangle stays null, with right and bottom at -1, and the menu
    // opens at the tree's upper left corner.
    QRect text;
    if (QTreeWidgetItem* item = CTreeCtrl::ToQItem(current))
        text = tree->visualItemRect(item);
    const QPoint origin = tree->mapToGlobal(QPoint(0, 0));
    ShowTreeMenu(current, origin + QPoint(text.right(), text.bottom()));
    return true;
}

void CKIVUAuxView::ShowTreeMenu(HTREEITEM item, const QPoint& screen) {
    IKIVUAddOnDoc* doc = m_app ? m_app->GetActiveAddOnDoc() : nullptr;
    if (!doc)
        return;
    CMenu menu;
    menu.CreatePopupMenu();
    doc->FillTreeMenu(&menu, item);
    // TPM_RETURNCMD makes the call return the chosen command's id, or 0 when the menu is
    // dismissed. The menu is destroyed before the command is sent, so it no longer exists while
    // the command runs.
    const UINT chosen = static_cast<UINT>(
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x(), screen.y(), nullptr));
    menu.DestroyMenu();
    if (chosen != 0)
        m_app->SendCommand(chosen);
}

QImage CKIVUAuxView::CopyToClipboard() {
    QTreeWidget* tree = Tree();
    if (!tree)
        return QImage();
    // Integer division rounds the width down to a multiple of four: 203 pixels become 200, cutting
    // up to three columns at the right.
    const int width = tree->width() / 4 * 4;
    const QImage picture = tree->grab(QRect(0, 0, width, tree->height())).toImage();
    if (QClipboard* clipboard = QApplication::clipboard())
        clipboard->setImage(picture);
    if (m_app)
        m_app->SetMessage("Copied Tree Window!", 0);
    return picture;
}

void CKIVUAuxView::ChooseBackground() {
    const QColor chosen = QColorDialog::getColor(PaneColorOf(KivuTreeColor()), Tree(), "Color");
    // A cancelled dialog returns an invalid colour, and the old background stays.
    if (!chosen.isValid())
        return;
    // The choice goes into the shared tree colour, which CKIVUData::Serialize writes, so it is
    // kept by the next save.
    KivuTreeColor() = static_cast<std::uint32_t>(chosen.red()) | static_cast<std::uint32_t>(chosen.green()) << 8 |
                      static_cast<std::uint32_t>(chosen.blue()) << 16;
    SetBackground(KivuTreeColor());
    if (QTreeWidget* tree = Tree())
        tree->repaint();
}

bool CKIVUAuxView::OnCommand(UINT id) {
    switch (id) {
    case kPaneCopy:
        CopyToClipboard();
        return true;
    case kPaneTreeColour:
        ChooseBackground();
        return true;
    default:
        // The result tells the caller whether the command was handled; with no forwarder set, an
        // unknown id gives false.
        return m_forward ? m_forward(id) : false;
    }
}

QWidget* CKIVUPanelView::Create(QWidget* parent) {
    QWidget* widget = CreateView(parent);
    CListCtrl& list = GetListCtrl();
    QTableWidget* table = list.GetTableWidget();
    if (!table)
        return widget;
    QPalette palette = table->palette();
    const QColor face = palette.color(QPalette::Button);
    // Both row colours take the button colour, so the table blends into the window face and
    // alternate rows look alike.
    palette.setColor(QPalette::Base, face);
    palette.setColor(QPalette::AlternateBase, face);
    table->setPalette(palette);
    QFont font("MS Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    table->setFont(font);
    table->setShowGrid(false);
    table->horizontalHeader()->setStretchLastSection(true);
    list.InsertColumn(0, "Parameter", LVCFMT_LEFT, 80);
    list.InsertColumn(1, "Value", LVCFMT_LEFT, 110);
    return widget;
}

QWidget* CKIVULogView::Create(QWidget* parent) {
    QWidget* widget = CreateView(parent);
    QTableWidget* table = GetListCtrl().GetTableWidget();
    if (!table)
        return widget;
    QFont font("Times");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(16);
    table->setFont(font);
    table->setShowGrid(false);
    table->horizontalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // Show puts its items into column 0 and only adds rows, so the column has to exist beforehand.
    table->setColumnCount(1);
    return widget;
}

// No line break is added: "a" followed by "b" shows as one row "ab". A caller that wants a new row
// must end its text with a newline.
void CKIVULogView::Append(const CString& text) {
    m_log += text.Str();
    Show();
}

void CKIVULogView::Clear() {
    m_log.clear();
    Show();
}

void CKIVULogView::Show() {
    QTableWidget* table = GetListCtrl().GetTableWidget();
    if (!table)
        return;
    table->setWindowTitle(QString::fromStdString(m_log));
    // The log text shows one line a row, the last lines kept in sight.
    const QStringList lines = QString::fromStdString(m_log).split('\n');
    // All rows are built afresh on each call, so the work grows with the length of the whole log.
    table->setRowCount(0);
    for (const QString& line : lines) {
        // Only the empty piece after a final newline is dropped: "a\nb\n" gives two rows, while
        // the blank line in "a\n\nb" keeps its row. Comparing addresses picks out the last element
        // itself, not just an equal string.
        if (line.isEmpty() && &line == &lines.back())
            break;
        const int row = table->rowCount();
        table->insertRow(row);
        table->setItem(row, 0, new QTableWidgetItem(QString(line).remove('\r')));
    }
    // The 16 matches the font's pixel size set in Create and serves as the row height. A viewport
    // 100 high counts as 6 rows, so a seventh triggers the scroll; the minimum of 1 covers a
    // viewport with hardly any height.
    const int visible = std::max(1, table->viewport()->height() / 16);
    if (table->rowCount() - visible > 0)
        table->scrollToItem(table->item(table->rowCount() - 1, 0));
}
