// The feature grouper: finds how mapped machining features interact and records it as parent,
// child, island and member (interacting) links between them, from the faces they share.
//
// A grouper is a short-lived stack object. Registration notes on every face of the listed features
// which features own it and with which relation code (1 for a hole's main faces and a milling
// feature's walls, 2 for floors, inner hole faces, chain members and generic milling faces); the
// relation rules then read those entries face by face. The entries are kept by the grouper, per
// face tag, only for the length of the run that made them.
//
// Relation codes on parent links: 1 or 2 from the shared face's code in the parent, 2 for island
// rules, 0 for patterns and adopted islands. Links are always set and removed in pairs (the child's
// parent link with the parent's child link; members both ways).
//
// The grouper creates no features. It reports "Feature Interaction Finding Starts" (progress event
// 18), one event 19 per related feature and "Feature Interaction Finding Ends" (20) through the
// application's progress callback; a stop answer to 18 ends the run before any pass.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"

class CMfgFeature;
class CMfgGroupingMapper;
class CMfgTurnFeatureSource;
class TqvRegionInfo;
class CMfgRecognitionOptions;
class QVPosition;
class QVProfileSegment;
class QVVector;
class QVUnitVector;

class CMfgFeatureGrouper {
public:
    // The options are not owned; null when the caller has none.
    explicit CMfgFeatureGrouper(CMfgRecognitionOptions* options = nullptr);
    CMfgFeatureGrouper(const CMfgFeatureGrouper&) = delete;
    CMfgFeatureGrouper& operator=(const CMfgFeatureGrouper&) = delete;
    ~CMfgFeatureGrouper();

    // The full interaction finding: registration, relation rules, mutual-parent clean-up, island
    // nesting, member-hole detachment, opposed islands. An empty list does nothing. Features held
    // by others afterwards (adopted bosses, constituents) leave the list; none is deleted.
    void Run(CMfgPtrList& features);
    // Relation finding for features added to an existing list: appends the subset's features that
    // the list lacks and relates them; no progress events. The number of faces registered.
    int RunOnSubset(CMfgPtrList& subset, CMfgPtrList& features);

    // The island checks of the processes (island-check mode on while they run).
    void CheckIslandParents(CMfgPtrList& features);
    void CheckIslandParentsMergingProfiles(CMfgPtrList& features);

    // Removes every link of the feature: out of its parents' child and island lists, its children's
    // and islands' parent lists and its members' member lists, and its own lists emptied.
    void DetachFeature(CMfgFeature* feature);
    // Moves (keepSource 0) or copies (keepSource 1) the parent, child, member and, with withIslands
    // 1, island links of from onto to; without a target the links of from are only removed.
    void TransferRelations(CMfgFeature* from, CMfgFeature* to, int keepSource, int withIslands);
    // Detaches the member hole segments of every hole chain of the list.
    void DetachMemberHoles(CMfgPtrList& features);

    // Island adoption of the processes' island step: 1 when S became an island of the pocket, slot
    // or boss P (S gets P as parent with code 0; the features chained behind S are dropped).
    int AdoptIsland(CMfgFeature* P, CMfgFeature* S);
    // Folds the island S's walls, fillets and outline into P when P's walls hold all of S's walls;
    // P is left open when no wall of its own remains.
    void MergeIslandFaces(CMfgFeature* P, CMfgFeature* S);

    // The first grouping step after the mappers: pockets and slots take in the unclaimed faces next
    // to theirs on the same surfaces (each face by one feature only), then the top and bottom
    // profiles of pockets, slots and bosses are refreshed.
    void CompleteMillingFaceSets(CMfgPtrList& features);
    // C-axis pocket regrouping on the body (a tag); nothing when flag is 0.
    void RegroupCAxisPockets(int body, CMfgPtrList& features, int flag);
    // Stepped pocket re-mapping on the body (a tag) with the process's options.
    void RemapSteppedPockets(int body, CMfgPtrList& features, const CMfgRecognitionOptions& options);
    // Slot profile extension over blended convex edges; the number of items of the list.
    int ExtendSlotProfiles(CMfgPtrList& features);

    // Passes of the run, public for the callers that need one of them alone.
    void RegisterFeatureFaces(CMfgPtrList& features);
    void SetFaceRelations(CMfgPtrList& features);
    void MakeBossIslands(CMfgPtrList& features, CMfgPtrList& adopted);
    void CollectConstituents(CMfgPtrList& features, CMfgPtrList& constituents);
    int IsIslandOfPocketFamily(CMfgFeature* boss);
    int IsNotBelow(CMfgFeature* F, CMfgFeature* E);
    void ResolveMutualParents(CMfgPtrList& features);
    void NestIslandParents(CMfgPtrList& features);
    void LinkOpposedIslands(CMfgPtrList& features);
    // 1 and the list when the feature has end ancestors (parents of code 2, or 1 or 2 in
    // island-check mode, walked breadth-first over holes, pockets and slots).
    int CollectEndAncestors(CMfgFeature* F, CMfgPtrList& ancestors);
    // 1 and the list when a depression of the pocket family has depression ancestors of the family.
    int CollectDepressionAncestors(CMfgFeature* F, CMfgPtrList& ancestors);
    // Gives the island to those end ancestors of the pocket that it stands inside and below.
    void AdoptAncestorsForIsland(CMfgFeature* island, CMfgFeature* pocket);
    // The top point of an island and the base point and direction of an ancestor; the outputs
    // stay as given when they cannot be found.
    void GetTopReferencePoint(CMfgFeature* F, QVPosition& position);
    void GetBaseReferencePoint(CMfgFeature* F, QVPosition& position, QVUnitVector& direction);
    // The islands of the feature whose floor is one of the island's floors lose the feature.
    void ReleaseSharedFloorIslands(CMfgFeature* island, CMfgFeature* feature);
    // Islands below the islands' pockets, pointing against them and deeper than the pocket.
    void CollectOpposedIslands(CMfgFeature* F, const CMfgPtrList& islands, CMfgPtrList& out);
    void SelectOpposedDeeperIslands(CMfgFeature* K, const CMfgPtrList& islands, CMfgPtrList& out);
    // The island-parent pass of the island checks and its tests.
    void CheckIslandParentsPass(CMfgPtrList& features);
    void AdoptIslandAncestors(CMfgFeature* island, CMfgFeature* pocket);
    void AdoptFreeBosses(CMfgPtrList& features);
    int HasBlindChainMemberContaining(CMfgFeature* A, CMfgFeature* island);
    int IsIslandInsideBlindFeature(CMfgFeature* X, CMfgFeature* island);
    // 1 when an inner point of face P lies above the plane of face Q (along its normal) by 1e-8.
    int IsAboveFacePlane(int P, int Q);
    // The distance of J's floor from F's floor plane, or J's depth when F is the deeper one or
    // either has no floor.
    double GetFloorOffset(CMfgFeature* F, CMfgFeature* J);

    // Profile face re-mapping: the faces carrying each edge of a planar sheet (edge tag to face
    // tag; the first face of the list in order wins), the mapped faces whose edge lies on an edge
    // of a new sheet, the carry-over of two features' face lists onto a new bottom sheet of X (0
    // when either has no bottom sheet), and the installation of a new bottom sheet with a copy of
    // it lifted into the old top plane (1 when both were replaced).
    void MapSheetEdgesToFaces(int sheet, const AQVList<int>& faces, AQVOrderedMap<int, int>& map);
    void CollectMappedFaces(int sheet, AQVList<int>& faces, const AQVOrderedMap<int, int>& map);
    int RemapProfileFaces(CMfgFeature* X, CMfgFeature* Y, int sheet, int useSsf);
    int ReplaceProfiles(CMfgFeature* X, int sheet);

    // Stacked slot merging of the island check with profile merging.
    void MergeStackedSlots(CMfgPtrList& features);
    void CollectStackedSlots(CMfgFeature* F, CMfgPtrList& visited);
    int HaveAlignedBlindMembers(CMfgFeature* F, CMfgFeature* K);
    void MergeSlotPair(CMfgFeature* F, CMfgFeature* K);
    int MergeSlotProfiles(CMfgFeature* X, CMfgFeature* Y);
    int CanStackSlots(CMfgFeature* X, CMfgFeature* Y);

    // The outline of the island S united into its pocket P's bottom profile.
    int MergeProfileWithIsland(CMfgFeature* P, CMfgFeature* S);
    int CanMergeIslandProfile(CMfgFeature* P, CMfgFeature* S);

    // C-axis regrouping: the replacement of one pocket (1 and R when found), the pockets that
    // qualify (no children or islands, walls in planes through the floor's axis), and the face
    // comparisons of a pocket with a mapped feature.
    int RemapAsCAxisFeature(CMfgFeature* F, CMfgFeature*& R, int body);
    int IsCAxisCandidate(CMfgFeature* F);
    int AreWallsRadial(const AQVList<int>& floors, const AQVList<int>& walls);
    int HasSameFaces(CMfgFeature* F, CMfgFeature* N);
    int HaveMatchingFaces(CMfgFeature* F, CMfgFeature* N);

    // Face set completion: one feature grown from its BFF, CSF and CEF faces over unclaimed
    // neighbours (1 when a face was taken in; taken faces join the claimed list), one candidate
    // (1 when it joined a set or was accepted), the faces a candidate is compared with (BFF, CSF,
    // CEF, SFF, VSF), the torus test, and the five classifiers (1 when they decided; already set
    // when the candidate was in their set before).
    int GrowFeatureFaces(CMfgFeature* F, AQVList<int>& claimed);
    int AbsorbFace(CMfgFeature* F, int candidate);
    void GetAbsorbingFaces(AQVList<int>& faces, CMfgFeature* F);
    int IsTorusCentreShared(int candidate, int own);
    int AbsorbIntoBFFs(CMfgFeature* F, int P, int Q, int& already);
    int AbsorbIntoSFFs(CMfgFeature* F, int P, int Q, int& already);
    int AbsorbIntoCSFs(CMfgFeature* F, int P, int Q, int& already);
    int AbsorbIntoCEFs(CMfgFeature* F, int P, int Q, int& already);
    int AbsorbIntoVSFs(CMfgFeature* F, int P, int Q);
    // The BFF (bottom) or SFF classifier: the candidate joins the fillet faces that hold the own
    // face, with fillet features of its own.
    int AbsorbIntoFilletFaces(CMfgFeature* F, int P, int Q, int& already, int bottom);
    // 1 when no outer edge of the face is concave and one of them borders a convex bottom fillet.
    int BordersConvexBottomFillet(CMfgFeature* F, int face);

    // Stepped pocket re-mapping: the parents that qualify, the one-step and several-step cases (1
    // when features were replaced), the merge of the parent and the same-depth steps into the
    // first deepest step (all or nothing: a failed merge leaves the step as it was), the fit of
    // the other steps, and the ledge made an island of a through step.
    int IsSteppedParent(CMfgFeature* F);
    int RemapSingleStep(CMfgFeature* T, CMfgFeature* P, int body, CMfgPtrList& features,
                        const CMfgRecognitionOptions& options);
    int RemapWithDeepestSteps(CMfgPtrList& D, CMfgPtrList& O, CMfgFeature* P, int body, CMfgPtrList& features,
                              const CMfgRecognitionOptions& options);
    int MergeSteps(CMfgPtrList& D, CMfgPtrList& O, CMfgFeature* P, CMfgFeature* L, CMfgFeature*& M);
    int MergeParentIntoStep(CMfgFeature* S, CMfgFeature* P, CMfgFeature* L, int through);
    int MergeSameDepthSteps(CMfgFeature* M, CMfgPtrList& D, CMfgPtrList& O, CMfgFeature* L);
    int FitOtherSteps(CMfgFeature* M, CMfgFeature* L, CMfgPtrList& O);
    void MoveSharedWallFaces(CMfgFeature* E, CMfgFeature* M, CMfgFeature* L);
    void MakeIslandOfStep(CMfgFeature* T, CMfgFeature* L, CMfgPtrList& features);
    // Copies of the source's fillet features put at the head of target: their number, or -1 (and
    // no copy left in target) when an item is missing or cannot be copied.
    int CopyFilletFeatures(const CMfgPtrList& source, CMfgPtrList& target);
    // Takes out of the list (and deletes) each fillet feature whose first face is a face of one
    // of the owner's fillet features, with its faces out of faceIds; 0 without owner.
    int RemoveSharedFillets(CMfgPtrList& fillets, AQVList<int>& faceIds, CMfgFeature* owner);

    // Slot profile extension, per slot and its steps: the arcs of the bottom outline that are
    // concave seen from the sheet and run along convex model edges (through the bottom edge map)
    // are selected, runs of two or more dropped, and the selected arcs replaced in a rebuilt
    // outline; the top outline follows in the old top plane.
    void ExtendSlotProfile(CMfgFeature* F);
    void RebuildSlotProfile(CMfgFeature* F);
    void SelectConvexEdgeArcs(const std::vector<int>& coedges, const AQVOrderedMap<int, int>& edges, int count,
                              AQVList<int>& selected);
    void DropArcRuns(const std::vector<int>& coedges, AQVList<int>& selected);
    void ReplaceArcsInProfile(CMfgFeature* F, const AQVList<int>& selected, int oldBottom,
                              const std::vector<int>& coedges);
    QVProfileSegment* AddCoEdgeSegment(int coedge, AQVList<QVProfileSegment*>& segments);
    void ReplaceArcSegment(int next, int arc, int previous, AQVList<QVProfileSegment*>& list);
    // New sheet edge to old sheet edge where the old edge's middle lies on the new edge (1e-6).
    void MatchSheetEdges(int newSheet, int oldSheet, AQVOrderedMap<int, int>& match);
    void TransferEdgeMaps(const AQVOrderedMap<int, int>& match, CMfgFeature* F, int newSheet,
                          AQVOrderedMap<int, int>& profile, AQVOrderedMap<int, int>& edges, int bottom);

    // Turn parent selection of the mill-turn process, per turn region: each feature of the list
    // gets one of the turned features on the faces where it opens as parent (code 0); hole chains
    // first trade parent links to milling features that do not hold their first hole's second end
    // for member links. The turn source answers which turned features lie on a face.
    void LinkTurnParents(CMfgPtrList& features, CMfgTurnFeatureSource* turn, int body, const TqvRegionInfo* region);
    void DetachHoleFromMillingParents(CMfgFeature* F);
    void CollectTurnCandidates(CMfgFeature* F, CMfgPtrList& candidates, CMfgTurnFeatureSource* turn, int body,
                               const TqvRegionInfo* region);
    void ChooseTurnParent(CMfgFeature* F, CMfgPtrList& candidates, CMfgFeature*& parent);
    void ChooseInnerOrOuter(CMfgFeature* F, CMfgPtrList& pair, CMfgFeature*& out);
    void ChooseAmongElements(CMfgFeature* F, CMfgPtrList& list, CMfgFeature*& out);
    void ChooseElementOrGroove(CMfgFeature* F, CMfgPtrList& pair, CMfgFeature*& out);
    void ChooseByRadii(CMfgFeature* F, CMfgPtrList& list, CMfgFeature*& out);

    // The mapper the re-mapping passes use (not owned); without one they ask the registered
    // factory, and without that they change nothing.
    void SetMapper(CMfgGroupingMapper* mapper) { m_pMapper = mapper; }

    // The interaction entries registered on a face during the current run, in registration order.
    int GetFaceInteractionCount(int face) const;
    int GetFaceInteraction(int face, int index, CMfgFeature*& feature, int& code) const;
    // Every face tag that received an entry in the last run, each once, in registration order.
    const AQVList<int>& GetRegisteredFaces() const { return m_Faces; }
    int IsIslandCheckMode() const { return m_nIslandCheckMode; }

private:
    using Entry = std::pair<CMfgFeature*, int>;

    void AddFaceInteraction(int face, CMfgFeature* feature, int code);
    void RegisterFaces(const AQVList<int>& faces, CMfgFeature* feature, int code);
    void RegisterFeature(CMfgFeature* feature, int depth);
    void ClearInteractions();
    // The ledge mapped from the faces (the first mapped milling feature; the others deleted).
    CMfgFeature* MapLedge(const AQVList<int>& faces, int body, const CMfgRecognitionOptions& options, int through);
    int MergeParentIntoStepEdit(CMfgFeature* S, CMfgFeature* P, CMfgFeature* L, int through);
    // Unlinks, lists out and deletes a feature that a merge replaced.
    void DropReplacedFeature(CMfgFeature* F, CMfgPtrList& features);
    // The mapper given to the grouper, else a new one from the registered factory (kept in made),
    // else null.
    CMfgGroupingMapper* AcquireMapper(std::unique_ptr<CMfgGroupingMapper>& made);
    // Empties the entries and the face list before a run registers faces.
    void BeginRegistration();
    // A copy of the entries registered on the face (none when it has none): the rules read it
    // while they link features.
    std::vector<Entry> EntriesAt(int face) const;
    // Reports a progress event; the application's answer (0 to stop).
    int Report(int event, double value);

    // The relation rules of one feature.
    void ApplyMemberRules(CMfgFeature* M, const AQVList<int>& faces);
    void ApplyHoleChainRule(CMfgFeature* chain);
    void ApplyEndRule(CMfgFeature* F, const CMfgPtrList& exclude);
    void ApplyWallRule(CMfgFeature* F, const CMfgPtrList& exclude, const CMfgPtrList& adopted);
    void ApplyPatternRule(CMfgFeature* pattern);
    // One pass over a list; 0 when the application asked to stop.
    int RelateFeatures(CMfgPtrList& features, const CMfgPtrList& adopted);
    void CollectOpposedIslandsBelow(const CMfgPtrList& islands, CMfgPtrList& out,
                                    std::unordered_set<CMfgFeature*>& visited, int depth);

    int m_nIslandCheckMode;
    AQVList<int> m_Faces;
    CMfgRecognitionOptions* m_pOptions;
    std::unordered_map<int, std::vector<Entry>> m_Interactions;
    int m_nRelated;
    // 1 while a pass runs that reports no progress.
    int m_bQuiet;
    int m_nPatternDepth;
    CMfgGroupingMapper* m_pMapper = nullptr;
    // The slot profile rebuild's segments by coedge tag, and the coedges whose segment already went
    // into the new outline; both emptied after every rebuild (they own no segment).
    AQVOrderedMap<int, QVProfileSegment*> m_SegmentMap;
    AQVOrderedMap<int, QVProfileSegment*> m_TakenMap;
    // The turn source of the running turn parent selection (not owned).
    CMfgTurnFeatureSource* m_pTurnSource = nullptr;
};

// Two circles are the same when their radii differ by less than 1e-8 and their centres coincide,
// or their axes are parallel and the centres lie on one axis line.
int IsSameCircle(const QVVector& axis1, const QVVector& axis2, const QVPosition& centre1, const QVPosition& centre2,
                 double radius1, double radius2);
// The segment's index in the list (taken out and, with reinsert 1, put back in its place), or -1
// (and, with reinsert 1, appended) when it is not listed.
int ReplaceSegmentInList(AQVList<QVProfileSegment*>& list, QVProfileSegment* segment, int reinsert);
// 1 when the point lies on the curve trimmed between start and end.
int IsPointOnTrimmedCurve(int curve, const QVPosition& start, const QVPosition& end, const QVPosition& point);
QVPosition GetClosestPointOnFace(int face, const QVPosition& position);
// 1 when the arc coedge's face lies on the far side of the arc from its centre.
int IsArcConcaveToFace(int coedge, int simplified);

// The value carried by the torus query of the face (centre, radii and axis written when it is a
// torus); 0 for the null face.
int GetFaceTorusParams(int face, QVPosition& centre, double& majorRadius, double& minorRadius, QVUnitVector& axis);

// "" when the links grouping leaves between the listed features fit together, else what is wrong:
// each feature has one relation code per parent, is not its own parent or child, is a parent of
// each of its children, and holds itself at no depth of its islands.
// The grouper checks them after each run where KIVU_INVARIANTS_ON is set.
std::string CheckGroupingLinks(CMfgPtrList& features);
