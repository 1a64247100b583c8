// Surface kind and parameters of a face, the planar tests, the distance to a face and the thin
// forwarders of the face handle.
//
// Face kind codes: 0 plane, 1 cylinder or cone, 2 sphere, 3 torus, 4 free-form, 5 extrusion,
// 6 surface of revolution, 7 not determined. Parameter block: kind, approximated flag (1 when the
// kernel's own type was free-form and the parameters come from the face's simplified surface),
// position, direction, first size (radius or major radius), second size (half-angle, minor radius
// or extrusion scalar). Each operation returns a MILResult: status 0 with the answer, or the
// status of the first failing kernel-layer query.
#pragma once

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILResult.h"
#include "MIL/para/MDL/MILTessFacet.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// Kinds 0 to 4 and 7 (from MILFace::GetSurfaceType); kinds 5 and 6 too from the Ex form. Value 1
// on success (also for a free-form face, whose parameters stay zero); kind 7 with value 0 when the
// type query fails.
MILResult<int> GetFaceSurfaceParamsEx(const MILFace& face, int& kind, int& approximated, QVPosition& position,
                                      QVUnitVector& direction, double& first, double& second);
// Axis direction and axis point of a face of kind 6; status 3 for any other kind.
MILResult<int> GetRevolutionParams(const MILFace& face, QVUnitVector& axis, QVPosition& axisPoint);
// Kind and parameters from the kernel's own surface type only (no cache); value 0 for free-form.
MILResult<int> GetKernelSurfaceParams(const MILFace& face, int& kind, QVPosition& position, QVUnitVector& direction,
                                      double& first, double& second);

// A fresh fit at the fitting tolerance 0.001 (which stays set); the cache is not touched. Kind 4
// with value 0 when no simple surface fits.
MILResult<int> FitSurfaceParams(const MILFace& face, int& kind, QVPosition& position, QVUnitVector& direction,
                                double& first, double& second);

// A fresh shape analysis of the face's surface, tried as plane, cylinder or cone, sphere, torus,
// surface of revolution and extrusion in that order; status 0 and value 1 whatever the kind, kind
// 4 leaving the parameters untouched; a face without a surface gives status 2 and kind 7. The cache
// is not touched.
MILResult<int> AnalyseSurfaceParams(const MILFace& face, int& kind, QVPosition& position, QVUnitVector& direction,
                                    double& first, double& second);

// Like MILFace::GetSimplifiedSurfaceType, but a free-form face without a usable cache entry is
// analysed for a plane only; the outcome (the plane, or the mark of a surface that does not
// simplify) is cached, so the simplified queries report kind 4 for a face found not planar.
MILResult<int> GetSimplifiedPlaneKind(const MILFace& face, int& kind, int& approximated);

// Fitting at a caller's tolerance: a negative tolerance gives value 0; 0 answers from the
// cache-backed queries; any other value fits afresh in relative mode (restored afterwards) and
// leaves the fitting tolerance at the caller's value. Nothing is cached.
MILResult<int> GetSurfaceKindAtTolerance(const MILFace& face, double tolerance, int& kind);
MILResult<int> GetPlaneAtTolerance(const MILFace& face, double tolerance, QVPosition& point, QVUnitVector& normal);
// Radius and half-angle start at the largest double; a cylinder answers half-angle 0.
MILResult<int> GetConeAtTolerance(const MILFace& face, double tolerance, QVPosition& point, double& radius,
                                  double& halfAngle, QVUnitVector& axis);

// Value 1 when the face's kind (MILFace::GetSurfaceType) is 0.
MILResult<int> IsFacePlanar(const MILFace& face);
MILResult<int> IsPlanarFace(const MILFace& face);

// Deletes the face's cached simplified surface.
void ClearSimplifiedSurface(const MILFace& face);

// The distance from the position to its closest point on the face.
MILResult<double> GetDistanceToFace(const MILFace& face, const QVPosition& position);

// Forwarders of the face handle.
MILResult<int> GetFaceExtremePos(const MILFace& face, const QVVector& d1, const QVVector& d2, const QVVector& d3,
                                 QVPosition& extreme);
MILResult<int> GetMassCentre(const MILFace& face, QVPosition& centre, double accuracy);
MILResult<int> CheckFace(const MILFace& face);
MILResult<int> FacetFace(const MILFace& face, double tolerance1, double tolerance2, MILFaceFacetSet& facets);
// Accepts every face: status 0, value 1.
MILResult<int> AcceptFace(const MILFace& face);
// Face predicates that never hold, and a result that reports nothing: 0, 0, and status 0 with
// value 0, whatever the arguments.
int AlwaysFalse(const MILFace& face);
int AlwaysFalseWithFlag(const MILFace& face, int flag);
MILResult<int> EmptyResult(const MILFace& face, int first, int second);
