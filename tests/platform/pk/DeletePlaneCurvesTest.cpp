// The judgement of a healed shape whose faces on planes lie on planes the healing made anew, with no
// curves of their edges kept there (OCCT projects such an edge's curve onto its plane whenever asked):
// the judgement keeps those curves on the edges, and its verdict and volume are what OCCT's analysis
// and measure find without them. Drilled plates of several sizes with their top face put on a new
// plane, sound or with a vertex off its edges; and their B-surface copies, which have no planes.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Plane.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include <string>
#include <vector>

#include "pk/ops/DeleteSupport.h"

namespace kivu::pk::planecurvestest {
namespace {

constexpr double kHeight = 5.0;

// The plate [0, 10 nx] x [0, 10 ny] x [0, 5] drilled through by a hole of radius 2 in the middle of
// each 10 x 10 square.
TopoDS_Shape DrilledPlate(int nx, int ny) {
  TopTools_ListOfShape args, tools;
  args.Append(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10.0 * nx, 10.0 * ny, kHeight).Shape());
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j)
      tools.Append(
          BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10.0 * i + 5, 10.0 * j + 5, -1), gp::DZ()), 2, kHeight + 2).Shape());
  BRepAlgoAPI_Cut cut;
  cut.SetArguments(args);
  cut.SetTools(tools);
  cut.Build();
  return cut.IsDone() ? cut.Shape() : TopoDS_Shape();
}

TopoDS_Face TopFace(const TopoDS_Shape& plate) {
  for (TopExp_Explorer ex(plate, TopAbs_FACE); ex.More(); ex.Next()) {
    Bnd_Box box;
    BRepBndLib::Add(ex.Current(), box);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    if (z0 > kHeight - 1e-3 && x1 - x0 > 9.0) return TopoDS::Face(ex.Current());
  }
  return {};
}

// The plate with its top face on a new plane, the same as its own, holding the same wires: the edges
// keep no curves on the new plane.
TopoDS_Shape TopOnNewPlane(const TopoDS_Shape& plate) {
  const TopoDS_Face top = TopFace(plate);
  if (top.IsNull()) return {};
  TopLoc_Location loc;
  const auto plane = opencascade::handle<Geom_Plane>::DownCast(BRep_Tool::Surface(top, loc));
  if (plane.IsNull()) return {};
  BRep_Builder bb;
  TopoDS_Face face;
  bb.MakeFace(face, new Geom_Plane(plane->Pln()), loc, BRep_Tool::Tolerance(top));
  for (TopoDS_Iterator it(top, Standard_False, Standard_False); it.More(); it.Next()) bb.Add(face, it.Value());
  opencascade::handle<BRepTools_ReShape> reshape = new BRepTools_ReShape;
  reshape->Replace(top.Oriented(TopAbs_FORWARD), face);
  return reshape->Apply(plate);
}

// Moves a vertex of the top face's holes 0.5 off its edges.
bool MoveHoleVertex(const TopoDS_Shape& shape) {
  const TopoDS_Face top = TopFace(shape);
  for (TopExp_Explorer v(top, TopAbs_VERTEX); v.More(); v.Next()) {
    const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(v.Current()));
    if (p.X() < 1e-3 || p.Y() < 1e-3) continue;  // a corner of the plate
    BRep_Builder().UpdateVertex(TopoDS::Vertex(v.Current()), gp_Pnt(p.X() + 0.5, p.Y(), p.Z()), 1e-7);
    return true;
  }
  return false;
}

// How many edges of the shape's faces keep no curve on their face where OCCT gives one.
int CurvesNotKept(const TopoDS_Shape& shape) {
  int n = 0;
  for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
    for (TopExp_Explorer e(f.Current(), TopAbs_EDGE); e.More(); e.Next()) {
      Standard_Real a = 0, b = 0;
      Standard_Boolean kept = Standard_False;
      if (!BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Current()), TopoDS::Face(f.Current()), a, b, &kept).IsNull() &&
          !kept)
        ++n;
    }
  return n;
}

TEST(DeletePlaneCurves, AJudgedShapeKeepsItsPlaneCurvesAndGetsOcctsVerdictAndVolume) {
  struct Size {
    int nx, ny;
  };
  for (const Size& size : std::vector<Size>{{1, 1}, {4, 4}, {10, 7}})
    for (bool nurbs : {false, true})
      for (bool fault : {false, true}) {
        const std::string name = std::to_string(size.nx * size.ny) + (nurbs ? " holes (B-surfaces)" : " holes") +
                                 (fault ? ", a vertex off its edges" : ", sound");
        TopoDS_Shape shape = TopOnNewPlane(DrilledPlate(size.nx, size.ny));
        ASSERT_FALSE(shape.IsNull()) << name;
        if (fault) {
          ASSERT_TRUE(MoveHoleVertex(shape)) << name;
        }
        if (nurbs) {
          BRepBuilderAPI_NurbsConvert convert(shape, Standard_True);
          ASSERT_TRUE(convert.IsDone()) << name;
          shape = convert.Shape();
        }
        // The top's edges (its outline and a circle a hole) keep no curves on the new plane.
        const int not_kept = CurvesNotKept(shape);
        EXPECT_EQ(not_kept > 0, !nurbs) << name;
        const bool occt = BRepCheck_Analyzer(shape, Standard_True, Standard_False).IsValid();
        EXPECT_EQ(occt, !fault) << name << ": the fixture is not what it should be";
        GProp_GProps props;
        BRepGProp::VolumeProperties(shape, props);
        const ops::deleting::ShapeVerdict v = ops::deleting::Judge(shape);
        EXPECT_EQ(v.valid, occt) << name;
        EXPECT_EQ(v.volume, props.Mass()) << name;
        EXPECT_EQ(CurvesNotKept(shape), 0) << name;
        // With the curves kept, OCCT's analysis and measure find what they found without them.
        EXPECT_EQ(BRepCheck_Analyzer(shape, Standard_True, Standard_False).IsValid(), occt) << name;
        GProp_GProps again;
        BRepGProp::VolumeProperties(shape, again);
        EXPECT_EQ(again.Mass(), props.Mass()) << name;
        EXPECT_EQ(ops::deleting::StorePlaneCurves(shape), 0) << name;
      }
}

}  // namespace
}  // namespace kivu::pk::planecurvestest
