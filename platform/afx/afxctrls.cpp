/*
 * Carries the control classes' calls over to Qt widgets. Methods that need the widget look it up
 * again on each call by casting what GetWidget returns, so an unbound object and one bound to
 * another kind of widget take the same failure branch. Text enters as UTF-8, with null treated as
 * empty where items and edit text are set. The combo box keeps a vector of item heights in step
 * with its insertions and deletions; the list box hears of focus and clicks through an event
 * filter made in OnAttached; the tooltip control keeps control ids and pushes their texts to the
 * widgets.
 */
#include "afx/afxctrls.h"

#include <algorithm>
#include <cstddef>

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QWidget>

namespace {
BOOL g_toolTipCreationFails = FALSE;
} // namespace

// Affects later calls of CToolTipCtrl::Create only; a tooltip control already created keeps
// working.
void AfxSetToolTipCreationFails(BOOL fails) {
    g_toolTipCreationFails = fails;
}

// ---- buttons

CButton::CButton() = default;
CButton::~CButton() = default;

QAbstractButton* CButton::GetButton() const {
    return qobject_cast<QAbstractButton*>(GetWidget());
}

int CButton::GetCheck() const {
    QAbstractButton* button = GetButton();
    return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

// Any value other than BST_CHECKED unchecks the button.
void CButton::SetCheck(int check) {
    if (QAbstractButton* button = GetButton())
        button->setChecked(check == BST_CHECKED);
}

// ---- edits

CEdit::CEdit() = default;
CEdit::~CEdit() = default;

QLineEdit* CEdit::GetLineEdit() const {
    return qobject_cast<QLineEdit*>(GetWidget());
}

void CEdit::SetSel(int start, int end) {
    QLineEdit* edit = GetLineEdit();
    if (!edit)
        return;
    // Qt takes a start and a length, not an end. SetSel(2, 5) becomes setSelection(2, 3); with the
    // text "abcdef", SetSel(2, -1) runs to the end as setSelection(2, 4).
    if (start == 0 && end == -1)
        edit->selectAll();
    else if (start < 0)
        edit->deselect();
    else
        edit->setSelection(start, (end < 0 ? edit->text().size() : end) - start);
}

// QLineEdit::insert replaces the selected text, so a null or empty text just deletes the
// selection.
void CEdit::ReplaceSel(LPCTSTR text) {
    if (QLineEdit* edit = GetLineEdit())
        edit->insert(QString::fromUtf8(text ? text : ""));
}

// ---- combo boxes

CComboBox::CComboBox() = default;
CComboBox::~CComboBox() = default;

QComboBox* CComboBox::GetComboBox() const {
    return qobject_cast<QComboBox*>(GetWidget());
}

int CComboBox::AddString(LPCTSTR text) {
    return InsertString(-1, text);
}

int CComboBox::InsertString(int index, LPCTSTR text) {
    QComboBox* combo = GetComboBox();
    if (!combo)
        return CB_ERR;
    const int count = combo->count();
    // An index past the end appends instead of failing.
    const int at = index < 0 || index > count ? count : index;
    // Read before inserting, because Qt may move the current index itself, as when the first item
    // enters an empty box. With item 1 current, inserting at 0 makes it 2, while inserting at 2
    // leaves it 1.
    const int previous = combo->currentIndex();
    combo->insertItem(at, QString::fromUtf8(text ? text : ""));
    // Inserting never chooses an item: the box keeps no selection, or the one it had.
    combo->setCurrentIndex(previous < 0 ? -1 : previous >= at ? previous + 1 : previous);
    if (previous < 0 && combo->isEditable())
        combo->setEditText(QString());
    // The vector can be shorter than the item list when the widget got items by another way, so
    // the place is clamped to keep the iterator valid. The -1 stored means that no height has been
    // set.
    const std::size_t place = std::min(static_cast<std::size_t>(at), m_itemHeights.size());
    m_itemHeights.insert(m_itemHeights.begin() + static_cast<std::ptrdiff_t>(place), -1);
    return at;
}

int CComboBox::DeleteString(int index) {
    QComboBox* combo = GetComboBox();
    if (!combo || index < 0 || index >= combo->count())
        return CB_ERR;
    // Success answers the number of items left, so 0 means the last one has gone.
    combo->removeItem(index);
    if (static_cast<std::size_t>(index) < m_itemHeights.size())
        m_itemHeights.erase(m_itemHeights.begin() + index);
    return combo->count();
}

void CComboBox::ResetContent() {
    if (QComboBox* combo = GetComboBox())
        combo->clear();
    m_itemHeights.clear();
}

int CComboBox::GetCount() const {
    QComboBox* combo = GetComboBox();
    return combo ? combo->count() : CB_ERR;
}

int CComboBox::GetCurSel() const {
    QComboBox* combo = GetComboBox();
    if (!combo)
        return CB_ERR;
    const int index = combo->currentIndex();
    // Text typed into an editable box that names no item selects nothing.
    if (index >= 0 && combo->isEditable() && combo->currentText() != combo->itemText(index))
        return CB_ERR;
    return index >= 0 ? index : CB_ERR;
}

int CComboBox::SetCurSel(int index) {
    QComboBox* combo = GetComboBox();
    if (!combo)
        return CB_ERR;
    // Clearing answers CB_ERR even when -1 was asked for, unlike CListBox::SetCurSel, which
    // answers 0 then.
    if (index < 0 || index >= combo->count()) {
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->setEditText(QString());
        return CB_ERR;
    }
    combo->setCurrentIndex(index);
    return index;
}

int CComboBox::GetLBText(int index, CString& text) const {
    QComboBox* combo = GetComboBox();
    if (!combo || index < 0 || index >= combo->count()) {
        // Emptied so that the caller does not go on with text from an earlier call.
        text.Empty();
        return CB_ERR;
    }
    text = combo->itemText(index).toStdString();
    return text.GetLength();
}

// Searches circularly, ignoring case, and tests the start item last: with five items and start 2
// the order is 3, 4, 0, 1, 2. A start of -1 searches once from the first item.
int CComboBox::FindStringExact(int start, LPCTSTR text) const {
    QComboBox* combo = GetComboBox();
    if (!combo)
        return CB_ERR;
    const QString wanted = QString::fromUtf8(text ? text : "");
    for (int i = start + 1; i < combo->count(); ++i)
        if (combo->itemText(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i <= start && i < combo->count(); ++i)
        if (combo->itemText(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return CB_ERR;
}

// The height is only recorded for GetItemHeight; the widget is not told. Index -1 is accepted but
// changes no record.
int CComboBox::SetItemHeight(int index, int height) {
    if (!GetComboBox() || index < -1 || height <= 0)
        return CB_ERR;
    if (index >= 0 && static_cast<std::size_t>(index) < m_itemHeights.size())
        m_itemHeights[static_cast<std::size_t>(index)] = height;
    return 0;
}

// Reads the records alone and needs no widget. An item whose height was never set answers -1, the
// same number as CB_ERR.
int CComboBox::GetItemHeight(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_itemHeights.size())
        return CB_ERR;
    return m_itemHeights[static_cast<std::size_t>(index)];
}

int CComboBox::SetExtendedUI(BOOL extended) {
    m_extendedUI = extended;
    return GetComboBox() ? 0 : CB_ERR;
}

// ---- list boxes

// Relays focus and mouse presses of a list widget to its list box object.
class CListBoxEvents : public QObject {
public:
    // The widget becomes the QObject parent, so the filter is deleted along with it.
    CListBoxEvents(CListBox* owner, QWidget* widget) : QObject(widget), m_owner(owner) {
        widget->installEventFilter(this);
        // Mouse presses over the items go to the viewport of a list widget, not to the widget
        // itself, so both are watched.
        if (QWidget* viewport = qobject_cast<QListWidget*>(widget) ? static_cast<QListWidget*>(widget)->viewport() : nullptr)
            viewport->installEventFilter(this);
    }
    // Cuts the link to the list box, after which events are ignored; the filter itself stays a
    // child of the widget.
    void Forget() { m_owner = nullptr; }

protected:
    // Answers false on every path, so the widget still handles each event normally.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_owner)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_owner->OnMouseActivate();
            break;
        case QEvent::FocusIn:
            // The filter also sits on the viewport; this check lets only the widget's own focus
            // changes through.
            if (watched == parent())
                m_owner->OnSetFocus();
            break;
        case QEvent::FocusOut:
            if (watched == parent()) {
                // Unless overridden, OnWindowDeactivated calls OnKillFocus, so a derived class
                // that does not tell the two apart gets the same notice for both.
                if (static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason)
                    m_owner->OnWindowDeactivated();
                else
                    m_owner->OnKillFocus();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    CListBox* m_owner;
};

CListBox::CListBox() = default;

CListBox::~CListBox() {
    if (m_events)
        static_cast<CListBoxEvents*>(m_events)->Forget();
}

QListWidget* CListBox::GetListWidget() const {
    return qobject_cast<QListWidget*>(GetWidget());
}

void CListBox::OnAttached() {
    QListWidget* list = GetListWidget();
    if (!list)
        return;
    // Mutes the earlier filter before making a new one; otherwise binding the same widget twice
    // would report each event twice.
    if (m_events)
        static_cast<CListBoxEvents*>(m_events)->Forget();
    m_events = new CListBoxEvents(this, list);
}

int CListBox::AddString(LPCTSTR text) {
    QListWidget* list = GetListWidget();
    if (!list)
        return LB_ERR;
    const QString entry = QString::fromUtf8(text ? text : "");
    int at = list->count();
    // The scan passes entries that compare less or equal, ignoring case, so an equal entry goes
    // after those present: adding "pear" to "apple", "Pear" gives 2, adding "fig" gives 1. It
    // relies on the entries already being in order.
    if (m_sorted) {
        at = 0;
        while (at < list->count() && list->item(at)->text().compare(entry, Qt::CaseInsensitive) <= 0)
            ++at;
    }
    list->insertItem(at, entry);
    return at;
}

// Inserts exactly where told, even in a sorted list, so such a call can break the order AddString
// relies on.
int CListBox::InsertString(int index, LPCTSTR text) {
    QListWidget* list = GetListWidget();
    if (!list)
        return LB_ERR;
    const int at = index < 0 || index > list->count() ? list->count() : index;
    list->insertItem(at, QString::fromUtf8(text ? text : ""));
    return at;
}

int CListBox::DeleteString(int index) {
    QListWidget* list = GetListWidget();
    if (!list || index < 0 || index >= list->count())
        return LB_ERR;
    // takeItem hands ownership of the item to the caller, so it must be deleted here.
    delete list->takeItem(index);
    return list->count();
}

void CListBox::ResetContent() {
    if (QListWidget* list = GetListWidget())
        list->clear();
}

int CListBox::GetCount() const {
    QListWidget* list = GetListWidget();
    return list ? list->count() : LB_ERR;
}

int CListBox::GetCurSel() const {
    QListWidget* list = GetListWidget();
    if (!list)
        return LB_ERR;
    const int row = list->currentRow();
    // In Qt the current row and the selection are separate; a row counts only when it is both
    // current and selected.
    return row >= 0 && list->item(row) && list->item(row)->isSelected() ? row : LB_ERR;
}

int CListBox::SetCurSel(int index) {
    QListWidget* list = GetListWidget();
    if (!list)
        return LB_ERR;
    // Any index outside the list clears the selection, but only -1 counts as success.
    if (index < 0 || index >= list->count()) {
        list->clearSelection();
        list->setCurrentRow(-1);
        return index == -1 ? 0 : LB_ERR;
    }
    list->setCurrentRow(index);
    // Whether setCurrentRow also selects depends on the selection mode, and GetCurSel requires a
    // selected row.
    list->item(index)->setSelected(true);
    return index;
}

int CListBox::GetText(int index, CString& text) const {
    QListWidget* list = GetListWidget();
    if (!list || index < 0 || index >= list->count()) {
        text.Empty();
        return LB_ERR;
    }
    text = list->item(index)->text().toStdString();
    return text.GetLength();
}

// An index outside the list gives an empty text, which cannot be told from an empty entry; the
// other overload reports the difference.
CString CListBox::GetText(int index) const {
    CString text;
    GetText(index, text);
    return text;
}

// ---- tooltips

CToolTipCtrl::CToolTipCtrl() = default;
CToolTipCtrl::~CToolTipCtrl() = default;

// Must succeed before AddTool or SetTitle is accepted. Calling it again drops the earlier tools.
// The parent is kept as a plain pointer that Apply uses later, so it must outlive those calls.
BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    if (g_toolTipCreationFails || !parent || !parent->GetWidget())
        return FALSE;
    m_parent = parent;
    m_style = style;
    m_created = TRUE;
    m_tools.clear();
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* control, LPCTSTR text, LPCRECT, UINT) {
    if (!m_created || !control || !control->GetWidget())
        return FALSE;
    // Only the id is kept, not the window: Apply finds the control again through the parent, so
    // the id must be one the parent's GetDlgItem knows. The rectangle and tool id arguments are
    // ignored.
    m_tools.push_back(Tool{control->GetDlgCtrlID(), text ? text : ""});
    Apply();
    return TRUE;
}

int CToolTipCtrl::SetMaxTipWidth(int width) {
    const int previous = m_maxWidth;
    m_maxWidth = width;
    return previous;
}

BOOL CToolTipCtrl::SetTitle(UINT icon, LPCTSTR title) {
    if (!m_created)
        return FALSE;
    m_icon = icon;
    m_title = title;
    return TRUE;
}

// May come before Create: the flag is remembered, and the tips appear as tools are added.
void CToolTipCtrl::Activate(BOOL active) {
    m_active = active;
    Apply();
}

// Rewrites the tips of all tools each time, skipping controls that are not found. An empty string
// removes a widget's tip, and of two tools with the same id the later one wins.
void CToolTipCtrl::Apply() {
    if (!m_parent)
        return;
    for (const Tool& tool : m_tools) {
        CWnd* control = m_parent->GetDlgItem(tool.id);
        QWidget* widget = control ? control->GetWidget() : nullptr;
        if (widget)
            widget->setToolTip(m_active ? QString::fromUtf8(tool.text.c_str()) : QString());
    }
}
