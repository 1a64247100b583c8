// The sheet records of generic feature-solid creation: one record per sheet body made from a
// face set, with one edge record per edge of the sheet, the links between coincident edges of
// neighbouring sheets, and the edge-to-sheet index through which sheets find one another.
#pragma once

#include "containers/AQVLinList.h"

// One edge of a sheet body: its partner on a neighbouring sheet (null until linked; itself for a
// closed seam), its state and the faces on its two sides (the second 0 for an open edge).
class SheetEdgeRecord {
public:
    explicit SheetEdgeRecord(int edge);

    // The state becomes v; on an open edge the first further state too; on a two-sided edge both
    // further states become 1 when v is 1.
    void SetState(int v);
    void SetPartner(SheetEdgeRecord* record) { partner = record; }
    int IsOpen() const { return secondFace == 0 ? 1 : 0; }

    int edge;
    SheetEdgeRecord* partner = nullptr;
    int state = 2;
    int firstFace = 0;
    int secondFace = 0;
    int firstState = 2;
    int secondState = 2;
};

// One sheet body made from a face-set node. Owns its edge records, not its neighbour list.
class SheetRecord {
public:
    SheetRecord(void* node, int body);
    SheetRecord(const SheetRecord&) = delete;
    SheetRecord& operator=(const SheetRecord&) = delete;
    ~SheetRecord();

    void* node;
    int body;                              // 0 once knitted into another body
    AQV_Lin_List edges;                    // SheetEdgeRecord*, owned
    AQV_Lin_List* neighbours = nullptr;    // SheetRecord*, not owned
    int marked = 0;
    int index = 0;
};

// The edge-to-sheet index: records that the sheet contains the edge, and lists (appending to the
// list) the sheets recorded for an edge; the index is emptied as a whole.
void AddEdgeSheet(int edge, SheetRecord* sheet);
int GetEdgeSheets(int edge, AQV_Lin_List& sheets);
void ClearEdgeSheets();

// The sheet body's edge coinciding with the edge (same end points and middle within QV_RESABS, in
// either sense), 0 when none.
int FindCoincidentEdge(SheetRecord* sheet, int edge);
// The sheet's record of the edge, null when none.
SheetEdgeRecord* FindEdgeRecord(SheetRecord* sheet, int edge);
// 1 when the other sheet is in the sheet's neighbour list.
int IsNeighbourSheet(SheetRecord* sheet, SheetRecord* other);
// Merges redundant vertices on every edge of the body; 1.
int MergeSheetEdgeVertices(int body);
