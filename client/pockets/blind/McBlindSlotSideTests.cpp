// Shape tests of the sides of an undercut slot and of tee grooves: likeness of side blends and
// walls, plain top faces, the distance across a side face, faces facing each other, and the pocket
// pair tests that find the floor of a tee groove.
#include <cmath>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/QVMcPocketFeature.h"

QVUnitVector GetFaceOutwardNormal(const QVFace& face) {
    if (face.IsNull())
        return QVUnitVector();
    if (GetFaceSurfaceKind(face) == 0)
        return face.GetPlaneNormal();
    return face.GetNormalAtPos(McPocketRunCache::GetFaceInnerPoint(face));
}

int AreFacesOpposed(const QVFace& a, const QVFace& b) {
    if (a.IsNull() || b.IsNull())
        return 0;
    return GetFaceOutwardNormal(a) % GetFaceOutwardNormal(b) < -QV_RESABS ? 1 : 0;
}

int AddIfOpposed(const QVFace& a, const QVFace& b, AQVList<int>& faces) {
    if (!AreFacesOpposed(a, b))
        return 0;
    faces.AddUnique(b.GetTag());
    return 1;
}

int AllCoEdgesConvex(const QVTagList& coedges) {
    if (coedges.num_entry() == 0)
        return 0;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const int code = McPocketRunCache::GetCoEdgeConvexity(QVCoEdge(coedges[i]));
        if (code != 0 && code != 2)
            return 0;
    }
    return 1;
}

int AreTopFacesPlain(const AQVList<int>& faces) {
    if (faces.GetCount() == 0)
        return 0;
    QVTagList coedges;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace face(faces[i]);
        QVTagList outer, inner;
        GetFaceOuterInnerLoops(face, nullptr, &inner);
        for (int k = 0; k < inner.num_entry(); ++k) {
            QVTagList loop;
            QVLoop(inner[k]).GetCoEdges(loop);
            if (loop.num_entry() > 0) {
                const int code = McPocketRunCache::GetCoEdgeConvexity(QVCoEdge(loop[0]));
                if (code == 1 || code == 3)
                    return 0; // a boss stands on the face
            }
        }
        McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
        coedges.PushAllUnique(outer);
    }
    return AllCoEdgesConvex(coedges);
}

int GetOppositeEdgeDistance(const QVCoEdge& coedge, double& distance) {
    if (coedge.IsNull())
        return 0;
    McPocketRecognitionContext context;
    QVCoEdge opposite;
    context.FindOppositeCoEdgeOnFace(coedge, opposite);
    if (opposite.IsNull() || GetEdgeCurveKind(opposite.GetEdge()) != 0)
        return 0;
    QVPosition point;
    QVVector direction;
    if (!opposite.GetEdge().GetLineParams(point, direction) || direction.len() == 0.0)
        return 0;
    const QVPosition mid = coedge.GetMidPos();
    const QVUnitVector unit = normalise(direction);
    const QVPosition foot = point + ((mid - point) % unit) * QVVector(unit);
    distance = mid.distance(foot);
    return 1;
}

double GetFaceBlendSize(const QVFace& face) {
    if (face.IsNull())
        return 0.0;
    McPocketRecognitionContext context;
    CflFeature* blend = nullptr;
    if (!context.GetFaceCflFeature(face.GetTag(), blend) || blend == nullptr)
        return 0.0;
    const std::vector<double> values = CflGeomValues(blend->GetGeom());
    return values.empty() ? 0.0 : values[0];
}

int AreFacesAlike(const QVFace& a, const QVFace& b) {
    if (a.IsNull() || b.IsNull())
        return 0;
    const int kind = GetFaceSurfaceKind(a);
    if (kind != GetFaceSurfaceKind(b))
        return 0;
    if (kind == 0)
        return std::fabs(GetFaceBlendSize(a) - GetFaceBlendSize(b)) < 1e-8 ? 1 : 0;
    if (kind != 1)
        return 0;
    QVPosition pa, pb;
    double ra = 0.0, rb = 0.0, ha = 0.0, hb = 0.0;
    QVUnitVector axisA, axisB;
    if (!a.GetConeParams(pa, ra, ha, axisA).GetValue() || !b.GetConeParams(pb, rb, hb, axisB).GetValue())
        return 0;
    if (parallel(axisA, axisB) == 0 || std::fabs(ra - rb) >= 1e-8 || std::fabs(ha - hb) >= 1e-8)
        return 0;
    // Coaxial faces are not alike: b's axis point must lie off a's axis line.
    const QVPosition onAxis = pa + ((pb - pa) % axisA) * QVVector(axisA);
    return pb.distance(onAxis) >= QV_RESABS ? 1 : 0;
}

int HaveEqualNormalAngles(const QVFace& floor, const QVFace& a, const QVFace& b) {
    if (floor.IsNull() || a.IsNull() || b.IsNull())
        return 0;
    const QVUnitVector n = floor.GetPlaneNormal();
    double angleA = 0.0, angleB = 0.0;
    if (!GetFaceOutwardNormal(a).angle(n, angleA, 1) || !GetFaceOutwardNormal(b).angle(n, angleB, 1))
        return 0;
    return std::fabs(angleA - angleB) < QV_RESABS ? 1 : 0;
}

int ContainsPocketFaces(QVMcPocketFeature* a, QVMcPocketFeature* b) {
    if (a == nullptr || b == nullptr)
        return 0;
    AQVList<int> facesA, facesB;
    facesA.AddAllUnique(a->GetFaceList1());
    facesA.AddAllUnique(a->GetFaceList4());
    facesB.AddAllUnique(b->GetFaceList1());
    facesB.AddAllUnique(b->GetFaceList4());
    return facesA.ContainsAll(facesB);
}

namespace {

// The first face of the pocket's lists 5 and 6, 0 when both are empty.
int FirstEndFace(QVMcPocketFeature* pocket) {
    if (pocket->GetFaceList5().GetCount() > 0)
        return pocket->GetFaceList5()[0];
    if (pocket->GetFaceList6().GetCount() > 0)
        return pocket->GetFaceList6()[0];
    return 0;
}

int OuterLoopConvex(const QVFace& face) {
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    return AllCoEdgesConvex(outer);
}

int HasOneInnerLoop(const QVFace& face) {
    QVTagList inner;
    GetFaceOuterInnerLoops(face, nullptr, &inner);
    return inner.num_entry() == 1 ? 1 : 0;
}

} // namespace

int FindSmallerRingFace(QVMcPocketFeature* a, QVMcPocketFeature* b, QVFace& floor) {
    if (a == nullptr || b == nullptr)
        return 0;
    const QVFace fa(FirstEndFace(a)), fb(FirstEndFace(b));
    if (fa.IsNull() || fb.IsNull())
        return 0;
    if (GetFaceSurfaceKind(fa) != 0 || GetFaceSurfaceKind(fb) != 0 || !HasOneInnerLoop(fa) || !HasOneInnerLoop(fb))
        return 0;
    floor = McPocketRunCache::GetFaceArea(fa) > McPocketRunCache::GetFaceArea(fb) + QV_RESABS ? fb : fa;
    return OuterLoopConvex(floor);
}

int FindOtherConvexFace(QVMcPocketFeature* a, QVMcPocketFeature* b, const QVFace& floor, QVFace& face) {
    if (a == nullptr || b == nullptr)
        return 0;
    const QVFace fa(FirstEndFace(a)), fb(FirstEndFace(b));
    if (fa.IsNull() || fb.IsNull())
        return 0;
    if (fa.GetTag() != floor.GetTag())
        face = fa;
    else if (fb.GetTag() != floor.GetTag())
        face = fb;
    else
        return 0;
    return OuterLoopConvex(face);
}

int McBlindPocketRecognizer::HasDirection() {
    QVVector direction;
    GetSettings()->GetMachiningDirection(direction);
    const double length = direction.len();
    return length != 0.0 ? 1 : 0; // a length that is not a number counts as a direction
}

int McBlindPocketRecognizer::HasOpposedFaceBehindBlends(const QVFace& face, const AQVList<CflFeature*>& blends) {
    AQVList<int> blendFaces;
    CollectCflFeatureFaces(blends, blendFaces);
    if (blendFaces.GetCount() == 0)
        return 0;
    for (int i = 0; i < blends.GetCount(); ++i)
        if (blends[i] == nullptr || blends[i]->GetData() == nullptr || !blends[i]->GetData()->HasSupportOtherThan1Or4())
            return 0;
    for (int i = 0; i < blendFaces.GetCount(); ++i) {
        const QVFace blend(blendFaces[i]);
        QVTagList adjacent;
        GetAdjacentFaces(blend, adjacent);
        for (int k = 0; k < adjacent.num_entry(); ++k) {
            const QVFace g(adjacent[k]);
            if (g.GetTag() == face.GetTag())
                continue;
            const QVCoEdge border = McPocketRunCache::GetCoEdgeBetweenFaces(g, blend);
            if (border.IsNull())
                continue;
            const int code = McPocketRunCache::GetCoEdgeConvexity(border);
            if ((code == 1 || code == 3) && AreFacesOpposed(g, face))
                return 1;
        }
    }
    return 0;
}

namespace {

QVFace FirstBlendFace(CflFeature* blend) {
    if (blend == nullptr || blend->GetData() == nullptr || blend->GetData()->GetBlendFaces().GetCount() == 0)
        return QVFace();
    return QVFace(blend->GetData()->GetBlendFaces()[0]);
}

// Both null, or both present and alike.
int BothNullOrAlike(const QVFace& a, const QVFace& b) {
    if (a.IsNull() && b.IsNull())
        return 1;
    return AreFacesAlike(a, b);
}

} // namespace

void McBlindPocketRecognizer::ResolveSideFaces(const QVCoEdge& coedge, QVFace& wall, QVFace& firstBlend,
                                               QVFace& topBlend) {
    wall = QVFace();
    firstBlend = QVFace();
    topBlend = QVFace();
    McPocketRecognitionContext& context = GetContext();
    QVCoEdge resolved;
    int shape = 0;
    CflFeature* blend = nullptr;
    if (!ResolveBlendedEdgeWithWidth(context, coedge, resolved, shape, blend, 0, 1) || resolved.IsNull())
        return;
    firstBlend = FirstBlendFace(blend);
    if (shape != 0)
        return;
    wall = resolved.GetFace();
    QVCoEdge opposite;
    context.FindOppositeCoEdgeOnFace(resolved, opposite);
    if (opposite.IsNull())
        return;
    QVCoEdge beyond;
    CflFeature* top = nullptr;
    if (ResolveBlendedEdgeWithWidth(context, opposite, beyond, shape, top, 0, 1))
        topBlend = FirstBlendFace(top);
}

int McBlindPocketRecognizer::AreSidesAlike(const QVFace& floor, const QVTagList& coedges) {
    if (coedges.num_entry() != 2 || floor.IsNull())
        return 0;
    QVFace wall[2], first[2], top[2];
    for (int i = 0; i < 2; ++i)
        ResolveSideFaces(QVCoEdge(coedges[i]), wall[i], first[i], top[i]);
    if (!BothNullOrAlike(first[0], first[1]) || !BothNullOrAlike(top[0], top[1]))
        return 0;
    if (wall[0].IsNull() && wall[1].IsNull())
        return 1;
    return AreFacesAlike(wall[0], wall[1]) && HaveEqualNormalAngles(floor, wall[0], wall[1]) ? 1 : 0;
}
