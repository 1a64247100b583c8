#include "featuremodel/WallChainRoutines.h"

#include "featuremodel/CMfgFeature.h"

void FindWallChainStart(AQVList<int> faces, int& face, int& coedge, QVPosition& position,
                        WallChainTopology& topology) {
    if (faces.GetCount() == 0) return;
    const int first = faces[0];
    AQVList<int> walk;
    topology.GetLoopWalk(first, walk);
    for (int i = 0; i < walk.GetCount(); ++i) {
        coedge = walk[i];
        const int owner = topology.GetFace(coedge);
        if (faces.Find(owner)) {
            position = topology.GetCoEdgeStart(coedge);
            face = owner;
            return;
        }
    }
}

void FindWallChainStart(AQVList<int> faces, int& face, int& coedge, QVPosition& position) {
    WallChainTopology topology;
    FindWallChainStart(faces, face, coedge, position, topology);
}

void TraceWallChain(const AQVList<int>& faces, const WallSectionPlane& surface, int& coedge,
                    const QVPosition& start, QVPosition& end, int follow, QVTagList& wires, QVTagList& edges,
                    WallChainTopology& topology) {
    AQVList<int> visited;
    while (coedge != 0) {
        const int face = topology.GetFace(coedge);
        if (!faces.Find(face)) return;
        visited.AddUnique(coedge);
        AQVList<int> opposite;
        topology.GetOppositeCoEdges(coedge, opposite);
        if (opposite.GetCount() != 1) return;
        const int across = opposite[0];
        const QVPosition entry = topology.GetClosestPointOnEdge(coedge, follow ? end : start);
        end = topology.GetClosestPointOnEdge(across, entry);
        AQVList<int> faceWires, faceEdges;
        topology.MakeSectionSegment(face, surface, entry, end, faceWires, faceEdges);
        for (int i = 0; i < faceWires.GetCount(); ++i) wires.push(faceWires[i]);
        for (int i = 0; i < faceEdges.GetCount(); ++i) edges.push(faceEdges[i]);
        coedge = topology.GetPartner(across);
        if (visited.Find(coedge)) return;
    }
}

int GetEdgeChainPlane(const QVTagList& edges, QVPosition& point, QVUnitVector& normal,
                      WallChainTopology& topology) {
    const int n = edges.num_entry();
    if (n == 0) return 0;
    if (n == 1) return 1;
    QVUnitVector pairNormal;
    for (int i = 0; i + 1 < n; ++i) {
        const QVPosition a = topology.GetEdgeStart(edges[i]), b = topology.GetEdgeEnd(edges[i]);
        const QVPosition c = topology.GetEdgeStart(edges[i + 1]), d = topology.GetEdgeEnd(edges[i + 1]);
        pairNormal = normalise((a - b) * (c - d));
        if (!a.is_on_plane(a, pairNormal) || !b.is_on_plane(a, pairNormal) || !c.is_on_plane(a, pairNormal) ||
            !d.is_on_plane(a, pairNormal))
            return 0;
        point = a;
    }
    normal = pairNormal;
    return 1;
}

int GetEdgeChainPlane(const QVTagList& edges, QVPosition& point, QVUnitVector& normal) {
    WallChainTopology topology;
    return GetEdgeChainPlane(edges, point, normal, topology);
}

void MakeWallChainFeature(const QVTagList& wires, const QVTagList& edges, const QVPosition& position,
                          const QVVector& direction, CMfgFeature* parent) {
    if (!parent) return;
    CMfgWallChainFeature* chain = new CMfgWallChainFeature;
    AQVList<int> w, e;
    for (int i = 0; i < wires.num_entry(); ++i) w.AddUnique(wires[i]);
    for (int i = 0; i < edges.num_entry(); ++i) e.AddUnique(edges[i]);
    chain->SetBodies(w);
    chain->SetEdges(e);
    const double origin[3] = {position.x(), position.y(), position.z()};
    const double dir[3] = {direction.x(), direction.y(), direction.z()};
    chain->SetOriginAndDirection(origin, dir);
    parent->SetWallChain(chain);
}
