#include "pk/ops/ShapeCache.h"

#include <cstdint>
#include <list>
#include <memory>
#include <variant>
#include <vector>

#include "pk/store/PartOps.h"
#include "pk/store/TagCaches.h"

namespace kivu::pk::ops {

namespace {

struct Entry {
  store::Tag body = 0;
  // The store's revision at which the shape is known to match the body's records.
  std::uint64_t revision = 0;
  // Copies of the body's records when the shape was made; they also keep its geometry alive, so that
  // a record compares equal only to the very same geometry. Attributes have no part in the shape:
  // their records are left out and the copies hold no attribute chains, so that recognition marking
  // faces with attributes does not make the body be converted again.
  std::vector<store::Tag> tags;
  std::vector<store::Record> records;
  // The shape, or null with the conversion's failure: a body that cannot be converted is not tried
  // again while its records are as they were (each try is a whole conversion, and recognition asks
  // about every face of the body).
  std::shared_ptr<bridge::ShapeMap> map;
  bridge::Status status;
};

constexpr size_t kCapacity = 8;

std::list<Entry>& Cache() {
  static std::list<Entry> cache;
  static const store::TagCacheRegistration registration([] { cache.clear(); });
  return cache;
}

// The body's records that its shape is made from: all but its attributes.
std::vector<store::Tag> ShapeRecords(const store::Session& s, store::Tag body) {
  std::vector<store::Tag> tags = store::PartRecords(s, body);
  std::erase_if(tags, [&](store::Tag t) { return s.Get<store::Attrib>(t) != nullptr; });
  return tags;
}

// Whether the live record r equals the kept copy, whose attribute chain is empty, in all but the chain
// and, for the body, the highest node identifier of the part, which every new attribute draws from.
bool SameButAttribs(const store::Record& r, store::Record& kept) {
  if (r.index() != kept.index()) return false;
  store::TagList& chain = store::HeaderOf(kept).attribs;
  chain = store::HeaderOf(r).attribs;
  auto* keptBody = std::get_if<store::Body>(&kept);
  const int keptIdent = keptBody ? keptBody->highest_ident : 0;
  if (keptBody) keptBody->highest_ident = std::get<store::Body>(r).highest_ident;
  const bool same = r == kept;
  chain.clear();
  if (keptBody) keptBody->highest_ident = keptIdent;
  return same;
}

bool Unchanged(const store::Session& s, Entry& e) {
  const std::vector<store::Tag> tags = ShapeRecords(s, e.body);
  if (tags != e.tags) return false;
  for (size_t i = 0; i < tags.size(); ++i) {
    const store::Record* r = s.Find(tags[i]);
    if (!r || !SameButAttribs(*r, e.records[i])) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<const bridge::ShapeMap> SharedBodyShape(const store::Session& s, store::Tag body,
                                                        bridge::Status& status) {
  std::list<Entry>& cache = Cache();
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->body != body) continue;
    // Same revision: nothing in the store has changed since the shape was last found to match. Else
    // the records decide, and a match holds again until the next change.
    if (it->revision == s.revision() || Unchanged(s, *it)) {
      it->revision = s.revision();
      cache.splice(cache.begin(), cache, it);  // most recently used first
      status = cache.front().status;
      return cache.front().map;
    }
    cache.erase(it);
    break;
  }
  Entry e;
  e.body = body;
  e.map = std::make_shared<bridge::ShapeMap>();
  status = bridge::BodyToShape(s, body, *e.map);
  if (!status.ok()) {
    e.map = nullptr;
    e.status = status;
  }
  e.revision = s.revision();
  e.tags = ShapeRecords(s, body);
  e.records.reserve(e.tags.size());
  for (store::Tag t : e.tags) {
    e.records.push_back(*s.Find(t));
    store::HeaderOf(e.records.back()).attribs.clear();
  }
  cache.push_front(std::move(e));
  if (cache.size() > kCapacity) cache.pop_back();
  return cache.front().map;
}

const bridge::ShapeMap* BodyShape(const store::Session& s, store::Tag body, bridge::Status& status) {
  return SharedBodyShape(s, body, status).get();
}

}  // namespace kivu::pk::ops
