// KivuHost: the viewer program. Loads the add-on, opens the part file named on the command line
// (if any) and shows the main window maximized.
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

#include "host/CKIVUApp.h"
#include "host/CMyFileDialog.h"

int main(int argc, char** argv) {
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
