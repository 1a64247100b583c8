// The attributed face graph of the user-defined features: an undirected graph of the graph kit in
// which every node stands for a face and every arc for a run of edges between two faces. Each node
// record carries its face entry with the face values; each arc record its arc data with the edge
// values; both can hold attributes and relations (a template's feature graph carries them, a part
// graph does not).
//
// Building from the faces of one body: one node per listed face, in list order (kit ids from 0); one
// arc per run of consecutive edges that two listed faces share in a loop, made for the edge that
// begins the run in the loop of the face with the smaller id; on request vertex arcs between the
// faces that lie across a vertex of four edges. Edges whose two sides lie on one face give no arc.
//
// Ownership: the graph owns its node and arc records, which own their attributes, relations, face
// values and edge values.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "graph/graph.h"
#include "udf/graph/UdfAttrib.h"
#include "udf/graph/UdfFaceValues.h"
#include "udf/graph/UdfGraphArc.h"

class udf_node {
public:
    udf_node(GTL::node kitNode, const udf_face_entry& entry) : m_kitNode(kitNode), m_entry(entry) {}
    ~udf_node();
    udf_node(const udf_node&) = delete;
    udf_node& operator=(const udf_node&) = delete;

    GTL::node GetKitNode() const { return m_kitNode; }
    int GetId() const { return m_kitNode.id(); }
    const udf_face_entry& GetEntry() const { return m_entry; }
    udf_face_entry& GetEntry() { return m_entry; }
    const QVFace& GetFace() const { return m_entry.GetFace(); }

    using Attribs = std::vector<std::unique_ptr<udf_attrib<udf_node>>>;
    using Relations = std::vector<std::unique_ptr<udf_relation<udf_node>>>;
    Attribs& GetAttribs() { return m_attribs; }
    const Attribs& GetAttribs() const { return m_attribs; }
    Relations& GetRelations() { return m_relations; }
    const Relations& GetRelations() const { return m_relations; }

private:
    GTL::node m_kitNode;
    udf_face_entry m_entry;  // its values are this node's
    Attribs m_attribs;
    Relations m_relations;
};

class udf_arc {
public:
    udf_arc(GTL::edge kitEdge, GTL::node source, GTL::node target, const udf_arc_data& data)
        : m_kitEdge(kitEdge), m_source(source), m_target(target), m_data(data) {}
    udf_arc(const udf_arc&) = delete;
    udf_arc& operator=(const udf_arc&) = delete;

    GTL::edge GetKitEdge() const { return m_kitEdge; }
    int GetId() const { return m_kitEdge.id(); }
    GTL::node GetSource() const { return m_source; }
    GTL::node GetTarget() const { return m_target; }
    const udf_arc_data& GetData() const { return m_data; }
    udf_arc_data& GetData() { return m_data; }

    using Attribs = std::vector<std::unique_ptr<udf_attrib<udf_arc>>>;
    using Relations = std::vector<std::unique_ptr<udf_relation<udf_arc>>>;
    Attribs& GetAttribs() { return m_attribs; }
    const Attribs& GetAttribs() const { return m_attribs; }
    Relations& GetRelations() { return m_relations; }
    const Relations& GetRelations() const { return m_relations; }

private:
    GTL::edge m_kitEdge;
    GTL::node m_source;
    GTL::node m_target;
    udf_arc_data m_data;
    Attribs m_attribs;
    Relations m_relations;
};

class udf_graph : public GTL::graph {
public:
    udf_graph();
    ~udf_graph() override;

    void set_add_vertex_arcs(int flag) { m_addVertexArcs = flag; }
    int get_add_vertex_arcs() const { return m_addVertexArcs; }

    // Adds the nodes and arcs of the listed faces (all of one body); an empty list changes nothing.
    void BuildFaceGraph(const std::vector<udf_face_entry>& faces);

    // Makes the record, appends it to the list and enters it in the map. The node takes the entry's
    // values as its own.
    udf_node* AddNodeRecord(GTL::node kitNode, const udf_face_entry& entry);
    udf_arc* AddArcRecord(GTL::edge kitEdge, const udf_arc_data& data);
    // Frees the record (with remove 1 first taken out of its list); the kit node or edge stays.
    void DeleteNodeRecord(udf_node* node, int remove);
    void DeleteArcRecord(udf_arc* arc, int remove);

    // Attaches the attributes and relations of the prototype lists that hold.
    void EvaluateNodeAndArcAttributes();
    void EvaluateRelations();
    // Tolerance (when >= 0) then level on every attribute and relation of the category.
    void SetCategoryLevel(int category, int level, double tolerance);
    static void SetNodeCategoryLevel(udf_node& node, int category, int level, double tolerance);
    static void SetArcCategoryLevel(udf_arc& arc, int category, int level, double tolerance);

    // The graph text: nodes with their face values, arcs with their edge values. Reading (after the
    // opening "<graph>", up to "</graph>") fills an empty graph only when the whole text reads: a
    // truncated or malformed text leaves the graph as it was and answers 0 with a one-line error.
    // Kit ids are kept as written, so that a graph read back writes the same text. A text of more
    // than kMaxTextNodes nodes or kMaxTextArcs arcs is refused (relations are evaluated pairwise).
    static constexpr std::size_t kMaxTextNodes = 1000;
    static constexpr std::size_t kMaxTextArcs = 3000;
    void WriteGraphText(std::ostream& out) const;
    int ReadGraphText(std::istream& in, std::string& error);
    // Nodes and arcs with their attribute and relation elements (written only).
    void WriteGraphTextById(std::ostream& out) const;

    udf_node* GetNode(GTL::node n) const { return m_nodeMap[n]; }
    udf_arc* GetArc(GTL::edge e) const { return m_edgeMap[e]; }
    const std::vector<udf_node*>& GetNodes() const { return m_nodes; }
    const std::vector<udf_arc*>& GetArcs() const { return m_arcs; }

private:
    struct FaceIds;
    void AddEdgeArcs(const QVTagList& edges, const FaceIds& ids);
    void AddVertexArcs(const QVTagList& edges, const FaceIds& ids);

    std::vector<udf_node*> m_nodes;
    std::vector<udf_arc*> m_arcs;
    GTL::node_map<udf_node*> m_nodeMap{nullptr};
    GTL::edge_map<udf_arc*> m_edgeMap{nullptr};
    int m_addVertexArcs = 1;
};

// One entry per face tag, in list order; values computed when the flag is 1.
void AddFaceEntries(const AQVList<int>& faces, std::vector<udf_face_entry>& entries, int flag);

// Marks per kit node id, grown with zeros when a mark beyond the end is set.
class UdfNodeMarks {
public:
    int GetNodeMark(GTL::node n) const;
    void SetNodeMark(GTL::node n, int mark);
    void MarkNodes(const std::vector<GTL::node>& nodes, int mark);
    void ClearNodeMarks(const GTL::graph& g);

private:
    std::vector<int> m_marks;
};

// The graph of a part body, with a mark per node for the faces that recognised features take.
class UdfPartGraph : public udf_graph, public UdfNodeMarks {
public:
    UdfPartGraph(const QVBody& body, int addVertexArcs);
};

// A body with its part graph; body 0 gives an empty graph for a caller to fill.
class UdfPart {
public:
    UdfPart(int bodyTag, int addVertexArcs);
    ~UdfPart();
    UdfPart(const UdfPart&) = delete;
    UdfPart& operator=(const UdfPart&) = delete;

    const QVBody& GetBody() const { return m_body; }
    UdfPartGraph& GetGraph() { return *m_graph; }
    // The part graph; null when none was built.
    UdfPartGraph* GetPartGraph() { return m_graph; }

private:
    QVBody m_body;
    UdfPartGraph* m_graph = nullptr;
};
