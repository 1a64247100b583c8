/*
 * Limits recognition to the surroundings of chosen faces. The constructor settles the candidate
 * tags, and init_dts grows rings of neighbours from them, makes the face records and runs the
 * computing stages over the inner rings. init repeats those stages for a given list of faces,
 * either on fresh records or on the old ones with their loops rebuilt. The tag lists and the face
 * lists describe the same surroundings, so code that drops a face has to keep both in step.
 * Candidate features are then judged against the tag lists.
 */
#include "ffeature/topology/AqvLBody.h"

#include "MIL/para/MDL/RecognitionAttribs.h"
#include "ffeature/control/AqvAff.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/control/AqvNotification.h"
#include "ffeature/topology/AqvKernel.h"
#include "ffeature/topology/AqvReport.h"

namespace {

const char* const kLBodySource = "..\\..\\..\\..\\..\\Src\\AQV\\ffeature\\topology\\AQVLBody.cpp";

// Bounds the walks over linked records and the repeated removals, so a chain that never closes
// still ends.
constexpr int kMaxSteps = 10000000;

// The faces across every loop of a kernel face, each once, in loop order.
std::vector<int> AdjacentFaces(int face) {
    std::vector<int> out;
    for (int loop : aqvk::FaceLoops(face)) {
        const int first = aqvk::LoopFirstCoEdge(loop);
        int c = first;
        for (int i = 0; c && i < kMaxSteps; ++i) {
            const int partner = aqvk::CoEdgePartner(c);
            const int other = partner ? aqvk::CoEdgeFace(partner) : 0;
            // An edge with the same face on both sides, such as the seam of a cylinder, adds no
            // neighbour.
            if (other && other != face) {
                bool seen = false;
                for (int f : out) seen = seen || f == other;
                if (!seen) out.push_back(other);
            }
            c = aqvk::CoEdgeNext(c);
            if (c == first) break;
        }
    }
    return out;
}

template <class Visit>
void ForFirstFaces(AQV_AFF* aff, Visit visit) {
    // A null record visits nothing.
    int i = 0;
    for (AQV_AFF_FACE* e = aff ? aff->firstFaces : nullptr; e && i < kMaxSteps; e = e->next, ++i) visit(e->face);
}

}  // namespace

AQV_LBODY::AQV_LBODY(int body, const AqvLinkList<int>& picked, int extractOnly)
    : AQV_BODY(0), m_extractOnly(extractOnly) {
    m_tag = body;
    if (extractOnly) {
        m_picked = picked;
        m_candidates = picked;
        return;
    }
    // Works on a copy, because each part face is struck off once matched: a second body face
    // linked to the same part face is not taken, and the scan stops when none is left. Candidates
    // therefore follow the body's face order, not the picking order, and a pick without a linked
    // face drops out.
    AqvLinkList<int> wanted(picked);
    for (int face : aqvk::BodyFaces(body)) {
        if (wanted.GetCount() == 0) break;
        const int linked = GetPartLinkOfFace(QVFace(face)).GetTag();
        if (linked && wanted.find(linked)) {
            m_candidates.push(face);
            wanted.remove(linked);
        }
    }
    // From here on the picked tags are faces of the working body, no longer of the part that was
    // read.
    m_picked = m_candidates;
}

int AQV_LBODY::init_dts() {
    aqv_notify_application(aqv_event_code("PRE_INIT"), nullptr);
    // The extension may change m_candidates but not m_picked, so the two can differ in mode 1. It
    // has to run before the rings, which grow from the candidates.
    if (m_localMode == 1 && m_extendFaceSet) m_extendFaceSet(m_candidates, m_extensionKind);
    // The first ring starts with the candidates themselves. In a strip of faces A-B-C-D with A
    // picked, it becomes A and B, the second ring is C, and the third list holds all four; D gets
    // a face record but no loops, numbers or class.
    m_firstRing = m_candidates;
    const int nCandidates = m_candidates.GetCount();
    for (int i = 0; i < nCandidates; ++i)
        for (int f : AdjacentFaces(m_candidates[i])) m_firstRing.PushUnique(f);
    // Starts behind the candidates, whose neighbours are already in the first ring.
    for (int i = nCandidates; i < m_firstRing.GetCount(); ++i)
        for (int f : AdjacentFaces(m_firstRing[i]))
            if (!m_firstRing.find(f)) m_secondRing.PushUnique(f);
    AqvLinkList<int> third(m_firstRing);
    third.PushAllUnique(m_secondRing);
    for (int i = 0; i < m_secondRing.GetCount(); ++i)
        for (int f : AdjacentFaces(m_secondRing[i])) third.PushUnique(f);
    for (int i = 0; i < third.GetCount(); ++i) add_face(make_face(third[i]));

    AqvLinkList<int> unmatched(m_firstRing);
    unmatched.PushAllUnique(m_secondRing);
    for (int i = 0; i < m_faces.num_entry() && unmatched.GetCount() > 0; ++i) {
        AQV_FACE* f = static_cast<AQV_FACE*>(m_faces[i]);
        if (!f || !unmatched.find(f->m_tag)) continue;
        // m_candidateFaces takes the whole first ring, so it holds direct neighbours as well as
        // the candidates.
        if (m_firstRing.find(f->m_tag)) m_candidateFaces.push(f);
        m_localFaces.push(f);
        unmatched.remove(f->m_tag);
    }
    const int n = m_localFaces.num_entry();
    auto at = [&](int i) { return static_cast<AQV_FACE*>(m_localFaces[i]); };
    // Each stage runs over all local faces before the next begins, so a later stage can count on
    // the earlier results of neighbouring local faces.
    for (int i = 0; i < n; ++i) {
        at(i)->build_loops();
        link_partners(at(i));
    }
    if (aqv_controls::getFilletedFeature()) {
        for (int i = 0; i < n; ++i) at(i)->build_blend_data();
    }
    for (int i = 0; i < n; ++i) {
        at(i)->compute_dts1();
        at(i)->compute_dts3();
    }
    for (int i = 0; i < n; ++i) {
        AQV_FACE* f = at(i);
        // A failure here ends the call before any face is classified and before POST_INIT is sent.
        if (!compute_neighbour_numbers(f)) return 0;
    }
    for (int i = 0; i < n; ++i) {
        at(i)->compute_dfs1();
        at(i)->compute_dfs3();
        at(i)->classify();
    }
    return aqv_notify_application(aqv_event_code("POST_INIT"), nullptr);
}

int AQV_LBODY::init(AQV_Lin_List* faces, int replace) {
    if (!faces) return 1;
    if (replace) {
        // The caller's list is emptied and refilled with the new records, so the old ones are
        // walked from a copy.
        AQV_Lin_List copy(*faces);
        faces->clear();
        for (int i = 0; i < copy.num_entry(); ++i) {
            AQV_FACE* old = static_cast<AQV_FACE*>(copy[i]);
            if (!old) continue;
            AQV_FACE* made = make_face(old->m_tag);
            if (m_candidateFaces.remove(old) && made) m_candidateFaces.push(made);
            if (m_localFaces.remove(old) && made) m_localFaces.push(made);
            // Calls the base version on purpose of keeping tags: the override would also strike
            // the tag from the picked, candidate and ring lists, where the new record still needs
            // it.
            AQV_BODY::remove_face(old);
            if (!made) continue;
            add_face(made);
            faces->add(made);
        }
    } else {
        for (int i = 0; i < faces->num_entry(); ++i) {
            AQV_FACE* f = static_cast<AQV_FACE*>((*faces)[i]);
            if (!f) continue;
            try {
                f->delete_loops();
            } catch (...) {
                aqv_report("Crash #1 in AQV_BODY::init", kLBodySource, 402);
                break;
            }
        }
    }
    const int n = faces->num_entry();
    auto at = [&](int i) { return static_cast<AQV_FACE*>((*faces)[i]); };
    for (int i = 0; i < n; ++i) {
        if (!at(i)) continue;
        at(i)->build_loops();
        at(i)->compute_dts1();
        at(i)->compute_dts3();
    }
    for (int i = 0; i < n; ++i) link_partners(at(i));
    if (n == 0) return 1;
    for (int i = 0; i < n; ++i) {
        AQV_FACE* f = at(i);
        if (!f) continue;
        if (!compute_neighbour_numbers(f)) return 0;
    }
    for (int i = 0; i < n; ++i) {
        if (!at(i)) continue;
        at(i)->compute_dfs1();
        at(i)->classify();
    }
    return 1;
}

void AQV_LBODY::remove_face(AQV_FACE* face) {
    if (!face) return;
    const int tag = face->m_tag;
    // Repeats until remove finds nothing more, so a tag listed twice goes completely.
    for (AqvLinkList<int>* list : {&m_picked, &m_candidates, &m_firstRing, &m_secondRing})
        for (int i = 0; i < kMaxSteps && list->remove(tag); ++i) {
        }
    m_candidateFaces.remove(face);
    m_localFaces.remove(face);
    AQV_BODY::remove_face(face);
}

void AQV_LBODY::reclassify() {
    for (int i = 0; i < m_localFaces.num_entry(); ++i) static_cast<AQV_FACE*>(m_localFaces[i])->classify();
}

int AQV_LBODY::accept_feature_faces(AQV_AFF* candidate, int& resultBits) {
    if (!candidate) return 0;
    if (m_localMode == 0) {
        // Mode 0 wants every face to be a candidate: with candidates 5 and 9, a feature on 5 and 7
        // is rejected and the 0xF00 bits are set. A feature without faces passes.
        bool all = true;
        ForFirstFaces(candidate, [&](int f) { all = all && m_candidates.find(f); });
        if (all) return 1;
        resultBits |= 0xF00;
        return 0;
    }
    if (m_localMode == 1) {
        // Mode 1 is content with one candidate face, but when the local face check is on, one face
        // must also be among the picked ones.
        bool picked = false, candidateHit = false;
        ForFirstFaces(candidate, [&](int f) {
            picked = picked || m_picked.find(f);
            candidateHit = candidateHit || m_candidates.find(f);
        });
        if ((aqv_controls::getLocalFeatureFaceCheck() == 1 && !picked) || !candidateHit) {
            resultBits |= 0xF00;
            return 0;
        }
        return 1;
    }
    return 1;
}

int AQV_LBODY::is_clear_of_excluded(AQV_AFF* candidate) {
    if (!m_extractOnly) return 1;
    // In extract-only mode a missing exclusion list counts as not clear, unlike an empty list,
    // which excludes nothing.
    if (!m_excluded) return 0;
    bool clash = false;
    ForFirstFaces(candidate, [&](int f) {
        for (int i = 0; i < m_excluded->num_entry() && !clash; ++i)
            ForFirstFaces(static_cast<AQV_AFF*>((*m_excluded)[i]), [&](int g) { clash = clash || f == g; });
    });
    return clash ? 0 : 1;
}

void AQV_LBODY::consume_feature_faces(AQV_AFF* candidate) {
    ForFirstFaces(candidate, [&](int f) {
        // m_picked is left alone, so the picked test of mode 1 still knows these faces afterwards.
        for (AqvLinkList<int>* list : {&m_candidates, &m_firstRing, &m_secondRing})
            for (int i = 0; i < kMaxSteps && list->remove(f); ++i) {
            }
        if (AQV_FACE* face = find_face(f)) m_candidateFaces.remove(face);
    });
}
