/*
 * Turns a template feature into a grammar of two graphs and one rule: a start graph with the clue
 * face alone, a target graph with the template, and a rule that maps the start node to the clue
 * node of the target. The constructor builds both graphs from face tags, sets the comparison
 * levels and writes its findings back into the caller's data record; Read builds the same
 * structure from text. Both end in AddSymbolsAndRule, and the other methods rely on its order,
 * start first and target second.
 */
#include "udf/graph/UdfFacesetGrammar.h"

#include <cmath>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_set>

#include "geometry/QVTolerance.h"
#include "udf/graph/UdfRecordOps.h"

namespace {

// 0.01 degrees in radians, about 0.000175.
constexpr double kFineAngle = 0.01 * 3.14159265358979 / 180.0;

std::vector<udf_face_entry> Entries(const std::vector<int>& tags) {
    std::vector<udf_face_entry> entries;
    for (const int t : tags)
        entries.emplace_back(QVFace(t));
    return entries;
}

// The edge tags of the graph's arcs whose two faces are a face of A and a different face of B.
std::vector<int> EdgesBetween(const UdfFeatureGraph& g, const std::vector<int>& a, const std::vector<int>& b) {
    const std::unordered_set<int> inA(a.begin(), a.end()), inB(b.begin(), b.end());
    std::vector<int> tags;
    for (const udf_arc* arc : g.GetArcs()) {
        const udf_node* s = g.GetNode(arc->GetSource());
        const udf_node* t = g.GetNode(arc->GetTarget());
        const int edge = arc->GetData().GetEdge().GetTag();
        if (!s || !t || edge == 0)
            continue;
        const int fs = s->GetFace().GetTag(), ft = t->GetFace().GetTag();
        // Both directions are tried, since an arc's source may lie in either set. With the same
        // list passed twice this finds the edges between two different faces of that list.
        if (fs != ft && ((inA.count(fs) && inB.count(ft)) || (inA.count(ft) && inB.count(fs))))
            tags.push_back(edge);
    }
    return tags;
}

}  // namespace

// Without data, feature faces or a clue node the grammar is left without symbols and rule.
UdfFacesetGrammar::UdfFacesetGrammar(UdfFacesetGrammarData* data) : m_data(data) {
    if (!data || data->featureFaces.empty())
        return;
    UdfFacesetGrammarData& d = *data;
    const std::vector<udf_face_entry> feature = Entries(d.featureFaces);
    const std::vector<udf_face_entry> base =
        d.relaxSurroundingGeometry == 1 ? std::vector<udf_face_entry>() : Entries(d.baseFaces);
    auto target = std::make_unique<UdfFeatureGraph>(feature, base, d.recognizeSameSizeFeatures == 1 ? 1 : 0, 0);
    const GTL::node c = ChooseClueNode(target.get(), d.ignoreInnerLoopPockets);
    const udf_node* clue = target->GetNode(c);
    if (!clue)
        return;
    d.clueFace = clue->GetFace().GetTag();
    auto start = std::make_unique<UdfFeatureGraph>(Entries({d.clueFace}), std::vector<udf_face_entry>(), 0, 0);
    const std::vector<GTL::node> startNodes = start->all_nodes();
    if (startNodes.empty())
        return;
    // Comes before the copy below, so the start node gets the clue's data as the levels and a
    // refresh of the DTS numbers leave them.
    SetLevels(*target);
    // The start node carries what the clue face has inside the whole template.
    CopyNodeData(clue, start->GetNode(startNodes.front()));
    RecordTemplateEntityIds(*target);
    // A borrowed pointer: the graph itself goes to the target symbol on the next line and is not
    // deleted through this one.
    m_featureGraph = target.get();
    AddSymbolsAndRule(start.release(), target.release(), c, "FacesetRule");
}

UdfFacesetGrammar::~UdfFacesetGrammar() {
    m_data = nullptr;
    m_featureGraph = nullptr;
}

// The target symbol is passed for the rule's last two places, so its nodes and arcs map to
// themselves. Only the first start node is mapped, and it goes to the clue.
void UdfFacesetGrammar::AddSymbolsAndRule(UdfFeatureGraph* start, UdfFeatureGraph* target, GTL::node clue,
                                          const char* name) {
    auto* startSymbol = new UdfSymbol(start);
    auto* targetSymbol = new UdfSymbol(target);
    AddSymbol(startSymbol);
    AddSymbol(targetSymbol);
    UdfRuleMaps maps(startSymbol, targetSymbol, targetSymbol);
    const std::vector<GTL::node> startNodes = start->all_nodes();
    if (!startNodes.empty())
        maps.start_target_node_map[startNodes.front()] = clue;
    for (const GTL::node n : target->all_nodes())
        maps.next_target_node_map[n] = n;
    for (const GTL::edge e : target->all_edges())
        maps.next_target_arc_map[e] = e;
    AddRule(new UdfRule(maps, name));
}

void UdfFacesetGrammar::SetLevels(UdfFeatureGraph& t) {
    const UdfFacesetGrammarData& d = *m_data;
    if (d.recognizeSameSizeFeatures == 0) {
        t.SetCategoryLevel(8, 0, -1);
        SetAngleLevels(t);
        if (d.axisToleranceOn == 1)
            t.SetCategoryLevel(2, 0, d.templateTolerance);
        if (d.geom == 1) {
            t.SetCategoryLevel(3, 0, -1);
            t.SetCategoryLevel(2, -1, d.templateTolerance);
        }
        if (d.topol == 1)
            t.SetCategoryLevel(4, 0, -1);
    }
    if (d.ignoreInnerLoopPockets == 1)
        t.SetCategoryLevel(7, 0, -1);
    if (d.relaxSurroundingGeometry == 1)
        t.RefreshFeatureNodeDts(d.recognizeSameSizeFeatures);
}

void UdfFacesetGrammar::SetAngleLevels(UdfFeatureGraph& t) {
    const UdfFacesetGrammarData& d = *m_data;
    // With relaxGeometry and fineAngles both at 1, the relaxed tolerance is used.
    if (d.relaxGeometry == 1)
        t.SetCategoryLevel(1, 1, d.relaxedAngleTolerance);
    else if (d.fineAngles == 1)
        t.SetCategoryLevel(1, 1, kFineAngle);
    else
        t.SetCategoryLevel(1, 5, -1);
    const std::vector<int>& a = d.firstAngleFaces;
    const std::vector<int>& b = d.secondAngleFaces;
    // A tolerance within QV_RESABS of 0 counts as not given. Otherwise the fine angle is added on
    // top, so 0.1 is passed on as about 0.100175, and only for the edges between the two face
    // lists.
    if (!a.empty() && !b.empty() && std::fabs(d.crossAngleTolerance) > QV_RESABS)
        t.SetCategoryLevelOnEdges(EdgesBetween(t, a, b), 1, 1, d.crossAngleTolerance + kFineAngle);
    if (!b.empty() && std::fabs(d.innerAngleTolerance) > QV_RESABS)
        t.SetCategoryLevelOnEdges(EdgesBetween(t, b, b), 1, 1, d.innerAngleTolerance + kFineAngle);
}

// Pairs the key and the tag of those template faces and edges that the entity map knows. The lists
// are built aside and then replace the old ones whole; on the early return the old ones stay.
void UdfFacesetGrammar::RecordTemplateEntityIds(const UdfFeatureGraph& t) {
    UdfFacesetGrammarData& d = *m_data;
    if (!d.hasEntityMap || (t.number_of_nodes() == 0 && t.number_of_edges() == 0))
        return;
    // The map runs from key to tag, so this scans it backwards; when several keys hold one tag,
    // the first met wins. The key is written only on success.
    auto keyOf = [&d](int tag, std::int64_t& key) {
        for (const auto& [k, v] : d.entityMap)
            if (v == tag) {
                key = k;
                return true;
            }
        return false;
    };
    std::vector<std::pair<std::int64_t, int>> ids;
    std::vector<int> edges;
    std::int64_t key = 0;
    for (const udf_node* node : t.GetNodes()) {
        const int tag = node->GetFace().GetTag();
        if (tag != 0 && keyOf(tag, key))
            ids.emplace_back(key, tag);
    }
    for (const udf_arc* arc : t.GetArcs()) {
        const int tag = arc->GetData().GetEdge().GetTag();
        if (tag != 0 && keyOf(tag, key)) {
            ids.emplace_back(key, tag);
            edges.push_back(tag);
        }
    }
    d.graphEntityMap = std::move(ids);
    d.graphEdgeTags = std::move(edges);
}

GTL::node UdfFacesetGrammar::ChooseClueNode(UdfFeatureGraph* g, int flag) {
    if (!g)
        return GTL::node();
    std::vector<GTL::node> feature;
    // Hidden only while the candidates are collected. The base nodes are back before the
    // comparison, so a node's degree counts its arcs to base faces too.
    g->HideBaseNodes();
    g->CollectFeatureNodes(feature);
    g->RestoreHiddenNodes();
    if (feature.empty())
        return GTL::node();
    GTL::node best = feature.front();
    // Ties keep the earlier node, so the choice can depend on the order in which the nodes were
    // collected.
    for (std::size_t i = 1; i < feature.size(); ++i)
        if (IsBetterClueNode(*g, feature[i], best, flag) == 1)
            best = feature[i];
    return best;
}

// The first criterion that differs decides: a loop sum of 2 against 1 wins whatever follows.
// Numbers 11 and 12 are subtracted the other way round, so fewer convexity changes win. A flag
// other than 0 leaves the all-convex inner loops out of both sums.
int UdfFacesetGrammar::IsBetterClueNode(const UdfFeatureGraph& g, GTL::node x, GTL::node best, int flag) {
    const udf_node* nx = g.GetNode(x);
    const udf_node* nb = g.GetNode(best);
    if (!nx || !nb)
        return 0;
    const udf_face_entry& a = nx->GetEntry();
    const udf_face_entry& b = nb->GetEntry();
    // Each criterion: positive when x wins, negative when best does.
    const int larger[] = {
        a.SumLoopCountDts(flag) - b.SumLoopCountDts(flag),
        (a.GetFaceDtsNumber(13) + a.GetFaceDtsNumber(14)) - (b.GetFaceDtsNumber(13) + b.GetFaceDtsNumber(14)),
        a.SumConvexityDts(flag) - b.SumConvexityDts(flag),
        g.degree(x) - g.degree(best),
        (b.GetFaceDtsNumber(11) + b.GetFaceDtsNumber(12)) - (a.GetFaceDtsNumber(11) + a.GetFaceDtsNumber(12)),
        a.GetSurfaceType() - b.GetSurfaceType(),
    };
    for (const int d : larger)
        if (d != 0)
            return d > 0 ? 1 : 0;
    // Reached only when the whole-number criteria all tie, so lengths that are measured on request
    // are not asked for earlier. Lengths closer than QV_RESABS count as equal, and best stays.
    const double la = a.GetOuterLoopLength();
    const double lb = b.GetOuterLoopLength();
    if (la > lb - QV_RESABS && la < lb + QV_RESABS)
        return 0;
    return la > lb + QV_RESABS ? 1 : 0;
}

int UdfFacesetGrammar::IsAccepted() {
    // Symbol 0 is the start, so this holds once the current instance has moved on to another
    // symbol.
    const UdfSymbol* symbol = CurrentInstance().symbol;
    return symbol && symbol != GetSymbol(0) ? 1 : 0;
}

void UdfFacesetGrammar::WriteReport(std::ostream& out) {
    const UdfSymbol* start = GetSymbol(0);
    const UdfSymbol* target = GetSymbol(1);
    const UdfRule* rule = GetRule(0);
    if (!start || !target || !rule || !start->GetGraph() || !target->GetGraph())
        return;
    target->GetGraph()->WriteFeatureGraphReport(&out);
    const std::vector<GTL::node> s = start->GetGraph()->all_nodes();
    // The clue is reported by its node id in the target graph, not by its face tag; -1 stands for
    // an empty start graph.
    const int clue = s.empty() ? -1 : rule->NodeMappedByRule(s.front()).id();
    out << "\nClue Face Number : " << clue << " \n";
}

void UdfFacesetGrammar::Write(std::ostream& out) {
    const UdfSymbol* start = GetSymbol(0);
    const UdfSymbol* target = GetSymbol(1);
    if (!start || !target || !start->GetGraph() || !target->GetGraph())
        return;
    out << "<start_graph>\n";
    start->GetGraph()->WriteFeatureGraph(out);
    out << "</start_graph>\n<target_graph>\n";
    target->GetGraph()->WriteFeatureGraph(out);
    out << "</target_graph>\n";
}

int UdfFacesetGrammar::Read(std::istream& in, std::string& error) {
    std::unique_ptr<UdfFeatureGraph> start, target;
    std::string token;
    // Tokens other than the two graph tags are skipped, up to the closing grammar tag or the end
    // of the input.
    while (in >> token) {
        if (token == "</feature_grammar>")
            break;
        if (token != "<start_graph>" && token != "<target_graph>")
            continue;
        // Each graph is evaluated as it is read, so a second one of a kind is refused rather than read
        // and dropped.
        std::unique_ptr<UdfFeatureGraph>& slot = token == "<start_graph>" ? start : target;
        if (slot) {
            error = "feature grammar text: a second " + token.substr(1, token.size() - 2);
            return 0;
        }
        auto graph = std::make_unique<UdfFeatureGraph>();
        if (!graph->ReadFeatureGraph(in, error))
            return 0;
        slot = std::move(graph);
    }
    if (!start || !target) {
        error = "feature grammar text: the start or the target graph is missing";
        return 0;
    }
    // The clue is chosen anew on the target graph, with flag 0, so the all-convex inner loops
    // count.
    const GTL::node clue = ChooseClueNode(target.get(), 0);
    if (clue.is_null() || start->number_of_nodes() == 0) {
        error = "feature grammar text: a graph without feature nodes";
        return 0;
    }
    // Done only after both graphs have passed, so a failed read leaves the symbols and the rule as
    // they were. The graph pointer is reset because it may point into a symbol cleared here.
    ClearSymbolsAndRules();
    m_featureGraph = nullptr;
    AddSymbolsAndRule(start.release(), target.release(), clue, nullptr);
    return 1;
}
