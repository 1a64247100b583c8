/*
 * Measures polylines in the parameter plane, as sums of distances in u and v, or on the surface,
 * as sums of chords between evaluated points. Simplification runs from the loop map through the
 * co-edge maps down to single polylines, where a straight one collapses to its two ends and others
 * are thinned at their bends. Its tolerances are parameter-plane distances, compared squared
 * against OffLine.
 */
#include "modelutil/paramplane/UVPolylineMeasures.h"

#include <cmath>

#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

namespace {

double SegmentLength(const QVParPosition& a, const QVParPosition& b) {
    const double du = b.u() - a.u(), dv = b.v() - a.v();
    return std::sqrt(du * du + dv * dv);
}

QVPosition Eval(const QVSurface& surface, const QVParPosition& p) {
    QVPosition at;
    QVUnitVector normal;
    surface.Evaluate(p.u(), p.v(), at, normal);
    return at;
}

// Squared distance of p from the line through a along d.
double OffLine(const QVParPosition& p, const QVPosition& a, const QVVector& d) {
    const QVPosition q = LiftUV(p);
    const QVVector off = q - q.project(a, d);
    return off % off;
}

}  // namespace

double GetUVPolylineLength(const UVPolyline& polyline) {
    double length = 0.0;
    for (size_t i = 0; i + 1 < polyline.size(); ++i) length += SegmentLength(polyline[i], polyline[i + 1]);
    return length;
}

// Chords between neighbouring points are summed, so on a curved surface a sparse polyline measures
// shorter than the path it stands for.
double GetUVPolylineSpaceLength(const QVSurface& surface, const UVPolyline& polyline) {
    double length = 0.0;
    for (size_t i = 0; i + 1 < polyline.size(); ++i) {
        length += Eval(surface, polyline[i]).distance(Eval(surface, polyline[i + 1]));
    }
    return length;
}

double GetCoEdgeSpaceLength(const QVCoEdge& coedge, const LoopUVMap& map) {
    UVPolylineList polylines;
    GetCoEdgeUVPolylines(coedge, map, polylines);
    if (polylines.empty()) return 0.0;
    return GetUVPolylineSpaceLength(GetSurfaceOfFace(coedge.GetFace()), polylines.front());
}

void GetUVPolylinePointAtLength(const UVPolyline& polyline, const double& length, QVPosition& point,
                                QVUnitVector& direction) {
    double walked = 0.0;
    for (size_t i = 0; i + 1 < polyline.size(); ++i) {
        const QVPosition a = LiftUV(polyline[i]), b = LiftUV(polyline[i + 1]);
        walked += SegmentLength(polyline[i], polyline[i + 1]);
        // A length within QV_POS_EPS of a vertex snaps to that vertex and takes the direction of
        // the segment that ends there, not of the one that starts there.
        if (length - QV_POS_EPS < walked && walked < length + QV_POS_EPS) {
            direction = normalise(b - a);
            point = b;
            return;
        }
        if (walked > length - QV_POS_EPS) {
            direction = normalise(b - a);
            // walked already includes this segment, so the point is found by stepping back from b:
            // for length 5 on segments of 3 and 4, walked is 7 and the point lies 2 before b.
            point = b - (walked - length) * QVVector(direction);
            return;
        }
    }
}

// First-order estimate: the size of the u derivative at one point times the span, which is exact
// when that size is constant over the span.
double GetSpaceSpanAlongU(const QVSurface& surface, const QVParPosition& at, const QVInterval& span) {
    QVVector du, dv;
    QVPosition p;
    QVUnitVector normal;
    surface.EvaluateFirstDerivatives(at.u(), at.v(), du, dv, p, normal);
    return du.len() * span.length();
}

double GetSpaceSpanAlongV(const QVSurface& surface, const QVParPosition& at, const QVInterval& span) {
    QVVector du, dv;
    QVPosition p;
    QVUnitVector normal;
    surface.EvaluateFirstDerivatives(at.u(), at.v(), du, dv, p, normal);
    return dv.len() * span.length();
}

int IsUVPolylineStraight(const UVPolyline& polyline, double tolerance) {
    if (polyline.size() == 2) return 1;
    if (polyline.size() < 2) return 0;
    // Coincident ends give no chord direction to measure the inner points against, so a closed
    // polyline does not count as straight.
    if (AreParPositionsEqual(polyline.front(), polyline.back())) return 0;
    const QVPosition a = LiftUV(polyline.front());
    const QVVector d = LiftUV(polyline.back()) - a;
    for (size_t i = 1; i + 1 < polyline.size(); ++i) {
        if (OffLine(polyline[i], a, d) >= tolerance * tolerance) return 0;
    }
    return 1;
}

// Points are measured against the line through the anchor and the point after it, not against the
// chord to the end. For (0,0), (1,0), (2,0), (2,1) and tolerance 0.1 the last point is 1 off the
// line, so (2,0) is kept and becomes the new anchor. Closed polylines and those below three points
// come back unchanged.
UVPolyline ThinUVPolyline(const UVPolyline& polyline, double tolerance) {
    if (polyline.size() < 3 || AreParPositionsEqual(polyline.front(), polyline.back())) return polyline;
    UVPolyline thin;
    thin.push_back(polyline.front());
    QVPosition anchor = LiftUV(polyline[0]);
    QVVector d = LiftUV(polyline[1]) - anchor;
    size_t i = 2;
    while (i < polyline.size()) {
        if (OffLine(polyline[i], anchor, d) >= tolerance * tolerance) {
            thin.push_back(polyline[i - 1]);
            anchor = LiftUV(polyline[i - 1]);
            d = LiftUV(polyline[i]) - anchor;
        }
        ++i;
    }
    thin.push_back(polyline.back());
    return thin;
}

UVPolyline SimplifyUVPolyline(const UVPolyline& polyline, double tolerance) {
    // The straightness test gives 0 below two points, so front and back are not read here on an
    // empty polyline.
    if (IsUVPolylineStraight(polyline, tolerance)) return UVPolyline{polyline.front(), polyline.back()};
    return ThinUVPolyline(polyline, tolerance);
}

CoEdgeUVMap SimplifyCoEdgeUVMap(const CoEdgeUVMap& map, const double& tolerance) {
    CoEdgeUVMap out;
    for (const auto& entry : map) out.emplace_hint(out.end(), entry.first, SimplifyUVPolyline(entry.second, tolerance));
    return out;
}

LoopUVMap SimplifyLoopUVMap(const LoopUVMap& map, const double& tolerance) {
    // -1 is the value GetUVSimplificationTolerance returns literally for surface kind 0, so the
    // exact comparison holds.
    if (tolerance == -1.0) return map;
    LoopUVMap out;
    for (const auto& entry : map) out.emplace_hint(out.end(), entry.first, SimplifyCoEdgeUVMap(entry.second, tolerance));
    return out;
}

double GetUVSimplificationTolerance(const QVCoEdge& coedge, const LoopUVMap& map) {
    if (GetFaceSurfaceKind(coedge.GetFace()) == 0) return -1.0;
    UVPolylineList polylines;
    GetCoEdgeUVPolylines(coedge, map, polylines);
    // With no polyline the length is 0 and the lower bound below becomes the result.
    const double length = polylines.empty() ? 0.0 : GetUVPolylineLength(polylines.front()) / 10.0;
    return std::fmax(length, 10.0 * QV_RESABS);
}
