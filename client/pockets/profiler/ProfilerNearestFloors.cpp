// The floors of a cluster's pockets nearest to a boundary of a sheet face.
#include <limits>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/profiler/ProfilerSheetMapping.h"

AQVList<int> CollectInnerLoopCoEdges(const AQVList<int>& faces) {
    AQVList<int> out;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList inner;
        GetFaceLoopEdges(QVFace(faces[i]), nullptr, &inner);
        for (int k = 0; k < inner.num_entry(); ++k)
            out.AddUnique(inner[k]);
    }
    return out;
}

int HaveParallelAxes(QVMcPocketFeature* a, QVMcPocketFeature* b) {
    if (!a || !b)
        return 0;
    return parallel(a->GetAxis(), b->GetAxis()) != 0 ? 1 : 0;
}

int GetFaceDistanceToCoEdges(const QVFace& face, const AQVList<int>& coedges, double& distance) {
    distance = std::numeric_limits<double>::max();
    if (face.IsNull())
        return 0;
    const QVUnitVector normal = face.GetPlaneNormal();
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        if (coedge.IsNull())
            continue;
        const QVPosition middle = coedge.GetMidPos();
        const MILResult<QVPosition> closest = MILFace(face.GetTag()).GetClosestPointOn(middle);
        if (!closest.IsOk())
            continue;
        const QVVector offset = closest.Value() - middle;
        if (offset.len() > 0.0 && parallel(offset, normal) != 0) {
            distance = offset % offset;
            return 1;
        }
    }
    return 0;
}

int GetFloorDistanceToCoEdges(QVMcPocketFeature* pocket, const AQVList<int>& coedges, double& distance) {
    distance = std::numeric_limits<double>::max();
    if (!pocket)
        return 0;
    const AQVList<int>& floors = pocket->GetFaceList4();
    for (int i = 0; i < floors.GetCount(); ++i)
        if (GetFaceDistanceToCoEdges(QVFace(floors[i]), coedges, distance))
            return 1;
    return 0;
}

void KeepNearestFloorPockets(AQVList<QVMcPocketFeature*>& pockets, AQVList<QVUtilSheetFeature*>& sheets,
                             const AQVList<int>& coedges) {
    double best = std::numeric_limits<double>::max();
    AQVList<QVMcPocketFeature*> keptPockets;
    AQVList<QVUtilSheetFeature*> keptSheets;
    for (int i = 0; i < pockets.GetCount(); ++i) {
        // The lists are index-aligned; a pocket without an entry in the util sheet list has no
        // util sheet to detach.
        if (i >= sheets.GetCount())
            break;
        double d = 0.0;
        if (!GetFloorDistanceToCoEdges(pockets[i], coedges, d))
            continue;
        if (best - QV_RESABS < d && d < best + QV_RESABS) {
            keptPockets.AddUnique(pockets[i]);
            keptSheets.AddUnique(sheets[i]);
        } else if (d < best - QV_RESABS) {
            best = d;
            keptPockets.RemoveAll();
            keptSheets.RemoveAll();
            keptPockets.Add(pockets[i]);
            keptSheets.Add(sheets[i]);
        }
    }
    pockets = keptPockets;
    sheets = keptSheets;
}
