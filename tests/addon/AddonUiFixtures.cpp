/*
 * Sets up what the add-on's dialog tests share: one process-wide Qt application, the resource
 * module, a message box recorder and a host that poses as the running program. The set-up
 * functions keep their once-only work in function statics, so tests may call them repeatedly.
 * TestFaces starts the kernel itself before it builds bodies; UiHost and MessageBoxes install
 * themselves on construction and withdraw on destruction.
 */
#include "AddonUiFixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <cstdlib>

#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "addon/CYMDialogResources.h"
#include "geometry/QVBox.h"
#include "modelutil/FaceSurfaceParams.h"

namespace uitest {

namespace {

HINSTANCE__ g_addonUiModule;

bool NormalIs(int face, double x, double y, double z) {
    const QVUnitVector n = QVFace(face).GetPlaneNormal();
    return std::fabs(n.x() - x) < 1e-9 && std::fabs(n.y() - y) < 1e-9 && std::fabs(n.z() - z) < 1e-9;
}

// 0 stands for no match, which TestFaces then reports as a failed expectation.
int FirstFace(const std::vector<int>& faces, bool (*test)(int)) {
    for (int face : faces)
        if (test(face)) return face;
    return 0;
}

}  // namespace

void EnsureApplication() {
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "test_addon";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Qt chooses its platform when the application is constructed, so the variable has to be
        // set first.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    (void)app;
}

void EnsureResources() {
    static bool registered = [] {
        CYMRegisterDialogResources(&g_addonUiModule);
        return true;
    }();
    (void)registered;
    // Outside the once-only block: each call makes the module current again.
    AfxSetResourceHandle(&g_addonUiModule);
}

MessageBoxes* g_recorder = nullptr;

MessageBoxes::MessageBoxes() : m_previous(AfxSetMessageBoxHook(Record)) { g_recorder = this; }

MessageBoxes::~MessageBoxes() {
    AfxSetMessageBoxHook(m_previous);
    g_recorder = nullptr;
}

int MessageBoxes::Record(const char* text, UINT) {
    if (g_recorder) g_recorder->m_texts.push_back(text ? text : "");
    return IDOK;
}

const Faces& TestFaces() {
    static Faces faces = [] {
        miltest::StartKernel();
        Faces f{};
        const miltest::Prism block = miltest::MakeBlockPrism();
        f.top = FirstFace(block.sides, [](int face) { return NormalIs(face, 0, 0, 1); });
        f.side = FirstFace(block.sides, [](int face) { return NormalIs(face, 1, 0, 0); });
        const miltest::Prism filleted = miltest::MakeFilletedBlock();
        f.cylinder = FirstFace(filleted.sides, [](int face) {
            // A failed query also counts as no match, so an error is never taken for a curved
            // face.
            const MILResult<int> planar = IsPlanarFace(QVFace(face));
            return planar.GetStatus() == 0 && planar.GetValue() == 0;
        });
        // A U of three planes opening towards +x, run clockwise: the normals point into the U.
        const miltest::Prism sheet = miltest::MakePrism(
            {miltest::Line(10, 0), miltest::Line(0, 0), miltest::Line(0, 10), miltest::Line(10, 10)}, 4, false);
        f.inverted = FirstFace(sheet.sides, [](int face) {
            const QVBox box = QVFace(face).GetBox();
            return NormalIs(face, 0, 0, 1) && std::fabs(box.mid().z()) < 1e-9;
        });
        return f;
    }();
    EXPECT_NE(faces.top, 0);
    EXPECT_NE(faces.side, 0);
    EXPECT_NE(faces.cylinder, 0);
    EXPECT_NE(faces.inverted, 0);
    return faces;
}

void Tags(CUIntArray& array, std::initializer_list<int> tags) {
    for (int tag : tags) array.Add(static_cast<UINT>(tag));
}

}  // namespace uitest

#include "addon/CYMHostAccess.h"

namespace uitest {

// Members are built before the constructor body runs, so the comma expression creates the
// application before m_doc.
UiHost::UiHost() : m_doc((EnsureApplication(), std::string("/parts/test.x_t"))) {
    EnsureApplication();
    CYMSetHostApp(this);
}

UiHost::~UiHost() { CYMSetHostApp(nullptr); }

void UiHost::Select(std::initializer_list<IKIVUEnt*> entities) {
    m_doc.m_view.m_selection.clear();
    for (IKIVUEnt* entity : entities) m_doc.m_view.m_selection.push_back(entity);
}

}  // namespace uitest
