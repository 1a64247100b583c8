// Host widgets on the offscreen platform: the status bar's progress bar spans the whole range it
// was given and its steps reach the end; the sketch point dialog reads the point-list file only
// when the setting allows it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <cstdlib>

#include "host/CKIVUSketchMan.h"
#include "host/CMyStatusBar.h"

namespace {

QApplication& HostWidgetsApplication() {
    static int argc = 1;
    static char name[] = "test_host";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

TEST(ProgressBar, StepsReachTheEndOfAnyRange) {
    HostWidgetsApplication();
    struct Case {
        int range, step, steps;
        int maximum, last;
    } cases[] = {
        {70000, 7000, 10, 70000, 70000}, // beyond 16 bits
        {65536, 65536, 1, 65536, 65536},
        {100, 30, 3, 100, 90},
        {0, 1, 0, 0, 0},
        {-5, 1, 0, 0, 0}, // a negative range is an empty bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        CMyStatusBar bar;
        EXPECT_TRUE(bar.SetProgress(1, c.range, c.step));
        QProgressBar* progress = bar.ProgressBar();
        EXPECT_EQ(progress->minimum(), 0);
        EXPECT_EQ(progress->maximum(), c.maximum);
        for (int i = 0; i < c.steps; ++i)
            bar.SetProgress(2, 0, 0);
        EXPECT_EQ(progress->value(), c.last);
    }
}

QPushButton* PointFileButton(CSketchPointDlg& dialog) {
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == "Sketch Points from file")
            return b;
    return nullptr;
}

TEST(SketchPointDialog, PointListFileOnlyWhenTheSettingIsOn) {
    HostWidgetsApplication();
    unsetenv("KIVU_POINT_LIST_FILE");
    const bool saved = KivuPointListFileSetting();
    EXPECT_FALSE(saved); // off by default
    for (bool on : {false, true}) {
        KivuPointListFileSetting() = on;
        CKIVUSketchMan manager(nullptr, nullptr);
        CSketchPointDlg dialog(&manager);
        QPushButton* button = PointFileButton(dialog);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isEnabled(), on);
    }
    KivuPointListFileSetting() = saved;
}

} // namespace
