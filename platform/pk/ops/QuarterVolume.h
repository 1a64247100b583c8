// Volumes of turned bodies and of their pieces cut by planes through the axis, summed from the faces'
// shares with the faces of a turned body in closed form: planes bounded by lines and circles about
// their normal, and cylinders and cones bounded by their own circles and rulings. The cut of a turned
// body into its quarter checks that the pieces keep the body's volume; these sums answer that check
// without integrating the faces the cut makes or keeps. Internal to the kernel layer: includes OCCT
// headers.
#pragma once

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Lin.hxx>
#include <gp_XYZ.hxx>

#include "pk/ops/ResultBodies.h"

namespace kivu::pk::ops {

// A face's share of a solid's volume about the point as OCCT's volume integration takes it: a third of
// (P - point) . (dP/du x dP/dv) over the face's parameter domain, the face taken forward, negated for a
// reversed face. In closed form for a face on a plane that PlaneFaceArea measures, and for a face on a
// cylinder or a cone whose every edge runs, in the surface's parameters, along a line of constant u (a
// ruling) or of constant v (a circle about the axis, or the apex). False for any other face, and for a
// face neither forward nor reversed.
bool ClosedFormVolumeShare(const TopoDS_Face& face, const gp_XYZ& point, double& share);

// How far ClosedFormVolumeShare lies from OCCT's fixed-order integration of the same face, relative to
// the share: the quadrature's and the loops' gaps keep it near 1e-12 on the faces measured; the bound
// leaves a hundred times that.
constexpr double kClosedShareAgreement = 1e-10;

// A solid's volume as OCCT's fixed-order integration gives it, about the mean of its vertex points,
// summed from its faces' shares: in closed form where ClosedFormVolumeShare answers (`closed` sums
// those shares without their signs), else integrated (`spread` sums those without their signs). The
// volume lies within kClosedShareAgreement times `closed` plus kVolumeShareAgreement times `spread` of
// the fixed-order integration's. False for a shape without vertices or with a face without a surface.
bool TurnedVolumeFromShares(const TopoDS_Shape& shape, VolumeShares& out);

// True when the shape has faces and every face lies on a plane square to the line or on a cylinder,
// cone, sphere or torus about it (within 1e-9 in angle and Precision::Confusion() in place): a body
// turned about the line. Each solid of such a body is the revolution of a connected region of a
// half-plane through the line, so that its part between two half-planes from the line is one piece,
// and so is the rest of it. B-surfaces and surfaces of revolution are not told apart by their shape:
// false.
bool TurnedAbout(const TopoDS_Shape& shape, const gp_Lin& line);

}  // namespace kivu::pk::ops
