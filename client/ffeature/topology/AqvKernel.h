// The kernel queries of the recognition core's topology, over the kernel interface layer. Every
// query takes and gives kernel tags; a failed query answers as for an absent entity.
#pragma once

#include <vector>

namespace aqvk {

// 1 when the face has a surface.
int FaceHasSurface(int face);
// The surface kind (0 plane, 1 cylinder or cone, 2 sphere, 3 torus, 4 other, 5 not determined) and
// whether it came from a simplified-geometry fit; 0 when the query failed.
int FaceSurfaceKindAndApprox(int face, int& kind, int& approximated);
// The faces of a body in the kernel's order.
std::vector<int> BodyFaces(int body);
// The loops of a face in the kernel's order, degenerate loops left out.
std::vector<int> FaceLoops(int face);
// The number of those loops that the kernel calls outer.
int CountOuterLoops(int face);
// 1 for an outer loop.
int LoopIsOuter(int loop);
int LoopFace(int loop);
int LoopFirstCoEdge(int loop);
int LoopEdgeCount(int loop);
// -1 for a loop without co-edges; 0 when its edges have as many distinct vertices as co-edges or
// when it is one edge without vertices; else 1.
int LoopVertexCheck(int loop);
int CoEdgeNext(int coedge);
int CoEdgePartner(int coedge);
int CoEdgeFace(int coedge);
// The kernel convexity code (8 when not determined) and angle of the co-edge's edge.
int CoEdgeConvexityCode(int coedge, double* angle);
// The co-edge of face on an edge it shares with other; 0 when none.
int CoEdgeBetweenFaces(int face, int other);
// 1 for a planar face.
int IsPlanar(int face);

}  // namespace aqvk
