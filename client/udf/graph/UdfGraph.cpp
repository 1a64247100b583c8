/*
 * Builds the face graph of a body and keeps its records. UdfPart makes a UdfPartGraph, which lists
 * the body's faces and hands them to BuildFaceGraph; that makes the nodes first, because the arc
 * steps find their end nodes by face tag, and then the edge arcs and, if asked for, the vertex
 * arcs. A record is reachable through both a list, which gives the order of every later pass, and
 * a map from its kit node or edge. Attributes and relations come from separate passes over the
 * prototype lists, and setting a category level touches only what those passes, or a caller, have
 * already attached.
 */
#include "udf/graph/UdfGraph.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVVertex.h"
#include "geometry/QVTolerance.h"
#include "holes/HoleStepAttributes.h"
#include "modelutil/TopologyAccessors.h"
#include "udf/graph/UdfPrototypes.h"

// The node id of each listed face while a graph is built. The first id given to a face stays, as
// it does for the entity-id attribute.
struct udf_graph::FaceIds {
    std::unordered_map<int, udf_node*> byFace;
    udf_node* Of(int faceTag) const {
        const auto it = byFace.find(faceTag);
        return it == byFace.end() ? nullptr : it->second;
    }
};

udf_node::~udf_node() {
    // Entries are copied on their way into a node, but the node alone deletes the values, so one
    // values object must not end up in two nodes.
    delete m_entry.GetValues();
}

udf_graph::udf_graph() {
    make_undirected();
}

udf_graph::~udf_graph() {
    for (udf_node* node : m_nodes)
        delete node;
    for (udf_arc* arc : m_arcs) {
        // udf_arc declares no destructor, so the values behind its data are released by this call
        // while the record still exists.
        arc->GetData().ReleaseArcData(0);
        delete arc;
    }
}

udf_node* udf_graph::AddNodeRecord(GTL::node kitNode, const udf_face_entry& entry) {
    auto* node = new udf_node(kitNode, entry);
    m_nodes.push_back(node);
    m_nodeMap[kitNode] = node;
    return node;
}

udf_arc* udf_graph::AddArcRecord(GTL::edge kitEdge, const udf_arc_data& data) {
    auto* arc = new udf_arc(kitEdge, source(kitEdge), target(kitEdge), data);
    m_arcs.push_back(arc);
    m_edgeMap[kitEdge] = arc;
    return arc;
}

void udf_graph::DeleteNodeRecord(udf_node* node, int remove) {
    if (!node)
        return;
    if (remove == 1)
        m_nodes.erase(std::remove(m_nodes.begin(), m_nodes.end(), node), m_nodes.end());
    // A later record for the same kit node takes over the map entry, so the entry is cleared only
    // while it still points at the record being freed.
    if (m_nodeMap[node->GetKitNode()] == node)
        m_nodeMap[node->GetKitNode()] = nullptr;
    delete node;
}

void udf_graph::DeleteArcRecord(udf_arc* arc, int remove) {
    if (!arc)
        return;
    if (remove == 1)
        m_arcs.erase(std::remove(m_arcs.begin(), m_arcs.end(), arc), m_arcs.end());
    if (m_edgeMap[arc->GetKitEdge()] == arc)
        m_edgeMap[arc->GetKitEdge()] = nullptr;
    arc->GetData().ReleaseArcData(0);
    delete arc;
}

void udf_graph::BuildFaceGraph(const std::vector<udf_face_entry>& faces) {
    make_undirected();
    if (faces.empty())
        return;
    // The first face decides the body whose edges and vertices are walked for all the listed
    // faces.
    const QVBody body = GetBodyOfFace(faces.front().GetFace());
    // The edge and face caches speed up the convexity and surface queries below.
    AttachUtilAttributes(body.GetTag());
    const UdfMeasureScope measures;

    FaceIds ids;
    for (const udf_face_entry& listed : faces) {
        // The node gets a fresh entry with its own values. Values in the listed entry stay with
        // the caller, since the node deletes what it holds.
        udf_face_entry entry(listed.GetFace());
        CreateFaceValues(entry);
        udf_node* node = AddNodeRecord(new_node(), entry);
        // For a face tag already present emplace does nothing: a face listed twice gets two nodes,
        // and the arcs go to the first.
        ids.byFace.emplace(entry.GetFaceTag(), node);
    }
    QVTagList edges;
    body.GetAllEdges(edges);
    AddEdgeArcs(edges, ids);
    if (m_addVertexArcs == 1)
        AddVertexArcs(edges, ids);

    // Must follow the last query of the arc steps; the early return for an empty list comes before
    // the attributes are attached.
    RemoveUtilAttributes(body.GetTag());
}

void udf_graph::AddEdgeArcs(const QVTagList& edges, const FaceIds& ids) {
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVEdge edge(edges[i]);
        const QVCoEdge c(edge.GetFirstCoEdge());
        if (c.IsNull())
            continue;
        // An edge with one side (a laminar or wire edge) has no face across.
        const QVCoEdge partner(c.GetPartner());
        if (partner.IsNull() || partner.GetTag() == c.GetTag())
            continue;
        // The edges are those of the whole body, while the list may hold only some of its faces,
        // so an edge bordering an unlisted face is passed over.
        udf_node* f = ids.Of(c.GetFace().GetTag());
        udf_node* g = ids.Of(partner.GetFace().GetTag());
        if (!f || !g || f == g)
            continue;
        // A run of edges that the two faces share in this loop gives one arc, made for the edge
        // that begins the run in the loop of the face with the smaller id.
        const QVCoEdge next = c.GetNext();
        // A loop of one edge has no neighbour to compare with and gets its arc at once. Otherwise
        // partners run opposite ways, so the next coedge here is the previous one in the partner's
        // loop. Example: if the loop of face 2 runs along face 5 over e1 then e2, e1 follows an
        // edge to another face and gives the arc; e2 follows e1 and is skipped.
        if (!next.IsNull() && next.GetTag() != c.GetTag()) {
            const QVCoEdge beside = f->GetId() < g->GetId() ? CoEdgePrevious(c) : next;
            if (FaceAcrossTag(beside) == g->GetFace().GetTag())
                continue;
        }
        udf_arc_data data(c, f->GetEntry(), g->GetEntry());
        data.ComputeEdgeValues(0);
        AddArcRecord(new_edge(f->GetKitNode(), g->GetKitNode()), data);
    }
}

namespace {

// The chord of an edge from its start to its end, as the edge runs; null for a closed edge.
QVVector EdgeDirection(const QVEdge& edge) {
    QVPosition start, end;
    if (!GetEdgeEndPoints(edge, &start, &end))
        return QVVector();
    return end - start;
}

}  // namespace

void udf_graph::AddVertexArcs(const QVTagList& edges, const FaceIds& ids) {
    // The vector keeps the vertices in the order first met, so the arc order does not depend on
    // hashing; the set only filters repeats.
    std::vector<int> vertices;
    std::unordered_set<int> seen;
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVEdge edge(edges[i]);
        for (const QVVertex v : {GetEdgeStartVertex(edge), GetEdgeEndVertex(edge)})
            if (!v.IsNull() && seen.insert(v.GetTag()).second)
                vertices.push_back(v.GetTag());
    }
    for (const int tag : vertices) {
        const QVVertex vertex(tag);
        QVTagList around;
        vertex.GetAllEdges(around);
        if (around.num_entry() != 4)
            continue;
        // r: the coedge of the vertex's first edge that ends at the vertex.
        QVCoEdge r(QVEdge(around[0]).GetFirstCoEdge());
        // A coedge ends where its next one starts. If that is not this vertex, the partner, which
        // runs along the edge the other way, is taken instead.
        if (!r.IsNull() && QVCoEdge(r.GetNext()).GetStartVertex().GetTag() != tag)
            r = QVCoEdge(r.GetPartner());
        if (r.IsNull() || r.GetNext().IsNull())
            continue;
        // When the boundary runs straight on through the vertex in this face, the search moves to
        // the neighbouring face across the next edge; the partner taken there also ends at the
        // vertex.
        if (QVVector(r.GetEndTangent()) == QVVector(r.GetNext().GetStartTangent()))
            r = QVCoEdge(QVCoEdge(r.GetNext()).GetPartner());
        if (r.IsNull() || r.GetNext().IsNull())
            continue;
        // With faces A, B, C, D around the vertex and r in A, the partner of this coedge lies in
        // B, its next leaves the vertex in B, and the partner of that one ends at the vertex in C,
        // opposite A.
        const QVCoEdge after = r.GetNext();
        // q: the coedge two faces further around the vertex.
        const QVCoEdge q(QVCoEdge(QVCoEdge(QVCoEdge(after.GetPartner()).GetNext()).GetPartner()));
        if (q.IsNull())
            continue;
        // Parallel chords, or the null chord of a closed edge, give a cross product too short to
        // normalise, and such a vertex gets no arc.
        const QVVector cross = EdgeDirection(r.GetEdge()) * EdgeDirection(q.GetEdge());
        if (cross.len() < QV_RESNOR)
            continue;
        const QVVector n = normalise(cross);
        // The tangent that leaves the plane of the two chords more strongly decides. Example:
        // chords along x and y give n = (0,0,1); with r straight d1 is 0, and if the following
        // edge starts along (0,0,-1), d2 is -1, so that edge carries the arc and the convexity is
        // 1. Starting along (0,0,1) it would be 0.
        const double d1 = n % QVVector(r.GetEndTangent());
        const double d2 = n % QVVector(after.GetStartTangent());
        const bool useAfter = std::fabs(d1) < std::fabs(d2);
        const QVCoEdge p = useAfter ? after : r;
        const double sense = useAfter ? d2 : d1;
        udf_node* a = ids.Of(r.GetFace().GetTag());
        udf_node* b = ids.Of(q.GetFace().GetTag());
        if (!a || !b)
            continue;
        udf_arc_data data(p, a->GetEntry(), b->GetEntry());
        data.ComputeEdgeValues(0);
        data.SetConvexity(sense <= -QV_RESABS ? 1 : 0);
        AddArcRecord(new_edge(a->GetKitNode(), b->GetKitNode()), data);
    }
}

// Attributes are appended without a look at those already attached, so a second call on the same
// graph would add them again.
void udf_graph::EvaluateNodeAndArcAttributes() {
    for (udf_node* node : m_nodes)
        for (const auto& prototype : udf_node_attrib_prototypes()) {
            udf_attrib<udf_node>* made = nullptr;
            if (prototype->create_if_holds(*node, made))
                node->GetAttribs().emplace_back(made);
        }
    for (udf_arc* arc : m_arcs)
        for (const auto& prototype : udf_arc_attrib_prototypes()) {
            udf_attrib<udf_arc>* made = nullptr;
            if (prototype->create_if_holds(*arc, made))
                arc->GetAttribs().emplace_back(made);
        }
}

namespace {

template <class T> bool HasRelationOfType(const T& record, int typeId) {
    for (const auto& relation : record.GetRelations())
        if (relation->type_id() == typeId)
            return true;
    return false;
}

template <class T, class Prototypes> void RelatePairs(const std::vector<T*>& records, const Prototypes& prototypes) {
    for (T* a : records)
        for (T* b : records) {
            // Takes each pair once, with the larger id as the first argument of the prototype.
            if (a == b || a->GetId() <= b->GetId())
                continue;
            for (const auto& prototype : prototypes) {
                const int type = prototype->type_id();
                // A type is skipped only when both records already have it, so the result depends
                // on list order. If it holds among nodes 0, 1 and 2, the pairs (1,0) and (2,0) are
                // related, but (2,1) is not, as both have the type by then.
                if (HasRelationOfType(*a, type) && HasRelationOfType(*b, type))
                    continue;
                udf_relation<T>* made = nullptr;
                if (prototype->create_if_holds(*a, *b, made)) {
                    // Both records own their relations through unique_ptr, so the second needs a
                    // copy of its own.
                    b->GetRelations().emplace_back(made->clone());
                    a->GetRelations().emplace_back(made);
                }
            }
        }
}

template <class T> void SetLevelOn(T& record, int category, int level, double tolerance, bool dtsNarrow) {
    for (const auto& attrib : record.GetAttribs()) {
        if (!attrib->is_in_category(category))
            continue;
        // In category 7 only attributes of kind number 3 or 7 are changed; the relations below are
        // not narrowed this way.
        if (dtsNarrow && category == 7 && attrib->kind_number() != 3 && attrib->kind_number() != 7)
            continue;
        // A negative tolerance, such as -1, leaves the stored one alone and changes just the
        // level.
        if (tolerance >= 0)
            attrib->set_tolerance(tolerance);
        attrib->set_level(level);
    }
    for (const auto& relation : record.GetRelations()) {
        if (!relation->is_in_category(category))
            continue;
        if (tolerance >= 0)
            relation->set_tolerance(tolerance);
        relation->set_level(level);
    }
}

}  // namespace

void udf_graph::EvaluateRelations() {
    RelatePairs(m_nodes, udf_node_relation_prototypes());
    RelatePairs(m_arcs, udf_arc_relation_prototypes());
}

void udf_graph::SetNodeCategoryLevel(udf_node& node, int category, int level, double tolerance) {
    SetLevelOn(node, category, level, tolerance, true);
}

void udf_graph::SetArcCategoryLevel(udf_arc& arc, int category, int level, double tolerance) {
    SetLevelOn(arc, category, level, tolerance, true);
}

void udf_graph::SetCategoryLevel(int category, int level, double tolerance) {
    for (udf_node* node : m_nodes)
        SetNodeCategoryLevel(*node, category, level, tolerance);
    for (udf_arc* arc : m_arcs)
        SetArcCategoryLevel(*arc, category, level, tolerance);
}

void AddFaceEntries(const AQVList<int>& faces, std::vector<udf_face_entry>& entries, int flag) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        udf_face_entry entry{QVFace(faces[i])};
        // These values belong to whoever holds the list: BuildFaceGraph computes its own, while
        // AddNodeRecord takes over those of the entry it is given.
        if (flag == 1)
            CreateFaceValues(entry);
        entries.push_back(entry);
    }
}

int UdfNodeMarks::GetNodeMark(GTL::node n) const {
    const int id = n.id();
    // An id beyond the stored marks reads as unmarked, so nodes added after the last clearing need
    // no preparation.
    return id >= 0 && id < static_cast<int>(m_marks.size()) ? m_marks[static_cast<std::size_t>(id)] : 0;
}

void UdfNodeMarks::SetNodeMark(GTL::node n, int mark) {
    const int id = n.id();
    if (id < 0)
        return;
    // Setting id 7 with five marks stored grows the list to eight, and ids 5 and 6 read 0.
    if (id >= static_cast<int>(m_marks.size()))
        m_marks.resize(static_cast<std::size_t>(id) + 1, 0);
    m_marks[static_cast<std::size_t>(id)] = mark ? 1 : 0;
}

void UdfNodeMarks::MarkNodes(const std::vector<GTL::node>& nodes, int mark) {
    for (const GTL::node n : nodes)
        SetNodeMark(n, mark);
}

void UdfNodeMarks::ClearNodeMarks(const GTL::graph& g) {
    // Sized by the range of ids rather than the number of nodes, because marks are indexed by id
    // and deleted nodes can leave gaps.
    m_marks.assign(static_cast<std::size_t>(g.number_of_node_ids()), 0);
}

UdfPartGraph::UdfPartGraph(const QVBody& body, int addVertexArcs) {
    // Has to precede BuildFaceGraph, which reads the flag; the default is 1.
    set_add_vertex_arcs(addVertexArcs);
    // A part without a body has an empty graph; asking the kernel for its faces would only fail.
    if (body.GetTag() == 0)
        return;
    std::vector<udf_face_entry> faces;
    QVTagList tags;
    body.GetAllFaces(tags);
    faces.reserve(static_cast<std::size_t>(tags.num_entry()));
    for (int i = 0; i < tags.num_entry(); ++i)
        faces.emplace_back(QVFace(tags[i]));
    BuildFaceGraph(faces);
    ClearNodeMarks(*this);
}

// The graph is built from m_body, which is initialised first because it is declared before
// m_graph; keep that order.
UdfPart::UdfPart(int bodyTag, int addVertexArcs) : m_body(bodyTag), m_graph(new UdfPartGraph(m_body, addVertexArcs)) {}

UdfPart::~UdfPart() {
    delete m_graph;
}
