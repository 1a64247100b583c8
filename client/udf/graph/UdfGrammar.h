// The graph grammar by which a user-defined feature is recognised. Its symbols are feature graphs;
// a rule says how an occurrence of its start symbol in the part graph grows into an occurrence of
// its next symbol: the rule's target graph is matched into the part graph, seeded with the part
// nodes and arcs that the start occurrence already fixes, and the matched part nodes and arcs that
// the rule's match maps select join the new occurrence. A match is accepted when the rules have
// carried the occurrence to an accepted symbol; a rule marked `backtrack` saves the state after it
// applies, so that a rejected match can go back and ask for the next match of that step.
//
// Ownership: the grammar owns its symbols (and through them their graphs) and its rules; rules,
// occurrences and states only point at symbols and graphs.
//
// Cost: every rule application runs the matcher under its step bound, and one verification applies
// at most `kMaxApplications` rules after each Begin. When either bound stops the search, the match is refused (the
// answer 0) and `WasExhausted` says so, so that a caller can tell a refusal from "no such feature".
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "graph/graph.h"
#include "udf/graph/UdfFeatureGraph.h"

class UdfSymbol {
public:
    UdfSymbol() = default;
    // Takes the graph; copies the name when given.
    explicit UdfSymbol(UdfFeatureGraph* graph, const char* name = nullptr);
    ~UdfSymbol();
    UdfSymbol(const UdfSymbol&) = delete;
    UdfSymbol& operator=(const UdfSymbol&) = delete;

    UdfFeatureGraph* GetGraph() const { return m_graph; }
    const std::string& GetName() const { return m_name; }
    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }

private:
    UdfFeatureGraph* m_graph = nullptr;
    std::string m_name;
    int m_id = 0;
};

// What a rule is made from. With the start and next symbols given, the start-target maps over the
// start graph and the next-target maps over the next graph are made null; with the target symbol too,
// the match maps say 0 for every target node and 1 for every target arc, and nothing may share.
struct UdfRuleMaps {
    UdfRuleMaps() = default;
    UdfRuleMaps(UdfSymbol* start, UdfSymbol* target, UdfSymbol* next);

    UdfSymbol* start_symbol = nullptr;
    UdfSymbol* target_symbol = nullptr;
    UdfSymbol* next_symbol = nullptr;
    GTL::node_map<GTL::node> start_target_node_map;
    GTL::edge_map<GTL::edge> start_target_arc_map;
    GTL::node_map<GTL::node> next_target_node_map;
    GTL::edge_map<GTL::edge> next_target_arc_map;
    GTL::node_map<int> node_match_map{0};
    GTL::node_map<int> node_rematch_map{0};
    GTL::edge_map<int> arc_match_map{0};
    GTL::edge_map<int> arc_rematch_map{0};
};

class UdfRule : public UdfRuleMaps {
public:
    // Copies the maps and the name; computes the node order.
    UdfRule(const UdfRuleMaps& maps, const char* name = nullptr);

    const std::string& GetName() const { return m_name; }
    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    // The target nodes the matcher places, in order: the images of the start graph's mapped nodes
    // (base nodes first), then the rest of what the first of them reaches (FeatureNodeOrder).
    const std::vector<GTL::node>& GetNodeOrder() const { return m_nodeOrder; }
    int GetBacktrack() const { return m_backtrack; }
    void SetBacktrack(int flag) { m_backtrack = flag; }
    // The target node that the start-target node map gives for a start node.
    GTL::node NodeMappedByRule(GTL::node startNode) const { return start_target_node_map[startNode]; }

private:
    void ComputeNodeOrder();

    std::vector<GTL::node> m_nodeOrder;
    std::string m_name;
    int m_id = 0;
    int m_backtrack = 0;
};

// One occurrence of a symbol in the part graph: where each symbol node and arc stands, and the part
// nodes and arcs the occurrence claims.
struct UdfSymbolInstance {
    UdfSymbolInstance() = default;
    UdfSymbolInstance(UdfSymbol* symbol, udf_graph* partGraph);

    UdfSymbol* symbol = nullptr;
    udf_graph* part_graph = nullptr;
    GTL::node_map<GTL::node> node_map;
    GTL::edge_map<GTL::edge> arc_map;
    std::vector<GTL::node> part_nodes;
    std::vector<GTL::edge> part_arcs;
};

struct UdfGrammarState {
    UdfGrammarState() = default;
    explicit UdfGrammarState(const UdfSymbolInstance& start) : current(start), previous(start) {}

    UdfSymbolInstance current;
    UdfSymbolInstance previous;
    UdfSymbolInstance last_match;
    int rematching = 0;
};

class UdfGrammar {
public:
    // Rule applications after one Begin; beyond it the verification is refused.
    static constexpr int kMaxApplications = 1000;

    UdfGrammar() = default;
    virtual ~UdfGrammar();
    UdfGrammar(const UdfGrammar&) = delete;
    UdfGrammar& operator=(const UdfGrammar&) = delete;

    virtual int ApplyRule(UdfRule* rule);
    virtual int StartMatch(UdfSymbol* symbol, UdfPart* part, GTL::node partNode);
    virtual int Begin(UdfPart* part, GTL::node partNode);
    virtual int Verify();
    virtual int ApplyFirstRule();
    virtual int IsAccepted() { return 0; }
    virtual int Rematch();
    virtual void WriteReport(std::ostream&) {}
    // The generic grammar text (written only).
    virtual void Write(std::ostream& out);

    // Null is ignored; else the symbol or rule is taken and numbered from 1 in order of addition.
    void AddSymbol(UdfSymbol* symbol);
    void AddRule(UdfRule* rule);
    int GetSymbolCount() const { return static_cast<int>(m_symbols.size()); }
    int GetRuleCount() const { return static_cast<int>(m_rules.size()); }
    // Null beyond the arrays.
    UdfSymbol* GetSymbol(int index) const;
    UdfRule* GetRule(int index) const;
    const std::vector<UdfSymbol*>& GetSymbols() const { return m_symbols; }
    const std::vector<UdfRule*>& GetRules() const { return m_rules; }

    const UdfSymbolInstance& CurrentInstance() const { return m_state.current; }
    const UdfGrammarState& GetState() const { return m_state; }
    void SaveState() { m_savedStates.push_back(m_state); }
    // 0 on an empty stack (the state unchanged); else the last saved state is back and off the stack.
    int RestoreState();
    void ClearSavedStates() { m_savedStates.clear(); }
    int GetSavedStateCount() const { return static_cast<int>(m_savedStates.size()); }

    // Whether a bound (the matcher's steps or the applications of one verification) stopped the
    // last Begin or Verify; cleared by Begin.
    int WasExhausted() const { return m_exhausted; }
    // The matcher's step bound for every rule application.
    void SetMaxMatchSteps(long long steps) { m_maxMatchSteps = steps; }

protected:
    void ClearSymbolsAndRules();

private:
    std::vector<UdfSymbol*> m_symbols;
    std::vector<UdfRule*> m_rules;
    UdfGrammarState m_state;
    std::vector<UdfGrammarState> m_savedStates;
    long long m_maxMatchSteps = 10000000;
    int m_applications = 0;
    int m_exhausted = 0;
};
