// Feature-list utilities of the recognition processes: ordering of interpretation chains,
// promotion of an interpretation, reversal of milling features and the correction of drafted
// through features. The class has no state; callers make one on the stack per call.
//
// An interpretation chain is the singly linked list of a feature's alternative interpretations
// behind it (CMfgFeature::GetNextFeature); the first element is the one in the feature list.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

#include <vector>

class CMfgFeature;

// 1 when a is the preferred interpretation, -1 when b is, 0 only when either is null.
int CompareInterpretations(CMfgFeature* a, CMfgFeature* b);
// The feature followed by the later members of its interpretation chain, each once: a link back
// into the chain ends the walk, and at most 100000 members are taken.
std::vector<CMfgFeature*> InterpretationChain(CMfgFeature* first);

class CMfgFeatureListUtil {
public:
    // Puts the chain of every slot and boss of the list in order of preference; a new chosen
    // interpretation takes the old one's place in the list.
    void OrderInterpretations(CMfgPtrList& features);
    // Sorts the chain that starts with `feature`: every alternative is first grouped with the
    // chosen one's islands, parents, children and members, a new first element takes over the
    // old one's relations, and members behind the new first one lose theirs. 1 when the chain got
    // a new first element (then held by `feature`).
    int SortInterpretationChain(CMfgFeature*& feature);
    // Sorts the chains of the feature's island closure (deepest first), of the feature and of its
    // constituents; island interpretations that no longer hang under their parent's chosen
    // interpretation are appended to `added`. 1 when the feature's chosen interpretation changed
    // (then held by `feature`).
    int OrderInterpretationsWithIslands(CMfgFeature*& feature, CMfgPtrList& added);
    // Makes `member`, which belongs to the chain of `chosen`, the chosen interpretation and marks
    // it fixed: it moves to the front of the chain (the others keep their order) and takes over
    // the parents, children and, for a slot, the islands of the old chosen one. Promoting the
    // chosen one itself only marks it fixed.
    void PromoteInterpretation(CMfgFeature*& chosen, CMfgFeature*& member);

    // Turns a pocket or slot around: every top datum takes the bottom one's value and the other
    // way round, draft and taper angles and the axis change sign. 0 for null or a non-milling
    // feature, else 1.
    int ReverseMillingFeature(CMfgFeature*& feature);
    // Turns a hole-chain feature whose chain holds one hole around: the chain direction changes
    // sign, its two axis points change places, and the hole's end values, end faces, further end
    // faces and second and third face lists change places (its end types stay). 1 when reversed.
    int ReverseSimpleHole(CMfgFeature*& feature);

    // Reverses every drafted through pocket or slot (slots with all their through alternatives)
    // that has a planar CSF whose normal points along the feature's axis.
    void CorrectDraftedThroughFeatures(CMfgPtrList& features);
    int CorrectDraftedThroughFeature(CMfgFeature*& feature);

    // Ray-fired axis correction of through pockets, slots (with their through alternatives) and
    // simple holes: a feature is turned around when rays fired from its profile against its
    // direction hit the body and those fired along it hit nothing; a pocket free both ways gains a
    // reversed interpretation. firingPoints is the requested number of points (at least 9 are
    // used on a profile sheet). Always 1.
    int CorrectFeatureAxes(CMfgPtrList& features, int& firingPoints);
    // 1 when the ray test ran on the feature, 0 when it could not (null feature, no faces, null
    // direction, no firing points).
    int CorrectFeatureAxis(CMfgFeature*& feature, int& firingPoints);
    // Points just off the first face of a profile sheet body, lifted along the direction: beside
    // the outer-loop edges, then on a 5 by 5 parameter grid. `points` receives max(requested, 9)
    // slots; 1 when all of them were written.
    int SampleProfileSheetPoints(int sheet, std::vector<QVPosition>& points, int requested,
                                 const QVVector& direction, int& count);
    // Points beside the edges where the feature faces meet the end faces (those next to planar
    // end faces preferred). 1 with no points when no such edge exists.
    int SampleSideEdgePoints(int type, const AQVList<int>& featureFaces, const AQVList<int>& endFaces,
                             const QVVector& direction, std::vector<QVPosition>& points, int& count);
    // Points beside the given coedges: for a simple hole with circular edges the first circle's
    // centre and points near each circle, else one point per coedge on its side away from the end
    // faces. 1 when every slot of `points` was written.
    int SampleEdgePoints(const AQVList<int>& coedges, int type, const AQVList<int>& endFaces,
                         const QVVector& direction, std::vector<QVPosition>& points, int& count);
    // The two end face lists of a pocket or slot, or the outer end faces of a hole chain's holes,
    // added to faces. 1 when the list is not empty afterwards.
    int GetEndFaces(CMfgFeature* feature, AQVList<int>& faces);
    // 1 when the point lies on one of the faces.
    int IsPointOnAnyFace(const QVPosition& point, const AQVList<int>& faces);

    // The planar walls that close a slot opposite its open side, appended to walls; 1 when the
    // list holds a planar wall afterwards.
    int FindSlotEndWalls(CMfgFeature* slot, AQVList<int>& walls);
    // Of a slot with three CSFs, the first joined to both its ring neighbours.
    int FindMiddleClosedSideFace(CMfgFeature* slot, int& face);
    // 1 when the faces are adjacent or lie on the two sides of one of the slot's side fillets.
    int AreFacesJoined(int face, int other, CMfgFeature* slot);
    // The one SFF or CSF touching no SSF and not itself an SFF.
    int FindFaceOppositeOpenSide(CMfgFeature* feature, int& face);
    // Gives target a copy of the source's top (end 1) or bottom profile sheet as the profile of
    // its other end, with the profile maps keyed by the copy's edges. 1 on success.
    int CopyProfileSheetToOppositeEnd(CMfgFeature* source, CMfgFeature* target, int end);
    // Stores in `out` every entry of `in` whose nonzero key the translation takes to a nonzero
    // edge, keyed by that edge; `out` stays as it is when `in` or the translation is empty.
    void RemapProfileKeys(const AQVOrderedMap<int, int>& in, AQVOrderedMap<int, int>& out,
                          const AQVOrderedMap<int, int>& translation);

    // Milling interpretation correction. Chooses, feature by feature, the interpretation that
    // agrees with the features around it and marks what it decided: slots take the interpretation
    // their islands sit on, through pockets and simple holes follow their parents, and every parent
    // takes the direction most of its children share. Chosen interpretations overwrite the old
    // ones' entries in the lists. Always 1.
    int CorrectMillingInterpretations(CMfgPtrList& features);
    // Settles every feature of the list except slots with several valid interpretations that
    // their islands do not decide. The list's count.
    int SettleSlotsByIslands(CMfgPtrList& features);
    // The first valid interpretation whose CEFs hold every SEF of each of its direct islands is
    // promoted; 1 when `slot` then holds a new chosen interpretation. A slot with one valid
    // interpretation is settled.
    int ChooseSlotInterpretationByIslands(CMfgFeature*& slot);
    // Through pockets with fillets only at the bottom are turned around; other through pockets and
    // through simple holes are turned to follow a parent pocket or slot (drafted ones whichever way
    // the parent points, undrafted ones when it points against them).
    void AlignThroughFeaturesWithParents(CMfgPtrList& features);
    // 1 when a through pocket has fillet faces at one end only; side is set to 1 when that is the
    // bottom. 0 otherwise (side untouched).
    int GetThroughPocketFilletSide(CMfgFeature* pocket, int& side);
    // Harmonizes the related group (parents and children) of every feature that is not fixed.
    int HarmonizeRelatedGroups(CMfgPtrList& features);
    // Chooses the interpretation of every parent in the group, deepest level first, and fixes the
    // roots. 0 when the group has no root.
    int HarmonizeGroup(CMfgPtrList& group, CMfgPtrList& features);
    // Reorders the group by levels below its roots: the deepest level first, the roots last.
    // 0 (group unchanged) when no member is parentless.
    int OrderGroupByLevels(CMfgPtrList& group);
    // Promotes the parent's interpretation that most of its children share a direction with (ties
    // broken through its ancestors, listed in `ancestors`), and the children's matching ones.
    // With no match at all: 0 when several is set, else the parent and its children are fixed.
    int ChooseParentInterpretation(CMfgFeature*& parent, CMfgPtrList& children, CMfgPtrList& ancestors,
                                   CMfgPtrList& features, CMfgPtrList& group, int several);
    static constexpr int kMaxCountedInterpretations = 10;
    // For each of the first ten interpretations: the first valid interpretation of each child with
    // its direction, put at the front of that interpretation's list, and their number.
    void CountDirectionMatches(CMfgPtrList& interpretations, CMfgPtrList& children,
                               CMfgPtrList lists[kMaxCountedInterpretations],
                               int counters[kMaxCountedInterpretations]);
    // Of the first three interpretations: best := the first with the highest count; those with a
    // lower count leave the candidates. 1 when no other of the three has the best count.
    int PickBestInterpretation(int& best, const int counters[kMaxCountedInterpretations], CMfgPtrList& candidates);
    // Narrows the candidates through the parent's ancestors; 1 when one ancestor decided (best is
    // then the interpretation with that ancestor's direction).
    int FindAncestorInterpretation(int& best, CMfgFeature* parent, CMfgPtrList& candidates,
                                   CMfgPtrList& interpretations, CMfgPtrList& ancestors);
    // The index of the first interpretation whose direction matches the feature's; 0 when none.
    int FindInterpretationWithDirection(CMfgPtrList& interpretations, CMfgFeature* feature);
    // The first node of the list whose feature lists the interpretation among its own; null when none.
    CMfgPtrList::POSITION FindOwnerNode(CMfgFeature* interpretation, CMfgPtrList& list);
    // Promotes each interpretation in place of the chosen one of its owner when an owner stands
    // in both lists, overwriting both entries.
    void PromoteMatchingInterpretations(CMfgPtrList& interpretations, CMfgPtrList& features, CMfgPtrList& group);
    // Each ancestor with one valid interpretation is fixed; the others take their first valid
    // interpretation along the direction.
    void PromoteAlongDirection(CMfgPtrList& ancestors, const double direction[3], CMfgPtrList& features,
                               CMfgPtrList& group);

    // Intersecting feature merging. Stacks of plain prismatic pockets and slots that share a
    // machining axis and whose top profiles lie on one surface: the upper part of each stack is
    // united into its shallowest member, the deeper members are shortened by that depth, used-up
    // members go, and every feature touched is replaced by a freshly built pocket or slot at the
    // end of the list. Untouched features keep their places. Lists below own nothing; a feature
    // "meets" a list when it or a later member of its interpretation chain stands in it.
    void MergeIntersectingFeatures(CMfgPtrList& features);
    // Moves every feature that cannot be merged (not an undrafted extruded pocket or slot free of
    // fillet faces and islands, or a slot with a drafted alternative) to the end of rejected.
    void SelectMergeCandidates(CMfgPtrList& features, CMfgPtrList& rejected);
    void RemoveListedFeatures(CMfgPtrList& features, const CMfgPtrList& other);
    // Appends each feature and the later members of its chain that out does not hold yet.
    void CollectChainMembers(const CMfgPtrList& features, CMfgPtrList& out);
    // 1 when every feature of the list has a parent or child that meets the stack (1 for none).
    int AreRelatedToStack(const CMfgPtrList& stack, const CMfgPtrList& features);
    // Appends the features of the list that meet the set and are not in out; the list's count.
    int CollectFeaturesMeeting(const CMfgPtrList& features, const CMfgPtrList& set, CMfgPtrList& out);
    // Appends, in list order, the features whose maximum depth lies within QV_RESABS of the
    // smallest; out's count.
    int CollectShallowestFeatures(const CMfgPtrList& features, CMfgPtrList& out);
    // Appends each feature of from that to does not hold; to's count.
    int AppendMissingFeatures(const CMfgPtrList& from, CMfgPtrList& to);
    // Moves the milling features whose maximum depth lies within QV_RESABS of 0 to out.
    void ExtractZeroDepthFeatures(CMfgPtrList& features, CMfgPtrList& out);
    // Removes every parent, child and member (interacting) link of the listed features, both
    // ways; islands stay. The number of features detached.
    int DetachFeatureRelations(const CMfgPtrList& features);

    // Merged feature rebuilding. Sweeps the shallowest member's top profile by its depth, unites
    // into it the same slice of the other stack members, moves their profiles down by that depth
    // and gathers their face lists into it. Every member changed is appended to changed. Kernel
    // bodies made on the way are deleted; replaced profile sheets of the members are deleted.
    void UniteStackedFeatures(CMfgPtrList& shallow, CMfgPtrList& stack, CMfgPtrList& changed);
    // One new pocket or slot per pocket or slot of the input (a slot whose closed side faces form
    // a ring becomes a pocket), carrying its data; the input's count.
    int RebuildMergedFeatures(const CMfgPtrList& features, CMfgPtrList& out);
    // Copies axis, CEFs, CSFs, depth, category, SEFs, SSFs, sub-type, volume and end types into
    // target (marked an extrusion), with copies of the profile sheets, their shapes and their
    // edge-face maps against the CSFs. Nothing for a null or non-milling feature.
    void CopyMillingFeatureData(CMfgFeature* source, CMfgFeature* target);
    // Edge tag -> the last listed face on which the edge's mid point lies, for each sheet edge.
    void MapProfileEdgesToFaces(int sheet, const AQVList<int>& faces, AQVOrderedMap<int, int>& map);
    // 1 when every face has at least two other listed faces among its neighbours (1 for none).
    int AreSideFacesClosed(const AQVList<int>& faces);
    // How many faces of b stand in a.
    int CountFacesInList(const AQVList<int>& a, const AQVList<int>& b);
};

// Filters pockets, slots and bosses by set-up directions: the first interpretation of a chain
// whose direction a stored direction accepts becomes the chosen one; features none of whose
// interpretations is accepted, and the rejected alternatives, are removed when asked.
class CMfgFeaturePostProcessor {
public:
    static constexpr int kMaxDirections = 20;

    CMfgFeaturePostProcessor() = default;
    ~CMfgFeaturePostProcessor() {
        m_unaccepted.RemoveAll();
        m_rejected.RemoveAll();
    }
    CMfgFeaturePostProcessor(const CMfgFeaturePostProcessor&) = delete;
    CMfgFeaturePostProcessor& operator=(const CMfgFeaturePostProcessor&) = delete;

    // Copies count directions (three doubles each); more than kMaxDirections keeps the first
    // kMaxDirections, a negative count or null array none.
    void SetDirections(int count, const double* directions);
    int GetDirectionCount() const { return m_count; }
    void SetRemoveInvalid(int value) { m_remove = value; }

    void Run(CMfgPtrList& features);
    // Deletes the unaccepted features with their chains and the alternatives of the others.
    void RemoveInvalidFeatures(CMfgPtrList& features);
    // 1 when the feature's direction matches a stored one (either sense for bosses and through
    // features).
    int IsDirectionAccepted(CMfgFeature* feature) const;

private:
    int m_remove = 0;
    int m_count = 0;
    double m_directions[3 * kMaxDirections] = {};
    CMfgPtrList m_unaccepted;
    CMfgPtrList m_rejected;
};
