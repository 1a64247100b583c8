// Evaluations of one curve or surface record asked through the interface, kept by the exact bits of
// the parameters, the derivative orders and whether the unit tangent or normal was asked. B-curve and
// B-surface records never change and their evaluations, tangents and normals are pure functions of
// the parameters, so a kept answer is the answer evaluated again: recognition asks the points and
// directions of the same edges and faces at the same parameters over and over (points inside faces,
// the ends and middles of boundaries).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "pk/geometry/Vec3.h"

namespace kivu::pk::geom {

// A bounded table of answers of kVectors derivatives and a unit direction, by two parameters and what
// was asked; past kCapacity answers it starts again rather than grow without bound.
template <int kVectors, std::size_t kCapacity>
class EvalMemoTable {
 public:
  struct Answer {
    Vec3 d[kVectors];  // the derivatives in the interface's layout
    Vec3 unit;         // the unit tangent or normal, when asked
  };

  const Answer* Find(double a, double b, unsigned what) const {
    auto it = map_.find(KeyOf(a, b, what));
    return it == map_.end() ? nullptr : &it->second;
  }

  void Keep(double a, double b, unsigned what, const Answer& answer) {
    if (map_.size() >= kCapacity) Map().swap(map_);
    map_[KeyOf(a, b, what)] = answer;
  }

  std::size_t size() const { return map_.size(); }

 private:
  struct Key {
    std::uint64_t a = 0, b = 0;
    unsigned what = 0;
    bool operator==(const Key& o) const { return a == o.a && b == o.b && what == o.what; }
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      std::uint64_t h = (k.a * 0x9e3779b97f4a7c15ull) ^ (k.b * 0xc2b2ae3d27d4eb4full) ^ k.what;
      h ^= h >> 29;
      h *= 0xbf58476d1ce4e5b9ull;
      return static_cast<std::size_t>(h ^ (h >> 32));
    }
  };
  using Map = std::unordered_map<Key, Answer, KeyHash>;

  static Key KeyOf(double a, double b, unsigned what) {
    Key k;
    std::memcpy(&k.a, &a, sizeof a);
    std::memcpy(&k.b, &b, sizeof b);
    k.what = what;
    return k;
  }

  Map map_;
};

// A surface's answers: derivative orders up to one each way (d[i + (nu + 1) * j] = d^(i+j) S / du^i
// dv^j), with or without the normal. Enough answers for every point recognition evaluates on a face.
class SurfaceEvalMemo : public EvalMemoTable<4, 512> {
 public:
  static constexpr int kMaxOrder = 1;
  static bool Keeps(int nu, int nv) { return nu >= 0 && nv >= 0 && nu <= kMaxOrder && nv <= kMaxOrder; }
  const Answer* Find(double u, double v, int nu, int nv, bool normal) const {
    return EvalMemoTable::Find(u, v, What(nu, nv, normal));
  }
  void Keep(double u, double v, int nu, int nv, bool normal, const Answer& a) {
    EvalMemoTable::Keep(u, v, What(nu, nv, normal), a);
  }

 private:
  static unsigned What(int nu, int nv, bool normal) {
    return static_cast<unsigned>(nu) * 16u + static_cast<unsigned>(nv) * 2u + (normal ? 1u : 0u);
  }
};

// A curve's answers: the position and first derivative (d[k] = d^k C / dt^k), with or without the
// unit tangent. Enough answers for every point recognition evaluates on an edge.
class CurveEvalMemo : public EvalMemoTable<2, 256> {
 public:
  static constexpr int kMaxOrder = 1;
  static bool Keeps(int n) { return n >= 0 && n <= kMaxOrder; }
  const Answer* Find(double t, int n, bool tangent) const { return EvalMemoTable::Find(t, 0.0, What(n, tangent)); }
  void Keep(double t, int n, bool tangent, const Answer& a) { EvalMemoTable::Keep(t, 0.0, What(n, tangent), a); }

 private:
  static unsigned What(int n, bool tangent) { return static_cast<unsigned>(n) * 2u + (tangent ? 1u : 0u); }
};

}  // namespace kivu::pk::geom
