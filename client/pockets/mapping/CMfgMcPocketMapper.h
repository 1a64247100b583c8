// The pocket family's module mapper. It runs the pocket pipeline on a whole body or on a set of
// faces, turns every recognized pocket into a mapping record (CMfgMcPocketInfo), merges the records
// of one pocket, creates one milling feature per record (pocket, C-axis feature, slot or boss),
// groups the features, splits stepped feature groups, merges through slots cut into pieces, and
// hands the features to the caller, which owns them.
//
// Entries: Map (automatic process, whole body), MapLocal (local process, picked faces), and the
// two re-mapping entries of feature grouping, MapFacesWithOptions and MapFacesWithStepOptions,
// which take their options from the caller. Every entry gives 1 when it appended at least one
// feature to the caller's list and 0 otherwise: for a null context, a missing process link, a
// null body, a stop from the application, a failed mapping flow or nothing found. A failed flow
// deletes what it made; no entry changes the body.
//
// Each entry starts a fresh run: the application's continue flag, the step pass and slot
// alternative switches (cleared only for a run that uses a setup direction) and the pipeline's
// chamfer/fillet mark removal (kept off only for a whole-body run, whose marks the mapper removes
// when it is destroyed) are set for that run alone.
#pragma once

#include <unordered_map>
#include <vector>

#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "geometry/QVBox.h"
#include "geometry/QVVector.h"
#include "pockets/model/McPocketRecognitionSettings.h"
#include "process/CMfgModuleMapper.h"

class CflFeature;
class CMfgFeature;
class CMfgLocalProcess;
class CMfgMappingContext;
class CMfgMcPocketInfo;
class CMfgMillingFeature;
class CMfgProcess;
class CMfgShape;
class QVBody;
class QVUnitVector;
class QVMcPocketCluster;
class QVMcPocketFeature;
class QVCoEdge;
class QVProfileSegment;
class QVFace;
class QVPosition;

// The four ways into the mapper; they differ in the options they pass on (FillRunSettings).
enum class McPocketMappingEntry { Body, Local, Faces, StepFaces };

// The progress codes of the mapper: before recognition (0 percent) and after it (100 percent).
constexpr int kMcPocketProgressStart = 16;
constexpr int kMcPocketProgressEnd = 17;

using McPocketInfoList = AQVList<CMfgMcPocketInfo*>;

// The records of a cluster indexed by their bottom-blend faces and their side faces, in the
// records' order: two records can merge only when they share a face of one of these lists, so a
// merge need try only the records that share one.
class McPocketMergeIndex {
public:
    // False, with nothing indexed, when the list holds a record twice.
    bool Build(const McPocketInfoList& records);
    // The indexed records not removed yet that share a bottom-blend face or a side face with the
    // given record, in the records' order.
    std::vector<CMfgMcPocketInfo*> Sharing(const CMfgMcPocketInfo& record) const;
    void Remove(const CMfgMcPocketInfo* record);

private:
    std::vector<CMfgMcPocketInfo*> m_records; // by rank; null once removed
    std::unordered_map<const CMfgMcPocketInfo*, int> m_rankOf;
    std::unordered_map<int, std::vector<int>> m_byBlendFace;
    std::unordered_map<int, std::vector<int>> m_bySideFace;
};

class CMfgMcPocketMapper : public CMfgModuleMapper {
public:
    // Starts the pocket module and the chamfer/fillet module for the mapper's lifetime.
    CMfgMcPocketMapper();
    // Stops both modules, removes the pocket chamfer/fillet face marks of the last body mapped,
    // deletes the records still held and empties the shared recognition caches.
    ~CMfgMcPocketMapper() override;

    int Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) override;
    int MapLocal(AQVList<int>& faces, int* workBody, CMfgPtrList& features, int* outBody,
                 CMfgMappingContext* context) override;
    int MapFacesWithOptions(AQVList<int>& faces, int* workBody, CMfgPtrList& features, int* outBody,
                            CMfgMappingContext* context, CMfgRecognitionOptions options);
    int MapFacesWithStepOptions(AQVList<int>& faces, int* workBody, CMfgPtrList& features, int* outBody,
                                CMfgMappingContext* context, CMfgRecognitionOptions options, int stepA,
                                int stepB);

    void SetFilletedPocketMode(int mode) { filletedPocketMode = mode; }
    int GetFilletedPocketMode() const { return filletedPocketMode; }
    void SetSheetReviewSwitch(int value) { sheetReviewSwitch = value; }
    int GetSheetReviewSwitch() const { return sheetReviewSwitch; }
    // The run settings := a copy of settings, with the hole-family switch of the process (none: 0).
    void StoreRunSettings(const McPocketRecognitionSettings& settings, CMfgProcess* process);
    const McPocketRecognitionSettings& GetRunSettings() const { return runSettings; }
    void CopySettings(McPocketRecognitionSettings& out) const { out = runSettings; }
    int GetSlotAlternativesSwitch() const { return slotAlternativesSwitch; }
    int GetStepPassSwitch() const { return stepPassSwitch; }
    int GetLastBodyTag() const { return lastBodyTag; }
    CMfgPtrList& GetMappedFeatures() { return mappedFeatures; }
    AQVOrderedMap<CMfgFeature*, CMfgMcPocketInfo*>& GetRecordMap() { return recordMap; }
    AQVOrderedMap<CMfgFeature*, CMfgFeature*>& GetReplacementMap() { return replacementMap; }
    // The "Body Sense" value the blend and wall tests read (the base's body sense).
    int GetBodySenseOption() const { return m_bodySense; }

    // ---- Mapping entries ----
    // Fills settings from the options as the entry passes them on (the defaults first, then the
    // entry's own subset) and gives the setup direction; 1 when the run uses it (a direction other
    // than the null one with "Use Setup As &Filter" off), which also sets machiningDirection.
    int FillRunSettings(McPocketMappingEntry entry, const CMfgRecognitionOptions& options, int stepA,
                        int stepB, McPocketRecognitionSettings& settings, QVVector& direction) const;
    // The face list growth of the face entries (selection kind 0, and kinds 1 and 2).
    static void ExpandPickedFacesByEnclosure(AQVList<int>& faces);
    static void ExpandPickedFacesByConcaveEdges(AQVList<int>& faces);
    // For a cyclic face list, appends the edge shared by each consecutive pair (the last face with
    // the first); 0 at the first pair that shares none, else 1 (also for an empty ring).
    static int CollectRingEdges(const AQVList<int>& ring, AQVList<int>& edges);
    // A greedy walk: from the start face, repeatedly to the first face across its outer loops that
    // is a candidate not yet walked, appending it to walk; start ends on the last face. Returns 0.
    static int WalkAdjacentFaces(QVFace& start, const AQVList<int>& candidates, AQVList<int>& walk);

    // ---- Cluster mapping flow and feature creation ----
    // 1 on success (also for no clusters); 0 when the create loop fails, after deleting every
    // record of the run and every feature it appended to the list.
    int MapClusters(AQVList<QVMcPocketCluster*>& clusters, CMfgPtrList& features);
    void SplitOverlapCandidates(const McPocketInfoList& records, McPocketInfoList& slotLike,
                                McPocketInfoList& marked);
    void DropOverlappedRecords(McPocketInfoList& records);
    // The parameter passes of feature creation run again over the features the flow appended from
    // index start on, and over the features chained behind them; then the open slots with islands
    // among the appended features are deepened to the farthest plane or island of their region.
    void ComputeListParameters(CMfgPtrList& features, int start);
    // The create loop; 0 for no records. Records it does not keep are deleted; kept ones go to
    // the record map.
    int CreateFeatures(McPocketInfoList& records, CMfgPtrList& features);
    void BuildAndTransferProfileSheets(CMfgFeature* feature, CMfgMcPocketInfo* record);
    int ProfilePositionsAlongAxis(CMfgMcPocketInfo* record);
    void FlipThroughFeature(CMfgFeature* feature);

    // ---- Step pass over feature groups ----
    void SplitSteppedFeatures(CMfgPtrList& features);
    // 1 one direction, 2 two directions, 3 more.
    int SplitMembersByDirection(const CMfgPtrList& group, CMfgPtrList& first, CMfgPtrList& second);
    // 1 the features of B lie inside those of A, 2 those of A inside those of B, 0 undecided.
    int ChooseInnerGroup(const McPocketInfoList& recordsA, const McPocketInfoList& recordsB);
    // Re-maps every outer record whose wall ring loses faces of the inner records (their end faces
    // closing the ring where they meet two neighbours): a new feature per record, kept in the
    // replacement map for the record's feature when it is accepted, gets its sheets and has a
    // larger floor within the old floor's box. Always 1.
    int RemapWithoutInnerFaces(const McPocketInfoList& outerRecords, const CMfgPtrList& outerFeatures,
                               const McPocketInfoList& innerRecords);
    // For every replaced feature of the group: it and its ancestor depressions are re-mapped
    // without the faces of the other records and of their own member features' records; the ones
    // not replaced yet are marked. A replacement made earlier stays unless the re-mapping makes an
    // accepted one in its place.
    void RemapMemberChains(const CMfgPtrList& groupFeatures, McPocketInfoList ownRecords,
                           McPocketInfoList otherRecords);
    void ApplyReplacements(CMfgPtrList& features);
    void DropSheetlessChainFeatures(CMfgFeature* feature);
    // The record of the feature in the record map, or null.
    CMfgMcPocketInfo* StepRecordOf(CMfgFeature* feature);
    // The records of the features (features without one skipped, each record once).
    void CollectStepRecords(const CMfgPtrList& features, McPocketInfoList& records);
    // The step member mark 1 on the milling feature and every feature chained behind it.
    static void MarkStepMemberChain(CMfgFeature* feature);

    // ---- Pocket re-mapping pass ----
    // Finishes a record assembled from a slot's faces as the main road would have, makes its
    // feature and hands it its profile sheets; 1 with the feature (the caller's) in newFeature.
    int RemapPocketInfo(CMfgFeature* oldFeature, CMfgMcPocketInfo* record, CMfgFeature** newFeature,
                        AQVList<CflFeature*>* blends, const AQVList<int>* extraFaces);
    int ClassifyPocketEnds(CMfgMcPocketInfo* record, AQVList<int>* cefs, AQVList<int>* sefs);
    int EndBlendsAccountedFor(CMfgMcPocketInfo* record);
    int PickOpposedEndFaces(CMfgMcPocketInfo* record, AQVList<int>* sefs);
    void ResolveThroughAxis(CMfgMcPocketInfo* record, AQVList<int>* sefs);
    int OrientThroughEnds(CMfgMcPocketInfo* record);
    static int WallsAlongAxis(AQVList<int>* faces, QVUnitVector direction);
    void DropTiltedSideBlends(CMfgMcPocketInfo* record);
    void DropConcaveEndBlends(CMfgMcPocketInfo* record);
    void HandOverProfiles(CMfgFeature* feature, CMfgMcPocketInfo* record);
    // ---- Face sets for slot alternatives ----
    static void CollectNeighbourFaces(const AQVList<int>& faces, const AQVList<int>& candidates, AQVList<int>& result);
    // For each face bordering a CEF face of the feature, the face across the coedge of its outer
    // loop farthest from the face's tangent plane at the first CEF edge (the edge's neighbours left
    // out when it is the only CEF edge; a lone coedge left is taken as it is, one in the plane never).
    static void CollectFacesOppositeFloor(CMfgMillingFeature* feature, const AQVList<int>& faces, AQVList<int>& result);
    static void CollectCornerBottomBlends(CMfgMcPocketInfo* record, AQVList<int>& result);
    static int CollectOpenEndFaces(CMfgMcPocketInfo* record, AQVList<int>& result);
    static int SideFaceClosesWalls(CMfgMcPocketInfo* record);

    // ---- Face category preparation ----
    // Tidies the record's face categories just before its feature is made: SSFs outside the side
    // face ring go, several end faces come down to one, a kind-4 record's extra faces become
    // walls, blend faces between walls become SFFs, and the blend clean-ups of a pocket follow.
    void PrepareFaceCategories(CMfgMcPocketInfo* record);
    void ReduceEndFaces(CMfgMcPocketInfo* record);
    int IsBossEndEnclosed(CMfgMcPocketInfo* record);
    void ChooseBossEndFace(CMfgMcPocketInfo* record, AQVList<int> candidates);
    void ChooseEndFace(CMfgMcPocketInfo* record, AQVList<int> candidates);
    void KeepExtraFacesNearEnd(CMfgMcPocketInfo* record);
    void AddExtraWallFaces(CMfgMcPocketInfo* record);
    void RebuildSideEdgeRing(CMfgMcPocketInfo* record);
    void MoveSideBlendsToSFFs(CMfgMcPocketInfo* record);

    // ---- Extended slot profile ----
    // With "Extend Slot Feature Profile" on: the arcs that the record's round SSF walls leave on
    // its bottom sheet are taken out (their neighbours extended to meet, merged, or closed by the
    // chord) and the record gets a new bottom sheet with its edge-face map carried over, its SSF
    // list emptied. 1 when the profile was replaced; 0 leaves the record as it was.
    int ExtendSlotProfile(CMfgMcPocketInfo* record);
    // The number of coedges of the sheet's outline that are arcs of the walls' circles, in loop
    // order in arcs; 0 and an empty list when two of them are neighbours.
    int MatchWallArcs(int sheet, const AQVList<int>& walls, AQVList<int>& arcs);
    int BuildExtendedSheet(int sheet, const AQVList<int>& arcs, int& newSheet);
    int MakeCoEdgeSegment(int coedge, AQVList<QVProfileSegment*>& segments);
    int ReplaceWallArc(int next, int arc, int previous, AQVList<QVProfileSegment*>& profile);
    static void TransferEdgeFaceMap(int newSheet, int oldSheet, const AQVOrderedMap<int, int>& oldMap,
                                    AQVOrderedMap<int, int>& newMap);

    // ---- Through-slot merge pass: grouping of touching parallel through slots ----
    // The pass: every through slot found in the features or chained behind them whose direction
    // is parallel to another's is grouped; each group of two or more gives one new slot, appended
    // to merged. The grouped slots stay where they are.
    void MergeParallelThroughSlots(CMfgPtrList& features, CMfgPtrList& merged);
    void GroupThroughSlots(const CMfgPtrList& slots, std::vector<CMfgPtrList>& groups);
    void GrowSlotGroup(const CMfgPtrList& slots, CMfgFeature* seed, AQVList<int>& walls, CMfgPtrList grouped,
                       CMfgPtrList& group);
    // 1 when the slot joins the group whose accumulated walls and current side faces are given;
    // joined receives the slot's walls, sides becomes the slot's side faces on a join.
    int CanJoinSlotGroup(CMfgFeature* slot, const AQVList<int>& walls, AQVList<int>& sides, AQVList<int>& joined);
    int CheckSideFaceAlignment(CMfgFeature* slot, const AQVList<int>& sides, const AQVList<int>& walls);
    // Mode 0: the partner of the first coedge of the face's outer loop whose neighbour is in the
    // list, result 0; mode 1: the partner of the last such, result their number.
    static int CountBorderCoEdges(const AQVList<int>& faces, int face, QVCoEdge& coedge, int mode);
    static void QuarterPointBetween(const QVCoEdge& c1, QVCoEdge c2, const QVVector& direction,
                                    QVPosition& position);
    static void DissolveGroupWithoutSharedSef(CMfgPtrList& group);
    static void CollectGroupChainHeads(const CMfgPtrList& features, const CMfgPtrList& group, CMfgPtrList& heads);
    // ---- Through-slot merge pass: the merged record, its wall loop and its bottom sheet ----
    // 1 filled; 0 when an end face is also a side face.
    int FillMergedSlotRecord(CMfgMcPocketInfo* record, const AQVList<int>& walls, const AQVList<int>& ends,
                             AQVList<int> sides, const QVVector& direction);
    static void MoveEnclosedSsfToWalls(const AQVList<int>& ends, AQVList<int>& walls, AQVList<int>& sides);
    static void WalkWallLoop(CMfgMcPocketInfo* record, AQVList<int>& loop);
    // The merged slot of the record, appended to merged with the replaced features recorded on it;
    // nothing when the record gets no bottom sheet. Sheets and shapes that the slot does not take
    // are deleted.
    void CreateMergedSlotFeature(CMfgMcPocketInfo* record, const CMfgPtrList& replaced, CMfgPtrList& merged);
    void MakeMergedBottomSheet(CMfgMcPocketInfo* record, int& body);
    static void MapSheetEdgesToFaces(CMfgMcPocketInfo* record, int sheet, AQVOrderedMap<int, int>& map);
    static QVCoEdge FindMostTiltedCoEdge(int face, const QVVector& axis);

    // ---- Record collection ----
    void CollectPocketInfos(AQVList<QVMcPocketCluster*>& clusters, McPocketInfoList& records);
    void CollectClusterPocketInfos(AQVList<QVMcPocketFeature*>& pocketFeatures, McPocketInfoList& records);
    void FillPocketInfo(int kind, QVMcPocketFeature* pocket, CMfgMcPocketInfo* record);
    void FillPocketInfoFaceLists(int kind, QVMcPocketFeature* pocket, CMfgMcPocketInfo* record);
    // 1 mapped; 0 rejected, and the record is deleted.
    int SetPocketInfoTypes(int kind, int& blindFlag, QVMcPocketFeature* pocket, CMfgMcPocketInfo* record);
    void SetSweptPocketInfoTypes(int& blindFlag, QVMcPocketFeature* pocket, CMfgMcPocketInfo* record);
    void AssignPocketBlends(int kind, int& blindFlag, QVMcPocketFeature* pocket, CMfgMcPocketInfo* record);
    void RefinePocketInfo(int& blindFlag, CMfgMcPocketInfo* record);
    void SetPocketInfoProfileSheets(int kind, int& blindFlag, QVMcPocketFeature* pocket,
                                    CMfgMcPocketInfo* record);
    void SetSweptProfileSheet(int& blindFlag, QVMcPocketFeature* pocket, CMfgMcPocketInfo* record);
    void SetThroughProfileSheet(int& blindFlag, QVMcPocketFeature* pocket, CMfgMcPocketInfo* record);
    void AlignProfilePositions(const QVVector& direction, QVMcPocketFeature* pocket,
                               CMfgMcPocketInfo* record);

    // ---- Record merging ----
    void MergeClusterPocketInfos(McPocketInfoList& records);
    int CanMergePocketInfos(CMfgMcPocketInfo* a, CMfgMcPocketInfo* b);
    int BottomBlendFacesShared(CMfgMcPocketInfo* a, CMfgMcPocketInfo* b);
    int SideFacesShared(CMfgMcPocketInfo* a, CMfgMcPocketInfo* b);
    int EndFacesOnOneSurface(CMfgMcPocketInfo* a, CMfgMcPocketInfo* b);
    // Moves into group, one at a time, the first candidate that can merge with merged (merged
    // taking its faces), until none can. With an index of the candidates only those sharing a
    // bottom-blend or side face are tried: the others cannot merge and trying them asks nothing, so
    // the group is the one the scan of all candidates gathers, with the same questions asked.
    void GatherMergeablePocketInfos(CMfgMcPocketInfo* merged, McPocketInfoList& candidates,
                                    McPocketInfoList& group, McPocketMergeIndex* index = nullptr);
    void CopyPocketInfoFaces(CMfgMcPocketInfo* source, CMfgMcPocketInfo* target);
    void AddPocketInfoFaces(CMfgMcPocketInfo* target, CMfgMcPocketInfo* source);
    void TransferMergedPocketInfo(CMfgMcPocketInfo* merged, CMfgMcPocketInfo* survivor);
    void ClearPocketInfoFaces(CMfgMcPocketInfo* record);
    static void DeletePocketInfos(McPocketInfoList& records);
    int FindWallRing(CMfgMcPocketInfo* record, AQVList<int>& ringFaces, AQVList<int>& ringEdges);
    void RebuildBottomProfileSheet(CMfgMcPocketInfo* record, const AQVList<int>& ringFaces,
                                   const AQVList<int>& ringEdges);
    void SetWallRing(CMfgMcPocketInfo* record, const AQVList<int>& ringEdges, const AQVList<int>& ringFaces);
    void MakeProfileSheet(CMfgMcPocketInfo* record, const AQVList<int>& faces, int& sheetBody,
                          AQVOrderedMap<int, int>& edgeFaceMap);

    // ---- Blend classification and refinement passes ----
    void ClassifyPocketBlends(AQVList<CflFeature*> blends, CMfgMcPocketInfo* record);
    // 1 when the blend face meets a wall support at a fitting edge and reaches a bottom (or SEF)
    // and a top (or SEF) face; otherSupport then receives the first support face left.
    int IsThroughSideBlend(const AQVList<int>& bottomFaces, const AQVList<int>& topFaces, AQVList<int> sef,
                           const AQVList<int>& walls, AQVList<int> supports, int blendFace,
                           int& otherSupport);
    void IsSideBlendByCrossFace(const AQVList<int>& walls, const AQVList<int>& csf, CflFeature* blend,
                                int& flag);
    void ClassifyRemainingBlends(AQVList<int>& bottomFaces, AQVList<int>& otherFaces, AQVList<int>& topFaces,
                                 const AQVList<int>& sideFaces, AQVList<CflFeature*>& otherFeatures,
                                 AQVList<CflFeature*>& bottomFeatures, AQVList<CflFeature*>& topFeatures);
    void AddCornerTopBlends(CMfgMcPocketInfo* record);
    void ReleaseBottomSideBlends(CMfgMcPocketInfo* record);
    void DropUnattachedBlends(CMfgMcPocketInfo* record);
    void RemoveWallsBehindBottomBlends(CMfgMcPocketInfo* record, int& removed);
    // Appends the faces on the boundary of the single region of the ring, CEF and BFF faces.
    void CollectPocketBoundaryFaces(CMfgMcPocketInfo* record, AQVList<int>& faces);
    void AddVirtualSideTopBlends(CMfgMcPocketInfo* record);
    // 1 when the blend across the VSF coedge rises from a SEF face and the face reached across the
    // blends from the coedge is a CEF or BFF face.
    int IsTopBlendOfVirtualSide(QVCoEdge coedge, CflFeature* blend, CMfgMcPocketInfo* record);

    // ---- Profile sheets of filleted floors ----
    void CompleteFeatureProfiles(CMfgMcPocketInfo* record, CMfgFeature* feature);
    // 1 when the bottom profile sheet with sharp corners and its edge-face map were made.
    int BuildSharpFloorSheet(CMfgMcPocketInfo* record);
    void SplitBottomBlendSprings(CMfgMcPocketInfo* record, QVTagList& floorEdges, AQVList<int>& floorSide,
                                 AQVList<int>& wallSide, int& allConvex);
    static int AllCoEdgesStraight(const AQVList<int>& coedges);
    // 1 when outline is not empty afterwards.
    int BuildCornerEdges(const AQVList<int>& wallSide, const AQVList<int>& floorSide, int floorFace,
                         QVTagList& outline, AQVList<int>& cornerLines);
    void ConnectSpringEnds(const QVPosition projectedEnds[2], const QVPosition springEnds[2],
                           QVTagList& outline);
    // The single edge of a new line wire body; 0 with ok 0 when none was made.
    int MakeLineEdge(const QVPosition& start, const QVPosition& end, int& ok);
    static void RemoveCoincidentEdgePairs(QVTagList& edges);
    int MapFloorSheetEdgesToFaces(CMfgMcPocketInfo* record, const AQVList<int>& wallSide,
                                  const AQVList<int>& cornerLines);
    static int FindEdgeWithSameEnds(const AQVList<int>& edges, int edge, int& index);
    int BuildTopSheetByTranslation(CMfgMcPocketInfo* record);
    int MapTopSheetEdgesToFaces(CMfgMcPocketInfo* record);
    int MakeProfileShapes(CMfgMcPocketInfo* record);

    // ---- Record features and slot alternatives ----
    // 1 with a feature, 0 without.
    int CreateRecordFeature(CMfgMcPocketInfo* record, CMfgFeature*& feature);
    void AddSlotAlternatives(CMfgFeature* feature, CMfgMcPocketInfo* record);
    // The situation AddSlotAlternatives finds for the slot (0 when it adds nothing); extra and
    // surfaces receive the wall-like blend faces and the wall surface groups (the caller deletes
    // the groups with QVFaceUtil::DeleteFaceGroups).
    int FindSlotAlternativeState(CMfgMillingFeature* slot, CMfgMcPocketInfo* record, AQVList<int>& extra,
                                 AQVList<AQVList<int>*>& surfaces);
    void AddWallGroupAlternatives(CMfgMillingFeature* slot, int state, CMfgMcPocketInfo* record,
                                  const AQVList<int>& extra, AQVList<AQVList<int>*>& surfaces);
    void AddSideAlternatives(CMfgMillingFeature* slot, int state, CMfgMcPocketInfo* record,
                             const AQVList<int>& extra, AQVList<AQVList<int>*>& surfaces);
    // 1 when the feature is a through slot, not of the corner slot type, whose two or more side
    // faces (the faces it opens onto) lie on one surface: a groove cut across a single face.
    static int IsSlotAcrossOneFace(CMfgFeature* feature);
    void CollectWallLikeBlendFaces(CMfgMillingFeature* slot, CMfgMcPocketInfo* record, AQVList<int>& out);
    void CollectTopWallBlendFaces(CMfgMillingFeature* slot, const AQVList<CflFeature*>& fillets,
                                  AQVList<int>& out);
    void CollectBottomWallBlendFaces(CMfgMillingFeature* slot, const AQVList<CflFeature*>& fillets,
                                     AQVList<int>& out);
    // Empties faces into groups of faces on one surface; a group that splits into pieces is dropped.
    static void GroupWallsBySurface(AQVList<int>& faces, AQVList<AQVList<int>*>& groups);
    int WallsJoinConcave(CMfgMillingFeature* slot);
    void DropLooseSideBlends(CMfgMillingFeature* slot, AQVList<int>& sideBlends);
    int FloorHasIslandLoop(const AQVList<int>& faces);
    int NoPerpendicularFloorEdges(CMfgMillingFeature* slot);
    // The alternative builders of the mapper's second half: each 1 with a new feature, else 0.
    int MakeSubFeatureFromWallGroup(CMfgMillingFeature* slot, CMfgMcPocketInfo* record, AQVList<int> group,
                                    const AQVList<int>& extra, AQVList<CflFeature*>& fillets,
                                    CMfgFeature*& made);
    int MakeSubFeatureFromWallGroups(CMfgMillingFeature* slot, CMfgMcPocketInfo* record,
                                     AQVList<AQVList<int>*>& surfaces, const AQVList<int>& extra,
                                     CMfgFeature*& made);
    int MakeSubFeatureFromPlanarWalls(CMfgMillingFeature* slot, CMfgMcPocketInfo* record,
                                      const AQVList<int>& extra, CMfgFeature*& made);
    int MakeSubFeatureFromSteppedWalls(CMfgMillingFeature* slot, CMfgMcPocketInfo* record,
                                       const AQVList<int>& extra, AQVList<AQVList<int>*>& surfaces,
                                       CMfgFeature*& made);
    int MakeSubFeatureFromWalls(CMfgMillingFeature* slot, CMfgMcPocketInfo* record, const AQVList<int>& extra,
                                AQVList<CflFeature*>& fillets, CMfgFeature*& made);
    // The slot-alternative situation from the face group counts: sides the SSF count, k the
    // number of wall surface groups, m the side groups, n the wall groups; noPerpendicular is
    // asked only for state 4. 0 when no situation fits.
    static int ChooseSlotAlternativeState(int sides, int k, int m, int n, int hasEnds, int concaveSideBlends,
                                          int planarFaces, int noPerpendicular);

    // ---- Feature chain acceptance and local axis filtering ----
    // 0 for a null feature, else 1. Under a local run with a turning axis, every feature of the
    // chain loses the TFFs and BFFs of the run that turn about the axis (DropCoaxialBlendFaces).
    int ApplyLocalAxisToChain(CMfgFeature* feature);
    // 1 accepted, 0 refused; wholeChain 1 tests the chained features too.
    int AcceptFeatureChain(CMfgFeature* feature, int wholeChain);

    // ---- Record axis, depth and profile positions ----
    int SetRecordDepthAndPositions(CMfgMcPocketInfo* record);
    void PromoteContainedVirtualSides(CMfgMcPocketInfo* record);
    // 1 when an outer-loop point of the face lies above the bottom profile position along the axis
    // or farther from it than the maximum depth.
    int FaceLeavesDepthSlab(int face, CMfgMcPocketInfo* record);

    // ---- Milling feature creation ----
    void CreateMillingFeature(CMfgMcPocketInfo* record, CMfgFeature** feature);
    void ChooseFeatureTypeCode(CMfgMcPocketInfo* record, int* code);
    void SetCategoryAndSlotType(CMfgMcPocketInfo* record, int* code, CMfgFeature** feature,
                                CMfgMillingFeature** milling);
    void CopyRecordToFeature(CMfgMcPocketInfo* record, CMfgMillingFeature** milling);
    int HasSupportedBottomFillet(CMfgMcPocketInfo* record);
    int WallsClearOfBlendedEnds(CMfgMcPocketInfo* record);
    int IsClosedBlindSlot(CMfgMcPocketInfo* record);
    int IsEndRegionConcave(CMfgMcPocketInfo* record);
    int GetExtendSlotProfileOption();

    // ---- Operations of the mapper's later stages ----
    int CompleteProfileSheets(CMfgMcPocketInfo* record, int axisClass, int transfer);
    void ReassignWallChamfers(CMfgMcPocketInfo* record);
    void ReclassifyTopFillets(CMfgMcPocketInfo* record);
    int CheckSlotChain(CMfgFeature* feature, CMfgMcPocketInfo* record, CMfgPtrList& chain, int& reject);
    int CheckEndFaceOverhangs(CMfgMcPocketInfo* record, int& reject);
    int CheckBlockedSingleEndFace(CMfgMcPocketInfo* record, int& reject);
    int CheckChainInnerLoops(CMfgPtrList& chain, int& reject);

    // ---- Pocket profile sheets, top sheet and section sheets ----
    int MakeBottomProfileSheet(CMfgMcPocketInfo* record, int axisClass, int keep);
    int IsSingleFlatFloor(CMfgMcPocketInfo* record);
    // The wall section a little above the bottom blends, moved down to the bottom profile level.
    int SectionAboveBottomBlends(CMfgMcPocketInfo* record, QVBody& sheet, AQVOrderedMap<int, int>& map);
    void WalkSideRingFromFirstSsf(CMfgMcPocketInfo* record);
    static int HasNoConcaveEdge(QVFace face);
    int MakeBottomSheetFallback(CMfgMcPocketInfo* record, const AQVList<int>& walls, QVFace face);
    void DropLoneTopSheet(CMfgMcPocketInfo* record);
    // Deletes the record's bottom and then top sheet (a sheet its pocket still owns is left to the
    // pocket) with their shapes, and empties their edge-face maps.
    static void ReleaseProfileSheets(CMfgMcPocketInfo* record);
    // 0 for a blind depression without virtual side faces whose floor faces and bottom sheet both
    // have an area of at most about reference x 1e-6; else 1.
    static int IsBottomSheetSignificant(const CMfgMcPocketInfo* record, double reference);
    // Replaces the bottom sheet by a kernel copy, its edge-face map re-keyed on the copy's edges.
    static int CopyBottomSheet(CMfgMcPocketInfo* record);
    // The shape of the sheet's first face replaces shape (deleted) when one can be made; 1 then.
    static int MakeSheetShape(int sheet, CMfgShape*& shape);
    // The top shape as the bottom shape moved along with the sheet, when the top sheet is the
    // translated copy of the bottom sheet whose shape was just made (`shapedBottom`); 1 then.
    int ShiftBottomShapeToTop(CMfgMcPocketInfo* record, int shapedBottom);
    int MakeTopProfileSheet(CMfgMcPocketInfo* record, int axisClass);
    int HasCrossingSideEdge(CMfgMcPocketInfo* record, const QVUnitVector& direction);
    void MoveProtrudingWallsToVsf(CMfgMcPocketInfo* record);
    // 1 with a one-face sheet in the plane through position square to normal.
    int MakeSectionProfileSheet(CMfgMcPocketInfo* record, const QVPosition& position, const QVUnitVector& normal,
                                int& sheet, AQVOrderedMap<int, int>& map);
    void CollectSectionRecords(CMfgMcPocketInfo* record, const QVPosition& position, const QVUnitVector& normal,
                               AQV_Lin_List& records);
    int CollectRingSectionRecords(CMfgMcPocketInfo* record, const QVPosition& position, const QVUnitVector& normal,
                                  AQV_Lin_List& records);
    // ---- Outline of a through record's wall loop ----
    // The section records of the wall loop copy, passing over the faces at its open ends
    // (CollectOpenEndFaces), which then leave the wall and SSF copies; without such faces the whole
    // loop. Nothing for a null record.
    void BuildThroughOutline(CMfgMcPocketInfo* record, AQVList<int>& walls, AQVList<int>& ssfs,
                             AQV_Lin_List& records);
    // ---- Turning axis of a local run applied to feature chains ----
    // The local process when it carries a turning axis, else null.
    CMfgLocalProcess* GetAxisLocalProcess() const;
    // The feature's BFFs and TFFs less those of the local run's faces that turn about the axis;
    // nothing without a local process.
    void DropCoaxialBlendFaces(CMfgFeature* feature, const QVUnitVector& direction, const QVPosition& point);
    // 1 for a cylinder or cone, sphere, torus or surface of revolution whose axis is the line
    // through the point along the direction (either sense).
    static int IsFaceCoaxial(int face, const QVUnitVector& direction, const QVPosition& point);
    // 1 for a feature with one CEF and no SEF, CSF or VSF whose floor has an inner loop next to a
    // face turning about the axis.
    static int FloorLoopMeetsCoaxialFace(CMfgFeature* feature, const QVUnitVector& direction,
                                         const QVPosition& point);
    // ---- Top sheet of open 3-axis pockets and side fillet bulges of section sheets ----
    // For a 3-axis record of pocket kind 1 without draft type 1 whose walls do not close into a
    // ring: the outline of its floor region and overhanging walls seen along the floor normal,
    // lifted by the maximum depth, with its edges mapped along the axis; 1 with it in sheet (a
    // sheet held there before is deleted) and map.
    int MakeProjectedTopSheet(CMfgMcPocketInfo* record, QVBody& sheet, AQVOrderedMap<int, int>& map);
    // The plane sheet through the point square to the normal that the projected top sheet imprints
    // the outline edges on: the plane cut to the box as CMfgMillingFeatureParameterizer's
    // MakeBoxedPlaneSheet cuts it, or, for a plane oblique to the box with the edges' shadow inside
    // the box, a larger square of the plane whose boundary that imprint does not reach either.
    static QVBody MakeOutlinePlaneAt(const QVPosition& point, const QVUnitVector& normal, const QVBox& box,
                                     const AQVList<int>& edges);
    // Each sheet edge to the first SSF, CSF, VSF or SFF with an edge whose mid point lies straight
    // along the axis from the sheet edge's mid point (a zero offset does not count), else 0.
    void MapSheetEdgesAlongAxis(CMfgMcPocketInfo* record, int sheet, AQVOrderedMap<int, int>& map);
    // Gives the section record of each side fillet face a point on the fillet's bulge (an inner
    // point of the face in the section plane) when its foot lies strictly between the starts of
    // the record's two edges; records without both edges are left alone.
    void PlaceSideFilletMidPoints(CMfgMcPocketInfo* record, AQV_Lin_List& records, const QVPosition& position,
                                  const QVUnitVector& normal);
    // For a non-planar face: the face of a plane through the record's top reference point square to
    // its axis, cut to the box of the face's body, as a new sheet in body (the caller's); nothing
    // for a planar face, a null face or a null axis.
    static void MakeTopPlaneFace(const CMfgMcPocketInfo* record, int face, int& body);
    // ---- Through-pocket profile sheets from wall sections ----
    // Both sheets of an undrafted through pocket from its wall sections at the deep end; 1 when made.
    int MakeThroughProfileSheets(CMfgMcPocketInfo* record);
    // far and near: the ends of the faces' extent along d on the line through origin: the widest
    // span of one face by the kernel's face extremes, else (no span, or a face the query fails on)
    // by its coedges' extremes, else by samples of the faces' edges.
    void FindAxialExtent(const QVPosition& origin, const QVUnitVector& d, const AQVList<int>& faces, QVPosition& far,
                         QVPosition& near);
    // The extent of the one face whose extreme points lie farthest apart along d; 0 when none has one.
    int FindFaceExtent(const QVPosition& origin, const QVUnitVector& d, const AQVList<int>& faces, QVPosition& far,
                       QVPosition& near);
    int SampleAxialExtent(const QVPosition& origin, const QVUnitVector& d, const AQVList<int>& edges, QVPosition& far,
                          QVPosition& near);
    int MakeSectionSheet(const QVPosition& origin, const QVUnitVector& d, const AQVList<int>& faces, QVBody& sheet);
    // A new segment (never null): a line for a plane, an arc for a cylinder or cone, else empty.
    QVProfileSegment* MakeFaceSectionSegment(const AQVList<int>& faces, const QVUnitVector& d, const QVPosition& origin,
                                             int face);
    // For a cylinder or cone face (surface kind 1): s's start, end and mid become those of the arc
    // joined from the arc pieces of the face's outer loop, walked from its start coedge and
    // projected onto the plane through origin square to d; for any other face s keeps its values.
    static void MakeArcSectionSegment(const AQVList<int>& faces, const QVUnitVector& d, const QVPosition& origin,
                                      int face, QVProfileSegment* s);
    // Replaces the list by the closed chain, starting at a segment with a free end (a closing line
    // joins the two free ends), or empties it when the segments give no such chain. The segments
    // stay the caller's; the closing line is new.
    static void ChainSectionSegments(AQVList<QVProfileSegment*>& segments);
    QVBody MakeSheetFromSegments(const AQVList<QVProfileSegment*>& segments, const QVUnitVector& d);
    static int CircleThroughThreePoints(const QVPosition& s, const QVPosition& m, const QVPosition& e,
                                        QVPosition& centre, QVUnitVector& axis, double& radius);

    // ---- Pocket wall ordering ----
    // The side face ring and side edge ring walked from the topology; 1 with at least two walls.
    int OrderPocketWalls(CMfgMcPocketInfo* record);
    void WalkWallsAroundFloor(CMfgMcPocketInfo* record, AQVList<int>& walls);
    void FillWallGaps(CMfgMcPocketInfo* record, AQVList<int>& walls);
    void WalkThroughWalls(CMfgMcPocketInfo* record, AQVList<int>& walls);
    // The SSF face that closes a through ring (the second one, or with more the one owning the wall
    // edge closest to the axis); 1 when one was chosen.
    int PickClosingSideFace(CMfgMcPocketInfo* record, const AQVList<int>& ssfs, int& closing);
    void WalkWallsFromFarSide(CMfgMcPocketInfo* record, AQVList<int>& walls);
    int PickFarSideFace(CMfgMcPocketInfo* record, const AQVList<int>& ssfs, int& far);
    void CollectAxialSideCoEdges(CMfgMcPocketInfo* record, const AQVList<int>& ssfs, QVTagList& coedges);
    // The face of the coedge whose mid point lies farthest from the planar face's inner point along
    // the direction to the first coedge's mid point; the first coedge's face when none lies farther.
    static int FarthestCoEdgeFace(int face, const QVTagList& coedges, int& chosen);
    void WalkWallsAlongEndFace(CMfgMcPocketInfo* record, AQVList<int>& walls);
    void WalkEndLoopFromSide(CMfgMcPocketInfo* record, AQVList<CflFeature*>& endBlends, AQVList<int>& walls);
    void WalkEndLoop(CMfgMcPocketInfo* record, AQVList<CflFeature*>& endBlends, AQVList<int>& walls);
    static void FaceBehindBlend(AQVList<CflFeature*>& blends, int from, int& face);

    // ---- Open ends of through pockets ----
    void ExtendOpenEnds(CMfgFeature* oldFeature, CMfgMcPocketInfo* record);
    void RevisitSideEnd(CMfgMcPocketInfo* record);
    void ExtendOpenEnd(CMfgFeature* oldFeature, CMfgMcPocketInfo* record, int& promoted);
    void AddFaceBeyondEnd(CMfgFeature* oldFeature, CMfgMcPocketInfo* record, const QVCoEdge& coedge, int endIndex,
                          int& promoted);
    // 1 when the face beyond the end wall was taken as an end cap, or joined with its blend.
    int AddFaceBeyondSide(CMfgMcPocketInfo* record, const QVCoEdge& coedge, int endIndex);
    // The face joins the SSF list, the blend face the SFF list and the blend the side fillets; the
    // ring reads wall, blend face, face outward from the end.
    void AddThroughBlend(CMfgMcPocketInfo* record, int blendFace, int face, CflFeature* blend, int endIndex);
    int TakeEndCapFace(CMfgMcPocketInfo* record, int face, int endIndex);
    int TakePerpendicularEnds(CMfgMcPocketInfo* record, int face, int endIndex);
    int FaceAcrossBlend(int blendFace, int wall, int& beyond, CflFeature*& blend);
    int IsAxisCompatibleFace(int face, CMfgMcPocketInfo* record);
    int PromoteSideFace(CMfgMcPocketInfo* record, int face, int wall);
    int ParallelToCsf(CMfgMcPocketInfo* record, int face);
    // ---- Wall chamfer reassignment (ReassignWallChamfers) ----
    // The angle (0 to pi) between the record's axis and the face's direction (a plane's normal; the
    // axis of a cylinder, cone or torus); it stays 0 for a face of another kind. 0 for a null
    // record, else 1.
    int GetFaceAxisAngle(int face, CMfgMcPocketInfo* record, double& angle);
    // The first top blend of the record, in list order, with geometry of sense 2 whose first blend
    // face is the face; 1 with it, else 0.
    int FindTopChamferOfFace(int face, CMfgMcPocketInfo* record, CflFeature*& feature);
    // Moves the face from the CSFs and TFFs to the SFFs and its blend from the top to the side
    // blends; the single SSF of a record whose first CEF has two or more convex outer edges takes
    // the blend's support faces that are no CSFs (also into the wall ring).
    void MoveChamferToSide(int face, CMfgMcPocketInfo* record);

    // ---- Top fillet reclassification (ReclassifyTopFillets) ----
    // 1 when the top blend runs between two walls (CSFs, VSFs, SSFs less the given SEFs, and the
    // SFFs) and some CEF lies beyond the faces around its blend face; it then moves to the sides.
    int ReclassifyTopFilletAsSide(CflFeature* feature, const AQVList<int>& sefs, CMfgMcPocketInfo* record);
    void MoveTopFilletToSide(CflFeature* feature, CMfgMcPocketInfo* record);
    int ReclassifyTopFilletAsBottom(CflFeature* feature, CMfgMcPocketInfo* record);
    // 1 when the blend face meets exactly two BFFs at a turn that is not smooth, next to a CEF
    // (else a CSF) at an end of the two meeting edges.
    int TopFilletBelongsToBottom(CflFeature* feature, CMfgMcPocketInfo* record);
    void MoveTopFilletToBottom(CflFeature* feature, CMfgMcPocketInfo* record);
    // The BFFs across the blend face's outer loops and the co-edges that meet them (each once);
    // 1 when any was found.
    int CollectBlendNeighboursInBffs(CflFeature* feature, CMfgMcPocketInfo* record, AQVList<int>& faces,
                                     AQVList<int>& coedges);
    static void SplitCoEdgesByAdjacentFace(AQVList<int> coedges, int first, int second, AQVList<int>& a,
                                           AQVList<int>& b);
    // The first co-edge of a whose loop neighbour (the one before, then the one after) is in b.
    static void FindAdjacentCoEdgePair(const AQVList<int>& a, const AQVList<int>& b, int& first, int& second);
    // 1 when the tangents where the two loop neighbours meet are parallel or under 6 degrees apart.
    static int CoEdgesTangentContinuous(int a, int b);

    // ---- Profile sheet shapes ----
    // The record's axis class := the feature's for 0 to 3, else 4.
    static void StoreAxisClass(CMfgMcPocketInfo* record, int axisClass);
    // The profile phase's first step: the bottom sheet is let go when it does not fit (null, or an
    // edge count that differs from its edge-face map), unless the record is tied to its top faces,
    // or the phase keeps it for a mapped feature of a kind-7 pocket or of an extended slot profile
    // or a flagged floor; a merged record and a record of the second recognizer mark keep it. A
    // sheet let go that is not the pocket's own is deleted, since nobody else holds it.
    void ReleaseUnfitBottomSheet(CMfgMcPocketInfo* record, int keep);
    // The shape of the first face of the bottom (top) sheet into the record, with the sheet as
    // body; the shape stays as it was when none is made.
    // 1 when a new shape was made for the sheet.
    int MakeBottomShape(CMfgMcPocketInfo* record, int& body);
    int MakeTopShape(CMfgMcPocketInfo* record, int& body);

    // ---- Chamfer/fillet clean-up before feature creation ----
    // A blind pocket's top fillets of sense 2 whose blend face reaches a CEF or a plane across the
    // axis (before any TFF) among its neighbours off its supports leave the top blends and TFFs.
    void DropTopFilletsAtCefs(CMfgMcPocketInfo* record);
    // Walks the candidates: 0 at a TFF; 1 at a CEF or a plane whose normal lies along the axis,
    // with the blend face added to marked.
    int TopFilletReachesCefOrAxisFace(CMfgMcPocketInfo* record, int blendFace, const AQVList<int>& candidates,
                                      AQVList<int>& marked);

    // ---- Face and edge tests of the mapping phases ----
    // The concave outer-loop co-edges of the faces (each once), leaving out those whose face across
    // is a marked chamfer/fillet face of cflFaces.
    static void CollectConcaveEdgesOfFaces(const AQVList<int>& faces, const AQVList<int>& cflFaces,
                                           AQVList<int>& out);
    // The candidates met across a concave outer-loop co-edge of one of the faces (each once).
    static void CollectConcaveNeighboursInList(const AQVList<int>& faces, const AQVList<int>& candidates,
                                               AQVList<int>& out);
    // Removes the edges whose first co-edge's face, or the face across it, is one of the faces.
    static void RemoveEdgesAtFaces(const AQVList<int>& faces, AQVList<int>& edges);
    // 1 when the tangent at the middle of some edge's first co-edge is square to the face's normal.
    static int AnyEdgePerpendicularToFace(int face, const AQVList<int>& edges);
    // 1 when the face is not planar, or a planar face of the list is parallel to it (either sense).
    static int FaceNonPlanarOrParallelInList(int face, const AQVList<int>& faces);
    // 1 when another planar face of the list faces the opposite way to the planar face.
    static int FaceHasOpposedPlanarFace(int face, const AQVList<int>& faces);
    // 1 when the planar face meets a VSF (or second VSF) of the record at a concave (code 1) edge.
    static int FaceHasConcaveEdgeToVsf(int face, const CMfgMcPocketInfo* record);
    // The faces around the planar SEFs that do not face along the axis, less the wall ring, BFFs and
    // TFFs (each once).
    static void CollectSefSideNeighbours(const CMfgMcPocketInfo* record, AQVList<int>& out);
    // 1 when the surface of p meets the surface of q moved by v; nothing made for the test is left.
    static int TranslatedFaceMeetsFace(int p, int q, const QVVector& v);

    // ---- Created feature acceptance ----
    // The four tests in their order (slot chain, end-face overhangs, blocked single end face,
    // inner loops of the chain's walls); 1 when the created feature is to be deleted.
    int DropCreatedFeature(CMfgFeature* feature, CMfgMcPocketInfo* record);
    // Sets overhang to 1 when an edge opposite the co-edge's partner on the face across it runs
    // above the co-edge's edge, on a face parallel to the co-edge's planar face, and projects onto
    // that edge; never sets it to 0.
    static void IsOverhangingOppositeEdge(int coedge, int& overhang);
    // Appends each island that brings a CSF face not yet in takenCsfs, whose CSF faces it adds.
    static void SelectIslandsWithNewCsfs(const CMfgPtrList& islands, AQVList<int>& takenCsfs, CMfgPtrList& out);
    // The islands of a replaced feature that bring CSF faces of their own are kept: they leave the
    // feature (which would delete them with itself) and go to the end of the result list.
    void ReattachIslands(CMfgFeature* replaced, AQVList<int>& takenCsfs, CMfgPtrList& features);

    // ---- Record adjustments before feature creation ----
    // For a protrusion whose first FaceIds6 face is planar: 1 in m_tiedTopFaces when the greatest
    // height of its planar FaceIds5 faces above that face is reached by more than one of them.
    static void MarkTiedTopFaces(CMfgMcPocketInfo* record);
    // A kind-2 pocket without SSFs drops the side fillets (and their blend faces from the SFFs)
    // none of whose spring edges is a ring edge; a fillet without spring edges on a side stays.
    static void PruneDetachedSideFillets(CMfgMcPocketInfo* record);

    // ---- Chamfer/fillet kind-decision tests ----
    // The blend feature of the face's chamfer/fillet mark with its side-1 and side-2 faces
    // appended; 0 when the face carries no marked feature with data.
    static int GetCflSideFacesOfFace(int face, AQVList<int>& side1, AQVList<int>& side2, CflFeature*& feature);
    // 0 when both supports are of kind 1 or 4, or a side-1 spring co-edge has a side-2 one next
    // to it in its loop; else 1.
    static int CflSpringEdgesSeparate(CflFeature* feature);
    // 1 when a spring co-edge of the all-convex side (side 1 first) has its mid point in the plane
    // of the face.
    static int CflSpringEdgeOnFacePlane(CflFeature* feature, int face);
    // 1 when the record has one SEF and a CSF whose first face meets that SEF, directly or across
    // blends, at an inner loop of the SEF.
    static int SingleSefBlendsIntoCsfInnerLoop(CMfgMcPocketInfo* record);

    // ---- Feature fillet lists, profile shapes and feature chains ----
    // The first blend face of every chamfer/fillet with data (each once).
    static void CollectCflBlendFaces(const AQVList<CflFeature*>& fillets, AQVList<int>& out);
    // What a feature of end type 6 gets beyond its record's copy: its two closed blend lists as
    // fillet features and blend faces; its two end faces among the CSFs, taper (loop value) and
    // machining type (loop mode); for a 2.5D one the two undercut widths, the height and, when
    // both widths were measured, the profile sketch, else (and for a multi-axis one) no shown axis
    // and no taper; then sub type 1.
    static void MapClosedPocketFilletLists(CMfgMcPocketInfo* record, CMfgFeature*& feature);
    // 1 when both are milling features of end type 3.
    static int BothThroughFeatures(CMfgFeature* a, CMfgFeature* b);
    // Moves each feature of the first chain whose direction the second chain lacks (opposite
    // directions count as one for two through features) behind the second chain's tail; first
    // becomes the head of what is left of its chain.
    static void AppendFeaturesOfNewDirection(CMfgFeature*& first, CMfgFeature*& second);
    // Both features of every pair of different features with parallel directions (each once).
    static void CollectParallelDirectionFeatures(const CMfgPtrList& features, CMfgPtrList& out);
    // 1 when the record's pocket has a child pocket of kind 4.
    static int PocketHasBossChild(CMfgMcPocketInfo* record);

    // ---- Profile depth and reference-point tests ----
    // 1 when the position is the record's top reference point (each coordinate within QV_RESABS).
    static int PositionEqualsTopCentroid(const QVPosition& position, const CMfgMcPocketInfo* record);
    // 1 when the record's two reference points coincide within QV_RESABS.
    static int ProfileCentroidsCoincide(const CMfgMcPocketInfo* record);
    // Joins the arc (start, end, mid) to the segment points p (start), q (end), r (mid) at the end
    // it shares with them: r becomes the arc's mid when the segment's angle at r is acute, and the
    // shared end moves to the arc's other end when that lies farther from the segment's other end.
    static void MergeArcIntoSegmentPoints(const QVPosition arc[3], QVPosition& p, QVPosition& q, QVPosition& r);

    // ---- Profile build stops and profile measures ----
    // 1 for a three- or multi-axis record without draft type 1 whose planar first CEF and first
    // SEF are not parallel when a planar face meeting a CSF at a concave edge borders the SEF and
    // faces against the CEF (normals' dot product below -QV_RESABS).
    static int CsfNeighbourOpposesCef(const CMfgMcPocketInfo* record);
    // The widest span of the faces along the axis, measured on the line through the position
    // along it; upper is the span's end in the axis' sense from the position. 1 when found; 0 for
    // a null axis. A face whose extremes the kernel cannot give ends the walk with the span so far;
    // failed (when given) then becomes 1.
    static int FindWidestExtent(const QVPosition& position, const QVVector& axis, const AQVList<int>& faces,
                                QVPosition& upper, QVPosition& lower, int* failed = nullptr);
    // The coedge after the first line of the face's outer loop that an arc follows (after a
    // one-coedge loop's coedge towards the list's first bordering face when the face has more
    // than one outer loop); count becomes the loop's coedge count. Null for an empty list or face.
    static QVCoEdge FindFirstArcAfterLine(const AQVList<int>& faces, int face, int& count);

    // ---- Floor-sheet builder pieces ----
    // Maps each sheet edge to the face of the list nearest its mid point when that face lies at the
    // distance (within 1e-8), else to 0; nothing for a null sheet or an empty list.
    static void MapSheetEdgesToFacesAtDistance(int sheet, const AQVList<int>& faces, double distance,
                                               AQVOrderedMap<int, int>& map);
    // For a record without edge ring: when the list's first face is not planar, drops the later
    // non-planar faces on its surface; 1 when any was dropped.
    static int DropFacesOnSurfaceOfFirst(const CMfgMcPocketInfo* record, AQVList<int>& faces);
    // The planar walls that meet the first floor face at a concave edge and lean along its normal
    // (normals' dot product above 1e-8); 1 when any.
    static int CollectConcaveWallsAlongFloorNormal(const AQVList<int>& floors, const AQVList<int>& walls,
                                                   AQVList<int>& out);
    // The floor of a pocket with drafted walls: the leaning walls in faces and, unless they all meet
    // the floor at the pocket's depth, the floor's body and normal; 1 when found.
    static int FindFloorBodyAndNormal(const CMfgMcPocketInfo* record, const AQVList<int>& walls, AQVList<int>& faces,
                                      int& body, QVVector& normal);
    // Moves the body by the record's maximum depth along the direction.
    static void TranslateBodyByDepth(const CMfgMcPocketInfo* record, const QVVector& direction, int body);
    // The edges of the first boundary loop of the region the faces form (outer loops only); 1 when any.
    static int CollectRegionOuterEdges(const AQVList<int>& faces, AQVList<int>& out);

    // ---- Through sub-feature walls ----
    // Adds the planar face to the SSFs and the wall ring (at the ring's front for position 0, else
    // at its end; a face the ring holds already keeps its place) when it stands square to the first
    // SSF, and the parent has no VSFs. The open-end pass takes its square side faces through it.
    static void AddPerpendicularSideFace(CMfgFeature* parent, CMfgMcPocketInfo* record, int face, int position);
    // For a through record with two planar CSFs and three or more SSFs (the parent without VSFs):
    // the SSF opposite the CSFs' straight concave edges along the axis becomes the only SSF when
    // another opposite face is found too, and the side fillets are rebuilt.
    static void NarrowThroughWalls(CMfgFeature* parent, CMfgMcPocketInfo* record);
    // 1 for fewer than two faces, or when a co-edge next to the joint of the first two (on either
    // side) is concave.
    static int HasConcaveNeighbourAtCsfJoint(const AQVList<int>& csfs);
    // The face across the CSF from its straight concave edges along the axis: found and inSsf
    // when it is an SSF, elsewhere when not; the flags are only ever set.
    static void FindThroughEndFace(CMfgMcPocketInfo* record, int csf, int& found, int& inSsf, int& elsewhere);
    // A chamfer/fillet face becomes its support face on the side away from the reference face;
    // 0 when the reference is on neither side. A face without one is taken as it is.
    static int ResolveAcrossBlend(int& face, int reference);
    // Keeps the side fillets with a support face among the CSFs and SSFs on both sides; the SFFs
    // become their blend faces.
    static void RebuildSideFillets(CMfgMcPocketInfo* record);

    // ---- Slot sub-features from wall groups ----
    // The record's side fillets of sense 1 (each once), up to the first entry without geometry.
    static void CollectNegativeSideFillets(const CMfgMcPocketInfo* record, AQVList<CflFeature*>& out);
    // The boundary co-edges of a face group: one face's outer loop, or the boundary of a group
    // that forms one connected region (nothing for a group in pieces); 0 for an empty group.
    static int CollectGroupBoundary(const AQVList<int>& group, AQVList<int>& coedges);
    // The record's top, bottom, side and other blends, and its TFF, BFF, SFF and spare faces.
    static void CollectParentFilletData(const CMfgMcPocketInfo* record, AQVList<CflFeature*>& fillets,
                                        AQVList<int>& faces);
    // a (holding the parent's CSFs) takes the extra wall faces and the VSFs; b takes a and the SFFs.
    static void CollectWallFaceSets(CMfgMillingFeature* parent, const AQVList<int>& extra, AQVList<int>& a,
                                    AQVList<int>& b);
    // The faces across the boundary of the record's CEFs (beyond a blend, its support away from the
    // CEFs) become its CSFs (concave, for body sense 1) or SSFs and its wall ring; the blends met
    // are appended to fillets. Nothing for an empty boundary or CEF list.
    void ClassifyWallsAcrossBoundary(CMfgMcPocketInfo* record, const AQVList<int>& coedges,
                                     AQVList<CflFeature*>& fillets);
    // The SSFs that share an edge with every wall face.
    static void CollectFacesTouchingAll(const AQVList<int>& ssfs, const AQVList<int>& walls,
                                        AQVList<int>& out);
    // The common tail of the wall-group builders: boundary faces, SEFs (kept as preset with
    // keepEnds), the profiler mark and the sub-feature.
    int FinishSubFeature(CMfgMillingFeature* parent, CMfgMcPocketInfo* parentRecord, CMfgMcPocketInfo* record,
                         const AQVList<int>& group, const AQVList<int>& walls, AQVList<CflFeature*>& fillets,
                         const AQVList<int>& extra, int keepEnds, CMfgFeature*& made);

    // ---- Slot sub-features from wall steps ----
    // The second sub-feature of a slot whose SSFs border its walls: the SSFs next to the walls
    // (directly or across a blend face), or the face opposed to them, become the ends of a
    // through record whose walls are the slot's walls and floor; 1 with it created in made.
    int MakeSubFeatureFromSideStep(CMfgMillingFeature* slot, CMfgMcPocketInfo* record, const AQVList<int>& extra,
                                   AQVList<CflFeature*>& fillets, CMfgFeature*& made);
    // The unit direction of the edge that the first face shares with the first face across its
    // loops that is in the list; 0 when none.
    static int GetFirstSharedEdgeDirection(const AQVList<int>& faces, QVVector& direction);
    // With v the shared-edge direction of the walls and the parent's BFFs: 1 when the planar face
    // lies along v, or face becomes the first planar side face along v; else 0.
    static int PickSsfFaceAlongEdge(CMfgMillingFeature* parent, const AQVList<int>& walls, const AQVList<int>& sides,
                                    int& face);
    // Adds the planar faces around the walls that are parallel to the chosen side face; 1 when any.
    static int FindParallelStepFaces(const AQVList<int>& walls, const AQVList<int>& sides, AQVList<int>& steps,
                                     CMfgMillingFeature* parent);
    // The first planar face of the list facing the planar face from in front of it; 1 with it.
    static int FindFacingFace(int face, const AQVList<int>& faces, int& facing);
    // The first face of the list parallel to the first face of from, in front of it, that a face of
    // the list faces; 1 with it in found and the facing face added to facing.
    static int FindOpposedParallelFace(const AQVList<int>& from, const AQVList<int>& faces, int& found,
                                       AQVList<int>& facing);
    // The step becomes the face opposed to its first face among the SSFs, and rest the SEFs and
    // SSFs less the step; 0 with nothing changed when there is none.
    static int ReplaceStepByOpposedFace(AQVList<int>& steps, AQVList<int>& rest, const AQVList<int>& ssfs,
                                        const AQVList<int>& sefs, AQVList<int>& facing);
    // A one-face step takes the first face in front of the facing face and parallel to it, else the
    // facing face itself (each then leaves rest).
    static void ExtendStepByParallelFace(AQVList<int>& steps, AQVList<int>& rest, const AQVList<int>& faces,
                                         const AQVList<int>& facing);
    // A one-face step takes the faces of rest parallel to it (either sense).
    static void AddParallelNeighbours(AQVList<int>& steps, AQVList<int>& rest);
    // Drops the cylindrical or conical SSFs along the first concave SSF/CSF edge that meet an SEF
    // at a concave edge.
    static void DropCoaxialConcaveSsfFaces(CMfgMcPocketInfo* record);
    // Planar faces split by the sense of their normal against the first one's, leaving out faces
    // with an edge of the list square to them; 1 when both sides hold faces.
    static int SplitByNormalSense(const AQVList<int>& faces, const AQVList<int>& edges, AQVList<int>& same,
                                  AQVList<int>& opposite);
    // The parallel face farthest in front of the list's first planar face (that face when none is);
    // 0 with farthest 0 when the list has no planar face.
    static int FindFarthestParallelFace(const AQVList<int>& faces, int& farthest);
    // The edges between consecutive faces of the walk from the first face over the list.
    static void CollectJointEdges(const AQVList<int>& faces, AQVList<int>& edges);
    // 1 when a concave outer edge of the faces, not at one of the end faces, is no joint edge.
    static int HasConcaveEdgesOutsideJoints(const AQVList<int>& faces, const AQVList<int>& joints,
                                            const AQVList<int>& ends);

private:
    // The common road of the four entries.
    int RunEntry(McPocketMappingEntry entry, AQVList<int>* faces, int* workBody, CMfgPtrList& features,
                 int* outBody, CMfgMappingContext* context, const CMfgRecognitionOptions* given, int stepA,
                 int stepB);
    // Deletes the records of the record map and empties both maps.
    void ReleaseRecordMap();

    CMfgPtrList mappedFeatures;
    int filletedPocketMode = 0;
    int lastBodyTag = 0;
    // The part body's box for the section sheets of one run: the body stays as it is while the
    // run's sections are made (each a sheet of its own), and its box is costly on B-surfaces.
    int sectionBoxBody = 0;
    QVBox sectionBox;
    // The box of a body of the run, found once while the run lasts.
    QVBox RunBodyBox(int body);
    // The top sheet the last top-sheet build made as a translated copy of the bottom sheet
    // (`source`) by `shift`; sheet 0 when it made none. An outline shape moves with its sheet.
    struct TranslatedTopSheet {
        int sheet = 0;
        int source = 0;
        QVVector shift;
    } translatedTop;
    CMfgMappingContext* mappingContext = nullptr;
    AQVOrderedMap<CMfgFeature*, CMfgMcPocketInfo*> recordMap;
    AQVOrderedMap<CMfgFeature*, CMfgFeature*> replacementMap;
    int slotAlternativesSwitch = 1;
    int stepPassSwitch = 1;
    int sheetReviewSwitch = 0;
    AQVOrderedMap<int, void*> usedSegmentMap;
    AQVOrderedMap<int, void*> segmentMap;
    McPocketRecognitionSettings runSettings;
};
