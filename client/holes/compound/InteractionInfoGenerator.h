// Interaction information between generic hole chains: which chains of a body touch each other,
// the groups of touching chains, and the removal of the holes from the body group by group.
//
// Every face of a hole gets a hole stamp (chain index, hole position); for every face of another
// chain found across one of its edges a hole face gets an interaction stamp whose type says how the
// two meet: 2 across an outer loop, 3 across an inner loop, one more when the face across is the
// other hole's first face. Chains are addressed by their position in the bound chain list, which
// equals their index field.
#pragma once

#include <vector>

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"

class GenHoleChain;

class Interaction_Information_Generator {
public:
    Interaction_Information_Generator() = default;
    virtual ~Interaction_Information_Generator() = default;
    Interaction_Information_Generator(const Interaction_Information_Generator&) = delete;
    Interaction_Information_Generator& operator=(const Interaction_Information_Generator&) = delete;

    virtual void BuildGroups() {}
    virtual void StampChainFaces(AQVList<GenHoleChain*>*) {}
    virtual void StampInteractions() {}
    virtual void StampLoopInteractions(int, int, int, int) {}

    // The stamped faces, each once, in stamping order.
    const AQVList<int>& GetStampedFaces() const { return m_faces; }
    // The groups of chain indices (an index may stand twice until exported).
    const std::vector<std::vector<int>>& GetGroups() const { return m_groups; }

protected:
    AQVList<int> m_faces;
    std::vector<std::vector<int>> m_groups;
    std::vector<std::vector<int>> m_adjacency;
    std::vector<std::vector<int>> m_chainFaces;
};

class IIG_GenHole : public Interaction_Information_Generator {
public:
    void BuildGroups() override;
    void StampChainFaces(AQVList<GenHoleChain*>* chains) override;
    void StampInteractions() override;
    void StampLoopInteractions(int loop, int hole, int chain, int loopKind) override;

    // Sends the interaction event and appends one new AQVList<int*> per group (heap integers,
    // each chain index once) to the out list.
    int GenerateGroups(AQV_Lin_List* out, AQVList<GenHoleChain*>* chains);
    void ExportGroups(AQV_Lin_List* out);
    // Takes out of the groups every kept chain with the chains linked to it by outer-loop contacts,
    // then drops every group holding a chain whose first hole is a boss.
    void FilterGroups(AQVList<int*>* kept, AQVList<GenHoleChain*>* chains);
    // Deletes the faces of the groups from the body (all at once, else group by group, then the
    // failed chains one by one) and answers the body; the chains whose faces stay go to the failed
    // list (new heap integers). A body that fails the kernel check at the end is rolled back to
    // its state before the deletions and 0 is answered.
    int SuppressGroups(AQVList<int*>* failed, AQVList<GenHoleChain*>* chains);
    // Drops all stamps and the lists of this run.
    void ClearInteractionInfo();
    // Clears, then deletes every chain of the bound list and the list.
    void DestroyHoleChains();

private:
    void CollectLoopAdjacency(int face, int chain, int holeSide);
    void CollectGroupFaces(const std::vector<int>& group, AQVList<int>& faces) const;
    void CollectTypedPartners(int chain, int kept, std::vector<int>& listed) const;
    int HoleSide(int chain, int hole) const;

    AQVList<GenHoleChain*>* m_pChains = nullptr;
    AQVList<int> m_secondFaces;
};

// A new IIG_GenHole for kind 3 (generic holes), null for any other kind.
IIG_GenHole* CreateInteractionGenerator(int kind);
// With kind 3 as the last entry of the kinds list: stamps the chains, keeps the listed chains out
// of the groups, deletes the holes of the groups from the body and answers it (0 when nothing
// could be done or the body failed its check).
int GenerateHoleInteractionInfo(AQVList<int>* kinds, AQVList<int*>* failed, AQVList<int*>* kept,
                                AQVList<GenHoleChain*>* chains);
