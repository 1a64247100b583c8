#include "host/CKIVUApp.h"

#include <dlfcn.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>

#include "host/CKIVUDoc.h"
#include "host/CKIVUView.h"
#include "host/kvuScene.h"
#include "interfaces/IKIVUAddOn.h"
#include "interfaces/IKIVUAddOnDoc.h"

namespace {

// The host's own command ids.
enum : UINT {
    kCmdOpen = 57601,
    kCmdClose = 57602,
    kCmdExit = 57665,
    kCmdFit = 32964,
    kCmdIsometric = 32780,
    kCmdFront = 32893,
    kCmdBack = 32962,
    kCmdTop = 32889,
    kCmdBottom = 32892,
    kCmdRight = 32891,
    kCmdLeft = 32890,
    kCmdWireframe = 32778,
    kCmdFlat = 32810,
    kCmdSmooth = 32811,
    kCmdTriangulated = 32787,
    kCmdSmoothWires = 33061,
    kCmdPickAll = 32967,
    kCmdPickBodies = 32783,
    kCmdPickFaces = 32784,
    kCmdPickEdges = 32785,
    kCmdMultiplePicking = 32972,
};

// Turns a class-library filter "Name|patterns|...||" into Qt's "Name (patterns);;...".
QString AppQtFilter(const CString& filter) {
    const QStringList parts = QString::fromStdString(filter.Str()).split('|', Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        out << parts[i].section('(', 0, 0).trimmed() + " (" + patterns.simplified() + ")";
    }
    return out.join(";;");
}

} // namespace

CKIVUApp::CKIVUApp(CKIVUData data) : m_data(std::move(data)), m_winApp(std::make_unique<CWinApp>("KivuHost")), m_main(std::make_unique<QMainWindow>()) {
    m_data.Load();
    m_mdi = new QMdiArea(m_main.get());
    m_main->setCentralWidget(m_mdi);
    m_message = new QLabel(m_main.get());
    m_progress = new QProgressBar(m_main.get());
    m_progress->hide();
    m_main->statusBar()->addWidget(m_message, 1);
    m_main->statusBar()->addPermanentWidget(m_progress);
    BuildMenus();
    QObject::connect(m_mdi, &QMdiArea::subWindowActivated, m_main.get(), [this](QMdiSubWindow*) {
        m_forcedActive = nullptr;
        UpdateCaption();
    });
    UpdateCaption();
}

CKIVUApp::~CKIVUApp() {
    while (!m_docs.empty())
        CloseDoc(m_docs.back().get());
    m_childMenus.clear();
    m_main.reset();
    // Written once, at exit; a folder that cannot be written to leaves the file as it was.
    m_data.Save();
    if (m_library)
        dlclose(m_library);
}

std::string CKIVUApp::DefaultLibraryPath() {
    const QString beside = QCoreApplication::applicationDirPath() + "/libKivuClient.so";
    if (QFileInfo::exists(beside))
        return beside.toStdString();
#ifdef KIVU_CLIENT_LIBRARY
    return KIVU_CLIENT_LIBRARY;
#else
    return "libKivuClient.so";
#endif
}

CKIVUApp::LoadResult CKIVUApp::LoadAddOn(const std::string& libraryPath) {
    m_library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        const char* why = dlerror();
        m_loadError = std::string("Loading KivuClient.dll failed: ") + (why ? why : "unknown error");
        return LoadResult::NoLibrary;
    }
    using InitFn = IKIVUAddOn* (*)(IKIVUApp*, int);
    auto init = reinterpret_cast<InitFn>(dlsym(m_library, "KivuClientInit"));
    if (!init) {
        dlclose(m_library);
        m_library = nullptr;
        return LoadResult::NoEntry;
    }
    m_addOn = init(this, 0);
    if (!m_addOn) {
        m_loadError = "KIVU Client must return IKIVUAddOn, KIVU will exit now!!";
        return LoadResult::NullAddOn;
    }
    MergeAddOnMenu();
    UpdateCaption();
    return LoadResult::Bound;
}

void CKIVUApp::BuildMenus() {
    QMenuBar* bar = m_main->menuBar();
    auto add = [this](QMenu* menu, const QString& text, UINT id) {
        QAction* a = menu->addAction(text);
        QObject::connect(a, &QAction::triggered, m_main.get(), [this, id] { SendCommand(id); });
        return a;
    };
    QMenu* file = bar->addMenu("&File");
    add(file, "&Open...", kCmdOpen)->setShortcut(QKeySequence("Ctrl+O"));
    add(file, "&Close", kCmdClose);
    file->addSeparator();
    add(file, "E&xit", kCmdExit);
    QMenu* view = bar->addMenu("&View");
    add(view, "Zoom To &Fit", kCmdFit);
    add(view, "&Reset", kCmdIsometric);
    QMenu* orientation = view->addMenu("&Orientation");
    add(orientation, "&Top", kCmdTop);
    add(orientation, "&Bottom", kCmdBottom);
    add(orientation, "&Front", kCmdFront);
    add(orientation, "B&ack", kCmdBack);
    add(orientation, "&Left", kCmdLeft);
    add(orientation, "&Right", kCmdRight);
    add(orientation, "&Isometric", kCmdIsometric);
    QMenu* options = bar->addMenu("&Options");
    QMenu* shading = options->addMenu("&Shading Style");
    add(shading, "&Smooth Shaded", kCmdSmooth);
    add(shading, "Smooth Shaded + Wires", kCmdSmoothWires);
    add(shading, "&Wireframe", kCmdWireframe);
}

void CKIVUApp::MergeAddOnMenu() {
    if (!m_addOn)
        return;
    auto sink = [this](UINT id) { SendCommand(id); };
    // The child menu's pop-ups act on the active document and show only while one is open.
    if (HMENU child = m_addOn->GetChildMenu()) {
        for (int i = 0; i < GetMenuItemCount(child); ++i) {
            HMENU popup = GetSubMenu(child, i);
            if (!popup)
                continue;
            CString text;
            CMenu::FromHandle(child)->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            QMenu* menu = m_main->menuBar()->addMenu(QString::fromStdString(text.Str()));
            AfxFillQMenu(popup, menu, sink);
            menu->menuAction()->setVisible(false);
            m_childMenus.push_back(menu);
        }
        DestroyMenu(child);
    }
    if (HMENU added = m_addOn->GetMainMenu()) {
        for (int i = 0; i < GetMenuItemCount(added); ++i) {
            HMENU popup = GetSubMenu(added, i);
            if (!popup)
                continue;
            CString text;
            CMenu::FromHandle(added)->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            QMenu* menu = m_main->menuBar()->addMenu(QString::fromStdString(text.Str()));
            AfxFillQMenu(popup, menu, sink);
        }
        DestroyMenu(added);
    }
}

void CKIVUApp::UpdateCaption() {
    QString caption = m_addOn ? QString::fromStdString(m_addOn->GetAddOnTitle().Str()) : QString("KIVU");
    if (CKIVUDoc* doc = ActiveDoc())
        caption += " - [" + QString::fromStdString(doc->GetTitle()->Str()) + "]";
    m_main->setWindowTitle(caption);
    for (QMenu* menu : m_childMenus)
        menu->menuAction()->setVisible(!m_docs.empty());
}

CKIVUDoc* CKIVUApp::ActiveDoc() const {
    if (m_forcedActive)
        return m_forcedActive;
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    if (!sub && m_mdi->currentSubWindow())
        sub = m_mdi->currentSubWindow();
    for (const auto& doc : m_docs)
        if (sub && doc->Frame() == sub->widget())
            return doc.get();
    return nullptr;
}

CKIVUView* CKIVUApp::ActiveView() const {
    CKIVUDoc* doc = ActiveDoc();
    return doc ? doc->View() : nullptr;
}

IKIVUView* CKIVUApp::GetActiveView() { return ActiveView(); }
IKIVUDoc* CKIVUApp::GetActiveDoc() { return ActiveDoc(); }

int CKIVUApp::GetAllDocs(CPtrList& documents) {
    for (const auto& doc : m_docs)
        documents.AddTail(static_cast<IKIVUDoc*>(doc.get()));
    return documents.GetCount();
}

IKIVUScene* CKIVUApp::GetActiveScene() {
    CKIVUDoc* doc = ActiveDoc();
    return doc ? doc->GetScene() : nullptr;
}

IKIVUAddOnDoc* CKIVUApp::GetActiveAddOnDoc() {
    CKIVUDoc* doc = ActiveDoc();
    return doc ? doc->GetAddOnDoc() : nullptr;
}

IKIVUAddOnDoc* CKIVUApp::GetFirstAddOnDoc() { return m_docs.empty() ? nullptr : m_docs.front()->GetAddOnDoc(); }
IKIVUAddOnDoc* CKIVUApp::GetLastAddOnDoc() { return m_docs.empty() ? nullptr : m_docs.back()->GetAddOnDoc(); }
IKIVUDoc* CKIVUApp::GetFirstDoc() { return m_docs.empty() ? nullptr : m_docs.front().get(); }
IKIVUDoc* CKIVUApp::GetLastDoc() { return m_docs.empty() ? nullptr : m_docs.back().get(); }

IKIVUDoc* CKIVUApp::OpenFile(const char* path) {
    if (!path || !*path)
        return nullptr;
    if (!QFileInfo(QString::fromLocal8Bit(path)).isReadable()) {
        SetMessage((std::string("Cannot open ") + path).c_str(), 0);
        return nullptr;
    }
    auto owned = std::make_unique<CKIVUDoc>(this);
    CKIVUDoc* doc = owned.get();
    m_docs.push_back(std::move(owned));
    QWidget* frame = doc->CreateFrame(nullptr, !m_addOn || m_addOn->HasSidePanes());
    QMdiSubWindow* sub = m_mdi->addSubWindow(frame);
    sub->setWindowTitle(QFileInfo(QString::fromLocal8Bit(path)).fileName());
    sub->showMaximized();
    m_mdi->setActiveSubWindow(sub);
    // The add-on sees the new document as the active one while it reads the file.
    m_forcedActive = doc;
    const bool read = doc->Open(path, m_addOn);
    m_forcedActive = nullptr;
    if (!read) {
        CloseDoc(doc);
        return nullptr;
    }
    if (IKIVUAddOnDoc* addOnDoc = doc->GetAddOnDoc())
        addOnDoc->BuildModelTree();
    UpdateCaption();
    // The scene is filled now: fit the camera to it.
    doc->View()->FitScene();
    return doc;
}

void CKIVUApp::CloseDoc(CKIVUDoc* doc) {
    auto it = std::find_if(m_docs.begin(), m_docs.end(), [doc](const auto& d) { return d.get() == doc; });
    if (it == m_docs.end())
        return;
    SetMessage("Use File Open to open a file", 0);
    std::unique_ptr<CKIVUDoc> owned = std::move(*it);
    m_docs.erase(it);
    m_forcedActive = doc;
    owned->Close();
    m_forcedActive = nullptr;
    // The child window owns the frame: deleting it deletes the panes and the view.
    QWidget* frame = owned->Frame();
    bool inWindow = false;
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (frame && sub->widget() == frame) {
            inWindow = true;
            m_mdi->removeSubWindow(sub);
            delete sub;
        }
    if (!inWindow)
        delete frame;
    owned.reset();
    UpdateCaption();
}

void CKIVUApp::ActivateDoc(IKIVUDoc* document) {
    for (const auto& doc : m_docs)
        if (doc.get() == document) {
            for (QMdiSubWindow* sub : m_mdi->subWindowList())
                if (sub->widget() == doc->Frame())
                    m_mdi->setActiveSubWindow(sub);
            if (m_forcedActive)
                m_forcedActive = doc.get();
        }
}

bool CKIVUApp::IsEnabled(UINT id) {
    if (!m_addOn || id < 10000 || id > 20000)
        return true;
    CCmdUI state;
    state.m_nID = id;
    if (!m_addOn->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr))
        return true;
    return state.m_bEnabled != FALSE;
}

BOOL CKIVUApp::SendCommand(UINT id) {
    if (id >= 10000 && id <= 20000) {
        if (!m_addOn || !IsEnabled(id))
            return FALSE;
        return m_addOn->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
    }
    return HostCommand(id) ? TRUE : FALSE;
}

void CKIVUApp::OnFileOpen() {
    if (!m_addOn)
        return;
    CString filter;
    m_addOn->GetFileFilter(filter);
    const QString path = QFileDialog::getOpenFileName(m_main.get(), "Open", QString(), AppQtFilter(filter));
    if (!path.isEmpty())
        OpenFile(path.toLocal8Bit().constData());
}

bool CKIVUApp::HostCommand(UINT id) {
    CKIVUDoc* doc = ActiveDoc();
    CKIVUView* view = doc ? doc->View() : nullptr;
    struct ViewCode {
        UINT id;
        int code;
    };
    static const ViewCode views[] = {{kCmdIsometric, 0}, {kCmdFront, 1}, {kCmdBack, 2}, {kCmdTop, 3},
                                     {kCmdBottom, 4},    {kCmdRight, 5}, {kCmdLeft, 6}};
    static const ViewCode modes[] = {{kCmdWireframe, 1}, {kCmdFlat, 2}, {kCmdSmooth, 3}, {kCmdTriangulated, 4},
                                     {kCmdSmoothWires, 5}};
    static const ViewCode filters[] = {{kCmdPickAll, 1}, {kCmdPickBodies, 2}, {kCmdPickFaces, 3}, {kCmdPickEdges, 4}};
    switch (id) {
    case kCmdOpen:
        OnFileOpen();
        return true;
    case kCmdClose:
        if (doc)
            CloseDoc(doc);
        return doc != nullptr;
    case kCmdExit:
        m_main->close();
        return true;
    case kCmdFit:
        if (view)
            view->FitScene();
        return view != nullptr;
    case kCmdMultiplePicking:
        if (doc)
            doc->Selection().m_multiple = !doc->Selection().m_multiple;
        return doc != nullptr;
    default:
        break;
    }
    for (const ViewCode& v : views)
        if (v.id == id)
            return view && view->SetStandardView(v.code);
    for (const ViewCode& m : modes)
        if (m.id == id)
            return view && view->SetDrawModes(m.code, 0);
    for (const ViewCode& f : filters)
        if (f.id == id && doc && doc->Scene()) {
            doc->Scene()->SetPickFilter(f.code);
            return true;
        }
    return false;
}

BOOL CKIVUApp::SetProgress(int mode, int range, int step) {
    switch (mode) {
    case 0:
        m_progress->hide();
        break;
    case 1:
        m_progress->setRange(0, range);
        m_progress->setValue(0);
        m_progress->setProperty("kivuStep", step);
        m_progress->show();
        break;
    case 2:
        m_progress->setValue(std::min(m_progress->maximum(), m_progress->value() + m_progress->property("kivuStep").toInt()));
        break;
    default:
        break;
    }
    return TRUE;
}

BOOL CKIVUApp::SetStatusText(const char* text, int) {
    m_main->statusBar()->showMessage(QString::fromLocal8Bit(text ? text : ""), 0);
    return TRUE;
}

int CKIVUApp::SetMessage(const char* text, int) {
    m_lastMessage = text ? text : "";
    m_message->setText(QString::fromLocal8Bit(m_lastMessage.c_str()));
    return 1;
}
