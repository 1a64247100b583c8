// The bottom profile sheet of a plain pocket of kind 1 whose walls end at floor fillets: when the
// wall sections give none, the outline along the fillets moved onto the bottom reference plane is
// the bottom sheet. On the pocket with rounded walls and floor made with OCCT (also with every face
// a B-surface).
#include <gtest/gtest.h>

#include <vector>

#include "BlindFixtures.h"
#include "PocketTestSupport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"

using blindtest::Part;
using pockettest::Ints;

namespace {

class ProjectedBottomSheet : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

struct FilletedPocket {
    Part part;
    std::vector<int> walls;
    std::vector<int> fillets;
};

FilletedPocket MakeFloorFilletedPocket(bool nurbs) {
    FilletedPocket p;
    p.part = blindtest::MakePart(blindtest::Shape::FloorFillets, nurbs);
    p.walls = blindtest::PocketWalls(p.part);
    for (int f : blindtest::CurvedFaces(p.part)) {
        // The corner rounds run up to the top; the floor fillets stay below the walls.
        if (QVFace(f).GetBox().high().z() > 9.0)
            p.walls.push_back(f);
        else
            p.fillets.push_back(f);
    }
    return p;
}

} // namespace

// The record's walls have no side edge ring, so no wall section is made at the floor nor above
// the fillets; a plain record of pocket kind 1 then gets the fillet outline at z = 5 with its
// edges mapped to the walls. A 3-axis record, another pocket kind, the first recognizer mark or no
// draft gets no bottom sheet.
TEST_P(ProjectedBottomSheet, FilletOutlineWhenTheSectionsFailTable) {
    const FilletedPocket p = MakeFloorFilletedPocket(GetParam());
    ASSERT_EQ(p.walls.size(), 8u);
    ASSERT_FALSE(p.fillets.empty());
    struct Case {
        const char* name;
        int axisClass;
        int kind;
        int recognizerMark;
        int draftType;
        int result;
    };
    const Case cases[] = {
        {"plain, kind 1", 0, 1, 0, 2, 1},
        {"3-axis", 1, 1, 0, 2, 0},
        {"kind 2", 0, 2, 0, 2, 0},
        {"first recognizer mark", 0, 1, 1, 2, 0},
        {"no draft", 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        QVMcPocketFeature pocket;
        pocket.SetKind(c.kind);
        CMfgMcPocketInfo record;
        record.m_pocket = &pocket;
        record.m_pocketKind = c.kind;
        record.m_ninthFaces = Ints(p.walls);
        record.m_csfFaces = Ints(p.walls);
        record.m_bffFaces = Ints(p.fillets);
        record.m_draftType = c.draftType;
        record.m_pocketIntB = c.recognizerMark;
        record.m_endType = 1;
        record.m_axis[2] = -1.0;
        record.m_maxDepth = 5.0;
        record.m_bottomCentroid = QVPosition(10, 10, 5);
        CMfgMcPocketMapper mapper;
        EXPECT_EQ(mapper.MakeBottomProfileSheet(&record, c.axisClass, 0), c.result) << c.name;
        EXPECT_EQ(record.m_bottomBody != 0, c.result == 1) << c.name;
        if (record.m_bottomBody == 0)
            continue;
        const QVBox box = QVBody(record.m_bottomBody).GetBox();
        EXPECT_NEAR(box.low().z(), 5.0, 1e-6) << c.name;
        EXPECT_NEAR(box.high().z(), 5.0, 1e-6) << c.name;
        QVTagList edges;
        QVBody(record.m_bottomBody).GetAllEdges(edges);
        ASSERT_EQ(record.m_bottomEdgeFaceMap.GetCount(), edges.GetCount()) << c.name;
        for (int i = 0; i < edges.GetCount(); ++i) {
            int face = 0;
            ASSERT_TRUE(record.m_bottomEdgeFaceMap.Lookup(edges[i], face)) << c.name;
            EXPECT_TRUE(record.m_ninthFaces.Find(face)) << c.name;
        }
        QVBody(record.m_bottomBody).DeleteBody();
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, ProjectedBottomSheet, ::testing::Bool());
