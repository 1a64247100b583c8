// Loops of periodic faces moved into one period window, the own-loop search's early ends and the
// confirmation of found co-edges, on drawings made for the purpose over real faces.
#include <gtest/gtest.h>

#include <cmath>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "ParamPlaneFixtures.h"
#include "modelutil/paramplane/OppositeSearch.h"
#include "modelutil/paramplane/PeriodicUnwrap.h"
#include "pk/api/pk.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

CoEdgeUVMap Drawing(std::initializer_list<std::pair<int, UVPolyline>> entries) {
    CoEdgeUVMap map;
    for (const auto& e : entries) map.emplace(QVCoEdge(e.first), e.second);
    return map;
}

// The curved face of a solid cylinder about z: two outer loops, periodic in u.
int CylinderSide() {
    mdltest::StartKernel();
    PK_AXIS2_sf_t basis{};
    basis.location = {0.0, 0.0, 0.0};
    basis.axis = {0.0, 0.0, 1.0};
    basis.ref_direction = {1.0, 0.0, 0.0};
    PK_BODY_t solid = 0;
    PK_BODY_create_solid_cyl(2.0, 4.0, &basis, &solid);
    for (int f : mdltest::FacesOf(solid)) {
        PK_SURF_t s = 0;
        PK_CLASS_t c = 0;
        PK_FACE_ask_surf(f, &s);
        PK_ENTITY_ask_class(s, &c);
        if (c == PK_CLASS_cyl) return f;
    }
    return 0;
}

}  // namespace

TEST(PeriodicUnwrap, LoopsMovedIntoTheReferenceWindow) {
    const int side = CylinderSide();
    ASSERT_NE(side, 0);
    const auto loops = mdltest::LoopsOf(side);
    ASSERT_EQ(loops.size(), 2u);
    const QVLoop first(std::min(loops[0], loops[1])), second(std::max(loops[0], loops[1]));
    const int inner = 999999;  // a loop the face does not list as outer
    LoopUVMap map;
    map.emplace(first, Drawing({{11, {{0.0, 0.0}, {kTwoPi, 0.0}}}}));
    map.emplace(second, Drawing({{12, {{kTwoPi, 4.0}, {2.0 * kTwoPi, 4.0}}}}));
    map.emplace(QVLoop(inner), Drawing({{13, {{kTwoPi + 1.0, 1.0}, {kTwoPi + 2.0, 2.0}}}}));
    LoopClassMap classes;
    classes[first] = LOOP_UV_WRAPS_U;
    classes[second] = LOOP_UV_WRAPS_U;
    classes[QVLoop(inner)] = LOOP_UV_INNER;
    const LoopUVMap out = UnwrapPeriodicLoops(map, classes);
    ASSERT_EQ(out.size(), 3u);
    // The outer loop a period up comes down onto the reference; the inner loop is wrapped into it.
    EXPECT_NEAR(GetLoopCoEdgeUVMap(second, out).begin()->second[0].u(), 0.0, 1e-9);
    EXPECT_NEAR(GetLoopCoEdgeUVMap(QVLoop(inner), out).begin()->second[0].u(), 1.0, 1e-9);

    // An inner loop across the window's border gets two copies a period apart.
    LoopUVMap straddling = map;
    straddling.erase(QVLoop(inner));
    straddling.emplace(QVLoop(inner), Drawing({{13, {{kTwoPi - 0.5, 1.0}, {kTwoPi + 0.5, 2.0}}}}));
    const LoopUVMap twice = UnwrapPeriodicLoops(straddling, classes);
    const auto copies = twice.equal_range(QVLoop(inner));
    ASSERT_EQ(std::distance(copies.first, copies.second), 2);
    const double u0 = copies.first->second.begin()->second[0].u();
    const double u1 = std::next(copies.first)->second.begin()->second[0].u();
    EXPECT_NEAR(std::fabs(u1 - u0), kTwoPi, 1e-9);

    // Without a reference loop, or on a plane, the drawing stays as it was.
    LoopClassMap unknown;
    unknown[first] = LOOP_UV_INNER;
    EXPECT_NEAR(GetLoopCoEdgeUVMap(second, UnwrapPeriodicLoops(map, unknown)).begin()->second[0].u(), kTwoPi, 1e-12);
    const miltest::Prism prism = miltest::MakeBlockPrism();
    LoopUVMap flat;
    flat.emplace(QVLoop(mdltest::LoopsOf(prism.cap0).front()), Drawing({{21, {{0.0, 0.0}, {1.0, 0.0}}}}));
    flat.emplace(QVLoop(inner), Drawing({{22, {{50.0, 0.0}, {51.0, 0.0}}}}));
    EXPECT_NEAR(GetLoopCoEdgeUVMap(QVLoop(inner), UnwrapPeriodicLoops(flat, classes)).begin()->second[0].u(), 50.0,
                1e-12);

    QVPosition low, high;
    GetExtremeProjections(Drawing({{1, {{1.0, 5.0}, {-2.0, 0.0}, {3.0, 1.0}}}}), QVUnitVector(1, 0, 0), low, high);
    EXPECT_EQ(low, QVPosition(-2, 0, 0));
    EXPECT_EQ(high, QVPosition(3, 0, 0));
}

TEST(OppositeSearch, OwnLoopEndsAndConfirmation) {
    // The cylinder's side over u in [0, 1]: the query runs along v = 0, the top side back along
    // v = 4 above it, the right side up at u = 1.
    const int cylinder = mdltest::MakeCylinder(QVPosition(), QVVector(0, 0, 1), 2.0);
    const int face = uvtest::SheetFace(cylinder, 0.0, 0.0, 1.0, 4.0);
    ASSERT_NE(face, 0);
    const int q = uvtest::FinNear(face, 2.0 * std::cos(0.5), 2.0 * std::sin(0.5), 0.0);
    const int top = uvtest::FinNear(face, 2.0 * std::cos(0.5), 2.0 * std::sin(0.5), 4.0);
    const int right = uvtest::FinNear(face, 2.0 * std::cos(1.0), 2.0 * std::sin(1.0), 2.0);
    const CoEdgeUVMap drawing =
        Drawing({{q, {{0.0, 0.0}, {1.0, 0.0}}}, {right, {{1.0, 0.0}, {1.0, 4.0}}}, {top, {{1.0, 4.0}, {0.0, 4.0}}}});
    LoopUVMap u;
    u.emplace(QVLoop(1), drawing);

    // A loop of one entry, or a loop without a period, is not searched.
    QVTagList found, adjacent;
    const int wrapsU = LOOP_UV_WRAPS_U, closed = LOOP_UV_CLOSED;
    FindOppositeCoEdgesOnOwnLoop(QVCoEdge(q), Drawing({{q, {{0.0, 0.0}, {1.0, 0.0}}}}), &wrapsU, found, adjacent);
    FindOppositeCoEdgesOnOwnLoop(QVCoEdge(q), drawing, &closed, found, adjacent);
    EXPECT_EQ(found.num_entry(), 0);
    EXPECT_EQ(GetLoopPeriodVector(drawing, &wrapsU).x(), 1.0);
    const int wrapsV = LOOP_UV_WRAPS_V, wrapsUV = LOOP_UV_WRAPS_UV;
    EXPECT_EQ(GetLoopPeriodVector(drawing, &wrapsV).y(), 4.0);
    EXPECT_EQ(GetLoopPeriodVector(drawing, &wrapsUV).y(), 4.0);
    // Searched as a loop around the period, the top side faces the query directly.
    FindOppositeCoEdgesOnOwnLoop(QVCoEdge(q), drawing, &wrapsU, found, adjacent);
    EXPECT_TRUE(found.find(top));

    struct Case {
        const char* what;
        std::vector<int> found, adjacent, certain;
        std::vector<int> keptFound, keptAdjacent;
    } cases[] = {
        {"the top spans the query's reference point; the side does not", {top, right}, {right}, {}, {top}, {}},
        {"nothing confirmed: all candidates stay", {right}, {right}, {}, {right}, {right}},
        {"a certain co-edge needs no test", {right}, {}, {right}, {right}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVTagList f, a, certain;
        for (int t : c.found) f.push(t);
        for (int t : c.adjacent) a.push(t);
        for (int t : c.certain) certain.push(t);
        ConfirmOppositeCoEdges(QVCoEdge(q), u, u, certain, f, a);
        ASSERT_EQ(f.num_entry(), static_cast<int>(c.keptFound.size()));
        for (int t : c.keptFound) EXPECT_TRUE(f.find(t));
        ASSERT_EQ(a.num_entry(), static_cast<int>(c.keptAdjacent.size()));
    }
}
