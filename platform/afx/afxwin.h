// Windows part of the class library: points and rectangles, the drawing device context, handles of
// menus and tree items, and forward declarations of the window, menu, bar and control classes.
#pragma once

#include "afx/afx.h"

struct tagPOINT {
    LONG x;
    LONG y;
};
typedef tagPOINT POINT;

struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef tagRECT RECT;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

class CPoint : public tagPOINT {
public:
    CPoint() : tagPOINT{0, 0} {}
    CPoint(int px, int py) : tagPOINT{px, py} {}
};

class CRect : public tagRECT {
public:
    CRect() : tagRECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : tagRECT{l, t, r, b} {}
    CRect(const RECT& r) : tagRECT(r) {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct HMENU__;
typedef HMENU__* HMENU;
struct _TREEITEM;
typedef _TREEITEM* HTREEITEM;

class CWnd;
class CMenu;
class CToolBar;
class CImageList;
class CTreeCtrl;
class CListCtrl;
class CTreeView;
class CListView;

// A drawing surface. Lines are drawn from the current position: MoveTo sets it and answers the
// previous one; LineTo draws to the point and makes it current. The base keeps the position and
// draws nothing; devices that draw derive from it.
class CDC : public CObject {
public:
    CDC() = default;
    ~CDC() override;
    virtual CPoint MoveTo(int x, int y);
    virtual BOOL LineTo(int x, int y);
    CPoint GetCurrentPosition() const { return m_position; }

protected:
    CPoint m_position;
};
