// The add-on's application object made directly (not loaded), over the test host, with the
// add-on's resources registered under a module handle of the test. The recognition library is
// started first, as KivuClientInit does before it makes the application object: every run of a test
// runs the recognizers the add-on runs, whichever tests ran before it in the same process.
#pragma once

#include <gtest/gtest.h>

#include "TestHost.h"
#include "addon/CYMApp.h"
#include "addon/YMResources.h"
#include "library/RecognitionLibrary.h"

namespace kivu::test {

inline HINSTANCE ModuleTestHandle() {
    static HINSTANCE__ module;
    static bool registered = [] {
        ym::RegisterAddOnResources(&module);
        return true;
    }();
    (void)registered;
    return &module;
}

class AddOnModule : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        StartRecognitionLibrary();
        AfxSetResourceHandle(ModuleTestHandle());
        app = new CYMApp(&host, ModuleTestHandle());
        SetYMApp(app);
        app->SetTitle("Corvane (Parasolid)");
        host.m_addOn = app;
        TakeMessageBoxes();
    }
    void TearDown() override {
        SetModalAnswer(nullptr);
        host.Unload();
        SetYMApp(nullptr);
        delete app;
    }
    TestHost host;
    CYMApp* app = nullptr;
};

} // namespace kivu::test
