// Face, loop and curve queries of the model geometry utilities that the MIL layer builds on: the
// closest point of a curve, the outer loop of a face, a face's analytic parameters by type, its
// edges, and the outer-loop test.
#pragma once

#include "MIL/para/MDL/MILCurve.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/MILResult.h"
#include "containers/AQVLinList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// 1 when the curve has a closest point to p (closest and, when t is given, its parameter written).
int GetClosestPointOnCurve(const MILCurve& curve, const QVPosition& p, QVPosition& closest, double* t);
// From the face's first loop on, walking by MILLoop::GetNextSignificant, the first loop that
// MILLoop::IsExternal accepts; the null loop when there is none.
MILLoop GetOuterLoop(const MILFace& face);
// 1 for the outer loop of its face (status dropped), else 0.
int IsOuterLoop(const MILLoop& loop);
// The face's MIL surface type and the parameters of that type: a plane's position and normal (in
// axis); a cone's or cylinder's position, radius (first), half-angle (second) and axis; a sphere's
// centre and radius (first); a torus's centre, major (first) and minor radius (second) and axis.
// Position, axis and both sizes start cleared (a free-form face answers value 1 with them zero). A
// failing query returns its status; value 1 on success, 0 when the type stays undetermined.
MILResult<int> GetFaceSurfaceParams(const MILFace& face, int& type, int& fromCache, QVPosition& position,
                                    QVUnitVector& axis, double& first, double& second);
// Appends the face's edges; returns their number.
int GetFaceEdges(const MILFace& face, AqvLinkList<int>& edges);
