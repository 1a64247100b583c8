// The half profile of a part's turned envelope about the X axis when the part's outline is not made
// of faces of revolution alone (gear teeth, hexagons, flats round the rim, a block about a hole).
//
// The axis is cut into slabs at every corner of a face of revolution and at both axial ends of
// every other face, so that within a slab each face spans it or stays out of it. In each slab the
// envelope reaches out to the largest radius of the part's faces there and in to the smallest (to
// the axis where the part holds the axis). A face of revolution whose segment lies outside (or
// inside) every other face of the slab gives the slab's outer (or inner) rim exactly; otherwise the
// rim is the bound, a line parallel to the axis. Bounds of faces that are not of revolution come
// from samples of the face with the refinement and margin of the kernel layer's radial measures,
// so that the envelope holds the part.
#pragma once

#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "turning/generator/HalfProfile.h"

// The half profile of the body (aligned so that the turn axis is the X axis) as one closed
// counter-clockwise loop; 0 when the slabs do not join into one region.
int BuildSlabHalfProfile(const QVBody& body, double tolerance, std::vector<HalfProfileSegment>& loop);

// The smallest and largest distance from the X axis of the segment's points whose x lies in
// [xa, xb]; 0 when none does.
int SegmentRadialRange(const HalfProfileSegment& segment, double xa, double xb, double& low, double& high);

