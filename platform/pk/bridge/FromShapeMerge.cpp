// The clean-up of the intermediate topology of a shape read for the store: faces on one OCCT surface
// merged where they share edges, and edges merged at vertices that only split one smooth curve.
#include "pk/bridge/FromShapeSteps.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <Precision.hxx>

template <class T>
using Handle = opencascade::handle<T>;

namespace kivu::pk::bridge::from_shape {

// ---- Merging faces on one OCCT surface ----------------------------------------------------------------

void Importer::MergeFaces() {
  // Faces grouped by surface (handle and location) and orientation, within one shell.
  std::map<std::tuple<const Standard_Transient*, int, bool, int>, std::vector<int>> groups;
  for (int fi = 0; fi < static_cast<int>(faces_.size()); ++fi) {
    const IrFace& f = faces_[fi];
    if (!f.raw) continue;
    groups[{f.raw, f.loc.HashCode(IntegerLast()), f.reversed, f.shell}].push_back(fi);
  }
  for (auto& [key, members] : groups) {
    if (members.size() < 2) continue;
    // Connected components through edges that the group's faces share (two fins, two faces).
    std::map<int, int> parent;
    for (int f : members) parent[f] = f;
    std::function<int(int)> find = [&](int x) { return parent[x] == x ? x : parent[x] = find(parent[x]); };
    std::set<int> shared;
    for (int f : members)
      for (int l : faces_[f].loops)
        for (int fin : loops_[l].fins) {
          const int ei = fins_[fin].edge;
          if (ei < 0 || edges_[ei].fins.size() != 2) continue;
          const IrFin& a = fins_[edges_[ei].fins[0]];
          const IrFin& b = fins_[edges_[ei].fins[1]];
          const int fa = loops_[a.loop].face, fb = loops_[b.loop].face;
          if (fa == fb || !parent.count(fa) || !parent.count(fb) || a.positive == b.positive) continue;
          if (!faces_[fa].alive || !faces_[fb].alive) continue;
          shared.insert(ei);
          parent[find(fa)] = find(fb);
        }
    std::map<int, std::vector<int>> comps;
    for (int f : members) comps[find(f)].push_back(f);
    for (auto& [root, comp] : comps) {
      if (comp.size() < 2) continue;
      // Faces that each keep a tag stay apart: both survived the operation.
      int tagged = 0;
      for (int f : comp) tagged += faces_[f].tag ? 1 : 0;
      if (tagged > 1) continue;
      std::set<int> inner;
      for (int ei : shared) {
        const int fa = loops_[fins_[edges_[ei].fins[0]].loop].face;
        if (find(fa) == root) inner.insert(ei);
      }
      MergeFaceGroup(comp, inner);
    }
  }
}

// Merges faces into the first of them, dropping the edges they share; gives up (changing nothing)
// when a merged loop would not be a simple ring.
bool Importer::MergeFaceGroup(const std::vector<int>& group, const std::set<int>& shared) {
  std::vector<int> all_loops;
  for (int f : group) all_loops.insert(all_loops.end(), faces_[f].loops.begin(), faces_[f].loops.end());
  // Successor of every fin in its old loop.
  std::unordered_map<int, int> next;
  std::vector<int> kept;
  for (int l : all_loops) {
    const auto& ring = loops_[l].fins;
    for (size_t i = 0; i < ring.size(); ++i) next[ring[i]] = ring[(i + 1) % ring.size()];
  }
  auto removed = [&](int fin) { return fins_[fin].edge >= 0 && shared.count(fins_[fin].edge) > 0; };
  auto partner = [&](int fin) {
    const auto& fs = edges_[fins_[fin].edge].fins;
    return fs[0] == fin ? fs[1] : fs[0];
  };
  // New successor: past removed fins, through their partners.
  std::unordered_map<int, int> next2;
  for (int l : all_loops)
    for (int fin : loops_[l].fins) {
      if (removed(fin)) continue;
      int n = next[fin];
      for (size_t guard = 0; removed(n) && guard <= next.size(); ++guard) n = next[partner(n)];
      if (removed(n)) return false;
      next2[fin] = n;
      kept.push_back(fin);
    }
  std::vector<std::vector<int>> rings;
  std::unordered_set<int> seen;
  for (int fin : kept) {
    if (seen.count(fin)) continue;
    std::vector<int> ring;
    std::set<int> verts;
    int cur = fin;
    for (size_t guard = 0; guard <= kept.size(); ++guard) {
      if (seen.count(cur)) break;
      seen.insert(cur);
      ring.push_back(cur);
      const int v = FinStart(fins_[cur]);
      if (v >= 0 && !verts.insert(v).second) return false;  // the loop would pinch at a vertex
      cur = next2[cur];
    }
    if (cur != fin) return false;
    rings.push_back(ring);
  }
  // Apply: one face (one that keeps a tag, if any) takes every ring; the others and the shared edges go.
  int target = group.front();
  for (int f : group)
    if (faces_[f].tag) {
      target = f;
      break;
    }
  for (int l : all_loops) loops_[l].alive = false;
  faces_[target].loops.clear();
  for (auto& ring : rings) {
    IrLoop loop;
    loop.face = target;
    loop.fins = ring;
    const int li = static_cast<int>(loops_.size());
    for (int fin : ring) fins_[fin].loop = li;
    loops_.push_back(loop);
    faces_[target].loops.push_back(li);
  }
  for (int other : group) {
    if (other == target) continue;
    IrFace& f = faces_[other];
    f.alive = false;
    f.loops.clear();
    faces_[target].sources.insert(faces_[target].sources.end(), f.sources.begin(), f.sources.end());
  }
  for (int ei : shared) {
    edges_[ei].alive = false;
    edges_[ei].fins.clear();
  }
  return true;
}

// ---- Merging edges at vertices that bound nothing else ---------------------------------------------

void Importer::CountUses() {
  vertex_uses_.assign(vertices_.size(), 0);
  for (const IrEdge& e : edges_) {
    if (!e.alive) continue;
    if (e.v0 >= 0) ++vertex_uses_[e.v0];
    if (e.v1 >= 0) ++vertex_uses_[e.v1];
  }
  for (const IrFin& f : fins_)
    if (f.edge < 0 && f.vertex >= 0 && f.loop >= 0 && loops_[f.loop].alive) vertex_uses_[f.vertex] += 3;
}

void Importer::MergeEdges() {
  // Vertices -> incident live edges.
  std::vector<std::vector<int>> at(vertices_.size());
  auto rebuild = [&] {
    for (auto& a : at) a.clear();
    for (int ei = 0; ei < static_cast<int>(edges_.size()); ++ei) {
      const IrEdge& e = edges_[ei];
      if (!e.alive) continue;
      if (e.v0 >= 0) at[e.v0].push_back(ei);
      if (e.v1 >= 0) at[e.v1].push_back(ei);
    }
  };
  rebuild();
  std::vector<bool> pinned(vertices_.size(), false);
  for (const IrFin& f : fins_)
    if (f.edge < 0 && f.vertex >= 0) pinned[f.vertex] = true;
  for (int vi = 0; vi < static_cast<int>(vertices_.size()); ++vi)
    if (vertices_[vi].tag) pinned[vi] = true;

  // Closed curve records of the old body (intersection curves, closed B-curves) carry ring edges too.
  auto ring_capable = [&](const IrEdge& e) {
    if (RingCurve(e.curve)) return true;
    if (!o_.old_map || !e.loc.IsIdentity()) return false;
    auto g = o_.old_map->geometry.find(e.raw);
    if (g == o_.old_map->geometry.end() || !old_.count(g->second.tag)) return false;
    const store::CurveEnt* ce = std::get_if<store::CurveEnt>(old_.at(g->second.tag).get());
    if (!ce || !ce->geom) return false;
    const geom::ParamInfo pi = ce->geom->Param();
    return pi.periodic || pi.closed;
  };
  // Loops holding each fin's edge, for checking that two edges bound the same loops.
  auto loops_of = [&](int ei) {
    std::multiset<int> ls;
    for (int fin : edges_[ei].fins) ls.insert(fins_[fin].loop);
    return ls;
  };

  for (int vi = 0; vi < static_cast<int>(vertices_.size()); ++vi) {
    if (pinned[vi]) continue;
    std::vector<int> inc = at[vi];
    if (inc.size() != 2) continue;
    const double tol = std::max(vertices_[vi].tol, Precision::Confusion()) * 10;
    if (inc[0] == inc[1]) {
      // A closed edge whose vertex bounds nothing else: a ring edge on a full circle or ellipse.
      IrEdge& e = edges_[inc[0]];
      if (e.apex || !ring_capable(e)) continue;
      e.v0 = e.v1 = -1;
      e.t1 = e.t0 + (e.curve->IsPeriodic() ? e.curve->Period() : e.t1 - e.t0);
      at[vi].clear();
      continue;
    }
    int si = inc[0], ai = inc[1];
    if (edges_[ai].tag && !edges_[si].tag) std::swap(si, ai);
    IrEdge& s = edges_[si];
    IrEdge& a = edges_[ai];
    if (s.apex || a.apex || (s.tag && a.tag)) continue;
    if (s.v0 == s.v1 || a.v0 == a.v1) continue;
    if (!SameCurve(s, a, tol)) continue;
    if (loops_of(si) != loops_of(ai) || s.fins.size() != a.fins.size()) continue;
    const bool s_ends_here = s.v1 == vi;
    const bool a_starts_here = a.v0 == vi;
    const bool same_dir = s_ends_here == a_starts_here;
    const int far = a_starts_here ? a.v1 : a.v0;
    // New range on s's curve.
    const gp_Pnt farp = vertices_[far].p;
    const double period = s.curve->IsPeriodic() ? s.curve->Period() : 0.0;
    if (s_ends_here) {
      double t = same_dir && a.raw == s.raw ? s.t1 + (a.t1 - a.t0) : ParamOn(s.curve, farp, s.t1);
      if (period > 0)
        while (t <= s.t1 + 1e-12) t += period;
      s.t1 = t;
      s.v1 = far;
    } else {
      double t = same_dir && a.raw == s.raw ? s.t0 - (a.t1 - a.t0) : ParamOn(s.curve, farp, s.t0);
      if (period > 0)
        while (t >= s.t0 - 1e-12) t -= period;
      s.t0 = t;
      s.v0 = far;
    }
    // a's segments join s's; a's fins leave their loops.
    for (auto& p : a.segments) {
      const bool along = same_dir ? p.second : !p.second;
      if (s_ends_here)
        s.segments.push_back({p.first, along});
      else
        s.segments.insert(s.segments.begin(), {p.first, along});
    }
    for (int fin : a.fins) {
      IrLoop& l = loops_[fins_[fin].loop];
      l.fins.erase(std::remove(l.fins.begin(), l.fins.end(), fin), l.fins.end());
      fins_[fin].loop = -1;
    }
    a.fins.clear();
    a.alive = false;
    s.tol = std::max(s.tol, a.tol);
    at[vi].clear();
    std::replace(at[far].begin(), at[far].end(), ai, si);
    // The far vertex may now be the closing vertex of a ring: look at it again later in the loop.
    if (far < vi && !pinned[far] && at[far].size() == 2 && at[far][0] == at[far][1]) {
      IrEdge& e = edges_[at[far][0]];
      if (!e.apex && ring_capable(e)) {
        e.v0 = e.v1 = -1;
        e.t1 = e.t0 + (e.curve->IsPeriodic() ? e.curve->Period() : e.t1 - e.t0);
        at[far].clear();
      }
    }
  }
}

}  // namespace kivu::pk::bridge::from_shape
