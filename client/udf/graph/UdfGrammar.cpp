/*
 * Rewrites a matched piece of a part graph by rules that lead from one symbol to the next. Begin
 * places the first symbol on a part node, Verify applies rules until none fits, and Rematch
 * returns to a saved state to look for another match. They share one current state, which keeps
 * the instance before the last rule, the one after it and the full image of the last match. Limits
 * on rule attempts and matcher steps end a long search with a refusal. The rest writes symbols and
 * rules as tagged text.
 */
#include "udf/graph/UdfGrammar.h"

#include <ostream>
#include <type_traits>

#include "udf/graph/UdfMatcher.h"

UdfSymbol::UdfSymbol(UdfFeatureGraph* graph, const char* name) : m_graph(graph) {
    if (name)
        m_name = name;
}

// The symbol owns the graph given to its constructor, so the graph must come from new and belong
// to no second symbol.
UdfSymbol::~UdfSymbol() {
    delete m_graph;
}

UdfRuleMaps::UdfRuleMaps(UdfSymbol* start, UdfSymbol* target, UdfSymbol* next)
    : start_symbol(start), target_symbol(target), next_symbol(next) {
    if (!start || !next || !start->GetGraph() || !next->GetGraph())
        return;
    // The node and arc maps read the null handle for every entry not set; only the match maps need
    // their values written.
    if (!target || !target->GetGraph())
        return;
    // The match maps say what a match uses up: ApplyRule adds newly matched items flagged 1 to
    // part_nodes and part_arcs. By default arcs are added and nodes are not, so a rule that should
    // claim nodes has to set their flags.
    const UdfFeatureGraph& t = *target->GetGraph();
    for (const GTL::node n : t.all_nodes()) {
        node_match_map[n] = 0;
        node_rematch_map[n] = 0;
    }
    for (const GTL::edge e : t.all_edges()) {
        arc_match_map[e] = 1;
        arc_rematch_map[e] = 0;
    }
}

UdfRule::UdfRule(const UdfRuleMaps& maps, const char* name) : UdfRuleMaps(maps) {
    if (name)
        m_name = name;
    // The order is worked out from the maps as they stand now, so start_target_node_map must be
    // filled before the rule is made.
    ComputeNodeOrder();
}

// Mapped start nodes come first, base before feature, because their part nodes can already be
// known; the others follow from the first of them outwards. In a chain of feature nodes 0-1-2 with
// base nodes 3 and 4, a clue mapped to node 2 gives the order 2, 1, 0, 3, 4.
void UdfRule::ComputeNodeOrder() {
    m_nodeOrder.clear();
    if (!start_symbol || !target_symbol || !start_symbol->GetGraph() || !target_symbol->GetGraph())
        return;
    UdfFeatureGraph& target = *target_symbol->GetGraph();
    const UdfFeatureGraph& start = *start_symbol->GetGraph();
    GTL::node_map<int> placed(0);
    std::vector<GTL::node> startNodes;
    start.CollectBaseNodes(startNodes);
    start.CollectFeatureNodes(startNodes);
    for (const GTL::node u : startNodes) {
        const GTL::node t = start_target_node_map[u];
        if (t.is_null() || placed[t])
            continue;
        m_nodeOrder.push_back(t);
        placed[t] = 1;
    }
    // Without a mapped start node there is nothing to grow from: the matcher gets no open node.
    if (m_nodeOrder.empty())
        return;
    std::vector<GTL::node> reached;
    target.FeatureNodeOrder(m_nodeOrder.front(), reached);
    for (const GTL::node n : reached)
        if (!placed[n]) {
            m_nodeOrder.push_back(n);
            placed[n] = 1;
        }
}

UdfSymbolInstance::UdfSymbolInstance(UdfSymbol* s, udf_graph* partGraph) : symbol(s), part_graph(partGraph) {}

UdfGrammar::~UdfGrammar() {
    ClearSymbolsAndRules();
}

// The grammar owns its symbols and rules. The states are reset with them, because their instances
// point at symbols that no longer exist.
void UdfGrammar::ClearSymbolsAndRules() {
    for (UdfSymbol* s : m_symbols)
        delete s;
    for (UdfRule* r : m_rules)
        delete r;
    m_symbols.clear();
    m_rules.clear();
    m_state = UdfGrammarState();
    m_savedStates.clear();
}

// Ownership passes to the grammar. Ids start at 1 but indexes at 0: the first symbol added has id
// 1, is GetSymbol(0) and is the one that Begin places.
void UdfGrammar::AddSymbol(UdfSymbol* symbol) {
    if (!symbol)
        return;
    m_symbols.push_back(symbol);
    symbol->SetId(static_cast<int>(m_symbols.size()));
}

// Ownership passes here too, and the order of adding is the order in which ApplyFirstRule tries
// the rules.
void UdfGrammar::AddRule(UdfRule* rule) {
    if (!rule)
        return;
    m_rules.push_back(rule);
    rule->SetId(static_cast<int>(m_rules.size()));
}

UdfSymbol* UdfGrammar::GetSymbol(int index) const {
    return index >= 0 && index < GetSymbolCount() ? m_symbols[static_cast<std::size_t>(index)] : nullptr;
}

UdfRule* UdfGrammar::GetRule(int index) const {
    return index >= 0 && index < GetRuleCount() ? m_rules[static_cast<std::size_t>(index)] : nullptr;
}

// Takes out the latest saved state, so the search backs up from its most recent choice and uses
// each saved state once.
int UdfGrammar::RestoreState() {
    if (m_savedStates.empty())
        return 0;
    m_state = m_savedStates.back();
    m_savedStates.pop_back();
    return 1;
}

// The attempt count and the exhausted flag last through all rematches of one start and are reset
// only here. On 0 m_state keeps what it held before, so Verify belongs after a 1.
int UdfGrammar::Begin(UdfPart* part, GTL::node partNode) {
    ClearSavedStates();
    m_applications = 0;
    m_exhausted = 0;
    return StartMatch(GetSymbol(0), part, partNode);
}

int UdfGrammar::StartMatch(UdfSymbol* symbol, UdfPart* part, GTL::node partNode) {
    if (!symbol || !part || !symbol->GetGraph())
        return 0;
    UdfFeatureGraph& graph = *symbol->GetGraph();
    UdfPartGraph& partGraph = part->GetGraph();
    const std::vector<GTL::node> nodes = graph.all_nodes();
    if (nodes.empty())
        return 0;
    // Only the first node of the symbol's graph is placed, and only its attributes are tested;
    // further nodes stay unmapped.
    const GTL::node s = nodes.front();
    const udf_node* pattern = graph.GetNode(s);
    const udf_node* host = partGraph.GetNode(partNode);
    if (!pattern || !host)
        return 0;
    // A feature node may not sit on a part node already marked 1, but a base node may.
    if (graph.GetNodeMark(s) == 1 && partGraph.GetNodeMark(partNode) == 1)
        return 0;
    if (!UdfMatcher::node_attributes_hold(*pattern, *host))
        return 0;
    UdfSymbolInstance start(symbol, &partGraph);
    start.node_map[s] = partNode;
    start.part_nodes.push_back(partNode);
    m_state = UdfGrammarState(start);
    return 1;
}

namespace {

UdfFeatureGraph* GraphOf(const UdfSymbol* symbol) {
    return symbol ? symbol->GetGraph() : nullptr;
}

}  // namespace

int UdfGrammar::ApplyRule(UdfRule* rule) {
    if (!rule)
        return 0;
    // A rematch starts again from the instance before the last application, so that the same step
    // can end differently. The reference points into m_state, so everything needed from it must be
    // read before the state is overwritten at the end.
    const UdfSymbolInstance& b = m_state.rematching == 1 ? m_state.previous : m_state.current;
    // This test also ends the loop in Verify: once the grammar stands on a symbol that no rule
    // starts from, every rule is refused.
    if (!b.symbol || rule->start_symbol != b.symbol)
        return 0;
    UdfFeatureGraph* start = GraphOf(rule->start_symbol);
    UdfFeatureGraph* target = GraphOf(rule->target_symbol);
    UdfFeatureGraph* next = GraphOf(rule->next_symbol);
    if (!start || !target || !b.part_graph)
        return 0;

    // Placed nodes are carried over to the target graph: if start node 0 sits on part node 17 and
    // maps to target node 2, target node 2 is seeded with part node 17.
    GTL::node_map<GTL::node> seedNodes;
    for (const GTL::node u : start->all_nodes()) {
        const GTL::node t = rule->start_target_node_map[u];
        if (!t.is_null() && !b.node_map[u].is_null())
            seedNodes[t] = b.node_map[u];
    }
    GTL::edge_map<GTL::edge> seedArcs;
    std::vector<GTL::edge> arcs;
    for (const GTL::edge e : start->all_edges()) {
        const GTL::edge t = rule->start_target_arc_map[e];
        if (t.is_null())
            continue;
        arcs.push_back(t);
        if (!b.arc_map[e].is_null())
            seedArcs[t] = b.arc_map[e];
    }
    GTL::match_problem problem(target, b.part_graph, rule->GetNodeOrder(), seedNodes, arcs, seedArcs, b.part_nodes,
                               b.part_arcs, rule->node_rematch_map, rule->arc_rematch_map);
    problem.max_steps = m_maxMatchSteps;
    // The earlier node images are keyed by the target graph's nodes, so they are handed on only
    // when the last match was of this same symbol.
    if (m_state.rematching == 1 && rule->target_symbol == m_state.last_match.symbol) {
        problem.continue_previous = 1;
        problem.previous_image = m_state.last_match.node_map;
    }

    UdfMatcher matcher(&problem);
    if (!matcher.run(*target)) {
        // Running out of steps is not the same as finding no match, so it is noted apart and makes
        // Verify refuse.
        if (problem.exhausted)
            m_exhausted = 1;
        return 0;
    }

    UdfSymbolInstance produced(rule->next_symbol, b.part_graph);
    produced.part_nodes = b.part_nodes;
    produced.part_arcs = b.part_arcs;
    // Seeded items are skipped, because they come from the instance before, whose lists were
    // copied whole just above.
    for (const GTL::node t : target->all_nodes())
        if (rule->node_match_map[t] == 1 && seedNodes[t].is_null() && !problem.node_image[t].is_null())
            produced.part_nodes.push_back(problem.node_image[t]);
    for (const GTL::edge t : target->all_edges())
        if (rule->arc_match_map[t] == 1 && seedArcs[t].is_null() && !problem.arc_image[t].is_null())
            produced.part_arcs.push_back(problem.arc_image[t]);
    if (next) {
        for (const GTL::node v : next->all_nodes()) {
            const GTL::node t = rule->next_target_node_map[v];
            if (!t.is_null() && problem.node_matched[t] != 0)
                produced.node_map[v] = problem.node_image[t];
        }
        for (const GTL::edge v : next->all_edges()) {
            const GTL::edge t = rule->next_target_arc_map[v];
            if (!t.is_null() && problem.arc_matched[t] != 0)
                produced.arc_map[v] = problem.arc_image[t];
        }
    }

    UdfSymbolInstance match(rule->target_symbol, b.part_graph);
    match.node_map = problem.node_image;
    match.arc_map = problem.arc_image;
    // On a rematch previous already holds the instance the rule started from, while current holds
    // the outcome being replaced; copying it would lose the starting point.
    if (m_state.rematching == 0)
        m_state.previous = m_state.current;
    m_state.current = std::move(produced);
    m_state.rematching = 0;
    m_state.last_match = std::move(match);
    return 1;
}

int UdfGrammar::ApplyFirstRule() {
    for (UdfRule* rule : m_rules) {
        if (!rule)
            continue;
        // Failed attempts count as well. With a single rule that leads to another symbol, one
        // success costs two: the application and the refused try after it.
        if (m_applications >= kMaxApplications) {
            m_exhausted = 1;
            return 0;
        }
        ++m_applications;
        if (ApplyRule(rule) == 1) {
            // Saved after the application, the state has the starting instance in previous and the
            // found image in last_match, which is what a rematch continues from.
            if (rule->GetBacktrack() != 0)
                SaveState();
            return 1;
        }
        if (m_exhausted)
            return 0;
    }
    return 0;
}

// Verify and Rematch call each other until a state is accepted, no saved state is left or a limit
// is hit. The exhausted flag is not cleared on the way, so a limit reached in one branch ends the
// whole search.
int UdfGrammar::Verify() {
    while (ApplyFirstRule() == 1) {
    }
    // A bound that stopped the search refuses the match: what was found so far proves nothing.
    if (m_exhausted)
        return 0;
    if (IsAccepted() != 0)
        return 1;
    return Rematch();
}

int UdfGrammar::Rematch() {
    if (!RestoreState())
        return 0;
    // Makes ApplyRule start from previous; the next successful application sets it back to 0.
    m_state.rematching = 1;
    return Verify();
}

namespace {

void WriteMap(std::ostream& out, const char* tag, const std::vector<int>& from, const std::vector<int>& to) {
    out << '<' << tag << ">\n";
    for (std::size_t i = 0; i < from.size(); ++i)
        out << "<map>\n<from>" << from[i] << "</from>\n<to>" << to[i] << "</to>\n</map>\n";
    out << "</" << tag << ">\n";
}

template <class Map> void WriteNodeMap(std::ostream& out, const char* tag, const UdfFeatureGraph* g, const Map& map) {
    std::vector<int> from, to;
    if (g)
        for (const GTL::node n : g->all_nodes()) {
            from.push_back(n.id());
            // A flag is written as it is and a handle by its id; the choice is made at compile
            // time because an int has no id().
            if constexpr (std::is_same_v<Map, GTL::node_map<int>>)
                to.push_back(map[n]);
            else
                to.push_back(map[n].id());
        }
    WriteMap(out, tag, from, to);
}

template <class Map> void WriteArcMap(std::ostream& out, const char* tag, const UdfFeatureGraph* g, const Map& map) {
    std::vector<int> from, to;
    if (g)
        for (const GTL::edge e : g->all_edges()) {
            from.push_back(e.id());
            if constexpr (std::is_same_v<Map, GTL::edge_map<int>>)
                to.push_back(map[e]);
            else
                to.push_back(map[e].id());
        }
    WriteMap(out, tag, from, to);
}

int IdOf(const UdfSymbol* s) {
    return s ? s->GetId() : 0;
}

// A symbol without a graph still writes its sections, empty, so the layout stays the same.
void WriteSymbol(std::ostream& out, const UdfSymbol& symbol) {
    out << "<name>" << symbol.GetName() << "</name>\n<node_marker_map>\n";
    const UdfFeatureGraph* g = symbol.GetGraph();
    if (g)
        for (const GTL::node n : g->all_nodes())
            out << "<node_marker>\n<node_id>" << n.id() << "</node_id>\n</node_marker>\n";
    out << "</node_marker_map>\n<arclist>\n";
    if (g)
        for (const GTL::edge e : g->all_edges())
            out << "<edge>\n<arc_id>" << e.id() << "</arc_id>\n<map>\n<from>" << g->source(e).id() << "</from>\n<to>"
                << g->target(e).id() << "</to>\n</map>\n</edge>\n";
    out << "</arclist><symbol_graph>\n";
    if (g)
        g->WriteFeatureGraphById(out);
    out << "</symbol_graph>\n";
}

// Each map is listed over the graph that holds its keys: the start maps over the start graph, the
// next maps over the next graph, the match and rematch maps over the target graph.
void WriteRule(std::ostream& out, const UdfRule& rule) {
    out << "<name>" << rule.GetName() << "</name>\n";
    out << "<start_symbol>" << IdOf(rule.start_symbol) << "</start_symbol>\n";
    out << "<target_symbol>" << IdOf(rule.target_symbol) << "</target_symbol>\n";
    out << "<next_symbol>" << IdOf(rule.next_symbol) << "</next_symbol>\n";
    const UdfFeatureGraph* start = GraphOf(rule.start_symbol);
    const UdfFeatureGraph* target = GraphOf(rule.target_symbol);
    const UdfFeatureGraph* next = GraphOf(rule.next_symbol);
    WriteNodeMap(out, "start_target_node_map", start, rule.start_target_node_map);
    WriteNodeMap(out, "next_target_node_map", next, rule.next_target_node_map);
    WriteArcMap(out, "start_target_arc_map", start, rule.start_target_arc_map);
    WriteArcMap(out, "next_target_arc_map", next, rule.next_target_arc_map);
    WriteNodeMap(out, "node_match_map", target, rule.node_match_map);
    WriteNodeMap(out, "node_rematch_map", target, rule.node_rematch_map);
    WriteArcMap(out, "arc_match_map", target, rule.arc_match_map);
    WriteArcMap(out, "arc_rematch_map", target, rule.arc_rematch_map);
    out << "<backtrack>" << rule.GetBacktrack() << "</backtrack>\n";
}

}  // namespace

// Null entries are passed over without using up a number, so the ids in the tags have no gaps.
void UdfGrammar::Write(std::ostream& out) {
    out << "<marker_list>\n</marker_list>\n<feature_grammar_symbols>\n";
    int i = 0;
    for (const UdfSymbol* s : m_symbols) {
        if (!s)
            continue;
        out << "<symbol id=\"" << i++ << "\">\n";
        WriteSymbol(out, *s);
        out << "</symbol>\n";
    }
    out << "</feature_grammar_symbols>\n<feature_grammar_rules>\n";
    i = 0;
    for (const UdfRule* r : m_rules) {
        if (!r)
            continue;
        out << "<rule id=\"" << i++ << "\">\n";
        WriteRule(out, *r);
        out << "</rule>\n";
    }
    out << "</feature_grammar_rules>\n";
}
