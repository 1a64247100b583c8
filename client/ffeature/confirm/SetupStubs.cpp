#include "ffeature/confirm/FeatureVolumeSetup.h"
#include "ffeature/confirm/SetupHelpers.h"
#include "ffeature/confirm/VolumeRecord.h"
#include "ffeature/topology/AqvFace.h"
#include "geometry/QVVector.h"

int setup_vbh_volume(AQV_FACE*, WQCAffUpdate*&, int, int*) { return 0; }
int setup_virtual_cslot_volume(AQV_FACE*, WQCAffUpdate*&) { return 0; }
int setup_generic_through_volume(AQV_FACE*, WQCAffUpdate*&) { return 0; }


