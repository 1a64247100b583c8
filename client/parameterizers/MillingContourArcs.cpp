// Corner arcs of an edge contour replaced by the chords of the corners they round.
#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVInterval.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"

namespace {

// The centre and radius mean something only when isArc is 1; SameContourCircle tests that flag on
// both sides first.
struct ContourArc {
    int isArc = 0;
    QVPosition centre;
    double radius = 0.0;
};

ContourArc ReadContourArc(const QVCoEdge& c) {
    ContourArc arc;
    QVPosition centre;
    double radius = 0.0;
    if (!c.IsNull() && c.GetCircleParams(&centre, &radius) == 1) {
        arc.isArc = 1;
        arc.centre = centre;
        arc.radius = radius;
    }
    return arc;
}

// A circular edge of the convex family (convexity codes 0, 2 and 5).
int IsConvexContourArc(const QVCoEdge& c) {
    if (!ReadContourArc(c).isArc) return 0;
    const int code = c.GetConvexity();
    return code == 0 || code == 2 || code == 5;
}

// Finds pieces of one circle that was split into several edges. Two non-arcs never match, although
// their default values are equal.
int SameContourCircle(const ContourArc& a, const ContourArc& b) {
    return a.isArc && b.isArc && a.centre == b.centre && std::fabs(a.radius - b.radius) < QV_RESABS;
}

QVPosition ContourStart(const QVCoEdge& c) { return c.GetStartPos().GetValue(); }
QVPosition ContourEnd(const QVCoEdge& c) { return c.GetEndPos().GetValue(); }

// parallel of the two tangents at the end the coedges share; 0 when they share none.
int AreContourCoEdgesTangent(const QVCoEdge& a, const QVCoEdge& b) {
    // The shared end decides which tangents to compare. For neighbours in one loop, the end of one
    // is the start of the next, and a smooth join gives 1; a sharp corner does not.
    const QVPosition as = ContourStart(a), ae = ContourEnd(a), bs = ContourStart(b), be = ContourEnd(b);
    if (as == bs) return parallel(a.GetStartTangent(), b.GetStartTangent());
    if (as == be) return parallel(a.GetStartTangent(), b.GetEndTangent());
    if (ae == bs) return parallel(a.GetEndTangent(), b.GetStartTangent());
    if (ae == be) return parallel(a.GetEndTangent(), b.GetEndTangent());
    return 0;
}

// Moves the corner arcs of K into R.
void SplitOffContourCornerArcs(QVTagList& K, QVTagList& R, const AQVList<int>& floors) {
    // K shrinks inside the loop, so the walk runs over a copy and no entry is skipped.
    const QVTagList walk(K);
    for (int i = 0; i < walk.num_entry(); ++i) {
        const QVCoEdge r(walk[i]);
        if (!IsConvexContourArc(r)) continue;
        const QVCoEdge s = CoEdgePrevious(r), n = r.GetNext();
        // m lies halfway between the chord's middle and the arc's middle, inside the sliver the
        // chord would cut off or add. For a quarter arc from (10, 0) to (0, 10) about the origin,
        // these are (5, 5) and about (7.07, 7.07), so m is about (6.04, 6.04). If that point is on
        // the floor, the arc stays in K.
        const QVPosition ends = (ContourStart(r) + ContourEnd(r)) / 2.0;
        const QVPosition m = (ends + r.GetMidPos()) / 2.0;
        if (floors.GetCount() > 0 && IsPointOnFace(QVFace(floors[0]), m, 0)) continue;
        int move = 0;
        // An arc with no tangent neighbour is a corner arc. One that runs smoothly into a
        // neighbour qualifies only if that neighbour continues the same circle; an arc blending
        // into a line stays in K.
        if (AreContourCoEdgesTangent(r, s) != 1 && AreContourCoEdgesTangent(r, n) != 1) {
            move = 1;
        } else {
            const ContourArc a = ReadContourArc(r);
            move = SameContourCircle(a, ReadContourArc(s)) || SameContourCircle(a, ReadContourArc(n));
        }
        if (move) {
            R.PushUnique(walk[i]);
            K.remove(walk[i]);
        }
    }
}

// The run of arcs of R that starts at or after p along the loop; p is left after the run.
int CollectContourArcRun(QVTagList& run, QVCoEdge& p, const QVTagList& R) {
    run.clear();
    // Bounds the walk to a little over two rounds of the loop, so it ends even when the loop holds
    // no arc of R.
    const int limit = 2 * p.GetLoop().GetNumEdges() + 2;
    QVCoEdge start = p;
    for (int step = 0; step < limit && !start.IsNull(); ++step) {
        QVCoEdge current = start;
        if (IsConvexContourArc(start) && R.find(start.GetTag())) {
            run.push(start.GetTag());
            for (int k = 0; k < limit; ++k) {
                const QVCoEdge n = current.GetNext();
                // The run ends at the first coedge that is not an arc of R or lies on another
                // circle. The test against run itself stops a full circle from being collected
                // twice.
                if (!IsConvexContourArc(n) || !R.find(n.GetTag()) || run.find(n.GetTag()) ||
                    !SameContourCircle(ReadContourArc(current), ReadContourArc(n)))
                    break;
                run.push(n.GetTag());
                current = n;
            }
        }
        start = current.GetNext();
        if (run.num_entry() > 0) {
            p = start;
            return run.num_entry();
        }
    }
    return 0;
}

// Puts one straight edge in place of the run's edges. If the line or wire cannot be made, the edge
// list stays as it was and the arcs remain.
void InsertContourChord(const QVPosition& P, const QVPosition& Q, AQVList<int>& edges, const QVTagList& run,
                        QVTagList& bodies) {
    QVCurve line = QVModelOps().CreateLine(P, Q);
    if (line.IsNull()) return;
    QVInterval interval;
    QVBody wire;
    const int made = GetCurveInterval(line, interval, &P, &Q) && MakeCurveWireBody(line, interval, wire);
    DeleteCurveEntity(line);
    if (!made || wire.IsNull()) return;
    // The new edge belongs to this wire body, so its tag is handed to the caller, who must keep
    // the body as long as the contour uses the edge.
    bodies.push(wire.GetTag());
    const int chord = wire.GetFirstEdge().GetTag();
    if (chord == 0 || edges.GetCount() == 0 || run.num_entry() == 0) return;
    const int first = QVCoEdge(run[0]).GetEdge().GetTag();
    int at = 0;
    for (int i = 0; i < edges.GetCount(); ++i)
        if (edges[i] == first) {
            at = i;
            break;
        }
    // Inserting before removing keeps the position: edges 11, 12, 13, 14 with run 12, 13 and chord
    // 90 become 11, 90, 12, 13, 14 and then 11, 90, 14.
    edges.InsertAt(chord, at);
    for (int i = 0; i < run.num_entry(); ++i) edges.Remove(QVCoEdge(run[i]).GetEdge().GetTag());
}

}  // namespace

void CMfgMillingFeatureParameterizer::ExtendEdgeContour(AQVList<int>& edges, QVTagList& bodies,
                                                        const AQVList<int>& floors) {
    // Work goes into a copy, so the early returns leave the caller's edges unchanged.
    AQVList<int> changed = edges;
    QVTagList A;
    for (int i = 0; i < floors.GetCount(); ++i) {
        QVTagList outer;
        GetFaceLoopEdges(QVFace(floors[i]), &outer, nullptr);
        A.PushAll(outer);
    }
    QVTagList K;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVCoEdge first = GetEdgeFirstCoEdge(QVEdge(edges[i]));
        if (first.IsNull()) continue;
        // Of an edge's two coedges, the one on a floor's outer loop is wanted, because its
        // direction gives the start and end points used below. If the first is not there, its
        // partner is taken.
        K.PushUnique(A.find(first.GetTag()) ? first.GetTag() : first.GetPartner().GetTag());
    }
    QVTagList R;
    SplitOffContourCornerArcs(K, R, floors);
    if (R.num_entry() == 0) return;
    QVCoEdge p;
    // Starts at an arc that directly follows a kept coedge, so the first run begins at its real
    // beginning and not midway. Without such an arc the contour is left alone.
    for (int k = 0; k < K.num_entry() && p.IsNull(); ++k)
        for (int r = 0; r < R.num_entry(); ++r)
            if (ContourStart(QVCoEdge(R[r])) == ContourEnd(QVCoEdge(K[k]))) {
                p = QVCoEdge(R[r]);
                break;
            }
    if (p.IsNull()) return;
    while (R.num_entry() > 0) {
        QVTagList run;
        if (CollectContourArcRun(run, p, R) == 0) break;
        InsertContourChord(ContourStart(QVCoEdge(run[0])), ContourEnd(QVCoEdge(run[run.num_entry() - 1])), changed,
                           run, bodies);
        for (int i = 0; i < run.num_entry(); ++i) R.remove(run[i]);
        // R[0] is itself an arc of R, so the next search finds a run at once; R shrinks on every
        // pass and the loop ends.
        if (R.num_entry() > 0) p = QVCoEdge(R[0]);
    }
    edges = changed;
}
