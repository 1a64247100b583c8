// Faces for the parameter-plane tests: one-face sheets cut from a surface over a parameter box
// (across a cylinder's seam, through a cone's apex, to a sphere's pole), a periodic B-surface
// tube, and an annulus (a planar disc with a hole).
#pragma once

#include <vector>

namespace uvtest {

// The single face of a sheet over [u0, u1] x [v0, v1] of the surface; 0 when the kernel refuses.
int SheetFace(int surface, double u0, double v0, double u1, double v1);
// A tube about the z axis of radius 2 and height 4 as a B-surface periodic in u over [0, 1].
int MakePeriodicTubeSurface();
// The top face of a cylinder of radius 5 with a coaxial through hole of radius 2; 0 on failure.
int MakeAnnulusFace();
// The side of a tube about the z axis, radius 2 from z = 0 to z = 4, as a one-face sheet whose
// bottom and top circles are each split into arcs at the given angles (ascending, in [0, 2 pi)):
// two loops that run around the cylinder's period. With onBSurface the face lies on the periodic
// B-surface of the same tube.
int MakeSplitTubeFace(const std::vector<double>& bottomCuts, const std::vector<double>& topCuts,
                      bool onBSurface = false);
// A fin on a one-face sheet (on the cylinder of radius 2 about z, or on the plane x = 2) whose edge
// is a degree-1 B-curve through the points, closed back to its start by a line; its curve turns
// sharply where the points double back.
int MakeBCurveFin(const std::vector<std::vector<double>>& points, bool onCylinder);
// The fins of a face, loop by loop.
std::vector<std::vector<int>> FinsOfFace(int face);
// The fin of a face whose edge's middle point lies nearest the point.
int FinNear(int face, double x, double y, double z);

}  // namespace uvtest
