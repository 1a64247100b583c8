#include "pk/ops/SlabSite.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

KIVU_OCCT_HEADERS_BEGIN
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <GProp_GProps.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopExp.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::deleting {

namespace {

std::atomic<long> g_slab_sites_closed{0};

// The sine of the angle under which directions count as parallel.
constexpr double kSlabAngular = 1e-9;

// The ruled B-surface of a side: one span of degree 1 in v whose two rows of poles differ by one
// vector along `normal`; the rows are not rational.
bool RuledAlong(const opencascade::handle<Geom_BSplineSurface>& s, const gp_Dir& normal, double tol) {
  if (s.IsNull() || s->VDegree() != 1 || s->NbVPoles() != 2 || s->IsURational() || s->IsVRational() ||
      s->IsUPeriodic() || s->IsVPeriodic())
    return false;
  const gp_Vec d(s->Pole(1, 1), s->Pole(1, 2));
  if (d.Magnitude() <= tol || d.Crossed(gp_Vec(normal)).Magnitude() > kSlabAngular * d.Magnitude() + tol) return false;
  for (int i = 2; i <= s->NbUPoles(); ++i)
    if (gp_Vec(s->Pole(i, 1), s->Pole(i, 2)).Subtracted(d).Magnitude() > tol) return false;
  return true;
}

// Whether an edge runs straight along `normal`: its points lie on the line through its start along it.
bool Straight(const TopoDS_Edge& edge, const gp_Dir& normal, double tol) {
  BRepAdaptor_Curve curve(edge);
  const gp_Lin across(curve.Value(curve.FirstParameter()), normal);
  constexpr int kSamples = 8;
  for (int i = 1; i <= kSamples; ++i) {
    const double t = curve.FirstParameter() + i * (curve.LastParameter() - curve.FirstParameter()) / kSamples;
    if (across.Distance(curve.Value(t)) > tol) return false;
  }
  return true;
}

// A side of the slab: its face, its edges on either cap (the first of them in `on_cap`) and whether
// it lies on a B-surface. A side away from the site may meet a cap in several edges (its boundary
// split where another side's once ended); the sides that go or grow meet each cap in one.
struct Side {
  TopoDS_Face face;
  TopoDS_Edge on_cap[2];
  std::vector<TopoDS_Edge> bottom;  // all its edges on the first cap
  int on_caps[2] = {0, 0};
  bool bsurface = false;
  bool Single() const { return on_caps[0] == 1 && on_caps[1] == 1; }
};

// The slab the faces of `solid` make with the planar caps `caps`, its sides by their faces; false
// when a face is neither a cap nor a side running along the caps' normal with edges on each cap and
// two straight edges across.
bool SlabOf(const TopoDS_Shape& solid, const TopoDS_Face caps[2], const gp_Dir& normal, double tol,
            const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces, std::vector<Side>& sides) {
  for (TopExp_Explorer f(solid, TopAbs_FACE); f.More(); f.Next()) {
    const TopoDS_Face face = TopoDS::Face(f.Current());
    if (face.IsSame(caps[0]) || face.IsSame(caps[1])) continue;
    Side side;
    side.face = face;
    BRepAdaptor_Surface surface(face, false);
    if (surface.GetType() == GeomAbs_Plane) {
      if (std::abs(surface.Plane().Axis().Direction().Dot(normal)) > kSlabAngular) return false;
    } else if (surface.GetType() == GeomAbs_BSplineSurface) {
      TopLoc_Location loc;
      const auto s = opencascade::handle<Geom_BSplineSurface>::DownCast(BRep_Tool::Surface(face, loc));
      if (!loc.IsIdentity() || !RuledAlong(s, normal, tol)) return false;
      side.bsurface = true;
    } else {
      return false;
    }
    int wires = 0, across = 0;
    for (TopoDS_Iterator w(face); w.More(); w.Next()) ++wires;
    if (wires != 1) return false;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
      const TopoDS_Edge edge = TopoDS::Edge(e.Current());
      const TopTools_ListOfShape* around = edge_faces.Seek(edge);
      if (!around || around->Extent() != 2) return false;
      const TopoDS_Shape& other = around->First().IsSame(face) ? around->Last() : around->First();
      bool on_cap = false;
      for (int c = 0; c < 2; ++c)
        if (other.IsSame(caps[c])) {
          if (side.on_cap[c].IsNull()) side.on_cap[c] = edge;
          if (c == 0) side.bottom.push_back(edge);
          ++side.on_caps[c];
          on_cap = true;
        }
      if (on_cap) continue;
      if (!Straight(edge, normal, tol)) return false;
      ++across;
    }
    if (across != 2 || side.on_cap[0].IsNull() || side.on_cap[1].IsNull()) return false;
    sides.push_back(side);
  }
  return true;
}

// The point and the unit direction of travel where the edge use `use` ends (or starts).
void EndOf(const TopoDS_Edge& use, bool at_end, gp_Pnt& p, gp_Vec& t) {
  BRepAdaptor_Curve c(use);
  const bool forward = use.Orientation() != TopAbs_REVERSED;
  c.D1(forward == at_end ? c.LastParameter() : c.FirstParameter(), p, t);
  if (!forward) t.Reverse();
  t.Normalize();
}

gp_Pnt2d In(const gp_Pln& pln, const gp_Pnt& p) {
  double u = 0.0, v = 0.0;
  ElSLib::Parameters(pln, p, u, v);
  return {u, v};
}

// The 2-D straight segment between two points of the cap plane, as a curve on it from 0 to its length.
opencascade::handle<Geom2d_Curve> Segment(const gp_Pnt2d& a, const gp_Pnt2d& b) {
  return new Geom2d_TrimmedCurve(new Geom2d_Line(a, gp_Dir2d(gp_Vec2d(a, b))), 0.0, a.Distance(b));
}

// The 2-D curve from `a` at parameter t0 to `b` at t1, straight and uniform.
opencascade::handle<Geom2d_Curve> Uniform(const gp_Pnt2d& a, const gp_Pnt2d& b, double t0, double t1) {
  TColgp_Array1OfPnt2d poles(1, 2);
  poles(1) = a;
  poles(2) = b;
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = t0;
  knots(2) = t1;
  TColStd_Array1OfInteger mults(1, 2);
  mults.Init(2);
  return new Geom2d_BSplineCurve(poles, knots, mults, 1);
}

// Whether the segments cross an edge of the cap other than those of `skip`.
bool Crosses(const TopoDS_Face& cap, const std::vector<opencascade::handle<Geom2d_Curve>>& segments,
             const TopTools_MapOfShape& skip, double tol) {
  for (TopExp_Explorer e(cap, TopAbs_EDGE); e.More(); e.Next()) {
    if (skip.Contains(e.Current())) continue;
    double f = 0.0, l = 0.0;
    const opencascade::handle<Geom2d_Curve> pc = BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Current()), cap, f, l);
    if (pc.IsNull()) return true;
    const opencascade::handle<Geom2d_Curve> trimmed = new Geom2d_TrimmedCurve(pc, f, l);
    for (const auto& s : segments) {
      Geom2dAPI_InterCurveCurve x(s, trimmed, tol);
      if (x.NbPoints() > 0 || x.NbSegments() > 0) return true;
    }
  }
  return false;
}

// Twice the signed area of the loop through the points.
double SignedArea(const std::vector<gp_Pnt2d>& loop) {
  double a = 0.0;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const gp_Pnt2d& p = loop[i];
    const gp_Pnt2d& q = loop[(i + 1) % loop.size()];
    a += p.X() * q.Y() - q.X() * p.Y();
  }
  return a;
}

// Points along an edge use in its direction of travel, its end left out.
void Sample(const TopoDS_Edge& use, const gp_Pln& pln, std::vector<gp_Pnt2d>& out) {
  BRepAdaptor_Curve c(use);
  constexpr int kSamples = 16;
  const bool forward = use.Orientation() != TopAbs_REVERSED;
  for (int i = 0; i < kSamples; ++i) {
    const double s = static_cast<double>(i) / kSamples;
    const double t = forward ? c.FirstParameter() + s * (c.LastParameter() - c.FirstParameter())
                             : c.LastParameter() - s * (c.LastParameter() - c.FirstParameter());
    out.push_back(In(pln, c.Value(t)));
  }
}

// The side grown to the meeting point: its new face and its new edges on the caps.
struct Grown {
  TopoDS_Face face;
  TopoDS_Edge on_cap[2];
};

// The edge along `curve` from `a` (at t0) to `b` (at t1), t0 < t1.
TopoDS_Edge EdgeOn(const opencascade::handle<Geom_Curve>& curve, const TopoDS_Vertex& a, double t0,
                   const TopoDS_Vertex& b, double t1, double tol) {
  BRep_Builder builder;
  TopoDS_Edge e;
  builder.MakeEdge(e, curve, tol);
  builder.Add(e, a.Oriented(TopAbs_FORWARD));
  builder.Add(e, b.Oriented(TopAbs_REVERSED));
  builder.Range(e, t0, t1);
  return e;
}

// The straight edge from `a` to `b`.
TopoDS_Edge StraightEdge(const TopoDS_Vertex& a, const TopoDS_Vertex& b, double tol) {
  const gp_Pnt pa = BRep_Tool::Pnt(a), pb = BRep_Tool::Pnt(b);
  return EdgeOn(new Geom_Line(pa, gp_Dir(gp_Vec(pa, pb))), a, 0.0, b, pa.Distance(pb), tol);
}

// The face `face` rebuilt on `surface` (at `loc`) with its edges replaced as `edges` says and its
// vertices as `vertices` says, each edge used in the direction the one it replaces was.
TopoDS_Face Rebuilt(const TopoDS_Face& face, const opencascade::handle<Geom_Surface>& surface, const TopLoc_Location& loc,
                    const TopTools_DataMapOfShapeShape& edges, const TopTools_DataMapOfShapeShape& vertices,
                    const TopTools_MapOfShape& dropped, double tol) {
  BRep_Builder builder;
  TopoDS_Face out;
  builder.MakeFace(out, surface, loc, tol);
  const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
  for (TopoDS_Iterator w(forward); w.More(); w.Next()) {
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    for (TopoDS_Iterator e(w.Value().Oriented(TopAbs_FORWARD)); e.More(); e.Next()) {
      const TopoDS_Edge use = TopoDS::Edge(e.Value());
      if (dropped.Contains(use)) continue;
      const TopoDS_Shape* now = edges.Seek(use);
      if (!now) {
        builder.Add(wire, use);
        continue;
      }
      TopoDS_Shape start = TopExp::FirstVertex(use, true);
      if (const TopoDS_Shape* v = vertices.Seek(start)) start = *v;
      const TopoDS_Edge edge = TopoDS::Edge(*now);
      const bool same = TopExp::FirstVertex(TopoDS::Edge(edge.Oriented(TopAbs_FORWARD))).IsSame(start);
      builder.Add(wire, edge.Oriented(same ? TopAbs_FORWARD : TopAbs_REVERSED));
    }
    wire.Closed(true);
    builder.Add(out, wire.Oriented(w.Value().Orientation()));
  }
  return out;
}

// The parameters of a vertex of an edge on a face.
gp_Pnt2d UVOf(const TopoDS_Vertex& v, const TopoDS_Edge& e, const TopoDS_Face& f) {
  double first = 0.0, last = 0.0;
  const opencascade::handle<Geom2d_Curve> pc = BRep_Tool::CurveOnSurface(e, f, first, last);
  if (pc.IsNull()) throw Standard_Failure("an edge has no p-curve on its face");
  return pc->Value(BRep_Tool::Parameter(v, e, f));
}

class SlabCloser {
 public:
  SlabCloser(const TopoDS_Shape& solid, const TopTools_ListOfShape& remove) : solid_(solid) {
    for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) removed_.Add(it.Value());
    TopExp::MapShapesAndAncestors(solid_, TopAbs_EDGE, TopAbs_FACE, edge_faces_);
  }

  bool Close(TopoDS_Shape& result, opencascade::handle<BRepTools_History>& history) {
    if (!FindCaps() || !FindRun() || !Meet()) return false;
    if (!GrowSides()) return false;
    return Assemble(result, history);
  }

 private:
  // The two parallel planes next to the first face of the site, with the slab they bound.
  bool FindCaps() {
    for (TopTools_MapOfShape::Iterator it(removed_); it.More(); it.Next())
      for (TopExp_Explorer e(it.Key(), TopAbs_EDGE); e.More(); e.Next())
        tol_ = std::max(tol_, BRep_Tool::Tolerance(TopoDS::Edge(e.Current())));
    std::vector<TopoDS_Face> planes;
    TopTools_MapOfShape seen;
    const TopoDS_Shape first = TopTools_MapOfShape::Iterator(removed_).Key();
    for (TopExp_Explorer e(first, TopAbs_EDGE); e.More(); e.Next())
      if (const TopTools_ListOfShape* around = edge_faces_.Seek(e.Current()))
        for (TopTools_ListOfShape::Iterator f(*around); f.More(); f.Next())
          if (!removed_.Contains(f.Value()) && seen.Add(f.Value()) &&
              BRepAdaptor_Surface(TopoDS::Face(f.Value()), false).GetType() == GeomAbs_Plane)
            planes.push_back(TopoDS::Face(f.Value()));
    for (std::size_t i = 0; i < planes.size(); ++i)
      for (std::size_t j = i + 1; j < planes.size(); ++j) {
        const gp_Pln a = BRepAdaptor_Surface(planes[i], false).Plane();
        const gp_Pln b = BRepAdaptor_Surface(planes[j], false).Plane();
        if (gp_Vec(a.Axis().Direction()).Crossed(gp_Vec(b.Axis().Direction())).Magnitude() > kSlabAngular) continue;
        if (b.Distance(a.Location()) <= tol_) continue;
        caps_[0] = planes[i];
        caps_[1] = planes[j];
        pln_ = a;
        sides_.clear();
        int wires[2] = {0, 0};
        for (int c = 0; c < 2; ++c)
          for (TopoDS_Iterator w(caps_[c]); w.More(); w.Next()) ++wires[c];
        if (wires[0] == 1 && wires[1] == 1 &&
            SlabOf(solid_, caps_, a.Axis().Direction(), tol_, edge_faces_, sides_))
          return true;
      }
    return false;
  }

  // The sites's sides as one run of the bottom cap's loop, with the sides before and after it.
  bool FindRun() {
    for (const Side& s : sides_) {
      if (removed_.Contains(s.face)) any_bsurface_ |= s.bsurface;
      for (const TopoDS_Edge& e : s.bottom) side_of_.Bind(e, static_cast<int>(&s - sides_.data()));
    }
    for (TopTools_MapOfShape::Iterator it(removed_); it.More(); it.Next()) {
      bool side = false;
      for (const Side& s : sides_) side |= s.face.IsSame(it.Key()) && s.Single();
      if (!side) return false;
    }
    const TopoDS_Wire loop = BRepTools::OuterWire(caps_[0]);
    for (BRepTools_WireExplorer w(loop, caps_[0]); w.More(); w.Next()) {
      const int* index = side_of_.Seek(w.Current());
      if (!index) return false;
      order_.push_back(*index);
      uses_.push_back(w.Current());
    }
    const int n = static_cast<int>(order_.size());
    std::size_t bottoms = 0;
    for (const Side& s : sides_) bottoms += s.bottom.size();
    if (static_cast<std::size_t>(n) != bottoms) return false;
    const int k = removed_.Extent();
    if (n - k < 3) return false;
    auto gone = [&](int i) { return removed_.Contains(sides_[order_[((i % n) + n) % n]].face); };
    int start = -1;
    for (int i = 0; i < n; ++i)
      if (gone(i) && !gone(i - 1)) {
        if (start >= 0) return false;
        start = i;
      }
    if (start < 0) return false;
    for (int i = start; i < start + k; ++i)
      if (!gone(i)) return false;
    before_ = (start - 1 + n) % n;
    after_ = (start + k) % n;
    for (int i = start; i < start + k; ++i) run_.push_back(i % n);
    if (!sides_[order_[before_]].Single() || !sides_[order_[after_]].Single() || order_[before_] == order_[after_])
      return false;
    any_bsurface_ |= sides_[order_[before_]].bsurface || sides_[order_[after_]].bsurface;
    return any_bsurface_;
  }

  // Where the side before the run, grown on along its end, meets the side after it grown back.
  bool Meet() {
    gp_Vec ta, tb;
    EndOf(uses_[before_], true, end_a_, ta);
    EndOf(uses_[after_], false, start_b_, tb);
    const gp_Vec d(end_a_, start_b_);
    const gp_Dir n = pln_.Axis().Direction();
    const double det = ta.Crossed(tb).Dot(gp_Vec(n));
    if (std::abs(det) <= kSlabAngular * 1e3) return false;
    alpha_ = d.Crossed(tb).Dot(gp_Vec(n)) / det;
    beta_ = ta.Crossed(d).Dot(gp_Vec(n)) / det;
    if (alpha_ <= 10.0 * tol_ || beta_ <= 10.0 * tol_) return false;
    meet_ = end_a_.Translated(alpha_ * ta);
    // The segments the grown sides add must cross nothing the slab keeps, and the loop must keep
    // its sense.
    const gp_Pnt2d a = In(pln_, end_a_), p = In(pln_, meet_), b = In(pln_, start_b_);
    TopTools_MapOfShape skip;
    for (int i : run_) skip.Add(uses_[i]);
    TopTools_MapOfShape skip_a = skip, skip_b = skip;
    skip_a.Add(uses_[before_]);
    skip_b.Add(uses_[after_]);
    if (Crosses(caps_[0], {Segment(a, p)}, skip_a, tol_) || Crosses(caps_[0], {Segment(p, b)}, skip_b, tol_))
      return false;
    std::vector<gp_Pnt2d> old_loop, new_loop;
    for (std::size_t i = 0; i < uses_.size(); ++i) {
      const TopoDS_Edge& use = uses_[i];
      Sample(use, pln_, old_loop);
      if (std::find(run_.begin(), run_.end(), static_cast<int>(i)) == run_.end()) Sample(use, pln_, new_loop);
      if (static_cast<int>(i) == before_) {
        new_loop.push_back(a);
        new_loop.push_back(p);
      }
    }
    const double before = SignedArea(old_loop), after = SignedArea(new_loop);
    return before * after > 0.0 && std::abs(after) > tol_ * tol_;
  }

  // The two sides next to the run grown to the meeting point, with the edge across the slab there.
  bool GrowSides() {
    BRep_Builder builder;
    const Side& a = sides_[order_[before_]];
    const TopoDS_Vertex a0 = TopExp::LastVertex(uses_[before_], true);
    TopoDS_Vertex a1;
    if (!Across(a, a0, a1, chain_a_)) return false;
    height_ = gp_Vec(BRep_Tool::Pnt(a0), BRep_Tool::Pnt(a1));
    builder.MakeVertex(meet_v_[0], meet_, tol_);
    builder.MakeVertex(meet_v_[1], meet_.Translated(height_), tol_);
    vertices_.Bind(a0, meet_v_[0]);
    vertices_.Bind(a1, meet_v_[1]);
    const Side& b = sides_[order_[after_]];
    const TopoDS_Vertex b0 = TopExp::FirstVertex(uses_[after_], true);
    TopoDS_Vertex b1;
    if (!Across(b, b0, b1, chain_b_)) return false;
    if (BRep_Tool::Pnt(b1).Distance(BRep_Tool::Pnt(b0).Translated(height_)) > tol_) return false;
    vertices_.Bind(b0, meet_v_[0]);
    vertices_.Bind(b1, meet_v_[1]);
    across_ = StraightEdge(meet_v_[0], meet_v_[1], tol_);
    return Grow(a, a0, a1, chain_a_, grown_[0]) && Grow(b, b0, b1, chain_b_, grown_[1]);
  }

  // The edge of a side across the slab from `v0` on the bottom cap, and its vertex on the top cap.
  bool Across(const Side& s, const TopoDS_Vertex& v0, TopoDS_Vertex& v1, TopoDS_Edge& edge) const {
    for (TopExp_Explorer e(s.face, TopAbs_EDGE); e.More(); e.Next()) {
      const TopoDS_Edge cand = TopoDS::Edge(e.Current());
      if (cand.IsSame(s.on_cap[0]) || cand.IsSame(s.on_cap[1])) continue;
      TopoDS_Vertex f, l;
      TopExp::Vertices(cand, f, l);
      if (f.IsSame(v0) || l.IsSame(v0)) {
        v1 = f.IsSame(v0) ? l : f;
        edge = cand;
        return true;
      }
    }
    return false;
  }

  // The side `s` grown from its edge across `chain` (from `v0` to `v1`) on to the meeting point.
  bool Grow(const Side& s, const TopoDS_Vertex& v0, const TopoDS_Vertex& v1, const TopoDS_Edge& chain, Grown& out) {
    TopTools_DataMapOfShapeShape edges;
    edges.Bind(chain, across_);
    TopoDS_Vertex far_v[2];
    for (int c = 0; c < 2; ++c) {
      TopoDS_Vertex f, l;
      TopExp::Vertices(s.on_cap[c], f, l);
      const TopoDS_Vertex& near = c == 0 ? v0 : v1;
      if (!f.IsSame(near) && !l.IsSame(near)) return false;
      far_v[c] = f.IsSame(near) ? l : f;
    }
    TopLoc_Location loc;
    opencascade::handle<Geom_Surface> surface = BRep_Tool::Surface(s.face, loc);
    if (!s.bsurface) {
      for (int c = 0; c < 2; ++c) out.on_cap[c] = StraightEdge(far_v[c], meet_v_[c], tol_);
    } else if (!GrowBSurface(s, v0, v1, far_v, surface, loc, out)) {
      return false;
    }
    for (int c = 0; c < 2; ++c) edges.Bind(s.on_cap[c], out.on_cap[c]);
    out.face = Rebuilt(s.face, surface, loc, edges, vertices_, TopTools_MapOfShape(), tol_);
    if (!s.bsurface) {
      for (int c = 0; c < 2; ++c) BRepLib::BuildPCurveForEdgeOnPlane(out.on_cap[c], out.face);
      BRepLib::BuildPCurveForEdgeOnPlane(across_, out.face);
    }
    return true;
  }

  // The B-surface of a side grown along its outline as OCCT grows it, the side's edges on the caps
  // along it to the meeting point and the edge across there, with their p-curves on it; the edge
  // across the far end is given its p-curve there too.
  bool GrowBSurface(const Side& s, const TopoDS_Vertex& v0, const TopoDS_Vertex& v1, const TopoDS_Vertex far_v[2],
                    opencascade::handle<Geom_Surface>& surface, TopLoc_Location& loc, Grown& out) {
    const double length = 2.0 * std::max(alpha_, beta_) + 10.0 * tol_;
    TopoDS_Face extended;
    BRepLib::ExtendFace(s.face, length, true, true, false, false, extended);
    if (extended.IsNull()) return false;
    TopLoc_Location eloc;
    const opencascade::handle<Geom_Surface> grown = BRep_Tool::Surface(extended, eloc);
    if (grown.IsNull() || !eloc.IsIdentity()) return false;
    double u0 = 0.0, u1 = 0.0, w0 = 0.0, w1 = 0.0;
    BRepTools::UVBounds(extended, u0, u1, w0, w1);
    // The grown surface keeps the side's parameters where the side lies.
    double v_cap[2] = {0.0, 0.0};
    const gp_Pnt2d chain_uv = UVOf(v0, s.on_cap[0], s.face);
    double far_u[2] = {0.0, 0.0};
    for (int c = 0; c < 2; ++c) {
      const gp_Pnt2d near_uv = UVOf(c == 0 ? v0 : v1, s.on_cap[c], s.face);
      const gp_Pnt2d far_uv = UVOf(far_v[c], s.on_cap[c], s.face);
      if (std::abs(near_uv.Y() - far_uv.Y()) > Precision::PConfusion()) return false;
      v_cap[c] = far_uv.Y();
      far_u[c] = far_uv.X();
      for (const gp_Pnt2d& uv : {near_uv, far_uv})
        if (grown->Value(uv.X(), uv.Y()).Distance(surface->Value(uv.X(), uv.Y())) > tol_) return false;
    }
    if (std::abs(far_u[0] - far_u[1]) > Precision::PConfusion()) return false;
    // Where the meeting point lies on the grown surface: ahead of the side's end.
    const opencascade::handle<Geom_Curve> iso0 = grown->VIso(v_cap[0]);
    GeomAPI_ProjectPointOnCurve onto(meet_, iso0, u0, u1);
    if (onto.NbPoints() == 0 || onto.LowerDistance() > tol_) return false;
    const double u_meet = onto.LowerDistanceParameter();
    if ((u_meet - chain_uv.X()) * (chain_uv.X() - far_u[0]) <= 0.0) return false;
    if (grown->Value(u_meet, v_cap[1]).Distance(BRep_Tool::Pnt(meet_v_[1])) > tol_) return false;
    BRep_Builder builder;
    for (int c = 0; c < 2; ++c) {
      const bool up = far_u[c] < u_meet;
      const double lo = std::min(far_u[c], u_meet), hi = std::max(far_u[c], u_meet);
      const TopoDS_Vertex& from = up ? far_v[c] : meet_v_[c];
      const TopoDS_Vertex& to = up ? meet_v_[c] : far_v[c];
      out.on_cap[c] = EdgeOn(grown->VIso(v_cap[c]), from, lo, to, hi, tol_);
      builder.UpdateEdge(out.on_cap[c], Uniform({lo, v_cap[c]}, {hi, v_cap[c]}, lo, hi), grown, loc, tol_);
    }
    const double h = height_.Magnitude();
    builder.UpdateEdge(across_, Uniform({u_meet, v_cap[0]}, {u_meet, v_cap[1]}, 0.0, h), grown, loc, tol_);
    // The far edge across keeps its p-curve, now on the grown surface too.
    for (TopExp_Explorer e(s.face, TopAbs_EDGE); e.More(); e.Next()) {
      const TopoDS_Edge edge = TopoDS::Edge(e.Current());
      if (edge.IsSame(s.on_cap[0]) || edge.IsSame(s.on_cap[1])) continue;
      TopoDS_Vertex f, l;
      TopExp::Vertices(edge, f, l);
      if (!f.IsSame(far_v[0]) && !l.IsSame(far_v[0])) continue;
      double first = 0.0, last = 0.0;
      const opencascade::handle<Geom2d_Curve> pc = BRep_Tool::CurveOnSurface(edge, s.face, first, last);
      if (pc.IsNull()) return false;
      builder.UpdateEdge(edge, pc, grown, loc, BRep_Tool::Tolerance(edge));
    }
    surface = grown;
    return true;
  }

  // The caps rebuilt round the grown outline, and the solid of them and the sides kept and grown.
  bool Assemble(TopoDS_Shape& result, opencascade::handle<BRepTools_History>& history) {
    TopTools_DataMapOfShapeShape edges;
    TopTools_MapOfShape dropped;
    for (int c = 0; c < 2; ++c) {
      for (int g = 0; g < 2; ++g) edges.Bind(sides_[order_[g == 0 ? before_ : after_]].on_cap[c], grown_[g].on_cap[c]);
      for (int i : run_) dropped.Add(sides_[order_[i]].on_cap[c]);
    }
    TopoDS_Face caps[2];
    for (int c = 0; c < 2; ++c) {
      TopLoc_Location loc;
      const opencascade::handle<Geom_Surface> plane = BRep_Tool::Surface(caps_[c], loc);
      caps[c] = Rebuilt(caps_[c], plane, loc, edges, vertices_, dropped, BRep_Tool::Tolerance(caps_[c]));
      for (int g = 0; g < 2; ++g) BRepLib::BuildPCurveForEdgeOnPlane(grown_[g].on_cap[c], caps[c]);
    }
    TopTools_DataMapOfShapeShape faces;
    faces.Bind(caps_[0], caps[0]);
    faces.Bind(caps_[1], caps[1]);
    faces.Bind(sides_[order_[before_]].face, grown_[0].face);
    faces.Bind(sides_[order_[after_]].face, grown_[1].face);
    BRep_Builder builder;
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    int shells = 0;
    // The shells and faces are taken in their own orientation and place, as they sit in the solid.
    for (TopoDS_Iterator sh(solid_, false, false); sh.More(); sh.Next()) {
      if (sh.Value().ShapeType() != TopAbs_SHELL || ++shells > 1 || !sh.Value().Location().IsIdentity() ||
          !solid_.Location().IsIdentity())
        return false;
      TopoDS_Shell shell;
      builder.MakeShell(shell);
      for (TopoDS_Iterator f(sh.Value(), false, false); f.More(); f.Next()) {
        if (removed_.Contains(f.Value())) continue;
        const TopoDS_Shape* now = faces.Seek(f.Value());
        builder.Add(shell, now ? now->Oriented(f.Value().Orientation()) : f.Value());
      }
      shell.Closed(true);
      builder.Add(solid, shell.Oriented(sh.Value().Orientation()));
    }
    const TopoDS_Shape closed = solid.Oriented(solid_.Orientation());
    if (!BRepCheck_Analyzer(closed).IsValid()) return false;
    GProp_GProps props;
    BRepGProp::VolumeProperties(closed, props);
    if (!(props.Mass() > 0.0)) return false;
    opencascade::handle<BRepTools_History> made = new BRepTools_History;
    for (TopTools_DataMapOfShapeShape::Iterator it(faces); it.More(); it.Next()) made->AddModified(it.Key(), it.Value());
    for (TopTools_DataMapOfShapeShape::Iterator it(edges); it.More(); it.Next()) made->AddModified(it.Key(), it.Value());
    TopTools_IndexedMapOfShape kept;
    TopExp::MapShapes(closed, TopAbs_EDGE, kept);
    TopExp::MapShapes(closed, TopAbs_VERTEX, kept);
    TopTools_MapOfShape gone;
    for (TopTools_MapOfShape::Iterator it(removed_); it.More(); it.Next()) {
      made->Remove(it.Key());
      for (TopExp_Explorer e(it.Key(), TopAbs_EDGE); e.More(); e.Next())
        if (!kept.Contains(e.Current()) && !edges.IsBound(e.Current()) && gone.Add(e.Current())) made->Remove(e.Current());
      for (TopExp_Explorer v(it.Key(), TopAbs_VERTEX); v.More(); v.Next())
        if (!kept.Contains(v.Current()) && gone.Add(v.Current())) made->Remove(v.Current());
    }
    result = closed;
    history = made;
    return true;
  }

  TopoDS_Shape solid_;
  TopTools_MapOfShape removed_;
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces_;
  double tol_ = Precision::Confusion();
  TopoDS_Face caps_[2];
  gp_Pln pln_;
  std::vector<Side> sides_;
  NCollection_DataMap<TopoDS_Shape, int, TopTools_ShapeMapHasher> side_of_;
  std::vector<int> order_;          // the sides in the order of the bottom cap's loop
  std::vector<TopoDS_Edge> uses_;   // the bottom cap's edge uses in that order
  std::vector<int> run_;            // the positions of the site's sides in that order
  int before_ = -1, after_ = -1;    // the positions of the sides next to the run
  bool any_bsurface_ = false;
  gp_Pnt end_a_, start_b_, meet_;
  double alpha_ = 0.0, beta_ = 0.0;  // how far each side grows
  gp_Vec height_;
  TopoDS_Vertex meet_v_[2];
  TopoDS_Edge chain_a_, chain_b_, across_;
  TopTools_DataMapOfShapeShape vertices_;
  Grown grown_[2];
};

}  // namespace

bool CloseSlabSite(const TopoDS_Shape& shape, const TopTools_ListOfShape& remove, TopoDS_Shape& result,
                   opencascade::handle<BRepTools_History>& history) {
  if (remove.IsEmpty() || shape.IsNull()) return false;
  TopoDS_Shape solid = shape;
  if (shape.ShapeType() == TopAbs_COMPOUND) {
    int n = 0;
    for (TopoDS_Iterator it(shape); it.More(); it.Next(), ++n) solid = it.Value();
    if (n != 1) return false;
  }
  if (solid.ShapeType() != TopAbs_SOLID) return false;
  SlabCloser closer(solid, remove);
  TopoDS_Shape closed;
  opencascade::handle<BRepTools_History> made;
  if (!closer.Close(closed, made)) return false;
  if (shape.ShapeType() == TopAbs_COMPOUND) {
    TopoDS_Compound c;
    BRep_Builder builder;
    builder.MakeCompound(c);
    builder.Add(c, closed);
    closed = c;
  }
  result = closed;
  history = made;
  g_slab_sites_closed.fetch_add(1);
  return true;
}

long SlabSitesClosed() { return g_slab_sites_closed.load(); }

}  // namespace kivu::pk::ops::deleting
