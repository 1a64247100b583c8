// Points classified against planar faces bounded by lines and arcs by the crossings of a ray: the
// answer, where one is given, is the one OCCT's sampling classifier gives, on plate faces cut by
// holes and slots at several sizes and placements; points near the boundary and faces with other
// edges are left to the sampling classifier.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pk/ops/PlaneFaceClass.h"

KIVU_OCCT_HEADERS_BEGIN
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box2d.hxx>
#include <BRepTools.hxx>
#include <ElSLib.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Trsf.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::plane_face_class_test {
namespace {

using ops::PlaneFaceClassifier;

// A slot of width 2 r between the centres a and b of its round ends, as a prism of height h from z0.
TopoDS_Shape Slot(gp_Pnt a, gp_Pnt b, double r, double z0, double h) {
  a.SetZ(z0);
  b.SetZ(z0);
  const gp_Vec along(a, b);
  const gp_Vec side = gp_Vec(-along.Y(), along.X(), 0.0).Normalized() * r;
  const gp_Pnt a1 = a.Translated(side), a2 = a.Translated(-side), b1 = b.Translated(side), b2 = b.Translated(-side);
  const gp_Vec ahead = along.Normalized() * r;
  BRepBuilderAPI_MakeWire wire;
  wire.Add(BRepBuilderAPI_MakeEdge(a2, b2).Edge());
  wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(b2, b.Translated(ahead), b1).Value()).Edge());
  wire.Add(BRepBuilderAPI_MakeEdge(b1, a1).Edge());
  wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(a1, a.Translated(-ahead), a2).Value()).Edge());
  const TopoDS_Face base = BRepBuilderAPI_MakeFace(wire.Wire(), true).Face();
  return BRepPrimAPI_MakePrism(base, gp_Vec(0, 0, h)).Shape();
}

// The top face of a 100 x 60 x 10 plate cut by round holes, slots and a rounded notch in its side,
// scaled by `scale` and turned and moved by `place`.
TopoDS_Face PlateTop(int holes, double scale, const gp_Trsf& place) {
  TopoDS_Shape plate = BRepPrimAPI_MakeBox(100.0, 60.0, 10.0).Shape();
  std::vector<TopoDS_Shape> tools;
  for (int i = 0; i < holes; ++i) {
    const double x = 8.0 + 84.0 * std::fmod(0.37 * i + 0.11, 1.0), y = 8.0 + 44.0 * std::fmod(0.61 * i + 0.29, 1.0);
    const double r = 1.0 + 2.0 * std::fmod(0.53 * i, 1.0);
    if (i % 3 == 2)
      tools.push_back(Slot(gp_Pnt(x, y, 0), gp_Pnt(x + 3.0 + r, y + 0.5 * r, 0), 0.6 * r, -1.0, 12.0));
    else
      tools.push_back(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, -1.0), gp_Dir(0, 0, 1)), r, 12.0).Shape());
  }
  // A notch through the side: a slot whose round end breaks the outer loop.
  tools.push_back(Slot(gp_Pnt(50.0, -2.0, 0), gp_Pnt(50.0, 6.0, 0), 3.0, -1.0, 12.0));
  for (const TopoDS_Shape& tool : tools) plate = BRepAlgoAPI_Cut(plate, tool).Shape();
  gp_Trsf scaling;
  scaling.SetScaleFactor(scale);
  plate = BRepBuilderAPI_Transform(plate, place * scaling, true).Shape();
  const gp_Pnt top = gp_Pnt(50.0, 30.0, 10.0).Transformed(place * scaling);
  for (TopExp_Explorer ex(plate, TopAbs_FACE); ex.More(); ex.Next()) {
    const TopoDS_Face face = TopoDS::Face(ex.Current());
    const GeomAdaptor_Surface surface(BRep_Tool::Surface(face));
    if (surface.GetType() == GeomAbs_Plane && surface.Plane().Distance(top) < 1e-9 * scale) return face;
  }
  return {};
}

gp_Trsf Turned(double angle, const gp_Dir& axis, const gp_Vec& shift) {
  gp_Trsf turn, move;
  turn.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), axis), angle);
  move.SetTranslation(shift);
  return move * turn;
}

struct Counts {
  int answered = 0, agreed = 0, asked = 0;
};

// Every point of a grid over the face's parameter box (grown by a tenth), classified both ways.
Counts Compare(const TopoDS_Face& face, double tol, int n) {
  const GeomAdaptor_Surface surface(BRep_Tool::Surface(face));
  const gp_Pln plane = surface.Plane();
  const PlaneFaceClassifier exact(face, plane);
  EXPECT_TRUE(exact.Usable());
  const BRepTopAdaptor_FClass2d sampled(face, tol);
  double u0, u1, v0, v1;
  BRepTools::UVBounds(face, u0, u1, v0, v1);
  const double du = 0.1 * (u1 - u0), dv = 0.1 * (v1 - v0);
  Counts counts;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const gp_Pnt2d uv(u0 - du + (u1 - u0 + 2 * du) * i / n, v0 - dv + (v1 - v0 + 2 * dv) * j / n);
      ++counts.asked;
      const std::optional<TopAbs_State> state = exact.Classify(uv, 2.0 * tol);
      if (!state) continue;
      ++counts.answered;
      const TopAbs_State expected = sampled.Perform(uv);
      if (*state == expected) ++counts.agreed;
      else
        ADD_FAILURE() << "at (" << uv.X() << ", " << uv.Y() << "): " << *state << " against " << expected;
    }
  return counts;
}

TEST(PlaneFaceClass, AnswersAsTheSamplingClassifierOnPlatesWithHolesAndSlots) {
  struct Case {
    std::string name;
    int holes;
    double scale;
    gp_Trsf place;
  };
  const std::vector<Case> cases = {
      {"few holes", 4, 1.0, gp_Trsf()},
      {"many holes", 40, 1.0, gp_Trsf()},
      {"millimetre plate", 25, 1e-3, gp_Trsf()},
      {"large plate", 25, 1e2, gp_Trsf()},
      {"turned about z", 25, 1.0, Turned(0.7, gp_Dir(0, 0, 1), gp_Vec(0, 0, 0))},
      {"tilted and moved", 25, 1e-3, Turned(2.1, gp_Dir(1, 2, 3), gp_Vec(0.4, -0.2, 0.9))},
      {"upside down", 25, 1.0, Turned(M_PI, gp_Dir(1, 0, 0), gp_Vec(5, 5, 5))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TopoDS_Face face = PlateTop(c.holes, c.scale, c.place);
    ASSERT_FALSE(face.IsNull());
    for (const double tol : {1e-7 * c.scale, 1e-3 * c.scale}) {
      const Counts counts = Compare(face, tol, 120);
      EXPECT_EQ(counts.agreed, counts.answered);
      // Nearly every point of the grid is clear of the boundary and answered.
      EXPECT_GT(counts.answered, counts.asked * 9 / 10) << "tol " << tol;
    }
    // The same face reversed lies on the same plane and holds the same points.
    const Counts reversed = Compare(TopoDS::Face(face.Reversed()), 1e-7 * c.scale, 60);
    EXPECT_EQ(reversed.agreed, reversed.answered);
  }
}

TEST(PlaneFaceClass, LeavesPointsNearTheBoundaryAndOtherEdgesToTheSamplingClassifier) {
  const TopoDS_Face face = PlateTop(6, 1.0, gp_Trsf());
  ASSERT_FALSE(face.IsNull());
  const gp_Pln plane = GeomAdaptor_Surface(BRep_Tool::Surface(face)).Plane();
  const PlaneFaceClassifier exact(face, plane);
  ASSERT_TRUE(exact.Usable());
  // On the outer loop's edge y = 0, and just inside and outside it within the clearance.
  double u = 0.0, v = 0.0;
  for (const double y : {0.0, 1e-7, -1e-7, 1.5e-6}) {
    ElSLib::Parameters(plane, gp_Pnt(20.0, y, 10.0), u, v);
    EXPECT_FALSE(exact.Classify(gp_Pnt2d(u, v), 2e-6).has_value()) << y;
  }
  ElSLib::Parameters(plane, gp_Pnt(20.0, 1e-4, 10.0), u, v);
  EXPECT_EQ(exact.Classify(gp_Pnt2d(u, v), 2e-6), std::optional<TopAbs_State>(TopAbs_IN));
  ElSLib::Parameters(plane, gp_Pnt(20.0, -1e-4, 10.0), u, v);
  EXPECT_EQ(exact.Classify(gp_Pnt2d(u, v), 2e-6), std::optional<TopAbs_State>(TopAbs_OUT));

  // The same face with its edges as B-curves: not answered at all.
  const TopoDS_Shape converted = BRepBuilderAPI_NurbsConvert(face, true).Shape();
  TopExp_Explorer ex(converted, TopAbs_FACE);
  ASSERT_TRUE(ex.More());
  const PlaneFaceClassifier curved(TopoDS::Face(ex.Current()), plane);
  EXPECT_FALSE(curved.Usable());
  EXPECT_FALSE(curved.Classify(gp_Pnt2d(u, v), 2e-6).has_value());
}

}  // namespace
}  // namespace kivu::pk::plane_face_class_test
