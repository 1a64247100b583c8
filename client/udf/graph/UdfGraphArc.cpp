/*
 * Measures one arc of the face graph and answers queries about it. ComputeEdgeValues reads the
 * first side's coedge, takes the analytic angle from the axes of both sides and then has each side
 * classify its coedge within its loop. The dihedral angle and the length start out negative and
 * are measured by their const getters on first use, which write through the values pointer and so
 * change shared state. Before ComputeEdgeValues or SetValues has supplied values, the getters
 * return defaults. The copy and release code turns on one distinction: whether a side made its
 * face values or borrows them.
 */
#include "udf/graph/UdfGraphArc.h"

#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/KernelGeometryOps.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVLoop.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// Null stays null, so members that were never computed copy as not computed.
template <class T> T* CopyOf(const T* data) {
    return data ? new T(*data) : nullptr;
}

// atan2(|a x b|, a . b) with the dot product's magnitude when asked: 0 to pi, or 0 to pi/2.
double AngleBetween(const QVVector& a, const QVVector& b, bool unsignedDot) {
    const double dot = a % b;
    // Both arguments scale with the lengths of a and b, so neither has to be a unit vector, and
    // the result stays accurate near 0 and pi, where acos would not. For opposite vectors the
    // cross product is 0 and the dot product negative: pi, or 0 with unsignedDot.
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

// Partner coedges run in opposite directions, so a fraction f along one is paired with 1 - f along
// the other. With ranges 0 to 2 and 0 to 4, the quarter sample takes 0.5 on the coedge and 3 on
// the partner.
void ComputeAngle(const QVCoEdge& coedge, const QVCoEdge& partner, udf_edge_values& data) {
    double t0 = 0.0, t1 = 0.0, u0 = 0.0, u1 = 0.0;
    CoEdgeParamRange(coedge, t0, t1);
    CoEdgeParamRange(partner, u0, u1);
    const double mid = DihedralAngleAt(coedge, partner, t0 + 0.5 * (t1 - t0), u0 + 0.5 * (u1 - u0));
    const double start = DihedralAngleAt(coedge, partner, t0, u1);
    const double quarter = DihedralAngleAt(coedge, partner, t0 + 0.25 * (t1 - t0), u0 + 0.75 * (u1 - u0));
    // The tolerance is in radians, and the fourth sample is taken only when the angle varies.
    // Samples of 1.57 (mid), 1.60 (start) and 1.58 (quarter) differ by 0.03, so with 1.56 at three
    // quarters the stored angle is their mean, 1.5775.
    if (std::fabs(mid - start) > 0.01 || std::fabs(mid - quarter) > 0.01) {
        const double threeQuarter =
            DihedralAngleAt(coedge, partner, t0 + 0.75 * (t1 - t0), u0 + 0.25 * (u1 - u0));
        data.angle = 0.25 * (mid + start + quarter + threeQuarter);
        data.isAngleConstant = 0;
    } else {
        data.angle = mid;
        data.isAngleConstant = 1;
    }
}

// From the coedge, along the loop (backwards or forwards) while the next step has the same face
// across; stops when the walk comes back to the coedge.
QVCoEdge RunEnd(const QVCoEdge& first, bool backwards) {
    QVCoEdge current = first;
    for (;;) {
        const QVCoEdge step = backwards ? CoEdgePrevious(current) : current.GetNext();
        if (step.IsNull() || step.GetTag() == first.GetTag())
            break;
        // If coedges A, B, C, D of a loop have faces 1, 1, 2, 1 across, the walk from A ends at B
        // forwards and at D backwards, so a run may span the point where the loop closes.
        if (FaceAcrossTag(step) != FaceAcrossTag(current))
            break;
        current = step;
    }
    return current;
}

// The axis of a side's face: from its values when they were measured, else from the face.
int SideAxis(const udf_arc_side& side, QVVector& direction) {
    const udf_face_entry& entry = side.GetEntry();
    if (entry.GetValues()) {
        direction = entry.GetAxisDirection();
        // A stored axis is expected to have length 1, or 0 when the face has none; 0.5 tells the
        // two apart despite rounding.
        return direction.len() > 0.5 ? 1 : 0;
    }
    QVPosition point;
    return ComputeFaceAxis(entry.GetFace(), point, direction);
}

} // namespace

// --- udf_arc_side ---

udf_arc_side::udf_arc_side(const udf_arc_side& other)
    : m_coEdge(other.m_coEdge), m_entry(other.m_entry), m_record(CopyOf(other.m_record)),
      m_ownsValues(other.m_ownsValues) {
    // The entry was copied with the other side's pointer. Owned values need a clone here, or both
    // destructors would delete the same record; borrowed values stay shared.
    if (m_ownsValues)
        m_entry.SetValues(CopyOf(other.m_entry.GetValues()));
}

udf_arc_side& udf_arc_side::operator=(const udf_arc_side& other) {
    if (this != &other) {
        // Both copies are made before anything is freed. FreeOwnValues must run before m_entry and
        // m_ownsValues are overwritten, because it reads them to decide what to delete.
        udf_side_record* copy = CopyOf(other.m_record);
        udf_face_values* values = other.m_ownsValues ? CopyOf(other.m_entry.GetValues()) : other.m_entry.GetValues();
        delete m_record;
        FreeOwnValues();
        m_record = copy;
        m_coEdge = other.m_coEdge;
        m_entry = other.m_entry;
        m_entry.SetValues(values);
        m_ownsValues = other.m_ownsValues;
    }
    return *this;
}

udf_arc_side::~udf_arc_side() {
    delete m_record;
    FreeOwnValues();
}

void udf_arc_side::MakeOwnValues() {
    // Values already present keep their owner: m_ownsValues is not touched, so borrowed ones are
    // not freed by this side later.
    if (m_entry.GetValues())
        return;
    CreateFaceValues(m_entry);
    m_ownsValues = true;
}

void udf_arc_side::FreeOwnValues() {
    // Borrowed values stay attached to the entry, even when the caller asked for a release with
    // flag 1.
    if (!m_ownsValues)
        return;
    delete m_entry.GetValues();
    m_entry.SetValues(nullptr);
    m_ownsValues = false;
}

void udf_arc_side::FillRecord(const QVCoEdge& coedge, udf_side_record& record) {
    if (coedge.IsNull())
        return;
    const QVLoop loop = coedge.GetLoop();
    // Only a loop whose tag matches the face's outer loop gives 0; a null loop therefore counts as
    // inner.
    record.innerLoop = !loop.IsNull() && UdfMeasureScope::OuterLoop(loop.GetFace()) == loop.GetTag() ? 0 : 1;
    // Both calls pass the coedges in loop order, so the two classes can be compared.
    const int ahead = UdfMeasureScope::Junction(coedge, coedge.GetNext());
    const int behind = UdfMeasureScope::Junction(CoEdgePrevious(coedge), coedge);
    record.junctionChange = ahead != behind ? 1 : 0;
}

void udf_arc_side::ComputeRecord(int flag) {
    auto* record = new udf_side_record;
    FillRecord(m_coEdge, *record);
    delete m_record;
    m_record = record;
    if (flag == 1)
        MakeOwnValues();
}

void udf_arc_side::RefreshRecord() {
    if (m_record)
        FillRecord(m_coEdge, *m_record);
}

void udf_arc_side::ReleaseRecord(int flag) {
    delete m_record;
    m_record = nullptr;
    if (flag == 1)
        FreeOwnValues();
}

// --- udf_arc_data ---

udf_arc_data::udf_arc_data(const QVCoEdge& coedge, const udf_face_entry& first, const udf_face_entry& second)
    : m_first(coedge, first), m_second(QVCoEdge(coedge.GetPartner()), second) {}

udf_arc_data::udf_arc_data(const QVCoEdge& firstCoEdge, const QVCoEdge& secondCoEdge, const udf_face_entry& first,
                           const udf_face_entry& second)
    : m_first(firstCoEdge, first), m_second(secondCoEdge, second) {}

udf_arc_data::udf_arc_data(const udf_arc_data& other)
    : m_first(other.m_first), m_second(other.m_second), m_values(CopyOf(other.m_values)) {}

udf_arc_data& udf_arc_data::operator=(const udf_arc_data& other) {
    if (this != &other) {
        // Cloned before the delete; the sides then follow their own ownership rules in their
        // assignment.
        udf_edge_values* copy = CopyOf(other.m_values);
        delete m_values;
        m_values = copy;
        m_first = other.m_first;
        m_second = other.m_second;
    }
    return *this;
}

udf_arc_data::~udf_arc_data() {
    delete m_values;
}

void udf_arc_data::ComputeEdgeValues(int flag) {
    // Face values asked for come first, so that the analytic angle reads the sides' axes.
    if (flag == 1) {
        m_first.MakeOwnValues();
        m_second.MakeOwnValues();
    }
    auto* data = new udf_edge_values;
    const QVCoEdge coedge = m_first.GetCoEdge();
    const QVEdge edge = coedge.GetEdge();

    const int convexity = UdfMeasureScope::EdgeConvexity(edge);
    // Codes outside 0 to 4 collapse into 5, so -1 and 7 are both stored as 5. Curve types below do
    // the same with 8.
    data->convexity = convexity >= 0 && convexity <= 4 ? convexity : 5;
    const int curveType = GetCurveKind(coedge.GetCurve());
    data->curveType = curveType >= 0 && curveType <= 7 ? curveType : 8;
    data->isAngleConstant = -1;  // the dihedral angle is measured on request

    QVVector d1, d2;
    // Without an axis on both sides, isAnalytic keeps 0 and analyticAngle -1. The second axis is
    // not even looked up when the first is missing.
    if (SideAxis(m_first, d1) && SideAxis(m_second, d2)) {
        data->analyticAngle = AngleBetween(d1, d2, true);
        data->isAnalytic = 1;
    }
    data->direction = coedge.GetMidTangent();
    // The run starts where its rearmost coedge starts and ends where its foremost one ends; for an
    // edge that is a run by itself, both come from this coedge.
    data->runStart = GetCoEdgeStartPos(RunEnd(coedge, true));
    data->runEnd = GetCoEdgeEndPos(RunEnd(coedge, false));
    data->midpoint = coedge.GetMidPos();

    // Values computed before go now, so that recomputing never leaves the old record behind.
    delete m_values;
    m_values = data;
    // With flag 1 the sides already got their face values above, so these calls add just the loop
    // records.
    m_first.ComputeRecord(flag);
    m_second.ComputeRecord(flag);
}

void udf_arc_data::ReleaseArcData(int flag) {
    delete m_values;
    m_values = nullptr;
    m_first.ReleaseRecord(flag);
    m_second.ReleaseRecord(flag);
}

void udf_arc_data::RefreshSideRecords() {
    m_first.RefreshRecord();
    m_second.RefreshRecord();
}

void udf_arc_data::SetConvexity(int convexity) {
    if (m_values)
        m_values->convexity = convexity;
}

void udf_arc_data::SetValues(udf_edge_values* values) {
    // Passing the record already held must do nothing, or the delete below would free the values
    // about to be kept.
    if (values == m_values)
        return;
    delete m_values;
    m_values = values;
}

const udf_arc_side& udf_arc_data::ArcSideOfEntry(const udf_face_entry& entry) const {
    // Faces are compared by tag. When both sides lie on the same face the first side is returned.
    return m_first.GetEntry().GetFaceTag() == entry.GetFaceTag() ? m_first : m_second;
}

int udf_arc_data::GetConvexity() const {
    return m_values ? m_values->convexity : 0;
}

int udf_arc_data::GetShape() const {
    if (!m_values)
        return 0;
    switch (m_values->convexity) {
    case 0:
    case 2:
    case 5:
        return 2;
    case 1:
    case 3:
        return 1;
    default:
        return 0;
    }
}

int udf_arc_data::GetCurveType() const {
    return m_values ? m_values->curveType : 0;
}
void udf_arc_data::MeasureAngle() const {
    // ComputeAngle replaces the negative marker with 0 or 1, so the sampling runs once per set of
    // values. Values given with 0 or 1 are not sampled at all.
    if (m_values && m_values->isAngleConstant < 0)
        ComputeAngle(m_first.GetCoEdge(), m_second.GetCoEdge(), *m_values);
}
int udf_arc_data::IsAngleConstant() const {
    MeasureAngle();
    return m_values ? m_values->isAngleConstant : 0;
}
double udf_arc_data::GetAngle() const {
    MeasureAngle();
    return m_values ? m_values->angle : 0.0;
}
int udf_arc_data::IsAnalytic() const {
    return m_values ? m_values->isAnalytic : 0;
}
double udf_arc_data::GetAnalyticAngle() const {
    return m_values ? m_values->analyticAngle : 0.0;
}
QVVector udf_arc_data::GetDirection() const {
    return m_values ? m_values->direction : QVVector();
}
QVPosition udf_arc_data::GetRunStart() const {
    return m_values ? m_values->runStart : QVPosition();
}
QVPosition udf_arc_data::GetMidpoint() const {
    return m_values ? m_values->midpoint : QVPosition();
}
QVPosition udf_arc_data::GetRunEnd() const {
    return m_values ? m_values->runEnd : QVPosition();
}
double udf_arc_data::GetLength() const {
    if (!m_values)
        return 0.0;
    // The measured length replaces the -1 default and is reused by later calls.
    if (m_values->length < 0.0)
        m_values->length = UdfMeasureScope::EdgeLength(GetEdge());
    return m_values->length;
}

int udf_arc_data::GetEdgeIdentifier() const {
    const QVEdge edge = GetEdge();
    return edge.IsNull() ? 0 : GetEntityIdentifier(edge.GetTag());
}

// --- lists of arc data ---

int BuildUdfArcData(const AQVList<int>& edges, AQVList<udf_arc_data*>& arcs, int flag) {
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVEdge edge(edges[i]);
        if (edge.IsNull())
            continue;
        const QVCoEdge coedge(edge.GetFirstCoEdge());
        // The entries start without values, so with flag 1 each side makes its own and owns them;
        // no graph node is involved.
        auto* arc = new udf_arc_data(coedge, udf_face_entry(coedge.GetFace()), udf_face_entry(coedge.GetAdjacentFace()));
        if (flag == 1)
            arc->ComputeEdgeValues(1);
        arcs.Add(arc);
    }
    // Null edges are counted too: three tags with one null among them append two arcs and return
    // 3.
    return edges.GetCount();
}

void ReleaseUdfArcData(AQVList<udf_arc_data*>& arcs, int flag) {
    // Empties the arcs but deletes none of them; the list keeps its pointers and the caller still
    // has to delete the records.
    for (int i = 0; i < arcs.GetCount(); ++i)
        if (arcs[i])
            arcs[i]->ReleaseArcData(flag);
}
