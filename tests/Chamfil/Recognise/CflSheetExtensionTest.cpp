// Edge collections and the sheet-edge decisions of the generic feature-solid construction, on
// sheets made from the faces of a block and on a folded two-face sheet.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Chamfil/Recognise/CflSheetExtension.h"
#include "MIL/para/MDL/MILBody.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MilFixtures.h"
#include "geometry/QVTolerance.h"

namespace {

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
