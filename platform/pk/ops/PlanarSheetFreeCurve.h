// A curve lying in a plane that is neither a line nor a circle (a B-curve, a Bezier curve, an
// ellipse), as the plane's coordinates see it: the curve itself, evaluated where it is asked, and a
// table of samples along it that places its points and bounds it. Between two samples the curve
// turns by little and stays within a known distance (its deviation) of the chord joining them; the
// length u along it runs with the chords' lengths, the curve's own parameter in step with it between
// samples. Internal to the kernel layer: includes OCCT headers.
#pragma once

#include <vector>

#include "pk/ops/PlanarSheet2d.h"

#include <Geom_Curve.hxx>

namespace kivu::pk::ops {

namespace planar_sheet {

class FreeCurve2 {
 public:
  struct Sample {
    double u = 0.0, t = 0.0;  // length along the curve and the curve's parameter
    P2 p;
    // Of the stretch to the next sample: how far the curve strays from the chord at most, and how far
    // its direction turns from the direction it has here.
    double deviation = 0.0, turn = 0.0;
  };

  // The curve from `first` to `last` in the plane's coordinates; check Made() before use. `off`
  // rises to how far its samples stand off the plane.
  FreeCurve2(const Handle(Geom_Curve)& curve, double first, double last, const Plane2& plane, double& off);

  // False when the curve could not be sampled surely: a point where it stops (no direction), a
  // stretch turning too much to bound within the samples allowed, or a curve of no length.
  bool Made() const { return made_; }
  // The curve itself, placed in space.
  const Handle(Geom_Curve)& Curve() const { return curve_; }
  double Length() const { return samples_.back().u; }
  const std::vector<Sample>& Samples() const { return samples_; }
  // The largest deviation of any stretch.
  double Deviation() const { return deviation_; }

  // The curve's parameter at length u, and back.
  double Param(double u) const;
  double LengthAt(double t) const;
  P2 At(double u) const;
  // The unit direction of the curve at u, as u grows.
  P2 Tangent(double u) const;
  // The length of the point of the stretch [lo, hi] nearest to p, and its distance from p.
  void Nearest(P2 p, double lo, double hi, double& u, double& d) const;
  // Twice the area the stretch [lo, hi] sweeps about the origin, run as u grows.
  double TwiceArea(double lo, double hi) const;
  // The angle through which the stretch [lo, hi], run as u grows, turns as seen from p (a point off
  // it).
  double Subtended(P2 p, double lo, double hi) const;

 private:
  P2 Point(double t) const;
  // The unit direction in which the curve runs at t; false where it stops inside its range.
  bool Direction(double t, P2& d) const;
  void Derivatives(double t, P2& p, P2& d1, P2& d2) const;
  // The parameter of the point nearest to p of the stretch from ta to tb (one that turns by little).
  double NearestIn(P2 p, double ta, double tb) const;
  // The index of the stretch holding length u.
  size_t StretchAt(double u) const;
  double SubtendedStretch(P2 p, double t0, double t1, P2 a, P2 b, double deviation, int depth) const;

  Handle(Geom_Curve) curve_;
  gp_XYZ o_, x_, y_;
  double first_ = 0.0, last_ = 0.0;
  std::vector<Sample> samples_;
  double deviation_ = 0.0;
  // The box of the samples grown by the largest deviation: it holds the whole curve.
  double lo_x_ = 1e300, lo_y_ = 1e300, hi_x_ = -1e300, hi_y_ = -1e300;
  bool made_ = false;
};

}  // namespace planar_sheet

}  // namespace kivu::pk::ops
