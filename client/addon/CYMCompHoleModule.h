// Presenter of compound holes (counterbored, counterdrilled, countersunk, simple and tapered):
// the node with the member holes' faces, relation headings and wire bodies, and the dimension rows.
#pragma once

#include "addon/YMQVModule.h"

class CYMCompHoleModule : public YMQVModule {
public:
    CYMCompHoleModule() = default;
    ~CYMCompHoleModule() override;

    CDisplay GetParameters(CMfgFeature* feature, CDisplay display) override;
    int AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) override;
    int RemoveFeatureDisplay(CMfgFeature* feature, HTREEITEM root) override;

    // While set, nodes are made without relation headings (the machining set-up listing).
    void SetSetupListing(int value) { m_setupListing = value; }
    int GetSetupListing() const { return m_setupListing; }

private:
    int m_setupListing = 0;
};

// Sets the set-up listing flag of a compound-hole presenter for the life of the object and puts
// the previous value back at its end, so that a set-up listing never leaks into later tree builds.
class CYMSetupListingScope {
public:
    explicit CYMSetupListingScope(CYMCompHoleModule* presenter)
        : m_presenter(presenter), m_previous(presenter ? presenter->GetSetupListing() : 0) {
        if (m_presenter) m_presenter->SetSetupListing(1);
    }
    ~CYMSetupListingScope() {
        if (m_presenter) m_presenter->SetSetupListing(m_previous);
    }
    CYMSetupListingScope(const CYMSetupListingScope&) = delete;
    CYMSetupListingScope& operator=(const CYMSetupListingScope&) = delete;

private:
    CYMCompHoleModule* m_presenter;
    int m_previous;
};
