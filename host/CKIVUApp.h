// The host application: loads the add-on library KivuClient, binds it through KivuClientInit,
// merges its menus into the main window's menu bar, opens part files as documents (one child
// window each) and serves the add-on through IKIVUApp.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "afx/afxwin.h"
#include "host/CKIVUData.h"
#include "host/CMainFrame.h"
#include "interfaces/IKIVUApp.h"

class CKIVUDoc;
class CKIVUView;
class IKIVUAddOn;
class CMainFrame;
class QMainWindow;

class CKIVUApp : public IKIVUApp {
public:
    // Reads the configuration (defaults first, then the file of the given data object).
    explicit CKIVUApp(CKIVUData data = CKIVUData());
    ~CKIVUApp() override;
    CKIVUApp(const CKIVUApp&) = delete;
    CKIVUApp& operator=(const CKIVUApp&) = delete;

    enum class LoadResult { Bound, NoEntry, NoLibrary, NullAddOn };
    // Loads the library at the path and binds it; the error text of a failed load in LoadError().
    LoadResult LoadAddOn(const std::string& libraryPath);
    // Where the add-on library is looked for: beside the program, then the build's own copy.
    static std::string DefaultLibraryPath();
    const std::string& LoadError() const { return m_loadError; }

    IKIVUView* GetActiveView() override;
    IKIVUDoc* GetActiveDoc() override;
    int GetAllDocs(CPtrList& documents) override;
    IKIVUScene* GetActiveScene() override;
    IKIVUAddOnDoc* GetActiveAddOnDoc() override;
    IKIVUAddOnDoc* GetFirstAddOnDoc() override;
    IKIVUAddOnDoc* GetLastAddOnDoc() override;
    IKIVUDoc* GetFirstDoc() override;
    IKIVUDoc* GetLastDoc() override;
    IKIVUDoc* OpenFile(const char* path) override;
    void ActivateDoc(IKIVUDoc* document) override;
    BOOL SendCommand(UINT id) override;
    BOOL SetProgress(int mode, int range, int step) override;
    BOOL SetStatusText(const CString& text, int pane) override { return SetStatusText(text.GetString(), pane); }
    BOOL SetStatusText(const char* text, int pane) override;
    void SetMessageIcon(int code) override;
    int SetMessage(const CString& text, int unused) override { return SetMessage(text.GetString(), unused); }
    int SetMessage(const char* text, int unused) override;

    // Closes the document and its window.
    void CloseDoc(CKIVUDoc* doc);
    CKIVUDoc* ActiveDoc() const;
    CKIVUView* ActiveView() const;
    QMainWindow* MainWindow() const;
    CMainFrame* Frame() const { return m_main.get(); }
    IKIVUAddOn* AddOn() const { return m_addOn; }
    const std::string& LastMessage() const { return m_lastMessage; }
    std::size_t DocCount() const { return m_docs.size(); }
    CKIVUData& Data() { return m_data; }
    // Whether the add-on leaves the command enabled (host commands are always enabled).
    bool IsEnabled(UINT id);
    // The host's message box: a modal dialog with the buttons and icon of the type; the answer
    // (IDOK, IDCANCEL, IDYES, IDNO).
    static int ShowMessageBox(const char* text, UINT type);
    // Enabled and check state of a command for menus and tool bars.
    KivuCommandState CommandState(UINT id);
    // The recent-file list, most recent first (at most 4 paths, kept in the configuration folder).
    const std::vector<std::string>& RecentFiles() const { return m_recent; }
    // The maker's web page that command 32961 opens, and what opens it (the desktop's browser unless
    // replaced).
    static const char* WebPageAddress();
    static std::function<void(const char*)>& WebPageOpener();
    // How many times the window painted again while documents were being opened.
    int OpeningPaints() const { return m_openingPaints; }

private:
    void UpdateCaption();
    void OnFileOpen();
    bool HostCommand(UINT id);
    // Handles the pending events but user input (paints above all) while a document opens.
    void PaintWhileOpening();
    void LoadRecentFiles();
    void SaveRecentFiles() const;
    // Puts the path first in the recent-file list (once), or takes it out.
    void AddRecentFile(const std::string& path);
    void RemoveRecentFile(const std::string& path);
    void OpenRecentFile(std::size_t index);

    CKIVUData m_data;
    std::unique_ptr<CWinApp> m_winApp;
    std::unique_ptr<CMainFrame> m_main;
    std::vector<std::unique_ptr<CKIVUDoc>> m_docs;
    CKIVUDoc* m_forcedActive = nullptr;
    CKIVUDoc* m_opening = nullptr;  // the document being read, if any
    int m_openingPaints = 0;
    std::vector<std::string> m_recent;
    IKIVUAddOn* m_addOn = nullptr;
    void* m_library = nullptr;
    std::string m_loadError;
    std::string m_lastMessage;
    AfxMessageBoxHook m_previousMessageBox = nullptr;
};
