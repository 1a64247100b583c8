/*
 * Answers adjacency questions about lists of face and edge tags without keeping state between
 * calls. The strip and connectivity walks over faces rest on one test, whether a co-edge lies
 * between two faces, while the chaining of edges compares end positions. The walks move items from
 * a private copy into the result, so an item is placed at most once and the caller's input stays
 * whole. Ordered results are appended, and several answers depend on the final count, so the
 * output list has to be empty on entry.
 */
#include "profiles/revolution/FaceSetAdjacency.h"

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// A zero tag touches nothing, so it is answered before any face is built from it.
bool AdjFacesTouch(int face, int other) {
    if (!face || !other) return false;
    return GetCoEdgeBetweenFaces(QVFace(face), QVFace(other), nullptr).GetTag() != 0;
}

struct AdjEdgeEnds {
    QVPosition start;
    QVPosition end;
};

AdjEdgeEnds AdjEndsOf(int edge) {
    AdjEdgeEnds ends;
    GetEdgeEndPoints(QVEdge(edge), &ends.start, &ends.end);
    return ends;
}

// All four pairings are tried because neighbouring edges may run in opposite directions.
bool AdjEndsMeet(const AdjEdgeEnds& a, const AdjEdgeEnds& b) {
    return a.start == b.start || a.start == b.end || a.end == b.start || a.end == b.end;
}

}  // namespace

int IsFaceSetEnclosed(const AQVList<int>& faceSet, const AQVList<int>& boundingFaces, const AQVList<int>& passableEdges,
                      AQVList<int>* openFaces) {
    // An empty set stays enclosed, since it has no co-edge that could be open.
    int enclosed = 1;
    for (int i = 0; i < faceSet.GetCount(); ++i) {
        const int face = faceSet[i];
        QVTagList fins;
        GetFaceAllLoopEdges(QVFace(face), &fins);
        for (int j = 0; j < fins.num_entry(); ++j) {
            const QVCoEdge fin(fins[j]);
            const int across = fin.GetAdjacentFace().GetTag();
            const int edge = fin.GetEdge().GetTag();
            if (faceSet.Find(across) || boundingFaces.Find(across) || passableEdges.Find(edge)) continue;
            enclosed = 0;
            if (!openFaces) return 0;
            openFaces->AddUnique(face);
        }
    }
    return enclosed;
}

// The list is taken by value because the walk removes each face it places.
bool OrderFacesIntoStrip(AQVList<int> faces, AQVList<int>& ordered) {
    const int total = faces.GetCount();
    if (total == 0) return false;

    int start = -1;
    for (int i = 0; i < total && start < 0; ++i) {
        int neighbours = 0;
        // Counting stops at two, as only none, one or more matters. For a strip A-B-C listed as B,
        // A, C, B has two neighbours and A has one, so the start is index 1.
        for (int j = 0; j < total && neighbours < 2; ++j) {
            if (j != i && AdjFacesTouch(faces[i], faces[j])) ++neighbours;
        }
        if (neighbours == 1) start = i;
        else if (neighbours == 0 && total > 1) return false;
    }
    // No face has exactly one neighbour, as in a closed ring or a list of one face.
    if (start < 0) start = total - 1;

    int current = faces[start];
    ordered.Add(current);
    faces.remove(start);
    for (;;) {
        int next = -1;
        // The walk never goes back: at a branch it follows the first match, and the other arm is
        // left out although the result is true. A caller that needs every face has to compare the
        // counts.
        for (int i = 0; i < faces.GetCount(); ++i) {
            if (AdjFacesTouch(current, faces[i])) {
                next = i;
                break;
            }
        }
        if (next < 0) return true;
        current = faces[next];
        ordered.Add(current);
        faces.remove(next);
        // The counts add up to total only if ordered began empty. With three faces and one old
        // entry, the second placed face gives 3 + 1, not 3.
        if (ordered.GetCount() + faces.GetCount() != total) return false;
    }
}

bool FindFirstAdjacentFace(int face, const AqvLinkList<int>& candidates, int& index) {
    for (int i = 0; i < candidates.num_entry(); ++i) {
        if (AdjFacesTouch(face, candidates[i])) {
            index = i;
            return true;
        }
    }
    return false;
}

bool AreFacesConnected(const AqvLinkList<int>& faces) {
    const int total = faces.num_entry();
    if (total < 2) return true;
    AqvLinkList<int> remaining(faces);
    AqvLinkList<int> visited;
    visited.push(remaining[0]);
    remaining.RemoveAt(0);
    // Each found face restarts the walk from the first visited face; every round either moves a
    // face or ends, so the walk stops.
    for (int v = 0; v < visited.num_entry(); ++v) {
        for (int i = 0; i < remaining.num_entry(); ++i) {
            if (!AdjFacesTouch(visited[v], remaining[i])) continue;
            visited.push(remaining[i]);
            remaining.RemoveAt(i);
            if (visited.num_entry() == total) return true;
            // The loop's increment turns -1 into 0. The inner loop must be left as well, because
            // the removal has shifted its indices.
            v = -1;
            break;
        }
    }
    return false;
}

int ChainEdgesEndToEnd(const AqvLinkList<int>& edges, AqvLinkList<int>& chain) {
    const int total = edges.num_entry();
    if (total == 0) return 0;
    AqvLinkList<int> remaining;
    // A repeated edge is dropped here, so the shorter list reveals it before chain is touched.
    for (int i = 0; i < total; ++i) remaining.PushUnique(edges[i]);
    if (remaining.num_entry() < total) return 0;

    chain.push(remaining[0]);
    remaining.RemoveAt(0);
    int chained = 1;
    while (chained < total) {
        if (remaining.num_entry() == 0) return 0;
        const AdjEdgeEnds first = AdjEndsOf(chain[0]);
        const AdjEdgeEnds last = AdjEndsOf(chain[chain.num_entry() - 1]);
        // With one edge in the chain, front and back are the same edge, so the back is tested only
        // from the next pass on.
        const bool longChain = chained > 1;
        bool atFront = false;
        bool atBack = false;
        // By index: the edge that moves into a removed edge's place waits for the next pass.
        for (int i = 0; i < remaining.num_entry(); ++i) {
            const int edge = remaining[i];
            const AdjEdgeEnds ends = AdjEndsOf(edge);
            if (AdjEndsMeet(ends, first)) {
                remaining.RemoveAt(i);
                // A lone edge has no direction yet, so its first neighbour simply goes behind it.
                // Starting from B with neighbours A and C listed in that order, the chain becomes
                // B, A and then, as C meets B at the front, C, B, A.
                if (chain.num_entry() == 1) chain.push(edge);
                else chain.ins(edge, 0);
                ++chained;
                atFront = true;
                if (atBack) break;
            } else if (longChain && AdjEndsMeet(ends, last)) {
                remaining.RemoveAt(i);
                if (chain.PushUnique(edge)) ++chained;
                atBack = true;
                if (atFront) break;
            }
        }
        // A pass that places nothing would repeat forever, so the remaining edges are given up and
        // chain keeps what it has.
        if (!atFront && !atBack) return 0;
    }
    return 1;
}

// Items 7, 8, 9 on edges 1, 2, 3 with the order 3, 1, 2 come out as 9, 7, 8. Equal items are added
// once, which leaves out short of total and makes the result 0.
int CollectItemsInEdgeOrder(const AQVList<int>& items, const AqvLinkList<int>& edges,
                            const AqvLinkList<int>& orderedEdges, AQVList<int>& out) {
    const int total = items.GetCount();
    if (edges.num_entry() != total || orderedEdges.num_entry() != total) return 0;
    for (int i = 0; i < total; ++i) {
        int at = 0;
        if (!edges.find(orderedEdges[i], &at)) break;
        out.AddUnique(items[at]);
    }
    return out.GetCount() == total ? 1 : 0;
}

// A null array counts as empty whatever count says.
bool IntArrayContains(const int* values, int count, int value) {
    if (!values) return false;
    for (int i = 0; i < count; ++i) {
        if (values[i] != -1 && values[i] == value) return true;
    }
    return false;
}
