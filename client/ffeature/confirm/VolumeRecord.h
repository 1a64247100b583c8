// The feature-volume update record as the set-ups and clues make and hand it on: creation from the
// four face lists and the eight-int descriptor, the update mode, and the extraction step that
// consumes it.
#pragma once

#include "containers/AQVLinList.h"
#include "ffeature/control/extract/FeatureExtraction.h"

class AQV_AFF;
class AQV_BODY;
class AQV_FACE;
class WQCAffUpdate;

// The descriptor's eight ints: volume kind, blind subtype, volume type, closed-wall flag, caps
// cleared, chained walls, periodic hole, and a reserved 0.
struct VolumeDescriptor {
    int v[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};
VolumeDescriptor make_volume_descriptor(int kind, int subtype, int volumeType, int closedWall, int fifth = 0);

// A new record over copies of the lists.
WQCAffUpdate* create_volume_record(const AQV_Lin_List& keys, const AQV_Lin_List& caps, const AQV_Lin_List& walls,
                                   const AQV_Lin_List& sides, const VolumeDescriptor& descriptor, int refresh);
void set_record_mode(WQCAffUpdate* record, int mode);
// Frees and nulls a record that is still set.
void discard_record(WQCAffUpdate*& record);
// The record's principal cap face (the far end of the volume), or null.
AQV_FACE* record_far_end_face(WQCAffUpdate* record);

// A result with any of these bits ends a face's way through the chain.
constexpr int kExtractFinal = EXTR_DONE | EXTR_UPDATE_FAILED | EXTR_STOPPED;

// Runs the extraction step on the record (which it consumes) and frees a record still set after it.
int extract_record(AQV_FACE* face, AQV_BODY* body, WQCAffUpdate*& record, AQV_AFF** volumeOut);
