// Chains of recognized blends. A leaf chain holds blends that continue one another across cross
// edges; a chain holds sub-chains, so chains form trees whose leaves are leaf chains. The root
// chains are what chain building returns, clustering groups and suppression removes. Chains never
// own blends; a root chain owns its whole tree.
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/QVFeature.h"

class CflCluster;
class CflLeafChain;

class CflChain : public QVFeature {
public:
    CflChain() = default;
    CflChain(const CflChain&) = delete;
    CflChain& operator=(const CflChain&) = delete;
    // Deletes every sub-chain; blends are never deleted. A chain that is in a cluster leaves it.
    ~CflChain() override;

    // The blends of the tree, leaf chain by leaf chain: a vertex blend once, every other blend as
    // often as it stands in a leaf chain.
    virtual AQVList<CflFeature*> GetFeatures() const;
    virtual int IsLeaf() const { return 0; }
    // 1 when every leaf chain of the tree can be suppressed (also without leaf chains).
    virtual int IsSuppressible() const;
    // 1 when every leaf chain of the tree is a cliff chain (also without leaf chains).
    virtual int IsCliffChain() const;
    // 1 when some leaf chain of the tree has a blend that an edge of another feature cuts into
    // (CflBlendProbe::HasForeignEdge).
    virtual int HasForeignEdge() const;

    // Nothing for null, for a leaf chain as parent, or for the chain itself; else appends the
    // chain once, makes this chain its parent and forgets the suppressed state.
    void AddSubChain(CflChain* chain);
    // Takes the chain out of the tree below this chain at any depth and clears its parent (also
    // when it was not below); nothing for null or the chain itself.
    void RemoveSubChain(CflChain* chain);
    CflChain* GetParent() const { return m_parent; }
    // The stored suppression answer: -1 while none is set (after construction and after each
    // change of the tree), else the value set.
    int GetPresetAnswer() const { return m_suppressed; }
    CflChain* GetRoot();
    const AQVList<CflChain*>& GetSubChains() const { return m_subChains; }
    CflCluster* GetCluster() const { return m_cluster; }
    void SetCluster(CflCluster* cluster) { m_cluster = cluster; }
    // Depth first, in sub-chain order, each once; empty for a leaf chain.
    AQVList<CflLeafChain*> GetLeafChains() const;
    // Makes the former leaf chains the direct sub-chains, in depth-first order, and deletes the
    // chains that stood between.
    void Flatten();

    // Appends the blends of GetFeatures to the list without emptying it.
    void CollectFeatures(AQVList<CflFeature*>& out) const;
    // 1 fillet, 2 chamfer: the type of the first blend; 0 without blends.
    int GetBlendType() const;
    AQVList<int> GetBlendFaces() const;
    AQVList<int> GetSideFaces() const;
    AQVList<int> GetAssignedFaces() const;

    // The distinct root chains of the blends in one neighbour list of this tree's blends, this
    // chain's own root excepted.
    AQVList<CflChain*> GetRestingChains() const;
    AQVList<CflChain*> GetSupportChains() const;
    AQVList<CflChain*> GetCrossNeighbourChains() const;
    AQVList<CflChain*> GetSecondCrossNeighbourChains() const;
    // Every chain reachable through the relation; the own root too when a cycle leads back.
    AQVList<CflChain*> GetSupportClosure() const;
    AQVList<CflChain*> GetRestingClosure() const;

    // The stored state when one was set since the last change of the tree; else 1 when every
    // blend is suppressed (1 without blends).
    int IsSuppressed() const;
    // Stores the state and sets every blend's suppressed marker to it.
    void SetSuppressed(int value);
    // 0 when a blend outside the chain that rests on one of its blends is not suppressed.
    int IsClearOfRestingBlends() const;

    // 0 when the first blend face of a concave blend has two consecutive co-edges that continue
    // each other tangentially between faces on different surfaces; else 1.
    int HasSimpleTangentCorners() const;
    // After the body changed: every blend's record is brought to the body's faces and co-edges, and
    // an edge blend left without faces on one side takes those of the nearest cross neighbour
    // that has both sides.
    void UpdateFeatureData();
    // After the body changed: every blend's side faces are checked against the body's faces, an
    // emptied side refilled from its stored point.
    void UpdateSideFaces();

private:
    CflChain* m_parent = nullptr;
    AQVList<CflChain*> m_subChains;
    int m_suppressed = -1;
    CflCluster* m_cluster = nullptr;
};

// The blend geometry of a chain: 1 constant-radius fillets, 2 with a variable-radius fillet, 3
// chamfers sharing one angle (a chamfer whose record is oriented the other way round is turned,
// its edge records with it), 4 chamfers whose angles do not agree, 0 neither.
int GetChainBlendKind(CflChain* chain);

class CflLeafChain : public CflChain {
public:
    CflLeafChain() = default;
    ~CflLeafChain() override = default;

    // A copy of the own blend list.
    AQVList<CflFeature*> GetFeatures() const override { return m_features; }
    int IsLeaf() const override { return 1; }
    // 1 unless a blend is flagged as blocked by a neighbour or as of mixed state.
    int IsSuppressible() const override;
    // 1 when no edge blend stands on support faces on both sides and some blend has a side of
    // another kind.
    int IsCliffChain() const override;
    int HasForeignEdge() const override;

    // Nothing for null; else appends the blend once and makes this its leaf chain.
    void AddFeature(CflFeature* feature);
    // Puts `to` in the place of `from` and makes this its leaf chain; 1 when `from` was held.
    // Nothing for a null `to`. Lets a chain outlive the blends it was built on, over copies of them.
    int ReplaceFeature(const CflFeature* from, CflFeature* to);
    // Appends the face once: 1 when appended.
    int AddAssignedFace(int face) { return m_assignedFaces.AddUnique(face) ? 1 : 0; }
    const AQVList<int>& GetOwnAssignedFaces() const { return m_assignedFaces; }
    // A copy of the chain's own face list.
    AQVList<int> GetFaces() const { return m_assignedFaces; }
    int HasFlaggedFeature() const;
    int HasMixedStateFeature() const;

    // The distinct leaf chains of the blends in one neighbour list of this leaf chain's blends; it
    // may be among them itself.
    AQVList<CflLeafChain*> GetRestingLeafChains() const;
    AQVList<CflLeafChain*> GetSupportLeafChains() const;
    AQVList<CflLeafChain*> GetCrossNeighbourLeafChains() const;
    AQVList<CflLeafChain*> GetSecondCrossNeighbourLeafChains() const;

private:
    AQVList<CflFeature*> m_features;
    AQVList<int> m_assignedFaces;
};

// Keeps the roots of the list (chains with a parent leave the list, not deleted), flattens each
// root so that its leaf chains are its direct sub-chains, and deletes the roots left without a
// leaf chain; the roots that stay keep their order. The list holds no null entry.
void TidyCflChainList(AQVList<CflChain*>& chains);
// Breadth first over the chain-neighbour relation from the feature, each feature once: the first
// feature found whose side-1 and side-2 face lists are both filled gives its side-1 and then its
// side-2 faces to the list (each face once; the list is not cleared first). 1 when that happened,
// 0 for a null feature or when no such feature is reached.
int CollectNeighbourSideFaces(CflFeature* feature, AQVList<int>& faces);
