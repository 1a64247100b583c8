// Small value types shared by the geometry records: 3-D vectors, 2-D parameter pairs, intervals.
// Plain C++ (no OCCT), so that every part of the kernel layer and its tests can include them.
#pragma once

#include <cmath>

namespace kivu::pk::geom {

struct Vec3 {
  double x = 0.0, y = 0.0, z = 0.0;

  constexpr Vec3() = default;
  constexpr Vec3(double ax, double ay, double az) : x(ax), y(ay), z(az) {}

  constexpr double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(double s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
};

constexpr Vec3 operator*(double s, const Vec3& v) { return v * s; }
constexpr double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Norm(const Vec3& v) { return std::sqrt(Dot(v, v)); }
inline double Distance(const Vec3& a, const Vec3& b) { return Norm(a - b); }
// The unit vector along v; the zero vector stays zero.
inline Vec3 Normalized(const Vec3& v) {
  const double n = Norm(v);
  return n > 0.0 ? v / n : v;
}

struct Vec2 {
  double u = 0.0, v = 0.0;
  constexpr bool operator==(const Vec2&) const = default;
};

// A closed parameter interval [low, high]; an unbounded end is +-infinity.
struct Interval {
  double low = 0.0, high = 0.0;
  constexpr double Length() const { return high - low; }
  constexpr bool Contains(double t, double tol = 0.0) const { return t >= low - tol && t <= high + tol; }
  constexpr bool operator==(const Interval&) const = default;
};

}  // namespace kivu::pk::geom
