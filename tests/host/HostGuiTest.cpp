// The host application on an X server: the add-on bound, a part opened and drawn, a screenshot
// saved into the build tree, picks in the 3-D view, and two documents side by side.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QStandardPaths>
#include <cstdlib>
#include <string>

#include "host/CKIVUApp.h"
#include "host/CKIVUDoc.h"
#include "host/CKIVUView.h"
#include "host/kvuEntity.h"
#include "host/kvuScene.h"
#include "interfaces/IKIVUAddOn.h"

namespace {

std::string Nut() {
    return std::string(KIVU_DATA_DIR) + "/xt/nut.x_t";
}

QApplication& GuiApp() {
    static int argc = 1;
    static char name[] = "test_host_gui";
    static char* argv[] = {name, nullptr};
    // The configuration goes to a test folder, not the user's own.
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
    auto greenPixels = [](const QImage& img) {
        int n = 0;
        for (int yy = 0; yy < img.height(); ++yy)
            for (int xx = 0; xx < img.width(); ++xx) {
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
    int placeholders[2] = {0, 0};
    docs.AddTail(&placeholders[0]);
    docs.AddTail(&placeholders[1]);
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

TEST_F(HostGui, FilesThatCannotBeReadOpenNothing) {
    const std::string missing = QDir::temp().filePath("kivu_host_missing.x_t").toStdString();
    EXPECT_EQ(app->OpenFile(missing.c_str()), nullptr);
    EXPECT_EQ(app->OpenFile(nullptr), nullptr);
    EXPECT_EQ(app->DocCount(), 0u);
}

} // namespace

namespace {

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
