#include "RevolutionFixtures.h"

#include <gtest/gtest.h>

#include <numbers>
#include <utility>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <gp_Ax2.hxx>

#include "KernelFixtures.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "modelutil/TopologyAccessors.h"
#include "ProcessFixtures.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"

namespace revtest {
namespace {

gp_Ax2 RevFrameAt(double x) { return gp_Ax2(gp_Pnt(x, 0.0, 0.0), gp_Dir(0.0, 0.0, 1.0), gp_Dir(1.0, 0.0, 0.0)); }

int RevBodyOfShape(const TopoDS_Shape& shape) {
    mdltest::StartKernel();
    kivu::pk::bridge::FromShapeOptions options;
    kivu::pk::store::Tag body = 0;
    const kivu::pk::bridge::Status status =
        kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, options, body);
    EXPECT_TRUE(status.ok()) << status.message;
    return status.ok() ? static_cast<int>(body) : 0;
}

int RevNurbsBodyOfShape(const TopoDS_Shape& shape) {
    BRepBuilderAPI_NurbsConvert convert(shape, Standard_True);
    EXPECT_TRUE(convert.IsDone());
    return convert.IsDone() ? RevBodyOfShape(convert.Shape()) : 0;
}

int RevSurfaceTypeOf(int face) {
    int type = 7, fromCache = 0;
    MILFace(face).GetSurfaceType(type, fromCache);
    return type;
}

}  // namespace

const QVPosition kQuarterCentre(20.0, 0.0, 0.0);
const QVPosition kHalfCentre(100.0, 0.0, 0.0);
const QVPosition kThreeQuarterCentre(120.0, 0.0, 0.0);

int MakeSplitCylinder() {
    mdltest::StartKernel();
    const int body = processtest::MakeCylinder();
    processtest::SplitCylinderSide(body);
    return body;
}

int MakeQuarterCylinder() {
    return RevBodyOfShape(BRepPrimAPI_MakeCylinder(RevFrameAt(kQuarterCentre.x()), 2.0, 3.0, std::numbers::pi / 2).Shape());
}

int MakeHalfCylinder() {
    return RevBodyOfShape(BRepPrimAPI_MakeCylinder(RevFrameAt(kHalfCentre.x()), 2.0, 3.0, std::numbers::pi).Shape());
}

int MakeSplitThreeQuarterCylinder() {
    const double cx = kThreeQuarterCentre.x();
    const int body = RevBodyOfShape(BRepPrimAPI_MakeCylinder(RevFrameAt(cx), 2.0, 3.0, 1.5 * std::numbers::pi).Shape());
    for (const auto& [x, y] : {std::pair{cx, 2.0}, std::pair{cx - 2.0, 0.0}}) {
        PK_LINE_sf_t sf;
        sf.basis_set.location = {{x, y, 0.0}};
        sf.basis_set.axis = {{0.0, 0.0, 1.0}};
        PK_LINE_t line = 0;
        EXPECT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
        EXPECT_EQ(PK_BODY_imprint_curve(body, line, {{0.0, 3.0}}, nullptr, nullptr, nullptr, nullptr),
                  PK_ERROR_no_errors);
    }
    return body;
}

int MakeCone() { return RevBodyOfShape(BRepPrimAPI_MakeCone(RevFrameAt(40.0), 3.0, 1.0, 4.0).Shape()); }

int MakeTorusSegment() {
    return RevBodyOfShape(BRepPrimAPI_MakeTorus(RevFrameAt(60.0), 4.0, 1.0, std::numbers::pi / 3).Shape());
}

int MakeSphere() { return RevBodyOfShape(BRepPrimAPI_MakeSphere(gp_Pnt(80.0, 0.0, 0.0), 2.0).Shape()); }

const QVPosition kNurbsQuarterCentre(140.0, 0.0, 0.0);
const QVPosition kNurbsTorusCentre(160.0, 0.0, 0.0);

int MakeNurbsHalfCylinder() {
    return RevNurbsBodyOfShape(
        BRepPrimAPI_MakeCylinder(RevFrameAt(kHalfCentre.x()), 2.0, 3.0, std::numbers::pi).Shape());
}

int MakeNurbsQuarterCylinder() {
    return RevNurbsBodyOfShape(
        BRepPrimAPI_MakeCylinder(RevFrameAt(kNurbsQuarterCentre.x()), 2.0, 3.0, std::numbers::pi / 2).Shape());
}

int MakeNurbsTorusSegment() {
    return RevNurbsBodyOfShape(
        BRepPrimAPI_MakeTorus(RevFrameAt(kNurbsTorusCentre.x()), 4.0, 1.0, std::numbers::pi / 3).Shape());
}

const QVPosition kSteppedCentre(180.0, 0.0, 0.0);

SteppedTurn MakeSteppedQuarterTurn(bool nurbs) {
    const double cx = kSteppedCentre.x();
    BRepBuilderAPI_MakePolygon polygon;
    for (const auto& [x, z] : {std::pair{0.0, 0.0}, std::pair{3.0, 0.0}, std::pair{3.0, 4.0}, std::pair{2.0, 4.0},
                               std::pair{2.0, 8.0}, std::pair{0.0, 8.0}})
        polygon.Add(gp_Pnt(cx + x, 0.0, z));
    polygon.Close();
    const TopoDS_Face profile = BRepBuilderAPI_MakeFace(polygon.Wire(), Standard_True).Face();
    const TopoDS_Shape turn =
        BRepPrimAPI_MakeRevol(profile, gp_Ax1(gp_Pnt(cx, 0.0, 0.0), gp_Dir(0.0, 0.0, 1.0)), std::numbers::pi / 2)
            .Shape();
    SteppedTurn stepped;
    stepped.body = nurbs ? RevNurbsBodyOfShape(turn) : RevBodyOfShape(turn);
    // The profile edges from the bottom up: their middles in the plane y = 0.
    const std::pair<double, double> middles[] = {{1.5, 0.0}, {3.0, 2.0}, {2.5, 4.0}, {2.0, 6.0}, {1.0, 8.0}};
    for (const auto& [x, z] : middles) {
        const QVPosition mid(cx + x, 0.0, z);
        for (int edge : mdltest::EdgesOf(stepped.body)) {
            if (QVEdge(edge).GetMidPos().distance(mid) > 1e-6) continue;
            stepped.edges.push_back(edge);
            // The face across from the planar profile face at y = 0.
            QVFace a, b;
            GetEdgeFaces(QVEdge(edge), a, b);
            const bool aIsProfile = std::fabs(QVFace(a.GetTag()).GetBox().high().y()) < 1e-6;
            stepped.faces.push_back(aIsProfile ? b.GetTag() : a.GetTag());
            break;
        }
    }
    return stepped;
}

std::vector<int> CurvedFacesOf(int body) {
    std::vector<int> faces;
    for (int face : mdltest::FacesOf(body)) {
        if (RevSurfaceTypeOf(face) != 0) faces.push_back(face);
    }
    return faces;
}

std::vector<int> PlanarFacesOf(int body) {
    std::vector<int> faces;
    for (int face : mdltest::FacesOf(body)) {
        if (RevSurfaceTypeOf(face) == 0) faces.push_back(face);
    }
    return faces;
}

}  // namespace revtest
