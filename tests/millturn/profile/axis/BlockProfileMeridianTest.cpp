// The meridians of faces of revolution about the Z axis that span a part of a turn: cylinder, cone
// and torus sectors of several sizes at angles off and across the half-plane y = 0, x >= 0, each
// also as a B-surface copy, whose B-surface covers only the face and so need not reach that
// half-plane. Each face gives its meridian in the plane y = 0 with the ends its construction puts
// there, alike on both twins: in the half-plane x >= 0, or its mirror when the surface reaches
// only the side x <= 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <gp_Ax2.hxx>

#include "KernelFixtures.h"
#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVFace.h"
#include "TurnedFixtures.h"
#include "millturn/profile/axis/AaqvBlockProfileBuilder.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

enum class Kind { Cylinder, Cone, Torus };

struct Sector {
    Kind kind;
    double a;      // cylinder and cone: the radius at z = 0; torus: the major radius
    double b;      // cone: the radius at z = height; torus: the minor radius
    double height;  // cylinder and cone
    double from;    // the sector's first angle about Z, degrees
    double sweep;   // its angle, degrees
};

std::string Describe(const Sector& s) {
    const char* names[] = {"cylinder", "cone", "torus"};
    return std::string(names[static_cast<int>(s.kind)]) + " " + std::to_string(s.a) + "/" + std::to_string(s.b) +
           " from " + std::to_string(s.from) + " over " + std::to_string(s.sweep);
}

// The tube of a torus sector runs over the tube angles [-1, 1] radians: its outer bead.
constexpr double kTube = 1.0;

int MakeSector(const Sector& s) {
    const double f = s.from * kDegree;
    const gp_Ax2 frame(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(std::cos(f), std::sin(f), 0));
    const double sweep = s.sweep * kDegree;
    TopoDS_Shape shape;
    switch (s.kind) {
        case Kind::Cylinder: shape = BRepPrimAPI_MakeCylinder(frame, s.a, s.height, sweep).Shape(); break;
        case Kind::Cone: shape = BRepPrimAPI_MakeCone(frame, s.a, s.b, s.height, sweep).Shape(); break;
        case Kind::Torus: shape = BRepPrimAPI_MakeTorus(frame, s.a, s.b, -kTube, kTube, sweep).Shape(); break;
    }
    mdltest::StartKernel();
    kivu::pk::store::Tag body = 0;
    const auto status = kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), shape,
                                                      kivu::pk::bridge::FromShapeOptions(), body);
    EXPECT_TRUE(status.ok()) << status.message;
    return status.ok() ? static_cast<int>(body) : 0;
}

// The meridian's ends (lower z first) where the sector's face of revolution meets the half-plane.
std::pair<QVPosition, QVPosition> ExpectedEnds(const Sector& s) {
    if (s.kind == Kind::Torus)
        return {QVPosition(s.a + s.b * std::cos(kTube), 0, -s.b * std::sin(kTube)),
                QVPosition(s.a + s.b * std::cos(kTube), 0, s.b * std::sin(kTube))};
    return {QVPosition(s.a, 0, 0), QVPosition(s.kind == Kind::Cone ? s.b : s.a, 0, s.height)};
}

// The face of the sector that turns about the axis: not planar, and its box reaches the sector's
// largest radius.
int FaceOfRevolution(int body) {
    int found = 0;
    for (int tag : mdltest::FacesOf(body)) {
        AaqvBlockProfileBuilder builder;
        if (builder.IsRevolvedAboutAxis(QVFace(tag))) {
            EXPECT_EQ(found, 0) << "two faces of revolution";
            found = tag;
        }
    }
    return found;
}

TEST(BlockProfileMeridian, SectorsGiveTheirMeridianInTheHalfPlane) {
    const std::vector<Sector> sectors = {
        // A narrow tooth tip off the half-plane, as on a timing pulley, and wider sectors in each
        // quadrant; the last of each kind crosses the half-plane.
        {Kind::Cylinder, 6.215, 0, 7.5, 20, 8},
        {Kind::Cylinder, 6.215, 0, 7.5, 100, 40},
        {Kind::Cylinder, 40, 0, 3, 200, 60},
        {Kind::Cylinder, 40, 0, 3, 290, 50},
        {Kind::Cylinder, 12, 0, 5, -15, 30},
        {Kind::Cone, 8, 4, 15, 30, 10},
        {Kind::Cone, 4, 9, 2, 135, 90},
        {Kind::Cone, 30, 20, 6, 250, 30},
        {Kind::Cone, 8, 4, 15, -20, 40},
        {Kind::Torus, 10, 2, 0, 45, 20},
        {Kind::Torus, 30, 5, 0, 160, 70},
        {Kind::Torus, 10, 2, 0, -30, 60},
    };
    for (const Sector& s : sectors) {
        const int analytic = MakeSector(s);
        ASSERT_NE(analytic, 0) << Describe(s);
        const int copy = turntest::BSurfaceCopyOf(analytic);
        ASSERT_NE(copy, 0) << Describe(s);
        const auto [lo, hi] = ExpectedEnds(s);
        for (const int body : {analytic, copy}) {
            SCOPED_TRACE(Describe(s) + (body == copy ? " on a B-surface" : ""));
            const int face = FaceOfRevolution(body);
            EXPECT_NE(face, 0);
            AaqvBlockProfileBuilder builder;
            QVCurve meridian;
            QVInterval range;
            if (builder.FaceProfileCurve(QVFace(face), meridian, range) != 1) {
                ADD_FAILURE() << "no meridian";
                continue;
            }
            const auto mirrored = [](const QVPosition& p) { return QVPosition(std::fabs(p.x()), p.y(), p.z()); };
            QVPosition a = mirrored(EvalCurveAt(meridian, range.low()));
            QVPosition b = mirrored(EvalCurveAt(meridian, range.high()));
            if (a.z() > b.z()) std::swap(a, b);
            EXPECT_LT(lo.distance(a), 1e-6) << a.x() << " " << a.y() << " " << a.z();
            EXPECT_LT(hi.distance(b), 1e-6) << b.x() << " " << b.y() << " " << b.z();
            // Between its ends the meridian stays in the plane and on the surface turned.
            for (int k = 1; k < 4; ++k) {
                const QVPosition m =
                    mirrored(EvalCurveAt(meridian, range.low() + k * (range.high() - range.low()) / 4));
                EXPECT_NEAR(m.y(), 0.0, 1e-6);
                if (s.kind == Kind::Cylinder) {
                    EXPECT_NEAR(m.x(), s.a, 1e-6);
                }
                if (s.kind == Kind::Cone) {
                    EXPECT_NEAR(m.x(), s.a + (s.b - s.a) * m.z() / s.height, 1e-6);
                }
                if (s.kind == Kind::Torus) {
                    EXPECT_NEAR(std::hypot(m.x() - s.a, m.z()), s.b, 1e-6);
                }
            }
            DeleteCurveEntity(meridian);
        }
        turntest::DeleteBody(copy);
        turntest::DeleteBody(analytic);
    }
}

}  // namespace
