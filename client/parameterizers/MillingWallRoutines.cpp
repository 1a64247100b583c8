/*
 * Measures and orders the walls around a planar floor, working on integer tags that are wrapped in
 * model objects only where geometry is read. The depth measurement first filters co-edges with the
 * above-plane test, then spans them together with the floor's outer edges. Wall ordering tries the
 * two-face case first and otherwise grows a chain greedily from the first face. Both orderings
 * take their direction from the mid tangent of a shared co-edge against a reference normal.
 */
#include "parameterizers/MillingWallRoutines.h"

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "geometry/QVVector.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketRecognitionContext.h"

namespace {

// The outward normal of a planar face; the null vector for any other face.
QVUnitVector PlaneNormalOf(const QVFace& face) { return face.IsNull() ? QVUnitVector() : face.GetPlaneNormal(); }

bool IsPlanar(const QVUnitVector& normal) { return !(QVVector(normal) == QVNullVector); }

double Dot(const QVUnitVector& a, const QVUnitVector& b) {
    double d = a % b;
    if (d > 1.0) d = 1.0;
    if (d < -1.0) d = -1.0;
    return d;
}

void AppendAll(AQVList<int>& list, const QVTagList& tags) {
    for (int i = 0; i < tags.num_entry(); ++i) list.AddUnique(tags[i]);
}

}  // namespace

int GetCoEdgesAbovePlane(const AQVList<int>& coedges, const QVFace& face, AQVList<int>& result) {
    if (coedges.GetCount() == 0 || face.IsNull()) return 0;
    const QVUnitVector N = PlaneNormalOf(face);
    if (!IsPlanar(N)) return 0;
    // Which point of the face is taken doesn't affect the sign, as in-plane offsets are square to
    // N. The tolerance applies to the sine of the elevation, not to a height: a mid position 3
    // above and 4 across gives 0.6.
    const QVPosition P = GetFaceInteriorPoint(face);
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVPosition M = QVCoEdge(coedges[i]).GetMidPos();
        const QVUnitVector u = normalise(M - P);
        if (Dot(N, u) > 0.0 + QV_RESABS) result.AddUnique(coedges[i]);
    }
    return result.GetCount() > 0 ? 1 : 0;
}

int GetCoEdgeDepthFromFloor(const AQVList<int>& coedges, const AQVList<int>& faces, double& depth) {
    if (coedges.GetCount() == 0 || faces.GetCount() == 0) return 0;
    const QVFace floor(faces[0]);
    const QVUnitVector N = PlaneNormalOf(floor);
    if (!IsPlanar(N)) return 0;
    // A fresh list, so a result of 1 below really means that some co-edge lies above the floor.
    AQVList<int> above;
    if (!GetCoEdgesAbovePlane(coedges, floor, above)) return 0;
    const QVUnitVector D = -N;
    QVTagList outer;
    GetFaceLoopEdges(floor, &outer, nullptr);
    AQVList<int> spread;
    AppendAll(spread, outer);
    // The floor's own edges supply the low end of the spread: with co-edges from 5 to 20 above the
    // floor, the span is 20, not 15.
    spread.AddAllUnique(above);
    McPocketRecognitionContext context;
    init_pocket_recognition_context(&context);
    QVPosition low, high;
    const int raised = context.GetExtremePointsAlongDirection(spread, D, depth, low, high);
    free_pocket_recognition_context(&context);
    return raised;
}

void GetFacePartnerCoEdges(const AQVList<int>& faces, AQVList<int>& result) {
    if (faces.GetCount() == 0) return;
    AQVList<int> partners;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList outer, inner;
        GetFaceLoopEdges(QVFace(faces[i]), &outer, &inner);
        AQVList<int> coedges;
        AppendAll(coedges, outer);
        AppendAll(coedges, inner);
        for (int k = 0; k < coedges.GetCount(); ++k) {
            const int partner = QVCoEdge(coedges[k]).GetPartner().GetTag();
            if (partner != 0) partners.AddUnique(partner);
        }
    }
    // Written only after the faces have been read, so result may be the same list as faces.
    for (int i = 0; i < partners.GetCount(); ++i) result.Append(partners[i]);
}

int OrderTwoWallFaces(const AQVList<int>& faces, const QVFace& reference, AQVList<int>& result) {
    if (faces.GetCount() != 2) return 0;
    const int a = faces[0], b = faces[1];
    const QVUnitVector N = PlaneNormalOf(reference);
    result.RemoveAll();
    result.Append(a);
    const QVCoEdge k = GetCoEdgeBetweenFaces(QVFace(a), QVFace(b), nullptr);
    if (!k.IsNull() && !result.Find(b)) {
        // A null or non-planar reference gives a dot product of 0, which puts the second face
        // first.
        if (Dot(N, k.GetMidTangent()) > 0.0) {
            result.Append(b);
        } else {
            result.RemoveAll();
            result.Append(b);
            result.Append(a);
        }
    }
    return result.GetCount() == 2 ? 1 : 0;
}

int OrderWallFaceChain(const AQVList<int>& faces, const QVFace& reference, AQVList<int>& result) {
    const int n = faces.GetCount();
    if (n == 0) return 0;
    if (n == 1) {
        result.AddUnique(faces[0]);
        return 1;
    }
    if (n == 2 && OrderTwoWallFaces(faces, reference, result)) return 1;
    const QVUnitVector N = PlaneNormalOf(reference);
    // From here result must be a different list from faces, which is still read after this
    // clearing.
    result.RemoveAll();
    int current = faces[0];
    result.Append(current);
    AQVList<int> remaining(faces);
    remaining.Remove(current);
    int steps = 0;
    int progress = 1;
    while (remaining.GetCount() > 0 && progress) {
        progress = 0;
        for (int i = 0; i < remaining.GetCount() && !progress; ++i) {
            const int b = remaining[i];
            const QVCoEdge k = GetCoEdgeBetweenFaces(QVFace(current), QVFace(b), nullptr);
            if (k.IsNull() || result.Find(b)) continue;
            // Only the first step tests the direction; later ones take the first unplaced
            // neighbour, without backtracking if that leads to a dead end.
            progress = steps == 0 ? (Dot(N, k.GetMidTangent()) > 0.0 ? 1 : 0) : 1;
            if (progress) {
                result.AddUnique(b);
                remaining.Remove(b);
                current = b;
                ++steps;
            }
        }
    }
    // A face listed twice is placed once, so the count falls short of n and the answer is 0.
    return result.GetCount() == n && progress ? 1 : 0;
}
