// The final profile step of one sheet of a cluster: the pocket's final profile sheet and islands,
// the report to the application, the link to the pocket of the next level (support faces and the
// split of the walls), and the absorption of the sheet into that level with the merge of the
// pockets met there. Sheets are consumed level by level up to the top sheet.
#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketEvents.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/profiler/ProfilerFinalGeometry.h"
#include "pockets/profiler/McPocketSheetGraph.h"
#include "pockets/profiler/ProfilerSupport.h"

namespace {

QVMcPocketFeature* PocketOf(McPocketSheetModel* model, QVUtilSheetFeature* sheet) {
    QVMcPocketFeature* pocket = nullptr;
    if (!model || !sheet || !model->m_sheetFeatures.Lookup(sheet, pocket))
        return nullptr;
    return pocket;
}

// The faces of the pocket's blends.
void AddBlendFaces(QVMcPocketFeature* pocket, AQVList<int>& faces) {
    AQVList<CflFeature*>& blends = pocket->GetCflFeatures();
    for (int i = 0; i < blends.GetCount(); ++i) {
        CflFeatureData* data = blends[i] ? blends[i]->GetData() : nullptr;
        if (data)
            faces.AddAllUnique(data->GetBlendFaces());
    }
}

// 1 when some face of `a` shares an edge with some face of `b`.
bool ShareAnEdge(const AQVList<int>& a, const AQVList<int>& b) {
    for (int i = 0; i < a.GetCount(); ++i)
        for (int k = 0; k < b.GetCount(); ++k)
            if (a[i] != b[k] && GetSharedEdges(QVFace(a[i]), QVFace(b[k])).num_entry() > 0)
                return true;
    return false;
}

// The coedges of the faces' outer boundary (several faces: the boundary of their region).
AQVList<int> OuterBoundaryOf(const AQVList<int>& faces) {
    QVUtilSheetFeature probe;
    probe.SetFaces(faces);
    AQVList<int> coedges;
    probe.GetOuterBoundaryCoEdges(coedges);
    return coedges;
}

} // namespace

int McPocketProfiler::IsSheetReadyForFinalProfile(QVUtilSheetFeature* sheet, McPocketClusterInfo* info) {
    McPocketSheetGraph* graph = m_sheetGraph.graph.get();
    if (!sheet || !info || !info->m_cluster || !info->m_sheetModel || !graph)
        return 0;
    const AQVList<QVUtilSheetFeature*> next = graph->GetNextLevelSheets(sheet);
    if (next.GetCount() > 0) {
        if (!next[0])
            return 0;
        if (next[0]->GetGroup() != mcprofiler::kTopSheetLevel)
            return 1;
    }
    // Below the top sheet only: a pocket that stands on support faces.
    QVMcPocketFeature* pocket = PocketOf(info->m_sheetModel, sheet);
    return pocket && pocket->GetFaceList6().GetCount() > 0 ? 1 : 0;
}

int McPocketProfiler::FindNextPocket(McPocketClusterInfo* info, QVUtilSheetFeature* sheet, QVMcPocketFeature*& pocket,
                                     QVMcPocketFeature*& next, QVUtilSheetFeature*& nextSheet) {
    pocket = nullptr;
    next = nullptr;
    nextSheet = nullptr;
    McPocketSheetGraph* graph = m_sheetGraph.graph.get();
    if (!info || !info->m_sheetModel || !sheet || !graph)
        return 0;
    pocket = PocketOf(info->m_sheetModel, sheet);
    const AQVList<QVUtilSheetFeature*> sheets = graph->GetNextLevelSheets(sheet);
    if (!pocket || sheets.GetCount() == 0 || !sheets[0] || sheets[0]->GetGroup() == mcprofiler::kTopSheetLevel)
        return 0;
    nextSheet = sheets[0];
    next = PocketOf(info->m_sheetModel, nextSheet);
    return next ? 1 : 0;
}

int McPocketProfiler::CheckPocketPair(McPocketClusterInfo* info, QVMcPocketFeature* pocket, QVMcPocketFeature* next) {
    return info && info->IsReachable(pocket, next) ? 1 : 0;
}

int McPocketProfiler::GetNextFloorFaces(QVMcPocketFeature* next, AQVList<int>& floors) {
    if (!next)
        return 0;
    floors = next->GetFaceList4();
    if (floors.GetCount() == 0 && next->GetKind() == 3)
        floors = next->GetFaceList5();
    return floors.GetCount() > 0 ? 1 : 0;
}

int McPocketProfiler::FilterNextFloorFaces(McPocketSheetModel* model, QVMcPocketFeature* pocket,
                                           QVMcPocketFeature* next, QVUtilSheetFeature* sheet,
                                           AQVList<int>& floors) {
    if (!model || !pocket || !next)
        return 0;
    return KeepFacesTouchingPocket(model, pocket, next, sheet, floors);
}

void McPocketProfiler::UpdateSupportFaces(QVMcPocketFeature* pocket, QVMcPocketFeature* next, AQVList<int>& floors,
                                          int queued) {
    if (!pocket || !next || floors.GetCount() == 0)
        return;
    const AQVList<int> previous = pocket->GetFaceList6();
    const QVFace first(floors[0]);
    int set = 0;
    // A support face on the next floor's surface stays in front.
    for (int i = 0; i < previous.GetCount(); ++i) {
        if (!AreFacesOnSameSurface(QVFace(previous[i]), first))
            continue;
        if (!floors.Find(previous[i]))
            floors.InsertAt(previous[i], 0);
        pocket->SetFaceList6(floors);
        set = 1;
    }
    if (previous.GetCount() == 0 || next->GetFaceList6().GetCount() > 0)
        pocket->SetFaceList6(floors);
    if (!set && queued && next->GetFaceList6().GetCount() == 0) {
        AQVList<int> own = pocket->GetFaceList1();
        own.AddAllUnique(pocket->GetFaceList4());
        own.AddAllUnique(pocket->GetFaceList3());
        AddBlendFaces(pocket, own);
        for (int i = 0; i < floors.GetCount(); ++i) {
            AQVList<int> one;
            one.Add(floors[i]);
            if (ShareAnEdge(one, own)) {
                pocket->SetFaceList6(floors);
                break;
            }
        }
    }
    RestoreSupportFaces(pocket, previous);
}

void McPocketProfiler::RestoreSupportFaces(QVMcPocketFeature* pocket, const AQVList<int>& previous) {
    if (!pocket || pocket->GetKind() != 2)
        return;
    AQVList<int> walls = pocket->GetFaceList1();
    AddBlendFaces(pocket, walls);
    walls.AddAllUnique(pocket->GetFaceList2());
    // A through pocket keeps its own support faces unless the new ones touch its walls.
    if (!ShareAnEdge(walls, pocket->GetFaceList6()))
        pocket->SetFaceList6(previous);
}

void McPocketProfiler::SplitWallFaces(QVMcPocketFeature* pocket, const AQVList<int>& floors) {
    if (!pocket)
        return;
    AQVList<int> a = pocket->GetFaceList1();
    AQVList<int> b = pocket->GetFaceList2();
    AQVList<int> reaching;
    for (int i = 0; i < a.GetCount(); ++i) {
        const int wall = a[i];
        // The wall's convex outer edges: where it meets a floor of a higher level.
        QVTagList coedges;
        m_context.CollectConvexFaceCoEdges(QVFace(wall), coedges);
        bool moved = false;
        for (int k = 0; k < coedges.num_entry() && !moved; ++k) {
            const QVCoEdge coedge(coedges[k]);
            // The face beyond, across a blend when the edge is blended.
            CflFeature* blend = nullptr;
            int mark = 0;
            const QVCoEdge across = m_context.GetCoEdgeAcrossBlend(coedge, blend, mark);
            const QVFace beyond = across.IsNull() ? QVFace() : across.GetFace();
            if (!beyond.IsNull() && floors.Find(beyond.GetTag())) {
                reaching.AddUnique(wall);
                a.Remove(wall);
                --i;
                moved = true;
            } else {
                b.Remove(wall);
            }
        }
    }
    b.AddAllUnique(a);
    pocket->SetFaceList1(reaching);
    pocket->SetFaceList2(b);
}

void McPocketProfiler::KeepOwnWalls(QVMcPocketFeature* pocket, QVMcPocketFeature* next, const AQVList<int>& walls,
                                    const AQVList<int>& sides) {
    if (!pocket || !next)
        return;
    AQVList<int> theirs = next->GetFaceList1();
    theirs.AddAllUnique(next->GetFaceList2());
    theirs.AddAllUnique(next->GetFaceList7());
    const AQVList<int> reaching = pocket->GetFaceList1();
    AQVList<int> first;
    AQVList<int> second = pocket->GetFaceList2();
    for (int i = 0; i < walls.GetCount(); ++i) {
        const int wall = walls[i];
        // A wall the split made a side face that is no wall of the next pocket stays a wall.
        const bool moved = !reaching.Find(wall) && second.Find(wall) && !sides.Find(wall);
        if (reaching.Find(wall) || (moved && !theirs.Find(wall))) {
            first.AddUnique(wall);
            if (moved)
                second.Remove(wall);
        }
    }
    pocket->SetFaceList1(first);
    pocket->SetFaceList2(second);
}

int McPocketProfiler::LinkToNextPocket(McPocketClusterInfo* info, QVUtilSheetFeature* sheet) {
    try {
        QVMcPocketFeature* pocket = nullptr;
        QVMcPocketFeature* next = nullptr;
        QVUtilSheetFeature* nextSheet = nullptr;
        if (!FindNextPocket(info, sheet, pocket, next, nextSheet) || !CheckPocketPair(info, pocket, next))
            return 0;
        AQVList<int> floors;
        if (!GetNextFloorFaces(next, floors) || !FilterNextFloorFaces(info->m_sheetModel, pocket, next, sheet, floors))
            return 0;
        const int queued = info->m_sheetModel->m_mergedSheets.Find(sheet) ? 1 : 0;
        UpdateSupportFaces(pocket, next, floors, queued);
        if (pocket->GetSkipWallSplitMark() == 1)
            return 1;
        const AQVList<int> walls = pocket->GetFaceList1();
        const AQVList<int> sides = pocket->GetFaceList2();
        SplitWallFaces(pocket, floors);
        KeepOwnWalls(pocket, next, walls, sides);
        return 1;
    } catch (...) {
        return 0;
    }
}

int McPocketProfiler::MergeNextLevelPockets(McPocketClusterInfo* info, const AQVList<int>& boundary) {
    if (!info || !info->m_cluster || !info->m_sheetModel)
        return 0;
    McPocketSheetGraph* graph = m_sheetGraph.graph.get();
    if (!graph)
        return 0;
    McPocketSheetModel* model = info->m_sheetModel;
    AQVList<QVUtilSheetFeature*> sheets = model->m_sheets;
    const AQVList<QVUtilSheetFeature*> targets = graph->GetMergeTargets();
    const AQVList<QVUtilSheetFeature*> merged = graph->GetMergedSheets();
    if (targets.GetCount() > 0) {
        QVUtilSheetFeature* target = targets[0];
        if (!target || target->GetGroup() == mcprofiler::kTopSheetLevel)
            return 0;
        const AQVList<int> outer = OuterBoundaryOf(target->GetFaces());
        for (int i = 0; i < boundary.GetCount(); ++i) {
            if (outer.Find(boundary[i])) {
                model->m_mergedSheets.AddUnique(target);
                break;
            }
        }
        QVMcPocketFeature* owner = PocketOf(model, target);
        if (!owner)
            return 0;
        owner->SetMergeTargetMark(1);
        for (int i = 1; i < merged.GetCount(); ++i) {
            QVUtilSheetFeature* other = merged[i];
            QVMcPocketFeature* pocket = other == target ? nullptr : PocketOf(model, other);
            if (!pocket)
                continue;
            if (pocket->GetDepth() > QV_RESABS)
                owner->SetDepth(pocket->GetDepth());
            MergePocketFaceLists(owner, pocket);
            sheets.Remove(other);
            // The pocket leaves the cluster now and is deleted when the cluster's steps end.
            if (info->m_cluster->GetPockets().Remove(pocket))
                m_retired.AddUnique(pocket);
        }
    }
    if (merged.GetCount() == 0 || !merged[0])
        return 0;
    sheets.Remove(merged[0]);
    model->m_sheets = sheets;
    return 1;
}

int McPocketProfiler::ComputeFinalProfile(QVMcPocketCluster* cluster, QVUtilSheetFeature* sheet,
                                          McPocketClusterInfo* info) {
    if (!cluster || !sheet || !info || !info->m_sheetModel || IsSheetReadyForFinalProfile(sheet, info) == 0)
        return 0;
    McPocketSheetModel* model = info->m_sheetModel;
    QVMcPocketFeature* pocket = PocketOf(model, sheet);
    if (!pocket)
        return 0;
    BuildFinalProfileSheet(pocket, model);
    DeriveIslandPockets(pocket, info);
    if (aqv_notify_application(McPocketEventCode(QVMCPOCKET_FINAL_PROFILE_DONE), pocket) == 0)
        return 0;
    McPocketSheetGraph* graph = m_sheetGraph.graph.get();
    if (!graph || LinkToNextPocket(info, sheet) == 0)
        return 0;
    AQVList<int> boundary;
    sheet->GetOuterBoundaryCoEdges(boundary);
    if (graph->Advance(graph->GetLevelMap(), sheet))
        return MergeNextLevelPockets(info, boundary);
    model->m_sheets.Remove(sheet);
    return 0;
}
