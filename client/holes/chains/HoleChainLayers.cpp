// The two build operations, chaining by shared surface, hole layers and their order.
#include <cmath>

#include "geometry/QVTolerance.h"
#include "holes/chains/HoleChainEvents.h"
#include "holes/chains/HoleChainGeometry.h"
#include "holes/chains/HoleChainOrdering.h"
#include "holes/chains/HoleChainServices.h"
#include "holes/chains/HoleFaceIndex.h"
#include "holes/chains/QVHoleChainBuilder.h"

using namespace hole_chain_geom;

namespace {

// Name of a working value that OrderLayer writes on the chains of a layer and takes off again
// before it returns.
const char* const kChainDegreeName = "ChainDegree";

// The related chains that order a layer: each once, without null entries and without the chain
// itself (a relation between two holes of one chain does not order the chain against itself).
AQVList<QVHoleChain*> LayerRelatedChains(QVHoleChain* chain, AQVList<QVHoleChain*>* related) {
    // Takes over the list passed in and deletes it after copying, so callers hand in the getter's
    // result directly and must not keep it. A null list gives an empty result.
    AQVList<QVHoleChain*> out;
    if (related) {
        for (int i = 0; i < related->GetCount(); ++i) {
            QVHoleChain* c = (*related)[i];
            if (c && c != chain) out.AddUnique(c);
        }
        delete related;
    }
    return out;
}

std::int64_t LayerChainDegree(QVHoleChain* chain) {
    std::int64_t degree = 0;
    // Asked first, so that a chain without a value list counts as degree 0.
    if (chain->HasValueList()) chain->GetValueList()->GetLongValue(kChainDegreeName, &degree);
    return degree;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Build operations

int QVHoleChainBuilder::BuildChains(AQVList<QVHoleFeature*>& holes, AQVList<QVHoleChain*>& chains) {
    RemoveNarrowHoles(holes);
    // The narrow-hole step above works on the caller's own list. From here on a copy is used, so
    // holes dropped for chaining stay in the caller's list, which the recess step at the end
    // reads.
    AQVList<QVHoleFeature*> work(holes);
    RemoveLoneTorusHoles(work);
    DetectOutwardSense(work);
    RelateHoles(work);
    if (m_options.GetMixedTypeHole() == 1) {
        BuildMixedChains(work, chains);
    } else {
        ChainCoaxialHoles(work, chains);
        FinishCoaxialChains(chains);
    }
    ConvertAdjacentToEndOn(chains);
    DropPartialChains(chains);
    if (m_options.GetFindRecesses()) ApplyRecesses(chains, holes);
    return 1;
}

int QVHoleChainBuilder::BuildChainsAndLayers(AQVList<QVHoleFeature*>& holes, AQVList<QVHoleLayer*>& layers) {
    RemoveNarrowHoles(holes);
    AQVList<QVHoleFeature*> first(holes);
    RemoveLoneTorusHoles(first);
    AQVList<QVHoleFeature*> second(first);
    // second starts as a copy of first, so with partial holes allowed it already holds the holes
    // to chain. The later steps read second alone.
    if (m_options.GetPartialHole() == 0) RemovePartialHoles(first, second);
    DetectOutwardSense(second);
    RelateHoles(second);
    AQVList<QVHoleChain*> local;
    if (m_options.GetMixedTypeHole() == 1) {
        if (m_options.GetChainBySharedSurface() == 1) {
            BuildSurfaceChains(second, local);
        } else {
            BuildMixedChains(second, local);
        }
    } else {
        ChainCoaxialHoles(second, local);
        FinishCoaxialChains(local);
        if (m_options.GetSplitInaccessibleHoleChain()) SplitInaccessibleChains(local);
        ApplyDirection(local);
    }
    DropPartialChains(local);
    if (m_options.GetCorrectHoleChainAxis()) CorrectChainAxes(local);
    OrientTwoHoleThroughChains(local);
    // Each chain put into a layer is taken out of local, so what is left there afterwards has no
    // owner among the layers.
    AQVList<QVHoleLayer*> built = BuildLayers(local);
    layers = built;
    // Chains that no layer took (the application stopped the layering) would be in no result
    // list: they are released here, and their holes no longer name them.
    if (local.GetCount() > 0) {
        AQVList<QVHoleChain*> unplaced(local);
        DeleteChains(local, unplaced);
    }
    if (m_options.GetFindRecesses()) ApplyRecessesToLayers(layers, holes);
    return 1;
}

int QVHoleChainBuilder::CompareHolesByEnd2Radius(QVHoleFeature* a, QVHoleFeature* b) {
    if (!a || !b || !a->GetHoleParam() || !b->GetHoleParam()) return 0;
    const double ra = std::fabs(a->GetHoleParam()->GetEnd2Radius());
    const double rb = std::fabs(b->GetHoleParam()->GetEnd2Radius());
    const int pa = a->GetVolumeType() == 2;
    const int pb = b->GetVolumeType() == 2;
    // Radii within QV_RESABS count as equal, and then a hole of volume type 2 ranks after one of
    // another type. Otherwise the smaller radius goes first: 5 against 3 answers 1, and 3 against
    // 5 answers -1.
    if (std::fabs(ra - rb) < QV_RESABS && (pa || pb)) {
        if (pa && !pb) return 1;
        return -1;
    }
    return ra > rb + QV_RESABS ? 1 : -1;
}

int QVHoleChainBuilder::BuildSurfaceChains(AQVList<QVHoleFeature*>& holes, AQVList<QVHoleChain*>& chains) {
    // The order matters beyond the event: it decides which hole seeds a chain first.
    holes.Sort(CompareHolesByEnd2Radius);
    int count = holes.GetCount();
    if (!hole_chain_events::Send(hole_chain_events::kLayerCreated, &count)) return 0;
    for (int i = 0; i < holes.GetCount(); ++i) {
        // A set chain is the mark for a hole already taken in the loop below, so chains from an
        // earlier run have to be cleared first.
        if (holes[i]) holes[i]->SetChain(nullptr);
    }
    // The lookups below pass just a face, so the index over these holes has to stay in place until
    // the loop is done.
    HoleFaceIndexScope index(holes);
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* seed = holes[i];
        // Sent before the checks, so the application also hears of holes that an earlier chain has
        // taken. A reply of 0 ends the loop but keeps the chains made so far.
        if (!hole_chain_events::Send(hole_chain_events::kChainFeatureProcessed, seed)) break;
        if (!seed || seed->GetChain() || seed->GetFaces().GetCount() == 0) continue;
        QVHoleChain* chain = new QVHoleChain();
        AQVList<int> faceSet;
        if (!HoleChainCollectSurfaceFaces(seed->GetFaces()[0], faceSet)) {
            // When no face set can be collected, whatever was gathered is dropped and the seed's
            // first face stands alone.
            faceSet.RemoveAll();
            faceSet.Add(seed->GetFaces()[0]);
        }
        AQVList<QVHoleFeature*> members;
        for (int f = 0; f < faceSet.GetCount(); ++f) {
            const AQVList<QVHoleFeature*>* owners = FindHoleFaceIndex(faceSet[f]);
            if (!owners) continue;
            for (int k = 0; k < owners->GetCount(); ++k) {
                QVHoleFeature* h = (*owners)[k];
                if (!h || h->GetChain()) continue;
                members.Add(h);
                // Marked at once, so a hole that owns several faces of the set, say two half
                // cylinders, joins the chain a single time.
                h->SetChain(chain);
            }
        }
        if (members.GetCount() == 0) {
            delete chain;
            continue;
        }
        QVHoleFeature* lead = members[0];
        chain->SetHoles(members);
        if (!lead->GetHoleParam()) {
            // The chain is not handed out; it is released and its members no longer name it.
            DestroyChain(chain);
            return 1;
        }
        chain->SetVolumeType(lead->GetVolumeType());
        const int leadMixed = lead->GetVolumeType() == 3;
        SetChainVolumeType(chain);
        SetDirectionOf(chain, AxisOf(lead->GetHoleParam()));
        chain->SetChainType(0);
        if (leadMixed) SetMixedChainEnds(chain);
        ClassifyAndOrientChain(members);
        chains.Add(chain);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Layers

AQVList<QVHoleLayer*> QVHoleChainBuilder::BuildLayers(AQVList<QVHoleChain*>& chains) {
    AQVList<QVHoleLayer*> layers;
    int count = chains.GetCount();
    // A refusal here leaves every chain in the caller's list and answers no layers.
    if (!hole_chain_events::Send(hole_chain_events::kLayersToProcess, &count)) return layers;
    AQVList<QVHoleChain*> processed;
    while (chains.GetCount() > 0) {
        QVHoleChain* seed = chains[0];
        if (!seed) {
            // A null entry has to be removed here, or the loop would meet it again at the front
            // without end.
            chains.remove(0);
            continue;
        }
        QVHoleLayer* layer = new QVHoleLayer();
        layers.Add(layer);
        AQVList<QVHoleChain*> group;
        group.Add(seed);
        // The group grows while it is walked, so the count is read anew each time and relations
        // are followed to their end. If A ends on B and B is adjacent to C, the group goes from A
        // to A, B and then to A, B, C, all in one layer.
        for (int g = 0; g < group.GetCount(); ++g) {
            QVHoleChain* chain = group[g];
            group.AddAllUnique(LayerRelatedChains(chain, chain->GetEndsOnChains()));
            group.AddAllUnique(LayerRelatedChains(chain, chain->GetEndedOnByChains()));
            group.AddAllUnique(LayerRelatedChains(chain, chain->GetAdjacentChains()));
            // Kept across layers, so that a split partner already placed in an earlier layer is
            // not pulled into this one.
            processed.AddAllUnique(group);
            AQVList<QVHoleChain*> linked;
            chain->GetSplitChains(linked);
            for (int l = 0; l < linked.GetCount(); ++l) {
                if (!linked[l] || processed.Find(linked[l])) continue;
                group.AddUnique(linked[l]);
                processed.Add(linked[l]);
            }
        }
        OrderLayer(group);
        layer->SetChains(group);
        const int goOn = hole_chain_events::Send(hole_chain_events::kLayerForCoaxiality, layer);
        // Done before the reply is looked at: the layer is already in the result, so its chains
        // must leave the list even when the application stops, or the caller would release them.
        // It also takes out the seed, which lets the loop end.
        chains.RemoveList(group);
        if (!goOn) return layers;
    }
    return layers;
}

void QVHoleChainBuilder::OrderLayer(AQVList<QVHoleChain*>& group) {
    // Sorts the layer so that a chain comes after the chains that end on it. The degree of a chain
    // is the number of such chains still to be placed, and a chain is placed when its degree is 0.
    AQVList<QVHoleChain*> work;
    for (int i = 0; i < group.GetCount(); ++i) {
        if (group[i]) work.AddUnique(group[i]);
    }
    for (int i = 0; i < work.GetCount(); ++i) {
        QVHoleChain* chain = work[i];
        const AQVList<QVHoleChain*> endedOn = LayerRelatedChains(chain, chain->GetEndedOnByChains());
        std::int64_t degree = 0;
        for (int j = 0; j < endedOn.GetCount(); ++j) {
            // Chains outside the group are not counted, since they are never placed here and would
            // hold the degree above 0.
            if (work.Find(endedOn[j])) ++degree;
        }
        chain->GetValueList()->SetLongValue(kChainDegreeName, degree);
    }
    // work shrinks with each pass, so the full set is kept for the membership test and for the
    // clean-up at the end.
    const AQVList<QVHoleChain*> members(work);
    AQVList<QVHoleChain*> result;
    while (work.GetCount() > 0) {
        AQVList<QVHoleChain*> rest;
        // Degrees drop during the pass, so a target further down the list can follow at once. With
        // A ending on B and B on C, the order A, B, C is settled in one pass, while C, B, A takes
        // three, placing A, then B, then C.
        for (int i = 0; i < work.GetCount(); ++i) {
            QVHoleChain* chain = work[i];
            if (LayerChainDegree(chain) != 0) {
                rest.Add(chain);
                continue;
            }
            result.Add(chain);
            const AQVList<QVHoleChain*> endsOn = LayerRelatedChains(chain, chain->GetEndsOnChains());
            for (int j = 0; j < endsOn.GetCount(); ++j) {
                QVHoleChain* target = endsOn[j];
                if (!members.Find(target)) continue;
                target->GetValueList()->SetLongValue(kChainDegreeName, LayerChainDegree(target) - 1);
            }
        }
        // A pass that places nothing means the remaining chains wait for each other, such as two
        // that end on one another. They are appended in their present order, which also keeps the
        // loop from running forever.
        if (rest.GetCount() == work.GetCount()) {
            result.AddAll(work);
            break;
        }
        work = rest;
    }
    for (int i = 0; i < members.GetCount(); ++i) {
        if (members[i]->HasValueList()) members[i]->GetValueList()->RemoveValue(kChainDegreeName);
    }
    // The caller's group is replaced by the sorted one, in which null and repeated entries are
    // gone.
    group = result;
}
