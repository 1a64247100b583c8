// Edge collections and the sheet-edge decisions of the generic feature-solid construction, on
// sheets made from the faces of a block and on a folded two-face sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "CflFixtures.h"
#include "Chamfil/Recognise/CflSheetExtension.h"
#include "MIL/para/MDL/KernelGeometryOps.h"
#include "MIL/para/MDL/MILBody.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVSurface.h"
#include "MilFixtures.h"
#include "geometry/QVTolerance.h"
#include "pk/api/pk.h"

namespace {

using cfltest::CountParts;

// The half extent of the box across the unit axis direction x, y or z (index).
double HalfExtent(const QVBox& box, int index) {
    return 0.5 * (box.high()[index] - box.low()[index]);
}

// A quarter turn of the cone with radius r0 at the origin about +z, half-angle atan(slope), between
// z = 0 and z = 1; 0 when it cannot be made.
int MakeConeFace(double r0, double slope) {
    QVModelOps& ops = TheModelOps();
    const double angle = std::atan(slope);
    QVSurface cone;
    if (!ops.CreateCone(&r0, &angle, QVPosition(0, 0, 0), QVVector(0, 0, 1), QVVector(1, 0, 0), cone))
        return 0;
    double uv0[2] = {0, 0};
    double uv1[2] = {0, 0};
    cone.GetParam(QVPosition(r0, 0, 0), uv0);
    cone.GetParam(QVPosition(r0 + slope, 0, 1), uv1);
    QVBody sheet;
    if (!ops.MakeSheetFromSurface(
            cone, QVParBox(QVInterval(0.0, 1.5707963267949), QVInterval(uv0[1], uv1[1])), sheet))
        return 0;
    return sheet.GetFirstFace().GetTag();
}

int SheetOf(int face) {
    return MILFace(face).CreateSheetBody().GetTag();
}

// A sheet record with a sheet edge for every edge of the body.
std::unique_ptr<FSC_SHEET> MakeSheet(int body, int featureFace, int role) {
    auto sheet = std::make_unique<FSC_SHEET>(FSC_FEATUREFACE{featureFace, role}, body);
    AqvLinkList<int> edges;
    CollectBodyEdges(body, edges);
    for (int i = 0; i < edges.GetCount(); ++i)
        sheet->AddSheetEdge(std::make_unique<FSC_SHEETEDGE>(edges[i]));
    return sheet;
}

bool MidOn(int edge, int other) {
    QVPosition closest;
    double t = 0.0;
    const QVPosition mid = MILEdge(edge).GetFirstCoEdge().GetMidPos().GetValue();
    MILEdge(other).GetClosestPointOn(mid, closest, t);
    return closest.distance(mid) < QV_RESABS;
}

// The sheet edge lying along (on = true) or off the edge.
FSC_SHEETEDGE* EdgeAlong(const FSC_SHEET& sheet, int edge, bool on) {
    for (const auto& e : sheet.GetSheetEdges())
        if (MidOn(e->GetEdge(), edge) == on)
            return e.get();
    return nullptr;
}

int CommonEdge(int a, int b) {
    AQV_Lin_List common;
    CollectCommonEdges(a, b, common);
    return common.num_entry() == 1 ? static_cast<int>(reinterpret_cast<std::intptr_t>(common[0])) : 0;
}

TEST(SheetExtension, CollectionsMeetEveryEdgeOnce) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    AqvLinkList<int> edges;
    CollectBodyEdges(block.body, edges);
    EXPECT_EQ(edges.GetCount(), 12);
    CollectBodyEdges(block.body, edges); // already present: nothing added
    EXPECT_EQ(edges.GetCount(), 12);
    AQV_Lin_List items;
    CollectBodyEdges(block.body, items);
    EXPECT_EQ(items.num_entry(), 12);
    EXPECT_EQ(CountBodyFaces(block.body), 6);
    EXPECT_EQ(CountBodyFaces(0), 0);
    AqvLinkList<int> faceEdges;
    CollectFaceEdges(block.sides[0], faceEdges);
    EXPECT_EQ(faceEdges.GetCount(), 4);

    EXPECT_NE(CommonEdge(block.sides[0], block.sides[1]), 0);
    AQV_Lin_List none;
    CollectCommonEdges(block.sides[0], block.sides[2], none); // opposite sides
    CollectCommonEdges(block.sides[0], 0, none);
    EXPECT_EQ(none.num_entry(), 0);
}

TEST(SheetExtension, SheetEdgeRecordsAndTheirSetters) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const int edge = CommonEdge(block.sides[0], block.sides[1]);
    FSC_SHEETEDGE inner(edge);
    EXPECT_EQ(inner.GetState(), 2);
    EXPECT_NE(inner.GetFace2(), 0);
    inner.SetSide1(1);
    EXPECT_EQ(inner.GetState(), 2); // one side redundant is not enough for an inner edge
    inner.SetSide2(1);
    EXPECT_EQ(inner.GetState(), 1);
    inner.SetSide2(0);
    EXPECT_EQ(inner.GetState(), 0);

    const int sheet = SheetOf(block.sides[0]);
    AqvLinkList<int> edges;
    CollectBodyEdges(sheet, edges);
    FSC_SHEETEDGE boundary(edges[0]);
    EXPECT_EQ(boundary.IsBoundary(), 1);
    boundary.SetSide1(1);
    EXPECT_EQ(boundary.GetState(), 1);
    boundary.SetState(0);
    EXPECT_EQ(boundary.GetSide1(), 0);
}

TEST(SheetExtension, PartnerPassSettlesEdgesFromDecidedPartners) {
    miltest::StartKernel();
    const miltest::Prism fold = miltest::MakeFlatFold();
    const miltest::Prism block = miltest::MakeBlockPrism();
    auto sheet = MakeSheet(fold.body, fold.sides[0], 0);
    auto other = MakeSheet(SheetOf(block.sides[0]), block.sides[0], 0);
    ASSERT_GE(sheet->GetSheetEdges().size(), 5u);
    FSC_SHEETEDGE* partners = other->GetSheetEdges()[0].get(); // a boundary edge
    FSC_SHEETEDGE innerPartner(CommonEdge(block.sides[0], block.sides[1]));
    innerPartner.SetState(0);

    struct Case {
        int partnerState;
        bool innerQ;
        int expected;
    };
    const Case cases[] = {{1, false, 1}, {0, false, 0}, {2, false, 2}, {0, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partnerState * 10 + (c.innerQ ? 1 : 0));
        auto s = MakeSheet(fold.body, fold.sides[0], 0);
        FSC_SHEETEDGE* l = nullptr;
        for (const auto& e : s->GetSheetEdges())
            if (e->IsBoundary())
                l = e.get();
        ASSERT_NE(l, nullptr);
        FSC_SHEETEDGE q(partners->GetEdge());
        if (c.partnerState != 2)
            q.SetState(c.partnerState);
        l->SetPartner(c.innerQ ? &innerPartner : &q);
        EXPECT_EQ(ResolveSheetEdgesFromPartners(s.get()), 1);
        EXPECT_EQ(l->GetState(), c.expected);
    }

    // The fold edge against a kept boundary partner: one face beside it stays, the other goes,
    // and the boundary edges of each face follow its side.
    FSC_SHEETEDGE* foldEdge = nullptr;
    for (const auto& e : sheet->GetSheetEdges())
        if (!e->IsBoundary())
            foldEdge = e.get();
    ASSERT_NE(foldEdge, nullptr);
    foldEdge->SetPartner(partners);
    partners->SetState(0);
    EXPECT_EQ(ResolveSheetEdgesFromPartners(sheet.get()), 1);
    for (const auto& e : sheet->GetSheetEdges()) {
        if (!e->IsBoundary())
            continue;
        const int side = e->GetFace1() == foldEdge->GetFace1() ? foldEdge->GetSide1() : foldEdge->GetSide2();
        EXPECT_EQ(e->GetState(), side);
    }
    EXPECT_NE(foldEdge->GetSide1(), foldEdge->GetSide2());
    EXPECT_EQ(foldEdge->GetState(), 0);

    // A one-face sheet is left alone.
    FSC_SHEETEDGE* l = other->GetSheetEdges()[1].get();
    FSC_SHEETEDGE redundant(partners->GetEdge());
    redundant.SetState(1);
    l->SetPartner(&redundant);
    EXPECT_EQ(ResolveSheetEdgesFromPartners(other.get()), 1);
    EXPECT_EQ(l->GetState(), 2);
    EXPECT_EQ(ResolveSheetEdgesFromPartners(nullptr), 0);
}

TEST(SheetExtension, SheetEdgeOnASharedEdgeStaysAndOneOffItGoes) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const int fa = block.sides[0], fb = block.sides[1];
    const int shared = CommonEdge(fa, fb);
    ASSERT_NE(shared, 0);
    const int bodyA = SheetOf(fa), bodyB = SheetOf(fb), bodyEnd = SheetOf(block.cap0);

    struct Case {
        bool onShared;
        bool withEndSheet; // an end sheet present, the partner's face of role 3
        int expected;
    };
    const Case cases[] = {{true, false, 0}, {false, false, 1}, {true, true, 2}, {false, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onShared * 10 + c.withEndSheet);
        auto a = MakeSheet(bodyA, fa, 0);
        auto b = MakeSheet(bodyB, fb, c.withEndSheet ? 3 : 0);
        auto end = MakeSheet(bodyEnd, block.cap0, 6);
        FSC_SHEETEDGE* l = EdgeAlong(*a, shared, c.onShared);
        FSC_SHEETEDGE* q = EdgeAlong(*b, shared, c.onShared);
        ASSERT_TRUE(l && q);
        l->SetPartner(q);
        q->SetPartner(l);
        FSC_END_SHEETS ends;
        if (c.withEndSheet)
            ends.sheets[0] = end.get();
        EXPECT_EQ(ResolveSheetEdgeOnCommonEdges(l, ends), 1);
        EXPECT_EQ(l->GetState(), c.expected);
        EXPECT_EQ(q->GetState(), c.expected);
        // A decision spreads over the boundary edges of the same sheet face.
        for (const auto& e : a->GetSheetEdges())
            EXPECT_EQ(e->GetState(), c.expected);
    }

    // Missing records and faces without a shared edge.
    auto a = MakeSheet(bodyA, fa, 0);
    auto opposite = MakeSheet(SheetOf(block.sides[2]), block.sides[2], 0);
    FSC_SHEETEDGE* l = a->GetSheetEdges()[0].get();
    EXPECT_EQ(ResolveSheetEdgeOnCommonEdges(l, {}), 0);
    l->SetPartner(opposite->GetSheetEdges()[0].get());
    EXPECT_EQ(ResolveSheetEdgeOnCommonEdges(l, {}), 0);
    EXPECT_EQ(ResolveSheetEdgeOnCommonEdges(nullptr, {}), 0);
}

} // namespace

// The disc of a planar face lies in the face's plane, centred at the projection of the face's own
// box centre (moved by the offset along the oriented normal), with radius half the feature box's
// diagonal, and keeps the face's sense; the cap at y = 0 runs against its plane.
TEST(SheetExtension, PlanarFaceBecomesDiscOfTheFeatureBox) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    // The plane x = 10 of the side passes through the feature box's centre (10, 2, 8); its disc is
    // centred at the face's own centre (10, 2, 5) all the same.
    const QVBox featureBox(QVPosition(-10, -6, 3), QVPosition(30, 10, 13));
    const double radius = 0.5 * (featureBox.high() - featureBox.low()).len();
    struct Case {
        int face;
        double offset;
    };
    ASSERT_EQ(MDLFace(block.cap0).GetSense().GetValue(), 0); // the reversed face
    const Case cases[] = {{block.sides[1], 0.0},
                          {block.sides[1], 1.5},
                          {block.cap0, 0.0},
                          {block.cap0, 2.0},
                          {block.cap1, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        const int surface = MILFace(c.face).GetSurface().Copy().GetTag();
        QVPosition origin;
        QVUnitVector normal;
        ASSERT_EQ(MILFace(c.face).GetPlaneParams(origin, normal).GetStatus(), MIL_OK);
        const int sense = MDLFace(c.face).GetSense().GetValue();
        const int parts = CountParts();
        int result = 0;
        ExtendPlanarFaceSheet(surface, c.face, c.offset, featureBox, result);
        ASSERT_NE(result, 0);
        EXPECT_EQ(CountParts(), parts + 1); // the disc's sheet only
        EXPECT_EQ(CountBodyFaces(MILFace(result).GetBody().GetTag()), 1);
        EXPECT_EQ(MDLFace(result).GetSense().GetValue(), sense);
        QVPosition discOrigin;
        QVUnitVector discNormal;
        ASSERT_EQ(MILFace(result).GetPlaneParams(discOrigin, discNormal).GetStatus(), MIL_OK);
        EXPECT_NEAR(discNormal % normal, 1.0, 1e-9); // the same oriented normal
        const QVBox box = QVFace(result).GetBox();
        const QVPosition expected = QVFace(c.face).GetBox().mid() + c.offset * normal;
        EXPECT_LT(box.mid().distance(expected), 1e-6);
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(normal[i]) < 0.5) {
                EXPECT_NEAR(HalfExtent(box, i), radius, 1e-6);
            }
        }
        DeleteLiveEntity(surface);
    }

    // A surface that is no plane leaves the result as it was and makes nothing.
    const int twin = miltest::MakeConeTwin(1.0, 2.0, 3.0);
    const int parts = CountParts();
    int result = -1;
    ExtendPlanarFaceSheet(MILFace(twin).GetSurface().GetTag(), twin, 0.0, featureBox, result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(CountParts(), parts);
}

// The surface of revolution of a cylinder runs the feature box's diagonal to either side of its
// axis point at the cylinder's radius; a cone stops at its apex when the apex lies within that
// length, and otherwise widens and narrows by its slope at the two ends.
TEST(SheetExtension, ConicalFaceBecomesWholeSurfaceOfRevolution) {
    miltest::StartKernel();
    const miltest::Prism filleted = miltest::MakeFilletedBlock();
    const int fillet = filleted.sides[2];
    struct Case {
        const char* name;
        int face;
        QVBox featureBox;
        int axisIndex; // the axis runs along x, y or z
        double lowEnd; // the sheet's extent along the axis
        double highEnd;
        double lowRadius; // the radius at the two ends
        double highRadius;
    };
    const double d20 = std::sqrt(3.0) * 20.0; // diagonal of a 20-cube
    const double d1 = std::sqrt(3.0);         // of a unit cube
    QVPosition cylPoint;
    double cylRadius = 0.0;
    double cylAngle = 0.0;
    QVUnitVector cylAxis;
    ASSERT_EQ(MILFace(fillet).GetConeParams(cylPoint, cylRadius, cylAngle, cylAxis).GetStatus(), MIL_OK);
    const double yAxis = cylPoint.y();
    const QVBox cube20(QVPosition(0, 0, 0), QVPosition(20, 20, 20));
    const QVBox cube1(QVPosition(0, 0, 0), QVPosition(1, 1, 1));
    const Case cases[] = {
        {"cylinder", fillet, cube20, 1, yAxis - d20, yAxis + d20, 2.0, 2.0},
        // r / tan = 2 < d: the generator starts at the apex (0, 0, -2) with radius 0.
        {"cone apex inside", MakeConeFace(1.0, 0.5), cube20, 2, -2.0, d20, 0.0, 1.0 + 0.5 * d20},
        // r / tan = 10 > d: both ends at distance d, radius r -+ d tan.
        {"cone apex outside", MakeConeFace(5.0, 0.5), cube1, 2, -d1, d1, 5.0 - 0.5 * d1, 5.0 + 0.5 * d1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.face, 0);
        const int surface = MILFace(c.face).GetSurface().Copy().GetTag();
        QVPosition point;
        double radius = 0.0;
        double angle = 0.0;
        QVUnitVector axis;
        ASSERT_EQ(MILFace(c.face).GetConeParams(point, radius, angle, axis).GetStatus(), MIL_OK);
        const int parts = CountParts();
        int result = 0;
        ExtendConicalFaceSheet(surface, c.face, c.featureBox, result);
        ASSERT_NE(result, 0);
        EXPECT_EQ(CountParts(), parts + 1);
        EXPECT_EQ(CountBodyFaces(MILFace(result).GetBody().GetTag()), 1);
        QVPosition newPoint;
        double newRadius = 0.0;
        double newAngle = 0.0;
        QVUnitVector newAxis;
        ASSERT_EQ(MILFace(result).GetConeParams(newPoint, newRadius, newAngle, newAxis).GetStatus(), MIL_OK);
        EXPECT_NEAR(newAngle, angle, 1e-9);
        EXPECT_NEAR(std::fabs(newAxis % axis), 1.0, 1e-9);
        const QVBox box = QVFace(result).GetBox();
        const int k = c.axisIndex;
        EXPECT_NEAR(box.low()[k], c.lowEnd, 1e-6);
        EXPECT_NEAR(box.high()[k], c.highEnd, 1e-6);
        // A whole turn: the widest end sets the box across the axis.
        const double widest = std::max(c.lowRadius, c.highRadius);
        for (int i = 0; i < 3; ++i) {
            if (i != k) {
                EXPECT_NEAR(HalfExtent(box, i), widest, 1e-6);
            }
        }
        DeleteLiveEntity(surface);
    }

    // A B-surface copy of a cone is no cone to the builder: the result stays, nothing is made.
    const int twin = miltest::MakeConeTwin(1.0, 2.0, 3.0);
    const int parts = CountParts();
    int result = -1;
    ExtendConicalFaceSheet(MILFace(twin).GetSurface().GetTag(), twin, cube20, result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(CountParts(), parts);
}
