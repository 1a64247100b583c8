/*
 * Answers point, straightness, overlap and length questions about a profile segment from its curve
 * and its two end points. SegmentStart and SegmentEnd feed the other tests, which ask
 * GetCurveInterval for the parameter range between those ends and evaluate the curve inside it.
 * SegmentsOverlap builds on the middle point and the containment test.
 */
#include "millturn/profile/SegmentGeometry.h"

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVCurve.h"
#include "geometry/QVInterval.h"

QVPosition SegmentStart(const QVProfileSegment* segment) {
    double p[3];
    segment->GetStartPos(p);
    return QVPosition(p);
}

QVPosition SegmentEnd(const QVProfileSegment* segment) {
    double p[3];
    segment->GetEndPos(p);
    return QVPosition(p);
}

QVPosition SegmentCurveMiddle(const QVProfileSegment* segment) {
    const QVCurve curve(segment->GetCurve());
    const QVPosition a = SegmentStart(segment);
    const QVPosition b = SegmentEnd(segment);
    QVInterval range;
    // Without a parameter range the middle of the chord stands in, which lies off the curve when
    // the curve is bent.
    if (!GetCurveInterval(curve, range, &a, &b)) return interpolate(0.5, a, b);
    return EvalCurveAt(curve, 0.5 * (range.low() + range.high()));
}

int IsStraightSegment(const QVProfileSegment* segment) {
    if (!segment) return 0;
    if (segment->GetCurveType() == CURVE_TYPE_LINE) return 1;
    if (segment->GetCurveType() != CURVE_TYPE_SPLINE) return 0;
    const QVCurve curve(segment->GetCurve());
    const QVPosition a = SegmentStart(segment);
    const QVPosition b = SegmentEnd(segment);
    const double length = a.distance(b);
    QVInterval range;
    // The length test comes first because the chord is divided by it below.
    if (length < 1e-12 || !GetCurveInterval(curve, range, &a, &b)) return 0;
    const QVVector u = (b - a) / length;
    for (double f : {0.25, 0.5, 0.75}) {
        const QVVector d = EvalCurveAt(curve, range.low() + f * (range.high() - range.low())) - a;
        // The cross product with the unit chord direction has the length of the sample's distance
        // from the chord line. For a range of 2 to 6 the samples lie at 3, 4 and 5.
        if ((d * u).len() > 1e-8) return 0;
    }
    return 1;
}

int IsPointWithinSegment(const QVProfileSegment* segment, const QVPosition& point) {
    if (!segment) return 0;
    const QVCurve curve(segment->GetCurve());
    const QVPosition a = SegmentStart(segment);
    const QVPosition b = SegmentEnd(segment);
    QVInterval whole;
    if (!GetCurveInterval(curve, whole, &a, &b)) return 0;
    double t = 0.0;
    if (!GetCurveParamAt(curve, point, &t)) return 0;
    if (!point.is_pos_within_tol(EvalCurveAt(curve, t), 1e-8)) return 0;
    QVInterval part;
    // The range from the start to the point must stay inside the whole range. With a whole range
    // of 0 to 4, a point at 3 gives 0 to 3 and passes, while one at 5 gives 0 to 5 and fails.
    if (!GetCurveInterval(curve, part, &a, &point)) return 0;
    return part.low() > whole.low() - 1e-8 && part.high() < whole.high() + 1e-8 ? 1 : 0;
}

int SegmentsOverlap(const QVProfileSegment* a, const QVProfileSegment* b) {
    if (!a || !b) return 0;
    return IsPointWithinSegment(b, SegmentCurveMiddle(a)) || IsPointWithinSegment(a, SegmentCurveMiddle(b)) ? 1 : 0;
}

double GetProfileSegmentLength(const QVProfileSegment* segment) {
    if (!segment) return 0.0;
    const double length = segment->GetSegmentLength();
    // A negative measured length is turned into 0, so callers can add lengths up without a check.
    return length < 0.0 ? 0.0 : length;
}
