// Prismatic milling features (pockets, slots, bosses, C-axis features, machining volumes, end cuts,
// locking features and swept features derive from CMfgMillingFeature) and the edge feature.
//
// A milling feature keeps the part faces sorted into face categories, the fillet features along
// its top, bottom, sides, tool and ends, its top and bottom profile sheets with their outline
// shapes and edge maps, depth, axis, draft, end and volume types, islands and a few kernel bodies
// made for it. It owns its fillet features, draft entries, shapes, profile sheets and the bodies
// it stores; it lists but does not own its constituent features copy. Islands of categories 0 to 7
// are deleted with the feature.
//
// Face-list getters add the field's faces that the caller's list does not hold yet; face-list
// setters replace the field by a copy. Feature-list getters append and return the caller's count;
// feature-list setters replace the nodes and delete no feature. Setters of owned pointers and tags
// store the new value and leave the old one to the caller.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/QVSketch.h"

class CMfgShape;
class QVPosition;

// The draft of one measured wall face.
struct CMfgDraftEntry {
    double angle = 0.0;  // radians: 90 degrees less the angle between the axis and the wall normal
    int face = 0;
    int measured = 0;    // 1 when an angle could be measured for the face
};

class CMfgMillingFeature : public CMfgFeature {
public:
    CMfgMillingFeature();
    ~CMfgMillingFeature() override;

    int GetType() override { return 3; }
    // Adds, each once, the CSFs, CEFs, BFFs, TFFs, SFFs, ToolFFs and EndFFs.
    void GetFaces(AQVList<int>& faces) override;
    int GetDirection(double dir[3]) override;
    // Scales the maximum depth, the two reserved points and the three minimum fillet radii
    // (computing them first when they are not cached).
    void ScaleParameters() override;

    int CollectIslandFeatures(CMfgPtrList& islands) override;
    int HasProfileSheetsAndDepth() override;
    int GetFeatureVolumeType() override { return m_nVolumeType; }

    // Face categories.
    AQVList<int>& GetCSFs(AQVList<int>& faces) { return AddMissing(faces, m_CSFs); }
    void SetCSFs(const AQVList<int>& faces) { m_CSFs = faces; }
    AQVList<int>& GetSSFs(AQVList<int>& faces) { return AddMissing(faces, m_SSFs); }
    void SetSSFs(const AQVList<int>& faces) { m_SSFs = faces; }
    AQVList<int>& GetCEFs(AQVList<int>& faces) { return AddMissing(faces, m_CEFs); }
    void SetCEFs(const AQVList<int>& faces) { m_CEFs = faces; }
    AQVList<int>& GetSEFs(AQVList<int>& faces) { return AddMissing(faces, m_SEFs); }
    void SetSEFs(const AQVList<int>& faces) { m_SEFs = faces; }
    AQVList<int>& GetVSFs(AQVList<int>& faces) { return AddMissing(faces, m_VSFs); }
    void SetVSFs(const AQVList<int>& faces) { m_VSFs = faces; }
    AQVList<int>& GetFaceIds5(AQVList<int>& faces) { return AddMissing(faces, m_FaceIds5); }
    void SetFaceIds5(const AQVList<int>& faces) { m_FaceIds5 = faces; }
    AQVList<int>& GetFaceIds6(AQVList<int>& faces) { return AddMissing(faces, m_FaceIds6); }
    void SetFaceIds6(const AQVList<int>& faces) { m_FaceIds6 = faces; }
    // Appends every face, duplicates included.
    AQVList<int>& GetProfileSheetFaces(AQVList<int>& faces) { return faces.AddAll(m_ProfileSheetFaces); }
    void SetProfileSheetFaces(const AQVList<int>& faces) { m_ProfileSheetFaces = faces; }
    void SetEdgeContour(const AQVList<int>& ids) { m_EdgeContour = ids; }
    // The stored edge contour (written by the reversed interpretation), replacing the caller's list.
    void GetStoredEdgeContour(AQVList<int>& ids) const { ids = m_EdgeContour; }

    AQVList<int>& GetTFFs(AQVList<int>& faces) { return AddMissing(faces, m_TFFs); }
    void SetTFFs(const AQVList<int>& faces) { m_TFFs = faces; }
    AQVList<int>& GetBFFs(AQVList<int>& faces) { return AddMissing(faces, m_BFFs); }
    void SetBFFs(const AQVList<int>& faces) { m_BFFs = faces; }
    AQVList<int>& GetSFFs(AQVList<int>& faces) { return AddMissing(faces, m_SFFs); }
    void SetSFFs(const AQVList<int>& faces) { m_SFFs = faces; }
    AQVList<int>& GetToolFFs(AQVList<int>& faces) { return AddMissing(faces, m_ToolFFs); }
    void SetToolFFs(const AQVList<int>& faces) { m_ToolFFs = faces; }
    AQVList<int>& GetEndFFs(AQVList<int>& faces) { return AddMissing(faces, m_EndFFs); }
    void SetEndFFs(const AQVList<int>& faces) { m_EndFFs = faces; }

    // Fillet features: owned by the feature.
    int GetTopFilletFeatures(CMfgPtrList& list) { return Append(list, m_TopFillets); }
    void SetTopFilletFeatures(const CMfgPtrList& list) { Replace(m_TopFillets, list); }
    int GetBottomFilletFeatures(CMfgPtrList& list) { return Append(list, m_BottomFillets); }
    void SetBottomFilletFeatures(const CMfgPtrList& list) { Replace(m_BottomFillets, list); }
    int GetSideFilletFeatures(CMfgPtrList& list) { return Append(list, m_SideFillets); }
    void SetSideFilletFeatures(const CMfgPtrList& list) { Replace(m_SideFillets, list); }
    int GetToolFilletFeatures(CMfgPtrList& list) { return Append(list, m_ToolFillets); }
    void SetToolFilletFeatures(const CMfgPtrList& list) { Replace(m_ToolFillets, list); }
    int GetEndFilletFeatures(CMfgPtrList& list) { return Append(list, m_EndFillets); }
    void SetEndFilletFeatures(const CMfgPtrList& list) { Replace(m_EndFillets, list); }
    // A closed feature's two blend lists (the blends around its end faces' outer loops, A, and
    // around their inner loops, B) as fillet features, owned like the other fillet lists, and the
    // blend faces of each list.
    int GetClosedFilletFeaturesA(CMfgPtrList& list) { return Append(list, m_ClosedFilletsA); }
    void SetClosedFilletFeaturesA(const CMfgPtrList& list) { Replace(m_ClosedFilletsA, list); }
    int GetClosedFilletFeaturesB(CMfgPtrList& list) { return Append(list, m_ClosedFilletsB); }
    void SetClosedFilletFeaturesB(const CMfgPtrList& list) { Replace(m_ClosedFilletsB, list); }
    AQVList<int>& GetClosedBlendFacesA(AQVList<int>& faces) { return AddMissing(faces, m_ClosedBlendFacesA); }
    void SetClosedBlendFacesA(const AQVList<int>& faces) { m_ClosedBlendFacesA = faces; }
    AQVList<int>& GetClosedBlendFacesB(AQVList<int>& faces) { return AddMissing(faces, m_ClosedBlendFacesB); }
    void SetClosedBlendFacesB(const AQVList<int>& faces) { m_ClosedBlendFacesB = faces; }

    // Islands.
    int GetIslandList(CMfgPtrList& list) { return Append(list, m_Islands); }
    // 1 when added; 0 for null, this feature, a feature holding this one as an island, a feature
    // already among the islands (nested ones included).
    int AddIsland(CMfgFeature* island);
    void RemoveIsland(CMfgFeature* island);
    // Each direct island followed breadth-first by the islands nested in it, none twice and none
    // already in the list; the list's count.
    int GetIslands(CMfgPtrList& list);
    int HasIslands() const { return m_Islands.IsEmpty() ? 0 : 1; }

    // Replaces the caller's list by a copy.
    void GetConstituentFeaturesCopy(CMfgPtrList& list) const { list = m_ConstituentCopy; }
    void SetConstituentFeaturesCopy(const CMfgPtrList& list);

    double GetDraftAngle() const { return m_dDraftAngle; }
    void SetDraftAngle(double angle) { m_dDraftAngle = angle; }
    double GetTaperAngle() const { return m_dTaperAngle; }
    void SetTaperAngle(double angle) { m_dTaperAngle = angle; }
    int GetDraftType() const { return m_bUniformDraft; }
    void SetDraftType(int uniform) { m_bUniformDraft = uniform; }
    // Appends the entry pointers (still owned by the feature); the caller's count.
    int GetDraftEntries(CMfgPtrList& list) { return Append(list, m_DraftEntries); }
    // The feature takes the entry over; a null entry is ignored.
    void AddDraftEntry(CMfgDraftEntry* entry) {
        if (entry) m_DraftEntries.AddTail(entry);
    }
    int GetExtrusion() const { return m_bExtrusion; }
    void SetExtrusion(int value) { m_bExtrusion = value; }
    // 1 on an alternative that the pocket mapper left unsettled among a member's interpretations;
    // the interpretation ordering puts such alternatives behind the others. 0 by default.
    int GetUnsettledFlag() const { return m_bUnsettled; }
    void SetUnsettledFlag(int value) { m_bUnsettled = value; }
    double GetMaxDepth() const { return m_dMaxDepth; }
    void SetMaxDepth(double depth) { m_dMaxDepth = depth; }
    void SetAxis(const double axis[3]) { Copy3(axis, m_Axis); }
    int GetTeeGrooveAxis(double axis[3]) const {
        Copy3(m_TeeAxis, axis);
        return 1;
    }
    void SetTeeGrooveAxis(const double axis[3]) { Copy3(axis, m_TeeAxis); }
    // The closed-feature names of three values above: the profile vector is the shown axis, the
    // loop value the taper angle across the along-axis face's inner loop, and the closed profile
    // state the machining type that follows from it (0 "2p5 D Axis", 2 "Multi Axis").
    int GetProfileVector(double v[3]) const { return GetTeeGrooveAxis(v); }
    void SetProfileVector(const double v[3]) { SetTeeGrooveAxis(v); }
    double GetLoopValue() const { return m_dTaperAngle; }
    void SetLoopValue(double value) { m_dTaperAngle = value; }
    int GetClosedProfileState() const { return m_nMachiningType; }

    // Cached minimum fillet radii, computed on the first call that finds no computed value.
    double GetMinSideFilletRadius();
    double GetMinBottomFilletRadius();
    double GetMinTopFilletRadius();

    int GetTopProfileSheet() const { return m_nTopSheet; }
    void SetTopProfileSheet(int sheet) { m_nTopSheet = sheet; }
    int GetBottomProfileSheet() const { return m_nBottomSheet; }
    void SetBottomProfileSheet(int sheet) { m_nBottomSheet = sheet; }
    CMfgShape* GetTopShape() const { return m_pTopShape; }
    void SetTopShape(CMfgShape* shape) { m_pTopShape = shape; }
    CMfgShape* GetBottomShape() const { return m_pBottomShape; }
    void SetBottomShape(CMfgShape* shape) { m_pBottomShape = shape; }
    void GetTopProfile(AQVOrderedMap<int, int>& map) const { map = m_TopEdgeFace; }
    void SetTopEdgeFaceMap(const AQVOrderedMap<int, int>& map) { m_TopEdgeFace = map; }
    void GetBottomProfile(AQVOrderedMap<int, int>& map) const { map = m_BottomEdgeFace; }
    void SetBottomEdgeFaceMap(const AQVOrderedMap<int, int>& map) { m_BottomEdgeFace = map; }
    void GetTopEdgeEdgeMap(AQVOrderedMap<int, int>& map) const { map = m_TopEdgeEdge; }
    void SetTopEdgeEdgeMap(const AQVOrderedMap<int, int>& map) { m_TopEdgeEdge = map; }
    void GetBottomEdgeEdgeMap(AQVOrderedMap<int, int>& map) const { map = m_BottomEdgeEdge; }
    void SetBottomEdgeEdgeMap(const AQVOrderedMap<int, int>& map) { m_BottomEdgeEdge = map; }

    int GetEndType() const { return m_nEndType; }
    void SetEndType(int type) { m_nEndType = type; }
    int GetVolumeType() const { return m_nVolumeType; }
    void SetVolumeType(int type) { m_nVolumeType = type; }
    int GetSlotType() const { return m_nSlotType; }
    void SetSlotType(int type) { m_nSlotType = type; }
    int GetSubType() const { return m_nSubType; }
    void SetSubType(int type) { m_nSubType = type; }
    int GetMillTurnFlat() const { return m_bMillTurnFlat; }
    void SetMillTurnFlat(int value) { m_bMillTurnFlat = value; }
    int GetFirstPocketFlag() const { return m_nFirstPocketFlag; }
    void SetFirstPocketFlag(int value) { m_nFirstPocketFlag = value; }
    // 1 when the recognizer found the pocket open through the part along its axis.
    int GetThroughMark() const { return m_nThroughMark; }
    void SetThroughMark(int value) { m_nThroughMark = value; }
    int GetSecondPocketFlag() const { return m_nSecondPocketFlag; }
    void SetSecondPocketFlag(int value) { m_nSecondPocketFlag = value; }
    void SetReservedFlag(int value) { m_nReservedFlag = value; }
    int GetGroupedMark() const { return m_bGrouped; }
    void SetGroupedMark(int value) { m_bGrouped = value; }
    // The step member mark of the pocket mapper: 1 on a feature of a feature group that opens in
    // more than one direction and on the features chained behind it; 0 by default.
    int GetStepMemberMark() const { return m_nStepMemberMark; }
    void SetStepMemberMark(int value) { m_nStepMemberMark = value; }
    // Marks set by the pocket mappers: a slot open at one side whose floor carries islands, and a
    // boss that the generic protrusion recognition made.
    int IsOpenSlotWithIslands() const { return m_bOpenSlotWithIslands; }
    void SetOpenSlotWithIslands(int value) { m_bOpenSlotWithIslands = value; }
    int IsGenericProtrusion() const { return m_bGenericProtrusion; }
    void SetGenericProtrusion(int value) { m_bGenericProtrusion = value; }
    // Set when the supported top and bottom blends count as walls of the feature.
    int GetBlendWallsFlag() const { return m_bBlendWalls; }
    void SetBlendWallsFlag(int value) { m_bBlendWalls = value; }

    int GetPathWireBody() const { return m_nPathWire; }
    void SetPathWireBody(int body) { m_nPathWire = body; }
    int GetSweptVolumeBody() const { return m_nSweptVolume; }
    void SetSweptVolumeBody(int body) { m_nSweptVolume = body; }
    int GetTrimmedVolumeBody() const { return m_nTrimmedVolume; }
    void SetTrimmedVolumeBody(int body) { m_nTrimmedVolume = body; }
    // A machining volume's solid and the stock left after it is removed (0 when none); the tags
    // are only kept, not deleted with the feature.
    int GetFeatureSolidBody() const { return m_nFeatureSolid; }
    void SetFeatureSolid(int body) { m_nFeatureSolid = body; }
    int GetWipBody() const { return m_nWipBody; }
    void SetWipBody(int body) { m_nWipBody = body; }
    // Bodies the feature owns besides the named ones; each is deleted with the feature.
    AQVList<int>* GetExtraBodies() { return m_pExtraBodies; }

    void GetThroughSlotContour(QVSketch& sketch) const { sketch = m_ThroughSlotContour; }
    void SetThroughSlotContour(const QVSketch& sketch) { m_ThroughSlotContour = sketch; }
    void GetProfileCurve(QVSketch& sketch) const { sketch = m_ProfileCurve; }
    void SetProfileCurve(const QVSketch& sketch) { m_ProfileCurve = sketch; }
    int GetProfileCurveCentroid(double c[3]) const {
        Copy3(m_Centroid, c);
        return 1;
    }
    void SetProfileCurveCentroid(const double c[3]) { Copy3(c, m_Centroid); }

    int GetMachiningType() const { return m_nMachiningType; }
    void SetMachiningType(int type) { m_nMachiningType = type; }
    int GetExtendedFacesFlag() const { return m_bExtendedFaces; }
    void SetExtendedFacesFlag(int value) { m_bExtendedFaces = value; }
    int GetObstructed() const { return m_bObstructed; }
    void SetObstructed(int value) { m_bObstructed = value; }
    double GetUndercutWidth1() const { return m_dUndercut1; }
    void SetUndercutWidth1(double w) { m_dUndercut1 = w; }
    double GetTeeHeight() const { return m_dTeeHeight; }
    void SetTeeHeight(double h) { m_dTeeHeight = h; }
    double GetUndercutWidth2() const { return m_dUndercut2; }
    void SetUndercutWidth2(double w) { m_dUndercut2 = w; }

    int HasTFFs() const { return m_TFFs.GetCount() > 0 ? 1 : 0; }
    int HasBFFs() const { return m_BFFs.GetCount() > 0 ? 1 : 0; }
    int HasSFFs() const { return m_SFFs.GetCount() > 0 ? 1 : 0; }

    // Adds, each once, the CSFs, CEFs, SSFs, VSFs, SEFs, BFFs, TFFs and SFFs.
    void GetAllFaces(AQVList<int>& faces);
    // The side fillet faces adjacent to more than one VSF; the caller's count.
    int GetVSFFs(AQVList<int>& faces);

    // The centroid of the profile sheet body, scaled; the output is untouched without a sheet or
    // when the kernel gives no mass properties.
    void GetTopProfilePosition(QVPosition& position);
    void GetBottomProfilePosition(QVPosition& position);

    // The edge contour that the milling parameterizer computes, without making bodies.
    void ComputeEdgeContour(AQVList<int>& ids);

    // Sets the obstructed flag of f (and of the features chained behind it when chain is 1) that
    // is not a boss and has exactly one CEF: 1 when the part blocks the outward side of that CEF.
    static void UpdateObstruction(CMfgFeature* f, const AQVList<int>& obstructed, const AQVList<int>& free,
                                  int chain);

    // For a through pocket or slot: a feature of the same type machined from the other side,
    // linked directly behind this one. 1 when made.
    int CreateReversedInterpretation();
    // Turns a through pocket or through slot round in place, to be machined from its other open
    // side: the axis and the draft angles are negated, and its top and bottom change places (the
    // profile sheets with their edge-face and edge-edge maps, the outline shapes, the top and bottom
    // fillet faces and features, the top and bottom minimum fillet radii). 1 when turned; 0 and
    // nothing changed for every other feature, bosses and blind pockets included.
    int ReverseOrientation();

protected:
    void OnReferencedFeatureDeleted(CMfgFeature* deleted) override;

private:
    static AQVList<int>& AddMissing(AQVList<int>& to, const AQVList<int>& from) { return to.AddAllUnique(from); }
    static int Append(CMfgPtrList& to, const CMfgPtrList& from) {
        to.AddTailList(&from);
        return to.GetCount();
    }
    static void Replace(CMfgPtrList& field, const CMfgPtrList& list) {
        field.RemoveAll();
        field.AddTailList(&list);
    }
    void ProfilePosition(int sheet, QVPosition& position);

    AQVList<int> m_CSFs, m_SSFs, m_CEFs, m_SEFs, m_VSFs, m_FaceIds5, m_FaceIds6, m_ProfileSheetFaces, m_EdgeContour;
    int m_nFirstPocketFlag = 0;
    int m_nThroughMark = 0;
    int m_nSecondPocketFlag = 0;
    int m_bMillTurnFlat = 0;
    int m_nReservedFlag = 0;
    double m_dDraftAngle = 0.0;
    double m_dTaperAngle = 0.0;
    int m_bUniformDraft = 1;
    CMfgPtrList m_DraftEntries;  // owned CMfgDraftEntry
    int m_bExtrusion = 0;
    int m_bUnsettled = 0;
    double m_dMaxDepth = 0.0;
    double m_Axis[3] = {0, 0, 0};
    double m_TeeAxis[3] = {0, 0, 0};
    double m_dMinSideRadius = -1.0;
    double m_dMinBottomRadius = -1.0;
    double m_dMinTopRadius = -1.0;
    int m_nTopSheet = 0;
    AQVOrderedMap<int, int> m_TopEdgeFace;
    CMfgShape* m_pTopShape = nullptr;
    AQVOrderedMap<int, int> m_TopEdgeEdge;
    int m_nBottomSheet = 0;
    AQVOrderedMap<int, int> m_BottomEdgeFace;
    CMfgShape* m_pBottomShape = nullptr;
    AQVOrderedMap<int, int> m_BottomEdgeEdge;
    int m_nEndType = 0;
    int m_nVolumeType = 0;
    int m_nSlotType = 0;
    int m_nSubType = 2;
    AQVList<int> m_TFFs;
    CMfgPtrList m_TopFillets;
    AQVList<int> m_BFFs;
    CMfgPtrList m_BottomFillets;
    AQVList<int> m_SFFs;
    CMfgPtrList m_SideFillets;
    AQVList<int> m_ToolFFs;
    CMfgPtrList m_ToolFillets;
    AQVList<int> m_EndFFs;
    CMfgPtrList m_EndFillets;
    CMfgPtrList m_ClosedFilletsA, m_ClosedFilletsB;
    AQVList<int> m_ClosedBlendFacesA, m_ClosedBlendFacesB;
    CMfgPtrList m_ConstituentCopy;
    CMfgPtrList m_Islands;
    int m_nPathWire = 0;
    int m_nSweptVolume = 0;
    int m_nTrimmedVolume = 0;
    int m_nFeatureSolid = 0;
    int m_nWipBody = 0;
    int m_bGrouped = 0;
    int m_bOpenSlotWithIslands = 0;
    int m_bGenericProtrusion = 0;
    int m_bBlendWalls = 0;
    int m_nStepMemberMark = 0;
    AQVList<int>* m_pExtraBodies;
    QVSketch m_ThroughSlotContour;
    QVSketch m_ProfileCurve;
    double m_Centroid[3] = {0, 0, 0};
    [[maybe_unused]] int m_nReservedFlag2 = 0;
    double m_Reserved2[3] = {0, 0, 0};
    [[maybe_unused]] int m_nReservedFlag3 = 0;
    double m_Reserved3[3] = {0, 0, 0};
    int m_nMachiningType = 0;
    int m_bExtendedFaces = 0;
    int m_bObstructed = 0;
    double m_dUndercut1 = 0.0;
    double m_dTeeHeight = 0.0;
    double m_dUndercut2 = 0.0;

public:
    // The open-slot flag: 1 for a feature left without closing side walls (set by the pocket
    // mappers and by merges that take every wall of the feature away).
    int IsOpenSlot() const { return m_bOpenSlot; }
    void SetOpenSlot(int value) { m_bOpenSlot = value; }

private:
    int m_bOpenSlot = 0;
};

// Milling leaf kinds; each only fixes its type code.
class CMfgPocketFeature : public CMfgMillingFeature {
public:
    int GetType() override { return 4; }
};

class CMfgCAxisFeature : public CMfgMillingFeature {
public:
    // Kind 1 C-axis slot, 2 C-axis pocket, 3 (or any other) C-axis island; machining type 3.
    explicit CMfgCAxisFeature(int kind) : m_nCAxisKind(kind) { SetMachiningType(3); }
    int GetType() override { return 5; }
    int GetCAxisKind() const { return m_nCAxisKind; }
    void SetCAxisKind(int kind) { m_nCAxisKind = kind; }

private:
    int m_nCAxisKind;
};

class CMfgSlotFeature : public CMfgMillingFeature {
public:
    int GetType() override { return 6; }
};

class CMfgMcVolFeature : public CMfgMillingFeature {
public:
    int GetType() override { return 7; }
};

class CMfgBossFeature : public CMfgMillingFeature {
public:
    int GetType() override { return 8; }
};

class CMfgLockingFeature : public CMfgMillingFeature {
public:
    int GetType() override { return 43; }
};

class CMfgEndCutFeature : public CMfgMillingFeature {
public:
    int GetType() override { return 44; }
};

// The label of a milling leaf feature in the model tree ("Pocket ", "Groove ", "CAxis Island " ...);
// an empty text for other features.
const char* GetMillingFeatureLabel(CMfgFeature* feature);
// The parameter page's word for an edge feature's end type: 1 "Blind", 3 "Through", anything else
// "Unknown".
const char* GetEdgeFeatureEndTypeText(int type);

// One open edge of the part with the two faces that meet at it. Category 10.
class CMfgEdgeFeature : public CMfgFeature {
public:
    CMfgEdgeFeature() { SetCategory(10); }
    ~CMfgEdgeFeature() override;

    int GetType() override { return 45; }
    void GetFaces(AQVList<int>&) override {}
    // Scales the two end positions.
    void ScaleParameters() override;

    int GetEdge() const { return m_nEdge; }
    void SetEdge(int edge) { m_nEdge = edge; }
    void GetEndPosition1(double p[3]) const { Copy3(m_End1, p); }
    void SetEndPosition1(const double p[3]) { Copy3(p, m_End1); }
    void GetEndPosition2(double p[3]) const { Copy3(m_End2, p); }
    void SetEndPosition2(const double p[3]) { Copy3(p, m_End2); }
    void GetSetupDirection1(double d[3]) const { Copy3(m_Setup1, d); }
    void SetSetupDirection1(const double d[3]) { Copy3(d, m_Setup1); }
    void GetSetupDirection2(double d[3]) const { Copy3(m_Setup2, d); }
    void SetSetupDirection2(const double d[3]) { Copy3(d, m_Setup2); }
    int GetEnd1Type() const { return m_nEnd1Type; }
    void SetEnd1Type(int type) { m_nEnd1Type = type; }
    int GetEnd2Type() const { return m_nEnd2Type; }
    void SetEnd2Type(int type) { m_nEnd2Type = type; }

private:
    int m_nEdge = 0;
    double m_End1[3] = {0, 0, 0};
    double m_End2[3] = {0, 0, 0};
    double m_Setup1[3] = {0, 0, 0};
    double m_Setup2[3] = {0, 0, 0};
    int m_nEnd1Type = 0;
    int m_nEnd2Type = 0;
};
