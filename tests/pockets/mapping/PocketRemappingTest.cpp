// The re-mapping pass on records assembled from faces of pocket parts: the end classification, the
// order of a through record's end faces along its axis, the walls that must run along the axis,
// the side and end blends a through record drops, and a blind record made into a feature whose
// extra faces are side blend faces.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <vector>

#include "BlindFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "PocketFixtures.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVBox.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace remaptest {
namespace {

using blindtest::PlanarFace;
using pockettest::Ints;
using pockettest::Items;

constexpr double kPi = 3.14159265358979;

class PocketRemapping : public ::testing::Test {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

// The slot [5, 15] x [5, 20] through the block's height with its two vertical corners rounded:
// its walls, the block's top and bottom and the two corner cylinders (axis z).
struct RoundedSlot {
    blindtest::Part part;
    int left = 0, end = 0, right = 0, top = 0, bottom = 0;
    std::vector<int> corners;
};

RoundedSlot MakeSlot(bool nurbs) {
    RoundedSlot s;
    s.part = blindtest::MakeRoundedSlot(nurbs);
    s.left = PlanarFace(s.part, QVVector(1, 0, 0), QVPosition(5, 12, 5));
    s.end = PlanarFace(s.part, QVVector(0, 1, 0), QVPosition(10, 5, 5));
    s.right = PlanarFace(s.part, QVVector(-1, 0, 0), QVPosition(15, 12, 5));
    s.top = PlanarFace(s.part, QVVector(0, 0, 1), QVPosition(2, 2, 10));
    s.bottom = PlanarFace(s.part, QVVector(0, 0, -1), QVPosition(2, 2, 0));
    s.corners = blindtest::CurvedFaces(s.part);
    return s;
}

CflFeature* MakeBlend(int face, double radius) {
    auto* data = new CflFeatureData;
    data->GetBlendFaces().Append(face);
    return new CflFeature(1, 1, data, new CflConstEdgeFillet(radius, 0));
}

TEST_F(PocketRemapping, EndsAreBlindOnAPlanarFloorAndThroughOnTwoEndFaces) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const RoundedSlot s = MakeSlot(nurbs);
        ASSERT_NE(s.part.body, 0);
        ASSERT_EQ(s.corners.size(), 2u);
        struct Row {
            const char* what;
            std::vector<int> cefs, sefs;
            int result, endType;
            std::vector<int> fifth, sixth;
        };
        const std::vector<Row> rows = {
            // A curved floor is refused before the end type is touched.
            {"curved floor", {s.corners[0]}, {s.top}, 0, 7, {}, {}},
            {"planar floor", {s.left}, {s.top, s.bottom}, 1, 1, {s.left}, {s.top, s.bottom}},
            // Without a floor the record is through before its end faces are counted.
            {"one end face", {}, {s.top}, 0, 3, {}, {}},
            {"two end faces", {}, {s.top, s.bottom, s.end}, 1, 3, {s.bottom}, {s.top}},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            CMfgMcPocketInfo record;
            record.m_endType = 7;
            record.m_cefFaces = Ints(row.cefs);
            record.m_sefFaces = Ints(row.sefs);
            AQVList<int> cefs = record.m_cefFaces, sefs = record.m_sefFaces;
            CMfgMcPocketMapper mapper;
            EXPECT_EQ(mapper.ClassifyPocketEnds(&record, &cefs, &sefs), row.result);
            EXPECT_EQ(record.m_endType, row.endType);
            EXPECT_EQ(Items(record.m_faceIds5), row.fifth);
            EXPECT_EQ(Items(record.m_faceIds6), row.sixth);
            // The whole pass stops at the same point.
            if (row.result == 0) {
                CMfgMcPocketInfo again;
                again.m_endType = 7;
                again.m_cefFaces = Ints(row.cefs);
                again.m_sefFaces = Ints(row.sefs);
                CMfgFeature* made = reinterpret_cast<CMfgFeature*>(&again);
                EXPECT_EQ(mapper.RemapPocketInfo(nullptr, &again, &made, nullptr, nullptr), 0);
                EXPECT_EQ(again.m_endType, row.endType);
                EXPECT_EQ(made, reinterpret_cast<CMfgFeature*>(&again));
            }
        }
    }
}

TEST_F(PocketRemapping, ThroughEndsAreOrderedAlongTheAxisWithTheirBlends) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const RoundedSlot s = MakeSlot(nurbs);
        ASSERT_NE(s.top, 0);
        ASSERT_NE(s.bottom, 0);
        struct Row {
            const char* what;
            int fifth, sixth;
            bool exchanged;
        };
        // The axis points up: the fifth end face must lie above the sixth.
        const std::vector<Row> rows = {
            {"fifth above", s.top, s.bottom, false},
            {"fifth below", s.bottom, s.top, true},
            {"same height", s.top, s.top, true},
        };
        CflFeature* upper = MakeBlend(s.left, 1.0);
        CflFeature* lower = MakeBlend(s.right, 1.0);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            CMfgMcPocketInfo record;
            record.m_endType = 3;
            record.m_axis[2] = 1.0;
            record.m_csfFaces = Ints({s.left, s.end, s.right});
            record.m_faceIds5.Add(row.fifth);
            record.m_faceIds6.Add(row.sixth);
            record.m_tffFaces.Add(s.left);
            record.m_bffFaces.Add(s.right);
            record.m_topFillets.Add(upper);
            record.m_bottomFillets.Add(lower);
            CMfgMcPocketMapper mapper;
            EXPECT_EQ(mapper.OrientThroughEnds(&record), 1);
            EXPECT_EQ(Items(record.m_faceIds5), (std::vector<int>{row.exchanged ? row.sixth : row.fifth}));
            EXPECT_EQ(Items(record.m_faceIds6), (std::vector<int>{row.exchanged ? row.fifth : row.sixth}));
            EXPECT_EQ(Items(record.m_tffFaces), (std::vector<int>{row.exchanged ? s.right : s.left}));
            EXPECT_EQ(Items(record.m_bffFaces), (std::vector<int>{row.exchanged ? s.left : s.right}));
            ASSERT_EQ(record.m_topFillets.GetCount(), 1);
            ASSERT_EQ(record.m_bottomFillets.GetCount(), 1);
            EXPECT_EQ(record.m_topFillets[0], row.exchanged ? lower : upper);
            EXPECT_EQ(record.m_bottomFillets[0], row.exchanged ? upper : lower);
        }
        delete upper;
        delete lower;
    }
}

TEST_F(PocketRemapping, RoundWallsMustRunAlongTheAxisAndPlanarWallsNeedNot) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const RoundedSlot s = MakeSlot(nurbs);
        ASSERT_EQ(s.corners.size(), 2u);
        struct Row {
            const char* what;
            std::vector<int> walls;
            QVVector direction;
            int expected;
        };
        const std::vector<Row> rows = {
            {"cylinders along the axis", {s.left, s.corners[0], s.corners[1]}, QVVector(0, 0, -1), 1},
            {"cylinders across the axis", {s.left, s.corners[0]}, QVVector(1, 0, 0), 0},
            {"cylinder slightly tilted", {s.corners[1]}, QVVector(0, 0.05, 1), 0},
            {"planar walls only", {s.left, s.end, s.right}, QVVector(1, 1, 0), 1},
            {"no walls", {}, QVVector(0, 0, 1), 0},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            AQVList<int> walls = Ints(row.walls);
            EXPECT_EQ(CMfgMcPocketMapper::WallsAlongAxis(&walls, normalise(row.direction)), row.expected);
        }
        // A through record with a round wall across its axis is no through pocket along it.
        CMfgMcPocketInfo record;
        record.m_endType = 3;
        record.m_axis[0] = 1.0;
        record.m_csfFaces = Ints({s.left, s.corners[0]});
        record.m_faceIds5.Add(s.top);
        record.m_faceIds6.Add(s.bottom);
        CMfgMcPocketMapper mapper;
        EXPECT_EQ(mapper.OrientThroughEnds(&record), 0);
    }
}

TEST_F(PocketRemapping, SideBlendsTiltedPastFiveDegreesAndConcaveEndBlendsGo) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const RoundedSlot s = MakeSlot(nurbs);
        ASSERT_EQ(s.corners.size(), 2u);
        for (double degrees : {4.0, 6.0}) {
            SCOPED_TRACE(degrees);
            CflFeature* side = MakeBlend(s.corners[0], 2.0);
            CMfgMcPocketInfo record;
            record.m_endType = 3;
            record.m_axis[1] = std::sin(degrees * kPi / 180);
            record.m_axis[2] = std::cos(degrees * kPi / 180);
            record.m_sffFaces.Add(s.corners[0]);
            record.m_sideFillets.Add(side);
            CMfgMcPocketMapper mapper;
            mapper.DropTiltedSideBlends(&record);
            const bool kept = degrees < 5.0;
            EXPECT_EQ(record.m_sffFaces.Find(s.corners[0]) != 0, kept);
            EXPECT_EQ(record.m_sideFillets.Find(side) != 0, kept);
            delete side;
        }
        // Concave blends (negative radius) at a through record's ends go with their faces, convex
        // ones stay; a blind record keeps both.
        for (int endType : {3, 1}) {
            SCOPED_TRACE(endType);
            CflFeature* concaveTop = MakeBlend(s.left, -1.0);
            CflFeature* convexTop = MakeBlend(s.end, 1.0);
            CflFeature* concaveBottom = MakeBlend(s.right, -1.0);
            CMfgMcPocketInfo record;
            record.m_endType = endType;
            record.m_tffFaces = Ints({s.left, s.end});
            record.m_topFillets.Add(concaveTop);
            record.m_topFillets.Add(convexTop);
            record.m_bffFaces.Add(s.right);
            record.m_bottomFillets.Add(concaveBottom);
            CMfgMcPocketMapper mapper;
            mapper.DropConcaveEndBlends(&record);
            if (endType == 3) {
                EXPECT_EQ(Items(record.m_tffFaces), (std::vector<int>{s.end}));
                ASSERT_EQ(record.m_topFillets.GetCount(), 1);
                EXPECT_EQ(record.m_topFillets[0], convexTop);
                EXPECT_EQ(record.m_bffFaces.GetCount(), 0);
                EXPECT_EQ(record.m_bottomFillets.GetCount(), 0);
            } else {
                EXPECT_EQ(record.m_tffFaces.GetCount(), 2);
                EXPECT_EQ(record.m_topFillets.GetCount(), 2);
                EXPECT_EQ(record.m_bottomFillets.GetCount(), 1);
            }
            delete concaveTop;
            delete convexTop;
            delete concaveBottom;
        }
    }
}

TEST_F(PocketRemapping, ABlindRecordBecomesAFeatureWithItsExtraFacesAsSideBlendFaces) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const blindtest::Part part = blindtest::MakePart(blindtest::Shape::Sharp, nurbs);
        ASSERT_NE(part.body, 0);
        const std::vector<int> walls = blindtest::PocketWalls(part);
        const int floor = PlanarFace(part, QVVector(0, 0, 1), QVPosition(10, 10, 5));
        ASSERT_NE(floor, 0);
        CMfgMcPocketInfo record;
        record.m_cefFaces.Add(floor);
        record.m_csfFaces = Ints(walls);
        AQVList<int> extra;
        extra.Add(walls[2]);
        CMfgFeature* made = nullptr;
        CMfgMcPocketMapper mapper;
        ASSERT_EQ(mapper.RemapPocketInfo(nullptr, &record, &made, nullptr, &extra), 1);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(record.m_endType, 1);
        EXPECT_EQ(record.m_volumeType, 1);
        auto* milling = dynamic_cast<CMfgMillingFeature*>(made);
        ASSERT_NE(milling, nullptr);
        AQVList<int> csf, sff, cef;
        milling->GetCSFs(csf);
        milling->GetSFFs(sff);
        milling->GetCEFs(cef);
        EXPECT_EQ(Items(cef), (std::vector<int>{floor}));
        EXPECT_FALSE(csf.Find(walls[2]));
        EXPECT_TRUE(sff.Find(walls[2]));
        for (int w : {walls[0], walls[1], walls[3]})
            EXPECT_TRUE(csf.Find(w));
        // The feature holds the profile sheets; the record forgets them.
        EXPECT_NE(milling->GetBottomProfileSheet(), 0);
        EXPECT_EQ(record.m_bottomBody, 0);
        EXPECT_EQ(record.m_topBody, 0);
        EXPECT_EQ(record.m_bottomShape, nullptr);
        delete made;
    }
}

// The block with a rabbet along each long side, x < 6 and x > 14 down to z = 5, both ending at
// y = 15: the two rabbet floors as the walls of a through record along y with three side faces
// (the block's side x = 0, its top and its bottom) and the rabbet walls as side blend faces. Across
// each floor from its concave edge along y lies a block side: x = 0, a side face of the record,
// beyond the first floor, x = 20, which is none, beyond the second. So x = 0 is the one side face
// the walls are ordered from, top and bottom are no side faces and leave the wall ring, and the
// side blend faces without a side fillet go.
TEST_F(PocketRemapping, AThroughRecordKeepsOneSideFaceAcrossItsWalls) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
        const TopoDS_Shape one =
            BRepAlgoAPI_Cut(block, BRepPrimAPI_MakeBox(gp_Pnt(-1, -1, 5), gp_Pnt(6, 15, 11)).Shape()).Shape();
        const TopoDS_Shape both =
            BRepAlgoAPI_Cut(one, BRepPrimAPI_MakeBox(gp_Pnt(14, -1, 5), gp_Pnt(21, 15, 11)).Shape()).Shape();
        blindtest::Part part;
        part.body = pockettest::ToBody(both, nurbs);
        ASSERT_NE(part.body, 0);
        QVTagList faces;
        QVBody(part.body).GetAllFaces(faces);
        for (int i = 0; i < faces.GetCount(); ++i)
            part.faces.push_back(faces[i]);
        const int floorA = PlanarFace(part, QVVector(0, 0, 1), QVPosition(3, 7, 5));
        const int floorB = PlanarFace(part, QVVector(0, 0, 1), QVPosition(17, 7, 5));
        const int wallA = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(6, 7, 7));
        const int wallB = PlanarFace(part, QVVector(1, 0, 0), QVPosition(14, 7, 7));
        const int sideA = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(0, 7, 2));
        const int top = PlanarFace(part, QVVector(0, 0, 1), QVPosition(10, 7, 10));
        const int bottom = PlanarFace(part, QVVector(0, 0, -1), QVPosition(10, 7, 0));
        const int front = PlanarFace(part, QVVector(0, -1, 0), QVPosition(10, 0, 2));
        const int back = PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 20, 2));
        ASSERT_TRUE(floorA && floorB && wallA && wallB && sideA && top && bottom && front && back);
        CMfgMcPocketInfo record;
        record.m_axis[1] = 1.0;
        record.m_csfFaces = Ints({floorA, floorB});
        record.m_ssfFaces = Ints({sideA, top, bottom});
        record.m_sffFaces = Ints({wallA, wallB});
        record.m_sefFaces = Ints({front, back});
        CMfgFeature* made = nullptr;
        CMfgMcPocketMapper mapper;
        mapper.RemapPocketInfo(nullptr, &record, &made, nullptr, nullptr);
        delete made;
        EXPECT_EQ(record.m_endType, 3);
        EXPECT_EQ(record.m_ssfFaces.GetCount(), 1);
        for (int f : {top, bottom}) {
            EXPECT_FALSE(record.m_ssfFaces.Find(f)) << "face " << f;
            EXPECT_FALSE(record.m_ninthFaces.Find(f)) << "face " << f;
        }
        EXPECT_EQ(record.m_sffFaces.GetCount(), 0);
    }
}

} // namespace
} // namespace remaptest
