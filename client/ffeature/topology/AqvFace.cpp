/*
 * Builds the loops of a recognition face from the kernel topology, derives the signature numbers
 * and the face type from them, collects neighbouring faces and keeps the blend data that makes
 * chamfers and fillets transparent. Data flows in stages: build_loops makes the rings, partner
 * links let the walks reach other faces, the dts numbers are taken from those walks, and the dfs
 * numbers combine them. compute_dfs1, compute_dfs3 and dual_side_test read m_dfs0 of the
 * neighbours, so that value must be up to date on the surrounding faces first, and classify comes
 * last. The fillet control is shared state that changes which co-edges and faces the walks see.
 */
#include "ffeature/topology/AqvFace.h"

#include <vector>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "featuremodel/CflRecords.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/topology/AqvGlobals.h"
#include "ffeature/topology/AqvKernel.h"
#include "ffeature/topology/AqvReport.h"
#include "geometry/QVPosition.h"

namespace {

const char* const kFaceSource = "..\\..\\..\\..\\..\\Src\\AQV\\ffeature\\topology\\AQVFace.cpp";

// The control is read afresh at each call, so numbers computed before and after a switch of it
// follow different walks and should not be compared.
int Filleted() { return aqv_controls::getFilletedFeature() ? 1 : 0; }

// Bound of every walk over a ring or a loop chain.
constexpr int kMaxSteps = 1000000;

// Calls visit(c) for each co-edge of the ring once, in ring order from its ring co-edge.
template <class Visit>
void ForRing(AQV_LOOP* loop, Visit visit) {
    // The successor is read before the visit, so the visitor may change the links of c. The walk
    // ends on return to the ring co-edge, at a null link in a broken ring, or at the step bound if
    // the links never lead back.
    if (!loop) return;
    AQV_COEDGE* c = loop->m_ring;
    for (int i = 0; c && i < kMaxSteps; ++i) {
        AQV_COEDGE* next = c->m_next;
        visit(c);
        c = next;
        if (c == loop->m_ring) break;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Loops
// ---------------------------------------------------------------------------------------------

AQV_LOOP::~AQV_LOOP() {
    // The last co-edge still points at the first, so the ring is cut there; otherwise the walk
    // would come back to a co-edge already deleted. A ring of one co-edge is its own predecessor
    // and is cut the same way. Each deletion also clears the partner's link, so neighbouring faces
    // keep no pointer into this loop.
    AQV_COEDGE* c = m_ring;
    if (c && c->m_previous) c->m_previous->m_next = nullptr;  // open the ring
    for (int i = 0; c && i < kMaxSteps; ++i) {
        AQV_COEDGE* next = c->m_next;
        delete c;
        c = next;
    }
    m_ring = nullptr;
    m_next = nullptr;
    m_face = nullptr;
}

void AQV_LOOP::build_ring() {
    const int face = aqvk::LoopFace(m_tag);
    // The only loop of a face counts as outer without asking the kernel. The flag is refreshed
    // even when the ring exists already and is kept.
    m_outer = aqvk::FaceLoops(face).size() == 1 ? 1 : aqvk::LoopIsOuter(m_tag);
    if (m_ring) return;
    const int first = aqvk::LoopFirstCoEdge(m_tag);
    if (!first) return;
    AQV_COEDGE* head = new AQV_COEDGE(first, nullptr, nullptr, 2);
    AQV_COEDGE* last = head;
    const int further = aqvk::LoopEdgeCount(m_tag) - 1;
    int tag = first;
    // The edge count limits the walk and the return to the first tag ends it early, so a co-edge
    // is not added twice if the two disagree. With an edge count of 4, three further co-edges are
    // appended after the head, each linked to its predecessor by the constructor.
    for (int i = 0; i < further; ++i) {
        tag = aqvk::CoEdgeNext(tag);
        if (!tag || tag == first) break;
        last = new AQV_COEDGE(tag, last, nullptr, 2);
    }
    // The constructor links neighbours in a row only; these two assignments close the row into a
    // ring, which the ring walks need in order to end at their start.
    last->m_next = head;
    head->m_previous = last;
    m_ring = head;
    ForRing(this, [&](AQV_COEDGE* c) { c->m_loop = this; });
}

int AQV_LOOP::ring_size() const {
    int n = 0;
    ForRing(const_cast<AQV_LOOP*>(this), [&](AQV_COEDGE*) { ++n; });
    return n;
}

AQV_COEDGE* AQV_LOOP::first_walk_coedge() const {
    if (!m_ring) return nullptr;
    // With the fillet control on, the ring co-edge may border nothing through blends, and the walk
    // must then start at the next co-edge that does. Callers compare against this start to detect
    // the end of the walk, so it has to be a co-edge the walk returns to.
    if (Filleted() && !m_ring->adjacent_face_through_blends()) return m_ring->next_walk_coedge();
    return m_ring;
}

void AQV_LOOP::remove_coedge(AQV_COEDGE* coedge) {
    // A co-edge of another loop is left alone, because removing it here would leave that loop's
    // ring pointer and cached check untouched.
    if (!coedge || coedge->m_loop != this) return;
    // This branch handles a sole co-edge, which leaves the loop without a ring, and a co-edge in a
    // ring that is already broken, where just the links that exist are repaired.
    if (coedge->m_next == coedge || !coedge->m_next || !coedge->m_previous) {
        if (m_ring == coedge) m_ring = nullptr;
        if (coedge->m_next && coedge->m_next != coedge) coedge->m_next->m_previous = coedge->m_previous;
        if (coedge->m_previous && coedge->m_previous != coedge) coedge->m_previous->m_next = coedge->m_next;
    } else {
        AQV_COEDGE* after = coedge->m_next;
        AQV_COEDGE* before = coedge->m_previous;
        // The two neighbours now meet each other instead of the removed co-edge, so their cached
        // corner kinds at the seam no longer hold. Setting them to 2 has them computed again on
        // the next query.
        after->set_start_corner_kind(2);
        before->set_end_corner_kind(2);
        before->set_next(after);
        after->set_previous(before);
        if (m_ring == coedge) {
            // The loop must not keep its entry pointer on the co-edge about to be deleted.
            m_ring = after;
            ForRing(this, [&](AQV_COEDGE* c) { c->m_loop = this; });
        }
    }
    delete coedge;  // clears the partner's link
    // The cached vertex check is dropped as well; loop_vertex_check fills it again when it meets
    // -1.
    m_vertexCheck = -1;
}

AQV_COEDGE* AQV_LOOP::find_coedge(int tag) const {
    AQV_COEDGE* found = nullptr;
    ForRing(const_cast<AQV_LOOP*>(this), [&](AQV_COEDGE* c) {
        if (!found && c->m_tag == tag) found = c;
    });
    return found;
}

int AQV_LOOP::is_single_closed_edge() const { return aqvk::LoopEdgeCount(m_tag) == 1 ? 1 : 0; }

// ---------------------------------------------------------------------------------------------
// Faces: construction, loops
// ---------------------------------------------------------------------------------------------

AQV_FACE::AQV_FACE(int tag, int surfaceKind, int approximated)
    : m_tag(tag), m_surfaceKind(surfaceKind), m_approximated(approximated) {}

AQV_FACE::~AQV_FACE() {
    // The loops and the blend data object are owned here; the faces in its lists and the feature
    // are not.
    delete_loops();
    delete m_blendData;
    m_blendData = nullptr;
}

void AQV_FACE::delete_loops() {
    AQV_LOOP* loop = m_loops;
    // The chain is detached from the face before it is deleted, and each successor is read before
    // its loop goes, since the loop destructor does not delete the loops after it.
    m_loops = nullptr;
    for (int i = 0; loop && i < kMaxSteps; ++i) {
        AQV_LOOP* next = loop->m_next;
        delete loop;
        loop = next;
    }
}

void AQV_FACE::build_loops() {
    AQV_LOOP* head = nullptr;
    AQV_LOOP* follower = nullptr;
    std::vector<AQV_LOOP*> others;
    // The chain puts the first outer loop at the front, the second outer loop behind it and the
    // inner loops last, in reverse kernel order. Kernel loops A (outer), B, C, D (outer) become A,
    // D, C, B. Further outer loops are dropped. Other methods rely on this order when they take
    // the first one or two loops.
    for (int tag : aqvk::FaceLoops(m_tag)) {
        AQV_LOOP* loop = new AQV_LOOP(tag);
        loop->build_ring();
        if (loop->m_outer) {
            if (!head) {
                head = loop;
            } else if (!follower) {
                follower = loop;
            } else {
                delete loop;
            }
        } else {
            others.push_back(loop);
        }
    }
    // Without an outer loop the new loops are discarded and the face keeps the chain it had.
    if (!head) {
        for (AQV_LOOP* loop : others) delete loop;
        return;
    }
    std::vector<AQV_LOOP*> chain{head};
    if (follower) chain.push_back(follower);
    for (auto it = others.rbegin(); it != others.rend(); ++it) chain.push_back(*it);
    for (size_t i = 0; i + 1 < chain.size(); ++i) chain[i]->m_next = chain[i + 1];
    chain.back()->m_next = nullptr;
    // The old chain is deleted only now, once the new one is complete. The new co-edges have no
    // partners yet, so adjacency queries find nothing until they are linked.
    delete_loops();
    adopt_loops(head);
}

void AQV_CLOSED_FACE::build_loops() {
    AQV_FACE::build_loops();
    if (!m_loops) return;
    AQV_LOOP* first = m_loops;
    AQV_LOOP* second = first->m_next;
    // A loop of one closed edge is moved from first to second place, so the loop with more
    // structure leads: S, T, R becomes T, S, R. The order matters because m_singleLoop makes
    // compute_dts4 and compute_dts5 read the first loop alone.
    if (first->is_single_closed_edge() && second) {
        m_singleLoop = 1;
        first->m_next = second->m_next;
        second->m_next = first;
        m_loops = second;
    } else if (second && second->is_single_closed_edge()) {
        m_singleLoop = 1;
    }
}

void AQV_FACE::adopt_loops(AQV_LOOP* chain) {
    // The face takes ownership of the chain but does not free the one it held; a caller replacing
    // loops has to call delete_loops first, as build_loops does.
    m_loops = chain;
    int i = 0;
    for (AQV_LOOP* loop = chain; loop && i < kMaxSteps; loop = loop->m_next, ++i) {
        loop->m_face = this;
        loop->m_vertexCheck = -1;
    }
}

void AQV_FACE::remove_loop(AQV_LOOP* loop) {
    // The first loop cannot be removed this way, since many methods start from it. The other loops
    // are unlinked through their predecessor before deletion.
    if (!loop || loop == m_loops) return;
    int i = 0;
    for (AQV_LOOP* l = m_loops; l && i < kMaxSteps; l = l->m_next, ++i) {
        if (l->m_next == loop) {
            l->m_next = loop->m_next;
            delete loop;
            return;
        }
    }
}

AQV_LOOP* AQV_FACE::loop_at(int index) const {
    AQV_LOOP* loop = m_loops;
    // An index past the end gives null, while zero or a negative index gives the first loop.
    for (int i = 0; loop && i < index; ++i) loop = loop->m_next;
    return loop;
}

int AQV_FACE::loop_count() const {
    int n = 0;
    for (AQV_LOOP* loop = m_loops; loop && n < kMaxSteps; loop = loop->m_next) ++n;
    return n;
}

AQV_COEDGE* AQV_FACE::find_coedge(int tag) const {
    int i = 0;
    for (AQV_LOOP* loop = m_loops; loop && i < kMaxSteps; loop = loop->m_next, ++i) {
        // A loop without a ring ends the search, so loops after it are not looked at.
        if (!loop->m_ring) return nullptr;
        if (AQV_COEDGE* c = loop->find_coedge(tag)) return c;
    }
    return nullptr;
}

AQV_LOOP* AQV_FACE::loop_bordering(AQV_FACE* other) const {
    if (!other || !faces_adjacent(const_cast<AQV_FACE*>(this), other)) return nullptr;
    // The kernel names one co-edge between the two faces, and the loop holding that tag is the
    // answer. If the faces meet in several loops, the kernel's choice of co-edge decides which one
    // is returned.
    const int tag = aqvk::CoEdgeBetweenFaces(m_tag, other->m_tag);
    int i = 0;
    for (AQV_LOOP* loop = m_loops; loop && i < kMaxSteps; loop = loop->m_next, ++i) {
        if (!loop->m_ring) return nullptr;
        if (loop->find_coedge(tag)) return loop;
    }
    return nullptr;
}

int AQV_FACE::has_same_signature(AQV_FACE* other) const {
    // m_dts6 is left out of the comparison, so two faces that differ just in their smooth runs
    // still match.
    return other && m_dts1 == other->m_dts1 && m_dts3 == other->m_dts3 && m_dts4 == other->m_dts4 &&
                   m_dts5 == other->m_dts5 && face_kind() == other->face_kind()
               ? 1
               : 0;
}

double AQV_FACE::height_above(AQV_FACE* other) const {
    if (!other || !m_loops || !m_loops->m_ring) return 0.0;
    // The start of the first ring co-edge serves as a point on this face. Its closest point on the
    // other face is projected back to this face's plane, and the length of that projection is the
    // height, without a sign. This face has to be planar for the normal to make sense.
    const QVPosition start = MILCoEdge(m_loops->m_ring->m_tag).GetStartPos().GetValue();
    const QVPosition closest = MILFace(other->m_tag).GetClosestPointOn(start).GetValue();
    const QVUnitVector normal = GetPlanarFaceNormal(MILFace(m_tag)).GetValue();
    QVPosition projected = closest;
    ProjectPointToPlane(normal, start, projected);
    return closest.distance(projected);
}

int AQV_FACE::vertex_only_neighbours(AQV_Lin_List* out) {
    if (!out) return 0;
    AQV_Lin_List with, without;
    // The same collection runs with and without vertex neighbours, and the difference is the faces
    // that touch at a corner but share no edge. The return value is the size of the list, so
    // entries the caller had in it count too.
    collect_adjacent_faces(&with, 0, 1, nullptr, nullptr);
    collect_adjacent_faces(&without, 0, 0, nullptr, nullptr);
    for (int i = 0; i < with.num_entry(); ++i) {
        if (!without.find(with[i])) out->push(with[i]);
    }
    return out->num_entry();
}

int AQV_FACE::loop_vertex_check() {
    m_loopCheck = 0;
    int i = 0;
    for (AQV_LOOP* loop = m_loops; loop && i < kMaxSteps; loop = loop->m_next, ++i) {
        // The first loop with a non-zero result decides for the face, and later loops are then not
        // checked. Each loop's result is cached in the loop, with -1 standing for not checked yet.
        if (m_loopCheck != 0) return m_loopCheck;
        if (loop->m_vertexCheck == -1) loop->m_vertexCheck = aqvk::LoopVertexCheck(loop->m_tag);
        m_loopCheck = loop->m_vertexCheck;
    }
    return m_loopCheck;
}

int AQV_FACE::is_polygonal_plane() const {
    if (m_surfaceKind != 0) return 0;
    AqvLinkList<int> coedges;
    MILFace(m_tag).GetCoEdges(coedges);
    for (int i = 0; i < coedges.GetCount(); ++i) {
        // The parameters are not wanted, only whether the curve has them. One such curve
        // disqualifies the face; a planar face without co-edges passes.
        if (QVCoEdge(coedges[i]).GetCurveCircleParams(nullptr, nullptr) != 0) return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Signature numbers
// ---------------------------------------------------------------------------------------------

void AQV_FACE::compute_dts1() {
    // With the control off every co-edge of the rings counts. With it on, co-edges without an
    // adjacent face through blends are skipped: a ring of five with one such co-edge adds 4.
    int total = 0;
    int i = 0;
    for (AQV_LOOP* loop = m_loops; loop && i < kMaxSteps; loop = loop->m_next, ++i) {
        if (!Filleted()) {
            total += loop->ring_size();
            continue;
        }
        AQV_COEDGE* first = loop->first_walk_coedge();
        if (!first) continue;
        AQV_COEDGE* c = first;
        for (int step = 0; step < kMaxSteps; ++step) {
            ++total;
            c = c->next_walk_coedge();
            if (!c || c == first) break;
        }
    }
    m_dts1 = total;
}

void AQV_FACE::compute_dts3() {
    int n = 0;
    int i = 0;
    for (AQV_LOOP* loop = m_loops; loop && i < kMaxSteps; loop = loop->m_next, ++i) {
        if (!loop->m_outer) ++n;
    }
    m_dts3 = n;
}

int aqv_loop_convexity_changes(AQV_LOOP* loop) {
    // A result of -1 means the changes cannot be counted: no loop, no ring, a broken ring or a
    // co-edge of undetermined convexity.
    if (!loop) return -1;
    AQV_COEDGE* first = loop->first_walk_coedge();
    if (!first) return -1;
    int previous = first->convexity_through_blends();
    if (previous == 2) return -1;
    int changes = 0;
    AQV_COEDGE* c = first;
    for (int step = 0; step < kMaxSteps; ++step) {
        // The step back to the first co-edge is compared too, which closes the cycle and makes the
        // count even. Convexities 1, 0, 0, 1 give changes at 1 to 0 and 0 to 1 and none at the
        // last step from 1 to 1, so the result is 2.
        c = c->next_walk_coedge();
        if (!c) return -1;
        const int current = c->convexity_through_blends();
        if (current == 2) return -1;
        if (current != previous) ++changes;
        previous = current;
        if (c == first) break;
    }
    return changes;
}

int aqv_loop_simple_changes(AQV_LOOP* loop) {
    if (!loop || !loop->m_face) return 0;
    // A transparent blend face gets no count of its own, since its neighbours are seen directly
    // across it.
    if (Filleted() && loop->m_face->is_blend()) return 0;
    AQV_COEDGE* first = loop->first_walk_coedge();
    if (!first) return 0;
    AQV_FACE* adjacent = first->adjacent_face_through_blends();
    if (!adjacent) return 0;
    int a = adjacent->is_simple_face();
    int changes = 0;
    AQV_COEDGE* c = first;
    for (int step = 0; step < kMaxSteps; ++step) {
        // The loop steps through the raw ring but compares each usable co-edge with the next one
        // of the walk, so skipped co-edges add nothing. A missing face leaves the previous state
        // as it was. The last comparison is with the first co-edge again; neighbour states 1, 0,
        // 1, 1 give 2.
        if (!c->lacks_walk_partner()) {
            AQV_COEDGE* next = c->next_walk_coedge();
            AQV_FACE* f = next ? next->adjacent_face_through_blends() : nullptr;
            if (f) {
                const int b = f->is_simple_face();
                if (a != b) ++changes;
                a = b;
            }
        }
        c = c->m_next;
        if (!c || c == first) break;
    }
    return changes;
}

namespace {

// A closed run of smooth corners passes when it has at least two co-edges and, counting its end
// co-edges only when they are no blend boundary, at most one.
bool RunPasses(const std::vector<AQV_COEDGE*>& run) {
    // A run of two passes if at least one end is a blend boundary, because its length then drops
    // to 1. A run of three needs both ends to be boundaries.
    if (run.size() < 2) return false;
    int length = static_cast<int>(run.size());
    if (run.front()->is_blend_boundary()) --length;
    if (run.back()->is_blend_boundary()) --length;
    return length <= 1;
}

}  // namespace

int aqv_loop_smooth_runs(AQV_LOOP* loop) {
    if (!loop || !loop->m_ring) return 0;
    // The ring is copied to a vector so that runs can be followed by index across the point where
    // the ring closes. A broken ring gives 0.
    std::vector<AQV_COEDGE*> ring;
    AQV_COEDGE* c = loop->m_ring;
    for (int i = 0; i < kMaxSteps; ++i) {
        ring.push_back(c);
        c = c->m_next;
        if (!c) return 0;  // a broken ring
        if (c == loop->m_ring) break;
    }
    const int n = static_cast<int>(ring.size());
    if (n > 2) {
        // The result is the ring size if no corner is of kind 0, else the number of failing runs,
        // and if none fails the number of marked co-edges that are no blend boundary.
        std::vector<int> kinds(n);
        int firstZero = -1;
        for (int i = 0; i < n; ++i) {
            kinds[i] = ring[i]->start_corner_kind();
            if (kinds[i] == 0 && firstZero < 0) firstZero = i;
        }
        if (firstZero < 0) return n;
        int failing = 0;
        bool open = false;
        std::vector<AQV_COEDGE*> run;
        // Starting behind a corner of kind 0 ensures that no run is split at the start, and the
        // last step returns to that corner and closes a run still open. Start kinds 0, 1, 1, 0
        // give one run of co-edges 0, 1 and 2: the co-edge before the first smooth corner belongs
        // to it. Kind 2 neither extends nor closes a run.
        for (int k = 1; k <= n; ++k) {
            const int i = (firstZero + k) % n;
            if (kinds[i] == 1) {
                if (!open) {
                    open = true;
                    run.clear();
                    run.push_back(ring[(i + n - 1) % n]);
                }
                run.push_back(ring[i]);
            } else if (kinds[i] == 0 && open) {
                open = false;
                if (!RunPasses(run)) ++failing;
            }
        }
        if (failing) return failing;
    }
    const int filleted = Filleted();
    int count = 0;
    for (AQV_COEDGE* x : ring) {
        // With the fillet control on, just the concave-turn flag counts; otherwise a smooth corner
        // at either end marks the co-edge as well.
        const int smooth = filleted ? x->m_concaveTurn : is_smooth_marked(x);
        if (smooth && !x->is_blend_boundary()) ++count;
    }
    return count;
}

int AQV_FACE::compute_dts4() {
    m_dts4 = aqv_loop_convexity_changes(m_loops);
    return m_dts4;
}

int AQV_CLOSED_FACE::compute_dts4() {
    int value = aqv_loop_convexity_changes(m_loops);
    // Both leading loops count unless m_singleLoop is set. Changes of 0 and 2 add up to 2, but an
    // undetermined second loop makes the whole value -1 instead of lowering the sum by one.
    if (value >= 0 && !m_singleLoop && m_loops) {
        const int second = aqv_loop_convexity_changes(m_loops->m_next);
        value = second < 0 ? -1 : value + second;
    }
    m_dts4 = value;
    return m_dts4;
}

int AQV_FACE::compute_dts5() {
    m_dts5 = aqv_loop_simple_changes(m_loops);
    return m_dts5;
}

int AQV_CLOSED_FACE::compute_dts5() {
    int value = aqv_loop_simple_changes(m_loops);
    // No -1 case is needed here, because aqv_loop_simple_changes returns 0 for a missing or
    // unusable loop.
    if (!m_singleLoop && m_loops) value += aqv_loop_simple_changes(m_loops->m_next);
    m_dts5 = value;
    return m_dts5;
}

int AQV_FACE::count_smooth_runs() const { return aqv_loop_smooth_runs(m_loops); }

int AQV_CLOSED_FACE::count_smooth_runs() const {
    // Unlike the other two numbers, this one includes the second loop even when m_singleLoop is
    // set.
    return aqv_loop_smooth_runs(m_loops) + (m_loops ? aqv_loop_smooth_runs(m_loops->m_next) : 0);
}

int AQV_FACE::compute_dts6() {
    m_dts6 = AQV_FACE::count_smooth_runs();
    return m_dts6;
}

int AQV_CLOSED_FACE::compute_dts6() {
    m_dts6 = AQV_CLOSED_FACE::count_smooth_runs();
    return m_dts6;
}

int AQV_FACE::smooth_loop_test(AQV_LOOP* loop) const {
    if (!loop || !loop->m_ring) return 0;
    bool ok = true;
    ForRing(loop, [&](AQV_COEDGE* c) {
        // A marked co-edge passes when its partner is marked too. With an unmarked partner it
        // passes only if the mark comes from the concave-turn flag alone, the edge is not convex
        // and the face has at most four walk co-edges, so m_dts1 must be computed first. A marked
        // co-edge without a partner fails the loop.
        if (!ok || !is_smooth_marked(c)) return;
        if (!c->m_partner) {
            ok = false;
            return;
        }
        if (is_smooth_marked(c->m_partner)) return;
        ok = c->start_corner_kind() != 1 && c->end_corner_kind() != 1 && c->m_concaveTurn == 1 &&
             c->convexity() == 0 && m_dts1 <= 4;
    });
    return ok ? 1 : 0;
}

void AQV_FACE::compute_dfs0() {
    // The smooth loop test runs just for one or two smooth runs: none pass without it and three or
    // more fail outright. The dts numbers must be current before this is called.
    m_dfs0 = m_dts3 == 0 && m_dts4 <= 4 && m_dts5 <= 4 &&
                     (m_dts6 == 0 || (m_dts6 <= 2 && smooth_loop_test(m_loops)))
                 ? 1
                 : 0;
}

int AQV_CLOSED_FACE::inner_loops_capped() const {
    // The first two loops are the face's main boundary, so the inner loops are taken to start at
    // the third. With fewer than three loops the answer is 0, and compute_dfs0 therefore tests
    // m_dts3 for zero separately.
    AQV_LOOP* third = m_loops && m_loops->m_next ? m_loops->m_next->m_next : nullptr;
    if (!third) return 0;
    int i = 0;
    for (AQV_LOOP* loop = third; loop && i < kMaxSteps; loop = loop->m_next, ++i) {
        AQV_COEDGE* c = loop->m_ring;
        if (!c || !c->m_partner || !c->m_partner->m_loop) return 0;
        AQV_LOOP* across = c->m_partner->m_loop;
        // An inner loop whose partner lies on an inner loop of the other face is accepted. If the
        // partner's loop is outer, the face across must be of kind 1 and be bounded there by a
        // single co-edge.
        if (!across->m_outer) continue;
        if (!across->m_face || across->m_face->face_kind() != 1 || across->ring_size() != 1) return 0;
    }
    return 1;
}

void AQV_CLOSED_FACE::compute_dfs0() {
    // Inner loops are tolerated when they are capped, and smooth runs when both leading loops pass
    // the smooth loop test.
    const bool inner = m_dts3 == 0 || inner_loops_capped();
    const bool smoothLoops = m_dts6 > 0 && m_dts6 <= 2 && inner && smooth_loop_test(m_loops) &&
                             smooth_loop_test(m_loops ? m_loops->m_next : nullptr);
    m_dfs0 = m_dts4 == 0 && m_dts5 <= 2 && ((m_dts6 == 0 && inner) || smoothLoops) ? 1 : 0;
}

void AQV_FACE::compute_dfs1() {
    AQV_Lin_List partners;
    // The count takes the neighbours through blends that are not simple, from m_dfs0 of each. The
    // raw neighbours are then walked for blend faces, which the first collection looks past: one
    // with smooth runs and more than four walk co-edges counts as well.
    collect_partner_faces(&partners, 0, 0, nullptr);
    int n = 0;
    for (int i = 0; i < partners.num_entry(); ++i) {
        AQV_FACE* f = static_cast<AQV_FACE*>(partners[i]);
        if (f && f->m_dfs0 == 0) ++n;
    }
    AQV_Lin_List raw;
    collect_adjacent_faces(&raw, 0, 0, nullptr, nullptr);
    for (int i = 0; i < raw.num_entry(); ++i) {
        AQV_FACE* f = static_cast<AQV_FACE*>(raw[i]);
        if (f && f->is_blend() && f->m_dts6 != 0 && f->m_dts1 > 4) ++n;
    }
    m_dfs1 = n;
}

void AQV_FACE::compute_dfs3() {
    m_dfs3Error = 0;
    // Without a co-edge to start from, the two counts keep their earlier values.
    AQV_COEDGE* first = m_loops ? m_loops->first_walk_coedge() : nullptr;
    if (!first) return;
    AQV_Lin_List concave, convex;
    AQV_COEDGE* c = first;
    for (int step = 0; step < kMaxSteps; ++step) {
        AQV_FACE* f = c->adjacent_face_through_blends();
        if (!f) {
            // A missing neighbour is reported and flagged, but the walk goes on so the other
            // co-edges are still counted.
            aqv_report("AQV_FACE::compute_dfs3() : ** fatal error ** null partner face\n", kFaceSource, 1122);
            m_dfs3Error = 1;
        } else if (f->m_dfs0 == 1) {
            // Just simple neighbours are sorted by convexity; one across an edge of undetermined
            // convexity enters neither list.
            const int convexity = c->convexity_through_blends();
            if (convexity == 1) convex.add(f);
            if (convexity == 0) concave.add(f);
        }
        c = c->next_walk_coedge();
        if (!c || c == first) break;
    }
    m_dfs3Concave = concave.num_entry();
    m_dfs3Convex = convex.num_entry();
}

int AQV_FACE::dual_side_test(int& flag) {
    flag = 0;
    if (m_dfs1 != 2) return 0;
    AQV_Lin_List partners;
    collect_partner_faces(&partners, 0, 0, nullptr);
    AQV_FACE* two[2] = {nullptr, nullptr};
    int found = 0;
    for (int i = 0; i < partners.num_entry() && found < 2; ++i) {
        AQV_FACE* f = static_cast<AQV_FACE*>(partners[i]);
        if (f && f->m_dfs0 == 0) two[found++] = f;
    }
    // Fewer than two can turn up although m_dfs1 is 2, because that number also counts blend
    // faces, which are not in this list.
    if (found < 2) return 0;
    // The result is 1 here with the flag still 0; classify asks for both, so two neighbours that
    // do not touch each other do not lead to clue 2.
    if (!faces_adjacent_through_blends(two[0], two[1])) return 1;
    AQV_COEDGE *ca = nullptr, *cb = nullptr, *cc = nullptr;
    AQV_LOOP* loop = nullptr;
    find_coedge_to_through_blends(this, two[0], ca, loop);
    find_coedge_to_through_blends(this, two[1], cb, loop);
    find_coedge_to_through_blends(two[0], two[1], cc, loop);
    if (!ca || !cb || !cc) return 0;
    const int a = ca->convexity_through_blends();
    const int b = cb->convexity_through_blends();
    const int c = cc->convexity_through_blends();
    // The flag needs equal, determined convexities towards both neighbours, or a determined
    // convexity between the two. Values 1 and 0 with 2 between them leave it 0; 1 and 1 set it
    // whatever the third value is.
    if ((a == 1 && b == 1) || (a == 0 && b == 0) || c == 0 || c == 1) flag = 1;
    return 1;
}

void AQV_FACE::classify() {
    // A blend face keeps the type and clue it has.
    if (is_blend()) return;
    m_faceType = 12;
    m_clue = 11;
    // A non-zero phase lifts the demand for no smooth runs in the second and third tests. With
    // m_dfs1 1, m_dts4 2, m_dts3 0, m_dts5 2 and m_dts6 1, phase 1 gives type 1 and clue 1, while
    // phase 0 moves on to the later tests.
    const int phase = aqv_glob_ptr ? aqv_glob_ptr->m_phase : 0;
    int flag = 0;
    // The first matching test decides, so the order is part of the result: a simple face that
    // meets one of the tests for type 1 gets that type and not 0. If nothing matches, type 12 and
    // clue 11 remain.
    if (m_dfs1 == 0 && m_dts4 == 0 && m_dts3 == 0) {
        m_faceType = 1;
        m_clue = 0;
    } else if (m_dfs1 == 1 && m_dts4 <= 2 && m_dts3 == 0 && m_dts5 <= 2 && (m_dts6 == 0 || phase != 0)) {
        m_faceType = 1;
        m_clue = 1;
    } else if (m_dfs1 == 2 && m_dts4 <= 2 && m_dts3 == 0 && (m_dts6 == 0 || phase != 0) && dual_side_test(flag) &&
               flag) {
        m_faceType = 1;
        m_clue = 2;
    } else if (m_dts3 > 0) {
        m_faceType = 2;
        m_clue = 3;
    } else if (m_dts4 == 0 && m_loops && m_loops->m_ring && m_loops->m_ring->convexity() == 0 && m_dfs1 >= 2 &&
               m_dts3 == 0) {
        m_faceType = 1;
        m_clue = 5;
    } else if (m_dfs0 == 1) {
        // The clue stays 11 for a simple face.
        m_faceType = 0;
    } else if (m_dts6 > 0) {
        m_faceType = 2;
        m_clue = 6;
    }
}

void AQV_CLOSED_FACE::classify() {
    m_faceType = 12;
    m_clue = 11;
    // A face bounded on one side by a single closed edge, without inner loops or smooth runs, is
    // tested before the simple case because m_dfs0 may be 1 for it too.
    if (m_singleLoop && m_dts3 == 0 && m_dts6 == 0) {
        m_faceType = 1;
        m_clue = 0;
    } else if (m_dfs0 == 1) {
        m_faceType = 0;
    } else if (m_dts3 > 0) {
        m_faceType = 2;
        m_clue = 3;
    } else if (m_dts6 > 0) {
        m_faceType = 2;
        m_clue = 6;
    }
}

// ---------------------------------------------------------------------------------------------
// Adjacency collectors
// ---------------------------------------------------------------------------------------------

int AQV_FACE::collect_loop_faces(AQV_LOOP* loop, AQV_Lin_List* out, int withVertexNeighbours, AqvFaceFilter filter,
                                 AQV_Lin_List* second, bool throughBlends) {
    int result = 1;
    int goOn = 1;
    bool stop = false;
    ForRing(loop, [&](AQV_COEDGE* c) {
        if (stop) return;
        AQV_FACE* f = throughBlends ? c->adjacent_face_through_blends() : c->raw_adjacent_face();
        if (!f) {
            // A co-edge without a neighbour makes the result 0 but does not end the walk, so the
            // list still receives the remaining faces.
            result = 0;
            return;
        }
        AQV_FACE* edgeNeighbour = f;
        if (filter && !filter(f, goOn)) {
            // A rejected face is just left out unless the filter also clears goOn, which ends the
            // collection with result 0.
            if (!goOn) stop = true;
            return;
        }
        if (out) out->add(f);
        if (!withVertexNeighbours || !c->m_partner) return;
        // The partner runs the other way along the edge, so the co-edge before it ends at the end
        // vertex of c, and the face across that one also meets there.
        AQV_COEDGE* before = c->m_partner->m_previous;
        AQV_FACE* v = before ? before->raw_adjacent_face() : nullptr;
        AQV_FACE* nextFace = c->m_next ? c->m_next->raw_adjacent_face() : nullptr;
        // Where three faces meet at the vertex, v is the face across the next co-edge and thus an
        // edge neighbour already. Just with more faces there can v be one that touches at the
        // vertex alone.
        if (!v || v == nextFace || v == this) return;
        // Across blends, a blend face at the vertex is not a neighbour of its own.
        if (throughBlends && v->is_blend()) return;
        if (filter) {
            AQV_FACE* probe = edgeNeighbour;
            if (!filter(probe, goOn)) {
                if (!goOn) stop = true;
                return;
            }
        }
        if (out) out->add(v);
        if (second) second->add(v);
    });
    return stop ? 0 : result;
}

int AQV_FACE::collect_loop_adjacent(AQV_LOOP* loop, AQV_Lin_List* out, int withVertexNeighbours,
                                    AqvFaceFilter filter, AQV_Lin_List* second) {
    return collect_loop_faces(loop, out, withVertexNeighbours, filter, second, false);
}

int AQV_FACE::collect_loop_partners(AQV_LOOP* loop, AQV_Lin_List* out, int withVertexNeighbours,
                                    AqvFaceFilter filter) {
    return collect_loop_faces(loop, out, withVertexNeighbours, filter, nullptr, true);
}

int AQV_FACE::collect_adjacent_faces(AQV_Lin_List* out, int allLoops, int withVertexNeighbours, AqvFaceFilter filter,
                                     AQV_Lin_List* second) {
    if (!m_loops) return 0;
    // The first loop is enough unless allLoops is set, and the second list receives vertex
    // neighbours from that loop only.
    int result = collect_loop_adjacent(m_loops, out, withVertexNeighbours, filter, second);
    if (allLoops) {
        int i = 0;
        for (AQV_LOOP* loop = m_loops->m_next; loop && i < kMaxSteps; loop = loop->m_next, ++i) {
            if (!collect_loop_adjacent(loop, out, withVertexNeighbours, filter, nullptr)) result = 0;
        }
    }
    return result;
}

int AQV_FACE::collect_partner_faces(AQV_Lin_List* out, int allLoops, int withVertexNeighbours, AqvFaceFilter filter) {
    if (!m_loops) return 0;
    int result = collect_loop_partners(m_loops, out, withVertexNeighbours, filter);
    if (allLoops) {
        int i = 0;
        for (AQV_LOOP* loop = m_loops->m_next; loop && i < kMaxSteps; loop = loop->m_next, ++i) {
            if (!collect_loop_partners(loop, out, withVertexNeighbours, filter)) result = 0;
        }
    }
    return result;
}

int AQV_CLOSED_FACE::collect_adjacent_faces(AQV_Lin_List* out, int allLoops, int withVertexNeighbours,
                                            AqvFaceFilter filter, AQV_Lin_List*) {
    // A closed face without loops counts as complete and gives 1, where the base class gives 0.
    if (!m_loops) return 1;
    int result = 1;
    int i = 0;
    for (AQV_LOOP* loop = m_loops; loop && i < kMaxSteps; loop = loop->m_next, ++i) {
        // Both outer loops belong to the main boundary, so the choice is made by the outer flag
        // and not by taking the first loop alone. The second list is not filled here.
        if (!allLoops && !loop->m_outer) continue;
        if (!collect_loop_adjacent(loop, out, withVertexNeighbours, filter, nullptr)) result = 0;
    }
    return result;
}

int AQV_CLOSED_FACE::collect_partner_faces(AQV_Lin_List* out, int allLoops, int withVertexNeighbours,
                                           AqvFaceFilter filter) {
    if (!m_loops) return 1;
    int result = 1;
    int i = 0;
    for (AQV_LOOP* loop = m_loops; loop && i < kMaxSteps; loop = loop->m_next, ++i) {
        if (!allLoops && !loop->m_outer) continue;
        if (!collect_loop_partners(loop, out, withVertexNeighbours, filter)) result = 0;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Chamfer and fillet transparency
// ---------------------------------------------------------------------------------------------

namespace {

AqvBlendFeatureLookup g_blendFeatureLookup = nullptr;

// Until a lookup is set no face has a feature, so build_blend_data leaves every face opaque.
CflFeature* BlendFeatureOf(int face) { return g_blendFeatureLookup && face != 0 ? g_blendFeatureLookup(face) : nullptr; }

// The faces across the co-edges of the face's first (outer) loop, each once, in ring order.
std::vector<AQV_FACE*> OuterLoopNeighbours(const AQV_FACE& face) {
    std::vector<AQV_FACE*> out;
    if (!face.m_loops || !face.m_loops->m_ring) return out;
    AQV_COEDGE* c = face.m_loops->m_ring;
    for (int i = 0; c && i < kMaxSteps; ++i) {
        AQV_FACE* f = c->raw_adjacent_face();
        bool known = false;
        for (AQV_FACE* g : out) known = known || g == f;
        if (f && !known) out.push_back(f);
        c = c->m_next;
        if (c == face.m_loops->m_ring) break;
    }
    return out;
}

// The neighbours whose part link names a face of the tags, in the order of the tags, each once.
AQV_Lin_List NeighboursLinkedTo(const std::vector<AQV_FACE*>& neighbours, const AQVList<int>& tags) {
    AQV_Lin_List out;
    for (int i = 0; i < tags.GetCount(); ++i) {
        for (AQV_FACE* f : neighbours) {
            // The search stops at the first neighbour linked to a tag, so a tag contributes at
            // most one face even if several neighbours carry the same link. A tag without a
            // matching neighbour is skipped.
            if (GetPartLinkOfFace(QVFace(f->m_tag)).GetTag() != tags[i]) continue;
            if (!out.find(f, nullptr)) out.add(f);
            break;
        }
    }
    return out;
}

}  // namespace

void SetAqvBlendFeatureLookup(AqvBlendFeatureLookup lookup) { g_blendFeatureLookup = lookup; }

AqvBlendFeatureLookup GetAqvBlendFeatureLookup() { return g_blendFeatureLookup; }

void AQV_FACE::build_blend_data() {
    // A blend face becomes transparent from the chamfer or fillet feature recorded on it: its side
    // faces and further faces become the neighbours of this face that are linked to them.
    CflFeature* feature = BlendFeatureOf(m_tag);
    // Leaving early at this or a later test changes no blend data, so data from an earlier call
    // stays in place.
    if (!feature || !feature->GetGeom() || !feature->GetData()) return;
    CflFeatureData* data = feature->GetData();
    const int kind = feature->GetGeom()->GetKind();
    int oneSided = 0;
    // Kinds 3 and 5 skip the support test. Of the others, only kind 4 may go on with such a
    // support, and it is treated as one-sided when side 1 has faces and side 2 has none.
    if (kind != 3 && kind != 5 && data->HasSupportOtherThan1Or4()) {
        if (kind != 4) return;
        oneSided = data->GetSide1Faces().GetCount() > 0 && data->GetSide2Faces().GetCount() == 0 ? 1 : 0;
    }
    // The inner loop count is computed here because the signature may not have been built yet; a
    // face with inner loops does not become transparent.
    compute_dts3();
    if (m_dts3 >= 1) return;
    // Smooth runs are accepted only next to another face with a blend feature, and only if the
    // sides of this feature are not broken. count_smooth_runs is used because it leaves m_dts6
    // alone.
    if (count_smooth_runs() > 0) {
        const std::vector<AQV_FACE*> around = OuterLoopNeighbours(*this);
        if (around.empty()) return;
        bool blendNext = false;
        for (AQV_FACE* f : around) blendNext = blendNext || BlendFeatureOf(f->m_tag) != nullptr;
        if (!blendNext || aqv_cfl_sides_broken(feature->GetGeom(), data) == 1) return;
    }
    const AQVList<int> side1 = data->GetSide1Faces();
    const AQVList<int> side2 = data->GetSide2Faces();
    AQVList<int> further = data->GetFourthIdListFaces();
    // In the one-sided case the faces of side 1 are entered among the further faces as well, while
    // side 2 stays empty.
    if (oneSided) further.AddAllUnique(side1);
    const std::vector<AQV_FACE*> neighbours = OuterLoopNeighbours(*this);
    set_blend_data(feature, NeighboursLinkedTo(neighbours, side1), NeighboursLinkedTo(neighbours, side2),
                   NeighboursLinkedTo(neighbours, further));
}

void AQV_FACE::set_blend_data(CflFeature* feature, const AQV_Lin_List& side1, const AQV_Lin_List& side2,
                              const AQV_Lin_List& further) {
    // The old data object is replaced, so pointers to its lists become invalid. A null feature
    // still creates the data but does not set m_blend.
    if (feature) m_blend = 1;
    delete m_blendData;
    m_blendData = new AQV_CFL_DATA(feature, side1, side2, further);
}

void AQV_FACE::blend_add(int which, AQV_FACE* face) {
    if (AQV_Lin_List* l = m_blendData ? m_blendData->list(which) : nullptr) l->add(face);
}

void AQV_FACE::blend_add_all(int which, const AQV_Lin_List& faces) {
    if (AQV_Lin_List* l = m_blendData ? m_blendData->list(which) : nullptr) l->add(faces);
}

void AQV_FACE::blend_remove(int which, AQV_FACE* face) {
    if (AQV_Lin_List* l = m_blendData ? m_blendData->list(which) : nullptr) {
        // The removal is repeated until the list no longer holds the face, so duplicates go too.
        for (int i = 0; i < kMaxSteps && l->remove(face); ++i) {
        }
    }
}

void AQV_FACE::blend_remove_all(int which, const AQV_Lin_List& faces) {
    // The given list must not be the one being emptied, because its entries would shift during the
    // walk.
    for (int i = 0; i < faces.num_entry(); ++i) blend_remove(which, static_cast<AQV_FACE*>(faces[i]));
}

void AQV_FACE::blend_copy(int which, AQV_Lin_List& out) const {
    if (AQV_Lin_List* l = m_blendData ? m_blendData->list(which) : nullptr) out.copy(*l);
}

void AQV_FACE::other_side_faces(AQV_FACE* face, AQV_Lin_List& out) const {
    if (!m_blendData) return;
    // Side 1 is tested first. A face on neither side, even if it is among the further faces,
    // leaves the out list untouched.
    if (m_blendData->m_list1.find(face)) {
        out.copy(m_blendData->m_list2);
    } else if (m_blendData->m_list2.find(face)) {
        out.copy(m_blendData->m_list1);
    }
}

int AQV_FACE::blend_sense() const {
    if (!is_blend() || !m_blendData->m_feature || !m_blendData->m_feature->GetGeom()) return 2;
    // The angle type is translated to the coding of the convexity queries, where 0 is not convex,
    // 1 convex and 2 not determined, so convexity_through_blends can return either value in the
    // same sense.
    switch (m_blendData->m_feature->GetGeom()->GetAngleType()) {
        case 1: return 0;
        case 2: return 1;
        default: return 2;
    }
}
