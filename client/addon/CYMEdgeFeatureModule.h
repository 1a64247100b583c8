// Presenter of edge features: an "Edge Feature" node whose group holds the edge, shown red, and the
// rows of its two set-up directions, end positions and end types.
#pragma once

#include "addon/YMQVModule.h"

class CYMEdgeFeatureModule : public YMQVModule {
public:
    CYMEdgeFeatureModule() = default;
    ~CYMEdgeFeatureModule() override;

    CDisplay GetParameters(CMfgFeature* feature, CDisplay display) override;
    // 0 for a null feature or an edge that the scene does not hold.
    int AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) override;
    int RemoveFeatureDisplay(CMfgFeature* feature, HTREEITEM root) override;

    // 1 "Blind", 3 "Through", anything else "Unknown".
    static const char* GetEndTypeText(int type);
};
