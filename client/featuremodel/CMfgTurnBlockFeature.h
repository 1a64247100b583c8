// The turned features of one turn region grouped into one feature. The block owns its end profile
// (types 22, 23) and groove profile (25, 26, 27) members; members of other types are only listed.
// Category 5.
#pragma once

#include "featuremodel/CMfgTurnFeature.h"

class CMfgTurnBlockFeature : public CMfgTurnFeature {
public:
    CMfgTurnBlockFeature();
    ~CMfgTurnBlockFeature() override;

    int GetType() override { return 29; }

    // Deletes the owned members, stores the given ones and makes the block's own faces the
    // union of the members' faces.
    void SetMemberFeatures(const CMfgPtrList& members);
    // Appends every member; ownership does not pass.
    void GetMemberFeatures(CMfgPtrList& members) { members.AddTailList(&m_Members); }
    // Unlinks and deletes the end and groove profile members and empties the member list.
    void DeleteMemberFeatures();

    int CollectAggregateMembers(CMfgPtrList& members) override {
        const int before = members.GetCount();
        GetMemberFeatures(members);
        return members.GetCount() - before;
    }

    // 1 for the member types that a block owns.
    static int IsOwnedMemberType(int type) { return type == 22 || type == 23 || (type >= 25 && type <= 27); }

protected:
    void OnReferencedFeatureDeleted(CMfgFeature* deleted) override;

private:
    CMfgPtrList m_Members;
};
