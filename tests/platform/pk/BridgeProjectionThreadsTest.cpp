// The conversion's projections of edges onto B-surfaces run on helper threads ahead of the faces'
// building: the shapes must be the same to the bit as on one thread.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <BRepGProp.hxx>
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

// The body converted with its projections on `threads` threads, every p-curve made anew; `ahead`
// counts the projections taken from the helpers.
std::vector<std::string> Converted(store::Tag body, int threads, long& ahead) {
  const int before = bridge::SetProjectionThreads(threads);
  bridge::ClearPCurves();
  const long start = bridge::ConversionTallyNow().projected_ahead;
  bridge::ShapeMap map;
  const bridge::Status st = bridge::BodyToShape(Session(), body, map);
  bridge::SetProjectionThreads(before);
  ahead = bridge::ConversionTallyNow().projected_ahead - start;
  if (!st.ok()) return {"failed: " + st.message};
  return Written(map.shape);
}

TEST(BridgeProjectionThreads, BSurfaceBodiesConvertToTheSameShapeOnOneThreadAndOnFour) {
  struct Case {
    const char* name;
    std::function<PK_BODY_t()> make;
  };
  const std::vector<Case> cases = {
      // A closed B-surface whose hole enters at its seam: built on its periodic form.
      {"cross-holed cylinder", [] { return occttest::CrossHoledCylinder(true); }},
      // Rounds meeting in a corner on a sphere's patch that reaches its pole.
      {"rounded corner block", [] { return occttest::RoundedCornerBlock(true); }},
      // A spherical face reaching both poles.
      {"sphere lune", [] { return occttest::SphereLune(2.0, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storetest::FreshSession();
    const PK_BODY_t body = c.make();
    ASSERT_NE(body, 0);
    long serial_ahead = 0, threaded_ahead = 0;
    const std::vector<std::string> serial = Converted(body, 1, serial_ahead);
    const std::vector<std::string> threaded = Converted(body, 4, threaded_ahead);
    ASSERT_GT(serial.size(), 1u);
    EXPECT_EQ(serial_ahead, 0);
    EXPECT_GT(threaded_ahead, 0);
    EXPECT_EQ(threaded, serial);
  }
}

}  // namespace
}  // namespace kivu::pk
