/*
 * Runs the host: loads the add-on from a shared library, owns the open documents and the main
 * window, and routes commands between them. Ids from 10000 to 20000 belong to the add-on; the
 * others pass the focused tree pane or the active view, then the main window, then the host's own
 * commands. m_docs owns the documents while Qt owns their frames, so closing takes both apart in a
 * fixed order. m_forcedActive overrides the window system's active document during an open or
 * close, so that callbacks find the document being worked on. The configuration is saved in the
 * destructor, the recent files at each change.
 */
#include "host/CKIVUApp.h"

#include <cstdlib>
#include <dlfcn.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QSettings>
#include <QUrl>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QShortcut>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>

#include "host/CKIVUDoc.h"
#include "host/CChildFrame.h"
#include "host/CKIVUView.h"
#include "host/CMyFileDialog.h"
#include "host/CMyStatusBar.h"
#include "host/kvuScene.h"
#include "interfaces/IKIVUAddOn.h"
#include "interfaces/IKIVUAddOnDoc.h"

namespace {

// The host's own command ids.
enum : UINT {
    kCmdOpen = 57601,
    kCmdClose = 57602,
    kCmdExit = 57665,
    kCmdPickAll = 32967,
    kCmdPickBodies = 32783,
    kCmdPickFaces = 32784,
    kCmdPickEdges = 32785,
    kCmdMultiplePicking = 32972,
    kCmdWebPage = 32961,
    kCmdRecentFirst = 57616,  // the recent files, 57616 to 57619
};

// Bounds the list, the stored entries and the command ids alike: 57616 + 4 makes 57620 the first
// id that is no recent file.
constexpr std::size_t kRecentFiles = 4;

} // namespace

int CKIVUApp::ShowMessageBox(const char* text, UINT type) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle("KIVU");
    box.setText(QString::fromLocal8Bit(text ? text : ""));
    // The flags pack two choices into one number: the second hex digit picks the icon and the
    // lowest one the buttons. MB_YESNO with MB_ICONQUESTION is 0x24, which splits into 0x20 and
    // 0x04.
    switch (type & 0xF0u) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (type & 0x0Fu) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        // Closing a Yes/No box without an answer counts as No.
        return (type & 0x0Fu) == MB_YESNO ? IDNO : (type & 0x0Fu) == MB_OKCANCEL ? IDCANCEL : IDOK;
    }
}

CKIVUApp::CKIVUApp(CKIVUData data) : m_data(std::move(data)), m_winApp(std::make_unique<CWinApp>("KivuHost")) {
    // Loaded before the main window is built, since that gets a pointer to the data.
    m_data.Load();
    // The library's message boxes (the add-on's included) become the host's dialogs.
    m_previousMessageBox = AfxSetMessageBoxHook(&CKIVUApp::ShowMessageBox);
    m_main = std::make_unique<CMainFrame>([this](UINT id) { return SendCommand(id) != FALSE; },
                                          [this](UINT id) { return CommandState(id); }, &m_data);
    // The main window is the context object, so the connection ends with it. An activation also
    // ends a forced choice, after which ActiveDoc follows the windows again.
    QObject::connect(m_main->MdiArea(), &QMdiArea::subWindowActivated, m_main.get(), [this](QMdiSubWindow*) {
        m_forcedActive = nullptr;
        UpdateCaption();
        // The sketch tool bar shows while the active view sketches.
        CKIVUView* view = ActiveView();
        m_main->ShowSketchToolBar(view && view->SketchMode());
    });
    // Files dropped on the main window open as documents, as File Open does.
    m_main->SetDropHandler([this](const std::string& file) { OpenFile(file.c_str()); });
    // Needs the main window, which is handed the list.
    LoadRecentFiles();
    // Ctrl+O opens a file from every menu bar.
    auto* open = new QShortcut(QKeySequence("Ctrl+O"), m_main.get());
    QObject::connect(open, &QShortcut::activated, m_main.get(), [this] { SendCommand(kCmdOpen); });
    UpdateCaption();
}

QMainWindow* CKIVUApp::MainWindow() const {
    return m_main.get();
}

CKIVUApp::~CKIVUApp() {
    // Documents close newest first, while the main window and the add-on's library still exist:
    // CloseDoc works on the MDI area and status bar, and the add-on's part of a document runs code
    // from that library. The loop ends because each call takes its document out of m_docs.
    while (!m_docs.empty())
        CloseDoc(m_docs.back().get());
    m_main.reset();
    // Written once, at exit; a folder that cannot be written to leaves the file as it was, and
    // the user learns that the settings of this run are lost.
    if (!m_data.Save())
        std::fprintf(stderr, "KivuHost: the configuration file %s could not be written; the settings of this run are lost.\n",
                     m_data.Path().c_str());
    // KIVU_KEEP_CLIENT_LOADED keeps the add-on mapped to the end of the process, so that the leak
    // checker can still name the add-on's frames.
    if (m_library && !std::getenv("KIVU_KEEP_CLIENT_LOADED"))
        dlclose(m_library);
    AfxSetMessageBoxHook(m_previousMessageBox);
}

std::string CKIVUApp::DefaultLibraryPath() {
    // A library beside the executable wins over the path fixed at build time. The bare name at the
    // end leaves the search to the dynamic loader.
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
    // RTLD_NOW resolves all functions here, so a missing symbol shows up as a failed load and not
    // in the middle of a later call. RTLD_LOCAL keeps the add-on's symbols from serving libraries
    // loaded afterwards.
    m_library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        // Kept in a variable because dlerror() clears the error it reports; a second call would
        // give null.
        const char* why = dlerror();
        m_loadError = std::string("Loading KivuClient.dll failed: ") + (why ? why : "unknown error");
        return LoadResult::NoLibrary;
    }
    using InitFn = IKIVUAddOn* (*)(IKIVUApp*, int);
    auto init = reinterpret_cast<InitFn>(dlsym(m_library, "KivuClientInit"));
    if (!init) {
        dlclose(m_library);
        // Cleared so that the destructor does not close the handle a second time.
        m_library = nullptr;
        return LoadResult::NoEntry;
    }
    m_addOn = init(this, 0);
    if (!m_addOn) {
        m_loadError = "KIVU Client must return IKIVUAddOn, KIVU will exit now!!";
        // The library stays open in this case and is closed by the destructor.
        return LoadResult::NullAddOn;
    }
    m_main->MergeAddOnMenu(m_addOn);
    UpdateCaption();
    return LoadResult::Bound;
}

// Has to run after each change of the add-on, the active document or the number of documents, as
// nothing here is updated by itself. The document menu depends on whether any document is open,
// not on whether one is active.
void CKIVUApp::UpdateCaption() {
    const QString title = m_addOn ? QString::fromStdString(m_addOn->GetAddOnTitle().Str()) : QString();
    CKIVUDoc* doc = ActiveDoc();
    m_main->UpdateFrameTitle(title, doc ? QString::fromStdString(doc->GetTitle()->Str()) : QString());
    m_main->ShowDocumentMenu(!m_docs.empty());
}

CKIVUDoc* CKIVUApp::ActiveDoc() const {
    // Set while a document is opened or closed, when the MDI area may name another window or none.
    if (m_forcedActive)
        return m_forcedActive;
    QMdiSubWindow* sub = m_main->MdiArea()->activeSubWindow();
    // No subwindow is active while a window outside the MDI area, such as a dialog, has the
    // activation. The current subwindow still tells which document the user was in.
    if (!sub && m_main->MdiArea()->currentSubWindow())
        sub = m_main->MdiArea()->currentSubWindow();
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
    // The list holds untyped pointers, so the cast fixes which base the address belongs to; a
    // receiver must cast back to IKIVUDoc. The list is not emptied first, so the count includes
    // entries it already had.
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

// OpenFile appends, so the first document is the one open longest and the last is the newest.
IKIVUAddOnDoc* CKIVUApp::GetFirstAddOnDoc() { return m_docs.empty() ? nullptr : m_docs.front()->GetAddOnDoc(); }
IKIVUAddOnDoc* CKIVUApp::GetLastAddOnDoc() { return m_docs.empty() ? nullptr : m_docs.back()->GetAddOnDoc(); }
IKIVUDoc* CKIVUApp::GetFirstDoc() { return m_docs.empty() ? nullptr : m_docs.front().get(); }
IKIVUDoc* CKIVUApp::GetLastDoc() { return m_docs.empty() ? nullptr : m_docs.back().get(); }

// Gives null for an empty path, an unreadable file or a failed read. Otherwise m_docs owns the
// document, and the pointer holds until CloseDoc.
IKIVUDoc* CKIVUApp::OpenFile(const char* path) {
    if (!path || !*path)
        return nullptr;
    if (!QFileInfo(QString::fromLocal8Bit(path)).isReadable()) {
        SetMessage((std::string("Cannot open ") + path).c_str(), 0);
        return nullptr;
    }
    auto owned = std::make_unique<CKIVUDoc>(this);
    CKIVUDoc* doc = owned.get();
    // Listed before the file is read, so that the calls the add-on makes meanwhile can find the
    // document.
    m_docs.push_back(std::move(owned));
    const bool sidePanes = m_addOn && m_addOn->HasSidePanes();
    // A log pane needs side panes, as CChildFrame builds the log only beside them.
    QWidget* frame = doc->CreateFrame(nullptr, sidePanes, sidePanes && m_addOn->HasLogPane());
    doc->m_onShowLogPane = [this](bool show) {
        if (show)
            m_main->ShowExtraToolBar(m_addOn);
        else
            m_main->HideExtraToolBar();
    };
    QMdiSubWindow* sub = m_main->MdiArea()->addSubWindow(frame);
    sub->setWindowTitle(QFileInfo(QString::fromLocal8Bit(path)).fileName());
    sub->showMaximized();
    m_main->MdiArea()->setActiveSubWindow(sub);
    // The first child frame brings the add-on's child menu and tool bars (once per run).
    m_main->ShowDocumentMenu(true);
    m_main->MergeChildMenu(m_addOn);
    m_main->AddAddOnToolBars(m_addOn);
    // Reading and faceting a large part takes a while: the message bar says so (the busy lamp)
    // until the document stands.
    const std::string name = QFileInfo(QString::fromLocal8Bit(path)).fileName().toLocal8Bit().toStdString();
    // Kept for comparison after the read: if the last message still equals this text, nobody else
    // has written to the bar.
    const std::string opening = "Opening " + name + " ...";
    SetMessageIcon(-1);
    SetMessage(opening.c_str(), 0);
    // The add-on sees the new document as the active one while it reads the file. Meanwhile the
    // window paints again whenever the add-on reports progress (between the read and the faceting
    // of each body), user input waiting until the document stands.
    m_forcedActive = doc;
    doc->SetOpening(true);
    // From here until it is cleared, each SetProgress call paints the window too.
    m_opening = doc;
    PaintWhileOpening();
    const bool read = doc->Open(path, m_addOn);
    m_opening = nullptr;
    doc->SetOpening(false);
    m_forcedActive = nullptr;
    SetMessageIcon(0);
    // A message of the add-on's own stays; otherwise the bar tells what was opened.
    if (read && m_lastMessage == opening)
        SetMessage(("Opened " + name).c_str(), 0);
    if (!read) {
        // Takes the half-opened document and its window away again; doc is dangling afterwards.
        // Returning here also keeps the file out of the recent list.
        CloseDoc(doc);
        return nullptr;
    }
    // Stored as an absolute path, so that an entry does not depend on the working directory and
    // the same file opened by a relative path is recognised.
    AddRecentFile(QFileInfo(QString::fromLocal8Bit(path)).absoluteFilePath().toLocal8Bit().toStdString());
    if (IKIVUAddOnDoc* addOnDoc = doc->GetAddOnDoc())
        addOnDoc->BuildModelTree();
    UpdateCaption();
    // The scene is filled now: fit the camera to it.
    doc->View()->FitScene();
    return doc;
}

void CKIVUApp::CloseDoc(CKIVUDoc* doc) {
    // Compares addresses only, so a pointer that is not in the list does nothing.
    auto it = std::find_if(m_docs.begin(), m_docs.end(), [doc](const auto& d) { return d.get() == doc; });
    if (it == m_docs.end())
        return;
    SetMessage("Use File Open to open a file", 0);
    // Taken out of the list before Close() but kept alive here. Lookups through the list no longer
    // meet the document, while m_forcedActive still offers it as the active one to callbacks from
    // Close().
    std::unique_ptr<CKIVUDoc> owned = std::move(*it);
    m_docs.erase(it);
    m_forcedActive = doc;
    owned->Close();
    m_forcedActive = nullptr;
    // The child window owns the frame: deleting it deletes the panes and the view.
    QWidget* frame = owned->Frame();
    bool inWindow = false;
    for (QMdiSubWindow* sub : m_main->MdiArea()->subWindowList())
        if (frame && sub->widget() == frame) {
            inWindow = true;
            m_main->MdiArea()->removeSubWindow(sub);
            // removeSubWindow hands the window back to the caller, so it has to be deleted here.
            // The loop runs over a copy of the window list, which the removal does not disturb.
            delete sub;
        }
    if (!inWindow)
        delete frame;
    // Goes last, after the view that was built with a pointer to it.
    owned.reset();
    UpdateCaption();
}

void CKIVUApp::ActivateDoc(IKIVUDoc* document) {
    for (const auto& doc : m_docs)
        if (doc.get() == document) {
            for (QMdiSubWindow* sub : m_main->MdiArea()->subWindowList())
                if (sub->widget() == doc->Frame())
                    m_main->MdiArea()->setActiveSubWindow(sub);
            // A document still forced at this point has to change as well, or ActiveDoc would go
            // on answering the old one.
            if (m_forcedActive)
                m_forcedActive = doc.get();
        }
}

bool CKIVUApp::IsEnabled(UINT id) {
    // Only the add-on can disable a command here: ids outside its range count as enabled, and so
    // do ids it does not answer for.
    if (!m_addOn || id < 10000 || id > 20000)
        return true;
    CCmdUI state;
    state.m_nID = id;
    if (!m_addOn->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr))
        return true;
    return state.m_bEnabled != FALSE;
}

BOOL CKIVUApp::SendCommand(UINT id) {
    // Both ends belong to the range. These ids never fall through to the panes or the host, even
    // when the add-on leaves them unhandled.
    if (id >= 10000 && id <= 20000) {
        // Asked again at the moment of sending, since a command can arrive after its state was
        // last shown.
        if (!m_addOn || !IsEnabled(id))
            return FALSE;
        return m_addOn->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
    }
    // The focused pane of the active frame first: the tree pane (which passes what it does not
    // handle on to the view), else the view.
    CKIVUDoc* active = ActiveDoc();
    CKIVUAuxView* tree = active ? active->TreePane() : nullptr;
    if (tree && tree->Tree() && QApplication::focusWidget() == static_cast<QWidget*>(tree->Tree())) {
        // The view is not asked again in this branch, because the tree pane has already forwarded
        // the id to it.
        if (tree->OnCommand(id))
            return TRUE;
    } else if (CKIVUView* view = ActiveView()) {
        if (view->OnCommand(id))
            return TRUE;
    }
    if (m_main->OnCommand(id))
        return TRUE;
    return HostCommand(id) ? TRUE : FALSE;
}

KivuCommandState CKIVUApp::CommandState(UINT id) {
    KivuCommandState state;
    if (id >= 10000 && id <= 20000) {
        // IsEnabled answers true when there is no add-on, so its presence is tested separately.
        state.enabled = m_addOn && IsEnabled(id);
        return state;
    }
    if (CKIVUView* view = ActiveView())
        if (view->CommandState(id, state))
            return state;
    CKIVUDoc* doc = ActiveDoc();
    if (doc && doc->Scene()) {
        // The order gives the filter codes 1 to 4 that HostCommand sets: 32784 stands at index 2
        // and is checked when the filter is 3.
        static const UINT filters[] = {32967, 32783, 32784, 32785};
        for (int i = 0; i < 4; ++i)
            if (filters[i] == id)
                state.checked = doc->Scene()->GetPickFilter() == i + 1;
        if (id == 32972)
            state.checked = doc->Selection().m_multiple != 0;
    }
    // A pick command has 0 or 1 by now; a value still below zero passes the question to the main
    // window.
    if (state.checked < 0)
        state = m_main->CommandState(id);
    return state;
}

void CKIVUApp::OnFileOpen() {
    if (!m_addOn)
        return;
    CString filter;
    // The add-on decides which file types are offered, which is why nothing opens without one.
    m_addOn->GetFileFilter(filter);
    CMyFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, filter.GetString(), m_addOn,
                         m_main.get());
    if (dialog.DoModal() == IDOK)
        OpenFile(dialog.GetPathName().GetString());
}

// The last stop of SendCommand. True means the id was handled; a command that needs a document
// answers false when none is active.
bool CKIVUApp::HostCommand(UINT id) {
    CKIVUDoc* doc = ActiveDoc();
    struct ViewCode {
        UINT id;
        int code;
    };
    static const ViewCode filters[] = {{kCmdPickAll, 1}, {kCmdPickBodies, 2}, {kCmdPickFaces, 3}, {kCmdPickEdges, 4}};
    // Tested as a range before the switch: 57618 - 57616 = 2 opens the third entry of the list.
    if (id >= kCmdRecentFirst && id < kCmdRecentFirst + kRecentFiles) {
        OpenRecentFile(id - kCmdRecentFirst);
        return true;
    }
    switch (id) {
    case kCmdOpen:
        OnFileOpen();
        return true;
    case kCmdWebPage:
        // The opener can be replaced, also by an empty function, so it is tested before the call.
        if (WebPageOpener())
            WebPageOpener()(WebPageAddress());
        return true;
    case kCmdClose:
        if (doc)
            CloseDoc(doc);
        return doc != nullptr;
    case kCmdExit:
        m_main->close();
        return true;
    case 57664:
        if (m_addOn)
            m_addOn->ShowAbout();
        return true;
    case kCmdMultiplePicking:
        if (doc)
            doc->Selection().m_multiple = !doc->Selection().m_multiple;
        return doc != nullptr;
    default:
        break;
    }
    for (const ViewCode& f : filters)
        if (f.id == id && doc && doc->Scene()) {
            // Codes 1 to 4 are the same numbers CommandState compares with, so the menu's check
            // mark follows this call.
            doc->Scene()->SetPickFilter(f.code);
            return true;
        }
    return false;
}

BOOL CKIVUApp::SetProgress(int mode, int range, int step) {
    // The bar is changed before the painting, so the new position shows at once. Outside an
    // opening no events are processed here, and the caller is not re-entered.
    const BOOL shown = m_main->StatusBar()->SetProgress(mode, range, step);
    if (m_opening)
        PaintWhileOpening();
    return shown;
}

const char* CKIVUApp::WebPageAddress() {
#ifdef KIVU_WEB_PAGE
    return KIVU_WEB_PAGE;
#else
    return "https://kivu.example.org/";
#endif
}

std::function<void(const char*)>& CKIVUApp::WebPageOpener() {
    // A page that cannot be shown is no error of the host's: the answer is not looked at.
    static std::function<void(const char*)> opener = [](const char* address) {
        QDesktopServices::openUrl(QUrl(QString::fromLatin1(address)));
    };
    return opener;
}

namespace {

QString RecentFileStore() {
    return QString::fromLocal8Bit(CKIVUData::ConfigFile("KivuHost.ini").c_str());
}

}  // namespace

void CKIVUApp::LoadRecentFiles() {
    m_recent.clear();
    QSettings settings(RecentFileStore(), QSettings::IniFormat);
    settings.beginGroup("Recent File List");
    for (std::size_t i = 0; i < kRecentFiles; ++i) {
        // The stored keys count from 1, the index from 0. Empty entries are passed over, so File1
        // and File3 alone give a list of two without a gap.
        const QString path = settings.value(QString("File%1").arg(i + 1)).toString();
        if (!path.isEmpty())
            m_recent.push_back(path.toLocal8Bit().toStdString());
    }
    m_main->SetRecentFiles(m_recent);
}

void CKIVUApp::SaveRecentFiles() const {
    QSettings settings(RecentFileStore(), QSettings::IniFormat);
    // The whole group goes first; after the list has shrunk from four to three, an old File4 would
    // otherwise come back at the next start.
    settings.remove("Recent File List");
    settings.beginGroup("Recent File List");
    for (std::size_t i = 0; i < m_recent.size(); ++i)
        settings.setValue(QString("File%1").arg(i + 1), QString::fromLocal8Bit(m_recent[i].c_str()));
}

void CKIVUApp::AddRecentFile(const std::string& path) {
    // Removing the path before inserting it keeps each file in the list once. With a, b, c, d,
    // adding c gives c, a, b, d, and adding e to the first list gives e, a, b, c. The argument
    // must not refer into m_recent, since the erase moves its elements.
    m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), path), m_recent.end());
    m_recent.insert(m_recent.begin(), path);
    if (m_recent.size() > kRecentFiles)
        m_recent.resize(kRecentFiles);
    m_main->SetRecentFiles(m_recent);
    SaveRecentFiles();
}

void CKIVUApp::RemoveRecentFile(const std::string& path) {
    m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), path), m_recent.end());
    m_main->SetRecentFiles(m_recent);
    SaveRecentFiles();
}

void CKIVUApp::OpenRecentFile(std::size_t index) {
    // A menu entry can name a place the list does not fill.
    if (index >= m_recent.size())
        return;
    // A copy, because OpenFile reorders m_recent and RemoveRecentFile erases from it while the
    // path is still needed.
    const std::string path = m_recent[index];
    // A file that no longer opens leaves the list.
    if (!OpenFile(path.c_str()))
        RemoveRecentFile(path);
}

void CKIVUApp::PaintWhileOpening() {
    ++m_openingPaints;
    // Clicks and keys stay queued and are delivered later, so the user cannot close or open a
    // document in the middle of the read.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BOOL CKIVUApp::SetStatusText(const char* text, int pane) {
    return m_main->StatusBar()->SetPaneText(pane, QString::fromLocal8Bit(text ? text : "")) ? TRUE : FALSE;
}

void CKIVUApp::SetMessageIcon(int code) {
    // Codes 0 to -3 pick a picture by position: -2 gives 267. A positive code is the picture's
    // number itself, and anything below -3 is ignored, as it would index past the four entries.
    static const int pictures[] = {256, 259, 267, 268};
    if (code < -3)
        return;
    m_main->StatusBar()->SetIcon(code <= 0 ? pictures[-code] : code);
}

int CKIVUApp::SetMessage(const char* text, int) {
    // Remembered so that OpenFile can tell whether a message was set during the read. Null counts
    // as an empty text, and the second argument is not used.
    m_lastMessage = text ? text : "";
    m_main->StatusBar()->SetMessageText(QString::fromLocal8Bit(m_lastMessage.c_str()));
    return 1;
}
