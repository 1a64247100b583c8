// The point, curve, edge and face queries of the profile builder.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "KernelFixtures.h"
#include "NurbsFaceFixtures.h"
#include "ProcessFixtures.h"
#include "RegionFixtures.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVCurve.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/ProfileBuilder.h"

namespace {

constexpr double kPi = std::numbers::pi;

QVTagList Tags(std::initializer_list<int> tags) {
    QVTagList list;
    for (int t : tags) list.push(t);
    return list;
}

// The edges of the face whose curve is a circle at height z.
int CircleEdgeAt(int face, double z) {
    // The first match wins and 0 means that none was found, which the tests check before use. The
    // query also fills in the axis and radius, but they are not compared, so the height alone has
    // to single out the edge. It does on a cylinder's side, whose rims lie at 0 and 10.
    QVTagList edges;
    GetFaceEdges(MILFace(face), edges);
    for (int i = 0; i < edges.num_entry(); ++i) {
        QVPosition centre;
        QVVector axis;
        double radius = 0.0;
        if (QVEdge(edges[i]).GetCircleParams(centre, axis, radius) == 1 && std::fabs(centre.z() - z) < 1e-9)
            return edges[i];
    }
    return 0;
}

// The co-edge of the face whose edge is straight (or, with straight 0, is not).
int CoEdgeOfKind(int face, bool straight) {
    // Takes the first co-edge of the wanted kind in the order the face gives them, and 0 when it
    // has none. On half a cylinder's side, true picks a line along the axis and false an arc of a
    // rim.
    QVTagList coedges;
    QVFace(face).GetCoEdges(coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        QVPosition point;
        QVVector direction;
        const bool line = QVCoEdge(coedges[i]).GetEdge().GetLineParams(point, direction) == 1;
        if (line == straight) return coedges[i];
    }
    return 0;
}

TEST(ProfileQueries, PointsAndVectors) {
    const ProfileBuilder builder;
    // The heights are 5, 1 and 9. The lowest along the axis goes to first and the highest to
    // second, so turning the axis round swaps them. A null array gives 0 even with a count of 3.
    const QVPosition points[] = {{0, 0, 5}, {0, 0, 1}, {0, 0, 9}};
    QVPosition first, second;
    EXPECT_EQ(builder.ExtremePointsAlongAxis(3, points, QVVector(0, 0, 1), QVPosition(), first, second), 1);
    EXPECT_EQ(first, QVPosition(0, 0, 1));
    EXPECT_EQ(second, QVPosition(0, 0, 9));
    EXPECT_EQ(builder.ExtremePointsAlongAxis(3, points, QVVector(0, 0, -1), QVPosition(), first, second), 1);
    EXPECT_EQ(first, QVPosition(0, 0, 9));
    EXPECT_EQ(second, QVPosition(0, 0, 1));
    EXPECT_EQ(builder.ExtremePointsAlongAxis(3, nullptr, QVVector(0, 0, 1), QVPosition(), first, second), 0);

    // Here a is perpendicular to v, and b is the cross product v x a, neither scaled to unit
    // length. For v = (2, 4, 6) and a = (-5, 1, 1) the dot product is -10 + 4 + 6 = 0, and b = (4
    // - 6, -30 - 2, 2 + 20) = (-2, -32, 22).
    struct Case {
        QVVector v;
        int result;
        QVVector a, b;
    } cases[] = {
        {{0, 0, 2}, 1, {1, 1, 0}, {-2, 2, 0}},
        {{2, 4, 6}, 1, {-5, 1, 1}, {-2, -32, 22}},
        {{0.00005, 0, 0}, 0, {7, 7, 7}, {7, 7, 7}},
    };
    for (const Case& c : cases) {
        // The outputs start at 7 so that the last case can show they are left alone when a vector
        // as short as 0.00005 is turned down.
        QVVector a(7, 7, 7), b(7, 7, 7);
        EXPECT_EQ(builder.PerpendicularVectors(c.v, &a, &b), c.result);
        EXPECT_NEAR((a - c.a).len(), 0.0, 1e-12);
        EXPECT_NEAR((b - c.b).len(), 0.0, 1e-12);
    }
    QVVector a;
    // A null second output makes the call answer 0, although the vector itself is usable.
    EXPECT_EQ(builder.PerpendicularVectors(QVVector(0, 0, 1), &a, nullptr), 0);

    QVPosition centre(9, 9, 9);
    QVUnitVector axis;
    double radius = 0.0;
    // The points run anticlockwise seen from +z, yet the axis is expected along -z: its sense is
    // opposite to the right-hand rule for the order of the points.
    EXPECT_EQ(builder.CircleThroughThreePoints({1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, centre, axis, radius), 1);
    EXPECT_NEAR(centre.distance(QVPosition(0, 0, 0)), 0.0, 1e-12);
    EXPECT_NEAR(radius, 1.0, 1e-12);
    EXPECT_NEAR(axis.z(), -1.0, 1e-12);
    // Points on one line and repeated points define no circle. The radius checked after both calls
    // is still the 1 of the first call, so a refusal does not write it.
    EXPECT_EQ(builder.CircleThroughThreePoints({0, 0, 0}, {1, 1, 1}, {3, 3, 3}, centre, axis, radius), 0);
    EXPECT_EQ(builder.CircleThroughThreePoints({0, 0, 0}, {0, 0, 0}, {3, 3, 3}, centre, axis, radius), 0);
    EXPECT_NEAR(radius, 1.0, 1e-12);
}

TEST(ProfileQueries, Curves) {
    mdltest::StartKernel();
    const ProfileBuilder builder;
    const QVCurve circle(mdltest::MakeCircle(QVPosition(), QVVector(0, 0, 1), 2.0));
    // Trimmed to the parameters 0 to pi, the same circle has two separate ends and no longer
    // counts as closed.
    const QVCurve half(mdltest::MakeTrimmed(mdltest::MakeCircle(QVPosition(), QVVector(0, 0, 1), 2.0), 0.0, kPi));
    EXPECT_EQ(builder.IsClosedCurve(circle), 1);
    EXPECT_EQ(builder.IsClosedCurve(half), 0);
    EXPECT_EQ(builder.IsClosedCurve(QVCurve()), 0);
    // A point on the curve is accepted even with a tolerance of 0. The point at y = 2.5 lies 0.5
    // outside the circle of radius 2, so 0.4 rejects it and 0.6 accepts it.
    EXPECT_EQ(builder.IsPointNearCurve(circle, QVPosition(0, 2, 0), 0.0), 1);
    EXPECT_EQ(builder.IsPointNearCurve(circle, QVPosition(0, 2.5, 0), 0.4), 0);
    EXPECT_EQ(builder.IsPointNearCurve(circle, QVPosition(0, 2.5, 0), 0.6), 1);
    EXPECT_EQ(builder.IsDegenerateCurveSpan(half, QVPosition(0, 2, 0), QVPosition(0, 2, 0)), 1);
    EXPECT_EQ(builder.IsDegenerateCurveSpan(half, QVPosition(2, 0, 0), QVPosition(0, 2, 0)), 0);
    EXPECT_EQ(builder.NullSurfaceHandle().GetTag(), 0);
}

// A circular edge reads as a circle, and its coaxial partners of the same radius are found on the
// listed faces; a straight edge reads as nothing.
TEST(ProfileQueries, EdgeCirclesAndCoaxialEdges) {
    const ProfileBuilder builder;
    const int body = regiontest::MakeBlockWithHole();
    // The hole's wall is the one curved face of this body, so the first entry is the wall.
    const int wall = regiontest::CurvedFaces(body)[0];
    const int top = regiontest::PlaneAtHeight(body, 1.0, 10.0);
    const int bottomRing = CircleEdgeAt(wall, 0.0);
    const int topRing = CircleEdgeAt(wall, 10.0);
    ASSERT_TRUE(wall && top && bottomRing && topRing);

    ProfileEdgeCircle circle;
    ASSERT_EQ(builder.GetEdgeCircle(QVEdge(bottomRing), circle), 1);
    EXPECT_EQ(circle.kind, 1);
    EXPECT_NEAR(circle.radius, 2.0, 1e-9);
    EXPECT_NEAR(circle.centre.distance(QVPosition(0, 0, 0)), 0.0, 1e-9);
    // Either sense of the axis is accepted, so only its size along z is checked. The reference
    // must be a unit vector in the circle's plane: % is the dot product, and 0 means perpendicular
    // to the axis.
    EXPECT_NEAR(std::fabs(circle.axis.z()), 1.0, 1e-12);
    EXPECT_NEAR(circle.reference.len(), 1.0, 1e-12);
    EXPECT_NEAR(circle.reference % circle.axis, 0.0, 1e-9);
    ProfileEdgeCircle none;
    // The top is bounded by the hole's rim as well as by straight edges, hence the pick by kind.
    // After a failed read the kind is 8.
    const int straight = QVCoEdge(CoEdgeOfKind(top, true)).GetEdge().GetTag();
    EXPECT_EQ(builder.GetEdgeCircle(QVEdge(straight), none), 0);
    EXPECT_EQ(none.kind, 8);

    // The radius-5 rims of a cylinder on the same axis do not count; the edge itself is left out.
    const int cylinder = processtest::MakeCylinder();
    const int cylinderTop = processtest::FaceWithNormal(cylinder, 0, 0, 1);
    QVTagList found;
    // The top rim lies on both the wall and the top face, yet one entry is expected: an edge met
    // on two listed faces is reported once.
    builder.FindCoaxialCircularEdges(QVEdge(bottomRing), Tags({wall, top, cylinderTop}), found);
    ASSERT_EQ(found.num_entry(), 1);
    EXPECT_EQ(found[0], topRing);
    QVTagList nothing;
    builder.FindCoaxialCircularEdges(QVEdge(straight), Tags({wall, top}), nothing);
    builder.FindCoaxialCircularEdges(QVEdge(bottomRing), QVTagList(), nothing);
    EXPECT_EQ(nothing.num_entry(), 0);
    regiontest::DeleteBody(cylinder);
    regiontest::DeleteBody(body);
}

// The side of a cylinder split into two halves (y > 0 and y < 0): the direction of a full circle at
// the top runs from A towards B over the half that holds the coaxial rim through A.
TEST(ProfileQueries, DirectionOfAClosedCurveOverSplitFaces) {
    const ProfileBuilder builder;
    const int body = processtest::MakeCylinder();
    processtest::SplitCylinderSide(body);
    const std::vector<int> halves = regiontest::CurvedFaces(body);
    ASSERT_EQ(halves.size(), 2u);
    // The test does not rely on the order of the halves. One reaches y = 5 and the other stops at
    // y = 0, so a limit of 1 tells them apart.
    const int upper = QVFace(halves[0]).GetBox().high().y() > 1.0 ? halves[0] : halves[1];
    const int lower = upper == halves[0] ? halves[1] : halves[0];
    const int startEdge = CircleEdgeAt(upper, 10.0);
    ASSERT_TRUE(startEdge);
    const QVCurve rim(mdltest::MakeCircle(QVPosition(0, 0, 10), QVVector(0, 0, 1), 5.0));

    QVTagList same;
    // The face asked about is itself in the list but must not be in the answer, and the flat top
    // lies on another surface, which leaves just the other half.
    builder.FindFacesOnSameSurface(QVFace(upper), Tags({upper, lower, processtest::FaceWithNormal(body, 0, 0, 1)}),
                                   same);
    ASSERT_EQ(same.num_entry(), 1);
    EXPECT_EQ(same[0], lower);
    EXPECT_EQ(builder.SameSurfaceFacesAdjacent(QVFace(upper), QVFace(lower)), 1);

    // With angles counted from +x, A is at 270 degrees in the first two cases. B at 180 puts the
    // half-way point at 225, where y < 0, on the lower half: code 2. B at 45 puts it at 157.5,
    // where y > 0, off the lower half: code 1.
    struct Case {
        const char* name;
        QVPosition a, b;
        int code;
    } cases[] = {
        {"half-way point on the lower half, B before A", {0, -5, 10}, {-5, 0, 10}, 2},
        {"half-way point off the lower half, B before A", {0, -5, 10}, {5 * std::sqrt(0.5), 5 * std::sqrt(0.5), 10}, 1},
        {"A on no coaxial rim of the other half", {0, 5, 10}, {-5, 0, 10}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 7 is a marker set by the test. It survives when the query decides nothing, as in the
        // third case and for the open curve below.
        int code = 7;
        builder.ClosedCurveDirection(QVFace(upper), QVEdge(startEdge), rim, c.a, c.b, code);
        EXPECT_EQ(code, c.code);
    }
    int code = 7;
    const QVCurve open(mdltest::MakeTrimmed(mdltest::MakeCircle(QVPosition(0, 0, 10), QVVector(0, 0, 1), 5.0), 0, 1));
    builder.ClosedCurveDirection(QVFace(upper), QVEdge(startEdge), open, {0, -5, 10}, {-5, 0, 10}, code);
    EXPECT_EQ(code, 7);

    QVTagList holders;
    // The start edge is the upper half's arc of the rim. The halves share only the straight seams,
    // so the lower half alone yields 0.
    EXPECT_EQ(builder.FindFacesOfEdge(Tags({upper, lower}), QVEdge(startEdge), holders), 1);
    EXPECT_EQ(holders.num_entry(), 1);
    EXPECT_EQ(builder.FindFacesOfEdge(Tags({lower}), QVEdge(startEdge), holders), 0);
    QVEdge at;
    QVTagList edges;
    GetFaceEdges(MILFace(upper), edges);
    // The point is the middle of the upper arc, away from the seams at x = 5 and x = -5, so just
    // one edge of the face passes through it.
    builder.FindEdgeAtPoint(QVPosition(0, 5, 10), edges, at);
    EXPECT_EQ(at.GetTag(), startEdge);
    EXPECT_EQ(builder.IsPointOnAnyFace(QVPosition(0, 5, 5), Tags({lower})), 0);
    // With the lower half listed first, the answer 1 shows that a miss on one face does not end
    // the search.
    EXPECT_EQ(builder.IsPointOnAnyFace(QVPosition(0, 5, 5), Tags({lower, upper})), 1);
    regiontest::DeleteBody(body);
}

// Flatness across a co-edge: planes always; a cylinder along its axis (across a rim) but not round
// it (across a straight seam); the same on B-surface copies, whose parameter boxes do not start at
// 0 and outside of which the surface is not defined.
TEST(ProfileQueries, FaceFlatAcrossCoEdge) {
    const ProfileBuilder builder;
    const int block = processtest::MakeBlock();
    const int top = processtest::FaceWithNormal(block, 0, 0, 1);
    const int cylinder = processtest::MakeCylinder();
    processtest::SplitCylinderSide(cylinder);
    // Either half will do, since both are bounded by two rim arcs and two lines along the axis.
    const int half = regiontest::CurvedFaces(cylinder)[0];
    const int nurbsCylinder = miltest::MakeNurbsCylinderFace(2.0);
    const int nurbsPlane = miltest::MakeNurbsPlaneFace();
    ASSERT_TRUE(top && half && nurbsCylinder && nurbsPlane);
    // Crossing a rim means moving along the axis, where the normal stays the same; crossing a line
    // means moving round the axis, where the normal turns.
    struct Case {
        const char* name;
        int face;
        int coedge;
        int flat;
    } cases[] = {
        {"a plane", top, CoEdgeOfKind(top, true), 1},
        {"a cylinder across its rim", half, CoEdgeOfKind(half, false), 1},
        {"a cylinder across a line along its axis", half, CoEdgeOfKind(half, true), 0},
        {"a B-surface cylinder across its rim", nurbsCylinder, CoEdgeOfKind(nurbsCylinder, false), 1},
        {"a B-surface cylinder across a line", nurbsCylinder, CoEdgeOfKind(nurbsCylinder, true), 0},
        {"a B-surface plane", nurbsPlane, CoEdgeOfKind(nurbsPlane, true), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A co-edge of 0 has to stop the test here. An empty co-edge is answered with 1, as
        // checked below, so the cases that expect 1 would pass without testing their face.
        ASSERT_TRUE(c.coedge);
        EXPECT_EQ(builder.IsFaceFlatAcrossCoEdge(QVCoEdge(c.coedge), QVFace(c.face), QVFace(c.face)), c.flat);
    }
    // Missing input counts as flat. The second call uses the kind of co-edge that gave 0 above, so
    // its 1 comes from the empty face alone.
    EXPECT_EQ(builder.IsFaceFlatAcrossCoEdge(QVCoEdge(), QVFace(half), QVFace(half)), 1);
    EXPECT_EQ(builder.IsFaceFlatAcrossCoEdge(QVCoEdge(CoEdgeOfKind(half, true)), QVFace(half), QVFace()), 1);
    regiontest::DeleteBody(block);
    regiontest::DeleteBody(cylinder);
}

}  // namespace
