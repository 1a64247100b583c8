// Sampled extents of a face of any kind about an axis: the largest distance over the face, over
// the part alongside an axis segment, and a profile of the largest distance along the segment.
// The face's surface is sampled on a grid over its parameter box (optionally only inside the
// outer boundary drawn in parameter space) and the largest distance refined on smaller boxes.
//
// Every grid is walked by index (N + 1 samples per direction), so a parameter box of zero width
// or a degenerate direction cannot keep a walk running, and the refinement is bounded in depth.
#pragma once

#include "MIL/para/MDL/MILFace.h"
#include "geometry/QVInterval.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// Largest distance of the face from the axis (plus the refinement's tolerance) and the face's
// extent along z between its extremes along the direction. 0 for a null face or zero direction.
int GetMaxRadiusAboutAxis(const MILFace& face, const QVPosition& axisPoint, const QVVector& direction,
                          double& largest, QVInterval& extent);
// Only samples alongside the segment e1-e2 (and inside the outer boundary with usePolygon set).
// steps is raised to at least 32 and cut to at most 256. 1 when some sample lay alongside the
// segment; else 0 with largest untouched.
int GetMaxRadiusAboutSegment(const MILFace& face, const QVPosition& axisPoint, const QVVector& direction,
                             const QVPosition& e1, const QVPosition& e2, int usePolygon, int& steps, double& largest);
// The largest distance per bin along the segment and the axial position of the last sample in
// each bin (steps within 32 to 256 as above); 1 when every bin received a sample. 0 at once for a
// null face, a zero direction, missing arrays or fewer than 2 bins.
int GetRadiusProfileAlongSegment(const MILFace& face, const QVPosition& axisPoint, const QVVector& direction,
                                 const QVPosition& e1, const QVPosition& e2, int usePolygon, int steps, int bins,
                                 double* radii, double* positions);
// box: u low, u high, v low, v high; steps beyond 256 count as 256. Writes the largest distance of
// the refined boxes; tolerance becomes the deviation from flatness of the box where the refinement
// ended, when that is lower.
void RefineAxisDeviation(const MILFace& face, const double box[4], int steps, double& tolerance,
                         const QVPosition& axisPoint, const QVVector& direction, double& largest);
void RefineSegmentDeviation(const MILFace& face, const double box[4], int steps, double& tolerance,
                            const QVPosition& axisPoint, const QVVector& direction, const QVPosition& e1,
                            const QVPosition& e2, const double* us, const double* vs, int count, int usePolygon,
                            double& largest);
// The (u, v) polygon of the face's outer loops (10 points per curved edge, 1 per straight one,
// each loop closed by repeating the first point); arrays made with new[], freed by the caller;
// both null and count 0 when the face has no outer loop.
void GetOuterLoopUVPolygon(const MILFace& face, double*& us, double*& vs, int& count);
// Crossing-number test; a missing polygon or one of a single point counts as inside.
int IsInsideUVPolygon(double u, double v, const double* us, const double* vs, int count);
