/*
 * Builds an update record from four face lists and a descriptor, lets callers set its mode or ask
 * for its far end face, then runs the extraction and frees what is left. The caller owns the
 * record from creation until extract_record or discard_record, which both take the pointer by
 * reference and leave it null.
 */
#include "ffeature/confirm/VolumeRecord.h"

#include "ffeature/control/extract/FeatureExtraction.h"
#include "ffeature/update/WQCAffUpdate.h"

VolumeDescriptor make_volume_descriptor(int kind, int subtype, int volumeType, int closedWall, int fifth) {
    VolumeDescriptor d;
    d.v[0] = kind;
    d.v[1] = subtype;
    d.v[2] = volumeType;
    d.v[3] = closedWall;
    d.v[4] = fifth;
    // Slots 5 to 7 keep the struct's zeros; a caller that needs another value there writes it into
    // the returned descriptor.
    return d;
}

WQCAffUpdate* create_volume_record(const AQV_Lin_List& keys, const AQV_Lin_List& caps, const AQV_Lin_List& walls,
                                   const AQV_Lin_List& sides, const VolumeDescriptor& descriptor, int refresh) {
    SolidTypeRecord type;
    type.kind = descriptor.v[0];
    type.category = descriptor.v[1];
    type.sense = descriptor.v[2];
    type.wall_loops = descriptor.v[3];
    type.wall_rings = descriptor.v[4];
    type.chain_value = descriptor.v[5];
    type.partial_interaction = descriptor.v[6];
    type.solid_method = descriptor.v[7];
    // The record copies the lists: keys start the volume, caps end it, walls go with it and the
    // side faces bound it.
    AQV_Lin_List start(keys), end(caps), side(walls), extra(sides);
    return new WQCAffUpdate(start, end, side, extra, type, refresh);
}

void set_record_mode(WQCAffUpdate* record, int mode) {
    if (record) record->mode = mode;
}

void discard_record(WQCAffUpdate*& record) {
    delete record;
    record = nullptr;
}

AQV_FACE* record_far_end_face(WQCAffUpdate* record) { return record ? record->pick_far_end_face() : nullptr; }

int extract_record(AQV_FACE* face, AQV_BODY* body, WQCAffUpdate*& record, AQV_AFF** volumeOut) {
    const int result = extract_feature_volume(face, body, &record, volumeOut);
    // The step may already have nulled the pointer through its address; deleting null does
    // nothing, so both outcomes end the same way.
    discard_record(record);
    return result;
}
