/*
 * Answers geometric and topological questions about model edges: convexity, grouping, order,
 * extent, axis, coincidence, vertex gaps and curvature along a curve. Edges travel mostly as
 * integer tags, which small helpers turn into kernel queries for end points, length and curve
 * kind. Convexity goes through a per-edge cache attribute, and both the convexity class and the
 * smoothness test read it from there. The list methods mostly reduce each edge to a number, such
 * as its length or a projection onto a direction, and compare or sort those numbers. Lists passed
 * by non-const reference may be reordered in place.
 */
#include "Chamfil/Recognise/QVEdgeClassifier.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILCurve.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/MILVertex.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVUtilEdgeAttrib.h"
#include "MIL/para/MDL/SimGeomFit.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeSamples.h"

namespace {

// Serves twice: as the answer for an edge without a coedge, and as the mark of a cache attribute
// that holds no code yet.
constexpr int kUndeterminedCode = 8;
// These three values must stay consecutive, since IsEdgeParallelToPlane tests for them as a range.
constexpr int kLineKind = 0;
constexpr int kCircleKind = 1;
constexpr int kEllipseKind = 2;

// The code and angle of an edge from its first coedge; 8 and 0 without one.
int ComputeEdgeConvexityOnce(const QVEdge& edge, double& angle) {
    angle = 0.0;
    const MILCoEdge first = edge.GetFirstCoEdge();
    if (first.IsNull()) return kUndeterminedCode;
    return QVCoEdge(first.GetTag()).GetConvexity(&angle);
}

// The curve kind of an edge (codes of MDLCurve), -1 when it cannot be read.
int EdgeCurveKindOf(int edge) {
    int type = -1;
    if (MILEdge(edge).GetCurveType(type, 1).GetStatus() != MIL_OK) return -1;
    return type;
}

QVPosition EdgeStartOf(int edge) { return MILEdge(edge).GetStartPos().GetValue(); }
QVPosition EdgeEndOf(int edge) { return MILEdge(edge).GetEndPos().GetValue(); }
double EdgeLengthOf(int edge) { return MILEdge(edge).GetLength().GetValue(); }

// The coordinate of the projection of p onto the line through base along direction.
double AlongLine(const QVPosition& p, const QVPosition& base, const QVVector& direction) {
    // Here % is the dot product. Dividing by the length lets callers pass a direction that is not
    // a unit vector: an offset (3, 4, 0) along (2, 0, 0) gives 6 / 2 = 3. A zero direction gives 0
    // for all points instead of a division by zero.
    const double len = direction.len();
    return len > 0.0 ? ((p - base) % direction) / len : 0.0;
}

int IsInnerLoopOf(const MILCoEdge& coedge) {
    const MILLoop loop = coedge.GetLoop();
    if (loop.IsNull()) return 0;
    const MILResult<int> external = loop.IsExternal();
    // A loop whose kind cannot be read counts as not inner, so a failed query cannot produce a
    // hole.
    return external.GetStatus() == MIL_OK && external.GetValue() == 0 ? 1 : 0;
}

// Finds the largest distance from the vertex point to the curves of all edges meeting there, not
// just the edge the caller asked about. Distances of 0, 0.002 and 0.0005 give 0.002. The result is
// 1 even when the vertex is null or its point cannot be read; the gap is then 0.
int VertexGapOf(const MILVertex& vertex, double& gap) {
    gap = 0.0;
    const MILResult<QVPosition> at = vertex.GetPoint();
    if (vertex.IsNull() || at.GetStatus() != MIL_OK) return 1;
    AqvLinkList<int> edges;
    vertex.GetAllEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i) {
        const MILCurve curve = MILEdge(edges[i]).GetCurve();
        // An edge without a readable curve or closest point adds nothing to the gap and does not
        // stop the search.
        if (curve.IsNull()) continue;
        QVPosition closest;
        if (curve.GetClosestPoint(at.GetValue(), closest, nullptr).GetStatus() != MIL_OK) continue;
        gap = std::max(gap, at.GetValue().distance(closest));
    }
    return 1;
}

}  // namespace

EdgeConvexity QVEdgeClassifier::GetEdgeConvexityCached(const QVEdge& edge, double* angle) const {
    // Without an attribute the code is computed on each call and not stored; no attribute is made
    // here.
    QVUtilEdgeAttrib* cache = FindUtilEdgeAttrib(edge);
    if (!cache) {
        double a = 0.0;
        const int code = ComputeEdgeConvexityOnce(edge, a);
        if (angle) *angle = a;
        return code;
    }
    // An edge whose computed code is itself undetermined looks like an empty cache, so it is
    // computed again at the next query.
    if (cache->GetCachedConvexity() == kUndeterminedCode) {
        // The angle is always stored with the code, so a later query for it never reads the
        // default value of a code computed without one.
        double a = 0.0;
        const int code = ComputeEdgeConvexityOnce(edge, a);
        cache->SetCachedConvexity(code, a);
    }
    if (angle) *angle = cache->GetCachedAngle();
    return cache->GetCachedConvexity();
}

// Folds the convexity codes into two classes: 0, 2 and 5 give 2, while 1, 3 and 6 give 1. The
// remaining codes, the undetermined one among them, give 0. The smooth codes 2 and 3 therefore
// still fall into a class here, although IsSmoothEdge accepts them too.
int QVEdgeClassifier::ClassifyEdgeConvexity(const QVEdge& edge) const {
    switch (GetEdgeConvexityCached(edge)) {
        case 0:
        case 2:
        case 5: return 2;
        case 1:
        case 3:
        case 6: return 1;
        default: return 0;
    }
}

int QVEdgeClassifier::IsSmoothEdge(const QVEdge& edge) const {
    const int code = GetEdgeConvexityCached(edge);
    return code >= 2 && code <= 4 ? 1 : 0;
}

// Grows each group from its first edge at two ends, a and b, which both start as that edge. An
// edge sharing a vertex with either end joins and becomes the new end. The lists appended to
// groups are allocated here and belong to the caller, who releases them with FreeEdgeGroups.
int QVEdgeClassifier::GroupConnectedEdges(const AQVList<int>& edges, AQVList<AQVList<int>*>& groups) const {
    AQVList<int> remaining(edges);
    // Every round removes at least the group's first edge, so the rounds are bounded.
    while (remaining.GetCount() > 1) {
        // The search consumes a copy; remaining is reduced once the group is complete.
        AQVList<int> scan(remaining);
        const int first = scan[0];
        scan.remove(0);
        AQVList<int> group;
        group.Append(first);
        int a = first, b = first;
        int i = 0;
        while (i < scan.GetCount()) {
            const int e = scan[i];
            int joined = 0;
            if (EdgesShareVertex(QVEdge(a), QVEdge(e))) {
                a = e;
                joined = 1;
            } else if (EdgesShareVertex(QVEdge(b), QVEdge(e))) {
                b = e;
                joined = 1;
            }
            if (joined) {
                group.Append(e);
                scan.remove(i);
                // The scan restarts because an edge passed over earlier may touch the new end.
                // With edges 1, 2, 3 where 3 lies between the others, 2 is skipped at first, 3
                // joins 1, and the restart then lets 2 join 3.
                i = 0;
            } else {
                ++i;
            }
        }
        groups.Append(new AQVList<int>(group));
        for (int k = 0; k < group.GetCount(); ++k) remaining.Remove(group[k]);
    }
    return 1;
}

void QVEdgeClassifier::FreeEdgeGroups(AQVList<AQVList<int>*>& groups) const { groups.DeleteAll(); }

// Lengths are read once per edge before sorting, so the comparison makes no kernel calls. The sort
// is stable: edges of equal length keep their relative order.
void QVEdgeClassifier::SortEdgesByLength(AQVList<int>& edges) const {
    if (edges.GetCount() == 0) return;
    std::vector<std::pair<double, int>> keyed;
    for (int i = 0; i < edges.GetCount(); ++i) keyed.emplace_back(EdgeLengthOf(edges[i]), edges[i]);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    edges.RemoveAll();
    for (const auto& k : keyed) edges.Append(k.second);
}

int QVEdgeClassifier::EdgesShareVertex(const QVEdge& a, const QVEdge& b) const {
    const int as = a.GetStartVertex().GetTag(), ae = a.GetEndVertex().GetTag();
    const int bs = b.GetStartVertex().GetTag(), be = b.GetEndVertex().GetTag();
    // Tag 0 is excluded, otherwise two edges that both lack a vertex would appear to share one.
    for (int v : {as, ae})
        if (v != 0 && (v == bs || v == be)) return 1;
    return 0;
}

// Sorts the caller's list along the chord of its first edge, then requires each edge to share a
// vertex with the next. The list stays reordered whatever the answer. An empty list gives 0 and a
// single edge gives 1 without a test.
int QVEdgeClassifier::IsEdgeChainConnected(AQVList<int>& edges) const {
    if (edges.GetCount() == 0) return 0;
    if (edges.GetCount() == 1) return 1;
    const QVPosition start = EdgeStartOf(edges[0]);
    const QVVector direction = EdgeEndOf(edges[0]) - start;
    OrderEdgesAlongDirection(start, normalise(direction), edges);
    for (int i = 0; i + 1 < edges.GetCount(); ++i)
        if (!EdgesShareVertex(QVEdge(edges[i]), QVEdge(edges[i + 1]))) return 0;
    return 1;
}

// Sorts by the projection of each edge's middle point: projections 5, 1, 3 put the second edge
// first, then the third, then the first. With two or more entries, zero tags are dropped, so the
// list can come back shorter.
void QVEdgeClassifier::OrderEdgesAlongDirection(const QVPosition& base, const QVVector& direction,
                                                AQVList<int>& edges) const {
    if (edges.GetCount() < 2) return;
    std::vector<std::pair<double, int>> keyed;
    for (int i = 0; i < edges.GetCount(); ++i)
        if (edges[i] != 0)
            keyed.emplace_back(AlongLine(MILEdge(edges[i]).GetMidPos().GetValue(), base, direction), edges[i]);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    edges.RemoveAll();
    for (const auto& k : keyed) edges.Append(k.second);
}

int QVEdgeClassifier::FindEdgeExtremePoint(const QVEdge& edge, const QVVector& direction, const QVPosition& base,
                                           QVPosition& extreme) const {
    const int tag = edge.GetTag();
    if (EdgeCurveKindOf(tag) == kLineKind) {
        const QVPosition s = EdgeStartOf(tag), e = EdgeEndOf(tag);
        // A straight edge reaches its extreme at an end. When both ends project equally within the
        // tolerance, the end point is chosen.
        extreme = AlongLine(s, base, direction) - AlongLine(e, base, direction) > QV_RESABS ? s : e;
        return 1;
    }
    const MILEdge e(tag);
    const double t0 = e.GetStartParam().GetValue(), t1 = e.GetEndParam().GetValue();
    double best = -DBL_MAX;
    // Other curves are sampled at 21 evenly spaced parameters, ends included, so the extreme is as
    // fine as that spacing. A later sample must gain more than the tolerance to replace an earlier
    // one.
    for (int i = 0; i <= 20; ++i) {
        QVPosition p;
        if (e.GetParamInfo(t0 + i * (t1 - t0) / 20.0, &p, nullptr).GetStatus() != MIL_OK) continue;
        const double along = AlongLine(p, base, direction);
        if (along - best > QV_RESABS) {
            best = along;
            extreme = p;
        }
    }
    return 1;
}

int QVEdgeClassifier::IsEdgeParallelToPlane(const QVEdge& edge, const QVPosition& point,
                                            const QVVector& normal) const {
    const int tag = edge.GetTag();
    const MILEdge e(tag);
    std::vector<QVPosition> samples;
    const int kind = EdgeCurveKindOf(tag);
    if (kind >= kLineKind && kind <= kEllipseKind) {
        const MILResult<QVPosition> s = e.GetStartPos(), t = e.GetEndPos();
        if (s.GetStatus() != MIL_OK || t.GetStatus() != MIL_OK) return 0;
        samples.push_back(s.GetValue());
        samples.push_back(t.GetValue());
        // The two ends of an arc can lie equally far from the plane while the arc leaves that
        // distance between them, so the middle is tested too.
        if (kind != kLineKind) samples.push_back(QVEdge(tag).GetMidPos());
    } else if (kind >= 3 && kind <= 5) {
        const QVCoEdge c(e.GetFirstCoEdge().GetTag());
        double t0 = 0.0, t1 = 0.0;
        QVPosition s, t;
        if (c.IsNull() || !CoEdgeParamRange(c, t0, t1, &s, &t)) return 0;
        samples.push_back(s);
        samples.push_back(t);
        for (int i = 1; i <= 3; ++i) samples.push_back(CoEdgePositionAtParam(c, t0 + i * (t1 - t0) / 5.0));
    } else {
        return 0;
    }
    const QVUnitVector n = normalise(normal);
    auto distance = [&](const QVPosition& p) { return std::fabs((p - point) % n); };
    const double d0 = distance(samples[0]);
    for (size_t i = 1; i < samples.size(); ++i)
        if (std::fabs(distance(samples[i]) - d0) > QV_RESABS) return 0;
    return 1;
}

int QVEdgeClassifier::AreEdgesCoplanar(const AQVList<int>& edges) const {
    if (edges.GetCount() < 3) return 1;
    std::vector<QVPosition> points;
    for (int i = 0; i < edges.GetCount(); ++i) {
        if (edges[i] == 0) continue;
        points.push_back(EdgeStartOf(edges[i]));
        points.push_back(EdgeEndOf(edges[i]));
    }
    QVPosition p;
    QVUnitVector n;
    return FitPlaneToPoints(points.data(), static_cast<int>(points.size()), p, n) ? 1 : 0;
}

int QVEdgeClassifier::GetEdgeListExtent(const AQVList<int>& edges, const QVVector& direction, QVPosition& low,
                                        QVPosition& high) const {
    if (edges.GetCount() == 0) return 0;
    // The choice of base does not affect the extent, because projections are compared with each
    // other and a shift cancels out.
    const QVPosition base = EdgeStartOf(edges[0]);
    std::vector<QVPosition> points;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVEdge edge(edges[i]);
        QVUnitVector axis;
        // A curve lying in a plane perpendicular to the direction projects to a single value, so
        // its start point stands for the whole edge. Lines are ruled out first because GetEdgeAxis
        // returns 1 for them without writing the axis.
        if (EdgeCurveKindOf(edges[i]) != kLineKind && GetEdgeAxis(edge, axis) && parallel(axis, direction) != 0) {
            points.push_back(EdgeStartOf(edges[i]));
            points.push_back(EdgeStartOf(edges[i]));
            continue;
        }
        QVPosition up, down;
        FindEdgeExtremePoint(edge, direction, base, up);
        FindEdgeExtremePoint(edge, -direction, base, down);
        points.push_back(up);
        points.push_back(down);
    }
    // The two points whose projections onto the line lie farthest apart.
    double best = -1.0;
    size_t a = 0, b = 0;
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t k = i + 1; k < points.size(); ++k) {
            const double d = std::fabs(AlongLine(points[k], base, direction) - AlongLine(points[i], base, direction));
            if (d > best + QV_RESABS) {
                best = d;
                a = i;
                b = k;
            }
        }
    low = points[a];
    high = points[b];
    if (AlongLine(high, base, direction) < AlongLine(low, base, direction)) std::swap(low, high);
    return 1;
}

// Looks at the edge's first coedge and then at its partner, so the first coedge's face wins if
// both lie on inner loops. The face is left untouched when the result is 0.
int QVEdgeClassifier::GetInnerLoopFace(const QVEdge& edge, int& face) const {
    if (edge.IsNull()) return 0;
    const MILCoEdge first = edge.GetFirstCoEdge();
    if (!first.IsNull() && IsInnerLoopOf(first)) {
        face = first.GetFace().GetTag();
        return 1;
    }
    const MILCoEdge partner = first.IsNull() ? MILCoEdge() : first.GetPartner();
    if (!partner.IsNull() && IsInnerLoopOf(partner)) {
        face = partner.GetFace().GetTag();
        return 1;
    }
    return 0;
}

// Relies on the list order and on each edge's own direction, so the list must already run from one
// end to the other. An empty list leaves both points unchanged.
void QVEdgeClassifier::GetEdgeListEnds(const AQVList<int>& edges, QVPosition& start, QVPosition& end) const {
    if (edges.GetCount() == 0) return;
    start = EdgeStartOf(edges[0]);
    end = EdgeEndOf(edges[edges.GetCount() - 1]);
}

int QVEdgeClassifier::GetEdgeAxis(const QVEdge& edge, QVUnitVector& axis) const {
    const int tag = edge.GetTag();
    const MILEdge e(tag);
    switch (EdgeCurveKindOf(tag)) {
        case kLineKind: return 1;
        case kCircleKind: {
            QVPosition centre;
            QVVector circleAxis;
            double radius = 0.0;
            if (e.GetCircleParams(centre, circleAxis, radius).GetStatus() != MIL_OK) return 0;
            axis = normalise(circleAxis);
            return 1;
        }
        case kEllipseKind: {
            QVPosition centre;
            double r1 = 0.0, r2 = 0.0;
            QVVector d1, d2;
            if (e.GetEllipseParams(centre, r1, d1, r2, d2).GetStatus() != MIL_OK) return 0;
            axis = normalise(d1 * d2);
            return 1;
        }
        default: break;
    }
    const MILCoEdge c = e.GetFirstCoEdge();
    if (c.IsNull()) return 0;
    const QVVector s = c.GetStartTangent().GetValue(), m = c.GetMidTangent().GetValue(),
                   t = c.GetEndTangent().GetValue();
    // Here * is the cross product. A planar curve turning one way has both products along its
    // normal: tangents (1,0,0), (0,1,0), (-1,0,0) give (0,0,1) twice, which becomes the axis.
    // Products that are not parallel mean the tangents do not share a plane, and no axis is given.
    const QVVector b = s * m, d = m * t;
    if (parallel(b, d) == 0) return 0;
    axis = normalise(b);
    return 1;
}

void QVEdgeClassifier::GetLongestEdge(const AQVList<int>& edges, int& longest) const {
    double best = -1.0;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const double len = EdgeLengthOf(edges[i]);
        // The first edge is taken unconditionally; later ones must be longer by more than the
        // tolerance, so near ties keep the earlier edge. An empty list leaves longest unwritten.
        if (i == 0 || len > best + QV_RESABS) {
            best = len;
            longest = edges[i];
        }
    }
}

int AreEdgesCollinear(const AQVList<int>& edges) {
    if (edges.GetCount() == 0 || EdgeCurveKindOf(edges[0]) != kLineKind) return 0;
    const QVPosition origin = EdgeStartOf(edges[0]);
    const QVUnitVector d = normalise(EdgeEndOf(edges[0]) - origin);
    for (int i = 1; i < edges.GetCount(); ++i) {
        if (EdgeCurveKindOf(edges[i]) != kLineKind) return 0;
        const QVPosition s = EdgeStartOf(edges[i]), e = EdgeEndOf(edges[i]);
        const double dot = normalise(e - s) % d;
        // Edges running the same way or the opposite way both pass.
        if (!(std::fabs(dot - 1.0) < QV_RESABS) && !(std::fabs(dot + 1.0) < QV_RESABS)) return 0;
        // Projecting the end point onto the plane through the origin, normal to the line, leaves
        // its sideways offset. This rejects lines that are parallel but displaced.
        if (!(e.project_on_plane(origin, d).distance(origin) < 1e-8)) return 0;
    }
    return 1;
}

double GetEdgeListLength(const AQVList<int>& edges) {
    double sum = 0.0;
    for (int i = 0; i < edges.GetCount(); ++i)
        if (edges[i] != 0) sum += EdgeLengthOf(edges[i]);
    return sum;
}

// Compares by geometry, not by tag, and in any order. Two empty lists give 0.
int SameEdgeSet(const AQVList<int>& first, const AQVList<int>& second) {
    if (first.GetCount() == 0 || first.GetCount() != second.GetCount()) return 0;
    AQVList<int> left(second);
    for (int i = 0; i < first.GetCount(); ++i) {
        int match = -1;
        for (int k = 0; k < left.GetCount() && match < 0; ++k)
            if (EdgesCoincide(QVEdge(first[i]), QVEdge(left[k]))) match = k;
        if (match < 0) return 0;
        // A matched edge is used up, so repeats count: A, A against A, B fails, because the second
        // A finds just B left.
        left.remove(match);
    }
    return 1;
}

int EdgesCoincide(const QVEdge& a, const QVEdge& b) {
    const MILEdge ea(a.GetTag()), eb(b.GetTag());
    const MILResult<QVBox> boxA = ea.GetBox(), boxB = eb.GetBox();
    if (boxA.GetStatus() != MIL_OK || boxB.GetStatus() != MIL_OK || !(boxA.GetValue() == boxB.GetValue())) return 0;
    if (!(ea.GetMidPos().GetValue() == eb.GetMidPos().GetValue())) return 0;
    const int kind = EdgeCurveKindOf(a.GetTag());
    if (kind < 0 || kind != EdgeCurveKindOf(b.GetTag())) return 0;
    if (kind == kLineKind || kind == kCircleKind || kind == kEllipseKind) return 1;
    const QVPosition as = EdgeStartOf(a.GetTag()), ae = EdgeEndOf(a.GetTag());
    const QVPosition bs = EdgeStartOf(b.GetTag()), be = EdgeEndOf(b.GetTag());
    // The ends may match in either order, as the two edges can run in opposite directions.
    if (!(as == bs || as == be) || !(ae == bs || ae == be)) return 0;
    double t0 = ea.GetStartParam().GetValue(), t1 = ea.GetEndParam().GetValue();
    if (t0 > t1) std::swap(t0, t1);
    // Nine interior points of the first edge, at tenths of its parameter range, must lie on the
    // second. A failed evaluation counts as no match.
    for (int i = 1; i <= 9; ++i) {
        QVPosition p;
        if (ea.GetParamInfo(t0 + i * (t1 - t0) / 10.0, &p, nullptr).GetStatus() != MIL_OK) return 0;
        const MILResult<int> on = eb.IsOnEdge(p);
        if (on.GetStatus() != MIL_OK || on.GetValue() != 1) return 0;
    }
    return 1;
}

// The start vertex of the first edge is preferred when both of its ends are shared. The vertex is
// written on a match alone and the result is read back from it, so it must be null on entry.
int GetCommonVertex(const QVEdge& a, const QVEdge& b, MDLVertex& vertex) {
    const int bs = b.GetStartVertex().GetTag(), be = b.GetEndVertex().GetTag();
    const MILVertex as = a.GetStartVertex(), ae = a.GetEndVertex();
    if (!as.IsNull() && (as.GetTag() == bs || as.GetTag() == be)) {
        vertex = MDLVertex(as.GetTag());
    } else if (!ae.IsNull() && (ae.GetTag() == bs || ae.GetTag() == be)) {
        vertex = MDLVertex(ae.GetTag());
    }
    return vertex.IsNull() ? 0 : 1;
}

int GetStartVertexGap(const QVEdge& edge, double& gap) {
    if (edge.IsNull()) {
        gap = 0.0;
        return 0;
    }
    return VertexGapOf(edge.GetStartVertex(), gap);
}

int GetEndVertexGap(const QVEdge& edge, double& gap) {
    if (edge.IsNull()) {
        gap = 0.0;
        return 0;
    }
    return VertexGapOf(edge.GetEndVertex(), gap);
}

// Projects the curve direction onto the unit surface derivatives, so the differing lengths of Su
// and Sv do not skew the comparison between u and v.
QVUnitVector GetParamDirectionComponents(const CflCurveSurfacePoint& point) {
    const QVVector d = point.curve.direction;
    const double x = d % normalise(point.surface.GetSu());
    const double y = d % normalise(point.surface.GetSv());
    return normalise(QVVector(x, y, 0.0));
}

// Gives 1 for u or 2 for v, whichever dominates, signed by the sense: (-0.8, 0.6) gives -1 and
// (0.6, -0.8) gives -2. Equal magnitudes go to v.
int GetTangentParamDirection(const CflCurveSurfacePoint& point) {
    const QVUnitVector c = GetParamDirectionComponents(point);
    if (std::fabs(c.y()) < std::fabs(c.x())) return c.x() < 0.0 ? -1 : 1;
    return c.y() < 0.0 ? -2 : 2;
}

int GetAlongPrincipalDirection(const CflCurvatureFrame& frame) {
    const QVVector t = frame.tangent;
    // Absolute values are compared because a principal direction has no preferred sense. A tie
    // selects 2.
    return std::fabs(t % frame.curvature.GetDirection1()) > std::fabs(t % frame.curvature.GetDirection2()) ? 1 : 2;
}

double GetCurvatureAlong(const CflCurvatureFrame& frame) {
    return GetAlongPrincipalDirection(frame) == 1 ? frame.curvature.GetCurvature1() : frame.curvature.GetCurvature2();
}

// Uses the same selector as GetCurvatureAlong with the branches swapped, so the two return
// different principal curvatures of one frame. Tangent products of 0.9 and 0.4 select 1: along is
// the first curvature, across the second.
double GetCurvatureAcross(const CflCurvatureFrame& frame) {
    return GetAlongPrincipalDirection(frame) == 1 ? frame.curvature.GetCurvature2() : frame.curvature.GetCurvature1();
}
