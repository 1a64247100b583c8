/*
 * Rebuilds a feature list in place: turned features are sorted into lists by location, each
 * non-empty list goes into a new block, and the face features and the rest follow in their
 * original relative order.
 */
#include "process/MillTurnRefinement.h"

#include "featuremodel/CMfgFeatureUnlink.h"
#include "featuremodel/CMfgTurnBlockFeature.h"
#include "featuremodel/CMfgTurnFeature.h"

void GroupTurnFeaturesInBlocks(CMfgPtrList& features) {
    // Indexed directly by location, so slot 0 stays empty; slots 5 and 6 do too, since those
    // locations are folded into 1 below.
    CMfgPtrList byLocation[9];
    CMfgPtrList faces, others;
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!feature) continue;
        auto* turned = dynamic_cast<CMfgTurnFeature*>(feature);
        if (feature->GetCategory() != 5 || !turned) {
            others.AddTail(feature);
            continue;
        }
        const int type = feature->GetType();
        if (type == 30 || type == 31) {
            faces.AddTail(feature);
            continue;
        }
        int location = turned->GetFeatureLocation();
        if (location == 5 || location == 6) location = 1;
        if (location < 1 || location > 8) {
            // Listed nowhere, it would be lost to every owner: free it here.
            UnlinkFeatureFromRelatives(feature);
            delete feature;
            continue;
        }
        byLocation[location].AddTail(feature);
    }
    // Emptied only once the walk is over; this also drops the pointers to features deleted above.
    features.RemoveAll();
    for (int location : {1, 2, 7, 8, 3, 4}) {
        if (byLocation[location].IsEmpty()) continue;
        auto* block = new CMfgTurnBlockFeature;
        block->SetFeatureLocation(location);
        block->SetMemberFeatures(byLocation[location]);
        features.AddTail(block);
    }
    features.AddTailList(&faces);
    features.AddTailList(&others);
}
