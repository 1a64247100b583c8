/*
 * Builds the closed chain of a turned profile from a face's outer loop, classifies its entities
 * and answers whether each satisfies a template constraint. The chain alternates vertices at even
 * and edges at odd indices, joined in a ring by their prev and next links, and the profile owns
 * what its list holds. Update classifies edges and vertices and then swaps chamfers and fillets
 * in, so it has to run before convexities, angles and direction letters are matched. Vertex
 * matching also depends on an angle limit shared by all profiles.
 */
#include "millturn/grooves/AaqvEntity.h"

#include <cmath>

#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTolerance.h"
#include "millturn/grooves/AaqvCflRecogniser.h"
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
    // The eight direction letters count from 0. 'C' is 2 and gives 'K' counter-clockwise or 'R'
    // clockwise; 'A' is the exception that wraps to 'X' in the clockwise range.
    const int index = startDirection - 'A';
    if (counterClockwise) return static_cast<char>('I' + index);
    return index == 0 ? 'X' : static_cast<char>('Q' + index - 1);
}

// 1 for a circular coedge that turns clockwise about +Z.
bool ArcTurnsClockwise(const QVCoEdge& coedge) {
    if (AaqvCurveKind(coedge, nullptr, nullptr) != 1) return false;
    const QVPosition s = StartOf(coedge), m = coedge.GetMidPos(), t = EndOf(coedge);
    // The cross product of the chords start to middle and middle to end points along +Z for a
    // counter-clockwise turn and along -Z for a clockwise one. It is zero for collinear points,
    // which count as not clockwise.
    const QVVector n = (m - s) * (t - m);
    return n.len() > 0.0 && normalise(n).z() < -QV_RESABS;
}

}  // namespace

// Answers 0 for a line, 1 for a circle, 8 for a null coedge and otherwise the kernel's own type. A
// curve of another type that is straight or circular within 1e-7 is recognised from samples and
// reported as 0 or 1. Centre and radius may be null; sampling writes them for a circle alone.
int AaqvCurveKind(const QVCoEdge& coedge, QVPosition* centre, double* radius) {
    if (coedge.IsNull()) return 8;
    const int type = coedge.GetCurveCircleParams(centre, radius);
    if (type == 0 || type == 1) return type;
    constexpr double tol = 1e-7;
    double t0 = 0.0, t1 = 0.0;
    QVPosition s, e;
    coedge.GetStartEndParamsPos(&t0, &t1, &s, &e);
    constexpr int n = 5;
    double ts[n];
    QVPosition p[n];
    // Five inner points at sixths of the parameter range, without the ends: a range of 0 to 6
    // gives 1, 2, 3, 4 and 5.
    for (int k = 0; k < n; ++k) ts[k] = t0 + (t1 - t0) * (k + 1) / (n + 1);
    if (coedge.GetPositionsAtParams(ts, n, p).GetStatus() != 0) return type;
    const QVVector d = e - s;
    // A curve whose ends meet has no chord to measure from and keeps its type.
    if (d.len() <= tol) return type;
    const QVVector u = d * (1.0 / d.len());
    bool line = true;
    // The cross product with the unit chord is the sample's distance from the chord.
    for (int k = 0; k < n && line; ++k) line = ((p[k] - s) * u).len() < tol;
    if (line) return 0;
    // The circle through the start, the middle sample and the end.
    const QVVector a = p[n / 2] - s, b = e - s, w = a * b;
    const double w2 = w % w;
    // Collinear points have no circle, and the division below would be by zero.
    if (w2 <= 0.0) return type;
    // The centre relative to the start. For start (0,0), middle (1,1) and end (2,0) this gives
    // (1,0) and so radius 1.
    const QVVector offset = ((b * (a % a) - a * (b % b)) * w) * (1.0 / (2.0 * w2));
    const QVPosition c = s + offset;
    const double r = offset.len();
    // Three points always fit a circle, so every sample has to lie on it before the curve counts
    // as an arc.
    for (int k = 0; k < n; ++k)
        if (std::fabs(p[k].distance(c) - r) >= tol) return type;
    if (centre) *centre = c;
    if (radius) *radius = r;
    return 1;
}

// Gives 'A', 'C', 'E', 'G' for +X, +Y, -X, -Y and 'B', 'D', 'F', 'H' for the quadrants between
// them, counter-clockwise. The vector (-1,1) has the angle 135 degrees, falls in quadrant 1 and
// gives 'D'. A vector without x and y gives 'A'.
char AaqvDirectionCode(const QVVector& v) {
    double theta = std::atan2(v.y(), v.x());
    // Rounding noise just below zero is levelled first, since adding a full turn would move it to
    // the end of the range.
    if (-QV_RESABS < theta && theta < QV_RESABS) theta = 0.0;
    if (theta < -QV_RESABS) theta += 2.0 * kPi;
    const int q = static_cast<int>(std::floor(theta / (kPi / 2.0))) % 4;
    const auto near = [theta](double a) { return std::fabs(theta - a) < QV_RESABS; };
    // The axis directions are tested before the quadrant is used, because noise can put an angle
    // at a boundary into either quadrant.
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

// The gathered face tags are copied, so a blend made from an edge does not walk the body again.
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
            // Skipping recorded faces is what brings the walk to its end on a closed ring of
            // faces.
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

// +Z crossed with the face normal: a normal of +Y gives the tangent -X.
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

// Null and elements already held are ignored, so adding twice keeps one entry.
void AaqvEdge::AddElement(TqvEdgeElement* element) {
    if (element && !elements.Find(element)) elements.Append(element);
}

// The ends come from the neighbouring vertices and the middle from the coedge; answers 0 unless
// both neighbours are vertices.
int AaqvEdge::ArcPoints(QVPosition& s, QVPosition& m, QVPosition& t) const {
    const auto* start = dynamic_cast<const AaqvVertex*>(prev);
    const auto* end = dynamic_cast<const AaqvVertex*>(next);
    if (!start || !end) return 0;
    s = start->GetPosition();
    t = end->GetPosition();
    m = coEdge.GetMidPos();
    return 1;
}

// Lines count as convex, arcs as convex when they turn counter-clockwise about +Z and concave
// otherwise; other curves keep the convexity they had.
void AaqvEdge::Classify() {
    curveType = AaqvCurveKind(coEdge, nullptr, nullptr);
    if (curveType == 0) {
        convexity = 1;
    } else if (curveType == 1) {
        QVPosition s, m, t;
        if (!ArcPoints(s, m, t)) return;
        const QVVector n = (m - s) * (t - m);
        convexity = n.len() > 0.0 && normalise(n).z() > QV_RESABS ? 1 : 0;
    }
    // The general letter, which the line and arc classes overwrite after calling this. An edge
    // left with it satisfies an edge constraint only when that asks for 'Z' too.
    directionCode = 'Z';
}

int AaqvEdge::Matches(const AaqvConstraint* constraint) const {
    if (!constraint || constraint->GetValue() != convexity) return 0;
    switch (constraint->GetType()) {
        case 2: {
            const auto* edge = static_cast<const AaqvEdgeConstraint*>(constraint);
            // The narrowing keeps the low 8 bits, so a code of 321 compares as 65, the letter 'A'.
            const auto code = static_cast<signed char>(edge->GetCode());
            return code == static_cast<signed char>(directionCode) || code == 'Z' ? 1 : 0;
        }
        // A blend edge can stand where the template expects a vertex; an ordinary edge cannot.
        case 1:
        case 3:
            return isCornerBlend ? 1 : 0;
        // A relaxed constraint ends here and passes on convexity, without a look at its
        // alternatives.
        default:
            return 1;
    }
}

AaqvArc::AaqvArc(const QVCoEdge& coedge) : AaqvEdge(coedge), turnNormal(QVVector(0.0, 0.0, 0.0)) { curveType = 1; }

void AaqvArc::Classify() {
    // Runs first because it resets the letter to 'Z', which remains when there is no start vertex.
    AaqvEdge::Classify();
    QVPosition c;
    double r = 0.0;
    if (!coEdge.IsNull() && AaqvCurveKind(coEdge, &c, &r) == 1) {
        centre = c;
        radius = r;
        const QVPosition s = StartOf(coEdge), m = coEdge.GetMidPos(), t = EndOf(coEdge);
        const QVVector n = (m - s) * (t - m);
        if (n.len() > 0.0) turnNormal = normalise(n);
    }
    const auto* start = dynamic_cast<const AaqvVertex*>(prev);
    if (!start) return;
    // The letter tells where on the circle the arc starts: a start straight to the +X side of the
    // centre gives 'I' counter-clockwise and 'X' otherwise.
    directionCode = ArcLetter(AaqvDirectionCode(start->GetPosition() - centre), turnNormal.z() > QV_RESABS);
}

void AaqvLine::Classify() {
    AaqvEdge::Classify();
    const QVVector d = EndOf(coEdge) - StartOf(coEdge);
    // A line without length has no direction and keeps the letter 'Z'.
    if (d.len() <= 0.0) return;
    direction = normalise(d);
    directionCode = AaqvDirectionCode(direction);
}

// The convexity is that of the corner the chamfer replaces, since a line by itself always
// classifies as convex.
AaqvChamfer::AaqvChamfer(const AaqvLine& line, int cornerConvexity) : AaqvLine(line) {
    convexity = cornerConvexity;
    isCornerBlend = 1;
    blendKind = 0;
}

void AaqvChamfer::Classify() {
    // Kept across the line's classification, which would set it to 1 and turn a concave corner's
    // chamfer convex.
    const int corner = convexity;
    AaqvLine::Classify();
    convexity = corner;
}

AaqvFillet::AaqvFillet(const AaqvArc& arc) : AaqvArc(arc) {
    isCornerBlend = 1;
    nonTangent = 0;
    blendKind = 1;
}

namespace aaqv {

namespace {
int s_vertexAngleLimitOn = 0;
double s_vertexAngleLimit = 0.0;
}  // namespace

// A null argument leaves its setting as it was. The settings hold for every vertex matched
// afterwards, in whichever profile.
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
    // The signed turn from the incoming to the outgoing tangent, positive to the left. From +X to
    // +Y it is 90 degrees, giving angle 90 and convex; from +X to -Y it is -90, giving 270 and
    // concave.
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
    int r = AaqvEntity::Matches(constraint);
    // Constraints of other types are met by a vertex on convexity alone.
    if (constraint->GetType() != 1) return r;
    // With the limit on, a concave vertex may still pass for a convex one if its angle is large
    // enough: at a limit of 200, an angle of 210 passes and 190 does not.
    if (!r && constraint->GetValue() != 0 && aaqv::GetVertexAngleLimitOn() == 1)
        r = m_angle > aaqv::GetVertexAngleLimit() - QV_RESABS ? 1 : 0;
    // Tested last, so that it also overrules a vertex admitted through the limit.
    if (static_cast<const AaqvVertexConstraint*>(constraint)->GetStraightOnly() &&
        std::fabs(m_angle - 180.0) >= QV_RESABS)
        r = 0;
    return r;
}

namespace {

bool SamePosition(const QVPosition& a, const QVPosition& b) {
    return std::fabs(a.x() - b.x()) < QV_RESABS && std::fabs(a.y() - b.y()) < QV_RESABS &&
           std::fabs(a.z() - b.z()) < QV_RESABS;
}

}  // namespace

AaqvProfile::AaqvProfile(const QVFace& face) {
    if (face.IsNull()) return;
    const QVLoop loop = face.GetOuterLoop();
    if (loop.IsNull()) return;
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    const int n = coedges.num_entry();
    if (n == 0) return;
    // The leftmost and the rightmost start point, the lower one of equal x, by the fine tolerance.
    constexpr double t = 1e-8;
    QVPosition left = StartOf(QVCoEdge(coedges[0])), right = left;
    for (int i = 1; i < n; ++i) {
        const QVPosition p = StartOf(QVCoEdge(coedges[i]));
        if (p.x() < left.x() - t || (std::fabs(p.x() - left.x()) < t && p.y() < left.y() - t))
            left = p;
        else if (p.x() > right.x() + t || (std::fabs(p.x() - right.x()) < t && p.y() < right.y() - t))
            right = p;
    }
    // The start edge is the one that ends at the leftmost point; the chain itself begins with the
    // coedge that starts at the rightmost point.
    int first = -1, begin = -1;
    for (int i = 0; i < n; ++i) {
        const QVCoEdge coedge(coedges[i]);
        if (first < 0 && SamePosition(EndOf(coedge), left)) first = i;
        if (begin < 0 && SamePosition(StartOf(coedge), right)) begin = i;
    }
    if (begin < 0) begin = 0;
    AaqvVertex* firstVertex = nullptr;
    AaqvEdge* last = nullptr;
    for (int k = 0; k < n; ++k) {
        // Walks the loop once round from begin: with four coedges and begin 2 the order is 2, 3,
        // 0, 1.
        const int index = (begin + k) % n;
        const QVCoEdge coedge(coedges[index]);
        m_coedgeTags.push(coedge.GetTag());
        auto* vertex = new AaqvVertex(StartOf(coedge));
        const int type = AaqvCurveKind(coedge, nullptr, nullptr);
        // The curve kind picks the class, and with it which Classify sets the letter.
        AaqvEdge* edge = type == 0 ? static_cast<AaqvEdge*>(new AaqvLine(coedge))
                         : type == 1 ? new AaqvArc(coedge)
                                     : new AaqvEdge(coedge);
        // Vertex first, then its outgoing edge: this order gives vertices the even and edges the
        // odd indices that the loops below step through.
        m_entities.Append(vertex);
        m_entities.Append(edge);
        vertex->PrevRef() = last;
        if (last) last->NextRef() = vertex;
        vertex->NextRef() = edge;
        edge->PrevRef() = vertex;
        last = edge;
        if (!firstVertex) firstVertex = vertex;
        if (index == first) m_startEdge = edge;
    }
    // Closes the ring; the loop has run at least once, as an empty loop returned above.
    last->NextRef() = firstVertex;
    firstVertex->PrevRef() = last;
    if (!m_startEdge) m_startEdge = static_cast<AaqvEdge*>(m_entities[1]);
}

// Deletes what the list holds at this moment; an entity taken out by Remove is no longer among it.
AaqvProfile::~AaqvProfile() {
    m_coedgeTags.clear();
    for (int i = 0; i < m_entities.GetCount(); ++i) delete m_entities[i];
    m_entities.RemoveAll();
}

AaqvEntity* AaqvProfile::GetEntity(int index) const {
    if (index < 0 || index >= m_entities.GetCount()) return nullptr;
    return m_entities[index];
}

AaqvVertex* AaqvProfile::GetFirst() const {
    AaqvEntity* e = GetEntity(0);
    return e && e->IsKind(2) ? static_cast<AaqvVertex*>(e) : nullptr;
}

// Repeats the constructor's choice on the present chain: the edge leading into the leftmost
// vertex, the lower one at equal x. Without an edge there the start edge stays as it was.
void AaqvProfile::ResetStartEdge() {
    AaqvEntity* best = GetEntity(0);
    if (!best || !best->IsKind(2)) return;
    for (int i = 2; i < m_entities.GetCount(); i += 2) {
        AaqvEntity* e = m_entities[i];
        if (!e->IsKind(2)) continue;
        const QVPosition p = static_cast<AaqvVertex*>(e)->GetPosition();
        const QVPosition b = static_cast<AaqvVertex*>(best)->GetPosition();
        if (p.x() < b.x() - QV_RESABS || (std::fabs(p.x() - b.x()) < QV_RESABS && p.y() < b.y() - QV_RESABS))
            best = e;
    }
    if (best->prev && best->prev->IsKind(1)) m_startEdge = static_cast<AaqvEdge*>(best->prev);
}

double AaqvProfile::GetLongestEdgeLength() const {
    double longest = 0.0;
    for (int i = 1; i < m_entities.GetCount(); i += 2) {
        if (!m_entities[i]->IsKind(1)) continue;
        const double length = static_cast<AaqvEdge*>(m_entities[i])->GetLength();
        if (length > longest + QV_RESABS) longest = length;
    }
    return longest;
}

// Blends come last because a blend is a copy of its edge and takes over the letter already worked
// out for it. Answers 0 for an empty chain.
int AaqvProfile::Update() {
    for (int i = 1; i < m_entities.GetCount(); i += 2)
        if (m_entities[i]->IsKind(1)) m_entities[i]->Classify();
    for (int i = 0; i < m_entities.GetCount(); i += 2)
        if (m_entities[i]->IsKind(2)) m_entities[i]->Classify();
    ApplyBlends(m_entities);
    return m_entities.GetCount() > 0 ? 1 : 0;
}

void AaqvProfile::ApplyBlends(AQVList<AaqvEntity*>& list) {
    // The longest edge is measured over the whole profile and once for the pass, even when the
    // list holds just a part of the chain.
    AaqvCflRecogniser blends(largestFilletRadius, GetLongestEdgeLength(), chamferLengthRatio, chamferAngleMode);
    blends.SetSkipShapeTests(skipShapeTests);
    for (int i = 1; i < list.GetCount(); i += 2) {
        AaqvEntity* e = list[i];
        if (!e || !e->IsKind(1)) continue;
        auto* edge = static_cast<AaqvEdge*>(e);
        const auto* s = dynamic_cast<const AaqvVertex*>(edge->prev);
        const auto* t = dynamic_cast<const AaqvVertex*>(edge->next);
        // An edge without a vertex on each side ends the whole pass, whereas the other tests pass
        // over one edge.
        if (!s || !t) return;
        // An edge that touches the turning axis is left as it is.
        if (std::fabs(s->GetPosition().y()) <= QV_RESABS || std::fabs(t->GetPosition().y()) <= QV_RESABS) continue;
        AaqvEdge* blend = blends.Replace(edge);
        if (blend == edge) continue;
        // The blend stands for the same part face as the edge it replaces.
        blend->SetModelFace(edge->GetModelFace());
        // Through remove and insert, so that the lists' indices know the blend.
        const auto replaceAt = [&](AQVList<AaqvEntity*>& in, int k) {
            in.remove(k);
            in.InsertAt(blend, k);
        };
        replaceAt(list, i);
        // A list other than the profile's own shares its entities, so the blend has to replace the
        // edge in both; otherwise the profile would keep a pointer to the edge deleted below.
        if (&list != &m_entities)
            for (int k = 0; k < m_entities.GetCount(); ++k)
                if (m_entities[k] == edge) {
                    replaceAt(m_entities, k);
                    break;
                }
        if (m_startEdge == edge) m_startEdge = blend;
        // Comes after the lists and the start edge have let go of the pointer.
        delete edge;
    }
}

int AaqvProfile::InsertBefore(AaqvEntity* entity, AaqvVertex* vertex) {
    if (!entity) return 0;
    for (int i = 0; i < m_entities.GetCount(); ++i) {
        if (m_entities[i] != vertex) continue;
        // Before the first vertex means the end of the ring, so the entity goes to the back of the
        // list and the vertex keeps index 0. The prev and next links are not touched here and are
        // the caller's to set.
        if (i == 0)
            m_entities.Append(entity);
        else
            m_entities.InsertAt(entity, i);
        return 0;
    }
    return 0;
}

// Takes the entity out of the list without deleting it or changing its neighbours' links. Removing
// a single entity shifts the even and odd indices behind it, so a vertex and an edge have to go
// together to keep the pattern.
int AaqvProfile::Remove(AaqvEntity* entity) {
    if (!entity || !m_entities.Find(entity)) return 0;
    if (entity == m_startEdge) {
        // The next edge is two links on, past the vertex between, so the start edge must still
        // have its links when it is removed. If no edge follows, the profile is left without a
        // start edge.
        AaqvEntity* after = m_startEdge->next ? m_startEdge->next->next : nullptr;
        m_startEdge = after && after->IsKind(1) ? static_cast<AaqvEdge*>(after) : nullptr;
        m_startMoved = 1;
    }
    return m_entities.Remove(entity) ? 1 : 0;
}
