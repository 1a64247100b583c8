/*
 * Measures model edges for a graph whose nodes are faces and whose arcs are edges, and keeps
 * integer ids on edges as attributes. BuildUdfArcs makes an arc from an edge's first coedge;
 * ComputeData then fills the arc's record, those of its two ends and, with flag 1, those of their
 * nodes. Each record hangs on an owning pointer that is null until computed, and the arc's getters
 * answer with defaults while it is. The id functions work apart from the arcs and share one
 * attribute definition.
 */
#include "pockets/pipeline/UdfGraphArc.h"

#include <cmath>

#include "Chamfil/Recognise/QVEdgeClassifier.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/KernelGeometryOps.h"
#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVSurface.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"

namespace {

MOD_ATTRIB_DEF* g_entityIdDef = nullptr;

// Made on first use and kept. Find and Remove test the pointer themselves instead of calling this,
// so looking for an id does not create the definition.
MOD_ATTRIB_DEF* EntityIdDefinition() {
    if (!g_entityIdDef)
        g_entityIdDef = CreateModAttribDef("UDF_ENTITY_ID_ATTRIB");
    return g_entityIdDef;
}

template <class T> T* CopyOf(const T* data) {
    return data ? new T(*data) : nullptr;
}

// atan2(|a x b|, a . b) with the dot product's magnitude when asked: 0 to pi, or 0 to pi/2.
double AngleBetween(const QVVector& a, const QVVector& b, bool unsignedDot) {
    // Here % is the dot product and * the cross product. Unit vectors 135 degrees apart have a dot
    // product of -0.707 and a cross length of 0.707: signed that gives 3pi/4, unsigned pi/4, so
    // opposite axes count as parallel.
    const double dot = a % b;
    return std::atan2((a * b).len(), unsignedDot ? std::fabs(dot) : dot);
}

// The dihedral angle at coedge parameter s and partner parameter t.
double DihedralAngleAt(const QVCoEdge& coedge, const QVCoEdge& partner, double s, double t) {
    QVUnitVector a;
    QVUnitVector b;
    coedge.EvalAtParam(s, nullptr, nullptr, &a);
    partner.EvalAtParam(t, nullptr, nullptr, &b);
    return AngleBetween(a, b, false);
}

// Samples the angle at matching points of both coedges. The partner runs the other way, so its
// parameter falls as the first one rises: with ranges 0 to 4 and 10 to 18, the quarter point pairs
// 1 with 16 and the start pairs 0 with 18.
void ComputeAngle(const QVCoEdge& coedge, const QVCoEdge& partner, udf_arc_data& data) {
    double t0 = 0.0, t1 = 0.0, u0 = 0.0, u1 = 0.0;
    CoEdgeParamRange(coedge, t0, t1);
    CoEdgeParamRange(partner, u0, u1);
    const double mid = DihedralAngleAt(coedge, partner, t0 + 0.5 * (t1 - t0), u0 + 0.5 * (u1 - u0));
    const double start = DihedralAngleAt(coedge, partner, t0, u1);
    const double quarter = DihedralAngleAt(coedge, partner, t0 + 0.25 * (t1 - t0), u0 + 0.75 * (u1 - u0));
    // A difference above 0.01 radian from the middle marks the angle as varying, and the mean of
    // four samples is stored: 1.0, 1.2, 1.1 and 0.9 give 1.05. Otherwise the middle sample stands
    // for the edge.
    if (std::fabs(mid - start) > 0.01 || std::fabs(mid - quarter) > 0.01) {
        const double threeQuarter =
            DihedralAngleAt(coedge, partner, t0 + 0.75 * (t1 - t0), u0 + 0.25 * (u1 - u0));
        data.m_angle = 0.25 * (mid + start + quarter + threeQuarter);
        data.m_angleConstant = 0;
    } else {
        data.m_angle = mid;
        data.m_angleConstant = 1;
    }
}

// From the coedge, along the loop (backwards or forwards) while the next step has the same face
// across; stops when the walk comes back to the coedge.
QVCoEdge RunEnd(const QVCoEdge& first, bool backwards) {
    QVCoEdge current = first;
    for (;;) {
        const QVCoEdge step = backwards ? CoEdgePrevious(current) : current.GetNext();
        // The tag test ends the walk on a loop that has the same face across all its coedges. In a
        // loop A, B, C, D where A, B and C border one face and D another, starting at B gives A
        // backwards and C forwards.
        if (step.IsNull() || step.GetTag() == first.GetTag())
            break;
        if (step.GetAdjacentFace().GetTag() != current.GetAdjacentFace().GetTag())
            break;
        current = step;
    }
    return current;
}

} // namespace

// --- udf_node ---

udf_node::udf_node(const udf_node& other) : m_face(other.m_face), m_data(CopyOf(other.m_data)) {}

udf_node& udf_node::operator=(const udf_node& other) {
    if (this != &other) {
        // Copying before the delete means that a throwing allocation leaves this node as it was.
        udf_node_data* copy = CopyOf(other.m_data);
        delete m_data;
        m_data = copy;
        m_face = other.m_face;
    }
    return *this;
}

udf_node::~udf_node() {
    delete m_data;
}

void udf_node::ComputeData() {
    auto* data = new udf_node_data;
    data->surfaceKind = m_face.IsNull() ? -1 : QVSurface(m_face.GetSurface()).GetType();
    // The position and direction keep their defaults when this gives 0, so read them only with
    // hasDirection set.
    data->hasDirection = GetAnalyticDirection(data->position, data->direction);
    delete m_data;
    m_data = data;
}

void udf_node::FreeData() {
    delete m_data;
    m_data = nullptr;
}

int udf_node::GetAnalyticDirection(QVPosition& position, QVUnitVector& direction) const {
    if (m_face.IsNull())
        return 0;
    const QVSurface surface(m_face.GetSurface());
    const int kind = surface.GetType();
    QVPosition point;
    QVUnitVector axis;
    int found = 0;
    if (kind == 0) {
        // Either a status of 1 or an axis longer than 0.5 is enough; a unit axis has length 1 and
        // passes.
        found = surface.GetPlaneParams(point, axis).GetValue() == 1 || axis.len() > 0.5 ? 1 : 0;
    } else if (kind == 1) {
        double radius = 0.0, halfAngle = 0.0;
        surface.GetConeParams(point, radius, halfAngle, axis);
        found = axis.len() > 0.5 ? 1 : 0;
    } else if (kind == 3) {
        double major = 0.0, minor = 0.0;
        surface.GetTorusParams(point, major, minor, axis);
        found = axis.len() > 0.5 ? 1 : 0;
    }
    if (!found)
        return 0;
    // The axis belongs to the surface, which the face may use reversed; the sign is turned to
    // follow the face. The outputs are written only after this, so a 0 result leaves the caller's
    // values alone.
    if (m_face.GetSense().GetValue() == 0)
        axis = -axis;
    position = point;
    direction = axis;
    return 1;
}

// --- udf_arc_end ---

udf_arc_end::udf_arc_end(const udf_arc_end& other)
    : m_coEdge(other.m_coEdge), m_node(other.m_node), m_endData(CopyOf(other.m_endData)) {}

udf_arc_end& udf_arc_end::operator=(const udf_arc_end& other) {
    if (this != &other) {
        udf_arc_end_data* copy = CopyOf(other.m_endData);
        delete m_endData;
        m_endData = copy;
        m_coEdge = other.m_coEdge;
        m_node = other.m_node;
    }
    return *this;
}

udf_arc_end::~udf_arc_end() {
    delete m_endData;
}

void udf_arc_end::FillEndData(const QVCoEdge& coedge, udf_arc_end_data& data) {
    const QVLoop loop = coedge.GetLoop();
    data.outerLoop = !loop.IsNull() && loop.GetFace().GetOuterLoop().GetTag() == loop.GetTag() ? 1 : 0;
    const ModelQueryCoEdges query;
    const int ahead = query.ClassifyTangentCoEdgeJunction(coedge, coedge.GetNext());
    const int behind = query.ClassifyTangentCoEdgeJunction(CoEdgePrevious(coedge), coedge);
    data.junctionChange = ahead != behind ? 1 : 0;
    QVTagList coedges;
    if (!loop.IsNull())
        loop.GetCoEdges(coedges);
    data.loopCoEdge = QVCoEdge(coedges.num_entry() > 0 ? coedges[0] : 0);
}

void udf_arc_end::ComputeEndData(int flag) {
    auto* data = new udf_arc_end_data;
    FillEndData(m_coEdge, *data);
    delete m_endData;
    m_endData = data;
    if (flag == 1)
        m_node.ComputeData();
}

// Rewrites the record in place, so a pointer from GetEndData stays valid, whereas ComputeEndData
// replaces the record and deletes the old one. Node data is not touched.
void udf_arc_end::RefreshEndData() {
    if (m_endData)
        FillEndData(m_coEdge, *m_endData);
}

void udf_arc_end::FreeEndData(int flag) {
    delete m_endData;
    m_endData = nullptr;
    if (flag == 1)
        m_node.FreeData();
}

// --- udf_arc ---

udf_arc::udf_arc(const QVCoEdge& coedge, const udf_node& from, const udf_node& to)
    : m_from(coedge, from), m_to(QVCoEdge(coedge.GetPartner()), to) {}

udf_arc::udf_arc(const QVCoEdge& fromCoEdge, const QVCoEdge& toCoEdge, const udf_node& from, const udf_node& to)
    : m_from(fromCoEdge, from), m_to(toCoEdge, to) {}

udf_arc::udf_arc(const udf_arc& other) : m_from(other.m_from), m_to(other.m_to), m_data(CopyOf(other.m_data)) {}

udf_arc& udf_arc::operator=(const udf_arc& other) {
    if (this != &other) {
        udf_arc_data* copy = CopyOf(other.m_data);
        delete m_data;
        m_data = copy;
        m_from = other.m_from;
        m_to = other.m_to;
    }
    return *this;
}

udf_arc::~udf_arc() {
    delete m_data;
}

void udf_arc::ComputeData(int flag) {
    auto* data = new udf_arc_data;
    const QVCoEdge coedge = m_from.GetCoEdge();
    const QVCoEdge partner = m_to.GetCoEdge();
    const QVEdge edge = coedge.GetEdge();

    const int convexity = QVEdgeClassifier().GetEdgeConvexityCached(edge);
    // Codes outside 0 to 4 fold into 5, which GetConvexitySign counts as convex: a -1 is stored as
    // 5 and gives 2.
    data->m_convexity = convexity >= 0 && convexity <= 4 ? convexity : 5;
    const int curveType = GetCurveKind(coedge.GetCurve());
    data->m_curveType = curveType >= 0 && curveType <= 7 ? curveType : 8;
    ComputeAngle(coedge, partner, *data);

    QVPosition p1, p2;
    QVUnitVector d1, d2;
    // Unless both faces give a direction, the angle keeps its initial -1. The unsigned angle is
    // taken, so reversing either face does not change it.
    if (m_from.GetNode().GetAnalyticDirection(p1, d1) && m_to.GetNode().GetAnalyticDirection(p2, d2)) {
        data->m_analyticAngle = AngleBetween(d1, d2, true);
        data->m_isAnalytic = 1;
    } else {
        data->m_isAnalytic = 0;
    }
    data->m_direction = coedge.GetMidTangent();

    // Data computed before goes now, so that recomputing never leaves the old record behind.
    delete m_data;
    m_data = data;
    m_from.ComputeEndData(flag);
    m_to.ComputeEndData(flag);

    // Start and end belong to the whole run between the two faces, middle and length to this edge
    // alone. On a border split into three edges, the three arcs share the border's ends but differ
    // in length and middle.
    data->m_startPosition = GetCoEdgeStartPos(RunEnd(coedge, true));
    data->m_endPosition = GetCoEdgeEndPos(RunEnd(coedge, false));
    data->m_midPosition = coedge.GetMidPos();
    data->m_length = edge.GetLength();
}

void udf_arc::FreeData(int flag) {
    delete m_data;
    m_data = nullptr;
    m_from.FreeEndData(flag);
    m_to.FreeEndData(flag);
}

// The arc's own record stays as it is; changed angles, positions or lengths need ComputeData.
void udf_arc::RefreshEndData() {
    m_from.RefreshEndData();
    m_to.RefreshEndData();
}

// 0 is also a valid convexity code, so only GetData tells an uncomputed arc from one with code 0.
int udf_arc::GetConvexity() const {
    return m_data ? m_data->m_convexity : 0;
}

int udf_arc::GetConvexitySign() const {
    if (!m_data)
        return 0;
    switch (m_data->m_convexity) {
    case 0:
    case 2:
    case 5:
        return 2;
    case 1:
    case 3:
    case 6:
        return 1;
    default:
        return 0;
    }
}

int udf_arc::GetCurveType() const {
    return m_data ? m_data->m_curveType : 0;
}
int udf_arc::IsAngleConstant() const {
    return m_data ? m_data->m_angleConstant : 0;
}
double udf_arc::GetAngle() const {
    return m_data ? m_data->m_angle : 0.0;
}
int udf_arc::IsAnalytic() const {
    return m_data ? m_data->m_isAnalytic : 0;
}
double udf_arc::GetAnalyticAngle() const {
    return m_data ? m_data->m_analyticAngle : 0.0;
}
QVVector udf_arc::GetDirection() const {
    return m_data ? m_data->m_direction : QVVector();
}
QVPosition udf_arc::GetStartPosition() const {
    return m_data ? m_data->m_startPosition : QVPosition();
}
QVPosition udf_arc::GetMidPosition() const {
    return m_data ? m_data->m_midPosition : QVPosition();
}
QVPosition udf_arc::GetEndPosition() const {
    return m_data ? m_data->m_endPosition : QVPosition();
}

// Nodes compare by face tag. A node of neither face gets the second end, and an arc with one face
// on both sides gives the first. The reference lives no longer than the arc.
const udf_arc_end& udf_arc::GetEndAt(const udf_node& node) const {
    return m_from.GetNode() == node ? m_from : m_to;
}

int udf_arc::GetEdgeIdentifier() const {
    const QVEdge edge = GetEdge();
    return edge.IsNull() ? 0 : GetEntityIdentifier(edge.GetTag());
}

// --- lists of arcs ---

int BuildUdfArcs(const AQVList<int>& edges, AQVList<udf_arc*>& arcs, int flag) {
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVEdge edge(edges[i]);
        if (edge.IsNull())
            continue;
        const QVCoEdge coedge(edge.GetFirstCoEdge());
        auto* arc = new udf_arc(coedge, udf_node(coedge.GetFace()), udf_node(coedge.GetAdjacentFace()));
        if (flag == 1)
            arc->ComputeData(1);
        arcs.Add(arc);
    }
    // Null edges are counted too: three tags with one null edge return 3 but add two arcs.
    return edges.GetCount();
}

// The arcs stay in the list and remain the caller's to delete; ComputeData can fill them again.
void FreeUdfArcData(AQVList<udf_arc*>& arcs, int flag) {
    for (int i = 0; i < arcs.GetCount(); ++i)
        if (arcs[i])
            arcs[i]->FreeData(flag);
}

// --- entity ids ---

UdfEntityIdAttrib* UdfEntityIdAttrib::Find(const MILEntity& entity) {
    if (entity.IsNull() || !g_entityIdDef)
        return nullptr;
    return dynamic_cast<UdfEntityIdAttrib*>(FindAttrib(entity, g_entityIdDef));
}

UdfEntityIdAttrib* UdfEntityIdAttrib::Create(const MILEntity& entity, int id) {
    if (entity.IsNull())
        return nullptr;
    // An entity keeps its first id: with 7 stored, a call with 9 returns the attribute holding 7.
    // To change an id, remove it first.
    if (UdfEntityIdAttrib* existing = Find(entity))
        return existing;
    return new UdfEntityIdAttrib(entity, EntityIdDefinition(), id);
}

void UdfEntityIdAttrib::Remove(const MILEntity& entity) {
    if (entity.IsNull() || !g_entityIdDef)
        return;
    DetachAttrib(entity, g_entityIdDef, 1, nullptr);
}

int GetEdgeEntityId(const QVEdge& edge) {
    if (edge.IsNull())
        return -1;
    const UdfEntityIdAttrib* attrib = UdfEntityIdAttrib::Find(GetEdgeEntity(edge));
    // A stored id of -1 reads the same as no attribute.
    return attrib ? attrib->GetId() : -1;
}

void SetEdgeEntityId(const QVEdge& edge, int id) {
    if (!edge.IsNull())
        UdfEntityIdAttrib::Create(GetEdgeEntity(edge), id);
}

void RemoveEdgeEntityId(const QVEdge& edge) {
    if (!edge.IsNull())
        UdfEntityIdAttrib::Remove(GetEdgeEntity(edge));
}
