// The add-on in the real viewer on an X server of its own: the feature options opened from the
// viewer's menu as a dialog, Fillets and Chamfers ticked and stored with OK, and an automatic run
// that then shows the part's fillet and chamfer in the tree and in the view. Screenshots go to the
// test's build folder.
#include <gtest/gtest.h>

#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Pnt.hxx>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/CAQVDialogs.h"
#include "host/CKIVUApp.h"
#include "host/CKIVUDoc.h"
#include "host/CKIVUView.h"
#include "host/CMainFrame.h"
#include "host/CMyStatusBar.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part.h"
#include "pk/api/pk_part_report.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace {

QApplication& GuiApp() {
    static int argc = 1;
    static char name[] = "test_addon_gui";
    static char* argv[] = {name, nullptr};
    // The options go to Qt's test folder under a home of this process's own: test programs of
    // other build trees, run side by side, would otherwise rewrite each other's settings.
    setenv("HOME", kivu::test::ProcessTempDir(), 1);
    QStandardPaths::setTestModeEnabled(true);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The top edge of the box [0, 40] x [0, 30] x [0, 20] that lies at y = y0.
TopoDS_Edge TopEdgeAt(const TopoDS_Shape& shape, double y0) {
    for (TopExp_Explorer e(shape, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge edge = TopoDS::Edge(e.Current());
        TopoDS_Vertex a, b;
        TopExp::Vertices(edge, a, b);
        const gp_Pnt p = BRep_Tool::Pnt(a), q = BRep_Tool::Pnt(b);
        if (std::abs(p.Z() - 20) < 1e-9 && std::abs(q.Z() - 20) < 1e-9 && std::abs(p.Y() - y0) < 1e-9 &&
            std::abs(q.Y() - y0) < 1e-9)
            return edge;
    }
    return TopoDS_Edge();
}

// A block whose top edge at y = 30 is rounded (radius 4) and whose top edge at y = 0 is chamfered
// (4 on both faces), written as a text part file; the path, or empty when a step failed.
std::string WriteFilletChamferBlock() {
    TopoDS_Shape shape = BRepPrimAPI_MakeBox(40, 30, 20).Shape();
    {
        BRepFilletAPI_MakeFillet fillet(shape);
        fillet.Add(4.0, TopEdgeAt(shape, 30));
        fillet.Build();
        if (!fillet.IsDone())
            return {};
        shape = fillet.Shape();
    }
    {
        const TopoDS_Edge edge = TopEdgeAt(shape, 0);
        if (edge.IsNull())
            return {};
        TopTools_IndexedDataMapOfShapeListOfShape faces;
        TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, faces);
        BRepFilletAPI_MakeChamfer chamfer(shape);
        chamfer.Add(4.0, 4.0, edge, TopoDS::Face(faces.FindFromKey(edge).First()));
        chamfer.Build();
        if (!chamfer.IsDone())
            return {};
        shape = chamfer.Shape();
    }
    if (!kivu::pk::EnsureSession().ok())
        return {};
    kivu::pk::store::Tag body = 0;
    if (!kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, {}, body).ok())
        return {};
    const std::string key = (std::filesystem::path(kivu::test::ProcessTempDir()) / "fillet_chamfer_block").string();
    PK_PART_transmit_o_t options;
    PK_PART_transmit_o_m(options);
    options.transmit_format = PK_transmit_format_text_c;
    const PK_PART_t part = static_cast<PK_PART_t>(body);
    if (PK_PART_transmit(1, &part, key.c_str(), &options) != PK_ERROR_no_errors)
        return {};
    return key + ".x_t";
}

QAction* FindAction(QMenu* menu, const QString& text) {
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

QDialog* FindTopLevelDialog(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle() == title)
            return d;
    return nullptr;
}

template <class W> W* FindByText(QWidget* root, const QString& text) {
    for (W* w : root->findChildren<W*>())
        if (w->text() == text)
            return w;
    return nullptr;
}

QTreeWidgetItem* ChildStartingWith(QTreeWidgetItem* parent, const QString& prefix) {
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0).startsWith(prefix))
            return parent->child(i);
    return nullptr;
}

QTreeWidgetItem* FindInTree(QTreeWidget* tree, const QString& text) {
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

// A drawn pixel in a shade of the colour (the light scales it; the triad's corner left out).
size_t PixelsInShadeOf(const QImage& image, const float* colour) {
    size_t n = 0;
    const double top = std::max({colour[0], colour[1], colour[2]});
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (x < image.width() / 5 && y > image.height() * 4 / 5)
                continue;
            const QColor c = image.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) < 60)
                continue;
            const int strongest = colour[0] == top ? c.red() : colour[1] == top ? c.green() : c.blue();
            const double scale = strongest / (255.0 * top);
            n += std::abs(c.red() - 255.0 * colour[0] * scale) < 14 && std::abs(c.green() - 255.0 * colour[1] * scale) < 14 &&
                 std::abs(c.blue() - 255.0 * colour[2] * scale) < 14;
        }
    return n;
}

QImage Render(CKIVUView* view) {
    view->update();
    QApplication::processEvents();
    return view->grabFramebuffer();
}

// The chamfer and fillet presenter colours its chains' faces teal.
constexpr float kChainColour[4] = {0.0f, 0.5f, 0.5f, 1.0f};

class AddOnGui : public ::testing::Test {
protected:
    void SetUp() override {
        GuiApp();
        app = std::make_unique<CKIVUApp>();
        ASSERT_EQ(app->LoadAddOn(KIVU_CLIENT_LIBRARY), CKIVUApp::LoadResult::Bound) << app->LoadError();
        app->MainWindow()->resize(1100, 850);
        app->MainWindow()->show();
        QApplication::processEvents();
    }
    void TearDown() override { app.reset(); }

    // "&Feature Options" of the part's "Recognition &Options" menu, as a user chooses it.
    QDialog* OpenFeatureOptions() {
        QMenu* options = app->Frame()->FindMenu("Recognition &Options");
        EXPECT_NE(options, nullptr);
        QAction* feature = FindAction(options, "&Feature Options");
        EXPECT_NE(feature, nullptr);
        if (!feature)
            return nullptr;
        feature->trigger();
        QApplication::processEvents();
        return FindTopLevelDialog("Feature Options");
    }

    std::unique_ptr<CKIVUApp> app;
};

TEST_F(AddOnGui, FeatureOptionsDialogSwitchesOnFilletsAndChamfersForTheNextRun) {
    const std::string part = WriteFilletChamferBlock();
    ASSERT_FALSE(part.empty());
    auto* doc = static_cast<CKIVUDoc*>(app->OpenFile(part.c_str()));
    ASSERT_NE(doc, nullptr);
    QApplication::processEvents();

    QDialog* dialog = OpenFeatureOptions();
    ASSERT_NE(dialog, nullptr);
    // A dialog of its own over the main window, not a child widget inside the frame.
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_EQ(dialog->parentWidget(), app->MainWindow());
    auto* tabs = dialog->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 8);
    EXPECT_EQ(tabs->tabText(0), "Corvane Options");
    // The sheet and the buttons lie wholly inside the dialog.
    EXPECT_TRUE(dialog->rect().contains(tabs->geometry()));
    QPushButton* ok = FindByText<QPushButton>(dialog, "&OK");
    QPushButton* cancel = FindByText<QPushButton>(dialog, "&Cancel");
    QPushButton* reset = FindByText<QPushButton>(dialog, "&Reset All");
    for (QPushButton* b : {ok, cancel, reset}) {
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isVisible());
        EXPECT_TRUE(dialog->rect().contains(b->geometry()));
        EXPECT_GE(b->geometry().top(), tabs->geometry().bottom());
    }
    QCheckBox* fillets = FindByText<QCheckBox>(dialog, "Fillets");
    QCheckBox* chamfers = FindByText<QCheckBox>(dialog, "Chamfers");
    ASSERT_NE(fillets, nullptr);
    ASSERT_NE(chamfers, nullptr);
    EXPECT_TRUE(fillets->isVisible());
    EXPECT_FALSE(fillets->isChecked());
    fillets->click();
    chamfers->click();
    QApplication::processEvents();
    EXPECT_TRUE(dialog->grab().save(QDir(KIVU_SCREENSHOT_DIR).filePath("addon_feature_options.png")));
    ok->click();
    QApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible());

    // Opened again, the dialog shows what OK stored.
    dialog = OpenFeatureOptions();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(FindByText<QCheckBox>(dialog, "Fillets"), nullptr);
    EXPECT_TRUE(FindByText<QCheckBox>(dialog, "Fillets")->isChecked());
    EXPECT_TRUE(FindByText<QCheckBox>(dialog, "Chamfers")->isChecked());
    FindByText<QPushButton>(dialog, "&Cancel")->click();
    QApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible());

    // "&Automatic All": the fillet and the chamfer come out as chains in the tree and in the view.
    CKIVUView* view = doc->View();
    const QImage before = Render(view);
    QAction* milling = FindAction(app->Frame()->FindMenu("&Recognize Features"), "&Milling Features");
    ASSERT_NE(milling, nullptr);
    QAction* automatic = FindAction(milling->menu(), "&Automatic All");
    ASSERT_NE(automatic, nullptr);
    automatic->trigger();
    const QString over = "Feature Recognition Over";
    CMyMessageBar* message = app->Frame()->StatusBar()->MessageBar();
    QDeadlineTimer deadline(120000);
    while (!message->Text().startsWith(over) && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(message->Text().startsWith(over)) << message->Text().toStdString();

    QTreeWidget* tree = doc->TreePane()->Tree();
    QTreeWidgetItem* features = FindInTree(tree, "Manufacturing Features");
    ASSERT_NE(features, nullptr);
    QTreeWidgetItem* filletChain = ChildStartingWith(features, "Fillet Chain ");
    QTreeWidgetItem* chamferChain = ChildStartingWith(features, "Chamfer Chain ");
    ASSERT_NE(filletChain, nullptr);
    ASSERT_NE(chamferChain, nullptr);
    EXPECT_NE(ChildStartingWith(filletChain, "Fillet "), nullptr);
    EXPECT_NE(ChildStartingWith(chamferChain, "Chamfer "), nullptr);
    tree->expandAll();
    EXPECT_EQ(PixelsInShadeOf(before, kChainColour), 0u);
    const QImage recognized = Render(view);
    EXPECT_GT(PixelsInShadeOf(recognized, kChainColour), 200u);
    EXPECT_TRUE(app->Frame()->grab().toImage().save(QDir(KIVU_SCREENSHOT_DIR).filePath("addon_fillets_chamfers_recognized.png")));
}

// With the options dialog left open, File > Exit closes the last window of the program, so that
// the program ends (a dialog standing as a window of its own would keep it running).
TEST_F(AddOnGui, ExitWithTheOptionsDialogOpenEndsTheProgram) {
    const std::string part = std::string(KIVU_SOURCE_DIR) + "/tests/data/pk/block_holes.x_t";
    ASSERT_NE(app->OpenFile(part.c_str()), nullptr);
    QApplication::processEvents();
    QDialog* dialog = OpenFeatureOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->parentWidget(), nullptr);
    ASSERT_TRUE(app->SendCommand(57665));
    QApplication::processEvents();
    EXPECT_FALSE(app->MainWindow()->isVisible());
    // The program ends when its last window without a parent closes: none may stay on screen.
    QStringList standing;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->parentWidget())
            standing << w->windowTitle();
    EXPECT_TRUE(standing.isEmpty()) << standing.join(", ").toStdString();
}

} // namespace

namespace {

// The About box in the viewer: its texts, buttons and picture apart, each text wholly inside its
// control.
TEST_F(AddOnGui, AboutBoxShowsItsTextsApart) {
    QDialog* shown = nullptr;
    QImage picture;
    QTimer::singleShot(200, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->findChild<QPushButton*>())
                shown = d;
        if (!shown)
            return;
        picture = shown->grab().toImage();
        shown->reject();
    });
    std::vector<QRect> controls;
    QRect text;
    QTimer::singleShot(100, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && FindByText<QPushButton>(d, "OK"))
                for (QWidget* c : d->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    // The background picture is no control.
                    if (c->objectName() == "afxBackground")
                        continue;
                    controls.push_back(c->geometry());
                    if (auto* label = qobject_cast<QLabel*>(c)) {
                        text = label->geometry();
                        // The text fits its control.
                        EXPECT_LE(label->sizeHint().height(), label->height()) << label->text().toStdString();
                        EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
                    }
                }
    });
    ASSERT_TRUE(app->SendCommand(57664));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(picture.save(QDir(KIVU_SCREENSHOT_DIR).filePath("addon_about.png")));
    ASSERT_EQ(controls.size(), 3u);
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(controls[i].intersects(controls[j])) << i << " " << j;
    // The picture, drawn in the middle of the dialog, lies beside the text, not under it: the pixels
    // of its blue are found below the text only.
    ASSERT_FALSE(text.isNull());
    int blueInText = 0, blue = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.blue() > 200 && c.red() < 230 && c.blue() - c.red() > 25) {
                ++blue;
                blueInText += text.contains(x, y);
            }
        }
    EXPECT_GT(blue, 1000);
    EXPECT_EQ(blueInText, 0);
}

} // namespace
