// The direction a face stands for, surface-kind tests over face sets and how planar faces stand to
// each other.
#include <cmath>
#include <numbers>

#include "MIL/para/MDL/QVCoEdge.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"

namespace {

// Answers yes/no questions about faces given by tag, with 1 for yes and 0 for no. The decisions
// rest on a surface kind, where 0 is a plane, 1 a cone or cylinder, 3 a torus and 4 free form. The
// single-face tests read geometry through a QVFace handle, while the set and pair tests go through
// the cached kind and plane normal, so looping over many faces stays cheap. Results other than the
// verdict come back through reference arguments, which several methods write only on success.
constexpr double kDirPi = std::numbers::pi;

}  // namespace

// direction holds a plane's normal or the axis of a cone, cylinder or torus. freeForm is only ever
// set to 1, for kind 4, so the caller has to zero it first. Other kinds, and a null face, depend
// on the default branch giving 0.
int QVFaceUtil::GetFaceDirection(int face, QVUnitVector& direction, int& freeForm) {
    const QVFace handle(face);
    switch (GetFaceSurfaceKind(handle)) {
    case 0:
        direction = handle.GetPlaneNormal();
        return 1;
    case 1: {
        QVPosition point;
        double radius = 0.0, half = 0.0;
        const MILResult<int> r = handle.GetConeParams(point, radius, half, direction);
        // The call must succeed and also report a non-zero value before direction counts as
        // usable.
        return r.IsOk() && r.GetValue() != 0 ? 1 : 0;
    }
    case 3: {
        QVPosition centre;
        double major = 0.0, minor = 0.0;
        const MILResult<int> r = handle.GetTorusParams(centre, major, minor, direction);
        return r.IsOk() && r.GetValue() != 0 ? 1 : 0;
    }
    case 4:
        freeForm = 1;
        return 0;
    default:
        return 0;
    }
}

// Compares the face normal at a point inside the face with the direction leading away from the
// axis: the same way gives 1, as on a boss, and the opposite way gives 0, as in a hole. Kind 1
// also covers cones, and the half angle is not tested here.
int QVFaceUtil::IsCylindricalFaceConvex(int face) {
    const QVFace handle(face);
    if (GetFaceSurfaceKind(handle) != 1) return 0;
    QVPosition point;
    QVUnitVector axis;
    double radius = 0.0, half = 0.0;
    if (!handle.GetConeParams(point, radius, half, axis).IsOk()) return 0;
    const MILResult<QVPosition> inside = GetPointInsideFace(handle);
    if (!inside.IsOk()) return 0;
    const MILResult<QVUnitVector> normal = handle.GetNormalAtPoint(inside.Value());
    if (!normal.IsOk()) return 0;
    // Away from the axis line, not from its point: the component across the axis.
    QVVector out = inside.Value() - point;
    // Removes the part of out that runs along the axis. With axis (0,0,1), point at the origin and
    // inside at (3,0,7), out goes from (3,0,7) to (3,0,0).
    out = out - axis * (out % axis);
    return normalise(out) % normal.Value() > 0.0 ? 1 : 0;
}

int QVFaceUtil::IsFaceCylinder(int face) {
    QVPosition point;
    QVUnitVector axis;
    double radius = 0.0, half = 0.0;
    if (!QVFace(face).GetConeParams(point, radius, half, axis).IsOk()) return 0;
    // A cylinder is a cone with a half angle of zero, so kind 1 alone would not tell the two
    // apart.
    return std::fabs(half) < QV_RESABS ? 1 : 0;
}

int QVFaceUtil::IsFaceConeOrCylinder(int face) { return face != 0 && GetFaceKindCached(face) == 1 ? 1 : 0; }

int QVFaceUtil::IsFacePlaneCylinderOrExtrusion(int face) {
    if (face == 0) return 0;
    int type = 7, fromCache = 0;
    // Either reading is enough: the face's own surface type is tried first, and the simplified
    // type catches a face stored in another form. The start value 7 matches none of the accepted
    // types.
    if (QVFace(face).GetSurfaceType(type, fromCache).IsOk() && (type == 0 || type == 1 || type == 5)) return 1;
    const int simplified = GetFaceSimplifiedTypeCached(face);
    return simplified == 0 || simplified == 1 || simplified == 5 ? 1 : 0;
}

int QVFaceUtil::AllFacesPlanar(const AQVList<int>& faces) {
    // An empty set is not planar; without this line the loop would fall through to 1.
    if (faces.GetCount() == 0) return 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (GetFaceKindCached(faces[i]) != 0) return 0;
    }
    return 1;
}

int QVFaceUtil::AllFacesConeOrCylinder(const AQVList<int>& faces) {
    if (faces.GetCount() == 0) return 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (GetFaceKindCached(faces[i]) != 1) return 0;
    }
    return 1;
}

void QVFaceUtil::CollectPlanarFaces(const AQVList<int>& faces, AQVList<int>& out) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (GetFaceKindCached(faces[i]) == 0) out.Append(faces[i]);
    }
}

int QVFaceUtil::FindFirstPlanarFace(const AQVList<int>& faces, int& out) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (GetFaceKindCached(faces[i]) == 0) {
            out = faces[i];
            return 1;
        }
    }
    return 0;
}

int QVFaceUtil::AreFirstLoopEdgesPerpendicular(int face) {
    const QVLoop loop = GetFaceFirstLoop(QVFace(face));
    QVTagList coedges;
    if (!loop.IsNull()) loop.GetCoEdges(coedges);
    // The loop's own fin list: a damaged ring of next pointers cannot make the walk go round forever.
    for (int i = 0; i < coedges.num_entry(); ++i) {
        double angle = 0.0;
        QVCoEdge(coedges[i]).GetConvexity(&angle);
        // Folds the angle into the range from 0 up to 2 pi, so that -pi/2 becomes 3 pi/2 and both
        // right-angle cases are tested against positive values.
        angle -= 2.0 * kDirPi * std::floor(angle / (2.0 * kDirPi));
        const bool right = std::fabs(angle - kDirPi / 2.0) < QV_RESABS || std::fabs(angle - 3.0 * kDirPi / 2.0) < QV_RESABS;
        if (!right) return 0;
    }
    return 1;
}

int QVFaceUtil::ArePlanarFacesParallel(int a, int b) {
    if (GetFaceKindCached(a) != 0 || GetFaceKindCached(b) != 0) return 0;
    return parallel(GetFacePlaneNormalCached(a), GetFacePlaneNormalCached(b));
}

// Adds to out without clearing it and without duplicates. The return value is the size of faces,
// not the number of faces collected.
int QVFaceUtil::CollectParallelPlanarFaces(int face, const AQVList<int>& faces, AQVList<int>& out) {
    if (GetFaceKindCached(face) == 0) {
        const QVUnitVector n = GetFacePlaneNormalCached(face);
        for (int i = 0; i < faces.GetCount(); ++i) {
            if (GetFaceKindCached(faces[i]) == 0 && parallel(n, GetFacePlaneNormalCached(faces[i])) != 0)
                out.AddUnique(faces[i]);
        }
    }
    return faces.GetCount();
}

// One face that is not planar decides for 0, and an empty list gives 1.
int QVFaceUtil::AreFaceNormalsParallelTo(const AQVList<int>& faces, const QVVector& vector) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (GetFaceKindCached(faces[i]) != 0) return 0;
        if (parallel(GetFacePlaneNormalCached(faces[i]), vector) == 0) return 0;
    }
    return 1;
}

int QVFaceUtil::ArePlanarFacesNearlyPerpendicular(int a, int b) {
    if (GetFaceKindCached(a) != 0 || GetFaceKindCached(b) != 0) return 0;
    double angle = 0.0;
    if (!GetFacePlaneNormalCached(a).angle(GetFacePlaneNormalCached(b), angle)) return 0;
    const double degrees = angle * RADIAN_TO_DEGREE;
    // The band is open and narrowed by QV_RESABS at both ends, so 90 degrees passes while exactly
    // 85 or 95 does not.
    return degrees > 85.0 + QV_RESABS && degrees < 95.0 - QV_RESABS ? 1 : 0;
}

int QVFaceUtil::ArePlanarFacesCoplanar(const AQVList<int>& faces, double tolerance) {
    AQVList<int> planes;
    CollectPlanarFaces(faces, planes);
    for (int i = 0; i + 1 < planes.GetCount(); ++i) {
        const QVUnitVector n = GetFacePlaneNormalCached(planes[i]);
        const QVPosition p = GetFaceInnerPoint(QVFace(planes[i]));
        const QVPosition q = GetFaceInnerPoint(QVFace(planes[i + 1]));
        // Measures the step between the two inner points along the earlier face's normal. With n
        // (0,0,1), p (0,0,5) and q (40,0,5.2) the offset is 0.2, however far apart the points lie
        // sideways.
        if (std::fabs((p - q) % n) > tolerance) return 0;
    }
    return 1;
}
