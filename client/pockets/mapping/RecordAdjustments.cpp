// The adjustments a record gets just before its feature is made: the tie of a protrusion's
// highest faces, the side fillets of a slot-like pocket that hold on to no ring edge, and the
// sequence of clean-ups that runs them.
#include <cmath>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"

// Only volume type 2, which SetPocketInfoTypes gives to kind 4, is measured. An early return
// leaves the mark as it was. A nonzero mark makes ReleaseUnfitBottomSheet keep the bottom sheet.
void CMfgMcPocketMapper::MarkTiedTopFaces(CMfgMcPocketInfo* record) {
    if (!record || record->m_volumeType != 2 || record->m_faceIds6.GetCount() == 0)
        return;
    const QVFace base(record->m_faceIds6[0]);
    if (GetFaceSurfaceKind(base) != 0 || record->m_faceIds5.GetCount() == 0)
        return;
    const QVVector axis(record->m_axis[0], record->m_axis[1], record->m_axis[2]);
    if (axis.len() < QV_RESNOR)
        return;
    const QVUnitVector n(axis);
    const QVPosition p0 = GetFaceInteriorPoint(base);
    double best = 0.0;
    int tied = 0;
    for (int i = 0; i < record->m_faceIds5.GetCount(); ++i) {
        const QVFace face(record->m_faceIds5[i]);
        if (GetFaceSurfaceKind(face) != 0)
            continue;
        const QVPosition p = GetFaceInteriorPoint(face);
        // The height is the distance to the base plane and so has no sign: a face 3 below the
        // plane counts the same as one 3 above it.
        const double d = (p - p.project_on_plane(p0, n)).len();
        if (best - QV_RESABS < d && d < best + QV_RESABS) {
            best = d;
            tied = 1;
        }
        // A clearly higher face cancels an earlier tie. Heights 5, 8, 8 end tied, while 8, 8, 10
        // do not. After a tie best equals d, so this branch cannot undo the mark just set.
        if (d > best + QV_RESABS) {
            best = d;
            tied = 0;
        }
    }
    record->m_tiedTopFaces = tied;
}

// The ring edges must not be empty: with none to match, each fillet with edges on both sides would
// count as detached and be dropped.
void CMfgMcPocketMapper::PruneDetachedSideFillets(CMfgMcPocketInfo* record) {
    if (!record || record->m_pocketKind != 2 || record->m_ssfFaces.GetCount() != 0 ||
        record->m_sideFillets.GetCount() == 0 || record->m_eighthIds.GetCount() == 0)
        return;
    AQVList<CflFeature*> fillets = record->m_sideFillets;
    AQVList<int> sffs = record->m_sffFaces;
    for (int i = 0; i < fillets.GetCount();) {
        CflFeature* fillet = fillets[i];
        CflFeatureData* data = fillet ? fillet->GetData() : nullptr;
        // A fillet whose data or side edges are missing cannot be judged, so it stays.
        if (!data || data->GetSide1Edges().GetCount() == 0 || data->GetSide2Edges().GetCount() == 0) {
            ++i;
            continue;
        }
        int attached = 0;
        for (const AQVList<int>* side : {&data->GetSide1Edges(), &data->GetSide2Edges()})
            for (int k = 0; k < side->GetCount() && !attached; ++k)
                if (record->m_eighthIds.Find(QVCoEdge((*side)[k]).GetEdge().GetTag()))
                    attached = 1;
        if (attached) {
            ++i;
            continue;
        }
        if (data->GetBlendFaces().GetCount() > 0)
            sffs.Remove(data->GetBlendFaces()[0]);
        // The index stays put here, since the next fillet moves into the freed place.
        fillets.remove(i);
    }
    record->m_sideFillets = fillets;
    record->m_sffFaces = sffs;
}
