#include "millturn/grooves/AaqvEntity.h"

#include <cmath>

#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTolerance.h"
#include "millturn/grooves/AaqvConstraint.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/callback/TurnAttributes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

QVPosition StartOf(const QVCoEdge& coedge) { return coedge.GetStartPos().GetValue(); }
QVPosition EndOf(const QVCoEdge& coedge) { return coedge.GetEndPos().GetValue(); }

// The letter of an arc: the direction from its centre to its start, shifted into the
// counter-clockwise ("I" to "P") or clockwise ("X", "Q" to "W") range.
char ArcLetter(char startDirection, bool counterClockwise) {
    const int index = startDirection - 'A';
    if (counterClockwise) return static_cast<char>('I' + index);
    return index == 0 ? 'X' : static_cast<char>('Q' + index - 1);
}

// 1 for a circular coedge that turns clockwise about +Z.
bool ArcTurnsClockwise(const QVCoEdge& coedge) {
    if (coedge.GetCurveCircleParams(nullptr, nullptr) != 1) return false;
    const QVPosition s = StartOf(coedge), m = coedge.GetMidPos(), t = EndOf(coedge);
    const QVVector n = (m - s) * (t - m);
    return n.len() > 0.0 && normalise(n).z() < -QV_RESABS;
}

}  // namespace

char AaqvDirectionCode(const QVVector& v) {
    double theta = std::atan2(v.y(), v.x());
    if (-QV_RESABS < theta && theta < QV_RESABS) theta = 0.0;
    if (theta < -QV_RESABS) theta += 2.0 * kPi;
    const int q = static_cast<int>(std::floor(theta / (kPi / 2.0))) % 4;
    const auto near = [theta](double a) { return std::fabs(theta - a) < QV_RESABS; };
    if (near(0.0)) return 'A';
    if (near(kPi / 2.0)) return 'C';
    if (near(kPi)) return 'E';
    if (near(1.5 * kPi)) return 'G';
    static const char quadrant[4] = {'B', 'D', 'F', 'H'};
    return quadrant[q < 0 ? 0 : q];
}

int AaqvEntity::Matches(const AaqvConstraint* constraint) const {
    return constraint && constraint->GetValue() == convexity ? 1 : 0;
}

AaqvEdge::AaqvEdge(const QVCoEdge& coedge) : coEdge(coedge) { CollectSameSurfaceFaces(); }

AaqvEdge::AaqvEdge(const AaqvEdge& other)
    : AaqvEntity(other),
      coEdge(other.coEdge),
      curveType(other.curveType),
      directionCode(other.directionCode),
      isCornerBlend(other.isCornerBlend),
      blendKind(other.blendKind),
      elements(other.elements),
      sameSurfaceFaces(other.sameSurfaceFaces),
      faceTags(other.faceTags) {}

// The faces on the linked part face's surface: each pass walks the outer loop of the face that the
// previous pass added last, so that a cylinder split in several faces is followed round.
void AaqvEdge::CollectSameSurfaceFaces() {
    const QVFace linked = GetLinkedPartFace();
    if (linked.IsNull() || GetFaceSurfaceKind(linked) == 0) return;
    QVFace current = linked;
    // Each pass adds at least one new face of the body, so the walk ends.
    for (;;) {
        const QVLoop loop = current.GetOuterLoop();
        if (loop.IsNull()) return;
        QVTagList coedges;
        loop.GetCoEdges(coedges);
        QVFace last;
        for (int i = 0; i < coedges.num_entry(); ++i) {
            const QVFace across = QVCoEdge(coedges[i]).GetAdjacentFace();
            if (across.IsNull() || across.GetTag() == linked.GetTag()) continue;
            if (sameSurfaceFaces.find(across.GetTag())) continue;
            if (!AreFacesOnSameSurface(linked, across)) continue;
            sameSurfaceFaces.push(across.GetTag());
            last = across;
        }
        if (last.IsNull()) return;
        current = last;
    }
}

QVFace AaqvEdge::GetAdjacentFace() const {
    // A laminar edge (a free sheet's) has no face across it.
    if (coEdge.IsNull() || coEdge.GetPartner().IsNull()) return QVFace();
    return coEdge.GetAdjacentFace();
}

QVFace AaqvEdge::GetLinkedPartFace() const {
    QVFace linked;
    const QVFace adjacent = GetAdjacentFace();
    if (adjacent.IsNull()) return linked;
    GetPartLinkedFace(linked, adjacent);
    return linked;
}

QVUnitVector AaqvEdge::GetFaceNormalAt(const QVPosition& position) const {
    return GetAdjacentFace().GetNormalAtPos(position);
}

QVUnitVector AaqvEdge::GetProfileTangentAt(const QVPosition& position) const {
    return normalise(QVVector(0.0, 0.0, 1.0) * GetFaceNormalAt(position));
}

double AaqvEdge::GetLength() const { return coEdge.IsNull() ? 0.0 : coEdge.GetLength(); }

void AaqvEdge::GetElements(AQVList<TqvEdgeElement*>& list) const {
    if (&list == &elements) return;
    list = elements;
}

void AaqvEdge::SetElements(const AQVList<TqvEdgeElement*>& list) {
    if (&list == &elements) return;
    elements = list;
}

void AaqvEdge::AddElement(TqvEdgeElement* element) {
    if (element && !elements.Find(element)) elements.Append(element);
}

int AaqvEdge::ArcPoints(QVPosition& s, QVPosition& m, QVPosition& t) const {
    const auto* start = dynamic_cast<const AaqvVertex*>(prev);
    const auto* end = dynamic_cast<const AaqvVertex*>(next);
    if (!start || !end) return 0;
    s = start->GetPosition();
    t = end->GetPosition();
    m = coEdge.GetMidPos();
    return 1;
}

void AaqvEdge::Classify() {
    curveType = coEdge.IsNull() ? 8 : coEdge.GetCurveCircleParams(nullptr, nullptr);
    if (curveType == 0) {
        convexity = 1;
    } else if (curveType == 1) {
        QVPosition s, m, t;
        if (!ArcPoints(s, m, t)) return;
        const QVVector n = (m - s) * (t - m);
        convexity = n.len() > 0.0 && normalise(n).z() > QV_RESABS ? 1 : 0;
    }
    directionCode = 'Z';
}

int AaqvEdge::Matches(const AaqvConstraint* constraint) const {
    if (!constraint || constraint->GetValue() != convexity) return 0;
    switch (constraint->GetType()) {
        case 2: {
            const auto* edge = static_cast<const AaqvEdgeConstraint*>(constraint);
            const auto code = static_cast<signed char>(edge->GetCode());
            return code == static_cast<signed char>(directionCode) || code == 'Z' ? 1 : 0;
        }
        case 1:
        case 3:
            return isCornerBlend ? 1 : 0;
        default:
            return 1;
    }
}

AaqvArc::AaqvArc(const QVCoEdge& coedge) : AaqvEdge(coedge), turnNormal(QVVector(0.0, 0.0, 0.0)) { curveType = 1; }

void AaqvArc::Classify() {
    AaqvEdge::Classify();
    QVPosition c;
    double r = 0.0;
    if (!coEdge.IsNull() && coEdge.GetCurveCircleParams(&c, &r) == 1) {
        centre = c;
        radius = r;
        const QVPosition s = StartOf(coEdge), m = coEdge.GetMidPos(), t = EndOf(coEdge);
        const QVVector n = (m - s) * (t - m);
        if (n.len() > 0.0) turnNormal = normalise(n);
    }
    const auto* start = dynamic_cast<const AaqvVertex*>(prev);
    if (!start) return;
    directionCode = ArcLetter(AaqvDirectionCode(start->GetPosition() - centre), turnNormal.z() > QV_RESABS);
}

void AaqvLine::Classify() {
    AaqvEdge::Classify();
    const QVVector d = EndOf(coEdge) - StartOf(coEdge);
    if (d.len() > 0.0) directionCode = AaqvDirectionCode(normalise(d));
}

AaqvChamfer::AaqvChamfer(const AaqvLine& line, int cornerConvexity) : AaqvLine(line) {
    convexity = cornerConvexity;
    isCornerBlend = 1;
    blendKind = 0;
}

void AaqvChamfer::Classify() {
    const int corner = convexity;
    AaqvLine::Classify();
    convexity = corner;
}

AaqvFillet::AaqvFillet(const AaqvArc& arc) : AaqvArc(arc) {
    isCornerBlend = 1;
    blendKind = 1;
}

namespace aaqv {

namespace {
int s_vertexAngleLimitOn = 0;
double s_vertexAngleLimit = 0.0;
}  // namespace

void SetVertexAngleLimit(const int* on, const double* limit) {
    if (on) s_vertexAngleLimitOn = *on;
    if (limit) s_vertexAngleLimit = *limit;
}

int GetVertexAngleLimitOn() { return s_vertexAngleLimitOn; }
double GetVertexAngleLimit() { return s_vertexAngleLimit; }

}  // namespace aaqv

void AaqvVertex::Classify() {
    const auto* in = dynamic_cast<const AaqvEdge*>(prev);
    const auto* out = dynamic_cast<const AaqvEdge*>(next);
    if (!in || !out) return;
    const QVVector a = in->coEdge.GetEndTangent();
    const QVVector b = out->coEdge.GetStartTangent();
    const double turn = std::atan2((a * b).z(), a % b);
    m_angle = 180.0 - turn * 180.0 / kPi;
    if (std::fabs(turn) > QV_RESABS) {
        convexity = turn > 0.0 ? 1 : 0;
        return;
    }
    // Where the profile runs on without a corner, an arc turning clockwise on either side makes
    // the vertex concave, as the part's smooth concave edge there is.
    convexity = ArcTurnsClockwise(in->coEdge) || ArcTurnsClockwise(out->coEdge) ? 0 : 1;
}

int AaqvVertex::Matches(const AaqvConstraint* constraint) const {
    if (!constraint) return 0;
    if (constraint->GetType() == 1 && static_cast<const AaqvVertexConstraint*>(constraint)->GetStraightOnly())
        return std::fabs(m_angle - 180.0) < QV_RESABS ? 1 : 0;
    if (AaqvEntity::Matches(constraint)) return 1;
    if (constraint->GetType() == 1 && constraint->GetValue() == 1 && aaqv::GetVertexAngleLimitOn() == 1 &&
        m_angle > aaqv::GetVertexAngleLimit() - QV_RESABS)
        return 1;
    return 0;
}

AaqvProfile::AaqvProfile(const QVFace& face, const QVCoEdge& start) {
    if (face.IsNull()) return;
    const QVLoop loop = face.GetOuterLoop();
    if (loop.IsNull()) return;
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    const int n = coedges.num_entry();
    int first = 0;
    for (int i = 0; i < n; ++i)
        if (!start.IsNull() && coedges[i] == start.GetTag()) first = i;
    AaqvEntity* last = nullptr;
    for (int k = 0; k < n; ++k) {
        const QVCoEdge coedge(coedges[(first + k) % n]);
        auto* vertex = new AaqvVertex(StartOf(coedge));
        const int type = coedge.GetCurveCircleParams(nullptr, nullptr);
        AaqvEdge* edge = type == 0 ? static_cast<AaqvEdge*>(new AaqvLine(coedge))
                         : type == 1 ? new AaqvArc(coedge)
                                     : new AaqvEdge(coedge);
        m_entities.Append(vertex);
        m_entities.Append(edge);
        vertex->PrevRef() = last;
        if (last) last->next = vertex;
        vertex->NextRef() = edge;
        edge->PrevRef() = vertex;
        last = edge;
        if (!m_first) m_first = vertex;
    }
    if (m_first && last) {
        last->next = m_first;
        m_first->PrevRef() = last;
    }
}

AaqvProfile::~AaqvProfile() {
    for (int i = 0; i < m_entities.GetCount(); ++i) delete m_entities[i];
    m_entities.RemoveAll();
}

void AaqvProfile::ClassifyAll() {
    for (int i = 0; i < m_entities.GetCount(); ++i)
        if (m_entities[i]->IsKind(1)) m_entities[i]->Classify();
    for (int i = 0; i < m_entities.GetCount(); ++i)
        if (m_entities[i]->IsKind(2)) m_entities[i]->Classify();
}
