// Curve queries of the model geometry utilities that the profile segments use: the curve's own
// kind, parameter intervals and parameters of positions, evaluation, wire bodies and deletion.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "geometry/QVInterval.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// The curve's own kind (the curve type codes of MDLCurve, codes above 7 reported as 8); 8 when it
// cannot be told.
int GetCurveKind(const QVCurve& curve);
// With both positions: 0 unless each lies on the curve; then the parameter interval from the start
// position to the end position. With fewer: the curve's whole interval. On success low and high
// are written and 1 returned; 0 when the curve is no kernel entity or the kernel fails.
int GetCurveInterval(const QVCurve& curve, QVInterval& interval, const QVPosition* start = nullptr,
                     const QVPosition* end = nullptr);
// 1 with *t the parameter of p when p lies on the curve; else 0 with *t untouched.
int GetCurveParamAt(const QVCurve& curve, const QVPosition& p, double* t);
// The point at t (and the unit tangent when asked); the origin when the curve is no kernel entity.
QVPosition EvalCurveAt(const QVCurve& curve, double t, QVUnitVector* tangent = nullptr);
// A wire body of the curve between the interval's ends into `body`, with 1; 0 (body untouched) when
// the curve is no kernel entity or the kernel fails.
int MakeCurveWireBody(const QVCurve& curve, const QVInterval& range, QVBody& body);
// Deletes the curve entity: 1 when the kernel deleted it, and the handle is then null (the kernel
// may hand the dead tag to a new entity); 0 when there was nothing to delete or the kernel failed.
int DeleteCurveEntity(QVCurve& curve);
// 1 when the curve's tag still names a live kernel entity (a curve made in a partition that has
// since been deleted is gone with it).
int IsCurveEntityLive(const QVCurve& curve);
