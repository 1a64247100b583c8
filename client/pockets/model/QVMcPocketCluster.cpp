#include "pockets/model/QVMcPocketCluster.h"

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflRecords.h"
#include "pockets/model/McPocketOrdering.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

// Lists 1, 4, 2 and 7 of the pocket, each face once.
AQVList<int> OwnFaces(const QVMcPocketFeature* pocket) {
    AQVList<int> faces;
    pocket->CollectFaceLists1And4(faces);
    faces.AddAllUnique(pocket->GetFaceList2());
    faces.AddAllUnique(pocket->GetFaceList7());
    return faces;
}

} // namespace

QVMcPocketCluster::~QVMcPocketCluster() {
    FreeAdjacency();
}

void QVMcPocketCluster::FreeAdjacency() {
    auto pos = m_adjacency.GetStartPosition();
    while (pos) {
        QVMcPocketFeature* key = nullptr;
        AQVList<QVMcPocketFeature*>* list = nullptr;
        m_adjacency.GetNextAssoc(pos, key, list);
        delete list;
    }
    m_adjacency.RemoveAll();
}

int QVMcPocketCluster::BuildAdjacency() {
    if (m_pockets.GetCount() == 0)
        return 0;
    FreeAdjacency();
    AQVOrderedMap<int, AQVList<QVMcPocketFeature*>*> byFace;
    for (int i = 0; i < m_pockets.GetCount(); ++i) {
        QVMcPocketFeature* pocket = m_pockets[i];
        if (!pocket)
            continue;
        AQVList<int> faces = OwnFaces(pocket);
        CollectCflFeatureFaces(pocket->GetCflFeatures(), faces);
        for (int j = 0; j < faces.GetCount(); ++j) {
            AQVList<QVMcPocketFeature*>*& owners = byFace[faces[j]];
            if (!owners)
                owners = new AQVList<QVMcPocketFeature*>;
            owners->AddUnique(pocket);
        }
    }
    for (int i = 0; i < m_pockets.GetCount(); ++i) {
        QVMcPocketFeature* pocket = m_pockets[i];
        if (!pocket)
            continue;
        const AQVList<int> own = OwnFaces(pocket);
        AQVList<int> neighbours;
        for (int j = 0; j < own.GetCount(); ++j) {
            QVTagList across;
            QVFace(own[j]).GetOuterLoop().GetAdjacentFaces(across);
            for (int k = 0; k < across.num_entry(); ++k)
                neighbours.AddUnique(across[k]);
        }
        if (neighbours.GetCount() > 0)
            neighbours.RemoveList(own);
        auto* adjacent = new AQVList<QVMcPocketFeature*>;
        for (int j = 0; j < neighbours.GetCount(); ++j) {
            AQVList<QVMcPocketFeature*>* owners = nullptr;
            if (byFace.Lookup(neighbours[j], owners) && owners)
                adjacent->AddAllUnique(*owners);
        }
        AQVList<QVMcPocketFeature*>* previous = nullptr;
        if (m_adjacency.Lookup(pocket, previous))
            delete previous; // a pocket listed twice
        m_adjacency.SetAt(pocket, adjacent);
    }
    auto pos = byFace.GetStartPosition();
    while (pos) {
        int face = 0;
        AQVList<QVMcPocketFeature*>* owners = nullptr;
        byFace.GetNextAssoc(pos, face, owners);
        delete owners;
    }
    return 1;
}

void QVMcPocketCluster::RemovePocket(QVMcPocketFeature* pocket) {
    if (!pocket)
        return;
    m_pockets.Remove(pocket);
    AQVList<QVMcPocketFeature*>& following = pocket->GetFollowingPockets();
    for (int i = 0; i < following.GetCount(); ++i)
        if (following[i])
            following[i]->RemovePrecedingPocket(pocket);
    AQVList<QVMcPocketFeature*>& preceding = pocket->GetPrecedingPockets();
    for (int i = 0; i < preceding.GetCount(); ++i)
        if (preceding[i])
            preceding[i]->RemoveFollowingPocket(pocket);
    delete pocket;
}

int McPocketSequencer::Sequence(QVMcPocketCluster* cluster) {
    if (!cluster)
        return 0;
    cluster->GetPockets().Sort(ComparePocketsAlongAxis);
    return 1;
}

int McPocketChainer::Chain(AQVList<QVMcPocketFeature*>& pockets, AQVList<QVMcPocketCluster*>& clusters) {
    AQVList<QVMcPocketFeature*> work(pockets);
    const int chainEvent = make_category_error_code(MCPOCKET_EVENT_CATEGORY, 2);
    while (work.GetCount() > 0) {
        QVMcPocketFeature* first = work[0];
        if (!first)
            return 0;
        AQVList<QVMcPocketFeature*> group;
        group.Add(first);
        const QVVector axis = first->GetAxis();
        const bool alone = first->GetKind() == 7 || first->GetKind() == 8;
        if (!alone) {
            for (int i = 1; i < work.GetCount(); ++i) {
                QVMcPocketFeature* other = work[i];
                if (!other || other->GetKind() == 7 || other->GetKind() == 8)
                    continue;
                if (other->GetAxis() == axis)
                    group.AddUnique(other);
            }
            if (group.GetCount() == 1 && m_keepUnmatched == 0 && first->GetFaceList1().GetCount() == 0 &&
                first->GetFaceList2().GetCount() + first->GetFaceList7().GetCount() == 0 &&
                first->GetAuxFlag4() == 0 && first->GetKind() != 4 && first->GetIsMillTurnFlat() == 0) {
                work.Remove(first);
                while (pockets.Remove(first)) {
                }
                delete first;
                continue;
            }
        }
        auto* cluster = new QVMcPocketCluster(axis);
        cluster->SetPockets(group);
        cluster->BuildAdjacency();
        clusters.Add(cluster);
        work.RemoveList(group);
        if (!alone && aqv_notify_application(chainEvent, cluster) == 0)
            break;
    }
    McPocketSequencer sequencer;
    if (m_keepUnmatched == 1)
        sequencer.SetSortOnly(1);
    for (int i = 0; i < clusters.GetCount(); ++i)
        if (clusters[i])
            sequencer.Sequence(clusters[i]);
    return 1;
}
