// Steps of the floor-sheet builders: sheet edges mapped to the faces at a distance, a sheet moved
// to the pocket's depth, faces on the first face's surface dropped, and the floor of a slot with a
// leaning wall, on parts made with OCCT (each also with every face a B-surface).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "BlindFixtures.h"
#include "PocketTestSupport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/pipeline/McPocketPipeline.h"

using blindtest::Part;
using blindtest::PlanarFace;
using pockettest::Ints;
using pockettest::Items;

namespace {

class FloorSheetSteps : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

// The faces the map sends the sheet's edges to, in edge order.
std::vector<int> Targets(const AQVOrderedMap<int, int>& map, int sheet) {
    QVTagList edges;
    QVBody(sheet).GetAllEdges(edges);
    std::vector<int> out;
    for (int i = 0; i < edges.GetCount(); ++i) {
        int face = -1;
        out.push_back(map.Lookup(edges[i], face) ? face : -1);
    }
    return out;
}

} // namespace

// A sheet copy of the pocket floor: at distance 0 its four edges go to the floor; moved up by the
// pocket depth of 2 they lie 2 from the floor, so only distance 2 maps them to it and any other
// distance maps them to no face.
TEST_P(FloorSheetSteps, SheetEdgesMappedToTheFacesAtADistance) {
    const Part part = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    ASSERT_NE(floor, 0);
    const int sheet = CreateFaceSheetBody(QVFace(floor)).GetTag();
    ASSERT_NE(sheet, 0);

    AQVOrderedMap<int, int> map;
    CMfgMcPocketMapper::MapSheetEdgesToFacesAtDistance(sheet, Ints({floor}), 0.0, map);
    EXPECT_EQ(Targets(map, sheet), std::vector<int>(4, floor));

    CMfgMcPocketInfo record;
    record.m_maxDepth = 2.0;
    CMfgMcPocketMapper::TranslateBodyByDepth(&record, QVVector(0, 0, 1), sheet);
    EXPECT_NEAR(GetFaceInteriorPoint(QVBody(sheet).GetFirstFace()).z(), 7.0, 1e-9);
    struct Case {
        const char* name;
        double distance;
        int target;
    };
    for (const Case& c : {Case{"at the depth", 2.0, floor}, Case{"at the old level", 0.0, 0},
                          Case{"just off the depth", 2.0 + 1e-6, 0}}) {
        AQVOrderedMap<int, int> moved;
        CMfgMcPocketMapper::MapSheetEdgesToFacesAtDistance(sheet, Ints({floor}), c.distance, moved);
        EXPECT_EQ(Targets(moved, sheet), std::vector<int>(4, c.target)) << c.name;
    }
    AQVOrderedMap<int, int> none;
    CMfgMcPocketMapper::MapSheetEdgesToFacesAtDistance(sheet, Ints({}), 2.0, none);
    CMfgMcPocketMapper::MapSheetEdgesToFacesAtDistance(0, Ints({floor}), 2.0, none);
    EXPECT_EQ(none.GetCount(), 0);
    QVBody(sheet).DeleteBody();
}

// Two round pockets of the same radius about the same axis have their walls on one cylinder: the
// second leaves the list after the first; planar faces and a cylinder about another axis stay.
TEST_P(FloorSheetSteps, FacesOnTheFirstFacesSurfaceTable) {
    const Part a = blindtest::MakePart(blindtest::Shape::Round, GetParam());
    const Part b = blindtest::MakePart(blindtest::Shape::Round, GetParam());
    const Part corners = blindtest::MakePart(blindtest::Shape::CornerRadii, GetParam());
    const std::vector<int> ca = blindtest::CurvedFaces(a);
    const std::vector<int> cb = blindtest::CurvedFaces(b);
    const std::vector<int> cc = blindtest::CurvedFaces(corners);
    const int floor = PlanarFace(a, blindtest::kUp, QVPosition(10, 10, 5));
    ASSERT_EQ(ca.size(), 1u);
    ASSERT_EQ(cb.size(), 1u);
    ASSERT_FALSE(cc.empty());
    ASSERT_NE(floor, 0);
    struct Case {
        const char* name;
        std::vector<int> faces;
        bool ring;
        int result;
        std::vector<int> after;
    };
    const Case cases[] = {
        {"same cylinder dropped", {ca[0], floor, cb[0], cc[0]}, false, 1, {ca[0], floor, cc[0]}},
        {"nothing on it", {ca[0], floor, cc[0]}, false, 0, {ca[0], floor, cc[0]}},
        {"planar first face", {floor, ca[0], cb[0]}, false, 0, {floor, ca[0], cb[0]}},
        {"record with an edge ring", {ca[0], cb[0]}, true, 0, {ca[0], cb[0]}},
        {"one face", {ca[0]}, false, 0, {ca[0]}},
    };
    for (const Case& c : cases) {
        CMfgMcPocketInfo record;
        if (c.ring)
            record.m_eighthIds = Ints({1});
        AQVList<int> faces = Ints(c.faces);
        EXPECT_EQ(CMfgMcPocketMapper::DropFacesOnSurfaceOfFirst(&record, faces), c.result) << c.name;
        EXPECT_EQ(Items(faces), c.after) << c.name;
    }
}

// The slot with the upright wall x = 5 and the wall leaning out from x = 15: only the leaning wall
// meets the floor at a concave edge with its normal along the floor's. Unless that wall meets the
// floor at the pocket's depth from the bottom reference point, the floor's body and normal are
// found.
TEST_P(FloorSheetSteps, FloorOfASlotWithALeaningWallTable) {
    const Part part = blindtest::MakeLeaningSideSlot(GetParam());
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 2));
    const int upright = PlanarFace(part, QVVector(1, 0, 0), QVPosition(5, 10, 6));
    const int top = PlanarFace(part, blindtest::kUp, QVPosition(2, 10, 10));
    int leaning = 0;
    for (int f : part.faces) {
        const QVUnitVector n = QVFace(f).GetPlaneNormal();
        if (n.len() > 0.5 && n.x() < -0.5 && n.z() > 0.05)
            leaning = f;
    }
    ASSERT_TRUE(floor && upright && top && leaning);

    AQVList<int> walls;
    EXPECT_EQ(CMfgMcPocketMapper::CollectConcaveWallsAlongFloorNormal(Ints({floor}), Ints({upright, leaning, top}),
                                                                      walls),
              1);
    EXPECT_EQ(Items(walls), std::vector<int>({leaning}));
    walls.RemoveAll();
    EXPECT_EQ(CMfgMcPocketMapper::CollectConcaveWallsAlongFloorNormal(Ints({floor}), Ints({upright}), walls), 0);

    struct Case {
        const char* name;
        std::vector<int> floors;
        std::vector<int> walls;
        double depth;
        int result;
    };
    const Case cases[] = {
        {"floor above the depth", {floor}, {upright, leaning}, 0.0, 1},
        {"wall meets the floor at the depth", {floor}, {upright, leaning}, 2.0, 0},
        {"no leaning wall", {floor}, {upright}, 0.0, 0},
        {"no floor", {}, {upright, leaning}, 0.0, 0},
    };
    for (const Case& c : cases) {
        CMfgMcPocketInfo record;
        record.m_cefFaces = Ints(c.floors);
        record.m_maxDepth = c.depth;
        AQVList<int> found;
        int body = 0;
        QVVector normal(0, 0, 0);
        EXPECT_EQ(CMfgMcPocketMapper::FindFloorBodyAndNormal(&record, Ints(c.walls), found, body, normal), c.result)
            << c.name;
        if (c.result == 1) {
            EXPECT_EQ(body, part.body) << c.name;
            EXPECT_LT((normal - QVVector(0, 0, 1)).len(), 1e-9) << c.name;
        } else {
            EXPECT_EQ(body, 0) << c.name;
        }
    }
}

// The region of the floor and the walls is bounded by the rim at the top (four edges at z = 10);
// the floor alone by its own four edges at z = 5.
TEST_P(FloorSheetSteps, OuterEdgesOfAFaceRegionTable) {
    const Part part = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const std::vector<int> w = blindtest::PocketWalls(part);
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    ASSERT_TRUE(floor && w[0] && w[1] && w[2] && w[3]);
    struct Case {
        const char* name;
        std::vector<int> faces;
        int result;
        int edges;
        double z;
    };
    const Case cases[] = {
        {"floor and walls", {floor, w[0], w[1], w[2], w[3]}, 1, 4, 10.0},
        {"floor", {floor}, 1, 4, 5.0},
        {"no faces", {}, 0, 0, 0.0},
    };
    for (const Case& c : cases) {
        AQVList<int> edges;
        EXPECT_EQ(CMfgMcPocketMapper::CollectRegionOuterEdges(Ints(c.faces), edges), c.result) << c.name;
        ASSERT_EQ(edges.GetCount(), c.edges) << c.name;
        for (int i = 0; i < edges.GetCount(); ++i)
            EXPECT_NEAR(QVEdge(edges[i]).GetMidPos().z(), c.z, 1e-9) << c.name;
    }
}

// The top profile as the bottom sheet moved along the axis to the level of the top reference
// point (off the axis line: only the level counts), keeping the bottom map; not for another sub
// type, a drafted record or without a bottom sheet.
TEST_P(FloorSheetSteps, TopProfileFromTheBottomProfileTable) {
    const Part part = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    ASSERT_NE(floor, 0);
    const int bottom = CreateFaceSheetBody(QVFace(floor)).GetTag();
    ASSERT_NE(bottom, 0);
    AQVOrderedMap<int, int> bottomMap;
    CMfgMcPocketMapper::MapSheetEdgesToFacesAtDistance(bottom, Ints({floor}), 0.0, bottomMap);
    ASSERT_EQ(bottomMap.GetCount(), 4);

    struct Case {
        const char* name;
        int sheet;
        int subType;
        double draft;
        int result;
    };
    const Case cases[] = {
        {"plain", bottom, 0, 0.0, 1},
        {"other sub type", bottom, 2, 0.0, 0},
        {"drafted", bottom, 0, 0.1, 0},
        {"no bottom sheet", 0, 0, 0.0, 0},
    };
    for (const Case& c : cases) {
        CMfgMcPocketInfo record;
        record.m_bottomBody = c.sheet;
        record.m_bottomEdgeFaceMap = bottomMap;
        record.m_subType = c.subType;
        record.m_draftAngle = c.draft;
        record.m_axis[2] = 1.0;
        record.m_bottomCentroid = QVPosition(10, 10, 5);
        record.m_topCentroid = QVPosition(13, 8, 10);
        int top = 0;
        AQVOrderedMap<int, int> topMap;
        EXPECT_EQ(record.MakeTopProfileFromBottom(top, topMap), c.result) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(top, 0) << c.name;
            continue;
        }
        ASSERT_NE(top, 0) << c.name;
        EXPECT_NE(top, bottom) << c.name;
        const QVPosition inside = GetFaceInteriorPoint(QVBody(top).GetFirstFace());
        EXPECT_NEAR(inside.z(), 10.0, 1e-9) << c.name;
        EXPECT_GT(inside.x(), 5.0) << c.name;
        EXPECT_LT(inside.x(), 15.0) << c.name;
        EXPECT_EQ(Targets(topMap, top), std::vector<int>(4, floor)) << c.name;
        EXPECT_NEAR(GetFaceInteriorPoint(QVBody(bottom).GetFirstFace()).z(), 5.0, 1e-9) << c.name;
        QVBody(top).DeleteBody();
    }
    QVBody(bottom).DeleteBody();
}

// The pocket whose walls and corners meet the floor through fillets: the wall ring's boundary loop
// along the fillets (at z = 6.5) bounds a sheet that moves down into the plane of the bottom
// reference point (z = 5), each of its edges mapped to the wall or corner 1.5 above it. Not for a
// record with SSFs or VSFs, without draft, with the pocket flag set, or when the walls do not form
// a ring with two boundary loops.
TEST_P(FloorSheetSteps, BottomSheetFromTheFilletBoundaryTable) {
    const Part part = blindtest::MakePart(blindtest::Shape::FloorFillets, GetParam());
    std::vector<int> w = blindtest::PocketWalls(part);
    std::vector<int> fillets;
    for (int f : blindtest::CurvedFaces(part)) {
        // The corner rounds run up to the top; the floor fillets stay below the walls.
        if (QVFace(f).GetBox().high().z() > 9.0)
            w.push_back(f);
        else
            fillets.push_back(f);
    }
    ASSERT_EQ(w.size(), 8u);
    ASSERT_TRUE(w[0] && w[1] && w[2] && w[3]);
    ASSERT_FALSE(fillets.empty());
    struct Case {
        const char* name;
        std::vector<int> walls;
        int draftType;
        int flag;
        bool sides;
        bool virtualSides;
        int result;
    };
    const Case cases[] = {
        {"wall ring", w, 2, 0, false, false, 1},
        {"no draft", w, 0, 0, false, false, 0},
        {"pocket flag", w, 2, 1, false, false, 0},
        {"with SSFs", w, 2, 0, true, false, 0},
        {"with VSFs", w, 2, 0, false, true, 0},
        {"one wall", {w[0]}, 2, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        CMfgMcPocketInfo record;
        record.m_ninthFaces = Ints(c.walls);
        record.m_bffFaces = Ints(fillets);
        record.m_draftType = c.draftType;
        record.m_pocketIntB = c.flag;
        if (c.sides)
            record.m_ssfFaces = Ints({w[0]});
        if (c.virtualSides)
            record.m_vsfFaces = Ints({w[0]});
        record.m_axis[2] = -1.0;
        record.m_bottomCentroid = QVPosition(10, 10, 5);
        int body = 0;
        AQVOrderedMap<int, int> map;
        EXPECT_EQ(record.MakeBottomSheetFromFilletBoundary(body, map), c.result) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(body, 0) << c.name;
            continue;
        }
        ASSERT_NE(body, 0) << c.name;
        const QVPosition inside = GetFaceInteriorPoint(QVBody(body).GetFirstFace());
        EXPECT_NEAR(inside.z(), 5.0, 1e-9) << c.name;
        std::vector<int> targets = Targets(map, body);
        std::sort(targets.begin(), targets.end());
        std::vector<int> walls = w;
        std::sort(walls.begin(), walls.end());
        EXPECT_EQ(targets, walls) << c.name;
        QVBody(body).DeleteBody();
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, FloorSheetSteps, ::testing::Bool());
