// Small parts for the hole-chain face collector, built with OCCT and brought into the kernel
// through the bridge (lengths in metres, holes drilled down from the top face at z = 20 mm).
#pragma once

#include <vector>

namespace comptest {

enum class CollectorPart {
    Counterbore,     // a 6 mm through hole under a 12 mm bore 5 mm deep
    FlatBlindHole,   // a 6 mm hole 8 mm deep with a flat bottom
    TwoHoles,        // two separate 6 mm through holes
    Boss,            // a 6 mm cylindrical boss 5 mm high on the top face
    Block,           // the plain block
    PinInGroove,     // a 6 mm pin standing in a 12 mm ring groove 5 mm deep, its top flush with the face
    HalfHoleAtEdge,  // a 6 mm through hole whose axis lies on the side face x = 20 mm: half a cylinder
    HalfBossAtEdge,  // a 6 mm cylinder the block's height whose axis lies on the side face x = 20 mm
};

// A new solid body in the running session (started when needed); 0 on failure. With `nurbs`
// every face and edge is converted to B-spline geometry first.
int MakeCollectorPart(CollectorPart part, bool nurbs = false);

// The faces of the body, and those whose cylinder or cone has the radius (within 1e-7 m); the
// planar faces at a height (within 1e-7 m).
std::vector<int> BodyFaces(int body);
std::vector<int> FacesOfRadius(int body, double radius);
std::vector<int> PlanesAtHeight(int body, double z);

}  // namespace comptest
