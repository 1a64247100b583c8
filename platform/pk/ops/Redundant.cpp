#include "pk/ops/Redundant.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "pk/ops/DeleteSupport.h"
#include "pk/ops/GuardedCall.h"

KIVU_OCCT_HEADERS_BEGIN
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <ElCLib.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Vec2d.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops {

namespace {

constexpr double kAngular = 1e-9;

opencascade::handle<Geom_Surface> PlainSurface(const TopoDS_Face& face) {
  opencascade::handle<Geom_Surface> s = BRep_Tool::Surface(face);
  if (auto trimmed = opencascade::handle<Geom_RectangularTrimmedSurface>::DownCast(s)) s = trimmed->BasisSurface();
  return s;
}

bool SameAxisLine(const gp_Ax1& a, const gp_Ax1& b, double tol) {
  if (!a.Direction().IsParallel(b.Direction(), kAngular)) return false;
  return gp_Lin(a).Distance(b.Location()) < tol;
}

bool SameElementary(const opencascade::handle<Geom_Surface>& s1, const opencascade::handle<Geom_Surface>& s2,
                    double tol) {
  if (auto p1 = opencascade::handle<Geom_Plane>::DownCast(s1)) {
    auto p2 = opencascade::handle<Geom_Plane>::DownCast(s2);
    return p2 && p1->Pln().Axis().Direction().IsParallel(p2->Pln().Axis().Direction(), kAngular) &&
           p1->Pln().Distance(p2->Pln().Location()) < tol;
  }
  if (auto c1 = opencascade::handle<Geom_CylindricalSurface>::DownCast(s1)) {
    auto c2 = opencascade::handle<Geom_CylindricalSurface>::DownCast(s2);
    return c2 && std::abs(c1->Radius() - c2->Radius()) < tol && SameAxisLine(c1->Axis(), c2->Axis(), tol);
  }
  if (auto k1 = opencascade::handle<Geom_ConicalSurface>::DownCast(s1)) {
    auto k2 = opencascade::handle<Geom_ConicalSurface>::DownCast(s2);
    return k2 && SameAxisLine(k1->Axis(), k2->Axis(), tol) && k1->Apex().Distance(k2->Apex()) < tol &&
           std::abs(std::abs(k1->SemiAngle()) - std::abs(k2->SemiAngle())) < kAngular * 1e3;
  }
  if (auto q1 = opencascade::handle<Geom_SphericalSurface>::DownCast(s1)) {
    auto q2 = opencascade::handle<Geom_SphericalSurface>::DownCast(s2);
    return q2 && std::abs(q1->Radius() - q2->Radius()) < tol && q1->Location().Distance(q2->Location()) < tol;
  }
  if (auto t1 = opencascade::handle<Geom_ToroidalSurface>::DownCast(s1)) {
    auto t2 = opencascade::handle<Geom_ToroidalSurface>::DownCast(s2);
    return t2 && SameAxisLine(t1->Axis(), t2->Axis(), tol) && t1->Location().Distance(t2->Location()) < tol &&
           std::abs(t1->MajorRadius() - t2->MajorRadius()) < tol && std::abs(t1->MinorRadius() - t2->MinorRadius()) < tol;
  }
  return false;
}

// The plane a face lies in, if it does; asked once per face.
class PlaneOfFace {
 public:
  explicit PlaneOfFace(double tol) : tol_(tol) {}
  bool Find(const TopoDS_Face& face, gp_Pln& out) {
    auto [it, fresh] = known_.try_emplace(face.TShape().get());
    if (fresh) {
      const opencascade::handle<Geom_Surface> s = PlainSurface(face);
      if (auto p = opencascade::handle<Geom_Plane>::DownCast(s)) {
        it->second = {true, p->Pln()};
      } else if (!s.IsNull() && !s->IsKind(STANDARD_TYPE(Geom_ElementarySurface))) {
        GeomLib_IsPlanarSurface planar(s, tol_);
        if (planar.IsPlanar()) it->second = {true, planar.Plan()};
      }
    }
    out = it->second.second;
    return it->second.first;
  }

 private:
  double tol_;
  std::unordered_map<const void*, std::pair<bool, gp_Pln>> known_;
};

bool MayShare(const TopoDS_Face& a, const TopoDS_Face& b, double tol, PlaneOfFace& planes) {
  TopLoc_Location la, lb;
  const opencascade::handle<Geom_Surface>& ra = BRep_Tool::Surface(a, la);
  const opencascade::handle<Geom_Surface>& rb = BRep_Tool::Surface(b, lb);
  if (ra.IsNull() || rb.IsNull()) return false;
  if (ra == rb && la == lb) return true;
  const opencascade::handle<Geom_Surface> sa = PlainSurface(a), sb = PlainSurface(b);
  if (sa->IsKind(STANDARD_TYPE(Geom_ElementarySurface)) && sb->IsKind(STANDARD_TYPE(Geom_ElementarySurface)))
    return SameElementary(sa, sb, tol);
  gp_Pln pa, pb;
  if (!planes.Find(a, pa) || !planes.Find(b, pb)) return false;
  return pa.Axis().Direction().IsParallel(pb.Axis().Direction(), 1e-7) && pa.Distance(pb.Location()) < tol;
}

double MergeTolerance() { return Precision() * 10.0; }

// Where a point of a face's parameter plane lands in the parameter plane of a reference face on
// another elementary surface of the same domain, the way the unifier carries the other faces' edges
// onto the reference surface: a shift along the axis, mirrors where the axes disagree, and a turn by
// the angle between the reference directions. The turn is not brought back into the reference face's
// period, which is what the unifier cannot cope with.
struct FrameMap {
  bool identity = true;
  double shift_v = 0.0, angle = 0.0;
  bool reverse_u = false, reverse_v = false;

  gp_Pnt2d Apply(gp_Pnt2d p) const {
    if (identity) return p;
    p.SetY(p.Y() + shift_v);
    if (reverse_v) p.SetY(-p.Y());
    if (reverse_u) p.SetX(2.0 * M_PI - p.X());
    p.SetX(p.X() + angle);
    return p;
  }
};

FrameMap MapOnto(const opencascade::handle<Geom_ElementarySurface>& ref,
                 const opencascade::handle<Geom_ElementarySurface>& face) {
  FrameMap m;
  if (ref == face) return m;
  m.identity = false;
  const gp_Ax3 a = face->Position(), r = ref->Position();
  m.shift_v = -ElCLib::LineParameter(a.Axis(), r.Location());
  m.reverse_u = (r.XDirection() ^ r.YDirection()) * (a.XDirection() ^ a.YDirection()) < 0.0;
  m.reverse_v = a.Direction() * r.Direction() < 0.0;
  if (!m.reverse_u && !m.reverse_v) {
    gp_Dir towards = r.Direction();
    if (!r.Direct()) towards.Reverse();
    m.angle = r.XDirection().AngleWithRef(a.XDirection(), towards);
  } else {
    m.angle = r.XDirection().Angle(a.XDirection());
  }
  return m;
}

bool Periodic(const opencascade::handle<Geom_Surface>& s) {
  return s->IsKind(STANDARD_TYPE(Geom_CylindricalSurface)) || s->IsKind(STANDARD_TYPE(Geom_ConicalSurface)) ||
         s->IsKind(STANDARD_TYPE(Geom_SphericalSurface)) || s->IsKind(STANDARD_TYPE(Geom_ToroidalSurface));
}

// Whether the boundary of the merged face, every edge's curve carried into the reference face's
// parameter plane, closes up the way the unifier walks it: at each vertex the next edge must start
// where the last one ended, within a tenth of the shortest edge's length in the parameter plane (the
// unifier's own tolerance) or a whole period away; an edge that starts further off is never taken
// and the walk does not end. Parameter-plane lengths along the axis are lengths, so on a small part
// in metres that tolerance is tight, and curves whose ends are a little apart in the plane already
// fail it.
bool BoundaryMeets(const std::vector<TopoDS_Face>& site, const std::vector<bool>& carried,
                   const std::vector<FrameMap>& maps, const TopTools_MapOfShape& removed,
                   const opencascade::handle<Geom_ElementarySurface>& ref) {
  const double u_period = ref->IsUPeriodic() ? ref->UPeriod() : 0.0;
  const double v_period = ref->IsVPeriodic() ? ref->VPeriod() : 0.0;
  struct Use {
    TopoDS_Edge edge;
    TopoDS_Vertex from, to;
    gp_Pnt2d start, end;
  };
  std::vector<Use> uses;
  for (size_t i = 0; i < site.size(); ++i) {
    if (!carried[i]) continue;
    TopoDS_Face forward = site[i];
    forward.Orientation(TopAbs_FORWARD);
    for (TopExp_Explorer ex(forward, TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
      if (removed.Contains(e) || BRepTools::IsReallyClosed(e, forward)) continue;
      double first = 0, last = 0;
      const opencascade::handle<Geom2d_Curve> c = BRep_Tool::CurveOnSurface(e, forward, first, last);
      if (c.IsNull()) return false;
      Use u;
      u.edge = e;
      const bool reversed = e.Orientation() == TopAbs_REVERSED;
      u.start = maps[i].Apply(c->Value(reversed ? last : first));
      u.end = maps[i].Apply(c->Value(reversed ? first : last));
      u.from = TopExp::FirstVertex(e, true);
      u.to = TopExp::LastVertex(e, true);
      uses.push_back(u);
    }
  }
  double min_size = RealLast();
  for (const Use& u : uses)
    if (!BRep_Tool::Degenerated(u.edge) && !u.from.IsSame(u.to)) min_size = std::min(min_size, u.start.Distance(u.end));
  if (min_size == RealLast()) return true;
  const double coord_tol = std::max(min_size / 10.0, 1e-7);
  auto agree = [&](double d, double period) {
    d = std::abs(d);
    return d <= coord_tol || (period > 0.0 && std::abs(d - period) <= coord_tol);
  };
  auto meets = [&](const gp_Pnt2d& a, const gp_Pnt2d& b) {
    return (u_period == 0.0 || agree(a.X() - b.X(), u_period)) && (v_period == 0.0 || agree(a.Y() - b.Y(), v_period));
  };
  for (const Use& u : uses) {
    if (BRep_Tool::Degenerated(u.edge)) continue;
    // Some edge of the boundary goes on from where this one ends.
    bool next = false, any = false;
    for (const Use& w : uses) {
      if (w.edge.IsSame(u.edge) || BRep_Tool::Degenerated(w.edge)) continue;
      if (w.from.IsSame(u.to)) {
        any = true;
        next = next || meets(u.end, w.start);
      }
    }
    if (any && !next) return false;
  }
  return true;
}

// Faces on one periodic surface whose parameter ranges lie whole turns apart (a revolution that began
// its turn a period further on) make OCCT's unifier fail on the site, and the faces stay apart though
// their twins with ranges in one period merge. Each face of the site on a surface of the first
// periodic face's kind and domain, carried onto that face's parameter plane without mirrors, is moved
// by whole periods so that its range starts in the first face's period: its curves in the parameter
// plane move, the face itself stays where it is. A face whose surface record another face of the body
// also uses is left alone, since the edges between the two keep one curve for both.
void AlignPeriods(const std::vector<TopoDS_Face>& site, const std::unordered_map<const void*, int>& surface_uses) {
  const double period = 2.0 * M_PI;
  opencascade::handle<Geom_ElementarySurface> ref;
  double ref_start = 0.0;
  BRep_Builder bb;
  for (const TopoDS_Face& face : site) {
    auto surf = opencascade::handle<Geom_ElementarySurface>::DownCast(PlainSurface(face));
    if (surf.IsNull() || !Periodic(surf)) continue;
    TopoDS_Face forward = face;
    forward.Orientation(TopAbs_FORWARD);
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    BRepTools::UVBounds(forward, u0, u1, v0, v1);
    if (ref.IsNull()) {
      ref = surf;
      ref_start = u0;
      continue;
    }
    if (surf->DynamicType() != ref->DynamicType() || !SameElementary(ref, surf, MergeTolerance())) continue;
    const FrameMap map = MapOnto(ref, surf);
    if (map.reverse_u || map.reverse_v) continue;
    const double turns = std::floor((u0 + map.angle - ref_start) / period + 1e-9);
    const auto use = surface_uses.find(BRep_Tool::Surface(forward).get());
    if (turns == 0.0 || use == surface_uses.end() || use->second != 1) continue;
    const gp_Vec2d shift(-turns * period, 0.0);
    auto moved = [&](const TopoDS_Edge& e) {
      double first = 0, last = 0;
      const opencascade::handle<Geom2d_Curve> c = BRep_Tool::CurveOnSurface(e, forward, first, last);
      return c.IsNull() ? c : opencascade::handle<Geom2d_Curve>::DownCast(c->Translated(shift));
    };
    TopTools_MapOfShape done;
    for (TopExp_Explorer ex(forward, TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
      if (!done.Add(e)) continue;
      TopoDS_Edge along = e, against = e;
      along.Orientation(TopAbs_FORWARD);
      against.Orientation(TopAbs_REVERSED);
      const opencascade::handle<Geom2d_Curve> c1 = moved(along);
      if (c1.IsNull()) continue;
      if (BRep_Tool::IsClosed(e, forward)) {
        const opencascade::handle<Geom2d_Curve> c2 = moved(against);
        if (!c2.IsNull()) bb.UpdateEdge(along, c1, c2, forward, BRep_Tool::Tolerance(e));
      } else {
        bb.UpdateEdge(along, c1, forward, BRep_Tool::Tolerance(e));
      }
    }
  }
}

// Whether OCCT's unifier can finish on the faces of a site. Faces on one periodic surface but on
// different surface records are merged by carrying their edges into one face's parameter plane, by
// the turn between the records and without bringing them back into that face's period. When an edge
// between two faces lands more than a period away from where the other face has it (the faces'
// ranges overlap once carried over), or the merged boundary does not close up in the plane (see
// BoundaryMeets), the unifier walks its wires without end. Any face may serve as the reference, so
// every one is tried.
bool UnifierCanFinish(const std::vector<TopoDS_Face>& site, const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces) {
  constexpr double kParamTol = 1e-6;
  const size_t n = site.size();
  std::vector<opencascade::handle<Geom_ElementarySurface>> surf(n);
  bool any_periodic = false;
  for (size_t i = 0; i < n; ++i) {
    surf[i] = opencascade::handle<Geom_ElementarySurface>::DownCast(PlainSurface(site[i]));
    any_periodic = any_periodic || (!surf[i].IsNull() && Periodic(surf[i]));
  }
  if (!any_periodic) return true;
  // The site's inner edges, each with the indices of its two faces.
  struct Inner {
    TopoDS_Edge edge;
    size_t a, b;
  };
  std::vector<Inner> inner;
  TopTools_MapOfShape seen;
  for (size_t i = 0; i < n; ++i)
    for (TopExp_Explorer ex(site[i], TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
      if (BRep_Tool::Degenerated(e) || !seen.Add(e)) continue;
      const TopTools_ListOfShape* fl = edge_faces.Seek(e);
      if (!fl || fl->Extent() != 2 || fl->First().IsSame(fl->Last())) continue;
      size_t a = n, b = n;
      for (size_t k = 0; k < n; ++k) {
        if (site[k].IsSame(fl->First())) a = k;
        if (site[k].IsSame(fl->Last())) b = k;
      }
      if (a < n && b < n) inner.push_back({e, a, b});
    }
  // The middle of the edge's curve in the face's parameter plane, the edge taken as the face uses it.
  auto point_on = [](const TopoDS_Edge& e, const TopoDS_Face& f, gp_Pnt2d& p) {
    TopoDS_Face forward = f;
    forward.Orientation(TopAbs_FORWARD);
    TopoDS_Edge used;
    for (TopExp_Explorer ex(forward, TopAbs_EDGE); ex.More() && used.IsNull(); ex.Next())
      if (ex.Current().IsSame(e)) used = TopoDS::Edge(ex.Current());
    if (used.IsNull()) return false;
    double first = 0, last = 0;
    const opencascade::handle<Geom2d_Curve> c = BRep_Tool::CurveOnSurface(used, forward, first, last);
    if (c.IsNull()) return false;
    p = c->Value(0.5 * (first + last));
    return true;
  };
  // The edges between two faces that are carried together: the unifier removes them.
  auto inner_edges_of = [&](const std::vector<bool>& carried) {
    TopTools_MapOfShape out;
    for (const Inner& in : inner)
      if (carried[in.a] && carried[in.b]) out.Add(in.edge);
    return out;
  };
  for (size_t r = 0; r < n; ++r) {
    if (surf[r].IsNull() || !Periodic(surf[r])) continue;
    const double tol = MergeTolerance();
    std::vector<FrameMap> maps(n);
    std::vector<bool> carried(n, false);
    for (size_t i = 0; i < n; ++i) {
      if (surf[i].IsNull() || surf[i]->DynamicType() != surf[r]->DynamicType()) continue;
      if (i != r && !SameElementary(surf[r], surf[i], tol)) continue;
      maps[i] = MapOnto(surf[r], surf[i]);
      carried[i] = true;
    }
    for (const Inner& in : inner) {
      if (!carried[in.a] || !carried[in.b]) continue;
      if (BRepTools::IsReallyClosed(in.edge, site[in.a]) || BRepTools::IsReallyClosed(in.edge, site[in.b])) continue;
      gp_Pnt2d pa, pb;
      if (!point_on(in.edge, site[in.a], pa) || !point_on(in.edge, site[in.b], pb)) continue;
      pa = maps[in.a].Apply(pa);
      pb = maps[in.b].Apply(pb);
      const double du = pa.X() - pb.X(), dv = pa.Y() - pb.Y();
      const double turns_u = std::round(du / (2.0 * M_PI)), turns_v = std::round(dv / (2.0 * M_PI));
      const bool periodic_v = surf[r]->IsVPeriodic();
      if (std::abs(du - turns_u * 2.0 * M_PI) > kParamTol || std::abs(turns_u) > 1.0) return false;
      if (periodic_v ? (std::abs(dv - turns_v * 2.0 * M_PI) > kParamTol || std::abs(turns_v) > 1.0)
                     : std::abs(dv) > std::max(kParamTol, tol))
        return false;
    }
    if (!BoundaryMeets(site, carried, maps, inner_edges_of(carried), surf[r])) return false;
  }
  return true;
}

// The edges at each vertex of the shape, each edge once: the edges of its faces (the keys of
// `edge_faces`) and any edge that lies in no face. Each edge is taken once, not once in every face
// that uses it.
TopTools_IndexedDataMapOfShapeListOfShape EdgesAtVertices(const TopoDS_Shape& shape,
                                                          const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces) {
  TopTools_IndexedDataMapOfShapeListOfShape out;
  auto add = [&](const TopoDS_Shape& edge) {
    for (TopExp_Explorer v(edge, TopAbs_VERTEX); v.More(); v.Next()) {
      TopTools_ListOfShape& edges = out.ChangeFromIndex(out.Add(v.Current(), TopTools_ListOfShape()));
      bool known = false;
      for (TopTools_ListOfShape::Iterator it(edges); it.More() && !known; it.Next()) known = it.Value().IsSame(edge);
      if (!known) edges.Append(edge);
    }
  };
  for (int i = 1; i <= edge_faces.Extent(); ++i) add(edge_faces.FindKey(i));
  for (TopExp_Explorer ex(shape, TopAbs_EDGE, TopAbs_FACE); ex.More(); ex.Next()) add(ex.Current());
  return out;
}

// The occurrence of the edge in the face (the edge as the face uses it), null when the face has none.
TopoDS_Edge EdgeInFace(const TopoDS_Shape& face, const TopoDS_Shape& edge) {
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next())
    if (ex.Current().IsSame(edge)) return TopoDS::Edge(ex.Current());
  return TopoDS_Edge();
}

// Whether `copy` is `kept` again: the same curve over the same range (to rounding) and no looser,
// its ends at the same points with no looser vertices, and for each face of the result that uses the
// copy, the kept edge has a curve in that face's parameter plane (stored, or found on a plane) and is
// a seam there exactly when the copy is.
bool SameKeptEdge(const TopoDS_Edge& kept, const TopoDS_Edge& copy, const TopTools_ListOfShape* faces) {
  // The unifier's shape fixing may move a copy's range by rounding (it makes the copy same-parameter).
  constexpr double kParamSlack = 1e-9;
  TopLoc_Location lk, lc;
  double fk = 0, lk_end = 0, fc = 0, lc_end = 0;
  const opencascade::handle<Geom_Curve> ck = BRep_Tool::Curve(kept, lk, fk, lk_end);
  const opencascade::handle<Geom_Curve> cc = BRep_Tool::Curve(copy, lc, fc, lc_end);
  if (ck.IsNull() || ck != cc || !(lk == lc) || std::abs(fk - fc) > kParamSlack ||
      std::abs(lk_end - lc_end) > kParamSlack)
    return false;
  if (BRep_Tool::Tolerance(copy) > BRep_Tool::Tolerance(kept)) return false;
  const TopoDS_Edge kf = TopoDS::Edge(kept.Oriented(TopAbs_FORWARD)), cf = TopoDS::Edge(copy.Oriented(TopAbs_FORWARD));
  const TopoDS_Vertex ends[2][2] = {{TopExp::FirstVertex(kf), TopExp::FirstVertex(cf)},
                                    {TopExp::LastVertex(kf), TopExp::LastVertex(cf)}};
  for (const auto& end : ends) {
    if (end[0].IsNull() || end[1].IsNull()) return false;
    if (end[0].IsSame(end[1])) continue;
    if (BRep_Tool::Pnt(end[0]).Distance(BRep_Tool::Pnt(end[1])) > 0.0 ||
        BRep_Tool::Tolerance(end[1]) > BRep_Tool::Tolerance(end[0]))
      return false;
  }
  if (!faces) return false;
  for (TopTools_ListOfShape::Iterator it(*faces); it.More(); it.Next()) {
    const TopoDS_Face& f = TopoDS::Face(it.Value());
    const TopoDS_Edge used = EdgeInFace(f, copy);
    if (used.IsNull()) return false;
    const TopoDS_Edge as_used = TopoDS::Edge(kept.Oriented(used.Orientation()));
    Standard_Boolean stored = Standard_False;
    double first = 0, last = 0;
    if (BRep_Tool::CurveOnSurface(as_used, f, first, last, &stored).IsNull()) return false;
    if (!stored && opencascade::handle<Geom_Plane>::DownCast(PlainSurface(f)).IsNull()) return false;
    if (BRep_Tool::IsClosed(kept, f) != BRep_Tool::IsClosed(copy, f)) return false;
  }
  return true;
}

// OCCT's unifier, told to keep the edges and vertices a site shares with the rest of the body, may
// still hand some of them back as copies: its shape fixing works on copies of the vertices of the
// merged faces' boundaries, and an edge whose vertex was copied is copied with it, at the same points
// and on the same curve. The rest of the body still uses the originals, so the copies would tear the
// body apart there. Each such copy in `result` is put back to its original; `history` (the
// unifier's) becomes the history of the result so mended. False when some kept edge is neither in
// the result nor such a copy of itself: the site cannot be merged.
bool RestoreKeptEdges(const TopTools_MapOfShape& keep, TopoDS_Shape& result,
                      opencascade::handle<BRepTools_History>& history) {
  TopTools_IndexedDataMapOfShapeListOfShape result_edges;
  TopExp::MapShapesAndAncestors(result, TopAbs_EDGE, TopAbs_FACE, result_edges);
  opencascade::handle<BRepTools_ReShape> restore = new BRepTools_ReShape;
  bool any = false;
  for (TopTools_MapOfShape::Iterator it(keep); it.More(); it.Next()) {
    if (it.Value().ShapeType() != TopAbs_EDGE || result_edges.Contains(it.Value())) continue;
    const TopTools_ListOfShape& made = history->Modified(it.Value());
    if (made.Extent() != 1 || made.First().ShapeType() != TopAbs_EDGE) return false;
    const TopoDS_Edge kept = TopoDS::Edge(it.Value()), copy = TopoDS::Edge(made.First());
    if (!SameKeptEdge(kept, copy, result_edges.Seek(copy))) return false;
    const TopoDS_Edge kf = TopoDS::Edge(kept.Oriented(TopAbs_FORWARD)), cf = TopoDS::Edge(copy.Oriented(TopAbs_FORWARD));
    const std::pair<TopoDS_Vertex, TopoDS_Vertex> ends[2] = {{TopExp::FirstVertex(kf), TopExp::FirstVertex(cf)},
                                                             {TopExp::LastVertex(kf), TopExp::LastVertex(cf)}};
    for (const auto& [original, copied] : ends) {
      if (original.IsSame(copied)) continue;
      const TopoDS_Shape forward = copied.Oriented(TopAbs_FORWARD);
      if (restore->IsRecorded(forward)) {
        if (!restore->Value(forward).IsSame(original)) return false;  // one copy of two vertices
        continue;
      }
      restore->Replace(forward, original.Oriented(TopAbs_FORWARD));
    }
    restore->Replace(cf, kf);
    any = true;
  }
  if (!any) return true;
  result = restore->Apply(result);
  opencascade::handle<BRepTools_History> mended = new BRepTools_History;
  mended->Merge(history);
  mended->Merge(restore->History());
  history = mended;
  return true;
}

}  // namespace

bool NothingToJoin(const TopoDS_Face& face, const TopTools_MapOfShape& keep) {
  // Corners whose sides turn by less than this are left to the unifier (its own angular tolerance is
  // far smaller).
  constexpr double kCornerAngle = 1e-4;
  if (opencascade::handle<Geom_Plane>::DownCast(PlainSurface(face)).IsNull()) return false;
  // The direction of an edge on a line of its own (none for any other edge).
  auto straight = [](const TopoDS_Shape& edge, gp_Dir& along) {
    TopLoc_Location loc;
    double first = 0, last = 0;
    opencascade::handle<Geom_Curve> c = BRep_Tool::Curve(TopoDS::Edge(edge), loc, first, last);
    if (auto trimmed = opencascade::handle<Geom_TrimmedCurve>::DownCast(c)) c = trimmed->BasisCurve();
    const auto line = opencascade::handle<Geom_Line>::DownCast(c);
    if (line.IsNull()) return false;
    along = line->Lin().Direction().Transformed(loc.Transformation());
    return true;
  };
  // Every edge the unifier may join is straight and used once.
  TopTools_MapOfShape seen;
  gp_Dir along;
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopAbs_Orientation o = ex.Current().Orientation();
    if ((o != TopAbs_FORWARD && o != TopAbs_REVERSED) || !seen.Add(ex.Current())) return false;
    if (!keep.Contains(ex.Current()) && !straight(ex.Current(), along)) return false;
  }
  TopTools_IndexedDataMapOfShapeListOfShape vertex_edges;
  TopExp::MapShapesAndUniqueAncestors(face, TopAbs_VERTEX, TopAbs_EDGE, vertex_edges);
  for (int i = 1; i <= vertex_edges.Extent(); ++i) {
    if (keep.Contains(vertex_edges.FindKey(i))) continue;
    const TopTools_ListOfShape& edges = vertex_edges(i);
    gp_Dir first, second;
    if (edges.Extent() != 2 || !straight(edges.First(), first) || !straight(edges.Last(), second) ||
        first.IsParallel(second, kCornerAngle))
      return false;
  }
  return true;
}

bool MayShareSurface(const TopoDS_Shape& a, const TopoDS_Shape& b, double tolerance) {
  if (a.ShapeType() != TopAbs_FACE || b.ShapeType() != TopAbs_FACE) return false;
  PlaneOfFace planes(tolerance);
  return MayShare(TopoDS::Face(a), TopoDS::Face(b), tolerance, planes);
}

namespace {

// The merge itself, site by site, asking the budget through `range` between sites; the unifier's
// history goes into `history` (created when null).
RedundantMerge MergeSites(const TopoDS_Shape& shape, const TopTools_MapOfShape* around,
                          Handle(BRepTools_History)& history, const Message_ProgressRange& range) {
  RedundantMerge out;
  out.shape = shape;
  const double tol = MergeTolerance();
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edge_faces);
  const TopTools_IndexedDataMapOfShapeListOfShape vertex_edges = EdgesAtVertices(shape, edge_faces);
  auto taking_part = [&](const TopoDS_Shape& f) { return !around || around->Contains(f); };

  // Sites: faces joined across edges that may be redundant, and across vertices that may be.
  const int n = faces.Extent();
  std::vector<int> parent(static_cast<size_t>(n) + 1);
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<char> candidate(static_cast<size_t>(n) + 1, 0);
  auto find = [&](int a) {
    while (parent[static_cast<size_t>(a)] != a) a = parent[static_cast<size_t>(a)] = parent[static_cast<size_t>(parent[static_cast<size_t>(a)])];
    return a;
  };
  auto unite = [&](int a, int b) {
    candidate[static_cast<size_t>(a)] = candidate[static_cast<size_t>(b)] = 1;
    parent[static_cast<size_t>(find(a))] = find(b);
  };
  // The two faces of an edge, when it has exactly two distinct ones, both taking part.
  auto two_faces = [&](const TopoDS_Shape& edge, int& fa, int& fb) {
    const TopTools_ListOfShape* fl = edge_faces.Seek(edge);
    if (!fl || fl->Extent() != 2) return false;
    const TopoDS_Shape& a = fl->First();
    const TopoDS_Shape& b = fl->Last();
    if (a.IsSame(b) || !taking_part(a) || !taking_part(b)) return false;
    fa = faces.FindIndex(a);
    fb = faces.FindIndex(b);
    return fa > 0 && fb > 0;
  };
  PlaneOfFace planes(tol);
  for (int i = 1; i <= edge_faces.Extent(); ++i) {
    if (BRep_Tool::Degenerated(TopoDS::Edge(edge_faces.FindKey(i)))) continue;
    int fa = 0, fb = 0;
    if (!two_faces(edge_faces.FindKey(i), fa, fb)) continue;
    if (MayShare(TopoDS::Face(faces(fa)), TopoDS::Face(faces(fb)), tol, planes)) unite(fa, fb);
  }
  // A vertex where just two edges meet, both between the same faces (one face on a sheet's
  // boundary), may join the edges.
  auto faces_of = [&](const TopoDS_Shape& edge, std::vector<int>& out) {
    out.clear();
    const TopTools_ListOfShape* fl = edge_faces.Seek(edge);
    if (!fl || fl->IsEmpty() || BRep_Tool::Degenerated(TopoDS::Edge(edge))) return false;
    for (TopTools_ListOfShape::Iterator it(*fl); it.More(); it.Next()) {
      const int k = faces.FindIndex(it.Value());
      if (k <= 0 || !taking_part(it.Value())) return false;
      if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
    }
    std::sort(out.begin(), out.end());
    return true;
  };
  std::vector<int> first, second;
  for (int i = 1; i <= vertex_edges.Extent(); ++i) {
    const TopTools_ListOfShape& el = vertex_edges(i);
    if (el.Extent() != 2) continue;
    if (!faces_of(el.First(), first) || !faces_of(el.Last(), second) || first != second) continue;
    for (int k : first) unite(first.front(), k);
  }
  std::vector<std::vector<int>> sites;
  {
    std::unordered_map<int, size_t> index;
    for (int i = 1; i <= n; ++i) {
      if (!candidate[static_cast<size_t>(i)]) continue;
      const int r = find(i);
      auto [it, fresh] = index.try_emplace(r, sites.size());
      if (fresh) sites.emplace_back();
      sites[it->second].push_back(i);
    }
  }
  if (sites.empty()) return out;

  opencascade::handle<BRepTools_ReShape> reshape = new BRepTools_ReShape;
  bool changed = false;
  std::unordered_map<const void*, int> surface_uses;  // faces on each surface record, counted once needed
  for (const std::vector<int>& site : sites) {
    if (range.UserBreak()) {
      out.stopped = true;
      break;
    }
    {
      std::vector<TopoDS_Face> site_faces;
      for (int i : site) site_faces.push_back(TopoDS::Face(faces(i)));
      if (surface_uses.empty())
        for (int i = 1; i <= n; ++i) ++surface_uses[BRep_Tool::Surface(TopoDS::Face(faces(i))).get()];
      AlignPeriods(site_faces, surface_uses);
      if (!UnifierCanFinish(site_faces, edge_faces)) {
        ++out.refused;
        continue;
      }
    }
    TopTools_MapOfShape in_site;
    TopoDS_Compound part;
    BRep_Builder bb;
    bb.MakeCompound(part);
    for (int i : site) {
      in_site.Add(faces(i));
      bb.Add(part, faces(i));
    }
    // What the site shares with the rest of the body stays as it is.
    TopTools_MapOfShape keep;
    for (int i : site)
      for (TopExp_Explorer ex(faces(i), TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopTools_ListOfShape* fl = edge_faces.Seek(ex.Current());
        bool shared = !fl;
        if (fl)
          for (TopTools_ListOfShape::Iterator it(*fl); it.More() && !shared; it.Next())
            shared = !in_site.Contains(it.Value());
        if (!shared) continue;
        keep.Add(ex.Current());
        for (TopExp_Explorer v(ex.Current(), TopAbs_VERTEX); v.More(); v.Next()) keep.Add(v.Current());
      }
    // A site of one face has no faces to merge; the unifier would hand it back as it was.
    if (site.size() == 1 && NothingToJoin(TopoDS::Face(faces(site.front())), keep)) continue;
    ++out.sites;
    try {
      ShapeUpgrade_UnifySameDomain unify(part, true, true, false);
      unify.SetLinearTolerance(tol);
      unify.AllowInternalEdges(false);
      unify.KeepShapes(keep);
      unify.Build();
      Handle(BRepTools_History) h = unify.History();
      if (h.IsNull() || (!h->HasModified() && !h->HasRemoved() && !h->HasGenerated())) continue;
      TopoDS_Shape result = unify.Shape();
      if (!RestoreKeptEdges(keep, result, h)) continue;
      // The faces of the result as they lie in it (their orientation in the shell).
      TopTools_IndexedMapOfShape made;
      TopExp::MapShapes(result, TopAbs_FACE, made);
      std::unordered_map<const void*, TopoDS_Shape> placed;
      for (TopExp_Explorer ex(result, TopAbs_FACE); ex.More(); ex.Next())
        placed.try_emplace(ex.Current().TShape().get(), ex.Current());
      // Nothing the site shares with the rest may have changed.
      TopTools_IndexedMapOfShape result_edges;
      TopExp::MapShapes(result, TopAbs_EDGE, result_edges);
      bool sound = true;
      for (TopTools_MapOfShape::Iterator it(keep); it.More() && sound; it.Next())
        if (it.Value().ShapeType() == TopAbs_EDGE) sound = result_edges.Contains(it.Value());
      if (!sound) continue;
      // Each face that changed goes to the face it became, as that face lies in the result; faces
      // merged into one face already placed, and faces the unifier removed, go.
      std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>> swaps;
      TopTools_MapOfShape used;
      for (int i : site) {
        const TopoDS_Shape& f = faces(i);
        if (made.Contains(f)) continue;  // unchanged
        TopoDS_Shape to;
        for (TopTools_ListOfShape::Iterator it(h->Modified(f)); it.More() && to.IsNull(); it.Next()) {
          auto p = placed.find(it.Value().TShape().get());
          if (p != placed.end()) to = p->second;
        }
        if (to.IsNull() && !h->IsRemoved(f)) {
          sound = false;  // a face that went nowhere the history says
          break;
        }
        swaps.emplace_back(f, to.IsNull() || !used.Add(to) ? TopoDS_Shape() : to);
      }
      if (!sound || swaps.empty()) continue;
      for (const auto& [from, to] : swaps) {
        if (to.IsNull())
          reshape->Remove(from);
        else
          reshape->Replace(from, to);
      }
      if (history.IsNull())
        history = new BRepTools_History;
      history->Merge(h);
      ++out.merged;
      changed = true;
    } catch (const Standard_Failure&) {
      continue;
    }
  }
  if (changed) out.shape = reshape->Apply(shape);
  return out;
}

}  // namespace

RedundantMerge MergeRedundantAround(const TopoDS_Shape& shape, const TopTools_MapOfShape* around,
                                    Handle(BRepTools_History)& history, OperationBudget& budget) {
  // The unifier takes no progress range and may run on inside one site: the merge runs as a guarded
  // call on the caller's shape, with a copy of `around` and a history of its own. Given up, it counts
  // as stopped, the shape as it was; every caller then fails and lets go of the shape, which the
  // unifier may still be reading.
  struct Run {
    TopoDS_Shape shape;
    std::unique_ptr<TopTools_MapOfShape> around;
    Handle(BRepTools_History) history;
    RedundantMerge out;
  };
  auto run = std::make_shared<Run>();
  run->shape = shape;
  if (around) run->around = std::make_unique<TopTools_MapOfShape>(*around);
  const GuardedEnd end = RunGuarded(budget, "merging redundant topology", [run](const Message_ProgressRange& range) {
    run->out = MergeSites(run->shape, run->around.get(), run->history, range);
  });
  if (end != GuardedEnd::kFinished) {
    RedundantMerge stopped;
    stopped.shape = shape;
    stopped.stopped = true;
    return stopped;
  }
  if (!run->history.IsNull()) {
    if (history.IsNull())
      history = run->history;
    else
      history->Merge(run->history);
  }
  return run->out;
}

}  // namespace kivu::pk::ops
