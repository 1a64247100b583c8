// The shape of a body carries the p-curve of every edge on each planar face it bounds, the one OCCT
// would derive by projecting the edge onto the plane, so that nothing has to derive it again.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfEllipse.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_Line.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Elips.hxx>
#include <gp_Pln.hxx>

#include <functional>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "pk/bridge/Bridge.h"

namespace kivu::pk {
namespace {

// A face on the plane through (0, 0, 1) tilted about x, bounded by a line, a B-curve, an arc of an
// ellipse and another line.
TopoDS_Shape TiltedFace() {
  const gp_Ax2 frame(gp_Pnt(0, 0, 1), gp_Dir(0, -0.6, 0.8), gp::DX());
  auto at = [&](double x, double y) {
    return gp_Pnt(frame.Location().XYZ() + x * frame.XDirection().XYZ() + y * frame.YDirection().XYZ());
  };
  TColgp_Array1OfPnt poles(1, 4);
  poles(1) = at(10, 0);
  poles(2) = at(14, 3);
  poles(3) = at(14, 6);
  poles(4) = at(10, 9);
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 0.0;
  knots(2) = 1.0;
  TColStd_Array1OfInteger mults(1, 2);
  mults(1) = mults(2) = 4;
  const gp_Elips arc(gp_Ax2(at(5, 9), frame.Direction(), frame.XDirection()), 5, 3);
  BRepBuilderAPI_MakeWire mk;
  mk.Add(BRepBuilderAPI_MakeEdge(at(0, 0), at(10, 0)).Edge());
  mk.Add(BRepBuilderAPI_MakeEdge(new Geom_BSplineCurve(poles, knots, mults, 3)).Edge());
  mk.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfEllipse(arc, at(10, 9), at(0, 9), true).Value()).Edge());
  mk.Add(BRepBuilderAPI_MakeEdge(at(0, 9), at(0, 0)).Edge());
  return BRepBuilderAPI_MakeFace(gp_Pln(frame), mk.Wire(), true).Face();
}

struct Case {
  const char* name;
  std::function<TopoDS_Shape()> shape;
  int planar_faces;  // faces of the shape on planes
};

TEST(BridgePlanePCurves, EveryEdgeOfAPlanarFaceCarriesTheProjectionOntoItsPlane) {
  const std::vector<Case> cases = {
      {"box", [] { return BRepPrimAPI_MakeBox(10, 20, 30).Shape(); }, 6},
      // Caps bounded by ring edges, round a side that is no plane.
      {"cylinder", [] { return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 1)), 4, 9).Shape(); }, 2},
      {"box with a round hole",
       [] {
         return BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(10, 10, 10).Shape(),
                                BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp::DZ()), 2, 12).Shape())
             .Shape();
       },
       6},
      {"tilted face of a line, a B-curve and an ellipse", [] { return TiltedFace(); }, 1},
      {"box moved and turned",
       [] {
         gp_Trsf t;
         t.SetRotation(gp_Ax1(gp_Pnt(1, 0, 0), gp_Dir(0, 1, 1)), 0.7);
         t.SetTranslationPart(gp_Vec(5, -3, 2));
         return BRepBuilderAPI_Transform(BRepPrimAPI_MakeBox(3, 4, 5).Shape(), t, true).Shape();
       },
       6},
      // B-surface copies of planes are no planes: their p-curves are the bridge's own layout.
      {"box as B-surfaces", [] { return BRepBuilderAPI_NurbsConvert(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), true).Shape(); },
       0},
  };
  store::Session& s = bridgetest::Session();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store::Tag body = 0;
    ASSERT_TRUE(bridge::ShapeToBody(s, c.shape(), bridge::FromShapeOptions{}, body).ok());
    // Converted again, the body's edges get the projections the first conversion made (the same
    // objects, as OCCT derives them again).
    std::map<std::pair<int, int>, const Geom2d_Curve*> first_made;
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round == 0 ? "first conversion" : "second conversion");
      bridge::ShapeMap map;
      ASSERT_TRUE(bridge::BodyToShape(s, body, map).ok());
      int planar = 0, checked = 0;
      for (TopExp_Explorer fx(map.shape, TopAbs_FACE); fx.More(); fx.Next()) {
        const TopoDS_Face face = TopoDS::Face(fx.Current());
        TopLoc_Location loc;
        const opencascade::handle<Geom_Surface> surface = BRep_Tool::Surface(face, loc);
        if (GeomAdaptor_Surface(surface).GetType() != GeomAbs_Plane) continue;
        ++planar;
        for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
          const TopoDS_Edge edge = TopoDS::Edge(ex.Current());
          bool stored = false;
          double a = 0, b = 0;
          const opencascade::handle<Geom2d_Curve> pc = BRep_Tool::CurveOnSurface(edge, face, a, b, &stored);
          EXPECT_TRUE(stored);
          ASSERT_FALSE(pc.IsNull());
          // The projection OCCT derives for an edge without one.
          double da = 0, db = 0;
          const opencascade::handle<Geom2d_Curve> derived = BRep_Tool::CurveOnPlane(edge, surface, loc, da, db);
          ASSERT_FALSE(derived.IsNull());
          EXPECT_DOUBLE_EQ(a, da);
          EXPECT_DOUBLE_EQ(b, db);
          double ca = 0, cb = 0;
          const opencascade::handle<Geom_Curve> curve = BRep_Tool::Curve(edge, ca, cb);
          for (int k = 0; k <= 8; ++k) {
            const double t = a + (b - a) * k / 8.0;
            EXPECT_LT(pc->Value(t).Distance(derived->Value(t)), 1e-12) << t;
            // On the face's surface, where the face is placed, the p-curve runs along the edge.
            const gp_Pnt on = surface->Value(pc->Value(t).X(), pc->Value(t).Y()).Transformed(loc.Transformation());
            EXPECT_LT(on.Distance(curve->Value(t)), BRep_Tool::Tolerance(edge)) << t;
          }
          const std::pair<int, int> key(map.tags.Find(face), map.tags.Find(edge));
          if (round == 0)
            first_made[key] = pc.get();
          else
            EXPECT_EQ(pc.get(), first_made[key]);
          ++checked;
        }
      }
      EXPECT_EQ(planar, c.planar_faces);
      EXPECT_EQ(checked > 0, c.planar_faces > 0);
    }
  }
}

// A polygon on a plane of the given frame, its corners at the given offsets in the frame (the third
// one along the normal: a corner a little off the plane gives edges not quite in it).
TopoDS_Shape PolygonOn(const gp_Ax3& frame, const std::vector<gp_XYZ>& corners) {
  BRepBuilderAPI_MakePolygon poly;
  for (const gp_XYZ& c : corners)
    poly.Add(gp_Pnt(frame.Location().XYZ() + c.X() * frame.XDirection().XYZ() + c.Y() * frame.YDirection().XYZ() +
                    c.Z() * frame.Direction().XYZ()));
  poly.Close();
  return BRepBuilderAPI_MakeFace(gp_Pln(frame), poly.Wire(), true).Face();
}

TEST(BridgePlanePCurves, LinesOnPlanesCarryTheProjectionOcctDerivesToTheBit) {
  gp_Ax3 mirrored(gp_Pnt(-3, 7, 2), gp_Dir(0.3, -0.4, 0.5), gp_Dir(0.8, 0.6, 0));
  mirrored.YReverse();
  const struct {
    const char* name;
    gp_Ax3 frame;
    std::vector<gp_XYZ> corners;
  } cases[] = {
      {"square on the xy plane", gp_Ax3(), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}},
      {"tilted plane far from the origin", gp_Ax3(gp_Pnt(1234.5, -987.25, 4321.125), gp_Dir(1, 2, 3), gp_Dir(3, 0, -1)),
       {{0.1, 0.2, 0}, {17.3, -4.9, 0}, {23.7, 11.1, 0}, {-2.2, 31.9, 0}, {-9.5, 13.3, 0}}},
      {"left-handed frame", mirrored, {{0, 0, 0}, {5.5, 0.25, 0}, {3.3, 8.125, 0}}},
      {"edges a little off the plane", gp_Ax3(gp_Pnt(0, 0, 1), gp_Dir(0, -0.6, 0.8), gp::DX()),
       {{0, 0, 2e-6}, {40, 0, -3e-6}, {40, 25, 1e-6}, {0, 25, 0}}},
      {"slivers", gp_Ax3(gp_Pnt(5, 5, 5), gp_Dir(-1, 1, 1), gp_Dir(1, 1, 0)),
       {{0, 0, 0}, {1e-3, 0, 0}, {1e3, 1e-4, 0}, {1e3, 2e-4, 0}}},
  };
  store::Session& s = bridgetest::Session();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store::Tag body = 0;
    ASSERT_TRUE(bridge::ShapeToBody(s, PolygonOn(c.frame, c.corners), bridge::FromShapeOptions{}, body).ok());
    bridge::ShapeMap map;
    ASSERT_TRUE(bridge::BodyToShape(s, body, map).ok());
    int lines = 0;
    for (TopExp_Explorer fx(map.shape, TopAbs_FACE); fx.More(); fx.Next()) {
      const TopoDS_Face face = TopoDS::Face(fx.Current());
      TopLoc_Location loc;
      const opencascade::handle<Geom_Surface> surface = BRep_Tool::Surface(face, loc);
      for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge edge = TopoDS::Edge(ex.Current());
        double a = 0, b = 0, da = 0, db = 0;
        const auto pc = opencascade::handle<Geom2d_Line>::DownCast(BRep_Tool::CurveOnSurface(edge, face, a, b));
        const auto derived = opencascade::handle<Geom2d_Line>::DownCast(BRep_Tool::CurveOnPlane(edge, surface, loc, da, db));
        ASSERT_FALSE(pc.IsNull());
        ASSERT_FALSE(derived.IsNull());
        const gp_Ax2d p = pc->Position(), d = derived->Position();
        EXPECT_EQ(p.Location().X(), d.Location().X());
        EXPECT_EQ(p.Location().Y(), d.Location().Y());
        EXPECT_EQ(p.Direction().X(), d.Direction().X());
        EXPECT_EQ(p.Direction().Y(), d.Direction().Y());
        EXPECT_EQ(a, da);
        EXPECT_EQ(b, db);
        ++lines;
      }
    }
    EXPECT_EQ(lines, static_cast<int>(c.corners.size()));
  }
}

}  // namespace
}  // namespace kivu::pk
