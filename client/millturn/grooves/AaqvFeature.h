// The groove feature record: one feature found on a turned profile's entity chain (a groove matched
// by a template, a profile element, or a match of a turn profile definition). It holds the name,
// the matched run of entities (vertex, edge, ..., vertex), the roles of its edges (walls and
// bottom), the direction in which the groove opens, its closing points and measures, its bodies,
// and the edge elements and vertices handed on to the turn feature mapping.
//
// Geometry lies in the profile plane: X the turning axis through the origin, Y radial, Z normal.
// Groove names carry the side the groove opens to: "OD" +Y, "ID" -Y, "RF" +X, "LF" -X.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTransf.h"
#include "geometry/QVVector.h"

class AaqvEdge;
class AaqvEntity;
class AaqvVertex;
class TqvEdgeElement;
class TqvVertex;

class AaqvFeature {
public:
    AaqvFeature();
    explicit AaqvFeature(const char* name);
    // Frees the names, deletes the profile segments, the tool body and the turned-profile
    // vertices; the entities, edge elements, partner and body are not the record's.
    virtual ~AaqvFeature();
    AaqvFeature(const AaqvFeature&) = delete;
    AaqvFeature& operator=(const AaqvFeature&) = delete;

    // ---- The entity run --------------------------------------------------------------------------
    // Edge i (position 2i + 1, never the run's last entity) or vertex i (position 2i); null out of
    // range or where the entity is of the other kind.
    AaqvEdge* GetEdge(int i) const;
    AaqvVertex* GetVertex(int i) const;
    // The entity at position k; null out of range.
    AaqvEntity* GetEntity(int k) const;
    // Counts the entity as a vertex when an even number precede it, else as an edge; appends it,
    // or puts it first when atFront is 1.
    void AddEntity(AaqvEntity* entity, int atFront);
    // Puts the entity at the anchor's position when the anchor is in the run; then recounts the
    // run as n / 2 edges and n / 2 + 1 vertices. Always 0.
    int InsertEntity(AaqvEntity* entity, AaqvEntity* anchor);
    // 0 when null or not in the run; else uncounts and removes it and answers the removal's result.
    int RemoveEntity(AaqvEntity* entity);
    // With index: the position of the entity from *index on, written back; without: membership.
    int FindEntity(AaqvEntity* entity, int* index) const;
    AQVList<int> GetEdgeFaceTags(const AaqvEdge* edge) const;
    // The face tags of all edges, each once, in edge order.
    AQVList<int> GetAllFaceTags() const;

    // ---- Plain accessors -------------------------------------------------------------------------
    const char* GetName() const { return m_name; }
    int GetNameCount() const { return m_nameCount; }
    void SetNameCount(int count) { m_nameCount = count; }
    char** GetNames() const { return m_names; }
    // Copies GetNameCount() texts; nothing for a null array or a count of 0 or less.
    void SetNames(const char* const* texts);
    int GetVertexCount() const { return m_vertexCount; }
    int GetEdgeCount() const { return m_edgeCount; }
    int GetEntityCount() const { return m_vertexCount + m_edgeCount; }
    double GetVAngle() const { return m_vAngle; }
    void SetVAngle(double angle) { m_vAngle = angle; }
    // 0 template groove, 1 profile element, 2 profile definition match, 3 unset.
    int GetFeatureClass() const { return m_featureClass; }
    void SetFeatureClass(int c) { m_featureClass = c; }
    // 0 to 5 as the recognizer sets it, 6 unset.
    int GetSubType() const { return m_subType; }
    void SetSubType(int s) { m_subType = s; }
    int GetVirtualSideIndex() const { return m_virtualSideIndex; }
    void SetVirtualSideIndex(int i) { m_virtualSideIndex = i; }
    int GetFirstWallIndex() const { return m_firstWallIndex; }
    int GetLastWallIndex() const { return m_lastWallIndex; }
    int GetBottomIndex() const { return m_bottomIndex; }
    void SetWallIndices(int firstWall, int bottom, int lastWall) {
        m_firstWallIndex = firstWall;
        m_bottomIndex = bottom;
        m_lastWallIndex = lastWall;
    }
    QVPosition GetClosingPoint() const { return m_closingPoint; }
    void SetClosingPoint(const QVPosition& p) { m_closingPoint = p; }
    QVPosition GetClosingPoint2() const { return m_closingPoint2; }
    QVTransf GetPlacement() const { return m_placement; }
    void SetPlacement(const QVTransf& placement) { m_placement = placement; }
    // The record's own segments (deleted with it).
    AQVList<QVProfileSegment*>& GetSegments() { return m_segments; }
    const AQVList<QVProfileSegment*>& GetSegments() const { return m_segments; }
    QVBody GetBody() const { return m_body; }
    void SetBody(QVBody body) { m_body = body; }
    QVBody GetToolBody() const { return m_toolBody; }
    // The record deletes this body from the kernel when it is destroyed.
    void SetToolBody(const QVBody& body) { m_toolBody = body; }
    AaqvFeature* GetPartner() const { return m_partner; }
    void SetPartner(AaqvFeature* partner) { m_partner = partner; }
    // The edge index at which the groove is measured and closed; -1 undecided.
    int GetReferenceIndex() const { return m_referenceIndex; }
    void SetReferenceIndex(int index) { m_referenceIndex = index; }
    // Set when the blend before the first wall (after the last wall) belongs to the groove's side.
    int GetLeadingExtraEdge() const { return m_leadingExtraEdge; }
    void SetLeadingExtraEdge(int flag) { m_leadingExtraEdge = flag; }
    int GetTrailingExtraEdge() const { return m_trailingExtraEdge; }
    void SetTrailingExtraEdge(int flag) { m_trailingExtraEdge = flag; }
    int GetFaceAlignment() const { return m_faceAlignment; }
    void SetFaceAlignment(int flag) { m_faceAlignment = flag; }
    int GetParallelWalls() const { return m_parallelWalls; }
    void SetParallelWalls(int flag) { m_parallelWalls = flag; }
    int GetRimOnArcApex() const { return m_rimOnArcApex; }
    void SetRimOnArcApex(int flag) { m_rimOnArcApex = flag; }
    QVUnitVector GetOpeningDirection() const { return m_openingDirection; }
    void SetOpeningDirection(const QVUnitVector& u) { m_openingDirection = u; }
    // The opening direction and, in this order, bottom width, wall distance, width, smaller and
    // larger depth and bottom radius (-1 where not measured). Always 1.
    int GetDirectionAndDimensions(QVUnitVector& direction, double& bottomWidth, double& wallDistance, double& width,
                                  double& minDepth, double& maxDepth, double& bottomRadius) const;

    // ---- End trimming and elements ---------------------------------------------------------------
    int GetTrimEnd() const { return m_trimEnd; }
    int GetTrimStart() const { return m_trimStart; }
    AaqvFeature* SetTrimEnd(int flag) {
        m_trimEnd = flag;
        return this;
    }
    AaqvFeature* SetTrimStart(int flag) {
        m_trimStart = flag;
        return this;
    }
    TqvEdgeElement* GetFirstElement() const { return m_firstElement; }
    TqvEdgeElement* GetLastElement() const { return m_lastElement; }
    void SetFirstElement(TqvEdgeElement* e) { m_firstElement = e; }
    void SetLastElement(TqvEdgeElement* e) { m_lastElement = e; }
    int GetElementCount() const { return m_elementCount; }
    void GetElementList(AQVList<TqvEdgeElement*>& list) const;
    // Replaces the elements; sets and answers their count.
    int SetElementList(const AQVList<TqvEdgeElement*>& list);
    void GetVertexList(AQVList<TqvVertex*>& list) const;
    // Replaces the vertex list; the vertices held before are not deleted (the caller's again).
    void SetVertexList(const AQVList<TqvVertex*>& list);
    const AQVList<TqvVertex*>& VertexList() const { return m_vertexList; }

    // ---- Name tests (0 for a null name) ----------------------------------------------------------
    int IsVGroove() const;
    int IsRadiusGroove() const;
    int IsTangentRadiusGroove() const;
    int IsDoveTailGroove() const;
    int IsVirtualInclinedGroove() const;
    int IsOpenGenericGroove() const;
    // 1 for the four contour groove names.
    int IsContourGroove() const;

    // ---- Roles of the edges ----------------------------------------------------------------------
    // The wall and bottom indices from the run's edges, their corner blends and the name.
    void AssignWallIndices();
    // 1 when edge 0 and both its vertices exist and both vertices satisfy a convex vertex constraint.
    int FirstEdgeHasConvexEnds() const;
    // Drops the last (trimEnd) or else the first (trimStart) vertex and edge, once.
    void DropCornerBlends();

    // ---- Opening, shoulders and closing ----------------------------------------------------------
    // The direction in which the groove opens: the bottom face's normal at the bottom's middle, or
    // from the wall tangents. 0 when a wall edge is missing.
    int ComputeOpeningDirection();
    // 1 when the profile on the two sides of the groove does not continue on one surface; cached.
    int HasSeparateWalls();
    // Contour grooves: 1 when the two ends rise to different levels.
    int ContourEndsCheck();
    // Closing class: 0 closed along X, 1 along Y, 2 along the shoulders, 3 at the run's end vertex,
    // 4 (V grooves) like 3 with the shoulder lines meeting on the open side.
    int ClassifyOrientation();
    // Open generic grooves: 2 when the shoulder line meets the virtual side, else 3.
    int ClassifyShoulders();
    // V grooves: 0, 3 or 4.
    int ClassifyVGroove();
    // The closing point, also kept with the second point; may set the virtual side and the trim
    // flags; measures the groove. (0, 0, 10) marks a closing segment that would cross the profile.
    QVPosition ComputeClosingPoint(QVPosition& out, const QVPosition* start = nullptr);

    // ---- Measures and trimming -------------------------------------------------------------------
    // Widths, wall distance, depths and bottom radius; 0 when a wall edge is missing (only the
    // bottom width is then set).
    int MeasureGroove();
    // Removes an end corner-blend line longer than the larger depth times the factor.
    void TrimOversizedEndBlends(int& trimmedFirst, int& trimmedLast, double& factor);
    // "OD Virtual Inclined Groove - Type 3" whose edge the line through P along v cuts more than
    // once: its rim point into out; 1 when that was run.
    int FindVirtualType3RimPoint(const QVPosition& P, const QVUnitVector& v, AaqvEdge* edge, QVPosition& out);
    // Tangent radius grooves: the bottom is the arc of the two edges; 0 for other names.
    int SetTangentRadiusBottom();

    double GetWidth() const { return m_width; }
    double GetBottomWidth() const { return m_bottomWidth; }
    double GetWallDistance() const { return m_wallDistance; }
    double GetMinDepth() const { return m_minDepth; }
    double GetMaxDepth() const { return m_maxDepth; }
    double GetBottomRadius() const { return m_bottomRadius; }

private:
    static int NameIs(const char* name, const char* const* names, int count);
    // The edge before edge 0 and the edge after the last edge of the run; null when missing.
    AaqvEdge* PrecedingEdge() const;
    AaqvEdge* FollowingEdge() const;
    int ClassifyLineShoulders(AaqvEdge* pe, AaqvEdge* ne, int separate);
    int ClosingSegmentCrossesRun(const QVPosition& p, const QVPosition& r) const;

    char* m_name = nullptr;
    int m_nameCount = 0;
    char** m_names = nullptr;
    int m_namesHeld = 0;
    AQV_Lin_List m_entities;
    int m_vertexCount = 0;
    int m_edgeCount = 0;
    double m_vAngle = 0.0;
    int m_featureClass = 3;
    int m_subType = 6;
    QVBody m_body;
    int m_trimEnd = 0;
    int m_trimStart = 0;
    int m_trimmed = 0;
    AQVList<QVProfileSegment*> m_segments;
    QVBody m_toolBody;
    int m_separateWalls = 0;
    int m_virtualSideIndex = -1;
    QVPosition m_closingPoint;
    QVPosition m_closingPoint2;
    int m_lastWallIndex = -1;
    int m_firstWallIndex = -1;
    int m_bottomIndex = -1;
    QVUnitVector m_openingDirection{0.0, 0.0, 10.0};
    double m_width = -1.0;
    double m_bottomWidth = -1.0;
    double m_wallDistance = -1.0;
    double m_minDepth = -1.0;
    double m_maxDepth = -1.0;
    double m_bottomRadius = -1.0;
    AaqvFeature* m_partner = nullptr;
    int m_separateWallsKnown = 0;
    int m_rimOnArcApex = 0;
    int m_referenceIndex = -1;
    int m_leadingExtraEdge = 0;
    int m_trailingExtraEdge = 0;
    int m_faceAlignment = 0;
    int m_parallelWalls = 0;
    QVTransf m_placement;
    TqvEdgeElement* m_firstElement = nullptr;
    TqvEdgeElement* m_lastElement = nullptr;
    int m_elementCount = 0;
    AQVList<TqvEdgeElement*> m_elementList;
    AQVList<TqvVertex*> m_vertexList;
};

// Where the line through P along v meets the edge: 1 with the point when it lies on the edge. A
// line edge is met in closed form (out keeps the computed point also when it is off the edge); other
// edges by intersecting their curve.
int RayHitOnEdge(const QVPosition& P, const QVUnitVector& v, const AaqvEdge* edge, QVPosition& out);
int RayHitOnCurvedEdge(const QVPosition& P, const QVUnitVector& v, const AaqvEdge* edge, QVPosition& out);
