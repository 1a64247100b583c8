// Solids with faces of revolution for the revolution tests. The quarter cylinder, the cone and the
// torus segment are made with OCCT and reach the store through the bridge; each lies about the z
// axis through its own base centre, apart from the others.
#pragma once

#include <vector>

#include "geometry/QVPosition.h"

namespace revtest {

// The solid cylinder of radius 5 and height 10 about z whose side is split into two half faces by
// lines at x = 5 and x = -5.
int MakeSplitCylinder();
// A quarter of a cylinder of radius 2 and height 3 (from the +x towards the +y direction) about the
// vertical axis through the base centre (20, 0, 0).
int MakeQuarterCylinder();
extern const QVPosition kQuarterCentre;
// A half cylinder of radius 2 and height 3 (from +x round through +y to -x) about the vertical
// axis through the base centre (100, 0, 0).
int MakeHalfCylinder();
extern const QVPosition kHalfCentre;
// Three quarters of a cylinder of radius 2 and height 3 (from +x round to -y) about the vertical
// axis through (120, 0, 0), its side split into three quarter faces by lines at +y and -x.
int MakeSplitThreeQuarterCylinder();
extern const QVPosition kThreeQuarterCentre;
// A full cone from radius 3 at its base to radius 1 at height 4, base centre (40, 0, 0).
int MakeCone();
// A 60 degree segment of a torus of radii 4 and 1 about the vertical axis through (60, 0, 0).
int MakeTorusSegment();
// A solid sphere of radius 2 about (80, 0, 0): one face without loops.
int MakeSphere();
// The half cylinder of MakeHalfCylinder, a quarter cylinder about the vertical axis through
// kNurbsQuarterCentre and a 60 degree torus segment about the one through kNurbsTorusCentre, each
// with every face and edge made a B-spline.
int MakeNurbsHalfCylinder();
extern const QVPosition kNurbsQuarterCentre;
int MakeNurbsQuarterCylinder();
extern const QVPosition kNurbsTorusCentre;
int MakeNurbsTorusSegment();
// A quarter turn (from +x towards +y) about the vertical axis through kSteppedCentre of the
// stepped profile radius 3 from height 0 to 4 and radius 2 from 4 to 8; nurbs makes every face
// and edge a B-spline. Its profile at +x: the edges in the plane y = 0 off the axis, from the
// bottom up, each with the face of revolution (or end face) across from the profile face.
struct SteppedTurn {
    int body = 0;
    std::vector<int> edges;
    std::vector<int> faces;
};
extern const QVPosition kSteppedCentre;
SteppedTurn MakeSteppedQuarterTurn(bool nurbs);
// The faces of the body that are no planes, in kernel order.
std::vector<int> CurvedFacesOf(int body);
// The planar faces of the body, in kernel order.
std::vector<int> PlanarFacesOf(int body);

}  // namespace revtest
