// The points a curve inversion samples a record at, kept with the record by the exact bits of the
// window's ends and the number of pieces. A record never changes and its evaluation is a pure function
// of the parameter, so a kept row is the row evaluated again: recognition inverts many points on the
// same edges (closest points of edges, points on faces' boundaries), each inversion first walking the
// same samples over the edge's interval before its Newton steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pk/geometry/Vec3.h"

namespace kivu::pk::geom {

class CurveSampleMemo {
 public:
  // The points at window.low + window.Length() * i / n for i = 0..n, and whether each evaluation
  // succeeded (a point that failed is not used).
  struct Row {
    std::uint64_t low = 0, high = 0;
    int n = -1;
    std::vector<Vec3> points;
    std::vector<unsigned char> ok;
  };

  // A few windows per record: an edge's curve is inverted over the edge's interval and over the
  // curve's own range; past them the oldest row is replaced.
  static constexpr std::size_t kRows = 4;

  const Row* Find(const Interval& window, int n) const {
    const std::uint64_t lo = Bits(window.low), hi = Bits(window.high);
    for (std::size_t k = 0; k < used_; ++k)
      if (rows_[k].n == n && rows_[k].low == lo && rows_[k].high == hi) return &rows_[k];
    return nullptr;
  }

  // A row for window and n to be filled by the caller (its points and flags sized n + 1).
  Row& Start(const Interval& window, int n) {
    Row& r = used_ < kRows ? rows_[used_++] : rows_[next_++ % kRows];
    r.low = Bits(window.low);
    r.high = Bits(window.high);
    r.n = n;
    r.points.assign(static_cast<std::size_t>(n) + 1, Vec3{});
    r.ok.assign(static_cast<std::size_t>(n) + 1, 0);
    return r;
  }

  std::size_t size() const { return used_; }

 private:
  static std::uint64_t Bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  }

  Row rows_[kRows];
  std::size_t used_ = 0, next_ = 0;
};

}  // namespace kivu::pk::geom
