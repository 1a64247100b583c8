/*
 * Searches the loops of a face for runs of coedges that bound a through slot or a corner slot and
 * records a volume for a run that passes. The set-ups at the end choose a builder, the ring scan
 * hands over runs, and walk_through_run cuts each run into candidates at the turns of the
 * neighbouring faces. The main builder sorts the surrounding faces into keys, caps, walls and
 * sides, then reads the volume type from the convexities between them. Success travels back
 * through the record, which must be null at the start. Face marks and a per-thread depth count are
 * shared between nested builds.
 */
#include "ffeature/confirm/ThroughSlot.h"

#include <cmath>
#include <vector>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVFace.h"
#include "ffeature/confirm/FeatureVolumeSetup.h"
#include "ffeature/confirm/GenThruBuilder.h"
#include "ffeature/confirm/SetupHelpers.h"
#include "ffeature/confirm/VolumeRecord.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/topology/AqvFace.h"
#include "ffeature/topology/AqvKernel.h"
#include "ffeature/topology/AqvReport.h"
#include "geometry/QVTolerance.h"
#include "kerdepen/SOLID/ThroughRingScan.h"
#include "geometry/QVVector.h"
#include "modelutil/FaceComparisons.h"

using C = aqv_controls;

namespace {

// A null coedge counts as not skipped, so a caller has to test for null itself before it goes on
// with the coedge.
int skipped(AQV_COEDGE* c) { return c && c->lacks_walk_partner(); }
AQV_COEDGE* next_of(AQV_COEDGE* c) { return c ? c->next_walk_coedge() : nullptr; }
AQV_COEDGE* previous_of(AQV_COEDGE* c) { return c ? c->previous_walk_coedge() : nullptr; }
// Step limit for walks whose stop coedge may never be met: a ring of 6 coedges gives 28 steps, a
// missing loop gives 4.
int bound_of(AQV_COEDGE* c) { return c && c->m_loop ? 4 * c->m_loop->ring_size() + 4 : 4; }

int made(WQCAffUpdate*& record) { return record ? 1 : 0; }

// The builder's own result is ignored and success is read from the record. A record left set by an
// earlier step would therefore make a failed candidate look like a hit.
int call(const ThroughCandidateBuilder& builder, AQV_COEDGE* a, AQV_COEDGE* b, int rnc, WQCAffUpdate*& record) {
    builder.build(a, b, rnc, record, builder.virt);
    return made(record);
}

int in_any(void* f, AQV_Lin_List& a, AQV_Lin_List& b, AQV_Lin_List& c, AQV_Lin_List& d) {
    return a.find(f) || b.find(f) || c.find(f) || d.find(f);
}

// Unlike borders_any, this search does not switch to the one through blends when filleted features
// are on.
int adjacent_to_any(AQV_FACE* v, AQV_Lin_List& faces) {
    for (int i = 0; i < faces.num_entry(); ++i) {
        AQV_COEDGE* c = nullptr;
        AQV_LOOP* l = nullptr;
        find_coedge_to(v, list_face(faces, i), c, l);
        if (c) return 1;
    }
    return 0;
}

// The first coedge of the face (over its loops) whose neighbour is one of the faces, taken in order.
AQV_COEDGE* coedge_to_first_of(AQV_FACE* face, AQV_Lin_List& faces) {
    // The order of the list wins over the order of the loops: a later face is looked for only
    // after the whole boundary has been searched for the earlier one.
    const int filleted = C::getFilletedFeature();
    for (int i = 0; i < faces.num_entry(); ++i) {
        AQV_FACE* target = list_face(faces, i);
        for (AQV_LOOP* loop = face->m_loops; loop; loop = loop->m_next) {
            AQV_COEDGE* c = loop->m_ring;
            for (int k = 0, n = loop->ring_size(); c && k < n; ++k, c = c->m_next) {
                AQV_FACE* across = filleted ? c->adjacent_face_through_blends() : c->raw_adjacent_face();
                if (across == target) return c;
            }
        }
    }
    return nullptr;
}

int borders_any(AQV_FACE* face, AQV_Lin_List& faces) {
    for (int i = 0; i < faces.num_entry(); ++i) {
        AQV_COEDGE* c = nullptr;
        AQV_LOOP* l = nullptr;
        if (C::getFilletedFeature()) {
            find_coedge_to_through_blends(face, list_face(faces, i), c, l);
        } else {
            find_coedge_to(face, list_face(faces, i), c, l);
        }
        if (c) return 1;
    }
    return 0;
}

void report(const char* text, int line) { aqv_report(text, "ThroughSlot", line); }

double dot(const QVVector& a, const QVVector& b) { return a.x() * b.x() + a.y() * b.y() + a.z() * b.z(); }

// Table T1: one side face, slot.
int slot_type_one_side(int caw, int cs, int cbw, int cak, int cac) {
    // The result is the volume type, 0 or 1, and 2 refuses the candidate. Five values of 1 give 0;
    // caw, cak and cac of 1 with cs and cbw of 0 give 1; a single 2 among the inputs ends in 2.
    if (caw == 0) return cs == 0 && cbw == 0 && cak == 0 && cac == 0 ? 1 : 2;
    if (caw == 1) {
        if (cs == 1) return cbw == 1 && cak == 1 && cac == 1 ? 0 : 2;
        if (cs == 0) return cbw == 0 && cak == 1 && cac == 1 ? 1 : 2;
    }
    return 2;
}

// Table T2: two side faces on one surface, slot.
int slot_type_two_sides(int cs, int cbw, int caw, int cak, int cac) {
    // The accepted rows answer with this sense, so the same row serves both volume types. For
    // example cs 0, cbw 1, cac 1 and cak 0 give 0 when caw is 1 and 1 when caw is 0.
    const int sense = caw == 1 ? 0 : 1;
    if (cs == 0) {
        if (cbw == 1) return cac == 1 && cak == 0 ? sense : 2;
        return cbw == 0 && cak == 0 && cac == 0 ? sense : 2;
    }
    if (cs == 1) {
        if (cbw == 1) return cak == 1 && cac == 1 ? sense : 2;
        return cbw == 0 && cak == 1 && cac == 0 && caw == 1 ? 0 : 2;
    }
    return 2;
}

// The direction test of a slot depression: along the run the wall's normal points forward.
int run_faces_along_wall(AQV_COEDGE* s, AQV_COEDGE* e, AQV_FACE* w1) {
    if (!w1) return 0;
    const QVPosition p1 = MILCoEdge(s->m_tag).GetStartPos().GetValue();
    const QVPosition p2 = MILCoEdge(e->m_tag).GetEndPos().GetValue();
    const QVUnitVector u = normalise(p2 - p1);
    const MILFace wall(w1->m_tag);
    const QVPosition closest = wall.GetClosestPointOn(p1).GetValue();
    // The normal is tested only if the run starts on the wall itself. A start point away from the
    // wall has no normal to compare there, and the run passes.
    if (closest == p1) {
        const QVUnitVector n = wall.GetNormalAtPoint(p1).GetValue();
        if (dot(u, n) <= QV_RESABS) return 0;
    }
    return 1;
}

// The first wall other than w1 and w2 shares no concave edge with a later one.
int merge_walls(AQV_Lin_List& walls, AQV_Lin_List& sides, AQV_FACE* w1, AQV_FACE* w2) {
    AQV_FACE* first = nullptr;
    for (int i = 0; i < walls.num_entry(); ++i) {
        AQV_FACE* w = list_face(walls, i);
        if (!w) return 0;
        if (w == w1 || w == w2) continue;
        if (!first) {
            first = w;
            continue;
        }
        AQV_COEDGE* c = nullptr;
        AQV_LOOP* l = nullptr;
        find_coedge_to(first, w, c, l);
        if (c && c->convexity() == 0) return 0;
    }
    // The lists change only from here on, so a refusal above leaves them as they were. Afterwards
    // w1 and w2 are the only sides and are no longer walls; both must be non-null.
    walls.remove(w1);
    walls.remove(w2);
    sides.clear();
    sides.push(w1);
    sides.push(w2);
    w1->m_faceType = 3;
    w2->m_faceType = 3;
    return 1;
}

// No concave coedge of the face's first loop other than those along w1 and w2.
int no_other_concave_edge(AQV_FACE* x, AQV_FACE* w1, AQV_FACE* w2) {
    AQV_COEDGE* c = x->m_loops ? x->m_loops->m_ring : nullptr;
    for (int k = 0, n = c ? x->m_loops->ring_size() : 0; c && k < n; ++k, c = c->m_next) {
        AQV_FACE* across = c->raw_adjacent_face();
        if (across != w1 && across != w2 && c->convexity() == 0) return 0;
    }
    return 1;
}

// The order is that of the faces collected around w, not that of the wall list, and null means
// that no neighbour is a wall.
AQV_FACE* first_wall_neighbour(AQV_FACE* w, AQV_Lin_List& walls) {
    AQV_Lin_List around;
    w->collect_adjacent_faces(&around, 0, 0, nullptr, nullptr);
    for (int i = 0; i < around.num_entry(); ++i)
        if (walls.find(around[i])) return list_face(around, i);
    return nullptr;
}

// Counts nested builds on this thread, because build_through_slot_volume calls itself with a
// widened run.
thread_local int tl_throughDepth = 0;

// The destructor lowers the count on every way out of the build, including its many early returns.
struct ThroughDepthGuard {
    ThroughDepthGuard() { ++tl_throughDepth; }
    ~ThroughDepthGuard() { --tl_throughDepth; }
};

}  // namespace

// Reads the convexity of the neighbouring face's edge just past one end of k. The partner coedge
// runs the opposite way, so the end towards next_of(k) lies before the partner and the other end
// after it. A value of towards other than next_of(k) means the backward end. Gives 2 if there is
// no partner or no coedge beside it.
int side_convexity(AQV_COEDGE* k, AQV_COEDGE* towards) {
    AQV_COEDGE* m = k ? k->partner_beyond_blend() : nullptr;
    if (!m) return 2;
    AQV_COEDGE* beside = towards == next_of(k) ? previous_of(m) : next_of(m);
    return beside ? beside->convexity_through_blends() : 2;
}

// Returns the first coedge, k included, whose forward side convexity equals the value, or stop if
// the walk gets there first. A non-null answer is thus no proof that the turn was found.
AQV_COEDGE* search_turn_forward(AQV_COEDGE* k, AQV_COEDGE* stop, int value) {
    if (!k || !stop) return nullptr;
    if (skipped(stop)) stop = previous_of(stop);
    for (int i = 0, bound = bound_of(k); i < bound && k; ++i) {
        if (side_convexity(k, next_of(k)) == value) return k;
        k = next_of(k);
        // Stop is compared only after a step. A walk that begins on stop therefore goes round the
        // ring before it ends there, which walk_through_run relies on for closed runs, where both
        // are the first coedge.
        if (k == stop) return stop;
    }
    return nullptr;
}

// Mirror of the forward search: it tests the other end of each coedge and steps back, with the
// same meaning of stop and of a null result.
AQV_COEDGE* search_turn_backward(AQV_COEDGE* k, AQV_COEDGE* stop, int value) {
    if (!k || !stop) return nullptr;
    if (skipped(stop)) stop = previous_of(stop);
    for (int i = 0, bound = bound_of(k); i < bound && k; ++i) {
        if (side_convexity(k, previous_of(k)) == value) return k;
        k = previous_of(k);
        if (k == stop) return stop;
    }
    return nullptr;
}

// Tries candidates in ring order and stops at the first that yields a record. A candidate reaches
// from a turn h to a turn g, found by the side convexities; rnc is the convexity that opens a
// candidate, 1 for a run that is not convex and 0 for a convex one.
int walk_through_run(AQV_COEDGE* p, AQV_COEDGE* q, WQCAffUpdate*& record, const ThroughCandidateBuilder& builder) {
    if (!p || !q || skipped(p) || skipped(q)) return 0;
    const int a = p->convexity_through_blends();
    const int rnc = a != 1 ? 1 : 0;
    if (p == q) return call(builder, p, q, rnc, record);
    const int closed = q == previous_of(p);
    const int pairs = C::getThruSlotProtrusionFeatureTypePreference();
    AQV_COEDGE* closing = nullptr;
    AQV_COEDGE* hPrev = nullptr;
    AQV_COEDGE* gPrev = nullptr;
    AQV_COEDGE* k = p;
    for (int step = 0, bound = bound_of(p); k && step < bound; ++step) {
        AQV_COEDGE* nx = next_of(k);
        AQV_COEDGE* g = nullptr;
        if (k->m_concaveTurn && call(builder, k, k, rnc, record)) return 1;
        if (side_convexity(k, nx) == rnc) {
            AQV_COEDGE* h = k;
            // The start is searched backwards only where coedges before k may belong to the
            // candidate: at the first coedge of a closed run, or past the first one of an open
            // run.
            if (((closed && k == p) || (!closed && k != p)) && side_convexity(k, k->m_previous) == rnc)
                h = search_turn_backward(k, p, a);
            AQV_COEDGE* target = !closed ? q : (closing ? closing : p);
            g = search_turn_forward(k, target, a);
            if (h && g) {
                if (call(builder, h, g, rnc, record)) return 1;
                // With the protrusion preference on, two successive candidates of two coedges each
                // that touch are also tried as one. If the previous is 1 to 2 and this one 3 to 4,
                // the joined candidate is 1 to 4.
                if (pairs && hPrev && h->m_next == g && hPrev->m_next == gPrev &&
                    (g->m_next == hPrev || gPrev->m_next == h)) {
                    const int made2 = gPrev->m_next == h ? call(builder, hPrev, g, rnc, record)
                                                         : call(builder, h, gPrev, rnc, record);
                    if (made2) return 1;
                }
                hPrev = h;
                gPrev = g;
                // On a closed run the first candidate may start before p. The walk then ends just
                // before that start, so the coedges already used are not walked again: in a ring
                // of 1 to 6 with h at 5, it ends at 4.
                if (closed && !closing) closing = previous_of(h);
            }
        }
        if (k == q || k == closing) break;
        // The next search starts on g itself, not behind it, since one coedge can end a candidate
        // and open the next.
        AQV_COEDGE* following = g && g != k ? g : nx;
        if (following == k) break;
        k = following;
    }
    // The joint from the last coedge back to the first is not covered by the loop, so the pair q,
    // p gets its own try, alone and joined with the last pair found.
    if (closed && side_convexity(p, q) == rnc) {
        if (call(builder, q, p, rnc, record)) return 1;
        if (pairs && hPrev && q->m_next == p && hPrev->m_next == gPrev && (p->m_next == hPrev || gPrev->m_next == q)) {
            if (gPrev->m_next == q ? call(builder, hPrev, p, rnc, record) : call(builder, q, gPrev, rnc, record))
                return 1;
        }
    }
    return 0;
}

int split_runs_and_walk(AQV_FACE* face, WQCAffUpdate*& record, const ThroughCandidateBuilder& builder) {
    return ScanThroughRings(face, record, [&builder](AQV_COEDGE* first, AQV_COEDGE* last, WQCAffUpdate*& out) {
        return walk_through_run(first, last, out, builder);
    });
}

// Fails as soon as a coedge of the run differs in convexity from the first or has no neighbour;
// the list may then be partly filled. Coedges without a walk partner are passed over, not refused.
int collect_run_walls(AQV_COEDGE* first, AQV_COEDGE* last, AQV_Lin_List& walls) {
    if (!first) return 0;
    const int v = first->convexity_through_blends();
    AQV_COEDGE* c = first;
    for (int i = 0, bound = bound_of(first); i < bound; ++i) {
        if (!skipped(c)) {
            AQV_FACE* across = c->adjacent_face_through_blends();
            if (c->convexity_through_blends() != v || !across) return 0;
            walls.add(across);
        }
        if (c == last) return 1;
        c = c->m_next;
        if (!c) return 1;
    }
    return 1;
}

// Takes the plane at the start of p's first coedge and asks that the coedge starts of q's first
// loop lie on or under it. With p at height 10 facing up, a point at 4 gives 6 and passes, while
// one at 12 gives -2 and fails.
int face_below_plane(AQV_FACE* p, AQV_FACE* q) {
    if (!p || !q || !p->m_loops || !p->m_loops->m_ring || !q->m_loops) return 0;
    if (C::getThroughSlotWithNonPlanarTopCSF() && !is_planar_face(p)) return 0;
    const QVPosition start = MILCoEdge(p->m_loops->m_ring->m_tag).GetStartPos().GetValue();
    const QVUnitVector n = MILFace(p->m_tag).GetNormalAtPoint(start).GetValue();
    AQV_COEDGE* c = q->m_loops->m_ring;
    for (int k = 0, size = q->m_loops->ring_size(); c && k < size; ++k, c = c->m_next) {
        const QVPosition other = MILCoEdge(c->m_tag).GetStartPos().GetValue();
        if (dot(start - other, n) < -QV_RESABS) return 0;
    }
    return 1;
}

namespace {

// Walks from the coedge (backwards or forwards) to the first face under whose plane a cap lies.
AQV_FACE* walk_to_end(AQV_COEDGE* from, AQV_COEDGE* stop, int forward, AQV_Lin_List& caps, AQV_COEDGE*& end,
                      AQV_Lin_List& passed) {
    end = from;
    AQV_COEDGE* c = from;
    for (int i = 0, bound = bound_of(from); i < bound; ++i) {
        c = forward ? next_of(c) : previous_of(c);
        if (!c || c == stop || c == from) return nullptr;
        AQV_FACE* f = c->adjacent_face_through_blends();
        if (!f) return nullptr;
        // With the preference off, a neighbour that is not planar ends the search without a
        // result. With it on, face_below_plane turns such a face down as an end, so it is passed
        // and becomes a wall.
        if (!C::getThroughSlotWithNonPlanarTopCSF() && !is_planar_face(f)) return nullptr;
        for (int k = 0; k < caps.num_entry(); ++k)
            if (face_below_plane(f, list_face(caps, k))) return f;
        passed.push(f);
        // The end stays on the last coedge before the found face, so the widened run does not
        // include the face that closes it.
        end = c;
    }
    return nullptr;
}

}  // namespace

// Widens a run both ways until a planar face with a cap under its plane is met on each side. The
// outputs and lists are written only once both ends are found; the faces passed on the way then
// become walls and the end faces replace the sides.
int find_through_slot_ends(AQV_COEDGE* first, AQV_COEDGE* last, AQV_COEDGE*& firstOut, AQV_COEDGE*& lastOut,
                           AQV_Lin_List& walls, AQV_Lin_List& sides, AQV_Lin_List& caps) {
    if (!first || !last) return 0;
    AQV_Lin_List passed;
    AQV_COEDGE* newFirst = nullptr;
    AQV_COEDGE* newLast = nullptr;
    AQV_FACE* back = walk_to_end(first, last, 0, caps, newFirst, passed);
    if (!back) return 0;
    AQV_FACE* ahead = walk_to_end(last, first, 1, caps, newLast, passed);
    if (!ahead) return 0;
    firstOut = newFirst;
    lastOut = newLast;
    walls.push(passed);
    sides.clear();
    sides.push(back);
    if (ahead != back && on_same_surface(back, ahead)) sides.push(ahead);
    return 1;
}

int classify_corner_slot_sense(int cs, int cbw, int caw, int cak, int cac, int ca2w, int ca2k, int ca2c) {
    // One undetermined convexity is enough to refuse, so the rows below deal only with 0 and 1.
    for (int v : {cs, cbw, caw, cak, cac, ca2w, ca2k, ca2c})
        if (v == 2) return 2;
    if (cs == 1 && cbw == 1) return caw == 1 && ca2w == 1 && cak == 1 && cac == 1 ? 0 : 2;
    if (cs == 0 && cbw == 0) {
        if (caw == 1) return ca2w == 1 && cak == 0 && cac == 0 ? 0 : 2;
        return ca2w == 0 && cak == 0 && cac == 0 ? 1 : 2;
    }
    if (cs == 1 && cbw == 0) {
        if (caw == 1 && ca2w == 1 && cak == 1 && ca2k == 1) return cac == 0 || cac != ca2c ? 0 : 2;
        return 2;
    }
    // What is left here is cs 0 with cbw 1, accepted only under the protrusion preference and only
    // if both sides agree: cak and ca2k 0, cac and ca2c 1, and caw equal to ca2w.
    if (!C::getThruSlotProtrusionFeatureTypePreference() || cak != 0 || ca2k != 0 || cac != 1 || ca2c != 1 ||
        caw != ca2w)
        return 2;
    return caw == 1 ? 0 : 1;
}

// Compares the normals at the coedges where each side meets its wall. The sign of their product is
// dropped, so opposite normals count alike: 0 or 0.1 passes, 0.5 is refused. Sides that touch each
// other are refused beforehand.
int side_faces_perpendicular(AQV_FACE* a, AQV_FACE* a2, AQV_FACE* w1, AQV_FACE* w2) {
    const int adjacent = C::getFilletedFeature() ? faces_adjacent_through_blends(a, a2) : faces_adjacent(a, a2);
    if (adjacent) {
        report("error : THROUGH CORNER SLOT with 2 SSFs adjacent", __LINE__);
        return 0;
    }
    AQV_COEDGE* c1 = coedge_between(a, w1);
    AQV_COEDGE* c2 = c1 ? coedge_between(a2, w2) : nullptr;
    if (!c1 || !c2) {
        report("fatal error : NULL COED", __LINE__);
        return 0;
    }
    const QVUnitVector n1 = MILCoEdge(c1->m_tag).GetMidFaceNormal().GetValue();
    const QVUnitVector n2 = MILCoEdge(c2->m_tag).GetMidFaceNormal().GetValue();
    double d = dot(n1, n2);
    if (d < -QV_RESABS) d = -d;
    return d <= 0.17364817766692736 ? 1 : 0;
}

// Blends of a side with a key or cap join the sides, the other blends around walls join the walls.
// The first group must be complete before the walls are visited, as it is what keeps a blend out
// of the second.
void add_through_slot_blend_faces(AQV_Lin_List& keys, AQV_Lin_List& caps, AQV_Lin_List& walls, AQV_Lin_List& sides) {
    AQV_Lin_List between;
    for (int k = 0; k < keys.num_entry(); ++k)
        for (int s = 0; s < sides.num_entry(); ++s) blends_between(list_face(sides, s), list_face(keys, k), between);
    for (int c = 0; c < caps.num_entry(); ++c)
        for (int s = 0; s < sides.num_entry(); ++s) blends_between(list_face(sides, s), list_face(caps, c), between);
    AQV_Lin_List wallBlends;
    for (int w = 0; w < walls.num_entry(); ++w) {
        AQV_FACE* wall = list_face(walls, w);
        if (!wall) continue;
        AQV_Lin_List around, corners;
        wall->collect_adjacent_faces(&around, 0, 1, nullptr, &corners);
        if (around.num_entry() && corners.num_entry()) {
            for (int i = 0; i < corners.num_entry(); ++i) {
                AQV_FACE* r = list_face(corners, i);
                if (!r || !r->is_blend()) continue;
                AqvLinkList<int> edges;
                for (int k = 0; k < around.num_entry(); ++k) {
                    AQV_FACE* b = list_face(around, k);
                    if (!b || !b->is_blend() || corners.find(b)) continue;
                    const int coedge = aqvk::CoEdgeBetweenFaces(r->m_tag, b->m_tag);
                    if (!coedge) continue;
                    const int edge = MILCoEdge(coedge).GetEdge().GetTag();
                    edges.PushUnique(edge);
                }
                // A corner blend stays with the wall only if it meets the wall's other blends
                // along exactly one edge. With none, or with two different edges, it is taken out.
                if (edges.GetCount() == 0 || edges.GetCount() > 1) around.remove(r);
            }
        }
        for (int i = 0; i < around.num_entry(); ++i) {
            AQV_FACE* b = list_face(around, i);
            if (b && b->is_blend() && !between.find(b)) wallBlends.add(b);
        }
    }
    walls.add(wallBlends);
    sides.add(between);
}

int build_through_slot_volume(AQV_COEDGE* s, AQV_COEDGE* e, int rnc, WQCAffUpdate*& record, int virt) {
    // The test precedes the increment, so counts 0 to 16 pass and at most 17 builds are nested.
    if (!s || !e || tl_throughDepth > 16) return 0;
    ThroughDepthGuard guard;
    const int typed = C::getFeatureTypePreference();
    const int slotOk = !typed || (C::getSlotFeatureTypePreference() && C::getSlotFeatureType());
    const int cornerOk = !typed || (C::getSlotFeatureTypePreference() && C::getCornerSlotFeatureType());
    int subtype = 2;
    AQV_Lin_List keys, caps, walls, sides;
    if (!collect_run_walls(s, e, walls)) return 0;
    keys.push(s->own_face());
    // Steps along the first wall from its edge on the key: the next edge leads to a side and the
    // one after it to a cap. On a wall with four edges that cap lies opposite the key.
    AQV_COEDGE* m = s->adjacent_face_through_blends() ? s->partner_beyond_blend() : nullptr;
    if (!m) return 0;
    AQV_COEDGE* m1 = next_of(m);
    if (m1 && m1->adjacent_face_through_blends()) sides.push(m1->adjacent_face_through_blends());
    AQV_COEDGE* m2 = next_of(m1);
    if (m2 && m2->adjacent_face_through_blends()) caps.push(m2->adjacent_face_through_blends());
    AQV_FACE* x = e->adjacent_face_through_blends();
    if (!x) return 0;
    int o = 0;
    if (x->m_dts1 == 4 && x->m_dts3 == 0) {
        AQV_COEDGE* me = previous_of(e->partner_beyond_blend());
        if (!me) return 0;
        if (AQV_FACE* f = me->adjacent_face_through_blends()) sides.add(f);
        AQV_COEDGE* before = previous_of(me);
        if (before && before->adjacent_face_through_blends()) caps.add(before->adjacent_face_through_blends());
        // The side and cap were also taken from the far end of the run, and the wall rings below
        // are then walked backwards instead of forwards.
        o = 1;
    }
    if (sides.num_entry() == 0) return 0;
    // Walls can be added inside this loop, so the count is read anew each time and the added walls
    // are searched too.
    for (int wi = 0; wi < walls.num_entry(); ++wi) {
        AQV_FACE* w = list_face(walls, wi);
        if (!w || (!w->m_dfs0 && w->m_faceType != 0)) return 0;
        AQV_COEDGE* r0 = coedge_to_first_of(w, keys);
        if (!r0) return 0;
        AQV_COEDGE* r = o ? previous_of(r0) : next_of(r0);
        if (!r) return 0;
        for (int i = 0, bound = bound_of(r0); r && r != r0 && i < bound; ++i, r = o ? r->m_previous : r->m_next) {
            if (skipped(r)) continue;
            AQV_FACE* v = r->adjacent_face_through_blends();
            if (!v || in_any(v, keys, caps, walls, sides)) continue;
            // A new face that touches no key is a cap; one that touches a key but no cap is a key.
            // Only a face touching both is split by convexity into wall or side. The order
            // matters, as each answer depends on the keys and caps gathered so far.
            if (!adjacent_to_any(v, keys)) {
                caps.add(v);
            } else if (!adjacent_to_any(v, caps)) {
                keys.add(v);
            } else if (r->convexity() == rnc) {
                walls.add(v);
            } else {
                sides.add(v);
            }
        }
    }
    const int nSides = sides.num_entry();
    if (nSides < 1 || nSides > 2 || keys.num_entry() < 1 || caps.num_entry() < 1) return 0;
    if (keys.num_entry() >= 2 && !caps_meet_walls_alike(keys, walls)) return 0;
    if (!caps_meet_walls_alike(caps, walls)) return 0;
    AQV_FACE* a = list_face(sides, 0);
    AQV_FACE* b = list_face(caps, 0);
    if (!a || !b) return 0;
    AQV_FACE* w1 = nullptr;
    AQV_FACE* w2 = nullptr;
    // A single wall stands at both ends. Otherwise the first two walls bordering a side are taken;
    // one not found stays null, and its convexity then counts as 2.
    if (walls.num_entry() == 1) {
        w1 = w2 = list_face(walls, 0);
    } else {
        for (int i = 0; i < walls.num_entry() && !w2; ++i) {
            AQV_FACE* w = list_face(walls, i);
            if (!borders_any(w, sides)) continue;
            if (!w1) {
                w1 = w;
            } else {
                w2 = w;
            }
        }
    }
    // These feed the type tables: cs is run to wall, cbw cap to walls, caw side to first wall, cak
    // side to keys and cac side to caps.
    const int cs = s->convexity_through_blends();
    const int cbw = common_partner_convexity_resolved(b, walls, 0);
    const int caw = conv(a, w1);
    const int cak = common_partner_convexity_resolved(a, keys, 0);
    const int cac = common_partner_convexity_resolved(a, caps, 0);
    const int virtualPref = C::getNewVirtualFeatureTypePreference();
    const int protrusionPref = C::getThruSlotProtrusionFeatureTypePreference();
    if (!(protrusionPref || virtualPref || virt == 1 || (cs != 0 && cbw != 0)) || b->m_dts6 == 0) return 0;
    int kind = 2;
    int volumeType = 0;
    if (nSides == 1) {
        if (!slotOk) return 0;
        const int curvedWall = (w1 && w1->m_surfaceKind == 1) || (w2 && w2->m_surfaceKind == 1);
        AQV_COEDGE* dummy = nullptr;
        AQV_LOOP* loop = nullptr;
        find_coedge_to(b, s->own_face(), dummy, loop);
        const int capTouchesKey = dummy != nullptr;
        const int wrapped = s->m_partner && s->m_partner->m_next && s->m_partner->m_next->raw_adjacent_face() == a &&
                            e->m_partner && e->m_partner->m_previous &&
                            e->m_partner->m_previous->raw_adjacent_face() == a;
        if (curvedWall && capTouchesKey && !wrapped) {
            kind = 3;
            if (!(cs == 1 && cbw == 1 && caw == 1 && cak == 1 && cac == 1)) return 0;
            volumeType = 0;
        } else {
            volumeType = slot_type_one_side(caw, cs, cbw, cak, cac);
            if (volumeType == 2) return 0;
            if (volumeType == 0 && !run_faces_along_wall(s, e, w1)) return 0;
        }
    } else {
        AQV_FACE* a2 = list_face(sides, 1);
        if (!a2) return 0;
        const int ca2w = conv(a2, w2);
        const int ca2k = common_partner_convexity_resolved(a2, keys, 0);
        const int ca2c = common_partner_convexity_resolved(a2, caps, 0);
        if (AreFacesOnSameSurface(QVFace(a->m_tag), QVFace(a2->m_tag))) {
            if (!slotOk || caw != ca2w || cak != ca2k) return 0;
            volumeType = slot_type_two_sides(cs, cbw, caw, cak, cac);
            if (volumeType == 2) return 0;
        } else {
            AQV_COEDGE* s2 = nullptr;
            AQV_COEDGE* e2 = nullptr;
            AQV_Lin_List wallsCopy(walls), sidesCopy(sides), capsCopy(caps);
            // Works on copies, so a failed widening leaves the lists fit for the corner slot tests
            // below. Ends equal to the present ones are refused, or the build would repeat itself
            // with the same run.
            if (find_through_slot_ends(s, e, s2, e2, wallsCopy, sidesCopy, capsCopy)) {
                if (!s2 || !e2 || (s2 == s && e2 == e)) return 0;
                for (int i = 0; i < walls.num_entry(); ++i) {
                    if (!list_face(walls, i)) return 0;
                    // The retry refuses a wall that has a face type and no m_dfs0, so the types
                    // are cleared first.
                    list_face(walls, i)->m_faceType = 0;
                }
                return build_through_slot_volume(s2, e2, rnc, record, virt);
            }
            if (!cornerOk) return 0;
            kind = 3;
            if (keys.num_entry() > 1 || caps.num_entry() > 1 || (a->m_surfaceKind != 0 && a2->m_surfaceKind != 0))
                return 0;
            volumeType = classify_corner_slot_sense(cs, cbw, caw, cak, cac, ca2w, ca2k, ca2c);
            if (volumeType == 2) return 0;
            // If the sides fail the angle test, the two end walls can take their place under the
            // protrusion preference. They must lie on one surface or pass the same angle test
            // themselves, and the type becomes 1 whatever the table gave.
            if (!side_faces_perpendicular(a, a2, w1, w2)) {
                if (!protrusionPref || !w1 || !w2 || w1 == w2) return 0;
                if (on_same_surface(w1, w2)) {
                    kind = 2;
                } else {
                    AQV_FACE* x1 = first_wall_neighbour(w1, walls);
                    AQV_FACE* x2 = first_wall_neighbour(w2, walls);
                    if (x1 && !no_other_concave_edge(x1, w1, w2)) return 0;
                    if (!x2 || !side_faces_perpendicular(w1, w2, x1, x2)) return 0;
                }
                if (!merge_walls(walls, sides, w1, w2)) return 0;
                volumeType = 1;
            }
        }
    }
    if (!volume_type_allowed(volumeType)) return 0;
    if (volumeType == 1) {
        if (current_extraction_pass() == 0 && cs == 0) {
            AQV_COEDGE* c = s;
            for (int i = 0, bound = bound_of(s); c && i < bound; ++i) {
                if (c->m_bend) return 0;
                c = c->m_next;
                if (c == s) break;
            }
        }
    } else if (cs == 0 || cbw == 0) {
        // Type 0 with cs or cbw at 0 is accepted only as a virtual slot. Kind 2 becomes 6 and 3
        // becomes 7, and keys and caps change places, so the former caps are recorded as keys and
        // marked with type 9.
        if (!virtualPref || virt != 1) return 0;
        kind = kind == 3 ? 7 : 6;
        subtype = 0;
        AQV_Lin_List swap(keys);
        keys = caps;
        caps = swap;
        for (int i = 0; i < keys.num_entry(); ++i) {
            if (!list_face(keys, i)) return 0;
            list_face(keys, i)->m_faceType = 9;
        }
    }
    // Blend faces join only now, because the tests above count the sides and walls without them.
    add_through_slot_blend_faces(keys, caps, walls, sides);
    record = create_volume_record(keys, caps, walls, sides, make_volume_descriptor(kind, subtype, volumeType, 0), 0);
    set_record_mode(record, 4);
    return 1;
}

namespace {

int plain_builder(AQV_COEDGE* first, AQV_COEDGE* last, int rnc, WQCAffUpdate*& record, int virt) {
    return build_through_slot_volume(first, last, rnc, record, virt);
}

}  // namespace

int setup_through_slot_volume(AQV_FACE* face, WQCAffUpdate*& record) {
    return face ? split_runs_and_walk(face, record, ThroughCandidateBuilder{plain_builder, 0}) : 0;
}

// Same search with virt 1, which opens the virtual branch of the builder; that branch still
// depends on the virtual feature preference.
int setup_virtual_through_slot_volume(AQV_FACE* face, WQCAffUpdate*& record) {
    return face ? split_runs_and_walk(face, record, ThroughCandidateBuilder{plain_builder, 1}) : 0;
}

namespace {

// The last argument is there only to fit the builder's signature and is not used.
int generic_builder(AQV_COEDGE* first, AQV_COEDGE* last, int rnc, WQCAffUpdate*& record, int) {
    return generic_through_candidate(first, last, rnc, record);
}

}  // namespace

int setup_generic_through_volume(AQV_FACE* face, WQCAffUpdate*& record) {
    return face ? split_runs_and_walk(face, record, ThroughCandidateBuilder{generic_builder, 0}) : 0;
}
