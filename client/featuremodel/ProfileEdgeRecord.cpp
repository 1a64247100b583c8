/*
 * Builds section records of a face or a bare surface, each end held as a point or as a curve, and
 * hands the ends out through getters that report by 1 or 0 whether that kind of end is set. The
 * face constructors run InitFace first and then the edge initialisers, which derive the curves
 * from the edges; the surface constructors copy the curves they are given. The curves are tags of
 * kernel entities made for the record itself, which is why ReleaseCurves may delete them. For each
 * end, m_noStartPoint or m_noEndPoint decides between point and curve.
 */
#include "featuremodel/ProfileEdgeRecord.h"

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/MDLCurve.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "modelutil/CoEdgeJunction.h"

QVEdge& InitEdgeHandle(QVEdge& target, const MILEdge& source) {
    target = QVEdge(source.GetTag());
    return target;
}

namespace {

// The coedge of the edge that lies on the face: the edge's first coedge, or its partner when the
// first one belongs to another face.
MILCoEdge RecordFaceCoEdge(int face, int edge) {
    const MILCoEdge first = MILEdge(edge).GetFirstCoEdge();
    if (first.IsNull() || first.GetFace().GetTag() == face) return first;
    const MILCoEdge partner = first.GetPartner();
    // Without a partner the first coedge is returned although it lies on another face, so a null
    // result means that the edge has no coedge at all.
    return partner.IsNull() ? first : partner;
}

int RecordCurveCopy(int curve) {
    // A missing curve stays 0, the value that ReleaseCurves skips.
    if (curve == 0) return 0;
    return MDLCurve(curve).Copy().GetValue().GetTag();
}

// A copy of the edge's curve that runs the way the face traverses the edge.
int RecordDirectedEdgeCurve(int face, int edge) {
    const MILCoEdge coedge = RecordFaceCoEdge(face, edge);
    const MILCurve curve = MILEdge(edge).GetCurve();
    if (curve.IsNull()) return 0;
    const int alongEdge = GetEdgeCurveOrientation(QVEdge(edge));
    // An edge without a coedge counts as traversed with sense 1.
    const int sense = coedge.IsNull() ? 1 : coedge.GetSense().GetValue();
    // Equal values mean that the curve already runs the way of the face, so a plain copy will do;
    // orientation 1 with sense 0 takes the reversed curve instead. Both branches have to yield a
    // new entity, because the record deletes it later.
    if (alongEdge == sense) return RecordCurveCopy(curve.GetTag());
    return MDLCurve(curve.GetTag()).Reverse().GetValue().GetTag();
}

int RecordFaceSense(int face) {
    const MILResult<int> sense = MILFace(face).GetSense();
    // A failed query counts as sense 1, so it leads to the same m_reverseNormal as a face whose
    // sense is 1.
    return sense.IsOk() ? sense.GetValue() : 1;
}

// 1 when the start and end edges are separated by exactly one coedge that meets the start edge
// in a junction of class 1.
int RecordTangentJunctionFlag(int face, int startEdge, int endEdge) {
    const MILCoEdge start = RecordFaceCoEdge(face, startEdge);
    const MILCoEdge end = RecordFaceCoEdge(face, endEdge);
    if (start.IsNull() || end.IsNull()) return 0;
    const ModelQueryCoEdges query;
    // Both ways round the loop are tried, since the end coedge may lie two steps after the start
    // coedge or two steps before it.
    const MILCoEdge next = start.GetNext();
    const MILCoEdge previous = start.GetPrevious();
    if (!next.IsNull() &&
        query.ClassifyTangentCoEdgeJunction(QVCoEdge(start.GetTag()), QVCoEdge(next.GetTag())) == 1 &&
        next.GetNext().GetTag() == end.GetTag())
        return 1;
    if (!previous.IsNull() &&
        query.ClassifyTangentCoEdgeJunction(QVCoEdge(start.GetTag()), QVCoEdge(previous.GetTag())) == 1 &&
        previous.GetPrevious().GetTag() == end.GetTag())
        return 1;
    return 0;
}

}  // namespace

void ProfileEdgeRecord::InitFace(int face) {
    m_face = face;
    if (face != 0) m_surface = MILFace(face).GetSurface().GetTag();
}

void ProfileEdgeRecord::InitStartEdge(int startEdge) {
    m_startEdge = startEdge;
    m_hasStartEdge = 1;
    m_noStartPoint = 1;
    // Reads m_face, so InitFace has to run before this method. An edge tag of 0 still marks the
    // end as fixed by an edge, but leaves its curve at 0.
    if (startEdge != 0) m_startCurve = RecordDirectedEdgeCurve(m_face, startEdge);
}

void ProfileEdgeRecord::InitEndEdge(int endEdge) {
    m_endEdge = endEdge;
    m_hasEndEdge = 1;
    m_noEndPoint = 1;
    if (endEdge != 0) m_endCurve = RecordCurveCopy(MILEdge(endEdge).GetCurve().GetTag());
}

ProfileEdgeRecord::ProfileEdgeRecord(int face, const QVPosition& start, const QVPosition& end)
    : m_startPoint(start), m_endPoint(end) {
    InitFace(face);
}

ProfileEdgeRecord::ProfileEdgeRecord(int face, const QVPosition& start, int endEdge) : m_startPoint(start) {
    InitFace(face);
    InitEndEdge(endEdge);
}

ProfileEdgeRecord::ProfileEdgeRecord(int face, int startEdge, const QVPosition& end) : m_endPoint(end) {
    InitFace(face);
    InitStartEdge(startEdge);
    m_reverseNormal = RecordFaceSense(face) == 0 ? 1 : 0;
}

ProfileEdgeRecord::ProfileEdgeRecord(int face, int startEdge, int endEdge) {
    InitFace(face);
    InitStartEdge(startEdge);
    InitEndEdge(endEdge);
    // Flag and sense are compared with each other: 1 and 1 or 0 and 0 give 1, unequal values give
    // 0. With flag 0 this agrees with the constructor that takes a start edge and an end point,
    // which sets 1 on sense 0.
    m_reverseNormal = RecordTangentJunctionFlag(face, startEdge, endEdge) == RecordFaceSense(face) ? 1 : 0;
}

ProfileEdgeRecord::ProfileEdgeRecord(int surface, const QVPosition& start, const QVPosition& end, int reverseNormal)
    : m_surface(surface), m_startPoint(start), m_endPoint(end), m_reverseNormal(reverseNormal) {}

ProfileEdgeRecord::ProfileEdgeRecord(int surface, const QVPosition& start, int endCurve, int reverseNormal)
    : m_surface(surface), m_endCurve(RecordCurveCopy(endCurve)), m_startPoint(start), m_noEndPoint(1),
      m_reverseNormal(reverseNormal) {}

ProfileEdgeRecord::ProfileEdgeRecord(int surface, int startCurve, const QVPosition& end, int reverseNormal)
    : m_surface(surface), m_startCurve(RecordCurveCopy(startCurve)), m_endPoint(end), m_noStartPoint(1),
      m_reverseNormal(reverseNormal) {}

ProfileEdgeRecord::ProfileEdgeRecord(int surface, int startCurve, int endCurve, int reverseNormal)
    : m_surface(surface), m_startCurve(RecordCurveCopy(startCurve)), m_endCurve(RecordCurveCopy(endCurve)),
      m_noStartPoint(1), m_noEndPoint(1), m_reverseNormal(reverseNormal) {}

ProfileEdgeRecord::~ProfileEdgeRecord() { ReleaseCurves(); }

void ProfileEdgeRecord::ReleaseCurves() {
    // The tags are cleared once deleted: the kernel may hand a dead tag to a new entity, which a
    // second release must not delete.
    int* curves[] = {&m_startCurve, &m_endCurve};
    for (int* tag : curves) {
        if (*tag == 0) continue;
        MDLCurve curve(*tag);
        curve.DeleteCurve();
        *tag = 0;
    }
}

int ProfileEdgeRecord::GetStartEdge(int& edge) const {
    if (m_hasStartEdge != 1) return 0;
    edge = m_startEdge;
    return 1;
}

int ProfileEdgeRecord::GetEndEdge(int& edge) const {
    if (m_hasEndEdge != 1) return 0;
    edge = m_endEdge;
    return 1;
}

int ProfileEdgeRecord::GetStartPoint(QVPosition& point) const {
    // A default-constructed record has this flag at 0 and therefore answers 1 with its default
    // point.
    if (m_noStartPoint != 0) return 0;
    point = m_startPoint;
    return 1;
}

int ProfileEdgeRecord::GetEndPoint(QVPosition& point) const {
    if (m_noEndPoint != 0) return 0;
    point = m_endPoint;
    return 1;
}

int ProfileEdgeRecord::GetStartCurve(int& curve) const {
    // The tag remains the record's property and must not be deleted by the caller. After
    // ReleaseCurves the answer is still 1, but with tag 0.
    curve = m_noStartPoint == 1 ? m_startCurve : 0;
    return m_noStartPoint == 1 ? 1 : 0;
}

int ProfileEdgeRecord::GetEndCurve(int& curve) const {
    curve = m_noEndPoint == 1 ? m_endCurve : 0;
    return m_noEndPoint == 1 ? 1 : 0;
}
