// The reading of an OCCT shape into the intermediate topology of its conversion into a body: the
// shape's kind and its shells, faces, wires and edges, each vertex and edge once, seams and degenerate
// edges told apart, and each wire walked into the loops of fins the store keeps.
#include "pk/bridge/FromShapeSteps.h"

#include <algorithm>
#include <functional>
#include <set>

#include <BRepClass3d.hxx>
#include <BRepLib.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

template <class T>
using Handle = opencascade::handle<T>;

namespace kivu::pk::bridge::from_shape {

// True when the face's wires use the edge once each way, as a seam is used. An edge that only lies on
// the surface's period line (a former seam, after a split left one side of it to another face) keeps
// the p-curves of both sides on the surface, so that OCCT still calls it closed on the face.
bool UsedBothWays(const TopoDS_Edge& e, const TopoDS_Face& f) {
  bool forward = false, reversed = false;
  ForEachEdge(f, [&](const TopoDS_Edge& x) {
    if (!x.IsSame(e)) return;
    if (x.Orientation() == TopAbs_FORWARD) forward = true;
    if (x.Orientation() == TopAbs_REVERSED) reversed = true;
  });
  return forward && reversed;
}

int Importer::VertexIndex(const TopoDS_Vertex& v) {
  const int n = vmap_.Extent();
  const int i = vmap_.Add(v);
  if (i > n) {
    IrVertex iv;
    iv.p = BRep_Tool::Pnt(v);
    iv.tol = BRep_Tool::Tolerance(v);
    iv.sources.push_back(v);
    vertices_.push_back(std::move(iv));
  }
  return i - 1;
}

int Importer::EdgeIndex(const TopoDS_Edge& e) {
  const int n = emap_.Extent();
  const int i = emap_.Add(e);
  if (i > n) {
    edge_of_occ_.push_back(-1);
    edge_kind_.push_back(BRep_Tool::Degenerated(e) ? 2 : 0);
  }
  return i - 1;
}

int Importer::FinStart(const IrFin& f) const {
  if (f.edge < 0) return f.vertex;
  const IrEdge& e = edges_[f.edge];
  return f.positive ? e.v0 : e.v1;
}

int Importer::FinEnd(const IrFin& f) const {
  if (f.edge < 0) return f.vertex;
  const IrEdge& e = edges_[f.edge];
  return f.positive ? e.v1 : e.v0;
}

Status Importer::Classify(const TopoDS_Shape& shape) {
  std::vector<TopoDS_Shape> solids, shells, faces, edges;
  for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) solids.push_back(ex.Current());
  for (TopExp_Explorer ex(shape, TopAbs_SHELL, TopAbs_SOLID); ex.More(); ex.Next()) shells.push_back(ex.Current());
  for (TopExp_Explorer ex(shape, TopAbs_FACE, TopAbs_SHELL); ex.More(); ex.Next()) faces.push_back(ex.Current());
  for (TopExp_Explorer ex(shape, TopAbs_EDGE, TopAbs_FACE); ex.More(); ex.Next()) edges.push_back(ex.Current());
  const bool sheet = !shells.empty() || !faces.empty();
  if (!solids.empty() && (sheet || !edges.empty()))
    return Status::Error(PK_ERROR_bad_value, "the shape mixes solids with sheets or wires");
  if (sheet && !edges.empty()) return Status::Error(PK_ERROR_bad_value, "the shape mixes sheets and wires");
  if (solids.empty() && !sheet && edges.empty()) return Status::Error(PK_ERROR_bad_value, "the shape is empty");
  type_ = !solids.empty() ? store::BodyType::Solid : sheet ? store::BodyType::Sheet : store::BodyType::Wire;

  // The shape's edges, indexed in the order of the faces that use them (then those of no face), and
  // for each the first face using it and whether another one (orientation aside) does too: an
  // edge of one face that is closed on it and used both ways there is a seam.
  // The maps are given room first, for about as many edges as the body the shape was made from has
  // and, once the edges are known, as many vertices and the faces found: growing, they hash their
  // keys again at every step. Their indices are the order of adding either way.
  std::vector<TopoDS_Face> first_face;
  std::vector<char> shared;
  if (o_.old_map && !o_.old_map->edges.empty()) {
    const size_t expected = o_.old_map->edges.size() + o_.old_map->edges.size() / 4;
    emap_.ReSize(static_cast<int>(expected));
    first_face.reserve(expected);
    shared.reserve(expected);
  }
  int faces_found = 0;
  for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
    const TopoDS_Face& f = TopoDS::Face(fx.Current());
    ++faces_found;
    ForEachEdge(f, [&](const TopoDS_Edge& e) {
      const size_t k = static_cast<size_t>(EdgeIndex(e));
      if (k == first_face.size()) {
        first_face.push_back(f);
        shared.push_back(0);
      } else if (!first_face[k].IsSame(f)) {
        shared[k] = 1;
      }
    });
  }
  for (TopExp_Explorer ex(shape, TopAbs_EDGE, TopAbs_FACE); ex.More(); ex.Next()) EdgeIndex(TopoDS::Edge(ex.Current()));
  if (emap_.Extent() > 0) {
    vmap_.ReSize(emap_.Extent());
    vertices_.reserve(static_cast<size_t>(emap_.Extent()));
  }
  if (faces_found > 0) face_seen_.ReSize(faces_found);
  // Room for an IR edge per OCCT edge and two fins each, so that the lists are not copied as they grow.
  edges_.reserve(static_cast<size_t>(emap_.Extent()));
  fins_.reserve(2 * static_cast<size_t>(emap_.Extent()));
  for (size_t k = 0; k < first_face.size(); ++k) {
    const TopoDS_Edge& e = TopoDS::Edge(emap_.FindKey(static_cast<int>(k) + 1));
    if (edge_kind_[k] == 0 && !shared[k] && BRep_Tool::IsClosed(e, first_face[k]) && UsedBothWays(e, first_face[k]))
      edge_kind_[k] = 1;
  }

  if (type_ == store::BodyType::Solid) {
    for (const TopoDS_Shape& so : solids) {
      IrLump lump;
      lump.occ = so;
      const int li = static_cast<int>(lumps_.size());
      lumps_.push_back(lump);
      TopoDS_Shell outer;
      try {
        outer = BRepClass3d::OuterShell(TopoDS::Solid(so));
      } catch (const Standard_Failure&) {
      }
      for (TopoDS_Iterator it(so); it.More(); it.Next()) {
        if (it.Value().ShapeType() != TopAbs_SHELL) continue;
        IrShell sh;
        sh.occ = it.Value();
        sh.lump = li;
        sh.outer = outer.IsNull() || outer.IsSame(it.Value());
        const int si = static_cast<int>(shells_.size());
        shells_.push_back(sh);
        lumps_[li].shells.push_back(si);
        for (TopExp_Explorer ex(it.Value(), TopAbs_FACE); ex.More(); ex.Next())
          ReadFace(TopoDS::Face(ex.Current()), si);
      }
    }
  } else if (type_ == store::BodyType::Sheet) {
    for (const TopoDS_Shape& sh0 : shells) {
      IrShell sh;
      sh.occ = sh0;
      const int si = static_cast<int>(shells_.size());
      shells_.push_back(sh);
      for (TopExp_Explorer ex(sh0, TopAbs_FACE); ex.More(); ex.Next()) ReadFace(TopoDS::Face(ex.Current()), si);
    }
    for (const TopoDS_Shape& f : faces) {
      IrShell sh;
      sh.occ = f;
      const int si = static_cast<int>(shells_.size());
      shells_.push_back(sh);
      ReadFace(TopoDS::Face(f), si);
    }
  } else {
    IrShell sh;
    sh.occ = shape;
    shells_.push_back(sh);
    ReadWireEdges(shape, 0);
  }
  return Status{};
}

// The edge uses of a wire in walking order, where the topology alone settles the walk: every use
// forward or reversed, between two distinct vertices, no vertex the start of two uses, and the uses
// one ring from the first (the end of each the start of the next, the last ending where the first
// starts); or a single closed edge. OCCT's wire explorer walks such a wire so too: from the first
// use, on to the one use that starts at the vertex reached, until it is back at the first's start.
// It looks at the face's p-curves only where the walk branches, starts at a loose end or meets a
// closed edge, and sets up the face's parameter tolerances (and bounds, on cones and B-surfaces) at
// every wire for those cases: the caller leaves any other wire to it. `ends` gets the vertices each
// use of the wire starts and ends at (as TopExp::Vertices finds them with the use's orientation), in
// the wire's order, and `ends_of[k]` the place there of the k-th of `uses`. False, the lists
// undefined, when the wire is not of this kind.
struct UseEnds {
  TopoDS_Vertex start, end;
};
bool RingOrder(const TopoDS_Wire& w, std::vector<TopoDS_Edge>& uses, std::vector<UseEnds>& ends,
               std::vector<size_t>& ends_of) {
  uses.clear();
  ends.clear();
  ends_of.clear();
  uses.reserve(static_cast<size_t>(w.NbChildren()));
  ends.reserve(static_cast<size_t>(w.NbChildren()));
  for (TopoDS_Iterator it(w); it.More(); it.Next()) {
    const TopoDS_Shape& x = it.Value();
    if (x.ShapeType() != TopAbs_EDGE) return false;
    if (x.Orientation() != TopAbs_FORWARD && x.Orientation() != TopAbs_REVERSED) return false;
    uses.push_back(TopoDS::Edge(x));
    UseEnds e;
    TopExp::Vertices(uses.back(), e.start, e.end, true);
    if (e.start.IsNull() || e.end.IsNull()) return false;
    ends.push_back(std::move(e));
  }
  const size_t n = uses.size();
  if (n == 0) return false;
  if (n == 1) {
    ends_of.push_back(0);
    return ends[0].start.IsSame(ends[0].end);
  }
  // The uses by their start vertex, to find the next one; a vertex starting two uses is a branch.
  std::vector<size_t> by_start(n);
  for (size_t i = 0; i < n; ++i) {
    if (ends[i].start.IsSame(ends[i].end)) return false;
    by_start[i] = i;
  }
  const auto key = [&](size_t i) { return ends[i].start.TShape().get(); };
  std::sort(by_start.begin(), by_start.end(), [&](size_t a, size_t b) { return std::less<const void*>()(key(a), key(b)); });
  for (size_t i = 0; i + 1 < n; ++i)
    for (size_t j = i + 1; j < n && key(by_start[j]) == key(by_start[i]); ++j)
      if (ends[by_start[i]].start.IsSame(ends[by_start[j]].start)) return false;
  const auto next = [&](const TopoDS_Vertex& v) -> size_t {
    const TopoDS_TShape* t = v.TShape().get();
    auto it = std::lower_bound(by_start.begin(), by_start.end(), t,
                               [&](size_t a, const TopoDS_TShape* b) { return std::less<const void*>()(key(a), b); });
    for (; it != by_start.end() && key(*it) == t; ++it)
      if (ends[*it].start.IsSame(v)) return *it;
    return n;
  };
  std::vector<TopoDS_Edge> ring;
  ring.reserve(n);
  ends_of.reserve(n);
  std::vector<bool> taken(n, false);
  size_t cur = 0;
  for (size_t k = 0; k < n; ++k) {
    if (cur >= n || taken[cur]) return false;
    taken[cur] = true;
    ring.push_back(uses[cur]);
    ends_of.push_back(cur);
    cur = next(ends[cur].end);
  }
  if (cur != 0) return false;
  uses.swap(ring);
  return true;
}

// A face of a shell: its wires become loops of fins (edges made on first use), with seams dropped and
// the runs between them joined at their vertices; apex loops and isolated loops as found.
void Importer::ReadFace(const TopoDS_Face& f, int shell) {
  if (face_seen_.Contains(f)) return;  // a face used twice (non-manifold): first use only
  face_seen_.Add(f);
  IrFace face;
  face.occ = f;
  face.shell = shell;
  face.reversed = f.Orientation() == TopAbs_REVERSED;
  TopLoc_Location loc;
  Handle(Geom_Surface) surf = BRep_Tool::Surface(f, loc);
  face.raw = surf.get();
  face.loc = loc;
  face.surf = surf.IsNull() ? surf : GlobalSurface(surf, loc);
  face.sources.push_back(f);
  const int fi = static_cast<int>(faces_.size());
  faces_.push_back(std::move(face));
  shells_[shell].faces.push_back(fi);

  std::vector<std::vector<int>> chains;  // runs of fins between seams and degenerate edges
  std::vector<TopoDS_Edge> degenerate;
  std::vector<int> isolated;
  for (TopoDS_Iterator it(f); it.More(); it.Next()) {
    const TopoDS_Shape& sub = it.Value();
    if (sub.ShapeType() == TopAbs_VERTEX) {
      isolated.push_back(VertexIndex(TopoDS::Vertex(sub)));
      continue;
    }
    if (sub.ShapeType() != TopAbs_WIRE) continue;
    ReadWire(f, TopoDS::Wire(sub), chains, degenerate);
  }
  std::set<int> loop_vertices;
  JoinChains(fi, chains, !degenerate.empty(), loop_vertices);
  AddApexLoops(fi, f, surf, degenerate, loop_vertices);
  for (int vi : isolated) {
    IrFin fin;
    fin.vertex = vi;
    fin.loop = static_cast<int>(loops_.size());
    fins_.push_back(fin);
    IrLoop loop;
    loop.face = fi;
    loop.fins = {static_cast<int>(fins_.size()) - 1};
    faces_[fi].loops.push_back(static_cast<int>(loops_.size()));
    loops_.push_back(loop);
  }
}

namespace {

// The edge's curve (its range a to b, under the location el) placed by the location, as the
// intermediate edge holds it with the OCCT object and location it came from.
void PlaceCurve(Handle(Geom_Curve) c, const TopLoc_Location& el, double a, double b, IrEdge& ie) {
  ie.raw = c.get();
  ie.loc = el;
  if (!c.IsNull() && !el.IsIdentity()) {
    const gp_Trsf t = el.Transformation();
    a = c->TransformedParameter(a, t);
    b = c->TransformedParameter(b, t);
    c = Handle(Geom_Curve)::DownCast(c->Transformed(t));
  }
  ie.curve = c;
  ie.t0 = std::min(a, b);
  ie.t1 = std::max(a, b);
}

}  // namespace

// The fin of an edge use (k: its index among the shape's edges), making the IR edge on first use;
// `at`, when known, holds the vertices the use starts and ends at.
int Importer::MakeFin(const TopoDS_Edge& e, int k, const UseEnds* at) {
  if (edge_of_occ_[k] < 0) {
    IrEdge ie;
    const TopoDS_Edge fe = TopoDS::Edge(e.Oriented(TopAbs_FORWARD));
    TopLoc_Location el;
    double a = 0, b = 0;
    Handle(Geom_Curve) c = BRep_Tool::Curve(fe, el, a, b);
    if (c.IsNull()) {
      BRepLib::BuildCurve3d(fe);
      c = BRep_Tool::Curve(fe, el, a, b);
    }
    PlaceCurve(c, el, a, b, ie);
    // The forward edge's first and last vertices: those the use starts and ends at, or for a
    // reversed use those it ends and starts at, turned back.
    TopoDS_Vertex va, vb;
    if (!at)
      TopExp::Vertices(fe, va, vb);
    else if (e.Orientation() == TopAbs_FORWARD)
      va = at->start, vb = at->end;
    else
      va = TopoDS::Vertex(at->end.Reversed()), vb = TopoDS::Vertex(at->start.Reversed());
    ie.v0 = va.IsNull() ? -1 : VertexIndex(va);
    ie.v1 = vb.IsNull() ? -1 : VertexIndex(vb);
    ie.tol = BRep_Tool::Tolerance(fe);
    ie.segments.push_back({fe, true});
    edge_of_occ_[k] = static_cast<int>(edges_.size());
    edges_.push_back(std::move(ie));
  }
  IrFin fin;
  fin.edge = edge_of_occ_[k];
  fin.positive = e.Orientation() == TopAbs_FORWARD;
  fins_.push_back(fin);
  const int id = static_cast<int>(fins_.size()) - 1;
  edges_[fin.edge].fins.push_back(id);
  return id;
}

// A wire of the face: its edge uses in walking order, with their orientation in the oriented face
// (and their ends, when the topology settled the walk), cut at seams and degenerate edges into runs
// of fins added to `chains`; the degenerate edges added to `degenerate`.
void Importer::ReadWire(const TopoDS_Face& f, const TopoDS_Wire& w, std::vector<std::vector<int>>& chains,
                        std::vector<TopoDS_Edge>& degenerate) {
  std::vector<UseEnds> ends;
  std::vector<size_t> ends_of;
  std::vector<TopoDS_Edge> uses;
  const int count = w.NbChildren();
  if (!RingOrder(w, uses, ends, ends_of)) {
    uses.clear();
    ends.clear();
    for (BRepTools_WireExplorer wx(w, f); wx.More(); wx.Next()) uses.push_back(wx.Current());
  }
  if (static_cast<int>(uses.size()) != count) {
    uses.clear();
    ends.clear();
    for (TopExp_Explorer ex(w, TopAbs_EDGE); ex.More(); ex.Next()) uses.push_back(TopoDS::Edge(ex.Current()));
  }
  std::vector<int> kind(uses.size()), index(uses.size());
  for (size_t i = 0; i < uses.size(); ++i) {
    const int k = index[i] = EdgeIndex(uses[i]);
    const TopAbs_Orientation o = uses[i].Orientation();
    kind[i] = (o == TopAbs_INTERNAL || o == TopAbs_EXTERNAL) ? 3 : edge_kind_[k];
    if (kind[i] == 2) degenerate.push_back(uses[i]);
  }
  size_t start = 0;
  for (size_t i = 0; i < uses.size(); ++i)
    if (kind[i] != 0) {
      start = (i + 1) % uses.size();
      break;
    }
  std::vector<int> cur;
  for (size_t n = 0; n < uses.size(); ++n) {
    const size_t i = (start + n) % uses.size();
    if (kind[i] == 0) {
      cur.push_back(MakeFin(uses[i], index[i], ends.empty() ? nullptr : &ends[ends_of[i]]));
    } else if (!cur.empty()) {
      chains.push_back(std::move(cur));
      cur.clear();
    }
  }
  if (!cur.empty()) chains.push_back(std::move(cur));
}

// Joins the runs of fins into closed loops of face fi at their vertices; the vertices the loops pass
// through are gathered in `loop_vertices` where there are degenerate edges to tell apart.
void Importer::JoinChains(int fi, std::vector<std::vector<int>>& chains, bool any_degenerate,
                          std::set<int>& loop_vertices) {
  std::vector<bool> used(chains.size(), false);
  for (size_t i = 0; i < chains.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    std::vector<int> ring = std::move(chains[i]);
    const int first = FinStart(fins_[ring.front()]);
    for (size_t guard = 0; guard < chains.size(); ++guard) {
      const int end = FinEnd(fins_[ring.back()]);
      if (end == first) break;
      size_t next = chains.size();
      for (size_t j = 0; j < chains.size(); ++j)
        if (!used[j] && FinStart(fins_[chains[j].front()]) == end) {
          next = j;
          break;
        }
      if (next == chains.size()) break;
      used[next] = true;
      ring.insert(ring.end(), chains[next].begin(), chains[next].end());
    }
    const int li = static_cast<int>(loops_.size());
    for (int fin : ring) {
      fins_[fin].loop = li;
      if (any_degenerate) loop_vertices.insert(FinStart(fins_[fin]));
    }
    IrLoop loop;
    loop.face = fi;
    loop.fins = std::move(ring);
    loops_.push_back(std::move(loop));
    faces_[fi].loops.push_back(li);
  }
}

// Degenerate edges that touch no loop: a cone apex becomes an apex loop, a smooth pole nothing.
void Importer::AddApexLoops(int fi, const TopoDS_Face& f, const Handle(Geom_Surface)& surf,
                            const std::vector<TopoDS_Edge>& degenerate, const std::set<int>& loop_vertices) {
  std::set<int> apexes;
  for (const TopoDS_Edge& d : degenerate) {
    TopoDS_Vertex v = TopExp::FirstVertex(d);
    if (v.IsNull()) continue;
    const int vi = VertexIndex(v);
    if (loop_vertices.count(vi) || apexes.count(vi)) continue;
    if (SmoothAtDegenerate(d, f, surf)) continue;
    apexes.insert(vi);
    IrEdge ie;
    ie.apex = true;
    ie.v0 = ie.v1 = vi;
    ie.tol = BRep_Tool::Tolerance(d);
    ie.segments.push_back({TopoDS::Edge(d.Oriented(TopAbs_FORWARD)), true});
    const int ei = static_cast<int>(edges_.size());
    edges_.push_back(ie);
    IrFin fin;
    fin.edge = ei;
    fin.positive = true;
    const int id = static_cast<int>(fins_.size());
    fins_.push_back(fin);
    edges_[ei].fins.push_back(id);
    IrLoop loop;
    loop.face = fi;
    loop.fins = {id};
    fins_[id].loop = static_cast<int>(loops_.size());
    faces_[fi].loops.push_back(static_cast<int>(loops_.size()));
    loops_.push_back(loop);
  }
}

void Importer::ReadWireEdges(const TopoDS_Shape& shape, int shell) {
  for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
    const int k = EdgeIndex(e);
    if (edge_of_occ_[k] >= 0 || edge_kind_[k] == 2) continue;
    IrEdge ie;
    const TopoDS_Edge fe = TopoDS::Edge(e.Oriented(TopAbs_FORWARD));
    TopLoc_Location el;
    double a = 0, b = 0;
    Handle(Geom_Curve) c = BRep_Tool::Curve(fe, el, a, b);
    if (c.IsNull()) continue;
    PlaceCurve(c, el, a, b, ie);
    TopoDS_Vertex va, vb;
    TopExp::Vertices(fe, va, vb);
    ie.v0 = va.IsNull() ? -1 : VertexIndex(va);
    ie.v1 = vb.IsNull() ? -1 : VertexIndex(vb);
    ie.tol = BRep_Tool::Tolerance(fe);
    ie.segments.push_back({fe, true});
    edge_of_occ_[k] = static_cast<int>(edges_.size());
    shells_[shell].wire_edges.push_back(static_cast<int>(edges_.size()));
    edges_.push_back(std::move(ie));
  }
}

}  // namespace kivu::pk::bridge::from_shape
