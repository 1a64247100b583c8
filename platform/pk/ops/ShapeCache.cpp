#include "pk/ops/ShapeCache.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "pk/store/PartOps.h"

namespace kivu::pk::ops {

namespace {

struct Entry {
  store::Tag body = 0;
  // The store's revision at which the shape is known to match the body's records.
  std::uint64_t revision = 0;
  // Copies of the body's records when the shape was made; they also keep its geometry alive, so that
  // a record compares equal only to the very same geometry.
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
  return cache;
}

bool Unchanged(const store::Session& s, const Entry& e) {
  const std::vector<store::Tag> tags = store::PartRecords(s, e.body);
  if (tags != e.tags) return false;
  for (size_t i = 0; i < tags.size(); ++i) {
    const store::Record* r = s.Find(tags[i]);
    if (!r || !(*r == e.records[i])) return false;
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
  e.tags = store::PartRecords(s, body);
  e.records.reserve(e.tags.size());
  for (store::Tag t : e.tags) e.records.push_back(*s.Find(t));
  cache.push_front(std::move(e));
  if (cache.size() > kCapacity) cache.pop_back();
  return cache.front().map;
}

const bridge::ShapeMap* BodyShape(const store::Session& s, store::Tag body, bridge::Status& status) {
  return SharedBodyShape(s, body, status).get();
}

}  // namespace kivu::pk::ops
