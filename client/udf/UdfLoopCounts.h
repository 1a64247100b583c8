// The counts of a face's loops that the per-face topology numbers of the face graphs are made of:
// runs of convex and concave coedges along a loop, changes of convexity class along the outer
// loops, runs of tangent junctions. Each may be restricted to a set of edges (the edge filter): with
// a filter, a coedge counts only when its edge is listed; a null filter keeps every coedge.
#pragma once

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"

class QVLoop;
class QVFace;

// The edge filter: a list of edge tags, null until set.
class UdfEdgeFilter {
public:
    UdfEdgeFilter() = default;
    explicit UdfEdgeFilter(const AQVList<int>* edges) : m_edges(edges) {}
    void Set(const AQVList<int>* edges) { m_edges = edges; }
    // 1 when the edge counts.
    int Keeps(int edge) const { return !m_edges || m_edges->Find(edge) ? 1 : 0; }

private:
    const AQVList<int>* m_edges = nullptr;  // not owned
};

// The loop's convex coedges (codes 0, 2, 5) and concave ones (1, 3, 6), less the steps between
// consecutive coedges along the same neighbouring face (a loop bordering one face keeps its full
// count); the total.
int CountLoopConvexityRuns(const UdfEdgeFilter& filter, const QVLoop& loop, int& convex, int& concave);
// The coedges of the list whose next coedge in the loop is another coedge with a partner, and whose
// partner lies on the same face as the next one's.
int CountSameNeighbourSteps(const QVTagList& coedges);
// Along the outer loops, how often the convexity class changes from a (kept) coedge to the next.
int CountConvexityChanges(const UdfEdgeFilter& filter, const QVFace& face);
// Along the outer loops, the runs of consecutive concave-tangent junctions (kind 1).
int CountTangentJunctionRuns(const UdfEdgeFilter& filter, const QVFace& face);

int CountFaceEdges(const QVFace& face);
int CountOuterLoopCoEdges(const QVFace& face);
// The coedges of the outer, then the inner loops whose edge is of the class (2 convex, 1 concave,
// 0 other), appended to the list of their kind when given; how many.
int CountFaceCoEdgesOfConvexityClass(const QVFace& face, int edgeClass, AQVList<int>* outer, AQVList<int>* inner);
