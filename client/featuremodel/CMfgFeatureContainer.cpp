/*
 * Holds the features of a model in order and decides who deletes them. AddFeature enters a feature
 * and spreads its constituents and turned members over further lists; RemoveFeature and the
 * destructor take an address out of these lists before deleting it, and the destructor also asks
 * IsLiveFeature, because features may own one another. The current features are a subset that
 * carries no ownership. GetSetups reads the main list and the next-feature chains to group
 * features by direction. The editing methods check the lists on leaving when invariants are
 * switched on.
 */
#include "featuremodel/CMfgFeatureContainer.h"

#include <cmath>
#include <string>
#include <unordered_set>
#include <utility>

#include "containers/Invariants.h"

#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureUnlink.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/FeatureLists.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVVector.h"

namespace {

// Type 29 is not included: AddFeature opens a turn block separately and treats the profiles
// directly inside it as owned by the block.
int IsProfileAggregate(int type) { return type == 22 || type == 23 || type == 25 || type == 26 || type == 27; }

int IsMillingType(int type) { return (type >= 3 && type <= 8) || type == 28 || type == 43 || type == 44; }

// Takes the feature out of the relation lists of its relatives and empties its own.
void DetachFromRelatives(CMfgFeature* f) { UnlinkFeatureFromRelatives(f); }

using featurelists::RemoveAllNodesOf;

// Checks the container's ownership lists when the edit that made it leaves.
class OwnershipCheck {
public:
    // Keeps a reference and the bare text pointer, so both must outlive the object; the callers
    // pass themselves and a string literal.
    OwnershipCheck(const CMfgFeatureContainer& container, const char* where) : container(container), where(where) {}
    ~OwnershipCheck() {
        // Running in the destructor covers each return path of the edit. An empty text from
        // CheckOwnershipLists means that nothing was found broken.
        if (KIVU_INVARIANTS_ON) KivuRequire(where, container.CheckOwnershipLists());
    }
    OwnershipCheck(const OwnershipCheck&) = delete;
    OwnershipCheck& operator=(const OwnershipCheck&) = delete;

private:
    const CMfgFeatureContainer& container;
    const char* where;
};

}  // namespace

CMfgFeatureContainer::~CMfgFeatureContainer() {
    // These pointers also stand in the main list, so they are dropped without deleting anything.
    m_CurrentFeatures.RemoveAll();
    // Every listed feature is deleted once, whatever its category.
    // A feature that another listed feature owned may be gone already: items are looked at as
    // features only while they are alive.
    while (!m_AllFeatures.IsEmpty()) {
        void* item = m_AllFeatures.RemoveHead();
        if (!item) continue;
        // The address leaves every owning list before the deletion, so a feature entered in
        // several of them is not met again by the later loops.
        RemoveAllNodesOf(m_AllFeatures, item);
        RemoveAllNodesOf(m_TurnedMembers, item);
        RemoveAllNodesOf(m_ConstituentFeatures, item);
        RemoveAllNodesOf(m_ExpandedAggregates, item);
        // Profiles owned by a block go with the block, so they are struck from the turned members
        // before the loop below could delete them. Only addresses are compared, so the item may
        // already be gone.
        ReleaseBlockOwnedMembers(item);
        // If A and its next feature B are both listed, deleting A also deletes B unless B is of
        // type 19; B's address then comes up here and is passed over.
        if (CMfgFeature::IsLiveFeature(item)) delete static_cast<CMfgFeature*>(item);
    }
    while (!m_TurnedMembers.IsEmpty()) {
        void* item = m_TurnedMembers.RemoveHead();
        if (!item || !CMfgFeature::IsLiveFeature(item)) continue;
        RemoveAllNodesOf(m_TurnedMembers, item);
        RemoveAllNodesOf(m_ConstituentFeatures, item);
        delete static_cast<CMfgFeature*>(item);
    }
    while (!m_ConstituentFeatures.IsEmpty()) {
        void* item = m_ConstituentFeatures.RemoveHead();
        if (!item || !CMfgFeature::IsLiveFeature(item)) continue;
        RemoveAllNodesOf(m_ConstituentFeatures, item);
        delete static_cast<CMfgFeature*>(item);
    }
    while (!m_ExpandedAggregates.IsEmpty()) {
        void* item = m_ExpandedAggregates.RemoveHead();
        if (!item || !CMfgFeature::IsLiveFeature(item)) continue;
        RemoveAllNodesOf(m_ExpandedAggregates, item);
        delete static_cast<CMfgFeature*>(item);
    }
    m_BlockOwnedMembers.RemoveAll();
    m_BlockOwners.RemoveAll();
}

// Members and owners are parallel lists. For members P, Q, R with owners X, Y, X, releasing X
// leaves Q with Y and takes P and R out of the turned members.
void CMfgFeatureContainer::ReleaseBlockOwnedMembers(const void* block) {
    CMfgPtrList::POSITION member = m_BlockOwnedMembers.GetHeadPosition();
    CMfgPtrList::POSITION owner = m_BlockOwners.GetHeadPosition();
    while (member && owner) {
        // Both positions are saved because GetNext moves on before the nodes are removed.
        CMfgPtrList::POSITION m = member, o = owner;
        void* item = m_BlockOwnedMembers.GetNext(member);
        void* by = m_BlockOwners.GetNext(owner);
        if (by != block) continue;
        RemoveAllNodesOf(m_TurnedMembers, item);
        m_BlockOwnedMembers.RemoveAt(m);
        m_BlockOwners.RemoveAt(o);
    }
}

void CMfgFeatureContainer::AddFeature(CMfgFeature* f) {
    const OwnershipCheck check(*this, "CMfgFeatureContainer::AddFeature");
    // A null feature still takes a place in both lists, which is why the walks in this class test
    // their items.
    m_AllFeatures.AddTail(f);
    m_CurrentFeatures.AddTail(f);
    if (!f) return;
    // Appends to the container's own list, which makes the container responsible for deleting the
    // constituents.
    f->GetConstituentFeatures(m_ConstituentFeatures);
    if (f->GetCategory() != 5) return;

    const int type = f->GetType();
    CMfgPtrList work;
    // Take a block T with an empty profile P, a groove G and a profile E that holds a groove H. P,
    // G and H become turned members, and P is also recorded as owned by T. E is opened and enters
    // no list, since the block owns it.
    if (IsProfileAggregate(type) || type == 29) f->CollectAggregateMembers(work);
    const bool fromBlock = type == 29;
    CMfgPtrList blockOwned;
    if (fromBlock)
        for (CMfgPtrList::POSITION pos = work.GetHeadPosition(); pos;) {
            CMfgFeature* g = static_cast<CMfgFeature*>(work.GetNext(pos));
            if (g && IsProfileAggregate(g->GetType())) blockOwned.AddTail(g);
        }

    // Each profile is opened once: profiles that list each other (or themselves) would otherwise
    // feed the work list for ever.
    std::unordered_set<const CMfgFeature*> opened;
    // Marked in advance so that a profile that lists itself is not opened from the work list.
    if (IsProfileAggregate(type)) opened.insert(f);
    while (!work.IsEmpty()) {
        CMfgFeature* g = static_cast<CMfgFeature*>(work.RemoveHead());
        if (!g) continue;
        CMfgPtrList members;
        const bool aggregate = IsProfileAggregate(g->GetType());
        if (aggregate && opened.count(g)) continue;
        // A profile without members falls through and is kept as a turned member itself.
        if (aggregate && g->CollectAggregateMembers(members) > 0) {
            opened.insert(g);
            work.AddTailList(&members);
            // A profile opened up here that neither the added feature nor its block owns (a
            // groove profile inside an end profile) would belong to nobody: the container keeps it.
            if (g != f && !blockOwned.Find(g) && !m_ExpandedAggregates.Find(g)) m_ExpandedAggregates.AddTail(g);
            continue;
        }
        if (m_TurnedMembers.Find(g)) continue;
        m_TurnedMembers.AddTail(g);
        // Recorded so that ReleaseBlockOwnedMembers can strike the profile from the turned members
        // before the block is deleted; otherwise both block and container would delete it.
        if (blockOwned.Find(g)) {
            m_BlockOwnedMembers.AddTail(g);
            m_BlockOwners.AddTail(f);
        }
    }
}

void CMfgFeatureContainer::RemoveFeature(CMfgFeature* f) {
    if (!f) return;
    const OwnershipCheck check(*this, "CMfgFeatureContainer::RemoveFeature");
    CMfgPtrList islands;
    const int type = f->GetType();
    // The islands are read before any link is cut, while the feature is still complete.
    if (type == 4 || type == 6 || type == 8) f->CollectIslandFeatures(islands);

    DetachFromRelatives(f);
    for (CMfgPtrList::POSITION pos = islands.GetHeadPosition(); pos;) {
        CMfgFeature* island = static_cast<CMfgFeature*>(islands.GetNext(pos));
        if (island) DetachFromRelatives(island);
    }
    for (CMfgPtrList::POSITION pos = islands.GetHeadPosition(); pos;) {
        CMfgFeature* island = static_cast<CMfgFeature*>(islands.GetNext(pos));
        // An island that is itself in the main list stays there and is deleted through its own
        // entry.
        if (island && island != f && !m_AllFeatures.Find(island)) delete island;
    }

    RemoveAllNodesOf(m_AllFeatures, f);
    // Both lists lose the feature together, since the current features must remain a subset of all
    // features.
    RemoveAllNodesOf(m_CurrentFeatures, f);

    CMfgPtrList constituents;
    f->GetConstituentFeatures(constituents);
    // The feature gives up its links first; the local copy still names the constituents for the
    // loop below.
    f->RemoveConstituentFeatures(constituents);
    for (CMfgPtrList::POSITION pos = constituents.GetHeadPosition(); pos;) {
        CMfgFeature* c = static_cast<CMfgFeature*>(constituents.GetNext(pos));
        // Only constituents the container holds are deleted. Another feature that lists the same
        // one forgets it through the constituent's destructor.
        if (!c || !m_ConstituentFeatures.Find(c)) continue;
        RemoveAllNodesOf(m_ConstituentFeatures, c);
        delete c;
    }

    // A turned member remains in that list, which still owns it, so here it only leaves the main
    // lists and is deleted with the container.
    if (m_TurnedMembers.Find(f)) return;
    // Must come before the deletion, so that no turned member points to a profile that goes with
    // its block.
    ReleaseBlockOwnedMembers(f);
    delete f;
}

int CMfgFeatureContainer::GetAllFeatures(CMfgPtrList& list) {
    list.AddTailList(&m_AllFeatures);
    return list.GetCount();
}
int CMfgFeatureContainer::GetCurrentFeatures(CMfgPtrList& list) {
    list.AddTailList(&m_CurrentFeatures);
    return list.GetCount();
}
int CMfgFeatureContainer::GetConstituentFeatures(CMfgPtrList& list) {
    list.AddTailList(&m_ConstituentFeatures);
    return list.GetCount();
}
int CMfgFeatureContainer::GetTurnedMembers(CMfgPtrList& list) {
    list.AddTailList(&m_TurnedMembers);
    return list.GetCount();
}

CMfgFeature* CMfgFeatureContainer::GetFeatureAt(int index) const {
    CMfgPtrList::POSITION pos = m_AllFeatures.FindIndex(index);
    // Null means either that there is no such index or that the entry itself is null.
    return pos ? static_cast<CMfgFeature*>(m_AllFeatures.GetAt(pos)) : nullptr;
}

// Null entries are counted, so the result fits GetFeatureAt: in A, null, B the index of B is 2. A
// feature entered twice gives its first place.
int CMfgFeatureContainer::GetFeatureIndex(CMfgFeature* feature) const {
    int index = 0;
    for (CMfgPtrList::POSITION pos = m_AllFeatures.GetHeadPosition(); pos; ++index)
        if (m_AllFeatures.GetNext(pos) == feature) return index;
    return -1;
}

int CMfgFeatureContainer::GetFeaturesOfType(int type, CMfgPtrList* list) {
    int n = 0;
    for (CMfgPtrList::POSITION pos = m_AllFeatures.GetHeadPosition(); pos;) {
        CMfgFeature* f = static_cast<CMfgFeature*>(m_AllFeatures.GetNext(pos));
        if (!f || f->GetType() != type) continue;
        ++n;
        // The list is optional; with null the method only counts.
        if (list) list->AddTail(f);
    }
    return n;
}

void CMfgFeatureContainer::AddFeatureAtHead(CMfgFeature* feature) {
    const OwnershipCheck check(*this, "CMfgFeatureContainer::AddFeatureAtHead");
    // Only the main list is changed: unlike AddFeature, this does not enter the feature as current
    // or register its constituents and members.
    m_AllFeatures.AddHead(feature);
}

void CMfgFeatureContainer::InsertFeatureBefore(CMfgFeature* feature, CMfgFeature* existing) {
    const OwnershipCheck check(*this, "CMfgFeatureContainer::InsertFeatureBefore");
    // An unknown neighbour sends the feature to the tail. Otherwise it goes behind the predecessor
    // of the neighbour, or to the head when there is none.
    CMfgPtrList::POSITION pos = m_AllFeatures.Find(existing);
    if (!pos)
        m_AllFeatures.AddTail(feature);
    else if (!pos->pPrev)
        m_AllFeatures.AddHead(feature);
    else
        m_AllFeatures.InsertAfter(pos->pPrev, feature);
}

void CMfgFeatureContainer::InsertFeatureAfter(CMfgFeature* feature, CMfgFeature* existing) {
    const OwnershipCheck check(*this, "CMfgFeatureContainer::InsertFeatureAfter");
    // Here an unknown neighbour sends the feature to the head, the opposite end from
    // InsertFeatureBefore.
    CMfgPtrList::POSITION pos = m_AllFeatures.Find(existing);
    if (!pos)
        m_AllFeatures.AddHead(feature);
    else
        m_AllFeatures.InsertAfter(pos, feature);
}

int CMfgFeatureContainer::GetSetupDirection(CMfgFeature* feature, QVUnitVector& direction) {
    if (!feature) return 0;
    const int type = feature->GetType();
    if (type == 40) return 0;
    // GetDirection leaves the array alone when it has no direction, so the zeros are what the
    // length test below recognises; its result is not needed.
    double d[3] = {0.0, 0.0, 0.0};
    feature->GetDirection(d);
    const QVVector v(d[0], d[1], d[2]);
    if (v.len() > 0.0) {
        if (IsMillingType(type)) {
            // With a direction, a milling feature counts only as a depression and a hole only as
            // type 14. A type 14 hole with direction 0, 0, 2 yields 0, 0, 1, while a boss of
            // volume type 2 yields no set-up.
            if (feature->GetFeatureVolumeType() != 1) return 0;
        } else if (type != 14) {
            return 0;
        }
        direction = normalise(v);
        return 1;
    }
    // Reached without a direction of their own, for example by a type 14 chain of two segments;
    // the axis of the whole chain then serves.
    if (type == 2 || (type >= 10 && type <= 16)) {
        CMfgHoleChain* chain = dynamic_cast<CMfgHoleChain*>(feature);
        if (chain && chain->GetHoleChain()) {
            QVVector axis;
            chain->GetAxisDirection(axis);
            direction = normalise(axis);
            return 1;
        }
        // A chain without a recognizer chain keeps the zero direction, which matches no set-up.
        direction = QVUnitVector();
        return 1;
    }
    return 0;
}

void CMfgFeatureContainer::GetSetups(AQVList<CMfgSetup*>& setups) {
    const CMfgPtrList snapshot(m_AllFeatures);
    // The two lists run in parallel: groups[i] holds the features for directions[i].
    AQVList<QVUnitVector*> directions;
    AQVList<CMfgPtrList*> groups;
    auto place = [&](CMfgFeature* f) {
        QVUnitVector dir;
        if (!GetSetupDirection(f, dir)) return;
        const int n = directions.GetCount();
        for (int i = 0; i < n; ++i) {
            // Compares with the direction of the first feature of each group. Directions z, x, z
            // give two groups, with two features and one; an answer other than 1 does not join a
            // group.
            if (parallel(*directions[i], dir) == 1) {
                groups[i]->AddTail(f);
                return;
            }
        }
        directions.Append(new QVUnitVector(dir));
        CMfgPtrList* group = new CMfgPtrList;
        group->AddTail(f);
        groups.Append(group);
    };
    for (CMfgPtrList::POSITION pos = snapshot.GetHeadPosition(); pos;) {
        CMfgFeature* f = static_cast<CMfgFeature*>(snapshot.GetNext(pos));
        if (!f) continue;
        place(f);
        CMfgFeature* next = nullptr;
        f->GetNextFeature(next);
        // Each feature of the chain once: a chain that loops back, to its start or behind it,
        // ends at the first feature met again.
        std::unordered_set<CMfgFeature*> walked{f};
        while (next && walked.insert(next).second) {
            place(next);
            CMfgFeature* after = nullptr;
            next->GetNextFeature(after);
            next = after;
        }
    }
    const int n = directions.GetCount();
    for (int i = 0; i < n; ++i) {
        // Direction and group are deleted right after this, so a set-up must not keep pointers to
        // them. The set-up itself passes to the caller, who can release it with FreeSetups.
        CMfgSetup* setup = new CMfgSetup(*directions[i], *groups[i]);
        setups.AddUnique(setup);
        delete directions[i];
        delete groups[i];
    }
}

void CMfgFeatureContainer::FreeSetups(AQVList<CMfgSetup*>& setups) {
    const int n = setups.GetCount();
    for (int i = 0; i < n; ++i) delete setups[i];
    // Emptied after the deletions, so a second call finds nothing to delete.
    setups.RemoveAll();
}

std::string CMfgFeatureContainer::CheckOwnershipLists() const {
    const std::pair<const char*, const CMfgPtrList*> lists[] = {
        {"all features", &m_AllFeatures},         {"current features", &m_CurrentFeatures},
        {"turned members", &m_TurnedMembers},     {"constituents", &m_ConstituentFeatures},
        {"block-owned members", &m_BlockOwnedMembers}, {"block owners", &m_BlockOwners},
        {"expanded aggregates", &m_ExpandedAggregates}};
    // The links are checked first because the comparisons that follow walk the lists and count on
    // them. The first problem found is returned.
    for (const auto& [name, list] : lists) {
        const std::string broken = CheckPtrListLinks(*list);
        if (!broken.empty()) return std::string("the list of ") + name + ": " + broken;
    }
    const std::string current = CheckSubList(m_CurrentFeatures, m_AllFeatures);
    if (!current.empty()) return "the current features: " + current;
    // Each block-owned member needs its owner at the same index; unequal counts show that the
    // pairs have come apart.
    if (m_BlockOwnedMembers.GetCount() != m_BlockOwners.GetCount())
        return std::to_string(m_BlockOwnedMembers.GetCount()) + " block-owned members for " +
               std::to_string(m_BlockOwners.GetCount()) + " blocks";
    return "";
}
