// Presenter of swept features: one numbered "Sweep Feature" item per sweep under a single "Sweep
// Features" item of the part, with the start and end profiles and the path drawn in the view, and
// rows of the path summary.
#pragma once

#include <string>

#include "addon/YMQVModule.h"

class CYMSweepFeatureModule : public YMQVModule {
public:
    CYMSweepFeatureModule() = default;
    ~CYMSweepFeatureModule() override;

    CDisplay GetParameters(CMfgFeature* feature, CDisplay display) override;
    // Lists the sweep under "Sweep Features" with the presenter's own running count; the parent and
    // number are not used. 0 for a null feature or without an active part.
    int AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) override;
    int RemoveFeatureDisplay(CMfgFeature* feature, HTREEITEM root) override;

    // The number of sweeps listed in this process.
    static int GetListedCount();
    // Where the start profile of a listed sweep is saved: "StartProfile" in the user's temporary
    // folder.
    static std::string GetStartProfilePath();

private:
    IKIVUEnt* m_rootGroup = nullptr;
    HTREEITEM m_rootItem = nullptr;
};
