// The part graph after a feature was removed from the body (by the face-deletion solver), on
// pocket blocks and their B-surface copies: the feature's nodes go with their arcs, the neighbours
// are looked at again once each, and the graph then has the arcs a graph built afresh on the
// changed body has between the faces that still have nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "MIL/para/MDL/QVBody.h"
#include "PipelineParts.h"
#include "kerdepen/SOLID/QVDeleteFaceProblem.h"
#include "udf/graph/UdfGraphUpdate.h"

namespace {

std::set<std::pair<int, int>> ArcFaces(const udf_graph& g, const std::set<int>& among) {
    std::set<std::pair<int, int>> arcs;
    for (const udf_arc* arc : g.GetArcs()) {
        int a = g.GetNode(arc->GetSource())->GetEntry().GetFaceTag();
        int b = g.GetNode(arc->GetTarget())->GetEntry().GetFaceTag();
        if (!among.count(a) || !among.count(b)) continue;
        if (a > b) std::swap(a, b);
        arcs.insert({a, b});
    }
    return arcs;
}

std::set<int> NodeFaces(const udf_graph& g) {
    std::set<int> faces;
    for (const udf_node* node : g.GetNodes()) faces.insert(node->GetEntry().GetFaceTag());
    return faces;
}

class UdfGraphUpdateOnBlocks : public ::testing::TestWithParam<bool> {};

TEST_P(UdfGraphUpdateOnBlocks, RemovedPocketLeavesTheGraphOfTheChangedBody) {
    for (int nested : {0, 1}) {
        SCOPED_TRACE(nested);
        const pipelinetest::BlindPocketPart part =
            nested ? pipelinetest::MakeNestedPocketBlock(GetParam()) : pipelinetest::MakeBlindPocketBlock(GetParam());
        ASSERT_NE(part.body, 0);
        const pipelinetest::BlindPocketFaces& pocket = part.pockets.back();
        std::vector<int> faces = pocket.walls;
        faces.push_back(pocket.floor);
        UdfPart udfPart(part.body, 0);
        UdfPartGraph& g = udfPart.GetGraph();
        std::vector<GTL::node> featureNodes;
        for (const udf_node* node : g.GetNodes())
            if (std::find(faces.begin(), faces.end(), node->GetEntry().GetFaceTag()) != faces.end())
                featureNodes.push_back(node->GetKitNode());
        ASSERT_EQ(featureNodes.size(), faces.size());
        std::set<int> neighbourIds;
        for (GTL::node n : featureNodes)
            for (GTL::node m : g.adj_nodes(n))
                if (std::find(featureNodes.begin(), featureNodes.end(), m) == featureNodes.end()) neighbourIds.insert(m.id());

        QVDeleteFaceInput input;
        input.faces = faces;
        input.kind = 0;
        QVDeleteFaceOptions options;
        options.verifyResult = 0;
        options.makeFeatureSolid = 0;
        QVDeleteFaceProblem problem;
        QVBody solid;
        ASSERT_EQ(problem.Solve(QVBody(part.body), &input, options, solid), 1);

        UdfGraphUpdate update;
        UpdatePartGraph(&udfPart, featureNodes, &update);
        std::vector<int> removed, updated;
        for (GTL::node n : update.removed) removed.push_back(n.id());
        for (GTL::node n : update.updated) updated.push_back(n.id());
        std::vector<int> featureIds;
        for (GTL::node n : featureNodes) featureIds.push_back(n.id());
        EXPECT_EQ(removed, featureIds);
        EXPECT_FALSE(updated.empty());
        EXPECT_EQ(std::set<int>(updated.begin(), updated.end()).size(), updated.size());
        for (int id : updated) EXPECT_TRUE(neighbourIds.count(id));
        EXPECT_TRUE(update.other.empty());

        // Every node stands for a face of the body, and the arcs between them are those of a graph
        // of the changed body.
        QVTagList bodyFaces;
        QVBody(part.body).GetAllFaces(bodyFaces);
        std::set<int> alive;
        for (int i = 0; i < bodyFaces.num_entry(); ++i) alive.insert(bodyFaces[i]);
        const std::set<int> nodes = NodeFaces(g);
        for (int f : nodes) EXPECT_TRUE(alive.count(f)) << f;
        EXPECT_EQ(static_cast<int>(g.number_of_nodes()), static_cast<int>(nodes.size()));
        UdfPart fresh(part.body, 0);
        EXPECT_EQ(ArcFaces(g, nodes), ArcFaces(fresh.GetGraph(), nodes));
        // A kept node's face values are those measured on the changed face.
        for (const udf_node* node : g.GetNodes()) {
            for (const udf_node* again : fresh.GetGraph().GetNodes()) {
                if (again->GetEntry().GetFaceTag() != node->GetEntry().GetFaceTag()) continue;
                for (int k = 1; k <= 14; ++k)
                    EXPECT_EQ(node->GetEntry().GetFaceDtsNumber(k), again->GetEntry().GetFaceDtsNumber(k)) << k;
            }
        }
        QVBody(part.body).DeleteBody();
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, UdfGraphUpdateOnBlocks, ::testing::Values(false, true));

TEST(UdfGraphUpdate, NothingWithoutAPartOrARecord) {
    UdfGraphUpdate update;
    UpdatePartGraph(nullptr, {}, &update);
    EXPECT_TRUE(update.updated.empty() && update.removed.empty());
    UdfPart empty(0, 0);
    UpdatePartGraph(&empty, {}, nullptr);
    UpdatePartGraph(&empty, {}, &update);
    EXPECT_TRUE(update.updated.empty() && update.removed.empty());
}

}  // namespace
