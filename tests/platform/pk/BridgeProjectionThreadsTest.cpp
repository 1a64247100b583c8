// The conversion's projections of edges onto B-surfaces, and the layouts of the loops of faces on closed
// B-surfaces, run on helper threads ahead of the faces' planning and building: the shapes must be the
// same to the bit as on one thread.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Geom_Circle.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <gp_Ax2.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include "BridgeTestSupport.h"
#include "OcctFixtures.h"
#include "StoreFixtures.h"
#include "pk/bridge/Bridge.h"
#include "pk/bridge/ConversionTally.h"
#include "pk/bridge/PCurveCache.h"
#include "pk/bridge/SurfacePoints.h"

namespace kivu::pk {
namespace {

using bridgetest::Session;

std::string Bits(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", x);
  return text;
}

// Every p-curve of the shape's edges on its faces (range, kind, and a B-spline's poles, weights and
// knots), every edge's tolerance and the faces' area, written out to the bit.
std::vector<std::string> Written(const TopoDS_Shape& shape) {
  std::vector<std::string> out;
  for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
    const TopoDS_Face& face = TopoDS::Face(f.Current());
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
      double a = 0, b = 0;
      Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(edge, face, a, b);
      std::string line = "tol " + Bits(BRep_Tool::Tolerance(edge));
      if (pc.IsNull()) {
        out.push_back(line + " no p-curve");
        continue;
      }
      line += " range " + Bits(a) + " " + Bits(b) + " " + pc->DynamicType()->Name();
      if (auto t = Handle(Geom2d_TrimmedCurve)::DownCast(pc)) pc = t->BasisCurve();
      if (auto bs = Handle(Geom2d_BSplineCurve)::DownCast(pc)) {
        for (int i = 1; i <= bs->NbPoles(); ++i)
          line += " " + Bits(bs->Pole(i).X()) + "," + Bits(bs->Pole(i).Y()) + "," + Bits(bs->Weight(i));
        for (int i = 1; i <= bs->NbKnots(); ++i) line += " k" + Bits(bs->Knot(i)) + "x" + std::to_string(bs->Multiplicity(i));
      } else {
        line += " " + Bits(pc->Value(a).X()) + "," + Bits(pc->Value(a).Y()) + " " + Bits(pc->Value(b).X()) + "," +
                Bits(pc->Value(b).Y());
      }
      out.push_back(line);
    }
  }
  GProp_GProps props;
  BRepGProp::SurfaceProperties(shape, props, 1e-9);
  out.push_back("area " + Bits(props.Mass()));
  return out;
}

// The body converted with its projections on `threads` threads, every p-curve made anew and every
// point of a layout asked anew; `ahead` counts the projections taken from the helpers, `laid_out` the
// faces laid out by them.
std::vector<std::string> Converted(store::Tag body, int threads, long& ahead, long& laid_out) {
  const int before = bridge::SetProjectionThreads(threads);
  bridge::ClearPCurves();
  bridge::ClearSurfacePoints();
  const bridge::ConversionTally start = bridge::ConversionTallyNow();
  bridge::ShapeMap map;
  const bridge::Status st = bridge::BodyToShape(Session(), body, map);
  bridge::SetProjectionThreads(before);
  ahead = bridge::ConversionTallyNow().projected_ahead - start.projected_ahead;
  laid_out = bridge::ConversionTallyNow().laid_out_ahead - start.laid_out_ahead;
  if (!st.ok()) return {"failed: " + st.message};
  return Written(map.shape);
}

// The B-surface copy of a small plate in metres (74 x 60 x 10 mm), drilled through twice and once
// blind, one through hole's mouth rounded: on its small B-surfaces OCCT's step from the previous point
// of a layout stops at once, and every point is a search over the whole surface.
PK_BODY_t DrilledPlateInMetres() {
  TopoDS_Shape s = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 0.074, 0.06, 0.01).Shape();
  auto drill = [&](double x, double y, double r, double z0) {
    s = BRepAlgoAPI_Cut(s, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, z0), gp::DZ()), r, 0.02).Shape()).Shape();
  };
  drill(0.0477, 0.0499, 0.0023, -0.005);
  drill(0.0096, 0.0499, 0.0054, -0.005);
  drill(0.0634, 0.0125, 0.0032, 0.004);
  BRepFilletAPI_MakeFillet fillet(s);
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(s, TopAbs_EDGE, edges);
  for (int i = 1; i <= edges.Extent(); ++i) {
    double a = 0, b = 0;
    const Handle(Geom_Circle) c = Handle(Geom_Circle)::DownCast(BRep_Tool::Curve(TopoDS::Edge(edges(i)), a, b));
    if (c && std::abs(c->Radius() - 0.0023) < 1e-9 && std::abs(c->Location().Z() - 0.01) < 1e-9)
      fillet.Add(0.0005, TopoDS::Edge(edges(i)));
  }
  fillet.Build();
  if (!fillet.IsDone()) return 0;
  store::Tag body = 0;
  const TopoDS_Shape copy = BRepBuilderAPI_NurbsConvert(fillet.Shape(), true).Shape();
  if (!bridge::ShapeToBody(Session(), copy, bridge::FromShapeOptions{}, body).ok()) return 0;
  return body;
}

TEST(BridgeProjectionThreads, BSurfaceBodiesConvertToTheSameShapeOnOneThreadAndOnFour) {
  struct Case {
    const char* name;
    std::function<PK_BODY_t()> make;
    bool laid_out_ahead;  // several faces on closed B-surfaces: their loops are laid out ahead
  };
  const std::vector<Case> cases = {
      // A closed B-surface whose hole enters at its seam: built on its periodic form.
      {"cross-holed cylinder", [] { return occttest::CrossHoledCylinder(true); }, true},
      // Rounds meeting in a corner on a sphere's patch that reaches its pole.
      {"rounded corner block", [] { return occttest::RoundedCornerBlock(true); }, false},
      // A spherical face reaching both poles.
      {"sphere lune", [] { return occttest::SphereLune(2.0, true); }, false},
      {"drilled plate in metres", [] { return DrilledPlateInMetres(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storetest::FreshSession();
    const PK_BODY_t body = c.make();
    ASSERT_NE(body, 0);
    long serial_ahead = 0, threaded_ahead = 0, serial_laid_out = 0, threaded_laid_out = 0;
    const std::vector<std::string> serial = Converted(body, 1, serial_ahead, serial_laid_out);
    const std::vector<std::string> threaded = Converted(body, 4, threaded_ahead, threaded_laid_out);
    ASSERT_GT(serial.size(), 1u);
    EXPECT_EQ(serial_ahead, 0);
    EXPECT_EQ(serial_laid_out, 0);
    EXPECT_GT(threaded_ahead, 0);
    if (c.laid_out_ahead) {
      EXPECT_GT(threaded_laid_out, 0);
    }
    EXPECT_EQ(threaded, serial);
  }
}

}  // namespace
}  // namespace kivu::pk
