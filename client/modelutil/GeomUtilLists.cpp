/*
 * Collects, filters, orders and groups co-edges, which travel as integer tags and are wrapped in
 * handles where geometry or topology is needed. The collecting methods add to the caller's list
 * without emptying it. Chaining matches end positions, while the grouping functions follow loop
 * neighbours or shared vertices, moving tags from a work list into the result until nothing more
 * joins. Groups and edge chains are heap-allocated lists handed to the caller, and
 * DeleteGroupLists frees them.
 */
#include "MIL/para/MDL/MILEdgeConvexity.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVVertex.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"

void GeomUtil::CollectEdgesOfCoEdges(const QVTagList& coedges, QVTagList& edges) const {
    // One entry is added per co-edge, so an edge reached from both of its sides appears twice.
    for (int i = 0; i < coedges.num_entry(); ++i) edges.push(QVCoEdge(coedges[i]).GetEdge().GetTag());
}

void GeomUtil::CollectPartnerCoEdges(const QVTagList& coedges, QVTagList& out) const {
    for (int i = 0; i < coedges.num_entry(); ++i) out.push(GetPartnerCoEdge(QVCoEdge(coedges[i])).GetTag());
}

int GeomUtil::CollectCoEdgeFaces(const QVTagList& coedges, QVTagList& faces) const {
    for (int i = 0; i < coedges.num_entry(); ++i) faces.push(QVCoEdge(coedges[i]).GetFace().GetTag());
    return coedges.num_entry();
}

int GeomUtil::CollectCoEdgeFacesUnique(const QVTagList& coedges, QVTagList& faces, int& flag) const {
    if (coedges.num_entry() == 0) return 0;
    if (flag) {
        for (int i = 0; i < coedges.num_entry(); ++i) {
            const int face = QVCoEdge(coedges[i]).GetFace().GetTag();
            // Faces already in the list on entry are skipped too. Three co-edges of one new face
            // add one entry, yet the return value is 3.
            if (!FindTagInList(faces, face, nullptr)) faces.push(face);
        }
    }
    return coedges.num_entry();
}

void GeomUtil::CollectPartnerFaces(const AQVList<int>& coedges, AQVList<int>& faces) const {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        faces.AddUnique(GetPartnerCoEdge(QVCoEdge(coedges[i])).GetFace().GetTag());
    }
}

void GeomUtil::CollectConcaveCoEdges(const QVTagList& coedges, QVTagList& out) const {
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const int code = QVCoEdge(coedges[i]).GetConvexity();
        if (code == EDGE_CONCAVE || code == EDGE_SMOOTH_CONCAVE) out.PushUnique(coedges[i]);
    }
}

int GeomUtil::CollectCoEdgeStartPositions(const AQVList<int>& coedges, AQV_Lin_List& positions) const {
    for (int i = 0; i < coedges.GetCount(); ++i) positions.push(new QVPosition(GetCoEdgeStartPos(QVCoEdge(coedges[i]))));
    return coedges.GetCount();
}

void GeomUtil::IntersectCoEdgeLists(const AQVList<int>& a, const AQVList<int>& b, AQVList<int>& out) const {
    if (a.GetCount() == 0 || b.GetCount() == 0) return;
    for (int i = 0; i < a.GetCount(); ++i) {
        if (b.Find(a[i], nullptr)) out.AddUnique(a[i]);
    }
}

int GeomUtil::RemoveParallelLineCoEdges(AQVList<int>& coedges, const QVCoEdge& reference) const {
    const int kind = reference.GetSimpleCurveKind(nullptr, nullptr);
    if (kind != 0) return kind;
    const QVUnitVector t = reference.GetMidTangent();
    // The index moves on only when nothing was removed, because a removal shifts the next entry
    // into the current place.
    for (int i = 0; i < coedges.GetCount();) {
        const QVCoEdge c(coedges[i]);
        if (c.GetSimpleCurveKind(nullptr, nullptr) == 0 && parallel(t, c.GetMidTangent(), QV_RESABS)) {
            coedges.remove(i);
        } else {
            ++i;
        }
    }
    return coedges.GetCount();
}

// The output must be empty on entry, because the loop below counts its entries to know when all
// the co-edges are placed.
int GeomUtil::ChainCoEdges(const AQVList<int>& input, AQVList<int>& output) const {
    const int n = input.GetCount();
    if (n == 0) return 0;
    AQVList<int> work(input);
    const QVCoEdge first(input[0]);
    work.Remove(first.GetTag());
    output.Add(first.GetTag());
    const QVPosition start = GetCoEdgeStartPos(first);
    QVPosition end = GetCoEdgeEndPos(first);
    // A single closed co-edge is listed twice, as start and end of its own chain. A single open
    // one goes on to the scan, finds no successor and leaves the output empty.
    if (n == 1 && start == end) {
        output.Add(first.GetTag());
        return 1;
    }
    // Every hit moves one co-edge from the work list to the output, so at most n scans run.
    do {
        int hit = -1;
        for (int i = 0; i < work.GetCount(); ++i) {
            // The first match in list order is taken and never undone, so where several co-edges
            // start at one point the input order picks the path. For a P to Q, c R to P and b Q to
            // R, given as a, c, b, the output is a, b, c.
            if (GetCoEdgeStartPos(QVCoEdge(work[i])) == end) {
                hit = i;
                break;
            }
        }
        if (hit < 0) {
            output.RemoveAll();
            return 0;
        }
        const QVCoEdge next(work[hit]);
        end = GetCoEdgeEndPos(next);
        output.Add(next.GetTag());
        work.remove(hit);
    } while (output.GetCount() < n);
    const QVEdge lastEdge(QVCoEdge(output[output.GetCount() - 1]).GetEdge().GetTag());
    // Both ends of the last edge are tried, since a co-edge may run against its edge. When 0 is
    // returned here the output stays filled, which tells an open chain from a broken one.
    return start == lastEdge.GetStartPos().Value() || start == lastEdge.GetEndPos() ? 1 : 0;
}

namespace {

// Moves a co-edge of the input from the work list into the group.
void Join(int tag, const AQVList<int>& input, AQVList<int>& work, AQVList<int>& group) {
    // Neighbours outside the input are ignored. The test is against the input, not the work list,
    // so a neighbour already in the group gets through and AddUnique keeps it single.
    if (tag == 0 || !input.Find(tag, nullptr)) return;
    work.Remove(tag);
    group.AddUnique(tag);
}

void Group(const AQVList<int>& coedges, AQVList<AQVList<int>*>& groups, bool byVertex) {
    // Fewer than two co-edges give no group at all, but in a longer list a co-edge without
    // neighbours gets a group of its own.
    if (coedges.GetCount() < 2) return;
    AQVList<int> work(coedges);
    while (work.GetCount() > 0) {
        AQVList<int> group;
        group.Add(work[0]);
        work.remove(0);
        // The group grows while it is walked, so every member that joins has its own neighbours
        // looked up in turn.
        for (int i = 0; i < group.GetCount(); ++i) {
            const QVCoEdge member(group[i]);
            Join(member.GetNext().GetTag(), coedges, work, group);
            Join(CoEdgePrevious(member).GetTag(), coedges, work, group);
            if (!byVertex) continue;
            // Edges meeting at a vertex can belong to other loops, so this step can join co-edges
            // that next and previous would never connect.
            QVTagList edges;
            member.GetStartVertex().GetAllEdges(edges);
            member.GetEndVertex().GetAllEdges(edges);
            edges.remove(member.GetEdge().GetTag());
            for (int j = 0; j < edges.num_entry(); ++j) {
                const QVCoEdge firstFin = GetEdgeFirstCoEdge(QVEdge(edges[j]));
                Join(firstFin.GetTag(), coedges, work, group);
                Join(GetPartnerCoEdge(firstFin).GetTag(), coedges, work, group);
            }
        }
        groups.Add(new AQVList<int>(group));
    }
}

}  // namespace

void GroupCoEdgesByLoop(const AQVList<int>& coedges, AQVList<AQVList<int>*>& groups) { Group(coedges, groups, false); }

void GroupCoEdgesByVertex(const AQVList<int>& coedges, AQVList<AQVList<int>*>& groups) {
    Group(coedges, groups, true);
}

int DeleteGroupLists(AQVList<AQVList<int>*>& groups) {
    for (int i = 0; i < groups.GetCount(); ++i) {
        delete groups[i];
        // The entries stay in the list as nulls, so the count is unchanged and a second call
        // deletes nothing twice.
        groups[i] = nullptr;
    }
    return groups.GetCount();
}

namespace {

// 1 when the two edges have a vertex in common.
int ShareVertex(int a, int b) {
    const MILEdge ea(a), eb(b);
    const int va[2] = {ea.GetStartVertex().GetTag(), ea.GetEndVertex().GetTag()};
    const int vb[2] = {eb.GetStartVertex().GetTag(), eb.GetEndVertex().GetTag()};
    for (int x : va) {
        // Tag 0 means no vertex; without this skip, two edges lacking vertices would seem to share
        // one.
        if (x == 0) continue;
        for (int y : vb) {
            if (x == y) return 1;
        }
    }
    return 0;
}

}  // namespace

void GeomUtil::GroupCoEdgeEdgesIntoChains(const AQVList<int>& coedges, AQVList<AQVList<int>*>& chains) const {
    if (coedges.GetCount() == 0) return;
    QVTagList tags;
    for (int i = 0; i < coedges.GetCount(); ++i) tags.push(coedges[i]);
    QVTagList edges;
    CollectEdgesOfCoEdges(tags, edges);
    AQVList<int> work;
    for (int i = 0; i < edges.num_entry(); ++i) work.Add(edges[i]);
    // Every pass moves at least the seed out of the work list, so the walk ends.
    while (work.GetCount() > 1) {
        AQVList<int> chain;
        // These are the edges at the two growing ends, both the seed at first. Edges are stored in
        // the order they join: seed BC with AB and CD waiting gives BC, AB, CD.
        int first = work[0];
        int second = first;
        chain.Add(first);
        work.remove(0);
        for (bool grown = true; grown;) {
            grown = false;
            for (int i = 0; i < work.GetCount(); ++i) {
                const int edge = work[i];
                if (ShareVertex(edge, first)) {
                    first = edge;
                } else if (ShareVertex(edge, second)) {
                    second = edge;
                } else {
                    continue;
                }
                chain.Add(edge);
                work.remove(i);
                grown = true;
                // The scan restarts after each hit, because an edge passed over earlier may touch
                // the new end.
                break;
            }
        }
        chains.Add(new AQVList<int>(chain));
    }
}
