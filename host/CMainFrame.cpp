/*
 * Builds the main window's menus, tool bars and status bar and turns a triggered item into a
 * command number passed to m_sink; OnCommand carries out the frame's own numbers and returns false
 * for the rest. Two sets of top-level menus, one for an empty frame and one for an open document,
 * are built in the constructor, and ShowDocumentMenu swaps them by visibility. Add-on popups are
 * appended behind the built-in ones, so code that reaches a built-in menu by its position keeps
 * working. Check marks are pulled from m_state when a menu or tool bar is about to show, not
 * pushed when something changes.
 */
#include "host/CMainFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QResizeEvent>
#include <QToolBar>
#include <QToolButton>

#include "host/CFavoriteDir.h"
#include "host/CKIVUData.h"
#include "host/CMyStatusBar.h"
#include "host/KivuHostStrings.h"
#include "interfaces/IKIVUAddOn.h"

namespace {

// The favourites own the closed range 33000 to 33050: favourite i has the number 33000 + i, and
// OnCommand subtracts the base to get i back.
constexpr UINT kFrameFavoritesFirst = 33000;
constexpr UINT kFrameFavoritesLast = 33050;
// Window items take nine numbers from here, 32001 to 32009, in the order of the visible windows.
constexpr UINT kFrameWindowFirst = 32001;
constexpr UINT kFrameOrganize = 32998;
constexpr UINT kFrameRecognitionBar = 33059;
constexpr UINT kFrameViewBar = 33057;
constexpr UINT kFrameToolbarToggle = 59392;
constexpr UINT kFrameStatusToggle = 59393;
constexpr UINT kFrameCascade = 57650;
constexpr UINT kFrameTileHorizontally = 57651;
constexpr UINT kFrameTileVertically = 57652;
constexpr UINT kFrameOpen = 57601;

// The buttons of the main tool bar (0 a separator) and of the sketch tool bar.
const std::vector<UINT> kMainToolBar = {57601, 0,     57634, 0,     57607, 0,     32811, 33061, 32778, 0,
                                        32893, 32962, 32889, 32892, 32890, 32891, 32780, 0,     32772, 32773,
                                        32774, 32781, 32964, 0,     32990, 33063, 32991, 32994, 0,     32967,
                                        32784, 32785, 32783, 0,     32971, 32972, 0,     33068, 0,     32961};
const std::vector<UINT> kSketchToolBar = {33065, 32996, 32992, 32993, 33064};

// Fills the Qt menu from a class-library menu, every command item carrying its id as data.
void FrameFillMenu(HMENU menu, QMenu* target, const std::function<void(UINT)>& sink) {
    // A null menu on either side ends the call, which also ends the recursion for a popup that
    // could not be made.
    if (!menu || !target)
        return;
    for (const auto& item : menu->items) {
        if (item.flags & MF_SEPARATOR) {
            target->addSeparator();
        } else if (item.popup) {
            // A nested popup is filled by the same function, so its commands reach the same sink
            // at whatever depth they lie.
            FrameFillMenu(item.popup, target->addMenu(QString::fromStdString(item.text)), sink);
        } else {
            QAction* action = target->addAction(QString::fromStdString(item.text));
            action->setData(item.id);
            // Qt ignores setChecked on an action that is not checkable, so checkable is set first,
            // and just for items that carry the check flag now.
            action->setCheckable((item.flags & MF_CHECKED) != 0);
            action->setChecked((item.flags & MF_CHECKED) != 0);
            action->setEnabled((item.flags & (MF_GRAYED | MF_DISABLED)) == 0);
            // The lambda outlives this loop, so it holds its own copy of the number rather than a
            // reference to the menu item.
            const UINT id = item.id;
            QObject::connect(action, &QAction::triggered, action, [sink, id] { sink(id); });
        }
    }
}

// Removes the first action with exactly that text (and, when asked, the separator after it).
void FrameRemoveItem(QMenu* menu, const QString& text, bool withSeparator) {
    // The list is a copy taken before anything is removed, so i + 1 still names the action that
    // followed the removed one.
    const QList<QAction*> actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        // The text must match exactly, with its & mnemonic: "Part&View" is found, "PartView" is
        // not.
        if (actions[i]->text() != text)
            continue;
        menu->removeAction(actions[i]);
        if (withSeparator && i + 1 < actions.size() && actions[i + 1]->isSeparator())
            menu->removeAction(actions[i + 1]);
        return;
    }
}

} // namespace

// The runner is returned by reference, so a caller can assign another function and later dialogs
// go through it; until then the dialog runs modally.
std::function<int(QDialog&)>& CMainFrame::FavoritesRunner() {
    static std::function<int(QDialog&)> runner = [](QDialog& dialog) { return dialog.exec(); };
    return runner;
}

// The repaint is asked for even when no picture was found; the result is then false and paintEvent
// leaves the plain background.
bool CKIVUBackGround::LoadBitmap(int number) {
    m_bitmap = KivuHostBitmap(number);
    viewport()->update();
    return !m_bitmap.isNull();
}

void CKIVUBackGround::paintEvent(QPaintEvent* event) {
    QMdiArea::paintEvent(event);
    if (m_bitmap.isNull())
        return;
    // A QMdiArea is a scroll area, so the painter must be opened on its viewport and not on the
    // widget itself.
    QPainter p(viewport());
    const QSize client = viewport()->size();
    // Centres the picture: a client 800 wide and a bitmap 300 wide give x = 400 - 150 = 250. A
    // bitmap larger than the client gets a negative offset and is cropped on both sides.
    p.drawImage(QPoint(client.width() / 2 - m_bitmap.width() / 2, client.height() / 2 - m_bitmap.height() / 2),
                m_bitmap);
}

void CKIVUBackGround::resizeEvent(QResizeEvent* event) {
    QMdiArea::resizeEvent(event);
    // The centre moves with the size, so the whole viewport is repainted; repainting just the
    // newly exposed strip would leave parts of the picture at its old place.
    viewport()->update();
}

// The order matters: the menus exist before ShowDocumentMenu hides the document set, and the bars
// and status bar, which OnCommand and CommandState use without a null test, exist by the time the
// constructor returns.
CMainFrame::CMainFrame(CommandSink sink, StateSource state, CKIVUData* data)
    : m_sink(std::move(sink)), m_state(std::move(state)), m_data(data) {
    m_mdi = new CKIVUBackGround(this);
    setCentralWidget(m_mdi);
    m_mdi->LoadBitmap(280);
    BuildFrameMenu();
    BuildDocumentMenu();
    ShowDocumentMenu(false);

    m_mainBar = MakeToolBar("Standard", kMainToolBar, QSize(15, 16));
    addToolBar(Qt::TopToolBarArea, m_mainBar);
    // The Open button's drop-down lists the favourite directories.
    if (auto* open = qobject_cast<QToolButton*>(m_mainBar->widgetForAction(m_mainBar->actions().value(0)))) {
        m_favorites = new QMenu(this);
        // The list is refilled each time the menu is about to open, so changes to the favourites
        // show without any notification.
        QObject::connect(m_favorites, &QMenu::aboutToShow, this, [this] { FavoritesMenu(); });
        open->setMenu(m_favorites);
        // With this mode a click on the button itself still sends its own command; just the arrow
        // beside it opens the list.
        open->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // Files dropped on the window open as documents.
    setAcceptDrops(true);
    m_sketchBar = MakeToolBar("Sketch", kSketchToolBar, QSize(16, 15));
    addToolBar(Qt::LeftToolBarArea, m_sketchBar);
    m_sketchBar->hide();

    m_status = new CMyStatusBar(this);
    setStatusBar(m_status);
    QObject::connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { UpdateWindowMenu(); });
}

// The add-on menus are class-library handles that Qt does not know, so they are destroyed here;
// the widgets made with this window as parent are deleted by Qt.
CMainFrame::~CMainFrame() {
    DestroyMenu(m_addOnMainMenu);
    DestroyMenu(m_addOnChildMenu);
}

QAction* CMainFrame::AddCommand(QMenu* menu, const QString& text, UINT id) {
    QAction* action = menu->addAction(text);
    // The number is stored as the action's data because RefreshStates later reads it back to ask
    // for the item's state.
    action->setData(id);
    action->setStatusTip(KivuHostPrompt(id));
    QObject::connect(action, &QAction::triggered, this, [this, id] { m_sink(id); });
    return action;
}

QMenu* CMainFrame::AddPopup(std::vector<QMenu*>& bar, const QString& text) {
    QMenu* menu = menuBar()->addMenu(text);
    // The states are fetched just before the popup opens, so nothing has to keep closed menus up
    // to date.
    QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] { RefreshStates(menu); });
    // The position in the bar counts: MergeChildMenu takes entry 1 of the document set as View,
    // and UpdateWindowMenu looks for Window at entry 3.
    bar.push_back(menu);
    return menu;
}

void CMainFrame::BuildFrameMenu() {
    QMenu* file = AddPopup(m_frameMenus, "&File");
    // Qt shows the text after the tab in the shortcut column; it does not register a key.
    AddCommand(file, "&Open...\tCtrl+O", 57601);
    AddCommand(file, "Organize &Favorites", kFrameOrganize);
    file->addSeparator();
    // The placeholder is kept because SetRecentFiles inserts the real entries in front of it and
    // hides it while there are any.
    m_emptyRecentItems.push_back(AddCommand(file, "Recent File", 57616));
    m_emptyRecentItems.back()->setEnabled(false);
    file->addSeparator();
    AddCommand(file, "E&xit", 57665);
    QMenu* view = AddPopup(m_frameMenus, "&View");
    AddCommand(view, "&Toolbar", kFrameToolbarToggle);
    AddCommand(view, "&Status Bar", kFrameStatusToggle);
}

// Popups must be added in the order File, View, Options, Window, since other methods index them.
// The texts "Part&View", "RecognitionToolbar", "ViewToolbar" and "&Window" are also looked up
// literally, so changing one here means changing it there.
void CMainFrame::BuildDocumentMenu() {
    QMenu* file = AddPopup(m_docMenus, "&File");
    AddCommand(file, "&Open...\tCtrl+O", 57601);
    AddCommand(file, "Organize &Favorites", kFrameOrganize);
    AddCommand(file, "&Close", 57602);
    file->addSeparator();
    // The two print items stay disabled: RefreshStates leaves the enabled flag of 32968 and 57607
    // alone.
    AddCommand(file, "Print Pre&view", 32968)->setEnabled(false);
    AddCommand(file, "&Print", 57607)->setEnabled(false);
    file->addSeparator();
    m_emptyRecentItems.push_back(AddCommand(file, "Recent File", 57616));
    m_emptyRecentItems.back()->setEnabled(false);
    file->addSeparator();
    AddCommand(file, "E&xit", 57665);

    QMenu* view = AddPopup(m_docMenus, "&View");
    AddCommand(view, "R&otate", 32772);
    AddCommand(view, "&Pan", 32773);
    AddCommand(view, "&Zoom", 32774);
    AddCommand(view, "Zoom &Window", 32781);
    AddCommand(view, "Zoom To &Fit", 32964);
    AddCommand(view, "&Reset", 32780);
    view->addSeparator();
    QMenu* orientation = view->addMenu("&Orientation");
    QObject::connect(orientation, &QMenu::aboutToShow, this, [this, orientation] { RefreshStates(orientation); });
    AddCommand(orientation, "&Top", 32889);
    AddCommand(orientation, "&Bottom", 32892);
    AddCommand(orientation, "&Front", 32893);
    AddCommand(orientation, "B&ack", 32962);
    AddCommand(orientation, "&Left", 32890);
    AddCommand(orientation, "&Right", 32891);
    // Sends the same number as Reset above, so both items have the same effect and the same state.
    AddCommand(orientation, "&Isometric", 32780);
    view->addSeparator();
    QMenu* partView = view->addMenu("Part&View");
    AddCommand(partView, "&FeatureView", 33054);
    AddCommand(partView, "&UpdatedView", 33055);
    view->addSeparator();
    AddCommand(view, "P&arallel", 32777);
    AddCommand(view, "P&erspective", 32776);
    AddCommand(view, "Too&lbar", kFrameToolbarToggle);
    AddCommand(view, "RecognitionToolbar", kFrameRecognitionBar);
    AddCommand(view, "ViewToolbar", kFrameViewBar);
    AddCommand(view, "&Status", kFrameStatusToggle);

    QMenu* options = AddPopup(m_docMenus, "&Options");
    QMenu* shading = options->addMenu("&Shading Style");
    QObject::connect(shading, &QMenu::aboutToShow, this, [this, shading] { RefreshStates(shading); });
    AddCommand(shading, "&Smooth Shaded", 32811);
    AddCommand(shading, "Smooth Shaded + Wires", 33061);
    AddCommand(shading, "&Wireframe", 32778);
    QMenu* display = options->addMenu("Display &Option");
    AddCommand(display, "&Shade Color", 32988);
    AddCommand(display, "&Wire Frame Color", 32989);
    AddCommand(display, "&Default Body Color", 32987);
    AddCommand(options, "&View BkColor...", 32809);
    AddCommand(options, "&Tree View BkColor...", 32973);
    AddCommand(options, "&Drawing Modes ...", 32813);
    AddCommand(options, "Set &Clip Plane", 33067);

    QMenu* window = AddPopup(m_docMenus, "&Window");
    AddCommand(window, "&Cascade", kFrameCascade);
    AddCommand(window, "Tile &Horizontally", kFrameTileHorizontally);
    AddCommand(window, "Tile &Vertically", kFrameTileVertically);
    // This is the menu's second aboutToShow connection, and Qt calls slots in the order they were
    // connected. RefreshStates therefore runs first and the window entries are rebuilt after it,
    // so their check marks follow the active window.
    QObject::connect(window, &QMenu::aboutToShow, this, [this] { UpdateWindowMenu(); });
}

void CMainFrame::ShowDocumentMenu(bool documentOpen) {
    m_documentMenuShown = documentOpen;
    for (QMenu* menu : m_frameMenus)
        menu->menuAction()->setVisible(!documentOpen);
    for (QMenu* menu : m_docMenus)
        menu->menuAction()->setVisible(documentOpen);
}

// Searches just the set now shown, from the end, so an add-on popup with the same title as a
// built-in one is the one found.
QMenu* CMainFrame::FindMenu(const QString& text) const {
    const std::vector<QMenu*>& menus = m_documentMenuShown ? m_docMenus : m_frameMenus;
    for (auto it = menus.rbegin(); it != menus.rend(); ++it)
        if ((*it)->title() == text)
            return *it;
    return nullptr;
}

void CMainFrame::RefreshStates(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        // Submenus and separators made here carry no number, so the conversion fails and they are
        // skipped.
        bool known = false;
        const UINT id = action->data().toUInt(&known);
        if (!known || id == 0 || action->isSeparator() || action->menu())
            continue;
        const KivuCommandState state = m_state ? m_state(id) : KivuCommandState();
        // The recent-file placeholder and the two print items keep the enabled flag they were
        // given when built; the other items follow the state.
        if (id != 57616 && id != 32968 && id != 57607)
            action->setEnabled(state.enabled);
        // A negative value means the item has no check mark, 0 unchecked, above 0 checked.
        // Checkable has to be set first or Qt drops the check.
        action->setCheckable(state.checked >= 0);
        action->setChecked(state.checked > 0);
    }
}

// Gives the buttons of a bar their tips, pictures and check states. It serves the frame's own bars
// and the add-on's, so it accepts a number stored as data or, failing that, one written as the
// button's text.
void CMainFrame::DecorateToolBar(QToolBar* bar) {
    for (QAction* action : bar->actions()) {
        if (action->isSeparator())
            continue;
        bool number = false;
        UINT id = action->data().toUInt(&number);
        if (!number)
            id = action->text().toUInt(&number);
        if (!number)
            continue;
        // Stored back as data because the visibility handler below reads the number from there and
        // not from the text.
        action->setData(id);
        QString tip = action->toolTip();
        // A QAction without a tool tip of its own reports its text, which is the bare number for
        // buttons made by MakeToolBar. That case counts as no tip and the host's tooltip is looked
        // up, then the prompt.
        if (tip.isEmpty() || tip == QString::number(id))
            tip = KivuHostTooltip(id);
        if (tip.isEmpty())
            tip = KivuHostPrompt(id);
        action->setToolTip(tip.trimmed());
        action->setIcon(QIcon(QPixmap::fromImage(KivuCommandPicture(id, tip))));
        if (action->statusTip().isEmpty())
            action->setStatusTip(KivuHostPrompt(id));
    }
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QObject::connect(bar, &QToolBar::visibilityChanged, this, [this, bar](bool visible) {
        // The states are read when the bar appears; hiding it needs no work.
        if (!visible)
            return;
        for (QAction* action : bar->actions()) {
            bool known = false;
            const UINT id = action->data().toUInt(&known);
            if (!known || action->isSeparator())
                continue;
            const KivuCommandState state = m_state ? m_state(id) : KivuCommandState();
            action->setCheckable(state.checked >= 0);
            action->setChecked(state.checked > 0);
        }
    });
}

QToolBar* CMainFrame::MakeToolBar(const QString& name, const std::vector<UINT>& commands, QSize buttons) {
    auto* bar = new QToolBar(name, this);
    bar->setObjectName(name);
    // Sizes are raised to at least 16 by 16 in each direction: 15 by 16 and 16 by 15 both become
    // 16 by 16.
    bar->setIconSize(buttons.expandedTo(QSize(16, 16)));
    for (UINT id : commands) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        // The number serves as a provisional text; DecorateToolBar recognises it and supplies the
        // tip and picture, and the bar shows icons alone.
        QAction* action = bar->addAction(QString::number(id));
        action->setData(id);
        QObject::connect(action, &QAction::triggered, this, [this, id] { m_sink(id); });
    }
    DecorateToolBar(bar);
    return bar;
}

QMenu* CMainFrame::FavoritesMenu() {
    if (!m_favorites)
        m_favorites = new QMenu(this);
    // Clearing also deletes the old actions, since the menu owns them, so the rebuilt list has no
    // leftovers.
    m_favorites->clear();
    for (int i = 0; m_data && i < m_data->GetFavoriteCount(); ++i) {
        QAction* action = m_favorites->addAction(QString::fromStdString(m_data->GetFavoriteName(i)));
        const UINT id = kFrameFavoritesFirst + static_cast<UINT>(i);
        action->setData(id);
        // Only the first 51 favourites have a command.
        if (id <= kFrameFavoritesLast)
            QObject::connect(action, &QAction::triggered, this, [this, id] { m_sink(id); });
    }
    return m_favorites;
}

// Returns 1 when the add-on supplied a main menu and 0 otherwise. Its popups go to the set shown
// without a document.
int CMainFrame::MergeAddOnMenu(IKIVUAddOn* addOn) {
    if (!addOn)
        return 0;
    HMENU menu = addOn->GetMainMenu();
    if (!menu)
        return 0;
    AppendAddOnPopups(menu, m_frameMenus);
    // The Qt menus hold copies of the items, so the handle kept from before can go; the new one is
    // kept for the destructor.
    DestroyMenu(m_addOnMainMenu);
    m_addOnMainMenu = menu;
    // New popups start out visible, so the current choice is applied again to hide them while the
    // document set is shown.
    ShowDocumentMenu(m_documentMenuShown);
    return 1;
}

void CMainFrame::AppendAddOnPopups(HMENU menu, std::vector<QMenu*>& bar) {
    auto sink = [this](UINT id) { m_sink(id); };
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        HMENU popup = GetSubMenu(menu, i);
        // Just entries that open a popup become top-level menus; a plain command directly on the
        // add-on's bar is skipped.
        if (!popup)
            continue;
        CString text;
        CMenu::FromHandle(menu)->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        QMenu* target = AddPopup(bar, QString::fromStdString(text.Str()).left(1024));
        FrameFillMenu(popup, target, sink);
    }
}

void CMainFrame::MergeChildMenu(IKIVUAddOn* addOn) {
    if (m_childMenuMerged)
        return;
    // The flag is set before the add-on is asked, so a null add-on or one without a child menu
    // also uses up the single attempt.
    m_childMenuMerged = true;
    HMENU menu = addOn ? addOn->GetChildMenu() : nullptr;
    if (!menu)
        return;
    AppendAddOnPopups(menu, m_docMenus);
    m_addOnChildMenu = menu;
    // Unless the add-on reports mode 2, three built-in View items are taken out. Entry 1 is still
    // View here because the add-on's popups were appended at the end.
    if (addOn->GetViewMenuMode() != 2 && m_docMenus.size() > 1 && !m_docMenus[1]->actions().isEmpty()) {
        QMenu* view = m_docMenus[1];
        // Part&View stands between two separators; taking the following one with it leaves a
        // single line between Orientation and Parallel.
        FrameRemoveItem(view, "Part&View", true);
        FrameRemoveItem(view, "RecognitionToolbar", false);
        FrameRemoveItem(view, "ViewToolbar", false);
    }
    ShowDocumentMenu(m_documentMenuShown);
}

QToolBar* CMainFrame::AttachAddOnBar(CToolBar& bar, Qt::ToolBarArea area) {
    // Buttons of an add-on bar report through this sink, so their numbers take the same way as the
    // frame's own.
    bar.SetCommandSink([this](UINT id) { m_sink(id); });
    QToolBar* q = bar.GetQToolBar(this);
    if (!q)
        return nullptr;
    DecorateToolBar(q);
    addToolBar(area, q);
    q->show();
    return q;
}

void CMainFrame::AddAddOnToolBars(IKIVUAddOn* addOn) {
    if (m_toolBarsAdded)
        return;
    // As with the child menu, one attempt is made whatever its outcome. The second bar is tried
    // only after the first one loaded and when the tool bar mode is 2.
    m_toolBarsAdded = true;
    if (!addOn || !addOn->LoadToolBar(&m_addOnBars[0]))
        return;
    m_addOnQBars[0] = AttachAddOnBar(m_addOnBars[0], Qt::RightToolBarArea);
    if (addOn->GetToolBarMode() != 2 || !addOn->LoadExtraToolBar(&m_addOnBars[1], 1))
        return;
    m_addOnQBars[1] = AttachAddOnBar(m_addOnBars[1], Qt::TopToolBarArea);
}

// The third bar is loaded on first demand and afterwards just shown again. If loading fails the
// slot stays null, so the next call tries again.
void CMainFrame::ShowExtraToolBar(IKIVUAddOn* addOn) {
    if (m_addOnQBars[2]) {
        m_addOnQBars[2]->show();
        return;
    }
    if (addOn && addOn->LoadExtraToolBar(&m_addOnBars[2], 2))
        m_addOnQBars[2] = AttachAddOnBar(m_addOnBars[2], Qt::RightToolBarArea);
}

void CMainFrame::HideExtraToolBar() {
    if (m_addOnQBars[2])
        m_addOnQBars[2]->hide();
}

QToolBar* CMainFrame::AddOnToolBar(int number) const {
    // Numbers count from 1: bar 1 is slot 0 and bar 3 is slot 2; anything outside 1 to 3 gives
    // null.
    return number >= 1 && number <= 3 ? m_addOnQBars[number - 1] : nullptr;
}

void CMainFrame::ShowSketchToolBar(bool show) {
    m_sketchBar->setVisible(show);
}

void CMainFrame::UpdateFrameTitle(const QString& addOnTitle, const QString& documentTitle) {
    // An empty add-on title falls back to the host's own string. With the title "Host" and the
    // document "part" the caption becomes "Host - [part]".
    QString caption = addOnTitle.isEmpty() ? KivuHostString(128) : addOnTitle;
    if (!documentTitle.isEmpty())
        caption += " - [" + documentTitle + "]";
    setWindowTitle(caption);
    repaint();
}

void CMainFrame::UpdateWindowMenu() {
    QMenu* window = FindMenu("&Window");
    // While the frame's menus are shown FindMenu does not search the document set, so the Window
    // menu is taken from its fixed place there, after checking its title.
    if (!window)
        window = m_docMenus.size() > 3 && m_docMenus[3]->title() == "&Window" ? m_docMenus[3] : nullptr;
    if (!window)
        return;
    const QList<QAction*> actions = window->actions();
    // The first three entries, Cascade and the two Tile commands, stay; what follows is the old
    // window list. The loop walks a copy, so deleting the actions does not disturb it.
    for (int i = 3; i < actions.size(); ++i) {
        window->removeAction(actions[i]);
        delete actions[i];
    }
    int number = 0;
    QMdiSubWindow* active = m_mdi->activeSubWindow();
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        // Hidden windows get no number and the list stops at nine, the size of the range OnCommand
        // accepts.
        if (!sub->isVisible() || number == 9)
            continue;
        ++number;
        // The third visible window gets 32003 and the text "&3 " with its title.
        // ActivateWindowFromMenu counts the same list with the same visibility test, so the two
        // must change together.
        const UINT id = kFrameWindowFirst + static_cast<UINT>(number - 1);
        QAction* action = AddCommand(window, "&" + QString::number(number) + " " + sub->windowTitle(), id);
        action->setCheckable(true);
        action->setChecked(sub == active);
    }
}

bool CMainFrame::ActivateWindowFromMenu(UINT id) {
    if (id < kFrameWindowFirst)
        return false;
    // 32003 gives position 2: the loop passes two visible windows, counting down to 0, and
    // activates the third. False means no visible window has that place.
    int position = static_cast<int>(id - kFrameWindowFirst);
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        if (!sub->isVisible())
            continue;
        if (position-- != 0)
            continue;
        QMdiSubWindow* active = m_mdi->activeSubWindow();
        // When the active window is not maximized, the chosen one is brought to its normal size
        // too before it is activated.
        if (active && !active->isMaximized())
            sub->showNormal();
        m_mdi->setActiveSubWindow(sub);
        return true;
    }
    return false;
}

void CMainFrame::ToggleBar(QToolBar* bar) {
    // A bar is hidden only when it is both visible and enabled; a visible but disabled one stays
    // shown. A null bar, one the add-on never supplied, is ignored.
    if (bar)
        bar->setVisible(!bar->isVisible() || !bar->isEnabled());
}

bool CMainFrame::OnCommand(UINT id) {
    if (id >= kFrameFavoritesFirst && id <= kFrameFavoritesLast) {
        const int index = static_cast<int>(id - kFrameFavoritesFirst);
        // A number in the range without a favourite behind it counts as handled but does nothing.
        if (!m_data || index >= m_data->GetFavoriteCount())
            return true;
        // The process's current directory is changed before the Open command is sent; if that
        // fails the user gets a message and Open is not sent.
        if (!QDir::setCurrent(QString::fromStdString(m_data->GetFavoriteDir(index)))) {
            AfxMessageBox("Invalid Direcotry", MB_OK);
            return true;
        }
        m_sink(kFrameOpen);
        return true;
    }
    if (id >= kFrameWindowFirst && id < kFrameWindowFirst + 9)
        return ActivateWindowFromMenu(id);
    switch (id) {
    case kFrameOrganize:
        if (m_data) {
            CFavoriteDir dialog(*m_data, this);
            FavoritesRunner()(dialog);
        }
        return true;
    case kFrameRecognitionBar:
        ToggleBar(m_addOnQBars[0]);
        return true;
    case kFrameViewBar:
        ToggleBar(m_addOnQBars[1]);
        return true;
    case kFrameToolbarToggle:
        m_mainBar->setVisible(!m_mainBar->isVisible());
        return true;
    case kFrameStatusToggle:
        m_status->setVisible(!m_status->isVisible());
        return true;
    case kFrameCascade:
        m_mdi->cascadeSubWindows();
        return true;
    case kFrameTileHorizontally:
    case kFrameTileVertically: {
        // Horizontal tiles lie one above the other, vertical ones side by side.
        QList<QMdiSubWindow*> shown;
        for (QMdiSubWindow* sub : m_mdi->subWindowList())
            if (sub->isVisible() && !sub->isMinimized())
                shown << sub;
        // The area is divided among the visible windows that are not minimized. The divisions
        // below cannot be by zero, since the loop does not run on an empty list.
        const QSize area = m_mdi->viewport()->size();
        for (int i = 0; i < shown.size(); ++i) {
            // A maximized window is restored first so that the geometry set next takes effect as
            // its normal one.
            shown[i]->showNormal();
            if (id == kFrameTileHorizontally) {
                // Whole pixels: 700 high with three windows gives 233 each, tops at 0, 233 and
                // 466, and one pixel row left over.
                const int h = area.height() / static_cast<int>(shown.size());
                shown[i]->setGeometry(0, i * h, area.width(), h);
            } else {
                const int w = area.width() / static_cast<int>(shown.size());
                shown[i]->setGeometry(i * w, 0, w, area.height());
            }
        }
        return true;
    }
    // These two numbers are reported as handled without any action, so a caller that tests the
    // result looks no further.
    case 32852:
    case 1109:
        return true;
    default:
        return false;
    }
}

KivuCommandState CMainFrame::CommandState(UINT id) const {
    KivuCommandState state;
    switch (id) {
    case kFrameRecognitionBar:
        // The boolean becomes 0 or 1, never negative, so the item is checkable even while the bar
        // is absent; numbers not listed keep the default state.
        state.checked = m_addOnQBars[0] && m_addOnQBars[0]->isVisible();
        break;
    case kFrameViewBar:
        state.checked = m_addOnQBars[1] && m_addOnQBars[1]->isVisible();
        break;
    case kFrameToolbarToggle:
        state.checked = m_mainBar->isVisible();
        break;
    case kFrameStatusToggle:
        state.checked = m_status->isVisible();
        break;
    default:
        if (id == kFrameWindowFirst)
            state.checked = 1;
        break;
    }
    return state;
}

void CMainFrame::SetRecentFiles(const std::vector<std::string>& paths) {
    // Deleting a QAction also takes it out of its menu, so both File menus lose their old entries
    // here.
    for (QAction* a : m_recentItems)
        delete a;
    m_recentItems.clear();
    for (QAction* emptyItem : m_emptyRecentItems) {
        auto* menu = qobject_cast<QMenu*>(emptyItem->parent());
        // A hidden placeholder remains in the menu and still marks the place for the inserts.
        emptyItem->setVisible(paths.empty());
        if (!menu)
            continue;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const UINT id = 57616 + static_cast<UINT>(i);
            // The path is substituted last, so a percent sign with a digit inside it is not taken
            // for a place marker. The first entry reads "&1 " and the path.
            const QString text = QString("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(QString::fromLocal8Bit(paths[i].c_str())));
            auto* action = new QAction(text, menu);
            action->setData(id);
            action->setStatusTip(KivuHostPrompt(57616));
            QObject::connect(action, &QAction::triggered, this, [this, id] { m_sink(id); });
            // Inserting each entry before the same placeholder keeps the order of the paths, first
            // one on top.
            menu->insertAction(emptyItem, action);
            m_recentItems.push_back(action);
        }
    }
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // One local file among the dragged items is enough to accept; dropEvent later leaves out the
    // items that are not local.
    if (event->mimeData() && event->mimeData()->hasUrls())
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile()) {
                event->acceptProposedAction();
                return;
            }
    QMainWindow::dragEnterEvent(event);
}

void CMainFrame::dropEvent(QDropEvent* event) {
    if (!event->mimeData() || !event->mimeData()->hasUrls()) {
        QMainWindow::dropEvent(event);
        return;
    }
    // The paths are collected before any file opens, so a drop without local files can still be
    // passed to the base class.
    std::vector<std::string> files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files.push_back(url.toLocalFile().toLocal8Bit().toStdString());
    if (files.empty()) {
        QMainWindow::dropEvent(event);
        return;
    }
    // The drop is answered before the files open, because opening happens inside this handler and
    // may take a while.
    event->acceptProposedAction();
    // The window that was dragged from comes first; the files open one after the other.
    activateWindow();
    // Without a drop handler set, the files are accepted and nothing opens.
    for (const std::string& file : files)
        if (m_drop)
            m_drop(file);
}
