// The tags and geometry of a body converted from an OCCT shape: tags claimed from the old map and the
// history (faces, edges and vertices, then loops and fins where they are as they were), and every
// curve and surface converted into its record, an old record kept where the OCCT object is its own.
#include "pk/bridge/FromShapeSteps.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <TopTools_ListOfShape.hxx>

template <class T>
using Handle = opencascade::handle<T>;

namespace kivu::pk::bridge::from_shape {

// ---- Tags -------------------------------------------------------------------------------------------

void Importer::ClaimTags() {
  if (!o_.old_map) return;
  const ShapeMap& om = *o_.old_map;
  const BRepTools_History* h = o_.history;
  auto supported = [](const TopoDS_Shape& sh) {
    const TopAbs_ShapeEnum t = sh.ShapeType();
    return t == TopAbs_VERTEX || t == TopAbs_EDGE || t == TopAbs_FACE;
  };
  // Unchanged sub-shapes first, then the modified ones (the first segment of a split keeps the tag).
  // Where several old shapes went into one (faces or edges merged), the oldest, the one of the lowest
  // tag, claims it: the old shapes are walked by tag, never in the hashed map's order.
  // Old shapes that became one new shape claim before those split into several: a split shape
  // whose piece merged with a neighbour keeps its tag on another piece, and the neighbour keeps its
  // own on the merged shape, where otherwise the neighbour would lose its tag and the split shape's
  // other piece take a new one.
  // The history is asked once per old shape: the images of each one it keeps (none when it is
  // unchanged), in the order of the old shapes.
  struct Survivor {
    const TopoDS_Shape* shape;
    Tag tag;
    const TopTools_ListOfShape* images;
  };
  const std::vector<std::pair<TopoDS_Shape, Tag>> old_shapes = om.TagsInOrder();
  std::vector<Survivor> survivors;
  survivors.reserve(old_shapes.size());
  for (const auto& [o, tag] : old_shapes) {
    if (!supported(o)) continue;
    if (!h) {
      survivors.push_back({&o, tag, nullptr});
      continue;
    }
    if (h->IsRemoved(o)) continue;
    const TopTools_ListOfShape& images = h->Modified(o);
    survivors.push_back({&o, tag, images.IsEmpty() ? nullptr : &images});
  }
  for (const Survivor& s : survivors)
    if (!s.images && !claim_.IsBound(*s.shape)) claim_.Bind(*s.shape, s.tag);
  for (const bool split : {false, true})
    for (const Survivor& s : survivors) {
      if (!s.images || (s.images->Extent() > 1) != split) continue;
      for (TopTools_ListOfShape::Iterator m(*s.images); m.More(); m.Next())
        if (!claim_.IsBound(m.Value())) claim_.Bind(m.Value(), s.tag);
    }

  // The first of `sources` (each read through `shape_of`) that claims an unclaimed tag of the class.
  auto pick = [&](const auto& sources, auto shape_of, auto is_class) -> Tag {
    for (const auto& source : sources) {
      const int* t = claim_.Seek(shape_of(source));
      if (!t || taken_.count(*t)) continue;
      auto old = old_.find(*t);
      if (old == old_.end() || !is_class(*old->second)) continue;
      taken_.insert(*t);
      return *t;
    }
    return 0;
  };
  auto is_face = [](const store::Record& r) { return std::holds_alternative<store::Face>(r); };
  auto is_edge = [](const store::Record& r) { return std::holds_alternative<store::Edge>(r); };
  auto is_vertex = [](const store::Record& r) { return std::holds_alternative<store::Vertex>(r); };
  auto shape = [](const TopoDS_Shape& sh) -> const TopoDS_Shape& { return sh; };
  auto segment = [](const std::pair<TopoDS_Edge, bool>& p) -> const TopoDS_Shape& { return p.first; };
  for (IrFace& f : faces_)
    if (f.alive) f.tag = pick(f.sources, shape, is_face);
  for (IrVertex& v : vertices_) v.tag = pick(v.sources, shape, is_vertex);
  for (IrEdge& e : edges_) e.tag = pick(e.segments, segment, is_edge);
}

// Loops and fins keep their tags when their face keeps its tag and the old loop had fins on the same
// edges (fins: the same edge with the same sense).
void ClaimLoopsAndFins(std::vector<IrFace>& faces, std::vector<IrLoop>& loops, std::vector<IrFin>& fins,
                       const std::vector<IrEdge>& edges, const std::vector<IrVertex>& vertices,
                       const OldRecords& old, std::unordered_set<Tag>& taken) {
  for (IrFace& f : faces) {
    if (!f.alive || !f.tag) continue;
    const store::Face* of = std::get_if<store::Face>(old.at(f.tag).get());
    if (!of) continue;
    for (int li : f.loops) {
      IrLoop& l = loops[li];
      if (!l.alive) continue;
      for (Tag ol : of->loops) {
        if (taken.count(ol) || !old.count(ol)) continue;
        const store::Loop* oloop = std::get_if<store::Loop>(old.at(ol).get());
        if (!oloop) continue;
        // The old loop's fins by (edge, sense) and by isolated vertex, sorted by use; of fins with
        // the same use the last in the ring stands for it.
        using Use = std::pair<Tag, bool>;
        std::vector<std::pair<Use, Tag>> by_use;
        Tag first = oloop->first_fin, cur = first;
        for (size_t guard = 0; cur && guard < old.size(); ++guard) {
          const auto o = old.find(cur);
          const store::Fin* ofin = o == old.end() ? nullptr : std::get_if<store::Fin>(o->second.get());
          if (!ofin) break;
          by_use.push_back({{ofin->edge ? ofin->edge : -ofin->vertex, ofin->positive || !ofin->edge}, cur});
          cur = ofin->forward;
          if (cur == first) break;
        }
        std::stable_sort(by_use.begin(), by_use.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        size_t kept_uses = 0;
        for (size_t i = 0; i < by_use.size(); ++i) {
          if (kept_uses > 0 && by_use[kept_uses - 1].first == by_use[i].first)
            by_use[kept_uses - 1].second = by_use[i].second;
          else
            by_use[kept_uses++] = by_use[i];
        }
        by_use.resize(kept_uses);
        auto fin_of = [&](const Use& u) -> Tag {
          const auto it = std::lower_bound(by_use.begin(), by_use.end(), u,
                                           [](const auto& a, const Use& b) { return a.first < b; });
          return it != by_use.end() && it->first == u ? it->second : 0;
        };
        bool match = false;
        for (int fi : l.fins) {
          const IrFin& fin = fins[fi];
          const Tag key = fin.edge >= 0 ? edges[fin.edge].tag : -vertices[fin.vertex].tag;
          if (key && fin_of({key, fin.positive || fin.edge < 0})) match = true;
        }
        if (!match) continue;
        l.tag = ol;
        taken.insert(ol);
        for (int fi : l.fins) {
          IrFin& fin = fins[fi];
          const Tag key = fin.edge >= 0 ? edges[fin.edge].tag : -vertices[fin.vertex].tag;
          const Tag u = key ? fin_of({key, fin.positive || fin.edge < 0}) : 0;
          if (u && !taken.count(u)) {
            fin.tag = u;
            taken.insert(u);
          }
        }
        // Start the ring where the old loop started.
        for (size_t k = 0; k < l.fins.size(); ++k)
          if (fins[l.fins[k]].tag == first && first) {
            std::rotate(l.fins.begin(), l.fins.begin() + static_cast<long>(k), l.fins.end());
            break;
          }
        break;
      }
    }
  }
}
// ---- Geometry ---------------------------------------------------------------------------------------

Status Importer::ConvertGeometry() {
  const ShapeMap* om = o_.old_map;
  // The slots made so far for each OCCT handle, in the order made: the first one with the same
  // location is the one an entity shares.
  std::unordered_map<const Standard_Transient*, std::vector<int>> slots_of;
  face_surface_.assign(faces_.size(), -1);
  for (size_t fi = 0; fi < faces_.size(); ++fi) {
    const IrFace& f = faces_[fi];
    if (!f.alive) continue;
    if (f.surf.IsNull()) return Status::Error(PK_ERROR_missing_geom, "a face has no surface");
    int slot = -1;
    std::vector<int>& same_raw = slots_of[f.raw];
    for (int k : same_raw)
      if (surfaces_[k].loc.IsEqual(f.loc)) {
        slot = k;
        break;
      }
    if (slot < 0) {
      SurfaceSlot ss;
      ss.raw = f.raw;
      ss.loc = f.loc;
      ss.global = f.surf;
      if (om && f.loc.IsIdentity()) {
        auto g = om->geometry.find(f.raw);
        if (g != om->geometry.end() && old_.count(g->second.tag) &&
            std::holds_alternative<store::SurfaceEnt>(*old_.at(g->second.tag))) {
          ss.reuse = g->second.tag;
          ss.normal_sign = g->second.normal_sign;
        }
      }
      if (!ss.reuse) {
        std::string why;
        if (!SurfaceFromOcct(f.surf, ss.rec, &why)) return Status::Error(PK_ERROR_bad_geometry, why);
        ss.normal_sign = ss.rec.map.NormalSign();
        // The surface in global coordinates is the record's OCCT surface: the shape's own when the
        // face has no location, else its placed copy, which the next conversion of the body uses as
        // it is (and under which the p-curves of the face's edges are kept).
        if (ss.rec.surface && IsIdentity(ss.rec.map)) geom::AdoptOcctSurface(*ss.rec.surface, f.surf);
      }
      slot = static_cast<int>(surfaces_.size());
      surfaces_.push_back(std::move(ss));
      same_raw.push_back(slot);
    }
    face_surface_[fi] = slot;
  }
  slots_of.clear();
  edge_curve_.assign(edges_.size(), -1);
  for (size_t ei = 0; ei < edges_.size(); ++ei) {
    const IrEdge& e = edges_[ei];
    if (!e.alive || e.apex) continue;
    if (e.curve.IsNull()) return Status::Error(PK_ERROR_missing_geom, "an edge has no curve");
    int slot = -1;
    std::vector<int>& same_raw = slots_of[e.raw];
    for (int k : same_raw)
      if (curves_[k].loc.IsEqual(e.loc)) {
        slot = k;
        break;
      }
    if (slot >= 0 && curves_[slot].reuse == 0 && curves_[slot].rec.cls == PK_CLASS_bcurve &&
        (Handle(Geom_Circle)::DownCast(e.curve).IsNull() && Handle(Geom_Line)::DownCast(e.curve).IsNull())) {
      // Curves converted over one edge's range are not shared with edges using other ranges.
      if (curves_[slot].t0 > e.t0 || curves_[slot].t1 < e.t1) slot = -1;
    }
    if (slot < 0) {
      CurveSlot cs;
      cs.raw = e.raw;
      cs.loc = e.loc;
      cs.global = e.curve;
      cs.t0 = e.t0;
      cs.t1 = e.t1;
      if (om && e.loc.IsIdentity()) {
        auto g = om->geometry.find(e.raw);
        if (g != om->geometry.end() && old_.count(g->second.tag) &&
            std::holds_alternative<store::CurveEnt>(*old_.at(g->second.tag)))
          cs.reuse = g->second.tag;
        else if (g != om->geometry.end() && g->second.tag == 0)
          cs.tolerant = true;
      }
      if (!cs.reuse) {
        std::string why;
        if (!CurveFromOcct(e.curve, e.t0, e.t1, cs.rec, &why)) return Status::Error(PK_ERROR_bad_geometry, why);
        if (cs.rec.curve && IsIdentity(cs.rec.curve_map)) geom::AdoptOcctCurve(*cs.rec.curve, e.curve);
      }
      slot = static_cast<int>(curves_.size());
      curves_.push_back(std::move(cs));
      same_raw.push_back(slot);
    }
    edge_curve_[ei] = slot;
    // A curve record kept from the old body says which way its edges run: against its parameter when
    // its sense is '-'. The OCCT edge runs along the parameter, so the store edge is reversed.
    if (const Tag r = curves_[slot].reuse) {
      const store::CurveEnt* ce = std::get_if<store::CurveEnt>(old_.at(r).get());
      if (ce && ce->geom && !ce->geom->IsPositive()) {
        IrEdge& ed = edges_[ei];
        std::swap(ed.v0, ed.v1);
        std::swap(ed.t0, ed.t1);
        for (auto& p : ed.segments) p.second = !p.second;
        std::reverse(ed.segments.begin(), ed.segments.end());
        for (int f : ed.fins) fins_[f].positive = !fins_[f].positive;
      }
    }
  }
  return Status{};
}

}  // namespace kivu::pk::bridge::from_shape
