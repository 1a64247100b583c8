/*
 * Classifies faces by surface kind and tests faces of revolution against an axis.
 * SimplifiedSurfaceType gates the work: the mixed-sense test and the split into end groups go on
 * only for types 3 and 6, and GetTurnedFaceAxis uses the type to pick the parameter query. The
 * mixed-sense test gathers points on the face, takes the sign of the normal against the radial
 * direction at each, and looks for both signs. The split ranks boundary mid points by their
 * station along the face's own axis.
 */
#include "millturn/profile/TurnedFaceTests.h"

#include <cmath>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"

int RecognizerSurfaceKind(const QVFace& face) {
    int kind = 5;
    int approximated = 0;
    GetFaceSurfaceKindAndApprox(face, kind, approximated);
    if (approximated) kind = GetFaceSurfaceKind(face);
    return kind;
}

int SimplifiedSurfaceType(const QVFace& face) {
    int type = 7;
    int fromCache = 0;
    if (face.IsNull()) return 7;
    if (!MILFace(face.GetTag()).GetSimplifiedSurfaceType(type, fromCache).IsOk()) return 7;
    return type;
}

// The outputs hold an axis only when the result is 1. Type 1 goes through the cone query, so the
// half-angle and radius values it also returns are dropped here.
int GetTurnedFaceAxis(const QVFace& face, QVPosition& point, QVUnitVector& direction) {
    const MILFace f(face.GetTag());
    double a = 0.0;
    double b = 0.0;
    switch (SimplifiedSurfaceType(face)) {
    case 1:
        return f.GetConeParams(point, a, b, direction).IsOk();
    case 3:
        return f.GetTorusParams(point, a, b, direction).IsOk();
    case 6:
        return GetRevolutionParams(f, direction, point).IsOk();
    default:
        return 0;
    }
}

namespace {

// The sense of the face normal at p against the direction from the axis to p: 1, -1, or 0 within
// 1e-8 (also on the axis).
int RadialSign(const QVFace& face, const QVPosition& p, const QVPosition& axisPoint, const QVUnitVector& axis) {
    const QVPosition foot = p.project(axisPoint, axis);
    const QVUnitVector radial = normalise(p - foot);
    // A unit vector has length 1, so a length below 0.5 means that p lies on the axis and has no
    // radial direction to compare with.
    if (radial.len() < 0.5) return 0;
    const double d = QVVector(face.GetNormalAtPos(p)) % QVVector(radial);
    if (d > 1e-8) return 1;
    if (d < -1e-8) return -1;
    return 0;
}

// 1 when the signs collected hold both senses.
int HoldsBothSigns(const QVFace& face, const QVPosition* points, int n, const QVPosition& axisPoint,
                   const QVUnitVector& axis) {
    int plus = 0;
    int minus = 0;
    for (int i = 0; i < n; ++i) {
        const int s = RadialSign(face, points[i], axisPoint, axis);
        if (s > 0) plus = 1;
        if (s < 0) minus = 1;
    }
    return plus && minus ? 1 : 0;
}

}  // namespace

int IsMixedRadialSenseFace(const QVFace& face, const QVPosition* axisPoint, const QVUnitVector* axisDirection) {
    const int type = SimplifiedSurfaceType(face);
    if (type != 3 && type != 6) return 0;
    QVTagList coedges;
    GetFaceAllLoopEdges(face, &coedges);
    if (axisPoint && axisDirection) {
        // Samples of the face's parameter box that lie on the face, with the boundary mid points.
        double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
        GetFaceUVBox(face, u0, u1, v0, v1);
        const QVSurface surface = GetSurfaceOfFace(face);
        const int steps = 8;
        // Room for the full grid of 9 by 9 = 81 points and 64 boundary mid points, 145 in all. The
        // grid can never overflow it, and the coedge loop below checks the limit itself.
        QVPosition points[(steps + 1) * (steps + 1) + 64];
        int n = 0;
        for (int i = 0; i <= steps; ++i)
            for (int j = 0; j <= steps; ++j) {
                QVPosition p;
                QVUnitVector normal;
                // The product is taken in double before the division, so no step is lost to
                // integer division: a range of 0 to 4 gives 1.5 at i = 3.
                const double u = u0 + (u1 - u0) * i / steps;
                const double v = v0 + (v1 - v0) * j / steps;
                if (!surface.Evaluate(u, v, p, normal)) continue;
                // The parameter box can reach beyond the trimmed face, and samples outside the
                // face must not add a sign.
                if (IsPointOnFace(face, p, 0) != 1) continue;
                points[n++] = p;
            }
        for (int i = 0; i < coedges.GetCount() && n < (steps + 1) * (steps + 1) + 64; ++i)
            points[n++] = QVCoEdge(coedges[i]).GetMidPos();
        return HoldsBothSigns(face, points, n, *axisPoint, *axisDirection);
    }
    QVPosition ownPoint;
    QVUnitVector ownAxis;
    if (!GetTurnedFaceAxis(face, ownPoint, ownAxis)) return 0;
    QVPosition points[64];
    int n = 0;
    // Here the boundary alone is sampled, and at most the first 64 coedges count.
    for (int i = 0; i < coedges.GetCount() && n < 64; ++i) points[n++] = QVCoEdge(coedges[i]).GetMidPos();
    return HoldsBothSigns(face, points, n, ownPoint, ownAxis);
}

int SplitFaceEndCoEdges(const QVFace& face, QVTagList& first, QVTagList& second) {
    const int type = SimplifiedSurfaceType(face);
    if (type != 3 && type != 6) return 0;
    QVPosition point;
    QVUnitVector axis;
    if (!GetTurnedFaceAxis(face, point, axis)) return 0;
    QVTagList outer;
    GetFaceLoopEdges(face, &outer, nullptr);
    const int n = outer.GetCount();
    if (n == 0) return 0;
    // The extremes start reversed so that the first mid point replaces both.
    double low = 1e300;
    double high = -1e300;
    for (int i = 0; i < n; ++i) {
        const double t = (QVCoEdge(outer[i]).GetMidPos() - point) % QVVector(axis);
        low = std::fmin(low, t);
        high = std::fmax(high, t);
    }
    for (int i = 0; i < n; ++i) {
        const double t = (QVCoEdge(outer[i]).GetMidPos() - point) % QVVector(axis);
        // With stations from 0 to 10, a mid point at 3 goes to the first group (3 <= 7) and one at
        // 8 to the second (8 > 2). A tie at 5 goes to the first group, as do all coedges when they
        // share one station.
        if (t - low <= high - t)
            first.PushUnique(outer[i]);
        else
            second.PushUnique(outer[i]);
    }
    return 1;
}
