// The edges of sheets lying in one plane, read in the plane's own coordinates, and how they meet:
// the steps that the edge counts of imprinted and united sheets (QVLeastImprintedEdges.cpp,
// QVUnitedEdges.cpp) and the projection across an axis share. Read in QVPlaneEdges.cpp; their
// meetings and distances in QVPlaneGeometry.cpp. Internal to the module.
#pragma once

#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "genmill/QVProjectionSteps.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

namespace genmill::projecting {

// A straight edge in the sheet's plane, in the plane's coordinates.
struct PlaneSegment {
    double ax = 0, ay = 0, bx = 0, by = 0;
    double dx = 0, dy = 0;  // unit direction from a to b
    double length = 0;
    double precision = 0;  // the edge's tolerance
};

constexpr double kTwoPi = 6.283185307179586476925286766559;

inline double Cross2(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// A B-curve's data as the kernel gives it: header, knots and vertices.
struct SplineData {
    std::vector<int> header;
    std::vector<double> knots, vertices;
    bool operator==(const SplineData&) const = default;
};

// Reads a B-curve's data; false when they cannot be read or hold no vertices.
bool ReadSplineData(const QVCurve& curve, SplineData& out);

// How a B-curve lying in the sheet's plane runs, as far as its data prove it: along a line, round
// a circle, or otherwise.
enum class BCurveShape { kOther, kLine, kCircle };

// Points of a B-curve's data closer than this to a line or a circle lie on it for the counts here:
// far below the least distance they tell apart (kSurelyOnePoint, 1e-8), and far above the rounding
// of the data.
constexpr double kOnShape = 1e-10;

// Whether the B-curve runs along a line or round a circle (in the plane across n, with the frame
// e1, e2 and the circle's centre and radius in the frame's coordinates), read from its data; a
// curve whose data cannot be read, or whose weights are not all positive, is kOther.
BCurveShape ReadBCurveShape(const QVCurve& curve, const QVPosition& origin, const QVVector& e1, const QVVector& e2,
                            const QVVector& n, double& cx, double& cy, double& radius);

// The straight edges of the body, in the frame (origin, e1, e2) of the plane across n: lines, and
// with `bcurves` B-curves that run along a line (ReadBCurveShape).
void CollectPlaneSegments(const QVBody& body, const QVPosition& origin, const QVVector& e1, const QVVector& e2,
                          const QVVector& n, bool bcurves, std::vector<PlaneSegment>& out);

// A circular edge in the sheet's plane, in the plane's coordinates: the arc runs anticlockwise from
// the angle `start` through `sweep` (2 pi for a closed circle).
struct PlaneArc {
    double cx = 0, cy = 0, radius = 0;
    double start = 0, sweep = 0;
    bool full = false;
    double length = 0;
    double sagitta = 0;  // how far the arc leaves its chord (the radius past a half circle)
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // its box
    double precision = 0;
};

// The angle brought into [0, 2 pi).
inline double Turn(double angle) {
    double a = std::fmod(angle, kTwoPi);
    if (a < 0.0) a += kTwoPi;
    return a >= kTwoPi ? 0.0 : a;
}

// How far along the arc (arc length from its start) the point of its circle at that angle lies.
inline double AlongArc(const PlaneArc& arc, double angle) { return arc.radius * Turn(angle - arc.start); }

// The circular edges of the body whose circles lie across the plane's normal, in the frame
// (origin, e1, e2) of the plane; with `bcurves` also B-curves that run round a circle.
void CollectPlaneArcs(const QVBody& body, const QVPosition& origin, const QVVector& e1, const QVVector& e2,
                      const QVVector& n, bool bcurves, std::vector<PlaneArc>& out);

// How a circle meets a line or another circle, given the margin beyond which the two are surely
// apart or surely cross: `points` transversal crossings (0 or 2), or `tangent` when they come
// within the margin of each other without crossing at a clear angle (then `tx`, `ty` is where they
// come closest).
struct CurveMeeting {
    int points = 0;
    double px[2] = {0, 0}, py[2] = {0, 0};
    bool tangent = false;
    double tx = 0, ty = 0;
};

// Curves crossing at an angle whose sine is below this are left alone, as for straight edges: an
// imprint may join them over a stretch instead of crossing them at a point.
constexpr double kLeastCrossingSine = 1e-2;

CurveMeeting MeetLineCircle(double ax, double ay, double dx, double dy, const PlaneArc& circle, double margin);
CurveMeeting MeetCircles(const PlaneArc& a, const PlaneArc& b, double margin);

// Whether each segment's ends lie on opposite sides of the other's line, farther than `by` from
// it: the two then cross at a point inside both, however small the angle between them.
bool SurelyCross(const PlaneSegment& s, const PlaneSegment& c, double by);

// The parameters (distances from their starts) where the two segments' lines cross; false when
// they are nearly parallel.
bool CrossingParameters(const PlaneSegment& s, const PlaneSegment& c, double& onS, double& onC);

// An elliptical or B-curve edge in the sheet's plane: its ends, its middle and a box that surely
// holds it, in the plane's coordinates.
struct PlaneCurve {
    int edge = 0;
    int kind = 0;
    int curve = 0;
    QVPosition start, end, middle;
    double sx = 0, sy = 0, ex = 0, ey = 0, mx = 0, my = 0;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    double precision = 0;
    bool closed = false;
    QVPosition centre;  // of an ellipse, with its radii along its axes
    double r1 = 0, r2 = 0;
    QVVector axis1, axis2;
};

// The elliptical and B-curve edges of the body (B-curves that run along a line or round a circle
// left to the segments and the arcs), with boxes that surely hold them.
void CollectPlaneCurves(const QVBody& body, const QVPosition& origin, const QVVector& e1, const QVVector& e2,
                        const QVVector& n, std::vector<PlaneCurve>& out);

// Distance from the point to the segment, in the plane's coordinates.
double SegmentDistance(const PlaneSegment& s, double x, double y);
// Distance from the point to the arc, in the plane's coordinates.
double ArcDistance(const PlaneArc& a, double x, double y);

// A frame of the plane with unit normal n: e1 square to n from the x axis (the y axis when n is near x),
// e2 = n x e1.
void PlaneFrame(const QVVector& n, QVVector& e1, QVVector& e2);

}  // namespace genmill::projecting
