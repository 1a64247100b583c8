/*
 * Decides to which side a co-edge of a profile lies, whether the co-edge before it agrees, and
 * whether two co-edges in a row reverse their turning. The work is done on points projected on a
 * plane across the axis. GetCoEdgeSideDirection yields a reference point and a side vector, which
 * IsPreviousCoEdgeOnSameSide expects for the same co-edge and axis. Planar faces compare chord
 * directions, other faces the turning about the reference point; co-edges that vanish in
 * projection are replaced by a neighbour that does not.
 */
#include "modelutil/ProfileSide.h"

#include <vector>

#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVBox.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"

namespace {

constexpr double kEps = 1e-11;
// Bounds the walk round a loop whose previous links do not lead back to the starting co-edge.
constexpr int kMaxLoopWalk = 1000000;

int IsPlanar(const QVCoEdge& c) { return IsFacePlanar(c.GetFace()).GetValue() == 1; }

QVPosition P(const QVPosition& p, const QVPosition& origin, const QVUnitVector& n) {
    return ProjectPointOntoPlane(p, origin, n);
}

double Sq(const QVVector& v) { return v % v; }

// Writes 1 point for kind 0, 2 for kinds 1 and 2 and 10 for the rest, plus one with the end, so
// the caller's array needs room for 11.
int Sample(const QVCoEdge& coedge, QVPosition* points, bool withEnd) {
    const int kind = GetEdgeCurveKind(QVEdge(coedge.GetEdge().GetTag()));
    double t0 = 0.0, t1 = 0.0;
    coedge.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr);
    int n = 0;
    if (kind == 0) {
        points[n++] = GetCoEdgeStartPos(coedge);
    } else if (kind == 1 || kind == 2) {
        points[n++] = GetCoEdgeStartPos(coedge);
        points[n++] = coedge.GetMidPos();
    } else {
        for (int i = 0; i < 10; ++i) points[n++] = CoEdgePositionAtParam(coedge, t0 + i * (t1 - t0) / 10.0);
        if (withEnd) points[n++] = CoEdgePositionAtParam(coedge, t1);
        return n;
    }
    if (withEnd) points[n++] = GetCoEdgeEndPos(coedge);
    return n;
}

}  // namespace

QVPosition ProjectPointOntoPlane(const QVPosition& point, const QVPosition& planePoint, const QVUnitVector& normal) {
    return point.project_on_plane(planePoint, normal);
}

QVPosition GetProjectionReferencePoint(const QVCoEdge& coedge, const QVUnitVector& axis) {
    if (IsPlanar(coedge)) return coedge.GetMidPos();
    const QVBox box = coedge.GetFace().GetBox();
    // For a box from (0, 0, 0) to (4, 2, 6) and the z axis, the centre (2, 1, 3) drops to (2, 1,
    // 0).
    return ProjectPointOntoPlane(box.mid(), box.low(), axis);
}

// Here * is the cross product and % the dot product. The second pair is tried when a, b and r are
// in line; if that fails too, the default vector is returned, and callers test its length. The
// bound 1e-22 is on the squared length, so 1e-11 on the length itself.
QVUnitVector GetTurningNormal(const QVPosition& a, const QVPosition& b, const QVPosition& c, const QVPosition& r) {
    const QVVector x = (a - r) * (b - r);
    if (Sq(x) > 1e-22) return normalise(x);
    const QVVector y = (b - r) * (c - r);
    if (Sq(y) > 1e-22) return normalise(y);
    return QVUnitVector();
}

int IsTurningAlong(const QVPosition& a, const QVPosition& b, const QVPosition& c, const QVPosition& r,
                   const QVVector& v) {
    if (QVVector(normalise((a - r) * (b - r))) % v < -kEps) return 0;
    if (QVVector(normalise((b - r) * (c - r))) % v < -kEps) return 0;
    return 1;
}

int EdgesHaveSameConvexity(const QVEdge& a, const QVEdge& b, const QVEdge& c) {
    auto code = [](const QVEdge& e) { return QVCoEdge(e.GetFirstCoEdge().GetTag()).GetConvexity(); };
    const int k = code(a);
    if (k != code(b)) return 0;
    return c.IsNull() || code(c) == k ? 1 : 0;
}

// Goes from the newest walked entry to the oldest. q moves to k even when k is rejected, so each
// test relates two neighbours of the list, not k and c.
QVCoEdge FindConnectedDistinctCoEdge(const QVCoEdge& c, const QVUnitVector& axis, const AQVList<int>& walked) {
    const QVPosition m = c.GetMidPos();
    QVCoEdge q = c;
    for (int i = walked.GetCount() - 1; i >= 0; --i) {
        const QVCoEdge k(walked[i]);
        if (k == q) continue;
        if (GetCoEdgeStartPos(k) == GetCoEdgeEndPos(q) &&
            P(GetCoEdgeStartPos(k), m, axis) != P(GetCoEdgeEndPos(k), m, axis)) {
            return k;
        }
        q = k;
    }
    return QVCoEdge();
}

int GetPlanarCoEdgeSideDirection(const QVCoEdge& c, const QVUnitVector& axis, const AQVList<int>& walked,
                                 QVPosition&, QVVector& side) {
    const QVPosition m = c.GetMidPos();
    QVPosition s = P(GetCoEdgeStartPos(c), m, axis), e = P(GetCoEdgeEndPos(c), m, axis);
    // The ends meet in projection when the co-edge runs along the axis, for instance; its chord
    // then has no direction and a walked co-edge lends its own.
    if (s == e) {
        const QVCoEdge d = FindConnectedDistinctCoEdge(c, axis, walked);
        if (d.IsNull()) {
            side = QVVector();
            return 0;
        }
        s = P(GetCoEdgeStartPos(d), m, axis);
        e = P(GetCoEdgeEndPos(d), m, axis);
    }
    // Points from end to start: a co-edge from (0, 0, 0) to (2, 0, 0) gives (-1, 0, 0).
    // IsPreviousCoEdgeOnSameSide takes its difference in the same order, and the two must stay
    // alike.
    const QVVector w = s - e;
    side = Sq(w) > 1e-22 ? QVVector(normalise(w)) : QVVector();
    return Sq(side) > 0.0 ? 1 : 0;
}

int GetCurvedCoEdgeSideDirection(const QVCoEdge& c, const QVUnitVector& axis, const AQVList<int>& walked,
                                 QVPosition& reference, QVVector& side) {
    const QVPosition r = GetProjectionReferencePoint(c, axis);
    reference = r;
    QVCoEdge from = c;
    if (P(GetCoEdgeStartPos(c), r, axis) == P(GetCoEdgeEndPos(c), r, axis)) {
        from = FindConnectedDistinctCoEdge(c, axis, walked);
        if (from.IsNull()) {
            side = QVVector();
            return 0;
        }
    }
    side = GetTurningNormal(P(GetCoEdgeStartPos(from), r, axis), P(from.GetMidPos(), r, axis),
                            P(GetCoEdgeEndPos(from), r, axis), r);
    return Sq(side) > 0.0 ? 1 : 0;
}

int GetCoEdgeSideDirection(const QVCoEdge& c, const QVUnitVector& axis, const AQVList<int>& walked,
                           QVPosition& reference, QVVector& side) {
    reference = QVPosition();
    side = QVVector();
    const int found = IsPlanar(c) ? GetPlanarCoEdgeSideDirection(c, axis, walked, reference, side)
                                  : GetCurvedCoEdgeSideDirection(c, axis, walked, reference, side);
    // The sense turns round here: the helpers return 1 for a direction found, this function
    // returns 0 for it.
    return found ? 0 : 1;
}

QVCoEdge FindPreviousDistinctCoEdge(const QVCoEdge& c, const QVUnitVector& axis) {
    const QVPosition r = GetProjectionReferencePoint(c, axis);
    const bool planar = IsPlanar(c);
    QVCoEdge p = CoEdgePrevious(c);
    for (int n = 0; p.IsValid() && p != c && n < kMaxLoopWalk; ++n, p = CoEdgePrevious(p)) {
        const QVPosition s = P(GetCoEdgeStartPos(p), r, axis), e = P(GetCoEdgeEndPos(p), r, axis);
        if (planar) {
            if (s != e) return p;
            continue;
        }
        const QVPosition m = P(p.GetMidPos(), r, axis);
        // The same bound as in GetTurningNormal, so a co-edge accepted here has a usable turning
        // about r.
        if (Sq((s - r) * (m - r)) > 1e-22 || Sq((m - r) * (e - r)) > 1e-22) return p;
    }
    return QVCoEdge();
}

int IsPreviousCoEdgeOnSameSide(const QVCoEdge& c, const QVVector& side, const QVPosition& reference,
                               const QVUnitVector& axis) {
    if (Sq(side) == 0.0) return 0;
    const QVCoEdge p = CoEdgePrevious(c);
    QVCoEdge q;
    int result = 0;
    if (IsPlanar(c)) {
        const QVPosition m = c.GetMidPos();
        QVPosition s = P(GetCoEdgeStartPos(p), m, axis), e = P(GetCoEdgeEndPos(p), m, axis);
        if (s == e) {
            q = FindPreviousDistinctCoEdge(p, axis);
            if (q.IsNull()) return 0;
            s = P(GetCoEdgeStartPos(q), m, axis);
            e = P(GetCoEdgeEndPos(q), m, axis);
        }
        // A previous chord at a right angle to side does not count as the same side. With side
        // (-1, 0, 0), a co-edge from (0, 0, 0) to (1, 1, 0) gives about 0.71, hence 1.
        result = QVVector(normalise(s - e)) % side > kEps ? 1 : 0;
    } else {
        const QVPosition& r = reference;
        QVCoEdge from = p;
        if (P(GetCoEdgeStartPos(p), r, axis) == P(GetCoEdgeEndPos(p), r, axis)) {
            q = FindPreviousDistinctCoEdge(p, axis);
            if (q.IsNull()) return 0;
            from = q;
        }
        result = IsTurningAlong(P(GetCoEdgeStartPos(from), r, axis), P(from.GetMidPos(), r, axis),
                                P(GetCoEdgeEndPos(from), r, axis), r, side);
    }
    if (result != 1) return result;
    // q is set only when the previous co-edge vanished in projection; its edge then has to share
    // the convexity as well.
    return EdgesHaveSameConvexity(QVEdge(c.GetEdge().GetTag()), QVEdge(p.GetEdge().GetTag()),
                                  QVEdge(q.IsValid() ? q.GetEdge().GetTag() : 0));
}

int SampleCoEdgeWithEnd(const QVCoEdge& coedge, QVPosition* points) { return Sample(coedge, points, true); }
int SampleCoEdgeWithoutEnd(const QVCoEdge& coedge, QVPosition* points) { return Sample(coedge, points, false); }

// Takes a without its end and b with it, so that the joint is not doubled where b starts at a's
// end. Two co-edges of kind 0 give 3 points and one triple, which can only set the reference, so
// the answer is 0.
int DoesProfileReverseTurning(const QVCoEdge& a, const QVCoEdge& b, const QVUnitVector& axis) {
    QVPosition first[30], second[30];
    const int na = SampleCoEdgeWithoutEnd(a, first);
    const int nb = SampleCoEdgeWithEnd(b, second);
    std::vector<QVPosition> p(first, first + na);
    p.insert(p.end(), second, second + nb);
    if (p.empty()) return 0;
    const QVPosition origin = p[0];
    for (QVPosition& q : p) q = ProjectPointOntoPlane(q, origin, axis);
    QVVector reference;
    bool haveReference = false;
    for (size_t i = 0; i + 2 < p.size(); ++i) {
        const QVVector x = (p[i + 1] - p[i]) * (p[i + 2] - p[i + 1]);
        if (!haveReference) {
            // Nearly straight triples are passed over until one turns clearly enough to fix the
            // sense for the rest.
            if (x.len() > 1e-8) {
                reference = x;
                haveReference = true;
            }
            continue;
        }
        // For (0, 0), (1, 0), (1, 1), (2, 1) the cross products are +1 and -1 along the axis;
        // their product -1 reports a reversal.
        if (x % reference < -kEps) return 1;
    }
    return 0;
}
