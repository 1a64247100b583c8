// The edge contour of a blind milling feature: the outer boundary of the region of its floor (with
// its bottom blends when they form one simple region), or of its protruding faces at the top.
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

namespace {

// The region of the faces is simple when its boundaries hold one coedge in all.
int IsSimpleContourRegion(const AQVList<int>& faces, int withInnerLoops) {
    QVRegion region(faces, withInnerLoops);
    AQVList<int> coedges;
    for (int i = 0; i < region.GetBoundaryList().GetCount(); ++i)
        if (QVBoundary* b = region.GetBoundaryList()[i]) GetFinCoEdgeTags(*b, coedges);
    return coedges.GetCount() == 1;
}

// Appends the edges of the region's outer boundary (the largest when there are several).
void AppendOuterContourEdges(const AQVList<int>& faces, AQVList<int>& edges) {
    QVRegion region(faces, 0);
    QVBoundary* outer = region.GetLargestOuterBoundary();
    if (!outer) return;
    AQVList<int> coedges;
    GetFinCoEdgeTags(*outer, coedges);
    for (int i = 0; i < coedges.GetCount(); ++i) edges.AddUnique(QVCoEdge(coedges[i]).GetEdge().GetTag());
}

int HasSupportedEndBlend(CMfgMillingFeature* feature) {
    CMfgPtrList blends;
    feature->GetTopFilletFeatures(blends);
    feature->GetBottomFilletFeatures(blends);
    for (CMfgPtrList::POSITION pos = blends.GetHeadPosition(); pos;) {
        auto* blend = dynamic_cast<CMfgFilletFeature*>(static_cast<CMfgFeature*>(blends.GetNext(pos)));
        if (blend && blend->GetSupportFlag()) return 1;
    }
    return 0;
}

}  // namespace

void CMfgMillingFeatureParameterizer::ComputeEdgeContour(CMfgMillingFeature* feature, AQVList<int>& edges,
                                                         QVTagList* bodies, int extend) {
    if (!feature || feature->GetEndType() != 1) return;
    AQVList<int> N;
    AQVList<int> floors;
    feature->GetCEFs(floors);
    const int type = feature->GetType();
    if (feature->GetVolumeType() == 2) {
        AQVList<int> faces, ends;
        feature->GetFaces(faces);
        feature->GetFaceIds6(ends);
        for (int i = 0; i < faces.GetCount(); ++i)
            for (int k = 0; k < ends.GetCount(); ++k) {
                if (faces[i] == ends[k]) continue;
                const QVTagList shared = GetSharedEdges(QVFace(faces[i]), QVFace(ends[k]));
                for (int j = 0; j < shared.num_entry(); ++j) N.AddUnique(QVCoEdge(shared[j]).GetEdge().GetTag());
            }
    } else if (type == 4) {
        if (floors.GetCount() != 1) return;
        if (extend != 1 && !HasSupportedEndBlend(feature)) return;
        AQVList<int> L = floors, all;
        feature->GetBFFs(L);
        feature->GetFaces(all);
        const AQVList<int>* base = &floors;
        if (IsSimpleContourRegion(L, 0))
            base = &L;
        else if (IsSimpleContourRegion(all, 1))
            base = &all;
        AppendOuterContourEdges(*base, N);
        if (extend == 1 && bodies && !feature->HasBFFs()) ExtendEdgeContour(N, *bodies, *base);
    } else if (type == 6) {
        if (floors.GetCount() != 1) return;
        AppendOuterContourEdges(floors, N);
        if (extend == 1 && bodies && !feature->HasBFFs()) ExtendEdgeContour(N, *bodies, floors);
    }
    edges = N;
}
