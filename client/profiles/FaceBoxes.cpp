// Boxes of faces from their extreme points, faces near boxes, extents of face sets along a
// direction and orderings of faces by box size.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/MILFace.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/ProfileBuilder.h"
#include "profiles/QVFaceUtil.h"

namespace {

// Fixed tolerance of the farthest-point comparison, never scaled.
constexpr double kFaceBoxEps = 1e-8;

// An empty box counts as size 0, so its corners are not used.
double FaceBoxDiagonal(int face) {
    const QVBox box = QVFace(face).GetBox();
    return box.empty() ? 0.0 : (box.high() - box.low()).len();
}

}  // namespace

int CompareFaceBoxSizes(const int& a, const int& b) { return FaceBoxDiagonal(b) > FaceBoxDiagonal(a) ? 1 : -1; }

// Takes one coordinate from each of six extreme points: the low corner gets x from the point
// farthest along -X, y from the one along -Y and z from the one along -Z, and the high corner
// likewise. The null face gives a default box.
QVBox QVFaceUtil::GetFaceExtremeBox(int face) {
    if (face == 0) return QVBox();
    const QVFace handle(face);
    const QVVector X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    QVPosition px, nx, py, ny, pz, nz;
    FindFaceExtremePos(handle, X, Y, Z, px);
    FindFaceExtremePos(handle, -X, -Y, -Z, nx);
    FindFaceExtremePos(handle, Y, Z, X, py);
    FindFaceExtremePos(handle, -Y, -Z, -X, ny);
    FindFaceExtremePos(handle, Z, X, Y, pz);
    FindFaceExtremePos(handle, -Z, -X, -Y, nz);
    const QVPosition corners[2] = {QVPosition(nx.x(), ny.y(), nz.z()), QVPosition(px.x(), py.y(), pz.z())};
    return CreateBoxFromPoints(corners, 2);
}

// Passes the six points whole instead of picking single coordinates, so the box holds each of them
// even if one reaches farther along an axis than the point found for that axis.
QVBox QVFaceUtil::GetFaceExtremeBoxFromPoints(int face) {
    const MILFace handle(face);
    const QVVector X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    QVPosition points[6];
    GetFaceExtremePos(handle, X, Y, Z, points[0]);
    GetFaceExtremePos(handle, -X, -Y, -Z, points[1]);
    GetFaceExtremePos(handle, Y, Z, X, points[2]);
    GetFaceExtremePos(handle, -Y, -Z, -X, points[3]);
    GetFaceExtremePos(handle, Z, X, Y, points[4]);
    GetFaceExtremePos(handle, -Z, -X, -Y, points[5]);
    return CreateBoxFromPoints(points, 6);
}

// Puts the seeds into out first, then each candidate whose box overlaps a seed's box. Only seed
// boxes are compared, so an added face does not draw in further ones.
void QVFaceUtil::AddFacesTouchingBoxes(const QVTagList& candidates, const AQVList<int>& seeds, AQVList<int>& out) {
    std::vector<QVBox> boxes;
    for (int i = 0; i < seeds.GetCount(); ++i) boxes.push_back(QVFace(seeds[i]).GetBox());
    out.AddAllUnique(seeds);
    for (int i = 0; i < candidates.num_entry(); ++i) {
        const int c = candidates[i];
        if (out.Find(c)) continue;
        const QVBox box = QVFace(c).GetBox();
        for (const QVBox& seedBox : boxes) {
            if (box && seedBox) {
                out.Append(c);
                break;
            }
        }
    }
}

// For an empty list out is left as it was.
void QVFaceUtil::GetFaceWithEnclosingBox(const AQVList<int>& faces, int& out) {
    if (faces.GetCount() == 0) return;
    int best = faces[0];
    QVBox bestBox = QVFace(best).GetBox();
    for (int i = 1; i < faces.GetCount(); ++i) {
        const QVBox box = QVFace(faces[i]).GetBox();
        // The choice moves on only when a box encloses the best one so far. Among boxes that do
        // not nest, the earlier face stays, even if a later box is larger.
        if (box >> bestBox) {
            best = faces[i];
            bestBox = box;
        }
    }
    out = best;
}

// Returns 0 for an empty list and leaves low and high alone.
int QVFaceUtil::GetFaceSetExtentAlongDirection(const AQVList<int>& faces, const QVVector& direction, QVPosition& low,
                                               QVPosition& high) {
    const int n = faces.GetCount();
    if (n == 0) return 0;
    const QVUnitVector U = normalise(direction);
    const ProfileBuilder builder;
    QVVector a, b;
    builder.PerpendicularVectors(U, &a, &b);
    // Each face fills two places, 2i with its farthest point along the direction and 2i + 1 with
    // the one against it; 3 faces give 6 points.
    std::vector<QVPosition> points(2 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        GetFaceExtremePos(MILFace(faces[i]), U, a, b, points[2 * i]);
        GetFaceExtremePos(MILFace(faces[i]), -U, a, b, points[2 * i + 1]);
    }
    builder.ExtremePointsAlongAxis(2 * n, points.data(), U, QVPosition(), low, high);
    return 1;
}

int QVFaceUtil::GetFaceExtremePointAlongDirection(int face, const QVVector& direction, const QVPosition& origin,
                                                  QVPosition& out) {
    const QVFace handle(face);
    const QVUnitVector normal = handle.GetPlaneNormal();
    // A unit normal has length 1, so a length under a half means the face gave no plane normal.
    if (normal.len() < 0.5) return 0;
    const MILResult<QVPosition> inside = GetPointInsideFace(handle);
    // With the direction along the normal, all points of the plane lie equally far along it, so an
    // inside point serves as well as any other.
    if (parallel(normal, direction) != 0) {
        out = inside.Value();
        return 1;
    }
    const QVUnitVector U = normalise(direction);
    QVTagList edges;
    handle.GetEdges(edges);
    QVPosition best, fallback = origin;
    double bestD = 0.0, fallbackD = 0.0;
    int haveBest = 0;
    for (int i = 0; i < edges.num_entry(); ++i) {
        // The farthest of 21 samples of the edge along the direction.
        QVPosition farthest, nearest;
        if (!GetCoEdgeExtremesAlongDir(GetEdgeFirstCoEdge(QVEdge(edges[i])), U, farthest, nearest)) continue;
        const double d = (farthest - origin) % U;
        // bestD starts at 0, so only points ahead of the origin can become best. With distances 3,
        // -5 and 4 the point at 4 is taken; with -3 and -5 none is ahead, and the fallback is the
        // point at -5, the larger in amount. If all lie level with the origin, the origin itself
        // is returned.
        if (d > bestD + kFaceBoxEps) {
            best = farthest;
            bestD = d;
            haveBest = 1;
        } else if (std::fabs(d) > fallbackD + kFaceBoxEps) {
            fallback = farthest;
            fallbackD = std::fabs(d);
        }
    }
    out = haveBest ? best : fallback;
    return 1;
}

// When both boxes are the same size the comparison gives -1, so a is picked.
void QVFaceUtil::PickFaceWithLargerBox(QVFace& out, int a, int b) { out = QVFace(CompareFaceBoxSizes(a, b) == 1 ? b : a); }

void QVFaceUtil::SortFacesByBoxSize(AQVList<int>& faces) {
    if (faces.GetCount() == 0) return;
    faces.Sort(&CompareFaceBoxSizes);
}
