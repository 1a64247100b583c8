/*
 * Sorts the features of one turn region into those the region type's axes can reach, which go to
 * the output list, and those to delete. Filter first has SplitChains test the members of each
 * chain, put a reachable one at the head and note the failures; RelinkChains then deletes what was
 * noted, and a final loop handles the list entry by entry. The two lists of notes carry state
 * between those steps and are emptied once used. The reachability tests read the mode, which
 * Filter sets before anything else.
 */
#include "turning/CMfgMillTurnFeatureFilter.h"

#include <vector>

#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureUnlink.h"
#include "turning/TurnRegionFeatureFilter.h"

namespace {

// Interpretation chains are short; the bound only guards against a cycle.
constexpr int kMaxChainLength = 100000;

int IsChainType(const CMfgFeature* feature) {
    if (!feature) return 0;
    const int type = const_cast<CMfgFeature*>(feature)->GetType();
    return type == 4 || type == 6 || type == 8;
}

// The feature followed by its next features, each once.
std::vector<CMfgFeature*> ChainOf(CMfgFeature* head) {
    std::vector<CMfgFeature*> chain;
    for (CMfgFeature* f = head; f && chain.size() < static_cast<size_t>(kMaxChainLength);) {
        // A cycle ends the walk: A, B, C with C linked back to B gives A, B, C.
        for (CMfgFeature* seen : chain)
            if (seen == f) return chain;
        chain.push_back(f);
        CMfgFeature* next = nullptr;
        f->GetNextFeature(next);
        f = next;
    }
    return chain;
}

// The last member's link is set to null, so an old successor cannot stay attached: the order B, A,
// C links B to A, A to C and C to null.
void Link(const std::vector<CMfgFeature*>& chain) {
    for (size_t i = 0; i < chain.size(); ++i) chain[i]->SetNextFeature(i + 1 < chain.size() ? chain[i + 1] : nullptr);
}

}  // namespace

CMfgMillTurnFeatureFilter::~CMfgMillTurnFeatureFilter() {
    rejectedChains.RemoveAll();
    failedMembers.RemoveAll();
}

int CMfgMillTurnFeatureFilter::IsFeatureAccessible(CMfgFeature* const* feature) const {
    return TurnRegionFeatureFilter::IsFeatureKeptForRegion(feature, &mode);
}

int CMfgMillTurnFeatureFilter::FirstAccessibleInChain(CMfgFeature** feature) const {
    return TurnRegionFeatureFilter::IsChainKeptForRegion(feature, &mode);
}

void CMfgMillTurnFeatureFilter::DiscardFeature(CMfgFeature** feature) {
    if (!feature || !*feature) return;
    UnlinkFeatureFromRelatives(*feature);
    delete *feature;
    *feature = nullptr;
}

void CMfgMillTurnFeatureFilter::SplitChains(CMfgPtrList& features) {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        CMfgPtrList::POSITION here = pos;
        auto* head = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!IsChainType(head)) continue;
        std::vector<CMfgFeature*> chain = ChainOf(head);
        std::vector<CMfgFeature*> failed;
        // With A unreachable and B and C reachable, first becomes 1 and failed holds A; below, B
        // takes the list slot and the chain is linked as B, A, C.
        int first = -1;
        for (size_t i = 0; i < chain.size(); ++i) {
            CMfgFeature* member = chain[i];
            // An internal element belongs to its owner and stays with it.
            if (member->GetType() == 19) continue;
            if (IsFeatureAccessible(&member)) {
                if (first < 0) first = static_cast<int>(i);
            } else {
                failed.push_back(member);
            }
        }
        if (first < 0) {
            // Noting the head is enough, since RelinkChains deletes the chain from it as a whole.
            rejectedChains.AddTail(head);
            continue;
        }
        for (CMfgFeature* member : failed) failedMembers.AddTail(member);
        if (first == 0) continue;
        // The first reachable member takes the head's place in the list and in the chain.
        CMfgFeature* kept = chain[static_cast<size_t>(first)];
        features.GetAt(here) = kept;
        chain.erase(chain.begin() + first);
        chain.insert(chain.begin(), kept);
        Link(chain);
        UnlinkFeatureFromRelatives(head);
    }
    if (relinkChains == 1) RelinkChains(features);
}

int CMfgMillTurnFeatureFilter::RelinkChains(CMfgPtrList& features) {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        CMfgPtrList::POSITION here = pos;
        auto* head = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!IsChainType(head)) continue;
        std::vector<CMfgFeature*> chain = ChainOf(head);
        if (rejectedChains.Find(head)) {
            // None of the chain's members is reachable: the whole chain goes, not its head alone.
            features.RemoveAt(here);
            // Unchained first, so that no relation walk meets a member already deleted.
            for (CMfgFeature* member : chain) member->SetNextFeature(nullptr);
            for (CMfgFeature* member : chain) DiscardFeature(&member);
            continue;
        }
        std::vector<CMfgFeature*> kept, dropped;
        // The head is kept without a lookup because SplitChains has already put a reachable member
        // there.
        for (size_t i = 0; i < chain.size(); ++i)
            (i > 0 && failedMembers.Find(chain[i]) ? dropped : kept).push_back(chain[i]);
        // Linking the kept members first takes the dropped ones out of the chain before they are
        // deleted.
        Link(kept);
        for (CMfgFeature* member : dropped) member->SetNextFeature(nullptr);
        for (CMfgFeature* member : dropped) DiscardFeature(&member);
    }
    // The notes may now point to deleted features, so they must not outlive this call.
    rejectedChains.RemoveAll();
    failedMembers.RemoveAll();
    return features.GetCount();
}

int CMfgMillTurnFeatureFilter::Filter(CMfgPtrList& features, int regionType, CMfgPtrList& out) {
    mode = regionType;
    SplitChains(features);
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        CMfgPtrList::POSITION here = pos;
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!feature) continue;
        if (feature->GetCategory() == 5) {
            out.AddTail(feature);
        } else if (IsChainType(feature)) {
            CMfgFeature* member = feature;
            // The call may advance member along the chain, so the feature appended can differ from
            // the list entry.
            if (FirstAccessibleInChain(&member)) out.AddTail(member);
        } else if (IsFeatureAccessible(&feature)) {
            out.AddTail(feature);
        } else {
            DiscardFeature(&feature);
        }
        features.GetAt(here) = nullptr;
    }
    features.RemoveAll();
    return 1;
}
