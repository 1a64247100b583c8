// The half profile of a part about the X axis: one segment (line or arc in the upper half of the
// XY plane) per face of revolution about the axis, chained into one closed loop that the axis
// closes where the part reaches it.
//
// A face of revolution is one that rotating about the axis maps onto itself: each of its edges
// that run round the axis at one height and one radius gives a corner (x, r) of its segment; a
// face that holds its own foot on the axis (an end disk) adds (x, 0). Faces that are not of
// revolution (flats, keyways, cross holes) lie inside the envelope and give no segment.
#pragma once

#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "geometry/QVPosition.h"

struct HalfProfileSegment {
    // The ends in the XY plane (z = 0, y >= 0).
    QVPosition start;
    QVPosition end;
    // Lines have no centre; arcs run about the centre in the XY plane the short way through mid.
    int isArc = 0;
    QVPosition centre;
    double radius = 0.0;
    QVPosition mid;
    // The face the segment comes from; 0 for the closing stretch along the axis.
    int face = 0;
};

// The segment of one face of revolution about the X axis through (axisX, 0, 0); 0 when the face is
// not of revolution or gives fewer than two corners.
int MakeFaceHalfProfileSegment(const QVFace& face, double tolerance, HalfProfileSegment& segment);
// The segments of the body's faces of revolution chained end to end into one loop, closed along
// the axis where the chain ends on it, running counter-clockwise. 0 when they do not close.
int BuildHalfProfile(const QVBody& body, double tolerance, std::vector<HalfProfileSegment>& loop);
// The angle an arc segment sweeps from its start through its middle to its end, counter-clockwise
// positive; and its point at the fraction of that sweep.
double HalfProfileArcSweep(const HalfProfileSegment& arc);
QVPosition HalfProfileArcPoint(const HalfProfileSegment& arc, double fraction);
// The signed integral of y^2 / 2 dx along the loop: times 2 pi, the volume the loop sweeps about
// the X axis (Pappus); positive for a counter-clockwise loop.
double HalfProfileSweptVolumeFactor(const std::vector<HalfProfileSegment>& loop);
