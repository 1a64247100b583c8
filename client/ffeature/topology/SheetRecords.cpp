/*
 * Ties the edges of separate sheet bodies together by tag and by geometry. A process-wide map
 * leads from an edge tag to the sheets entered for it, while comparing end and middle points finds
 * the matching edge on another body. Results live in edge records owned by their SheetRecord and
 * in kernel attributes that hold matched tags per partner sheet. The map and the attributes keep
 * bare sheet pointers, so ClearEdgeSheets and RemoveGraphEdges belong before the deletion of the
 * sheets.
 */
#include "ffeature/topology/SheetRecords.h"

#include <unordered_map>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/SharedAttribDefs.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

namespace {

std::unordered_map<int, std::vector<SheetRecord*>>& EdgeSheetIndex() {
    static std::unordered_map<int, std::vector<SheetRecord*>> index;
    return index;
}

struct SheetEdgeShape {
    QVPosition start, end, mid;
    int hasEnds = 0;
};

SheetEdgeShape SheetEdgeShapeOf(int edge) {
    SheetEdgeShape shape;
    const QVEdge e(edge);
    shape.hasEnds = GetEdgeEndPoints(e, &shape.start, &shape.end);
    shape.mid = e.GetMidPos();
    return shape;
}

int SheetEdgesCoincide(const SheetEdgeShape& a, const SheetEdgeShape& b) {
    // Shared end points are not enough: two half circles from (0,0,0) to (2,0,0) have the same
    // ends, but their middles (1,1,0) and (1,-1,0) tell them apart.
    if (!(a.mid == b.mid)) return 0;
    // Two edges without ends match on the middle alone; an edge with ends never matches one
    // without.
    if (!a.hasEnds || !b.hasEnds) return a.hasEnds == b.hasEnds ? 1 : 0;
    return (a.start == b.start && a.end == b.end) || (a.start == b.end && a.end == b.start) ? 1 : 0;
}

}  // namespace

// Without a coedge both faces stay 0 and the edge counts as open. So does an edge whose far side
// is its first face again, since secondFace is then set to 0.
SheetEdgeRecord::SheetEdgeRecord(int e) : edge(e) {
    const QVCoEdge first = GetEdgeFirstCoEdge(QVEdge(e));
    if (first.GetTag() == 0) return;
    firstFace = first.GetFace().GetTag();
    const int across = first.GetAdjacentFace().GetTag();
    secondFace = across == firstFace ? 0 : across;
}

// On a two-sided edge a v other than 1 leaves the face states alone: after SetState(0) they can
// still be 2, and SetFirstState(1) then does not bring the state back.
void SheetEdgeRecord::SetState(int v) {
    state = v;
    if (IsOpen()) {
        firstState = v;
    } else if (v == 1) {
        firstState = secondState = 1;
    }
}

// On a two-sided edge at 2/2, SetFirstState(1) leaves the state at 2 and SetSecondState(1) then
// makes it 1; a later 0 at either face makes it 0.
void SheetEdgeRecord::SetFirstState(int v) {
    firstState = v;
    if (v == 0 || secondState == 0) {
        state = 0;
    } else if (v == 1 && (IsOpen() || secondState == 1)) {
        state = 1;
    }
}

void SheetEdgeRecord::SetSecondState(int v) {
    secondState = v;
    if (firstState == 0 || v == 0) {
        state = 0;
    } else if (firstState == 1 && v == 1) {
        state = 1;
    }
}

SheetRecord::SheetRecord(void* n, int b) : node(n), body(b) {}

SheetRecord::~SheetRecord() {
    for (int i = 0; i < edges.num_entry(); ++i) delete static_cast<SheetEdgeRecord*>(edges[i]);
    edges.clear();
    // Only a list that AddTouching made is the record's own; a caller may lend it one.
    if (m_ownsNeighbours) delete neighbours;
    neighbours = nullptr;
}

void AddEdgeSheet(int edge, SheetRecord* sheet) {
    std::vector<SheetRecord*>& sheets = EdgeSheetIndex()[edge];
    for (SheetRecord* known : sheets)
        if (known == sheet) return;
    sheets.push_back(sheet);
}

// Looks up with find, because operator[] would leave an empty entry for an unknown edge. The
// result counts the sheets appended here, not the length of the caller's list.
int GetEdgeSheets(int edge, AQV_Lin_List& sheets) {
    const auto found = EdgeSheetIndex().find(edge);
    if (found == EdgeSheetIndex().end()) return 0;
    for (SheetRecord* sheet : found->second) sheets.push(sheet);
    return static_cast<int>(found->second.size());
}

void ClearEdgeSheets() { EdgeSheetIndex().clear(); }

// The first hit in kernel order wins, be it the edge itself or one that coincides with it.
int FindCoincidentEdge(SheetRecord* sheet, int edge) {
    if (!sheet || !sheet->body || !edge) return 0;
    QVTagList edges;
    QVBody(sheet->body).GetAllEdges(edges);
    const SheetEdgeShape target = SheetEdgeShapeOf(edge);
    for (int i = 0; i < edges.num_entry(); ++i) {
        if (edges[i] == edge) return edge;
        if (SheetEdgesCoincide(SheetEdgeShapeOf(edges[i]), target)) return edges[i];
    }
    return 0;
}

SheetEdgeRecord* FindEdgeRecord(SheetRecord* sheet, int edge) { return sheet ? sheet->FindEdge(edge) : nullptr; }

int IsNeighbourSheet(SheetRecord* sheet, SheetRecord* other) {
    if (!sheet || !other) return 0;
    return sheet->Touches(other);
}

int MergeSheetEdgeVertices(int body) {
    QVTagList edges;
    QVBody(body).GetAllEdges(edges);
    QVBody(body).MergeEdgeVertices(edges);
    return 1;
}

void SheetRecord::AddEdge(SheetEdgeRecord* record) {
    edges.push(record);
    if (record) record->sheet = this;
}

void SheetRecord::AddTouching(SheetRecord* sheet) {
    if (!neighbours) {
        neighbours = new AQV_Lin_List;
        m_ownsNeighbours = 1;
    }
    neighbours->push(sheet);
}

int SheetRecord::Touches(SheetRecord* sheet) const {
    return neighbours && neighbours->find(sheet, nullptr) ? 1 : 0;
}

SheetEdgeRecord* SheetRecord::FindEdge(int e) const {
    for (int i = 0; i < edges.num_entry(); ++i) {
        auto* record = static_cast<SheetEdgeRecord*>(edges[i]);
        if (record && record->edge == e) return record;
    }
    return nullptr;
}

ATTRIB_GRAPHEDGE::ATTRIB_GRAPHEDGE(int edge, const MDLAttribDef* definition, SheetRecord* sheet,
                                   SheetRecord* partnerSheet)
    : MOD_ATTRIB(MILEntity(edge), definition), m_partnerSheet(partnerSheet), m_sheet(sheet), m_definition(definition) {}

ATTRIB_GRAPHEDGE::~ATTRIB_GRAPHEDGE() { Empty(); }

void ATTRIB_GRAPHEDGE::Empty() {
    delete[] m_edges;
    m_edges = nullptr;
    m_capacity = 0;
}

void ATTRIB_GRAPHEDGE::Split(int entity) {
    // The pointer need not be kept, because construction attaches the attribute to the entity.
    // Both it and this one end up without matches.
    new ATTRIB_GRAPHEDGE(entity, m_definition, m_sheet, m_partnerSheet);
    Empty();
}

int ATTRIB_GRAPHEDGE::GetEdge(int i) const { return m_edges && i >= 0 && i < m_capacity ? m_edges[i] : 0; }

// A zero between entries is counted: {5, 0, 7, 0} gives 3.
int ATTRIB_GRAPHEDGE::CountEdges() const {
    for (int i = m_capacity - 1; i >= 0; --i)
        if (m_edges[i] != 0) return i + 1;
    return 0;
}

void ATTRIB_GRAPHEDGE::AddEdge(int e) {
    for (int i = 0; i < m_capacity; ++i)
        if (m_edges[i] == e) return;
    if (!m_edges) {
        m_capacity = 4;
        m_edges = new int[4]();
        m_edges[0] = e;
        return;
    }
    const int used = CountEdges();
    if (used < m_capacity) {
        m_edges[used] = e;
        return;
    }
    // A fifth edge finds 4 of 4 slots used, so 8 are allocated, four copied and slot 4 filled. The
    // trailing () zeroes the new slots, which CountEdges relies on to find the end.
    int* grown = new int[m_capacity + 4]();
    for (int i = 0; i < used; ++i) grown[i] = m_edges[i];
    grown[used] = e;
    delete[] m_edges;
    m_edges = grown;
    m_capacity += 4;
}

namespace {

std::vector<ATTRIB_GRAPHEDGE*> GraphEdgesOn(int entity) {
    std::vector<MILAttrib*> objects;
    FindAllAttribs(MILEntity(entity), GetGraphEdgeAttribDef(), objects);
    std::vector<ATTRIB_GRAPHEDGE*> out;
    for (MILAttrib* object : objects)
        if (auto* graph = dynamic_cast<ATTRIB_GRAPHEDGE*>(object)) out.push_back(graph);
    return out;
}

}  // namespace

ATTRIB_GRAPHEDGE* FindGraphEdge(int entity, SheetRecord* sheet) {
    if (entity == 0) return nullptr;
    for (ATTRIB_GRAPHEDGE* graph : GraphEdgesOn(entity))
        if (graph->GetPartnerSheet() == sheet) return graph;
    return nullptr;
}

void GetGraphEdgePartners(int edge, AQV_Lin_List& sheets) {
    if (edge == 0) return;
    for (ATTRIB_GRAPHEDGE* graph : GraphEdgesOn(edge)) sheets.push(graph->GetPartnerSheet());
}

int HasGraphEdge(int edge) { return edge != 0 && FindAttrib(MILEntity(edge), GetGraphEdgeAttribDef()) ? 1 : 0; }

void RemoveGraphEdges(int body) {
    if (body == 0) return;
    QVTagList edges;
    QVBody(body).GetAllEdges(edges);
    for (int i = 0; i < edges.num_entry(); ++i) {
        // Collected first, since the objects can no longer be found through the edge once its
        // attributes are removed.
        const std::vector<ATTRIB_GRAPHEDGE*> graphs = GraphEdgesOn(edges[i]);
        RemoveAttrib(MILEntity(edges[i]), GetGraphEdgeAttribDef());
        // Each object is the edge's alone once its kernel attribute is gone.
        for (ATTRIB_GRAPHEDGE* graph : graphs) delete graph;
    }
}
