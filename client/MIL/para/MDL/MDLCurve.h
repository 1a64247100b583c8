// MDL handle of a kernel curve: kind and defining data, evaluation, length, closest point and
// parameter of a position, and derived curves (copies, reversed, trimmed, B-curve, transformed).
//
// Curve type codes (GetType): 0 line, 1 circle, 2 ellipse, 3 intersection curve, 4 B-curve,
// 5 foreign curve, 6 SP-curve, 7 trimmed curve whose basis is none of line, circle, ellipse,
// B-curve, 8 any other curve. A trimmed curve of a line, circle, ellipse or B-curve reports its
// basis type.
//
// While global mode switch 3 reads 0 the tangents and first derivatives handed out are negated.
#pragma once

#include "MIL/para/MDL/MDLEntity.h"
#include "MIL/para/MDL/MDLHandle.h"
#include "MIL/para/MDL/MILResult.h"
#include "containers/AQVLinList.h"
#include "geometry/QVInterval.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTransf.h"
#include "geometry/QVVector.h"

enum MILCurveType : int {
    MIL_CURVE_LINE = 0,
    MIL_CURVE_CIRCLE = 1,
    MIL_CURVE_ELLIPSE = 2,
    MIL_CURVE_INTERSECTION = 3,
    MIL_CURVE_BCURVE = 4,
    MIL_CURVE_FOREIGN = 5,
    MIL_CURVE_SPCURVE = 6,
    MIL_CURVE_TRIMMED = 7,
    MIL_CURVE_OTHER = 8
};

class MDLCurve : public MDLKindHandle<MDLCurve> {
public:
    MDL_HANDLE_BASICS(MDLCurve)

    MILResult<MDLEntity> GetEntity() const;
    // The curve type (codes above). A trimmed curve is resolved by GetTrimmedCurveType, whose own
    // failure leaves type 7 with status 0.
    MILResult<int> GetType(int& type) const;
    // type := 7, then the basis type when the basis is a line, circle, ellipse or B-curve.
    MILResult<int> GetTrimmedCurveType(int& type) const;
    // Status 3 (outputs untouched) when the curve is not a line.
    MILResult<int> GetLineParams(QVPosition& point, QVVector& direction) const;
    // Kernel failure (status 1) when the curve is no circle. Outputs written on kernel success;
    // value 1 only when the radius exceeds 1e-8 and the axis has a direction.
    MILResult<int> GetCircleParams(QVPosition& centre, QVVector& axis, double& radius) const;
    // direction2 = axis x direction1; radius1 along direction1.
    MILResult<int> GetEllipseParams(QVPosition& centre, double& radius1, QVVector& direction1,
                                    double& radius2, QVVector& direction2) const;
    // B-curve data in three arrays made with new[] that the caller frees with delete[]:
    // header {vertex dimension, order, vertex count, periodic}, knots expanded by multiplicity
    // (vertex count + order of them), vertices (count x dimension). Status 1 without a text and
    // nothing allocated when the kernel refuses.
    MILResult<int> GetBCurveData(int*& header, double*& knots, double*& vertices) const;
    // Position and n derivatives at t (derivatives[0] is the position); a kernel failure gives
    // value 0 with status 0.
    MILResult<int> EvalDerivatives(double t, int n, QVPosition& point, QVVector* derivatives,
                                   QVVector* tangent) const;
    MILResult<int> EvalAtParam(double t, QVPosition& point, QVUnitVector& tangent) const;
    // Arc length over [min, max] of the two parameters; 0 without a kernel call when equal.
    MILResult<double> GetLength(double t1, double t2) const;
    // Value 1 when the kernel found the nearest point (and, when asked, its parameter).
    MILResult<int> GetClosestPoint(const QVPosition& p, QVPosition& closest, double* t) const;
    // Value 1 with t when p lies on the curve; value 0 with status 0 when it does not.
    MILResult<int> GetParam(const QVPosition& p, double& t) const;
    MILResult<MDLCurve> Copy() const;
    // A new curve running the other way; this one is unchanged.
    MILResult<MDLCurve> Reverse() const;
    // Deletes the curve; on success the handle becomes null.
    MILResult<int> DeleteCurve();
    // The part of the curve between two positions on it (in increasing parameter order); the null
    // curve when a position is missing or has no parameter, or the kernel refuses.
    MDLCurve MakeTrimmedCurve(const QVPosition* a, const QVPosition* b) const;
    // A B-curve copy of [t1, t2]; the null curve when t1 > t2 or on any failure.
    MDLCurve MakeBCurve(double t1, double t2) const;
    MILResult<int> IsPeriodic() const;
    // The parameter range (low <= high), flag1: the first bound is closed, flag2: not periodic.
    MILResult<int> GetParamRange(double& low, double& high, int& flag1, int& flag2) const;
    // A new curve: this one moved by the transform's affine part and translation.
    MILResult<MDLCurve> Transform(const QVTransf& transform) const;
    // Appends new heap QVPosition objects along the curve over the range (the curve's own
    // interval when none is given); the list's owner deletes them.
    MILResult<int> OutputVectors(AQV_Lin_List& points, const QVInterval* range) const;
};
