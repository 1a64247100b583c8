/*
 * Implements windows, dialogs, menus and numbered resources on top of Qt. Resources are registered
 * per module and found through one search order; menus and dialogs are then built from the
 * templates found. A CWnd and its widget refer to each other: the object holds a QPointer, and the
 * widget carries the object's address in a property that FromWidget reads. Widget signals become
 * OnCommand calls on that object, where the message map comes first and defaults such as OnOK
 * follow. Resource tables, module state and hooks are shared by the whole program and used without
 * locking.
 */
#include "afx/afxwin.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// Resources and module state.

struct HICON__ {
    // A handle holds its own copy of the pixels, so it stays usable after the module's resources
    // are unregistered.
    AfxIconResource image;
};

namespace {

// The resources of one module, by kind and number. The lookup functions return pointers into these
// maps; std::map does not move its entries, so such a pointer lasts until the entry is replaced or
// its module is unregistered.
struct AfxModuleResources {
    std::map<UINT, std::vector<AfxMenuTemplateLine>> menus;
    std::map<UINT, std::string> strings;
    std::map<UINT, AfxIconResource> icons;
    std::map<UINT, AfxIconResource> bitmaps;
    std::map<UINT, AfxToolBarResource> toolBars;
    std::map<UINT, AfxDialogTemplate> dialogs;
};

// Created on first use, so registrations made by static initializers of other source files work in
// whatever order these run.
std::map<HINSTANCE, AfxModuleResources>& AfxResourceTable() {
    static std::map<HINSTANCE, AfxModuleResources> table;
    return table;
}

std::vector<CDynLinkLibrary*>& AfxLibraryChain() {
    // The libraries in order of construction, which is also their order in the resource search.
    static std::vector<CDynLinkLibrary*> chain;
    return chain;
}

const AfxModuleResources* AfxResourcesOf(HINSTANCE module) {
    auto& table = AfxResourceTable();
    // find is used because operator[] would add an empty entry for an unknown module.
    auto it = table.find(module);
    return it == table.end() ? nullptr : &it->second;
}

template <class Map>
bool AfxMapHas(const Map& map, UINT id) {
    return map.find(id) != map.end();
}

bool AfxHas(const AfxModuleResources& r, UINT id, UINT type) {
    switch (type) {
    case RT_MENU:
        return AfxMapHas(r.menus, id);
    case RT_STRING:
        return AfxMapHas(r.strings, id);
    case RT_ICON:
        return AfxMapHas(r.icons, id);
    case RT_BITMAP:
        return AfxMapHas(r.bitmaps, id);
    case RT_TOOLBAR:
        return AfxMapHas(r.toolBars, id);
    case RT_DIALOG:
        return AfxMapHas(r.dialogs, id);
    default:
        return false;
    }
}

// The search order of resource lookups: the current resource handle, the program, the chain.
std::vector<HINSTANCE> AfxResourceSearchOrder() {
    std::vector<HINSTANCE> order;
    const AFX_MODULE_STATE* state = AfxGetModuleState();
    // Null and repeated handles are skipped. If the resource handle and the program are both A and
    // the chain holds B, the order is A, B.
    auto add = [&order](HINSTANCE h) {
        if (h && std::find(order.begin(), order.end(), h) == order.end())
            order.push_back(h);
    };
    // The first module that has the number wins, so the current resource handle can override
    // resources of the program and the libraries.
    add(state->m_hCurrentResourceHandle);
    add(state->m_hCurrentInstanceHandle);
    for (CDynLinkLibrary* library : AfxLibraryChain())
        add(library->m_hResource);
    return order;
}

} // namespace

void AfxRegisterMenu(HINSTANCE module, UINT id, std::vector<AfxMenuTemplateLine> lines) {
    // operator[] creates the module's entry on its first registration; a number registered again
    // replaces the old resource. The other register functions work alike.
    AfxResourceTable()[module].menus[id] = std::move(lines);
}
void AfxRegisterString(HINSTANCE module, UINT id, const char* text) {
    // std::string cannot be built from null, so null is stored as an empty text, which still
    // counts as registered.
    AfxResourceTable()[module].strings[id] = text ? text : "";
}
void AfxRegisterIcon(HINSTANCE module, UINT id, AfxIconResource icon) {
    AfxResourceTable()[module].icons[id] = std::move(icon);
}
void AfxRegisterBitmap(HINSTANCE module, UINT id, AfxIconResource bitmap) {
    AfxResourceTable()[module].bitmaps[id] = std::move(bitmap);
}
void AfxRegisterToolBar(HINSTANCE module, UINT id, AfxToolBarResource toolBar) {
    AfxResourceTable()[module].toolBars[id] = std::move(toolBar);
}
void AfxRegisterDialog(HINSTANCE module, UINT id, AfxDialogTemplate dialogTemplate) {
    AfxResourceTable()[module].dialogs[id] = std::move(dialogTemplate);
}
void AfxUnregisterResources(HINSTANCE module) {
    // Pointers handed out earlier for this module's menus, dialogs, toolbars and icons dangle from
    // here on.
    AfxResourceTable().erase(module);
}

BOOL AfxModuleHasResource(HINSTANCE module, UINT id, UINT type) {
    const AfxModuleResources* r = AfxResourcesOf(module);
    return r && AfxHas(*r, id, type) ? TRUE : FALSE;
}

HINSTANCE AfxFindResourceHandle(UINT id, UINT type) {
    for (HINSTANCE module : AfxResourceSearchOrder())
        if (AfxModuleHasResource(module, id, type))
            return module;
    return nullptr;
}

const std::vector<AfxMenuTemplateLine>* AfxFindMenuResource(UINT id) {
    HINSTANCE module = AfxFindResourceHandle(id, RT_MENU);
    // at() does not throw here, because AfxFindResourceHandle returned a module that has this
    // number under the same kind.
    return module ? &AfxResourcesOf(module)->menus.at(id) : nullptr;
}
const AfxIconResource* AfxFindIconResource(UINT id) {
    HINSTANCE module = AfxFindResourceHandle(id, RT_ICON);
    return module ? &AfxResourcesOf(module)->icons.at(id) : nullptr;
}
const AfxToolBarResource* AfxFindToolBarResource(UINT id) {
    HINSTANCE module = AfxFindResourceHandle(id, RT_TOOLBAR);
    return module ? &AfxResourcesOf(module)->toolBars.at(id) : nullptr;
}
const AfxDialogTemplate* AfxFindDialogResource(UINT id) {
    HINSTANCE module = AfxFindResourceHandle(id, RT_DIALOG);
    return module ? &AfxResourcesOf(module)->dialogs.at(id) : nullptr;
}

BOOL AfxLoadString(UINT id, CString& text) {
    HINSTANCE module = AfxFindResourceHandle(id, RT_STRING);
    if (!module) {
        // The caller's old text is cleared, so a failed load cannot pass for a loaded string. A
        // registered empty string differs from a missing one by the TRUE result.
        text.Empty();
        return FALSE;
    }
    text = AfxResourcesOf(module)->strings.at(id).c_str();
    return TRUE;
}

BOOL CString::LoadString(UINT id) {
    return AfxLoadString(id, *this);
}

AFX_MODULE_STATE* AfxGetModuleState() {
    static AFX_MODULE_STATE state;
    return &state;
}
HINSTANCE AfxGetInstanceHandle() {
    return AfxGetModuleState()->m_hCurrentInstanceHandle;
}
HINSTANCE AfxGetResourceHandle() {
    return AfxGetModuleState()->m_hCurrentResourceHandle;
}
void AfxSetResourceHandle(HINSTANCE module) {
    AfxGetModuleState()->m_hCurrentResourceHandle = module;
}

// Fills in the handles but does not join the resource search; for that a CDynLinkLibrary must be
// built from the state afterwards, as its constructor copies the handles.
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HINSTANCE module) {
    if (!module)
        return FALSE;
    state.hModule = module;
    state.hResource = module;
    state.bInitialized = TRUE;
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL) {
    // Makes a second call do nothing.
    if (!state.bInitialized)
        return;
    auto& chain = AfxLibraryChain();
    // The libraries are collected first because deleting one erases it from the chain, which would
    // invalidate a running loop. They are deleted here, so they must have been created with new.
    std::vector<CDynLinkLibrary*> mine;
    for (CDynLinkLibrary* library : chain)
        if (library->m_hModule == state.hModule)
            mine.push_back(library);
    for (CDynLinkLibrary* library : mine)
        delete library; // leaves the chain in its destructor
    AfxUnregisterResources(state.hModule);
    // Without this, lookups would go on starting at a module that is gone; they fall back to the
    // program.
    if (AfxGetResourceHandle() == state.hResource)
        AfxSetResourceHandle(AfxGetInstanceHandle());
    state.bInitialized = FALSE;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state) : m_hModule(state.hModule), m_hResource(state.hResource) {
    AfxLibraryChain().push_back(this);
}

CDynLinkLibrary::~CDynLinkLibrary() {
    auto& chain = AfxLibraryChain();
    chain.erase(std::remove(chain.begin(), chain.end(), this), chain.end());
}

std::vector<HINSTANCE> AfxGetExtensionModules() {
    std::vector<HINSTANCE> modules;
    for (CDynLinkLibrary* library : AfxLibraryChain())
        modules.push_back(library->m_hModule);
    return modules;
}

// ---------------------------------------------------------------------------------------------
// Menus.

HMENU CreateMenu() {
    return new HMENU__();
}
HMENU CreatePopupMenu() {
    // Menu bars and popups share one structure; what makes a menu a popup is being appended with
    // MF_POPUP.
    return new HMENU__();
}

// A menu owns the popups appended to it and destroys them recursively. A popup must therefore hang
// in one menu at most and must not be destroyed separately while it hangs there.
BOOL DestroyMenu(HMENU menu) {
    if (!menu)
        return FALSE;
    for (auto& item : menu->items)
        if (item.popup)
            DestroyMenu(item.popup);
    delete menu;
    return TRUE;
}

// The third argument is a submenu handle with MF_POPUP and a command number otherwise. A null
// submenu is refused before anything is added; a separator keeps number 0.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
    if (!menu)
        return FALSE;
    HMENU__::Item item{flags, 0, nullptr, text ? text : ""};
    if (flags & MF_POPUP) {
        item.popup = reinterpret_cast<HMENU>(idOrPopup);
        if (!item.popup)
            return FALSE;
    } else if (!(flags & MF_SEPARATOR)) {
        item.id = static_cast<UINT>(idOrPopup);
    }
    menu->items.push_back(std::move(item));
    return TRUE;
}

namespace {

// By position this looks at the given menu alone; by command it searches the submenus depth first
// and returns the first match. Popup entries and separators do not match by command. The result
// points into the item vector, so appending to that menu can invalidate it.
HMENU__::Item* AfxFindMenuItem(HMENU menu, UINT item, UINT flags) {
    if (!menu)
        return nullptr;
    if (flags & MF_BYPOSITION)
        return item < menu->items.size() ? &menu->items[item] : nullptr;
    for (auto& entry : menu->items) {
        if (entry.popup) {
            if (HMENU__::Item* found = AfxFindMenuItem(entry.popup, item, flags))
                return found;
        } else if (!(entry.flags & MF_SEPARATOR) && entry.id == item) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

// One argument carries both the lookup mode (MF_BYPOSITION) and the new state (MF_CHECKED). The
// answer is the former check state, or -1 cast to DWORD when the item is not found.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
    HMENU__::Item* entry = AfxFindMenuItem(menu, item, check);
    if (!entry)
        return static_cast<DWORD>(-1);
    const DWORD previous = entry->flags & MF_CHECKED;
    entry->flags = (entry->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return previous;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    HMENU__::Item* entry = AfxFindMenuItem(menu, item, enable);
    if (!entry)
        return static_cast<UINT>(-1);
    const UINT previous = entry->flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so an argument with neither of them enables the item.
    entry->flags = (entry->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    HMENU__::Item* entry = AfxFindMenuItem(menu, item, flags);
    if (!entry)
        return static_cast<UINT>(-1);
    // -1 has all bits set, so callers must compare with it before testing single flags.
    return entry->flags | (entry->popup ? MF_POPUP : 0);
}

HMENU GetSubMenu(HMENU menu, int position) {
    if (!menu || position < 0 || static_cast<std::size_t>(position) >= menu->items.size())
        return nullptr;
    return menu->items[static_cast<std::size_t>(position)].popup;
}

int GetMenuItemCount(HMENU menu) {
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    if (!menu || position < 0 || static_cast<std::size_t>(position) >= menu->items.size())
        return static_cast<UINT>(-1);
    const auto& item = menu->items[static_cast<std::size_t>(position)];
    // A popup has no command number and gives -1, like a bad position; a separator gives 0.
    if (item.popup)
        return static_cast<UINT>(-1);
    return item.id;
}

CMenu::~CMenu() {
    // The object destroys the menu it still holds; call Detach first when the handle must live on.
    DestroyMenu();
}

BOOL CMenu::CreateMenu() {
    return Attach(::CreateMenu());
}
BOOL CMenu::CreatePopupMenu() {
    return Attach(::CreatePopupMenu());
}

// Turns the flat template into a tree with a stack of open menus. POPUP File, ITEM Open, END, ITEM
// Exit gives a root with File and Exit, and Open inside File. If the number is not found, the menu
// held before stays.
BOOL CMenu::LoadMenu(UINT id) {
    const std::vector<AfxMenuTemplateLine>* lines = AfxFindMenuResource(id);
    if (!lines)
        return FALSE;
    HMENU root = ::CreateMenu();
    std::vector<HMENU> open{root};
    for (const AfxMenuTemplateLine& line : *lines) {
        HMENU top = open.back();
        switch (line.kind) {
        case AFX_MENU_POPUP: {
            HMENU popup = ::CreatePopupMenu();
            ::AppendMenu(top, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), line.text.c_str());
            // The popup is already linked into its parent and is filled afterwards; this works
            // because the handle points to the same object.
            open.push_back(popup);
            break;
        }
        case AFX_MENU_ITEM:
            ::AppendMenu(top, MF_STRING, line.id, line.text.c_str());
            break;
        case AFX_MENU_SEPARATOR:
            ::AppendMenu(top, MF_SEPARATOR, 0, nullptr);
            break;
        case AFX_MENU_END:
            // The root is not popped, so surplus end lines are ignored and open.back() stays
            // valid.
            if (open.size() > 1)
                open.pop_back();
            break;
        }
    }
    // The old menu is released once the new one is complete.
    DestroyMenu();
    m_hMenu = root;
    return TRUE;
}

BOOL CMenu::Attach(HMENU menu) {
    // A handle already held is not overwritten; detach or destroy it first.
    if (!menu || m_hMenu)
        return FALSE;
    m_hMenu = menu;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu)
        return FALSE;
    ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    return TRUE;
}

namespace {
// The wrappers made by FromHandle do not own their menus. They are detached before they are
// destroyed, or ~CMenu would destroy menus that belong to others.
struct AfxTemporaryMenus {
    std::map<HMENU, std::unique_ptr<CMenu>> menus;
    ~AfxTemporaryMenus() {
        for (auto& entry : menus)
            entry.second->Detach();
    }
};
AfxTrackPopupHook g_trackPopupHook = nullptr;
} // namespace

// Returns one wrapper per handle, the same one on repeated calls. It belongs to the table, so the
// caller must not delete it.
CMenu* CMenu::FromHandle(HMENU menu) {
    if (!menu)
        return nullptr;
    static AfxTemporaryMenus temporaries;
    auto& slot = temporaries.menus[menu];
    if (!slot) {
        slot = std::make_unique<CMenu>();
        slot->m_hMenu = menu;
    }
    return slot.get();
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
    return ::AppendMenu(m_hMenu, flags, idOrPopup, text);
}
UINT CMenu::CheckMenuItem(UINT item, UINT check) {
    return static_cast<UINT>(::CheckMenuItem(m_hMenu, item, check));
}
UINT CMenu::EnableMenuItem(UINT item, UINT enable) {
    return ::EnableMenuItem(m_hMenu, item, enable);
}
UINT CMenu::GetMenuState(UINT item, UINT flags) const {
    return ::GetMenuState(m_hMenu, item, flags);
}
int CMenu::GetMenuItemCount() const {
    return ::GetMenuItemCount(m_hMenu);
}
UINT CMenu::GetMenuItemID(int position) const {
    return ::GetMenuItemID(m_hMenu, position);
}
// An unknown item gives an empty text and length 0, the same answer as an item without text.
int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
    HMENU__::Item* entry = AfxFindMenuItem(m_hMenu, item, flags);
    text = entry ? entry->text.c_str() : "";
    return text.GetLength();
}
CMenu* CMenu::GetSubMenu(int position) const {
    return FromHandle(::GetSubMenu(m_hMenu, position));
}

AfxTrackPopupHook AfxSetTrackPopupHook(AfxTrackPopupHook hook) {
    AfxTrackPopupHook previous = g_trackPopupHook;
    g_trackPopupHook = hook;
    return previous;
}

namespace {
bool AfxCanShowWindows() {
    if (!AfxHasWidgetApplication())
        return false;
    // These two Qt platforms show nothing to a user, so a popup run there would wait for a choice
    // that nobody can make.
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
} // namespace

// Copies the tree into a QMenu recursively. The sink is copied into each connection, so it may be
// called long after this function returned; whatever it captures must live as long as the actions.
void AfxFillQMenu(HMENU menu, QMenu* target, std::function<void(UINT)> sink) {
    if (!menu || !target)
        return;
    for (const auto& item : menu->items) {
        if (item.flags & MF_SEPARATOR) {
            target->addSeparator();
        } else if (item.popup) {
            QMenu* sub = target->addMenu(QString::fromStdString(item.text));
            AfxFillQMenu(item.popup, sub, sink);
        } else {
            QAction* action = target->addAction(QString::fromStdString(item.text));
            // Must precede setChecked, because Qt ignores the checked state of an action that is
            // not checkable.
            action->setCheckable((item.flags & MF_CHECKED) != 0);
            action->setChecked((item.flags & MF_CHECKED) != 0);
            action->setEnabled((item.flags & (MF_GRAYED | MF_DISABLED)) == 0);
            const UINT id = item.id;
            QObject::connect(action, &QAction::triggered, action, [sink, id]() {
                // Calling an empty std::function would throw, so a menu can also be filled without
                // a sink.
                if (sink)
                    sink(id);
            });
        }
    }
}

// Coordinates are screen coordinates. A hook replaces the popup altogether; with neither hook nor
// visible platform, nothing is chosen.
BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT) {
    UINT chosen = 0;
    if (g_trackPopupHook) {
        chosen = g_trackPopupHook(m_hMenu, x, y);
    } else if (AfxCanShowWindows()) {
        QMenu popup;
        // Capturing the local by reference works because exec blocks until the popup has closed.
        AfxFillQMenu(m_hMenu, &popup, [&chosen](UINT id) { chosen = id; });
        popup.exec(QPoint(x, y));
    }
    // With TPM_RETURNCMD the number itself is the answer, 0 for no choice, and the owner gets no
    // command.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen && owner)
        owner->OnCommand(chosen, CN_COMMAND);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Windows.

namespace {
// The first property links a widget to its CWnd, the second holds its control number. Both are
// dynamic properties, so ordinary Qt widgets can carry them without subclassing.
const char* const kAfxWndProperty = "afxWnd";
const char* const kAfxCtrlIdProperty = "afxCtrlId";
AfxModalDialogHook g_modalDialogHook = nullptr;
} // namespace

struct CWnd::Impl {
    // Turns null by itself when Qt deletes the widget, for example together with its parent.
    QPointer<QWidget> widget;
    // True when this object has to destroy the widget; false when it is merely attached.
    bool owned = false;
    // Wrappers that GetDlgItem makes for controls without an object of their own, by control
    // number. Mutable because GetDlgItem is const.
    mutable std::map<int, std::unique_ptr<CWnd>> temporaries;
};

BOOL AfxHasWidgetApplication() {
    // The cast tells a widget application from a console or plain GUI one; Qt does not allow
    // widgets without a QApplication.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? TRUE : FALSE;
}

CWnd::CWnd() : m_impl(std::make_unique<Impl>()) {}

CWnd::~CWnd() {
    m_impl->temporaries.clear();
    if (m_impl->widget) {
        QWidget* widget = m_impl->widget;
        // The property is cleared only while it names this object, so a binding made by another
        // object survives.
        if (CWnd::FromWidget(widget) == this)
            widget->setProperty(kAfxWndProperty, QVariant());
        if (m_impl->owned) {
            widget->hide();
            // Deletion waits for the event loop, because the object may be destroyed from within
            // one of the widget's own signals.
            widget->deleteLater();
        }
    }
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

BOOL CWnd::Create(LPCTSTR, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!AfxHasWidgetApplication() || GetWidget())
        return FALSE;
    QWidget* widget = new QWidget(parent ? parent->GetWidget() : nullptr);
    widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (windowName)
        widget->setWindowTitle(QString::fromUtf8(windowName));
    widget->setProperty(kAfxCtrlIdProperty, static_cast<int>(id));
    SetOwnedWidget(widget);
    if (style & WS_VISIBLE)
        widget->show();
    return TRUE;
}

// Sets both directions of the link and takes ownership. Callers first make sure that no widget is
// bound, since a former one would be dropped without being destroyed.
void CWnd::SetOwnedWidget(QWidget* widget) {
    m_impl->widget = widget;
    m_impl->owned = true;
    widget->setProperty(kAfxWndProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
}

// Binds without taking ownership: destroying the object later leaves the widget alive. An object
// that already has a widget refuses.
BOOL CWnd::Attach(QWidget* widget) {
    if (!widget || GetWidget())
        return FALSE;
    m_impl->widget = widget;
    m_impl->owned = false;
    widget->setProperty(kAfxWndProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    return TRUE;
}

// Undoes the link on both sides and gives up ownership, so whoever receives an owned widget must
// see to its deletion.
QWidget* CWnd::Detach() {
    QWidget* widget = m_impl->widget;
    if (widget && CWnd::FromWidget(widget) == this)
        widget->setProperty(kAfxWndProperty, QVariant());
    m_impl->widget = nullptr;
    m_impl->owned = false;
    return widget;
}

// Makes this object the one bound to the numbered control. The parent's cached wrapper is dropped
// and another bound object is detached first, which leaves the widget with a single CWnd.
BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!parent || !parent->GetWidget())
        return FALSE;
    for (QWidget* child : parent->GetWidget()->findChildren<QWidget*>()) {
        // A widget without a number reads as 0 here; the validity test keeps number 0 from
        // matching such widgets.
        if (child->property(kAfxCtrlIdProperty).toInt() == static_cast<int>(id) &&
            child->property(kAfxCtrlIdProperty).isValid()) {
            parent->m_impl->temporaries.erase(static_cast<int>(id));
            if (CWnd* bound = FromWidget(child))
                bound->Detach();
            return Attach(child);
        }
    }
    return FALSE;
}

BOOL CWnd::DestroyWindow() {
    QWidget* widget = m_impl->widget;
    if (!widget)
        return FALSE;
    m_impl->temporaries.clear();
    // Read before Detach, which resets the flag.
    const bool owned = m_impl->owned;
    Detach();
    if (owned) {
        widget->hide();
        widget->deleteLater();
    }
    // Comes last because, by a common MFC idiom, an override may delete the object; no member is
    // used after it.
    PostNcDestroy();
    return TRUE;
}

QWidget* CWnd::GetWidget() const {
    return m_impl->widget.data();
}

void CWnd::GetClientRect(RECT* rect) const {
    if (!rect)
        return;
    const QWidget* widget = GetWidget();
    *rect = RECT{0, 0, widget ? widget->width() : 0, widget ? widget->height() : 0};
}

void CWnd::GetWindowRect(RECT* rect) const {
    if (!rect)
        return;
    // Right and bottom lie one past the last pixel: a widget of 200 by 80 at (100, 50) gives 100,
    // 50, 300, 130.
    const QWidget* widget = GetWidget();
    if (!widget) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    *rect = RECT{origin.x(), origin.y(), origin.x() + widget->width(), origin.y() + widget->height()};
}

void CWnd::ScreenToClient(RECT* rect) const {
    const QWidget* widget = GetWidget();
    if (!rect || !widget)
        return;
    // Only the top left corner is mapped and the others move by the same offset, so the size is
    // kept. For a widget at (100, 50), the rectangle 110, 60, 130, 90 becomes 10, 10, 30, 40.
    const QPoint origin = widget->mapFromGlobal(QPoint(rect->left, rect->top));
    const int dx = origin.x() - rect->left;
    const int dy = origin.y() - rect->top;
    *rect = RECT{rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy};
}

// The window to be placed after is ignored, so the stacking order does not change.
BOOL CWnd::SetWindowPos(const CWnd*, int x, int y, int cx, int cy, UINT flags) {
    QWidget* widget = GetWidget();
    if (!widget)
        return FALSE;
    if (!(flags & SWP_NOMOVE))
        widget->move(x, y);
    if (!(flags & SWP_NOSIZE))
        widget->resize(cx, cy);
    return TRUE;
}

void CWnd::Invalidate(BOOL) {
    if (QWidget* widget = GetWidget())
        widget->update();
}

// Looks at this one widget and not at its parents. The stored address is returned unchecked, which
// is why Detach and the destructor must clear the property.
CWnd* CWnd::FromWidget(const QWidget* widget) {
    if (!widget)
        return nullptr;
    const QVariant value = widget->property(kAfxWndProperty);
    return value.isValid() ? reinterpret_cast<CWnd*>(value.value<quintptr>()) : nullptr;
}

BOOL CWnd::ShowWindow(int command) {
    QWidget* widget = GetWidget();
    if (!widget)
        return FALSE;
    // As in the Windows API, the result is the former visibility and not success. Commands other
    // than SW_HIDE simply show the window.
    const BOOL wasVisible = widget->isVisible() ? TRUE : FALSE;
    if (command == SW_HIDE)
        widget->hide();
    else
        widget->show();
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
    QWidget* widget = GetWidget();
    return widget && widget->isVisible() ? TRUE : FALSE;
}

BOOL CWnd::EnableWindow(BOOL enable) {
    QWidget* widget = GetWidget();
    if (!widget)
        return FALSE;
    // The result tells whether the window was disabled before, so TRUE does not mean that it is
    // enabled now.
    const BOOL wasDisabled = widget->isEnabled() ? FALSE : TRUE;
    widget->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    QWidget* widget = GetWidget();
    return widget && widget->isEnabled() ? TRUE : FALSE;
}

namespace {

// What counts as the text depends on the widget class; anything not listed, such as a dialog,
// gives its window title. AfxSetWidgetText follows the same classes.
QString AfxWidgetText(const QWidget* widget) {
    if (!widget)
        return QString();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText();
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return widget->windowTitle();
}

void AfxSetWidgetText(QWidget* widget, const QString& text) {
    if (!widget)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // A box with a fixed list can show nothing but its entries: a text not found gives -1 and
        // leaves it without a current entry.
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
    } else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(text);
    else
        widget->setWindowTitle(text);
}

} // namespace

void CWnd::SetWindowText(LPCTSTR text) {
    AfxSetWidgetText(GetWidget(), QString::fromUtf8(text ? text : ""));
}

void CWnd::GetWindowText(CString& text) const {
    text = AfxWidgetText(GetWidget()).toStdString();
}

CString CWnd::GetWindowText() const {
    CString text;
    GetWindowText(text);
    return text;
}

int CWnd::GetWindowTextLength() const {
    return GetWindowText().GetLength();
}

void CWnd::SetFocus() {
    if (QWidget* widget = GetWidget())
        widget->setFocus();
}

CWnd* CWnd::GetParent() const {
    QWidget* widget = GetWidget();
    // Climbs past widgets without an object, such as the tab holders of a property sheet, up to
    // the nearest bound one.
    for (QWidget* p = widget ? widget->parentWidget() : nullptr; p; p = p->parentWidget())
        if (CWnd* bound = FromWidget(p))
            return bound;
    return nullptr;
}

int CWnd::GetDlgCtrlID() const {
    QWidget* widget = GetWidget();
    return widget ? widget->property(kAfxCtrlIdProperty).toInt() : 0;
}

void CWnd::SetDlgCtrlID(int id) {
    if (QWidget* widget = GetWidget())
        widget->setProperty(kAfxCtrlIdProperty, id);
}

// Searches nested children too and returns the first with this number. A wrapper returned from the
// cache belongs to this window and goes away when the window is destroyed or the control is
// subclassed, so callers should not keep it.
CWnd* CWnd::GetDlgItem(int id) const {
    QWidget* widget = GetWidget();
    if (!widget)
        return nullptr;
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        const QVariant value = child->property(kAfxCtrlIdProperty);
        if (!value.isValid() || value.toInt() != id)
            continue;
        if (CWnd* bound = FromWidget(child))
            return bound;
        auto& slot = m_impl->temporaries[id];
        // A wrapper is replaced when its widget was deleted or another widget now carries the
        // number.
        if (!slot || slot->GetWidget() != child) {
            slot = std::make_unique<CWnd>();
            slot->Attach(child);
        }
        return slot.get();
    }
    return nullptr;
}

void CWnd::SetDlgItemText(int id, LPCTSTR text) {
    if (CWnd* item = GetDlgItem(id))
        item->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, CString& text) const {
    CWnd* item = GetDlgItem(id);
    if (!item) {
        // Cleared so that a missing control does not leave the caller's old text standing.
        text.Empty();
        return 0;
    }
    item->GetWindowText(text);
    return text.GetLength();
}

void CWnd::CheckDlgButton(int id, UINT check) {
    CWnd* item = GetDlgItem(id);
    if (auto* button = item ? qobject_cast<QAbstractButton*>(item->GetWidget()) : nullptr)
        button->setChecked(check != 0);
}

UINT CWnd::IsDlgButtonChecked(int id) const {
    CWnd* item = GetDlgItem(id);
    auto* button = item ? qobject_cast<QAbstractButton*>(item->GetWidget()) : nullptr;
    return button && button->isChecked() ? 1u : 0u;
}

CMenu* CWnd::GetMenu() const {
    return CMenu::FromHandle(m_hMenu);
}

BOOL CWnd::SetMenu(CMenu* menu) {
    // Stores the bare handle; the window does not take the menu over, so the menu must outlive its
    // use here.
    m_hMenu = menu ? menu->GetSafeHmenu() : nullptr;
    return TRUE;
}

// Runs DoDataExchange in one direction: FALSE loads the controls, TRUE saves them. A failed check
// arrives as CUserException and becomes FALSE; other exceptions pass through. Members saved before
// the failure keep their new values.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    try {
        DoDataExchange(&exchange);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::OnCommand(UINT id, int code) {
    // TRUE means that a handler took the command; overrides call this first and apply their
    // defaults when it answers FALSE.
    return OnCmdMsg(id, code, nullptr, nullptr);
}

// The caption is ignored.
int CWnd::MessageBox(LPCTSTR text, LPCTSTR, UINT type) {
    return AfxMessageBox(text, type);
}

QWidget* CDataExchange::PrepareCtrl(int id) {
    // Recorded before the lookup, since Fail uses it to find the control that gets the focus.
    m_idLastControl = id;
    m_bEditLastControl = FALSE;
    CWnd* item = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
    return item ? item->GetWidget() : nullptr;
}

QWidget* CDataExchange::PrepareEditCtrl(int id) {
    QWidget* widget = PrepareCtrl(id);
    // Set after PrepareCtrl, which resets the flag.
    m_bEditLastControl = TRUE;
    return widget;
}

// Ends the exchange by throwing, in both directions; focus and selection change only while saving.
// Selecting the whole text lets the user type over the wrong entry.
void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_pDlgWnd) {
        if (CWnd* item = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
            item->SetFocus();
            if (auto* edit = qobject_cast<QLineEdit*>(item->GetWidget()))
                edit->selectAll();
        }
    }
    AfxThrowUserException();
}

// ---------------------------------------------------------------------------------------------
// Dialogs.

namespace {

// The dialog window: Escape and the close box go to the dialog object as Cancel, so that the object
// decides how the dialog ends.
class AfxDialogWidget : public QDialog {
public:
    explicit AfxDialogWidget(QWidget* parent) : QDialog(parent) {}

    void reject() override {
        if (CWnd* owner = CWnd::FromWidget(this))
            owner->OnCommand(IDCANCEL, BN_CLICKED);
        else
            QDialog::reject();
    }
};

void AfxNotify(QWidget* dialog, int id, int code) {
    // The owner is looked up when the signal arrives, so controls can be built before the dialog
    // object is bound. A deleted dialog arrives as null and the notification is dropped.
    if (CWnd* owner = CWnd::FromWidget(dialog))
        owner->OnCommand(static_cast<UINT>(id), code);
}

// The text a button shows: "&" marks the mnemonic and "&&" stands for "&".
QString AfxButtonDisplayText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "&File" shows as "File" and "A && B" as "A & B"; a single "&" at the very end is kept.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// A text wider than its control by more than this many times the font's units does not widen the
// dialog: such a control is not sized for its text, and following it would blow the dialog up.
constexpr double kAfxMaxUnitsWidening = 2.0;

} // namespace

int AfxDialogUnits::X(int units) const {
    // Rounds to the nearest pixel, halves away from zero: 50 units at 1.75 are 87.5 and give 88.
    return static_cast<int>(std::lround(units * x));
}

int AfxDialogUnits::Y(int units) const {
    return static_cast<int>(std::lround(units * y));
}

// A horizontal unit is a quarter of the average letter width, a vertical one an eighth of the font
// height. If the 52 letters take 364 pixels and the font is 16 high, x is 364 / 52 / 4 = 1.75 and
// y is 2. A measure of zero keeps the default.
AfxDialogUnits AfxGetFontDialogUnits(const QFont& font) {
    const QFontMetricsF metrics(font);
    const double letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    AfxDialogUnits units;
    if (letters > 0)
        units.x = letters / 52.0 / 4.0;
    if (metrics.height() > 0)
        units.y = metrics.height() / 8.0;
    return units;
}

// Gives the pixels a control needs to show its whole text, including the indicator or frame that
// the style draws beside it. Kinds that return 0 have no influence on the dialog's width.
int AfxDialogControlTextWidth(const AfxDialogControl& control, const QWidget* widget) {
    if (!widget || control.text.empty())
        return 0;
    const QString text = QString::fromUtf8(control.text.c_str());
    const QFontMetrics metrics(widget->font());
    QStyle* style = widget->style();
    switch (control.kind) {
    case AFX_CTRL_STATIC:
        // A label shows its text as it stands, on one line.
        return metrics.horizontalAdvance(text);
    case AFX_CTRL_CHECKBOX:
        return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget) +
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, widget) +
               metrics.horizontalAdvance(AfxButtonDisplayText(text));
    case AFX_CTRL_RADIOBUTTON:
        return style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, widget) +
               style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, widget) +
               metrics.horizontalAdvance(AfxButtonDisplayText(text));
    case AFX_CTRL_PUSHBUTTON:
    case AFX_CTRL_DEFPUSHBUTTON:
        return style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, widget) +
               2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget) +
               metrics.horizontalAdvance(AfxButtonDisplayText(text));
    default:
        return 0;
    }
}

// Starts from the font's units and widens x until the texts fit. The one result serves the dialog
// and its controls alike, so the layout keeps its proportions; y is left at the font's value.
AfxDialogUnits AfxGetDialogUnits(const AfxDialogTemplate& dialogTemplate, const QWidget* widget) {
    if (!widget)
        return AfxDialogUnits();
    const AfxDialogUnits font = AfxGetFontDialogUnits(widget->font());
    AfxDialogUnits units = font;
    for (const AfxDialogControl& control : dialogTemplate.controls) {
        // Also keeps the division below from dividing by zero.
        if (control.cx <= 0)
            continue;
        const int needed = AfxDialogControlTextWidth(control, widget);
        // The unit that gives the text its room, kept a little above the exact quotient so that
        // rounding to pixels does not take it away again.
        const double x = (needed + 0.5) / control.cx;
        // With a font unit of 1.75, a text of 100 pixels in a control 50 units wide needs 100.5 /
        // 50 = 2.01, which is taken. In a control 20 units wide it would need 5.025, above the
        // limit of 3.5, and is passed over.
        if (x > units.x && x <= font.x * kAfxMaxUnitsWidening)
            units.x = x;
    }
    return units;
}

void AfxBuildDialogControls(const AfxDialogTemplate& dialogTemplate, QWidget* widget) {
    // The signal handlers copy this guarded pointer, so they see null instead of a dangling
    // address once the dialog is gone.
    QPointer<QWidget> dialog(widget);
    const AfxDialogUnits units = AfxGetDialogUnits(dialogTemplate, widget);
    QButtonGroup* radioGroup = nullptr;
    std::vector<QWidget*> groupBoxes;
    for (const AfxDialogControl& control : dialogTemplate.controls) {
        const QString text = QString::fromUtf8(control.text.c_str());
        const int id = control.id;
        QWidget* made = nullptr;
        // A radio group runs, as in the window system, from a control that starts a group to the
        // next one; other controls between its buttons do not end it.
        if (control.style & WS_GROUP)
            radioGroup = nullptr;
        switch (control.kind) {
        case AFX_CTRL_PUSHBUTTON:
        case AFX_CTRL_DEFPUSHBUTTON: {
            auto* button = new QPushButton(text, widget);
            // Push buttons in a QDialog are otherwise auto-default and would take the Enter key
            // from the real default button when focused.
            button->setAutoDefault(false);
            if (control.kind == AFX_CTRL_DEFPUSHBUTTON)
                button->setDefault(true);
            QObject::connect(button, &QPushButton::clicked, button, [dialog, id]() { AfxNotify(dialog, id, BN_CLICKED); });
            made = button;
            break;
        }
        case AFX_CTRL_STATIC:
            made = new QLabel(text, widget);
            break;
        case AFX_CTRL_EDIT: {
            auto* edit = new QLineEdit(text, widget);
            edit->setReadOnly((control.style & ES_READONLY) != 0);
            // textEdited fires for the user's typing but not for setText, so loading members into
            // the controls sends no EN_CHANGE.
            QObject::connect(edit, &QLineEdit::textEdited, edit, [dialog, id]() { AfxNotify(dialog, id, EN_CHANGE); });
            // Qt emits this when the field loses the focus and also when Enter is pressed, so
            // EN_KILLFOCUS arrives in both cases.
            QObject::connect(edit, &QLineEdit::editingFinished, edit, [dialog, id]() { AfxNotify(dialog, id, EN_KILLFOCUS); });
            made = edit;
            break;
        }
        case AFX_CTRL_CHECKBOX: {
            auto* box = new QCheckBox(text, widget);
            // clicked is not emitted by setChecked, so loading a value sends no command.
            QObject::connect(box, &QCheckBox::clicked, box, [dialog, id]() { AfxNotify(dialog, id, BN_CLICKED); });
            made = box;
            break;
        }
        case AFX_CTRL_RADIOBUTTON: {
            auto* radio = new QRadioButton(text, widget);
            // The group is made at the first radio button after a group start. Without explicit
            // groups Qt would treat all radio buttons of the same parent as one exclusive set.
            if (!radioGroup) {
                radioGroup = new QButtonGroup(widget);
                radioGroup->setExclusive(true);
            }
            radioGroup->addButton(radio);
            QObject::connect(radio, &QRadioButton::clicked, radio, [dialog, id]() { AfxNotify(dialog, id, BN_CLICKED); });
            made = radio;
            break;
        }
        case AFX_CTRL_GROUPBOX: {
            auto* group = new QGroupBox(text, widget);
            groupBoxes.push_back(group);
            made = group;
            break;
        }
        case AFX_CTRL_COMBOBOX: {
            auto* combo = new QComboBox(widget);
            combo->setEditable((control.style & CBS_DROPDOWN) != 0);
            // activated reports a choice by the user; setCurrentIndex does not emit it.
            QObject::connect(combo, &QComboBox::activated, combo, [dialog, id]() { AfxNotify(dialog, id, CBN_SELCHANGE); });
            made = combo;
            break;
        }
        case AFX_CTRL_LISTBOX: {
            auto* list = new QListWidget(widget);
            // Extended selection wins if both styles are set; with neither, the list keeps Qt's
            // single selection.
            if (control.style & LBS_EXTENDEDSEL)
                list->setSelectionMode(QAbstractItemView::ExtendedSelection);
            else if (control.style & LBS_MULTIPLESEL)
                list->setSelectionMode(QAbstractItemView::MultiSelection);
            QObject::connect(list, &QListWidget::itemClicked, list, [dialog, id]() { AfxNotify(dialog, id, LBN_SELCHANGE); });
            QObject::connect(list, &QListWidget::itemDoubleClicked, list, [dialog, id]() { AfxNotify(dialog, id, LBN_DBLCLK); });
            made = list;
            break;
        }
        case AFX_CTRL_CUSTOM:
            // An empty widget that holds the place and the number of the control.
            made = new QWidget(widget);
            break;
        }
        // A kind the switch does not know creates nothing and is skipped.
        if (!made)
            continue;
        made->setGeometry(units.X(control.x), units.Y(control.y), units.X(control.cx), units.Y(control.cy));
        // Controls numbered -1 get no number property, so GetDlgItem does not find them.
        if (id != -1)
            made->setProperty(kAfxCtrlIdProperty, id);
        if (control.style & WS_DISABLED)
            made->setEnabled(false);
    }
    // Group boxes frame the controls laid over them.
    for (QWidget* group : groupBoxes)
        group->lower();
}

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

// Builds the hidden window without loading any values; the callers run OnInitDialog afterwards.
// Fails when a window exists already, without a widget application, or when the template is not
// found.
BOOL CDialog::BuildFromTemplate(UINT templateId, CWnd* parent) {
    if (GetWidget() || !AfxHasWidgetApplication())
        return FALSE;
    const AfxDialogTemplate* dialogTemplate = AfxFindDialogResource(templateId);
    if (!dialogTemplate)
        return FALSE;
    m_nIDTemplate = templateId;
    if (parent)
        m_pParentWnd = parent;
    auto* widget = new AfxDialogWidget(m_pParentWnd ? m_pParentWnd->GetWidget() : nullptr);
    widget->setWindowTitle(QString::fromUtf8(dialogTemplate->caption.c_str()));
    const AfxDialogUnits units = AfxGetDialogUnits(*dialogTemplate, widget);
    // The controls sit at fixed positions without a layout, so the window is not resizable.
    widget->setFixedSize(units.X(dialogTemplate->cx), units.Y(dialogTemplate->cy));
    AfxBuildDialogControls(*dialogTemplate, widget);
    // From here on notifications of the controls reach this object, and GetDlgItem can find them.
    SetOwnedWidget(widget);
    return TRUE;
}

// Creates a modeless dialog, which stays hidden until ShowWindow is called.
BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    if (!BuildFromTemplate(templateId, parent))
        return FALSE;
    m_bModal = FALSE;
    m_nModalResult = -1;
    OnInitDialog();
    return TRUE;
}

INT_PTR CDialog::DoModal() {
    if (!BuildFromTemplate(m_nIDTemplate, m_pParentWnd))
        return -1;
    m_bModal = TRUE;
    // -1 stands for "not ended yet", so it cannot serve as an argument of EndDialog.
    m_nModalResult = -1;
    // OnInitDialog may already call EndDialog; the branches below then return that result without
    // entering an event loop.
    OnInitDialog();
    INT_PTR result = -1;
    if (g_modalDialogHook) {
        const INT_PTR answer = g_modalDialogHook(this);
        // A result set through EndDialog goes before the hook's own answer.
        result = m_nModalResult != -1 ? m_nModalResult : answer;
    } else if (m_nModalResult == -1) {
        auto* dialog = static_cast<QDialog*>(GetWidget());
        dialog->setModal(true);
        dialog->exec();
        result = m_nModalResult != -1 ? m_nModalResult : IDCANCEL;
    } else {
        result = m_nModalResult;
    }
    m_bModal = FALSE;
    // Only the window goes; the members stay readable for the caller, and DoModal can be called
    // again.
    DestroyWindow();
    return result;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // On a failed check the dialog stays open, with the focus on the control at fault.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// The result is stored even without a window, since DoModal reads it from the member. done() ends
// the modal loop; a modeless dialog is just hidden and keeps its window until DestroyWindow.
void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    auto* dialog = qobject_cast<QDialog*>(GetWidget());
    if (!dialog)
        return;
    if (m_bModal && dialog->isVisible())
        dialog->done(result);
    else
        dialog->hide();
}

BOOL CDialog::OnCommand(UINT id, int code) {
    // The message map comes first, so a dialog can handle OK or Cancel itself and suppress the
    // defaults below.
    if (CWnd::OnCommand(id, code))
        return TRUE;
    if (code == BN_CLICKED && id == static_cast<UINT>(IDOK)) {
        OnOK();
        return TRUE;
    }
    if (code == BN_CLICKED && id == static_cast<UINT>(IDCANCEL)) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

AfxModalDialogHook AfxSetModalDialogHook(AfxModalDialogHook hook) {
    AfxModalDialogHook previous = g_modalDialogHook;
    g_modalDialogHook = hook;
    return previous;
}

// ---------------------------------------------------------------------------------------------
// Threads, the application, the wait cursor, icons.

BOOL CWinThread::PumpMessage() {
    if (!QCoreApplication::instance())
        return FALSE;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return FALSE;
    // Handles what is pending and returns without waiting; TRUE when at least one event was
    // processed.
    return dispatcher->processEvents(QEventLoop::AllEvents) ? TRUE : FALSE;
}

CWinApp::CWinApp(LPCTSTR appName) : m_strAppName(appName) {
    AFX_MODULE_STATE* state = AfxGetModuleState();
    // The first application object registers itself; later ones do not replace it.
    if (!state->m_pCurrentWinApp)
        state->m_pCurrentWinApp = this;
}

CWinApp::~CWinApp() {
    AFX_MODULE_STATE* state = AfxGetModuleState();
    // An object that was not the registered one must not clear the registration.
    if (state->m_pCurrentWinApp == this)
        state->m_pCurrentWinApp = nullptr;
}

void CWinApp::WinHelp(DWORD, UINT) {
    CString file = m_strHelpFilePath;
    const int window = file.Find('>');
    // Drops everything from '>' on: "guide.hlp>main" opens "guide.hlp". The command and its data
    // are ignored.
    if (window >= 0)
        file = file.Left(window);
    if (!file.IsEmpty() && AfxCanShowWindows())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromUtf8(file.GetString())));
}

CWinApp* AfxGetApp() {
    return AfxGetModuleState()->m_pCurrentWinApp;
}

CWinThread* AfxGetThread() {
    // Stands in when there is no application object, so callers get a thread object in either
    // case.
    static CWinThread fallback;
    CWinApp* app = AfxGetApp();
    return app ? static_cast<CWinThread*>(app) : &fallback;
}

// The application's m_pMainWnd goes first, then the first visible QMainWindow. The result is null
// when neither exists.
CWnd* AfxGetMainWnd() {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd)
        return app->m_pMainWnd;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    QMainWindow* main = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<QMainWindow*>(widget); candidate && candidate->isVisible()) {
            main = candidate;
            break;
        }
    // One window object, bound to the main window found; rebound when that window changes.
    static CWnd bound;
    if (bound.GetWidget() != main) {
        bound.Detach();
        // A main window that already has its own CWnd is not bound again; the static object stays
        // empty and the existing one is returned below.
        if (main && !CWnd::FromWidget(main))
            bound.Attach(main);
    }
    if (main && !bound.GetWidget())
        return CWnd::FromWidget(main);
    return main ? &bound : nullptr;
}

namespace {
int g_waitCursors = 0;
}

// Qt keeps override cursors on a stack, so nested objects work as long as they are destroyed in
// reverse order. The count is kept even without a widget application.
CWaitCursor::CWaitCursor() {
    ++g_waitCursors;
    if (AfxHasWidgetApplication())
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

CWaitCursor::~CWaitCursor() {
    --g_waitCursors;
    if (AfxHasWidgetApplication())
        QApplication::restoreOverrideCursor();
}

void CWaitCursor::Restore() {
    // Replaces the top of the cursor stack without pushing, so the destructor's single pop still
    // matches.
    if (AfxHasWidgetApplication())
        QApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
}

int CWaitCursor::GetActiveCount() {
    return g_waitCursors;
}

HICON AfxLoadIcon(UINT id) {
    const AfxIconResource* icon = AfxFindIconResource(id);
    // The pixel count must match the size, 256 for 16 by 16, because AfxIconToQIcon later copies
    // whole rows without checking again.
    if (!icon || icon->width <= 0 || icon->height <= 0 ||
        icon->pixels.size() != static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height))
        return nullptr;
    // The caller owns the handle and releases it with DestroyIcon.
    return new HICON__{*icon};
}

BOOL CBitmap::LoadBitmap(UINT id) {
    HINSTANCE module = AfxFindResourceHandle(id, RT_BITMAP);
    const AfxIconResource* found = module ? &AfxResourcesOf(module)->bitmaps.at(id) : nullptr;
    if (!found || found->width <= 0 || found->height <= 0 ||
        found->pixels.size() != static_cast<std::size_t>(found->width) * static_cast<std::size_t>(found->height))
        return FALSE;
    // Copied on success alone, so a failed load keeps the picture loaded before.
    m_image = *found;
    return TRUE;
}

void AfxSetWindowBackground(CWnd* window, const CBitmap& bitmap, int x, int y) {
    QWidget* widget = window ? window->GetWidget() : nullptr;
    if (!widget || !bitmap.IsLoaded() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const AfxIconResource& picture = bitmap.GetImage();
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    // Copied row by row through scanLine, which leaves the spacing of the rows to Qt. One 32-bit
    // value is one ARGB32 pixel.
    for (int row = 0; row < picture.height; ++row)
        std::memcpy(image.scanLine(row), &picture.pixels[static_cast<std::size_t>(row * picture.width)],
                    static_cast<std::size_t>(picture.width) * sizeof(std::uint32_t));
    // The label is found again by its object name, so a second call changes the picture instead of
    // stacking another label.
    auto* label = widget->findChild<QLabel*>(QStringLiteral("afxBackground"), Qt::FindDirectChildrenOnly);
    if (!label) {
        label = new QLabel(widget);
        label->setObjectName(QStringLiteral("afxBackground"));
        // Clicks go through the picture to the window behind it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    label->setPixmap(QPixmap::fromImage(image));
    label->setGeometry(x, y, picture.width, picture.height);
    // Keeps the picture beneath the controls that share this parent.
    label->lower();
    label->show();
}

BOOL DestroyIcon(HICON icon) {
    if (!icon)
        return FALSE;
    delete icon;
    return TRUE;
}

QIcon AfxIconToQIcon(HICON icon) {
    // QPixmap needs a GUI application, so without one the result is an empty icon.
    if (!icon || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QIcon();
    QImage image(icon->image.width, icon->image.height, QImage::Format_ARGB32);
    for (int y = 0; y < icon->image.height; ++y)
        std::memcpy(image.scanLine(y), &icon->image.pixels[static_cast<std::size_t>(y * icon->image.width)],
                    static_cast<std::size_t>(icon->image.width) * sizeof(std::uint32_t));
    // The QIcon has its own pixels, so the handle may be destroyed afterwards.
    return QIcon(QPixmap::fromImage(image));
}

HICON CopyIcon(HICON icon) {
    // The copy is independent and needs its own DestroyIcon.
    return icon ? new HICON__{icon->image} : nullptr;
}
