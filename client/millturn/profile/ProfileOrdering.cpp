// Profile chain ordering: the unordered section pool turned into one chain along the outline of the
// turned part. The chain starts on the longest clean outer straight segment, walks forward from its
// end and backward from its start, and at every joint takes the candidate that turns farthest to
// the left about the profile normal (chosen so that a left turn at the start points away from the
// axis, and negated for the backward walk), so that both walks keep to the outermost path.
#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCurve.h"
#include "geometry/QVInterval.h"
#include "geometry/QVTolerance.h"
#include "millturn/profile/AAQVMillTurn.h"
#include "millturn/profile/SegmentGeometry.h"
#include "millturn/profile/TurnAxisRelations.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"
#include "turning/geometry/TurnAxisGeometry.h"

namespace {

// The tangent follows the direction of the curve, not that of the segment, so callers rely on
// AlignSegmentCurve having run on the segment before. A point for which no parameter is found
// gives a default unit vector instead of an error.
QVUnitVector TangentAt(const QVProfileSegment* s, const QVPosition& p) {
    const QVCurve curve(s->GetCurve());
    double t = 0.0;
    if (!GetCurveParamAt(curve, p, &t)) return QVUnitVector();
    QVUnitVector tangent;
    EvalCurveAt(curve, t, &tangent);
    return tangent;
}

// The segment's curve reversed, its ends swapped.
void ReverseSegment(QVProfileSegment* s) { s->ReverseProfileCurve(0); }

}  // namespace

// Makes the curve parameter rise from the segment's start to its end, which TangentAt needs to
// give tangents in the walking direction.
void AAQVMillTurn::AlignSegmentCurve(QVProfileSegment* segment) const {
    if (!segment) return;
    const QVCurve curve(segment->GetCurve());
    QVInterval whole;
    if (!GetCurveInterval(curve, whole)) return;
    // On a closed curve the low and high ends coincide and a segment may run across the seam, so a
    // start parameter above the end parameter says nothing about direction there.
    if (!(EvalCurveAt(curve, whole.low()) != EvalCurveAt(curve, whole.high()))) return;
    double ts = 0.0;
    double te = 0.0;
    if (!GetCurveParamAt(curve, SegmentStart(segment), &ts) || !GetCurveParamAt(curve, SegmentEnd(segment), &te))
        return;
    if (ts > te + QV_RESABS) segment->ReverseProfileCurve(1);
}

// Codes the turn from previous to next at their joint from the cross product of the two tangents:
// 1 is a left turn about the profile normal, 0 a right turn, 3 and 2 are tangential joints that
// bend left or right, 4 is a straight one and 8 means unclassified. With normal +z and an incoming
// tangent +x, an outgoing +y gives 1 and an angle of pi/2, while -y gives 0 and the same angle.
// The angle has no sign; the side is only in the code.
void AAQVMillTurn::ClassifyJoint(const QVProfileSegment* previous, const QVProfileSegment* next,
                                 const QVPosition& point, int& turn, double& angle) const {
    turn = 8;
    angle = 0.0;
    if (!previous || !next) return;
    const QVUnitVector tIn = TangentAt(previous, point);
    const QVUnitVector tOut = TangentAt(next, point);
    const QVUnitVector n = normalise(QVVector(tIn) * QVVector(tOut));
    if (QVVector(n) == QVVector(m_profileNormal)) {
        turn = 1;
    } else if (n.len() < 0.5) {
        // Parallel tangents have no cross product to tell the side, so the chord from the start of
        // next to its curve middle stands in for the outgoing tangent. This counts on next already
        // starting at the joint, as CollectSegmentsAtPoint leaves it.
        const QVUnitVector w = normalise(SegmentCurveMiddle(next) - SegmentStart(next));
        const QVUnitVector f = normalise(QVVector(tIn) * QVVector(w));
        if (QVVector(f) == QVVector(m_profileNormal))
            turn = 3;
        else if (QVVector(f) == QVVector(-m_profileNormal))
            turn = 2;
        else if (f.len() < 0.5)
            turn = 4;
    } else {
        turn = 0;
    }
    QVVector(tIn).angle(QVVector(tOut), angle);
}

// Limits how far a joint may turn. The radial direction, flipped to the side of the turn, sets the
// limit: with an incoming tangent +x and radial +y, a left turn of up to pi/2 passes at once,
// while one of 3*pi/4 passes only if the two faces lie on different sides about their axes.
int AAQVMillTurn::IsJointAcceptable(const QVProfileSegment* previous, const QVProfileSegment* next,
                                    const QVPosition& point, int turn, double angle) const {
    if (!previous || !next || turn == 8) return 0;
    // A straight continuation at an angle of pi doubles back over the previous segment.
    if (turn == 4 && std::fabs(angle - QV_PI) <= QV_RESABS) return 0;
    const QVUnitVector tIn = TangentAt(previous, point);
    QVUnitVector r = m_profileInPlaneDirection;
    const QVUnitVector n = normalise(QVVector(tIn) * QVVector(r));
    // When the incoming tangent is itself radial the cross product vanishes and same is 0, so left
    // turns use the flipped direction and the other turns keep it.
    const int same = QVVector(n) == QVVector(m_profileNormal);
    if ((turn == 1 || turn == 3) && !same) r = -r;
    if ((turn == 0 || turn == 2 || turn == 4) && same) r = -r;
    double limit = 0.0;
    QVVector(tIn).angle(QVVector(r), limit);
    if (angle > limit + QV_RESABS) {
        int senses[2] = {0, 0};
        const QVProfileSegment* both[2] = {previous, next};
        for (int i = 0; i < 2; ++i) {
            int face = 0;
            m_segmentFaces.Lookup(const_cast<QVProfileSegment*>(both[i]), face);
            int kind = 7;
            int approximated = 0;
            QVPosition axisPoint;
            QVUnitVector axis;
            double a = 0.0;
            double b = 0.0;
            if (face) GetFaceSurfaceParamsEx(MILFace(face), kind, approximated, axisPoint, axis, a, b);
            // The side is taken about the face's own axis, not the turn axis. A segment without a
            // face counts as 0, so two such segments compare equal and the joint is refused.
            senses[i] = face ? GetFaceSideAboutAxis(QVFace(face), axisPoint, axis) : 0;
        }
        if (senses[0] == senses[1]) return 0;
    }
    return 1;
}

// Segments that share an end within 1e-8 form an ordinary joint and do not count. The containment
// test looks at the ends of a within b and not the reverse, so the order of the arguments matters;
// direction is compared by chords.
int AAQVMillTurn::AreParallelOverlappingSegments(const QVProfileSegment* a, const QVProfileSegment* b) const {
    if (!a || !b) return 0;
    const QVPosition ends[4] = {SegmentStart(a), SegmentEnd(a), SegmentStart(b), SegmentEnd(b)};
    for (int i = 0; i < 2; ++i)
        for (int k = 2; k < 4; ++k)
            if (POSEQ(ends[i], ends[k], 1e-8)) return 0;
    if (!IsPointWithinSegment(b, ends[0]) && !IsPointWithinSegment(b, ends[1])) return 0;
    return parallel(ends[1] - ends[0], ends[3] - ends[2]) != 0 ? 1 : 0;
}

// Reorders the caller's list in place and drops its null entries, so that only axial neighbours
// need comparing. The result is a flat list that TrimParallelOverlapPairs reads two entries at a
// time.
void AAQVMillTurn::FindParallelOverlapPairs(MillTurnSegmentList& list, MillTurnSegmentList& pairs) const {
    if (list.GetCount() >= 2) {
        // Sorted along the axis by the foot of each chord's middle.
        std::vector<std::pair<double, QVProfileSegment*>> order;
        for (int i = 0; i < list.GetCount(); ++i) {
            if (!list[i]) continue;
            const QVPosition middle = interpolate(0.5, SegmentStart(list[i]), SegmentEnd(list[i]));
            // The dot product is measured from the origin rather than the axis point; that shifts
            // every key by the same amount and leaves the order alone.
            order.emplace_back(middle % QVVector(s_axisDirection), list[i]);
        }
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        list.RemoveAll();
        for (const auto& entry : order) list.Append(entry.second);
    }
    for (int i = 0; i + 1 < list.GetCount(); ++i)
        if (list[i] && list[i + 1] && AreParallelOverlappingSegments(list[i], list[i + 1])) {
            pairs.AddUnique(list[i]);
            pairs.AddUnique(list[i + 1]);
        }
}

// Shortens b so that it ends where a begins, turning an overlap into a joint that the chain walk
// can follow. If a runs from 4 to 10 along the axis and b from 0 to 6, b then runs from 0 to 4.
// The pair is also recorded in m_segmentPartner, which BuildSameSurfaceFaces reads later.
void AAQVMillTurn::TrimParallelOverlapPairs(const MillTurnSegmentList& pairs, const QVProfileSegment* start) {
    if (!m_profile) return;
    for (int i = 0; i + 1 < pairs.GetCount(); i += 2) {
        QVProfileSegment* a = pairs[i];
        QVProfileSegment* b = pairs[i + 1];
        if (!a || !b) break;
        AlignSegmentCurve(a);
        AlignSegmentCurve(b);
        // The start segment must take the role of a, because only b has an end moved.
        if (b == start) std::swap(a, b);
        // Asked again because the overlap test depends on argument order, which the swap may have
        // changed.
        if (!AreParallelOverlappingSegments(a, b)) continue;
        double p[3];
        a->GetStartPos(p);
        b->SetEndPos(p);
        m_segmentPartner[a] = b;
    }
}

// Compares S with the segments found over it along the axis: for an outer segment none of their
// end radii may exceed either end radius of S, for an inner one none may fall below. With S at
// radius 20, a segment from 15 to 20 passes and one reaching 22 rules S out.
int AAQVMillTurn::IsExtremeSegment(const QVProfileSegment* S, int inner) const {
    if (!S || !m_profile) return 0;
    if (m_profile->GetCount() == 0) return 1;
    const QVPosition p0 = TurnAxisFoot(SegmentStart(S));
    const QVPosition p1 = TurnAxisFoot(SegmentEnd(S));
    const double r0 = TurnRadialDistance(SegmentStart(S));
    const double r1 = TurnRadialDistance(SegmentEnd(S));
    for (int i = 0; i < m_profile->GetCount(); ++i) {
        const QVProfileSegment* T = (*m_profile)[i];
        if (!T || T == S) continue;
        const QVPosition q0 = TurnAxisFoot(SegmentStart(T));
        const QVPosition q1 = TurnAxisFoot(SegmentEnd(T));
        const double d0 = TurnRadialDistance(SegmentStart(T));
        const double d1 = TurnRadialDistance(SegmentEnd(T));
        // The unit vectors from both feet of S to a foot of T are opposite exactly when that foot
        // lies strictly between them: with feet at 0 and 10, a foot at 4 gives -1 and one at 12
        // gives +1. A foot that coincides with one of S gives no -1, hence the separate tests for
        // equal spans.
        const double u = normalise(q0 - p0) % normalise(q0 - p1);
        const double w = normalise(q1 - p0) % normalise(q1 - p1);
        const int over = std::fabs(u + 1.0) < 1e-8 || std::fabs(w + 1.0) < 1e-8 || (q0 == p0 && q1 == p1) ||
                         (q1 == p0 && q0 == p1);
        if (!over) continue;
        for (double d : {d0, d1})
            for (double r : {r0, r1}) {
                if (!inner && d > r + 1e-8) return 0;
                if (inner && d < r - 1e-8) return 0;
            }
    }
    return 1;
}

// Gathers the straight extreme segments on faces of the wanted side, 1 for outer and 2 for inner,
// and returns the longest; on equal length the earlier one stays. Candidates receives all that
// qualify, as the overlap search needs more than the winner.
QVProfileSegment* AAQVMillTurn::FindStartSegment(MillTurnSegmentList& candidates, int kind) {
    if (!m_profile || m_profile->GetCount() == 0) return nullptr;
    QVProfileSegment* result = (*m_profile)[0];
    double bestLength = -1.0;
    const QVProfileSegment* sawRejected = nullptr;
    QVFaceUtil util;
    for (int i = 0; i < m_profile->GetCount(); ++i) {
        QVProfileSegment* T = (*m_profile)[i];
        int face = 0;
        if (!T || !m_segmentFaces.Lookup(T, face)) continue;
        if (GetFaceSideAboutAxis(QVFace(face), s_axisPoint, s_axisDirection) != kind) continue;
        QVTagList outer;
        QVTagList inner;
        util.FilterFaceLoopEdgesByConvexity(face, &outer, &inner);
        int clean = inner.GetCount() == 0;
        for (int k = 0; clean && k < outer.GetCount(); ++k) {
            const QVCoEdge coedge(outer[k]);
            QVPosition centre;
            // A face is clean only if its edges are simple curves of kind 1 centred on the turn
            // axis and the convexity filter reports no inner edges.
            if (coedge.GetSimpleCurveKind(&centre, nullptr) != 1 || centre != TurnAxisFoot(centre)) clean = 0;
        }
        const double length = GetProfileSegmentLength(T);
        if (!clean || T->GetCurveType() != CURVE_TYPE_LINE) {
            // Serves only as a sign that the side has segments at all, which decides between the
            // fallback and null below.
            if (length > bestLength + QV_RESABS) sawRejected = T;
            continue;
        }
        if (!IsExtremeSegment(T, kind == 2)) continue;
        candidates.AddUnique(T);
        if (length > bestLength + QV_RESABS) {
            result = T;
            bestLength = length;
        }
    }
    // With no candidate, the first profile segment is the fallback if some segment was rejected as
    // unclean or not straight; otherwise null tells the caller that this side has nothing to start
    // from.
    if (result == (*m_profile)[0] && std::fabs(bestLength + 1.0) < 1e-8 && !sawRejected) return nullptr;
    return result;
}

// Finds the segments that touch the point and turns them so that they start there. The turning is
// done on the profile's own segments, so even a call that merely looks ahead can swap ends.
void AAQVMillTurn::CollectSegmentsAtPoint(const QVProfileSegment* from, const QVPosition& point,
                                          MillTurnSegmentList& found) {
    if (!m_profile || !from) return;
    // The second pass widens the tolerance from 1e-8 to 1e-6 and runs only if the first found
    // nothing, so a near miss never competes with an exact joint.
    for (int pass = 0; pass < 2 && found.GetCount() == 0; ++pass) {
        for (int i = 0; i < m_profile->GetCount(); ++i) {
            QVProfileSegment* T = (*m_profile)[i];
            // A segment overlapping the one just walked would lead back along it.
            if (!T || T == from || SegmentsOverlap(T, from)) continue;
            const QVPosition s = SegmentStart(T);
            const QVPosition e = SegmentEnd(T);
            const int atStart = pass == 0 ? s.ArePosSame(point, 1e-8) : s.distance(point) < 1e-6;
            const int atEnd = pass == 0 ? e.ArePosSame(point, 1e-8) : e.distance(point) < 1e-6;
            if (atStart) {
                found.AddUnique(T);
            } else if (atEnd) {
                ReverseSegment(T);
                found.AddUnique(T);
            } else {
                continue;
            }
            AlignSegmentCurve(T);
        }
    }
}

// Of candidates that lie over each other, keeps the shortest and moves the start of the longer
// ones to its end. Lengths 3 and 8 from one point become 3 followed by 5; the longer segment
// leaves the candidates but stays in the profile, to be met at the next joint.
void AAQVMillTurn::ResolveOverlappingCandidates(MillTurnSegmentList& candidates) const {
    // The loops run over a copy because entries are removed from candidates on the way.
    const MillTurnSegmentList work(candidates);
    AQVList<QVProfileSegment*> done;
    for (int i = 0; i < work.GetCount(); ++i) {
        QVProfileSegment* T = work[i];
        if (done.Find(T)) continue;
        std::vector<QVProfileSegment*> group{T};
        for (int k = i + 1; k < work.GetCount(); ++k)
            if (!done.Find(work[k]) && SegmentsOverlap(T, work[k])) group.push_back(work[k]);
        for (QVProfileSegment* g : group) done.AddUnique(g);
        QVProfileSegment* shortest = nullptr;
        double best = 1e8;
        for (QVProfileSegment* g : group) {
            const double length = GetProfileSegmentLength(g);
            if (length < best - QV_RESABS) {
                best = length;
                shortest = g;
            }
        }
        if (!shortest) continue;
        double p[3];
        shortest->GetEndPos(p);
        for (QVProfileSegment* g : group) {
            if (g == shortest) continue;
            g->SetStartPos(p);
            candidates.Remove(g);
        }
    }
}

// Adds one segment to the end of the chain and takes it out of the profile, or returns 0 when the
// walk is over. The shrinking pool keeps a segment from being walked twice.
int AAQVMillTurn::ExtendProfileChain(MillTurnSegmentList& chain) {
    if (!m_profile || chain.GetCount() == 0) return 0;
    QVProfileSegment* L = chain[chain.GetCount() - 1];
    const QVPosition E = SegmentEnd(L);
    MillTurnSegmentList found;
    CollectSegmentsAtPoint(L, E, found);
    ResolveOverlappingCandidates(found);
    QVProfileSegment* best = nullptr;
    if (found.GetCount() == 1) {
        // A single candidate is taken without any joint test; the turn matters only when there is
        // a choice.
        best = found[0];
    } else if (found.GetCount() > 1) {
        int bestContinues = 0;
        int bestRank = -1;
        double bestAngle = -1e8;
        double bestLength = -1e8;
        for (int i = 0; i < found.GetCount(); ++i) {
            QVProfileSegment* K = found[i];
            int turn = 8;
            double angle = 0.0;
            ClassifyJoint(L, K, E, turn, angle);
            if (!IsJointAcceptable(L, K, E, turn, angle)) continue;
            const int rank = turn == 1 || turn == 3 ? 2 : (turn == 4 ? 1 : 0);
            MillTurnSegmentList onward;
            // Looks one joint ahead. Chain members have left the profile, so a candidate leading
            // only back to the chain counts as a dead end.
            CollectSegmentsAtPoint(K, SegmentEnd(K), onward);
            const int continues = onward.GetCount() > 0 ? 1 : 0;
            const double length = GetProfileSegmentLength(K);
            // Puts all turns on one scale: a left turn of 90 degrees gives +pi/2, straight on 0, a
            // right turn of 90 degrees -pi/2. The largest value is the farthest left, and among
            // right turns the shallowest.
            const double signedAngle = rank == 0 ? -angle : angle;
            int take = 0;
            // Going on outweighs the turn: a candidate with a further segment replaces a dead end
            // whatever its angle, and a dead end never replaces it.
            if (continues != bestContinues) {
                take = continues == 1;
            } else if (rank >= bestRank) {
                take = signedAngle > bestAngle + QV_RESABS ||
                       (std::fabs(signedAngle - bestAngle) <= QV_RESABS && length > bestLength + QV_RESABS);
            }
            if (take) {
                best = K;
                bestContinues = continues;
                bestRank = rank;
                bestAngle = signedAngle;
                bestLength = length;
            }
        }
    }
    if (!best) return 0;
    chain.AddUnique(best);
    m_profile->Remove(best);
    return 1;
}

// Returns the chain from the far end of the forward walk through the start segment to the far end
// of the backward walk. Without an outer start the result is empty, and segments reached by
// neither walk stay in m_profile.
MillTurnSegmentList AAQVMillTurn::OrderProfileSegments() {
    MillTurnSegmentList result;
    if (!m_profile) return result;
    MillTurnSegmentList outerCandidates;
    QVProfileSegment* startOuter = FindStartSegment(outerCandidates, 1);
    if (!startOuter) return result;
    AlignSegmentCurve(startOuter);
    MillTurnSegmentList innerCandidates;
    // The inner start does not begin a walk; it only decides which segment of an inner pair keeps
    // its extent.
    QVProfileSegment* startInner = FindStartSegment(innerCandidates, 2);
    MillTurnSegmentList outerPairs;
    MillTurnSegmentList innerPairs;
    FindParallelOverlapPairs(outerCandidates, outerPairs);
    FindParallelOverlapPairs(innerCandidates, innerPairs);
    if (innerPairs.GetCount() > 0) {
        if (!startInner) return result;
        AlignSegmentCurve(startInner);
        m_hasSegmentPartners = 1;
        TrimParallelOverlapPairs(innerPairs, startInner);
    }
    if (outerPairs.GetCount() > 0) {
        m_hasSegmentPartners = 1;
        TrimParallelOverlapPairs(outerPairs, startOuter);
    }
    const QVPosition S = SegmentStart(startOuter);
    const QVPosition E = SegmentEnd(startOuter);
    const QVPosition s = TurnAxisFoot(S);
    const QVPosition e = TurnAxisFoot(E);
    // For a start segment from (0,5) to (10,5) about the x axis, A is +x, R is +y and the normal
    // +z. Run the other way, both A and the normal change sign, so left still points away from the
    // axis.
    const QVUnitVector A = normalise(e - s);
    const QVUnitVector R = normalise(S - s);
    m_profileNormal = normalise(QVVector(A) * QVVector(R));
    m_profileInPlaneDirection = R;

    MillTurnSegmentList forward;
    forward.Append(startOuter);
    m_profile->Remove(startOuter);
    int guard = 0;
    while (ExtendProfileChain(forward) && ++guard < 100000) {
    }
    MillTurnSegmentList backward;
    if (m_profile->GetCount() > 0) {
        // The walk extends from the end of the last segment, so the start segment is reversed to
        // offer its other end. The in-plane direction needs no change, since IsJointAcceptable
        // orients it for each turn.
        ReverseSegment(startOuter);
        backward.Append(startOuter);
        m_profileNormal = -m_profileNormal;
        guard = 0;
        while (ExtendProfileChain(backward) && ++guard < 100000) {
        }
    }
    // The forward segments are listed last to first but keep their walking direction, so they run
    // against the order of the result while the backward ones run along it.
    for (int i = forward.GetCount() - 1; i >= 0; --i)
        if (forward[i] != startOuter) result.AddUnique(forward[i]);
    result.AddUnique(startOuter);
    for (int i = 0; i < backward.GetCount(); ++i) result.AddUnique(backward[i]);
    return result;
}
