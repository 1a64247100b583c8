/*
 * Settles which side of a turned part a groove lies on, tests its shape, angles and width against
 * the options, and picks the wall its dimensions refer to. The side code kept with SetSubType is
 * the shared state: SetGrooveSideCode or GenericGrooveEndSide writes it, and the reference index,
 * width and wall angle tests branch on it, so it has to be set before them. The Check functions
 * return 1 for a groove that passes, whereas IsGenericGrooveShapeRejected returns 1 for one to be
 * refused. Edges and vertices are read in profile order, an edge's prev being its start vertex and
 * its next the end vertex.
 */
#include "millturn/grooves/recognizer/GrooveTests.h"

#include <cmath>
#include <cstring>

#include "geometry/QVTolerance.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/AaqvProfilePlane.h"
#include "millturn/grooves/recognizer/AaqvGrooveRecogniser.h"
#include "modelutil/TopologyAccessors.h"

namespace aaqv {

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kHalfPi = 1.5707963267949;
constexpr double kThirdPi = 1.0471975511966;

// Whole names are compared, so a name that differs in one character gives -1, as "Generic Groove"
// does. The codes are 0 for OD, 1 for LF, 2 for RF and 5 for ID; they differ from the numbers
// FamilyOf returns, where RF is 3 and LF is 4.
int SideCodeOfName(const char* name) {
    static const char* const od[] = {"OD Square Groove", "OD Type1 Inclined Square Groove",
                                     "OD Type2 Inclined Square Groove", "OD Obround Groove",
                                     "OD Virtual Inclined Groove - Type 1", "OD Virtual Inclined Groove - Type 2",
                                     "OD Virtual Inclined Groove - Type 3", "OD Contour Groove", "OD V Groove",
                                     "OD Radius Groove", "OD Tangent Radius Groove"};
    static const char* const lf[] = {"LF Square Groove", "LF Obround Groove", "LF Inclined Face Groove - Type 1",
                                     "LF Inclined Face Groove - Type 2", "LF Inclined Face Groove - Type 3",
                                     "LF Contour Groove", "LF Radius Groove"};
    static const char* const rf[] = {"RF Square Groove", "RF Obround Groove", "RF Inclined Face Groove - Type 1",
                                     "RF Inclined Face Groove - Type 2", "RF Inclined Face Groove - Type 3",
                                     "RF Contour Groove", "RF Radius Groove"};
    static const char* const id[] = {"ID Square Groove", "ID Obround Groove", "ID Inclined Groove - Type 1",
                                     "ID Inclined Groove - Type 2", "ID Inclined Groove - Type 3",
                                     "ID Inclined Groove - Type 4", "ID Inclined Groove - Type 5",
                                     "ID Contour Groove", "ID V Groove", "ID Radius Groove",
                                     "ID Tangent Radius Groove"};
    for (const char* n : od)
        if (std::strcmp(name, n) == 0) return 0;
    for (const char* n : lf)
        if (std::strcmp(name, n) == 0) return 1;
    for (const char* n : rf)
        if (std::strcmp(name, n) == 0) return 2;
    for (const char* n : id)
        if (std::strcmp(name, n) == 0) return 5;
    return -1;
}

QVPosition CoEdgeStart(const AaqvEdge* e) { return e->GetCoEdge().GetStartPos().GetValue(); }
QVPosition CoEdgeEnd(const AaqvEdge* e) { return e->GetCoEdge().GetEndPos().GetValue(); }

// Gives radians from 0 to pi, and 0 when either vector has no length, so a degenerate tangent
// reads as no turn at all.
double Angle(const QVVector& a, const QVVector& b) {
    const double la = a.len(), lb = b.len();
    if (la <= 0.0 || lb <= 0.0) return 0.0;
    double c = (a % b) / (la * lb);
    // Rounding can carry the quotient just past 1 for parallel vectors, and acos would then return
    // NaN, which makes later comparisons false.
    c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
    return std::acos(c);
}

QVVector MidTangent(const AaqvEdge* e) { return e->GetCoEdge().GetMidTangent(); }

// Accepts null, so callers can pass the result of GetEdge unchecked.
bool IsLine(const AaqvEdge* e) { return e && e->GetKind() == 3; }

}  // namespace

// Returns 1 when the groove ends up with a side, 0 when it does not. A name that is neither in the
// tables nor "Generic Groove" leaves the stored code as it was.
int SetGrooveSideCode(AaqvFeature* groove) {
    if (!groove || !groove->GetName()) return 0;
    const int code = SideCodeOfName(groove->GetName());
    if (code >= 0) {
        groove->SetSubType(code);
        return 1;
    }
    if (std::strcmp(groove->GetName(), "Generic Groove") != 0) return 0;
    // Codes 1 and 2 may come from GenericGrooveEndSide, which looks at the neighbouring edges;
    // they are kept here, since the steps below would replace them with a partner's code or with
    // 6.
    if (groove->GetSubType() == 1 || groove->GetSubType() == 2) return 1;
    // The opening direction of a generic groove on the turned sides: away from the axis on the
    // outer profile, toward it on the inner side, by the side of the axis its mouth lies on.
    for (AaqvFeature* p = groove->GetPartner(); p; p = p->GetPartner())
        if (p->GetSubType() != 6) {
            // The side is copied from the first groove along the partner chain whose code is not
            // 6. Code 6 stands for undecided and is what the groove gets when the chain yields
            // nothing.
            groove->SetSubType(p->GetSubType());
            return 1;
        }
    groove->SetSubType(6);
    return 0;
}

// Decides between the end face codes 2 and 1 from the direction letters of the edges just outside
// the groove and of its two walls. The candidate only tells whether a radial edge starts or ends
// the shape. On a 0 result the groove's code is untouched.
int GenericGrooveEndSide(AaqvFeature* groove, const AaqvFeature* candidate) {
    if (!groove || !candidate || candidate->GetEdgeCount() <= 2) return 0;
    const AaqvEdge* kFirst = candidate->GetEdge(0);
    const AaqvEdge* kLast = candidate->GetEdge(candidate->GetEdgeCount() - 1);
    if (!kFirst || !kLast) return 0;
    const auto radialLetter = [](char c) { return c == 'C' || c == 'G'; };
    const bool radial = radialLetter(kFirst->directionCode) || radialLetter(kLast->directionCode);
    const AaqvEntity* v0 = groove->GetVertex(0);
    const AaqvEntity* vn = groove->GetVertex(groove->GetVertexCount() - 1);
    // The groove's first vertex is preceded by the edge outside it, and its last vertex is
    // followed by the other one. IsKind(1) guards the static_cast; a groove without an edge on
    // both sides is left undecided.
    const AaqvEdge* B = v0 && v0->prev && v0->prev->IsKind(1) ? static_cast<const AaqvEdge*>(v0->prev) : nullptr;
    const AaqvEdge* A = vn && vn->next && vn->next->IsKind(1) ? static_cast<const AaqvEdge*>(vn->next) : nullptr;
    const AaqvEdge* W1 = groove->GetEdge(groove->GetFirstWallIndex());
    const AaqvEdge* W2 = groove->GetEdge(groove->GetLastWallIndex());
    if (!B || !A || !W1 || !W2) return 0;
    const char b = B->directionCode, a = A->directionCode, w1 = W1->directionCode, w2 = W2->directionCode;
    int right = 0, left = 0;
    if (radial) {
        const QVPosition pb = CoEdgeEnd(B), pa = CoEdgeStart(A);
        // Two radial neighbours count as one end face only when they meet the groove at the same
        // x.
        const bool sameFoot = std::fabs(pb.x() - pa.x()) < kFineTolerance;
        if (b == 'C' && a == 'C' && sameFoot) right = 1;
        if (b == 'G' && a == 'G' && sameFoot) left = 1;
        // These returns come after the same-foot tests on purpose of precedence: they override a
        // side found there. With b and a both 'C' at one x, walls w1 'G' and w2 'C' keep right and
        // give code 2, but w1 'C' and w2 'C' match both neighbours and give 0.
        if ((b == w2 && a == w1) || (b == 'G' && w2 == 'G')) return 0;
        if (a == 'G' && w1 == 'G') return 0;
        if (b == 'A' && a == 'E') right = 1;
        if (b == 'E' && a == 'A') left = 1;
        // With one axial and one radial neighbour the x order decides as well: b 'A' ending at x =
        // 12 and a 'C' starting at x = 10 give right, while the reverse order gives nothing.
        if (b == 'A' && a == 'C' && pb.x() > pa.x() + QV_RESABS) right = 1;
        if (b == 'G' && a == 'A' && pb.x() < pa.x() - QV_RESABS) left = 1;
    }
    if (right) {
        groove->SetSubType(2);
        return 1;
    }
    if (left) {
        groove->SetSubType(1);
        return 1;
    }
    return 0;
}

// Returns 1 to refuse the shape. Missing edges give 0, so a groove that cannot be measured is not
// refused here. With f equal to 0 the stricter tests run too; otherwise only the edge count, the
// corner angles and the wall directions count.
int IsGenericGrooveShapeRejected(const AaqvFeature* groove, int f) {
    if (!groove) return 0;
    const double t = QV_RESABS;
    const int n = groove->GetEdgeCount();
    if (n > 7) return 1;
    const AaqvEdge* W1 = groove->GetEdge(groove->GetFirstWallIndex());
    const AaqvEdge* W2 = groove->GetEdge(groove->GetLastWallIndex());
    if (n <= 2) {
        if (f == 0) return 1;
        if (!W1 || !W2) return 0;
        // The opening angle is pi less the turn between the walls. Walls turning by 130 degrees
        // leave 50 and are kept; walls turning by 90 leave 90, which is over the limit of 60, and
        // are refused.
        const double d = kPi - Angle(MidTangent(W1), MidTangent(W2));
        return d >= kThirdPi - t ? 1 : 0;
    }
    const AaqvEdge* B = groove->GetEdge(groove->GetBottomIndex());
    if (!B || !W1) return 0;
    const QVPosition w1End = PositionOf(W1->next), bStart = PositionOf(B->prev);
    // The corner between wall and bottom, measured as pi less the turn of the profile: a square
    // corner gives 90 degrees, an undercut one less. One undercut corner is tolerated, two are
    // refused below.
    const double c1 = kPi - Angle(W1->GetProfileTangentAt(w1End), B->GetProfileTangentAt(bStart));
    const bool acute1 = c1 < kHalfPi - t;
    if (!W2) return 0;
    const QVPosition bEnd = PositionOf(B->next), w2Start = PositionOf(W2->prev);
    const double c2 = kPi - Angle(B->GetProfileTangentAt(bEnd), W2->GetProfileTangentAt(w2Start));
    const bool acute2 = c2 < kHalfPi - t;
    if (acute1 && acute2) return 1;
    if (f == 0) {
        // The corners must be equal or add up to 180 degrees. 100 and 100 pass as a symmetric
        // shape, 80 and 100 pass as parallel slanted walls, 90 and 100 are refused.
        if (std::fabs(c1 - c2) > t && std::fabs(c1 + c2 - kPi) > t) return 1;
        const AaqvEntity* v0 = groove->GetVertex(0);
        const AaqvEntity* vn = groove->GetVertex(groove->GetVertexCount() - 1);
        const AaqvEdge* in = v0 && v0->prev && v0->prev->IsKind(1) ? static_cast<const AaqvEdge*>(v0->prev) : nullptr;
        const AaqvEdge* out = vn && vn->next && vn->next->IsKind(1) ? static_cast<const AaqvEdge*>(vn->next) : nullptr;
        if (!in || !out) return 0;
        const QVVector na = in->GetFaceNormalAt(PositionOf(v0)), nb = out->GetFaceNormalAt(PositionOf(vn));
        const QVVector cross = na * nb;
        // Refuses a groove whose neighbouring faces turn by more than 45 degrees with the cross
        // product on the +z side. The length is tested first because parallel normals give a zero
        // vector, which has no direction to normalise.
        if (cross.len() > 0.0 && normalise(cross).z() > t && Angle(na, nb) * 180.0 / kPi > 45.0 + t) return 1;
        int plain = 0;
        for (int i = 0; i < n; ++i)
            if (groove->GetEdge(i) && !groove->GetEdge(i)->isCornerBlend) ++plain;
        // Corner blends do not count: five edges of which two are blends leave three plain ones
        // and pass.
        if (plain > 3) return 1;
    }
    const QVPosition m1 = W1->GetCoEdge().GetMidPos(), m2 = W2->GetCoEdge().GetMidPos();
    // The first wall runs into the groove and the last one out of it, so the first tangent is
    // reversed to make both point outward. Parallel walls then compare at 0 degrees, and more than
    // 90 apart is refused.
    const QVVector M1 = QVVector(0.0, 0.0, 0.0) - QVVector(W1->GetProfileTangentAt(m1));
    const QVVector M2 = W2->GetProfileTangentAt(m2);
    const bool lines = IsLine(W1) || IsLine(W2);
    if (lines && Angle(M2, M1) > kHalfPi + t) return 1;
    if (f != 0) return 0;
    if (lines) {
        const QVVector x(1.0, 0.0, 0.0);
        // Tells whether a wall is straight and runs along x in either sense; a curved wall answers
        // false. The groove is refused when just one of its two walls is of this kind.
        const auto axial = [&](const AaqvEdge* w, const QVVector& m) {
            const double a = Angle(m, x);
            return IsLine(w) && (std::fabs(a) < t || std::fabs(a - kPi) < t);
        };
        if (axial(W1, M1) != axial(W2, M2)) return 1;
    }
    return 0;
}

// Returns 1 only if no edge other than the bottom fails. A wall face found in the map fails when
// its mapped face is in regionFaces; one that is not in the map passes only if the first of its
// sameSurfaceFaces is.
int CheckWallFacesMapped(const AaqvFeature* groove, const AQVOrderedMap<int, int>& faceMap,
                         const AQVList<int>& regionFaces) {
    if (!groove) return 0;
    for (int i = 0; i < groove->GetEdgeCount(); ++i) {
        if (i == groove->GetBottomIndex()) continue;
        const AaqvEdge* edge = groove->GetEdge(i);
        if (!edge) continue;
        // The map is looked up by the tag of the linked part face where there is one, and by the
        // adjacent face's own tag otherwise.
        const QVFace linked = edge->GetLinkedPartFace();
        const int face = linked.IsNull() ? edge->GetAdjacentFace().GetTag() : linked.GetTag();
        int mapped = 0;
        if (faceMap.Lookup(face, mapped)) {
            if (regionFaces.Find(mapped)) return 0;
            continue;
        }
        if (edge->sameSurfaceFaces.num_entry() == 0 || !faceMap.Contains(edge->sameSurfaceFaces[0])) return 0;
    }
    return 1;
}

void RecordBoundaryElements(AaqvFeature* groove) {
    if (!groove || groove->GetEdgeCount() == 0) return;
    const AaqvEdge* after = EdgeAfter(groove->GetEdge(groove->GetEdgeCount() - 1));
    const AaqvEdge* before = EdgeBefore(groove->GetEdge(0));
    // An extra edge flag moves that border back by one edge, onto the groove's own end edge.
    // WidthSideIndex sets these flags, so the reference index must be worked out first for them to
    // count here.
    if (groove->GetLeadingExtraEdge()) before = EdgeAfter(before);
    if (groove->GetTrailingExtraEdge()) after = EdgeBefore(after);
    if (!after || !before) return;
    AQVList<TqvEdgeElement*> a, b;
    after->GetElements(a);
    before->GetElements(b);
    if (a.GetCount() == 0) return;
    // The elements kept are those nearest the groove: the first one of the edge after it and the
    // last one of the edge before it. If the edge after has none, neither is stored; if the edge
    // before has none, the first element becomes null.
    groove->SetLastElement(a[0]);
    groove->SetFirstElement(b.GetCount() > 0 ? b[b.GetCount() - 1] : nullptr);
}

namespace {

// Distance from the x axis, which is the turning axis once SetProfileFrame has moved the body.
double RadiusOf(const QVPosition& p) { return std::sqrt(p.y() * p.y() + p.z() * p.z()); }

bool IsBlend(const AaqvEdge* e) { return e && e->isCornerBlend; }

// The nearer-end rule of the reference index: a when the first measure is larger, b when the
// second is; on a tie b when a is not 1 and b is the edge before last, else a.
int PickByMeasure(double da, double db, int a, int b, int n) {
    if (da > db + QV_RESABS) return a;
    if (da < db - QV_RESABS) return b;
    // The caller passes a = 1 when a blend leads the groove and b = n - 2 when one trails it. On a
    // tie with n = 6, the pair 0 and 4 gives 4, the pair 1 and 4 gives 1, and the pair 0 and 5
    // gives 0.
    return a != 1 && b == n - 2 ? b : a;
}

// Picks the wall whose mouth end lies farther from one x limit of the section face's box: the low
// limit for code 2, the high one for code 1. For code 2 with the low limit at 0, ends at x = 30
// and x = 20 choose the first wall. Returns -1 when a wall is missing.
int EndFaceReferenceIndex(const AaqvFeature* g, int b, int c) {
    const AaqvEdge* P = g->GetEdge(b);
    const AaqvEdge* Q = g->GetEdge(c);
    if (!P || !Q) return -1;
    const QVBox box = P->GetCoEdge().GetFace().GetBox();
    const double fl = box.low().x(), fh = box.high().x();
    const double ps = P->GetCoEdge().GetStartPos().GetValue().x(), qe = Q->GetCoEdge().GetEndPos().GetValue().x();
    double d1 = 0.0, d2 = 0.0;
    if (g->GetSubType() == 2) {
        d1 = std::fabs(ps - fl);
        d2 = std::fabs(qe - fl);
    } else if (g->GetSubType() == 1) {
        d1 = std::fabs(ps - fh);
        d2 = std::fabs(qe - fh);
    }
    return PickByMeasure(d1, d2, b, c, g->GetEdgeCount());
}

// Compares the radii at the two mouth vertices. A nonzero f picks the wall at the larger radius, 0
// the one at the smaller: with radii 50 and 48, f = 1 gives a and f = 0 gives b. A tie follows the
// same rule as PickByMeasure.
int WidthSideIndex(AaqvFeature* g, int a, int b, int f, int record) {
    const AaqvEdge* P = g->GetEdge(a);
    const AaqvEdge* Q = g->GetEdge(b);
    if (!P || !Q) return -1;
    const int n = g->GetEdgeCount(), m = g->GetVertexCount();
    const AaqvVertex* S = g->GetVertex(IsBlend(EdgeBefore(P)) ? 1 : 0);
    // If b is the last edge its end is the last vertex, and this is tested first so that a blend
    // beyond the groove is not taken for its own trailing blend.
    const AaqvVertex* T = g->GetVertex(b == n - 1 ? m - 1 : (IsBlend(EdgeAfter(Q)) ? m - 2 : m - 1));
    if (!S || !T) return -1;
    const double h = RadiusOf(S->GetPosition()), k = RadiusOf(T->GetPosition());
    int r;
    if (h > k + QV_RESABS)
        r = f ? a : b;
    else if (h < k - QV_RESABS)
        r = f ? b : a;
    else
        r = a != 1 && b == n - 2 ? b : a;
    // Only the V groove call passes record as 1; RecordBoundaryElements later reads the flags set
    // here.
    if (record == 1) {
        if (r == b && IsBlend(EdgeAfter(Q)) && b == n - 2) g->SetTrailingExtraEdge(1);
        if (r == a && IsBlend(EdgeBefore(P))) g->SetLeadingExtraEdge(1);
    }
    return r;
}

// Names outside these lists, such as the contour, obround, radius and V grooves, give 0, and the
// flat bottom test in SetGrooveReferenceIndex is then skipped.
int FamilyOf(const char* name) {
    static const char* const f1[] = {"OD Square Groove", "OD Type1 Inclined Square Groove",
                                     "OD Type2 Inclined Square Groove", "OD Virtual Inclined Groove - Type 1",
                                     "OD Virtual Inclined Groove - Type 2", "OD Virtual Inclined Groove - Type 3"};
    static const char* const f2[] = {"ID Square Groove", "ID Inclined Groove - Type 1", "ID Inclined Groove - Type 2",
                                     "ID Inclined Groove - Type 3", "ID Inclined Groove - Type 4",
                                     "ID Inclined Groove - Type 5"};
    static const char* const f3[] = {"RF Square Groove", "RF Inclined Face Groove - Type 1",
                                     "RF Inclined Face Groove - Type 2", "RF Inclined Face Groove - Type 3"};
    static const char* const f4[] = {"LF Square Groove", "LF Inclined Face Groove - Type 1",
                                     "LF Inclined Face Groove - Type 2", "LF Inclined Face Groove - Type 3"};
    for (const char* n : f1)
        if (std::strcmp(name, n) == 0) return 1;
    for (const char* n : f2)
        if (std::strcmp(name, n) == 0) return 2;
    for (const char* n : f3)
        if (std::strcmp(name, n) == 0) return 3;
    for (const char* n : f4)
        if (std::strcmp(name, n) == 0) return 4;
    return 0;
}

QVFace ModelFace(const AaqvEdge* e) {
    const QVFace linked = e->GetLinkedPartFace();
    return linked.IsNull() ? e->GetAdjacentFace() : linked;
}

}  // namespace

// The answer is also stored on the groove, if one is given. A null face or an approximated surface
// gives 0. Two surfaces of kind 1 must have the same direction including its sign, while for other
// pairs the normals at an interior point may be parallel or opposite.
int TestFacePairAlignment(const QVFace& a, const QVFace& b, AaqvFeature* groove) {
    int answer = 0;
    int ka = 7, kb = 7, aa = 0, ab = 0;
    if (!a.IsNull() && !b.IsNull()) {
        GetFaceSurfaceKindAndApprox(a, ka, aa);
        GetFaceSurfaceKindAndApprox(b, kb, ab);
    }
    if (!a.IsNull() && !b.IsNull() && !aa && !ab) {
        if (ka == 1 && kb == 1) {
            QVPosition pa, pb;
            QVUnitVector xa, xb;
            double f = 0.0, s = 0.0;
            GetFaceSurfaceData(a, ka, aa, pa, xa, f, s);
            GetFaceSurfaceData(b, kb, ab, pb, xb, f, s);
            answer = std::fabs(xa.x() - xb.x()) < QV_RESABS && std::fabs(xa.y() - xb.y()) < QV_RESABS &&
                             std::fabs(xa.z() - xb.z()) < QV_RESABS
                         ? 1
                         : 0;
        } else {
            const QVUnitVector na = a.GetNormalAtPos(GetFaceInteriorPoint(a));
            const QVUnitVector nb = b.GetNormalAtPos(GetFaceInteriorPoint(b));
            answer = std::fabs(std::fabs(na % nb) - 1.0) < QV_RESABS ? 1 : 0;
        }
    }
    if (groove) groove->SetFaceAlignment(answer);
    return answer;
}

// Stores the index of the wall taken as reference, or -1 when an edge needed for the choice is
// missing. vGrooveSide is an output: 1 for outer, 0 for inner and -1 for neither, and it keeps the
// caller's value on the early returns.
void SetGrooveReferenceIndex(AaqvFeature* g, int& vGrooveSide) {
    if (!g || !g->GetName() || g->GetEdgeCount() == 0) return;
    const char* name = g->GetName();
    const int n = g->GetEdgeCount();
    if (std::strstr(name, "Tangent Radius")) {
        // A two-edge tangent radius groove refers to its straight edge: index 0 if that edge is a
        // line, otherwise 1.
        if (n == 2) g->SetReferenceIndex(!g->GetEdge(0) || !IsLine(g->GetEdge(0)) ? 1 : 0);
        return;
    }
    if (!g->HasSeparateWalls()) return;
    // Blends at the ends are stepped over to reach the real walls: five edges with a blend at both
    // ends give first = 1 and last = 3.
    const int first = IsBlend(g->GetEdge(0)) ? 1 : 0;
    const int last = IsBlend(g->GetEdge(n - 1)) ? n - 2 : n - 1;
    if (!g->GetEdge(0) || !g->GetEdge(n - 1) || !g->GetEdge(first + 1)) return;
    int r = -1;
    vGrooveSide = std::strcmp(name, "OD V Groove") == 0 ? 1 : (std::strcmp(name, "ID V Groove") == 0 ? 0 : -1);
    if (std::strcmp(name, "Generic Groove") == 0 && (g->GetSubType() == 1 || g->GetSubType() == 2)) {
        r = EndFaceReferenceIndex(g, first, last);
    } else if (vGrooveSide != -1) {
        r = WidthSideIndex(g, first, last, vGrooveSide, 1);
    } else {
        // The edge following the first wall, past a blend if there is one. For wall, blend,
        // bottom, blend, wall this is 0 + 1 + 1 = 2, the bottom.
        const int second = first + 1 + (IsBlend(g->GetEdge(first + 1)) ? 1 : 0);
        const AaqvEdge* W = g->GetEdge(second);
        const int family = FamilyOf(name);
        bool flat = false;
        if (W && IsLine(W)) {
            const QVPosition S = W->GetCoEdge().GetStartPos().GetValue(), E = W->GetCoEdge().GetEndPos().GetValue();
            const QVPosition M = W->GetCoEdge().GetMidPos();
            if (family == 1 || family == 2)
                flat = std::fabs(RadiusOf(S) - RadiusOf(M)) < kFineTolerance &&
                       std::fabs(RadiusOf(M) - RadiusOf(E)) < kFineTolerance;
            else if (family == 3 || family == 4)
                flat = std::fabs(S.x() - M.x()) < kFineTolerance && std::fabs(M.x() - E.x()) < kFineTolerance;
        }
        if (flat && (family == 1 || family == 2)) {
            vGrooveSide = family == 1 ? 1 : 0;
            r = WidthSideIndex(g, first, last, vGrooveSide, 0);
        } else {
            const AaqvEdge* P = g->GetEdge(first);
            const AaqvEdge* Q = g->GetEdge(last);
            if (P && Q) {
                const QVPosition ps = P->GetCoEdge().GetStartPos().GetValue(), pe = P->GetCoEdge().GetEndPos().GetValue();
                const QVPosition qs = Q->GetCoEdge().GetStartPos().GetValue(), qe = Q->GetCoEdge().GetEndPos().GetValue();
                double dP, dQ;
                if (!flat) {
                    const bool endContour =
                        std::strcmp(name, "RF Contour Groove") == 0 || std::strcmp(name, "LF Contour Groove") == 0;
                    // The alignment test must stay the left operand: it stores its answer on the
                    // groove, and with the contour test in front that would not happen for face
                    // contour grooves.
                    if (!TestFacePairAlignment(ModelFace(P), ModelFace(Q), g) && !endContour) {
                        dP = RadiusOf(ps);
                        dQ = RadiusOf(qe);
                    } else {
                        dP = P->GetLength();
                        dQ = Q->GetLength();
                    }
                } else {
                    // Only RF and LF grooves with a flat bottom get here, so the walls are
                    // compared by their depth along x: 5 against 2 selects the first wall.
                    dP = std::fabs(ps.x() - pe.x());
                    dQ = std::fabs(qs.x() - qe.x());
                }
                r = PickByMeasure(dP, dQ, first, last, n);
            }
        }
    }
    g->SetReferenceIndex(r);
}

}  // namespace aaqv

namespace {

// The vertex angle of the acceptance tests: 180 degrees less the angle between the incoming and
// the outgoing direction, whichever way the profile turns (180 where it runs straight).
double CornerAngle(const AaqvVertex* v) { return 180.0 - std::fabs(180.0 - v->GetAngle()); }

}  // namespace

// A dovetail passes untested, as CheckDoveTailSymmetry measures its mouth instead. The side code
// is refreshed first because the switch depends on it.
int AaqvGrooveRecogniser::CheckGrooveWidthLimit(AaqvFeature* groove) const {
    if (!groove || groove->IsDoveTailGroove()) return 1;
    aaqv::SetGrooveSideCode(groove);
    const double w = groove->GetBottomWidth();
    // A limit that is switched off passes and leaves decided at 0, which lets the general limit
    // below have its say.
    const auto within = [w](int on, double limit, int& decided) {
        decided = on == 1;
        return !decided || w <= limit + 1e-8;
    };
    int decided = 0;
    bool ok = true;
    switch (groove->GetSubType()) {
        case 0: ok = within(m_options.odWidthLimitOn, m_options.odWidthLimit, decided); break;
        case 1:
        case 2: ok = within(m_options.faceWidthLimitOn, m_options.faceWidthLimit, decided); break;
        case 3:
        case 4:
        case 5: ok = within(m_options.idWidthLimitOn, m_options.idWidthLimit, decided); break;
        default: break;
    }
    // A side's own limit replaces the general one rather than adding to it: with a side limit of 6
    // and a general limit of 4, a width of 5 passes.
    if (!decided) ok = within(m_options.widthLimitOn, m_options.widthLimit, decided);
    return ok ? 1 : 0;
}

int AaqvGrooveRecogniser::CheckVGrooveAngle(AaqvFeature* groove) const {
    if (!groove || !groove->IsVGroove()) return 1;
    const AaqvVertex* root = groove->GetVertex(1);
    if (!root) return 0;
    // The fold makes the result independent of the turning sense: vertex angles of 90 and 270
    // degrees both give 90.
    const double angle = CornerAngle(root);
    if (angle > m_options.maxVGrooveAngle + 1e-8) return 0;
    groove->SetVAngle(angle);
    const AaqvEdge* leftWall = groove->GetEdge(groove->GetFirstWallIndex());
    const AaqvEdge* rightWall = groove->GetEdge(groove->GetLastWallIndex());
    const AaqvEdge* x = aaqv::EdgeAfter(leftWall);
    if (!x) return 0;
    if (x == rightWall) return 1;
    // The walls must meet directly or through a single corner blend of kind 4; anything else
    // between them refuses the groove.
    if (x->isCornerBlend && aaqv::EdgeAfter(x) == rightWall) return x->GetKind() == 4 ? 1 : 0;
    return 0;
}

namespace {

double Degrees(double radians) { return radians * 180.0 / 3.14159265358979; }

double ClampedAcos(double c) { return std::acos(c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c)); }

// Used on cross products to tell which way a wall leans. Parallel vectors give a zero product,
// which answers false before it can be normalised.
bool SameAsMinusZ(const QVVector& v) {
    if (v.len() <= 0.0) return false;
    const QVVector u = normalise(v);
    return std::fabs(u.x()) < QV_RESABS && std::fabs(u.y()) < QV_RESABS && std::fabs(u.z() + 1.0) < QV_RESABS;
}

bool NameContains(const AaqvFeature* g, const char* what) { return g->GetName() && std::strstr(g->GetName(), what); }

}  // namespace

// Returns 1 untested when the option is off, for V and radius grooves, for the four inclined types
// named below and for side codes other than 0, 1, 2 and 5.
int AaqvGrooveRecogniser::CheckInclinedWallAngles(AaqvFeature* groove) const {
    if (!groove) return 0;
    if (m_options.minWallAngleOn == 0 || groove->IsVGroove() || groove->IsRadiusGroove()) return 1;
    for (const char* n : {"OD Type1 Inclined Square Groove", "OD Type2 Inclined Square Groove",
                          "ID Inclined Groove - Type 1", "ID Inclined Groove - Type 2"})
        if (NameContains(groove, n)) return 1;
    QVVector d;
    // d points from the mouth into the material. The section lies at y >= 0, so an outer groove
    // goes toward -y and an inner one toward +y.
    switch (groove->GetSubType()) {
        case 1: d = QVVector(1, 0, 0); break;
        case 2: d = QVVector(-1, 0, 0); break;
        case 0: d = QVVector(0, -1, 0); break;
        case 5: d = QVVector(0, 1, 0); break;
        default: return 1;
    }
    const AaqvEdge* left = groove->GetEdge(groove->GetFirstWallIndex());
    const AaqvEdge* right = groove->GetEdge(groove->GetLastWallIndex());
    if (!left || !right) return 0;
    const QVVector t1 = left->GetProfileTangentAt(aaqv::PositionOf(left->prev));
    // The last wall's tangent is reversed so that both vectors run from the mouth inward and can
    // be measured against d alike.
    const QVVector t2 = QVVector(0, 0, 0) - QVVector(right->GetProfileTangentAt(aaqv::PositionOf(right->next)));
    // The operands are swapped for the second wall because it mirrors the first. On the outer
    // side, t1 = (0.34, -0.94, 0) gives a product along -z and is exempt from the limit, while
    // (-0.34, -0.94, 0) is not.
    const bool f1 = SameAsMinusZ(t1 * d), f2 = SameAsMinusZ(d * t2);
    // The angle is 90 for a wall parallel to d and falls as the wall leans: a lean of 20 degrees
    // gives 70, which a minimum of 75 refuses unless the wall is exempt.
    const double a1 = 90.0 - Degrees(ClampedAcos(d % t1)), a2 = 90.0 - Degrees(ClampedAcos(d % t2));
    const double limit = m_options.minWallAngle + 1e-8;
    return (a1 < limit && !f1) || (a2 < limit && !f2) ? 0 : 1;
}

int AaqvGrooveRecogniser::CheckRadiusGrooveConvexity(AaqvFeature* groove) const {
    if (!groove) return 0;
    if (!groove->IsRadiusGroove()) return 1;
    if (!groove->IsTangentRadiusGroove() && ShoulderTest(groove)) return 0;
    for (int i = 0; i < groove->GetEdgeCount(); ++i) {
        const AaqvEdge* e = groove->GetEdge(i);
        if (!e || e->GetCurveType() != 1 || e->isCornerBlend) continue;
        const QVVector t1 = e->GetProfileTangentAt(aaqv::PositionOf(e->prev));
        const QVVector t2 = e->GetProfileTangentAt(aaqv::PositionOf(e->next));
        const QVVector c = t1 * t2;
        // The first curved edge that is not a corner blend decides alone. It is refused when its
        // tangents turn toward +z from start to end; an exact half circle has opposite tangents, a
        // zero product, and passes.
        return c.len() > 0.0 && normalise(c).z() > QV_RESABS ? 0 : 1;
    }
    return 0;
}

int AaqvGrooveRecogniser::CheckDoveTailSymmetry(AaqvFeature* groove) const {
    if (!groove) return 0;
    if (!groove->IsDoveTailGroove()) return 1;
    if (ShoulderTest(groove)) return 0;
    const int n = groove->GetEdgeCount();
    // Edges are compared in pairs from both ends inward: of five edges, 0 with 4 and 1 with 3. The
    // middle one has no partner and is not measured.
    for (int i = 0; i < (n - 1) / 2; ++i) {
        const AaqvEdge* a = groove->GetEdge(i);
        const AaqvEdge* b = groove->GetEdge(n - 1 - i);
        if (!a || !b || std::fabs(a->GetLength() - b->GetLength()) >= QV_RESABS) return 0;
    }
    const int m = groove->GetVertexCount();
    const bool chamferedTop = groove->FirstEdgeHasConvexEnds() != 0;
    // When the first edge has convex ends the mouth is taken one vertex further in on both sides,
    // leaving the outer edges out of the width.
    const AaqvVertex* first = groove->GetVertex(chamferedTop ? 1 : 0);
    const AaqvVertex* second = groove->GetVertex(chamferedTop ? m - 2 : m - 1);
    if (!first || !second) return 0;
    const double mouth = first->GetPosition().x() - second->GetPosition().x();
    return mouth > m_options.widthLimit + QV_RESABS ? 0 : 1;
}

int AaqvGrooveRecogniser::CheckVirtualInclinedWalls(AaqvFeature* groove) const {
    if (!groove) return 0;
    if (!groove->IsVirtualInclinedGroove()) return 1;
    const AaqvEdge* bottom = groove->GetEdge(groove->GetBottomIndex());
    if (!bottom) return 0;
    if (m_options.dovetailGrooves == 0) return 1;
    const auto* s = dynamic_cast<const AaqvVertex*>(bottom->prev);
    const auto* e = dynamic_cast<const AaqvVertex*>(bottom->next);
    if (!s || !e) return 0;
    const double as = CornerAngle(s), ae = CornerAngle(e);
    // With the dovetail option on, a groove whose two bottom corners are both bent and equal is
    // refused as a virtual inclined one: 70 and 70 fail, 70 and 110 pass.
    return as < 180.0 - QV_RESABS && ae < 180.0 - QV_RESABS && std::fabs(as - ae) < 1e-8 ? 0 : 1;
}
