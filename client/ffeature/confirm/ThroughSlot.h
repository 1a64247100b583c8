// The through-slot walk: a face's loops cut into runs of one convexity, pairs of coedges proposed
// along each run that holds an opening, and the through-slot volume built from a pair.
#pragma once

#include "containers/AQVLinList.h"

class AQV_COEDGE;
class AQV_FACE;
class WQCAffUpdate;

// A candidate builder: called on a pair of coedges of one run; it signals success only by setting
// the record.
struct ThroughCandidateBuilder {
    int (*build)(AQV_COEDGE* first, AQV_COEDGE* last, int runNotConvex, WQCAffUpdate*& record, int virt);
    int virt;
};

int split_runs_and_walk(AQV_FACE* face, WQCAffUpdate*& record, const ThroughCandidateBuilder& builder);
int walk_through_run(AQV_COEDGE* first, AQV_COEDGE* last, WQCAffUpdate*& record, const ThroughCandidateBuilder& builder);
int build_through_slot_volume(AQV_COEDGE* first, AQV_COEDGE* last, int runNotConvex, WQCAffUpdate*& record, int virt);
int find_through_slot_ends(AQV_COEDGE* first, AQV_COEDGE* last, AQV_COEDGE*& firstOut, AQV_COEDGE*& lastOut,
                           AQV_Lin_List& walls, AQV_Lin_List& sides, AQV_Lin_List& caps);

int classify_corner_slot_sense(int cs, int cbw, int caw, int cak, int cac, int ca2w, int ca2k, int ca2c);
int collect_run_walls(AQV_COEDGE* first, AQV_COEDGE* last, AQV_Lin_List& walls);
// The convexity of the neighbouring face's edge that meets the coedge's edge at the vertex on the
// side of towards; 2 when there is none.
int side_convexity(AQV_COEDGE* coedge, AQV_COEDGE* towards);
AQV_COEDGE* search_turn_backward(AQV_COEDGE* coedge, AQV_COEDGE* stop, int value);
AQV_COEDGE* search_turn_forward(AQV_COEDGE* coedge, AQV_COEDGE* stop, int value);
void add_through_slot_blend_faces(AQV_Lin_List& keys, AQV_Lin_List& caps, AQV_Lin_List& walls, AQV_Lin_List& sides);
// 1 when the two side faces stand within 10 degrees of perpendicular to each other.
int side_faces_perpendicular(AQV_FACE* a, AQV_FACE* a2, AQV_FACE* w1, AQV_FACE* w2);
// 1 when no vertex of q's first loop lies above p's plane.
int face_below_plane(AQV_FACE* p, AQV_FACE* q);
