// Profiles drawn from the curves where a pocket's floor plane meets its side surfaces: the flat on
// a shaft (side faces on one cylinder, met in two lines) and the slot with half-round end walls
// (every floor edge takes the nearest parallel floor-side curve), each also as a B-surface copy.
#include <cmath>
#include <memory>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "ProfilerFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"

namespace profilertest {
namespace {

int ProfileFaceOf(QVMcPocketFeature* pocket) {
    return pocket->GetSheetBodyTag() ? QVBody(pocket->GetSheetBodyTag()).GetFirstFace().GetTag() : 0;
}

// The faces of the part among `faces` whose surface kind is not a plane.
std::vector<int> Curved(const std::vector<int>& faces) {
    std::vector<int> curved;
    for (int f : faces)
        if (GetFaceSurfaceKind(QVFace(f)) != 0)
            curved.push_back(f);
    return curved;
}

std::vector<int> Planar(const std::vector<int>& faces) {
    std::vector<int> planar;
    for (int f : faces)
        if (GetFaceSurfaceKind(QVFace(f)) == 0)
            planar.push_back(f);
    return planar;
}

void ExpectOneFaceSheet(int face, const QVBox& box, double area) {
    ASSERT_NE(face, 0);
    const MILResult<QVUnitVector> normal = GetPlanarFaceNormal(MILFace(face));
    ASSERT_TRUE(normal.IsOk());
    EXPECT_NEAR(std::fabs(normal.Value().z()), 1.0, 1e-9);
    EXPECT_TRUE(QVFace(face).GetBox().AreBoxSame(box, 1e-4))
        << QVFace(face).GetBox().low().x() << " " << QVFace(face).GetBox().low().y() << " "
        << QVFace(face).GetBox().high().x() << " " << QVFace(face).GetBox().high().y();
    EXPECT_NEAR(QVFace(face).GetArea(0.01), area, area * 1e-3);
}

// Every edge of the profile face is tied, in the model and in the pocket, to a face of list 9.
void ExpectEdgesTiedToLoopFaces(QVMcPocketFeature* pocket, const McPocketSheetModel& model) {
    QVTagList edges;
    GetFaceEdges(MILFace(ProfileFaceOf(pocket)), edges);
    ASSERT_GT(edges.num_entry(), 0);
    const AQVOrderedMap<int, int>& ties = model.m_faceMaps[McProfileEdgeMap];
    for (int i = 0; i < edges.num_entry(); ++i) {
        int face = 0;
        ASSERT_TRUE(ties.Lookup(edges[i], face)) << "untied profile edge " << i;
        EXPECT_TRUE(pocket->GetFaceList9().Find(face) || pocket->GetFaceList1().Find(face) ||
                    pocket->GetFaceList3().Find(face) || pocket->GetFaceList2().Find(face));
    }
    EXPECT_EQ(pocket->GetEdgeFaceMap().GetCount(), edges.num_entry());
}

// The flat on the shaft as the blind recognizer leaves it: the floor, the end walls in list 2 and
// the cylinder beside the floor in list 5.
QVMcPocketFeature* FlatPocket(const Part& part, int floor) {
    QVMcPocketFeature* pocket = FloorPocket(floor, QVPosition(20, 0, 6));
    pocket->GetFaceList1().RemoveAll();
    const std::vector<int> around = OuterNeighbours(floor);
    for (int f : Planar(around))
        pocket->GetFaceList2().Add(f);
    for (int f : Curved(around))
        pocket->GetFaceList5().Add(f);
    (void)part;
    return pocket;
}

class WallProfilesTest : public ::testing::Test {
protected:
    McPocketRecognitionSettings settings;
};

// A pocket whose side faces all lie on one cylinder that the floor plane meets in two lines: the
// outline runs along those lines and the floor's edges at the end walls; the local profile stops
// at it. Where the side faces are not on one cylinder or cone, or the floor meets the cylinder in
// a single circle (a round pocket), nothing is built and the local profile goes on to the floor
// sheet.
TEST_F(WallProfilesTest, SingleSurfaceWallProfileFromTheTwoFloorSideCurves) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakeShaftFlat(nurbs);
        ASSERT_NE(part.body, 0);
        const int floor = blindtest::PlanarFace(part, kUp, QVPosition(20, 0, 6));
        ASSERT_NE(floor, 0);
        {
            McPocketSheetModel model;
            std::unique_ptr<QVMcPocketFeature> pocket(FlatPocket(part, floor));
            ASSERT_GT(pocket->GetFaceList5().GetCount(), 0);
            ASSERT_EQ(pocket->GetFaceList2().GetCount(), 2);
            McPocketProfiler profiler(settings);
            EXPECT_EQ(profiler.MakeSingleSurfaceWallProfile(pocket.get(), &model), 1);
            ExpectOneFaceSheet(ProfileFaceOf(pocket.get()), QVBox(QVPosition(10, -8, 6), QVPosition(30, 8, 6)),
                               20.0 * 16.0);
            EXPECT_GT(model.m_faceMaps[McProfileEdgeMap].GetCount(), 0);
        }
        {
            // Through the local profile, which would otherwise take the floor sheet.
            McPocketSheetModel model;
            std::unique_ptr<QVMcPocketFeature> pocket(FlatPocket(part, floor));
            McPocketProfiler profiler(settings);
            profiler.MakeLocalProfile(pocket.get(), part.body, &model);
            const int face = ProfileFaceOf(pocket.get());
            ExpectOneFaceSheet(face, QVBox(QVPosition(10, -8, 6), QVPosition(30, 8, 6)), 320.0);
            EXPECT_NE(face, floor);
        }
        {
            // An end wall among the side faces: they no longer lie on one surface.
            McPocketSheetModel model;
            std::unique_ptr<QVMcPocketFeature> pocket(FlatPocket(part, floor));
            pocket->GetFaceList6().Add(pocket->GetFaceList2()[0]);
            McPocketProfiler profiler(settings);
            EXPECT_EQ(profiler.MakeSingleSurfaceWallProfile(pocket.get(), &model), 0);
            EXPECT_EQ(pocket->GetSheetBodyTag(), 0);
            EXPECT_EQ(model.m_faceMaps[McProfileEdgeMap].GetCount(), 0);
        }
    }
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "round pocket, B-surface copy" : "round pocket, analytic");
        const Part part = blindtest::MakePart(blindtest::Shape::Round, nurbs);
        ASSERT_NE(part.body, 0);
        const int floor = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 5));
        ASSERT_NE(floor, 0);
        McPocketSheetModel model;
        std::unique_ptr<QVMcPocketFeature> pocket(FloorPocket(floor, QVPosition(10, 10, 5)));
        for (int f : Curved(OuterNeighbours(floor)))
            pocket->GetFaceList5().Add(f);
        ASSERT_GT(pocket->GetFaceList5().GetCount(), 0);
        McPocketProfiler profiler(settings);
        EXPECT_EQ(profiler.MakeSingleSurfaceWallProfile(pocket.get(), &model), 0);
        EXPECT_EQ(pocket->GetSheetBodyTag(), 0);
        profiler.MakeLocalProfile(pocket.get(), part.body, &model);
        ExpectOneFaceSheet(ProfileFaceOf(pocket.get()), QVFace(floor).GetBox(), M_PI * 16.0);
    }
}

// The slot with half-round end walls: each floor edge takes the floor-side curve beside it (the
// line of its straight wall, the circle of its end wall), consecutive curves meet at the tangent
// points, and the outline is the stadium on the floor plane. The edge-loop profile reaches it
// when the boundary loop does not match the walls one for one and the faces of list 3 are all
// curved. Without a floor there is nothing to intersect.
TEST_F(WallProfilesTest, CurvedWallProfileOfASlotWithRoundEnds) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakeSlot(nurbs);
        ASSERT_NE(part.body, 0);
        const int floor = blindtest::PlanarFace(part, kUp, QVPosition(15, 10, 5));
        ASSERT_NE(floor, 0);
        const double area = 10.0 * 8.0 + M_PI * 16.0;
        const QVBox box(QVPosition(6, 6, 5), QVPosition(24, 14, 5));
        for (bool throughEdgeLoop : {false, true}) {
            SCOPED_TRACE(throughEdgeLoop ? "from the edge-loop profile" : "direct");
            McPocketSheetModel model;
            std::unique_ptr<QVMcPocketFeature> pocket(FloorPocket(floor, QVPosition(15, 10, 5)));
            const std::vector<int> around = OuterNeighbours(floor);
            pocket->GetFaceList1().RemoveAll();
            for (int f : Planar(around))
                pocket->GetFaceList1().Add(f);
            for (int f : Curved(around))
                pocket->GetFaceList3().Add(f);
            ASSERT_EQ(pocket->GetFaceList3().GetCount(), 2);
            McPocketProfiler profiler(settings);
            int made = 0;
            if (throughEdgeLoop) {
                // A loop of two edges against four walls.
                while (pocket->GetEdgeList8().GetCount() > 2)
                    pocket->GetEdgeList8().Remove(pocket->GetEdgeList8()[0]);
                made = profiler.MakeEdgeLoopProfile(pocket.get(), &model);
            } else {
                made = profiler.MakeCurvedWallProfile(pocket.get(), &model);
            }
            EXPECT_EQ(made, 1);
            ExpectOneFaceSheet(ProfileFaceOf(pocket.get()), box, area);
            ExpectEdgesTiedToLoopFaces(pocket.get(), model);
        }
        McPocketSheetModel model;
        std::unique_ptr<QVMcPocketFeature> pocket(FloorPocket(floor, QVPosition(15, 10, 5)));
        pocket->GetFaceList4().RemoveAll();
        McPocketProfiler profiler(settings);
        EXPECT_EQ(profiler.MakeCurvedWallProfile(pocket.get(), &model), 0);
        EXPECT_EQ(pocket->GetSheetBodyTag(), 0);
    }
}

} // namespace
} // namespace profilertest
