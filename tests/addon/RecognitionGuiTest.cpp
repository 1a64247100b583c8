// Recognition runs of the add-on in the real viewer on an X server of its own, driven through the
// menus and dialogs as a user drives them: the selective run on a plate with a pocket and a bolt
// circle, and the "Interactive Sweep" dialog on picked faces of a block with a slot. Each checks the
// result tree and the colours in the view; screenshots go to the test's build folder.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/CAQVDialogs.h"
#include "host/CKIVUApp.h"
#include "host/CKIVUDoc.h"
#include "host/CKIVUView.h"
#include "host/CMainFrame.h"
#include "host/CMyStatusBar.h"
#include "host/kvuEntity.h"
#include "host/kvuScene.h"
#include "interfaces/IKIVUInterface.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part.h"
#include "pk/api/pk_part_report.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace {

QApplication& GuiApp() {
    static int argc = 1;
    static char name[] = "test_addon_gui_recognition";
    static char* argv[] = {name, nullptr};
    // The options go to Qt's test folder under a home of this process's own: test programs of
    // other build trees, run side by side, would otherwise rewrite each other's settings.
    setenv("HOME", kivu::test::ProcessTempDir(), 1);
    QStandardPaths::setTestModeEnabled(true);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// ---------------------------------------------------------------------------------------------
// The parts, made with OCCT and written as text part files (lengths in metres)

TopoDS_Shape Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
}

// Writes the shape as a text part file in this process's scratch folder and removes its body from
// the session again; the path, or empty when a step failed.
std::string WritePart(const TopoDS_Shape& shape, const std::string& name) {
    if (shape.IsNull() || !kivu::pk::EnsureSession().ok())
        return {};
    kivu::pk::store::Tag body = 0;
    if (!kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, {}, body).ok())
        return {};
    const std::string key = (std::filesystem::path(kivu::test::ProcessTempDir()) / name).string();
    PK_PART_transmit_o_t options;
    PK_PART_transmit_o_m(options);
    options.transmit_format = PK_transmit_format_text_c;
    const PK_PART_t part = static_cast<PK_PART_t>(body);
    const bool written = PK_PART_transmit(1, &part, key.c_str(), &options) == PK_ERROR_no_errors;
    PK_ENTITY_delete(1, &part);
    return written ? key + ".x_t" : std::string();
}

// A plate [0, 0.12] x [0, 0.08] x [0, 0.02] with a blind rectangular pocket 0.009 deep over
// [0.01, 0.05] x [0.02, 0.06] in its top, and a bolt circle of six through holes of radius 0.003 on
// the circle of radius 0.02 about (0.085, 0.04).
std::string WritePocketAndBoltCirclePlate() {
    TopoDS_Shape shape = BRepAlgoAPI_Cut(Box(0, 0, 0, 0.12, 0.08, 0.02), Box(0.01, 0.02, 0.011, 0.05, 0.06, 0.021)).Shape();
    for (int k = 0; k < 6; ++k) {
        const double a = k * M_PI / 3;
        const gp_Ax2 axis(gp_Pnt(0.085 + 0.02 * std::cos(a), 0.04 + 0.02 * std::sin(a), -0.001), gp_Dir(0, 0, 1));
        shape = BRepAlgoAPI_Cut(shape, BRepPrimAPI_MakeCylinder(axis, 0.003, 0.022).Shape()).Shape();
    }
    return WritePart(shape, "pocket_bolt_circle_plate");
}

// The block [0, 0.04] x [0, 0.02] x [0, 0.01] with a slot along x through both ends: walls at
// y = 0.007 and y = 0.013, floor at z = 0.006.
std::string WriteSlotBlock() {
    return WritePart(BRepAlgoAPI_Cut(Box(0, 0, 0, 0.04, 0.02, 0.01), Box(-0.001, 0.007, 0.006, 0.041, 0.013, 0.011)).Shape(),
                     "slot_block");
}

// The plate [0, 0.12] x [0, 0.04] x [0, 0.02] with three identical blind pockets 0.02 x 0.02 and
// 0.009 deep in its top, at x = 0.01, 0.05 and 0.09.
std::string WriteThreePocketPlate() {
    TopoDS_Shape shape = Box(0, 0, 0, 0.12, 0.04, 0.02);
    for (const double x : {0.01, 0.05, 0.09})
        shape = BRepAlgoAPI_Cut(shape, Box(x, 0.01, 0.011, x + 0.02, 0.03, 0.021)).Shape();
    return WritePart(shape, "three_pocket_plate");
}

// A stepped shaft about the z axis: radius 0.01 over z in [0, 0.02], radius 0.008 over [0.02, 0.04],
// with an O-ring groove 0.004 wide and 0.0015 deep (bottom radius 0.0085) over z in [0.008, 0.012].
std::string WriteGroovedShaft() {
    const TopoDS_Shape big = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 0.01, 0.02).Shape();
    const TopoDS_Shape small =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0.02), gp_Dir(0, 0, 1)), 0.008, 0.02).Shape();
    const TopoDS_Shape ring = BRepAlgoAPI_Cut(
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0.008), gp_Dir(0, 0, 1)), 0.011, 0.004).Shape(),
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0.007), gp_Dir(0, 0, 1)), 0.0085, 0.006).Shape())
                                  .Shape();
    return WritePart(BRepAlgoAPI_Cut(BRepAlgoAPI_Fuse(big, small).Shape(), ring).Shape(), "grooved_shaft");
}

// A stepped shaft about the z axis: radius 0.01 over z in [0, 0.02], 0.008 over [0.02, 0.04] and
// 0.005 over [0.04, 0.06].
std::string WriteSteppedShaft() {
    auto cylinder = [](double r, double z0, double z1) {
        return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, z0), gp_Dir(0, 0, 1)), r, z1 - z0).Shape();
    };
    TopoDS_Shape shape = BRepAlgoAPI_Fuse(cylinder(0.01, 0, 0.02), cylinder(0.008, 0.02, 0.04)).Shape();
    shape = BRepAlgoAPI_Fuse(shape, cylinder(0.005, 0.04, 0.06)).Shape();
    return WritePart(shape, "stepped_shaft");
}

// ---------------------------------------------------------------------------------------------
// The host's widgets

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

// The dialog's control of the given control number.
template <class W> W* ControlOf(QWidget* dialog, int id) {
    for (W* w : dialog->findChildren<W*>())
        if (const QVariant v = w->property("afxCtrlId"); v.isValid() && v.toInt() == id)
            return w;
    return nullptr;
}

QTreeWidgetItem* FindInTree(QTreeWidget* tree, const QString& text) {
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

QTreeWidgetItem* ChildStartingWith(QTreeWidgetItem* parent, const QString& prefix) {
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0).startsWith(prefix))
            return parent->child(i);
    return nullptr;
}

// The texts of the item's children, for the messages of failed checks.
std::string ChildTexts(QTreeWidgetItem* parent) {
    QStringList texts;
    for (int i = 0; parent && i < parent->childCount(); ++i)
        texts << parent->child(i)->text(0);
    return texts.join(", ").toStdString();
}

// Drawn pixels in a shade of the colour (the light scales it; the triad's corner left out).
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

// Pixels of a strong blue, as a chosen sweep's profiles are drawn (the light's ambient part lifts
// red and green a little); the triad's corner left out.
size_t BluePixels(const QImage& image) {
    size_t n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (x < image.width() / 5 && y > image.height() * 4 / 5)
                continue;
            const QColor c = image.pixelColor(x, y);
            n += c.blue() > 230 && c.red() < 40 && c.green() < 40;
        }
    return n;
}

QImage Render(CKIVUView* view) {
    view->update();
    QApplication::processEvents();
    return view->grabFramebuffer();
}

// The faces of the document's scene whose box centre (asked of the document's kernel session)
// passes the test.
std::vector<int> FacesWhere(CKIVUDoc* doc, const std::function<bool(double x, double y, double z)>& test) {
    std::vector<int> out;
    for (const auto& [id, entity] : doc->Scene()->Ids()) {
        double c[6];
        if (!entity || !entity->IsKindOf(3) || !doc->Session() || doc->Session()->GetEntityBox(entity, c) != 0)
            continue;
        if (test((c[0] + c[3]) / 2, (c[1] + c[4]) / 2, (c[2] + c[5]) / 2))
            out.push_back(static_cast<int>(id));
    }
    return out;
}

// The entities of the kind (3 faces, 4 edges) whose box (x0, y0, z0, x1, y1, z1) passes the test.
std::vector<int> EntitiesWhere(CKIVUDoc* doc, int kind, const std::function<bool(const double* box)>& test) {
    std::vector<int> out;
    for (const auto& [id, entity] : doc->Scene()->Ids()) {
        double c[6];
        if (!entity || !entity->IsKindOf(kind) || !doc->Session() || doc->Session()->GetEntityBox(entity, c) != 0)
            continue;
        if (test(c))
            out.push_back(static_cast<int>(id));
    }
    return out;
}

bool Near(double a, double b) { return std::abs(a - b) < 1e-7; }

// The presenters' colours: a pattern's faces bronze, a pocket's floor magenta.
constexpr float kBronze[4] = {0.7921f, 0.6705f, 0.4378f, 1.0f};
constexpr float kPocketMagenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
// A chosen pocket's legend colours: its CEFs blue, its CSFs red.
constexpr float kFloorBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
constexpr float kWallRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};

class RecognitionGui : public ::testing::Test {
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

    QAction* MillingAction(const QString& text) {
        QAction* milling = FindAction(app->Frame()->FindMenu("&Recognize Features"), "&Milling Features");
        return milling ? FindAction(milling->menu(), text) : nullptr;
    }

    // Waits until the status bar's message starts with the text; false after two minutes.
    bool WaitForMessage(const QString& text) {
        CMyMessageBar* message = app->Frame()->StatusBar()->MessageBar();
        QDeadlineTimer deadline(120000);
        while (!message->Text().startsWith(text) && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        return message->Text().startsWith(text);
    }

    std::string Message() { return app->Frame()->StatusBar()->MessageBar()->Text().toStdString(); }

    std::unique_ptr<CKIVUApp> app;
};

// "Automatic Selective" with the holes, pockets and patterns ticked: the pocket and the bolt circle
// come out under "Manufacturing Features", the circle's six holes under its pattern, and both are
// coloured in the view; chosen in the tree, the pocket lists its rows and is drawn in its legend's
// colours.
TEST_F(RecognitionGui, SelectiveRunShowsThePocketAndTheBoltCircle) {
    const std::string part = WritePocketAndBoltCirclePlate();
    ASSERT_FALSE(part.empty());
    auto* doc = static_cast<CKIVUDoc*>(app->OpenFile(part.c_str()));
    ASSERT_NE(doc, nullptr);
    QApplication::processEvents();
    CKIVUView* view = doc->View();
    const QImage before = Render(view);

    QAction* selective = MillingAction("Automatic &Selective");
    ASSERT_NE(selective, nullptr);
    // The selection dialog is modal: it is answered from the event loop it runs.
    bool answered = false;
    QTimer::singleShot(200, [&] {
        QDialog* dialog = FindTopLevelDialog("Corvane Recognition Options");
        if (!dialog)
            return;
        for (const char* family : {"Recognize Compound Holes", "Recognize Generic Holes", "Recognize Pockets",
                                   "Recognize Patterns"})
            if (QCheckBox* box = FindByText<QCheckBox>(dialog, family); box && !box->isChecked())
                box->click();
        dialog->grab().save(QDir(KIVU_SCREENSHOT_DIR).filePath("addon_selective_options.png"));
        if (QPushButton* ok = FindByText<QPushButton>(dialog, "OK")) {
            answered = true;
            ok->click();
        }
    });
    selective->trigger();
    ASSERT_TRUE(answered);
    ASSERT_TRUE(WaitForMessage("Feature Recognition Over")) << Message();

    QTreeWidget* tree = doc->TreePane()->Tree();
    QTreeWidgetItem* features = FindInTree(tree, "Manufacturing Features");
    ASSERT_NE(features, nullptr);
    tree->expandAll();
    QTreeWidgetItem* pattern = ChildStartingWith(features, "Circular-Pattern ");
    ASSERT_NE(pattern, nullptr) << ChildTexts(features);
    int holes = 0;
    for (int i = 0; i < pattern->childCount(); ++i)
        holes += pattern->child(i)->text(0).contains("Hole");
    EXPECT_EQ(holes, 6) << ChildTexts(pattern);
    QTreeWidgetItem* pocket = ChildStartingWith(features, "Pocket");
    EXPECT_NE(pocket, nullptr) << ChildTexts(features);

    const QImage recognized = Render(view);
    EXPECT_TRUE(app->Frame()->grab().toImage().save(QDir(KIVU_SCREENSHOT_DIR).filePath("addon_pocket_bolt_circle.png")));
    EXPECT_EQ(PixelsInShadeOf(before, kBronze), 0u);
    EXPECT_EQ(PixelsInShadeOf(before, kPocketMagenta), 0u);
    EXPECT_GT(PixelsInShadeOf(recognized, kBronze), 200u);
    EXPECT_GT(PixelsInShadeOf(recognized, kPocketMagenta), 200u);

    // Chosen in the tree, the pocket lists its rows: a blind depression 0.009 deep along z with its
    // floor and four walls, and its outline 0.04 x 0.04.
    ASSERT_NE(pocket, nullptr);
    tree->scrollToItem(pocket);
    tree->setCurrentItem(pocket);
    QApplication::processEvents();
    QTableWidget* list = doc->GetPanelView()->GetListCtrl().GetTableWidget();
    ASSERT_NE(list, nullptr);
    std::map<QString, QString> rows;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->item(r, 0) && list->item(r, 1))
            rows[list->item(r, 0)->text()] = list->item(r, 1)->text();
    EXPECT_EQ(rows["Feature Type"], "POCKET");
    EXPECT_EQ(rows["Volume Type"], "DEPRESSION TYPE");
    EXPECT_EQ(rows["End Type"], "BLIND TYPE");
    EXPECT_EQ(rows["CEFs (blue)"], "1");
    EXPECT_EQ(rows["CSFs (red)"], "4");
    EXPECT_NEAR(rows["Maximum Depth"].toDouble(), 0.009, 1e-6) << rows["Maximum Depth"].toStdString();
    EXPECT_NEAR(rows["Length"].toDouble(), 0.04, 1e-6) << rows["Length"].toStdString();
    EXPECT_NEAR(rows["Width"].toDouble(), 0.04, 1e-6) << rows["Width"].toStdString();
    // Chosen, the pocket is drawn in its legend's colours: the floor blue, the walls red.
    const QImage chosen = Render(view);
    EXPECT_EQ(PixelsInShadeOf(before, kFloorBlue), 0u);
    EXPECT_EQ(PixelsInShadeOf(before, kWallRed), 0u);
    EXPECT_GT(PixelsInShadeOf(chosen, kFloorBlue), 200u);
    EXPECT_GT(PixelsInShadeOf(chosen, kWallRed), 200u);
    // The whole window: the tree with the pocket chosen, its rows and the pocket coloured.
    EXPECT_TRUE(app->Frame()->grab().toImage().save(QDir(KIVU_SCREENSHOT_DIR).filePath("addon_pocket_rows.png")));
}

// The "Interactive sweep recognition" dialog from the menu: the slot's walls and floor picked in the
// view, a click into the shell-face list takes them (the list fills as it gains the focus), and OK
// makes one sweep feature, listed under "Sweep Features" of the part and drawn when chosen.
TEST_F(RecognitionGui, InteractiveSweepDialogMakesTheSlotsSweep) {
    const std::string part = WriteSlotBlock();
    ASSERT_FALSE(part.empty());
    auto* doc = static_cast<CKIVUDoc*>(app->OpenFile(part.c_str()));
    ASSERT_NE(doc, nullptr);
    QApplication::processEvents();
    CKIVUView* view = doc->View();
    const QImage before = Render(view);
    const std::vector<int> slot = FacesWhere(doc,
        [](double, double y, double z) { return Near(y, 0.007) || Near(y, 0.013) || Near(z, 0.006); });
    ASSERT_EQ(slot.size(), 3u);

    QAction* sweep = MillingAction("&Interactive Recognition");
    ASSERT_NE(sweep, nullptr);
    QAction* sweepFeature = FindAction(sweep->menu(), "&Sweep Feature");
    ASSERT_NE(sweepFeature, nullptr);
    sweepFeature->trigger();
    QApplication::processEvents();
    QDialog* dialog = FindTopLevelDialog("Interactive sweep recognition");
    ASSERT_NE(dialog, nullptr);

    view->SetMultiplePicking(1);
    for (int face : slot)
        ASSERT_TRUE(view->SelectById(face));
    auto* shell = ControlOf<QListWidget>(dialog, 1160);
    ASSERT_NE(shell, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(shell->viewport(), &press);
    // The click gives the list the focus, and the list takes the view's selection.
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(shell, &focus);
    QApplication::processEvents();
    EXPECT_EQ(shell->count(), 3);
    EXPECT_TRUE(dialog->grab().save(QDir(KIVU_SCREENSHOT_DIR).filePath("addon_interactive_sweep.png")));
    view->ClearSelection();

    QPushButton* ok = FindByText<QPushButton>(dialog, "OK");
    ASSERT_NE(ok, nullptr);
    ok->click();
    QApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible());
    // The sweep presenter lists its results under "Sweep Features" of the part.
    QTreeWidget* tree = doc->TreePane()->Tree();
    tree->expandAll();
    QTreeWidgetItem* sweeps = FindInTree(tree, "Sweep Features");
    ASSERT_NE(sweeps, nullptr) << Message();
    ASSERT_EQ(sweeps->childCount(), 1) << ChildTexts(sweeps);
    EXPECT_TRUE(sweeps->child(0)->text(0).startsWith("Sweep Feature")) << ChildTexts(sweeps);
    EXPECT_EQ(sweeps->parent(), FindInTree(tree, "Manufacturing Features")->parent());
    // Chosen in the tree, the sweep shows its profiles at the slot's two ends.
    tree->setCurrentItem(sweeps->child(0));
    QApplication::processEvents();
    const QImage chosen = Render(view);
    EXPECT_TRUE(app->Frame()->grab().toImage().save(QDir(KIVU_SCREENSHOT_DIR).filePath("addon_slot_sweep.png")));
    EXPECT_EQ(BluePixels(before), 0u);
    EXPECT_GT(BluePixels(chosen), 1000u);
}

// "Recognize Similar Features" from the menu with the walls and floor of one pocket picked in the
// view: a template is made of them and all three pockets come out as user features under
// "Manufacturing Features", each with five faces of its own.
TEST_F(RecognitionGui, SimilarFeaturesOfOnePickedPocketFindAllThree) {
    const std::string part = WriteThreePocketPlate();
    ASSERT_FALSE(part.empty());
    auto* doc = static_cast<CKIVUDoc*>(app->OpenFile(part.c_str()));
    ASSERT_NE(doc, nullptr);
    QApplication::processEvents();
    CKIVUView* view = doc->View();
    const std::vector<int> pocket = FacesWhere(doc, [](double x, double y, double z) {
        return x > 0.009 && x < 0.031 && y > 0.009 && y < 0.031 && z < 0.0199;
    });
    ASSERT_EQ(pocket.size(), 5u);
    view->SetMultiplePicking(1);
    for (int face : pocket)
        ASSERT_TRUE(view->SelectById(face));

    QAction* similar = MillingAction("Recognize Similar Features");
    ASSERT_NE(similar, nullptr);
    similar->trigger();
    ASSERT_TRUE(WaitForMessage("Feature Recognition Over")) << Message();
    QTreeWidget* tree = doc->TreePane()->Tree();
    QTreeWidgetItem* features = FindInTree(tree, "Manufacturing Features");
    ASSERT_NE(features, nullptr) << Message();
    tree->expandAll();
    int found = 0;
    for (int i = 0; i < features->childCount(); ++i)
        found += features->child(i)->text(0).startsWith("User-Feature-temp-");
    EXPECT_EQ(found, 3) << ChildTexts(features);
    EXPECT_NE(Message().find("recognized 3"), std::string::npos) << Message();
    EXPECT_TRUE(app->Frame()->grab().toImage().save(QDir(KIVU_SCREENSHOT_DIR).filePath("addon_similar_features.png")));
}

// "Mill&Turn Features" / "Automatic All" with the shaft's large cylinder picked: the turn regions
// about its axis are made and their turned features listed under "Manufacturing Features", the
// O-ring groove among them with its rows; chosen in the tree, the groove is drawn.
TEST_F(RecognitionGui, MillTurnRunShowsTheGrooveOfATurnedShaft) {
    const std::string part = WriteGroovedShaft();
    ASSERT_FALSE(part.empty());
    auto* doc = static_cast<CKIVUDoc*>(app->OpenFile(part.c_str()));
    ASSERT_NE(doc, nullptr);
    QApplication::processEvents();
    CKIVUView* view = doc->View();
    // The cylinder of radius 0.01 below the groove: its box centre lies on the axis at z = 0.004.
    const std::vector<int> seed =
        FacesWhere(doc, [](double x, double y, double z) { return Near(x, 0) && Near(y, 0) && Near(z, 0.004); });
    ASSERT_EQ(seed.size(), 1u);
    view->SetMultiplePicking(0);
    ASSERT_TRUE(view->SelectById(seed[0]));

    QAction* millTurn = FindAction(app->Frame()->FindMenu("&Recognize Features"), "Mill&Turn Features");
    ASSERT_NE(millTurn, nullptr);
    QAction* all = FindAction(millTurn->menu(), "&Automatic All");
    ASSERT_NE(all, nullptr);
    all->trigger();
    ASSERT_TRUE(WaitForMessage("Feature Recognition Over")) << Message();
    view->ClearSelection();
    const QImage before = Render(view);

    QTreeWidget* tree = doc->TreePane()->Tree();
    QTreeWidgetItem* features = FindInTree(tree, "Manufacturing Features");
    ASSERT_NE(features, nullptr);
    tree->expandAll();
    // The groove lies between two elements: it is listed in the groove profile they make.
    QTreeWidgetItem* groove = nullptr;
    for (QTreeWidgetItem* item : tree->findItems("Groove", Qt::MatchStartsWith | Qt::MatchRecursive))
        if (!groove && !item->text(0).startsWith("Grooves") && !item->text(0).startsWith("Groove Profile"))
            groove = item;
    ASSERT_NE(groove, nullptr) << ChildTexts(features);
    EXPECT_FALSE(tree->findItems("Groove Profile", Qt::MatchStartsWith | Qt::MatchRecursive).isEmpty())
        << ChildTexts(features);
    EXPECT_FALSE(tree->findItems("External Element", Qt::MatchStartsWith | Qt::MatchRecursive).isEmpty())
        << ChildTexts(features);

    tree->scrollToItem(groove);
    tree->setCurrentItem(groove);
    QApplication::processEvents();
    QTableWidget* list = doc->GetPanelView()->GetListCtrl().GetTableWidget();
    ASSERT_NE(list, nullptr);
    std::map<QString, QString> rows;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->item(r, 0) && list->item(r, 1))
            rows[list->item(r, 0)->text()] = list->item(r, 1)->text();
    EXPECT_NEAR(rows["Bottom Width"].toDouble(), 0.004, 1e-6) << rows["Bottom Width"].toStdString();
    EXPECT_NEAR(rows["Height"].toDouble(), 0.0015, 1e-6) << rows["Height"].toStdString();
    EXPECT_NEAR(rows["Bottom Radius"].toDouble(), 0.0085, 1e-6) << rows["Bottom Radius"].toStdString();
    const QImage chosen = Render(view);
    EXPECT_NE(chosen, before);
    EXPECT_TRUE(app->Frame()->grab().toImage().save(QDir(KIVU_SCREENSHOT_DIR).filePath("addon_turned_shaft_groove.png")));
}

// "Make Regions" of the mill-turn menu with the shaft's cylinder picked for the axis and the circles
// at z = 0, 0.04 and 0.06 picked as sections: two regions appear under "Regions" of the part's
// features, one between each pair of neighbouring sections, and are drawn highlighted.
TEST_F(RecognitionGui, MakeRegionsDividesTheShaftBetweenThePickedCircles) {
    const std::string part = WriteSteppedShaft();
    ASSERT_FALSE(part.empty());
    auto* doc = static_cast<CKIVUDoc*>(app->OpenFile(part.c_str()));
    ASSERT_NE(doc, nullptr);
    QApplication::processEvents();
    CKIVUView* view = doc->View();
    const QImage before = Render(view);
    auto width = [](const double* c) { return c[3] - c[0]; };
    auto circleAt = [&](double z, double r) {
        return EntitiesWhere(doc, 4, [&](const double* c) {
            return Near(c[2], z) && Near(c[5], z) && std::abs(width(c) - 2 * r) < 1e-6;
        });
    };
    const std::vector<int> cylinder = EntitiesWhere(doc, 3, [&](const double* c) {
        return Near(c[2], 0) && Near(c[5], 0.02) && std::abs(width(c) - 0.02) < 1e-6;
    });
    ASSERT_EQ(cylinder.size(), 1u);
    std::vector<int> sections;
    for (const auto& [z, r] : {std::pair{0.0, 0.01}, std::pair{0.04, 0.005}, std::pair{0.06, 0.005}}) {
        const std::vector<int> found = circleAt(z, r);
        ASSERT_EQ(found.size(), 1u) << z;
        sections.push_back(found.front());
    }

    QAction* millTurn = FindAction(app->Frame()->FindMenu("&Recognize Features"), "Mill&Turn Features");
    ASSERT_NE(millTurn, nullptr);
    QAction* makeRegions = FindAction(millTurn->menu(), "Make &Regions");
    ASSERT_NE(makeRegions, nullptr);
    view->SetMultiplePicking(1);
    ASSERT_TRUE(view->SelectById(cylinder.front()));
    for (int edge : sections)
        ASSERT_TRUE(view->SelectById(edge));
    makeRegions->trigger();
    QApplication::processEvents();

    QTreeWidget* tree = doc->TreePane()->Tree();
    tree->expandAll();
    QTreeWidgetItem* regions = FindInTree(tree, "Regions");
    ASSERT_NE(regions, nullptr) << Message();
    EXPECT_EQ(regions->parent(), FindInTree(tree, "Manufacturing Features"));
    ASSERT_EQ(regions->childCount(), 2) << ChildTexts(regions);
    EXPECT_TRUE(regions->child(0)->text(0).startsWith("Region 1")) << ChildTexts(regions);
    EXPECT_TRUE(regions->child(1)->text(0).startsWith("Region 2")) << ChildTexts(regions);
    view->ClearSelection();
    tree->setCurrentItem(regions->child(0));
    QApplication::processEvents();
    // Chosen, the first region lists its five faces (the end disc, both steps' cylinders and
    // shoulders) and the axis of the picked cylinder.
    QTableWidget* list = doc->GetPanelView()->GetListCtrl().GetTableWidget();
    ASSERT_NE(list, nullptr);
    std::map<QString, QString> rows;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->item(r, 0) && list->item(r, 1))
            rows[list->item(r, 0)->text()] = list->item(r, 1)->text();
    EXPECT_EQ(rows["Feature Type"], "Region");
    EXPECT_EQ(rows["Number of Faces"], "5");
    const QImage shown = Render(view);
    EXPECT_NE(shown, before);
    EXPECT_TRUE(app->Frame()->grab().toImage().save(QDir(KIVU_SCREENSHOT_DIR).filePath("addon_make_regions.png")));
}

} // namespace
