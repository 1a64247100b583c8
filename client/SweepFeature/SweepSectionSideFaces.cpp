// The side faces of a swept cut between two picked end faces, found by walking across the faces
// of the body from an inner loop of one end face, from a run of an outer loop's co-edges, or along
// the concave edges that meet the end faces.
#include <cmath>

#include "MIL/para/MDL/MILEdgeConvexity.h"
#include "SweepFeature/SweepSectionSupport.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

using namespace sweep_section;

namespace {

// The faces of the body bound every walk: a walk that appends a face per step stops once it has
// seen them all.
int SideWalkFaceLimit(int face) {
    // One step more than the number of faces is enough for any walk without repeats. A count of
    // zero still allows a single step.
    const int count = GetBodyOfFace(QVFace(face)).GetNumFaces();
    return count > 0 ? count + 1 : 1;
}

int CoEdgeEndsReversed(const QVCoEdge& a, const QVCoEdge& b) {
    // Holds when both co-edges span the same two points in opposite directions, as opposite sides
    // of a face that closes up on itself can.
    return GetCoEdgeStartPos(a).distance(GetCoEdgeEndPos(b)) < QV_RESABS &&
                   GetCoEdgeEndPos(a).distance(GetCoEdgeStartPos(b)) < QV_RESABS
               ? 1
               : 0;
}

}  // namespace

// Classifies the corner between two neighbouring co-edges of a loop, given in either order. 0 is a
// corner turning the way the loop runs round its face, 1 a corner turning against it, as inside a
// notch, and 8 means no verdict, also for null or non-adjacent co-edges. Smooth joints have no
// turn to measure and are decided by edge convexity instead.
int WQCSweepRecognizer::ClassifyLoopJunction(const QVCoEdge& x, const QVCoEdge& y) {
    if (x.IsNull() || y.IsNull()) return 8;
    QVCoEdge first, second;
    if (x.GetNext().GetTag() == y.GetTag()) {
        first = x;
        second = y;
    } else if (CoEdgePrevious(x).GetTag() == y.GetTag()) {
        first = y;
        second = x;
    } else {
        return 8;
    }
    const QVUnitVector endTangent = first.GetEndTangent();
    const QVUnitVector startTangent = second.GetStartTangent();
    if (parallel(endTangent, startTangent)) {
        // Looks for the third edge at the shared vertex from both sides, once through each
        // co-edge's partner. If the two searches disagree, more than three edges meet there and
        // the joint gets no verdict.
        const QVCoEdge q = CoEdgePrevious(GetPartnerCoEdge(first));
        const QVCoEdge p = GetPartnerCoEdge(GetPartnerCoEdge(second).GetNext());
        if (q.IsNull() || q.GetTag() != p.GetTag()) return 8;
        const int codes[3] = {first.GetConvexity(), second.GetConvexity(), q.GetConvexity()};
        int convex = 0;
        for (int code : codes)
            if (code == EDGE_CONVEX) ++convex;
        // The three edges vote. All or none convex gives 0; with two convex, the third edge's own
        // convexity code is returned; with one convex, the third edge decides, giving 1 if it is
        // the convex one and 0 if it is concave.
        if (convex == 0 || convex == 3) return 0;
        if (convex == 2) return codes[2];
        if (codes[2] == EDGE_CONVEX) return 1;
        if (codes[2] == EDGE_CONCAVE) return 0;
        return 8;
    }
    const QVUnitVector turn = normalise(endTangent * startTangent);
    const QVFace face = first.GetFace();
    const QVUnitVector faceNormal = face.GetNormalAtPos(GetCoEdgeEndPos(first));
    // With face normal (0,0,1) and end tangent (1,0,0), a next tangent of (0,1,0) gives a product
    // of 1 and the answer 0; (0,-1,0) gives -1 and the answer 1.
    return static_cast<const QVVector&>(turn) % static_cast<const QVVector&>(faceNormal) > QV_RESABS ? 0 : 1;
}

// Crosses from face to face, leaving each through the edge opposite the one it entered by, until a
// face shares an edge with farEnd. The list is all or nothing: a revisited face, a face with no
// way out or the step limit returns it empty, so callers can take any entry as proof that the far
// end was reached.
QVTagList WQCSweepRecognizer::WalkFacesToEndFace(const QVCoEdge& start, int farEnd) {
    QVTagList walked;
    QVCoEdge current = start;
    const int limit = SideWalkFaceLimit(start.GetFace().GetTag());
    for (int step = 0; step < limit; ++step) {
        const int f = current.GetAdjacentFace().GetTag();
        if (!f || walked.find(f)) {
            walked.clear();
            return walked;
        }
        walked.push(f);
        if (ShareEdge(f, farEnd)) return walked;
        const QVEdge edge = current.GetEdge();
        QVPosition s, e;
        EdgeEnds(edge.GetTag(), s, e);
        const double length = edge.GetLength();
        const QVCoEdge partner = GetPartnerCoEdge(current);
        const QVTagList outer = OuterCoEdges(f);
        QVCoEdge next;
        // A closed edge has no separate ends to compare, as on a tube-like face bounded by two
        // rings. The way out is then the other of exactly two outer co-edges.
        if (s.distance(e) < kTightTolerance) {
            if (outer.num_entry() != 2) break;
            const QVCoEdge a(outer[0]), b(outer[1]);
            if (a.GetTag() == current.GetTag() || GetPartnerCoEdge(a).GetTag() == current.GetTag())
                next = b;
            else if (b.GetTag() == current.GetTag() || GetPartnerCoEdge(b).GetTag() == current.GetTag())
                next = a;
            else
                break;
        } else {
            const QVPosition r = GetFaceSamplePoint(f);
            QVPosition onCurrent;
            GetClosestPointOnEdge(edge, r, onCurrent, nullptr);
            for (int i = 0; i < outer.num_entry() && next.IsNull(); ++i) {
                const QVCoEdge k(outer[i]);
                if (k.GetTag() == current.GetTag() || k.GetTag() == partner.GetTag()) continue;
                // The first co-edge in loop order that qualifies is taken, not the best one.
                // Matching ends or an equal length is enough; otherwise it must lie across the
                // face.
                bool qualifies = CoEdgeEndsReversed(k, current) || Within(k.GetLength(), length);
                if (!qualifies) {
                    QVPosition onK;
                    GetClosestPointOnEdge(k.GetEdge(), r, onK, nullptr);
                    // Seen from the sample point, the opposite edge of a strip lies about 180
                    // degrees from the entry edge and the side edges about 90, so the limit of 120
                    // keeps the walk from leaving sideways.
                    qualifies = AngleDegrees((onCurrent - r).normalize(), (onK - r).normalize()) >
                                120.0 + kTightTolerance;
                }
                if (qualifies) next = k;
            }
        }
        if (next.IsNull()) break;
        current = next;
    }
    walked.clear();
    return walked;
}

QVTagList WQCSweepRecognizer::SideFacesFromInnerLoops(const QVTagList& loops, int otherEnd) {
    QVTagList result;
    for (int l = 0; l < loops.num_entry(); ++l) {
        QVTagList coedges;
        QVLoop(loops[l]).GetCoEdges(coedges);
        for (int i = 0; i < coedges.num_entry(); ++i)
            result.PushAllUnique(WalkFacesToEndFace(QVCoEdge(coedges[i]), otherEnd));
        if (result.num_entry() > 0) break;
    }
    return result;
}

QVTagList WQCSweepRecognizer::SideFacesFromOuterLoop(const QVTagList& loops, int otherEnd) {
    QVTagList result;
    if (loops.num_entry() != 1) return result;
    QVTagList coedges;
    QVLoop(loops[0]).GetCoEdges(coedges);
    QVCoEdge start;
    for (int i = 0; i < coedges.num_entry() && start.IsNull(); ++i) {
        const QVCoEdge c(coedges[i]);
        // Starting between two corners of kind 0 puts the start outside any notch, so no run is
        // cut in two where the loop wraps round.
        if (ClassifyLoopJunction(CoEdgePrevious(c), c) == 0 && ClassifyLoopJunction(c, c.GetNext()) == 0) start = c;
    }
    if (start.IsNull()) return result;
    QVTagList run;
    int runLength = 0;
    QVCoEdge current = start;
    for (int step = 0; step < coedges.num_entry(); ++step) {
        const QVCoEdge next = current.GetNext();
        // A run is the co-edges of one notch. In a square slot, wall to floor and floor to wall
        // are both 1, which adds the first wall and the floor; the corner leaving the second wall
        // is not 1, so the branch below adds that wall and closes a run of three.
        if (ClassifyLoopJunction(current, next) == 1) {
            run.push(current.GetTag());
            ++runLength;
        } else if (runLength != 0) {
            run.push(current.GetTag());
            for (int i = 0; i < run.num_entry(); ++i)
                result.PushAllUnique(WalkFacesToEndFace(QVCoEdge(run[i]), otherEnd));
            // The first run that reaches the other end supplies the side faces; later notches are
            // not looked at.
            if (result.num_entry() > 0) return result;
            run.clear();
            runLength = 0;
        }
        current = next;
        if (current.IsNull() || current.GetTag() == start.GetTag()) break;
    }
    return result;
}

QVTagList WQCSweepRecognizer::WalkConcaveFaces(const QVCoEdge& coedge, int ownEnd, int) {
    QVTagList walked;
    int current = coedge.GetFace().GetTag();
    if (current == ownEnd) current = coedge.GetAdjacentFace().GetTag();
    if (!current) return walked;
    QVTagList walkedVertices;
    const int limit = SideWalkFaceLimit(current);
    for (int step = 0; step < limit; ++step) {
        QVTagList around;
        const QVLoop loop = QVFace(current).GetOuterLoop();
        if (!loop.IsNull()) loop.GetAdjacentFaces(around);
        int next = 0;
        for (int i = 0; i < around.num_entry() && !next; ++i) {
            const int g = around[i];
            if (!g || g == ownEnd || g == current || walked.find(g)) continue;
            const int code = ConvexityToward(g, current);
            if (code != 1 && code != 2 && code != 3) continue;
            QVTagList vertices;
            GetFaceVertices(QVFace(g), vertices);
            bool touches = false;
            // The vertices of the current face are added only after its successor is chosen. Added
            // earlier, they would rule out every neighbour, since adjoining faces share vertices.
            // As it stands, the test refuses only faces that touch an earlier part of the walk.
            for (int v = 0; v < vertices.num_entry() && !touches; ++v) touches = walkedVertices.find(vertices[v]) != 0;
            if (!touches) next = g;
        }
        walked.push(current);
        QVTagList vertices;
        GetFaceVertices(QVFace(current), vertices);
        walkedVertices.PushAllUnique(vertices);
        if (!next) return walked;
        current = next;
    }
    return walked;
}

// Prefers faces that touch both ends and meet at least one of them at a concave edge. Only if
// there are none does it walk along concave neighbours, starting from the first end, or from the
// second when the first has no concave edge to start from.
QVTagList WQCSweepRecognizer::SideFacesByConcaveEdges(int first, int second, const QVTagList& allFaces) {
    QVTagList taken;
    for (int i = 0; i < allFaces.num_entry(); ++i) {
        const int face = allFaces[i];
        if (face == first || face == second || !ShareEdge(face, first) || !ShareEdge(face, second)) continue;
        if (ConvexityToward(face, first) == EDGE_CONCAVE || ConvexityToward(face, second) == EDGE_CONCAVE)
            taken.PushUnique(face);
    }
    if (taken.num_entry() > 0) return taken;
    QVTagList towardFirst, towardSecond;
    for (int i = 0; i < allFaces.num_entry(); ++i) {
        const int face = allFaces[i];
        if (face == first || face == second) continue;
        if (ShareEdge(face, first)) {
            const QVCoEdge c = GetCoEdgeBetweenFaces(QVFace(face), QVFace(first), nullptr);
            if (!c.IsNull() && c.GetConvexity() == EDGE_CONCAVE) towardFirst.PushUnique(c.GetTag());
        } else if (ShareEdge(face, second)) {
            const QVCoEdge c = GetCoEdgeBetweenFaces(QVFace(face), QVFace(second), nullptr);
            if (!c.IsNull() && c.GetConvexity() == EDGE_CONCAVE) towardSecond.PushUnique(c.GetTag());
        }
    }
    if (towardFirst.num_entry() > 0) {
        for (int i = 0; i < towardFirst.num_entry(); ++i)
            taken.PushAllUnique(WalkConcaveFaces(QVCoEdge(towardFirst[i]), first, second));
    } else {
        for (int i = 0; i < towardSecond.num_entry(); ++i)
            taken.PushAllUnique(WalkConcaveFaces(QVCoEdge(towardSecond[i]), second, first));
    }
    return taken;
}

// Tries the methods in a fixed order and stops at the first that yields faces: inner loops of
// either end, outer loops, then concave edges. Returns 0 only if the list does not hold two
// distinct planar faces. A 1 can come with no faces found, so the caller has to check the list,
// which is appended to and not cleared.
int WQCSweepRecognizer::FindSweepSideFaces(const AQVList<int>& endFaceList, QVBody body, AQVList<int>& out) {
    QVTagList ends;
    for (int i = 0; i < endFaceList.GetCount(); ++i) ends.PushUnique(endFaceList[i]);
    if (ends.num_entry() != 2) return 0;
    const int a = ends[0];
    const int b = ends[1];
    if (!IsPlanar(a) || !IsPlanar(b)) return 0;
    QVTagList outerA, innerA, outerB, innerB;
    GetFaceOuterInnerLoops(QVFace(a), &outerA, &innerA);
    GetFaceOuterInnerLoops(QVFace(b), &outerB, &innerB);
    QVTagList sides = SideFacesFromInnerLoops(innerA, b);
    if (sides.num_entry() == 0) sides = SideFacesFromInnerLoops(innerB, a);
    if (sides.num_entry() == 0) sides = SideFacesFromOuterLoop(outerB, a);
    if (sides.num_entry() == 0) sides = SideFacesFromOuterLoop(outerA, b);
    if (sides.num_entry() == 0) {
        QVTagList all;
        body.GetAllFaces(all);
        sides = SideFacesByConcaveEdges(a, b, all);
    }
    for (int i = 0; i < sides.num_entry(); ++i) out.Append(sides[i]);
    return 1;
}
