// The graph text forms: a part graph and a feature graph written, read and written again give the
// same text; truncated and malformed texts give a one-line error and leave nothing behind; the
// id-based form and the report.
#include <gtest/gtest.h>

#include <sstream>

#include "HandGraphs.h"
#include "PipelineParts.h"
#include "udf/graph/UdfFeatureGraph.h"
#include "udf/graph/UdfPrototypes.h"

namespace {

class UdfGraphText : public ::testing::Test {
protected:
    void SetUp() override { InitUdfGraphVocabulary(); }
    void TearDown() override { TermUdfGraphVocabulary(); }

    static std::string GraphText(const udf_graph& g) {
        std::ostringstream out;
        g.WriteGraphText(out);
        return out.str();
    }
    static std::string FeatureText(const UdfFeatureGraph& g) {
        std::ostringstream out;
        g.WriteFeatureGraph(out);
        return out.str();
    }
    // The text of a feature graph of the pocket's floor and walls with the top and a side as base.
    static std::string PocketTemplateText() {
        const pipelinetest::BlindPocketPart part = pipelinetest::MakeBlindPocketBlock(false);
        std::vector<udf_face_entry> feature, base;
        for (int w : part.pockets[0].walls)
            feature.emplace_back(QVFace(w));
        feature.emplace_back(QVFace(part.pockets[0].floor));
        base.emplace_back(QVFace(part.top));
        for (int f : part.faces) {
            const QVBox box = QVFace(f).GetBox();
            if (std::fabs(box.low().y()) < 1e-6 && std::fabs(box.high().y()) < 1e-6)
                base.emplace_back(QVFace(f));
        }
        // The side and the top meet away from the pocket: their arc is pruned, leaving a gap in
        // the arc ids.
        const UdfFeatureGraph g(feature, base, 0, 0);
        EXPECT_EQ(g.number_of_edges(), 12);
        EXPECT_EQ(g.number_of_edge_ids(), 13);
        return FeatureText(g);
    }
};

TEST_F(UdfGraphText, PartAndFeatureGraphsRoundTrip) {
    const pipelinetest::BlindPocketPart part = pipelinetest::MakeBlindPocketBlock(false);
    UdfPart udfPart(part.body, 0);
    const std::string first = GraphText(udfPart.GetGraph());
    EXPECT_NE(first.find("       <arc tagID=\"0\">\n          <id> 0 </id>\n"), std::string::npos);
    std::istringstream in(first.substr(first.find("<graph>") + 7));
    udf_graph read;
    std::string error;
    ASSERT_EQ(read.ReadGraphText(in, error), 1) << error;
    EXPECT_EQ(read.number_of_nodes(), 11);
    EXPECT_EQ(read.number_of_edges(), 24);
    EXPECT_EQ(GraphText(read), first);

    // B-surface faces, cylinders and a hole's ring write values that must read back to the digit.
    struct Part {
        const char* name;
        int body;
    };
    for (const Part& p : {Part{"pocket, B-surfaces", pipelinetest::MakeBlindPocketBlock(true).body},
                          Part{"drilled pocket", pipelinetest::MakeDrilledPocketBlock(false)},
                          Part{"drilled pocket, B-surfaces", pipelinetest::MakeDrilledPocketBlock(true)}}) {
        SCOPED_TRACE(p.name);
        ASSERT_NE(p.body, 0);
        UdfPart other(p.body, 0);
        const std::string written = GraphText(other.GetGraph());
        std::istringstream again(written.substr(written.find("<graph>") + 7));
        udf_graph back;
        ASSERT_EQ(back.ReadGraphText(again, error), 1) << error;
        EXPECT_EQ(back.number_of_edges(), other.GetGraph().number_of_edges());
        EXPECT_EQ(GraphText(back), written);
    }

    const std::string feature = PocketTemplateText();
    std::istringstream featureIn(feature);
    UdfFeatureGraph back;
    ASSERT_EQ(back.ReadFeatureGraph(featureIn, error), 1) << error;
    EXPECT_EQ(FeatureText(back), feature);
    std::vector<GTL::node> marked;
    back.CollectFeatureNodes(marked);
    EXPECT_EQ(marked.size(), 5u);
    // Read back it is evaluated: its feature nodes carry their attributes again.
    EXPECT_FALSE(back.GetNodes()[0]->GetAttribs().empty());
    EXPECT_TRUE(back.GetNodes()[5]->GetAttribs().empty());
}

TEST_F(UdfGraphText, TruncatedAndMalformedTextsGiveOneLineErrors) {
    const std::string text = PocketTemplateText();
    // Every cut of the text fails cleanly, wherever it falls.
    int failures = 0;
    for (std::size_t cut = 0; cut + 20 < text.size(); cut += 37) {
        std::istringstream in(text.substr(0, cut));
        UdfFeatureGraph g;
        std::string error;
        if (g.ReadFeatureGraph(in, error) == 0) {
            ++failures;
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
            EXPECT_EQ(g.number_of_nodes(), 0);
            EXPECT_TRUE(g.GetArcs().empty());
        }
    }
    EXPECT_EQ(failures, static_cast<int>((text.size() - 20 + 36) / 37));

    const struct {
        const char* name;
        std::string from, to;
        const char* says;
    } cases[] = {
        {"a value that is no number", "<dts3> 0 </dts3>", "<dts3> three </dts3>", "expected a whole number after <dts3>"},
        {"a real that is no number", "<angle> 1.570796", "<angle> 1,57", "expected a number after <angle>"},
        {"an arc to a node not given", "<to_node tagID=\"0\"> 4 ", "<to_node tagID=\"0\"> 99 ", "does not give"},
        {"a node id given twice", "<id> 1 </id>", "<id> 0 </id>", "given twice"},
        {"a node id far out", "<id> 6 </id>", "<id> 2000000000 </id>", "out of range"},
        {"a missing end", "  </feature_graph>", "", "ends before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = text;
        const std::size_t at = bad.find(c.from);
        ASSERT_NE(at, std::string::npos);
        bad.replace(at, c.from.size(), c.to);
        std::istringstream in(bad);
        UdfFeatureGraph g;
        std::string error;
        EXPECT_EQ(g.ReadFeatureGraph(in, error), 0);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(g.number_of_nodes(), 0);
    }
    // A graph that already holds nodes is not read into.
    udf_graph full;
    udfgraphtest::AddNode(full, {});
    std::istringstream in("</graph>");
    std::string error;
    EXPECT_EQ(full.ReadGraphText(in, error), 0);
    EXPECT_EQ(full.number_of_nodes(), 1);
}

TEST_F(UdfGraphText, IdFormAndReport) {
    const std::string text = PocketTemplateText();
    std::istringstream in(text);
    UdfFeatureGraph g;
    std::string error;
    ASSERT_EQ(g.ReadFeatureGraph(in, error), 1) << error;
    std::ostringstream ids;
    g.WriteFeatureGraphById(ids);
    EXPECT_EQ(ids.str().rfind("<graph>\n<nodes>\n<node id=\"0\">\n<attributes>\n<attribute id=\"19\" name=\"udf_surface_type\">", 0), 0u);
    EXPECT_NE(ids.str().find("<feature_nodes>\n<node_id>0</node_id>\n"), std::string::npos);
    std::ostringstream report;
    g.WriteFeatureGraphReport(&report);
    EXPECT_NE(report.str().find("\nFeature faces : 5\nBase faces : 2\nOverall Size : 7\n"), std::string::npos);
    EXPECT_NE(report.str().find("Arcs : 12\n"), std::string::npos);
    g.WriteFeatureGraphReport(nullptr);
}

}  // namespace
