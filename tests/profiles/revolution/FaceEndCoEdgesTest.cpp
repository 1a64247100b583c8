// The end co-edges of faces of revolution and of planar faces, and the face sets they are taken
// from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "ProcessFixtures.h"
#include "RevolutionFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/revolution/RevolutionGeometry.h"
#include "profiles/revolution/RevolvedFaceSets.h"
#include "pk/api/pk.h"

namespace {

using processtest::Items;

std::vector<int> EndTagsOf(const AqvLinkList<int>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.num_entry(); ++i) out.push_back(list[i]);
    return out;
}

std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<int> FinsOfFace(int face) {
    QVTagList fins;
    GetFaceAllLoopEdges(QVFace(face), &fins);
    return EndTagsOf(fins);
}

// The fins of the face on curves of the given kind (0 line, 1 circle).
std::vector<int> FinsOfKind(int face, int kind) {
    std::vector<int> out;
    for (int fin : FinsOfFace(face)) {
        if (QVCoEdge(fin).GetSimpleCurveKind(nullptr, nullptr) == kind) out.push_back(fin);
    }
    return out;
}

TEST(RevolvedFaceSets, ChainsTheHalvesOfASplitCylinder) {
    const int body = revtest::MakeSplitCylinder();
    const std::vector<int> halves = revtest::CurvedFacesOf(body);
    ASSERT_EQ(halves.size(), 2u);
    const std::vector<int> caps = revtest::PlanarFacesOf(body);

    AQVList<int> around;
    CollectFacesAroundFace(halves[0], around);
    EXPECT_EQ(Sorted(Items(around)), Sorted({halves[1], caps[0], caps[1]}));

    AQVList<int> chain;
    EXPECT_EQ(CollectRevolvedFaceChain(halves[0], chain), 1);
    EXPECT_EQ(Items(chain), (std::vector<int>{halves[1], halves[0]}));
    AQVList<int> none;
    EXPECT_EQ(CollectRevolvedFaceChain(0, none), 0);
    EXPECT_EQ(none.GetCount(), 0);

    // The caps lie on different planes: each is a set of its own.
    AQVList<int> coplanar;
    EXPECT_EQ(CollectCoplanarFacesAcrossOuterLoop(caps[0], coplanar), 1);
    EXPECT_EQ(Items(coplanar), (std::vector<int>{caps[0]}));
}

TEST(RevolvedFaceSets, CoplanarFacesAcrossAnImprintedLine) {
    mdltest::StartKernel();
    // A cap split by a line: both pieces lie on one plane and are found from either.
    const int body = processtest::MakeCylinder();
    PK_LINE_sf_t sf;
    sf.basis_set.location = {{0.0, -6.0, 10.0}};
    sf.basis_set.axis = {{0.0, 1.0, 0.0}};
    PK_LINE_t line = 0;
    ASSERT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
    ASSERT_EQ(PK_BODY_imprint_curve(body, line, {{0.0, 12.0}}, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
    std::vector<int> pieces;
    for (int face : revtest::PlanarFacesOf(body)) {
        if (QVFace(face).GetPlaneNormal().z() > 0.5) pieces.push_back(face);
    }
    ASSERT_EQ(pieces.size(), 2u);
    AQVList<int> coplanar;
    EXPECT_EQ(CollectCoplanarFacesAcrossOuterLoop(pieces[1], coplanar), 1);
    EXPECT_EQ(Items(coplanar), (std::vector<int>{pieces[1], pieces[0]}));
}

TEST(FaceEndCoEdges, TakesTheArcsAtBothEndsOfACurvedRegion) {
    const int split = revtest::MakeSplitCylinder();
    const std::vector<int> halves = revtest::CurvedFacesOf(split);
    ASSERT_EQ(halves.size(), 2u);
    // Both ends of the two halves are circles split in two arcs: all four are ends.
    std::vector<int> arcs = FinsOfKind(halves[0], 1);
    for (int fin : FinsOfKind(halves[1], 1)) arcs.push_back(fin);
    ASSERT_EQ(arcs.size(), 4u);
    AqvLinkList<int> ends;
    QVPosition axisPoint(0, 0, -1);
    EXPECT_TRUE(GetFaceEndCoEdges(QVFace(halves[0]), ends, axisPoint, QVVector(0, 0, 1)));
    EXPECT_EQ(Sorted(EndTagsOf(ends)), Sorted(arcs));
    EXPECT_TRUE(axisPoint == QVPosition(0, 0, 10));

    // The quarter cylinder's lines stand half way up: only its two arcs are ends.
    const int quarter = revtest::MakeQuarterCylinder();
    const std::vector<int> side = revtest::CurvedFacesOf(quarter);
    ASSERT_EQ(side.size(), 1u);
    AqvLinkList<int> quarterEnds;
    QVPosition quarterPoint(revtest::kQuarterCentre.x(), 0, 4);
    EXPECT_TRUE(GetFaceEndCoEdges(QVFace(side[0]), quarterEnds, quarterPoint, QVVector(0, 0, 1)));
    EXPECT_EQ(Sorted(EndTagsOf(quarterEnds)), Sorted(FinsOfKind(side[0], 1)));
    EXPECT_TRUE(quarterPoint == revtest::kQuarterCentre);
}

TEST(FaceEndCoEdges, RingEndsOfACone) {
    // The cone is bounded by two closed circles, one co-edge each: both are ends, and the axis
    // point moves to the second one collected whatever the distances.
    const int cone = revtest::MakeCone();
    const std::vector<int> curved = revtest::CurvedFacesOf(cone);
    ASSERT_EQ(curved.size(), 1u);
    const std::vector<int> fins = FinsOfFace(curved[0]);
    ASSERT_EQ(fins.size(), 2u);
    for (const double height : {-5.0, 9.0}) {
        AqvLinkList<int> ends;
        QVPosition axisPoint(40, 0, height);
        EXPECT_TRUE(GetFaceEndCoEdges(QVFace(curved[0]), ends, axisPoint, QVVector(0, 0, 1)));
        EXPECT_EQ(Sorted(EndTagsOf(ends)), Sorted(fins));
        EXPECT_NEAR(axisPoint.x(), 40.0, 1e-9);
        EXPECT_TRUE(std::fabs(axisPoint.z()) < 1e-9 || std::fabs(axisPoint.z() - 4.0) < 1e-9) << axisPoint.z();
    }
}

TEST(FaceEndCoEdges, PlanarFaceGivesItsWholeBoundaryEveryCall) {
    const int quarter = revtest::MakeQuarterCylinder();
    const int cap = processtest::FaceWithNormal(quarter, 0, 0, 1);
    ASSERT_NE(cap, 0);
    const std::vector<int> loop = FinsOfFace(cap);
    ASSERT_EQ(loop.size(), 3u);
    AqvLinkList<int> ends;
    QVPosition axisPoint(1, 2, 3);
    EXPECT_TRUE(GetFaceEndCoEdges(QVFace(cap), ends, axisPoint, QVVector(0, 0, 1)));
    EXPECT_EQ(Sorted(EndTagsOf(ends)), Sorted(loop));
    EXPECT_TRUE(GetFaceEndCoEdges(QVFace(cap), ends, axisPoint, QVVector(0, 0, 1)));
    EXPECT_EQ(ends.num_entry(), 6);
    EXPECT_TRUE(axisPoint == QVPosition(1, 2, 3));
}

// A face without an outer loop: the sphere has no loop at all, and the torus segment's two tube
// circles are both inner loops.
TEST(FaceEndCoEdges, FaceWithoutOuterLoopLeavesTheOutputsAlone) {
    for (const int body : {revtest::MakeSphere(), revtest::MakeTorusSegment()}) {
        const std::vector<int> faces = revtest::CurvedFacesOf(body);
        ASSERT_EQ(faces.size(), 1u);
        AqvLinkList<int> ends;
        ends.push(7);
        QVPosition axisPoint(1, 2, 3);
        EXPECT_FALSE(GetFaceEndCoEdges(QVFace(faces[0]), ends, axisPoint, QVVector(0, 0, 1)));
        EXPECT_EQ(EndTagsOf(ends), (std::vector<int>{7}));
        EXPECT_TRUE(axisPoint == QVPosition(1, 2, 3));
    }
}

}  // namespace
