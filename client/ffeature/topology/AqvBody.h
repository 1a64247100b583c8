// The recognition body: the working model of the feature-extraction core over one kernel body,
// with one recognition face per kernel face (in creation order, each with a 1-based id), their
// loops and partnered co-edge rings, kept current while extraction removes features.
#pragma once

#include "containers/AQVLinList.h"
#include "containers/AQVOrderedMap.h"
#include "ffeature/topology/AqvFace.h"

class AQV_AFF;

class AQV_BODY {
public:
    // Makes one recognition face per kernel face; builds no loops and computes no numbers.
    explicit AQV_BODY(int body);
    // Deletes every face of the list.
    virtual ~AQV_BODY();
    AQV_BODY(const AQV_BODY&) = delete;
    AQV_BODY& operator=(const AQV_BODY&) = delete;

    // Rebuilds the given faces after the kernel body changed (the list is rewritten in place);
    // 0 when a face's dts4 or dts6 cannot be determined.
    virtual int init(AQV_Lin_List* faces, int replace);
    // Builds all loops, links and numbers for the first time; 1 on success, 0 when the
    // application stops it or a number cannot be determined.
    virtual int init_dts();
    // Drops the face from the run's stack and queue and from the body, and deletes it.
    virtual void remove_face(AQV_FACE* face);
    virtual void reclassify();
    virtual int accept_feature_faces(AQV_AFF* candidate, int& resultBits);
    virtual int is_clear_of_excluded(AQV_AFF* candidate);
    virtual int is_extract_only();
    virtual void consume_feature_faces(AQV_AFF* candidate);

    // Gives the face its id and appends it; a null face is reported and not added.
    void add_face(AQV_FACE* face);
    void link_partners(AQV_FACE* face);
    // The face of a kernel face tag; null when the body has none.
    AQV_FACE* find_face(int tag);

    int tag() const { return m_tag; }
    AQV_Lin_List& faces() { return m_faces; }
    int face_count() const { return m_faces.num_entry(); }
    AQV_FACE* face(int i) const { return face_at(const_cast<AQV_Lin_List*>(&m_faces), i); }

protected:
    // The neighbour numbers of one face (dts4, dts5, dts6, then dfs0); 0, leaving dfs0 alone,
    // when dts4 or dts6 cannot be determined.
    static int compute_neighbour_numbers(AQV_FACE* face);

    int m_tag;
    AQV_Lin_List m_faces;
    AQVOrderedMap<int, AQV_FACE*> m_map;
};

// The face factory: a plane gives an AQV_FACE, a cylinder, cone, sphere, torus or other surface
// with exactly two outer loops an AQV_CLOSED_FACE (else an AQV_FACE), an undetermined surface no
// face. Null, reported, for a face without a surface.
AQV_FACE* make_face(int tag);
