// Standard controls of dialogs: buttons (push, check and radio), edits, combo boxes, list boxes and
// the tooltip control. Each is a window object bound to a control of a dialog (DDX_Control or
// SubclassDlgItem) or to a widget; without a window the operations do nothing and answer 0, -1 or
// an empty text.
#pragma once

#include <string>
#include <vector>

#include "afx/afxarray.h"
#include "afx/afxwin.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QListWidget;
class QObject;

typedef DWORD COLORREF;
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xff) | ((g & 0xff) << 8) | ((b & 0xff) << 16));
}

// List and combo answers.
constexpr int LB_ERR = -1;
constexpr int CB_ERR = -1;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;

// A control object that wants to hear of focus and mouse activation of its widget: the exchange
// routine that binds it calls OnAttached once the widget is bound.
class CAfxAttachSink {
public:
    virtual ~CAfxAttachSink() = default;
    virtual void OnAttached() = 0;
};

class CButton : public CWnd {
public:
    CButton();
    ~CButton() override;
    QAbstractButton* GetButton() const;
    // BST_CHECKED or BST_UNCHECKED (0 without a window).
    int GetCheck() const;
    void SetCheck(int check);
};

class CEdit : public CWnd {
public:
    CEdit();
    ~CEdit() override;
    QLineEdit* GetLineEdit() const;
    void SetSel(int start, int end);
    void ReplaceSel(LPCTSTR text);
};

class CComboBox : public CWnd {
public:
    CComboBox();
    ~CComboBox() override;
    QComboBox* GetComboBox() const;

    // The index of the new item (appended); CB_ERR without a window.
    int AddString(LPCTSTR text);
    // Inserts at the index (-1 appends); the index, or CB_ERR.
    int InsertString(int index, LPCTSTR text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    // The current item, CB_ERR when none.
    int GetCurSel() const;
    // Selects the item; -1 (or an index outside) clears the selection and answers CB_ERR.
    int SetCurSel(int index);
    int GetLBText(int index, CString& text) const;
    int FindStringExact(int start, LPCTSTR text) const;
    int SetItemHeight(int index, int height);
    int GetItemHeight(int index) const;
    int SetExtendedUI(BOOL extended = TRUE);
    BOOL GetExtendedUI() const { return m_extendedUI; }

private:
    BOOL m_extendedUI = FALSE;
    std::vector<int> m_itemHeights;
};

class CListBox : public CWnd, public CAfxAttachSink {
public:
    CListBox();
    ~CListBox() override;
    QListWidget* GetListWidget() const;

    // A sorted list keeps its entries in text order; AddString then answers the entry's place.
    void SetSorted(BOOL sorted) { m_sorted = sorted; }
    BOOL IsSorted() const { return m_sorted; }
    int AddString(LPCTSTR text);
    int InsertString(int index, LPCTSTR text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetText(int index, CString& text) const;
    CString GetText(int index) const;

    void OnAttached() override;

protected:
    // The widget was clicked, gained or lost the focus; OnWindowDeactivated instead of OnKillFocus
    // when the focus went because the window stopped being the active one.
    virtual void OnMouseActivate() {}
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    virtual void OnWindowDeactivated() { OnKillFocus(); }

private:
    friend class CListBoxEvents;
    BOOL m_sorted = FALSE;
    QObject* m_events = nullptr;
};

constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_BALLOON = 0x40;

// Tips for the controls of a dialog. The tips are the Qt tool tips of the controls' widgets; while
// the control is not active the widgets show none.
class CToolTipCtrl : public CWnd {
public:
    CToolTipCtrl();
    ~CToolTipCtrl() override;

    // FALSE without a parent window or a user interface, or while creation is made to fail
    // (AfxSetToolTipCreationFails).
    using CWnd::Create;
    BOOL Create(CWnd* parent, DWORD style = 0);
    BOOL IsCreated() const { return m_created; }
    BOOL AddTool(CWnd* control, LPCTSTR text, LPCRECT rect = nullptr, UINT toolId = 0);
    int GetToolCount() const { return static_cast<int>(m_tools.size()); }
    int SetMaxTipWidth(int width);
    int GetMaxTipWidth() const { return m_maxWidth; }
    void SetTipBkColor(COLORREF color) { m_background = color; }
    void SetTipTextColor(COLORREF color) { m_text = color; }
    COLORREF GetTipBkColor() const { return m_background; }
    COLORREF GetTipTextColor() const { return m_text; }
    BOOL SetTitle(UINT icon, LPCTSTR title);
    const CString& GetTitle() const { return m_title; }
    UINT GetTitleIcon() const { return m_icon; }
    void Activate(BOOL active);
    BOOL IsActive() const { return m_active; }
    DWORD GetStyle() const { return m_style; }

private:
    void Apply();

    struct Tool {
        int id;
        std::string text;
    };
    CWnd* m_parent = nullptr;
    BOOL m_created = FALSE;
    BOOL m_active = FALSE;
    DWORD m_style = 0;
    int m_maxWidth = -1;
    COLORREF m_background = 0;
    COLORREF m_text = 0;
    UINT m_icon = 0;
    CString m_title;
    std::vector<Tool> m_tools;
};

// While set, every tooltip's Create fails (for programs that must cope without tips).
void AfxSetToolTipCreationFails(BOOL fails);
