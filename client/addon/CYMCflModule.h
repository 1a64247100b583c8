// Presenter of chamfers and fillets: a chain becomes a "Fillet Chain" or "Chamfer Chain" node with
// one node per member; a single fillet or chamfer becomes one node of its own. Rows are shown for
// single fillets and chamfers.
#pragma once

#include "addon/YMQVModule.h"

class CYMCflModule : public YMQVModule {
public:
    CYMCflModule() = default;
    ~CYMCflModule() override;

    // Rows of a single fillet or chamfer; any other object (a chain included) adds none.
    CDisplay GetParameters(CMfgFeature* feature, CDisplay display) override;
    // The node of a chain, or of a single fillet or chamfer; 0 for anything else.
    int AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) override;
    // Deletes the groups of a chain's member nodes under the chain's node below root (the module
    // deletes the chain's own group); the number deleted, 0 for anything but a chain.
    int RemoveFeatureDisplay(CMfgFeature* feature, HTREEITEM root) override;

    void AddChainMembers(CMfgFeature* chain, HTREEITEM item);
};
