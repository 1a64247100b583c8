// The turned-profile model: the handles through which the turn feature mapping reads the profile
// entities, the edge elements and the groove records without knowing their classes. The handles
// answer plain values (kernel tags, counts, indices, coordinates as arrays of x, y, z) and fill
// other handles. Every operation tolerates an empty handle: tags and counts are then 0 and outputs
// are left as they were, unless a neutral value is stated.
#pragma once

#include "MIL/para/MDL/QVProfileSegment.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"

class AaqvEdge;
class AaqvEntity;
class AaqvFeature;
class AaqvVertex;
class TqvEdgeElement;

// A handle of one profile entity (not owned).
class TqvEntity {
public:
    explicit TqvEntity(AaqvEntity* entity = nullptr) : m_entity(entity) {}
    TqvEntity(const TqvEntity&) = default;
    TqvEntity& operator=(const TqvEntity&) = default;
    virtual ~TqvEntity() { m_entity = nullptr; }

    AaqvEntity* GetEntity() const { return m_entity; }
    void SetEntity(AaqvEntity* entity) { m_entity = entity; }

protected:
    AaqvEntity* m_entity;
};

class TqvVertex;

// A handle of one edge element (not owned).
class TqvEdgeElem {
public:
    explicit TqvEdgeElem(TqvEdgeElement* element = nullptr) : m_element(element) {}
    virtual ~TqvEdgeElem() = default;

    void Set(TqvEdgeElement* element) { m_element = element; }
    void GetElement(TqvEdgeElement*& out) const { out = m_element; }
    void GetFirstFaceTag(int& out) const;
    void GetSecondFaceTag(int& out) const;
    void GetThirdFaceTag(int& out) const;
    void GetCurveTag(int& out) const;
    void GetStartPoint(double out[3]) const;
    void GetEndPoint(double out[3]) const;
    // Appends the element's face tags.
    void GetFaceTags(AQVList<int>& out) const;

private:
    TqvEdgeElement* m_element;
};

// A handle of one profile edge.
class TqvEdge : public TqvEntity {
public:
    explicit TqvEdge(AaqvEdge* edge = nullptr);
    TqvEdge(const TqvEdge&) = default;
    TqvEdge& operator=(const TqvEdge&) = default;

    void SetEntity(AaqvEdge* edge);
    void GetEntity(AaqvEdge*& out) const { out = m_edge; }
    // The vertices at the edge's start and end; the edges before and after it.
    void GetStartVertex(TqvVertex& out) const;
    void GetEndVertex(TqvVertex& out) const;
    void GetPrevEdge(TqvEdge& out) const;
    void GetNextEdge(TqvEdge& out) const;
    void GetFaceNormalAt(const double point[3], double out[3]) const;
    void GetTangentAt(const double point[3], double out[3]) const;
    void GetCoEdgeTag(int& out) const;
    void GetEdgeTag(int& out) const;
    void GetAdjacentFaceTag(int& out) const;
    void GetModelFaceTag(int& out) const;
    void GetLength(double& out) const;
    int IsCornerBlend() const;
    // 0 chamfer, 1 fillet, 2 otherwise (also for an empty handle).
    int GetBlendKind() const;
    int GetElementCount() const;
    // Sets the i-th handle to the i-th element: 1; 0 for an empty handle or another count.
    int FillElements(AQVList<TqvEdgeElem*>& elems) const;

private:
    AaqvEdge* m_edge = nullptr;
};

// A handle of one profile vertex.
class TqvVertex : public TqvEntity {
public:
    explicit TqvVertex(AaqvVertex* vertex = nullptr);
    TqvVertex(const TqvVertex&) = default;
    TqvVertex& operator=(const TqvVertex&) = default;

    void SetEntity(AaqvVertex* vertex);
    AaqvVertex* GetVertexEntity() const { return m_vertex; }
    void GetNextEdge(TqvEdge& out) const;
    void GetPrevEdge(TqvEdge& out) const;
    void GetNextVertex(TqvVertex& out) const;
    void GetPrevVertex(TqvVertex& out) const;
    void GetPosition(double out[3]) const;

private:
    AaqvVertex* m_vertex = nullptr;
};

typedef AQVOrderedMap<QVProfileSegment*, AQVList<int>> TqvSegmentFaceMap;

// A turned feature: the handle of one groove record, which it owns.
class TqvFeature {
public:
    explicit TqvFeature(AaqvFeature* feature);
    // Deletes the record and the segments of the segment-face map; the partner is left alone.
    virtual ~TqvFeature();
    TqvFeature(const TqvFeature&) = delete;
    TqvFeature& operator=(const TqvFeature&) = delete;

    AaqvFeature* GetFeature() const { return m_feature; }
    // Replaces the record pointer; the record held before is not deleted.
    void SetFeature(AaqvFeature* feature) { m_feature = feature; }
    void SetPartner(TqvFeature* partner) { m_partner = partner; }
    void GetPartner(TqvFeature*& out) const { out = m_feature ? m_partner : nullptr; }

    const char* GetName() const;
    char** GetNames() const;
    int GetNameCount() const;
    int GetVertexCount() const;
    int GetEdgeCount() const;
    int GetEntityCount() const;
    // Only for a handle that wraps a record.
    double GetVAngle() const;
    // The record's class 0 to 2, else 3; its sub type 0 to 5, else 6.
    int GetFeatureClass() const;
    int GetSubType() const;
    void GetEdge(TqvEdge& out, int i) const;
    void GetVertex(TqvVertex& out, int i) const;
    void GetEntity(TqvEntity& out, int k) const;
    int FindEntity(TqvEntity& e, int* index) const;
    void GetBodyTag(int& out) const;
    // 1 with the opening direction and, in this order, bottom width, wall distance, width,
    // smaller and larger depth and bottom radius; 0 for an empty handle.
    int GetDirectionAndDimensions(double direction[3], double& bottomWidth, double& wallDistance, double& width,
                                  double& minDepth, double& maxDepth, double& bottomRadius) const;
    int HasSeparateWalls() const;
    int GetVirtualSideIndex() const;
    int GetFirstWallIndex() const;
    int GetLastWallIndex() const;
    int GetBottomIndex() const;
    // The closing class 0 to 3, every other answer as 4.
    void GetClosingClass(int& out) const;
    void ComputeClosingPoint(double out[3]) const;
    void GetClosingPoint(double out[3]) const;
    void GetClosingPoint2(double out[3]) const;
    void GetPlacement(double matrix[9], double translation[3], double& scale, int& rotate, int& reflect,
                      int& shear) const;
    int GetTrimEnd() const;
    int GetTrimStart() const;
    void GetFirstElement(TqvEdgeElem& out) const;
    void GetLastElement(TqvEdgeElem& out) const;
    void SetFirstElement(TqvEdgeElem& e);
    void SetLastElement(TqvEdgeElem& e);
    int GetElementCount() const;
    int FillElements(AQVList<TqvEdgeElem*>& elems) const;
    void GetSegments(AQVList<QVProfileSegment*>& out) const;
    void GetVertices(AQVList<TqvVertex*>& out) const;
    void GetSegmentFaces(TqvSegmentFaceMap& out) const { out = m_segmentFaces; }
    // Takes the map's segments over (deleted with the handle); segments of the map held before that
    // the new one does not hold are deleted.
    void SetSegmentFaces(const TqvSegmentFaceMap& map);

    AQVList<int>& FaceTags() { return m_faceTags; }
    AQVList<QVProfileSegment*>& Segments() { return m_segments; }

private:
    AaqvFeature* m_feature;
    TqvFeature* m_partner = nullptr;
    AQVList<int> m_faceTags;
    AQVList<QVProfileSegment*> m_segments;
    TqvSegmentFaceMap m_segmentFaces;
};

// The recognizer's groove records as turned features, appended to the list in the records' order
// (null records skipped); each turned feature takes its record over and gets the turned feature of
// its record's partner as its partner (null when the partner is not in the list).
void MakeTurnedFeatures(const AQV_Lin_List& records, AQVList<TqvFeature*>& features);
