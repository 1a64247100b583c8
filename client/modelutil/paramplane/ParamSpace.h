// The vocabulary of a face's loops drawn in the (u, v) parameter plane of its surface: the
// polyline of one co-edge, the ordered map of a loop's co-edges to their polylines, and the small
// stateless comparisons, measures, moves and wraps of parameter positions, boxes and polylines.
//
// A parameter point (u, v) is lifted to the position (u, v, 0) wherever vector algebra applies.
#pragma once

#include <map>
#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "geometry/QVInterval.h"
#include "geometry/QVParBox.h"
#include "geometry/QVParPosition.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// The fixed tolerances of parameter-plane work: coincidence of positions and of parameter values.
inline constexpr double QV_POS_EPS = 1e-8;
inline constexpr double QV_PAR_EPS = 1e-11;

// The points of one co-edge in the order the co-edge runs, or the two ends of a gap segment.
typedef std::vector<QVParPosition> UVPolyline;

// Orders co-edge handles by kernel tag, as signed integers.
struct CoEdgeTagLess {
    bool operator()(const QVCoEdge& a, const QVCoEdge& b) const { return a.GetTag() < b.GetTag(); }
};

// One entry per co-edge of a loop; entries under the null co-edge are gap segments that bridge a
// jump at a collapsed side of the parameter box. Equal keys keep their insertion order.
typedef std::multimap<QVCoEdge, UVPolyline, CoEdgeTagLess> CoEdgeUVMap;

inline QVPosition LiftUV(const QVParPosition& p) { return QVPosition(p.u(), p.v(), 0.0); }
inline QVParPosition DropUV(const QVPosition& p) { return QVParPosition(p.x(), p.y()); }

// Positions and intervals.
int AreParPositionsEqual(const QVParPosition& a, const QVParPosition& b);
int IsValueInInterval(double x, const QVInterval& interval);
int IntervalHasExtent(const QVInterval& interval);
int ParBoxHasExtent(const QVParBox& box);
int IntervalLengthsEqual(const QVInterval& a, const QVInterval& b);
int IntervalNotShorter(const QVInterval& a, const QVInterval& b);
// The v (or u) of the straight line through a and b at u (or v); the value of a when the two
// positions share that coordinate.
double InterpolateVAtU(double u, const QVParPosition& a, const QVParPosition& b);
double InterpolateUAtV(double v, const QVParPosition& a, const QVParPosition& b);

// Boxes and polylines.
QVParBox GetFaceParBox(const QVFace& face);
QVParBox GetUVPolylineBox(const UVPolyline& polyline);
QVParBox GetCoEdgeUVMapBox(const CoEdgeUVMap& map);
int IsParBoxLarger(const QVParBox& a, const QVParBox& b);
UVPolyline OffsetUVPolyline(const UVPolyline& polyline, const QVParPosition& offset);
CoEdgeUVMap OffsetCoEdgeUVMap(const CoEdgeUVMap& map, const QVParPosition& offset);
UVPolyline WrapUVPolylineIntoBox(const UVPolyline& polyline, int periodicU, int periodicV, const QVParBox& box);
// The map wrapped point by point into the face box; failed 1 (and the input returned) when a
// polyline would be split across a period or the wrapped loop reaches a side of the box.
CoEdgeUVMap WrapCoEdgeUVMapIntoBox(const CoEdgeUVMap& map, int periodicU, int periodicV, const QVParBox& box,
                                   int& failed);

// Vectors, directions and boundary.
int IsVectorWithin(const QVVector& v, double bound);
// 1 when d applied at q heads back toward p.
int HeadsBackAlongSegment(const QVPosition& p, const QVPosition& q, const QVVector& d);
// (0, 0, 1) for a face of positive sense, else (0, 0, -1).
QVVector GetFaceParSpaceAxis(const QVFace& face);
// The co-edges of the face's outer loops that start or end at the surface point of p.
QVTagList GetCoEdgesAtParPosition(const QVFace& face, const QVParPosition& p);
