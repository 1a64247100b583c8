/*
 * Builds small test solids in OCCT, hands them to the kernel as body tags, and finds their faces
 * again by geometry. Each part starts as a 40 x 40 x 20 mm block standing on z = 0, has a cylinder
 * fused on or tools cut out, and crosses the bridge last. A failed step ends the build with 0.
 * Both face filters walk the list from BodyFaces, so callers need not rely on face order.
 */
#include "CollectorParts.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <cmath>

#include "MIL/para/MDL/MILFace.h"
#include "modelutil/FaceSurfaceParams.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace comptest {

int MakeCollectorPart(CollectorPart part, bool nurbs) {
    if (!kivu::pk::EnsureSession().ok()) return 0;
    const double top = 0.02;
    const gp_Dir up(0.0, 0.0, 1.0);
    auto cylinder = [&](double x, double z0, double r, double h) {
        return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 0.0, z0), up), r, h).Shape();
    };
    std::vector<TopoDS_Shape> tools;
    switch (part) {
        case CollectorPart::Counterbore:
            // Tools overshoot the block by 1 mm, so no tool end coincides with an outer face. The
            // drill spans z = -0.001 to 0.021 and the bore 0.015 to 0.021, leaving a step at 0.015
            // and the drill wall only below it.
            tools = {cylinder(0.0, -0.001, 0.003, top + 0.002), cylinder(0.0, top - 0.005, 0.006, 0.006)};
            break;
        case CollectorPart::FlatBlindHole:
            tools = {cylinder(0.0, top - 0.008, 0.003, 0.009)};
            break;
        case CollectorPart::TwoHoles:
            tools = {cylinder(-0.01, -0.001, 0.003, top + 0.002), cylinder(0.01, -0.001, 0.003, top + 0.002)};
            break;
        case CollectorPart::HalfHoleAtEdge:
            tools = {cylinder(0.02, -0.001, 0.003, top + 0.002)};
            break;
        case CollectorPart::Boss:
        case CollectorPart::Block:
        case CollectorPart::HalfBossAtEdge:
            break;
        case CollectorPart::PinInGroove: {
            // The inner cylinder overshoots the outer one at both ends, making the tool a clean
            // ring. Cutting that ring leaves the pin as untouched block material, hence its top at
            // z = 0.02.
            BRepAlgoAPI_Cut ring(cylinder(0.0, top - 0.005, 0.006, 0.006), cylinder(0.0, top - 0.006, 0.003, 0.008));
            if (!ring.IsDone()) return 0;
            tools = {ring.Shape()};
            break;
        }
    }
    TopoDS_Shape shape = BRepPrimAPI_MakeBox(gp_Pnt(-0.02, -0.02, 0.0), 0.04, 0.04, top).Shape();
    if (part == CollectorPart::Boss || part == CollectorPart::HalfBossAtEdge) {
        BRepAlgoAPI_Fuse fuse(shape, part == CollectorPart::Boss ? cylinder(0.0, top, 0.003, 0.005)
                                                                 : cylinder(0.02, 0.0, 0.003, top));
        if (!fuse.IsDone()) return 0;
        shape = fuse.Shape();
    }
    for (const TopoDS_Shape& tool : tools) {
        BRepAlgoAPI_Cut cut(shape, tool);
        if (!cut.IsDone()) return 0;
        shape = cut.Shape();
    }
    if (nurbs) {
        BRepBuilderAPI_NurbsConvert convert(shape, Standard_True);
        if (!convert.IsDone()) return 0;
        shape = convert.Shape();
    }
    kivu::pk::store::Tag body = 0;
    const kivu::pk::bridge::Status st =
        kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, kivu::pk::bridge::FromShapeOptions{}, body);
    return st.ok() ? static_cast<int>(body) : 0;
}

std::vector<int> BodyFaces(int body) {
    int n = 0;
    PK_FACE_t* faces = nullptr;
    PK_BODY_ask_faces(body, &n, &faces);
    // The tags are copied before the kernel's array is freed; a count of 0 gives an empty vector.
    std::vector<int> out(faces, faces + n);
    PK_MEMORY_free(faces);
    return out;
}

std::vector<int> FacesOfRadius(int body, double radius) {
    std::vector<int> out;
    for (int face : BodyFaces(body)) {
        QVPosition point;
        double r = 0, halfAngle = 0;
        QVUnitVector axis;
        // The half angle is not tested, so a cone whose reported radius matches is listed too.
        if (MILFace(face).GetConeParams(point, r, halfAngle, axis).IsOk() && std::fabs(r - radius) < 1e-7)
            out.push_back(face);
    }
    return out;
}

std::vector<int> PlanesAtHeight(int body, double z) {
    std::vector<int> out;
    for (int face : BodyFaces(body)) {
        QVPosition point;
        QVUnitVector normal;
        if (IsPlanarFace(MILFace(face)).GetValue() != 1) continue;
        if (!MILFace(face).GetPlaneParams(point, normal).IsOk()) continue;
        // The absolute value admits normals pointing up or down. A point's z gives the height of
        // the whole plane only when that plane is horizontal.
        if (std::fabs(std::fabs(normal.z()) - 1.0) < 1e-9 && std::fabs(point.z() - z) < 1e-7) out.push_back(face);
    }
    return out;
}

}  // namespace comptest
