// The checks of the p-curves of a STEP file's edges on B-surfaces that the direct translator
// (StepDirectReader.h) runs ahead on helper threads: what a check is made from, how it matches a
// check asked for later, and what it measured. Internal to the kernel layer: includes OCCT headers.
#pragma once

#include <atomic>
#include <cstring>

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <ShapeFix_Edge.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_XY.hxx>

namespace kivu::pk::xt::step_direct {

// The threads the checks of p-curves on B-surfaces run on, the caller's included.
extern std::atomic<int> g_checkThreads;
// Faces on B-surfaces a closed shell has at least for its translation to be rehearsed (its checks
// started ahead, side by side); a shell with fewer runs each wire's checks side by side.
constexpr int kRehearsedFaces = 4;
// The checks on B-surfaces a rehearsal that measures its checks itself makes before it decides whether
// to go on: it stops unless at least a quarter of them need a projection. Where few edges need one (a
// file whose p-curves already fit), a check is a short measure, and the rest of the rehearsal would
// only repeat the translation.
constexpr int kSampledChecks = 24;

// Whether two numbers are the same to the bit.
inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline bool SameBits(const gp_XY& a, const gp_XY& b) { return SameBits(a.X(), b.X()) && SameBits(a.Y(), b.Y()); }

// Whether two p-curves are the same curve to the bit (lines, circles, B-curves and trimmed ones; any
// other kind is the same only as itself).
bool SameCurve(const Handle(Geom2d_Curve)& a, const Handle(Geom2d_Curve)& b);

// The edge of 3D curve `c` between its points at `cf` and `cl`, over that range, as a tool to weigh a
// p-curve on.
TopoDS_Edge EdgeOnCurve(const Handle(Geom_Curve)& c, double cf, double cl);

// The check of an edge's p-curve on a face that is not a plane (OCCT's transfer check): the deviation
// of the p-curve from the edge's 3D curve, measured by the same-parameter fix on an edge of its own,
// and, where that is not small, the projection of the 3D curve onto the surface afresh, fixed the same
// way. Everything it works from is taken from the edge and face beforehand (`What`), and it makes and
// changes only edges and vertices of its own, so that checks of several edges can run at once on
// several threads and give what they give one after the other:
// - the geometry it reads (the edge's 3D curve and p-curves, the face's surface) is only read: OCCT's
//   curves and surfaces are not changed by evaluating, projecting onto or approximating them, but for
//   the derivative bound B-splines compute on first demand, which ComputeKept computes beforehand;
// - the surface analysis a projection runs on is the thread's own (its point projection keeps a grid
//   and boxes of the surface from one point to the next, and gives a point as a fresh analysis does),
//   as are the adaptors the fixes make, which keep their own caches; each projection has a fresh
//   projector, as it has when taken alone;
// - OCCT's handles count their references atomically, so sharing the geometry's handles is safe.
struct PCurveCheck {
  struct What {
    Handle(Geom2d_Curve) pcurve;
    Handle(Geom2d_Curve) seamPcurve;  // null on a seam without a second p-curve: a copy of the first
    double w1 = 0, w2 = 0;
    bool seam = false;
    Handle(Geom_Curve) curve;
    double cf = 0, cl = 0;
    Handle(Geom_Surface) surface;
    TopLoc_Location where;
    double precision = 0;
    bool unsetSameParameter = false;

    // Whether a check from `o` is the check from this: the same curve, surface and placement objects,
    // the same p-curves to the bit (a rehearsal of the translation makes p-curves of its own), the
    // same numbers to the bit.
    bool Matches(const What& o) const {
      return curve == o.curve && surface == o.surface && where.IsEqual(o.where) && seam == o.seam &&
             unsetSameParameter == o.unsetSameParameter && SameBits(w1, o.w1) && SameBits(w2, o.w2) &&
             SameBits(cf, o.cf) && SameBits(cl, o.cl) && SameBits(precision, o.precision) &&
             SameCurve(pcurve, o.pcurve) && SameCurve(seamPcurve, o.seamPcurve);
    }
  };
  What what;
  TopoDS_Edge tool;  // the edge of the 3D curve with the p-curve, same-parameter fixed
  double tol = 0;
  bool sameRange = false, sameParameter = false;
  bool projectedMade = false;
  TopoDS_Edge projected;  // the edge of the 3D curve with its projected p-curves, same-parameter fixed
  double tolProjected = 0;
  bool failed = false;  // the check ran into an exception or fault: it is made again in turn
  bool taken = false;   // a check in turn took it (each is taken once: its edges go to one edge)
  bool queued = false;  // its projection is a pool job (the job at the check's place)

  bool NeedsProjection() const { return tol > std::min(1., 2. * what.precision) || !sameRange; }

  void Weigh() {
    BRep_Builder builder;
    tool = EdgeOnCurve(what.curve, what.cf, what.cl);
    if (what.seam) {
      Handle(Geom2d_Curve) second = what.seamPcurve;
      if (second.IsNull()) second = Handle(Geom2d_Curve)::DownCast(what.pcurve->Copy());
      builder.UpdateEdge(tool, what.pcurve, second, what.surface, what.where, 0.);
    } else {
      builder.UpdateEdge(tool, what.pcurve, what.surface, what.where, 0.);
    }
    builder.Range(tool, what.surface, what.where, what.w1, what.w2);
    builder.SameRange(tool, Standard_False);
    if (what.unsetSameParameter) builder.SameParameter(tool, Standard_False);
    const Handle(ShapeFix_Edge) fix = new ShapeFix_Edge;
    fix->FixSameParameter(tool);
    tol = BRep_Tool::Tolerance(tool);
    sameRange = BRep_Tool::SameRange(tool);
    sameParameter = BRep_Tool::SameParameter(tool);
  }

  void Project(const Handle(ShapeAnalysis_Surface)& analysis) {
    projected = EdgeOnCurve(what.curve, what.cf, what.cl);
    const Handle(ShapeFix_Edge) fix = new ShapeFix_Edge;
    fix->FixAddPCurve(projected, what.surface, what.where, what.seam, analysis, what.precision);
    fix->FixSameParameter(projected);
    tolProjected = BRep_Tool::Tolerance(projected);
    projectedMade = true;
  }
};

// Whether checks of p-curves on this surface are worth running ahead: a projection onto a B-surface
// is long, onto any other surface short.
bool ChecksAheadOn(const Handle(Geom_Surface)& s);

}  // namespace kivu::pk::xt::step_direct
