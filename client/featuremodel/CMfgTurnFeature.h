// Turned features: where a feature lies on a turned part (its axis, the part's turning axis, two
// reference positions with their radii, the side of the part), its faces, the fillet features at
// its two ends and its outline in the turning plane; with the elements, end profiles, face
// features, groove profiles, user turn profiles, seats, grooves and stepped grooves built on it.
//
// A turn feature owns its fillet features, its profile segments and its ordered profile. Member
// lists of end and groove profiles are not owned. Face-list getters add the faces not yet in the
// caller's list; face-list setters empty the field and add the given faces, each once.
#pragma once

#include "MIL/para/MDL/QVProfileSegment.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgFeature.h"

typedef AQVList<QVProfileSegment*> TurnSegmentList;

class CMfgTurnFeature : public CMfgFeature {
public:
    CMfgTurnFeature() = default;
    ~CMfgTurnFeature() override;

    int GetType() override { return 17; }
    // Adds, each once, the own faces, primary faces, other faces and element faces.
    void GetFaces(AQVList<int>& faces) override;
    int GetDirection(double dir[3]) override;

    void SetFeatureAxis(const double d[3]) { Copy3(d, m_FeatureAxis); }
    void GetTurningAxis(double d[3]) const { Copy3(m_TurningAxis, d); }
    void SetTurningAxis(const double d[3]) { Copy3(d, m_TurningAxis); }
    double GetTopRadius() const { return m_dTopRadius; }
    void SetTopRadius(double r) { m_dTopRadius = r; }
    double GetBottomRadius() const { return m_dBottomRadius; }
    void SetBottomRadius(double r) { m_dBottomRadius = r; }
    void GetTopRefPos(double p[3]) const { Copy3(m_TopRef, p); }
    void SetTopRefPos(const double p[3]) { Copy3(p, m_TopRef); }
    void GetBottomRefPos(double p[3]) const { Copy3(m_BottomRef, p); }
    void SetBottomRefPos(const double p[3]) { Copy3(p, m_BottomRef); }
    void GetAxisRefPos(double p[3]) const { Copy3(m_AxisRef, p); }
    void SetAxisRefPos(const double p[3]) { Copy3(p, m_AxisRef); }

    AQVList<int>& GetOtherFaces(AQVList<int>& faces) { return faces.AddAllUnique(m_OtherFaces); }
    void SetOtherFaces(const AQVList<int>& faces) { SetUnique(m_OtherFaces, faces); }
    AQVList<int>& GetPrimaryFaces(AQVList<int>& faces) { return faces.AddAllUnique(m_PrimaryFaces); }
    void SetPrimaryFaces(const AQVList<int>& faces) { SetUnique(m_PrimaryFaces, faces); }
    AQVList<int>& GetElementFaces(AQVList<int>& faces) { return faces.AddAllUnique(m_ElementFaces); }
    void SetElementFaces(const AQVList<int>& faces) { SetUnique(m_ElementFaces, faces); }
    AQVList<int>& GetOwnFaces(AQVList<int>& faces) { return faces.AddAllUnique(m_OwnFaces); }
    void SetOwnFaces(const AQVList<int>& faces) { SetUnique(m_OwnFaces, faces); }

    // 1 square, 2 obround, 3 inclined, 4 contour; 0 none.
    int GetTurnShape() const { return m_nTurnShape; }
    void SetTurnShape(int shape) { m_nTurnShape = shape; }

    // Owned fillet features at the two reference positions.
    int GetTopFilletFeatures(CMfgPtrList& list) {
        list.AddTailList(&m_TopFillets);
        return list.GetCount();
    }
    void SetTopFilletFeatures(const CMfgPtrList& list) { m_TopFillets = list; }
    int GetBottomFilletFeatures(CMfgPtrList& list) {
        list.AddTailList(&m_BottomFillets);
        return list.GetCount();
    }
    void SetBottomFilletFeatures(const CMfgPtrList& list) { m_BottomFillets = list; }

    // Adds each segment pointer the caller's list does not hold yet (still owned by the feature).
    void GetProfile(TurnSegmentList& profile) const { profile.AddAllUnique(m_Profile); }
    // Replaces the caller's list by the segment pointers.
    void CopyProfile(TurnSegmentList& profile) const { profile = m_Profile; }
    // The feature takes the given segments over; the old ones are left to the caller.
    void SetProfile(const TurnSegmentList& profile) { m_Profile = profile; }

    // 1 outer diameter, 2 inner diameter, 7 left, 8 right.
    int GetFeatureLocation() const { return m_nLocation; }
    void SetFeatureLocation(int location) { m_nLocation = location; }

    TurnSegmentList* GetOrderedProfile() const { return m_pOrderedProfile; }
    // Takes ownership of the list and its segments; an earlier list is left to the caller.
    void SetOrderedProfile(TurnSegmentList* profile) { m_pOrderedProfile = profile; }

    void GetVeeGrooveAngle(double& angle) const { angle = m_dVeeAngle; }
    void SetVeeGrooveAngle(double angle) { m_dVeeAngle = angle; }

protected:
    static void SetUnique(AQVList<int>& field, const AQVList<int>& faces) {
        field.RemoveAll();
        field.AddAllUnique(faces);
    }
    // Member lists that are not owned: their features are tracked so that a deleted member leaves
    // the list. Returns the members' count.
    void ReplaceTracked(CMfgPtrList& field, const CMfgPtrList& list);
    void ReleaseTracked(CMfgPtrList& field);

    AQVList<int> m_OwnFaces;

private:
    double m_FeatureAxis[3] = {0, 0, 0};
    double m_TurningAxis[3] = {0, 0, 0};
    double m_dTopRadius = 0.0;
    double m_dBottomRadius = 0.0;
    double m_TopRef[3] = {0, 0, 0};
    double m_BottomRef[3] = {0, 0, 0};
    double m_AxisRef[3] = {0, 0, 0};
    AQVList<int> m_OtherFaces;
    AQVList<int> m_PrimaryFaces;
    AQVList<int> m_ElementFaces;
    int m_nTurnShape = 0;
    CMfgPtrList m_TopFillets;
    CMfgPtrList m_BottomFillets;
    TurnSegmentList m_Profile;
    int m_nLocation = 0;
    TurnSegmentList* m_pOrderedProfile = nullptr;
    double m_dVeeAngle = 0.0;
};

class CMfgElementaryFeature : public CMfgTurnFeature {
public:
    int GetType() override { return 18; }
    // 1 blind, 2 double blind, 3 through, 4 partial blind.
    int GetTopEndType() const { return m_nTopEnd; }
    void SetTopEndType(int type) { m_nTopEnd = type; }
    int GetBottomEndType() const { return m_nBottomEnd; }
    void SetBottomEndType(int type) { m_nBottomEnd = type; }

private:
    int m_nTopEnd = 0;
    int m_nBottomEnd = 0;
};

class CMfgInternalElement : public CMfgElementaryFeature {
public:
    int GetType() override { return 19; }
};

class CMfgExternalElement : public CMfgElementaryFeature {
public:
    int GetType() override { return 20; }
};

class CMfgEndProfileFeature : public CMfgTurnFeature {
public:
    ~CMfgEndProfileFeature() override { ReleaseTracked(m_Members); }
    int GetType() override { return 21; }
    // Appends the members (not owned); the number of members.
    int GetMemberFeatures(CMfgPtrList& list) {
        list.AddTailList(&m_Members);
        return m_Members.GetCount();
    }
    void SetMemberFeatures(const CMfgPtrList& list) { ReplaceTracked(m_Members, list); }
    int CollectAggregateMembers(CMfgPtrList& members) override { return GetMemberFeatures(members); }

protected:
    void OnReferencedFeatureDeleted(CMfgFeature* deleted) override;

private:
    CMfgPtrList m_Members;
};

class CMfgInternalEndProfileFeature : public CMfgEndProfileFeature {
public:
    int GetType() override { return 22; }
};

class CMfgExternalEndProfileFeature : public CMfgEndProfileFeature {
public:
    int GetType() override { return 23; }
};

class CMfgGrooveProfileFeature : public CMfgTurnFeature {
public:
    ~CMfgGrooveProfileFeature() override;
    int GetType() override { return 26; }

    int GetMemberFeatures(CMfgPtrList& list) {
        list.AddTailList(&m_Members);
        return m_Members.GetCount();
    }
    void SetMemberFeatures(const CMfgPtrList& list) { ReplaceTracked(m_Members, list); }
    int GetGroupedGrooves(CMfgPtrList& list) {
        list.AddTailList(&m_Grouped);
        return m_Grouped.GetCount();
    }
    void SetGroupedGrooves(const CMfgPtrList& list) { ReplaceTracked(m_Grouped, list); }
    void GetProfileFaceList(AQVList<int>& faces) const { faces = m_ProfileFaces; }
    void SetProfileFaceList(const AQVList<int>& faces) { m_ProfileFaces = faces; }
    // The path profile's segment pointers (replacing the caller's list); with an empty path
    // profile, for a groove profile of type 26, the profile of its first groove member is added.
    void GetPathProfile(TurnSegmentList& profile);
    // Replaces the path profile by copies of the given segments; the number of segments.
    int SetPathProfile(const TurnSegmentList& profile);
    void GetSegmentFaces(AQVOrderedMap<QVProfileSegment*, int>& map) const { map = m_SegmentFaces; }
    // Replaces the map by copies of the key segments with their face tags; null keys are skipped.
    void SetSegmentFaces(const AQVOrderedMap<QVProfileSegment*, int>& map);
    TurnSegmentList* GetOrderedPathProfile() const { return m_pOrderedPath; }
    // Takes ownership of the list but not of its segments.
    void SetOrderedPathProfile(TurnSegmentList* profile) { m_pOrderedPath = profile; }

    int CollectAggregateMembers(CMfgPtrList& members) override { return GetMemberFeatures(members); }

protected:
    void OnReferencedFeatureDeleted(CMfgFeature* deleted) override;

private:
    void ClearSegmentFaces();

    CMfgPtrList m_Members;
    CMfgPtrList m_Grouped;
    AQVList<int> m_ProfileFaces;
    TurnSegmentList m_PathProfile;  // owned segments
    AQVOrderedMap<QVProfileSegment*, int> m_SegmentFaces;  // owned key segments
    TurnSegmentList* m_pOrderedPath = nullptr;  // owned list, segments not owned
};

class CMfgUniformGrooveCluster : public CMfgGrooveProfileFeature {
public:
    ~CMfgUniformGrooveCluster() override { m_ClusterProfile.RemoveAll(); }
    int GetType() override { return 27; }

private:
    TurnSegmentList m_ClusterProfile;  // segments not owned
};

class CMfgLeftFaceFeature : public CMfgTurnFeature {
public:
    int GetType() override { return 30; }
};

class CMfgRightFaceFeature : public CMfgTurnFeature {
public:
    int GetType() override { return 31; }
};

class CMfgUserTurnProfileFeature : public CMfgTurnFeature {
public:
    ~CMfgUserTurnProfileFeature() override;
    int GetType() override { return 32; }

    void SetNameCount(int count) { m_nNames = count; }
    int GetNameCount() const { return m_nNames; }
    // Keeps copies of the name count's texts; nothing for a null array or a count below 1.
    void SetNames(const char* const* names);
    const char* GetName(int i) const;
    void SetVertexCount(int count) { m_nVertices = count; }
    int GetVertexCount() const { return m_nVertices; }
    // Takes ownership of the array and of its positions (each made with new double[3]).
    void SetVertices(double** vertices);
    double** GetVertices() const { return m_pVertices; }

private:
    void FreeNames();
    void FreeVertices();

    int m_nNames = 0;
    int m_nHeldNames = 0;
    char** m_pNames = nullptr;
    int m_nVertices = 0;
    int m_nHeldVertices = 0;
    double** m_pVertices = nullptr;
};

class CMfgLockSeatFeature : public CMfgTurnFeature {
public:
    int GetType() override { return 33; }
};

class CMfgSphericalSeatFeature : public CMfgTurnFeature {
public:
    int GetType() override { return 34; }
};

// A groove cut into a turned profile.
class CMfgGrooveFeature : public CMfgTurnFeature {
public:
    ~CMfgGrooveFeature() override;
    int GetType() override { return 24; }

    double GetTopWidth() const { return m_dTopWidth; }
    void SetTopWidth(double w) { m_dTopWidth = w; }
    double GetBottomWidth() const { return m_dBottomWidth; }
    void SetBottomWidth(double w) { m_dBottomWidth = w; }
    double GetHeight() const { return m_dHeight; }
    void SetHeight(double h) { m_dHeight = h; }
    int GetBoundaryFlag() const { return m_bBoundary; }
    void SetBoundaryFlag(int value) { m_bBoundary = value; }
    // 1 plain, 2 face, 3 neck, 4 vee (angle in the vee groove angle), 5 radius, 6 dovetail, 7 generic.
    int GetGrooveKind() const { return m_nKind; }
    void SetGrooveKind(int kind) { m_nKind = kind; }
    // Replace the caller's list by a copy.
    void GetBoundaryFaces(AQVList<int>& faces) const { faces = m_BoundaryFaces; }
    void SetBoundaryFaces(const AQVList<int>& faces) { m_BoundaryFaces = faces; }
    void GetSideFacesA(AQVList<int>& faces) const { faces = m_SideA; }
    void SetSideFacesA(const AQVList<int>& faces) { m_SideA = faces; }
    void GetSideFacesB(AQVList<int>& faces) const { faces = m_SideB; }
    void SetSideFacesB(const AQVList<int>& faces) { m_SideB = faces; }
    // Owned fillet features of the two sides.
    int GetSideFilletFeaturesA(CMfgPtrList& list) {
        list.AddTailList(&m_SideFilletsA);
        return list.GetCount();
    }
    void SetSideFilletFeaturesA(const CMfgPtrList& list) { m_SideFilletsA = list; }
    int GetSideFilletFeaturesB(CMfgPtrList& list) {
        list.AddTailList(&m_SideFilletsB);
        return list.GetCount();
    }
    void SetSideFilletFeaturesB(const CMfgPtrList& list) { m_SideFilletsB = list; }
    // The groove takes the segments over.
    void SetBoundarySegmentA(const TurnSegmentList& segments) { m_SegmentA = segments; }
    void SetBoundarySegmentB(const TurnSegmentList& segments) { m_SegmentB = segments; }
    // The segments of the faces beside the groove's mouth (still the groove's).
    const TurnSegmentList& GetBoundarySegmentA() const { return m_SegmentA; }
    const TurnSegmentList& GetBoundarySegmentB() const { return m_SegmentB; }

private:
    double m_dTopWidth = 0.0;
    double m_dBottomWidth = 0.0;
    double m_dHeight = 0.0;
    int m_bBoundary = 0;
    int m_nKind = 0;
    AQVList<int> m_BoundaryFaces, m_SideA, m_SideB;
    CMfgPtrList m_SideFilletsA, m_SideFilletsB;
    TurnSegmentList m_SegmentA, m_SegmentB;
};

// A groove profile of grooves at different depths.
class CMfgSteppedGrooveFeature : public CMfgGrooveProfileFeature {
public:
    int GetType() override { return 25; }
    // Nonzero for a stepped face groove.
    int GetFaceGrooveFlag() const { return m_nFaceGroove; }
    void SetFaceGrooveFlag(int value) { m_nFaceGroove = value; }

private:
    int m_nFaceGroove = 0;
};

// The model-tree label of a groove by kind ("Groove ", "Vee Groove " ...); empty for other kinds.
const char* GetGrooveKindLabel(int kind);
