/*
 * Builds small test solids by OCCT booleans on one common block and hands them to the kernel
 * session as bodies. The public function opens the session, has the part modelled in a switch over
 * its kind, converts the finished shape to B-surfaces if asked, and sends it through the bridge.
 * Small helpers scale the dimensions and do the cutting and turning. A modelling step that reports
 * failure ends the build, and the caller then gets tag 0.
 */
#include "ExtraHoleParts.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "pk/api/pk_part_report.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace hrtest {

namespace {

constexpr double kMm = 0.001;

// Only positions are scaled here; bare lengths such as sphere radii must be multiplied by kMm
// where they are used.
gp_Pnt ExtraPoint(double x, double y, double z) { return gp_Pnt(x * kMm, y * kMm, z * kMm); }

// z0 is the base and the cylinder grows upwards: (8, 4, 13) spans z 8 to 21, one above the block's
// top at 20, so no tool face coincides with the top face.
TopoDS_Shape ExtraCylinder(double z0, double r, double h, double x = 0.0) {
    return BRepPrimAPI_MakeCylinder(gp_Ax2(ExtraPoint(x, 0, z0), gp_Dir(0, 0, 1)), r * kMm, h * kMm).Shape();
}

// Replaces shape only when the cut is done; on false it still holds the uncut solid.
bool ExtraCut(TopoDS_Shape& shape, const TopoDS_Shape& tool) {
    BRepAlgoAPI_Cut cut(shape, tool);
    if (!cut.IsDone()) return false;
    shape = cut.Shape();
    return true;
}

// The solid swept by a closed profile of (radius, z) points turned once about Z.
bool TurnedTool(std::initializer_list<std::pair<double, double>> profile, TopoDS_Shape& tool) {
    BRepBuilderAPI_MakePolygon polygon;
    for (const auto& [r, z] : profile) polygon.Add(ExtraPoint(r, 0, z));
    // Joins the last point to the first, so a profile doesn't repeat its start. For a profile from
    // (0, 8) to (0, 21) this edge lies on the axis and sweeps no face.
    polygon.Close();
    if (!polygon.IsDone()) return false;
    BRepBuilderAPI_MakeFace face(polygon.Wire(), Standard_True);
    if (!face.IsDone()) return false;
    BRepPrimAPI_MakeRevol revol(face.Face(), gp_Ax1(ExtraPoint(0, 0, 0), gp_Dir(0, 0, 1)));
    if (!revol.IsDone()) return false;
    tool = revol.Shape();
    return true;
}

// On false, shape may hold the bare block or a half-made part, so the caller must drop it.
bool ExtraBuild(ExtraPart kind, TopoDS_Shape& shape) {
    shape = BRepPrimAPI_MakeBox(ExtraPoint(-20, -15, 0), ExtraPoint(20, 15, 20)).Shape();
    switch (kind) {
        case ExtraPart::SphericalDimple:
            return ExtraCut(shape, BRepPrimAPI_MakeSphere(ExtraPoint(0, 0, 24), 6 * kMm).Shape());
        case ExtraPart::BallEndHole: {
            // Fused into one tool first: the sphere's upper half vanishes inside the cylinder, and
            // the lower half reaches down to z 6.
            BRepAlgoAPI_Fuse tool(ExtraCylinder(10, 4, 11), BRepPrimAPI_MakeSphere(ExtraPoint(0, 0, 10), 4 * kMm).Shape());
            if (!tool.IsDone()) return false;
            return ExtraCut(shape, tool.Shape());
        }
        case ExtraPart::PinInBlindHole: {
            if (!ExtraCut(shape, ExtraCylinder(8, 4, 13))) return false;
            // The pin stands on the floor at z 8 and ends at z 12, well below the opening.
            BRepAlgoAPI_Fuse fuse(shape, ExtraCylinder(8, 1, 4));
            if (!fuse.IsDone()) return false;
            shape = fuse.Shape();
            return true;
        }
        case ExtraPart::SphereBelowPlane:
            if (!ExtraCut(shape, BRepPrimAPI_MakeBox(ExtraPoint(-10, -8, 12), ExtraPoint(10, 8, 21)).Shape()))
                return false;
            return ExtraCut(shape, BRepPrimAPI_MakeSphere(ExtraPoint(5, 0, 12), 3 * kMm).Shape());
        case ExtraPart::HalfBoss: {
            BRepAlgoAPI_Fuse fuse(shape, ExtraCylinder(20, 5, 8, 20));
            if (!fuse.IsDone()) return false;
            shape = fuse.Shape();
            // Starts at z 19 to clear the overhang fully, yet only touches the block's side face
            // at x 20.
            return ExtraCut(shape, BRepPrimAPI_MakeBox(ExtraPoint(20, -10, 19), ExtraPoint(30, 10, 30)).Shape());
        }
        case ExtraPart::BlindHalfHole:
            return ExtraCut(shape, ExtraCylinder(8, 4, 13, 20));
        case ExtraPart::SlantedHalfHole: {
            // The tool: the cylinder above the plane through (20, 0, 8) tilted 30 degrees about Y.
            TopoDS_Shape halfSpace = BRepPrimAPI_MakeBox(ExtraPoint(0, -10, 8), ExtraPoint(40, 10, 40)).Shape();
            gp_Trsf tilt;
            // The turn lifts the plane on the block's side: at x 16 the floor is at 8 + 4 tan 30 =
            // 10.31.
            tilt.SetRotation(gp_Ax1(ExtraPoint(20, 0, 8), gp_Dir(0, 1, 0)), 30.0 * M_PI / 180.0);
            halfSpace = BRepBuilderAPI_Transform(halfSpace, tilt, Standard_True).Shape();
            BRepAlgoAPI_Common tool(ExtraCylinder(0, 4, 30, 20), halfSpace);
            if (!tool.IsDone()) return false;
            return ExtraCut(shape, tool.Shape());
        }
        case ExtraPart::TeardropHole: {
            // The roof: a square prism along Z turned 45 degrees, its sides tangent to the circle.
            const double r = 1.5;
            TopoDS_Shape roof = BRepPrimAPI_MakeBox(ExtraPoint(0, 0, 8), ExtraPoint(r, r, 21)).Shape();
            gp_Trsf turn;
            // The square's corners (1.5, 0) and (0, 1.5) lie on the circle and turn to 45 and 135
            // degrees, which leaves 270 degrees of wall.
            turn.SetRotation(gp_Ax1(ExtraPoint(0, 0, 0), gp_Dir(0, 0, 1)), M_PI / 4);
            roof = BRepBuilderAPI_Transform(roof, turn, Standard_True).Shape();
            BRepAlgoAPI_Fuse tool(ExtraCylinder(8, r, 13), roof);
            if (!tool.IsDone()) return false;
            return ExtraCut(shape, tool.Shape());
        }
        case ExtraPart::ChamferedBlindHole:
        case ExtraPart::PinInChamferedHole: {
            TopoDS_Shape tool;
            if (!TurnedTool({{0, 8}, {3, 8}, {4, 9}, {4, 21}, {0, 21}}, tool) || !ExtraCut(shape, tool)) return false;
            if (kind == ExtraPart::ChamferedBlindHole) return true;
            BRepAlgoAPI_Fuse fuse(shape, ExtraCylinder(8, 1, 4));
            if (!fuse.IsDone()) return false;
            shape = fuse.Shape();
            return true;
        }
        case ExtraPart::ChamferedRingGroove: {
            TopoDS_Shape tool;
            // The profile stays between r 4 and r 8, off the axis, so the island survives; the
            // flat floor runs from r 5 to r 7.
            return TurnedTool({{4, 21}, {4, 17}, {5, 16}, {7, 16}, {8, 17}, {8, 21}}, tool) && ExtraCut(shape, tool);
        }
    }
    return false;
}

}  // namespace

// The caller owns the returned body and must delete it.
int MakeExtraPart(ExtraPart kind, bool nurbs) {
    if (!kivu::pk::EnsureSession().ok()) return 0;
    TopoDS_Shape shape;
    if (!ExtraBuild(kind, shape)) return 0;
    // Converted last, so the booleans always work on the analytic shapes and both variants share
    // one construction.
    if (nurbs) {
        BRepBuilderAPI_NurbsConvert convert(shape, Standard_True);
        if (!convert.IsDone()) return 0;
        shape = convert.Shape();
    }
    kivu::pk::store::Tag body = 0;
    const kivu::pk::bridge::Status st = kivu::pk::bridge::ShapeToBody(
        kivu::pk::store::TheSession(), shape, kivu::pk::bridge::FromShapeOptions{}, body);
    return st.ok() ? static_cast<int>(body) : 0;
}

}  // namespace hrtest
