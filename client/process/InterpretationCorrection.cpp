// Milling interpretation correction: after a run, every interpretation chain is revisited and the
// interpretation that agrees best with the features around it becomes the chosen one. Slots whose
// islands sit on one of their interpretations take it, through pockets and simple holes follow
// their parents, and in every group of related features each parent takes the machining direction
// that most of its children can share. Decided features are marked fixed or settled, so that they
// list only themselves as interpretations and later steps leave them alone.
#include <cmath>
#include <vector>

#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/FeatureLists.h"
#include "geometry/QVTolerance.h"
#include "process/CMfgFeatureListUtil.h"

namespace {

// Parent and ancestor walks end after this many steps: relations that form a cycle must not hang
// the correction.
constexpr int kMaxAncestorSteps = 10000;

void Direction(CMfgFeature* feature, double d[3]) {
    d[0] = d[1] = d[2] = 0.0;
    if (feature) feature->GetDirection(d);
}

// Compares component by component within QV_RESABS, without scaling, so both vectors must have the
// same length to match.
int SameDirection(const double a[3], const double b[3]) {
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a[i] - b[i]) < QV_RESABS)) return 0;
    return 1;
}

int OppositeDirection(const double a[3], const double b[3]) {
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a[i] + b[i]) < QV_RESABS)) return 0;
    return 1;
}

int SameDirection(CMfgFeature* a, CMfgFeature* b) {
    double da[3], db[3];
    Direction(a, da);
    Direction(b, db);
    return SameDirection(da, db);
}

// The interpretations the feature lists (only the valid ones when asked), with the fixed and
// settled marks honoured.
std::vector<CMfgFeature*> Interpretations(CMfgFeature* feature, int validOnly) {
    CMfgPtrList list;
    if (feature) feature->GetChainFeatures(list, validOnly);
    return FeatureView(list).Items();
}

std::vector<CMfgFeature*> Parents(CMfgFeature* feature) {
    CMfgPtrList list;
    if (feature) feature->GetParentFeatures(list);
    return FeatureView(list).Items();
}

std::vector<CMfgFeature*> Children(CMfgFeature* feature) {
    CMfgPtrList list;
    if (feature) feature->GetChildFeatures(list);
    return FeatureView(list).Items();
}

int IsFixed(CMfgFeature* feature) { return feature && feature->IsChainCollapsed() ? 1 : 0; }
void Fix(CMfgFeature* feature) {
    if (feature) feature->SetChainCollapsed(1);
}
// This mark is separate from the one Fix sets: IsFixed does not see it, so HarmonizeRelatedGroups
// still visits settled features.
void Settle(CMfgFeature* feature) {
    if (feature) feature->SetChainStopsHere(1);
}

// The single hole of a simple hole, or null when it has none or several.
CMfgHoleFeature* SingleHole(CMfgFeature* feature) {
    auto* chain = dynamic_cast<CMfgHoleChain*>(feature);
    if (!chain) return nullptr;
    CMfgPtrList holes;
    chain->GetHoleFeatures(holes);
    if (holes.GetCount() != 1) return nullptr;
    return dynamic_cast<CMfgHoleFeature*>(static_cast<CMfgFeature*>(holes.GetAt(holes.GetHeadPosition())));
}

}  // namespace

// The order matters: features settled in the first step offer only themselves when the second
// compares directions with their parents, and the third counts the directions that the second may
// have reversed.
int CMfgFeatureListUtil::CorrectMillingInterpretations(CMfgPtrList& features) {
    SettleSlotsByIslands(features);
    AlignThroughFeaturesWithParents(features);
    HarmonizeRelatedGroups(features);
    return 1;
}

int CMfgFeatureListUtil::SettleSlotsByIslands(CMfgPtrList& features) {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        CMfgPtrList::POSITION at = pos;
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!feature) continue;
        // Only a type 6 feature whose number of valid interpretations is not 1 needs a choice.
        // When its islands do not decide, it stays unsettled, so that the group step can still
        // choose; everything else is settled at once.
        if (feature->GetType() == 6 && feature->CountChainFeatures(1) != 1) {
            if (ChooseSlotInterpretationByIslands(feature) != 1) continue;
            // The promoted interpretation now stands for the chain, so the node must hold it in
            // place of the former one.
            features.GetAt(at) = feature;
        }
        Settle(feature);
    }
    return features.GetCount();
}

// Returns 1 only when an interpretation was promoted, and slot then points to it. With a single
// valid interpretation there is nothing to choose: the slot is settled and the answer is 0.
int CMfgFeatureListUtil::ChooseSlotInterpretationByIslands(CMfgFeature*& slot) {
    const std::vector<CMfgFeature*> valid = Interpretations(slot, 1);
    if (valid.size() == 1) {
        Settle(slot);
        return 0;
    }
    for (CMfgFeature* member : valid) {
        auto* m = dynamic_cast<CMfgMillingFeature*>(member);
        if (!m || !m->HasIslands()) continue;
        AQVList<int> cefs;
        m->GetCEFs(cefs);
        CMfgPtrList islands;
        m->GetIslandList(islands);
        int carries = 1;
        for (CMfgFeature* island : FeatureView(islands).Items()) {
            auto* mi = dynamic_cast<CMfgMillingFeature*>(island);
            if (!mi) continue;
            AQVList<int> sefs;
            mi->GetSEFs(sefs);
            // The islands stand on this interpretation when its CEFs include the SEFs of each of
            // them. With CEFs 10 and 11, islands with SEFs 10 and 11 fit, while one with SEF 12
            // rules the interpretation out. The first that fits is taken.
            if (!cefs.ContainsAll(sefs)) {
                carries = 0;
                break;
            }
        }
        if (!carries) continue;
        CMfgFeature* chosen = slot;
        PromoteInterpretation(chosen, member);
        slot = chosen;
        return 1;
    }
    return 0;
}

// Answers 1 when a through pocket has fillets at exactly one end. side is written only for the
// bottom end, so the caller must set it to 0 beforehand: BFFs alone give side 1, TFFs alone leave
// it untouched, and both or neither give 0.
int CMfgFeatureListUtil::GetThroughPocketFilletSide(CMfgFeature* pocket, int& side) {
    auto* m = dynamic_cast<CMfgMillingFeature*>(pocket);
    if (!m || m->GetEndType() != 3) return 0;
    AQVList<int> bffs, tffs;
    m->GetBFFs(bffs);
    m->GetTFFs(tffs);
    const int bottom = bffs.GetCount() > 0, top = tffs.GetCount() > 0;
    if (bottom == top) return 0;
    if (bottom) side = 1;
    return 1;
}

void CMfgFeatureListUtil::AlignThroughFeaturesWithParents(CMfgPtrList& features) {
    for (CMfgFeature* f : FeatureView(features).Items()) {
        if (!f) continue;
        const int type = f->GetType();
        if (type != 4 && type != 14) continue;
        double angle = 0.0;
        if (type == 4) {
            auto* pocket = dynamic_cast<CMfgMillingFeature*>(f);
            if (!pocket || pocket->GetEndType() != 3) continue;
            int side = 0;
            if (GetThroughPocketFilletSide(f, side) == 1) {
                // Fillets at one end only: they mark the end the tool comes from.
                if (side == 1) ReverseMillingFeature(f);
                // Fillets decide alone: such a pocket is not compared with its parents, whether it
                // was reversed or not.
                continue;
            }
            angle = pocket->GetDraftAngle();
        } else {
            CMfgHoleFeature* hole = SingleHole(f);
            if (!hole || (hole->GetEnd1Type() != 3 && hole->GetEnd2Type() != 3)) continue;
            angle = hole->GetConeHalfAngle();
        }

        const std::vector<CMfgFeature*> parents = Parents(f);
        if (parents.empty()) continue;
        double d[3];
        Direction(f, d);
        // A drafted feature is turned when a parent's interpretation runs along its axis either
        // way, an undrafted one only when it points the opposite way. A negative angle beyond the
        // tolerance is neither, so such a feature keeps its direction.
        const int drafted = angle > QV_RESABS;
        const int undrafted = std::fabs(angle) < QV_RESABS;
        int reversed = 0;
        for (CMfgFeature* parent : parents) {
            if (!parent || (parent->GetType() != 4 && parent->GetType() != 6)) continue;
            for (CMfgFeature* m : Interpretations(parent, 1)) {
                double dm[3];
                Direction(m, dm);
                const int same = SameDirection(dm, d), opposite = OppositeDirection(dm, d);
                if (!((drafted && (same || opposite)) || (undrafted && opposite))) continue;
                reversed = type == 4 ? ReverseMillingFeature(f) : ReverseSimpleHole(f);
                // One reversal is enough. Going on could meet another match and turn the feature
                // back.
                if (reversed) break;
            }
            if (reversed) break;
        }
    }
}

// The list is read afresh by index at each step because HarmonizeGroup overwrites its entries.
// Features fixed along with an earlier group are passed over, and a feature without relations
// forms no group.
int CMfgFeatureListUtil::HarmonizeRelatedGroups(CMfgPtrList& features) {
    for (int i = 0; i < features.GetCount(); ++i) {
        CMfgFeature* f = FeatureView(features).At(i);
        if (!f || IsFixed(f)) continue;
        CMfgPtrList group;
        CMfgFeature::CollectRelatedFeatures(f, group, 3);
        if (group.GetCount() > 1) HarmonizeGroup(group, features);
    }
    return 1;
}

// Visits the group from the deepest level up, so that a parent is decided by its children before
// it acts as a child itself. Returns 0, with nothing changed, when the group has no feature
// without parents.
int CMfgFeatureListUtil::HarmonizeGroup(CMfgPtrList& group, CMfgPtrList& features) {
    if (OrderGroupByLevels(group) == 0) return 0;
    // The group's entries are overwritten in place as interpretations change; its length stays.
    for (int i = 0; i < group.GetCount(); ++i) {
        // Read by index, as an earlier round may have put another interpretation into this entry.
        CMfgFeature* g = FeatureView(group).At(i);
        if (!g) continue;
        const std::vector<CMfgFeature*> parents = Parents(g);
        if (parents.size() == 1) {
            CMfgFeature* parent = parents.front();
            if (!parent || IsFixed(parent)) continue;
            CMfgPtrList children, ancestors;
            parent->GetChildFeatures(children);
            // With a single parent the decision is final: if no child shares a direction with it,
            // the call fixes the parent and its children.
            ChooseParentInterpretation(parent, children, ancestors, features, group, 0);
        } else if (parents.size() > 1) {
            std::vector<CMfgFeature*> tried;
            int decided = 0;
            for (CMfgFeature* parent : parents) {
                if (!parent || IsFixed(parent)) continue;
                CMfgPtrList children, ancestors;
                parent->GetChildFeatures(children);
                if (ChooseParentInterpretation(parent, children, ancestors, features, group, 1) == 1) decided = 1;
                // The call may replace parent by the promoted interpretation, so it is noted only
                // afterwards.
                tried.push_back(parent);
            }
            // When none of several parents could be decided, all of them are fixed as they stand,
            // and the children of those tried here are fixed with them.
            if (!decided) {
                for (CMfgFeature* parent : Parents(FeatureView(group).At(i))) Fix(parent);
                for (CMfgFeature* parent : tried) {
                    Fix(parent);
                    for (CMfgFeature* child : Children(parent)) Fix(child);
                }
            }
        }
    }
    for (CMfgFeature* g : FeatureView(group).Items())
        if (g && Parents(g).empty()) Fix(g);
    return 1;
}

// Starts from the features without parents and adds each new level at the head, so the deepest
// comes first. A root A with child B, whose child is C, gives C, B, A. A feature reached again on
// a deeper level keeps its first place.
int CMfgFeatureListUtil::OrderGroupByLevels(CMfgPtrList& group) {
    CMfgPtrList result;
    for (CMfgFeature* g : FeatureView(group).Items())
        if (g && Parents(g).empty()) result.AddHead(g);
    if (result.IsEmpty()) return 0;

    CMfgPtrList level;
    level.AddTailList(&result);
    // The step limit and the test for growth below both end the walk when relations form a cycle.
    for (int step = 0; step <= group.GetCount() && result.GetCount() < group.GetCount(); ++step) {
        CMfgPtrList next;
        for (CMfgFeature* f : FeatureView(level).Items())
            for (CMfgFeature* child : Children(f))
                if (child && !next.Find(child)) next.AddHead(child);
        if (next.IsEmpty()) break;
        int grew = 0;
        for (CMfgFeature* f : FeatureView(next).Items()) {
            if (result.Find(f)) continue;
            result.AddHead(f);
            grew = 1;
        }
        if (!grew) break;
        level.RemoveAll();
        level.AddTailList(&next);
    }
    group.RemoveAll();
    group.AddTailList(&result);
    return 1;
}

// For each interpretation, counts the children that can take its direction and keeps the matching
// interpretation of each child for a later promotion. The counters are only increased, so the
// caller must pass them zeroed.
void CMfgFeatureListUtil::CountDirectionMatches(CMfgPtrList& interpretations, CMfgPtrList& children,
                                                CMfgPtrList lists[kMaxCountedInterpretations],
                                                int counters[kMaxCountedInterpretations]) {
    const std::vector<CMfgFeature*> own = FeatureView(interpretations).Items();
    const std::vector<CMfgFeature*> kids = FeatureView(children).Items();
    for (int i = 0; i < static_cast<int>(own.size()) && i < kMaxCountedInterpretations; ++i) {
        for (CMfgFeature* child : kids) {
            if (!child) continue;
            for (CMfgFeature* k : Interpretations(child, 1)) {
                if (!SameDirection(k, own[i])) continue;
                lists[i].AddHead(k);
                ++counters[i];
                // A child counts once for each direction, however many of its interpretations
                // share it. If two children can go only up and a third up or down, up gets 3 and
                // down gets 1.
                break;
            }
        }
    }
}

// Compares up to three interpretations and removes the weaker ones from candidates. Counts 2, 5, 1
// give best 1 and the answer 1; counts 2, 5, 5 also give best 1 but answer 0 and leave the second
// and third for FindAncestorInterpretation to separate.
int CMfgFeatureListUtil::PickBestInterpretation(int& best, const int counters[kMaxCountedInterpretations],
                                                CMfgPtrList& candidates) {
    const std::vector<CMfgFeature*> first = FeatureView(candidates).Items();
    const int n = static_cast<int>(first.size()) < 3 ? static_cast<int>(first.size()) : 3;
    if (n == 0) return 0;
    best = 0;
    for (int i = 1; i < n; ++i)
        if (counters[i] > counters[best]) best = i;
    int ties = 0;
    for (int i = 0; i < n; ++i) {
        if (counters[i] < counters[best]) {
            if (CMfgPtrList::POSITION pos = candidates.Find(first[i])) candidates.RemoveAt(pos);
        } else if (i != best) {
            ties = 1;
        }
    }
    return ties ? 0 : 1;
}

// Without a match the answer is 0, the index of the first interpretation, so a caller cannot tell
// the two cases apart.
int CMfgFeatureListUtil::FindInterpretationWithDirection(CMfgPtrList& interpretations, CMfgFeature* feature) {
    int index = 0;
    for (CMfgFeature* m : FeatureView(interpretations).Items()) {
        if (m && SameDirection(m, feature)) return index;
        ++index;
    }
    return 0;
}

// Breaks a tie by climbing through the first parent of each feature and dropping the candidates
// whose direction the ancestor cannot take. If up and down are tied, a parent that allows both
// changes nothing, and a grandparent that allows only up ends the walk with 1. ancestors then
// holds both, the farthest first.
int CMfgFeatureListUtil::FindAncestorInterpretation(int& best, CMfgFeature* parent, CMfgPtrList& candidates,
                                                    CMfgPtrList& interpretations, CMfgPtrList& ancestors) {
    CMfgFeature* p = parent;
    for (int step = 0; step < kMaxAncestorSteps; ++step) {
        const std::vector<CMfgFeature*> parents = Parents(p);
        if (parents.empty()) {
            if (!candidates.IsEmpty())
                best = FindInterpretationWithDirection(
                    interpretations, static_cast<CMfgFeature*>(candidates.GetAt(candidates.GetHeadPosition())));
            return 0;
        }
        CMfgFeature* r = parents.front();
        if (!r) return 0;
        // The copy allows removal during the loop and keeps the candidates at hand in case this
        // ancestor rules out all of them.
        const CMfgPtrList before(candidates);
        const std::vector<CMfgFeature*> ofR = Interpretations(r, 1);
        for (CMfgFeature* c : FeatureView(before).Items()) {
            int shared = 0;
            for (CMfgFeature* m : ofR)
                if (SameDirection(m, c)) shared = 1;
            if (!shared)
                if (CMfgPtrList::POSITION pos = candidates.Find(c)) candidates.RemoveAt(pos);
        }
        const int survivors = candidates.GetCount();
        if (survivors >= 2) {
            ancestors.AddHead(r);
            p = r;
            continue;
        }
        if (survivors == 1) {
            best = FindInterpretationWithDirection(interpretations, r);
            ancestors.AddHead(r);
            return 1;
        }
        if (!before.IsEmpty())
            best = FindInterpretationWithDirection(interpretations,
                                                   static_cast<CMfgFeature*>(before.GetAt(before.GetHeadPosition())));
        return 0;
    }
    return 0;
}

// Searches the invalid interpretations too and returns the owner's node rather than the owner, so
// that the caller can overwrite the entry.
CMfgPtrList::POSITION CMfgFeatureListUtil::FindOwnerNode(CMfgFeature* interpretation, CMfgPtrList& list) {
    if (!interpretation) return nullptr;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;) {
        CMfgPtrList::POSITION at = pos;
        auto* owner = static_cast<CMfgFeature*>(list.GetNext(pos));
        if (!owner) continue;
        for (CMfgFeature* m : Interpretations(owner, 0))
            if (m == interpretation) return at;
    }
    return nullptr;
}

namespace {

// Promotes x in place of the chosen interpretation of its owner when the owner stands in both
// lists, and writes x into both entries. 1 when promoted.
int PromoteInBoth(CMfgFeatureListUtil& util, CMfgFeature* x, CMfgPtrList& features, CMfgPtrList& group) {
    CMfgPtrList::POSITION inFeatures = util.FindOwnerNode(x, features);
    CMfgPtrList::POSITION inGroup = util.FindOwnerNode(x, group);
    // Both lists are changed or neither, so that they go on naming the same interpretation.
    if (!inFeatures || !inGroup) return 0;
    CMfgFeature* owner = static_cast<CMfgFeature*>(features.GetAt(inFeatures));
    CMfgFeature* member = x;
    util.PromoteInterpretation(owner, member);
    features.GetAt(inFeatures) = x;
    group.GetAt(inGroup) = x;
    return 1;
}

}  // namespace

void CMfgFeatureListUtil::PromoteMatchingInterpretations(CMfgPtrList& interpretations, CMfgPtrList& features,
                                                         CMfgPtrList& group) {
    for (CMfgFeature* x : FeatureView(interpretations).Items())
        if (x) PromoteInBoth(*this, x, features, group);
}

void CMfgFeatureListUtil::PromoteAlongDirection(CMfgPtrList& ancestors, const double direction[3],
                                                CMfgPtrList& features, CMfgPtrList& group) {
    for (CMfgFeature* f : FeatureView(ancestors).Items()) {
        if (!f) continue;
        const std::vector<CMfgFeature*> valid = Interpretations(f, 1);
        // With one valid interpretation there is nothing to choose, so the ancestor is fixed
        // whatever its direction.
        if (valid.size() == 1) {
            Fix(f);
            continue;
        }
        for (CMfgFeature* m : valid) {
            double dm[3];
            Direction(m, dm);
            if (!SameDirection(dm, direction)) continue;
            PromoteInBoth(*this, m, features, group);
            // Only the first interpretation along the direction is promoted; an ancestor without
            // one stays as it is.
            break;
        }
    }
}

// Lets the children vote on the parent's direction, settles ties through its ancestors, and then
// promotes the chosen interpretation along with the matching ones of children and ancestors.
// Returns 0 when nothing could be chosen.
int CMfgFeatureListUtil::ChooseParentInterpretation(CMfgFeature*& parent, CMfgPtrList& children,
                                                    CMfgPtrList& ancestors, CMfgPtrList& features,
                                                    CMfgPtrList& group, int several) {
    if (!parent) return 0;
    CMfgPtrList own;
    parent->GetChainFeatures(own, 1);
    CMfgPtrList lists[kMaxCountedInterpretations];
    int counters[kMaxCountedInterpretations] = {};
    CountDirectionMatches(own, children, lists, counters);

    if (counters[0] == 0 && counters[1] == 0 && counters[2] == 0) {
        // With several parents another one may still decide, so nothing is fixed yet and the
        // caller acts once all have been tried.
        if (several) return 0;
        Fix(parent);
        for (CMfgFeature* child : FeatureView(children).Items()) Fix(child);
        return 1;
    }

    int best = 0;
    CMfgPtrList candidates(own);
    // When the ancestors do not settle the tie either, the index they left in best is still used;
    // only the ancestors are dropped, so that none of them is turned.
    if (!PickBestInterpretation(best, counters, candidates))
        if (!FindAncestorInterpretation(best, parent, candidates, own, ancestors)) ancestors.RemoveAll();

    CMfgFeature* chosen = best >= 0 ? FeatureView(own).At(best) : nullptr;
    if (!chosen) return 0;
    // parent changes only when the promotion took place. The chosen direction is passed on to
    // children and ancestors either way.
    if (PromoteInBoth(*this, chosen, features, group)) parent = chosen;

    // The ancestor walk can pick an interpretation beyond those counted, for which no list of
    // matching children exists.
    if (best < kMaxCountedInterpretations) {
        CMfgPtrList matching(lists[best]);
        PromoteMatchingInterpretations(matching, features, group);
    }
    double d[3];
    Direction(chosen, d);
    PromoteAlongDirection(ancestors, d, features, group);
    return 1;
}
