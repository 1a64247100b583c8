// The face-set helpers shared by the feature-volume set-ups: wall, side and cap collection around
// a clue face, the pairing and convexity tests of caps, blend faces, contour and ring checks, the
// choice of a better slot or bottom face, and the axis check of round holes. Convexities are 1
// convex, 0 not convex, 2 undetermined or not adjacent.
#pragma once

#include "containers/AQVLinList.h"

class AQV_COEDGE;
class AQV_FACE;
class AQV_LOOP;

// Plane surface kind (surface kinds of failed queries count as not planar).
int is_planar_face(AQV_FACE* face);
// The face's plane normal (zero for a face that is not planar).
class QVUnitVector;
QVUnitVector planar_face_normal(AQV_FACE* face);

int collect_wall_faces(AQV_FACE* face, AQV_Lin_List& walls);
void collect_side_faces(AQV_FACE* face, AQV_Lin_List& sides);
int collect_cap_faces(AQV_Lin_List& walls, AQV_FACE* face, AQV_Lin_List& caps);
int caps_meet_walls_alike(AQV_Lin_List& caps, AQV_Lin_List& walls);
int loop_has_single_partner(AQV_LOOP* loop);
void add_blend_faces(AQV_FACE* face, AQV_Lin_List& walls, AQV_Lin_List& caps, AQV_Lin_List& sides);
void add_blend_faces_from_keys(AQV_Lin_List& keys, AQV_Lin_List& caps, AQV_Lin_List& walls, AQV_Lin_List& sides);
int closed_contour_check(AQV_FACE* face, AQV_Lin_List& walls, AQV_Lin_List& sides, AQV_Lin_List& caps);
int multi_chain_csf_check(AQV_Lin_List& walls, AQV_Lin_List& caps, int* innerLoopOut = nullptr);
int find_better_slot_face(AQV_FACE* face, AQV_Lin_List& walls, AQV_FACE*& better);
// The planar wall that is a slot bottom as the face is, alike in edges and changes of convexity,
// and larger than it by more than a thousandth (the largest such wall): of a slot open at its top
// and at one end, the end wall and the floor are bottoms alike, and the floor, which runs the
// slot's length, is the one the slot is cut from. 1 with the wall, else 0.
int find_larger_slot_face(AQV_FACE* face, AQV_Lin_List& walls, AQV_FACE*& larger);
void split_end_walls(AQV_FACE* face, AQV_Lin_List& walls, AQV_Lin_List& endWalls);
int choose_bottom_face(AQV_FACE* face, AQV_Lin_List& candidates, AQV_FACE*& bottom);
int common_partner_convexity(AQV_FACE* face, AQV_Lin_List& faces, int all);
int common_partner_convexity_resolved(AQV_FACE* face, AQV_Lin_List& faces, int all);
int no_smooth_convexity_change(AQV_COEDGE* coedge, int everyNeighbour);
int edge_between_along_axis(AQV_COEDGE* a, AQV_COEDGE* b, int skipKind, int checkOuter, int useFaceCentre);

// The convexity between two faces through blends (2 for a null face).
int conv(AQV_FACE* x, AQV_FACE* y);
// The first coedge of a bordering b (through blends), with its loop when asked for.
AQV_COEDGE* coedge_between(AQV_FACE* a, AQV_FACE* b, AQV_LOOP** loopOut = nullptr);
// A list of the one face.
AQV_Lin_List single(AQV_FACE* face);
// The two faces lie on one surface (also extrusions and surfaces of revolution).
int on_same_surface(AQV_FACE* a, AQV_FACE* b);

// The blend faces among x's neighbours (outer loop) whose blend data names y on one side, added to out.
void blends_between(AQV_FACE* x, AQV_FACE* y, AQV_Lin_List& out);

// The preference gates.
int volume_type_allowed(int volumeType);
int blind_allowed();
int double_blind_allowed();
int round_holes_allowed();
int hole_pockets_allowed();

// The extraction pass of the running extraction (0 outside a run).
int current_extraction_pass();
// The i-th face of a list (null outside it).
inline AQV_FACE* list_face(AQV_Lin_List& list, int i) {
    return i >= 0 && i < list.num_entry() ? static_cast<AQV_FACE*>(list[i]) : nullptr;
}
