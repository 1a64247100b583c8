// The in-plane judgement of one-loop planar sheets against OCCT's shape analysis of the same sheet:
// sound loops of lines and arcs are passed without the analysis, crossing, touching and wrongly
// turning loops are refused (and the body check still reports them), loops too near the limits and
// sheets on B-surfaces are left to the analysis, which the body check then runs.
#include <gtest/gtest.h>

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GC_MakeCircle.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/PlanarLoop.h"
#include "pk/store/Store.h"

namespace kivu::pk {
namespace {

using ops::PlanarLoopVerdict;

// One edge of a loop in the plane's own coordinates: a segment to `to`, or an arc to `to` through
// `via`, or (alone) the whole circle through three points.
struct Step {
  double x, y;
  bool arc = false;
  double vx = 0.0, vy = 0.0;
};

struct Loop {
  double x0, y0;  // start point
  std::vector<Step> steps;
  bool circle = false;  // the first step's three points give a whole circle
  // The vertex at (tx, ty), if any, is given this tolerance in place of the default.
  double tolerance = 0.0, tx = 0.0, ty = 0.0;
};

Step L(double x, double y) { return {x, y}; }
Step A(double x, double y, double vx, double vy) { return {x, y, true, vx, vy}; }

// A right triangle whose slope is a staircase of n square steps of side `cell`, the shape a traced
// outline takes along a slanted side.
Loop Staircase(double cell, int n) {
  Loop loop{0, 0, {L(n * cell, 0)}};
  for (int i = n; i > 0; --i) {
    loop.steps.push_back(L(i * cell, (n - i + 1) * cell));
    loop.steps.push_back(L((i - 1) * cell, (n - i + 1) * cell));
  }
  loop.steps.push_back(L(0, 0));
  return loop;
}

// The regular polygon of n sides inscribed in the circle of radius r about the origin.
Loop Polygon(double r, int n) {
  Loop loop{r, 0, {}};
  for (int i = 1; i <= n; ++i) {
    const double phi = 2.0 * M_PI * i / n;
    loop.steps.push_back(i == n ? L(r, 0) : L(r * std::cos(phi), r * std::sin(phi)));
  }
  return loop;
}

// Two unit squares side by side joined by a neck `width` wide where two notches, each ending in a
// flat of length `flat`, reach towards each other from the top and the bottom.
Loop Neck(double width, double flat) {
  const double lo = 0.5 - 0.5 * width, hi = 0.5 + 0.5 * width;
  return {0,
          0,
          {L(0.9, 0), L(1, lo), L(1 + flat, lo), L(1.1, 0), L(2, 0), L(2, 1), L(1.1, 1), L(1 + flat, hi), L(1, hi),
           L(0.9, 1), L(0, 1), L(0, 0)}};
}

Loop WithTolerance(Loop loop, double tolerance, double x, double y) {
  loop.tolerance = tolerance;
  loop.tx = x;
  loop.ty = y;
  return loop;
}

// The face on the plane whose loop runs through the given points in order, the wire taken as it runs
// (neither turned round nor checked).
TopoDS_Shape LoopFace(const gp_Ax3& frame, const Loop& loop) {
  const gp_Pln plane(frame);
  auto at = [&](double x, double y) {
    return frame.Location().Translated(gp_Vec(frame.XDirection()) * x + gp_Vec(frame.YDirection()) * y);
  };
  BRepBuilderAPI_MakeWire wire;
  if (loop.circle) {
    const Step& s = loop.steps[0];
    GC_MakeCircle circle(at(loop.x0, loop.y0), at(s.vx, s.vy), at(s.x, s.y));
    wire.Add(BRepBuilderAPI_MakeEdge(circle.Value()).Edge());
  } else {
    gp_Pnt from = at(loop.x0, loop.y0);
    for (const Step& s : loop.steps) {
      const gp_Pnt to = at(s.x, s.y);
      if (s.arc)
        wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(from, at(s.vx, s.vy), to).Value()).Edge());
      else
        wire.Add(BRepBuilderAPI_MakeEdge(from, to).Edge());
      from = to;
    }
  }
  if (!wire.IsDone()) return TopoDS_Shape();
  BRep_Builder builder;
  TopoDS_Face face;
  builder.MakeFace(face, new Geom_Plane(plane), Precision::Confusion());
  builder.Add(face, wire.Wire());
  if (loop.tolerance > 0.0)
    for (TopExp_Explorer it(face, TopAbs_VERTEX); it.More(); it.Next()) {
      const TopoDS_Vertex& v = TopoDS::Vertex(it.Current());
      if (BRep_Tool::Pnt(v).Distance(at(loop.tx, loop.ty)) < 1e-9) builder.UpdateVertex(v, loop.tolerance);
    }
  return face;
}

store::Tag ToBody(const TopoDS_Shape& shape) {
  bridge::FromShapeOptions options;
  store::Tag body = 0;
  return bridge::ShapeToBody(bridgetest::Session(), shape, options, body).ok() ? body : 0;
}

// OCCT's analysis of the body as the check sees it: its OCCT shape.
bool AnalysisPasses(store::Tag body) {
  bridge::ShapeMap map;
  if (!bridge::BodyToShape(bridgetest::Session(), body, map).ok()) return false;
  return BRepCheck_Analyzer(map.shape).IsValid() == Standard_True;
}

int BodyFaultCount(store::Tag body) {
  int n = -1;
  PK_check_fault_t* faults = nullptr;
  EXPECT_EQ(PK_BODY_check(body, nullptr, &n, &faults), PK_ERROR_no_errors);
  PK_MEMORY_free(faults);
  return n;
}

// The faults the check of the sheet's one face finds: it takes the contact test and OCCT's analysis
// whatever the loop.
int FaceFaultCount(store::Tag body) {
  int nFaces = 0;
  PK_FACE_t* faces = nullptr;
  EXPECT_EQ(PK_BODY_ask_faces(body, &nFaces, &faces), PK_ERROR_no_errors);
  EXPECT_EQ(nFaces, 1);
  const PK_FACE_t face = nFaces == 1 ? faces[0] : 0;
  PK_MEMORY_free(faces);
  int n = -1;
  PK_check_fault_t* faults = nullptr;
  EXPECT_EQ(PK_FACE_check(face, nullptr, &n, &faults), PK_ERROR_no_errors);
  PK_MEMORY_free(faults);
  return n;
}

class PlanarLoop : public ::testing::Test {
 protected:
  void SetUp() override { storetest::FreshSession(); }
};

TEST_F(PlanarLoop, VerdictsAgreeWithOcctAnalysis) {
  struct Case {
    const char* name;
    Loop loop;
    PlanarLoopVerdict verdict;
    bool occtValid;
    // The body check's own contact test finds a vertex whose tolerance reaches another edge, which
    // the analysis lets pass.
    bool contact = false;
  };
  const Case cases[] = {
      {"square", {0, 0, {L(10, 0), L(10, 10), L(0, 10), L(0, 0)}}, PlanarLoopVerdict::Sound, true},
      {"obround slot, lines tangent to half circles",
       {0, 0, {L(20, 0), A(20, 10, 25, 5), L(0, 10), A(0, 0, -5, 5)}},
       PlanarLoopVerdict::Sound,
       true},
      {"whole circle", {5, 0, {{-5, 0, false, 0, 5}}, true}, PlanarLoopVerdict::Sound, true},
      {"half disc", {-5, 0, {L(5, 0), A(-5, 0, 0, 5)}}, PlanarLoopVerdict::Sound, true},
      {"L with a concave round",
       {0, 0, {L(20, 0), L(20, 5), L(8, 5), A(5, 8, 5.8786, 5.8786), L(5, 20), L(0, 20), L(0, 0)}},
       PlanarLoopVerdict::Sound,
       true},
      {"comb of deep narrow notches",
       {0, 0, {L(30, 0), L(30, 10), L(25, 10), L(24, 1), L(23, 10), L(15, 10), L(14, 1), L(13, 10), L(0, 10), L(0, 0)}},
       PlanarLoopVerdict::Sound,
       true},
      {"square run clockwise", {0, 0, {L(0, 10), L(10, 10), L(10, 0), L(0, 0)}}, PlanarLoopVerdict::Unsound, false},
      {"bow tie", {0, 0, {L(10, 0), L(0, 10), L(10, 10), L(0, 0)}}, PlanarLoopVerdict::Unsound, false},
      {"arc dipping across the far side",
       {0, 0, {L(10, 0), L(10, 10), A(0, 10, 5, -2), L(0, 0)}},
       PlanarLoopVerdict::Unsound,
       false},
      {"notch tip touching the far side",
       {0, 0, {L(10, 0), L(10, 10), L(6, 10), L(5, 0), L(4, 10), L(0, 10), L(0, 0)}},
       PlanarLoopVerdict::Unsound,
       false},
      {"notch tip a micrometre short of the far side",
       {0, 0, {L(10, 0), L(10, 10), L(6, 10), L(5, 1e-6), L(4, 10), L(0, 10), L(0, 0)}},
       PlanarLoopVerdict::Undecided,
       true},
      {"notch too sharp to judge",
       {0, 0, {L(10, 0), L(10, 10), L(5.1, 10), L(5, 1), L(4.9, 10), L(0, 10), L(0, 0)}},
       PlanarLoopVerdict::Undecided,
       true},
      // Edges a few times the margin long (the margin is 1e-5 here), as the outline tracer makes
      // them: judged like any other.
      {"staircase of cell-sized steps", Staircase(5e-5, 40), PlanarLoopVerdict::Sound, true},
      {"sliver 5e-5 wide", {0, 0, {L(10, 0), L(10, 5e-5), L(0, 5e-5), L(0, 0)}}, PlanarLoopVerdict::Sound, true},
      {"sliver narrower than the margin",
       {0, 0, {L(10, 0), L(10, 5e-6), L(0, 5e-6), L(0, 0)}},
       PlanarLoopVerdict::Undecided,
       true},
      {"edge within the margin", {0, 0, {L(10, 0), L(10, 5e-6), L(0, 10), L(0, 0)}}, PlanarLoopVerdict::Undecided, true},
      {"neck 3e-5 wide between short flats", Neck(3e-5, 5e-5), PlanarLoopVerdict::Sound, true},
      {"neck narrower than the margin", Neck(5e-6, 5e-5), PlanarLoopVerdict::Undecided, true},
      // A vertex tolerance that reaches past the short edge it ends, and one that reaches across the
      // neck to the flat on the far side.
      {"vertex tolerance swallowing a short edge",
       WithTolerance({0, 0, {L(10, 0), L(10, 5e-5), L(0, 10), L(0, 0)}}, 1e-4, 10, 0),
       PlanarLoopVerdict::Undecided,
       true,
       true},
      {"vertex tolerance reaching across a neck",
       WithTolerance(Neck(3e-5, 5e-5), 5e-5, 1, 0.5 - 1.5e-5),
       PlanarLoopVerdict::Undecided,
       true,
       true},
      {"polygon of 400 sides 7.9e-5 long", Polygon(5e-3, 400), PlanarLoopVerdict::Sound, true},
      {"polygon of 600 sides", Polygon(5e-2, 600), PlanarLoopVerdict::Undecided, true},
  };
  // The plane of the sketch: the xy plane, and a plane turned out of every axis.
  const gp_Ax3 frames[] = {gp_Ax3(gp::XOY()), gp_Ax3(gp_Pnt(1, -2, 3), gp_Dir(1, 1, 1), gp_Dir(1, -1, 0))};
  for (const gp_Ax3& frame : frames)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (frame.Direction().Z() == 1.0 ? " on z = 0" : " on a slanted plane"));
      const TopoDS_Shape face = LoopFace(frame, c.loop);
      ASSERT_FALSE(face.IsNull());
      const store::Tag body = ToBody(face);
      ASSERT_NE(body, 0);
      EXPECT_EQ(AnalysisPasses(body), c.occtValid);
      EXPECT_EQ(ops::JudgePlanarLoopSheet(bridgetest::Session(), body), c.verdict);
      // The body check gives the analysis's verdict whichever road it takes, and refuses besides a
      // vertex tolerance reaching another edge.
      EXPECT_EQ(BodyFaultCount(body) == 0, c.occtValid && !c.contact);
      // A loop judged sound in its plane is spared the contact test and the analysis: the body
      // check passes the sheet exactly when the face check, which runs them both, passes its face.
      EXPECT_EQ(BodyFaultCount(body) == 0, FaceFaultCount(body) == 0);

      // The same sheet on a B-surface bounded by B-curves is the analysis's to judge.
      BRepBuilderAPI_NurbsConvert nurbs(face, Standard_True);
      ASSERT_TRUE(nurbs.IsDone());
      const store::Tag copy = ToBody(nurbs.Shape());
      ASSERT_NE(copy, 0);
      EXPECT_EQ(ops::JudgePlanarLoopSheet(bridgetest::Session(), copy), PlanarLoopVerdict::Undecided);
      EXPECT_EQ(BodyFaultCount(copy) == 0, AnalysisPasses(copy) && !c.contact);
    }
}

// Bodies of other shapes than one face with one loop are left to the analysis.
TEST_F(PlanarLoop, OtherBodiesAreLeftUndecided) {
  const storetest::HoledBlock block = storetest::MakeHoledBlock();
  EXPECT_EQ(ops::JudgePlanarLoopSheet(bridgetest::Session(), block.body), PlanarLoopVerdict::Undecided);
  // A square with a square hole: two loops.
  const gp_Ax3 frame(gp::XOY());
  const TopoDS_Shape square = LoopFace(frame, {0, 0, {L(10, 0), L(10, 10), L(0, 10), L(0, 0)}});
  ASSERT_FALSE(square.IsNull());
  BRepBuilderAPI_MakeFace face(TopoDS::Face(square));
  BRepBuilderAPI_MakeWire hole;
  hole.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(4, 4, 0), gp_Pnt(4, 6, 0)).Edge());
  hole.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(4, 6, 0), gp_Pnt(6, 6, 0)).Edge());
  hole.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(6, 6, 0), gp_Pnt(6, 4, 0)).Edge());
  hole.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(6, 4, 0), gp_Pnt(4, 4, 0)).Edge());
  face.Add(hole.Wire());
  const store::Tag holed = ToBody(face.Shape());
  ASSERT_NE(holed, 0);
  EXPECT_EQ(ops::JudgePlanarLoopSheet(bridgetest::Session(), holed), PlanarLoopVerdict::Undecided);
  EXPECT_EQ(BodyFaultCount(holed), 0);
}

}  // namespace
}  // namespace kivu::pk
