// The last steps of a cluster whose sheet model is complete: which pockets take part, and the last
// pocket that has nothing left to profile.
#include <cmath>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTransf.h"
#include "modelutil/ModelQueryBodies.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketModuleLists.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/profiler/ProfilerSheetGeometry.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/profiler/McPocketSheetGraph.h"
#include "pockets/profiler/ProfilerSupport.h"

namespace {

constexpr int kTopLevel = 2147483647;

int LevelOf(AQVOrderedMap<int, int>& levels, int face) {
    int level = -1;
    return levels.Lookup(face, level) ? level : -1;
}

// The faces across the coedges of the face's loops, each once.
AQVList<int> FacesAround(int face) {
    AQVList<int> around;
    QVTagList coedges;
    GetFaceAllLoopEdges(QVFace(face), &coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVFace across = QVCoEdge(coedges[i]).GetAdjacentFace();
        if (!across.IsNull())
            around.AddUnique(across.GetTag());
    }
    return around;
}

void AddFaces(QVUtilSheetFeature* sheet, const AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i)
        sheet->GetFaces().AddUnique(faces[i]);
}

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

} // namespace

int McPocketProfiler::HasSomethingToProfile(const QVMcPocketFeature* pocket) {
    if (!pocket)
        return 0;
    const bool something = pocket->GetFaceList1().GetCount() > 0 ||
                           pocket->GetFaceList2().GetCount() + pocket->GetFaceList7().GetCount() > 0 ||
                           pocket->GetWallLessMark() != 0 || pocket->GetMarkB() != 0 ||
                           HasConcaveFloorOutline(pocket);
    return something ? 1 : 0;
}

int McPocketProfiler::SkipInFinalProfile(McPocketClusterInfo* info, QVMcPocketFeature* pocket) {
    if (!info || !pocket)
        return 1;
    // A pocket whose floor an island of the cluster covers leaves the cluster; it is deleted when
    // the cluster's steps end.
    if (info->m_cluster &&
        SharesFloorWithKind4Pocket(pocket, info->m_cluster->GetPockets(), McPocketPublishedFaces())) {
        info->m_cluster->GetPockets().Remove(pocket);
        m_retired.AddUnique(pocket);
        return 1;
    }
    if (HandleConcaveInnerLoops(info, pocket) == 1)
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
        if (pocket->GetSheetFeature())
            ComputeFinalProfile(cluster, pocket->GetSheetFeature(), info);
    }
    if (referenceMode == 0)
        return;
    // Level sheets in chain order; the step between consecutive ones is the depth of the upper
    // pocket, and the first one cuts the reference body unless the first cut is suppressed.
    int cutFirst = m_firstCutSuppression == 0 ? 1 : 0;
    QVVector axisVector;
    cluster->GetAxis(axisVector);
    const QVUnitVector axis = UnitAxis(axisVector);
    const AQVList<QVMcPocketFeature*> remaining = cluster->GetPockets();
    QVMcPocketFeature* previous = nullptr;
    for (int l = 0; l < remaining.GetCount(); ++l) {
        QVMcPocketFeature* pocket = remaining[l];
        if (!pocket || !pocket->GetSheetFeature())
            continue;
        if (m_firstCutSuppression != 0 && l == remaining.GetCount() - 1)
            m_firstCutSuppression = 0;
        if (MakeLevelSheet(pocket, info) != 1)
            continue;
        if (previous)
            previous->SetDepth((AsPosition(pocket->GetPosition()) - AsPosition(previous->GetPosition())) % -axis);
        previous = pocket;
        if (cutFirst) {
            CutReferenceBody(pocket);
            cutFirst = 0;
        }
    }
}

void McPocketProfiler::MergePocketFaceLists(QVMcPocketFeature* target, QVMcPocketFeature* merged) {
    if (!target || !merged || target == merged)
        return;
    const AQVList<int> floors = merged->GetFaceList4();
    const AQVList<int> walls = merged->GetFaceList1();
    const AQVList<int> supports = merged->GetFaceList6();
    for (int i = 0; i < floors.GetCount(); ++i)
        target->GetFaceList4().Add(floors[i]);
    for (int i = 0; i < walls.GetCount(); ++i)
        target->GetFaceList1().Add(walls[i]);
    for (int i = 0; i < supports.GetCount(); ++i)
        target->GetFaceList6().Add(supports[i]);
    if (target->GetWallLessMark() == 0 && merged->GetWallLessMark() == 1)
        target->SetWallLessMark(1);
}

int McPocketProfiler::MakeLevelSheet(QVMcPocketFeature* pocket, McPocketClusterInfo* info) {
    if (!pocket || !info || pocket->IsMergedLevel() || !info->m_cluster || !info->m_sheetModel)
        return 0;
    McPocketSheetGraph* graph = m_sheetGraph.graph.get();
    QVUtilSheetFeature* sheet = pocket->GetSheetFeature();
    if (!graph || !sheet || sheet->GetFaces().GetCount() == 0)
        return 0;
    McPocketSheetModel* model = info->m_sheetModel;
    AQVOrderedMap<int, QVUtilSheetFeature*> faceSheets = model->m_faceSheets;
    AQVOrderedMap<QVUtilSheetFeature*, QVMcPocketFeature*> sheetPockets = model->m_sheetFeatures;
    AQVOrderedMap<int, int>& levels = graph->GetLevelMap();
    const int level = sheet->GetGroup();

    // The faces next to the sheet that belong to a sheet of the model.
    const AQVList<int> own = sheet->GetFaces();
    AQVList<int> neighbours;
    for (int i = 0; i < own.GetCount(); ++i) {
        const AQVList<int> around = FacesAround(own[i]);
        for (int k = 0; k < around.GetCount(); ++k) {
            QVUtilSheetFeature* holder = nullptr;
            if (!own.Find(around[k]) && faceSheets.Lookup(around[k], holder) && holder)
                neighbours.AddUnique(around[k]);
        }
    }
    bool found = false;
    for (int i = 0; i < neighbours.GetCount(); ++i) {
        const int top = neighbours[i];
        if (LevelOf(levels, top) != kTopLevel)
            continue;
        found = true;
        if (m_firstCutSuppression == 0)
            sheet->GetFaces().AddUnique(top);
        const AQVList<int> around = FacesAround(top);
        for (int k = 0; k < around.GetCount(); ++k) {
            QVUtilSheetFeature* other = nullptr;
            QVMcPocketFeature* owner = nullptr;
            if (!faceSheets.Lookup(around[k], other) || !other || other == sheet ||
                !sheetPockets.Lookup(other, owner) || !owner || !info->m_cluster->GetPockets().Find(owner))
                continue;
            if (other->GetGroup() == level) {
                owner->SetMergedLevel(1);
                MergePocketFaceLists(pocket, owner);
                AddFaces(sheet, other->GetFaces());
            } else if (other->GetGroup() < level) {
                AddFaces(sheet, other->GetFaces());
            }
        }
    }
    if (!found) {
        for (int i = 0; i < neighbours.GetCount(); ++i) {
            QVUtilSheetFeature* lower = nullptr;
            if (LevelOf(levels, neighbours[i]) >= level || !faceSheets.Lookup(neighbours[i], lower) || !lower)
                continue;
            const AQVList<int> faces = lower->GetFaces();
            AddFaces(sheet, faces);
            for (int k = 0; k < faces.GetCount(); ++k) {
                if (LevelOf(levels, faces[k]) == kTopLevel)
                    continue;
                levels.SetAt(faces[k], level);
                faceSheets.SetAt(faces[k], sheet);
            }
            found = true;
        }
        if (found)
            model->m_faceSheets = faceSheets;
    }
    if (!found)
        return 0;

    QVBody sewn = ModelQueryFaces().SewFaceList(sheet->GetFaces());
    if (sewn.IsNull())
        return 0;
    // Onto the plane through the pocket's position, from whichever side the sheet lies.
    QVPosition point;
    QVUnitVector normal;
    if (GetPlanarFaceParams(QVFace(sheet->GetFaces()[0]), point, normal)) {
        const double height = (point - AsPosition(pocket->GetPosition())) % normal;
        if (std::fabs(height) > 1e-8)
            sewn.Transform(GetTranslateTransf(-height * normal));
    }
    pocket->SetSheetBodyTag(sewn.GetTag());
    pocket->SetKind(6);
    return 1;
}
