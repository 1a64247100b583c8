// Presenter of swept features: one numbered "Sweep Feature" item per sweep under a single "Sweep
// Features" item of the part, with the start and end profiles and the path drawn in the view, and
// rows of the path summary.
#pragma once

#include <map>
#include <string>
#include <vector>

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

    // The number of sweeps listed under the current "Sweep Features" item.
    int GetListedCount() const { return m_listed; }
    // The number a listed sweep carries in its item and its "Feature ID" row; 1 for a sweep not
    // listed.
    int GetFeatureNumber(const CMfgFeature* feature) const;
    // Where the start profile of a sweep is saved when asked: "StartProfile" in the user's home
    // folder; empty without one.
    static std::string GetStartProfilePath();
    // Saves the sweep's start profile there, only when asked; 0 without a start profile, without a
    // folder or when writing fails.
    static int SaveStartProfile(CMfgFeature* feature);

private:
    IKIVUEnt* m_rootGroup = nullptr;
    HTREEITEM m_rootItem = nullptr;
    int m_listed = 0;
    std::map<const CMfgFeature*, int> m_numbers;
    // The scene ids of what was drawn for each listed sweep: its profile sheets and path wires.
    std::map<const CMfgFeature*, std::vector<int>> m_drawn;
};
