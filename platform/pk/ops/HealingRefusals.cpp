#include "pk/ops/HealingRefusals.h"

#include <algorithm>
#include <set>

#include "pk/ops/DeleteSupport.h"
#include "pk/store/PartOps.h"
#include "pk/store/TagCaches.h"

namespace kivu::pk::ops::deleting {

using store::Tag;
using store::TagList;

namespace {

// The record as the healing of the site reads it: without the owner's attribute chain, and for fins
// and edges without the links round the edge's ring of fins (those lead to the faces beyond, which
// are compared by their own records where they matter).
store::Record Bare(const store::Record& r) {
  store::Record copy = r;
  store::HeaderOf(copy).attribs.clear();
  if (auto* fin = std::get_if<store::Fin>(&copy)) fin->other = 0;
  if (auto* edge = std::get_if<store::Edge>(&copy)) edge->first_fin = 0;
  return copy;
}

// A face round a site as its healing reads it: the surface it grows, its sense and its body, not its
// loops. The healing grows that surface across the opening and trims it against the others; where the
// face is bounded away from the site (another hole in it closed, a neighbour further off healed) does
// not change what it can close.
store::Record AroundFace(const store::Record& r) {
  store::Record copy = Bare(r);
  if (auto* face = std::get_if<store::Face>(&copy)) face->loops.clear();
  return copy;
}

// The faces across the edges of `faces` (the faces themselves included).
std::set<Tag> AndNeighbours(const store::Session& s, const std::set<Tag>& faces, std::size_t limit) {
  std::set<Tag> out = faces;
  for (Tag f : faces)
    ForFinsAcross(s, f, limit, [&](Tag other) {
      if (const store::Fin* o = s.Get<store::Fin>(other))
        if (const store::Loop* loop = s.Get<store::Loop>(o->loop)) out.insert(loop->face);
    });
  return out;
}

// Adds the vertices of the face's edges (and of its isolated loops) to `out`.
void Vertices(const store::Session& s, Tag f, std::size_t limit, std::set<Tag>& out) {
  const store::Face* face = s.Get<store::Face>(f);
  if (!face) return;
  for (Tag l : face->loops)
    for (Tag fin : store::LoopFins(s, l, limit)) {
      const store::Fin* rec = s.Get<store::Fin>(fin);
      if (!rec) continue;
      if (rec->vertex) out.insert(rec->vertex);
      if (const store::Edge* e = rec->edge ? s.Get<store::Edge>(rec->edge) : nullptr)
        for (Tag v : {e->start, e->end})
          if (v) out.insert(v);
    }
}

}  // namespace

SiteSurroundings SurroundingsOf(const store::Session& s, const TagList& site) {
  SiteSurroundings out;
  out.precision = s.precision();
  if (site.empty()) return out;
  const std::size_t limit = s.PartitionSize(site.front()) + 1;
  // The site's faces and the faces that meet them at an edge or at a vertex (found among the faces
  // next to those across an edge).
  const std::set<Tag> ring = AndNeighbours(s, std::set<Tag>(site.begin(), site.end()), limit);
  std::set<Tag> corners;
  for (Tag f : site) Vertices(s, f, limit, corners);
  std::set<Tag> faces = ring;
  for (Tag f : AndNeighbours(s, ring, limit)) {
    if (faces.count(f)) continue;
    std::set<Tag> own;
    Vertices(s, f, limit, own);
    if (std::any_of(own.begin(), own.end(), [&](Tag v) { return corners.count(v) > 0; })) faces.insert(f);
  }
  std::set<Tag> tags;
  auto geometry = [&](Tag g) {
    if (!g || !tags.insert(g).second) return;
    const store::Record* r = s.Find(g);
    if (const auto* c = r ? std::get_if<store::CurveEnt>(r) : nullptr) tags.insert(c->depends_on.begin(), c->depends_on.end());
    if (const auto* f = r ? std::get_if<store::SurfaceEnt>(r) : nullptr) tags.insert(f->depends_on.begin(), f->depends_on.end());
  };
  const std::set<Tag> own(site.begin(), site.end());
  std::set<Tag> around;  // the faces round the site, kept by their surfaces only
  std::set<Tag> read;    // their loops, fins and edges
  for (Tag f : faces) {
    const store::Face* face = s.Get<store::Face>(f);
    if (!face) continue;
    tags.insert(f);
    geometry(face->surface);
    if (!own.count(f)) {
      around.insert(f);
      // What the healing reads of it is counted, though not kept.
      for (Tag l : face->loops) {
        read.insert(l);
        for (Tag fin : store::LoopFins(s, l, limit)) {
          read.insert(fin);
          if (const store::Fin* rec = s.Get<store::Fin>(fin); rec && rec->edge) read.insert(rec->edge);
        }
      }
      continue;
    }
    for (Tag l : face->loops) {
      tags.insert(l);
      for (Tag fin : store::LoopFins(s, l, limit)) {
        const store::Fin* rec = s.Get<store::Fin>(fin);
        if (!rec) continue;
        tags.insert(fin);
        geometry(rec->curve);
        if (rec->vertex) tags.insert(rec->vertex);
        const store::Edge* edge = rec->edge ? s.Get<store::Edge>(rec->edge) : nullptr;
        if (!edge) continue;
        tags.insert(rec->edge);
        geometry(edge->curve);
        for (Tag v : {edge->start, edge->end})
          if (v) tags.insert(v);
      }
    }
  }
  // The vertices' points, once every vertex is known.
  for (Tag t : TagList(tags.begin(), tags.end()))
    if (const store::Vertex* v = s.Get<store::Vertex>(t)) geometry(v->point);
  for (Tag t : tags) read.erase(t);
  out.read = tags.size() + read.size();
  out.faces.assign(faces.begin(), faces.end());
  out.records.reserve(tags.size());
  for (Tag t : tags)
    if (const store::Record* r = s.Find(t)) out.records.emplace_back(t, around.count(t) ? AroundFace(*r) : Bare(*r));
  return out;
}

bool SiteSurroundings::Holds(const store::Session& s) const {
  if (s.precision() != precision) return false;
  for (const auto& [tag, rec] : records) {
    const store::Record* now = s.Find(tag);
    if (!now || now->index() != rec.index()) return false;
    // A face round the site was kept without its loops (a face of the store always has a loop).
    const auto* face = std::get_if<store::Face>(&rec);
    if (!((face && face->loops.empty() ? AroundFace(*now) : Bare(*now)) == rec)) return false;
  }
  return true;
}

bool SiteSurroundings::Meets(const SiteSurroundings& other) const {
  auto a = faces.begin(), b = other.faces.begin();
  while (a != faces.end() && b != other.faces.end()) {
    if (*a == *b) return true;
    if (*a < *b) ++a;
    else ++b;
  }
  return false;
}

const std::string* HealingRefusals::Refused(const store::Session& s, Tag body, const TagList& site) const {
  TagList key = site;
  std::sort(key.begin(), key.end());
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (it->body == body && it->site == key && it->around.Holds(s)) return &it->why;
  return nullptr;
}

bool HealingRefusals::Knows(Tag body) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.body == body; });
}

void HealingRefusals::Remember(Tag body, const TagList& site, SiteSurroundings around, std::string why) {
  TagList key = site;
  std::sort(key.begin(), key.end());
  std::erase_if(entries_, [&](const Entry& e) { return e.body == body && e.site == key; });
  if (entries_.size() >= kKept) entries_.erase(entries_.begin());
  entries_.push_back(Entry{body, std::move(key), std::move(around), std::move(why)});
}

void HealingRefusals::Clear() { entries_.clear(); }

HealingRefusals& HealingRefusals::Shared() {
  static HealingRefusals refusals;
  static const store::TagCacheRegistration registration([] { refusals.Clear(); });
  return refusals;
}

}  // namespace kivu::pk::ops::deleting
