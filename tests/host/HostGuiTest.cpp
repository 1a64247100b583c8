// The host application on an X server: the add-on bound, a part opened and drawn, a screenshot
// saved into the build tree, picks in the 3-D view, and two documents side by side.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QStandardPaths>
#include <QDeadlineTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <array>
#include <functional>
#include <map>
#include <vector>
#include <string>

#include <QMdiSubWindow>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QUrl>
#include <QMessageBox>
#include <QTimer>
#include <QAbstractButton>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QProgressBar>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>

#include "afx/afxwin.h"
#include "host/CAQVDialogs.h"
#include "host/CChildFrame.h"
#include "host/CFavoriteDir.h"
#include "host/CMyFileDialog.h"
#include <QFileDialog>
#include <GL/gl.h>
#include <QPointer>
#include "host/CKIVUSketchMan.h"
#include "host/kvuSketch.h"
#include <QFile>
#include <QLineEdit>
#include "host/CKIVUApp.h"
#include "host/CKIVUDoc.h"
#include "host/CMainFrame.h"
#include "host/CMyStatusBar.h"
#include "host/CKIVUView.h"
#include "host/kvuEntity.h"
#include "host/kvuScene.h"
#include "interfaces/IKIVUAddOn.h"
#include "interfaces/IKIVUAddOnDoc.h"

namespace {

std::string Nut() {
    return std::string(KIVU_DATA_DIR) + "/xt/nut.x_t";
}

QApplication& GuiApp() {
    static int argc = 1;
    static char name[] = "test_host_gui";
    static char* argv[] = {name, nullptr};
    // The configuration goes to a test folder, not the user's own. Qt's test folder lies under the
    // home folder, which test programs of other build trees share: a home of this process's own
    // keeps them from reading and rewriting each other's recent files.
    setenv("HOME", kivu::test::ProcessTempDir(), 1);
    QStandardPaths::setTestModeEnabled(true);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Renders the view and returns what it drew.
QImage Render(CKIVUView* view) {
    view->update();
    QApplication::processEvents();
    return view->grabFramebuffer();
}

// Share of the pixels that differ from the background colour (the top-left pixel).
double Coverage(const QImage& image) {
    const QRgb background = image.pixel(0, 0);
    long differ = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            differ += image.pixel(x, y) != background;
    return static_cast<double>(differ) / (static_cast<double>(image.width()) * image.height());
}

class HostGui : public ::testing::Test {
protected:
    void SetUp() override {
        GuiApp();
        app = std::make_unique<CKIVUApp>();
        ASSERT_EQ(app->LoadAddOn(KIVU_CLIENT_LIBRARY), CKIVUApp::LoadResult::Bound) << app->LoadError();
        app->MainWindow()->resize(1000, 800);
        app->MainWindow()->show();
        QApplication::processEvents();
    }
    void TearDown() override { app.reset(); }

    CKIVUDoc* Open() {
        auto* doc = static_cast<CKIVUDoc*>(app->OpenFile(Nut().c_str()));
        QApplication::processEvents();
        return doc;
    }
    std::unique_ptr<CKIVUApp> app;
};

TEST_F(HostGui, BindsTheAddOnAndTakesItsTitleAndMenus) {
    EXPECT_EQ(app->MainWindow()->windowTitle().toStdString(), app->AddOn()->GetAddOnTitle().Str());
    QStringList menus;
    for (QAction* a : app->MainWindow()->menuBar()->actions())
        if (a->isVisible())
            menus << a->text();
    EXPECT_TRUE(menus.contains("&Help")) << menus.join(",").toStdString();
    EXPECT_FALSE(menus.contains("&Recognize Features"));
    EXPECT_EQ(app->GetActiveDoc(), nullptr);
    EXPECT_EQ(app->GetActiveView(), nullptr);
    EXPECT_EQ(app->GetActiveScene(), nullptr);
    EXPECT_EQ(app->GetActiveAddOnDoc(), nullptr);
}

TEST_F(HostGui, OpensThePartDrawsItAndSavesAScreenshot) {
    CKIVUDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(app->GetActiveDoc(), doc);
    EXPECT_FALSE(doc->Scene()->BaseList().empty());
    EXPECT_EQ(doc->m_solidMode, 3);
    QStringList menus;
    for (QAction* a : app->MainWindow()->menuBar()->actions())
        if (a->isVisible())
            menus << a->text();
    EXPECT_TRUE(menus.contains("&Recognize Features")) << menus.join(",").toStdString();
    EXPECT_NE(app->MainWindow()->windowTitle().indexOf("nut.x_t"), -1);

    QImage shaded = Render(doc->View());
    ASSERT_FALSE(shaded.isNull());
    const QString png = QDir(KIVU_SCREENSHOT_DIR).filePath("host_nut_shaded.png");
    EXPECT_TRUE(shaded.save(png)) << png.toStdString();
    const double shadedCover = Coverage(shaded);
    EXPECT_GT(shadedCover, 0.05);

    // Wireframe draws lines only: far fewer pixels than the shaded part.
    ASSERT_TRUE(app->SendCommand(32778));
    EXPECT_EQ(doc->m_solidMode, 1);
    QImage wires = Render(doc->View());
    wires.save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_nut_wireframe.png"));
    const double wireCover = Coverage(wires);
    EXPECT_GT(wireCover, 0.0);
    EXPECT_LT(wireCover, shadedCover);
    ASSERT_TRUE(app->SendCommand(33061));
    EXPECT_GT(Coverage(Render(doc->View())), 0.05);
    ASSERT_TRUE(app->SendCommand(32811));
}

TEST_F(HostGui, ClickPicksAFaceOrAnEdgeByTheFilter) {
    CKIVUDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    CKIVUView* view = doc->View();
    const QImage image = Render(view);
    // The first pixel from the middle row that shows the part.
    const QRgb background = image.pixel(0, 0);
    int x = -1;
    const int y = image.height() / 2;
    for (int i = image.width() / 2; i < image.width() && x < 0; ++i)
        if (image.pixel(i, y) != background)
            x = i + 3;
    ASSERT_GE(x, 0);
    const qreal ratio = view->devicePixelRatioF();
    IKIVUEnt* picked = view->PickAt(static_cast<int>(x / ratio), static_cast<int>(y / ratio), false);
    ASSERT_NE(picked, nullptr);
    EXPECT_TRUE(picked->IsKindOf(3) || picked->IsKindOf(4));
    CObList selected;
    EXPECT_EQ(view->GetSelectedEntities(selected), 1);
    // The picked entity shows in the highlight colour (green) and nothing was green before.
    // The axis triad in the lower left has a green axis of its own: it is left out of the count.
    auto greenPixels = [](const QImage& img) {
        int n = 0;
        for (int yy = 0; yy < img.height(); ++yy)
            for (int xx = 0; xx < img.width(); ++xx) {
                if (xx < img.width() / 5 && yy > img.height() * 4 / 5)
                    continue;
                const QColor c = img.pixelColor(xx, yy);
                n += c.green() > c.red() + 60 && c.green() > c.blue() + 60;
            }
        return n;
    };
    EXPECT_EQ(greenPixels(image), 0);
    const QImage highlighted = Render(view);
    highlighted.save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_nut_picked.png"));
    EXPECT_GT(greenPixels(highlighted), 0);
    // Only edges pass the edge filter.
    ASSERT_TRUE(app->SendCommand(32785));
    EXPECT_EQ(doc->Scene()->GetPickFilter(), 4);
    IKIVUEnt* edge = view->PickAt(static_cast<int>(x / ratio), static_cast<int>(y / ratio), false);
    if (edge) {
        EXPECT_TRUE(edge->IsKindOf(4));
    }
    // Off the part nothing is picked and the selection empties.
    EXPECT_EQ(view->PickAt(2, 2, false), nullptr);
    CObList none;
    EXPECT_EQ(view->GetSelectedEntities(none), 0);
}

TEST_F(HostGui, ClosingOneOfTwoDocumentsLeavesTheOtherIntact) {
    CKIVUDoc* first = Open();
    CKIVUDoc* second = Open();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first->Scene(), second->Scene());
    CPtrList docs;
    int earlier[2] = {0, 0};
    docs.AddTail(&earlier[0]);
    docs.AddTail(&earlier[1]);
    EXPECT_EQ(app->GetAllDocs(docs), 4);
    const std::size_t names = first->Scene()->PickNameCount();
    const std::size_t ids = first->Scene()->IdCount();
    ASSERT_GT(names, 0u);
    // The first document is active while the second is closed: the second's entities must give
    // their names and identifiers back to their own scene, not to the active one.
    app->ActivateDoc(first);
    QApplication::processEvents();
    app->CloseDoc(second);
    EXPECT_EQ(app->DocCount(), 1u);
    EXPECT_EQ(first->Scene()->PickNameCount(), names);
    EXPECT_EQ(first->Scene()->IdCount(), ids);
    for (kvuContainer* e : first->Scene()->BaseList())
        EXPECT_EQ(first->Scene()->FindByPickName(e->GetPickName()), e);
    EXPECT_GT(Coverage(Render(first->View())), 0.05);
    EXPECT_EQ(app->LastMessage(), "Use File Open to open a file");
}

TEST_F(HostGui, AddOnSetsDrawingModesMaximisesTheFrameAndKeepsADisplayState) {
    CKIVUDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    IKIVUView* view = doc->View();
    ASSERT_NE(view, nullptr);
    struct Case {
        int solid, auxiliary, result, solidAfter, auxAfter;
    } cases[] = {
        {1, 0, 1, 1, 3},   // wires, auxiliary entities unchanged
        {0, 2, 1, 1, 2},   // 0 leaves the solid mode
        {3, 0, 1, 3, 2},
        {6, 0, 0, 3, 2},   // unknown modes change nothing
        {-1, 1, 0, 3, 2},
        {1, 9, 0, 3, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view->SetMode(c.solid, c.auxiliary), c.result) << c.solid << " " << c.auxiliary;
        EXPECT_EQ(view->GetSolidDrawMode(), c.solidAfter) << c.solid << " " << c.auxiliary;
        EXPECT_EQ(view->GetAuxDrawMode(), c.auxAfter) << c.solid << " " << c.auxiliary;
    }
    EXPECT_GT(Coverage(Render(doc->View())), 0.05);
    // Without an active part the add-on answers a drawing-mode change in the message bar; the
    // add-on's own mode changes do not reach it.
    CTreeCtrl& tree = doc->GetTreeView()->GetTreeCtrl();
    HTREEITEM root = tree.GetRootItem();
    ASSERT_NE(root, nullptr);
    doc->GetAddOnDoc()->OnTreeSelChanged(root, tree.GetChildItem(root));
    app->SetMessage("ready", 0);
    EXPECT_EQ(view->SetMode(1, 0), 1);
    EXPECT_EQ(app->LastMessage(), "ready");
    view->SetDrawModes(3, 0);
    EXPECT_EQ(app->LastMessage(), "None of the parts is active!!");

    auto* sub = qobject_cast<QMdiSubWindow*>(doc->Frame()->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->showNormal();
    QApplication::processEvents();
    ASSERT_FALSE(sub->isMaximized());
    EXPECT_EQ(doc->MaximizeFrame(), 1);
    QApplication::processEvents();
    EXPECT_TRUE(sub->isMaximized());
    CKIVUDoc frameless(app.get());
    EXPECT_EQ(frameless.MaximizeFrame(), 0);

    EXPECT_EQ(doc->GetDisplayState(), 0);
    doc->SetDisplayState(9);
    EXPECT_EQ(doc->GetDisplayState(), 9);
    EXPECT_EQ(frameless.GetDisplayState(), 0);
}

TEST_F(HostGui, FilesThatCannotBeReadOpenNothing) {
    const std::string missing = QDir::temp().filePath("kivu_host_missing.x_t").toStdString();
    EXPECT_EQ(app->OpenFile(missing.c_str()), nullptr);
    EXPECT_EQ(app->OpenFile(nullptr), nullptr);
    EXPECT_EQ(app->DocCount(), 0u);
}

// The texts of a menu's items in order ("-" for a separator).
QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QString("-") : a->text());
    return texts;
}

QStringList VisibleMenus(QMainWindow* window) {
    QStringList menus;
    for (QAction* a : window->menuBar()->actions())
        if (a->isVisible())
            menus << a->text();
    return menus;
}

TEST_F(HostGui, DocumentMenuTakesTheChildMenuOnceAndDropsThePartViewItems) {
    CMainFrame* frame = app->Frame();
    const QStringList before = VisibleMenus(frame);
    EXPECT_EQ(before.mid(0, 2), (QStringList{"&File", "&View"}));
    ASSERT_NE(Open(), nullptr);
    app->CloseDoc(static_cast<CKIVUDoc*>(app->GetActiveDoc()));
    EXPECT_EQ(VisibleMenus(frame), before);
    ASSERT_NE(Open(), nullptr);
    const QStringList during = VisibleMenus(frame);
    EXPECT_EQ(during.mid(0, 4), (QStringList{"&File", "&View", "&Options", "&Window"}));
    EXPECT_EQ(during.count("&Recognize Features"), 1) << during.join(",").toStdString();
    EXPECT_EQ(during.count("&Help"), 1) << during.join(",").toStdString();

    const QStringList view = MenuTexts(frame->Menus(true)[1]);
    for (const char* gone : {"Part&View", "RecognitionToolbar", "ViewToolbar"})
        EXPECT_FALSE(view.contains(gone)) << gone;
    const int orientation = static_cast<int>(view.indexOf("&Orientation"));
    ASSERT_GE(orientation, 0);
    EXPECT_EQ(view.mid(orientation, 3), (QStringList{"&Orientation", "-", "P&arallel"}));
    // One set of add-on tool bars, made with the first document.
    ASSERT_NE(frame->AddOnToolBar(1), nullptr);
    EXPECT_EQ(frame->findChildren<QToolBar*>().size(), 3);
    EXPECT_EQ(frame->AddOnToolBar(3), nullptr);
    EXPECT_FALSE(frame->SketchToolBar()->isVisible());

    // Mode commands switch on and off and show their check marks.
    KivuCommandState rotate = app->CommandState(32772);
    EXPECT_EQ(rotate.checked, 0);
    ASSERT_TRUE(app->SendCommand(32772));
    EXPECT_EQ(app->CommandState(32772).checked, 1);
    ASSERT_TRUE(app->SendCommand(32774));
    EXPECT_EQ(app->CommandState(32772).checked, 0);
    EXPECT_EQ(app->CommandState(32774).checked, 1);
    ASSERT_TRUE(app->SendCommand(32774));
    EXPECT_EQ(app->ActiveView()->InteractionMode(), 0);

    const QImage window = frame->grab().toImage();
    EXPECT_TRUE(window.save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_main_window.png")));
}

TEST_F(HostGui, WindowListShowsNineOfTenDocumentsAndActivatesByPosition) {
    std::vector<CKIVUDoc*> docs;
    for (int i = 0; i < 10; ++i)
        docs.push_back(Open());
    ASSERT_EQ(app->DocCount(), 10u);
    app->Frame()->UpdateWindowMenu();
    QMenu* window = app->Frame()->FindMenu("&Window");
    ASSERT_NE(window, nullptr);
    const QStringList items = MenuTexts(window);
    ASSERT_EQ(items.size(), 12) << items.join(",").toStdString();
    EXPECT_EQ(items.mid(0, 3), (QStringList{"&Cascade", "Tile &Horizontally", "Tile &Vertically"}));
    EXPECT_EQ(items[3], "&1 nut.x_t");
    EXPECT_EQ(items[11], "&9 nut.x_t");
    // Again: the list is rebuilt, not appended to.
    app->Frame()->UpdateWindowMenu();
    EXPECT_EQ(MenuTexts(window).size(), 12);
    ASSERT_TRUE(app->SendCommand(32001 + 2));
    QApplication::processEvents();
    EXPECT_EQ(app->GetActiveDoc(), docs[2]);
}

TEST_F(HostGui, StatusBarProgressAndMessageBar) {
    CMyStatusBar* bar = app->Frame()->StatusBar();
    QProgressBar* progress = bar->ProgressBar();
    EXPECT_FALSE(bar->ProgressShown());
    EXPECT_TRUE(app->SetProgress(1, 70000, 5));
    EXPECT_TRUE(bar->ProgressShown());
    EXPECT_EQ(progress->maximum(), 70000);
    app->SetProgress(2, 0, 0);
    app->SetProgress(2, 0, 0);
    EXPECT_EQ(progress->value(), 10);
    const QRect placed = progress->geometry();
    // A second start resets the position and leaves the bar where it is.
    app->SetProgress(1, 100, 1);
    EXPECT_EQ(progress->value(), 0);
    EXPECT_EQ(progress->maximum(), 100);
    EXPECT_EQ(progress->geometry(), placed);
    EXPECT_TRUE(app->SetProgress(7, 1, 1));
    EXPECT_TRUE(bar->ProgressShown());
    app->SetProgress(0, 0, 0);
    EXPECT_FALSE(bar->ProgressShown());
    EXPECT_FALSE(progress->isVisible());

    CMyMessageBar* message = bar->MessageBar();
    EXPECT_EQ(message->Text(), "Use File Open to open a file");
    const unsigned start = message->Background();
    EXPECT_EQ(start, CMyMessageBar::kSilver);
    for (int i = 0; i < 3; ++i)
        app->SetMessage("Same text", 0);
    EXPECT_EQ(message->Background(), CMyMessageBar::kBlue);
    EXPECT_EQ(message->Text(), "Same text");
    // The message bar covers the right half of pane 0 and 25 pixels more.
    bar->PlaceMessageBar();
    const QRect pane = bar->FirstPane()->rect();
    EXPECT_EQ(message->geometry().width(), pane.width() / 2 + 25);
    EXPECT_EQ(message->geometry().right(), pane.right());

    // Icon codes: 0 to -3 the host's pictures, below -3 ignored, an unknown number keeps the size.
    app->SetMessageIcon(-3);
    const QSize error = message->IconSize();
    EXPECT_FALSE(error.isEmpty());
    app->SetMessageIcon(-4);
    app->SetMessageIcon(999);
    EXPECT_EQ(message->IconSize(), error);

    EXPECT_TRUE(app->SetStatusText("x: 1", 1));
    EXPECT_EQ(bar->PaneText(1), "x: 1");
    EXPECT_FALSE(app->SetStatusText("none", 4));
    const QImage picture = app->Frame()->grab().toImage();
    EXPECT_TRUE(picture.save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_status_bar.png")));
}

UINT g_trackedMenuItems = 0;
int g_trackedMenus = 0;
UINT TrackTreeMenu(HMENU menu, int, int) {
    ++g_trackedMenus;
    g_trackedMenuItems = static_cast<UINT>(GetMenuItemCount(menu));
    return 0;
}

TEST_F(HostGui, TreePaneMenusOnlyOnLabelsAndCopiesAWidthOfFourPixelSteps) {
    CKIVUDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    CKIVUAuxView* pane = doc->TreePane();
    ASSERT_NE(pane, nullptr);
    QTreeWidget* tree = pane->Tree();
    ASSERT_NE(tree, nullptr);
    ASSERT_GT(tree->topLevelItemCount(), 0);
    QTreeWidgetItem* item = tree->topLevelItem(0);
    const QRect cell = tree->visualItemRect(item);
    const AfxTrackPopupHook previous = AfxSetTrackPopupHook(&TrackTreeMenu);
    g_trackedMenus = 0;
    // Far right of the row, beyond the label: no menu.
    EXPECT_FALSE(pane->ContextMenuAt(QPoint(tree->viewport()->width() - 2, cell.center().y())));
    EXPECT_EQ(g_trackedMenus, 0);
    const int labelX = tree->visualRect(tree->indexFromItem(item)).left() + 6;
    EXPECT_TRUE(pane->ContextMenuAt(QPoint(labelX, cell.center().y())));
    EXPECT_EQ(g_trackedMenus, 1);
    EXPECT_EQ(tree->currentItem(), item);
    AfxSetTrackPopupHook(previous);

    tree->setFixedWidth(203);
    QApplication::processEvents();
    EXPECT_EQ(pane->CopyToClipboard().width(), 200);
    EXPECT_EQ(app->LastMessage(), "Copied Tree Window!");
    // Copy goes to the focused pane: the view's picture unless the tree has the focus.
    app->MainWindow()->activateWindow();
    QApplication::setActiveWindow(app->MainWindow());
    doc->View()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(app->SendCommand(57634));
    EXPECT_EQ(app->LastMessage(), "Copied KIVU Window!");
    tree->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), tree);
    ASSERT_TRUE(app->SendCommand(57634));
    EXPECT_EQ(app->LastMessage(), "Copied Tree Window!");
    // What the tree does not handle reaches the view of its frame.
    ASSERT_TRUE(app->SendCommand(32772));
    EXPECT_EQ(doc->View()->InteractionMode(), 1);
    // The tree colour is the shared one.
    EXPECT_EQ(tree->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST_F(HostGui, FramesWithoutSidePanesOrWithALogPane) {
    CKIVUDoc bare(app.get());
    std::unique_ptr<CChildFrame> plain(bare.CreateFrame(nullptr, false));
    EXPECT_EQ(bare.GetTreeView(), nullptr);
    EXPECT_EQ(bare.GetPanelView(), nullptr);
    EXPECT_EQ(bare.GetLogView(), nullptr);
    EXPECT_NE(plain->View(), nullptr);
    EXPECT_EQ(plain->OuterSplitter(), nullptr);
    bare.ShowLogPane(1);
    EXPECT_EQ(app->Frame()->AddOnToolBar(3), nullptr);

    CKIVUDoc logged(app.get());
    std::unique_ptr<CChildFrame> frame(logged.CreateFrame(nullptr, true, true));
    ASSERT_NE(logged.LogPane(), nullptr);
    ASSERT_NE(frame->RightSplitter(), nullptr);
    EXPECT_EQ(frame->OuterSplitter()->count(), 2);
    CKIVULogView* log = logged.LogPane();
    log->Append("first line\n");
    log->Append("second");
    log->Append(" line\n");
    EXPECT_EQ(log->LogText(), "first line\nsecond line\n");
    QTableWidget* table = log->GetListCtrl().GetTableWidget();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(1, 0)->text(), "second line");
    log->Clear();
    EXPECT_EQ(table->rowCount(), 0);
    CListCtrl& params = logged.GetPanelView()->GetListCtrl();
    EXPECT_EQ(params.GetColumnHeading(0).Str(), "Parameter");
    EXPECT_EQ(params.GetColumnHeading(1).Str(), "Value");
}

std::string g_lastBox;
int RecordBox(const char* text, UINT) {
    g_lastBox = text;
    return IDOK;
}

TEST_F(HostGui, FavouritesDropDownListsAllButCommandsOnlyTheFirst51) {
    std::vector<std::string> names, dirs;
    for (int i = 0; i < 52; ++i) {
        names.push_back("fav" + std::to_string(i));
        dirs.push_back("/nonexistent/kivu/" + std::to_string(i));
    }
    app->Data().SetFavorites(names, dirs);
    QMenu* menu = app->Frame()->FavoritesMenu();
    ASSERT_EQ(menu->actions().size(), 52);
    EXPECT_EQ(menu->actions()[51]->text(), "fav51");
    const AfxMessageBoxHook previous = AfxSetMessageBoxHook(&RecordBox);
    g_lastBox.clear();
    menu->actions()[51]->trigger();
    EXPECT_EQ(g_lastBox, "");
    menu->actions()[50]->trigger();
    EXPECT_EQ(g_lastBox, "Invalid Direcotry");
    AfxSetMessageBoxHook(previous);
}

// A point of the view that shows the part: the first such pixel right of the middle, a few pixels in.
QPoint PartPoint(CKIVUView* view) {
    const QImage image = Render(view);
    const QRgb background = image.pixel(0, 0);
    const int y = image.height() / 2;
    for (int i = image.width() / 2; i < image.width(); ++i)
        if (image.pixel(i, y) != background) {
            const qreal ratio = view->devicePixelRatioF();
            return QPoint(static_cast<int>((i + 3) / ratio), static_cast<int>(y / ratio));
        }
    return QPoint(-1, -1);
}

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, modifiers);
    QApplication::sendEvent(widget, &event);
}

int g_viewMenus = 0;
UINT CountViewMenu(HMENU, int, int) {
    ++g_viewMenus;
    return 0;
}

TEST_F(HostGui, MouseClicksPickDragsNavigateAndRightClicksOpenTheMenu) {
    CKIVUDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    CKIVUView* view = doc->View();
    const QPoint at = PartPoint(view);
    ASSERT_GE(at.x(), 0);
    const AfxTrackPopupHook previous = AfxSetTrackPopupHook(&CountViewMenu);
    g_viewMenus = 0;
    CObList selected;

    // A left click without movement picks.
    SendMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view->GetSelectedEntities(selected), 1);
    view->ClearSelection();

    // A left drag rotates and picks nothing.
    const KivuMatrix before = view->Camera().Orientation();
    SendMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, at + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, at + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_NE(view->Camera().Orientation(), before);
    CObList none;
    EXPECT_EQ(view->GetSelectedEntities(none), 0);

    // With Shift the drag does not rotate: it hovers.
    const KivuMatrix rotated = view->Camera().Orientation();
    const QPoint still = PartPoint(view);
    SendMouse(view, QEvent::MouseButtonPress, still, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    SendMouse(view, QEvent::MouseMove, still, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(view->Camera().Orientation(), rotated);
    EXPECT_NE(view->Hovered(), nullptr);
    SendMouse(view, QEvent::MouseButtonRelease, still + QPoint(1, 0), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    const QImage hovered = Render(view);
    hovered.save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_nut_hover.png"));
    // A click hides the hover highlight until the cursor has left the entity.
    SendMouse(view, QEvent::MouseButtonPress, still, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, still, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view->Hovered(), nullptr);
    SendMouse(view, QEvent::MouseMove, still, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view->Hovered(), nullptr);
    SendMouse(view, QEvent::MouseMove, QPoint(2, 2), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view->Hovered(), nullptr);
    SendMouse(view, QEvent::MouseMove, still, Qt::NoButton, Qt::NoButton);
    EXPECT_NE(view->Hovered(), nullptr);
    SendMouse(view, QEvent::MouseMove, QPoint(2, 2), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view->Hovered(), nullptr);
    view->ClearSelection();

    // A right drag pans and opens no menu; a right click picks and opens it.
    double window[6];
    view->Camera().GetViewWindow(window);
    SendMouse(view, QEvent::MouseButtonPress, still, Qt::RightButton, Qt::RightButton);
    SendMouse(view, QEvent::MouseMove, still + QPoint(20, 10), Qt::NoButton, Qt::RightButton);
    SendMouse(view, QEvent::MouseButtonRelease, still + QPoint(20, 10), Qt::RightButton, Qt::NoButton);
    double panned[6];
    view->Camera().GetViewWindow(panned);
    EXPECT_NE(panned[0], window[0]);
    EXPECT_EQ(g_viewMenus, 0);
    const QPoint again = PartPoint(view);
    SendMouse(view, QEvent::MouseButtonPress, again, Qt::RightButton, Qt::RightButton);
    SendMouse(view, QEvent::MouseButtonRelease, again, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(g_viewMenus, 1);
    CObList picked;
    EXPECT_EQ(view->GetSelectedEntities(picked), 1);
    AfxSetTrackPopupHook(previous);

    // The context menu: the entity's colour items with a selection, the view commands without.
    CMenu withSelection;
    withSelection.Attach(view->BuildContextMenu());
    CString text;
    const int last = withSelection.GetMenuItemCount() - 1;
    withSelection.GetMenuString(static_cast<UINT>(last), text, MF_BYPOSITION);
    EXPECT_EQ(text.Str(), "Entity Property");
    view->ClearSelection();
    CMenu without;
    without.Attach(view->BuildContextMenu());
    std::vector<UINT> ids;
    for (int i = 0; i < without.GetMenuItemCount(); ++i)
        ids.push_back(without.GetMenuItemID(i));
    ASSERT_GE(ids.size(), 5u);
    EXPECT_EQ(std::vector<UINT>(ids.end() - 5, ids.end()), (std::vector<UINT>{32772, 32773, 32774, 32781, 32964}));
    if (ids.size() > 5) {
        EXPECT_EQ(ids[ids.size() - 6], 0u) << "the add-on's items end with a separator";
    }
}

TEST_F(HostGui, WheelMovesTheClipPlaneWhichHidesThePartButNotTheTriad) {
    CKIVUDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    CKIVUView* view = doc->View();
    const QImage plain = Render(view);
    struct Case {
        int delta;
        double d;
    } cases[] = {{240, 0.004}, {60, 0.004}, {-120, 0.002}};
    for (const Case& c : cases) {
        QWheelEvent wheel(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, c.delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        double plane[4];
        int on = 1;
        view->GetClipPlane(plane, &on);
        EXPECT_NEAR(plane[3], c.d, 1e-12) << c.delta;
        EXPECT_EQ(on, 0);
    }
    // A plane that keeps nothing: only the triad in the lower left is drawn.
    const double nothing[4] = {0, 0, 0, -1};
    view->SetClipPlane(nothing, 1);
    EXPECT_EQ(app->CommandState(33068).checked, 1);
    const QImage clipped = Render(view);
    clipped.save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_nut_clipped.png"));
    EXPECT_LT(Coverage(clipped), 0.02);
    EXPECT_GT(Coverage(clipped), 0.0);
    const QRgb background = clipped.pixel(clipped.width() - 1, 0);
    for (int y = 0; y < clipped.height() * 3 / 4; ++y)
        for (int x = clipped.width() / 4; x < clipped.width(); ++x)
            ASSERT_EQ(clipped.pixel(x, y), background) << x << "," << y;
    // Through the part's middle: a part of it remains.
    double volume[6];
    doc->Scene()->GetViewVolume(volume);
    const double half[4] = {1, 0, 0, -(volume[0] + volume[1]) / 2};
    view->SetClipPlane(half, 1);
    const QImage cut = Render(view);
    cut.save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_nut_half.png"));
    EXPECT_GT(Coverage(cut), 0.02);
    EXPECT_LT(Coverage(cut), Coverage(plain));
    view->SetClipPlane(nullptr, 0);
    double kept[4];
    view->GetClipPlane(kept, nullptr);
    EXPECT_EQ(kept[3], half[3]);
}

TEST_F(HostGui, ViewCommandsColoursFaceNormalsAndCopy) {
    CKIVUDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    CKIVUView* view = doc->View();
    EXPECT_EQ(view->SetStandardView(7), 0);
    ASSERT_TRUE(app->SendCommand(32990));
    EXPECT_EQ(app->LastMessage(), "Pick a Face first!!");

    kvuContainer* edge = nullptr;
    kvuSmthFace* planar = nullptr;
    for (const auto& [id, entity] : doc->Scene()->Ids()) {
        (void)id;
        if (!edge && entity->IsKindOf(4))
            edge = entity;
        auto* face = dynamic_cast<kvuSmthFace*>(entity);
        double n[3], u[3];
        if (!planar && face && !face->m_triangles.empty() && face->GetPlane(n, u, nullptr))
            planar = face;
    }
    ASSERT_NE(edge, nullptr);
    ASSERT_NE(planar, nullptr);
    view->SelectEntity(edge);
    ASSERT_TRUE(app->SendCommand(32990));
    EXPECT_EQ(app->LastMessage(), "Pick a Face only");
    view->ClearSelection();
    view->SelectEntity(planar);
    double n[3], u[3];
    planar->GetPlane(n, u, nullptr);
    for (UINT command : {32990u, 33063u}) {
        ASSERT_TRUE(app->SendCommand(command));
        double m[9];
        view->Camera().GetOrientation(m);
        // The third row of the rotation is -N (N for the flipped view): the view looks along N.
        const double sign = command == 32990 ? -1.0 : 1.0;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(m[3 * i + 2], sign * n[i], 1e-9) << command;
    }
    Render(view).save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_nut_face_normal.png"));

    // Colours: a chosen background, a cancelled shade colour, the selected entity's own colour.
    auto chooser = CKIVUView::ColorChooser();
    CKIVUView::ColorChooser() = [](const QColor&) { return QColor(0, 0, 255); };
    ASSERT_TRUE(app->SendCommand(32809));
    EXPECT_FLOAT_EQ(KivuViewColors().background[2], 1.0f);
    EXPECT_FLOAT_EQ(KivuViewColors().background[0], 0.0f);
    ASSERT_TRUE(app->SendCommand(61443));
    EXPECT_EQ(planar->GetOwnMaterial(), 1);
    EXPECT_FLOAT_EQ(planar->GetMaterial().m_color[2], 1.0f);
    ASSERT_TRUE(app->SendCommand(61444));
    EXPECT_EQ(planar->GetOwnMaterial(), 0);
    CKIVUView::ColorChooser() = [](const QColor&) { return QColor(); };
    const float shade = KivuViewColors().shade.m_color[0];
    ASSERT_TRUE(app->SendCommand(32988));
    EXPECT_EQ(KivuViewColors().shade.m_color[0], shade);
    CKIVUView::ColorChooser() = chooser;
    const float white[3] = {1, 1, 1};
    view->SetBackground(white);

    // Transparent picking toggles; copy gives a width in steps of 4.
    ASSERT_TRUE(app->SendCommand(32971));
    EXPECT_EQ(view->TransparentPicking(), 1);
    EXPECT_EQ(app->CommandState(32971).checked, 1);
    Render(view).save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_nut_transparent.png"));
    ASSERT_TRUE(app->SendCommand(32971));
    EXPECT_EQ(view->TransparentPicking(), 0);
    view->setFixedWidth(403);
    QApplication::processEvents();
    const QImage copied = view->CopyToClipboard();
    EXPECT_EQ(copied.width() % 4, 0);
    EXPECT_EQ(app->LastMessage(), "Copied KIVU Window!");

    // Projection commands.
    ASSERT_TRUE(app->SendCommand(32776));
    EXPECT_EQ(view->Camera().GetProjection(), CKIVUCamera::Perspective);
    ASSERT_TRUE(app->SendCommand(32777));
    EXPECT_EQ(view->Camera().GetProjection(), CKIVUCamera::Parallel);
}

TEST_F(HostGui, LibraryMessageBoxesBecomeHostDialogs) {
    struct Case {
        UINT type;
        QMessageBox::StandardButton press;
        int answer;
    } cases[] = {{MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes, IDYES},
                 {MB_YESNO, QMessageBox::No, IDNO},
                 {MB_OKCANCEL | MB_ICONWARNING, QMessageBox::Cancel, IDCANCEL},
                 {MB_OK, QMessageBox::Ok, IDOK}};
    for (const Case& c : cases) {
        QString shown;
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown = box->text();
            if (QAbstractButton* button = box->button(c.press))
                button->click();
        });
        EXPECT_EQ(AfxMessageBox("Proceed with the run?", c.type), c.answer) << c.type;
        EXPECT_EQ(shown, "Proceed with the run?");
    }
}

TEST_F(HostGui, ClipPlaneDialogPassesThroughItsPointAndDrawingModesDialogSetsTheBaseMode) {
    CKIVUDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    CKIVUView* view = doc->View();
    ASSERT_TRUE(app->SendCommand(33067));
    CAQVClipPlaneDlg* dialog = view->ClipDialog();
    ASSERT_NE(dialog, nullptr);
    app->SetMessage("", 0);
    dialog->FillFromSelection();
    EXPECT_EQ(app->LastMessage(), "Pick a Face first!!");
    struct Case {
        double point[3];
        double d;
    } cases[] = {{{0, 0, -5}, 5}, {{0, 0, 5}, -5}, {{3, 4, 0}, 0}};
    const double up[3] = {0, 0, 1};
    for (const Case& c : cases) {
        dialog->SetFields(up, c.point);
        dialog->accept();
        double plane[4];
        int on = 0;
        view->GetClipPlane(plane, &on);
        EXPECT_EQ(on, 1);
        EXPECT_EQ(plane[2], 1.0);
        EXPECT_DOUBLE_EQ(plane[3], c.d) << c.point[2];
    }
    dialog->show();
    QApplication::processEvents();
    dialog->grab().save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_clip_dialog.png"));
    dialog->reject();
    double kept[4];
    int on = 1;
    view->GetClipPlane(kept, &on);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(kept[2], 1.0);
    EXPECT_EQ(app->CommandState(33068).checked, 0);

    // The drawing-modes dialog opens on the current mode; Wireframe and OK draw wires.
    int shownChoice = -2, shownAux = -2;
    auto runner = CKIVUView::DrawDialogRunner();
    CKIVUView::DrawDialogRunner() = [&](QDialog& d) {
        auto& draw = static_cast<CAQVDrawDlg&>(d);
        shownChoice = draw.BaseChoice();
        shownAux = draw.AuxChoice();
        draw.SetBaseChoice(0);
        return static_cast<int>(QDialog::Accepted);
    };
    ASSERT_TRUE(app->SendCommand(32813));
    CKIVUView::DrawDialogRunner() = runner;
    EXPECT_EQ(shownChoice, 2);
    EXPECT_EQ(shownAux, -1);
    EXPECT_EQ(doc->m_solidMode, 1);
}

TEST_F(HostGui, SketchModeDrawsShapesWithTheMouseAndTheAddOnDrawsProfileLines) {
    CKIVUDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    CKIVUView* view = doc->View();
    CKIVUSketchMan* sketches = view->SketchManager();
    ASSERT_EQ(view->GetSketchManager(), sketches);
    Render(view);

    // Entering and leaving sketch mode without drawing leaves nothing behind.
    ASSERT_TRUE(app->SendCommand(32991));
    EXPECT_TRUE(app->Frame()->SketchToolBar()->isVisibleTo(app->Frame()));
    EXPECT_EQ(sketches->Sketches().size(), 1u);
    ASSERT_TRUE(app->SendCommand(32991));
    EXPECT_TRUE(sketches->Sketches().empty());
    EXPECT_FALSE(app->Frame()->SketchToolBar()->isVisibleTo(app->Frame()));

    // The line tool twice is off again; once, a drag draws one line and switches the tool off.
    ASSERT_TRUE(app->SendCommand(32991));
    app->SendCommand(32996);
    app->SendCommand(32996);
    EXPECT_EQ(sketches->Tool(), 100);
    app->SendCommand(32996);
    EXPECT_EQ(app->CommandState(32996).checked, 1);
    SendMouse(view, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, QPoint(60, 40), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(sketches->Drawing());
    SendMouse(view, QEvent::MouseButtonRelease, QPoint(60, 40), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(sketches->Tool(), 100);
    ASSERT_NE(sketches->CurrentSketch(), nullptr);
    ASSERT_EQ(sketches->CurrentSketch()->m_members.size(), 1u);
    EXPECT_TRUE(sketches->CurrentSketch()->m_members[0]->IsKindOf(101));

    // A rectangle dragged from (10, 10) to (50, 30): five points, the last the first again.
    app->SendCommand(32992);
    SendMouse(view, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, QPoint(50, 30), Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, QPoint(50, 30), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(sketches->CurrentSketch()->m_members.size(), 2u);
    auto* rectangle = dynamic_cast<kvuRectangle*>(sketches->CurrentSketch()->m_members[1]);
    ASSERT_NE(rectangle, nullptr);
    EXPECT_EQ(rectangle->m_points[4].x, rectangle->m_points[0].x);
    EXPECT_EQ(rectangle->m_points[4].y, rectangle->m_points[0].y);
    EXPECT_NE(rectangle->m_points[2].x, rectangle->m_points[0].x);

    // The box tool raises the selected rectangle (the drawn shape is selected).
    app->SendCommand(32993);
    SendMouse(view, QEvent::MouseButtonPress, QPoint(50, 30), Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, QPoint(50, 5), Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, QPoint(50, 5), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(sketches->CurrentSketch()->m_members.size(), 2u);
    EXPECT_TRUE(sketches->CurrentSketch()->m_members[1]->IsKindOf(110));

    // Leaving keeps the sketch with its shapes; entering again starts a second one.
    ASSERT_TRUE(app->SendCommand(32991));
    EXPECT_EQ(sketches->Sketches().size(), 1u);
    ASSERT_TRUE(app->SendCommand(32991));
    EXPECT_EQ(sketches->Sketches().size(), 2u);

    // Points from the dialog: "1, 2, 3" typed into X spreads over the fields; no sphere when off.
    ASSERT_TRUE(app->SendCommand(33065));
    CSketchPointDlg* points = sketches->PointDialog();
    ASSERT_NE(points, nullptr);
    points->SetFields("1, 2, 3", "", "");
    points->SplitFirstField();
    EXPECT_EQ(points->Field(1)->text(), "2");
    EXPECT_EQ(points->Field(2)->text(), "3");
    KivuSketchSphereFlag() = 0;
    points->accept();
    KivuSketchSphereFlag() = 1;
    ASSERT_EQ(sketches->CurrentSketch()->m_members.size(), 1u);
    auto* point = dynamic_cast<kvuSketchPoint*>(sketches->CurrentSketch()->m_members[0]);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->m_sphereRadius, 0.0);
    EXPECT_EQ(point->m_position.z, 3.0);
    EXPECT_NEAR(point->m_crossHalfSize, view->GetPixelSize() * 9, 1e-6);

    // Points from a file: the sketches are cleared first, then each good line is a point.
    const QString file = QDir(KIVU_SCREENSHOT_DIR).filePath("pointlist_test.log");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("# points\nP1,1.5,2,3\nP2 0 0 0\n1 2 3\n");
    }
    sketches->LoadPointsFromFile(file.toStdString());
    ASSERT_EQ(sketches->Sketches().size(), 1u);
    ASSERT_EQ(sketches->CurrentSketch()->m_members.size(), 2u);
    CObList selected;
    EXPECT_EQ(view->GetSelectedEntities(selected), 2);
    ASSERT_TRUE(app->SendCommand(32991));

    // The add-on's way: a 3-D sketch with one line, drawn in red over the part.
    app->SendCommand(32778);
    IKIVUEnt* sketch = sketches->Create3DSketch();
    double volume[6];
    doc->Scene()->GetViewVolume(volume);
    const double ends[6] = {volume[0], volume[2], volume[4], volume[1], volume[3], volume[5]};
    ASSERT_NE(sketch->CreateSketchEntity(101, ends), nullptr);
    const QImage drawn = Render(view);
    drawn.save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_nut_sketch.png"));
    int red = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor c = drawn.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_GT(red, 20);
    EXPECT_TRUE(sketches->ClearSketches());
    EXPECT_TRUE(sketches->Sketches().empty());
    CObList none;
    EXPECT_EQ(view->GetSelectedEntities(none), 0);
}

std::string g_hookedFilter;
INT_PTR AnswerWithNut(CFileDialog* dialog) {
    g_hookedFilter = dialog->GetFilter().Str();
    dialog->m_path = Nut().c_str();
    return IDOK;
}

TEST_F(HostGui, OpenDialogPreviewsThePartAndAHookAnswersIt) {
    CMyFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, "Parts (*.x_t)|*.x_t||", app->AddOn(),
                         app->MainWindow());
    QFileDialog* qt = dialog.Dialog();
    ASSERT_NE(qt, nullptr);
    ASSERT_NE(dialog.PreviewArea(), nullptr);
    qt->show();
    QApplication::processEvents();
    dialog.OnSelectionChanged(QString::fromStdString(Nut()));
    EXPECT_EQ(dialog.CurrentPath().toStdString(), Nut());
    QImage preview = dialog.PreviewArea()->grab().toImage();
    int drawn = 0;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x)
            drawn += preview.pixel(x, y) != QColor(Qt::white).rgb();
    EXPECT_GT(drawn, 50) << "the add-on's picture of the part";
    qt->grab().save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_open_dialog.png"));
    // Preview off: selections no longer move the current path; a new folder forgets it.
    dialog.SetPreviewOn(0);
    dialog.OnSelectionChanged("/tmp/other.x_t");
    EXPECT_EQ(dialog.CurrentPath().toStdString(), Nut());
    dialog.OnFolderChanged();
    EXPECT_TRUE(dialog.CurrentPath().isEmpty());
    qt->hide();

    // With a hook File Open opens what the hook answers.
    const AfxFileDialogHook previous = AfxSetFileDialogHook(&AnswerWithNut);
    ASSERT_TRUE(app->SendCommand(57601));
    AfxSetFileDialogHook(previous);
    EXPECT_EQ(g_hookedFilter, "ParaSolid Files (*.x_t, *.x_b)|*.x_t; *.x_b|All Files (*.*)|*.*||");
    EXPECT_EQ(app->DocCount(), 1u);
}

TEST_F(HostGui, SplashClosesAtAClickAndToolTipsCarryTheirTitle) {
    QPointer<CKIVUSplash> splash = CKIVUSplash::Show(app->MainWindow());
    ASSERT_FALSE(splash.isNull());
    EXPECT_EQ(splash->TimerInterval(), 3000);
    EXPECT_TRUE(splash->isVisible());
    splash->grab().save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_splash.png"));
    SendMouse(splash, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());

    QWidget button;
    CKIVUToolTip tip;
    tip.SetToolTipColours("Drawing Modes");
    EXPECT_TRUE(tip.AddToolFromString(&button, 110));
    EXPECT_NE(button.toolTip().indexOf("Drawing Modes"), -1);
    EXPECT_NE(button.toolTip().indexOf("Set selected modes"), -1);
    EXPECT_FALSE(tip.AddToolFromString(&button, 1));
}

TEST_F(HostGui, LightsSetTheirValuesInOpenGLShortOrFull) {
    CKIVUDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    CKIVUView* view = doc->View();
    view->makeCurrent();
    kvuLight light;
    EXPECT_EQ(light.GetNumber(), static_cast<unsigned>(GL_LIGHT0));
    light.SetNumber(GL_LIGHT1);
    const float red[4] = {1, 0, 0, 1};
    light.SetDiffuse(red);
    light.SetAmbient(red);
    float read[4] = {9, 9, 9, 9};
    // The short form leaves the diffuse colour at OpenGL's default for lights after the first.
    light.ApplyShort();
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, read);
    EXPECT_EQ(read[0], 0.0f);
    glGetLightfv(GL_LIGHT1, GL_AMBIENT, read);
    EXPECT_EQ(read[0], 1.0f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    light.ApplyAll();
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, read);
    EXPECT_EQ(read[0], 1.0f);
    // States other than 0 and 1 are only stored.
    light.SetState(0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    light.SetState(2);
    EXPECT_EQ(light.state, 2);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    view->doneCurrent();
}

TEST_F(HostGui, FavouritesDialogEditsTheListAndOkReplacesIt) {
    app->Data().SetFavorites({"parts"}, {"/tmp"});
    const AfxMessageBoxHook previous = AfxSetMessageBoxHook(&RecordBox);
    auto runner = CMainFrame::FavoritesRunner();
    auto chooser = CFavoriteDir::DirectoryChooser();
    CFavoriteDir::DirectoryChooser() = [](QWidget*, const QString&) { return QString("/var"); };
    bool ran = false;
    CMainFrame::FavoritesRunner() = [&](QDialog& d) {
        ran = true;
        auto& favourites = static_cast<CFavoriteDir&>(d);
        QTableWidget* list = favourites.List();
        EXPECT_EQ(list->rowCount(), 1);
        EXPECT_EQ(list->item(0, 1)->text(), "/tmp");
        g_lastBox.clear();
        list->clearSelection();
        EXPECT_FALSE(favourites.OnDelete());
        EXPECT_EQ(g_lastBox, "Select the Favorite to Delete!!");
        favourites.OnNew();
        EXPECT_EQ(list->item(1, 0)->text(), "New Favourite");
        EXPECT_EQ(list->item(1, 1)->text(), "Dbl Click to Change Dir");
        favourites.ChooseDirectory(1);
        list->selectRow(0);
        EXPECT_TRUE(favourites.OnDelete());
        favourites.accept();
        return static_cast<int>(QDialog::Accepted);
    };
    ASSERT_TRUE(app->SendCommand(32998));
    CMainFrame::FavoritesRunner() = runner;
    CFavoriteDir::DirectoryChooser() = chooser;
    AfxSetMessageBoxHook(previous);
    EXPECT_TRUE(ran);
    ASSERT_EQ(app->Data().GetFavoriteCount(), 1);
    EXPECT_EQ(app->Data().GetFavoriteName(0), "New Favourite");
    EXPECT_EQ(app->Data().GetFavoriteDir(0), "/var");
}

TEST_F(HostGui, SketchToolBarFollowsTheActiveViewsSketchMode) {
    CKIVUDoc* first = Open();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(app->SendCommand(32991));
    QToolBar* sketch = app->Frame()->SketchToolBar();
    EXPECT_TRUE(sketch->isVisibleTo(app->Frame()));
    CKIVUDoc* second = Open();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(sketch->isVisibleTo(app->Frame()));
    app->ActivateDoc(first);
    QApplication::processEvents();
    EXPECT_TRUE(sketch->isVisibleTo(app->Frame()));
}

double ViewWidth(CKIVUView* view) {
    double window[6];
    view->Camera().GetViewWindow(window);
    return window[1] - window[0];
}

TEST_F(HostGui, ZoomModesAndKeysChangeTheCamera) {
    CKIVUDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    CKIVUView* view = doc->View();
    Render(view);
    // Zoom mode: dragging upward zooms in, downward out.
    ASSERT_TRUE(app->SendCommand(32774));
    const double start = ViewWidth(view);
    SendMouse(view, QEvent::MouseButtonPress, QPoint(100, 200), Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, QPoint(100, 150), Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, QPoint(100, 150), Qt::LeftButton, Qt::NoButton);
    EXPECT_LT(ViewWidth(view), start);
    SendMouse(view, QEvent::MouseButtonPress, QPoint(100, 150), Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, QPoint(100, 250), Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, QPoint(100, 250), Qt::LeftButton, Qt::NoButton);
    EXPECT_GT(ViewWidth(view), start);
    // Zoom window: a drag narrows the view to the rectangle; a click picks nothing.
    ASSERT_TRUE(app->SendCommand(32781));
    EXPECT_EQ(view->InteractionMode(), 4);
    const double before = ViewWidth(view);
    SendMouse(view, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, QPoint(110, 60), Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, QPoint(110, 60), Qt::LeftButton, Qt::NoButton);
    EXPECT_LT(ViewWidth(view), before / 2);
    CObList none;
    EXPECT_EQ(view->GetSelectedEntities(none), 0);
    ASSERT_TRUE(app->SendCommand(32781));
    EXPECT_EQ(view->InteractionMode(), 0);

    // Keys: Z fits, Page Up and Down scale the extents, arrows rotate, Ctrl+arrows pan.
    auto press = [view](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(view, &event);
    };
    press(Qt::Key_Z, Qt::NoModifier);
    const double fitted = ViewWidth(view);
    press(Qt::Key_PageUp, Qt::NoModifier);
    EXPECT_NEAR(ViewWidth(view), fitted / 1.3, fitted * 1e-9);
    press(Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_NEAR(ViewWidth(view), fitted / 1.3 / 0.7, fitted * 1e-9);
    struct KeyCase {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool rotates;
    } keys[] = {{Qt::Key_Left, Qt::NoModifier, true},
                {Qt::Key_Up, Qt::NoModifier, true},
                {Qt::Key_Left, Qt::ShiftModifier, true},
                {Qt::Key_Left, Qt::ControlModifier, false},
                {Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, false}};
    for (const KeyCase& k : keys) {
        const KivuMatrix orientation = view->Camera().Orientation();
        double window[6], after[6];
        view->Camera().GetViewWindow(window);
        press(k.key, k.modifiers);
        view->Camera().GetViewWindow(after);
        EXPECT_EQ(view->Camera().Orientation() != orientation, k.rotates) << k.key;
        EXPECT_EQ(after[0] != window[0] || after[2] != window[2], !k.rotates) << k.key;
    }
}

// The item under a parent (the tree's top level when null) whose text starts with the prefix.
QTreeWidgetItem* ChildStartingWith(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& prefix) {
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* item = parent ? parent->child(i) : tree->topLevelItem(i);
        if (item->text(0).startsWith(prefix))
            return item;
    }
    return nullptr;
}

// The first item anywhere in the tree whose text starts with the prefix.
QTreeWidgetItem* FindInTree(QTreeWidget* tree, const QString& prefix) {
    std::vector<QTreeWidgetItem*> open;
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i)
        open.push_back(tree->topLevelItem(i));
    while (!open.empty()) {
        QTreeWidgetItem* item = open.back();
        open.pop_back();
        if (item->text(0).startsWith(prefix))
            return item;
        for (int i = item->childCount() - 1; i >= 0; --i)
            open.push_back(item->child(i));
    }
    return nullptr;
}

// Whether a drawn colour is a lit shade of the material colour: the same hue, any brightness.
bool ShadeOf(const QColor& drawn, const float* material) {
    if (std::max({drawn.red(), drawn.green(), drawn.blue()}) < 60)
        return false;
    const double top = std::max({material[0], material[1], material[2]});
    const int strongest = material[0] == top ? drawn.red() : material[1] == top ? drawn.green() : drawn.blue();
    const double scale = strongest / (255.0 * top);
    return std::abs(drawn.red() - 255.0 * material[0] * scale) < 14 &&
           std::abs(drawn.green() - 255.0 * material[1] * scale) < 14 &&
           std::abs(drawn.blue() - 255.0 * material[2] * scale) < 14;
}

// The pixels of a picture drawn in shades of a colour, leaving out the axis triad (lower left).
std::vector<QPoint> PixelsInShadeOf(const QImage& image, const float* colour) {
    std::vector<QPoint> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!(x < image.width() / 5 && y > image.height() * 4 / 5) && ShadeOf(image.pixelColor(x, y), colour))
                found.push_back(QPoint(x, y));
    return found;
}

// The colour the hole presenters give the groups of recognized holes (bronze).
constexpr float kHoleGroupColour[4] = {0.7921f, 0.6705f, 0.4378f, 1.0f};

// Their selection colour (red): the selected hole's faces show in it.
constexpr float kSelectedHoleColour[4] = {1.0f, 0.0f, 0.0f, 1.0f};

TEST_F(HostGui, AutomaticRecognitionOfTheHoleBlockFillsTheTreeAndTheParametersAndPicksAHoleFace) {
    const std::string part = std::string(KIVU_SOURCE_DIR) + "/tests/data/pk/block_holes.x_t";
    auto* doc = static_cast<CKIVUDoc*>(app->OpenFile(part.c_str()));
    ASSERT_NE(doc, nullptr);
    QApplication::processEvents();
    CKIVUView* view = doc->View();
    const QImage before = Render(view);

    // "&Automatic All" from the recognition menu, as a user would choose it.
    QMenu* recognize = app->Frame()->FindMenu("&Recognize Features");
    ASSERT_NE(recognize, nullptr);
    QAction* milling = nullptr;
    for (QAction* a : recognize->actions())
        if (a->text() == "&Milling Features")
            milling = a;
    ASSERT_NE(milling, nullptr) << MenuTexts(recognize).join(",").toStdString();
    ASSERT_NE(milling->menu(), nullptr);
    QAction* automatic = nullptr;
    for (QAction* a : milling->menu()->actions())
        if (a->text() == "&Automatic All")
            automatic = a;
    ASSERT_NE(automatic, nullptr) << MenuTexts(milling->menu()).join(",").toStdString();
    EXPECT_EQ(automatic->data().toUInt(), 14637u);
    automatic->trigger();

    const QString over = "Feature Recognition Over. Number of features recognized ";
    CMyMessageBar* message = app->Frame()->StatusBar()->MessageBar();
    QDeadlineTimer deadline(60000);
    while (!message->Text().startsWith(over) && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(message->Text().startsWith(over)) << message->Text().toStdString();
    bool numeric = false;
    const int found = message->Text().mid(over.size()).toInt(&numeric);
    ASSERT_TRUE(numeric) << message->Text().toStdString();
    EXPECT_GE(found, 3);

    // The tree: the part's "Manufacturing Features" with the three holes under it.
    QTreeWidget* tree = doc->TreePane()->Tree();
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* features = FindInTree(tree, "Manufacturing Features");
    ASSERT_NE(features, nullptr);
    EXPECT_EQ(features->childCount(), found + 1);
    QTreeWidgetItem* bore = ChildStartingWith(tree, features, "CounterBoreHole ");
    ASSERT_NE(bore, nullptr);
    EXPECT_NE(ChildStartingWith(tree, features, "CounterSunkHole "), nullptr);
    EXPECT_NE(ChildStartingWith(tree, features, "SimpleHole "), nullptr);
    EXPECT_NE(ChildStartingWith(tree, features, "Unanalysed Faces"), nullptr);

    // The counterbore selected: its rows in the parameter list, its diameters those of the part.
    CTreeCtrl& treeCtrl = doc->TreePane()->GetTreeCtrl();
    tree->scrollToItem(bore);
    const QPoint label = tree->visualItemRect(bore).center();
    SendMouse(tree->viewport(), QEvent::MouseButtonPress, label, Qt::LeftButton, Qt::LeftButton);
    SendMouse(tree->viewport(), QEvent::MouseButtonRelease, label, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    ASSERT_EQ(tree->currentItem(), bore);
    QTableWidget* list = doc->GetPanelView()->GetListCtrl().GetTableWidget();
    ASSERT_NE(list, nullptr);
    std::map<QString, QString> rows;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->item(r, 0) && list->item(r, 1))
            rows[list->item(r, 0)->text()] = list->item(r, 1)->text();
    EXPECT_EQ(rows["Feature Type"], "COUNTERBORE HOLE");
    for (const char* name : {"Hole Diameter", "Hole Depth", "Bore Diameter", "Bore Depth", "Axis"})
        EXPECT_EQ(rows.count(name), 1u) << name;
    EXPECT_NEAR(rows["Hole Diameter"].toDouble(), 0.005, 1e-6) << rows["Hole Diameter"].toStdString();
    EXPECT_NEAR(rows["Bore Diameter"].toDouble(), 0.01, 1e-6) << rows["Bore Diameter"].toStdString();

    // The recognized holes are drawn over the part in their groups' colour, the selected one in the
    // highlight colour; before the recognition neither colour showed.
    EXPECT_TRUE(PixelsInShadeOf(before, kSelectedHoleColour).empty());
    EXPECT_TRUE(PixelsInShadeOf(before, kHoleGroupColour).empty());
    const QImage recognized = Render(view);
    const std::vector<QPoint> borePixels = PixelsInShadeOf(recognized, kSelectedHoleColour);
    ASSERT_GT(borePixels.size(), 200u);
    EXPECT_GT(PixelsInShadeOf(recognized, kHoleGroupColour).size(), 200u);
    // The whole window: the tree, the counterbore's rows and the part with the hole highlighted.
    const QImage window = app->Frame()->grab().toImage();
    EXPECT_TRUE(window.save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_block_holes_recognized.png")));

    // Clicks at known pixels: on the selected counterbore, on the bronze countersink and on the
    // front face beside the holes. The holes' groups lie over their faces, so a click on a hole
    // names that hole's group (the innermost entity hit, not the features' group around it); beside
    // the holes the part's own face is picked.
    auto groupOf = [&treeCtrl](QTreeWidgetItem* item) {
        return item ? reinterpret_cast<IKIVUEnt*>(treeCtrl.GetItemData(reinterpret_cast<HTREEITEM>(item))) : nullptr;
    };
    IKIVUEnt* boreGroup = groupOf(bore);
    IKIVUEnt* sinkGroup = groupOf(ChildStartingWith(tree, features, "CounterSunkHole "));
    ASSERT_NE(boreGroup, nullptr);
    ASSERT_NE(sinkGroup, nullptr);
    std::vector<IKIVUEnt*> holeFaces;
    for (QTreeWidgetItem* hole : {bore, ChildStartingWith(tree, features, "CounterSunkHole "),
                                  ChildStartingWith(tree, features, "SimpleHole ")}) {
        CObList members;
        if (IKIVUEnt* group = groupOf(hole))
            group->GetMembers(members);
        for (POSITION pos = members.GetHeadPosition(); pos;)
            holeFaces.push_back(static_cast<IKIVUEnt*>(members.GetNext(pos)));
    }
    EXPECT_GE(holeFaces.size(), 5u);
    // The bronze pixel nearest the middle of the picture lies on the countersink, the middle hole.
    const std::vector<QPoint> bronze = PixelsInShadeOf(recognized, kHoleGroupColour);
    const QPoint middle(recognized.width() / 2, recognized.height() / 2);
    const QPoint sinkPixel = *std::min_element(bronze.begin(), bronze.end(), [&middle](QPoint a, QPoint b) {
        return (a - middle).manhattanLength() < (b - middle).manhattanLength();
    });
    // The front face: the colour of the pixel halfway between the counterbore and the countersink.
    const QPoint borePixel = borePixels[borePixels.size() / 2];
    const QPoint facePixel((borePixel.x() + sinkPixel.x()) / 2, (borePixel.y() + sinkPixel.y()) / 2 + 60);
    const qreal ratio = view->devicePixelRatioF();
    auto clickAt = [view, ratio](QPoint pixel) -> IKIVUEnt* {
        const QPoint at(static_cast<int>(pixel.x() / ratio), static_cast<int>(pixel.y() / ratio));
        view->ClearSelection();
        SendMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        SendMouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        CObList selected;
        return view->GetSelectedEntities(selected) == 1 ? static_cast<IKIVUEnt*>(selected.GetHead()) : nullptr;
    };
    EXPECT_EQ(clickAt(borePixel), boreGroup);
    EXPECT_EQ(clickAt(sinkPixel), sinkGroup);
    IKIVUEnt* face = clickAt(facePixel);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->IsKindOf(3));
    EXPECT_EQ(std::find(holeFaces.begin(), holeFaces.end(), face), holeFaces.end());
    // Off the part nothing is picked.
    EXPECT_EQ(view->PickAt(2, 2, false), nullptr);
}

} // namespace

namespace {

// ---- Display lists: a large part, picks over the compiled lists, what a change recompiles ------

std::string Gingerbread() {
    return std::string(KIVU_DATA_DIR) + "/xt/gingerbread.x_t";
}

bool Reddish(const QColor& c) {
    return c.red() > c.green() + 60 && c.red() > c.blue() + 60;
}
bool Bluish(const QColor& c) {
    return c.blue() > c.red() + 60 && c.blue() > c.green() + 60;
}
bool Greenish(const QColor& c) {
    return c.green() > c.red() + 60 && c.green() > c.blue() + 60;
}
bool Greyish(const QColor& c) {
    return std::abs(c.red() - c.green()) < 20 && std::abs(c.green() - c.blue()) < 20 && c.red() < 250;
}

// A point (every second pixel, away from the axis triad) that passes the test; of several, the one
// farthest from `awayFrom` (the first one when it is not given).
template <class Test>
QPoint InteriorPoint(const QImage& image, Test test, QPoint awayFrom = QPoint(-1, -1)) {
    QPoint best(-1, -1);
    long bestDistance = -1;
    for (int y = 3; y + 3 < image.height(); y += 2)
        for (int x = 3; x + 3 < image.width(); x += 2) {
            if ((x < image.width() / 5 && y > image.height() * 4 / 5) || !test(QPoint(x, y)))
                continue;
            const long ddx = x - awayFrom.x(), ddy = y - awayFrom.y();
            const long d = awayFrom.x() < 0 ? 0 : ddx * ddx + ddy * ddy;
            if (d > bestDistance) {
                bestDistance = d;
                best = QPoint(x, y);
            }
        }
    return best;
}

// A pixel whose 7 x 7 neighbourhood all passes the colour test (so that no other entity's edge
// lies within the 5-pixel pick box), away from the axis triad; (-1, -1) when none.
template <class Test>
QPoint InteriorPixel(const QImage& image, Test test) {
    return InteriorPoint(image, [&](QPoint p) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (!test(image.pixelColor(p.x() + dx, p.y() + dy)))
                    return false;
        return true;
    });
}

template <class Test>
int CountPixels(const QImage& image, Test test) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (x < image.width() / 5 && y > image.height() * 4 / 5)
                continue; // the axis triad
            n += test(image.pixelColor(x, y));
        }
    return n;
}

IKIVUEnt* PickPixel(CKIVUView* view, QPoint pixel) {
    const qreal ratio = view->devicePixelRatioF();
    return view->PickAt(static_cast<int>(pixel.x() / ratio), static_cast<int>(pixel.y() / ratio), false);
}

TEST_F(HostGui, LargePartPaintsFromListsCompiledOnceAndPicksTheFaceItShows) {
    auto* doc = static_cast<CKIVUDoc*>(app->OpenFile(Gingerbread().c_str()));
    ASSERT_NE(doc, nullptr);
    CKIVUView* view = doc->View();
    int faces = 0;
    for (const auto& entry : doc->Scene()->Ids())
        faces += entry.second->GetType() == 3;
    EXPECT_EQ(faces, 682);
    // The wireframe picture shows where the edges are: picks keep away from them (an edge wins
    // over a face at the same depth, and the part's top is made of many coplanar faces).
    ASSERT_TRUE(app->SendCommand(32778));
    const QImage wires = Render(view);
    wires.save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_gingerbread_wireframe.png"));
    ASSERT_TRUE(app->SendCommand(32811));
    const QImage shaded = Render(view);
    shaded.save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_gingerbread_shaded.png"));
    EXPECT_GT(Coverage(shaded), 0.05);
    const QColor background = shaded.pixelColor(0, 0);
    const auto awayFromEdges = [&](const QImage& image, auto test) {
        return [&image, &wires, background, test](QPoint p) {
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    const QPoint q(p.x() + dx, p.y() + dy);
                    if (wires.pixelColor(q) != background || !test(image.pixelColor(q)))
                        return false;
                }
            return true;
        };
    };
    // Frames of an unchanged scene only call the lists.
    const CKIVUView::ListCompiles first = view->Compiles();
    EXPECT_GE(first.solid, 1);
    for (int i = 0; i < 3; ++i)
        Render(view);
    EXPECT_EQ(view->Compiles().solid, first.solid);
    EXPECT_EQ(view->Compiles().auxiliary, first.auxiliary);
    EXPECT_EQ(view->Compiles().selection, first.selection);

    // A face inside the part, picked through the compiled lists.
    const QPoint inside = InteriorPoint(shaded, awayFromEdges(shaded, Greyish));
    ASSERT_GE(inside.x(), 0);
    auto* face = static_cast<kvuContainer*>(PickPixel(view, inside));
    ASSERT_NE(face, nullptr);
    ASSERT_TRUE(face->IsKindOf(3)) << face->GetType();
    Render(view);
    // The pick changed the selection only: its highlight list, not the solid lists.
    EXPECT_EQ(view->Compiles().solid, first.solid);
    EXPECT_EQ(view->Compiles().selection, first.selection + 1);
    view->ClearSelection();

    // The face in red: that face's own lists are compiled again, not the part's 682 faces.
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    face->SetColor(red);
    face->SetOwnMaterial(1);
    view->Redraw(1, 1, 0);
    const QImage coloured = Render(view);
    coloured.save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_gingerbread_red_face.png"));
    EXPECT_EQ(view->Compiles().solid, first.solid);
    EXPECT_EQ(view->Compiles().parts, first.parts + 1);
    EXPECT_GT(CountPixels(coloured, Reddish), 0);
    EXPECT_EQ(CountPixels(shaded, Reddish), 0);

    // Where the picture shows red the pick names that face; where it shows grey, another face.
    const QPoint onRed = InteriorPoint(coloured, awayFromEdges(coloured, Reddish));
    ASSERT_GE(onRed.x(), 0);
    EXPECT_EQ(PickPixel(view, onRed), face);
    const QPoint onGrey = InteriorPoint(coloured, awayFromEdges(coloured, Greyish), onRed);
    ASSERT_GE(onGrey.x(), 0);
    IKIVUEnt* other = PickPixel(view, onGrey);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, face);
    EXPECT_TRUE(other->IsKindOf(3)) << other->GetType();
    EXPECT_EQ(view->Compiles().solid, first.solid);

    // In wireframe an edge wins at any depth: a pick on a line of the wireframe picture names an
    // edge, also one of the large faces that picks take piece by piece.
    view->ClearSelection();
    ASSERT_TRUE(app->SendCommand(32778));
    Render(view);
    int edges = 0, tried = 0;
    for (int y = 5; y + 5 < wires.height() && tried < 8; y += wires.height() / 10)
        for (int x = 5; x + 5 < wires.width() && tried < 8; ++x)
            if (wires.pixelColor(x, y) != background && !(x < wires.width() / 5 && y > wires.height() * 4 / 5)) {
                ++tried;
                IKIVUEnt* hit = PickPixel(view, QPoint(x, y));
                edges += hit && hit->IsKindOf(4);
                x += 40;
            }
    EXPECT_GE(tried, 4);
    EXPECT_EQ(edges, tried);
}

TEST_F(HostGui, SceneChangesRecompileOnlyTheListsTheyTouchAndHoverDrawsOnlyOnAChange) {
    CKIVUDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    CKIVUView* view = doc->View();
    Render(view);
    const CKIVUView::ListCompiles c0 = view->Compiles();
    auto* body = doc->Scene()->BaseList().front();
    kvuContainer* face = nullptr;
    for (const auto& entry : doc->Scene()->Ids())
        if (!face && entry.second->GetType() == 3)
            face = entry.second;
    ASSERT_NE(face, nullptr);

    struct Step {
        const char* what;
        std::function<void()> change;
        int solid, parts, auxiliary, selection;
    };
    const float blue[4] = {0.1f, 0.2f, 0.9f, 1.0f};
    const int bodyFaces = static_cast<int>(static_cast<kvuBody*>(body)->Children().size());
    const Step steps[] = {
        {"a frame without a change", [] {}, 0, 0, 0, 0},
        {"a face selected", [&] { view->SelectEntity(face); }, 0, 0, 0, 1},
        {"the selection cleared", [&] { view->ClearSelection(); }, 0, 0, 0, 1},
        {"transparent picking", [&] { view->SetTransparentPicking(1); }, 0, 0, 0, 1},
        {"the wireframe mode", [&] { view->SetDrawModes(1, 0); }, 1, 0, 0, 1},
        {"the auxiliary mode", [&] { view->SetDrawModes(0, 2); }, 0, 0, 1, 0},
        // The body's faces are drawn in its colour now: their lists, not the solid lists.
        {"the body's colour", [&] {
             body->SetColor(blue);
             body->SetOwnMaterial(1);
             view->Redraw(1, 1, 0);
         }, 0, bodyFaces, 1, 1},
        {"one face's colour", [&] {
             face->SetColor(blue);
             view->Redraw(1, 1, 0);
         }, 0, 1, 1, 1},
        {"the shade colour", [&] {
             KivuViewColors().shade.m_color[0] = 0.3f;
             view->Redraw(1, 1, 0);
         }, 1, 0, 0, 1},
        {"an entity added to the auxiliary list", [&] { doc->Scene()->AddToAuxList(face); }, 0, 0, 1, 0},
        // Clearing a list clears the selection too.
        {"the auxiliary list cleared", [&] { doc->Scene()->ClearLists(0, 1); }, 0, 0, 1, 1},
        {"an entity added to the base list", [&] { doc->Scene()->AddToBaseList(face); }, 1, 0, 0, 1},
        {"the auxiliary mode asked again", [&] { view->SetDrawModes(0, 2); }, 0, 0, 0, 0},
        {"a redraw without a change", [&] { view->Redraw(1, 1, 0); }, 0, 0, 0, 1},
    };
    ASSERT_GT(bodyFaces, 1);
    CKIVUView::ListCompiles before = c0;
    for (const Step& step : steps) {
        step.change();
        Render(view);
        const CKIVUView::ListCompiles after = view->Compiles();
        EXPECT_EQ(after.solid - before.solid, step.solid) << step.what;
        EXPECT_EQ(after.parts - before.parts, step.parts) << step.what;
        EXPECT_EQ(after.auxiliary - before.auxiliary, step.auxiliary) << step.what;
        EXPECT_EQ(after.selection - before.selection, step.selection) << step.what;
        before = after;
    }
    ResetViewColors();
    view->SetDrawModes(3, 3);
    view->SetTransparentPicking(0);
    Render(view);

    // Moving over the same face compiles the hover list once and asks for one frame.
    const QPoint at = PartPoint(view);
    ASSERT_GE(at.x(), 0);
    const int hovers = view->Compiles().hover;
    const int frames = view->Frames();
    EXPECT_EQ(view->HoverPick(at.x(), at.y()), 1);
    QApplication::processEvents();
    EXPECT_EQ(view->Frames(), frames + 1);
    EXPECT_EQ(view->Compiles().hover, hovers + 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(view->HoverPick(at.x(), at.y()), 0);
    QApplication::processEvents();
    EXPECT_EQ(view->Frames(), frames + 1);
    EXPECT_EQ(view->Compiles().hover, hovers + 1);
    EXPECT_EQ(view->Compiles().solid, before.solid + 1);
    // Off the part the highlight goes: one more frame.
    EXPECT_EQ(view->HoverPick(2, 2), 1);
    QApplication::processEvents();
    EXPECT_EQ(view->Frames(), frames + 2);
    EXPECT_EQ(view->Hovered(), nullptr);
}

TEST_F(HostGui, SelectedEdgesShowThroughFacesAndSelectionAndHoverHaveTheirMaterials) {
    CKIVUDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    CKIVUView* view = doc->View();
    kvuScene* scene = doc->Scene();
    double v[6];
    scene->GetViewVolume(v);
    const double cx = (v[0] + v[1]) / 2, cy = (v[2] + v[3]) / 2;
    const double dx = v[1] - v[0], dy = v[3] - v[2];
    // Seen from the front (looking along -z): a square sheet in front of the nut and an edge
    // behind it.
    const double zFront = v[5] + 0.2 * (v[5] - v[4]), zBack = v[4] - 0.2 * (v[5] - v[4]);
    const double corners[4][2] = {{cx - dx, cy - dy}, {cx + dx, cy - dy}, {cx + dx, cy + dy}, {cx - dx, cy + dy}};
    std::vector<double> triangles;
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int k : order) {
        const double p[6] = {corners[k][0], corners[k][1], zFront, 0, 0, 1};
        triangles.insert(triangles.end(), p, p + 6);
    }
    IKIVUEnt* sheet = scene->CreateSmoothBody(90001, nullptr);
    scene->CreateSmoothFace(90002, static_cast<int>(triangles.size()), triangles.data(), nullptr);
    scene->AttachChild(90001, 90002);
    scene->AddToBaseList(sheet);
    const double line[6] = {cx - 0.6 * dx, cy, zBack, cx + 0.6 * dx, cy, zBack};
    IKIVUEnt* edge = scene->CreateEdge(90003, 6, line, nullptr);
    scene->AddToBaseList(edge);
    ASSERT_EQ(view->SetStandardView(1), 1);
    const QImage hidden = Render(view);
    EXPECT_EQ(CountPixels(hidden, Bluish), 0);
    EXPECT_EQ(CountPixels(hidden, Greenish), 0);

    // The selected edge is drawn in the edge selection colour over the sheet in front of it.
    ASSERT_EQ(view->SelectEntity(edge), 1);
    const QImage through = Render(view);
    through.save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_selected_edge_through_sheet.png"));
    EXPECT_GT(CountPixels(through, Bluish), through.width() / 5);
    view->ClearSelection();

    // A selected face behind the sheet shows in the selection colour only with transparent
    // picking.
    kvuContainer* nutFace = nullptr;
    for (const auto& entry : scene->Ids())
        if (!nutFace && entry.second->GetType() == 3 && entry.first != 90002)
            nutFace = entry.second;
    ASSERT_NE(nutFace, nullptr);
    view->SelectEntity(nutFace);
    // Without it only the face's edges show (a selected face draws its edges over everything).
    const int edgesOnly = CountPixels(Render(view), Greenish);
    view->SetTransparentPicking(1);
    const QImage transparent = Render(view);
    transparent.save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_selected_face_through_sheet.png"));
    EXPECT_GT(CountPixels(transparent, Greenish), 5 * edgesOnly + 100);
    view->SetTransparentPicking(0);
    view->ClearSelection();

    // Hovering the sheet draws it in the hover colour (a light cyan).
    const QImage plain = Render(view);
    const QPoint onSheet = InteriorPixel(plain, [&](const QColor& c) { return c == plain.pixelColor(plain.width() / 2, plain.height() / 2); });
    ASSERT_GE(onSheet.x(), 0);
    const qreal ratio = view->devicePixelRatioF();
    EXPECT_EQ(view->HoverPick(static_cast<int>(onSheet.x() / ratio), static_cast<int>(onSheet.y() / ratio)), 1);
    EXPECT_EQ(view->Hovered(), static_cast<kvuContainer*>(scene->FindEntity(90002)));
    const QImage hovered = Render(view);
    hovered.save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_hovered_sheet.png"));
    const QColor lit = hovered.pixelColor(onSheet);
    EXPECT_GT(lit.green(), lit.red() + 30) << lit.name().toStdString();
    EXPECT_GT(lit.blue(), lit.red() + 30) << lit.name().toStdString();
}


TEST_F(HostGui, HoverCursorsFollowTheKindOfTheEntityUnderTheCursor) {
    CKIVUDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    CKIVUView* view = doc->View();
    kvuScene* scene = doc->Scene();
    double v[6];
    scene->GetViewVolume(v);
    const double cx = (v[0] + v[1]) / 2, cy = (v[2] + v[3]) / 2;
    const double dx = v[1] - v[0], dy = v[3] - v[2];
    const double z = v[5] + 0.2 * (v[5] - v[4]);
    // In front of the nut, seen from the front: a small sheet, an edge above it, a vertex below.
    std::vector<double> triangles;
    const double corners[4][2] = {
        {cx - 0.3 * dx, cy - 0.2 * dy}, {cx + 0.3 * dx, cy - 0.2 * dy}, {cx + 0.3 * dx, cy + 0.2 * dy}, {cx - 0.3 * dx, cy + 0.2 * dy}};
    for (int k : {0, 1, 2, 0, 2, 3}) {
        const double p[6] = {corners[k][0], corners[k][1], z, 0, 0, 1};
        triangles.insert(triangles.end(), p, p + 6);
    }
    IKIVUEnt* sheet = scene->CreateSmoothBody(90001, nullptr);
    scene->CreateSmoothFace(90002, static_cast<int>(triangles.size()), triangles.data(), nullptr);
    scene->AttachChild(90001, 90002);
    scene->AddToBaseList(sheet);
    const double line[6] = {cx - 0.3 * dx, cy + 0.4 * dy, z, cx + 0.3 * dx, cy + 0.4 * dy, z};
    scene->AddToBaseList(scene->CreateEdge(90003, 6, line, nullptr));
    const double point[3] = {cx - 0.35 * dx, cy - 0.4 * dy, z};
    scene->AddToBaseList(scene->CreateVertex(90004, point, nullptr));
    ASSERT_EQ(view->SetStandardView(1), 1);
    const QImage image = Render(view);
    image.save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_cursor_targets.png"));
    const qreal ratio = view->devicePixelRatioF();
    const auto at = [&](double x, double y) {
        const Vector3d w = view->Camera().ProjectPoint({x, y, z});
        return QPoint(static_cast<int>(std::lround(w.x / ratio)), static_cast<int>(std::lround(w.y / ratio)));
    };
    struct Case {
        const char* what;
        QPoint where;
        long long id; // the entity hovered, 0 for none
        int cursor;
    } cases[] = {
        {"the sheet", at(cx, cy), 90002, 264},
        {"the edge", at(cx, cy + 0.4 * dy), 90003, 265},
        {"the vertex", at(point[0], point[1]), 90004, 263},
        {"empty space", QPoint(2, 2), 0, 0},
        {"the sheet again", at(cx + 0.1 * dx, cy), 90002, 264},
    };
    for (const Case& c : cases) {
        view->HoverPick(c.where.x(), c.where.y());
        EXPECT_EQ(view->Hovered(), static_cast<kvuContainer*>(c.id ? scene->FindEntity(c.id) : nullptr)) << c.what;
        EXPECT_EQ(view->PickCursor(), c.cursor) << c.what;
        EXPECT_EQ(view->cursor().shape(), c.cursor ? Qt::BitmapCursor : Qt::ArrowCursor) << c.what;
    }
}

// Records the message bar's text whenever the add-on moves the progress bar, which it does while
// it facets the part.
class ProgressWatchingApp : public CKIVUApp {
public:
    BOOL SetProgress(int mode, int range, int step) override {
        messages.push_back(LastMessage());
        return CKIVUApp::SetProgress(mode, range, step);
    }
    std::vector<std::string> messages;
};

TEST(HostOpening, TheMessageBarSaysAPartIsOpeningWhileItIsReadAndFaceted) {
    GuiApp();
    ProgressWatchingApp app;
    ASSERT_EQ(app.LoadAddOn(KIVU_CLIENT_LIBRARY), CKIVUApp::LoadResult::Bound) << app.LoadError();
    app.MainWindow()->show();
    QApplication::processEvents();
    ASSERT_NE(app.OpenFile(Gingerbread().c_str()), nullptr);
    ASSERT_FALSE(app.messages.empty());
    for (const std::string& m : app.messages)
        EXPECT_EQ(m, "Opening gingerbread.x_t ...");
    // Once the document stands the message is the add-on's own (the add-on names the file).
    EXPECT_EQ(app.LastMessage().find("Opening"), std::string::npos) << app.LastMessage();
}

TEST(HostBinding, LibrariesWithoutTheEntryOrMissingLeaveNoAddOn) {
    GuiApp();
    struct Case {
        const char* library;
        CKIVUApp::LoadResult result;
    } cases[] = {{KIVU_AFX_LIBRARY, CKIVUApp::LoadResult::NoEntry},
                 {"/nonexistent/libKivuClient.so", CKIVUApp::LoadResult::NoLibrary}};
    for (const Case& c : cases) {
        CKIVUApp app;
        EXPECT_EQ(app.LoadAddOn(c.library), c.result) << c.library;
        EXPECT_EQ(app.AddOn(), nullptr);
        // Without an add-on the host runs on, but opens nothing.
        EXPECT_EQ(app.OpenFile(Nut().c_str()), nullptr);
        EXPECT_EQ(app.DocCount(), 0u);
        EXPECT_FALSE(app.SendCommand(14637));
    }
}

} // namespace

namespace {

// Records the message bar's text each time the bar paints.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(CMyMessageBar* bar) : m_bar(bar) { bar->installEventFilter(this); }
    std::vector<std::string> texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_bar && event->type() == QEvent::Paint)
            texts.push_back(m_bar->Text().toStdString());
        return false;
    }

private:
    CMyMessageBar* m_bar;
};

}  // namespace

TEST_F(HostGui, TheWindowPaintsWhileAPartOpensAndTheViewWaitsForTheWholeScene) {
    PaintRecorder recorder(app->Frame()->StatusBar()->MessageBar());
    const int before = app->OpeningPaints();
    CKIVUDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    // Painted before the read and again when the add-on reported the faceting's progress.
    EXPECT_GE(app->OpeningPaints() - before, 2);
    EXPECT_NE(std::find(recorder.texts.begin(), recorder.texts.end(), "Opening nut.x_t ..."), recorder.texts.end());
    EXPECT_FALSE(doc->IsOpening());
    // Once open the view draws the part (it drew only its background while the scene was filled).
    const QImage image = Render(doc->View());
    image.save(QDir(KIVU_SCREENSHOT_DIR).filePath("host_nut_after_opening.png"));
    EXPECT_GT(Coverage(image), 0.05);
}

namespace {

// Drops the files on the widget as a file manager would.
bool DropFiles(QWidget* target, const std::vector<std::string>& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& f : files)
        urls << QUrl::fromLocalFile(QString::fromStdString(f));
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QApplication::processEvents();
    return drop.isAccepted();
}

// The texts of the visible recent-file items of the current File menu.
QStringList RecentItems(CMainFrame* frame) {
    QStringList out;
    if (QMenu* file = frame->FindMenu("&File"))
        for (QAction* a : file->actions())
            if (a->isVisible() && a->data().toUInt() >= 57616 && a->data().toUInt() <= 57619)
                out << a->text();
    return out;
}

}  // namespace

TEST_F(HostGui, RecentFilesDroppedFilesAndTheWebPage) {
    // Five copies of the part, opened one by one (the last two dropped on the window).
    std::vector<std::string> copies;
    for (const char* name : {"r1.x_t", "r2.x_t", "r3.x_t", "r4.x_t", "r5.x_t"}) {
        const QString path = QDir(QString::fromLocal8Bit(kivu::test::ProcessTempDir())).filePath(name);
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(QString::fromStdString(Nut()), path));
        copies.push_back(QFileInfo(path).absoluteFilePath().toStdString());
    }
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(app->OpenFile(copies[i].c_str()), nullptr);
    EXPECT_FALSE(DropFiles(app->MainWindow(), {}));
    ASSERT_TRUE(DropFiles(app->MainWindow(), {copies[3], copies[4]}));
    EXPECT_EQ(app->DocCount(), 5u);
    EXPECT_EQ(app->ActiveDoc()->GetTitle()->Str(), std::string("r5.x_t"));

    // Four entries, the most recent first, in the File menu as "&1 path" ...
    EXPECT_EQ(app->RecentFiles(), (std::vector<std::string>{copies[4], copies[3], copies[2], copies[1]}));
    const QStringList items = RecentItems(app->Frame());
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], "&1 " + QDir::toNativeSeparators(QString::fromStdString(copies[4])));
    EXPECT_TRUE(items[3].startsWith("&4 "));

    // Choosing an entry opens it and puts it first; an entry whose file is gone leaves the list.
    while (app->DocCount() > 0)
        app->CloseDoc(app->ActiveDoc() ? app->ActiveDoc() : static_cast<CKIVUDoc*>(app->GetFirstDoc()));
    ASSERT_TRUE(app->SendCommand(57619));
    EXPECT_EQ(app->DocCount(), 1u);
    EXPECT_EQ(app->RecentFiles().front(), copies[1]);
    ASSERT_TRUE(QFile::remove(QString::fromStdString(copies[3])));
    ASSERT_TRUE(app->SendCommand(57618));  // r4, now third
    EXPECT_EQ(app->DocCount(), 1u);
    EXPECT_EQ(app->RecentFiles(), (std::vector<std::string>{copies[1], copies[4], copies[2]}));
    EXPECT_EQ(RecentItems(app->Frame()).size(), 3);

    // The web-page command hands the maker's address to the browser.
    std::vector<std::string> shown;
    auto previous = CKIVUApp::WebPageOpener();
    CKIVUApp::WebPageOpener() = [&shown](const char* address) { shown.push_back(address); };
    EXPECT_TRUE(app->SendCommand(32961));
    CKIVUApp::WebPageOpener() = previous;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], CKIVUApp::WebPageAddress());
    EXPECT_EQ(shown[0].rfind("https://", 0), 0u);

    // The list outlives the application.
    const std::vector<std::string> kept = app->RecentFiles();
    app.reset();
    app = std::make_unique<CKIVUApp>();
    EXPECT_EQ(app->RecentFiles(), kept);
    EXPECT_EQ(RecentItems(app->Frame()).size(), 3);
}
