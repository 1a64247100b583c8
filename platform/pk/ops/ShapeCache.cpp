#include "pk/ops/ShapeCache.h"

#include <list>
#include <memory>

#include "pk/store/PartOps.h"
#include "pk/store/TagCaches.h"

namespace kivu::pk::ops {

namespace {

struct Entry {
  // What the shape was made from: the body's records but its attributes, which the shape does not
  // show, so that recognition marking faces with attributes does not make the body be converted again.
  store::ShapeSnapshot made_from;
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

}  // namespace

std::shared_ptr<const bridge::ShapeMap> SharedBodyShape(const store::Session& s, store::Tag body,
                                                        bridge::Status& status) {
  std::list<Entry>& cache = Cache();
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->made_from.part() != body) continue;
    if (it->made_from.Holds(s)) {
      cache.splice(cache.begin(), cache, it);  // most recently used first
      status = cache.front().status;
      return cache.front().map;
    }
    cache.erase(it);
    break;
  }
  Entry e;
  e.map = std::make_shared<bridge::ShapeMap>();
  status = bridge::BodyToShape(s, body, *e.map);
  if (!status.ok()) {
    e.map = nullptr;
    e.status = status;
  }
  e.made_from = store::ShapeSnapshot(s, body);
  cache.push_front(std::move(e));
  if (cache.size() > kCapacity) cache.pop_back();
  return cache.front().map;
}

void ForgetBodyShape(const std::shared_ptr<const bridge::ShapeMap>& map) {
  if (!map) return;
  std::list<Entry>& cache = Cache();
  cache.remove_if([&](const Entry& e) { return e.map == map; });
}

const bridge::ShapeMap* BodyShape(const store::Session& s, store::Tag body, bridge::Status& status) {
  return SharedBodyShape(s, body, status).get();
}

}  // namespace kivu::pk::ops
