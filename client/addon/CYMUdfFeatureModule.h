// Presenter of user-defined features recognized from face-graph templates: the feature's node with
// its faces, its face-to-face mapping and its face groups, and rows of the template name, face
// count and flags.
#pragma once

#include "addon/YMQVModule.h"
#include "containers/AQVOrderedMap.h"

class CYMUdfFeatureModule : public YMQVModule {
public:
    CYMUdfFeatureModule() = default;
    ~CYMUdfFeatureModule() override;

    CDisplay GetParameters(CMfgFeature* feature, CDisplay display) override;
    int AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) override;

    // "Face-Face Mapping" with one pair item per entry of which at least one face is in the scene;
    // null for a null or empty map.
    IKIVUEnt* AddFaceFaceMappingNode(const AQVOrderedMap<int, int>* map, HTREEITEM item);
    // "Face-Groups" with one item per non-empty face list of the feature; the folder group.
    IKIVUEnt* AddFaceGroupsNode(CMfgFeature* feature, HTREEITEM item);
};
