/*
 * Lays segment descriptions end to end from the origin as hole features and links them into a
 * chain. Make walks the segments in order with a running distance, listing each new chain in
 * m_Chains and recording chains and holes in the owning vectors. The destructor frees just what
 * those vectors still hold, so Release only has to drop entries from them.
 */
#include "HandChains.h"

#include <algorithm>

HandSegment Cyl(double radius, double length, int entryType, int exitType) {
    HandSegment s;
    s.shape = 1;
    s.radiusA = s.radiusB = radius;
    s.length = length;
    s.entryType = entryType;
    s.exitType = exitType;
    return s;
}

HandSegment Cone(double radiusA, double radiusB, double length, double halfAngle, int entryType, int exitType) {
    HandSegment s;
    s.shape = 3;
    s.radiusA = radiusA;
    s.radiusB = radiusB;
    s.length = length;
    s.halfAngle = halfAngle;
    s.entryType = entryType;
    s.exitType = exitType;
    return s;
}

HandChains::~HandChains() {
    for (QVHoleChain* chain : m_OwnedChains) delete chain;
    for (QVHoleFeature* hole : m_OwnedHoles) delete hole;
}

QVHoleChain* HandChains::Make(std::initializer_list<HandSegment> segments, int chainType, const double direction[3]) {
    const double down[3] = {0, 0, -1};
    const double* d = direction ? direction : down;
    auto* chain = new QVHoleChain();
    chain->SetDirection(d);
    chain->SetChainType(chainType);
    // Taken before the append below, so the code equals the chain's index in m_Chains, starting at
    // 0.
    chain->SetMatchCode(m_Chains.GetCount());
    double at = 0;
    AQVList<QVHoleFeature*> holes;
    for (const HandSegment& s : segments) {
        auto* hole = new QVHoleFeature();
        QVHoleParam* param = nullptr;
        // Torus and sphere segments ignore halfAngle; a cylinder shares the cone record with a
        // half angle of 0.
        if (s.shape >= 5 && s.shape <= 8) {
            param = new QVHoleTorusParam(hole);
        } else {
            auto* cone = new QVHoleConeParam(hole);
            cone->SetHalfAngle(s.halfAngle);
            param = cone;
        }
        // Each entry is the previous exit: lengths 5 and 10 drilled down run from z 0 to -5, then
        // -5 to -15. The direction is not normalised, so a non-unit one would stretch these points
        // but not the depth.
        const QVPosition entry(d[0] * at, d[1] * at, d[2] * at);
        at += s.length;
        const QVPosition exit(d[0] * at, d[1] * at, d[2] * at);
        param->SetAxis(d[0], d[1], d[2]);
        param->SetAxisPoint(entry);
        param->SetEnd2AxisPoint(entry);
        param->SetEnd1AxisPoint(exit);
        param->SetEnd2Radius(s.radiusA);
        param->SetEnd1Radius(s.radiusB);
        param->SetRadius(std::max(s.radiusA, s.radiusB));
        param->SetDepth(s.length);
        param->SetWrapAngle(6.28318530717958);
        param->SetVolumeType(s.volumeType);
        hole->SetHoleParam(param);
        hole->SetShape(s.shape);
        hole->SetVolumeType(s.volumeType);
        hole->SetEnd2Type(s.entryType);
        hole->SetEnd1Type(s.exitType);
        hole->SetChain(chain);
        holes.Append(hole);
        m_OwnedHoles.push_back(hole);
    }
    chain->SetHoles(holes);
    chain->SetOrigin(QVPosition(0, 0, 0));
    // The running distance is now the total length, so this is the chain's far end.
    chain->SetAxisPosition(QVPosition(d[0] * at, d[1] * at, d[2] * at));
    m_Chains.Append(chain);
    m_OwnedChains.push_back(chain);
    return chain;
}

// The chain stays listed in Chains(), so that pointer lasts only as long as the new owner keeps
// it.
void HandChains::Release(QVHoleChain* chain) {
    m_OwnedChains.erase(std::remove(m_OwnedChains.begin(), m_OwnedChains.end(), chain), m_OwnedChains.end());
    AQVList<QVHoleFeature*>& holes = chain->GetHoles();
    for (int i = 0; i < holes.GetCount(); ++i)
        m_OwnedHoles.erase(std::remove(m_OwnedHoles.begin(), m_OwnedHoles.end(), holes[i]), m_OwnedHoles.end());
}
