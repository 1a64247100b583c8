// Corner kind of two consecutive co-edges of a loop.
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"

// Reduces an edge convexity code to a class: 2 for the convex kinds (0, 2, 5), 1 for the concave
// kinds (1, 3, 6), 0 for the rest.
int ClassifyEdgeConvexity(int code);

// The junction class at a tangent vertex from the classes of its three edges (the two co-edges'
// edges k1, k2 and the third edge k3): all convex 2, all concave 1, two convex k3, one convex the
// opposite of k3 (0 when k3 has no class); none convex and not all concave 0.
int TangentJunctionClass(int k1, int k2, int k3);

// Stateless query object.
class ModelQueryCoEdges {
public:
    ModelQueryCoEdges() = default;
    ~ModelQueryCoEdges() = default;

    // The junction of two consecutive co-edges of one loop, given in either order: 0 not
    // determined (also when they are not consecutive), 1 concave, 2 convex. A sharp corner is told
    // by the turn about the face normal; at a tangent junction the three edges at the vertex decide:
    // all convex gives 2, all concave 1, two convex the class of the third edge, one convex the
    // opposite of the third edge's class. A vertex with other than three edges gives 0.
    int ClassifyTangentCoEdgeJunction(const QVCoEdge& first, const QVCoEdge& second) const;
};
