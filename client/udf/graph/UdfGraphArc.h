// The arc data of the user-defined feature face graphs: faces are the graph's nodes, edges (runs of
// edges between the same two faces) its arcs. An arc's data holds its two sides, each a coedge with
// the face entry of that coedge's face and, once classified, a record of the coedge's place in its
// loop, and, once computed, the edge values that the arc attributes and the graph text forms
// compare and write: convexity, curve type, dihedral angle, the angle between the faces' axes,
// direction, positions and length.
//
// Ownership: the arc data owns its edge values and both side records; copies are deep, and
// computing again or assigning over a record frees what it held before. The face values a side's
// entry points to belong to the graph node of that face, except where ComputeEdgeValues was asked
// to make them (flag 1): those belong to the side, are copied with it and freed with it (or by
// ReleaseArcData with flag 1).
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "udf/graph/UdfFaceValues.h"

// The classification of a side's coedge: 1 in `innerLoop` when the coedge's loop is not its
// face's outer loop, 1 in `junctionChange` when the tangent-junction class of the coedge with its
// next coedge differs from that of its previous coedge with it; -1 in both until classified (and
// for a side without coedge).
struct udf_side_record : UdfLiveCount<udf_side_record> {
    int innerLoop = -1;
    int junctionChange = -1;
};

class udf_arc_side {
public:
    udf_arc_side() = default;
    udf_arc_side(const QVCoEdge& coedge, const udf_face_entry& entry) : m_coEdge(coedge), m_entry(entry) {}
    udf_arc_side(const udf_arc_side& other);
    udf_arc_side& operator=(const udf_arc_side& other);
    ~udf_arc_side();

    const QVCoEdge& GetCoEdge() const { return m_coEdge; }
    const udf_face_entry& GetEntry() const { return m_entry; }
    udf_face_entry& GetEntry() { return m_entry; }
    const udf_side_record* GetRecord() const { return m_record; }
    // Makes the side record (freeing any earlier one); with the flag 1 also face values for the
    // entry when it has none.
    void ComputeRecord(int flag);
    // Classifies an existing side record again; nothing when there is none.
    void RefreshRecord();
    // Deletes the side record; with the flag 1 also the face values this side made for its entry.
    void ReleaseRecord(int flag);
    // Face values for the entry when it has none; the side owns them (copies of the side copy them).
    void MakeOwnValues();

private:
    static void FillRecord(const QVCoEdge& coedge, udf_side_record& record);
    void FreeOwnValues();

    QVCoEdge m_coEdge;
    udf_face_entry m_entry;
    udf_side_record* m_record = nullptr;
    bool m_ownsValues = false;  // the entry's values were made by this side, not by a graph node
};

// The measured values of an arc's edge.
struct udf_edge_values : UdfLiveCount<udf_edge_values> {
    int convexity = -1;          // convexity code 0 to 5
    // The dihedral angle samples the two faces along the edge, which is costly on B-surfaces and
    // wanted by few readers: measured on first request when `isAngleConstant` is negative.
    int isAngleConstant = 0;     // 1 when the dihedral angle is the same along the edge
    double angle = -1.0;         // dihedral angle between the two face normals, radians
    int isAnalytic = 0;          // 1 when both faces have an axis or normal
    double analyticAngle = -1.0; // angle between those axes, 0 to pi/2
    int curveType = -1;          // curve type code 0 to 8
    QVVector direction;          // unit tangent of the first coedge at its middle
    QVPosition runStart;         // start of the run of coedges between the same two faces
    QVPosition runEnd;           // end of that run
    QVPosition midpoint;         // the first coedge's middle
    double length = -1.0;        // length of the edge; measured on first request when negative
};

class udf_arc_data {
public:
    udf_arc_data() = default;
    // The first side takes the coedge and the first entry, the second its partner and the second.
    udf_arc_data(const QVCoEdge& coedge, const udf_face_entry& first, const udf_face_entry& second);
    udf_arc_data(const QVCoEdge& firstCoEdge, const QVCoEdge& secondCoEdge, const udf_face_entry& first,
                 const udf_face_entry& second);
    udf_arc_data(const udf_arc_data& other);
    udf_arc_data& operator=(const udf_arc_data& other);
    ~udf_arc_data();

    // Computes the edge values (convexity, curve type, angle, analytic angle, direction, positions,
    // length), then the side records of both sides (with the flag 1 also face values for sides that
    // have none). Values computed before are freed first.
    void ComputeEdgeValues(int flag);
    // Deletes the edge values, then each side's record (with the flag 1 also the sides' face values).
    void ReleaseArcData(int flag);
    // Recomputes the side records of the sides that have one.
    void RefreshSideRecords();
    // Overwrites the convexity of computed values (vertex arcs take it from their corner).
    void SetConvexity(int convexity);
    // Replaces the edge values by the given record, which the arc data owns from then on (values
    // read from text, or made by hand).
    void SetValues(udf_edge_values* values);

    const udf_edge_values* GetValues() const { return m_values; }
    const udf_arc_side& GetFirstSide() const { return m_first; }
    const udf_arc_side& GetSecondSide() const { return m_second; }
    // The side whose face entry is the given one, else the other side.
    const udf_arc_side& ArcSideOfEntry(const udf_face_entry& entry) const;

    // Each gives its default (0, 0.0, the null vector, the origin) when there are no values.
    int GetConvexity() const;
    // 2 for the convexity codes 0, 2 and 5, 1 for 1 and 3, else 0.
    int GetShape() const;
    int GetCurveType() const;
    int IsAngleConstant() const;
    double GetAngle() const;
    int IsAnalytic() const;
    double GetAnalyticAngle() const;
    QVVector GetDirection() const;
    QVPosition GetRunStart() const;
    QVPosition GetMidpoint() const;
    QVPosition GetRunEnd() const;
    double GetLength() const;

    QVCoEdge GetCoEdge() const { return m_first.GetCoEdge(); }
    QVEdge GetEdge() const { return m_first.GetCoEdge().GetEdge(); }
    // The kernel's persistent identifier of the edge; 0 when it has none.
    int GetEdgeIdentifier() const;

private:
    // Measures the dihedral angle when the values leave it for later.
    void MeasureAngle() const;

    udf_arc_side m_first;
    udf_arc_side m_second;
    udf_edge_values* m_values = nullptr;
};

// For each non-null edge: arc data from its first coedge between the coedge's face and the face
// across it (entries without values), with its edge values computed when the flag is 1 (face values
// made for both sides), appended to the list; the caller owns the records. Returns the number of
// edge tags.
int BuildUdfArcData(const AQVList<int>& edges, AQVList<udf_arc_data*>& arcs, int flag);
// ReleaseArcData with the flag on every record of the list.
void ReleaseUdfArcData(AQVList<udf_arc_data*>& arcs, int flag);
