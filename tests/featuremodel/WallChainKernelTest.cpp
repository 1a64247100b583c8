// Wall chains cut from the walls of small solids in the kernel: the pocket path along the model's
// own edges, the general path of section pieces and the per-segment chains of a counterbored hole.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FeatureModelFixtures.h"
#include "MIL/para/MDL/MDLEntity.h"
#include "MIL/para/MDL/MILEdge.h"
#include "featuremodel/CMfgCompoundHole.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgWallChainFeature.h"
#include "featuremodel/QVHoleRecords.h"
#include "ffeature/topology/PartBuilder.h"
#include "pk/api/pk.h"

namespace {

using fmtest::Faces;

struct Section {
    std::vector<int> bodies, edges;
    double origin[3] = {0, 0, 0}, direction[3] = {0, 0, 0};
    bool present = false;
};

Section ChainOf(CMfgFeature& feature) {
    Section s;
    CMfgWallChainFeature* chain = nullptr;
    feature.GetWallChain(chain);
    if (!chain) return s;
    s.present = true;
    AQVList<int> bodies, edges;
    chain->GetBodies(bodies);
    chain->GetEdges(edges);
    s.bodies = fmtest::Items(bodies);
    s.edges = fmtest::Items(edges);
    chain->GetOriginAndDirection(s.origin, s.direction);
    return s;
}

int EntityClass(int tag) {
    PK_CLASS_t c = 0;
    return PK_ENTITY_ask_class(tag, &c) == PK_ERROR_no_errors ? static_cast<int>(c) : 0;
}

// The pocket [3, 7]^2 x [2, 4] of the blind-pocket block, cut along +z from the top.
void SetUpPocket(CMfgPocketFeature& pocket, const topotest::Part& part) {
    const std::vector<int>& f = part.faces;
    pocket.SetCSFs(Faces({f[2], f[3], f[4], f[5]}));
    pocket.SetBFFs(Faces({f[1]}));
    pocket.SetFaceIds5(Faces({f[0]}));
    const double axis[3] = {0, 0, 1};
    pocket.SetAxis(axis);
}

TEST(WallChainKernel, GeneralPathCutsTheWallsAndFloorInOnePlane) {
    fmtest::StartKernel();
    const topotest::Part part = topotest::MakeBlindPocket();
    ASSERT_NE(part.body, 0);
    auto* pocket = new CMfgPocketFeature;
    SetUpPocket(*pocket, part);
    CMfgPtrList features;
    features.AddTail(pocket);
    CMfgWallChainFeature pass;
    ASSERT_EQ(pass.BuildWallChains(features), 1);

    const Section s = ChainOf(*pocket);
    ASSERT_TRUE(s.present);
    // Down one wall, across the floor, up the opposite wall.
    ASSERT_EQ(s.bodies.size(), 3u);
    ASSERT_EQ(s.edges.size(), 3u);
    const QVVector n(s.direction[0], s.direction[1], s.direction[2]);
    EXPECT_NEAR(n.len(), 1.0, 1e-9);
    EXPECT_NEAR(n.z(), 0.0, 1e-9);
    // The start point is the middle of a rim edge: on the top, on the rim's square.
    EXPECT_NEAR(s.origin[2], 4.0, 1e-9);
    const QVPosition origin(s.origin[0], s.origin[1], s.origin[2]);
    double lowest = 10.0;
    for (int edge : s.edges) {
        EXPECT_EQ(EntityClass(edge), PK_CLASS_edge);
        const MILEdge e(edge);
        for (const QVPosition& p : {e.GetStartPos().GetValue(), e.GetEndPos().GetValue()}) {
            EXPECT_NEAR((p - origin) % n, 0.0, 1e-6);
            EXPECT_GE(p.x(), 3.0 - 1e-6);
            EXPECT_LE(p.x(), 7.0 + 1e-6);
            EXPECT_GE(p.y(), 3.0 - 1e-6);
            EXPECT_LE(p.y(), 7.0 + 1e-6);
            lowest = std::fmin(lowest, p.z());
        }
    }
    EXPECT_NEAR(lowest, 2.0, 1e-6);

    // A feature met again, here as the next feature of another one and in a second pass, keeps
    // its chain and its bodies.
    auto* before = new CMfgSlotFeature;
    before->SetNextFeature(pocket);
    features.AddHead(before);
    ASSERT_EQ(pass.BuildWallChains(features), 1);
    const Section again = ChainOf(*pocket);
    EXPECT_EQ(again.bodies, s.bodies);
    for (int body : s.bodies) EXPECT_EQ(EntityClass(body), PK_CLASS_body);
    before->SetNextFeature(nullptr);
    delete before;

    // The feature owns its chain and the chain its wire bodies.
    delete pocket;
    for (int body : s.bodies) EXPECT_NE(EntityClass(body), PK_CLASS_body);
}

TEST(WallChainKernel, WallAnglesAreReadAtPointsInsideTheFaces) {
    fmtest::StartKernel();
    const topotest::Part part = topotest::MakeBlindPocket();
    ASSERT_NE(part.body, 0);
    const std::vector<int>& f = part.faces;
    WallChainTopology kernel;
    const double up[3] = {0, 0, 1};
    // The four pocket walls stand at one angle to the axis; the floor does not.
    EXPECT_EQ(CMfgWallChainFeature::HasUniformWallAngle(Faces({f[2], f[3], f[4], f[5]}), up, kernel), 1);
    EXPECT_EQ(CMfgWallChainFeature::HasUniformWallAngle(Faces({f[2], f[3], f[1]}), up, kernel), 0);
    // The top face with the pocket's rim as its hole: the point lies on the face, off the hole.
    const QVPosition inside = kernel.GetFaceInteriorPoint(f[0]);
    EXPECT_NEAR(inside.z(), 4.0, 1e-9);
    EXPECT_FALSE(inside.x() > 3.0 - 1e-9 && inside.x() < 7.0 + 1e-9 && inside.y() > 3.0 - 1e-9 &&
                 inside.y() < 7.0 + 1e-9);
}

TEST(WallChainKernel, PocketPathOfOneWallEdgeHasNoDirection) {
    fmtest::StartKernel();
    const topotest::Part part = topotest::MakeBlindPocket();
    ASSERT_NE(part.body, 0);
    CMfgPocketFeature pocket;
    SetUpPocket(pocket, part);
    // The floor is the far end: the walk climbs one wall edge from the floor to the top.
    pocket.SetFaceIds6(Faces({part.faces[1]}));
    pocket.SetCSFs(Faces({part.faces[2], part.faces[3], part.faces[4], part.faces[5]}));
    WallChainTopology kernel;
    CMfgWallChainFeature::BuildMillingWallChain(&pocket, kernel);
    const Section s = ChainOf(pocket);
    ASSERT_TRUE(s.present);
    EXPECT_TRUE(s.bodies.empty());
    ASSERT_EQ(s.edges.size(), 1u);
    EXPECT_EQ(s.direction[0], 0.0);
    EXPECT_EQ(s.direction[1], 0.0);
    EXPECT_EQ(s.direction[2], 0.0);
    const MILEdge e(s.edges[0]);
    const QVPosition a = e.GetStartPos().GetValue(), b = e.GetEndPos().GetValue();
    EXPECT_NEAR(std::fabs(a.z() - b.z()), 2.0, 1e-9);  // a vertical wall edge
    EXPECT_NEAR(a.x(), b.x(), 1e-9);
    EXPECT_NEAR(a.y(), b.y(), 1e-9);
}

QVHoleFeature* Segment(std::initializer_list<int> faces, std::initializer_list<int> second) {
    auto* hole = new QVHoleFeature;
    for (int f : faces) hole->faces.Append(f);
    for (int f : second) hole->end1BottomFaces.Append(f);
    hole->param = new QVHoleParam;
    hole->param->axis[2] = 1.0;
    return hole;
}

// The direction of a point from the z axis.
QVVector Around(const QVPosition& p) { return normalise(QVVector(p.x(), p.y(), 0.0)); }

TEST(WallChainKernel, CounterboreSegmentsEachGetAChainThatContinuesTheLastOne) {
    fmtest::StartKernel();
    const topotest::Part part = topotest::MakeCounterbore();
    ASSERT_NE(part.body, 0);
    const std::vector<int>& f = part.faces;
    {
        // A counterdrilled hole gets no wall chain, not even on its segments.
        auto* drilled = new CMfgCounterDrillHole;
        auto* segment = new CMfgHoleFeature;
        segment->SetHoleFeature(Segment({f[1]}, {f[0]}));
        CMfgPtrList segments;
        segments.AddTail(segment);
        drilled->AddHoleFeatures(segments);
        CMfgPtrList features;
        features.AddTail(drilled);
        CMfgWallChainFeature pass;
        ASSERT_EQ(pass.BuildWallChains(features), 1);
        EXPECT_FALSE(ChainOf(*segment).present);
        delete drilled;
    }
    auto* chain = new CMfgCounterBoreHole;
    auto* bore = new CMfgHoleFeature;
    auto* hole = new CMfgHoleFeature;
    // The counterbore is found from the top face bordering it; the hole below from its own wall.
    bore->SetHoleFeature(Segment({f[1]}, {f[0]}));
    hole->SetHoleFeature(Segment({f[3]}, {}));
    CMfgPtrList segments;
    segments.AddTail(bore);
    segments.AddTail(hole);
    chain->AddHoleFeatures(segments);
    CMfgPtrList features;
    features.AddTail(chain);
    CMfgWallChainFeature pass;
    ASSERT_EQ(pass.BuildWallChains(features), 1);

    CMfgWallChainFeature* own = nullptr;
    chain->GetWallChain(own);
    EXPECT_EQ(own, nullptr);  // the segments get the chains, not the chain feature
    const Section a = ChainOf(*bore), b = ChainOf(*hole);
    ASSERT_TRUE(a.present);
    ASSERT_TRUE(b.present);
    ASSERT_EQ(a.edges.size(), 1u);
    ASSERT_EQ(b.edges.size(), 1u);
    // Each piece runs down its wall along a generator: radius 2 from z 6 to 4, radius 1 from 4 to 0.
    struct Expected {
        const Section* section;
        double radius, high, low;
    } expected[] = {{&a, 2.0, 6.0, 4.0}, {&b, 1.0, 4.0, 0.0}};
    QVVector side[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const MILEdge e(expected[i].section->edges[0]);
        const QVPosition p = e.GetStartPos().GetValue(), q = e.GetEndPos().GetValue();
        for (const QVPosition& x : {p, q}) EXPECT_NEAR(std::hypot(x.x(), x.y()), expected[i].radius, 1e-6);
        EXPECT_NEAR(std::fmax(p.z(), q.z()), expected[i].high, 1e-6);
        EXPECT_NEAR(std::fmin(p.z(), q.z()), expected[i].low, 1e-6);
        EXPECT_NEAR((Around(p) - Around(q)).len(), 0.0, 1e-6);
        side[i] = Around(p);
        const QVVector n(expected[i].section->direction[0], expected[i].section->direction[1],
                         expected[i].section->direction[2]);
        EXPECT_NEAR(n.z(), 0.0, 1e-9);
        EXPECT_NEAR(n % side[i], 0.0, 1e-6);  // the plane holds the axis
    }
    // The hole's piece starts below where the counterbore's ended.
    EXPECT_NEAR((side[0] - side[1]).len(), 0.0, 1e-6);

    delete chain;
    for (const Section* s : {&a, &b})
        for (int body : s->bodies) EXPECT_NE(EntityClass(body), PK_CLASS_body);
}

}  // namespace
