// Outline shapes of profile-sheet faces: circles, rectangles, irregular outlines, and no shape for
// faces that are not planar or not there.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>
#include <memory>
#include <string>

#include "FeatureModelFixtures.h"
#include "OcctPocketParts.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "../MIL/para/MDL/MilFixtures.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "parameterizers/QVOutlineShape.h"
#include "featuremodel/CMfgShape.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"

namespace {

using miltest::Line;

// The face of a one-face sheet copied from the face, as profile sheets are.
int SheetOf(int face) { return CreateFaceSheetBody(QVFace(face)).GetFirstFace().GetTag(); }

// The cap belongs to a solid, so it is copied out first: the test then sees a body of one face, as
// it would with a real profile sheet.
int CapSheet(const miltest::Prism& prism) { return SheetOf(prism.cap0); }

// Picks the flat end of a cylinder of radius 2.5 by its plane normal, which is taken to have
// length near 1 on a plane and near 0 on the curved side, so 0.5 separates the two. Either end
// will do, since both are discs of radius 2.5. A result of 0 means that no flat face was found,
// and the caller's check for face 0 then stops the test.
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

// The counterpart of DiscSheet with the comparison turned round: a normal shorter than 0.5 marks
// the curved side, which has no plane and so should give no shape.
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
    // Guards the case that uses this face. If the cap were the first face of the body, classifying
    // the first face by mistake would give the same 6 by 4 answer and the case would prove
    // nothing.
    EXPECT_NE(fmtest::FacesOf(prism.body)[0], prism.cap0);
    return prism.cap0;
}

}  // namespace

TEST(CreateMfgShapeFromFace, ClassifiesTheSimpleOutlines) {
    fmtest::StartKernel();
    struct Case {
        const char* name;
        // A function rather than a tag, so that each part is built inside the loop, under the
        // trace that carries the name of its case.
        std::function<int()> face;
        int kind;  // 0: no shape made
        std::function<void(const CMfgShape&)> check;
    } cases[] = {
        {"rectangle: the longer side is the length",
         [] { return CapSheet(miltest::MakePrism({Line(0, 0), Line(4, 0), Line(4, 6), Line(0, 6)}, 2, true)); }, 1,
         [](const CMfgShape& s) {
             // The outline runs 4 along its first side and 6 along the second, so a length taken
             // from the first edge would come out as 4 and fail here.
             const auto& r = static_cast<const CMfgRectangleShape&>(s);
             EXPECT_NEAR(r.GetLength(), 6.0, 1e-9);
             EXPECT_NEAR(r.GetWidth(), 4.0, 1e-9);
             EXPECT_EQ(r.GetMinCornerRadius(), 0.0);
             EXPECT_EQ(r.GetRadius1(), 0.0);
         }},
        {"a side split in two is still one side",
         [] {
             // The extra corner at (2, 0) cuts the side from 0 to 4 into two collinear edges of 2,
             // which makes five edges in all. The width must still be 4, and an unmerged outline
             // must not turn into another kind.
             return CapSheet(miltest::MakePrism({Line(0, 0), Line(2, 0), Line(4, 0), Line(4, 6), Line(0, 6)}, 2, true));
         },
         1, [](const CMfgShape& s) { EXPECT_NEAR(static_cast<const CMfgRectangleShape&>(s).GetWidth(), 4.0, 1e-9); }},
        {"disc", DiscSheet, 2,
         [](const CMfgShape& s) { EXPECT_NEAR(static_cast<const CMfgCircleShape&>(s).GetRadius(), 2.5, 1e-9); }},
        {"L outline: irregular with its bounds", [] { return CapSheet(miltest::MakeLBlock()); }, 6,
         [](const CMfgShape& s) {
             // Both arms of the L reach 10, so the bounds are 10 by 10 although the outline does
             // not fill that box. A channel width of exactly 0 shows that none was set.
             const auto& r = static_cast<const CMfgIrregularShape&>(s);
             EXPECT_NEAR(r.GetBoundLength(), 10.0, 1e-6);
             EXPECT_NEAR(r.GetBoundWidth(), 10.0, 1e-6);
             EXPECT_EQ(r.GetChannelWidth(), 0.0);
         }},
        {"one rounded corner: a rectangle with a sharp minimum and the arc's radius first",
         [] { return CapSheet(miltest::MakeFilletedBlock()); }, 1,
         [](const CMfgShape& s) {
             // Three corners are sharp and count as radius 0, so the minimum over the four corners
             // is 0, while the single arc of radius 2 lands in the first radius.
             const auto& r = static_cast<const CMfgRectangleShape&>(s);
             EXPECT_EQ(r.GetMinCornerRadius(), 0.0);
             EXPECT_NEAR(r.GetRadius1(), 2.0, 1e-9);
         }},
        {"curved face: no shape", CylinderSideSheet, 0, nullptr},
        {"a face of a solid: that face, not the body's first", SolidCap, 1,
         [](const CMfgShape& s) {
             // The solid's first face is a 4 by 2 side, so picking that one would give length 4
             // and width 2 instead of 6 and 4.
             EXPECT_NEAR(static_cast<const CMfgRectangleShape&>(s).GetLength(), 6.0, 1e-9);
             EXPECT_NEAR(static_cast<const CMfgRectangleShape&>(s).GetWidth(), 4.0, 1e-9);
         }},
    };
    CMfgMillingFeatureParameterizer parameterizer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int face = c.face();
        ASSERT_NE(face, 0);
        // Taken before the call so that the face count can be compared afterwards. For the case
        // with a solid this is the whole solid, for the others the one-face sheet.
        const QVBody body = GetBodyOfFace(QVFace(face));
        const int faces = body.GetNumFaces();
        CMfgShape* shape = nullptr;
        parameterizer.CreateMfgShapeFromFace(QVFace(face), shape);
        // The caller owns the shape that was made. Wrapping it at once frees it even when a later
        // assertion leaves the test early, and a null pointer is fine here.
        std::unique_ptr<CMfgShape> owned(shape);
        EXPECT_EQ(body.GetNumFaces(), faces);
        // A curved face must leave the pointer null, and there is then nothing to check; the
        // case's check is null too and must not be called.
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
    // Points at an object on the stack, so it must not go into a unique_ptr like the shapes above.
    // Starting from a non-null pointer separates "left alone" from "set to null", which the
    // curved-face case cannot do because its pointer starts out null.
    CMfgShape* kept = &earlier;
    parameterizer.CreateMfgShapeFromFace(QVFace(), kept);
    EXPECT_EQ(kept, &earlier);
}

TEST(CreateMfgShapeFromFace, EachNamedOutlineFillsItsShapeClass) {
    using miltest::Arc;
    struct Case {
        const char* what;
        std::vector<miltest::ProfileSpan> profile;
        int kind;
        std::function<void(const CMfgShape&)> check;
    } cases[] = {
        {"rounded rectangle: the corner and the four radii",
         {Line(5, 0), Arc(95, 0, 95, 5, true), Line(100, 5), Arc(100, 35, 95, 35, true), Line(95, 40),
          Arc(5, 40, 5, 35, true), Line(0, 35), Arc(0, 5, 5, 5, true)},
         1,
         [](const CMfgShape& s) {
             // The outline spans 0 to 100 and 0 to 40, and each arc has its centre 5 in from both
             // sides. With no sharp corner left, the minimum is 5 and not 0 as with a single
             // rounded corner.
             const auto& r = static_cast<const CMfgRectangleShape&>(s);
             EXPECT_NEAR(r.GetLength(), 100.0, 1e-6);
             EXPECT_NEAR(r.GetWidth(), 40.0, 1e-6);
             EXPECT_NEAR(r.GetMinCornerRadius(), 5.0, 1e-6);
             for (double radius : {r.GetRadius1(), r.GetRadius2(), r.GetRadius3(), r.GetRadius4()})
                 EXPECT_NEAR(radius, 5.0, 1e-6);
         }},
        {"obround: sizes, long axis and centroid",
         {Line(0, 0), Arc(60, 0, 60, 10, true), Line(60, 20), Arc(0, 20, 0, 10, true)}, 3,
         [](const CMfgShape& s) {
             // Two lines of 60 lie 20 apart and are closed by half circles of radius 10, so the
             // length is 60 + 2 * 10 = 80 and the width 20.
             const auto& o = static_cast<const CMfgObroundShape&>(s);
             EXPECT_NEAR(o.GetLength(), 80.0, 1e-6);
             EXPECT_NEAR(o.GetWidth(), 20.0, 1e-6);
             EXPECT_NEAR(o.GetCornerRadius(), 10.0, 1e-6);
             double d[3], c[3];
             o.GetLengthDirection(d);
             o.GetCentroid(c);
             // The long axis may point either way along x, so only its size is compared.
             EXPECT_NEAR(std::fabs(d[0]), 1.0, 1e-9);
             EXPECT_NEAR(c[0], 30.0, 1e-6);
             // The second coordinate of the profile is z in the model, so the centre (30, 10) of
             // the outline is read from c[0] and c[2].
             EXPECT_NEAR(c[2], 10.0, 1e-6);
         }},
        {"tee: widths, depths and offset in their places",
         {Line(10, 0), Line(20, 0), Line(20, 20), Line(30, 20), Line(30, 30), Line(0, 30), Line(0, 20), Line(10, 20)},
         4,
         [](const CMfgShape& s) {
             // The stem runs from 10 to 20 across and from 0 to 20 up, giving width 10 and depth
             // 20. The bar runs from 0 to 30 across and from 20 to 30 up, giving width 30 and
             // depth 10. The bar overhangs the stem by 10 on both sides, which is the offset
             // expected.
             const auto& t = static_cast<const CMfgTeeShape&>(s);
             EXPECT_NEAR(t.GetWidth(), 10.0, 1e-6);
             EXPECT_NEAR(t.GetCrossBarWidth(), 30.0, 1e-6);
             EXPECT_NEAR(t.GetDepth(), 20.0, 1e-6);
             EXPECT_NEAR(t.GetCrossBarDepth(), 10.0, 1e-6);
             EXPECT_NEAR(t.GetOffset(), 10.0, 1e-6);
             EXPECT_EQ(t.GetRadius1(), 0.0);
         }},
        {"U: width, height and both angles",
         {Line(0, 0), Line(40, 0), Line(30, 20), Line(10, 20)}, 5,
         [](const CMfgShape& s) {
             // The parallel sides are 40 and 20 long and 20 apart, and the width expected is that
             // of the shorter one. Each slanted side moves 10 across over a height of 20, so both
             // angles are atan2(20, 10), about 1.107 radians.
             const auto& u = static_cast<const CMfgUShape&>(s);
             EXPECT_NEAR(u.GetWidth(), 20.0, 1e-6);
             EXPECT_NEAR(u.GetHeight(), 20.0, 1e-6);
             EXPECT_NEAR(u.GetAngle1(), std::atan2(2.0, 1.0), 1e-6);
             EXPECT_NEAR(u.GetAngle2(), std::atan2(2.0, 1.0), 1e-6);
         }},
    };
    CMfgMillingFeatureParameterizer parameterizer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMfgShape* shape = nullptr;
        parameterizer.CreateMfgShapeFromFace(QVFace(SheetOf(miltest::MakePrism(c.profile, 2.0, true).cap0)), shape);
        std::unique_ptr<CMfgShape> owned(shape);
        ASSERT_NE(shape, nullptr);
        // Must stop the test on a mismatch: the check casts the shape statically to the class that
        // belongs to this kind.
        ASSERT_EQ(shape->GetKind(), c.kind);
        c.check(*shape);
    }
}


namespace {

// The outline shape of the face as the merged copy of its sheet gives it: the sheet copied, its
// redundant topology merged, the copy's face classified.
QVOutlineShape* ClassifyMergedCopy(int face) {
    // Works on a copy because merging changes the body, and the test goes on to use the original
    // sheet.
    const QVBody copy = GetBodyOfFace(QVFace(face)).Copy();
    if (copy.IsNull()) return nullptr;
    RemoveBodyRedundantTopology(copy);
    // Read after the merge, so the tag is that of the face as the merged copy now has it.
    const int tag = copy.GetFirstFace().GetTag();
    QVOutlineShape* outline = nullptr;
    ClassifyFaceOutline(&tag, outline);
    // The copy is no longer needed once the outline has been made. The outline outlives it and
    // passes to the caller, who has to delete it; it is null if the classifier made none.
    QVBody(copy).DeleteBody();
    return outline;
}

// The kind and the dimensions a shape takes from the classifier's parameters, in their order.
std::vector<double> ShapeValues(const CMfgShape& s) {
    // The position of a value in the result is the index of the classifier parameter it is
    // compared with, so the order inside each case must not change. Kinds without a case give an
    // empty list, which leaves only the kind to be compared.
    switch (s.GetKind()) {
        case 1: {
            const auto& r = static_cast<const CMfgRectangleShape&>(s);
            return {r.GetLength(), r.GetWidth(), r.GetMinCornerRadius(), r.GetRadius1(),
                    r.GetRadius2(), r.GetRadius3(), r.GetRadius4()};
        }
        case 2: return {static_cast<const CMfgCircleShape&>(s).GetRadius()};
        case 3: {
            const auto& o = static_cast<const CMfgObroundShape&>(s);
            return {o.GetLength(), o.GetWidth(), o.GetCornerRadius()};
        }
        case 6: {
            const auto& i = static_cast<const CMfgIrregularShape&>(s);
            return {i.GetBoundLength(), i.GetBoundWidth(), i.GetMinCornerRadius()};
        }
        default: return {};
    }
}

// Maps the classifier's name to the number GetKind uses, for the kinds ShapeValues can read. A
// null name or any other name gives 0, which does not match a shape of one of those kinds.
int KindOfName(const char* name) {
    const std::string n = name ? name : "";
    return n == "RECTANGLE" ? 1 : n == "CIRCLE" ? 2 : n == "OBROUND" ? 3 : n == "IRREGULAR" ? 6 : 0;
}

}  // namespace

// A sheet whose edges meet at corners, or tangent where a line meets an arc or where two free-form
// edges meet, has nothing to merge and is classified as it stands; one with two edges on one line
// or one circle is merged first. Either way the shape is the merged copy's, on the analytic outline
// and on its NURBS copy (whose edges are all free-form), and the sheet stays as it was.
TEST(CreateMfgShapeFromFace, GivesTheShapeOfTheMergedSheet) {
    using paramtest::ArcTo;
    using paramtest::To;
    // About 3.536, the offset along each axis of a point at 45 degrees on a circle of radius 5.
    // The point (95 + h, 5 - h) therefore lies on the corner circle around (95, 5) and halves its
    // quarter arc; off that circle the two arcs would not be mergeable.
    const double h = 5.0 * std::sqrt(0.5);
    struct Case {
        const char* what;
        std::vector<paramtest::OutlineCorner> outline;
        int kind;  // on the analytic outline
    } cases[] = {
        {"sharp corners", {To(0, 0), To(30, 0), To(30, 20), To(0, 20)}, 1},
        {"a side split in two", {To(0, 0), To(12, 0), To(30, 0), To(30, 20), To(0, 20)}, 1},
        {"lines meeting arcs tangent",
         {To(95, 0), ArcTo(100, 5, 95, 5, true), To(100, 35), ArcTo(95, 40, 95, 35, true), To(5, 40),
          ArcTo(0, 35, 5, 35, true), To(0, 5), ArcTo(5, 0, 5, 5, true)},
         1},
        {"a corner arc split in two on its circle",
         {To(95, 0), ArcTo(95 + h, 5 - h, 95, 5, true), ArcTo(100, 5, 95, 5, true), To(100, 35),
          ArcTo(95, 40, 95, 35, true), To(5, 40), ArcTo(0, 35, 5, 35, true), To(0, 5), ArcTo(5, 0, 5, 5, true)},
         1},
        {"obround with one end split in two arcs",
         {To(25, 0), ArcTo(30, 5, 25, 5, true), ArcTo(25, 10, 25, 5, true), To(5, 10), ArcTo(5, 0, 5, 5, true)}, 3},
        {"L with one rounded corner",
         {To(17, 0), ArcTo(20, 3, 17, 3, true), To(20, 10), To(10, 10), To(10, 20), To(0, 20), To(0, 0)}, 6},
    };
    CMfgMillingFeatureParameterizer parameterizer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(nurbs ? "NURBS copy" : "analytic");
            const int top = paramtest::MakeOutlinePrismTop(c.outline, nurbs);
            ASSERT_NE(top, 0);
            // Copied out of the prism, so the edges counted below are only those of this outline.
            const int face = SheetOf(top);
            const QVBody sheet = GetBodyOfFace(QVFace(face));
            QVTagList before;
            // The count shows whether the call altered the sheet. The side split in two starts
            // with five edges and must still have five, although its merged copy has four.
            sheet.GetAllEdges(before);
            CMfgShape* shape = nullptr;
            parameterizer.CreateMfgShapeFromFace(QVFace(face), shape);
            std::unique_ptr<CMfgShape> owned(shape);
            QVTagList after;
            sheet.GetAllEdges(after);
            EXPECT_EQ(after.num_entry(), before.num_entry());
            // Built from the sheet after the call and after the second count, so making the
            // reference cannot disturb what is being counted.
            std::unique_ptr<QVOutlineShape> reference(ClassifyMergedCopy(face));
            ASSERT_NE(reference, nullptr);
            ASSERT_NE(shape, nullptr);
            // The listed kind is tied to lines and arcs. For the NURBS copy the merged reference
            // alone decides which kind is right.
            if (!nurbs) {
                EXPECT_EQ(shape->GetKind(), c.kind);
            }
            // Has to hold before any values are compared, because the meaning of each parameter
            // depends on the kind.
            ASSERT_EQ(shape->GetKind(), KindOfName(reference->GetName()));
            const std::vector<double> values = ShapeValues(*shape);
            // Keeps the loop below within the reference's parameters: a rectangle reads seven of
            // them, an obround or an irregular outline three.
            ASSERT_LE(static_cast<int>(values.size()), reference->GetParameterCount());
            // The values are compared exactly, without a tolerance: skipping the merge must not
            // change even the last digit of a dimension.
            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_EQ(values[i], reference->GetParameter(static_cast<int>(i))->GetValue()) << i;
        }
    }
}
