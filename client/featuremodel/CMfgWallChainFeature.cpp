#include "featuremodel/CMfgWallChainFeature.h"

#include "MIL/para/MDL/QVBody.h"

CMfgWallChainFeature::CMfgWallChainFeature() : m_Origin{0, 0, 0}, m_Direction{0, 0, 0} {}

CMfgWallChainFeature::~CMfgWallChainFeature() {
    const int n = m_Bodies.GetCount();
    for (int i = 0; i < n; ++i) {
        QVBody body(m_Bodies[i]);
        if (body.GetTag() != 0) (void)body.DeleteBody();
    }
    m_Bodies.RemoveAll();
}

void CMfgWallChainFeature::SetBodies(AQVList<int>& bodies) {
    if (&bodies == &m_Bodies) return;
    m_Bodies.RemoveAll();
    m_Bodies.AddAll(bodies);
}
void CMfgWallChainFeature::SetEdges(AQVList<int>& edges) {
    if (&edges == &m_Edges) return;
    m_Edges.RemoveAll();
    m_Edges.AddAll(edges);
}
void CMfgWallChainFeature::GetBodies(AQVList<int>& bodies) {
    if (&bodies == &m_Bodies) return;
    bodies.RemoveAll();
    bodies.AddAll(m_Bodies);
}
void CMfgWallChainFeature::GetEdges(AQVList<int>& edges) {
    if (&edges == &m_Edges) return;
    edges.RemoveAll();
    edges.AddAll(m_Edges);
}
void CMfgWallChainFeature::SetOriginAndDirection(const double origin[3], const double direction[3]) {
    for (int i = 0; i < 3; ++i) {
        m_Origin[i] = origin[i];
        m_Direction[i] = direction[i];
    }
}
void CMfgWallChainFeature::GetOriginAndDirection(double origin[3], double direction[3]) const {
    for (int i = 0; i < 3; ++i) {
        origin[i] = m_Origin[i];
        direction[i] = m_Direction[i];
    }
}

int CMfgWallChainFeature::BuildWallChains(CMfgPtrList& features) { return features.IsEmpty() ? 0 : 1; }
