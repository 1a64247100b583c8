// Section points on curves: where a face's section curve starts and ends.
#include <cfloat>
#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "geometry/QVIntersect3D.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

// Two points no farther apart than this count as one, and a distance must beat the best so far by
// more than this to replace it.
constexpr double kSectionEps = 1e-8;
constexpr double kSectionPi = 3.14159265358979;

// The result starts as p itself, so if the query writes nothing the point is taken to lie on the
// curve. t may be null when the caller needs only the position.
QVPosition SectionClosestOnCurve(const QVCurve& curve, const QVPosition& p, double* t = nullptr) {
    QVPosition closest = p;
    GetClosestPointOnCurve(curve, p, closest, t);
    return closest;
}

}  // namespace

// Reads the curve as a line and leaves the crossing to LinePlanePoint. Returns the number of
// points, 0 or 1. On 0, count and points keep the values passed in, so the caller should set them
// beforehand.
int ProfileBuilder::IntersectLineCurveWithPlane(const QVCurve& curve, const QVPosition& planePoint,
                                                const QVUnitVector& planeNormal, int& count,
                                                QVPosition*& points) const {
    if (curve.IsNull()) return 0;
    QVPosition point;
    QVVector lineDirection;
    if (curve.GetLineParams(point, lineDirection).GetStatus() != 0) return 0;
    return LinePlanePoint(point, lineDirection, planePoint, planeNormal, count, points);
}

// Same contract as the line version, but with up to two points. The curve is refused unless
// GetCircleParams reports exactly 1.
int ProfileBuilder::IntersectCircleCurveWithPlane(const QVCurve& curve, const QVPosition& planePoint,
                                                  const QVUnitVector& planeNormal, int& count,
                                                  QVPosition*& points) const {
    if (curve.IsNull()) return 0;
    QVPosition centre;
    QVVector axis;
    double radius = 0.0;
    if (curve.GetCircleParams(centre, axis, radius) != 1) return 0;
    return CirclePlanePoints(centre, axis, radius, planePoint, planeNormal, count, points);
}

// On success points receives a new array that the caller must release with delete[]. The pointer
// passed in is overwritten and not freed, so it must not own an array already.
int ProfileBuilder::CirclePlanePoints(const QVPosition& centre, const QVVector& axis, double radius,
                                      const QVPosition& planePoint, const QVUnitVector& planeNormal, int& count,
                                      QVPosition*& points) {
    QVPosition found[2];
    const int n = QVIntersectCirclePlane(centre, radius, normalise(axis), planePoint, planeNormal, found);
    if (n <= 0) return 0;
    count = n;
    points = new QVPosition[static_cast<size_t>(n)];
    for (int i = 0; i < n; ++i) points[i] = found[i];
    return n;
}

// The single point also comes in a new[] array, so that callers can treat line and circle results
// alike and free both with delete[].
int ProfileBuilder::LinePlanePoint(const QVPosition& point, const QVVector& direction, const QVPosition& planePoint,
                                   const QVUnitVector& planeNormal, int& count, QVPosition*& points) {
    QVPosition x;
    if (!QVIntersectLinePlane(point, normalise(direction), planePoint, planeNormal, x)) return 0;
    count = 1;
    points = new QVPosition[1];
    points[0] = x;
    return 1;
}

// The getters' results are not looked at, so give both tags a known value before the call and tell
// from them which kind of bound the record has.
void ProfileBuilder::EndBounds(const ProfileEdgeRecord* record, int atStart, int& curveTag, int& edgeTag) {
    if (atStart) {
        record->GetStartCurve(curveTag);
        record->GetStartEdge(edgeTag);
    } else {
        record->GetEndCurve(curveTag);
        record->GetEndEdge(edgeTag);
    }
}

// Drops the candidates that are not on the face and returns 0, with point unchanged, when none is
// left. A lone survivor is taken without further tests; only several need the coedge or, when that
// is null, the curve to choose between them.
int ProfileBuilder::ChooseSectionPointOnFace(const std::vector<QVPosition>& candidates, const QVFace& face,
                                             const QVCoEdge& coedge, const QVCurve& curve, QVPosition& point) const {
    std::vector<QVPosition> kept;
    for (const QVPosition& candidate : candidates)
        if (IsPointOnFace(face, candidate, 0) == 1) kept.push_back(candidate);
    if (kept.empty()) return 0;
    if (kept.size() == 1) {
        point = kept.front();
    } else if (coedge.IsNull()) {
        // There is no break, so the last kept candidate on the curve wins.
        for (const QVPosition& candidate : kept)
            if (curve.IsPointOnCurve(candidate).GetValue() == 1) point = candidate;
    } else {
        point = NearestPointToCoEdgeEnds(kept, coedge);
    }
    return 1;
}

// Picks the point with the smallest distance to either end of the coedge. An empty list gives a
// default position.
QVPosition ProfileBuilder::NearestPointToCoEdgeEnds(const std::vector<QVPosition>& points,
                                                    const QVCoEdge& coedge) const {
    if (points.empty()) return QVPosition();
    QVPosition start, end;
    double t0 = 0.0, t1 = 0.0;
    CoEdgeParamRange(coedge, t0, t1, &start, &end);
    double best = points[0].distance(start);
    size_t chosen = 0;
    // One counter covers every pair of point and end: k / 2 is the point, an even k means the
    // start and an odd k the end. Pair 0 has already seeded best. With two points k runs 1, 2, 3:
    // point 0 to the end, point 1 to the start, point 1 to the end.
    for (size_t k = 1; k < 2 * points.size(); ++k) {
        const double d = points[k / 2].distance(k % 2 == 0 ? start : end);
        // Near ties keep the earlier point, so noise below the tolerance cannot change the choice.
        if (d < best - kSectionEps) {
            best = d;
            chosen = k / 2;
        }
    }
    return points[chosen];
}

// Moves each point that is off the curve to its closest point there. The flags are only ever set
// to 1, so the caller must clear them first; a point within tolerance keeps its exact coordinates.
void ProfileBuilder::SnapPointsToCurve(const QVCurve& curve, QVPosition& a, QVPosition& b, int& movedA,
                                       int& movedB) const {
    const QVPosition ca = SectionClosestOnCurve(curve, a);
    const QVPosition cb = SectionClosestOnCurve(curve, b);
    if (!POSEQ(a, ca, kSectionEps)) {
        a = ca;
        movedA = 1;
    }
    if (!POSEQ(b, cb, kSectionEps)) {
        b = cb;
        movedB = 1;
    }
}

// The test half of SnapPointsToCurve: the points stay where they are and the flags are set to 1
// but not cleared.
void ProfileBuilder::TestPointsOnCurve(const QVCurve& curve, const QVPosition& a, const QVPosition& b, int& offA,
                                       int& offB) const {
    if (!POSEQ(a, SectionClosestOnCurve(curve, a), kSectionEps)) offA = 1;
    if (!POSEQ(b, SectionClosestOnCurve(curve, b), kSectionEps)) offB = 1;
}

// Differs from TestPointsOnCurve in that b is tested only when a lies on the curve, so one call
// sets at most one flag.
void ProfileBuilder::TestFirstPointOffCurve(const QVCurve& curve, const QVPosition& a, const QVPosition& b,
                                            int& offA, int& offB) const {
    if (!POSEQ(a, SectionClosestOnCurve(curve, a), kSectionEps)) {
        offA = 1;
    } else if (!POSEQ(b, SectionClosestOnCurve(curve, b), kSectionEps)) {
        offB = 1;
    }
}

// Makes the shorter arc from start to end run with the circle's own direction, reversing the
// circle if needed. decided becomes 1 when the direction is settled, whether or not a reversal was
// needed, and is otherwise left alone.
void ProfileBuilder::OrientCircleForArc(QVCurve& curve, const QVPosition& start, const QVPosition& end,
                                        int& decided) const {
    if (GetCurveKind(curve) != 1) return;
    double ta = 0.0, tb = 0.0;
    if (!GetCurveParamAt(curve, start, &ta) || !GetCurveParamAt(curve, end, &tb)) return;
    const double tm = (ta + tb) / 2.0;
    const QVPosition m = EvalCurveAt(curve, tm);
    // m halves one of the two arcs between the points and o, half a turn away, halves the other.
    // The shift goes up or down by pi so that the parameter stays within one turn from 0.
    const double to = tm < kSectionPi - QV_RESABS ? tm + kSectionPi : tm - kSectionPi;
    const QVPosition o = EvalCurveAt(curve, to);
    const double dM = start.distance(m), dO = start.distance(o);
    // Equal distances mean a half circle: neither arc is shorter, so nothing is decided.
    if (std::fabs(dM - dO) <= QV_RESABS) return;
    // Parameters 0 and 1 on a unit circle put m at 0.5, about 0.49 from start, and o about 1.94
    // away: rising order is already the short way. From 6 to 0.2 the short way crosses the seam; m
    // at 3.1 is then the far point, and the direction is kept as well. From 1 to 0 neither case
    // holds and the circle is reversed.
    if ((ta < tb - QV_RESABS && dM < dO - QV_RESABS) || (ta > tb - QV_RESABS && dM > dO - QV_RESABS)) {
        decided = 1;
        return;
    }
    const MILCurve reversed = curve.Reverse();
    if (reversed.IsNull()) return;
    // The old circle is deleted only once the reversed one exists. The curve's tag changes here,
    // so a tag the caller saved earlier no longer names a live curve.
    DeleteCurveEntity(curve);
    curve = QVCurve(reversed.GetTag());
    decided = 1;
}

// Projects the eight box corners onto the curve and returns the span of their parameters. This is
// an estimate from the corners alone, not the exact part of the curve inside the box. A null curve
// gives a default interval.
QVInterval ProfileBuilder::CurveIntervalOverBox(const QVBox& box, const QVCurve& curve) const {
    if (curve.IsNull()) return QVInterval();
    const QVPosition lo = box.low(), hi = box.high();
    const QVPosition corners[8] = {{lo.x(), lo.y(), lo.z()}, {hi.x(), lo.y(), lo.z()}, {hi.x(), hi.y(), lo.z()},
                                   {lo.x(), hi.y(), lo.z()}, {lo.x(), lo.y(), hi.z()}, {hi.x(), lo.y(), hi.z()},
                                   {hi.x(), hi.y(), hi.z()}, {lo.x(), hi.y(), hi.z()}};
    // The limits start the wrong way round so that the first corner sets both.
    double low = DBL_MAX, high = -DBL_MAX;
    for (const QVPosition& corner : corners) {
        double t = 0.0;
        SectionClosestOnCurve(curve, corner, &t);
        low = std::fmin(low, t);
        high = std::fmax(high, t);
    }
    return QVInterval(low, high);
}

// Tests one sample only, the middle of the span over the face's box. A curve that crosses the face
// elsewhere but misses it at that point gives 0. FindFacePairCurve uses this to choose among
// several crossings.
int ProfileBuilder::CurveMidPointOnFace(const QVCurve& curve, const QVFace& face) const {
    if (curve.IsNull() || face.IsNull()) return 0;
    const QVInterval span = CurveIntervalOverBox(face.GetBox(), curve);
    return IsPointOnFace(face, EvalCurveAt(curve, span.mid_pt()), 0) == 1 ? 1 : 0;
}
