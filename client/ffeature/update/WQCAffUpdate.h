// The feature-volume update record of one candidate atomic form feature. A feature clue that has
// found a feature on the recognition body fills one with the feature's face sets and the
// solid-description type record; the extraction control then asks it, in this order, to
//  1. classify the faces into those that vanish with the volume and those that bound it, write
//     their face types and pick the start and end faces (classify_faces);
//  2. build the AQV_AFF from which the feature solid is made (create_aff);
//  3. apply the feature solid to the body: a depression is united with it, a protrusion
//     subtracted, and bring the recognition faces in line with the changed kernel body
//     (update_body);
//  4. re-classify the faces around the change and queue them as new seeds (refresh_after_update).
// The record lives for one extraction step and owns its lists and maps, not the faces.
//
// Face types written: 0 side face (vanishes), 1 start face that vanishes, 3 further bounding
// face, 4 start face that bounds (category 2), 5 end face that bounds, 6 chosen start face, 7
// chosen end face. Types 9, 10 and 11 set by the clue are kept where the steps say so.
//
// Update modes: 0 and 1 the basic description (the face-deletion fallback allowed; 0 may
// resynchronise in place), 2 marked ends, 3 marked ends with chained side faces, 4 marked ends with
// paired extra faces; 5 means not chosen yet.
#pragma once

#include "containers/AQVLinList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class AQV_AFF;
class AQV_AFF_FACE;
class AQV_BODY;
class AQV_FACE;
class feature_clue;

// The solid-description type record a clue fills for the feature-solid creation, in this order:
// kind (1 to 8), category (0, 1 or 2), sense (0 depression: united with the body; 1 protrusion:
// subtracted; else neither), the wall-loop and wall-ring switches, the chain value, the
// partial-interaction flag and the solid-method slot.
struct SolidTypeRecord {
    int kind = 1;
    int category = 0;
    int sense = 0;
    int wall_loops = 0;
    int wall_rings = 0;
    int chain_value = 0;
    int partial_interaction = 0;
    int solid_method = 0;
};

// The order in which the update sorts the faces it re-queues: the clue chain's face order. The
// clue module registers it; without one the lists keep their order.
typedef void (*AffFaceListSorter)(AQV_Lin_List& faces, feature_clue* chain);
void SetAffFaceListSorter(AffFaceListSorter sorter);
AffFaceListSorter GetAffFaceListSorter();

// 1 when the clue or one before it in the chain (through the fallback links) accepts the face; 0
// for a null clue or face.
int aff_chain_accepts(feature_clue* clue, AQV_FACE* face);

class WQCAffUpdate {
public:
    // Copies the four lists (argument order start, end, side, extra) and the type record; mode 5,
    // no chosen faces.
    WQCAffUpdate(AQV_Lin_List& start, AQV_Lin_List& end, AQV_Lin_List& side, AQV_Lin_List& extra,
                 const SolidTypeRecord& type, int refreshNeighbours);
    ~WQCAffUpdate();
    WQCAffUpdate(const WQCAffUpdate&) = delete;
    WQCAffUpdate& operator=(const WQCAffUpdate&) = delete;

    // Steps of the extraction control, in this order.
    void classify_faces();
    // A new AFF (owned by the caller), null on failure.
    AQV_AFF* create_aff();
    // 1 when the tool was applied and the recognition faces resynchronised; 0 when refused or
    // failed (the kernel body is then as it was, but for a subtraction that did not lower the
    // volume, which stays).
    int update_body(int& tool, AQV_BODY* body);
    void refresh_after_update(AQV_BODY* body, feature_clue* firstClue, AQV_FACE* seed);

    // The end face farthest along the start face's plane normal that is not coplanar with it (see
    // the source); null when there is no reference or no end face.
    AQV_FACE* pick_far_end_face();
    // Re-points the AFF's entries from the working body's faces to the faces they link to; 0 for a
    // null AFF or when a volume entry finds no face.
    int remap_aff_faces(AQV_AFF* aff);
    void remap_aff_face(int& out, AQV_AFF_FACE* entry, const int& given);

    // 1 when the volumes of body and tool could be compared; the verdict is 1 when the tool stays
    // within the volume tolerance of the part, 0 when it intrudes.
    int volume_intrusion_check(int& body, int& tool, int& verdict, int allowFallback);

    // Members, in this order.
    AQV_Lin_List start_faces;
    AQV_Lin_List end_faces;
    AQV_Lin_List extra_faces;
    AQV_Lin_List side_faces;
    AQV_Lin_List bounding_faces;
    AQV_Lin_List volume_faces;
    AQV_Lin_List touched_faces;
    AQV_FACE* start_face = nullptr;
    AQV_FACE* end_face = nullptr;
    AQVOrderedMap<AQV_FACE*, QVPosition> blend_points;
    AQVOrderedMap<AQV_FACE*, AQV_FACE*> blend_map;
    int refresh_neighbours;
    int kind;
    int category;
    int sense;
    int wall_loops;
    int wall_rings;
    int chain_value;
    int partial_interaction;
    int solid_method;
    int mode = 5;

    // Steps of classify_faces and create_aff.
    void choose_mode();
    void pick_parallel_end_face();
    void pick_start_and_end_faces();
    // The direction of the face at its co-edge to a side face; 0, leaving the direction, when the
    // face or the co-edge is missing.
    int base_direction(AQV_FACE* face, QVUnitVector& direction);
    AQV_AFF* create_aff_basic();
    AQV_AFF* create_aff_marked_ends();
    AQV_AFF* create_aff_chained();
    AQV_AFF* create_aff_paired();
    // The constant-angle test: the flag, with the angle written to the out value.
    int constant_angle(double& angle);
    int end_face_is_concave(AQV_FACE* face);

    // Steps of update_body.
    int exceeds_half_part(int body, int tool);
    int report_intrusion(int body, int tool);
    void drop_part_links();
    void move_inner_walls();
    void record_blend_points();
    int apply_volume(int& body, int& tool, int allowFallback);
    int resync_body(int bodyTag, AQV_BODY* body);
    void split_faces(AQV_BODY* body, AQV_Lin_List& vanished, AqvLinkList<int>& newTags);
    void map_vanished_blends(AQV_Lin_List& vanished);
    void remap_blend_data(AQV_BODY* body, AQV_Lin_List& vanished);
    void resolve_wall_loops(AQV_BODY* body, int patch);
};
