// Answers of WarmParameterise (geometry/TopolGeom.h) on a B-surface, shared by the surface and the
// copies of it that a similarity moved (BSurface::Transformed). A similarity keeps a B-surface's
// parameterisation and maps the nearest point of a point to the nearest point of the moved point, so
// a point of the copy has the parameters its preimage has on the source. Recognition maps the same
// boundaries on a body and on a copy of it moved to another frame (a turned part's axis put on Z):
// the copy's points find the answers of the source's, and the other way round.
//
// Answers are kept by the point in the frame of the surface the memo was made for, and by the
// parameters of the point before it in its polygon, each rounded to the nearest point of a fine
// lattice: the positions of a boundary and of its moved copy differ by rounding, far below the
// lattice, and the chain of a polygon's answers then follows the one kept. Parameters at a side of
// the domain (0 or 1, give or take rounding either way) lie at the middle of a lattice cell. Two
// asks that fall into one lattice cell are points within 1e-10 of the surface's size of one another,
// whose parameters agree as closely.
//
// A memo is asked from one thread at a time: the faces prepared side by side (pk_topol.cpp) give
// all the surfaces of one memo to one job.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "pk/geometry/Vec3.h"

namespace kivu::pk::geom {

class WarmMemo {
 public:
  // Past this many answers the memo starts again rather than grow without bound.
  static constexpr std::size_t kCapacity = 1u << 16;

  // size: the extent of the surface (its control points' box), which sets the lattice of positions;
  // uv_size: the extent of its parameter box, which sets the lattice of parameters.
  WarmMemo(double size, double uv_size)
      : position_step_(1e-10 * std::max(1.0, size)), parameter_step_(1e-13 * std::max(1.0, uv_size)) {}

  struct Key {
    std::int64_t q[5];
    bool operator==(const Key& o) const {
      for (int i = 0; i < 5; ++i)
        if (q[i] != o.q[i]) return false;
      return true;
    }
  };

  // The key of an ask, p given in the memo's frame; false when a value is too large (or not finite)
  // for the lattice, and the ask is not kept.
  bool KeyOf(const Vec3& p, bool have_prev, const Vec2& prev, Key& k) const {
    const double values[5] = {p.x / position_step_, p.y / position_step_, p.z / position_step_,
                              have_prev ? prev.u / parameter_step_ : 0.0, have_prev ? prev.v / parameter_step_ : 0.0};
    for (int i = 0; i < 5; ++i) {
      if (!(std::fabs(values[i]) < 4e18)) return false;
      k.q[i] = static_cast<std::int64_t>(std::round(values[i]));
    }
    // An ask without a point before it differs from one with it at the lattice origin.
    if (!have_prev) k.q[4] = std::numeric_limits<std::int64_t>::min();
    return true;
  }

  bool Find(const Key& k, bool& ok, Vec2& uv) const {
    if (slots_.empty()) return false;
    for (std::size_t at = Hash(k) & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
      const Slot& slot = slots_[at];
      if (!slot.used) return false;
      if (slot.key == k) {
        ok = slot.ok;
        if (ok) uv = slot.uv;
        return true;
      }
    }
  }

  void Keep(const Key& k, bool ok, const Vec2& uv) {
    if (count_ >= kCapacity) {
      slots_.clear();
      count_ = 0;
    }
    // Open addressing, at most half full: an ask costs a hash and a probe or two.
    if (2 * (count_ + 1) > slots_.size()) Grow();
    for (std::size_t at = Hash(k) & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[at];
      if (slot.used && !(slot.key == k)) continue;
      if (!slot.used) ++count_;
      slot = Slot{k, true, ok, uv};
      return;
    }
  }

 private:
  struct Slot {
    Key key{};
    bool used = false;
    bool ok = false;
    Vec2 uv;
  };
  static std::size_t Hash(const Key& k) {
    std::uint64_t h = 0x9e3779b97f4a7c15ull;
    for (std::int64_t v : k.q) {
      h ^= static_cast<std::uint64_t>(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
      h *= 0xff51afd7ed558ccdull;
    }
    return static_cast<std::size_t>(h ^ (h >> 33));
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : 2 * old.size(), Slot{});
    for (const Slot& slot : old) {
      if (!slot.used) continue;
      std::size_t at = Hash(slot.key) & (slots_.size() - 1);
      while (slots_[at].used) at = (at + 1) & (slots_.size() - 1);
      slots_[at] = slot;
    }
  }

  double position_step_, parameter_step_;
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

// A surface's way into a shared memo: the memo and the map from the surface's frame to the memo's
// (x_memo = m x + t; the identity for the surface the memo was made for).
struct WarmMemoUse {
  std::shared_ptr<WarmMemo> memo;
  bool identity = true;
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  Vec3 t;

  Vec3 ToMemoFrame(const Vec3& p) const {
    if (identity) return p;
    return Vec3{m[0] * p.x + m[1] * p.y + m[2] * p.z, m[3] * p.x + m[4] * p.y + m[5] * p.z,
                m[6] * p.x + m[7] * p.y + m[8] * p.z} +
           t;
  }
};

}  // namespace kivu::pk::geom
