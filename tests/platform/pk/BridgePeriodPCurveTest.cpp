// P-curves of a periodic B-surface that run across the end of its one period, kept under the surface's
// clamped form: the conversion takes the parts of them inside the period for the edge segments that
// lie there, as the shape had them, instead of projecting those segments again.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax3.hxx>
#include <gp_Lin2d.hxx>

#include "BridgeTestSupport.h"
#include "StoreFixtures.h"
#include "pk/bridge/Bridge.h"
#include "pk/bridge/ConversionTally.h"
#include "pk/bridge/PCurveCache.h"

namespace kivu::pk {
namespace {

using bridgetest::Session;
constexpr double kPeriodPi = 3.14159265358979323846;

// A periodic B-surface copy of a cylinder of radius 2 and height 3, and a face on it over one turn from
// `seam`: its rims (periodic B-curves along u, at the surface's parameters) have p-curves from `seam`
// to `seam` + 2 pi. The surface's period then starts at the knot `origin` (inserted; taken modulo the
// period), at `start`, which moves neither its points nor its parameters: where `origin` is not `seam`
// the rims' p-curves run across an end of the period. With `spline`, the rims' p-curves are B-splines.
struct PeriodFace {
  Handle(Geom_BSplineSurface) surface;
  TopoDS_Face face;
  double start = 0;
};
PeriodFace MakePeriodFace(double origin, double seam, bool spline) {
  const Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(gp_Ax3(gp::XOY()), 2.0);
  PeriodFace out;
  out.surface =
      GeomConvert::SurfaceToBSplineSurface(new Geom_RectangularTrimmedSurface(cylinder, 0.0, 2 * kPeriodPi, 0.0, 3.0));
  out.surface->SetUPeriodic();
  const Handle(Geom_BSplineSurface)& sf = out.surface;
  auto knot = [&](double u) {
    for (int i = 1; i <= sf->NbUKnots(); ++i)
      if (std::fabs(std::remainder(sf->UKnot(i) - u, 2 * kPeriodPi)) < 1e-12) return i;
    return 0;
  };
  // The origin as a knot of full multiplicity, so that the clamped form starts there (closed).
  if (!knot(origin)) sf->InsertUKnot(origin, sf->UDegree(), 1e-12);
  if (!knot(seam)) sf->InsertUKnot(seam, 1, 1e-12);
  sf->SetUOrigin(knot(seam));
  out.face = BRepBuilderAPI_MakeFace(sf, 1e-7).Face();
  sf->SetUOrigin(knot(origin));
  double u2 = 0, v1 = 0, v2 = 0;
  sf->Bounds(out.start, u2, v1, v2);
  if (spline) {
    BRep_Builder bb;
    for (TopExp_Explorer e(out.face, TopAbs_EDGE); e.More(); e.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
      if (BRep_Tool::IsClosed(edge, out.face)) continue;
      double a = 0, b = 0;
      const Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(edge, out.face, a, b);
      bb.UpdateEdge(edge, Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(pc, a, b)), out.face,
                    BRep_Tool::Tolerance(edge));
    }
  }
  return out;
}

// The face's edges other than its seam, with their p-curves on it.
struct Rim {
  TopoDS_Edge edge;
  Handle(Geom2d_Curve) pcurve;
  double first = 0, last = 0;
};
std::vector<Rim> RimsOf(const TopoDS_Face& face) {
  std::vector<Rim> rims;
  for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
    if (BRep_Tool::IsClosed(edge, face) || BRep_Tool::Degenerated(edge)) continue;
    Rim r;
    r.edge = edge;
    r.pcurve = BRep_Tool::CurveOnSurface(edge, face, r.first, r.last);
    rims.push_back(r);
  }
  return rims;
}

Handle(Geom2d_Curve) BasisOf(Handle(Geom2d_Curve) c) {
  while (auto t = Handle(Geom2d_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
  return c;
}

// Whether `got` is `read` moved along u by a whole number of `period`s: the same kind of curve with
// the same poles (a B-spline) or the same direction and a point moved so (a line), to rounding.
bool MovedByPeriods(const Handle(Geom2d_Curve)& got, const Handle(Geom2d_Curve)& read, double period) {
  const Handle(Geom2d_Curve) g = BasisOf(got), r = BasisOf(read);
  auto whole = [&](double du, double dv) {
    return std::fabs(dv) < 1e-12 && std::fabs(du - period * std::round(du / period)) < 1e-12;
  };
  if (auto gb = Handle(Geom2d_BSplineCurve)::DownCast(g)) {
    auto rb = Handle(Geom2d_BSplineCurve)::DownCast(r);
    if (rb.IsNull() || gb->NbPoles() != rb->NbPoles() || gb->NbKnots() != rb->NbKnots()) return false;
    const double du = gb->Pole(1).X() - rb->Pole(1).X();
    for (int i = 1; i <= gb->NbPoles(); ++i)
      if (!whole(gb->Pole(i).X() - rb->Pole(i).X(), gb->Pole(i).Y() - rb->Pole(i).Y()) ||
          std::fabs(gb->Pole(i).X() - rb->Pole(i).X() - du) > 1e-12 || std::fabs(gb->Weight(i) - rb->Weight(i)) > 0)
        return false;
    for (int i = 1; i <= gb->NbKnots(); ++i)
      if (gb->Knot(i) != rb->Knot(i) || gb->Multiplicity(i) != rb->Multiplicity(i)) return false;
    return true;
  }
  auto gl = Handle(Geom2d_Line)::DownCast(g), rl = Handle(Geom2d_Line)::DownCast(r);
  if (gl.IsNull() || rl.IsNull()) return false;
  const gp_Lin2d a = gl->Lin2d(), b = rl->Lin2d();
  return a.Direction().IsEqual(b.Direction(), 1e-15) &&
         whole(a.Location().X() - b.Location().X(), a.Location().Y() - b.Location().Y());
}

// The largest distance between an edge's curve and its p-curve on the face's surface.
double RimDeviation(const TopoDS_Edge& e, const TopoDS_Face& f) {
  const Handle(Geom_Surface) surface = BRep_Tool::Surface(f);
  double a = 0, b = 0, pa = 0, pb = 0;
  const Handle(Geom_Curve) curve = BRep_Tool::Curve(e, a, b);
  const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(e, f, pa, pb);
  double worst = 0;
  for (int k = 0; k <= 64; ++k) {
    const double t = a + (b - a) * k / 64;
    const gp_Pnt2d uv = pcurve->Value(t);
    worst = std::max(worst, surface->Value(uv.X(), uv.Y()).Distance(curve->Value(t)));
  }
  return worst;
}

// The face read from the shape lies on the clamped form of its surface over the one period from the
// surface's start, and the conversion splits each rim where the face's seam (at the period's start)
// crosses it. Each piece takes the part of the rim's own p-curve it runs along, moved into the period
// where it lies outside: no projection is made, the shape is valid, every p-curve lies on its edge
// within the edge's tolerance, and the face keeps its area. A face whose seam lies at the period's
// start (nothing runs across an end) keeps its p-curves as before.
TEST(BridgePeriodPCurves, TheConversionTakesThePartsInsideThePeriodOfPCurvesRunningAcrossItsEnds) {
  struct Case {
    const char* name;
    double origin, seam;
    bool spline;
  };
  for (const Case& c : {Case{"lines across the period's end", 1.0, 2.5, false},
                        Case{"B-splines across the period's end", 1.0, 2.5, true},
                        Case{"B-splines across the period's start", 2.5, 1.0, true},
                        Case{"lines from the period's start", 1.0, 1.0, false}}) {
    SCOPED_TRACE(c.name);
    const PeriodFace read = MakePeriodFace(c.origin, c.seam, c.spline);
    const std::vector<Rim> rims = RimsOf(read.face);
    ASSERT_EQ(rims.size(), 2u);
    storetest::FreshSession();
    store::Session& s = Session();
    store::Tag body = 0;
    // The rims keep their vertices, as where those bound other edges too.
    bridge::FromShapeOptions options;
    options.merge_edges = false;
    ASSERT_TRUE(bridge::ShapeToBody(s, read.face, options, body).ok());
    ASSERT_EQ(bridgetest::BodyFaults(s, body), "");
    const int threads = bridge::SetProjectionThreads(4);
    const long before = bridge::ConversionTallyNow().projected_ahead;
    bridge::ShapeMap map;
    ASSERT_TRUE(bridge::BodyToShape(s, body, map).ok());
    const long projected = bridge::ConversionTallyNow().projected_ahead - before;
    EXPECT_TRUE(BRepCheck_Analyzer(map.shape).IsValid());
    int pieces = 0, taken = 0;
    for (TopExp_Explorer f(map.shape, TopAbs_FACE); f.More(); f.Next()) {
      const TopoDS_Face& face = TopoDS::Face(f.Current());
      // The clamped form, over the period from the surface's start.
      const Handle(Geom_BSplineSurface) on = Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(face));
      ASSERT_FALSE(on.IsNull());
      EXPECT_FALSE(on->IsUPeriodic());
      double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
      on->Bounds(u1, u2, v1, v2);
      EXPECT_NEAR(u1, read.start, 1e-12);
      for (const Rim& piece : RimsOf(face)) {
        ++pieces;
        EXPECT_LE(RimDeviation(piece.edge, face), BRep_Tool::Tolerance(piece.edge));
        EXPECT_LE(BRep_Tool::Tolerance(piece.edge), 1e-7);
        for (const Rim& rim : rims)
          if (MovedByPeriods(piece.pcurve, rim.pcurve, 2 * kPeriodPi)) {
            ++taken;
            break;
          }
      }
    }
    const bool across = c.seam != c.origin;
    EXPECT_EQ(pieces, across ? 4 : 2);
    EXPECT_EQ(taken, pieces);
    EXPECT_EQ(projected, 0);
    GProp_GProps props;
    BRepGProp::SurfaceProperties(map.shape, props, 1e-9);
    EXPECT_NEAR(props.Mass(), 12 * kPeriodPi, 1e-6 * 12 * kPeriodPi);
    // Without the kept p-curves the same pieces are projected (on the helper threads).
    bridge::ClearPCurves();
    const long again = bridge::ConversionTallyNow().projected_ahead;
    bridge::ShapeMap fresh;
    ASSERT_TRUE(bridge::BodyToShape(s, body, fresh).ok());
    EXPECT_EQ(bridge::ConversionTallyNow().projected_ahead - again, pieces);
    bridge::SetProjectionThreads(threads);
  }
}

// The kept p-curve of a rim across the period's start, as the cache answers for parts of its range on
// the clamped form: a part inside the period once moved by whole periods is found with that move, up
// to rounding at the period's ends; the whole rim and a part across the start are not. Kept without
// the bound (on a surface it lies on throughout) it answers for the whole rim.
TEST(BridgePeriodPCurves, TheCacheAnswersForThePartsOfABoundedPCurveInsideThePeriod) {
  const double period = 2 * kPeriodPi, seam = 1.0;
  for (bool spline : {false, true}) {
    SCOPED_TRACE(spline ? "B-spline p-curve" : "line p-curve");
    const PeriodFace read = MakePeriodFace(2.5, seam, spline);
    const std::vector<Rim> rims = RimsOf(read.face);
    ASSERT_EQ(rims.size(), 2u);
    const double lo = read.start;
    ASSERT_NEAR(lo, 2.5, 1e-12);
    struct Ask {
      const char* name;
      double first, last;
      bool found;
      double shift;  // along u, when found
    };
    const Ask asks[] = {
        {"the whole rim", seam, seam + period, false, 0},
        {"up to the period's start", seam, lo, true, period},
        {"up to a rounding past the period's start", seam, lo + 1e-11, true, period},
        {"before the period's start", seam + 0.25, seam + 1.0, true, period},
        {"from the period's start", lo, seam + period, true, 0},
        {"from a rounding before the period's start", lo - 1e-11, seam + period, true, 0},
        {"inside the period", lo + 0.5, lo + 1.5, true, 0},
        {"across the period's start", lo - 0.1, lo + 0.1, false, 0},
    };
    Handle(Geom_BSplineSurface) clamped = Handle(Geom_BSplineSurface)::DownCast(read.surface->Copy());
    clamped->SetUNotPeriodic();
    double a = 0, b = 0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(rims[0].edge, a, b);
    ASSERT_NEAR(a, seam, 1e-12);
    ASSERT_NEAR(b, seam + period, 1e-12);
    bridge::ClearPCurves();
    bridge::KeepPCurve(rims[0].edge, read.face, curve, clamped, true, false);
    for (const Ask& ask : asks) {
      SCOPED_TRACE(ask.name);
      bridge::CachedPCurve got;
      ASSERT_EQ(bridge::FindPCurve(curve, clamped, ask.first, ask.last, got), ask.found);
      if (!ask.found) continue;
      EXPECT_EQ(got.curve, rims[0].pcurve);
      EXPECT_NEAR(got.shift.X(), ask.shift, 1e-12);
      EXPECT_EQ(got.shift.Y(), 0.0);
      // The part moved so lies on the clamped form.
      for (int k = 0; k <= 16; ++k) {
        const double t = ask.first + (ask.last - ask.first) * k / 16;
        const gp_Pnt2d uv = got.curve->Value(t).Translated(got.shift);
        EXPECT_LT(clamped->Value(uv.X(), uv.Y()).Distance(curve->Value(t)), 1e-9);
      }
    }
    // Kept under the periodic surface, which it lies on throughout, it answers for the whole rim.
    bridge::KeepPCurve(rims[0].edge, read.face, curve, read.surface);
    bridge::CachedPCurve whole;
    ASSERT_TRUE(bridge::FindPCurve(curve, read.surface, seam, seam + period, whole));
    EXPECT_EQ(whole.shift.X(), 0.0);
    EXPECT_FALSE(whole.bounded[0]);
  }
  bridge::ClearPCurves();
}

}  // namespace
}  // namespace kivu::pk
