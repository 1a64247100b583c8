/*
 * Manages the lifetime of a segment's kernel entities and answers geometric questions about it.
 * Constructors and assignment copy the given curve, so the caller keeps its own, and Release
 * deletes what the segment holds. The end points are stored apart from the curve: the setters
 * change them without trimming it, and the queries turn them into curve parameters when needed. A
 * tag of 0 means that no entity is held.
 */
#include "MIL/para/MDL/QVProfileSegment.h"

#include <cmath>
#include <utility>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "geometry/QVInterval.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTolerance.h"

namespace {

void Copy3(const double* from, double* to) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

}  // namespace

QVProfileSegment::QVProfileSegment() = default;

QVProfileSegment::QVProfileSegment(const int& curve, const double start[3], const double end[3], int makeWire)
    : m_curve(QVCurve(curve).Copy().GetTag()) {
    Copy3(start, m_start);
    Copy3(end, m_end);
    // The wire body stays 0 when the interval or the wire cannot be made; the segment is still
    // usable without it.
    if (makeWire == 1) {
        const QVCurve copy(m_curve);
        const QVPosition from(m_start), to(m_end);
        QVInterval range;
        QVBody wire;
        // Without an interval between the two ends there is nothing to make a wire of.
        if (GetCurveInterval(copy, range, &from, &to) && MakeCurveWireBody(copy, range, wire))
            m_wireBody = wire.GetTag();
    }
}

QVProfileSegment::QVProfileSegment(const int& curve, const double start[3], const double end[3],
                                   QV_CURVE_CONVEXITY convexity)
    : m_curve(QVCurve(curve).Copy().GetTag()), m_convexity(convexity) {
    Copy3(start, m_start);
    Copy3(end, m_end);
}

// The member initializers set both tags to 0 first, so the assignment finds no old entities to
// delete.
QVProfileSegment::QVProfileSegment(const QVProfileSegment& other) { *this = other; }

QVProfileSegment& QVProfileSegment::operator=(const QVProfileSegment& other) {
    // Without this test a self-assignment would delete the curve and then try to copy it.
    if (this == &other) return *this;
    if (m_curve != 0) {
        QVCurve old(m_curve);
        DeleteCurveEntity(old);
    }
    m_curve = QVCurve(other.m_curve).Copy().GetTag();
    m_curveType = other.m_curveType;
    Copy3(other.m_start, m_start);
    Copy3(other.m_end, m_end);
    Copy3(other.m_mid, m_mid);
    m_midSet = other.m_midSet;
    m_orientation = other.m_orientation;
    m_convexity = other.m_convexity;
    if (m_wireBody != 0) {
        QVBody old(m_wireBody);
        old.MDLBody::DeleteBody();
    }
    m_wireBody = other.m_wireBody != 0 ? QVBody(other.m_wireBody).Copy().GetTag() : 0;
    return *this;
}

QVProfileSegment::~QVProfileSegment() { Release(); }

// Clearing the tags after deletion makes a second call harmless.
void QVProfileSegment::Release() {
    if (m_curve != 0) {
        QVCurve curve(m_curve);
        DeleteCurveEntity(curve);
        m_curve = 0;
    }
    if (m_wireBody != 0) {
        QVBody wire(m_wireBody);
        wire.MDLBody::DeleteBody();
        m_wireBody = 0;
    }
}

void QVProfileSegment::GetStartPos(double p[3]) const { Copy3(m_start, p); }
void QVProfileSegment::GetEndPos(double p[3]) const { Copy3(m_end, p); }
void QVProfileSegment::GetMidPos(double p[3]) const { Copy3(m_mid, p); }
void QVProfileSegment::SetStartPos(const double p[3]) { Copy3(p, m_start); }
void QVProfileSegment::SetEndPos(const double p[3]) { Copy3(p, m_end); }
void QVProfileSegment::SetMidPos(const double p[3]) { Copy3(p, m_mid); }

void QVProfileSegment::SetIntermediatePos(const double p[3]) {
    Copy3(p, m_mid);
    m_midSet = 1;
}

QV_CURVE_TYPE QVProfileSegment::GetCurveType() const {
    // A stored type wins over the curve's own kind, and SetCurve does not reset it.
    if (m_curveType != CURVE_TYPE_OTHER) return m_curveType;
    switch (GetCurveKind(QVCurve(m_curve))) {
        case MIL_CURVE_LINE: return CURVE_TYPE_LINE;
        case MIL_CURVE_CIRCLE: return CURVE_TYPE_CIRCLE;
        // The kernel's spline is the B-curve; the kind after it is taken as a spline too.
        case MIL_CURVE_BCURVE:
        case MIL_CURVE_FOREIGN: return CURVE_TYPE_SPLINE;
        default: return CURVE_TYPE_OTHER;
    }
}

int QVProfileSegment::GetIntermediatePos(double p[3]) const {
    // SetMidPos alone does not lead here, since it leaves the flag unset.
    if (m_midSet == 1) {
        Copy3(m_mid, p);
        return 1;
    }
    p[0] = p[1] = p[2] = 0.0;
    const QVCurve curve(m_curve);
    double ts = 0.0, te = 0.0;
    GetCurveParamAt(curve, QVPosition(m_start), &ts);
    GetCurveParamAt(curve, QVPosition(m_end), &te);
    // The seam of a closed curve: a start at 2 pi is its beginning, an end at 0 its end.
    if (std::fabs(ts - QV_PI_2) < QV_RESABS) ts = 0.0;
    // On a circle, an arc from 3 pi/2 to the seam has its end read as 0; moving it to 2 pi puts
    // the middle at 7 pi/4. A full circle starting at the seam becomes 0 to 2 pi, with its middle
    // at pi.
    if (std::fabs(te) < QV_RESABS) te = QV_PI_2;
    // An arc from 3 pi/2 to pi/2 passes through the seam, so parameter 0 lies on it, whereas the
    // plain mean, pi, would fall on the other side of the circle.
    const double t = ts > te + QV_LINEAR_RESOLUTION ? 0.0 : ts + (te - ts) / 2.0;
    const QVPosition point = EvalCurveAt(curve, t);
    p[0] = point.x();
    p[1] = point.y();
    p[2] = point.z();
    return 1;
}

double QVProfileSegment::GetSegmentLength() const {
    if (m_curve == 0) return -1.0;
    const QVCurve curve(m_curve);
    // A line needs no parameters: its length is the distance between the stored ends.
    if (GetCurveKind(curve) == MIL_CURVE_LINE) return QVPosition(m_start).distance(QVPosition(m_end));
    double ts = 0.0, te = 0.0;
    if (!GetCurveParamAt(curve, QVPosition(m_start), &ts) || !GetCurveParamAt(curve, QVPosition(m_end), &te))
        return -1.0;
    return curve.GetLength(ts, te);
}

int QVProfileSegment::AreConnected(const QVProfileSegment* other) const {
    if (!other || other == this) return 0;
    const QVPosition s(m_start), e(m_end), os(other->m_start), oe(other->m_end);
    // All four pairings count, so segments running in opposite directions still connect, for
    // example two that end at the same point.
    return (s == os || e == oe || s == oe || e == os) ? 1 : 0;
}

int QVProfileSegment::IsFullCircle() const {
    // The type comes from GetCurveType, so a stored type other than circle gives 0 even on a
    // circular curve.
    return (GetCurveType() == CURVE_TYPE_CIRCLE && QVPosition(m_start) == QVPosition(m_end)) ? 1 : 0;
}

void QVProfileSegment::ReverseProfileCurve(int keepEnds) {
    QVCurve old(m_curve);
    const int reversed = old.GetReversed().GetTag();
    // The old curve is deleted after the reversed copy has been made from it.
    DeleteCurveEntity(old);
    m_curve = reversed;
    // The intermediate point needs no change, as it lies between the same two ends either way. The
    // wire body is not rebuilt.
    if (keepEnds == 0) {
        std::swap(m_start[0], m_end[0]);
        std::swap(m_start[1], m_end[1]);
        std::swap(m_start[2], m_end[2]);
    }
}

void DeleteQVProfile(AQVList<QVProfileSegment*>& profile) {
    const int n = profile.GetCount();
    // The list must not hold the same segment twice, since each entry is deleted; null entries do
    // no harm.
    for (int i = 0; i < n; ++i) delete profile[i];
    profile.RemoveAll();
}

void DeleteQVProfile(AQVList<QVProfileSegment*>*& profile) {
    if (!profile) return;
    DeleteQVProfile(*profile);
    delete profile;
    profile = nullptr;
}
