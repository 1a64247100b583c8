// The records of a body converted from an OCCT shape, made through either writer (FromShapeWriters.h):
// the topology of the intermediate form with its geometry, old records restored where the body is
// rebuilt in place, and the old order of the body's lists kept.
#include "pk/bridge/FromShapeSteps.h"

#include <algorithm>
#include <unordered_map>

template <class T>
using Handle = opencascade::handle<T>;

namespace kivu::pk::bridge::from_shape {

// ---- Writing the store -----------------------------------------------------------------------------

template <class W>
void Importer::Restore(W& w, Tag tag) {
  auto it = old_.find(tag);
  if (it == old_.end()) return;
  store::Record* r = w.Edit(tag);
  if (!r) return;
  const store::Header& oh = store::HeaderOf(*it->second);
  store::Header& nh = store::HeaderOf(*r);
  nh.ident = oh.ident;
  nh.attribs = oh.attribs;
}

template <class W>
Tag Importer::ReinsertGeometry(W& b, Tag body, Tag old_geom) {
  if (auto it = reinserted_.find(old_geom); it != reinserted_.end()) return it->second;
  const store::Record& r = *old_.at(old_geom);
  Tag t = 0;
  if (const store::SurfaceEnt* su = std::get_if<store::SurfaceEnt>(&r)) {
    store::TagList deps;
    for (Tag d : su->depends_on) deps.push_back(old_.count(d) ? ReinsertGeometry(b, body, d) : 0);
    t = b.Surface(body, su->cls, su->geom, deps, false, old_geom);
  } else if (const store::CurveEnt* c = std::get_if<store::CurveEnt>(&r)) {
    store::TagList deps;
    for (Tag d : c->depends_on) deps.push_back(old_.count(d) ? ReinsertGeometry(b, body, d) : 0);
    t = b.Curve(body, c->cls, c->geom, deps, false, old_geom);
  }
  Restore(b, t);
  reinserted_[old_geom] = t;
  return t;
}

// The tolerance a vertex or edge gets: OCCT's, or none when OCCT's is within the accurate bound; a
// surviving entity keeps its old value unless OCCT needed a much larger one.
double KeptTolerance(double occt, double old) {
  if (old >= 0 && occt <= 10 * std::max(old, kAccurateTolerance)) return old;
  return occt > kAccurateTolerance ? occt : 0.0;
}

// Creates the entities of a converted record tree (dependencies first); returns the top one's tag.
template <class W>
Tag MakeGeometry(W& b, Tag body, const RecordGeom& g) {
  store::TagList deps;
  for (const RecordGeom& d : g.depends_on) deps.push_back(MakeGeometry(b, body, d));
  if (g.surface) return b.Surface(body, g.cls, g.surface, deps);
  return b.Curve(body, g.cls, g.curve, deps);
}

// The records of the body from the intermediate topology, through `b` (SessionWriter or PlanWriter).
template <class W>
void Importer::BuildRecords(W& b, Tag body) {
  // Old positions, for keeping surviving entities in their old order.
  std::unordered_map<Tag, size_t> old_pos;
  if (o_.replace) {
    const store::Body& ob = std::get<store::Body>(*old_.at(o_.replace));
    old_pos.reserve(ob.faces.size() + ob.edges.size() + ob.vertices.size());
    for (const store::TagList* l : {&ob.faces, &ob.edges, &ob.vertices})
      for (size_t i = 0; i < l->size(); ++i) old_pos[(*l)[i]] = i;
  }
  BuildRegionsAndShells(b, body);
  // Surfaces and faces.
  for (SurfaceSlot& ss : surfaces_) {
    if (ss.reuse) ss.tag = ReinsertGeometry(b, body, ss.reuse);
  }
  const auto face_order = InOldOrder(
      old_pos, faces_.size(), [&](size_t i) { return faces_[i].tag; }, [&](size_t i) { return faces_[i].alive; });
  BuildFaces(b, body, face_order);
  // Vertices with their points.
  CountUses();
  const auto vertex_order = InOldOrder(
      old_pos, vertices_.size(), [&](size_t i) { return vertices_[i].tag; },
      [&](size_t i) { return vertex_uses_[i] > 0; });
  BuildVertices(b, body, vertex_order);
  // Curves and edges.
  for (CurveSlot& cs : curves_)
    if (cs.reuse) cs.tag = ReinsertGeometry(b, body, cs.reuse);
  const auto edge_order = InOldOrder(
      old_pos, edges_.size(), [&](size_t i) { return edges_[i].tag; },
      [&](size_t i) { return edges_[i].alive && !edges_[i].fins.empty(); });
  std::vector<size_t> wire_order;
  for (size_t i = 0; i < edges_.size(); ++i)
    if (edges_[i].alive && edges_[i].fins.empty() && type_ == store::BodyType::Wire) wire_order.push_back(i);
  for (size_t ei : edge_order) BuildEdge(b, body, ei, false);
  for (size_t ei : wire_order) BuildEdge(b, body, ei, true);
  BuildLoopsAndFins(b, body, face_order);
  for (size_t ei : edge_order) OrderEdgeRing(b, ei);
}

// The live indices of `n` entities, stably sorted by their entities' old positions (new ones last).
template <class TagOf, class Alive>
std::vector<size_t> Importer::InOldOrder(const std::unordered_map<Tag, size_t>& old_pos, size_t n, TagOf tag_of,
                                         Alive alive) {
  std::vector<std::pair<size_t, size_t>> keyed;  // old position (SIZE_MAX for none), index
  bool in_order = true;
  for (size_t i = 0; i < n; ++i) {
    if (!alive(i)) continue;
    const Tag t = tag_of(i);
    const auto it = t ? old_pos.find(t) : old_pos.end();
    const size_t p = it == old_pos.end() ? SIZE_MAX : it->second;
    if (!keyed.empty() && p < keyed.back().first) in_order = false;
    keyed.emplace_back(p, i);
  }
  if (!in_order)
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<size_t> idx;
  idx.reserve(keyed.size());
  for (const auto& k : keyed) idx.push_back(k.second);
  return idx;
}

// Regions and shells (old ones keep their tags position by position).
template <class W>
void Importer::BuildRegionsAndShells(W& b, Tag body) {
  std::vector<Tag> old_regions;
  if (o_.replace) old_regions = std::get<store::Body>(*old_.at(o_.replace)).regions;
  struct RegionSlot {
    Tag tag = 0;
    size_t index = 0;
    size_t shells = 0;
  };
  size_t regions_made = 0;
  auto region = [&](bool solid) {
    RegionSlot r;
    r.index = regions_made++;
    Tag reuse = 0;
    if (r.index < old_regions.size()) {
      const store::Region* o = std::get_if<store::Region>(old_.at(old_regions[r.index]).get());
      if (o && o->solid == solid) reuse = old_regions[r.index];
    }
    r.tag = b.Region(body, solid, reuse);
    if (reuse) Restore(b, reuse);
    return r;
  };
  auto shell = [&](RegionSlot& r) {
    Tag reuse = 0;
    if (r.index < old_regions.size()) {
      const store::Region* o = std::get_if<store::Region>(old_.at(old_regions[r.index]).get());
      if (o && o->tag == r.tag && r.shells < o->shells.size() && !taken_.count(o->shells[r.shells]))
        reuse = o->shells[r.shells];
    }
    ++r.shells;
    if (reuse) taken_.insert(reuse);
    const Tag t = b.Shell(r.tag, reuse);
    if (reuse) Restore(b, reuse);
    return t;
  };
  if (type_ != store::BodyType::Solid) {
    RegionSlot reg = region(false);
    for (IrShell& sh : shells_) sh.tag = sh.front = shell(reg);
    return;
  }
  RegionSlot void_region = region(false);
  std::vector<RegionSlot> solids;
  for (IrLump& lump : lumps_) {
    solids.push_back(region(true));
    lump.tag = solids.back().tag;
  }
  for (size_t k = 0; k < lumps_.size(); ++k)
    for (int si : lumps_[k].shells) shells_[si].tag = shell(solids[k]);
  // The infinite void region gets a shell for each lump's outer boundary, holding its faces as front
  // faces as part files have it, unless the body being rebuilt was made without such shells.
  bool void_shell_wanted = true;
  if (o_.replace && !old_regions.empty())
    if (const store::Region* r = std::get_if<store::Region>(old_.at(old_regions.front()).get()))
      void_shell_wanted = !r->shells.empty();
  for (IrLump& lump : lumps_)
    for (int si : lump.shells) {
      IrShell& sh = shells_[si];
      if (sh.outer) {
        sh.front = void_shell_wanted ? shell(void_region) : 0;
      } else {
        RegionSlot cavity = region(false);
        sh.front = shell(cavity);
      }
    }
}

// The faces in store order, each on its surface (made when first wanted) with its sense.
template <class W>
void Importer::BuildFaces(W& b, Tag body, const std::vector<size_t>& face_order) {
  for (size_t fi : face_order) {
    IrFace& f = faces_[fi];
    SurfaceSlot& ss = surfaces_[face_surface_[fi]];
    if (!ss.tag) ss.tag = MakeGeometry(b, body, ss.rec);
    const store::SurfaceEnt* su = b.template Get<store::SurfaceEnt>(ss.tag);
    const int sense = su && su->geom && !su->geom->IsPositive() ? -1 : 1;
    const bool positive = ss.normal_sign * (f.reversed ? -1 : 1) * sense > 0;
    const IrShell& sh = shells_[f.shell];
    f.tag = b.Face(body, sh.tag, sh.front, ss.tag, positive, f.tag);
    Restore(b, f.tag);
  }
}

// The vertices in store order with their points: an old vertex keeps its point where it has not
// moved.
template <class W>
void Importer::BuildVertices(W& b, Tag body, const std::vector<size_t>& vertex_order) {
  for (size_t vi : vertex_order) {
    IrVertex& v = vertices_[vi];
    Tag point = 0;
    if (v.tag) {
      const store::Vertex* ov = std::get_if<store::Vertex>(old_.at(v.tag).get());
      if (ov && ov->point && old_.count(ov->point)) {
        const store::PointEnt* op = std::get_if<store::PointEnt>(old_.at(ov->point).get());
        if (op && op->geom && Distance(op->geom->Pvec(), V3(v.p)) <= 1e-12) {
          point = b.Point(body, op->geom, false, ov->point);
          Restore(b, point);
        }
      }
    }
    if (!point) point = b.Point(body, std::make_shared<const geom::Point>(V3(v.p)));
    const store::Vertex* old_vertex =
        v.tag && old_.count(v.tag) ? std::get_if<store::Vertex>(old_.at(v.tag).get()) : nullptr;
    v.tag = b.Vertex(body, point, v.tag);
    Restore(b, v.tag);
    b.template Mut<store::Vertex>(v.tag)->tolerance = KeptTolerance(v.tol, old_vertex ? old_vertex->tolerance : -1);
  }
}

// Edge ei on its curve (made when first wanted; none for an apex edge, or a tolerant edge that had
// none), as a wire edge of a wire body's shell or an edge of the body.
template <class W>
void Importer::BuildEdge(W& b, Tag body, size_t ei, bool wire) {
  IrEdge& e = edges_[ei];
  Tag curve = 0;
  const store::Edge* old_edge = e.tag && old_.count(e.tag) ? std::get_if<store::Edge>(old_.at(e.tag).get()) : nullptr;
  const bool keep_tolerant = old_edge && !old_edge->curve && !e.apex && curves_[edge_curve_[ei]].tolerant;
  if (!e.apex && !keep_tolerant) {
    CurveSlot& cs = curves_[edge_curve_[ei]];
    if (!cs.tag) cs.tag = MakeGeometry(b, body, cs.rec);
    curve = cs.tag;
  }
  const Tag vs = e.v0 >= 0 ? vertices_[e.v0].tag : 0;
  const Tag ve = e.v1 >= 0 ? vertices_[e.v1].tag : 0;
  e.tag = wire ? b.WireEdge(shells_[0].tag, vs, ve, curve, e.tag) : b.Edge(body, vs, ve, curve, e.tag);
  Restore(b, e.tag);
  b.template Mut<store::Edge>(e.tag)->tolerance = KeptTolerance(e.tol, old_edge ? old_edge->tolerance : -1);
}

// Loops and fins, face by face in store order: surviving loops first, in their old order.
template <class W>
void Importer::BuildLoopsAndFins(W& b, Tag body, const std::vector<size_t>& face_order) {
  for (size_t fi : face_order) {
    IrFace& f = faces_[fi];
    std::vector<int> ls;
    for (int li : f.loops)
      if (loops_[li].alive && !loops_[li].fins.empty()) ls.push_back(li);
    if (f.tag && old_.count(f.tag)) {
      const store::Face* of = std::get_if<store::Face>(old_.at(f.tag).get());
      // A face has few loops: their old places are looked up in its list (the last place of a tag
      // listed twice).
      auto pos = [&](Tag t) -> size_t {
        if (!of || !t) return SIZE_MAX;
        const auto it = std::find(of->loops.rbegin(), of->loops.rend(), t);
        return it == of->loops.rend() ? SIZE_MAX : static_cast<size_t>(of->loops.rend() - it) - 1;
      };
      std::stable_sort(ls.begin(), ls.end(), [&](int x, int y) { return pos(loops_[x].tag) < pos(loops_[y].tag); });
    }
    for (int li : ls) {
      IrLoop& l = loops_[li];
      l.tag = b.Loop(f.tag, l.tag);
      Restore(b, l.tag);
      for (int fid : l.fins) {
        IrFin& fin = fins_[fid];
        if (fin.edge < 0)
          fin.tag = b.IsolatedFin(l.tag, vertices_[fin.vertex].tag, fin.tag);
        else
          fin.tag = b.Fin(l.tag, edges_[fin.edge].tag, fin.positive, fin.tag);
        Restore(b, fin.tag);
        // A surviving fin of a tolerant edge keeps its own curve.
        if (auto of = old_.find(fin.tag); of != old_.end() && fin.edge >= 0)
          if (const store::Fin* ofin = std::get_if<store::Fin>(of->second.get());
              ofin && ofin->curve && old_.count(ofin->curve) && !b.template Get<store::Edge>(edges_[fin.edge].tag)->curve)
            b.template Mut<store::Fin>(fin.tag)->curve = ReinsertGeometry(b, body, ofin->curve);
      }
    }
  }
}

// Edge ei's ring: a surviving edge's fins in their old order, otherwise starting at a positive fin.
template <class W>
void Importer::OrderEdgeRing(W& b, size_t ei) {
  const IrEdge& e = edges_[ei];
  store::TagList ring;
  for (int fid : e.fins)
    if (fins_[fid].positive && fins_[fid].tag) ring.push_back(fins_[fid].tag);
  for (int fid : e.fins)
    if (!fins_[fid].positive && fins_[fid].tag) ring.push_back(fins_[fid].tag);
  if (auto old = old_.find(e.tag); old != old_.end())
    if (const store::Edge* oe = std::get_if<store::Edge>(old->second.get())) {
      // The old ring, each fin once, in order; an edge has few fins, so a list serves for the lookups.
      store::TagList old_ring;
      for (Tag f = oe->first_fin; f && std::find(old_ring.begin(), old_ring.end(), f) == old_ring.end() &&
                                  old_ring.size() <= old_.size();) {
        old_ring.push_back(f);
        auto of = old_.find(f);
        const store::Fin* fr = of == old_.end() ? nullptr : std::get_if<store::Fin>(of->second.get());
        f = fr ? fr->other : 0;
      }
      auto pos = [&](Tag t) -> size_t {
        const auto it = std::find(old_ring.begin(), old_ring.end(), t);
        return it == old_ring.end() ? SIZE_MAX : static_cast<size_t>(it - old_ring.begin());
      };
      std::stable_sort(ring.begin(), ring.end(), [&](Tag x, Tag y) { return pos(x) < pos(y); });
    }
  if (ring.size() > 1) b.SetEdgeFins(e.tag, ring);
}

// Sorts `now` so that the tags it shares with `before` come first, in their order there.
void KeepOldOrder(store::TagList& now, const store::TagList& before) {
  if (now.size() < 2) return;
  std::unordered_map<Tag, size_t> pos;
  pos.reserve(before.size());
  for (size_t i = 0; i < before.size(); ++i) pos[before[i]] = i;
  std::vector<std::pair<size_t, Tag>> keyed;  // old position (SIZE_MAX for none), tag
  keyed.reserve(now.size());
  bool in_order = true;
  for (Tag t : now) {
    const auto it = pos.find(t);
    const size_t p = it == pos.end() ? SIZE_MAX : it->second;
    if (!keyed.empty() && p < keyed.back().first) in_order = false;
    keyed.emplace_back(p, t);
  }
  if (in_order) return;
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (size_t i = 0; i < now.size(); ++i) now[i] = keyed[i].second;
}

// Surviving entities of a body rebuilt in place keep their old places in the body's chains of
// geometry and in the face lists of its shells (those of its regions; only old shells, written
// through `w`).
template <class W>
void Importer::KeepOldOrders(W& w, store::Body& nb) {
  const store::Body& ob = std::get<store::Body>(*old_.at(o_.replace));
  KeepOldOrder(nb.surfaces, ob.surfaces);
  for (Tag r : nb.regions)
    if (const store::Region* reg = w.template Get<store::Region>(r))
      for (Tag sh : store::TagList(reg->shells)) {
        auto was_it = old_.find(sh);
        if (was_it == old_.end()) continue;
        const store::Shell* was = std::get_if<store::Shell>(was_it->second.get());
        if (!was || !w.template Get<store::Shell>(sh)) continue;
        store::Shell* now = w.template Mut<store::Shell>(sh);
        KeepOldOrder(now->back_faces, was->back_faces);
        KeepOldOrder(now->front_faces, was->front_faces);
      }
  KeepOldOrder(nb.curves, ob.curves);
  KeepOldOrder(nb.points, ob.points);
}

// The writing of the store makes the records through either writer.
template void Importer::BuildRecords<SessionWriter>(SessionWriter& b, Tag body);
template void Importer::BuildRecords<PlanWriter>(PlanWriter& b, Tag body);
template void Importer::KeepOldOrders<SessionWriter>(SessionWriter& w, store::Body& nb);
template void Importer::KeepOldOrders<PlanWriter>(PlanWriter& w, store::Body& nb);

}  // namespace kivu::pk::bridge::from_shape
