/*
 * Builds each test part as an OCCT solid from primitives, cuts and fusions, then turns it into a
 * kernel body through the bridge and, on request, trades that body for its B-surface copy. Bodies
 * are plain int tags, with 0 standing for failure from the conversion up to the fixture. Faces are
 * found by the centre of their bounding box, so one test function serves both forms of a part. The
 * fixture records the bodies it makes and deletes them in TearDown.
 */
#include "SweepSectionFixtures.h"

#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "RegionFixtures.h"
#include "geometry/QVBox.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace sectiontest {
namespace {

// Starts the kernel itself, so parts can also be made outside PartTest. A failed conversion is
// recorded without ending the test, so callers must handle 0.
int ToBody(const TopoDS_Shape& shape) {
    namespace bridge = kivu::pk::bridge;
    mdltest::StartKernel();
    kivu::pk::store::Tag body = 0;
    const bridge::Status st =
        bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, bridge::FromShapeOptions(), body);
    EXPECT_TRUE(st.ok()) << st.message;
    return st.ok() ? static_cast<int>(body) : 0;
}

TopoDS_Shape Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
}

TopoDS_Shape Cut(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    BRepAlgoAPI_Cut cut(a, b);
    EXPECT_TRUE(cut.IsDone());
    return cut.Shape();
}

TopoDS_Shape Cylinder(double x, double y, double z, double radius, double height) {
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, z), gp_Dir(0, 0, 1)), radius, height).Shape();
}

TopoDS_Shape MakeShape(Part part) {
    switch (part) {
        case Part::ThroughSlot:
            // The tool overshoots the block by 1 at both ends and at the top, so none of its faces
            // coincides with a block face there.
            return Cut(Box(0, 0, 0, 40, 20, 10), Box(-1, 7, 6, 41, 13, 11));
        case Part::BlindSlot:
            return Cut(Box(0, 0, 0, 40, 20, 10), Box(-1, 7, 6, 30, 13, 11));
        case Part::ArcSlot: {
            const double pi = 3.14159265358979323846;
            // The tool stands on the slot floor, z = 6, and is 5 high, so it ends at z = 11, above
            // the block's top.
            const gp_Ax2 axis(gp_Pnt(0, 0, 6), gp_Dir(0, 0, 1));
            const TopoDS_Shape ring = Cut(BRepPrimAPI_MakeCylinder(axis, 20, 5, pi / 2).Shape(),
                                          BRepPrimAPI_MakeCylinder(axis, 14, 5, pi / 2).Shape());
            return Cut(Box(0, 0, 0, 40, 40, 10), ring);
        }
        case Part::LChannel:
        {
            // The tool is one prism of the L outline, so that the floor and each wall are one face.
            BRepBuilderAPI_MakePolygon outline;
            // The inner corner is (42, 18) and the outer one (48, 12), which keeps both arms 6
            // wide; -1 and 61 carry the ends past the block's sides.
            for (const gp_Pnt& p : {gp_Pnt(-1, 12, 6), gp_Pnt(48, 12, 6), gp_Pnt(48, 61, 6), gp_Pnt(42, 61, 6),
                                    gp_Pnt(42, 18, 6), gp_Pnt(-1, 18, 6)})
                outline.Add(p);
            outline.Close();
            const TopoDS_Face base = BRepBuilderAPI_MakeFace(outline.Wire()).Face();
            return Cut(Box(0, 0, 0, 60, 60, 10), BRepPrimAPI_MakePrism(base, gp_Vec(0, 0, 5)).Shape());
        }
        case Part::Ring:
            return Cut(Cylinder(0, 0, 0, 10, 4), Cylinder(0, 0, -1, 6, 6));
        case Part::Torus:
            return BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 10, 2).Shape();
        case Part::Boss: {
            const double pi = 3.14159265358979323846;
            // The angle runs from the y direction through z, so half a turn gives the upper half,
            // whose flat side lies on the plate's top at z = 4.
            BRepPrimAPI_MakeCylinder half(gp_Ax2(gp_Pnt(5, 10, 4), gp_Dir(1, 0, 0), gp_Dir(0, 1, 0)), 3, 30, pi);
            BRepAlgoAPI_Fuse fuse(Box(0, 0, 0, 40, 20, 4), half.Shape());
            EXPECT_TRUE(fuse.IsDone());
            return fuse.Shape();
        }
        case Part::TallU:
            return Cut(Box(0, 0, 0, 30, 10, 30), Box(5, -1, 2, 25, 11, 31));
        case Part::HollowPrism:
            return Cut(Cut(Box(0, 0, 0, 20, 20, 10), Cylinder(6, 10, -1, 2, 12)), Cylinder(14, 10, -1, 2, 12));
        case Part::HollowPrismWithPit:
            // The pit tool spans z from -1 to 3.
            return Cut(MakeShape(Part::HollowPrism), Cylinder(16, 4, -1, 1, 4));
    }
    return TopoDS_Shape();
}

}  // namespace

int Make(Part part, bool bsurfaces) {
    const int body = ToBody(MakeShape(part));
    // A failed part returns here as 0, before any copy or delete.
    if (!body || !bsurfaces) return body;
    const int copy = regiontest::NurbsCopyOf(body);
    // The caller receives just one body to own, so the analytic original goes once the copy has
    // been made.
    QVBody(body).DeleteBody();
    return copy;
}

std::vector<int> Faces(int body) { return mdltest::FacesOf(body); }

// The centre need not lie on the face: the Ring's inner and outer cylinder faces are both centred
// at (0, 0, 2), so no test here can tell them apart.
AQVList<int> FacesWhere(int body, const std::function<bool(double x, double y, double z)>& test) {
    AQVList<int> out;
    for (int face : Faces(body)) {
        const QVPosition c = QVFace(face).GetBox().mid();
        if (test(c.x(), c.y(), c.z())) out.Append(face);
    }
    return out;
}

int FaceWhere(int body, const std::function<bool(double x, double y, double z)>& test) {
    const AQVList<int> faces = FacesWhere(body, test);
    EXPECT_EQ(faces.GetCount(), 1);
    return faces.GetCount() == 1 ? faces[0] : 0;
}

std::vector<int> Sorted(const AQVList<int>& list) {
    std::vector<int> v;
    for (int i = 0; i < list.GetCount(); ++i) v.push_back(list[i]);
    std::sort(v.begin(), v.end());
    return v;
}

bool Near(double a, double b, double tolerance) { return std::fabs(a - b) < tolerance; }

void PartTest::SetUp() { mdltest::StartKernel(); }

void PartTest::TearDown() {
    for (int body : bodies) QVBody(body).DeleteBody();
    bodies.clear();
}

int PartTest::Make(Part part) {
    // The qualifier is needed because the member Make hides the namespace function.
    const int body = sectiontest::Make(part, GetParam());
    if (body) bodies.push_back(body);
    return body;
}

// GoogleTest accepts only letters, digits and underscores in these suffixes, and they must be
// unique.
std::string FormName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurface" : "Analytic"; }

}  // namespace sectiontest
