/*
 * Puts alternative interpretations of a feature into order of preference, turns features whose
 * direction disagrees with the body, and finds or copies the faces and sheets that slot handling
 * needs. Alternatives form a linked chain: a pass copies it into a vector, reorders the vector,
 * rewrites the links and hands the new head back through the caller's reference or list slot.
 * Islands are ordered before the feature that holds them, and relations move to the new head
 * before the others are detached. The axis correction samples points near a feature's end, fires
 * rays both ways along its direction and reverses the feature in place.
 */
#include "process/CMfgFeatureListUtil.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVSurface.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureUnlink.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/FeatureLists.h"
#include "featuremodel/QVHoleRecords.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "geometry/QVTolerance.h"
#include "MIL/para/MDL/MILBody.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/FaceMeasures.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"

namespace {

// Chains are walked at most this far: a link that leads back into the chain must not hang a pass.
constexpr int kMaxChainLength = 100000;

// Accepts null and gives null for it, so a chain walk needs no test of its own before each step.
CMfgFeature* NextOf(CMfgFeature* feature) {
    CMfgFeature* next = nullptr;
    if (feature) feature->GetNextFeature(next);
    return next;
}

// Rewrites every link from the vector and ends the chain at its last item: {b, a, c} becomes b to
// a to c to null. The vector must hold the whole chain and no null entry; an alternative left out
// of it would no longer be reached from the head.
void Relink(const std::vector<CMfgFeature*>& order) {
    for (size_t i = 0; i < order.size(); ++i) order[i]->SetNextFeature(i + 1 < order.size() ? order[i + 1] : nullptr);
}

// The vector is zeroed first, so a null feature yields (0, 0, 0) and 0. Several callers ignore the
// return value and rely on d being defined.
int Direction(CMfgFeature* feature, double d[3]) {
    d[0] = d[1] = d[2] = 0.0;
    return feature ? feature->GetDirection(d) : 0;
}

int IsPlanarFace(int face) { return GetFaceSurfaceKind(QVFace(face)) == 0 ? 1 : 0; }

// Measures a milling feature by the faces its side fillets report; entries of the list that are
// not fillet features are passed over. CompareInterpretations prefers the lower count.
int SideFilletFaceCount(CMfgMillingFeature* m) {
    CMfgPtrList fillets;
    m->GetSideFilletFeatures(fillets);
    AQVList<int> faces;
    for (CMfgFeature* f : FeatureView(fillets).Items())
        if (auto* fillet = dynamic_cast<CMfgFilletFeature*>(f)) fillet->GetFourthFaces(faces);
    return faces.GetCount();
}

// Counts the feature itself and what follows it: in a chain a, b, c the result is 3 for a and 1
// for c. Null gives 0, and a looping chain stops at kMaxChainLength.
int ChainRemainder(CMfgFeature* feature) {
    int n = 0;
    for (CMfgFeature* f = feature; f && n < kMaxChainLength; f = NextOf(f)) ++n;
    return n;
}

// 1 when a comes first, -1 when b does, 0 when the test does not decide.
int Prefer(int aFirst, int bFirst) { return aFirst && !bFirst ? 1 : (bFirst && !aFirst ? -1 : 0); }

}  // namespace

// Collects the chain in link order and stops at the first item seen before, so links a, b, c, b
// give a, b, c. The result therefore holds each feature once, which Relink depends on; a null
// start gives an empty vector.
std::vector<CMfgFeature*> InterpretationChain(CMfgFeature* first) {
    std::vector<CMfgFeature*> chain;
    for (CMfgFeature* f = first; f && static_cast<int>(chain.size()) < kMaxChainLength; f = NextOf(f)) {
        if (std::find(chain.begin(), chain.end(), f) != chain.end()) break;
        chain.push_back(f);
    }
    return chain;
}

// Runs a fixed sequence of tests in which the first one that decides wins, so the order of the
// tests is the order of their importance. Returns 1 for a, -1 for b, and 0 only when one of them
// is null. Unless both are milling features, the place in the chain alone decides.
int CompareInterpretations(CMfgFeature* a, CMfgFeature* b) {
    if (!a || !b) return 0;
    auto* ma = dynamic_cast<CMfgMillingFeature*>(a);
    auto* mb = dynamic_cast<CMfgMillingFeature*>(b);
    int r = 0;
    if (ma && mb) {
        if ((r = Prefer(ma->GetUnsettledFlag() == 0, mb->GetUnsettledFlag() == 0)) != 0) return r;
        // Island agreement: a feature machined against its islands' direction agrees with them.
        double da[3], db[3];
        Direction(a, da);
        Direction(b, db);
        // Both directions are measured against the same islands, those of a, so that the two
        // agreement counts can be compared.
        CMfgPtrList islands;
        ma->GetIslandList(islands);
        int agreeA = 0, agreeB = 0;
        for (CMfgFeature* island : FeatureView(islands).Items()) {
            double di[3];
            if (!Direction(island, di)) continue;
            // Opposite directions cancel component by component: (0, 0, 1) against an island's (0,
            // 0, -1) sums to zero within QV_RESABS and counts, while two equal unit directions do
            // not.
            auto reversed = [&](const double d[3]) {
                for (int i = 0; i < 3; ++i)
                    if (!(std::fabs(d[i] + di[i]) < QV_RESABS)) return 0;
                return 1;
            };
            agreeA += reversed(da);
            agreeB += reversed(db);
        }
        if (agreeA != agreeB) return agreeA > agreeB ? 1 : -1;

        // Decides only when both features have such faces, and then looks at the first face of
        // each list: a planar one beats one that is not.
        AQVList<int> cefA, cefB;
        ma->GetCEFs(cefA);
        mb->GetCEFs(cefB);
        if (cefA.GetCount() > 0 && cefB.GetCount() > 0 &&
            (r = Prefer(IsPlanarFace(cefA[0]), IsPlanarFace(cefB[0]))) != 0)
            return r;
        if ((r = Prefer(ma->GetSubType() == 1, mb->GetSubType() == 1)) != 0) return r;
        if ((r = Prefer(ma->GetExtrusion() != 0, mb->GetExtrusion() != 0)) != 0) return r;
        if ((r = Prefer(ma->HasSFFs(), mb->HasSFFs())) != 0) return r;
        // From here some tests compare amounts instead of yes or no: fewer side fillet faces win,
        // and further down the smaller maximum depth wins.
        const int filletsA = SideFilletFaceCount(ma), filletsB = SideFilletFaceCount(mb);
        if (filletsA != filletsB) return filletsA < filletsB ? 1 : -1;
        if ((r = Prefer(ma->GetDraftType() != 0, mb->GetDraftType() != 0)) != 0) return r;
        if ((r = Prefer(ma->GetDraftAngle() == 0.0, mb->GetDraftAngle() == 0.0)) != 0) return r;
        if ((r = Prefer(ma->GetEndType() == 3, mb->GetEndType() == 3)) != 0) return r;
        if (ma->GetMaxDepth() != mb->GetMaxDepth()) return ma->GetMaxDepth() < mb->GetMaxDepth() ? 1 : -1;
    }
    // The last resort keeps the present order. Of two members of one chain the earlier one has the
    // longer remainder, so it is preferred; this reads the links, which must still be the old ones
    // while sorting.
    return ChainRemainder(a) >= ChainRemainder(b) ? 1 : -1;
}

namespace {

// The chain in order of preference: an item goes before the first one it is preferred to. The
// comparison reads the chain as it stands, so the links change only afterwards.
std::vector<CMfgFeature*> SortedChain(const std::vector<CMfgFeature*>& chain) {
    // Builds the result by insertion into a separate vector and leaves the features' links alone.
    std::vector<CMfgFeature*> sorted;
    for (CMfgFeature* item : chain) {
        // The search passes everything the item is not preferred to. With a, b and no deciding
        // milling test, comparing b with a sets remainder 1 against 2 and gives -1, so b lands
        // behind a and the old order survives.
        auto at = sorted.begin();
        while (at != sorted.end() && CompareInterpretations(item, *at) <= 0) ++at;
        sorted.insert(at, item);
    }
    return sorted;
}

// One level only, and empty for null or for a feature that is not a milling feature. The result is
// a snapshot, so it stays usable after the feature's own relations have changed.
std::vector<CMfgFeature*> DirectIslands(CMfgFeature* feature) {
    CMfgPtrList islands;
    if (auto* m = dynamic_cast<CMfgMillingFeature*>(feature)) m->GetIslandList(islands);
    return FeatureView(islands).Items();
}

// Compares pointers among the direct islands; another interpretation of the same island does not
// count as held.
int HoldsIsland(CMfgFeature* feature, CMfgFeature* island) {
    const std::vector<CMfgFeature*> islands = DirectIslands(feature);
    return std::find(islands.begin(), islands.end(), island) != islands.end() ? 1 : 0;
}

// Leaves the list alone for null and for a feature already in it, so callers can append without
// testing first.
void AppendOnce(CMfgPtrList& list, CMfgFeature* feature) {
    if (feature && !list.Find(feature)) list.AddTail(feature);
}

}  // namespace

// Returns 1 only when another interpretation became the first, and then points the caller's
// reference at it. A null feature or a chain of one is left untouched and gives 0. The caller has
// to store the new pointer wherever it kept the old one.
int CMfgFeatureListUtil::SortInterpretationChain(CMfgFeature*& feature) {
    if (!feature) return 0;
    const std::vector<CMfgFeature*> chain = InterpretationChain(feature);
    if (chain.size() < 2) return 0;
    CMfgFeature* old = feature;

    // Every alternative is related to the neighbours of the chosen one, so that whichever comes
    // first finds them.
    CMfgFeatureGrouper grouper;
    // The relations are gathered before any grouping runs, since each run below may change them. A
    // neighbour that is related in two ways can appear twice here; AppendOnce drops the repetition
    // when the group is built.
    CMfgPtrList neighbours;
    for (CMfgFeature* island : DirectIslands(old)) neighbours.AddTail(island);
    old->GetParentFeatures(neighbours);
    old->GetChildFeatures(neighbours);
    old->GetInteractingFeatures(neighbours);
    // Starts at 1 because the chosen interpretation already has its relations. Each run gets a
    // single alternative together with the neighbours, not the rest of the chain.
    for (size_t i = 1; i < chain.size(); ++i) {
        CMfgPtrList group;
        group.AddTail(chain[i]);
        for (CMfgFeature* n : FeatureView(neighbours).Items()) AppendOnce(group, n);
        grouper.Run(group);
    }

    // Sorting follows the grouping because the comparison reads islands, and precedes Relink
    // because its last test reads the old links.
    const std::vector<CMfgFeature*> sorted = SortedChain(chain);
    // A new first interpretation takes the old one's place among its neighbours: the relations
    // that the face-based grouping cannot see (a parent known only to the mapper) are not lost.
    if (sorted.front() != old) grouper.TransferRelations(old, sorted.front(), 0, 1);

    // Only the head of a chain keeps relations. If the old first was displaced it is among those
    // detached here, which is why its relations had to be transferred beforehand.
    for (size_t i = 1; i < sorted.size(); ++i) grouper.DetachFeature(sorted[i]);
    Relink(sorted);
    // A changed order behind an unchanged first is written to the links but still reported as 0,
    // since no pointer held outside the chain needs replacing.
    if (sorted.front() == old) return 0;
    feature = sorted.front();
    return 1;
}

// Sorts the chains of the islands, then the feature's own, then those of its constituents. `added`
// receives newly chosen island interpretations that their parent does not hold, for the caller to
// group again. The result concerns the feature's own chain alone: 1 means the reference now names
// another interpretation.
int CMfgFeatureListUtil::OrderInterpretationsWithIslands(CMfgFeature*& feature, CMfgPtrList& added) {
    if (!feature) return 0;
    std::unordered_map<CMfgFeature*, CMfgFeature*> chosen;  // old first interpretation -> new one
    // Gives null for an island whose first interpretation stayed the same, so the checks below
    // deal only with replaced ones.
    auto translated = [&](CMfgFeature* f) -> CMfgFeature* {
        auto it = chosen.find(f);
        return it == chosen.end() ? nullptr : it->second;
    };

    // Taken before any sorting: the loop at the end needs the islands the feature had at the
    // start, even if it has been replaced by then.
    const std::vector<CMfgFeature*> islands = DirectIslands(feature);
    // The island closure, breadth first, each once.
    std::vector<CMfgFeature*> closure = islands;
    // The vector grows while it is walked, so indices are used instead of iterators. The search
    // for each nested island keeps a circular relation from running on. If the feature holds A and
    // B, and A holds C, the closure is A, B, C and is then worked through as C, B, A.
    for (size_t i = 0; i < closure.size() && closure.size() < static_cast<size_t>(kMaxChainLength); ++i)
        for (CMfgFeature* nested : DirectIslands(closure[i]))
            if (nested && std::find(closure.begin(), closure.end(), nested) == closure.end()) closure.push_back(nested);

    // The deepest islands first, so that a parent's chain is sorted once its islands stand.
    for (auto it = closure.rbegin(); it != closure.rend(); ++it) {
        CMfgFeature* x = *it;
        if (!x) continue;
        // Read before x is sorted, because sorting detaches x if another interpretation takes its
        // place.
        const std::vector<CMfgFeature*> nested = DirectIslands(x);
        CMfgFeature* first = x;
        if (SortInterpretationChain(first) == 1) chosen[x] = first;
        // The nested islands have been sorted earlier in this pass. One that was replaced may be
        // unknown to the interpretation now chosen for x, and would be lost if it were not noted
        // in `added`.
        for (CMfgFeature* y : nested) {
            CMfgFeature* now = translated(y);
            if (now && !HoldsIsland(first, now)) AppendOnce(added, now);
        }
    }

    // The islands' chosen interpretations stand by now, so the island agreement test sees their
    // final directions. From here on `feature` may be another object than the one passed in.
    const int result = SortInterpretationChain(feature);

    CMfgPtrList constituents;
    feature->GetConstituentFeatures(constituents);
    if (!constituents.IsEmpty()) {
        // Gets one entry per old constituent in the old order, whether or not its first
        // interpretation changed.
        CMfgPtrList renewed;
        for (CMfgFeature* c : FeatureView(constituents).Items()) {
            CMfgFeature* first = c;
            if (SortInterpretationChain(first) == 1) {
                // The feature names its new chosen constituent at once: the grouping that sorts
                // the next constituent's chain registers this feature's constituents, and would
                // link again the interpretation just put behind (a child cycle with its own
                // chosen sibling, or a parentless alternative reached through it).
                CMfgPtrList behind, chosenNow;
                behind.AddTail(c);
                chosenNow.AddTail(first);
                feature->RemoveConstituentFeatures(behind);
                feature->AddConstituentFeatures(chosenNow);
            }
            renewed.AddTail(first);
        }
        // The new constituent list in the order of the old one.
        feature->RemoveConstituentFeatures(constituents);
        // The loop has already put the replaced constituents into the feature, so both the old and
        // the new ones are taken out before the full list is added. For c1, c2, c3 with c2
        // replaced by n, this restores the order c1, n, c3.
        feature->RemoveConstituentFeatures(renewed);
        feature->AddConstituentFeatures(renewed);
        if (auto* m = dynamic_cast<CMfgMillingFeature*>(feature)) m->SetConstituentFeaturesCopy(renewed);
    }

    // The same check as for nested islands, made last because `feature` has to be the final
    // interpretation when it is asked what it holds.
    for (CMfgFeature* y : islands) {
        CMfgFeature* now = translated(y);
        if (now && !HoldsIsland(feature, now)) AppendOnce(added, now);
    }
    return result;
}

// Handles the entries of type 6 and 8 and swaps each changed one in its own list position, so the
// order of the list is kept. Island interpretations are only collected during the walk; the list
// gains or loses entries afterwards, which keeps the index loop valid.
void CMfgFeatureListUtil::OrderInterpretations(CMfgPtrList& features) {
    if (features.IsEmpty()) return;
    CMfgPtrList added;
    for (int i = 0; i < features.GetCount(); ++i) {
        CMfgPtrList::POSITION at = features.FindIndex(i);
        auto* feature = static_cast<CMfgFeature*>(features.GetAt(at));
        if (!feature) continue;
        const int type = feature->GetType();
        if (type != 6 && type != 8) continue;
        // GetAt gives access to the stored entry itself, so the assignment makes the list name the
        // new first interpretation instead of the one now behind it.
        if (OrderInterpretationsWithIslands(feature, added) == 1) features.GetAt(at) = feature;
    }

    // Island interpretations that no longer hang under their parent are grouped anew: one with a
    // parent is reached through it, one without stands in the list.
    CMfgFeatureGrouper grouper;
    for (CMfgFeature* g : FeatureView(added).Items()) {
        CMfgPtrList one;
        one.AddTail(g);
        grouper.RunOnSubset(one, features);
        CMfgPtrList parents;
        // A result of 0 is read as having no parent. In the other case the entry is searched for
        // until none is left, so a feature listed twice disappears from the top level entirely.
        if (g->GetParentFeatures(parents) == 0) {
            AppendOnce(features, g);
        } else {
            while (CMfgPtrList::POSITION pos = features.Find(g)) features.RemoveAt(pos);
        }
    }
}

// Moves one chosen member to the head of the chain and hands it the old head's relations. The
// member is marked as collapsed even when it is already the head or does not belong to the chain;
// in those cases nothing else changes and `chosen` keeps its value.
void CMfgFeatureListUtil::PromoteInterpretation(CMfgFeature*& chosen, CMfgFeature*& member) {
    if (!chosen || !member) return;
    member->SetChainCollapsed(1);
    if (member == chosen || !NextOf(chosen)) return;
    std::vector<CMfgFeature*> chain = InterpretationChain(chosen);
    auto it = std::find(chain.begin(), chain.end(), member);
    if (it == chain.end()) return;
    // The others keep their order: promoting c in a, b, c gives c, a, b. The old head stays in the
    // chain as an alternative.
    chain.erase(it);
    chain.insert(chain.begin(), member);
    Relink(chain);

    CMfgFeature* old = chosen;
    // Parents and children are listed up front because the loops below take entries away from the
    // old head as they go.
    CMfgPtrList parents, children;
    old->GetParentFeatures(parents);
    old->GetChildFeatures(children);
    for (CMfgFeature* parent : FeatureView(parents).Items()) {
        // The relation code has to be read while the old head still knows the parent; it is then
        // passed on, so the member stands in the same relation to that parent. Both ends of the
        // link are changed together.
        int code = 0;
        old->GetParentRelation(parent, code);
        member->AddParentFeature(parent, code);
        parent->RemoveChildFeature(old);
        parent->AddChildFeature(member);
        old->RemoveParentFeature(parent);
    }
    for (CMfgFeature* child : FeatureView(children).Items()) {
        member->AddChildFeature(child);
        // Here the code is stored on the child's side, so it is read from the child before the old
        // parent is removed there.
        int code = 0;
        child->GetParentRelation(old, code);
        child->RemoveParentFeature(old);
        child->AddParentFeature(member, code);
        old->RemoveChildFeature(child);
    }
    auto* oldSlot = dynamic_cast<CMfgMillingFeature*>(old);
    auto* newMilling = dynamic_cast<CMfgMillingFeature*>(member);
    if (old->GetType() == 6 && oldSlot) {
        // A type 6 feature's islands are read through a getter of their own, apart from the
        // children, and are moved after them. If the member is not a milling feature, it becomes
        // the islands' parent but has no island list to fill.
        CMfgPtrList islands;
        oldSlot->GetIslands(islands);
        for (CMfgFeature* island : FeatureView(islands).Items()) {
            int code = 0;
            island->GetParentRelation(old, code);
            oldSlot->RemoveIsland(island);
            island->RemoveParentFeature(old);
            if (newMilling) newMilling->AddIsland(island);
            island->AddParentFeature(member, code);
        }
    }
    // Set last, so that the caller's reference changes only after the relations have moved.
    chosen = member;
}

// Reverses the feature in place: what belongs to one end changes places with the other end, and
// direction, draft and taper change sign. The pointer stays the same, so lists that hold the
// feature need no update. Returns 0 without a change when it is not a milling feature.
int CMfgFeatureListUtil::ReverseMillingFeature(CMfgFeature*& feature) {
    auto* m = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!m) return 0;
    // Everything is read before the first setter runs. Swapping pair by pair without these copies
    // would overwrite one end before it had been passed to the other.
    AQVList<int> end5, end6, tffs, bffs;
    m->GetFaceIds5(end5);
    m->GetFaceIds6(end6);
    m->GetTFFs(tffs);
    m->GetBFFs(bffs);
    const int top = m->GetTopProfileSheet(), bottom = m->GetBottomProfileSheet();
    const double draft = m->GetDraftAngle();
    double axis[3];
    Direction(m, axis);
    AQVOrderedMap<int, int> topFaces, bottomFaces, topEdges, bottomEdges;
    m->GetTopProfile(topFaces);
    m->GetBottomProfile(bottomFaces);
    m->GetTopEdgeEdgeMap(topEdges);
    m->GetBottomEdgeEdgeMap(bottomEdges);
    CMfgShape* topShape = m->GetTopShape();
    CMfgShape* bottomShape = m->GetBottomShape();
    CMfgPtrList topFillets, bottomFillets, drafts;
    m->GetTopFilletFeatures(topFillets);
    m->GetBottomFilletFeatures(bottomFillets);
    m->GetDraftEntries(drafts);

    m->SetFaceIds5(end6);
    m->SetFaceIds6(end5);
    // The draft is measured against the direction, so both flip together: a draft of 5 along (0,
    // 0, 1) becomes -5 along (0, 0, -1).
    m->SetDraftAngle(-draft);
    const double reversed[3] = {-axis[0], -axis[1], -axis[2]};
    m->SetAxis(reversed);
    m->SetTopProfileSheet(bottom);
    m->SetBottomProfileSheet(top);
    m->SetTopEdgeFaceMap(bottomFaces);
    m->SetBottomEdgeFaceMap(topFaces);
    m->SetTopShape(bottomShape);
    m->SetBottomShape(topShape);
    m->SetTopEdgeEdgeMap(bottomEdges);
    m->SetBottomEdgeEdgeMap(topEdges);
    m->SetTFFs(bffs);
    m->SetBFFs(tffs);
    m->SetTopFilletFeatures(bottomFillets);
    m->SetBottomFilletFeatures(topFillets);
    m->SetTaperAngle(-m->GetTaperAngle());
    // The angles are changed through the entry pointers in the list, so no setter follows.
    for (CMfgPtrList::POSITION pos = drafts.GetHeadPosition(); pos;)
        if (auto* entry = static_cast<CMfgDraftEntry*>(drafts.GetNext(pos))) entry->angle = -entry->angle;
    return 1;
}

// Turns a chain with exactly one hole; with none or several it returns 0 and changes nothing. The
// direction is negated, the two positions trade places and the face and edge data of the ends are
// swapped. The end types are not touched, which makes no difference to the holes
// CorrectFeatureAxes sends here, as both of theirs are 2.
int CMfgFeatureListUtil::ReverseSimpleHole(CMfgFeature*& feature) {
    auto* holeChain = dynamic_cast<CMfgHoleChain*>(feature);
    QVHoleChain* chain = holeChain ? holeChain->GetHoleChain() : nullptr;
    if (!chain || chain->GetHoles().GetCount() != 1) return 0;
    QVHoleFeature* hole = chain->GetHoles()[0];
    if (!hole) return 0;
    for (double& c : chain->direction) c = -c;
    std::swap(chain->axisPosition, chain->origin);
    std::swap(hole->end1BottomFace, hole->end2BottomFace);
    std::swap(hole->end1CoEdges, hole->end2CoEdges);
    std::swap(hole->end1BottomFaces, hole->end2BottomFaces);
    std::swap(hole->end1Faces, hole->end2Faces);
    return 1;
}

// Visits features of type 4 and 6 and corrects those with end type 3. Since a reversal happens in
// place, the list entries and the chain links stay as they are.
void CMfgFeatureListUtil::CorrectDraftedThroughFeatures(CMfgPtrList& features) {
    for (CMfgFeature* feature : FeatureView(features).Items()) {
        if (!feature) continue;
        const int type = feature->GetType();
        if (type != 4 && type != 6) continue;
        auto* m = dynamic_cast<CMfgMillingFeature*>(feature);
        if (m && m->GetEndType() == 3) CorrectDraftedThroughFeature(feature);
        if (type != 6) continue;
        const std::vector<CMfgFeature*> chain = InterpretationChain(feature);
        // The head was handled above, so this starts at 1. Each alternative is judged by its own
        // end type, even when the head was not eligible.
        for (size_t i = 1; i < chain.size(); ++i) {
            auto* alternative = dynamic_cast<CMfgMillingFeature*>(chain[i]);
            CMfgFeature* f = chain[i];
            if (alternative && alternative->GetEndType() == 3) CorrectDraftedThroughFeature(f);
        }
    }
}

// Returns 1 for every milling feature, including one that needed no turn, so the result does not
// tell whether a reversal took place. A feature without a direction or without draft has nothing
// to decide and is left alone.
int CMfgFeatureListUtil::CorrectDraftedThroughFeature(CMfgFeature*& feature) {
    auto* m = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!m) return 0;
    double u[3];
    Direction(m, u);
    const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    // Also protects the division below from a zero vector.
    if (length < 1e-8) return 1;
    for (double& c : u) c /= length;
    if (std::fabs(m->GetDraftAngle()) < QV_RESABS) return 1;
    AQVList<int> csfs;
    m->GetCSFs(csfs);
    for (int i = 0; i < csfs.GetCount(); ++i) {
        if (!IsPlanarFace(csfs[i])) continue;
        const QVUnitVector n = QVFaceUtil().GetFacePlaneNormalCached(csfs[i]);
        const double dot = std::clamp(n.x() * u[0] + n.y() * u[1] + n.z() * u[2], -1.0, 1.0);
        // A planar side face whose normal leans along the direction shows that the feature has to
        // be turned. With u = (0, 0, 1) and a normal of about (0.995, 0, 0.1) the dot product is
        // 0.1, so it is reversed; at -0.1 the next face is tried.
        if (dot > QV_RESABS) {
            ReverseMillingFeature(feature);
            // One reversal is enough. u still holds the old direction, so a second leaning face
            // would turn the feature back.
            break;
        }
    }
    return 1;
}

// Copies at most kMaxDirections triples; a negative count or a null pointer means none. The array
// must hold 3 * count numbers: a count of 2 reads six, and the remaining slots are set to zero.
void CMfgFeaturePostProcessor::SetDirections(int count, const double* directions) {
    if (count < 0 || !directions) count = 0;
    if (count > kMaxDirections) count = kMaxDirections;
    for (int i = 0; i < 3 * kMaxDirections; ++i) m_directions[i] = i < 3 * count ? directions[i] : 0.0;
    m_count = count;
}

// Compares components within QV_RESABS and does not normalize, so the given directions must have
// the same length as the features' own. With no directions set, nothing is accepted.
int CMfgFeaturePostProcessor::IsDirectionAccepted(CMfgFeature* feature) const {
    if (!feature) return 0;
    double d[3];
    Direction(feature, d);
    auto* m = dynamic_cast<CMfgMillingFeature*>(feature);
    // For type 8 and for end type 3 the sign does not matter: a feature along (0, 0, -1) passes
    // for a given (0, 0, 1). Other features must match the sign too.
    const int eitherSense = feature->GetType() == 8 || (m && m->GetEndType() == 3);
    for (int k = 0; k < m_count; ++k) {
        const double* p = m_directions + 3 * k;
        int match = 1;
        for (int i = 0; i < 3 && match; ++i) {
            const int same = std::fabs(d[i] - p[i]) < QV_RESABS;
            const int opposite = std::fabs(d[i] + p[i]) < QV_RESABS;
            match = eitherSense ? (same || opposite) : same;
        }
        if (match) return 1;
    }
    return 0;
}

namespace {

// Releases every relation of the feature. Its islands that had left the list for it (adopted
// bosses) and that no other feature holds any more go back into the list, so that the closing
// grouping relates them afresh instead of losing them with their old parent.
void ReleaseKeepingIslands(CMfgFeature* feature, CMfgPtrList& features) {
    // Copied before the unlinking, after which the feature could no longer name its islands.
    std::vector<CMfgFeature*> islands = DirectIslands(feature);
    UnlinkFeatureFromRelatives(feature);
    for (CMfgFeature* island : islands) {
        // An island still in the list needs no second entry, and one with another parent is still
        // reached through that parent.
        if (!island || island == feature || features.Find(island)) continue;
        CMfgPtrList parents;
        if (island->GetParentFeatures(parents) == 0) features.AddTail(island);
    }
}

}  // namespace

// Makes the first interpretation with an accepted direction the head of each chain of type 4, 6 or
// 8. Features with no such interpretation are noted in m_unaccepted and keep their place unless
// removal is switched on. SetDirections has to be called first, or every such feature counts as
// unaccepted.
void CMfgFeaturePostProcessor::Run(CMfgPtrList& features) {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        CMfgPtrList::POSITION at = pos;
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!feature) continue;
        const int type = feature->GetType();
        if (type != 4 && type != 6 && type != 8) continue;
        // Has to happen before the chain is read, or an interpretation linked in here would not be
        // tested against the directions.
        if (type == 4)
            if (auto* m = dynamic_cast<CMfgMillingFeature*>(feature)) m->CreateReversedInterpretation();
        std::vector<CMfgFeature*> chain = InterpretationChain(feature);
        int first = -1;
        std::vector<CMfgFeature*> rejected;
        for (size_t i = 0; i < chain.size(); ++i) {
            if (IsDirectionAccepted(chain[i])) {
                if (first < 0) first = static_cast<int>(i);
            } else {
                rejected.push_back(chain[i]);
            }
        }
        // The whole chain failed, so only its head is noted and its members do not enter
        // m_rejected.
        if (first < 0) {
            m_unaccepted.AddTail(feature);
            continue;
        }
        // The rejected ones are merely noted; they stay linked in the chain until
        // RemoveInvalidFeatures runs.
        for (CMfgFeature* r : rejected) m_rejected.AddTail(r);
        if (first == 0) continue;
        // If only b is accepted in a, b, c, the chain becomes b, a, c, the list entry changes from
        // a to b, and a gives up its relations.
        CMfgFeature* chosen = chain[first];
        chain.erase(chain.begin() + first);
        chain.insert(chain.begin(), chosen);
        Relink(chain);
        features.GetAt(at) = chosen;
        ReleaseKeepingIslands(feature, features);
    }
    // Removal comes before the closing grouping, which therefore sees only the features that
    // remain.
    if (m_remove == 1) RemoveInvalidFeatures(features);
    // The relations are set afresh over the chosen interpretations.
    CMfgFeatureGrouper().Run(features);
}

// Deletes the unaccepted features with their chains and cuts every other feature of type 4, 6 or 8
// down to its first interpretation. Pointers to alternatives taken before this call may be
// dangling afterwards.
void CMfgFeaturePostProcessor::RemoveInvalidFeatures(CMfgPtrList& features) {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        CMfgPtrList::POSITION at = pos;
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!feature) continue;
        const int type = feature->GetType();
        if (type != 4 && type != 6 && type != 8) continue;
        if (m_unaccepted.Find(feature)) {
            // The feature leaves both lists and its relatives before it is deleted, so that none
            // of them keeps a pointer to freed memory. The walk has already moved on to the next
            // position.
            features.RemoveAt(at);
            if (CMfgPtrList::POSITION u = m_unaccepted.Find(feature)) m_unaccepted.RemoveAt(u);
            ReleaseKeepingIslands(feature, features);
            delete feature;  // the feature owns the rest of its chain
            continue;
        }
        // Everything behind the head goes, including alternatives whose direction was accepted.
        // The link is cut first, because the head would otherwise still point to the deleted rest.
        CMfgFeature* rest = NextOf(feature);
        if (rest) {
            feature->SetNextFeature(nullptr);
            delete rest;
        }
    }
    // Its entries were chain members deleted above, so the pointers must not be kept.
    m_rejected.RemoveAll();
}

namespace {

// Only an answer of exactly 1 counts as adjacent; any other code is treated as not adjacent.
int Adjacent(int a, int b) { return AreFacesAdjacent(MILFace(a), MILFace(b)) == 1 ? 1 : 0; }

// A query that fails counts as not planar, so FindSlotEndWalls drops such a face.
int Planar(int face) {
    const MILResult<int> r = IsFacePlanar(MILFace(face));
    return r.IsOk() && r.GetValue() ? 1 : 0;
}

// Two faces can meet along several edges; AddUnique keeps a single entry for such a neighbour.
AQVList<int> Neighbours(int face) {
    QVTagList all;
    GetAdjacentFacesByLoop(QVFace(face), all, nullptr, nullptr);
    AQVList<int> out;
    for (int i = 0; i < all.GetCount(); ++i) out.AddUnique(all[i]);
    return out;
}

}  // namespace

// Two faces are joined when they touch or when one side fillet of the slot lies between them, with
// one face on each of its sides. The order of the two faces does not matter. Without a milling
// feature only direct contact counts.
int CMfgFeatureListUtil::AreFacesJoined(int face, int other, CMfgFeature* slot) {
    if (Adjacent(face, other)) return 1;
    auto* m = dynamic_cast<CMfgMillingFeature*>(slot);
    if (!m) return 0;
    CMfgPtrList fillets;
    m->GetSideFilletFeatures(fillets);
    for (CMfgFeature* f : FeatureView(fillets).Items()) {
        auto* fillet = dynamic_cast<CMfgFilletFeature*>(f);
        if (!fillet) continue;
        AQVList<int> one, two;
        fillet->GetSideOneFaces(one);
        fillet->GetSideTwoFaces(two);
        if ((one.Find(face) && two.Find(other)) || (one.Find(other) && two.Find(face))) return 1;
    }
    return 0;
}

// Of exactly three closed side faces, finds the one joined to both others, as the end wall between
// the two flanks of a slot. If all three are joined to each other the first in the list is taken.
// `face` is written only on success.
int CMfgFeatureListUtil::FindMiddleClosedSideFace(CMfgFeature* slot, int& face) {
    auto* m = dynamic_cast<CMfgMillingFeature*>(slot);
    if (!m) return 0;
    AQVList<int> csfs;
    m->GetCSFs(csfs);
    if (csfs.GetCount() != 3) return 0;
    for (int i = 0; i < 3; ++i) {
        // Picks the other two indices in a ring: for i = 0 they are 2 and 1, for i = 1 they are 0
        // and 2.
        const int before = csfs[(i + 2) % 3], after = csfs[(i + 1) % 3];
        if (AreFacesJoined(csfs[i], before, slot) && AreFacesJoined(csfs[i], after, slot)) {
            face = csfs[i];
            return 1;
        }
    }
    return 0;
}

// Looks for the single closed side face that does not touch an open side. Needs entries in all
// three face lists, leaves type 8 out, and writes `face` only when exactly one candidate remains.
int CMfgFeatureListUtil::FindFaceOppositeOpenSide(CMfgFeature* feature, int& face) {
    auto* m = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!m || feature->GetType() == 8) return 0;
    AQVList<int> csfs, ssfs, sffs;
    m->GetCSFs(csfs);
    m->GetSSFs(ssfs);
    m->GetSFFs(sffs);
    if (csfs.GetCount() == 0 || ssfs.GetCount() == 0 || sffs.GetCount() == 0) return 0;
    AQVList<int> candidates(sffs);
    candidates.AddAllUnique(csfs);
    // With CSFs 1, 2, 3, an SFF 5 and an SSF 9 that touches 1 and 3, the candidates 5, 1, 2, 3
    // shrink to 5, 2 here and to 2 once the SFFs are removed.
    for (int i = 0; i < ssfs.GetCount(); ++i) candidates.RemoveList(Neighbours(ssfs[i]));
    candidates.RemoveList(sffs);
    if (candidates.GetCount() != 1) return 0;
    face = candidates[0];
    return 1;
}

// Collects the planar end walls of a slot. Slot types 2 and 4 take their closed side faces
// directly, provided there are at most two; other types have to single out one face that lies away
// from the open sides. Returns 0 when no choice is possible or no planar wall remains.
int CMfgFeatureListUtil::FindSlotEndWalls(CMfgFeature* slot, AQVList<int>& walls) {
    auto* m = dynamic_cast<CMfgMillingFeature*>(slot);
    if (!m) return 0;
    AQVList<int> csfs;
    m->GetCSFs(csfs);
    if (m->GetSlotType() == 2 || m->GetSlotType() == 4) {
        if (csfs.GetCount() > 2) return 0;
        walls.AddAllUnique(csfs);
    } else {
        AQVList<int> open, vsfs, sffs;
        m->GetSSFs(open);
        m->GetVSFs(vsfs);
        m->GetSFFs(sffs);
        open.AddAllUnique(vsfs);
        // A copy of the open sides as they stand before the loop. Testing against the growing list
        // instead would let openness spread from one SFF to the next.
        const AQVList<int> sides(open);
        for (int i = 0; i < sffs.GetCount(); ++i) {
            const AQVList<int> around = Neighbours(sffs[i]);
            for (int j = 0; j < sides.GetCount(); ++j)
                if (around.Find(sides[j])) {
                    open.AddUnique(sffs[i]);
                    break;
                }
        }
        // A closed side that touches an open one is a flank, not an end. With CSFs 1, 2, 3 and an
        // open face 9 next to 1 and 3, only 2 is left.
        AQVList<int> closed(csfs);
        for (int i = 0; i < open.GetCount(); ++i) closed.RemoveList(Neighbours(open[i]));
        // Used when none or several faces are left: the middle of three is tried first, then the
        // face opposite the open side.
        int face = 0;
        if (closed.GetCount() == 1)
            walls.AddUnique(closed[0]);
        else if (FindMiddleClosedSideFace(slot, face) || FindFaceOppositeOpenSide(slot, face))
            walls.AddUnique(face);
        else
            return 0;
    }
    // The filter covers the whole list, so faces that the caller had already put into `walls` must
    // be planar too in order to stay.
    AQVList<int> planar;
    for (int i = 0; i < walls.GetCount(); ++i)
        if (Planar(walls[i])) planar.Append(walls[i]);
    walls = planar;
    return walls.GetCount() > 0 ? 1 : 0;
}

// Rewrites the keys through the translation and carries the values over unchanged: {11: 7, 12: 8}
// with the translation {11: 21} gives {21: 7}. Keys without a partner are dropped. `in` and `out`
// must be different maps, as `out` is cleared before `in` is read.
void CMfgFeatureListUtil::RemapProfileKeys(const AQVOrderedMap<int, int>& in, AQVOrderedMap<int, int>& out,
                                           const AQVOrderedMap<int, int>& translation) {
    // Returns before the clearing, so with an empty map or translation `out` keeps what it held.
    if (in.GetCount() == 0 || translation.GetCount() == 0) return;
    out.RemoveAll();
    for (auto pos = in.GetStartPosition(); pos;) {
        int key = 0, value = 0;
        in.GetNextAssoc(pos, key, value);
        int edge = 0;
        if (key != 0 && translation.Lookup(key, edge) && edge != 0) out.SetAt(edge, value);
    }
}

// Copies the source's profile sheet to the other end of the target: end 1 takes the top sheet to
// the bottom, any other value the bottom sheet to the top. The target is changed only after the
// copy has succeeded, so a result of 0 leaves it as it was.
int CMfgFeatureListUtil::CopyProfileSheetToOppositeEnd(CMfgFeature* source, CMfgFeature* target, int end) {
    auto* from = dynamic_cast<CMfgMillingFeature*>(source);
    auto* to = dynamic_cast<CMfgMillingFeature*>(target);
    if (!from || !to) return 0;
    const int sheet = end == 1 ? from->GetTopProfileSheet() : from->GetBottomProfileSheet();
    if (sheet == 0) return 0;
    // Each edge of the sheet's outer loop is paired with the copy's edge that lies on it.
    QVBody made;
    AQVOrderedMap<int, int> translation;
    if (!CopySheetWithEdgeMap(QVBody(sheet), made, translation)) return 0;
    const int copy = made.GetTag();
    if (copy == 0) return 0;
    AQVOrderedMap<int, int> faces, edges, newFaces, newEdges;
    if (end == 1) {
        from->GetTopProfile(faces);
        from->GetTopEdgeEdgeMap(edges);
    } else {
        from->GetBottomProfile(faces);
        from->GetBottomEdgeEdgeMap(edges);
    }
    // Both maps are keyed by edges of the source sheet. The copy has edges of its own, so the keys
    // must be translated before the maps are stored with it.
    RemapProfileKeys(faces, newFaces, translation);
    RemapProfileKeys(edges, newEdges, translation);
    if (end == 1) {
        to->SetBottomProfileSheet(copy);
        to->SetBottomEdgeFaceMap(newFaces);
        to->SetBottomEdgeEdgeMap(newEdges);
    } else {
        to->SetTopProfileSheet(copy);
        to->SetTopEdgeFaceMap(newFaces);
        to->SetTopEdgeEdgeMap(newEdges);
    }
    return 1;
}

namespace {

// Constants of the ray-fired axis correction.
constexpr double kSheetInwardStep = 0.001;  // off an edge into a profile sheet
// Also used as a fraction of the radius for circular hole edges, where it keeps the point inside
// the circle.
constexpr double kEdgeSideStep = 0.95;      // off an edge beside a feature face
constexpr double kLift = 0.001;             // along the direction, off the profile
// Lower requests are raised to this number, so a sheet that cannot supply nine points fails.
constexpr int kMinFiringPoints = 9;
// Steps per parameter direction, hence at most 5 * 5 = 25 grid points.
constexpr int kGridSteps = 5;
// A requested count beyond this is not sampled: the array would be absurdly large.
constexpr int kMaxFiringPoints = 100000;

// A simple hole whose chain holds one hole with both end types 2.
int IsThroughSimpleHole(CMfgFeature* feature) {
    if (!feature || feature->GetType() != 14) return 0;
    auto* holeChain = dynamic_cast<CMfgHoleChain*>(feature);
    QVHoleChain* chain = holeChain ? holeChain->GetHoleChain() : nullptr;
    if (!chain || chain->GetHoles().GetCount() != 1) return 0;
    QVHoleFeature* hole = chain->GetHoles()[0];
    return hole && hole->GetEnd1Type() == 2 && hole->GetEnd2Type() == 2 ? 1 : 0;
}

// A through pocket or slot that is not shown as a linear profile sweep.
int IsRayCorrectedMilling(CMfgFeature* feature) {
    auto* m = dynamic_cast<CMfgMillingFeature*>(feature);
    return m && m->GetEndType() == 3 && m->GetSubType() != 4 ? 1 : 0;
}

}  // namespace

// Gives 0 for an empty list, so without end faces SampleEdgePoints accepts the first side it
// tries.
int CMfgFeatureListUtil::IsPointOnAnyFace(const QVPosition& point, const AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i)
        if (IsPointOnFace(QVFace(faces[i]), point, 0)) return 1;
    return 0;
}

// Adds the faces of both ends to `faces` and reports whether the list holds anything, which
// includes what the caller had put there. For milling features the second end is read only if the
// first one has faces.
int CMfgFeatureListUtil::GetEndFaces(CMfgFeature* feature, AQVList<int>& faces) {
    if (!feature) return faces.GetCount() > 0 ? 1 : 0;
    const int type = feature->GetType();
    if (type == 4 || type == 6) {
        if (auto* m = dynamic_cast<CMfgMillingFeature*>(feature)) {
            AQVList<int> first;
            m->GetFaceIds5(first);
            if (first.GetCount() > 0) {
                faces.AddAllUnique(first);
                m->GetFaceIds6(faces);
            }
        }
    } else if (type == 14) {
        if (auto* holeChain = dynamic_cast<CMfgHoleChain*>(feature)) {
            // Each getter replaces the list it is given.
            AQVList<int> first, last;
            holeChain->GetFirstHoleEnd2Faces(first);
            holeChain->GetLastHoleEnd1Faces(last);
            faces.AddAllUnique(first);
            faces.AddAllUnique(last);
        }
    }
    return faces.GetCount() > 0 ? 1 : 0;
}

// Takes a point beside the middle of each outer edge and fills up from a grid over the sheet's
// first face, lifting each point off the sheet along the direction. Returns 1 only when the full
// number is reached. After a 0 the vector may be partly filled, and `count` tells how many entries
// are real.
int CMfgFeatureListUtil::SampleProfileSheetPoints(int sheet, std::vector<QVPosition>& points, int requested,
                                                  const QVVector& direction, int& count) {
    count = 0;
    points.clear();
    if (!sheet) return 0;
    QVTagList sheetFaces;
    QVBody(sheet).GetAllFaces(sheetFaces);
    if (sheetFaces.num_entry() == 0) return 0;
    // A request for 4 becomes 9. On a square sheet four points then come from the edges and the
    // grid has to supply the other five.
    const int n = std::clamp(requested, kMinFiringPoints, kMaxFiringPoints);
    points.assign(n, QVPosition());
    const QVFace face(sheetFaces[0]);

    QVTagList outer;
    GetFaceLoopEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge coedge(outer[i]);
        const QVPosition mid = coedge.GetMidPos();
        // Perpendicular to both the edge and the direction, so it lies across the edge.
        // Normalizing makes the step exactly kSheetInwardStep long. Which side is the inner one is
        // not known, so both are tried.
        const QVVector side = QVVector(coedge.GetMidTangent() * direction).normalize();
        QVPosition p = mid + kSheetInwardStep * side;
        if (!IsPointOnFace(face, p, 0)) {
            p = mid - kSheetInwardStep * side;
            if (!IsPointOnFace(face, p, 0)) return 0;
        }
        points[count++] = p + kLift * direction;
        if (count == n) return 1;
    }

    double uLow = 0, uHigh = 0, vLow = 0, vHigh = 0;
    if (!GetFaceUVBox(face, uLow, uHigh, vLow, vHigh)) return 0;
    const QVSurface surface = GetSurfaceOfFace(face);
    // Starting at 1 leaves out the lower bound and includes the upper one: a range of 0 to 10 is
    // sampled at 2, 4, 6, 8 and 10. Grid points outside the trimmed face are skipped.
    for (int i = 1; i <= kGridSteps; ++i) {
        const double u = uLow + i * (uHigh - uLow) / kGridSteps;
        for (int j = 1; j <= kGridSteps; ++j) {
            const double v = vLow + j * (vHigh - vLow) / kGridSteps;
            QVPosition p;
            QVUnitVector normal;
            if (!surface.Evaluate(u, v, p, normal)) continue;
            if (!IsPointOnFace(face, p, 1)) continue;
            points[count++] = p + kLift * direction;
            if (count == n) return 1;
        }
    }
    return 0;
}

// Samples circular hole edges inside their circles, and other edges at one point beside each
// middle. Returns 1 only when every planned point was found. `count` is the number of valid
// entries; the rest of the vector holds default positions.
int CMfgFeatureListUtil::SampleEdgePoints(const AQVList<int>& coedges, int type, const AQVList<int>& endFaces,
                                          const QVVector& direction, std::vector<QVPosition>& points, int& count) {
    count = 0;
    points.clear();
    if (coedges.GetCount() == 0) return 0;
    AQVList<int> circular;
    for (int i = 0; i < coedges.GetCount(); ++i)
        if (QVCoEdge(coedges[i]).GetCurveCircleParams(nullptr, nullptr) == 1) circular.AddUnique(coedges[i]);

    if (type == 14 && circular.GetCount() > 0) {
        // Two points for each circle and one centre: two circles give five points.
        const int n = 2 * circular.GetCount() + 1;
        points.assign(n, QVPosition());
        for (int i = 0; i < circular.GetCount(); ++i) {
            const QVCoEdge coedge(circular[i]);
            const QVEdge edge = coedge.GetEdge();
            if (GetEdgeCurveKind(edge) != 1) continue;
            QVPosition centre;
            QVVector axis;
            double radius = 0.0;
            if (!edge.GetCircleParams(centre, axis, radius)) continue;
            // Lifted along the circle's own axis, not along the direction passed in.
            const QVVector lift = kLift * QVVector(axis.normalize());
            const QVPosition start = GetCoEdgeStartPos(coedge), mid = coedge.GetMidPos();
            // For a radius of 10 the two outer samples lie 9.5 from the centre, towards the start
            // and the middle of the edge.
            const QVPosition samples[3] = {centre, centre + kEdgeSideStep * (start - centre),
                                        centre + kEdgeSideStep * (mid - centre)};
            // The centre is taken only while no point exists yet, so it comes from the first
            // usable circle. A skipped circle leaves the count below n, and the call fails.
            for (int k = count == 0 ? 0 : 1; k < 3; ++k) {
                points[count++] = samples[k] + lift;
                if (count == n) return 1;
            }
        }
        return count == n ? 1 : 0;
    }

    const int n = coedges.GetCount();
    points.assign(n, QVPosition());
    for (int i = 0; i < n; ++i) {
        const QVCoEdge coedge(coedges[i]);
        const QVPosition mid = coedge.GetMidPos();
        const QVVector side = QVVector(coedge.GetMidTangent() * direction).normalize();
        // The point must lie beside the end faces, not on them. If the first side meets an end
        // face the opposite one is tried, and if both do, the whole sampling fails.
        QVPosition p = mid + kEdgeSideStep * side;
        if (IsPointOnAnyFace(p, endFaces)) {
            p = mid - kEdgeSideStep * side;
            if (IsPointOnAnyFace(p, endFaces)) return 0;
        }
        points[count++] = p + kLift * direction;
    }
    return count == n ? 1 : 0;
}

// Stands in for the profile sheet when there is none: it samples along the edges that the
// feature's faces share with the end faces. With no shared edge it returns 1 and a count of 0, so
// the caller must use the count and not only the result.
int CMfgFeatureListUtil::SampleSideEdgePoints(int type, const AQVList<int>& featureFaces,
                                              const AQVList<int>& endFaces, const QVVector& direction,
                                              std::vector<QVPosition>& points, int& count) {
    count = 0;
    points.clear();
    AQVList<int> besidePlanar, besideOther;
    for (int i = 0; i < featureFaces.GetCount(); ++i) {
        for (int j = 0; j < endFaces.GetCount(); ++j) {
            const QVTagList shared = GetSharedEdges(QVFace(featureFaces[i]), QVFace(endFaces[j]));
            const int planar = IsFacePlanar(MILFace(endFaces[j])).GetValue() == 1;
            for (int k = 0; k < shared.num_entry(); ++k) (planar ? besidePlanar : besideOther).AddUnique(shared[k]);
        }
    }
    // Edges beside planar end faces are preferred; the others serve only when no planar end face
    // shares an edge.
    const AQVList<int>& chosen = besidePlanar.GetCount() > 0 ? besidePlanar : besideOther;
    if (chosen.GetCount() == 0) return 1;
    if (SampleEdgePoints(chosen, type, endFaces, direction, points, count)) return 1;
    // Drops partly collected points, so that a failure leaves nothing to fire from.
    points.clear();
    count = 0;
    return 0;
}

// Fires rays from the sampled points both ways along the direction and turns the feature when the
// body is met only behind it. Returns 1 once the rays have been fired, whether or not anything was
// changed, and 0 when the feature type, its faces, its direction or the sampling does not allow
// the test. `firingPoints` is only read, and only when there is a profile sheet.
int CMfgFeatureListUtil::CorrectFeatureAxis(CMfgFeature*& feature, int& firingPoints) {
    if (!feature) return 0;
    const int type = feature->GetType();
    int sheet = 0;
    AQVList<int> faces;
    double d[3] = {0.0, 0.0, 0.0};
    if (type == 4 || type == 6) {
        auto* m = dynamic_cast<CMfgMillingFeature*>(feature);
        if (!m) return 0;
        sheet = m->GetBottomProfileSheet();
        m->GetFaces(faces);
        Direction(m, d);
    } else if (type == 14) {
        auto* holeChain = dynamic_cast<CMfgHoleChain*>(feature);
        QVHoleChain* chain = holeChain ? holeChain->GetHoleChain() : nullptr;
        if (!chain) return 0;
        holeChain->GetFaces(faces);
        chain->GetDirection(d);
    } else {
        return 0;
    }
    if (faces.GetCount() == 0) return 0;
    const QVBody body = GetBodyOfFace(QVFace(faces[0]));
    const QVVector direction = QVVector(d[0], d[1], d[2]).normalize();
    // Without a direction there is nothing to lift the points along or to fire the rays along.
    if (direction.len() < QV_RESABS) return 0;

    std::vector<QVPosition> points;
    int count = 0;
    AQVList<int> endFaces;
    if (sheet) {
        if (!SampleProfileSheetPoints(sheet, points, firingPoints, direction, count)) return 0;
        GetEndFaces(feature, endFaces);
    } else {
        GetEndFaces(feature, endFaces);
        if (!SampleSideEdgePoints(type, faces, endFaces, direction, points, count)) return 0;
    }

    QVPosition hit;
    const int against = body.PickNearestAlongRays(-direction, points.data(), count, QVPosition(), hit);
    const int along = body.PickNearestAlongRays(direction, points.data(), count, QVPosition(), hit);
    // A feature along (0, 0, 1) whose rays meet the body only towards (0, 0, -1) is turned to
    // point there. Hits on both sides prove nothing, so the direction then stays.
    if (against && !along) {
        if (type == 14)
            ReverseSimpleHole(feature);
        else
            ReverseMillingFeature(feature);
    } else if (!against && !along && type == 4) {
        // With no hit on either side the direction is open, so a type 4 feature gets its reverse
        // as an alternative instead of being turned. The cast holds because this type passed the
        // dynamic_cast above.
        static_cast<CMfgMillingFeature*>(feature)->CreateReversedInterpretation();
    }
    return 1;
}

// Applies the correction to through milling features and simple through holes. Returns 1 in every
// case; a feature whose correction fails is left as it was and does not stop the others.
int CMfgFeatureListUtil::CorrectFeatureAxes(CMfgPtrList& features, int& firingPoints) {
    for (CMfgFeature* feature : FeatureView(features).Items()) {
        if (!feature) continue;
        const int type = feature->GetType();
        const int milling = (type == 4 || type == 6) && IsRayCorrectedMilling(feature);
        if (milling || IsThroughSimpleHole(feature)) CorrectFeatureAxis(feature, firingPoints);
        if (type != 6) continue;
        // The alternatives of a type 6 feature are corrected one by one, each by its own end type
        // and subtype, even if the head was not eligible. They are reversed in place, so the chain
        // needs no relinking.
        const std::vector<CMfgFeature*> chain = InterpretationChain(feature);
        for (size_t i = 1; i < chain.size(); ++i) {
            CMfgFeature* f = chain[i];
            if (IsRayCorrectedMilling(f)) CorrectFeatureAxis(f, firingPoints);
        }
    }
    return 1;
}
