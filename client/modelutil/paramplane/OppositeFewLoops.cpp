/*
 * Answers the opposite-coedge query from the number of loops and co-edges alone, without drawing
 * anything in the parameter plane. FindTrivialOppositeCoEdges tries three shapes in turn and stops
 * at the first that fits. The closed co-edge must come first, because the two later tests count
 * co-edges with single closed loops already removed and would overlook that the query is one of
 * them.
 */
#include "modelutil/paramplane/OppositeFewLoops.h"

#include "MIL/para/MDL/QVHandleUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "modelutil/paramplane/LoopPolylines.h"
#include "modelutil/paramplane/OppositeSearch.h"

namespace {

// The number of co-edges of the only loop left once single closed co-edges are removed; -1 when
// more than one loop (or none) remains.
int OnlyLoopCoEdgeCount(const QVCoEdge& query) {
    QVTagList loops;
    GetFaceLoops(query.GetFace(), loops);
    RemoveSingleClosedLoops(loops);
    if (loops.num_entry() != 1) return -1;
    return static_cast<int>(WalkLoopFrom(QVCoEdge(QVLoop(loops[0]).GetFirstCoEdge())).size());
}

}  // namespace

int IsFirstOfSingleClosedLoop(const QVCoEdge& query) {
    QVTagList loops;
    GetFaceLoops(query.GetFace(), loops);
    for (int i = 0; i < loops.num_entry(); ++i) {
        const QVLoop loop(loops[i]);
        if (IsSingleEdgeClosedLoop(loop) && QVCoEdge(loop.GetFirstCoEdge()).GetTag() == query.GetTag()) return 1;
    }
    return 0;
}

// The partner is left out with the query because it runs along the same edge and would otherwise
// appear as its own opposite.
QVTagList GetOtherFaceCoEdges(const QVFace& face, const QVCoEdge& query) {
    QVTagList all, others;
    GetFaceAllLoopEdges(face, &all);
    const int partner = GetPartnerCoEdge(query).GetTag();
    for (int i = 0; i < all.num_entry(); ++i) {
        if (all[i] != query.GetTag() && all[i] != partner) others.push(all[i]);
    }
    return others;
}

void RemoveSingleClosedLoops(QVTagList& loops) {
    QVTagList kept;
    for (int i = 0; i < loops.num_entry(); ++i) {
        if (!IsSingleEdgeClosedLoop(QVLoop(loops[i]))) kept.push(loops[i]);
    }
    loops = kept;
}

// A face whose loops are all single closed co-edges leaves no loop: neither shape holds then.
int FaceHasOneShortLoop(const QVCoEdge& query) {
    const int n = OnlyLoopCoEdgeCount(query);
    // The lower bound keeps out -1, the sign that there is not exactly one loop.
    return n >= 0 && n < 2 ? 1 : 0;
}

int FaceHasOneTwoCoEdgeLoop(const QVCoEdge& query) { return OnlyLoopCoEdgeCount(query) == 2 ? 1 : 0; }

// A null keepNeighbours counts as 0, so neighbours are then removed.
int FindTrivialOppositeCoEdges(const QVCoEdge& query, const char* keepNeighbours, QVTagList& answer) {
    const QVFace face = query.GetFace();
    if (IsFirstOfSingleClosedLoop(query)) {
        answer = GetOtherFaceCoEdges(face, query);
        return 1;
    }
    if (FaceHasOneShortLoop(query)) {
        AddUniqueTag(answer, query.GetTag());
        // The count ignored the single closed loops, but their co-edges still bound the face and
        // belong in the answer.
        AddSingleClosedEdgeCoEdges(face, answer);
        return 1;
    }
    if (FaceHasOneTwoCoEdgeLoop(query)) {
        const int next = query.GetNext().GetTag();
        AddUniqueTag(answer, next);
        AddSingleClosedEdgeCoEdges(face, answer);
        if (!keepNeighbours || *keepNeighbours == 0) {
            QVTagList neighbour;
            neighbour.push(next);
            // With next = 12 and closed co-edges 20 and 21, {12, 20, 21} becomes {20, 21}; without
            // closed loops {12} stays, since it is the sole opposite.
            RemoveTagsUnlessEmptied(answer, neighbour);
        }
        return 1;
    }
    return 0;
}
