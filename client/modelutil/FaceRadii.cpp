/*
 * Measures faces that turn about an axis by taking points of the face or its surface and their
 * distances to their projections on that axis. Every public function begins, directly or through
 * SampledRange, with LookUp, which fills a local Axis; a failing status is returned as it is, and
 * a wrong kind gives value 0 with the outputs untouched. End pairs come from extreme positions or
 * from the closest points to probes placed off the face. Ranges come from sampling the parameter
 * box or, for cones and spheres, from their end functions.
 */
#include "modelutil/FaceRadii.h"

#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MILSurface.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/FaceSurfaceParams.h"

namespace {

// Radii below this become exactly 0, so a cone's apex or a sphere's pole is not reported as a tiny
// circle.
constexpr double kSnap = 1e-6;
// Just under kSnap, at 9.9e-7: a radius of 9.95e-7 becomes 0 at a cone's end but is kept at a
// revolved end.
constexpr double kRevolvedSnap = 1e-6 - 1e-8;
// Used both as the least direction component ExtremeEnds will divide by and as the difference
// beyond which one radius counts as larger than another.
constexpr double kMargin = 1e-8;
// The most samples taken in one parameter direction: a huge count from a caller would keep the
// sampling running for ages.
constexpr int kMaxSamples = 256;

// The outcome of one kind query. The meaning of first and second depends on kind: a torus has its
// major and minor radius there, a sphere its radius in first. For a sphere the direction is
// replaced by the caller's before use.
struct Axis {
    int kind = MIL_SURFACE_UNKNOWN;
    QVPosition point;
    QVUnitVector direction;
    double first = 0.0, second = 0.0;
};

// mode 0: the plain kind query; 1: the plain query, then the extended one for a free-form face;
// 2: the extended query only.
MILResult<int> LookUp(const MILFace& face, int mode, Axis& axis) {
    int approximated = 0;
    MILResult<int> r(0);
    if (mode != 2) {
        r = GetFaceSurfaceParams(face, axis.kind, approximated, axis.point, axis.direction, axis.first, axis.second);
        if (r.GetStatus() != MIL_OK) return r;
        // In mode 1 only MIL_SURFACE_OTHER goes on to the extended query. A definite kind, even
        // one the caller does not want, is returned here and turned down by the caller's own kind
        // test.
        if (mode == 0 || axis.kind != MIL_SURFACE_OTHER) return r;
    }
    return GetFaceSurfaceParamsEx(face, axis.kind, approximated, axis.point, axis.direction, axis.first,
                                  axis.second);
}

double Snap(double r, double limit) { return std::fabs(r) < limit ? 0.0 : r; }

QVPosition OnAxis(const QVPosition& p, const Axis& axis) { return p.project(axis.point, axis.direction); }

// Asks the face, whereas SurfaceClosest asks the surface under it; the end probes need points that
// belong to the face itself.
QVPosition Closest(const MILFace& face, const QVPosition& p) { return face.GetClosestPointOn(p).Value(); }

// The end pair from the face's extreme positions along the axis.
void ExtremeEnds(const MILFace& face, const Axis& axis, QVPosition& a1, QVPosition& a2, double& r1, double& r2) {
    // Builds w perpendicular to the axis by solving d.w = 0 for one component and leaving the
    // others at 1. With d = (0.6, 0, 0.8), x becomes -0.8 / 0.6 = -1.333, and 0.6 * -1.333 + 0.8 *
    // 1 = 0. With d = (0, 0, 1), only the z test passes and w = (1, 1, 0).
    const QVVector d(axis.direction.x(), axis.direction.y(), axis.direction.z());
    QVVector w(1.0, 1.0, 1.0);
    if (std::fabs(d.x()) >= kMargin) {
        w.set_x((-d.y() - d.z()) / d.x());
    } else if (std::fabs(d.y()) >= kMargin) {
        w.set_y((-d.x() - d.z()) / d.y());
    } else if (std::fabs(d.z()) >= kMargin) {
        w.set_z((-d.x() - d.y()) / d.z());
    }
    const QVVector v = d * w;
    QVPosition e1, e2;
    GetFaceExtremePos(face, d, w, v, e1);
    // All three directions are reversed for the other end. The first pair thus belongs to the end
    // towards the axis direction, an order the callers pass on unchanged.
    GetFaceExtremePos(face, -d, -w, -v, e2);
    a1 = OnAxis(e1, axis);
    a2 = OnAxis(e2, axis);
    r1 = Snap(e1.distance(a1), kSnap);
    r2 = Snap(e2.distance(a2), kSnap);
}

// The axis point and radius of the face's closest point to a probe.
void ProbeEnd(const MILFace& face, const Axis& axis, const QVPosition& probe, QVPosition& a, double& r) {
    // The radius is left unsnapped here; the sphere and revolved callers snap it themselves, and
    // the torus caller keeps it as measured.
    const QVPosition c = Closest(face, probe);
    a = OnAxis(c, axis);
    r = c.distance(a);
}

// The unit radial direction from the axis towards a point inside the face.
QVUnitVector RadialDirection(const MILFace& face, const Axis& axis) {
    // A point inside the face makes the direction lead to where a partial face, such as a quarter
    // cylinder, has material.
    const QVPosition inside = GetPointInsideFace(face).Value();
    return normalise(inside - OnAxis(inside, axis));
}

QVPosition SurfaceClosest(const MILFace& face, const QVPosition& p) {
    QVPosition c = p;
    face.GetSurface().GetClosestPoint(p, c);
    return c;
}

void Update(const QVPosition& p, double h, QVPosition& smallestAt, double& smallest, QVPosition& largestAt,
            double& largest) {
    // A new largest must win by more than kMargin, so among near-equal samples the first keeps its
    // place: 5.000000005 does not displace 5.
    if (h > largest + kMargin) {
        largest = h;
        largestAt = p;
    } else if (h < smallest + kMargin) {
        smallest = h;
        smallestAt = p;
    }
}

}  // namespace

MILResult<int> GetConicalFaceEndRadii(const MILFace& face, QVPosition& a1, QVPosition& a2, double& r1, double& r2) {
    Axis axis;
    // Mode 1 also lets in a free-form face that the extended query recognises as a cone.
    const MILResult<int> r = LookUp(face, 1, axis);
    if (r.GetStatus() != MIL_OK) return r;
    if (axis.kind != MIL_SURFACE_CONE) return MILResult<int>(0);
    ExtremeEnds(face, axis, a1, a2, r1, r2);
    return MILResult<int>(1);
}

MILResult<int> GetToroidalFaceExtremeRadii(const MILFace& face, QVPosition& a1, QVPosition& a2, double& r1,
                                           double& r2) {
    Axis axis;
    const MILResult<int> r = LookUp(face, 1, axis);
    if (r.GetStatus() != MIL_OK) return r;
    if (axis.kind != MIL_SURFACE_TORUS) return MILResult<int>(0);
    ExtremeEnds(face, axis, a1, a2, r1, r2);
    return MILResult<int>(1);
}

MILResult<int> GetToroidalFaceEndRadii(const MILFace& face, QVPosition& a1, QVPosition& a2, double& r1, double& r2) {
    Axis axis;
    const MILResult<int> r = LookUp(face, 1, axis);
    if (r.GetStatus() != MIL_OK) return r;
    if (axis.kind != MIL_SURFACE_TORUS) return MILResult<int>(0);
    // The probes stand above and below the tube's centre circle on the side where the face lies.
    // With radii 10 and 2 they are 10 from the axis and 4 up or down, so on a full torus the
    // closest points are the tube's top and bottom, both of radius 10.
    const double h = 2.0 * axis.second;
    const QVPosition c = Closest(face, axis.point);
    const QVUnitVector e = normalise(c - OnAxis(c, axis));
    ProbeEnd(face, axis, axis.point + h * axis.direction + axis.first * e, a1, r1);
    ProbeEnd(face, axis, axis.point - h * axis.direction + axis.first * e, a2, r2);
    return MILResult<int>(1);
}

MILResult<int> GetSphericalFaceEndRadii(const MILFace& face, const QVVector& direction, QVPosition& a1, QVPosition& a2,
                                        double& r1, double& r2) {
    Axis axis;
    const MILResult<int> r = LookUp(face, 0, axis);
    if (r.GetStatus() != MIL_OK) return r;
    if (axis.kind != MIL_SURFACE_SPHERE) return MILResult<int>(0);
    // A sphere has no axis of its own, so the caller's direction decides which ends are measured.
    axis.direction = normalise(direction);
    const double radius = axis.first;
    // Probes at twice the radius lie outside the sphere: with radius 5 they are 10 from the
    // centre. If the face contains the pole, the closest point is the pole and the radius snaps to
    // 0; otherwise it is the face point nearest that pole.
    ProbeEnd(face, axis, axis.point + 2.0 * radius * axis.direction, a1, r1);
    ProbeEnd(face, axis, axis.point - 2.0 * radius * axis.direction, a2, r2);
    r1 = Snap(r1, kSnap);
    r2 = Snap(r2, kSnap);
    return MILResult<int>(1);
}

MILResult<int> GetRevolvedFaceEndRadii(const MILFace& face, QVPosition& a1, QVPosition& a2, double& r1, double& r2) {
    Axis axis;
    // Mode 2 goes straight to the extended query, which obtains the axis through
    // GetRevolutionParams.
    const MILResult<int> r = LookUp(face, 2, axis);
    if (r.GetStatus() != MIL_OK) return r;
    if (axis.kind != MIL_SURFACE_REVOLUTION) return MILResult<int>(0);
    const QVBox box = face.GetBox().Value();
    const double diagonal = (box.high() - box.low()).len();
    // The axis point may be far from the face along the axis, so it is first moved level with a
    // point of the face. Two box diagonals from there then reach past either end: a diagonal of 3
    // puts the probes 6 away.
    axis.point = OnAxis(Closest(face, axis.point), axis);
    ProbeEnd(face, axis, axis.point + 2.0 * diagonal * axis.direction, a1, r1);
    ProbeEnd(face, axis, axis.point - 2.0 * diagonal * axis.direction, a2, r2);
    r1 = Snap(r1, kRevolvedSnap);
    r2 = Snap(r2, kRevolvedSnap);
    return MILResult<int>(1);
}

namespace {

MILResult<int> SampledRange(const MILFace& face, int kind, QVPosition& smallestAt, double& smallest,
                            QVPosition& largestAt, double& largest, int uCount, int vCount) {
    Axis axis;
    const MILResult<int> r = LookUp(face, kind == MIL_SURFACE_REVOLUTION ? 2 : 0, axis);
    if (r.GetStatus() != MIL_OK) return r;
    // Two samples per direction are the least possible, since the steps below divide by count - 1.
    if (axis.kind != kind || uCount <= 1 || vCount <= 1) return MILResult<int>(0);
    uCount = std::min(uCount, kMaxSamples);
    vCount = std::min(vCount, kMaxSamples);
    double box[4] = {0.0, 0.0, 0.0, 0.0};
    face.GetUVBounds(box);
    // The box holds u low, u high, v low, v high, and both limits are sampled: u from 0 to 1 with
    // 5 samples gives steps of 0.25 and ends at 1.
    const double du = (box[1] - box[0]) / (uCount - 1);
    const double dv = (box[3] - box[2]) / (vCount - 1);
    const MILSurface surface = face.GetSurface();
    auto sample = [&](double u, double v) {
        QVPosition p;
        QVUnitVector n;
        surface.Evaluate(u, v, p, n);
        Update(p, p.distance(OnAxis(p, axis)), smallestAt, smallest, largestAt, largest);
    };
    // On a revolved surface the radius changes along the profile only. One line through the middle
    // in each direction covers it whichever parameter follows the profile, with at most 512
    // evaluations against 65536 for the full grid.
    if (kind == MIL_SURFACE_REVOLUTION) {
        const double vm = 0.5 * (box[2] + box[3]);
        const double um = 0.5 * (box[0] + box[1]);
        for (int i = 0; i < uCount; ++i) sample(box[0] + i * du, vm);
        for (int j = 0; j < vCount; ++j) sample(um, box[2] + j * dv);
    } else {
        for (int i = 0; i < uCount; ++i) {
            for (int j = 0; j < vCount; ++j) sample(box[0] + i * du, box[2] + j * dv);
        }
    }
    return MILResult<int>(1);
}

}  // namespace

MILResult<int> GetRevolvedFaceRadiusRange(const MILFace& face, QVPosition& smallestAt, double& smallest,
                                          QVPosition& largestAt, double& largest, int uCount, int vCount) {
    return SampledRange(face, MIL_SURFACE_REVOLUTION, smallestAt, smallest, largestAt, largest, uCount, vCount);
}

MILResult<int> GetToroidalFaceRadiusRange(const MILFace& face, QVPosition& smallestAt, double& smallest,
                                          QVPosition& largestAt, double& largest, int uCount, int vCount) {
    return SampledRange(face, MIL_SURFACE_TORUS, smallestAt, smallest, largestAt, largest, uCount, vCount);
}

MILResult<int> GetConicalFaceRadiusRange(const MILFace& face, QVPosition& smallestAt, double& smallest,
                                         QVPosition& largestAt, double& largest) {
    Axis axis;
    const MILResult<int> r = LookUp(face, 0, axis);
    if (r.GetStatus() != MIL_OK) return r;
    if (axis.kind != MIL_SURFACE_CONE) return MILResult<int>(0);
    QVPosition a1, a2;
    double r1 = 0.0, r2 = 0.0;
    GetConicalFaceEndRadii(face, a1, a2, r1, r2);
    // The ends arrive in axis order and are put in order of size: radii 2 and 5 are swapped, so
    // largest is 5. On a cylinder they are equal within kMargin and stay as they are.
    if (r2 > r1 + kMargin) {
        std::swap(a1, a2);
        std::swap(r1, r2);
    }
    const QVUnitVector e = RadialDirection(face, axis);
    largest = r1;
    smallest = r2;
    // Both points are set off from the axis in the same radial direction and then pulled onto the
    // surface, so they lie on one side of the cone.
    largestAt = SurfaceClosest(face, a1 + r1 * e);
    smallestAt = SurfaceClosest(face, a2 + r2 * e);
    return MILResult<int>(1);
}

MILResult<int> GetSphericalFaceRadiusRange(const MILFace& face, const QVVector& direction, QVPosition& smallestAt,
                                           double& smallest, QVPosition& largestAt, double& largest) {
    Axis axis;
    const MILResult<int> r = LookUp(face, 0, axis);
    if (r.GetStatus() != MIL_OK) return r;
    if (axis.kind != MIL_SURFACE_SPHERE) return MILResult<int>(0);
    axis.direction = normalise(direction);
    const QVUnitVector e = RadialDirection(face, axis);
    // The equator point counts only when it lies within the face's parameter box.
    const QVPosition candidate = axis.point + axis.first * e;
    const QVPosition onSphere = SurfaceClosest(face, candidate);
    // Starts as the centre, the axis point of the equator, and is replaced only if an end turns
    // out larger than the equator's contribution.
    QVPosition largestAxis = axis.point;
    largest = 0.0;
    if (candidate.distance(onSphere) <= QV_RESABS) {
        double uv[2] = {0.0, 0.0};
        double box[4] = {0.0, 0.0, 0.0, 0.0};
        face.GetUVBounds(box);
        // QV_RESABS widens the box on every side, so an equator point on the face's very border
        // still counts.
        if (face.GetSurface().GetParam(onSphere, uv).GetValue() == 1 && uv[0] > box[0] - QV_RESABS &&
            uv[0] < box[1] + QV_RESABS && uv[1] > box[2] - QV_RESABS && uv[1] < box[3] + QV_RESABS) {
            largest = axis.first;
        }
    }
    QVPosition a, b;
    double ra = 0.0, rb = 0.0;
    GetSphericalFaceEndRadii(face, axis.direction, a, b, ra, rb);
    QVPosition smallestAxis = a;
    smallest = ra;
    // Picks the smaller end; ends equal within kMargin give the first one.
    if (ra > rb + kMargin) {
        smallest = rb;
        smallestAxis = b;
    }
    // Without the equator largest is still 0 and the ends decide: a cap of a sphere of radius 5
    // with end radii 0 and 3 gives 0 and 3. For a hemisphere with ends 0 and 5 the equator has
    // already given 5, and the equal end does not replace it.
    if (ra > largest + kMargin) {
        largest = ra;
        largestAxis = a;
    }
    if (rb > largest + kMargin) {
        largest = rb;
        largestAxis = b;
    }
    smallestAt = SurfaceClosest(face, smallestAxis + smallest * e);
    largestAt = SurfaceClosest(face, largestAxis + largest * e);
    return MILResult<int>(1);
}
