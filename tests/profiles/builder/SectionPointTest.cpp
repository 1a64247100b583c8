// Section points on curves and the planes of edge loops.
#include <gtest/gtest.h>

#include <cmath>

#include "BuilderFixtures.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "modelutil/TopologyAccessors.h"
#include "process/ProcessFixtures.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

// OrientCircleForArc takes the circle by reference and may put another entity in its place, which
// shows as a changed tag. From (1, 0, 0) to (0, 1, 0) is a quarter turn about +z, so the circle
// stays, but three quarters about -z, so it is replaced. At a half turn both ways are equally
// long: decided comes back 0 and the circle is kept.
TEST(SectionPoints, CirclesRunTheShortWayBetweenTheirEnds) {
    mdltest::StartKernel();
    struct Case {
        const char* name;
        double axisZ;
        QVPosition end;
        int reversed;
        int decided;
    };
    const Case cases[] = {
        {"quarter along the circle", 1.0, {0, 1, 0}, 0, 1},
        {"quarter against the circle", -1.0, {0, 1, 0}, 1, 1},
        {"half circle", 1.0, {-1, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        QVCurve circle = TheModelOps().CreateCircle(QVPosition(), QVUnitVector(0, 0, c.axisZ), 1.0);
        const int tag = circle.GetTag();
        int decided = 0;
        ProfileBuilder().OrientCircleForArc(circle, QVPosition(1, 0, 0), c.end, decided);
        EXPECT_EQ(decided, c.decided) << c.name;
        EXPECT_EQ(circle.GetTag() != tag ? 1 : 0, c.reversed) << c.name;
        if (c.decided) {
            // Walking from the start the end comes within a quarter turn.
            double ta = 0.0, tb = 0.0;
            ASSERT_TRUE(GetCurveParamAt(circle, QVPosition(1, 0, 0), &ta));
            ASSERT_TRUE(GetCurveParamAt(circle, c.end, &tb));
            // The parameter difference can be negative and fmod keeps the sign of its first
            // argument, hence the added 4 pi. With ta = 3 pi / 2 and tb = 0 the sum is 5 pi / 2,
            // which reduces to pi / 2.
            EXPECT_NEAR(std::fmod(tb - ta + 4 * M_PI, 2 * M_PI), M_PI / 2, 1e-6) << c.name;
        }
        // Deletion goes through the handle, not the saved tag, because the handle may now name the
        // replacement.
        DeleteCurveEntity(circle);
    }
}

TEST(SectionPoints, CirclesAndLinesMeetThePlane) {
    mdltest::StartKernel();
    const ProfileBuilder builder;
    struct Case {
        const char* name;
        double planeZ;
        int count;
    };
    // A circle of radius 1 about +x at the origin, cut by planes z = const.
    for (const Case& c : {Case{"secant", 0.5, 2}, Case{"tangent", 1.0, 1}, Case{"missing", 2.0, 0}}) {
        QVCurve circle = TheModelOps().CreateCircle(QVPosition(), QVUnitVector(1, 0, 0), 1.0);
        int count = 0;
        QVPosition* points = nullptr;
        // The return value repeats the point count. At z = 0.5 the points lie at y = +-sqrt(0.75),
        // about 0.866; at z = 1 the plane touches only (0, 0, 1).
        EXPECT_EQ(builder.IntersectCircleCurveWithPlane(circle, QVPosition(0, 0, c.planeZ), QVUnitVector(0, 0, 1),
                                                        count, points),
                  c.count)
            << c.name;
        EXPECT_EQ(count, c.count) << c.name;
        for (int i = 0; i < count; ++i) EXPECT_NEAR(points[i].z(), c.planeZ, 1e-9) << c.name;
        // The caller owns the array. The pointer starts out null, so the delete also holds if a
        // miss allocates nothing.
        delete[] points;
        DeleteCurveEntity(circle);
    }
    QVCurve line = TheModelOps().CreateLine(QVPosition(0, 0, 0), QVPosition(1, 1, 1));
    int count = 0;
    QVPosition* points = nullptr;
    // The hit at (3, 3, 3) lies beyond the second defining point (1, 1, 1), so the line counts as
    // unbounded. ASSERT guards the read of points[0].
    ASSERT_EQ(builder.IntersectLineCurveWithPlane(line, QVPosition(0, 0, 3), QVUnitVector(0, 0, 1), count, points), 1);
    EXPECT_LT(points[0].distance(QVPosition(3, 3, 3)), 1e-9);
    delete[] points;
    DeleteCurveEntity(line);
}

TEST(SectionPoints, SnappingMovesOnlyPointsOffTheCurve) {
    mdltest::StartKernel();
    QVCurve line = TheModelOps().CreateLine(QVPosition(0, 0, 0), QVPosition(1, 0, 0));
    const ProfileBuilder builder;
    struct Case {
        double offset;
        int moved;
    };
    for (const Case& c : {Case{1e-9, 0}, Case{1e-3, 1}}) {
        // Point b lies past the defining point (1, 0, 0) but still on the unbounded line, so it
        // must not move.
        QVPosition a(0.5, c.offset, 0), b(2, 0, 0);
        int movedA = 0, movedB = 0;
        builder.SnapPointsToCurve(line, a, b, movedA, movedB);
        EXPECT_EQ(movedA, c.moved) << c.offset;
        EXPECT_EQ(movedB, 0) << c.offset;
        // The 1e-12 tolerance is tighter than the 1e-9 offset, so a snap that went unreported
        // would fail here.
        EXPECT_NEAR(a.y(), c.moved ? 0.0 : c.offset, 1e-12) << c.offset;
    }
    DeleteCurveEntity(line);
}

TEST(EdgeLoopPlanes, PlanesAndDistancesOfABlock) {
    mdltest::StartKernel();
    const int block = processtest::Block(0.0, 0.0, 0.0, 4.0, 4.0, 3.0);
    const ProfileBuilder builder;
    const int top = processtest::FaceWithNormal(block, 0, 0, 1);
    const int bottom = processtest::FaceWithNormal(block, 0, 0, -1);
    double distance = 0.0;
    EXPECT_EQ(builder.DistanceBetweenParallelPlanes(GetSurfaceOfFace(QVFace(top)), GetSurfaceOfFace(QVFace(bottom)),
                                                    distance),
              1);
    EXPECT_NEAR(distance, 3.0, 1e-9);

    QVTagList edges;
    QVFace(top).GetEdges(edges);
    QVSurface plane;
    ASSERT_EQ(builder.MakePlaneOfEdges(edges, plane), 1);
    EXPECT_EQ(builder.DistanceToPlaneSurface(QVPosition(1, 1, 0), plane, distance), 1);
    EXPECT_NEAR(distance, 3.0, 1e-9);
    double low = 0.0, high = 0.0;
    QVTagList all;
    QVBody(block).GetAllEdges(all);
    // The top edges lie in the plane and give 0; the bottom edges give the block height, 3.
    EXPECT_EQ(builder.EdgeDistanceRangeFromPlane(all, plane, low, high), 1);
    EXPECT_NEAR(low, 0.0, 1e-9);
    EXPECT_NEAR(high, 3.0, 1e-9);
    // The plane made from the edges is the caller's to delete, and this comes before the handle is
    // passed in again below.
    plane.Delete();

    // One straight edge spans no plane.
    QVTagList single;
    single.push(edges[0]);
    EXPECT_EQ(builder.MakePlaneOfEdges(single, plane), 0);
    buildertest::DeleteBody(block);
}

}  // namespace
