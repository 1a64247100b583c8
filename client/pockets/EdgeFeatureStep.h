// The edge feature step: the convex edges of a part whose faces meet at a right angle or sharper
// each become an edge feature. With a set-up direction only the edges seen from that side count.
#pragma once

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"

class QVBody;
class QVVector;

class EdgeFeatureStep {
public:
    // Appends the edge features of the body to `features`; 1 when any was made, else 0 (also for a
    // null body). A null direction takes every edge of the body, any other the visible ones.
    int Run(const QVBody& body, const QVVector& direction, CMfgPtrList& features);
    // Every edge of the body through the convexity filter; 1 when edge features were made.
    int FindEdgesOfBody(const QVBody& body, CMfgPtrList& features);
    // The edges seen from the set-up side through the convexity filter: the whole body is projected
    // onto a plane beyond it against the direction (the eye looks along the direction), and the
    // model edges behind the edges of that view are taken, so that an edge that nearer faces of the
    // part cover is left out. 1 when edge features were made, 0 for a null body or direction, an
    // analysis without a result, or none made.
    int FindVisibleEdges(const QVBody& body, const QVVector& direction, CMfgPtrList& features);
    // Adds, without repeats, each edge whose first co-edge is convex with faces meeting at a right
    // angle or sharper (the angle between the face normals at least a right angle); 0 for an empty
    // input, else 1.
    int FilterConvexEdges(const AQVList<int>& edges, AQVList<int>& accepted);
};
