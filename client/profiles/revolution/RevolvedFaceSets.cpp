/*
 * Grows sets of faces outward from one face through the topology of the solid.
 * CollectFacesAroundFace finds the neighbours at a face's vertices, and CollectRevolvedFaceChain
 * walks through them recursively while the surface stays the same.
 * CollectCoplanarFacesAcrossOuterLoop crosses outer-loop edges only and uses a queue. Results are
 * added to the caller's list, which is not cleared first.
 */
#include "profiles/revolution/RevolvedFaceSets.h"

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVVertex.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"

namespace {

int RevFaceOuterLoopCount(int face) { return CountFaceOuterLoops(MILFace(face)).GetValue(); }

// Depth-first walk of the chain; rejected faces are remembered so that they are tried once.
void RevGrowChain(int face, AQVList<int>& chain, AQVList<int>& rejected) {
    AQVList<int> around;
    CollectFacesAroundFace(face, around);
    for (int i = 0; i < around.GetCount(); ++i) {
        const int next = around[i];
        // One refusal is enough for the whole walk, since the faces in the chain share one
        // surface.
        if (next == face || chain.Find(next) || rejected.Find(next)) continue;
        if (!AreFacesOnSameSurfaceEx(QVFace(face), QVFace(next))) {
            rejected.Add(next);
            continue;
        }
        // The face must be in the chain before the recursion, or two neighbours would keep
        // visiting each other.
        chain.Add(next);
        RevGrowChain(next, chain, rejected);
    }
}

}  // namespace

void CollectFacesAroundFace(int face, AQVList<int>& faces) {
    if (!face) return;
    QVTagList vertices;
    GetFaceVertices(QVFace(face), vertices);
    QVTagList edges;
    for (int i = 0; i < vertices.num_entry(); ++i) {
        QVTagList atVertex;
        QVVertex(vertices[i]).GetAllEdges(atVertex);
        edges.PushAllUnique(atVertex);
    }
    QVTagList outerLoops;
    GetFaceOuterInnerLoops(QVFace(face), &outerLoops, nullptr);

    for (int i = 0; i < edges.num_entry(); ++i) {
        if (!edges[i]) continue;
        const QVCoEdge fin = GetEdgeFirstCoEdge(QVEdge(edges[i]));
        if (!fin.GetTag()) continue;
        const int a = fin.GetFace().GetTag();
        const int b = fin.GetAdjacentFace().GetTag();
        // An edge with the face on both sides can put the face itself in the list; RevGrowChain
        // skips it.
        if (a == face) {
            if (b && outerLoops.find(fin.GetLoop().GetTag())) faces.AddUnique(b);
        } else if (b == face) {
            // The first fin lies on the neighbour here, so the loop to test is that of its
            // partner, which is the face's own fin.
            const QVCoEdge own = GetPartnerCoEdge(fin);
            if (a && outerLoops.find(own.GetLoop().GetTag())) faces.AddUnique(a);
        } else {
            // This edge only meets the face at a vertex, so neither side needs the loop test.
            if (a) faces.AddUnique(a);
            if (b) faces.AddUnique(b);
        }
    }
}

int CollectRevolvedFaceChain(int face, AQVList<int>& faces) {
    if (!face) return 0;
    AQVList<int> rejected;
    // The walk uses a list of its own, so faces already in the caller's list do not stop it.
    AQVList<int> chain;
    chain.Add(face);
    RevGrowChain(face, chain, rejected);
    // The walk starts from the face, which goes last into the caller's list.
    for (int i = 1; i < chain.GetCount(); ++i) faces.AddUnique(chain[i]);
    faces.AddUnique(face);
    return 1;
}

int CollectCoplanarFacesAcrossOuterLoop(int face, AQVList<int>& faces) {
    faces.AddUnique(face);
    if (RevFaceOuterLoopCount(face) != 1) return 0;
    // A work list in place of recursion: each face added is expanded once.
    AQVList<int> pending;
    pending.Add(face);
    while (pending.GetCount() > 0) {
        const int current = pending[0];
        pending.remove(0);
        if (RevFaceOuterLoopCount(current) != 1) continue;
        QVTagList outer;
        GetFaceLoopEdges(QVFace(current), &outer, nullptr);
        for (int i = 0; i < outer.num_entry(); ++i) {
            // The entries are used as fins of the current face; the partner's face is the one
            // across the edge.
            const int across = GetPartnerCoEdge(QVCoEdge(outer[i])).GetFace().GetTag();
            // The caller's list also marks visited faces, so a face in it on entry is neither
            // tested nor expanded.
            if (!across || faces.Find(across)) continue;
            if (RevFaceOuterLoopCount(across) != 1) continue;
            if (!AreFacesOnSameSurfaceEx(QVFace(current), QVFace(across))) continue;
            faces.Add(across);
            pending.Add(across);
        }
    }
    return 1;
}
