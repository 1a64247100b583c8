// The conversion's same-parameter pass on a p-curve OCCT cannot re-parameterise: OCCT's projection of
// a small quarter circle onto the B-surface of a quarter cylinder, at the tolerance the conversion
// falls back to, is a degree-7 curve with C0 knots and a run of coincident poles, and OCCT's pass
// throws on it. The pass over the whole shape then keeps every other edge made same-parameter and the
// troublesome one as it was, instead of failing the shape. And on shapes OCCT's pass handles, the
// conversion's pass leaves every tolerance and flag as OCCT's pass over the shape followed by its
// tolerance harmonisation leaves them.
#include <gtest/gtest.h>

#include <vector>

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BRepLib.hxx>
#include <BRepLib_MakeEdge.hxx>
#include <BRepLib_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <functional>
#include <gp_Trsf.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GC_MakeSegment.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <GeomConvert.hxx>
#include <GeomProjLib.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include "pk/bridge/Bridge.h"

namespace kivu::pk {
namespace {

constexpr double kHalfPi = 1.570796326795;
constexpr double kW = 0.70710678118699999;

// The arc of radius 0.5 mm about the line x = 0.1137, z = 0.0041 (metres), as a rational B-curve.
Handle(Geom_BSplineCurve) QuarterArc() {
  TColgp_Array1OfPnt p(1, 3);
  p(1) = gp_Pnt(0.1137, 0.003, 0.0036);
  p(2) = gp_Pnt(0.1132, 0.003, 0.0036);
  p(3) = gp_Pnt(0.1132, 0.003, 0.0041);
  TColStd_Array1OfReal w(1, 3);
  w(1) = 1;
  w(2) = kW;
  w(3) = 1;
  TColStd_Array1OfReal k(1, 2);
  k(1) = 0;
  k(2) = kHalfPi;
  TColStd_Array1OfInteger m(1, 2);
  m(1) = 3;
  m(2) = 3;
  return new Geom_BSplineCurve(p, w, k, m, 2);
}

// The quarter cylinder through the arc, rational quadratic around, linear along y, as a B-surface
// copy of a cylinder keeps it.
Handle(Geom_BSplineSurface) QuarterCylinder() {
  TColgp_Array2OfPnt p(1, 3, 1, 2);
  TColStd_Array2OfReal w(1, 3, 1, 2);
  const double x[3] = {0.1132, 0.1132, 0.1137}, z[3] = {0.0041, 0.0036, 0.0036}, wt[3] = {1, kW, 1};
  for (int i = 0; i < 3; ++i) {
    p(i + 1, 1) = gp_Pnt(x[i], 0.0038, z[i]);
    p(i + 1, 2) = gp_Pnt(x[i], 0.003, z[i]);
    w(i + 1, 1) = w(i + 1, 2) = wt[i];
  }
  TColStd_Array1OfReal uk(1, 2), vk(1, 2);
  uk(1) = 0;
  uk(2) = kHalfPi;
  vk(1) = -1.84288;
  vk(2) = -1.04288;
  TColStd_Array1OfInteger um(1, 2), vm(1, 2);
  um(1) = um(2) = 3;
  vm(1) = vm(2) = 2;
  return new Geom_BSplineSurface(p, w, uk, vk, um, vm, 2, 1);
}

// An edge on a face with the given p-curve, its same-parameter flag off as the conversion leaves it.
TopoDS_Edge EdgeOn(const Handle(Geom_Curve)& c, double a, double b, const Handle(Geom2d_Curve)& pc,
                   const TopoDS_Face& f) {
  TopoDS_Edge e = BRepLib_MakeEdge(c, a, b);
  BRep_Builder bb;
  bb.UpdateEdge(e, pc, f, 1e-7);
  bb.SameParameter(e, false);
  return e;
}

TEST(BridgeSameParameter, AnEdgeOcctCannotReparameteriseLeavesTheOthersDone) {
  const Handle(Geom_BSplineCurve) arc = QuarterArc();
  const Handle(Geom_BSplineSurface) surf = QuarterCylinder();
  double tol = 1e-5;
  const Handle(Geom2d_Curve) projected = GeomProjLib::Curve2d(arc, 0, kHalfPi, surf, tol);
  ASSERT_FALSE(projected.IsNull());
  const TopoDS_Face face = BRepLib_MakeFace(surf, 1e-7);
  const TopoDS_Edge bad = EdgeOn(arc, 0, kHalfPi, projected, face);
  {
    // The fixture shows the fault: OCCT's pass over the shape throws on this edge.
    TopoDS_Edge alone = EdgeOn(arc, 0, kHalfPi, projected, face);
    EXPECT_THROW(BRepLib::SameParameter(alone, 1e-7), Standard_Failure);
  }
  // A straight rule of the same face along v, with OCCT's projection for p-curve: the pass must still
  // make it same-parameter.
  Handle(Geom_Curve) rule = surf->UIso(0.0);
  double rule_tol = 1e-5;
  const Handle(Geom2d_Curve) rule_pc = GeomProjLib::Curve2d(rule, -1.84288, -1.04288, surf, rule_tol);
  ASSERT_FALSE(rule_pc.IsNull());
  const TopoDS_Edge good = EdgeOn(rule, -1.84288, -1.04288, rule_pc, face);

  TopoDS_Compound both;
  BRep_Builder bb;
  bb.MakeCompound(both);
  bb.Add(both, bad);
  bb.Add(both, good);
  EXPECT_NO_THROW(bridge::SameParameterEdges(both));
  EXPECT_TRUE(BRep_Tool::SameParameter(good));
  EXPECT_FALSE(BRep_Tool::SameParameter(bad));
  // The troublesome edge keeps its p-curve.
  double a = 0, b = 0;
  EXPECT_FALSE(BRep_Tool::CurveOnSurface(bad, face, a, b).IsNull());
}

// A unit square in z = 0 whose right side is a B-curve bowing out of the plane by up to `lift` and
// whose left side is a half circle, with a rule of the quarter cylinder beside it; the square's face
// lies in the plane z = `offset`, so that its lines and circle stand off it too. On the plane
// itself, or the plane trimmed, the edges carry no p-curves (as the conversion leaves a planar face);
// on its B-surface copy they carry OCCT's projections with the same-parameter flag off, as the
// conversion makes them.
enum class Base { Plane, TrimmedPlane, BSurface };
TopoDS_Shape SquareAndRule(Base base, double lift, double offset) {
  const Handle(Geom_Surface) plane = new Geom_Plane(gp_Ax3(gp_Pnt(0, 0, offset), gp::DZ()));
  const bool bsurface = base == Base::BSurface;
  Handle(Geom_Surface) surf = plane;
  if (base == Base::TrimmedPlane) surf = new Geom_RectangularTrimmedSurface(plane, -1.0, 2.0, -1.0, 2.0);
  if (bsurface)
    surf = GeomConvert::SurfaceToBSplineSurface(
        new Geom_RectangularTrimmedSurface(plane, -1.0, 2.0, -1.0, 2.0));
  BRep_Builder bb;
  TopoDS_Face face;
  bb.MakeFace(face, surf, 1e-7);
  TColgp_Array1OfPnt poles(1, 3);
  poles(1) = gp_Pnt(1, 0, 0);
  poles(2) = gp_Pnt(1.2, 0.5, 2 * lift);
  poles(3) = gp_Pnt(1, 1, 0);
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 0;
  knots(2) = 1;
  TColStd_Array1OfInteger mults(1, 2);
  mults(1) = mults(2) = 3;
  const Handle(Geom_Curve) curves[4] = {
      Handle(Geom_Curve)(GC_MakeSegment(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Value()),
      Handle(Geom_Curve)(new Geom_BSplineCurve(poles, knots, mults, 2)),
      Handle(Geom_Curve)(GC_MakeSegment(gp_Pnt(1, 1, 0), gp_Pnt(0, 1, 0)).Value()),
      Handle(Geom_Curve)(GC_MakeArcOfCircle(gp_Pnt(0, 1, 0), gp_Pnt(-0.5, 0.5, 0), gp_Pnt(0, 0, 0)).Value())};
  TopoDS_Wire wire;
  bb.MakeWire(wire);
  const gp_Pnt corners[4] = {gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(0, 1, 0)};
  TopoDS_Vertex v[4];
  for (int i = 0; i < 4; ++i) bb.MakeVertex(v[i], corners[i], 1e-7);
  for (int i = 0; i < 4; ++i) {
    const Handle(Geom_Curve)& c = curves[i];
    const double a = c->FirstParameter(), b = c->LastParameter();
    TopoDS_Edge e = BRepLib_MakeEdge(c, v[i], v[(i + 1) % 4], a, b);
    if (bsurface) {
      double tol = 1e-7;
      const Handle(Geom2d_Curve) pc = GeomProjLib::Curve2d(c, a, b, surf, tol);
      bb.UpdateEdge(e, pc, face, 1e-7);
      bb.SameParameter(e, false);
    }
    bb.Add(wire, e);
  }
  TopoDS_Face square = face;
  bb.Add(square, wire);

  const Handle(Geom_BSplineSurface) cyl = QuarterCylinder();
  TopoDS_Face side;
  bb.MakeFace(side, cyl, 1e-7);
  Handle(Geom_Curve) rule = cyl->UIso(0.0);
  double rule_tol = 1e-5;
  const Handle(Geom2d_Curve) rule_pc = GeomProjLib::Curve2d(rule, -1.84288, -1.04288, cyl, rule_tol);
  TopoDS_Wire rule_wire;
  bb.MakeWire(rule_wire);
  bb.Add(rule_wire, EdgeOn(rule, -1.84288, -1.04288, rule_pc, side));
  TopoDS_Face side_face = side;
  bb.Add(side_face, rule_wire);

  TopoDS_Compound both;
  bb.MakeCompound(both);
  bb.Add(both, square);
  bb.Add(both, side_face);
  return both;
}

// Every edge's tolerance and flags and every vertex's tolerance, in the shape's order.
std::vector<double> Tolerances(const TopoDS_Shape& shape) {
  std::vector<double> out;
  TopTools_IndexedMapOfShape edges, vertices;
  TopExp::MapShapes(shape, TopAbs_EDGE, edges);
  TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
  for (int i = 1; i <= edges.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(edges(i));
    out.insert(out.end(), {BRep_Tool::Tolerance(e), double(BRep_Tool::SameParameter(e)),
                           double(BRep_Tool::SameRange(e))});
  }
  for (int i = 1; i <= vertices.Extent(); ++i)
    out.push_back(BRep_Tool::Tolerance(TopoDS::Vertex(vertices(i))));
  return out;
}

TEST(BridgeSameParameter, TheConversionsPassLeavesTheTolerancesOcctsPassLeaves) {
  struct Case {
    Base base;
    double lift, offset;
    bool raised;  // the bowed side ends above the default tolerance
  };
  const Case cases[] = {{Base::Plane, 0.0, 0.0, false},        {Base::Plane, 2e-6, 0.0, true},
                        {Base::Plane, 0.0, 3e-7, true},        {Base::TrimmedPlane, 0.0, 0.0, false},
                        {Base::TrimmedPlane, 2e-6, 0.0, true}, {Base::TrimmedPlane, 0.0, 3e-7, true},
                        {Base::BSurface, 0.0, 0.0, false},     {Base::BSurface, 2e-6, 0.0, true},
                        {Base::BSurface, 0.0, 3e-7, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "base " << static_cast<int>(c.base) << ", lift " << c.lift << ", offset "
                                    << c.offset);
    const TopoDS_Shape ours = SquareAndRule(c.base, c.lift, c.offset);
    const TopoDS_Shape occt = SquareAndRule(c.base, c.lift, c.offset);
    ASSERT_EQ(Tolerances(ours), Tolerances(occt));
    bridge::SameParameterEdges(ours);
    BRepLib::SameParameter(occt, 1e-7);
    BRepLib::UpdateTolerances(occt);
    const std::vector<double> got = Tolerances(ours), want = Tolerances(occt);
    EXPECT_EQ(got, want);
    // The fixture reaches what matters: the sides' tolerances are raised where they stand off the
    // plane, and every edge ends same-parameter.
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(ours, TopAbs_EDGE, edges);
    ASSERT_EQ(edges.Extent(), 5);
    EXPECT_EQ(BRep_Tool::Tolerance(TopoDS::Edge(edges(2))) > 2e-7, c.raised);
    // Off the plane, the straight and round sides are raised too.
    EXPECT_EQ(BRep_Tool::Tolerance(TopoDS::Edge(edges(1))) > 2e-7, c.offset > 0);
    EXPECT_EQ(BRep_Tool::Tolerance(TopoDS::Edge(edges(4))) > 2e-7, c.offset > 0);
    for (int i = 1; i <= edges.Extent(); ++i) EXPECT_TRUE(BRep_Tool::SameParameter(TopoDS::Edge(edges(i))));
  }
}

// Whether each edge and vertex, in the shape's order, is marked modified.
std::vector<bool> ModifiedMarks(const TopoDS_Shape& shape) {
  std::vector<bool> out;
  TopTools_IndexedMapOfShape edges, vertices;
  TopExp::MapShapes(shape, TopAbs_EDGE, edges);
  TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
  for (int i = 1; i <= edges.Extent(); ++i) out.push_back(edges(i).TShape()->Modified());
  for (int i = 1; i <= vertices.Extent(); ++i) out.push_back(vertices(i).TShape()->Modified());
  return out;
}

void ClearModifiedMarks(const TopoDS_Shape& shape) {
  TopTools_IndexedMapOfShape all;
  TopExp::MapShapes(shape, all);
  for (int i = 1; i <= all.Extent(); ++i) all(i).TShape()->Modified(false);
}

// The harmonisation after the pass: edges take their faces' tolerances, vertices the box round their
// point and their edges' curve and p-curve ends. Shapes where it raises something (a vertex moved
// off its edges, a looser face), where it raises nothing (every vertex already looser), with seams,
// closed edges on one vertex, degenerate edges at poles, an internal vertex in a face, on B-surface
// copies, and placed: every tolerance ends as OCCT's pass and harmonisation leave it, and the same
// edges and vertices are marked modified.
TEST(BridgeSameParameter, TheHarmonisationLeavesTheTolerancesOcctsLeaves) {
  BRep_Builder bb;
  // Moves the first vertex of the shape by `by` along x.
  auto move_vertex = [&](TopoDS_Shape& sh, double by) {
    TopExp_Explorer vx(sh, TopAbs_VERTEX);
    const TopoDS_Vertex v = TopoDS::Vertex(vx.Current());
    bb.UpdateVertex(v, BRep_Tool::Pnt(v).Translated(gp_Vec(by, 0, 0)), BRep_Tool::Tolerance(v));
  };
  auto loosen_face = [&](TopoDS_Shape& sh, double tol) {
    bb.UpdateFace(TopoDS::Face(TopExp_Explorer(sh, TopAbs_FACE).Current()), tol);
  };
  auto nurbs = [](const TopoDS_Shape& sh) { return BRepBuilderAPI_NurbsConvert(sh, true).Shape(); };
  struct Case {
    const char* name;
    std::function<TopoDS_Shape()> make;
    bool vertex_raised;  // some vertex ends looser than 1e-6
  };
  const Case cases[] = {
      {"box, moved vertex",
       [&] {
         TopoDS_Shape sh = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
         move_vertex(sh, 3e-6);
         return sh;
       },
       true},
      {"cylinder, looser face",
       [&] {
         TopoDS_Shape sh = BRepPrimAPI_MakeCylinder(2, 5).Shape();
         loosen_face(sh, 2e-5);
         return sh;
       },
       true},
      {"box, every vertex looser than it needs",
       [&] {
         TopoDS_Shape sh = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
         for (TopExp_Explorer vx(sh, TopAbs_VERTEX); vx.More(); vx.Next())
           bb.UpdateVertex(TopoDS::Vertex(vx.Current()), 1e-3);
         return sh;
       },
       true},
      {"sphere", [] { return BRepPrimAPI_MakeSphere(3).Shape(); }, false},
      {"B-surface cylinder, moved vertex",
       [&] {
         TopoDS_Shape sh = nurbs(BRepPrimAPI_MakeCylinder(2, 5).Shape());
         move_vertex(sh, 4e-6);
         return sh;
       },
       true},
      {"B-surface sphere", [&] { return nurbs(BRepPrimAPI_MakeSphere(3).Shape()); }, false},
      {"box, internal vertex in a face",
       [&] {
         TopoDS_Shape sh = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
         TopoDS_Vertex v;
         bb.MakeVertex(v, gp_Pnt(0, 10, 15), 1e-7);
         TopoDS_Shape face = TopExp_Explorer(sh, TopAbs_FACE).Current();
         face.Free(true);
         bb.Add(face, v.Oriented(TopAbs_INTERNAL));
         return sh;
       },
       false},
      {"placed box, moved vertex",
       [&] {
         TopoDS_Shape sh = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
         move_vertex(sh, 3e-6);
         gp_Trsf t;
         t.SetTranslation(gp_Vec(1, 2, 3));
         return sh.Moved(TopLoc_Location(t));
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TopoDS_Shape ours = c.make(), occt = c.make();
    ASSERT_EQ(Tolerances(ours), Tolerances(occt));
    ClearModifiedMarks(ours);
    ClearModifiedMarks(occt);
    bridge::SameParameterEdges(ours);
    BRepLib::SameParameter(occt, 1e-7);
    BRepLib::UpdateTolerances(occt);
    EXPECT_EQ(Tolerances(ours), Tolerances(occt));
    EXPECT_EQ(ModifiedMarks(ours), ModifiedMarks(occt));
    bool raised = false;
    for (TopExp_Explorer vx(ours, TopAbs_VERTEX); vx.More(); vx.Next())
      raised |= BRep_Tool::Tolerance(TopoDS::Vertex(vx.Current())) > 1e-6;
    EXPECT_EQ(raised, c.vertex_raised);
  }
}

// The vertex parameters the harmonisation reads: for every edge of each shape as the shape's explorer
// finds it (forward and reversed uses), each of its vertices in either orientation gets the
// parameter OCCT's BRep_Tool::Parameter gives, or throws where OCCT throws. Shapes with plain edges,
// closed edges on one vertex (circles, seams, degenerate edges at poles), a vertex inside an edge, an
// internal edge in a face, B-surface copies, and a placed shape.
TEST(BridgeSameParameter, VertexParametersAreOcctsOnEveryKindOfEdge) {
  BRep_Builder bb;
  auto nurbs = [](const TopoDS_Shape& sh) { return BRepBuilderAPI_NurbsConvert(sh, true).Shape(); };
  struct Case {
    const char* name;
    std::function<TopoDS_Shape()> make;
  };
  const Case cases[] = {
      {"box", [] { return BRepPrimAPI_MakeBox(10, 20, 30).Shape(); }},
      {"cylinder", [] { return BRepPrimAPI_MakeCylinder(2, 5).Shape(); }},
      {"sphere", [] { return BRepPrimAPI_MakeSphere(3).Shape(); }},
      {"B-surface cylinder", [&] { return nurbs(BRepPrimAPI_MakeCylinder(2, 5).Shape()); }},
      {"B-surface sphere", [&] { return nurbs(BRepPrimAPI_MakeSphere(3).Shape()); }},
      {"box, internal vertex on an edge",
       [&] {
         TopoDS_Shape sh = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
         TopoDS_Shape e = TopExp_Explorer(sh, TopAbs_EDGE).Current();
         const TopoDS_Edge& edge = TopoDS::Edge(e);
         double a = 0, b = 0;
         const Handle(Geom_Curve) c = BRep_Tool::Curve(edge, a, b);
         TopoDS_Vertex v;
         bb.MakeVertex(v, c->Value(0.5 * (a + b)), 1e-7);
         bb.UpdateVertex(v, 0.5 * (a + b), edge, 1e-7);
         e.Free(true);
         bb.Add(e, v.Oriented(TopAbs_INTERNAL));
         return sh;
       }},
      {"box, internal edge in a face",
       [&] {
         TopoDS_Shape sh = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
         TopoDS_Shape face = TopExp_Explorer(sh, TopAbs_FACE).Current();
         const TopoDS_Edge inner =
             BRepLib_MakeEdge(GC_MakeSegment(gp_Pnt(0, 5, 5), gp_Pnt(0, 15, 25)).Value()).Edge();
         TopoDS_Wire w;
         bb.MakeWire(w);
         bb.Add(w, inner.Oriented(TopAbs_INTERNAL));
         face.Free(true);
         bb.Add(face, w);
         return sh;
       }},
      {"placed cylinder",
       [] {
         gp_Trsf t;
         t.SetTranslation(gp_Vec(1, 2, 3));
         return BRepPrimAPI_MakeCylinder(2, 5).Shape().Moved(TopLoc_Location(t));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TopoDS_Shape sh = c.make();
    int asked = 0, at_ends = 0;
    for (TopExp_Explorer ex(sh, TopAbs_EDGE); ex.More(); ex.Next()) {
      for (const TopoDS_Edge& e : {TopoDS::Edge(ex.Current()), TopoDS::Edge(ex.Current().Reversed())}) {
        std::vector<TopoDS_Vertex> vs;
        for (TopoDS_Iterator it(e); it.More(); it.Next()) vs.push_back(TopoDS::Vertex(it.Value()));
        for (const TopoDS_Vertex& v : vs)
          for (const TopAbs_Orientation o : {TopAbs_FORWARD, TopAbs_REVERSED, v.Orientation()}) {
            const TopoDS_Vertex vo = TopoDS::Vertex(v.Oriented(o));
            ++asked;
            double want = 0.0;
            try {
              want = BRep_Tool::Parameter(vo, e);
            } catch (const Standard_Failure&) {
              EXPECT_THROW(bridge::VertexParameter(vo, e, vs.data(), vs.size()), Standard_Failure);
              continue;
            }
            EXPECT_EQ(bridge::VertexParameter(vo, e, vs.data(), vs.size()), want);
            double a = 0, b = 0;
            BRep_Tool::Range(e, a, b);
            at_ends += want == a || want == b;
          }
      }
    }
    EXPECT_GT(asked, 0);
    EXPECT_GT(at_ends, 0);
  }
}

}  // namespace
}  // namespace kivu::pk
