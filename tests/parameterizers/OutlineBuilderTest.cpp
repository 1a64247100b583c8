// The outline builder of milling features on OCCT-made pockets and their B-surface copies: the ring
// of outline faces it collects, the sheets, edge-to-face maps and shapes it leaves on a feature, and
// what it leaves when the faces form no ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "OcctPocketParts.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgShape.h"
#include "parameterizers/CMfgOutlineBuilder.h"

namespace {

AQVList<int> OutlineList(const std::vector<int>& faces) {
    AQVList<int> out;
    for (int f : faces) out.Append(f);
    return out;
}

// A blind pocket down (0, 0, -1) whose outline faces are its planar walls and its corner rounds.
void FillBlindPocket(CMfgMillingFeature& f, const paramtest::OcctPocket& part) {
    const double d[3] = {0, 0, -1};
    f.SetAxis(d);
    f.SetEndType(1);
    f.SetMaxDepth(8.0);
    f.SetCSFs(OutlineList(part.walls));
    f.SetSFFs(OutlineList(part.corners));
    f.SetCEFs(OutlineList(part.floors));
    f.SetSEFs(OutlineList({part.top}));
    f.SetFaceIds5(OutlineList(part.floors));
    f.SetFaceIds6(OutlineList({part.top}));
}

// The sheet lies in the plane z = height, has one edge per ring face, and its map sends every edge
// to a distinct ring face whose surface holds the edge's middle.
void ExpectOutlineAt(int sheet, const AQVOrderedMap<int, int>& map, const AQVList<int>& ring, double height) {
    ASSERT_NE(sheet, 0);
    const QVBox box = QVBody(sheet).GetBox();
    EXPECT_NEAR(box.low().z(), height, 1e-6);
    EXPECT_NEAR(box.high().z(), height, 1e-6);
    QVTagList edges;
    QVBody(sheet).GetAllEdges(edges);
    ASSERT_EQ(edges.num_entry(), ring.GetCount());
    ASSERT_EQ(map.GetCount(), ring.GetCount());
    AQVList<int> seen;
    for (int i = 0; i < edges.num_entry(); ++i) {
        int face = 0;
        ASSERT_TRUE(map.Lookup(edges[i], face)) << "edge " << i;
        ASSERT_TRUE(ring.Find(face)) << "edge " << i;
        seen.AddUnique(face);
        // The face spans the pocket's depth; its distance to the edge's middle is taken at the
        // nearest height the face reaches.
        const QVPosition m = QVEdge(edges[i]).GetMidPos();
        const QVBox fb = QVFace(face).GetBox();
        const QVPosition on(m.x(), m.y(), std::min(std::max(m.z(), fb.low().z()), fb.high().z()));
        EXPECT_LT(QVFace(face).GetDistanceTo(on), 1e-4) << "edge " << i;
    }
    EXPECT_EQ(seen.GetCount(), ring.GetCount());
}

// The pocket's 20 x 14 outline with corners of radius 3.
void ExpectOutlineRectangle(const CMfgShape* shape) {
    const auto* rectangle = dynamic_cast<const CMfgRectangleShape*>(shape);
    ASSERT_NE(rectangle, nullptr);
    EXPECT_NEAR(std::max(rectangle->GetLength(), rectangle->GetWidth()), 20.0, 1e-4);
    EXPECT_NEAR(std::min(rectangle->GetLength(), rectangle->GetWidth()), 14.0, 1e-4);
    EXPECT_NEAR(rectangle->GetMinCornerRadius(), 3.0, 1e-4);
}

class OutlineBuilder : public ::testing::TestWithParam<bool> {};

}  // namespace

// The walls and corner rounds of the sharp-floored pocket chain face to face; both ends are cut:
// the floor z = 12 and the opening z = 20, each a rounded 20 x 14 rectangle. With a draft type but a
// zero draft angle the top sheet is the bottom one moved up by the depth, and its edges take the
// faces of the bottom edges straight below them.
TEST_P(OutlineBuilder, ARingOfWallsAndCornerRoundsGetsBothEnds) {
    const paramtest::OcctPocket part = paramtest::MakeRoundedCornerPocket(GetParam());
    ASSERT_NE(part.body, 0);
    ASSERT_EQ(part.walls.size(), 4u);
    ASSERT_EQ(part.corners.size(), 4u);
    ASSERT_EQ(part.floors.size(), 1u);
    ASSERT_TRUE(part.floorBlends.empty());
    AQVList<int> ring = OutlineList(part.walls);
    ring.AddAll(OutlineList(part.corners));
    for (bool zeroDraft : {false, true}) {
        SCOPED_TRACE(zeroDraft ? "zero draft" : "no draft");
        CMfgPocketFeature feature;
        FillBlindPocket(feature, part);
        feature.SetDraftType(zeroDraft ? 1 : 0);
        feature.SetDraftAngle(0.0);
        CMfgOutlineBuilder builder;
        ASSERT_EQ(builder.BuildOutlines(&feature), 1);
        AQVOrderedMap<int, int> bottom, top;
        feature.GetBottomProfile(bottom);
        feature.GetTopProfile(top);
        ExpectOutlineAt(feature.GetBottomProfileSheet(), bottom, ring, 12.0);
        ExpectOutlineAt(feature.GetTopProfileSheet(), top, ring, 20.0);
        ExpectOutlineRectangle(feature.GetBottomShape());
        ExpectOutlineRectangle(feature.GetTopShape());
        if (!zeroDraft) continue;
        QVTagList topEdges, bottomEdges;
        QVBody(feature.GetTopProfileSheet()).GetAllEdges(topEdges);
        QVBody(feature.GetBottomProfileSheet()).GetAllEdges(bottomEdges);
        for (int i = 0; i < topEdges.num_entry(); ++i) {
            const QVPosition m = QVEdge(topEdges[i]).GetMidPos();
            int below = 0;
            for (int k = 0; k < bottomEdges.num_entry() && !below; ++k)
                if (std::fabs(m.distance(QVEdge(bottomEdges[k]).GetMidPos()) - 8.0) < 1e-6) below = bottomEdges[k];
            ASSERT_NE(below, 0) << "top edge " << i;
            int a = 0, b = 0;
            top.Lookup(topEdges[i], a);
            bottom.Lookup(below, b);
            EXPECT_EQ(a, b) << "top edge " << i;
        }
    }
}

// The ring is collected by category, each face once, and a fillet joins it only when it has
// support: its faces come after the side faces, and it is found under its first face.
TEST_P(OutlineBuilder, OnlySupportedFilletsJoinTheRing) {
    const paramtest::OcctPocket part = paramtest::MakeFilletedPocket(GetParam());
    ASSERT_NE(part.body, 0);
    ASSERT_GE(part.floorBlends.size(), 2u);
    const int bottomBlend = part.floorBlends[0], topBlend = part.floorBlends[1];
    struct Case {
        const char* name;
        int bottomSupport, topSupport;
    };
    for (const Case& c : {Case{"both supported", 1, 1}, Case{"bottom without support", 0, 1},
                          Case{"neither supported", 0, 0}}) {
        SCOPED_TRACE(c.name);
        CMfgFilletFeature bottomFillet, topFillet;
        AQVList<int> bf = OutlineList({bottomBlend}), tf = OutlineList({topBlend}), side = OutlineList(part.floors);
        bottomFillet.SetBlendFaces(bf);
        bottomFillet.SetSideTwoFaces(side);
        bottomFillet.SetSupportFlag(c.bottomSupport);
        topFillet.SetBlendFaces(tf);
        topFillet.SetSideTwoFaces(side);
        topFillet.SetSupportFlag(c.topSupport);
        CMfgPocketFeature feature;
        FillBlindPocket(feature, part);
        // A wall listed twice, as CSF and as SSF, stays where it came first.
        feature.SetSSFs(OutlineList({part.walls[0]}));
        CMfgPtrList bottoms, tops;
        bottoms.AddTail(&bottomFillet);
        tops.AddTail(&topFillet);
        feature.SetBottomFilletFeatures(bottoms);
        feature.SetTopFilletFeatures(tops);
        CMfgOutlineBuilder builder;
        AQVList<int> faces;
        ASSERT_EQ(builder.CollectOutlineFaces(&feature, faces), 1);
        AQVList<int> expected = OutlineList(part.walls);
        expected.AddAll(OutlineList(part.corners));
        if (c.bottomSupport) expected.Append(bottomBlend);
        if (c.topSupport) expected.Append(topBlend);
        ASSERT_EQ(faces.GetCount(), expected.GetCount());
        for (int i = 0; i < faces.GetCount(); ++i) EXPECT_EQ(faces[i], expected[i]) << "face " << i;
        EXPECT_EQ(builder.FindFillet(QVFace(bottomBlend)), c.bottomSupport ? &bottomFillet : nullptr);
        EXPECT_EQ(builder.FindFillet(QVFace(topBlend)), c.topSupport ? &topFillet : nullptr);
        feature.SetBottomFilletFeatures(CMfgPtrList());
        feature.SetTopFilletFeatures(CMfgPtrList());
    }
    AQVList<int> none;
    EXPECT_EQ(CMfgOutlineBuilder().CollectOutlineFaces(nullptr, none), 0);
    EXPECT_EQ(none.GetCount(), 0);
}

// Faces that form no ring (two opposite walls, which touch nowhere) give 0, and the feature keeps no sheet, map or shape; so do a null feature and a feature
// that is no milling feature.
TEST_P(OutlineBuilder, FacesThatFormNoRingLeaveTheFeatureAsItWas) {
    const paramtest::OcctPocket part = paramtest::MakeFilletedPocket(GetParam());
    ASSERT_NE(part.body, 0);
    int west = 0, east = 0;
    for (int w : part.walls) {
        const QVBox box = QVFace(w).GetBox();
        if (std::fabs(box.low().x() - 10.0) < 1e-3 && std::fabs(box.high().x() - 10.0) < 1e-3) west = w;
        if (std::fabs(box.low().x() - 30.0) < 1e-3 && std::fabs(box.high().x() - 30.0) < 1e-3) east = w;
    }
    ASSERT_NE(west, 0);
    ASSERT_NE(east, 0);
    CMfgPocketFeature feature;
    FillBlindPocket(feature, part);
    feature.SetCSFs(OutlineList({west, east}));
    feature.SetSFFs(AQVList<int>());
    CMfgOutlineBuilder builder;
    EXPECT_EQ(builder.BuildOutlines(&feature), 0);
    EXPECT_EQ(feature.GetBottomProfileSheet(), 0);
    EXPECT_EQ(feature.GetTopProfileSheet(), 0);
    EXPECT_EQ(feature.GetBottomShape(), nullptr);
    EXPECT_EQ(feature.GetTopShape(), nullptr);
    AQVOrderedMap<int, int> bottom, top;
    feature.GetBottomProfile(bottom);
    feature.GetTopProfile(top);
    EXPECT_EQ(bottom.GetCount(), 0);
    EXPECT_EQ(top.GetCount(), 0);
    EXPECT_EQ(builder.BuildOutlines(nullptr), 0);
    CMfgFilletFeature notMilling;
    EXPECT_EQ(builder.BuildOutlines(&notMilling), 0);
}

// A pocket side that rounds into the floor: the fillet joins the ring of the three walls in place
// of the side's wall, and being supported with the floor as its second side it is cut as the
// surface swept up from its edge with the floor, not as its own cylinder (which the top plane
// z = 20 does not reach). Both ends then outline the floor, the square [10, 24] x [8, 22], its edge
// x = 24 mapped to the fillet. A fillet without support leaves three walls that form no ring.
TEST_P(OutlineBuilder, AFilletInTheRingIsCutAsTheSurfaceSweptFromItsEdge) {
    const paramtest::OcctPocket part = paramtest::MakeFilletSidedPocket(GetParam());
    ASSERT_NE(part.body, 0);
    ASSERT_EQ(part.floors.size(), 1u);
    ASSERT_EQ(part.floorBlends.size(), 1u);
    const int fillet = part.floorBlends[0];
    int west = 0, south = 0, north = 0;
    for (int w : part.walls) {
        const QVBox box = QVFace(w).GetBox();
        if (std::fabs(box.high().x() - 10.0) < 1e-3) west = w;
        if (std::fabs(box.high().y() - 8.0) < 1e-3) south = w;
        if (std::fabs(box.low().y() - 22.0) < 1e-3) north = w;
    }
    ASSERT_TRUE(west && south && north);
    for (int support : {1, 0}) {
        SCOPED_TRACE(support ? "supported fillet" : "fillet without support");
        CMfgFilletFeature blend;
        AQVList<int> faces = OutlineList({fillet}), side = OutlineList(part.floors);
        blend.SetBlendFaces(faces);
        blend.SetSideTwoFaces(side);
        blend.SetSupportFlag(support);
        CMfgPocketFeature feature;
        FillBlindPocket(feature, part);
        feature.SetDraftType(0);
        feature.SetCSFs(OutlineList({west, south, north}));
        feature.SetSFFs(AQVList<int>());
        CMfgPtrList blends;
        blends.AddTail(&blend);
        feature.SetBottomFilletFeatures(blends);
        CMfgOutlineBuilder builder;
        EXPECT_EQ(builder.BuildOutlines(&feature), support);
        feature.SetBottomFilletFeatures(CMfgPtrList());
        if (!support) {
            EXPECT_EQ(feature.GetBottomProfileSheet(), 0);
            EXPECT_EQ(feature.GetTopProfileSheet(), 0);
            continue;
        }
        struct End {
            int sheet;
            double height;
            AQVOrderedMap<int, int> map;
        };
        End ends[2] = {{feature.GetBottomProfileSheet(), 12.0, {}}, {feature.GetTopProfileSheet(), 20.0, {}}};
        feature.GetBottomProfile(ends[0].map);
        feature.GetTopProfile(ends[1].map);
        for (const End& e : ends) {
            SCOPED_TRACE(e.height);
            ASSERT_NE(e.sheet, 0);
            const QVBox box = QVBody(e.sheet).GetBox();
            EXPECT_NEAR(box.low().z(), e.height, 1e-6);
            EXPECT_NEAR(box.high().z(), e.height, 1e-6);
            EXPECT_NEAR(box.low().x(), 10.0, 1e-4);
            EXPECT_NEAR(box.high().x(), 24.0, 1e-4);
            EXPECT_NEAR(box.low().y(), 8.0, 1e-4);
            EXPECT_NEAR(box.high().y(), 22.0, 1e-4);
            QVTagList edges;
            QVBody(e.sheet).GetAllEdges(edges);
            ASSERT_EQ(edges.num_entry(), 4);
            ASSERT_EQ(e.map.GetCount(), 4);
            for (int i = 0; i < edges.num_entry(); ++i) {
                const QVPosition m = QVEdge(edges[i]).GetMidPos();
                const int expected = std::fabs(m.x() - 10.0) < 1e-4  ? west
                                     : std::fabs(m.y() - 8.0) < 1e-4 ? south
                                     : std::fabs(m.y() - 22.0) < 1e-4 ? north
                                     : std::fabs(m.x() - 24.0) < 1e-4 ? fillet
                                                                         : 0;
                int face = 0;
                e.map.Lookup(edges[i], face);
                EXPECT_NE(expected, 0) << "edge " << i;
                EXPECT_EQ(face, expected) << "edge " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, OutlineBuilder, ::testing::Bool());
