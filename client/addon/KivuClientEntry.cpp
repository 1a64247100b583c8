// The entry of the KivuClient library: its module handle, the class library's extension-module
// registration made when the library is loaded and undone when it is unloaded, and the two exports
// the host looks up by name.
#include <new>

#include "addon/CYMApp.h"
#include "addon/YMResources.h"
#include "afx/afxwin.h"
#include "library/RecognitionLibrary.h"

namespace {
HINSTANCE__ g_kivuClientModule;
AFX_EXTENSION_MODULE g_kivuClientExtension;
CDynLinkLibrary* g_kivuClientLink = nullptr;

// Load and unload of the library.
struct KivuClientLifetime {
    KivuClientLifetime() {
        if (!AfxInitExtensionModule(g_kivuClientExtension, &g_kivuClientModule))
            return;
        ym::RegisterAddOnResources(&g_kivuClientModule);
        g_kivuClientLink = new CDynLinkLibrary(g_kivuClientExtension);
    }
    ~KivuClientLifetime() {
        AfxTermExtensionModule(g_kivuClientExtension, FALSE);
        g_kivuClientLink = nullptr;
    }
};
KivuClientLifetime g_kivuClientLifetime;

// Deletes the application object when the library is unloaded. It is made after the first
// application object, so it goes before the kernel's own statics that the object's destructor
// still uses (statics end in the reverse order of their making).
struct KivuClientAppReaper {
    ~KivuClientAppReaper() {
        delete GetYMApp();
        SetYMApp(nullptr);
    }
};
} // namespace

extern "C" __attribute__((visibility("default"))) IKIVUAddOn* KivuClientInit(IKIVUApp* host, int) {
    // The recognition library starts as it does for the recognition command.
    StartRecognitionLibrary();
    CYMApp* app = new (std::nothrow) CYMApp(host, &g_kivuClientModule);
    if (!app)
        return nullptr;
    delete GetYMApp();
    SetYMApp(app);
    static KivuClientAppReaper reaper;
    app->SetTitle(CString(YMProductName()) + " (Parasolid)");
    return app;
}

extern "C" __attribute__((visibility("default"))) HINSTANCE GetClientHandle() {
    return &g_kivuClientModule;
}
