/*
 * Implements the vertices and segments of a sketch and the links that join segments into a path. A
 * segment owns copies of its end vertices, and the links sit on those vertices: the next segment
 * on the end vertex, the previous one on the start vertex. Connecting compares positions, turns
 * the other segment round if needed and then sets one link, so a two-way join takes a call from
 * each side. Linked segments are not owned, and whoever deletes one must see that no vertex still
 * points to it.
 */
#include "profiles/sketch/SketchSegments.h"

#include "modelutil/FaceComparisons.h"

namespace {

QVPosition SketchPositionOf(const EAQVVertex& vertex) {
    return vertex.GetPosition();
}

// Vertex comparisons in the segment methods go through here, so they share the equality rule of
// QVPosition.
bool SketchSame(const EAQVVertex& a, const EAQVVertex& b) {
    return SketchPositionOf(a) == SketchPositionOf(b);
}

// The sketch segment behind a record: a segment reached through the record of its kind is the same
// object as its sketch part, whose vertices are the segment's.
const AQVSegment* SketchSegmentOf(const EAQVSegment* record) {
    return dynamic_cast<const AQVSegment*>(record);
}

// Start and end of any record, read from its sketch part when it has one.
void SketchEndsOf(const EAQVSegment* record, EAQVVertex& start, EAQVVertex& end) {
    if (const AQVSegment* segment = SketchSegmentOf(record)) {
        start = segment->GetStartVertex();
        end = segment->GetEndVertex();
        return;
    }
    start = record->GetStartVertex();
    end = record->GetEndVertex();
}

} // namespace

// The result is returned by value, so changing it does not change the vertex assigned to.
EAQVVertex EAQVVertex::operator=(const EAQVVertex& other) {
    m_x = other.m_x;
    m_y = other.m_y;
    m_z = other.m_z;
    return *this;
}

// An index outside 0 to 2 gives 0.0, which cannot be told from a real zero coordinate.
double EAQVVertex::GetCoordinate(int index) const {
    switch (index) {
    case 0:
        return m_x;
    case 1:
        return m_y;
    case 2:
        return m_z;
    default:
        return 0.0;
    }
}

AQVVertex::AQVVertex(const double& x, const double& y, const double& z) {
    m_x = x;
    m_y = y;
    m_z = z;
}

AQVVertex AQVVertex::operator=(const QVPosition& position) {
    m_x = position.x();
    m_y = position.y();
    m_z = position.z();
    return *this;
}

AQVVertex AQVVertex::operator=(const EAQVVertex& other) {
    // The qualified name is needed: a plain assignment from other would call this same operator
    // again without end.
    EAQVVertex::operator=(other);
    return *this;
}

bool AQVVertex::IsEqual(const EAQVVertex& other) const {
    return SketchSame(*this, other);
}

// The links are only cleared, not deleted, because the vertex does not own the segments it points
// to.
AQVSketchVertex::~AQVSketchVertex() {
    m_prev = nullptr;
    m_next = nullptr;
}

// Taking a new position drops both links, since they described joins at the old one. Segments that
// point back here are not told.
AQVSketchVertex AQVSketchVertex::operator=(const EAQVVertex& other) {
    EAQVVertex::operator=(other);
    m_prev = nullptr;
    m_next = nullptr;
    return *this;
}

AQVSketchVertex& AQVSketchVertex::operator=(const AQVSketchVertex& other) {
    // Without this test, assigning a vertex to itself would wipe its links.
    if (this != &other) {
        EAQVVertex::operator=(other);
        m_prev = nullptr;
        m_next = nullptr;
    }
    return *this;
}

// Null is accepted and clears the link. Nothing is written on the segment pointed to.
bool AQVSketchVertex::SetNextSegment(AQVSegment* segment) {
    m_next = segment;
    return true;
}

bool AQVSketchVertex::SetPrevSegment(AQVSegment* segment) {
    m_prev = segment;
    return true;
}

EAQVSegment::~EAQVSegment() {
    delete m_start;
    delete m_end;
    m_start = nullptr;
    m_end = nullptr;
}

EAQVVertex EAQVSegment::GetStartVertex() const {
    // A missing vertex reads as a default one, so the caller cannot tell the two apart from the
    // result.
    return m_start ? *m_start : EAQVVertex();
}

EAQVVertex EAQVSegment::GetEndVertex() const {
    return m_end ? *m_end : EAQVVertex();
}

EAQVArc::~EAQVArc() {
    delete m_centre;
    m_centre = nullptr;
}

EAQVVertex EAQVArc::GetCentre() const {
    return m_centre ? *m_centre : EAQVVertex();
}

EAQVCircle::~EAQVCircle() {
    delete m_centre;
    m_centre = nullptr;
}

EAQVVertex EAQVCircle::GetCentre() const {
    return m_centre ? *m_centre : EAQVVertex();
}

// Each segment makes its own vertices, so two joined segments hold separate objects at the shared
// position.
AQVSegment::AQVSegment(const EAQVVertex& start, const EAQVVertex& end) {
    m_start = new AQVSketchVertex(start);
    m_end = new AQVSketchVertex(end);
}

AQVSegment::~AQVSegment() {
    delete m_start;
    delete m_end;
    m_start = nullptr;
    m_end = nullptr;
}

AQVVertex AQVSegment::GetStartVertex() const {
    return m_start ? AQVVertex(*m_start) : AQVVertex();
}

AQVVertex AQVSegment::GetEndVertex() const {
    return m_end ? AQVVertex(*m_end) : AQVVertex();
}

// The vertex objects change places and take their links with them. A next link set before the call
// then sits on the start vertex, where GetNextSegment does not look, so reverse a segment before
// linking it.
bool AQVSegment::Reverse() {
    EAQVVertex* start = m_start;
    m_start = m_end;
    m_end = start;
    return true;
}

// Writes 0 for the start, 1 for the end and 2 for neither. The start is tested first, so a segment
// whose ends coincide reports 0.
bool AQVSegment::WhichEnd(const EAQVVertex& vertex, int& end) const {
    if (SketchSame(GetStartVertex(), vertex)) {
        end = 0;
        return true;
    }
    if (SketchSame(GetEndVertex(), vertex)) {
        end = 1;
        return true;
    }
    end = 2;
    return false;
}

bool AQVSegment::FindSharedEnds(const AQVSegment* other, int& thisEnd, int& otherEnd) const {
    if (!other)
        return false;
    const AQVVertex start = GetStartVertex(), end = GetEndVertex();
    const AQVVertex otherStart = other->GetStartVertex(), otherEnd_ = other->GetEndVertex();
    const struct {
        const AQVVertex& a;
        const AQVVertex& b;
        int i, j;
    } pairs[] = {
        {start, otherStart, 0, 0}, {end, otherStart, 1, 0}, {start, otherEnd_, 0, 1}, {end, otherEnd_, 1, 1}};
    // The first match in table order wins. For (0,0,0)-(1,0,0) against (1,0,0)-(0,0,0) both ends
    // are shared, but the second row matches first and gives this end 1, other end 0.
    for (const auto& p : pairs) {
        if (SketchSame(p.a, p.b)) {
            thisEnd = p.i;
            otherEnd = p.j;
            return true;
        }
    }
    thisEnd = 2;
    otherEnd = 2;
    return false;
}

bool AQVSegment::IsSame(const EAQVSegment* other) const {
    if (!other || other->GetType() != GetType())
        return false;
    EAQVVertex start, end;
    SketchEndsOf(other, start, end);
    // The ends must agree in order. A segment whose two ends coincide can satisfy both this test
    // and IsReversed.
    return SketchSame(start, GetStartVertex()) && SketchSame(end, GetEndVertex());
}

bool AQVSegment::IsReversed(const EAQVSegment* other) const {
    if (!other || other->GetType() != GetType())
        return false;
    EAQVVertex start, end;
    SketchEndsOf(other, start, end);
    return SketchSame(GetEndVertex(), start) && SketchSame(GetStartVertex(), end);
}

// Joins other after this segment. With this one running from (0,0,0) to (5,0,0) and other from
// (9,0,0) to (5,0,0), other is reversed to run from 5 to 9. If neither end of other fits, nothing
// is changed. Only this segment's next link is set; other->ConnectAtStart(this) sets the link
// back.
bool AQVSegment::ConnectAtEnd(AQVSegment* other) {
    if (!other || !EndVertex())
        return false;
    const AQVVertex end = GetEndVertex();
    if (!SketchSame(other->GetStartVertex(), end)) {
        if (!SketchSame(other->GetEndVertex(), end))
            return false;
        other->Reverse();
    }
    return EndVertex()->SetNextSegment(other);
}

// The mirror of ConnectAtEnd: the end of other must meet this start, and other is reversed if only
// its start does.
bool AQVSegment::ConnectAtStart(AQVSegment* other) {
    if (!other || !StartVertex())
        return false;
    const AQVVertex start = GetStartVertex();
    if (!SketchSame(other->GetEndVertex(), start)) {
        if (!SketchSame(other->GetStartVertex(), start))
            return false;
        other->Reverse();
    }
    return StartVertex()->SetPrevSegment(other);
}

// Sets the link without comparing positions or reversing anything, so the caller must have matched
// the ends. Null is refused, so a link cannot be cleared this way.
bool AQVSegment::SetNextSegment(AQVSegment* segment) {
    if (!segment || !EndVertex())
        return false;
    return EndVertex()->SetNextSegment(segment);
}

bool AQVSegment::SetPrevSegment(AQVSegment* segment) {
    if (!segment || !StartVertex())
        return false;
    return StartVertex()->SetPrevSegment(segment);
}

// Null means either that no segment follows or that there is no end vertex.
AQVSegment* AQVSegment::GetNextSegment() const {
    return EndVertex() ? EndVertex()->GetNextSegment() : nullptr;
}

AQVSegment* AQVSegment::GetPrevSegment() const {
    return StartVertex() ? StartVertex()->GetPrevSegment() : nullptr;
}

// The caller owns the copy. Its vertices are new and the links to neighbours are not carried over,
// so it must be connected afresh.
AQVSegment* AQVLine::Clone() const {
    return new AQVLine(GetStartVertex(), GetEndVertex());
}

// The centre is the second argument, between the two ends; all three have the same type, so the
// compiler will not notice a swap.
AQVArc::AQVArc(const EAQVVertex& start, const EAQVVertex& centre, const EAQVVertex& end)
    : AQVSegment(start, end) {
    m_centre = new AQVSketchVertex(centre);
}

AQVSegment* AQVArc::Clone() const {
    return new AQVArc(GetStartVertex(), GetCentre(), GetEndVertex());
}

AQVCircle::AQVCircle(const EAQVVertex& start, const EAQVVertex& centre, const EAQVVertex& end, double radius)
    : AQVSegment(start, end) {
    m_centre = new AQVSketchVertex(centre);
    // The radius is stored as given and is not checked against the distance from centre to start.
    m_radius = radius;
}

AQVSegment* AQVCircle::Clone() const {
    return new AQVCircle(GetStartVertex(), GetCentre(), GetEndVertex(), GetRadius());
}

GenericMillSketchFaceSet::GenericMillSketchFaceSet()
    : m_direction(new double[3]{0.0, 0.0, 0.0}), m_point(new double[3]{0.0, 0.0, 0.0}) {}

GenericMillSketchFaceSet::~GenericMillSketchFaceSet() {
    delete[] m_direction;
    delete[] m_point;
    m_direction = nullptr;
    m_point = nullptr;
}

void GenericMillSketchFaceSet::SetDirection(const QVVector& direction) {
    if (!m_direction)
        return;
    // Values are copied into the existing array, so its address stays the same, and the direction
    // keeps its length.
    for (int i = 0; i < 3; ++i)
        m_direction[i] = direction[i];
}

void GenericMillSketchFaceSet::SetPoint(const QVPosition& point) {
    if (!m_point)
        return;
    for (int i = 0; i < 3; ++i)
        m_point[i] = point[i];
}

int FacesShareSurface(const QVFace& face, const QVFace& other) {
    return AreFacesOnSameSurfaceEx(face, other) ? 1 : 0;
}
