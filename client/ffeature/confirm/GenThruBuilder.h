// The generic through-feature builder: for a pair of coedges of a convex run, a walk over the faces
// around the feature that sorts them into the faces on its two sides, the walked wall faces, the
// faces in the gaps and the faces beyond. The builder decides what a face and a coedge step mean;
// its build state decides where the walk goes at each transition. Three shapes: one shell of
// walls, several shells, and a shell of closed faces.
#pragma once

#include "containers/AQVLinList.h"

class AQV_COEDGE;
class AQV_FACE;
class WQCAffUpdate;

class GenThruFeatBuilder {
public:
    class GenThruBuildState {
    public:
        virtual ~GenThruBuildState() = default;
        virtual int on_first_transition(AQV_COEDGE* coedge, AQV_COEDGE*& nextStart);
        virtual int on_loop_end(AQV_COEDGE*& nextStart, AQV_COEDGE* first, int transitionSeen);
        virtual int on_transition(AQV_COEDGE* coedge, AQV_COEDGE*& nextStart) = 0;
        // Sets the one routing mode given and clears the others.
        void only(int& mode);

        int side_a = 0;
        int side_b = 0;
        int gap = 0;
        int far = 0;
        int face_ok = 0;
        int toggle = 0;
        int started = 0;
        int failed_faces = 0;
    };
    class GenThruUniShellBuildState;
    class GenThruMultiShellBuildState;
    class GenThruPeriodicShellBuildState;

    GenThruFeatBuilder(AQV_COEDGE* start, AQV_COEDGE* end);
    GenThruFeatBuilder(const GenThruFeatBuilder&) = delete;
    GenThruFeatBuilder& operator=(const GenThruFeatBuilder&) = delete;

    virtual int face_test(AQV_FACE* face) = 0;
    virtual int run() = 0;
    virtual int build(GenThruBuildState* state);
    virtual ~GenThruFeatBuilder() = default;
    virtual int is_valid() { return valid; }
    // Moves the coedge to the next of its loop; transition says whether the walk turns there.
    virtual int advance(AQV_COEDGE*& coedge, int& transition) = 0;
    virtual int accepts_walked_face(AQV_FACE* face);
    virtual int finish(GenThruBuildState& state);
    virtual int is_open_face(AQV_FACE* face);
    virtual int add_all_to_side_a(AQV_Lin_List& faces);
    virtual int add_to_side_a(AQV_FACE* face);
    virtual int add_all_to_side_b(AQV_Lin_List& faces);
    virtual int add_to_side_b(AQV_FACE* face);

    AQV_COEDGE* start_coedge;
    AQV_COEDGE* end_coedge;
    AQV_Lin_List side_a_faces;
    AQV_Lin_List side_b_faces;
    AQV_Lin_List walked_faces;
    AQV_Lin_List gap_faces;
    AQV_Lin_List far_faces;
    int valid = 0;
};

class GenThruSingleShellFeatBuilder : public GenThruFeatBuilder {
public:
    using GenThruFeatBuilder::GenThruFeatBuilder;
    int face_test(AQV_FACE*) override { return 1; }
    int run() override;
    int advance(AQV_COEDGE*& coedge, int& transition) override;
    int finish(GenThruBuildState& state) override;
};

class GenThruMulitpleShellFeatBuilder : public GenThruFeatBuilder {
public:
    using GenThruFeatBuilder::GenThruFeatBuilder;
    int face_test(AQV_FACE* face) override;
    int run() override;
    int is_valid() override;
    int advance(AQV_COEDGE*& coedge, int& transition) override;
    int accepts_walked_face(AQV_FACE* face) override;
};

class GenThruPeriodicShellFeatBuilder : public GenThruFeatBuilder {
public:
    using GenThruFeatBuilder::GenThruFeatBuilder;
    int face_test(AQV_FACE* face) override;
    int run() override;
    int advance(AQV_COEDGE*& coedge, int& transition) override;
    int accepts_walked_face(AQV_FACE* face) override;
};

// 1 several shells, 2 one shell, 3 a shell of closed faces; 0 on failure.
int through_shell_kind(AQV_COEDGE* first, AQV_COEDGE* last);
// A new builder of that shape (the caller deletes it), or null.
GenThruFeatBuilder* make_gen_thru_builder(AQV_COEDGE* first, AQV_COEDGE* last);
// The candidate builder of the generic through route: convex runs only.
int generic_through_candidate(AQV_COEDGE* first, AQV_COEDGE* last, int runNotConvex, WQCAffUpdate*& record);
