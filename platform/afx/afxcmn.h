// Common controls of the class library: image lists, the tree control, the report list control,
// the views that hold them, and tool bars. Each is a window over a Qt widget; a host makes them and
// hands them to a library, which works them through these classes only.
#pragma once

#include <vector>

#include "afx/afxwin.h"

class QTreeWidget;
class QTreeWidgetItem;
class QTableWidget;
class QToolBar;

// Image list colour depths and masks.
constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

// A list of equally sized images, indexed from 0 in the order they were added.
class CImageList : public CObject {
public:
    CImageList();
    ~CImageList() override;

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    BOOL DeleteImageList();
    // The new image's index, or -1 for a null icon or a list not created.
    int Add(HICON icon);
    int GetImageCount() const;
    int GetImageWidth() const { return m_cx; }
    int GetImageHeight() const { return m_cy; }
    UINT GetFlags() const { return m_flags; }
    // The image at the index as a Qt icon; empty outside the list.
    QIcon GetQIcon(int index) const;

private:
    BOOL m_created = FALSE;
    int m_cx = 0;
    int m_cy = 0;
    UINT m_flags = 0;
    int m_grow = 0;
    std::vector<HICON> m_icons; // owned copies
};

inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x10000));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFE));
constexpr UINT TVSIL_NORMAL = 0;
constexpr UINT TVSIL_STATE = 2;
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;
constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_CARET = 0x0009;

// A control over one widget of its own. Create makes the widget (MakeWidget) inside the parent's
// widget, placed at the rectangle, gives the control its id and shows the widget with WS_VISIBLE;
// FALSE without a widget application or when the control has its widget already.
class CAfxWidgetCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id) override;

protected:
    // The control's widget, set up, with the parent widget (null for none) as its parent.
    virtual QWidget* MakeWidget(QWidget* parent) = 0;
};

// A tree of items, each with a text, an image and a selected image (indexes into the normal image
// list) and one pointer-sized item value. Item handles stay valid until the item is deleted.
// Changing the selection by program does not report a change (SetSelectionHandler only sees the
// user's selections).
class CTreeCtrl : public CAfxWidgetCtrl {
public:
    CTreeCtrl();
    ~CTreeCtrl() override;

    QTreeWidget* GetTreeWidget() const;

    HTREEITEM InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(LPCTSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    // Deletes the item and everything below it; TVI_ROOT deletes all.
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    UINT GetCount() const;

    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, LPCTSTR text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);

    HTREEITEM GetRootItem() const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
    BOOL ItemHasChildren(HTREEITEM item) const;
    // TRUE while the handle names an item of this tree (handles of deleted items answer FALSE).
    BOOL ItemExists(HTREEITEM item) const;
    HTREEITEM GetSelectedItem() const;
    BOOL SelectItem(HTREEITEM item);
    BOOL Expand(HTREEITEM item, UINT code);
    BOOL EnsureVisible(HTREEITEM item);

    // The list stays the caller's; answers the one set before.
    CImageList* SetImageList(CImageList* list, int kind);
    CImageList* GetImageList(int kind) const;

    // Called with (new item, old item) when the user changes the selection.
    void SetSelectionHandler(std::function<void(HTREEITEM, HTREEITEM)> handler);
    // Called when the user right-clicks in the tree; without a handler the parent window gets
    // NM_RCLICK with the tree's control id. The selection is not changed by the click.
    void SetRightClickHandler(std::function<void()> handler);
    // What a right click in the tree does.
    void OnRightClick();

    static QTreeWidgetItem* ToQItem(HTREEITEM item) { return reinterpret_cast<QTreeWidgetItem*>(item); }
    static HTREEITEM FromQItem(QTreeWidgetItem* item) { return reinterpret_cast<HTREEITEM>(item); }

protected:
    QWidget* MakeWidget(QWidget* parent) override;

private:
    void RefreshIcon(QTreeWidgetItem* item) const;
    void RefreshIcons(QTreeWidgetItem* item) const;
    CImageList* m_pNormalImages = nullptr;
    CImageList* m_pStateImages = nullptr;
    std::function<void(HTREEITEM, HTREEITEM)> m_selectionHandler;
    std::function<void()> m_rightClickHandler;
    int m_programSelection = 0;
};

constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;

// A report list: rows of texts under numbered columns, one value per row.
class CListCtrl : public CAfxWidgetCtrl {
public:
    CListCtrl();
    ~CListCtrl() override;

    QTableWidget* GetTableWidget() const;

    // The new column's index (columns after it move along); -1 on failure.
    int InsertColumn(int column, LPCTSTR heading, int format = LVCFMT_LEFT, int width = -1);
    BOOL DeleteColumn(int column);
    int GetColumnCount() const;
    CString GetColumnHeading(int column) const;
    // The new row's index (at most the row count); -1 on failure.
    int InsertItem(int item, LPCTSTR text);
    BOOL SetItemText(int item, int column, LPCTSTR text);
    CString GetItemText(int item, int column) const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;
    int GetSelectionMark() const;

protected:
    QWidget* MakeWidget(QWidget* parent) override;
};

// The control's widget, made visible at the rectangle inside the widget (null for none) the first
// time it is asked for.
QWidget* AfxCreateCtrlView(CAfxWidgetCtrl& ctrl, QWidget* parent, const RECT& rect);

// A view that host frames put a control of theirs into, of the size the control is first made at.
template <class Ctrl, int Width, int Height> class CAfxCtrlView : public CWnd {
public:
    QWidget* CreateView(QWidget* parent) {
        return AfxCreateCtrlView(m_ctrl, parent, CRect(0, 0, Width, Height));
    }

protected:
    Ctrl m_ctrl;
};

// The views that host frames put their tree and list into.
class CTreeView : public CAfxCtrlView<CTreeCtrl, 200, 300> {
public:
    CTreeView();
    ~CTreeView() override;
    CTreeCtrl& GetTreeCtrl() { return m_ctrl; }
};

class CListView : public CAfxCtrlView<CListCtrl, 200, 150> {
public:
    CListView();
    ~CListView() override;
    CListCtrl& GetListCtrl() { return m_ctrl; }
};

constexpr DWORD TBSTYLE_EX_DRAWDDARROWS = 0x00000001;
constexpr UINT TB_SETEXTENDEDSTYLE = 0x0454;

// The buttons of a tool bar.
class CToolBarCtrl {
public:
    DWORD SetExtendedStyle(DWORD style) {
        const DWORD previous = m_extendedStyle;
        m_extendedStyle = style;
        return previous;
    }
    DWORD GetExtendedStyle() const { return m_extendedStyle; }

private:
    DWORD m_extendedStyle = 0;
};

// A tool bar: buttons that send their commands, with separators. LoadToolBar takes the buttons from
// the tool bar resource, looked up as every resource; a host shows the bar (GetQToolBar) and gives
// it the sink its buttons send their commands to.
class CToolBar : public CWnd {
public:
    CToolBar();
    ~CToolBar() override;

    BOOL LoadToolBar(UINT id);
    BOOL SetButtons(const UINT* commands, int count);
    int GetCount() const { return static_cast<int>(m_commands.size()); }
    UINT GetItemID(int index) const;
    int GetButtonWidth() const { return m_cx; }
    int GetButtonHeight() const { return m_cy; }
    CToolBarCtrl& GetToolBarCtrl() { return m_ctrl; }
    void SetCommandSink(std::function<void(UINT)> sink);
    // Makes (once) and answers the Qt tool bar with one action per button.
    QToolBar* GetQToolBar(QWidget* parent = nullptr);

private:
    std::vector<UINT> m_commands;
    int m_cx = 16;
    int m_cy = 15;
    CToolBarCtrl m_ctrl;
    std::function<void(UINT)> m_sink;
};
