// Solids with fillets for the blend-face removal tests, made with OCCT and brought into the kernel
// session; each in an analytic and a NURBS-converted copy.
#pragma once

namespace blendtest {

enum class BlendFixture {
    StraightFillet,  // a block 10 x 8 x 6 with its top edge along x at y = 8 rounded, radius 2
    VertexBlend,     // a block with the three edges at its top corner (10, 8, 6) rounded, radius 1.5
    RingFillet,      // a cylinder of radius 5, height 6, its top circle rounded, radius 1
    CurvedFillet,    // a prism whose side bulges out in a quarter circle; the arc's top edge rounded
    WideArcFillet,   // the same with an arc of 120 degrees
    OddEndFillet,    // a prism 10 x 8 x 6 whose side at x = 10 is a free-form curve bulging out to at most
                     // x = 10.8, its top edge at y = 8 rounded, radius 2: the fillet's end on that side is a
                     // free-form edge
    SteppedEndFillet, // a prism over (0,0) (10,0) (10,7) (11,7) (11,8) (0,8), height 6, its top edge at y = 8
                     // rounded, radius 2: the fillet's end at x = 10 to 11 runs over the step
    SlopedEndFillet, // the same over (0,0) (10,0) (10,7) (11,8) (0,8): the step's corner cut off along a
                     // slope, so that the farther end coedge meets the nearer one directly
    DroppedEndFillet, // a block 11 x 8 x 6 with its top edge along x at y = 8 rounded, radius 2, and then
                     // the top lowered to z = 5 for x from 10 to 11: the fillet's end runs under the
                     // drop, whose lower top crosses the blend along a line
    JunctionEndFillet // the same block with its top edge rounded, radius 2, its end x = 10 to 11 cut off by
                     // the planes x = 10 + 3 (6 - z) and x = 10 + 3 (8 - y): both springs end at x = 10,
                     // where the blend meets those two faces, and only its middle reaches the end x = 11
};

// The body's tag; 0 when it cannot be made.
int MakeBlendFixture(BlendFixture kind, bool nurbs);
const char* BlendFixtureName(BlendFixture kind);

} // namespace blendtest
