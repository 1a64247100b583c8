// Queries of face sets: regions and chains, shared co-edges, boxes and extents, directions and
// surface tests; and how each ends on degenerate faces (no loops, one closed edge).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "KernelFixtures.h"
#include "ProcessFixtures.h"
#include "NurbsFaceFixtures.h"
#include "RegionFixtures.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "profiles/ProfileBuilder.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/QVRegion.h"

using processtest::FaceWithNormal;
using processtest::Items;
using processtest::List;

namespace {

class FaceSets : public ::testing::Test {
protected:
    void SetUp() override {
        mdltest::StartKernel();
        aqv_clear_face_property_cache();
        aqv_clear_entity_list_cache();
    }
    void TearDown() override { SetUp(); }
    QVFaceUtil util;
};

std::vector<int> SortedTags(const QVTagList& tags) {
    std::vector<int> v;
    for (int i = 0; i < tags.num_entry(); ++i) v.push_back(tags[i]);
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(FaceSets, ConnectionChainsAndGroups) {
    const int block = processtest::MakeBlock();
    const int top = FaceWithNormal(block, 0, 0, 1);
    const int bottom = FaceWithNormal(block, 0, 0, -1);
    const int px = FaceWithNormal(block, 1, 0, 0), nx = FaceWithNormal(block, -1, 0, 0);
    const int py = FaceWithNormal(block, 0, 1, 0), ny = FaceWithNormal(block, 0, -1, 0);

    EXPECT_EQ(util.IsFaceSetConnected(AQVList<int>()), 1);
    EXPECT_EQ(util.IsFaceSetConnected(List({top})), 1);
    EXPECT_EQ(util.IsFaceSetConnected(List({top, px})), 1);
    EXPECT_EQ(util.IsFaceSetConnected(List({top, bottom})), 0);

    // Four sides in any order close into a chain walked neighbour by neighbour.
    AQVList<int> chain;
    EXPECT_EQ(util.CollectConnectedFaces(List({px, nx, py, ny}), chain), 1);
    ASSERT_EQ(chain.GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(GetCoEdgeBetweenFaces(QVFace(chain[i]), QVFace(chain[(i + 1) % 4]), nullptr).IsNull());
    }
    QVTagList chainCoEdges;
    EXPECT_EQ(util.GetChainCoEdges(chain, chainCoEdges), 4);
    EXPECT_EQ(chainCoEdges.num_entry(), 4);
    struct Case {
        const char* name;
        AQVList<int> faces;
        int closed;
    } cases[] = {
        {"one face", List({top}), 0},
        {"two neighbours", List({top, px}), 1},
        {"an open row of three", List({px, top, nx}), 0},
        {"no faces", AQVList<int>(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AQVList<int> walked;
        EXPECT_EQ(util.CollectConnectedFaces(c.faces, walked), c.closed);
    }

    // Pieces as plain lists, then ordered by size; the comparator's table.
    AQVList<AQVList<int>*> groups;
    util.SplitIntoConnectedFaceGroups(List({top, bottom, px, nx}), groups);
    ASSERT_EQ(groups.GetCount(), 1);  // the sides join top and bottom
    util.SplitIntoConnectedFaceGroups(List({top}), groups);
    util.SplitIntoConnectedFaceGroups(List({px, py, ny, top}), groups);
    ASSERT_EQ(groups.GetCount(), 3);
    util.SortFaceGroupsBySize(groups);
    EXPECT_EQ(groups[0]->GetCount(), 4);
    EXPECT_EQ(groups[1]->GetCount(), 4);
    EXPECT_EQ(groups[2]->GetCount(), 1);
    AQVList<int> one = List({top}), three = List({px, py, ny});
    EXPECT_EQ(QVFaceUtil::CompareFaceGroupSizes(&three, &one), 1);
    EXPECT_EQ(QVFaceUtil::CompareFaceGroupSizes(&one, &three), -1);
    EXPECT_EQ(QVFaceUtil::CompareFaceGroupSizes(&one, &one), -1);
    EXPECT_EQ(QVFaceUtil::CompareFaceGroupSizes(nullptr, &one), 0);
    EXPECT_EQ(util.DeleteFaceGroups(groups), 3);
    groups.RemoveAll();
    regiontest::DeleteBody(block);
}

TEST_F(FaceSets, OuterBoundaryOfAPlateWithAHole) {
    const int body = regiontest::MakeBlockWithHole();
    const int top = regiontest::PlaneAtHeight(body, 1.0, 10.0);
    ASSERT_TRUE(top);
    AQVList<int> coedges = List({-1});
    util.GetOuterBoundaryCoEdges(List({top}), coedges, 1);
    ASSERT_EQ(coedges.GetCount(), 4);  // the square, not the hole's rim
    for (int i = 0; i < 4; ++i) {
        QVPosition point;
        QVVector direction;
        EXPECT_EQ(QVCoEdge(coedges[i]).GetEdge().GetLineParams(point, direction), 1);
    }
    AQVList<int> edges;
    util.GetOuterBoundaryEdges(List({top}), edges, 1);
    EXPECT_EQ(edges.GetCount(), 4);
    regiontest::DeleteBody(body);
}

TEST_F(FaceSets, SharedCoEdgesLieOnTheFirstFace) {
    const int cylinder = processtest::MakeCylinder();
    processtest::SplitCylinderSide(cylinder);
    const std::vector<int> halves = regiontest::CurvedFaces(cylinder);
    const int top = FaceWithNormal(cylinder, 0, 0, 1);
    const int bottom = FaceWithNormal(cylinder, 0, 0, -1);
    ASSERT_EQ(halves.size(), 2u);
    // The halves share their two straight seams; the top (1 loop of 2 arcs) has fewer co-edges than
    // a half (4), so both directions of the scan are taken.
    for (auto [q, r, n] : {std::tuple{halves[0], halves[1], 2}, std::tuple{halves[0], top, 1},
                           std::tuple{top, halves[0], 1}, std::tuple{top, bottom, 0}}) {
        QVTagList common;
        util.GetCommonCoEdges(q, r, common);
        ASSERT_EQ(common.num_entry(), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(QVCoEdge(common[i]).GetFace().GetTag(), q);
            EXPECT_EQ(QVCoEdge(common[i]).GetAdjacentFace().GetTag(), r);
        }
    }
    QVTagList none;
    util.CollectCommonEdgesInList(List({top}), none);
    EXPECT_EQ(none.num_entry(), 0);
    QVTagList all;
    util.CollectCommonEdgesInList(List({halves[0], halves[1], top}), all);
    EXPECT_EQ(all.num_entry(), 4);  // two seams and the two top arcs, each on its first face
    QVTagList withFace;
    util.CollectCommonEdgesWithFace(top, List({top, halves[0], halves[1]}), withFace);
    EXPECT_EQ(withFace.num_entry(), 2);
    QVTagList ofLists;
    util.CollectCommonEdgesOfLists(List({halves[0]}), List({halves[0], halves[1], bottom}), ofLists);
    EXPECT_EQ(ofLists.num_entry(), 3);

    int kind = -1;
    QVPosition point;
    QVUnitVector direction;
    double radius = 0.0, half = 7.0;
    EXPECT_EQ(util.GetFaceSurfaceParams(halves[0], kind, point, direction, radius, half), 1);
    EXPECT_EQ(kind, 1);
    EXPECT_NEAR(radius, 5.0, 1e-9);
    EXPECT_NEAR(half, 0.0, 1e-12);
    EXPECT_NEAR(std::fabs(direction.z()), 1.0, 1e-12);
    EXPECT_EQ(util.GetFaceSurfaceParams(bottom, kind, point, direction, radius, half), 1);
    EXPECT_EQ(kind, 0);
    EXPECT_NEAR(direction.z(), -1.0, 1e-12);
    regiontest::DeleteBody(cylinder);
}

TEST_F(FaceSets, BoxesAndExtents) {
    const int body = regiontest::MakeBlockWithPocket();
    const int floor = regiontest::PlaneAtHeight(body, 1.0, 5.0);
    const int top = regiontest::PlaneAtHeight(body, 1.0, 10.0);
    const int bottom = FaceWithNormal(body, 0, 0, -1);
    const int side = FaceWithNormal(body, 1, 0, 0);
    ASSERT_TRUE(floor && top && bottom && side);

    for (int face : {floor, top, side}) {
        const QVBox box = QVFace(face).GetBox();
        EXPECT_TRUE(util.GetFaceExtremeBox(face).AreBoxSame(box, 1e-6));
        EXPECT_TRUE(util.GetFaceExtremeBoxFromPoints(face).AreBoxSame(box, 1e-6));
    }
    EXPECT_TRUE(util.GetFaceExtremeBox(0).empty());

    // A box about the pocket's floor overlaps the walls without holding them.
    QVBox around = QVFace(floor).GetBox();
    around.expand(0.5);
    AQVList<int> inBox;
    util.GetBodyFacesInBox(body, around, inBox);
    EXPECT_EQ(inBox.GetCount(), 5);  // floor and four walls
    EXPECT_FALSE(inBox.Find(top));
    const int wall = inBox[0] == floor ? inBox[1] : inBox[0];
    EXPECT_FALSE(around >> QVFace(wall).GetBox());
    AQVList<int> touching;
    QVTagList candidates;
    for (int f : processtest::Faces(body)) candidates.push(f);
    util.AddFacesTouchingBoxes(candidates, List({floor}), touching);
    EXPECT_EQ(touching[0], floor);
    EXPECT_EQ(touching.GetCount(), 5);  // the floor and the walls that stand on it

    // The side of a cylinder of radius 5 encloses the wall of a hole of radius 2 and the top face
    // around it.
    const int cylinder = processtest::MakeCylinder();
    const int holed = regiontest::MakeBlockWithHole();
    const int boss = regiontest::CurvedFaces(cylinder)[0];
    const int holeWall = regiontest::CurvedFaces(holed)[0];
    int enclosing = 0;
    util.GetFaceWithEnclosingBox(List({holeWall, boss, regiontest::PlaneAtHeight(holed, 1.0, 10.0)}), enclosing);
    EXPECT_EQ(enclosing, boss);
    int untouched = 42;
    util.GetFaceWithEnclosingBox(AQVList<int>(), untouched);
    EXPECT_EQ(untouched, 42);

    QVPosition low, high;
    EXPECT_EQ(util.GetFaceSetExtentAlongDirection(List({top, bottom}), QVVector(0, 0, 1), low, high), 1);
    EXPECT_NEAR(low.z(), 0.0, 1e-9);
    EXPECT_NEAR(high.z(), 10.0, 1e-9);
    EXPECT_EQ(util.GetFaceSetExtentAlongDirection(List({top, bottom}), QVVector(0, 0, -1), low, high), 1);
    EXPECT_NEAR(low.z(), 10.0, 1e-9);
    EXPECT_EQ(util.GetFaceSetExtentAlongDirection(AQVList<int>(), QVVector(0, 0, 1), low, high), 0);

    QVPosition extreme;
    EXPECT_EQ(util.GetFaceExtremePointAlongDirection(floor, QVVector(0, 0, 1), QVPosition(0, 0, -20), extreme), 1);
    EXPECT_EQ(IsPointOnFace(QVFace(floor), extreme, 0), 1);
    EXPECT_EQ(util.GetFaceExtremePointAlongDirection(side, QVVector(0, 0, 1), QVPosition(0, 0, -20), extreme), 1);
    EXPECT_NEAR(extreme.z(), 10.0, 1e-9);
    EXPECT_NEAR(extreme.x(), 5.0, 1e-9);
    EXPECT_EQ(util.GetFaceExtremePointAlongDirection(boss, QVVector(0, 0, 1),
                                                     QVPosition(), extreme),
              0);

    QVFace picked;
    util.PickFaceWithLargerBox(picked, floor, bottom);
    EXPECT_EQ(picked.GetTag(), bottom);
    util.PickFaceWithLargerBox(picked, top, bottom);  // equal boxes
    EXPECT_EQ(picked.GetTag(), top);
    AQVList<int> bySize = List({bottom, wall, floor});
    util.SortFacesByBoxSize(bySize);
    EXPECT_EQ(Items(bySize), (std::vector<int>{floor, wall, bottom}));
    regiontest::DeleteBody(holed);
    regiontest::DeleteBody(cylinder);
    regiontest::DeleteBody(body);
}

TEST_F(FaceSets, DirectionsAndSurfaceTests) {
    const int block = processtest::MakeBlock();
    const int top = FaceWithNormal(block, 0, 0, 1);
    const int bottom = FaceWithNormal(block, 0, 0, -1);
    const int px = FaceWithNormal(block, 1, 0, 0);
    const int cylinder = processtest::MakeCylinder();
    const int boss = regiontest::CurvedFaces(cylinder)[0];
    const int holed = regiontest::MakeBlockWithHole();
    const int wall = regiontest::CurvedFaces(holed)[0];

    QVUnitVector direction;
    int freeForm = 0;
    EXPECT_EQ(util.GetFaceDirection(boss, direction, freeForm), 1);
    EXPECT_NEAR(std::fabs(direction.z()), 1.0, 1e-12);
    EXPECT_EQ(util.GetFaceDirection(px, direction, freeForm), 1);
    EXPECT_NEAR(direction.x(), 1.0, 1e-12);
    EXPECT_EQ(freeForm, 0);

    EXPECT_EQ(util.IsCylindricalFaceConvex(boss), 1);
    EXPECT_EQ(util.IsCylindricalFaceConvex(wall), 0);
    EXPECT_EQ(util.IsCylindricalFaceConvex(top), 0);
    EXPECT_EQ(util.IsFaceCylinder(boss), 1);
    EXPECT_EQ(util.IsFaceConeOrCylinder(wall), 1);
    EXPECT_EQ(util.IsFaceConeOrCylinder(0), 0);
    EXPECT_EQ(util.IsFacePlaneCylinderOrExtrusion(boss), 1);
    EXPECT_EQ(util.AllFacesPlanar(List({top, px})), 1);
    EXPECT_EQ(util.AllFacesPlanar(List({top, boss})), 0);
    EXPECT_EQ(util.AllFacesPlanar(AQVList<int>()), 0);
    EXPECT_EQ(util.AllFacesConeOrCylinder(List({boss, wall})), 1);
    AQVList<int> planes;
    util.CollectPlanarFaces(List({boss, top, wall, px}), planes);
    EXPECT_EQ(Items(planes), (std::vector<int>{top, px}));
    int first = 0;
    EXPECT_EQ(util.FindFirstPlanarFace(List({boss, px}), first), 1);
    EXPECT_EQ(first, px);
    EXPECT_EQ(util.FindFirstPlanarFace(List({boss}), first), 0);

    EXPECT_EQ(util.ArePlanarFacesParallel(top, bottom), -1);
    EXPECT_EQ(util.ArePlanarFacesParallel(top, px), 0);
    EXPECT_EQ(util.ArePlanarFacesParallel(top, boss), 0);
    AQVList<int> parallelFaces;
    EXPECT_EQ(util.CollectParallelPlanarFaces(top, List({px, bottom, boss, top}), parallelFaces), 4);
    EXPECT_EQ(Items(parallelFaces), (std::vector<int>{bottom, top}));
    EXPECT_EQ(util.AreFaceNormalsParallelTo(List({top, bottom}), QVVector(0, 0, 3)), 1);
    EXPECT_EQ(util.AreFaceNormalsParallelTo(List({top, px}), QVVector(0, 0, 3)), 0);
    EXPECT_EQ(util.AreFaceNormalsParallelTo(AQVList<int>(), QVVector(0, 0, 3)), 1);
    EXPECT_EQ(util.ArePlanarFacesNearlyPerpendicular(top, px), 1);
    EXPECT_EQ(util.ArePlanarFacesNearlyPerpendicular(top, bottom), 0);
    EXPECT_EQ(util.ArePlanarFacesCoplanar(List({top, regiontest::PlaneAtHeight(holed, 1.0, 10.0)}), 1e-6), 1);
    EXPECT_EQ(util.ArePlanarFacesCoplanar(List({top, bottom}), 1e-6), 0);
    EXPECT_EQ(util.AreFirstLoopEdgesPerpendicular(top), 1);
    regiontest::DeleteBody(block);
    regiontest::DeleteBody(cylinder);
    regiontest::DeleteBody(holed);
}

// Walks over a face without loops (a sphere) and over faces bounded by single closed edges (a
// cylinder's side and caps) end with their neutral answers.
TEST_F(FaceSets, DegenerateFacesEndEveryWalk) {
    const int sphere = regiontest::MakeSphere();
    const std::vector<int> sphereFaces = processtest::Faces(sphere);
    ASSERT_EQ(sphereFaces.size(), 1u);
    const int ball = sphereFaces[0];
    const int cylinder = processtest::MakeCylinder();
    const int side = regiontest::CurvedFaces(cylinder)[0];
    const int top = FaceWithNormal(cylinder, 0, 0, 1);

    AQVList<QVRegion*> regions;
    EXPECT_EQ(GroupFacesIntoRegions(List({ball}), regions, 1), 1);
    ASSERT_EQ(regions.GetCount(), 1);
    EXPECT_EQ(regions[0]->GetBoundaryList().GetCount(), 0);
    DeleteRegionList(regions);
    AQVList<int> out = List({-1});
    util.GetOuterBoundaryCoEdges(List({ball}), out, 1);
    EXPECT_EQ(Items(out), (std::vector<int>{-1}));
    AQVList<int> chain;
    EXPECT_EQ(util.CollectConnectedFaces(List({ball}), chain), 0);
    EXPECT_EQ(util.AreFirstLoopEdgesPerpendicular(ball), 1);
    QVTagList common;
    util.GetCommonCoEdges(ball, top, common);
    EXPECT_EQ(common.num_entry(), 0);
    AQVList<AQVList<int>*> groups;
    util.SplitIntoConnectedFaceGroups(List({ball, top}), groups);
    EXPECT_EQ(groups.GetCount(), 2);
    util.DeleteFaceGroups(groups);

    // The side's two rims are one-fin loops; with the caps the set is closed and has no boundary.
    QVRegion sideRegion(List({side}), 1);
    EXPECT_EQ(sideRegion.GetBoundaryList().GetCount(), 2);
    QVRegion closed(List({side, top, FaceWithNormal(cylinder, 0, 0, -1)}), 1);
    EXPECT_EQ(closed.GetBoundaryList().GetCount(), 0);
    AQVList<int> sideAndTop;
    EXPECT_EQ(util.CollectConnectedFaces(List({side, top}), sideAndTop), 1);
    QVTagList rims;
    EXPECT_EQ(util.GetChainCoEdges(List({side, top}), rims), 2);
    EXPECT_EQ(SortedTags(rims).size(), 2u);
    AQVList<int> rimCoEdges;
    util.GetOuterBoundaryCoEdges(List({top}), rimCoEdges, 1);
    EXPECT_EQ(rimCoEdges.GetCount(), 1);
    regiontest::DeleteBody(sphere);
    regiontest::DeleteBody(cylinder);
}

}  // namespace

namespace {

// Three faces on one edge: the partner of a fin is one of two, and a face across it may be either;
// every walk still ends, and the set is one connected region.
TEST_F(FaceSets, WalksEndOnANonManifoldEdge) {
    const regiontest::NonManifoldSheet sheet = regiontest::MakeNonManifoldSheet();
    ASSERT_EQ(sheet.faces.size(), 3u);
    ASSERT_EQ(mdltest::FinsOf(sheet.edge).size(), 3u);
    AQVList<int> faces = List({sheet.faces[0], sheet.faces[1], sheet.faces[2]});
    mdltest::FailureRecorder quiet;  // geometry queries of the bare topology fail

    AQVList<QVRegion*> regions;
    EXPECT_EQ(GroupFacesIntoRegions(faces, regions, 1), 1);
    ASSERT_EQ(regions.GetCount(), 1);
    EXPECT_EQ(regions[0]->GetFaceList().GetCount(), 3);
    EXPECT_EQ(regions[0]->GetBoundaryList().GetCount(), 1);  // round the six laminar edges
    DeleteRegionList(regions);
    AQVList<int> outer;
    util.GetOuterBoundaryCoEdges(faces, outer, 1);
    EXPECT_EQ(outer.GetCount(), 6);
    AQVList<int> chain;
    util.CollectConnectedFaces(faces, chain);
    EXPECT_EQ(chain.GetCount(), 3);
    AQVList<AQVList<int>*> groups;
    util.SplitIntoConnectedFaceGroups(faces, groups);
    ASSERT_EQ(groups.GetCount(), 1);
    EXPECT_EQ(groups[0]->GetCount(), 3);
    util.DeleteFaceGroups(groups);
    AQVList<int> flood = List({sheet.faces[0]});
    util.FloodFillFaces(AQVList<int>(), flood);
    EXPECT_EQ(flood.GetCount(), 3);
    AQVList<int> around;
    util.GetFaceVertexNeighbours(sheet.faces[0], around);
    EXPECT_EQ(around.GetCount(), 2);
    QVTagList common;
    util.CollectCommonEdgesInList(faces, common);
    EXPECT_GE(common.num_entry(), 2);
    EXPECT_EQ(util.FaceHasLoopWithRepeatedVertex(sheet.faces[0]), 0);
    regiontest::DeleteBody(sheet.body);
}

}  // namespace

namespace {

TEST_F(FaceSets, AnglesBetweenPlanesAndAlongLoops) {
    const int block = processtest::MakeBlock();
    const int top = FaceWithNormal(block, 0, 0, 1);
    struct Case {
        double degrees;
        int nearlyPerpendicular;
    } cases[] = {{90.0, 1}, {85.0, 0}, {86.0, 1}, {94.0, 1}, {95.0, 0}, {45.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const int tilted = regiontest::MakeTiltedBlock(c.degrees);
        int tiltedTop = 0;
        for (int f : processtest::Faces(tilted)) {
            const QVUnitVector n = QVFace(f).GetPlaneNormal();
            if (std::fabs(n.z() - std::cos(c.degrees * std::numbers::pi / 180.0)) < 1e-9 && n.y() < 1e-9 &&
                std::fabs(n.x()) < 1e-9)
                tiltedTop = f;
        }
        ASSERT_TRUE(tiltedTop);
        EXPECT_EQ(util.ArePlanarFacesNearlyPerpendicular(top, tiltedTop), c.nearlyPerpendicular);
        regiontest::DeleteBody(tilted);
    }

    // A chamfer leaves the top face with one edge at 135 degrees.
    const int chamfered = regiontest::MakeChamferedBlock();
    const int chamferedTop = FaceWithNormal(chamfered, 0, 0, 1);
    ASSERT_TRUE(chamferedTop);
    EXPECT_EQ(util.AreFirstLoopEdgesPerpendicular(FaceWithNormal(block, 1, 0, 0)), 1);
    EXPECT_EQ(util.AreFirstLoopEdgesPerpendicular(chamferedTop), 0);
    regiontest::DeleteBody(chamfered);
    regiontest::DeleteBody(block);
}

TEST_F(FaceSets, ConesAndFreeFormFaces) {
    const int cone = miltest::MakeNurbsConeFace(2.0, 5.0 * std::numbers::pi / 180.0);
    const int cylinder = miltest::MakeNurbsCylinderFace(2.0);
    const int spun = miltest::MakeNurbsSpunFace();
    ASSERT_TRUE(cone && cylinder && spun);
    EXPECT_EQ(util.IsFaceCylinder(cone), 0);
    EXPECT_EQ(util.IsFaceCylinder(cylinder), 1);
    QVUnitVector direction;
    int freeForm = 0;
    EXPECT_EQ(util.GetFaceDirection(cylinder, direction, freeForm), 1);
    EXPECT_NEAR(std::fabs(direction % miltest::GetNurbsFrame().axis), 1.0, 1e-6);
    EXPECT_EQ(freeForm, 0);
    EXPECT_EQ(util.GetFaceDirection(spun, direction, freeForm), 0);
    EXPECT_EQ(freeForm, 1);
}

// A rounded vertical corner: a quarter cylinder between two walls, tangent to both.
TEST_F(FaceSets, CurvedFacesBetweenPlanes) {
    const int body = regiontest::MakeRoundedCornerBlock();
    const std::vector<int> curved = regiontest::CurvedFaces(body);
    ASSERT_EQ(curved.size(), 1u);
    const int round = curved[0];
    const int px = FaceWithNormal(body, 1, 0, 0), py = FaceWithNormal(body, 0, 1, 0);
    const int top = FaceWithNormal(body, 0, 0, 1);
    ASSERT_TRUE(px && py && top);
    int code = 7;
    EXPECT_EQ(util.FindOpposedPlanarNeighbours(top, 0.01, code), 0);
    EXPECT_EQ(code, 7);
    EXPECT_EQ(util.FindOpposedPlanarNeighbours(round, 0.01, code), 1);
    EXPECT_EQ(code, 1);
    AQVList<int> tangent;
    util.CollectFacesWithTangentOuterEdge(List({top, round, px}), tangent);
    EXPECT_EQ(Items(tangent), (std::vector<int>{round, px}));

    // The walls meet the top at convex edges running along each other's normals.
    const ProfileBuilder builder;
    EXPECT_EQ(builder.FacesAlignedAlongCommonEdge(QVFace(px), QVFace(py), List({top})), 1);
    EXPECT_EQ(builder.FacesAlignedAlongCommonEdge(QVFace(px), QVFace(round), List({FaceWithNormal(body, 0, 0, -1)})),
              0);
    EXPECT_EQ(builder.FacesAlignedAlongCommonEdge(QVFace(px), QVFace(py), List({round})), 0);  // smooth
    regiontest::DeleteBody(body);
}

}  // namespace

namespace {

int PartCount() {
    PK_PARTITION_t partition = 0;
    PK_SESSION_ask_curr_partition(&partition);
    int n = 0;
    PK_PART_t* parts = nullptr;
    PK_PARTITION_ask_parts(partition, &n, &parts);
    PK_MEMORY_free(parts);
    return n;
}

// Sets that are not one region, and outlines whose loops nest (so that more than one face of the
// outline sheet has holes), give no groups; the sheets made on the way are deleted.
TEST_F(FaceSets, ProjectedLoopsOfSetsThatDoNotQualify) {
    const int body = regiontest::MakeBlockWithPocket();
    const int floor = regiontest::PlaneAtHeight(body, 1.0, 5.0);
    const int top = regiontest::PlaneAtHeight(body, 1.0, 10.0);
    const int bottom = FaceWithNormal(body, 0, 0, -1);
    AQVList<int> walls;
    for (int f : processtest::Faces(body)) {
        const QVUnitVector n = QVFace(f).GetPlaneNormal();
        if (n.len() > 0.5 && n.z() == 0.0 && QVFace(f).GetBox().low().z() > 4.0) walls.Append(f);
    }
    const int before = PartCount();
    const QVUnitVector up(0, 0, 1);
    AQVList<AQVList<int>*> groups;
    EXPECT_EQ(util.GroupFacesByProjectedLoops(List({top, bottom}), up, groups), 0);
    EXPECT_EQ(util.GroupFacesByProjectedLoops(AQVList<int>(), up, groups), 0);
    AQVList<int> rimAndWalls(walls);
    rimAndWalls.Append(top);
    EXPECT_EQ(util.GroupFacesByProjectedLoops(rimAndWalls, up, groups), 0);
    AQVList<int> pocket(walls);
    pocket.Append(floor);
    EXPECT_EQ(util.GroupFacesByProjectedLoops(pocket, up, groups), 0);
    EXPECT_EQ(groups.GetCount(), 0);
    EXPECT_EQ(PartCount(), before);
    regiontest::DeleteBody(body);
}

std::vector<int> SortedFaces(const AQVList<int>& list) {
    std::vector<int> v = Items(list);
    std::sort(v.begin(), v.end());
    return v;
}

// A rib across the whole top of the block, its top left out: seen along +z the outline is the
// block's square cut into three strips by the rib's two long top edges, so the outline sheet has
// one holed face and three strips. The square's loop and the loops of the strips other than the
// one sharing most edges with the holed face take the faces straight above their edges, the
// first in input order. The same on a copy whose faces lie on B-surfaces.
TEST_F(FaceSets, ProjectedLoopsOfARibbedTop) {
    for (const bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "planes");
        const int plain = regiontest::MakeRibbedBlock();
        const int body = nurbs ? regiontest::NurbsCopyOf(plain) : plain;
        ASSERT_NE(body, 0);
        if (nurbs)
            regiontest::DeleteBody(plain);
        auto near = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
        int topLeft = 0, topRight = 0, wallLeft = 0, wallRight = 0, sideHigh = 0, sideLow = 0;
        for (int f : processtest::Faces(body)) {
            const QVBox box = QVFace(f).GetBox();
            const QVPosition lo = box.low(), hi = box.high();
            if (near(lo.z(), 10.0) && near(hi.z(), 10.0))
                (lo.y() > 0.0 ? topRight : topLeft) = f;
            if (near(lo.y(), hi.y()) && near(lo.z(), 10.0))
                (lo.y() > 0.0 ? wallRight : wallLeft) = f;
            if (near(lo.x(), 5.0) && near(hi.x(), 5.0))
                sideHigh = f;
            if (near(lo.x(), -5.0) && near(hi.x(), -5.0))
                sideLow = f;
        }
        ASSERT_TRUE(topLeft && topRight && wallLeft && wallRight && sideHigh && sideLow);
        if (nurbs) {
            PK_SURF_t surface = 0;
            PK_FACE_ask_surf(topLeft, &surface);
            EXPECT_EQ(mdltest::ClassOf(surface), PK_CLASS_bsurf);
        }
        const int before = PartCount();
        // Tops first: the rib's long edges find the tops above them before the rib's walls; the
        // strips' ends at x = +-5 below the rib find only the T-shaped sides.
        const AQVList<int> faces = List({topLeft, topRight, wallLeft, wallRight, sideHigh, sideLow});
        const std::vector<int> square = SortedFaces(List({topLeft, topRight, sideHigh, sideLow}));
        // Seen from below the sheet lies under the block, seen from above over the rib: the same
        // loops and the same faces straight along the direction either way.
        for (const double z : {1.0, -1.0}) {
            SCOPED_TRACE(z > 0.0 ? "along +z" : "along -z");
            AQVList<AQVList<int>*> groups;
            ASSERT_EQ(util.GroupFacesByProjectedLoops(faces, QVUnitVector(0, 0, z), groups), 1);
            ASSERT_EQ(groups.GetCount(), 3);
            EXPECT_EQ(SortedFaces(*groups[0]), square); // the outline's outer loop
            // The rib's strip and one outer strip, in the sheet's face order.
            const std::vector<int> a = SortedFaces(*groups[1]), b = SortedFaces(*groups[2]);
            EXPECT_TRUE(a == square || b == square);
            const std::vector<int> strip = a == square ? b : a;
            EXPECT_TRUE(strip == std::vector<int>{topLeft} || strip == std::vector<int>{topRight});
            util.DeleteFaceGroups(groups);
            EXPECT_EQ(PartCount(), before);
        }
        regiontest::DeleteBody(body);
    }
}

}  // namespace
