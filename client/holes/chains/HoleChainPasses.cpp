// The passes over finished chains: split where a tool entering from the start cannot pass, the
// set-up direction pass, axis correction of through chains narrowing and widening again, the
// orientation of two-hole through chains, and the recess pass.
#include <cmath>

#include "geometry/QVTolerance.h"
#include "holes/chains/HoleChainGeometry.h"
#include "holes/chains/HoleChainOrdering.h"
#include "holes/chains/HoleChainServices.h"
#include "holes/chains/QVHoleChainBuilder.h"

using namespace hole_chain_geom;

namespace {

// Wraps one chain for FinishCoaxialChains and AddSplitChains, which take lists.
AQVList<QVHoleChain*> SingleChainList(QVHoleChain* chain) {
    AQVList<QVHoleChain*> list;
    list.Add(chain);
    return list;
}

// A recess's faces: its second face list followed by the faces of its first not yet in it.
AQVList<int> RecessFaceSet(QVRecessFeature* recess) {
    AQVList<int> faces(recess->GetCompanionFaces());
    faces.AddAllUnique(recess->GetRecessFaces());
    return faces;
}

}  // namespace

// Compares the radius at the entry end with the radius at the far end; the entry is end 2, or end
// 1 when reversed. It gives -1 when the hole widens inwards, 1 when it narrows and 0 when both
// agree within kFixedTol. With end 2 at 4 and end 1 at 5 the answer is -1, and 1 when reversed.
int GetHoleTaperSense(int reversed, QVHoleParam* param) {
    if (!param) return 0;
    const double r1 = param->GetEnd1Radius();
    const double r2 = param->GetEnd2Radius();
    if (reversed == 0) {
        if (r2 < r1 - kFixedTol) return -1;
        if (r2 > r1 + kFixedTol) return 1;
        return 0;
    }
    if (r1 < r2 - kFixedTol) return -1;
    if (r1 > r2 + kFixedTol) return 1;
    return 0;
}

// The test is on volume type 2. The return value is the number of chains looked at, not the number
// collected, so callers check the size of out instead. Null entries are dropped, which lets later
// steps use the collected chains without a check.
int CollectChainsOfState2(AQVList<QVHoleChain*>& chains, AQVList<QVHoleChain*>& out) {
    for (int i = 0; i < chains.GetCount(); ++i) {
        if (chains[i] && chains[i]->GetVolumeType() == 2) out.Add(chains[i]);
    }
    return chains.GetCount();
}

int CollectLayerChainsOfState2(AQVList<QVHoleLayer*>& layers, AQVList<QVHoleChain*>& out) {
    for (int i = 0; i < layers.GetCount(); ++i) {
        if (!layers[i]) continue;
        AQVList<QVHoleChain*> copy(*layers[i]);
        CollectChainsOfState2(copy, out);
    }
    return layers.GetCount();
}

int QVHoleChainBuilder::IsChainAxisReversed(QVHoleChain* chain) {
    if (!chain) return 0;
    // The chain counts as reversed when its axis position lies behind its origin as seen along its
    // direction. This relies on end points that match the present hole order.
    return UnitDot(AxisPositionOf(chain) - OriginOf(chain), DirectionOf(chain)) < -kFixedTol ? 1 : 0;
}

int QVHoleChainBuilder::IsSplitPoint(int reversed, QVHoleFeature* a, QVHoleFeature* b) {
    if (!a || !b || !a->GetHoleParam() || !b->GetHoleParam()) return 0;
    QVHoleParam* pa = a->GetHoleParam();
    QVHoleParam* pb = b->GetHoleParam();
    const int sa = GetHoleTaperSense(reversed, pa);
    const int sb = GetHoleTaperSense(reversed, pb);
    // A hole that widens inwards forces a cut on its own, whichever of the two it is.
    if (sa == -1 || sb == -1) return 1;
    const double far = reversed == 0 ? pa->GetEnd1Radius() : pa->GetEnd2Radius();
    if (sa == 0 && sb == 0) {
        const double other = reversed == 0 ? pb->GetEnd1Radius() : pb->GetEnd2Radius();
        // For two straight holes the cut falls where the second is wider: radius 3 followed by 5
        // is a split point, 5 followed by 3 is not.
        return far < other - kFixedTol ? 1 : 0;
    }
    // With a taper involved, the far end of the first hole must be at least as wide as both ends
    // of the second, within the tolerance.
    return (far < pb->GetEnd2Radius() - kFixedTol || far < pb->GetEnd1Radius() - kFixedTol) ? 1 : 0;
}

int QVHoleChainBuilder::SplitInaccessibleChains(AQVList<QVHoleChain*>& chains) {
    if (chains.GetCount() == 0) return 0;
    // The count is read again on each turn, so the chains appended below are examined too. Each
    // cut handles only the first split point, and further ones in the remainder are found when the
    // loop reaches the new chain.
    for (int c = 0; c < chains.GetCount(); ++c) {
        QVHoleChain* chain = chains[c];
        if (!chain || chain->GetHoleCount() < 2) continue;
        const int reversed = IsChainAxisReversed(chain);
        AQVList<QVHoleFeature*> copy(chain->GetHoles());
        int k = -1;
        for (int i = 0; i + 1 < copy.GetCount(); ++i) {
            if (copy[i] && copy[i + 1] && IsSplitPoint(reversed, copy[i], copy[i + 1])) {
                k = i;
                break;
            }
        }
        if (k < 0) continue;
        AQVList<QVHoleFeature*> rest;
        // Removal shifts the later holes into position k + 1, so the index stays fixed. With radii
        // 5, 3, 4 the first split point is k = 1: two holes stay and the third moves to rest. The
        // chain pointer is cleared so that the new chain can claim the hole.
        while (copy.GetCount() > k + 1) {
            QVHoleFeature* h = copy[k + 1];
            copy.remove(k + 1);
            if (h) h->SetChain(nullptr);
            rest.Add(h);
        }
        if (rest.GetCount() > 0 && rest[0]) {
            QVHoleFeature* lead = rest[0];
            QVHoleChain* split = new QVHoleChain();
            lead->SetChain(split);
            split->SetVolumeType(lead->GetVolumeType());
            AQVList<QVHoleFeature*> members;
            members.Add(lead);
            for (int i = 1; i < rest.GetCount(); ++i) {
                // A hole that already names a chain has been claimed, for instance through an
                // earlier duplicate entry, and is passed over.
                if (!rest[i] || rest[i]->GetChain()) continue;
                rest[i]->SetChain(split);
                members.AddUnique(rest[i]);
            }
            split->SetHoles(members);
            AQVList<QVHoleChain*> single = SingleChainList(split);
            FinishCoaxialChains(single);
            chains.Add(split);
        }
        chain->SetHoles(copy);
        AQVList<QVHoleChain*> single = SingleChainList(chain);
        FinishCoaxialChains(single);
    }
    return 1;
}

void QVHoleChainBuilder::ApplyDirection(AQVList<QVHoleChain*>& chains) {
    double raw[3] = {0, 0, 0};
    m_options.GetDirection(raw);
    const QVVector d = UnitOf(QVVector(raw[0], raw[1], raw[2]));
    if (d == QVVector(0, 0, 0)) return;
    // New chains are gathered apart and joined after the loop. They are already marked as not
    // accessible and must not be cut a second time.
    AQVList<QVHoleChain*> added;
    const int n = chains.GetCount();
    for (int c = 0; c < n; ++c) {
        QVHoleChain* chain = chains[c];
        if (!chain) continue;
        const int sense = parallel(UnitOf(DirectionOf(chain)), d);
        if (sense == 0) {
            chain->SetAccessible(0);
        } else {
            CutChainForDirection(chain, sense, added);
        }
    }
    chains.AddAllUnique(added);
}

void QVHoleChainBuilder::CutChainForDirection(QVHoleChain* chain, int sense, AQVList<QVHoleChain*>& newChains) {
    if (!chain) return;
    // Only a through chain can be entered from its other end. A chain of another type that points
    // against the direction is marked and left as it was.
    if (chain->GetChainType() != 3 && sense == -1) {
        chain->SetAccessible(0);
        return;
    }
    if (sense == -1) ReverseChain(chain);
    AQVList<QVHoleFeature*>& holes = chain->GetHoles();
    const int count = holes.GetCount();
    // k counts the leading holes that can be reached from the start of the chain.
    int k = 0;
    for (int i = 0; i < count; ++i) {
        QVHoleFeature* h = holes[i];
        if (!h || !h->GetHoleParam()) continue;
        QVHoleParam* p = h->GetHoleParam();
        if (p->GetEnd2Radius() < p->GetEnd1Radius() - QV_RESABS) break;
        k = i + 1;
        QVHoleFeature* previous = i > 0 ? holes[i - 1] : nullptr;
        // The hole was counted just above, but a narrower far end in front of it blocks the way,
        // so k goes back to i. With straight holes of radii 5, 3, 4, k reaches 3 at the last hole
        // and returns to 2.
        if (previous && previous->GetHoleParam() &&
            previous->GetHoleParam()->GetEnd1Radius() < p->GetEnd2Radius() - QV_RESABS) {
            k = i;
            break;
        }
    }
    if (k == count) return;
    if (k > 0) {
        AQVList<QVHoleFeature*> rest;
        // The remainder is collected before TruncateChain runs, because holes refers to the
        // chain's own list and is shortened by that call.
        for (int i = k; i < count; ++i) {
            if (holes[i]) rest.AddUnique(holes[i]);
        }
        TruncateChain(chain, k);
        if (rest.GetCount() > 0) {
            AQVList<QVHoleChain*> fresh;
            ChainCoaxialHoles(rest, fresh);
            FinishCoaxialChains(fresh);
            for (int i = 0; i < fresh.GetCount(); ++i) {
                if (!fresh[i]) continue;
                // The reachable part keeps its state, while whatever was formed from the cut-off
                // holes cannot be reached from this direction.
                fresh[i]->SetAccessible(0);
                newChains.AddUnique(fresh[i]);
            }
        }
        return;
    }
    // Here not even the first hole can be entered, so the reversal made for the test is undone
    // before the chain is marked.
    if (sense == -1) ReverseChain(chain);
    chain->SetAccessible(0);
}

void QVHoleChainBuilder::TruncateChain(QVHoleChain* chain, int n) {
    if (!chain || n <= 0) return;
    AQVList<QVHoleFeature*>& holes = chain->GetHoles();
    AQVList<QVHoleFeature*> kept;
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* h = holes[i];
        if (i < n) {
            // The search in kept protects a hole listed twice: if one entry lies before the cut,
            // the hole still belongs to this chain and keeps its pointer.
            kept.Add(h);
        } else if (h && h->GetChain() == chain && !kept.Find(h)) {
            // A hole cut off the chain no longer names it.
            h->SetChain(nullptr);
        }
    }
    chain->SetHoles(kept);
    // The last hole has changed, so the axis position has to be taken again from the new one.
    SetChainEndPoints(chain);
    if (kept.GetCount() == 0 || !kept[0] || !kept[kept.GetCount() - 1]) return;
    // The end types are read without regard to hole direction and classified by the chain-type
    // table shared with every other classification, so that a truncated chain carries the same
    // code as any chain with those ends.
    const int startType = kept[0]->GetEnd2Type();
    const int endType = kept[kept.GetCount() - 1]->GetEnd1Type();
    int code = 0;
    if (startType == endType) {
        EqualEndsChainType(startType, code);
    } else {
        MixedEndsChainType(startType, endType, code);
    }
    chain->SetChainType(code);
}

int QVHoleChainBuilder::CorrectChainAxes(AQVList<QVHoleChain*>& chains) {
    // The count is fixed before the loop, so the opposite chains appended below are not corrected
    // in turn.
    const int n = chains.GetCount();
    for (int c = 0; c < n; ++c) {
        QVHoleChain* chain = chains[c];
        if (!chain || chain->GetChainType() != 3) continue;
        // The direction is copied here because ReorientChain may reverse the chain, while the
        // opposite chain needs the negated original.
        const QVVector d = DirectionOf(chain);
        if (chain->GetHoleCount() < 2) continue;
        const int reversed = IsChainAxisReversed(chain);
        AQVList<QVHoleFeature*>& holes = chain->GetHoles();
        int k = -1;
        for (int i = 0; i + 1 < holes.GetCount(); ++i) {
            if (holes[i] && holes[i + 1] && IsSplitPoint(reversed, holes[i], holes[i + 1])) {
                k = i;
                break;
            }
        }
        if (k < 0) continue;
        AQVList<QVHoleFeature*> rest;
        for (int i = k + 1; i < holes.GetCount(); ++i) {
            rest.Add(holes[i]);
            if (holes[i]) holes[i]->SetChain(nullptr);
        }
        chain->RemoveHoles(rest);
        ReorientChain(chain, d);
        // The cut-off part is approached from the far side, so its last hole leads and the others
        // follow in reverse order. With radii 5, 3, 5 the cut comes after the second hole: the
        // chain keeps 5 and 3 along d, and the last 5 forms a chain along -d.
        QVHoleFeature* lead = rest.GetCount() > 0 ? rest[rest.GetCount() - 1] : nullptr;
        if (!lead || lead->GetChain()) continue;
        QVHoleChain* opposite = new QVHoleChain();
        lead->SetChain(opposite);
        opposite->SetVolumeType(lead->GetVolumeType());
        AQVList<QVHoleFeature*> members;
        members.Add(lead);
        for (int i = rest.GetCount() - 2; i >= 0; --i) {
            if (!rest[i] || rest[i]->GetChain()) continue;
            rest[i]->SetChain(opposite);
            members.AddUnique(rest[i]);
        }
        opposite->SetHoles(members);
        ReorientChain(opposite, -d);
        chains.Add(opposite);
        // The chain records the chain split from it. RemoveChainHolesOnFaces takes such an entry
        // out again before it deletes a chain.
        chain->AddSplitChains(SingleChainList(opposite));
    }
    return 1;
}

void QVHoleChainBuilder::OrientTwoHoleThroughChains(AQVList<QVHoleChain*>& chains) {
    for (int c = 0; c < chains.GetCount(); ++c) {
        QVHoleChain* chain = chains[c];
        if (!chain || chain->GetChainType() != 3 || chain->GetHoleCount() != 2) continue;
        QVHoleFeature* first = chain->GetHoles()[0];
        QVHoleFeature* second = chain->GetHoles()[1];
        if (!first || !second || !first->GetHoleParam() || !second->GetHoleParam()) continue;
        const double m1 = std::max(first->GetHoleParam()->GetEnd1Radius(), first->GetHoleParam()->GetEnd2Radius());
        const double m2 = std::max(second->GetHoleParam()->GetEnd1Radius(), second->GetHoleParam()->GetEnd2Radius());
        // Turns the chain so that the wider hole comes first, each hole measured by its larger
        // end. Maximum radii 3 and 5 lead to a reversal. A second hole lying within the first is
        // left in place, since the containing hole belongs in front.
        if (m2 > m1 + kFixedTol && !IsHoleWithin(second, first)) ReverseChain(chain);
    }
}

// ---------------------------------------------------------------------------------------------
// Recess pass

namespace {

// Runs the recess search on every protrusion chain and gathers the recesses of kind 1, each once.
AQVList<QVRecessFeature*> FindProtrusionRecesses(AQVList<QVHoleChain*>& protrusions) {
    AQVList<QVRecessFeature*> recesses;
    HoleChainRecessSearch search;
    for (int i = 0; i < protrusions.GetCount(); ++i) {
        QVHoleChain* chain = protrusions[i];
        search.FindRecess(chain);
        QVRecessFeature* recess = chain->GetRecess();
        if (recess && recess->GetKind() == 1) recesses.AddUnique(recess);
    }
    return recesses;
}

}  // namespace

int QVHoleChainBuilder::ApplyRecesses(AQVList<QVHoleChain*>& chains, AQVList<QVHoleFeature*>& holes) {
    AQVList<QVHoleChain*> protrusions;
    CollectChainsOfState2(chains, protrusions);
    if (protrusions.GetCount() == 0) return 0;
    // All recesses are found before the first hole is removed, so the search sees the complete
    // chains.
    AQVList<QVRecessFeature*> recesses = FindProtrusionRecesses(protrusions);
    RemoveRecessHoles(recesses, chains, holes);
    return 1;
}

int QVHoleChainBuilder::ApplyRecessesToLayers(AQVList<QVHoleLayer*>& layers, AQVList<QVHoleFeature*>& holes) {
    AQVList<QVHoleChain*> protrusions;
    CollectLayerChainsOfState2(layers, protrusions);
    if (protrusions.GetCount() == 0) return 0;
    AQVList<QVRecessFeature*> recesses = FindProtrusionRecesses(protrusions);
    RemoveRecessHolesFromLayers(recesses, layers, holes);
    return 1;
}

void QVHoleChainBuilder::RemoveRecessHoles(AQVList<QVRecessFeature*>& recesses, AQVList<QVHoleChain*>& chains,
                                           AQVList<QVHoleFeature*>& holes) {
    for (int r = 0; r < recesses.GetCount(); ++r) {
        if (!recesses[r]) continue;
        AQVList<int> faces = RecessFaceSet(recesses[r]);
        RemoveChainHolesOnFaces(chains, faces, holes);
    }
}

void QVHoleChainBuilder::RemoveRecessHolesFromLayers(AQVList<QVRecessFeature*>& recesses,
                                                     AQVList<QVHoleLayer*>& layers,
                                                     AQVList<QVHoleFeature*>& holes) {
    for (int r = 0; r < recesses.GetCount(); ++r) {
        if (!recesses[r]) continue;
        AQVList<int> faces = RecessFaceSet(recesses[r]);
        for (int l = 0; l < layers.GetCount();) {
            QVHoleLayer* layer = layers[l];
            if (!layer) {
                ++l;
                continue;
            }
            // The removal works on a copy of the layer's chain list and may delete chains, so a
            // changed list has to be written back to the layer.
            AQVList<QVHoleChain*> work(*layer);
            const int changed = RemoveChainHolesOnFaces(work, faces, holes);
            if (work.GetCount() == 0) {
                // The next layer moves into this position, so l is not advanced.
                layers.remove(l);
                delete layer;
                continue;
            }
            if (changed) layer->SetChains(work);
            ++l;
        }
    }
}

int QVHoleChainBuilder::RemoveChainHolesOnFaces(AQVList<QVHoleChain*>& chains, AQVList<int>& faces,
                                                AQVList<QVHoleFeature*>& holes) {
    int changed = 0;
    for (int c = 0; c < chains.GetCount();) {
        QVHoleChain* chain = chains[c];
        // Chains of volume type 2 are the ones the recesses were found on, and they keep their
        // holes.
        if (!chain || chain->GetVolumeType() == 2) {
            ++c;
            continue;
        }
        AQVList<QVHoleFeature*> kept(chain->GetHoles());
        const int before = kept.GetCount();
        RemoveHolesOnFaces(kept, faces, holes);
        if (kept.GetCount() == 0) {
            chains.remove(c);
            // Its holes are deleted already; the chain must not reach them again.
            chain->SetHoles(AQVList<QVHoleFeature*>());
            // Other chains may still list this one among their split chains, so those entries go
            // before the chain is deleted.
            for (int i = 0; i < chains.GetCount(); ++i) {
                if (chains[i]) chains[i]->splitChains.remove(chain, nullptr);
            }
            delete chain;
            changed = 1;
            continue;
        }
        if (kept.GetCount() < before) {
            chain->SetHoles(kept);
            AQVList<QVHoleChain*> single = SingleChainList(chain);
            // A chain that lost some of its holes is finished again, because its ends may have
            // changed.
            FinishCoaxialChains(single);
            changed = 1;
        }
        ++c;
    }
    return changed;
}

void QVHoleChainBuilder::RemoveHolesOnFaces(AQVList<QVHoleFeature*>& chainHoles, AQVList<int>& faces,
                                            AQVList<QVHoleFeature*>& holes) {
    for (int i = 0; i < chainHoles.GetCount();) {
        QVHoleFeature* h = chainHoles[i];
        if (!h) {
            ++i;
            continue;
        }
        AQVList<int> outside;
        h->GetAllFaces(outside, 0);
        outside.RemoveList(faces);
        // A hole goes only if every one of its faces belongs to the recess. With faces 1 and 4
        // against the set 1, 2, 3, face 4 is left over and the hole stays. A hole that reports no
        // faces is removed as well.
        if (outside.GetCount() > 0) {
            ++i;
            continue;
        }
        chainHoles.remove(i);
        // Repeats until no entry is left, so that the caller's list keeps no pointer to the
        // deleted hole even if it was listed more than once.
        while (holes.remove(h, nullptr)) {
        }
        AQVList<QVHoleFeature*> single;
        single.Add(h);
        // Unlinking needs the hole alive and therefore comes before the delete.
        UnlinkHoles(single);
        delete h;
    }
}
