// The top profile sheet moved up from the bottom sheet when the other builders give none: after
// the walls that leave the pocket's depth have become virtual side faces, and as the last builder
// of plain features; only straight walls (sub-type 0, no draft) are moved, always by the axial
// distance from the bottom to the top profile position. On the pocket of a block made with OCCT
// (also with every face a B-surface).
#include <gtest/gtest.h>

#include <vector>

#include "BlindFixtures.h"
#include "PocketTestSupport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/pipeline/McPocketPipeline.h"

using blindtest::Part;
using blindtest::PlanarFace;
using pockettest::Ints;

namespace {

class TopSheetTranslation : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

} // namespace

// The pocket [5, 15]^2 from z = 5 to the top z = 10 (axis -z): the bottom sheet is the floor's,
// each edge mapped to its wall. The record has no wall ring to cut and no 3-axis class, so that the
// moved bottom sheet is the only builder left. With straight walls the top sheet is the floor
// outline at z = 10, each edge mapped to the wall of the bottom edge below it, also with the
// second recognizer mark set (which only the standing move of straight walls reads); a
// sub-type other than 0, a draft or a 3-axis feature gives none. With a virtual side face and a
// side edge across the axis, the walls that rise above the depth become virtual side faces first
// and the sheet is moved at that step, whatever the feature's axis class.
TEST_P(TopSheetTranslation, BottomSheetMovedUpToTheTopPositionTable) {
    const Part part = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const std::vector<int> w = blindtest::PocketWalls(part); // y = 5, x = 15, y = 15, x = 5
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    ASSERT_TRUE(w[0] && w[1] && w[2] && w[3] && floor);
    const int topEdge = pockettest::SharedEdge(w[0], PlanarFace(part, blindtest::kUp, QVPosition(10, 2, 10)));
    ASSERT_NE(topEdge, 0);

    struct Case {
        const char* name;
        int subType;
        double draftAngle;
        int axisClass;
        int secondMark;
        bool virtualSide;
        double depth;
        bool sheet;
    };
    const Case cases[] = {
        {"straight walls", 0, 0.0, 0, 0, false, 5.0, true},
        {"second recognizer mark", 0, 0.0, 0, 1, false, 5.0, true},
        {"sub-type 2", 2, 0.0, 0, 0, false, 5.0, false},
        {"drafted walls", 0, 0.01, 0, 0, false, 5.0, false},
        {"3-axis feature", 0, 0.0, 1, 0, false, 5.0, false},
        {"walls above the depth", 0, 0.0, 1, 0, true, 3.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgMcPocketInfo record;
        QVBody bottom;
        AQVOrderedMap<int, int> bottomMap;
        ASSERT_EQ(CMfgMillingFeatureParameterizer().MakeProfileSheetFromFace(Ints(w), QVFace(floor), bottom,
                                                                            bottomMap),
                  1);
        record.m_bottomBody = bottom.GetTag();
        record.m_bottomEdgeFaceMap = bottomMap;
        record.m_cefFaces = Ints({floor});
        record.m_csfFaces = Ints(w);
        if (c.virtualSide) {
            record.m_vsfFaces = Ints({w[0]});
            record.m_csfFaces = Ints({w[1], w[2], w[3]});
            record.m_eighthIds = Ints({topEdge});
        }
        record.m_axis[2] = -1.0;
        record.m_maxDepth = c.depth;
        record.m_endType = 1;
        record.m_volumeType = 1;
        record.m_pocketKind = 1;
        record.m_subType = c.subType;
        record.m_draftType = 0;
        record.m_draftAngle = c.draftAngle;
        record.m_pocketIntE = c.secondMark;
        record.m_bottomCentroid = QVPosition(10, 10, 5);
        record.m_topCentroid = QVPosition(12, 11, 10);
        CMfgMcPocketMapper mapper;
        EXPECT_EQ(mapper.MakeTopProfileSheet(&record, c.axisClass), c.sheet ? 1 : 0);
        EXPECT_EQ(record.m_topBody != 0, c.sheet);
        if (c.virtualSide) {
            // Every wall rises 5 above the floor, more than the depth 3.
            EXPECT_EQ(record.m_csfFaces.GetCount(), 0);
            EXPECT_EQ(record.m_vsfFaces.GetCount(), 4);
        }
        if (record.m_topBody != 0) {
            const QVFace top = QVBody(record.m_topBody).GetFirstFace();
            EXPECT_NEAR(GetFaceInteriorPoint(top).z(), 10.0, 1e-9);
            EXPECT_NEAR(top.GetArea(0.001), 100.0, 1e-6);
            QVTagList edges;
            QVBody(record.m_topBody).GetAllEdges(edges);
            ASSERT_EQ(edges.GetCount(), 4);
            EXPECT_EQ(record.m_topEdgeFaceMap.GetCount(), 4);
            for (int i = 0; i < edges.GetCount(); ++i) {
                int face = 0;
                ASSERT_TRUE(record.m_topEdgeFaceMap.Lookup(edges[i], face));
                const QVPosition m = QVEdge(edges[i]).GetMidPos();
                const QVFace wall(face);
                EXPECT_NEAR((wall.GetClosestPointOn(m).GetValue() - m).len(), 0.0, 1e-6);
            }
            QVBody(record.m_topBody).DeleteBody();
        }
        bottom.DeleteBody();
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, TopSheetTranslation, ::testing::Bool());
