/*
 * Removes hole chains from a body by deleting their faces, in ever smaller portions: all layers at
 * once, then layer by layer, then chain by chain with repeated passes. Each deletion ends in
 * DeleteWithCheck, which remembers refused face sets during a run and forgets them once a deletion
 * succeeds. The number of connected face groups is taken before the first deletion and handed
 * down, so that a deletion that would split the body's faces further can be refused. The
 * suppressed and suppressible flags on the chains carry the outcome from one stage to the next.
 */
#include "holes/coaxial/QVHoleSuppressor.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MDLRunDeadline.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "holes/chains/QVHoleLayer.h"
#include "holes/coaxial/HoleRecordAccess.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVRegion.h"

namespace {

// The payload depends on the event: 4 carries a layer, 6 a chain, and 8 and 9 the address of an
// int count. SuppressChains sends 8 with its number of chains, SuppressLayers sends 9 with its
// number of layers.
enum SuppressionHoleEvent : int {
    kSuppressPostLayerEvent = 4,      // QVHOLE_POST_SUPPRESS_LAYER
    kSuppressFacesEvent = 6,          // QVHOLE_FACES_TO_PROCESS
    kSuppressLayersEvent = 8,         // QVHOLE_LAYERS_TO_PROCESS
    kSuppressFeaturesEvent = 9        // QVHOLE_FEATURES_TO_PROCESS
};

// Returns the application's answer. A 0 to the opening notice makes SuppressLayers and
// SuppressChains return before any deletion.
int SuppressNotify(int index, void* data) {
    return aqv_notify_application(make_category_error_code(WHL_EVENT_CATEGORY, index), data);
}

// Appends to out without clearing it. The list is a snapshot: a deletion makes it stale, so the
// deleting methods read it afresh each time.
void SuppressBodyFaces(int body, AQVList<int>& out) {
    QVTagList tags;
    QVBody(body).GetAllFaces(tags);
    for (int i = 0; i < tags.num_entry(); ++i) out.Add(tags[i]);
}

std::unordered_set<int> SuppressFaceSet(const AQVList<int>& faces) {
    std::unordered_set<int> set;
    set.reserve(static_cast<std::size_t>(faces.GetCount()));
    for (int i = 0; i < faces.GetCount(); ++i) set.insert(faces[i]);
    return set;
}

// The most co-edges walked round one loop: a damaged ring that never closes must not hang the walk.
constexpr int kSuppressLoopWalkLimit = 1000000;

// Hands `visit` the face across each co-edge of every loop of the face that has a partner, in loop
// order: the face itself across a seam, a face once per shared edge. Only whether two faces touch
// matters to the group count, so the loops are neither classified as outer or inner (a costly
// kernel question on curved faces) nor gathered into lists first.
template <class Visit>
void SuppressForFacesAcross(const QVFace& face, Visit&& visit) {
    QVTagList loops;
    face.GetAllLoops(loops);
    for (int i = 0; i < loops.num_entry(); ++i) {
        const MILCoEdge first = MILLoop(loops[i]).GetFirstCoEdge();
        if (first.IsNull()) continue;
        MILCoEdge c = first;
        int walked = 0;
        do {
            const MILCoEdge partner = c.GetPartner();
            // An edge with a face on one side only has no partner and so contributes no neighbour.
            if (!partner.IsNull()) visit(partner.GetFace().GetTag());
            c = c.GetNext();
        } while (c.IsValid() && c != first && ++walked < kSuppressLoopWalkLimit);
    }
}

int SuppressIsConcave(int convexity) { return convexity == 1 || convexity == 3 ? 1 : 0; }

// The co-edges of further edges that meet the boundary at the vertex between each fin and the next,
// walked round the vertex on the side away from the boundary's faces.
void SuppressJunctionCoEdges(const AQVList<QVFin*>& fins, AQVList<int>& out) {
    const int n = fins.GetCount();
    for (int i = 0; i < n; ++i) {
        const QVFin* a = fins[i];
        // Wraps round to close the boundary: three fins give the pairs 0-1, 1-2 and 2-0.
        const QVFin* b = fins[(i + 1) % n];
        if (!a || !b) continue;
        // The walk ends at the partner of the next fin. When no further edge meets the vertex, the
        // first step already lands there and nothing is added.
        const QVCoEdge stop = GetPartnerCoEdge(b->GetCoEdge());
        QVCoEdge partner = GetPartnerCoEdge(a->GetCoEdge());
        if (partner.IsNull()) continue;
        QVCoEdge walk = CoEdgePrevious(partner);
        // The limit of 64 steps ends the walk even if it never reaches the stop co-edge.
        for (int guard = 0; guard < 64 && !walk.IsNull() && walk.GetTag() != stop.GetTag(); ++guard) {
            out.Add(walk.GetTag());
            const QVCoEdge across = GetPartnerCoEdge(walk);
            if (across.IsNull()) break;
            walk = CoEdgePrevious(across);
        }
    }
}

}  // namespace

// Flood fill over shared edges in which only listed faces conduct. If A and C touch B but not each
// other, {A, B, C} is one group and {A, C} is two. An empty list gives 0.
int CountConnectedFaceGroups(const AQVList<int>& faces) {
    const int n = faces.GetCount();
    // Position of each face in the list, so that every neighbour is looked up once in constant time.
    std::unordered_map<int, int> position;
    position.reserve(static_cast<std::size_t>(n));
    // Tags must be unique in the list: emplace keeps the first position, so a repeated tag would
    // be counted as a group of its own.
    for (int i = 0; i < n; ++i) position.emplace(faces[i], i);
    std::vector<char> seen(static_cast<std::size_t>(n), 0);
    int groups = 0;
    for (int start = 0; start < n; ++start) {
        if (seen[static_cast<std::size_t>(start)]) continue;
        ++groups;
        seen[static_cast<std::size_t>(start)] = 1;
        std::vector<int> stack{faces[start]};
        while (!stack.empty()) {
            const int face = stack.back();
            stack.pop_back();
            SuppressForFacesAcross(QVFace(face), [&](int across) {
                const auto it = position.find(across);
                if (it == position.end() || seen[static_cast<std::size_t>(it->second)]) return;
                // Marked when pushed, not when popped, so a face reached across several edges is
                // stacked only once.
                seen[static_cast<std::size_t>(it->second)] = 1;
                stack.push_back(across);
            });
        }
    }
    return groups;
}

// All or nothing for the layer: one chain that is not suppressible empties faces, including
// anything the caller had in it, and gives 0. Chains already suppressed add nothing, so a result
// of 1 with no faces can mean that the work is done.
int CollectLayerSuppressionFaces(AQVList<QVHoleChain*>& chains, AQVList<int>& faces, int excludeBeyondRim) {
    AQVList<int> collected;
    for (int i = 0; i < chains.GetCount(); ++i) {
        QVHoleChain* chain = chains[i];
        if (!chain) continue;
        if (!chain->IsSuppressible()) {
            faces.RemoveAll();
            return 0;
        }
        if (chain->IsSuppressed()) continue;
        AQVList<int> own;
        chain->GetAllFacesWithGrooves(own, excludeBeyondRim);
        collected.AddAllUnique(own);
    }
    faces.AddAllUnique(collected);
    return 1;
}

// Unlike CollectLayerSuppressionFaces, this ignores the chains' flags and cannot refuse; the
// result is 1 in every case.
int CollectLayerFaces(AQVList<QVHoleChain*>& chains, AQVList<int>& faces, int excludeBeyondRim) {
    for (int i = 0; i < chains.GetCount(); ++i) {
        if (!chains[i]) continue;
        AQVList<int> own;
        chains[i]->GetAllFaces(own, excludeBeyondRim);
        faces.AddAllUnique(own);
    }
    return 1;
}

// Remembers refused deletions for the length of one suppression run.
struct QVHoleSuppressor::RefusalMemo {
    // The old value of m_remember is read before it is set, so only the outermost memo on a
    // suppressor clears the refusals; a nested one leaves them in place.
    explicit RefusalMemo(QVHoleSuppressor& s) : owner(s), outer(!s.m_remember) {
        owner.m_remember = true;
        if (outer) owner.m_refused.clear();
    }
    ~RefusalMemo() {
        if (!outer) return;
        owner.m_remember = false;
        owner.m_refused.clear();
    }
    QVHoleSuppressor& owner;
    bool outer;
};

QVHoleSuppressor::QVHoleSuppressor() = default;

QVHoleSuppressor::QVHoleSuppressor(int body, const HoleSuppressionOptions& options) : m_body(body), m_options(options) {}

QVHoleSuppressor& QVHoleSuppressor::SetOptions(const HoleSuppressionOptions& options) {
    m_options = options;
    return *this;
}

// Returns 1 on every path, even when stopped early, so the outcome has to be read from the chains'
// flags. Layers of a kind the options leave out are removed from the caller's list.
int QVHoleSuppressor::SuppressLayers(AQVList<QVHoleLayer*>& layers) {
    const RefusalMemo memo(*this);
    // A lone through chain whose exit opens through a concave edge is left in place.
    for (int i = 0; i < layers.GetCount(); ++i) {
        QVHoleLayer* layer = layers[i];
        if (!layer || layer->GetCount() != 1) continue;
        QVHoleChain* chain = (*layer)[0];
        if (!chain || chain->GetChainType() != 3 || chain->GetHoles().GetCount() == 0) continue;
        QVHoleFeature* last = chain->GetHoles()[chain->GetHoles().GetCount() - 1];
        if (!last || last->GetEnd1Type() != 2) continue;
        AQVList<int>& rim = last->GetEnd1CoEdges();
        for (int c = 0; c < rim.GetCount(); ++c) {
            // One concave rim edge is enough. Clearing the flag makes CollectLayerSuppressionFaces
            // refuse this layer, while the others can still go together.
            if (SuppressIsConcave(QVCoEdge(rim[c]).GetConvexity())) {
                chain->SetSuppressible(0);
                break;
            }
        }
    }
    for (int i = 0; i < layers.GetCount(); ++i) {
        QVHoleLayer* layer = layers[i];
        // The first chain speaks for the whole layer. Null and empty layers, or a null first
        // chain, get type 0 and stay in the list.
        QVHoleChain* first = layer && layer->GetCount() > 0 ? (*layer)[0] : nullptr;
        const int type = first ? first->GetVolumeType() : 0;
        if ((type == 1 && !IncludeDepressions()) || (type == 2 && !IncludeProtrusions())) {
            layers.remove(i);
            --i;
        }
    }
    // The listener gets the address of n, so the value it leaves there limits the loop below; the
    // loop's second test keeps the index inside the list.
    int n = layers.GetCount();
    if (SuppressNotify(kSuppressFeaturesEvent, &n) == 0) return 1;
    AQVList<int> bodyFaces;
    SuppressBodyFaces(m_body, bodyFaces);
    // Counted before any deletion, as the baseline for the whole run.
    const int groups = CountConnectedFaceGroups(bodyFaces);
    // A result of 0 may still mean that some layers went. Their chains are flagged by then, so
    // SuppressLayer finds no faces for them and reports success without a deletion.
    if (SuppressAllLayers(layers, groups) == 1) return 1;
    for (int i = 0; i < n && i < layers.GetCount(); ++i) {
        QVHoleLayer* layer = layers[i];
        if (!layer) continue;
        if (SuppressLayer(layer, groups)) {
            if (SuppressNotify(kSuppressPostLayerEvent, layer) == 0) break;
            continue;
        }
        // A layer with a single chain has no smaller part to fall back on.
        if (layer->GetCount() <= 1) continue;
        // Works on a copy, because SuppressChainsInTurn removes each chain that goes and the layer
        // must stay whole for the notice.
        AQVList<QVHoleChain*> pending(*layer);
        SuppressChainsInTurn(pending, groups);
        if (SuppressNotify(kSuppressPostLayerEvent, layer) == 0) break;
    }
    return 1;
}

// Edits the caller's list: chains of a kind the options leave out and chains that were suppressed
// are removed, so what remains is what did not go. The result is 1 in every case.
int QVHoleSuppressor::SuppressChains(AQVList<QVHoleChain*>& chains) {
    const RefusalMemo memo(*this);
    for (int i = 0; i < chains.GetCount(); ++i) {
        QVHoleChain* chain = chains[i];
        const int type = chain ? chain->GetVolumeType() : 0;
        if ((type == 1 && !IncludeDepressions()) || (type == 2 && !IncludeProtrusions())) {
            chains.remove(i);
            --i;
        }
    }
    int n = chains.GetCount();
    if (SuppressNotify(kSuppressLayersEvent, &n) == 0) return 1;
    AQVList<int> bodyFaces;
    SuppressBodyFaces(m_body, bodyFaces);
    const int groups = CountConnectedFaceGroups(bodyFaces);
    SuppressChainsInTurn(chains, groups);
    return 1;
}

int QVHoleSuppressor::SuppressChainsInTurn(AQVList<QVHoleChain*>& pending, int groups) {
    return ::SuppressChainsInTurn(
        pending,
        [&](QVHoleChain* chain) {
            // A chain that others end on waits for them; that costs no deletion.
            if (chain && !chain->IsSuppressed() && chain->IsSuppressible()) {
                // SuppressChain makes the same test but answers 0, which would use up one of the
                // chain's attempts; the -1 given here does not count.
                AQVList<QVHoleChain*> dependants;
                hra::EndedOnByChains(chain, dependants);
                for (int i = 0; i < dependants.GetCount(); ++i)
                    if (dependants[i] && !dependants[i]->IsSuppressed()) return -1;
            }
            return SuppressChain(chain, groups);
        },
        [](QVHoleChain* chain) { return SuppressNotify(kSuppressFacesEvent, chain); });
}

// Passes over the list until a whole pass removes nothing, and returns how many chains went. With
// B waiting for A in the list {B, A}, the first pass skips B and removes A, and the second removes
// B.
int SuppressChainsInTurn(AQVList<QVHoleChain*>& pending, const std::function<int(QVHoleChain*)>& attempt,
                         const std::function<int(QVHoleChain*)>& went) {
    std::unordered_map<QVHoleChain*, int> failures;
    int suppressed = 0;
    bool progressed = true;
    while (progressed) {
        progressed = false;
        for (int c = 0; c < pending.GetCount(); ++c) {
            QVHoleChain* chain = pending[c];
            // Failures add up over all passes; a success elsewhere does not reset them. A chain
            // that reaches the limit stays in the list but is not tried again.
            int& failed = failures[chain];
            if (failed >= kChainAttempts) continue;
            const int tried = attempt(chain);
            if (tried < 0) continue;  // waits for other chains, and is not counted
            // A failure does not count as progress, so a refused chain gets another try only after
            // some other chain has gone.
            if (tried != 1) {
                ++failed;
                continue;
            }
            pending.remove(c);
            --c;
            ++suppressed;
            progressed = true;
            if (went(chain) == 0) break;
        }
    }
    return suppressed;
}

// One deletion for everything. It returns 1 only if the deletion succeeded and no layer was
// refused; a refused layer is left out, the rest still go, and the result is 0 so that the caller
// continues layer by layer.
int QVHoleSuppressor::SuppressAllLayers(AQVList<QVHoleLayer*>& layers, int groups) {
    const AQVList<QVHoleLayer*> copy(layers);
    AQVList<int> combined;
    int result = 1;
    for (int i = 0; i < copy.GetCount(); ++i) {
        if (!copy[i]) continue;
        AQVList<int> faces;
        if (CollectLayerSuppressionFaces(*copy[i], faces, 1))
            combined.AddAllUnique(faces);
        else
            result = 0;
    }
    // Taken out only after every layer has been merged, so that a face excluded by one chain
    // cannot come back through another.
    for (int i = 0; i < copy.GetCount(); ++i) {
        if (!copy[i]) continue;
        for (int c = 0; c < copy[i]->GetCount(); ++c) {
            AQVList<int> excluded;
            ExcludedFaces((*copy[i])[c], excluded);
            combined.RemoveList(excluded);
        }
    }
    if (combined.GetCount() == 0) return 0;
    if (!DeleteHoleFaces(combined, groups)) return 0;
    for (int i = 0; i < copy.GetCount(); ++i) {
        if (!copy[i]) continue;
        AQVList<int> faces;
        // Asked again only for its answer. A refused layer was not part of the deletion, so its
        // chains must not be flagged as suppressed.
        if (!CollectLayerSuppressionFaces(*copy[i], faces, 1)) continue;
        for (int c = 0; c < copy[i]->GetCount(); ++c) {
            QVHoleChain* chain = (*copy[i])[c];
            if (chain && chain->IsSuppressible()) chain->SetSuppressed(1);
        }
    }
    return result;
}

int QVHoleSuppressor::SuppressLayer(QVHoleLayer* layer, int groups) {
    try {
        if (!layer) return 0;
        AQVList<int> faces;
        if (!CollectLayerSuppressionFaces(*layer, faces, 1)) return 0;
        // Has to come before the deletion, since DeleteHoleFaces answers 0 to an empty list while
        // a layer with no faces left counts as suppressed.
        if (faces.GetCount() == 0) return 1;
        for (int c = 0; c < layer->GetCount(); ++c) {
            AQVList<int> excluded;
            ExcludedFaces((*layer)[c], excluded);
            faces.RemoveList(excluded);
        }
        if (!DeleteLayerFaces(layer->GetCount(), *layer, faces, groups)) return 0;
        for (int c = 0; c < layer->GetCount(); ++c) {
            QVHoleChain* chain = (*layer)[c];
            if (chain && chain->IsSuppressible()) chain->SetSuppressed(1);
        }
        return 1;
    } catch (...) {
        // An exception counts as a refusal, so the caller can still try the layer's chains one by
        // one.
        return 0;
    }
}

int QVHoleSuppressor::DeleteLayerFaces(int count, AQVList<QVHoleChain*>& chains, AQVList<int>& faces, int groups) {
    if (count == 1) {
        QVHoleChain* chain = chains.GetCount() > 0 ? chains[0] : nullptr;
        if (!chain) return 0;
        if (chain->GetHoles().GetCount() == 1) {
            QVHoleFeature* hole = chain->GetHoles()[0];
            if (!hole) return 1;
            // Such a small single hole skips the count of connected groups; the checked deletion
            // in DeleteWithCheck still decides. Two faces can take this route, three go through
            // DeleteHoleFaces.
            if (hole->GetEnd1Type() == 2 && hole->GetShape() == 1 && hole->GetEnd1Faces().GetCount() <= 1 &&
                faces.GetCount() <= 2)
                return DeleteHoleFacesUnchecked(faces);
        }
    }
    return DeleteHoleFaces(faces, groups);
}

// The order of the tests matters: a chain already suppressed is a success even if it is no longer
// suppressible. The flag is set only after the deletion has succeeded.
int QVHoleSuppressor::SuppressChain(QVHoleChain* chain, int groups) {
    if (!chain) return 0;
    if (chain->IsSuppressed()) return 1;
    if (!chain->IsSuppressible()) return 0;
    AQVList<QVHoleChain*> dependants;
    hra::EndedOnByChains(chain, dependants);
    for (int i = 0; i < dependants.GetCount(); ++i) {
        if (dependants[i] && !dependants[i]->IsSuppressed()) return 0;
    }
    AQVList<int> faces;
    chain->GetAllFacesWithGrooves(faces, 1);
    AQVList<int> excluded;
    ExcludedFaces(chain, excluded);
    faces.RemoveList(excluded);
    if (!DeleteHoleFaces(faces, groups)) return 0;
    chain->SetSuppressed(1);
    return 1;
}

// Shortens the caller's list to the faces still in the body. An empty list on entry gives 0, but
// one that becomes empty by this gives 1, as its faces are already gone.
int QVHoleSuppressor::DeleteHoleFaces(AQVList<int>& faces, int groups) {
    if (faces.GetCount() == 0) return 0;
    AQVList<int> bodyFaces;
    SuppressBodyFaces(m_body, bodyFaces);
    if (!AllowVoidRegion()) {
        const std::unordered_set<int> leaving = SuppressFaceSet(faces);
        AQVList<int> remaining;
        for (int i = 0; i < bodyFaces.GetCount(); ++i)
            if (!leaving.count(bodyFaces[i])) remaining.Add(bodyFaces[i]);
        // With a baseline of 1, a deletion that leaves 2 groups is refused; with a baseline of 2
        // it may go ahead. A baseline of 0 means none was given, and the body's present count is
        // used.
        const int b = CountConnectedFaceGroups(remaining);
        if (b > 1) {
            if (groups == 0) {
                if (CountConnectedFaceGroups(bodyFaces) < b) return 0;
            } else if (groups < b) {
                return 0;
            }
        }
    }
    // An earlier deletion may have removed some of these faces: with 5 and 6 asked for and only 6
    // left in the body, just 6 is passed on.
    KeepBodyFaces(bodyFaces, faces);
    if (faces.GetCount() == 0) return 1;
    return DeleteWithCheck(faces);
}

int QVHoleSuppressor::DeleteHoleFacesUnchecked(AQVList<int>& faces) {
    if (faces.GetCount() == 0) return 0;
    AQVList<int> bodyFaces;
    SuppressBodyFaces(m_body, bodyFaces);
    KeepBodyFaces(bodyFaces, faces);
    if (faces.GetCount() == 0) return 1;
    return DeleteWithCheck(faces);
}

int QVHoleSuppressor::DeleteWithCheck(const AQVList<int>& faces) {
    // Past the run's deadline no deletion is tried any more: the holes stay, unsuppressed.
    if (MDLSkipPastDeadline("hole suppression")) return 0;
    std::vector<int> key;
    key.reserve(static_cast<std::size_t>(faces.GetCount()));
    for (int i = 0; i < faces.GetCount(); ++i) key.push_back(faces[i]);
    // Sorted so that the same faces in another order give the same key: {7, 3} matches {3, 7}.
    std::sort(key.begin(), key.end());
    if (m_remember && m_refused.count(key)) return 0;
    QVTagList tags;
    faces.CopyToTagList(tags);
    const bool went = QVBody(m_body).DeleteFacesLocalCheck(tags);
    if (m_remember) {
        // A refusal holds only for the body as it was. Once a deletion succeeds, a set refused
        // before may work, so the memory is emptied.
        if (went)
            m_refused.clear();
        else
            m_refused.insert(std::move(key));
    }
    return went ? 1 : 0;
}

void QVHoleSuppressor::KeepBodyFaces(const AQVList<int>& bodyFaces, AQVList<int>& tags) {
    for (int i = 0; i < tags.GetCount(); ++i) {
        if (bodyFaces.Find(tags[i])) continue;
        tags.remove(i);
        // The next entry has moved into this slot and must be looked at too.
        --i;
    }
}

void QVHoleSuppressor::KeepListedTags(const QVTagList& reference, QVTagList& tags) {
    // Walks a copy because removing a tag shifts the entries of the list being filtered.
    const QVTagList copy(tags);
    for (int i = 0; i < copy.num_entry(); ++i) {
        if (reference.find(copy[i])) continue;
        tags.remove(copy[i]);
    }
}

void QVHoleSuppressor::ExcludedFaces(QVHoleChain* chain, AQVList<int>& out) {
    if (!chain) return;
    AQVList<QVHoleFeature*>& holes = chain->GetHoles();
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* hole = holes[i];
        if (!hole || !hole->GetHoleParam()) continue;
        // More than 50 faces at either end excludes the whole hole: 51 and 3 do, 50 and 50 do not.
        if (hole->GetEnd2Faces().GetCount() <= 50 && hole->GetEnd1Faces().GetCount() <= 50) continue;
        AQVList<int> faces;
        hole->GetAllFaces(faces, 1);
        out.AddAllUnique(faces);
    }
}

// Picks the layers whose face region has no further edge meeting its boundary between consecutive
// fins; a region without boundaries passes as well. Results are appended to out, and the return
// value is the number of layers given, not the number picked.
int QVHoleSuppressor::SelectLayersWithSimpleBoundaries(AQVList<QVHoleLayer*>& layers, AQVList<QVHoleLayer*>& out) {
    for (int i = 0; i < layers.GetCount(); ++i) {
        QVHoleLayer* layer = layers[i];
        if (!layer) continue;
        AQVList<int> faces;
        CollectLayerFaces(*layer, faces, 0);
        QVRegion region(faces, 1);
        const AQVList<QVBoundary*> boundaries(region.GetBoundaryList());
        bool simple = true;
        for (int b = 0; b < boundaries.GetCount() && simple; ++b) {
            if (!boundaries[b]) continue;
            AQVList<int> junctions;
            SuppressJunctionCoEdges(*boundaries[b], junctions);
            if (junctions.GetCount() > 0) simple = false;
        }
        if (simple) out.Add(layer);
    }
    return layers.GetCount();
}
