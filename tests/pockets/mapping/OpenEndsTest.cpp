// The open ends of a through slot's wall chain on the slot [5, 15] x [5, 20] cut through the
// block's height: the far end takes the block side beyond its last wall, and a face behind a
// blend beyond a promoted end wall is taken or added with its blend.
#include <gtest/gtest.h>

#include <vector>

#include "BlindFixtures.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace {

using blindtest::PlanarFace;

struct OpenSlot {
    blindtest::Part part;
    int left = 0;   // the wall x = 5
    int end = 0;    // the wall y = 5
    int right = 0;  // the wall x = 15
    int side = 0;   // the block side y = 20 beyond the right wall
    int bottom = 0; // the block's bottom z = 0
};

OpenSlot MakeSlot(bool nurbs) {
    OpenSlot s;
    s.part = blindtest::MakeOpenSlot(nurbs);
    s.left = PlanarFace(s.part, QVVector(1, 0, 0), QVPosition(5, 10, 5));
    s.end = PlanarFace(s.part, QVVector(0, 1, 0), QVPosition(10, 5, 5));
    s.right = PlanarFace(s.part, QVVector(-1, 0, 0), QVPosition(15, 10, 5));
    s.side = PlanarFace(s.part, QVVector(0, 1, 0), QVPosition(17, 20, 5));
    s.bottom = PlanarFace(s.part, QVVector(0, 0, -1), QVPosition(2, 2, 0));
    return s;
}

void ThroughRecord(const OpenSlot& s, CMfgMcPocketInfo& record) {
    record.m_endType = 3;
    record.m_axis[2] = -1.0;
    record.m_ssfFaces.Add(s.left);
    record.m_csfFaces.Add(s.end);
    record.m_csfFaces.Add(s.right);
    for (int f : {s.left, s.end, s.right})
        record.m_ninthFaces.Add(f);
}

std::vector<int> Ring(const CMfgMcPocketInfo& record) {
    std::vector<int> out;
    for (int i = 0; i < record.m_ninthFaces.GetCount(); ++i)
        out.push_back(record.m_ninthFaces[i]);
    return out;
}

class OpenEnds : public ::testing::Test {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

TEST_F(OpenEnds, TheFarEndTakesTheFaceBeyondItsLastWallAndOtherRecordsStayAlone) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const OpenSlot s = MakeSlot(nurbs);
        ASSERT_NE(s.part.body, 0);
        ASSERT_NE(s.side, 0);
        CMfgMcPocketMapper mapper;
        // The block side beyond the right wall points the way of the end wall and stands square to
        // the SSF: it joins the SSF list at the far end.
        CMfgMcPocketInfo record;
        ThroughRecord(s, record);
        mapper.ExtendOpenEnds(nullptr, &record);
        EXPECT_EQ(Ring(record), (std::vector<int>{s.left, s.end, s.right, s.side}));
        EXPECT_TRUE(record.m_ssfFaces.Find(s.side));
        EXPECT_TRUE(record.m_ssfFaces.Find(s.left));
        // A blind record and a through record with two SSF faces are not touched.
        for (int variant : {0, 1}) {
            CMfgMcPocketInfo other;
            ThroughRecord(s, other);
            if (variant == 0)
                other.m_endType = 1;
            else
                other.m_ssfFaces.Add(s.end);
            mapper.ExtendOpenEnds(nullptr, &other);
            EXPECT_EQ(Ring(other), (std::vector<int>{s.left, s.end, s.right})) << variant;
        }
    }
}

TEST_F(OpenEnds, AFaceBehindABlendBeyondTheEndWallIsTakenOrAddedWithItsBlend) {
    const OpenSlot s = MakeSlot(false);
    ASSERT_NE(s.part.body, 0);
    ASSERT_NE(s.bottom, 0);
    CMfgMcPocketMapper mapper;
    // The block side beyond the right wall stands for a blend between that wall and the bottom.
    auto* data = new CflFeatureData();
    data->GetSide1Faces().Add(s.right);
    data->GetSide2Faces().Add(s.bottom);
    auto* blend = new CflFeature(1, 1, data, nullptr);
    ASSERT_EQ(AttachMcPocketCflFaceAttribute(s.side, blend), 1);
    QVCoEdge beyond = GetCoEdgeBetweenFaces(QVFace(s.right), QVFace(s.side), nullptr);
    ASSERT_FALSE(beyond.IsNull());
    if (beyond.GetFace().GetTag() != s.right)
        beyond = GetPartnerCoEdge(beyond);
    {
        // With three walls the bottom is taken as an end cap square to the far side: a face was
        // taken, so the end wall keeps its promotion.
        CMfgMcPocketInfo record;
        ThroughRecord(s, record);
        record.m_csfFaces.Remove(s.end);
        EXPECT_EQ(mapper.AddFaceBeyondSide(&record, beyond, 2), 1);
        EXPECT_TRUE(record.m_ssfFaces.Find(s.bottom));
    }
    {
        // With two walls no end cap is taken; the bottom, new to the record, joins with its blend.
        CMfgMcPocketInfo record;
        record.m_endType = 3;
        record.m_axis[2] = -1.0;
        record.m_ssfFaces.Add(s.left);
        record.m_csfFaces.Add(s.right);
        record.m_ninthFaces.Add(s.left);
        record.m_ninthFaces.Add(s.right);
        EXPECT_EQ(mapper.AddFaceBeyondSide(&record, beyond, 1), 1);
        EXPECT_EQ(Ring(record), (std::vector<int>{s.left, s.right, s.side, s.bottom}));
        EXPECT_TRUE(record.m_ssfFaces.Find(s.bottom));
        EXPECT_TRUE(record.m_sffFaces.Find(s.side));
        EXPECT_TRUE(record.m_sideFillets.Find(blend));
    }
}

} // namespace
