// Whether edges of an outline meet only at their ends: edges on one curve told apart, the convex hulls
// of their pieces kept apart, and the meetings of B-curves intersected side by side on helper threads.
#include "pk/ops/ImprintOutlineSteps.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>

KIVU_OCCT_HEADERS_BEGIN
#include <BRepAdaptor_Curve.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IntTools_EdgeEdge.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Elips.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::imprinting {

// Whether two edges next to each other in a loop lie on one curve: one record, or lines, circles or
// ellipses that coincide within `tol` and `angle` (loosely: anything the store import might join).
bool OnOneCurve(const TopoDS_Edge& a, const TopoDS_Edge& b, bool one_record, double tol, double angle) {
  if (one_record) return true;
  const BRepAdaptor_Curve ca(a), cb(b);
  if (ca.GetType() != cb.GetType()) return false;
  if (ca.GetType() == GeomAbs_Line)
    return ca.Line().Direction().IsParallel(cb.Line().Direction(), angle) &&
           ca.Line().Distance(cb.Line().Location()) < tol;
  if (ca.GetType() == GeomAbs_Circle)
    return ca.Circle().Location().Distance(cb.Circle().Location()) < tol &&
           std::fabs(ca.Circle().Radius() - cb.Circle().Radius()) < tol &&
           ca.Circle().Axis().Direction().IsParallel(cb.Circle().Axis().Direction(), angle);
  if (ca.GetType() == GeomAbs_Ellipse) {
    const gp_Elips ea = ca.Ellipse(), eb = cb.Ellipse();
    return ea.Location().Distance(eb.Location()) < tol && std::fabs(ea.MajorRadius() - eb.MajorRadius()) < tol &&
           std::fabs(ea.MinorRadius() - eb.MinorRadius()) < tol &&
           ea.Axis().Direction().IsParallel(eb.Axis().Direction(), angle) &&
           ea.XAxis().Direction().IsParallel(eb.XAxis().Direction(), angle);
  }
  // Other curves are joined only when they are one record.
  return ca.GetType() != GeomAbs_BSplineCurve;
}

// Whether an edge of the faces of body `b` lies on a B-curve: its outlines take the B-curve road.
bool ToolHasBCurveEdges(Tag b) {
  const store::Session& s = store::TheSession();
  const store::Body* body = s.Get<store::Body>(b);
  if (!body) return false;
  for (Tag face : body->faces)
    if (const store::Face* fr = s.Get<store::Face>(face))
      for (Tag loop : fr->loops)
        for (Tag fin : store::LoopFins(s, loop)) {
          const store::Fin* f = s.Get<store::Fin>(fin);
          const store::Edge* e = f && f->edge ? s.Get<store::Edge>(f->edge) : nullptr;
          const store::CurveEnt* c = e && e->curve ? s.Get<store::CurveEnt>(e->curve) : nullptr;
          if (c && c->cls == PK_CLASS_bcurve) return true;
        }
  return false;
}

// Whether two edges next to each other in a loop lie on one curve, B-curves too: B-curve edges on
// one OCCT curve are joined by the import as edges of one record are; other curves as OnOneCurve
// tells.
bool OnOneCurveOrBCurve(const TopoDS_Edge& a, const TopoDS_Edge& b, bool one_record, double tol, double angle) {
  if (!one_record && BRepAdaptor_Curve(a).GetType() == GeomAbs_BSplineCurve) {
    TopLoc_Location la, lb;
    double f = 0.0, l = 0.0;
    const opencascade::handle<Geom_Curve> ga = BRep_Tool::Curve(a, la, f, l), gb = BRep_Tool::Curve(b, lb, f, l);
    return !ga.IsNull() && ga == gb && la.IsEqual(lb);
  }
  return OnOneCurve(a, b, one_record, tol, angle);
}
namespace {

// The vector between the nearest points of segments p1 q1 and p2 q2, from the first to the second.
gp_XYZ BetweenSegments(const gp_XYZ& p1, const gp_XYZ& q1, const gp_XYZ& p2, const gp_XYZ& q2) {
  const gp_XYZ d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const double a = d1.Dot(d1), e = d2.Dot(d2), f = d2.Dot(r);
  constexpr double kTiny = 1e-300;
  auto clamp = [](double x) { return std::min(1.0, std::max(0.0, x)); };
  double s = 0.0, t = 0.0;
  if (a > kTiny || e > kTiny) {
    if (a <= kTiny) {
      t = clamp(f / e);
    } else {
      const double c = d1.Dot(r);
      if (e <= kTiny) {
        s = clamp(-c / a);
      } else {
        const double b = d1.Dot(d2), denom = a * e - b * b;
        s = denom > 0.0 ? clamp((b * f - c * e) / denom) : 0.0;
        t = (b * s + f) / e;
        if (t < 0.0) {
          t = 0.0;
          s = clamp(-c / a);
        } else if (t > 1.0) {
          t = 1.0;
          s = clamp((b - c) / a);
        }
      }
    }
  }
  return (p2 + d2 * t) - (p1 + d1 * s);
}

// Whether the convex hulls of two pieces' poles lie farther apart than `gap`: their boxes part by
// more, or their poles do along the line between the nearest points of the chords joining each
// piece's first and last poles (any direction bounds the distance of the hulls from below by how
// far their poles part along it; that one nearly gives it for curves running side by side).
bool HullsPart(const HullPiece& a, const HullPiece& b, double gap) {
  if (a.SquaredGap(b) > gap * gap) return true;
  gp_XYZ w = BetweenSegments(a.poles.front(), a.poles.back(), b.poles.front(), b.poles.back());
  const double length = w.Modulus();
  if (!(length > gap)) return false;
  w /= length;
  double a_max = -std::numeric_limits<double>::infinity(), b_min = std::numeric_limits<double>::infinity();
  for (const gp_XYZ& p : a.poles) a_max = std::max(a_max, w.Dot(p));
  for (const gp_XYZ& q : b.poles) b_min = std::min(b_min, w.Dot(q));
  return b_min - a_max > gap;
}
}  // namespace

// The pieces of an edge's curve over its parameter range: one for each knot span of its B-curve
// form (lines, circles and ellipses are trimmed and put in that form exactly; a B-curve is taken as
// it is, each span it has within the edge's range giving a piece). False when the curve has no such
// form.
bool HullPieces(const TopoDS_Edge& edge, std::vector<HullPiece>& pieces) {
  pieces.clear();
  TopLoc_Location loc;
  double f = 0.0, l = 0.0;
  const opencascade::handle<Geom_Curve> curve = BRep_Tool::Curve(edge, loc, f, l);
  if (curve.IsNull() || !(f < l)) return false;
  try {
    opencascade::handle<Geom_Curve> basis = curve;
    while (auto trimmed = opencascade::handle<Geom_TrimmedCurve>::DownCast(basis)) basis = trimmed->BasisCurve();
    opencascade::handle<Geom_BSplineCurve> bs = opencascade::handle<Geom_BSplineCurve>::DownCast(basis);
    if (bs.IsNull()) {
      // Only these are put in B-curve form exactly; others would be approximated.
      const GeomAdaptor_Curve kind(basis);
      if (kind.GetType() != GeomAbs_Line && kind.GetType() != GeomAbs_Circle && kind.GetType() != GeomAbs_Ellipse)
        return false;
      bs = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(basis, f, l));
      if (bs.IsNull()) return false;
      f = bs->FirstParameter();
      l = bs->LastParameter();
    } else if (bs->IsPeriodic()) {
      // The same curve with its knots made plain (exactly), so that its spans can be counted.
      bs = opencascade::handle<Geom_BSplineCurve>::DownCast(bs->Copy());
      bs->SetNotPeriodic();
    }
    const TColgp_Array1OfPnt& poles = bs->Poles();
    const TColStd_Array1OfReal& flat = bs->KnotSequence();
    const int n = bs->NbPoles(), p = bs->Degree();
    if (flat.Length() != n + p + 1) return false;
    // On the span between flat knots k and k + 1 (counted from 1), poles k - p to k shape the curve.
    for (int k = p + 1; k <= n; ++k) {
      const double a = flat(flat.Lower() + k - 1), b = flat(flat.Lower() + k);
      if (!(a < b) || b <= f || a >= l) continue;
      HullPiece piece;
      piece.curve = bs;
      piece.place = loc.Transformation();
      piece.u0 = std::max(a, f);
      piece.u1 = std::min(b, l);
      piece.Bound(poles, poles.Lower() + k - 1 - p, poles.Lower() + k - 1);
      pieces.push_back(piece);
    }
  } catch (const Standard_Failure&) {
    return false;
  }
  return !pieces.empty();
}
namespace {

// The two halves of a piece, each with the box of the poles of its own part of the curve.
bool SplitPiece(const HullPiece& piece, HullPiece& first, HullPiece& second) {
  const double m = 0.5 * (piece.u0 + piece.u1);
  if (!(piece.u0 < m && m < piece.u1)) return false;
  try {
    for (int half = 0; half < 2; ++half) {
      HullPiece& h = half == 0 ? first : second;
      h.place = piece.place;
      h.u0 = half == 0 ? piece.u0 : m;
      h.u1 = half == 0 ? m : piece.u1;
      h.curve = opencascade::handle<Geom_BSplineCurve>::DownCast(piece.curve->Copy());
      h.curve->Segment(h.u0, h.u1);
      h.Bound(h.curve->Poles(), h.curve->Poles().Lower(), h.curve->Poles().Upper());
    }
  } catch (const Standard_Failure&) {
    return false;
  }
  return true;
}
}  // namespace

// Whether the pole hulls of the pieces of two curves show them farther apart than `margin`
// everywhere, the pieces whose hulls come near halved until they part (a few times at most). False when that
// does not settle it: the curves may come that close.
bool HullsApart(const std::vector<HullPiece>& a, const std::vector<HullPiece>& b, double margin) {
  // A little over the margin, so that rounding in the boxes cannot make a distance at the margin
  // look larger.
  const double gap = margin * (1.0 + 1e-6) + 1e-12;
  constexpr int kMaxHalvings = 8;
  constexpr int kMaxPairs = 512;
  struct Pair {
    HullPiece a, b;
    int depth;
  };
  std::vector<Pair> open;
  for (const HullPiece& pa : a)
    for (const HullPiece& pb : b)
      if (!HullsPart(pa, pb, gap)) open.push_back({pa, pb, 0});
  int looked_at = 0;
  while (!open.empty()) {
    if (++looked_at > kMaxPairs) return false;
    const Pair pair = open.back();
    open.pop_back();
    if (pair.depth >= kMaxHalvings) return false;
    // The larger piece is halved.
    const bool split_a = pair.a.Size() >= pair.b.Size();
    HullPiece h0, h1;
    if (!SplitPiece(split_a ? pair.a : pair.b, h0, h1)) return false;
    for (const HullPiece* h : {&h0, &h1}) {
      const HullPiece& pa = split_a ? *h : pair.a;
      const HullPiece& pb = split_a ? pair.b : *h;
      if (!HullsPart(pa, pb, gap)) open.push_back({pa, pb, pair.depth + 1});
    }
  }
  return true;
}

// ---- A closed loop of projected edges inside the face of a one-face plane sheet -----------------
//
// Edges projected onto a sheet of one face on an OCCT plane, bounded by one loop, that close one loop
// of their own inside the face, away from its edges and from each other but where they meet end to
// end, split the face as the general-fuse splitter splits it: the face keeps its loop and takes the
// edges' loop as a hole, and a new face holds the part inside. That result is made here as OCCT
// shapes the way the splitter makes them, and brought into the store the same way:
//  - the two ends that meet become the vertex the splitter merges them into, at the centre of the
//    sphere bounding both ends' spheres;
//  - each edge is copied between its two merged vertices over its own range;
//  - seen from the face's side, the hole's wire runs clockwise and the inner face's anticlockwise;
//    each wire is listed from the edge that ends at the first edge's first vertex (on a reversed
//    face: that starts there), each edge ending where the one listed before it starts;
//  - the piece with the hole comes first, the inner face after, both in the face's sense.
// Ends meet where the splitter merges them, within the sum of their tolerances and the fuzzy value;
// every other end, and every edge but the ones an edge meets, stays ten times as far away; two edges
// that meet are intersected as the splitter intersects them and must touch at those ends only. The
// tolerances stay within OCCT's confusion distance, the merged vertices' within the accuracy the store
// keeps, as the splitter's do.

// Whether two edges lie farther apart than `margin`.
bool Apart(const TopoDS_Edge& a, const TopoDS_Edge& b, double margin) {
  BRepExtrema_DistShapeShape dist(a, b);
  return dist.IsDone() && dist.Value() > margin;
}

// Whether the splitter's intersection of two edges of the loop that meet end to end finds them
// meeting only there: at points within `margin` of those in `meets`, as points, never along a stretch.
bool MeetOnlyAt(const TopoDS_Edge& a, const TopoDS_Edge& b, const std::vector<gp_Pnt>& meets, double fuzzy,
                double margin) {
  IntTools_EdgeEdge ee(a, b);
  ee.SetFuzzyValue(fuzzy);
  ee.Perform();
  if (!ee.IsDone()) return false;
  const BRepAdaptor_Curve c(a);
  const IntTools_SequenceOfCommonPrts& parts = ee.CommonParts();
  for (int k = 1; k <= parts.Length(); ++k) {
    if (parts(k).Type() != TopAbs_VERTEX) return false;
    const gp_Pnt p = c.Value(parts(k).VertexParameter1());
    if (std::none_of(meets.begin(), meets.end(), [&](const gp_Pnt& m) { return p.Distance(m) <= margin; }))
      return false;
  }
  return true;
}
namespace {

// Whether the intersection of an edge with another is long: an edge on a curve other than a line or a
// circle, which the intersection samples and refines.
bool LongToIntersect(const TopoDS_Edge& e) {
  double a = 0.0, b = 0.0;
  const Handle(Geom_Curve) c = BRep_Tool::Curve(e, a, b);
  if (c.IsNull()) return false;
  Handle(Geom_Curve) basis = c;
  while (const Handle(Geom_TrimmedCurve) t = Handle(Geom_TrimmedCurve)::DownCast(basis)) basis = t->BasisCurve();
  return !basis->IsKind(STANDARD_TYPE(Geom_Line)) && !basis->IsKind(STANDARD_TYPE(Geom_Circle));
}
}  // namespace

// The meetings intersected on helper threads so far.
std::atomic<long> g_meetings_side_by_side{0};

MeetingAnswers MeetOnlyAtAhead(const std::vector<TopoDS_Edge>& edges, const std::vector<MeetingPair>& pairs,
                               double fuzzy, double margin) {
  MeetingAnswers a;
  a.known.assign(pairs.size(), 0);
  a.only.assign(pairs.size(), 0);
  std::vector<char> lengthy(edges.size());
  for (std::size_t i = 0; i < edges.size(); ++i) lengthy[i] = LongToIntersect(edges[i]) ? 1 : 0;
  std::vector<std::size_t> long_pairs;
  for (std::size_t k = 0; k < pairs.size(); ++k)
    if (lengthy[pairs[k].i] || lengthy[pairs[k].j]) long_pairs.push_back(k);
  if (long_pairs.size() < 2) return a;
  for (const TopoDS_Edge& e : edges) {
    double f = 0.0, l = 0.0;
    if (const Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l); !c.IsNull()) bridge::ComputeKept(c);
  }
  // Worked out on the thread it runs on, under the fault guard, as the intersection in turn is.
  auto work = [&](std::size_t k) {
    std::string fault;
    try {
      bool only = false;
      if (xt::RunWithFaultGuard(
              [&] { only = MeetOnlyAt(edges[pairs[k].i], edges[pairs[k].j], pairs[k].meets, fuzzy, margin); }, fault)) {
        a.only[k] = only ? 1 : 0;
        a.known[k] = 1;
      }
    } catch (...) {
      // Worked out in turn, where it fails again.
    }
  };
  const auto start = std::chrono::steady_clock::now();
  work(long_pairs[0]);
  if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < ThreadedMeetingSeconds())
    return a;
  std::vector<std::size_t> rest;
  for (std::size_t k = 0; k < pairs.size(); ++k)
    if (k != long_pairs[0]) rest.push_back(k);
  xt::JobPool pool(static_cast<int>(std::min<std::size_t>(4, rest.size() + 1)) - 1);
  std::vector<std::size_t> ids;
  for (std::size_t k : rest) ids.push_back(pool.Add([&work, k](int) { work(k); }));
  for (std::size_t id : ids) pool.Wait(id);
  pool.Finish();
  g_meetings_side_by_side += static_cast<long>(rest.size());
  return a;
}

}  // namespace kivu::pk::ops::imprinting
