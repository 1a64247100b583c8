// Creates feature objects by type code and attaches feature information objects by category.
#pragma once

class CMfgFeature;
class CMfgFeatureInfo;

class CMfgFeatureFactory {
public:
    // A new feature of the class of that code (the caller owns it), or null for a code that names
    // no class the factory makes. The name is used only for code 16 (user-defined compound hole).
    CMfgFeature* CreateFeature(int type, const char* name);
    // Makes the info of the feature's category (drilling for holes, milling for core and
    // machining pockets, none otherwise), stores it in the feature (an earlier info is neither
    // freed nor kept) and returns it; null for a null feature.
    CMfgFeatureInfo* CreateFeatureInfo(CMfgFeature* feature);
};
