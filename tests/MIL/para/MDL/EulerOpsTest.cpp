// In-place topology edits through the Euler operations and the re-attachment of geometry, on a
// kernel block and its B-curve copy.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEulerOps.h"
#include "ModelOpsFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_euler.h"
#include "pk/api/pk_geom.h"
#include "pk/api/pk_sweep.h"
#include "pk/api/pk_topol.h"

namespace eulertest {

constexpr int kNoEntity = 987654321;

template <class F> std::vector<int> Ask(F ask, int owner) {
    int n = 0;
    int* tags = nullptr;
    std::vector<int> out;
    if (ask(owner, &n, &tags) != PK_ERROR_no_errors)
        return out;
    out.assign(tags, tags + n);
    PK_MEMORY_free(tags);
    return out;
}

std::vector<int> Faces(int body) {
    return Ask(PK_BODY_ask_faces, body);
}
std::vector<int> Edges(int body) {
    return Ask(PK_BODY_ask_edges, body);
}
std::vector<int> Vertices(int body) {
    return Ask(PK_BODY_ask_vertices, body);
}
std::vector<int> Loops(int face) {
    return Ask(PK_FACE_ask_loops, face);
}
std::vector<int> Fins(int loop) {
    return Ask(PK_LOOP_ask_fins, loop);
}

bool IsLive(int tag) {
    PK_LOGICAL_t is = PK_LOGICAL_false;
    return PK_ENTITY_is(tag, &is) == PK_ERROR_no_errors && is;
}

int CurveOf(int edge) {
    PK_CURVE_t curve = 0;
    PK_EDGE_ask_curve(edge, &curve);
    return curve;
}

int ClassOf(int entity) {
    PK_CLASS_t c = 0;
    PK_ENTITY_ask_class(entity, &c);
    return c;
}

int PointOf(int vertex) {
    PK_POINT_t point = 0;
    PK_VERTEX_ask_point(vertex, &point);
    return point;
}

QVPosition PositionOf(int vertex) {
    PK_POINT_sf_t sf;
    if (PK_POINT_ask(PointOf(vertex), &sf) != PK_ERROR_no_errors)
        return QVPosition(-999, -999, -999);
    return QVPosition(sf.position.coord);
}

std::vector<int> EndsOf(int edge) {
    PK_VERTEX_t v[2] = {0, 0};
    PK_EDGE_ask_vertices(edge, v);
    return {v[0], v[1]};
}

int FinEnd(int fin) {
    PK_VERTEX_t v[2] = {0, 0};
    PK_FIN_ask_vertices(fin, v);
    return v[1];
}

int FinEdge(int fin) {
    PK_EDGE_t edge = 0;
    PK_FIN_ask_edge(fin, &edge);
    return edge;
}

bool IsValid(int body) {
    return QVBody(body).CheckValid().GetValue() == 1;
}

// Every edge with its curve and vertices, every vertex with its point: what a roll-back keeps.
std::string Signature(int body) {
    std::string s;
    for (int f : Faces(body))
        s += "f" + std::to_string(f) + " ";
    for (int e : Edges(body)) {
        const std::vector<int> ends = EndsOf(e);
        s += "e" + std::to_string(e) + ":" + std::to_string(CurveOf(e)) + "," + std::to_string(ends[0]) +
             "," + std::to_string(ends[1]) + " ";
    }
    for (int v : Vertices(body))
        s += "v" + std::to_string(v) + ":" + std::to_string(PointOf(v)) + " ";
    return s;
}

double Distance(const QVPosition& a, const QVPosition& b) {
    return std::sqrt((a.x() - b.x()) * (a.x() - b.x()) + (a.y() - b.y()) * (a.y() - b.y()) +
                     (a.z() - b.z()) * (a.z() - b.z()));
}

// The unit block [0,4] x [0,3] x [0,2]; the top face (normal +z) and its loop.
struct BlockFixture {
    int body = 0;
    int top = 0;
    int topLoop = 0;
};

BlockFixture MakeBlock() {
    BlockFixture b;
    b.body = opstest::Block(QVPosition(0, 0, 0), QVPosition(4, 3, 2));
    for (int f : Faces(b.body))
        if (opstest::FaceNormal(f).z() > 0.5)
            b.top = f;
    b.topLoop = Loops(b.top).front();
    return b;
}

// The block with every edge curve replaced by a B-curve copy, as exported parts carry them.
BlockFixture MakeBCurveBlock() {
    BlockFixture b = MakeBlock();
    for (int e : Edges(b.body)) {
        const int bcurve = opstest::AsBCurve(CurveOf(e));
        const PK_TOPOL_t topol = e;
        EXPECT_EQ(PK_TOPOL_detach_geom(1, &topol), PK_ERROR_no_errors);
        EXPECT_EQ(PK_EDGE_attach_curves(1, &e, &bcurve), PK_ERROR_no_errors);
    }
    EXPECT_TRUE(IsValid(b.body));
    return b;
}

TEST(QVEulerOps, HandlesThatNameNoEntityAreRefusedAndTheBodyIsUntouched) {
    const BlockFixture b = MakeBlock();
    const int edge = Edges(b.body).front();
    const int vertex = EndsOf(edge)[0];
    const int fin = Fins(b.topLoop).front();
    const int curve = CurveOf(edge);
    const std::string before = Signature(b.body);
    const QVEulerOps ops;
    const QVGeomAttacher attach;
    QVEdge e;
    MILVertex v;
    QVFace f;
    QVLoop l;
    QVTagList out;
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"MergeEdgesAtVertex vertex",
         [&] { return ops.MergeEdgesAtVertex(MILVertex(kNoEntity), QVEdge(edge), 1); }},
        {"MergeEdgesAtVertex edge",
         [&] { return ops.MergeEdgesAtVertex(MILVertex(vertex), QVEdge(kNoEntity), 1); }},
        {"MergeVertices", [&] { return ops.MergeVertices(QVEdge(edge), MILVertex(kNoEntity)); }},
        {"DeleteEdgeWithFace", [&] { return ops.DeleteEdgeWithFace(QVEdge(kNoEntity), QVFace(b.top)); }},
        {"DeleteRingFace", [&] { return ops.DeleteRingFace(QVEdge(kNoEntity), QVFace(b.top)); }},
        {"DeleteEdgeMakeLoop", [&] { return ops.DeleteEdgeMakeLoop(QVEdge(kNoEntity), l); }},
        {"UnslitFace", [&] { return ops.UnslitFace(QVFace(kNoEntity), QVEdge(edge)); }},
        {"OpenZip", [&] { return ops.OpenZip(QVEdge(edge), QVCoEdge(kNoEntity), e, v); }},
        {"SplitVertex",
         [&] { return ops.SplitVertex(MILVertex(vertex), QVCoEdge(fin), QVCoEdge(kNoEntity), e, v); }},
        {"MakeEdgeFace",
         [&] { return ops.MakeEdgeFace(QVLoop(kNoEntity), MILVertex(vertex), MILVertex(vertex), e, f); }},
        {"SplitEdge", [&] { return ops.SplitEdge(QVEdge(kNoEntity), MILVertex(vertex), v, e); }},
        {"DeleteMakeEdge",
         [&] {
             return ops.DeleteMakeEdge(QVLoop(b.topLoop), QVLoop(kNoEntity), MILVertex(vertex),
                                       MILVertex(vertex), e);
         }},
        {"MakeEdge", [&] { return ops.MakeEdge(QVLoop(b.topLoop), QVCoEdge(kNoEntity), v, e); }},
        {"DeleteVertex", [&] { return ops.DeleteVertex(MILVertex(kNoEntity)); }},
        {"SlitEdge", [&] { return ops.SlitEdge(QVCoEdge(kNoEntity), f, e); }},
        {"SlitEdgeBySense", [&] { return ops.SlitEdgeBySense(QVCoEdge(kNoEntity), 1, f, e); }},
        {"CloseZip", [&] { return ops.CloseZip(QVEdge(kNoEntity), QVEdge(edge)); }},
        {"AttachSurface", [&] { return attach.AttachSurface(QVFace(kNoEntity), QVSurface(kNoEntity), 1); }},
        {"AttachCurve", [&] { return attach.AttachCurve(QVEdge(edge), QVCurve(kNoEntity), 1, 0); }},
        {"AttachCurveAt",
         [&] {
             return attach.AttachCurveAt(QVEdge(kNoEntity), QVCurve(curve), 1, QVPosition(), QVPosition());
         }},
        {"AttachPoint", [&] { return attach.AttachPoint(MILVertex(kNoEntity), QVPosition()); }},
        {"ResetPrecision", [&] { return attach.ResetPrecision(QVEdge(kNoEntity)); }},
    };
    for (const auto& [name, call] : calls) {
        EXPECT_EQ(call(), 0) << name;
        EXPECT_EQ(Signature(b.body), before) << name;
        EXPECT_TRUE(e.IsNull() && v.IsNull() && f.IsNull() && l.IsNull()) << name;
    }
    EXPECT_EQ(out.GetCount(), 0);
}

TEST(QVEulerOps, SplitEdgeNeedsAnEndOfTheEdgeAndMergeWithKeptCurveUndoesIt) {
    for (const bool bcurves : {false, true}) {
        SCOPED_TRACE(bcurves ? "B-curve edges" : "line edges");
        const BlockFixture b = bcurves ? MakeBCurveBlock() : MakeBlock();
        const QVEulerOps ops;
        const QVGeomAttacher attach;
        const std::vector<int> edges = Edges(b.body);
        const int edge = edges.front();
        const std::vector<int> ends = EndsOf(edge);
        int elsewhere = 0;
        for (int v : Vertices(b.body))
            if (v != ends[0] && v != ends[1])
                elsewhere = v;
        MILVertex madeVertex;
        QVEdge madeEdge;
        const std::string before = Signature(b.body);
        EXPECT_EQ(ops.SplitEdge(QVEdge(edge), MILVertex(elsewhere), madeVertex, madeEdge), 0);
        EXPECT_EQ(Signature(b.body), before);

        const QVPosition start = PositionOf(ends[0]), end = PositionOf(ends[1]);
        const QVPosition middle((start.x() + end.x()) / 2, (start.y() + end.y()) / 2,
                                (start.z() + end.z()) / 2);
        ASSERT_EQ(ops.SplitEdge(QVEdge(edge), MILVertex(ends[0]), madeVertex, madeEdge), 1);
        // The edge keeps its start and runs to the new vertex; the caller attaches the geometry.
        EXPECT_EQ(EndsOf(edge)[1], madeVertex.GetTag());
        ASSERT_EQ(attach.AttachPoint(madeVertex, middle), 1);
        int copy = 0;
        ASSERT_EQ(PK_ENTITY_copy(CurveOf(edge), &copy), PK_ERROR_no_errors);
        ASSERT_EQ(attach.AttachCurve(madeEdge, QVCurve(copy), 1, 0), 1);
        ASSERT_TRUE(IsValid(b.body));

        const int formerCurve = CurveOf(edge);
        const int formerClass = ClassOf(formerCurve);
        ASSERT_EQ(ops.MergeEdgesAtVertex(madeVertex, QVEdge(edge), 1), 1);
        EXPECT_FALSE(IsLive(madeVertex.GetTag()));
        EXPECT_FALSE(IsLive(madeEdge.GetTag()));
        // The surviving edge lies on a copy of its own former curve, reaching the far vertex where it was.
        EXPECT_NE(CurveOf(edge), formerCurve);
        EXPECT_EQ(ClassOf(CurveOf(edge)), formerClass);
        EXPECT_EQ(EndsOf(edge), ends);
        EXPECT_LT(Distance(PositionOf(ends[1]), end), 1e-9);
        EXPECT_TRUE(IsValid(b.body));
        EXPECT_EQ(Edges(b.body).size(), 12u);
    }
}

TEST(QVGeomAttacher, AttachCurveAgainstTheEdgeLeavesTheEdgeOnAReversedCopy) {
    for (const bool bcurves : {false, true}) {
        SCOPED_TRACE(bcurves ? "B-curve edges" : "line edges");
        const BlockFixture b = bcurves ? MakeBCurveBlock() : MakeBlock();
        const int edge = Edges(b.body).front();
        const std::vector<int> ends = EndsOf(edge);
        const QVPosition start = PositionOf(ends[0]), end = PositionOf(ends[1]);
        // A curve that runs the other way, a little off the edge: the vertices move onto it.
        int given = opstest::Line(end + QVVector(0, 0, 1e-7), start + QVVector(0, 0, 1e-7));
        if (bcurves)
            given = opstest::AsBCurve(given);
        const QVGeomAttacher attach;
        ASSERT_EQ(attach.AttachCurve(QVEdge(edge), QVCurve(given), 0, 0), 1);
        EXPECT_FALSE(IsLive(given));
        EXPECT_NE(CurveOf(edge), 0);
        EXPECT_NE(CurveOf(edge), given);
        EXPECT_EQ(EndsOf(edge), ends);
        EXPECT_LT(Distance(PositionOf(ends[0]), start), 2e-7);
        EXPECT_GT(Distance(PositionOf(ends[0]), start), 5e-8);
        PK_CURVE_t curve = 0;
        PK_LOGICAL_t runsWithEdge = PK_LOGICAL_false;
        ASSERT_EQ(PK_EDGE_ask_oriented_curve(edge, &curve, &runsWithEdge), PK_ERROR_no_errors);
        EXPECT_TRUE(runsWithEdge);
        EXPECT_TRUE(IsValid(b.body));
    }
}

// A refused attachment after the edge's own curve came off is undone: the edge keeps its curve, its
// vertices their points, and the body stays valid.
TEST(QVGeomAttacher, ARefusedAttachmentLeavesTheEdgeOrFaceAsItWas) {
    const BlockFixture b = MakeBlock();
    const int edge = Edges(b.body).front();
    PK_SURF_t surface = 0;
    ASSERT_EQ(PK_FACE_ask_surf(b.top, &surface), PK_ERROR_no_errors);
    int orphanSurface = 0;
    ASSERT_EQ(PK_ENTITY_copy(surface, &orphanSurface), PK_ERROR_no_errors);
    const int orphanCurve = opstest::Line(QVPosition(0, 0, 0), QVPosition(1, 0, 0));
    const QVGeomAttacher attach;
    const std::string before = Signature(b.body);
    struct Case {
        const char* name;
        std::function<int()> call;
    };
    const std::vector<Case> cases = {
        {"curve with the edge",
         [&] { return attach.AttachCurve(QVEdge(edge), QVCurve(orphanSurface), 1, 0); }},
        {"curve at positions",
         [&] {
             return attach.AttachCurveAt(QVEdge(edge), QVCurve(orphanSurface), 1, QVPosition(), QVPosition());
         }},
        {"reversed curve", [&] { return attach.AttachCurve(QVEdge(edge), QVCurve(orphanSurface), 0, 1); }},
        {"surface", [&] { return attach.AttachSurface(QVFace(b.top), QVSurface(orphanCurve), 1); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), 0) << c.name;
        EXPECT_EQ(Signature(b.body), before) << c.name;
        EXPECT_NE(CurveOf(edge), 0) << c.name;
        EXPECT_TRUE(IsLive(orphanSurface) && IsLive(orphanCurve)) << c.name;
        EXPECT_TRUE(IsValid(b.body)) << c.name;
    }
}

TEST(QVGeomAttacher, ResetPrecisionIsOneOnlyForTheAcceptedAnswer) {
    const BlockFixture b = MakeBlock();
    const std::vector<int> edges = Edges(b.body);
    const QVGeomAttacher attach;
    // An accurate edge, and a tolerant one whose curve passes its vertices: both are reported reset.
    EXPECT_EQ(attach.ResetPrecision(QVEdge(edges[0])), 1);
    ASSERT_EQ(PK_EDGE_set_precision(edges[1], 1e-3), PK_ERROR_no_errors);
    EXPECT_EQ(attach.ResetPrecision(QVEdge(edges[1])), 1);
    // A tolerant edge whose vertex lies off its curve: the kernel answers without error but does
    // not reset it.
    ASSERT_EQ(PK_EDGE_set_precision(edges[2], 1e-3), PK_ERROR_no_errors);
    const int vertex = EndsOf(edges[2])[0];
    const QVPosition moved = PositionOf(vertex) + QVVector(0, 0, 1e-4);
    ASSERT_EQ(attach.AttachPoint(MILVertex(vertex), moved), 1);
    PK_EDGE_reset_prec_t answer = 0;
    ASSERT_EQ(PK_EDGE_reset_precision(edges[2], &answer), PK_ERROR_no_errors);
    ASSERT_NE(answer, PK_EDGE_reset_prec_ok_c);
    EXPECT_EQ(attach.ResetPrecision(QVEdge(edges[2])), 0);
}

TEST(QVEulerOps, FaceSplitsAndSlitsAreUndoneByTheirInverses) {
    const BlockFixture b = MakeBlock();
    const QVEulerOps ops;
    const QVGeomAttacher attach;
    const std::vector<int> fins = Fins(b.topLoop);
    ASSERT_EQ(fins.size(), 4u);
    const int a = FinEnd(fins[0]), c = FinEnd(fins[2]);

    // A diagonal across the top face splits it; deleting the diagonal with the new face merges it back.
    QVEdge diagonal;
    QVFace half;
    ASSERT_EQ(ops.MakeEdgeFace(QVLoop(b.topLoop), MILVertex(a), MILVertex(c), diagonal, half), 1);
    ASSERT_EQ(attach.AttachCurve(diagonal, QVCurve(opstest::Line(PositionOf(a), PositionOf(c))), 1, 0), 1);
    EXPECT_EQ(Faces(b.body).size(), 7u);
    EXPECT_TRUE(IsValid(b.body));
    ASSERT_EQ(ops.DeleteEdgeWithFace(diagonal, half), 1);
    EXPECT_FALSE(IsLive(half.GetTag()));
    EXPECT_TRUE(IsLive(b.top));
    EXPECT_EQ(Faces(b.body).size(), 6u);
    EXPECT_TRUE(IsValid(b.body));

    // Slitting an edge puts a face of no area beside it; unslitting takes it out again.
    const int slitFin = Fins(Loops(b.top).front()).front();
    QVFace slit;
    QVEdge slitEdge;
    ASSERT_EQ(ops.SlitEdge(QVCoEdge(slitFin), slit, slitEdge), 1);
    EXPECT_EQ(Faces(b.body).size(), 7u);
    EXPECT_EQ(FinEdge(slitFin), slitEdge.GetTag());
    ASSERT_EQ(ops.UnslitFace(slit, slitEdge), 1);
    EXPECT_EQ(Faces(b.body).size(), 6u);
    // The side given by number: 1 moves the coedge itself, whichever way it runs along its edge.
    for (const int fin : {slitFin, Fins(Loops(b.top).front())[1]}) {
        ASSERT_EQ(ops.SlitEdgeBySense(QVCoEdge(fin), 1, slit, slitEdge), 1);
        EXPECT_EQ(FinEdge(fin), slitEdge.GetTag());
        ASSERT_EQ(ops.UnslitFace(slit, slitEdge), 1);
    }
    EXPECT_EQ(Faces(b.body).size(), 6u);
}

// The end cap of a cylinder is bounded by a ring edge; with two vertices on the ring it is bounded
// by two edges, which the deletion first merges into a ring again.
TEST(QVEulerOps, DeleteRingFaceTakesACapBoundedByARingOrByTwoEdges) {
    for (const int vertices : {0, 2}) {
        SCOPED_TRACE(vertices);
        const int body = opstest::Cylinder(QVPosition(0, 0, 0), QVVector(0, 0, 1), 2.0, 3.0);
        int cap = 0;
        for (int f : Faces(body))
            if (opstest::FaceNormal(f).z() > 0.5)
                cap = f;
        ASSERT_NE(cap, 0);
        int ring = FinEdge(Fins(Loops(cap).front()).front());
        const int circle = CurveOf(ring);
        for (int i = 0; i < vertices; ++i) {
            PK_VERTEX_t v = 0;
            PK_EDGE_t e = 0;
            ASSERT_EQ(PK_EDGE_euler_split(ring, PK_LOGICAL_true, &v, &e), PK_ERROR_no_errors);
            ASSERT_EQ(QVGeomAttacher().AttachPoint(MILVertex(v), QVPosition(i == 0 ? 2 : -2, 0, 3)), 1);
            if (e != 0) {
                int copy = 0;
                ASSERT_EQ(PK_ENTITY_copy(circle, &copy), PK_ERROR_no_errors);
                const PK_TOPOL_t t = e;
                PK_TOPOL_detach_geom(1, &t);
                ASSERT_EQ(PK_EDGE_attach_curves(1, &e, &copy), PK_ERROR_no_errors);
            }
        }
        ASSERT_EQ(Fins(Loops(cap).front()).size(), vertices == 0 ? 1u : 2u);
        const size_t edgesBefore = Edges(body).size();
        ASSERT_EQ(QVEulerOps().DeleteRingFace(QVEdge(ring), QVFace(cap)), 1);
        EXPECT_FALSE(IsLive(cap));
        EXPECT_FALSE(IsLive(ring));
        EXPECT_EQ(Faces(body).size(), 2u);
        EXPECT_EQ(Edges(body).size(), edgesBefore - (vertices == 0 ? 1u : 2u));
    }
}

TEST(QVEulerOps, VertexSplitsAndZipsGiveTheNewVertexItsPosition) {
    const BlockFixture b = MakeBlock();
    const QVEulerOps ops;
    const std::vector<int> fins = Fins(b.topLoop);
    // Open a slot along the second edge of the top loop at the end of the first coedge.
    const int fin = fins[0];
    const int corner = FinEnd(fin);
    const int edge = FinEdge(fins[1]);
    const QVPosition at = PositionOf(corner);
    QVEdge slot;
    MILVertex split;
    ASSERT_EQ(ops.OpenZip(QVEdge(edge), QVCoEdge(fin), slot, split), 1);
    EXPECT_LT(Distance(PositionOf(split.GetTag()), at), 1e-12);
    EXPECT_NE(CurveOf(slot.GetTag()), 0);
    EXPECT_NE(CurveOf(slot.GetTag()), CurveOf(edge));
    ASSERT_EQ(ops.CloseZip(QVEdge(edge), slot), 1);
    EXPECT_EQ(Edges(b.body).size(), 12u);
    EXPECT_TRUE(IsValid(b.body));

    // Split a top corner between the two top coedges that end at it: the new vertex sits where the
    // corner was and the new edge joins them.
    const std::vector<int> now = Fins(Loops(b.top).front());
    const int v = FinEnd(now[0]);
    int other = 0;
    for (int f : Faces(b.body)) {
        if (f == b.top)
            continue;
        for (int l : Loops(f))
            for (int g : Fins(l))
                if (FinEnd(g) == v && FinEdge(g) == FinEdge(now[1]))
                    other = g;
    }
    ASSERT_NE(other, 0);
    QVEdge joint;
    MILVertex twin;
    ASSERT_EQ(ops.SplitVertex(MILVertex(v), QVCoEdge(now[0]), QVCoEdge(other), joint, twin), 1);
    EXPECT_LT(Distance(PositionOf(twin.GetTag()), PositionOf(v)), 1e-12);
    EXPECT_EQ(Edges(b.body).size(), 13u);
    // The new edge has no curve; merging its far end back removes it.
    EXPECT_EQ(CurveOf(joint.GetTag()), 0);
    ASSERT_EQ(ops.MergeVertices(joint, MILVertex(v)), 1);
    EXPECT_EQ(Edges(b.body).size(), 12u);
    EXPECT_TRUE(IsValid(b.body));
}

TEST(QVEulerOps, DeleteFacesHandsOutTheFacesThatCloseTheOpenings) {
    const BlockFixture b = MakeBlock();
    const QVEulerOps ops;
    QVTagList none, closing;
    EXPECT_EQ(ops.DeleteFaces(none, 0, 0, nullptr, closing), 0);
    EXPECT_EQ(Faces(b.body).size(), 6u);

    QVTagList faces, group;
    faces.push(b.top);
    for (int fin : Fins(b.topLoop))
        group.push(FinEdge(fin));
    closing.push(b.top); // entries already there stay and are not repeated
    ASSERT_EQ(ops.DeleteFaces(faces, 0, 1, &group, closing), 1);
    EXPECT_FALSE(IsLive(b.top));
    ASSERT_EQ(closing.GetCount(), 2);
    const int cap = closing[1];
    EXPECT_TRUE(IsLive(cap));
    PK_SURF_t surface = 0;
    PK_FACE_ask_surf(cap, &surface);
    EXPECT_EQ(surface, 0); // the opening is closed by a face without a surface
    EXPECT_EQ(Faces(b.body).size(), 6u);
}

} // namespace eulertest
