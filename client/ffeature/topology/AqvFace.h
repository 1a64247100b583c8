// Recognition faces: one per kernel face of the recognition body, with its loops, their co-edge
// rings and the signature numbers from which the face type and clue are derived.
//
// DTS numbers count along the face's own boundary: dts1 co-edges, dts3 inner loops, dts4 convexity
// changes, dts5 changes of the neighbours' simplicity, dts6 smooth-corner runs. DFS numbers also
// look at the neighbours: dfs0 (a simple face), dfs1 (neighbours that are not), dfs3 (distinct
// simple neighbours across concave and convex edges). A value that cannot be determined is -1.
#pragma once

#include "containers/AQVLinList.h"
#include "ffeature/topology/AqvCoEdge.h"

class CflFeature;

// The base of faces and loops: an owned auxiliary list.
class AQV_ENT {
public:
    AQV_ENT() = default;
    ~AQV_ENT() { delete m_aux; }
    AQV_ENT(const AQV_ENT&) = delete;
    AQV_ENT& operator=(const AQV_ENT&) = delete;
    void set_aux(AQV_Lin_List* list) {
        if (list != m_aux) delete m_aux;
        m_aux = list;
    }
    AQV_Lin_List* aux() const { return m_aux; }

private:
    AQV_Lin_List* m_aux = nullptr;
};

class AQV_LOOP : public AQV_ENT {
public:
    explicit AQV_LOOP(int tag) : m_tag(tag) {}
    // Deletes the ring's co-edges.
    ~AQV_LOOP();

    // Builds the outer flag and the ring of co-edges from the kernel loop.
    void build_ring();
    int ring_size() const;
    // The ring's co-edge, or with m_bFilletedFeature on and no adjacent face through blends there,
    // the next walkable one; null without a ring.
    AQV_COEDGE* first_walk_coedge() const;
    // Unlinks one co-edge from the ring and deletes it.
    void remove_coedge(AQV_COEDGE* coedge);
    // The co-edge of the ring with that kernel tag, or null.
    AQV_COEDGE* find_coedge(int tag) const;
    // 1 when the loop is a single closed edge.
    int is_single_closed_edge() const;

    int m_tag;
    AQV_COEDGE* m_ring = nullptr;
    AQV_LOOP* m_next = nullptr;
    AQV_FACE* m_face = nullptr;
    int m_outer = 0;
    int m_vertexCheck = -1;
};

// The chamfer or fillet feature recorded on a kernel face. The chamfer and fillet recognition, a
// module above this one, registers its lookup; without one no face becomes a transparent blend.
typedef CflFeature* (*AqvBlendFeatureLookup)(int face);
void SetAqvBlendFeatureLookup(AqvBlendFeatureLookup lookup);
AqvBlendFeatureLookup GetAqvBlendFeatureLookup();

// A filter of the adjacency collectors: may replace the face and clear go-on; 0 rejects.
typedef int (*AqvFaceFilter)(AQV_FACE*& face, int& goOn);

class AQV_FACE : public AQV_ENT {
public:
    AQV_FACE(int tag, int surfaceKind, int approximated);
    virtual ~AQV_FACE();

    virtual int face_kind() const { return 1; }
    virtual void build_loops();
    virtual int collect_adjacent_faces(AQV_Lin_List* out, int allLoops, int withVertexNeighbours,
                                       AqvFaceFilter filter, AQV_Lin_List* second);
    virtual int collect_partner_faces(AQV_Lin_List* out, int allLoops, int withVertexNeighbours,
                                      AqvFaceFilter filter);
    virtual int is_simple_face() const { return m_dts1 == 4 && m_dts3 == 0 ? 1 : 0; }
    virtual int is_polygonal_plane() const;
    virtual int compute_dts4();
    virtual int compute_dts5();
    virtual int compute_dts6();
    virtual int count_smooth_runs() const;
    virtual void compute_dfs0();
    virtual void compute_dfs1();
    virtual void compute_dfs3();
    virtual void classify();

    void compute_dts1();
    void compute_dts3();

    // The chain becomes the face's loops (null empties them without deleting anything).
    void adopt_loops(AQV_LOOP* chain);
    // Unlinks and deletes a loop other than the first.
    void remove_loop(AQV_LOOP* loop);
    // Deletes every loop; the chain is empty afterwards.
    void delete_loops();
    AQV_COEDGE* find_coedge(int tag) const;
    AQV_LOOP* loop_bordering(AQV_FACE* other) const;
    int has_same_signature(AQV_FACE* other) const;
    double height_above(AQV_FACE* other) const;
    int vertex_only_neighbours(AQV_Lin_List* out);
    int loop_vertex_check();
    AQV_LOOP* loop_at(int index) const;
    int loop_count() const;

    // Chamfer and fillet transparency.
    void build_blend_data();
    void set_blend_data(CflFeature* feature, const AQV_Lin_List& side1, const AQV_Lin_List& side2,
                        const AQV_Lin_List& further);
    int is_blend() const { return m_blend && m_blendData ? 1 : 0; }
    AQV_CFL_DATA* blend_data() const { return m_blendData; }
    void blend_add(int which, AQV_FACE* face);
    void blend_add_all(int which, const AQV_Lin_List& faces);
    void blend_remove(int which, AQV_FACE* face);
    void blend_remove_all(int which, const AQV_Lin_List& faces);
    void blend_copy(int which, AQV_Lin_List& out) const;
    // The faces on the other side of the blend from face: list 2 for a face of list 1 and the other
    // way round; out is left alone otherwise.
    void other_side_faces(AQV_FACE* face, AQV_Lin_List& out) const;
    // 0 for a concave blend, 1 for a convex one, 2 for none or unknown.
    int blend_sense() const;
    int update_mark() const { return m_updateMark; }
    void set_update_mark(int mark) { m_updateMark = mark; }

    int m_tag;
    AQV_LOOP* m_loops = nullptr;
    int m_dts1 = 0;
    int m_dts3 = -1;
    int m_dts4 = -1;
    int m_dts5 = -1;
    int m_dts6 = -1;
    int m_dfs0 = 0;
    int m_dfs1 = -1;
    int m_dfs3Concave = -1;
    int m_dfs3Convex = -1;
    int m_faceType = 12;
    int m_clue = 11;
    int m_id = -1;
    int m_surfaceKind;
    int m_approximated;
    int m_blend = 0;
    AQV_CFL_DATA* m_blendData = nullptr;
    int m_updateMark = 0;
    int m_loopCheck = 0;
    int m_dfs3Error = 0;

protected:
    int collect_loop_adjacent(AQV_LOOP* loop, AQV_Lin_List* out, int withVertexNeighbours, AqvFaceFilter filter,
                              AQV_Lin_List* second);
    int collect_loop_partners(AQV_LOOP* loop, AQV_Lin_List* out, int withVertexNeighbours, AqvFaceFilter filter);
    // The faces around one loop across its edges (and, asked for, at its vertices), raw or through
    // blends; 0 when a co-edge has no neighbour or the filter stops the walk.
    int collect_loop_faces(AQV_LOOP* loop, AQV_Lin_List* out, int withVertexNeighbours, AqvFaceFilter filter,
                           AQV_Lin_List* second, bool throughBlends);
    int smooth_loop_test(AQV_LOOP* loop) const;
    int dual_side_test(int& flag);
};

// A face with two outer loops: the side face of a cylinder, cone, sphere zone or torus band.
class AQV_CLOSED_FACE : public AQV_FACE {
public:
    AQV_CLOSED_FACE(int tag, int surfaceKind, int approximated) : AQV_FACE(tag, surfaceKind, approximated) {}

    int face_kind() const override { return 2; }
    void build_loops() override;
    int collect_adjacent_faces(AQV_Lin_List* out, int allLoops, int withVertexNeighbours, AqvFaceFilter filter,
                               AQV_Lin_List* second) override;
    int collect_partner_faces(AQV_Lin_List* out, int allLoops, int withVertexNeighbours,
                              AqvFaceFilter filter) override;
    int is_simple_face() const override { return m_dts1 == 2 ? 1 : 0; }
    int compute_dts4() override;
    int compute_dts5() override;
    int compute_dts6() override;
    int count_smooth_runs() const override;
    void compute_dfs0() override;
    void compute_dfs1() override {}
    void classify() override;

    // 1 when the loops beyond the first two are capped by single-co-edge outer loops of plain faces.
    int inner_loops_capped() const;

    int m_singleLoop = 0;
};

// Loop-level numbers shared by both face classes.
int aqv_loop_convexity_changes(AQV_LOOP* loop);
int aqv_loop_simple_changes(AQV_LOOP* loop);
int aqv_loop_smooth_runs(AQV_LOOP* loop);
