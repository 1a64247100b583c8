// Recognizer-level operations that sit beside the handles: the mapping of the kernel layer's type
// codes to the recognizers' kinds, the nearest point on a piece of geometry, an axis placement from a
// position and a direction, and the temporary silencing of the kernel's error handler.
#pragma once

#include "MIL/para/MDL/QVEntity.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "pk/api/pk.h"

// Surface kinds of the recognizers: 0 plane, 1 cylinder or cone, 2 sphere, 3 torus, 4 other
// surface, 5 when the type query failed. The kernel layer's codes 0 to 3 stay, 4 to 6 become 4,
// anything else 5.
int ToSurfaceKind(int type);
// Curve kinds: the kernel layer's codes 0 to 7 stay, anything else becomes 8.
int ToCurveKind(int type);

// The nearest point of the entity's geometry (a curve, a surface, or the geometry of an edge or
// face) to the position, written to `nearest`. 1 when one was found, else 0.
int GetClosestPointOnGeometry(const QVEntity& entity, const QVPosition& position, QVPosition& nearest);

// Location, axis and a reference direction perpendicular to it. 1 on success; 0 when the direction
// or the perpendicular found is shorter than QV_RESNOR, or the kernel fails.
int MakeAxisPlacement(const QVPosition& position, const QVVector& direction, PK_AXIS2_sf_t& placement);

// Replaces the session's error handler by one that does nothing, keeping the one registered before
// (a second call keeps the first one's). 1.
int SilenceKernelErrors();
// Registers the kept handler again and forgets it; without a kept handler nothing changes. 1.
int RestoreKernelErrors();
// The handler that does nothing: 0 for every error.
PK_ERROR_code_t NoOpKernelErrorHandler(PK_ERROR_sf_t* error);
