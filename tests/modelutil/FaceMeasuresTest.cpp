// Face analyses on the prism fixtures, the B-surface twins and the nut sample.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MilFixtures.h"
#include "modelutil/FaceMeasures.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"

TEST(FaceMeasures, LoopsAroundAndNearestCoEdges) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const QVFace cap(block.cap0);
    const QVLoop outer = GetFaceFirstLoop(cap);
    for (int through : {0, 1}) {
        QVTagList faces;
        EXPECT_EQ(GetLoopAdjacentFaces(cap, outer, faces, through), 4) << through;
        EXPECT_FALSE(faces.find(cap.GetTag()));
    }
    QVTagList kept;
    kept.push(77);
    EXPECT_EQ(GetLoopAdjacentFaces(cap, QVLoop(), kept, 0), 1);
    EXPECT_EQ(GetLoopAdjacentFaces(QVFace(mdltest::kDeadTag), outer, kept, 0), 0);

    // Near the bottom side; from the centre every side is as near, and the first in loop order wins.
    EXPECT_EQ(GetNearestCoEdgeOfFace(cap, QVPosition(5, 0, 1)).GetEdge().GetTag(), block.bottomEdges[0]);
    QVTagList order;
    GetFaceAllLoopEdges(cap, &order);
    EXPECT_EQ(GetNearestCoEdgeOfFace(cap, QVPosition(5, 0, 5)).GetTag(), order[0]);
    EXPECT_TRUE(GetNearestCoEdgeOfFace(QVFace(), QVPosition(0, 0, 0)).IsNull());

    double u = 0, v = 0;
    QVPosition centre;
    QVUnitVector normal;
    EXPECT_EQ(GetFaceUVCentrePoint(cap, u, v, centre, normal), 1);
    EXPECT_EQ(centre, QVPosition(5, 0, 5));
    EXPECT_EQ(IsUVPointOnFace(cap, u, v), 1);
}

TEST(FaceMeasures, InnerLoopsLoopArraysAndWeights) {
    mdltest::StartKernel();
    for (int f : mdltest::FacesOf(mdltest::ReceiveBody("xt/nut.x_t"))) {
        const QVFace face(f);
        if (GetFaceSurfaceKind(face) != 0) continue;
        // The washer's hole has a convex rim: no concave inner loop.
        QVTagList loops;
        CollectConcaveInnerLoops(face, loops);
        EXPECT_EQ(loops.num_entry(), 0);
        int count = 0;
        QVLoop* all = GetFaceLoopArray(face, count);
        EXPECT_EQ(count, 2);
        EXPECT_TRUE(all[0].IsValid());
        EXPECT_TRUE(all[1].IsValid());
        delete[] all;
        EXPECT_EQ(IsFaceSurfaceRational(face), 0);  // a kernel plane has no B-surface data
    }
    // The quarter-turn cylinder twin carries weights below 1.
    miltest::StartKernel();
    EXPECT_EQ(IsFaceSurfaceRational(QVFace(miltest::MakeCylinderTwin(3.0, 5.0))), 1);
}

TEST(FaceMeasures, SaveAFaceAsAPartFile) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const std::string key = testing::TempDir() + "modelutil_saved_cap";
    std::remove((key + ".x_t").c_str());
    ASSERT_EQ(SaveFaceAsPart(QVFace(block.cap0), key.c_str()), 1);
    // Read back: one sheet of one planar face.
    PK_PART_receive_o_t options;
    PK_PART_receive_o_m(options);
    int n = 0;
    PK_PART_t* parts = nullptr;
    ASSERT_EQ(PK_PART_receive(key.c_str(), &options, &n, &parts), PK_ERROR_no_errors);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(mdltest::FacesOf(parts[0]).size(), 1u);
    PK_MEMORY_free(parts);
    std::remove((key + ".x_t").c_str());
    EXPECT_EQ(SaveFaceAsPart(QVFace(mdltest::kDeadTag), key.c_str()), 0);
    EXPECT_EQ(SaveFaceAsPart(QVFace(block.cap0), nullptr), 0);
    // The face still belongs to its block only.
    EXPECT_EQ(GetBodyOfFace(QVFace(block.cap0)).GetTag(), block.body);
}

TEST(FaceMeasures, ExtentOfAWallAlongAFloorNormal) {
    miltest::StartKernel();
    // The L's step (z = 4, x from 10 to 4) is a floor; the wall x = 4 rises 6 above it across the
    // concave inner corner.
    const miltest::Prism l = miltest::MakeLBlock();
    const QVFace floor(l.sides[2]), wall(l.sides[3]);
    struct Case {
        const char* what;
        QVFace a, b;
        int wantConvex, takeMinimum;
        double extent;
    } cases[] = {
        {"concave wall, farthest", floor, wall, 0, 0, 6.0},
        {"concave wall, nearest", floor, wall, 0, 1, 6.0},
        {"asking for a convex edge", floor, wall, 1, 0, 0.0},
        {"faces that do not meet", floor, QVFace(l.sides[0]), 0, 0, 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(GetAdjacentFaceExtent(c.a, c.b, c.wantConvex, c.takeMinimum), c.extent, 1e-9) << c.what;
    // Across the convex edge at (10, 4) the side x = 10 reaches 4 below the step.
    EXPECT_NEAR(GetAdjacentFaceExtent(floor, QVFace(l.sides[1]), 1, 0), 4.0, 1e-9);
}
