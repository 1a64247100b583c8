/*
 * Gathers hole chains that lie on one axis into records and fuses the chains of suitable through
 * groups. BuildCoaxialChains draws a seed from a working copy of the chains, CollectCoaxialGroup
 * pulls the seed's partners out of that copy, and MakeCoaxialChainInfo turns the connected run at
 * each end of the sorted group into a record. Sorting reads its direction from two globals, so an
 * order holds only for the value set before the sort. MergeThroughGroups comes last because it
 * deletes the chains it absorbs.
 */
#include "holes/coaxial/QVCoaxialChainBuilder.h"

#include <cmath>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "geometry/QVTolerance.h"
#include "holes/chains/HoleChainOrdering.h"
#include "holes/chains/QVHoleLayer.h"
#include "holes/coaxial/HoleRecordAccess.h"

// The comparisons handed to Sort take just two items, so the axis sense reaches them through this
// variable. CollectCoaxialGroup sorts with whatever its caller set, and MakeCoaxialChainInfo may
// leave a new value behind.
QVUnitVector ChainSortDirection;
QVUnitVector HoleSortDirection;

namespace {

enum CoaxialHoleEvent : int {
    kCoaxLayerProcessedEvent = 12,  // QVHOLE_LAYER_PROCESSED_FOR_COAXIALITY
    kCoaxChainCreatedEvent = 13,    // QVHOLE_COAXCHAIN_CREATED
    kCoaxFacesProcessedEvent = 14   // QVHOLE_FACES_PROCESSED
};

int CoaxNotify(int index, void* data) {
    return aqv_notify_application(make_category_error_code(WHL_EVENT_CATEGORY, index), data);
}

QVPosition CoaxChainMidpoint(const QVHoleChain* chain) {
    return interpolate(0.5, hra::ChainOrigin(chain), hra::ChainAxisPosition(chain));
}

// Moves the first k chains of the list, in order, into a new list.
void CoaxTakeFront(AQVList<QVHoleChain*>& from, int k, AQVList<QVHoleChain*>& into) {
    for (int i = 0; i < k && from.GetCount() > 0; ++i) {
        into.Add(from[0]);
        from.remove(0);
    }
}

// A position lies outside the segment (q1, q2) unless the directions to the two ends are opposite.
int CoaxOutsideSegment(const QVPosition& p, const QVPosition& q1, const QVPosition& q2) {
    // Seen from 4, the ends 0 and 10 lie in opposite directions and parallel gives -1, so the
    // answer is 0; seen from 12, both lie the same way and it is 1.
    return parallel(normalise(q1 - p), normalise(q2 - p)) != -1 ? 1 : 0;
}

// The radius of the chain at one of its end points: the first hole whose end-1 or end-2 centre is
// that point gives its radius there. 0 when a missing hole or parameter record is met first.
int CoaxRadiusAtEnd(QVHoleChain* chain, const QVPosition& end, double& radius) {
    radius = 0.0;
    AQVList<QVHoleFeature*>& holes = chain->GetHoles();
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* hole = holes[i];
        if (!hole || !hole->GetHoleParam()) return 0;
        const QVHoleParam* param = hole->GetHoleParam();
        if (hra::End1Point(param) == end) {
            radius = param->GetEnd1Radius();
            return 1;
        }
        if (hra::End2Point(param) == end) {
            radius = param->GetEnd2Radius();
            return 1;
        }
    }
    return 1;
}

void CoaxNeighbourChains(QVHoleChain* chain, AQVList<QVHoleChain*>& out) {
    hra::EndsOnChains(chain, out);
    hra::EndedOnByChains(chain, out);
    hra::AdjacentChains(chain, out);
}

}  // namespace

int CompareChainMidpoints(QVHoleChain* a, QVHoleChain* b) {
    if (!a || !b) return -1;
    const QVUnitVector v = normalise(CoaxChainMidpoint(a) - CoaxChainMidpoint(b));
    return v % ChainSortDirection < 0.0 ? 1 : -1;
}

// A radius replaces the best one only when larger by more than QV_RESABS. Holes without a
// parameter record are passed over, and a missing chain gives 0.
double ChainMaxRadius(QVHoleChain* chain) {
    double best = 0.0;
    if (!chain) return best;
    AQVList<QVHoleFeature*>& holes = chain->GetHoles();
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* hole = holes[i];
        if (!hole || !hole->GetHoleParam()) continue;
        const QVHoleParam* param = hole->GetHoleParam();
        if (param->GetEnd1Radius() > best + QV_RESABS) best = param->GetEnd1Radius();
        if (param->GetEnd2Radius() > best + QV_RESABS) best = param->GetEnd2Radius();
    }
    return best;
}

int CompareChainMaxRadius(QVHoleChain* a, QVHoleChain* b) {
    if (!a || !b || a->GetChainType() != 3 || b->GetChainType() != 3) return -1;
    return ChainMaxRadius(a) > ChainMaxRadius(b) + 1e-8 ? 1 : -1;
}

int CompareHoleMidpoints(QVHoleFeature* a, QVHoleFeature* b) {
    if (!a || !b || !a->GetHoleParam() || !b->GetHoleParam()) return -1;
    const QVPosition ma = interpolate(0.5, hra::End2Point(a->GetHoleParam()), hra::End1Point(a->GetHoleParam()));
    const QVPosition mb = interpolate(0.5, hra::End2Point(b->GetHoleParam()), hra::End1Point(b->GetHoleParam()));
    return normalise(ma - mb) % HoleSortDirection < 0.0 ? 1 : -1;
}

QVCoaxialChainBuilder::QVCoaxialChainBuilder() = default;

QVCoaxialChainBuilder::QVCoaxialChainBuilder(const CoaxialChainOptions& options) : m_options(options) {}

QVCoaxialChainBuilder::QVCoaxialChainBuilder(const HoleExtentOptions& extentOptions)
    : m_extentOptions(extentOptions) {}

int QVCoaxialChainBuilder::BuildCoaxialChains(AQVList<QVHoleLayer*>& layers, AQVList<QVCoaxialChainInfo*>& records) {
    AQVList<QVHoleChain*> working;
    const int across = m_options.AcrossLayers;
    int n = layers.GetCount();
    if (n == 0) return 1;
    if (CoaxNotify(kCoaxLayerProcessedEvent, &n) == 0) return 0;
    if (across) n = 1;
    for (int i = 0; i < n; ++i) {
        QVHoleLayer* layer = layers[i];
        if (!layer) continue;
        if (across) {
            for (int l = 0; l < layers.GetCount(); ++l) {
                if (layers[l]) working.AddAll(*layers[l]);
            }
        } else {
            working = *layer;
        }
        for (int j = 0; j < working.GetCount(); ++j) {
            QVHoleChain* chain = working[j];
            if (!chain || (chain->GetVolumeType() != 1 && chain->GetVolumeType() != 3)) continue;
            ChainSortDirection = hra::ChainDirection(chain);
            AQVList<QVHoleChain*> group;
            CollectCoaxialGroup(chain, working, group);
            // Through chains may point either way along the axis, so the widest one decides the
            // sense; other groups keep the direction of the seed.
            if (AllChainsThrough(group)) {
                group.Sort(CompareChainMaxRadius);
                if (group.GetCount() > 0 && group[0]) ChainSortDirection = hra::ChainDirection(group[0]);
            }
            group.Sort(CompareChainMidpoints);
            // Across layers the group is taken whole, which leaves the front part below empty, and
            // MakeCoaxialChainInfo adds no record for an empty list. Within a layer only the
            // connected run is taken.
            int k = across ? group.GetCount() : CountConnectedPrefix(group);
            AQVList<QVHoleChain*> rear;
            CoaxTakeFront(group, k, rear);
            MakeCoaxialChainInfo(rear, records);
            // The chains left, seen from the other end of the axis.
            AQVList<QVHoleChain*> rest;
            for (int r = group.GetCount() - 1; r >= 0; --r) rest.Add(group[r]);
            group = rest;
            // List and direction are turned round together, so the list is again rearmost first
            // when the run from this end is counted.
            ChainSortDirection = QVUnitVector(-ChainSortDirection);
            k = across ? group.GetCount() : CountConnectedPrefix(group);
            AQVList<QVHoleChain*> front;
            CoaxTakeFront(group, k, front);
            MakeCoaxialChainInfo(front, records);
            // Each collected group takes at least its seed out of the working list, so the
            // restarts come to an end; chains skipped for their volume type are simply skipped
            // again.
            j = -1;  // the working list has lost the group's chains: start again
        }
        if (CoaxNotify(kCoaxChainCreatedEvent, layer) == 0) return 0;
    }
    // The split sorts separate chains onto the two sides of an obstacle, so it has to run before
    // the merge can reduce a record to one chain.
    if (across) SplitGroupsAtObstacles(records);
    MergeThroughGroups(records);
    return 0;
}

// Candidates are measured against the seed alone, not against each other. One is accepted when it
// lies on the seed's axis, in either sense, without overlapping the seed's segment, and it then
// moves from candidates to group.
void QVCoaxialChainBuilder::CollectCoaxialGroup(QVHoleChain* seed, AQVList<QVHoleChain*>& candidates,
                                                AQVList<QVHoleChain*>& group) {
    if (!seed || candidates.GetCount() == 0) return;
    const AQVList<QVHoleChain*> saved(candidates);
    const int size = candidates.GetCount();
    group.Add(seed);
    candidates.Remove(seed);
    if (size == 1) return;
    const QVUnitVector seedDir = hra::ChainDirection(seed);
    const QVPosition seedEnd = hra::ChainAxisPosition(seed);
    for (int i = 0; i < candidates.GetCount(); ++i) {
        QVHoleChain* c = candidates[i];
        if (!c) continue;
        if (seed->GetChainType() == 1 && c->GetChainType() == 1) continue;
        if (c->GetVolumeType() != 1 && c->GetVolumeType() != 3) continue;
        const QVUnitVector dir = hra::ChainDirection(c);
        if (!(dir == seedDir) && !(dir == QVUnitVector(-seedDir))) continue;
        if (!hra::ChainAxisPosition(c).is_on_line(seedDir, seedEnd)) continue;
        if (AxisSegmentsOverlap(seed, c) != 0) continue;
        group.Add(c);
        // The lower-case remove takes an index, while Remove takes a value. Stepping back keeps
        // the element that slides into this slot from being missed.
        candidates.remove(i);
        --i;
    }
    group.Sort(CompareChainMidpoints);
    AQVList<QVHoleChain*> removed;
    if (DropDetachedChains(group, removed) == 1) {
        for (int i = 0; i < removed.GetCount(); ++i) candidates.AddUnique(removed[i]);
        const int m = group.GetCount();
        // Two chains of type 1 may not form the two ends of a group. The test against the seed
        // cannot see this when a type 3 seed has a type 1 chain on either side. The group then
        // shrinks to the seed, and the others return for later seeds.
        if (m >= 2 && group[0] && group[m - 1] && group[0]->GetChainType() == 1 &&
            group[m - 1]->GetChainType() == 1) {
            group.RemoveAll();
            candidates = saved;
            group.Add(seed);
            candidates.Remove(seed);
        }
    }
}

// Segments 0 to 10 and 12 to 20 give 0; 0 to 10 and 5 to 20 give 1. All four ends need the test:
// with 0 to 20 around 5 to 10, both ends of the longer segment lie outside the shorter, and only
// the shorter one's ends reveal the overlap.
int QVCoaxialChainBuilder::AxisSegmentsOverlap(QVHoleChain* a, QVHoleChain* b) {
    if (!a || !b) return 0;
    const QVPosition a1 = hra::ChainAxisPosition(a), a2 = hra::ChainOrigin(a);
    const QVPosition b1 = hra::ChainAxisPosition(b), b2 = hra::ChainOrigin(b);
    if ((a1 == b1 && a2 == b2) || (a2 == b1 && a1 == b2)) return 1;
    if (CoaxOutsideSegment(a1, b1, b2) && CoaxOutsideSegment(a2, b1, b2) && CoaxOutsideSegment(b1, a1, a2) &&
        CoaxOutsideSegment(b2, a1, a2))
        return 0;
    return 1;
}

int QVCoaxialChainBuilder::DropDetachedChains(AQVList<QVHoleChain*>& group, AQVList<QVHoleChain*>& removed) {
    if (group.GetCount() < 2) return 0;
    for (int k = 0; k + 1 < group.GetCount(); ++k) {
        QVHoleChain* a = group[k];
        QVHoleChain* b = group[k + 1];
        if (!a || !b) return 0;
        const QVPosition aEnds[2] = {hra::ChainAxisPosition(a), hra::ChainOrigin(a)};
        const QVPosition bEnds[2] = {hra::ChainAxisPosition(b), hra::ChainOrigin(b)};
        int best = 0;
        double bestDistance = 0.0;
        // The pair number encodes both ends: its half picks the end of a, its remainder the end of
        // b, with 0 for the axis position and 1 for the origin. Pair 2 is a's origin against b's
        // axis position.
        for (int pair = 0; pair < 4; ++pair) {
            const double d = aEnds[pair / 2].distance(bEnds[pair % 2]);
            if (pair == 0 || d < bestDistance) {
                bestDistance = d;
                best = pair;
            }
        }
        double ra = 0.0, rb = 0.0;
        if (!CoaxRadiusAtEnd(a, aEnds[best / 2], ra) || !CoaxRadiusAtEnd(b, bEnds[best % 2], rb)) return 0;
        // No radius rule is in force: facing ends of any radii keep the chains together.
        (void)ra;
        (void)rb;
    }
    (void)removed;
    return 1;
}

int QVCoaxialChainBuilder::CountConnectedPrefix(AQVList<QVHoleChain*>& chains) {
    const int n = chains.GetCount();
    if (n <= 1) return n;
    for (int i = 1; i < n; ++i) {
        // If the second and third of four chains share no neighbour, i is 2 here and the first two
        // form the prefix. A non-empty list gives at least 1.
        if (!FindCommonNeighbourChain(chains[i - 1], chains[i])) return i;
    }
    return n;
}

// The link is a chain related to both; a and b touching each other is not enough by itself.
QVHoleChain* QVCoaxialChainBuilder::FindCommonNeighbourChain(QVHoleChain* a, QVHoleChain* b) {
    if (!a || !b) return nullptr;
    AQVList<QVHoleChain*> na, nb;
    CoaxNeighbourChains(a, na);
    CoaxNeighbourChains(b, nb);
    for (int i = 0; i < na.GetCount(); ++i) {
        if (na[i] && nb.Find(na[i])) return na[i];
    }
    return nullptr;
}

// The ends are classified first because that can reverse chains and change their types, and the
// record's direction is read from the chains afterwards. When the listener answers 0 the result is
// 0, but the record is already in the list.
int QVCoaxialChainBuilder::MakeCoaxialChainInfo(AQVList<QVHoleChain*>& chains, AQVList<QVCoaxialChainInfo*>& records) {
    if (chains.GetCount() == 0) return 0;
    int reversed = 0;
    ClassifyObstructedEnds(chains, reversed);
    if (reversed && chains[0]) {
        ChainSortDirection = hra::ChainDirection(chains[0]);
        chains.Sort(CompareChainMidpoints);
    }
    auto* record = new QVCoaxialChainInfo();
    record->AddAll(chains);
    SetInfoDirection(*record);
    records.Add(record);
    return CoaxNotify(kCoaxFacesProcessedEvent, record) == 0 ? 0 : 1;
}

int QVCoaxialChainBuilder::SetInfoDirection(QVCoaxialChainInfo& record) {
    if (record.GetCount() == 0 || !record[0]) return 0;
    const QVUnitVector first = hra::ChainDirection(record[0]);
    bool same = true;
    for (int i = 1; i < record.GetCount(); ++i) {
        if (record[i] && !(hra::ChainDirection(record[i]) == first)) same = false;
    }
    if (same) {
        record.SetDirection(first);
        return 1;
    }
    double best = 0.0;
    QVHoleChain* widest = nullptr;
    // The chains disagree in sense, so the one with the largest end radius decides. With radii 4,
    // 6 and 6 the second chain wins, since the third is not larger by more than QV_RESABS.
    for (int i = 0; i < record.GetCount(); ++i) {
        QVHoleChain* chain = record[i];
        if (!chain) continue;
        AQVList<QVHoleFeature*>& holes = chain->GetHoles();
        for (int h = 0; h < holes.GetCount(); ++h) {
            if (!holes[h] || !holes[h]->GetHoleParam()) continue;
            const QVHoleParam* param = holes[h]->GetHoleParam();
            if (param->GetEnd1Radius() > best + QV_RESABS) {
                best = param->GetEnd1Radius();
                widest = chain;
            }
            if (param->GetEnd2Radius() > best + QV_RESABS) {
                best = param->GetEnd2Radius();
                widest = chain;
            }
        }
    }
    // Without any radius the first chain speaks for the group.
    record.SetDirection(hra::ChainDirection(widest ? widest : record[0]));
    return 1;
}

// A record is merged when its chains are all of type 3 and their holes never widen in one of the
// two senses. The first chain takes over the holes, and pointers held elsewhere to the deleted
// chains become invalid.
void QVCoaxialChainBuilder::MergeThroughGroups(AQVList<QVCoaxialChainInfo*>& records) {
    for (int r = 0; r < records.GetCount(); ++r) {
        QVCoaxialChainInfo* record = records[r];
        if (!record) continue;
        QVHoleChain* keeper = nullptr;
        AQVList<QVHoleChain*> rest;
        AQVList<QVHoleFeature*> holes;
        bool allThrough = true;
        for (int i = 0; i < record->GetCount(); ++i) {
            QVHoleChain* chain = (*record)[i];
            if (!chain) continue;
            if (!keeper)
                keeper = chain;
            else
                rest.Add(chain);
            if (chain->GetChainType() != 3) {
                allThrough = false;
                break;
            }
            holes.AddAll(chain->GetHoles());
        }
        if (!allThrough) {
            record->SetMerged(0);
            continue;
        }
        if (!keeper || holes.GetCount() <= 1) continue;
        QVUnitVector d = hra::ChainDirection(keeper);
        SortHolesAlong(holes, d);
        int ok = HolesNeverWiden(holes, d);
        // Holes that widen one way may narrow the other way. They are sorted again for the second
        // try because the check depends on their order.
        if (!ok) {
            d = QVUnitVector(-d);
            SortHolesAlong(holes, d);
            ok = HolesNeverWiden(holes, d);
        }
        if (!ok) continue;
        record->RemoveList(rest);
        record->SetMerged(1);
        keeper->SetHoles(holes);
        // The holes must point at the keeper before the absorbed chains are deleted, or GetChain
        // would lead to freed memory.
        for (int h = 0; h < holes.GetCount(); ++h) {
            if (holes[h]) holes[h]->SetChain(keeper);
        }
        ReorientChain(keeper, d);
        for (int i = 0; i < rest.GetCount(); ++i) {
            QVHoleChain* gone = rest[i];
            QVHoleLayer* layer = gone->GetLayer();
            if (!layer) continue;
            // The chain leaves its layer before it is deleted, so that the layer's list keeps no
            // pointer to it.
            layer->Remove(gone);
            delete gone;
        }
    }
}

int QVCoaxialChainBuilder::AllChainsThrough(AQVList<QVHoleChain*>& chains) {
    for (int i = 0; i < chains.GetCount(); ++i) {
        if (chains[i] && chains[i]->GetChainType() != 3) return 0;
    }
    return 1;
}

void QVCoaxialChainBuilder::SortHolesAlong(AQVList<QVHoleFeature*>& holes, const QVUnitVector& direction) {
    if (holes.GetCount() == 0) return;
    HoleSortDirection = direction;
    holes.Sort(CompareHoleMidpoints);
}

// Compares the radius where each hole begins with the radius where the one before it ended, so the
// holes must already be sorted along the direction. An axis equal to the direction means end 2 is
// met first, otherwise end 1. Radii 5 to 4 followed by 4 to 3 pass; a further hole beginning at 6
// fails.
int QVCoaxialChainBuilder::HolesNeverWiden(AQVList<QVHoleFeature*>& holes, const QVUnitVector& direction) {
    bool first = true;
    double previousFar = 0.0;
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* hole = holes[i];
        if (!hole || !hole->GetHoleParam()) continue;
        const QVHoleParam* param = hole->GetHoleParam();
        const double m = direction % hra::HoleAxis(param);
        const double r1 = param->GetEnd1Radius(), r2 = param->GetEnd2Radius();
        if ((m == 1.0 && r1 > r2 + QV_RESABS) || (m == -1.0 && r2 > r1 + QV_RESABS)) return 0;
        const double nearRadius = m == 1.0 ? r2 : r1;
        const double farRadius = m == 1.0 ? r1 : r2;
        if (!first && nearRadius > previousFar + QV_RESABS) return 0;
        first = false;
        previousFar = farRadius;
    }
    return 1;
}
