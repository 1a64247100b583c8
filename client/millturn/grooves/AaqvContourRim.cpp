/*
 * Finds the outermost point of an end arc for each of four groove orientations. The public
 * routines fix a side and hand over to RimPoint, which reads the arc, tries the point straight out
 * from its centre and, failing that, measures a temporary sheet built on the arc. The turning axis
 * is X, so OD and ID compare distances from that axis while RF and LF compare x.
 * CheckContourRimApex stands apart: it works on rim radii found earlier and stores its answer in
 * the feature.
 */
#include "millturn/grooves/AaqvContourRim.h"

#include <cmath>
#include <cstring>

#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTolerance.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/AaqvProfilePlane.h"
#include "modelutil/TopologyAccessors.h"

namespace {

using aaqv::kFineTolerance;
using aaqv::OnTurningAxis;

// The order matters: SheetExtreme uses the value as a row index into its table of directions.
enum class Side { OD, ID, RF, LF };

// The distance from the X axis, so y 3 and z 4 give 5.
double RadiusAboutAxis(const QVPosition& p) { return std::hypot(p.y(), p.z()); }

// The arc's kernel edge, curve ends and circle; 0 where the edge is no circle or a query fails.
struct RimArc {
    QVEdge edge;
    QVCurve curve;
    QVPosition S, E, K;
    QVVector N;
    double R = 0.0;
};

int ReadRimArc(const AaqvEdge* entity, Side side, RimArc& arc) {
    if (!entity) return 0;
    arc.edge = entity->coEdge.IsNull() ? QVEdge() : entity->coEdge.GetEdge();
    if (arc.edge.IsNull()) return 0;
    arc.curve = GetCurveOfEdge(arc.edge);
    if (GetEdgeEndPoints(arc.edge, &arc.S, &arc.E) != 2) return 0;
    // The entity's stored kind must say circle as well; other curves end here before any circle is
    // asked for.
    if (entity->curveType != 1) return 0;
    if (!arc.curve.IsNull() && arc.curve.GetCircleParams(arc.K, arc.N, arc.R)) return 1;
    // Only the outside-diameter routine falls back on the edge's own circle.
    if (side == Side::OD && arc.edge.GetCircleParams(arc.K, arc.N, arc.R)) return 1;
    return 0;
}

// Whether a candidate point beats the best so far in the side's direction.
bool BeatsRim(Side side, const QVPosition& K, const QVPosition& p, bool haveBest, double best) {
    // RF and LF measure along X from the centre's foot on the axis.
    const QVPosition Kx = OnTurningAxis(K);
    switch (side) {
        // Best starts at 0, so a point on the axis itself does not qualify.
        case Side::OD: return RadiusAboutAxis(p) > best + kFineTolerance;
        // The smallest radius wins here, so the starting 0 cannot serve as a bound and the first
        // point is taken through haveBest.
        case Side::ID: return !haveBest || RadiusAboutAxis(p) < best - kFineTolerance;
        case Side::RF:
        case Side::LF: {
            // The x part of the direction from centre to point, positive on the side the groove
            // opens to; it drops the crossing on the arc's far side.
            const double outward = side == Side::RF ? normalise(p - K).x() : -normalise(p - K).x();
            return outward > kFineTolerance && std::fabs(p.x() - Kx.x()) > best + kFineTolerance;
        }
    }
    return false;
}

// Must give the same quantity that BeatsRim compares with best for the side.
double RimMeasure(Side side, const QVPosition& K, const QVPosition& p) {
    if (side == Side::OD || side == Side::ID) return RadiusAboutAxis(p);
    return std::fabs(p.x() - K.x());
}

// Whether the candidate lies at least as far out as an end point of the arc.
bool AsFarAs(Side side, const QVPosition& P, const QVPosition& end) {
    switch (side) {
        case Side::OD: {
            // Equal radii within the tolerance count as far enough: a point at radius 50 passes
            // against an end at 48 or 50 and fails against one at 51.
            const double d = RadiusAboutAxis(P) - RadiusAboutAxis(end);
            return d > kFineTolerance || std::fabs(d) < kFineTolerance;
        }
        case Side::ID: {
            const double d = RadiusAboutAxis(end) - RadiusAboutAxis(P);
            return d > kFineTolerance || std::fabs(d) < kFineTolerance;
        }
        case Side::RF:
        case Side::LF: {
            // Both points are dropped onto the axis first, so that the difference in x alone
            // decides. A point at x 10 against an end at x 8 gives +1, which passes for RF and
            // fails for LF.
            const QVUnitVector u = normalise(OnTurningAxis(P) - OnTurningAxis(end));
            // No direction remains when both have the same x, and the point is then as far out as
            // the end.
            if (u == QVNullVector) return true;
            return (side == Side::RF ? u.x() : -u.x()) > kFineTolerance;
        }
    }
    return false;
}

// The point straight out from the centre, when it lies on the arc; 0 when the line cannot be made
// or meets nothing, -1 when no point qualified, 1 with P.
int RadialCandidate(Side side, const RimArc& arc, QVPosition& P) {
    const QVPosition Kx = OnTurningAxis(arc.K);
    // The centre's distance from the axis scales the radial line: a centre at y 20 gives a line
    // from y 0 to y 60. The axial line is scaled by the arc's radius instead and reaches three
    // radii to each side of the centre.
    const double l = (arc.K - Kx).len();
    // Radially through the centre's foot (OD, ID) or axially through the centre (RF, LF).
    const QVVector radial = 3.0 * l * QVVector(0, 1, 0), axial = 3.0 * arc.R * QVVector(1, 0, 0);
    QVPosition from, to;
    switch (side) {
        case Side::OD: from = Kx, to = Kx + radial; break;
        case Side::ID: from = Kx + radial, to = Kx; break;
        case Side::RF: from = arc.K - axial, to = arc.K + axial; break;
        case Side::LF: from = arc.K + axial, to = arc.K - axial; break;
    }
    QVModelOps ops;
    QVCurve line = ops.CreateLine(from, to);
    if (line.IsNull()) return 0;
    int count = 0;
    QVPosition* points = nullptr;
    const int met = QVGeomUtil().CurveCurveXn(line, arc.curve, count, points);
    // The line is a temporary kernel curve and is deleted before the result is looked at, so that
    // the early return leaves none behind.
    line.DeleteCurve();
    if (!met) return 0;
    bool have = false;
    double best = 0.0;
    for (int i = 0; i < count; ++i) {
        // The intersection is made with the arc's curve, which can reach past the edge, hence the
        // test on the edge. With the centre at y 20 and radius 5 the line meets the full circle at
        // radii 15 and 25; OD keeps 25 and ID 15, where these lie on the edge.
        if (!arc.edge.IsOnEdge(points[i]) || !BeatsRim(side, arc.K, points[i], have, best)) continue;
        P = points[i];
        best = RimMeasure(side, arc.K, P);
        have = true;
    }
    delete[] points;
    return have ? 1 : -1;
}

// The extreme point of the region between the arc and a closing line beyond or below it.
int SheetExtreme(Side side, const RimArc& arc, QVPosition& out) {
    const QVPosition& S = arc.S;
    const QVPosition& E = arc.E;
    QVPosition Q0, Q3;
    switch (side) {
        // Closing the region along the axis leaves the arc as its farthest part in +Y.
        case Side::OD: Q0 = OnTurningAxis(S), Q3 = OnTurningAxis(E); break;
        case Side::ID: {
            // The end with the larger radius; E when both are equal.
            const QVPosition& high = RadiusAboutAxis(S) > RadiusAboutAxis(E) + kFineTolerance ? S : E;
            // The closing line lies well above both ends, so that the lowest point of the region
            // belongs to the arc. Ends at y 10 and 12 with z 0 put it at y 12 + 60 = 72.
            const QVPosition T = high + 5.0 * RadiusAboutAxis(high) * QVVector(0, 1, 0);
            Q0 = QVPosition(S.x(), T.y(), T.z());
            Q3 = QVPosition(E.x(), T.y(), T.z());
            break;
        }
        case Side::RF:
        case Side::LF: {
            const double d = std::fabs(S.x() - E.x());
            const double toward = normalise(OnTurningAxis(E) - OnTurningAxis(S)).x();
            // Whether E lies farther in the opening direction than S; the closing line is then
            // measured from S, otherwise from E.
            const bool eFarther = side == Side::RF ? toward > kFineTolerance : -toward > kFineTolerance;
            const QVPosition base = eFarther ? S : OnTurningAxis(E);
            const double sign = side == Side::RF ? -1.0 : 1.0;
            // The closing line stands behind the arc, away from the opening, by five times the
            // ends' distance in x. For RF with S at x 10 and E at x 14 it stands at 10 - 20 = -10.
            // T gives its x alone to the corners, so it makes no difference that one base lies on
            // the axis.
            const QVPosition T = base + sign * 5.0 * d * QVVector(1, 0, 0);
            Q0 = QVPosition(T.x(), S.y(), S.z());
            Q3 = QVPosition(T.x(), E.y(), E.z());
            break;
        }
    }
    const QVPosition points[4] = {Q0, S, E, Q3};
    // Entry 1 is the side from S to E, the arc; its radius and centre stand at the same index
    // below. The other three sides are straight.
    const int kinds[4] = {0, 1, 0, 0};
    const double radii[4] = {0.0, arc.R, 0.0, 0.0};
    const QVPosition centres[4] = {QVPosition(), arc.K, QVPosition(), QVPosition()};
    QVModelOps ops;
    QVBody sheet = ops.MakeSheetFromProfile(4, points, normalise(arc.N), kinds, radii, centres);
    if (sheet.IsNull()) return 0;
    const QVFace face = sheet.GetFirstFace();
    int found = 0;
    if (!face.IsNull()) {
        // One row for each Side, in the order of the enum; the first vector of a row is the
        // direction in which the groove opens.
        static const QVVector directions[4][3] = {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
                                                  {{0, -1, 0}, {0, 0, -1}, {-1, 0, 0}},
                                                  {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                                  {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
        const QVVector* d = directions[static_cast<int>(side)];
        QVPosition extreme;
        found = FindFaceExtremePos(face, d[0], d[1], d[2], extreme);
        if (found) out = extreme;
    }
    // The sheet exists just for this measurement and is deleted whether or not a point was found.
    sheet.DeleteBody();
    return found;
}

int RimPoint(Side side, const AaqvEdge* entity, QVPosition& out) {
    RimArc arc;
    if (!ReadRimArc(entity, side, arc)) return 0;
    QVPosition P;
    const int candidate = RadialCandidate(side, arc, P);
    // A 0 gives up altogether, while -1 still goes on to the sheet.
    if (candidate == 0) return 0;
    // The comparison with the ends rejects a crossing on the near side of the circle. For OD with
    // centre y 20 and radius 5, an edge that holds just the crossing at radius 15 offers that
    // point although its ends lie higher, and the sheet then decides.
    if (candidate == 1 && AsFarAs(side, P, arc.S) && AsFarAs(side, P, arc.E)) {
        out = P;
        return 1;
    }
    return SheetExtreme(side, arc, out);
}

}  // namespace

int GetContourRimPointOD(const AaqvFeature*, const AaqvEdge* edge, QVPosition& out) {
    return RimPoint(Side::OD, edge, out);
}

int GetContourRimPointID(const AaqvFeature*, const AaqvEdge* edge, QVPosition& out) {
    return RimPoint(Side::ID, edge, out);
}

int GetContourRimPointRF(const AaqvFeature*, const AaqvEdge* edge, QVPosition& out) {
    return RimPoint(Side::RF, edge, out);
}

int GetContourRimPointLF(const AaqvFeature*, const AaqvEdge* edge, QVPosition& out) {
    return RimPoint(Side::LF, edge, out);
}


// Names are compared exactly; a null feature or a feature without a name is also handled as LF.
int GetContourRimPoint(const AaqvFeature* feature, const AaqvEdge* edge, QVPosition& out) {
    const char* name = feature ? feature->GetName() : nullptr;
    if (name && std::strcmp(name, "OD Contour Groove") == 0) return GetContourRimPointOD(feature, edge, out);
    if (name && std::strcmp(name, "ID Contour Groove") == 0) return GetContourRimPointID(feature, edge, out);
    if (name && std::strcmp(name, "RF Contour Groove") == 0) return GetContourRimPointRF(feature, edge, out);
    return GetContourRimPointLF(feature, edge, out);
}

namespace {

// Whether r lies above (sign 1) or below (sign -1) the y of both vertices of the edge by more than eps.
bool BeyondBothEnds(const AaqvEdge* edge, double r, int sign) {
    // The casts rely on CheckContourRimApex having tested that both neighbours exist and are
    // vertices.
    const auto* a = static_cast<const AaqvVertex*>(edge->prev);
    const auto* b = static_cast<const AaqvVertex*>(edge->next);
    // The sign turns the comparison round: with vertices at y 22 and 24, radius 25 passes for sign
    // 1 and radius 20 for sign -1.
    return sign * (r - a->GetPosition().y()) > kFineTolerance && sign * (r - b->GetPosition().y()) > kFineTolerance;
}

}  // namespace

int CheckContourRimApex(AaqvFeature* feature, const AaqvEdge* last, const AaqvEdge* first, double rLast,
                        double rFirst) {
    if (!feature) return 0;
    // Cleared before the other tests, so that an early return leaves no result of an earlier call
    // in the feature.
    feature->SetRimOnArcApex(0);
    if (!last || !first || !last->prev || !last->next || !first->prev || !first->next) return 0;
    if (!last->prev->IsKind(2) || !last->next->IsKind(2) || !first->prev->IsKind(2) || !first->next->IsKind(2))
        return 0;
    const char* name = feature->GetName();
    int sign = 0;
    if (name && std::strcmp(name, "OD Contour Groove") == 0) sign = 1;
    if (name && std::strcmp(name, "ID Contour Groove") == 0) sign = -1;
    // The sign is still 0 for names other than the two above, and the flag then stays 0.
    if (sign != 0 && (BeyondBothEnds(first, rFirst, sign) || BeyondBothEnds(last, rLast, sign)))
        feature->SetRimOnArcApex(1);
    return feature->GetRimOnArcApex();
}
