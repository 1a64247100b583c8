// The host's main window: the menu bar (the frame menu while no document is open, the document menu
// while one is), the main tool bar with the favourites drop-down on its Open button, the sketch tool
// bar (hidden until sketching), the status bar with its progress and message bars, the MDI area with
// its background picture, the add-on's menus and up to three add-on tool bars, and a window list of
// its own under "&Window". Every command goes to one sink (the application's command routing).
#pragma once

#include <QMainWindow>
#include <QMdiArea>
#include <QImage>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "afx/afxcmn.h"
#include "afx/afxwin.h"

class CKIVUData;
class CMyStatusBar;
class IKIVUAddOn;
class QAction;
class QDialog;
class QMenu;
class QToolBar;

// The MDI area with a picture centred behind the child windows.
class CKIVUBackGround : public QMdiArea {
public:
    explicit CKIVUBackGround(QWidget* parent = nullptr) : QMdiArea(parent) {}
    // Loads the host bitmap of that number; false (and no picture) when there is none.
    bool LoadBitmap(int number);
    const QImage& Bitmap() const { return m_bitmap; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_bitmap;
};

// How a command shows in menus and tool bars: enabled, and checked (-1: not a check item).
struct KivuCommandState {
    bool enabled = true;
    int checked = -1;
};

class CMainFrame : public QMainWindow {
public:
    using CommandSink = std::function<bool(UINT)>;
    using StateSource = std::function<KivuCommandState(UINT)>;

    CMainFrame(CommandSink sink, StateSource state, CKIVUData* data);
    ~CMainFrame() override;

    // Appends the popups of the add-on's main menu to the frame menu; 0 without add-on or menu.
    int MergeAddOnMenu(IKIVUAddOn* addOn);
    // Once per run, with the first child frame: the add-on's child menu into the document menu.
    void MergeChildMenu(IKIVUAddOn* addOn);
    // Once per run, with the first child frame: add-on tool bars 1 and (mode 2) 2.
    void AddAddOnToolBars(IKIVUAddOn* addOn);
    void ShowExtraToolBar(IKIVUAddOn* addOn);
    void HideExtraToolBar();
    void ShowSketchToolBar(bool show);
    // The add-on's title (when not empty) followed by the active document's name.
    void UpdateFrameTitle(const QString& addOnTitle, const QString& documentTitle);
    // The document menu while a document is open, else the frame menu.
    void ShowDocumentMenu(bool documentOpen);
    void UpdateWindowMenu();
    // Activates the visible child at the position of the window-list id (32001 the first).
    bool ActivateWindowFromMenu(UINT id);
    // The frame's own commands (favourites, tool bar toggles, window list and arrangement).
    bool OnCommand(UINT id);
    KivuCommandState CommandState(UINT id) const;
    // Runs the favourites dialog; modal unless replaced.
    static std::function<int(QDialog&)>& FavoritesRunner();
    // The favourites drop-down of the Open button, filled anew.
    QMenu* FavoritesMenu();

    CKIVUBackGround* MdiArea() const { return m_mdi; }
    CMyStatusBar* StatusBar() const { return m_status; }
    QToolBar* MainToolBar() const { return m_mainBar; }
    QToolBar* SketchToolBar() const { return m_sketchBar; }
    // Add-on tool bar 1 to 3; null when not made.
    QToolBar* AddOnToolBar(int number) const;
    // The top-level menus of the frame menu (false) or the document menu (true).
    const std::vector<QMenu*>& Menus(bool document) const { return document ? m_docMenus : m_frameMenus; }
    // The menu of the current menu bar with exactly that text, searched from the last one.
    QMenu* FindMenu(const QString& text) const;
    // Shows the recent files (most recent first) in both File menus as "&1 path" ... with the
    // commands 57616 and on; the grayed "Recent File" item stands alone while the list is empty.
    void SetRecentFiles(const std::vector<std::string>& paths);
    // Called with each local file dropped on the window.
    void SetDropHandler(std::function<void(const std::string&)> handler) { m_drop = std::move(handler); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildFrameMenu();
    void BuildDocumentMenu();
    QToolBar* MakeToolBar(const QString& name, const std::vector<UINT>& commands, QSize buttons);
    QAction* AddCommand(QMenu* menu, const QString& text, UINT id);
    QMenu* AddPopup(std::vector<QMenu*>& bar, const QString& text);
    void AppendAddOnPopups(HMENU menu, std::vector<QMenu*>& bar);
    void RefreshStates(QMenu* menu);
    void DecorateToolBar(QToolBar* bar);
    QToolBar* AttachAddOnBar(CToolBar& bar, Qt::ToolBarArea area);
    void ToggleBar(QToolBar* bar);

    CommandSink m_sink;
    StateSource m_state;
    std::function<void(const std::string&)> m_drop;
    std::vector<QAction*> m_emptyRecentItems;  // the "Recent File" item of each File menu
    std::vector<QAction*> m_recentItems;
    CKIVUData* m_data;
    CKIVUBackGround* m_mdi = nullptr;
    CMyStatusBar* m_status = nullptr;
    QToolBar* m_mainBar = nullptr;
    QToolBar* m_sketchBar = nullptr;
    QMenu* m_favorites = nullptr;
    std::vector<QMenu*> m_frameMenus;
    std::vector<QMenu*> m_docMenus;
    bool m_documentMenuShown = false;
    CToolBar m_addOnBars[3];
    QToolBar* m_addOnQBars[3] = {nullptr, nullptr, nullptr};
    bool m_toolBarsAdded = false;
    bool m_childMenuMerged = false;
    HMENU m_addOnMainMenu = nullptr;
    HMENU m_addOnChildMenu = nullptr;
};
