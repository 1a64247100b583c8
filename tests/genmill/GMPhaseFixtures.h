// Parts made with OCCT for the generic milling recognizer's phase tests, each on request with every
// face converted to a B-surface.
#pragma once

#include <vector>

#include "containers/AQVList.h"
#include "geometry/QVPosition.h"

namespace gmfix {

struct Part {
    int body = 0;
    std::vector<int> faces;
};

enum class Shape {
    // The plate [0, 60] x [0, 40] x [0, 10] with the boss [5, 15] x [5, 15] up to z = 16, the blind
    // pocket [25, 35] x [5, 15] down to z = 4, the through pocket [45, 55] x [5, 15] and the slot
    // y in [25, 30] down to z = 6 across the whole plate (it splits the top face in two).
    Plate,
    // The plate [0, 40]^2 x [0, 10] with the boss [15, 25]^2 up to z = 16 whose four base edges
    // are rounded with radius 1.
    FilletedBoss,
    // The plate [0, 40] x [0, 20] x [0, 10] with the bosses [5, 15] x [5, 15] and [25, 35] x [5, 15],
    // both up to z = 15.
    TwoBosses,
    // The plate [0, 40] x [0, 20] x [0, 5] with a half rod on it: the cylinder of radius 3 about the
    // line y = 10, z = 5 along x, from x = 10 to x = 30 (one face, meeting the top face along two
    // lines).
    HalfRod,
    // The plate [0, 20]^2 x [0, 5] made of two halves joined at x = 10 (faces not merged) with a
    // through hole of radius 2 about (10, 6), whose wall is therefore two faces, and one of the same
    // radius about (15, 14).
    SplitHoles,
    // The plate [0, 60] x [0, 40] x [0, 10] whose top back edge (y = 40, z = 10) carries a chamfer
    // of 3, with the rectangular passage [20, 30] x [32, 39] through it along z: the passage opens
    // in an inner loop of the bottom face and, at the top, into the top face and the chamfer.
    ChamferedPassage,
    // A ball of radius 5 and a ring (torus of radii 10 and 2): one face each, without edges.
    Ball,
    Ring,
};

Part MakePart(Shape shape, bool bsurfaces);

// The face on which the point lies (its distance below 1e-6), 0 when none.
int FaceAt(const Part& part, const QVPosition& point);
// The faces at the points, in their order (0 for a point on no face).
std::vector<int> FacesAt(const Part& part, const std::vector<QVPosition>& points);
AQVList<int> ToList(const std::vector<int>& faces);
std::vector<int> Sorted(std::vector<int> faces);
std::vector<int> Sorted(const AQVList<int>& faces);

}  // namespace gmfix
