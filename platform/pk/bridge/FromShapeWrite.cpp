// The writing of a body converted from an OCCT shape into the store: made anew, or rebuilt in place with
// only the records that change written; then the records numbered, what the body lost forgotten, and
// the map from the shape's sub-shapes to the body's tags filled.
#include "pk/bridge/FromShapeSteps.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include <TopoDS.hxx>

namespace kivu::pk::bridge {

template <class T>
using Handle = opencascade::handle<T>;

namespace from_shape {

namespace {

std::atomic<bool> g_whole_rewrite{false};

}  // namespace

void Importer::WriteStore(Tag& body) {
  const Tag partition = o_.replace ? s_.PartitionOf(o_.replace) : o_.partition;
  if (o_.replace && !g_whole_rewrite.load(std::memory_order_relaxed)) {
    WritePlanned(body, partition);
    return;
  }
  SessionWriter b(s_, partition);

  // The old body's records go, except what stays with the body itself.
  if (o_.replace) {
    store::Body& ob = *s_.Mut<store::Body>(o_.replace);
    std::unordered_set<Tag> construction(ob.construction.begin(), ob.construction.end());
    std::unordered_set<Tag> groups(ob.groups.begin(), ob.groups.end());
    for (auto& [tag, rec] : old_) {
      if (tag == o_.replace || construction.count(tag) || groups.count(tag)) continue;
      if (std::holds_alternative<store::Attrib>(*rec)) continue;
      s_.Erase(tag);
    }
    ob.regions.clear();
    ob.faces.clear();
    ob.edges.clear();
    ob.vertices.clear();
    ob.surfaces.clear();
    ob.curves.clear();
    ob.points.clear();
    ob.body_type = type_;
    body = o_.replace;
  } else {
    body = b.Body(type_);
  }

  BuildRecords(b, body);

  if (o_.replace) {
    EraseLostAttributes();
    KeepOldOrders(b, *s_.Mut<store::Body>(body));
    NumberNewRecords(body);
    ForgetLostMembers(body);
  }
}

// A body rebuilt in place, written where it changes: its records are made in memory as the whole
// rewrite makes them in the session (BuildRecords through a PlanWriter), then the old records that
// are gone are erased, new ones added, and those that differ written; a record that comes out as it
// was is left alone. The store ends as the whole rewrite leaves it.
void Importer::WritePlanned(Tag& body, Tag partition) {
  body = o_.replace;
  const store::Body& ob = std::get<store::Body>(*old_.at(o_.replace));
  std::unordered_set<Tag> kept(ob.construction.begin(), ob.construction.end());
  kept.insert(ob.groups.begin(), ob.groups.end());
  kept.insert(o_.replace);
  PlanWriter plan(s_, ob, old_, kept);
  plan.body.body_type = type_;
  plan.records.reserve(old_.size() + 16);
  BuildRecords(plan, body);
  KeepOldOrders(plan, plan.body);
  const bool numbered = NumberInPlan(plan);
  // The old records the plan has no place for go, except what stays with the body itself.
  for (auto& [tag, rec] : old_) {
    if (kept.count(tag) || std::holds_alternative<store::Attrib>(*rec)) continue;
    if (!plan.records.count(tag)) s_.Erase(tag);
  }
  for (auto& [tag, rec] : plan.records) {
    auto was = old_.find(tag);
    if (was == old_.end())
      s_.Insert(partition, std::move(rec));
    else if (!(*was->second == rec))
      *s_.Edit(tag) = std::move(rec);
  }
  store::Body& nb = *s_.Mut<store::Body>(body);
  nb.body_type = plan.body.body_type;
  nb.regions = std::move(plan.body.regions);
  nb.faces = std::move(plan.body.faces);
  nb.edges = std::move(plan.body.edges);
  nb.vertices = std::move(plan.body.vertices);
  nb.surfaces = std::move(plan.body.surfaces);
  nb.curves = std::move(plan.body.curves);
  nb.points = std::move(plan.body.points);
  if (numbered) nb.highest_ident = plan.body.highest_ident;
  EraseLostAttributes();
  if (!numbered) NumberNewRecords(body);
  ForgetLostMembers(body);
}

// The new records of the plan numbered as NumberNewRecords numbers them once they are written, in
// the order store::PartRecords reaches them in the written body: its regions each with its shells,
// its faces each with its loops, then its edges, vertices, surfaces, curves and points in the body's
// lists (fins carry no identifier). That walk takes these lists first and reaches other records only
// through them, so the order holds when every new record other than a fin is on them; false, the
// plan left as it was, when one is not.
bool Importer::NumberInPlan(PlanWriter& plan) {
  size_t fresh = 0;
  for (const auto& [tag, rec] : plan.records)
    if (!std::holds_alternative<store::Fin>(rec) && !old_.count(tag)) ++fresh;
  std::vector<store::Record*> order;
  order.reserve(fresh);
  std::unordered_set<Tag> listed;
  listed.reserve(fresh);
  auto take = [&](Tag t) {
    if (old_.count(t)) return;
    store::Record* r = plan.Edit(t);
    if (!r || std::holds_alternative<store::Fin>(*r) || !listed.insert(t).second) return;
    order.push_back(r);
  };
  const store::Body& nb = plan.body;
  for (Tag r : nb.regions) {
    take(r);
    if (const store::Region* reg = plan.Get<store::Region>(r))
      for (Tag sh : reg->shells) take(sh);
  }
  for (Tag f : nb.faces) {
    take(f);
    if (const store::Face* face = plan.Get<store::Face>(f))
      for (Tag l : face->loops) take(l);
  }
  for (const store::TagList* l : {&nb.edges, &nb.vertices, &nb.surfaces, &nb.curves, &nb.points})
    for (Tag t : *l) take(t);
  if (listed.size() != fresh) return false;
  int highest = std::get<store::Body>(*old_.at(o_.replace)).highest_ident;
  for (store::Record* r : order) {
    store::Header& h = store::HeaderOf(*r);
    if (h.ident) h.ident = ++highest;
  }
  plan.body.highest_ident = highest;
  return true;
}

// Attributes of entities that did not survive go (an old tag names a record again only when the
// entity survived: new entities get new tags).
void Importer::EraseLostAttributes() {
  for (auto& [tag, rec] : old_) {
    const store::Attrib* a = std::get_if<store::Attrib>(rec.get());
    if (a && !s_.Find(a->owner)) s_.Erase(tag);
  }
}

// New entities of a body rebuilt in place are numbered after its old highest node identifier, in
// store order.
void Importer::NumberNewRecords(Tag body) {
  const store::Body& ob = std::get<store::Body>(*old_.at(o_.replace));
  int highest = ob.highest_ident;
  for (Tag t : store::PartRecords(s_, body)) {
    if (t == body || old_.count(t)) continue;
    store::Header& h = store::HeaderOf(*s_.Edit(t));
    if (h.ident) h.ident = ++highest;
  }
  s_.Mut<store::Body>(body)->highest_ident = highest;
}

// The groups of a body rebuilt in place forget members that went.
void Importer::ForgetLostMembers(Tag body) {
  for (Tag g : s_.Mut<store::Body>(body)->groups)
    if (store::Group* gr = s_.Mut<store::Group>(g))
      gr->members.erase(
          std::remove_if(gr->members.begin(), gr->members.end(), [&](Tag m) { return s_.Find(m) == nullptr; }),
          gr->members.end());
}

void Importer::FillMap(Tag body, ShapeMap& map) {
  map = ShapeMap{};
  map.body = body;
  for (const IrFace& f : faces_) {
    if (!f.alive || !f.tag) continue;
    for (const TopoDS_Shape& src : f.sources) map.tags.Bind(src, f.tag);
    map.shapes[f.tag] = f.sources.front();
  }
  for (size_t vi = 0; vi < vertices_.size(); ++vi) {
    const IrVertex& v = vertices_[vi];
    if (!v.tag || vertex_uses_[vi] == 0) continue;
    for (const TopoDS_Shape& src : v.sources) map.tags.Bind(src, v.tag);
    map.shapes[v.tag] = v.sources.front();
  }
  for (const IrEdge& e : edges_) {
    if (!e.alive || !e.tag) continue;
    auto& list = map.edges[e.tag];
    for (auto& [occ, along] : e.segments) {
      map.tags.Bind(occ, e.tag);
      list.push_back(along ? occ : TopoDS::Edge(occ.Reversed()));
    }
  }
  for (const IrShell& sh : shells_) {
    if (!sh.tag || sh.occ.IsNull()) continue;
    if (sh.occ.ShapeType() == TopAbs_SHELL) map.tags.Bind(sh.occ, sh.tag);
    map.shapes[sh.tag] = sh.occ;
  }
  for (const IrLump& l : lumps_) {
    if (!l.tag) continue;
    map.tags.Bind(l.occ, l.tag);
    map.shapes[l.tag] = l.occ;
  }
  for (size_t k = 0; k < surfaces_.size(); ++k) {
    const SurfaceSlot& ss = surfaces_[k];
    if (!ss.tag || !ss.loc.IsIdentity()) continue;
    map.geometry[ss.raw] = ShapeMap::GeomUse{ss.tag, Handle(Standard_Transient)(ss.global), ss.normal_sign};
  }
  for (const CurveSlot& cs : curves_) {
    if (!cs.tag || !cs.loc.IsIdentity()) continue;
    map.geometry[cs.raw] = ShapeMap::GeomUse{cs.tag, Handle(Standard_Transient)(cs.global), 1};
  }
}

}  // namespace from_shape

bool SetWholeRewrite(bool whole) { return from_shape::g_whole_rewrite.exchange(whole); }

}  // namespace kivu::pk::bridge
