// Small topology and geometry queries of the face-deletion solver over the kernel layer's handles;
// each answers the null tag (0) or an empty list where the kernel has no answer.
#pragma once

#include <algorithm>
#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVPosition.h"

namespace deleteface {

inline bool Contains(const std::vector<int>& list, int tag) {
    return std::find(list.begin(), list.end(), tag) != list.end();
}
inline void PushUnique(std::vector<int>& list, int tag) {
    if (!Contains(list, tag)) list.push_back(tag);
}

QVCoEdge Partner(const QVCoEdge& c);
QVCoEdge Next(const QVCoEdge& c);
QVCoEdge Previous(const QVCoEdge& c);
int EdgeOf(const QVCoEdge& c);
int FaceOf(const QVCoEdge& c);
int LoopOf(const QVCoEdge& c);
int StartVertex(const QVCoEdge& c);
int EndVertex(const QVCoEdge& c);
int EdgeStartVertex(const QVEdge& e);
int EdgeEndVertex(const QVEdge& e);
std::vector<int> VertexEdges(int vertex);
std::vector<int> FaceLoops(const QVFace& face);
std::vector<int> LoopCoEdges(const QVLoop& loop);
std::vector<int> FaceCoEdges(const QVFace& face);
std::vector<int> EdgeFaces(const QVEdge& edge);
// 1 when every edge of the face starts and ends at the same point (within 1e-8).
int AllEdgesClosed(const QVFace& face);
int VertexPosition(int vertex, QVPosition& position);
// The face's surface tag (0 for a face without one) and whether the face runs with it.
int FaceSurface(const QVFace& face);
int FaceSense(const QVFace& face);
// The distance from the position to the surface (a large value when it cannot be had), and the
// unit normal of the surface at the nearest point.
double SurfaceDistance(int surface, const QVPosition& position, QVPosition* nearest = nullptr,
                       QVVector* normal = nullptr);

// Removes edges that lie inside one face (both coedges in the face, as a face melted into its
// neighbour leaves them), from their free ends inward, and the vertices they leave alone: 1 when
// all went.
int DissolveEdgesInsideFace(const std::vector<int>& edges);

}  // namespace deleteface
