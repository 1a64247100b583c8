// Round holes and bosses: chains of closed faces followed from a start face or an inner loop to
// the faces that close them.
#include "ffeature/confirm/FeatureVolumeSetup.h"
#include "ffeature/confirm/PeriodicHoleSetup.h"
#include "ffeature/confirm/SetupHelpers.h"
#include "ffeature/confirm/VolumeRecord.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/topology/AqvFace.h"
#include "ffeature/topology/AqvKernel.h"
#include "ffeature/topology/AqvReport.h"
#include "modelutil/FaceComparisons.h"

using C = aqv_controls;

namespace {

// Step limit of both chain walks: past it they give up with 0, even if the seen list has not
// caught a return to an earlier coedge.
constexpr int kMaxChain = 10000;

void report_null_entity(int line) { aqv_report("Accessing Null Entity", "PeriodicHoleSetup", line); }

// The loop of the closed face other than the one the walk came in through.
AQV_LOOP* far_loop(AQV_FACE* face, AQV_LOOP* entered) {
    // With loops L1 and L2, coming in through L1 gives L2 and the other way round. A face whose
    // one loop was the entry gives null, which setup_periodic_hole_volume takes as the end of the
    // chain and setup_periodic_hole_from_loop as a failure.
    AQV_LOOP* first = face->m_loops;
    return first == entered && first ? first->m_next : first;
}

// 1 when an inner loop of the face is bordered by one face only, and that face is a clue face.
int inner_loop_holds_clue_face(AQV_FACE* face) {
    for (AQV_LOOP* loop = face->m_loops; loop; loop = loop->m_next) {
        if (loop->m_outer || !loop->m_ring) continue;
        AQV_Lin_List across;
        AQV_COEDGE* c = loop->m_ring;
        for (int k = 0, n = loop->ring_size(); k < n && c; ++k, c = c->m_next) {
            if (AQV_FACE* f = c->raw_adjacent_face()) across.add(f);
        }
        if (across.num_entry() == 1 && list_face(across, 0)->m_faceType == 1) return 1;
    }
    return 0;
}

// Needs exactly two ends with no common edge or vertex; one or three ends give 0. On 1 the callers
// empty the list and set v[4], so such a hole is recorded without ends.
int caps_apart(AQV_Lin_List& caps) {
    AQV_FACE* a = list_face(caps, 0);
    AQV_FACE* b = list_face(caps, 1);
    return caps.num_entry() == 2 && !faces_adjacent(a, b) && !faces_share_vertex(a, b);
}

// The type 11 is written on the face itself, so it shows wherever that face is used and not just
// in caps.
void mark_and_add(AQV_Lin_List& extra, AQV_Lin_List& caps) {
    for (int i = 0; i < extra.num_entry(); ++i) {
        AQV_FACE* f = list_face(extra, i);
        f->m_faceType = 11;
        caps.add(f);
    }
}

}  // namespace

// The walk starts at the second coedge, so a ring of one coedge passes as soon as it has a
// neighbour. The ring size bounds the walk if the links do not lead back to the first coedge.
int all_coedges_share_partner(AQV_LOOP* loop) {
    AQV_COEDGE* first = loop ? loop->m_ring : nullptr;
    AQV_FACE* partner = first ? first->raw_adjacent_face() : nullptr;
    if (!partner) return 0;
    AQV_COEDGE* c = first->m_next;
    for (int k = 0, n = loop->ring_size(); c && c != first && k < n; ++k, c = c->m_next)
        if (c->raw_adjacent_face() != partner) return 0;
    return 1;
}

// Each accepted convexity becomes the reference for the next coedge, while a tolerated mismatch
// leaves the reference as it was. With expected 1 and convexities 1, 0, 1, the tolerant walk puts
// the first and third faces in caps and the second in extra, or drops it when there is no extra
// list; the strict walk returns 0 at the second and caps keeps the first face.
int collect_loop_partners(AQV_LOOP* loop, AQV_Lin_List& caps, int expected, AQV_Lin_List* extra, int tolerant) {
    AQV_COEDGE* first = loop ? loop->m_ring : nullptr;
    if (!first) return 0;
    const int lenient = tolerant || C::getVBHPOverhangFeatureTypePreference();
    int a = expected;
    AQV_COEDGE* c = first;
    for (int k = 0, n = loop->ring_size(); k < n && c; ++k, c = c->m_next) {
        int b = c->convexity();
        const int mismatch = a != 2 && b != a;
        if (mismatch) {
            if (!lenient) return 0;
            b = a;
        }
        AQV_FACE* f = c->raw_adjacent_face();
        if (!f) {
            // A missing neighbour empties both lists, including entries the caller put there
            // before the call.
            if (extra) extra->clear();
            caps.clear();
            return 0;
        }
        if (!lenient || !mismatch) {
            caps.add(f);
        } else if (extra) {
            extra->add(f);
        }
        a = b;
        if (c->m_next == first) break;
    }
    return 1;
}

// Steps from the start face over closed faces until one of them ends the chain. In each step q is
// the coedge by which face p was entered, e lies on the far loop of p, and q2 is its partner on
// the next face f2. Walls collect the faces passed, caps the faces that end the chain. In the
// descriptor v[1] is 1 for the double blind case and v[2] is the volume type, 0 for a depression
// and 1 for a protrusion. The record is created once all type checks have passed.
int setup_periodic_hole_volume(AQV_FACE* start, WQCAffUpdate*& record, int virt) {
    if (!start) return 0;
    const int sphereOneLoop = start->m_surfaceKind == 2 && aqvk::CountOuterLoops(start->m_tag) == 1;
    const int depOk = volume_type_allowed(0);
    const int proOk = volume_type_allowed(1);
    const int blindOk = blind_allowed();
    const int doubleOk = double_blind_allowed();
    if (!blindOk && !doubleOk) return 0;
    AQV_Lin_List keys, caps, walls, sides;
    keys.push(start);
    const int closedStart = start->face_kind() == 2;
    AQV_COEDGE* c0 = start->m_loops ? start->m_loops->m_ring : nullptr;
    // A closed face can have a first loop without a ring; its second loop then supplies the start
    // edge.
    if (!c0 && closedStart && start->m_loops && start->m_loops->m_next) c0 = start->m_loops->m_next->m_ring;
    if (!c0) {
        report_null_entity(__LINE__);
        return 0;
    }
    AQV_COEDGE* q = c0->m_partner;
    const int conv0 = c0->convexity();
    VolumeDescriptor d = make_volume_descriptor(virt ? 5 : 1, 0, 0, 0);
    d.v[6] = 1;
    // The start face sits directly in an inner loop of its neighbour, so there is nothing to walk:
    // that neighbour is the single cap and the walls stay empty.
    if (q && q->m_loop && !q->m_loop->m_outer) {
        if (!blindOk || !(closedStart || sphereOneLoop)) return 0;
        caps.push(q->m_loop->m_face);
        const int t = q->convexity() != 1 ? 1 : 0;
        if (!(t == 0 ? depOk : proOk)) return 0;
        d.v[2] = t;
        record = create_volume_record(keys, caps, walls, sides, d, 0);
        set_record_mode(record, 0);
        return 1;
    }
    AQV_FACE* p = q && q->m_loop ? q->m_loop->m_face : nullptr;
    AQV_LOOP* other = nullptr;
    AQV_COEDGE* e = nullptr;
    AQV_Lin_List seen;
    int openMet = 0;
    int oneOpenWall = 0;
    int severalAround = 0;
    for (int step = 0;; ++step) {
        if (!p || step > kMaxChain) return 0;
        if (seen.find(q)) break;
        seen.push(q);
        if (p->face_kind() != 2 || !(virt || p->m_dfs0)) return 0;
        other = far_loop(p, q->m_loop);
        if (p->m_dts3 > 0) {
            if (inner_loop_holds_clue_face(p)) return 0;
            d.v[3] = 1;
        }
        walls.push(p);
        e = other ? other->m_ring : nullptr;
        AQV_FACE* f2 = e ? e->raw_adjacent_face() : p;
        // Without a far edge p is the end itself, so it is taken out of the walls again and added
        // to the caps below.
        if (!e) walls.remove(walls.num_entry() - 1);
        if (!f2) return 0;
        if (start->has_same_signature(f2) || !e) {
            if (!q->m_loop->m_outer) return 0;
            d.v[1] = 1;
            caps.add(f2);
            break;
        }
        AQV_COEDGE* q2 = e->m_partner;
        if (!q2) return 0;
        // A face that is not closed can end the chain but not continue it: if no test below stops
        // here, the next step rejects it by its face_kind.
        if (f2->face_kind() != 2) openMet = 1;
        if (!all_coedges_share_partner(other)) {
            severalAround = 1;
            break;
        }
        // An inner loop on the far side means that f2 surrounds the chain, which makes it the cap.
        if (!q2->m_loop->m_outer || (openMet && f2->loop_vertex_check() == 1)) {
            caps.add(f2);
            if (closedStart) d.v[5] = 1;
            break;
        }
        d.v[5] = 1;
        q = q2;
        p = f2;
    }
    if (severalAround) {
        if (closedStart && walls.num_entry()) d.v[5] = 1;
        AQV_Lin_List extra;
        // The far edges must have the opposite convexity to the start edge: 0 where the start edge
        // has 1, and 1 otherwise.
        if (!collect_loop_partners(other, caps, conv0 != 1 ? 1 : 0, &extra, virt)) return 0;
        oneOpenWall = walls.num_entry() == 1 && list_face(walls, 0)->m_dts6 > 0;
        if (!virt) {
            mark_and_add(extra, caps);
        } else if (extra.num_entry()) {
            if (!(C::getVBHPOverhangFeatureTypePreference() || (oneOpenWall && C::getNewVirtualFeatureTypePreference())) ||
                conv0 == 0)
                return 0;
            // In the virtual case mismatching faces count as ends when they continue the surface
            // of the first cap. The index moves on just when nothing is removed, as a removal
            // shifts the next face into its place.
            if (AQV_FACE* firstCap = list_face(caps, 0)) {
                for (int i = 0; i < extra.num_entry();) {
                    if (!AreFacesOnSameSurface(QVFace(list_face(extra, i)->m_tag), QVFace(firstCap->m_tag))) {
                        extra.remove(i);
                    } else {
                        ++i;
                    }
                }
            }
            mark_and_add(extra, caps);
        }
        if (!virt && caps_apart(caps)) {
            caps.clear();
            d.v[4] = 1;
        }
    }
    // The 2 stands for a far loop that is missing or has no ring, and so matches neither 0 nor 1
    // in the tests below.
    const int cl = other && other->m_ring ? other->m_ring->convexity() : 2;
    int t = 0;
    if (d.v[1] == 0) {
        if (!blindOk) return 0;
        // A blind depression goes from convexity 0 at the start to 1 at the far end, a blind
        // protrusion from 1 to 0. The virtual case skips the far test, not the choice of type.
        if (conv0 == 0) {
            if (!(cl == 1 || virt)) return 0;
        } else if (conv0 == 1) {
            if (cl != 0 && !virt) return 0;
            t = 1;
        }
    } else {
        const int farNotConvex = other && (!other->m_ring || other->m_ring->convexity() != 1);
        if (!doubleOk || conv0 == 1 || !(conv0 != 0 || farNotConvex)) return 0;
    }
    if (!(t == 0 ? depOk : proOk)) return 0;
    d.v[2] = t;
    if (!virt) {
        record = create_volume_record(keys, caps, walls, sides, d, 0);
        AQV_FACE* farOwner = other ? other->m_face : nullptr;
        if (!(d.v[4] == 0 && farOwner && farOwner->m_dfs0 && caps.num_entry() < 4)) set_record_mode(record, 3);
    } else {
        if (caps.num_entry() > 1 && oneOpenWall) {
            sides.push(walls.pop());
        }
        record = create_volume_record(keys, caps, walls, sides, d, 0);
    }
    // No other edge of the part may cut across the hole between its ends.
    AQV_FACE* farCap = record_far_end_face(record);
    AQV_COEDGE* across = nullptr;
    AQV_LOOP* loop = nullptr;
    if (other && farCap) find_coedge_to(other->m_face, farCap, across, loop);
    if (across && edge_between_along_axis(q, across, t, virt, closedStart) == 1) {
        discard_record(record);
        return 0;
    }
    return 1;
}

// Follows the same kind of chain from an inner loop, but more strictly: a coedge met twice or a
// face without a far edge fails, and volume type 0 is the one type accepted. Each return of 0
// comes before the record is created, so there is nothing to discard.
int setup_periodic_hole_from_loop(AQV_LOOP* start, WQCAffUpdate*& record, int virt) {
    if (!start) return 0;
    AQV_FACE* key = start->m_face;
    AQV_Lin_List keys, caps, walls, sides;
    AQV_COEDGE* c0 = start->m_ring;
    if (!c0) {
        report_null_entity(__LINE__);
        return 0;
    }
    AQV_COEDGE* q = c0->m_partner;
    if (!q || !q->m_loop || !q->m_loop->m_outer) return 0;
    const int conv0 = c0->convexity();
    AQV_FACE* p = q->m_loop->m_face;
    VolumeDescriptor d = make_volume_descriptor(virt ? 5 : 1, 2, 0, 0);
    AQV_LOOP* other = nullptr;
    AQV_COEDGE* e = nullptr;
    AQV_Lin_List seen;
    for (int step = 0;; ++step) {
        if (!p || p->face_kind() != 2 || !(virt || p->m_dfs0) || step > kMaxChain || seen.find(q)) return 0;
        seen.push(q);
        other = far_loop(p, q->m_loop);
        if (p->m_dts3 > 0) d.v[3] = 1;
        walls.push(p);
        e = other ? other->m_ring : nullptr;
        if (!e) return 0;
        AQV_COEDGE* q2 = e->m_partner;
        if (!q2) {
            report_null_entity(__LINE__);
            return 0;
        }
        if (!all_coedges_share_partner(other)) {
            if (!virt) {
                // Both ends are openings here, so the far edges must have the convexity of the
                // start loop, not the opposite one.
                if (!collect_loop_partners(other, caps, conv0, nullptr, 0)) return 0;
            } else {
                AQV_Lin_List extra;
                if (!collect_loop_partners(other, caps, conv0, &extra, 1)) return 0;
                // In the virtual case the last face passed becomes a side, and the mismatching
                // faces join the caps before the test for separate ends.
                walls.remove(p);
                sides.add(p);
                caps.add(extra);
            }
            if (caps_apart(caps)) {
                caps.clear();
                d.v[4] = 1;
            }
            break;
        }
        AQV_FACE* f2 = e->raw_adjacent_face();
        if (!f2) return 0;
        if (!q2->m_loop->m_outer) {
            caps.add(f2);
            break;
        }
        d.v[5] = 1;
        q = q2;
        p = f2;
    }
    // The walk is left by a break after e was found, so other and its ring are set here.
    const int cl = other->m_ring->convexity();
    if (conv0 == 0) return 0;
    if (conv0 == 1 && cl != 1 && !virt) return 0;
    if (!volume_type_allowed(0)) return 0;
    keys.push(key);
    d.v[6] = 1;
    if (edge_between_along_axis(q, e, 0, virt, 0) == 1) return 0;
    record = create_volume_record(keys, caps, walls, sides, d, 0);
    if (!virt && (d.v[4] == 1 || (other->m_face && other->m_face->m_dfs0 == 0) || caps.num_entry() > 3))
        set_record_mode(record, 3);
    return 1;
}
