// Kernel intersections of orphan geometry, and the status-dropping accessors of the handles on the
// prism fixtures and the nut sample.
#include <gtest/gtest.h>

#include <cmath>

#include "KernelFixtures.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MilFixtures.h"
#include "modelutil/KernelIntersections.h"
#include "modelutil/TopologyAccessors.h"

// Drives the intersection methods of QVGeomUtil with bare planes and trimmed lines, then the free
// accessor functions with handles on faces, edges and bodies. Each test starts the kernel before
// it builds geometry, then passes tags wrapped in handles. Several lists, counts and pointers are
// carried from one call into the next on purpose, so the checks can tell appended, replaced and
// untouched outputs apart. Null and dead handles check what a caller gets when there is no entity
// to ask.
TEST(KernelIntersections, SurfacesCurvesAndDeadTags) {
    mdltest::StartKernel();
    const QVGeomUtil util;
    const QVSurface ground(mdltest::MakePlane(QVPosition(0, 0, 0), QVVector(0, 0, 1)));
    const QVSurface wall(mdltest::MakePlane(QVPosition(0, 0, 0), QVVector(1, 0, 0)));
    const QVSurface ceiling(mdltest::MakePlane(QVPosition(0, 0, 5), QVVector(0, 0, 1)));

    QVTagList curves;
    // The return says that the call worked, not that curves were found: parallel planes also give
    // 1. Only the list's count tells a hit from a miss.
    EXPECT_EQ(util.SurfaceSurfaceXn(ground, wall, curves), 1);
    EXPECT_EQ(curves.num_entry(), 1);
    EXPECT_EQ(util.SurfaceSurfaceXn(ground, ceiling, curves), 1);  // disjoint: nothing appended
    EXPECT_EQ(curves.num_entry(), 1);
    EXPECT_EQ(util.SurfaceSurfaceXn(ground, QVSurface(mdltest::kDeadTag), curves), 0);

    // Starts at z = 3 and runs down 10 units, so it crosses the ground at parameter 3 and the line
    // across at parameter 2, where both are at (1, 2, 1).
    const QVCurve down(mdltest::MakeTrimmed(mdltest::MakeLine(QVPosition(1, 2, 3), QVVector(0, 0, -1)), 0.0, 10.0));
    const QVCurve across(mdltest::MakeTrimmed(mdltest::MakeLine(QVPosition(1, 0, 1), QVVector(0, 1, 0)), 0.0, 10.0));
    // Runs at y = 0 while the line down stays at y = 2, and at z = 1 below the ceiling's z = 5, so
    // it meets neither.
    const QVCurve above(mdltest::MakeTrimmed(mdltest::MakeLine(QVPosition(0, 0, 1), QVVector(1, 0, 0)), 0.0, 1.0));

    int count = -1;
    QVPosition* points = nullptr;
    ASSERT_EQ(util.SurfaceCurveXn(ground, down, count, points), 1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(points[0], QVPosition(1, 2, 0));
    // After a hit the array belongs to the caller and is released with delete[].
    delete[] points;

    QVPosition sentinel;
    // The address of a local marks the pointer as untouched; it must never reach delete[].
    points = &sentinel;
    count = 9;
    // Here a miss gives 0 and also sets count to 0, unlike the curve and curve miss further down,
    // which leaves count at 9.
    EXPECT_EQ(util.SurfaceCurveXn(ceiling, above, count, points), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(points, &sentinel);

    points = nullptr;
    ASSERT_EQ(util.CurveCurveXn(down, across, count, points), 1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(points[0], QVPosition(1, 2, 1));
    delete[] points;

    // Curves that never meet and dead tags leave count and array as they were.
    count = 9;
    points = &sentinel;
    EXPECT_EQ(util.CurveCurveXn(down, above, count, points), 0);
    EXPECT_EQ(util.CurveCurveXn(down, QVCurve(mdltest::kDeadTag), count, points), 0);
    EXPECT_EQ(util.SurfaceCurveXn(ground, QVCurve(), count, points), 0);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(points, &sentinel);
}

TEST(TopologyAccessors, KindFoldingAndFaceShortcuts) {
    struct Case {
        // Kinds 0 to 3 keep their number, 4 to 6 share 4, and 7 and -1 both end at 5.
        int faceKind, folded;
    } kinds[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {6, 4}, {7, 5}, {-1, 5}};
    for (const Case& c : kinds) EXPECT_EQ(FoldFaceSurfaceKind(c.faceKind), c.folded) << c.faceKind;
    for (int k = 0; k <= 7; ++k) EXPECT_EQ(FoldCurveKind(k), k);
    // Curve kinds pass through up to 7; a larger one such as 9 becomes 8.
    EXPECT_EQ(FoldCurveKind(9), 8);

    // The folds above only map integers, so the kernel is first needed here, for the block.
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeFilletedBlock();
    EXPECT_EQ(GetFaceSurfaceKind(QVFace(block.cap0)), 0);
    EXPECT_EQ(GetFaceSurfaceKind(QVFace(block.sides[2])), 1);
    EXPECT_EQ(GetFaceSurfaceKind(QVFace(miltest::MakeCylinderTwin(3, 5))), 1);
    EXPECT_EQ(GetFaceSurfaceKind(QVFace(miltest::MakeBumpyTwin())), 4);
    // A null face gives the same 5 as an unknown kind, so 5 does not prove that there is a face.
    EXPECT_EQ(GetFaceSurfaceKind(QVFace()), 5);

    // Split by type: planes, cylinders, tori, spheres, others; a repeated tag is added twice.
    QVTagList faces, planes, cylinders, tori, spheres, others;
    for (int f : {block.cap0, block.sides[2], block.cap0, miltest::MakeTorusTwin(10, 2), miltest::MakeSphereTwin(2),
                  mdltest::kDeadTag}) {
        faces.push(f);
    }
    SplitFacesBySurfaceType(faces, planes, cylinders, tori, spheres, others);
    EXPECT_EQ(planes.num_entry(), 2);
    EXPECT_EQ(cylinders.num_entry(), 1);
    EXPECT_EQ(tori.num_entry(), 1);
    EXPECT_EQ(spheres.num_entry(), 1);
    // The dead tag is the one counted here: six tags went in and 2 + 1 + 1 + 1 + 1 came out, so
    // none is dropped.
    EXPECT_EQ(others.num_entry(), 1);

    // The plane origin of a cylinder's surface is the origin.
    EXPECT_EQ(GetPlaneOrigin(GetSurfaceOfFace(QVFace(block.sides[2]))), QVPosition(0, 0, 0));
    QVPosition point;
    QVUnitVector normal;
    EXPECT_EQ(GetPlanarFaceParams(QVFace(block.sides[2]), point, normal), 0);
    EXPECT_EQ(GetPlanarFaceParams(QVFace(block.cap1), point, normal), 1);
    // The far cap lies in the plane y = 4, so this holds whichever point of the plane is returned.
    EXPECT_NEAR(point.y(), 4.0, 1e-9);
}

TEST(TopologyAccessors, ValueShortcutsOfEdgesCurvesAndBodies) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const QVEdge edge(block.bottomEdges[0]);  // straight, from (0, 0, 0) to (10, 0, 0)

    // A straight edge is no ellipse; its curve is a line along x.
    QVPosition centre, point;
    QVVector major, minor, direction;
    double r1 = -1, r2 = -1;
    EXPECT_EQ(GetEdgeEllipseParams(edge, centre, r1, major, r2, minor), 0);
    ASSERT_EQ(GetCurveLineParams(GetCurveOfEdge(edge), point, direction), 1);
    // The sign is dropped because the line may run either way along x.
    EXPECT_NEAR(std::fabs(direction.x()), 1.0, 1e-9);
    EXPECT_NEAR(point.y(), 0.0, 1e-9);
    EXPECT_EQ(GetCurveLineParams(QVCurve(), point, direction), 0);

    // The start parameter lies on the edge's curve at one of the edge's ends; a dead edge gives 0.
    const QVPosition at = EvalCurveAt(GetCurveOfEdge(edge), GetEdgeStartParam(edge));
    EXPECT_TRUE(at == GetEdgeStartPos(edge) || at == QVPosition(10, 0, 0) || at == QVPosition(0, 0, 0));
    // 0.0 is also a valid parameter, so the result alone cannot reveal a dead edge.
    EXPECT_EQ(GetEdgeStartParam(QVEdge(mdltest::kDeadTag)), 0.0);

    // The sense is that of a comparison: 0 means the same tag.
    EXPECT_EQ(TagDiffers(edge, block.bottomEdges[0]), 0);
    EXPECT_EQ(TagDiffers(edge, block.bottomEdges[1]), 1);

    EXPECT_EQ(RemoveBodyRedundantTopology(GetBodyOfFace(QVFace(block.cap0))), 1);
    EXPECT_EQ(RemoveBodyRedundantTopology(QVBody()), 0);
}

TEST(TopologyAccessors, ListsLoopsEdgesAndVertices) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const QVFace cap(block.cap0), side(block.sides[0]), other(block.sides[1]);

    QVTagList loops;
    EXPECT_EQ(GetFaceLoops(cap, loops), 1);
    // The second call appends the cap's single loop again and returns the list's total, not the
    // number added.
    EXPECT_EQ(GetFaceLoops(cap, loops), 2);
    QVTagList vertices;
    EXPECT_EQ(GetFaceVertices(cap, vertices), 4);
    // Unlike the loops, vertices do not pile up when the same list is passed again.
    EXPECT_EQ(GetFaceVertices(cap, vertices), 4);
    EXPECT_EQ(GetFaceNumEdges(cap), 4);

    // The caller's list is replaced by the loop co-edges.
    QVTagList coedges;
    coedges.push(77);
    EXPECT_EQ(GetFaceAllLoopEdges(cap, &coedges), 4);
    EXPECT_EQ(coedges.num_entry(), 4);
    EXPECT_FALSE(coedges.find(77));

    const QVTagList shared = GetSharedEdges(side, other);
    ASSERT_EQ(shared.num_entry(), 1);
    QVLoop loop;
    const QVCoEdge between = GetCoEdgeBetweenFaces(side, other, &loop);
    // The shared entry equals the co-edge's own tag, so the list must not be read as tags of
    // edges.
    EXPECT_EQ(between.GetTag(), shared[0]);
    EXPECT_EQ(loop, between.GetLoop());
    // The partner lies on the second face, which shows that the co-edge returned is the one on the
    // first.
    EXPECT_EQ(GetPartnerCoEdge(between).GetFace(), other);

    QVTagList all, outer;
    // A wall has four neighbours, two caps and two walls, all met along its one loop. The last
    // output can be left out with nullptr.
    EXPECT_EQ(GetAdjacentFacesByLoop(side, all, &outer, nullptr), 4);
    EXPECT_EQ(all.num_entry(), 4);
    EXPECT_EQ(outer.num_entry(), 4);

    // Edge shortcuts: ends, the faces of its fins, and a straight edge's extremes.
    const QVEdge edge(block.bottomEdges[0]);
    QVPosition start, end;
    EXPECT_EQ(GetEdgeEndPoints(edge, &start, &end), 2);
    EXPECT_EQ(start, GetEdgeStartPos(edge));
    QVTagList finFaces;
    // This return is a status, with the two faces counted in the list, whereas GetEdgeEndPoints
    // above returns the number of ends.
    EXPECT_EQ(CollectEdgeFinFaces(edge, finFaces), 1);
    EXPECT_EQ(finFaces.num_entry(), 2);
    EXPECT_EQ(GetEdgeCurveKind(edge), 0);
    QVPosition high, low;
    const QVCoEdge fin(miltest::FinOf(block.bottomEdges[0], block.cap0));
    ASSERT_EQ(GetCoEdgeExtremesAlongDir(fin, QVUnitVector(0, 1, 0), high, low), 1);
    EXPECT_EQ(high, low);  // perpendicular to the direction: the start in both

    // A sheet's open boundary has no partner.
    const miltest::Prism fold = miltest::MakeFlatFold();
    const QVEdge open(fold.bottomEdges[0]);
    EXPECT_TRUE(GetPartnerCoEdge(GetEdgeFirstCoEdge(open)).IsNull());

    const QVPosition inner = GetFaceInnerPoint(cap);
    // The point from one accessor is checked by the other, so the test does not depend on where in
    // the cap it falls.
    EXPECT_EQ(IsPointOnFace(cap, inner, 1), 1);
}
