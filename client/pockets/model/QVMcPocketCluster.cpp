/*
 * Groups pockets that share an axis into clusters and puts each cluster's pockets into a working
 * order. The chainer takes pockets from a work list, builds a cluster with its adjacency for each
 * group, and afterwards runs the sequencer over the clusters. The sequencer derives
 * before-and-after relations from shared faces, sorts along the axis and then places each pocket
 * once its predecessors are placed. The relations live in the pockets themselves, always written
 * on both sides by RelateMcPockets, and the ordering depends on the two sides agreeing.
 */
#include "pockets/model/QVMcPocketCluster.h"

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflRecords.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketEvents.h"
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

// The map holds bare pointers to lists made by BuildAdjacency, so they are deleted one by one
// before it is emptied. The pockets used as keys are left alone.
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

// Works in two passes. The first indexes which pockets hold each face; the second steps across the
// outer loops of a pocket's faces and looks up who holds the faces reached. If pocket A has face
// 11, and face 12 of pocket B lies across its outer loop, B enters A's list.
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
        // The faces of the pocket's features go into the index only. The second pass starts from
        // OwnFaces, so a pocket can be reached through a feature face but does not look outward
        // from one.
        CollectCflFeatureFaces(pocket->GetCflFeatures(), faces);
        for (int j = 0; j < faces.GetCount(); ++j) {
            // The reference binds to the slot in the map, so the list made below is stored there.
            // A face seen for the first time has a null slot.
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
            // A face without an outer loop (a closed periodic face) has no neighbours through one.
            const QVLoop outer = QVFace(own[j]).GetOuterLoop();
            if (outer.IsNull())
                continue;
            QVTagList across;
            outer.GetAdjacentFaces(across);
            for (int k = 0; k < across.num_entry(); ++k)
                neighbours.AddUnique(across[k]);
        }
        // Faces of one pocket mostly border each other; without this step the pocket would be
        // found as its own neighbour.
        if (neighbours.GetCount() > 0)
            neighbours.RemoveList(own);
        // A list is stored even if it stays empty, so every non-null pocket has an entry.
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
    // The index is needed during the build only, and its lists have no other owner.
    auto pos = byFace.GetStartPosition();
    while (pos) {
        int face = 0;
        AQVList<QVMcPocketFeature*>* owners = nullptr;
        byFace.GetNextAssoc(pos, face, owners);
        delete owners;
    }
    return 1;
}

// Deletes the pocket, so the caller's pointer must not be used afterwards.
void QVMcPocketCluster::RemovePocket(QVMcPocketFeature* pocket) {
    if (!pocket)
        return;
    m_pockets.Remove(pocket);
    // Each relation is stored in both pockets. The other side is cleared before the delete, or a
    // neighbour would keep a pointer to a pocket that is gone.
    AQVList<QVMcPocketFeature*>& following = pocket->GetFollowingPockets();
    for (int i = 0; i < following.GetCount(); ++i)
        if (following[i])
            following[i]->RemovePrecedingPocket(pocket);
    AQVList<QVMcPocketFeature*>& preceding = pocket->GetPrecedingPockets();
    for (int i = 0; i < preceding.GetCount(); ++i)
        if (preceding[i])
            preceding[i]->RemoveFollowingPocket(pocket);
    // Islands and their enclosing pockets name each other: none may keep the deleted pocket.
    AQVList<QVMcPocketFeature*>& children = pocket->GetChildPockets();
    for (int i = 0; i < children.GetCount(); ++i)
        if (children[i])
            children[i]->GetParentPockets().Remove(pocket);
    AQVList<QVMcPocketFeature*>& parents = pocket->GetParentPockets();
    for (int i = 0; i < parents.GetCount(); ++i)
        if (parents[i])
            parents[i]->GetChildPockets().Remove(pocket);
    delete pocket;
}

// Records that a comes before b. OrderByPrecedence counts entries on b's side and counts them down
// from a's side, so the two must be written together.
void RelateMcPockets(QVMcPocketFeature* a, QVMcPocketFeature* b) {
    if (!a || !b)
        return;
    a->AddFollowingPocket(b);
    b->AddPrecedingPocket(a);
}

namespace {

// Lists 3, 5 and 6, each face once.
AQVList<int> SurroundingFaces(const QVMcPocketFeature* pocket) {
    AQVList<int> faces;
    pocket->CollectFaceLists3And5And6(faces);
    return faces;
}

// Lists 1 and 4, each face once.
AQVList<int> OwnWallAndFloorFaces(const QVMcPocketFeature* pocket) {
    AQVList<int> faces;
    pocket->CollectFaceLists1And4(faces);
    return faces;
}

bool AnyIn(const AQVList<int>& faces, const AQVList<int>& within) {
    for (int i = 0; i < faces.GetCount(); ++i)
        if (within.Find(faces[i]))
            return true;
    return false;
}

} // namespace

int McPocketSequencer::Sequence(QVMcPocketCluster* cluster) {
    if (!cluster)
        return 0;
    m_features = cluster->GetPockets();
    m_count = m_features.GetCount();
    // With fewer than two pockets there is nothing to order, and the cluster keeps its list as it
    // is.
    if (m_count < 2)
        return 1;
    if (m_sortOnly != 0) {
        m_features.Sort(ComparePocketsAlongAxis);
    } else {
        RelateAdjacentPockets();
        // The sort comes before the ordering because OrderByPrecedence walks the list from the
        // front: pockets that do not depend on each other keep their order along the axis.
        m_features.Sort(ComparePocketsAlongAxis);
        RelateByFaceOwners();
        OrderByPrecedence();
    }
    cluster->SetPockets(m_features);
    return 1;
}

void McPocketSequencer::RelateAdjacentPockets() {
    for (int j = 0; j < m_count; ++j) {
        QVMcPocketFeature* a = m_features[j];
        if (!a)
            continue;
        AQVList<QVMcPocketFeature*> neighbours;
        CollectNeighbourPockets(a, neighbours);
        for (int k = 0; k < neighbours.GetCount(); ++k) {
            QVMcPocketFeature* b = neighbours[k];
            // The wall test has no check of the reverse case, so two pockets can end up before
            // each other; OrderByPrecedence copes with such a cycle.
            if (b && (PrecedesByFaces(a, b) || PrecedesByWalls(a, b)))
                RelateMcPockets(a, b);
        }
    }
}

void McPocketSequencer::CollectNeighbourPockets(QVMcPocketFeature* pocket,
                                                AQVList<QVMcPocketFeature*>& neighbours) const {
    const AQVList<int> faces = SurroundingFaces(pocket);
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVMcPocketFeature* owner = GetPocketFeature(faces[i]);
        // A surrounding face can belong to a pocket of another cluster, which has no place in this
        // order.
        if (owner && m_features.Find(owner))
            neighbours.AddUnique(owner);
    }
}

// True when a is surrounded by a face of b but not the other way round. With a surrounded by 5 and
// 6 and b owning 6, a comes first; if b is also surrounded by a face that a owns, the test decides
// nothing.
bool McPocketSequencer::PrecedesByFaces(QVMcPocketFeature* a, QVMcPocketFeature* b) {
    if (!a || !b || b->GetKind() == 2)
        return false;
    return AnyIn(SurroundingFaces(a), OwnWallAndFloorFaces(b)) &&
           !AnyIn(SurroundingFaces(b), OwnWallAndFloorFaces(a));
}

// One wall of a found among b's list 3 is enough, but a must have faces in list 4.
bool McPocketSequencer::PrecedesByWalls(QVMcPocketFeature* a, QVMcPocketFeature* b) {
    if (!a || !b || a->GetKind() == 2 || a->GetFaceList4().GetCount() == 0)
        return false;
    const AQVList<int>& walls = a->GetFaceList1();
    const AQVList<int>& sides = b->GetFaceList3();
    for (int i = 0; i < walls.GetCount(); ++i)
        if (sides.Find(QVFace(walls[i]).GetTag()))
            return true;
    return false;
}

void McPocketSequencer::RelateByFaceOwners() {
    for (int i = 0; i < m_count; ++i) {
        QVMcPocketFeature* a = m_features[i];
        if (!a)
            continue;
        AQVList<QVMcPocketFeature*> later;
        CollectOpeningFaceOwners(a, later);
        for (int k = 0; k < later.GetCount(); ++k)
            RelateMcPockets(a, later[k]);
        // Has to follow the loop above. The collector leaves out pockets that already follow this
        // one, including those just added, so an owner of faces in both list 6 and list 3 stays
        // behind and is not also put in front.
        AQVList<QVMcPocketFeature*> earlier;
        CollectSideFaceOwners(a, earlier);
        for (int k = 0; k < earlier.GetCount(); ++k)
            RelateMcPockets(earlier[k], a);
    }
}

void McPocketSequencer::CollectOpeningFaceOwners(QVMcPocketFeature* pocket,
                                                 AQVList<QVMcPocketFeature*>& owners) const {
    // An owner already known to come earlier is skipped, as relating it again in the other
    // direction would make a two-pocket cycle.
    const AQVList<QVMcPocketFeature*> preceding(pocket->GetPrecedingPockets());
    const AQVList<int>& faces = pocket->GetFaceList6();
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVMcPocketFeature* owner = GetPocketFeature(faces[i]);
        if (owner && m_features.Find(owner) && !preceding.Find(owner))
            owners.AddUnique(owner);
    }
}

void McPocketSequencer::CollectSideFaceOwners(QVMcPocketFeature* pocket,
                                              AQVList<QVMcPocketFeature*>& owners) const {
    const AQVList<QVMcPocketFeature*> following(pocket->GetFollowingPockets());
    const AQVList<int>& faces = pocket->GetFaceList3();
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVMcPocketFeature* owner = GetPocketFeature(faces[i]);
        if (owner && m_features.Find(owner) && !following.Find(owner))
            owners.AddUnique(owner);
    }
}

// Places pockets in repeated passes, each time those whose count of unplaced predecessors is 0. If
// A precedes B and the list is B, A, the first pass defers B with count 1, places A and lowers B
// to 0; the second places B. From A, B both are placed in one pass.
void McPocketSequencer::OrderByPrecedence() {
    for (int i = 0; i < m_count; ++i) {
        QVMcPocketFeature* f = m_features[i];
        if (f)
            m_counts.SetAt(f, f->GetPrecedingPockets().GetCount());
    }
    AQVList<QVMcPocketFeature*> pending(m_features);
    AQVList<QVMcPocketFeature*> result;
    while (pending.GetCount() > 0) {
        AQVList<QVMcPocketFeature*> deferred;
        int walked = 0;
        for (int i = 0; i < pending.GetCount(); ++i) {
            QVMcPocketFeature* f = pending[i];
            if (!f)
                continue;
            // Null entries are not counted, and they do not reach the result.
            ++walked;
            int count = 0;
            m_counts.Lookup(f, count);
            if (count != 0) {
                deferred.Add(f);
                continue;
            }
            result.Add(f);
            const AQVList<QVMcPocketFeature*> following(f->GetFollowingPockets());
            for (int k = 0; k < following.GetCount(); ++k) {
                QVMcPocketFeature* s = following[k];
                int left = 0;
                // Successors outside the cluster have no count here and are passed over.
                if (s && m_features.Find(s) && m_counts.Lookup(s, left))
                    m_counts.SetAt(s, left - 1);
            }
        }
        // Equal numbers mean that the pass placed nothing, and another would not either. Leaving
        // here is what ends the loop for a cycle; the leftover pockets keep their order along the
        // axis.
        if (deferred.GetCount() == walked) {
            // Nothing could be placed: the rest are in a cycle or wait on one.
            result.AddAll(deferred);
            break;
        }
        pending = deferred;
    }
    m_features = result;
}

// Each round takes the first pocket left and gathers the others with an equal axis. Pockets of
// kind 7 or 8 get a cluster of their own and join no group. The caller's list changes only where
// an unmatched pocket is deleted.
int McPocketChainer::Chain(AQVList<QVMcPocketFeature*>& pockets, AQVList<QVMcPocketCluster*>& clusters) {
    AQVList<QVMcPocketFeature*> work(pockets);
    const int chainEvent = McPocketEventCode(QVMCPOCKET_POST_CHAIN_CREATE);
    while (work.GetCount() > 0) {
        QVMcPocketFeature* first = work[0];
        // Returns before the sequencer runs, so clusters made so far stay in the list unsequenced.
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
            // A pocket that matched no other is dropped if it has no faces in lists 1, 2 and 7 and
            // none of the listed exceptions holds. A nonzero m_keepUnmatched turns this off.
            if (group.GetCount() == 1 && m_keepUnmatched == 0 && first->GetFaceList1().GetCount() == 0 &&
                first->GetFaceList2().GetCount() + first->GetFaceList7().GetCount() == 0 &&
                first->GetAuxFlag4() == 0 && first->GetKind() != 4 && first->GetIsMillTurnFlat() == 0) {
                work.Remove(first);
                // Repeated until nothing is removed, as the list may name the pocket more than
                // once and no entry may outlive the delete.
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
        // The group includes the first pocket, so the work list shrinks in each round and the loop
        // ends.
        work.RemoveList(group);
        // An answer of 0 from the application stops the chaining: the remaining pockets get no
        // cluster, but those already made are still sequenced. Clusters of kind 7 or 8 send no
        // event.
        if (!alone && aqv_notify_application(chainEvent, cluster) == 0)
            break;
    }
    McPocketSequencer sequencer;
    if (m_keepUnmatched == 1)
        sequencer.SetSortOnly(1);
    // Runs over the whole list, so clusters that the caller had put in it beforehand are sequenced
    // too.
    for (int i = 0; i < clusters.GetCount(); ++i)
        if (clusters[i])
            sequencer.Sequence(clusters[i]);
    return 1;
}
