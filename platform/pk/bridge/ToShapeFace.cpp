// The building of the faces of a body converted into an OCCT shape, each from its plan: its loops'
// wires, poles and seams in the surface's parameter plane.
#include "pk/bridge/ToShapeSteps.h"

#include <algorithm>
#include <cmath>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Line.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

template <class T>
using Handle = opencascade::handle<T>;

namespace kivu::pk::bridge::to_shape {

// The building of one face from its plan: the wires of its loops laid out in the surface's parameter
// plane as the plan says (in one period, on the natural boundary, or paired across a seam), the
// isolated vertices added, and the face turned to the store face's sense.
class Exporter::FaceBuild {
 public:
  FaceBuild(Exporter& ex, FacePlan& fp) : ex_(ex), fp_(fp), os_(*fp.surf), f_(ex.s_.Get<store::Face>(fp.face)) {
    ex_.bb_.MakeFace(face_, os_.surf, kOcctTolerance);
  }

  Status Build(TopoDS_Face& out);

 private:
  // Winding loops (real and, where the face reaches a pole or apex, virtual ones) sorted across the
  // seam.
  struct Band {
    const LoopPlan* loop = nullptr;  // null: a pole
    int sigma = 0;                   // +1 when the loop runs along increasing `d`
    int side = 0;                    // +1: the face lies on the larger-`x` side
    double across = 0;
    gp_Pnt pole;
  };

  static Status Fail(const char* m) { return Status::Error(PK_ERROR_bad_geometry, m); }
  TopoDS_Edge PoleEdge(const OccSurface::Pole& pl, const TopoDS_Vertex& v, const gp_Pnt2d& from, double step);
  bool AddLoop(std::vector<Use> uses, gp_Pnt2d hint, std::vector<TopoDS_Edge>& wire, gp_Pnt2d& end);
  void ClosePoleLoop(const std::vector<Use>& uses, const gp_Pnt2d& first_start, const gp_Pnt2d& first_end,
                     const gp_Pnt2d& cur, std::vector<TopoDS_Edge>& wire);
  TopoDS_Wire MakeWire(const std::vector<TopoDS_Edge>& edges);
  Status AddLoopWire(const LoopPlan& lp, const gp_Pnt2d& hint);
  // Where a loop's trace starts in the parameter plane.
  static gp_Pnt2d StartUV(const LoopPlan& lp) { return lp.trace.uv.empty() ? gp_Pnt2d(0, 0) : lp.trace.uv.front(); }

  Status LayOutPlain();
  Status LayOutInOnePeriod();
  Status LayOutOnNaturalBoundary();
  Status LayOutAcrossSeam();
  Status SortBands(std::vector<Band>& bands) const;
  bool FindPole(bool low, double limit, Band& pole) const;
  Status JoinAcrossSeam(const Band& lower, const Band& upper);
  bool LayBand(const Band& bd, double along_start, std::vector<TopoDS_Edge>& wire, TopoDS_Vertex& v, double& c);
  void LayPole(const Band& bd, double along_start, std::vector<TopoDS_Edge>& wire, TopoDS_Vertex& v, double& c);
  void MapApexEdge(const TopoDS_Vertex& pv, const TopoDS_Edge& de);
  bool UsesFromSeam(const Band& bd, std::vector<Use>& uses) const;
  void AddIsolatedVertices();

  Exporter& ex_;
  FacePlan& fp_;
  const OccSurface& os_;
  const store::Face* f_;
  TopoDS_Face face_;
  // The face's edges for its shell's closure (see face_edges_ of the exporter).
  std::vector<const TopoDS_TShape*> face_edges_;
  bool face_edges_known_ = true;
  // Across a seam: the direction the seam runs across, the one across it, the period along it and
  // where it lies.
  int d_ = 0, x_ = 1;
  double period_ = 0.0, a_ = 0.0;
};

Status Exporter::BuildFace(FacePlan& fp, TopoDS_Face& out) { return FaceBuild(*this, fp).Build(out); }

Status Exporter::FaceBuild::Build(TopoDS_Face& out) {
  const bool layout = os_.closed[0] || os_.closed[1];
  Status st;
  if (!layout)
    st = LayOutPlain();
  else if (fp_.dir < 0 && !fp_.natural)
    st = LayOutInOnePeriod();
  else if (fp_.natural)
    st = LayOutOnNaturalBoundary();
  else
    st = LayOutAcrossSeam();
  if (!st.ok()) return st;
  AddIsolatedVertices();
  face_.Orientation(fp_.forward ? TopAbs_FORWARD : TopAbs_REVERSED);
  if (face_edges_known_) ex_.face_edges_[face_.TShape().get()] = std::move(face_edges_);
  out = face_;
  return Status{};
}

// A degenerate edge at the pole at the vertex, along the pole line from `from` by `step`.
TopoDS_Edge Exporter::FaceBuild::PoleEdge(const OccSurface::Pole& pl, const TopoDS_Vertex& v, const gp_Pnt2d& from,
                                          double step) {
  BRep_Builder& bb = ex_.bb_;
  const int d = 1 - pl.fixed;
  TopoDS_Edge de;
  bb.MakeEdge(de);
  bb.Degenerated(de, true);
  gp_Pnt2d o = from;
  o.SetCoord(pl.fixed + 1, pl.value);
  gp_Dir2d dir(d == 0 ? (step > 0 ? 1 : -1) : 0, d == 0 ? 0 : (step > 0 ? 1 : -1));
  bb.UpdateEdge(de, new Geom2d_Line(o, dir), face_, kOcctTolerance);
  bb.Add(de, v.Oriented(TopAbs_FORWARD));
  bb.Add(de, v.Oriented(TopAbs_REVERSED));
  ex_.Made(de, v, v);
  bb.Range(de, 0.0, std::fabs(step));
  return de;
}

// A loop's uses with p-curves starting near `hint`; returns the wire's edges in order. The wire starts
// with a use that does not leave a pole where there is one, so that every pole on the way gets its
// degenerate edge (the loops of a face on a closed surface start so already, where their traces
// start); a loop all of whose uses leave a pole is closed across it at the end.
bool Exporter::FaceBuild::AddLoop(std::vector<Use> uses, gp_Pnt2d hint, std::vector<TopoDS_Edge>& wire,
                                  gp_Pnt2d& end) {
  const OccSurface& os = os_;
  if (!os.poles.empty()) {
    const auto first = std::find_if(uses.begin(), uses.end(), [&](const Use& u) { return !os.PoleAt(u.start); });
    if (first != uses.end()) std::rotate(uses.begin(), first, uses.end());
  }
  gp_Pnt2d cur = hint;
  gp_Pnt2d first_start, first_end;
  wire.reserve(wire.size() + uses.size() + 1);
  for (size_t i = 0; i < uses.size(); ++i) {
    gp_Pnt2d s, e;
    if (!os.plane) {
      if (!ex_.AddPCurve(uses[i].edge, face_, os, cur, s, e)) return false;
      // Leaving a pole: a degenerate edge along the pole line from where the boundary arrived.
      const OccSurface::Pole* pl = i > 0 ? os.PoleAt(uses[i].start) : nullptr;
      if (pl) {
        const int d = 1 - pl->fixed;
        const bool above = e.Coord(pl->fixed + 1) > pl->value;
        const double step = AcrossPole(*pl, cur.Coord(d + 1), s.Coord(d + 1), above, os.period[d]);
        gp_Pnt2d want = cur;
        want.SetCoord(d + 1, cur.Coord(d + 1) + step);
        if (!ex_.AddPCurve(uses[i].edge, face_, os, want, s, e)) return false;
        if (std::fabs(step) > 1e-12) wire.push_back(PoleEdge(*pl, TopExp::LastVertex(uses[i - 1].edge, true), cur, step));
      }
      if (i == 0) {
        first_start = s;
        first_end = e;
      }
      cur = e;
    }
    wire.push_back(uses[i].edge);
  }
  if (!os.plane && uses.size() > 1) ClosePoleLoop(uses, first_start, first_end, cur, wire);
  end = cur;
  return true;
}

// A loop that starts by leaving a pole (every edge of a loop may start at one, as on a sphere's lune)
// is closed by the degenerate edge there, from where its last edge arrives (`cur`).
void Exporter::FaceBuild::ClosePoleLoop(const std::vector<Use>& uses, const gp_Pnt2d& first_start,
                                        const gp_Pnt2d& first_end, const gp_Pnt2d& cur,
                                        std::vector<TopoDS_Edge>& wire) {
  const OccSurface::Pole* pl = os_.PoleAt(uses.front().start);
  if (!pl) return;
  const int d = 1 - pl->fixed;
  const bool above = first_end.Coord(pl->fixed + 1) > pl->value;
  const double step = AcrossPole(*pl, cur.Coord(d + 1), first_start.Coord(d + 1), above, os_.period[d]);
  if (std::fabs(step) > 1e-12) wire.push_back(PoleEdge(*pl, TopExp::FirstVertex(uses.front().edge, true), cur, step));
}

// The wire of the edges, closed as its vertex occurrences say; the edges made here are noted for the
// closure of the face's shell.
TopoDS_Wire Exporter::FaceBuild::MakeWire(const std::vector<TopoDS_Edge>& edges) {
  TopoDS_Wire w;
  ex_.bb_.MakeWire(w);
  // The wire's vertex occurrences: both ends of each edge used forward or reversed (an internal or
  // external edge makes its vertices so too, which the closure leaves out).
  std::vector<const TopoDS_TShape*> ends;
  ends.reserve(2 * edges.size());
  ex_.edge_uses_ += edges.size();
  bool ends_known = true;
  for (const TopoDS_Edge& e : edges) {
    ex_.bb_.Add(w, e);
    if (e.Orientation() != TopAbs_FORWARD && e.Orientation() != TopAbs_REVERSED) continue;
    const auto it = ex_.ends_.find(e.TShape().get());
    if (it == ex_.ends_.end() || !e.Location().IsIdentity()) {
      ends_known = face_edges_known_ = false;
      continue;
    }
    ends.push_back(it->second.first);
    ends.push_back(it->second.second);
    if (!BRep_Tool::Degenerated(e)) face_edges_.push_back(e.TShape().get());
  }
  w.Closed(ends_known ? EvenCounts(ends) : ClosedByParity(w));
  return w;
}

// The loop's wire, its p-curves starting near `hint`, added to the face.
Status Exporter::FaceBuild::AddLoopWire(const LoopPlan& lp, const gp_Pnt2d& hint) {
  std::vector<TopoDS_Edge> w;
  gp_Pnt2d end;
  if (!AddLoop(ex_.LoopUses(lp), hint, w, end)) return Fail("an edge cannot be projected onto its face");
  ex_.bb_.Add(face_, MakeWire(w));
  return Status{};
}

// On a surface closed in neither direction every loop is laid out where its p-curves fall.
Status Exporter::FaceBuild::LayOutPlain() {
  for (const LoopPlan& lp : fp_.loops) {
    const Status st = AddLoopWire(lp, gp_Pnt2d(0, 0));
    if (!st.ok()) return st;
  }
  return Status{};
}

// Every loop inside one period: place each near the outer loop.
Status Exporter::FaceBuild::LayOutInOnePeriod() {
  const OccSurface& os = os_;
  const LoopPlan* outer = nullptr;
  for (const LoopPlan& lp : fp_.loops)
    if (lp.area > 0 && (!outer || lp.area > outer->area)) outer = &lp;
  // On a surface closed but not periodic in OCCT (or made periodic for the face to lie within its range,
  // KeepWithinRange) the face must lie within the surface's range: the
  // outer loop is moved there by whole periods (its trace may start on the other side of the range's
  // start, where a boundary edge lies along it), and the other loops with it.
  double shift[2] = {0, 0};
  for (int d = 0; d < 2; ++d) {
    const bool per = d == 0 ? os.surf->IsUPeriodic() : os.surf->IsVPeriodic();
    if (os.closed[d] && (!per || fp_.in_range[d]) && outer)
      shift[d] = -os.period[d] * std::floor((outer->box_lo[d] - os.lo[d] + 1e-9 * os.period[d]) / os.period[d]);
  }
  for (const LoopPlan& lp : fp_.loops) {
    gp_Pnt2d hint = StartUV(lp);
    for (int d = 0; d < 2; ++d)
      if (os.closed[d] && outer) {
        const double k = std::round((outer->centre[d] - lp.centre[d]) / os.period[d]);
        hint.SetCoord(d + 1, hint.Coord(d + 1) + k * os.period[d] + shift[d]);
      }
    const Status st = AddLoopWire(lp, hint);
    if (!st.ok()) return st;
  }
  return Status{};
}

// A face with no loop that bounds it: the surface's natural boundary, and its loops as holes inside
// the period it spans.
Status Exporter::FaceBuild::LayOutOnNaturalBoundary() {
  const OccSurface& os = os_;
  double lo[2], hi[2];
  for (int d = 0; d < 2; ++d) {
    lo[d] = fp_.natural_lo[d];
    hi[d] = os.closed[d] ? lo[d] + os.period[d] : os.hi[d];
    if (Precision::IsInfinite(lo[d]) || Precision::IsInfinite(hi[d]))
      return Fail("a face without a bounding loop lies on an unbounded surface");
  }
  BRepBuilderAPI_MakeFace mf(os.surf, lo[0], hi[0], lo[1], hi[1], kOcctTolerance);
  if (!mf.IsDone()) return Fail("the natural boundary of a face cannot be made");
  // The natural wire's p-curves belong to the surface, which this face shares.
  for (TopoDS_Iterator it(mf.Face()); it.More(); it.Next())
    if (it.Value().ShapeType() == TopAbs_WIRE) ex_.bb_.Add(face_, it.Value());
  face_edges_known_ = false;
  for (const LoopPlan& lp : fp_.loops) {
    gp_Pnt2d hint = StartUV(lp);
    for (int d = 0; d < 2; ++d)
      if (os.closed[d]) {
        const double k = std::floor((lp.box_lo[d] - lo[d]) / os.period[d]);
        hint.SetCoord(d + 1, hint.Coord(d + 1) - k * os.period[d]);
      }
    const Status st = AddLoopWire(lp, hint);
    if (!st.ok()) return st;
  }
  return Status{};
}

// Loops winding round the surface, paired across the seam into wires joined by the seam's edge; the
// loops that do not wind are holes between them, placed within one period from the seam.
Status Exporter::FaceBuild::LayOutAcrossSeam() {
  d_ = fp_.dir;
  x_ = 1 - d_;
  period_ = os_.period[d_];
  a_ = fp_.seam;
  std::vector<Band> bands;
  const Status sorted = SortBands(bands);
  if (!sorted.ok()) return sorted;
  for (const LoopPlan& lp : fp_.loops) {
    if (lp.winding[d_] != 0) continue;
    gp_Pnt2d hint = StartUV(lp);
    const double k = std::floor((lp.box_lo[d_] - a_) / period_);
    hint.SetCoord(d_ + 1, hint.Coord(d_ + 1) - k * period_);
    const Status st = AddLoopWire(lp, hint);
    if (!st.ok()) return st;
  }
  for (size_t k = 0; k + 1 < bands.size(); k += 2) {
    const Band& lower = bands[k];
    const Band& upper = bands[k + 1];
    if (lower.side != 1 || upper.side != -1) return Fail("the winding loops of a face do not pair up");
    const Status st = JoinAcrossSeam(lower, upper);
    if (!st.ok()) return st;
  }
  return Status{};
}

// The winding loops sorted across the seam, with a pole of the surface added beyond the first or the
// last where the face reaches it (or, across a closed direction, the first moved a period on).
Status Exporter::FaceBuild::SortBands(std::vector<Band>& bands) const {
  const int d = d_, x = x_;
  for (const LoopPlan& lp : fp_.loops) {
    if (lp.winding[d] == 0) continue;
    if (!lp.seam_point) return Fail("a winding loop does not meet the seam");
    Band bd;
    bd.loop = &lp;
    bd.sigma = lp.winding[d] > 0 ? 1 : -1;
    bd.side = d == 0 ? bd.sigma : -bd.sigma;
    bd.across = lp.centre[x];
    bands.push_back(bd);
  }
  std::sort(bands.begin(), bands.end(), [](const Band& p, const Band& q) { return p.across < q.across; });
  const bool x_closed = os_.closed[x];
  if (!bands.empty() && bands.front().side < 0) {
    if (x_closed) {
      Band bd = bands.front();
      bd.across += os_.period[x];
      bands.erase(bands.begin());
      bands.push_back(bd);
    } else {
      Band pole;
      if (!FindPole(true, bands.front().across, pole)) return Fail("a face reaches an open end of its surface");
      pole.sigma = d == 0 ? 1 : -1;
      pole.side = 1;
      bands.insert(bands.begin(), pole);
    }
  }
  if (!bands.empty() && bands.back().side > 0) {
    Band pole;
    if (!FindPole(false, bands.back().across, pole)) return Fail("a face reaches an open end of its surface");
    pole.sigma = d == 0 ? -1 : 1;
    pole.side = -1;
    bands.push_back(pole);
  }
  if (bands.size() % 2) return Fail("the winding loops of a face do not pair up");
  return Status{};
}

// A pole of the surface on the needed side of the winding loops (a sphere's pole, a cone's apex).
bool Exporter::FaceBuild::FindPole(bool low, double limit, Band& pole) const {
  for (const OccSurface::Pole& pl : os_.poles) {
    if (pl.fixed != x_ || (low ? pl.value >= limit : pl.value <= limit)) continue;
    pole.loop = nullptr;
    pole.across = pl.value;
    pole.pole = pl.p;
    return true;
  }
  return false;
}

// One wire of two bands, the lower run from the seam and the upper back to it, joined by the seam's
// edge: the iso-line at `a` from the lower band's vertex up to the upper one's, used both ways.
Status Exporter::FaceBuild::JoinAcrossSeam(const Band& lower, const Band& upper) {
  BRep_Builder& bb = ex_.bb_;
  const int d = d_;
  const double a = a_, P = period_;
  const double a_start_lower = lower.sigma > 0 ? a : a + P;
  const double a_up = lower.sigma > 0 ? a + P : a;    // where the seam runs up
  const double a_down = lower.sigma > 0 ? a : a + P;  // where it comes back down
  std::vector<TopoDS_Edge> wire;
  TopoDS_Vertex v_lower, v_upper;
  double c_lower = 0, c_upper = 0;
  if (!LayBand(lower, a_start_lower, wire, v_lower, c_lower)) return Fail("a winding loop cannot be laid out");
  const size_t seam_at = wire.size();
  if (!LayBand(upper, a_up, wire, v_upper, c_upper)) return Fail("a winding loop cannot be laid out");
  if (!(c_upper > c_lower)) return Fail("the winding loops of a face overlap");
  Handle(Geom_Curve) iso = d == 0 ? os_.surf->UIso(a) : os_.surf->VIso(a);
  TopoDS_Edge se;
  bb.MakeEdge(se, iso, kOcctTolerance);
  bb.Add(se, v_lower.Oriented(TopAbs_FORWARD));
  bb.Add(se, v_upper.Oriented(TopAbs_REVERSED));
  ex_.Made(se, v_lower, v_upper);
  bb.Range(se, c_lower, c_upper);
  auto line = [&](double along_value) {
    gp_Pnt2d o(0, 0);
    o.SetCoord(d + 1, along_value);
    gp_Dir2d dir(d == 0 ? 0 : 1, d == 0 ? 1 : 0);
    return Handle(Geom2d_Curve)(new Geom2d_Line(o, dir));
  };
  bb.UpdateEdge(se, line(a_up), line(a_down), face_, kOcctTolerance);
  wire.insert(wire.begin() + static_cast<long>(seam_at), TopoDS::Edge(se.Oriented(TopAbs_FORWARD)));
  wire.push_back(TopoDS::Edge(se.Oriented(TopAbs_REVERSED)));
  bb.Add(face_, MakeWire(wire));
  return Status{};
}

// A band's uses starting at its seam vertex.
bool Exporter::FaceBuild::UsesFromSeam(const Band& bd, std::vector<Use>& uses) const {
  uses = ex_.LoopUses(*bd.loop);
  const gp_Pnt sp = *bd.loop->seam_point;
  for (size_t i = 0; i < uses.size(); ++i)
    if (uses[i].start.Distance(sp) < 1e-6) {
      std::rotate(uses.begin(), uses.begin() + static_cast<long>(i), uses.end());
      return true;
    }
  return false;
}

// A band's edges added to the wire, from `along_start` on the seam; `v` is the vertex it starts at on
// the seam and `c` its coordinate across.
bool Exporter::FaceBuild::LayBand(const Band& bd, double along_start, std::vector<TopoDS_Edge>& wire,
                                  TopoDS_Vertex& v, double& c) {
  if (!bd.loop) {
    LayPole(bd, along_start, wire, v, c);
    return true;
  }
  const int d = d_, x = x_;
  std::vector<Use> uses;
  if (!UsesFromSeam(bd, uses)) return false;
  gp_Pnt2d hint = os_.ValueOfUV(uses.front().start, 1e-7);
  hint.SetCoord(d + 1, along_start);
  // Keep the across-coordinate near the band's (periodic across).
  if (os_.closed[x]) {
    const double kx = std::round((bd.across - hint.Coord(x + 1)) / os_.period[x]);
    hint.SetCoord(x + 1, hint.Coord(x + 1) + kx * os_.period[x]);
  }
  gp_Pnt2d end;
  if (!AddLoop(uses, hint, wire, end)) return false;
  v = TopExp::FirstVertex(uses.front().edge, true);
  c = hint.Coord(x + 1);
  return true;
}

// A pole's band: a degenerate edge at the pole, running from along_start by sigma * P, at the store's
// apex vertex there when there is one.
void Exporter::FaceBuild::LayPole(const Band& bd, double along_start, std::vector<TopoDS_Edge>& wire,
                                  TopoDS_Vertex& v, double& c) {
  BRep_Builder& bb = ex_.bb_;
  const int d = d_, x = x_;
  TopoDS_Vertex pv;
  bool found = false;
  for (Tag av : fp_.apexes) {
    auto it = ex_.vertices_.find(av);
    if (it != ex_.vertices_.end() && BRep_Tool::Pnt(it->second).Distance(bd.pole) < 1e-6) {
      pv = it->second;
      found = true;
    }
  }
  if (!found) pv = ex_.VertexAt(bd.pole, kOcctTolerance);
  TopoDS_Edge de;
  bb.MakeEdge(de);
  bb.Degenerated(de, true);
  gp_Pnt2d o(0, 0);
  o.SetCoord(d + 1, along_start);
  o.SetCoord(x + 1, bd.across);
  gp_Dir2d dir(d == 0 ? bd.sigma : 0, d == 0 ? 0 : bd.sigma);
  bb.UpdateEdge(de, new Geom2d_Line(o, dir), face_, kOcctTolerance);
  bb.Add(de, pv.Oriented(TopAbs_FORWARD));
  bb.Add(de, pv.Oriented(TopAbs_REVERSED));
  ex_.Made(de, pv, pv);
  bb.Range(de, 0.0, period_);
  wire.push_back(de);
  MapApexEdge(pv, de);
  v = pv;
  c = bd.across;
}

// The apex edge of the store (an edge without a curve, alone in its loop, at the apex vertex `pv`)
// maps to the degenerate edge made at the pole.
void Exporter::FaceBuild::MapApexEdge(const TopoDS_Vertex& pv, const TopoDS_Edge& de) {
  const store::Session& s = ex_.s_;
  for (Tag av : fp_.apexes) {
    auto it = ex_.vertices_.find(av);
    if (it == ex_.vertices_.end() || !it->second.IsSame(pv)) continue;
    for (Tag l : f_->loops) {
      const store::TagList lf = store::LoopFins(s, l);
      if (lf.size() != 1) continue;
      const store::Fin* fr = s.Get<store::Fin>(lf.front());
      if (!fr || !fr->edge) continue;
      const store::Edge* ae = s.Get<store::Edge>(fr->edge);
      if (ae && !ae->curve && ae->start == av) {
        ex_.map_->edges[fr->edge].push_back(de);
        ex_.map_->tags.Bind(de, fr->edge);
      }
    }
  }
}

// Isolated loops: internal vertices.
void Exporter::FaceBuild::AddIsolatedVertices() {
  for (Tag iv : fp_.isolated) {
    auto it = ex_.vertices_.find(iv);
    if (it == ex_.vertices_.end()) continue;
    const gp_Pnt2d uv = os_.ValueOfUV(BRep_Tool::Pnt(it->second), 1e-7);
    ex_.bb_.UpdateVertex(it->second, uv.X(), uv.Y(), face_, BRep_Tool::Tolerance(it->second));
    ex_.bb_.Add(face_, it->second.Oriented(TopAbs_INTERNAL));
  }
}

}  // namespace kivu::pk::bridge::to_shape
