// The add-on's application object made directly (not loaded), over the test host, with the
// add-on's resources registered under a module handle of the test.
#pragma once

#include <gtest/gtest.h>

#include "TestHost.h"
#include "addon/CYMApp.h"
#include "addon/YMResources.h"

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
