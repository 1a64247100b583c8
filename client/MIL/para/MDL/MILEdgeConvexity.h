// Edge convexity codes: how the faces on the two sides of an edge meet.
//
// Where the recognizers reduce the codes to convex or concave, 0, 2 and 5 count as convex and 1, 3
// and 6 as concave; 2 to 4 are the smooth (tangent) edges. The face angle that goes with a sharp
// or folded code is the signed angle from this face's normal to the other's about the co-edge's
// tangent, in [0, 2 pi): pi/2 for a right-angled convex edge, 3 pi/2 for a right-angled concave one;
// it is 0 for the smooth codes and for code 8.
#pragma once

enum MILEdgeConvexity : int {
    EDGE_CONVEX = 0,          // the faces meet at an angle, the material side is convex
    EDGE_CONCAVE = 1,         // the faces meet at an angle, the material side is concave
    EDGE_SMOOTH_CONVEX = 2,   // tangent faces, the cross-section curves as a convex blend
    EDGE_SMOOTH_CONCAVE = 3,  // tangent faces, the cross-section curves as a concave blend
    EDGE_SMOOTH_FLAT = 4,     // tangent faces, neither
    EDGE_FOLDED_CONVEX = 5,   // opposite normals, mean cross curvature negative
    EDGE_FOLDED_CONCAVE = 6,  // opposite normals, mean cross curvature positive
    EDGE_FOLDED_FLAT = 7,     // opposite normals, neither
    EDGE_UNCLASSIFIED = 8     // no face across the co-edge, or no answer
};
