/*
 * Lets the delete-face steps walk and measure a body through plain integer tags, with 0 standing
 * for nothing. The small accessors step between coedges, edges, loops, faces and vertices, the
 * list functions copy kernel lists into vectors, and the measuring functions build on both.
 * Failures come back as 0, an empty list, a default or a huge distance, so callers test results
 * instead of catching errors. One function changes the body: it dissolves loose edges by repeated
 * vertex merges and reads the vertex lists again after each merge.
 */
#include "kerdepen/SOLID/DeleteFaceTopology.h"

#include <cmath>

#include "MIL/para/MDL/MDLEdge.h"
#include "MIL/para/MDL/MDLFace.h"
#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/MDLVertex.h"
#include "MIL/para/MDL/MILVertex.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVEulerOps.h"

namespace deleteface {

// A null coedge gives a null result, so a chain such as Previous(Partner(c)) can be followed
// without a test at each step and checked once at the end.
QVCoEdge Partner(const QVCoEdge& c) { return c.GetTag() ? QVCoEdge(c.MILCoEdge::GetPartner()) : QVCoEdge(); }
QVCoEdge Next(const QVCoEdge& c) { return c.GetTag() ? QVCoEdge(c.MILCoEdge::GetNext()) : QVCoEdge(); }
QVCoEdge Previous(const QVCoEdge& c) { return c.GetTag() ? QVCoEdge(c.MILCoEdge::GetPrevious()) : QVCoEdge(); }
int EdgeOf(const QVCoEdge& c) { return c.GetTag() ? c.MILCoEdge::GetEdge().GetTag() : 0; }
int FaceOf(const QVCoEdge& c) { return c.GetTag() ? c.MILCoEdge::GetFace().GetTag() : 0; }
int LoopOf(const QVCoEdge& c) { return c.GetTag() ? c.MILCoEdge::GetLoop().GetTag() : 0; }
int StartVertex(const QVCoEdge& c) { return c.GetTag() ? c.GetStartVertex().GetTag() : 0; }
int EndVertex(const QVCoEdge& c) { return c.GetTag() ? c.GetEndVertex().GetTag() : 0; }
int EdgeStartVertex(const QVEdge& e) { return e.GetTag() ? e.GetStartVertex().GetTag() : 0; }
int EdgeEndVertex(const QVEdge& e) { return e.GetTag() ? e.GetEndVertex().GetTag() : 0; }

namespace {
std::vector<int> Tags(const QVTagList& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
    return out;
}
}  // namespace

std::vector<int> VertexEdges(int vertex) {
    QVTagList edges;
    if (vertex) MDLVertex(vertex).GetAllEdges(edges);
    return Tags(edges);
}

std::vector<int> FaceLoops(const QVFace& face) {
    QVTagList loops;
    if (face.GetTag()) face.MDLFace::GetAllLoops(loops);
    return Tags(loops);
}

std::vector<int> LoopCoEdges(const QVLoop& loop) {
    QVTagList coedges;
    if (loop.GetTag()) loop.MILLoop::GetCoEdges(coedges);
    return Tags(coedges);
}

std::vector<int> FaceCoEdges(const QVFace& face) {
    std::vector<int> out;
    for (int loop : FaceLoops(face))
        for (int c : LoopCoEdges(QVLoop(loop))) out.push_back(c);
    return out;
}

// Gives one entry for each coedge, so an edge with the same face on both sides lists that face
// twice.
std::vector<int> EdgeFaces(const QVEdge& edge) {
    std::vector<int> out;
    if (!edge.GetTag()) return out;
    QVTagList coedges;
    edge.MDLEdge::GetAllCoEdges(coedges);
    for (int i = 0; i < coedges.GetCount(); ++i) out.push_back(FaceOf(QVCoEdge(coedges[i])));
    return out;
}

int VertexPosition(int vertex, QVPosition& position) {
    if (!vertex) return 0;
    const MILResult<QVPosition> p = MDLVertex(vertex).GetPoint();
    if (!p.IsOk()) return 0;
    position = p.GetValue();
    return 1;
}

// Compares the end points alone, so an edge that runs round and returns to its start counts as
// closed, whatever its length. A vertex that cannot be located gives 0, and a face without coedges
// gives 1.
int AllEdgesClosed(const QVFace& face) {
    for (int c : FaceCoEdges(face)) {
        QVPosition a, b;
        if (!VertexPosition(StartVertex(QVCoEdge(c)), a) || !VertexPosition(EndVertex(QVCoEdge(c)), b)) return 0;
        if ((a - b).len() > 1e-8) return 0;
    }
    return 1;
}

int FaceSurface(const QVFace& face) {
    if (!face.GetTag()) return 0;
    const MILResult<MDLSurface> s = face.MDLFace::GetSurface();
    return s.IsOk() ? s.GetValue().GetTag() : 0;
}

int FaceSense(const QVFace& face) {
    const MILResult<int> s = face.MDLFace::GetSense();
    // A face whose sense cannot be read is treated as running with its surface.
    return s.IsOk() ? s.GetValue() : 1;
}

double SurfaceDistance(int surface, const QVPosition& position, QVPosition* nearest, QVVector* normal) {
    // The huge value makes any tolerance test fail, so a missing surface is never taken for a near
    // one.
    if (!surface) return 1e300;
    const MDLSurface s(surface);
    QVPosition p;
    if (!s.GetClosestPoint(position, p).IsOk()) return 1e300;
    if (normal) {
        double uv[2] = {0.0, 0.0};
        QVPosition q;
        QVUnitVector n;
        // A caller that asks for the normal gets the huge distance if the normal cannot be found,
        // even though the nearest point is known.
        if (!s.GetParam(p, uv).IsOk() || !s.Evaluate(uv[0], uv[1], q, n).IsOk()) return 1e300;
        *normal = n;
    }
    if (nearest) *nearest = p;
    return (position - p).len();
}

int DissolveEdgesInsideFace(const std::vector<int>& edges) {
    QVEulerOps euler;
    std::vector<int> left = edges;
    std::vector<int> ends;
    // Each round takes off an edge with a free end; a chain of n edges goes in n rounds.
    for (size_t round = 0; round < edges.size() && !left.empty(); ++round) {
        bool took = false;
        for (size_t i = 0; i < left.size() && !took; ++i) {
            const QVEdge e(left[i]);
            // An edge that an earlier merge already removed is just dropped from the list, which
            // uses up one round.
            if (!MDLIsEntity(left[i])) {
                left.erase(left.begin() + static_cast<long>(i));
                took = true;
                break;
            }
            const int a = EdgeStartVertex(e), b = EdgeEndVertex(e);
            // An end is free when this edge is the only one there. In a chain A-B-C-D, A merges
            // into B, which frees B for the next round, and so on to D.
            const int freeEnd = VertexEdges(a).size() == 1 ? a : VertexEdges(b).size() == 1 ? b : 0;
            if (freeEnd == 0) continue;
            const int kept = freeEnd == a ? b : a;
            if (!euler.MergeVertices(e, MILVertex(kept))) return 0;
            ends.push_back(kept);
            left.erase(left.begin() + static_cast<long>(i));
            took = true;
        }
        // Edges remain but none has a free end, as in a closed ring, so no further round could
        // help.
        if (!took) return 0;
    }
    // Most kept vertices were themselves merged away later. One that survives without edges is a
    // leftover point and is deleted, while one that still joins other edges stays.
    for (int v : ends)
        if (MDLIsEntity(v) && VertexEdges(v).empty()) euler.DeleteVertex(MILVertex(v));
    return left.empty() ? 1 : 0;
}

}  // namespace deleteface
