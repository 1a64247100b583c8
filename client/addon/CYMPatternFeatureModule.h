// Presenter of linear, rectangular and circular patterns: the pattern's node with its faces, an
// item per patterned hole, and rows of its count, pitches, axes and centre.
#pragma once

#include "addon/YMQVModule.h"

class CYMPatternFeatureModule : public YMQVModule {
public:
    CYMPatternFeatureModule() = default;
    ~CYMPatternFeatureModule() override;

    CDisplay GetParameters(CMfgFeature* feature, CDisplay display) override;
    int AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) override;
    // The items of the members that the hole presenters show, numbered by their place among all
    // members, then the relation headings. 0 without a feature or without an active part's results.
    int AddPatternMembers(CMfgFeature* feature, HTREEITEM item, unsigned number);
};
