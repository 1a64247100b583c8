// The bulge point of a side fillet in a wall section: a point inside the fillet face taken into
// the section plane, given to the fillet's section record when its foot on the line between the
// starts of the record's two edges lies strictly between them; and the section sheet of a pocket
// with rounded corners that the wall-section builder makes with those points. On parts made with
// OCCT (each also with every face a B-surface).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BlindFixtures.h"
#include "PocketTestSupport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/ProfileEdgeRecord.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "profiles/builder/ProfileBuilder.h"

using blindtest::Part;
using pockettest::Ints;

namespace {

class SectionFilletMidPoints : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

// The corner round of the pocket whose box holds the position (0 when none).
int CornerFace(const Part& part, double x, double y) {
    for (int f : blindtest::CurvedFaces(part)) {
        const QVBox box = QVFace(f).GetBox();
        if (box.low().x() - 1e-6 <= x && x <= box.high().x() + 1e-6 && box.low().y() - 1e-6 <= y &&
            y <= box.high().y() + 1e-6)
            return f;
    }
    return 0;
}

// The straight edges of the face (the lines where the round meets its two walls).
std::vector<int> StraightEdges(int face) {
    std::vector<int> out;
    QVTagList coedges;
    GetFaceAllLoopEdges(QVFace(face), &coedges);
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVEdge edge = QVCoEdge(coedges[i]).GetEdge();
        if (GetEdgeCurveKind(edge) == 0)
            out.push_back(edge.GetTag());
    }
    return out;
}

// The line edge of the face that lies at the position in x and y.
int StraightEdgeAt(int face, double x, double y) {
    for (int e : StraightEdges(face)) {
        const QVPosition m = QVEdge(e).GetMidPos();
        if (std::fabs(m.x() - x) < 1e-6 && std::fabs(m.y() - y) < 1e-6)
            return e;
    }
    return 0;
}

CflFeature* SideFillet(int face) {
    auto* data = new CflFeatureData;
    data->GetBlendFaces().Add(face);
    return new CflFeature(1, 1, data, nullptr);
}

} // namespace

// The corner (15, 5) is rounded with radius 2 between its tangent lines at (13, 5) and (15, 7):
// its record takes a point of the arc in the plane z = 7. A record of a face that is no side
// fillet, one without an end edge, and one whose foot lies beyond its second edge's start (the
// line from the corner (5, 5)'s tangent at (7, 5) to (13, 5)) are left alone.
TEST_P(SectionFilletMidPoints, BulgePointOfASideFilletTable) {
    const Part part = blindtest::MakePart(blindtest::Shape::CornerRadii, GetParam());
    const int corner = CornerFace(part, 14.5, 5.5);
    const int other = CornerFace(part, 5.5, 5.5);
    ASSERT_NE(corner, 0);
    ASSERT_NE(other, 0);
    const int a = StraightEdgeAt(corner, 13, 5);
    const int b = StraightEdgeAt(corner, 15, 7);
    const int far = StraightEdgeAt(other, 7, 5);
    ASSERT_TRUE(a && b && far);
    const int wall = blindtest::PocketWalls(part)[0];
    ASSERT_NE(wall, 0);

    CMfgMcPocketInfo record;
    CflFeature* fillet = SideFillet(corner);
    record.m_sideFillets.Add(fillet);
    struct Case {
        const char* name;
        ProfileEdgeRecord* section;
        bool placed;
    };
    const Case cases[] = {
        {"side fillet", new ProfileEdgeRecord(corner, a, b), true},
        {"no side fillet", new ProfileEdgeRecord(wall, a, b), false},
        {"no end edge", new ProfileEdgeRecord(corner, a, QVPosition(15, 7, 7)), false},
        {"foot beyond the second start", new ProfileEdgeRecord(corner, far, a), false},
    };
    AQV_Lin_List records;
    for (const Case& c : cases)
        records.push(c.section);
    CMfgMcPocketMapper mapper;
    mapper.PlaceSideFilletMidPoints(&record, records, QVPosition(10, 10, 7), QVUnitVector(0, 0, 1));
    EXPECT_EQ(records.num_entry(), 4);
    for (const Case& c : cases) {
        EXPECT_EQ(c.section->GetCheckOnEdge(), c.placed ? 1 : 0) << c.name;
        if (!c.placed)
            continue;
        // On the arc about (13, 7) of radius 2, in the section plane, between the tangent points.
        const QVPosition p = c.section->GetCheckPoint();
        EXPECT_NEAR(p.z(), 7.0, 1e-9) << c.name;
        EXPECT_NEAR((p - QVPosition(13, 7, 7)).len(), 2.0, 1e-6) << c.name;
        EXPECT_GT(p.x(), 13.0) << c.name;
        EXPECT_LT(p.y(), 7.0) << c.name;
    }

    // Without side fillets nothing is touched.
    CMfgMcPocketInfo bare;
    auto* untouched = new ProfileEdgeRecord(corner, a, b);
    AQV_Lin_List one;
    one.push(untouched);
    mapper.PlaceSideFilletMidPoints(&bare, one, QVPosition(10, 10, 7), QVUnitVector(0, 0, 1));
    EXPECT_EQ(untouched->GetCheckOnEdge(), 0);

    ProfileBuilder::DeleteSectionRecords(records);
    ProfileBuilder::DeleteSectionRecords(one);
    delete fillet;
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, SectionFilletMidPoints, ::testing::Bool());

// The wall section at z = 7 of the pocket with rounded corners, cut through the records of an
// open wall ring: each corner round gives a quarter arc bulging out of the pocket, so the sheet's
// area is the square's less the four corner pieces, 100 - (4 - pi) x 4.
TEST_P(SectionFilletMidPoints, SectionSheetOfRoundedCornersBulgesOutward) {
    const Part part = blindtest::MakePart(blindtest::Shape::CornerRadii, GetParam());
    const std::vector<int> w = blindtest::PocketWalls(part);
    const int c1 = CornerFace(part, 14.5, 5.5);
    const int c2 = CornerFace(part, 14.5, 14.5);
    const int c3 = CornerFace(part, 5.5, 14.5);
    const int c4 = CornerFace(part, 5.5, 5.5);
    ASSERT_TRUE(w[0] && w[1] && w[2] && w[3] && c1 && c2 && c3 && c4);
    CMfgMcPocketInfo record;
    record.m_closedRing = 0;
    record.m_ninthFaces = Ints({w[0], c1, w[1], c2, w[2], c3, w[3], c4});
    record.m_csfFaces = Ints(w);
    record.m_sffFaces = Ints({c1, c2, c3, c4});
    for (int c : {c1, c2, c3, c4})
        record.m_sideFillets.Add(SideFillet(c));
    record.m_axis[2] = -1.0;
    record.m_endType = 1;
    record.m_volumeType = 1;
    CMfgMcPocketMapper mapper;
    int sheet = 0;
    AQVOrderedMap<int, int> map;
    ASSERT_EQ(mapper.MakeSectionProfileSheet(&record, QVPosition(10, 10, 7), QVUnitVector(0, 0, -1), sheet, map), 1);
    ASSERT_NE(sheet, 0);
    const double pi = std::acos(-1.0);
    EXPECT_NEAR(QVBody(sheet).GetFirstFace().GetArea(0.001), 100.0 - 4.0 * (4.0 - pi), 1e-2);
    QVBody(sheet).DeleteBody();
    for (int i = 0; i < record.m_sideFillets.GetCount(); ++i)
        delete record.m_sideFillets[i];
}
