/*
 * Decides whether two faces share a surface, a plane, an edge or a vertex. The surface tests
 * reduce both faces to a Description and compare its parameters when the kinds agree; where a
 * free-form face is involved, points sampled from it are tested against the other surface instead.
 * The adjacency and convexity tests rest on the model's co-edges and vertex tags, not on
 * coordinates. Surface data that cannot be read gives 0, the same answer as a mismatch.
 */
#include "modelutil/FaceComparisons.h"

#include <cmath>

#include "MIL/para/MDL/MILEdgeConvexity.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVIntersect3D.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// The meaning of first and second depends on kind. For kind 1, first is a radius and second an
// angle, and an angle of nearly zero marks a cylinder; for kind 0 neither is compared.
struct Description {
    int kind = 5;
    QVPosition position;
    QVUnitVector direction;
    double first = 0.0, second = 0.0;
};

// The tolerance is absolute and both bounds are exclusive; lengths and angles go through the same
// test.
int Equal(double a, double b) { return b > a - QV_RESABS && b < a + QV_RESABS ? 1 : 0; }

// Kinds 0 to 3 compared by their parameters (plane, cylinder or cone, sphere, torus).
int SameAnalytic(int kind, const Description& a, const Description& b) {
    switch (kind) {
        case 0: {
            const QVPlaneDef pa(a.position, a.direction), pb(b.position, b.direction);
            // One plane can be described with either normal direction, so the second plane is also
            // tried reversed.
            return ArePlanesEqual(pa, pb) || ArePlanesEqual(pa, ReversedPlane(pb)) ? 1 : 0;
        }
        case 1: {
            if (!IdenticalAxis(a.position, a.direction, b.position, b.direction, QV_RESABS)) return 0;
            if (!Equal(a.second, b.second)) return 0;
            if (std::fabs(a.second) < QV_RESABS) return Equal(a.first, b.first);
            // Cylinders were settled by radius on the line above. A cone also depends on which way
            // its axis points.
            if (parallel(a.direction, b.direction) != 1) return 0;
            const double d = std::fabs(a.first - b.first);
            const double s = a.position.distance(b.position);
            // The same cone may be described at two places along its axis, so the radii may differ
            // by the tangent of the angle times the distance. At 45 degrees, radii 2 and 5 match
            // when the positions are 3 apart.
            return Equal(d, std::tan(a.second) * s);
        }
        case 2: return a.position == b.position && Equal(a.first, b.first) ? 1 : 0;
        case 3:
            return IdenticalAxis(a.position, a.direction, b.position, b.direction, QV_RESABS) &&
                           !(a.position != b.position) && Equal(a.first, b.first) && Equal(a.second, b.second)
                       ? 1
                       : 0;
        default: return 0;
    }
}

}  // namespace

int ArePlanesEqual(const QVPlaneDef& a, const QVPlaneDef& b) {
    if ((QVVector(a.normal) - QVVector(b.normal)).len() > 1e-9) return 0;
    return std::fabs((b.point - a.point) % a.normal) <= 1e-6 ? 1 : 0;
}

QVPlaneDef ReversedPlane(const QVPlaneDef& plane) { return QVPlaneDef(plane.point, -plane.normal); }

int IsFaceOnSurfaceOf(const QVFace& face, const QVFace& other) {
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    if (!GetFaceUVBox(face, u0, u1, v0, v1)) return 0;
    const QVSurface own = GetSurfaceOfFace(face);
    const QVSurface theirs = GetSurfaceOfFace(other);
    const double du = (u1 - u0) / 4.0, dv = (v1 - v0) / 4.0;
    // Four samples per direction, the high ends excluded; counted, so an empty box cannot stall.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            QVPosition p;
            QVUnitVector n;
            // The samples cover the parameter box, not the trimmed face, so they may lie beyond
            // the face's edges. For u from 0 to 8 they fall at 0, 2, 4 and 6.
            own.Evaluate(u0 + i * du, v0 + j * dv, p, n);
            double uv[2];
            if (!theirs.GetParam(p, uv)) return 0;
        }
    }
    return 1;
}

int AreFacesOnSameSurface(const QVFace& face, const QVFace& other) {
    Description a, b;
    int approxA = 0, approxB = 0;
    if (!GetFaceSurfaceData(face, a.kind, approxA, a.position, a.direction, a.first, a.second)) return 0;
    if (!GetFaceSurfaceData(other, b.kind, approxB, b.position, b.direction, b.first, b.second)) return 0;
    // The free-form face is the one sampled, whichever argument it is; when both are free-form,
    // the first is.
    if (a.kind == 4) return IsFaceOnSurfaceOf(face, other);
    if (b.kind == 4) return IsFaceOnSurfaceOf(other, face);
    if (a.kind != b.kind) return 0;
    return SameAnalytic(a.kind, a, b);
}

int AreFacesOnSameSurfaceEx(const QVFace& face, const QVFace& other) {
    Description a, b;
    // Should a kind be left unwritten, 7 matches no branch below and ends in SameAnalytic's
    // default of 0.
    a.kind = b.kind = 7;
    int approxA = 0, approxB = 0;
    if (GetFaceSurfaceParamsEx(face, a.kind, approxA, a.position, a.direction, a.first, a.second).GetValue() == 0) {
        return 0;
    }
    if (GetFaceSurfaceParamsEx(other, b.kind, approxB, b.position, b.direction, b.first, b.second).GetValue() ==
        0) {
        return 0;
    }
    if (a.kind == 4) return IsFaceOnSurfaceOf(face, other);
    if (b.kind == 4) return IsFaceOnSurfaceOf(other, face);
    if (a.kind != b.kind) return 0;
    // Sharing an axis says nothing about the profile, so sampling has the last word here.
    if (a.kind == 5 || a.kind == 6) {
        if (!IdenticalAxis(a.position, a.direction, b.position, b.direction, QV_RESABS)) return 0;
        return IsFaceOnSurfaceOf(face, other);
    }
    return SameAnalytic(a.kind, a, b);
}

int AreFacesCoplanar(const QVFace& face, const QVFace& other) {
    if (face.IsNull() || other.IsNull()) return 0;
    const QVUnitVector n = face.GetPlaneNormal();
    if (n.len() < QV_RESNOR) return 0;
    const QVUnitVector m = other.GetPlaneNormal();
    if (m.len() < QV_RESNOR) return 0;
    const QVPosition p = GetFaceInteriorPoint(face);
    const QVPosition q = GetFaceInteriorPoint(other);
    const double c = n % m;
    const double limit = 1e-6 + QV_RESABS;
    if (std::fabs(c - 1.0) > limit && std::fabs(c + 1.0) > limit) return 0;
    const QVVector d = p - q;
    // Coinciding interior points give no direction to normalise, and with parallel normals they
    // already settle the answer.
    if (d.x() == 0.0 && d.y() == 0.0 && d.z() == 0.0) return 1;
    // This limits the angle, not the offset: 0.0005 out of plane over a distance of 1000 gives
    // 5e-7 and passes, while the same offset over a distance of 1 gives 5e-4.
    return std::fabs(QVVector(n) % QVVector(normalise(d))) <= limit ? 1 : 0;
}

int AreFacesAdjacentOrTouching(const QVFace& face, const QVFace& other, int vertexFlag) {
    if (AreFacesAdjacent(face, other)) return 1;
    if (!vertexFlag) return 0;
    QVTagList mine, theirs;
    GetVertexTags(face, mine);
    GetVertexTags(other, theirs);
    for (int i = 0; i < mine.num_entry(); ++i) {
        for (int j = 0; j < theirs.num_entry(); ++j) {
            // Vertices match by tag, so two separate vertices at one position do not count as
            // touching.
            if (mine[i] == theirs[j]) return 1;
        }
    }
    return 0;
}

// Initialise convex before the call, since a result of 1 does not promise that it was written.
int GetSharedEdgeConvexity(const QVFace& face, const QVFace& other, int& convex) {
    const QVCoEdge c = GetCoEdgeBetweenFaces(face, other, nullptr);
    if (c.IsNull()) return 0;
    if (c.GetAdjacentFace() == other) {
        const int k = c.GetConvexity();
        if (k == EDGE_CONCAVE || k == EDGE_SMOOTH_CONCAVE) convex = 0;
        if (k == EDGE_CONVEX || k == EDGE_SMOOTH_CONVEX) convex = 1;
    }
    return 1;
}
