/*
 * Decides which faces may seed a feature volume, tries to take the volume behind a face off the
 * body, and orders the faces to be tried. The chain builder hands each new clue the one created
 * before it, so fallbacks run from the last clue back to the first. An extract method checks the
 * face, lets a set-up function fill an update record and gives that record to extract_record. A
 * result with kExtractFinal ends the search; otherwise the clues pass the face to their fallback,
 * except the blind clue, which returns its own result. The comparators and type tests read the
 * static switches during a sort, so those have to stay unchanged until it ends.
 */
#include "ffeature/confirm/FeatureClue.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "MIL/para/MDL/MILFace.h"

#include "ffeature/confirm/FeatureVolumeSetup.h"
#include "ffeature/confirm/SetupHelpers.h"
#include "ffeature/confirm/VolumeRecord.h"
#include "ffeature/control/AqvAff.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/topology/AqvBody.h"
#include "ffeature/update/WQCAffUpdate.h"

using C = aqv_controls;

namespace {

// Without a global object the phase counts as 0, the stricter case in blind_accept_test.
int extraction_pass() { return aqv_glob_ptr ? aqv_glob_ptr->m_phase : 0; }

// A type preference of 0 means no filtering, so the family is on. Otherwise the family switch and
// at least one of its two subtypes must be set.
int hole_family_enabled() {
    return C::getFeatureTypePreference() == 0 ||
           (C::getHoleFeatureTypePreference() && (C::getHolePocketFeatureType() || C::getHoleRoundFeatureType()));
}

int slot_family_enabled() {
    return C::getFeatureTypePreference() == 0 ||
           (C::getSlotFeatureTypePreference() && (C::getSlotFeatureType() || C::getCornerSlotFeatureType()));
}

// The test of blind_fea_clue, also behind face_volume_type.
int blind_accept_test(AQV_FACE* face) {
    if (!face) return 0;
    // Slots and corner slots need a face without openings while the phase is 0; any other phase
    // lifts that limit. A face with m_clue 1 and m_dts6 2 is refused in phase 0 and can pass in
    // phase 1. Clue type 0 ignores this.
    const int early = face->m_dts6 == 0 || extraction_pass() != 0;
    switch (face->m_clue) {
        case 0:
            return hole_family_enabled();
        case 1:
            return (C::getFeatureTypePreference() == 0 ||
                    (C::getSlotFeatureTypePreference() && C::getSlotFeatureType())) &&
                   early;
        case 2:
            return (C::getFeatureTypePreference() == 0 ||
                    (C::getSlotFeatureTypePreference() && C::getCornerSlotFeatureType())) &&
                   early;
        default:
            return 0;
    }
}

// Writes the kind only on success, so after a refusal the caller's variable keeps its earlier
// value. A null kindOut is allowed for callers that need just the verdict.
int accept_with(int ok, int kind, int* kindOut) {
    if (ok && kindOut) *kindOut = kind;
    return ok ? 1 : 0;
}

// Each fallback does the same in turn, so the face travels down the chain until a clue finishes
// it. The end of the chain gives 0, and a non-final result of the calling clue is dropped.
int pass_on(feature_clue* clue, AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) {
    return clue->fallback_clue ? clue->fallback_clue->extract(face, body, volumeOut) : 0;
}

typedef int (*LoopSetup)(AQV_LOOP*, WQCAffUpdate*&);

// Fixes the third argument at 0 so that the set-up fits the LoopSetup signature.
int setup_through_hole_plain(AQV_LOOP* loop, WQCAffUpdate*& record) {
    return setup_through_hole_volume(loop, record, 0);
}

// One attempt per inner loop after the first loop, in loop order, until one is final.
int extract_per_inner_loop(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut, LoopSetup setup, int& result) {
    // Bounds the walk, so a loop list that links back into itself still ends.
    int guard = 0;
    for (AQV_LOOP* loop = face->m_loops ? face->m_loops->m_next : nullptr; loop && guard < 100000;
         loop = loop->m_next, ++guard) {
        if (loop->m_outer) continue;
        // Each loop starts with a null record, so nothing from a failed attempt reaches the next.
        // The set-up's return value is ignored; only the record goes on to extract_record.
        WQCAffUpdate* record = nullptr;
        setup(loop, record);
        result = extract_record(face, body, record, volumeOut);
        if (result & kExtractFinal) return 1;
    }
    // The result may still hold the last non-final attempt here, so callers must use it only after
    // a return of 1.
    return 0;
}

// The neighbours of a face: across its first loop, or across a closed face's outer loops.
int face_neighbours(AQV_FACE* face, AQV_Lin_List& out) {
    return face ? face->collect_adjacent_faces(&out, 0, 0, nullptr, nullptr) : 0;
}

// The face is held by a blend when one of its neighbours is a blend face naming it on a side.
int held_by_blend(AQV_FACE* face) {
    AQV_Lin_List around;
    face_neighbours(face, around);
    for (int i = 0; i < around.num_entry(); ++i) {
        auto* n = static_cast<AQV_FACE*>(around[i]);
        if (!n || !n->is_blend()) continue;
        AQV_CFL_DATA* data = n->blend_data();
        if (data->m_list1.find(face) || data->m_list2.find(face)) return 1;
    }
    return 0;
}

// Puts the larger id first, because the order_candidates methods reverse the sorted list. Ids 4
// and 9 sort as 9, 4 and end as 4, 9.
int by_sequence(AQV_FACE* a, AQV_FACE* b) { return a->m_id < b->m_id ? 1 : -1; }

// Callers compare for inequality first, since equal values would give 1 and not a tie.
int smaller_first(int x, int y) { return x < y ? -1 : 1; }

// -1 when a's opening count is larger, 1 otherwise; 0 when both are 0.
int more_openings_first(AQV_FACE* a, AQV_FACE* b) {
    const int oa = a ? a->m_dts6 : 0;
    const int ob = b ? b->m_dts6 : 0;
    if (oa == 0 && ob == 0) return 0;
    return oa > ob ? -1 : 1;
}

// Removes the faces whose volume type the preferences exclude.
void prune_by_volume_type(AQV_Lin_List* list) {
    // With the volume type preference off, even undetermined faces stay in the list.
    if (!C::getFeatureVolumeTypePreference()) return;
    for (int i = 0; i < list->num_entry();) {
        const int t = face_volume_type(static_cast<AQV_FACE*>((*list)[i]));
        if (t == 2 || (t == 0 && !C::getDepressionType()) || (t == 1 && !C::getProtrusionType())) {
            // The index stays put after a removal because the next entry moves into this place;
            // advancing would skip it.
            list->remove(i);
        } else {
            ++i;
        }
    }
}

// qsort has no context argument, so the comparator reaches compare_thunk through this variable.
// Being per thread, it keeps sorts on different threads apart.
thread_local FaceCompare tl_compare = nullptr;

// qsort passes the addresses of array elements, and the elements are face pointers themselves,
// hence the extra dereference.
int compare_thunk(const void* x, const void* y) {
    return tl_compare(*static_cast<AQV_FACE* const*>(x), *static_cast<AQV_FACE* const*>(y));
}

// The order in which the feature-volume update re-queues faces.
void sort_by_clue_order(AQV_Lin_List& faces, feature_clue*) { sort_face_list(&faces, nullptr); }

}  // namespace

// ---- accept tests ----

int blind_fea_clue::accepts(AQV_FACE* face, int* kindOut) {
    // Reports the face's own clue type, 0, 1 or 2, and not clue_kind(), because extract picks the
    // set-up from it.
    return accept_with(blind_accept_test(face), face ? face->m_clue : 0, kindOut);
}

int through_hole_clue::accepts(AQV_FACE* face, int* kindOut) {
    return accept_with(face && face->m_clue == 3, 3, kindOut);
}

int tsl_tcsl_clue::accepts(AQV_FACE* face, int* kindOut) { return accept_with(face && face->m_dts6 > 0, 6, kindOut); }

int vbh_clue::accepts(AQV_FACE* face, int* kindOut) {
    if (!face || face->m_dts3 != 0 || face->m_dts4 != 0 || !face->m_loops) return 0;
    AQV_COEDGE* first = face->m_loops->first_walk_coedge();
    if (!first) return 0;
    // With the concave preference off, a face whose first coedge has convexity 1 is refused only
    // if it also has openings.
    if (!C::getVBHPConcaveFeatureTypePreference() && first->convexity() == 1 && face->m_dts6 != 0) return 0;
    if (face->face_kind() == 2 || !is_planar_face(face)) return 0;
    return accept_with(1, 5, kindOut);
}

int vb_slot_cslot_clue::accepts(AQV_FACE* face, int* kindOut) {
    if (!face || face->m_dts3 != 0 || face->m_dfs1 <= 0) return 0;
    const int changes = face->m_dts4;
    // One or two convexity changes are enough without openings; with openings their number does
    // not matter. Three changes and m_dts6 0 are refused, three changes and m_dts6 1 are accepted.
    return accept_with((changes != 0 && changes <= 2) || face->m_dts6 > 0, 7, kindOut);
}

int gbh_clue::accepts(AQV_FACE* face, int* kindOut) { return accept_with(face && face->m_dts3 != 0, 8, kindOut); }

int generic_thru_clue::accepts(AQV_FACE* face, int* kindOut) {
    return accept_with(face && face->m_dts6 > 0, 6, kindOut);
}

int vth_clue::accepts(AQV_FACE* face, int* kindOut) {
    // The reported kind is 3, as for through_hole_clue, although clue_kind() of this class is 6.
    return accept_with(face && C::getVirtualThruHoleFeatureTypePreference() && face->m_clue == 3, 3, kindOut);
}

int depression_corner_slot_clue::accepts(AQV_FACE* face, int* kindOut) {
    return accept_with(face && face->m_clue == 9, 9, kindOut);
}

int open_blind_slot_multiple_opening_groove_clue::accepts(AQV_FACE* face, int* kindOut) {
    return accept_with(face && face->m_clue == 6, 6, kindOut);
}

int v_groove_clue::accepts(AQV_FACE* face, int* kindOut) {
    if (!face || (face->m_faceType != 0 && face->m_faceType != 1) || face->m_dts4 != 2) return 0;
    AQV_Lin_List around;
    face_neighbours(face, around);
    for (int i = 0; i < around.num_entry(); ++i) {
        auto* n = static_cast<AQV_FACE*>(around[i]);
        // One neighbour that passes the same type and change tests and meets the face with
        // convexity 0 is enough; the rest are not looked at.
        if (n && n->m_dts4 == 2 && (n->m_faceType == 0 || n->m_faceType == 1) && convexity_between(n, face) == 0)
            return accept_with(1, 6, kindOut);
    }
    return 0;
}

// ---- extraction ----

int blind_fea_clue::extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) {
    if (!face) return 0;
    int kind = 0;
    // No fallback is tried here: the builder creates this clue before the others, so its fallback
    // is null. A refused face gives EXTR_NO_UPDATE, a null face 0.
    if (!accepts(face, &kind)) return EXTR_NO_UPDATE;
    // Stays null for kinds 1 and 2 when corner protrusions are not allowed; extract_record is
    // called all the same and supplies the return value.
    WQCAffUpdate* record = nullptr;
    if (kind == 0) {
        if (face->face_kind() == 2) {
            setup_periodic_hole_volume(face, record, 0);
        } else {
            setup_blind_volume(face, record);
        }
    } else if (C::getAllowCornerProtrusion()) {
        if (kind == 1) {
            setup_slot_volume(face, record);
        } else {
            setup_corner_slot_volume(face, record, 1);
        }
    }
    return extract_record(face, body, record, volumeOut);
}

int through_hole_clue::extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) {
    if (!face) return 0;
    int result = 0;
    if (face->m_clue == 3 && extract_per_inner_loop(face, body, volumeOut, setup_through_hole_plain, result))
        return result;
    return pass_on(this, face, body, volumeOut);
}

int tsl_tcsl_clue::extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) {
    if (!face) return 0;
    if (face->m_dts6 > 0) {
        WQCAffUpdate* record = nullptr;
        setup_through_slot_volume(face, record);
        const int result = extract_record(face, body, record, volumeOut);
        if (result & kExtractFinal) return result;
    }
    return pass_on(this, face, body, volumeOut);
}

int vbh_clue::extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) {
    if (!face) return 0;
    if (accepts(face, nullptr)) {
        WQCAffUpdate* record = nullptr;
        // The first set-up may raise this flag to ask for a second attempt with the third argument
        // at 0. That attempt runs only if the first was not final, starts from a null record and
        // passes no flag, so there is no third.
        int retry = 0;
        setup_vbh_volume(face, record, 1, &retry);
        int result = extract_record(face, body, record, volumeOut);
        if (result & kExtractFinal) return result;
        if (retry) {
            record = nullptr;
            setup_vbh_volume(face, record, 0, nullptr);
            result = extract_record(face, body, record, volumeOut);
            if (result & kExtractFinal) return result;
        }
    }
    return pass_on(this, face, body, volumeOut);
}

int vb_slot_cslot_clue::extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) {
    if (!face) return 0;
    if (accepts(face, nullptr)) {
        WQCAffUpdate* record = nullptr;
        // Openings alone do not select the through set-up; the new virtual feature preference must
        // be on too. With it off, a face accepted for its openings goes to the corner slot set-up.
        if (C::getNewVirtualFeatureTypePreference() && face->m_dts6 != 0) {
            setup_virtual_through_slot_volume(face, record);
        } else {
            setup_virtual_cslot_volume(face, record);
        }
        const int result = extract_record(face, body, record, volumeOut);
        if (result & kExtractFinal) return result;
    }
    return pass_on(this, face, body, volumeOut);
}

int gbh_clue::extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) {
    if (!face) return 0;
    int result = 0;
    if (face->m_dts3 != 0 && extract_per_inner_loop(face, body, volumeOut, setup_gbh_volume, result)) return result;
    return pass_on(this, face, body, volumeOut);
}

int generic_thru_clue::extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) {
    if (!face) return 0;
    if (face->m_dts6 > 0) {
        WQCAffUpdate* record = nullptr;
        setup_generic_through_volume(face, record);
        const int result = extract_record(face, body, record, volumeOut);
        if (result & kExtractFinal) return result;
    }
    return pass_on(this, face, body, volumeOut);
}

int vth_clue::extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) {
    if (!face) return 0;
    int result = 0;
    if (accepts(face, nullptr) && extract_per_inner_loop(face, body, volumeOut, setup_vth_volume, result))
        return result;
    return pass_on(this, face, body, volumeOut);
}

namespace {

typedef int (*FaceSetup)(AQV_FACE*, AQV_BODY*, WQCAffUpdate*&);

// Shared by the clues that make a single attempt per face with a FaceSetup. Callers compute the
// applies argument before the null check below runs, so their tests must cope with a null face
// themselves.
int extract_face_setup(feature_clue* clue, int applies, FaceSetup setup, AQV_FACE* face, AQV_BODY* body,
                       AQV_AFF** volumeOut) {
    if (!face) return 0;
    if (applies) {
        WQCAffUpdate* record = nullptr;
        setup(face, body, record);
        const int result = extract_record(face, body, record, volumeOut);
        if (result & kExtractFinal) return result;
    }
    return pass_on(clue, face, body, volumeOut);
}

}  // namespace

int depression_corner_slot_clue::extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) {
    return extract_face_setup(this, face && face->m_clue == 9, setup_depression_corner_slot_volume, face, body,
                              volumeOut);
}

int open_blind_slot_multiple_opening_groove_clue::extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) {
    return extract_face_setup(this, face && face->m_clue == 6, setup_open_blind_slot_volume, face, body,
                              volumeOut);
}

int v_groove_clue::extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) {
    return extract_face_setup(this, accepts(face, nullptr), setup_v_groove_volume, face, body, volumeOut);
}

// ---- ordering ----

void blind_fea_clue::order_candidates(AQV_Lin_List* list) {
    // Pruning comes first so that excluded faces are not compared. The reversal turns the
    // comparator's order round: clue types 0, 1, 2 sort ascending and are then listed as 2, 1, 0.
    prune_by_volume_type(list);
    sort_face_list(list, compare_blind_candidates);
    list->reverse();
}

void vbh_clue::order_candidates(AQV_Lin_List* list) {
    prune_by_volume_type(list);
    sort_face_list(list, compare_vbh_candidates);
    list->reverse();
}

void vb_slot_cslot_clue::order_candidates(AQV_Lin_List* list) {
    // This list is not pruned, so faces of undetermined volume type remain candidates.
    sort_face_list(list, compare_vb_slot_candidates);
    list->reverse();
}

void sort_face_list(AQV_Lin_List* list, FaceCompare compare) {
    if (!list || list->num_entry() < 2) return;
    // qsort needs contiguous storage, so the pointers are copied out and later written back by
    // index. The list keeps its length and the faces are not touched.
    std::vector<AQV_FACE*> items(list->num_entry());
    for (int i = 0; i < list->num_entry(); ++i) items[i] = static_cast<AQV_FACE*>((*list)[i]);
    // The previous comparator is put back after the sort, so a sort started from within another on
    // the same thread does not change the outer one's order.
    FaceCompare was = tl_compare;
    tl_compare = compare ? compare : compare_blind_candidates;
    std::qsort(items.data(), items.size(), sizeof(AQV_FACE*), compare_thunk);
    tl_compare = was;
    for (int i = 0; i < list->num_entry(); ++i) list->SetAt(items[i], i);
}

int compare_blind_candidates(AQV_FACE* a, AQV_FACE* b) {
    const int both = a && b;
    if (both && a->m_clue != b->m_clue) return smaller_first(a->m_clue, b->m_clue);
    // When the preferences do not admit both volume types, pruning has left at most one type in a
    // candidate list, so comparing types is skipped and m_dts1, then the id, decides.
    if (C::getFeatureVolumeTypePreference() && !(C::getProtrusionType() == 1 && C::getDepressionType() == 1)) {
        if (!both) return 1;
        if (a->m_dts1 != b->m_dts1) return smaller_first(a->m_dts1, b->m_dts1);
        return by_sequence(a, b);
    }
    const int ta = face_volume_type(a);
    const int tb = face_volume_type(b);
    // Volume types decide only if both are determined. Types 0 and 1 put the depression first,
    // hence last after the reversal; types 0 and 2 fall through to m_dts1.
    if (ta != tb && ta != 2 && tb != 2) return ta == 0 ? -1 : 1;
    if (both && a->m_dts1 != b->m_dts1) return smaller_first(a->m_dts1, b->m_dts1);
    if (C::getFilletedFeature()) {
        const int ha = held_by_blend(a);
        const int hb = held_by_blend(b);
        // Held faces sort behind free ones and so come ahead of them once order_candidates has
        // reversed the list.
        if (ha != hb) return ha ? 1 : -1;
    }
    return both ? by_sequence(a, b) : 1;
}

int compare_vbh_candidates(AQV_FACE* a, AQV_FACE* b) {
    const int both = a && b;
    if (!C::getFeatureVolumeTypePreference() || (C::getProtrusionType() == 1 && C::getDepressionType() == 1)) {
        const int ta = face_volume_type(a);
        const int tb = face_volume_type(b);
        if (ta != tb && ta != 2 && tb != 2) return ta == 0 ? -1 : 1;
    }
    // From here on the keys apply in turn: smaller m_dts1, more openings, more changing
    // neighbours, more concave contacts, larger id. The reversal in order_candidates flips them
    // all, so with equal m_dts1 a face without openings is listed before one with two.
    if (both && a->m_dts1 != b->m_dts1) return smaller_first(a->m_dts1, b->m_dts1);
    if (const int o = more_openings_first(a, b)) return o;
    const int ca = count_changing_neighbours(a);
    const int cb = count_changing_neighbours(b);
    if (ca != cb) return ca > cb ? -1 : 1;
    const int contacts = compare_concave_contacts(a, b);
    // The code 2 means that a has more contacts, so it has to be translated into a negative
    // result.
    if (contacts == 2) return -1;
    if (contacts == 1) return 1;
    return both ? by_sequence(a, b) : 1;
}

int compare_vb_slot_candidates(AQV_FACE* a, AQV_FACE* b) {
    if (!a || !b) return -1;
    // Openings outrank m_dts1 here, the opposite of compare_vbh_candidates.
    if (const int o = more_openings_first(a, b)) return o;
    if (a->m_dts1 != b->m_dts1) return smaller_first(a->m_dts1, b->m_dts1);
    return by_sequence(a, b);
}

int count_changing_neighbours(AQV_FACE* face) {
    if (!face) return 0;
    AQV_Lin_List around;
    face_neighbours(face, around);
    int count = 0;
    for (int i = 0; i < around.num_entry(); ++i) {
        auto* n = static_cast<AQV_FACE*>(around[i]);
        if (n && n->m_dts4 > 0) ++count;
    }
    return count;
}

int max_concave_contacts(AQV_FACE* face) {
    if (!face) return 0;
    AQV_Lin_List around;
    // A face without collected neighbours counts as 1, which ranks it above a null face and level
    // with a single contact.
    if (!face_neighbours(face, around)) return 1;
    // The two containers run in parallel: counts[i] belongs to the face at seen[i], so both must
    // grow together.
    AQV_Lin_List seen;
    std::vector<int> counts;
    int best = 0;
    for (int i = 0; i < around.num_entry(); ++i) {
        auto* n = static_cast<AQV_FACE*>(around[i]);
        if (!n || !n->m_loops || !n->m_loops->m_ring) continue;
        AQV_COEDGE* c = n->m_loops->m_ring;
        // The ring is walked by its size, because following m_next alone need not reach a null.
        const int size = n->m_loops->ring_size();
        for (int k = 0; k < size && c; ++k, c = c->m_next) {
            if (c->convexity() != 0) continue;
            AQV_FACE* other = c->raw_adjacent_face();
            if (!other) continue;
            int at = 0;
            if (!seen.find(other, &at)) {
                seen.push(other);
                counts.push_back(0);
                at = seen.num_entry() - 1;
            }
            // A count adds up over the first loops of all neighbours. If one face meets a first
            // neighbour along two concave coedges and a second along one, its count reaches 3. The
            // starting face can be counted as well, since it also lies across its neighbours'
            // coedges.
            best = std::max(best, ++counts[at]);
        }
    }
    return best;
}

int compare_concave_contacts(AQV_FACE* a, AQV_FACE* b) {
    const int ca = max_concave_contacts(a);
    const int cb = max_concave_contacts(b);
    return ca > cb ? 2 : (cb > ca ? 1 : 0);
}

int face_volume_type(AQV_FACE* face) {
    if (!face) return 2;
    // A face of type 1 counts only if the blind test takes it, so for such faces the answer also
    // depends on the feature switches and the phase.
    if (!blind_accept_test(face) && face->m_faceType == 1) return 2;
    AQV_LOOP* loop = face->m_loops;
    AQV_COEDGE* first = loop ? loop->first_walk_coedge() : nullptr;
    if (!first) return 2;
    if (loop_has_single_partner(loop)) {
        // With a single partner the first coedge speaks for the whole loop. Convexity values other
        // than 0 and 1 become 2.
        const int c = first->convexity();
        return c == 0 || c == 1 ? c : 2;
    }
    AQV_Lin_List around;
    face_neighbours(face, around);
    for (int i = 0; i < around.num_entry(); ++i) {
        auto* n = static_cast<AQV_FACE*>(around[i]);
        // The first neighbour with m_dfs0 set decides alone, even if its convexity gives 2. If it
        // yields 1, a later neighbour with 0 no longer matters, so the result depends on the
        // collection order.
        if (!n || !n->m_dfs0) continue;
        const int c = convexity_between(face, n);
        return c == 0 || c == 1 ? c : 2;
    }
    return 2;
}

// ---- the chain ----

feature_clue* build_feature_clue_chain() {
    const int holes = hole_family_enabled();
    const int slots = slot_family_enabled();
    const int blindSubtypes = C::getBlindType() || C::getDoubleBlindType();
    const int anySubtype = C::getFeatureSubTypePreference() == 0;
    const int through = anySubtype || C::getThroughType();
    // For clues that count as both through and blind: under a subtype filter, the through switch
    // and one of the blind switches must be on.
    const int throughBlind = anySubtype || (C::getThroughType() && blindSubtypes);

    // Registered on every build, even if no clue turns out to be enabled and null is returned.
    SetAffFaceListSorter(sort_by_clue_order);
    feature_clue* first = nullptr;
    feature_clue* last = nullptr;
    // The argument new X(last) is evaluated before the call, so the new clue receives the previous
    // one as its fallback and only then becomes last itself.
    auto append = [&](feature_clue* clue) {
        if (!first) first = clue;
        last = clue;
    };
    // The order of these lines fixes the fallback order, later clues being tried before earlier
    // ones. With both preferences at 0 and the optional switches off, the chain is blind,
    // depression corner slot, through hole, through slot, virtual blind hole; a face refused by
    // the last falls back through the others to blind.
    if (anySubtype || blindSubtypes) append(new blind_fea_clue(last));
    if (slots && throughBlind) append(new depression_corner_slot_clue(last));
    if (C::getMultipleOpeningBlindPocket() && slots && throughBlind)
        append(new open_blind_slot_multiple_opening_groove_clue(last));
    if (holes && through) append(new through_hole_clue(last));
    if (slots && through) append(new tsl_tcsl_clue(last));
    if (C::getGenThruFeatureTypePreference() && through) append(new generic_thru_clue(last));
    if (holes && through && C::getVirtualThruHoleFeatureTypePreference()) append(new vth_clue(last));
    if (C::getNewVirtualFeatureTypePreference() && slots && (anySubtype || blindSubtypes))
        append(new vb_slot_cslot_clue(last));
    if (holes && (anySubtype || C::getBlindType())) append(new vbh_clue(last));
    if (C::getGenericBlindHoleFeatureTypePreference() && holes && (anySubtype || C::getBlindType()))
        append(new gbh_clue(last));
    if (C::getGrooveFeatureTypePreference() && through) append(new v_groove_clue(last));
    return first;
}

void delete_feature_clue_chain(feature_clue* first) {
    while (first) {
        // Read before the delete, since the link lies in the clue being destroyed.
        feature_clue* next = first->next_clue;
        delete first;
        first = next;
    }
}

int chain_accepts(feature_clue* clue, AQV_FACE* face) {
    int guard = 0;
    // Follows fallbacks, not next_clue, so starting at the chain's first clue tests that one
    // alone; starting at the last covers them all. The guard ends a circular chain after 1000
    // steps.
    for (; clue && guard < 1000; clue = clue->fallback_clue, ++guard) {
        if (clue->accepts(face, nullptr)) return 1;
    }
    return 0;
}

int is_spherical_single_face_solid(const AQV_AFF* volume) {
    if (!volume || volume->sense != 0 || volume->kind != 1 || !volume->firstFaces) return 0;
    // Starts at a value other than 2, so the answer is 0 if the call below leaves it unset.
    int type = 7;
    int fromCache = 0;
    MILFace(volume->firstFaces->face).GetSimplifiedSurfaceType(type, fromCache);
    return type == 2 ? 1 : 0;
}
