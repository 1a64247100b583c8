// Property sheets and pages. A page is a dialog template shown as one tab of a sheet; its window is
// made the first time the page becomes active, so a page that is never shown has no window (its
// members keep their values). Leaving a page checks its values (OnKillActive, which saves the
// controls into the members); a failing check keeps the page in front.
#pragma once

#include <memory>
#include <vector>

#include "afx/afxwin.h"

class QTabWidget;

constexpr DWORD PSH_NOAPPLYNOW = 0x00000080;
constexpr DWORD PSH_HASHELP = 0x00000200;
constexpr DWORD PSP_HASHELP = 0x00000020;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;

struct AFX_PROPSHEETPAGE {
    DWORD dwFlags = PSP_HASHELP;
};

struct AFX_PROPSHEETHEADER {
    DWORD dwFlags = PSH_HASHELP;
};

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    ~CPropertyPage() override;

    // The tab text: the caption string when one was given, else the template's caption.
    CString GetCaption() const;
    CPropertySheet* GetSheet() const { return m_pSheet; }

    // Called when the page comes to the front: makes its window the first time; TRUE.
    virtual BOOL OnSetActive();
    // Called before the page is left: saves and checks its controls; FALSE keeps the page.
    virtual BOOL OnKillActive();
    // The sheet was closed with OK or Cancel (only pages that have a window are told).
    void OnOK() override {}
    void OnCancel() override {}

    BOOL OnCommand(UINT id, int code) override;

    AFX_PROPSHEETPAGE m_psp;

private:
    friend class CPropertySheet;
    BOOL CreatePage(QWidget* parent);

    UINT m_nIDCaption;
    CPropertySheet* m_pSheet = nullptr;
};

class CPropertySheet : public CWnd {
public:
    explicit CPropertySheet(LPCTSTR caption = nullptr, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    void RemovePage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(CPropertyPage* page) const;
    // The page in front; null before the sheet has a window.
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // Brings the page to the front after the one in front agreed to be left; FALSE when it did not.
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);

    // A modeless sheet: a child window with the tabs only (the owner supplies the buttons).
    using CWnd::Create;
    virtual BOOL Create(CWnd* parent = nullptr, DWORD style = WS_CHILD | WS_VISIBLE, DWORD exStyle = 0);
    // A modal sheet with "OK" and "Cancel" (and "&Apply" unless PSH_NOAPPLYNOW is set).
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    int GetResult() const { return m_result; }
    DWORD GetExStyle() const { return m_exStyle; }
    void ModifyStyleEx(DWORD remove, DWORD add) { m_exStyle = (m_exStyle & ~remove) | add; }
    QTabWidget* GetTabWidget() const;
    const CString& GetTitle() const { return m_caption; }

    // Commands 1 (OK) and 2 (Cancel) of the sheet: the message map first, then the default: OK
    // checks the page in front and tells every page that has a window; both end the sheet.
    BOOL OnCommand(UINT id, int code) override;

    AFX_PROPSHEETHEADER m_psh;

private:
    BOOL BuildTabs(QWidget* widget);
    void OnTabChanged(int index);

    CString m_caption;
    CWnd* m_pParentWnd;
    UINT m_nStartPage;
    std::vector<CPropertyPage*> m_pages;
    int m_current = -1;
    int m_result = -1;
    DWORD m_exStyle = 0;
    BOOL m_bModal = FALSE;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
