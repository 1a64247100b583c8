// A hole layer: the chains that touch one another through their holes' relations, in dependency
// order (a chain comes after every chain of the layer that ends on it). It has the contents and
// operations of a chain list and no other state; giving a layer its chains points each chain at
// the layer.
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/QVHoleRecords.h"

class QVHoleLayer : public AQVList<QVHoleChain*> {
public:
    QVHoleLayer() = default;
    QVHoleLayer(const QVHoleLayer& other) : AQVList<QVHoleChain*>(other) {}
    // Leaves the chains alone: they may have been deleted before the layer list object.
    ~QVHoleLayer() override = default;

    // Replaces the chains by those of the list, in order, and points each at this layer.
    QVHoleLayer& SetChains(const AQVList<QVHoleChain*>& chains);
    QVHoleLayer& operator=(const AQVList<QVHoleChain*>& chains) { return SetChains(chains); }
    QVHoleLayer& operator=(const QVHoleLayer& other) { return SetChains(other); }
};
