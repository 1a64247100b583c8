/*
 * Removes chains of blends from a body, one attempt at a time, and tells the application about
 * each step. The chains are put in order and then tried in passes until a pass brings nothing more
 * or the application stops the run. Each attempt saves the records and the suppressor's own edge
 * and face lists and sets a partition mark on the body, so that both can be put back together.
 * Clusters go the same way, wrapped in a temporary chain. The two entries at the end run a new
 * suppressor and turn its result or an exception into an outcome.
 */
#include "Chamfil/Recognise/CflSuppressor.h"

#include <vector>

#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflCliffSuppressor.h"
#include "Chamfil/Recognise/CflClusters.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "Chamfil/Recognise/CflSuppressorChains.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILPartitionMark.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "featuremodel/QVOutcome.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// In a run, 12 is sent once at the start, 14 and 15 before each attempt, 6 after each success and
// 13 once at the end.
constexpr int kSupChainsToProcess = 12;
constexpr int kSupSuppressionOver = 13;
constexpr int kSupPreSuppressChain = 14;
constexpr int kSupSuppressAttempt = 15;
constexpr int kSupPostSuppressChain = 6;
// The margin of the wide-fillet angle test.
constexpr double kSupAngleMargin = 1e-11;

int SupNotify(int local, void* data) {
    return aqv_notify_application(make_category_error_code(CFL_EVENT_CATEGORY, local), data);
}

// The tags that `get` lists of a body, in its order; none for a null or dead body.
AQVList<int> SupBodyTags(int body, int (QVBody::*get)(QVTagList&) const) {
    AQVList<int> out;
    if (body == 0 || !MDLIsEntity(body))
        return out;
    QVTagList tags;
    (QVBody(body).*get)(tags);
    for (int i = 0; i < tags.GetCount(); ++i)
        out.Append(tags[i]);
    return out;
}

// Calls `fn` with each suppressed feature of the chains, in chain order.
template <class Fn> void SupEachSuppressedFeature(const AQVList<CflChain*>& chains, Fn fn) {
    // A feature that belongs to two chains is passed twice, so the callbacks have to bear a
    // repeated visit.
    for (int i = 0; i < chains.GetCount(); ++i) {
        if (!chains[i])
            continue;
        const AQVList<CflFeature*> feats = chains[i]->GetFeatures();
        for (int k = 0; k < feats.GetCount(); ++k)
            if (feats[k] && feats[k]->IsSuppressed())
                fn(feats[k]);
    }
}

// What an attempt may change outside the body, kept so that a refused or failed attempt can be
// undone together with the body's roll-back.
struct SupAttemptState {
    // For the created-edge records a count is enough: new ones are taken to sit at the end of the
    // list, so Restore pops down to the old count.
    struct FeatureState {
        CflFeature* feature;
        int suppressed;
        CflFeatureData* data; // copy, owned
        CflGeom* geom;        // copy, owned
        int records;          // created-edge records before the attempt
    };
    std::vector<FeatureState> features;
    std::vector<std::pair<CflChain*, int>> chains;
    AQVList<int> knownEdges, currentFaces, claimedEdges;

    SupAttemptState(CflSuppressor& s, CflChain* chain)
        : knownEdges(s.knownEdges), currentFaces(s.currentFaces), claimedEdges(s.claimedEdges) {
        const AQVList<CflFeature*> feats = chain->GetFeatures();
        for (int i = 0; i < feats.GetCount(); ++i) {
            CflFeature* f = feats[i];
            if (!f)
                continue;
            bool seen = false;
            // A feature that the chain lists twice gets one entry, and so one pair of copies.
            for (const FeatureState& k : features)
                seen = seen || k.feature == f;
            if (seen)
                continue;
            features.push_back({f, f->IsSuppressed(), f->GetData() ? f->GetData()->Clone() : nullptr,
                                f->GetGeom() ? f->GetGeom()->Clone() : nullptr,
                                f->GetEdgeFeatures() ? f->GetEdgeFeatures()->GetCount() : 0});
        }
        // The leaf chains need their own entries, because SuppressChain can have suppressed some
        // of them in an earlier pass while the whole chain stayed unsuppressed.
        chains.emplace_back(chain, chain->IsSuppressed());
        const AQVList<CflLeafChain*> leafs = chain->GetLeafChains();
        for (int i = 0; i < leafs.GetCount(); ++i)
            if (leafs[i])
                chains.emplace_back(leafs[i], leafs[i]->IsSuppressed());
    }
    ~SupAttemptState() {
        for (FeatureState& k : features) {
            delete k.data;
            delete k.geom;
        }
    }
    // A copied state would delete the same cloned data and geometry twice.
    SupAttemptState(const SupAttemptState&) = delete;
    SupAttemptState& operator=(const SupAttemptState&) = delete;

    // May run more than once for one attempt, as TrySuppressChain does after a failed wide-fillet
    // try and again after a failed face deletion: the saved values are assigned, not handed over.
    // Data and geometry are written into the existing objects, so pointers to them stay good.
    void Restore(CflSuppressor& s) {
        s.knownEdges = knownEdges;
        s.currentFaces = currentFaces;
        s.claimedEdges = claimedEdges;
        for (const auto& [c, state] : chains)
            c->SetSuppressed(state);
        for (FeatureState& k : features) {
            k.feature->SetSuppressed(k.suppressed);
            if (k.data && k.feature->GetData())
                *k.feature->GetData() = *k.data;
            RestoreGeom(k.feature->GetGeom(), k.geom);
            AQVList<CflEdgeFeature*>* records = k.feature->GetEdgeFeatures();
            while (records && records->GetCount() > k.records)
                delete records->Pop();
        }
    }

    // Assigning through the base class would copy just the base part, so the kind selects the full
    // type to assign. Objects of different kinds, and kinds other than 1 to 4, are left alone.
    static void RestoreGeom(CflGeom* into, const CflGeom* from) {
        if (!into || !from || into->GetKind() != from->GetKind())
            return;
        switch (into->GetKind()) {
        case 1:
            *static_cast<CflConstEdgeFillet*>(into) = *static_cast<const CflConstEdgeFillet*>(from);
            break;
        case 2:
            *static_cast<CflVariableEdgeFillet*>(into) = *static_cast<const CflVariableEdgeFillet*>(from);
            break;
        case 3:
            *static_cast<CflVertexFillet*>(into) = *static_cast<const CflVertexFillet*>(from);
            break;
        case 4:
            *static_cast<CflEdgeChamfer*>(into) = *static_cast<const CflEdgeChamfer*>(from);
            break;
        default:
            break;
        }
    }
};

} // namespace

CflSuppressorParams* init_cfl_suppressor_params(CflSuppressorParams* params) {
    if (params)
        *params = CflSuppressorParams();
    return params;
}

// ---- Chain helpers --------------------------------------------------------------------------------

AQVList<int> CflFaceLoopCoEdges(int face) {
    // Lists the outer loop's entries first, then those of the inner loops. A 0 or dead tag gives
    // an empty list.
    AQVList<int> out;
    if (face == 0 || !MDLIsEntity(face))
        return out;
    QVTagList outer, inner;
    GetFaceLoopEdges(QVFace(face), &outer, &inner);
    for (int i = 0; i < outer.GetCount(); ++i)
        out.Append(outer[i]);
    for (int i = 0; i < inner.GetCount(); ++i)
        out.Append(inner[i]);
    return out;
}

// An edge that the face uses on both sides, such as a seam, is listed once.
AQVList<int> CflFaceEdges(int face) {
    AQVList<int> out;
    if (face == 0 || !MDLIsEntity(face))
        return out;
    AqvLinkList<int> edges;
    QVFace(face).GetEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i)
        out.AddUnique(edges[i]);
    return out;
}

AQVList<int> CflBodyFaces(int body) {
    return SupBodyTags(body, &QVBody::GetAllFaces);
}

AQVList<int> CflBodyEdges(int body) {
    return SupBodyTags(body, &QVBody::GetAllEdges);
}

int CflFaceAcross(int coedge) {
    const QVCoEdge c(coedge);
    if (coedge == 0 || c.GetPartner().GetTag() == 0)
        return 0;
    return c.GetAdjacentFace().GetTag();
}

int CflIsSmoothEdge(int edge) {
    if (edge == 0)
        return 0;
    // The convexity is read at the edge's first coedge; codes 2, 3 and 4 count as smooth.
    const int code = QVCoEdge(MILEdge(edge).GetFirstCoEdge().GetTag()).GetConvexity();
    return code >= 2 && code <= 4 ? 1 : 0;
}

// Returns 1 when the first coedge lies on side 1 or the face across lies on side 2, and 0 in the
// mirrored cases. The coedge's own face is asked first, so the face across decides only when its
// own is on neither side. If no face is found, the answer is 0 as well.
int CflEdgeOrientationFlag(int edge, const AQVList<int>& side1, const AQVList<int>& side2) {
    const QVCoEdge first(MILEdge(edge).GetFirstCoEdge().GetTag());
    const int own = first.GetFace().GetTag();
    const int other = CflFaceAcross(first.GetTag());
    if (own && side1.Find(own))
        return 1;
    if (own && side2.Find(own))
        return 0;
    if (other && side1.Find(other))
        return 0;
    if (other && side2.Find(other))
        return 1;
    return 0;
}

void CflChainPruneFeatureData(CflChain* chain) {
    if (chain)
        chain->UpdateFeatureData();
}

void CflChainRefreshSideFaces(CflChain* chain) {
    if (chain)
        chain->UpdateSideFaces();
}

AQVList<CflChain*> CflChainAdjacentChains(const CflChain* chain) {
    AQVList<CflChain*> out;
    if (!chain)
        return out;
    out.AddAllUnique(chain->GetCrossNeighbourChains());
    out.AddAllUnique(chain->GetRestingChains());
    out.AddAllUnique(chain->GetSupportChains());
    return out;
}

// A run is broken when two consecutive edges of one side have no common end within QV_RESABS. The
// last and first edges are not compared, so an open run passes, and so does a side with fewer than
// two edges. A feature without data ends the test with 0 at once.
int HasBrokenSpringRun(CflChain* chain) {
    if (!chain)
        return 0;
    const AQVList<CflFeature*> feats = chain->GetFeatures();
    for (int i = 0; i < feats.GetCount(); ++i) {
        if (!feats[i])
            continue;
        CflFeatureData* data = feats[i]->GetData();
        if (!data)
            return 0;
        for (const AQVList<int>* side : {&data->GetSide1Edges(), &data->GetSide2Edges()}) {
            for (int k = 0; k + 1 < side->GetCount(); ++k) {
                const QVEdge a = QVCoEdge((*side)[k]).GetEdge(), b = QVCoEdge((*side)[k + 1]).GetEdge();
                QVPosition common;
                const double tolerance = QV_RESABS;
                if (!FindCommonEndPosition(a, b, &common, &tolerance))
                    return 1;
            }
        }
    }
    return 0;
}

// ---- The run --------------------------------------------------------------------------------------

void CflSuppressor::SuppressChains(int body, AQVList<CflChain*>& chains, int) {
    // Read afresh for each run, so edges known from an earlier run on this suppressor do not carry
    // over.
    knownEdges = CflBodyEdges(body);
    int count = chains.GetCount();
    SupNotify(kSupChainsToProcess, &count);

    // Notes the edges created by suppressions from before this run. The clean-up after the passes
    // leaves their records alone.
    AQVList<int> oldCreated;
    SupEachSuppressedFeature(chains, [&](CflFeature* feature) {
        if (feature->GetEdgeFeatures())
            oldCreated.AddAllUnique(feature->GetEdgeFeatures()->GetEdgeTags());
    });
    for (int i = 0; i < chains.GetCount(); ++i)
        if (chains[i])
            chains[i]->SetSuppressed(chains[i]->IsSuppressed());

    OrderChains(chains);

    AQVList<CflChain*> done;
    int attempts = 0;
    // One suppression can clear the way for a chain refused before, so passes repeat while one
    // succeeds. With A refused and B suppressed in the first pass, A gets a third attempt in the
    // second pass, and a refusal there ends the run.
    bool progress = true;
    while (progress) {
        progress = false;
        bool stop = false;
        for (int i = 0; i < chains.GetCount() && !stop; ++i) {
            CflChain* chain = chains[i];
            if (!chain || chain->IsSuppressed())
                continue;
            ++attempts;
            SupNotify(kSupPreSuppressChain, chain);
            // The application receives a pointer to a copy, so writing through it cannot upset the
            // running count.
            int attempt = attempts;
            SupNotify(kSupSuppressAttempt, &attempt);
            if (SuppressChain(body, chain) != 1)
                continue;
            done.AddUnique(chain);
            progress = true;
            // An answer of 0 stops the run after this chain. Its suppression is kept, and the
            // reordering and record clean-up below still take place.
            if (SupNotify(kSupPostSuppressChain, chain) == 0) {
                progress = false;
                stop = true;
            }
        }
        if (params.singlePass != 0)
            break;
    }
    // The caller's list comes back reordered: the chains suppressed in this run in order of
    // success, then the rest in their working order.
    for (int i = 0; i < chains.GetCount(); ++i)
        done.AddUnique(chains[i]);
    chains = done;

    // Must be read after the last pass, since a later suppression can remove an edge that an
    // earlier one created.
    const AQVList<int> present = CflBodyEdges(body);
    // The created edges that the suppressions left on the body keep their records, which follow a
    // shortened edge's mid position; the records of the edges that went are cleared in place.
    SupEachSuppressedFeature(chains, [&](CflFeature* feature) {
        CflEdgeFeatureList* records = feature->GetEdgeFeatures();
        if (!records)
            return;
        const AQVList<int> edges = records->GetEdgeTags();
        for (int i = 0; i < edges.GetCount(); ++i) {
            const int t = edges[i];
            if (t == 0 || oldCreated.Find(t))
                continue;
            if (!present.Find(t)) {
                // The tag of a vanished edge leaves both lists, so that nothing later takes it for
                // an edge of the body.
                claimedEdges.Remove(t);
                knownEdges.Remove(t);
                records->ResetEdgeFeature(t);
                continue;
            }
            // A record is changed only when its edge has become shorter than the stored length.
            // For a stored length of 10 and an edge of 6, the middle point is taken anew; at 10 or
            // more it stays.
            CflEdgeFeature* record = records->FindByEdge(t);
            const QVEdge edge(t);
            if (record && edge.GetLength() < record->m_length)
                record->SetMidPosition(edge.GetMidPos());
        }
    });
    // Comes after the clean-up, so the migration meets records that already match the edges left
    // on the body.
    const AQVList<CflFeature*> noGroup;
    SupEachSuppressedFeature(chains,
                             [&](CflFeature* feature) { MigrateFeatureToEdges(body, feature, noGroup); });
    SupNotify(kSupSuppressionOver, nullptr);
}

void CflSuppressor::SuppressClusters(int body, AQVList<CflCluster*>& clusters, int unused) {
    for (int i = 0; i < clusters.GetCount(); ++i) {
        CflCluster* cluster = clusters[i];
        if (!cluster)
            continue;
        const AQVList<CflChain*> members = cluster->GetChains();
        // The members keep their parents: a chain of the cluster is lent to the temporary chain
        // for the run and given back to where it hung before.
        std::vector<CflChain*> parents;
        // As one chain the whole cluster is tried together first; if that fails, SuppressChain
        // goes on to its leaf chains one by one.
        auto* temporary = new CflChain;
        for (int k = 0; k < members.GetCount(); ++k) {
            parents.push_back(members[k] ? members[k]->GetParent() : nullptr);
            temporary->AddSubChain(members[k]);
        }
        AQVList<CflChain*> one;
        one.Append(temporary);
        // Each cluster is a full run of its own, with its own start and end notifications and a
        // reported chain count of 1.
        SuppressChains(body, one, unused);
        for (int k = 0; k < members.GetCount(); ++k) {
            if (!members[k])
                continue;
            // The members must be taken out before the temporary chain is deleted, as they outlive
            // it. One that had no parent is left without one.
            temporary->RemoveSubChain(members[k]);
            if (parents[k])
                parents[k]->AddSubChain(members[k]);
        }
        delete temporary;
    }
}

// Moves a chain with a broken spring run ahead of its unbroken neighbour. In a list A, B, C, where
// A is unbroken and has C as its sole, broken neighbour, the result is C, B, A. The loop reads a
// snapshot, so swaps do not change which chains are visited.
void CflSuppressor::OrderChains(AQVList<CflChain*>& chains) {
    const AQVList<CflChain*> snapshot = chains;
    AQVList<CflChain*> copy = chains;
    for (int i = 0; i < snapshot.GetCount(); ++i) {
        CflChain* c = snapshot[i];
        if (!c)
            continue;
        int sign = 1;
        const AQVList<CflFeature*> feats = c->GetFeatures();
        for (int k = 0; k < feats.GetCount(); ++k) {
            const CflGeom* geom = feats[k] ? feats[k]->GetGeom() : nullptr;
            if (!geom)
                continue;
            // The first feature of type 0 or 2 settles the chain; otherwise the last feature with
            // geometry does. A chain without geometry keeps 1 and stays a candidate.
            sign = geom->GetAngleType();
            if (sign == 0 || sign == 2)
                break;
        }
        if (sign != 1 || HasBrokenSpringRun(c))
            continue;
        const AQVList<CflChain*> adjacent = CflChainAdjacentChains(c);
        // With several neighbours there is no single partner to change places with, so the chain
        // keeps its position.
        if (adjacent.GetCount() != 1 || !HasBrokenSpringRun(adjacent[0]))
            continue;
        int j = -1;
        for (int k = 0; k < copy.GetCount() && j < 0; ++k)
            if (copy[k] == adjacent[0])
                j = k;
        // An adjacent chain outside the list cannot change places: the order stays.
        if (j < 0 || j < i)
            continue;
        copy[i] = adjacent[0];
        copy[j] = c;
    }
    chains = copy;
}

// Tries the chain whole, then leaf by leaf. A return of 1 may mean that just some leafs went: the
// chain then stays unsuppressed and is tried again in the next pass.
int CflSuppressor::SuppressChain(int body, CflChain* chain) {
    if (!chain)
        return 0;
    if (TrySuppressChain(body, chain) == 1)
        return 1;
    const AQVList<CflLeafChain*> leafs = chain->GetLeafChains();
    // A single leaf would repeat the attempt that has just failed.
    if (leafs.GetCount() < 2)
        return 0;
    int any = 0;
    for (int i = 0; i < leafs.GetCount(); ++i)
        if (TrySuppressChain(body, leafs[i]) == 1)
            any = 1;
    // Leaf chains suppressed one by one, in this pass or earlier ones, suppress the chain.
    int all = 1;
    for (int i = 0; i < leafs.GetCount(); ++i)
        if (leafs[i] && !leafs[i]->IsSuppressed())
            all = 0;
    if (all)
        chain->SetSuppressed(1);
    return any;
}

// Returns 1 only when a method reports exactly 1. Any other result, nonzero ones included, puts
// the body and the records back as they were.
int CflSuppressor::TrySuppressChain(int body, CflChain* chain) {
    if (!chain || chain->IsSuppressed() || !chain->IsClearOfRestingBlends())
        return 0;
    // Pruning comes before the saved state is taken, so a failed attempt goes back to the pruned
    // data, not to the data before it.
    CflChainPruneFeatureData(chain);
    if (!chain->IsSuppressible())
        return 0;
    if (chain->GetBlendType() == 2 && !CflChainCheckChamferContinuity(chain))
        return 0;
    // A mark of 1 on the chain permits the wide-fillet and cliff methods even where the parameters
    // leave them off.
    const int mark = CflChainSuppressMark(chain);

    // The attempt runs under a partition mark: a refusal or a failure leaves the body, the
    // records and the suppressor's lists as they were.
    SupAttemptState before(*this, chain);
    const QVBody handle(body);
    MILPartitionMark partition;
    partition.Make(handle);
    int result = 0;
    try {
        if (!chain->IsCliffChain()) {
            // A wide chain that is not permitted this method goes on to face deletion, like one
            // whose attempt returned 0.
            if (IsWideFilletChain(chain) && (params.wideFillets == 1 || mark == 1)) {
                result = SuppressWideFilletChain(body, chain);
                if (result != 0)
                    CflChainRefreshSideFaces(chain);
            }
            if (result == 0) {
                // A failed wide-fillet attempt is undone before face deletion is tried.
                if (partition.GetTag() != 0)
                    partition.GoTo(handle);
                // The records must go back along with the body, or face deletion would start from
                // edge lists and feature data that describe the undone attempt.
                before.Restore(*this);
                result = SuppressByFaceDeletion(body, chain);
            }
        } else if (params.cliffChains == 1 || mark == 1) {
            // Cliff chains have no second method: when this fails or is not permitted, the result
            // stays 0 and the attempt is rolled back.
            result = SuppressCliffChain(body, chain);
            if (result != 0)
                CflChainRefreshSideFaces(chain);
        }
    } catch (...) {
        // The body and records are put back before the exception goes on to the caller. A tag of 0
        // means that there is no mark to return to.
        if (partition.GetTag() != 0) {
            partition.GoTo(handle);
            partition.Delete(handle);
        }
        before.Restore(*this);
        throw;
    }
    if (result == 1) {
        // Success drops the mark and keeps the changes; the saved copies are freed when the state
        // goes out of scope.
        partition.Delete(handle);
        return 1;
    }
    if (partition.GetTag() != 0) {
        partition.GoTo(handle);
        partition.Delete(handle);
    }
    before.Restore(*this);
    return 0;
}

// Every feature of every leaf must qualify: a cliff leaf, an empty or null one, a feature of type
// 2 in either sense, or a single narrow fillet refuses the whole chain.
int CflSuppressor::IsWideFilletChain(CflChain* chain) const {
    if (!chain)
        return 0;
    const AQVList<CflLeafChain*> leafs = chain->GetLeafChains();
    if (leafs.GetCount() == 0)
        return 0;
    for (int i = 0; i < leafs.GetCount(); ++i) {
        CflLeafChain* leaf = leafs[i];
        if (!leaf || leaf->IsCliffChain())
            return 0;
        const AQVList<CflFeature*> feats = leaf->GetFeatures();
        if (feats.GetCount() == 0)
            return 0;
        for (int k = 0; k < feats.GetCount(); ++k) {
            const CflFeature* f = feats[k];
            if (!f || f->GetTopologicalType() == 2 || f->GetType() == 2)
                return 0;
            const CflGeom* geom = f->GetGeom();
            // Geometry that is absent or of a kind other than 1 or 2 leaves the angle at 0, which
            // fails any limit above the margin.
            double angle = 0.0;
            if (geom && geom->GetKind() == 1)
                angle = static_cast<const CflConstEdgeFillet*>(geom)->GetAngle();
            if (geom && geom->GetKind() == 2)
                angle = static_cast<const CflVariableEdgeFillet*>(geom)->GetAngle();
            // The margin lets an angle pass that rounding has put just under the limit. For a
            // limit of 1.5, an angle short by 5e-12 passes and one short by 2e-11 does not.
            if (angle < params.wideFilletAngle - kSupAngleMargin)
                return 0;
        }
    }
    return 1;
}

// An exception is answered with 0, so the caller treats it as a refusal and rolls back, and the
// run goes on to the next chain.
int CflSuppressor::SuppressCliffChain(int body, CflChain* chain) {
    if (params.refuseInteracting == 1 && CflChainHasInteraction(chain))
        return 0;
    try {
        CflCliffSuppressor cliff;
        cliff.SetCheckEndCaps(params.checkEndCaps);
        return cliff.Suppress(body, chain);
    } catch (...) {
        return 0;
    }
}

// An exception here becomes 0 too, which lets TrySuppressChain undo the attempt and turn to face
// deletion.
int CflSuppressor::SuppressWideFilletChain(int body, CflChain* chain) {
    try {
        CflCliffSuppressor cliff;
        return cliff.SuppressByCrossSection(body, chain);
    } catch (...) {
        return 0;
    }
}

// ---- The library's suppression entries --------------------------------------------------------------

namespace {

QVOutcome SupSuppressionException() {
    int zero = 0;
    aqv_notify_application(CodeOf(COMMON_EVENT_CATEGORY, "AQV_EXCEPTION"), &zero);
    return QVOutcome(CodeOf(CFL_SUPPRESSION_ERROR_CATEGORY, "CFL_ERROR_exception"));
}

// One chain left unsuppressed is enough for a failure outcome, even when others succeeded. Null
// entries are passed over, and an empty list gives the default outcome.
QVOutcome SupStatusOfChains(const AQVList<CflChain*>& chains) {
    for (int i = 0; i < chains.GetCount(); ++i)
        if (chains[i] && !chains[i]->IsSuppressed())
            return QVOutcome(CodeOf(QV_BASE_CATEGORY, "QV_FAILED"));
    return QVOutcome();
}

// Runs `pass` (a suppressor -> the outcome) on a suppressor with the given parameters, the
// defaults where none are given; an exception out of the pass is reported and answered as such.
template <class Pass> QVOutcome SupRun(const CflSuppressorParams* params, Pass pass) {
    // Works on a copy, so the caller's parameters stay unchanged.
    CflSuppressorParams p;
    init_cfl_suppressor_params(&p);
    if (params)
        p = *params;
    try {
        // The suppressor lives for one call, so its edge and face lists start anew each time.
        CflSuppressor suppressor(p);
        return pass(suppressor);
    } catch (...) {
        return SupSuppressionException();
    }
}

} // namespace

// The order of the caller's list can change, as SuppressChains writes its own order back. Chains
// suppressed before the call count as done in the outcome.
QVOutcome aqv_cfl_suppress_chains(int body, AQVList<CflChain*>& chains, const CflSuppressorParams* params) {
    return SupRun(params, [&](CflSuppressor& suppressor) {
        suppressor.SuppressChains(body, chains, 0);
        return SupStatusOfChains(chains);
    });
}

QVOutcome aqv_cfl_suppress_clusters(int body, AQVList<CflCluster*>& clusters,
                                    const CflSuppressorParams* params) {
    return SupRun(params, [&](CflSuppressor& suppressor) {
        suppressor.SuppressClusters(body, clusters, 0);
        // The outcome is judged on the clusters' own chains, because the temporary chains that
        // carried them are gone by now.
        AQVList<CflChain*> all;
        for (int i = 0; i < clusters.GetCount(); ++i)
            if (clusters[i])
                all.AddAll(clusters[i]->GetChains());
        return SupStatusOfChains(all);
    });
}
