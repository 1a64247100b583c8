// Geometry probes of the covered-bottom-face tests: coedge samples, the plane of a planar face,
// box overlaps that tolerate a separated axis, the coedge of a list lying on a coedge, and the
// coedges of a region body. None keeps state; null handles give the empty answer.
#include <cmath>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVBox.h"
#include "geometry/QVInterval.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"

namespace {

// The length of a range, 0 for an empty or unbounded one.
double RangeLength(const QVInterval& range) {
    const double length = range.length();
    // Clamping at 0 matters to HasPlanarOverlapArea, where two negative lengths would otherwise
    // multiply to a positive area.
    return length > 0.0 ? length : 0.0;
}

// The coedges of the outer loops of the face, appended to the list without repeats.
void AppendOuterLoopCoEdges(const QVFace& face, QVTagList& list) {
    // The coedges of this face are gathered in a local list and then merged, so what earlier faces
    // added to the list is kept.
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    list.PushAllUnique(outer);
}

} // namespace

int IsWallSurfaceType(const QVFace& face) {
    if (face.IsNull())
        return 0;
    // The start value 7 is not an accepted type, so the answer is 0 if the call leaves it
    // unchanged.
    int type = 7, fromCache = 0;
    face.GetSimplifiedSurfaceType(type, fromCache);
    return type == 0 || type == 1 || type == 5 ? 1 : 0;
}

// The array must have room for 21 points: 20 equal parameter steps and both ends. A range from 0
// to 10 gives a step of 0.5, so sample 3 lies at 1.5. On null input it returns 0 and leaves the
// array untouched.
int SampleCoEdgePoints(const QVCoEdge& coedge, QVPosition* samples) {
    if (coedge.IsNull() || samples == nullptr)
        return 0;
    double t0 = 0.0, t1 = 0.0;
    CoEdgeParamRange(coedge, t0, t1);
    const double step = (t1 - t0) / 20.0;
    for (int i = 0; i <= 20; ++i) {
        // The end samples come from the coedge's end positions rather than from the parameters, so
        // rounding in t0 + i * step cannot shift them.
        if (i == 0)
            samples[i] = GetCoEdgeStartPos(coedge);
        else if (i == 20)
            samples[i] = GetCoEdgeEndPos(coedge);
        else
            samples[i] = CoEdgePositionAtParam(coedge, t0 + i * step);
    }
    return 21;
}

// Tells whether sample j of m on coedge i of n repeats a point of a closed loop. The first coedge
// keeps all its samples, later ones drop their first, and the last also drops its final one, which
// closes the loop. Four coedges with 21 samples give 84 points, of which 4 are repeats.
int IsRepeatedLoopSample(int j, int i, int n, int m) {
    if (i == 0)
        return 0;
    if (i == n - 1)
        return j == 0 || j == m - 1 ? 1 : 0;
    return j == 0 ? 1 : 0;
}

int GetPlanarFacePlane(const QVFace& face, QVPosition& point, QVUnitVector& normal) {
    point = QVPosition(0, 0, 0);
    normal = QVUnitVector();
    if (face.IsNull() || GetFaceSurfaceKind(face) != 0)
        return 0;
    GetPlanarFaceParams(face, point, normal);
    // Replaces the normal written by the call above with the face's own plane normal; the point
    // from that call is kept.
    normal = face.GetPlaneNormal();
    return 1;
}

// A null or non-planar face gives the origin, which may also be a real point of a plane. A caller
// that must tell these apart needs the return value of GetPlanarFacePlane.
QVPosition GetPlanarFacePoint(const QVFace& face) {
    QVPosition point(0, 0, 0);
    if (face.IsNull() || GetFaceSurfaceKind(face) != 0)
        return point;
    QVUnitVector normal;
    GetPlanarFaceParams(face, point, normal);
    return point;
}

namespace {

// Works on the axes one by one, and a single passing axis is enough for a result of 1, so 1 does
// not mean that the boxes meet in space. X ranges [0,4] and [2,6] give [2,4]; if y fails the test,
// it keeps the first box's range with keepFirst set and a default interval without.
int IntersectBoxRanges(const QVBox& first, const QVBox& second, QVBox& result, int keepFirst) {
    const QVInterval a[3] = {first.x_range(), first.y_range(), first.z_range()};
    const QVInterval b[3] = {second.x_range(), second.y_range(), second.z_range()};
    QVInterval r[3];
    int overlap = 0;
    for (int axis = 0; axis < 3; ++axis) {
        r[axis] = keepFirst ? a[axis] : QVInterval();
        if (a[axis] && b[axis]) {
            r[axis] = a[axis] & b[axis];
            overlap = 1;
        }
    }
    result = QVBox(r[0], r[1], r[2]);
    return overlap;
}

} // namespace

int IntersectBoxesKeepFirst(const QVBox& first, const QVBox& second, QVBox& result) {
    return IntersectBoxRanges(first, second, result, 1);
}

int IntersectBoxes(const QVBox& first, const QVBox& second, QVBox& result) {
    return IntersectBoxRanges(first, second, result, 0);
}

// One flat axis is allowed, since two extents are enough for an area: lengths 2, 3, 0 pass with 6,
// while 2, 0, 0 is a mere line and fails.
int HasPlanarOverlapArea(const QVBox& box) {
    const double lx = RangeLength(box.x_range());
    const double ly = RangeLength(box.y_range());
    const double lz = RangeLength(box.z_range());
    const double limit = QV_RESABS * QV_RESABS;
    return lx * ly > limit || ly * lz > limit || lx * lz > limit ? 1 : 0;
}

// The ranges of base win, and fill supplies just the empty ones. A base with x [0,1], y empty and
// z [2,3] takes y alone from fill.
QVBox FillEmptyBoxRanges(const QVBox& fill, const QVBox& base) {
    const QVInterval x = base.x_range().empty() ? fill.x_range() : base.x_range();
    const QVInterval y = base.y_range().empty() ? fill.y_range() : base.y_range();
    const QVInterval z = base.z_range().empty() ? fill.z_range() : base.z_range();
    return QVBox(x, y, z);
}

// Coincidence is judged at the middle of the coedge, so a longer edge running through that point
// also matches. The first match in list order is returned.
QVCoEdge FindCoincidentCoEdge(const QVCoEdge& coedge, const QVTagList& coedges) {
    if (coedge.IsNull())
        return QVCoEdge();
    const QVPosition mid = coedge.GetMidPos();
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge candidate(coedges[i]);
        if (candidate.IsNull())
            continue;
        const QVEdge edge = candidate.GetEdge();
        // The box test spares the closest-point search for edges that cannot contain the midpoint.
        if (!(GetEdgeBox(edge) >> mid))
            continue;
        QVPosition closest;
        if (!GetClosestPointOnEdge(edge, mid, closest, nullptr))
            continue;
        if (mid.distance(closest) < 1e-8)
            return candidate;
    }
    return QVCoEdge();
}

// Judges the one coedge that FindCoincidentCoEdge returns; if its code is not 1 or 3 the answer is
// null, and the rest of the list is not searched.
QVCoEdge FindCoincidentConcaveCoEdge(const QVCoEdge& coedge, const QVTagList& coedges) {
    const QVCoEdge hit = FindCoincidentCoEdge(coedge, coedges);
    if (hit.IsNull())
        return hit;
    const int kind = McPocketRunCache::GetCoEdgeConvexity(hit);
    return kind == 1 || kind == 3 ? hit : QVCoEdge();
}

// The list is cleared before the null test, so coedges from an earlier call do not survive a null
// body.
void GetBodyOuterCoEdges(const QVBody& body, QVTagList& coedges) {
    coedges.clear();
    if (body.IsNull())
        return;
    QVTagList faces;
    body.GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i)
        AppendOuterLoopCoEdges(QVFace(faces[i]), coedges);
}

// Boxes a segment from the coedge's end along its end tangent. Its length is the diagonal of the
// face's box, the greatest distance inside that box, so a segment starting within it reaches the
// boundary or beyond. A 3 by 4 flat box gives length 5.
QVBox GetCoEdgeRayBox(const QVCoEdge& coedge, const QVFace& face) {
    const QVBox box = face.GetBox();
    const double d = box.low().distance(box.high());
    const QVPosition end = GetCoEdgeEndPos(coedge);
    const QVUnitVector tangent = coedge.GetEndTangent();
    return QVBox(end, end + d * QVVector(tangent));
}

QVLoop GetBodyFirstFaceOuterLoop(const QVBody& body) {
    if (body.IsNull())
        return QVLoop();
    const QVFace first = body.GetFirstFace();
    if (first.IsNull())
        return QVLoop();
    return first.GetOuterLoop();
}
