// The recognition body of local recognition: faces only for the picked faces and three rings of
// neighbours round them; loops, numbers and classes only for the first two rings; and the tests
// by which the extraction rejects candidate features away from the picked faces.
#pragma once

#include "ffeature/topology/AqvBody.h"

// The extension of a face set used by local recognition in mode 1: replaces the faces by the face
// set of the feature around them, grown as the kind (1 or 2) says. The feature-removal code above
// this library provides it; the local recognition driver hands it to the body.
using AqvFaceSetExtension = void (*)(AqvLinkList<int>& faces, int kind);

class AQV_LBODY : public AQV_BODY {
public:
    // extractOnly 0: the picked tags are faces of the part that was read, found in the working body
    // through their part links; otherwise they are faces of the working body.
    AQV_LBODY(int body, const AqvLinkList<int>& picked, int extractOnly);
    ~AQV_LBODY() override = default;

    int init(AQV_Lin_List* faces, int replace) override;
    int init_dts() override;
    void remove_face(AQV_FACE* face) override;
    void reclassify() override;
    int accept_feature_faces(AQV_AFF* candidate, int& resultBits) override;
    int is_clear_of_excluded(AQV_AFF* candidate) override;
    int is_extract_only() override { return m_extractOnly; }
    void consume_feature_faces(AQV_AFF* candidate) override;

    int candidate_count() const { return m_picked.GetCount() == 0 ? 0 : m_candidateFaces.num_entry(); }
    int is_candidate_face(AQV_FACE* face) const { return m_candidateFaces.find(face) ? 1 : 0; }

    int m_extractOnly;
    int m_localMode = 0;
    int m_extensionKind = 0;
    AqvFaceSetExtension m_extendFaceSet = nullptr;  // none: mode 1 keeps the picked faces as they are
    AqvLinkList<int> m_picked;
    AqvLinkList<int> m_candidates;
    AqvLinkList<int> m_firstRing;
    AqvLinkList<int> m_secondRing;
    AQV_Lin_List m_localFaces;
    AQV_Lin_List m_candidateFaces;
    AQV_Lin_List* m_excluded = nullptr;  // AQV_AFF records, not owned
};

