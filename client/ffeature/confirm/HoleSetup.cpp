// Through holes, virtual through holes and generic blind holes from one inner loop of a face, and
// the faces of a special neighbourhood: depression corner slots, open slots with several openings
// and V grooves.
#include "ffeature/confirm/FeatureVolumeSetup.h"
#include "ffeature/confirm/HoleSetup.h"
#include "ffeature/confirm/SetupHelpers.h"
#include "ffeature/confirm/VolumeRecord.h"
#include "ffeature/topology/AqvFace.h"
#include "modelutil/FaceComparisons.h"
#include "MIL/para/MDL/QVFace.h"

namespace {

constexpr int kMaxRounds = 100000;

int borders_through_inner_loop(AQV_FACE* cap, AQV_FACE* wall) {
    AQV_LOOP* loop = nullptr;
    return coedge_between(cap, wall, &loop) && loop && !loop->m_outer;
}

// The through cap of a hole: the first cap holding a wall in one of its inner loops (for a virtual
// hole, also bordering every wall). -1 when a null cap or wall is met.
int find_through_cap(AQV_Lin_List& caps, AQV_Lin_List& walls, int virt, AQV_FACE*& through) {
    through = nullptr;
    for (int i = 0; i < caps.num_entry(); ++i) {
        AQV_FACE* cap = list_face(caps, i);
        if (!cap) return -1;
        // A virtual hole's cap must border all the walls, so its neighbours are gathered once per
        // cap and checked before the inner-loop test.
        AQV_Lin_List around;
        if (virt) cap->collect_adjacent_faces(&around, 1, 0, nullptr, nullptr);
        for (int w = 0; w < walls.num_entry(); ++w) {
            AQV_FACE* wall = list_face(walls, w);
            if (!wall) return -1;
            if (virt) {
                int all = 1;
                for (int k = 0; k < walls.num_entry() && all; ++k) all = around.find(walls[k]) ? 1 : 0;
                if (!all) continue;
            }
            if (borders_through_inner_loop(cap, wall)) {
                through = cap;
                return 1;
            }
        }
    }
    return 0;
}

}  // namespace

// Sorts the neighbours across the loop into walls and sides, finds the caps at the far end and
// creates the record. A loop bounded by one neighbour goes to the periodic set-up instead. A plain
// hole needs one convexity all round and takes no sides from the loop; a virtual one needs at
// least one side.
int setup_through_hole_volume(AQV_LOOP* loop, WQCAffUpdate*& record, int virt) {
    if (!loop) return 0;
    AQV_FACE* face = loop->m_face;
    if (loop_has_single_partner(loop)) return round_holes_allowed() ? setup_periodic_hole_from_loop(loop, record, virt) : 0;
    if (!face || !hole_pockets_allowed()) return 0;
    AQV_Lin_List walls, sides;
    int uniform = loop->m_ring ? 1 : 0;
    int shared = -1;
    AQV_COEDGE* c = loop->m_ring;
    for (int k = 0, n = loop->ring_size(); c && k < n; ++k, c = c->m_next) {
        AQV_FACE* across = c->adjacent_face_through_blends();
        if (!across) continue;
        const int v = c->convexity_through_blends();
        if (shared < 0) shared = v;
        // The first coedge with a neighbour sets the convexity for the ring. A different one ends
        // the collecting, which makes a plain hole fail below.
        if (v != shared) {
            uniform = 0;
            break;
        }
        if (across->m_dfs0 == 1) {
            walls.add(across);
        } else if (virt) {
            sides.add(across);
            uniform = 0;
        } else if (across->m_dts3 != 0 || across->m_dts6 != 0) {
            uniform = 0;
            break;
        } else {
            walls.add(across);
        }
    }
    if (virt ? sides.num_entry() == 0 : !uniform) return 0;
    AQV_Lin_List around(walls);
    around.push(sides);
    AQV_Lin_List caps;
    if (!collect_cap_faces(around, face, caps)) return 0;
    if (!virt && !caps_meet_walls_alike(caps, walls)) return 0;
    AQV_FACE* q = list_face(walls, 0);
    if (!q && virt) q = list_face(sides, 0);
    const int closedWall = q && q->m_dts3 > 0 && q->face_kind() == 2 ? 1 : 0;
    const int nCaps = caps.num_entry();
    const int nWalls = walls.num_entry();
    // A lone cap of a plain hole must hold the first wall in an inner loop. A plain hole with
    // equal counts of four or more, say 4 walls and 4 caps, goes to multi_chain_csf_check; the
    // other cases, say 3 and 3, look for one through cap.
    if (nCaps == 1) {
        if (!virt && !borders_through_inner_loop(list_face(caps, 0), q)) return 0;
    } else if (virt || nCaps != nWalls || nWalls < 4) {
        AQV_FACE* through = nullptr;
        const int found = find_through_cap(caps, walls, virt, through);
        if (found < 0) return 0;
        if (found) {
            caps.remove(through);
            // The other caps are taken as walls unless one of them has m_dts3 above 0. In either
            // case the through cap goes back in last.
            int innerOther = 0;
            for (int i = 0; i < caps.num_entry() && !innerOther; ++i) innerOther = list_face(caps, i)->m_dts3 > 0;
            if (!innerOther) {
                walls.push(caps);
                caps.clear();
            }
            caps.push(through);
        }
    } else if (!multi_chain_csf_check(walls, caps)) {
        return 0;
    }
    if (caps.num_entry() == 0) return 0;
    const int e = conv(face, q);
    // 2 stands for no contact found yet between the first cap and a wall. A plain hole needs a 1
    // here; a virtual hole passes without it.
    int h = 2;
    for (int w = 0; w < walls.num_entry() && h == 2; ++w) {
        if (AQV_COEDGE* b = coedge_between(list_face(caps, 0), list_face(walls, w))) h = b->convexity_through_blends();
    }
    if (e != 1 || !(h == 1 || virt)) return 0;
    AQV_Lin_List keys = single(face);
    add_blend_faces_from_keys(keys, caps, walls, sides);
    record = create_volume_record(keys, caps, walls, sides, make_volume_descriptor(virt ? 5 : 1, 2, 0, closedWall), 0);
    // Only a virtual hole gets here with uniform at 0, since its sides clear it and a plain hole
    // would have failed above.
    if (!uniform) set_record_mode(record, 2);
    return 1;
}

int setup_vth_volume(AQV_LOOP* loop, WQCAffUpdate*& record) { return setup_through_hole_volume(loop, record, 1); }

// Grows a region of faces outwards from the loop, one layer of neighbours per round, until a round
// adds nothing. The faces of that last layer then move from region to ends, so region keeps the
// faces between the loop and the ends. Both lists stay empty, with a result of 1, when the loop
// gives no face to start from.
int grow_loop_region(AQV_FACE* face, AQV_LOOP* loop, AQV_Lin_List& region, AQV_Lin_List& ends, int volumeType) {
    if (!face || !loop) return 0;
    const int expected = volumeType != 1 ? 1 : 0;
    // The faces across the loop and at its corners, up to a face with inner loops.
    AQV_COEDGE* c = loop->m_ring;
    for (int k = 0, n = loop->ring_size(); c && k < n; ++k, c = c->m_next) {
        AQV_FACE* across = c->raw_adjacent_face();
        if (!across) continue;
        if (across->m_dts3 > 0) break;
        region.add(across);
        // The partner's previous coedge meets the end of c, so it leads to a face that may touch
        // the loop only at that corner. If this is just the neighbour across the next coedge,
        // there is no separate corner face to add.
        AQV_COEDGE* p = c->m_partner;
        AQV_FACE* corner = p && p->m_previous ? p->m_previous->raw_adjacent_face() : nullptr;
        AQV_FACE* nextAcross = c->m_next ? c->m_next->raw_adjacent_face() : nullptr;
        if (corner && corner != nextAcross && corner != face && corner->m_dts3 == 0) region.add(corner);
    }
    AQV_Lin_List front(region);
    for (int round = 0; round < kMaxRounds; ++round) {
        AQV_Lin_List next;
        for (int i = 0; i < front.num_entry(); ++i) {
            AQV_FACE* f = list_face(front, i);
            AQV_Lin_List around;
            if (!f || !f->collect_adjacent_faces(&around, 1, 1, nullptr, nullptr)) return 0;
            for (int k = 0; k < around.num_entry(); ++k) {
                AQV_FACE* n = list_face(around, k);
                if (!n) continue;
                if (n == face) {
                    // In round 0 the front lies right around the loop, so meeting the starting
                    // face is expected. Meeting it later means that the region has run back to it,
                    // and the growth fails.
                    if (round == 0) continue;
                    return 0;
                }
                if (region.find(n)) continue;
                // A face with m_dts3 of 1 bounds the region and isn't added to it. It must border
                // f through an inner loop with the expected convexity, or the growth fails.
                if (n->m_dts3 == 1) {
                    int held = 0;
                    for (AQV_LOOP* l = n->m_loops; l && !held; l = l->m_next) {
                        if (l->m_outer) continue;
                        AQV_COEDGE* x = l->m_ring;
                        for (int m = 0, size = l->ring_size(); x && m < size && !held; ++m, x = x->m_next)
                            held = x->raw_adjacent_face() == f && x->convexity() == expected;
                    }
                    if (!held) return 0;
                    continue;
                }
                if (n->m_dts3 > 1) continue;
                region.add(n);
                next.add(n);
            }
        }
        if (next.num_entry() == 0) {
            for (int i = front.num_entry() - 1; i >= 0; --i) {
                region.remove(front[i]);
                ends.push(front[i]);
            }
            return 1;
        }
        front = next;
    }
    return 0;
}

// The clue face is the cap here and the grown ends are the keys. The loop must have a single
// convexity c0 of 0 or 1. With c0 at 1, t is 0 and grow_loop_region expects 1 again, so a face
// that bounds the region must meet it with the same convexity as the starting loop.
int setup_gbh_volume(AQV_LOOP* loop, WQCAffUpdate*& record) {
    AQV_FACE* face = loop ? loop->m_face : nullptr;
    if (!face || !loop->m_ring) return 0;
    const int c0 = loop->m_ring->convexity();
    AQV_COEDGE* c = loop->m_ring->m_next;
    for (int k = 1, n = loop->ring_size(); c && k < n; ++k, c = c->m_next)
        if (c->convexity() != c0) return 0;
    if (c0 != 0 && c0 != 1) return 0;
    const int t = 1 - c0;
    AQV_Lin_List region, ends;
    if (!grow_loop_region(face, loop, region, ends, t) || (region.num_entry() == 0 && ends.num_entry() == 0)) return 0;
    if (!volume_type_allowed(t)) return 0;
    AQV_Lin_List none;
    record = create_volume_record(ends, single(face), region, none, make_volume_descriptor(8, 0, t, 0), 0);
    return 1;
}

int setup_depression_corner_slot_volume(AQV_FACE* face, AQV_BODY*, WQCAffUpdate*& record) {
    if (!face || !is_planar_face(face)) return 0;
    AQV_Lin_List walls, sides;
    collect_wall_faces(face, walls);
    collect_side_faces(face, sides);
    if (walls.num_entry() == 0 || sides.num_entry() == 0) return 0;
    // Walls that meet the face with convexity 1 are set aside as possible links between sides. The
    // others stay walls and leave the side list, so that a face isn't filed as both.
    AQV_Lin_List convexWalls;
    for (int i = 0; i < walls.num_entry();) {
        AQV_FACE* w = list_face(walls, i);
        if (convexity_between(face, w) == 1) {
            convexWalls.add(w);
            walls.remove(i);
        } else {
            sides.remove(w);
            ++i;
        }
    }
    for (int i = 0; i < sides.num_entry(); ++i)
        if (convexity_between(face, list_face(sides, i)) == 0) return 0;
    // A side that doesn't meet the first side gets a convex wall that borders both placed before
    // it. With V bordering A and S, the list A, S becomes A, V, S; the extra step of i then passes
    // over S, which has moved up by one.
    AQV_FACE* anchor = list_face(sides, 0);
    for (int i = 1; i < sides.num_entry(); ++i) {
        AQV_FACE* s = list_face(sides, i);
        if (faces_adjacent(s, anchor) || faces_adjacent_through_blends(s, anchor)) continue;
        for (int k = 0; k < convexWalls.num_entry(); ++k) {
            AQV_FACE* v = list_face(convexWalls, k);
            if (sides.find(v) || !faces_adjacent(v, s) || !faces_adjacent(v, anchor)) continue;
            sides.ins(v, i);
            ++i;
            break;
        }
    }
    AQV_Lin_List caps;
    if (collect_cap_faces(walls, face, caps) != 1) return 0;
    AQV_FACE* cap = list_face(caps, 0);
    if (cap->m_dts3 != 0) return 0;
    for (int i = 0; i < walls.num_entry(); ++i)
        if (convexity_between(cap, list_face(walls, i)) == 0) return 0;
    add_blend_faces(face, walls, caps, sides);
    record = create_volume_record(single(face), caps, walls, sides, make_volume_descriptor(3, 0, 0, 0), 0);
    return 1;
}

int setup_open_blind_slot_volume(AQV_FACE* face, AQV_BODY*, WQCAffUpdate*& record) {
    if (!face || face->m_dts4 <= 3 || face->m_dts3 != 0 || !is_planar_face(face)) return 0;
    // m_faceType is set to 1 just while the walls and sides are collected. The change is made on
    // the caller's face, so each way out of this stretch, the early return included, must put the
    // old value back.
    const int saved = face->m_faceType;
    face->m_faceType = 1;
    AQV_Lin_List walls, sides;
    collect_wall_faces(face, walls);
    for (int i = 0; i < walls.num_entry(); ++i) {
        AQV_FACE* w = list_face(walls, i);
        if (conv(w, face) == 1 || w->m_dts1 != 4 || w->m_dts3 != 0) {
            face->m_faceType = saved;
            return 0;
        }
    }
    collect_side_faces(face, sides);
    face->m_faceType = saved;
    AQV_Lin_List caps;
    if (sides.num_entry() < 2 || collect_cap_faces(walls, face, caps) < 2) return 0;
    for (int i = 0; i < sides.num_entry(); ++i)
        for (int j = i + 1; j < sides.num_entry(); ++j)
            if (faces_adjacent(list_face(sides, i), list_face(sides, j)) &&
                conv(list_face(sides, i), list_face(sides, j)) == 0)
                return 0;
    // The caps must all lie on the first cap's surface, and each must border a side face.
    AQV_FACE* first = list_face(caps, 0);
    for (int i = 0; i < caps.num_entry(); ++i) {
        AQV_FACE* cap = list_face(caps, i);
        if (!is_planar_face(cap) || (i > 0 && !on_same_surface(first, cap))) return 0;
        AQV_Lin_List around;
        cap->collect_partner_faces(&around, 0, 0, nullptr);
        int touches = 0;
        for (int k = 0; k < around.num_entry() && !touches; ++k) touches = sides.find(around[k]) ? 1 : 0;
        if (!touches) return 0;
    }
    add_blend_faces(face, walls, caps, sides);
    // Walls and sides must close up as a ring, so each face needs exactly two neighbours in it.
    // Four faces in the order wall, side, wall, side pass with a count of 2 each; an open row
    // fails at its ends with 1. The test runs after the blend faces are added, so they count as
    // links.
    AQV_Lin_List ring(walls);
    ring.add(sides);
    for (int i = 0; i < ring.num_entry(); ++i) {
        int count = 0;
        for (int k = 0; k < ring.num_entry(); ++k) count += k != i && faces_adjacent(list_face(ring, i), list_face(ring, k));
        if (count != 2) return 0;
    }
    record = create_volume_record(single(face), caps, walls, sides, make_volume_descriptor(2, 0, 0, 0), 0);
    return 1;
}

// Takes two faces with convexity 0 between them as the walls. Each other neighbour of the first
// must share its surface with a neighbour of the second, or the set-up fails.
int setup_v_groove_volume(AQV_FACE* face, AQV_BODY*, WQCAffUpdate*& record) {
    if (!face || (face->m_faceType != 0 && face->m_faceType != 1) || face->m_dts3 != 0) return 0;
    AQV_Lin_List around;
    face->collect_adjacent_faces(&around, 0, 0, nullptr, nullptr);
    AQV_FACE* partner = nullptr;
    if (face->m_dts4 == 2) {
        for (int i = 0; i < around.num_entry() && !partner; ++i) {
            AQV_FACE* g = list_face(around, i);
            if (g && g->m_dts4 == 2 && convexity_between(g, face) == 0 && (g->m_faceType == 0 || g->m_faceType == 1))
                partner = g;
        }
    }
    if (!partner || partner->m_dts3 > 0) return 0;
    AQV_Lin_List partnerAround;
    partner->collect_adjacent_faces(&partnerAround, 0, 0, nullptr, nullptr);
    AQV_Lin_List keys, caps, sides;
    AQV_Lin_List walls = single(face);
    walls.push(partner);
    for (int i = 0; i < around.num_entry(); ++i) {
        AQV_FACE* n = list_face(around, i);
        if (!n || n == partner) continue;
        AQV_FACE* m = nullptr;
        for (int k = 0; k < partnerAround.num_entry() && !m; ++k) {
            AQV_FACE* x = list_face(partnerAround, k);
            if (x && x != face && on_same_surface(x, n)) m = x;
        }
        if (!m) return 0;
        // A pair that shares neither an edge nor a vertex goes to the sides. The first pair that
        // does touch becomes the keys and later ones the caps. The list is chosen before the pair
        // is added, so both faces land in the same one.
        AQV_Lin_List& target =
            !faces_adjacent(m, n) && !faces_touch_at_vertex(m, n) ? sides : (keys.num_entry() == 0 ? keys : caps);
        target.add(m);
        target.add(n);
    }
    record = create_volume_record(keys, caps, walls, sides, make_volume_descriptor(4, 2, 0, 0), 0);
    return 1;
}
