// Presenter of the hole family: hole chains and user-defined compound holes with their member
// holes, relation headings and wire bodies, hole grooves with their face lists and profile, and
// the rows of single holes, hole chains and hole grooves.
#pragma once

#include "addon/YMQVModule.h"

class QVProfileSegment;

class CYMHoleModule : public YMQVModule {
public:
    CYMHoleModule() = default;
    ~CYMHoleModule() override;

    CDisplay GetParameters(CMfgFeature* feature, CDisplay display) override;
    // Nodes for hole chains (2), user-defined compound holes (16) and hole grooves (55); 0 otherwise.
    int AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) override;
    int RemoveFeatureDisplay(CMfgFeature* feature, HTREEITEM root) override;

    void AddChainHoles(CMfgFeature* chain, HTREEITEM item);
    int AddHoleGrooveNode(CMfgFeature* feature, HTREEITEM parent, unsigned number);
    int AddFaceListNode(CMfgFeature* feature, HTREEITEM item, const AQVList<int>& faces, const char* label);
    int AddProfileNode(CMfgFeature* feature, HTREEITEM item, const AQVList<QVProfileSegment*>& segments,
                       const char* label);

private:
    void AddWireBodies(CMfgFeature* chain, HTREEITEM item);
};
