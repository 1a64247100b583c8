/*
 * Turns a list of sheets into pocket features held by one new cluster. Profile fills a run record,
 * has the sheet graph built and then takes the pending sheets in turn: a pocket is made, then the
 * graph is advanced and sheets that meet are folded together. The run carries the shared state:
 * Remaining decides whether a later sheet still gets its turn, and sheetOf leads from the graph's
 * util sheets back to the sheets. Graph and map must exist before the first pocket, which reads
 * both.
 */
#include "pockets/profiler/McPocketProfiler2.h"

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVBox.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketOrdering.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/McPocketVisible.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/profiler/McPocketFromSheet.h"
#include "pockets/profiler/McPocketProfiler2Sheets.h"
#include "pockets/profiler/McPocketRecognizer2.h"
#include "pockets/profiler/ProfilerSupport.h"

// The settings are kept twice: the copy in m_context feeds the hole test, while m_settings feeds
// the blend lookups. A change to one has to reach the other, or the two steps work by different
// rules.
McPocketProfiler2::McPocketProfiler2(const McPocketRecognitionSettings& settings) : m_settings(settings) {
    m_context.settings = settings;
}

int McPocketProfiler2::Profile(AQVList<McPocketSheetFeature*>& sheets, QVVisibilityRecord** record,
                               AQVList<QVMcPocketCluster*>& clusters) {
    McPocketProfiler2Run run;
    auto* cluster = new QVMcPocketCluster(QVVector(0.0, 0.0, 0.0));
    run.Pending() = sheets;
    run.Remaining() = sheets;
    run.info.m_projection = record ? *record : nullptr;
    run.info.m_cluster = cluster;
    // The cluster is the caller's from here on, whatever happens below.
    clusters.AddUnique(cluster);
    BuildSheetGraph(run);
    CreatePockets(run);
    RemoveRejectedClusterPockets(McPocketRecognitionSettings(), clusters);
    return 1;
}

void McPocketProfiler2::BuildSheetGraph(McPocketProfiler2Run& run) {
    // Emptied before the rebuild, because MakeUtilSheets deletes the util sheets of an earlier
    // build and AddTopSheet the earlier viewing-face sheet.
    run.info.m_sheets.RemoveAll();
    MakeUtilSheets(run.Pending(), run.info.m_sheets);
    AddTopSheet(run);
    // Mapped after MakeUtilSheets, which replaces the util sheets that serve as keys. The top
    // sheet gets no entry, so looking it up fails and it never becomes a pocket.
    run.sheetOf = MapUtilSheets(run.Pending());
    auto* graph = new McPocketSheetGraph;
    auto* projection = dynamic_cast<McPocketVisibilityRecord2*>(run.info.m_projection);
    graph->Initialise(QVBody(projection ? projection->GetViewingBody() : 0), run.info.m_sheets);
    delete run.graph;
    run.graph = graph;
}

void McPocketProfiler2::AddTopSheet(McPocketProfiler2Run& run) {
    auto* projection = dynamic_cast<McPocketVisibilityRecord2*>(run.info.m_projection);
    const QVBody viewing(projection ? projection->GetViewingBody() : 0);
    if (viewing.IsNull())
        return;
    const QVBox box = viewing.GetBox();
    QVTagList faces;
    viewing.GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i) {
        if (!(QVFace(faces[i]).GetBox() == box))
            continue;
        auto* top = new QVUtilSheetFeature;
        AQVList<int> own;
        own.Add(faces[i]);
        top->SetFaces(own);
        top->SetGroup(mcprofiler::kTopSheetLevel);
        delete run.info.m_baseSheet;
        run.info.m_baseSheet = top;
        run.info.m_sheets.Add(top);
        return;
    }
}

void McPocketProfiler2::CreatePockets(McPocketProfiler2Run& run) {
    // The order comes from a copy, but Remaining is asked afresh at each step because ProfileSheet
    // may shrink it. If the turn of A merges C into B, B still gets its pocket and C is passed
    // over.
    const AQVList<McPocketSheetFeature*> pending(run.Pending());
    for (int i = 0; i < pending.GetCount(); ++i) {
        McPocketSheetFeature* sheet = pending[i];
        if (sheet && run.Remaining().Find(sheet) && sheet->m_utilSheet)
            ProfileSheet(run, sheet->m_utilSheet);
    }
}

int McPocketProfiler2::ProfileSheet(McPocketProfiler2Run& run, QVUtilSheetFeature* util) {
    // The pocket comes first, so it is built from the faces and next-level sheets as they stand
    // before the graph advances. A sheet rejected as a hole still goes on to the merge.
    MakePocket(run, util);
    McPocketSheetFeature* sheet = nullptr;
    if (!run.sheetOf.Lookup(util, sheet) || !sheet)
        return 0;
    if (sheet->m_kind == 4)
        return 1;
    if (!run.graph)
        return 0;
    if (run.graph->Advance(run.graph->GetLevelMap(), util) != 1)
        return 0;
    return MergeSiblingSheets(run);
}

// Folds the group reported by the graph into the first merge target, working on a copy of
// Remaining that is written back at the end. With target B and group B, C, D, none of kind 4, the
// faces of C and D go to B and both leave the list. Without targets the list keeps its content,
// and the result is 1 if the group's first entry is not null.
int McPocketProfiler2::MergeSiblingSheets(McPocketProfiler2Run& run) {
    const AQVList<QVUtilSheetFeature*>& targets = run.graph->GetMergeTargets();
    const AQVList<QVUtilSheetFeature*>& group = run.graph->GetMergedSheets();
    AQVList<McPocketSheetFeature*> remaining(run.Remaining());
    if (targets.GetCount() > 0) {
        QVUtilSheetFeature* target = targets[0];
        McPocketSheetFeature* targetSheet = nullptr;
        if (!target || target->GetGroup() == mcprofiler::kTopSheetLevel || !run.sheetOf.Lookup(target, targetSheet) ||
            !targetSheet)
            return 0;
        for (int i = 1; i < group.GetCount(); ++i) {
            McPocketSheetFeature* source = nullptr;
            if (group[i] == target || !run.sheetOf.Lookup(group[i], source) || !source)
                continue;
            MergeSheetFaces(targetSheet, source);
            remaining.Remove(source);
        }
    }
    if (group.GetCount() == 0 || !group[0])
        return 0;
    run.Remaining() = remaining;
    return 1;
}

int McPocketProfiler2::MakePocket(McPocketProfiler2Run& run, QVUtilSheetFeature* util) {
    McPocketSheetFeature* sheet = nullptr;
    if (!util || !run.sheetOf.Lookup(util, sheet) || !sheet)
        return 0;
    auto* pocket = new QVMcPocketFeature;
    pocket->SetKind(sheet->m_kind);
    pocket->SetAxis(QVVector(sheet->m_direction.x(), sheet->m_direction.y(), sheet->m_direction.z()));
    McPocketFromSheet::SetFloorFaces(pocket, sheet);
    SetBoundingFaces(run, pocket, util);
    SetBlendData(pocket, sheet);
    McPocketFromSheet::SetWallFaces(pocket, sheet);
    // The test reads face list 1, so it has to follow the face setters. Until the cluster takes
    // the pocket, each early exit must delete it.
    if (IsHoleFaceList(pocket->GetFaceList1())) {
        delete pocket;
        return 0;
    }
    McPocketFromSheet::SetOrigin(pocket, sheet);
    McPocketFromSheet::SetSheetBody(pocket, sheet);
    QVMcPocketCluster* cluster = run.info.m_cluster;
    if (!cluster) {
        delete pocket;
        return 0;
    }
    AQVList<QVMcPocketFeature*> pockets(cluster->GetPockets());
    pocket->SetId(pockets.GetCount() + 1);
    pockets.Add(pocket);
    cluster->SetPockets(pockets);
    return 1;
}

void McPocketProfiler2::SetBoundingFaces(McPocketProfiler2Run& run, QVMcPocketFeature* pocket,
                                         QVUtilSheetFeature* util) {
    McPocketSheetFeature* sheet = nullptr;
    if (!pocket || !run.sheetOf.Lookup(util, sheet) || !sheet)
        return;
    AQVList<int> around;
    CollectVisibleFaceSecondFaces(sheet->m_neighbourFaces, around);
    if (sheet->m_kind != 4 && run.graph) {
        const AQVList<QVUtilSheetFeature*> next = run.graph->GetNextLevelSheets(util);
        if (next.GetCount() > 0) {
            if (!next[0])
                return;
            McPocketSheetFeature* above = nullptr;
            // The top sheet has no entry in sheetOf, so when it is next above, the lookup fails
            // and the list gathered from the neighbour faces stands.
            if (run.sheetOf.Lookup(next[0], above)) {
                if (!above)
                    return;
                CollectVisibleFaceSecondFaces(above->m_faces, around);
            }
        }
    }
    pocket->SetFaceList6(around);
    pocket->SetFaceList5(sheet->m_faceIds);
}

void McPocketProfiler2::SetBlendData(QVMcPocketFeature* pocket, const McPocketSheetFeature* sheet) {
    if (!pocket || !sheet)
        return;
    AQVList<int> faces;
    CollectVisibleFaceSecondFaces(sheet->m_regionFaces, faces);
    AQVList<int> crossed;
    CollectVisibleFaceSecondFaces(sheet->m_crossedFaces, crossed);
    // Added one by one to keep a face from yielding two clones: region faces 5, 7 and crossed
    // faces 7, 9 give 5, 7, 9.
    for (int i = 0; i < crossed.GetCount(); ++i)
        faces.AddUnique(crossed[i]);
    AQVList<CflFeature*> clones;
    for (int i = 0; i < faces.GetCount(); ++i) {
        McPocketRecognitionContext context;
        context.settings = m_settings;
        CflFeature* feature = nullptr;
        // Faces that yield no feature or no clone are passed over, so the clone list can be
        // shorter than the face list.
        if (context.GetFaceCflFeature(faces[i], feature) && feature)
            if (CflFeature* clone = cfl_feature_clone(feature))
                clones.Add(clone);
    }
    pocket->SetAuxFlag3(sheet->m_hasRegionFaces != 0 ? 1 : 0);
    pocket->SetCflFeatures(clones);
}

int McPocketProfiler2::IsHoleFaceList(const AQVList<int>& faces) {
    McBlindPocketRecognizer holes(m_context.settings);
    return holes.FacesFormHole(faces);
}
