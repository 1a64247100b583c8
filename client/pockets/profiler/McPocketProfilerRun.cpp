// The profiler run over the clusters of a pipeline run and the steps for one cluster.
#include <memory>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILPartitionMark.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "pockets/model/McPocketEvents.h"
#include "pockets/model/McPocketModuleLists.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/profiler/McPocketSheetGraph.h"

namespace {

McPocketProfiler::PocketHook g_localProfileHook = nullptr;

int Notify(McPocketEvent event, void* data) { return aqv_notify_application(McPocketEventCode(event), data); }

// What the cluster steps change on a pocket, kept so that a failed cluster can be put back.
struct PocketState {
    QVMcPocketFeature* pocket = nullptr;
    int kind = 0;
    int sheet = 0;
    AQVOrderedMap<int, int> edgeFaces;
    AQVList<int> walls, sides, floors, supports;
    double depth = 0.0;
    int wallLess = 0;
    int mergedLevel = 0;
    std::shared_ptr<QVUtilSheetFeature> sheetFeature; // a copy of the one held, or null
};

std::vector<PocketState> SavePockets(const AQVList<QVMcPocketFeature*>& pockets) {
    std::vector<PocketState> states;
    for (int i = 0; i < pockets.GetCount(); ++i) {
        if (!pockets[i])
            continue;
        PocketState state;
        state.pocket = pockets[i];
        state.kind = pockets[i]->GetKind();
        state.sheet = pockets[i]->GetSheetBodyTag();
        state.edgeFaces = pockets[i]->GetEdgeFaceMap();
        state.walls = pockets[i]->GetFaceList1();
        state.sides = pockets[i]->GetFaceList2();
        state.floors = pockets[i]->GetFaceList4();
        state.supports = pockets[i]->GetFaceList6();
        state.depth = pockets[i]->GetDepth();
        state.wallLess = pockets[i]->GetWallLessMark();
        state.mergedLevel = pockets[i]->IsMergedLevel();
        if (pockets[i]->GetSheetFeature())
            state.sheetFeature = std::make_shared<QVUtilSheetFeature>(*pockets[i]->GetSheetFeature());
        states.push_back(state);
    }
    return states;
}

// After the partition went back to its mark the sheets made since are gone and those held
// before are back; the tags are restored as they were, without deleting anything. Without a
// roll-back a sheet made since the mark is deleted here.
void RestorePockets(const std::vector<PocketState>& states, int rolledBack) {
    for (const PocketState& state : states) {
        int& tag = state.pocket->GetBodyTagRef();
        if (!rolledBack && tag != 0 && tag != state.sheet && MDLIsEntity(tag))
            QVBody(tag).DeleteBody();
        tag = state.sheet;
        state.pocket->SetKind(state.kind);
        state.pocket->SetEdgeFaceMap(state.edgeFaces);
        state.pocket->GetFaceList1() = state.walls;
        state.pocket->GetFaceList2() = state.sides;
        state.pocket->GetFaceList4() = state.floors;
        state.pocket->GetFaceList6() = state.supports;
        state.pocket->SetDepth(state.depth);
        state.pocket->SetWallLessMark(state.wallLess);
        state.pocket->SetMergedLevel(state.mergedLevel);
        state.pocket->SetSheetFeature(state.sheetFeature ? new QVUtilSheetFeature(*state.sheetFeature) : nullptr);
    }
}

} // namespace

void McPocketProfiler::SetLocalProfileHook(PocketHook hook) { g_localProfileHook = hook; }

int McPocketProfiler::ProfileCluster(QVMcPocketCluster* cluster) {
    if (!cluster)
        return 1;
    m_floorPoints.clear();
    const std::vector<PocketState> saved = SavePockets(cluster->GetPockets());
    const AQVList<QVMcPocketFeature*> order = cluster->GetPockets();
    const AQVList<int> profileFaces = cluster->GetProfileFaces();
    const int referenceTag = m_settings.GetReferenceBodyTag();
    const AQVList<int> madeReferences = m_madeReferences;
    const int firstCut = m_firstCutSuppression;
    MILPartitionMark mark;
    const int marked = mark.Make(m_body);
    const int workBodies = McPocketWorkBodies().num_entry();
    McPocketClusterInfo info;
    info.m_cluster = cluster;
    try {
        info.m_sheetModel = new McPocketSheetModel;
        const AQVList<QVMcPocketFeature*> pockets = cluster->GetPockets();
        const int count = pockets.GetCount();
        const int referenceMode = m_settings.GetReferenceBodyMode();
        const int skipModel = m_settings.GetSkipSheetModel();
        int stopped = 0;
        for (int i = 0; i < count && !stopped; ++i) {
            QVMcPocketFeature* pocket = pockets[i];
            if (!pocket)
                continue;
            const int kind = pocket->GetKind();
            if (kind == 5 || kind == 7 || kind == 8 || pocket->GetMarkD() == 1 ||
                (kind == 1 && pocket->GetMarkC() == 1 && pocket->GetFaceList4().GetCount() == 0))
                continue;
            const int sectionCase = (count == 1 && referenceMode == 1) || (i == count - 1 && skipModel == 1);
            if (sectionCase && pocket->GetFaceList1().GetCount() == 0 && pocket->GetWallLessMark() == 0) {
                pocket->SetKind(6);
                QVBody sheet;
                if (SectionReferenceBody(pocket, sheet) && !sheet.IsNull())
                    pocket->SetSheetBodyTag(sheet.GetTag());
                continue;
            }
            MakeLocalProfile(pocket, m_body.GetTag(), info.m_sheetModel);
            if (g_localProfileHook)
                g_localProfileHook(pocket);
            if (Notify(QVMCPOCKET_LOCAL_PROFILE_DONE, pocket) == 0)
                stopped = 1;
        }
        // The islands the recognizers made are linked before the sheet model, whose island
        // derivation adds to them.
        if (!stopped)
            LinkRecognizedIslands(cluster);
        if (!stopped && count != 1 && skipModel != 1 && m_settings.GetBuildSheetModel() == 1) {
            if (referenceMode == 0 || skipModel != 0)
                MakeBottomSheetByPlane(&info);
            else
                MakeBottomSheetBySection(&info);
            if (BuildClusterSheets(&info) == 1 && CompleteSheetModel(&info) == 1 &&
                Notify(QVMCPOCKET_SHEET_MODEL_DONE, info.m_sheetModel) != 0)
                FinishCluster(&info);
        }
    } catch (...) {
        // A half-profiled cluster is worse than none: the partition goes back to the mark and the
        // pockets get back what they held; the failure is reported and the run goes on.
        delete info.m_sheetModel;
        info.m_sheetModel = nullptr;
        const int rolledBack = marked ? mark.GoTo(m_body) : 0;
        mark.Delete(m_body);
        RestorePockets(saved, rolledBack);
        // The work bodies made in the cluster went with the roll-back; their tags go too.
        QVTagList& work = McPocketWorkBodies();
        while (work.num_entry() > workBodies)
            work.remove(work.num_entry() - 1);
        // Pockets the split took out come back with the cluster's order.
        m_retired.RemoveAll();
        cluster->SetPockets(order);
        cluster->SetProfileFaces(profileFaces);
        m_sheetGraph.graph.reset();
        m_settings.SetReferenceBodyTag(referenceTag);
        m_madeReferences = madeReferences;
        m_firstCutSuppression = firstCut;
        ++m_failedClusters;
        aqv_notify_application(McPocketErrorCode(MCPOCKET_ERROR_exception), cluster);
        return 0;
    }
    mark.Delete(m_body);
    // The graph points to the sheets of this cluster's model, which ends here.
    m_sheetGraph.graph.reset();
    DeleteRetiredPockets();
    return 1;
}

int McPocketProfiler::Run(int* body, AQVList<QVMcPocketCluster*>& clusters) {
    m_failedClusters = 0;
    if (!body || *body == 0)
        return 0;
    SetBody(QVBody(*body));
    m_bodyBoxTag = 0;
    m_partFaceBoxesBody = 0;
    int count = clusters.GetCount();

    if (m_settings.GetReferenceBodyMode() != 0) {
        m_referenceBody = QVBody(m_settings.GetReferenceBodyTag());
        std::vector<QVUnitVector> normals;
        QVTagList faces;
        m_referenceBody.GetAllFaces(faces);
        for (int i = 0; i < faces.num_entry(); ++i) {
            const MILResult<QVUnitVector> normal = GetPlanarFaceNormal(MILFace(faces[i]));
            if (normal.IsOk() && !(normal.Value() == QVNullVector))
                normals.push_back(normal.Value());
        }
        AQVList<QVMcPocketCluster*> matched;
        AQVList<QVMcPocketCluster*> others;
        for (int i = 0; i < clusters.GetCount(); ++i) {
            QVMcPocketCluster* cluster = clusters[i];
            int hit = -1;
            if (cluster) {
                QVVector axis;
                cluster->GetAxis(axis);
                const QVUnitVector unit(axis.x(), axis.y(), axis.z());
                for (int k = 0; k < static_cast<int>(normals.size()) && hit < 0; ++k)
                    if (unit == normals[k])
                        hit = k;
            }
            if (hit >= 0) {
                normals.erase(normals.begin() + hit);
                matched.Add(cluster);
            } else {
                others.Add(cluster);
            }
        }
        clusters.RemoveAll();
        for (int i = 0; i < matched.GetCount(); ++i)
            clusters.Add(matched[i]);
        for (int i = 0; i < others.GetCount(); ++i)
            clusters.Add(others[i]);
        count = clusters.GetCount();
    }

    if (Notify(QVMCPOCKET_PROFILER_CLUSTERS_TO_PROCESS, &count) == 0)
        return 0;
    for (int i = 0; i < count; ++i) {
        int index = i;
        if (Notify(QVMCPOCKET_PROFILER_CLUSTER_PROCESSED, &index) == 0)
            break;
        QVMcPocketCluster* cluster = clusters[i];
        if (!cluster || cluster->GetPockets().GetCount() == 0)
            continue;
        QVMcPocketFeature* first = cluster->GetPockets()[0];
        int skip = 0;
        if (!first || first->GetKind() == 7 || first->GetKind() == 8 ||
            (PocketSkipMarks().Lookup(first->GetId(), skip) && skip == 1))
            continue;
        ProfileCluster(cluster);
    }
    // Pockets without support faces, excluded ones and those the keep test drops leave their
    // clusters (and are deleted); this runs also after a stopped walk. The blind recognizer keeps a
    // face bare of walls and support (a block's top face) as a pocket so that its cluster's sheets
    // see that level; it is no machining feature and goes here. The clean-up reads default settings
    // but for the reference-body mode.
    McPocketRecognitionContext context;
    if (m_settings.GetReferenceBodyMode() != 0)
        context.settings.SetReferenceBodyMode(1);
    context.ClusterCleanUp(clusters);
    return 1;
}

int McPocketProfiler::ProfileSingleCluster(int* body, QVMcPocketCluster* cluster, McPocketClusterInfo** info) {
    if (!cluster || !body || *body == 0)
        return 0;
    SetBody(QVBody(*body));
    m_bodyBoxTag = 0;
    m_partFaceBoxesBody = 0;
    McPocketClusterInfo* made = new McPocketClusterInfo;
    if (info)
        *info = made;
    made->m_cluster = cluster;
    made->m_sheetModel = new McPocketSheetModel;
    const AQVList<QVMcPocketFeature*> pockets = cluster->GetPockets();
    for (int i = 0; i < pockets.GetCount(); ++i) {
        if (!pockets[i])
            continue;
        MakeLocalProfile(pockets[i], m_body.GetTag(), made->m_sheetModel);
        if (Notify(QVMCPOCKET_LOCAL_PROFILE_DONE, pockets[i]) == 0) {
            if (!info)
                delete made;
            return 0;
        }
    }
    int result = 1;
    if (cluster->GetPockets().GetCount() != 1) {
        MakeBottomSheetByPlane(made);
        result = BuildClusterSheets(made);
        if (result != 0)
            result = CompleteSheetModel(made);
        DeleteRetiredPockets();
    }
    if (!info)
        delete made;
    return result;
}

void RegisterMcPocketProfilerStage() {
    RegisterMcPocketProfiler([](const McPocketRecognitionSettings& settings, int body,
                                AQVList<QVMcPocketCluster*>& clusters) {
        McPocketProfiler profiler(settings);
        int tag = body;
        return profiler.Run(&tag, clusters);
    });
}
