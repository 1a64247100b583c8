/*
 * Each builder makes a shape with OCCT, mostly with fixed dimensions, and passes it to
 * ShapeIntoStore, which converts it to NURBS form on request and hands it to the bridge under the
 * shared test session. Failure travels by value: a step that isn't done gives a null shape or
 * returns early, and the caller sees body 0. The sheets on curved surfaces go through FaceOn,
 * whose bounds are the surface's own parameters, so their limits are angles or lengths along a
 * generator rather than coordinates.
 */
#include "OcctFixtures.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <gp_Ax1.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <functional>

#include "BridgeTestSupport.h"
#include "pk/bridge/Bridge.h"

namespace kivu::pk::occttest {

TopoDS_Shape CutAway(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  BRepAlgoAPI_Cut cut(a, b);
  return cut.IsDone() ? cut.Shape() : TopoDS_Shape();
}

PK_BODY_t ShapeIntoStore(const TopoDS_Shape& given, bool nurbs) {
  TopoDS_Shape shape = given;
  // Builders pass a null shape on when their own step fails, so this test is what turns those
  // failures into 0.
  if (shape.IsNull()) return 0;
  if (nurbs) {
    // The true flag asks for copied geometry, so the conversion doesn't share it with the caller's
    // shape.
    BRepBuilderAPI_NurbsConvert convert(shape, Standard_True);
    if (!convert.IsDone()) return 0;
    shape = convert.Shape();
  }
  bridge::FromShapeOptions options;
  store::Tag body = 0;
  const bridge::Status st = bridge::ShapeToBody(bridgetest::Session(), shape, options, body);
  return st.ok() ? body : 0;
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// The last argument is the tolerance for degenerate edges: a bound where the surface shrinks to a
// point, such as a sphere's pole or a cone's apex, becomes a degenerate edge.
TopoDS_Shape FaceOn(const Handle(Geom_Surface)& surf, double u0, double u1, double v0, double v1) {
  BRepBuilderAPI_MakeFace mk(surf, u0, u1, v0, v1, Precision::Confusion());
  return mk.IsDone() ? mk.Shape() : TopoDS_Shape();
}

}  // namespace

PK_BODY_t SquareSheet(double side, bool nurbs) {
  BRepBuilderAPI_MakeFace mk(gp_Pln(gp::XOY()), 0, side, 0, side);
  return ShapeIntoStore(mk.IsDone() ? mk.Shape() : TopoDS_Shape(), nurbs);
}

PK_BODY_t RectangleSheet(double x0, double y0, double x1, double y1, double bulge, bool nurbs) {
  if (bulge == 0.0) {
    BRepBuilderAPI_MakeFace mk(gp_Pln(gp::XOY()), x0, x1, y0, y1);
    return ShapeIntoStore(mk.IsDone() ? mk.Shape() : TopoDS_Shape(), nurbs);
  }
  // A biquadratic patch: only its middle pole leaves the plane, so its boundary stays in it.
  TColgp_Array2OfPnt poles(1, 3, 1, 3);
  // The poles are evenly spaced, so x runs linearly with u and y with v. The middle pole weighs
  // 0.5 * 0.5 at the centre: with a bulge of 4 the pole stands at height 4 and the surface peaks
  // at 1.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      poles(i, j) = gp_Pnt(x0 + (x1 - x0) * (i - 1) / 2.0, y0 + (y1 - y0) * (j - 1) / 2.0, i == 2 && j == 2 ? bulge : 0.0);
  Handle(Geom_Surface) patch = new Geom_BezierSurface(poles);
  // The flag is true whatever `nurbs` says, because the patch starts as a Bezier surface and the
  // conversion makes it a B-surface.
  return ShapeIntoStore(FaceOn(patch, 0, 1, 0, 1), true);
}

// At minor angle pi the band is at radius 5 - 1 = 4 and z = 0; at 3pi/2 it is at radius 5 and z =
// -1.
PK_BODY_t TorusBandSheet(double u0, double u1, bool nurbs) {
  Handle(Geom_Surface) torus = new Geom_ToroidalSurface(gp_Ax3(gp::XOY()), 5.0, 1.0);
  return ShapeIntoStore(FaceOn(torus, u0, u1, kPi, 1.5 * kPi), nurbs);
}

PK_BODY_t SphereCapSheet(double u0, double u1, bool nurbs) {
  Handle(Geom_Surface) sphere = new Geom_SphericalSurface(gp_Ax3(gp::XOY()), 3.0);
  return ShapeIntoStore(FaceOn(sphere, u0, u1, -0.5 * kPi, -0.25 * kPi), nurbs);
}

PK_BODY_t SphereLune(double angle, bool nurbs) {
  return ShapeIntoStore(BRepPrimAPI_MakeSphere(gp_Ax2(gp::Origin(), gp::DZ()), 3.0, angle).Shape(), nurbs);
}

PK_BODY_t SphereOctant(bool nurbs) {
  const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(gp_Ax2(gp::Origin(), gp::DZ()), 3.0).Shape();
  // The box's side of 5 exceeds the radius of 3, so only its three faces through the origin cut
  // the ball.
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 5.0, 5.0, 5.0).Shape();
  BRepAlgoAPI_Common common(sphere, box);
  return ShapeIntoStore(common.IsDone() ? common.Shape() : TopoDS_Shape(), nurbs);
}

PK_BODY_t CrossHoledCylinder(bool nurbs) {
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ()), 5.0, 20.0).Shape();
  // The tool runs from x = -10 to x = 10, beyond the cylinder's radius of 5 on both sides, so the
  // hole goes right through.
  const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-10, 0, 10), gp::DX()), 1.0, 20.0).Shape();
  BRepAlgoAPI_Cut cut(cylinder, hole);
  return ShapeIntoStore(cut.IsDone() ? cut.Shape() : TopoDS_Shape(), nurbs);
}

PK_BODY_t CentredBlock(double side, bool nurbs) {
  const double h = side / 2;
  return ShapeIntoStore(BRepPrimAPI_MakeBox(gp_Pnt(-h, -h, 0), gp_Pnt(h, h, side)).Shape(), nurbs);
}

PK_BODY_t HoledPlate(bool nurbs) {
  const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(40, 30, 10)).Shape();
  // Both tools reach from z = -1 to z = 11, past the plate's 0 to 10, so no tool face coincides
  // with its top or bottom.
  const TopoDS_Shape round = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(12, 15, -1), gp::DZ()), 5.0, 12.0).Shape();
  const TopoDS_Shape square = BRepPrimAPI_MakeBox(gp_Pnt(25, 10, -1), gp_Pnt(35, 20, 11)).Shape();
  BRepAlgoAPI_Cut first(plate, round);
  if (!first.IsDone()) return 0;
  BRepAlgoAPI_Cut second(first.Shape(), square);
  return ShapeIntoStore(second.IsDone() ? second.Shape() : TopoDS_Shape(), nurbs);
}

// The block [0, 40] x [0, 30] x [0, 20] with the edges that the test picks (by their end points) rounded.
TopoDS_Shape RoundedBlock(double radius, const std::function<bool(const gp_Pnt&, const gp_Pnt&)>& pick) {
  const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(40, 30, 20)).Shape();
  BRepFilletAPI_MakeFillet round(block);
  // The map holds an edge shared by two faces once, so each picked edge is added to the fillet a
  // single time. Its indices start at 1.
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(block, TopAbs_EDGE, edges);
  for (int i = 1; i <= edges.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(edges(i));
    // Which end comes first depends on the edge, so a pick should give the same answer with its
    // points swapped.
    if (pick(BRep_Tool::Pnt(TopExp::FirstVertex(e)), BRep_Tool::Pnt(TopExp::LastVertex(e)))) round.Add(radius, e);
  }
  round.Build();
  return round.IsDone() ? round.Shape() : TopoDS_Shape();
}

PK_BODY_t RoundedEdgeBlock(bool nurbs) {
  return ShapeIntoStore(RoundedBlock(2.0,
                             [](const gp_Pnt& a, const gp_Pnt& b) {
                               // Comparing with a point of the same x leaves only y = 30 and z =
                               // 20 to test. Both ends must pass: the upright edge from (40, 30,
                               // 0) to (40, 30, 20) fails at its lower end.
                               return a.Distance(gp_Pnt(a.X(), 30, 20)) < 1e-9 &&
                                      b.Distance(gp_Pnt(b.X(), 30, 20)) < 1e-9;
                             }),
                nurbs);
}

PK_BODY_t ConeSectorSheet(double u0, double u1, bool nurbs) {
  // The second parameter is length along the generator: at -2 sqrt(2) the radius is 2 - 2 = 0 and
  // z is -2, the apex.
  Handle(Geom_Surface) cone = new Geom_ConicalSurface(gp_Ax3(gp::XOY()), 0.25 * kPi, 2.0);
  return ShapeIntoStore(FaceOn(cone, u0, u1, -2.0 * std::sqrt(2.0), 0.0), nurbs);
}

PK_BODY_t RoundedCornerBlock(bool nurbs) {
  const gp_Pnt corner(40, 30, 20);
  return ShapeIntoStore(RoundedBlock(3.0,
                             [&](const gp_Pnt& a, const gp_Pnt& b) {
                               // One matching end is enough, since the three edges share only this
                               // corner.
                               return a.Distance(corner) < 1e-9 || b.Distance(corner) < 1e-9;
                             }),
                nurbs);
}

PK_BODY_t RevolvedProfileSolid(const std::vector<RevolvedCorner>& profile, double angle, bool nurbs,
                               double plane) {
  BRepBuilderAPI_MakeWire wire;
  const size_t n = profile.size();
  const double c = std::cos(plane), s = std::sin(plane);
  // Turns a profile point (r, z) into space: with `plane` at pi/2, r = 5 lands on (0, 5, z).
  const auto at = [&](double r, double z) { return gp_Pnt(r * c, r * s, z); };
  for (size_t i = 0; i < n; ++i) {
    const RevolvedCorner& a = profile[i];
    // The index wraps, so the last segment returns to the first corner, and an `arc` set on
    // profile[0] shapes that closing segment.
    const RevolvedCorner& b = profile[(i + 1) % n];
    const gp_Pnt pa = at(a.r, a.z), pb = at(b.r, b.z);
    if (b.arc) {
      GC_MakeArcOfCircle arc(pa, at(b.midR, b.midZ), pb);
      // Three points on one line define no circle, so such an arc ends the build with 0.
      if (!arc.IsDone()) return 0;
      wire.Add(BRepBuilderAPI_MakeEdge(arc.Value()).Edge());
    } else {
      // Neighbouring corners must differ: no edge can be made between equal points, and Edge()
      // then throws.
      wire.Add(BRepBuilderAPI_MakeEdge(pa, pb).Edge());
    }
  }
  // An empty profile adds no edge and so also ends here.
  if (!wire.IsDone()) return 0;
  // The true flag accepts only a planar wire, which holds because `at` puts every point in one
  // plane through the z axis.
  BRepBuilderAPI_MakeFace face(wire.Wire(), Standard_True);
  if (!face.IsDone()) return 0;
  BRepPrimAPI_MakeRevol revol(face.Face(), gp_Ax1(gp::Origin(), gp::DZ()), angle);
  return ShapeIntoStore(revol.IsDone() ? revol.Shape() : TopoDS_Shape(), nurbs);
}

}  // namespace kivu::pk::occttest
