// List operations that features and the feature container share over their pointer lists.
#pragma once

#include "containers/CMfgPtrList.h"
#include "containers/CMfgTypedView.h"
#include "featuremodel/CMfgFeature.h"

// The feature lists read as features.
using FeatureView = CMfgTypedView<CMfgFeature>;

namespace featurelists {

// Takes every node holding the item out of the list.
inline void RemoveAllNodesOf(CMfgPtrList& list, const void* item) {
    while (CMfgPtrList::POSITION pos = list.Find(item)) list.RemoveAt(pos);
}

// Empties a list of owned features, deleting each one once: one that another owner deleted
// already, or that the list holds twice, is not deleted again.
inline void DeleteOwnedFeatures(CMfgPtrList& list) {
    while (!list.IsEmpty()) {
        void* item = list.RemoveHead();
        RemoveAllNodesOf(list, item);
        if (item && CMfgFeature::IsLiveFeature(item)) delete static_cast<CMfgFeature*>(item);
    }
}

}  // namespace featurelists
