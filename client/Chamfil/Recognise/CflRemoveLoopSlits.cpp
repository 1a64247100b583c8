// Slitting the loop of a blend face: coedges opened into planar slit faces whose new edges keep the
// coedges' own curves, and the query of the loop's end coedges.
#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflRemoveShared.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEulerOps.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "featuremodel/CflRecords.h"

namespace {

// How the slit plane faces and how the new edge's curve runs.
enum class LoopSlitKind { Loop, Given, Shared };

// Opens the coedge's edge on the coedge's side into a planar slit face; steps that fail are passed
// over.
void LoopSlit(const QVCoEdge& coedge, LoopSlitKind kind) {
    if (coedge.IsNull())
        return;
    QVCurve curve = CflRemovalCopyCoEdgeCurve(coedge);
    const bool reverse = kind == LoopSlitKind::Shared || coedge.MDLCoEdge::GetSense().GetValue() == 0;
    if (reverse && curve.IsValid()) {
        QVCurve reversed = curve.GetReversed();
        DeleteCurveEntity(curve);
        curve = reversed;
    }
    const QVPosition s = coedge.MILCoEdge::GetStartPos().GetValue();
    const QVPosition e = coedge.MILCoEdge::GetEndPos().GetValue();
    const QVPosition m = coedge.MILCoEdge::GetMidPos().GetValue();
    const QVVector normal = kind == LoopSlitKind::Given ? CflRemovalUnit((e - s) * (m - s))
                                                        : CflRemovalUnit(CflRemovalUnit(m - s) * CflRemovalUnit(e - s));
    QVModelOps ops;
    QVSurface plane;
    const int havePlane = ops.CreatePlane(m, normal, plane);
    const QVEulerOps euler;
    const QVGeomAttacher attacher;
    QVFace face;
    QVEdge edge;
    if (!euler.SlitEdge(coedge, face, edge)) {
        if (curve.IsValid())
            DeleteCurveEntity(curve);
        return;
    }
    if (havePlane && plane.IsValid())
        (void)attacher.AttachSurface(face, plane, 1);
    if (curve.IsValid() && !attacher.AttachCurve(edge, curve, 1, 1))
        DeleteCurveEntity(curve);
}

// The coedges of the blend face's first loop, from its first coedge on the face, by "next".
AQVList<int> LoopOfBlend(CflFeature* feature) {
    CflFeatureData* data = feature ? feature->GetData() : nullptr;
    if (!data)
        return AQVList<int>();
    return CflRemovalLoopCoEdges(QVFace(data->GetBlendFaces().FirstOrZero()));
}

} // namespace

void CflFilletRemover::SlitBlendLoop(CflFeature* feature, int /*body*/) {
    // The loop is listed first: every slit changes the loop that a walk would follow.
    const AQVList<int> coedges = LoopOfBlend(feature);
    for (int i = 0; i < coedges.GetCount(); ++i)
        LoopSlit(QVCoEdge(coedges[i]), LoopSlitKind::Loop);
}

void CflFilletRemover::SlitCoEdges(CflFeature* /*feature*/, const AQVList<int>& coedges, int /*body*/) {
    for (int i = 0; i < coedges.GetCount(); ++i)
        LoopSlit(QVCoEdge(coedges[i]), LoopSlitKind::Given);
}

void CflFilletRemover::SlitSharedCrossEdges(CflChain* chain, int /*body*/) {
    if (!chain)
        return;
    AQVList<CflFeature*> features;
    chain->CollectFeatures(features);
    AQVList<int> seen, shared;
    for (int i = 0; i < features.GetCount(); ++i) {
        CflFeatureData* data = features[i] ? features[i]->GetData() : nullptr;
        if (!data)
            continue;
        const AQVList<int> springEdges = CflRemovalSpringEdges(*data);
        const AQVList<int> loop = LoopOfBlend(features[i]);
        for (int k = 0; k < loop.GetCount(); ++k) {
            const int edge = QVCoEdge(loop[k]).GetEdge().GetTag();
            if (springEdges.Find(edge))
                continue;
            if (seen.Find(edge))
                shared.AddUnique(edge);
            else
                seen.Append(edge);
        }
    }
    for (int i = 0; i < shared.GetCount(); ++i) {
        QVCoEdge coedge(QVEdge(shared[i]).MILEdge::GetFirstCoEdge().GetTag());
        const QVCoEdge partner(coedge.GetPartner().GetTag());
        if (partner.IsValid() && partner.MDLCoEdge::GetSense().GetValue() == 0)
            coedge = partner;
        LoopSlit(coedge, LoopSlitKind::Shared);
    }
}

void CflFilletRemover::GetCrossCoEdges(CflFeature* feature, AQVList<int>& coedges) const {
    CflFeatureData* data = feature ? feature->GetData() : nullptr;
    if (!data || data->GetSide1Edges().GetCount() == 0)
        return;
    const int first = data->GetSide1Edges()[0];
    QVCoEdge c(QVCoEdge(first).MILCoEdge::GetNext().GetTag());
    for (int guard = 0; guard < 100000 && !c.IsNull() && c.GetTag() != first; ++guard) {
        if (!data->GetSide1Edges().Find(c.GetTag()) && !data->GetSide2Edges().Find(c.GetTag()))
            coedges.Append(c.GetTag());
        c = QVCoEdge(c.MILCoEdge::GetNext().GetTag());
    }
}
