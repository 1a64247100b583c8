// The faceset grammar on plates made with OCCT (also as B-surface copies): a template of one of
// three identical pockets finds all three from the part graph, each once; the same template finds
// nothing on a block with a boss; the clue face, the rule and the accepted occurrence; the grammar
// text read back finds the same pockets.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "PipelineParts.h"
#include "PocketFixtures.h"
#include "udf/graph/UdfFacesetGrammar.h"
#include "udf/graph/UdfPrototypes.h"

namespace {

bool PlateNear(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

// The plate [0, 70] x [0, 20] x [0, 10] with three pockets 10 x 10 x 5 cut from its top at x = 5,
// 30 and 55; each pocket's walls and floor, and the top.
struct ThreePocketPlate {
    int body = 0;
    int top = 0;
    std::vector<std::vector<int>> pockets;  // walls, then the floor
};

ThreePocketPlate MakeThreePocketPlate(bool bsurfaces) {
    ThreePocketPlate plate;
    TopoDS_Shape shape = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(70, 20, 10)).Shape();
    const double x0[] = {5, 30, 55};
    for (const double x : x0) {
        BRepAlgoAPI_Cut cut(shape, BRepPrimAPI_MakeBox(gp_Pnt(x, 5, 5), gp_Pnt(x + 10, 15, 12)).Shape());
        EXPECT_TRUE(cut.IsDone());
        shape = cut.Shape();
    }
    plate.body = pockettest::ToBody(shape, bsurfaces);
    if (!plate.body)
        return plate;
    plate.pockets.resize(3);
    std::vector<int> floors(3, 0);
    for (const int f : miltest::FacesOf(plate.body)) {
        const QVBox box = QVFace(f).GetBox();
        const QVPosition lo = box.low(), hi = box.high();
        if (PlateNear(lo.z(), 10) && PlateNear(hi.z(), 10) && PlateNear(lo.x(), 0))
            plate.top = f;
        for (int i = 0; i < 3; ++i) {
            if (lo.x() < x0[i] - 1e-6 || hi.x() > x0[i] + 10 + 1e-6 || lo.y() < 5 - 1e-6 || hi.y() > 15 + 1e-6)
                continue;
            if (PlateNear(lo.z(), 5) && PlateNear(hi.z(), 5))
                floors[static_cast<std::size_t>(i)] = f;
            else if (PlateNear(lo.z(), 5) && PlateNear(hi.z(), 10))
                plate.pockets[static_cast<std::size_t>(i)].push_back(f);
        }
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plate.pockets[static_cast<std::size_t>(i)].size(), 4u);
        EXPECT_NE(floors[static_cast<std::size_t>(i)], 0);
        plate.pockets[static_cast<std::size_t>(i)].push_back(floors[static_cast<std::size_t>(i)]);
    }
    EXPECT_NE(plate.top, 0);
    return plate;
}

// Every part node from which the grammar is accepted, with the part faces its target graph's feature
// nodes stand on; refusals counted apart.
struct Found {
    std::vector<std::set<int>> featureFaces;
    std::vector<int> startFaces;
    int refused = 0;
};

Found FindAll(UdfGrammar& grammar, UdfPart& part) {
    Found found;
    UdfPartGraph& g = part.GetGraph();
    for (const udf_node* node : g.GetNodes()) {
        if (!grammar.Begin(&part, node->GetKitNode()))
            continue;
        if (!grammar.Verify()) {
            found.refused += grammar.WasExhausted();
            continue;
        }
        const UdfSymbolInstance& match = grammar.CurrentInstance();
        std::vector<GTL::node> feature;
        match.symbol->GetGraph()->CollectFeatureNodes(feature);
        std::set<int> faces;
        for (const GTL::node n : feature)
            if (const udf_node* image = g.GetNode(match.node_map[n]))
                faces.insert(image->GetFace().GetTag());
        found.featureFaces.push_back(faces);
        found.startFaces.push_back(node->GetFace().GetTag());
    }
    return found;
}

class UdfFacesetGrammarOnPlate : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        InitUdfGraphVocabulary();
        plate = MakeThreePocketPlate(GetParam());
        ASSERT_NE(plate.body, 0);
        data.featureFaces = plate.pockets[0];
        data.baseFaces = {plate.top};
    }
    void TearDown() override { TermUdfGraphVocabulary(); }

    std::set<int> Faces(int pocket) const {
        const std::vector<int>& p = plate.pockets[static_cast<std::size_t>(pocket)];
        return std::set<int>(p.begin(), p.end());
    }
    void ExpectThreePockets(const Found& found) const {
        EXPECT_EQ(found.refused, 0);
        ASSERT_EQ(found.featureFaces.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(std::count(found.featureFaces.begin(), found.featureFaces.end(), Faces(i)), 1) << i;
    }

    ThreePocketPlate plate;
    UdfFacesetGrammarData data;
};

TEST_P(UdfFacesetGrammarOnPlate, FindsEveryPocketOnceFromThePartGraph) {
    UdfFacesetGrammar grammar(&data);
    ASSERT_EQ(grammar.GetSymbolCount(), 2);
    ASSERT_EQ(grammar.GetRuleCount(), 1);
    const UdfRule* rule = grammar.GetRule(0);
    EXPECT_EQ(rule->GetName(), "FacesetRule");
    EXPECT_EQ(rule->start_symbol, grammar.GetSymbol(0));
    EXPECT_EQ(rule->target_symbol, grammar.GetSymbol(1));
    EXPECT_EQ(rule->next_symbol, grammar.GetSymbol(1));
    EXPECT_EQ(grammar.FeatureGraph(), grammar.GetSymbol(1)->GetGraph());
    // The floor is the clue: it ties with the walls on loops and convexity counts and degree, and
    // has no convexity change along its outer loop. The rule grows from it.
    EXPECT_EQ(data.clueFace, plate.pockets[0].back());
    const UdfFeatureGraph& target = *grammar.FeatureGraph();
    const GTL::node clue = rule->GetNodeOrder().front();
    EXPECT_EQ(target.GetNode(clue)->GetFace().GetTag(), data.clueFace);
    EXPECT_EQ(rule->GetNodeOrder().size(), 6u);
    // The start node carries what the clue has inside the whole template.
    const udf_node* start = grammar.GetSymbol(0)->GetGraph()->GetNodes().front();
    EXPECT_EQ(start->GetAttribs().size(), target.GetNode(clue)->GetAttribs().size());

    // The report ends with the clue node's id in the target graph.
    std::ostringstream report;
    grammar.WriteReport(report);
    const std::string ending = "\nClue Face Number : " + std::to_string(clue.id()) + " \n";
    ASSERT_GE(report.str().size(), ending.size());
    EXPECT_EQ(report.str().substr(report.str().size() - ending.size()), ending);

    UdfPart part(plate.body, 0);
    const Found found = FindAll(grammar, part);
    ExpectThreePockets(found);
    // Each from its own floor.
    std::set<int> floors;
    for (const auto& p : plate.pockets)
        floors.insert(p.back());
    EXPECT_EQ(std::set<int>(found.startFaces.begin(), found.startFaces.end()), floors);

    // The accepted occurrence holds the start part node only, and every matched part arc.
    const udf_node* floor = nullptr;
    for (const udf_node* n : part.GetGraph().GetNodes())
        if (n->GetFace().GetTag() == plate.pockets[2].back())
            floor = n;
    ASSERT_TRUE(floor);
    ASSERT_EQ(grammar.Begin(&part, floor->GetKitNode()), 1);
    ASSERT_EQ(grammar.Verify(), 1);
    EXPECT_EQ(grammar.IsAccepted(), 1);
    EXPECT_EQ(grammar.CurrentInstance().part_nodes, std::vector<GTL::node>{floor->GetKitNode()});
    EXPECT_EQ(static_cast<int>(grammar.CurrentInstance().part_arcs.size()), target.number_of_edges());

    // A face taken by a recognised feature is no start: the pocket whose floor is marked goes.
    part.GetGraph().SetNodeMark(floor->GetKitNode(), 1);
    EXPECT_EQ(FindAll(grammar, part).featureFaces.size(), 2u);
}

TEST_P(UdfFacesetGrammarOnPlate, FindsNothingOnAnotherPart) {
    UdfFacesetGrammar grammar(&data);
    const pipelinetest::BlindPocketPart boss = pipelinetest::MakeBossBlock(GetParam());
    ASSERT_NE(boss.body, 0);
    UdfPart part(boss.body, 0);
    const Found found = FindAll(grammar, part);
    EXPECT_TRUE(found.featureFaces.empty());
    EXPECT_EQ(found.refused, 0);
}

TEST_P(UdfFacesetGrammarOnPlate, TextReadBackFindsTheSamePockets) {
    UdfFacesetGrammar grammar(&data);
    std::ostringstream text;
    grammar.Write(text);
    text << "</feature_grammar>\n";
    std::istringstream in(text.str());
    UdfFacesetGrammar read;
    std::string error;
    ASSERT_EQ(read.Read(in, error), 1) << error;
    EXPECT_EQ(read.FeatureGraph(), nullptr);
    ASSERT_EQ(read.GetRuleCount(), 1);
    UdfPart part(plate.body, 0);
    // The same structure and clue; the levels are the defaults that evaluating the text gives.
    ASSERT_TRUE(read.GetSymbol(1) && read.GetSymbol(1)->GetGraph());
    UdfFeatureGraph& t = *read.GetSymbol(1)->GetGraph();
    EXPECT_EQ(t.number_of_nodes(), grammar.FeatureGraph()->number_of_nodes());
    EXPECT_EQ(t.number_of_edges(), grammar.FeatureGraph()->number_of_edges());
    EXPECT_EQ(read.GetRule(0)->GetNodeOrder().front(), grammar.GetRule(0)->GetNodeOrder().front());
    // A graph read from text has no edges to measure: its arc lengths read 0 and must be relaxed,
    // as the construction from template data relaxes them, before it matches a part.
    EXPECT_TRUE(FindAll(read, part).featureFaces.empty());
    t.SetCategoryLevel(8, 0, -1);
    ExpectThreePockets(FindAll(read, part));
    // A text with one graph gives no grammar, and Begin then refuses.
    std::istringstream half(text.str().substr(0, text.str().find("<target_graph>")));
    UdfFacesetGrammar broken;
    EXPECT_EQ(broken.Read(half, error), 0);
    EXPECT_EQ(broken.GetSymbolCount(), 0);
    EXPECT_EQ(broken.Begin(&part, part.GetGraph().GetNodes().front()->GetKitNode()), 0);
}

TEST_P(UdfFacesetGrammarOnPlate, OptionsAndEmptyTemplates) {
    // Without the surrounding faces the target has the feature nodes alone, and still finds all
    // three; the entity ids of the template faces go to the graph's map.
    data.relaxSurroundingGeometry = 1;
    data.hasEntityMap = 1;
    for (std::size_t i = 0; i < data.featureFaces.size(); ++i)
        data.entityMap.emplace_back(100 + static_cast<std::int64_t>(i), data.featureFaces[i]);
    data.entityMap.emplace_back(99, plate.top);
    UdfFacesetGrammar relaxed(&data);
    ASSERT_TRUE(relaxed.FeatureGraph());
    EXPECT_EQ(relaxed.FeatureGraph()->number_of_nodes(), 5);
    EXPECT_EQ(data.graphEntityMap.size(), 5u);
    EXPECT_TRUE(data.graphEdgeTags.empty());
    UdfPart part(plate.body, 0);
    ExpectThreePockets(FindAll(relaxed, part));
    // No feature faces: the empty grammar, which starts nowhere.
    UdfFacesetGrammarData none;
    UdfFacesetGrammar empty(&none);
    EXPECT_EQ(empty.GetSymbolCount(), 0);
    EXPECT_EQ(empty.Begin(&part, part.GetGraph().GetNodes().front()->GetKitNode()), 0);
    UdfFacesetGrammar null(nullptr);
    std::ostringstream nothing;
    null.Write(nothing);
    null.WriteReport(nothing);
    EXPECT_TRUE(nothing.str().empty());
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, UdfFacesetGrammarOnPlate, ::testing::Bool());

}  // namespace
