#include "BundledPart.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <vector>

#include "pk/api/pk_part_report.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace goldentest {

std::string BundledPartPath() { return std::string(KIVU_SOURCE_DIR) + "/tests/data/pk/block_holes.x_t"; }

int MakeBundledPart(bool nurbs) {
    if (!kivu::pk::EnsureSession().ok()) return 0;
    // Lengths in metres: a 60 x 40 x 20 mm block, its top face at z = 20 mm, holes drilled down.
    const double top = 0.02;
    const gp_Dir up(0.0, 0.0, 1.0);
    auto cylinder = [&](double x, double z0, double r, double h) {
        return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 0.0, z0), up), r, h).Shape();
    };
    auto cone = [&](double x, double z0, double r1, double r2, double h) {
        return BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(x, 0.0, z0), up), r1, r2, h).Shape();
    };
    const double pointHeight = 0.003 / std::tan(59.0 * M_PI / 180.0);  // a 118-degree drill point
    const std::vector<TopoDS_Shape> tools = {
        // Counterbore: a 5 mm through hole under a 10 mm bore 5 mm deep (the tools stand 1 mm proud).
        cylinder(-0.018, -0.001, 0.0025, top + 0.002),
        cylinder(-0.018, top - 0.005, 0.005, 0.006),
        // Countersink: a 5 mm through hole under a 90-degree sink 10 mm across at the top.
        cylinder(0.0, -0.001, 0.0025, top + 0.002),
        cone(0.0, top - 0.0025, 0.0025, 0.0025 + 0.0035, 0.0035),
        // Blind drilled hole: 6 mm across, 12 mm deep to the shoulder of its point.
        cylinder(0.018, top - 0.012, 0.003, 0.013),
        cone(0.018, top - 0.012 - pointHeight, 0.0, 0.003, pointHeight),
    };
    TopoDS_Shape shape = BRepPrimAPI_MakeBox(gp_Pnt(-0.03, -0.02, 0.0), 0.06, 0.04, top).Shape();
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

}  // namespace goldentest
