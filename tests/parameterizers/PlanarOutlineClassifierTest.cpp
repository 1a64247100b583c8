// The planar outline classifier on the caps of small prisms: each named shape with its
// parameters, the outlines that fall through to "IRREGULAR", and the face tag 0.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "ParameterizerFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVOutlineShape.h"
#include "pk/api/pk.h"

namespace {

using miltest::Arc;
using miltest::Line;

// Keyed by parameter name, so the checks do not depend on the order in which a shape stores its
// parameters. If a name came twice, the later value would win.
std::map<std::string, double> OutlineValues(const QVOutlineShape& shape) {
    std::map<std::string, double> values;
    for (int i = 0; i < shape.GetParameterCount(); ++i)
        values[shape.GetParameter(i)->GetName()] = shape.GetParameter(i)->GetValue();
    return values;
}

}  // namespace

// Each case gives a face, the expected shape name and the parameters to compare. Parameters not
// listed are not checked, so an empty map tests the name alone. The trapezoid's sides rise 20 over
// a run of 10, hence the angle atan2(2, 1), and its WIDTH of 20 is the shorter parallel side, from
// x = 10 to 30. The parallelogram has the same slopes, but both lean the same way, and it must not
// pass as a U.
TEST(ClassifyFaceOutline, NamesEachOutlineWithItsParameters) {
    struct Case {
        const char* what;
        // A function rather than a tag, so the solid is built when its case runs and a failure is
        // reported under that case's trace.
        std::function<int()> face;
        const char* name;
        std::map<std::string, double> expected;
    } cases[] = {
        {"sharp square", [] { return paramtest::PrismCap({Line(0, 0), Line(10, 0), Line(10, 10), Line(0, 10)}); },
         "RECTANGLE",
         {{"LENGTH", 10}, {"WIDTH", 10}, {"CORNER", 0}, {"FIRST_RADIUS", 0}, {"SECOND_RADIUS", 0},
          {"THIRD_RADIUS", 0}, {"FOURTH_RADIUS", 0}}},
        {"100 x 40 with four corner fillets of radius 5",
         [] {
             // Each arc's centre lies 5 inside both neighbouring sides, for example (95, 5) for
             // the corner at (100, 0), so all four radii are 5.
             return paramtest::PrismCap({Line(5, 0), Arc(95, 0, 95, 5, true), Line(100, 5), Arc(100, 35, 95, 35, true),
                                         Line(95, 40), Arc(5, 40, 5, 35, true), Line(0, 35), Arc(0, 5, 5, 5, true)});
         },
         "RECTANGLE",
         {{"LENGTH", 100}, {"WIDTH", 40}, {"CORNER", 5}, {"FIRST_RADIUS", 5}, {"SECOND_RADIUS", 5},
          {"THIRD_RADIUS", 5}, {"FOURTH_RADIUS", 5}}},
        {"one rounded corner: sharp minimum, the arc in the first slot",
         [] { return miltest::MakeFilletedBlock().cap0; }, "RECTANGLE",
         {{"LENGTH", 10}, {"WIDTH", 10}, {"CORNER", 0}, {"FIRST_RADIUS", 2}, {"SECOND_RADIUS", 0}}},
        {"slot outline",
         [] {
             // Two straight sides of 60 joined by half circles of radius 10: the length is 60 + 2
             // * 10 = 80 and the width 20.
             return paramtest::PrismCap(
                 {Line(0, 0), Arc(60, 0, 60, 10, true), Line(60, 20), Arc(0, 20, 0, 10, true)});
         },
         "OBROUND", {{"LENGTH", 80}, {"WIDTH", 20}, {"CORNER", 10}}},
        {"disc of two half circles",
         [] { return paramtest::PrismCap({Arc(10, 0, 0, 0, true), Arc(-10, 0, 0, 0, true)}); }, "CIRCLE",
         {{"RADIUS", 10}}},
        {"isosceles trapezoid",
         [] { return paramtest::PrismCap({Line(0, 0), Line(40, 0), Line(30, 20), Line(10, 20)}); }, "U",
         {{"WIDTH", 20}, {"HEIGHT", 20}, {"FIRST_ANGLE", std::atan2(2.0, 1.0)},
          {"SECOND_ANGLE", std::atan2(2.0, 1.0)}, {"FIRST_RADIUS", 0}}},
        {"T with a centred stem",
         [] {
             // The stem spans x from 10 to 20 and z from 0 to 20, the bar x from 0 to 30 and z
             // from 20 to 30. The bar therefore extends 10 past the stem on either side, which is
             // the expected OFFSET.
             return paramtest::PrismCap({Line(10, 0), Line(20, 0), Line(20, 20), Line(30, 20), Line(30, 30),
                                         Line(0, 30), Line(0, 20), Line(10, 20)});
         },
         "TEE",
         {{"WIDTH", 10}, {"CROSS_BAR_WIDTH", 30}, {"DEPTH", 20}, {"CROSS_BAR_DEPTH", 10}, {"OFFSET", 10}}},
        {"parallelogram is no U",
         [] { return paramtest::PrismCap({Line(0, 0), Line(40, 0), Line(50, 20), Line(10, 20)}); }, "IRREGULAR",
         {}},
        {"L outline", [] { return miltest::MakeLBlock().cap0; }, "IRREGULAR",
         {{"BOUNDLENGTH", 10}, {"BOUNDWIDTH", 10}, {"CORNER", 0}}},
        {"rectangle with a circular hole", paramtest::PlateWithHoleTop, "IRREGULAR",
         {{"BOUNDLENGTH", 10}, {"BOUNDWIDTH", 6}, {"CORNER", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int face = c.face();
        ASSERT_NE(face, 0);
        // Starts as null so that the check below notices a call that delivers no shape.
        QVOutlineShape* raw = nullptr;
        ClassifyFaceOutline(&face, raw);
        // Takes ownership before the first assertion, since a failing ASSERT returns from the test
        // and would otherwise leak the shape.
        std::unique_ptr<QVOutlineShape> shape(raw);
        ASSERT_NE(shape, nullptr);
        EXPECT_STREQ(shape->GetName(), c.name);
        const auto values = OutlineValues(*shape);
        for (const auto& [name, value] : c.expected) {
            // The lookup below throws for a missing name; this check turns that into a test
            // failure that shows the name.
            ASSERT_TRUE(values.count(name)) << name;
            EXPECT_NEAR(values.at(name), value, 1e-6) << name;
        }
    }
}

TEST(ClassifyFaceOutline, LocationAndDirection) {
    // Two half circles of radius 7 about (3, 0). With the centre away from the origin, a location
    // left at the origin would be off by 3 and fail.
    const int disc = paramtest::PrismCap({Arc(10, 0, 3, 0, true), Arc(-4, 0, 3, 0, true)});
    QVOutlineShape* raw = nullptr;
    ClassifyFaceOutline(&disc, raw);
    std::unique_ptr<QVOutlineShape> circle(raw);
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(circle->GetLocation().distance(QVPosition(3, 0, 0)), 0.0, 1e-6);

    // The slot reaches from x = -10 to 70 and from z = 0 to 20, so its centroid is (30, 10) in the
    // profile plane, which is (30, 0, 10) on the cap at y = 0.
    const int slot = paramtest::PrismCap(
        {Line(0, 0), Arc(60, 0, 60, 10, true), Line(60, 20), Arc(0, 20, 0, 10, true)});
    // The old pointer now belongs to circle. Without the reset, a call that sets nothing would
    // pass the null check and the same shape would be deleted twice.
    raw = nullptr;
    ClassifyFaceOutline(&slot, raw);
    std::unique_ptr<QVOutlineShape> obround(raw);
    ASSERT_NE(obround, nullptr);
    // The long axis, and the face's centroid as the location.
    const QVPosition d = obround->GetDirection();
    // Either sense along x is accepted.
    EXPECT_NEAR(std::fabs(d.x()), 1.0, 1e-9);
    EXPECT_NEAR(obround->GetLocation().distance(QVPosition(30, 0, 10)), 0.0, 1e-6);
}

// An outline placed at its face's centroid is placed the same wherever the face stands: on a
// solid, as the one face of a sheet, or beside another face in a sheet (whose centroid is not the
// face's).
TEST(ClassifyFaceOutline, LocationIsTheCentroidOfTheFaceAlone) {
    // The expected centroids are worked out by hand. The L splits into a 20 x 10 and a 10 x 10
    // rectangle with centres (10, 5) and (5, 15), so x = (200 * 10 + 100 * 5) / 300 = 25/3, and z
    // comes out the same. The rounded rectangle is symmetric, so its centroid is its middle.
    struct Case {
        const char* what;
        std::vector<miltest::ProfileSpan> profile;
        const char* name;
        double x, z;  // the face's centroid in the profile plane
    } cases[] = {
        {"L outline", {Line(0, 0), Line(20, 0), Line(20, 10), Line(10, 10), Line(10, 20), Line(0, 20)}, "IRREGULAR",
         25.0 / 3.0, 25.0 / 3.0},
        {"rounded rectangle",
         {Line(5, 0), Arc(95, 0, 95, 5, true), Line(100, 5), Arc(100, 35, 95, 35, true), Line(95, 40),
          Arc(5, 40, 5, 35, true), Line(0, 35), Arc(0, 5, 5, 5, true)},
         "RECTANGLE", 50.0, 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        miltest::StartKernel();
        const miltest::Prism prism = miltest::MakePrism(c.profile, 2.0, true);
        ASSERT_NE(prism.cap0, 0);
        // The solid's own cap is classified after both sheets are made, so the test relies on
        // these calls leaving the prism intact.
        const QVBody alone = CreateFaceSheetBody(QVFace(prism.cap0));
        PK_BODY_t pair = PK_ENTITY_null;
        const PK_FACE_t caps[2] = {prism.cap0, prism.cap1};
        ASSERT_EQ(PK_FACE_make_sheet_body(2, caps, &pair), PK_ERROR_no_errors);
        QVTagList pairFaces;
        QVBody(pair).GetAllFaces(pairFaces);
        ASSERT_EQ(pairFaces.num_entry(), 2);
        // The order matters: entry 0, on the solid, is the reference for the others. The first
        // face of the pair has to be the one that matches cap0, or the comparison would be between
        // two different caps.
        const int faces[] = {prism.cap0, alone.GetFirstFace().GetTag(), pairFaces[0]};
        std::vector<QVPosition> at;
        for (const int face : faces) {
            QVOutlineShape* raw = nullptr;
            ClassifyFaceOutline(&face, raw);
            std::unique_ptr<QVOutlineShape> shape(raw);
            ASSERT_NE(shape, nullptr);
            EXPECT_STREQ(shape->GetName(), c.name);
            at.push_back(shape->GetLocation());
        }
        // The reference is checked against the hand-computed centroid with a tolerance, and the y
        // value confirms that the location lies on the cap.
        EXPECT_NEAR(at[0].x(), c.x, 1e-9);
        EXPECT_NEAR(at[0].y(), 0.0, 1e-9);
        EXPECT_NEAR(at[0].z(), c.z, 1e-9);
        for (size_t i = 1; i < at.size(); ++i) {
            // No tolerance here: the two sheet faces must give exactly the same doubles as the
            // face on the solid. Index 1 is the single sheet, index 2 the face in the pair.
            EXPECT_EQ(at[i].x(), at[0].x()) << i;
            EXPECT_EQ(at[i].y(), at[0].y()) << i;
            EXPECT_EQ(at[i].z(), at[0].z()) << i;
        }
        // The sheets are deleted only once their faces have been classified and the locations
        // copied into at.
        QVBody(pair).DeleteBody();
        QVBody(alone).DeleteBody();
    }
}

// Tag 0 stands for no face. The output pointer is preset to a shape on the stack, so a call that
// cleared or replaced it would show; for the same reason no unique_ptr takes it over.
TEST(ClassifyFaceOutline, FaceTagZeroLeavesTheOutputAlone) {
    QVOutlineShape earlier(0);
    QVOutlineShape* kept = &earlier;
    const int none = 0;
    ClassifyFaceOutline(&none, kept);
    EXPECT_EQ(kept, &earlier);
    double P[20] = {};
    // The kind search reports 0 for the missing face; what it leaves in P is not checked.
    EXPECT_EQ(FindOutlineShapeKind(&none, P), 0);
}
