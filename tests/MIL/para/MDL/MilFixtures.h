// Bodies for the MIL-layer tests, built straight into the kernel's store.
//
// Prisms: a profile in the (x, z) plane, run counter-clockwise with x to the right and z up (seen
// from -y), extruded along +y from y = 0 to y = depth. Line spans give planar side faces, arcs
// cylindrical ones (a counter-clockwise arc is a convex fillet, a clockwise arc a concave one). A
// closed profile gives a solid with two planar caps; an open profile gives a sheet without caps,
// whose side faces carry the outward normals the same rule gives. The cap at y = 0 lies on a plane
// whose normal points into the body, used against it.
//
// B-surface twins: sheets of one face on a NURBS surface that is exactly a plane, cylinder, cone,
// sphere or torus, or on a general bicubic patch.
#pragma once

#include <utility>
#include <vector>

#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

namespace miltest {

// Starts the kernel session when it is not running.
void StartKernel();

struct ProfileSpan {
    double x = 0.0, z = 0.0;  // the span starts here
    bool arc = false;         // an arc to the next point about (cx, cz); else a line
    double cx = 0.0, cz = 0.0;
    bool ccw = true;          // arc direction
};

inline ProfileSpan Line(double x, double z) { return ProfileSpan{x, z, false, 0.0, 0.0, true}; }
inline ProfileSpan Arc(double x, double z, double cx, double cz, bool ccw) {
    return ProfileSpan{x, z, true, cx, cz, ccw};
}

struct Prism {
    int body = 0;
    std::vector<int> sides;        // one face per span
    int cap0 = 0, cap1 = 0;        // faces at y = 0 and y = depth (solids)
    std::vector<int> bottomEdges;  // profile edges at y = 0, per span
    std::vector<int> topEdges;     // profile edges at y = depth, per span
    std::vector<int> lateralEdges; // edges along y, per profile point
};

// closed: the last span runs back to the first point (a solid); otherwise the last entry only
// gives the end point (a sheet).
Prism MakePrism(const std::vector<ProfileSpan>& profile, double depth, bool closed);

// Ready-made prisms (depth 4).
Prism MakeBlockPrism();          // the square [0, 10] x [0, 10]
Prism MakeLBlock();              // an L: inner corner at (4, 4)
Prism MakeFilletedBlock();       // the square with its corner at (10, 10) rounded, radius 2
Prism MakeFilletedLBlock();      // the L with its inner corner rounded, radius 2 (concave)
Prism MakeSplitBlock();          // the square with its bottom side split at x = 5 (coplanar faces)
Prism MakeFlatFold();            // a sheet of two planes folded back at x = 0
Prism MakeCurvedFold(bool ccw);  // a sheet: a plane folded back into a quarter cylinder

// The single face of a sheet on a B-surface.
int MakePlaneTwin();                                   // the plane z = 1 + 0.3 x + 0.2 y
int MakeCylinderTwin(double radius, double height);    // axis z through the origin, a quarter turn
int MakeConeTwin(double r0, double r1, double height); // axis z, radius r0 at z = 0, r1 at height
int MakeSphereTwin(double radius);                     // centre at the origin
int MakeTorusTwin(double major, double minor);         // centre at the origin, axis z
int MakeBumpyTwin();                                   // a general bicubic patch
int MakeWavyPlaneTwin(double amplitude);               // that patch's bumps scaled onto z = 0

// Every face, edge or co-edge of a body in kernel order.
std::vector<int> FacesOf(int body);
std::vector<int> EdgesOf(int body);
// The fins of an edge (the first one first).
std::vector<int> FinsOf(int edge);
// The fin of the edge that lies in the face; 0 when none.
int FinOf(int edge, int face);

// Entities in the session. The kernel hands out tags in increasing order, so what an operation
// made carries a tag at or above the one NextTag gave before it. Attribute definitions are left
// out: one is registered on its first use and stays for the session.
int NextTag();                                                   // the tag the kernel hands out next
std::vector<std::pair<int, int>> LiveEntitiesSince(int from);    // (tag, class) of each live one
int SessionEntityCount();                                        // every live entity

}  // namespace miltest
