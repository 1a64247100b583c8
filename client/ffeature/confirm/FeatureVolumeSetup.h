// The feature-volume set-ups of the clue chain: each takes a clue face (or one loop of it), sorts
// the faces around it into the four lists of a feature-volume update record (key faces: the clue
// face; cap faces: the far end; wall faces: removed with the volume; side faces: bound the volume
// and stay), fills the eight-int volume descriptor and creates the record, or returns 0 and leaves
// the record pointer as it was. The caller sets the pointer to null before the call and owns the
// record afterwards.
#pragma once

class AQV_BODY;
class AQV_FACE;
class AQV_LOOP;
class WQCAffUpdate;

// Blind pockets, slots and corner slots under a clue face.
int setup_blind_volume(AQV_FACE* face, WQCAffUpdate*& record);
int setup_slot_volume(AQV_FACE* face, WQCAffUpdate*& record);
int setup_corner_slot_volume(AQV_FACE* face, WQCAffUpdate*& record, int tryOtherFaces);

// Chains of closed faces: from a face whose first loop is bounded by one neighbour, or from an
// inner loop of a face; virt 1 makes a virtual hole (volume kind 5).
int setup_periodic_hole_volume(AQV_FACE* face, WQCAffUpdate*& record, int virt);
int setup_periodic_hole_from_loop(AQV_LOOP* loop, WQCAffUpdate*& record, int virt);

// Through holes (and their virtual form) and generic blind holes from one inner loop.
int setup_through_hole_volume(AQV_LOOP* loop, WQCAffUpdate*& record, int virt);
int setup_vth_volume(AQV_LOOP* loop, WQCAffUpdate*& record);
int setup_gbh_volume(AQV_LOOP* loop, WQCAffUpdate*& record);
// Faces of a special neighbourhood; the body is not used.
int setup_depression_corner_slot_volume(AQV_FACE* face, AQV_BODY* body, WQCAffUpdate*& record);
int setup_open_blind_slot_volume(AQV_FACE* face, AQV_BODY* body, WQCAffUpdate*& record);
int setup_v_groove_volume(AQV_FACE* face, AQV_BODY* body, WQCAffUpdate*& record);

// Virtual blind holes and virtual slots, with bottoms found by a plane search. With retryAllowed
// 1, retryOut is set to 1 when the set-up moved on to a larger neighbouring face.
int setup_vbh_volume(AQV_FACE* face, WQCAffUpdate*& record, int retryAllowed, int* retryOut);
int setup_virtual_cslot_volume(AQV_FACE* face, WQCAffUpdate*& record);

// Through slots along the open runs of a face's loops: plain, virtual and generic.
int setup_through_slot_volume(AQV_FACE* face, WQCAffUpdate*& record);
int setup_virtual_through_slot_volume(AQV_FACE* face, WQCAffUpdate*& record);
int setup_generic_through_volume(AQV_FACE* face, WQCAffUpdate*& record);
