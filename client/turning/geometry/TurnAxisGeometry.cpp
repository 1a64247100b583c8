/*
 * Judges directions and faces against a turning axis by dot products of unit vectors held to
 * QV_RESABS, and works on the first face of planar sheets. Both collinearity tests compare the
 * directions first and leave the points to AxesOnOneLine; both face side tests take a point from
 * FaceSamplePoint and read the sign of the normal there. Nothing is kept between calls.
 */
#include "turning/geometry/TurnAxisGeometry.h"

#include <cmath>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

namespace {

double Clamp(double d) { return d > 1.0 ? 1.0 : (d < -1.0 ? -1.0 : d); }

// The band lies on the cosine, not on the angle: for a small angle x the cosine falls short of 1
// by about x*x/2.
int InBandAroundOne(double d) { return d > 1.0 - QV_RESABS && d < 1.0 + QV_RESABS ? 1 : 0; }

int SamePoint(const QVPosition& a, const QVPosition& b) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) >= QV_RESABS) return 0;
    return 1;
}

int AxesOnOneLine(const QVUnitVector& d1, const QVPosition& p1, const QVPosition& p2) {
    // Coinciding points give no direction to normalise, and since the callers have already found
    // the axes parallel, a shared point settles it.
    if (SamePoint(p1, p2)) return 1;
    const QVUnitVector u = normalise(p2 - p1);
    return InBandAroundOne(std::fabs(Clamp(u % d1)));
}

// The signed angle from a of w (both in the radial plane whose normal is t).
double SignedAngle(const QVVector& a, const QVVector& w, const QVUnitVector& t) {
    double angle = 0.0;
    a.angle(w, angle);
    const QVUnitVector n = normalise(a * w);
    return n == t ? angle : -angle;
}

// A point of the face to judge its normal at: an interior point, or the middle of its first outer
// coedge when the interior point does not lie on the face.
QVPosition FaceSamplePoint(const QVFace& face) {
    const QVPosition inside = GetFaceInteriorPoint(face);
    const double distance = face.GetDistanceTo(inside);
    if (distance >= 0.0 && distance < QV_RESABS) return inside;
    QVTagList outer;
    GetFaceLoopEdges(face, &outer, nullptr);
    if (outer.GetCount() > 0) return QVCoEdge(outer[0]).GetMidPos();
    return inside;
}

}  // namespace

int AreAxesCollinear(const QVUnitVector& d1, const QVPosition& p1, const QVUnitVector& d2, const QVPosition& p2) {
    // The absolute value lets opposite directions pass. With d1 (0,0,1), d2 (0,0,-1), p1 the
    // origin and p2 (0,0,5) the result is 1; with p2 (3,0,5) the joining line has cosine 0.857 and
    // the result is 0.
    if (!InBandAroundOne(std::fabs(Clamp(d2 % d1)))) return 0;
    return AxesOnOneLine(d1, p1, p2);
}

int AreAxesCollinearSameSense(const QVUnitVector& d1, const QVPosition& p1, const QVUnitVector& d2,
                              const QVPosition& p2) {
    if (!InBandAroundOne(Clamp(d2 % d1))) return 0;
    return AxesOnOneLine(d1, p1, p2);
}

int CompareDirectionsAboutAxis(const double a[3], const double p[3], const double c[3], const double s1[3],
                               const double s2[3]) {
    const QVVector axis(a);
    const QVPosition point(p), centre(c);
    const QVPosition foot = point.project(centre, axis);
    const QVUnitVector r = normalise(point - foot);
    // t is the normal of the plane through the axis and the point, and it fixes the sign of the
    // angles. With axis (0,0,1), p (2,0,0) and c the origin, r is (1,0,0) and t is (0,1,0); s1
    // (1,0,0) then gets +90 degrees, s2 (0,0,1) gets 0, and the answer is 1.
    const QVUnitVector t = normalise(axis * r);
    double angles[2] = {0.0, 0.0};
    const double* vectors[2] = {s1, s2};
    for (int i = 0; i < 2; ++i) {
        const QVPosition moved = point + QVVector(vectors[i]);
        // Dropping the part along t keeps a circumferential component out of the comparison.
        const QVPosition projected = moved.project_on_plane(point, t);
        const QVUnitVector w = normalise(projected - point);
        angles[i] = SignedAngle(axis, w, t);
    }
    if (angles[0] > angles[1] + QV_RESABS) return 1;
    if (angles[0] < angles[1] - QV_RESABS) return 2;
    return 0;
}

int GetFaceNormalSide(const QVFace& face, const QVUnitVector& direction) {
    const QVPosition at = FaceSamplePoint(face);
    const double d = face.GetNormalAtPos(at) % normalise(direction);
    if (d > QV_RESABS) return 1;
    if (d < -QV_RESABS) return 2;
    return 0;
}

int GetFaceSideAboutAxis(const QVFace& face, const QVPosition& axisPoint, const QVUnitVector& axisDirection) {
    const QVPosition at = FaceSamplePoint(face);
    const QVPosition foot = at.project(axisPoint, axisDirection);
    const QVUnitVector radial = normalise(at - foot);
    if (radial == QVNullVector) return 0;
    const double d = face.GetNormalAtPos(at) % radial;
    if (d > QV_RESABS) return 1;
    if (d < -QV_RESABS) return 2;
    return 0;
}

void GetSheetProfileSegments(const QVBody& sheet, AQVList<QVProfileSegment*>& segments) {
    const QVFace face = sheet.GetFirstFace();
    if (face.GetTag() == 0) return;
    QVTagList outer;
    GetFaceLoopEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.GetCount(); ++i) {
        const QVCoEdge coedge(outer[i]);
        const int curve = GetCurveOfEdge(coedge.GetEdge()).GetTag();
        const QVPosition start = GetCoEdgeStartPos(coedge), end = GetCoEdgeEndPos(coedge);
        segments.Add(new QVProfileSegment(curve, start.get_coords(), end.get_coords(), 0));
    }
}

int SubtractRevolvedProfile(int, int outer, int inner, const QVUnitVector& axisDirection,
                            const QVPosition& axisPoint) {
    QVBody innerBody(inner), outerBody(outer);
    int stands = 0;
    const QVFace face = innerBody.GetFirstFace();
    const QVLoop loop = face.GetTag() ? GetFaceFirstLoop(face) : QVLoop();
    if (loop.GetTag() && outer) {
        QVBody revolved;
        const int check = 1;
        loop.RevolvePlanarLoop(revolved, axisPoint, axisDirection, 2.0 * 3.14159265358979, &check);
        if (revolved.GetTag()) {
            stands = outerBody.TrySubtract(revolved);
            if (!stands && revolved.GetTag()) revolved.DeleteBody();
        }
    }
    // This comes last because the loop revolved above belongs to this body. It runs on failure
    // too, so the caller must not use inner afterwards.
    if (innerBody.GetTag()) innerBody.DeleteBody();
    return stands;
}

QVPosition PositionFromArray(QVPosition& out, const double xyz[3]) {
    out = QVPosition(xyz[0], xyz[1], xyz[2]);
    return out;
}

void CopyPositionToArray(const QVPosition& p, double xyz[3]) {
    for (int i = 0; i < 3; ++i) xyz[i] = p[i];
}

bool CompareVector::operator()(const QVVector* a, const QVVector* b) const {
    if (!a || !b) return false;
    for (int i = 0; i < 3; ++i) {
        const double x = (*a)[i], y = (*b)[i];
        // The first coordinate that differs by more than 1e-10 decides: (1,5,0) and (1+1e-11,3,0)
        // tie in x, so the second orders first because 3 < 5.
        if (std::fabs(x - y) > 1e-10) return x < y;
    }
    return false;
}

void NoOpBodyHook(const QVBody&) {}
