// Numerical helpers over the records' own evaluators: nearest points on curves and surfaces,
// periodic parameter wrapping, curve length. Internal to the kernel layer.
#pragma once

#include "pk/geometry/Curve.h"
#include "pk/geometry/Surface.h"

namespace kivu::pk::geom {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// Half-width of the search window used for unbounded parameter directions (the size box is +-500).
constexpr double kUnboundedWindow = 1.0e4;

// t moved by whole periods into [low, low + period).
double WrapPeriodic(double t, double low, double period);
// t moved into the range of p: periodic ranges wrap, bounded ones clamp.
double IntoRange(const ParamInfo& p, double t);

// Nearest point of a curve to p over [window.low, window.high] (wrapping when periodic): coarse
// sampling, then Newton steps on (C(t) - p) . C'(t) = 0.
bool NearestOnCurve(const Curve& c, const Vec3& p, const Interval& window, bool periodic, double& t);
// As above over the curve's own range (unbounded ends searched within kUnboundedWindow).
bool NearestOnCurve(const Curve& c, const Vec3& p, double& t);
// The samples NearestOnCurve walks first on a B-curve over `window`, evaluated and kept with the
// curve when they are not kept already, so that a later inversion over that window finds them (the
// same points: the curve's evaluation keeps nothing). Writes the curve's kept samples: one thread at a
// time per curve. Nothing for a curve of another kind.
void KeepCurveSamples(const Curve& c, const Interval& window);
// Newton refinement only, from t (kept within [window] unless periodic).
bool RefineOnCurve(const Curve& c, const Vec3& p, const Interval& window, bool periodic, double& t);

// Nearest point of a surface to p: coarse grid over its range, then Newton steps.
bool NearestOnSurface(const Surface& s, const Vec3& p, Vec2& uv);
bool RefineOnSurface(const Surface& s, const Vec3& p, Vec2& uv);

// Length of a curve between two parameters (Gauss-Legendre on adaptive pieces); negative when t2 < t1.
bool CurveLength(const Curve& c, double t1, double t2, double& length);

// The window searched for a parameter range (unbounded ends replaced by +-kUnboundedWindow).
Interval SearchWindow(const ParamInfo& p);

}  // namespace kivu::pk::geom
