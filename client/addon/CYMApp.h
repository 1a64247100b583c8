// The add-on's application object behind IKIVUAddOn: title, file filter, menus and tool bar from
// the add-on's resources, the kernel session object of the file-open preview, the help commands,
// and the routing of commands to the active document before its own map.
#pragma once

#include "afx/afxcmn.h"
#include "afx/afxwin.h"
#include "interfaces/IKIVUAddOn.h"

class IKIVUApp;
class IKIVUInterface;
class CMfgRecognitionOptions;
class CYMModelDoc;
class CYMDoc;

class CYMApp : public IKIVUAddOn {
public:
    CYMApp(IKIVUApp* host, HINSTANCE module);
    ~CYMApp() override;
    CYMApp(const CYMApp&) = delete;
    CYMApp& operator=(const CYMApp&) = delete;

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    CString& GetFileFilter(CString& filter) override;
    BOOL SetTitle(CString title) override;
    CString GetAddOnTitle() override;
    HMENU GetMainMenu() override;
    HMENU GetChildMenu() override;
    BOOL LoadToolBar(CToolBar* toolBar) override;
    IKIVUAddOnDoc* CreateAddOnDoc() override;
    BOOL DrawPreview(const char* path, CDC* device, const RECT* rect, int limitMB) override;
    BOOL ShowAbout() override;

    IKIVUApp* GetHost() const { return m_pHost; }
    HINSTANCE GetModuleHandle() const { return m_hModule; }

    // The options of the last part document destroyed, handed to the next one made.
    CMfgRecognitionOptions* GetCarryOverOptions() const { return m_pCarryOver; }
    // Takes ownership of the record; the one before is freed.
    void SetCarryOverOptions(CMfgRecognitionOptions* options);

    // The size message of the last refused preview (drawn into the preview area by the host).
    const CString& GetLastPreviewText() const { return m_lastPreviewText; }

    void OnAppAbout();
    void OnHelpTopics();
    void OnUserGuide();
    // The host's close command waits while a recognition run is inside the library.
    void OnUpdateFileClose(CCmdUI* ui);

    // The path for the help: cut at the last backslash or slash after the first character.
    static CString HelpFolderOf(const CString& path);

protected:
    DECLARE_MESSAGE_MAP()

private:
    void InitHelpAndStartDirectory();
    void SetSchemaVariable();
    HMENU LoadAddOnMenu(UINT id);

    IKIVUApp* m_pHost;
    HINSTANCE m_hModule;
    IKIVUInterface* m_pKernel = nullptr;
    CString m_title;
    CMfgRecognitionOptions* m_pCarryOver = nullptr;
    CString m_lastPreviewText;
};

// The one application object of the library (null before KivuClientInit).
CYMApp* GetYMApp();
void SetYMApp(CYMApp* app);
IKIVUApp* GetHostApp();
// The active host document's add-on document and its active part; null when there is none.
CYMModelDoc* GetActiveModelDoc();
CYMDoc* GetActivePart();
CYMDoc* GetBlankPart();
// The product's name.
inline const char* YMProductName() {
    return "Corvane";
}
