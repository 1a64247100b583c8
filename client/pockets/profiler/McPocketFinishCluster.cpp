// The last steps of a cluster whose sheet model is complete: which pockets take part, and the last
// pocket that has nothing left to profile.
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/profiler/McPocketProfiler.h"

namespace {

bool HasConcaveFloorOutline(const QVMcPocketFeature* pocket) {
    const AQVList<int>& floors = pocket->GetFaceList4();
    for (int i = 0; i < floors.GetCount(); ++i) {
        const QVFace face(floors[i]);
        if (face.IsNull())
            continue;
        QVTagList coedges;
        face.GetOuterLoop().GetCoEdges(coedges);
        for (int k = 0; k < coedges.GetCount(); ++k) {
            const int code = QVCoEdge(coedges[k]).GetConvexity();
            if (code == 1 || code == 3)
                return true;
        }
    }
    return false;
}

bool HasSomethingToProfile(const QVMcPocketFeature* pocket) {
    return pocket->GetFaceList1().GetCount() > 0 ||
           pocket->GetFaceList2().GetCount() + pocket->GetFaceList7().GetCount() > 0 ||
           pocket->GetWallLessMark() != 0 || pocket->GetMarkB() != 0 || HasConcaveFloorOutline(pocket);
}

} // namespace

int McPocketProfiler::SkipInFinalProfile(McPocketClusterInfo* info, QVMcPocketFeature* pocket) {
    if (!info || !pocket)
        return 1;
    return pocket->GetKind() == 4 ? 1 : 0;
}

void McPocketProfiler::FinishCluster(McPocketClusterInfo* info) {
    if (!info || !info->m_cluster)
        return;
    QVMcPocketCluster* cluster = info->m_cluster;
    const AQVList<QVMcPocketFeature*> pockets = cluster->GetPockets();
    const int count = pockets.GetCount();
    const int referenceMode = m_settings.GetReferenceBodyMode();
    for (int i = 0; i < count; ++i) {
        QVMcPocketFeature* pocket = pockets[i];
        if (!pocket || !cluster->GetPockets().Find(pocket) || SkipInFinalProfile(info, pocket) == 1)
            continue;
        if (i == count - 1 && referenceMode == 0 && !HasSomethingToProfile(pocket)) {
            // The run may still be rolled back, so the pocket is deleted only when the cluster's
            // steps end.
            cluster->GetPockets().Remove(pocket);
            m_retired.Add(pocket);
            break;
        }
    }
}
