// The text forms of the attributed face graph and of the feature graph.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <map>
#include <ostream>

#include "udf/graph/UdfFeatureGraph.h"

namespace {

// The format attribute lets the compiler check the arguments against the format string, which a
// variadic function cannot do itself.
std::string Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Print(const char* format, ...) {
    // vsnprintf cuts off longer results and still terminates them. The largest double needs 317
    // characters as %lf (sign, 309 digits, point and six decimals), so the element lines below fit
    // with room for their tags and indent.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Holds a node as plain data until the whole text has been checked. Index k - 1 of dts holds the
// number that the text calls dts k.
struct NodeText {
    int id = 0;
    int dts[14] = {};
    QVVector direction;
    QVPosition point;
    int surfaceType = 0;
};

// The end nodes are kept as the ids from the text; ReadGraphText turns them into graph nodes once
// all nodes are known.
struct ArcText {
    int id = 0;
    QVVector direction;
    int from = 0, to = 0;
    int convexity = 0, curveType = 0, isAnalytic = 0, isAngleConstant = 0;
    double angle = 0.0, analyticAngle = 0.0;
};

// Whitespace-separated tokens with the errors a reader reports: the first error stops the read.
class Tokens {
public:
    explicit Tokens(std::istream& in) : m_in(in) {}

    bool Next(std::string& token) {
        // Once an error is recorded no further token is delivered, so the read loops end by
        // themselves. Running out of text is not an error here; Expect makes it one.
        if (!m_error.empty() || !(m_in >> token))
            return false;
        return true;
    }
    // The next token, where the text may not end.
    bool Expect(std::string& token, const char* where) {
        if (Next(token))
            return true;
        Fail(std::string("the text ends inside ") + where);
        return false;
    }
    // A number and the closing element after it.
    bool Int(int& value, const std::string& element) {
        std::string token, closing;
        if (!Expect(token, element.c_str()))
            return false;
        // strtol sets errno on overflow but does not clear it on success, so an earlier value has
        // to be reset first.
        errno = 0;
        char* end = nullptr;
        const long v = std::strtol(token.c_str(), &end, 10);
        // Requires the whole token to be a number, so 12a is refused. The explicit bounds matter
        // where long is wider than int, and the lower one is written as a subtraction because its
        // magnitude may not fit a long.
        if (end == token.c_str() || *end != '\0' || errno == ERANGE || v < -2147483647L - 1 || v > 2147483647L)
            return Fail("expected a whole number after " + element + ", found '" + token + "'");
        value = static_cast<int>(v);
        // The token after the number is consumed without being compared with the element's name.
        return Expect(closing, element.c_str());
    }
    bool Real(double& value, const std::string& element) {
        std::string token, closing;
        if (!Expect(token, element.c_str()))
            return false;
        char* end = nullptr;
        const double v = std::strtod(token.c_str(), &end);
        // The finite check refuses nan and inf as well as numbers too large for a double, which
        // strtod returns as infinity.
        if (end == token.c_str() || *end != '\0' || !std::isfinite(v))
            return Fail("expected a number after " + element + ", found '" + token + "'");
        value = v;
        return Expect(closing, element.c_str());
    }
    // Skips the attribute tokens of an opening element written as "<name attr=...>".
    bool SkipAttributes(const std::string& opening) {
        std::string token = opening;
        // Attributes arrive as separate tokens, so the opening element ends at the first token
        // whose last character is a closing bracket.
        while (token.empty() || token.back() != '>')
            if (!Expect(token, opening.c_str()))
                return false;
        return true;
    }
    bool Fail(const std::string& message) {
        // Later failures are often consequences of the first, so the first message is kept. The
        // return value is false in either case, so callers can return the call directly.
        if (m_error.empty())
            m_error = message;
        return false;
    }
    bool Failed() const { return !m_error.empty(); }
    const std::string& Error() const { return m_error; }

private:
    // Nothing is read ahead or buffered beyond the token delivered. Two readers can therefore take
    // turns on one stream, as ReadFeatureGraph and ReadGraphText do.
    std::istream& m_in;
    std::string m_error;
};

bool ReadVector(Tokens& t, const std::string& closing, QVVector& v) {
    std::string token;
    // Tokens other than the three coordinates are passed over, and a coordinate that is absent
    // leaves that component of v as the caller set it.
    while (t.Expect(token, closing.c_str()) && token != closing) {
        double value = 0.0;
        if (token == "<x>" || token == "<y>" || token == "<z>") {
            if (!t.Real(value, token))
                return false;
            // The letter gives the index: x is 0, y is 1 and z is 2.
            v[token[1] - 'x'] = value;
        }
    }
    return !t.Failed();
}

bool ReadNode(Tokens& t, NodeText& n) {
    std::string token;
    // Unknown tokens are skipped one by one, so an element this reader does not know passes with
    // its content. Results of the single reads are not tested where they are made; the Failed
    // check at the end of each round catches them.
    while (t.Expect(token, "a <node> section") && token != "</node>") {
        if (token == "<id>") {
            t.Int(n.id, token);
        } else if (token == "<dts_numbers>") {
            while (t.Expect(token, "<dts_numbers>") && token != "</dts_numbers>") {
                int k = 0;
                // The range check keeps the index within the array: dts 1 goes to index 0 and dts
                // 14 to index 13, while any other number is skipped.
                if (std::sscanf(token.c_str(), "<dts%d>", &k) == 1 && k >= 1 && k <= 14)
                    t.Int(n.dts[k - 1], token);
            }
        } else if (token == "<axis_direction>") {
            ReadVector(t, "</axis_direction>", n.direction);
        } else if (token == "<axis_point>") {
            // Starts from the point already held, so a coordinate left out keeps its earlier
            // value, as the other fields do.
            QVVector p(n.point.x(), n.point.y(), n.point.z());
            ReadVector(t, "</axis_point>", p);
            n.point = QVPosition(p.x(), p.y(), p.z());
        } else if (token == "<degree>") {
            // The degree follows from the arcs once the graph is built, so the number is checked
            // for form and dropped.
            int ignored = 0;
            t.Int(ignored, token);
        } else if (token == "<surface_type>") {
            t.Int(n.surfaceType, token);
        }
        if (t.Failed())
            return false;
    }
    return !t.Failed();
}

bool ReadArc(Tokens& t, ArcText& a) {
    std::string token;
    while (t.Expect(token, "an <arc> section") && token != "</arc>") {
        int ignored = 0;
        // The writer puts an attribute on these two elements, which splits the opening into two
        // tokens; the branches below accept the form without attributes.
        if (token == "<from_node" || token == "<to_node") {
            const std::string name = token;
            if (!t.SkipAttributes(token + " "))
                return false;
            t.Int(name == "<from_node" ? a.from : a.to, name + ">");
        } else if (token == "<from_node>") {
            t.Int(a.from, token);
        } else if (token == "<to_node>") {
            t.Int(a.to, token);
        } else if (token == "<id>") {
            t.Int(a.id, token);
        } else if (token == "<direction>") {
            ReadVector(t, "</direction>", a.direction);
        } else if (token == "<shape>") {
            // Not stored, because GetShape derives it from the convexity.
            t.Int(ignored, token);
        } else if (token == "<curve_type>") {
            t.Int(a.curveType, token);
        } else if (token == "<convexity>") {
            t.Int(a.convexity, token);
        } else if (token == "<is_analytic>") {
            t.Int(a.isAnalytic, token);
        } else if (token == "<is_angle_constant>") {
            t.Int(a.isAngleConstant, token);
        } else if (token == "<angle>") {
            t.Real(a.angle, token);
        } else if (token == "<analytic_angle>") {
            t.Real(a.analyticAngle, token);
        }
        if (t.Failed())
            return false;
    }
    return !t.Failed();
}

void WriteCoordinates(std::ostream& out, const char* indent, double x, double y, double z) {
    // %lf gives six decimals, so a coordinate read back can differ from the original by up to half
    // a millionth. The spaces around the number make it a token of its own for the reader.
    out << indent << Print("<x> %lf </x>\n", x) << indent << Print("<y> %lf </y>\n", y) << indent
        << Print("<z> %lf </z>\n", z);
}

// Serves nodes and arcs alike: each attribute and relation writes itself and is handed the record
// it is evaluated for.
template <class Record> void WriteElements(std::ostream& out, const Record& record) {
    out << "<attributes>\n";
    for (const auto& a : record.GetAttribs())
        a->write_xml(out, &record);
    out << "</attributes>\n<relations>\n";
    for (const auto& r : record.GetRelations())
        r->write_xml(out, &record);
    out << "</relations>\n";
}

}  // namespace

void udf_graph::WriteGraphText(std::ostream& out) const {
    out << "    <graph>\n      <nodes>\n";
    for (const udf_node* node : m_nodes) {
        const udf_face_entry& e = node->GetEntry();
        out << "       <node>\n" << Print("          <id> %d </id>\n", node->GetId()) << "          <dts_numbers>\n";
        // The numbers are counted from 1 here and in the element names, but from 0 in the arrays
        // that the reader fills.
        for (int k = 1; k <= 14; ++k)
            out << Print("            <dts%d> %d </dts%d>\n", k, e.GetFaceDtsNumber(k), k);
        const QVVector d = e.GetAxisDirection();
        const QVPosition p = e.GetAxisPoint();
        out << "          </dts_numbers>\n          <axis_direction>\n";
        WriteCoordinates(out, "            ", d.x(), d.y(), d.z());
        out << "          </axis_direction>\n          <axis_point>\n";
        WriteCoordinates(out, "            ", p.x(), p.y(), p.z());
        out << "          </axis_point>\n" << Print("          <degree> %d </degree>\n", degree(node->GetKitNode()))
            << Print("          <surface_type> %d </surface_type>\n", e.GetSurfaceType()) << "       </node>\n";
    }
    out << "      </nodes>\n      <arcs>\n";
    for (const udf_arc* arc : m_arcs) {
        // Writing may measure: GetAngle and IsAngleConstant each trigger the dihedral sampling if
        // it is still pending, so the text does not depend on which of them is called first.
        const udf_arc_data& d = arc->GetData();
        const QVVector v = d.GetDirection();
        out << "       <arc tagID=\"0\">\n" << Print("          <id> %d </id>\n", arc->GetId()) << "          <direction>\n";
        WriteCoordinates(out, "             ", v.x(), v.y(), v.z());
        out << "          </direction>\n"
            << Print("          <from_node tagID=\"0\"> %d </from_node>\n", arc->GetSource().id())
            << Print("          <to_node tagID=\"0\"> %d </to_node>\n", arc->GetTarget().id())
            << Print("          <convexity> %d </convexity>\n", d.GetConvexity())
            << Print("          <shape> %d </shape>\n", d.GetShape())
            << Print("          <curve_type> %d </curve_type>\n", d.GetCurveType())
            << Print("          <angle> %lf </angle>\n", d.GetAngle())
            << Print("          <analytic_angle> %lf </analytic_angle>\n", d.GetAnalyticAngle())
            << Print("          <is_analytic> %d </is_analytic>\n", d.IsAnalytic())
            << Print("          <is_angle_constant> %d </is_angle_constant>\n", d.IsAngleConstant()) << "       </arc>\n";
    }
    out << "      </arcs>\n    </graph>\n";
}

// Works in two phases: the text is parsed and checked in full, and only then are nodes and arcs
// created. A failed read therefore returns 0 with the graph as it was. Reading stops right after
// the closing graph element, which leaves the stream ready for a caller with more to read.
int udf_graph::ReadGraphText(std::istream& in, std::string& error) {
    Tokens t(in);
    std::vector<NodeText> nodes;
    std::vector<ArcText> arcs;
    NodeText node;  // a value a section leaves out keeps the one read before
    ArcText arc;
    std::string token;
    bool closed = false;
    while (t.Next(token)) {
        if (token == "</graph>") {
            closed = true;
            break;
        }
        if (token == "<node>") {
            // When a section fails it is not added, and the recorded error makes the next call of
            // Next end the loop.
            if (ReadNode(t, node))
                nodes.push_back(node);
        } else if (token == "<arc>" || token == "<arc") {
            if ((token == "<arc>" || t.SkipAttributes(token + " ")) && ReadArc(t, arc))
                arcs.push_back(arc);
        }
    }
    if (!t.Failed() && !closed)
        t.Fail("the graph text ends before </graph>");
    // Relations are evaluated between every two nodes and every two arcs of a graph read, so its size
    // is bounded well above any feature's.
    if (!t.Failed() && (nodes.size() > kMaxTextNodes || arcs.size() > kMaxTextArcs))
        t.Fail("the graph has " + std::to_string(nodes.size()) + " nodes and " + std::to_string(arcs.size()) +
               " arcs, more than " + std::to_string(kMaxTextNodes) + " and " + std::to_string(kMaxTextArcs));
    // Ids run upward as the writer gives them, with gaps no wider than a graph that lost records
    // would leave.
    const int limit = 16 * static_cast<int>(nodes.size() + arcs.size()) + 1024;
    // During the checks the map only records which ids exist, with empty nodes as placeholders;
    // the real nodes replace them during building.
    std::map<int, GTL::node> byId;
    for (std::size_t i = 0; i < nodes.size() && !t.Failed(); ++i) {
        const int id = nodes[i].id;
        if (id < 0 || id > limit)
            t.Fail("node id " + std::to_string(id) + " is out of range");
        else if (!byId.emplace(id, GTL::node()).second)
            t.Fail("node id " + std::to_string(id) + " is given twice");
        else if (i > 0 && id < nodes[i - 1].id)
            t.Fail("node id " + std::to_string(id) + " comes after a greater one");
    }
    for (std::size_t i = 0; i < arcs.size() && !t.Failed(); ++i) {
        const int id = arcs[i].id;
        // Arc ids have no map to reveal duplicates, so an id equal to the previous one is refused
        // here as well.
        if (id < 0 || id > limit || (i > 0 && id <= arcs[i - 1].id))
            t.Fail("arc id " + std::to_string(id) + " is out of range or order");
    }
    for (const ArcText& a : arcs)
        if (!t.Failed() && (!byId.count(a.from) || !byId.count(a.to)))
            t.Fail("arc " + std::to_string(a.id) + " joins node " + std::to_string(byId.count(a.from) ? a.to : a.from) +
                   ", which the text does not give");
    // This is the last point at which the read can be refused. The emptiness test is on ids rather
    // than on live nodes and edges, because the ids from the text have to be given out from 0.
    if (t.Failed() || number_of_node_ids() != 0 || number_of_edge_ids() != 0) {
        error = t.Failed() ? "graph text: " + t.Error() : "graph text: the graph to read into is not empty";
        return 0;
    }
    for (const NodeText& n : nodes) {
        // Ids as written: a gap in ascending ids is kept by giving up the ids in between.
        while (number_of_node_ids() < n.id)
            del_node(new_node());
        auto* values = new udf_face_values;
        for (int k = 0; k < 14; ++k)
            values->dts[k] = n.dts[k];
        values->surfaceType = n.surfaceType;
        values->axisDirection = n.direction;
        values->axisPoint = n.point;
        const GTL::node kit = new_node();
        byId[n.id] = kit;
        // Nodes read from text have no kernel face, so their entries carry a null face and get
        // everything from these values.
        AddNodeRecord(kit, udf_face_entry(QVFace(), values));
    }
    for (const ArcText& a : arcs) {
        // The checks above made sure that both ends are in the map, so these lookups insert
        // nothing.
        const GTL::node from = byId[a.from], to = byId[a.to];
        while (number_of_edge_ids() < a.id)
            del_edge(new_edge(from, to));
        // The text has no length, midpoint or run positions, so those fields keep the defaults of
        // a new record.
        auto* values = new udf_edge_values;
        values->convexity = a.convexity;
        values->curveType = a.curveType;
        values->angle = a.angle;
        values->analyticAngle = a.analyticAngle;
        values->isAngleConstant = a.isAngleConstant;
        values->isAnalytic = a.isAnalytic;
        values->direction = a.direction;
        udf_arc* record = AddArcRecord(new_edge(from, to), udf_arc_data());
        // SetValues hands the record over to the arc. Setting it on the stored arc data, not on
        // the temporary, avoids cloning it, since copies of arc data are deep.
        record->GetData().SetValues(values);
    }
    // Adjacency has to count an arc at both of its ends; in a directed graph the library would
    // list it at its source only.
    make_undirected();
    return 1;
}

// Writes the attributes and relations of each record instead of the measured values that
// WriteGraphText gives. ReadGraphText does not read this form.
void udf_graph::WriteGraphTextById(std::ostream& out) const {
    out << "<nodes>\n";
    for (const udf_node* node : m_nodes) {
        out << Print("<node id=\"%d\">\n", node->GetId());
        WriteElements(out, *node);
        out << "</node>\n";
    }
    out << "</nodes>\n<arcs>\n";
    for (const udf_arc* arc : m_arcs) {
        out << Print("<arc id=\"%d\">\n", arc->GetId());
        WriteElements(out, *arc);
        out << "</arc>\n";
    }
    out << "</arcs>\n";
}

void UdfFeatureGraph::WriteFeatureGraph(std::ostream& out) const {
    out << "  <feature_graph>\n";
    WriteGraphText(out);
    std::vector<GTL::node> feature, base;
    CollectFeatureNodes(feature);
    CollectBaseNodes(base);
    out << "  <feature_nodes>\n";
    // The spaces around the id let ReadFeatureGraph see it as a separate token.
    for (const GTL::node n : feature)
        out << "  <node_id>" << Print(" %d ", n.id()) << "  </node_id>\n";
    out << "  </feature_nodes>\n  <base_nodes>\n";
    for (const GTL::node n : base)
        out << "  <node_id>" << Print(" %d ", n.id()) << "  </node_id>\n";
    out << "  </base_nodes>\n  </feature_graph>\n";
}

// Reads the graph and the two node lists in whatever order they come, and applies the lists only
// after the text has ended properly. On failure it returns 0 with a message in error and leaves no
// records in the graph.
int UdfFeatureGraph::ReadFeatureGraph(std::istream& in, std::string& error) {
    if (number_of_node_ids() != 0) {
        error = "feature graph text: the graph to read into is not empty";
        return 0;
    }
    Tokens t(in);
    // Maps a node id to 1 for feature or 0 for base. Collecting the marks first allows a list to
    // come before the graph, and an id in both lists takes the mark read last.
    std::map<int, int> marks;
    std::string token;
    bool graphRead = false, closed = false;
    while (t.Next(token)) {
        if (token == "</feature_graph>") {
            closed = true;
            break;
        }
        if (token == "<graph>") {
            if (graphRead) {
                t.Fail("the feature graph text holds two graphs");
                break;
            }
            std::string graphError;
            if (!ReadGraphText(in, graphError)) {
                error = graphError;
                // No cleanup is needed on this path, because ReadGraphText creates nothing before
                // its own checks have passed.
                return 0;
            }
            graphRead = true;
        } else if (token == "<feature_nodes>" || token == "<base_nodes>") {
            const int mark = token == "<feature_nodes>" ? 1 : 0;
            const std::string closing = mark ? "</feature_nodes>" : "</base_nodes>";
            while (t.Expect(token, closing.c_str()) && token != closing) {
                int id = 0;
                if (token == "<node_id>" && t.Int(id, token))
                    marks[id] = mark;
            }
        }
    }
    if (!t.Failed() && !closed)
        t.Fail("the text ends before </feature_graph>");
    if (!t.Failed() && !graphRead)
        t.Fail("the text holds no <graph>");
    if (t.Failed()) {
        // Nothing read stays behind.
        for (udf_node* node : std::vector<udf_node*>(GetNodes()))
            DeleteNodeRecord(node, 1);
        for (udf_arc* arc : std::vector<udf_arc*>(GetArcs()))
            DeleteArcRecord(arc, 1);
        clear();
        error = "feature graph text: " + t.Error();
        return 0;
    }
    ClearNodeMarks(*this);
    for (const udf_node* node : GetNodes()) {
        const auto it = marks.find(node->GetId());
        // A node that neither list names becomes a base node. Marks for ids that no node has are
        // ignored.
        SetNodeMark(node->GetKitNode(), it != marks.end() ? it->second : 0);
    }
    // Runs last, when the nodes, the arcs and all the marks are in place.
    EvaluateFeatureGraph();
    return 1;
}

// The node ids are written without spaces around them, so each becomes one token together with its
// element; this form is for output and not for ReadFeatureGraph.
void UdfFeatureGraph::WriteFeatureGraphById(std::ostream& out) const {
    out << "<graph>\n";
    WriteGraphTextById(out);
    std::vector<GTL::node> feature, base;
    CollectFeatureNodes(feature);
    CollectBaseNodes(base);
    out << "<feature_nodes>\n";
    for (const GTL::node n : feature)
        out << "<node_id>" << n.id() << "</node_id>\n";
    out << "  </feature_nodes>\n<base_nodes>\n";
    for (const GTL::node n : base)
        out << "<node_id>" << n.id() << "</node_id>\n";
    out << "  </base_nodes>\n</graph>\n";
}

void UdfFeatureGraph::WriteFeatureGraphReport(std::ostream* out) const {
    if (!out)
        return;
    const char* dashes = "\n-------------------------------------------------------- \n";
    std::vector<GTL::node> feature, base;
    CollectFeatureNodes(feature);
    CollectBaseNodes(base);
    *out << dashes << Print("\nFeature faces : %d\n", static_cast<int>(feature.size()))
         << Print("Base faces : %d\n", static_cast<int>(base.size()))
         << Print("Overall Size : %d\n", static_cast<int>(feature.size() + base.size()));
    // One line for each feature face: its id, its degree and its 14 dts numbers.
    for (const GTL::node n : feature) {
        *out << Print("\nFeature face %d : %d ", n.id(), degree(n));
        for (int k = 1; k <= 14; ++k)
            *out << Print("%d ", GetNode(n)->GetEntry().GetFaceDtsNumber(k));
        *out << "\n";
    }
    *out << dashes << Print("Nodes : %d\n", number_of_nodes());
    for (const udf_node* node : GetNodes()) {
        const GTL::node n = node->GetKitNode();
        *out << Print("%d : %d : ", n.id(), degree(n));
        // An edge can list this node at either end, so opposite picks the neighbour whichever way
        // the arc was created.
        for (const GTL::edge e : adj_edges(n))
            *out << Print("%d ", opposite(n, e).id());
        // Mark 0 is the base mark that ReadFeatureGraph assigns, so feature nodes are the ones
        // printed without a label.
        if (GetNodeMark(n) == 0)
            *out << "  BASE  ";
        *out << "\n";
    }
    *out << "\n\n" << Print("Arcs : %d\n", number_of_edges());
    for (const udf_arc* arc : GetArcs())
        *out << Print("Arc %d : %d - %d\n", arc->GetId(), arc->GetSource().id(), arc->GetTarget().id());
    *out << dashes;
}
