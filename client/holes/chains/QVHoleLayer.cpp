/*
 * Gives a layer its chains and points each non-null chain back at it; self-assignment changes
 * nothing.
 */
#include "holes/chains/QVHoleLayer.h"

QVHoleLayer& QVHoleLayer::SetChains(const AQVList<QVHoleChain*>& chains) {
    if (&chains == this) return *this;
    // Named explicitly because the layer's own assignment operators call SetChains and would
    // recurse.
    AQVList<QVHoleChain*>::operator=(chains);
    for (int i = 0; i < GetCount(); ++i) {
        if (QVHoleChain* chain = (*this)[i]) chain->SetLayer(this);
    }
    return *this;
}
