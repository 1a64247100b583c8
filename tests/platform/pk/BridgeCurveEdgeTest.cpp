// The edges the conversion makes on a curve over a range: the same edge, representation for
// representation and flag for flag, as OCCT's builder makes with MakeEdge and Range, on every kind of
// curve it is given (B-curve copies of OCCT's own edges included), and the same once vertices bound it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepLib_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <BRep_CurveRepresentation.hxx>
#include <BRep_GCurve.hxx>
#include <BRep_ListIteratorOfListOfCurveRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>

#include "pk/bridge/Bridge.h"

namespace kivu::pk {
namespace {

// One row of the table: a curve, the range to cut from it and the tolerance to ask for. The same
// four values go to OCCT's builder and to the conversion, and the results are compared exactly, so
// a value need only be legal, not round.
struct EdgeCase {
  std::string name;
  Handle(Geom_Curve) curve;
  double first, last, tol;
};

// The 3D curve of an OCCT edge copied as a B-curve, as OCCT's NURBS conversion of the edge gives it.
Handle(Geom_Curve) NurbsCopy(const TopoDS_Edge& e, double& first, double& last) {
  // first and last are outputs: they receive the copy's own parameter range, which the caller must
  // use with the returned curve in place of the range it gave the original edge.
  BRepBuilderAPI_NurbsConvert convert(e);
  const TopoDS_Edge copy = TopoDS::Edge(convert.Shape());
  return BRep_Tool::Curve(copy, first, last);
}

std::vector<EdgeCase> Cases() {
  std::vector<EdgeCase> out;
  const Handle(Geom_Curve) line = new Geom_Line(gp_Pnt(1, 2, 3), gp_Dir(0.6, 0, 0.8));
  out.push_back({"line", line, -2.5, 4.0, 1e-7});
  // A requested tolerance of 0 tests the floor: both makers have to settle on the same least
  // value, since the tolerances are compared for equality.
  out.push_back({"line under the least tolerance", line, 0.0, 1e-3, 0.0});
  const Handle(Geom_Curve) circle = new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1)), 2.0);
  out.push_back({"arc", circle, 0.25, 2.0, 1e-7});
  out.push_back({"whole circle", circle, 0.0, 2 * M_PI, 1e-5});
  // The range runs from 5 to about 11.28, past the circle's period of about 6.28. It has to stay
  // as given; folding it back into one turn would change first and last and fail the comparison.
  out.push_back({"circle past its period", circle, 5.0, 5.0 + 2 * M_PI, 1e-7});
  const Handle(Geom_Curve) ellipse = new Geom_Ellipse(gp_Ax2(gp_Pnt(1, 0, 0), gp_Dir(0, 1, 0)), 3.0, 1.0);
  out.push_back({"ellipse", ellipse, 1.0, 4.0, 1e-4});
  // The three points give a half circle of radius 1 about (1, 0, 0). The curve is a trimmed one,
  // so the range is read from its own bounds.
  const Handle(Geom_Curve) arc(GC_MakeArcOfCircle(gp_Pnt(0, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(2, 0, 0)).Value());
  out.push_back({"trimmed arc", arc, arc->FirstParameter(), arc->LastParameter(), 1e-7});

  TColgp_Array1OfPnt poles(1, 4);
  poles(1) = gp_Pnt(0, 0, 0);
  poles(2) = gp_Pnt(1, 2, 0);
  poles(3) = gp_Pnt(3, 2, 1);
  poles(4) = gp_Pnt(4, 0, 1);
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 0;
  knots(2) = 1;
  TColStd_Array1OfInteger mults(1, 2);
  // A multiplicity of 4 (degree 3 plus 1) at both ends clamps the curve to its end poles, and 4 +
  // 4 = 8 matches 4 poles + 3 + 1. The edge's range of 0.1 to 0.9 then stops short of both ends.
  mults(1) = 4;
  mults(2) = 4;
  const Handle(Geom_Curve) cubic = new Geom_BSplineCurve(poles, knots, mults, 3);
  out.push_back({"B-curve", cubic, 0.1, 0.9, 1e-7});

  // Both copies below write their range into f and l, so the first case must be stored before the
  // second call overwrites them.
  double f = 0, l = 0;
  const Handle(Geom_Curve) of_circle = NurbsCopy(BRepLib_MakeEdge(circle, 0.5, 2.5).Edge(), f, l);
  out.push_back({"B-curve copy of an arc", of_circle, f, l, 1e-7});
  const Handle(Geom_Curve) of_line = NurbsCopy(BRepLib_MakeEdge(line, -1.0, 3.0).Edge(), f, l);
  out.push_back({"B-curve copy of a segment", of_line, f, l, 1e-6});
  return out;
}

// Every flag of the edge's TShape and everything its curve representations hold.
void ExpectSameEdge(const TopoDS_Edge& a, const TopoDS_Edge& b) {
  // The cast views the handle as one to a BRep_TEdge without a run-time check or a copy, so both
  // arguments must be non-null edges made by BRep.
  const Handle(BRep_TEdge)& ta = *reinterpret_cast<const Handle(BRep_TEdge)*>(&a.TShape());
  const Handle(BRep_TEdge)& tb = *reinterpret_cast<const Handle(BRep_TEdge)*>(&b.TShape());
  EXPECT_EQ(ta->Tolerance(), tb->Tolerance());
  EXPECT_EQ(ta->Free(), tb->Free());
  EXPECT_EQ(ta->Modified(), tb->Modified());
  EXPECT_EQ(ta->Checked(), tb->Checked());
  EXPECT_EQ(ta->Orientable(), tb->Orientable());
  EXPECT_EQ(ta->Closed(), tb->Closed());
  EXPECT_EQ(ta->Infinite(), tb->Infinite());
  EXPECT_EQ(ta->Convex(), tb->Convex());
  EXPECT_EQ(ta->Locked(), tb->Locked());
  EXPECT_EQ(ta->SameParameter(), tb->SameParameter());
  EXPECT_EQ(ta->SameRange(), tb->SameRange());
  EXPECT_EQ(ta->Degenerated(), tb->Degenerated());
  EXPECT_EQ(ta->NbChildren(), tb->NbChildren());
  EXPECT_EQ(a.Orientation(), b.Orientation());
  EXPECT_TRUE(a.Location().IsEqual(b.Location()));
  // The loop below tests only the first list for its end, so unequal lengths must stop here. A
  // failed ASSERT leaves this function, not the calling test, which goes on to its next check.
  ASSERT_EQ(ta->Curves().Size(), tb->Curves().Size());
  BRep_ListIteratorOfListOfCurveRepresentation ia(ta->Curves()), ib(tb->Curves());
  for (; ia.More(); ia.Next(), ib.Next()) {
    // Representations are paired by position, so the same ones in another order count as a
    // difference.
    const Handle(BRep_CurveRepresentation)& ra = ia.Value();
    const Handle(BRep_CurveRepresentation)& rb = ib.Value();
    EXPECT_EQ(ra->DynamicType(), rb->DynamicType());
    EXPECT_EQ(ra->IsCurve3D(), rb->IsCurve3D());
    EXPECT_TRUE(ra->Location().IsEqual(rb->Location()));
    // Curve3D raises on a representation that is not a 3D curve, hence the stop before it is
    // called.
    ASSERT_TRUE(ra->IsCurve3D());
    // Addresses are compared: both edges must hold the very curve object they were given, and an
    // equal copy would fail.
    EXPECT_EQ(ra->Curve3D().get(), rb->Curve3D().get());
    const auto* ga = dynamic_cast<const BRep_GCurve*>(ra.get());
    const auto* gb = dynamic_cast<const BRep_GCurve*>(rb.get());
    ASSERT_TRUE(ga && gb);
    EXPECT_EQ(ga->First(), gb->First());
    EXPECT_EQ(ga->Last(), gb->Last());
  }
}

TEST(BridgeCurveEdge, IsTheEdgeOcctsBuilderMakesOnEveryKindOfCurve) {
  for (const EdgeCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    BRep_Builder bb;
    TopoDS_Edge occt;
    bb.MakeEdge(occt, c.curve, c.tol);
    bb.Range(occt, c.first, c.last);
    const TopoDS_Edge made = bridge::CurveEdge(c.curve, c.first, c.last, c.tol);
    ExpectSameEdge(made, occt);
    double f = 0, l = 0;
    // The edge has no location, so BRep_Tool hands back the stored curve itself rather than a
    // transformed copy, and its address can be checked against the input.
    EXPECT_EQ(BRep_Tool::Curve(made, f, l).get(), c.curve.get());
    EXPECT_EQ(f, c.first);
    EXPECT_EQ(l, c.last);

    // Bounded by vertices at its ends (added before the range in OCCT's order, after it here), the
    // two edges still agree, and so do the vertices' parameters on them.
    TopoDS_Vertex v1, v2;
    // For a whole turn the two vertices lie at the same place but stay separate shapes, so the
    // edge has two children in all the cases.
    bb.MakeVertex(v1, c.curve->Value(c.first), 1e-7);
    bb.MakeVertex(v2, c.curve->Value(c.last), 1e-7);
    TopoDS_Edge occt_bounded;
    bb.MakeEdge(occt_bounded, c.curve, c.tol);
    bb.Add(occt_bounded, v1.Oriented(TopAbs_FORWARD));
    bb.Add(occt_bounded, v2.Oriented(TopAbs_REVERSED));
    bb.Range(occt_bounded, c.first, c.last);
    TopoDS_Edge bounded = bridge::CurveEdge(c.curve, c.first, c.last, c.tol);
    // Adding to a shape that is not free raises an exception, so this step also needs CurveEdge to
    // return an edge that is still open to change.
    bb.Add(bounded, v1.Oriented(TopAbs_FORWARD));
    bb.Add(bounded, v2.Oriented(TopAbs_REVERSED));
    ExpectSameEdge(bounded, occt_bounded);
    // No parameter is stored for these vertices: OCCT derives it from the vertex's orientation in
    // the edge and the edge's range, forward giving first and reversed last. That is why setting
    // the range before or after the vertices must not matter.
    EXPECT_EQ(BRep_Tool::Parameter(v1, bounded), BRep_Tool::Parameter(v1, occt_bounded));
    EXPECT_EQ(BRep_Tool::Parameter(v2, bounded), BRep_Tool::Parameter(v2, occt_bounded));
  }
}

}  // namespace
}  // namespace kivu::pk
