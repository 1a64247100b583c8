/*
 * Manages what a pocket owns and the attributes it leaves on body faces, through copying,
 * resetting, replacing and destruction. The destructor and Clear share Release, which frees the
 * sheet records, the blend clones and the sheet body, and takes the pocket's attributes off the
 * faces named in its lists. Those lists must therefore still be filled when Release runs. The
 * setters for owned items drop the old item before storing the new one, while the related pockets
 * are plain pointers that are never deleted here.
 */
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/model/McPocketListUnion.h"

#include "MIL/para/MDL/QVBody.h"
#include "featuremodel/CflRecords.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketSheetRecords.h"

namespace {

// Tag 0 stands for "no body", so callers can pass an unset tag without checking it first.
void DeletePocketBody(int tag) {
    if (tag == 0)
        return;
    QVBody body(tag);
    body.DeleteBody();
}

} // namespace

// A member named neither in the initializer list nor in the body starts at its in-class default,
// so a new member has to be added here to be carried over. Relations are copied one way: the
// related pockets do not get the copy entered in their own lists. No face attributes are attached
// for the copy either.
QVMcPocketFeature::QVMcPocketFeature(const QVMcPocketFeature& other)
    : Id(other.Id), Axis(other.Axis), ReferencePoint(other.ReferencePoint),
      HasVertexCorner(other.HasVertexCorner), Excluded(other.Excluded), AuxFlag2(other.AuxFlag2),
      FaceList1(other.FaceList1), FaceList2(other.FaceList2), FaceList3(other.FaceList3),
      FaceList4(other.FaceList4), FaceList5(other.FaceList5), FaceList6(other.FaceList6),
      FaceList7(other.FaceList7), CornerEdges(other.CornerEdges), FollowingPockets(other.FollowingPockets),
      PrecedingPockets(other.PrecedingPockets), FaceList9(other.FaceList9), Kind(other.Kind),
      AuxFlag3(other.AuxFlag3), MultiFaceList4(other.MultiFaceList4), AuxFlag4(other.AuxFlag4),
      IsOpen(other.IsOpen), AuxFlag5(other.AuxFlag5), IsMillTurnFlat(other.IsMillTurnFlat),
      HasDepth(other.HasDepth), AuxFlag6(other.AuxFlag6), UseBlendLists(other.UseBlendLists),
      AuxValue(other.AuxValue), Sketch(other.Sketch), HasFloorSheet(other.HasFloorSheet),
      AuxFlag10(other.AuxFlag10) {
    VolumeDepth = other.VolumeDepth;
    AuxFlag7 = other.AuxFlag7;
    BoundaryBlendFlag = other.BoundaryBlendFlag;
    SubKind = other.SubKind;
    VisibleEdges = other.VisibleEdges;
    TwoWallSlot = other.TwoWallSlot;
    BoundarySection = other.BoundarySection;
    UntaperedWallRetry = other.UntaperedWallRetry;
    WallLessMark = other.WallLessMark;
    MergedLevel = other.MergedLevel;
    MarkB = other.MarkB;
    MarkC = other.MarkC;
    MarkD = other.MarkD;
    MergeTargetMark = other.MergeTargetMark;
    IslandMergeMark = other.IslandMergeMark;
    ChildPockets = other.ChildPockets;
    ParentPockets = other.ParentPockets;
    SkipWallSplitMark = other.SkipWallSplitMark;
    CoEdgeLoop = other.CoEdgeLoop;
    if (other.SheetFeature)
        SheetFeature = new QVUtilSheetFeature(*other.SheetFeature);
    // Each pocket deletes its own sheet body in Release, so sharing the tag would leave one of the
    // two naming a deleted body.
    if (other.SheetBodyTag != 0)
        SheetBodyTag = QVBody(other.SheetBodyTag).Copy().GetTag();
    if (other.SheetFaces) {
        SheetFaces = new McPocketSheetFaces;
        SheetFaces->SetFaces(other.SheetFaces->GetFaces());
        SheetFaces->SetOrderIndex(other.SheetFaces->GetOrderIndex());
        SheetFaces->SetValue(other.SheetFaces->GetValue());
    }
    // Null entries are skipped, so the copy's list can be shorter than the source's.
    for (int i = 0; i < other.CflFeatures.GetCount(); ++i)
        if (other.CflFeatures[i])
            CflFeatures.Add(cfl_feature_clone(other.CflFeatures[i]));
}

QVMcPocketFeature::~QVMcPocketFeature() {
    Release();
}

// Pointers and tag are reset after freeing because the destructor runs this again on a pocket that
// was already cleared.
void QVMcPocketFeature::Release() {
    delete SheetFaces;
    SheetFaces = nullptr;
    delete SheetFeature;
    SheetFeature = nullptr;
    CflFeatures.DeleteAll();
    RemovePocketFeatureFaceAttribs(FaceList1, this);
    RemovePocketFeatureFaceAttribs(FaceList4, this);
    RemovePocketFeatureFaceAttribs(FaceList2, this);
    RemovePocketFeatureFaceAttribs(FaceList7, this);
    RemovePocketSupportFaceAttribs(FaceList6, this);
    ForgetMcPocketFeatureMarks(this); // marks on faces that have left the lists since
    DeletePocketBody(SheetBodyTag);
    SheetBodyTag = 0;
}

void QVMcPocketFeature::Clear() {
    // Has to come first: it finds the faces to strip through the lists emptied below.
    Release();
    Kind = HasVertexCorner = Excluded = AuxFlag3 = MultiFaceList4 = AuxFlag4 = IsMillTurnFlat = AuxFlag6 = 0;
    Axis = QVVector();
    ReferencePoint = QVVector();
    VolumeDepth = 0.0;
    // This flag and AuxValue go back to their in-class defaults, 1 and -1.0, rather than to zero.
    AuxFlag2 = 1;
    AuxValue = -1.0;
    for (AQVList<int>* list : {&FaceList1, &FaceList2, &FaceList3, &FaceList4, &FaceList5, &FaceList6,
                               &FaceList7, &FaceList9, &CornerEdges})
        list->RemoveAll();
    FollowingPockets.RemoveAll();
    PrecedingPockets.RemoveAll();
    Sketch.Clear();
    BoundaryBlendFlag = SubKind = VisibleEdges = TwoWallSlot = BoundarySection = UntaperedWallRetry = 0;
    WallLessMark = MergedLevel = MarkB = MarkC = MarkD = 0;
    MergeTargetMark = SkipWallSplitMark = IslandMergeMark = 0;
    ChildPockets.RemoveAll();
    ParentPockets.RemoveAll();
    CoEdgeLoop.RemoveAll();
}

// Strips lists 4, 2 and 7 as well, although they keep their faces, so the attributes must be
// attached again afterwards, as JoinPassageWallsToThroughPockets does. The setters of those three
// lists strip nothing; call this one before replacing them, while the old faces can still be
// found.
void QVMcPocketFeature::SetFaceList1(const AQVList<int>& faces) {
    RemovePocketFeatureFaceAttribs(FaceList1, this);
    RemovePocketFeatureFaceAttribs(FaceList4, this);
    RemovePocketFeatureFaceAttribs(FaceList2, this);
    RemovePocketFeatureFaceAttribs(FaceList7, this);
    FaceList1 = faces;
}

void QVMcPocketFeature::SetFaceList6(const AQVList<int>& faces) {
    RemovePocketSupportFaceAttribs(FaceList6, this);
    FaceList6 = faces;
}

// With 9 in the target, list 5 holding 4 and 7, and list 6 holding 7 and 8, the target ends up
// with 9, 4, 7 and 8.
void QVMcPocketFeature::AppendFaceLists5And6(AQVList<int>& target) const {
    target.AddAllUnique(FaceList5);
    target.AddAllUnique(FaceList6);
}

// With list 1 holding 1 and 2, and list 4 holding 2 and 3, the target becomes 1, 2 and 3 whatever
// it held before.
void QVMcPocketFeature::CollectFaceLists1And4(AQVList<int>& target) const {
    McPocketListUnion(target, FaceList1, &FaceList4, nullptr);
}
void QVMcPocketFeature::CollectFaceLists1And3(AQVList<int>& target) const {
    McPocketListUnion(target, FaceList1, &FaceList3, nullptr);
}
void QVMcPocketFeature::CollectFaceLists2And7(AQVList<int>& target) const {
    McPocketListUnion(target, FaceList2, &FaceList7, nullptr);
}
void QVMcPocketFeature::CollectFaceLists3And5And6(AQVList<int>& target) const {
    McPocketListUnion(target, FaceList3, &FaceList5, &FaceList6);
}

// Holding 12, a call with 15 deletes body 12, a call with 12 deletes nothing, and a call with 0
// deletes 12 and leaves the pocket without a sheet body. Writing through GetBodyTagRef bypasses
// this deletion.
void QVMcPocketFeature::SetSheetBodyTag(int tag) {
    if (SheetBodyTag != 0 && SheetBodyTag != tag)
        DeletePocketBody(SheetBodyTag);
    SheetBodyTag = tag;
}

// Passing the sheet already held keeps it alive, and passing null just frees it. The pocket
// deletes the sheet later, so the caller must not.
void QVMcPocketFeature::SetSheetFeature(QVUtilSheetFeature* sheet) {
    if (SheetFeature != sheet)
        delete SheetFeature;
    SheetFeature = sheet;
}

void QVMcPocketFeature::SetSheetFaces(McPocketSheetFaces* faces) {
    if (SheetFaces != faces)
        delete SheetFaces;
    SheetFaces = faces;
}
