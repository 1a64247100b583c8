// A cross-section of a feature's walls in one plane: the wire bodies made for it (owned) and the
// edges of the chain in walking order (not owned). A feature owns its wall chain.
#pragma once

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"

class CMfgWallChainFeature {
public:
    CMfgWallChainFeature();
    CMfgWallChainFeature(const CMfgWallChainFeature&) = delete;
    CMfgWallChainFeature& operator=(const CMfgWallChainFeature&) = delete;
    // Deletes every wire body of the bodies list; failures are ignored.
    virtual ~CMfgWallChainFeature();

    void SetBodies(AQVList<int>& bodies);
    void SetEdges(AQVList<int>& edges);
    // Copy the list into the caller's list, replacing its content.
    void GetBodies(AQVList<int>& bodies);
    void GetEdges(AQVList<int>& edges);
    void SetOriginAndDirection(const double origin[3], const double direction[3]);
    void GetOriginAndDirection(double origin[3], double direction[3]) const;

    // Attaches wall chains to the suitable features of the list; 0 for an empty list, else 1.
    int BuildWallChains(CMfgPtrList& features);

private:
    double m_Origin[3];
    double m_Direction[3];
    AQVList<int> m_Bodies;
    AQVList<int> m_Edges;
};
