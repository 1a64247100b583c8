// The records of the second-generation pocket pipeline as the shared pocket routines read them:
// visible faces and visible edges of the face projection (groups of faces seen along one
// direction at one level, and the edges between them), and the sheet features, one per pocket
// level, with the information records they are built from. The visible faces, edges and fins
// belong to the face projection; no list of these records owns its items.
#pragma once

#include "containers/AQVList.h"
#include "geometry/QVVector.h"

class QVBoundary;
class QVFin;
class QVVisibleEdge;

class QVVisibleFace {
public:
    AQVList<int> Faces;
    AQVList<int> SecondFaces;
    double Level = 0.0; // 0: no level
    int Mark = 0;
    AQVList<QVVisibleEdge*> Edges; // not owned
};

class QVVisibleEdge {
public:
    AQVList<int> Edges;
    AQVList<int> SecondEdges;
    AQVList<int> Faces;
    QVVisibleFace* FirstFace = nullptr;  // not owned, may be null
    QVVisibleFace* SecondFace = nullptr; // not owned, may be null
};

// The face set of a sheet: its face ids, its group number (-1 until grouped) and its used mark.
class QVUtilSheetFeature {
public:
    QVUtilSheetFeature() = default;
    QVUtilSheetFeature(const QVUtilSheetFeature&) = default;
    QVUtilSheetFeature& operator=(const QVUtilSheetFeature&) = default;
    virtual ~QVUtilSheetFeature() = default;

    AQVList<int>& GetFaces() { return m_faces; }
    const AQVList<int>& GetFaces() const { return m_faces; }
    void SetFaces(const AQVList<int>& faces) { m_faces = faces; }
    int GetGroup() const { return m_group; }
    void SetGroup(int group) { m_group = group; }
    int GetUsed() const { return m_used; }
    void SetUsed(int used) { m_used = used; }
    // The coedge tags of the outer boundary loop of the faces' region (the only loop, or the outer
    // one of several) into out; their count.
    int GetOuterBoundaryCoEdges(AQVList<int>& out) const;

private:
    AQVList<int> m_faces;
    int m_group = -1;
    int m_used = 0;
};

// A sheet of the second-generation recognizer, one per pocket level: its visible faces and edges,
// its relations to the other sheets of the run and its face set (owned). Made by BuildSheetFeature
// from an information record; the run's sheet-feature list owns the sheets.
class McPocketSheetFeature {
public:
    McPocketSheetFeature() = default;
    // Copies the values, the item and relation lists and makes its own copy of the face set.
    McPocketSheetFeature(const McPocketSheetFeature& other);
    McPocketSheetFeature& operator=(const McPocketSheetFeature&) = delete;
    virtual ~McPocketSheetFeature();

    int m_number = -1;     // 1-based position in the list it was appended to
    double m_level = -1.0; // the sheet's level along the direction
    QVUnitVector m_direction;
    AQVList<QVVisibleEdge*> m_lowerEdges;
    AQVList<QVVisibleEdge*> m_otherEdges;
    AQVList<QVVisibleFace*> m_faces;
    AQVList<int> m_faceIds;
    AQVList<QVVisibleFace*> m_neighbourFaces;
    AQVList<QVVisibleFace*> m_regionFaces;
    AQVList<QVVisibleFace*> m_crossedFaces;
    AQVList<McPocketSheetFeature*> m_successors;
    AQVList<McPocketSheetFeature*> m_predecessors;
    QVUtilSheetFeature* m_utilSheet = nullptr; // owned
    int m_kind = 0;
    int m_hasRegionFaces = 0;
    int m_spare = 0;
};

// The description of one candidate sheet. Kind 1: a visible face whose level is not 0; kind 2: a
// visible face at level 0; kind 4: one boundary loop of such a face. Owns its boundaries only.
class McPocketSheetFeatureInfo {
public:
    McPocketSheetFeatureInfo() = default;
    McPocketSheetFeatureInfo(const McPocketSheetFeatureInfo&) = delete;
    McPocketSheetFeatureInfo& operator=(const McPocketSheetFeatureInfo&) = delete;
    ~McPocketSheetFeatureInfo();

    QVVisibleFace* m_face = nullptr; // not owned
    int m_kind = 0;
    QVUnitVector m_direction;
    int m_hasLowerNeighbour = 0;
    AQVList<QVFin*> m_loopFins;
    AQVList<QVFin*> m_fins;
    AQVList<QVBoundary*> m_boundaries; // owned
    AQVList<QVVisibleFace*> m_faces;
    AQVList<QVVisibleEdge*> m_lowerEdges;
    AQVList<QVVisibleEdge*> m_otherEdges;
    AQVList<int> m_faceIds;
    AQVList<QVVisibleFace*> m_lowerFaces;
    AQVList<QVVisibleFace*> m_regionFaces;
    AQVList<QVVisibleFace*> m_crossedFaces;
    int m_hasRegionFaces = 0;
    int m_spare = 0;
};

// --- The face projection record of a second-generation run ---------------------------------------
// The visible faces and edges that the projection along one direction found; the record owns them.
// Deleting it takes the visible-face and visible-edge marks off the faces and edges of its records,
// then deletes the records.
class QVVisibilityRecord {
public:
    QVVisibilityRecord() = default;
    QVVisibilityRecord(const QVVisibilityRecord&) = delete;
    QVVisibilityRecord& operator=(const QVVisibilityRecord&) = delete;
    virtual ~QVVisibilityRecord();

    AQVList<QVVisibleFace*> m_visibleFaces; // owned
    AQVList<QVVisibleEdge*> m_visibleEdges; // owned
};
