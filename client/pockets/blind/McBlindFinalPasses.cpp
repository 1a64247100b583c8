// The final passes over the blind pocket list: pockets for bare faces, and the removal of pockets
// that have nothing to machine, a stepped floor, or blend faces with long non-convex edges. A
// pocket taken out of the list is deleted, which takes its marks off its faces: no later pass
// may find a face naming a pocket that is no longer in the list.
#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

// The faces of the pocket's walls, list-2 faces and the faces of its three blend lists.
AQVList<int> CollectPocketMachinedFaces(QVMcPocketFeature* pocket) {
    AQVList<int> faces;
    faces.AddAllUnique(pocket->GetFaceList1());
    faces.AddAllUnique(pocket->GetFaceList2());
    AQVList<int> blendFaces;
    CollectCflFeatureFaces(pocket->GetCflFeatures(), blendFaces);
    CollectCflFeatureFaces(pocket->GetSideBlends(), blendFaces);
    CollectCflFeatureFaces(pocket->GetBottomBlends(), blendFaces);
    faces.AddAllUnique(blendFaces);
    return faces;
}

} // namespace

// Reads outer loops only, so an edge around a hole or island never counts. Codes 1 and 3 are the
// pair that DropCoaxialStepPockets gathers as concave. An empty list gives 0.
int AnyFaceHasConcaveEdge(const AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList outer;
        McPocketRunCache::GetFaceLoopEdges(QVFace(faces[i]), &outer, nullptr);
        for (int k = 0; k < outer.num_entry(); ++k) {
            const int code = McPocketRunCache::GetCoEdgeConvexity(QVCoEdge(outer[k]));
            if (code == 1 || code == 3)
                return 1;
        }
    }
    return 0;
}

// The index moves on only when an entry is kept, because a removal brings the next entry to the
// same position. A null entry is removed too; its test stands first so that the others never read
// through it.
void McBlindPocketRecognizer::DropEmptyOrSteppedPockets(AQVList<QVMcPocketFeature*>& pockets) {
    for (int i = 0; i < pockets.GetCount();) {
        QVMcPocketFeature* pocket = pockets[i];
        if (pocket == nullptr || CollectPocketMachinedFaces(pocket).GetCount() == 0 ||
            AnyFaceHasConcaveEdge(pocket->GetFaceList4())) {
            pockets.Remove(pocket);
            delete pocket;
            continue;
        }
        ++i;
    }
}

// The walls are gathered once, before any pocket is built here, while the face mark is read anew
// for every face and so can also stop a face that was marked during the loop.
void McBlindPocketRecognizer::RecognizeBareFaces(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features) {
    if (faces.GetCount() == 0)
        return;
    AQVList<int> walls;
    for (int i = 0; i < features.GetCount(); ++i)
        if (features[i])
            walls.AddAllUnique(features[i]->GetFaceList1());
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int face = faces[i];
        if (GetMcPocketFeatureFaceAttrib(face) != nullptr || walls.Find(face))
            continue;
        int found = 1;
        AQVList<QVMcPocketFeature*> pockets = BuildInnerLoopPockets(QVFace(face), found, 0, 0, 0);
        // Filtering before the merge limits the test to pockets just built and keeps deleted
        // pointers out of features.
        DropEmptyOrSteppedPockets(pockets);
        features.AddAllUnique(pockets);
    }
}

// Codes 0 and 2 pass whatever the length; any other code passes only when the edge is short
// against the face's box. A null edge passes.
int IsEdgeConvexOrShort(const QVFace& face, const QVEdge& edge) {
    if (edge.IsNull())
        return 1;
    const int code = McPocketRunCache::GetCoEdgeConvexity(GetEdgeFirstCoEdge(edge));
    if (code == 0 || code == 2)
        return 1;
    const QVBox box = face.GetBox();
    const double diagonal = box.low().distance(box.high());
    // A box diagonal of 200 gives a limit of 10: an edge of length 8 passes and one of 12 fails.
    // The QV_RESABS term keeps the limit above the tolerance on tiny faces.
    return edge.GetLength() <= std::max(10.0 * QV_RESABS, diagonal / 20.0) ? 1 : 0;
}

// A face without a blend record or blend data gives 1, so it never causes a drop. A single long
// edge that is not convex is enough for 0.
int IsBlendFaceBoundaryShort(const QVFace& face) {
    McPocketCflFaceAttribute* attribute = GetMcPocketCflFaceAttribute(face.GetTag());
    CflFeature* blend = attribute ? attribute->GetFeature() : nullptr;
    if (blend == nullptr || blend->GetData() == nullptr)
        return 1;
    CflFeatureData* data = blend->GetData();
    // A filled fourth list is taken as it is. Only when it is empty are cross edges derived, as
    // outer coedges found on neither side of the blend.
    AQVList<int> cross = data->GetFourthIdList();
    if (cross.GetCount() == 0) {
        QVTagList outer;
        McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
        for (int i = 0; i < outer.num_entry(); ++i) {
            const QVCoEdge coedge(outer[i]);
            if (data->GetSide1Edges().Find(outer[i]) || data->GetSide2Edges().Find(outer[i]))
                continue;
            if (blend->GetType() == 1 && GetEdgeCurveKind(coedge.GetEdge()) == 0)
                continue; // a fillet's straight cross edges do not count
            cross.AddUnique(outer[i]);
        }
    }
    for (int i = 0; i < cross.GetCount(); ++i)
        if (!IsEdgeConvexOrShort(face, QVCoEdge(cross[i]).GetEdge()))
            return 0;
    return 1;
}

// Only kind-7 pockets without list-4 faces are tested; null entries stay in the list, unlike in
// DropEmptyOrSteppedPockets.
void McBlindPocketRecognizer::DropPocketsWithLongBlendEdges(AQVList<QVMcPocketFeature*>& features) {
    for (int i = 0; i < features.GetCount();) {
        QVMcPocketFeature* pocket = features[i];
        int drop = 0;
        if (pocket && pocket->GetKind() == 7 && pocket->GetFaceList4().GetCount() == 0) {
            const AQVList<int>& blends = pocket->GetFaceList9();
            for (int k = 0; k < blends.GetCount() && !drop; ++k)
                if (!IsBlendFaceBoundaryShort(QVFace(blends[k])))
                    drop = 1;
        }
        if (drop) {
            features.Remove(pocket);
            delete pocket;
            continue;
        }
        ++i;
    }
}

namespace {

void CollectOuterCoEdgesOfClass(const QVFace& face, int a, int b, QVTagList& out) {
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const int code = McPocketRunCache::GetCoEdgeConvexity(QVCoEdge(outer[i]));
        if (code == a || code == b)
            out.PushUnique(outer[i]);
    }
}

} // namespace

// Sets code to 1 when two opposite outer coedges border planar faces with opposed normals, and to
// 2 when exactly one coedge has an opposite. Code 1 wins, since the count is looked at only after
// the loop finds no such pair.
int IsFaceBetweenOppositeEdges(const QVFace& face, double tolerance, int& code) {
    code = 0;
    if (face.IsNull())
        return 0;
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    McPocketRecognitionContext context;
    QVTagList paired;
    for (int i = 0; i < outer.num_entry(); ++i) {
        QVCoEdge opposite;
        context.FindOppositeCoEdgeOnFace(QVCoEdge(outer[i]), opposite);
        if (opposite.IsNull())
            continue;
        paired.PushUnique(outer[i]);
        const QVFace a = QVCoEdge(outer[i]).GetAdjacentFace();
        const QVFace b = opposite.GetAdjacentFace();
        if (GetFaceSurfaceKind(a) == 0 && GetFaceSurfaceKind(b) == 0) {
            const double cosine = a.GetPlaneNormal() % b.GetPlaneNormal();
            // Normals (0,0,1) and (0,0,-1) have a cosine of -1, so the sum is 0 and passes; equal
            // normals give 2 and fail. With a tolerance of 0, about 0.00014 radians of deviation
            // still passes.
            if (std::fabs(cosine + 1.0) <= tolerance + 1e-8) {
                code = 1;
                return 1;
            }
        }
    }
    if (paired.num_entry() == 1) {
        code = 2;
        return 1;
    }
    return 0;
}

// Crosses the class 1 and 3 edges of the first list-4 face and keeps the list-1 walls whose axis
// lies on the line through point along direction. A zero direction is turned away before it is
// normalised.
void CollectCoaxialWallFaces(QVMcPocketFeature* pocket, const QVVector& direction, const QVPosition& point,
                             AQVList<int>& faces) {
    if (pocket == nullptr || direction == QVVector(0, 0, 0) || pocket->GetFaceList4().GetCount() == 0 ||
        pocket->GetFaceList1().GetCount() == 0)
        return;
    QVTagList concave;
    CollectOuterCoEdgesOfClass(QVFace(pocket->GetFaceList4()[0]), 1, 3, concave);
    const QVUnitVector axisDirection = normalise(direction);
    for (int i = 0; i < concave.num_entry(); ++i) {
        const QVFace s = QVCoEdge(concave[i]).GetAdjacentFace();
        if (s.IsNull() || !pocket->GetFaceList1().Find(s.GetTag()))
            continue;
        // Starts at 7, a kind the test below refuses, so a query that leaves it untouched drops
        // the face.
        int kind = 7, approximated = 0;
        QVPosition axisPoint;
        QVUnitVector axis;
        double first = 0.0, second = 0.0;
        GetFaceSurfaceParamsEx(s, kind, approximated, axisPoint, axis, first, second);
        if (kind != 1 && kind != 2 && kind != 3 && kind != 6)
            continue;
        int code = 0;
        if (IsFaceBetweenOppositeEdges(s, 0.0, code) || parallel(axis, direction) == 0)
            continue;
        // A parallel axis may still be offset. With point at the origin and direction (0,0,1),
        // axis points (0,0,5) and (0,0,-5) are accepted and (3,0,5) is refused. The zero vector
        // stands for an axis point that coincides with point.
        const QVUnitVector toAxis = normalise(axisPoint - point);
        if (toAxis == axisDirection || toAxis == QVUnitVector(-1.0 * QVVector(axisDirection)) ||
            QVVector(toAxis) == QVVector(0, 0, 0))
            faces.AddUnique(s.GetTag());
    }
}

// Without a machining direction nothing changes. A candidate is a kind-1 pocket whose first list-4
// face has its normal along that direction and outer edges of both classes.
void McBlindPocketRecognizer::DropCoaxialStepPockets(AQVList<QVMcPocketFeature*>& features) {
    QVVector direction;
    GetSettings()->GetMachiningDirection(direction);
    if (direction.len() == 0.0)
        return;
    QVVector axisDirection, axisPoint;
    GetSettings()->GetTurnAxis(axisDirection, axisPoint);
    const QVPosition point(axisPoint.x(), axisPoint.y(), axisPoint.z());
    AQVList<QVMcPocketFeature*> marked;
    for (int i = 0; i < features.GetCount(); ++i) {
        QVMcPocketFeature* pocket = features[i];
        if (pocket == nullptr || pocket->GetKind() != 1 || pocket->GetFaceList4().GetCount() == 0 ||
            pocket->GetFaceList3().GetCount() == 0 || pocket->GetFaceList1().GetCount() == 0)
            continue;
        const QVFace floor(pocket->GetFaceList4()[0]);
        const QVUnitVector normal = floor.GetPlaneNormal();
        if (parallel(normal, direction) == 0)
            continue;
        QVTagList concave, convex;
        CollectOuterCoEdgesOfClass(floor, 1, 3, concave);
        CollectOuterCoEdgesOfClass(floor, 0, 2, convex);
        if (concave.num_entry() == 0 || convex.num_entry() == 0)
            continue;
        AQVList<int> walls;
        CollectCoaxialWallFaces(pocket, direction, point, walls);
        // Pockets are only marked here. Removing one now would shift the entries that i has yet to
        // visit, and the call is itself handed the whole list.
        AddPocketIfNeighbourBottomParallel(walls, pocket, features, direction, marked);
    }
    // A pocket taken out of the list is deleted: its faces must not keep marks naming it.
    for (int i = 0; i < marked.GetCount(); ++i) {
        features.Remove(marked[i]);
        delete marked[i];
    }
}
