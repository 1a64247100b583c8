/*
 * Answers questions about co-edges with 1 or 0: convexity, smoothness, curve kind, direction,
 * shared end points and shared curves. The list tests stop at the first co-edge that settles the
 * answer, and the tag-list forms of the All tests copy their tags into an int list to reuse one
 * loop. Where the co-edges of one list are compared with each other, the later ones are measured
 * against the first entry, not pair by pair, so the order of the list can change the answer. An
 * empty list gives 1 in some tests and 0 in others.
 */
#include <cmath>

#include "MIL/para/MDL/MILEdgeConvexity.h"
#include "MIL/para/MDL/MDLCurve.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "geometry/QVTolerance.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// Both limits are in radians, the unit of the angle they are compared with.
constexpr double kTenDegrees = 0.17453292519943295;
constexpr double kFullTurn = 6.28318530717958;

int Code(int tag) { return QVCoEdge(tag).GetConvexity(); }

// Each side pairs its sharp code with its smooth one. The smooth-flat code is in neither pair, so
// a flat joint is neither convex nor concave.
int IsConvexCode(int code) { return code == EDGE_CONVEX || code == EDGE_SMOOTH_CONVEX ? 1 : 0; }
int IsConcaveCode(int code) { return code == EDGE_CONCAVE || code == EDGE_SMOOTH_CONCAVE ? 1 : 0; }

int IsSmoothCode(int code) {
    return code == EDGE_SMOOTH_CONVEX || code == EDGE_SMOOTH_CONCAVE || code == EDGE_SMOOTH_FLAT;
}

// The edge counts as smooth when the convexity at its first co-edge is a smooth code.
int IsSmoothEdge(int coedge) {
    // Going through the edge to its first co-edge gives the same answer whichever co-edge of the
    // edge the caller holds.
    const QVEdge edge(QVCoEdge(coedge).GetEdge().GetTag());
    return IsSmoothCode(QVCoEdge(edge.GetFirstCoEdge().GetTag()).GetConvexity());
}

// With null outputs this serves for its return value alone, which the callers below read as 0 for
// a line and 1 for a circle.
int KernelCurveType(int coedge) { return QVCoEdge(coedge).GetCurveCircleParams(nullptr, nullptr); }

AQVList<int> ToIntList(const QVTagList& tags) {
    AQVList<int> out;
    for (int i = 0; i < tags.num_entry(); ++i) out.Add(tags[i]);
    return out;
}

QVUnitVector StartToEnd(const QVCoEdge& c) { return normalise(GetCoEdgeEndPos(c) - GetCoEdgeStartPos(c)); }

// Two circles are one when their axes are parallel, their radii equal and their centres coincide.
int SameCircle(const QVPosition& ca, const QVVector& aa, double ra, const QVPosition& cb, const QVVector& ab,
               double rb) {
    // Only the full circles are compared, so two separate arcs of one circle match.
    return parallel(aa, ab) != 0 && std::fabs(ra - rb) < QV_RESABS && ca == cb ? 1 : 0;
}

}  // namespace

// A nearly flat joint can read just above 0 or just below a full turn, so both ends are tested:
// 0.1 passes directly, 6.2 passes because 6.283 - 6.2 = 0.083, and 3.14 fails both. The
// comparisons are strict, so ten degrees itself fails.
int IsAngleNearFlat(double angle) { return angle < kTenDegrees || kFullTurn - angle < kTenDegrees ? 1 : 0; }

int GeomUtil::AnyCoEdgeConvex(const QVTagList& coedges) const {
    for (int i = 0; i < coedges.num_entry(); ++i) {
        if (IsConvexCode(Code(coedges[i]))) return 1;
    }
    return 0;
}

int GeomUtil::AnyCoEdgeConcave(const QVTagList& coedges) const {
    for (int i = 0; i < coedges.num_entry(); ++i) {
        if (IsConcaveCode(Code(coedges[i]))) return 1;
    }
    return 0;
}

int GeomUtil::AllCoEdgesConvex(const AQVList<int>& coedges) const {
    if (coedges.GetCount() == 0) return 0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        // Only the sharp code passes, unlike in AnyCoEdgeConvex: a list of one smooth-convex
        // co-edge gives 1 there and 0 here.
        if (Code(coedges[i]) != EDGE_CONVEX) return 0;
    }
    return 1;
}

int GeomUtil::AllCoEdgesConvex(const QVTagList& coedges) const { return AllCoEdgesConvex(ToIntList(coedges)); }

int GeomUtil::AllCoEdgesSmoothConcave(const AQVList<int>& coedges) const {
    if (coedges.GetCount() == 0) return 0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        if (Code(coedges[i]) != EDGE_SMOOTH_CONCAVE) return 0;
    }
    return 1;
}

int GeomUtil::AllCoEdgesSmoothConcave(const QVTagList& coedges) const {
    return AllCoEdgesSmoothConcave(ToIntList(coedges));
}

int GeomUtil::IsCoEdgeConvex(const QVCoEdge& coedge) const {
    if (coedge.IsNull()) return 0;
    return IsConvexCode(coedge.GetConvexity());
}

int GeomUtil::IsCoEdgeConcave(const QVCoEdge& coedge) const {
    if (coedge.IsNull()) return 0;
    return IsConcaveCode(coedge.GetConvexity());
}

int GeomUtil::IsCoEdgeSmoothOrFlat(const QVCoEdge& coedge) const {
    if (coedge.IsNull()) return 0;
    double angle = 0.0;
    const int code = coedge.GetConvexity(&angle);
    // A smooth code settles the answer; the angle matters for the other codes, so a sharp convex
    // co-edge at 0.1 radians still gives 1. The angle starts at 0, so it counts as flat if the
    // query leaves it unwritten.
    if (IsSmoothCode(code)) return 1;
    return IsAngleNearFlat(angle);
}

// An empty list gives 1 here and in the int-list circular and linear tests, but 0 in the convex
// and smooth-concave ones.
int GeomUtil::AllCoEdgesSmooth(const AQVList<int>& coedges) const {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        if (!IsSmoothEdge(coedges[i])) return 0;
    }
    return 1;
}

int GeomUtil::AnyCoEdgeSmooth(const AQVList<int>& coedges) const {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        if (IsSmoothEdge(coedges[i])) return 1;
    }
    return 0;
}

int GeomUtil::AllCoEdgesCircular(const AQVList<int>& coedges) const {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        if (KernelCurveType(coedges[i]) != 1) return 0;
    }
    return 1;
}

int GeomUtil::AllCoEdgesLinear(const AQVList<int>& coedges) const {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        if (KernelCurveType(coedges[i]) != 0) return 0;
    }
    return 1;
}

int GeomUtil::AllCoEdgesLinear(const QVTagList& coedges) const {
    // Without this test an empty tag list would get 1 from the int-list form; the two overloads
    // differ for that input.
    if (coedges.num_entry() == 0) return 0;
    return AllCoEdgesLinear(ToIntList(coedges));
}

int GeomUtil::CoEdgeMidTangentsDiffer(const QVTagList& coedges) const {
    if (coedges.num_entry() == 0) return 0;
    const QVUnitVector reference = QVCoEdge(coedges[0]).GetMidTangent();
    for (int i = 1; i < coedges.num_entry(); ++i) {
        // The sense of the tangent counts: a co-edge running back along the first one's line
        // differs from it.
        if (QVCoEdge(coedges[i]).GetMidTangent() != reference) return 1;
    }
    return 0;
}

int GeomUtil::AreCoEdgesSameCircle(const QVCoEdge& a, const QVCoEdge& b) const {
    // The kinds are checked first, so circle parameters are read only when both co-edges are
    // circular; a failed read then gives 0.
    if (a.GetSimpleCurveKind(nullptr, nullptr) != 1 || b.GetSimpleCurveKind(nullptr, nullptr) != 1) return 0;
    QVPosition ca, cb;
    QVVector aa, ab;
    double ra = 0.0, rb = 0.0;
    if (!a.GetEdge().GetCircleParams(ca, aa, ra)) return 0;
    if (!b.GetEdge().GetCircleParams(cb, ab, rb)) return 0;
    return SameCircle(ca, aa, ra, cb, ab, rb);
}

int GeomUtil::AnyCoEdgeSameCircle(const QVTagList& coedges) const {
    const int n = coedges.num_entry();
    if (n == 0) return 0;
    const QVCoEdge first(coedges[0]);
    // A lone co-edge has no partner to match, so the answer is whether it is itself a circle. In
    // longer lists the first is the only reference: circles A, B, B give 0.
    if (n == 1) return first.GetSimpleCurveKind(nullptr, nullptr) == 1 ? 1 : 0;
    for (int i = 1; i < n; ++i) {
        if (AreCoEdgesSameCircle(first, QVCoEdge(coedges[i]))) return 1;
    }
    return 0;
}

int GeomUtil::AnyCoEdgeChordParallel(const QVCoEdge& reference, const QVTagList& coedges) const {
    // Chords stand in for the curves, so arcs take part through their end points. A reference that
    // is also in the list is compared with itself.
    const QVUnitVector chord = normalise(GetCoEdgeStartPos(reference) - GetCoEdgeEndPos(reference));
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge c(coedges[i]);
        if (parallel(chord, normalise(GetCoEdgeStartPos(c) - GetCoEdgeEndPos(c)))) return 1;
    }
    return 0;
}

int CoEdgesShareEndPoint(const QVCoEdge& a, const QVCoEdge& b) {
    const QVPosition sa = GetCoEdgeStartPos(a), ea = GetCoEdgeEndPos(a);
    const QVPosition sb = GetCoEdgeStartPos(b), eb = GetCoEdgeEndPos(b);
    return sa == sb || sa == eb || ea == sb || ea == eb ? 1 : 0;
}

int AreLinearCoEdgesParallel(const AQVList<int>& coedges) {
    const int n = coedges.GetCount();
    if (n == 0) return 0;
    const QVCoEdge first(coedges[0]);
    if (first.GetSimpleCurveKind(nullptr, nullptr) != 0) return 0;
    const QVUnitVector d0 = StartToEnd(first);
    for (int i = 1; i < n; ++i) {
        const QVCoEdge c(coedges[i]);
        if (c.GetSimpleCurveKind(nullptr, nullptr) != 0) return 0;
        // Both directions have unit length, so the dot product is the cosine of the angle between
        // them: 1 for the same way, -1 for the opposite way, 0 at a right angle. Both bands are
        // QV_RESABS wide on each side because rounding can push the value slightly past 1 or -1.
        const double p = d0 % StartToEnd(c);
        const bool same = 1.0 - QV_RESABS < p && p < 1.0 + QV_RESABS;
        const bool opposite = -1.0 - QV_RESABS < p && p < QV_RESABS - 1.0;
        if (!same && !opposite) return 0;
    }
    return 1;
}

namespace {

// Whether two curves are one line, one circle or one ellipse.
int CurvesCoincide(const QVCurve& qa, const QVCurve& qb) {
    // The kinds must agree before any parameters are read, and a failed kernel query counts as no
    // match.
    const MDLCurve a(qa.GetTag());
    const MDLCurve b(qb.GetTag());
    int ta = MIL_CURVE_OTHER, tb = MIL_CURVE_OTHER;
    if (a.IsNull() || b.IsNull()) return 0;
    if (a.GetType(ta).GetStatus() != MIL_OK || b.GetType(tb).GetStatus() != MIL_OK || ta != tb) return 0;
    if (ta == MIL_CURVE_LINE) {
        QVPosition pa, pb;
        QVVector da, db;
        if (a.GetLineParams(pa, da).GetStatus() != MIL_OK || b.GetLineParams(pb, db).GetStatus() != MIL_OK) return 0;
        if (!parallel(da, db)) return 0;
        // Parallel lines are one line when the step between their base points runs along them. For
        // direction (1,0,0) and a first point at the origin, a second point (5,0,0) matches and
        // (0,1,0) does not. Equal points are accepted first, since the step between them is zero
        // and has no direction.
        return pa == pb || parallel(pb - pa, da) ? 1 : 0;
    }
    if (ta == MIL_CURVE_CIRCLE) {
        QVPosition ca, cb;
        QVVector aa, ab;
        double ra = 0.0, rb = 0.0;
        if (a.GetCircleParams(ca, aa, ra).GetStatus() != MIL_OK || b.GetCircleParams(cb, ab, rb).GetStatus() != MIL_OK)
            return 0;
        return SameCircle(ca, aa, ra, cb, ab, rb);
    }
    if (ta == MIL_CURVE_ELLIPSE) {
        QVPosition ca, cb;
        QVVector a1, a2, b1, b2;
        double ra1 = 0.0, ra2 = 0.0, rb1 = 0.0, rb2 = 0.0;
        if (a.GetEllipseParams(ca, ra1, a1, ra2, a2).GetStatus() != MIL_OK ||
            b.GetEllipseParams(cb, rb1, b1, rb2, b2).GetStatus() != MIL_OK)
            return 0;
        // Axes and radii are compared pairwise in the order the kernel returns them, first with
        // first and second with second.
        return parallel(a1, b1) && parallel(a2, b2) && std::fabs(ra1 - rb1) < QV_RESABS &&
                       std::fabs(ra2 - rb2) < QV_RESABS && ca == cb
                   ? 1
                   : 0;
    }
    return 0;
}

}  // namespace

int GeomUtil::CoEdgesOnSameCurve(const QVCoEdge& a, const QVCoEdge& b) const {
    // The underlying curves are compared, not the stretches the edges cover, so two edges with a
    // gap between them on one line give 1.
    return CurvesCoincide(GetCurveOfEdge(QVEdge(a.GetEdge().GetTag())), GetCurveOfEdge(QVEdge(b.GetEdge().GetTag())));
}

int GeomUtil::AnyCoEdgeOnSameCurve(const QVTagList& coedges) const {
    if (coedges.num_entry() == 0) return 0;
    const QVCoEdge first(coedges[0]);
    for (int i = 1; i < coedges.num_entry(); ++i) {
        if (CoEdgesOnSameCurve(first, QVCoEdge(coedges[i]))) return 1;
    }
    return 0;
}

int CheckCoEdgeLoopRelation(const QVCoEdge&, const QVCoEdge&, int& mode) { return mode == 0 ? 1 : 0; }
