// The grammar of a faceset template: two symbols and one rule. The target symbol's graph is the
// template's feature graph (its feature faces and, unless the surrounding faces are relaxed, the
// base faces around them) with the comparison levels that the template's options ask for; the start
// symbol's graph is the clue face alone, the template's most distinctive feature face. The rule
// "FacesetRule" grows an occurrence of the clue face into one of the whole template: Begin places
// the clue on a candidate part node, Verify matches the target graph around it, and the match is
// accepted once the grammar stands on the target symbol.
//
// The grammar reads the template through a plain record that the template's owner fills, and
// writes into it the clue face and the entity ids of the target graph.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <utility>
#include <vector>

#include "udf/graph/UdfGrammar.h"

struct UdfFacesetGrammarData {
    // Read.
    std::vector<int> featureFaces;
    std::vector<int> baseFaces;
    // Two face subsets whose angles may vary: along edges between the two lists by the cross
    // tolerance, along edges inside the second list by the inner tolerance (radians; near 0 is off).
    std::vector<int> firstAngleFaces;
    std::vector<int> secondAngleFaces;
    int relaxGeometry = 1;
    double relaxedAngleTolerance = 3.14159265358979;
    double crossAngleTolerance = 0;
    double innerAngleTolerance = 0;
    double templateTolerance = 0.15;
    int axisToleranceOn = 0;
    int geom = 0;
    int topol = 0;
    int fineAngles = 0;
    int relaxSurroundingGeometry = 0;
    int recognizeSameSizeFeatures = 0;
    int ignoreInnerLoopPockets = 0;
    // The template's entity ids: (id, entity tag); no map at all when hasEntityMap is 0.
    int hasEntityMap = 0;
    std::vector<std::pair<std::int64_t, int>> entityMap;

    // Written by the grammar's construction.
    int clueFace = 0;
    std::vector<std::pair<std::int64_t, int>> graphEntityMap;
    std::vector<int> graphEdgeTags;
};

class UdfFacesetGrammar : public UdfGrammar {
public:
    // The empty grammar, to be filled by Read.
    UdfFacesetGrammar() = default;
    // Null data, or data without feature faces, gives the empty grammar (Begin then answers 0).
    explicit UdfFacesetGrammar(UdfFacesetGrammarData* data);
    ~UdfFacesetGrammar() override;

    int IsAccepted() override;
    // The target graph's report and the clue node's id in it; nothing without both symbols and the rule.
    void WriteReport(std::ostream& out) override;
    // The start and target graphs; nothing without both symbols.
    void Write(std::ostream& out) override;
    // Reads the two graphs up to "</feature_grammar>" (or the end) and makes the symbols and the
    // rule when both were there. 1 when they were, 0 otherwise (the grammar then stays empty), with a
    // one-line error for a graph that does not read.
    int Read(std::istream& in, std::string& error);

    // The target graph of a grammar built from template data; null otherwise.
    UdfFeatureGraph* FeatureGraph() const { return m_featureGraph; }
    const UdfFacesetGrammarData* TemplateData() const { return m_data; }

    // The feature node of the graph that is most distinctive (its loops, tangent runs, convexity
    // counts, degree, then fewer DTS 11 and 12, surface type, outer loop length); the first listed on
    // ties; null without feature nodes. The flag leaves pocket-like inner loops out of the counts.
    static GTL::node ChooseClueNode(UdfFeatureGraph* graph, int ignoreInnerLoopPockets);
    static int IsBetterClueNode(const UdfFeatureGraph& graph, GTL::node x, GTL::node best, int ignoreInnerLoopPockets);

private:
    void SetLevels(UdfFeatureGraph& target);
    void SetAngleLevels(UdfFeatureGraph& target);
    void RecordTemplateEntityIds(const UdfFeatureGraph& target);
    void AddSymbolsAndRule(UdfFeatureGraph* start, UdfFeatureGraph* target, GTL::node clue, const char* name);

    UdfFacesetGrammarData* m_data = nullptr;
    UdfFeatureGraph* m_featureGraph = nullptr;
};
