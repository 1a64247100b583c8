// Outlines of bodies seen along a direction. The bodies are meshed, their facets projected onto the plane
// of the outline and drawn into a fine grid; the boundary of the covered cells is traced into closed
// loops (outer boundaries anticlockwise about the direction, holes clockwise) and each loop simplified
// into straight lines within a cell's size.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepMesh_Classifier.hxx>
#include <BRepMesh_ConeRangeSplitter.hxx>
#include <BRepMesh_Context.hxx>
// The Delaunay mesher's template uses these two classes in its body, which its header only declares;
// clang checks that body where it is written, so both come first.
#include <BRepMesh_DataStructureOfDelaun.hxx>
#include <BRepMesh_Delaun.hxx>
#include <BRepMesh_CustomDelaunayBaseMeshAlgo.hxx>
#include <BRepMesh_DelabellaBaseMeshAlgo.hxx>
#include <BRepMesh_DelabellaMeshAlgoFactory.hxx>
#include <BRepMesh_DelaunayNodeInsertionMeshAlgo.hxx>
#include <BRepMesh_FaceDiscret.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <IMeshData_Edge.hxx>
#include <IMeshData_Face.hxx>
#include <IMeshData_PCurve.hxx>
#include <IMeshData_Wire.hxx>
#include <IMeshTools_MeshAlgoFactory.hxx>
#include <Bnd_Box.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Wire.hxx>

#include "pk/api/pk_sweep.h"
#include "pk/bridge/Bridge.h"
#include "pk/geometry/Numeric.h"
#include "pk/ops/Budget.h"
#include "pk/ops/OpsCommon.h"
#include "pk/ops/OutlineGrid.h"

namespace kivu::pk::ops {

namespace {

using namespace geom;
using outline::Grid;
using outline::P2;

constexpr int kCells = 1000;  // cells along the longer side of the outline's box

// Facets of one face from a grid over its parameters, for faces whose boundary is known in those
// parameters (every edge has a curve on the face). The grid's spacing keeps the surface within the
// chord deflection of the flat cells, as the mesher would; the face's boundary is the polygon of its
// edges' curves on the face, chords within the deflection, and a point of the parameters lies on the
// face when a line of constant v through it crosses that polygon an odd number of times on its left.
// Cells the boundary does not enter are wholly on the face or wholly off it; a cell on the face is
// drawn as two triangles. A cell the boundary enters is cut exactly along the boundary's chords (see
// Clipped) and its pieces drawn interpolated between the cell's projected corners. Every edge drawn
// between pieces lies on the straight line between two corners of a cell or on a chord shared by
// the pieces either side, so neighbouring pieces meet without cracks and the covered cells have no
// false holes.
class GridFaceter {
 public:
  enum class Result { kDone, kDeclined, kBudget };

  GridFaceter(double deflection, const std::function<P2(const gp_Pnt&)>& project, OperationBudget& budget)
      : defl_(deflection), project_(project), budget_(budget) {}

  Result Facet(const TopoDS_Face& face, std::vector<P2>& tri) {
    surf_ = std::make_unique<BRepAdaptor_Surface>(face, Standard_False);
    if (!Boundary(face)) return Result::kDeclined;
    if (budget_.Expired()) return Result::kBudget;
    if (!Spacing()) return Result::kDeclined;
    if (budget_.Expired()) return Result::kBudget;
    return Draw(tri) ? Result::kDone : Result::kBudget;
  }

 private:
  static constexpr int kMaxCells = 1 << 16;      // grid cells of one face, beyond which the mesher takes it
  static constexpr int kMaxEdgePoints = 1 << 14;  // points of one edge's polygon, likewise

  struct Seg {
    P2 a, b;  // in the face's parameters
  };

  gp_Pnt At(double u, double v) const { return surf_->Value(u, v); }

  // The polygon of one edge's curve on the face, from its start to its end as the face runs: chords
  // halved until each chord's middle is within a quarter of the deflection of the surface's point there.
  bool EdgePolygon(const TopoDS_Edge& edge, const TopoDS_Face& face, std::vector<P2>& ring) {
    double first = 0, last = 0;
    const opencascade::handle<Geom2d_Curve> c = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (c.IsNull() || !std::isfinite(first) || !std::isfinite(last) || !(last > first)) return false;
    const bool reversed = edge.Orientation() == TopAbs_REVERSED;
    std::vector<P2> pts;
    struct Piece {
      double t0, t1;
      gp_Pnt2d q0, q1;
      gp_Pnt p0, p1;
      int depth;
    };
    constexpr int kStart = 8, kDepth = 12;
    std::vector<Piece> stack;
    auto point = [&](double t, gp_Pnt2d& q, gp_Pnt& p) {
      q = c->Value(t);
      p = At(q.X(), q.Y());
    };
    // Pieces from the far end first so that the stack hands them out in order.
    gp_Pnt2d q1;
    gp_Pnt p1;
    point(last, q1, p1);
    for (int k = kStart; k > 0; --k) {
      const double t0 = first + (last - first) * (k - 1) / kStart, t1 = k == kStart ? last : first + (last - first) * k / kStart;
      gp_Pnt2d q0;
      gp_Pnt p0;
      point(t0, q0, p0);
      stack.push_back({t0, t1, q0, q1, p0, p1, 0});
      q1 = q0, p1 = p0;
    }
    pts.push_back({stack.back().q0.X(), stack.back().q0.Y()});
    while (!stack.empty()) {
      const Piece pc = stack.back();
      stack.pop_back();
      const double tm = 0.5 * (pc.t0 + pc.t1);
      gp_Pnt2d qm;
      gp_Pnt pm;
      point(tm, qm, pm);
      const gp_Pnt mid((pc.p0.XYZ() + pc.p1.XYZ()) * 0.5);
      if (pc.depth < kDepth && pm.Distance(mid) > 0.25 * defl_) {
        stack.push_back({tm, pc.t1, qm, pc.q1, pm, pc.p1, pc.depth + 1});
        stack.push_back({pc.t0, tm, pc.q0, qm, pc.p0, pm, pc.depth + 1});
        continue;
      }
      pts.push_back({pc.q1.X(), pc.q1.Y()});
      if (static_cast<int>(pts.size()) > kMaxEdgePoints) return false;
    }
    for (const P2& q : pts)
      if (!std::isfinite(q.u) || !std::isfinite(q.v)) return false;
    if (reversed) std::reverse(pts.begin(), pts.end());
    ring.insert(ring.end(), pts.begin(), pts.end());
    return true;
  }

  // The face's boundary as closed polygons in its parameters, and the box of their corners.
  bool Boundary(const TopoDS_Face& face) {
    segs_.clear();
    lo_ = {HUGE_VAL, HUGE_VAL}, hi_ = {-HUGE_VAL, -HUGE_VAL};
    std::vector<std::vector<P2>> rings;
    std::vector<std::vector<size_t>> starts;  // where each edge's polygon starts in its ring
    const TopoDS_Wire outer_wire = BRepTools::OuterWire(face);
    int outer = -1;
    P2 olo, ohi;  // the box of the outer wire's polygon
    for (TopExp_Explorer wx(face, TopAbs_WIRE); wx.More(); wx.Next()) {
      const TopoDS_Wire& wire = TopoDS::Wire(wx.Current());
      if (wire.IsSame(outer_wire)) outer = static_cast<int>(rings.size());
      int edges = 0, ordered = 0;
      for (TopExp_Explorer ex(wire, TopAbs_EDGE); ex.More(); ex.Next()) ++edges;
      std::vector<P2> ring;
      std::vector<size_t> at;
      for (BRepTools_WireExplorer ex(wire, face); ex.More(); ex.Next()) {
        ++ordered;
        at.push_back(ring.size());
        if (!EdgePolygon(ex.Current(), face, ring)) return false;
      }
      // Every edge in order once, or the polygon cannot be trusted to close.
      if (edges == 0 || ordered != edges) return false;
      P2 rlo{HUGE_VAL, HUGE_VAL}, rhi{-HUGE_VAL, -HUGE_VAL};
      for (const P2& q : ring) {
        rlo.u = std::min(rlo.u, q.u), rlo.v = std::min(rlo.v, q.v);
        rhi.u = std::max(rhi.u, q.u), rhi.v = std::max(rhi.v, q.v);
      }
      lo_.u = std::min(lo_.u, rlo.u), lo_.v = std::min(lo_.v, rlo.v);
      hi_.u = std::max(hi_.u, rhi.u), hi_.v = std::max(hi_.v, rhi.v);
      if (outer == static_cast<int>(rings.size())) olo = rlo, ohi = rhi;
      rings.push_back(std::move(ring));
      starts.push_back(std::move(at));
    }
    if (rings.empty() || !(hi_.u > lo_.u) || !(hi_.v > lo_.v)) return false;
    // The outer wire's polygon spans the box: an inner wire placed a period away from it on a
    // periodic surface would otherwise count as a separate piece of the face.
    if (outer < 0) return false;
    const double slack = 1e-9 * std::hypot(hi_.u - lo_.u, hi_.v - lo_.v);
    if (olo.u > lo_.u + slack || olo.v > lo_.v + slack || ohi.u < hi_.u - slack || ohi.v < hi_.v - slack) return false;
    // Consecutive edges meet within a hundredth of the box (the closing chords bridge what is left).
    const double gap = 0.01 * std::hypot(hi_.u - lo_.u, hi_.v - lo_.v);
    for (size_t r = 0; r < rings.size(); ++r) {
      const std::vector<P2>& ring = rings[r];
      for (size_t k = 0; k < starts[r].size(); ++k) {
        const size_t s0 = starts[r][k];
        const P2& end = ring[(s0 == 0 ? ring.size() : s0) - 1];
        if (std::hypot(ring[s0].u - end.u, ring[s0].v - end.v) > gap) return false;
      }
      for (size_t k = 0; k < ring.size(); ++k) segs_.push_back({ring[k], ring[(k + 1) % ring.size()]});
    }
    return true;
  }

  // A uniform grid over the box whose cells' chords, along both directions and across, are within
  // the deflection of the surface at their middles: the number of cells doubled along the direction
  // that is off until none is.
  bool Spacing() {
    nu_ = nv_ = 8;
    while (true) {
      if (budget_.Expired()) return false;
      du_ = (hi_.u - lo_.u) / nu_, dv_ = (hi_.v - lo_.v) / nv_;
      nodes_.assign(static_cast<size_t>(nu_ + 1) * (nv_ + 1), gp_Pnt());
      for (int j = 0; j <= nv_; ++j)
        for (int i = 0; i <= nu_; ++i) nodes_[Node(i, j)] = At(U(i), V(j));
      double off_u = 0, off_v = 0, off_c = 0;
      for (int j = 0; j <= nv_; ++j)
        for (int i = 0; i <= nu_; ++i) {
          const gp_XYZ& p = nodes_[Node(i, j)].XYZ();
          if (i < nu_)
            off_u = std::max(off_u, (At(U(i) + 0.5 * du_, V(j)).XYZ() - 0.5 * (p + nodes_[Node(i + 1, j)].XYZ())).Modulus());
          if (j < nv_)
            off_v = std::max(off_v, (At(U(i), V(j) + 0.5 * dv_).XYZ() - 0.5 * (p + nodes_[Node(i, j + 1)].XYZ())).Modulus());
          if (i < nu_ && j < nv_) {
            const gp_XYZ c = 0.25 * (p + nodes_[Node(i + 1, j)].XYZ() + nodes_[Node(i, j + 1)].XYZ() + nodes_[Node(i + 1, j + 1)].XYZ());
            off_c = std::max(off_c, (At(U(i) + 0.5 * du_, V(j) + 0.5 * dv_).XYZ() - c).Modulus());
          }
        }
      if (!std::isfinite(off_u) || !std::isfinite(off_v) || !std::isfinite(off_c)) return false;
      const bool more_u = off_u > defl_ || (off_c > defl_ && off_v <= defl_);
      const bool more_v = off_v > defl_ || (off_c > defl_ && off_u <= defl_);
      if (!more_u && !more_v) return true;
      if (static_cast<long>(nu_) * nv_ * ((more_u ? 2 : 1) * (more_v ? 2 : 1)) > kMaxCells) return false;
      if (more_u) nu_ *= 2;
      if (more_v) nv_ *= 2;
    }
  }

  size_t Node(int i, int j) const { return static_cast<size_t>(j) * (nu_ + 1) + i; }
  double U(int i) const { return i == nu_ ? hi_.u : lo_.u + i * du_; }
  double V(int j) const { return j == nv_ ? hi_.v : lo_.v + j * dv_; }
  int Column(double u) const { return std::clamp(static_cast<int>(std::floor((u - lo_.u) / du_)), 0, nu_ - 1); }
  int Row(double v) const { return std::clamp(static_cast<int>(std::floor((v - lo_.v) / dv_)), 0, nv_ - 1); }

  // Where the line of constant v crosses the boundary, in increasing u (an even number of them).
  static void Crossings(const std::vector<const Seg*>& segs, double v, std::vector<double>& out) {
    out.clear();
    for (const Seg* s : segs)
      if ((s->a.v > v) != (s->b.v > v)) out.push_back(s->a.u + (v - s->a.v) * (s->b.u - s->a.u) / (s->b.v - s->a.v));
    std::sort(out.begin(), out.end());
    if (out.size() % 2) out.pop_back();
  }

  bool Draw(std::vector<P2>& tri) {
    std::vector<P2> pr(nodes_.size());
    for (size_t k = 0; k < nodes_.size(); ++k) pr[k] = project_(nodes_[k]);
    // The cells the boundary enters (those its chords' boxes meet), and the chords met by each row.
    std::vector<unsigned char> touched(static_cast<size_t>(nu_) * nv_, 0);
    std::vector<std::vector<const Seg*>> by_row(nv_);
    std::vector<std::vector<const Seg*>> by_cell(static_cast<size_t>(nu_) * nv_);
    for (const Seg& s : segs_) {
      const int i0 = Column(std::min(s.a.u, s.b.u)), i1 = Column(std::max(s.a.u, s.b.u));
      const int j0 = Row(std::min(s.a.v, s.b.v)), j1 = Row(std::max(s.a.v, s.b.v));
      // A chord along a grid line enters no cell (the box's sides and the seams lie on them).
      const bool on_line = (s.a.v == s.b.v && s.a.v == V(s.a.v >= hi_.v ? nv_ : Row(s.a.v)) ) ||
                           (s.a.u == s.b.u && s.a.u == U(s.a.u >= hi_.u ? nu_ : Column(s.a.u)));
      for (int j = j0; j <= j1; ++j) {
        by_row[j].push_back(&s);
        if (on_line) continue;
        for (int i = i0; i <= i1; ++i) {
          touched[static_cast<size_t>(j) * nu_ + i] = 1;
          by_cell[static_cast<size_t>(j) * nu_ + i].push_back(&s);
        }
      }
    }
    auto quad = [&](const P2& a, const P2& b, const P2& c, const P2& d) {
      tri.push_back(a), tri.push_back(b), tri.push_back(c);
      tri.push_back(a), tri.push_back(c), tri.push_back(d);
    };
    std::vector<double> cross;
    for (int j = 0; j < nv_; ++j) {
      if (budget_.Expired()) return false;
      const double v0 = V(j), v1 = V(j + 1);
      // Cells the boundary does not enter: on the face when their middle is.
      Crossings(by_row[j], 0.5 * (v0 + v1), cross);
      size_t at = 0;
      bool any_touched = false;
      for (int i = 0; i < nu_; ++i) {
        if (touched[static_cast<size_t>(j) * nu_ + i]) {
          any_touched = true;
          continue;
        }
        const double um = U(i) + 0.5 * du_;
        while (at < cross.size() && cross[at] <= um) ++at;
        if (at % 2) quad(pr[Node(i, j)], pr[Node(i + 1, j)], pr[Node(i + 1, j + 1)], pr[Node(i, j + 1)]);
      }
      if (!any_touched) continue;
      for (int i = 0; i < nu_; ++i)
        if (touched[static_cast<size_t>(j) * nu_ + i]) Clipped(i, j, by_row[j], by_cell[static_cast<size_t>(j) * nu_ + i], pr, tri);
    }
    return true;
  }

  // The part of cell (i, j) on the face, exactly: the cell cut into slabs of constant v at the v of
  // every corner of the boundary in it and of every point where the boundary crosses its sides, so
  // that within a slab each chord runs from the slab's bottom to its top; the runs on the face
  // between chords (or the cell's sides) are trapezoids, drawn interpolated between the cell's
  // projected corners.
  void Clipped(int i, int j, const std::vector<const Seg*>& row, const std::vector<const Seg*>& here,
               const std::vector<P2>& pr, std::vector<P2>& tri) {
    const double ua = U(i), ub = U(i + 1), va = V(j), vb = V(j + 1);
    std::vector<double>& ev = events_;
    ev.assign({va, vb});
    for (const Seg* s : here) {
      for (const P2* q : {&s->a, &s->b})
        if (q->v > va && q->v < vb) ev.push_back(q->v);
      for (const double u : {ua, ub})
        if ((s->a.u > u) != (s->b.u > u)) {
          const double v = s->a.v + (u - s->a.u) * (s->b.v - s->a.v) / (s->b.u - s->a.u);
          if (v > va && v < vb) ev.push_back(v);
        }
    }
    std::sort(ev.begin(), ev.end());
    ev.erase(std::unique(ev.begin(), ev.end()), ev.end());
    const P2 &p00 = pr[Node(i, j)], &p10 = pr[Node(i + 1, j)], &p01 = pr[Node(i, j + 1)], &p11 = pr[Node(i + 1, j + 1)];
    auto map = [&](double u, double v) {
      const double s = std::clamp((u - ua) / (ub - ua), 0.0, 1.0), t = std::clamp((v - va) / (vb - va), 0.0, 1.0);
      const P2 l{p00.u + t * (p01.u - p00.u), p00.v + t * (p01.v - p00.v)};
      const P2 r{p10.u + t * (p11.u - p10.u), p10.v + t * (p11.v - p10.v)};
      return P2{l.u + s * (r.u - l.u), l.v + s * (r.v - l.v)};
    };
    auto u_at = [](const Seg* s, double v) {
      return s->b.v == s->a.v ? s->a.u : s->a.u + (v - s->a.v) * (s->b.u - s->a.u) / (s->b.v - s->a.v);
    };
    std::vector<std::pair<double, const Seg*>>& cross = cross_;
    for (size_t k = 0; k + 1 < ev.size(); ++k) {
      const double v0 = ev[k], v1 = ev[k + 1], vm = 0.5 * (v0 + v1);
      if (!(v1 > v0)) continue;
      cross.clear();
      for (const Seg* s : row)
        if ((s->a.v > vm) != (s->b.v > vm)) cross.push_back({u_at(s, vm), s});
      std::sort(cross.begin(), cross.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
      if (cross.size() % 2) cross.pop_back();
      for (size_t r = 0; r + 1 < cross.size(); r += 2) {
        if (cross[r + 1].first <= ua || cross[r].first >= ub) continue;
        const Seg* left = cross[r].first > ua ? cross[r].second : nullptr;
        const Seg* right = cross[r + 1].first < ub ? cross[r + 1].second : nullptr;
        const double l0 = left ? std::clamp(u_at(left, v0), ua, ub) : ua, l1 = left ? std::clamp(u_at(left, v1), ua, ub) : ua;
        const double r0 = right ? std::clamp(u_at(right, v0), ua, ub) : ub, r1 = right ? std::clamp(u_at(right, v1), ua, ub) : ub;
        const P2 a = map(l0, v0), b = map(r0, v0), c = map(r1, v1), d = map(l1, v1);
        tri.push_back(a), tri.push_back(b), tri.push_back(c);
        tri.push_back(a), tri.push_back(c), tri.push_back(d);
      }
    }
  }

  std::vector<double> events_;
  std::vector<std::pair<double, const Seg*>> cross_;

  double defl_;
  const std::function<P2(const gp_Pnt&)>& project_;
  OperationBudget& budget_;
  std::unique_ptr<BRepAdaptor_Surface> surf_;
  std::vector<Seg> segs_;
  P2 lo_, hi_;
  int nu_ = 0, nv_ = 0;
  double du_ = 0, dv_ = 0;
  std::vector<gp_Pnt> nodes_;
};

// Delabella's algorithm for cones, as its factory makes it (the surface's nodes registered before the
// base mesh is built), the nodes kept as OCCT's classifier would keep them but found by
// outline::WireClassifier, and without the last step of the mesh's making: that step readies the
// circles of the triangles for nodes inserted after the base mesh, and with the nodes registered
// before there are none, so the circles are dropped unread with the mesher that holds them. (The
// nodes are registered here, before the base mesh; the base algorithm would insert them after it, in
// the last step, which is left out.)
class ConeMeshAlgo : public BRepMesh_DelaunayNodeInsertionMeshAlgo<
                         BRepMesh_ConeRangeSplitter, BRepMesh_CustomDelaunayBaseMeshAlgo<BRepMesh_DelabellaBaseMeshAlgo>> {
 protected:
  Standard_Boolean initDataStructure() override {
    if (!BRepMesh_DelaunayNodeInsertionMeshAlgo::initDataStructure()) return Standard_False;
    const opencascade::handle<IMeshData::ListOfPnt2d> nodes = getRangeSplitter().GenerateSurfaceNodes(getParameters());
    if (nodes.IsNull() || nodes->IsEmpty()) return Standard_True;
    // The wires the meshing registers with its classifier, their points as it collects them.
    const IMeshData::IFaceHandle& face = getDFace();
    std::vector<std::vector<P2>> wires;
    for (int w = 0; w < face->WiresNb(); ++w) {
      const IMeshData::IWireHandle& wire = face->GetWire(w);
      if (wire->IsSet(IMeshData_SelfIntersectingWire) || (wire->IsSet(IMeshData_OpenWire) && w != 0)) continue;
      std::vector<P2>& pts = wires.emplace_back();
      for (int e = 0; e < wire->EdgesNb(); ++e) {
        const IMeshData::IPCurveHandle& pc = wire->GetEdge(e)->GetPCurve(face.get(), wire->GetEdgeOrientation(e));
        const int n = pc->ParametersNb();
        if (pc->IsForward()) {
          for (int k = 0; k < n - 1; ++k) pts.push_back({pc->GetPoint(k).X(), pc->GetPoint(k).Y()});
        } else {
          for (int k = n - 1; k > 0; --k) pts.push_back({pc->GetPoint(k).X(), pc->GetPoint(k).Y()});
        }
      }
    }
    const BRepMesh_ConeRangeSplitter& range = getRangeSplitter();
    outline::WireClassifier classifier(wires, {range.GetToleranceUV().first, range.GetToleranceUV().second},
                                       {range.GetRangeU().first, range.GetRangeV().first},
                                       {range.GetRangeU().second, range.GetRangeV().second});
    for (IMeshData::ListOfPnt2d::Iterator it(*nodes); it.More(); it.Next()) {
      const gp_Pnt2d& q = it.Value();
      if (classifier.In({q.X(), q.Y()}, *getClassifier()))
        registerNode(range.Point(q), q, BRepMesh_Free, Standard_False);
    }
    return Standard_True;
  }

  void postProcessMesh(BRepMesh_Delaun&, const Message_ProgressRange&) override {}
};

// Delabella's algorithms, cones' made as above.
class OutlineMeshAlgoFactory : public IMeshTools_MeshAlgoFactory {
 public:
  opencascade::handle<IMeshTools_MeshAlgo> GetAlgo(const GeomAbs_SurfaceType type,
                                                   const IMeshTools_Parameters& p) const override {
    if (type == GeomAbs_Cone) return new ConeMeshAlgo;
    return delabella_->GetAlgo(type, p);
  }

 private:
  const opencascade::handle<BRepMesh_DelabellaMeshAlgoFactory> delabella_ = new BRepMesh_DelabellaMeshAlgoFactory;
};

}  // namespace

// The mesher without its last step, which hands each edge its polygons on the faces' meshes and
// measures the deflection each mesh reached: the faces' nodes and triangles are final before it.
// Delabella's faces are meshed by the algorithms above.
void outline::MeshFaces(const TopoDS_Shape& shape, const IMeshTools_Parameters& p, const Message_ProgressRange& range) {
  BRepMesh_IncrementalMesh mesher;
  mesher.SetShape(shape);
  mesher.ChangeParameters() = p;
  const opencascade::handle<BRepMesh_Context> context = new BRepMesh_Context(p.MeshAlgo);
  if (p.MeshAlgo == IMeshTools_MeshAlgoType_Delabella)
    context->SetFaceDiscret(new BRepMesh_FaceDiscret(new OutlineMeshAlgoFactory));
  context->SetPostProcessor(opencascade::handle<IMeshTools_ModelAlgo>());
  mesher.Perform(context, range);
}

outline::WireClassifier::WireClassifier(const std::vector<std::vector<P2>>& wires, const P2& tol, const P2& lo,
                                        const P2& hi)
    : tol_(tol), lo_(lo), hi_(hi) {
  const double du = hi.u - lo.u, dv = hi.v - lo.v;
  usable_ = du > 1e-10 && dv > 1e-10 && tol.u > 1e-12 * (std::fabs(lo.u) + std::fabs(hi.u)) &&
            tol.v > 1e-12 * (std::fabs(lo.v) + std::fabs(hi.v)) && std::isfinite(du) && std::isfinite(dv);
  if (!usable_) return;
  for (const std::vector<P2>& pts : wires) {
    if (pts.size() < 2) continue;
    if (wires_ == 64) {
      usable_ = false;
      return;
    }
    for (size_t k = 0; k < pts.size(); ++k) segs_.push_back({pts[k], pts[(k + 1) % pts.size()], wires_});
    ++wires_;
  }
  // The chords by bands of v: each in every band its v range, widened by the reach, meets.
  double vlo = HUGE_VAL, vhi = -HUGE_VAL;
  for (const Seg& sg : segs_) {
    vlo = std::min({vlo, sg.a.v, sg.b.v}), vhi = std::max({vhi, sg.a.v, sg.b.v});
    if (!std::isfinite(sg.a.u) || !std::isfinite(sg.a.v)) usable_ = false;
  }
  if (!usable_ || segs_.empty()) return;
  const double reach = kReach * tol_.v;
  v0_ = vlo - reach;
  bands_ = static_cast<int>(std::clamp<size_t>(segs_.size() / 4, 1, 1024));
  bh_ = (vhi + reach - v0_) / bands_;
  if (!(bh_ > 0)) {
    usable_ = false;
    return;
  }
  start_.assign(bands_ + 1, 0);
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<int> at(start_.begin(), start_.end() - 1);
    for (int k = 0; k < static_cast<int>(segs_.size()); ++k) {
      const Seg& sg = segs_[k];
      const int b0 = Band(std::min(sg.a.v, sg.b.v) - reach), b1 = Band(std::max(sg.a.v, sg.b.v) + reach);
      for (int b = b0; b <= b1; ++b) {
        if (pass == 0) {
          ++start_[b + 1];
        } else {
          in_band_[at[b]++] = k;
        }
      }
    }
    if (pass == 0) {
      for (int b = 0; b < bands_; ++b) start_[b + 1] += start_[b];
      in_band_.resize(start_[bands_]);
    }
  }
}

bool outline::WireClassifier::In(const P2& p, const BRepMesh_Classifier& exact) {
  uint64_t parity = 0;
  if (!Far(p, parity)) return exact.Perform(gp_Pnt2d(p.u, p.v)) == TopAbs_IN;
  for (const auto& [bits, in] : answers_)
    if (bits == parity) return in;
  const bool in = exact.Perform(gp_Pnt2d(p.u, p.v)) == TopAbs_IN;
  answers_.push_back({parity, in});
  return in;
}

bool outline::WireClassifier::Far(const P2& p, uint64_t& parity) const {
  if (!usable_) return false;
  const double u = p.u, v = p.v, tu = tol_.u, tv = tol_.v;
  if (!(u > lo_.u + kReach * tu && u < hi_.u - kReach * tu && v > lo_.v + kReach * tv && v < hi_.v - kReach * tv))
    return false;
  const double reach2 = kReach * kReach;
  const int b = Band(v);
  for (int k = start_[b]; k < start_[b + 1]; ++k) {
    const Seg& sg = segs_[in_band_[k]];
    // The chord in units of the tolerances, from the point.
    const double ax = (sg.a.u - u) / tu, ay = (sg.a.v - v) / tv, bx = (sg.b.u - u) / tu, by = (sg.b.v - v) / tv;
    const double ex = bx - ax, ey = by - ay, len2 = ex * ex + ey * ey;
    const double t = len2 > 0 ? std::clamp(-(ax * ex + ay * ey) / len2, 0.0, 1.0) : 0.0;
    const double cx = ax + t * ex, cy = ay + t * ey;
    if (!(cx * cx + cy * cy > reach2)) return false;
    if ((sg.a.v > v) != (sg.b.v > v) && sg.a.u + (v - sg.a.v) * (sg.b.u - sg.a.u) / (sg.b.v - sg.a.v) > u)
      parity ^= uint64_t{1} << sg.wire;
  }
  return true;
}

namespace {

// The projected facets of the bodies.
PK_ERROR_code_t ProjectedFacets(const char* fn, int n, const PK_BODY_t bodies[], const PK_TRANSF_t transfs[],
                                const Vec3& origin, const Vec3& e1, const Vec3& e2, std::vector<P2>& tri) {
  store::Session& s = store::TheSession();
  std::vector<P2> nodes;
  for (int i = 0; i < n; ++i) {
    PK_ERROR_code_t err = 0;
    const store::Body* b = Lookup<store::Body>(fn, bodies[i], &err, 2);
    if (!b) return err;
    geom::Transform tf;
    if (!TransformOf(transfs ? transfs[i] : 0, tf)) return Fail(fn, PK_ERROR_wrong_entity, transfs[i], "not a transform", 3);
    if (b->faces.empty()) continue;
    bridge::ShapeMap map;
    const bridge::Status st = bridge::BodyToShape(s, bodies[i], map);
    if (!st.ok()) return Fail(fn, st.code, bodies[i], st.message.c_str(), 2);
    try {
      // Chords within a two-thousandth of the body's size: finer than the outline's grid.
      Bnd_Box box;
      BRepBndLib::Add(map.shape, box);
      const double size = box.IsVoid() ? 1.0 : std::sqrt(box.SquareExtent());
      IMeshTools_Parameters p;
      p.Deflection = std::max(size / 2000.0, 1e-7);
      p.Angle = 0.2;
      p.Relative = Standard_False;
      p.InParallel = Standard_False;
      // Delabella's Delaunay triangulation of each face's domain: the same facets' coverage for far
      // less work than the default algorithm's node insertion.
      p.MeshAlgo = IMeshTools_MeshAlgoType_Delabella;
      OperationBudget budget("outline faceting");
      const std::function<P2(const gp_Pnt&)> project = [&](const gp_Pnt& pt) {
        const Vec3 q = tf.Apply(Vec3{pt.X(), pt.Y(), pt.Z()});
        return P2{Dot(q - origin, e1), Dot(q - origin, e2)};
      };
      // Faces curved both ways (spheres, tori) and free-form faces, whose meshing is the costly part,
      // are faceted on a grid over their parameters; planes, cylinders and cones, which the mesher
      // facets cheaply along their straight lines, and faces the grid declines are left to the
      // mesher. (A B-surface straight one way is no cheaper to mesh: the mesher's deflection control
      // refines a free-form face's mesh point by point, most of the outline's cost.)
      std::vector<TopoDS_Face> meshed;
      GridFaceter grid(p.Deflection, project, budget);
      for (TopExp_Explorer ex(map.shape, TopAbs_FACE); ex.More(); ex.Next()) {
        const TopoDS_Face& face = TopoDS::Face(ex.Current());
        const size_t mark = tri.size();
        const BRepAdaptor_Surface surface(face, Standard_False);
        const GeomAbs_SurfaceType type = surface.GetType();
        const bool ruled = type == GeomAbs_Plane || type == GeomAbs_Cylinder || type == GeomAbs_Cone;
        const GridFaceter::Result r = ruled
                                          ? GridFaceter::Result::kDeclined
                                          : grid.Facet(face, tri);
        if (r == GridFaceter::Result::kBudget) return Fail(fn, PK_ERROR_operation_failed, bodies[i], kBudgetSpentMessage, 2);
        if (r == GridFaceter::Result::kDeclined) {
          tri.resize(mark);
          meshed.push_back(face);
        }
      }
      if (meshed.empty()) continue;
      outline::MeshFaces(map.shape, p, budget.Range());
      if (budget.Fired()) return Fail(fn, PK_ERROR_operation_failed, bodies[i], kBudgetSpentMessage, 2);
      for (const TopoDS_Face& face : meshed) {
        TopLoc_Location loc;
        const opencascade::handle<Poly_Triangulation> t = BRep_Tool::Triangulation(face, loc);
        if (t.IsNull()) return Fail(fn, PK_ERROR_operation_failed, bodies[i], "a face cannot be meshed");
        const gp_Trsf trsf = loc.Transformation();
        // Each node projected once, then the triangles' corners picked from the projected nodes.
        nodes.resize(static_cast<size_t>(t->NbNodes()) + 1);
        for (int k = 1; k <= t->NbNodes(); ++k) nodes[k] = project(t->Node(k).Transformed(trsf));
        tri.reserve(tri.size() + 3 * static_cast<size_t>(t->NbTriangles()));
        for (int k = 1; k <= t->NbTriangles(); ++k) {
          int a = 0, c = 0, d = 0;
          t->Triangle(k).Get(a, c, d);
          tri.push_back(nodes[a]);
          tri.push_back(nodes[c]);
          tri.push_back(nodes[d]);
        }
      }
    } catch (const Standard_Failure& f) {
      return Fail(fn, PK_ERROR_operation_failed, bodies[i], f.GetMessageString());
    }
  }
  return PK_ERROR_no_errors;
}

// Buffers of the grid and of its tracing, kept by each thread from one outline to the next: the
// cells and the corners' edge counts are all zero between outlines (each outline clears the rows it
// drew, and its tracing takes every edge it added), so an outline clears only what it used. Their
// size is bounded by the grid's, at most about kCells squared cells.
struct GridBuffers {
  std::vector<uint64_t> cells;       // all zero between outlines
  std::vector<unsigned char> count;  // all zero between outlines
  std::unique_ptr<unsigned char[]> steps;
  size_t steps_size = 0;
};

GridBuffers& TheGridBuffers() {
  thread_local GridBuffers buffers;
  return buffers;
}

// Lends the thread's cell buffer to a grid of nu x nv cells, all clear, and clears the rows drawn
// when the grid is done with, whether or not the outline completes.
class GridCells {
 public:
  explicit GridCells(Grid& g) : g_(g), buffer_(TheGridBuffers().cells) {
    const size_t n = static_cast<size_t>(g.RowWords()) * g.nv;
    if (buffer_.size() < n) buffer_.resize(n, 0);
    g.cells = buffer_.data();
  }
  ~GridCells() {
    const size_t words = static_cast<size_t>(g_.RowWords());
    if (g_.j_hi >= g_.j_lo)
      std::memset(g_.cells + g_.j_lo * words, 0, (g_.j_hi - g_.j_lo + 1) * words * sizeof(uint64_t));
  }
  GridCells(const GridCells&) = delete;
  GridCells& operator=(const GridCells&) = delete;

 private:
  Grid& g_;
  std::vector<uint64_t>& buffer_;
};

// Covers the cells lo to hi (0 <= lo <= hi) of a row.
inline void Cover(uint64_t* row, unsigned lo, unsigned hi) {
  const unsigned w0 = lo / 64, w1 = hi / 64;
  const uint64_t from = ~uint64_t{0} << (lo % 64), to = ~uint64_t{0} >> (63 - hi % 64);
  if (w0 == w1) {
    row[w0] |= from & to;
    return;
  }
  row[w0] |= from;
  for (unsigned w = w0 + 1; w < w1; ++w) row[w] = ~uint64_t{0};
  row[w1] |= to;
}

// Whether the cells i0 to i1 of rows j0 to j1 (all on the grid) are covered already. The box of the
// cells drawn holds every covered cell, so a box of cells not inside it is not.
bool Covered(const Grid& g, int i0, int i1, int j0, int j1) {
  if (g.j_hi < g.j_lo || i0 < g.i_lo || i1 > g.i_hi || j0 < g.j_lo || j1 > g.j_hi) return false;
  const size_t words = static_cast<size_t>(g.RowWords());
  const unsigned w0 = static_cast<unsigned>(i0) / 64, w1 = static_cast<unsigned>(i1) / 64;
  const uint64_t from = ~uint64_t{0} << (i0 % 64), to = ~uint64_t{0} >> (63 - i1 % 64);
  for (int j = j0; j <= j1; ++j) {
    const uint64_t* row = g.cells + static_cast<size_t>(j) * words;
    if (w0 == w1) {
      if ((row[w0] & from & to) != (from & to)) return false;
      continue;
    }
    if ((row[w0] & from) != from || (row[w1] & to) != to) return false;
    for (unsigned w = w0 + 1; w < w1; ++w)
      if (row[w] != ~uint64_t{0}) return false;
  }
  return true;
}

// A bound, in columns, on how far the crossing of an edge's test with a row, as Draw computes it,
// and the rounding of the test itself may put a column's test from its exact outcome: coordinates of
// the triangle and of the grid's centres within `size`, the edge's rise `rise` (not zero) and cells
// of side h. Each operation of the test and of the crossing rounds by half an epsilon of its result;
// summing them over the terms of the test (products of two differences of coordinates, each within
// 2 size, against a change of rise h per column) and of the crossing (the same, plus its terms in
// size / h and in rows times size / rise) gives fewer than a hundred and twenty half epsilons of
// each of the terms below, well within their 2048 half epsilons. A bound of a quarter column or more
// is taken as none.
double Margin(double size, double rise, double h) {
  const double m = 1024 * DBL_EPSILON * (size * size / (rise * h) + size / h + size / rise + 1.0);
  return m < 0.25 ? m : HUGE_VAL;
}

// The cells of a triangle (see outline::Draw) run by run: each run lies along a row of the grid, or
// along a column when kAlongColumns, and runs lie on consecutive lines (rows, or columns). Both give
// the same cells, the test of each cell being the same: a run along a column sets its cells one by
// one but takes far fewer runs for a triangle far taller than wide.
template <bool kAlongColumns>
void DrawRuns(Grid& g, const P2 (&corner)[3], double area, int i0, int i1, int j0, int j1) {
  // A point's coordinate along the runs, and across them (from line to line).
  const auto along = [](const P2& p) { return kAlongColumns ? p.v : p.u; };
  const auto across = [](const P2& p) { return kAlongColumns ? p.u : p.v; };
  const double u0 = g.u0, v0 = g.v0, h = g.h;
  const double a0 = kAlongColumns ? v0 : u0, b0 = kAlongColumns ? u0 : v0;
  const int s0 = kAlongColumns ? j0 : i0, s1 = kAlongColumns ? j1 : i1;  // the cells of a run
  const int l0 = kAlongColumns ? i0 : j0, l1 = kAlongColumns ? i1 : j1;  // the lines
  uint64_t* const cells = g.cells;
  const size_t words = static_cast<size_t>(g.RowWords());
  auto side = [](const P2& p, const P2& q, double u, double v) { return (q.u - p.u) * (v - p.v) - (u - p.u) * (q.v - p.v); };
  const double sgn = area > 0 ? 1.0 : -1.0;
  const double eps = -1e-12 * std::fabs(area);
  // The cell test of edge e for cell s of a run on the line whose centres lie at `line`.
  auto passes = [&](int e, int s, double line) {
    const double at = (kAlongColumns ? v0 : u0) + (s + 0.5) * h;
    return sgn * side(corner[e], corner[(e + 1) % 3], kAlongColumns ? line : at, kAlongColumns ? at : line) >= eps;
  };
  // Seen with the axes swapped the triangle turns the other way round: the side of a point in
  // (along, across) is the side in (u, v) negated.
  const double turn = kAlongColumns ? -sgn : sgn;
  // Edge e runs from corner[e] to corner[(e + 1) % 3]. Where its test turns on line l: the centre's
  // coordinate along the line at which the side equals eps, as the cell at0 + l * slope, inside up
  // to that cell (up) or from it on; and how far the test may be from it in cells.
  const double size = std::max({std::fabs(corner[0].u), std::fabs(corner[0].v), std::fabs(corner[1].u),
                                std::fabs(corner[1].v), std::fabs(corner[2].u), std::fabs(corner[2].v), std::fabs(u0),
                                std::fabs(v0), std::fabs(u0 + (g.nu + 1) * h), std::fabs(v0 + (g.nv + 1) * h)});
  // The edges that are not level (along the lines): edge[k] for k below `sloped`, two or three.
  int sloped = 0, edge[3];
  double at0[3], slope[3], margin[3];
  bool up[3];
  bool bounded = true;  // every sloped edge has a bound
  int la = l0, lb = l1;  // the lines where every level edge's test passes
  for (int e = 0; e < 3; ++e) {
    const P2& p = corner[e];
    const P2& q = corner[(e + 1) % 3];
    const double rise = turn * (across(q) - across(p));
    if (rise == 0.0) {
      // Its test is the same along a line and monotone across the lines (the centres' coordinate
      // across grows with the line), so it passes on a range of lines, found by halving. It then
      // leaves the run as it is.
      const auto pass = [&](int l) { return passes(e, s0, b0 + (l + 0.5) * h); };
      const bool first = pass(l0), last = pass(l1);
      if (!first && !last) return;
      int lo = l0, hi = l1;  // the test turns between lo and hi
      while (first != last && hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        (pass(mid) == first ? lo : hi) = mid;
      }
      if (!first) la = std::max(la, hi);
      if (!last) lb = std::min(lb, lo);
      continue;
    }
    const int k = sloped++;
    edge[k] = e;
    up[k] = rise > 0.0;
    slope[k] = (along(q) - along(p)) / (across(q) - across(p));
    at0[k] = (along(p) + (turn * (along(q) - along(p)) * (b0 + 0.5 * h - across(p)) - eps) / rise - a0) / h - 0.5;
    margin[k] = !std::isfinite(at0[k]) || !std::isfinite(slope[k]) ? HUGE_VAL : Margin(size, std::fabs(rise), h);
    if (!(margin[k] < 0.25)) bounded = false;
  }
  // The turning cells line after line in fixed point, 64 bits after the point: at0 and slope cut to
  // that, each line's the one before plus the slope, exactly. On line l that is within (1 + |l|)
  // units of its last bit of at0 + l * slope, and at0 + l * slope without rounding lies within the
  // bound of the exact turning cell as the rounded one does (the bound sums the roundings of the
  // operations, the last two among them), so the fixed point lies within the bound widened by 2^-40
  // for lines below 2^23. A turning cell is settled when its part beyond the whole cell lies farther
  // than that from a whole cell: just when that part less lift wraps below span. Turning cells or
  // slopes of 2^40 cells and more are left to the search.
  // The edges that bound the runs' ends (up) first, n_up of them: one when two edges are sloped,
  // one or two of three.
  int n_up = 0;
  for (int k = 0; k < sloped; ++k)
    if (up[k]) {
      std::swap(edge[k], edge[n_up]), std::swap(at0[k], at0[n_up]), std::swap(slope[k], slope[n_up]);
      std::swap(margin[k], margin[n_up]), std::swap(up[k], up[n_up]);
      ++n_up;
    }
  using Fixed = __int128;
  Fixed fixed_at[3] = {0, 0, 0}, step[3] = {0, 0, 0};
  uint64_t lift[3] = {0, 0, 0}, span[3] = {0, 0, 0};
  if (std::max(std::abs(la), std::abs(lb)) >= 1 << 23) bounded = false;
  for (int k = 0; k < sloped && bounded; ++k) {
    if (!(std::fabs(at0[k]) < 0x1p40 && std::fabs(slope[k]) < 0x1p40)) {
      bounded = false;
      break;
    }
    step[k] = static_cast<Fixed>(slope[k] * 0x1p64);
    fixed_at[k] = static_cast<Fixed>(at0[k] * 0x1p64) + static_cast<Fixed>(la) * step[k];
    const uint64_t near = static_cast<uint64_t>((margin[k] + 0x1p-40) * 0x1p64) + 1;
    lift[k] = near + 1, span[k] = ~uint64_t{0} - 2 * near;
  }
  int line_lo = lb + 1, line_hi = -1, run_lo = s1 + 1, run_hi = -1;  // the box of the cells covered
  // The lines for n sloped edges, the first ups of them up, both known to the compiler.
  const auto lines = [&](auto ups, auto n) {
    for (int l = la; l <= lb; ++l) {
      int64_t from = s0, to = s1;
      bool settled = bounded;
      for (int k = 0; k < n; ++k) {
        const int64_t whole = static_cast<int64_t>(fixed_at[k] >> 64);
        settled &= static_cast<uint64_t>(fixed_at[k]) - lift[k] < span[k];
        fixed_at[k] += step[k];
        if (k < ups) {
          to = std::min(to, whole);
        } else {
          from = std::max(from, whole + 1);
        }
      }
      int lo = static_cast<int>(std::min<int64_t>(from, s1 + 1)), hi = static_cast<int>(std::max<int64_t>(to, s0 - 1));
      if (!settled) {
        const double line = b0 + (l + 0.5) * h;
        lo = s0, hi = s1;
        for (int k = 0; k < n && lo <= hi; ++k) {
          auto inside = [&](int s) { return passes(edge[k], s, line); };
          // Only a start: the cell is truncated rather than floored once inside [lo - 1, hi + 1].
          const double at = at0[k] + l * slope[k];
          int m = std::isfinite(at) ? static_cast<int>(std::clamp(at, lo - 1.0, hi + 1.0)) : lo;
          if (up[k]) {
            // Inside up to a cell: the last inside cell of [lo, hi], or lo - 1.
            m = std::clamp(m, lo, hi);
            if (inside(m)) {
              while (m < hi && inside(m + 1)) ++m;
            } else {
              while (m >= lo && !inside(m)) --m;
            }
            hi = m;
          } else {
            // Inside from a cell on: the first inside cell of [lo, hi], or hi + 1.
            m = std::clamp(m + 1, lo, hi);
            if (inside(m)) {
              while (m > lo && inside(m - 1)) --m;
            } else {
              while (m <= hi && !inside(m)) ++m;
            }
            lo = m;
          }
        }
      }
      if (lo <= hi) {
        if (kAlongColumns) {
          const unsigned column = l;  // lines are not negative
          const uint64_t bit = uint64_t{1} << (column % 64);
          for (uint64_t *p = cells + (lo * words + column / 64), *end = p + (hi - lo + 1) * words; p != end; p += words) *p |= bit;
        } else {
          Cover(cells + l * words, lo, hi);
        }
        line_lo = std::min(line_lo, l), line_hi = l;
        run_lo = std::min(run_lo, lo), run_hi = std::max(run_hi, hi);
      }
    }
  };
  if (sloped == 2) {
    lines(std::integral_constant<int, 1>(), std::integral_constant<int, 2>());
  } else if (n_up == 2) {
    lines(std::integral_constant<int, 2>(), std::integral_constant<int, 3>());
  } else {
    lines(std::integral_constant<int, 1>(), std::integral_constant<int, 3>());
  }
  if (line_hi < 0) return;
  const int col_lo = kAlongColumns ? line_lo : run_lo, col_hi = kAlongColumns ? line_hi : run_hi;
  const int row_lo = kAlongColumns ? run_lo : line_lo, row_hi = kAlongColumns ? run_hi : line_hi;
  if (g.j_hi < g.j_lo) {
    g.i_lo = col_lo, g.i_hi = col_hi, g.j_lo = row_lo, g.j_hi = row_hi;
  } else {
    g.i_lo = std::min(g.i_lo, col_lo), g.i_hi = std::max(g.i_hi, col_hi);
    g.j_lo = std::min(g.j_lo, row_lo), g.j_hi = std::max(g.j_hi, row_hi);
  }
}

// Twice the signed area of the triangle, anticlockwise positive.
double TwiceArea(const P2& a, const P2& b, const P2& c) { return (b.u - a.u) * (c.v - a.v) - (c.u - a.u) * (b.v - a.v); }

void DrawTriangle(Grid& g, const P2& a, const P2& b, const P2& c, double area);

}  // namespace

// Covers the cells whose centres lie in the triangle (on its edges within a relative 1e-12 of its
// area). Run by run along the rows, or along the columns (the same with the axes swapped): each
// edge's test is monotone along a row (the centres' u grows with the column and the test is linear
// in u), so the covered cells of a row are one run, bounded by the columns where the edges' tests
// turn. Each edge's turning column on row j is at0 + j * slope, set up once per triangle. The
// rounding of the cell test and of that column is bounded (see Margin): a column farther than the
// bound from where the test turns passes or fails the test as it would exactly, so where each
// edge's turning column lies farther than its bound from a whole column, the run is the columns
// between them without a test. Otherwise the run is searched edge by edge from where the test turns
// and settled with the cell test itself; that column is only where the search starts, so the run is
// the same either way.
void outline::Draw(Grid& g, const P2& a, const P2& b, const P2& c) { DrawTriangle(g, a, b, c, TwiceArea(a, b, c)); }

namespace {

// Draw, given the triangle's twice signed area as TwiceArea gives it.
void DrawTriangle(Grid& g, const P2& a, const P2& b, const P2& c, double area) {
  if (std::fabs(area) < 1e-300) return;
  const int i0 = std::max(0, (int)std::floor((std::min({a.u, b.u, c.u}) - g.u0) / g.h));
  const int i1 = std::min(g.nu - 1, (int)std::ceil((std::max({a.u, b.u, c.u}) - g.u0) / g.h));
  const int j0 = std::max(0, (int)std::floor((std::min({a.v, b.v, c.v}) - g.v0) / g.h));
  const int j1 = std::min(g.nv - 1, (int)std::ceil((std::max({a.v, b.v, c.v}) - g.v0) / g.h));
  if (i0 > i1 || j0 > j1) return;
  // The triangle covers cells of its box alone: where they are all covered already, drawing it
  // would leave the cells as they are, and with them the box of the cells drawn, which holds them.
  if (Covered(g, i0, i1, j0, j1)) return;
  // Copies of the corners, which the cells written cannot alias.
  const P2 corner[3] = {a, b, c};
  // A run costs about as much as setting sixteen cells one by one; the triangle covers about half
  // its area's cells.
  const double runs_along_rows = 16.0 * (j1 - j0 + 1), runs_along_columns = 16.0 * (i1 - i0 + 1) + std::fabs(area) / (2 * g.h * g.h);
  if (runs_along_columns < runs_along_rows) {
    DrawRuns<true>(g, corner, area, i0, i1, j0, j1);
  } else {
    DrawRuns<false>(g, corner, area, i0, i1, j0, j1);
  }
}

}  // namespace

// The facets turning anticlockwise first, then the others: where a face is seen front and back
// (a cylinder from the side), the second lot falls mostly on cells the first covered, which Draw
// passes over. Drawing only adds cells and widens their box, so both come out as in any order.
void outline::DrawAll(Grid& g, const std::vector<P2>& tri) {
  for (const bool anticlockwise : {true, false})
    for (size_t k = 0; k + 2 < tri.size(); k += 3) {
      const double area = TwiceArea(tri[k], tri[k + 1], tri[k + 2]);
      if ((area > 0) == anticlockwise) DrawTriangle(g, tri[k], tri[k + 1], tri[k + 2], area);
    }
}

std::vector<std::vector<std::pair<int, int>>> outline::Trace(const Grid& g) {
  // Directed boundary edges, kept at their start corner (corners numbered i * (nv + 1) + j, so in
  // the order of (i, j)) as steps to a neighbouring corner, in the order the cells are visited.
  // A corner starts at most one edge per cell that meets it.
  std::vector<std::vector<std::pair<int, int>>> loops;
  if (g.j_hi < g.j_lo) return loops;
  const int nj = g.nv + 1;
  const size_t corners = static_cast<size_t>(g.nu + 1) * static_cast<size_t>(nj);
  enum : unsigned char { kUp, kDown, kRight, kLeft };
  // The thread's buffers: the counts are all zero, and a corner's steps are read below its count
  // alone. Should the tracing not finish, the counts are cleared in full.
  GridBuffers& buffers = TheGridBuffers();
  if (buffers.count.size() < corners) buffers.count.resize(corners, 0);
  if (buffers.steps_size < 4 * corners) {
    buffers.steps.reset();
    buffers.steps_size = 0;
    buffers.steps.reset(new unsigned char[4 * corners]);
    buffers.steps_size = 4 * corners;
  }
  unsigned char* const count = buffers.count.data();
  unsigned char* const steps = buffers.steps.get();
  struct ClearOnThrow {
    std::vector<unsigned char>& count;
    bool done = false;
    ~ClearOnThrow() {
      if (!done) std::fill(count.begin(), count.end(), 0);
    }
  } clear_on_throw{buffers.count};
  size_t remaining = 0;
  auto add = [&](int i, int j, unsigned char step) {
    const size_t c = static_cast<size_t>(i) * nj + j;
    steps[4 * c + count[c]++] = step;
    ++remaining;
  };
  // Sixty-four cells at a time, as a word: the covered cells with a neighbour uncovered (or off the
  // grid) are the only ones that start edges, and they are visited in increasing column as cell by
  // cell, each adding its edges in the order of its sides below, right, above and left. Only the box
  // of the cells drawn holds covered cells.
  const int words = g.RowWords();
  for (int j = g.j_lo; j <= g.j_hi; ++j) {
    const uint64_t* row = g.cells + static_cast<size_t>(j) * words;
    const uint64_t* below = j > 0 ? row - words : nullptr;
    const uint64_t* above = j + 1 < g.nv ? row + words : nullptr;
    for (int w = g.i_lo / 64; w <= g.i_hi / 64; ++w) {
      const uint64_t c = row[w];
      if (c == 0) continue;
      // Each cell's neighbours to the left and right, below and above.
      const uint64_t left = c << 1 | (w > 0 ? row[w - 1] >> 63 : 0);
      const uint64_t right = c >> 1 | (w + 1 < words ? row[w + 1] << 63 : 0);
      const uint64_t down = below ? below[w] : 0, up = above ? above[w] : 0;
      for (uint64_t m = c & ~(left & right & down & up); m != 0; m &= m - 1) {
        const int b = __builtin_ctzll(m), i = 64 * w + b;
        if (!(down >> b & 1u)) add(i, j, kRight);
        if (!(right >> b & 1u)) add(i + 1, j, kUp);
        if (!(up >> b & 1u)) add(i + 1, j + 1, kLeft);
        if (!(left >> b & 1u)) add(i, j + 1, kDown);
      }
    }
  }
  // A step's move in (i, j) and in the corners' numbering.
  const int di[4] = {0, 0, 1, -1}, dj[4] = {1, -1, 0, 0};
  const std::ptrdiff_t dc[4] = {1, -1, nj, -nj};
  // Takes the k-th edge of the corner, keeping the order of the others.
  auto take = [&](size_t c, int k) {
    unsigned char* const at = steps + 4 * c;
    const unsigned char step = at[k];
    for (int m = k; m + 1 < count[c]; ++m) at[m] = at[m + 1];
    --count[c];
    --remaining;
    return step;
  };
  const size_t limit = remaining + 1;
  // The loop being walked, kept from one loop to the next; each loop handed out is a copy of its size.
  std::vector<std::pair<int, int>> walk;
  walk.reserve(limit + 1);
  size_t first = static_cast<size_t>(g.i_lo) * nj;  // no edge starts before this corner
  while (remaining > 0) {
    while (count[first] == 0) ++first;
    walk.clear();
    int i = static_cast<int>(first / nj), j = static_cast<int>(first % nj);
    walk.push_back({i, j});
    // The corner reached (c, at i, j) and the step that reached it.
    unsigned char step = take(first, 0);
    size_t c = first + dc[step];
    i += di[step], j += dj[step];
    for (size_t n = 0; c != first && n < limit; ++n) {
      walk.push_back({i, j});
      const int edges = count[c];
      if (edges == 0) break;
      // Where two boundaries touch at a corner, turn left so that touching cells make separate loops.
      int pick = 0;
      if (edges > 1) {
        const int du = di[step], dv = dj[step];
        for (int k = 0; k < edges; ++k) {
          const unsigned char next = steps[4 * c + k];
          if (du * dj[next] - dv * di[next] > 0) pick = k;
        }
      }
      step = take(c, pick);
      c += dc[step];
      i += di[step], j += dj[step];
    }
    if (walk.size() >= 4) loops.emplace_back(walk.begin(), walk.end());
  }
  clear_on_throw.done = true;
  return loops;
}

namespace {

// The first of the loop's points farthest from its first point by the distance between them, the
// hypot of the differences of their coordinates (pts[k], at corner loop[k] of the grid), as a scan of
// every point finds it. Each coordinate and difference is rounded within 6 epsilons of the largest
// coordinate m on the grid, and hypot within an epsilon more, so that every distance lies within
// e = 16 epsilons of m of h times the square root of its corners' whole squared distance; corners
// whose squared distances differ, which are a whole apart, lie farther apart than h / (2 sqrt(most))
// on that scale, the most being the largest of them. Where that is beyond 2 e (by a factor of four
// here), every point short of the most is nearer than every point at it, and only the points at the
// most are measured; else all are.
size_t FarthestFromFirst(const Grid& g, const std::vector<std::pair<int, int>>& loop, const std::vector<P2>& pts) {
  auto distance = [&](size_t k) { return std::hypot(pts[k].u - pts[0].u, pts[k].v - pts[0].v); };
  const auto squared = [&](size_t k) {
    const int64_t di = loop[k].first - loop[0].first, dj = loop[k].second - loop[0].second;
    return di * di + dj * dj;
  };
  int64_t most = 0;
  for (size_t k = 1; k < loop.size(); ++k) most = std::max(most, squared(k));
  const double m = std::max({std::fabs(g.u0), std::fabs(g.v0), std::fabs(g.u0 + (g.nu + 1) * g.h),
                             std::fabs(g.v0 + (g.nv + 1) * g.h)});
  const double e = 16 * DBL_EPSILON * m;
  const bool apart = most > 0 && g.h > 8 * e * std::sqrt(static_cast<double>(most));
  size_t far = 0;
  double best = -1;
  for (size_t k = 0; k < pts.size(); ++k) {
    if (apart && squared(k) != most) continue;
    const double dd = distance(k);
    if (dd > best) best = dd, far = k;
  }
  return far;
}

// Douglas-Peucker simplification of a closed polygon: the corners kept.
void Simplify(const std::vector<P2>& pts, size_t a, size_t b, double tol, std::vector<bool>& keep) {
  if (b <= a + 1) return;
  const P2 p = pts[a], q = pts[b % pts.size()];
  const double du = q.u - p.u, dv = q.v - p.v, len = std::hypot(du, dv);
  double worst = -1.0;
  size_t at = a;
  for (size_t k = a + 1; k < b; ++k) {
    const P2 r = pts[k];
    const double d = len > 0 ? std::fabs(du * (r.v - p.v) - dv * (r.u - p.u)) / len : std::hypot(r.u - p.u, r.v - p.v);
    if (d > worst) {
      worst = d;
      at = k;
    }
  }
  if (worst <= tol) return;
  keep[at] = true;
  Simplify(pts, a, at, tol, keep);
  Simplify(pts, at, b, tol, keep);
}

}  // namespace

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;
using kivu::pk::geom::Vec3;

extern "C" {

PK_ERROR_code_t PK_BODY_make_curves_outline(int n_bodies, const PK_BODY_t bodies[], const PK_TRANSF_t transfs[],
                                            PK_VECTOR1_t view_direction,
                                            const PK_BODY_make_curves_outline_o_t* options, int* n_curves,
                                            PK_CURVE_t** curves, PK_INTERVAL_t** intervals, int** indices) {
  static const char* fn = "PK_BODY_make_curves_outline";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (n_bodies < 1) return Fail(fn, PK_ERROR_bad_value, 0, "no bodies", 1);
    if (!bodies || !n_curves || !curves || !intervals || !indices) return Fail(fn, PK_ERROR_null_arg_address);
    PK_BODY_make_curves_outline_o_t o;
    PK_BODY_make_curves_outline_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 1, 5)) return e;
      o = *options;
    }
    if (o.want_edges) return Fail(fn, PK_ERROR_unsupported_operation, 0, "outline edges are not offered", 5);
    if (o.outline_kind != PK_outline_default_c || o.method != PK_outline_second_c)
      return Fail(fn, PK_ERROR_bad_option_data, 0, "an outline option that is not offered", 5);
    if (!std::isfinite(o.tolerance) || o.tolerance <= 0.0) return Fail(fn, PK_ERROR_bad_option_data, 0, "bad tolerance", 5);
    const Vec3 d0 = ToVec(view_direction), origin = ToVec(o.point);
    if (!IsFinite(d0) || geom::Norm(d0) < 1e-12 || !IsFinite(origin))
      return Fail(fn, PK_ERROR_bad_value, 0, "the view direction has no length", 4);
    const Vec3 d = geom::Normalized(d0);
    const Vec3 e1 = geom::Normalized(std::fabs(d.x) < 0.9 ? geom::Cross(Vec3{1, 0, 0}, d) : geom::Cross(Vec3{0, 1, 0}, d));
    const Vec3 e2 = geom::Cross(d, e1);  // (e1, e2, d) right-handed: anticlockwise about d

    std::vector<P2> tri;
    if (PK_ERROR_code_t e = ProjectedFacets(fn, n_bodies, bodies, transfs, origin, e1, e2, tri)) return e;
    std::vector<Tag> made;
    std::vector<PK_INTERVAL_t> ivs;
    std::vector<int> idx;
    if (!tri.empty()) {
      double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
      for (const P2& p : tri) {
        lo[0] = std::min(lo[0], p.u), hi[0] = std::max(hi[0], p.u);
        lo[1] = std::min(lo[1], p.v), hi[1] = std::max(hi[1], p.v);
      }
      const double extent = std::max(hi[0] - lo[0], hi[1] - lo[1]);
      if (extent > 0.0) {
        Grid g;
        g.h = extent / kCells;
        g.u0 = lo[0] - 2 * g.h;
        g.v0 = lo[1] - 2 * g.h;
        g.nu = static_cast<int>(std::ceil((hi[0] - lo[0]) / g.h)) + 4;
        g.nv = static_cast<int>(std::ceil((hi[1] - lo[1]) / g.h)) + 4;
        const GridCells lent(g);
        outline::DrawAll(g, tri);
        const double tol = std::max(o.tolerance, 1.01 * g.h);
        int loop_index = 0;
        for (const auto& loop : outline::Trace(g)) {
          std::vector<P2> pts(loop.size());
          for (size_t k = 0; k < loop.size(); ++k) pts[k] = {g.u0 + loop[k].first * g.h, g.v0 + loop[k].second * g.h};
          // Start at the corner farthest from the first point so that the split is at a true corner.
          std::vector<bool> keep(pts.size(), false);
          const size_t far = FarthestFromFirst(g, loop, pts);
          keep[0] = keep[far] = true;
          Simplify(pts, 0, far, tol, keep);
          Simplify(pts, far, pts.size(), tol, keep);
          std::vector<Vec3> corners;
          for (size_t k = 0; k < pts.size(); ++k)
            if (keep[k]) corners.push_back(origin + e1 * pts[k].u + e2 * pts[k].v);
          if (corners.size() < 3) continue;
          for (size_t k = 0; k < corners.size(); ++k) {
            const Vec3 a = corners[k], b = corners[(k + 1) % corners.size()];
            const double len = geom::Distance(a, b);
            made.push_back(NewOrphanCurve(std::make_shared<geom::Line>(geom::LineData{a, (b - a) / len})));
            PK_INTERVAL_t iv;
            iv.value[0] = 0.0;
            iv.value[1] = len;
            ivs.push_back(iv);
            idx.push_back(loop_index);
          }
          ++loop_index;
        }
      }
    }
    HandOut(made, n_curves, curves);
    HandOut(ivs, nullptr, intervals);
    HandOut(idx, nullptr, indices);
    return PK_ERROR_no_errors;
  });
}

}  // extern "C"
