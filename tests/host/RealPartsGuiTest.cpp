// "Automatic All" in the host application on real exports: STEP files of the shared sample folder
// converted to part files with the command's "convert" into this process's scratch folder, opened,
// recognized and painted for a while, as a user would. Parts with B-surface faces and files of
// several bodies; each run must end without a fault and leave features under every body's item of
// the tree and in the view. Screenshots go to the test's build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QStandardPaths>
#include <QTreeWidget>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/CAQVDialogs.h"
#include "host/CKIVUApp.h"
#include "host/CKIVUDoc.h"
#include "host/CKIVUPanes.h"
#include "host/CKIVUView.h"
#include "host/CMainFrame.h"
#include "host/CMyStatusBar.h"
#include "host/kvuScene.h"

namespace {

QApplication& GuiApp() {
    static int argc = 1;
    static char name[] = "test_host_gui_real";
    static char* argv[] = {name, nullptr};
    // The configuration goes to a test folder, not the user's own. Qt's test folder lies under the
    // home folder, which test programs of other build trees share: a home of this process's own
    // keeps them from reading and rewriting each other's recent files.
    setenv("HOME", kivu::test::ProcessTempDir(), 1);
    QStandardPaths::setTestModeEnabled(true);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

std::string StepRealDir() {
    return std::string(KIVU_DATA_DIR) + "/step-real";
}

// Converts a STEP file of the sample folder to a text part file in the scratch folder with the
// command, as a user does before opening it in the viewer; the part file's path, or empty.
std::string Convert(const std::string& step) {
    const std::filesystem::path in = std::filesystem::path(step).is_absolute() ? std::filesystem::path(step) : std::filesystem::path(StepRealDir()) / step;
    const std::filesystem::path out =
        std::filesystem::path(kivu::test::ProcessTempDir()) / (in.stem().string() + ".x_t");
    // Under the sanitizers the converter's own leak check stays out of the viewer's test (the
    // command's tests check its leaks).
    const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 \"") + KIVU_PART_TOOL + "\" convert \"" +
                                in.string() + "\" \"" + out.string() + "\"";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(out) ? out.string() : std::string();
}

QAction* FindAction(QMenu* menu, const QString& text) {
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

QTreeWidgetItem* ChildStartingWith(QTreeWidgetItem* parent, const QString& prefix) {
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0).startsWith(prefix))
            return parent->child(i);
    return nullptr;
}

class HostRealParts : public ::testing::Test {
protected:
    void SetUp() override {
        GuiApp();
        if (!std::filesystem::is_directory(StepRealDir()))
            GTEST_SKIP() << "no sample folder " << StepRealDir();
        app = std::make_unique<CKIVUApp>();
        ASSERT_EQ(app->LoadAddOn(KIVU_CLIENT_LIBRARY), CKIVUApp::LoadResult::Bound) << app->LoadError();
        app->MainWindow()->resize(1000, 800);
        app->MainWindow()->show();
        QApplication::processEvents();
    }
    void TearDown() override { app.reset(); }

    // Runs "Automatic All" on the converted part and paints the view for a while after the run;
    // the number of features the message bar reports, or -1.
    int RunAutomaticAll(CKIVUDoc* doc);
    int OpenAndRun(const std::string& name, CKIVUDoc*& doc);

    std::unique_ptr<CKIVUApp> app;
};

int HostRealParts::RunAutomaticAll(CKIVUDoc* doc) {
    QMenu* recognize = app->Frame()->FindMenu("&Recognize Features");
    QAction* milling = FindAction(recognize, "&Milling Features");
    QAction* automatic = milling ? FindAction(milling->menu(), "&Automatic All") : nullptr;
    EXPECT_NE(automatic, nullptr);
    if (!automatic)
        return -1;
    automatic->trigger();
    const QString over = "Feature Recognition Over. Number of features recognized ";
    CMyMessageBar* message = app->Frame()->StatusBar()->MessageBar();
    QDeadlineTimer deadline(600000);
    while (!message->Text().startsWith(over) && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(message->Text().startsWith(over)) << message->Text().toStdString();
    // The view repaints from the lists the run left: a second of paints and events.
    QDeadlineTimer paints(1500);
    while (!paints.hasExpired()) {
        doc->View()->update();
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    bool numeric = false;
    const int found = message->Text().mid(over.size()).toInt(&numeric);
    return numeric ? found : -1;
}

// The part items under the model's root, and how many of them got a "Manufacturing Features" item
// with features under it.
struct TreeCount {
    int parts = 0;
    int withFeatures = 0;
};

TreeCount CountTree(CKIVUDoc* doc) {
    TreeCount count;
    QTreeWidget* tree = doc->TreePane()->Tree();
    QTreeWidgetItem* model = tree && tree->topLevelItemCount() > 0 ? tree->topLevelItem(0) : nullptr;
    for (int i = 0; model && i < model->childCount(); ++i) {
        QTreeWidgetItem* part = model->child(i);
        if (!part->text(0).startsWith("Part "))
            continue;
        ++count.parts;
        QTreeWidgetItem* features = ChildStartingWith(part, "Manufacturing Features");
        if (features && features->childCount() > 0)
            ++count.withFeatures;
    }
    return count;
}

// Opens the converted part, saves a screenshot, runs "Automatic All" and saves another; the number of
// features, or -1 when the part could not be converted or opened.
int HostRealParts::OpenAndRun(const std::string& name, CKIVUDoc*& doc) {
    const std::string part = Convert(name);
    EXPECT_FALSE(part.empty()) << "could not convert " << name;
    doc = part.empty() ? nullptr : static_cast<CKIVUDoc*>(app->OpenFile(part.c_str()));
    EXPECT_NE(doc, nullptr) << "could not open " << part;
    if (!doc)
        return -1;
    QApplication::processEvents();
    const QString base = QString::fromStdString(std::filesystem::path(name).stem().string());
    const QDir shots(KIVU_SCREENSHOT_DIR);
    app->Frame()->grab().toImage().save(shots.filePath("host_real_" + base + "_opened.png"));
    const int found = RunAutomaticAll(doc);
    app->Frame()->grab().toImage().save(shots.filePath("host_real_" + base + "_recognized.png"));
    return found;
}

// Real exports with faces on B-surfaces: a hinge of seven solids (a bracket with four B-surface faces
// among them), a print-table plate of one solid with fourteen and a printed arm. Every body the run finds features on
// gets them under its own item and in the view (the auxiliary list holds each body's features).
TEST_F(HostRealParts, AutomaticAllRunsToTheEndOnRealPartsWithBSurfacesAndShowsTheFeaturesOfEveryBody) {
    struct Case {
        const char* file;
        int bodies;
        int bodiesWithFeatures;  // as the command finds them (a pin of five faces has none)
    };
    const Case cases[] = {
        {"framework-13_5_hinge_R_assy.stp", 7, 6},
        {"um3-1952-print-table-base-plate.STEP", 1, 1},
        // An arm of one solid whose hole and slot features draw long auxiliary lists.
        {"soarm-Upper_arm_SO101.step", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CKIVUDoc* doc = nullptr;
        const int found = OpenAndRun(c.file, doc);
        ASSERT_NE(doc, nullptr);
        EXPECT_GT(found, 0);
        const TreeCount tree = CountTree(doc);
        EXPECT_EQ(tree.parts, c.bodies);
        EXPECT_GE(tree.withFeatures, c.bodiesWithFeatures);
        EXPECT_EQ(static_cast<int>(doc->Scene()->AuxList().size()), tree.withFeatures);
        app->CloseDoc(doc);
        QApplication::processEvents();
    }
}

// By hand: KIVU_REAL_PARTS names STEP files of the sample folder (or paths), comma-separated, or "all"
// for every STEP file there; each is converted, opened and recognized as above, with screenshots.
TEST_F(HostRealParts, AutomaticAllOnTheListedParts) {
    std::vector<std::string> parts;
    const char* listed = std::getenv("KIVU_REAL_PARTS");
    if (listed && std::string(listed) == "all") {
        for (const auto& entry : std::filesystem::directory_iterator(StepRealDir())) {
            std::string ext = entry.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
            if (ext == ".stp" || ext == ".step")
                parts.push_back(entry.path().filename().string());
        }
        std::sort(parts.begin(), parts.end());
    } else if (listed) {
        std::stringstream in(listed);
        for (std::string name; std::getline(in, name, ',');)
            if (!name.empty())
                parts.push_back(name);
    }
    if (parts.empty())
        GTEST_SKIP() << "KIVU_REAL_PARTS names no part";
    for (const std::string& name : parts) {
        SCOPED_TRACE(name);
        CKIVUDoc* doc = nullptr;
        const int found = OpenAndRun(name, doc);
        if (!doc)
            continue;
        const TreeCount tree = CountTree(doc);
        std::printf("%s: %d features, %d of %d bodies with features\n", name.c_str(), found, tree.withFeatures,
                    tree.parts);
        EXPECT_GE(found, 0);
        app->CloseDoc(doc);
        QApplication::processEvents();
    }
}

} // namespace
