// The widget application the window tests need, made once on the offscreen platform.
#pragma once

#include <QApplication>
#include <cstdlib>

inline QApplication* AfxTestApplication() {
    static int argc = 1;
    static char name[] = "test_afx";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return app;
}
