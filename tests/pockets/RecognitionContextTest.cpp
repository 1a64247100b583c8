// The pocket recognition context: its set-up and the blend-aware edge queries on sharp, filleted
// and chamfered pockets, convex fillets, sheets, slots and split faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "PartBuilder.h"
#include "PocketFixtures.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRecognitionContext.h"

namespace {

bool Contains(const std::vector<int>& tags, int tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// The coedges of the face's outer loop.
std::vector<QVCoEdge> OuterCoEdges(McPocketRecognitionContext& context, int face) {
    // The context sorts the coedges into outer and inner loops, and the inner ones are dropped
    // here. Edges around a hole in the face are therefore not in the result.
    QVTagList outer;
    QVTagList inner;
    context.CollectFaceLoopCoEdges(QVFace(face), outer, inner);
    std::vector<QVCoEdge> coedges;
    for (int i = 0; i < outer.num_entry(); ++i)
        coedges.emplace_back(outer[i]);
    return coedges;
}

// The coedge of the edge on the face.
QVCoEdge On(int edge, int face) {
    // An edge has a coedge on each face it borders, and the queries start from the face of the
    // coedge they get. The face therefore decides in which direction the edge is crossed.
    return QVCoEdge(miltest::FinOf(edge, face));
}

} // namespace

TEST(RecognitionContext, SetUpGivesFixedCodesAndFreshSettings) {
    // Mode 3 is shared by the whole process. It is 0 only while the context is set up and goes
    // back to 1 before the checks.
    SetQVGlobalMode(3, 0);
    McPocketRecognitionContext context;
    // The tolerance, the directions and the visited faces are all changed first, so that the
    // set-up call has something to undo: 0.5 returns to 0.1 and both lists become empty.
    context.settings.SetAngleTolerance(0.5);
    const double direction[3] = {0, 0, 1};
    context.settings.SetPreferredDirections(1, direction);
    context.visitedFaces.push(5);
    init_pocket_recognition_context(&context);
    SetQVGlobalMode(3, 1);
    EXPECT_EQ(context.codes.ConvexCodes[0], 0);
    EXPECT_EQ(context.codes.ConcaveCodes[0], 1);
    EXPECT_EQ(context.settings.GetAngleTolerance(), 0.1);
    EXPECT_EQ(context.settings.GetPreferredDirectionCount(), 0);
    EXPECT_EQ(context.visitedFaces.num_entry(), 0);
    // The set-up has just removed the directions, so one is stored again to give the free call
    // something to release.
    context.settings.SetPreferredDirections(1, direction);
    free_pocket_recognition_context(&context);
    EXPECT_EQ(context.settings.GetPreferredDirections(), nullptr);
    // A second free must do no harm, which works because the first one left a null pointer behind.
    free_pocket_recognition_context(&context);
}

TEST(RecognitionContext, FloorEdgesResolveConcaveThroughFilletsOrAtSharpEdges) {
    const pockettest::PocketPart filleted = pockettest::MakeFilletedPocket();
    McPocketRecognitionContext context;
    for (const QVCoEdge& e : OuterCoEdges(context, filleted.floor)) {
        QVCoEdge r;
        CflFeature* x = nullptr;
        int n = 0;
        // The query passes without the any-angle flag because it looks across the fillet. It
        // reports the fillet as the feature, whose first blend face is the direct neighbour of the
        // floor edge, and the coedge on the wall behind it.
        ASSERT_EQ(context.ResolveBlendedConcaveEdge(e, r, x, n, 0, 0), 1);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->GetType(), 1);
        EXPECT_EQ(x->GetData()->GetBlendFaces().FirstOrZero(), e.GetAdjacentFace().GetTag());
        EXPECT_TRUE(Contains(filleted.walls, r.GetFace().GetTag())); // beyond the fillet
    }
    // Without blend handling the same edges are smooth concave: they pass only at any angle.
    context.settings.SetRecognizeBlends(0);
    // A new context and a newly made part are used, so nothing the queries above may have left on
    // the first part can influence the result.
    McPocketRecognitionContext plainContext;
    plainContext.settings.SetRecognizeBlends(0);
    const pockettest::PocketPart unmarked = pockettest::MakeFilletedPocket();
    for (const QVCoEdge& e : OuterCoEdges(plainContext, unmarked.floor)) {
        QVCoEdge r;
        CflFeature* x = nullptr;
        int n = 0;
        // The floor meets the fillet smoothly, so the edge is refused at flag 0 and accepted at
        // flag 1. Either way the result is the direct partner on the fillet, and no feature is
        // reported.
        EXPECT_EQ(plainContext.ResolveBlendedConcaveEdge(e, r, x, n, 0, 0), 0);
        EXPECT_EQ(plainContext.ResolveBlendedConcaveEdge(e, r, x, n, 1, 0), 1);
        EXPECT_EQ(x, nullptr);
        EXPECT_EQ(r.GetTag(), GetPartnerCoEdge(e).GetTag());
    }

    const topotest::Part sharp = topotest::MakeBlindPocket();
    struct Case {
        double tolerance;
        int acceptAnyAngle;
        int result;
    };
    // The sharp edge passes at a tolerance of 0.1. At 2.0 its angle is no longer large enough, and
    // only the any-angle flag lets it through.
    for (const Case c : {Case{0.1, 0, 1}, Case{2.0, 0, 0}, Case{2.0, 1, 1}}) {
        McPocketRecognitionContext sharpContext;
        sharpContext.settings.SetAngleTolerance(c.tolerance);
        const QVCoEdge e = OuterCoEdges(sharpContext, sharp.faces[1])[0];
        QVCoEdge r;
        CflFeature* x = nullptr;
        int n = 0;
        EXPECT_EQ(sharpContext.ResolveBlendedConcaveEdge(e, r, x, n, c.acceptAnyAngle, 0), c.result)
            << c.tolerance;
        // The partner is filled in even when the query returns 0, so a caller has to go by the
        // return value and not by whether a coedge came back.
        EXPECT_EQ(r.GetTag(), GetPartnerCoEdge(e).GetTag());
        EXPECT_EQ(x, nullptr);
        QVCoEdge wall;
        // IsConcaveWallEdge takes no any-angle flag, so in the third case it still says 0 where
        // the query above said 1.
        EXPECT_EQ(sharpContext.IsConcaveWallEdge(e, wall), c.acceptAnyAngle == 1 ? 0 : c.result);
    }
}

TEST(RecognitionContext, ConvexFilletsAreCrossedOnlyWhenMetTangentially) {
    const miltest::Prism block = miltest::MakeFilletedBlock();
    McPocketRecognitionContext context;
    // The side before the fillet meets it tangentially: the query lands on the side after it.
    const QVCoEdge side = On(block.lateralEdges[2], block.sides[1]);
    QVCoEdge r;
    CflFeature* x = nullptr;
    int n = 0;
    EXPECT_EQ(context.ResolveBlendedEdge(side, r, x, n, 0), 1);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->GetGeom()->GetAngleType(), 2);
    // The query starts on sides[1] and ends on sides[3], passing over the fillet between them.
    EXPECT_EQ(r.GetFace().GetTag(), block.sides[3]);
    // The cap meets it at a sharp convex edge: the partner, no blend.
    const QVCoEdge cap = On(block.bottomEdges[2], block.cap0);
    EXPECT_EQ(context.ResolveBlendedEdge(cap, r, x, n, 0), 1);
    // The feature pointer still held the fillet from the query before, so this also shows that the
    // call resets it.
    EXPECT_EQ(x, nullptr);
    EXPECT_EQ(r.GetTag(), GetPartnerCoEdge(cap).GetTag());
    CflFeature* last = nullptr;
    EXPECT_EQ(context.AllFaceCoEdgesResolveConvex(QVFace(block.cap0), last, n), 1);
    // A null face, like the empty list on the next line, gives 0: having no edges does not count
    // as all edges being convex.
    EXPECT_EQ(context.AllFaceCoEdgesResolveConvex(QVFace(), last, n), 0);
    EXPECT_EQ(context.AnyCoEdgeResolvesConvex(QVTagList()), 0);
    QVTagList convex;
    context.CollectConvexFaceCoEdges(QVFace(block.cap0), convex);
    // Four sides and the one fillet border the cap, which makes five edges.
    EXPECT_EQ(convex.num_entry(), 5);
}

TEST(RecognitionContext, OpenEdgesAndForeignChamfersGiveThePartner) {
    const miltest::Prism sheet = miltest::MakeFlatFold();
    McPocketRecognitionContext context;
    const QVCoEdge open = On(sheet.bottomEdges[0], sheet.sides[0]);
    ASSERT_FALSE(open.IsNull());
    // Both outputs start with values that are not null, so the checks can tell a result written by
    // the call from one left alone. The made-up pointer is only compared and never followed.
    QVCoEdge r(open);
    CflFeature* x = reinterpret_cast<CflFeature*>(0x10);
    int n = 0;
    // An open edge has no face on its other side. The query still returns 1 but hands back a null
    // coedge, which callers have to test before using it.
    EXPECT_EQ(context.ResolveBlendedEdge(open, r, x, n, 0), 1);
    EXPECT_TRUE(r.IsNull());
    EXPECT_EQ(x, nullptr);

    // From one rim chamfer into the next one at a corner: the chamfer's supports are the top face
    // and a wall, not the first chamfer.
    const pockettest::PocketPart rim = pockettest::MakeChamferedRimPocket();
    ASSERT_EQ(rim.blends.size(), 4u);
    int checked = 0;
    for (const QVCoEdge& e : OuterCoEdges(context, rim.blends[0])) {
        // Only the two edges where this chamfer meets its neighbours at the corners matter here.
        if (!Contains(rim.blends, e.GetAdjacentFace().GetTag()))
            continue;
        QVTagList list;
        context.CollectCoEdgesAcrossBlend(e, list, x, n);
        EXPECT_EQ(x, nullptr);
        ASSERT_EQ(list.num_entry(), 1);
        EXPECT_EQ(list[0], GetPartnerCoEdge(e).GetTag());
        ++checked;
    }
    // The filter above could skip every edge and let the loop pass without a check, so the number
    // of corner edges is verified as well.
    EXPECT_EQ(checked, 2);
    // From the top face the chamfer is crossed onto the wall below it.
    for (const QVCoEdge& e : OuterCoEdges(context, rim.floor)) {
        QVCoEdge wall;
        // The result code is not looked at here; the next line checks the face that was reached,
        // which the walk back to the top needs.
        context.ResolveBlendedConcaveEdge(e, wall, x, n, 0, 0);
        ASSERT_TRUE(Contains(rim.walls, wall.GetFace().GetTag()));
        QVTagList beyond;
        // The wall's upper edge leads across the chamfer to the top face.
        for (const QVCoEdge& w : OuterCoEdges(context, wall.GetFace().GetTag())) {
            if (!Contains(rim.blends, w.GetAdjacentFace().GetTag()))
                continue;
            context.CollectCoEdgesAcrossBlend(w, beyond, x, n);
            ASSERT_NE(x, nullptr);
            // Type 2 is the chamfer, where the filleted pocket above gave type 1.
            EXPECT_EQ(x->GetType(), 2);
            ASSERT_EQ(beyond.num_entry(), 1);
            EXPECT_EQ(QVCoEdge(beyond[0]).GetFace().GetTag(), rim.top);
        }
    }
}

TEST(RecognitionContext, OppositeCoEdgesAcrossSlotsAndSplitFaces) {
    McPocketRecognitionContext context;
    const topotest::Part slot = topotest::MakeThroughSlot();
    const int floor = slot.faces[3];
    QVCoEdge longEdge;
    for (const QVCoEdge& e : OuterCoEdges(context, floor))
        if (e.GetAdjacentFace().GetTag() == slot.faces[4])
            longEdge = e;
    // Stops here if the floor has no edge towards that wall, since a null start would leave the
    // result untouched, as the case below shows.
    ASSERT_FALSE(longEdge.IsNull());
    QVCoEdge r;
    // From the floor edge at one slot wall the search crosses the floor and ends at the edge of
    // the opposite wall.
    context.FindOppositeCoEdgeAcrossBlends(longEdge, r, 0, 0, 0, 0);
    EXPECT_EQ(r.GetAdjacentFace().GetTag(), slot.faces[5]);
    // The output starts with a known coedge, so a null start can be seen to leave it as it was.
    QVCoEdge unchanged(longEdge);
    context.FindOppositeCoEdgeAcrossBlends(QVCoEdge(), unchanged, 1, 0, 0, 0);
    EXPECT_EQ(unchanged.GetTag(), longEdge.GetTag());

    // A side split into two coplanar faces: following goes on into the second face.
    const miltest::Prism split = miltest::MakeSplitBlock();
    const QVCoEdge start = On(split.lateralEdges[0], split.sides[0]);
    // With the third argument 0 the search ends at the opposite edge of the first face,
    // lateralEdges[1]. With 1 it passes over that smooth edge into sides[1] and ends at
    // lateralEdges[2].
    context.FindOppositeCoEdgeAcrossBlends(start, r, 0, 0, 0, 0);
    EXPECT_EQ(r.GetEdge().GetTag(), split.lateralEdges[1]);
    context.FindOppositeCoEdgeAcrossBlends(start, r, 1, 0, 0, 0);
    EXPECT_EQ(r.GetEdge().GetTag(), split.lateralEdges[2]);
    EXPECT_EQ(r.GetFace().GetTag(), split.sides[1]);
    // Following uses the visited list of the context, which is shared by its queries. It has to be
    // empty again afterwards, or the next search would start with faces already marked.
    EXPECT_EQ(context.visitedFaces.num_entry(), 0);
}

TEST(RecognitionContext, FollowingAroundARingSplitInHalvesEnds) {
    const int body = pockettest::MakeSplitWasher();
    ASSERT_NE(body, 0);
    McPocketRecognitionContext context;
    // A half ring of the top face: its straight edges meet the other half smoothly (code 4), each
    // opposite the other, so following goes from half to half and back.
    QVCoEdge seam;
    for (int f : miltest::FacesOf(body)) {
        // Only the flat faces can hold the half rings; the curved walls of the washer are skipped.
        if (GetFaceSurfaceKind(QVFace(f)) != 0)
            continue;
        for (const QVCoEdge& e : OuterCoEdges(context, f))
            if (GetEdgeCurveKind(e.GetEdge()) == 0 && context.GetCode(e) == 4)
                seam = e;
    }
    ASSERT_FALSE(seam.IsNull());
    QVCoEdge r;
    // Each half leads back to the other, so the search ends only if it notices a face it has been
    // on. Without that the test would not return.
    context.FindOppositeCoEdgeAcrossBlends(seam, r, 1, 0, 0, 0);
    EXPECT_FALSE(r.IsNull());
    EXPECT_EQ(GetEdgeCurveKind(r.GetEdge()), 0);
    EXPECT_EQ(context.visitedFaces.num_entry(), 0);
}

TEST(RecognitionContext, ABlendWithoutGeometryIsNotCrossed) {
    const topotest::Part part = topotest::MakeBlindPocket();
    McPocketRecognitionContext context;
    // A wall marked as a chamfer supported by the top face, but without geometry.
    auto* data = new CflFeatureData;
    // The record names the wall as the blend face and the top face as one support, which is what a
    // crossing from the top would look for. Only the geometry, passed as null below, is missing.
    data->GetBlendFaces().Add(part.faces[2]);
    data->GetSide1Faces().Add(part.faces[0]);
    ASSERT_EQ(AttachMcPocketCflFaceAttribute(part.faces[2], new CflFeature(2, 1, data, nullptr)), 1);
    QVTagList outer;
    QVTagList inner;
    // The pocket's rim is a hole in the top face, so its edges are in the inner loops and not in
    // the outer one.
    context.CollectFaceLoopCoEdges(QVFace(part.faces[0]), outer, inner);
    int checked = 0;
    for (int i = 0; i < inner.num_entry(); ++i) {
        const QVCoEdge e(inner[i]);
        if (e.GetAdjacentFace().GetTag() != part.faces[2])
            continue;
        QVCoEdge r;
        CflFeature* x = nullptr;
        int n = 0;
        EXPECT_EQ(context.ResolveBlendedEdge(e, r, x, n, 0), 1); // the sharp convex rim edge
        EXPECT_EQ(x, nullptr);
        EXPECT_EQ(r.GetTag(), GetPartnerCoEdge(e).GetTag());
        // Since the marked wall is not crossed, what remains is the sharp convex rim edge, and the
        // concave query refuses it.
        EXPECT_EQ(context.ResolveBlendedConcaveEdge(e, r, x, n, 0, 0), 0);
        ++checked;
    }
    // The wall shares exactly one rim edge with the top face. A count of 0 would mean that the
    // loop checked nothing.
    EXPECT_EQ(checked, 1);
}

TEST(RecognitionContext, FilletsOfANurbsPocketAreCrossedToo) {
    const pockettest::PocketPart nurbs = pockettest::MakeFilletedPocket(true);
    // A floor tag of 0 means the part was not made as expected, and the loop below would have no
    // face to start from.
    ASSERT_NE(nurbs.floor, 0);
    McPocketRecognitionContext context;
    int crossed = 0;
    for (const QVCoEdge& e : OuterCoEdges(context, nurbs.floor)) {
        QVCoEdge r;
        CflFeature* x = nullptr;
        int n = 0;
        // An edge counts only if it resolves as concave, reports a fillet and lands on a wall.
        // Reaching just the partner on the fillet is not enough, and all four floor edges have to
        // qualify.
        if (context.ResolveBlendedConcaveEdge(e, r, x, n, 0, 0) == 1 && x &&
            Contains(nurbs.walls, r.GetFace().GetTag()))
            ++crossed;
    }
    EXPECT_EQ(crossed, 4);
}
