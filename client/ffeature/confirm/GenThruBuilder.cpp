/*
 * Sorts the faces around a through feature by walking loops of its wall faces, and turns the
 * result into a volume record. The candidate function picks a builder by the shape of the run, and
 * the builder hands a build state to the shared walk. There the builder's advance steps along a
 * loop and reports turns, while the state's mode flags say which list the neighbour across each
 * coedge joins and its hooks choose the next loop. The walk succeeds only when it returns to its
 * first coedge and finish accepts the lists.
 */
#include "ffeature/confirm/GenThruBuilder.h"

#include <memory>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "ffeature/confirm/FeatureVolumeSetup.h"
#include "ffeature/confirm/SetupHelpers.h"
#include "ffeature/confirm/ThroughSlot.h"
#include "ffeature/confirm/VolumeRecord.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/topology/AqvFace.h"
#include "ffeature/topology/AqvReport.h"
#include "modelutil/FaceComparisons.h"

using C = aqv_controls;

namespace {

constexpr int kMaxWalk = 100000;

int null_entity(int line) {
    aqv_report("Accessing Null Entity", "GenThruBuilder", line);
    return 0;
}

// One more than the ring size, or 1 without a coedge or loop. Ring loops here end on coming back
// to their start; the bound stops them on a ring that doesn't close.
int ring_bound(AQV_COEDGE* c) { return c && c->m_loop ? c->m_loop->ring_size() + 1 : 1; }

}  // namespace

// ---- build states ----

int GenThruFeatBuilder::GenThruBuildState::on_first_transition(AQV_COEDGE*, AQV_COEDGE*&) { return 1; }

// By default a loop counts only if it had a turn, and the next start is left alone. In the
// one-shell walk that start is still the first coedge, so build finishes after a single loop.
int GenThruFeatBuilder::GenThruBuildState::on_loop_end(AQV_COEDGE*&, AQV_COEDGE*, int transitionSeen) {
    return transitionSeen;
}

// The argument is one of this object's own flags, so the flags must be cleared before it is set.
void GenThruFeatBuilder::GenThruBuildState::only(int& mode) {
    side_a = side_b = gap = far = 0;
    mode = 1;
}

// Routes one wall loop through side a, gap, side b, gap and back to side a. A gap alone can't tell
// which side comes next, so the toggle does: 0 leads to side b, 1 to side a.
class GenThruFeatBuilder::GenThruUniShellBuildState : public GenThruBuildState {
public:
    int on_transition(AQV_COEDGE*, AQV_COEDGE*&) override {
        if (side_a) {
            only(gap);
            toggle = 0;
        } else if (gap) {
            only(toggle == 0 ? side_b : side_a);
        } else if (side_b) {
            only(gap);
            toggle = 1;
        } else {
            return 0;
        }
        return 1;
    }
};

// Walks a chain of walls along one side, changes sides at an end face and goes on along the other.
// On a face that passes face_test the runs go side a, far, side b, far; on one that fails they
// alternate between gap and far. Walls walked from side a with toggle 0 keep both values; a
// failing end face then sets side b and toggle 1 for the next wall.
class GenThruFeatBuilder::GenThruMultiShellBuildState : public GenThruBuildState {
public:
    int on_first_transition(AQV_COEDGE* coedge, AQV_COEDGE*& nextStart) override {
        if (!coedge->m_partner) return null_entity(__LINE__) + 1;
        // coedge is the first one of the new run, so its partner lies on the face across that run.
        // The walk goes on in that face's loop, from the coedge after the partner.
        nextStart = coedge->m_partner->m_next;
        return 1;
    }
    int on_transition(AQV_COEDGE* coedge, AQV_COEDGE*& nextStart) override {
        if (!started) {
            started = 1;
            on_first_transition(coedge, nextStart);
        }
        if (side_a) {
            side_a = 0;
            (face_ok ? far : gap) = 1;
        } else if (far && !face_ok) {
            far = 0;
            gap = 1;
        } else if (far && toggle == 1) {
            far = 0;
            toggle = 0;
            side_a = 1;
        } else if (far) {
            far = 0;
            side_b = 1;
            toggle = 1;
        } else if (side_b || gap) {
            only(far);
        } else {
            return 0;
        }
        return 1;
    }
    int on_loop_end(AQV_COEDGE*&, AQV_COEDGE*, int transitionSeen) override {
        if (!transitionSeen) return 0;
        // A failing face is an end of the chain, so the walk changes sides here. After a passing
        // face the mode and toggle carry over as they stand: four turns lead from side a and
        // toggle 0 back to the same pair.
        const int lastFailed = !face_ok;
        face_ok = 0;
        started = 0;
        if (lastFailed) {
            if (toggle == 1) {
                only(side_a);
                toggle = 0;
            } else {
                only(side_b);
                toggle = 1;
            }
        }
        return 1;
    }
};

// Walks the two loops of one closed face: neighbours across the first loop go to side a, those
// across the second to side b. At the end of the second loop the toggle is 1 and the start is set
// back to the first coedge, which lets build finish.
class GenThruFeatBuilder::GenThruPeriodicShellBuildState : public GenThruBuildState {
public:
    int on_transition(AQV_COEDGE* coedge, AQV_COEDGE*&) override { return coedge->convexity() == 1 ? 1 : 0; }
    int on_loop_end(AQV_COEDGE*& nextStart, AQV_COEDGE* first, int) override {
        if (!nextStart) return 0;
        if (toggle == 1) {
            nextStart = first;
            return 1;
        }
        AQV_LOOP* loop = nextStart->m_loop;
        AQV_FACE* face = loop ? loop->m_face : nullptr;
        if (!face) return 0;
        // The other loop is the next one if this is the face's first, otherwise the first. A face
        // with a single loop fails the walk here.
        AQV_LOOP* other = face->m_loops == loop ? loop->m_next : face->m_loops;
        if (!other || !other->m_ring) return null_entity(__LINE__);
        nextStart = other->m_ring;
        only(side_b);
        toggle = 1;
        return 1;
    }
};

// ---- the builder ----

GenThruFeatBuilder::GenThruFeatBuilder(AQV_COEDGE* start, AQV_COEDGE* end) : start_coedge(start), end_coedge(end) {
    AQV_FACE* owner = start ? start->own_face() : nullptr;
    valid = start && end && owner && owner->face_kind() == 1 ? 1 : 0;
}

int GenThruFeatBuilder::is_open_face(AQV_FACE* face) { return face && face->face_kind() == 1 ? 1 : 0; }

int GenThruFeatBuilder::add_to_side_a(AQV_FACE* face) {
    if (!is_open_face(face)) return 0;
    side_a_faces.push(face);
    return 1;
}

// A face that isn't of kind 1 is refused. build ignores the refusal and just leaves the face out,
// while finish, which goes through add_all_to_side_b, fails on it.
int GenThruFeatBuilder::add_to_side_b(AQV_FACE* face) {
    if (!is_open_face(face)) return 0;
    side_b_faces.push(face);
    return 1;
}

int GenThruFeatBuilder::add_all_to_side_a(AQV_Lin_List& faces) {
    for (int i = 0; i < faces.num_entry(); ++i)
        if (!add_to_side_a(list_face(faces, i))) return 0;
    return 1;
}

int GenThruFeatBuilder::add_all_to_side_b(AQV_Lin_List& faces) {
    for (int i = 0; i < faces.num_entry(); ++i)
        if (!add_to_side_b(list_face(faces, i))) return 0;
    return 1;
}

int GenThruFeatBuilder::accepts_walked_face(AQV_FACE* face) { return face && face->m_dts3 == 0 ? 1 : 0; }

int GenThruFeatBuilder::build(GenThruBuildState* state) {
    if (!state) return 0;
    if (!valid) return null_entity(__LINE__);
    if (!start_coedge) return 0;
    // Starting from the partner puts the walk on the wall across the start coedge, not on the face
    // that owns the start.
    AQV_COEDGE* first = start_coedge->m_partner;
    if (!first) return null_entity(__LINE__);
    state->started = 0;
    state->only(state->side_a);
    AQV_COEDGE* cur = first;
    AQV_Lin_List visited;
    for (int step = 0; step < kMaxWalk; ++step) {
        // A return to the first coedge is caught at the end of the step before, so a start found
        // here means a cycle that misses the first one.
        if (visited.find(cur)) return 0;
        visited.push(cur);
        AQV_FACE* walked = cur->own_face();
        if (!walked) return null_entity(__LINE__);
        walked_faces.add(walked);
        state->face_ok = face_test(walked);
        if (!state->face_ok) {
            ++state->failed_faces;
            state->only(state->gap);
        }
        int seen = 0;
        // on_transition may rewrite cur while this loop is still running, so the loop's own start
        // is kept apart.
        AQV_COEDGE* loopStart = cur;
        AQV_COEDGE* k = cur;
        for (int n = 0, bound = ring_bound(cur); n < bound; ++n) {
            AQV_FACE* f = k->raw_adjacent_face();
            if (!f) return null_entity(__LINE__);
            if (state->side_a) {
                if (!side_a_faces.find(f)) {
                    if (side_b_faces.find(f)) return 0;
                    add_to_side_a(f);
                }
            } else if (state->side_b) {
                if (!side_b_faces.find(f)) {
                    if (side_a_faces.find(f)) return 0;
                    add_to_side_b(f);
                }
            } else if (state->far) {
                far_faces.add(f);
            } else if (state->gap) {
                gap_faces.add(f);
            } else {
                return 0;
            }
            int transition = 0;
            // k moves before the state is told of the turn, so on_transition sees the first coedge
            // of the new run and the next neighbour is filed under the new mode.
            if (!advance(k, transition)) return 0;
            if (transition) {
                if (!state->on_transition(k, cur)) return 0;
                seen = 1;
            }
            if (k == loopStart) break;
        }
        if (!state->on_loop_end(cur, first, seen)) return 0;
        if (cur == first) return finish(*state) ? 1 : 0;
    }
    return 0;
}

// Settles the overlaps that the walk leaves: a side face is dropped from the gap list, and a
// walked face from the far list. Far faces still left may then become walls, before the builder
// judges each walked face.
int GenThruFeatBuilder::finish(GenThruBuildState&) {
    for (int i = 0; i < side_a_faces.num_entry(); ++i)
        if (side_b_faces.find(side_a_faces[i])) return 0;
    for (int i = 0; i < gap_faces.num_entry();) {
        if (side_a_faces.find(gap_faces[i]) || side_b_faces.find(gap_faces[i])) {
            gap_faces.remove(i);
        } else {
            ++i;
        }
    }
    for (int i = 0; i < far_faces.num_entry();) {
        if (walked_faces.find(far_faces[i])) {
            far_faces.remove(i);
        } else {
            ++i;
        }
    }
    const int farCount = far_faces.num_entry();
    for (int i = 0; i < farCount; ++i) {
        AQV_FACE* d = list_face(far_faces, i);
        AQV_COEDGE* ring = d && d->m_loops ? d->m_loops->m_ring : nullptr;
        if (!ring) return 0;
        // Gathers the faces across the convex runs of this far face. Once a face in a run shares a
        // coedge with a side a face, the far faces count as walls and the faces gathered so far
        // join side b.
        AQV_Lin_List beyond;
        AQV_COEDGE* q = ring;
        for (int n = 0, bound = ring_bound(ring); n < bound && q; ++n, q = q->m_next) {
            if (q->convexity() == 1) {
                // q may stand in the middle of a convex run that wraps past the ring's start, so
                // go back to where the run begins. On a ring that is convex all round this stops
                // at the coedge after q.
                AQV_COEDGE* from = q;
                for (int b = 0; b < bound && from->m_previous && from->m_previous->convexity() == 1 &&
                                from->m_previous != q;
                     ++b)
                    from = from->m_previous;
                if (!from) return 0;
                int touches = 0;
                AQV_COEDGE* r = from;
                for (int b = 0; b < bound && r && r->convexity() == 1; ++b, r = r->m_next) {
                    AQV_FACE* across = r->raw_adjacent_face();
                    if (!across) continue;
                    beyond.add(across);
                    for (int s = 0; s < side_a_faces.num_entry() && !touches; ++s) {
                        AQV_COEDGE* shared = nullptr;
                        AQV_LOOP* loop = nullptr;
                        find_coedge_to(across, list_face(side_a_faces, s), shared, loop);
                        touches = shared != nullptr;
                    }
                    if (r->m_next == from) break;
                }
                if (touches) {
                    walked_faces.add(far_faces);
                    if (!add_all_to_side_b(beyond)) return 0;
                    break;
                }
            }
            if (q->m_next == ring) break;
        }
    }
    const int walkedCount = walked_faces.num_entry();
    for (int i = 0; i < walkedCount; ++i) {
        AQV_FACE* w = list_face(walked_faces, i);
        if (w && !accepts_walked_face(w)) return 0;
    }
    return 1;
}

// ---- one shell ----

int GenThruSingleShellFeatBuilder::run() {
    GenThruUniShellBuildState state;
    return build(&state);
}

// A convexity change refuses the step and so fails the build: the whole loop must have one
// convexity. The turns are the places where the smooth mark of the partner coedges changes.
int GenThruSingleShellFeatBuilder::advance(AQV_COEDGE*& coedge, int& transition) {
    AQV_COEDGE* next = coedge->m_next;
    if (!next) return null_entity(__LINE__);
    if (coedge->convexity() != next->convexity()) {
        transition = 1;
        return 0;
    }
    if (!coedge->m_partner || !next->m_partner) return null_entity(__LINE__);
    transition = is_smooth_marked(next->m_partner) != is_smooth_marked(coedge->m_partner) ? 1 : 0;
    coedge = next;
    return 1;
}

int GenThruSingleShellFeatBuilder::finish(GenThruBuildState& state) {
    // This shape has exactly one wall, which may be neither planar (surface kind 0) nor of surface
    // kind 5.
    if (walked_faces.num_entry() != 1) return 0;
    AQV_FACE* w = list_face(walked_faces, 0);
    if (!w || w->m_surfaceKind == 0 || w->m_surfaceKind == 5) return 0;
    return GenThruFeatBuilder::finish(state);
}

// ---- several shells ----

int GenThruMulitpleShellFeatBuilder::face_test(AQV_FACE* face) {
    return face && (face->m_dfs3Concave > 1 || (face->m_dfs0 && face->m_dts4 >= 4)) ? 1 : 0;
}

int GenThruMulitpleShellFeatBuilder::run() {
    GenThruMultiShellBuildState state;
    return build(&state);
}

// When end directly follows start, one of the two faces across them must pass face_test. Otherwise
// the base conditions are enough.
int GenThruMulitpleShellFeatBuilder::is_valid() {
    if (!valid || !start_coedge || !end_coedge) return 0;
    return face_test(start_coedge->raw_adjacent_face()) || face_test(end_coedge->raw_adjacent_face()) ||
                   end_coedge != start_coedge->m_next
               ? 1
               : 0;
}

// Here a convexity change is the turn itself and not a failure, so the coedge moves on across it.
int GenThruMulitpleShellFeatBuilder::advance(AQV_COEDGE*& coedge, int& transition) {
    AQV_COEDGE* next = coedge->m_next;
    if (!next) return null_entity(__LINE__);
    transition = coedge->convexity() != next->convexity() ? 1 : 0;
    coedge = next;
    return 1;
}

int GenThruMulitpleShellFeatBuilder::accepts_walked_face(AQV_FACE* face) {
    if (!face || face->m_dts3 > 0) return 0;
    if (face->m_dfs0 || face->m_faceType == 0) return 1;
    return face_test(face);
}

// ---- closed faces ----

int GenThruPeriodicShellFeatBuilder::face_test(AQV_FACE* face) { return face && face->face_kind() == 2 ? 1 : 0; }

int GenThruPeriodicShellFeatBuilder::run() {
    GenThruPeriodicShellBuildState state;
    return build(&state);
}

int GenThruPeriodicShellFeatBuilder::advance(AQV_COEDGE*& coedge, int& transition) {
    AQV_COEDGE* next = coedge->m_next;
    if (!next) return null_entity(__LINE__);
    if (coedge->convexity() != next->convexity()) {
        transition = 1;
        return 0;
    }
    transition = 0;
    coedge = next;
    return 1;
}

int GenThruPeriodicShellFeatBuilder::accepts_walked_face(AQV_FACE* face) {
    if (!face || face->m_dts3 > 0) return 0;
    if (face->m_dts6 == 0) return 1;
    AqvLinkList<int> coedges;
    MILFace(face->m_tag).GetCoEdges(coedges);
    for (int i = 0; i < coedges.GetCount(); ++i)
        if (QVCoEdge(coedges[i]).GetCircleParams(nullptr, nullptr) == 0) return 0;
    return 1;
}

// ---- the candidate ----

int through_shell_kind(AQV_COEDGE* first, AQV_COEDGE* last) {
    if (!first) return 0;
    AQV_FACE* partner = first->raw_adjacent_face();
    if (!partner) return null_entity(__LINE__);
    if (partner->face_kind() == 2) return 3;
    if (first == last) return 2;
    // Several shells need a step along the ring where the neighbour changes. A ring that borders
    // one face all round gives 0, and so no builder.
    AQV_COEDGE* c = first;
    for (int n = 0, bound = ring_bound(first); n < bound; ++n) {
        AQV_COEDGE* next = c->m_next;
        if (!next) return null_entity(__LINE__);
        if (next->raw_adjacent_face() != c->raw_adjacent_face()) return 1;
        c = next;
        if (c == first) break;
    }
    return 0;
}

GenThruFeatBuilder* make_gen_thru_builder(AQV_COEDGE* first, AQV_COEDGE* last) {
    switch (through_shell_kind(first, last)) {
        case 1:
            return new GenThruMulitpleShellFeatBuilder(first, last);
        case 2:
            return new GenThruSingleShellFeatBuilder(first, last);
        case 3:
            return new GenThruPeriodicShellFeatBuilder(first, last);
        default:
            return nullptr;
    }
}

int generic_through_candidate(AQV_COEDGE* s, AQV_COEDGE* e, int runNotConvex, WQCAffUpdate*& record) {
    if (!s || !e || runNotConvex == 1) return 0;
    AQV_FACE* face = s->own_face();
    if (!face) return 0;
    if (face->face_kind() == 2 && s->m_next == e && e->m_next == s) return 0;
    const int typed = C::getFeatureTypePreference();
    const int slotOk = !typed || (C::getSlotFeatureTypePreference() && C::getSlotFeatureType());
    const int cornerOk = !typed || (C::getSlotFeatureTypePreference() && C::getCornerSlotFeatureType());
    if (!s->raw_adjacent_face() || !e->raw_adjacent_face()) return null_entity(__LINE__);
    std::unique_ptr<GenThruFeatBuilder> builder(make_gen_thru_builder(s, e));
    if (!builder || !builder->is_valid() || !builder->run()) return 0;
    // The lists belong to the builder, so they are copied before it is destroyed. Side a becomes
    // the key faces, side b the caps, the walked faces the walls and the gap faces the sides.
    AQV_Lin_List keys(builder->side_a_faces), caps(builder->side_b_faces), walls(builder->walked_faces),
        sides(builder->gap_faces);
    builder.reset();
    if (!keys.num_entry() || !caps.num_entry() || !walls.num_entry()) return 0;
    for (int i = 0; i < sides.num_entry(); ++i)
        if (!sides[i]) return 0;
    // No gap faces give kind 1. Two on one surface give kind 2 and two on different surfaces kind
    // 3, each subject to its type preference. Other counts, such as one or three, keep kind 2 and
    // consult neither preference.
    int kind = 2;
    if (sides.num_entry() == 0) {
        kind = 1;
    } else if (sides.num_entry() == 2) {
        AQV_FACE* x = list_face(sides, 0);
        AQV_FACE* y = list_face(sides, 1);
        if (AreFacesOnSameSurface(QVFace(x->m_tag), QVFace(y->m_tag))) {
            if (!slotOk) return 0;
        } else {
            if (!cornerOk) return 0;
            kind = 3;
            AQV_FACE* w1 = nullptr;
            AQV_FACE* w2 = nullptr;
            if (walls.num_entry() == 1) {
                w1 = w2 = list_face(walls, 0);
            } else {
                for (int i = 0; i < walls.num_entry() && !w2; ++i) {
                    AQV_FACE* w = list_face(walls, i);
                    if (!coedge_between(w, x) && !coedge_between(w, y)) continue;
                    (w1 ? w2 : w1) = w;
                }
            }
            if (!side_faces_perpendicular(x, y, w1, w2)) return 0;
        }
    }
    record = create_volume_record(keys, caps, walls, sides, make_volume_descriptor(kind, 2, 0, 0), 0);
    set_record_mode(record, kind == 1 ? 2 : 4);
    return 1;
}
