// Top fillet reclassification: the blends a pocket hands over as top blends that are really
// vertical corner blends between two walls move to the side blends, and those that turn sharply
// between two floor blends next to the floor move to the bottom blends.
#include <cmath>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVUnitVector.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/mapping/FaceEdgeRoutines.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/revolution/RevolvedFaceSets.h"

namespace {

// Two tangents closer than this (radians) run on smoothly.
constexpr double kTangentContinuityAngle = 0.10471975511965978;

int TopBlendFace(CflFeature* feature) {
    if (!feature || !feature->GetData()) return 0;
    const AQVList<int>& blends = feature->GetData()->GetBlendFaces();
    return blends.GetCount() > 0 ? blends[0] : 0;
}

QVTagList OuterCoEdgesOf(int face) {
    QVFaceUtil util;
    QVTagList outer;
    util.GetFaceOuterInnerEdges(face, &outer, nullptr);
    return outer;
}

// 1 when a co-edge lies on a smooth edge (convexity codes 2 to 4).
int AnyCoEdgeOnSmoothEdge(const AQVList<int>& coedges) {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const int code = QVCoEdge(coedges[i]).GetConvexity();
        if (code >= 2 && code <= 4) return 1;
    }
    return 0;
}

int NearlyParallelTangents(const QVUnitVector& a, const QVUnitVector& b) {
    const double dot = a.x() * b.x() + a.y() * b.y() + a.z() * b.z();
    if (std::fabs(std::fabs(dot) - 1.0) < 1e-9) return 1;
    return std::acos(std::max(-1.0, std::min(1.0, dot))) < kTangentContinuityAngle ? 1 : 0;
}

} // namespace

void CMfgMcPocketMapper::ReclassifyTopFillets(CMfgMcPocketInfo* record) {
    if (!record || record->m_pocketIntB == 1) return;
    AQVList<CflFeature*> work = record->m_topFillets;
    if (work.GetCount() == 0 || record->m_tffFaces.GetCount() == 0) return;
    AQVList<int> sefs = record->m_sefFaces;
    if (record->m_ssfFaces.GetCount() > 0 && sefs.GetCount() > 1)
        for (int i = 0; i < record->m_ssfFaces.GetCount(); ++i) sefs.Remove(record->m_ssfFaces[i]);
    for (;;) {
        const int sff = record->m_sffFaces.GetCount(), bff = record->m_bffFaces.GetCount();
        for (int i = 0; i < work.GetCount();) {
            CflFeature* feature = work[i];
            if (feature && feature->GetData() &&
                (ReclassifyTopFilletAsSide(feature, sefs, record) || ReclassifyTopFilletAsBottom(feature, record))) {
                work.remove(i);
                continue;
            }
            ++i;
        }
        if (record->m_sffFaces.GetCount() <= sff && record->m_bffFaces.GetCount() <= bff) break;
    }
}

int CMfgMcPocketMapper::ReclassifyTopFilletAsSide(CflFeature* feature, const AQVList<int>& sefs,
                                                  CMfgMcPocketInfo* record) {
    if (!feature || !record || !feature->GetData()) return 0;
    const AQVList<int>& side1 = feature->GetData()->GetSide1Faces();
    const AQVList<int>& side2 = feature->GetData()->GetSide2Faces();
    if (side1.GetCount() == 0 || side2.GetCount() == 0) return 0;
    AQVList<int> walls;
    for (const AQVList<int>* list : {&record->m_csfFaces, &record->m_vsfFaces, &record->m_ssfFaces})
        for (int i = 0; i < list->GetCount(); ++i)
            if (!sefs.Find((*list)[i])) walls.AddUnique((*list)[i]);
    for (int i = 0; i < record->m_sffFaces.GetCount(); ++i) walls.AddUnique(record->m_sffFaces[i]);
    int hits1 = 0, hits2 = 0;
    for (int i = 0; i < walls.GetCount(); ++i) {
        if (side1.Find(walls[i])) ++hits1;
        if (side2.Find(walls[i])) ++hits2;
    }
    if (hits1 == 0 || hits2 == 0) return 0;
    AQVList<int> around;
    const int blend = TopBlendFace(feature);
    const QVTagList outer = OuterCoEdgesOf(blend);
    for (int i = 0; i < outer.GetCount(); ++i) {
        const QVFace across = QVCoEdge(outer[i]).GetAdjacentFace();
        if (!across.IsNull()) around.AddUnique(across.GetTag());
    }
    CollectFacesAroundFace(blend, around);
    int allAround = 1;
    for (int i = 0; i < record->m_cefFaces.GetCount() && allAround; ++i)
        if (!around.Find(record->m_cefFaces[i])) allAround = 0;
    if (allAround) return 0;
    MoveTopFilletToSide(feature, record);
    return 1;
}

void CMfgMcPocketMapper::MoveTopFilletToSide(CflFeature* feature, CMfgMcPocketInfo* record) {
    const int blend = TopBlendFace(feature);
    AQVList<CflFeature*> top = record->m_topFillets, side = record->m_sideFillets;
    AQVList<int> tff = record->m_tffFaces, sff = record->m_sffFaces;
    side.AddUnique(feature);
    if (blend) sff.AddUnique(blend);
    tff.Remove(blend);
    top.Remove(feature);
    record->m_topFillets = top;
    record->m_tffFaces = tff;
    record->m_sideFillets = side;
    record->m_sffFaces = sff;
}

int CMfgMcPocketMapper::ReclassifyTopFilletAsBottom(CflFeature* feature, CMfgMcPocketInfo* record) {
    if (!feature || !record || !feature->GetData()) return 0;
    if (!TopFilletBelongsToBottom(feature, record)) return 0;
    MoveTopFilletToBottom(feature, record);
    return 1;
}

void CMfgMcPocketMapper::MoveTopFilletToBottom(CflFeature* feature, CMfgMcPocketInfo* record) {
    const int blend = TopBlendFace(feature);
    AQVList<CflFeature*> top = record->m_topFillets, bottom = record->m_bottomFillets;
    AQVList<int> tff = record->m_tffFaces, bff = record->m_bffFaces;
    if (blend) bff.AddUnique(blend);
    bottom.AddUnique(feature);
    tff.Remove(blend);
    top.Remove(feature);
    record->m_topFillets = top;
    record->m_tffFaces = tff;
    record->m_bottomFillets = bottom;
    record->m_bffFaces = bff;
}

int CMfgMcPocketMapper::CollectBlendNeighboursInBffs(CflFeature* feature, CMfgMcPocketInfo* record,
                                                     AQVList<int>& faces, AQVList<int>& coedges) {
    if (!record || record->m_bffFaces.GetCount() == 0) return 0;
    const QVTagList outer = OuterCoEdgesOf(TopBlendFace(feature));
    int found = 0;
    for (int i = 0; i < outer.GetCount(); ++i) {
        const QVFace across = QVCoEdge(outer[i]).GetAdjacentFace();
        if (across.IsNull() || !record->m_bffFaces.Find(across.GetTag())) continue;
        faces.AddUnique(across.GetTag());
        coedges.AddUnique(outer[i]);
        found = 1;
    }
    return found;
}

void CMfgMcPocketMapper::SplitCoEdgesByAdjacentFace(AQVList<int> coedges, int first, int second, AQVList<int>& a,
                                                    AQVList<int>& b) {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const int across = QVCoEdge(coedges[i]).GetAdjacentFace().GetTag();
        if (across == first) a.AddUnique(coedges[i]);
        else if (across == second) b.AddUnique(coedges[i]);
    }
}

void CMfgMcPocketMapper::FindAdjacentCoEdgePair(const AQVList<int>& a, const AQVList<int>& b, int& first,
                                                int& second) {
    for (int i = 0; i < a.GetCount(); ++i) {
        const QVCoEdge c(a[i]);
        const int before = QVCoEdge(c.GetPrevious().GetTag()).GetTag();
        if (before && b.Find(before)) {
            first = a[i];
            second = before;
            return;
        }
        const int after = c.GetNext().GetTag();
        if (after && b.Find(after)) {
            first = a[i];
            second = after;
            return;
        }
    }
}

int CMfgMcPocketMapper::CoEdgesTangentContinuous(int a, int b) {
    if (a == 0 || b == 0) return 0;
    const QVCoEdge ca(a), cb(b);
    if (ca.GetNext().GetTag() == b) return NearlyParallelTangents(ca.GetEndTangent(), cb.GetStartTangent());
    if (cb.GetNext().GetTag() == a) return NearlyParallelTangents(cb.GetEndTangent(), ca.GetStartTangent());
    return 0;
}

int CMfgMcPocketMapper::TopFilletBelongsToBottom(CflFeature* feature, CMfgMcPocketInfo* record) {
    AQVList<int> faces, coedges;
    if (!CollectBlendNeighboursInBffs(feature, record, faces, coedges) || faces.GetCount() != 2) return 0;
    AQVList<int> a, b;
    SplitCoEdgesByAdjacentFace(coedges, faces[0], faces[1], a, b);
    int first = 0, second = 0;
    FindAdjacentCoEdgePair(a, b, first, second);
    if (first == 0 || second == 0 || CoEdgesTangentContinuous(first, second)) return 0;
    if (!AnyCoEdgeOnSmoothEdge(coedges) && feature->GetType() == 2) return 0;
    if (coedges.GetCount() != 2) return 0;
    if (CoEdgeEndsTouchFaces(coedges, record->m_cefFaces)) return 1;
    return CoEdgeEndsTouchFaces(coedges, record->m_csfFaces);
}
