/*
 * Turns the boundary coedges of a pocket into profile segments, stored in a map by coedge tag, and
 * turns that map into a sketch. BuildBoundarySegments empties the map, then takes one of two
 * routes for the whole list: curves copied as they are when every edge lies normal to the axis, or
 * splines through points projected on the plane. The projected route first repairs curve
 * parameters that cross the seam of a periodic curve. The map owns its segments through untyped
 * pointers, so they have to be released with FreeBoundarySegments.
 */
#include <cmath>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "MIL/para/MDL/SimGeomFit.h"
#include "featuremodel/QVSketch.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketRecognitionContext.h"

namespace {

// Bounds a dot product or the length of a cross product, so it amounts to an angle in radians only
// when both vectors have unit length.
const double kNormalTolerance = 1e-8;
// A distance in curve parameter, not in model space.
const double kSeamTolerance = 1e-11;
const int kProjectionSamples = 20;

bool CountsAsZero(double v) {
    return -kNormalTolerance <= v && v <= kNormalTolerance;
}

QVProfileSegment* NewSegment(const QVCurve& curve, const QVPosition& start, const QVPosition& end,
                             const QVPosition& mid) {
    const int tag = curve.GetTag();
    auto* segment = new QVProfileSegment(tag, start.get_coords(), end.get_coords(), 0);
    segment->SetIntermediatePos(mid.get_coords());
    return segment;
}

// Stores the segment under the coedge, deleting one stored there before.
void Store(McPocketBoundarySegments& segments, int coedge, QVProfileSegment* segment) {
    // The slot is a reference into the map, so assigning to it updates the entry. The cast is
    // needed because deleting through void* would not run the segment's destructor. A coedge
    // listed twice keeps its later segment.
    void*& slot = segments[coedge];
    delete static_cast<QVProfileSegment*>(slot);
    slot = segment;
}

// The curve an edge is sampled on, with its parameter range: the edge's own curve, or for a
// tolerant edge that keeps its geometry on its coedges only, its first coedge's curve. Null when
// there is none.
QVCurve SamplingCurveOfEdge(const QVEdge& edge, double& t0, double& t1) {
    // Test the returned curve for null before using the range, which has no meaning without a
    // curve.
    const QVCurve own = GetCurveOfEdge(edge);
    if (!own.IsNull()) {
        t0 = edge.GetStartParam().GetValue();
        t1 = edge.GetEndParam().GetValue();
        return own;
    }
    const QVCoEdge coedge = GetEdgeFirstCoEdge(edge);
    if (coedge.IsNull() || coedge.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr).GetValue() != 1)
        return QVCurve();
    return coedge.GetCurve();
}

} // namespace

void McPocketRecognitionContext::BuildBoundarySegments(const AQVList<int>& coedges,
                                                       const QVPosition& planePoint, const QVUnitVector& axis,
                                                       McPocketBoundarySegments& segments,
                                                       int forceProjection) const {
    // The map owns its segments: those of an earlier build are freed, not dropped.
    FreeBoundarySegments(segments);
    // The choice is made once for the whole list: one tilted edge among ten sends all ten through
    // projection. The exact route does not use planePoint, so its segments stay at the height of
    // their edges.
    const bool exact = forceProjection == 0 && AreEdgesNormalToDirection(coedges, axis);
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        if (exact)
            AddCoEdgeSegment(coedge, segments);
        else
            AddProjectedCoEdgeSegment(coedge, planePoint, axis, segments);
    }
}

// An empty list gives 0, not 1.
int McPocketRecognitionContext::AreEdgesNormalToDirection(const AQVList<int>& coedges,
                                                          const QVVector& direction) const {
    if (coedges.GetCount() == 0)
        return 0;
    for (int i = 0; i < coedges.GetCount(); ++i)
        if (!IsEdgeNormalToDirection(QVCoEdge(coedges[i]).GetEdge(), direction))
            return 0;
    return 1;
}

int McPocketRecognitionContext::IsEdgeNormalToDirection(const QVEdge& edge, const QVVector& direction) const {
    switch (GetEdgeCurveKind(edge)) {
    case 0: {
        QVPosition point;
        QVVector d;
        edge.GetLineParams(point, d);
        return CountsAsZero(d % direction) ? 1 : 0;
    }
    case 1: {
        QVPosition centre;
        QVVector axis;
        double radius = 0.0;
        edge.GetCircleParams(centre, axis, radius);
        return CountsAsZero((axis * direction).len()) ? 1 : 0;
    }
    case 2: {
        QVPosition centre;
        double r1 = 0.0;
        double r2 = 0.0;
        QVVector major;
        QVVector minor;
        // Only the two axis vectors matter here: their cross product is the normal of the
        // ellipse's plane.
        GetEdgeEllipseParams(edge, centre, r1, major, r2, minor);
        return CountsAsZero(((major * minor) * direction).len()) ? 1 : 0;
    }
    default: {
        // Other curves have no plane to ask for, so one is fitted to ten samples; the edge fails
        // if the fit does.
        QVPosition samples[10];
        SampleEdgePositions(edge, samples, 10);
        QVPosition origin;
        QVUnitVector normal;
        return FitPlaneToPoints(samples, 10, origin, normal) && parallel(normal, direction) != 0 ? 1 : 0;
    }
    }
}

void McPocketRecognitionContext::SampleEdgePositions(const QVEdge& edge, QVPosition* positions, int n) const {
    // At least two samples are needed, as the step divides by n - 1. The array is left untouched
    // on this return.
    if (!positions || n < 2)
        return;
    double t0 = 0.0;
    double t1 = 0.0;
    const QVCurve curve = SamplingCurveOfEdge(edge, t0, t1);
    if (curve.IsNull()) {
        // Nothing to sample on: the edge's ends stand for it.
        for (int i = 0; i < n; ++i)
            positions[i] = i < n / 2 ? GetEdgeStartVertex(edge).GetPoint().GetValue() : GetEdgeEndVertex(edge).GetPoint().GetValue();
        return;
    }
    for (int i = 0; i < n; ++i)
        positions[i] = EvalCurveAt(curve, t0 + (t1 - t0) / (n - 1) * i);
}

void McPocketRecognitionContext::AddCoEdgeSegment(const QVCoEdge& coedge,
                                                  McPocketBoundarySegments& segments) const {
    const QVEdge edge = coedge.GetEdge();
    const QVCurve curve = GetCurveOfEdge(edge);
    QVCurve copy;
    // Equal flags mean that the coedge runs along the curve, also when both are reversed, as the
    // two reversals cancel. Otherwise the curve is turned round, so that the segment's curve runs
    // from the coedge's start to its end.
    if (coedge.GetSense().GetValue() == GetEdgeCurveOrientation(edge)) {
        copy = QVCurve(curve.Copy());
    } else {
        QVCurve reversed = curve.GetReversed();
        copy = reversed.Copy();
        // The reversed curve is a temporary entity of its own and is deleted once copied.
        DeleteCurveEntity(reversed);
    }
    Store(segments, coedge.GetTag(),
          NewSegment(copy, GetCoEdgeStartPos(coedge), GetCoEdgeEndPos(coedge), coedge.GetMidPos()));
    DeleteCurveEntity(copy);
}

// Start, middle and end are projected for the segment itself, while the unprojected points give
// the parameter range from which the spline is sampled. An edge without any curve to sample adds
// nothing.
void McPocketRecognitionContext::AddProjectedCoEdgeSegment(const QVCoEdge& coedge,
                                                           const QVPosition& planePoint,
                                                           const QVUnitVector& normal,
                                                           McPocketBoundarySegments& segments) const {
    if (coedge.IsNull())
        return;
    const QVPosition s = GetCoEdgeStartPos(coedge);
    const QVPosition m = coedge.GetMidPos();
    const QVPosition e = GetCoEdgeEndPos(coedge);
    const QVPosition ps = s.project_on_plane(planePoint, normal);
    const QVPosition pm = m.project_on_plane(planePoint, normal);
    const QVPosition pe = e.project_on_plane(planePoint, normal);
    double r0 = 0.0;
    double r1 = 0.0;
    const QVCurve curve = SamplingCurveOfEdge(coedge.GetEdge(), r0, r1);
    if (curve.IsNull())
        return;
    const QVUnitVector tangent = coedge.GetMidTangent();
    double ts = 0.0;
    double tm = 0.0;
    double te = 0.0;
    GetCurveParamAt(curve, s, &ts);
    GetCurveParamAt(curve, m, &tm);
    GetCurveParamAt(curve, e, &te);
    // Must come before the sampling: for an arc across the seam the raw parameters would span the
    // other part of the curve.
    FixPeriodicParams(curve, ts, tm, te);
    const double params[2] = {ts, te};
    QVCurve projected = ProjectCurveOnPlane(curve, params, planePoint, normal);
    QVCurve oriented;
    // OrientCurve deletes the curve it is given, so projected must not be used after this.
    if (!projected.IsNull())
        oriented = OrientCurve(projected, tangent);
    // Ends that meet after projection give no segment, as with a line along the normal. The
    // oriented curve is still deleted before leaving.
    if (ps.ArePosSame(pe, 1e-8)) {
        if (!oriented.IsNull())
            DeleteCurveEntity(oriented);
        return;
    }
    Store(segments, coedge.GetTag(), NewSegment(oriented, ps, pe, pm));
    if (!oriented.IsNull())
        DeleteCurveEntity(oriented);
}

// Samples run from params[0] to params[1], which may be decreasing: from 0 to -1.9 the step is
// -0.1. The result is a new curve entity for the caller to delete, here done by OrientCurve.
QVCurve McPocketRecognitionContext::ProjectCurveOnPlane(const QVCurve& curve, const double params[2],
                                                        const QVPosition& planePoint,
                                                        const QVUnitVector& normal) const {
    QVPosition points[kProjectionSamples];
    const double t0 = params[0];
    const double t1 = params[1];
    for (int i = 0; i < kProjectionSamples; ++i) {
        QVPosition p;
        QVUnitVector tangent;
        curve.EvalAtParam(t0 + (t1 - t0) / (kProjectionSamples - 1) * i, p, tangent);
        points[i] = p.project_on_plane(planePoint, normal);
    }
    return QVModelOps().CreateSplineThroughPoints(points, kProjectionSamples);
}

// With curved equal to 0 only the two end points are projected and joined by a line, so any bend
// between them is lost.
QVCurve McPocketRecognitionContext::ProjectCurveOnPlaneOrLine(const QVCurve& curve, const double params[2],
                                                              const QVPosition& planePoint,
                                                              const QVUnitVector& normal, int curved) const {
    if (curved != 0)
        return ProjectCurveOnPlane(curve, params, planePoint, normal);
    QVPosition a;
    QVPosition b;
    QVUnitVector tangent;
    curve.EvalAtParam(params[0], a, tangent);
    curve.EvalAtParam(params[1], b, tangent);
    return QVModelOps().CreateLine(a.project_on_plane(planePoint, normal),
                                   b.project_on_plane(planePoint, normal));
}

// Takes over the curve: the input is deleted and a new entity returned, which the caller must
// delete. The direction is compared only with the tangent at the middle of the range, and a
// perpendicular tangent leaves the curve's sense as it is.
QVCurve McPocketRecognitionContext::OrientCurve(QVCurve& curve, const QVUnitVector& direction) const {
    QVInterval range;
    GetCurveInterval(curve, range);
    QVUnitVector tangent;
    EvalCurveTangent(curve, (range.low() + range.high()) / 2.0, tangent);
    QVCurve result;
    if (direction % tangent < 0.0) {
        QVCurve reversed = curve.GetReversed();
        result = reversed.Copy();
        DeleteCurveEntity(reversed);
    } else {
        result = curve.Copy();
    }
    DeleteCurveEntity(curve);
    return result;
}

void McPocketRecognitionContext::FixPeriodicParams(const QVCurve& curve, double& start, double& mid,
                                                   double& end) const {
    if (!IsCurvePeriodic(curve))
        return;
    // With the middle strictly between the ends, rising or falling, the range already follows the
    // edge and must not be shifted.
    if ((start < mid && mid < end) || (end < mid && mid < start))
        return;
    AdjustPeriodicParams(curve, start, mid, end);
}

// Expects a middle parameter that does not lie between the ends, as FixPeriodicParams ensures;
// otherwise the last two branches would shift a good range. Only start and end change, so the
// middle may lie a period away from the new range.
void AdjustPeriodicParams(const QVCurve& curve, double& start, double& mid, double& end) {
    QVInterval range;
    GetCurveInterval(curve, range);
    const double a = range.low();
    const double b = range.high();
    const double period = b - a;
    const bool startOnSeam = std::fabs(start - a) < kSeamTolerance || std::fabs(start - b) < kSeamTolerance;
    const bool endOnSeam = std::fabs(end - b) < kSeamTolerance || std::fabs(end - a) < kSeamTolerance;
    // Both ends on the seam are taken as one full period, running upward.
    if (startOnSeam && endOnSeam) {
        if (start > end) {
            start = a;
            end = b;
        }
    } else if (startOnSeam) {
        ShiftStartAcrossSeam(period, start, mid, end);
    } else if (endOnSeam) {
        // With neither end on the seam, the end moves by one period. On a range of 0 to 6.28,
        // start 6, middle 0.1 and end 0.5 give an end of 6.78; start 0.5, middle 0.1 and end 6
        // give -0.28, a falling range.
        ShiftEndAcrossSeam(period, start, mid, end);
    } else if (start > end) {
        end += period;
    } else if (end > start) {
        end -= period;
    }
}

// A start on the seam can be read as either end of the range, and the middle decides which. With a
// period of 6.28, start 0, middle 5 and end 4 become 6.28, 5, 4, while 6.28, 1, 2 become 0, 1, 2.
void ShiftStartAcrossSeam(double period, double& start, double& mid, double& end) {
    if ((start > mid && mid > end) || (start < mid && mid < end))
        return;
    if (start > mid && end > mid)
        start -= period;
    else if (start < mid && end < mid)
        start += period;
}

// The same choice for an end on the seam: 4, 5, 0 becomes 4, 5, 6.28, and 2, 1, 6.28 becomes 2, 1,
// 0.
void ShiftEndAcrossSeam(double period, double& start, double& mid, double& end) {
    if ((start < mid && mid < end) || (start > mid && mid > end))
        return;
    if (mid > start && mid > end)
        end += period;
    else if (mid < start && mid < end)
        end -= period;
}

// Replaces the sketch's contents and leaves the map as it was. Entities are added in the order the
// map yields them, which need not be the order along the boundary.
void McPocketRecognitionContext::BoundarySegmentsToSketch(const McPocketBoundarySegments& segments,
                                                          QVSketch& sketch) const {
    sketch.Clear();
    auto pos = segments.GetStartPosition();
    while (pos) {
        int coedge = 0;
        void* value = nullptr;
        segments.GetNextAssoc(pos, coedge, value);
        const auto* segment = static_cast<const QVProfileSegment*>(value);
        // Skipping is possible here because GetNextAssoc has already moved the position on.
        if (!segment)
            continue;
        double s[3];
        double m[3];
        double e[3];
        segment->GetStartPos(s);
        segment->GetIntermediatePos(m);
        segment->GetEndPos(e);
        // A segment without a curve is reduced to a point at its start; its middle and end are
        // dropped.
        if (segment->GetCurve() == 0) {
            sketch.AddEntity(new QVSketchPoint(QVPosition(s)));
        } else {
            const QVCoEdge c(coedge);
            sketch.AddCurve(QVCurve(segment->GetCurve()), QVPosition(s), QVPosition(e), QVPosition(m), &c);
        }
    }
}

void McPocketRecognitionContext::FreeBoundarySegments(McPocketBoundarySegments& segments) const {
    auto pos = segments.GetStartPosition();
    while (pos) {
        int coedge = 0;
        void* value = nullptr;
        segments.GetNextAssoc(pos, coedge, value);
        delete static_cast<QVProfileSegment*>(value);
    }
    // The entries go too, so no deleted pointer stays behind and the map can be filled again.
    segments.RemoveAll();
}
