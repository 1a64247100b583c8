#include "MIL/para/MDL/MILSurfaceFit.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "MIL/para/MDL/CSimGeomCache.h"
#include "MIL/para/MDL/SimGeomFit.h"
#include "geometry/QVIntersect3D.h"
#include "geometry/QVTolerance.h"

namespace {

constexpr double kRadiusLimit = 1000.0;

struct Sample {
    QVPosition position;
    QVUnitVector normal;
    double u = 0.0, v = 0.0;  // where the surface was evaluated
};

struct Box {
    double uLow = 0.0, uHigh = 0.0, vLow = 0.0, vHigh = 0.0;
    double u(double f) const { return uLow + f * (uHigh - uLow); }
    double v(double f) const { return vLow + f * (vHigh - vLow); }
    double uMid() const { return 0.5 * (uLow + uHigh); }
    double vMid() const { return 0.5 * (vLow + vHigh); }
};

// The sampling box of a test: the surface's own box, or the face's parameter bounds.
bool SampleBox(const MILFace& face, const MILSurface& surface, int useFaceBox, QVParBox& parBox, Box& box) {
    if (useFaceBox) {
        if (!GetFaceUVRange(face, parBox)) return false;
    } else {
        const MILResult<int> range = surface.GetUVRange(parBox);
        if (range.GetStatus() != MIL_OK || range.GetValue() == 0) return false;
    }
    box.uLow = parBox.u_range().low();
    box.uHigh = parBox.u_range().high();
    box.vLow = parBox.v_range().low();
    box.vHigh = parBox.v_range().high();
    return true;
}

bool Evaluate(const MILSurface& surface, double u, double v, Sample& sample) {
    sample.u = u;
    sample.v = v;
    return surface.Evaluate(u, v, sample.position, sample.normal).GetStatus() == MIL_OK;
}

// The principal curvatures at a sample, at the parameters it was evaluated at (finding them again
// from its position would cost a projection onto the surface); a failed query leaves k1 and k2 as
// they were.
void Curvatures(const MILSurface& surface, const Sample& sample, double& k1, double& k2) {
    QVVector d1, d2;
    double c1 = 0.0, c2 = 0.0;
    QVUnitVector n;
    const MILResult<int> r = surface.EvalAtPos(sample.u, sample.v, d1, c1, d2, c2, n);
    if (r.GetStatus() == MIL_OK && r.GetValue() == 1) {
        k1 = c1;
        k2 = c2;
    }
}

// The parameter of grid node k of 10 along a range (k = 0..9).
double GridParam(double low, double high, int k) { return low + k * (high - low) / 9.0; }

// Calls visit(u, v) for the nodes of the standard grid (first = 0, last = 9) or of the interior grid
// (first = 1, last = 8), v outer and u inner, until visit answers false.
template <class Visit>
bool ForGrid(const Box& box, int first, int last, Visit visit) {
    for (int j = first; j <= last; ++j)
        for (int i = first; i <= last; ++i)
            if (!visit(GridParam(box.uLow, box.uHigh, i), GridParam(box.vLow, box.vHigh, j))) return false;
    return true;
}

// The scattered sample parameters of the cone and torus tests, per parameter direction.
struct Scatter {
    double t[6];
    Scatter(double low, double high) {
        t[0] = low + (high - low) / 7.0;
        const double rest = high - t[0];
        t[1] = t[0] + rest / std::sqrt(7.0);
        t[2] = t[0] + rest / std::sqrt(5.0);
        t[3] = t[0] + rest / std::sqrt(2.0);
        t[4] = t[0] + rest / std::sqrt(3.0);
        t[5] = t[0] + rest / std::sqrt(6.0);
    }
};

// Samples S1..S6 of the scattered set.
void ScatteredParams(const Box& box, double u[6], double v[6]) {
    const Scatter su(box.uLow, box.uHigh);
    const Scatter sv(box.vLow, box.vHigh);
    u[0] = su.t[0], v[0] = sv.t[2];
    u[1] = su.t[1], v[1] = sv.t[3];
    u[2] = su.t[2], v[2] = 0.5 * (sv.t[0] + sv.t[2]);
    u[3] = su.t[3], v[3] = 0.5 * (sv.t[1] + sv.t[3]);
    u[4] = su.t[4], v[4] = sv.t[4];
    u[5] = su.t[5], v[5] = sv.t[5];
}

double Det3(const QVVector& a, const QVVector& b, const QVVector& c) {
    const double m[9] = {a.x(), a.y(), a.z(), b.x(), b.y(), b.z(), c.x(), c.y(), c.z()};
    return Determinant3x3(m);
}

// The row of (U + lambda W) whose columns come from W where mask has the bit set.
QVVector MixRow(const QVVector& u, const QVVector& w, int mask) {
    return QVVector((mask & 1) ? w.x() : u.x(), (mask & 2) ? w.y() : u.y(), (mask & 4) ? w.z() : u.z());
}

}  // namespace

int GetFaceUVRange(const MILFace& face, QVParBox& box) {
    box = QVParBox();
    double uv[4] = {0.0, 0.0, 0.0, 0.0};
    const MILResult<int> bounds = face.GetUVBounds(uv);
    if (bounds.GetStatus() != MIL_OK || bounds.GetValue() == 0) return 0;
    box = QVParBox(QVInterval(uv[0], uv[1]), QVInterval(uv[2], uv[3]));
    return 1;
}

// 1 when a few nodes of the standard grid already show that no plane holds all its nodes within
// the angular tolerance of the plane fit: the grid's first node and two corners span a plane that
// any plane through all nodes must lie close to (within a bound growing as the two corners' rays
// close up), and another node lies well off it. Curved faces are so told apart from planes at a
// few evaluations instead of the whole grid; a face that passes goes on to the full fit.
static bool ClearlyNotPlanar(const MILSurface& surface, const Box& box) {
    const int nodes[7][2] = {{0, 0}, {9, 0}, {0, 9}, {9, 9}, {4, 4}, {5, 5}, {4, 5}};
    QVPosition p[7];
    for (int k = 0; k < 7; ++k) {
        Sample s;
        if (!Evaluate(surface, GridParam(box.uLow, box.uHigh, nodes[k][0]), GridParam(box.vLow, box.vHigh, nodes[k][1]),
                      s))
            return false;
        p[k] = s.position;
    }
    QVVector ray[6];
    for (int k = 1; k < 7; ++k) {
        const QVVector d = p[k] - p[0];
        if (d.len() <= QV_RESABS) return false;
        ray[k - 1] = d / d.len();
    }
    // The best-spread pair of corner rays spans the reference plane.
    double spread = 0.0;
    QVVector m;
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            const QVVector c = ray[i] * ray[j];
            if (c.len() > spread) {
                spread = c.len();
                m = c;
            }
        }
    if (spread < 0.3) return false;
    m = m / spread;
    const double eps = std::max(GetSimGeomAngularTolerance(), 1e-11);
    const double bound = eps * (1.0 + 60.0 / spread);
    for (const QVVector& r : ray)
        if (std::fabs(m % r) > bound) return true;
    return false;
}

int FitPlaneToFace(const MILFace& face, QVPosition& position, QVUnitVector& normal, int useFaceBox) {
    if (face.IsNull()) return 0;
    const MILSurface surface = face.GetSurface();
    QVParBox parBox;
    Box box;
    if (!SampleBox(face, surface, useFaceBox, parBox, box)) return 0;
    if (ClearlyNotPlanar(surface, box)) return 0;
    QVPosition points[100];
    int n = 0;
    const bool sampled = ForGrid(box, 0, 9, [&](double u, double v) {
        Sample s;
        if (!Evaluate(surface, u, v, s)) return false;
        points[n++] = s.position;
        return true;
    });
    if (!sampled) return 0;
    QVPosition fitPoint;
    QVUnitVector fitNormal;
    if (!FitPlaneToPoints(points, n, fitPoint, fitNormal)) return 0;
    Sample centre;
    if (!Evaluate(surface, box.uMid(), box.vMid(), centre)) return 0;
    position = centre.position;
    normal = centre.normal;
    return 1;
}

int FitCylinderToFace(const MILFace& face, QVPosition& axisPoint, QVVector& radiusVector, QVUnitVector& axis,
                      int& convexFlag, int useFaceBox) {
    if (face.IsNull()) return 0;
    const MILSurface surface = face.GetSurface();
    QVParBox parBox;
    Box box;
    if (!SampleBox(face, surface, useFaceBox, parBox, box)) return 0;
    const double um = box.uMid(), vm = box.vMid();
    Sample s1, s2, s3;
    if (!Evaluate(surface, um, vm, s1)) return 0;
    if (!Evaluate(surface, um + (box.uHigh - um) / 2.0, vm, s2)) return 0;
    if (!Evaluate(surface, um, vm + (box.vHigh - vm) / 2.0, s3)) return 0;
    double k1 = 0.0, k2 = 0.0;
    for (const Sample* s : {&s1, &s2, &s3}) {
        Curvatures(surface, *s, k1, k2);
        if (std::fabs(k1) < 0.01 && std::fabs(k2) < 0.01) return 0;
    }
    // Of the second and third samples keep the one whose normal is less parallel to the first.
    if (std::fabs(s3.normal % s1.normal) < std::fabs(s2.normal % s1.normal)) s2 = s3;
    const QVVector t = s1.normal * s2.normal;
    const double tLen = t.len();
    if (tLen < QV_RESNOR) return 0;
    const double s = (((s2.position - s1.position) * s2.normal) % t) / (tLen * tLen);
    const QVPosition z = s1.position + s * s1.normal;
    axis = QVUnitVector(t / tLen);
    axisPoint = z;
    radiusVector = s1.position - z;
    convexFlag = s < 0.0 ? 1 : 0;
    const double r = radiusVector.len();
    if (r > kRadiusLimit) return 0;
    if (!SimGeomLengthsEqual(DistancePointToAxis(s1.position, z, axis), r)) return 0;
    if (!SimGeomLengthsEqual(DistancePointToAxis(s2.position, z, axis), r)) return 0;
    // Every node of the interior grid on the cylinder: their positions alone, evaluated as one grid
    // (a B-surface gives them to the same bits as one by one, and with or without the normal).
    double us[8], vs[8];
    for (int k = 1; k <= 8; ++k) {
        us[k - 1] = GridParam(box.uLow, box.uHigh, k);
        vs[k - 1] = GridParam(box.vLow, box.vHigh, k);
    }
    QVPosition grid[64];
    if (surface.EvaluatePositions(us, 8, vs, 8, grid).GetStatus() != MIL_OK) return 0;
    for (const QVPosition& g : grid)
        if (!SimGeomLengthsEqual(DistancePointToAxis(g, z, axis), r)) return 0;
    return 1;
}

int FitSphereToFace(const MILFace& face, QVPosition& centre, double& radius, int& convexFlag, int useFaceBox) {
    if (face.IsNull()) return 0;
    const MILSurface surface = face.GetSurface();
    QVParBox parBox;
    Box box;
    if (!SampleBox(face, surface, useFaceBox, parBox, box)) return 0;
    const double um = box.uMid(), vm = box.vMid();
    Sample s1, s2;
    if (!Evaluate(surface, um, vm, s1)) return 0;
    if (!Evaluate(surface, um + (box.uHigh - um) / 2.0, vm, s2)) return 0;
    const QVVector chord = s1.position - s2.position;
    if (!SimGeomIsZeroAngle(((chord / chord.len()) * s1.normal) % s2.normal)) return 0;
    QVPosition z;
    if (!QVIntersectLineLine(s1.position, s2.position, s1.normal, s2.normal, z)) return 0;
    const double r1 = z.distance(s1.position);
    const double r2 = z.distance(s2.position);
    if (!SimGeomIsZeroLength(std::fabs(r1 - r2))) return 0;
    const double r = r2;
    if (r > kRadiusLimit + QV_RESABS) return 0;
    centre = z;
    radius = r;
    convexFlag = ((s1.position - z) % s1.normal) > 0.0 ? 1 : 0;
    return ForGrid(box, 0, 9, [&](double u, double v) {
               Sample g;
               return Evaluate(surface, u, v, g) && SimGeomLengthsEqual(g.position.distance(z), r);
           })
               ? 1
               : 0;
}

int FitConeToFace(const MILFace& face, QVPosition& axisPoint, QVVector& radiusVector, QVUnitVector& axis,
                  double& sinHalfAngle, double& cosHalfAngle, int& convexFlag, int useFaceBox) {
    if (face.IsNull()) return 0;
    const MILSurface surface = face.GetSurface();
    QVParBox parBox;
    Box box;
    if (!SampleBox(face, surface, useFaceBox, parBox, box)) return 0;
    double us[6], vs[6];
    ScatteredParams(box, us, vs);
    Sample s[4];
    for (int k = 0; k < 4; ++k)
        if (!Evaluate(surface, us[k], vs[k], s[k])) return 0;
    // For a cone every normal makes the same angle with the axis, so the normal differences are
    // perpendicular to it and coplanar.
    const QVVector m1 = s[0].normal - s[1].normal;
    const QVVector m2 = s[1].normal - s[2].normal;
    const QVVector m3 = s[2].normal - s[3].normal;
    if (!(std::fabs(Det3(m1, m2, m3)) < 0.001)) return 0;
    const double dx = m1.y() * m2.z() - m1.z() * m2.y();
    const double dy = m1.x() * m2.z() - m1.z() * m2.x();
    const double dz = m1.x() * m2.y() - m1.y() * m2.x();
    if (IsNearZeroE30(dx) && IsNearZeroE30(dy) && IsNearZeroE30(dz)) return 0;
    // The axis a with a.m1 = a.m2 = 0: the component of the largest minor is 1, the other two by
    // Cramer's rule over that minor.
    QVVector a;
    if (std::fabs(dx) > std::fabs(dy) && std::fabs(dx) > std::fabs(dz)) {
        a = QVVector(1.0, -dy / dx, dz / dx);
    } else if (std::fabs(dz) < std::fabs(dy)) {
        a = QVVector(-dx / dy, 1.0, -dz / dy);
    } else {
        a = QVVector(dx / dz, -dy / dz, 1.0);
    }
    QVUnitVector unitAxis = normalise(a);
    double c = 0.0;
    for (int k = 0; k < 4; ++k) c += s[k].normal % unitAxis;
    c /= 4.0;
    if (std::fabs(c) < 0.01 || SimGeomIsZeroAngle(1.0 - std::fabs(c))) return 0;
    QVUnitVector g[4];
    for (int k = 0; k < 4; ++k) g[k] = normalise((s[k].normal * unitAxis) * s[k].normal);
    static const int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    QVPosition apex;
    for (const auto& pair : pairs) {
        QVPosition meet;
        if (!ClosestPointOnSecondLine(s[pair[0]].position, s[pair[1]].position, g[pair[0]], g[pair[1]], meet))
            return 0;
        apex += meet;
    }
    apex = apex / 6.0;
    const QVVector d = apex - s[0].position;
    const QVVector h = (unitAxis * d) * unitAxis;
    axisPoint = s[0].position + h;
    radiusVector = -h;
    convexFlag = (h % s[0].normal) < 0.0 ? 1 : 0;
    sinHalfAngle = std::fabs(c);
    cosHalfAngle = std::sqrt(1.0 - c * c);
    const bool verified = ForGrid(box, 1, 8, [&](double u, double v) {
        Sample p;
        if (!Evaluate(surface, u, v, p)) return false;
        return SimGeomIsZeroAngle(std::fabs((unitAxis % p.normal) - c)) &&
               SimGeomIsZeroAngle(std::fabs(normalise(p.position - apex) % p.normal));
    });
    if (!verified) return 0;
    if ((normalise(apex - axisPoint) % unitAxis) > QV_RESABS) unitAxis = -unitAxis;
    axis = unitAxis;
    return 1;
}

int FitTorusToFace(const MILFace& face, QVPosition& centre, QVUnitVector& axis, double& majorRadius,
                   double& minorRadius, int& convexFlag, int useFaceBox) {
    if (face.IsNull()) return 0;
    const MILSurface surface = face.GetSurface();
    QVParBox parBox;
    Box box;
    if (!SampleBox(face, surface, useFaceBox, parBox, box)) return 0;
    double us[6], vs[6];
    ScatteredParams(box, us, vs);
    Sample s[6];
    for (int k = 0; k < 6; ++k)
        if (!Evaluate(surface, us[k], vs[k], s[k])) return 0;
    double k1 = 0.0, k2 = 0.0;
    for (int k = 0; k < 4; ++k) {
        Curvatures(surface, s[k], k1, k2);
        if (std::fabs(k1) < QV_RESABS || std::fabs(k2) < QV_RESABS) return 0;
    }
    // The four points P + lambda N are coplanar where det[U + lambda W] = 0, a cubic in lambda.
    const QVVector u1 = s[0].position - s[1].position, u2 = s[1].position - s[2].position,
                   u3 = s[2].position - s[3].position;
    const QVVector w1 = s[0].normal - s[1].normal, w2 = s[1].normal - s[2].normal, w3 = s[2].normal - s[3].normal;
    double coeff[4] = {0.0, 0.0, 0.0, 0.0};
    for (int mask = 0; mask < 8; ++mask) {
        const int fromW = (mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1);
        coeff[fromW] += Det3(MixRow(u1, w1, mask), MixRow(u2, w2, mask), MixRow(u3, w3, mask));
    }
    double roots[5];
    int nRoots = 0;
    if (IsNearZeroE30(coeff[3]) && !IsNearZeroE30(coeff[2])) {
        nRoots = SolveQuadraticTolerant(coeff, roots);
    } else if (!IsNearZeroE30(coeff[3])) {
        nRoots = SolveCubicTolerant(coeff, roots);
    }
    bool accepted = false;
    double sign = 1.0;
    double bigR = 0.0, smallR = 0.0;
    QVPosition fitCentre;
    QVUnitVector fitAxis;
    for (int i = 0; i < nRoots && !accepted; ++i) {
        const double lambda = roots[i];
        if (std::fabs(lambda) > kRadiusLimit) continue;
        QVPosition offsetPoints[6];
        for (int k = 0; k < 6; ++k) offsetPoints[k] = s[k].position + lambda * s[k].normal;
        QVPosition circleCentre;
        QVVector radiusVector;
        QVUnitVector circleNormal;
        if (!FitCircleToPoints(offsetPoints, 6, circleCentre, radiusVector, circleNormal)) continue;
        if (radiusVector.len() > kRadiusLimit) continue;
        // Refit over the whole face: the grid moved onto the tube's centre circle.
        QVPosition* samples = nullptr;
        int count = 0;
        const int sampled = SampleOffsetFaceGrid(surface, parBox, samples, count, lambda);
        const std::unique_ptr<QVPosition[]> grid(samples);
        if (sampled) FitAxisByPointTriples(grid.get(), count, circleCentre, radiusVector, circleNormal);
        if (radiusVector.len() > kRadiusLimit) continue;
        accepted = true;
        fitCentre = circleCentre;
        fitAxis = circleNormal;
        bigR = radiusVector.len();
        smallR = std::fabs(lambda);
        convexFlag = lambda < 0.0 ? 1 : 0;
        sign = lambda < 0.0 ? -1.0 : 1.0;
    }
    if (!accepted) return 0;
    centre = fitCentre;
    axis = fitAxis;
    // A self-intersecting torus: decide on which side of the axis the face lies.
    int kind = 0;
    if (smallR > bigR + 1e-8) {
        Sample j;
        int side = 0;
        auto decide = [&](const Sample& at) {
            const QVPosition foot = at.position.project(fitCentre, fitAxis);
            const double dot = at.normal % normalise(at.position - foot);
            return dot > 1e-8 ? 1 : (dot < -1e-8 ? -1 : 0);
        };
        if (Evaluate(surface, box.uMid(), box.vMid(), j)) {
            side = decide(j);
            if (side == 0 &&
                Evaluate(surface, box.uMid() + (box.uHigh - box.uLow) / 9.0, box.vMid() + (box.vHigh - box.vLow) / 9.0,
                         j))
                side = decide(j);
        }
        if (side != 0) {
            const QVPosition y = j.position + (side * smallR) * j.normal;
            QVPosition m;
            if (QVIntersectLineLine(y, fitCentre, normalise(j.position - y), fitAxis, m)) {
                const double e = j.position.distance(m);
                if (e < smallR - 1e-8) kind = -1;
                if (e > smallR + 1e-8) kind = 1;
                if (e < 1e-8) kind = 0;
            }
        }
    }
    const bool verified = ForGrid(box, 0, 9, [&](double u, double v) {
        Sample p;
        if (!Evaluate(surface, u, v, p)) return false;
        const QVPosition q = p.position + (sign * smallR) * p.normal;
        return SimGeomLengthWithin(std::fabs(bigR - fitCentre.distance(q)), 0.001 * bigR) != 0;
    });
    if (!verified) return 0;
    majorRadius = kind == -1 ? -bigR : bigR;
    minorRadius = smallR;
    return 1;
}

int FitSimplifiedSurface(const MILFace& face, int makeObject, CSimGeomSurface** surface, int useFaceBox) {
    if (surface) *surface = nullptr;
    const bool make = makeObject == 1 && surface;
    {
        QVPosition position;
        QVUnitVector normal;
        if (FitPlaneToFace(face, position, normal, useFaceBox)) {
            if (make) *surface = new CSimGeomPlanarSurface(position, normal);
            return SIMGEOM_FIT_PLANE;
        }
    }
    {
        QVPosition axisPoint;
        QVVector radiusVector;
        QVUnitVector axis;
        double sine = 0.0, cosine = 1.0;
        int convex = 0;
        if (FitConeToFace(face, axisPoint, radiusVector, axis, sine, cosine, convex, useFaceBox)) {
            if (make) *surface = new CSimGeomConicalSurface(axisPoint, radiusVector, axis, sine, cosine, convex);
            return SIMGEOM_FIT_CONE;
        }
    }
    {
        QVPosition axisPoint;
        QVVector radiusVector;
        QVUnitVector axis;
        int convex = 0;
        if (FitCylinderToFace(face, axisPoint, radiusVector, axis, convex, useFaceBox)) {
            if (make) *surface = new CSimGeomCylindricalSurface(axisPoint, radiusVector, axis, convex);
            return SIMGEOM_FIT_CYLINDER;
        }
    }
    {
        QVPosition centre;
        QVUnitVector axis;
        double major = 0.0, minor = 0.0;
        int convex = 0;
        if (FitTorusToFace(face, centre, axis, major, minor, convex, useFaceBox)) {
            if (make) *surface = new CSimGeomToroidalSurface(centre, axis, major, minor, convex);
            return SIMGEOM_FIT_TORUS;
        }
    }
    {
        QVPosition centre;
        double radius = 0.0;
        int convex = 0;
        if (FitSphereToFace(face, centre, radius, convex, useFaceBox)) {
            if (make) *surface = new CSimGeomSphericalSurface(centre, radius, convex);
            return SIMGEOM_FIT_SPHERE;
        }
    }
    return SIMGEOM_FIT_NONE;
}
