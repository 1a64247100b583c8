// Face-graph arc data on a small part: the edges of a block with a blind pocket and a drilled
// hole (also as a B-surface copy), their cached edge measures and identifiers, the entity-id
// attribute on edges, and records that free what they held when computed again or replaced.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MilFixtures.h"
#include "PipelineParts.h"
#include "udf/graph/UdfGraphArc.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The first edge of the body whose middle passes the test.
int FindEdge(int body, const std::function<bool(const QVPosition&)>& test) {
    QVTagList edges;
    QVBody(body).GetAllEdges(edges);
    for (int i = 0; i < edges.num_entry(); ++i)
        if (test(QVEdge(edges[i]).GetMidPos()))
            return edges[i];
    return 0;
}

bool Near(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

struct EdgeCase {
    const char* name;
    std::function<bool(const QVPosition&)> where;
    int convexity;
    int sign;
    double angle;
    double analyticAngle;
    double length;
    bool closed;
};

class UdfArcMeasures : public ::testing::TestWithParam<bool> {};

TEST_P(UdfArcMeasures, CachedEdgeMeasures) {
    const bool bsurfaces = GetParam();
    const int body = pipelinetest::MakeDrilledPocketBlock(bsurfaces);
    ASSERT_NE(body, 0);
    const EdgeCase cases[] = {
        // A block corner between two planes: convex, a right angle.
        {"corner", [](const QVPosition& m) { return Near(m.x(), 0) && Near(m.y(), 0); }, 0, 2, kPi / 2, kPi / 2,
         10.0, false},
        // A floor edge of the pocket: concave, a right angle.
        {"floor", [](const QVPosition& m) { return Near(m.z(), 5) && Near(m.y(), 5) && Near(m.x(), 10); }, 1, 1,
         kPi / 2, kPi / 2, 10.0, false},
        // The hole's ring at the top: the plane's normal and the cylinder's axis lie along one line,
        // whichever way the axis runs, so the analytic angle is 0; the ring is a loop of one
        // coedge, so both walks stop where they began.
        {"ring",
         [](const QVPosition& m) {
             return Near(m.z(), 10) && std::fabs(std::hypot(m.x() - 17, m.y() - 17) - 1.5) < 1e-6;
         },
         0, 2, kPi / 2, 0.0, 3 * kPi, true},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int edge = FindEdge(body, c.where);
        ASSERT_NE(edge, 0);
        AQVList<int> edges;
        edges.Add(edge);
        edges.Add(0);
        AQVList<udf_arc_data*> arcs;
        EXPECT_EQ(BuildUdfArcData(edges, arcs, 1), 2);
        ASSERT_EQ(arcs.GetCount(), 1);
        const udf_arc_data& arc = *arcs[0];
        EXPECT_EQ(arc.GetEdge().GetTag(), edge);
        EXPECT_EQ(arc.GetConvexity(), c.convexity);
        EXPECT_EQ(arc.GetShape(), c.sign);
        EXPECT_NEAR(arc.GetAngle(), c.angle, 1e-6);
        EXPECT_EQ(arc.IsAngleConstant(), 1);
        EXPECT_NEAR(arc.GetDirection().len(), 1.0, 1e-9);
        EXPECT_NEAR(QVEdge(edge).GetLength(), c.length, 1e-4);
        // B-surface faces take the axes of the analytic surfaces they stand for; their edges keep
        // their B-curves.
        EXPECT_EQ(arc.IsAnalytic(), 1);
        EXPECT_NEAR(arc.GetAnalyticAngle(), c.analyticAngle, 1e-6);
        EXPECT_EQ(arc.GetCurveType(), bsurfaces ? 4 : (c.closed ? 1 : 0));
        const QVPosition start = arc.GetRunStart();
        const QVPosition end = arc.GetRunEnd();
        if (c.closed) {
            EXPECT_NEAR((start - end).len(), 0.0, 1e-6);
        } else {
            EXPECT_NEAR((start - end).len(), c.length, 1e-4);
        }
        EXPECT_TRUE(c.where(arc.GetMidpoint()));
        // Each end knows its face's node; the nodes hold the edge's two faces.
        EXPECT_EQ(arc.ArcSideOfEntry(arc.GetSecondSide().GetEntry()).GetCoEdge().GetTag(), arc.GetSecondSide().GetCoEdge().GetTag());
        EXPECT_EQ(arc.GetFirstSide().GetEntry().GetFace().GetTag(), arc.GetCoEdge().GetFace().GetTag());
        EXPECT_EQ(arc.GetSecondSide().GetEntry().GetFace().GetTag(), arc.GetCoEdge().GetAdjacentFace().GetTag());
        // Each side classifies its coedge: the ring lies on an inner loop of the top; the corner
        // and the floor edge lie on outer loops only.
        int innerSides = 0;
        for (const udf_arc_side* side : {&arc.GetFirstSide(), &arc.GetSecondSide()}) {
            ASSERT_NE(side->GetRecord(), nullptr);
            EXPECT_TRUE(side->GetRecord()->innerLoop == 0 || side->GetRecord()->innerLoop == 1);
            EXPECT_TRUE(side->GetRecord()->junctionChange == 0 || side->GetRecord()->junctionChange == 1);
            innerSides += side->GetRecord()->innerLoop;
        }
        EXPECT_EQ(innerSides > 0, std::string(c.name) == "ring");
        EXPECT_NE(arc.GetFirstSide().GetEntry().GetValues(), nullptr);
        EXPECT_NE(arc.GetEdgeIdentifier(), 0);
        ReleaseUdfArcData(arcs, 1);
        arcs.DeleteAll();
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, UdfArcMeasures, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurface" : "Analytic"; });

TEST(UdfArcRecords, VaryingDihedralAngleIsTheMeanOfFourSamples) {
    const int body = pipelinetest::MakeSlantedCylinder();
    ASSERT_NE(body, 0);
    // The rim between the slanted top and the side: its middle lies above z = 5.
    const int edge = FindEdge(body, [](const QVPosition& m) { return m.z() > 5.0; });
    ASSERT_NE(edge, 0);
    AQVList<int> edges;
    edges.Add(edge);
    AQVList<udf_arc_data*> arcs;
    BuildUdfArcData(edges, arcs, 1);
    ASSERT_EQ(arcs.GetCount(), 1);
    EXPECT_EQ(arcs[0]->IsAngleConstant(), 0);
    // Samples a quarter turn apart pair off into angles summing to pi.
    EXPECT_NEAR(arcs[0]->GetAngle(), kPi / 2, 1e-6);
    EXPECT_EQ(arcs[0]->GetCurveType(), 2);
    // The plane's normal and the cylinder's axis are atan(1/2) apart.
    EXPECT_EQ(arcs[0]->IsAnalytic(), 1);
    EXPECT_NEAR(arcs[0]->GetAnalyticAngle(), std::atan(0.5), 1e-6);
    ReleaseUdfArcData(arcs, 1);
    arcs.DeleteAll();
}

TEST(UdfArcRecords, DefaultsWithoutDataAndNoLeakWhenRecomputedOrReplaced) {
    const int body = pipelinetest::MakeDrilledPocketBlock(false);
    ASSERT_NE(body, 0);
    const int arcsBefore = udf_edge_values::GetLiveCount();
    const int endsBefore = udf_side_record::GetLiveCount();
    const int nodesBefore = udf_face_values::GetLiveCount();
    {
        QVTagList all;
        QVBody(body).GetAllEdges(all);
        AQVList<int> edges;
        for (int i = 0; i < all.num_entry(); ++i)
            edges.Add(all[i]);
        const int n = edges.GetCount();
        AQVList<udf_arc_data*> arcs;
        BuildUdfArcData(edges, arcs, 0);
        ASSERT_EQ(arcs.GetCount(), n);
        const udf_arc_data& bare = *arcs[0];
        EXPECT_EQ(bare.GetValues(), nullptr);
        EXPECT_EQ(bare.GetConvexity(), 0);
        EXPECT_EQ(bare.GetShape(), 0);
        EXPECT_EQ(bare.GetCurveType(), 0);
        EXPECT_EQ(bare.GetAngle(), 0.0);
        EXPECT_EQ(bare.IsAnalytic(), 0);
        EXPECT_EQ(bare.GetDirection().len(), 0.0);
        EXPECT_EQ(bare.GetRunStart().x(), 0.0);
        EXPECT_EQ(udf_edge_values::GetLiveCount(), arcsBefore);

        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < n; ++i)
                arcs[i]->ComputeEdgeValues(1);
        EXPECT_EQ(udf_edge_values::GetLiveCount(), arcsBefore + n);
        EXPECT_EQ(udf_side_record::GetLiveCount(), endsBefore + 2 * n);
        EXPECT_EQ(udf_face_values::GetLiveCount(), nodesBefore + 2 * n);

        // A copy is deep; assigning over a record frees what it held.
        udf_arc_data copy(*arcs[0]);
        EXPECT_EQ(udf_edge_values::GetLiveCount(), arcsBefore + n + 1);
        EXPECT_NEAR(copy.GetAngle(), arcs[0]->GetAngle(), 0.0);
        *arcs[1] = copy;
        *arcs[1] = *arcs[1];
        EXPECT_EQ(udf_edge_values::GetLiveCount(), arcsBefore + n + 1);
        EXPECT_EQ(udf_side_record::GetLiveCount(), endsBefore + 2 * n + 2);
        EXPECT_EQ(arcs[1]->GetEdge().GetTag(), arcs[0]->GetEdge().GetTag());

        arcs[2]->RefreshSideRecords();
        EXPECT_EQ(udf_side_record::GetLiveCount(), endsBefore + 2 * n + 2);

        ReleaseUdfArcData(arcs, 0);
        EXPECT_EQ(udf_edge_values::GetLiveCount(), arcsBefore + 1);
        EXPECT_EQ(udf_side_record::GetLiveCount(), endsBefore + 2);
        EXPECT_EQ(udf_face_values::GetLiveCount(), nodesBefore + 2 * n + 2);
        ReleaseUdfArcData(arcs, 1);
        EXPECT_EQ(udf_face_values::GetLiveCount(), nodesBefore + 2);
        arcs.DeleteAll();
    }
    EXPECT_EQ(udf_edge_values::GetLiveCount(), arcsBefore);
    EXPECT_EQ(udf_side_record::GetLiveCount(), endsBefore);
    EXPECT_EQ(udf_face_values::GetLiveCount(), nodesBefore);
}

TEST(UdfArcRecords, EdgeEntityIds) {
    const int body = pipelinetest::MakeDrilledPocketBlock(false);
    ASSERT_NE(body, 0);
    const QVEdge edge = QVBody(body).GetFirstEdge();
    ASSERT_FALSE(edge.IsNull());
    // Without the definition nothing is attached.
    FreeUdfEntityIdAttribDef();
    SetEdgeEntityId(edge, 4);
    EXPECT_EQ(GetEdgeEntityId(edge), -1);
    InitUdfEntityIdAttribDef();
    EXPECT_EQ(GetEdgeEntityId(QVEdge()), -1);
    SetEdgeEntityId(QVEdge(), 3);
    RemoveEdgeEntityId(QVEdge());
    EXPECT_EQ(GetEdgeEntityId(edge), -1);
    SetEdgeEntityId(edge, 12);
    EXPECT_EQ(GetEdgeEntityId(edge), 12);
    SetEdgeEntityId(edge, 13);
    EXPECT_EQ(GetEdgeEntityId(edge), 12);
    RemoveEdgeEntityId(edge);
    EXPECT_EQ(GetEdgeEntityId(edge), -1);
    SetEdgeEntityId(edge, 13);
    EXPECT_EQ(GetEdgeEntityId(edge), 13);
    RemoveEdgeEntityId(edge);
    // Faces carry their node ids the same way.
    const QVFace face = QVBody(body).GetFirstFace();
    SetFaceNodeId(face, 2);
    SetFaceNodeId(face, 5);
    EXPECT_EQ(GetFaceNodeId(face), 2);
    RemoveFaceNodeId(face);
    EXPECT_EQ(GetFaceNodeId(face), -1);
    EXPECT_EQ(GetFaceNodeId(QVFace()), -1);
    FreeUdfEntityIdAttribDef();
}

} // namespace
