// Whether two boundary polylines of a face stand across the face's material from each other in
// its parameter plane, each on the material side of the other with overlapping extents, and the
// crossing test of two segments that is the last resort of that test.
#pragma once

#include "modelutil/paramplane/ParamSpace.h"

// 1 when a segment of the candidate k and a segment of the query q face each other or cross. n is
// the face's axis of the parameter plane; overlap (when given) receives 1 when some pair of
// segments had overlapping extents.
int UVPolylinesFace(const UVPolyline& k, const UVPolyline& q, const QVVector& n, int* overlap);
int SegmentsCrossUV(const QVPosition& p1, const QVPosition& p2, const QVPosition& p3, const QVPosition& p4);
