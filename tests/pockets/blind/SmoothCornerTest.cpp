// The smooth concave corner test on pockets with sharp and with rounded vertical corners, and the
// smooth continuations of planar faces across a kink.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "BlindTestSupport.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketRunCache.h"

namespace blindtest {
namespace {

class SmoothCornerTest : public BlindTest, public ::testing::WithParamInterface<bool> {};

// The block [0, 20] x [0, 20] x [0, 10] whose top beyond x = 10 is bent up by the angle (the prism
// of the section (0, 0), (20, 0), (20, 10 + 10 tan angle), (10, 10), (0, 10) along y).
Part KinkedBlock(double angle, bool nurbs) {
    BRepBuilderAPI_MakePolygon section(gp_Pnt(0, 0, 0), gp_Pnt(20, 0, 0), gp_Pnt(20, 0, 10 + 10 * std::tan(angle)),
                                       gp_Pnt(10, 0, 10));
    section.Add(gp_Pnt(0, 0, 10));
    section.Close();
    Part part;
    part.body = pockettest::ToBody(
        BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(section.Wire()).Face(), gp_Vec(0, 20, 0)).Shape(), nurbs);
    part.faces = miltest::FacesOf(part.body);
    return part;
}

// The face of the part on a plane facing up whose box holds the position (0 when none).
int UpFacingFace(const Part& part, const QVPosition& inside) {
    for (int f : part.faces) {
        const QVUnitVector n = QVFace(f).GetPlaneNormal();
        const QVBox box = QVFace(f).GetBox();
        bool in = n.len() > 0.5 && n.z() > 0.5;
        for (int i = 0; i < 3; ++i)
            in = in && inside[i] > box.low()[i] - 1e-6 && inside[i] < box.high()[i] + 1e-6;
        if (in)
            return f;
    }
    return 0;
}

QVTagList Outer(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    return outer;
}

// A wall of the pocket with rounded corners turns from its foot on the floor into a smooth concave
// edge with a corner fillet; the short convex top edge beside it stands above the floor.
TEST_P(SmoothCornerTest, RoundedCornerIsAcceptedThroughItsNeighbour) {
    const Part part = MakePart(Shape::CornerRadii, GetParam());
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    const std::vector<int> walls = PocketWalls(part);
    ASSERT_TRUE(floor && walls[0]);
    const int foot = CoEdgeTowards(walls[0], floor);
    ASSERT_NE(foot, 0);
    McBlindCorner corner{QVCoEdge(foot), QVCoEdge(foot).GetNext()};
    ASSERT_EQ(corner.Second.GetConvexity(), 3);
    EXPECT_EQ(IsTangentCornerByNeighbour(corner, QVFace(floor)), 1);
    EXPECT_EQ(IsSmoothConcaveCornerBlend(corner, QVFace(floor)), 1);
    // Seen from the other side the neighbour lies below a face facing down.
    EXPECT_EQ(IsTangentCornerByNeighbour(corner, QVFace(PlanarFace(part, QVVector(0, 0, -1), QVPosition(1, 1, 0)))),
              0);
    EXPECT_EQ(IsSmoothConcaveCornerBlend(McBlindCorner{QVCoEdge(foot), QVCoEdge()}, QVFace(floor)), 0);
}

TEST_P(SmoothCornerTest, SharpCornersAreNotSmoothConcaveAndStraightRunsStopAtCorners) {
    const Part part = MakePart(Shape::Sharp, GetParam());
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    const std::vector<int> walls = PocketWalls(part);
    const QVTagList loop = Outer(floor);
    ASSERT_EQ(loop.num_entry(), 4);
    for (int i = 0; i < 4; ++i) {
        McBlindCorner corner{QVCoEdge(loop[i]), QVCoEdge(loop[i]).GetNext()};
        EXPECT_EQ(IsSmoothConcaveCornerBlend(corner, QVFace(floor)), 0); // sharp concave
    }
    const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    const QVTagList topLoop = Outer(top);
    McBlindCorner convex{QVCoEdge(topLoop[0]), QVCoEdge(topLoop[0]).GetNext()};
    EXPECT_EQ(IsSmoothConcaveCornerBlend(convex, QVFace(top)), 0);
    QVTagList run;
    GetCollinearCoEdgeRun(QVCoEdge(loop[0]), run);
    EXPECT_EQ(run.num_entry(), 0);
    GetCollinearCoEdgeRun(QVCoEdge(), run);
    EXPECT_EQ(run.num_entry(), 0);
    // A face without a blend has no blend sides to continue.
    EXPECT_EQ(GetBlendSideContinuations(QVFace(walls[0]), run), 0);
    EXPECT_EQ(IsCoaxialBlendCorner(McBlindCorner{QVCoEdge(loop[0]), QVCoEdge(loop[1])}), 0);
}

// Two planar faces continue each other only across a kink of less than 6 degrees, judged the same
// inside a run and outside; the walls at right angles never continue them.
TEST_P(SmoothCornerTest, PlanesContinueEachOtherOnlyAcrossAKinkOfLessThanSixDegrees) {
    const double kDegree = 3.14159265358979323846 / 180.0;
    const struct {
        double degrees;
        bool continues;
    } cases[] = {{2.0, true}, {5.5, true}, {6.5, false}, {7.5, false}, {9.0, false}, {30.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.degrees) + " degrees");
        const Part part = KinkedBlock(c.degrees * kDegree, GetParam());
        const int left = UpFacingFace(part, QVPosition(5, 10, 10));
        const int right = UpFacingFace(part, QVPosition(15, 10, 10 + 5 * std::tan(c.degrees * kDegree)));
        ASSERT_TRUE(left && right && left != right);
        const std::vector<int> expected = c.continues ? std::vector<int>{right} : std::vector<int>{};
        AQVList<int> faces;
        CollectSmoothContinuationFacesUncached(QVFace(left), faces);
        EXPECT_EQ(Items(faces), expected);
        const McPocketRunCache::Scope run(part.body);
        CollectSmoothContinuationFaces(QVFace(left), faces);
        EXPECT_EQ(Items(faces), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(PlanesAndBSurfaces, SmoothCornerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurface" : "Plane"; });

} // namespace
} // namespace blindtest
