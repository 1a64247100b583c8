#include "featuremodel/CMfgTurnBlockFeature.h"

#include "featuremodel/CMfgFeatureUnlink.h"

CMfgTurnBlockFeature::CMfgTurnBlockFeature() {
    SetFeatureLocation(0);
    SetCategory(5);
}

CMfgTurnBlockFeature::~CMfgTurnBlockFeature() { DeleteMemberFeatures(); }

void CMfgTurnBlockFeature::OnReferencedFeatureDeleted(CMfgFeature* deleted) {
    while (CMfgPtrList::POSITION pos = m_Members.Find(deleted)) m_Members.RemoveAt(pos);
    CMfgTurnFeature::OnReferencedFeatureDeleted(deleted);
}

void CMfgTurnBlockFeature::DeleteMemberFeatures() {
    // Work on a copy: deleting a member takes it out of the member list through the tracking.
    const CMfgPtrList members(m_Members);
    ReleaseTracked(m_Members);
    for (CMfgPtrList::POSITION pos = members.GetHeadPosition(); pos;) {
        CMfgFeature* member = static_cast<CMfgFeature*>(members.GetNext(pos));
        // A member listed twice, or deleted already by another owner, is not deleted again.
        if (!member || !IsLiveFeature(member) || !IsOwnedMemberType(member->GetType())) continue;
        UnlinkFeatureFromRelatives(member);
        delete member;
    }
}

void CMfgTurnBlockFeature::SetMemberFeatures(const CMfgPtrList& members) {
    DeleteMemberFeatures();
    // A feature that the deletion above freed (listed in both sets) cannot be kept.
    CMfgPtrList live;
    for (CMfgPtrList::POSITION pos = members.GetHeadPosition(); pos;) {
        void* item = members.GetNext(pos);
        if (!item || IsLiveFeature(item)) live.AddTail(item);
    }
    ReplaceTracked(m_Members, live);
    m_OwnFaces.RemoveAll();
    for (CMfgPtrList::POSITION pos = live.GetHeadPosition(); pos;) {
        CMfgFeature* member = static_cast<CMfgFeature*>(live.GetNext(pos));
        if (!member) continue;
        AQVList<int> faces;
        member->GetFaces(faces);
        m_OwnFaces.AddAllUnique(faces);
    }
}
