/*
 * Packs each integer loop extension tag into a pointer-sized list entry, which must be cast back,
 * never dereferenced.
 */
#include "ffeature/confirm/FAtomicHoleFeature.h"

AQV_Lin_List* FAtomicHoleFeature::GetLoopExtensionCoEdges() const {
    auto* list = new AQV_Lin_List();
    for (int i = 0; i < loopExtensions.GetCount(); ++i)
        list->push(reinterpret_cast<void*>(static_cast<std::intptr_t>(loopExtensions[i])));
    return list;
}
