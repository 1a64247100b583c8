/*
 * Cuts the links between one feature and its parents, children, interacting features and islands,
 * from both ends. The relatives are first collected in local lists, because the Remove calls
 * change the feature's own lists while the loops run. No feature is deleted here.
 */
#include "featuremodel/CMfgFeatureUnlink.h"

#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"

void UnlinkFeatureFromRelatives(CMfgFeature* f) {
    if (!f) return;
    CMfgPtrList parents, children, interacting;
    f->GetParentFeatures(parents);
    f->GetChildFeatures(children);
    f->GetInteractingFeatures(interacting);
    for (CMfgPtrList::POSITION pos = parents.GetHeadPosition(); pos;) {
        CMfgFeature* p = static_cast<CMfgFeature*>(parents.GetNext(pos));
        if (!p) continue;
        p->RemoveChildFeature(f);
        // A milling parent can hold the feature as an island besides listing it as a child, so
        // both entries have to go.
        if (CMfgMillingFeature* m = dynamic_cast<CMfgMillingFeature*>(p)) m->RemoveIsland(f);
        f->RemoveParentFeature(p);
    }
    for (CMfgPtrList::POSITION pos = children.GetHeadPosition(); pos;) {
        CMfgFeature* c = static_cast<CMfgFeature*>(children.GetNext(pos));
        if (!c) continue;
        c->RemoveParentFeature(f);
        f->RemoveChildFeature(c);
    }
    for (CMfgPtrList::POSITION pos = interacting.GetHeadPosition(); pos;) {
        CMfgFeature* i = static_cast<CMfgFeature*>(interacting.GetNext(pos));
        if (!i) continue;
        i->RemoveInteractingFeature(f);
        f->RemoveInteractingFeature(i);
    }
    if (CMfgMillingFeature* m = dynamic_cast<CMfgMillingFeature*>(f)) {
        CMfgPtrList islands;
        m->GetIslandList(islands);
        for (CMfgPtrList::POSITION pos = islands.GetHeadPosition(); pos;) {
            CMfgFeature* island = static_cast<CMfgFeature*>(islands.GetNext(pos));
            // The entry is taken off before the null test, which guards just the call made through
            // the island itself.
            m->RemoveIsland(island);
            if (island) island->RemoveParentFeature(f);
        }
    }
}
