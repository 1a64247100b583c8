// Closed loops of free kernel curves made into planar sheets. A CurveSegment is one curve of the
// loop, classified as a line, an arc or another curve, with its end points and (for a whole curve)
// its middle point; other curves are replaced by a cubic B-spline through sample points. A
// CurveLoop holds the segments in loop order (cyclic), makes consecutive segments meet and builds
// the sheet, rebuilding lines and arcs exactly from their points. Positions count as the same
// within 1e-8 in every coordinate; these constants do not follow the unit factor.
#pragma once

#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class CurveSegment {
public:
    // The whole parameter range of the curve.
    explicit CurveSegment(int curve);
    // The interval [ta, tb] of the curve: a line (two samples) or a spline through its samples.
    CurveSegment(int curve, double ta, double tb);
    CurveSegment(const CurveSegment&) = delete;
    CurveSegment& operator=(const CurveSegment&) = delete;
    // Releases the handle; the kernel curve is not deleted.
    ~CurveSegment() = default;

    // Swaps the ends; an arc's middle moves to the opposite point of its circle (the other arc
    // between the same ends), another curve is replaced by a reversed copy. 1.
    int Reverse();
    // The sample points between the ends, taken on first use.
    std::vector<QVPosition>& GetSamples();

    QVPosition start, middle, end;
    int kind = 8;
    QVCurve curve;
    int isLine = 0;
    int isArc = 0;
    int valid = 0;

private:
    // Samples [t0, t1] and makes a line (two samples, null curve) or a spline through them.
    void FromSamples(double t0, double t1);

    std::vector<QVPosition> m_samples;
};

// 0 line or 1 arc when the curve is one, or (for another curve) when its samples from the fourth on
// lie on the circle through start, middle and end; else the curve's kind.
int ClassifySegmentCurve(const QVCurve& curve, const QVPosition& start, const QVPosition& middle,
                         const QVPosition& end);
// 1 with the centre, the unit normal ((P1 - Z) x (P2 - Z)) and the radius; 0 when the points are
// exactly collinear.
int CircleThroughThreePoints(const QVPosition& p1, const QVPosition& p2, const QVPosition& p3,
                             QVPosition& centre, QVUnitVector& normal, double& radius);

class CurveLoop {
public:
    CurveLoop() = default;
    CurveLoop(const CurveLoop&) = delete;
    CurveLoop& operator=(const CurveLoop&) = delete;
    // Deletes every segment.
    ~CurveLoop();

    // The loop takes over the segments, in order.
    void SetSegments(const std::vector<CurveSegment*>& segments, int closed);
    const std::vector<CurveSegment*>& GetSegments() const { return m_segments; }
    // Makes every segment start where the one before ends: straight segments are extended or
    // trimmed to the intersections with straight neighbours (a segment shrunk to a point leaves
    // the loop), arcs have their ends snapped, other curves are re-splined onto their neighbours'
    // ends; a segment whose successor ends at its own end reverses the successor. 0 when a
    // sampling or a spline fails.
    int Close();
    // The planar sheet bounded by the segments; the null body when the loop is not closed or empty.
    QVBody MakeSheet(const QVUnitVector& normal);

private:
    std::vector<CurveSegment*> m_segments;
    int m_closed = 0;
};
