// The parallel projection of a curve onto a plane along the plane's normal, made exactly as a
// B-curve: the projection is affine, so the curve's B-curve form (exact for conics too) projects onto
// the B-curve with the same knots and weights whose poles are the feet of its poles.
#pragma once

#include <Geom_BSplineCurve.hxx>
#include <Geom_Curve.hxx>
#include <Standard_Handle.hxx>
#include <gp_Pln.hxx>

namespace kivu::pk::ops {

// The projection of `curve` over [first, last] onto `plane` along its normal: `projected` gets the
// B-curve on the feet of the poles, `size` the diagonal of the feet's box (the curve lies in its
// poles' hull, so a small size means the projection collapses to a point). False when the curve has
// no B-curve form there, or when a pole lies farther than `max_distance` from the plane (the curve,
// inside its poles' hull, then may too).
bool ProjectBCurveOntoPlane(const opencascade::handle<Geom_Curve>& curve, double first, double last,
                            const gp_Pln& plane, double max_distance,
                            opencascade::handle<Geom_BSplineCurve>& projected, double& size);

// Whether a projected B-curve (of feet-box diagonal `size`) turns back on itself, as a curve in a
// plane holding the direction of projection may: its tangent turns round between two samples (a
// sharp turn counts as one too), samples enough for each span of its degree. A tangent vanishing at
// a sample (an arc seen edge on, at its end) does not count as a turn; a curve whose tangent vanishes
// at every sample turns back too.
bool TurnsBack(const Geom_BSplineCurve& curve, double size);

}  // namespace kivu::pk::ops
