// The bulge point of a side fillet in a wall section: the section plane cuts a fillet face in an
// arc, and the circle it lies on can be run either way between the two corner points. A point
// inside the fillet face, taken into the section plane, tells the profile builder which way the
// arc runs.
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVEdge.h"
#include "containers/AQVOrderedMap.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/ProfileEdgeRecord.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"

void CMfgMcPocketMapper::PlaceSideFilletMidPoints(CMfgMcPocketInfo* record, AQV_Lin_List& records,
                                                  const QVPosition& position, const QVUnitVector& normal) {
    if (!record || record->m_sideFillets.GetCount() == 0)
        return;
    // Each fillet's first blend face; a later fillet of the same face replaces an earlier one.
    AQVOrderedMap<int, CflFeature*> fillets;
    for (int i = 0; i < record->m_sideFillets.GetCount(); ++i) {
        CflFeature* fillet = record->m_sideFillets[i];
        if (!fillet || !fillet->GetData() || fillet->GetData()->GetBlendFaces().GetCount() == 0)
            continue;
        fillets.SetAt(fillet->GetData()->GetBlendFaces()[0], fillet);
    }
    const AQV_Lin_List copy = records;
    for (int i = 0; i < copy.num_entry(); ++i) {
        auto* section = static_cast<ProfileEdgeRecord*>(copy[i]);
        CflFeature* fillet = nullptr;
        if (!section || !fillets.Lookup(section->GetTag(), fillet))
            continue;
        int e1 = 0;
        int e2 = 0;
        if (!section->GetStartEdge(e1) || !section->GetEndEdge(e2) || e1 == 0 || e2 == 0)
            continue;
        const QVPosition a = GetEdgeStartPos(QVEdge(e1)).project_on_plane(position, normal);
        const QVPosition b = GetEdgeStartPos(QVEdge(e2)).project_on_plane(position, normal);
        const MILResult<QVPosition> inside = GetPointInsideFace(MILFace(section->GetTag()));
        if (!inside.IsOk())
            continue;
        const QVVector chord = b - a;
        const double length = chord.len();
        if (length < QV_RESABS)
            continue;
        const QVPosition c = inside.Value().project_on_plane(position, normal);
        const QVPosition g = c.project(a, chord);
        const double t = (g - a).len() / length;
        if (t > 0.0 && t < 1.0) {
            section->SetCheckPoint(c);
            section->SetCheckOnEdge(1);
        }
    }
}
