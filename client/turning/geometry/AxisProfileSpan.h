// A span of a stepped turn profile as the axis profile builder grows it: the run of one curve it
// follows, between two end points with their parameter interval, and the part face the run comes
// from. The builder moves an end out to each new point, asks whether a point is already covered,
// and files the face under its face class. Points are compared within a fine 1e-8.
#pragma once

#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVInterval.h"
#include "geometry/QVPosition.h"

class AxisProfileSpan {
public:
    // Empty interval, both ends at the origin, no face or curve, face class 0, curve kind 8.
    AxisProfileSpan() = default;
    // Releases the handles only; the kernel entities stay.
    ~AxisProfileSpan() = default;

    // Stores the curve; the kind becomes the curve's kind, 8 for an empty handle.
    void SetCurve(const QVCurve& curve);
    QVCurve& GetCurve() { return m_curve; }
    int GetCurveKind() const { return m_curveKind; }
    // Moves the nearer end to p: the high end when p is nearer the end than the start by more than
    // 1e-8, else the low end. A line takes p's parameter; a circle carries the interval's offset from
    // the curve's raw parameters, so that its interval runs on across the parameter seam. 0 without
    // a curve, else 1.
    int Extend(const QVPosition& p);
    // 1 when p lies on the span: on a line within the ends (ends included, 1e-8), on a circle
    // strictly inside the interval (its parameter moved a turn on when the interval runs past 2 pi).
    int Contains(const QVPosition& p) const;
    // Deletes the curve from the kernel; the kind becomes 8.
    void DeleteCurve();

    QVInterval interval;
    QVPosition start;
    QVPosition end;
    QVFace face;
    int faceClass = 0;

private:
    QVCurve m_curve;
    int m_curveKind = 8;
};
