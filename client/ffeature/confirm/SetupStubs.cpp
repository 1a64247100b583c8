/*
 * Answers each feature-volume set-up with 0 and leaves the record reference as it came, so a
 * caller that tests the result or the record sees no volume from these calls. The set-up for a
 * loop with two arguments forwards to the through-hole one with 1 as its last argument and returns
 * that answer.
 */
#include "ffeature/confirm/FeatureVolumeSetup.h"
#include "ffeature/confirm/SetupHelpers.h"
#include "ffeature/confirm/VolumeRecord.h"
#include "ffeature/topology/AqvFace.h"
#include "geometry/QVVector.h"

int setup_blind_volume(AQV_FACE*, WQCAffUpdate*&) { return 0; }
int setup_slot_volume(AQV_FACE*, WQCAffUpdate*&) { return 0; }
int setup_corner_slot_volume(AQV_FACE*, WQCAffUpdate*&, int) { return 0; }
int setup_periodic_hole_volume(AQV_FACE*, WQCAffUpdate*&, int) { return 0; }
int setup_periodic_hole_from_loop(AQV_LOOP*, WQCAffUpdate*&, int) { return 0; }
int setup_through_hole_volume(AQV_LOOP*, WQCAffUpdate*&, int) { return 0; }
int setup_vth_volume(AQV_LOOP* loop, WQCAffUpdate*& record) { return setup_through_hole_volume(loop, record, 1); }
int setup_gbh_volume(AQV_LOOP*, WQCAffUpdate*&) { return 0; }
int setup_depression_corner_slot_volume(AQV_FACE*, AQV_BODY*, WQCAffUpdate*&) { return 0; }
int setup_open_blind_slot_volume(AQV_FACE*, AQV_BODY*, WQCAffUpdate*&) { return 0; }
int setup_v_groove_volume(AQV_FACE*, AQV_BODY*, WQCAffUpdate*&) { return 0; }
int setup_vbh_volume(AQV_FACE*, WQCAffUpdate*&, int, int*) { return 0; }
int setup_virtual_cslot_volume(AQV_FACE*, WQCAffUpdate*&) { return 0; }
int setup_through_slot_volume(AQV_FACE*, WQCAffUpdate*&) { return 0; }
int setup_virtual_through_slot_volume(AQV_FACE*, WQCAffUpdate*&) { return 0; }
int setup_generic_through_volume(AQV_FACE*, WQCAffUpdate*&) { return 0; }

// Only the incoming record decides: one that is already set gives 0, a null one gives
// kExtractNoUpdate. Neither the faces nor the output pointer are read or written.
int extract_record(AQV_FACE*, AQV_BODY*, WQCAffUpdate*& record, AQV_AFF**) {
    return record ? 0 : kExtractNoUpdate;
}

