// Presenter of generic milling features: the node of a feature with its faces coloured and
// sub-groups for shared fillet faces and, for C-axis features, top and bottom faces; a milling
// feature chain becomes a node with one node per member. Rows count faces and coedges and give a
// chain's axis.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "addon/YMQVModule.h"
#include "geometry/QVVector.h"

class CMfgFeatureChain;

// The axes of milling feature chains of one part, in the order they were first asked for. An axis
// is computed once per chain; a chain without an axis keeps the zero vector.
class CYMChainAxisCache {
public:
    // Computes the axis of a chain: 1 with the unit axis, 0 when none can be found.
    typedef std::function<int(CMfgFeatureChain*, QVUnitVector&)> Compute;
    explicit CYMChainAxisCache(Compute compute = Compute()) : m_compute(std::move(compute)) {}

    QVUnitVector GetAxis(CMfgFeatureChain* chain);
    int GetCount() const { return static_cast<int>(m_axes.size()); }
    int GetComputeCount() const { return m_computed; }
    void Clear() { m_axes.clear(); }

private:
    Compute m_compute;
    std::vector<std::pair<CMfgFeatureChain*, QVUnitVector>> m_axes;
    int m_computed = 0;
};

class CYMGenericMillingFeatureModule : public YMQVModule {
public:
    CYMGenericMillingFeatureModule() = default;
    ~CYMGenericMillingFeatureModule() override;

    CDisplay GetParameters(CMfgFeature* feature, CDisplay display) override;
    int AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) override;
    int RemoveFeatureDisplay(CMfgFeature* feature, HTREEITEM root) override;
    int AddChainMembers(CMfgFeature* chain, HTREEITEM item, unsigned number);
};
