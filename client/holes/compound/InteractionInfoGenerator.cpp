/*
 * Finds which hole chains of a body touch, groups them and deletes the grouped holes. Faces are
 * first stamped with their chain and hole, then the edges of each hole face are followed to the
 * faces across, and a stamp of another chain found there becomes a contact stamp. Contacts are
 * turned into links, and connected chains into groups, which can be exported, filtered or deleted.
 * The stamps live on the faces and not in the generator, so stamping must be complete before
 * contacts are sought, and the stamps must be cleared after a run.
 */
#include "holes/compound/InteractionInfoGenerator.h"

#include <algorithm>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MILPartitionMark.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "ffeature/confirm/FAtomicHoleFeature.h"
#include "ffeature/topology/GenHoleChain.h"
#include "ffeature/topology/StampRecords.h"
#include "holes/compound/WQHoleInfoInterface.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// Events 4 and 5 of the hole chain events.
void NotifyInteractionEvent(int index) {
    aqv_notify_application(make_category_error_code(WHL_CHAIN_EVENT_CATEGORY, index), nullptr);
}

QVTagList InteractionOuterLoops(int face) {
    QVTagList outer;
    GetFaceOuterInnerLoops(QVFace(face), &outer, nullptr);
    return outer;
}

QVTagList InteractionInnerLoops(int face) {
    QVTagList inner;
    GetFaceOuterInnerLoops(QVFace(face), nullptr, &inner);
    return inner;
}

QVTagList InteractionLoopFins(int loop) {
    QVTagList fins;
    QVLoop(loop).GetCoEdges(fins);
    return fins;
}

// The loops of a face whose contacts count: its two outer loops when it has exactly two, and its
// inner loops.
std::vector<std::pair<int, int>> InteractionLoopsOf(int face) {
    // The second value of each pair is the loop kind: 2 for outer, 4 for inner. A face with one
    // outer loop, or more than two, contributes its inner loops alone.
    std::vector<std::pair<int, int>> loops;
    const QVTagList outer = InteractionOuterLoops(face);
    if (outer.num_entry() == 2)
        for (int l = 0; l < 2; ++l) loops.emplace_back(outer[l], 2);
    const QVTagList inner = InteractionInnerLoops(face);
    for (int l = 0; l < inner.num_entry(); ++l) loops.emplace_back(inner[l], 4);
    return loops;
}

void AddUniqueIndex(std::vector<int>& list, int value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

// The caller owns the generator and must delete it.
IIG_GenHole* CreateInteractionGenerator(int kind) { return kind == 3 ? new IIG_GenHole() : nullptr; }

// Answers 1 for a hole, 2 for a boss, and 0 when the chain or the hole position cannot be found.
int IIG_GenHole::HoleSide(int chain, int hole) const {
    FAtomicHoleFeature* atomic = GetChainHole(hole, FindGenChainByIndex(chain, m_pChains));
    return atomic ? atomic->GetKind() : 0;
}

void IIG_GenHole::StampChainFaces(AQVList<GenHoleChain*>* chains) {
    m_pChains = chains;
    if (!chains) return;
    for (int i = 0; i < chains->GetCount(); ++i) {
        // The entry is added before the null check so that m_chainFaces stays indexed by chain
        // position even when the list has gaps.
        m_chainFaces.emplace_back();
        GenHoleChain* chain = (*chains)[i];
        if (!chain) continue;
        auto stampFace = [&](int face, int j) {
            AttachStamp(face, new AQV_STAMP_GENHOLE(3, i, j));
            // A face shared by two holes carries a stamp for each of them, yet stands just once in
            // the face lists.
            m_faces.AddUnique(face);
            m_secondFaces.AddUnique(face);
            AddUniqueIndex(m_chainFaces[static_cast<size_t>(i)], face);
        };
        for (int j = 0; j < chain->holes.GetCount(); ++j) {
            FAtomicHoleFeature* hole = chain->holes[j];
            if (!hole) continue;
            for (int f = 0; f < hole->faces.GetCount(); ++f) stampFace(hole->faces[f], j);
            const int side = hole->GetKind();
            // The rim search below reads faces[0], so a hole without faces must be left out here.
            if (hole->faces.GetCount() == 0) continue;
            // The faces across the hole's concave (hole) or convex (boss) rims belong to it too.
            auto takeAcross = [&](int fin) {
                const int convexity = QVCoEdge(fin).GetConvexity();
                // The convexity value wanted depends on the side: a hole (1) takes the face across
                // an edge of convexity 1, a boss (2) across one of convexity 0. Edges of other
                // values leave the neighbour unstamped.
                if ((side == 1 && convexity == 1) || (side == 2 && convexity == 0)) {
                    const int across = QVCoEdge(fin).GetAdjacentFace().GetTag();
                    if (across) stampFace(across, j);
                }
            };
            // Rims are looked for on the hole's first face. With two outer loops these are the
            // rims; otherwise the co-edges stored in loopExtensions take their place.
            const QVTagList outer = InteractionOuterLoops(hole->faces[0]);
            if (outer.num_entry() == 2) {
                for (int l = 1; l >= 0; --l) {
                    const QVTagList fins = InteractionLoopFins(outer[l]);
                    for (int c = 0; c < fins.num_entry(); ++c) takeAcross(fins[c]);
                }
            } else {
                for (int c = 0; c < hole->loopExtensions.GetCount(); ++c) takeAcross(hole->loopExtensions[c]);
            }
        }
    }
}

// Note the argument order: the hole position j comes before the chain index i. Contacts are
// attached to the face that owns the loop, while the hole stamps are read from the face across
// each edge.
void IIG_GenHole::StampLoopInteractions(int loop, int j, int i, int loopKind) {
    const int face = QVLoop(loop).GetFace().GetTag();
    const QVTagList fins = InteractionLoopFins(loop);
    for (int c = 0; c < fins.num_entry(); ++c) {
        const int across = QVCoEdge(fins[c]).GetAdjacentFace().GetTag();
        for (QVStamp* stamp = GetEntityStamps(across); stamp; stamp = stamp->next) {
            if (stamp->kind != 3) continue;
            const auto* mark = static_cast<AQV_STAMP_GENHOLE*>(stamp);
            const int e = mark->chain, f = mark->hole;
            // Neighbouring holes of one chain touch by nature and are no interaction.
            if (e == i) continue;
            FAtomicHoleFeature* other = GetChainHole(f, FindGenChainByIndex(e, m_pChains));
            const int g = other ? other->GetKind() : 0;
            const int h = HoleSide(i, j);
            const int firstFace = other && other->faces.GetCount() > 0 && other->faces[0] == across;
            // An outer loop gives 2, or 3 when the face across is the other hole's first face; an
            // inner loop gives 3 or 4 in the same way. Type 2 therefore means one case only, which
            // CollectTypedPartners relies on.
            const int type = 2 + (loopKind != 2 ? 1 : 0) + (firstFace ? 1 : 0);
            AttachStamp(face, new InteractionStamp(i, j, e, f, h, g, 3, 3, type));
        }
    }
}

// Needs the hole stamps of all chains in place, since a contact with a chain not yet stamped would
// go unnoticed.
void IIG_GenHole::StampInteractions() {
    if (!m_pChains) return;
    for (int i = 0; i < m_pChains->GetCount(); ++i) {
        GenHoleChain* chain = (*m_pChains)[i];
        if (!chain) continue;
        for (int j = 0; j < chain->holes.GetCount(); ++j) {
            FAtomicHoleFeature* hole = chain->holes[j];
            if (!hole) continue;
            for (int f = 0; f < hole->faces.GetCount(); ++f)
                for (const auto& [loop, kind] : InteractionLoopsOf(hole->faces[f])) StampLoopInteractions(loop, j, i, kind);
        }
    }
    // Grouping reads the contact stamps, so it has to wait until the last chain has been walked.
    BuildGroups();
}

// Turns the contact stamps of one face into links of the given chain. Hole with hole and boss with
// boss link, and so does a boss standing on a hole; a hole that meets a boss makes no link from
// its own side, but gains one when the links are made symmetric.
void IIG_GenHole::CollectLoopAdjacency(int face, int chain, int holeSide) {
    for (QVStamp* stamp = GetEntityStamps(face); stamp; stamp = stamp->next) {
        if (stamp->kind != 10) continue;
        const auto* contact = static_cast<InteractionStamp*>(stamp);
        if (contact->chain == contact->otherChain) continue;
        const int sameSide = contact->side == contact->otherSide;
        const int bossOnHole = holeSide == 2 && contact->otherSide == 1 && contact->side == 2;
        // The same partner may be added several times, as the face is read once per loop; the done
        // marks in BuildGroups absorb the repeats.
        if (sameSide || bossOnHole) m_adjacency[static_cast<size_t>(chain)].push_back(contact->otherChain);
    }
}

// Links are rebuilt from scratch, but groups are appended to m_groups, so ClearInteractionInfo
// must come before a second run on the same generator.
void IIG_GenHole::BuildGroups() {
    if (!m_pChains) return;
    const int n = m_pChains->GetCount();
    m_adjacency.assign(static_cast<size_t>(n), {});
    for (int i = 0; i < n; ++i) {
        GenHoleChain* chain = (*m_pChains)[i];
        if (!chain) continue;
        for (int j = 0; j < chain->holes.GetCount(); ++j) {
            FAtomicHoleFeature* hole = chain->holes[j];
            if (!hole) continue;
            for (int f = 0; f < hole->faces.GetCount(); ++f)
                for (size_t l = 0; l < InteractionLoopsOf(hole->faces[f]).size(); ++l)
                    CollectLoopAdjacency(hole->faces[f], i, hole->GetKind());
        }
    }
    // Symmetric: every link also the other way.
    for (int i = 0; i < n; ++i)
        for (int j : std::vector<int>(m_adjacency[static_cast<size_t>(i)]))
            if (j >= 0 && j < n) AddUniqueIndex(m_adjacency[static_cast<size_t>(j)], i);
    // Connected components.
    std::vector<int> done(static_cast<size_t>(n), 0);
    // Breadth-first walk from the lowest chain not yet placed. With links 0-1 and 1-2 among four
    // chains the groups are {0, 1, 2} and {3}: a chain that touches nothing still forms a group of
    // its own and is deleted like the others.
    for (int i = 0; i < n; ++i) {
        if (done[static_cast<size_t>(i)]) continue;
        std::vector<int> group;
        std::vector<int> work = {i};
        done[static_cast<size_t>(i)] = 1;
        while (!work.empty()) {
            const int q = work.front();
            work.erase(work.begin());
            group.push_back(q);
            for (int k : m_adjacency[static_cast<size_t>(q)])
                if (k >= 0 && k < n && !done[static_cast<size_t>(k)]) {
                    // Marked when queued, not when taken out, so a chain reachable over two links
                    // enters the queue once.
                    done[static_cast<size_t>(k)] = 1;
                    work.push_back(k);
                }
        }
        m_groups.push_back(group);
    }
}

// The inner lists and their integers are handed over to the receiver of the out list; the
// generator keeps its own copy of the groups.
void IIG_GenHole::ExportGroups(AQV_Lin_List* out) {
    if (!out) return;
    for (std::vector<int>& group : m_groups) {
        std::vector<int> unique;
        for (int index : group) AddUniqueIndex(unique, index);
        group = unique;
        auto* list = new AQVList<int*>();
        for (int index : group) list->Append(new int(index));
        out->push(list);
    }
}

// Leaves the stamps on the faces and the chain list bound, so the caller still has to call
// ClearInteractionInfo or DestroyHoleChains.
int IIG_GenHole::GenerateGroups(AQV_Lin_List* out, AQVList<GenHoleChain*>* chains) {
    StampChainFaces(chains);
    StampInteractions();
    NotifyInteractionEvent(4);
    ExportGroups(out);
    return 1;
}

// Follows type 2 contacts from chain to chain and gathers the chains reached in listed, which also
// serves as the visited set.
void IIG_GenHole::CollectTypedPartners(int chain, int kept, std::vector<int>& listed) const {
    GenHoleChain* current = FindGenChainByIndex(chain, m_pChains);
    if (!current) return;
    for (int j = 0; j < current->holes.GetCount(); ++j) {
        FAtomicHoleFeature* hole = current->holes[j];
        if (!hole) continue;
        for (int f = 0; f < hole->faces.GetCount(); ++f) {
            const QVTagList outer = InteractionOuterLoops(hole->faces[f]);
            if (outer.num_entry() != 2) continue;
            for (int l = 0; l < 2; ++l) {
                const int face = QVLoop(outer[l]).GetFace().GetTag();
                int partner = -1;
                for (QVStamp* stamp = GetEntityStamps(face); stamp; stamp = stamp->next) {
                    if (stamp->kind != 10) continue;
                    const auto* contact = static_cast<InteractionStamp*>(stamp);
                    if (contact->type != 2 || contact->chain == contact->otherChain) continue;
                    // The face may carry contacts recorded from either side, so the partner is
                    // whichever index is not the current chain.
                    int candidate = contact->chain != chain ? contact->chain : contact->otherChain;
                    if (candidate == kept || std::find(listed.begin(), listed.end(), candidate) != listed.end())
                        candidate = -1;
                    partner = candidate;
                }
                if (partner != -1) {
                    // Listed before the recursion: a ring of touching chains would otherwise
                    // recurse without end.
                    listed.push_back(partner);
                    CollectTypedPartners(partner, kept, listed);
                }
            }
        }
    }
}

// Kept chains are taken out before the boss test. A boss chain that is kept therefore no longer
// causes the rest of its group to be dropped.
void IIG_GenHole::FilterGroups(AQVList<int*>* kept, AQVList<GenHoleChain*>*) {
    if (kept) {
        for (int k = 0; k < kept->GetCount(); ++k) {
            if (!(*kept)[k]) continue;
            const int index = *(*kept)[k];
            // Starts with the kept chain itself so that it leaves the group together with its
            // partners.
            std::vector<int> listed = {index};
            auto group = std::find_if(m_groups.begin(), m_groups.end(), [index](const std::vector<int>& g) {
                return std::find(g.begin(), g.end(), index) != g.end();
            });
            if (group == m_groups.end()) continue;
            CollectTypedPartners(index, index, listed);
            group->erase(std::remove_if(group->begin(), group->end(),
                                        [&listed](int c) {
                                            return std::find(listed.begin(), listed.end(), c) != listed.end();
                                        }),
                         group->end());
        }
    }
    m_groups.erase(std::remove_if(m_groups.begin(), m_groups.end(),
                                  [this](const std::vector<int>& g) {
                                      for (int c : g) {
                                          // Just the hole at position 0 decides; a boss further
                                          // along the chain does not drop the group.
                                          FAtomicHoleFeature* first = GetChainHole(0, FindGenChainByIndex(c, m_pChains));
                                          if (first && first->GetKind() == 2) return true;
                                      }
                                      return false;
                                  }),
                   m_groups.end());
}

// Adds each face once even when chains share it, so a deletion list names no face twice. Indices
// outside m_chainFaces are passed over.
void IIG_GenHole::CollectGroupFaces(const std::vector<int>& group, AQVList<int>& faces) const {
    for (int chain : group)
        if (chain >= 0 && static_cast<size_t>(chain) < m_chainFaces.size())
            for (int face : m_chainFaces[static_cast<size_t>(chain)]) faces.AddUnique(face);
}

int IIG_GenHole::SuppressGroups(AQVList<int*>* failed, AQVList<GenHoleChain*>*) {
    if (m_faces.GetCount() == 0) return 0;
    // The body is taken from the first stamped face, so the chains must all lie on one body.
    QVBody body = GetBodyOfFace(QVFace(m_faces[0]));
    if (body.GetTag() == 0) return 0;
    // The mark has to be set before the first deletion, as it is the state a failed check returns
    // to.
    MILPartitionMark mark;
    const int marked = mark.Make(body);
    AQVList<int> all;
    for (const std::vector<int>& group : m_groups) CollectGroupFaces(group, all);
    QVTagList allTags;
    all.CopyToTagList(allTags);
    std::vector<int> failedChains;
    // One deletion of all faces is tried first; when it succeeds, no chain is listed as failed and
    // the slower steps below are skipped.
    if (!body.DeleteFacesLocalCheck(allTags)) {
        for (const std::vector<int>& group : m_groups) {
            AQVList<int> faces;
            CollectGroupFaces(group, faces);
            QVTagList tags;
            faces.CopyToTagList(tags);
            // Going group by group keeps one group that cannot be healed from holding back the
            // others. Event 5 follows each attempt, whether it succeeded or not.
            const int deleted = body.DeleteFacesLocalCheck(tags);
            NotifyInteractionEvent(5);
            if (!deleted)
                for (int chain : group) failedChains.push_back(chain);
        }
        // Retry the failed chains one by one while a pass removes one.
        for (int removed = 1; removed && !failedChains.empty();) {
            // Removing one chain can make another removable, so passes repeat until one removes
            // nothing. Each further pass starts with a shorter list, which bounds the loop.
            removed = 0;
            QVTagList present;
            body.GetAllFaces(present);
            for (size_t c = 0; c < failedChains.size();) {
                QVTagList faces;
                const std::vector<int> one = {failedChains[c]};
                AQVList<int> chainFaces;
                CollectGroupFaces(one, chainFaces);
                // Earlier deletions may have taken faces this chain shared with another, so only
                // faces still in the body are passed on.
                for (int i = 0; i < chainFaces.GetCount(); ++i)
                    if (present.find(chainFaces[i])) faces.push(chainFaces[i]);
                if (faces.num_entry() > 0 && body.DeleteFacesLocalCheck(faces)) {
                    // The index stays where it is after an erase: with {2, 5, 7} and 5 removed at
                    // position 1, position 1 now holds 7.
                    failedChains.erase(failedChains.begin() + static_cast<long>(c));
                    body.GetAllFaces(present);
                    removed = 1;
                    continue;
                }
                ++c;
            }
        }
    }
    // Filled before the body check, so the list can hold entries even when the answer is 0.
    if (failed)
        for (int chain : failedChains) failed->Append(new int(chain));
    if (body.IsClean() != 1) {
        // A body left broken goes back to its state before the deletions.
        if (marked) {
            // The rollback needs the mark, so it is deleted only afterwards.
            mark.GoTo(body);
            mark.Delete(body);
        }
        return 0;
    }
    if (marked) mark.Delete(body);
    return body.GetTag();
}

// Clears the stamps of all generators, not just its own. The chain list stays bound, which lets
// DestroyHoleChains release it later.
void IIG_GenHole::ClearInteractionInfo() {
    ClearAllStamps();
    m_faces.RemoveAll();
    m_secondFaces.RemoveAll();
    m_adjacency.clear();
    m_chainFaces.clear();
    m_groups.clear();
}

// Takes over the bound list: the chains and the list must be heap objects, and the caller's
// pointers to them are invalid afterwards. Resetting the member makes a second call harmless.
void IIG_GenHole::DestroyHoleChains() {
    ClearInteractionInfo();
    if (!m_pChains) return;
    for (int i = 0; i < m_pChains->GetCount(); ++i) delete (*m_pChains)[i];
    delete m_pChains;
    m_pChains = nullptr;
}

int GenerateHoleInteractionInfo(AQVList<int>* kinds, AQVList<int*>* failed, AQVList<int*>* kept,
                                AQVList<GenHoleChain*>* chains) {
    if (!kinds) return 0;
    IIG_GenHole* generator = nullptr;
    for (int k = 0; k < kinds->GetCount(); ++k) {
        delete generator;
        // Each entry replaces the generator before it, so the last kind decides: {1, 3} runs,
        // while {3, 1} ends with no generator and answers 0.
        generator = CreateInteractionGenerator((*kinds)[k]);
        if (generator) generator->StampChainFaces(chains);
        else ClearAllStamps();
    }
    if (!generator) return 0;
    generator->StampInteractions();
    // Must run between grouping and deletion, or the kept chains would be removed from the body
    // too.
    generator->FilterGroups(kept, chains);
    NotifyInteractionEvent(4);
    const int body = generator->SuppressGroups(failed, chains);
    // Stamps are cleared once the deletions are over; the chains themselves stay with the caller.
    generator->ClearInteractionInfo();
    delete generator;
    InteractionStamp::head = nullptr;
    return body;
}
