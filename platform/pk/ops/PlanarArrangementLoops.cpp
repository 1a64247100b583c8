// The last steps of the arrangement of plane faces: the kept pieces chained into loops and merged
// where they run on one line or circle, the loops nested into faces, and each face told the input
// faces it is made of, or the one input face it is as it was.
#include "pk/ops/PlanarArrangementSteps.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kivu::pk::ops::planar_sheet::arrangement {

// The kept pieces chained into loops: at each vertex one piece arrives and one leaves, or none. Each
// loop is merged through the vertices where its edges run on one curve, and kept with its area and
// what it was made of before merging.
bool Arranger::ChainLoops() {
  const int nv = static_cast<int>(out_.vertices.size());
  std::vector<int> arriving(nv, 0);
  leaving_.assign(nv, -1);
  for (int u : unique_) {
    const Piece& pc = pieces_[u];
    if (!pc.keep) continue;
    const int from = pc.forward ? pc.v0 : pc.v1, to = pc.forward ? pc.v1 : pc.v0;
    if (leaving_[from] >= 0 || ++arriving[to] > 1) return Refuse("more than two boundary pieces at a vertex");
    leaving_[from] = u;
    if (!pc.on_first) out_.on_first = false;
  }
  for (int v = 0; v < nv; ++v)
    if ((leaving_[v] >= 0) != (arriving[v] == 1)) return Refuse("a boundary piece ends at a vertex no other leaves");

  loop_of_vertex_.assign(nv, -1);
  std::vector<bool> used(pieces_.size(), false);
  for (int u : unique_) {
    if (!pieces_[u].keep || used[u]) continue;
    std::vector<ArrangedEdge> chain;
    for (int cur = u; !used[cur];) {
      used[cur] = true;
      const Piece& pc = pieces_[cur];
      ArrangedEdge ae;
      ae.geom = pc.forward ? pc.geom : Reversed(pc.geom);
      ae.v0 = pc.forward ? pc.v0 : pc.v1;
      ae.v1 = pc.forward ? pc.v1 : pc.v0;
      ae.geom.a = out_.vertices[ae.v0].at;
      ae.geom.b = out_.vertices[ae.v1].at;
      if (!ae.geom.arc && !ae.geom.free) ae.geom.length = Norm(ae.geom.b - ae.geom.a);
      ae.face = ins_[pc.in].face;
      ae.edge = ins_[pc.in].edge;
      ae.along = pc.forward;
      ae.whole = pc.from == 0.0 && pc.to == ins_[pc.in].e->length && !pc.alongside;
      ae.fixed = fixed_edges_.count(ins_[pc.in].shape) > 0;
      loop_of_vertex_[ae.v0] = static_cast<int>(loops_.size());
      chain.push_back(ae);
      cur = leaving_[ae.v1];
      if (cur < 0) return false;
    }
    if (chain.front().v0 != chain.back().v1) return false;
    int source = chain.front().face;
    for (const ArrangedEdge& ae : chain)
      if (!ae.whole || !ae.along || ae.face != source) source = -1;
    std::vector<ArrangedEdge> loop;
    if (!MergeChain(chain, loop)) return Refuse("a loop cannot be merged surely");
    Face2 as_face;
    for (const ArrangedEdge& ae : loop) as_face.edges.push_back(ae.geom);
    const double area = TwiceArea(as_face);
    if (!(std::abs(area) > 0.0)) return false;
    const size_t m = chain.size();
    loop_area_.push_back(area);
    loop_source_.push_back(source);
    loop_edges_.push_back(m);
    loop_merged_.push_back(loop.size() < m || (loop.size() == 1 && loop.front().merged));
    loops_.push_back(std::move(loop));
  }
  return true;
}

// The direction of the input edge `ae` lies on, run as the loop runs.
P2 Arranger::LineOf(const ArrangedEdge& ae) const {
  const Edge2& in = faces_[ae.face].edges[ae.edge];
  return (in.b - in.a) * ((ae.along ? 1.0 : -1.0) / in.length);
}

// Whether x and y, meeting at a vertex, merge there (as SameCurve answers); never an edge or at a
// vertex of a face left as it was, which the merging of redundant topology keeps.
int Arranger::Joinable(const ArrangedEdge& x, const ArrangedEdge& y) const {
  if (x.fixed || y.fixed || fixed_vertex_[y.v0]) return 0;
  const double near = PairBand(x.geom, y.geom);
  return x.geom.arc || y.geom.arc ? SameCurve(x.geom, y.geom, {}, {}, near)
                                  : SameCurve(x.geom, y.geom, LineOf(x), LineOf(y), near);
}

// The chain merged through the vertices where its edges run on one curve, from a vertex where they
// do not.
bool Arranger::MergeChain(const std::vector<ArrangedEdge>& chain, std::vector<ArrangedEdge>& loop) const {
  const size_t m = chain.size();
  size_t start = m;
  for (size_t k = 0; k < m && start == m; ++k) {
    const int same = Joinable(chain[(k + m - 1) % m], chain[k]);
    if (same < 0) return false;
    if (same == 0) start = k;
  }
  if (start == m) return Ring(chain, loop);
  for (size_t k = 0; k < m; ++k) {
    const ArrangedEdge& ae = chain[(start + k) % m];
    if (k > 0 && Joinable(loop.back(), ae) == 1) {
      ArrangedEdge& last = loop.back();
      last.geom.b = ae.geom.b;
      last.v1 = ae.v1;
      if (last.geom.arc) {
        last.geom.sweep += ae.geom.sweep;
        last.geom.length = last.geom.r * std::abs(last.geom.sweep);
      } else {
        last.geom.length = Norm(last.geom.b - last.geom.a);
      }
      last.whole = false;
      last.merged = true;
    } else {
      loop.push_back(ae);
    }
  }
  return true;
}

// A chain on one circle all round: a whole circle.
bool Arranger::Ring(const std::vector<ArrangedEdge>& chain, std::vector<ArrangedEdge>& loop) const {
  const size_t m = chain.size();
  if (!chain.front().geom.arc) return false;
  // A vertex of the target on it would keep its tag and stay on the circle, where the merging of
  // redundant topology leaves one vertex of its own choosing.
  for (const ArrangedEdge& ae : chain) {
    const ArrangedPoint& p = out_.vertices[ae.v0];
    if (m > 1 && p.face >= 0 && static_cast<size_t>(p.face) < first_faces_) return false;
  }
  ArrangedEdge ring = chain.front();
  double sweep = 0.0;
  for (const ArrangedEdge& ae : chain) sweep += ae.geom.sweep;
  if (std::abs(std::abs(sweep) - kTwoPi) > 1e-9) return false;
  ring.geom.sweep = sweep > 0.0 ? kTwoPi : -kTwoPi;
  ring.geom.full = true;
  ring.geom.b = ring.geom.a;
  ring.geom.length = ring.geom.r * kTwoPi;
  ring.v1 = ring.v0;
  ring.whole = m == 1 && chain.front().whole;
  ring.merged = m > 1;
  loop.push_back(ring);
  return true;
}

// Outer loops run anticlockwise, holes clockwise; each hole goes to the smallest outer loop around it.
bool Arranger::NestLoops() {
  face_of_loop_.assign(loops_.size(), -1);
  for (size_t l = 0; l < loops_.size(); ++l) {
    if (loop_area_[l] < 0.0) continue;
    face_of_loop_[l] = static_cast<int>(out_.faces.size());
    out_.faces.emplace_back();
    out_.faces.back().loops.push_back(loops_[l]);
    out_.faces.back().twice_area = loop_area_[l];
    outer_faces_.emplace_back();
    Box b;
    for (const ArrangedEdge& ae : loops_[l]) {
      outer_faces_.back().edges.push_back(ae.geom);
      const Box eb = BoxOf(ae.geom);
      b.Add({eb.x0, eb.y0});
      b.Add({eb.x1, eb.y1});
    }
    outer_box_.push_back(b);
  }
  for (size_t l = 0; l < loops_.size(); ++l) {
    if (loop_area_[l] > 0.0) continue;
    bool sure = false;
    const int f = FaceAround(loops_[l].front().geom.a, sure);
    if (!sure || f < 0) return Refuse("a hole lies in no face");
    face_of_loop_[l] = f;
    out_.faces[f].loops.push_back(loops_[l]);
    out_.faces[f].twice_area += loop_area_[l];
  }
  loops_of_face_.assign(out_.faces.size(), {});
  for (size_t l = 0; l < loops_.size(); ++l) loops_of_face_[face_of_loop_[l]].push_back(static_cast<int>(l));
  return true;
}

// The face around p (a point off every loop): the smallest outer loop holding it; -1 for none.
int Arranger::FaceAround(P2 p, bool& sure) const {
  int best = -1;
  sure = true;
  for (size_t f = 0; f < outer_faces_.size(); ++f) {
    if (!outer_box_[f].Holds(p, near_)) continue;
    bool s = false;
    const bool in = Inside(outer_faces_[f], p, s);
    if (!s) {
      sure = false;
      return -1;
    }
    if (in && (best < 0 || out_.faces[f].twice_area < out_.faces[best].twice_area)) best = static_cast<int>(f);
  }
  return best;
}

// The input faces each face is made of: those around the points its boundary was judged by, and
// those lying inside it, whose first vertex it holds (on its boundary or inside it).
bool Arranger::FindSources() {
  made_of_.assign(out_.faces.size(), std::vector<bool>(faces_.size(), false));
  if (!SourcesOfBoundaries()) return Refuse("the sources of a face");
  went_.assign(faces_.size(), false);
  if (subtract_ && !FacesGone()) return Refuse("a first face that went");
  for (size_t f = 0; f < faces_.size() && !subtract_; ++f) {
    if (fixed_[f]) continue;
    int fi = -1;
    if (!FaceHolding(f, fi) || fi < 0) return Refuse("the face holding an input face");
    made_of_[fi][f] = true;
  }
  for (size_t fi = 0; fi < out_.faces.size(); ++fi) {
    for (size_t f = 0; f < faces_.size(); ++f)
      if (made_of_[fi][f]) out_.faces[fi].sources.push_back(static_cast<int>(f));
    if (out_.faces[fi].sources.empty()) return false;
  }
  return true;
}

// Each face is made of the input faces around the points its boundary pieces were judged by.
bool Arranger::SourcesOfBoundaries() {
  for (int u : unique_) {
    const Piece& pc = pieces_[u];
    if (!pc.keep) continue;
    const int fi = face_of_loop_[loop_of_vertex_[pc.forward ? pc.v0 : pc.v1]];
    for (size_t f = 0; f < (subtract_ ? first_faces_ : faces_.size()); ++f) {
      if (fixed_[f] || made_of_[fi][f] || !face_box_[f].Holds(pc.inside, near_)) continue;
      bool sure = false;
      if (Inside(faces_[f], pc.inside, sure)) made_of_[fi][f] = true;
      if (!sure) return false;
    }
  }
  return true;
}

// In a subtraction a first face may go wholly, or lie within the result with no boundary piece beside
// it (among other first faces all round): the latter is not decided here.
bool Arranger::FacesGone() {
  for (size_t f = 0; f < faces_.size(); ++f) {
    if (f >= first_faces_ || fixed_[f]) continue;
    bool any = false;
    for (size_t fi = 0; fi < out_.faces.size() && !any; ++fi) any = made_of_[fi][f];
    if (any) continue;
    std::vector<Face2> tools(faces_.begin() + static_cast<long>(first_faces_), faces_.end());
    bool in_tools = false;
    if (!judge_.InsideOf(faces_[f], tools, in_tools) || !in_tools) return false;
    went_[f] = true;
  }
  return true;
}

// In a union, the face holding input face f's first vertex (on its boundary or inside it, and then
// not in one of its holes: the input face's inside is the union's); `fi` -1 when none does.
bool Arranger::FaceHolding(size_t f, int& fi) const {
  for (int i = 0; i < n_ && fi < 0; ++i)
    if (ins_[i].face == static_cast<int>(f)) {
      const int v = vertex_of_[first_point_[i]];
      if (loop_of_vertex_[v] >= 0) {
        fi = face_of_loop_[loop_of_vertex_[v]];
      } else {
        bool sure = false;
        fi = FaceAround(out_.vertices[v].at, sure);
        if (!sure || fi < 0) return false;
        for (size_t h = 1; h < out_.faces[fi].loops.size(); ++h) {
          Face2 hole;
          for (const ArrangedEdge& ae : out_.faces[fi].loops[h]) hole.edges.push_back(ae.geom);
          bool s = false;
          if (Inside(hole, out_.vertices[v].at, s) || !s) return false;
        }
      }
      break;
    }
  return true;
}

// A face that is one input face edge for edge, with nothing else in it, is that face; the faces that
// went and those left as they were are told after the others.
void Arranger::NameSameFaces() {
  for (size_t fi = 0; fi < out_.faces.size(); ++fi) {
    ArrangedFace& af = out_.faces[fi];
    if (af.sources.size() != 1) continue;
    const int src = af.sources.front();
    size_t count = 0;
    bool same = true;
    for (int l : loops_of_face_[fi]) {
      count += loop_edges_[l];
      same = same && loop_source_[l] == src && (!loop_merged_[l] || static_cast<size_t>(src) < first_faces_);
    }
    if (same && count == faces_[src].edges.size()) af.same_as = src;
  }
  for (size_t t = 0; t < faces_.size(); ++t)
    if (went_[t]) out_.gone.push_back(static_cast<int>(t));
  for (size_t t = 0; t < faces_.size(); ++t)
    if (fixed_[t]) {
      ArrangedFace af;
      af.sources = {static_cast<int>(t)};
      af.same_as = static_cast<int>(t);
      af.twice_area = std::abs(TwiceArea(faces_[t]));
      out_.faces.push_back(af);
    }
}

}  // namespace kivu::pk::ops::planar_sheet::arrangement
