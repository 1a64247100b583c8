// The co-edge chain record, the geometry record tables and the collapsed sides of parameter boxes.
#include <gtest/gtest.h>

#include <cmath>

#include "KernelFixtures.h"
#include "MilFixtures.h"
#include "modelutil/CoEdgeChain.h"
#include "modelutil/GeometryRecordCaches.h"
#include "modelutil/ParameterBoxSides.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"

namespace {

QVCoEdge Fin(int edge, int face) { return QVCoEdge(miltest::FinOf(edge, face)); }

AQVList<int> Ints(std::initializer_list<int> tags) {
    AQVList<int> out;
    for (int t : tags) out.Add(t);
    return out;
}

}  // namespace

TEST(CoEdgeChain, MiddlePointIsComputedOnceAndCopied) {
    miltest::StartKernel();
    const miltest::Prism split = miltest::MakeSplitBlock();
    const QVCoEdge first = Fin(split.bottomEdges[0], split.cap0);
    const QVCoEdge second = Fin(split.bottomEdges[1], split.cap0);
    QVCoEdgeChain chain(Ints({first.GetTag(), second.GetTag()}));
    chain.SetStart(QVPosition(0, 0, 0));
    chain.SetEnd(QVPosition(10, 0, 0));
    EXPECT_EQ(chain.GetCurveKind(), 0);
    EXPECT_EQ(chain.GetMidPos(), QVPosition(5, 0, 0));
    chain.SetEnd(QVPosition(20, 0, 0));
    EXPECT_EQ(chain.GetMidPos(), QVPosition(5, 0, 0));  // kept from the first request
    QVCoEdgeChain* copy = chain.Clone();
    EXPECT_EQ(copy->GetMidPos(), QVPosition(5, 0, 0));
    EXPECT_EQ(copy->GetCount(), 2);
    delete copy;
    EXPECT_EQ(chain.IsClosed(), 0);
    AQVList<int> faces;
    EXPECT_EQ(chain.CollectFaces(faces), 2);
    EXPECT_EQ(faces.GetCount(), 1);

    QVCoEdgeChain empty{AQVList<int>()};
    EXPECT_EQ(empty.GetCurveKind(), 8);
    EXPECT_TRUE(empty.GetFirstCoEdge().IsNull());
    EXPECT_EQ(empty.GetMidPos(), QVPosition(0, 0, 0));
    EXPECT_EQ(chain.SharesEndWith(nullptr), 0);
    EXPECT_TRUE(chain.GetCommonVertex(&empty).IsNull());
}

TEST(CoEdgeChain, ClosedCircleMiddleAndMeetingEdges) {
    mdltest::StartKernel();
    int circle = 0;
    for (int f : mdltest::FacesOf(mdltest::ReceiveBody("xt/nut.x_t"))) {
        if (GetFaceSurfaceKind(QVFace(f)) == 1) {
            QVTagList loops;
            GetFaceLoops(QVFace(f), loops);
            circle = QVLoop(loops[0]).GetFirstCoEdge().GetTag();
            break;
        }
    }
    ASSERT_NE(circle, 0);
    const QVCoEdge c(circle);
    QVCoEdgeChain ring(Ints({circle, circle}));
    ring.SetStart(GetCoEdgeStartPos(c));
    ring.SetEnd(GetCoEdgeStartPos(c));
    ASSERT_EQ(ring.IsClosed(), 1);
    QVPosition centre;
    QVVector axis;
    double radius = 0;
    ASSERT_EQ(QVEdge(c.GetEdge().GetTag()).GetCircleParams(centre, axis, radius), 1);
    const QVPosition mid = ring.GetMidPos();
    EXPECT_NEAR(mid.distance(centre), radius, 1e-6);
    EXPECT_NEAR(mid.distance(ring.GetStart()), 2 * radius, 1e-6);

    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const miltest::Prism l = miltest::MakeLBlock();
    // At the block's corner (0, 0, 0) the third edge is convex; at the L's inner corner concave.
    const QVCoEdgeChain bottom(Ints({Fin(block.bottomEdges[0], block.cap0).GetTag()}));
    const QVCoEdgeChain lateral(Ints({Fin(block.lateralEdges[0], block.sides[0]).GetTag()}));
    EXPECT_EQ(bottom.MeetsAtConvexEdge(&lateral), 1);
    EXPECT_FALSE(bottom.GetCommonVertex(&lateral).IsNull());
    const QVCoEdgeChain step(Ints({Fin(l.bottomEdges[3], l.cap0).GetTag()}));
    const QVCoEdgeChain ledge(Ints({Fin(l.bottomEdges[2], l.cap0).GetTag()}));
    EXPECT_EQ(step.MeetsAtConvexEdge(&ledge), 0);
    EXPECT_EQ(step.MeetsAtConvexEdge(nullptr), 0);
}

TEST(GeometryRecordCaches, ClearingReleasesEveryRecord) {
    aqv_clear_record_cache();
    aqv_clear_array_cache();
    EXPECT_EQ(GetGeometryRecordCount(), 0);
    StoreGeometryRecord(11, new GeometryRecord);
    StoreGeometryRecord(12, new GeometryRecord);
    StoreGeometryRecord(11, new GeometryRecord);  // replaces the first
    StoreSurfaceGeometryRecord(13, new SurfaceGeometryRecord);
    EXPECT_EQ(GetGeometryRecordCount(), 2);
    EXPECT_EQ(GetSurfaceGeometryRecordCount(), 1);
    aqv_clear_record_cache();
    EXPECT_EQ(GetGeometryRecordCount(), 0);
    EXPECT_EQ(GetSurfaceGeometryRecordCount(), 1);
    aqv_clear_array_cache();
    aqv_clear_array_cache();
    EXPECT_EQ(GetSurfaceGeometryRecordCount(), 0);
}

TEST(GeometryRecordCaches, StoringTheSameRecordAgainKeepsIt) {
    aqv_clear_record_cache();
    aqv_clear_array_cache();
    GeometryRecord* record = new GeometryRecord;
    StoreGeometryRecord(21, record);
    StoreGeometryRecord(21, record);
    SurfaceGeometryRecord* surfaceRecord = new SurfaceGeometryRecord;
    StoreSurfaceGeometryRecord(22, surfaceRecord);
    StoreSurfaceGeometryRecord(22, surfaceRecord);
    EXPECT_EQ(GetGeometryRecordCount(), 1);
    EXPECT_EQ(GetSurfaceGeometryRecordCount(), 1);
    // Clearing frees each record once.
    aqv_clear_record_cache();
    aqv_clear_array_cache();
    EXPECT_EQ(GetGeometryRecordCount(), 0);
    EXPECT_EQ(GetSurfaceGeometryRecordCount(), 0);
}

TEST(ParameterBoxSides, CollapsedSidesOfConesAndSpheres) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    int pu = -1, pv = -1, code = -1;
    ClassifySurfaceDegenerateSides(QVFace(block.cap0), pu, pv, code);
    EXPECT_EQ(code, 6);
    EXPECT_EQ(pu, 0);
    ClassifySurfaceDegenerateSides(QVFace(miltest::MakeCylinderTwin(3, 5)), pu, pv, code);
    EXPECT_EQ(code, 6);
    // A face without a surface has no side to judge.
    pu = pv = code = -1;
    ClassifySurfaceDegenerateSides(QVFace(), pu, pv, code);
    EXPECT_EQ(code, 6);
    EXPECT_EQ(pu, 0);
    EXPECT_EQ(pv, 0);
    // A cone reaching its apex collapses on one side.
    ClassifySurfaceDegenerateSides(QVFace(miltest::MakeConeTwin(0.0, 3.0, 4.0)), pu, pv, code);
    EXPECT_TRUE(code == 0 || code == 1 || code == 3 || code == 4) << code;

    // A solid sphere's face runs from pole to pole: both v sides collapse, and u closes.
    PK_AXIS2_sf_t basis{};
    basis.location = {0.0, 0.0, 0.0};
    basis.axis = {0.0, 0.0, 1.0};
    basis.ref_direction = {1.0, 0.0, 0.0};
    PK_BODY_t ball = 0;
    ASSERT_EQ(PK_BODY_create_solid_sphere(3.0, &basis, &ball), PK_ERROR_no_errors);
    const std::vector<int> ballFaces = mdltest::FacesOf(ball);
    ASSERT_EQ(ballFaces.size(), 1u);
    pu = pv = code = -1;
    ClassifySurfaceDegenerateSides(QVFace(ballFaces[0]), pu, pv, code);
    EXPECT_EQ(code, 5);
    EXPECT_EQ(pu, 1);
    EXPECT_EQ(pv, 0);

    // A sphere's poles: the v sides. A pole is found on its side, a point on the equator is not.
    const QVSurface sphere(mdltest::MakeSphere(QVPosition(0, 0, 0), 2.0));
    QVParBox box;
    sphere.GetUVRange(box);
    const double u = box.u_range().start_pt();
    int side = -1;
    EXPECT_EQ(FindDegenerateSideOfPoint(sphere, 5, QVParPosition(u + 1.0, box.v_range().start_pt()), &side), 1);
    EXPECT_EQ(side, 3);
    EXPECT_EQ(FindDegenerateSideOfPoint(sphere, 5, QVParPosition(u + 0.5, box.v_range().end_pt()), &side), 1);
    EXPECT_EQ(side, 4);
    EXPECT_EQ(FindDegenerateSideOfPoint(sphere, 5, QVParPosition(u, 0.5 * (box.v_range().start_pt() + box.v_range().end_pt())), nullptr), 0);
    EXPECT_EQ(FindDegenerateSideOfPoint(sphere, 6, QVParPosition(u, box.v_range().start_pt()), nullptr), 0);

    // Onto a side along the line through two points; a line parallel to the side keeps the fallback.
    const QVParBox unit(QVParPosition(0, 0), QVParPosition(1, 1));
    const QVParPosition fallback(9, 9);
    struct Case {
        int code;
        QVParPosition p1, p2, expected;
    } cases[] = {
        {0, {0.5, 0.5}, {1.0, 1.0}, {0.0, 0.0}},
        {1, {0.0, 0.0}, {0.5, 0.25}, {1.0, 0.5}},
        {3, {0.5, 0.5}, {1.0, 1.0}, {0.0, 0.0}},
        {4, {0.0, 0.0}, {0.25, 0.5}, {0.5, 1.0}},
        {0, {0.5, 0.0}, {0.5, 1.0}, fallback},
        {5, {0.0, 0.0}, {1.0, 1.0}, fallback},
    };
    for (const Case& c : cases) {
        const QVParPosition r = MoveUVPointOntoSide(fallback, c.p1, c.p2, c.code, unit);
        EXPECT_NEAR(r.u(), c.expected.u(), 1e-12) << c.code;
        EXPECT_NEAR(r.v(), c.expected.v(), 1e-12) << c.code;
    }
}
