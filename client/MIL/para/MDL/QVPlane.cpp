/*
 * Answers questions about planar faces by reducing a face's plane to a boundary point and a
 * normal, which is enough because that point lies on the plane. Local helpers classify the surface
 * and fetch the point; the public functions then compare dot products and distances. The functions
 * that fill tag lists append to them without clearing. The extreme-face and largest-body searches
 * leave their outputs as they were when the input list is empty.
 */
#include "MIL/para/MDL/QVPlane.h"

#include <cmath>
#include <vector>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "geometry/QVTolerance.h"

using namespace modelops;

int QVPlane::IsCoincident(const QVPlane& other) const {
    // Opposite unit normals differ by a vector of length 2, so they are rejected here before the
    // offset is looked at.
    if ((m_normal - other.m_normal).len() > 1e-9) return 0;
    // The offset is taken along the normal, so the points may lie far apart within the plane:
    // (0,0,5) and (7,3,5) with normal (0,0,1) give 0.
    return std::fabs((m_point - other.m_point) % m_normal) < 1e-6 ? 1 : 0;
}

// With point (0,0,5) and normal (0,0,1), the position (1,1,8) gives 8 - 5 = 3.
double QVPlane::SignedDistance(const QVPosition& x) const { return x % m_normal - m_point % m_normal; }

int AppendSessionParts(QVTagList& parts) {
    int n = 0;
    PK_PART_t* tags = nullptr;
    if (PK_SESSION_ask_parts(&n, &tags) != PK_ERROR_no_errors) return 0;
    // Tags already in the list are pushed again, and the return value counts the session's parts,
    // not the list's entries.
    for (int t : TakeArray(n, tags)) parts.push(t);
    return n;
}

int CountSessionParts() { return SessionPartCount(); }

namespace {

// Gives -1 for a face without a surface and for a failed type query.
int SurfaceKind(int face) {
    int type = -1;
    const int surf = FaceSurface(face);
    if (surf == 0 || MDLSurface(surf).GetType(&type).GetStatus() != MIL_OK) return -1;
    return type;
}

bool IsPlanar(int face) { return SurfaceKind(face) == MIL_SURFACE_PLANE; }

// The face's own kind, free-form faces typed through the simplified geometry.
bool IsPlanarSimplified(int face) {
    const int kind = SurfaceKind(face);
    if (kind == MIL_SURFACE_PLANE) return true;
    // The simplified type is asked for free-form faces alone; other kinds are refused without that
    // query.
    if (kind != MIL_SURFACE_OTHER) return false;
    int type = -1, fromCache = 0;
    return MILFace(face).GetSimplifiedSurfaceType(type, fromCache).GetStatus() == MIL_OK && type == MIL_SURFACE_PLANE;
}

// Gives the origin when the face has no outer loop.
QVPosition FirstOuterStart(int face) {
    const std::vector<int> loops = FaceOuterLoops(face);
    if (loops.empty()) return QVPosition();
    return CoEdgeStart(MILLoop(loops[0]).GetFirstCoEdge().GetTag());
}

QVPosition FirstLoopStart(int face) {
    return CoEdgeStart(MILFace(face).GetFirstLoop().GetFirstCoEdge().GetTag());
}

QVPlane PlaneOf(int face) { return QVPlane(FirstOuterStart(face), QVFace(face).GetPlaneNormal()); }

// The key is one coordinate of one boundary point, not the extent of the face. Starts at z = 2, 7,
// 7 make the second face the largest and the first the smallest; a single face becomes both.
void ExtremeFaces(const QVTagList& faces, int axis, QVFace& largest, QVFace& smallest) {
    if (faces.GetCount() == 0) return;
    int hi = faces[0], lo = faces[0];
    double hiKey = FirstOuterStart(hi)[axis], loKey = hiKey;
    for (int i = 1; i < faces.GetCount(); ++i) {
        const double key = FirstOuterStart(faces[i])[axis];
        if (key > hiKey) {
            hiKey = key;
            hi = faces[i];
        }
        if (key < loKey) {
            loKey = key;
            lo = faces[i];
        }
    }
    largest = QVFace(hi);
    smallest = QVFace(lo);
}

}  // namespace

int GetLoopStepHeight(const QVLoop& loop, double& height) {
    int n = 0;
    PK_FIN_t* ring = nullptr;
    if (!IsEntity(loop.GetTag()) || PK_LOOP_ask_fins(loop.GetTag(), &n, &ring) != PK_ERROR_no_errors) return 0;
    const std::vector<int> fins = TakeArray(n, ring);
    int opposite = 0;
    for (int fin : fins) {
        const MILCoEdge partner = MILCoEdge(fin).GetPartner();
        // The partner coedge lies in the side face's loop; in a four-sided loop, two steps on is
        // the edge facing it, which borders the opposite face.
        const MILCoEdge across = partner.GetNext().GetNext();
        const int face = across.GetAdjacentFace().GetTag();
        // All side faces must lead to the same opposite face, otherwise there is no single step
        // height and the output stays unwritten.
        if (face == 0 || (opposite != 0 && face != opposite)) return 0;
        opposite = face;
    }
    const int face = MILLoop(loop.GetTag()).GetFace().GetTag();
    if (opposite == 0 || !IsPlanar(face) || !IsPlanar(opposite)) return 0;
    const QVUnitVector normal = QVFace(face).GetPlaneNormal();
    // Projecting on the normal drops the sideways part: starts (0,0,2) and (4,1,7) with normal
    // (0,0,1) give 5.
    height = std::fabs(normal % (FirstLoopStart(opposite) - FirstLoopStart(face)));
    return 1;
}

int FindPlanarFacesFacingDirection(const QVBody& body, const QVUnitVector& direction, QVTagList& faces) {
    for (int face : BodyFaces(body.GetTag())) {
        if (FaceSurface(face) == 0 || !IsPlanarSimplified(face)) continue;
        // For unit vectors 0.9999 allows a tilt of about 0.8 degrees, and the absolute value
        // admits both senses.
        if (std::fabs(QVFace(face).GetPlaneNormal() % direction) > 0.9999) faces.PushUnique(face);
    }
    return 1;
}

void SortPlanarFacesByAxis(int body, QVTagList& x, QVTagList& y, QVTagList& z) {
    const QVUnitVector axes[3] = {QVXAxis, QVYAxis, QVZAxis};
    QVTagList* lists[3] = {&x, &y, &z};
    for (int face : BodyFaces(body)) {
        if (!IsPlanar(face)) continue;
        const QVPlane plane = PlaneOf(face);
        for (int k = 0; k < 3; ++k) {
            // An oblique face passes for none of the axes and so enters no list.
            if (std::fabs(plane.Normal() % axes[k]) <= 0.9999) continue;
            bool same = false;
            for (int i = 0; i < lists[k]->GetCount() && !same; ++i) {
                const QVPlane other = PlaneOf((*lists[k])[i]);
                // IsCoincident tells opposite normals apart, so the reversed plane is tried too:
                // an upward and a downward face both at z = 5 count as one plane, and the first
                // one found stays in the list.
                same = plane.IsCoincident(other) || plane.IsCoincident(other.Reversed());
            }
            if (!same) lists[k]->push(face);
        }
    }
}

void FindExtremeFacesInX(const QVTagList& faces, QVFace& largest, QVFace& smallest) {
    ExtremeFaces(faces, 0, largest, smallest);
}
void FindExtremeFacesInY(const QVTagList& faces, QVFace& largest, QVFace& smallest) {
    ExtremeFaces(faces, 1, largest, smallest);
}
void FindExtremeFacesInZ(const QVTagList& faces, QVFace& largest, QVFace& smallest) {
    ExtremeFaces(faces, 2, largest, smallest);
}

QVFace FindNearestParallelPlanarFace(const QVBody& body, const QVFace& face) {
    const QVUnitVector n = face.GetPlaneNormal();
    const QVPosition g = FirstOuterStart(face.GetTag());
    QVFace best;
    double bestDistance = 0.0;
    for (int f : BodyFaces(body.GetTag())) {
        if (!IsPlanar(f) || std::fabs(QVFace(f).GetPlaneNormal() % n) <= 0.9999) continue;
        const QVPosition p = FirstOuterStart(f);
        // This is the perpendicular gap between the planes; whether the faces overlap sideways
        // plays no part.
        const double d = p.distance(p.project_on_plane(g, n));
        // The null test lets the first candidate in, since no distance is below the initial 0.
        if (best.IsNull() || d < bestDistance) {
            best = QVFace(f);
            bestDistance = d;
        }
    }
    return best;
}

void FindTopAndBottomPlanarFaces(const QVBody& body, QVFace& farthest, QVFace& nearest, const double direction[3]) {
    farthest = QVFace();
    nearest = QVFace();
    if (!direction) return;
    const QVUnitVector u = normalise(QVVector(direction[0], direction[1], direction[2]));
    PK_BOX_t box;
    if (!IsEntity(body.GetTag()) || PK_TOPOL_find_box(body.GetTag(), &box) != PK_ERROR_no_errors) return;
    const QVPosition lo(box.coord[0], box.coord[1], box.coord[2]), hi(box.coord[3], box.coord[4], box.coord[5]);
    // The viewpoint lies ten box diagonals from the box centre, well outside the body. For a box
    // from (0,0,0) to (2,3,6) and direction z, the diagonal is 7 and the viewpoint (1,1.5,73): a
    // top at z = 6 is 67 away and a bottom at z = 0 is 73, so the top becomes the nearest.
    const QVPosition far = interpolate(0.5, lo, hi) + (10.0 * lo.distance(hi)) * u;
    double nearDistance = 0.0, farDistance = 0.0;
    for (int f : BodyFaces(body.GetTag())) {
        if (!IsPlanarSimplified(f)) continue;
        if (!parallel(QVFace(f).GetNormalAtPos(FirstLoopStart(f)), u)) continue;
        const MILResult<QVPosition> closest = MILFace(f).GetClosestPointOn(far);
        if (closest.GetStatus() != MIL_OK) continue;
        const double d = closest.GetValue().distance(far);
        // The first matching face fills both outputs, so a lone match is returned as both. Later
        // faces must beat it by more than QV_RESABS, which keeps the earlier face on a near tie.
        if (nearest.IsNull()) {
            nearest = farthest = QVFace(f);
            nearDistance = farDistance = d;
        } else if (d < nearDistance - QV_RESABS) {
            nearest = QVFace(f);
            nearDistance = d;
        } else if (d > farDistance + QV_RESABS) {
            farthest = QVFace(f);
            farDistance = d;
        }
    }
}

QVBox GetBodyBoxByEnquiry(const QVBody& body) {
    double b[6] = {0, 0, 0, 0, 0, 0};
    // The enquiry takes its arguments by address, hence the local tag; ifail starts at 1 so that
    // the box counts as valid only once the call has set it to 0.
    int tag = body.GetTag(), ifail = 1;
    ENBXEN(&tag, b, &ifail);
    if (ifail != 0) return QVBox(QVPosition(), QVPosition());
    return QVBox(QVPosition(b[0], b[1], b[2]), QVPosition(b[3], b[4], b[5]));
}

void FindLargestBody(const QVTagList& bodies, QVBody& largest) {
    if (bodies.GetCount() == 0) return;
    // Size means the box diagonal, not volume: a thin rod of length 10 beats a cube of side 5,
    // whose diagonal is about 8.7. A failed enquiry measures 0.
    auto measure = [](int body) {
        const QVBox box = GetBodyBoxByEnquiry(QVBody(body));
        return box.low().distance(box.high());
    };
    int best = bodies[0];
    double bestSize = measure(best);
    for (int i = 1; i < bodies.GetCount(); ++i) {
        const double size = measure(bodies[i]);
        if (size > bestSize) {
            best = bodies[i];
            bestSize = size;
        }
    }
    largest = QVBody(best);
}
