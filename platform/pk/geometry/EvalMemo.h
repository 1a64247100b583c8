// Evaluations of one surface record asked through the interface, kept by the exact bits of the
// parameters, the derivative orders and whether the normal was asked. A B-surface record never changes
// and its evaluation and normal are pure functions of the parameters, so a kept answer is the answer
// evaluated again: recognition asks the position and normal of the same faces at the same parameters
// over and over (points inside faces, the ends and middles of boundaries).
#pragma once

#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "pk/geometry/Vec3.h"

namespace kivu::pk::geom {

class SurfaceEvalMemo {
 public:
  // Derivative orders up to this in each direction are kept; higher ones are evaluated each time.
  static constexpr int kMaxOrder = 1;
  // Enough for every point recognition evaluates on one face; past it the memo starts again rather
  // than grow without bound.
  static constexpr std::size_t kCapacity = 512;

  struct Answer {
    // The derivatives in the interface's layout: d[i + (nu + 1) * j] = d^(i+j) S / du^i dv^j.
    Vec3 d[(kMaxOrder + 1) * (kMaxOrder + 1)];
    Vec3 normal;  // when the normal was asked
  };

  static bool Keeps(int nu, int nv) { return nu >= 0 && nv >= 0 && nu <= kMaxOrder && nv <= kMaxOrder; }

  const Answer* Find(double u, double v, int nu, int nv, bool normal) const {
    auto it = map_.find(KeyOf(u, v, nu, nv, normal));
    return it == map_.end() ? nullptr : &it->second;
  }

  void Keep(double u, double v, int nu, int nv, bool normal, const Answer& a) {
    if (map_.size() >= kCapacity) Map().swap(map_);
    map_[KeyOf(u, v, nu, nv, normal)] = a;
  }

  std::size_t size() const { return map_.size(); }

 private:
  struct Key {
    std::uint64_t u = 0, v = 0;
    unsigned what = 0;
    bool operator==(const Key& o) const { return u == o.u && v == o.v && what == o.what; }
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      std::uint64_t h = (k.u * 0x9e3779b97f4a7c15ull) ^ (k.v * 0xc2b2ae3d27d4eb4full) ^ k.what;
      h ^= h >> 29;
      h *= 0xbf58476d1ce4e5b9ull;
      return static_cast<std::size_t>(h ^ (h >> 32));
    }
  };
  using Map = std::unordered_map<Key, Answer, KeyHash>;

  static Key KeyOf(double u, double v, int nu, int nv, bool normal) {
    Key k;
    std::memcpy(&k.u, &u, sizeof u);
    std::memcpy(&k.v, &v, sizeof v);
    k.what = static_cast<unsigned>(nu) * 16u + static_cast<unsigned>(nv) * 2u + (normal ? 1u : 0u);
    return k;
  }

  Map map_;
};

}  // namespace kivu::pk::geom
