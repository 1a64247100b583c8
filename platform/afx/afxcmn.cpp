#include "afx/afxcmn.h"

#include <QHeaderView>
#include <QIcon>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>

#include <functional>

namespace {
constexpr int kTreeDataRole = Qt::UserRole;
constexpr int kTreeImageRole = Qt::UserRole + 1;
constexpr int kTreeSelectedImageRole = Qt::UserRole + 2;

// Counts the item and everything below it.
UINT AfxCountTreeItems(const QTreeWidgetItem* item) {
    UINT count = 1;
    for (int i = 0; i < item->childCount(); ++i)
        count += AfxCountTreeItems(item->child(i));
    return count;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Image lists.

CImageList::CImageList() = default;

CImageList::~CImageList() {
    DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
    if (cx <= 0 || cy <= 0 || initial < 0 || grow < 0)
        return FALSE;
    DeleteImageList();
    m_cx = cx;
    m_cy = cy;
    m_flags = flags;
    m_grow = grow;
    m_icons.reserve(static_cast<std::size_t>(initial));
    m_created = TRUE;
    return TRUE;
}

BOOL CImageList::DeleteImageList() {
    if (!m_created)
        return FALSE;
    for (HICON icon : m_icons)
        DestroyIcon(icon);
    m_icons.clear();
    m_created = FALSE;
    return TRUE;
}

int CImageList::Add(HICON icon) {
    if (!m_created || !icon)
        return -1;
    m_icons.push_back(CopyIcon(icon));
    return static_cast<int>(m_icons.size()) - 1;
}

int CImageList::GetImageCount() const {
    return static_cast<int>(m_icons.size());
}

QIcon CImageList::GetQIcon(int index) const {
    if (index < 0 || index >= GetImageCount())
        return QIcon();
    return AfxIconToQIcon(m_icons[static_cast<std::size_t>(index)]);
}

// ---------------------------------------------------------------------------------------------
// Controls over a widget of their own.

BOOL CAfxWidgetCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!AfxHasWidgetApplication() || GetWidget())
        return FALSE;
    QWidget* widget = MakeWidget(parent ? parent->GetWidget() : nullptr);
    widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    SetOwnedWidget(widget);
    SetDlgCtrlID(static_cast<int>(id));
    if (style & WS_VISIBLE)
        widget->show();
    return TRUE;
}

BOOL CAfxWidgetCtrl::Create(LPCTSTR, LPCTSTR, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return Create(style, rect, parent, id);
}

// ---------------------------------------------------------------------------------------------
// Tree control.

CTreeCtrl::CTreeCtrl() = default;
CTreeCtrl::~CTreeCtrl() = default;

QWidget* CTreeCtrl::MakeWidget(QWidget* parent) {
    auto* tree = new QTreeWidget(parent);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                     [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                         if (m_programSelection == 0 && m_selectionHandler)
                             m_selectionHandler(FromQItem(current), FromQItem(previous));
                     });
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(tree, &QWidget::customContextMenuRequested, tree, [this](const QPoint&) { OnRightClick(); });
    return tree;
}

QTreeWidget* CTreeCtrl::GetTreeWidget() const {
    return qobject_cast<QTreeWidget*>(GetWidget());
}

void CTreeCtrl::RefreshIcon(QTreeWidgetItem* item) const {
    if (!item)
        return;
    const bool selected = item->isSelected();
    const int index = item->data(0, selected ? kTreeSelectedImageRole : kTreeImageRole).toInt();
    item->setIcon(0, m_pNormalImages ? m_pNormalImages->GetQIcon(index) : QIcon());
}

void CTreeCtrl::RefreshIcons(QTreeWidgetItem* item) const {
    RefreshIcon(item);
    for (int i = 0; i < item->childCount(); ++i)
        RefreshIcons(item->child(i));
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after) {
    QTreeWidget* tree = GetTreeWidget();
    if (!tree)
        return nullptr;
    auto* item = new QTreeWidgetItem(QStringList(QString::fromUtf8(text ? text : "")));
    item->setData(0, kTreeDataRole, QVariant::fromValue<qulonglong>(0));
    item->setData(0, kTreeImageRole, image);
    item->setData(0, kTreeSelectedImageRole, selectedImage);
    QTreeWidgetItem* parentItem = (parent == TVI_ROOT || !parent) ? nullptr : ToQItem(parent);
    const int count = parentItem ? parentItem->childCount() : tree->topLevelItemCount();
    int index = count;
    if (after == TVI_FIRST) {
        index = 0;
    } else if (after && after != TVI_LAST && after != TVI_ROOT) {
        QTreeWidgetItem* sibling = ToQItem(after);
        const int at = parentItem ? parentItem->indexOfChild(sibling) : tree->indexOfTopLevelItem(sibling);
        if (at >= 0)
            index = at + 1;
    }
    ++m_programSelection;
    if (parentItem)
        parentItem->insertChild(index, item);
    else
        tree->insertTopLevelItem(index, item);
    --m_programSelection;
    RefreshIcon(item);
    return FromQItem(item);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM after) {
    return InsertItem(text, 0, 0, parent, after);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
    QTreeWidget* tree = GetTreeWidget();
    if (!tree || !item)
        return FALSE;
    if (item == TVI_ROOT)
        return DeleteAllItems();
    ++m_programSelection;
    delete ToQItem(item);
    --m_programSelection;
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
    QTreeWidget* tree = GetTreeWidget();
    if (!tree)
        return FALSE;
    ++m_programSelection;
    tree->clear();
    --m_programSelection;
    return TRUE;
}

UINT CTreeCtrl::GetCount() const {
    QTreeWidget* tree = GetTreeWidget();
    if (!tree)
        return 0;
    UINT count = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        count += AfxCountTreeItems(tree->topLevelItem(i));
    return count;
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
    if (!item || !GetTreeWidget())
        return CString();
    return CString(ToQItem(item)->text(0).toStdString());
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCTSTR text) {
    if (!item || !GetTreeWidget())
        return FALSE;
    ToQItem(item)->setText(0, QString::fromUtf8(text ? text : ""));
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
    if (!item || !GetTreeWidget())
        return 0;
    return static_cast<DWORD_PTR>(ToQItem(item)->data(0, kTreeDataRole).toULongLong());
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
    if (!item || !GetTreeWidget())
        return FALSE;
    ToQItem(item)->setData(0, kTreeDataRole, QVariant::fromValue<qulonglong>(data));
    return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
    if (!item || !GetTreeWidget())
        return FALSE;
    image = ToQItem(item)->data(0, kTreeImageRole).toInt();
    selectedImage = ToQItem(item)->data(0, kTreeSelectedImageRole).toInt();
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
    if (!item || !GetTreeWidget())
        return FALSE;
    ToQItem(item)->setData(0, kTreeImageRole, image);
    ToQItem(item)->setData(0, kTreeSelectedImageRole, selectedImage);
    RefreshIcon(ToQItem(item));
    return TRUE;
}

HTREEITEM CTreeCtrl::GetRootItem() const {
    QTreeWidget* tree = GetTreeWidget();
    return tree && tree->topLevelItemCount() > 0 ? FromQItem(tree->topLevelItem(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const {
    if (!item || item == TVI_ROOT || !GetTreeWidget())
        return nullptr;
    return FromQItem(ToQItem(item)->parent());
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const {
    QTreeWidget* tree = GetTreeWidget();
    if (!tree)
        return nullptr;
    if (!item || item == TVI_ROOT)
        return GetRootItem();
    QTreeWidgetItem* q = ToQItem(item);
    return q->childCount() > 0 ? FromQItem(q->child(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
    QTreeWidget* tree = GetTreeWidget();
    if (!tree || !item)
        return nullptr;
    QTreeWidgetItem* q = ToQItem(item);
    if (QTreeWidgetItem* parent = q->parent()) {
        const int at = parent->indexOfChild(q);
        return at + 1 < parent->childCount() ? FromQItem(parent->child(at + 1)) : nullptr;
    }
    const int at = tree->indexOfTopLevelItem(q);
    return at >= 0 && at + 1 < tree->topLevelItemCount() ? FromQItem(tree->topLevelItem(at + 1)) : nullptr;
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const {
    QTreeWidget* tree = GetTreeWidget();
    if (!tree || !item)
        return nullptr;
    QTreeWidgetItem* q = ToQItem(item);
    if (QTreeWidgetItem* parent = q->parent()) {
        const int at = parent->indexOfChild(q);
        return at > 0 ? FromQItem(parent->child(at - 1)) : nullptr;
    }
    const int at = tree->indexOfTopLevelItem(q);
    return at > 0 ? FromQItem(tree->topLevelItem(at - 1)) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
    switch (code) {
    case TVGN_ROOT:
        return GetRootItem();
    case TVGN_NEXT:
        return GetNextSiblingItem(item);
    case TVGN_PREVIOUS:
        return GetPrevSiblingItem(item);
    case TVGN_PARENT:
        return GetParentItem(item);
    case TVGN_CHILD:
        return GetChildItem(item);
    case TVGN_CARET:
        return GetSelectedItem();
    default:
        return nullptr;
    }
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
    if (!item || !GetTreeWidget())
        return FALSE;
    return ToQItem(item)->childCount() > 0 ? TRUE : FALSE;
}

namespace {
bool AfxTreeHolds(const QTreeWidgetItem* item, const QTreeWidgetItem* wanted) {
    if (item == wanted)
        return true;
    for (int i = 0; i < item->childCount(); ++i)
        if (AfxTreeHolds(item->child(i), wanted))
            return true;
    return false;
}
} // namespace

BOOL CTreeCtrl::ItemExists(HTREEITEM item) const {
    QTreeWidget* tree = GetTreeWidget();
    if (!tree || !item || item == TVI_ROOT || item == TVI_FIRST || item == TVI_LAST)
        return FALSE;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (AfxTreeHolds(tree->topLevelItem(i), ToQItem(item)))
            return TRUE;
    return FALSE;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const {
    QTreeWidget* tree = GetTreeWidget();
    return tree ? FromQItem(tree->currentItem()) : nullptr;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
    QTreeWidget* tree = GetTreeWidget();
    if (!tree)
        return FALSE;
    QTreeWidgetItem* previous = tree->currentItem();
    ++m_programSelection;
    if (item) {
        tree->setCurrentItem(ToQItem(item));
    } else {
        tree->setCurrentItem(nullptr);
        tree->clearSelection();
    }
    --m_programSelection;
    RefreshIcon(previous);
    RefreshIcon(tree->currentItem());
    return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
    if (!item || !GetTreeWidget())
        return FALSE;
    QTreeWidgetItem* q = ToQItem(item);
    if (code == TVE_EXPAND)
        q->setExpanded(true);
    else if (code == TVE_COLLAPSE)
        q->setExpanded(false);
    else if (code == TVE_TOGGLE)
        q->setExpanded(!q->isExpanded());
    else
        return FALSE;
    return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) {
    QTreeWidget* tree = GetTreeWidget();
    if (!tree || !item)
        return FALSE;
    tree->scrollToItem(ToQItem(item));
    return TRUE;
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int kind) {
    CImageList* previous = nullptr;
    if (kind == static_cast<int>(TVSIL_STATE)) {
        previous = m_pStateImages;
        m_pStateImages = list;
        return previous;
    }
    previous = m_pNormalImages;
    m_pNormalImages = list;
    if (QTreeWidget* tree = GetTreeWidget()) {
        if (list)
            tree->setIconSize(QSize(list->GetImageWidth(), list->GetImageHeight()));
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            RefreshIcons(tree->topLevelItem(i));
    }
    return previous;
}

CImageList* CTreeCtrl::GetImageList(int kind) const {
    return kind == static_cast<int>(TVSIL_STATE) ? m_pStateImages : m_pNormalImages;
}

void CTreeCtrl::SetSelectionHandler(std::function<void(HTREEITEM, HTREEITEM)> handler) {
    m_selectionHandler = std::move(handler);
}

void CTreeCtrl::SetRightClickHandler(std::function<void()> handler) {
    m_rightClickHandler = std::move(handler);
}

void CTreeCtrl::OnRightClick() {
    if (m_rightClickHandler) {
        m_rightClickHandler();
        return;
    }
    QWidget* widget = GetWidget();
    if (CWnd* parent = widget ? CWnd::FromWidget(widget->parentWidget()) : nullptr)
        parent->OnCommand(static_cast<UINT>(GetDlgCtrlID()), NM_RCLICK);
}

// ---------------------------------------------------------------------------------------------
// Report list.

CListCtrl::CListCtrl() = default;
CListCtrl::~CListCtrl() = default;

QWidget* CListCtrl::MakeWidget(QWidget* parent) {
    auto* table = new QTableWidget(parent);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

QTableWidget* CListCtrl::GetTableWidget() const {
    return qobject_cast<QTableWidget*>(GetWidget());
}

int CListCtrl::InsertColumn(int column, LPCTSTR heading, int format, int width) {
    QTableWidget* table = GetTableWidget();
    if (!table || column < 0)
        return -1;
    column = std::min(column, table->columnCount());
    table->insertColumn(column);
    auto* header = new QTableWidgetItem(QString::fromUtf8(heading ? heading : ""));
    header->setTextAlignment(format == LVCFMT_RIGHT    ? Qt::AlignRight
                             : format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                       : Qt::AlignLeft);
    table->setHorizontalHeaderItem(column, header);
    if (width > 0)
        table->setColumnWidth(column, width);
    return column;
}

BOOL CListCtrl::DeleteColumn(int column) {
    QTableWidget* table = GetTableWidget();
    if (!table || column < 0 || column >= table->columnCount())
        return FALSE;
    table->removeColumn(column);
    return TRUE;
}

int CListCtrl::GetColumnCount() const {
    QTableWidget* table = GetTableWidget();
    return table ? table->columnCount() : 0;
}

CString CListCtrl::GetColumnHeading(int column) const {
    QTableWidget* table = GetTableWidget();
    QTableWidgetItem* header = table ? table->horizontalHeaderItem(column) : nullptr;
    return header ? CString(header->text().toStdString()) : CString();
}

int CListCtrl::InsertItem(int item, LPCTSTR text) {
    QTableWidget* table = GetTableWidget();
    if (!table || item < 0)
        return -1;
    if (table->columnCount() == 0)
        table->setColumnCount(1);
    item = std::min(item, table->rowCount());
    table->insertRow(item);
    table->setItem(item, 0, new QTableWidgetItem(QString::fromUtf8(text ? text : "")));
    return item;
}

BOOL CListCtrl::SetItemText(int item, int column, LPCTSTR text) {
    QTableWidget* table = GetTableWidget();
    if (!table || item < 0 || item >= table->rowCount() || column < 0 || column >= table->columnCount())
        return FALSE;
    if (QTableWidgetItem* cell = table->item(item, column))
        cell->setText(QString::fromUtf8(text ? text : ""));
    else
        table->setItem(item, column, new QTableWidgetItem(QString::fromUtf8(text ? text : "")));
    return TRUE;
}

CString CListCtrl::GetItemText(int item, int column) const {
    QTableWidget* table = GetTableWidget();
    QTableWidgetItem* cell = table ? table->item(item, column) : nullptr;
    return cell ? CString(cell->text().toStdString()) : CString();
}

BOOL CListCtrl::DeleteItem(int item) {
    QTableWidget* table = GetTableWidget();
    if (!table || item < 0 || item >= table->rowCount())
        return FALSE;
    table->removeRow(item);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    QTableWidget* table = GetTableWidget();
    if (!table)
        return FALSE;
    table->setRowCount(0);
    return TRUE;
}

int CListCtrl::GetItemCount() const {
    QTableWidget* table = GetTableWidget();
    return table ? table->rowCount() : 0;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
    QTableWidget* table = GetTableWidget();
    QTableWidgetItem* cell = table ? table->item(item, 0) : nullptr;
    if (!cell)
        return FALSE;
    cell->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(data));
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
    QTableWidget* table = GetTableWidget();
    QTableWidgetItem* cell = table ? table->item(item, 0) : nullptr;
    return cell ? static_cast<DWORD_PTR>(cell->data(Qt::UserRole).toULongLong()) : 0;
}

int CListCtrl::GetSelectionMark() const {
    QTableWidget* table = GetTableWidget();
    return table ? table->currentRow() : -1;
}

// ---------------------------------------------------------------------------------------------
// Views.

QWidget* AfxCreateCtrlView(CAfxWidgetCtrl& ctrl, QWidget* parent, const RECT& rect) {
    if (!ctrl.GetWidget()) {
        CWnd holder;
        if (parent)
            holder.Attach(parent);
        ctrl.Create(WS_VISIBLE, rect, parent ? &holder : nullptr, 0);
        holder.Detach();
    }
    return ctrl.GetWidget();
}

CTreeView::CTreeView() = default;
CTreeView::~CTreeView() = default;

CListView::CListView() = default;
CListView::~CListView() = default;

// ---------------------------------------------------------------------------------------------
// Tool bars.

CToolBar::CToolBar() = default;
CToolBar::~CToolBar() = default;

BOOL CToolBar::LoadToolBar(UINT id) {
    const AfxToolBarResource* resource = AfxFindToolBarResource(id);
    if (!resource)
        return FALSE;
    m_cx = resource->buttonWidth;
    m_cy = resource->buttonHeight;
    return SetButtons(resource->commands.data(), static_cast<int>(resource->commands.size()));
}

BOOL CToolBar::SetButtons(const UINT* commands, int count) {
    if (count < 0 || (count > 0 && !commands))
        return FALSE;
    m_commands.assign(commands, commands + count);
    return TRUE;
}

UINT CToolBar::GetItemID(int index) const {
    if (index < 0 || index >= GetCount())
        return 0;
    return m_commands[static_cast<std::size_t>(index)];
}

void CToolBar::SetCommandSink(std::function<void(UINT)> sink) {
    m_sink = std::move(sink);
}

QToolBar* CToolBar::GetQToolBar(QWidget* parent) {
    if (auto* bar = qobject_cast<QToolBar*>(GetWidget()))
        return bar;
    if (!AfxHasWidgetApplication())
        return nullptr;
    auto* bar = new QToolBar(parent);
    bar->setIconSize(QSize(m_cx, m_cy));
    for (UINT command : m_commands) {
        if (command == 0) {
            bar->addSeparator();
            continue;
        }
        CString prompt;
        prompt.LoadString(command);
        const int tip = prompt.Find('\n');
        const CString tipText = tip >= 0 ? prompt.Mid(tip + 1) : prompt;
        QAction* action = bar->addAction(QString::number(command));
        action->setToolTip(QString::fromUtf8(tipText.GetString()));
        QObject::connect(action, &QAction::triggered, bar, [this, command]() {
            if (m_sink)
                m_sink(command);
        });
    }
    SetOwnedWidget(bar);
    return bar;
}
