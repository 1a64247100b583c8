/*
 * Keeps links between features consistent from both ends: a feature that records another in a
 * tracked list or as its next feature also enters itself among the other's referrers. The
 * destructor uses these back references to make referrers forget the dying feature, then frees
 * what it owns and withdraws its own entries from the features it lists. A process-wide set of
 * addresses tells which features still exist. On top of these links, the chain queries follow the
 * next-feature pointers from one feature, and CollectRelatedFeatures spreads from a seed through
 * parents, children and islands.
 */
#include "featuremodel/CMfgFeature.h"

#include <algorithm>
#include <unordered_set>

#include "featuremodel/CMfgFeatureInfo.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgWallChainFeature.h"
#include "geometry/QVPosition.h"

void ScalePosition(QVPosition* position, double factor) {
    if (!position) return;
    position->x() *= factor;
    position->y() *= factor;
    position->z() *= factor;
}

namespace {

std::unordered_set<const void*>& LiveFeatures() {
    // The set is allocated once and not freed, so a feature destroyed during static teardown can
    // still erase itself from it.
    static std::unordered_set<const void*>* live = new std::unordered_set<const void*>;
    return *live;
}

int Contains(const CMfgPtrList& list, const void* item) { return list.Find(item) ? 1 : 0; }

// The result is the size of the target list, not the number appended: three items added to a list
// of two give 5.
int AppendAll(const CMfgPtrList& from, CMfgPtrList& to) {
    to.AddTailList(&from);
    return to.GetCount();
}

}  // namespace

CMfgFeature::CMfgFeature()
    : m_pNextFeature(nullptr), m_nCategory(8), m_pFeatureInfo(nullptr), m_pWallChain(nullptr),
      m_bChainCollapsed(0), m_bChainStopsHere(0), m_dScaleFactor(1.0) {
    // The key is the address of the CMfgFeature part of the object. A void pointer tested with
    // IsLiveFeature must therefore have been made from a CMfgFeature pointer.
    LiveFeatures().insert(this);
}

// Compares addresses and never dereferences, so it can be asked about a feature that is already
// deleted.
int CMfgFeature::IsLiveFeature(const void* feature) { return LiveFeatures().count(feature) ? 1 : 0; }

CMfgFeature::~CMfgFeature() {
    // Done first, so that code run by the nested deletions below already sees this feature as
    // gone.
    LiveFeatures().erase(this);
    // Whoever still refers to this feature forgets it first, so no list is left dangling.
    while (!m_Referrers.empty()) {
        // One referrer can be entered several times, for example as the holder of both a child and
        // a pattern link. The base handler removes one entry per link, so normally none of them is
        // left for the loop below.
        CMfgFeature* referrer = m_Referrers.back();
        referrer->OnReferencedFeatureDeleted(this);
        // An override that did not call the base must not keep the loop going forever.
        auto it = std::find(m_Referrers.begin(), m_Referrers.end(), referrer);
        while (it != m_Referrers.end()) {
            m_Referrers.erase(it);
            // The erase invalidates the iterator, so the search starts again from the beginning.
            it = std::find(m_Referrers.begin(), m_Referrers.end(), referrer);
        }
    }

    // The next feature is owned unless it is an internal element (type 19), which is only
    // unlinked: its owner deletes it.
    if (m_pNextFeature) {
        // Link and back reference are cut before the deletion, so the destructor of next does not
        // call back into this half-destroyed object. A chain A, B, A also ends here: B dropped its
        // link to A in the referrer loop above, so deleting B does not reach A again.
        CMfgFeature* next = m_pNextFeature;
        m_pNextFeature = nullptr;
        next->RemoveReferrer(this);
        if (next->GetType() != 19) delete next;
    }

    delete m_pFeatureInfo;
    m_pFeatureInfo = nullptr;

    while (!m_Interpretations.IsEmpty()) delete static_cast<CMfgFeature*>(m_Interpretations.RemoveHead());

    delete m_pWallChain;
    m_pWallChain = nullptr;

    // Drop this feature's references held in the referred features.
    CMfgPtrList* tracked[] = {&m_InteractingFeatures, &m_PatternFeatures, &m_ParentFeatures, &m_ChildFeatures,
                              &m_ConstituentFeatures};
    // Every non-null node in these lists was matched by one AddReferrer call, so one
    // RemoveReferrer per node balances the account. A back reference left behind would make the
    // other feature call this object after it is freed.
    for (CMfgPtrList* list : tracked) {
        for (CMfgPtrList::POSITION pos = list->GetHeadPosition(); pos;) {
            CMfgFeature* f = static_cast<CMfgFeature*>(list->GetNext(pos));
            if (f) f->RemoveReferrer(this);
        }
        list->RemoveAll();
    }
    m_ParentRelations.RemoveAll();
}

// While this class's own constructor or destructor runs, a virtual call on the object ends here,
// so a feature being destroyed no longer reports its concrete type.
int CMfgFeature::GetType() { return 0; }

int CMfgFeature::GetDirection(double dir[3]) {
    // A simple hole of exactly one segment points along that segment.
    if (GetType() == 14) {
        CMfgHoleChain* chain = dynamic_cast<CMfgHoleChain*>(this);
        if (!chain) return 0;
        CMfgPtrList holes;
        chain->GetHoleFeatures(holes);
        // With no segment or with two or more there is no single direction to report.
        if (holes.GetCount() != 1) return 0;
        CMfgFeature* hole = static_cast<CMfgFeature*>(holes.GetAt(holes.GetHeadPosition()));
        // A chain that lists itself as its segment would otherwise recurse without end.
        if (!hole || hole == this) return 0;
        return hole->GetDirection(dir);
    }
    return 0;
}

void CMfgFeature::ScaleParameters() {}

void CMfgFeature::SetSetupInfo(CMfgSetupInfo* info) {
    // Resetting to the pointer already held would delete the record and keep its stale address,
    // hence the test. Null frees the present record.
    if (info != m_pSetupInfo.get()) m_pSetupInfo.reset(info);
}

int CMfgFeature::GetNamedParameters(std::vector<std::pair<std::string, double>>&) { return 0; }

int CMfgFeature::CollectAggregateMembers(CMfgPtrList&) { return 0; }
int CMfgFeature::CollectIslandFeatures(CMfgPtrList&) { return 0; }
int CMfgFeature::GetFeatureVolumeType() { return 0; }
int CMfgFeature::HasProfileSheetsAndDepth() { return 1; }

int CMfgFeature::IsValidInterpretation(CMfgFeature* feature) {
    if (!feature) return 0;
    const int type = feature->GetType();
    if (type != 4 && type != 6) return 1;
    return feature->HasProfileSheetsAndDepth() ? 1 : 0;
}

namespace {

int PassesChainFilter(CMfgFeature* f) { return CMfgFeature::IsValidInterpretation(f); }

}  // namespace

// For a chain A, B, C, a list that already holds X and no filter, the list becomes A, X, B, C and
// the result is 3. Only the marks of the starting feature are read; those of the features behind
// it do not stop the walk.
int CMfgFeature::GetChainFeatures(CMfgPtrList& list, int filter) {
    // Tested before the filter, so a collapsed feature is listed even when the filter would reject
    // it.
    if (m_bChainCollapsed) {
        list.AddHead(this);
        return 1;
    }
    int added = 0;
    if (!filter || PassesChainFilter(this)) {
        list.AddHead(this);
        ++added;
    }
    if (m_bChainStopsHere) return added;
    // A chain that loops back is followed once around.
    CMfgPtrList seen;
    seen.AddTail(this);
    for (CMfgFeature* next = m_pNextFeature; next && !seen.Find(next); next = next->m_pNextFeature) {
        seen.AddTail(next);
        // A rejected feature is left out of the list, but the walk goes on through it to those
        // behind.
        if (!filter || PassesChainFilter(next)) {
            list.AddTail(next);
            ++added;
        }
    }
    return added;
}

int CMfgFeature::CountChainFeatures(int filter) {
    CMfgPtrList list;
    return GetChainFeatures(list, filter);
}

// The work list is both queue and result: relatives are appended while the index moves forward,
// and appendNew admits an item only if it is not there yet, so cycles of parents and children come
// to an end. The seed itself is part of the result.
int CMfgFeature::CollectRelatedFeatures(CMfgFeature* seed, CMfgPtrList& out, int mode) {
    CMfgPtrList work;
    work.AddTail(seed);
    auto appendNew = [&](CMfgPtrList& from) {
        for (CMfgPtrList::POSITION pos = from.GetHeadPosition(); pos;) {
            void* item = from.GetNext(pos);
            if (!work.Find(item)) work.AddTail(item);
        }
    };
    // The count is read again in each round because the body makes the list grow.
    for (int i = 0; i < work.GetCount(); ++i) {
        CMfgFeature* f = static_cast<CMfgFeature*>(work.ElementAt(i));
        if (!f) continue;
        const int type = f->GetType();
        // For a turn aggregate the relations are read from its members, not from the aggregate
        // itself; another turn feature stands as its own single member.
        if (f->GetCategory() == 5) {
            CMfgPtrList members;
            if (type == 22 || type == 23 || type == 25 || type == 26 || type == 27)
                f->CollectAggregateMembers(members);
            else
                members.AddTail(f);
            for (CMfgPtrList::POSITION pos = members.GetHeadPosition(); pos;) {
                CMfgFeature* m = static_cast<CMfgFeature*>(members.GetNext(pos));
                if (!m) continue;
                CMfgPtrList gathered;
                // Mode 1 skips the children and mode 2 the parents; mode 3 and other values take
                // both.
                if (mode != 2) m->GetParentFeatures(gathered);
                if (mode != 1) m->GetChildFeatures(gathered);
                appendNew(gathered);
            }
            if (type == 25) {
                CMfgPtrList grooves;
                f->CollectAggregateMembers(grooves);
                for (CMfgPtrList::POSITION pos = grooves.GetHeadPosition(); pos;) {
                    void* g = grooves.GetNext(pos);
                    while (CMfgPtrList::POSITION at = work.Find(g)) work.RemoveAt(at);
                }
            }
        } else {
            CMfgPtrList gathered;
            // Islands are taken in mode 2 and in modes outside 1 to 3, such as 0.
            if ((type == 4 || type == 6 || type == 8) && mode != 1 && mode != 3) f->CollectIslandFeatures(gathered);
            if (mode != 2) f->GetParentFeatures(gathered);
            if (mode != 1) f->GetChildFeatures(gathered);
            CMfgPtrList kept;
            for (CMfgPtrList::POSITION pos = gathered.GetHeadPosition(); pos;) {
                CMfgFeature* g = static_cast<CMfgFeature*>(gathered.GetNext(pos));
                if (!g) continue;
                const int t = g->GetType();
                // Elements and grooves reached from a feature outside the turn category are not
                // followed. The turn branch above has no such filter, and the seed is not tested
                // either.
                if (t == 19 || t == 20 || t == 24) continue;
                kept.AddTail(g);
            }
            appendNew(kept);
        }
    }
    out.AddTailList(&work);
    return out.GetCount();
}

int CMfgFeature::GetConstituentFeatures(CMfgPtrList& list) { return AppendAll(m_ConstituentFeatures, list); }
int CMfgFeature::GetChildFeatures(CMfgPtrList& list) { return AppendAll(m_ChildFeatures, list); }
int CMfgFeature::GetParentFeatures(CMfgPtrList& list) { return AppendAll(m_ParentFeatures, list); }
int CMfgFeature::GetInteractingFeatures(CMfgPtrList& list) { return AppendAll(m_InteractingFeatures, list); }
// Unlike its siblings it returns the feature's own count: with two items already in the caller's
// list and three pattern features the result is 3, not 5.
int CMfgFeature::GetPatternFeatures(CMfgPtrList& list) {
    list.AddTailList(&m_PatternFeatures);
    return m_PatternFeatures.GetCount();
}

// The one way a node enters a relation list, so that list and back reference change together. A
// null item gets a node but no back reference.
void CMfgFeature::AddTracked(CMfgPtrList& list, CMfgFeature* feature) {
    list.AddTail(feature);
    if (feature) feature->AddReferrer(this);
}

// Removes one node and one back reference. If the item is not listed the referrers stay untouched,
// as their entries then belong to other links.
void CMfgFeature::RemoveTracked(CMfgPtrList& list, CMfgFeature* feature) {
    CMfgPtrList::POSITION pos = list.Find(feature);
    if (!pos) return;
    list.RemoveAt(pos);
    if (feature) feature->RemoveReferrer(this);
}

void CMfgFeature::AddConstituentFeatures(CMfgPtrList& list) {
    // The walk uses a copy, so changes to the caller's list cannot disturb it.
    const CMfgPtrList snapshot(list);
    for (CMfgPtrList::POSITION pos = snapshot.GetHeadPosition(); pos;) {
        CMfgFeature* f = static_cast<CMfgFeature*>(snapshot.GetNext(pos));
        // The test sees the items added a moment ago, so a list of B, B, null adds B once.
        if (!f || f == this || Contains(m_ConstituentFeatures, f)) continue;
        AddTracked(m_ConstituentFeatures, f);
    }
}

void CMfgFeature::RemoveConstituentFeatures(CMfgPtrList& list) {
    const CMfgPtrList snapshot(list);
    for (CMfgPtrList::POSITION pos = snapshot.GetHeadPosition(); pos;) {
        CMfgFeature* f = static_cast<CMfgFeature*>(snapshot.GetNext(pos));
        RemoveTracked(m_ConstituentFeatures, f);
    }
}

void CMfgFeature::AddChildFeature(CMfgFeature* feature) {
    // Only this side is recorded: the parent list of the other feature is not changed.
    if (feature == this || Contains(m_ChildFeatures, feature)) return;
    AddTracked(m_ChildFeatures, feature);
}
void CMfgFeature::AddPatternFeature(CMfgFeature* feature) {
    if (feature == this || Contains(m_PatternFeatures, feature)) return;
    AddTracked(m_PatternFeatures, feature);
}
void CMfgFeature::AddInteractingFeature(CMfgFeature* feature) {
    if (feature == this || Contains(m_InteractingFeatures, feature)) return;
    AddTracked(m_InteractingFeatures, feature);
}
void CMfgFeature::RemoveChildFeature(CMfgFeature* feature) { RemoveTracked(m_ChildFeatures, feature); }
void CMfgFeature::RemovePatternFeature(CMfgFeature* feature) { RemoveTracked(m_PatternFeatures, feature); }
void CMfgFeature::RemoveInteractingFeature(CMfgFeature* feature) { RemoveTracked(m_InteractingFeatures, feature); }

// Parents and relation codes are two parallel lists: the code of the parent at index i is at index
// i. An insertion or removal in one must be repeated in the other at the same place.
void CMfgFeature::AddParentFeature(CMfgFeature* feature, int relation) {
    if (feature == this) return;
    int index = 0;
    CMfgPtrList::POSITION pos = m_ParentFeatures.GetHeadPosition();
    for (; pos; ++index) {
        if (m_ParentFeatures.GetAt(pos) == feature) break;
        m_ParentFeatures.GetNext(pos);
    }
    if (!pos) {
        AddTracked(m_ParentFeatures, feature);
        m_ParentRelations.AddTail(relation);
        return;
    }
    CMfgIntList::POSITION code = m_ParentRelations.FindIndex(index);
    if (!code) return;
    // The code only rises from 1 to 2; a parent held with 2 stays so when it is added again with
    // 1.
    if (relation == 2 && m_ParentRelations.GetAt(code) == 1) {
        m_ParentRelations.RemoveAt(code);
        // The code is replaced by removal and insertion. In codes 1, 2, 1 with index 2, removal
        // leaves 1, 2 and the new 2 goes behind index 1. Index 0 has no node before it, so null is
        // passed.
        m_ParentRelations.InsertAfter(index > 0 ? m_ParentRelations.FindIndex(index - 1) : nullptr, 2);
    }
}

void CMfgFeature::RemoveParentFeature(CMfgFeature* feature) {
    int index = 0;
    for (CMfgPtrList::POSITION pos = m_ParentFeatures.GetHeadPosition(); pos; ++index) {
        // GetNext moves pos on, so the node to remove is remembered first.
        CMfgPtrList::POSITION here = pos;
        if (m_ParentFeatures.GetNext(pos) == feature) {
            m_ParentFeatures.RemoveAt(here);
            m_ParentRelations.RemoveAt(m_ParentRelations.FindIndex(index));
            if (feature) feature->RemoveReferrer(this);
            return;
        }
    }
}

int CMfgFeature::GetParentRelation(CMfgFeature* feature, int& relation) {
    relation = 0;
    CMfgPtrList::POSITION pos = m_ParentFeatures.GetHeadPosition();
    CMfgIntList::POSITION code = m_ParentRelations.GetHeadPosition();
    while (pos && code) {
        if (m_ParentFeatures.GetNext(pos) == feature) {
            relation = m_ParentRelations.GetAt(code);
            return 1;
        }
        // The parent position has already moved on in the test above; this step brings the codes
        // level again.
        m_ParentRelations.GetNext(code);
    }
    return 0;
}

void CMfgFeature::CopyParentRelations(CMfgIntList& relations) { relations.AddTailList(m_ParentRelations); }

void CMfgFeature::SetNextFeature(CMfgFeature* next) {
    // Removing before adding leaves exactly one entry for this link when the same feature is set
    // again.
    if (m_pNextFeature) m_pNextFeature->RemoveReferrer(this);
    m_pNextFeature = next;
    if (next) next->AddReferrer(this);
}

// The old interpretations are deleted before the new ones are taken, so the caller's list must not
// contain a feature that is held here now.
void CMfgFeature::SetInterpretations(CMfgPtrList& list) {
    while (!m_Interpretations.IsEmpty()) delete static_cast<CMfgFeature*>(m_Interpretations.RemoveHead());
    m_Interpretations.AddTailList(&list);
}

void CMfgFeature::GetInterpretations(CMfgPtrList& list) { list.AddTailList(&m_Interpretations); }

// Adds one entry per call, so each call needs its own DropReference when the pointer is given up.
void CMfgFeature::NoteReference(CMfgFeature* referred) {
    if (referred && referred != this) referred->AddReferrer(this);
}

void CMfgFeature::DropReference(CMfgFeature* referred) {
    if (referred && referred != this) referred->RemoveReferrer(this);
}

// Runs while the deleted feature is inside its base destructor: its derived part is gone, but its
// referrer list still works. Parents go through RemoveParentFeature so that their relation codes
// leave with them.
void CMfgFeature::OnReferencedFeatureDeleted(CMfgFeature* deleted) {
    CMfgPtrList* lists[] = {&m_ConstituentFeatures, &m_ChildFeatures, &m_PatternFeatures, &m_InteractingFeatures};
    for (CMfgPtrList* list : lists) {
        while (CMfgPtrList::POSITION pos = list->Find(deleted)) {
            list->RemoveAt(pos);
            deleted->RemoveReferrer(this);
        }
    }
    while (m_ParentFeatures.Find(deleted)) RemoveParentFeature(deleted);
    if (m_pNextFeature == deleted) {
        // Without this the destructor of this feature would delete the next one a second time.
        m_pNextFeature = nullptr;
        deleted->RemoveReferrer(this);
    }
}

void CMfgFeature::AddReferrer(CMfgFeature* referrer) {
    // Repeated entries are kept, one per link. A feature does not register with itself, since its
    // destructor would then notify the object being destroyed.
    if (referrer && referrer != this) m_Referrers.push_back(referrer);
}

void CMfgFeature::RemoveReferrer(CMfgFeature* referrer) {
    auto it = std::find(m_Referrers.begin(), m_Referrers.end(), referrer);
    // Takes out a single entry, so the other links of the same referrer stay registered.
    if (it != m_Referrers.end()) m_Referrers.erase(it);
}
