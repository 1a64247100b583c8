/*
 * Measures positions against the class-wide turn axis of AAQVMillTurn and tells whether a face is
 * turned about it. The foot of a position on the axis gives both its axial station and its radial
 * distance, and the sort comparators reduce coedges and faces to one position each before
 * comparing those values. The turned-face tests read an axis, normal or centre from the face and
 * compare it with the same class-wide axis, so that axis has to be set before any of this is used.
 */
#include "millturn/profile/TurnAxisRelations.h"

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVTolerance.h"
#include "millturn/profile/AAQVMillTurn.h"
#include "modelutil/FaceInsidePoints.h"

namespace {

int s_vertexAngleLimitOn = 0;
double s_vertexAngleLimit = 0.0;

}  // namespace

QVPosition TurnAxisFoot(const QVPosition& p) {
    return p.project(AAQVMillTurn::AxisPoint(), QVVector(AAQVMillTurn::AxisDirection()));
}

double TurnAxialStation(const QVPosition& p) {
    // Stations count from the foot of the world origin, so they do not depend on which point of
    // the axis AxisPoint returns.
    const QVPosition o = TurnAxisFoot(QVPosition());
    const QVPosition f = TurnAxisFoot(p);
    const double d = f.distance(o);
    // A distance has no sign, so the direction from one foot to the other supplies it. With the
    // axis along +Z through the origin, the position (4, 0, -3) has its foot at (0, 0, -3) and the
    // station -3.
    if (parallel(normalise(f - o), QVVector(AAQVMillTurn::AxisDirection())) == -1) return -d;
    return d;
}

double TurnRadialDistance(const QVPosition& p) { return p.distance(TurnAxisFoot(p)); }

int CompareAlongAxis(const QVPosition& a, const QVPosition& b) {
    return TurnAxialStation(a) < TurnAxialStation(b) + QV_RESABS ? 1 : -1;
}

int CompareRadialDistance(const QVPosition& a, const QVPosition& b) {
    return TurnRadialDistance(a) < TurnRadialDistance(b) + QV_RESABS ? 1 : -1;
}

int CompareCoEdgesAlongAxis(const int& a, const int& b) {
    return CompareAlongAxis(QVCoEdge(a).GetMidPos(), QVCoEdge(b).GetMidPos());
}

int CompareCoEdgesByRadius(const int& a, const int& b) {
    return CompareRadialDistance(QVCoEdge(a).GetMidPos(), QVCoEdge(b).GetMidPos());
}

// A face is ranked by a single point inside it, not by its extent along the axis.
int CompareFacesAlongAxis(const int& a, const int& b) {
    const QVPosition pa = GetPointInsideFace(QVFace(a)).GetValue();
    const QVPosition pb = GetPointInsideFace(QVFace(b)).GetValue();
    return CompareAlongAxis(pa, pb);
}

QVPosition FirstAlongAxis(const QVPosition& a, const QVPosition& b) {
    const QVVector axis(AAQVMillTurn::AxisDirection());
    const QVUnitVector ua = normalise(a - QVPosition());
    const QVUnitVector ub = normalise(b - QVPosition());
    const int aOpposite = parallel(QVVector(ua), axis) == -1;
    double dA = a.distance(QVPosition());
    double dB = b.distance(QVPosition());
    if (aOpposite) dA = -dA;
    if (parallel(QVVector(ub), axis) == -1) dB = -dB;
    // On the same side of the origin the signed distances decide, and a tie within QV_RESABS gives
    // b. With the axis along +Z, stations -3 and -5 give -3 < -5, which is false, so b is first.
    // On opposite sides, the point lying against the axis direction is first.
    if (parallel(QVVector(ua), QVVector(ub)) != -1) return dA < dB - QV_RESABS ? a : b;
    return aOpposite ? a : b;
}

// A null pointer leaves its value as it is, so the switch and the limit can be set separately.
void SetVertexAngleLimit(const int* on, const double* limit) {
    if (on) s_vertexAngleLimitOn = *on;
    if (limit) s_vertexAngleLimit = *limit;
}

int GetVertexAngleLimitOn() { return s_vertexAngleLimitOn; }
double GetVertexAngleLimit() { return s_vertexAngleLimit; }

// ---- Turned-face tests of the recognizer ------------------------------------------------------------

#include "MIL/para/MDL/MILFace.h"
#include "geometry/QVIntersect3D.h"
#include "millturn/profile/TurnedFaceTests.h"
#include "modelutil/TopologyAccessors.h"

int AAQVMillTurn::IsTurnedFace(const QVFace& face) const {
    const int kind = RecognizerSurfaceKind(face);
    switch (kind) {
    case 4:
        return IsTurnedFreeFormFace(face);
    case 1:
    case 3: {
        int k = 5;
        int approximated = 0;
        QVPosition point;
        QVUnitVector axis;
        double a = 0.0;
        double b = 0.0;
        GetFaceSurfaceData(face, k, approximated, point, axis, a, b);
        // Cylinders, cones and tori are turned when their own axis coincides with the turn axis
        // within QV_RESABS.
        return IdenticalAxis(s_axisPoint, s_axisDirection, point, axis, QV_RESABS) ? 1 : 0;
    }
    case 0: {
        const double m = QVVector(face.GetPlaneNormal()) % QVVector(s_axisDirection);
        // The product of the two unit vectors is close to 1 or -1 when the plane stands square to
        // the axis, whichever way the face looks. A plane parallel to the axis gives 0 and is not
        // turned.
        if ((1 - QV_RESABS < m && m < 1 + QV_RESABS) || (-1 - QV_RESABS < m && m < -1 + QV_RESABS)) return 1;
        return 0;
    }
    case 2: {
        QVPosition centre;
        double radius = 0.0;
        MILFace(face.GetTag()).GetSphereParams(centre, radius);
        // A sphere is turned when its centre lies on the axis, that is, when projecting the centre
        // onto the axis does not move it.
        return centre != centre.project(s_axisPoint, s_axisDirection) ? 0 : 1;
    }
    // A face of undetermined kind (5) ends here and counts as turned.
    default:
        return 1;
    }
}

int AAQVMillTurn::IsTurnedFreeFormFace(const QVFace& face) const {
    QVPosition point;
    QVUnitVector direction;
    GetTurnedFaceAxis(face, point, direction);
    return IdenticalAxis(s_axisPoint, s_axisDirection, point, direction, QV_RESABS) ? 1 : 0;
}
