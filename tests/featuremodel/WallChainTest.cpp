#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "FeatureModelFixtures.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgWallChainFeature.h"
#include "featuremodel/CflRecords.h"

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

}  // namespace
