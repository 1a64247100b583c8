// Presenter of perimeter and open-profile features: the feature's node with a group of its faces,
// the perimeter's outline sheet and the open profile's outer sketch drawn in the view, and rows of
// set-up direction, depth, length and minimum concave radius.
#pragma once

#include "addon/YMQVModule.h"

class QVSketch;

class CYMPerimeterFeatureModule : public YMQVModule {
public:
    CYMPerimeterFeatureModule() = default;
    ~CYMPerimeterFeatureModule() override;

    CDisplay GetParameters(CMfgFeature* feature, CDisplay display) override;
    // 1 for a perimeter (56) or open-profile (57) feature; 0 otherwise.
    int AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) override;
    // Deletes the entity registered under the feature's address; 0 for null, else 1.
    int RemoveFeatureDisplay(CMfgFeature* feature, HTREEITEM root) override;

    // "Outline Profile" with the rendered outline sheet, when the perimeter has one.
    void AddOutlineNodes(HTREEITEM item, CMfgFeature* feature, IKIVUEnt* featureGroup);
    // The group of the feature's faces inside the feature group; nothing for an empty list.
    void AddFaceGroup(HTREEITEM item, IKIVUEnt* featureGroup, CMfgFeature* feature, const AQVList<int>& faces);
    // "OuterProfileSketch" with the sketch's lines drawn as a green 3-D sketch of the active view.
    void DrawOuterProfileSketch(HTREEITEM item, CMfgFeature* feature, const QVSketch& sketch);
};
