// In-place repair of cyclic profiles: closing gaps with straight segments, bridging through the
// intersection of two curves, merging collinear lines, snapping the start onto the end, and the
// wire bodies of single segments.
#include <cmath>
#include <set>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/PointSetUtil.h"
#include "geometry/QVTolerance.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

// Serves two purposes: a bound on the sine of the angle between directions when lines are merged,
// and a distance when the profile start is snapped.
constexpr double kEditEps = 1e-8;

// This is the chord direction, so it describes the whole segment only when that segment is
// straight.
QVUnitVector EditDirection(const QVProfileSegment* s) { return normalise(SegmentEndPos(s) - SegmentStartPos(s)); }

bool EditIsLine(const QVProfileSegment* s) { return s && s->GetCurveType() == CURVE_TYPE_LINE; }

}  // namespace

// Returns null when no line curve could be made, so callers test the result before inserting it.
// The new segment belongs to the caller, or to the list it is put into.
QVProfileSegment* ProfileBuilder::MakeLineSegment(const QVPosition& a, const QVPosition& b) const {
    QVCurve line = TheModelOps().CreateLine(a, b);
    if (line.IsNull()) return nullptr;
    QVProfileSegment* segment = new QVProfileSegment(line.GetTag(), a.get_coords(), b.get_coords(), 0);
    DeleteCurveEntity(line);
    return segment;
}

// Walks the cyclic list and puts a straight segment into each gap wider than QV_RESABS. The result
// is the segment count after the pass, not the number of lines added; 0 means the profile was
// missing, empty or a single line.
int ProfileBuilder::CloseProfileGaps(QVSegmentList* profile) const {
    if (!profile || profile->GetCount() == 0) return 0;
    // A lone line could only be closed by a second line running back over it. A lone arc goes on,
    // is paired with itself and gets its chord.
    if (profile->GetCount() == 1 && EditIsLine((*profile)[0])) return 0;
    for (int i = 0; i < profile->GetCount(); ++i) {
        const QVProfileSegment* a = (*profile)[i];
        const QVProfileSegment* b = (*profile)[i + 1 < profile->GetCount() ? i + 1 : 0];
        if (!a || !b) continue;
        if (SegmentEndPos(a).distance(SegmentStartPos(b)) <= QV_RESABS) continue;
        QVProfileSegment* line = MakeLineSegment(SegmentEndPos(a), SegmentStartPos(b));
        // The list grows during the loop. The next turn visits the inserted line, which already
        // ends at the start of the following segment, so nothing more is added there. After the
        // last segment, i + 1 equals the count and the line is appended.
        if (line) profile->InsertAt(line, i + 1);
    }
    return profile->GetCount();
}

int ProfileBuilder::ConnectProfileSegments(QVSegmentList* profile) const {
    if (!profile || profile->GetCount() == 0) return 0;
    if (profile->GetCount() == 1) {
        const QVProfileSegment* only = (*profile)[0];
        if (EditIsLine(only)) return 0;
        if (only && only->IsFullCircle()) return 1;
    }
    for (int i = 0; i < profile->GetCount(); ++i) {
        const int next = i + 1;
        const QVProfileSegment* a = (*profile)[i];
        const QVProfileSegment* b = (*profile)[next < profile->GetCount() ? next : 0];
        if (!a || !b || a->AreConnected(b)) continue;
        // Only the wrap-around pair, last segment to first, may be bridged through an
        // intersection, and only if the last is a line not already aimed along the first. Other
        // gaps get one straight segment.
        if (next == profile->GetCount() && EditIsLine(a) && !AreSegmentEndsCollinear(a, b)) {
            QVProfileSegment* s1 = nullptr;
            QVProfileSegment* s2 = nullptr;
            BridgeSegmentsAtIntersection(a, b, s1, s2);
            if (s1 && s2) {
                // Order matters: s1 runs from the end of a to the intersection and s2 from there
                // to the start of b. With four segments and i = 3 they land at indices 4 and 5.
                profile->InsertAt(s1, i + 1);
                profile->InsertAt(s2, i + 2);
                continue;
            }
            // A bridge with only one half is useless, so whichever half exists is freed and the
            // single line below closes the gap instead.
            delete s1;
            delete s2;
        }
        QVProfileSegment* line = MakeLineSegment(SegmentEndPos(a), SegmentStartPos(b));
        if (line) profile->InsertAt(line, i + 1);
    }
    return profile->GetCount();
}

// Tests the end of a with both ends of b; the start of a plays no part. A segment paired with
// itself counts as not collinear.
int ProfileBuilder::AreSegmentEndsCollinear(const QVProfileSegment* a, const QVProfileSegment* b) const {
    if (!a || !b || a == b) return 0;
    const QVPosition points[3] = {SegmentEndPos(a), SegmentStartPos(b), SegmentEndPos(b)};
    return PointSetUtil().ArePositionsCollinear(points, 3);
}

// Hands back two new segments owned by the caller. Either can be null, when the curves do not meet
// or a line cannot be made, so both must be checked.
void ProfileBuilder::BridgeSegmentsAtIntersection(const QVProfileSegment* a, const QVProfileSegment* b,
                                                  QVProfileSegment*& s1, QVProfileSegment*& s2) const {
    s1 = nullptr;
    s2 = nullptr;
    if (!a || !b) return;
    // The intersection runs on temporary copies, which are deleted below whether or not a point
    // was found.
    QVCurve ca = QVCurve(a->GetCurve()).Copy();
    QVCurve cb = QVCurve(b->GetCurve()).Copy();
    int count = 0;
    QVPosition* points = nullptr;
    if (QVGeomUtil().CurveCurveXn(ca, cb, count, points) && count > 0 && points) {
        // If the curves meet several times, only the first reported point is used.
        s1 = MakeLineSegment(SegmentEndPos(a), points[0]);
        s2 = MakeLineSegment(points[0], SegmentStartPos(b));
    }
    delete[] points;
    if (!ca.IsNull()) DeleteCurveEntity(ca);
    if (!cb.IsNull()) DeleteCurveEntity(cb);
}

// Rebuilds the list from new segments: a run of lines on one carrier becomes one line, and
// everything else is copied. Pointers to the old segments must not be kept across this call.
void ProfileBuilder::MergeCollinearLineSegments(QVSegmentList* profile) const {
    if (!profile || profile->GetCount() <= 1) return;
    QVSegmentList result;
    std::set<const QVProfileSegment*> used;
    const int n = profile->GetCount();
    for (int i = 0; i < n; ++i) {
        const QVProfileSegment* s = (*profile)[i];
        if (!s || used.count(s)) continue;
        used.insert(s);
        if (!EditIsLine(s)) {
            result.Add(new QVProfileSegment(*s));
            continue;
        }
        const QVUnitVector d = EditDirection(s);
        const QVProfileSegment* last = s;
        for (int j = i + 1; j < n; ++j) {
            const QVProfileSegment* t = (*profile)[j];
            if (!t) continue;
            if (!EditIsLine(t)) break;
            // The product is a cross product, so its length is the sine of the angle between the
            // two lines: 0 when parallel, 1 at a right angle.
            const double c1 = (d * EditDirection(t)).len();
            // Being parallel is not enough, so the step from the end of s to the start of t must
            // also follow d. For (0,0)-(1,0) and (2,0)-(3,0) that step lies along x and gives 0;
            // with the second line at y = 1 it does not. Coincident points have no direction to
            // normalise, hence the shortcut.
            const double c2 = POSEQ(SegmentEndPos(s), SegmentStartPos(t), QV_RESABS)
                                  ? 0.0
                                  : (d * normalise(SegmentEndPos(s) - SegmentStartPos(t))).len();
            if (std::fabs(c1) > kEditEps || std::fabs(c2) > kEditEps) break;
            used.insert(t);
            last = t;
        }
        QVProfileSegment* merged = last == s ? nullptr : MakeLineSegment(SegmentStartPos(s), SegmentEndPos(last));
        result.Add(merged ? merged : new QVProfileSegment(*s));
    }
    // By now the result holds only new objects, so the old profile can be cleared before the list
    // is refilled.
    DeleteQVProfile(*profile);
    if (result.GetCount() > 1) {
        QVProfileSegment* first = result[0];
        QVProfileSegment* last = result[result.GetCount() - 1];
        // The wrap-around pair joins only when it lies on one line, as a run does: parallel lines
        // that are offset from each other stay apart.
        const double gap = POSEQ(SegmentEndPos(last), SegmentStartPos(first), QV_RESABS)
                               ? 0.0
                               : (EditDirection(first) * normalise(SegmentStartPos(first) - SegmentEndPos(last))).len();
        if (EditIsLine(first) && EditIsLine(last) && (EditDirection(first) * EditDirection(last)).len() <= kEditEps &&
            gap <= kEditEps) {
            // Handles a profile that starts partway along a side. With first (1,0)-(2,0) and last
            // (0,0)-(1,0), the joined line is (0,0)-(2,0). It goes to the end of the list, so the
            // profile then starts at the former second segment.
            QVProfileSegment* joined = MakeLineSegment(SegmentStartPos(last), SegmentEndPos(first));
            if (joined) {
                result.Add(joined);
                result.Remove(first);
                result.Remove(last);
                delete first;
                delete last;
            }
        }
    }
    for (int i = 0; i < result.GetCount(); ++i) profile->Add(result[i]);
}

// Removes a mismatch too small to deserve a closing line. Ends within kEditEps are left as they
// are, and gaps of QV_RESABS + kEditEps or more are not touched.
void ProfileBuilder::SnapProfileStartToEnd(QVSegmentList* profile) const {
    if (!profile || profile->GetCount() < 2) return;
    QVProfileSegment* first = (*profile)[0];
    const QVProfileSegment* last = (*profile)[profile->GetCount() - 1];
    if (!first || !last) return;
    const QVPosition s = SegmentStartPos(first), e = SegmentEndPos(last);
    if (!POSEQ(s, e, kEditEps) && s.distance(e) < QV_RESABS + kEditEps) first->SetStartPos(e.get_coords());
}

// Returns 1 only if the two segments' coedges are neighbours and the ends that should meet are at
// least QV_RESABS apart. A 0 can therefore also mean unmapped or not adjacent, not just touching.
int ProfileBuilder::SegmentsGapAtAdjacentCoEdges(const QVProfileSegment* a, const QVProfileSegment* b,
                                                 const AQVOrderedMap<QVProfileSegment*, int>& coedges) const {
    if (!a || !b) return 0;
    int ta = 0, tb = 0;
    if (!coedges.Lookup(const_cast<QVProfileSegment*>(a), ta) || !coedges.Lookup(const_cast<QVProfileSegment*>(b), tb))
        return 0;
    if (ta == 0 || tb == 0) return 0;
    const QVCoEdge ka(ta), kb(tb);
    // Here a comes before b, so the end of a is compared with the start of b; the branch below
    // handles the opposite order and swaps the ends.
    if (ka.GetNext().GetTag() == tb && CoEdgePrevious(kb).GetTag() == ta)
        return SegmentEndPos(a).distance(SegmentStartPos(b)) >= QV_RESABS ? 1 : 0;
    if (kb.GetNext().GetTag() == ta || CoEdgePrevious(ka).GetTag() == tb)
        return SegmentStartPos(a).distance(SegmentEndPos(b)) >= QV_RESABS ? 1 : 0;
    return 0;
}

void ProfileBuilder::MakeSegmentBody(const QVProfileSegment* segment, QVBody& wire) const {
    // Reset first, so every early return leaves a null body, which CollectSegmentBodies relies on
    // to skip failures.
    wire = QVBody();
    if (!segment || segment->GetCurve() == 0) return;
    const QVCurve curve(segment->GetCurve());
    const QVPosition start = SegmentStartPos(segment), end = SegmentEndPos(segment);
    QVInterval range;
    // A closed segment (a full circle) spans its whole curve.
    const int found = start == end ? GetCurveInterval(curve, range) : GetCurveInterval(curve, range, &start, &end);
    if (!found) return;
    MakeCurveWireBody(curve, range, wire);
}

// Appends to whatever bodies already holds. The return value is the number of segments, including
// those that gave no body, so it does not tell how many tags were added.
int ProfileBuilder::CollectSegmentBodies(const QVSegmentList* profile, AQVList<int>& bodies) const {
    if (!profile || profile->GetCount() == 0) return 0;
    for (int i = 0; i < profile->GetCount(); ++i) {
        const QVProfileSegment* segment = (*profile)[i];
        if (!segment) continue;
        QVBody wire;
        MakeSegmentBody(segment, wire);
        if (!wire.IsNull()) bodies.AddUnique(wire.GetTag());
    }
    return profile->GetCount();
}
