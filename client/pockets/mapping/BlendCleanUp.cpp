// The chamfer/fillet clean-up of a record just before its feature is made: top fillets that reach
// the floor, TFFs that are side blends, CSFs that are top blends at the floor, and the slot sides
// of a slot that becomes a pocket.
#include <cmath>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVUnitVector.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "profiles/QVFaceUtil.h"

namespace {

// Gives 0 when there is no feature, no data or no blend face, so a result other than 0 also proves
// that the feature has data.
int CleanUpBlendFace(CflFeature* feature) {
    if (!feature || !feature->GetData()) return 0;
    const AQVList<int>& blends = feature->GetData()->GetBlendFaces();
    return blends.GetCount() > 0 ? blends[0] : 0;
}

// The co-edges of every loop of the face.
AQVList<int> AllCoEdgesOf(int face) {
    QVFaceUtil util;
    QVTagList outer, inner;
    util.GetFaceOuterInnerEdges(face, &outer, &inner);
    AQVList<int> all;
    for (int i = 0; i < outer.GetCount(); ++i) all.Append(outer[i]);
    for (int i = 0; i < inner.GetCount(); ++i) all.Append(inner[i]);
    return all;
}

} // namespace

// Goes through the candidates in order and stops at the first that decides: a TFF ends the search
// with 0, a CEF or a face square to the axis marks the blend face and gives 1. A CEF listed behind
// a TFF is therefore not reached.
int CMfgMcPocketMapper::TopFilletReachesCefOrAxisFace(CMfgMcPocketInfo* record, int blendFace,
                                                      const AQVList<int>& candidates, AQVList<int>& marked) {
    for (int i = 0; i < candidates.GetCount(); ++i) {
        const int face = candidates[i];
        if (record->m_tffFaces.Find(face)) return 0;
        int reached = record->m_cefFaces.Find(face) ? 1 : 0;
        if (!reached) {
            const QVUnitVector n = QVFace(face).GetPlaneNormal();
            // The axis need not have unit length, so the dot product is divided by its length:
            // axis (0, 0, 2) and normal (0, 0, -1) give -1, which passes because the direction is
            // ignored. A zero axis or a null normal leaves the face unreached.
            const double len = std::sqrt(record->m_axis[0] * record->m_axis[0] + record->m_axis[1] * record->m_axis[1] +
                                         record->m_axis[2] * record->m_axis[2]);
            if (len > 0 && !(n == QVNullUnitVector)) {
                const double dot =
                    (n.x() * record->m_axis[0] + n.y() * record->m_axis[1] + n.z() * record->m_axis[2]) / len;
                reached = std::fabs(std::fabs(dot) - 1.0) < 1e-9 ? 1 : 0;
            }
        }
        if (reached) {
            marked.AddUnique(blendFace);
            return 1;
        }
    }
    return 0;
}

// Handles pocket kind 1 only, and of its top fillets those of type 1 and angle type 2 whose
// topological type is not 2. Fillets and faces are collected first and removed after the loop,
// because the reach test reads the TFF list and would otherwise depend on the order of the
// fillets.
void CMfgMcPocketMapper::DropTopFilletsAtCefs(CMfgMcPocketInfo* record) {
    if (!record || record->m_pocketKind != 1) return;
    AQVList<int> marked;
    AQVList<CflFeature*> dropped;
    for (int i = 0; i < record->m_topFillets.GetCount(); ++i) {
        CflFeature* f = record->m_topFillets[i];
        if (!f || f->GetType() != 1 || f->GetTopologicalType() == 2 || !f->GetGeom() || !f->GetData()) continue;
        if (f->GetGeom()->GetAngleType() != 2) continue;
        const int blend = CleanUpBlendFace(f);
        const AQVList<int> coedges = AllCoEdgesOf(blend);
        AQVList<int> candidates;
        for (int c = 0; c < coedges.GetCount(); ++c) {
            const int across = QVCoEdge(coedges[c]).GetAdjacentFace().GetTag();
            // Leaves out the faces the fillet rests on, so that the candidates are those met
            // across its remaining edges.
            if (across == 0 || f->GetData()->GetSide1Faces().Find(across) || f->GetData()->GetSide2Faces().Find(across))
                continue;
            candidates.AddUnique(across);
        }
        if (TopFilletReachesCefOrAxisFace(record, blend, candidates, marked)) dropped.AddUnique(f);
    }
    if (marked.GetCount() == 0) return;
    for (int i = 0; i < dropped.GetCount(); ++i) record->m_topFillets.Remove(dropped[i]);
    for (int i = 0; i < marked.GetCount(); ++i) record->m_tffFaces.Remove(marked[i]);
}

// A face in both lists stays a side fillet face. Only the face list changes; the top fillet
// features are kept.
void CMfgMcPocketInfo::RemoveSideFilletFacesFromTffs() {
    if (m_pocketKind != 1 || m_sffFaces.GetCount() == 0 || m_tffFaces.GetCount() == 0) return;
    for (int i = 0; i < m_sffFaces.GetCount(); ++i) m_tffFaces.Remove(m_sffFaces[i]);
}

// A face that is both CSF and TFF loses its CSF entry when a CEF meets it across an edge that is
// not one of the fillet's springs. It stays a TFF.
void CMfgMcPocketInfo::RemoveTopBlendFacesFromCsfs() {
    if (m_pocketKind != 1 || m_csfFaces.GetCount() == 0 || m_tffFaces.GetCount() == 0 || m_cefFaces.GetCount() == 0)
        return;
    AQVList<int> common, marked;
    for (int i = 0; i < m_csfFaces.GetCount(); ++i)
        if (m_tffFaces.Find(m_csfFaces[i])) common.Add(m_csfFaces[i]);
    if (common.GetCount() == 0) return;
    for (int i = 0; i < m_topFillets.GetCount(); ++i) {
        CflFeature* f = m_topFillets[i];
        const int blend = CleanUpBlendFace(f);
        if (!blend || !common.Find(blend)) continue;
        // The spring co-edges run on the blend face; the CEF's co-edge along the same edge is their
        // partner, so the two are compared by their edge.
        AQVList<int> spring;
        for (const AQVList<int>* side : {&f->GetData()->GetSide1Edges(), &f->GetData()->GetSide2Edges()})
            for (int k = 0; k < side->GetCount(); ++k) spring.AddUnique(QVCoEdge((*side)[k]).GetEdge().GetTag());
        // Without springs every shared edge would count as a hit, so such a fillet is passed over.
        if (spring.GetCount() == 0) continue;
        for (int c = 0; c < m_cefFaces.GetCount(); ++c) {
            const AQVList<int> coedges = AllCoEdgesOf(m_cefFaces[c]);
            int hit = 0;
            for (int k = 0; k < coedges.GetCount() && !hit; ++k) {
                const QVCoEdge coedge(coedges[k]);
                // With springs 1 and 2 and end edges 3 and 4, a CEF along edge 3 is a hit and one
                // along edge 1 is not.
                if (coedge.GetAdjacentFace().GetTag() == blend && !spring.Find(coedge.GetEdge().GetTag())) hit = 1;
            }
            if (hit) {
                marked.AddUnique(blend);
                break;
            }
        }
    }
    for (int i = 0; i < marked.GetCount(); ++i) m_csfFaces.Remove(marked[i]);
}

// The ninth faces and the eighth ids are cleaned by looking up the SSFs, so both steps must come
// before the SSF list is emptied.
void CMfgMcPocketInfo::DropSlotSides() {
    AQVList<int> ring;
    for (int i = 0; i < m_ninthFaces.GetCount(); ++i)
        if (!m_ssfFaces.Find(m_ninthFaces[i])) ring.AddUnique(m_ninthFaces[i]);
    m_ninthFaces = ring;
    for (int i = 0; i < m_ssfFaces.GetCount(); ++i) {
        const AQVList<int> coedges = AllCoEdgesOf(m_ssfFaces[i]);
        for (int k = 0; k < coedges.GetCount(); ++k) {
            const QVCoEdge coedge(coedges[k]);
            const int across = coedge.GetAdjacentFace().GetTag();
            // Drops the edges between two different SSFs; an edge with the same face on both sides
            // is left alone.
            if (across != m_ssfFaces[i] && m_ssfFaces.Find(across)) m_eighthIds.Remove(coedge.GetEdge().GetTag());
        }
    }
    m_ssfFaces.RemoveAll();
    // Loops over a copy because fillets are removed from the record's own list on the way.
    AQVList<CflFeature*> bottom = m_bottomFillets;
    for (int i = 0; i < bottom.GetCount(); ++i) {
        CflFeature* f = bottom[i];
        if (!f || !f->GetGeom() || !f->GetData() || f->GetGeom()->GetAngleType() != 2) continue;
        // Feature and blend face leave together so that the two bottom lists agree; fillets of
        // another angle type stay.
        m_bottomFillets.Remove(f);
        m_bffFaces.Remove(CleanUpBlendFace(f));
    }
}
