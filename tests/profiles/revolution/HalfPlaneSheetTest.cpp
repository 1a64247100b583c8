// Sheets in a half-plane bounded by an axis, made for face sets about that axis.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "ProcessFixtures.h"
#include "RegionFixtures.h"
#include "RevolutionFixtures.h"
#include "geometry/QVBox.h"
#include "pk/api/pk.h"
#include "profiles/revolution/HalfPlaneSheet.h"

namespace {

AQVList<int> SheetListOf(const std::vector<int>& tags) {
    AQVList<int> list;
    for (int t : tags)
        list.Add(t);
    return list;
}

int PartCount() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    EXPECT_EQ(PK_SESSION_ask_parts(&n, &parts), PK_ERROR_no_errors);
    PK_MEMORY_free(parts);
    return n;
}

double Diagonal(const QVBox& box) {
    return box.high().distance(box.low());
}

TEST(HalfPlaneSheet, SheetRunsFromTheAxisThroughTheFaces) {
    mdltest::StartKernel();
    const int cylinder = processtest::MakeCylinder();
    const int half = revtest::MakeHalfCylinder();
    const int nurbsHalf = revtest::MakeNurbsHalfCylinder();
    const struct {
        const char* name;
        std::vector<int> faces;
        QVPosition axisPoint;
        // The unit direction from the axis in which the sheet lies.
        QVVector out;
    } cases[] = {
        // The full turn is accepted: the sheet goes through the first end circle's middle.
        {"full cylinder", revtest::CurvedFacesOf(cylinder), QVPosition(0, 0, 0), QVVector(0, 0, 0)},
        {"half cylinder", revtest::CurvedFacesOf(half), revtest::kHalfCentre, QVVector(0, 1, 0)},
        {"half cylinder, B-spline copy", revtest::CurvedFacesOf(nurbsHalf), revtest::kHalfCentre,
         QVVector(0, 1, 0)},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.faces.size(), 1u) << c.name;
        const int before = PartCount();
        int section = -1, united = -1;
        ASSERT_TRUE(
            MakeAxialHalfPlaneSheet(SheetListOf(c.faces), QVVector(0, 0, 1), c.axisPoint, section, united))
            << c.name;
        ASSERT_NE(section, 0) << c.name;
        ASSERT_NE(united, 0) << c.name;
        // Only the section and the united sheet are left, both handed to the caller.
        EXPECT_EQ(PartCount(), before + 2) << c.name;
        EXPECT_EQ(QVBody(united).IsSheet(), 1) << c.name;
        const double d = Diagonal(QVBody(united).GetBox());
        const QVBox box = QVBody(section).GetBox();
        EXPECT_NEAR(box.high().z() - box.low().z(), 4 * d, 1e-6) << c.name;
        // One edge of the rectangle lies on the axis; the opposite one 2D out.
        const QVPosition foot(c.axisPoint.x(), c.axisPoint.y(), box.mid().z());
        const QVVector out = box.mid() - foot;
        EXPECT_NEAR(out.len(), d, 1e-6) << c.name;
        if (c.out.len() > 0) {
            EXPECT_NEAR(out % c.out, d, 1e-6) << c.name;
        }
        QVBody(section).DeleteBody();
        QVBody(united).DeleteBody();
    }
}

TEST(HalfPlaneSheet, LoneSphereUsesItsClosestPointOffTheAxis) {
    const int sphere = revtest::MakeSphere();
    const std::vector<int> faces = mdltest::FacesOf(sphere);
    const struct {
        const char* name;
        QVVector axis;
        QVVector out;
    } cases[] = {
        {"axis upright through the centre", QVVector(0, 0, 1), QVVector(-1, 0, 0)},
        // The point closest to the origin lies on this axis: the one closest to (1, 1, 1) serves.
        {"axis through the origin", QVVector(1, 0, 0), QVVector(0, 1, 1)},
    };
    for (const auto& c : cases) {
        int section = 0, united = 0;
        ASSERT_TRUE(
            MakeAxialHalfPlaneSheet(SheetListOf(faces), c.axis, QVPosition(80, 0, 0), section, united))
            << c.name;
        const QVBox box = QVBody(section).GetBox();
        const QVVector along = c.axis.normalize();
        const QVVector fromAxis = box.mid() - QVPosition(80, 0, 0);
        const QVVector radial = fromAxis - (fromAxis % along) * along;
        EXPECT_GT(radial % c.out.normalize(), 0.99 * radial.len()) << c.name;
        QVBody(section).DeleteBody();
        QVBody(united).DeleteBody();
    }
}

TEST(HalfPlaneSheet, NoPointOffTheAxisMakesNothingAndLeavesNothing) {
    mdltest::StartKernel();
    const int block = processtest::MakeBlock();
    const regiontest::NonManifoldSheet sheet = regiontest::MakeNonManifoldSheet();
    const struct {
        const char* name;
        std::vector<int> faces;
    } cases[] = {
        // A side face of the block has no circle about the axis: the point stays at the origin,
        // which lies on the axis.
        {"flat face parallel to the axis", {processtest::FaceWithNormal(block, 1, 0, 0)}},
        {"faces at a non-manifold edge", sheet.faces},
        {"no faces", {}},
    };
    for (const auto& c : cases) {
        const int before = PartCount();
        int section = -1, united = -1;
        EXPECT_FALSE(MakeAxialHalfPlaneSheet(SheetListOf(c.faces), QVVector(0, 0, 1), QVPosition(0, 0, 0),
                                             section, united))
            << c.name;
        EXPECT_EQ(section, 0) << c.name;
        EXPECT_EQ(united, 0) << c.name;
        EXPECT_EQ(PartCount(), before) << c.name;
    }
}

TEST(HalfPlaneSheet, PolygonSheets) {
    mdltest::StartKernel();
    const QVPosition square[] = {QVPosition(0, 0, 0), QVPosition(2, 0, 0), QVPosition(2, 2, 0),
                                 QVPosition(0, 2, 0)};
    int body = -1;
    ASSERT_EQ(MakePolygonSheet(4, square, QVUnitVector(0, 0, 1), body), 1);
    ASSERT_NE(body, 0);
    EXPECT_EQ(QVBody(body).IsSheet(), 1);
    EXPECT_NEAR(QVBody(body).GetSurfaceArea(), 4.0, 1e-6);
    QVBody(body).DeleteBody();
    body = -1;
    EXPECT_EQ(MakePolygonSheet(1, square, QVUnitVector(0, 0, 1), body), 0);
    EXPECT_EQ(body, 0);
    body = -1;
    EXPECT_EQ(MakePolygonSheet(4, square, QVUnitVector(0, 0, 0), body), 0);
    EXPECT_EQ(body, 0);
}

} // namespace
