// Answers of point inversion on one curve or surface record, kept by the exact bits of the point
// asked. A record never changes and its inversion is a pure function of the point, so an answer kept
// is the answer computed again: recognition inverts the same vertices and boundary samples on the
// same B-curves and B-surfaces over and over, and each inversion is a grid search and Newton steps.
#pragma once

#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "pk/geometry/Vec3.h"

namespace kivu::pk::geom {

template <class R>
class InversionMemo {
 public:
  // Enough for every vertex and boundary sample of the faces on one surface; past it the memo starts
  // again rather than grow without bound.
  static constexpr std::size_t kCapacity = 1u << 13;

  // The kept answer for p: true with ok (whether the inversion succeeded) and, when it did, r.
  bool Find(const Vec3& p, bool& ok, R& r) const {
    auto it = map_.find(KeyOf(p));
    if (it == map_.end()) return false;
    ok = it->second.ok;
    if (ok) r = it->second.value;
    return true;
  }

  void Keep(const Vec3& p, bool ok, const R& r) {
    if (map_.size() >= kCapacity) map_.clear();
    map_[KeyOf(p)] = Answer{ok, r};
  }

  std::size_t size() const { return map_.size(); }

 private:
  struct Key {
    std::uint64_t b[3];
    bool operator==(const Key& o) const { return b[0] == o.b[0] && b[1] == o.b[1] && b[2] == o.b[2]; }
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      std::uint64_t h = 0x9e3779b97f4a7c15ull;
      for (std::uint64_t v : k.b) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdull;
      }
      return static_cast<std::size_t>(h ^ (h >> 33));
    }
  };
  struct Answer {
    bool ok = false;
    R value{};
  };

  static Key KeyOf(const Vec3& p) {
    Key k;
    const double c[3] = {p.x, p.y, p.z};
    std::memcpy(k.b, c, sizeof c);
    return k;
  }

  std::unordered_map<Key, Answer, KeyHash> map_;
};

}  // namespace kivu::pk::geom
