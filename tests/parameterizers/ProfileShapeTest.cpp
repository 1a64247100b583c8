// Outline shapes of profile-sheet faces: circles, rectangles, irregular outlines, and no shape for
// faces that are not planar or not there.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "FeatureModelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "../MIL/para/MDL/MilFixtures.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "featuremodel/CMfgShape.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"

namespace {

using miltest::Line;

// The face of a one-face sheet copied from the face, as profile sheets are.
int SheetOf(int face) { return CreateFaceSheetBody(QVFace(face)).GetFirstFace().GetTag(); }

int CapSheet(const miltest::Prism& prism) { return SheetOf(prism.cap0); }

int DiscSheet() {
    fmtest::StartKernel();
    const PK_AXIS2_sf_t frame = fmtest::ZFrame();
    PK_BODY_t cylinder = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_cyl(2.5, 3.0, &frame, &cylinder), PK_ERROR_no_errors);
    for (int i = 0; i < fmtest::FacesOf(cylinder).GetCount(); ++i) {
        const int face = fmtest::FacesOf(cylinder)[i];
        if (QVFace(face).GetPlaneNormal().len() > 0.5) return SheetOf(face);
    }
    return 0;
}

int CylinderSideSheet() {
    fmtest::StartKernel();
    const PK_AXIS2_sf_t frame = fmtest::ZFrame();
    PK_BODY_t cylinder = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_cyl(2.5, 3.0, &frame, &cylinder), PK_ERROR_no_errors);
    for (int i = 0; i < fmtest::FacesOf(cylinder).GetCount(); ++i) {
        const int face = fmtest::FacesOf(cylinder)[i];
        if (QVFace(face).GetPlaneNormal().len() < 0.5) return SheetOf(face);
    }
    return 0;
}

// The 4 x 6 cap of a solid prism, which is not the solid's first face (a 4 x 2 side is).
int SolidCap() {
    const miltest::Prism prism = miltest::MakePrism({Line(0, 0), Line(4, 0), Line(4, 6), Line(0, 6)}, 2, true);
    EXPECT_NE(fmtest::FacesOf(prism.body)[0], prism.cap0);
    return prism.cap0;
}

}  // namespace

TEST(CreateMfgShapeFromFace, ClassifiesTheSimpleOutlines) {
    fmtest::StartKernel();
    struct Case {
        const char* name;
        std::function<int()> face;
        int kind;  // 0: no shape made
        std::function<void(const CMfgShape&)> check;
    } cases[] = {
        {"rectangle: the longer side is the length",
         [] { return CapSheet(miltest::MakePrism({Line(0, 0), Line(4, 0), Line(4, 6), Line(0, 6)}, 2, true)); }, 1,
         [](const CMfgShape& s) {
             const auto& r = static_cast<const CMfgRectangleShape&>(s);
             EXPECT_NEAR(r.GetLength(), 6.0, 1e-9);
             EXPECT_NEAR(r.GetWidth(), 4.0, 1e-9);
             EXPECT_EQ(r.GetMinCornerRadius(), 0.0);
             EXPECT_EQ(r.GetRadius1(), 0.0);
         }},
        {"a side split in two is still one side",
         [] {
             return CapSheet(miltest::MakePrism({Line(0, 0), Line(2, 0), Line(4, 0), Line(4, 6), Line(0, 6)}, 2, true));
         },
         1, [](const CMfgShape& s) { EXPECT_NEAR(static_cast<const CMfgRectangleShape&>(s).GetWidth(), 4.0, 1e-9); }},
        {"disc", DiscSheet, 2,
         [](const CMfgShape& s) { EXPECT_NEAR(static_cast<const CMfgCircleShape&>(s).GetRadius(), 2.5, 1e-9); }},
        {"L outline: irregular with its bounds", [] { return CapSheet(miltest::MakeLBlock()); }, 6,
         [](const CMfgShape& s) {
             const auto& r = static_cast<const CMfgIrregularShape&>(s);
             EXPECT_NEAR(r.GetBoundLength(), 10.0, 1e-6);
             EXPECT_NEAR(r.GetBoundWidth(), 10.0, 1e-6);
             EXPECT_EQ(r.GetChannelWidth(), 0.0);
         }},
        {"one rounded corner: a rectangle with a sharp minimum and the arc's radius first",
         [] { return CapSheet(miltest::MakeFilletedBlock()); }, 1,
         [](const CMfgShape& s) {
             const auto& r = static_cast<const CMfgRectangleShape&>(s);
             EXPECT_EQ(r.GetMinCornerRadius(), 0.0);
             EXPECT_NEAR(r.GetRadius1(), 2.0, 1e-9);
         }},
        {"curved face: no shape", CylinderSideSheet, 0, nullptr},
        {"a face of a solid: that face, not the body's first", SolidCap, 1,
         [](const CMfgShape& s) {
             EXPECT_NEAR(static_cast<const CMfgRectangleShape&>(s).GetLength(), 6.0, 1e-9);
             EXPECT_NEAR(static_cast<const CMfgRectangleShape&>(s).GetWidth(), 4.0, 1e-9);
         }},
    };
    CMfgMillingFeatureParameterizer parameterizer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int face = c.face();
        ASSERT_NE(face, 0);
        const QVBody body = GetBodyOfFace(QVFace(face));
        const int faces = body.GetNumFaces();
        CMfgShape* shape = nullptr;
        parameterizer.CreateMfgShapeFromFace(QVFace(face), shape);
        std::unique_ptr<CMfgShape> owned(shape);
        EXPECT_EQ(body.GetNumFaces(), faces);
        if (c.kind == 0) {
            EXPECT_EQ(shape, nullptr);
            continue;
        }
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->GetKind(), c.kind);
        c.check(*shape);
    }

    // A face that is not there leaves the caller's pointer alone.
    CMfgCircleShape earlier(1.0);
    CMfgShape* kept = &earlier;
    parameterizer.CreateMfgShapeFromFace(QVFace(), kept);
    EXPECT_EQ(kept, &earlier);
}
