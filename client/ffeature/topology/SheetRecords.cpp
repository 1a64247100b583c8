#include "ffeature/topology/SheetRecords.h"

#include <unordered_map>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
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
    if (!(a.mid == b.mid)) return 0;
    if (!a.hasEnds || !b.hasEnds) return a.hasEnds == b.hasEnds ? 1 : 0;
    return (a.start == b.start && a.end == b.end) || (a.start == b.end && a.end == b.start) ? 1 : 0;
}

}  // namespace

SheetEdgeRecord::SheetEdgeRecord(int e) : edge(e) {
    const QVCoEdge first = GetEdgeFirstCoEdge(QVEdge(e));
    if (first.GetTag() == 0) return;
    firstFace = first.GetFace().GetTag();
    const int across = first.GetAdjacentFace().GetTag();
    secondFace = across == firstFace ? 0 : across;
}

void SheetEdgeRecord::SetState(int v) {
    state = v;
    if (IsOpen()) {
        firstState = v;
    } else if (v == 1) {
        firstState = secondState = 1;
    }
}

SheetRecord::SheetRecord(void* n, int b) : node(n), body(b) {}

SheetRecord::~SheetRecord() {
    for (int i = 0; i < edges.num_entry(); ++i) delete static_cast<SheetEdgeRecord*>(edges[i]);
    edges.clear();
}

void AddEdgeSheet(int edge, SheetRecord* sheet) {
    std::vector<SheetRecord*>& sheets = EdgeSheetIndex()[edge];
    for (SheetRecord* known : sheets)
        if (known == sheet) return;
    sheets.push_back(sheet);
}

int GetEdgeSheets(int edge, AQV_Lin_List& sheets) {
    const auto found = EdgeSheetIndex().find(edge);
    if (found == EdgeSheetIndex().end()) return 0;
    for (SheetRecord* sheet : found->second) sheets.push(sheet);
    return static_cast<int>(found->second.size());
}

void ClearEdgeSheets() { EdgeSheetIndex().clear(); }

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

SheetEdgeRecord* FindEdgeRecord(SheetRecord* sheet, int edge) {
    if (!sheet) return nullptr;
    for (int i = 0; i < sheet->edges.num_entry(); ++i) {
        auto* record = static_cast<SheetEdgeRecord*>(sheet->edges[i]);
        if (record && record->edge == edge) return record;
    }
    return nullptr;
}

int IsNeighbourSheet(SheetRecord* sheet, SheetRecord* other) {
    if (!sheet || !sheet->neighbours || !other) return 0;
    return sheet->neighbours->find(other, nullptr) ? 1 : 0;
}

int MergeSheetEdgeVertices(int body) {
    QVTagList edges;
    QVBody(body).GetAllEdges(edges);
    QVBody(body).MergeEdgeVertices(edges);
    return 1;
}
