// The hole mapper's reshaping of the chains between chain building and mapping: coaxial groups
// merged into their first chain, holes turned to their chain and ordered along it, two-hole chains
// oriented for compound matching, chains that must keep their faces marked, holes without chain
// dropped, chains off the set-up direction left over, and, for local runs, the picked faces grown
// and the chains beside them told apart.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "containers/AQVLinList.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"
#include "holes/chains/QVHoleLayer.h"
#include "holes/coaxial/QVCoaxialChainBuilder.h"
#include "holes/mapping/CMfgHoleMapper.h"
#include "modelutil/TopologyAccessors.h"

namespace {

QVPosition HoleMiddlePoint(const QVHoleParam* param) {
    return QVPosition((param->end1AxisPoint[0] + param->end2AxisPoint[0]) / 2.0,
                      (param->end1AxisPoint[1] + param->end2AxisPoint[1]) / 2.0,
                      (param->end1AxisPoint[2] + param->end2AxisPoint[2]) / 2.0);
}

// Of the points, the pair whose projections onto the line through `linePoint` along `direction`
// lie farthest apart (a later pair wins only when farther by more than QV_RESABS), ordered along
// the direction. 0 without points.
int FarthestPairAlongAxisForMapper(const std::vector<QVPosition>& points, const QVUnitVector& direction,
                                   const QVPosition& linePoint, QVPosition& first, QVPosition& second) {
    if (points.empty()) return 0;
    auto along = [&](const QVPosition& p) {
        return (p[0] - linePoint[0]) * direction[0] + (p[1] - linePoint[1]) * direction[1] +
               (p[2] - linePoint[2]) * direction[2];
    };
    // Starting at -1 lets the first pair, a point with itself, win at distance 0, so a single
    // point comes back as both ends. Of positions 0, 10 and 4 along the line, 0 and 10 win.
    size_t a = 0, b = 0;
    double best = -1.0;
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = i; j < points.size(); ++j) {
            const double d = std::fabs(along(points[i]) - along(points[j]));
            if (best < 0.0 || d > best + QV_RESABS) {
                best = d;
                a = i;
                b = j;
            }
        }
    if (along(points[a]) <= along(points[b])) {
        first = points[a];
        second = points[b];
    } else {
        first = points[b];
        second = points[a];
    }
    return 1;
}

// Goes with reversing the axis: points, extremes and radii must change ends as one set, or they
// would describe the wrong end. The end types on the hole feature are not touched.
void SwapHoleParamEnds(QVHoleParam* param) {
    std::swap(param->end1AxisPoint, param->end2AxisPoint);
    std::swap(param->end1Extreme, param->end2Extreme);
    std::swap(param->end1Other, param->end2Other);
    std::swap(param->end1Radius, param->end2Radius);
}

int HasClosedEnd(const QVHoleFeature* hole) { return hole->end1Type == 1 || hole->end2Type == 1; }
int HasOpenEnd(const QVHoleFeature* hole) { return hole->end1Type == 2 || hole->end2Type == 2; }

// 1 when the loop across the first co-edge of the list is an outer loop; 1 for an empty list.
int OpeningLiesInOuterLoop(const AQVList<int>& coEdges) {
    if (coEdges.GetCount() == 0) return 1;
    const QVCoEdge partner = GetPartnerCoEdge(QVCoEdge(coEdges[0]));
    if (partner.IsNull()) return 0;
    return IsOuterLoop(MILLoop(partner.GetLoop().GetTag())) == 1 ? 1 : 0;
}

}  // namespace

// The first chain of each record takes over the holes of the others and goes to `result`; the
// others go to `absorbed`. An empty record, or one whose first entry is null, is skipped.
void CMfgHoleMapper::CollectCoaxialResultChains(AQVList<QVCoaxialChainInfo*>& records, AQVList<QVHoleChain*>& result,
                                                AQVList<QVHoleChain*>& absorbed) {
    for (int r = 0; r < records.GetCount(); ++r) {
        QVCoaxialChainInfo* record = records[r];
        if (!record) continue;
        const AQVList<QVHoleChain*> chains(*record);
        if (chains.GetCount() == 0 || !chains[0]) continue;
        QVHoleChain* a = chains[0];
        const int firstType = a->chainType;
        // A single chain only has its matching holes merged; this branch sets neither direction
        // nor type, sorts nothing and absorbs nothing.
        if (record->m_merged == 1) {
            if (chains.GetCount() != 1) continue;
            AQVList<QVHoleFeature*> holes(a->holes);
            MergeMatchingCoaxialHoles(holes);
            result.AddUnique(a);
            a->SetHoles(holes);
            continue;
        }
        AQVList<QVHoleFeature*> holes;
        for (int c = 0; c < chains.GetCount(); ++c)
            if (chains[c]) holes.AddAllUnique(chains[c]->holes);
        // Taken once, so each later chain is compared with the first chain and not with the
        // smallest radius so far. With 5 for the first chain and 3 and 4 for the next two, both
        // qualify, and the last one settles the direction.
        const double aMin = GetChainMinRadius(a);
        for (int c = 1; c < chains.GetCount(); ++c) {
            QVHoleChain* b = chains[c];
            if (!b) continue;
            const QVVector da(a->direction[0], a->direction[1], a->direction[2]);
            const QVVector db(b->direction[0], b->direction[1], b->direction[2]);
            if (!(da == db) && (b->chainType == 1 || GetChainMinRadius(b) < aMin - QV_RESABS)) a->SetDirection(b->direction);
            if (b->chainType == 1 && b->chainType != firstType) a->chainType = 1;
        }
        for (int h = 0; h < holes.GetCount(); ++h)
            if (holes[h]) holes[h]->chain = a;
        MergeMatchingCoaxialHoles(holes);
        // The order matters: AlignChainHoles reads the chain's hole list and sets its origin, and
        // SortChainHoles measures distances from that origin.
        a->SetHoles(holes);
        AlignChainHoles(a);
        SortChainHoles(a);
        result.AddUnique(a);
        for (int c = 1; c < chains.GetCount(); ++c)
            if (chains[c] && chains[c] != a) absorbed.AddUnique(chains[c]);
    }
}

// A noted chain that holds holes by now stays in the result. An empty one is taken out and goes to
// `leftovers`, unless `absorbed` already has it, so it isn't handed on twice. Clearing the notes
// keeps them from being handled again.
void CMfgHoleMapper::DropChainsEmptiedByMerge(AQVList<QVHoleChain*>& result, AQVList<QVHoleChain*>& absorbed,
                                             AQVList<QVHoleChain*>& leftovers) {
    for (int i = 0; i < m_emptiedChains.GetCount(); ++i) {
        QVHoleChain* chain = m_emptiedChains[i];
        if (!chain || chain->GetHoleCount() != 0) continue;
        result.Remove(chain);
        if (!absorbed.Find(chain)) leftovers.AddUnique(chain);
    }
    m_emptiedChains.RemoveAll();
}

// Needs two passes, because the reference direction is settled only after the last hole has been
// seen. The chain's own direction serves as reference only when no hole has a parameter record.
int CMfgHoleMapper::AlignChainHoles(QVHoleChain* chain) {
    if (!chain) return 0;
    const AQVList<QVHoleFeature*>& holes = chain->holes;
    double reference[3] = {chain->direction[0], chain->direction[1], chain->direction[2]};
    int haveReference = 0;
    std::vector<QVPosition> points;
    points.reserve(2 * static_cast<size_t>(holes.GetCount()));
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* hole = holes[i];
        if (!hole || !hole->param) continue;
        // The first hole with a record gives a provisional reference, and each hole with a closed
        // end replaces it, so the last closed one decides. For open, closed, open it is the second
        // hole's axis.
        if (!haveReference || HasClosedEnd(hole)) {
            for (int k = 0; k < 3; ++k) reference[k] = hole->param->axis[k];
            haveReference = 1;
        }
        points.push_back(hole->param->end2AxisPoint);
        points.push_back(hole->param->end1AxisPoint);
    }
    const QVUnitVector unitReference(reference[0], reference[1], reference[2]);
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* hole = holes[i];
        if (!hole || !hole->param) continue;
        const QVUnitVector axis(hole->param->axis[0], hole->param->axis[1], hole->param->axis[2]);
        // A hole without an open end keeps its axis even when it opposes the reference. Axis and
        // ends change together so that both ends keep their places relative to the axis.
        if (parallel(axis, unitReference) == -1 && HasOpenEnd(hole)) {
            hole->param->SetAxis(unitReference[0], unitReference[1], unitReference[2]);
            SwapHoleParamEnds(hole->param);
        }
    }
    QVPosition first, second;
    // Turning a hole swaps its end points but leaves the set of points the same, so the list from
    // the first pass still holds. Holes from 0 to 10 and from 10 to 25 give an origin at 0 and an
    // axisPosition at 25.
    if (FarthestPairAlongAxisForMapper(points, unitReference, chain->axisPosition, first, second)) {
        chain->origin = first;
        chain->axisPosition = second;
    }
    chain->SetDirection(unitReference[0], unitReference[1], unitReference[2]);
    return 1;
}

// Takes the hole nearest to the origin again and again. After AlignChainHoles the origin is the
// lowest end along the direction, so growing distance means further along the chain: middles at 5
// and 20 come out in that order.
int CMfgHoleMapper::SortChainHoles(QVHoleChain* chain) {
    if (!chain || chain->GetHoleCount() <= 1 || AreChainHolesSorted(chain)) return 1;
    AQVList<QVHoleFeature*> remaining(chain->holes);
    AQVList<QVHoleFeature*> sorted;
    while (QVHoleFeature* nearest = TakeNearestHole(remaining, chain->origin)) sorted.Add(nearest);
    // Holes without a parameter record cannot be placed; they keep their order at the end.
    sorted.AddAll(remaining);
    chain->SetHoles(sorted);
    return 1;
}

int CMfgHoleMapper::AreChainHolesSorted(QVHoleChain* chain) {
    if (!chain || chain->GetHoleCount() <= 1) return 1;
    double previous = 0.0;
    for (int i = 0; i < chain->holes.GetCount(); ++i) {
        QVHoleFeature* hole = chain->holes[i];
        if (!hole || !hole->param) continue;
        const double d = HoleMiddlePoint(hole->param).distance(chain->origin);
        if (d < previous - QV_RESABS) return 0;
        previous = d;
    }
    return 1;
}

// Gives null when no hole with a parameter record is left nearer than 1.0e9, which ends the loop
// in SortChainHoles. At equal distance the earlier hole in the list wins, so ties keep their
// order.
QVHoleFeature* CMfgHoleMapper::TakeNearestHole(AQVList<QVHoleFeature*>& holes, const QVPosition& position) {
    double best = 1.0e9;
    QVHoleFeature* chosen = nullptr;
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* hole = holes[i];
        if (!hole || !hole->param) continue;
        const double d = HoleMiddlePoint(hole->param).distance(position);
        if (d < best - QV_RESABS) {
            best = d;
            chosen = hole;
        }
    }
    if (chosen) holes.Remove(chosen);
    return chosen;
}

// Gives 0.0 for a null chain or one whose holes all lack a record. `found` is needed because no
// positive radius could undercut the starting value of 0.0.
double CMfgHoleMapper::GetChainMinRadius(QVHoleChain* chain) {
    if (!chain) return 0.0;
    int found = 0;
    double r = 0.0;
    for (int i = 0; i < chain->holes.GetCount(); ++i) {
        QVHoleFeature* hole = chain->holes[i];
        if (!hole || !hole->param) continue;
        if (!found || hole->param->radius < r - QV_RESABS) r = hole->param->radius;
        found = 1;
    }
    return r;
}

int CMfgHoleMapper::HolesShareEndCentre(QVHoleFeature* a, QVHoleFeature* b) {
    if (!a || !b || !a->param || !b->param) return 0;
    const QVPosition* pa[2] = {&a->param->end1AxisPoint, &a->param->end2AxisPoint};
    const QVPosition* pb[2] = {&b->param->end1AxisPoint, &b->param->end2AxisPoint};
    for (const QVPosition* x : pa)
        for (const QVPosition* y : pb)
            if (*x == *y) return 1;
    return 0;
}

// Points the chain from its wider to its narrower hole: with radii 5 and 3 it has to run from the
// first hole to the second, and is reversed if it runs the other way. Holes that share an end
// centre are left alone.
int CMfgHoleMapper::OrientTwoHoleChains(AQVList<QVHoleChain*>& chains) {
    for (int i = 0; i < chains.GetCount(); ++i) {
        QVHoleChain* chain = chains[i];
        if (!chain || chain->GetHoleCount() != 2) continue;
        QVHoleFeature* h0 = chain->holes[0];
        QVHoleFeature* h1 = chain->holes[1];
        if (!h0 || !h1 || !h0->param || !h1->param) continue;
        if (HolesShareEndCentre(h0, h1)) continue;
        auto larger = [](const QVHoleParam* p) {
            return p->end1Radius > p->end2Radius + QV_RESABS ? p->end1Radius : p->end2Radius;
        };
        // With equal radii this is 0, so the second hole counts as the start and the chain points
        // towards the first.
        const int firstWider = larger(h0->param) > larger(h1->param) + QV_RESABS;
        const QVPosition& from = firstWider ? h0->param->axisPoint : h1->param->axisPoint;
        const QVPosition& to = firstWider ? h1->param->axisPoint : h0->param->axisPoint;
        const QVVector v = to - from;
        const QVVector direction(chain->direction[0], chain->direction[1], chain->direction[2]);
        if (v == QVNullVector) continue;
        if (parallel(v, direction) == -1) {
            chain->SetDirection(-chain->direction[0], -chain->direction[1], -chain->direction[2]);
            // Origin and axisPosition are the two ends in the order of the direction, so they must
            // change places with it.
            std::swap(chain->origin, chain->axisPosition);
        }
    }
    return 1;
}

// Concerns chains of type 3 whose holes are all partial; a single hole that is not partial exempts
// the chain. The outer openings are read as end 2 of the first hole and end 1 of the last, so the
// holes must already be in order. An end without co-edges passes.
void CMfgHoleMapper::CheckThroughChainEnds(AQVList<QVHoleChain*>& chains) {
    for (int i = 0; i < chains.GetCount(); ++i) {
        QVHoleChain* chain = chains[i];
        if (!chain || chain->chainType != 3 || chain->GetHoleCount() == 0) continue;
        int allPartial = 1;
        QVHoleFeature* first = nullptr;
        QVHoleFeature* last = nullptr;
        for (int h = 0; h < chain->holes.GetCount(); ++h) {
            QVHoleFeature* hole = chain->holes[h];
            if (!hole) continue;
            if (!first) first = hole;
            last = hole;
            if (!hole->partial) allPartial = 0;
        }
        if (!first || !allPartial) continue;
        int passes = OpeningLiesInOuterLoop(first->end2CoEdges);
        if (passes) passes = OpeningLiesInOuterLoop(last->end1CoEdges);
        if (!passes) chain->suppressible = 0;
    }
}

// A hole survives only through a chain in `chains`, so that list must hold every chain whose holes
// are still needed.
void CMfgHoleMapper::DropUnchainedHoles(AQVList<QVHoleChain*>& chains, AQVList<QVHoleFeature*>& holes,
                                        AQVList<QVHoleLayer*>& layers) {
    AQVList<QVHoleFeature*> chained;
    for (int i = 0; i < chains.GetCount(); ++i)
        if (chains[i]) chained.AddAllUnique(chains[i]->holes);
    AQVList<QVHoleFeature*> orphans;
    const AQVList<QVHoleFeature*> all(holes);
    for (int i = 0; i < all.GetCount(); ++i) {
        QVHoleFeature* hole = all[i];
        if (hole && !chained.Find(hole)) {
            holes.Remove(hole);
            orphans.Add(hole);
        }
    }
    if (orphans.GetCount() == 0) return;
    // The layers' chains must let go of the holes before these are deleted, or they would keep
    // dangling pointers.
    RemoveHolesFromLayerChains(layers, orphans);
    aqv_delete_hole_features(&orphans);
}

// Stops at the first chain that held the hole, which relies on a hole being in at most one chain
// of the layers.
int CMfgHoleMapper::RemoveHolesFromLayerChains(AQVList<QVHoleLayer*>& layers, AQVList<QVHoleFeature*>& holes) {
    for (int h = 0; h < holes.GetCount(); ++h) {
        QVHoleFeature* hole = holes[h];
        int done = 0;
        for (int l = 0; l < layers.GetCount() && !done; ++l) {
            QVHoleLayer* layer = layers[l];
            if (!layer) continue;
            for (int c = 0; c < layer->GetCount() && !done; ++c) {
                QVHoleChain* chain = (*layer)[c];
                if (chain && chain->holes.Remove(hole)) done = 1;
            }
        }
    }
    return 1;
}

// `accessible` must have been worked out before this call, since it is only read here. Without a
// set-up direction nothing is moved.
void CMfgHoleMapper::DropChainsOffSetupDirection(CMfgRecognitionOptions*, AQVList<QVHoleChain*>& chains,
                                                 AQVList<QVHoleChain*>& leftovers) {
    if (m_hasSetupDirection != 1) return;
    const AQVList<QVHoleChain*> all(chains);
    for (int i = 0; i < all.GetCount(); ++i) {
        QVHoleChain* chain = all[i];
        if (chain && chain->accessible == 0) {
            chains.Remove(chain);
            leftovers.AddUnique(chain);
        }
    }
}

// The chains stay in the list and only lose the flag. It is never set back to 1 here, so a 0 from
// CheckThroughChainEnds survives. A chain without holes touches nothing and loses it too.
void CMfgHoleMapper::ClearChainsOutsidePickedFaces(AQVList<QVHoleChain*>& chains) {
    for (int i = 0; i < chains.GetCount(); ++i) {
        QVHoleChain* chain = chains[i];
        if (!chain) continue;
        int touches = 0;
        for (int h = 0; h < chain->holes.GetCount() && !touches; ++h) {
            QVHoleFeature* hole = chain->holes[h];
            if (!hole) continue;
            for (const AQVList<int>* list : {&hole->faces, &hole->end1BottomFaces, &hole->end2BottomFaces})
                for (int f = 0; f < list->GetCount() && !touches; ++f)
                    if (m_pickedFaces.Find((*list)[f])) touches = 1;
        }
        if (!touches) chain->suppressible = 0;
    }
}

void CMfgHoleMapper::ExtendPickedFaces(AQVList<int>& faces) {
    AQVList<int> noted;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList outer;
        GetFaceLoopEdges(QVFace(faces[i]), &outer, nullptr);
        for (int c = 0; c < outer.num_entry(); ++c) {
            const QVCoEdge coedge(outer[c]);
            const int convexity = coedge.GetConvexity();
            if (convexity != 1 && convexity != 3) continue;
            const QVFace across = coedge.GetAdjacentFace();
            if (!across.IsNull()) noted.AddUnique(across.GetTag());
        }
    }
    // Added after the loop, so the faces grow by one ring only: with A picked, B next to A and C
    // next to B alone, B is added and C is not. Adding inside the loop would let the growth run
    // on.
    faces.AddAllUnique(noted);
}
