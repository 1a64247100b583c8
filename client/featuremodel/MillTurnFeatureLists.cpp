/*
 * Clears a feature list of milling features without usable profile sheets, and deals a mill-turn
 * feature list out to set-up groups. SplitMillTurnFeatures places the turned features and their
 * relatives first, puts the leftovers into the rest, and only then calls AssignCoaxialHoles, which
 * needs the filled groups to decide where a hole chain belongs. A chain from the rest is decided
 * by the turned feature after one of its holes, one from the first group by a search over adjacent
 * faces. The clean-up deletes what it withdraws, so pointers to those features kept elsewhere go
 * stale.
 */
#include "featuremodel/MillTurnFeatureLists.h"

#include <unordered_set>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeatureUnlink.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/geometry/TurnAxisGeometry.h"

namespace {

// Moves pos on as it reads, so a caller that skips an entry with continue still advances. Entries
// are untyped and cast straight back, so the list must have been filled with CMfgFeature pointers.
CMfgFeature* At(const CMfgPtrList& list, CMfgPtrList::POSITION& pos) {
    return static_cast<CMfgFeature*>(const_cast<CMfgPtrList&>(list).GetNext(pos));
}

int HasProfileSheets(int type) { return type == 4 || type == 6 || type == 8; }

// A sheet that is there and holds a face.
int IsSheetWithFaces(int sheet) { return sheet != 0 && QVBody(sheet).GetNumFaces() > 0; }

void AddUnique(CMfgPtrList& list, void* item) {
    if (item && !list.Find(item)) list.AddTail(item);
}

void RemoveEvery(CMfgPtrList& list, void* item) {
    while (CMfgPtrList::POSITION at = list.Find(item)) list.RemoveAt(at);
}

// Gives 0 also for null or for a feature that is not a CMfgTurnFeature, and MillTurnLocationClass
// puts 0 in no class.
int Location(CMfgFeature* feature) {
    auto* turned = dynamic_cast<CMfgTurnFeature*>(feature);
    return turned ? turned->GetFeatureLocation() : 0;
}

int IsTurned(CMfgFeature* feature) { return feature && feature->GetCategory() == 5; }

// A null pointer or a vector shorter than QV_RESABS gives no direction and could not be
// normalised.
int IsNullAxis(const double axis[3]) {
    return !axis || QVVector(axis[0], axis[1], axis[2]).len() < QV_RESABS;
}

}  // namespace

int MillTurnLocationClass(int location) {
    switch (location) {
        case 1: case 5: case 6: return 1;
        case 2: case 3: case 7: return 2;
        case 4: case 8: return 3;
        default: return 0;
    }
}

// Works in three steps: note the features to withdraw, take them out of the list, then cut their
// chains and delete them. Nothing is deleted during the scan, since a later entry may still name
// an earlier one as its island.
int RemoveProfilelessMillingFeatures(CMfgPtrList& features) {
    CMfgPtrList withdrawn;
    // The count is read anew at every step: islands appended below are tested as well.
    for (int i = 0; i < features.GetCount(); ++i) {
        auto* feature = static_cast<CMfgFeature*>(features.ElementAt(i));
        auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
        if (!milling || !HasProfileSheets(feature->GetType())) continue;
        int newlyWithdrawn = 0;
        if (!IsSheetWithFaces(milling->GetTopProfileSheet()) || !IsSheetWithFaces(milling->GetBottomProfileSheet())) {
            // The feature may already be here as an island of an earlier one; a second entry would
            // delete it twice.
            if (!withdrawn.Find(feature)) {
                withdrawn.AddTail(feature);
                newlyWithdrawn = 1;
            }
        }
        CMfgPtrList islands;
        milling->GetIslands(islands);
        for (CMfgPtrList::POSITION pos = islands.GetHeadPosition(); pos;) {
            CMfgFeature* island = At(islands, pos);
            if (!island) continue;
            auto* islandMilling = dynamic_cast<CMfgMillingFeature*>(island);
            // Here only a missing sheet tag counts; a sheet that has a tag but no face is noticed
            // when the island is tested as a list entry of its own.
            if (islandMilling &&
                (islandMilling->GetBottomProfileSheet() == 0 || islandMilling->GetTopProfileSheet() == 0))
                AddUnique(withdrawn, island);
            else if (newlyWithdrawn)
                AddUnique(features, island);
        }
    }
    for (CMfgPtrList::POSITION pos = withdrawn.GetHeadPosition(); pos;) RemoveEvery(features, At(withdrawn, pos));

    // A feature owns its chain. A successor that is listed or withdrawn itself is cut off first, so
    // that a listed one lives on and a withdrawn one is deleted once, by the loop below.
    std::unordered_set<void*> own(features.GetCount() + withdrawn.GetCount());
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) own.insert(features.GetNext(pos));
    for (CMfgPtrList::POSITION pos = withdrawn.GetHeadPosition(); pos;) own.insert(withdrawn.GetNext(pos));
    for (CMfgPtrList::POSITION pos = withdrawn.GetHeadPosition(); pos;) {
        CMfgFeature* feature = At(withdrawn, pos);
        // Follows the chain up to the first successor that has an entry of its own. With A
        // followed by B and C, A withdrawn and C listed, the link from B to C is cut: B goes with
        // A and C stays. The walked set also cuts a chain that runs back into itself, on which the
        // walk would not end.
        std::unordered_set<CMfgFeature*> walked{feature};
        for (CMfgFeature* f = feature; f;) {
            CMfgFeature* next = nullptr;
            f->GetNextFeature(next);
            if (!next) break;
            if (own.count(next) || !walked.insert(next).second) {
                f->SetNextFeature(nullptr);
                break;
            }
            f = next;
        }
    }
    // Taken before the loop empties the list; a withdrawn island counts even if the feature list
    // never held it.
    const int count = withdrawn.GetCount();
    while (!withdrawn.IsEmpty()) {
        auto* feature = static_cast<CMfgFeature*>(withdrawn.RemoveHead());
        UnlinkFeatureFromRelatives(feature);
        delete feature;
    }
    return count;
}

void CollectFeatureFaces(const CMfgPtrList& features, AQVList<int>& faces) {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        CMfgFeature* feature = At(features, pos);
        if (!feature) continue;
        AQVList<int> own;
        feature->GetFaces(own);
        faces.AddAllUnique(own);
    }
}

int FindHoleChainSide(CMfgFeature* holeChain, AQVList<int> secondFaces, AQVList<int> thirdFaces, int& side) {
    side = 1;
    if (secondFaces.GetCount() == 0 && thirdFaces.GetCount() == 0) return 0;
    // With one group empty the answer needs no geometry, so holeChain is not looked at and may be
    // of another type.
    if (secondFaces.GetCount() == 0) {
        side = 0;
        return 1;
    }
    if (thirdFaces.GetCount() == 0) return 1;
    auto* chain = dynamic_cast<CMfgHoleChain*>(holeChain);
    QVHoleChain* recognized = chain ? chain->GetHoleChain() : nullptr;
    if (!recognized || recognized->holes.GetCount() == 0 || !recognized->holes[0]) return 0;
    // A list object of its own, because the search appends to it while the loop runs. GetCount is
    // read anew each round, which makes this a breadth-first spread.
    AQVList<int> visit = recognized->holes[0]->GetEnd2Faces();
    if (visit.GetCount() == 0) return 0;
    // The neighbour list only grows at its end, so the first group face in it stays the first: the
    // scan goes on from where it stopped, and the first hit decides.
    AQVList<int> neighbours;
    int scanned = 0;
    for (int v = 0; v < visit.GetCount(); ++v) {
        const int face = visit[v];
        // A zero tag ends the whole search, with side 1 as the answer.
        if (face == 0) break;
        QVTagList adjacent;
        GetAdjacentFacesByLoop(QVFace(face), adjacent, nullptr, nullptr);
        for (int a = 0; a < adjacent.GetCount(); ++a) neighbours.AddUnique(adjacent[a]);
        neighbours.AddUnique(face);
        // With start face 10 and neighbours 11 and 12, the list reads 11, 12, 10. If 11 belongs to
        // no group and 12 to the third, 11 is queued for a visit and 12 gives side 0. A face in
        // both groups counts as second, which is tested first.
        for (; scanned < neighbours.GetCount(); ++scanned) {
            const int f = neighbours[scanned];
            if (secondFaces.Find(f)) {
                side = 1;
                return 1;
            }
            if (thirdFaces.Find(f)) {
                side = 0;
                return 1;
            }
            visit.AddUnique(f);
        }
    }
    return 1;
}

int GetHoleChainTurnSide(CMfgFeature* holeChain, int& side) {
    auto* chain = dynamic_cast<CMfgHoleChain*>(holeChain);
    if (!chain) return 0;
    CMfgPtrList holes;
    chain->GetHoleFeatures(holes);
    for (CMfgPtrList::POSITION pos = holes.GetHeadPosition(); pos;) {
        CMfgFeature* hole = At(holes, pos);
        if (!hole) continue;
        CMfgFeature* next = nullptr;
        hole->GetNextFeature(next);
        if (!IsTurned(next)) continue;
        // Only the second class gives 1; the first, the third and a location without a class give
        // 0. When no hole qualifies, side is left as the caller set it.
        side = MillTurnLocationClass(Location(next)) == 2 ? 1 : 0;
        return 1;
    }
    return 0;
}

void AssignCoaxialHoles(const double axis[3], const double position[3], CMfgPtrList& first, CMfgPtrList& second,
                        CMfgPtrList& third, CMfgPtrList& rest) {
    if (IsNullAxis(axis) || !position) return;
    // Collected before anything moves, so a chain placed by this call cannot influence the
    // decision on the next one.
    AQVList<int> secondFaces, thirdFaces;
    CollectFeatureFaces(second, secondFaces);
    CollectFeatureFaces(third, thirdFaces);
    CMfgPtrList candidates;
    if (!second.IsEmpty() || !third.IsEmpty()) candidates.AddTailList(&first);
    candidates.AddTailList(&rest);
    if (candidates.IsEmpty()) return;

    const QVUnitVector turningAxis = normalise(QVVector(axis[0], axis[1], axis[2]));
    const QVPosition turningPoint(position[0], position[1], position[2]);
    CMfgPtrList toSecond, toThird;
    for (CMfgPtrList::POSITION pos = candidates.GetHeadPosition(); pos;) {
        CMfgFeature* feature = At(candidates, pos);
        auto* chain = dynamic_cast<CMfgHoleChain*>(feature);
        if (!chain || feature->GetCategory() != 0) continue;
        QVVector direction;
        QVPosition point;
        chain->GetAxisDirection(direction);
        chain->GetAxisPosition(point);
        if (direction.len() < QV_RESABS) continue;
        if (!AreAxesCollinear(turningAxis, turningPoint, normalise(direction), point)) continue;
        int side = 1;
        const int decided = rest.Find(feature) ? GetHoleChainTurnSide(feature, side)
                                               : FindHoleChainSide(feature, secondFaces, thirdFaces, side);
        if (!decided) continue;
        CMfgPtrList& bound = side == 1 ? toSecond : toThird;
        AddUnique(bound, feature);
        CMfgPtrList children;
        feature->GetChildFeatures(children);
        for (CMfgPtrList::POSITION c = children.GetHeadPosition(); c;) AddUnique(bound, children.GetNext(c));
    }
    // Runs after the loop, because rest.Find above must still see the lists as they came in. A
    // bound feature is taken out of first or, failing that, out of rest; a child found in neither
    // still joins the group.
    auto move = [&first, &rest](CMfgPtrList& bound, CMfgPtrList& group) {
        for (CMfgPtrList::POSITION pos = bound.GetHeadPosition(); pos;) {
            void* feature = bound.GetNext(pos);
            if (CMfgPtrList::POSITION at = first.Find(feature))
                first.RemoveAt(at);
            else if (CMfgPtrList::POSITION at2 = rest.Find(feature))
                rest.RemoveAt(at2);
            AddUnique(group, feature);
        }
    };
    move(toSecond, second);
    move(toThird, third);
}

// The four output lists are appended to, not cleared.
void SplitMillTurnFeatures(const CMfgPtrList& features, CMfgPtrList& first, CMfgPtrList& second, CMfgPtrList& third,
                           CMfgPtrList& rest) {
    std::vector<CMfgFeature*> pending;
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) pending.push_back(At(features, pos));
    const std::size_t n = pending.size();

    // The turned features of the first class go first; the first of them gives the turning axis.
    double axis[3] = {0, 0, 0}, position[3] = {0, 0, 0};
    std::vector<CMfgFeature*> ordered, others;
    for (CMfgFeature* feature : pending) {
        if (IsTurned(feature) && MillTurnLocationClass(Location(feature)) == 1) {
            // Axis and reference point come from the same feature. If its axis is null the next
            // one is asked; if none has an axis, the zero vector makes AssignCoaxialHoles move
            // nothing.
            if (IsNullAxis(axis))
                if (auto* turned = dynamic_cast<CMfgTurnFeature*>(feature)) {
                    turned->GetTurningAxis(axis);
                    turned->GetAxisRefPos(position);
                }
            ordered.push_back(feature);
        } else {
            others.push_back(feature);
        }
    }
    ordered.insert(ordered.end(), others.begin(), others.end());
    pending.swap(ordered);

    // Indexed by location class; index 0, for a code without a class, has no list.
    CMfgPtrList* groups[4] = {nullptr, &first, &second, &third};
    std::unordered_set<CMfgFeature*> done;
    for (std::size_t i = 0; i < n; ++i) {
        CMfgFeature* feature = pending[i];
        if (!IsTurned(feature)) continue;
        CMfgPtrList related;
        CMfgFeature::CollectRelatedFeatures(feature, related, 2);
        std::vector<CMfgFeature*> group;
        for (CMfgPtrList::POSITION pos = related.GetHeadPosition(); pos;) {
            CMfgFeature* member = At(related, pos);
            if (member && !done.count(member)) group.push_back(member);
        }
        CMfgPtrList* target = groups[MillTurnLocationClass(Location(feature))];
        for (CMfgFeature* member : group) {
            if (target) AddUnique(*target, member);
            // Blanks the slot rather than erasing it, so the outer loop's indexes hold; duplicates
            // of the member are blanked too.
            for (CMfgFeature*& entry : pending)
                if (entry == member) entry = nullptr;
            done.insert(member);
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        if (pending[i]) rest.AddTail(pending[i]);
    AssignCoaxialHoles(axis, position, first, second, third, rest);
}
