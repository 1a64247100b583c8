#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "FeatureModelFixtures.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgWallChainFeature.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/WallChainRoutines.h"

namespace {

using fmtest::Faces;

// A small made-up topology: co-edges with partners, faces, ends and opposite co-edges; edges with
// their first co-edge and ends; face normals by face.
class FakeTopology : public WallChainTopology {
public:
    struct CoEdge {
        int partner, face, edge;
        QVPosition start, end;
    };
    std::map<int, CoEdge> coedges;
    std::map<int, std::vector<int>> loopWalk, faceEdges, opposite;
    std::map<int, QVUnitVector> normals;
    int steps = 0;

    void GetLoopWalk(int face, AQVList<int>& out) override {
        for (int c : loopWalk[face]) out.Append(c);
    }
    int GetPartner(int c) override { return coedges.count(c) ? coedges[c].partner : 0; }
    int GetFace(int c) override { return coedges.count(c) ? coedges[c].face : 0; }
    void GetOppositeCoEdges(int c, AQVList<int>& out) override {
        ++steps;
        for (int o : opposite[c]) out.Append(o);
    }
    QVPosition GetCoEdgeStart(int c) override { return coedges[c].start; }
    QVPosition GetCoEdgeEnd(int c) override { return coedges[c].end; }
    void GetFaceEdges(int face, AQVList<int>& out) override {
        for (int e : faceEdges[face]) out.Append(e);
    }
    int GetEdgeFirstCoEdge(int edge) override {
        for (auto& [tag, c] : coedges)
            if (c.edge == edge) return tag;
        return 0;
    }
    QVPosition GetEdgeStart(int edge) override { return coedges[GetEdgeFirstCoEdge(edge)].start; }
    QVPosition GetEdgeEnd(int edge) override { return coedges[GetEdgeFirstCoEdge(edge)].end; }
    QVUnitVector GetFaceNormal(int face, const QVPosition&) override {
        return normals.count(face) ? normals[face] : QVUnitVector(1, 0, 0);
    }
    QVPosition GetFaceInteriorPoint(int) override {
        ++interiorPoints;
        return QVPosition();
    }
    int interiorPoints = 0;

    void Link(int a, int b, int faceA, int faceB, int edge, QVPosition s, QVPosition e) {
        coedges[a] = {b, faceA, edge, s, e};
        coedges[b] = {a, faceB, edge, e, s};
    }
};

// A pocket with far end face 60, near end face 50 and the walls 1 and 2; the far end face's
// co-edges 601 and 602 cross to the walls.
void SetUpPocket(CMfgPocketFeature& pocket, FakeTopology& t) {
    pocket.SetFaceIds5(Faces({50}));
    pocket.SetFaceIds6(Faces({60}));
    pocket.SetCSFs(Faces({1, 2, 50, 60}));
    const QVPosition a(0, 0, 0), b(1, 0, 0), c(1, 1, 0);
    t.Link(601, 101, 60, 1, 61, b, a);
    t.Link(602, 201, 60, 2, 62, c, b);
    t.loopWalk[60] = {601, 602};
    t.faceEdges[60] = {61, 62};
}

TEST(WallChain, EndFaceEdgeChainFollowsWallEdgesToTheNearEnd) {
    CMfgPocketFeature pocket;
    FakeTopology t;
    SetUpPocket(pocket, t);
    // Wall 1 has the edge 11 from a up to d; its co-edge 102 opposite 101 crosses to face 50.
    const QVPosition a(0, 0, 0), d(0, 0, 5);
    t.Link(111, 112, 1, 7, 11, a, d);
    t.Link(102, 502, 1, 50, 12, d, QVPosition(1, 0, 5));
    t.faceEdges[1] = {61, 11, 12};
    t.opposite[101] = {102};
    t.normals[1] = QVUnitVector(0, -1, 0);

    QVPosition point;
    QVUnitVector normal;
    AQVList<int> edges;
    ASSERT_EQ(CMfgWallChainFeature::FindEndFaceEdgeChain(&pocket, t, point, normal, edges), 1);
    ASSERT_EQ(edges.GetCount(), 1);
    EXPECT_EQ(edges[0], 11);
    EXPECT_TRUE(point == d);
    EXPECT_EQ(normal.y(), -1.0);
}

TEST(WallChain, EndFaceEdgeChainWalkEndsBetweenTwoFaces) {
    struct Case {
        const char* name;
        bool bounce;  // opposite co-edges that only ever cross back and forth between the walls
    };
    for (const Case& c : {Case{"no opposite co-edge", false}, Case{"endless bounce", true}}) {
        CMfgPocketFeature pocket;
        FakeTopology t;
        SetUpPocket(pocket, t);
        // Closed edges on both walls: every step finds a next edge at the same vertex.
        const QVPosition a(0, 0, 0);
        t.Link(111, 112, 1, 7, 11, a, a);
        t.Link(211, 212, 2, 7, 21, a, a);
        t.faceEdges[1] = {11};
        t.faceEdges[2] = {21};
        t.Link(103, 203, 1, 2, 13, a, a);
        t.Link(104, 204, 1, 2, 14, a, a);
        t.loopWalk[1] = {101, 103, 104};
        t.loopWalk[2] = {201, 203, 204};
        if (c.bounce) {
            t.opposite[101] = {103};
            t.opposite[203] = {204};
            t.opposite[104] = {103};
            t.opposite[201] = {204};
        }
        QVPosition point(7, 7, 7);
        QVUnitVector normal;
        AQVList<int> edges;
        EXPECT_EQ(CMfgWallChainFeature::FindEndFaceEdgeChain(&pocket, t, point, normal, edges), 0) << c.name;
        EXPECT_EQ(edges.GetCount(), 0) << c.name;
        EXPECT_LT(t.steps, 100) << c.name;
        EXPECT_EQ(point.x(), 7.0) << c.name;
    }
}

CMfgFilletFeature* Blend(int type, int kind, std::vector<double> values) {
    CflFeature* blend = new CflFeature(type, kind == 3 || kind == 5 ? 2 : 1, nullptr, CflMakeGeom(kind, values));
    CMfgFilletFeature* f = new CMfgFilletFeature;
    f->SetCflFeature(blend);
    return f;
}

TEST(WallChain, UniformBlendsCompareTheSecondValueAndDoNotMixKinds) {
    struct Case {
        const char* name;
        std::vector<CMfgFilletFeature*> blends;
        int expected;
    };
    std::vector<Case> cases = {
        {"empty", {}, 1},
        {"equal angles, other radii", {Blend(1, 1, {1.0, 0.5}), Blend(1, 1, {2.0, 0.5})}, 1},
        {"different angles", {Blend(1, 1, {1.0, 0.5}), Blend(1, 1, {1.0, 0.7})}, 0},
        {"fillet and chamfer", {Blend(1, 1, {1.0, 0.5}), Blend(2, 4, {1.0, 0.5, 0.5})}, 0},
        {"vertex chamfer counted unread", {Blend(2, 4, {1.0, 0.3, 0.3}), Blend(2, 5, {})}, 1},
        {"entry without blend skipped", {Blend(1, 1, {1.0, 0.5}), new CMfgFilletFeature}, 1},
    };
    for (Case& c : cases) {
        CMfgPtrList list;
        for (CMfgFilletFeature* f : c.blends) list.AddTail(f);
        EXPECT_EQ(CMfgWallChainFeature::HasUniformBlends(list, list.GetCount()), c.expected) << c.name;
        for (CMfgFilletFeature* f : c.blends) delete f;
    }
}

TEST(WallChain, CandidatesNeedNoOrAllBottomFilletsAndUniformWalls) {
    FakeTopology t;
    CMfgPocketFeature p;
    p.SetCSFs(Faces({1, 2, 3, 4}));
    EXPECT_EQ(CMfgWallChainFeature::IsWallChainCandidate(&p, t), 1);
    CMfgPtrList two;
    two.AddTail(Blend(1, 1, {1.0, 0.5}));
    two.AddTail(Blend(1, 1, {1.0, 0.5}));
    p.SetBottomFilletFeatures(two);
    EXPECT_EQ(CMfgWallChainFeature::IsWallChainCandidate(&p, t), 0);
    CMfgPtrList four(two);
    four.AddTail(Blend(1, 1, {1.0, 0.5}));
    four.AddTail(Blend(1, 1, {1.0, 0.5}));
    p.SetBottomFilletFeatures(four);
    EXPECT_EQ(CMfgWallChainFeature::IsWallChainCandidate(&p, t), 1);
    // Walls tapered by different angles.
    const double up[3] = {0, 0, 1};
    p.SetAxis(up);
    t.normals[1] = QVUnitVector(1, 0, 0);
    t.normals[2] = QVUnitVector(0, 0.995, 0.0998);
    EXPECT_EQ(CMfgWallChainFeature::IsWallChainCandidate(&p, t), 0);
    EXPECT_EQ(CMfgWallChainFeature::IsWallChainCandidate(nullptr, t), 0);
}

TEST(WallChain, AttachKeepsEachTagOnceAndTheFeatureOwnsTheChain) {
    CMfgPocketFeature p;
    const double dir[3] = {0, 0, 0};
    CMfgWallChainFeature::AttachWallChain(Faces({}), Faces({5, 6, 5}), QVPosition(1, 2, 3), dir, nullptr);
    CMfgWallChainFeature::AttachWallChain(Faces({}), Faces({5, 6, 5}), QVPosition(1, 2, 3), dir, &p);
    CMfgWallChainFeature* chain = nullptr;
    p.GetWallChain(chain);
    ASSERT_NE(chain, nullptr);
    AQVList<int> edges;
    chain->GetEdges(edges);
    EXPECT_EQ(edges.GetCount(), 2);
    double origin[3], direction[3];
    chain->GetOriginAndDirection(origin, direction);
    EXPECT_EQ(origin[2], 3.0);
    EXPECT_EQ(direction[0], 0.0);

    CMfgPtrList none;
    CMfgWallChainFeature pass;
    FakeTopology t;
    EXPECT_EQ(pass.BuildWallChains(none, t), 0);
}

TEST(WallChain, ChainOfNextFeaturesThatLoopsBackBehindItsStartIsWalkedOnce) {
    // a -> b -> c -> b: the loop does not pass through a. Each feature is asked about its walls
    // once (two faces each), and none gets a chain, having no end faces.
    CMfgPocketFeature a, b, c;
    for (CMfgPocketFeature* f : {&a, &b, &c}) f->SetCSFs(Faces({1, 2}));
    a.SetNextFeature(&b);
    b.SetNextFeature(&c);
    c.SetNextFeature(&b);
    CMfgPtrList features;
    features.AddTail(&a);
    FakeTopology t;
    CMfgWallChainFeature pass;
    EXPECT_EQ(pass.BuildWallChains(features, t), 1);
    EXPECT_EQ(t.interiorPoints, 3 * 2);
    for (CMfgPocketFeature* f : {&a, &b, &c}) {
        CMfgWallChainFeature* chain = nullptr;
        f->GetWallChain(chain);
        EXPECT_EQ(chain, nullptr);
        f->SetNextFeature(nullptr);  // the features are not each other's to delete here
    }
}

// The fake topology with section pieces and closest points: a piece of face f is the wire body
// 1000 + f with the edge 2000 + f; the closest point on a co-edge's edge is its start, and every
// query position is kept.
class WalkTopology : public FakeTopology {
public:
    std::vector<QVPosition> queries;
    QVPosition GetClosestPointOnEdge(int coedge, const QVPosition& position) override {
        queries.push_back(position);
        return coedges[coedge].start;
    }
    void MakeSectionSegment(int face, const WallSectionPlane&, const QVPosition&, const QVPosition&,
                            AQVList<int>& bodies, AQVList<int>& edges) override {
        bodies.Append(1000 + face);
        edges.Append(2000 + face);
    }
};

std::vector<int> Tags(const QVTagList& list) {
    std::vector<int> out;
    for (int i = 0; i < list.num_entry(); ++i) out.push_back(list[i]);
    return out;
}

// A ring of four wall faces 1..4: face i is entered at co-edge 10 i and left at its one opposite
// co-edge 10 i + 1, whose partner enters the next face (face 4 leads back to face 1).
void SetUpRing(WalkTopology& t) {
    for (int i = 1; i <= 4; ++i) {
        const int next = i % 4 + 1;
        t.Link(10 * i + 1, 10 * next, i, next, 100 + i, QVPosition(i, 0, 1), QVPosition(i, 0, 0));
        t.opposite[10 * i] = {10 * i + 1};
    }
}

TEST(WallChainRoutines, TraceCrossesEachFaceOfARingOnceAndStopsAtItsStart) {
    WalkTopology t;
    SetUpRing(t);
    QVTagList wires, edges;
    int coedge = 10;
    QVPosition end(9, 9, 9);
    TraceWallChain(Faces({1, 2, 3, 4}), WallSectionPlane(), coedge, QVPosition(), end, 1, wires, edges, t);
    EXPECT_EQ(Tags(wires), (std::vector<int>{1001, 1002, 1003, 1004}));
    EXPECT_EQ(Tags(edges), (std::vector<int>{2001, 2002, 2003, 2004}));
    EXPECT_EQ(coedge, 10);
    // The exit of the last face: the closest point on the edge of co-edge 41.
    EXPECT_TRUE(end == QVPosition(4, 0, 1));
    // Following, each face is entered from where the previous one was left.
    ASSERT_GE(t.queries.size(), 3u);
    EXPECT_TRUE(t.queries[0] == QVPosition(9, 9, 9));
    EXPECT_TRUE(t.queries[2] == QVPosition(1, 0, 1));
}

TEST(WallChainRoutines, TraceStopsOutsideTheFacesAndBeforeAFaceWithoutOneOppositeCoEdge) {
    struct Case {
        const char* name;
        std::vector<int> faces;
        int twoOpposite;  // a face whose entry co-edge has two opposite co-edges (0: none)
        std::vector<int> wires;
    } cases[] = {
        {"start face not in the list", {2, 3, 4}, 0, {}},
        {"leaves the list", {1, 2}, 0, {1001, 1002}},
        {"a wall split by a step", {1, 2, 3, 4}, 3, {1001, 1002}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WalkTopology t;
        SetUpRing(t);
        if (c.twoOpposite) t.opposite[10 * c.twoOpposite].push_back(99);
        QVTagList wires, edges;
        int coedge = 10;
        QVPosition end(7, 7, 7);
        AQVList<int> faces;
        for (int f : c.faces) faces.Append(f);
        TraceWallChain(faces, WallSectionPlane(), coedge, QVPosition(5, 5, 5), end, 0, wires, edges, t);
        EXPECT_EQ(Tags(wires), c.wires);
        if (c.wires.empty()) {
            EXPECT_TRUE(end == QVPosition(7, 7, 7));
        }
        // Not following: every entry is looked for from the start position.
        for (size_t q = 0; q < t.queries.size(); q += 2) EXPECT_TRUE(t.queries[q] == QVPosition(5, 5, 5));
    }
}

TEST(WallChainRoutines, StartIsTheFirstLoopCoEdgeOnAListedFace) {
    FakeTopology t;
    t.Link(11, 12, 7, 8, 100, QVPosition(1, 2, 3), QVPosition(4, 5, 6));
    t.Link(13, 14, 7, 9, 101, QVPosition(7, 8, 9), QVPosition(1, 2, 3));
    t.loopWalk[7] = {13, 11};
    int face = -1, coedge = -1;
    QVPosition at(-1, -1, -1);
    FindWallChainStart(Faces({}), face, coedge, at, t);
    EXPECT_EQ(face, -1);
    EXPECT_EQ(coedge, -1);
    FindWallChainStart(Faces({7, 8}), face, coedge, at, t);
    EXPECT_EQ(face, 7);
    EXPECT_EQ(coedge, 13);
    EXPECT_TRUE(at == QVPosition(7, 8, 9));
    // The first face's co-edges are not on a listed face: the last one looked at stays.
    face = -1;
    at = QVPosition(-1, -1, -1);
    t.coedges[11].face = 5;
    t.coedges[13].face = 5;
    FindWallChainStart(Faces({7}), face, coedge, at, t);
    EXPECT_EQ(face, -1);
    EXPECT_EQ(coedge, 11);
    EXPECT_TRUE(at == QVPosition(-1, -1, -1));
}

TEST(WallChainRoutines, EdgeChainPlane) {
    FakeTopology t;
    // A rectangle in z = 2 and an edge skew to one of its sides.
    t.Link(1, 2, 1, 2, 61, QVPosition(0, 0, 2), QVPosition(4, 0, 2));
    t.Link(3, 4, 1, 2, 62, QVPosition(4, 0, 2), QVPosition(4, 3, 2));
    t.Link(5, 6, 1, 2, 63, QVPosition(4, 3, 2), QVPosition(0, 3, 2));
    t.Link(7, 8, 1, 2, 64, QVPosition(5, 5, 5), QVPosition(9, 9, 9));
    struct Case {
        std::vector<int> edges;
        int result;
        bool written;
        QVPosition point;
    } cases[] = {
        {{}, 0, false, {}},
        {{61}, 1, false, {}},
        {{61, 62}, 1, true, QVPosition(0, 0, 2)},
        {{61, 62, 63}, 1, true, QVPosition(4, 0, 2)},
        {{62, 64}, 0, false, {}},
    };
    for (const Case& c : cases) {
        QVTagList edges;
        for (int e : c.edges) edges.push(e);
        QVPosition point(-1, -1, -1);
        QVUnitVector normal(1, 0, 0);
        EXPECT_EQ(GetEdgeChainPlane(edges, point, normal, t), c.result) << c.edges.size();
        if (c.written) {
            EXPECT_TRUE(point == c.point);
            EXPECT_NEAR(std::fabs(normal.z()), 1.0, 1e-12);
        } else {
            EXPECT_TRUE(point == QVPosition(-1, -1, -1));
            EXPECT_EQ(normal.x(), 1.0);
        }
    }
}

TEST(WallChainRoutines, MadeChainKeepsEachTagOnceAndBelongsToItsParent) {
    QVTagList wires, edges;
    for (int w : {7, 8, 7}) wires.push(w);
    for (int e : {5, 6, 5, 6}) edges.push(e);
    MakeWallChainFeature(wires, edges, QVPosition(1, 2, 3), QVVector(0, 0, -1), nullptr);
    CMfgPocketFeature p;
    MakeWallChainFeature(wires, edges, QVPosition(1, 2, 3), QVVector(0, 0, -1), &p);
    CMfgWallChainFeature* chain = nullptr;
    p.GetWallChain(chain);
    ASSERT_NE(chain, nullptr);
    AQVList<int> bodies, chainEdges;
    chain->GetBodies(bodies);
    chain->GetEdges(chainEdges);
    ASSERT_EQ(bodies.GetCount(), 2);
    EXPECT_EQ(bodies[0], 7);
    EXPECT_EQ(bodies[1], 8);
    ASSERT_EQ(chainEdges.GetCount(), 2);
    EXPECT_EQ(chainEdges[1], 6);
    double origin[3], direction[3];
    chain->GetOriginAndDirection(origin, direction);
    EXPECT_EQ(origin[1], 2.0);
    EXPECT_EQ(direction[2], -1.0);
    // The made-up wire tags are no kernel bodies: the chain must not try to delete them.
    AQVList<int> none;
    chain->SetBodies(none);
}

}  // namespace
