// Virtual blind holes and virtual slots: the bottom of the volume is searched beyond the faces next
// to a planar clue face.
#include "MIL/para/MDL/MILFace.h"
#include "ffeature/confirm/FeatureVolumeSetup.h"
#include "ffeature/confirm/SetupHelpers.h"
#include "ffeature/confirm/VolumeBottomPlane.h"
#include "ffeature/confirm/VolumeRecord.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/topology/AqvFace.h"
#include "geometry/QVTolerance.h"

using C = aqv_controls;

namespace {

int touches_any_through_blends(AQV_FACE* face, AQV_Lin_List& faces) {
    for (int i = 0; i < faces.num_entry(); ++i)
        if (faces_adjacent_through_blends(face, list_face(faces, i))) return 1;
    return 0;
}

// Walls adjacent to none of the bottoms bound the volume without belonging to it.
void move_loose_walls(AQV_Lin_List& walls, AQV_Lin_List& bottoms, AQV_Lin_List& sides) {
    for (int i = 0; i < walls.num_entry();) {
        AQV_FACE* w = list_face(walls, i);
        if (w && !touches_any_through_blends(w, bottoms)) {
            // setup_virtual_cslot_volume later picks these faces out of the sides by this 10 and
            // requires them to be planar.
            w->m_faceType = 10;
            sides.add(w);
            walls.remove(i);
        } else {
            ++i;
        }
    }
}

// The one convexity between the plain walls and the bottoms they meet; -1 when they differ, -2
// when no wall meets a bottom.
int common_wall_bottom_convexity(AQV_Lin_List& walls, AQV_Lin_List& bottoms, int resolved) {
    int value = -2;
    for (int i = 0; i < walls.num_entry(); ++i) {
        AQV_FACE* w = list_face(walls, i);
        if (!w || w->m_dts6 != 0 || w->face_kind() == 2) continue;
        for (int k = 0; k < bottoms.num_entry(); ++k) {
            AQV_FACE* b = list_face(bottoms, k);
            if (!(resolved ? faces_adjacent_through_blends(w, b) : faces_adjacent(w, b))) continue;
            const int v = resolved ? conv(w, b) : convexity_between(w, b);
            // The first contact sets the value and each later one must equal it, so contacts of 1,
            // 1 and 0 give -1 at the third.
            if (value == -2) value = v;
            if (v != value) return -1;
        }
    }
    return value;
}

double area_of(AQV_FACE* face) { return MILFace(face->m_tag).GetArea().GetValue(); }

}  // namespace

// Walks the first loop once and sorts what lies across each coedge into walls or sides. A missing
// neighbour, or one with m_dts3 other than 0, fails the whole collection, and the lists may then
// be partly filled.
int collect_vbh_neighbours(AQV_FACE* face, AQV_Lin_List& walls, AQV_Lin_List& sides, int oneEdgeOnly) {
    AQV_COEDGE* first = face && face->m_loops ? face->m_loops->first_walk_coedge() : nullptr;
    if (!first) return 0;
    AQV_COEDGE* c = first;
    for (int k = 0, n = face->m_loops->ring_size() + 1; k < n; ++k) {
        AQV_FACE* across = c->adjacent_face_through_blends();
        if (!across || across->m_dts3 != 0) return 0;
        if (across->m_dts6 <= 0 && across->m_dfs0 == 1) {
            walls.add(across);
        } else {
            sides.add(across);
        }
        c = c->next_walk_coedge();
        if (!c || c == first) break;
    }
    if (!oneEdgeOnly) return 1;
    // With oneEdgeOnly a side may border the face along one coedge at most. The count runs over
    // the whole loop chain of the side, because a second contact can lie on another loop.
    for (int i = 0; i < sides.num_entry(); ++i) {
        AQV_FACE* side = list_face(sides, i);
        int touches = 0;
        for (AQV_LOOP* loop = side->m_loops; loop; loop = loop->m_next) {
            AQV_COEDGE* s0 = loop->first_walk_coedge();
            AQV_COEDGE* s = s0;
            for (int k = 0, n = loop->ring_size() + 1; s && k < n; ++k) {
                if (s->adjacent_face_through_blends() == face) ++touches;
                s = s->next_walk_coedge();
                if (s == s0) break;
            }
        }
        if (touches > 1) return 0;
    }
    return 1;
}

int find_vbh_bottoms(AQV_FACE* face, AQV_Lin_List& walls, AQV_Lin_List& sides, AQV_Lin_List& bottoms,
                     AQV_Lin_List& coplanar, int sideMode, int& farCount) {
    AQV_Lin_List candidates(walls);
    candidates.push(sides);
    VolumeBottomPlane plane(face, &candidates, sideMode);
    // This has to come before SelectBottomFaces, whose parallel check reads the setting to either
    // collect a coplanar face or refuse the bottoms.
    if (sideMode == 1) plane.SetAcceptCoplanar(0, C::getVBHPOverhangFeatureTypePreference());
    if (!plane.m_valid || !plane.CollectFarFaces(1, nullptr)) return 0;
    // The result is not tested here: a return of 1 means only that far faces were collected, so
    // the caller must check that bottoms is not empty.
    plane.SelectBottomFaces(bottoms);
    if (sideMode == 1) plane.AppendCoplanarFaces(coplanar);
    farCount = plane.FarFaceCount();
    return 1;
}

int find_virtual_slot_bottoms(AQV_FACE* face, AQV_Lin_List& endFaces, AQV_Lin_List& otherFaces, AQV_Lin_List& bottoms,
                              int sideMode) {
    AQV_Lin_List candidates(otherFaces);
    // End faces count twice: as candidates they are not gathered as far faces, and as the excluded
    // list they are not searched across.
    candidates.push(endFaces);
    VolumeBottomPlane plane(face, &candidates, sideMode);
    if (plane.m_valid && plane.CollectFarFaces(1, &endFaces)) plane.SelectBottomFaces(bottoms);
    return bottoms.num_entry();
}

int setup_vbh_volume(AQV_FACE* face, WQCAffUpdate*& record, int retryAllowed, int* retryOut) {
    if (!face) return 0;
    if (loop_has_single_partner(face->m_loops))
        return round_holes_allowed() ? setup_periodic_hole_volume(face, record, 1) : 0;
    if (!hole_pockets_allowed()) return 0;
    AQV_COEDGE* first = face->m_loops ? face->m_loops->first_walk_coedge() : nullptr;
    if (!first) return 0;
    const int oneEdge = first->convexity_through_blends() == 1 && face->m_dts6 > 0 ? 1 : 0;
    AQV_Lin_List walls, sides;
    if (!collect_vbh_neighbours(face, walls, sides, oneEdge)) return 0;
    // The first wall's convexity picks the search side and later the volume type: 1 searches in
    // mode 1, anything else in mode 0. With no walls g is 2, which the test on g below refuses.
    const int g = walls.num_entry() ? conv(face, list_face(walls, 0)) : 2;
    AQV_Lin_List bottoms, coplanar;
    int farCount = 0;
    if (!find_vbh_bottoms(face, walls, sides, bottoms, coplanar, g == 1 ? 1 : 0, farCount) || !bottoms.num_entry())
        return 0;
    // One bottom, no coplanar face and a farCount of 3 give 1 + 0 < 3, so partial is 1 and goes
    // into the record.
    const int partial = bottoms.num_entry() + coplanar.num_entry() < farCount ? 1 : 0;
    // Coplanar faces count as reached too; otherwise a wall that meets only one of them would be
    // moved to the sides.
    AQV_Lin_List reached(bottoms);
    reached.push(coplanar);
    move_loose_walls(walls, reached, sides);
    if (oneEdge) {
        for (int i = 0; i < sides.num_entry(); ++i)
            for (int k = i + 1; k < sides.num_entry(); ++k)
                if (faces_adjacent(list_face(sides, i), list_face(sides, k)) && list_face(sides, i)->m_dts6 == 0 &&
                    list_face(sides, k)->m_dts6 == 0)
                    return 0;
    }
    int volumeType = 0;
    if (g != 0) {
        if (g != 1 || !(C::getNewVirtualFeatureTypePreference() || C::getVBHPConcaveFeatureTypePreference() ||
                        C::getVBHPOverhangFeatureTypePreference()))
            return 0;
        bottoms.push(coplanar);
        volumeType = 1;
    } else if (walls.num_entry()) {
        // The walls are counted again because move_loose_walls may have emptied the list. -2
        // passes, meaning that no plain wall meets a bottom, while 0 and the mixed result -1 are
        // refused.
        const int v = common_wall_bottom_convexity(walls, bottoms, 1);
        if (v != 1 && v != 2 && v != -2) return 0;
    }
    if (!volume_type_allowed(volumeType)) return 0;
    if (volumeType == 1) {
        if (!C::getVBHPOverhangFeatureTypePreference()) return 0;
        for (int i = 0; i < coplanar.num_entry(); ++i) {
            AQV_FACE* h = list_face(coplanar, i);
            if (h->m_dts3 > 0) return 0;
            h->m_faceType = 11;
        }
        // When the largest planar neighbour is larger than this face, the volume is set up from
        // that neighbour instead: with an area of 20 here and 35 and 50 around it, the 50 is used.
        // The nested call gets retryAllowed 0, so it cannot hand on again.
        if (retryAllowed == 1) {
            AQV_Lin_List around;
            face->collect_adjacent_faces(&around, 0, 0, nullptr, nullptr);
            AQV_FACE* largest = nullptr;
            double largestArea = 0.0;
            for (int i = 0; i < around.num_entry(); ++i) {
                AQV_FACE* n = list_face(around, i);
                if (!is_planar_face(n)) continue;
                const double a = area_of(n);
                if (!largest || a > largestArea + QV_RESABS) {
                    largest = n;
                    largestArea = a;
                }
            }
            if (largest && area_of(face) < largestArea - QV_RESABS) {
                if (retryOut) *retryOut = 1;
                return setup_vbh_volume(largest, record, 0, nullptr);
            }
        }
    }
    add_blend_faces(face, walls, bottoms, sides);
    if (C::getClosedContourCheck() == 1 && !closed_contour_check(face, walls, sides, bottoms)) return 0;
    if (C::getFilletedFeature() == 1) {
        // Blends whose data names the clue face are taken out of the walls, along with their
        // m_list3, while loose walls are moved, and are then put back. They so remain walls even
        // when they touch no bottom.
        AQV_Lin_List held;
        for (int i = 0; i < walls.num_entry(); ++i) {
            AQV_FACE* w = list_face(walls, i);
            if (!w->is_blend()) continue;
            AQV_CFL_DATA* data = w->blend_data();
            if (!data->m_list1.find(face) && !data->m_list2.find(face)) continue;
            held.add(w);
            held.add(data->m_list3);
        }
        for (int i = 0; i < held.num_entry();) {
            // Faces that were not in walls are dropped from held, so that adding held back brings
            // in no new wall.
            if (walls.remove(held[i])) {
                ++i;
            } else {
                held.remove(i);
            }
        }
        move_loose_walls(walls, bottoms, sides);
        walls.add(held);
    }
    record = create_volume_record(single(face), bottoms, walls, sides, make_volume_descriptor(5, 0, volumeType, 0),
                                  partial);
    return 1;
}

int setup_virtual_cslot_volume(AQV_FACE* face, WQCAffUpdate*& record) {
    AQV_LOOP* loop = face ? face->m_loops : nullptr;
    if (!loop || !loop->m_ring) return 0;
    AQV_Lin_List walls, convexWalls, convexOthers, others;
    AQV_FACE* previous = nullptr;
    AQV_COEDGE* x = loop->m_ring;
    for (int k = 0, n = loop->ring_size(); x && k < n; ++k, x = x->m_next) {
        AQV_FACE* across = x->raw_adjacent_face();
        if (!across) return 0;
        if (k > 0) {
            // The partner runs the other way, so its next coedge leaves the vertex where x starts.
            // The face across it must be the previous neighbour; a further face at that corner
            // ends the setup.
            AQV_COEDGE* after = x->m_partner ? x->m_partner->m_next : nullptr;
            AQV_FACE* corner = after ? after->raw_adjacent_face() : nullptr;
            if (!corner || corner->m_id != previous->m_id) return 0;
        }
        const int c = x->convexity();
        if (across->m_dts6 <= 0 && across->m_dfs0 == 1) {
            (c == 0 ? walls : convexWalls).add(across);
        } else {
            (c == 1 ? convexOthers : others).add(across);
        }
        AQV_COEDGE* s = x->partner_beyond_blend();
        if (s && s->m_loop && !s->m_loop->m_outer) {
            // When the far side lies on a loop not flagged m_outer, the neighbour must be in
            // others with m_dts3 equal to 1. Otherwise a positive m_dts3 is refused for walls and
            // others, but not for the convex faces that become ends.
            if (!others.find(across) || across->m_dts3 != 1) return 0;
        } else if (across->m_dts3 > 0 && (others.find(across) || walls.find(across))) {
            return 0;
        }
        if (!no_smooth_convexity_change(x, 0)) return 0;
        previous = across;
    }
    // Closes the ring: the first coedge had no previous neighbour inside the loop, so its corner
    // is checked here against the last one.
    AQV_COEDGE* after = loop->m_ring->m_partner ? loop->m_ring->m_partner->m_next : nullptr;
    AQV_FACE* corner = after ? after->raw_adjacent_face() : nullptr;
    if (!corner || !previous || corner->m_id != previous->m_id) return 0;
    AQV_Lin_List ends(convexOthers);
    ends.push(convexWalls);
    int kind = 0;
    // A single end must be convex to the clue face, while two ends must be convex to each other;
    // no end, or more than two, is refused.
    if (ends.num_entry() == 1 && convexity_between(face, list_face(ends, 0)) == 1) {
        kind = 6;
    } else if (ends.num_entry() == 2 && convexity_between(list_face(ends, 0), list_face(ends, 1)) == 1) {
        kind = 7;
    } else {
        return 0;
    }
    AQV_Lin_List rest(walls);
    rest.push(others);
    AQV_Lin_List bottoms;
    if (find_virtual_slot_bottoms(face, ends, rest, bottoms, 0) < 1) return 0;
    AQV_Lin_List sides(others);
    sides.push(ends);
    move_loose_walls(walls, bottoms, sides);
    for (int i = 0; i < sides.num_entry(); ++i) {
        AQV_FACE* s = list_face(sides, i);
        if (s->m_faceType == 10 && !is_planar_face(s)) return 0;
    }
    // With resolved 0 only direct contacts count, so a wall that reaches its bottom through a
    // blend can give -2 here, which refuses the slot just as -1 does.
    if (walls.num_entry() && common_wall_bottom_convexity(walls, bottoms, 0) != 1) return 0;
    if (C::getClosedContourCheck() == 1 && !closed_contour_check(face, walls, sides, bottoms)) return 0;
    record = create_volume_record(single(face), bottoms, walls, sides, make_volume_descriptor(kind, 0, 0, 0), 0);
    return 1;
}
