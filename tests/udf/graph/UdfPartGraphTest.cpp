// The part graph of blocks made with OCCT (a blind pocket, a drilled hole, a top split along a
// zig-zag), each also as a B-surface copy: one node per face with its values, one arc per run of
// edges between two faces with its edge values, node marks, and the graph's records freed with it.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepFeat_SplitShape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeWedge.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <BRep_Tool.hxx>
#include <BRepAdaptor_Surface.hxx>

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "MIL/para/MDL/QVBody.h"
#include "MilFixtures.h"
#include "PipelineParts.h"
#include "PocketFixtures.h"
#include "udf/graph/UdfGraph.h"

namespace {

bool Close(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

// The node whose face's box passes the test; null when none or several do.
const udf_node* FindNode(const udf_graph& g, const std::function<bool(const QVPosition&, const QVPosition&)>& test) {
    const udf_node* found = nullptr;
    for (const udf_node* n : g.GetNodes()) {
        const QVBox box = n->GetFace().GetBox();
        if (test(box.low(), box.high())) {
            if (found)
                return nullptr;
            found = n;
        }
    }
    return found;
}

// Arcs between two nodes, either way round.
std::vector<const udf_arc*> ArcsBetween(const udf_graph& g, const udf_node* a, const udf_node* b) {
    std::vector<const udf_arc*> arcs;
    for (const GTL::edge e : g.adj_edges(a->GetKitNode()))
        if (g.opposite(a->GetKitNode(), e) == b->GetKitNode())
            arcs.push_back(g.GetArc(e));
    return arcs;
}

// Every face a node in body order with ids from 0, every arc between the faces of its first side's
// coedge and its partner's, and no two faces joined twice; returns the number of arcs.
int CheckStructure(const udf_graph& g, int body) {
    const std::vector<int> faces = miltest::FacesOf(body);
    EXPECT_EQ(g.number_of_nodes(), static_cast<int>(faces.size()));
    for (std::size_t i = 0; i < g.GetNodes().size() && i < faces.size(); ++i) {
        EXPECT_EQ(g.GetNodes()[i]->GetFace().GetTag(), faces[i]);
        EXPECT_EQ(g.GetNodes()[i]->GetId(), static_cast<int>(i));
        EXPECT_NE(g.GetNodes()[i]->GetEntry().GetValues(), nullptr);
    }
    std::set<std::pair<int, int>> pairs;
    for (const udf_arc* arc : g.GetArcs()) {
        const udf_node* s = g.GetNode(arc->GetSource());
        const udf_node* t = g.GetNode(arc->GetTarget());
        const QVCoEdge c = arc->GetData().GetCoEdge();
        EXPECT_EQ(s->GetFace().GetTag(), c.GetFace().GetTag());
        EXPECT_EQ(t->GetFace().GetTag(), c.GetAdjacentFace().GetTag());
        EXPECT_NE(arc->GetData().GetValues(), nullptr);
        EXPECT_TRUE(pairs.insert({std::min(s->GetId(), t->GetId()), std::max(s->GetId(), t->GetId())}).second);
    }
    return g.number_of_edges();
}

class UdfPartGraphOnBlocks : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { InitUdfEntityIdAttribDef(); }
    void TearDown() override { FreeUdfEntityIdAttribDef(); }
};

TEST_P(UdfPartGraphOnBlocks, BlindPocketNodesAndArcs) {
    const pipelinetest::BlindPocketPart part = pipelinetest::MakeBlindPocketBlock(GetParam());
    ASSERT_NE(part.body, 0);
    const int valuesBefore = udf_face_values::GetLiveCount();
    {
        UdfPart udfPart(part.body, 0);
        const UdfPartGraph& g = udfPart.GetGraph();
        // Block 12 edges, the opening 4, the pocket's corners 4 and its floor 4.
        EXPECT_EQ(CheckStructure(g, part.body), 24);
        EXPECT_EQ(udf_face_values::GetLiveCount(), valuesBefore + 11);

        const udf_node* top = FindNode(g, [](const QVPosition& lo, const QVPosition& hi) {
            return Close(lo.z(), 10) && Close(hi.z(), 10);
        });
        const udf_node* floor = FindNode(g, [](const QVPosition& lo, const QVPosition& hi) {
            return Close(lo.z(), 5) && Close(hi.z(), 5);
        });
        const udf_node* wall = FindNode(g, [](const QVPosition& lo, const QVPosition& hi) {
            return Close(lo.x(), 5) && Close(hi.x(), 5);
        });
        ASSERT_TRUE(top && floor && wall);
        struct Expect {
            const udf_node* node;
            std::map<int, int> dts;
            int surfaceType;
            QVVector axis;
        };
        const Expect expected[] = {
            // Four convex edges outside, an opening of four convex edges inside.
            {top, {{1, 4}, {2, 0}, {3, 4}, {7, 1}, {4, 0}, {9, 0}, {10, 1}, {11, 0}}, 0, QVVector(0, 0, 1)},
            // Four concave edges.
            {floor, {{1, 0}, {2, 4}, {3, 0}, {10, 1}, {11, 0}}, 0, QVVector(0, 0, 1)},
            // The rim convex, two corners and the floor concave: two changes of convexity.
            {wall, {{1, 1}, {2, 3}, {10, 1}, {11, 2}}, 0, QVVector(1, 0, 0)},
        };
        for (const Expect& e : expected) {
            SCOPED_TRACE(e.node->GetId());
            const udf_face_entry& entry = e.node->GetEntry();
            for (const auto& [k, v] : e.dts)
                EXPECT_EQ(entry.GetFaceDtsNumber(k), v) << "dts" << k;
            EXPECT_EQ(entry.GetFaceDtsNumber(12), 0);
            EXPECT_EQ(entry.GetFaceDtsNumber(15), 0);
            EXPECT_EQ(entry.GetSurfaceType(), e.surfaceType);
            EXPECT_EQ(entry.GetVolumeSense(), 0);
            EXPECT_TRUE(entry.GetAxisDirection() == e.axis);
        }
        EXPECT_NEAR(floor->GetEntry().GetOuterLoopLength(), 40.0, 1e-6);
        EXPECT_NEAR(top->GetEntry().GetOuterLoopLength(), 80.0, 1e-6);

        const std::vector<const udf_arc*> rim = ArcsBetween(g, top, wall);
        const std::vector<const udf_arc*> foot = ArcsBetween(g, floor, wall);
        ASSERT_EQ(rim.size(), 1u);
        ASSERT_EQ(foot.size(), 1u);
        EXPECT_EQ(rim[0]->GetData().GetConvexity(), 0);
        EXPECT_EQ(rim[0]->GetData().GetShape(), 2);
        EXPECT_EQ(foot[0]->GetData().GetConvexity(), 1);
        EXPECT_EQ(foot[0]->GetData().GetShape(), 1);
        EXPECT_NEAR(foot[0]->GetData().GetLength(), 10.0, 1e-4);
        EXPECT_TRUE(ArcsBetween(g, top, floor).empty());
        // No face is left carrying a node id.
        EXPECT_EQ(GetFaceNodeId(top->GetFace()), -1);
    }
    EXPECT_EQ(udf_face_values::GetLiveCount(), valuesBefore);
}

TEST_P(UdfPartGraphOnBlocks, DrilledHoleRingsAndMarks) {
    const int body = pipelinetest::MakeDrilledPocketBlock(GetParam());
    ASSERT_NE(body, 0);
    UdfPart udfPart(body, 0);
    UdfPartGraph& g = udfPart.GetGraph();
    // The hole's wall meets the top and the bottom in one closed edge each; its seam joins it to
    // itself and gives no arc.
    EXPECT_EQ(CheckStructure(g, body), 26);
    const udf_node* hole = FindNode(g, [](const QVPosition& lo, const QVPosition& hi) {
        return Close(lo.x(), 15.5) && Close(hi.x(), 18.5) && Close(hi.z() - lo.z(), 10);
    });
    const udf_node* top = FindNode(g, [](const QVPosition& lo, const QVPosition& hi) {
        return Close(lo.z(), 10) && Close(hi.z(), 10);
    });
    ASSERT_TRUE(hole && top);
    const udf_face_entry& wall = hole->GetEntry();
    EXPECT_EQ(wall.GetSurfaceType(), 2);
    EXPECT_EQ(wall.GetVolumeSense(), -1);
    EXPECT_NEAR(std::fabs(wall.GetAxisDirection().z()), 1.0, 1e-9);
    EXPECT_EQ(wall.GetFaceDtsNumber(10), 2);  // each ring winds once about the axis
    EXPECT_EQ(wall.GetFaceDtsNumber(1), 2);
    // The top: the pocket's opening and the hole's ring, both convex only.
    EXPECT_EQ(top->GetEntry().GetFaceDtsNumber(3), 5);
    EXPECT_EQ(top->GetEntry().GetFaceDtsNumber(7), 2);
    const std::vector<const udf_arc*> ring = ArcsBetween(g, top, hole);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0]->GetData().GetConvexity(), 0);
    EXPECT_NEAR(ring[0]->GetData().GetAnalyticAngle(), 0.0, 1e-6);

    EXPECT_EQ(g.GetNodeMark(hole->GetKitNode()), 0);
    g.SetNodeMark(hole->GetKitNode(), 1);
    g.MarkNodes({top->GetKitNode(), GTL::node()}, 1);
    EXPECT_EQ(g.GetNodeMark(hole->GetKitNode()), 1);
    EXPECT_EQ(g.GetNodeMark(top->GetKitNode()), 1);
    g.ClearNodeMarks(g);
    EXPECT_EQ(g.GetNodeMark(top->GetKitNode()), 0);
}

// The top of a block split into two faces along a zig-zag of three edges.
int MakeZigZagTop(bool bsurfaces) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
    TopoDS_Face top;
    for (TopExp_Explorer it(box, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face f = TopoDS::Face(it.Current());
        BRepAdaptor_Surface s(f);
        if (s.GetType() == GeomAbs_Plane && std::fabs(s.Value(0, 0).Z() - 10) < 1e-9 &&
            std::fabs(s.Plane().Axis().Direction().Z()) > 0.5)
            top = f;
    }
    EXPECT_FALSE(top.IsNull());
    BRepBuilderAPI_MakePolygon zigzag(gp_Pnt(0, 10, 10), gp_Pnt(7, 14, 10), gp_Pnt(13, 6, 10), gp_Pnt(20, 10, 10));
    BRepFeat_SplitShape split(box);
    split.Add(zigzag.Wire(), top);
    split.Build();
    EXPECT_TRUE(split.IsDone());
    return split.IsDone() ? pockettest::ToBody(split.Shape(), bsurfaces, false) : 0;
}

TEST_P(UdfPartGraphOnBlocks, RunOfEdgesGivesOneArc) {
    const int body = MakeZigZagTop(GetParam());
    ASSERT_NE(body, 0);
    UdfPart udfPart(body, 0);
    const UdfPartGraph& g = udfPart.GetGraph();
    ASSERT_EQ(g.number_of_nodes(), 7);
    // The block's 12 edges, two of them split at the zig-zag's ends, and one arc for its run of three.
    EXPECT_EQ(CheckStructure(g, body), 15);
    const udf_node* left = FindNode(g, [](const QVPosition& lo, const QVPosition& hi) {
        return Close(lo.z(), 10) && Close(hi.z(), 10) && Close(lo.y(), 0);
    });
    const udf_node* right = FindNode(g, [](const QVPosition& lo, const QVPosition& hi) {
        return Close(lo.z(), 10) && Close(hi.z(), 10) && Close(hi.y(), 20);
    });
    ASSERT_TRUE(left && right);
    const std::vector<const udf_arc*> run = ArcsBetween(g, left, right);
    ASSERT_EQ(run.size(), 1u);
    // The arc's run spans the zig-zag from end to end, whichever way it was walked.
    const QVPosition a = run[0]->GetData().GetRunStart();
    const QVPosition b = run[0]->GetData().GetRunEnd();
    EXPECT_NEAR(std::fabs(a.x() - b.x()), 20.0, 1e-6);
    // The shared edges are smooth between coplanar faces: neither face counts them.
    EXPECT_EQ(left->GetEntry().GetFaceDtsNumber(1), 3);
}

TEST(UdfPartGraph, SheetEdgesWithOneSideGiveNoArcAndNoKernelFailure) {
    // Two planes folded back at x = 0: the fold joins them, every other edge has one side only.
    const miltest::Prism sheet = miltest::MakeFlatFold();
    ASSERT_NE(sheet.body, 0);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    UdfPart part(sheet.body, 1);
    const std::string out = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find("MIL :"), std::string::npos) << out;
    EXPECT_EQ(part.GetGraph().number_of_nodes(), 2);
    EXPECT_EQ(part.GetGraph().number_of_edges(), 1);
}

TEST_P(UdfPartGraphOnBlocks, VertexArcsOnlyAtVerticesOfFourEdges) {
    // A square pyramid: its base corners join three edges each, its apex four.
    const TopoDS_Shape pyramid = BRepPrimAPI_MakeWedge(10, 10, 10, 5, 5, 5, 5).Shape();
    const int body = pockettest::ToBody(pyramid, GetParam(), false);
    ASSERT_NE(body, 0);
    UdfPart plain(body, 0);
    EXPECT_EQ(plain.GetGraph().number_of_nodes(), 5);
    EXPECT_EQ(plain.GetGraph().number_of_edges(), 8);
    UdfPart withVertexArcs(body, 1);
    const UdfPartGraph& g = withVertexArcs.GetGraph();
    ASSERT_EQ(g.number_of_edges(), 9);
    // The vertex arc joins two sides that share no edge, across the apex.
    const udf_arc* apex = g.GetArcs().back();
    const GTL::node a = apex->GetSource(), b = apex->GetTarget();
    EXPECT_NE(a, b);
    int between = 0;
    for (const GTL::edge e : g.adj_edges(a))
        between += g.opposite(a, e) == b ? 1 : 0;
    EXPECT_EQ(between, 1);
}

TEST(UdfPartGraph, EmptyFaceListLeavesTheGraphAsItWas) {
    miltest::StartKernel();
    udf_graph g;
    g.BuildFaceGraph({});
    EXPECT_EQ(g.number_of_nodes(), 0);
    EXPECT_EQ(g.get_add_vertex_arcs(), 1);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, UdfPartGraphOnBlocks, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurface" : "Analytic"; });

}  // namespace
