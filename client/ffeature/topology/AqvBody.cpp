/*
 * Keeps the recognition faces of one kernel body with their loops, partner links and derived
 * numbers. The constructor creates bare faces; init_dts then works over the whole body in passes,
 * building and linking loops before it computes numbers and classifies. After a change of the
 * kernel body, init repeats this for a given list of faces and swaps a face object when its
 * surface calls for another class. The list m_faces owns the faces, while m_map is a shortcut from
 * kernel tag to face that find_face checks against that list.
 */
#include "ffeature/topology/AqvBody.h"

#include "ffeature/control/AqvControls.h"
#include "ffeature/control/AqvNotification.h"
#include "ffeature/topology/AqvGlobals.h"
#include "ffeature/topology/AqvKernel.h"
#include "ffeature/topology/AqvReport.h"

namespace {

const char* const kBodySource = "..\\..\\..\\..\\..\\Src\\AQV\\ffeature\\topology\\AQVBody.cpp";

int Filleted() { return aqv_controls::getFilletedFeature() ? 1 : 0; }

AQV_FACE* At(AQV_Lin_List& list, int i) { return static_cast<AQV_FACE*>(list[i]); }

// Bound of the walks over loop chains and rings.
constexpr int kMaxSteps = 1000000;

}  // namespace

AQV_FACE* make_face(int tag) {
    if (!aqvk::FaceHasSurface(tag)) {
        aqv_report("Null Pointer Access", kBodySource, 96);
        return nullptr;
    }
    // Kind 5 stands for an undetermined surface. It passes neither test below, so a failed query
    // ends in a null face.
    int kind = 5, approximated = 0;
    if (!aqvk::FaceSurfaceKindAndApprox(tag, kind, approximated)) {
        kind = 5;
        approximated = 0;
    }
    if (kind == 0) return new AQV_FACE(tag, kind, approximated);
    if (kind >= 1 && kind <= 4) {
        if (aqvk::CountOuterLoops(tag) == 2) return new AQV_CLOSED_FACE(tag, kind, approximated);
        return new AQV_FACE(tag, kind, approximated);
    }
    return nullptr;
}

AQV_BODY::AQV_BODY(int body) : m_tag(body) {
    // A body made empty (a local body fills itself in later) has no faces to ask the kernel for.
    if (body == 0) return;
    for (int tag : aqvk::BodyFaces(body)) {
        AQV_FACE* face = make_face(tag);
        add_face(face);
        // The node is written even when make_face gave null; find_face treats a null node as no
        // entry.
        m_map[tag] = face;
    }
}

AQV_BODY::~AQV_BODY() {
    for (int i = 0; i < m_faces.num_entry(); ++i) delete At(m_faces, i);
    m_map.RemoveAll();
    m_faces.clear();
}

void AQV_BODY::add_face(AQV_FACE* face) {
    if (!face) {
        aqv_report("Null Pointer Access", kBodySource, 622);
        return;
    }
    const int n = m_faces.num_entry();
    if (n == 0) {
        face->m_id = 1;
    } else {
        // The new id exceeds both the face count and the last id. With ids 1, 2, 4, 5 left after a
        // removal, n is 4 and the last id 5, so the next face gets 6; counting alone would give 5
        // twice.
        AQV_FACE* last = At(m_faces, n - 1);
        const int lastId = last ? last->m_id : 0;
        face->m_id = 1 + (n > lastId ? n : lastId);
    }
    m_faces.push(face);
}

AQV_FACE* AQV_BODY::find_face(int tag) {
    AQV_FACE* mapped = nullptr;
    // A node may still name a face removed since; it counts only while the face is in the list.
    if (m_map.Lookup(tag, mapped) && mapped && m_faces.find(mapped) && mapped->m_tag == tag) return mapped;
    // Faces appended by add_face have no node in the map until a caller writes one, so a miss
    // there still needs this scan.
    for (int i = 0; i < m_faces.num_entry(); ++i) {
        AQV_FACE* face = At(m_faces, i);
        if (face && face->m_tag == tag) return face;
    }
    return nullptr;
}

void AQV_BODY::link_partners(AQV_FACE* face) {
    if (!face) return;
    int i = 0;
    for (AQV_LOOP* loop = face->m_loops; loop && i < kMaxSteps; loop = loop->m_next, ++i) {
        if (!loop->m_ring) {
            AQV_CLOSED_FACE* closed = face->face_kind() == 2 ? static_cast<AQV_CLOSED_FACE*>(face) : nullptr;
            // A closed face flagged m_singleLoop may have a loop without a ring, and the walk goes
            // on to its next loop; on other faces a missing ring ends the linking.
            if (closed && closed->m_singleLoop) continue;
            return;
        }
        AQV_COEDGE* c = loop->m_ring;
        for (int step = 0; c && step < kMaxSteps; ++step) {
            // A link sets both sides at once, so a co-edge already reached from its neighbour is
            // skipped.
            if (!c->m_partner) {
                const int partner = aqvk::CoEdgePartner(c->m_tag);
                if (partner && partner != c->m_tag) {
                    AQV_FACE* other = find_face(aqvk::CoEdgeFace(partner));
                    AQV_COEDGE* p = other ? other->find_coedge(partner) : nullptr;
                    // The partner is found only once the neighbour's loops exist. When faces are
                    // built and linked one after the other, the first of two neighbours finds
                    // nothing here and the second makes the link for both.
                    if (p) AQV_COEDGE::link(c, p);
                }
            }
            c = c->m_next;
            if (c == loop->m_ring) break;
        }
    }
}

namespace {

// Polls the application; 0 when it asks to stop.
int Poll() { return aqv_notify_application(0, nullptr) != 0 ? 1 : 0; }

}  // namespace

int AQV_BODY::compute_neighbour_numbers(AQV_FACE* face) {
    face->compute_dts4();
    face->compute_dts5();
    face->compute_dts6();
    // The value -1 marks a number that could not be determined; dfs0 is computed only after both
    // checks pass.
    if (face->m_dts4 == -1 || face->m_dts6 == -1) return 0;
    face->compute_dfs0();
    return 1;
}

int AQV_BODY::init_dts() {
    if (!aqv_notify_application(aqv_event_code("PRE_INIT"), nullptr)) return 0;
    const int n = m_faces.num_entry();
    for (int i = 0; i < n; ++i) {
        AQV_FACE* f = At(m_faces, i);
        if (!f) continue;
        if (!Poll()) return 0;
        f->build_loops();
        link_partners(f);
    }
    // Blend data is built after the loops of all faces have been built and linked, not within the
    // first pass.
    if (Filleted()) {
        for (int i = 0; i < n; ++i) {
            if (AQV_FACE* f = At(m_faces, i)) f->build_blend_data();
        }
    }
    for (int i = 0; i < n; ++i) {
        AQV_FACE* f = At(m_faces, i);
        if (!f) continue;
        if (!Poll()) return 0;
        f->compute_dts1();
        f->compute_dts3();
    }
    for (int i = 0; i < n; ++i) {
        AQV_FACE* f = At(m_faces, i);
        if (!f) continue;
        if (!Poll()) return 0;
        if (!compute_neighbour_numbers(f)) return 0;
    }
    for (int i = 0; i < n; ++i) {
        AQV_FACE* f = At(m_faces, i);
        if (!f) continue;
        f->compute_dfs1();
        f->compute_dfs3();
        f->classify();
    }
    return aqv_notify_application(aqv_event_code("POST_INIT"), nullptr);
}

int AQV_BODY::init(AQV_Lin_List* faces, int replace) {
    if (!faces) return 1;
    const int count = faces->num_entry();
    if (replace) {
        // The caller's list is emptied and refilled with the new faces, so the old ones are walked
        // in a copy. The tag is read before remove_face, which deletes the object holding it.
        AQV_Lin_List copy(*faces);
        faces->clear();
        for (int i = 0; i < copy.num_entry(); ++i) {
            AQV_FACE* old = At(copy, i);
            if (!old) continue;
            const int tag = old->m_tag;
            remove_face(old);
            AQV_FACE* made = make_face(tag);
            if (!made) continue;
            add_face(made);
            faces->add(made);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            AQV_FACE* f = At(*faces, i);
            if (!f) continue;
            try {
                f->delete_loops();
            } catch (...) {
                aqv_report("Crash #1 in AQV_BODY::init", kBodySource, 333);
                break;
            }
        }
    }
    // The count was taken before the rewrite, and the list may have become shorter where make_face
    // gave no face, hence the second bound.
    for (int i = 0; i < count && i < faces->num_entry(); ++i) {
        AQV_FACE* old = At(*faces, i);
        if (!old) continue;
        // This face is a probe for the class the kernel surface now asks for. If the class is
        // unchanged the probe is discarded and the existing object, with its id, is kept.
        AQV_FACE* made = make_face(old->m_tag);
        if (!made) continue;
        AQV_FACE* face = old;
        if (made->face_kind() == old->face_kind()) {
            delete made;
        } else {
            remove_face(old);
            faces->remove(i);
            add_face(made);
            // Inserting at the same index keeps the order of the caller's list, so the loop
            // neither skips a face nor meets one twice.
            faces->ins(made, i);
            face = made;
            if (Filleted()) {
                AqvLinkList<int> tags;
                // Blend data holds lists of faces, so the blends around a swapped face are
                // rebuilt. The neighbours are gathered from the kernel because the new face has no
                // loops yet.
                for (int t : aqvk::FaceLoops(made->m_tag)) {
                    for (int c = aqvk::LoopFirstCoEdge(t), step = 0, first = c; c && step < kMaxSteps; ++step) {
                        const int p = aqvk::CoEdgePartner(c);
                        if (p) tags.PushUnique(aqvk::CoEdgeFace(p));
                        c = aqvk::CoEdgeNext(c);
                        if (c == first) break;
                    }
                }
                for (int k = 0; k < tags.GetCount(); ++k) {
                    AQV_FACE* around = find_face(tags[k]);
                    if (around && around->is_blend()) around->build_blend_data();
                }
            }
        }
        face->build_loops();
        m_map[face->m_tag] = face;
        link_partners(face);
    }
    const int n = faces->num_entry();
    for (int i = 0; i < n; ++i) {
        if (AQV_FACE* f = At(*faces, i)) {
            f->compute_dts1();
            f->compute_dts3();
        }
    }
    if (n == 0) return 1;
    for (int i = 0; i < n; ++i) {
        AQV_FACE* f = At(*faces, i);
        if (!f) continue;
        if (!compute_neighbour_numbers(f)) return 0;
    }
    for (int i = 0; i < n; ++i) {
        if (AQV_FACE* f = At(*faces, i)) {
            f->compute_dfs1();
            f->classify();
        }
    }
    return 1;
}

void AQV_BODY::remove_face(AQV_FACE* face) {
    if (!face) return;
    if (!aqv_glob_ptr || !aqv_glob_ptr->m_stack || !aqv_glob_ptr->m_queue) return;
    // One face may be entered more than once, so removal repeats until the container reports
    // nothing left to remove.
    for (int i = 0; i < kMaxSteps && aqv_glob_ptr->m_stack->remove(face); ++i) {
    }
    for (int i = 0; i < kMaxSteps && aqv_glob_ptr->m_queue->remove(face); ++i) {
    }
    m_faces.remove(face);
    // The tag's node must not name a deleted face.
    AQV_FACE* mapped = nullptr;
    // The node is cleared only if it names this very face; a newer face on the same tag keeps its
    // entry.
    if (m_map.Lookup(face->m_tag, mapped) && mapped == face) m_map[face->m_tag] = nullptr;
    delete face;
}

void AQV_BODY::reclassify() {
    for (int i = 0; i < m_faces.num_entry(); ++i) {
        if (AQV_FACE* f = At(m_faces, i)) f->classify();
    }
}

// The base class puts no restriction on a candidate: it accepts the faces, reports them clear,
// does not limit the run to extraction and consumes nothing. The four are virtual, so a derived
// body can answer differently.
int AQV_BODY::accept_feature_faces(AQV_AFF*, int&) { return 1; }
int AQV_BODY::is_clear_of_excluded(AQV_AFF*) { return 1; }
int AQV_BODY::is_extract_only() { return 0; }
void AQV_BODY::consume_feature_faces(AQV_AFF*) {}
