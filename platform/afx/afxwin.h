// Windows part of the class library: points and rectangles, the drawing device context, handles of
// menus and tree items, and forward declarations of the window, menu, bar and control classes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "afx/afx.h"
#include "afx/afxcoll.h"

class QWidget;
class QDialog;
class QMenu;
class QIcon;
class QImage;
class QFont;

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
class CDialog;
class CWinApp;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;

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

// ---------------------------------------------------------------------------------------------
// Module handles and resources.
//
// A module (the program, or a library loaded into it) is named by its instance handle, any unique
// address the module chooses. Each module registers its resources (menus, strings, icons, tool bars,
// dialog templates) under its handle and a number. Resources are looked up in the module whose
// handle is the current resource handle first, then in the program's module and every extension
// library in the order they joined the chain (AfxFindResourceHandle); a library that wants its own
// resources found first switches the current resource handle to its own for the time it loads them
// (AfxResourceScope), and switches it back afterwards.

struct HINSTANCE__ {
    int unused;
};
typedef HINSTANCE__* HINSTANCE;
typedef QWidget* HWND;
struct HICON__;
typedef HICON__* HICON;

// Resource kinds.
constexpr UINT RT_MENU = 4;
constexpr UINT RT_DIALOG = 5;
constexpr UINT RT_STRING = 6;
constexpr UINT RT_ICON = 14;
constexpr UINT RT_BITMAP = 2;
constexpr UINT RT_TOOLBAR = 241;

// One line of a menu template: a pop-up opens a sub-menu that runs to its END line; items carry a
// command id; separators have neither.
enum AfxMenuTemplateKind { AFX_MENU_POPUP, AFX_MENU_ITEM, AFX_MENU_SEPARATOR, AFX_MENU_END };
struct AfxMenuTemplateLine {
    AfxMenuTemplateKind kind;
    UINT id;
    std::string text;
};

// An icon resource: width x height pixels, 32-bit ARGB, rows from the top.
struct AfxIconResource {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// A tool bar resource: button size and the command of each button, 0 for a separator.
struct AfxToolBarResource {
    int buttonWidth = 16;
    int buttonHeight = 15;
    std::vector<UINT> commands;
};

// A dialog template: caption, size in dialog units, font, and the controls. Dialog units are a
// quarter of the font's average character width across and an eighth of its height down; the
// library turns them into pixels with the font the dialog is drawn in (AfxGetDialogUnits).
enum AfxControlKind {
    AFX_CTRL_PUSHBUTTON,
    AFX_CTRL_DEFPUSHBUTTON,
    AFX_CTRL_STATIC,      // left-aligned text
    AFX_CTRL_EDIT,
    AFX_CTRL_CHECKBOX,    // automatic check box
    AFX_CTRL_RADIOBUTTON, // automatic radio button; a WS_GROUP radio starts a new group
    AFX_CTRL_GROUPBOX,
    AFX_CTRL_COMBOBOX,    // drop-down list; with CBS_DROPDOWN an editable one
    AFX_CTRL_LISTBOX,
    AFX_CTRL_CUSTOM,      // an empty area that a dialog fills itself
};
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_NUMBER = 0x2000;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;

struct AfxDialogControl {
    AfxControlKind kind;
    int id; // -1 for controls without a number (static texts)
    std::string text;
    int x, y, cx, cy;
    DWORD style = 0;
};
struct AfxDialogTemplate {
    std::string caption;
    int cx = 0, cy = 0;
    std::string fontName = "MS Sans Serif";
    int fontSize = 8;
    std::vector<AfxDialogControl> controls;
};

void AfxRegisterMenu(HINSTANCE module, UINT id, std::vector<AfxMenuTemplateLine> lines);
void AfxRegisterString(HINSTANCE module, UINT id, const char* text);
void AfxRegisterIcon(HINSTANCE module, UINT id, AfxIconResource icon);
// A bitmap resource: pixels as for icons.
void AfxRegisterBitmap(HINSTANCE module, UINT id, AfxIconResource bitmap);
void AfxRegisterToolBar(HINSTANCE module, UINT id, AfxToolBarResource toolBar);
void AfxRegisterDialog(HINSTANCE module, UINT id, AfxDialogTemplate dialogTemplate);
// Forgets every resource of the module (when it is unloaded).
void AfxUnregisterResources(HINSTANCE module);
// TRUE when the module has the resource.
BOOL AfxModuleHasResource(HINSTANCE module, UINT id, UINT type);
// The module that holds the resource, searched as described above; null when none has it.
HINSTANCE AfxFindResourceHandle(UINT id, UINT type);
// The resources as registered, searched as described above; null when none has it.
const std::vector<AfxMenuTemplateLine>* AfxFindMenuResource(UINT id);
const AfxIconResource* AfxFindIconResource(UINT id);
const AfxToolBarResource* AfxFindToolBarResource(UINT id);
const AfxDialogTemplate* AfxFindDialogResource(UINT id);
// The text of a string resource; FALSE when none has it.
BOOL AfxLoadString(UINT id, CString& text);

// The state of the class library shared by every module of the process: the program's instance
// handle, the current resource handle and the application object.
struct AFX_MODULE_STATE {
    HINSTANCE m_hCurrentInstanceHandle = nullptr;
    HINSTANCE m_hCurrentResourceHandle = nullptr;
    CWinApp* m_pCurrentWinApp = nullptr;
};
AFX_MODULE_STATE* AfxGetModuleState();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);

// Switches the current resource handle for the scope's lifetime and restores the previous one when
// the scope ends, also when an exception leaves it.
class AfxResourceScope {
public:
    explicit AfxResourceScope(HINSTANCE module) : m_previous(AfxGetResourceHandle()) {
        AfxSetResourceHandle(module);
    }
    ~AfxResourceScope() { AfxSetResourceHandle(m_previous); }
    AfxResourceScope(const AfxResourceScope&) = delete;
    AfxResourceScope& operator=(const AfxResourceScope&) = delete;

private:
    HINSTANCE m_previous;
};

// An extension library: its module handle and whether it was initialised.
struct AFX_EXTENSION_MODULE {
    BOOL bInitialized = FALSE;
    HINSTANCE hModule = nullptr;
    HINSTANCE hResource = nullptr;
};
// Initialises the record for the module; FALSE for a null handle.
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HINSTANCE module);
// Deletes the library's chain links and, with all FALSE, also forgets its resources.
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);

// One extension library in the process's resource chain; it joins the chain when made and leaves it
// when deleted.
class CDynLinkLibrary : public CCmdTarget {
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state);
    ~CDynLinkLibrary() override;
    HINSTANCE m_hModule;
    HINSTANCE m_hResource;
};
// The modules of the chain, in the order they joined.
std::vector<HINSTANCE> AfxGetExtensionModules();

// ---------------------------------------------------------------------------------------------
// Menus. A menu is a list of items, each with flags, a command id or a sub-menu, and a text. Menus
// are plain data: a host shows them in its own menu bar (AfxFillQMenu) and asks the check and
// enable states from them.

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_RETURNCMD = 0x0100;

struct HMENU__ {
    struct Item {
        UINT flags;
        UINT id;
        HMENU popup; // owned
        std::string text;
    };
    std::vector<Item> items;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Deletes the menu and its sub-menus.
BOOL DestroyMenu(HMENU menu);
// Appends a string, separator or pop-up (idOrPopup is then the sub-menu, which the menu takes over).
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCTSTR text);
// The previous check state (MF_CHECKED or MF_UNCHECKED) or -1 when there is no such item. By
// command, sub-menus are searched too.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
// The previous enable state (MF_ENABLED, MF_GRAYED, MF_DISABLED) or -1 when there is no such item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable);
// The item's flags (for a pop-up also MF_POPUP), or -1 (as UINT) when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
// The command of the item at the position; -1 (as UINT) for a pop-up, 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position);

// A menu object over a menu handle; a menu attached to the object is destroyed with it unless it
// was detached.
class CMenu : public CObject {
public:
    CMenu() = default;
    ~CMenu() override;

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // Builds the menu from the menu resource, looked up as for every resource.
    BOOL LoadMenu(UINT id);
    BOOL Attach(HMENU menu);
    HMENU Detach();
    BOOL DestroyMenu();
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }
    // A menu object for the handle, kept by the library until the process ends; null for null.
    static CMenu* FromHandle(HMENU menu);

    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
    UINT CheckMenuItem(UINT item, UINT check);
    UINT EnableMenuItem(UINT item, UINT enable);
    UINT GetMenuState(UINT item, UINT flags) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    int GetMenuString(UINT item, CString& text, UINT flags) const;
    CMenu* GetSubMenu(int position) const;
    // Shows the pop-up at the screen point and sends the chosen command to the owner window (or,
    // with TPM_RETURNCMD, answers it). A host can take over the showing with AfxSetTrackPopupHook.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);

    HMENU m_hMenu = nullptr;
};

// Answers the command chosen in a pop-up (0 for none) instead of showing it.
typedef UINT (*AfxTrackPopupHook)(HMENU menu, int x, int y);
AfxTrackPopupHook AfxSetTrackPopupHook(AfxTrackPopupHook hook);

// Fills the Qt menu with the items of the menu; each command item, when triggered, calls the
// sink with its command id. Check and enable states are those of the menu at the call.
void AfxFillQMenu(HMENU menu, QMenu* target, std::function<void(UINT)> sink);

// ---------------------------------------------------------------------------------------------
// Windows.

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

class CDataExchange;

// A window over a Qt widget. The object may own its widget (it made it through Create or a
// dialog template) or only be attached to one; either way the widget's deletion by Qt is noticed
// and the object then has no window. Child controls carry their control number; GetDlgItem finds
// them.
class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;

    // Makes a plain widget as the window.
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id);
    // Binds the object to the widget without taking ownership.
    BOOL Attach(QWidget* widget);
    QWidget* Detach();
    // Binds the object to the child control with the number and takes over its notifications.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    virtual BOOL DestroyWindow();

    QWidget* GetWidget() const;
    HWND GetSafeHwnd() const { return GetWidget(); }
    // The window object bound to the widget, or null.
    static CWnd* FromWidget(const QWidget* widget);

    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    // The client area from (0, 0); empty without a widget.
    void GetClientRect(RECT* rect) const;
    // The window's rectangle in screen coordinates; empty without a widget.
    void GetWindowRect(RECT* rect) const;
    // Converts a rectangle from screen coordinates to this window's client coordinates.
    void ScreenToClient(RECT* rect) const;
    // Moves and sizes the window (in its parent's client coordinates, or the screen's for a
    // top-level window); SWP_NOMOVE and SWP_NOSIZE keep position or size. Windows here do not
    // activate when moved and keep their stacking order whatever the other flags say.
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    // Repaints the window.
    void Invalidate(BOOL erase = TRUE);
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void SetWindowText(LPCTSTR text);
    void GetWindowText(CString& text) const;
    CString GetWindowText() const;
    int GetWindowTextLength() const;
    void SetFocus();
    CWnd* GetParent() const;
    int GetDlgCtrlID() const;
    void SetDlgCtrlID(int id);
    // The child control with the number; the object is kept by this window (a bound object when the
    // control has one).
    CWnd* GetDlgItem(int id) const;
    void SetDlgItemText(int id, LPCTSTR text);
    int GetDlgItemText(int id, CString& text) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    // The menu shown by a frame window; the window does not own it.
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* menu);

    // Moves values between the controls and the members: TRUE saves and checks the controls'
    // values, FALSE puts the members into the controls. FALSE when a check failed.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* dx);

    // A control of this window sent the notification; routes it through the message map.
    virtual BOOL OnCommand(UINT id, int code);
    // The window was destroyed (modeless dialogs delete themselves here when they want to).
    virtual void PostNcDestroy() {}

    // Message boxes owned by the window.
    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

protected:
    // Takes ownership of the widget as this object's window.
    void SetOwnedWidget(QWidget* widget);

    DECLARE_MESSAGE_MAP()

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    HMENU m_hMenu = nullptr;
    friend struct CWndAccess;
};

// Data exchange between a window's controls and its members (the exchange routines themselves are
// in afxdd_.h). While saving, a routine that finds a bad value tells the user and calls Fail(),
// which puts the focus back on the control last prepared and ends the exchange.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    // The control about to be exchanged; remembered for Fail.
    QWidget* PrepareCtrl(int id);
    QWidget* PrepareEditCtrl(int id);
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;
};

// A dialog built from a numbered dialog template. Modal: DoModal makes the window, runs
// OnInitDialog and waits until EndDialog; its answer is EndDialog's result (IDOK, IDCANCEL, ...).
// Modeless: Create makes the window and runs OnInitDialog; ShowWindow shows it; EndDialog hides it.
// OK (IDOK) and Cancel (IDCANCEL, also Escape and the close box) call OnOK and OnCancel unless the
// message map handles them; OnOK saves the data (UpdateData) and ends with IDOK when that passes.
class CDialog : public CWnd {
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // The plain window of CWnd stays available beside the template form.
    using CWnd::Create;
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);

    UINT GetTemplateId() const { return m_nIDTemplate; }
    // TRUE while DoModal runs.
    BOOL IsModal() const { return m_bModal; }
    int GetResult() const { return m_nModalResult; }

    BOOL OnCommand(UINT id, int code) override;

protected:
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

private:
    BOOL BuildFromTemplate(UINT templateId, CWnd* parent);
    BOOL m_bModal = FALSE;
    int m_nModalResult = -1;
};

// Takes over every modal dialog: DoModal builds the dialog and runs OnInitDialog, then calls the
// hook instead of waiting; the hook works the controls and ends the dialog (OnOK, OnCancel or
// EndDialog), and its answer is DoModal's when the dialog was not ended. For programs without a
// user at the screen.
typedef INT_PTR (*AfxModalDialogHook)(CDialog* dialog);
AfxModalDialogHook AfxSetModalDialogHook(AfxModalDialogHook hook);

// Builds the controls of the template into the widget (used by dialogs and property pages). The
// controls' notifications go to OnCommand of the window object bound to the widget at that time.
void AfxBuildDialogControls(const AfxDialogTemplate& dialogTemplate, QWidget* widget);

// The size of one dialog unit in pixels, across and down; by default that of the templates' own
// 8-point font, for when no widget is at hand to measure.
struct AfxDialogUnits {
    double x = 1.5;
    double y = 1.625;
    // Dialog units to pixels, rounded to the nearest pixel.
    int X(int units) const;
    int Y(int units) const;
};
// The dialog units of a font: a quarter of its average character width (the average of the 52
// letters a-z and A-Z) across and an eighth of its height down.
AfxDialogUnits AfxGetFontDialogUnits(const QFont& font);
// The dialog units a template is laid out with in the widget: those of the widget's font, widened
// across where a text of the template (a label, a check box or radio button with its indicator, a
// push button with its margins) would not fit its control otherwise, so that every text keeps its
// room while the controls keep the places and proportions of the template.
AfxDialogUnits AfxGetDialogUnits(const AfxDialogTemplate& dialogTemplate, const QWidget* widget);
// The width in pixels the control's text needs in the widget's font and style, 0 for controls
// whose text is not shown on one line (edits, lists, group boxes and the like).
int AfxDialogControlTextWidth(const AfxDialogControl& control, const QWidget* widget);

// ---------------------------------------------------------------------------------------------
// Threads and the application.

// The user-interface thread: PumpMessage handles one round of waiting events.
class CWinThread : public CCmdTarget {
public:
    // TRUE when events were waiting and were handled.
    virtual BOOL PumpMessage();
    CWnd* m_pMainWnd = nullptr;
};

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_FINDER = 0x000B;

// The application object of the program. It registers itself as the process's application when
// made. Help: WinHelp records the request; the default opens the help file (the part of the
// help-file path before any '>') with the desktop's viewer when a display is there.
class CWinApp : public CWinThread {
public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;

    virtual void WinHelp(DWORD data, UINT command = HELP_CONTEXT);

    CString m_strAppName;
    CString m_strHelpFilePath;
    HINSTANCE m_hInstance = nullptr;
};
CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
// The application's main window: its m_pMainWnd when set; else the program's main window (its
// visible top-level QMainWindow), bound to a window object that the layer keeps for as long as
// that window lives; null when there is none. Dialogs parented to it stay on top of the main
// window and close with the program instead of standing as windows of their own.
CWnd* AfxGetMainWnd();

// TRUE when the process has a Qt widget application, so that windows can be made.
BOOL AfxHasWidgetApplication();

// Shows the wait cursor for the object's lifetime (when there is a user interface).
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // Shows it again after something (a message box) took it away.
    void Restore();
    // Number of wait cursors alive.
    static int GetActiveCount();
};

// An icon from the icon resource, looked up as every resource; null when none has it. Icons stay
// with the library until DestroyIcon.
HICON AfxLoadIcon(UINT id);

// A bitmap loaded from the resources of the module chain; empty until a load succeeds.
class CBitmap {
public:
    // TRUE when the resource was found (an earlier picture is replaced); FALSE leaves it as it was.
    BOOL LoadBitmap(UINT id);
    BOOL IsLoaded() const { return m_image.width > 0 && m_image.height > 0 ? TRUE : FALSE; }
    int GetWidth() const { return m_image.width; }
    int GetHeight() const { return m_image.height; }
    const AfxIconResource& GetImage() const { return m_image; }

private:
    AfxIconResource m_image;
};
// Shows the bitmap behind the window's controls with its top left corner at (x, y) of the client
// area, clipped to it; a window without a widget or an empty bitmap shows nothing. A second call
// replaces the picture.
void AfxSetWindowBackground(CWnd* window, const CBitmap& bitmap, int x, int y);
BOOL DestroyIcon(HICON icon);
// A new icon with the same image; null for null.
HICON CopyIcon(HICON icon);
// The icon as a Qt icon (copy); an empty icon for null.
QIcon AfxIconToQIcon(HICON icon);
