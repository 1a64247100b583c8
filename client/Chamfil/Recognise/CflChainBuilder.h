// Chain building: links the recognized blends to their neighbours, grows leaf chains across cross
// edges, merges root chains that belong together and orders them so that a chain comes before the
// chains its blends rest on.
#pragma once

#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "containers/AQVList.h"

class CflChainBuilder {
public:
    explicit CflChainBuilder(const CflChainOptions* options = nullptr) {
        if (options) m_options = *options;
    }

    // The whole run: the list receives the ordered root chains (the caller frees them with
    // DeleteAll before the blends); the blend list comes back sorted by decreasing radius.
    void BuildChains(AQVList<CflFeature*>& features, AQVList<CflChain*>& chains) const;
    // Fills the four neighbour lists of every blend and sorts the list by CompareFeatureRadius.
    void LinkFeatures(AQVList<CflFeature*>& features) const;
    void MakeLeafChains(AQVList<CflFeature*>& features, AQVList<CflChain*>& chains) const;
    void MergeChains(AQVList<CflChain*>& chains, int mergeCross, int mergeSecondCross) const;
    // Each face that borders, across a coedge of its outer loop, the first blend face of a blend of
    // a leaf chain goes to the assigned faces of the first such leaf chain in list order.
    void AssignFacesToLeafChains(const AQVList<int>& faces, const AQVList<CflChain*>& chains) const;
    // Keeps only the root chains of the list, each once and flattened; deletes those without leaf
    // chains.
    static void TidyRoots(AQVList<CflChain*>& chains);

private:
    CflChainOptions m_options;
};

class CflChainOrderer {
public:
    // Replaces the list by the same chains in resting order: chains on which nothing rests first;
    // chains in a resting cycle keep their order at the end.
    void OrderByDegree(AQVList<CflChain*>& chains) const;
    // Orders, then detaches into chains of their own the leaf chains that close resting cycles.
    void OrderAndSplitCycles(AQVList<CflChain*>& chains) const;
};

// 1 when a's absolute constant radius exceeds b's by more than QV_RESABS, else -1; 0 for null.
int CompareFeatureRadius(const CflFeature* a, const CflFeature* b);
// The signed constant radius of the chain's first constant-radius fillet; 0 without one.
double GetChainRadius(const CflChain* chain);
int ChainsHaveSameRadius(const CflChain* a, const CflChain* b);
// 1 when a role-7 coedge of a leads to a blend face of b at a vertex with more than three edges.
int ChainsMeetAtBusyVertex(const CflChain* a, const CflChain* b);
