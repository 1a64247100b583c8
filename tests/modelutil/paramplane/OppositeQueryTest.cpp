// The opposite-coedge query in the parameter plane on faces cut from cylinders, cones, spheres and a
// periodic B-surface, on an annulus, on degenerate input, and the pass across periods.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "ParamPlaneFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "modelutil/paramplane/OppositeAcrossPeriods.h"
#include "modelutil/paramplane/OppositeFewLoops.h"
#include "modelutil/paramplane/OppositeQuery.h"
#include "modelutil/paramplane/OppositeSearch.h"
#include "pk/api/pk.h"

namespace {

constexpr double kPi = 3.141592653589793;

std::set<int> Answer(int fin, OppositeCoEdgeOptions options = OppositeCoEdgeOptions()) {
    QVTagList answer;
    answer.push(424242);  // emptied by the query
    FaceLoopUVCache cache;
    QueryOppositeCoEdges(QVCoEdge(fin), answer, options, cache);
    std::set<int> out;
    for (int i = 0; i < answer.num_entry(); ++i) out.insert(answer[i]);
    return out;
}

// The sides of a face cut over [u0, u1] x [v0, v1]: the fins nearest the surface points at the
// middles of the four sides.
struct Quad {
    int face = 0;
    int low = 0, high = 0, left = 0, right = 0;  // v = v0, v = v1, u = u0, u = u1
};

Quad Cut(int surface, double u0, double v0, double u1, double v1) {
    Quad q;
    q.face = uvtest::SheetFace(surface, u0, v0, u1, v1);
    if (!q.face) return q;
    auto at = [&](double u, double v) {
        PK_UV_t uv;
        uv.param[0] = u;
        uv.param[1] = v;
        PK_VECTOR_t p;
        PK_SURF_eval(surface, uv, 0, 0, PK_LOGICAL_false, &p);
        return uvtest::FinNear(q.face, p.coord[0], p.coord[1], p.coord[2]);
    };
    q.low = at(0.5 * (u0 + u1), v0);
    q.high = at(0.5 * (u0 + u1), v1);
    q.left = at(u0, 0.5 * (v0 + v1));
    q.right = at(u1, 0.5 * (v0 + v1));
    return q;
}

int Cylinder() { return mdltest::MakeCylinder(QVPosition(), QVVector(0, 0, 1), 2.0); }

}  // namespace

TEST(OppositeQuery, FourSidedFacesOnCurvedSurfaces) {
    mdltest::StartKernel();
    const int sphere = mdltest::MakeSphere(QVPosition(), 2.0);
    struct Case {
        const char* what;
        Quad quad;
    } cases[] = {
        {"a cylinder across its seam", Cut(Cylinder(), -1.0, 0.0, 1.0, 4.0)},
        {"a cylinder away from its seam", Cut(Cylinder(), 2.0, 0.0, 3.0, 4.0)},
        {"a sphere through neither pole", Cut(sphere, 0.0, 0.0, 1.0, 0.5)},
        {"a torus across both seams", Cut(mdltest::MakeTorus(QVPosition(), QVVector(0, 0, 1), 5.0, 1.0), -0.5, -0.5, 0.5, 0.5)},
        {"a torus inside its periods", Cut(mdltest::MakeTorus(QVPosition(), QVVector(0, 0, 1), 5.0, 1.0), 1.0, 1.0, 2.0, 2.0)},
        {"a periodic B-surface across its seam", Cut(uvtest::MakePeriodicTubeSurface(), -0.1, 0.0, 0.1, 1.0)},
        {"a periodic B-surface inside its period", Cut(uvtest::MakePeriodicTubeSurface(), 0.2, 0.0, 0.4, 1.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Quad& q = c.quad;
        ASSERT_NE(q.face, 0);
        ASSERT_EQ(std::set<int>({q.low, q.high, q.left, q.right}).size(), 4u);
        EXPECT_EQ(Answer(q.low), std::set<int>{q.high});
        EXPECT_EQ(Answer(q.high), std::set<int>{q.low});
        EXPECT_EQ(Answer(q.left), std::set<int>{q.right});
        EXPECT_EQ(Answer(q.right), std::set<int>{q.left});
    }
}

TEST(OppositeQuery, ThroughAConeApexAndASpherePole) {
    const int cone = mdltest::MakeCone(QVPosition(), QVVector(0, 0, 1), 2.0, 0.3);
    PK_UVBOX_t box;
    PK_SURF_ask_uvbox(cone, &box);
    const int sphere = mdltest::MakeSphere(QVPosition(), 2.0);
    struct Case {
        const char* what;
        Quad quad;
        bool baseAtHigh;
    } cases[] = {
        {"a cone through its apex", Cut(cone, 0.0, box.param[1], 1.0, 0.0), true},
        {"a sphere to its pole", Cut(sphere, 0.0, 0.0, 1.0, kPi / 2), false},
        {"a cone through its apex across the seam", Cut(cone, -1.0, box.param[1], 1.0, 0.0), true},
        {"a sphere to its pole across the seam", Cut(sphere, -1.0, 0.0, 1.0, kPi / 2), false},
        {"a sphere to its south pole", Cut(sphere, 2.0, -kPi / 2, 3.5, 0.0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Quad& q = c.quad;
        ASSERT_NE(q.face, 0);
        // The side at the apex or pole has collapsed: the face has three sides, and across the base
        // lie both sides that meet at the point.
        EXPECT_EQ(uvtest::FinsOfFace(q.face)[0].size(), 3u);
        const int base = c.baseAtHigh ? q.high : q.low;
        EXPECT_EQ(Answer(base), std::set<int>({q.left, q.right}));
        EXPECT_EQ(Answer(q.left), std::set<int>{q.right});
        EXPECT_EQ(Answer(q.right), std::set<int>{q.left});
    }
}

TEST(OppositeQuery, FewLoopsAndOptions) {
    // A planar disc with a hole: each circle faces the other.
    const int annulus = uvtest::MakeAnnulusFace();
    ASSERT_NE(annulus, 0);
    const auto loops = uvtest::FinsOfFace(annulus);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(Answer(loops[0][0]), std::set<int>{loops[1][0]});
    EXPECT_EQ(Answer(loops[1][0]), std::set<int>{loops[0][0]});
    char keep = 1;
    QVTagList answer;
    EXPECT_EQ(FindTrivialOppositeCoEdges(QVCoEdge(loops[0][0]), &keep, answer), 1);

    // The side of a solid cylinder: two circles, each the other's opposite.
    PK_AXIS2_sf_t basis{};
    basis.location = {0.0, 0.0, 0.0};
    basis.axis = {0.0, 0.0, 1.0};
    basis.ref_direction = {1.0, 0.0, 0.0};
    PK_BODY_t solid = 0;
    ASSERT_EQ(PK_BODY_create_solid_cyl(2.0, 4.0, &basis, &solid), PK_ERROR_no_errors);
    int side = 0;
    for (int f : mdltest::FacesOf(solid)) side = GetFaceSurfaceKind(QVFace(f)) == 1 ? f : side;
    const auto rings = uvtest::FinsOfFace(side);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(Answer(rings[0][0]), std::set<int>{rings[1][0]});

    // A block's cap: a rectangle's sides face their opposite sides; the own-loop switch skips the
    // quick answers but finds the same.
    const miltest::Prism prism = miltest::MakeBlockPrism();
    const auto cap = uvtest::FinsOfFace(prism.cap1)[0];
    ASSERT_EQ(cap.size(), 4u);
    OppositeCoEdgeOptions ownLoop;
    ownLoop.third = 1;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Answer(cap[i]), std::set<int>{cap[(i + 2) % 4]});
        EXPECT_EQ(Answer(cap[i], ownLoop), std::set<int>{cap[(i + 2) % 4]});
    }
    EXPECT_EQ(FindTrivialOppositeCoEdges(QVCoEdge(cap[0]), &keep, answer), 0);
    const int tube = uvtest::MakeSplitTubeFace({0.0, kPi}, {0.0, kPi});
    EXPECT_EQ(FindTrivialOppositeCoEdges(QVCoEdge(uvtest::FinsOfFace(tube)[0][0]), &keep, answer), 0);

    // A half disc: a loop of two co-edges, each the other's answer, kept even when neighbours are
    // to be removed, since nothing else would be left.
    const miltest::Prism half = miltest::MakePrism({miltest::Arc(-5, 0, 0, 0, false), miltest::Line(5, 0)}, 4.0, true);
    const auto d = uvtest::FinsOfFace(half.cap0)[0];
    ASSERT_EQ(d.size(), 2u);
    OppositeCoEdgeOptions noNeighbours;
    noNeighbours.second = 1;
    EXPECT_EQ(Answer(d[0]), std::set<int>{d[1]});
    EXPECT_EQ(Answer(d[1], noNeighbours), std::set<int>{d[0]});
}

TEST(OppositeQuery, CacheAndDegenerateInput) {
    const Quad q = Cut(Cylinder(), -1.0, 0.0, 1.0, 4.0);
    FaceLoopUVCache cache;
    QVTagList answer;
    const OppositeCoEdgeOptions options;
    QueryOppositeCoEdges(QVCoEdge(q.low), answer, options, cache);
    EXPECT_EQ(cache.IsEmpty(), 0);
    // The kept drawing answers the next query of the same face.
    QueryOppositeCoEdges(QVCoEdge(q.left), answer, options, cache);
    ASSERT_EQ(answer.num_entry(), 1);
    EXPECT_EQ(answer[0], q.right);

    // Handed to another face, the cache is redrawn for it instead of answering with the cylinder's
    // co-edges.
    const miltest::Prism prism = miltest::MakeBlockPrism();
    const auto cap = uvtest::FinsOfFace(prism.cap1)[0];
    OppositeCoEdgeOptions ownLoop;
    ownLoop.third = 1;
    QueryOppositeCoEdges(QVCoEdge(cap[0]), answer, ownLoop, cache);
    ASSERT_EQ(answer.num_entry(), 1);
    EXPECT_EQ(answer[0], cap[2]);
    QVFace cachedFace;
    LoopUVMap cachedLoops;
    LoopClassMap cachedClasses;
    cache.Load(cachedFace, cachedLoops, cachedClasses);
    EXPECT_EQ(cachedFace.GetTag(), prism.cap1);

    // A null co-edge and a tag that is no entity answer nothing and end.
    FaceLoopUVCache fresh;
    QueryOppositeCoEdges(QVCoEdge(), answer, options, fresh);
    EXPECT_EQ(answer.num_entry(), 0);
    QueryOppositeCoEdges(QVCoEdge(mdltest::kDeadTag), answer, options, fresh);
    EXPECT_EQ(answer.num_entry(), 0);
    // A sliver a millionth of a radian wide and a cap closed at the pole: answered, within the face.
    const Quad sliver = Cut(Cylinder(), 0.0, 0.0, 1e-6, 4.0);
    ASSERT_NE(sliver.face, 0);
    for (const int fin : {sliver.low, sliver.left}) {
        for (const int t : Answer(fin)) EXPECT_EQ(QVCoEdge(t).GetFace().GetTag(), sliver.face);
    }
    EXPECT_EQ(Answer(sliver.left), std::set<int>{sliver.right});
    const int sphereCap = uvtest::SheetFace(mdltest::MakeSphere(QVPosition(), 2.0), 0.0, 0.0, 2.0 * kPi, kPi / 2);
    ASSERT_NE(sphereCap, 0);
    // Its only co-edge is the ring: nothing else on the face lies across from it.
    const auto capLoops = uvtest::FinsOfFace(sphereCap);
    EXPECT_TRUE(Answer(capLoops[0][0]).empty());
    // Empty drawings: nothing to unwrap, search or confirm.
    QVTagList found, adjacent;
    FindOppositeCoEdgesInUV(LoopUVMap(), LoopClassMap(), LoopUVMap(), QVCoEdge(q.low), found, adjacent);
    EXPECT_EQ(found.num_entry(), 0);
}

TEST(OppositeAcrossPeriods, ShiftedLoopsConfirmOrLeave) {
    // On the cylinder, the query is the bottom side at v = 0 over u in [0, 1]; the top side at
    // v = 4 is drawn a whole period away, and the right side nowhere near the query.
    const Quad q = Cut(Cylinder(), 0.0, 0.0, 1.0, 4.0);
    ASSERT_NE(q.face, 0);
    const double period = 2.0 * kPi;
    const UVPolyline query{{0.0, 0.0}, {1.0, 0.0}};
    CoEdgeUVMap other;
    other.emplace(QVCoEdge(q.high), UVPolyline{{1.0 + period, 4.0}, {period, 4.0}});
    LoopUVMap unsimplified;
    CoEdgeUVMap own;
    own.emplace(QVCoEdge(q.low), query);
    unsimplified.emplace(QVLoop(1), own);
    unsimplified.emplace(QVLoop(2), other);
    const int wrapsU = LOOP_UV_WRAPS_U;
    const QVVector n(0.0, 0.0, QVFace(q.face).GetSense().GetValue() ? 1.0 : -1.0);
    QVTagList found;
    found.push(q.right);
    FindOppositeCoEdgesOnShiftedLoop(QVCoEdge(q.low), query, other, &wrapsU, &period, n, unsimplified, found);
    EXPECT_TRUE(found.find(q.high));
    EXPECT_TRUE(found.find(q.right));  // not of the shifted loop: left alone

    // Drawn across the query, a side that a shift brings next to it but never facing it leaves
    // found, also when found held it before.
    CoEdgeUVMap across;
    across.emplace(QVCoEdge(q.right), UVPolyline{{0.5 + period, 1.0}, {0.5 + period, 3.0}});
    QVTagList again;
    again.push(q.right);
    FindOppositeCoEdgesOnShiftedLoop(QVCoEdge(q.low), query, across, &wrapsU, &period, n, unsimplified, again);
    EXPECT_FALSE(again.find(q.right));
    // A period that is no positive step cannot move the loop: all its co-edges leave.
    const double none = 0.0;
    QVTagList stuck;
    stuck.push(q.high);
    FindOppositeCoEdgesOnShiftedLoop(QVCoEdge(q.low), query, other, &wrapsU, &none, n, unsimplified, stuck);
    EXPECT_EQ(stuck.num_entry(), 0);

    // Without a wrapping loop the pass leaves found alone.
    LoopClassMap classes;
    classes[QVLoop(1)] = LOOP_UV_CLOSED;
    QVTagList kept;
    kept.push(q.high);
    FindOppositeCoEdgesOnOtherWrappingLoops(unsimplified, classes, unsimplified, QVCoEdge(q.low), kept);
    EXPECT_EQ(kept.num_entry(), 1);
    EXPECT_EQ(GetCoEdgeUVMapCoEdgeTags(other).num_entry(), 1);
    EXPECT_EQ(GetLoopUVMapLoopTags(unsimplified).num_entry(), 2);
    classes[QVLoop(2)] = LOOP_UV_WRAPS_U;
    EXPECT_EQ(SelectWrappingLoops(unsimplified, classes).size(), 1u);
}

namespace {

// The arcs between consecutive cuts of a circle, as angle spans [a, b] with b > a.
std::vector<std::pair<double, double>> Arcs(const std::vector<double>& cuts) {
    std::vector<std::pair<double, double>> arcs;
    for (size_t i = 0; i < cuts.size(); ++i) {
        const double a = cuts[i];
        double b = cuts[(i + 1) % cuts.size()];
        if (b <= a) b += 2.0 * kPi;
        arcs.emplace_back(a, b);
    }
    return arcs;
}

// The arc that holds the angle.
int ArcOf(const std::vector<std::pair<double, double>>& arcs, double angle) {
    for (size_t i = 0; i < arcs.size(); ++i) {
        for (const double turn : {0.0, 2.0 * kPi}) {
            if (arcs[i].first < angle + turn && angle + turn < arcs[i].second) return static_cast<int>(i);
        }
    }
    return -1;
}

// 1 when two arcs share more than a point of the circle.
bool Overlap(const std::pair<double, double>& x, const std::pair<double, double>& y) {
    for (const double turn : {-2.0 * kPi, 0.0, 2.0 * kPi}) {
        if (std::fmin(x.second, y.second + turn) - std::fmax(x.first, y.first + turn) > 1e-6) return true;
    }
    return false;
}

double AngleOf(int fin) {
    const QVPosition m = QVCoEdge(fin).GetMidPos();
    return std::atan2(m.y(), m.x()) < 0.0 ? std::atan2(m.y(), m.x()) + 2.0 * kPi : std::atan2(m.y(), m.x());
}

}  // namespace

TEST(OppositeQuery, TubeBetweenTwoSplitCircles) {
    // The side of a tube between two circles cut into arcs: both loops run around the period, and
    // across from each arc lie the arcs of the other circle that share part of its angle span,
    // found also where the kernel draws the other loop a period away.
    struct Case {
        const char* what;
        std::vector<double> bottom, top;
        bool onBSurface;
    } cases[] = {
        {"halves over halves", {0.0, kPi}, {0.0, kPi}, false},
        {"halves under turned halves", {0.0, kPi}, {kPi / 2, 3 * kPi / 2}, false},
        {"thirds under halves", {0.0, 2 * kPi / 3, 4 * kPi / 3}, {0.0, kPi}, false},
        {"uneven quarters over the same", {0.5, 2.0, 3.0, 4.0}, {0.5, 2.0, 3.0, 4.0}, false},
        {"halves under turned halves on a B-surface", {0.0, kPi}, {kPi / 2, 3 * kPi / 2}, true},
        {"thirds under halves on a B-surface", {0.0, 2 * kPi / 3, 4 * kPi / 3}, {0.0, kPi}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int face = uvtest::MakeSplitTubeFace(c.bottom, c.top, c.onBSurface);
        ASSERT_NE(face, 0);
        const auto loops = uvtest::FinsOfFace(face);
        ASSERT_EQ(loops.size(), 2u);
        const auto arcs0 = Arcs(c.bottom), arcs1 = Arcs(c.top);
        const std::vector<std::pair<double, double>>* arcsOf[2] = {&arcs0, &arcs1};
        if (QVCoEdge(loops[0][0]).GetMidPos().z() > 2.0) std::swap(arcsOf[0], arcsOf[1]);
        for (int side = 0; side < 2; ++side) {
            for (int fin : loops[side]) {
                std::set<int> expected;
                const auto& mine = *arcsOf[side];
                const auto& theirs = *arcsOf[1 - side];
                for (int other : loops[1 - side]) {
                    if (Overlap(mine[ArcOf(mine, AngleOf(fin))], theirs[ArcOf(theirs, AngleOf(other))]))
                        expected.insert(other);
                }
                EXPECT_EQ(Answer(fin), expected);
            }
        }
    }
}

TEST(OppositeQuery, EveryCoEdgeOfSampleParts) {
    // Every co-edge of the sample parts is answered, with co-edges of its own face (or the
    // partners of the face's single closed co-edges), and a cache kept per face answers as a fresh
    // drawing does.
    mdltest::StartKernel();
    int queried = 0;
    for (const char* file : {"xt/nut.x_t", "xt/ring.x_t", "xt/rci_std.x_t", "xt/blockhole_M.x_t", "xt/asme97-han-part2/part.xmt_txt"}) {
        SCOPED_TRACE(file);
        for (int f : mdltest::FacesOf(mdltest::ReceiveBody(file))) {
            std::set<int> allowed;
            for (const auto& loop : uvtest::FinsOfFace(f)) {
                allowed.insert(loop.begin(), loop.end());
                if (loop.size() == 1) allowed.insert(GetPartnerCoEdge(QVCoEdge(loop[0])).GetTag());
            }
            FaceLoopUVCache cache;
            for (const auto& loop : uvtest::FinsOfFace(f)) {
                for (int fin : loop) {
                    QVTagList answer;
                    QueryOppositeCoEdges(QVCoEdge(fin), answer, OppositeCoEdgeOptions(), cache);
                    std::set<int> cached;
                    for (int i = 0; i < answer.num_entry(); ++i) {
                        EXPECT_TRUE(allowed.count(answer[i])) << "face " << f << " fin " << fin;
                        cached.insert(answer[i]);
                    }
                    EXPECT_EQ(cached, Answer(fin)) << "face " << f << " fin " << fin;
                    ++queried;
                }
            }
        }
    }
    EXPECT_GT(queried, 100);
}
