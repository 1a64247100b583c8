// The half-plane section of faces of revolution: on the cylinders and cones of turned fixtures, each
// also as a B-surface copy, the one section curve runs in the half-plane y = 0, x >= 0 over the
// face's axial extent, with its ends on the face; the section sheet reaches past the axis ends of a
// face that lies above z = 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "KernelFixtures.h"
#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "TurnedFixtures.h"
#include "millturn/profile/axis/AaqvBlockProfileBuilder.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"

namespace {

const turntest::Fixture& Named(const char* name) {
    for (const turntest::Fixture& f : turntest::Fixtures())
        if (f.name == name) return f;
    static turntest::Fixture none;
    ADD_FAILURE() << "no fixture " << name;
    return none;
}

// Every cylinder and cone about the Z axis of the fixture gives its section curve.
void ExpectSections(const char* name, bool bsurface) {
    const int body = turntest::MakeFixtureBody(Named(name), bsurface);
    ASSERT_NE(body, 0);
    int sectioned = 0;
    for (int tag : mdltest::FacesOf(body)) {
        const QVFace face(tag);
        if (GetFaceSurfaceKind(face) != 1 && !bsurface) continue;
        const QVBox box = face.GetBox();
        // Faces of revolution about Z only: a plane (or its B-surface copy) is as wide as it is deep.
        if (std::fabs(box.z_range().high() - box.z_range().low()) < 1e-6) continue;
        AaqvBlockProfileBuilder builder;
        QVCurve curve;
        QVInterval range;
        ASSERT_EQ(builder.SectionFaceOfRevolution(face, curve, &range), 1) << name << " face " << tag;
        ++sectioned;
        const QVPosition a = EvalCurveAt(curve, range.low());
        const QVPosition b = EvalCurveAt(curve, range.high());
        const QVPosition m = EvalCurveAt(curve, 0.5 * (range.low() + range.high()));
        for (const QVPosition& p : {a, b, m}) {
            EXPECT_NEAR(p.y(), 0.0, 1e-6) << name << " face " << tag;
            EXPECT_GE(p.x(), -1e-6) << name << " face " << tag;
            EXPECT_EQ(IsPointOnFace(face, p, 0), 1) << name << " face " << tag;
        }
        EXPECT_NEAR(std::min(a.z(), b.z()), box.z_range().low(), 1e-6) << name << " face " << tag;
        EXPECT_NEAR(std::max(a.z(), b.z()), box.z_range().high(), 1e-6) << name << " face " << tag;
        // The radius at the ends is the face's reach at those stations.
        EXPECT_NEAR(std::max(a.x(), b.x()), box.x_range().high(), 1e-6) << name << " face " << tag;
        DeleteCurveEntity(curve);
    }
    EXPECT_GT(sectioned, 0) << name;
    turntest::DeleteBody(body);
}

TEST(SectionFaceOfRevolution, CylindersAndConesGiveTheirMeridians) {
    for (bool bsurface : {false, true})
        for (const char* name : {"StepShaft", "ChamferedShoulder", "BoredBushing"}) {
            SCOPED_TRACE(bsurface ? "bsurface" : "analytic");
            ExpectSections(name, bsurface);
        }
}

TEST(SectionFaceOfRevolution, RefusesAMissingRangeAndANullFace) {
    const int body = turntest::MakeFixtureBody(Named("StepShaft"), false);
    AaqvBlockProfileBuilder builder;
    QVCurve curve;
    QVInterval range;
    EXPECT_EQ(builder.SectionFaceOfRevolution(QVFace(mdltest::FacesOf(body)[0]), curve, nullptr), 0);
    EXPECT_EQ(builder.SectionFaceOfRevolution(QVFace(), curve, &range), 0);
    EXPECT_TRUE(curve.IsNull());
    turntest::DeleteBody(body);
}

// A face wholly above z = 0 still has the sheet reach below z = 0, from the axis to beyond twice the
// face's reach (box ends carry the kernel tolerance of the sheet's edges, about 1e-7).
TEST(MakeSectionSheet, ReachesPastTheFaceFromTheAxis) {
    const int body = turntest::MakeFixtureBody(Named("BoredBushing"), false);
    for (int tag : mdltest::FacesOf(body)) {
        const QVFace face(tag);
        const QVBox box = face.GetBox();
        QVBody sheet;
        EXPECT_EQ(AaqvBlockProfileBuilder::MakeSectionSheet(face, sheet), 1);
        ASSERT_FALSE(sheet.IsNull());
        const QVBox reach = sheet.GetBox();
        EXPECT_LE(reach.z_range().low(), std::min(-0.1, 2 * box.z_range().low() - 0.1) + 1e-6);
        EXPECT_GE(reach.z_range().high(), 2 * box.z_range().high() + 0.1 - 1e-6);
        EXPECT_NEAR(reach.x_range().low(), 0.0, 1e-6);
        EXPECT_GE(reach.x_range().high(), 2 * box.x_range().high() + 0.1 - 1e-6);
        EXPECT_NEAR(reach.y_range().high() - reach.y_range().low(), 0.0, 1e-6);
        sheet.DeleteBody();
    }
    turntest::DeleteBody(body);
}

// The section's crossings with the face's lowest and highest stations: on the cylinders and cones of
// the fixtures, analytic and on B-surfaces, the points where the meridian meets the box's two ends,
// on the face, at the face's reach there; a null face leaves the points as they were.
TEST(FindSectionEndPoints, GivesTheMeridiansEndsAtTheFacesStations) {
    struct Case {
        const char* fixture;
        double r, z0, z1, rLow, rHigh;  // the face: radius at its mid station, its axial ends and radii there
    };
    const Case cases[] = {
        {"StepShaft", 10, 0, 20, 10, 10},
        {"ChamferedShoulder", 9.5, 19, 20, 10, 9},
        {"BoredBushing", 5, 0, 30, 5, 5},
        {"BoredBushing", 10, 0, 30, 10, 10},
    };
    for (const bool bsurface : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.fixture) + " r " + std::to_string(c.r) + (bsurface ? " on B-surfaces" : ""));
            const int body = turntest::MakeFixtureBody(Named(c.fixture), bsurface);
            ASSERT_NE(body, 0);
            int face = 0;
            for (int tag : mdltest::FacesOf(body)) {
                const QVBox box = QVFace(tag).GetBox();
                const double zm = 0.5 * (c.z0 + c.z1);
                if (std::fabs(box.z_range().low() - c.z0) < 1e-6 && std::fabs(box.z_range().high() - c.z1) < 1e-6 &&
                    IsPointOnFace(QVFace(tag), QVPosition(c.r, 0.0, zm), 0) == 1)
                    face = tag;
            }
            ASSERT_NE(face, 0);
            const int parts = [] {
                int n = 0;
                PK_SESSION_ask_parts(&n, nullptr);
                return n;
            }();
            QVPosition points[2] = {QVPosition(-1, -1, -1), QVPosition(-1, -1, -1)};
            EXPECT_EQ(AaqvBlockProfileBuilder::FindSectionEndPoints(QVFace(face), points), 1);
            int after = 0;
            PK_SESSION_ask_parts(&after, nullptr);
            EXPECT_EQ(after, parts);  // the section sheet goes too
            EXPECT_NEAR(points[0].x(), c.rLow, 1e-6);
            EXPECT_NEAR(points[0].y(), 0.0, 1e-6);
            EXPECT_NEAR(points[0].z(), c.z0, 1e-6);
            EXPECT_NEAR(points[1].x(), c.rHigh, 1e-6);
            EXPECT_NEAR(points[1].y(), 0.0, 1e-6);
            EXPECT_NEAR(points[1].z(), c.z1, 1e-6);
            turntest::DeleteBody(body);
        }
    QVPosition kept[2] = {QVPosition(1, 2, 3), QVPosition(4, 5, 6)};
    EXPECT_EQ(AaqvBlockProfileBuilder::FindSectionEndPoints(QVFace(), kept), 0);
    EXPECT_EQ(kept[0], QVPosition(1, 2, 3));
    EXPECT_EQ(kept[1], QVPosition(4, 5, 6));
}

}  // namespace
