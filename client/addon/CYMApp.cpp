#include "addon/CYMApp.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "MIL/para/MDL/kvuPARAInterface.h"
#include "addon/CCorvaneAbout.h"
#include "addon/CYMDoc.h"
#include "addon/CYMHostAccess.h"
#include "addon/CYMModelDoc.h"
#include "addon/CYMModule.h"
#include "addon/YMResources.h"
#include "featuremodel/CMfgFeatureManager.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "interfaces/IKIVUApp.h"

namespace {
CYMApp* g_ymApp = nullptr;

// The folder of the running program, from the process's own link.
CString YMProgramPath() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return CString();
    return CString(buffer, static_cast<int>(n));
}

// The path cut at its last separator (when that lies after the first character).
CString YMCutAtLastSeparator(const CString& path) {
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return slash > 0 ? path.Left(slash) : path;
}
} // namespace

CYMApp* GetYMApp() {
    return g_ymApp;
}
void SetYMApp(CYMApp* app) {
    g_ymApp = app;
}
IKIVUApp* GetHostApp() {
    return g_ymApp ? g_ymApp->GetHost() : nullptr;
}

BEGIN_MESSAGE_MAP(CYMApp, IKIVUAddOn)
ON_COMMAND(ym::ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ym::ID_HELP_TOPICS, OnHelpTopics)
ON_COMMAND(ym::ID_USER_GUIDE, OnUserGuide)
ON_UPDATE_COMMAND_UI(ym::ID_FILE_CLOSE, OnUpdateFileClose)
END_MESSAGE_MAP()

CYMApp::CYMApp(IKIVUApp* host, HINSTANCE module) : m_pHost(host), m_hModule(module) {
    CYMSetHostApp(host);
    CYMSetActivePartAccess(&CYMFillActivePartOfApplication);
    InitHelpAndStartDirectory();
    SetSchemaVariable();
    m_pKernel = CreateKernelInterface(0, nullptr, host);
    if (m_pKernel) {
        RECT empty{0, 0, 0, 0};
        m_pKernel->PreviewPart(nullptr, nullptr, &empty);
    }
}

CYMApp::~CYMApp() {
    m_pHost = nullptr;
    CYMSetHostApp(nullptr);
    CYMSetActivePartAccess(nullptr);
    TerminateKernelSession(0);
    delete m_pKernel;
    m_pKernel = nullptr;
    delete m_pCarryOver;
    m_pCarryOver = nullptr;
}

CString CYMApp::HelpFolderOf(const CString& path) {
    return YMCutAtLastSeparator(path);
}

void CYMApp::InitHelpAndStartDirectory() {
    if (CWinApp* app = AfxGetApp()) {
        CString help = HelpFolderOf(app->m_strHelpFilePath);
        if (!help.IsEmpty())
            help += "/";
        help += CString(YMProductName()) + ".chm>" + YMProductName();
        app->m_strHelpFilePath = help;
    }
    // The examples folder beside the program's folder becomes the current directory when it exists.
    const CString root = YMCutAtLastSeparator(YMCutAtLastSeparator(YMProgramPath()));
    const CString examples = root + "/Test/Examples/";
    if (chdir(examples.GetString()) != 0) {
        // Failure is ignored: the current directory stays as it was.
    }
}

void CYMApp::SetSchemaVariable() {
    const CString root = YMCutAtLastSeparator(YMCutAtLastSeparator(YMProgramPath()));
    const CString schema = root + "/schema";
    // The kernel's file services look for their schema files in the folder that P_SCHEMA names.
    setenv("P_SCHEMA", schema.GetString(), 1);
}

BOOL CYMApp::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
    BOOL handled = FALSE;
    if (m_pHost) {
        if (IKIVUAddOnDoc* doc = m_pHost->GetActiveAddOnDoc())
            handled = doc->OnCmdMsg(id, code, extra, handlerInfo);
    }
    if (!handled)
        handled = CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo);
    // A document closed while a run was inside the library goes once the run has unwound.
    CYMModule::FlushDeferredDeletes();
    return handled;
}

void CYMApp::OnUpdateFileClose(CCmdUI* ui) {
    ui->Enable(CYMModule::IsRunInProgress() ? FALSE : TRUE);
}

CString& CYMApp::GetFileFilter(CString& filter) {
    filter = "ParaSolid Files (*.x_t, *.x_b)|*.x_t; *.x_b|All Files (*.*)|*.*||";
    return filter;
}

BOOL CYMApp::SetTitle(CString title) {
    if (title.IsEmpty())
        return FALSE;
    m_title = title;
    return TRUE;
}

CString CYMApp::GetAddOnTitle() {
    return m_title;
}

HMENU CYMApp::LoadAddOnMenu(UINT id) {
    AfxResourceScope scope(m_hModule);
    CMenu menu;
    if (!menu.LoadMenu(id))
        return nullptr;
    return menu.Detach();
}

HMENU CYMApp::GetMainMenu() {
    return LoadAddOnMenu(ym::IDR_MAINMENU);
}

HMENU CYMApp::GetChildMenu() {
    return LoadAddOnMenu(ym::IDR_CHILDMENU);
}

BOOL CYMApp::LoadToolBar(CToolBar* toolBar) {
    if (!toolBar)
        return FALSE;
    AfxResourceScope scope(m_hModule);
    if (!toolBar->LoadToolBar(ym::IDR_TOOLBAR))
        return FALSE;
    toolBar->GetToolBarCtrl().SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
    return TRUE;
}

IKIVUAddOnDoc* CYMApp::CreateAddOnDoc() {
    return new CYMModelDoc();
}

BOOL CYMApp::DrawPreview(const char* path, CDC* device, const RECT* rect, int limitMB) {
    long long size = -1;
    if (path) {
        if (FILE* file = std::fopen(path, "rb")) {
            if (std::fseek(file, 0, SEEK_END) == 0)
                size = std::ftell(file);
            std::fclose(file);
        }
    }
    if (limitMB > 0 && size > static_cast<long long>(limitMB) * 1000000LL) {
        CString text;
        text.Format("File Size %lldbytes exceeds Max Limit of %dMB", size, limitMB);
        if (device && rect) {
            // The device draws lines only; the message goes to the host's message bar as well.
            if (m_pHost)
                m_pHost->SetMessage(text, 0);
        }
        m_lastPreviewText = text;
        return FALSE;
    }
    if (m_pKernel)
        m_pKernel->PreviewPart(path, device, rect);
    return TRUE;
}

BOOL CYMApp::ShowAbout() {
    OnAppAbout();
    return TRUE;
}

void CYMApp::OnAppAbout() {
    AfxResourceScope resources(m_hModule);
    CCorvaneAbout about(AfxGetMainWnd());
    about.DoModal();
}

namespace {

// Opens the application's help file; a file that is not there is named in the message bar instead.
void YMOpenHelp(CWinApp& app) {
    CString file = app.m_strHelpFilePath;
    const int window = file.Find('>');
    if (window >= 0)
        file = file.Left(window);
    if (file.IsEmpty() || access(file.GetString(), R_OK) != 0) {
        CString text;
        text.Format("Help file %s is not installed", file.GetString());
        if (IKIVUApp* host = GetHostApp())
            host->SetMessage(text, 0);
        return;
    }
    app.WinHelp(0x10000, HELP_CONTEXT);
}

} // namespace

void CYMApp::OnHelpTopics() {
    if (CWinApp* app = AfxGetApp())
        YMOpenHelp(*app);
}

void CYMApp::OnUserGuide() {
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    const CString kept = app->m_strHelpFilePath;
    app->m_strHelpFilePath = HelpFolderOf(kept) + "/CorvaneUserGuide.chm";
    YMOpenHelp(*app);
    app->m_strHelpFilePath = kept;
}

void CYMApp::SetCarryOverOptions(CMfgRecognitionOptions* options) {
    if (options == m_pCarryOver)
        return;
    delete m_pCarryOver;
    m_pCarryOver = options;
}
