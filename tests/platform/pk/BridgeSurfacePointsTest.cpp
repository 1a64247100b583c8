// The parameters of points on B-surfaces that the conversion of bodies to OCCT shapes asks of OCCT are
// kept by the surface's data and the question, bit for bit: a kept answer is the one OCCT gives again,
// for this surface or any with the same data, and nothing else is answered from it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BinTools.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>

#include "BridgeTestSupport.h"
#include "pk/bridge/Bridge.h"
#include "pk/bridge/PCurveCache.h"
#include "pk/bridge/SurfacePoints.h"
#include "pk/store/TagCaches.h"

namespace kivu::pk {
namespace {

using opencascade::handle;

// A B-surface copy of a whole turn of a cylinder of radius r and height h (rational, closed in u), at a
// slant and away from the origin, its v parameter running over [0, h * stretch].
handle<Geom_BSplineSurface> CylinderCopy(double r, double h, double stretch = 1.0) {
  const handle<Geom_Surface> cylinder =
      new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(3e-3, -2e-3, 5e-3), gp_Dir(1, 2, 2), gp_Dir(2, -1, 0)), r);
  const handle<Geom_BSplineSurface> b =
      GeomConvert::SurfaceToBSplineSurface(new Geom_RectangularTrimmedSurface(cylinder, 0.0, 2 * M_PI, 0.0, h));
  for (int j = b->NbVKnots(); j >= 1; --j) b->SetVKnot(j, b->VKnot(j) * stretch);
  return b;
}

// A bicubic Bezier patch, bulging in the middle.
handle<Geom_BezierSurface> Patch() {
  TColgp_Array2OfPnt poles(1, 4, 1, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) poles(i, j) = gp_Pnt(i, j, (i == 2 || i == 3) && (j == 2 || j == 3) ? 1.5 : 0.0);
  return new Geom_BezierSurface(poles);
}

// Points near the surface, each asked once: its points at a few parameters (the start of a closed
// direction only, not its end too), a little off it along a fixed direction.
std::vector<gp_Pnt> NearPoints(const handle<Geom_Surface>& s) {
  double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
  s->Bounds(u1, u2, v1, v2);
  double size = s->Value(u1, v1).Distance(s->Value(0.5 * (u1 + u2), v2));
  std::vector<gp_Pnt> out;
  for (const double a : {0.0, 0.13, 0.5, 0.91})
    for (const double b : {0.0, 0.37, 1.0})
      out.push_back(s->Value(u1 + a * (u2 - u1), v1 + b * (v2 - v1)).Translated(gp_Vec(1, -2, 3) * (1e-8 * size)));
  return out;
}

bool Same(const gp_Pnt2d& a, const gp_Pnt2d& b) { return a.X() == b.X() && a.Y() == b.Y(); }

// A question as a layout asks it: the parameters of a point (ValueOfUV), or of a point next to the
// answer of an earlier question (NextValueOfUV from it).
struct Question {
  int point;
  double precision;
  int from = -1;  // the earlier question whose answer is the previous point; -1: none
};

// Asks the questions of `sp`, and of `plain` (OCCT's projection, asked every question in turn),
// expecting the same answers to the bit; gives how many were answered without asking OCCT.
long Ask(bridge::SurfacePoints& sp, ShapeAnalysis_Surface& plain, const std::vector<gp_Pnt>& points,
         const std::vector<Question>& qs) {
  const long before = bridge::SurfacePointsAnswered();
  std::vector<gp_Pnt2d> got;
  for (size_t i = 0; i < qs.size(); ++i) {
    const Question& q = qs[i];
    const gp_Pnt& p = points[static_cast<size_t>(q.point)];
    const gp_Pnt2d want = q.from < 0 ? plain.ValueOfUV(p, q.precision)
                                     : plain.NextValueOfUV(got[static_cast<size_t>(q.from)], p, q.precision);
    got.push_back(q.from < 0 ? sp.ValueOfUV(p, q.precision)
                             : sp.NextValueOfUV(got[static_cast<size_t>(q.from)], p, q.precision));
    EXPECT_TRUE(Same(got.back(), want)) << "question " << i;
  }
  return bridge::SurfacePointsAnswered() - before;
}

// Every answer is the one OCCT's projection asked every question in turn gives, to the bit, whether
// asked of OCCT or taken from those kept: ValueOfUV for a point and precision asked before of a surface
// with the same data, and the same set-up precision of the search (that of the first question to reach
// it); NextValueOfUV for the same previous point too, or, where OCCT's step from the previous point
// stops at once (a small surface whose parameters run far: the normal's square length is below
// 1e-10), ValueOfUV's answer. A projection asked only the questions not kept is set up as the one
// asked every question.
TEST(BridgeSurfacePoints, EveryAnswerIsTheOneOfAProjectionAskedEveryQuestion) {
  bridgetest::Session();
  const struct {
    const char* name;
    handle<Geom_Surface> surface;
    bool step_stops;
  } cases[] = {{"B-surface copy of a cylinder", CylinderCopy(2.0, 3.0), false},
               {"small B-surface, where OCCT's step from the previous point stops", CylinderCopy(2e-3, 5e-4, 1e4), true},
               {"Bezier patch", Patch(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bridge::ClearSurfacePoints();
    const std::vector<gp_Pnt> points = NearPoints(c.surface);
    const int n = static_cast<int>(points.size());
    // A trace (each point from the one before, the first point again where it closes), then
    // questions at a finer precision (a search for a crossing) and points asked again (a face built).
    std::vector<Question> trace = {{0, 1e-7}};
    for (int i = 1; i < n; ++i) trace.push_back({i, 1e-7, i - 1});
    trace.push_back({0, 1e-7, n - 1});
    for (int i = 1; i < n; i += 3) trace.push_back({i, 1e-9, i - 1});
    long again = 0;
    for (int i = 0; i < n; i += 2, ++again) trace.push_back({i, 1e-7});
    const long asked = static_cast<long>(trace.size());
    // Each of two objects with the same data (a conversion's copies, or a record made again).
    const handle<Geom_Surface> copy = handle<Geom_Surface>::DownCast(c.surface->Copy());
    long answered[2] = {0, 0};
    for (int round = 0; round < 2; ++round) {
      const handle<Geom_Surface>& on = round == 0 ? c.surface : copy;
      const handle<ShapeAnalysis_Surface> plain = new ShapeAnalysis_Surface(on);
      bridge::SurfacePoints sp;
      sp.Reset(on);
      answered[round] = Ask(sp, *plain, points, trace);
      // A question not asked before goes to OCCT, set up as the projection asked every question.
      std::vector<Question> more = trace;
      more.push_back({1, 1e-8, 0});
      more.push_back({2, 1e-8});
      const handle<ShapeAnalysis_Surface> plain_more = new ShapeAnalysis_Surface(on);
      bridge::SurfacePoints sp_more;
      sp_more.Reset(on);
      Ask(sp_more, *plain_more, points, more);
    }
    // The first asking answers the first point asked again; where the step stops, the questions
    // from the one before are ValueOfUV's, and every point asked again (where the trace closes, and
    // at the end) is answered. The second asking answers every question.
    EXPECT_EQ(answered[0], c.step_stops ? 1 + again : 1);
    EXPECT_EQ(answered[1], asked);
    // A projection whose first question is at another precision sets its search up with it: no
    // answer kept under the first set-up is taken.
    {
      std::vector<Question> finer = {{0, 1e-9}};
      finer.insert(finer.end(), trace.begin(), trace.end());
      for (size_t i = 1; i < finer.size(); ++i)
        if (finer[i].from >= 0) ++finer[i].from;
      const handle<ShapeAnalysis_Surface> plain = new ShapeAnalysis_Surface(copy);
      bridge::SurfacePoints sp;
      sp.Reset(copy);
      EXPECT_LE(Ask(sp, *plain, points, finer), answered[0] + 1);
    }
    // A surface whose data differ in one bit (a pole, or a weight) shares none of them.
    if (auto b = handle<Geom_BSplineSurface>::DownCast(copy)) {
      for (int what = 0; what < 2; ++what) {
        const auto changed = handle<Geom_BSplineSurface>::DownCast(b->Copy());
        if (what == 0) {
          const gp_Pnt q = changed->Pole(2, 1);
          changed->SetPole(2, 1, gp_Pnt(q.X(), q.Y(), std::nextafter(q.Z(), 1e300)));
        } else {
          changed->SetWeight(2, 1, std::nextafter(changed->Weight(2, 1), 1e300));
        }
        const handle<ShapeAnalysis_Surface> plain = new ShapeAnalysis_Surface(changed);
        bridge::SurfacePoints sp;
        sp.Reset(changed);
        EXPECT_LE(Ask(sp, *plain, points, trace), answered[0]);
      }
    }
    // Once stopped (its surface is about to change in place) it asks OCCT everything and keeps
    // nothing, from where a projection asked every question stands.
    {
      const handle<ShapeAnalysis_Surface> plain = new ShapeAnalysis_Surface(copy);
      bridge::SurfacePoints sp;
      sp.Reset(copy);
      const std::vector<Question> head(trace.begin(), trace.begin() + 3);
      EXPECT_EQ(Ask(sp, *plain, points, head), 3);
      sp.Stop();
      const size_t kept = bridge::KeptSurfacePointCount();
      EXPECT_EQ(Ask(sp, *plain, points, {{1, 1e-8, -1}, {2, 1e-9, -1}, {3, 1e-7, -1}}), 0);
      EXPECT_EQ(bridge::KeptSurfacePointCount(), kept);
    }
    // The kernel's caches emptied, nothing is kept.
    store::ForgetTagCaches();
    EXPECT_EQ(bridge::KeptSurfacePointCount(), 0u);
    const handle<ShapeAnalysis_Surface> plain = new ShapeAnalysis_Surface(copy);
    bridge::SurfacePoints after;
    after.Reset(copy);
    EXPECT_EQ(Ask(after, *plain, points, {{0, 1e-7}, {1, 1e-7, 0}}), 0);
  }
  // Elementary surfaces (projected in closed form by the conversion) are not kept.
  const handle<Geom_Surface> cylinder = new Geom_CylindricalSurface(gp_Ax3(), 2.0);
  const handle<ShapeAnalysis_Surface> plain = new ShapeAnalysis_Surface(cylinder);
  bridge::SurfacePoints none;
  none.Reset(cylinder);
  const size_t kept = bridge::KeptSurfacePointCount();
  EXPECT_EQ(Ask(none, *plain, {gp_Pnt(2, 0, 1)}, {{0, 1e-7}, {0, 1e-7}}), 0);
  EXPECT_EQ(bridge::KeptSurfacePointCount(), kept);
}

// The shape's bytes: its topology, geometry, p-curves and tolerances.
std::string Bytes(const TopoDS_Shape& shape) {
  std::ostringstream out;
  BinTools::Write(shape, out);
  return out.str();
}

// A block with a hole through it and one into it: faces on closed surfaces, laid out with seams.
TopoDS_Shape HoledBlock() {
  TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-5, -4, 0), 10, 8, 3).Shape();
  block = BRepAlgoAPI_Cut(block, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-2, 0, -1), gp::DZ()), 1.5, 5).Shape()).Shape();
  block = BRepAlgoAPI_Cut(block, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(2.5, 1, 1), gp::DZ()), 1, 5).Shape()).Shape();
  return block;
}

// A conversion gives the shape, to the bit, that it gives asking OCCT every point, whether it takes
// answers from those kept by earlier conversions or from its own questions: the B-surface copies take
// answers (within the first conversion where a layout asks a point again, in the second every one);
// the part itself (cylinders, projected in closed form) keeps none. Laid out on one thread; laid out
// ahead on several (the faces on closed B-surfaces, each on a projection of its own), the first
// conversion takes from what was worked out ahead the answers the second takes from the first, and
// the shape is the same again.
TEST(BridgeSurfacePoints, AConversionAnsweredFromKeptPointsGivesTheShapeOfOneThatAsksOcct) {
  const struct {
    const char* name;
    std::function<TopoDS_Shape()> shape;
    bool copy;
    bool ahead;  // several faces on closed B-surfaces, laid out ahead on several threads
  } cases[] = {
      {"part", [] { return HoledBlock(); }, false, false},
      {"B-surface copy", [] { return BRepBuilderAPI_NurbsConvert(HoledBlock(), true).Shape(); }, true, true},
      // A tube on a small B-surface whose parameters run far: OCCT's step from the previous point
      // stops at once, and each rim's first point is asked again where its loop closes.
      {"small B-surface tube", [] { return BRepBuilderAPI_MakeFace(CylinderCopy(2e-3, 5e-4, 1e4), 1e-7).Shape(); },
       true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store::Session& s = bridgetest::Session();
    store::Tag body = 0;
    ASSERT_TRUE(bridge::ShapeToBody(s, c.shape(), bridge::FromShapeOptions{}, body).ok());
    // Each conversion projects its edges afresh (no p-curve kept from the one before): asking OCCT
    // every point, then keeping answers from none, then from the one before.
    bridge::ClearSurfacePoints();
    std::string bytes[4];
    long answered[4] = {0, 0, 0, 0};
    for (int round = 0; round < 4; ++round) {
      // The last round from nothing kept, laid out ahead.
      if (round == 3) bridge::ClearSurfacePoints();
      const int threads = bridge::SetProjectionThreads(round == 3 ? 4 : 1);
      const bool was = bridge::KeepSurfacePoints(round > 0);
      bridge::ClearPCurves();
      const long before = bridge::SurfacePointsAnswered();
      bridge::ShapeMap map;
      ASSERT_TRUE(bridge::BodyToShape(s, body, map).ok());
      answered[round] = bridge::SurfacePointsAnswered() - before;
      bytes[round] = Bytes(map.shape);
      bridge::KeepSurfacePoints(was);
      bridge::SetProjectionThreads(threads);
    }
    EXPECT_EQ(bytes[1], bytes[0]);
    EXPECT_EQ(bytes[2], bytes[0]);
    EXPECT_EQ(bytes[3], bytes[0]);
    EXPECT_EQ(answered[0], 0);
    if (c.copy) {
      EXPECT_GT(answered[1], 0);
      EXPECT_GT(answered[2], answered[1]);
      if (c.ahead) {
        EXPECT_GT(answered[3], answered[1]);
      } else {
        EXPECT_EQ(answered[3], answered[1]);
      }
    } else {
      EXPECT_EQ(answered[2], 0);
      EXPECT_EQ(answered[3], 0);
      EXPECT_EQ(bridge::KeptSurfacePointCount(), 0u);
    }
  }
}

}  // namespace
}  // namespace kivu::pk
