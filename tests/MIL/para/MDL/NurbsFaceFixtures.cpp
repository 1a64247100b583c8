/*
 * Builds small sheet bodies for tests from OCCT geometry. A surface is cut to a face, in most
 * cases converted to NURBS, and handed through the bridge to the shared kernel session; the result
 * is the tag of the sheet's one face. Apart from the traced sheet, which lies in world coordinates
 * and is returned as a body, the shapes sit in one common tilted frame away from the origin, which
 * GetNurbsFrame reports for comparison. A step that fails is recorded as a test failure and gives
 * 0, so callers need to check the tag.
 */
#include "NurbsFaceFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// OCCT's collection headers derive from std::iterator, which C++17 deprecates.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfEllipse.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>

#include "MilFixtures.h"
#include "pk/bridge/Bridge.h"

namespace miltest {

namespace {

// The frame is shifted and tilted so that a result which holds only for the world origin or the
// world axes shows up as wrong. gp_Dir scales the axis to length 1.
const gp_Pnt kOrigin(1.0, -2.0, 0.5);
const gp_Dir kAxis(0.3, -0.2, 1.0);
// Across the axis: the part of world X perpendicular to it.
gp_Dir XAxis() { return gp_Dir(gp_Vec(kAxis).Crossed(gp_Vec(1, 0, 0)).Crossed(gp_Vec(kAxis))); }
// XAxis is already perpendicular to the axis, so gp_Ax3 keeps it unchanged and the frame's x
// direction is the one GetNurbsFrame returns.
gp_Ax3 Frame() { return gp_Ax3(kOrigin, kAxis, XAxis()); }

// The single face of the sheet the bridge makes of a face on the surface, converted to NURBS first
// unless `convert` is false.
int FaceOnSurface(const opencascade::handle<Geom_Surface>& surface, double u0, double u1, double v0, double v1,
                  bool convert) {
    // The kernel has to be running before the bridge writes into its session.
    StartKernel();
    // The bounds are in the surface's own parameters: radians around a turned surface, lengths
    // along a straight one. The last argument is the tolerance for degenerate edges.
    BRepBuilderAPI_MakeFace make(surface, u0, u1, v0, v1, 1e-7);
    EXPECT_TRUE(make.IsDone());
    if (!make.IsDone()) return 0;
    TopoDS_Shape shape = make.Face();
    if (convert) {
        BRepBuilderAPI_NurbsConvert converted(make.Face(), Standard_True);
        shape = converted.Shape();
        // Makes sure that the conversion really left a B-spline surface; otherwise a test meant
        // for free-form faces would pass on an analytic one.
        for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
            const opencascade::handle<Geom_Surface> s = BRep_Tool::Surface(TopoDS::Face(it.Current()));
            EXPECT_TRUE(s->DynamicType() == STANDARD_TYPE(Geom_BSplineSurface));
        }
    }
    kivu::pk::store::Session& session = kivu::pk::store::TheSession();
    kivu::pk::bridge::FromShapeOptions options;
    kivu::pk::store::Tag body = 0;
    const kivu::pk::bridge::Status status = kivu::pk::bridge::ShapeToBody(session, shape, options, body);
    EXPECT_TRUE(status.ok()) << status.message;
    if (!status.ok()) return 0;
    const std::vector<int> faces = FacesOf(static_cast<int>(body));
    // More than one face is reported as a failure, yet the first is still returned; an empty body
    // gives 0.
    EXPECT_EQ(faces.size(), 1u);
    return faces.empty() ? 0 : faces.front();
}

// The single face of the sheet the bridge makes of the NURBS conversion of a face on the surface.
int FaceOnNurbs(const opencascade::handle<Geom_Surface>& surface, double u0, double u1, double v0, double v1) {
    return FaceOnSurface(surface, u0, u1, v0, v1, true);
}

}  // namespace

NurbsFrame GetNurbsFrame() {
    const gp_Dir x = XAxis();
    return {QVPosition(kOrigin.X(), kOrigin.Y(), kOrigin.Z()), QVUnitVector(kAxis.X(), kAxis.Y(), kAxis.Z()),
            QVUnitVector(x.X(), x.Y(), x.Z())};
}

// A rectangle of 4 by 3. Its v range starts at 0.5, so the frame's origin lies outside the face.
int MakeNurbsPlaneFace() { return FaceOnNurbs(new Geom_Plane(Frame()), -1.0, 3.0, 0.5, 3.5); }

// The same rectangle left as an analytic plane, for comparing the two representations.
int MakeFramePlaneFace() { return FaceOnSurface(new Geom_Plane(Frame()), -1.0, 3.0, 0.5, 3.5, false); }

// Each column and row adds a cell of 2 by 2 with a hole of radius 0.5 in its middle. With 3
// columns and 2 rows the plate is 6 by 4 with six holes, and its area is 24 - 6 * 0.25 * pi, about
// 19.29.
int MakePerforatedPlateFace(int columns, int rows, bool nurbs) {
    StartKernel();
    const gp_Ax3 f = Frame();
    const gp_Vec x(f.XDirection()), y(f.YDirection());
    // Turns plate coordinates into points in space; x and y have length 1, so lengths are kept.
    const auto at = [&](double u, double v) { return kOrigin.Translated(u * x + v * y); };
    const double w = 2.0 * columns, h = 2.0 * rows;
    const TopoDS_Wire outer = BRepBuilderAPI_MakePolygon(at(0, 0), at(w, 0), at(w, h), at(0, h), Standard_True).Wire();
    BRepBuilderAPI_MakeFace make(new Geom_Plane(f), outer, Standard_True);
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            const gp_Circ circle(gp_Ax2(at(2.0 * i + 1.0, 2.0 * j + 1.0), f.Direction(), f.XDirection()), 0.5);
            const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(circle).Edge();
            TopoDS_Wire hole = BRepBuilderAPI_MakeWire(edge).Wire();
            // The circle turns about the plane's normal in the same sense as the outer wire. A
            // hole has to run the other way, or it would not bound the material from inside.
            hole.Reverse();
            make.Add(hole);
        }
    EXPECT_TRUE(make.IsDone());
    if (!make.IsDone()) return 0;
    TopoDS_Shape shape = make.Face();
    if (nurbs) shape = BRepBuilderAPI_NurbsConvert(make.Face(), Standard_True).Shape();
    kivu::pk::store::Tag body = 0;
    const kivu::pk::bridge::Status status =
        kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, kivu::pk::bridge::FromShapeOptions(), body);
    EXPECT_TRUE(status.ok()) << status.message;
    if (!status.ok()) return 0;
    const std::vector<int> faces = FacesOf(static_cast<int>(body));
    EXPECT_EQ(faces.size(), 1u);
    return faces.empty() ? 0 : faces.front();
}

// Covers 2 radians of the turn, so the face is open and has no seam.
int MakeNurbsCylinderFace(double radius) {
    return FaceOnNurbs(new Geom_CylindricalSurface(Frame(), radius), 0.0, 2.0, 0.0, 3.0);
}

// The radius holds at v = 0, and v runs along the slanted side: at v = 3 the radius is radius + 3
// * sin(angle). Radius 2 with an angle of pi / 6 ends at 3.5.
int MakeNurbsConeFace(double radius, double angle) {
    return FaceOnNurbs(new Geom_ConicalSurface(Frame(), angle, radius), 0.0, 2.5, 0.0, 3.0);
}

// The v bounds are latitudes in radians; a bound of pi / 2 in either direction reaches a pole,
// where the edge shrinks to a point.
int MakeNurbsSphereFace(double radius, double u1, double v0, double v1) {
    return FaceOnNurbs(new Geom_SphericalSurface(Frame(), radius), 0.0, u1, v0, v1);
}

// A full turn, with its two straight ends meeting at the angle `start`.
int MakeNurbsCylinderTurn(double radius, double start) {
    return FaceOnNurbs(new Geom_CylindricalSurface(Frame(), radius), start, start + 2.0 * M_PI, 0.0, 3.0);
}

// The latitudes from -0.6 to 0.9 cross the equator and stay clear of both poles.
int MakeNurbsSpherePatch(double radius) {
    return FaceOnNurbs(new Geom_SphericalSurface(Frame(), radius), 0.2, 1.8, -0.6, 0.9);
}

int MakeNurbsTorusFace(double major, double minor) {
    return FaceOnNurbs(new Geom_ToroidalSurface(Frame(), major, minor), 0.0, 1.5, 0.0, 2.0);
}

int MakeNurbsSpunFace() {
    const gp_Ax3 f = Frame();
    const gp_Vec x(f.XDirection()), z(f.Direction());
    // Pairs of radius and height for the poles of a cubic. The curve touches only the first and
    // last of them; halfway it has radius (2 + 3 * 3 + 3 * 2.5 + 3.5) / 8 = 2.75 at height 1.5.
    const double profile[4][2] = {{2.0, 0.0}, {3.0, 1.0}, {2.5, 2.0}, {3.5, 3.0}};
    TColgp_Array1OfPnt poles(1, 4);
    for (int i = 0; i < 4; ++i) poles(i + 1) = kOrigin.Translated(profile[i][0] * x + profile[i][1] * z);
    opencascade::handle<Geom_Curve> meridian = new Geom_BezierCurve(poles);
    return FaceOnNurbs(new Geom_SurfaceOfRevolution(meridian, gp_Ax1(kOrigin, kAxis)), 0.0, 2.0, 0.0, 1.0);
}

int MakeNurbsExtrudedFace() {
    const gp_Elips ellipse(Frame().Ax2(), 3.0, 1.5);
    const opencascade::handle<Geom_TrimmedCurve> arc = GC_MakeArcOfEllipse(ellipse, 0.3, 2.0, Standard_True).Value();
    // The u bounds repeat the arc's own trim, as the extruded surface takes u from the arc. The
    // direction has length 1, so v up to 4 is a height of 4.
    return FaceOnNurbs(new Geom_SurfaceOfLinearExtrusion(arc, gp_Vec(kAxis)), 0.3, 2.0, 0.0, 4.0);
}

int MakeTracedSideSheet() {
    StartKernel();
    const gp_Pnt a(0, 0, 0), b(2, 0, 0), c(2, 1, 0);
    TColgp_Array1OfPnt poles(1, 3);
    poles(1) = a;
    poles(2) = b;
    // The last two poles coincide, so the curve is the straight line from a to b run at uneven
    // speed, coming to rest at b. With the middle weight sqrt(0.5), the parameter 0.5 already lies
    // at x = 1.414 and not at 1.
    poles(3) = b;
    TColStd_Array1OfReal weights(1, 3);
    weights(1) = weights(3) = 1.0;
    weights(2) = std::sqrt(0.5);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0.0;
    knots(2) = 1.0;
    TColStd_Array1OfInteger mults(1, 2);
    // A multiplicity of degree + 1 at both ends makes the curve start and end exactly on its outer
    // poles, where the neighbouring edges join.
    mults(1) = mults(2) = 3;
    const opencascade::handle<Geom_Curve> traced = new Geom_BSplineCurve(poles, weights, knots, mults, 2);
    BRepBuilderAPI_MakeWire wire;
    // The edges go in head to tail, a to b to c and back to a, since each added edge must connect
    // to the wire so far.
    wire.Add(BRepBuilderAPI_MakeEdge(traced).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(b, c).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(c, a).Edge());
    EXPECT_TRUE(wire.IsDone());
    if (!wire.IsDone()) return 0;
    BRepBuilderAPI_MakeFace face(wire.Wire(), Standard_True);
    EXPECT_TRUE(face.IsDone());
    if (!face.IsDone()) return 0;
    kivu::pk::store::Tag body = 0;
    const kivu::pk::bridge::Status status =
        kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), face.Face(), kivu::pk::bridge::FromShapeOptions{}, body);
    EXPECT_TRUE(status.ok()) << status.message;
    return status.ok() ? static_cast<int>(body) : 0;
}

}  // namespace miltest
