// Wall chamfer reassignment on the records of a pocket with a chamfered rim: which rim chamfers
// move from the CSFs and TFFs to the side blends, and when the single SSF widens.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVFace.h"
#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVUnitVector.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"

namespace {

CflFeature* Chamfer(int blend, int side1, int side2, double angle) {
    auto* data = new CflFeatureData;
    data->GetBlendFaces().Append(blend);
    data->GetSide1Faces().Append(side1);
    data->GetSide2Faces().Append(side2);
    return new CflFeature(1, 1, data, new CflEdgeChamfer(angle, angle, 1.0));
}

} // namespace

TEST(WallChamferReassignment, RimChamfersNearTheAxisBecomeSideBlends) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    ASSERT_NE(part.body, 0);
    ASSERT_GE(part.blends.size(), 1u);
    ASSERT_GE(part.walls.size(), 2u);
    const int chamfer = part.blends[0];
    const QVUnitVector n = QVFace(chamfer).GetPlaneNormal();
    // A direction across the chamfer's normal, to tilt the axis away from it by a chosen angle.
    QVVector across(n.y(), -n.x(), 0.0);
    if (across.len() < 1e-9) across = QVVector(1, 0, 0);
    across /= across.len();

    struct Case {
        const char* name;
        double tilt;
        int kind = 1;
        double sense = 45;  // the chamfer's angles; a negative one gives sense 1
        int cef;            // the first CEF: the top (four convex outer edges) or the floor
        int ssfCount = 1;
        bool moved;
        bool widened;
    };
    const std::vector<Case> cases = {
        {"on the axis", 0.0, 1, 45, part.top, 1, false, false},
        {"0.3 rad off", 0.3, 1, 45, part.top, 1, true, true},
        {"just inside the limit", 0.3499, 1, 45, part.top, 1, true, true},
        {"at the limit", 0.35, 1, 45, part.top, 1, false, false},
        {"far off", 0.8, 1, 45, part.top, 1, false, false},
        {"chamfers of sense 1", 0.3, 1, -45, part.top, 1, false, false},
        {"a CEF without convex edges", 0.3, 1, 45, part.floor, 1, true, false},
        {"no SSF", 0.3, 1, 45, part.top, 0, true, false},
        {"two SSFs", 0.3, 1, 45, part.top, 2, true, false},
        {"a through pocket", 0.3, 2, 45, part.top, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVVector axis = QVVector(n.x(), n.y(), n.z()) * std::cos(c.tilt) + across * std::sin(c.tilt);
        CMfgMcPocketInfo record;
        record.m_pocketKind = c.kind;
        record.m_axis[0] = axis.x();
        record.m_axis[1] = axis.y();
        record.m_axis[2] = axis.z();
        record.m_csfFaces = pockettest::Ints({part.top, chamfer});
        record.m_tffFaces = pockettest::Ints({chamfer});
        record.m_cefFaces = pockettest::Ints({c.cef});
        for (int i = 0; i < c.ssfCount; ++i) record.m_ssfFaces.Append(part.walls[static_cast<size_t>(i)]);
        record.m_ninthFaces = record.m_ssfFaces;
        // The chamfer rests on the second wall and on the top, which is a CSF and so never a wall.
        const int support = part.walls[c.ssfCount == 2 ? 0 : 1];
        CflFeature* feature = Chamfer(chamfer, support, part.top, c.sense);
        CflFeature* twin = Chamfer(chamfer, support, part.top, c.sense);
        record.m_topFillets.Append(feature);
        record.m_topFillets.Append(twin);
        const int ssfBefore = record.m_ssfFaces.GetCount();

        CMfgMcPocketMapper mapper;
        mapper.ReassignWallChamfers(&record);
        if (c.moved) {
            EXPECT_FALSE(record.m_csfFaces.Find(chamfer));
            EXPECT_FALSE(record.m_tffFaces.Find(chamfer));
            EXPECT_TRUE(record.m_sffFaces.Find(chamfer));
            // Only the first of the two blends on the face moves.
            EXPECT_EQ(record.m_sideFillets.GetCount(), 1);
            EXPECT_EQ(record.m_topFillets.GetCount(), 1);
            EXPECT_TRUE(record.m_topFillets.Find(twin));
        } else {
            EXPECT_TRUE(record.m_csfFaces.Find(chamfer));
            EXPECT_TRUE(record.m_tffFaces.Find(chamfer));
            EXPECT_EQ(record.m_sffFaces.GetCount(), 0);
            EXPECT_EQ(record.m_sideFillets.GetCount(), 0);
            EXPECT_EQ(record.m_topFillets.GetCount(), 2);
        }
        EXPECT_TRUE(record.m_csfFaces.Find(part.top));
        if (c.widened) {
            EXPECT_EQ(record.m_ssfFaces.GetCount(), 2);
            EXPECT_TRUE(record.m_ssfFaces.Find(support));
            EXPECT_TRUE(record.m_ninthFaces.Find(support));
            EXPECT_FALSE(record.m_ssfFaces.Find(part.top));
        } else {
            EXPECT_EQ(record.m_ssfFaces.GetCount(), ssfBefore);
        }
        delete feature;
        delete twin;
    }
    // A null record is left alone.
    CMfgMcPocketMapper mapper;
    mapper.ReassignWallChamfers(nullptr);
    double angle = 7;
    EXPECT_EQ(mapper.GetFaceAxisAngle(chamfer, nullptr, angle), 0);
    EXPECT_EQ(angle, 7);
}
