// Sheets lying on the plane z = 0, made with OCCT for the tests of the booleans of sheets in one
// plane: outlines of lines, circles and a B-curve, faces bounded by them (or their B-surface
// copies), and faces sewn into one sheet.
#pragma once

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <vector>

namespace kivu::pk::planarsheettest {

// The closed polygon through the points.
inline TopoDS_Wire Polygon(const std::vector<gp_Pnt>& points) {
  BRepBuilderAPI_MakePolygon mk;
  for (const gp_Pnt& p : points) mk.Add(p);
  mk.Close();
  return mk.Wire();
}

inline TopoDS_Wire Rectangle(double x0, double y0, double x1, double y1) {
  return Polygon({gp_Pnt(x0, y0, 0), gp_Pnt(x1, y0, 0), gp_Pnt(x1, y1, 0), gp_Pnt(x0, y1, 0)});
}

// A circle about (x, y), its axis along +z or, `clockwise`, along -z.
inline TopoDS_Wire Disc(double x, double y, double r, bool clockwise = false) {
  const gp_Circ c(gp_Ax2(gp_Pnt(x, y, 0), clockwise ? -gp::DZ() : gp::DZ()), r);
  return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(c).Edge()).Wire();
}

// The rectangle [x0, x1] x [y0, y1] whose upper side is a B-curve bulging up by `bulge`.
inline TopoDS_Wire BCurveTop(double x0, double y0, double x1, double y1, double bulge) {
  BRepBuilderAPI_MakeWire w;
  w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(x0, y0, 0), gp_Pnt(x1, y0, 0)).Edge());
  w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(x1, y0, 0), gp_Pnt(x1, y1, 0)).Edge());
  TColgp_Array1OfPnt poles(1, 3);
  poles(1) = gp_Pnt(x1, y1, 0);
  poles(2) = gp_Pnt(0.5 * (x0 + x1), y1 + 2 * bulge, 0);
  poles(3) = gp_Pnt(x0, y1, 0);
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 0;
  knots(2) = 1;
  TColStd_Array1OfInteger mults(1, 2);
  mults(1) = mults(2) = 3;
  w.Add(BRepBuilderAPI_MakeEdge(Handle(Geom_BSplineCurve)(new Geom_BSplineCurve(poles, knots, mults, 2))).Edge());
  w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(x0, y1, 0), gp_Pnt(x0, y0, 0)).Edge());
  return w.Wire();
}

// A face on z = 0 (its plane's normal along -z when `down`) bounded by `outer` with holes, or its
// B-surface copy.
inline TopoDS_Face Face(const TopoDS_Wire& outer, const std::vector<TopoDS_Wire>& holes = {}, bool nurbs = false,
                        bool down = false) {
  BRepBuilderAPI_MakeFace mk(gp_Pln(gp::Origin(), down ? -gp::DZ() : gp::DZ()), outer, true);
  for (const TopoDS_Wire& h : holes) mk.Add(TopoDS::Wire(h.Reversed()));
  TopoDS_Shape face = mk.Face();
  if (nurbs) face = BRepBuilderAPI_NurbsConvert(face, true).Shape();
  return TopoDS::Face(face);
}

// Faces sewn along their common edges into one sheet.
inline TopoDS_Shape Sewn(const std::vector<TopoDS_Face>& faces) {
  BRepBuilderAPI_Sewing sew(1e-7);
  for (const TopoDS_Face& f : faces) sew.Add(f);
  sew.Perform();
  return sew.SewedShape();
}

}  // namespace kivu::pk::planarsheettest
