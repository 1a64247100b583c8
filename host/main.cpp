// KivuHost: the viewer program. Loads the add-on, opens the part file named on the command line
// (if any) and shows the main window maximized.
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

#include "host/CKIVUApp.h"
#include "host/CMyFileDialog.h"

namespace {

bool KivuHostEnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

int main(int argc, char** argv) {
    // Without a display and without a platform named, Qt would abort in its start: say why and
    // leave with an error instead.
    if (!KivuHostEnvSet("QT_QPA_PLATFORM") && !KivuHostEnvSet("DISPLAY") && !KivuHostEnvSet("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "KivuHost: no display: set DISPLAY (or QT_QPA_PLATFORM) to start the viewer\n");
        return 1;
    }
    QApplication qt(argc, argv);
    CKIVUApp app;
    // The splash closes by itself after three seconds, or at a key or a mouse button.
    CKIVUSplash::Show(app.MainWindow());
    const CKIVUApp::LoadResult bound = app.LoadAddOn(CKIVUApp::DefaultLibraryPath());
    if (bound == CKIVUApp::LoadResult::NoLibrary || bound == CKIVUApp::LoadResult::NullAddOn) {
        QMessageBox::critical(nullptr, "KivuHost", QString::fromStdString(app.LoadError()) +
                                                       "\nThe application exits now.");
        // A start without its add-on is a failed start.
        return 1;
    }
    const QStringList args = QApplication::arguments();
    if (args.size() > 1 && !app.OpenFile(args[1].toLocal8Bit().constData()))
        return 1;
    app.MainWindow()->showMaximized();
    return qt.exec();
}
