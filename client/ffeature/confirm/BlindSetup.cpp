// Blind pockets, slots and corner slots under a clue face.
#include <cmath>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "ffeature/confirm/FeatureVolumeSetup.h"
#include "ffeature/confirm/SetupHelpers.h"
#include "ffeature/confirm/VolumeRecord.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/topology/AqvFace.h"
#include "ffeature/topology/AqvKernel.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"

using C = aqv_controls;

namespace {

// The convexity of the first coedge of the face that borders one of the faces (in list order).
int first_bordering_convexity(AQV_FACE* face, AQV_Lin_List& faces) {
    for (int i = 0; i < faces.num_entry(); ++i)
        if (AQV_COEDGE* c = coedge_between(face, list_face(faces, i))) return c->convexity_through_blends();
    return 2;
}

int same_normal(const QVUnitVector& a, const QVUnitVector& b) { return a.len() > 0.0 && a == b; }

// The planar caps whose normal is the face's.
void caps_along_normal(AQV_FACE* face, AQV_Lin_List& caps, AQV_Lin_List& out) {
    const QVUnitVector n = planar_face_normal(face);
    for (int i = 0; i < caps.num_entry(); ++i) {
        AQV_FACE* q = list_face(caps, i);
        if (is_planar_face(q) && same_normal(planar_face_normal(q), n)) out.push(q);
    }
}

// Runs of equal neighbour faces round the wall's outer loop, the wrap-around run counted once.
int neighbour_runs(AQV_FACE* wall) {
    AQV_LOOP* loop = wall ? wall->m_loops : nullptr;
    AQV_COEDGE* first = loop ? loop->first_walk_coedge() : nullptr;
    if (!first) return 0;
    int runs = 0;
    AQV_FACE* last = nullptr;
    AQV_COEDGE* c = first;
    for (int k = 0, bound = loop->ring_size() + 1; k < bound && c; ++k) {
        AQV_FACE* across = c->raw_adjacent_face();
        if (k == 0 || across != last) ++runs;
        last = across;
        c = c->next_walk_coedge();
        if (c == first) break;
    }
    if (first->m_previous && first->m_previous->raw_adjacent_face() == first->raw_adjacent_face()) --runs;
    return runs;
}

}  // namespace

int setup_blind_volume(AQV_FACE* face, WQCAffUpdate*& record) {
    if (!face) return 0;
    if (loop_has_single_partner(face->m_loops))
        return round_holes_allowed() ? setup_periodic_hole_volume(face, record, 0) : 0;
    if (!hole_pockets_allowed()) return 0;
    AQV_Lin_List walls;
    collect_wall_faces(face, walls);
    for (int i = 0; i < walls.num_entry(); ++i) {
        AQV_Lin_List around;
        list_face(walls, i)->collect_adjacent_faces(&around, 0, 0, nullptr, nullptr);
        int touching = 0;
        for (int k = 0; k < around.num_entry(); ++k) touching += walls.find(around[k]) ? 1 : 0;
        if (touching > 2) return 0;
    }
    AQV_Lin_List caps;
    if (!collect_cap_faces(walls, face, caps)) return 0;
    const int planar = face->m_surfaceKind == 0;
    int rescued = 0;
    if (!caps_meet_walls_alike(caps, walls)) {
        if (!planar || current_extraction_pass() != 2) return 0;
        AQV_Lin_List along;
        caps_along_normal(face, caps, along);
        if (along.num_entry() != 1) return 0;
        caps = along;
        rescued = 1;
    }
    if (planar) {
        AQV_Lin_List along;
        caps_along_normal(face, caps, along);
        const double reference = along.num_entry() ? face->height_above(list_face(along, 0)) : 0.0;
        for (int i = 1; i < along.num_entry(); ++i)
            if (std::fabs(face->height_above(list_face(along, i)) - reference) > QV_RESABS) return 0;
    }
    AQV_FACE* w0 = list_face(walls, 0);
    if (!w0) return 0;
    const int closedWall = w0->m_dts3 > 0 && w0->face_kind() == 2 ? 1 : 0;
    AQV_FACE* q0 = list_face(caps, 0);
    const int e = conv(face, w0);
    int subtype = 0;
    int volumeType = 0;
    if (face->has_same_signature(q0)) {
        if (!double_blind_allowed() || e == 1) return 0;
        subtype = 1;
    } else {
        if (!blind_allowed()) return 0;
        const int nCaps = caps.num_entry();
        const int nWalls = walls.num_entry();
        if (nCaps == 1) {
            int meets = coedge_between(q0, w0) != nullptr;
            for (int i = 1; i < nWalls && !meets && rescued; ++i) meets = coedge_between(q0, list_face(walls, i)) != nullptr;
            if (!meets) return 0;
        } else if (nCaps == nWalls && nWalls > 3 && !rescued) {
            if (!multi_chain_csf_check(walls, caps)) return 0;
            for (int i = 0; i < walls.num_entry(); ++i)
                if (list_face(walls, i)->face_kind() == 2) return 0;
        } else if (rescued) {
            return 0;
        }
        const int h = first_bordering_convexity(q0, walls);
        if (e == 0 && h == 1) {
            volumeType = 0;
        } else if (e == 1 && h == 0) {
            volumeType = 1;
        } else {
            return 0;
        }
    }
    if (!volume_type_allowed(volumeType)) return 0;
    AQV_Lin_List sides;
    add_blend_faces(face, walls, caps, sides);
    if (C::getClosedContourCheck() == 1 && !closed_contour_check(face, walls, sides, caps)) return 0;

    AQV_Lin_List candidates = single(face);
    candidates.add(walls);
    const QVUnitVector n = planar_face_normal(face);
    for (int i = 0; i < caps.num_entry(); ++i) {
        AQV_FACE* q = list_face(caps, i);
        if (is_planar_face(q) && parallel(planar_face_normal(q), n) != 0) candidates.add(q);
    }
    AQV_FACE* bottom = nullptr;
    if (choose_bottom_face(face, candidates, bottom) && bottom != face && bottom->m_clue == 1) {
        WQCAffUpdate* slot = nullptr;
        if (setup_slot_volume(bottom, slot) == 1 && slot) {
            record = slot;
            return 1;
        }
        discard_record(slot);
    }
    record = create_volume_record(single(face), caps, walls, sides,
                                  make_volume_descriptor(1, subtype, volumeType, closedWall), 0);
    return 1;
}

namespace {

struct SlotRow {
    int d, h, l, g, type;
};
constexpr SlotRow kSlotRows[] = {{0, 1, 0, 0, 0}, {0, 1, 1, 1, 0}, {1, 0, 0, 0, 1}, {1, 1, 1, 0, 1}, {1, 0, 1, 1, 1}};

// The slot's double-blind test: S0 holds a wall in one of its inner loops.
int side_holds_wall_inside(AQV_FACE* s0, AQV_Lin_List& walls) {
    AQV_LOOP* loop = nullptr;
    if (coedge_between(s0, list_face(walls, 0), &loop)) return loop && !loop->m_outer;
    for (int i = 1; i < walls.num_entry(); ++i) {
        if (coedge_between(s0, list_face(walls, i), &loop) && loop && !loop->m_outer) return 1;
    }
    return 0;
}

}  // namespace

namespace {

// Moving to a better slot face goes down the convexity changes, so the depth stays small; the
// guard bounds it whatever the faces say.
thread_local int tl_slotDepth = 0;

struct SlotDepthGuard {
    SlotDepthGuard() { ++tl_slotDepth; }
    ~SlotDepthGuard() { --tl_slotDepth; }
};

}  // namespace

int setup_slot_volume(AQV_FACE* face, WQCAffUpdate*& record) {
    record = nullptr;
    if (!face || tl_slotDepth > 16) return 0;
    SlotDepthGuard guard;
    AQV_Lin_List walls;
    collect_wall_faces(face, walls);
    AQV_Lin_List ends;
    split_end_walls(face, walls, ends);
    int kind = 5;
    int approx = 0;
    if (aqvk::FaceSurfaceKindAndApprox(face->m_tag, kind, approx)) {
        if (kind != 0) {
            for (int i = 0; i < walls.num_entry(); ++i) {
                AQV_FACE* w = list_face(walls, i);
                if (!is_planar_face(w) || w->m_clue != 1) continue;
                if (setup_slot_volume(w, record) == 1) return 1;
                break;
            }
        } else {
            AQV_FACE* better = nullptr;
            if (find_better_slot_face(face, walls, better) && setup_slot_volume(better, record) == 1) return 1;
            if (!better && find_larger_slot_face(face, walls, better) && setup_slot_volume(better, record) == 1)
                return 1;
        }
    }
    AQV_Lin_List sides;
    if (face->m_faceType == 1) {
        AQV_Lin_List around;
        face->collect_partner_faces(&around, 0, 0, nullptr);
        for (int i = 0; i < around.num_entry(); ++i) {
            AQV_FACE* n = list_face(around, i);
            if (n && (n->m_dfs0 == 0 || face->m_clue == 9)) sides.push(n);
        }
    }
    if (sides.num_entry() == 0) return 0;
    sides.add(ends);
    AQV_Lin_List caps;
    if (!collect_cap_faces(walls, face, caps)) return 0;
    const int d = conv(face, list_face(walls, 0));
    AQV_FACE* s0 = list_face(sides, 0);
    if (d == 0) {
        int found = 0;
        for (int i = sides.num_entry() - 1; i >= 0 && !found; --i) found = conv(list_face(sides, i), face) != 0;
        if (!found) return 0;
    }
    int refresh = 0;
    for (int i = 0; i < caps.num_entry();) {
        if (faces_share_vertex(face, list_face(caps, i))) {
            caps.remove(i);
            refresh = 1;
        } else {
            ++i;
        }
    }
    AQV_FACE* k = nullptr;
    for (int i = 0; i < caps.num_entry() && !k; ++i) {
        AQV_FACE* q = list_face(caps, i);
        int all = 1;
        for (int w = 0; w < walls.num_entry() && all; ++w) all = faces_adjacent_through_blends(q, list_face(walls, w));
        if (all) k = q;
    }
    if (!k) return 0;
    int subtype = 0;
    int volumeType = 0;
    if (caps.num_entry() == 1 && face->has_same_signature(k)) {
        if (!double_blind_allowed() || face->m_dts6 > 0) return 0;
        if (!side_holds_wall_inside(s0, walls)) return 0;
        if (d == 2) return 0;
        volumeType = d;
        subtype = 1;
    } else {
        if (!blind_allowed() || !caps_meet_walls_alike(caps, walls)) return 0;
        const int l = conv(s0, k);
        int g = -1;
        for (int w = 0; w < walls.num_entry(); ++w) {
            AQV_COEDGE* c = coedge_between(s0, list_face(walls, w));
            if (!c) continue;
            const int v = c->convexity_through_blends();
            g = g < 0 ? v : (g == v ? g : 2);
        }
        if (g < 0) g = 2;
        const int h = first_bordering_convexity(k, walls);
        if (g == 2 || l == 2 || d == 2 || h == 2) return 0;
        volumeType = -1;
        for (const SlotRow& row : kSlotRows)
            if (row.d == d && row.h == h && row.l == l && row.g == g) volumeType = row.type;
        if (volumeType < 0) return 0;
    }
    if (!volume_type_allowed(volumeType)) return 0;
    if (volumeType == 0) {
        for (int w = 0; w < walls.num_entry(); ++w)
            if (neighbour_runs(list_face(walls, w)) > 4) return 0;
    } else {
        if (ends.num_entry() > 1 && face->m_dts4 != 0) return 0;
        AQV_Lin_List around;
        face->collect_partner_faces(&around, 1, 0, nullptr);
        for (int i = 0; i < around.num_entry(); ++i) {
            void* f = around[i];
            if (f != face && !caps.find(f) && !walls.find(f) && !sides.find(f)) return 0;
        }
    }
    add_blend_faces(face, walls, caps, sides);
    if (C::getClosedContourCheck() == 1 && !closed_contour_check(face, walls, sides, caps)) return 0;
    record = create_volume_record(single(face), caps, walls, sides, make_volume_descriptor(2, subtype, volumeType, 0),
                                  refresh);
    return 1;
}

namespace {

thread_local int tl_cornerDepth = 0;

struct DepthGuard {
    DepthGuard() { ++tl_cornerDepth; }
    ~DepthGuard() { --tl_cornerDepth; }
};

// The neighbouring corner-slot face to move to, or null.
AQV_FACE* neighbouring_corner_slot_face(AQV_FACE* face, int plainQuad) {
    AQV_Lin_List around;
    face->collect_partner_faces(&around, 0, 0, nullptr);
    AQV_FACE* choice = nullptr;
    for (int i = 0; i < around.num_entry(); ++i) {
        AQV_FACE* n = list_face(around, i);
        if (!n || !is_planar_face(n) || n->m_faceType != 1 || n->m_clue != 2) continue;
        if (plainQuad && n->is_simple_face() && n->is_polygonal_plane() && n->m_dts3 == 0) continue;
        choice = n;
        if (AQV_COEDGE* c = coedge_between(face, n)) {
            const QVPosition start = MILCoEdge(c->m_tag).GetStartPos().GetValue();
            const QVUnitVector a = MILFace(face->m_tag).GetNormalAtPoint(start).GetValue();
            const QVUnitVector b = planar_face_normal(n);
            const double dot = a.x() * b.x() + a.y() * b.y() + a.z() * b.z();
            if (std::fabs(dot) < QV_RESABS) break;
        }
    }
    return choice;
}

int try_better_corner_face(AQV_FACE* face, AQV_Lin_List& walls, WQCAffUpdate*& record) {
    AQV_FACE* better = nullptr;
    return find_better_slot_face(face, walls, better) && setup_corner_slot_volume(better, record, 1) == 1;
}

struct CornerRow {
    int i, e, c1, c2, type;
};
constexpr CornerRow kDoubleBlindRows[] = {{0, 0, 0, 1, 0}, {0, 0, 1, 0, 0}, {0, 0, 1, 1, 0},
                                          {0, 1, 0, 0, 1}, {1, 1, 0, 0, 1}, {1, 0, 1, 1, 0}};

// The blind corner slot's volume type; -1 for none.
int blind_corner_type(int i, int c1, int c2, int e, int v, int g, int u, int k) {
    const int both1 = c1 == 1 && c2 == 1;
    const int both0 = c1 == 0 && c2 == 0;
    const int unequal = c1 != c2 && k == 2;
    if (i == 1) {
        if (both1 && e == 0 && v == 1 && g == u) return 0;
        if (both1 && e == 1 && v == 1 && g != u) return 1;
        if (both1 && e == 1 && v == 0 && k == 0) return 1;
        if (unequal && e == 1 && v == 0) return 1;
        if (unequal && e == 0 && v == 1) return 0;
        if (unequal && e == 0 && v == 0 && g == u) return 0;
        if (both0 && e == 0 && v == 0) return 0;
        if (both0 && e == 0 && v == 1 && k == 0) return 0;
        if (both0 && e == 1 && v == 0) return 1;
    } else if (i == 0) {
        if (both1 && e == 0 && v == 1 && g == 1 && u == 1) return 0;
        if (both1 && e == 1 && v == 1) return 1;
        if (both1 && e == 1 && v == 0 && k == 0) return 0;
        if (unequal && e == 0 && v == 1) return 0;
        if (unequal && e == 1 && (v == 0 || v == 1)) return 1;
        if (both0 && e == 0 && v == 0) return 0;
        if (both0 && e == 1 && v == 0) return 1;
    }
    return -1;
}

}  // namespace

int setup_corner_slot_volume(AQV_FACE* face, WQCAffUpdate*& record, int tryOtherFaces) {
    record = nullptr;
    if (!face || tl_cornerDepth > 16) return 0;
    DepthGuard guard;
    AQV_Lin_List walls;
    collect_wall_faces(face, walls);
    const int planar = is_planar_face(face);
    const int plainQuad = planar && face->is_simple_face() && face->is_polygonal_plane() && face->m_dts3 == 0;
    if (planar && !plainQuad) {
        if (tryOtherFaces == 1 && try_better_corner_face(face, walls, record)) return 1;
    } else if (AQV_FACE* choice = neighbouring_corner_slot_face(face, plainQuad)) {
        if (setup_corner_slot_volume(choice, record, 0)) return 1;
    } else if (tryOtherFaces == 1 && try_better_corner_face(face, walls, record)) {
        return 1;
    }
    record = nullptr;
    AQV_Lin_List sides;
    collect_side_faces(face, sides);
    if (sides.num_entry() != 2) return 0;
    AQV_FACE* s1 = list_face(sides, 0);
    AQV_FACE* s2 = list_face(sides, 1);
    AQV_FACE* w0 = list_face(walls, 0);
    const int e = conv(face, w0);
    AQV_COEDGE* c12 = coedge_between(s1, s2);
    AQV_COEDGE* cf1 = coedge_between(face, s1);
    AQV_COEDGE* cf2 = coedge_between(face, s2);
    if (c12 && cf1 && cf2) {
        const int a = c12->convexity_through_blends();
        const int b1 = cf1->convexity_through_blends();
        const int b2 = cf2->convexity_through_blends();
        if (b1 == b2 ? a != b1 : e == 0) return 0;
    }
    AQV_Lin_List caps;
    collect_cap_faces(walls, face, caps);
    if (caps.num_entry() != 1) return 0;
    AQV_FACE* k = list_face(caps, 0);
    if (!faces_adjacent_through_blends(k, s2) || !faces_adjacent_through_blends(k, s1)) return 0;
    const int i = conv(s1, s2);
    const int c1 = conv(k, s1);
    const int c2 = conv(k, s2);
    if (i == 2 || e == 2 || c1 == 2 || c2 == 2) return 0;
    const int pass = current_extraction_pass();
    if (pass == 0 && !(i == c1 && i == c2)) return 0;
    if (pass == 1 && !(i == c1 || i == c2)) return 0;
    int subtype = 0;
    int volumeType = -1;
    if (face->has_same_signature(k)) {
        if (face->m_dts1 == 4) {
            AQV_FACE* wall = w0;
            for (int w = 0; w < walls.num_entry(); ++w) {
                if (list_face(walls, w)->m_surfaceKind == 0) {
                    wall = list_face(walls, w);
                    break;
                }
            }
            if (!wall) return 0;
            wall->m_faceType = 1;
            return setup_slot_volume(wall, record);
        }
        if (!double_blind_allowed()) return 0;
        subtype = 1;
        for (const CornerRow& row : kDoubleBlindRows)
            if (row.i == i && row.e == e && row.c1 == c1 && row.c2 == c2) volumeType = row.type;
    } else {
        AQV_Lin_List capList;
        capList.push(k);
        if (!blind_allowed() || !caps_meet_walls_alike(capList, walls)) return 0;
        const int v = conv(k, w0);
        const int g = conv(s1, face);
        const int u = conv(s2, face);
        if (v == 2 || g == 2 || u == 2) return 0;
        volumeType = blind_corner_type(i, c1, c2, e, v, g, u, face->m_dts4);
    }
    if (volumeType < 0 || !volume_type_allowed(volumeType)) return 0;
    add_blend_faces(face, walls, caps, sides);
    if (C::getClosedContourCheck() == 1 && !closed_contour_check(face, walls, sides, caps)) return 0;
    record = create_volume_record(single(face), caps, walls, sides, make_volume_descriptor(3, subtype, volumeType, 0), 0);
    return 1;
}
