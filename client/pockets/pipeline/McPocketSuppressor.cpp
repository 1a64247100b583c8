/*
 * Removes the pockets of kind 1 from a body one by one and keeps the cluster lists in step with
 * the outcome. Suppress first indexes which pockets use which face, then lets SuppressFeature
 * remove each pocket and report its neighbours, which RefreshFeature trims to the faces still
 * standing before their own turn. The set m_bodyFaces is a snapshot of the body, so it has to be
 * renewed after every change for the face tests to hold. Pockets that could not be removed are
 * taken out of their clusters at the end.
 */
#include "pockets/pipeline/McPocketSuppressor.h"

#include <utility>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MILPartitionMark.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/QVFeatureRemover.h"
#include "profiles/QVRegion.h"

namespace {

McPocketFeatureRebuild& Rebuild() {
    static McPocketFeatureRebuild rebuild;
    return rebuild;
}

int PreSuppressEvent() {
    return CodeOf(MCPOCKET_EVENT_CATEGORY, "QVMCPOCKET_PRE_FEAT_SUPPRESS");
}

int PostSuppressEvent() {
    return CodeOf(MCPOCKET_EVENT_CATEGORY, "QVMCPOCKET_POST_FEAT_SUPPRESS");
}

int ExceptionCode() {
    return CodeOf(MCPOCKET_ERROR_CATEGORY, "MCPOCKET_ERROR_exception");
}

// The pocket's feature-face marks (lists 1, 4, 2, 7) and support-face marks (list 6).
void RemoveFeatureMarks(QVMcPocketFeature* pocket) {
    RemovePocketFeatureFaceAttribs(pocket->GetFaceList1(), pocket);
    RemovePocketFeatureFaceAttribs(pocket->GetFaceList4(), pocket);
    RemovePocketFeatureFaceAttribs(pocket->GetFaceList2(), pocket);
    RemovePocketFeatureFaceAttribs(pocket->GetFaceList7(), pocket);
    RemovePocketSupportFaceAttribs(pocket->GetFaceList6(), pocket);
}

} // namespace

void RegisterMcPocketFeatureRebuild(McPocketFeatureRebuild rebuild) {
    Rebuild() = std::move(rebuild);
}

McPocketSuppressor::~McPocketSuppressor() {
    m_bodyFaces.clear();
    auto pos = m_faceFeatures.GetStartPosition();
    // The map owns its entries, one per face, but not the pockets they list.
    while (pos) {
        int face = 0;
        McPocketSuppressorFaceEntry* entry = nullptr;
        m_faceFeatures.GetNextAssoc(pos, face, entry);
        delete entry;
    }
    m_faceFeatures.RemoveAll();
}

void McPocketSuppressor::RegisterFeatureFaces(QVMcPocketFeature* pocket, const AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        McPocketSuppressorFaceEntry* entry = nullptr;
        if (!m_faceFeatures.Lookup(faces[i], entry) || !entry) {
            entry = new McPocketSuppressorFaceEntry;
            entry->face = QVFace(faces[i]);
            m_faceFeatures.SetAt(faces[i], entry);
        }
        // A pocket can be listed twice under a face that it registers twice; SuppressFeature
        // gathers pockets with AddAllUnique, so the double has no effect there.
        entry->pockets.Add(pocket);
    }
}

void McPocketSuppressor::RefreshBodyFaces() {
    m_bodyFaces.clear();
    m_body.GetAllFaces(m_bodyFaces);
}

int McPocketSuppressor::IsBodyFace(int face) const {
    return face != 0 && m_bodyFaces.find(face) ? 1 : 0;
}

// Reads the snapshot in m_bodyFaces, so RefreshBodyFaces must have run since the body last
// changed. The lists are walked from the back because entries are removed on the way.
void McPocketSuppressor::DropRemovedFaces(QVMcPocketFeature* pocket) const {
    // Deleted faces took their marks with them; the lists lose them so that only the marks on
    // faces still standing are looked for when the pocket is emptied or deleted.
    for (AQVList<int>* list : {&pocket->GetFaceList1(), &pocket->GetFaceList2(), &pocket->GetFaceList4(),
                               &pocket->GetFaceList6(), &pocket->GetFaceList7()})
        for (int i = list->GetCount() - 1; i >= 0; --i)
            if (!IsBodyFace((*list)[i]))
                list->Remove((*list)[i]);
}

int McPocketSuppressor::Suppress(int* body, AQVList<QVMcPocketCluster*>& clusters) {
    m_body = QVBody(body ? *body : 0);
    AQVList<QVMcPocketFeature*> blind;
    for (int c = 0; c < clusters.GetCount(); ++c) {
        QVMcPocketCluster* cluster = clusters[c];
        if (!cluster)
            continue;
        AQVList<QVMcPocketFeature*>& pockets = cluster->GetPockets();
        for (int p = 0; p < pockets.GetCount(); ++p) {
            QVMcPocketFeature* pocket = pockets[p];
            if (!pocket)
                continue;
            // Marks come off every pocket, whatever its kind; only those of kind 1 are queued and
            // indexed below.
            RemoveFeatureMarks(pocket);
            if (pocket->GetKind() != 1)
                continue;
            blind.Add(pocket);
            AQVList<int> faces;
            pocket->CollectFaceLists1And4(faces);
            RegisterFeatureFaces(pocket, faces);
            pocket->CollectFaceLists3And5And6(faces);
            RegisterFeatureFaces(pocket, faces);
            pocket->CollectFaceLists2And7(faces);
            RegisterFeatureFaces(pocket, faces);
        }
    }
    RefreshBodyFaces();

    AQVList<QVMcPocketFeature*> neighbours;
    AQVList<QVMcPocketFeature*> unsuppressed;
    for (int i = 0; i < blind.GetCount(); ++i) {
        QVMcPocketFeature* pocket = blind[i];
        // A removal next door may have deleted faces of this pocket, so it is trimmed before its
        // own turn. If none of its list 1 faces is left, it counts as unsuppressed and the
        // application is not asked. Pockets without a removed neighbour skip the refresh.
        if (neighbours.Find(pocket) && RefreshFeature(pocket) == 0) {
            unsuppressed.AddUnique(pocket);
            continue;
        }
        // An answer of 0 from the application is a veto: SuppressFeature is then not called and
        // the body stays as it is.
        if (aqv_notify_application(PreSuppressEvent(), pocket) == 0 ||
            SuppressFeature(body, pocket, neighbours) == 0)
            unsuppressed.AddUnique(pocket);
    }

    // What stays in the clusters afterwards is the suppressed pockets, now emptied, and the
    // pockets of other kinds.
    for (int u = 0; u < unsuppressed.GetCount(); ++u) {
        QVMcPocketFeature* pocket = unsuppressed[u];
        if (!pocket)
            continue;
        for (int c = 0; c < clusters.GetCount(); ++c) {
            QVMcPocketCluster* cluster = clusters[c];
            if (!cluster || !cluster->GetPockets().Find(pocket))
                continue;
            const int count = cluster->GetPockets().GetCount();
            DropRemovedFaces(pocket);
            cluster->RemovePocket(pocket);
            const int left = cluster->GetPockets().GetCount();
            if (left == 0) {
                delete cluster;
                clusters.Remove(cluster);
                // The following cluster has moved into this slot, so the index steps back for the
                // case that the search goes on.
                --c;
            }
            // Once a cluster has given up the pocket the search ends; if its count did not drop,
            // the next cluster is tried.
            if (left < count)
                break;
        }
    }
    return 1;
}

int McPocketSuppressor::SuppressFeature(int* body, QVMcPocketFeature* pocket,
                                        AQVList<QVMcPocketFeature*>& neighbours) {
    if (!pocket)
        return 0;
    // The body is taken from the caller's tag on each call, so the tag written back after one
    // removal is what the next one works on.
    m_body = QVBody(body ? *body : 0);
    if (pocket->GetFaceList1().GetCount() == 0)
        return 0;
    AQVList<int> faces(pocket->GetFaceList4());
    for (int i = 0; i < pocket->GetFaceList1().GetCount(); ++i)
        faces.Add(pocket->GetFaceList1()[i]);

    // The neighbours must be found now, while the pocket's faces still exist. They stay in a local
    // list until the removal has succeeded, so a refusal does not cause other pockets to be
    // refreshed. The block ends the region before the body changes.
    AQVList<QVMcPocketFeature*> around;
    {
        QVRegion region(faces, 1);
        AQVList<int> adjacent;
        region.GetNeighbourFaces(adjacent);
        for (int i = 0; i < adjacent.GetCount(); ++i) {
            McPocketSuppressorFaceEntry* entry = nullptr;
            if (m_faceFeatures.Lookup(adjacent[i], entry) && entry)
                around.AddAllUnique(entry->pockets);
        }
    }

    // The removal runs under a partition mark, and the pocket is emptied only once it stands: a
    // refusal puts the body back as it was at the mark and leaves the pocket as it was.
    const QVFeatureRemovalRecord record(faces, AQVList<int>(), 1);
    const QVFeatureRemovalOptions options;
    QVBody volume;
    MILPartitionMark mark;
    const int marked = mark.Make(m_body);
    const int removed = QVFeatureRemover().MakeSolid(m_body, &record, options, volume);
    if (removed == 0) {
        // If no mark could be made there is no state to go back to, so the return to it is
        // skipped.
        if (marked)
            mark.GoTo(m_body);
        mark.Delete(m_body);
        return 0;
    }
    mark.Delete(m_body);
    if (body)
        *body = m_body.GetTag();

    neighbours.AddAllUnique(around);
    // The order matters: the new snapshot shows which faces are gone, the lists lose those faces,
    // and only then does Clear work on what remains.
    RefreshBodyFaces();
    DropRemovedFaces(pocket);
    pocket->Clear();
    // Listeners get the removed volume only for the length of this call, as it is deleted right
    // after. The pocket is already empty by then.
    aqv_notify_application(PostSuppressEvent(), &volume);
    if (!volume.IsNull())
        volume.DeleteBody();
    return 1;
}

int McPocketSuppressor::RefreshFeature(QVMcPocketFeature* pocket) {
    if (!pocket)
        return 0;
    AQVList<int> walls;
    for (int i = 0; i < pocket->GetFaceList1().GetCount(); ++i)
        if (IsBodyFace(pocket->GetFaceList1()[i]))
            walls.Add(pocket->GetFaceList1()[i]);
    // Returns before Clear, so a pocket that has lost all its list 1 faces keeps its data
    // unchanged.
    if (walls.GetCount() == 0)
        return 0;
    AQVList<int> floors;
    for (int i = 0; i < pocket->GetFaceList4().GetCount(); ++i)
        if (IsBodyFace(pocket->GetFaceList4()[i]))
            floors.Add(pocket->GetFaceList4()[i]);
    // Kind and axis are saved because Clear comes next and they are to survive it. With list 1
    // holding 11, 12, 13 and face 12 gone, the pocket restarts with 11 and 13.
    const int kind = pocket->GetKind();
    const QVVector axis = pocket->GetAxis();
    pocket->Clear();
    pocket->SetKind(kind);
    pocket->SetAxis(axis);
    pocket->SetFaceList1(walls);
    pocket->SetFaceList4(floors);
    // Without a registered rebuild the pocket is left with just kind, axis and the two trimmed
    // lists, and the result is still 1.
    if (Rebuild())
        Rebuild()(pocket);
    return 1;
}

QVOutcome aqv_mcpocket_suppress_blind_pockets(int* body, AQVList<QVMcPocketCluster*>& clusters) {
    if (!body)
        return QVOutcome(ExceptionCode());
    try {
        McPocketSuppressor suppressor;
        // Refusals do not show in the returned code, only in pockets missing from the clusters.
        // After an exception, removals already completed stay in place, and the caller's tag was
        // updated after each of them.
        suppressor.Suppress(body, clusters);
    } catch (...) {
        return QVOutcome(ExceptionCode());
    }
    return QVOutcome(0);
}
