// Face analyses on the prism fixtures, the B-surface twins and the nut sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "KernelTagWindow.h"
#include "MilFixtures.h"
#include "MIL/para/MDL/MDLFace.h"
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
    // Without a face to read there is no centre.
    EXPECT_EQ(GetFaceUVCentrePoint(QVFace(), u, v, centre, normal), 0);
    EXPECT_EQ(GetFaceUVCentrePoint(QVFace(mdltest::kDeadTag), u, v, centre, normal), 0);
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

TEST(FaceMeasures, OffsetSheetsOfAFace) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const QVFace cap(block.cap0);  // the square at y = 0
    QVPosition point;
    QVUnitVector normal;
    ASSERT_EQ(GetPlanarFaceParams(cap, point, normal), 1);
    const QVFace offset = OffsetFaceSheet(cap, 2.0);
    ASSERT_TRUE(offset.IsValid());
    const QVBody sheet = GetBodyOfFace(offset);
    EXPECT_NE(sheet.GetTag(), block.body);
    EXPECT_EQ(sheet.GetNumFaces(), 1);
    QVPosition moved;
    QVUnitVector movedNormal;
    ASSERT_EQ(GetPlanarFaceParams(offset, moved, movedNormal), 1);
    EXPECT_NEAR((moved - point) % normal, 2.0, 1e-9);
    // The block keeps its cap where it was.
    EXPECT_EQ(GetBodyOfFace(cap).GetNumFaces(), 6);
    ASSERT_EQ(GetPlanarFaceParams(cap, moved, movedNormal), 1);
    EXPECT_NEAR((moved - point) % normal, 0.0, 1e-9);
    EXPECT_TRUE(OffsetFaceSheet(QVFace(mdltest::kDeadTag), 2.0).IsNull());
    EXPECT_TRUE(OffsetFaceSheet(QVFace(), 2.0).IsNull());
}

TEST(FaceMeasures, SweepingPlanarFacesIntoSolids) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const double three = 3.0;
    QVBody swept(12345);
    ASSERT_EQ(SweepFaceToBody(QVFace(block.cap0), QVVector(0, -1, 0), &three, swept), 1);
    double volume = 0;
    ASSERT_EQ(swept.GetMassProperties(nullptr, &volume, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr),
              1);
    EXPECT_NEAR(volume, 300.0, 1e-6);

    // Refusals leave the output null.
    struct Refusal {
        const char* what;
        QVFace face;
        QVVector direction;
        const double* length;
    } refusals[] = {
        {"null face", QVFace(), QVVector(0, 1, 0), &three},
        {"null direction", QVFace(block.cap0), QVVector(0, 0, 0), &three},
        {"no length", QVFace(block.cap0), QVVector(0, 1, 0), nullptr},
        {"curved face", QVFace(miltest::MakeFilletedBlock().sides[2]), QVVector(0, 1, 0), &three},
    };
    for (const Refusal& r : refusals) {
        QVBody out(12345);
        EXPECT_EQ(SweepFaceToBody(r.face, r.direction, r.length, out), 0) << r.what;
        EXPECT_TRUE(out.IsNull()) << r.what;
    }

    // A face with a hole: the washer face of the nut sweeps into a ring of its area times the length.
    mdltest::StartKernel();
    for (int f : mdltest::FacesOf(mdltest::ReceiveBody("xt/nut.x_t"))) {
        const QVFace face(f);
        if (GetFaceSurfaceKind(face) != 0) continue;
        QVTagList outer, inner;
        GetFaceOuterInnerLoops(face, &outer, &inner);
        ASSERT_EQ(inner.num_entry(), 1);
        const double area = MDLFace(f).GetArea().GetValue();
        const double length = 0.5;
        QVBody ring;
        ASSERT_EQ(SweepFaceToBody(face, face.GetPlaneNormal(), &length, ring), 1);
        double ringVolume = 0;
        ring.GetMassProperties(nullptr, &ringVolume, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr);
        EXPECT_NEAR(std::fabs(ringVolume), area * length, 1e-4 * area);
        break;
    }
}

namespace {

// Sweeps the face, deletes the result and fails for every entity of the sweep still alive: wires,
// rails, tools or axis lines left behind.
void ExpectSweepLeavesOnlyItsBody(const QVFace& face, const QVVector& direction) {
    const double length = 0.5;
    const int first = modelutiltest::NextTag();
    QVBody swept;
    ASSERT_EQ(SweepFaceToBody(face, direction, &length, swept), 1);
    PK_BODY_t made = swept.GetTag();
    ASSERT_EQ(PK_ENTITY_delete(1, &made), PK_ERROR_no_errors);
    const int last = modelutiltest::NextTag();
    for (const auto& [tag, cls] : modelutiltest::LiveEntitiesBetween(first, last)) {
        ADD_FAILURE() << "entity " << tag << " of class " << cls << " left behind";
    }
}

}  // namespace

TEST(FaceMeasures, SweepingLeavesOnlyTheSweptBody) {
    // One loop: the prism's cap.
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    {
        SCOPED_TRACE("one loop");
        ExpectSweepLeavesOnlyItsBody(QVFace(block.cap0), QVVector(0, -1, 0));
    }
    // A hole cut out of the outer loop's sweep: the nut's washer face.
    mdltest::StartKernel();
    int washer = 0;
    for (int f : mdltest::FacesOf(mdltest::ReceiveBody("xt/nut.x_t"))) {
        if (GetFaceSurfaceKind(QVFace(f)) == 0) {
            washer = f;
            break;
        }
    }
    ASSERT_NE(washer, 0);
    SCOPED_TRACE("a face with a hole");
    ExpectSweepLeavesOnlyItsBody(QVFace(washer), QVFace(washer).GetPlaneNormal());
}

TEST(FaceMeasures, SheetCopiesMapTheirOuterEdges) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const QVBody sheet = CreateFaceSheetBody(QVFace(block.cap0));
    ASSERT_TRUE(sheet.IsValid());
    QVBody copy;
    AQVOrderedMap<int, int> edgeMap;
    ASSERT_EQ(CopySheetWithEdgeMap(sheet, copy, edgeMap), 1);
    ASSERT_TRUE(copy.IsValid());
    EXPECT_NE(copy.GetTag(), sheet.GetTag());
    const std::vector<int> copiedEdges = mdltest::EdgesOf(copy.GetTag());
    int mapped = 0;
    for (int edge : mdltest::EdgesOf(sheet.GetTag())) {
        int other = 0;
        ASSERT_EQ(edgeMap.Lookup(edge, other), 1);
        // The edge of the copy lies where the original lies.
        EXPECT_NE(std::find(copiedEdges.begin(), copiedEdges.end(), other), copiedEdges.end());
        QVPosition a0, a1, b0, b1;
        ASSERT_EQ(GetEdgeEndPoints(QVEdge(edge), &a0, &a1), 2);
        ASSERT_EQ(GetEdgeEndPoints(QVEdge(other), &b0, &b1), 2);
        EXPECT_TRUE((a0 == b0 && a1 == b1) || (a0 == b1 && a1 == b0));
        ++mapped;
    }
    EXPECT_EQ(mapped, 4);

    // Bodies of other than one face are refused, the map and the output left alone.
    struct Refusal {
        const char* what;
        QVBody body;
    } refusals[] = {{"a solid of six faces", QVBody(block.body)}, {"no body", QVBody()},
                    {"a dead tag", QVBody(mdltest::kDeadTag)}};
    for (const Refusal& r : refusals) {
        AQVOrderedMap<int, int> untouched;
        untouched.SetAt(1, 2);
        QVBody out(12345);
        EXPECT_EQ(CopySheetWithEdgeMap(r.body, out, untouched), 0) << r.what;
        EXPECT_TRUE(out.IsNull()) << r.what;
        int value = 0;
        EXPECT_EQ(untouched.Lookup(1, value), 1) << r.what;
    }
}
