// The arc records of the user-defined feature face graphs: faces are the graph's nodes, edges its
// arcs. Each arc ties a model edge to the two face nodes it joins and, once computed, caches the
// edge measures that the arc attributes and the graph text format compare and write: convexity,
// curve type, dihedral angle, the angle between the faces' analytic directions, direction,
// positions and length. The entity-id attribute operations for edges stand beside them.
//
// Ownership: a node owns its node data, an arc end its end data, an arc its arc data. Copies are
// deep; computing again or assigning over a record frees what it held before.
#pragma once

#include "MIL/para/MDL/MILAttrib.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// Counts the live objects of a record type, so that tests can tell a leak.
template <class T> class UdfLiveCount {
public:
    static int GetLiveCount() { return s_live; }

protected:
    UdfLiveCount() { ++s_live; }
    UdfLiveCount(const UdfLiveCount&) { ++s_live; }
    UdfLiveCount& operator=(const UdfLiveCount&) = default;
    ~UdfLiveCount() { --s_live; }

private:
    static inline int s_live = 0;
};

// What a face node knows of its face: its surface kind and its analytic direction.
struct udf_node_data : UdfLiveCount<udf_node_data> {
    int surfaceKind = -1;
    int hasDirection = 0;
    QVPosition position;
    QVUnitVector direction;
};

// A face node: the face and its node data (null until computed).
class udf_node {
public:
    udf_node() = default;
    explicit udf_node(const QVFace& face) : m_face(face) {}
    udf_node(const udf_node& other);
    udf_node& operator=(const udf_node& other);
    ~udf_node();

    const QVFace& GetFace() const { return m_face; }
    const udf_node_data* GetData() const { return m_data; }
    // Makes the node data from the face, freeing any earlier data.
    void ComputeData();
    void FreeData();
    // A plane gives its point and normal, a cylinder, cone or torus a point on its axis and the
    // axis; reversed when the face is reversed against its surface. 1 when written, else 0.
    int GetAnalyticDirection(QVPosition& position, QVUnitVector& direction) const;

    // Two nodes are equal when they hold the same face.
    bool operator==(const udf_node& other) const { return m_face.GetTag() == other.m_face.GetTag(); }
    bool operator!=(const udf_node& other) const { return !(*this == other); }

private:
    QVFace m_face;
    udf_node_data* m_data = nullptr;
};

// What an arc end knows of its coedge's loop: 1 in `outerLoop` when the loop is its face's outer
// loop, 1 in `junctionChange` when the tangent-junction class of the coedge with its next coedge
// differs from that of its previous coedge with it, and the loop's first coedge.
struct udf_arc_end_data : UdfLiveCount<udf_arc_end_data> {
    int outerLoop = 0;
    int junctionChange = 0;
    QVCoEdge loopCoEdge;
};

class udf_arc_end {
public:
    udf_arc_end() = default;
    udf_arc_end(const QVCoEdge& coedge, const udf_node& node) : m_coEdge(coedge), m_node(node) {}
    udf_arc_end(const udf_arc_end& other);
    udf_arc_end& operator=(const udf_arc_end& other);
    ~udf_arc_end();

    const QVCoEdge& GetCoEdge() const { return m_coEdge; }
    const udf_node& GetNode() const { return m_node; }
    const udf_arc_end_data* GetEndData() const { return m_endData; }
    // Makes the end data (freeing any earlier one); with the flag 1 also the node's node data.
    void ComputeEndData(int flag);
    // Recomputes an existing end data; nothing when there is none.
    void RefreshEndData();
    // Deletes the end data; with the flag 1 also the node's node data.
    void FreeEndData(int flag);

private:
    static void FillEndData(const QVCoEdge& coedge, udf_arc_end_data& data);

    QVCoEdge m_coEdge;
    udf_node m_node;
    udf_arc_end_data* m_endData = nullptr;
};

// The cached edge measures of an arc.
struct udf_arc_data : UdfLiveCount<udf_arc_data> {
    int m_convexity = -1;      // convexity code 0 to 5
    int m_angleConstant = 0;   // 1 when the dihedral angle is the same along the edge
    double m_angle = -1.0;     // dihedral angle between the two face normals, radians
    int m_isAnalytic = 0;      // 1 when both faces have an analytic direction
    double m_analyticAngle = -1.0; // angle between those directions, 0 to pi/2; read only with the flag
    int m_curveType = -1;      // curve type code 0 to 8
    QVVector m_direction;      // unit tangent of the first coedge at its middle
    QVPosition m_startPosition; // start of the run of coedges between the same two faces
    QVPosition m_endPosition;   // end of that run
    QVPosition m_midPosition;   // the first coedge's middle
    double m_length = 0.0;      // length of the edge
};

class udf_arc {
public:
    udf_arc() = default;
    // The first end takes the coedge and the first node, the second its partner and the second node.
    udf_arc(const QVCoEdge& coedge, const udf_node& from, const udf_node& to);
    udf_arc(const QVCoEdge& fromCoEdge, const QVCoEdge& toCoEdge, const udf_node& from, const udf_node& to);
    udf_arc(const udf_arc& other);
    udf_arc& operator=(const udf_arc& other);
    ~udf_arc();

    // Computes the arc data (convexity, curve type, angle, analytic angle, direction), the end data
    // of both ends (with the flag 1 also their nodes' node data), then the positions and the
    // length. Data computed before is freed first.
    void ComputeData(int flag);
    // Deletes the arc data, then each end's end data (with the flag 1 also the nodes' node data).
    void FreeData(int flag);
    // Recomputes the end data of the ends that have one.
    void RefreshEndData();

    const udf_arc_data* GetData() const { return m_data; }
    const udf_arc_end& GetFromEnd() const { return m_from; }
    const udf_arc_end& GetToEnd() const { return m_to; }

    // Each gives its default when the arc has no data.
    int GetConvexity() const;
    // 2 for the convex codes 0, 2 and 5, 1 for the concave codes 1, 3 and 6, else 0.
    int GetConvexitySign() const;
    int GetCurveType() const;
    int IsAngleConstant() const;
    double GetAngle() const;
    int IsAnalytic() const;
    double GetAnalyticAngle() const;
    QVVector GetDirection() const;
    QVPosition GetStartPosition() const;
    QVPosition GetMidPosition() const;
    QVPosition GetEndPosition() const;

    QVCoEdge GetCoEdge() const { return m_from.GetCoEdge(); }
    QVEdge GetEdge() const { return m_from.GetCoEdge().GetEdge(); }
    udf_node GetFromNode() const { return m_from.GetNode(); }
    udf_node GetToNode() const { return m_to.GetNode(); }
    // The first end when its node holds the node's face, else the second end.
    const udf_arc_end& GetEndAt(const udf_node& node) const;
    // The kernel's persistent identifier of the edge; 0 when it has none.
    int GetEdgeIdentifier() const;

private:
    udf_arc_end m_from;
    udf_arc_end m_to;
    udf_arc_data* m_data = nullptr;
};

// For each non-null edge: an arc from its first coedge between the coedge's face and the face
// across it (node data not computed), with its data computed when the flag is 1, appended to the
// list; the caller owns the arcs. Returns the number of edge tags.
int BuildUdfArcs(const AQVList<int>& edges, AQVList<udf_arc*>& arcs, int flag);
// FreeData with the flag on every arc of the list.
void FreeUdfArcData(AQVList<udf_arc*>& arcs, int flag);

// The entity-id attribute ("UDF_ENTITY_ID_ATTRIB").
class UdfEntityIdAttrib : public MOD_ATTRIB {
public:
    UdfEntityIdAttrib(const MILEntity& owner, const MDLAttribDef* definition, int id)
        : MOD_ATTRIB(owner, definition), m_id(id) {}
    int GetId() const { return m_id; }

    // The entity's attribute, or null.
    static UdfEntityIdAttrib* Find(const MILEntity& entity);
    // A new attribute with the id when the entity has none; otherwise the existing one, unchanged.
    static UdfEntityIdAttrib* Create(const MILEntity& entity, int id);
    // Deletes the attribute object and the kernel attributes of the definition on the entity.
    static void Remove(const MILEntity& entity);

private:
    int m_id;
};

// -1 for a null edge or one without the attribute, else the stored id.
int GetEdgeEntityId(const QVEdge& edge);
// Nothing for a null edge; an edge that has the attribute keeps its id.
void SetEdgeEntityId(const QVEdge& edge, int id);
void RemoveEdgeEntityId(const QVEdge& edge);
