// Blind-pocket parts made with OCCT for the blind recognizer tests, each on request with every
// face converted to B-surfaces. Every part is cut from the block [0, 20] x [0, 20] x [0, 10]; the
// pockets open upwards (machining axis -z).
#pragma once

#include <vector>

#include "containers/AQVList.h"

#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "PocketTestSupport.h"

namespace blindtest {

// The machining axis of every part is -kUp.
inline const QVVector kUp(0, 0, 1);

enum class Shape {
    Sharp,        // the pocket [5, 15]^2 x [5, 10], sharp edges
    FloorFillets, // the same pocket, walls and floor rounded with radius 1.5
    CornerRadii,  // the same pocket, its four vertical corners rounded with radius 2
    Boss,         // the sharp pocket with the boss [9, 11]^2 x [5, 8] standing on its floor
    Round,        // a round pocket, radius 4 about (10, 10), floor at z = 5
    Open,         // the pocket [5, 15] x [5, 20] x [5, 10], open through the side y = 20
    Stepped,      // the pocket [5, 15]^2 down to z = 5 and inside it [8, 12]^2 down to z = 2
    Undercut,     // the pocket [5, 15]^2 down to z = 5 and below it the slot [3, 17] x [5, 15] x [2, 5]
};

struct Part {
    int body = 0;
    std::vector<int> faces;
};

Part MakePart(Shape shape, bool nurbs);
// The sharp pocket on a deeper block ([0, 40]^2 x [0, 20], pocket [5, 35]^2 down to z = 5) with
// `teeth` small boxes [5, 6] x [y, y + 0.1] x [8, 9] standing out of its wall x = 5 over the
// floor: each tooth's underside faces the floor.
Part MakeCombPocket(int teeth);

// The plain block [0, 20]^2 x [0, 10] (no pocket).
Part MakeBlock();
// The block with a tiny square pocket [5, 5.0005]^2 of depth 1 in its top and a tiny square boss
// [15, 15.0005]^2 of height 1 on it: floor and boss top have an area of 2.5e-7.
Part MakeTinyFeatures();

// The block whose top is bent up by 0.05 rad beyond x = 10 (the prism of the section (0, 0),
// (20, 0), (20, 10.5), (10, 10), (0, 10) along y): a shallow concave edge at x = 10.
Part MakeShallowKink();

// A cylinder of radius 10 about the x axis (x from 0 to 30) with a flat cut at z = 8 along its
// whole length: a planar face bounded by convex edges between cylinder and ends.
Part MakeTurnedFlat();

// The planar face of the part with the normal whose box holds the position (0 when none).
int PlanarFace(const Part& part, const QVVector& normal, const QVPosition& inside);
// The walls of the rectangular pocket [5, 15]^2 in rim order: y = 5, x = 15, y = 15, x = 5, each
// found through the position at height z (0 for a wall the part does not have).
std::vector<int> PocketWalls(const Part& part, double z = 7.0);
// The faces of the part whose surface is not a plane.
std::vector<int> CurvedFaces(const Part& part);

// --- Through openings -------------------------------------------------------------------------
enum class Opening {
    Plain,      // the opening [5, 15]^2 through the block, sharp edges
    BlendedRim, // the same opening, its edges at the top and at the bottom rounded with radius 1
    TwoHoles,   // the openings [3, 8] x [5, 15] and [12, 17] x [5, 15] instead
};
// The block [0, 20]^2 x [0, 10] with a straight opening through it from top to bottom.
Part MakeThroughOpening(Opening opening, bool nurbs);
// The block with the slot [5, 15] x [5, 20] cut through its whole height: three walls (y = 5,
// x = 5, x = 15) meeting at two concave vertical corners, open at the top, the bottom and y = 20.
Part MakeOpenSlot(bool nurbs);
// The same slot with its two concave vertical corners rounded with radius 2.
Part MakeRoundedSlot(bool nurbs);
// The pocket open through the side y = 20 (Shape::Open) with the convex edge between its floor and
// that side rounded with radius 1.
Part MakeOpenPocketRoundedLip(bool nurbs);
// --- Covered floors and blend-bounded faces ----------------------------------------------------
inline const QVVector kDown(0, 0, -1);
// The coedge of the face's outer loop whose face across is the other face (0 when none).
int CoEdgeTowards(int face, int other);
// The sharp pocket with a slab [5, 10] x [5, 15] x [7, 8] standing out of its wall x = 5 over the
// floor: the slab's top (z = 8) covers the half x < 10 of the floor.
Part MakeOverhangPocket(bool nurbs);
// The sharp pocket with a bridge [5, 15] x [9, 11] x [7, 8] across it: its top (z = 8) covers the
// band 9 < y < 11 of the floor.
Part MakeBridgedPocket(bool nurbs);
// The block with a blind hole of radius 2 about (10, 10) down to z = 6 in its top.
Part MakeBlindHoleBlock(bool nurbs);
// The block with a corner notch y < 5, x > 17 down to z = 5 whose side towards the top is the
// 45-degree face from (12, z = 10) to (17, z = 5): a chamfer between the top (start face) and the
// notch floor, both facing up.
Part MakeChamferedCornerNotch(bool nurbs);
// A T-slot through the block along y: the neck 8 < x < 12 from the top down to z = 6, the wide
// part 5 < x < 15 between z = 2 and z = 6; a boss [2, 4]^2 x [10, 12] stands on the left top face.
Part MakeTeeSlot(bool nurbs);
// A closed tee groove: the neck [8, 12]^2 from the top down to z = 6 opens into the chamber
// [5, 15]^2 x [2, 6].
Part MakeTeeGroove(bool nurbs);
// A tee groove round a post: the pocket [3, 17]^2 down to z = 2 with the post [9, 11]^2 standing
// on its floor up to z = 6 under the cap [7, 13]^2 x [6, 8], whose underside faces the floor.
Part MakeTeeGrooveAroundPost(bool nurbs);
// The block with a T-shaped boss on its top: the post [9, 11]^2 from z = 10 up to z = 13 under the
// cap [7, 13]^2 x [13, 15], whose underside faces the block's top: a tee groove round the post.
Part MakeMushroomBoss(bool nurbs);
// A round pocket of radius 4 about (10, 18) down to z = 5 that breaks through the side y = 20, in
// the block with the ledge [0, 20] x [0, 3] x [10, 12] on its top: the top face is a step floor.
Part MakeRoundStepThroughSide(bool nurbs);
// A slot through the block along y with its floor 5 < x < 15 at z = 2, its wall x = 5 upright and
// its other wall leaning out from (15, z = 2) to (16, z = 10).
Part MakeLeaningSideSlot(bool nurbs);
// --- Parts of the later passes: an overhang, a boss island, a partly visible floor ---------------
// The block with the side pocket [-1, 10] x [5, 15] x [3, 7] cut into its face x = 0: a pocket
// under an overhang, its floor the end face x = 10 (normal -x), its walls a ring of four faces
// whose edges run along x.
Part MakeSidePocket(bool nurbs);
// The sharp pocket with the round boss of radius 2 about (10, 10) standing on its floor up to z = 8
// (the whole part scaled about the origin by the given factor).
Part MakeRoundBossPocket(bool nurbs, double scale = 1.0);

// --- Wall-chain pockets ----------------------------------------------------------------------------
// The block with [0, 20] x [10, 20] x [5, 10] cut away: a step with the floor z = 5 and the wall
// y = 10 meeting at a concave edge along x, open at the top, at y = 20 and at both ends x = 0, 20.
Part MakeStraightStep(bool nurbs);
// The opening [5, 15]^2 through the block with its four vertical corners rounded with radius 2:
// a closed ring of four plane walls and four concave quarter cylinders joined by smooth edges.
Part MakeRoundedOpening(bool nurbs);
// The slot open on one side (MakeOpenSlot) with the rim edges of its three walls at the top
// rounded with radius 1.
Part MakeOpenSlotRoundedRim(bool nurbs);
// A slot through the block along y whose walls step: 5 < x < 15 down to z = 6, and below it
// 7 < x < 13 down to z = 3; the ledges z = 6 run along both walls.
Part MakeSteppedSlot(bool nurbs);
// The block with x > 5 cut down to z = 8 (a step: the floor z = 8, the wall x = 5) and on that
// floor the rib 5 < x < 9, 5 < y < 20 against the wall: its top z = 10 (5 < x < 7) is flush with
// the block's top, its side leans from (9, z = 8) to (7, z = 10), its end is the face y = 5, and
// the wall shows only in front of it (y < 5).
Part MakeRibOnStep(bool nurbs);
// The plain block turned by the angle (radians) about the x axis.
Part MakeTiltedBlock(double angle, bool nurbs);
// The block with the box from low to high cut away (a pocket when the box reaches above z = 10).
Part MakeBoxPocket(const QVPosition& low, const QVPosition& high);
// The same, on request with every face a B-surface.
Part MakeBoxPocket(const QVPosition& low, const QVPosition& high, bool nurbs);

using pockettest::Ints;
using pockettest::Items;

} // namespace blindtest

// --- Through slots cut into pieces and slot profiles -------------------------------------------------
namespace blindtest {
// The block [0, 40] x [0, 20] x [0, 10] with the slot [5, 40] x [8, 12] through its whole height
// (open at x = 40) and a hole of radius 4 about (20, 10) through it as well: the hole cuts the
// slot's two long walls in two, so the slot shows as a closed-end piece x < 16.5 and an open piece
// x > 23.5, with the hole's two walls (y < 8 and y > 12) between them.
Part MakeSlotCrossedByHole(bool nurbs);
// The block [0, 20]^2 x [0, 10] with a slot pocket down to z = 5: the straight part [5, 15] x [6, 14]
// ended at x = 15 by a half cylinder of radius 4 about (15, 10) (a round end wall).
Part MakeRoundEndSlot(bool nurbs);
} // namespace blindtest
