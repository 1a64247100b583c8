// One recognized pocket, slot, boss or similar depression or protrusion: its machining axis, its
// faces sorted into numbered lists, the chamfer and fillet features that belong to it, its
// relations to other pockets and what the profiler and the mappers add.
//
// Face lists: 1 walls, 2 and 7 further feature faces, 3 faces inspected for following pockets,
// 4 floors (a boss: its top faces), 5, 6 support faces (a boss: the floor around it), 9 the second
// wall list, 10 and 11 recorder lists. The pocket owns its lists, its edge-face map, the clones in
// CflFeatures, its sheet-face record and its sheet body; it does not own the features of the other
// blend lists nor the related pockets. Faces of lists 1, 2, 7 (and 4 for kind 1) carry its
// feature-face attribute, faces of list 6 its support-face attribute, until it is cleared.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "featuremodel/QVSketch.h"
#include "geometry/QVVector.h"

class CflFeature;
class QVUtilSheetFeature;

// The face group of a pocket's sheet with its order index (-1 until the profiler numbers it).
class McPocketSheetFaces {
public:
    McPocketSheetFaces() = default;
    virtual ~McPocketSheetFaces() = default;
    AQVList<int>& GetFaces() { return m_faces; }
    const AQVList<int>& GetFaces() const { return m_faces; }
    void SetFaces(const AQVList<int>& faces) { m_faces = faces; }
    int GetOrderIndex() const { return m_orderIndex; }
    void SetOrderIndex(int value) { m_orderIndex = value; }
    int GetValue() const { return m_value; }
    void SetValue(int value) { m_value = value; }

private:
    AQVList<int> m_faces;
    int m_orderIndex = -1;
    int m_value = 0;
};

class QVMcPocketFeature {
public:
    QVMcPocketFeature() = default;
    // Copies the identity, lists, relations and flags; makes its own copy of the sheet body, a new
    // sheet-face record and clones of the chamfer and fillet features.
    QVMcPocketFeature(const QVMcPocketFeature& other);
    QVMcPocketFeature& operator=(const QVMcPocketFeature&) = delete;
    virtual ~QVMcPocketFeature();

    // Releases what the pocket owns and takes its attributes off the faces, then resets the
    // recognition members.
    void Clear();

    AQVList<int>& GetFaceList1() { return FaceList1; }
    AQVList<int>& GetFaceList2() { return FaceList2; }
    AQVList<int>& GetFaceList3() { return FaceList3; }
    AQVList<int>& GetFaceList4() { return FaceList4; }
    AQVList<int>& GetFaceList5() { return FaceList5; }
    AQVList<int>& GetFaceList6() { return FaceList6; }
    AQVList<int>& GetFaceList7() { return FaceList7; }
    AQVList<int>& GetFaceList9() { return FaceList9; }
    AQVList<int>& GetFaceList10() { return FaceList10; }
    AQVList<int>& GetFaceList11() { return FaceList11; }
    AQVList<int>& GetThroughFaces() { return ThroughFaces; }
    AQVList<int>& GetCornerEdges() { return CornerEdges; }
    const AQVList<int>& GetFaceList1() const { return FaceList1; }
    const AQVList<int>& GetFaceList2() const { return FaceList2; }
    const AQVList<int>& GetFaceList3() const { return FaceList3; }
    const AQVList<int>& GetFaceList4() const { return FaceList4; }
    const AQVList<int>& GetFaceList5() const { return FaceList5; }
    const AQVList<int>& GetFaceList6() const { return FaceList6; }
    const AQVList<int>& GetFaceList7() const { return FaceList7; }
    // Removes the feature-face attributes of the old lists 1, 4, 2 and 7 first.
    void SetFaceList1(const AQVList<int>& faces);
    void SetFaceList2(const AQVList<int>& faces) { FaceList2 = faces; }
    void SetFaceList3(const AQVList<int>& faces) { FaceList3 = faces; }
    void SetFaceList4(const AQVList<int>& faces) { FaceList4 = faces; }
    void SetFaceList5(const AQVList<int>& faces) { FaceList5 = faces; }
    // Removes the support-face attributes of the old list 6 first.
    void SetFaceList6(const AQVList<int>& faces);
    void SetFaceList7(const AQVList<int>& faces) { FaceList7 = faces; }
    void SetFaceList9(const AQVList<int>& faces) { FaceList9 = faces; }
    void SetFaceList10(const AQVList<int>& faces) { FaceList10 = faces; }
    void SetFaceList11(const AQVList<int>& faces) { FaceList11 = faces; }
    void SetThroughFaces(const AQVList<int>& faces) { ThroughFaces = faces; }
    void SetCornerEdges(const AQVList<int>& edges) { CornerEdges = edges; }

    // Adds the items of lists 5 and 6 that the target lacks, keeping its content.
    void AppendFaceLists5And6(AQVList<int>& target) const;
    // Each replaces the target by the first list and adds the items of the others that it lacks.
    void CollectFaceLists1And4(AQVList<int>& target) const;
    void CollectFaceLists1And3(AQVList<int>& target) const;
    void CollectFaceLists2And7(AQVList<int>& target) const;
    void CollectFaceLists3And5And6(AQVList<int>& target) const;

    void GetAxis(QVVector& axis) const { axis = Axis; }
    QVVector GetAxis() const { return Axis; }
    void SetAxis(const QVVector& axis) { Axis = axis; }
    void GetReferencePoint(QVVector& point) const { point = ReferencePoint; }
    QVVector GetReferencePoint() const { return ReferencePoint; }
    void SetReferencePoint(const QVVector& point) { ReferencePoint = point; }
    void GetSecondDirection(QVVector& direction) const { direction = SecondDirection; }
    void SetSecondDirection(const QVVector& direction) { SecondDirection = direction; }
    QVVector GetAuxVector1() const { return AuxVector1; }
    void SetAuxVector1(const QVVector& v) { AuxVector1 = v; }
    QVVector GetAuxVector2() const { return AuxVector2; }
    void SetAuxVector2(const QVVector& v) { AuxVector2 = v; }

#define KIVU_POCKET_MEMBER(type, name)                                                                       \
    type Get##name() const {                                                                                 \
        return name;                                                                                         \
    }                                                                                                        \
    void Set##name(type value) {                                                                             \
        name = value;                                                                                        \
    }
    KIVU_POCKET_MEMBER(int, Id)
    KIVU_POCKET_MEMBER(double, Depth)
    KIVU_POCKET_MEMBER(double, VolumeDepth)
    KIVU_POCKET_MEMBER(int, HasVertexCorner)
    KIVU_POCKET_MEMBER(int, Excluded)
    KIVU_POCKET_MEMBER(int, AuxFlag2)
    KIVU_POCKET_MEMBER(int, Kind)
    KIVU_POCKET_MEMBER(int, AuxFlag3)
    KIVU_POCKET_MEMBER(int, MultiFaceList4)
    KIVU_POCKET_MEMBER(int, AuxFlag4)
    KIVU_POCKET_MEMBER(int, IsOpen)
    KIVU_POCKET_MEMBER(int, AuxFlag5)
    KIVU_POCKET_MEMBER(int, IsMillTurnFlat)
    KIVU_POCKET_MEMBER(int, HasDepth)
    KIVU_POCKET_MEMBER(int, AuxFlag6)
    KIVU_POCKET_MEMBER(int, SharedWithThrough)
    KIVU_POCKET_MEMBER(int, AuxFlag7)
    KIVU_POCKET_MEMBER(int, UseBlendLists)
    KIVU_POCKET_MEMBER(double, AuxValue)
    KIVU_POCKET_MEMBER(int, AuxFlag8)
    KIVU_POCKET_MEMBER(int, HasFloorSheet)
    KIVU_POCKET_MEMBER(int, AuxFlag10)
    // 1 when every wall meets the single floor face at one angle (written by the blind recognizer).
    KIVU_POCKET_MEMBER(int, UniformWallAngle)
#undef KIVU_POCKET_MEMBER

    int GetSheetBodyTag() const {
        return SheetBodyTag;
    }
    int& GetBodyTagRef() {
        return SheetBodyTag;
    }
    // Deletes the body held before (when it is another one), then keeps the new tag.
    void SetSheetBodyTag(int tag);

    AQVOrderedMap<int, int>& GetEdgeFaceMap() {
        return EdgeFaceMap;
    }
    void SetEdgeFaceMap(const AQVOrderedMap<int, int>& map) {
        EdgeFaceMap = map;
    }
    McPocketSheetFaces* GetSheetFaces() const {
        return SheetFaces;
    }
    // Deletes the record held before and takes ownership of the new one.
    void SetSheetFaces(McPocketSheetFaces* faces);

    // The owned clones.
    AQVList<CflFeature*>& GetCflFeatures() {
        return CflFeatures;
    }
    // Replaces the pointers; the pocket owns what it is given.
    void SetCflFeatures(const AQVList<CflFeature*>& features) {
        CflFeatures = features;
    }
    AQVList<CflFeature*>& GetSideBlends() {
        return SideBlends;
    }
    AQVList<CflFeature*>& GetBottomBlends() {
        return BottomBlends;
    }
    AQVList<CflFeature*>& GetTopBlends() {
        return TopBlends;
    }
    AQVList<CflFeature*>& GetTeeBlendsA() {
        return TeeBlendsA;
    }
    AQVList<CflFeature*>& GetTeeBlendsB() {
        return TeeBlendsB;
    }
    void SetSideBlends(const AQVList<CflFeature*>& features) {
        SideBlends = features;
    }
    void SetBottomBlends(const AQVList<CflFeature*>& features) {
        BottomBlends = features;
    }
    void SetTopBlends(const AQVList<CflFeature*>& features) {
        TopBlends = features;
    }
    void SetTeeBlendsA(const AQVList<CflFeature*>& features) {
        TeeBlendsA = features;
    }
    void SetTeeBlendsB(const AQVList<CflFeature*>& features) {
        TeeBlendsB = features;
    }

    AQVList<QVMcPocketFeature*>& GetFollowingPockets() {
        return FollowingPockets;
    }
    AQVList<QVMcPocketFeature*>& GetPrecedingPockets() {
        return PrecedingPockets;
    }
    // Each returns 1 when the list changed.
    int AddFollowingPocket(QVMcPocketFeature* pocket) {
        return FollowingPockets.AddUnique(pocket);
    }
    int AddPrecedingPocket(QVMcPocketFeature* pocket) {
        return PrecedingPockets.AddUnique(pocket);
    }
    int RemoveFollowingPocket(QVMcPocketFeature* pocket) {
        return FollowingPockets.Remove(pocket);
    }
    int RemovePrecedingPocket(QVMcPocketFeature* pocket) {
        return PrecedingPockets.Remove(pocket);
    }

    // Profiler strategy flags and the outline coedge loop; list 8 is the corner edge list.
    int GetBoundaryBlendFlag() const { return BoundaryBlendFlag; }
    void SetBoundaryBlendFlag(int value) { BoundaryBlendFlag = value; }
    int GetSubKind() const { return SubKind; }
    void SetSubKind(int value) { SubKind = value; }
    int HasVisibleEdges() const { return VisibleEdges; }
    void SetVisibleEdges(int value) { VisibleEdges = value; }
    int IsTwoWallSlot() const { return TwoWallSlot; }
    void SetTwoWallSlot(int value) { TwoWallSlot = value; }
    int UsesBoundarySection() const { return BoundarySection; }
    void SetBoundarySection(int value) { BoundarySection = value; }
    int AllowsUntaperedWallRetry() const { return UntaperedWallRetry; }
    void SetUntaperedWallRetry(int value) { UntaperedWallRetry = value; }
    int GetWallLessMark() const { return WallLessMark; }
    void SetWallLessMark(int value) { WallLessMark = value; }
    int IsMergedLevel() const { return MergedLevel; }
    void SetMergedLevel(int value) { MergedLevel = value; }
    int GetMarkB() const { return MarkB; }
    void SetMarkB(int value) { MarkB = value; }
    int GetMarkC() const { return MarkC; }
    void SetMarkC(int value) { MarkC = value; }
    int GetMarkD() const { return MarkD; }
    void SetMarkD(int value) { MarkD = value; }
    // Island links of the final profile: the islands standing in the pocket (children) and the
    // pockets an island stands in (parents); not owned. The merge mark is set on the pocket a
    // group of island candidates was combined into.
    AQVList<QVMcPocketFeature*>& GetChildPockets() { return ChildPockets; }
    AQVList<QVMcPocketFeature*>& GetParentPockets() { return ParentPockets; }
    int GetIslandMergeMark() const { return IslandMergeMark; }
    void SetIslandMergeMark(int value) { IslandMergeMark = value; }
    // Final profile marks: the pocket of a sheet that absorbed a lower one, and a pocket whose
    // walls are not split by the floor of the next level.
    int GetMergeTargetMark() const { return MergeTargetMark; }
    void SetMergeTargetMark(int value) { MergeTargetMark = value; }
    int GetSkipWallSplitMark() const { return SkipWallSplitMark; }
    void SetSkipWallSplitMark(int value) { SkipWallSplitMark = value; }
    int HasCoEdgeLoop() const { return CoEdgeLoop.GetCount() > 0 ? 1 : 0; }
    AQVList<int>& GetCoEdgeLoop() { return CoEdgeLoop; }
    void SetCoEdgeLoop(const AQVList<int>& coedges) { CoEdgeLoop = coedges; }
    AQVList<int>& GetEdgeList8() { return CornerEdges; }
    // The pocket's sheet on its cluster's bottom sheet, owned: setting another deletes the one held.
    QVUtilSheetFeature* GetSheetFeature() const { return SheetFeature; }
    void SetSheetFeature(QVUtilSheetFeature* sheet);
    QVVector GetPosition() const { return ReferencePoint; }

    void GetSketch(QVSketch& out) const {
        out = Sketch;
    }
    void SetSketch(const QVSketch& sketch) {
        Sketch = sketch;
    }

private:
    // The releases shared by the destructor and Clear.
    void Release();

    int Id = 0;
    QVVector Axis;
    QVVector ReferencePoint;
    double Depth = 0.0;
    double VolumeDepth = 0.0;
    QVVector SecondDirection;
    int HasVertexCorner = 0;
    int Excluded = 0;
    int AuxFlag2 = 1;
    AQVList<int> FaceList1;
    AQVList<int> FaceList2;
    AQVList<int> FaceList3;
    AQVList<int> FaceList4;
    AQVList<int> FaceList5;
    AQVList<int> FaceList6;
    AQVList<int> FaceList7;
    AQVList<int> CornerEdges;
    AQVList<QVMcPocketFeature*> FollowingPockets;
    AQVList<QVMcPocketFeature*> PrecedingPockets;
    int SheetBodyTag = 0;
    AQVOrderedMap<int, int> EdgeFaceMap;
    McPocketSheetFaces* SheetFaces = nullptr;
    AQVList<CflFeature*> CflFeatures;
    AQVList<CflFeature*> SideBlends;
    AQVList<CflFeature*> BottomBlends;
    AQVList<CflFeature*> TopBlends;
    AQVList<CflFeature*> TeeBlendsA;
    AQVList<CflFeature*> TeeBlendsB;
    AQVList<int> FaceList9;
    int Kind = 0;
    int AuxFlag3 = 0;
    int MultiFaceList4 = 0;
    int AuxFlag4 = 0;
    int IsOpen = 0;
    int AuxFlag5 = 0;
    int IsMillTurnFlat = 0;
    int HasDepth = 0;
    int AuxFlag6 = 0;
    int SharedWithThrough = 0;
    AQVList<int> ThroughFaces;
    int AuxFlag7 = 0;
    int UseBlendLists = 0;
    double AuxValue = -1.0;
    QVSketch Sketch;
    QVVector AuxVector1;
    QVVector AuxVector2;
    AQVList<int> FaceList10;
    int AuxFlag8 = 0;
    AQVList<int> FaceList11;
    int HasFloorSheet = 0;
    int AuxFlag10 = 0;
    int UniformWallAngle = 0;
    // Profiler strategy flags.
    int BoundaryBlendFlag = 0;
    int SubKind = 0;
    int VisibleEdges = 0;
    int TwoWallSlot = 0;
    int BoundarySection = 0;
    int UntaperedWallRetry = 0;
    int WallLessMark = 0;
    int MergedLevel = 0;
    int MarkB = 0;
    int MarkC = 0;
    int MarkD = 0;
    // Island links and mark.
    AQVList<QVMcPocketFeature*> ChildPockets;
    AQVList<QVMcPocketFeature*> ParentPockets;
    int IslandMergeMark = 0;
    // Final profile marks.
    int MergeTargetMark = 0;
    int SkipWallSplitMark = 0;
    AQVList<int> CoEdgeLoop;
    QVUtilSheetFeature* SheetFeature = nullptr;
};
