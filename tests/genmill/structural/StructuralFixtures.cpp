/*
 * Builds each test solid with OCCT primitives, cuts, a loft or a draft, then sends it through one
 * conversion that starts the kernel, optionally turns the geometry into B-splines and returns a
 * kernel body tag. Faces are afterwards looked up on the kernel body by normal and height, since
 * the OCCT faces carry no tag. A failed conversion records a test failure and yields tag 0. The
 * bodies stay in the session until the caller deletes them.
 */
#include "StructuralFixtures.h"

#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <utility>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace structtest {

namespace {

constexpr double kPi = 3.14159265358979323846;

int ToBody(const TopoDS_Shape& shape, bool nurbs) {
    mdltest::StartKernel();
    TopoDS_Shape converted = shape;
    // The conversion comes after all cuts and drafts, so those work on analytic planes;
    // MakeTaperedExtrusion reads a gp_Pln from its faces and depends on that.
    if (nurbs) converted = BRepBuilderAPI_NurbsConvert(shape, Standard_True).Shape();
    kivu::pk::bridge::FromShapeOptions options;
    options.merge_faces = true;
    kivu::pk::store::Tag body = 0;
    const kivu::pk::bridge::Status status =
        kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), converted, options, body);
    EXPECT_TRUE(status.ok()) << status.message;
    return status.ok() ? static_cast<int>(body) : 0;
}

// The prism of a closed polygon in a plane of constant z (or x, for the tool of the angled end)
// along the vector.
TopoDS_Shape Prism(const std::vector<gp_Pnt>& corners, const gp_Vec& along) {
    // Corners are given once each, as Close adds the edge from the last to the first. They must be
    // coplanar, since only a plane is accepted for the face.
    BRepBuilderAPI_MakePolygon polygon;
    for (const gp_Pnt& p : corners) polygon.Add(p);
    polygon.Close();
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(polygon.Wire(), Standard_True).Face();
    return BRepPrimAPI_MakePrism(face, along).Shape();
}

TopoDS_Shape Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
}

TopoDS_Shape Cut(const TopoDS_Shape& target, const TopoDS_Shape& tool) {
    BRepAlgoAPI_Cut cut(target, tool);
    EXPECT_TRUE(cut.IsDone());
    return cut.Shape();
}

} // namespace

int LiveBodies() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    PK_SESSION_ask_parts(&n, &parts);
    PK_MEMORY_free(parts);
    return n;
}

double VolumeOf(int body) {
    double v = 0.0;
    QVBody(body).GetVolume(v);
    return v;
}

int MakeBar(Bar bar, unsigned machining, bool nurbs) {
    const bool l = bar == Bar::LProfile;
    TopoDS_Shape shape = l ? Prism({gp_Pnt(0, 0, 0), gp_Pnt(20, 0, 0), gp_Pnt(20, 4, 0), gp_Pnt(4, 4, 0),
                                    gp_Pnt(4, 20, 0), gp_Pnt(0, 20, 0)},
                                   gp_Vec(0, 0, 200))
                           : Box(0, 0, 0, 10, 20, 200);
    const double width = l ? 20.0 : 10.0;
    // Both lower corners of the tool lie on the cutting plane beyond the bar: 200 + 2/2 = 201 at y
    // = -2 and 200 - 22/2 = 189 at y = 22. The sweep starts at x = -1 and runs width + 2, so it
    // overshoots each side by 1.
    if (machining & kAngledEnd) {
        // The plane z = 200 - y / 2, through (y 0, z 200) and (y 20, z 190).
        shape = Cut(shape, Prism({gp_Pnt(-1, -2, 201), gp_Pnt(-1, 22, 189), gp_Pnt(-1, 22, 210), gp_Pnt(-1, -2, 210)},
                                 gp_Vec(width + 2, 0, 0)));
    }
    // Each call replaces shape, so several notches add up. The boxes overshoot the bar's outer
    // faces by 1, so that no tool face coincides with them.
    auto notch = [&](double z0, double z1) {
        shape = l ? Cut(shape, Box(14, -1, z0, 21, 5, z1)) : Cut(shape, Box(-1, 15, z0, 11, 21, z1));
    };
    if (machining & kLockingNotch) notch(90, 110);
    if (machining & kEndSlots) {
        notch(10, 16);
        notch(184, 190);
    }
    if (machining & kFarEndSlot) shape = Cut(shape, Box(3, -1, 185, 7, 21, 201));
    if (machining & kOpenEndSlot) shape = l ? Cut(shape, Box(-1, 1, -1, 21, 3, 10)) : Cut(shape, Box(3, -1, -1, 7, 21, 10));
    return ToBody(shape, nurbs);
}

int MakeDoubleFrustum(bool nurbs) {
    // A solid, ruled loft: straight rulings between neighbouring squares give planar walls, where
    // a smooth loft would curve through the three sections.
    BRepOffsetAPI_ThruSections loft(Standard_True, Standard_True);
    for (const auto& [z, half] : {std::pair<double, double>{0, 5}, {50, 10}, {100, 5}}) {
        BRepBuilderAPI_MakePolygon square(gp_Pnt(10 - half, 10 - half, z), gp_Pnt(10 + half, 10 - half, z),
                                          gp_Pnt(10 + half, 10 + half, z), gp_Pnt(10 - half, 10 + half, z), Standard_True);
        loft.AddWire(square.Wire());
    }
    loft.Build();
    EXPECT_TRUE(loft.IsDone());
    return loft.IsDone() ? ToBody(loft.Shape(), nurbs) : 0;
}

TaperedExtrusion MakeTaperedExtrusion(bool mismatchedHole, bool nurbs) {
    const TopoDS_Shape block = Cut(Box(0, 0, 0, 30, 30, 10), Box(10, 10, -1, 20, 20, 11));
    BRepOffsetAPI_DraftAngle draft(block);
    const gp_Pln neutral(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    for (TopExp_Explorer it(block, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face face = TopoDS::Face(it.Current());
        BRepAdaptor_Surface surface(face);
        const gp_Dir n = surface.Plane().Axis().Direction();
        if (std::fabs(n.Z()) > 0.5) continue;
        const gp_Pnt p = surface.Plane().Location();
        // An outer wall's plane keeps x or y at 0 or 30, so it fails this test wherever its
        // location point lies.
        const bool hole = p.X() > 5 && p.X() < 25 && p.Y() > 5 && p.Y() < 25;
        if (hole && mismatchedHole) continue;
        // Walls keep their place in the neutral plane z = 0, so the base stays 30 wide; at z = 10
        // each outer wall has moved by 10 tan 5 degrees, about 0.875, leaving a top about 28.25
        // wide.
        draft.Add(face, gp_Dir(0, 0, 1), 5.0 * kPi / 180.0, neutral);
        EXPECT_TRUE(draft.AddDone());
    }
    draft.Build();
    EXPECT_TRUE(draft.IsDone());
    TaperedExtrusion made;
    if (!draft.IsDone()) return made;
    made.body = ToBody(draft.Shape(), nurbs);
    made.base = FaceWithNormalAt(made.body, 0, 0, -1, 0.0);
    made.top = FaceWithNormalAt(made.body, 0, 0, 1, 10.0);
    return made;
}

PocketBlock MakePocketBlock(bool nurbs) {
    PocketBlock made;
    made.body = ToBody(Cut(Box(0, 0, 0, 20, 20, 10), Box(5, 5, 5, 15, 15, 11)), nurbs);
    made.floor = FaceWithNormalAt(made.body, 0, 0, 1, 5.0);
    made.top = FaceWithNormalAt(made.body, 0, 0, 1, 10.0);
    made.bottom = FaceWithNormalAt(made.body, 0, 0, -1, 0.0);
    return made;
}

std::vector<int> MakeCylinderFaces(int& body, bool nurbs) {
    body = ToBody(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 5.0, 10.0).Shape(), nurbs);
    std::vector<int> faces;
    int lateral = 0;
    for (int f : mdltest::FacesOf(body)) {
        // A face without a plane is told by a normal of near zero length. If there is none,
        // lateral stays 0 and still heads the list.
        if (QVFace(f).GetPlaneNormal().len() < 0.5) lateral = f;
        else faces.push_back(f);
    }
    faces.insert(faces.begin(), lateral);
    return faces;
}

int FaceWithNormalAt(int body, double nx, double ny, double nz, double height, const double* throughZ,
                     const double* throughX) {
    const QVVector want(nx, ny, nz);
    for (int f : mdltest::FacesOf(body)) {
        const QVUnitVector n = QVFace(f).GetPlaneNormal();
        if ((QVVector(n) - want).len() > 1e-6) continue;
        // % is the dot product, so want has to be of unit length. The height is signed along the
        // normal: a face at z = 110 looking down has height -110.
        if (std::fabs(GetFaceInnerPoint(QVFace(f)) % want - height) > 1e-6) continue;
        const QVBox box = QVFace(f).GetBox();
        // Touching the limit of the box counts as spanning. These filters part coplanar faces,
        // which agree in normal and height; without them the first match is returned.
        if (throughZ && (box.low().z() > *throughZ || box.high().z() < *throughZ)) continue;
        if (throughX && (box.low().x() > *throughX || box.high().x() < *throughX)) continue;
        return f;
    }
    return 0;
}

} // namespace structtest
