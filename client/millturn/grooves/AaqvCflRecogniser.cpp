/*
 * Recognises chamfers and fillets in a profile chain, where edges and vertices alternate through
 * their prev and next links. Replace sends a line to the chamfer tests and an arc to the fillet
 * tests, which compare size, corner angles and neighbours. An edge that passes is replaced by a
 * new chamfer or fillet hooked between the same two vertices; one that fails comes back unchanged
 * with the chain untouched. Callers must go on from the returned pointer, because the vertices no
 * longer lead to a replaced edge.
 */
#include "millturn/grooves/AaqvCflRecogniser.h"

#include <algorithm>
#include <cmath>

#include "geometry/QVTolerance.h"
#include "millturn/grooves/AaqvEntity.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"

namespace {

constexpr double kCflPi = 3.14159265358979323846;
constexpr double kCflDegreesPerRadian = 57.29577951308238;
// An arc that sweeps this far (about 175 degrees) is a groove's bottom, not a corner's fillet.
constexpr double kCflLargestFilletSweep = 3.054326;

// The kind is checked before the cast, so a null link or an entity of another kind ends a walk
// with null.
AaqvVertex* CflAsVertex(AaqvEntity* e) {
    return e && e->IsKind(2) ? static_cast<AaqvVertex*>(e) : nullptr;
}
AaqvEdge* CflAsEdge(AaqvEntity* e) {
    return e && e->IsKind(1) ? static_cast<AaqvEdge*>(e) : nullptr;
}

AaqvVertex* CflStartOf(const AaqvEdge* e) {
    return e ? CflAsVertex(e->prev) : nullptr;
}
AaqvVertex* CflEndOf(const AaqvEdge* e) {
    return e ? CflAsVertex(e->next) : nullptr;
}
AaqvEdge* CflEdgeBefore(const AaqvEdge* e) {
    const AaqvVertex* v = CflStartOf(e);
    return v ? CflAsEdge(v->prev) : nullptr;
}
AaqvEdge* CflEdgeAfter(const AaqvEdge* e) {
    const AaqvVertex* v = CflEndOf(e);
    return v ? CflAsEdge(v->next) : nullptr;
}

bool CflIsLine(const AaqvEdge* e) {
    return e && e->curveType == 0 && e->GetKind() == 3;
}
// Wider than CflIsArc: it asks for the curve type alone, while the cast to AaqvArc also needs kind
// 4.
bool CflIsCircular(const AaqvEdge* e) {
    return e && e->curveType == 1;
}
bool CflIsArc(const AaqvEdge* e) {
    return e && e->curveType == 1 && e->GetKind() == 4;
}
double CflRadiusOf(const AaqvEdge* e) {
    return e && e->GetKind() == 4 ? static_cast<const AaqvArc*>(e)->radius : 0.0;
}

// Neither argument may be null; callers check both first.
QVVector CflTangent(const AaqvEdge* e, const AaqvVertex* at) {
    const QVUnitVector t = e->GetProfileTangentAt(at->GetPosition());
    return QVVector(t.x(), t.y(), t.z());
}

// The angle between two vectors in radians, 0 to pi; 0 when either is null.
double CflAngleBetween(const QVVector& a, const QVVector& b) {
    const double la = a.len(), lb = b.len();
    if (la <= 0.0 || lb <= 0.0)
        return 0.0;
    // Rounding can push the cosine just past 1 or -1, where acos would give NaN, so it is clamped.
    return std::acos(std::max(-1.0, std::min(1.0, (a % b) / (la * lb))));
}

// The angle enclosed at the corner, in degrees: 180 when the path runs straight on, 135 after a
// turn of 45, 90 at a square corner.
double CflCornerAngle(const QVVector& in, const QVVector& out) {
    return 180.0 - kCflDegreesPerRadian * CflAngleBetween(in, out);
}

// 1 concave, 0 not, -1 when the two faces share no edge.
int CflSharedEdgeConcave(const QVFace& a, const QVFace& b) {
    if (a.IsNull() || b.IsNull())
        return -1;
    const QVCoEdge between = GetCoEdgeBetweenFaces(a, b, nullptr);
    if (between.IsNull())
        return -1;
    const int kind = between.GetConvexity();
    return kind == 1 || kind == 3 ? 1 : 0;
}

} // namespace

// An edge already marked as a corner blend is returned as it is, so it is not wrapped a second
// time.
AaqvEdge* AaqvCflRecogniser::Replace(AaqvEdge* edge) const {
    if (!edge || edge->isCornerBlend)
        return edge;
    AaqvEdge* result = edge;
    if (CflIsLine(edge))
        result = TryChamfer(edge);
    if (CflIsArc(edge))
        return TryFillet(edge);
    return result;
}

AaqvEdge* AaqvCflRecogniser::TryChamfer(AaqvEdge* e) const {
    const AaqvVertex* s = CflStartOf(e);
    const AaqvVertex* t = CflEndOf(e);
    if (!s || !t)
        return e;
    if (!m_skipShapeTests) {
        const QVVector d = t->GetPosition() - s->GetPosition();
        int kind = 7, approximated = 0;
        QVPosition point;
        QVUnitVector axis(0.0, 0.0, 0.0);
        double first = 0.0, second = 0.0;
        const QVFace face = e->GetAdjacentFace();
        // Stays null unless the face's parameters can be read and its surface kind is 0 or 1. The
        // angle below is then 0, which both modes refuse, so such an edge does not become a
        // chamfer while the shape tests are on.
        QVVector v(0.0, 0.0, 0.0);
        if (!face.IsNull() &&
            GetFaceSurfaceParamsEx(face, kind, approximated, point, axis, first, second).GetStatus() == 0 &&
            (kind == 0 || kind == 1))
            v = QVVector(axis.x(), axis.y(), axis.z());
        const double a = CflAngleBetween(d, v);
        const auto near = [a](double b) { return std::fabs(a - b) < QV_RESABS; };
        // A non-zero mode accepts just 45 or 135 degrees between the edge and the face's axis
        // direction. Mode 0 accepts other slants too, refuses 0 and 90 degrees, and asks the
        // neighbours as well.
        if (m_chamferAngleMode != 0) {
            if (!near(kCflPi / 4.0) && !near(3.0 * kCflPi / 4.0))
                return e;
        } else {
            if (near(0.0) || near(kCflPi / 2.0) || a > kCflPi + QV_RESABS)
                return e;
            if (!NeighbourTest(e))
                return e;
        }
    }
    int convexity = 1;
    // CornerTest also writes the convexity that the chamfer is built with, so it has to run before
    // the construction.
    if (!SizeTest(e) || !EndAngleTest(e) || !CornerTest(e, convexity))
        return e;
    auto* chamfer = new AaqvChamfer(*static_cast<AaqvLine*>(e), convexity);
    // Just the two vertices are relinked here. The steps below walk from the chamfer itself, so
    // its own prev and next must already be set by its construction.
    CflEndOf(e)->prev = chamfer;
    CflStartOf(e)->next = chamfer;
    if (const AaqvEdge* before = CflEdgeBefore(chamfer)) {
        const AaqvVertex* p = CflStartOf(chamfer);
        const QVVector tPrev = CflTangent(before, p);
        chamfer->chamferAngle = CflAngleBetween(tPrev, CflTangent(chamfer, p));
        // The chamfer's length is its extent along the previous edge's direction, not its own
        // length. After an edge along +x, a chamfer from (0, 0) to (2, 2) gets the angle pi/4 and
        // the length 2.
        const double along =
            tPrev.len() > 0.0 ? ((CflEndOf(chamfer)->GetPosition() - p->GetPosition()) % tPrev) / tPrev.len()
                              : 0.0;
        const QVVector offset = tPrev.len() > 0.0 ? tPrev * (along / tPrev.len()) : QVVector(0.0, 0.0, 0.0);
        chamfer->chamferLength = offset.len();
    }
    return chamfer;
}

AaqvEdge* AaqvCflRecogniser::TryFillet(AaqvEdge* e) const {
    if (!SizeTest(e))
        return e;
    // A missing tangency is recorded on the fillet but does not refuse it.
    const int nonTangent = TangencyTest(e) ? 0 : 1;
    int convexity = 0;
    if (!CornerTest(e, convexity))
        return e;
    auto* fillet = new AaqvFillet(*static_cast<AaqvArc*>(e));
    const double radius = fillet->radius;
    // Arc length over radius gives radians: length 7.854 at radius 5 is about 1.571, a quarter
    // turn.
    fillet->sweepAngle = radius > 0.0 ? e->GetLength() / radius : 0.0;
    fillet->nonTangent = nonTangent;
    // Tested before the vertices are relinked, so deleting the fillet leaves the chain as it was.
    // The negated comparison also refuses a NaN sweep.
    if (!(fillet->sweepAngle < kCflLargestFilletSweep + QV_RESABS)) {
        delete fillet;
        return e;
    }
    CflEndOf(e)->prev = fillet;
    CflStartOf(e)->next = fillet;
    return fillet;
}

int AaqvCflRecogniser::SizeTest(const AaqvEdge* e) const {
    const AaqvVertex* s = CflStartOf(e);
    const AaqvVertex* t = CflEndOf(e);
    if (!s || !t)
        return 0;
    const QVVector d = s->GetPosition() - t->GetPosition();
    if (d.len() <= 0.0)
        return 0;
    const QVVector u = d * (1.0 / d.len());
    // A line parallel to the profile's x or y direction is an ordinary wall or floor here, not a
    // chamfer.
    if (CflIsLine(e) && (std::fabs(u.x()) < QV_RESABS || std::fabs(u.y()) < QV_RESABS))
        return 0;
    if (!CflIsCircular(e))
        return m_chamferLengthRatio * m_longestEdgeLength > e->GetLength() + QV_RESABS ? 1 : 0;
    const double r = CflRadiusOf(e);
    if (r > m_largestFilletRadius + QV_RESABS)
        return 0;
    const AaqvEdge* before = CflEdgeBefore(e);
    const AaqvEdge* after = CflEdgeAfter(e);
    if (!before || !after)
        return 0;
    // The arc before is compared first, the one after just when the edge before is no arc. A
    // radius of 2 beside one of 5 passes, 5 beside 2 does not; without a neighbouring arc the
    // radius limit alone decides.
    const AaqvEdge* compared = CflIsArc(before) ? before : CflIsArc(after) ? after : nullptr;
    if (!compared)
        return 1;
    return r <= CflRadiusOf(compared) + QV_RESABS ? 1 : 0;
}

// Both ends must enclose 120 to 167 degrees. A 45 degree chamfer on a square corner has 135 at
// both ends, a 30/60 one has 150 and 120, while a slant of 10 degrees gives 170 and fails. A
// vertex without two edges counts as 0 and fails too.
int AaqvCflRecogniser::EndAngleTest(const AaqvEdge* e) {
    const auto within = [](double angle) { return 120.0 - QV_RESABS < angle && angle < 167.0 + QV_RESABS; };
    return within(VertexAngle(CflStartOf(e))) && within(VertexAngle(CflEndOf(e))) ? 1 : 0;
}

int AaqvCflRecogniser::CornerTest(const AaqvEdge* e, int& convexity) const {
    const AaqvEdge* before = CflEdgeBefore(e);
    const AaqvEdge* after = CflEdgeAfter(e);
    const AaqvVertex* s = CflStartOf(e);
    const AaqvVertex* t = CflEndOf(e);
    if (!before || !after || !s || !t)
        return 0;
    // The angle is the one the neighbours would enclose if they met without e, so each tangent is
    // taken at the vertex that neighbour shares with e.
    const QVVector t1 = CflTangent(before, s), t2 = CflTangent(after, t);
    const double a = CflCornerAngle(t1, t2);
    const QVVector n = t1 * t2;
    // 0 when the path turns towards negative z, else 1, which includes parallel neighbours. From
    // +x to +y the cross product points to +z and gives 1.
    convexity = n.len() > 0.0 && n.z() / n.len() < -QV_RESABS ? 0 : 1;
    if (CflIsLine(e)) {
        if (90.0 - QV_RESABS < a && a < 180.0 - QV_RESABS)
            return 1;
        // Remaining angles above 85 degrees, such as a slightly sharp corner, need a short line as
        // well. It is measured against the longer neighbour, capped at the longest edge: with
        // neighbours of 20 and 30 and a ratio of 0.2, it must be shorter than 6.
        if (a > 85.0 - QV_RESABS && !m_skipShapeTests) {
            const double lb = before->GetLength(), la = after->GetLength();
            double m = la > lb + QV_RESABS ? la : lb;
            if (m > m_longestEdgeLength - QV_RESABS)
                m = m_longestEdgeLength;
            return m_chamferLengthRatio * m > e->GetLength() + QV_RESABS ? 1 : 0;
        }
        return 0;
    }
    if (CflIsCircular(e))
        return QV_RESABS < a && a < 180.0 - QV_RESABS ? 1 : 0;
    return 0;
}

int AaqvCflRecogniser::NeighbourTest(const AaqvEdge* e) {
    const AaqvEdge* before = CflEdgeBefore(e);
    const AaqvEdge* after = CflEdgeAfter(e);
    if (!before || before->isCornerBlend || CflIsCircular(before))
        return 0;
    if (!after || CflIsCircular(after))
        return 0;
    // The concavity comparison below applies to a following line; another non-circular curve
    // passes here.
    if (after->curveType != 0)
        return 1;
    const QVFace own = e->GetAdjacentFace();
    const int k1 = CflSharedEdgeConcave(own, after->GetAdjacentFace());
    const int k2 = CflSharedEdgeConcave(own, before->GetAdjacentFace());
    // Faces that share no edge give no answer to compare, so the test fails instead of treating -1
    // on both sides as equal.
    if (k1 < 0 || k2 < 0)
        return 0;
    // Both sides must bend the same way, both concave or both not; a line between a concave and a
    // convex edge is a step in the profile.
    return k1 == k2 ? 1 : 0;
}

int AaqvCflRecogniser::TangencyTest(const AaqvEdge* e) {
    const AaqvEdge* before = CflEdgeBefore(e);
    const AaqvEdge* after = CflEdgeAfter(e);
    const AaqvVertex* s = CflStartOf(e);
    const AaqvVertex* t = CflEndOf(e);
    if (!before || !after || !s || !t)
        return 0;
    // Directions count, not just parallelism: opposite tangents are pi apart and do not pass.
    const auto sameWay = [](const QVVector& a, const QVVector& b) {
        return CflAngleBetween(a, b) < QV_RESNOR;
    };
    return sameWay(CflTangent(e, s), CflTangent(before, s)) && sameWay(CflTangent(e, t), CflTangent(after, t))
               ? 1
               : 0;
}

double AaqvCflRecogniser::VertexAngle(const AaqvVertex* v) {
    if (!v)
        return 0.0;
    const AaqvEdge* in = CflAsEdge(v->prev);
    const AaqvEdge* out = CflAsEdge(v->next);
    if (!in || !out)
        return 0.0;
    return CflCornerAngle(CflTangent(in, v), CflTangent(out, v));
}

// Measures a corner as if its blend were absent. For a line along +x, a fillet and a line along
// +y, the fillet's start vertex gives 90 degrees, from the tangents of the two lines.
double AaqvCflRecogniser::VertexAngleThroughBlends(const AaqvVertex* vertex) {
    const AaqvVertex* v = vertex;
    if (!v)
        return 0.0;
    const AaqvEdge* in = CflAsEdge(v->prev);
    const AaqvEdge* out = CflAsEdge(v->next);
    if (!in || !out)
        return 0.0;
    QVVector tIn = CflTangent(in, v), tOut = CflTangent(out, v);
    // The vertex ends a blend, whose corner belongs to the blend's start, so the measurement moves
    // on to the end of the following edge. If an edge is missing there, the tangents already taken
    // are kept.
    if (in->isCornerBlend) {
        const AaqvVertex* next = CflEndOf(out);
        if (next) {
            v = next;
            const AaqvEdge* nin = CflAsEdge(v->prev);
            const AaqvEdge* nout = CflAsEdge(v->next);
            if (nin && nout) {
                tIn = CflTangent(nin, v);
                tOut = CflTangent(nout, v);
            }
        }
    }
    // Read again from v, which may have moved, so a blend at the new vertex is passed over as
    // well.
    const AaqvEdge* outNow = CflAsEdge(v->next);
    if (outNow && outNow->isCornerBlend) {
        const AaqvEdge* after = CflEdgeAfter(outNow);
        const AaqvVertex* beyond = CflEndOf(outNow);
        if (!after || !beyond)
            return 0.0;
        tOut = CflTangent(after, beyond);
    }
    return CflCornerAngle(tIn, tOut);
}
