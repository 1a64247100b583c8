// Parts for the generic milling tests, made with OCCT and brought into the kernel session through
// the bridge. Each part can also be had as a copy whose faces are all converted to B-surfaces (as
// real exports carry them); the faces are found by their boxes, so both copies give the same roles.
// The shapes themselves are exposed too, for tests that write them out as part files.
#pragma once

#include <TopoDS_Shape.hxx>

#include <vector>

#include "containers/AQVList.h"

class GMFeatureChain;
class GenerMillFeature;

namespace gmtest {

// The plate [0, 100] x [0, 60] x [0, 20] with, on its top face z = 20:
//   - the boss [10, 25] x [10, 25] standing 10 high (top z = 30);
//   - the blind pocket [35, 55] x [10, 30] down to the floor z = 10;
//   - the through pocket [65, 85] x [10, 30] through to the bottom face z = 0;
//   - the slot along x across the whole plate between y = 40 and y = 50, down to the floor z = 12,
//     which splits the top into the front face (y < 40) and the back face (y > 50).
struct PlatePart {
    int body = 0;
    int top = 0;                      // the front top face; its inner loops hold the boss and pockets
    int backTop = 0;                  // the top face behind the slot
    int bottom = 0;                   // z = 0; its inner loop holds the through pocket
    int bossTop = 0;                  // z = 30
    std::vector<int> bossWalls;       // the four walls from z = 20 to z = 30
    int blindFloor = 0;               // z = 10
    std::vector<int> blindWalls;      // the four walls from z = 10 to z = 20
    std::vector<int> throughWalls;    // the four walls from z = 0 to z = 20
    int slotFloor = 0;                // z = 12
    std::vector<int> slotWalls;       // y = 40 and y = 50, from z = 12 to z = 20
    std::vector<int> ends;            // the plate's notched end faces x = 0 and x = 100
};

// The shaft: the cylinder of radius 20 about the z axis from z = 0 to z = 100, with
//   - the keyway [-3, 3] x [15, 25] over z in [20, 50] (a blind keyway: floor the plane y = 15,
//     side walls x = -3 and x = 3, end walls z = 20 and z = 50);
//   - the flat y = -16 over z in [60, 80] with its two end walls z = 60 and z = 80;
//   - the raised island [-26, -15] x [-4, 4] over z in [20, 35] standing on the cylinder: top the
//     plane x = -26, walls y = -4, y = 4, z = 20 and z = 35;
//   - the radial pocket [15, 25] x [-4, 4] over z in [60, 80] down to the coaxial floor of radius 16:
//     walls y = -4, y = 4, z = 60 and z = 80.
struct ShaftPart {
    int body = 0;
    int cylinder = 0;                 // the shaft's outer face (radius 20)
    std::vector<int> caps;            // z = 0 and z = 100
    int keywayFloor = 0;
    std::vector<int> keywaySides;     // x = -3 and x = 3
    std::vector<int> keywayEnds;      // z = 20 and z = 50
    int flat = 0;                     // y = -16
    std::vector<int> flatEnds;        // z = 60 and z = 80
    int islandTop = 0;                // x = -26
    std::vector<int> islandWalls;     // its four walls
    std::vector<int> pocketFloors;    // the cylinder of radius 16 (two pieces in the B-surface copy)
    std::vector<int> pocketWalls;     // its four walls
};

// The shaft of radius 20 about the z axis from z = 0 to z = 60 with the annular groove between
// radii 14 and 20 over z in [25, 35]: a groove that runs a full turn about the axis. Cut in one
// piece its floor is one face; cut as two half turns (split) its floor and walls are two faces each,
// the halves meeting in the plane y = 0.
struct GroovePart {
    int body = 0;
    std::vector<int> outer;           // the two pieces of the outer cylinder (z < 25, z > 35)
    std::vector<int> caps;            // z = 0 and z = 60
    std::vector<int> floors;          // the cylinder of radius 14 (one or two faces)
    std::vector<int> walls;           // the annular planes z = 25 and z = 35 (two or four faces)
};

TopoDS_Shape MakePlateShape();
TopoDS_Shape MakeShaftShape();
TopoDS_Shape MakeGrooveShape(bool split);

// The parts in the kernel session, with their faces sorted into roles; body 0 when OCCT or the
// bridge failed.
PlatePart MakePlatePart(bool bsurfaces);
ShaftPart MakeShaftPart(bool bsurfaces);
GroovePart MakeGroovePart(bool bsurfaces, bool split);

// The chains of a recognizer run, deleted (with their features) at the end of the scope.
struct ChainRun {
    AQVList<GMFeatureChain*> chains;
    ChainRun() = default;
    ChainRun(const ChainRun&) = delete;
    ChainRun& operator=(const ChainRun&) = delete;
    ~ChainRun();
    // Every feature of every chain, in chain order.
    std::vector<GenerMillFeature*> Features() const;
    // The first feature whose CSFs, bottom or top faces hold the face; null when none.
    GenerMillFeature* Holding(int face) const;
};

// Every face of the body, in the body's order.
AQVList<int> AllFaces(int body);

// The body of a shape, its faces converted to B-surfaces when asked; 0 on failure.
int ShapeToBody(TopoDS_Shape shape, bool bsurfaces);

}  // namespace gmtest
