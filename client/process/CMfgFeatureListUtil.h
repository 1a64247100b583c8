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

class CMfgFeatureListUtil {
public:
    // Puts the chain of every slot and boss of the list in order of preference; a new chosen
    // interpretation takes the old one's place in the list.
    void OrderInterpretations(CMfgPtrList& features);
    // Sorts the chain that starts with `feature`; members behind the new first one lose their
    // relations. 1 when the chain got a new first element (then held by `feature`).
    int SortInterpretationChain(CMfgFeature*& feature);
    // Makes `member`, which belongs to the chain of `chosen`, the chosen interpretation: it moves
    // to the front of the chain (the others keep their order) and takes over the parents, children
    // and, for a slot, the islands of the old chosen one.
    void PromoteInterpretation(CMfgFeature*& chosen, CMfgFeature*& member);

    // Turns a pocket or slot around: every top datum takes the bottom one's value and the other
    // way round, draft and taper angles and the axis change sign. 0 for null or a non-milling
    // feature, else 1.
    int ReverseMillingFeature(CMfgFeature*& feature);
    // Turns a hole-chain feature whose chain holds one hole around: the chain direction changes
    // sign, its two axis points change places, and the hole's end faces and second and third face
    // lists change places (its end types stay). 1 when reversed.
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
