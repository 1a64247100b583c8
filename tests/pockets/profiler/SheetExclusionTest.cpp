// The questions asked before a pocket's sheet is imprinted on the cluster's bottom sheet, and the
// filter of the extension faces, on the blind-pocket blocks (a boss, an overhanging slab, a round
// pocket) and their B-surface copies.
#include <memory>

#include "MIL/para/MDL/QVFace.h"
#include "ProfilerFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/profiler/ProfilerFinalGeometry.h"
#include "pockets/profiler/ProfilerSheetGeometry.h"

namespace profilertest {
namespace {

std::unique_ptr<QVMcPocketFeature> OnFloor(int floor, int kind) {
    std::unique_ptr<QVMcPocketFeature> pocket(new QVMcPocketFeature);
    pocket->SetKind(kind);
    pocket->SetAxis(QVVector(0, 0, -1));
    pocket->GetFaceList4().Add(floor);
    return pocket;
}

// A boss top is bounded by convex edges, a pocket floor by concave ones; the depth flag answers
// for the floor. Kind 4 and a missing floor never count. A convex floor shared with an island
// counts only when the island is bounded by a published face.
TEST(SheetExclusionTest, ConvexFloorsAndFloorsSharedWithAnIsland) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Boss, nurbs);
        ASSERT_NE(part.body, 0);
        const int bossTop = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 8));
        const int floor = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
        ASSERT_NE(bossTop, 0);
        ASSERT_NE(floor, 0);
        const int bossWall = OuterNeighbours(bossTop).front();

        struct Case {
            const char* name;
            int floor;
            int kind;
            int depthFlag;
            int convex;
        };
        const Case cases[] = {
            {"boss top", bossTop, 1, 0, 1},          {"pocket floor", floor, 1, 0, 0},
            {"pocket floor, depth flag", floor, 1, 1, 1}, {"island", bossTop, 4, 0, 0},
            {"no floor", 0, 1, 0, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::unique_ptr<QVMcPocketFeature> pocket = OnFloor(c.floor, c.kind);
            if (c.floor == 0)
                pocket->GetFaceList4().RemoveAll();
            pocket->SetHasDepth(c.depthFlag);
            EXPECT_EQ(HasConvexFloorBoundary(pocket.get()), c.convex);
        }
        EXPECT_EQ(HasConvexFloorBoundary(nullptr), 0);

        std::unique_ptr<QVMcPocketFeature> top = OnFloor(bossTop, 1);
        std::unique_ptr<QVMcPocketFeature> island = OnFloor(bossTop, 4);
        island->GetFaceList5().Add(bossWall);
        AQVList<QVMcPocketFeature*> cluster;
        cluster.Add(top.get());
        cluster.Add(island.get());
        AQVList<int> published;
        EXPECT_EQ(SharesFloorWithKind4Pocket(top.get(), cluster, published), 0);
        published.Add(bossWall);
        EXPECT_EQ(SharesFloorWithKind4Pocket(top.get(), cluster, published), 1);
        island->SetKind(1);
        EXPECT_EQ(SharesFloorWithKind4Pocket(top.get(), cluster, published), 0);
        island->SetKind(4);
        std::unique_ptr<QVMcPocketFeature> below = OnFloor(floor, 1);
        cluster.Add(below.get());
        EXPECT_EQ(SharesFloorWithKind4Pocket(below.get(), cluster, published), 0);

        // The boundary edges of the pocket are all of a proper length.
        std::unique_ptr<QVMcPocketFeature> walled(FloorPocket(floor, QVPosition(6, 6, 5)));
        EXPECT_EQ(HasShortCornerEdge(walled.get()), 0);
        walled->GetEdgeList8().RemoveAll();
        EXPECT_EQ(HasShortCornerEdge(walled.get()), 0);
    }
}

// The overlap of two boxes in the axis pairs: one pair overlapping leaves the third range empty
// and the fill takes it from the source; boxes that only touch give nothing.
TEST(SheetExclusionTest, BoxOverlapRanges) {
    struct Case {
        const char* name;
        QVBox a;
        QVBox b;
        int result;
        bool zEmpty;
    };
    const Case cases[] = {
        {"flat boxes on two levels", QVBox(QVPosition(0, 0, 5), QVPosition(10, 10, 5)),
         QVBox(QVPosition(5, 5, 8), QVPosition(15, 15, 8)), 1, true},
        {"solid boxes", QVBox(QVPosition(0, 0, 0), QVPosition(10, 10, 10)),
         QVBox(QVPosition(5, 5, 5), QVPosition(15, 15, 15)), 1, false},
        {"touching along a line", QVBox(QVPosition(0, 0, 0), QVPosition(10, 10, 10)),
         QVBox(QVPosition(10, 10, 0), QVPosition(20, 20, 10)), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVBox out;
        EXPECT_EQ(GetBoxOverlapRanges(c.a, c.b, out), c.result);
        EXPECT_EQ(out.z_range().empty() != 0, c.zEmpty);
        if (c.result == 1 && c.zEmpty) {
            EXPECT_NEAR(out.x_range().low(), 5.0, 1e-12);
            EXPECT_NEAR(out.x_range().high(), 10.0, 1e-12);
            FillFirstEmptyRange(c.a, out);
            EXPECT_NEAR(out.z_range().low(), 5.0, 1e-12);
            EXPECT_NEAR(out.z_range().high(), 5.0, 1e-12);
        }
    }
}

// The pocket floor under the overhanging slab is covered by the slab top, whose sheet lies beyond
// it against the axis; the slab top itself is not covered, and a pair sharing a wall is passed
// over. Beside a swept pocket that shares a wall, a pocket is swept too.
TEST(SheetExclusionTest, FloorCoveredByAnOverhangAndSweptNeighbours) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakeOverhangPocket(nurbs);
        ASSERT_NE(part.body, 0);
        const int floor = blindtest::PlanarFace(part, kUp, QVPosition(12, 10, 5));
        const int slab = blindtest::PlanarFace(part, kUp, QVPosition(7, 10, 8));
        ASSERT_NE(floor, 0);
        ASSERT_NE(slab, 0);
        std::unique_ptr<QVMcPocketFeature> lower = OnFloor(floor, 1);
        std::unique_ptr<QVMcPocketFeature> upper = OnFloor(slab, 1);
        lower->SetSheetBodyTag(CreateFaceSheetBody(QVFace(floor)).GetTag());
        upper->SetSheetBodyTag(CreateFaceSheetBody(QVFace(slab)).GetTag());
        AQVList<QVMcPocketFeature*> cluster;
        cluster.Add(lower.get());
        cluster.Add(upper.get());
        EXPECT_EQ(IsSheetBelow(lower.get(), upper.get()), 1);
        EXPECT_EQ(IsSheetBelow(upper.get(), lower.get()), 0);
        EXPECT_EQ(IsFloorCoveredByLowerPocket(lower.get(), cluster), 1);
        EXPECT_EQ(IsFloorCoveredByLowerPocket(upper.get(), cluster), 0);

        const int wall = OuterNeighbours(floor).front();
        lower->GetFaceList9().Add(wall);
        upper->GetFaceList9().Add(wall);
        EXPECT_EQ(IsFloorCoveredByLowerPocket(lower.get(), cluster), 0);

        AQVOrderedMap<QVMcPocketFeature*, int> placed;
        placed.SetAt(upper.get(), 1);
        EXPECT_EQ(TouchesSweptPocket(lower.get(), placed), 0);
        placed.SetAt(upper.get(), 0);
        EXPECT_EQ(TouchesSweptPocket(lower.get(), placed), 1);
        upper->GetFaceList9().RemoveAll();
        EXPECT_EQ(TouchesSweptPocket(lower.get(), placed), 0);
    }
}

// Of the faces left on a bottom sheet, a round face (no straight edge, its outline winding once
// about its inside) is no extension face; faces with straight edges stay.
TEST(SheetExclusionTest, RoundFacesAreNoExtensionFaces) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part round = blindtest::MakePart(Shape::Round, nurbs);
        const Part sharp = blindtest::MakePart(Shape::Sharp, nurbs);
        ASSERT_NE(round.body, 0);
        ASSERT_NE(sharp.body, 0);
        const int disc = blindtest::PlanarFace(round, kUp, QVPosition(10, 10, 5));
        const int square = blindtest::PlanarFace(sharp, kUp, QVPosition(10, 10, 5));
        const int top = blindtest::PlanarFace(round, kUp, QVPosition(1, 1, 10));
        ASSERT_NE(disc, 0);
        ASSERT_NE(square, 0);
        ASSERT_NE(top, 0);
        AQVList<int> faces;
        faces.Add(disc);
        faces.Add(square);
        faces.Add(top);
        DropClosedCurvedFaces(faces);
        ASSERT_EQ(faces.GetCount(), 2);
        EXPECT_EQ(faces[0], square);
        EXPECT_EQ(faces[1], top);
    }
}

} // namespace
} // namespace profilertest
