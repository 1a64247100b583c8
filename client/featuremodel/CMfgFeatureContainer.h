// The machining features recognized on one part. The container owns what it holds: the features
// of every category, the leaf members of the turned aggregate features added to it and the
// constituent features of everything added. It keeps the features of the latest run apart from
// all features, removes single features and groups features into set-ups by direction.
#pragma once

#include <string>

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgObject.h"
#include "geometry/QVUnitVector.h"

class CMfgFeature;

// The features machined from one direction; the features are not owned.
class CMfgSetup {
public:
    CMfgSetup(const QVUnitVector& direction, const CMfgPtrList& features)
        : m_Direction(direction), m_Features(features) {}
    QVUnitVector GetDirection() const { return m_Direction; }
    void GetFeatures(CMfgPtrList& features) const { features.AddTailList(&m_Features); }
    int GetFeatureCount() const { return m_Features.GetCount(); }

private:
    QVUnitVector m_Direction;
    CMfgPtrList m_Features;
};

class CMfgFeatureContainer : public CMfgObject {
public:
    CMfgFeatureContainer() = default;
    CMfgFeatureContainer(const CMfgFeatureContainer&) = delete;
    CMfgFeatureContainer& operator=(const CMfgFeatureContainer&) = delete;
    ~CMfgFeatureContainer() override;

    void AddFeature(CMfgFeature* feature);
    // Detaches the feature from its relatives, deletes its islands that the container does not
    // list, its constituents and the feature itself (unless it is a turned member).
    void RemoveFeature(CMfgFeature* feature);
    void ClearCurrent() { m_CurrentFeatures.RemoveAll(); }

    int GetAllFeatures(CMfgPtrList& list);
    int GetCurrentFeatures(CMfgPtrList& list);
    int GetConstituentFeatures(CMfgPtrList& list);
    int GetTurnedMembers(CMfgPtrList& list);
    int GetFeatureCount() const { return m_AllFeatures.GetCount(); }
    CMfgFeature* GetFeatureAt(int index) const;
    int GetFeatureIndex(CMfgFeature* feature) const;
    // The number of features of that type; appended to list when one is given.
    int GetFeaturesOfType(int type, CMfgPtrList* list);

    void AddFeatureAtHead(CMfgFeature* feature);
    void InsertFeatureBefore(CMfgFeature* feature, CMfgFeature* existing);
    void InsertFeatureAfter(CMfgFeature* feature, CMfgFeature* existing);

    // Groups every feature and the features chained behind it by set-up direction.
    void GetSetups(AQVList<CMfgSetup*>& setups);
    void FreeSetups(AQVList<CMfgSetup*>& setups);

    // The set-up direction of a feature: 1 and the unit direction, or 0.
    static int GetSetupDirection(CMfgFeature* feature, QVUnitVector& direction);

    // "" when the ownership lists fit together, else what is wrong: each list links soundly, the
    // current features are among all features and every block-owned member has its block. Checked
    // after each addition and removal where KIVU_INVARIANTS_ON is set.
    std::string CheckOwnershipLists() const;

private:
    // Takes out of the turned members the profiles that the block owns and deletes itself.
    void ReleaseBlockOwnedMembers(const void* block);

    CMfgPtrList m_AllFeatures;
    CMfgPtrList m_CurrentFeatures;
    CMfgPtrList m_TurnedMembers;
    CMfgPtrList m_ConstituentFeatures;
    // Turned members that a turn block owns (end and groove profiles without members of their
    // own), with their blocks at the same index: the block deletes them, not the container.
    CMfgPtrList m_BlockOwnedMembers;
    CMfgPtrList m_BlockOwners;
    // Profiles nested in an added aggregate that no feature owns; deleted with the container.
    CMfgPtrList m_ExpandedAggregates;
};
