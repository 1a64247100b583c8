/*
 * Gives profile segments their geometry operations: reading end points, intersecting two segments'
 * curves, and replacing a curve together with its ends. A segment holds its curve as a tag, so a
 * replacement goes through Reshape, which deletes the old curve and keeps the tag and both end
 * positions in step.
 */
#include "grouping/SlotProfileSegments.h"

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVUnitVector.h"
#include "grouping/CMfgFeatureGrouper.h"

namespace slotprofile {

namespace {

QVPosition Pos(const double p[3]) { return QVPosition(p[0], p[1], p[2]); }

}  // namespace

void Coords(const QVPosition& p, double out[3]) {
    out[0] = p.x();
    out[1] = p.y();
    out[2] = p.z();
}

QVPosition Start(const QVProfileSegment* s) {
    double p[3];
    s->GetStartPos(p);
    return Pos(p);
}

QVPosition End(const QVProfileSegment* s) {
    double p[3];
    s->GetEndPos(p);
    return Pos(p);
}

// The segment's present curve is deleted before the new tag is stored, so curve must be a
// different entity. A null curve changes nothing.
void Reshape(QVProfileSegment* s, QVCurve curve, const QVPosition& a, const QVPosition& b) {
    if (curve.IsNull()) return;
    QVCurve old(s->GetCurve());
    if (!old.IsNull()) DeleteCurveEntity(old);
    s->SetCurve(curve.GetTag());
    double p[3];
    Coords(a, p);
    s->SetStartPos(p);
    Coords(b, p);
    s->SetEndPos(p);
}

std::vector<QVPosition> Meetings(const QVProfileSegment* a, const QVProfileSegment* b, int& ok) {
    std::vector<QVPosition> points;
    int count = 0;
    QVPosition* xs = nullptr;
    ok = QVGeomUtil().CurveCurveXn(QVCurve(a->GetCurve()), QVCurve(b->GetCurve()), count, xs);
    for (int i = 0; i < count && xs; ++i) points.push_back(xs[i]);
    delete[] xs;
    return points;
}

QVCurve ArcThrough(const QVPosition& centre, const QVVector& axis, double radius, const QVPosition& a,
                   const QVPosition& b, const QVPosition& through) {
    QVModelOps& ops = TheModelOps();
    const QVUnitVector up = normalise(axis);
    QVCurve arc = ops.CreateArc(centre, up, radius, a, b);
    if (!arc.IsNull() && IsPointOnTrimmedCurve(arc.GetTag(), a, b, through)) return arc;
    // Two arcs of the circle join a and b. If the first misses through, it is deleted and the
    // reversed axis gives the other one, which is returned untested.
    if (!arc.IsNull()) DeleteCurveEntity(arc);
    return ops.CreateArc(centre, normalise(QVVector(-up.x(), -up.y(), -up.z())), radius, a, b);
}

int NeighbourKind(const QVCoEdge& c) {
    if (c.GetSimpleCurveKind(nullptr, nullptr) == 1) return 1;
    // 8 is returned if the query leaves type unwritten.
    int type = 8;
    MILEdge(c.GetEdge().GetTag()).GetCurveType(type, 0);
    return type;
}

}  // namespace slotprofile
