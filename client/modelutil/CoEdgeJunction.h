// Corner kind of two consecutive co-edges of a loop.
#pragma once

#include <functional>

#include "MIL/para/MDL/QVCoEdge.h"

// Reduces an edge convexity code to a class: 2 for the convex kinds (0, 2, 5), 1 for the concave
// kinds (1, 3, 6), 0 for the rest.
int ClassifyEdgeConvexity(int code);

// The junction class at a tangent vertex from the classes of its three edges (the two co-edges'
// edges k1, k2 and the third edge k3): all convex or none convex 2 (the face's outline rounds a
// corner, as a floor does at a concave corner fillet), two convex k3, one convex the opposite of
// k3 (0 when k3 has no class).
int TangentJunctionClass(int k1, int k2, int k3);

// The outward unit normal of the co-edge's face at the co-edge's end; the null vector when the
// kernel layer fails.
QVUnitVector GetEdgeDirection(const QVCoEdge& coedge);

// The junction of two consecutive co-edges of one loop as `ModelQueryCoEdges` classifies it, with
// the class (as `ClassifyEdgeConvexity` gives it) of each edge at a tangent vertex from `edgeClass`,
// for callers that keep the edges' convexities.
int ClassifyTangentCoEdgeJunctionWith(const QVCoEdge& first, const QVCoEdge& second,
                                      const std::function<int(const QVCoEdge&)>& edgeClass);

// Stateless query object.
class ModelQueryCoEdges {
public:
    ModelQueryCoEdges() = default;
    ~ModelQueryCoEdges() = default;

    // The junction of two consecutive co-edges of one loop, given in either order: 0 not
    // determined (also when they are not consecutive), 1 concave, 2 convex. A sharp corner is told
    // by the turn about the face normal; at a tangent junction the three edges at the vertex decide:
    // all convex gives 2, two convex the class of the third edge, one convex the
    // opposite of the third edge's class, none convex 2. A vertex with other than three edges
    // gives 0.
    int ClassifyTangentCoEdgeJunction(const QVCoEdge& first, const QVCoEdge& second) const;
};
