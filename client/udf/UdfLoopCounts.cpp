/*
 * Counts convexity and tangency features along a face's loops for the face graphs' topology
 * numbers. The public functions take coedge lists from the loop queries, drop what the edge filter
 * rejects, and then compare each remaining coedge with its successor. That successor is read from
 * the loop itself and not from the filtered list. Nothing is kept between calls, and a null face
 * or loop counts as 0.
 */
#include "udf/UdfLoopCounts.h"

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/ModelQueryLoops.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// Tag 0 stands for no coedge and maps to edge 0, so callers need not test it first.
int EdgeOf(int coedge) { return coedge ? QVCoEdge(coedge).GetEdge().GetTag() : 0; }

// A missing coedge falls into class 0, the same class as an edge that is neither convex nor
// concave.
int ClassOfCoEdge(int coedge) { return coedge ? ClassifyEdgeConvexity(QVCoEdge(coedge).GetConvexity()) : 0; }

// Zero tags are dropped even when the filter is null and keeps every edge.
QVTagList Kept(const UdfEdgeFilter& filter, const QVTagList& coedges) {
    QVTagList out;
    for (int i = 0; i < coedges.GetCount(); ++i)
        if (coedges[i] != 0 && filter.Keeps(EdgeOf(coedges[i]))) out.push(coedges[i]);
    return out;
}

QVTagList OuterCoEdges(const QVFace& face) {
    QVTagList outer;
    // The null third argument leaves the inner loops out.
    if (!face.IsNull()) GetFaceLoopEdges(face, &outer, nullptr);
    return outer;
}

}  // namespace

int CountSameNeighbourSteps(const QVTagList& coedges) {
    int count = 0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        if (c.IsNull()) continue;
        const QVCoEdge n = c.GetNext();
        if (n.IsNull() || n.GetTag() == c.GetTag()) continue;
        // A coedge without a partner has no neighbouring face to compare, so a step from or to one
        // is not counted.
        if (c.MILCoEdge::GetPartner().IsNull() || n.MILCoEdge::GetPartner().IsNull()) continue;
        if (c.GetAdjacentFace().GetTag() == n.GetAdjacentFace().GetTag()) ++count;
    }
    return count;
}

int CountLoopConvexityRuns(const UdfEdgeFilter& filter, const QVLoop& loop, int& convex, int& concave) {
    convex = concave = 0;
    if (loop.IsNull()) return 0;
    QVTagList a, b;
    SplitLoopCoEdgesByConvexity(loop, a, b);
    a = Kept(filter, a);
    b = Kept(filter, b);
    const int sa = CountSameNeighbourSteps(a), sb = CountSameNeighbourSteps(b);
    // Four convex coedges with one step along a shared neighbour count as 3. With four such steps
    // the difference would be 0, so the full 4 is kept.
    convex = sa < a.GetCount() ? a.GetCount() - sa : a.GetCount();
    concave = sb < b.GetCount() ? b.GetCount() - sb : b.GetCount();
    return convex + concave;
}

int CountConvexityChanges(const UdfEdgeFilter& filter, const QVFace& face) {
    const QVTagList coedges = Kept(filter, OuterCoEdges(face));
    int count = 0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        // The successor of a loop's last coedge is its first, so a closed loop of classes 2, 2, 1,
        // 1 gives two changes: 2 to 1 in the middle and 1 to 2 at the end.
        const int next = QVCoEdge(coedges[i]).GetNext().GetTag();
        if (ClassOfCoEdge(coedges[i]) != ClassOfCoEdge(next)) ++count;
    }
    return count;
}

int CountTangentJunctionRuns(const UdfEdgeFilter& filter, const QVFace& face) {
    const QVTagList coedges = Kept(filter, OuterCoEdges(face));
    const ModelQueryCoEdges query;
    // Starting from a kind other than 1 lets a tangent junction at the very beginning open a run.
    // Kinds 1, 1, 0, 1 give 2.
    int count = 0, previous = 2;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        const QVCoEdge n = c.GetNext();
        // A skipped junction leaves the previous kind as it was, so it does not by itself end a
        // run.
        if (n.IsNull() || !filter.Keeps(n.GetEdge().GetTag())) continue;
        const int k = query.ClassifyTangentCoEdgeJunction(c, n);
        if (k == 1 && previous != 1) ++count;
        previous = k;
    }
    return count;
}

int CountFaceEdges(const QVFace& face) { return face.IsNull() ? 0 : GetFaceNumEdges(face); }

int CountOuterLoopCoEdges(const QVFace& face) { return OuterCoEdges(face).GetCount(); }

int CountFaceCoEdgesOfConvexityClass(const QVFace& face, int edgeClass, AQVList<int>* outer, AQVList<int>* inner) {
    if (face.IsNull()) return 0;
    QVTagList outerCoEdges, innerCoEdges;
    GetFaceLoopEdges(face, &outerCoEdges, &innerCoEdges);
    int count = 0;
    // Both loop kinds share the count, while each has its own optional output list; a null list
    // still counts.
    auto take = [&](const QVTagList& coedges, AQVList<int>* into) {
        for (int i = 0; i < coedges.GetCount(); ++i) {
            if (ClassOfCoEdge(coedges[i]) != edgeClass) continue;
            ++count;
            if (into) into->Append(coedges[i]);
        }
    };
    take(outerCoEdges, outer);
    take(innerCoEdges, inner);
    return count;
}
