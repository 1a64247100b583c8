// Sheets lying on the plane z = 0, made with OCCT for the tests of the booleans of sheets in one
// plane: outlines of lines, circles and a B-curve, faces bounded by them (or their B-surface
// copies), faces sewn into one sheet, and sheets of tight and loose edges.
#pragma once

#include <BRep_Builder.hxx>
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
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <cmath>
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

// The cubic B-curve from a to b whose inner poles stand a third of the way along, pushed aside by
// `bow` times the chord's length (to the left of a b for a positive bow).
inline TopoDS_Edge Bow(const gp_Pnt& a, const gp_Pnt& b, double bow) {
  const gp_Vec ab(a, b);
  const gp_Vec side = gp_Vec(-ab.Y(), ab.X(), 0) * bow;
  TColgp_Array1OfPnt poles(1, 4);
  poles(1) = a;
  poles(2) = a.Translated(ab / 3 + side);
  poles(3) = a.Translated(ab * (2.0 / 3) + side);
  poles(4) = b;
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 0;
  knots(2) = 1;
  TColStd_Array1OfInteger mults(1, 2);
  mults(1) = mults(2) = 4;
  return BRepBuilderAPI_MakeEdge(Handle(Geom_BSplineCurve)(new Geom_BSplineCurve(poles, knots, mults, 3))).Edge();
}

inline gp_Pnt Polar(double x, double y, double r, double angle) {
  return gp_Pnt(x + r * std::cos(angle), y + r * std::sin(angle), 0);
}

// A gear's outline about (x, y): `teeth` teeth from the root circle to the tip circle, each flank a
// cubic B-curve, the tips and the gaps between teeth arcs of those circles.
inline TopoDS_Wire Gear(double x, double y, double root, double tip, int teeth) {
  BRepBuilderAPI_MakeWire w;
  const double pitch = 2 * M_PI / teeth;
  const gp_Ax2 axis(gp_Pnt(x, y, 0), gp::DZ());
  for (int k = 0; k < teeth; ++k) {
    const double a = k * pitch;
    w.Add(Bow(Polar(x, y, root, a + 0.25 * pitch), Polar(x, y, tip, a + 0.4 * pitch), -0.1));
    w.Add(BRepBuilderAPI_MakeEdge(gp_Circ(axis, tip), Polar(x, y, tip, a + 0.4 * pitch), Polar(x, y, tip, a + 0.6 * pitch))
              .Edge());
    w.Add(Bow(Polar(x, y, tip, a + 0.6 * pitch), Polar(x, y, root, a + 0.75 * pitch), -0.1));
    w.Add(BRepBuilderAPI_MakeEdge(gp_Circ(axis, root), Polar(x, y, root, a + 0.75 * pitch),
                                  Polar(x, y, root, a + 1.25 * pitch))
              .Edge());
  }
  return w.Wire();
}

// A gear's outline as Gear's, its tips arcs of the length `tip_length` (short tips, as gears exported
// with pointed teeth have).
inline TopoDS_Wire ShortTipGear(double x, double y, double root, double tip, int teeth, double tip_length) {
  BRepBuilderAPI_MakeWire w;
  const double pitch = 2 * M_PI / teeth, half = 0.5 * tip_length / tip;
  const gp_Ax2 axis(gp_Pnt(x, y, 0), gp::DZ());
  for (int k = 0; k < teeth; ++k) {
    const double a = k * pitch;
    w.Add(Bow(Polar(x, y, root, a + 0.25 * pitch), Polar(x, y, tip, a + 0.5 * pitch - half), -0.1));
    w.Add(BRepBuilderAPI_MakeEdge(gp_Circ(axis, tip), Polar(x, y, tip, a + 0.5 * pitch - half),
                                  Polar(x, y, tip, a + 0.5 * pitch + half))
              .Edge());
    w.Add(Bow(Polar(x, y, tip, a + 0.5 * pitch + half), Polar(x, y, root, a + 0.75 * pitch), -0.1));
    w.Add(BRepBuilderAPI_MakeEdge(gp_Circ(axis, root), Polar(x, y, root, a + 0.75 * pitch),
                                  Polar(x, y, root, a + 1.25 * pitch))
              .Edge());
  }
  return w.Wire();
}

// The shape with every `every`-th edge from the `first` (in the order they are explored) and its
// vertices given the tolerance `tol`: one sheet of tight and loose edges, as exported outlines are.
inline TopoDS_Shape Loosened(const TopoDS_Shape& shape, double tol, int every, int first) {
  BRep_Builder b;
  int k = 0;
  for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next(), ++k) {
    if (k < first || (k - first) % every != 0) continue;
    const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
    b.UpdateEdge(e, tol);
    for (TopExp_Explorer v(e, TopAbs_VERTEX); v.More(); v.Next()) b.UpdateVertex(TopoDS::Vertex(v.Current()), tol);
  }
  return shape;
}

// A knurl's outline about (x, y): `ridges` B-curves between points on the circle of radius r, each
// bowing out by `depth` of its chord, meeting one another at corners.
inline TopoDS_Wire Knurl(double x, double y, double r, int ridges, double depth) {
  BRepBuilderAPI_MakeWire w;
  const double pitch = 2 * M_PI / ridges;
  for (int k = 0; k < ridges; ++k)
    w.Add(Bow(Polar(x, y, r, k * pitch), Polar(x, y, r, (k + 1) * pitch), -depth));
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
