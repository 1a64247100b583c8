// Mass properties of planar faces and of sheets of them, measured from the store's geometry, against
// OCCT's integration of the very faces they were made from: polygons, circular holes, arcs, ellipses,
// polynomial and rational B-curve edges, each flat and tilted far from the origin, each in both senses;
// their B-surface copies go to OCCT and must agree as well.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <Geom_Curve.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GC_MakeArcOfEllipse.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomConvert.hxx>
#include <Geom_Plane.hxx>
#include <gp_Pln.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <BRep_Tool.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/PlanarMass.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/store/Store.h"

namespace kivu::pk {
namespace {

constexpr double kPlanarPi = 3.14159265358979323846;

// ---- Outlines in the plane z = 0, counter-clockwise seen from +z -----------------------------------

TopoDS_Wire PolygonWire(const std::vector<gp_Pnt>& pts) {
  BRepBuilderAPI_MakePolygon poly;
  for (const gp_Pnt& p : pts) poly.Add(p);
  poly.Close();
  return poly.Wire();
}

TopoDS_Wire CircleWire(double x, double y, double r) {
  return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(x, y, 0), gp::DZ()), r)).Edge()).Wire();
}

TopoDS_Wire EdgesWire(const std::vector<TopoDS_Edge>& edges) {
  BRepBuilderAPI_MakeWire mw;
  for (const TopoDS_Edge& e : edges) mw.Add(e);
  return mw.Wire();
}

TopoDS_Edge Segment(const gp_Pnt& a, const gp_Pnt& b) { return BRepBuilderAPI_MakeEdge(a, b).Edge(); }

TopoDS_Edge Arc(const gp_Pnt& a, const gp_Pnt& mid, const gp_Pnt& b) {
  return BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(a, mid, b).Value()).Edge();
}

// The face bounded by `outer` with `holes` (each given counter-clockwise) cut out of it.
TopoDS_Shape PlaneFace(const TopoDS_Wire& outer, const std::vector<TopoDS_Wire>& holes = {}) {
  BRepBuilderAPI_MakeFace mf(outer, Standard_True);
  for (const TopoDS_Wire& h : holes) mf.Add(TopoDS::Wire(h.Reversed()));
  return mf.Shape();
}

// An L-shaped hexagon.
TopoDS_Shape Polygon() {
  return PlaneFace(PolygonWire({gp_Pnt(0, 0, 0), gp_Pnt(30, 0, 0), gp_Pnt(30, 10, 0), gp_Pnt(12, 10, 0),
                                gp_Pnt(12, 25, 0), gp_Pnt(0, 25, 0)}));
}

// A plate outline with round holes of several sizes, as the plates whose faces cost most.
TopoDS_Shape RoundHoles() {
  std::vector<TopoDS_Wire> holes;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 4; ++j) holes.push_back(CircleWire(6 + 9 * i, 5 + 7 * j, 1.0 + 0.25 * ((i + j) % 4)));
  return PlaneFace(PolygonWire({gp_Pnt(0, 0, 0), gp_Pnt(60, 0, 0), gp_Pnt(60, 30, 0), gp_Pnt(0, 30, 0)}), holes);
}

// An obround slot outline (two lines, two half circles) around a hole bounded by a quarter arc and
// two lines, and a circular hole.
TopoDS_Shape Arcs() {
  const TopoDS_Wire outer = EdgesWire({Segment(gp_Pnt(0, 0, 0), gp_Pnt(40, 0, 0)),
                                       Arc(gp_Pnt(40, 0, 0), gp_Pnt(50, 10, 0), gp_Pnt(40, 20, 0)),
                                       Segment(gp_Pnt(40, 20, 0), gp_Pnt(0, 20, 0)),
                                       Arc(gp_Pnt(0, 20, 0), gp_Pnt(-10, 10, 0), gp_Pnt(0, 0, 0))});
  const double c = std::sqrt(0.5) * 6;
  const TopoDS_Wire quarter = EdgesWire({Segment(gp_Pnt(5, 5, 0), gp_Pnt(11, 5, 0)),
                                         Arc(gp_Pnt(11, 5, 0), gp_Pnt(5 + c, 5 + c, 0), gp_Pnt(5, 11, 0)),
                                         Segment(gp_Pnt(5, 11, 0), gp_Pnt(5, 5, 0))});
  return PlaneFace(outer, {quarter, CircleWire(30, 10, 4)});
}

// An elliptic outline with a half-ellipse hole closed by a line.
TopoDS_Shape Ellipses() {
  const gp_Elips outer(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ(), gp_Dir(1, 1, 0)), 25, 12);
  const gp_Elips inner(gp_Ax2(gp_Pnt(-4, 2, 0), gp::DZ(), gp::DX()), 8, 3);
  Handle(Geom_TrimmedCurve) half = GC_MakeArcOfEllipse(inner, 0.0, kPlanarPi, Standard_True).Value();
  const TopoDS_Wire hole =
      EdgesWire({BRepBuilderAPI_MakeEdge(half).Edge(), Segment(half->EndPoint(), half->StartPoint())});
  return PlaneFace(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(outer).Edge()).Wire(), {hole});
}

// A cubic B-curve through points, closed by two lines.
TopoDS_Shape PolynomialCurve() {
  Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, 6);
  const double xs[6] = {0, 6, 14, 22, 30, 36}, ys[6] = {0, 9, 4, 13, 6, 0};
  for (int i = 0; i < 6; ++i) pts->SetValue(i + 1, gp_Pnt(xs[i], ys[i], 0));
  GeomAPI_Interpolate interp(pts, Standard_False, 1e-9);
  interp.Perform();
  Handle(Geom_BSplineCurve) top = interp.Curve();
  top->Reverse();  // from (36, 0) back to (0, 0) over the top
  return PlaneFace(EdgesWire({Segment(gp_Pnt(0, 0, 0), gp_Pnt(18, -8, 0)), Segment(gp_Pnt(18, -8, 0), gp_Pnt(36, 0, 0)),
                              BRepBuilderAPI_MakeEdge(top).Edge()}));
}

// A rational B-curve: a circular arc of 250 degrees in NURBS form, closed by a line.
TopoDS_Shape RationalCurve() {
  Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(gp_Circ(gp_Ax2(gp_Pnt(5, 5, 0), gp::DZ()), 9), -0.4,
                                                     -0.4 + 250.0 / 180.0 * kPlanarPi, Standard_True)
                                      .Value();
  Handle(Geom_BSplineCurve) nurbs = GeomConvert::CurveToBSplineCurve(arc);
  return PlaneFace(
      EdgesWire({BRepBuilderAPI_MakeEdge(nurbs).Edge(), Segment(nurbs->EndPoint(), nurbs->StartPoint())}));
}

// ---- Placement, measurement --------------------------------------------------------------------------

// Turned about a slanted axis and moved far from the origin, so that every coordinate and every
// moment takes part.
TopoDS_Shape Tilted(const TopoDS_Shape& s) {
  gp_Trsf turn, move;
  turn.SetRotation(gp_Ax1(gp::Origin(), gp_Dir(1, 2, 3)), 0.7);
  move.SetTranslation(gp_Vec(120, -80, 45));
  return BRepBuilderAPI_Transform(s, move * turn, Standard_True).Shape();
}

PK_BODY_t ToBody(TopoDS_Shape shape, bool nurbs) {
  if (nurbs) {
    BRepBuilderAPI_NurbsConvert convert(shape, Standard_True);
    if (!convert.IsDone()) return 0;
    shape = convert.Shape();
  }
  store::Tag body = 0;
  const bridge::Status st = bridge::ShapeToBody(bridgetest::Session(), shape, bridge::FromShapeOptions{}, body);
  return st.ok() ? body : 0;
}

struct Measured {
  double amount = 0, periphery = 0;
  gp_Pnt centre;
  gp_Mat inertia;
};

Measured FromOcct(const GProp_GProps& p, double periphery) {
  return {p.Mass(), periphery, p.CentreOfMass(), p.MatrixOfInertia()};
}

// OCCT's area properties of the shape's faces and the length of its edges, seams left out (the store
// has none).
Measured OcctOf(const TopoDS_Shape& shape) {
  GProp_GProps area;
  BRepGProp::SurfaceProperties(shape, area, 1e-12);
  double length = 0;
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(shape, TopAbs_EDGE, edges);
  for (int i = 1; i <= edges.Extent(); ++i) {
    bool seam = false;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
      seam = seam || BRep_Tool::IsClosed(TopoDS::Edge(edges(i)), TopoDS::Face(f.Current()));
    if (seam) continue;
    GProp_GProps l;
    BRepGProp::LinearProperties(edges(i), l);
    length += l.Mass();
  }
  return FromOcct(area, length);
}

// The properties of a plane face as those of the polygon through n points of each of its edges
// (evenly spaced in the edge's parameter), extrapolated from n and 2n points: a reference free of any
// integration rule, to a few parts in 10^12 on these faces.
Measured PolygonOf(const TopoDS_Shape& face) {
  const gp_Pln pln = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(TopoDS::Face(face)))->Pln();
  const gp_Pnt o = pln.Location();
  const gp_Dir X = pln.XAxis().Direction(), Y = pln.YAxis().Direction();
  auto moments = [&](int n) {
    std::array<double, 7> m{};  // area, first (x, y), second (xx, yy, xy), length
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
      double a = 0, b = 0;
      const Handle(Geom_Curve) c = BRep_Tool::Curve(e, a, b);
      if (e.Orientation() == TopAbs_REVERSED) std::swap(a, b);
      auto at = [&](int k) {
        const gp_Vec d(o, c->Value(a + (b - a) * k / n));
        return std::array<double, 2>{d.Dot(gp_Vec(X)), d.Dot(gp_Vec(Y))};
      };
      std::array<double, 2> p = at(0);
      for (int k = 1; k <= n; ++k) {
        const std::array<double, 2> q = at(k);
        const double cr = p[0] * q[1] - q[0] * p[1];
        m[0] += cr / 2;
        m[1] += (p[0] + q[0]) * cr / 6;
        m[2] += (p[1] + q[1]) * cr / 6;
        m[3] += (p[0] * p[0] + p[0] * q[0] + q[0] * q[0]) * cr / 12;
        m[4] += (p[1] * p[1] + p[1] * q[1] + q[1] * q[1]) * cr / 12;
        m[5] += (p[0] * q[1] + 2 * p[0] * p[1] + 2 * q[0] * q[1] + q[0] * p[1]) * cr / 24;
        m[6] += std::hypot(q[0] - p[0], q[1] - p[1]);
        p = q;
      }
    }
    return m;
  };
  const std::array<double, 7> coarse = moments(2000), fine = moments(4000);
  std::array<double, 7> m{};
  for (int i = 0; i < 7; ++i) m[i] = (4 * fine[i] - coarse[i]) / 3;
  if (m[0] < 0)
    for (int i = 0; i < 6; ++i) m[i] = -m[i];
  Measured r;
  r.amount = m[0];
  r.periphery = m[6];
  const gp_XYZ d = (gp_Vec(X) * (m[1] / m[0]) + gp_Vec(Y) * (m[2] / m[0])).XYZ();
  r.centre = gp_Pnt(o.XYZ() + d);
  const gp_XYZ x = X.XYZ(), y = Y.XYZ();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // Second moments about o, then about the centre.
      const double s = m[3] * x.Coord(i) * x.Coord(j) + m[4] * y.Coord(i) * y.Coord(j) +
                       m[5] * (x.Coord(i) * y.Coord(j) + y.Coord(i) * x.Coord(j)) - m[0] * d.Coord(i) * d.Coord(j);
      r.inertia(i, j) = -s;
    }
  const double trace = -(r.inertia(1, 1) + r.inertia(2, 2) + r.inertia(3, 3));
  for (int i = 1; i <= 3; ++i) r.inertia(i, i) += trace;
  return r;
}

bool Evaluate(const std::vector<PK_TOPOL_t>& topols, Measured& m) {
  PK_TOPOL_eval_mass_props_o_t o;
  PK_TOPOL_eval_mass_props_o_m(o);
  o.mass = PK_mass_m_of_i_c;
  o.periphery = PK_mass_periphery_yes_c;
  double mass = 0, inertia[9] = {};
  PK_VECTOR_t c{};
  if (PK_TOPOL_eval_mass_props(static_cast<int>(topols.size()), topols.data(), 0.999, &o, &m.amount, &mass, &c,
                               inertia, &m.periphery) != 0)
    return false;
  m.centre = gp_Pnt(c.coord[0], c.coord[1], c.coord[2]);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) m.inertia(r + 1, k + 1) = inertia[3 * r + k];
  return true;
}

// The area and periphery alone, as face areas are asked for.
bool EvaluateArea(PK_TOPOL_t topol, double& area, double& periphery) {
  PK_TOPOL_eval_mass_props_o_t o;
  PK_TOPOL_eval_mass_props_o_m(o);
  o.mass = PK_mass_mass_c;
  o.periphery = PK_mass_periphery_yes_c;
  double mass = 0;
  return PK_TOPOL_eval_mass_props(1, &topol, 0.9, &o, &area, &mass, nullptr, nullptr, &periphery) == 0;
}

double MaxAbs(const gp_Mat& m) {
  double v = 0;
  for (int r = 1; r <= 3; ++r)
    for (int k = 1; k <= 3; ++k) v = std::max(v, std::fabs(m(r, k)));
  return v;
}

// Agreement to `rel` of the amount, periphery and inertia, and of the centre relative to the size.
void ExpectAgree(const Measured& got, const Measured& want, double rel) {
  EXPECT_NEAR(got.amount, want.amount, rel * want.amount);
  EXPECT_NEAR(got.periphery, want.periphery, rel * want.periphery);
  const double size = std::sqrt(want.amount);
  EXPECT_NEAR(got.centre.Distance(want.centre), 0.0, rel * size) << "centre off";
  const double scale = MaxAbs(want.inertia);
  for (int r = 1; r <= 3; ++r)
    for (int k = 1; k <= 3; ++k)
      EXPECT_NEAR(got.inertia(r, k), want.inertia(r, k), rel * scale) << "inertia (" << r << ", " << k << ")";
}

class OpsPlanarMass : public ::testing::Test {
 protected:
  void SetUp() override { bridgetest::Session(); }
};

struct FaceCase {
  const char* name;
  std::function<TopoDS_Shape()> make;
  // Whether OCCT's integration gets the centre and the inertia right: along B-curve edges its rule is
  // off by parts in 10^5 (its area stays right).
  bool occt_moments;
};

const FaceCase kFaces[] = {
    {"polygon", Polygon, true},
    {"round holes", RoundHoles, true},
    {"arcs", Arcs, true},
    {"ellipses", Ellipses, true},
    {"polynomial B-curve", PolynomialCurve, false},
    {"rational B-curve", RationalCurve, false},
};

// Each face measured alone and as a sheet body: against the polygon reference in everything, against
// OCCT in the area and, where OCCT's rule is right, in the centre and inertia. (OCCT's own lengths are
// no reference: on an ellipse its fixed rule is off by a part in 10^3.)
TEST_F(OpsPlanarMass, FacesAndSheetsAgreeWithOcctIntegration) {
  for (const FaceCase& c : kFaces)
    for (bool tilted : {false, true})
      for (bool reversed : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (tilted ? ", tilted" : ", flat") + (reversed ? ", reversed" : ""));
        TopoDS_Shape face = c.make();
        ASSERT_FALSE(face.IsNull());
        if (tilted) face = Tilted(face);
        if (reversed) face.Reverse();
        const Measured exact = PolygonOf(face);
        Measured occt = OcctOf(face);
        occt.periphery = exact.periphery;
        const PK_BODY_t body = ToBody(face, false);
        ASSERT_NE(body, 0);
        const store::Body* b = bridgetest::Session().Get<store::Body>(body);
        ASSERT_EQ(b->faces.size(), 1u);
        for (PK_TOPOL_t topol : {PK_TOPOL_t(b->faces[0]), PK_TOPOL_t(body)}) {
          SCOPED_TRACE(topol == body ? "sheet" : "face");
          Measured got;
          ASSERT_TRUE(Evaluate({topol}, got));
          ExpectAgree(got, exact, 1e-9);
          EXPECT_NEAR(got.amount, occt.amount, 1e-9 * occt.amount);
          if (c.occt_moments) ExpectAgree(got, occt, 1e-9);
        }
      }
}

// The B-surface copies of the same faces are no planes to the store: OCCT measures them, and their
// areas agree with their planar twins'.
TEST_F(OpsPlanarMass, BSurfaceCopiesAreMeasuredByOcct) {
  for (const FaceCase& c : kFaces) {
    SCOPED_TRACE(c.name);
    const TopoDS_Shape face = Tilted(c.make());
    const PK_BODY_t body = ToBody(face, true);
    ASSERT_NE(body, 0);
    store::Session& s = bridgetest::Session();
    const store::Tag f = s.Get<store::Body>(body)->faces[0];
    ASSERT_EQ(geom::SurfaceOfTag(s, s.Get<store::Face>(f)->surface)->Kind(), geom::SurfaceKind::BSurface);
    bridge::ShapeMap map;
    ASSERT_TRUE(bridge::BodyToShape(s, body, map).ok());
    Measured got;
    ASSERT_TRUE(Evaluate({f}, got));
    ExpectAgree(got, OcctOf(map.ShapeOf(f)), 1e-9);
    const double area = PolygonOf(face).amount;
    EXPECT_NEAR(got.amount, area, 1e-9 * area);
  }
}

// Faces of a solid share their edges with their neighbours, which run them the other way: the planar
// faces of a plate with a round hole and a slot, one at a time and all together, against OCCT's
// integration of the shape the body is given to OCCT as.
TEST_F(OpsPlanarMass, FacesOfASolidAgreeWithOcctIntegration) {
  for (bool tilted : {false, true}) {
    SCOPED_TRACE(tilted ? "tilted" : "flat");
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(50, 30, 8)).Shape();
    plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(12, 15, -1), gp::DZ()), 5, 10).Shape()).Shape();
    plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeBox(gp_Pnt(30, 8, 3), gp_Pnt(44, 22, 9)).Shape()).Shape();
    if (tilted) plate = Tilted(plate);
    const PK_BODY_t body = ToBody(plate, false);
    ASSERT_NE(body, 0);
    store::Session& s = bridgetest::Session();
    bridge::ShapeMap map;
    ASSERT_TRUE(bridge::BodyToShape(s, body, map).ok());
    std::vector<PK_TOPOL_t> planar;
    GProp_GProps all;
    double all_edges = 0;
    for (store::Tag f : s.Get<store::Body>(body)->faces) {
      const store::Face* face = s.Get<store::Face>(f);
      const geom::SurfacePtr surf = geom::SurfaceOfTag(s, face->surface);
      if (surf->Kind() != geom::SurfaceKind::Plane) continue;
      planar.push_back(f);
      const TopoDS_Shape occt = map.ShapeOf(f);
      Measured want = OcctOf(occt);
      GProp_GProps p;
      BRepGProp::SurfaceProperties(occt, p, 1e-12);
      all.Add(p);
      all_edges += want.periphery;
      Measured got;
      ASSERT_TRUE(Evaluate({f}, got));
      ExpectAgree(got, want, 1e-9);
    }
    ASSERT_EQ(planar.size(), 11u);
    Measured got;
    ASSERT_TRUE(Evaluate(planar, got));
    ExpectAgree(got, FromOcct(all, all_edges), 1e-9);
  }
}

// Faces on cylinders and cones are measured by their loop integral when only the area is asked: in
// closed form where the boundary runs along and about the axis, numerically along a slanted cut (an
// elliptic edge) or a cross hole's intersection (a B-curve); a face on both nappes of a cone goes to
// OCCT. Each against OCCT's integration of the shape the body is given to OCCT as, flat and tilted.
TEST_F(OpsPlanarMass, CylinderAndConeFaceAreasAgreeWithOcctIntegration) {
  struct Case {
    const char* name;
    geom::SurfaceKind kind;
    int faces;   // of that kind
    bool exact;  // whether the closed form measures them
    std::function<TopoDS_Shape()> make;
    // OCCT's length of an elliptic edge misses by parts in 1e7 (the kernel's own is exact to 1e-12).
    double outline_rel = 1e-9;
  };
  const auto slanted_cut = [](const TopoDS_Shape& solid) {
    gp_Trsf tilt;
    tilt.SetRotation(gp_Ax1(gp_Pnt(0, 0, 6), gp::DX()), 0.4);
    const TopoDS_Shape cutter =
        BRepBuilderAPI_Transform(BRepPrimAPI_MakeBox(gp_Pnt(-10, -10, 6), gp_Pnt(10, 10, 20)).Shape(), tilt).Shape();
    return BRepAlgoAPI_Cut(solid, cutter).Shape();
  };
  // A hole of radius r across the solid along x at half its height, `off` from the axis in y.
  const gp_Ax2 hub(gp::Origin(), gp::DZ());
  const auto cross_drilled = [](const TopoDS_Shape& solid, double r, double off) {
    Bnd_Box box;
    BRepBndLib::Add(solid, box);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    const gp_Ax2 across(gp_Pnt(x0 - 1, off, 0.5 * (z0 + z1)), gp::DX());
    return BRepAlgoAPI_Cut(solid, BRepPrimAPI_MakeCylinder(across, r, x1 - x0 + 2).Shape()).Shape();
  };
  const geom::SurfaceKind cyl = geom::SurfaceKind::Cylinder, cone = geom::SurfaceKind::Cone;
  const Case cases[] = {
      {"whole cylinder", cyl, 1, true,
       [] { return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(3, -2, 1), gp::DZ()), 4, 7).Shape(); }},
      {"sector", cyl, 1, true,
       [] { return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0)), 2.5, 9, 2.2).Shape(); }},
      {"slanted cut", cyl, 1, true,
       [&] { return slanted_cut(BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ()), 3, 10).Shape()); }, 1e-6},
      {"frustum", cone, 1, true, [] { return BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(3, -2, 1), gp::DZ()), 4, 1.5, 6).Shape(); }},
      {"widening frustum", cone, 1, true,
       [] { return BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0)), 1, 5, 3).Shape(); }},
      {"pointed cone", cone, 1, true, [] { return BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(1, 1, 1), gp::DX()), 3, 0, 8).Shape(); }},
      {"steep sector", cone, 1, true,
       [] { return BRepPrimAPI_MakeCone(gp_Ax2(gp::Origin(), gp::DZ()), 2, 1.9, 9, 2.2).Shape(); }},
      {"countersunk hole", cone, 1, true,
       [] {
         const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-6, -6, 0), gp_Pnt(6, 6, 4)).Shape();
         return BRepAlgoAPI_Cut(block, BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 1), gp::DZ()), 1, 4.5, 3.5).Shape())
             .Shape();
       }},
      {"slanted cone cut", cone, 1, true,
       [&] { return slanted_cut(BRepPrimAPI_MakeCone(gp_Ax2(gp::Origin(), gp::DZ()), 4, 2, 10).Shape()); }, 1e-6},
      // Cross-drilled hubs, small and large, and a bored bushing drilled through one wall off centre.
      {"cross-drilled hub", cyl, 2, true, [&] { return cross_drilled(BRepPrimAPI_MakeCylinder(hub, 4, 12).Shape(), 1.5, 0.0); }},
      {"large cross-drilled hub", cyl, 2, true,
       [&] { return cross_drilled(BRepPrimAPI_MakeCylinder(hub, 400, 1200).Shape(), 150, 0.0); }},
      {"drilled bushing", cyl, 4, true,
       [&] {
         const TopoDS_Shape bushing = BRepAlgoAPI_Cut(BRepPrimAPI_MakeCylinder(hub, 5, 12).Shape(),
                                                      BRepPrimAPI_MakeCylinder(hub, 3, 12).Shape())
                                          .Shape();
         return cross_drilled(bushing, 1.0, 1.2);
       }},
      {"cross-drilled cone", cone, 1, true,
       [&] { return cross_drilled(BRepPrimAPI_MakeCone(hub, 5, 3, 12).Shape(), 1.0, 0.0); }},
  };
  for (const Case& c : cases)
    for (bool tilted : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (tilted ? ", tilted" : ", flat"));
      TopoDS_Shape shape = c.make();
      if (tilted) shape = Tilted(shape);
      const PK_BODY_t body = ToBody(shape, false);
      ASSERT_NE(body, 0);
      store::Session& s = bridgetest::Session();
      bridge::ShapeMap map;
      ASSERT_TRUE(bridge::BodyToShape(s, body, map).ok());
      int found = 0;
      for (store::Tag f : s.Get<store::Body>(body)->faces) {
        if (geom::SurfaceOfTag(s, s.Get<store::Face>(f)->surface)->Kind() != c.kind) continue;
        ++found;
        double closed = 0;
        EXPECT_EQ(ops::CylinderFaceArea(s, *s.Get<store::Face>(f), closed) ||
                      ops::ConeFaceArea(s, *s.Get<store::Face>(f), closed),
                  c.exact);
        const Measured want = OcctOf(map.ShapeOf(f));
        if (c.exact) {
            EXPECT_NEAR(closed, want.amount, 1e-9 * want.amount);
        }
        double area = 0, periphery = 0;
        ASSERT_TRUE(EvaluateArea(f, area, periphery));
        EXPECT_NEAR(area, want.amount, 1e-9 * want.amount);
        EXPECT_NEAR(periphery, want.periphery, c.outline_rel * want.periphery);
        // Asked for its centre too, the face goes to OCCT, with the same area.
        Measured full;
        ASSERT_TRUE(Evaluate({f}, full));
        EXPECT_NEAR(full.amount, want.amount, 1e-9 * want.amount);
      }
      EXPECT_EQ(found, c.faces);
    }
}

// Faces on tori asked only for their area are measured from their curves in the surface's parameters:
// a whole torus and a sector (against their closed forms), a shaft's filleted shoulder and a ring
// drilled through its tube (against OCCT's integration), flat and tilted.
TEST_F(OpsPlanarMass, TorusFaceAreasAgreeWithOcctIntegration) {
  struct Case {
    const char* name;
    int faces;       // on tori
    double closed;   // the area of all of them in closed form, or 0
    std::function<TopoDS_Shape()> make;
  };
  const double pi = 3.14159265358979323846;
  const Case cases[] = {
      {"whole torus", 1, 4 * pi * pi * 5 * 1.5, [] { return BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(1, 2, 3), gp::DZ()), 5, 1.5).Shape(); }},
      {"sector", 1, 2 * pi * 5 * 1.5 * 2.0,
       [] { return BRepPrimAPI_MakeTorus(gp_Ax2(gp::Origin(), gp::DY()), 5, 1.5, 2.0).Shape(); }},
      {"filleted shoulder", 1, 0.0,
       [] {
         const TopoDS_Shape shaft = BRepAlgoAPI_Fuse(BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ()), 6, 10).Shape(),
                                                     BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 10), gp::DZ()), 3, 10).Shape())
                                        .Shape();
         BRepFilletAPI_MakeFillet fillet(shaft);
         for (TopExp_Explorer ex(shaft, TopAbs_EDGE); ex.More(); ex.Next()) {
           double a = 0, b = 0;
           const Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(ex.Current()), a, b);
           gp_Pnt p = c.IsNull() ? gp_Pnt() : c->Value(a);
           if (!c.IsNull() && std::fabs(p.Z() - 10) < 1e-9 && std::fabs(std::hypot(p.X(), p.Y()) - 3) < 1e-9)
             fillet.Add(1.0, TopoDS::Edge(ex.Current()));
         }
         return fillet.Shape();
       }},
      {"drilled ring", 1, 0.0,
       [] {
         return BRepAlgoAPI_Cut(BRepPrimAPI_MakeTorus(gp_Ax2(gp::Origin(), gp::DZ()), 8, 3).Shape(),
                                BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(8, 0.5, -5), gp::DZ()), 1, 10).Shape())
             .Shape();
       }},
  };
  for (const Case& c : cases)
    for (bool tilted : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (tilted ? ", tilted" : ", flat"));
      TopoDS_Shape shape = c.make();
      if (tilted) shape = Tilted(shape);
      const PK_BODY_t body = ToBody(shape, false);
      ASSERT_NE(body, 0);
      store::Session& s = bridgetest::Session();
      bridge::ShapeMap map;
      ASSERT_TRUE(bridge::BodyToShape(s, body, map).ok());
      int found = 0;
      double sum = 0;
      for (store::Tag f : s.Get<store::Body>(body)->faces) {
        if (geom::SurfaceOfTag(s, s.Get<store::Face>(f)->surface)->Kind() != geom::SurfaceKind::Torus) continue;
        ++found;
        const Measured want = OcctOf(map.ShapeOf(f));
        double area = 0, periphery = 0;
        ASSERT_TRUE(EvaluateArea(f, area, periphery));
        EXPECT_NEAR(area, want.amount, 1e-9 * want.amount);
        // Asked for its centre too, the face goes to OCCT, with the same area.
        Measured full;
        ASSERT_TRUE(Evaluate({f}, full));
        EXPECT_NEAR(full.amount, want.amount, 1e-9 * want.amount);
        sum += area;
      }
      EXPECT_EQ(found, c.faces);
      if (c.closed > 0) {
        EXPECT_NEAR(sum, c.closed, 1e-11 * c.closed);
      }
    }
}

}  // namespace
}  // namespace kivu::pk
