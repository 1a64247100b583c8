// Chain refinement over a chain list made by chain building: chains of one fillet radius joined,
// leaf chains regrouped at the vertices where blends meet, the list ordered and tidied again.
#pragma once

#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "containers/AQVList.h"

class CflChainRefiner {
public:
    explicit CflChainRefiner(const CflChainRefineOptions* options = nullptr) {
        if (options)
            m_options = *options;
    }

    // The steps the options switch on, then the resting order; the list keeps only root chains,
    // flattened, and loses those left without leaf chains (they are deleted).
    void Refine(AQVList<CflChain*>& chains) const;
    // Each root chain takes in the later root chains of the same non-zero radius that neither rest
    // on it nor carry it, directly or through other chains.
    void JoinEqualRadiusChains(AQVList<CflChain*>& chains) const;
    // Regroups leaf chains at the vertices of the blends' edge features: a leaf chain that meets
    // more than one other leaf chain there through second-cross neighbours stands alone; at a vertex
    // of more than three edges, leaf chains that continue one another join one root.
    void SplitAtVertices(AQVList<CflChain*>& chains) const;

private:
    CflChainRefineOptions m_options;
};
