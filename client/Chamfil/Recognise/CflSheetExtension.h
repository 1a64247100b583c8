// Pieces of the generic feature-solid construction: edge and face collections over bodies and
// faces, the sheet and sheet-edge records of the construction, and the decisions whether the sheet
// face beside an imprinted sheet edge stays (state 0) or is redundant (state 1).
#pragma once

#include <memory>
#include <vector>

#include "containers/AQVLinList.h"
#include "geometry/QVBox.h"

// The feature face a sheet was made from: its tag and its role code (6, 7 and 8 are the end roles).
struct FSC_FEATUREFACE {
    int face = 0;
    int role = 0;
};

class FSC_SHEET;

// One edge of a sheet after the imprint. State and sides: 0 keep, 1 redundant, 2 undecided.
class FSC_SHEETEDGE {
public:
    // Face 1 is the face of the loop of the edge's first coedge; face 2 the face of its partner's
    // loop when the partner exists and is not the coedge itself, else 0 (a boundary edge).
    explicit FSC_SHEETEDGE(int edge);

    int GetEdge() const { return m_edge; }
    int GetFace1() const { return m_face1; }
    int GetFace2() const { return m_face2; }
    int IsBoundary() const { return m_face2 == 0; }
    int GetState() const { return m_state; }
    int GetSide1() const { return m_side1; }
    int GetSide2() const { return m_side2; }
    FSC_SHEETEDGE* GetPartner() const { return m_partner; }
    void SetPartner(FSC_SHEETEDGE* partner) { m_partner = partner; }
    FSC_SHEET* GetSheet() const { return m_sheet; }
    void SetSheet(FSC_SHEET* sheet) { m_sheet = sheet; }

    // A boundary edge copies the state to side 1; an inner edge made redundant gets both sides 1.
    void SetState(int v);
    // The sides decide the state: any side 0 keeps, both 1 (or side 1 of a boundary edge) removes.
    void SetSide1(int v);
    void SetSide2(int v);

private:
    int m_edge = 0;
    int m_face1 = 0;
    int m_face2 = 0;
    int m_state = 2;
    int m_side1 = 2;
    int m_side2 = 2;
    FSC_SHEETEDGE* m_partner = nullptr;
    FSC_SHEET* m_sheet = nullptr;
};

// The extended sheet of one feature face with its sheet edges (owned).
class FSC_SHEET {
public:
    FSC_SHEET(const FSC_FEATUREFACE& featureFace, int sheetBody)
        : m_featureFace(featureFace), m_body(sheetBody) {}

    int GetBody() const { return m_body; }
    const FSC_FEATUREFACE& GetFeatureFace() const { return m_featureFace; }
    // Takes the record and sets its sheet; returns it.
    FSC_SHEETEDGE* AddSheetEdge(std::unique_ptr<FSC_SHEETEDGE> edge);
    const std::vector<std::unique_ptr<FSC_SHEETEDGE>>& GetSheetEdges() const { return m_edges; }

private:
    FSC_FEATUREFACE m_featureFace;
    int m_body = 0;
    std::vector<std::unique_ptr<FSC_SHEETEDGE>> m_edges;
};

// The sheets of the end roles 6, 7 and 8; any may be null.
struct FSC_END_SHEETS {
    FSC_SHEET* sheets[3] = {nullptr, nullptr, nullptr};
};

// Every edge of the body once (met at its first coedge), appended when absent.
void CollectBodyEdges(int body, AqvLinkList<int>& list);
void CollectBodyEdges(int body, AQV_Lin_List& list);
// The edges of every loop of the face, each once.
void CollectFaceEdges(int face, AqvLinkList<int>& list);
int CountBodyFaces(int body);
// Adds every edge of faceA whose partner coedge lies in a loop of faceB; nothing for a 0 tag.
void CollectCommonEdges(int faceA, int faceB, AQV_Lin_List& list);

// Settles the undecided sheet edges of the sheet from their partners; 0 for a null sheet.
int ResolveSheetEdgesFromPartners(FSC_SHEET* sheet);
// Decides the sheet edge and its partner against the edges the two feature faces share; 0 when a
// record or sheet is missing or the faces share no edge.
int ResolveSheetEdgeOnCommonEdges(FSC_SHEETEDGE* sheetEdge, const FSC_END_SHEETS& endSheets);
// Sets the state of every boundary sheet edge of the sheet on the face, and of its undecided
// boundary partner.
void PropagateSheetEdgeState(FSC_SHEET* sheet, int face, int state);

// A disc in the plane of the face's planar surface: centred at the projection of the centre of the
// face's box, moved by offset along the face's oriented normal, of radius half the feature box's
// diagonal; its face carries a new plane with the face's sense. Writes the disc face into result;
// leaves result unchanged when the surface is no plane or the kernel fails.
void ExtendPlanarFaceSheet(int surface, int face, double offset, const QVBox& featureBox, int& result);
// The whole surface of revolution of the face's cylindrical or conical surface, running the
// feature box's diagonal to either side of the surface's axis point (stopping at the apex of a
// cone). Writes its single face into result; leaves result unchanged otherwise.
void ExtendConicalFaceSheet(int surface, int face, const QVBox& featureBox, int& result);
