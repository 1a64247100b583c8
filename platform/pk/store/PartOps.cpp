#include "pk/store/PartOps.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <unordered_map>
#include <unordered_set>

namespace kivu::pk::store {

namespace {

template <class F>
void Each(TagList& l, F& f) {
  for (Tag& t : l) f(t);
}

// A map from tags to values for the length of one walk over a part, without a hash lookup per tag:
// a table indexed by tag from `low` on (the session's lowest record tag, so that its size follows the
// tags of the records alive, not every tag drawn so far) whose entries count as empty unless they
// carry the current walk's stamp. The table is the thread's own and kept from walk to walk; a tag
// outside its reach goes to a hash map. One walk at a time per table: a walk does not start another of
// the same kind.
template <class V, int Kind>
class WalkMap {
 public:
  explicit WalkMap(Tag low) : t_(Table(own_)), low_(low) {
    if (++t_.stamp == 0) {  // the stamps went round: forget every entry
      for (Entry& e : t_.entries) e.stamp = 0;
      t_.stamp = 1;
    }
    t_.far.clear();
  }
  WalkMap(const WalkMap&) = delete;
  WalkMap& operator=(const WalkMap&) = delete;

  // Sets t's value unless t has one; returns whether it had none.
  bool Insert(Tag t, V v) {
    if (Entry* e = Dense(t)) {
      if (e->stamp == t_.stamp) return false;
      *e = Entry{t_.stamp, v};
      return true;
    }
    return t_.far.emplace(t, v).second;
  }
  // t's value, or null.
  const V* Get(Tag t) const {
    if (const std::size_t i = Index(t); i < t_.entries.size()) {
      const Entry& e = t_.entries[i];
      return e.stamp == t_.stamp ? &e.value : nullptr;
    }
    auto it = t_.far.find(t);
    return it == t_.far.end() ? nullptr : &it->second;
  }

 private:
  static constexpr std::size_t kReach = std::size_t{1} << 24;
  struct Entry {
    std::uint32_t stamp = 0;
    V value{};
  };
  struct Tables {
    std::vector<Entry> entries;
    std::uint32_t stamp = 0;
    std::unordered_map<Tag, V> far;
    ~Tables() { Gone() = true; }
  };
  // Whether the thread's tables were destroyed: a flag without a destructor, so that it still answers
  // while the thread's exit handlers run.
  static bool& Gone() {
    thread_local bool gone = false;
    return gone;
  }
  // The thread's tables; once they are destroyed (a part deleted from an exit handler that runs after
  // them), tables of the walk's own, held in `own`.
  static Tables& Table(std::unique_ptr<Tables>& own) {
    if (!Gone()) {
      thread_local Tables tables;
      if (!Gone()) return tables;
    }
    own = std::make_unique<Tables>();
    return *own;
  }
  // The place of t in the table: kReach or more when t lies outside its reach.
  std::size_t Index(Tag t) const { return static_cast<std::size_t>(static_cast<std::int64_t>(t) - low_); }
  Entry* Dense(Tag t) {
    const std::size_t i = Index(t);
    if (i >= kReach) return nullptr;
    if (i >= t_.entries.size()) t_.entries.resize(std::min(kReach, std::max(i + 1, 2 * t_.entries.size())));
    return &t_.entries[i];
  }
  std::unique_ptr<Tables> own_;  // declared before t_, which may refer to it
  Tables& t_;
  std::int64_t low_;
};

struct Unit {};

bool IsGeometryRecord(const Record* r) {
  return r && (std::holds_alternative<PointEnt>(*r) || std::holds_alternative<CurveEnt>(*r) ||
               std::holds_alternative<SurfaceEnt>(*r) || std::holds_alternative<TransformEnt>(*r));
}

// ForEachTagRef for any callable: the copy of a part rewrites every tag of every record through it
// and calls it directly.
template <class F>
void EachTagRef(Record& r, F& f) {
  std::visit(
      [&](auto& rec) {
        using T = std::decay_t<decltype(rec)>;
        Each(rec.attribs, f);
        if constexpr (std::is_same_v<T, Body>) {
          Each(rec.regions, f); Each(rec.faces, f); Each(rec.edges, f); Each(rec.vertices, f);
          Each(rec.surfaces, f); Each(rec.curves, f); Each(rec.points, f); Each(rec.construction, f);
          Each(rec.ref_instances, f); Each(rec.groups, f);
        } else if constexpr (std::is_same_v<T, Region>) {
          f(rec.body); Each(rec.shells, f);
        } else if constexpr (std::is_same_v<T, Shell>) {
          f(rec.body); f(rec.region); Each(rec.back_faces, f); Each(rec.front_faces, f);
          Each(rec.wire_edges, f); f(rec.acorn_vertex);
        } else if constexpr (std::is_same_v<T, Face>) {
          f(rec.body); f(rec.back_shell); f(rec.front_shell); Each(rec.loops, f); f(rec.surface);
        } else if constexpr (std::is_same_v<T, Loop>) {
          f(rec.face); f(rec.first_fin);
        } else if constexpr (std::is_same_v<T, Fin>) {
          f(rec.loop); f(rec.forward); f(rec.backward); f(rec.other); f(rec.edge); f(rec.vertex);
          f(rec.curve);
        } else if constexpr (std::is_same_v<T, Edge>) {
          f(rec.body); f(rec.shell); f(rec.first_fin); f(rec.start); f(rec.end); f(rec.curve);
        } else if constexpr (std::is_same_v<T, Vertex>) {
          f(rec.body); f(rec.shell); f(rec.point);
        } else if constexpr (std::is_same_v<T, PointEnt> || std::is_same_v<T, TransformEnt>) {
          f(rec.owner);
        } else if constexpr (std::is_same_v<T, CurveEnt> || std::is_same_v<T, SurfaceEnt>) {
          f(rec.owner); Each(rec.depends_on, f);
        } else if constexpr (std::is_same_v<T, Assembly>) {
          Each(rec.sub_instances, f); Each(rec.ref_instances, f); Each(rec.construction, f);
          Each(rec.groups, f);
        } else if constexpr (std::is_same_v<T, Instance>) {
          f(rec.assembly); f(rec.part); f(rec.transform);
        } else if constexpr (std::is_same_v<T, Attrib>) {
          f(rec.owner);
          for (AttribField& fld : rec.fields)
            if (fld.type == FieldType::Tag) Each(fld.ints, f);
        } else if constexpr (std::is_same_v<T, Group>) {
          f(rec.owner); Each(rec.members, f);
        }
      },
      r);
}

}  // namespace

void ForEachTagRef(Record& r, const std::function<void(Tag&)>& f) { EachTagRef(r, f); }

TagList LoopFins(const Session& s, Tag loop, std::size_t limit) {
  TagList out;
  const Loop* l = s.Get<Loop>(loop);
  if (!l || !l->first_fin) return out;
  if (limit == 0) limit = s.PartitionSize(loop) + 1;
  out.reserve(std::min<std::size_t>(limit, 8));  // room for the usual loop at once
  Tag f = l->first_fin;
  while (f && out.size() < limit) {
    const Fin* fin = s.Get<Fin>(f);
    if (!fin) break;
    out.push_back(f);
    f = fin->forward;
    if (f == l->first_fin) break;
  }
  return out;
}

TagList EdgeFins(const Session& s, Tag edge, std::size_t limit) {
  TagList out;
  const Edge* e = s.Get<Edge>(edge);
  if (!e || !e->first_fin) return out;
  if (limit == 0) limit = s.PartitionSize(edge) + 1;
  out.reserve(std::min<std::size_t>(limit, 2));  // the fins of a manifold edge
  Tag f = e->first_fin;
  while (f && out.size() < limit) {
    const Fin* fin = s.Get<Fin>(f);
    if (!fin) break;
    out.push_back(f);
    f = fin->other;
    if (f == e->first_fin) break;
  }
  return out;
}

TagList PartRecords(const Session& s, Tag part) { return PartRecords(s, part, nullptr); }

TagList PartRecords(const Session& s, Tag part, TagList* looked_at) {
  TagList out;
  // The record of each tag of `out`, in step with it: the later passes read the records found
  // without looking their tags up again (nothing changes them during the walk).
  std::vector<const Record*> recs;
  WalkMap<Unit, 0> seen(s.DenseTagsFrom());
  auto add = [&](Tag t) {
    if (!t) return;
    const Record* r = s.Find(t);
    if (!r) {
      if (looked_at) looked_at->push_back(t);
      return;
    }
    if (seen.Insert(t, Unit{})) {
      out.push_back(t);
      recs.push_back(r);
    }
  };
  // The records of the geometry that the records from `from` on are defined from, and of what
  // that geometry is defined from in turn.
  auto add_dependencies = [&](std::size_t from) {
    for (std::size_t i = from; i < out.size(); ++i) {
      const Record* r = recs[i];
      if (const CurveEnt* c = std::get_if<CurveEnt>(r)) for (Tag d : c->depends_on) add(d);
      else if (const SurfaceEnt* su = std::get_if<SurfaceEnt>(r)) for (Tag d : su->depends_on) add(d);
    }
  };
  if (const Body* b = s.Get<Body>(part)) {
    // Room for the usual body: each edge has two fins, a vertex per edge or so, geometry per entity.
    const std::size_t room = 1 + b->regions.size() + 2 * b->faces.size() + 4 * b->edges.size() +
                             2 * b->vertices.size() + b->surfaces.size() + b->curves.size() + b->points.size() +
                             b->construction.size();
    out.reserve(room);
    recs.reserve(room);
    add(part);
    std::vector<const Shell*> shells;
    std::vector<const Fin*> fins;
    for (Tag r : b->regions) {
      add(r);
      if (const Region* reg = s.Get<Region>(r))
        for (Tag sh : reg->shells) {
          add(sh);
          if (const Shell* shell = s.Get<Shell>(sh)) shells.push_back(shell);
        }
    }
    for (Tag f : b->faces) {
      add(f);
      if (const Face* face = s.Get<Face>(f))
        for (Tag l : face->loops) {
          add(l);
          // The loop's fin ring, walked as LoopFins walks it.
          const Loop* loop = s.Get<Loop>(l);
          if (!loop || !loop->first_fin) continue;
          const std::size_t limit = s.PartitionSize(l) + 1;
          std::size_t n = 0;
          for (Tag f = loop->first_fin; f && n < limit; ++n) {
            const Fin* fin = s.Get<Fin>(f);
            if (!fin) {
              if (looked_at) looked_at->push_back(f);
              break;
            }
            add(f);
            fins.push_back(fin);
            f = fin->forward;
            if (f == loop->first_fin) break;
          }
        }
    }
    // Edges and vertices: the body's chains first, then any the topology reaches that the chains miss.
    for (Tag e : b->edges) add(e);
    for (const Fin* f : fins) add(f->edge);
    for (const Shell* shell : shells)
      for (Tag e : shell->wire_edges) add(e);
    const std::size_t edges_end = out.size();
    for (Tag v : b->vertices) add(v);
    for (std::size_t i = 0; i < edges_end; ++i)
      if (const Edge* e = std::get_if<Edge>(recs[i])) {
        add(e->start);
        add(e->end);
      }
    for (const Fin* f : fins) add(f->vertex);
    for (const Shell* shell : shells) add(shell->acorn_vertex);
    for (Tag g : b->surfaces) add(g);
    for (Tag g : b->curves) add(g);
    for (Tag g : b->points) add(g);
    for (Tag g : b->construction) add(g);
    // Geometry reached from the topology or from other geometry but missing from the chains.
    const std::size_t topo_end = out.size();
    for (std::size_t i = 0; i < topo_end; ++i) {
      const Record* r = recs[i];
      if (const Face* f = std::get_if<Face>(r)) add(f->surface);
      else if (const Edge* e = std::get_if<Edge>(r)) add(e->curve);
      else if (const Fin* fin = std::get_if<Fin>(r)) add(fin->curve);
      else if (const Vertex* v = std::get_if<Vertex>(r)) add(v->point);
    }
    add_dependencies(0);
    for (Tag g : b->groups) add(g);
  } else if (const Assembly* a = s.Get<Assembly>(part)) {
    add(part);
    for (Tag in : a->sub_instances) {
      add(in);
      if (const Instance* inst = s.Get<Instance>(in)) add(inst->transform);
    }
    for (Tag g : a->construction) add(g);
    add_dependencies(0);
    for (Tag g : a->groups) add(g);
  } else {
    return out;
  }
  const std::size_t owners_end = out.size();
  // Attributes where topology or geometry was looked for end the walk there as a missing record does.
  if (looked_at)
    for (std::size_t i = 0; i < owners_end; ++i)
      if (std::holds_alternative<Attrib>(*recs[i])) looked_at->push_back(out[i]);
  for (std::size_t i = 0; i < owners_end; ++i)
    for (Tag at : HeaderOf(*recs[i]).attribs)
      if (s.Get<Attrib>(at)) add(at);
  return out;
}

Tag CopyPart(Session& s, Tag part) {
  const TagList old = PartRecords(s, part);
  if (old.empty()) return 0;
  const Tag partition = s.PartitionOf(part);
  WalkMap<Tag, 1> map(s.DenseTagsFrom());
  for (Tag t : old) map.Insert(t, s.NewTag());
  auto remap = [&](Tag& t) {
    if (t)
      if (const Tag* to = map.Get(t)) t = *to;
  };
  for (Tag t : old) {
    // The copy is made where the store will hold it.
    auto rec = std::make_shared<Record>(*s.Find(t));
    HeaderOf(*rec).tag = *map.Get(t);
    EachTagRef(*rec, remap);
    if (Body* b = std::get_if<Body>(rec.get())) b->ref_instances.clear();
    if (Assembly* a = std::get_if<Assembly>(rec.get())) a->ref_instances.clear();
    s.Insert(partition, std::move(rec));
  }
  const Tag copy = *map.Get(part);
  s.PartsOf(partition)->push_back(copy);
  // Instances of the copied assembly reference the same parts as the original's.
  if (const Assembly* a = s.Get<Assembly>(copy)) {
    const TagList instances = a->sub_instances;
    for (Tag in : instances) {
      const Tag instanced = s.Get<Instance>(in)->part;
      if (Body* b = s.Mut<Body>(instanced)) b->ref_instances.push_back(in);
      else if (Assembly* sub = s.Mut<Assembly>(instanced)) sub->ref_instances.push_back(in);
    }
  }
  return copy;
}

Tag CopyGeometry(Session& s, Tag geom) {
  const Record* r = s.Find(geom);
  if (!IsGeometryRecord(r)) return 0;
  Record rec = *r;
  const Tag t = s.NewTag();
  Header& h = HeaderOf(rec);
  h.tag = t;
  h.attribs.clear();
  h.ident = 0;
  std::visit(
      [](auto& g) {
        using T = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<T, PointEnt> || std::is_same_v<T, CurveEnt> ||
                      std::is_same_v<T, SurfaceEnt> || std::is_same_v<T, TransformEnt>)
          g.owner = 0;
      },
      rec);
  // A trimmed curve's basis is part of it: the copy gets a basis of its own, so that it stays
  // whole when the original and its basis are deleted with their body.
  if (CurveEnt* c = std::get_if<CurveEnt>(&rec); c && c->cls == PK_CLASS_trcurve && !c->depends_on.empty()) {
    for (Tag& d : c->depends_on)
      if (const Tag copied = CopyGeometry(s, d)) d = copied;
    c->owns_depends = true;
  }
  const Tag partition = s.PartitionOf(geom);
  s.Insert(partition, std::move(rec));
  s.OrphansOf(partition)->push_back(t);
  return t;
}

namespace {

void DeleteInstance(Session& s, Tag inst_tag) {
  const Instance* inst = s.Get<Instance>(inst_tag);
  if (!inst) return;
  const Tag assembly = inst->assembly, part = inst->part, transform = inst->transform;
  const TagList attribs = inst->attribs;
  if (Assembly* a = s.Mut<Assembly>(assembly)) std::erase(a->sub_instances, inst_tag);
  if (Body* b = s.Mut<Body>(part)) std::erase(b->ref_instances, inst_tag);
  else if (Assembly* a = s.Mut<Assembly>(part)) std::erase(a->ref_instances, inst_tag);
  for (Tag at : attribs) s.Erase(at);
  if (const TransformEnt* tr = s.Get<TransformEnt>(transform); tr && tr->owner == inst_tag) s.Erase(transform);
  s.Erase(inst_tag);
}

}  // namespace

void DeletePart(Session& s, Tag part) {
  const Record* r = s.Find(part);
  if (!r) return;
  TagList referencing;
  TagList inside;
  if (const Body* b = std::get_if<Body>(r)) referencing = b->ref_instances;
  if (const Assembly* a = std::get_if<Assembly>(r)) {
    referencing = a->ref_instances;
    inside = a->sub_instances;
  }
  for (Tag in : referencing) DeleteInstance(s, in);
  for (Tag in : inside) DeleteInstance(s, in);
  const Tag partition = s.PartitionOf(part);
  for (Tag t : PartRecords(s, part)) s.Erase(t);
  if (TagList* parts = s.PartsOf(partition)) std::erase(*parts, part);
}

void DeleteAttrib(Session& s, Tag attrib) {
  const Attrib* a = s.Get<Attrib>(attrib);
  if (!a) return;
  if (TagList* chain = s.EditAttribChain(a->owner)) std::erase(*chain, attrib);
  s.Erase(attrib);
}

void MovePart(Session& s, Tag part, Tag partition) {
  const Tag from = s.PartitionOf(part);
  if (from == 0 || from == partition || !std::as_const(s).FindPartition(partition)) return;
  for (Tag t : PartRecords(s, part)) s.MoveRecord(t, partition);
  std::erase(*s.PartsOf(from), part);
  s.PartsOf(partition)->push_back(part);
}

namespace {

// The part's records that its shape is made from: all but its attributes.
TagList ShapeRecords(const Session& s, Tag part, TagList* looked_at) {
  TagList tags = PartRecords(s, part, looked_at);
  std::erase_if(tags, [&](Tag t) { return s.Get<Attrib>(t) != nullptr; });
  return tags;
}

// Whether the live record r equals the kept copy, whose attribute chain is empty, in all but the chain
// and, for a body, the highest node identifier.
bool SameButAttribs(const Record& r, Record& kept) {
  if (r.index() != kept.index()) return false;
  TagList& chain = HeaderOf(kept).attribs;
  chain = HeaderOf(r).attribs;
  auto* keptBody = std::get_if<Body>(&kept);
  const int keptIdent = keptBody ? keptBody->highest_ident : 0;
  if (keptBody) keptBody->highest_ident = std::get<Body>(r).highest_ident;
  const bool same = r == kept;
  chain.clear();
  if (keptBody) keptBody->highest_ident = keptIdent;
  return same;
}

}  // namespace

ShapeStamps::ShapeStamps(const Session& s, Tag part) {
  TagList looked_at;
  const TagList tags = ShapeRecords(s, part, &looked_at);
  if (!tags.empty()) *this = ShapeStamps(s, tags, looked_at);
}

ShapeStamps::ShapeStamps(const Session& s, const TagList& tags, const TagList& looked_at)
    : part_(tags.empty() ? 0 : tags.front()), touches_(s.touches()) {
  stamps_.reserve(tags.size() + looked_at.size());
  for (Tag t : tags) stamps_.emplace_back(t, s.StampOf(t));
  for (Tag t : looked_at) stamps_.emplace_back(t, s.StampOf(t));
}

bool ShapeStamps::Hold(const Session& s) const {
  if (part_ == 0 || touches_ != s.touches()) return false;
  for (const auto& [t, stamp] : stamps_)
    if (s.StampOf(t) != stamp) return false;
  return true;
}

ShapeSnapshot::ShapeSnapshot(const Session& s, Tag part) : part_(part), confirmed_(s.shape_revision()) {
  TagList looked_at;
  tags_ = ShapeRecords(s, part, &looked_at);
  if (tags_.empty()) part_ = 0;  // no such part: the snapshot never holds
  records_.reserve(tags_.size());
  for (Tag t : tags_) {
    records_.push_back(*s.Find(t));
    HeaderOf(records_.back()).attribs.clear();
  }
  stamps_ = ShapeStamps(s, tags_, looked_at);
}

bool ShapeSnapshot::Holds(const Session& s) {
  if (part_ == 0) return false;
  if (confirmed_ == s.shape_revision()) return true;
  // The records kept and those the walk looked at are the very records they were (or still missing):
  // the walk finds the same records, equal to the kept ones.
  if (stamps_.Hold(s)) {
    confirmed_ = s.shape_revision();
    return true;
  }
  TagList looked_at;
  if (ShapeRecords(s, part_, &looked_at) != tags_) return false;
  for (std::size_t i = 0; i < tags_.size(); ++i) {
    const Record* r = s.Find(tags_[i]);
    if (!r || !SameButAttribs(*r, records_[i])) return false;
  }
  confirmed_ = s.shape_revision();
  stamps_ = ShapeStamps(s, tags_, looked_at);
  return true;
}

std::string CheckBodyStructure(const Session& s, Tag body) {
  const Body* b = s.Get<Body>(body);
  if (!b) return "not a body";
  auto name = [](Tag t) { return std::to_string(t); };
  std::unordered_set<Tag> faces(b->faces.begin(), b->faces.end());
  std::unordered_set<Tag> edges(b->edges.begin(), b->edges.end());
  std::unordered_set<Tag> vertices(b->vertices.begin(), b->vertices.end());
  if (faces.size() != b->faces.size()) return "a face is listed twice in the body";
  if (edges.size() != b->edges.size()) return "an edge is listed twice in the body";
  if (vertices.size() != b->vertices.size()) return "a vertex is listed twice in the body";

  std::unordered_set<Tag> shells;
  for (Tag r : b->regions) {
    const Region* reg = s.Get<Region>(r);
    if (!reg || reg->body != body) return "region " + name(r) + " does not belong to the body";
    for (Tag sh : reg->shells) {
      const Shell* shell = s.Get<Shell>(sh);
      if (!shell || shell->region != r) return "shell " + name(sh) + " does not belong to its region";
      if (!shells.insert(sh).second) return "shell " + name(sh) + " is listed twice";
      for (Tag f : shell->back_faces)
        if (!faces.count(f)) return "shell " + name(sh) + " names a face outside the body";
      for (Tag f : shell->front_faces)
        if (!faces.count(f)) return "shell " + name(sh) + " names a face outside the body";
      for (Tag e : shell->wire_edges)
        if (!edges.count(e)) return "shell " + name(sh) + " names an edge outside the body";
    }
  }

  for (Tag f : b->faces) {
    const Face* face = s.Get<Face>(f);
    if (!face || face->body != body) return "face " + name(f) + " does not belong to the body";
    if (face->back_shell && !shells.count(face->back_shell)) return "face " + name(f) + " has a foreign shell";
    if (face->front_shell && !shells.count(face->front_shell)) return "face " + name(f) + " has a foreign shell";
    if (face->surface && !s.Get<SurfaceEnt>(face->surface)) return "face " + name(f) + " has no surface record";
    std::unordered_set<Tag> loops;
    for (Tag l : face->loops) {
      const Loop* loop = s.Get<Loop>(l);
      if (!loop || loop->face != f) return "loop " + name(l) + " does not belong to face " + name(f);
      if (!loops.insert(l).second) return "loop " + name(l) + " is listed twice";
      if (!loop->first_fin) return "loop " + name(l) + " has no fin";
      // The ring must close, each fin's neighbours must point back at it.
      const std::size_t limit = s.PartitionSize(l) + 1;
      std::size_t n = 0;
      Tag fin_tag = loop->first_fin;
      do {
        const Fin* fin = s.Get<Fin>(fin_tag);
        if (!fin || fin->loop != l) return "fin " + name(fin_tag) + " does not belong to loop " + name(l);
        const Fin* next = s.Get<Fin>(fin->forward);
        if (!next || next->backward != fin_tag) return "the fin ring of loop " + name(l) + " is broken";
        if (fin->edge) {
          if (!edges.count(fin->edge)) return "fin " + name(fin_tag) + " names an edge outside the body";
          const TagList ring = EdgeFins(s, fin->edge);
          if (std::find(ring.begin(), ring.end(), fin_tag) == ring.end())
            return "fin " + name(fin_tag) + " is not in its edge's fin ring";
        } else {
          if (!vertices.count(fin->vertex)) return "isolated loop " + name(l) + " has no vertex of the body";
          if (fin->forward != fin_tag) return "isolated loop " + name(l) + " has more than one fin";
        }
        if (fin->curve && !s.Get<CurveEnt>(fin->curve)) return "fin " + name(fin_tag) + " has no curve record";
        fin_tag = fin->forward;
        if (++n > limit) return "the fin ring of loop " + name(l) + " does not close";
      } while (fin_tag != loop->first_fin);
    }
  }

  for (Tag e : b->edges) {
    const Edge* edge = s.Get<Edge>(e);
    if (!edge || edge->body != body) return "edge " + name(e) + " does not belong to the body";
    if ((edge->start == 0) != (edge->end == 0)) return "edge " + name(e) + " has one vertex";
    if (edge->start && !vertices.count(edge->start)) return "edge " + name(e) + " has a foreign vertex";
    if (edge->end && !vertices.count(edge->end)) return "edge " + name(e) + " has a foreign vertex";
    if (edge->curve && !s.Get<CurveEnt>(edge->curve)) return "edge " + name(e) + " has no curve record";
    if (edge->first_fin) {
      const std::size_t limit = s.PartitionSize(e) + 1;
      std::size_t n = 0;
      Tag fin_tag = edge->first_fin;
      do {
        const Fin* fin = s.Get<Fin>(fin_tag);
        if (!fin || fin->edge != e) return "the fin ring of edge " + name(e) + " is broken";
        if (!fin->loop) return "fin " + name(fin_tag) + " has no loop";
        fin_tag = fin->other;
        if (++n > limit) return "the fin ring of edge " + name(e) + " does not close";
      } while (fin_tag != edge->first_fin);
    }
  }
  for (Tag v : b->vertices) {
    const Vertex* vx = s.Get<Vertex>(v);
    if (!vx || vx->body != body) return "vertex " + name(v) + " does not belong to the body";
    if (vx->point && !s.Get<PointEnt>(vx->point)) return "vertex " + name(v) + " has no point record";
  }
  return {};
}

}  // namespace kivu::pk::store
