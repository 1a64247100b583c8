// Closing an open turn profile: by a line along the axis when both free ends lie on it, else through
// the axis (lines down to it and along it) or by a cap just outside the larger end radius. Every
// added segment is also recorded as a closing segment.
#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "geometry/QVTolerance.h"
#include "millturn/profile/AAQVMillTurn.h"
#include "millturn/profile/SegmentGeometry.h"
#include "millturn/profile/TurnAxisRelations.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/geometry/TurnAxisGeometry.h"

// Relies on the list being in chain order: only the first start and the last end are compared, and
// gaps in between are not noticed. A single full circle counts as closed.
int AAQVMillTurn::IsProfileClosed(const MillTurnSegmentList& list) const {
    const int n = list.GetCount();
    if (n == 0 || !list[0] || !list[n - 1]) return 0;
    return SegmentStart(list[0]) == SegmentEnd(list[n - 1]) ? 1 : 0;
}

// Tells whether the segment cuts through another one. Meeting at an end point of either segment
// does not count, otherwise every properly joined neighbour would be reported.
int AAQVMillTurn::SegmentCrossesProfile(const QVProfileSegment* segment, const MillTurnSegmentList& list) const {
    if (!segment) return 0;
    const QVPosition s0 = SegmentStart(segment);
    const QVPosition s1 = SegmentEnd(segment);
    for (int i = 0; i < list.GetCount(); ++i) {
        const QVProfileSegment* t = list[i];
        if (!t || t == segment) continue;
        int count = 0;
        QVPosition* points = nullptr;
        if (!QVGeomUtil().CurveCurveXn(QVCurve(segment->GetCurve()), QVCurve(t->GetCurve()), count, points)) continue;
        const QVPosition t0 = SegmentStart(t);
        const QVPosition t1 = SegmentEnd(t);
        int crosses = 0;
        for (int k = 0; k < count && !crosses; ++k) {
            const QVPosition& x = points[k];
            if (x.distance(s0) <= QV_RESABS || x.distance(s1) <= QV_RESABS || x.distance(t0) <= QV_RESABS ||
                x.distance(t1) <= QV_RESABS)
                continue;
            // The curves were intersected without regard to the segments' limits, so a hit must
            // also lie within both segments.
            if (IsPointWithinSegment(segment, x) && IsPointWithinSegment(t, x)) crosses = 1;
        }
        // The array from the intersection is owned here and must be freed before either way out of
        // this pass.
        delete[] points;
        if (crosses) return 1;
    }
    return 0;
}

int AAQVMillTurn::IsRadialLineSegment(const QVProfileSegment* segment) const {
    if (!segment) return 0;
    const QVCurve curve(segment->GetCurve());
    if (GetCurveKind(curve) != 0) return 0;
    QVPosition point;
    QVVector direction;
    if (!GetCurveLineParams(curve, point, direction)) return 0;
    return perpendicular(direction, s_axisDirection) ? 1 : 0;
}

// Gives the lowest and highest axis feet along the axis direction. The first segment with two
// different feet sets both; radial ones before it are passed over. From then on only end points
// are tested, since in a chain each start is the previous end. Stations 5-5, 5-20, 20-12 give 5
// and 20. The return value is the list count, and low and high stay unset if every segment is
// radial.
int AAQVMillTurn::GetProfileAxialExtent(const MillTurnSegmentList& list, QVPosition& low, QVPosition& high) const {
    int started = 0;
    const QVVector axis(s_axisDirection);
    for (int i = 0; i < list.GetCount(); ++i) {
        const QVProfileSegment* s = list[i];
        if (!s) continue;
        const QVPosition c = TurnAxisFoot(SegmentEnd(s));
        const QVPosition d = TurnAxisFoot(SegmentStart(s));
        if (!started) {
            if (c == d) continue;
            const int sense = parallel(c - d, axis);
            if (sense == 1) {
                low = d;
                high = c;
            } else if (sense == -1) {
                low = c;
                high = d;
            } else {
                continue;
            }
            started = 1;
            continue;
        }
        if (parallel(c - low, axis) == -1) low = c;
        if (parallel(c - high, axis) == 1) high = c;
    }
    return list.GetCount();
}

// Returns 1 if a comes before b in the order that the member flags select; ties within QV_RESABS
// give 0. The extent matters only in the first mode, which prefers the end lying deeper inside it:
// with extent 0 to 50, a at 10 and b at 45 compare as 10 against 5, giving 1.
int AAQVMillTurn::CompareFreeEnds(const QVPosition& a, const QVPosition& b, const QVPosition& low,
                                  const QVPosition& high) const {
    if (m_orderByEndDistance == 1) {
        const QVPosition pa = TurnAxisFoot(a);
        const QVPosition pb = TurnAxisFoot(b);
        const double da = std::fmin(pa.distance(low), pa.distance(high));
        const double db = std::fmin(pb.distance(low), pb.distance(high));
        return da > db + QV_RESABS ? 1 : 0;
    }
    const double sa = TurnAxialStation(a);
    const double sb = TurnAxialStation(b);
    if (m_reverseAxialOrder == 0) return sa < sb - QV_RESABS ? 1 : 0;
    return sa > sb + QV_RESABS ? 1 : 0;
}

// Returns 0 to try closing through the axis and 1 to go straight to the outer cap. A radial
// segment at either end is passed over and the one next to it judged instead, with m counting what
// remains. Three segments with both ends radial leave m at 1, hence 0.
int AAQVMillTurn::ChooseClosingSide(const MillTurnSegmentList& list) const {
    int m = list.GetCount();
    if (m == 0 || !list[0] || !list[m - 1]) return 0;
    const QVProfileSegment* first = list[0];
    const QVProfileSegment* last = list[list.GetCount() - 1];
    if (IsRadialLineSegment(first)) {
        if (list.GetCount() < 2 || !list[1]) return 0;
        first = list[1];
        --m;
    }
    if (IsRadialLineSegment(last)) {
        if (list.GetCount() < 2 || !list[list.GetCount() - 2]) return 0;
        last = list[list.GetCount() - 2];
        --m;
    }
    QVPosition low;
    QVPosition high;
    GetProfileAxialExtent(list, low, high);
    const int c = CompareFreeEnds(SegmentStart(first), SegmentEnd(last), low, high);
    if (m == 1) return 0;
    auto senseOf = [this](const QVProfileSegment* s) {
        int face = 0;
        // Segments without a source face count as side 1 if they are auxiliary, otherwise as 0.
        // The casts only match the key type; the segment is not modified.
        if (m_segmentFaces.Lookup(const_cast<QVProfileSegment*>(s), face))
            return GetFaceSideAboutAxis(QVFace(face), s_axisPoint, s_axisDirection);
        return m_auxSegmentFaces.Contains(const_cast<QVProfileSegment*>(s)) ? 1 : 0;
    };
    const int f = senseOf(first);
    const int l = senseOf(last);
    // Equal sides at both ends settle it for the axis. Otherwise the end picked by CompareFreeEnds
    // decides: with f = 1 and l = 2, c = 1 gives the cap and c = 0 the axis.
    if ((f == 1 && l == 1) || (f == 2 && l == 2)) return 0;
    const int deciding = c == 1 ? f : l;
    return deciding == 1 ? 1 : 0;
}

// The chord is taken pointing out of the profile towards its free end. Sense 1 matches a segment
// running towards the axis, sense 2 one running away from it. For end 1, a start at radius 5 and
// an end at radius 12 point inwards, so sense 1 matches.
int AAQVMillTurn::IsEndSegmentRadial(const QVProfileSegment* segment, int sense, int end) const {
    if (!segment) return 0;
    const QVPosition P = SegmentStart(segment);
    const QVPosition Q = SegmentEnd(segment);
    const QVUnitVector chord = end == 1 ? normalise(P - Q) : normalise(Q - P);
    QVUnitVector radial = normalise(P - TurnAxisFoot(P));
    // A start on the axis has no radial direction, so the other end supplies it.
    if (radial.len() < 0.5) radial = normalise(Q - TurnAxisFoot(Q));
    const int p = parallel(chord, radial);
    if (sense == 1 && p == -1) return 1;
    if (sense == 2 && p == 1) return 1;
    return 0;
}

// Removes at most one segment from each end, those leading away from where the closing lines will
// run. It can empty the list and it moves the free ends, so callers must read the count and end
// points afterwards.
void AAQVMillTurn::TrimEndSegments(MillTurnSegmentList& list, int sense) {
    if (list.GetCount() == 0) return;
    QVProfileSegment* first = list[0];
    QVProfileSegment* last = list[list.GetCount() - 1];
    if (IsEndSegmentRadial(first, sense, 1)) {
        list.Remove(first);
        m_ownedSegments.Remove(first);
        m_segmentFaces.RemoveKey(first);
        // In a list of one, both pointers name the segment about to be deleted.
        if (first == last) last = nullptr;
        delete first;
    }
    if (last && IsEndSegmentRadial(last, sense, 2)) {
        list.Remove(last);
        m_ownedSegments.Remove(last);
        m_segmentFaces.RemoveKey(last);
        delete last;
    }
}

// Appends E to G1, G1 to G2 and G2 to S in travel order, so the list then ends where it starts.
// With S at (0, 10), E at (40, 15) and cap radius 16, the corners are (40, 16) and (0, 16).
int AAQVMillTurn::AddCapSegments(MillTurnSegmentList& list, double capRadius) {
    const int n = list.GetCount();
    if (n == 0 || !list[0] || !list[n - 1]) return 0;
    const QVPosition S = SegmentStart(list[0]);
    const QVPosition E = SegmentEnd(list[n - 1]);
    const QVPosition pS = TurnAxisFoot(S);
    const QVPosition pE = TurnAxisFoot(E);
    const QVUnitVector u = normalise(E - pE);
    const QVPosition G1 = pE + capRadius * QVVector(u);
    const QVPosition G2 = G1 + (pS - pE);
    const QVPosition corners[4] = {E, G1, G2, S};
    for (int i = 0; i < 3; ++i) {
        QVProfileSegment* s = MakeLineSegment(corners[i], corners[i + 1]);
        if (!s) continue;
        list.Append(s);
        m_closingSegments.AddUnique(s);
    }
    return 1;
}

void AAQVMillTurn::CloseByOuterCap(MillTurnSegmentList& list) {
    TrimEndSegments(list, 1);
    const int n = list.GetCount();
    if (n == 0 || !list[0] || !list[n - 1]) return;
    const double rS = TurnRadialDistance(SegmentStart(list[0]));
    const double rE = TurnRadialDistance(SegmentEnd(list[n - 1]));
    const double r = rS > rE + QV_RESABS ? rS : rE;
    // The margin keeps the cap clear of both ends. When the radii differ by less than QV_RESABS,
    // rE is used even if rS is slightly larger, and twice the tolerance still clears rS.
    AddCapSegments(list, r + 2 * QV_RESABS);
}

// Builds the path b to S, the profile, E to c, and c back to b, leaving out pieces of no length.
// Either all lines stay or none do. The initial trimming is not undone on a return of 0, so the
// cap that follows works on the trimmed list.
int AAQVMillTurn::CloseThroughAxis(MillTurnSegmentList& list) {
    TrimEndSegments(list, 2);
    const int n = list.GetCount();
    if (n == 0 || !list[0] || !list[n - 1]) return 0;
    const QVPosition S = SegmentStart(list[0]);
    const QVPosition E = SegmentEnd(list[n - 1]);
    const QVPosition b = TurnAxisFoot(S);
    const QVPosition c = TurnAxisFoot(E);
    AQVList<QVProfileSegment*> added;
    int failed = 0;
    auto tryAdd = [&](const QVPosition& from, const QVPosition& to, int atFront) {
        if (failed) return;
        QVProfileSegment* s = MakeLineSegment(from, to);
        if (!s) return;
        // The list already contains the closing lines added before, so those are tested as well.
        // After one crossing the remaining calls do nothing.
        if (SegmentCrossesProfile(s, list)) {
            delete s;
            failed = 1;
            return;
        }
        if (atFront)
            list.InsertAt(s, 0);
        else
            list.Append(s);
        m_closingSegments.AddUnique(s);
        added.Append(s);
    };
    if (!S.is_on_line(s_axisDirection, s_axisPoint)) tryAdd(b, S, 1);
    if (!E.is_on_line(s_axisDirection, s_axisPoint)) tryAdd(E, c, 0);
    if (c != b) tryAdd(c, b, 0);
    if (!failed) return 1;
    // Each line must leave both lists before it is deleted.
    for (int i = 0; i < added.GetCount(); ++i) {
        m_closingSegments.Remove(added[i]);
        list.Remove(added[i]);
        delete added[i];
    }
    return 0;
}

int AAQVMillTurn::CloseOpenProfile(MillTurnSegmentList& list) {
    if (IsProfileClosed(list)) return 1;
    const int n = list.GetCount();
    if (n == 0 || !list[0] || !list[n - 1]) return 0;
    const QVPosition S = SegmentStart(list[0]);
    const QVPosition E = SegmentEnd(list[n - 1]);
    if (S.is_on_line(s_axisDirection, s_axisPoint) && E.is_on_line(s_axisDirection, s_axisPoint)) {
        QVProfileSegment* s = MakeLineSegment(E, S);
        if (!s) return 0;
        list.AddUnique(s);
        m_closingSegments.AddUnique(s);
        return 1;
    }
    // The axis is tried first when the side allows it; a crossing there falls back to the cap. The
    // result of the cap is not examined, so 1 is returned in either case.
    if (ChooseClosingSide(list) == 0 && CloseThroughAxis(list) == 1) return 1;
    CloseByOuterCap(list);
    return 1;
}
