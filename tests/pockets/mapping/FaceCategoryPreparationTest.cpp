// The face categories of a record tidied before its feature is made: SSFs outside the side face
// ring go, the end face at the profile position is chosen, a boss's top is kept when walls and
// blends enclose it, and a blend face between two walls becomes a side blend face.
#include <gtest/gtest.h>

#include <vector>

#include "BlindFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketAttribs.h"

namespace facecategorytest {
namespace {

using blindtest::kUp;
using pockettest::Ints;
using pockettest::Items;

TEST(FaceCategoryPreparation, SideFacesOutsideTheRingGoFirst) {
    const blindtest::Part part = blindtest::MakePart(blindtest::Shape::Open, false);
    ASSERT_NE(part.body, 0);
    const std::vector<int> walls = blindtest::PocketWalls(part);
    CMfgMcPocketInfo record;
    record.m_ssfFaces = Ints({walls[0], walls[1], walls[3]});
    record.m_ninthFaces = Ints({walls[3], walls[0]});
    CMfgMcPocketMapper mapper;
    mapper.PrepareFaceCategories(&record);
    EXPECT_EQ(Items(record.m_ssfFaces), (std::vector<int>{walls[0], walls[3]}));
}

TEST(FaceCategoryPreparation, TheEndFaceAtTheTopPositionLeansLeastAlongTheAxis) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        // The top (normal +z) and the notch's 45-degree face meet along x = 12 at z = 10.
        const blindtest::Part part = blindtest::MakeChamferedCornerNotch(nurbs);
        ASSERT_NE(part.body, 0);
        const int top = blindtest::PlanarFace(part, kUp, QVPosition(5, 10, 10));
        const int slope = blindtest::PlanarFace(part, QVVector(normalise(QVVector(1, 0, 1))), QVPosition(14, 2, 8));
        const int floor = blindtest::PlanarFace(part, kUp, QVPosition(19, 2, 5));
        ASSERT_NE(top, 0);
        ASSERT_NE(slope, 0);
        ASSERT_NE(floor, 0);
        struct Case {
            int endType;
            std::vector<int> ends;
        } cases[] = {{1, {top}}, {3, {floor, top}}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.endType);
            CMfgMcPocketInfo record;
            record.m_axis[2] = -1.0;
            record.m_endType = c.endType;
            record.m_volumeType = 1;
            record.m_topCentroid = QVPosition(12, 2, 10);
            record.m_faceIds5 = Ints({floor});
            record.m_faceIds6 = Ints({slope, top});
            record.m_sefFaces = Ints({slope, top});
            // A depression's end faces come down to one on the way to its feature, as a boss's do.
            CMfgMcPocketMapper mapper;
            mapper.PrepareFaceCategories(&record);
            EXPECT_EQ(Items(record.m_faceIds6), std::vector<int>{top});
            EXPECT_EQ(Items(record.m_sefFaces), c.ends);
        }
        // A top position on neither face changes nothing.
        CMfgMcPocketInfo away;
        away.m_axis[2] = -1.0;
        away.m_topCentroid = QVPosition(18, 18, 3);
        away.m_faceIds6 = Ints({slope, top});
        away.m_sefFaces = Ints({slope, top});
        CMfgMcPocketMapper mapper;
        mapper.ChooseEndFace(&away, away.m_faceIds6);
        EXPECT_EQ(Items(away.m_faceIds6), (std::vector<int>{slope, top}));
        EXPECT_EQ(Items(away.m_sefFaces), (std::vector<int>{slope, top}));
    }
}

// The narrow slot under a wide one opens onto the wide slot's floor, which it splits into two
// ledges: its end face is the ledge at its top position, and the other ledge, on the same plane,
// stays among its end faces; the part's top, at another level, does not.
TEST(FaceCategoryPreparation, AFloorSplitByTheFeatureStaysAmongItsEndFaces) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const blindtest::Part part = blindtest::MakeSteppedSlot(nurbs);
        ASSERT_NE(part.body, 0);
        const int left = blindtest::PlanarFace(part, kUp, QVPosition(6, 10, 6));
        const int right = blindtest::PlanarFace(part, kUp, QVPosition(14, 10, 6));
        const int top = blindtest::PlanarFace(part, kUp, QVPosition(2, 10, 10));
        ASSERT_TRUE(left && right && top);
        struct Case {
            int endType;
            std::vector<int> ends;
        } cases[] = {{1, {left, right}}, {3, {top, left, right}}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.endType);
            CMfgMcPocketInfo record;
            record.m_axis[2] = -1.0;
            record.m_endType = c.endType;
            record.m_volumeType = 1;
            record.m_topCentroid = QVPosition(6, 10, 6);
            record.m_faceIds5 = Ints({top});
            record.m_faceIds6 = Ints({top, left, right});
            CMfgMcPocketMapper mapper;
            mapper.PrepareFaceCategories(&record);
            EXPECT_EQ(Items(record.m_faceIds6), std::vector<int>{left});
            EXPECT_EQ(Items(record.m_sefFaces), c.ends);
        }
    }
}

TEST(FaceCategoryPreparation, ABossTopIsEnclosedOnlyByItsWallsAndBlends) {
    const blindtest::Part part = blindtest::MakePart(blindtest::Shape::Boss, false);
    ASSERT_NE(part.body, 0);
    const int bossTop = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 8));
    const int floor = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
    ASSERT_NE(bossTop, 0);
    std::vector<int> bossWalls;
    for (int f : part.faces) {
        const QVBox box = QVFace(f).GetBox();
        if (f != bossTop && box.low().z() > 4.9 && box.high().z() < 8.1 && box.high().z() > 7.9)
            bossWalls.push_back(f);
    }
    ASSERT_EQ(bossWalls.size(), 4u);
    CMfgMcPocketInfo record;
    record.m_volumeType = 2;
    record.m_faceIds6 = Ints({floor});
    record.m_faceIds5 = Ints({bossTop});
    record.m_csfFaces = Ints(bossWalls);
    CMfgMcPocketMapper mapper;
    EXPECT_EQ(mapper.IsBossEndEnclosed(&record), 1);
    record.m_csfFaces.Remove(bossWalls[2]);
    EXPECT_EQ(mapper.IsBossEndEnclosed(&record), 0);
    record.m_sffFaces.Add(bossWalls[2]);
    EXPECT_EQ(mapper.IsBossEndEnclosed(&record), 1);
    record.m_volumeType = 1;
    EXPECT_EQ(mapper.IsBossEndEnclosed(&record), 0);
}

TEST(FaceCategoryPreparation, ABlendFaceBetweenTwoWallsBecomesASideBlendFace) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const blindtest::Part part = blindtest::MakePart(blindtest::Shape::CornerRadii, nurbs);
        ASSERT_NE(part.body, 0);
        const std::vector<int> walls = blindtest::PocketWalls(part);
        const std::vector<int> corners = blindtest::CurvedFaces(part);
        ASSERT_EQ(corners.size(), 4u);
        // The corner between the walls y = 5 and x = 15 carries its fillet.
        int corner = 0;
        for (int c : corners) {
            const QVBox box = QVFace(c).GetBox();
            if (box.low().x() > 12.0 && box.high().y() < 8.0)
                corner = c;
        }
        ASSERT_NE(corner, 0);
        auto* data = new CflFeatureData;
        data->GetBlendFaces().Append(corner);
        data->GetSide1Faces().Append(walls[0]);
        data->GetSide2Faces().Append(walls[1]);
        auto* fillet = new CflFeature(1, 1, data, new CflConstEdgeFillet(2.0, 0));
        ASSERT_EQ(AttachMcPocketCflFaceAttribute(corner, fillet), 1);
        for (bool alsoBottomBlend : {false, true}) {
            SCOPED_TRACE(alsoBottomBlend ? "also a BFF" : "a wall");
            CMfgMcPocketInfo record;
            record.m_csfFaces = Ints(walls);
            record.m_csfFaces.Add(corner);
            if (alsoBottomBlend)
                record.m_bffFaces.Add(corner);
            CMfgMcPocketMapper mapper;
            mapper.MoveSideBlendsToSFFs(&record);
            EXPECT_EQ(record.m_sffFaces.Find(corner) != 0, !alsoBottomBlend);
            EXPECT_EQ(record.m_csfFaces.Find(corner) != 0, alsoBottomBlend);
            EXPECT_EQ(record.m_sideFillets.Find(fillet) != 0, !alsoBottomBlend);
        }
        // A blend whose second side is no wall stays a wall.
        data->GetSide2Faces().RemoveAll();
        data->GetSide2Faces().Append(blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 5)));
        CMfgMcPocketInfo record;
        record.m_csfFaces = Ints(walls);
        record.m_csfFaces.Add(corner);
        CMfgMcPocketMapper mapper;
        mapper.MoveSideBlendsToSFFs(&record);
        EXPECT_EQ(record.m_sffFaces.GetCount(), 0);
        EXPECT_NE(record.m_csfFaces.Find(corner), 0);
    }
}

} // namespace
} // namespace facecategorytest
