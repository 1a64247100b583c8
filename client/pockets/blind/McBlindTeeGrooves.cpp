// Tee grooves: a floor whose single inner loop climbs walls to an undercut face facing the floor,
// and the blend and face lists of the groove; also the inner-loop screening of bottom faces.
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "MIL/para/MDL/QVLoop.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketRecognitionContext.h"

int HasBlendedInnerLoopEdge(const QVFace& face) {
    if (face.IsNull())
        return 0;
    McPocketRecognitionContext context;
    QVTagList outer, inner;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, &inner);
    for (int i = 0; i < inner.num_entry(); ++i) {
        QVCoEdge out;
        int shape = 0;
        CflFeature* blend = nullptr;
        if (ResolveBlendedEdgeWithWidth(context, QVCoEdge(inner[i]), out, shape, blend, 0, 1))
            return 1;
    }
    return 0;
}

int WalkTeeGrooveCoEdge(const QVFace& floor, const QVCoEdge& coedge, AQVList<int>& faces) {
    if (coedge.IsNull() || floor.IsNull())
        return 0;
    McPocketRecognitionContext context;
    faces.AddUnique(floor.GetTag());
    QVCoEdge wallCoEdge;
    int shape = 0;
    CflFeature* blend = nullptr;
    if (!ResolveBlendedEdgeWithWidth(context, coedge, wallCoEdge, shape, blend, 0, 1) || wallCoEdge.IsNull())
        return 0;
    faces.AddUnique(wallCoEdge.GetFace().GetTag());
    QVCoEdge opposite;
    context.FindOppositeCoEdgeOnFace(wallCoEdge, opposite);
    if (opposite.IsNull())
        return 0;
    const int code = McPocketRunCache::GetCoEdgeConvexity(opposite);
    if (code != 1 && code != 3)
        return 0;
    QVCoEdge beyond;
    if (!ResolveBlendedEdgeWithWidth(context, opposite, beyond, shape, blend, 0, 1) || beyond.IsNull())
        return 0;
    const QVFace q = beyond.GetFace();
    faces.AddUnique(q.GetTag());
    return AreFacesOpposed(q, floor);
}

int IsTeeGrooveFloor(const QVFace& floor, AQVList<int>& faces) {
    if (floor.IsNull())
        return 0;
    QVTagList inner;
    GetFaceOuterInnerLoops(floor, nullptr, &inner);
    if (inner.num_entry() != 1)
        return 0;
    QVTagList coedges;
    QVLoop(inner[0]).GetCoEdges(coedges);
    if (coedges.num_entry() == 0)
        return 0;
    for (int i = 0; i < coedges.num_entry(); ++i)
        if (!WalkTeeGrooveCoEdge(floor, QVCoEdge(coedges[i]), faces))
            return 0;
    return 1;
}

void CollectInnerLoopBlends(const AQVList<int>& grooveFaces, const QVFace& face, AQVList<CflFeature*>& blends) {
    if (face.IsNull() || grooveFaces.GetCount() == 0)
        return;
    QVTagList inner;
    GetFaceOuterInnerLoops(face, nullptr, &inner);
    for (int l = 0; l < inner.num_entry(); ++l) {
        QVTagList coedges;
        QVLoop(inner[l]).GetCoEdges(coedges);
        int added = 0;
        for (int i = 0; i < coedges.num_entry(); ++i) {
            McPocketRecognitionContext context;
            QVCoEdge out;
            int shape = 0;
            CflFeature* blend = nullptr;
            if (ResolveBlendedEdgeWithWidth(context, QVCoEdge(coedges[i]), out, shape, blend, 0, 1) && blend &&
                grooveFaces.Find(out.GetFace().GetTag()))
                added += blends.AddUnique(blend) ? 1 : 0;
        }
        if (added)
            return;
    }
}

void AddVertexBlendNeighbours(AQVList<CflFeature*>& blends) {
    // The list grows while it is walked: blends added are examined too.
    for (int i = 0; i < blends.GetCount(); ++i) {
        CflFeature* blend = blends[i];
        if (blend == nullptr || blend->GetData() == nullptr || blend->GetData()->GetBlendFaces().GetCount() == 0)
            continue;
        McPocketRecognitionContext context;
        QVTagList all;
        GetAdjacentFacesByLoop(QVFace(blend->GetData()->GetBlendFaces()[0]), all, nullptr, nullptr);
        for (int k = 0; k < all.num_entry(); ++k) {
            CflFeature* next = nullptr;
            if (context.GetFaceCflFeature(all[k], next) && next && next->GetTopologicalType() == 2)
                blends.AddUnique(next);
        }
    }
}

void CollectOuterLoopBlends(const QVFace& face, AQVList<CflFeature*>& blends) {
    if (face.IsNull())
        return;
    McPocketRecognitionContext context;
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        QVCoEdge out;
        CflFeature* blend = nullptr;
        int count = 0;
        if (context.ResolveBlendedEdge(QVCoEdge(outer[i]), out, blend, count, 1) && blend)
            blends.AddUnique(blend);
    }
    AddVertexBlendNeighbours(blends);
}

void CollectVertexBlendNeighbours(const AQVList<CflFeature*>& blends, AQVList<int>& faces) {
    if (faces.GetCount() == 0)
        return;
    for (int i = 0; i < blends.GetCount(); ++i) {
        CflFeature* blend = blends[i];
        if (blend == nullptr || blend->GetTopologicalType() != 2 || blend->GetData() == nullptr ||
            blend->GetData()->GetBlendFaces().GetCount() == 0)
            continue;
        McPocketRecognitionContext context;
        QVTagList all;
        GetAdjacentFacesByLoop(QVFace(blend->GetData()->GetBlendFaces()[0]), all, nullptr, nullptr);
        for (int k = 0; k < all.num_entry(); ++k) {
            CflFeature* other = nullptr;
            if (context.GetFaceCflFeature(all[k], other) && other && !blends.Find(other))
                faces.AddUnique(all[k]);
        }
    }
}

void CollectBlendFacesOf(const AQVList<CflFeature*>& outerBlends, const QVFace& face, AQVList<int>& faces) {
    if (face.IsNull())
        return;
    McPocketRecognitionContext context;
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        QVCoEdge out;
        CflFeature* blend = nullptr;
        int count = 0;
        if (context.ResolveBlendedEdge(QVCoEdge(outer[i]), out, blend, count, 1) && !out.IsNull())
            faces.AddUnique(out.GetFace().GetTag());
    }
    CollectVertexBlendNeighbours(outerBlends, faces);
}
