// The projection of a curve onto a plane as the B-curve on its poles' feet.
#include "pk/ops/PlaneProjectedCurve.h"

#include <algorithm>
#include <cmath>

#include <Bnd_Box.hxx>
#include <GeomConvert.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <gp_Vec.hxx>

namespace kivu::pk::ops {

bool ProjectBCurveOntoPlane(const opencascade::handle<Geom_Curve>& curve, double first, double last,
                            const gp_Pln& plane, double max_distance,
                            opencascade::handle<Geom_BSplineCurve>& projected, double& size) {
  // Written as !(last > first) so that a NaN bound is refused along with an empty or reversed
  // range.
  if (curve.IsNull() || !(last > first)) return false;
  opencascade::handle<Geom_BSplineCurve> b;
  try {
    // The trimmed curve holds its own copy of the basis, so moving the poles below leaves the
    // caller's curve unchanged.
    b = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(curve, first, last));
  } catch (const Standard_Failure&) {
    return false;
  }
  if (b.IsNull()) return false;
  const gp_Vec normal(plane.Axis().Direction());
  Bnd_Box feet;
  for (int i = 1; i <= b->NbPoles(); ++i) {
    const gp_Pnt pole = b->Pole(i);
    const double h = gp_Vec(plane.Location(), pole).Dot(normal);
    // h is signed: a pole at h = -2 moves by +2 normals. A NaN distance fails here too, and both
    // outputs stay untouched on failure.
    if (!(std::fabs(h) <= max_distance)) return false;
    const gp_Pnt foot = pole.Translated(normal * -h);
    b->SetPole(i, foot);
    feet.Add(foot);
  }
  projected = b;
  size = std::sqrt(feet.SquareExtent());
  return true;
}

bool TurnsBack(const Geom_BSplineCurve& curve, double size) {
  const double t0 = curve.FirstParameter(), t1 = curve.LastParameter();
  // A cubic with 5 distinct knots gets 8 * 4 * 3 = 96 steps; a single-span line gets the minimum
  // of 32.
  const int samples = std::max(32, 8 * (curve.NbKnots() - 1) * std::max(1, curve.Degree()));
  gp_Vec previous;
  bool have = false;
  for (int k = 0; k <= samples; ++k) {
    const gp_Vec d = curve.DN(t0 + (t1 - t0) * k / samples, 1);
    // Multiplying by the parameter range makes the test independent of parametrisation speed. A
    // skipped sample leaves `previous` alone, so a reversal across a vanishing tangent is still
    // caught.
    if (!(d.Magnitude() * (t1 - t0) > 1e-6 * size)) continue;
    if (have && !(d.Dot(previous) > 0.0)) return true;
    previous = d;
    have = true;
  }
  return !have;
}

}  // namespace kivu::pk::ops
