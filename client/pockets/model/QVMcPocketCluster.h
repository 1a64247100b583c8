// Pocket clusters: the pockets that share one machining axis with their adjacency, and the
// chainer that groups a body's pocket features into clusters, reports each cluster to the
// application and lets the sequencer order the pockets of each.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVVector.h"

class QVMcPocketFeature;

class QVMcPocketCluster {
public:
    explicit QVMcPocketCluster(const QVVector& axis) : m_axis(axis) {}
    QVMcPocketCluster(const QVMcPocketCluster&) = delete;
    QVMcPocketCluster& operator=(const QVMcPocketCluster&) = delete;
    // Frees the adjacency lists; the pockets stay (their owner deletes them before the cluster).
    virtual ~QVMcPocketCluster();

    AQVList<QVMcPocketFeature*>& GetPockets() { return m_pockets; }
    void SetPockets(const AQVList<QVMcPocketFeature*>& pockets) { m_pockets = pockets; }
    void GetAxis(QVVector& axis) const { axis = m_axis; }
    void SetAxis(const QVVector& axis) { m_axis = axis; }
    AQVOrderedMap<QVMcPocketFeature*, AQVList<QVMcPocketFeature*>*>& GetAdjacency() { return m_adjacency; }
    AQVList<int>& GetProfileFaces() { return m_profileFaces; }
    void SetProfileFaces(const AQVList<int>& faces) { m_profileFaces = faces; }

    // For each pocket, the pockets of the cluster owning a face next to its wall, floor and
    // further feature faces (its blend faces count as its own). 0 for a cluster without pockets,
    // which keeps its adjacency as it was.
    int BuildAdjacency();
    // Takes the pocket out of the cluster and out of the relations of the pockets related to it,
    // then deletes it. The adjacency is not updated.
    void RemovePocket(QVMcPocketFeature* pocket);

private:
    void FreeAdjacency();

    QVVector m_axis;
    AQVList<QVMcPocketFeature*> m_pockets;
    AQVOrderedMap<QVMcPocketFeature*, AQVList<QVMcPocketFeature*>*> m_adjacency; // owns the lists
    AQVList<int> m_profileFaces;
};

// Puts the pockets of one cluster into a precedence order and records on every pocket which pockets
// of the cluster come before it (its preceding pockets) and after it (its following pockets). Two
// pockets are related through the faces they share: a pocket's surrounding faces (lists 3, 5 and
// 6) reaching another's own faces (lists 1 and 4), a wall of one in the other's list 3, and the
// owners of a pocket's list-6 and list-3 faces. The pockets are then placed as soon as all their
// preceding pockets are, in axis order; members of a precedence cycle, and pockets waiting on them
// or on a pocket outside the cluster, come last in axis order. With sort-only set it only sorts.
// Either way the cluster keeps the same pockets; nothing is written to the body.
class McPocketSequencer {
public:
    McPocketSequencer() = default;
    McPocketSequencer(const McPocketSequencer&) = delete;
    McPocketSequencer& operator=(const McPocketSequencer&) = delete;
    virtual ~McPocketSequencer() = default;

    void SetSortOnly(int value) { m_sortOnly = value; }
    int GetSortOnly() const { return m_sortOnly; }
    // 0 for a null cluster, else 1. A cluster of fewer than two pockets is left as it is.
    int Sequence(QVMcPocketCluster* cluster);

private:
    void RelateAdjacentPockets();
    void CollectNeighbourPockets(QVMcPocketFeature* pocket, AQVList<QVMcPocketFeature*>& neighbours) const;
    static bool PrecedesByFaces(QVMcPocketFeature* a, QVMcPocketFeature* b);
    static bool PrecedesByWalls(QVMcPocketFeature* a, QVMcPocketFeature* b);
    void RelateByFaceOwners();
    void CollectOpeningFaceOwners(QVMcPocketFeature* pocket, AQVList<QVMcPocketFeature*>& owners) const;
    void CollectSideFaceOwners(QVMcPocketFeature* pocket, AQVList<QVMcPocketFeature*>& owners) const;
    void OrderByPrecedence();

    AQVOrderedMap<QVMcPocketFeature*, int> m_counts;
    AQVList<QVMcPocketFeature*> m_features;
    int m_count = 0;
    int m_sortOnly = 0;
};

// Enters "a before b": b among a's following pockets, a among b's preceding pockets, each once.
void RelateMcPockets(QVMcPocketFeature* a, QVMcPocketFeature* b);

class McPocketChainer {
public:
    McPocketChainer() = default;
    virtual ~McPocketChainer() = default;

    // 1: a pocket standing alone that carries nothing is kept, and the sequencer only sorts.
    void SetKeepUnmatched(int value) { m_keepUnmatched = value; }
    int GetKeepUnmatched() const { return m_keepUnmatched; }

    // Groups the pockets into new clusters appended to `clusters`: kinds 7 and 8 each alone, the
    // others by equal axis. A pocket alone in its group that carries nothing is deleted (unless
    // kept) and taken out of `pockets` too, so the caller's list never holds a deleted pocket. Each
    // cluster of the other kinds is reported ("QVMCPOCKET_POST_CHAIN_CREATE"); a 0 answer ends the
    // grouping. Then the sequencer orders every cluster. 1 on completion; 0 when a null pocket
    // heads the remaining list (the clusters made so far stay in the output).
    int Chain(AQVList<QVMcPocketFeature*>& pockets, AQVList<QVMcPocketCluster*>& clusters);

private:
    int m_keepUnmatched = 0;
};
