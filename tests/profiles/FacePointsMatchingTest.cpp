// Points, areas and parameters of faces; comparisons of face sets and of split faces.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "KernelFixtures.h"
#include "ProcessFixtures.h"
#include "RegionFixtures.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"

using processtest::FaceWithNormal;
using processtest::Items;
using processtest::List;

namespace {

// Measures and compares faces of bodies simple enough for the expected numbers to be worked out by
// hand: blocks of side 10, cylinders of radius 5, an L-shaped block and faces split in two. The
// tests find faces by normal, height or curvature and hand their tags to QVFaceUtil or to free
// functions. They then check areas, points, parameters, matches between face sets and the common
// boundary of split faces. Both caches are cleared around each test, and bodies are deleted before
// it ends.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Starts the kernel before a test makes its bodies and clears both caches before and after, so
// that values remembered for one test's faces cannot answer for another's.
class FacePoints : public ::testing::Test {
protected:
    void SetUp() override {
        mdltest::StartKernel();
        aqv_clear_face_property_cache();
        aqv_clear_entity_list_cache();
    }
    void TearDown() override {
        aqv_clear_face_property_cache();
        aqv_clear_entity_list_cache();
    }
    QVFaceUtil util;
};

// Passing null for the second list leaves out the inner loops, so holes do not take part in the
// winding angle.
QVTagList OuterCoEdges(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    return outer;
}

TEST_F(FacePoints, AreasAndCentroidsWithHolesFilled) {
    const int holed = regiontest::MakeBlockWithHole();
    const int ring = regiontest::PlaneAtHeight(holed, 1.0, 10.0);
    const int wall = regiontest::CurvedFaces(holed)[0];
    const int block = processtest::MakeBlock();
    const int plain = FaceWithNormal(block, 0, 0, 1);
    const int pocketed = regiontest::CutHole(regiontest::MakeBlockWithPocket(), 1.0);
    const int floor = regiontest::PlaneAtHeight(pocketed, 1.0, 5.0);

    // The outer area ignores holes: the ring measures the full 10 x 10 = 100, while its true area
    // is 100 - 4 pi, about 87.4, for a hole of radius 2. For the pocket's floor the pair is 16 and
    // 16 - pi.
    EXPECT_NEAR(util.GetPlanarFaceOuterArea(ring), 100.0, 1e-3);
    EXPECT_NEAR(QVFace(ring).GetArea(0.1), 100.0 - 4.0 * std::numbers::pi, 1e-3);
    EXPECT_NEAR(util.GetPlanarFaceOuterArea(plain), 100.0, 1e-3);
    EXPECT_NEAR(util.GetPlanarFaceOuterArea(floor), 16.0, 1e-3);
    EXPECT_NEAR(QVFace(floor).GetArea(0.1), 16.0 - std::numbers::pi, 1e-3);
    // A curved face and face 0 both report an area of 0.
    EXPECT_EQ(util.GetPlanarFaceOuterArea(wall), 0.0);
    EXPECT_EQ(util.GetPlanarFaceOuterArea(0), 0.0);

    QVFace largest;
    // The outer areas in list order are 0, 16, 100 and 100. The ring comes before the plain top,
    // so a tie leaves the earlier face in place.
    util.GetPlanarFaceWithLargestOuterArea(largest, List({wall, floor, ring, plain}));
    EXPECT_EQ(largest.GetTag(), ring);  // the first of equal areas
    // A lone curved face is still picked although its outer area is 0.
    util.GetPlanarFaceWithLargestOuterArea(largest, List({wall}));
    EXPECT_EQ(largest.GetTag(), wall);
    // An empty list resets the result to tag 0; the wall from the call before does not survive.
    util.GetPlanarFaceWithLargestOuterArea(largest, AQVList<int>());
    EXPECT_EQ(largest.GetTag(), 0);

    QVPosition centre;
    // The ring's centroid falls in the middle of its hole and so is not a point of the face. Code
    // that needs a point on the material has to use FindInteriorPoint, checked below.
    EXPECT_EQ(util.GetFaceCentroid(ring, centre), 1);
    EXPECT_NEAR(centre.distance(QVPosition(0, 0, 10)), 0.0, 1e-6);
    EXPECT_EQ(util.GetFaceCentroid(plain, centre), 1);
    EXPECT_NEAR(centre.distance(QVPosition(0, 0, 10)), 0.0, 1e-6);
    EXPECT_EQ(util.GetFaceCentroid(0, centre), 0);
    QVPosition inside;
    EXPECT_EQ(util.FindInteriorPoint(ring, inside), 1);
    EXPECT_EQ(IsPointOnFace(QVFace(ring), inside, 0), 1);
    regiontest::DeleteBody(holed);
    regiontest::DeleteBody(block);
    regiontest::DeleteBody(pocketed);
}

TEST_F(FacePoints, WindingAnglesAndInteriorPointsOfStraightFaces) {
    const int block = processtest::MakeBlock();
    const int top = FaceWithNormal(block, 0, 0, 1);
    // Seen from the centre, each side of the square spans a quarter turn, and the four add up to a
    // whole one. From a point outside, the sum must fall clearly short of that.
    EXPECT_NEAR(util.GetWindingAngle(OuterCoEdges(top), QVPosition(0, 0, 10)), kTwoPi, 1e-9);
    EXPECT_LT(util.GetWindingAngle(OuterCoEdges(top), QVPosition(20, 0, 10)), kTwoPi - 0.1);

    const int lBody = regiontest::MakeLBlock();
    const int lTop = FaceWithNormal(lBody, 0, 0, 1);
    ASSERT_TRUE(lTop);
    // The starting point lies far off the face, so a search that reported success without setting
    // it would fail the next check.
    QVPosition point(99, 99, 99);
    int found = 0;
    util.FindInteriorPointOfStraightPlanarFace(lTop, point, found);
    ASSERT_EQ(found, 1);
    EXPECT_EQ(IsPointOnFace(QVFace(lTop), point, 0), 1);
    // The L leaves out the quarter where x and y are both positive, so an interior point cannot
    // lie there.
    EXPECT_FALSE(point.x() > 0.0 && point.y() > 0.0);

    const int cylinder = processtest::MakeCylinder();
    const int cap = FaceWithNormal(cylinder, 0, 0, 1);
    // The flag is still 1 from the L-shaped face and must be cleared first. The cap is planar but
    // bounded by a circle, so the search for straight-edged faces finds nothing.
    found = 0;
    util.FindInteriorPointOfStraightPlanarFace(cap, point, found);
    EXPECT_EQ(found, 0);
    regiontest::DeleteBody(block);
    regiontest::DeleteBody(lBody);
    regiontest::DeleteBody(cylinder);
}

TEST_F(FacePoints, ParametersAndIsoCurves) {
    const int cylinder = processtest::MakeCylinder();
    const int side = regiontest::CurvedFaces(cylinder)[0];
    const int top = FaceWithNormal(cylinder, 0, 0, 1);
    double uLow = 0, uHigh = 0, vLow = 0, vHigh = 0;
    ASSERT_TRUE(GetFaceUVBox(QVFace(side), uLow, uHigh, vLow, vHigh));
    QVTagList uCurves, vCurves;
    // The two numbers ask for curves in u and in v separately: 4 and 0 give four u-curves and an
    // empty v list.
    EXPECT_EQ(util.MakeFaceIsoCurves(side, 4, 0, uCurves, vCurves), 1);
    ASSERT_EQ(uCurves.num_entry(), 4);
    EXPECT_EQ(vCurves.num_entry(), 0);
    for (int i = 0; i < 4; ++i) {
        // Each u-curve runs along the axis at its angle; the first at the box's low end.
        QVInterval range;
        ASSERT_TRUE(GetCurveInterval(QVCurve(uCurves[i]), range));
        const QVPosition p = EvalCurveAt(QVCurve(uCurves[i]), range.low());
        // The step is a quarter of the range, not a third, so the last curve stops one step before
        // the high end. On this closed side the angles are 0, 90, 180 and 270 degrees past uLow; a
        // curve at the high end would fall on the first.
        const double angle = uLow + i * (uHigh - uLow) / 4.0;
        EXPECT_NEAR(p.x(), 5.0 * std::cos(angle), 1e-6);
        EXPECT_NEAR(p.y(), 5.0 * std::sin(angle), 1e-6);
    }
    // Asking for no curves in either direction is answered with 0.
    EXPECT_EQ(util.MakeFaceIsoCurves(side, 0, 0, uCurves, vCurves), 0);

    // Nothing moves on a plane, nor on the cylinder for a point inside the face's range.
    double u = 0.0, v = 0.0;
    EXPECT_EQ(util.AdjustParamsToFaceRange(top, QVPosition(1, 2, 10), u, v), 1);
    double uv[2] = {0, 0};
    QVFace(top).GetSurface().GetParam(QVPosition(1, 2, 10), uv);
    EXPECT_DOUBLE_EQ(u, uv[0]);
    EXPECT_DOUBLE_EQ(v, uv[1]);
    // A point at an angle of 1 radian and height 3 on the side of radius 5. Its v must come back
    // as the height, while u need just lie within the face's range.
    const QVPosition onSide(5.0 * std::cos(1.0), 5.0 * std::sin(1.0), 3.0);
    EXPECT_EQ(util.AdjustParamsToFaceRange(side, onSide, u, v), 1);
    EXPECT_GE(u, uLow - 1e-9);
    EXPECT_LE(u, uHigh + 1e-9);
    EXPECT_NEAR(v, 3.0, 1e-9);
    regiontest::DeleteBody(cylinder);
}

TEST_F(FacePoints, MatchingFaceSets) {
    const int a = processtest::MakeBlock();
    const int b = processtest::MakeBlock();
    // The same size as the other two blocks but shifted by 1 along x, so its faces have equal
    // shapes in different places.
    const int moved = processtest::Block(1.0, 0.0, 0.0, 10.0, 10.0, 10.0);
    // Picks the top, the +x side and the +y side, in the same order for each body.
    auto pick = [](int body) {
        return List({FaceWithNormal(body, 0, 0, 1), FaceWithNormal(body, 1, 0, 0), FaceWithNormal(body, 0, 1, 0)});
    };
    EXPECT_EQ(util.AreFaceSetsAlike(pick(a), pick(b)), 1);
    // Equal shape is not enough: the shift by 1 already makes the sets differ.
    EXPECT_EQ(util.AreFaceSetsAlike(pick(a), pick(moved)), 0);
    EXPECT_EQ(util.AreFaceSetsAlike(pick(a), AQVList<int>()), 0);
    EXPECT_EQ(MatchFaceLists(pick(a), pick(b), 0), 1);
    AQVList<int> four = pick(b);
    // The extra bottom face has no partner in the other list, so three matching pairs do not make
    // the lists match.
    four.Append(FaceWithNormal(b, 0, 0, -1));
    EXPECT_EQ(MatchFaceLists(pick(a), four, 0), 0);
    // Faces of two separate bodies match when their loops coincide in space; two sides of one
    // block, though equal squares, do not.
    EXPECT_EQ(util.DoFaceLoopsMatch(FaceWithNormal(a, 0, 0, 1), FaceWithNormal(b, 0, 0, 1), 1), 1);
    EXPECT_EQ(util.DoFaceLoopsMatch(FaceWithNormal(a, 0, 0, 1), FaceWithNormal(a, 1, 0, 0), 1), 0);
    regiontest::DeleteBody(a);
    regiontest::DeleteBody(b);
    regiontest::DeleteBody(moved);
}

TEST_F(FacePoints, SplitFacesOfOneSurface) {
    const int cylinder = processtest::MakeCylinder();
    processtest::SplitCylinderSide(cylinder);
    const std::vector<int> halves = regiontest::CurvedFaces(cylinder);
    const int top = FaceWithNormal(cylinder, 0, 0, 1);
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_EQ(AreSplitFacesOfOneSurface(halves[0], halves[1]), 1);
    EXPECT_EQ(AreSplitFacesOfOneSurface(halves[0], top), 0);
    // A face is not a split partner of itself, although it plainly lies on its own surface.
    EXPECT_EQ(AreSplitFacesOfOneSurface(halves[0], halves[0]), 0);
    EXPECT_EQ(AreFacesOnOneSurface(List({halves[0], halves[1]})), 1);
    EXPECT_EQ(AreFacesOnOneSurface(List({halves[0], top})), 0);
    EXPECT_EQ(AreFacesOnOneSurface(AQVList<int>()), 0);
    int split = 0;
    // The search passes over the top and returns the other half through the last argument.
    EXPECT_EQ(util.FindSplitFaceInList(halves[0], List({top, halves[1]}), split), 1);
    EXPECT_EQ(split, halves[1]);
    QVTagList tagList;
    tagList.push(top);
    // Cleared so that the failed search can be seen to leave no tag behind.
    split = 0;
    EXPECT_EQ(util.FindSplitFaceInTagList(halves[0], tagList, split), 0);
    EXPECT_EQ(split, 0);

    AQVList<int> same;
    util.CollectFacesOnSameSurface(0, List({halves[0]}), same);
    EXPECT_EQ(same.GetCount(), 0);
    // Here, unlike in the split test above, the face itself counts: both halves are kept in list
    // order and the top is dropped.
    util.CollectFacesOnSameSurface(halves[0], List({top, halves[0], halves[1]}), same);
    EXPECT_EQ(Items(same), (std::vector<int>{halves[0], halves[1]}));

    // The two rims of one half sweep half a turn; the top rims of both halves a whole turn.
    auto rim = [](int face, double z) {
        QVTagList coedges;
        QVFace(face).GetCoEdges(coedges);
        for (int i = 0; i < coedges.num_entry(); ++i) {
            // The midpoint tells a rim from a seam: a seam runs from z = 0 to z = 10 and has its
            // middle at 5, so it matches neither height asked for.
            if (std::fabs(QVCoEdge(coedges[i]).GetMidPos().z() - z) < 1e-9) return coedges[i];
        }
        return 0;
    };
    QVTagList halfTurn, wholeTurn;
    halfTurn.push(rim(halves[0], 10.0));
    halfTurn.push(rim(halves[0], 0.0));
    wholeTurn.push(rim(halves[0], 10.0));
    wholeTurn.push(rim(halves[1], 10.0));
    const QVVector axis(0, 0, 1);
    // The top and bottom rims of one half cover the same angles, which count once: the span is pi,
    // not two times pi.
    EXPECT_NEAR(util.GetAngularSpanAroundAxis(halfTurn, axis, QVPosition(), 1), std::numbers::pi, 1e-6);
    EXPECT_NEAR(util.GetAngularSpanAroundAxis(wholeTurn, axis, QVPosition(), 1), kTwoPi, 1e-6);
    // With 0 as the last argument the same co-edges give a span of 0.
    EXPECT_EQ(util.GetAngularSpanAroundAxis(wholeTurn, axis, QVPosition(), 0), 0.0);
    regiontest::DeleteBody(cylinder);
}

}  // namespace

namespace {

// The two pieces of a split top face: joined along a straight line they have no detour; around a
// pocket the line crosses, the pocket's rim on both sides is one run.
TEST_F(FacePoints, DetoursOfTheCommonBoundaryOfSplitFaces) {
    // The loop value is both the choice of body and the expected number of runs: 0 without a
    // pocket, 1 with it.
    for (int withPocket : {0, 1}) {
        SCOPED_TRACE(withPocket);
        const int body = regiontest::MakeSplitTop(withPocket);
        std::vector<int> pieces;
        for (int f : processtest::Faces(body)) {
            const QVUnitVector n = QVFace(f).GetPlaneNormal();
            // The height test keeps just the faces at the top of the block; an upward face lower
            // down, such as a pocket's floor, is passed over.
            if (n.z() > 0.5 && QVFace(f).GetBox().low().z() > 9.0) pieces.push_back(f);
        }
        ASSERT_EQ(pieces.size(), 2u);
        EXPECT_EQ(AreSplitFacesOfOneSurface(pieces[0], pieces[1]), 1);
        AQV_Lin_List runs;
        const int n = util.GetDetourCoEdgeRuns(pieces[0], pieces[1], runs);
        EXPECT_EQ(n, withPocket);
        for (int i = 0; i < runs.num_entry(); ++i) {
            // The run list holds untyped pointers, so each entry is cast back to the list it is.
            // The caller owns these lists and deletes them once checked.
            auto* run = static_cast<AQVList<int>*>(runs[i]);
            // Three rim co-edges on each side: a half side, the far side and the other half side.
            EXPECT_EQ(run->GetCount(), 6);
            int onFirst = 0;
            for (int k = 0; k < run->GetCount(); ++k) {
                // Adds 1 for each co-edge lying on the first piece. With 6 in the run and 3
                // counted here, the detour is followed on both sides of the split.
                onFirst += QVCoEdge((*run)[k]).GetFace().GetTag() == pieces[0];
                // A midpoint at z = 10 places the co-edge on the pocket's rim, not on an edge
                // further down its walls.
                EXPECT_NEAR(QVCoEdge((*run)[k]).GetMidPos().z(), 10.0, 1e-9);
            }
            EXPECT_EQ(onFirst, 3);
            delete run;
        }
        regiontest::DeleteBody(body);
    }
}

}  // namespace
