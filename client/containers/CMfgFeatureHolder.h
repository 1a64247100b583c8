// Holds one feature pointer, given at construction; it does not own the feature.
#pragma once

class CMfgFeature;

class CMfgFeatureHolder {
public:
    explicit CMfgFeatureHolder(CMfgFeature* feature) : m_feature(feature) {}
    CMfgFeature* GetFeature() const { return m_feature; }

private:
    CMfgFeature* m_feature;
};
