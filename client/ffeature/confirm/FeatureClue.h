// The feature clue chain of the generic through and blind features: eleven stateless rules, each
// deciding which recognition faces it takes as seeds, in which order they are tried and which
// feature-volume set-up describes the volume behind a face. A clue hands the set-up's update record
// to the extraction step and, when that does not take the volume off the body, passes the face to
// the clue created before it (its fallback). All data lives in the faces and the static switches.
#pragma once

#include "containers/AQVLinList.h"
#include "ffeature/topology/AqvGlobals.h"

class AQV_AFF;
class AQV_BODY;
class AQV_FACE;

// Blind pockets and holes, slots and corner slots (clue types 0, 1 and 2).
class blind_fea_clue : public feature_clue {
public:
    using feature_clue::feature_clue;
    int clue_kind() const override { return 0; }
    int accepts(AQV_FACE* face, int* kindOut) override;
    int extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) override;
    void order_candidates(AQV_Lin_List* list) override;
};

// Through holes: one attempt per inner loop of a face of clue type 3.
class through_hole_clue : public feature_clue {
public:
    using feature_clue::feature_clue;
    int clue_kind() const override { return 3; }
    int accepts(AQV_FACE* face, int* kindOut) override;
    int extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) override;
};

// Through slots and through corner slots along the openings of a face's loops.
class tsl_tcsl_clue : public feature_clue {
public:
    using feature_clue::feature_clue;
    int clue_kind() const override { return 6; }
    int accepts(AQV_FACE* face, int* kindOut) override;
    int extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) override;
};

// Virtual blind holes: bottoms found by a plane search beyond a planar face's neighbours.
class vbh_clue : public feature_clue {
public:
    using feature_clue::feature_clue;
    int clue_kind() const override { return 5; }
    int accepts(AQV_FACE* face, int* kindOut) override;
    int extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) override;
    void order_candidates(AQV_Lin_List* list) override;
};

// Virtual slots and corner slots.
class vb_slot_cslot_clue : public feature_clue {
public:
    using feature_clue::feature_clue;
    int clue_kind() const override { return 7; }
    int accepts(AQV_FACE* face, int* kindOut) override;
    int extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) override;
    void order_candidates(AQV_Lin_List* list) override;
};

// Generic blind holes grown from an inner loop.
class gbh_clue : public feature_clue {
public:
    using feature_clue::feature_clue;
    int clue_kind() const override { return 8; }
    int accepts(AQV_FACE* face, int* kindOut) override;
    int extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) override;
};

// Generic through features along the openings of a face's loops.
class generic_thru_clue : public feature_clue {
public:
    using feature_clue::feature_clue;
    int clue_kind() const override { return 6; }
    int accepts(AQV_FACE* face, int* kindOut) override;
    int extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) override;
};

// Virtual through holes.
class vth_clue : public feature_clue {
public:
    using feature_clue::feature_clue;
    int clue_kind() const override { return 6; }
    int accepts(AQV_FACE* face, int* kindOut) override;
    int extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) override;
};

// Depression corner slots (clue type 9).
class depression_corner_slot_clue : public feature_clue {
public:
    using feature_clue::feature_clue;
    int clue_kind() const override { return 9; }
    int accepts(AQV_FACE* face, int* kindOut) override;
    int extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) override;
};

// Open blind slots with several openings (clue type 6).
class open_blind_slot_multiple_opening_groove_clue : public feature_clue {
public:
    using feature_clue::feature_clue;
    int clue_kind() const override { return 6; }
    int accepts(AQV_FACE* face, int* kindOut) override;
    int extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) override;
};

// V grooves: two faces meeting concavely, each with two convexity changes.
class v_groove_clue : public feature_clue {
public:
    using feature_clue::feature_clue;
    int clue_kind() const override { return 10; }
    int accepts(AQV_FACE* face, int* kindOut) override;
    int extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) override;
};

// The chain of the clues that the switches enable, in its fixed order; its first clue, or null
// when none is enabled. The caller deletes every clue, from the first along next_clue.
feature_clue* build_feature_clue_chain();
// Deletes a chain built above, from the first clue along next_clue.
void delete_feature_clue_chain(feature_clue* first);

// 1 when the clue or a clue reached from it through fallback_clue accepts the face; 0 for null.
int chain_accepts(feature_clue* clue, AQV_FACE* face);

// A three-way comparison of two faces: negative when the first comes first.
typedef int (*FaceCompare)(AQV_FACE* a, AQV_FACE* b);
// Sorts the faces in ascending comparator order; a null comparator is compare_blind_candidates.
void sort_face_list(AQV_Lin_List* list, FaceCompare compare);

int compare_blind_candidates(AQV_FACE* a, AQV_FACE* b);
int compare_vbh_candidates(AQV_FACE* a, AQV_FACE* b);
int compare_vb_slot_candidates(AQV_FACE* a, AQV_FACE* b);
// Neighbours (first loop, or a closed face's outer loops) with a positive convexity change count.
int count_changing_neighbours(AQV_FACE* face);
// The most concave coedges that one face shares with the first loop of a single neighbour.
int max_concave_contacts(AQV_FACE* face);
// 2 when a's count is larger, 1 when b's is, 0 when equal.
int compare_concave_contacts(AQV_FACE* a, AQV_FACE* b);

// 0 depression, 1 protrusion, 2 undetermined.
int face_volume_type(AQV_FACE* face);
// 1 for a depression volume of kind 1 whose first face lies on a sphere: the kernel method is not
// tried for it.
int is_spherical_single_face_solid(const AQV_AFF* volume);
