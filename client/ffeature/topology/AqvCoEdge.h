// Co-edge links and face adjacency of the recognition body.
//
// Every loop of a recognition face holds a closed ring of AQV_COEDGE objects, one per kernel
// co-edge; the body links each to its partner on the face across the edge. The ring-and-partner
// structure is the adjacency graph that the signature numbers, the feature clues and the
// feature-volume update walk. Convexity and corner kinds are computed on first use and cached.
//
// With the control m_bFilletedFeature on, a chamfer or fillet face that carries blend data
// (AQV_CFL_DATA) is transparent: the walks and queries "through blends" look past it to the faces
// on its other side.
#pragma once

#include "containers/AQVLinList.h"
#include "geometry/QVVector.h"

class AQV_FACE;
class AQV_LOOP;
class CflFeature;

class AQV_COEDGE {
public:
    // Links previous's next and next's previous to the new co-edge when they are given; corner
    // kinds 2 (not determined), flags 0, angle 0.
    AQV_COEDGE(int tag, AQV_COEDGE* previous, AQV_COEDGE* next, int convexity);
    // Clears the partner's partner link.
    ~AQV_COEDGE();
    AQV_COEDGE(const AQV_COEDGE&) = delete;
    AQV_COEDGE& operator=(const AQV_COEDGE&) = delete;

    void set_next(AQV_COEDGE* c) { m_next = c; }
    void set_previous(AQV_COEDGE* c) { m_previous = c; }
    void set_start_corner_kind(int kind) { m_startKind = kind; }
    void set_end_corner_kind(int kind) { m_endKind = kind; }
    // Links the two as each other's partner.
    static void link(AQV_COEDGE* a, AQV_COEDGE* b);

    // The face of the own loop; the face of the partner's loop (null without a partner); that
    // face, or with a transparent blend face there the first face on its other side.
    AQV_FACE* own_face() const;
    AQV_FACE* raw_adjacent_face() const;
    AQV_FACE* adjacent_face_through_blends() const;

    // The next (previous) co-edge of the ring; with m_bFilletedFeature on, co-edges without an
    // adjacent face through blends are skipped. This co-edge itself when the walk comes back to it,
    // null when the ring is broken.
    AQV_COEDGE* next_walk_coedge() const;
    AQV_COEDGE* previous_walk_coedge() const;
    // 1 when m_bFilletedFeature is on and there is no adjacent face through blends.
    int lacks_walk_partner() const;
    // The partner, or across a transparent blend face the co-edge of the face beyond that borders
    // the blend.
    AQV_COEDGE* partner_beyond_blend() const;
    // 1 for a co-edge with the concave-turn flag at the boundary between a blend face and a face
    // that is not one of its sides.
    int is_blend_boundary() const;

    // 1 convex, 0 not convex, 2 not determined; computed once and shared with the partner.
    int convexity(double* angle = nullptr);
    // The blend sense of a transparent blend face on either side, else convexity.
    int convexity_through_blends(double* angle = nullptr);
    // The corner kinds at the start (with the previous co-edge) and end (with the next): 0, 1, or
    // 2 for not determined. Computed only once the co-edge has a partner.
    int start_corner_kind();
    int end_corner_kind();
    // pi less the angle between this co-edge's end tangent and the next one's start tangent.
    double corner_angle() const;

    int m_tag;
    AQV_COEDGE* m_previous;
    AQV_COEDGE* m_next;
    AQV_COEDGE* m_partner = nullptr;
    AQV_LOOP* m_loop = nullptr;
    int m_convexity;
    double m_angle = 0.0;
    int m_startKind = 2;
    int m_endKind = 2;
    int m_concaveTurn = 0;
    int m_bend = 0;
};

// 1 when the co-edge's start or end corner kind is 1 or its concave-turn flag is set; 0 for null.
int is_smooth_marked(AQV_COEDGE* coedge);
// The kind of the corner between a and b (b is a's previous or next co-edge): 0, 1, or 2.
int classify_corner(AQV_COEDGE* a, AQV_COEDGE* b);
// 0 when a and b are parallel; else 1 when the unit vector of a x b has a dot product with n of at
// most QV_RESABS, else 0.
int turns_right(const QVVector& a, const QVVector& b, const QVUnitVector& n);

// The chamfer or fillet data of a transparent blend face: the faces on its two sides and further
// faces. The feature is not owned.
class AQV_CFL_DATA {
public:
    AQV_CFL_DATA(CflFeature* feature, const AQV_Lin_List& side1, const AQV_Lin_List& side2,
                 const AQV_Lin_List& further);
    virtual ~AQV_CFL_DATA() = default;
    AQV_CFL_DATA(const AQV_CFL_DATA&) = delete;
    AQV_CFL_DATA& operator=(const AQV_CFL_DATA&) = delete;

    CflFeature* feature() const { return m_feature; }
    // List 1, 2 or 3 (any other number: null).
    AQV_Lin_List* list(int which);

    CflFeature* m_feature;
    AQV_Lin_List m_list1;
    AQV_Lin_List m_list2;
    AQV_Lin_List m_list3;
};

// Face queries.
int faces_adjacent(AQV_FACE* face, AQV_FACE* other);
int faces_adjacent_through_blends(AQV_FACE* face, AQV_FACE* other);
int faces_share_vertex(AQV_FACE* face, AQV_FACE* other);
// 1 when a co-edge of face ends where a co-edge d of other starts or ends (find_touching_coedge)
// and face lies across neither of d's neighbours: the two faces meet at a vertex without sharing
// the edges that lead to it.
int faces_touch_at_vertex(AQV_FACE* face, AQV_FACE* other);
// The first co-edge of the kernel face (loops from its first proper one, each walked once) whose
// start or end position is the end position of the kernel co-edge; 0 when none.
int find_touching_coedge(int face, int coedge);
void find_coedge_to(AQV_FACE* face, AQV_FACE* other, AQV_COEDGE*& coedge, AQV_LOOP*& loop);
void find_coedge_to_through_blends(AQV_FACE* face, AQV_FACE* other, AQV_COEDGE*& coedge, AQV_LOOP*& loop);
AQV_COEDGE* find_coedge_to_any(AQV_Lin_List* faces, AQV_FACE* face);
// The convexity of the first co-edge of face bordering other; 2 when none borders it.
int convexity_between(AQV_FACE* face, AQV_FACE* other);
int convexity_between_through_blends(AQV_FACE* face, AQV_FACE* other);
// Over kernel faces: 1 convex, 0 not convex, 2 when they share no edge.
int kernel_convexity_between(int face, int other);
// 1 for the convex kernel convexity codes (0, 2, 5), else 0; the angle goes to the out value.
int coedge_convexity(int coedge, double* angle);
// The item at index, or null when the index is outside the list.
AQV_FACE* face_at(AQV_Lin_List* list, int index);
