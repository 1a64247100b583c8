// Booleans of solids that face outward are computed without OCCT's inside-out question: the result,
// face by face in its order, with the volume and the verdict, is the one of the boolean that asks it,
// for pocket plates with round and square pockets and bosses (two sizes, analytic and B-surface
// copies), and for an inside-out target, of which the question must still be asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include "BridgeTestSupport.h"
#include "OcctFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/SolidOrientation.h"

namespace kivu::pk {
namespace {

TopoDS_Shape AxisBox(double x0, double y0, double z0, double x1, double y1, double z1) {
  return BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
}

TopoDS_Shape UprightRod(double x, double y, double r, double z0, double z1) {
  return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, z0), gp_Dir(0, 0, 1)), r, z1 - z0).Shape();
}

// A plate `n` pockets long of side `s`, thickness s: square pockets and round ones taken alternately
// from its top, each s/2 deep, and a boss on its top at the far end.
TopoDS_Shape PocketPlate(int n, double s) {
  TopoDS_Shape plate = AxisBox(0, 0, 0, 2 * s * n + s, 3 * s, s);
  for (int i = 0; i < n; ++i) {
    const double x = s + 2 * s * i;
    const TopoDS_Shape pocket =
        i % 2 == 0 ? AxisBox(x, s, s / 2, x + s, 2 * s, 2 * s) : UprightRod(x + s / 2, 1.5 * s, s / 2, s / 2, 2 * s);
    plate = BRepAlgoAPI_Cut(plate, pocket).Shape();
  }
  return BRepAlgoAPI_Fuse(plate, UprightRod(2 * s * n, 1.5 * s, s / 4, s, 1.5 * s)).Shape();
}

// The body's faces in order: the kind of surface and the area of each, and the body's volume.
struct Fingerprint {
  std::vector<int> kinds;
  std::vector<double> areas;
  double volume = 0.0;
};

Fingerprint FingerprintOf(PK_BODY_t body) {
  Fingerprint f;
  bridge::ShapeMap map;
  EXPECT_TRUE(bridge::BodyToShape(bridgetest::Session(), body, map).ok());
  for (TopExp_Explorer ex(map.shape, TopAbs_FACE); ex.More(); ex.Next()) {
    f.kinds.push_back(static_cast<int>(BRepAdaptor_Surface(TopoDS::Face(ex.Current())).GetType()));
    GProp_GProps g;
    BRepGProp::SurfaceProperties(ex.Current(), g);
    f.areas.push_back(g.Mass());
  }
  GProp_GProps g;
  BRepGProp::VolumeProperties(map.shape, g);
  f.volume = g.Mass();
  return f;
}

struct Outcome {
  PK_ERROR_code_t error = PK_ERROR_no_errors;
  int verdict = 0;
  std::vector<Fingerprint> bodies;
};

Outcome BooleanOf(const TopoDS_Shape& target, const TopoDS_Shape& tool, int function, bool nurbs, bool unasked) {
  storetest::FreshSession();
  const bool was = ops::OutwardSolidsUnasked();
  ops::OutwardSolidsUnasked() = unasked;
  Outcome out;
  const PK_BODY_t t = occttest::ShapeIntoStore(target, nurbs);
  const PK_BODY_t k = occttest::ShapeIntoStore(tool, nurbs);
  EXPECT_NE(t, 0);
  EXPECT_NE(k, 0);
  PK_BODY_boolean_o_t o;
  PK_BODY_boolean_o_m(o);
  o.function = function;
  PK_boolean_r_t r{};
  out.error = PK_BODY_boolean_2(t, 1, &k, &o, nullptr, &r);
  if (out.error == PK_ERROR_no_errors) {
    out.verdict = r.result;
    for (int i = 0; i < r.n_bodies; ++i) out.bodies.push_back(FingerprintOf(r.bodies[i]));
    PK_boolean_r_f(&r);
  }
  ops::OutwardSolidsUnasked() = was;
  return out;
}

void ExpectSameOutcome(const Outcome& a, const Outcome& b) {
  EXPECT_EQ(a.error, b.error);
  EXPECT_EQ(a.verdict, b.verdict);
  ASSERT_EQ(a.bodies.size(), b.bodies.size());
  for (size_t i = 0; i < a.bodies.size(); ++i) {
    EXPECT_EQ(a.bodies[i].kinds, b.bodies[i].kinds);
    ASSERT_EQ(a.bodies[i].areas.size(), b.bodies[i].areas.size());
    for (size_t j = 0; j < a.bodies[i].areas.size(); ++j)
      EXPECT_NEAR(a.bodies[i].areas[j], b.bodies[i].areas[j], 1e-9 * (1 + std::abs(b.bodies[i].areas[j])));
    EXPECT_NEAR(a.bodies[i].volume, b.bodies[i].volume, 1e-9 * (1 + std::abs(b.bodies[i].volume)));
  }
}

TEST(OpsSolidOrientation, BooleansOfOutwardSolidsGiveWhatTheBooleanThatAsksGives) {
  struct Case {
    const char* name;
    int function;
    bool inside_out;  // the target turned inside out
    int n;            // pockets along the plate
  };
  const Case cases[] = {
      {"pocket filled", PK_boolean_unite_c, false, 3},
      {"pocket filled, many pockets", PK_boolean_unite_c, false, 8},
      {"slot cut across the pockets", PK_boolean_subtract_c, false, 4},
      {"end of the plate kept", PK_boolean_intersect_c, false, 4},
      {"inside-out plate, pocket filled", PK_boolean_unite_c, true, 3},
      {"inside-out plate, slot cut", PK_boolean_subtract_c, true, 3},
      {"inside-out plate, end kept", PK_boolean_intersect_c, true, 3},
  };
  for (const double s : {1.0, 40.0})
    for (const bool nurbs : {false, true})
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", side " + std::to_string(s) + (nurbs ? ", B-surfaces" : ""));
        TopoDS_Shape plate = PocketPlate(c.n, s);
        if (c.inside_out) plate.Reverse();
        TopoDS_Shape tool;
        if (c.function == PK_boolean_unite_c) tool = AxisBox(s, s, s / 2, 2 * s, 2 * s, s);
        else if (c.function == PK_boolean_subtract_c) tool = AxisBox(0.5 * s, 1.25 * s, 0.75 * s, 2 * s * c.n - 0.5 * s, 1.75 * s, 2 * s);
        else tool = AxisBox(-s, -s, -s, 2.5 * s, 4 * s, 0.75 * s);
        const Outcome asked = BooleanOf(plate, tool, c.function, nurbs, false);
        const Outcome unasked = BooleanOf(plate, tool, c.function, nurbs, true);
        if (!c.inside_out) {
          EXPECT_EQ(asked.error, PK_ERROR_no_errors);
          EXPECT_EQ(asked.verdict, PK_boolean_result_success_c);
        }
        ExpectSameOutcome(unasked, asked);
      }
}

}  // namespace
}  // namespace kivu::pk
