// The sheet records of generic feature-solid creation: one record per sheet body made from a
// face set, with one edge record per edge of the sheet, the links between coincident edges of
// neighbouring sheets, and the edge-to-sheet index through which sheets find one another.
#pragma once

#include "MIL/para/MDL/MILAttrib.h"
#include "containers/AQVLinList.h"

class SheetRecord;

// One edge of a sheet body: its partner on a neighbouring sheet (null until linked; itself for a
// closed seam), its state and the faces on its two sides (the second 0 for an open edge).
class SheetEdgeRecord {
public:
    explicit SheetEdgeRecord(int edge);

    // The state becomes v; on an open edge the first further state too; on a two-sided edge both
    // further states become 1 when v is 1.
    void SetState(int v);
    // The state at the first (second) face; the edge's state follows: 0 as soon as either face
    // state is 0, 1 when the face states settle on 1 (an open edge needs only the first), else it
    // stays.
    void SetFirstState(int v);
    void SetSecondState(int v);
    void SetPartner(SheetEdgeRecord* record) { partner = record; }
    int IsOpen() const { return secondFace == 0 ? 1 : 0; }

    int edge;
    SheetEdgeRecord* partner = nullptr;
    SheetRecord* sheet = nullptr;  // the sheet that holds the record (set by SheetRecord::AddEdge)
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

    // Appends the record to the edges and makes this its sheet.
    void AddEdge(SheetEdgeRecord* record);
    // Appends the sheet to the sheets this one touches (the list is made on first use and then
    // belongs to the record).
    void AddTouching(SheetRecord* sheet);
    // 1 when the sheet is among those this one touches.
    int Touches(SheetRecord* sheet) const;
    // The first edge record on the edge, null when none.
    SheetEdgeRecord* FindEdge(int edge) const;

    void* node;
    int body;                              // 0 once knitted into another body
    AQV_Lin_List edges;                    // SheetEdgeRecord*, owned
    AQV_Lin_List* neighbours = nullptr;    // SheetRecord*, not owned: the sheets it touches
    int marked = 0;
    int index = 0;

private:
    int m_ownsNeighbours = 0;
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

// The tie between an edge of a sheet and the coincident edges of one neighbouring sheet: an edge
// carries one such attribute per neighbouring sheet. The matched edges fill the front of an array
// that grows by four entries; the other entries are 0.
class ATTRIB_GRAPHEDGE : public MOD_ATTRIB {
public:
    // Attaches the attribute to the edge under the definition; no edges yet.
    ATTRIB_GRAPHEDGE(int edge, const MDLAttribDef* definition, SheetRecord* sheet, SheetRecord* partnerSheet);
    ~ATTRIB_GRAPHEDGE() override;

    // Attaches to the entity a new attribute with the same sheets and no edges, and empties this
    // one's edges.
    virtual void Split(int entity);
    // Entry i; 0 for an i outside the array.
    int GetEdge(int i) const;
    // The position after the last nonzero entry (0 without an array).
    int CountEdges() const;
    // Stores the tag after the used entries unless it is one already, growing the array by four.
    void AddEdge(int edge);
    int GetCapacity() const { return m_capacity; }
    SheetRecord* GetSheet() const { return m_sheet; }
    SheetRecord* GetPartnerSheet() const { return m_partnerSheet; }

private:
    void Empty();

    SheetRecord* m_partnerSheet;
    SheetRecord* m_sheet;
    int* m_edges = nullptr;
    int m_capacity = 0;
    const MDLAttribDef* m_definition;
};

// The graph-edge attribute on the entity whose partner sheet is the sheet; null when none or when
// the tag is no entity.
ATTRIB_GRAPHEDGE* FindGraphEdge(int entity, SheetRecord* sheet);
// Appends the partner sheet of every graph-edge attribute on the edge, in kernel order.
void GetGraphEdgePartners(int edge, AQV_Lin_List& sheets);
// 1 when the edge carries a graph-edge attribute object.
int HasGraphEdge(int edge);
// Takes the graph-edge attributes off every edge of the sheet body and deletes their objects.
void RemoveGraphEdges(int body);
