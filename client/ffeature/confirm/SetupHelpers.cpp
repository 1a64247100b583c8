/*
 * Sorts the faces round a candidate face into walls, sides and caps and answers the yes-or-no
 * questions asked about them. Walls and sides come from the neighbours of the face, caps from the
 * neighbours of the walls, so the walls must be gathered first. Blend faces are then shared out
 * among the lists, and a contour check tells whether a neighbour was left over. Topology is read
 * from loops and coedges, either directly or through blends, and geometry is queried by tag.
 * Results go into the caller's lists; the shared state read here is the pass number and the
 * preference switches.
 */
#include "ffeature/confirm/SetupHelpers.h"

#include <cmath>
#include <vector>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/topology/AqvFace.h"
#include "ffeature/topology/AqvGlobals.h"
#include "ffeature/topology/AqvKernel.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"

using C = aqv_controls;

namespace {

// The lists hold untyped pointers and the cast checks nothing, so this is for lists of faces.
AQV_FACE* at(AQV_Lin_List& list, int i) { return static_cast<AQV_FACE*>(list[i]); }

// The faces across the outer loop (raw, or through blends), without corners.
void outer_neighbours(AQV_FACE* face, AQV_Lin_List& out, int resolved, int withCorners = 0) {
    if (!face) return;
    if (resolved) {
        face->collect_partner_faces(&out, 0, withCorners, nullptr);
    } else {
        face->collect_adjacent_faces(&out, 0, withCorners, nullptr, nullptr);
    }
}

int in_any(AQV_FACE* f, AQV_Lin_List& a, AQV_Lin_List& b, AQV_Lin_List& c) {
    return a.find(f) || b.find(f) || c.find(f);
}

}  // namespace

// Gives 0 when the global data does not exist.
int current_extraction_pass() { return aqv_glob_ptr ? aqv_glob_ptr->m_phase : 0; }

int is_planar_face(AQV_FACE* face) {
    if (!face) return 0;
    // Kind 0 is a plane. Starting from another value keeps a face from passing as planar by
    // default.
    int kind = 5;
    int approx = 0;
    if (!aqvk::FaceSurfaceKindAndApprox(face->m_tag, kind, approx)) return 0;
    return kind == 0 ? 1 : 0;
}

// A missing face or a failed query gives a default vector; floor_faces_fit_pocket tests for zero
// length to skip such faces.
QVUnitVector planar_face_normal(AQV_FACE* face) {
    if (!face) return QVUnitVector();
    const MILResult<QVUnitVector> n = GetPlanarFaceNormal(MILFace(face->m_tag));
    return n.IsOk() ? n.GetValue() : QVUnitVector();
}

// The depression and protrusion switches count just while the volume type preference is on. With
// it on, type 0 needs the first switch, type 1 the second, and other values pass.
int volume_type_allowed(int volumeType) {
    if (!C::getFeatureVolumeTypePreference()) return 1;
    if (volumeType == 0) return C::getDepressionType() ? 1 : 0;
    if (volumeType == 1) return C::getProtrusionType() ? 1 : 0;
    return 1;
}

// The conditional applies to the whole "or" expression: the answer is 1 when the sub-type
// preference is off or the blind switch is on.
int blind_allowed() { return !C::getFeatureSubTypePreference() || C::getBlindType() ? 1 : 0; }
int double_blind_allowed() { return !C::getFeatureSubTypePreference() || C::getDoubleBlindType() ? 1 : 0; }

// The round-hole switch has a say when both the feature type and the hole preference are on;
// otherwise round holes are allowed.
int round_holes_allowed() {
    if (C::getFeatureTypePreference() && C::getHoleFeatureTypePreference()) return C::getHoleRoundFeatureType() ? 1 : 0;
    return 1;
}

int hole_pockets_allowed() {
    if (C::getFeatureTypePreference() && C::getHoleFeatureTypePreference()) return C::getHolePocketFeatureType() ? 1 : 0;
    return 1;
}

// Takes the neighbours, seen through blends, whose m_dfs0 is 1. The result is 1 even for a face
// that is null or not of type 1, so it does not tell whether walls were found.
int collect_wall_faces(AQV_FACE* face, AQV_Lin_List& walls) {
    if (!face || face->m_faceType != 1) return 1;
    AQV_Lin_List around;
    outer_neighbours(face, around, 1);
    for (int i = 0; i < around.num_entry(); ++i) {
        AQV_FACE* n = at(around, i);
        if (n && n->m_dfs0 == 1) walls.add(n);
    }
    return 1;
}

// Takes the neighbours that collect_wall_faces leaves, those with m_dfs0 0. For a face with m_clue
// 9 all neighbours count as sides, so the same face can be in both lists.
void collect_side_faces(AQV_FACE* face, AQV_Lin_List& sides) {
    if (!face || face->m_faceType != 1) return;
    AQV_Lin_List around;
    outer_neighbours(face, around, 1);
    for (int i = 0; i < around.num_entry(); ++i) {
        AQV_FACE* n = at(around, i);
        if (n && (n->m_dfs0 == 0 || face->m_clue == 9)) sides.push(n);
    }
}

// Looks one step beyond the walls and keeps the faces that do not touch the given face along its
// reference loop. A face touching it along another loop is still a cap. The result is the full
// length of caps, including entries from before the call.
int collect_cap_faces(AQV_Lin_List& walls, AQV_FACE* face, AQV_Lin_List& caps) {
    if (walls.num_entry() == 0 || !face || !face->m_loops) return 0;
    AQV_LOOP* reference = face->m_loops;
    // With several loops the one that borders the first wall is the reference, because the walls
    // stand round that loop.
    if (face->loop_count() > 1) {
        AQV_LOOP* bordering = face->loop_bordering(at(walls, 0));
        if (bordering) reference = bordering;
    }
    AQV_Lin_List own;
    if (C::getFilletedFeature()) outer_neighbours(face, own, 1);
    for (int w = 0; w < walls.num_entry(); ++w) {
        AQV_Lin_List around;
        outer_neighbours(at(walls, w), around, 1);
        for (int i = 0; i < around.num_entry(); ++i) {
            AQV_FACE* r = at(around, i);
            if (!r || r == face || walls.find(r)) continue;
            AQV_COEDGE* coedge = nullptr;
            AQV_LOOP* loop = nullptr;
            find_coedge_to(face, r, coedge, loop);
            int borders = coedge != nullptr;
            // With fillets there may be no direct edge although the two faces are neighbours
            // through a blend. Such a face counts as bordering the reference loop and is kept out
            // of the caps.
            if (!coedge && C::getFilletedFeature() && own.find(r)) {
                borders = 1;
                loop = reference;
            }
            if (!borders || loop != reference) caps.add(r);
        }
    }
    return caps.num_entry();
}

// Calls fn on each coedge of the loop from its first walk coedge along the walk once around; 0
// when the walk breaks.
template <class Fn>
int walk_loop(AQV_LOOP* loop, Fn fn) {
    AQV_COEDGE* first = loop ? loop->first_walk_coedge() : nullptr;
    if (!first) return 0;
    const int bound = loop->ring_size() + 1;
    AQV_COEDGE* c = first;
    for (int k = 0; k < bound; ++k) {
        // A false from fn ends the walk early but still gives 1, so the caller must keep its own
        // verdict, as caps_meet_walls_alike does with ok.
        if (!fn(c)) return 1;
        c = c->next_walk_coedge();
        if (!c) return 0;
        if (c == first) return 1;
    }
    return 1;
}

// Passes when the caps belong together and the edges between caps and walls all have one
// convexity. No caps gives 0; a single cap skips the pairing test.
int caps_meet_walls_alike(AQV_Lin_List& caps, AQV_Lin_List& walls) {
    const int n = caps.num_entry();
    if (n == 0) return 0;
    if (n >= 2) {
        // Each cap needs a partner that is adjacent through blends or lies on the same surface. If
        // cap 0 meets cap 1 while cap 2 stands alone, the marks are 1, 1, 0 and the test fails at
        // cap 2. Two separate pairs pass, so the caps need not form one group.
        std::vector<int> marked(n, 0);
        for (int i = 0; i < n; ++i) {
            AQV_FACE* a = at(caps, i);
            if (!a) continue;
            for (int j = i + 1; j < n && !marked[i]; ++j) {
                AQV_FACE* b = at(caps, j);
                if (!b) continue;
                if (faces_adjacent_through_blends(a, b) ||
                    AreFacesOnSameSurface(QVFace(a->m_tag), QVFace(b->m_tag))) {
                    marked[i] = marked[j] = 1;
                }
            }
            if (!marked[i]) return 0;
        }
    }
    // Stays -1 until the first edge between a cap and a wall sets the value that later edges of
    // all caps must match. If no such edge exists, nothing contradicts and the result is 1.
    int shared = -1;
    for (int i = 0; i < n; ++i) {
        AQV_FACE* cap = at(caps, i);
        if (!cap) continue;
        for (AQV_LOOP* loop = cap->m_loops; loop; loop = loop->m_next) {
            int ok = 1;
            const int walked = walk_loop(loop, [&](AQV_COEDGE* c) {
                AQV_FACE* across = c->adjacent_face_through_blends();
                if (!across || !walls.find(across)) return true;
                const int v = c->convexity_through_blends();
                if (shared < 0) shared = v;
                if (v != shared) ok = 0;
                return ok != 0;
            });
            if (!walked || !ok) return 0;
        }
    }
    return 1;
}

// Decides from the first two coedges of the ring. A ring of one coedge passes without a look at
// its neighbour, and so does a shared neighbour that is closed. For another neighbour, the owner
// must have no second face round its outer loop and the neighbour must not be planar.
int loop_has_single_partner(AQV_LOOP* loop) {
    AQV_COEDGE* c = loop ? loop->m_ring : nullptr;
    if (!c) return 0;
    AQV_COEDGE* n = c->m_next;
    if (n == c) return 1;
    if (!n) return 0;
    AQV_FACE* partner = c->raw_adjacent_face();
    if (!partner || partner != n->raw_adjacent_face()) return 0;
    if (partner->face_kind() == 2) return 1;
    AQV_FACE* owner = loop->m_face;
    if (!owner) return 0;
    AQV_Lin_List around;
    outer_neighbours(owner, around, 1);
    if (around.num_entry() > 1) return 0;
    int kind = 5;
    int approx = 0;
    return aqvk::FaceSurfaceKindAndApprox(partner->m_tag, kind, approx) && kind != 0 ? 1 : 0;
}

// Goes over the direct neighbours of x, since a blend lies between the faces it joins, and keeps
// the blends whose data names y in one of its two lists.
void blends_between(AQV_FACE* x, AQV_FACE* y, AQV_Lin_List& out) {
    if (!x || !y) return;
    AQV_Lin_List around;
    outer_neighbours(x, around, 0);
    for (int i = 0; i < around.num_entry(); ++i) {
        AQV_FACE* b = at(around, i);
        if (!b || !b->is_blend()) continue;
        // The blend data is fetched after the is_blend test, so it is asked of blends alone.
        AQV_CFL_DATA* data = b->blend_data();
        if (data->m_list1.find(y) || data->m_list2.find(y)) out.add(b);
    }
}

namespace {

// The blend faces among the neighbours with corners of the face that pass the test.
template <class Test>
void blends_around(AQV_FACE* face, AQV_Lin_List& out, Test test) {
    if (!face) return;
    AQV_Lin_List around;
    face->collect_adjacent_faces(&around, 0, 1, nullptr, nullptr);
    for (int i = 0; i < around.num_entry(); ++i) {
        AQV_FACE* b = at(around, i);
        if (b && b->is_blend() && test(b)) out.add(b);
    }
}

}  // namespace

// Shares out the blends: those between a side and a cap or between two sides go to sides, the
// others round the face and its walls go to walls. The first group must be complete before the
// second is gathered, because the test keeps its members out of the walls.
void add_blend_faces(AQV_FACE* face, AQV_Lin_List& walls, AQV_Lin_List& caps, AQV_Lin_List& sides) {
    AQV_Lin_List between;
    for (int c = 0; c < caps.num_entry(); ++c)
        for (int s = 0; s < sides.num_entry(); ++s) blends_between(at(sides, s), at(caps, c), between);
    // Starting j at i + 1 takes each pair of sides once and does not pair a side with itself.
    for (int i = 0; i < sides.num_entry(); ++i)
        for (int j = i + 1; j < sides.num_entry(); ++j) blends_between(at(sides, i), at(sides, j), between);
    AQV_Lin_List wallBlends;
    auto test = [&](AQV_FACE* b) { return b->m_dts6 == 0 && !between.find(b); };
    blends_around(face, wallBlends, test);
    // The finds go to a separate list, so walls does not grow while it is being walked.
    for (int w = 0; w < walls.num_entry(); ++w) blends_around(at(walls, w), wallBlends, test);
    walls.add(wallBlends);
    sides.add(between);
}

// Works like add_blend_faces with several key faces. Blends between sides and keys also go to
// sides, pairs of sides are not searched, and m_dts6 plays no part.
void add_blend_faces_from_keys(AQV_Lin_List& keys, AQV_Lin_List& caps, AQV_Lin_List& walls, AQV_Lin_List& sides) {
    AQV_Lin_List between;
    for (int s = 0; s < sides.num_entry(); ++s) {
        for (int k = 0; k < keys.num_entry(); ++k) blends_between(at(sides, s), at(keys, k), between);
        for (int c = 0; c < caps.num_entry(); ++c) blends_between(at(sides, s), at(caps, c), between);
    }
    AQV_Lin_List wallBlends;
    auto test = [&](AQV_FACE* b) { return !between.find(b); };
    for (int w = 0; w < walls.num_entry(); ++w) blends_around(at(walls, w), wallBlends, test);
    walls.add(wallBlends);
    sides.add(between);
}

// Gives 1 when each face round the given one is already a wall, side or cap. Neighbours are taken
// both directly and through blends, so a blend and the face behind it must both be accounted for.
// A face without neighbours passes.
int closed_contour_check(AQV_FACE* face, AQV_Lin_List& walls, AQV_Lin_List& sides, AQV_Lin_List& caps) {
    if (!face) return 0;
    AQV_Lin_List around;
    outer_neighbours(face, around, 1);
    outer_neighbours(face, around, 0);
    AQV_Lin_List corners;
    face->collect_adjacent_faces(&corners, 0, 1, nullptr, nullptr);
    for (int i = 0; i < corners.num_entry(); ++i) {
        AQV_FACE* b = at(corners, i);
        if (!b || b->is_blend() != 1 || around.find(b)) continue;
        // A blend that touches at a corner brings in the faces of its third list, which must then
        // be accounted for as well.
        around.add(b);
        around.add(b->blend_data()->m_list3);
    }
    // The face can come back through the lists of its blends. It has to be removed after the last
    // addition, or it would be tested as its own neighbour.
    around.remove(face);
    for (int i = 0; i < around.num_entry(); ++i) {
        AQV_FACE* f = at(around, i);
        if (f && !in_any(f, walls, sides, caps)) return 0;
    }
    return 1;
}

// Moves outwards from the caps ring by ring until a face with m_dfs0 other than 1 turns up, then
// asks whether that face holds the last ring in an inner loop. On 1 that face is the new single
// cap and the rings passed are walls. When 0 is returned, walls may already have been extended,
// while caps is unchanged.
int multi_chain_csf_check(AQV_Lin_List& walls, AQV_Lin_List& caps, int* innerLoopOut) {
    if (!C::getMultiChainCsfCheck()) return 0;
    // Taken before walls grows. With four walls each further ring must also have four faces; a
    // ring of three ends the search with 0.
    const int rings = walls.num_entry();
    AQV_Lin_List visited(walls);
    AQV_Lin_List current(caps);
    for (int guard = 0; guard < 10000; ++guard) {
        AQV_Lin_List next;
        AQV_FACE* candidate = nullptr;
        for (int i = 0; i < current.num_entry(); ++i) {
            AQV_Lin_List around;
            outer_neighbours(at(current, i), around, 0);
            for (int k = 0; k < around.num_entry(); ++k) {
                AQV_FACE* n = at(around, k);
                if (!n || visited.find(n) || current.find(n)) continue;
                if (n->m_dfs0 == 1) {
                    next.add(n);
                } else {
                    candidate = n;
                    break;
                }
            }
        }
        if (candidate) {
            for (int i = 0; i < current.num_entry(); ++i) {
                AQV_FACE* f = at(current, i);
                walls.push(f);
                if (innerLoopOut && f && f->m_dts3 > 0) *innerLoopOut = 1;
            }
            for (int i = 0; i < current.num_entry(); ++i) {
                // The first face of the ring that has an edge with the candidate decides: an inner
                // loop there gives 1, an outer loop 0.
                AQV_COEDGE* coedge = nullptr;
                AQV_LOOP* loop = nullptr;
                find_coedge_to(candidate, at(current, i), coedge, loop);
                if (!coedge) continue;
                if (loop && !loop->m_outer) {
                    caps.clear();
                    caps.push(candidate);
                    return 1;
                }
                return 0;
            }
            return 0;
        }
        if (next.num_entry() != rings) return 0;
        walls.push(current);
        visited.add(current);
        current = next;
    }
    return 0;
}

// Looks for a planar wall of the same m_clue with at least the m_dts1 of the face and a strictly
// lower m_dts4. For a face with values 4 and 2, a wall with 4 and 1 is taken and then replaced by
// one with 5 and 0; a later wall with 6 and 1 does not replace that, because its m_dts4 is not
// lower.
int find_better_slot_face(AQV_FACE* face, AQV_Lin_List& walls, AQV_FACE*& better) {
    better = nullptr;
    if (!face) return 0;
    for (int i = 0; i < walls.num_entry(); ++i) {
        AQV_FACE* w = at(walls, i);
        if (!w || !w->m_tag) continue;
        int kind = 5;
        int approx = 0;
        if (!aqvk::FaceSurfaceKindAndApprox(w->m_tag, kind, approx) || kind != 0) continue;
        if (w->m_clue != face->m_clue || w->m_dts1 < face->m_dts1 || w->m_dts4 >= face->m_dts4) continue;
        if (!better || (w->m_dts1 >= better->m_dts1 && w->m_dts4 < better->m_dts4)) better = w;
    }
    return better ? 1 : 0;
}

int find_larger_slot_face(AQV_FACE* face, AQV_Lin_List& walls, AQV_FACE*& larger) {
    larger = nullptr;
    if (!face || !face->m_tag) return 0;
    double largest = QVFace(face->m_tag).GetArea();
    for (int i = 0; i < walls.num_entry(); ++i) {
        AQV_FACE* w = at(walls, i);
        if (!w || !w->m_tag || w->m_clue != face->m_clue || w->m_dts1 != face->m_dts1 || w->m_dts4 != face->m_dts4)
            continue;
        int kind = 5;
        int approx = 0;
        if (!aqvk::FaceSurfaceKindAndApprox(w->m_tag, kind, approx) || kind != 0) continue;
        const double area = QVFace(w->m_tag).GetArea();
        // The margin of a thousandth keeps nearly equal areas from changing the choice. Against
        // 100 a wall of 100.05 is passed over and one of 100.2 is taken; the next must then exceed
        // 100.3002.
        if (area <= largest * (1.0 + 1e-3)) continue;
        largest = area;
        larger = w;
    }
    return larger ? 1 : 0;
}

// Moves to endWalls the walls that touch a face meeting the given face just at a vertex, unless
// the wall is planar with right angles at its edge to the face. If there are no such corner faces,
// both lists stay as they are.
void split_end_walls(AQV_FACE* face, AQV_Lin_List& walls, AQV_Lin_List& endWalls) {
    if (!face || face->m_faceType != 1) return;
    AQV_Lin_List corners;
    if (face->vertex_only_neighbours(&corners) <= 0) return;
    const double right = 1.5707963267949;
    for (int i = 0; i < walls.num_entry();) {
        AQV_FACE* w = at(walls, i);
        int touches = 0;
        for (int k = 0; k < corners.num_entry() && !touches; ++k) touches = faces_adjacent(w, at(corners, k));
        if (!touches) {
            ++i;
            continue;
        }
        int square = 0;
        if (is_planar_face(w)) {
            AQV_COEDGE* coedge = nullptr;
            AQV_LOOP* loop = nullptr;
            find_coedge_to_through_blends(w, face, coedge, loop);
            // The two angles belong to the coedge towards the face and to the one before it, thus
            // to both ends of that edge. A missing coedge gives 0, which is not a right angle, so
            // the wall is moved.
            const double a1 = coedge ? coedge->corner_angle() : 0.0;
            const double a2 = coedge && coedge->m_previous ? coedge->m_previous->corner_angle() : 0.0;
            square = std::fabs(a1 - right) <= QV_RESABS && std::fabs(a2 - right) <= QV_RESABS;
        }
        if (square) {
            ++i;
        } else {
            endWalls.add(w);
            // The index stays, as the next wall moves into the freed place.
            walls.remove(i);
        }
    }
}

namespace {

// Planar floors with parallel normals, and walls that stand along that normal: planes at right
// angles or tapered, cylinders and cones about an axis along it.
int floor_faces_fit_pocket(AQV_Lin_List& floors, AQV_Lin_List& walls, QVUnitVector& normal) {
    if (floors.num_entry() == 0 || walls.num_entry() == 0) return 0;
    normal = QVUnitVector();
    for (int i = 0; i < floors.num_entry(); ++i) {
        AQV_FACE* f = at(floors, i);
        if (!is_planar_face(f)) return 0;
        const QVUnitVector n = planar_face_normal(f);
        // A floor without a usable normal is skipped; the first usable one sets the direction for
        // the rest. If none has one, the check after the loop gives 0.
        if (n.len() == 0.0) continue;
        if (normal.len() == 0.0) {
            normal = n;
        } else if (!parallel(normal, n)) {
            return 0;
        }
    }
    if (normal.len() == 0.0) return 0;
    for (int i = 0; i < walls.num_entry(); ++i) {
        AQV_FACE* w = at(walls, i);
        if (!w) return 0;
        int kind = 5;
        int approx = 0;
        QVPosition point;
        QVUnitVector axis;
        double first = 0.0;
        double second = 0.0;
        if (!GetFaceSurfaceData(QVFace(w->m_tag), kind, approx, point, axis, first, second)) return 0;
        if (kind == 0) {
            // A wall plane is refused when its normal runs along the floor normal, since it would
            // then lie like a floor. Any other angle is accepted here, and walls_tapered tells the
            // upright from the slanted.
            if (parallel(axis, normal)) return 0;
        } else if (kind == 1) {
            if (!parallel(axis, normal)) return 0;
        } else {
            return 0;
        }
    }
    return 1;
}

// One planar wall whose normal is not at right angles to the direction is enough for 1. Walls that
// are not planar are skipped, so a cone does not count as tapered here.
int walls_tapered(AQV_Lin_List& walls, const QVUnitVector& direction) {
    for (int i = 0; i < walls.num_entry(); ++i) {
        AQV_FACE* w = at(walls, i);
        if (!is_planar_face(w)) continue;
        if (!perpendicular(planar_face_normal(w), direction)) return 1;
    }
    return 0;
}

}  // namespace

// Tries each planar candidate of type 1 as a floor: its neighbours among the candidates act as
// walls, and candidates one step further act as more floors. Those that fit a pocket are kept, and
// those with tapered walls take precedence over the rest. The given face wins if it is in the
// chosen pool.
int choose_bottom_face(AQV_FACE* face, AQV_Lin_List& candidates, AQV_FACE*& bottom) {
    bottom = nullptr;
    AQV_Lin_List tapered;
    AQV_Lin_List fitting;
    for (int i = 0; i < candidates.num_entry(); ++i) {
        AQV_FACE* p = at(candidates, i);
        if (!p || p->m_surfaceKind != 0 || p->m_faceType != 1) continue;
        AQV_Lin_List around;
        outer_neighbours(p, around, 1);
        p->collect_partner_faces(&around, 1, 0, nullptr);
        AQV_Lin_List walls;
        for (int k = 0; k < around.num_entry(); ++k)
            if (candidates.find(around[k])) walls.add(around[k]);
        AQV_Lin_List floors;
        for (int k = 0; k < around.num_entry(); ++k) {
            AQV_Lin_List further;
            if (AQV_FACE* n = at(around, k)) n->collect_partner_faces(&further, 1, 0, nullptr);
            for (int m = 0; m < further.num_entry(); ++m) {
                void* f = further[m];
                if (candidates.find(f) && !walls.find(f)) floors.add(f);
            }
        }
        // The candidate is a floor as well, so its own normal must agree with the others.
        floors.add(p);
        QVUnitVector normal;
        if (!floor_faces_fit_pocket(floors, walls, normal)) continue;
        fitting.push(p);
        if (walls_tapered(walls, normal)) tapered.push(p);
    }
    AQV_Lin_List& pool = tapered.num_entry() ? tapered : fitting;
    if (pool.num_entry() == 0) return 0;
    if (pool.find(face)) {
        bottom = face;
        return 1;
    }
    for (int i = 0; i < pool.num_entry(); ++i) {
        AQV_FACE* p = at(pool, i);
        if (p->m_faceType != 1 || p->m_dts3 != 0) continue;
        // Prefers an equal or higher m_dts1 together with a lower m_dts4, the same order as in
        // find_better_slot_face.
        if (!bottom || (p->m_dts1 >= bottom->m_dts1 && p->m_dts4 < bottom->m_dts4)) bottom = p;
    }
    return bottom ? 1 : 0;
}

namespace {

// Gives the convexity shared by the edges from face to the listed faces; faces without such an
// edge are skipped. The 2 means no edge or mixed values. For edges of 1, 1, 0 the result is 2 with
// all set, and 1 without it, because the first edge found then decides.
int common_partner(AQV_FACE* face, AQV_Lin_List& faces, int all, int resolved) {
    int value = -1;
    for (int i = 0; i < faces.num_entry(); ++i) {
        AQV_COEDGE* coedge = nullptr;
        AQV_LOOP* loop = nullptr;
        if (resolved) {
            find_coedge_to_through_blends(face, at(faces, i), coedge, loop);
        } else {
            find_coedge_to(face, at(faces, i), coedge, loop);
        }
        if (!coedge) continue;
        const int v = resolved ? coedge->convexity_through_blends() : coedge->convexity();
        if (!all) return v;
        if (value < 0) value = v;
        if (v != value) return 2;
    }
    return value < 0 ? 2 : value;
}

}  // namespace

int common_partner_convexity(AQV_FACE* face, AQV_Lin_List& faces, int all) {
    return face ? common_partner(face, faces, all, 0) : 2;
}

int common_partner_convexity_resolved(AQV_FACE* face, AQV_Lin_List& faces, int all) {
    return face ? common_partner(face, faces, all, 1) : 2;
}

namespace {

// 1 when the coedge meets its ring neighbours (where their convexity differs, or always) at
// vertices where the tangents turn.
int turns_at_its_vertices(AQV_COEDGE* c, int every) {
    const int a = c->convexity();
    AQV_COEDGE* next = c->m_next;
    AQV_COEDGE* previous = c->m_previous;
    if (!next || !previous) return 0;
    // Equal tangents at the common vertex mean that the edge runs on smoothly, which fails the
    // test. A coedge that is its own neighbour, in a ring of one, has nothing to compare with and
    // passes.
    if (next != c && (every || next->convexity() != a)) {
        const QVUnitVector t1 = MILCoEdge(c->m_tag).GetEndTangent().GetValue();
        const QVUnitVector t2 = MILCoEdge(next->m_tag).GetStartTangent().GetValue();
        if (t1 == t2) return 0;
    }
    if (previous != c && (every || previous->convexity() != a)) {
        const QVUnitVector t1 = MILCoEdge(c->m_tag).GetStartTangent().GetValue();
        const QVUnitVector t2 = MILCoEdge(previous->m_tag).GetEndTangent().GetValue();
        if (t1 == t2) return 0;
    }
    return 1;
}

QVPosition project_on_axis(const QVPosition& p, const QVPosition& origin, const QVUnitVector& axis) {
    const QVVector d = p - origin;
    // The axis has length 1, so the dot product is already the distance along it. With the origin
    // at zero and axis (0, 0, 1), the point (3, 4, 5) lands on (0, 0, 5).
    const double t = d.x() * axis.x() + d.y() * axis.y() + d.z() * axis.z();
    return origin + QVVector(axis.x() * t, axis.y() * t, axis.z() * t);
}

// Gives the tag of the edge under a coedge, so coedges on the two sides of one edge compare as
// equal; 0 stays 0.
int edge_of(int coedge) { return coedge ? MILCoEdge(coedge).GetEdge().GetTag() : 0; }

}  // namespace

// Tests the edge in the loops on both its sides, because the neighbouring edges differ from one
// side to the other. A coedge without a partner is judged by its own loop.
int no_smooth_convexity_change(AQV_COEDGE* coedge, int everyNeighbour) {
    if (!coedge) return 0;
    if (!turns_at_its_vertices(coedge, everyNeighbour)) return 0;
    if (coedge->m_partner && !turns_at_its_vertices(coedge->m_partner, everyNeighbour)) return 0;
    return 1;
}

// Projects the midpoints of a, b and the other edges of the face of a onto the axis of that face,
// and gives 1 when one of them falls between the first two. With a at 0 and b at 10, an edge at 4
// gives vectors of -4 and 6, which point apart, so it lies between; at 12 they are -12 and -2,
// which agree. A face without surface data or axis gives 0.
int edge_between_along_axis(AQV_COEDGE* a, AQV_COEDGE* b, int skipKind, int checkOuter, int useFaceCentre) {
    AQV_FACE* face = a ? a->own_face() : nullptr;
    if (!face) return 0;
    const QVFace kface(face->m_tag);
    int kind = 5;
    int approx = 0;
    QVPosition origin;
    QVUnitVector axis;
    double first = 0.0;
    double second = 0.0;
    if (!GetFaceSurfaceData(kface, kind, approx, origin, axis, first, second) || axis.len() == 0.0) return 0;
    const QVPosition pa = project_on_axis(MILCoEdge(a->m_tag).GetMidPos().GetValue(), origin, axis);
    QVPosition bPoint;
    if (useFaceCentre) {
        if (!GetFaceMassCentre(kface, bPoint, 1e-3)) bPoint = QVPosition();
    } else if (b) {
        bPoint = MILCoEdge(b->m_tag).GetMidPos().GetValue();
    }
    const QVPosition pb = project_on_axis(bPoint, origin, axis);
    QVTagList outer;
    QVTagList inner;
    GetFaceLoopEdges(kface, &outer, &inner);
    for (int i = 0; i < inner.num_entry(); ++i) {
        const int k = QVCoEdge(inner[i]).GetConvexity();
        // The set-ups pass their volume type as skipKind: 1 passes over inner edges of convexity 1
        // or 3, and 0 those of 0 or 2.
        if (skipKind == 1 && (k == 1 || k == 3)) continue;
        if (skipKind == 0 && (k == 0 || k == 2)) continue;
        const QVPosition h = project_on_axis(MILCoEdge(inner[i]).GetMidPos().GetValue(), origin, axis);
        // For inner edges anything but the same direction counts as between. The outer test below
        // is narrower and reacts to opposite directions alone.
        if (parallel(pa - h, pb - h) != 1) return 1;
    }
    if (checkOuter == 1 && outer.num_entry() > 2) {
        const int ea = edge_of(a->m_tag);
        const int eb = b ? edge_of(b->m_tag) : 0;
        for (int i = 0; i < outer.num_entry(); ++i) {
            const int e = edge_of(outer[i]);
            // The edges that mark the two ends belong to the outer loops themselves and must not
            // count as lying between. They are compared by edge because b may be a coedge of
            // another face.
            if (e == ea || e == eb) continue;
            const QVPosition h = project_on_axis(MILCoEdge(outer[i]).GetMidPos().GetValue(), origin, axis);
            if (parallel(pa - h, pb - h) == -1) return 1;
        }
    }
    return 0;
}

// A missing face gives 2, the value that the common_partner functions use for no common edge.
int conv(AQV_FACE* x, AQV_FACE* y) { return x && y ? convexity_between_through_blends(x, y) : 2; }

AQV_COEDGE* coedge_between(AQV_FACE* a, AQV_FACE* b, AQV_LOOP** loopOut) {
    AQV_COEDGE* coedge = nullptr;
    AQV_LOOP* loop = nullptr;
    if (a && b) find_coedge_to_through_blends(a, b, coedge, loop);
    // Written even when no edge is found or a face is null, so the caller then gets a null loop
    // and not an old value.
    if (loopOut) *loopOut = loop;
    return coedge;
}

AQV_Lin_List single(AQV_FACE* face) {
    AQV_Lin_List list;
    list.push(face);
    return list;
}

int on_same_surface(AQV_FACE* a, AQV_FACE* b) {
    if (!a || !b) return 0;
    const QVFace fa(a->m_tag), fb(b->m_tag);
    // Either test is enough; the second is asked when the first says no.
    return AreFacesOnSameSurface(fa, fb) || AreFacesOnSameSurfaceEx(fa, fb) ? 1 : 0;
}
