// The edges of a body converted into an OCCT shape: each store edge's curve made in OCCT (exactly, or
// interpolated where OCCT has no such curve), split where seams end inside it, and the uses of a
// loop's fins as edges in the face's own sense.
#include "pk/bridge/ToShapeSteps.h"

#include <algorithm>

#include <GeomAPI_Interpolate.hxx>
#include <ShapeAnalysis_Curve.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

template <class T>
using Handle = opencascade::handle<T>;

namespace kivu::pk::bridge::to_shape {

namespace {

// Curves OCCT holds exactly: lines, conics, B-curves and trimmed curves of them.
bool ExactInOcct(const geom::Curve& c) {
  switch (c.Kind()) {
    case geom::CurveKind::Line:
    case geom::CurveKind::Circle:
    case geom::CurveKind::Ellipse:
    case geom::CurveKind::BCurve:
      return true;
    case geom::CurveKind::Trimmed: {
      const auto& basis = static_cast<const geom::TrimmedCurve&>(c).Data().basis_curve;
      return basis && ExactInOcct(*basis);
    }
    default:
      return false;
  }
}

// A B-spline through points of a curve use, at the curve's own parameters.
Handle(Geom_Curve) Interpolate(const geom::CurveUse& use) {
  const int n = 40;
  Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, n + 1);
  Handle(TColStd_HArray1OfReal) ts = new TColStd_HArray1OfReal(1, n + 1);
  for (int i = 0; i <= n; ++i) {
    const double t = use.interval.low + use.interval.Length() * i / n;
    Vec3 q[1];
    if (!use.geom->Eval(t, 0, q)) return nullptr;
    pts->SetValue(i + 1, Pnt(q[0]));
    ts->SetValue(i + 1, t);
  }
  GeomAPI_Interpolate fit(pts, ts, false, 1e-9);
  fit.Perform();
  if (!fit.IsDone()) return nullptr;
  return Handle(Geom_Curve)(fit.Curve());
}

}  // namespace

TopoDS_Vertex Exporter::VertexAt(const gp_Pnt& p, double tol) {
  TopoDS_Vertex v;
  bb_.MakeVertex(v, p, tol);
  extra_vertices_.push_back(v);
  return v;
}

Status Exporter::BuildEdges() {
  const store::Body* b = s_.Get<store::Body>(map_->body);
  vertices_.reserve(b->vertices.size());
  segments_.reserve(b->edges.size());
  // Per edge: split parameters, and the vertices and parameters of its segments' ends.
  std::vector<double> cuts, ts;
  std::vector<TopoDS_Vertex> vs;
  for (Tag vt : b->vertices) {
    const store::Vertex* v = s_.Get<store::Vertex>(vt);
    const store::PointEnt* p = v ? s_.Get<store::PointEnt>(v->point) : nullptr;
    if (!p || !p->geom) return Status::Error(PK_ERROR_missing_geom, "a vertex has no point");
    TopoDS_Vertex ov;
    bb_.MakeVertex(ov, Pnt(p->geom->Pvec()), std::max(v->tolerance, kOcctTolerance));
    vertices_[vt] = ov;
    map_->shapes[vt] = ov;
    map_->tags.Bind(ov, vt);
  }
  for (Tag et : b->edges) {
    const store::Edge* e = s_.Get<store::Edge>(et);
    if (!e) continue;
    if (!e->curve && e->start && e->start == e->end) {
      const store::TagList fins = store::EdgeFins(s_, et);
      bool fin_curve = false;
      for (Tag f : fins)
        if (const store::Fin* fr = s_.Get<store::Fin>(f); fr && fr->curve) fin_curve = true;
      if (!fin_curve) continue;  // an apex edge: made with its face
    }
    Handle(Geom_Curve) curve;
    geom::CurveUse use;
    geom::OcctParamMap cmap;
    if (e->curve) {
      const store::CurveEnt* ce = s_.Get<store::CurveEnt>(e->curve);
      if (!ce || !ce->geom) return Status::Error(PK_ERROR_missing_geom, "an edge has no curve");
      if (!geom::EdgeCurveUse(s_, *e, use))
        return Status::Error(PK_ERROR_bad_geometry, "the part of its curve an edge uses cannot be found");
      if (ExactInOcct(*ce->geom)) {
        const geom::OcctCurveCache& cc = geom::OcctCurve(*ce->geom);
        if (cc.curve.IsNull()) return Status::Error(PK_ERROR_bad_geometry, "an edge's curve cannot be given to OCCT");
        curve = cc.curve;
        cmap = cc.map;
      } else {
        // Intersection and SP-curves: a curve through the part the edge uses, at the record's parameters.
        curve = Interpolate(use);
        if (curve.IsNull()) return Status::Error(PK_ERROR_bad_geometry, "an edge's curve cannot be given to OCCT");
      }
      map_->geometry[curve.get()] = ShapeMap::GeomUse{e->curve, Handle(Standard_Transient)(curve), 1};
    } else {
      // A tolerant edge: a curve through points of its first fin's own curve (an SP-curve, normally),
      // at that curve's parameters; its p-curves are then projected like any other edge's.
      for (Tag f : store::EdgeFins(s_, et)) {
        const store::Fin* fr = s_.Get<store::Fin>(f);
        if (!fr || !fr->curve || !geom::FinCurveUse(s_, *fr, use)) continue;
        if (!fr->positive) use.along = !use.along;
        curve = Interpolate(use);
        if (!curve.IsNull()) break;
      }
      if (curve.IsNull()) return Status::Error(PK_ERROR_missing_geom, "an edge has no curve");
      // A curve of no record: an edge coming back on it unchanged stays tolerant.
      map_->geometry[curve.get()] = ShapeMap::GeomUse{0, Handle(Standard_Transient)(curve), 1};
    }
    double a = cmap.ToOcct(use.interval.low), c = cmap.ToOcct(use.interval.high);
    bool along = use.along;
    if (a > c) {
      std::swap(a, c);
      along = !along;
    }
    const bool ring = !e->start;
    // Split parameters inside the OCCT range, in increasing order.
    cuts.clear();
    const double period = curve->IsPeriodic() ? curve->Period() : 0.0;
    if (const auto wanted = splits_.find(et); wanted != splits_.end())
      for (const gp_Pnt& q : wanted->second) {
        gp_Pnt proj;
        double x = a;
        ShapeAnalysis_Curve().Project(curve, q, 1e-7, proj, x, a, c, false);
        if (period > 0) x = Wrap(x, a, period);
        cuts.push_back(x);
      }
    std::sort(cuts.begin(), cuts.end());
    const double eps = 1e-9 * std::max(1.0, c - a);
    if (ring && !cuts.empty() && period > 0) {
      // The ring's own vertex goes to the first cut. A ring on a closed curve that is not periodic
      // (a closed B-curve) cannot run past its ends: it keeps a vertex at them and is split at the cut.
      const double shift = cuts.front() - a;
      a += shift;
      c += shift;
      cuts.erase(cuts.begin());
    }
    cuts.erase(std::remove_if(cuts.begin(), cuts.end(), [&](double x) { return x <= a + eps || x >= c - eps; }),
               cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end(), [&](double x, double y) { return y - x <= eps; }), cuts.end());
    // Vertices at a, each cut, c (OCCT order).
    const double tol = std::max(e->tolerance, kOcctTolerance);
    vs.clear();
    ts.clear();
    TopoDS_Vertex va, vc;
    if (ring) {
      va = vc = VertexAt(curve->Value(a), tol);
    } else {
      va = vertices_[along ? e->start : e->end];
      vc = vertices_[along ? e->end : e->start];
    }
    vs.push_back(va);
    ts.push_back(a);
    for (double x : cuts) {
      vs.push_back(VertexAt(curve->Value(x), tol));
      ts.push_back(x);
    }
    vs.push_back(vc);
    ts.push_back(c);
    std::vector<Segment> segments;
    segments.reserve(vs.size() - 1);
    for (size_t i = 0; i + 1 < vs.size(); ++i) {
      TopoDS_Edge oe = CurveEdge(curve, ts[i], ts[i + 1], tol);
      bb_.Add(oe, vs[i].Oriented(TopAbs_FORWARD));
      bb_.Add(oe, vs[i + 1].Oriented(TopAbs_REVERSED));
      Made(oe, vs[i], vs[i + 1]);
      Segment p;
      p.edge = oe;
      p.start = curve->Value(ts[i]);
      p.end = curve->Value(ts[i + 1]);
      segments.push_back(p);
    }
    if (!along) {
      std::reverse(segments.begin(), segments.end());
      for (Segment& p : segments) {
        p.edge = TopoDS::Edge(p.edge.Reversed());
        std::swap(p.start, p.end);
      }
    }
    auto& list = map_->edges[et];
    for (const Segment& p : segments) {
      list.push_back(p.edge);
      map_->tags.Bind(p.edge, et);
    }
    segments_[et] = std::move(segments);
  }
  return Status{};
}

std::vector<Use> Exporter::LoopUses(const LoopPlan& lp) const {
  std::vector<Use> uses;
  uses.reserve(lp.fins.size());
  for (const FinUse& u : lp.fins) {
    auto it = segments_.find(u.edge);
    if (it == segments_.end()) continue;
    const std::vector<Segment>& ps = it->second;
    if (u.along) {
      for (const Segment& p : ps) uses.push_back({p.edge, p.start, p.end});
    } else {
      for (auto r = ps.rbegin(); r != ps.rend(); ++r)
        uses.push_back({TopoDS::Edge(r->edge.Reversed()), r->end, r->start});
    }
  }
  return uses;
}

}  // namespace kivu::pk::bridge::to_shape
