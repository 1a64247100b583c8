// The second face set of a run with neighbour faces: the given faces that the collection did not
// take but that are turned about the axis, their own profile on the same section sheet, and its
// splicing into the main profile with bridge segments.
#include <cmath>

#include "featuremodel/ProfileEdgeRecord.h"
#include "geometry/QVTolerance.h"
#include "millturn/profile/AAQVMillTurn.h"
#include "millturn/profile/SegmentGeometry.h"
#include "millturn/profile/TurnAxisRelations.h"
#include "millturn/profile/TurnedFaceTests.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/builder/ProfileBuilder.h"
#include "turning/callback/AqvTurnCallback.h"
#include "turning/geometry/TurnAxisGeometry.h"

namespace {

// A point from the interior of the segment. Two segments can share both end points and still
// differ, as an arc and its chord do, so comparing ends alone cannot prove them equal.
QVPosition SegmentIntermediatePoint(const QVProfileSegment* s) {
    double p[3];
    s->GetIntermediatePos(p);
    return QVPosition(p);
}

}  // namespace

// Appends to m_extraFaces and m_extraCoaxialEdges, which BuildNeighbourProfile turns into records.
// Nothing is cleared here, so results of an earlier call stay in the lists. The return value is 1
// even if no face qualified.
int AAQVMillTurn::CollectNeighbourFaces() {
    for (int i = 0; i < m_givenFaces.GetCount(); ++i) {
        const QVFace F(m_givenFaces[i]);
        if (m_faces.Find(F.GetTag()) || !IsTurnedFace(F) || m_rejectedNeighbours.Find(F.GetTag())) continue;
        if (RecognizerSurfaceKind(F) == 0) continue;
        m_extraFaces.AddUnique(F.GetTag());
        QVTagList adjacent;
        GetAdjacentFacesByLoop(F, adjacent, nullptr, nullptr);
        for (int k = 0; k < adjacent.GetCount(); ++k) {
            const QVFace G(adjacent[k]);
            if (!IsTurnedFace(G) || m_rejectedNeighbours.Find(G.GetTag())) continue;
            const QVCoEdge coedge = GetCoEdgeBetweenFaces(F, G, nullptr);
            // G only has to be turned and not rejected. It may be a face of the main collection,
            // so the edge where a neighbour face meets the main set is recorded as well as edges
            // between two neighbours.
            if (!coedge.IsNull()) m_extraCoaxialEdges.AddUnique(coedge.GetEdge().GetTag());
        }
    }
    return 1;
}

// Returns 0 when callback 18 answers 0 or when the faces give no records; in both cases the
// earlier m_extraProfile and its face map are left untouched. A return of 1 means the builder ran,
// not that it produced segments.
int AAQVMillTurn::BuildNeighbourProfile(const QVBody& section) {
    if (aqv_call_turn_callback(18, nullptr) == 0) return 0;
    AQV_Lin_List records;
    BuildFaceProfileRecords(records, m_extraFaces, m_extraCoaxialEdges);
    if (records.num_entry() == 0) return 0;
    ProfileBuilder builder;
    ProfileBuilderOptions options;
    options.SetMakeSheet(0);
    options.SetUseAnalyticFallback(1);
    options.SetAxis(s_axisDirection, s_axisPoint);
    options.CopyInto(builder);
    // The segments of an earlier run are freed before the builder refills the same list.
    ProfileBuilder::FreeProfileSegmentList(m_extraProfile);
    builder.BuildProfileSegments(records, section, m_extraProfile, 1, 0, 0, 0, 0);
    // The map is keyed by segment pointer. Code that deletes a neighbour segment must also remove
    // its key, or the map keeps a dangling pointer that a later allocation could match.
    m_extraSegmentFaces = builder.GetSegmentFaces();
    DeleteProfileRecords(records);
    return 1;
}

// Deletes geometric duplicates, in the same or the opposite direction, within 1e-8. The later
// entry of a pair survives: if entries 0, 2 and 5 coincide, 0 and 2 are marked and 5 stays.
int AAQVMillTurn::RemoveRepeatedSegments(MillTurnSegmentList& list) {
    const int n = list.GetCount();
    if (n <= 1) return 1;
    // A null entry ends the call before anything has been changed.
    for (int i = 0; i < n; ++i)
        if (!list[i]) return 0;
    // Segments are only marked during the pair search, because removing them there would shift the
    // indices. AddUnique matters: entry 0 in a group of three is marked twice but must be deleted
    // once.
    AQVList<QVProfileSegment*> marked;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j) {
            const QVProfileSegment* a = list[j];
            const QVProfileSegment* b = list[i];
            const int sameMid = POSEQ(SegmentIntermediatePoint(a), SegmentIntermediatePoint(b), 1e-8);
            const int same = (POSEQ(SegmentStart(a), SegmentStart(b), 1e-8) && POSEQ(SegmentEnd(a), SegmentEnd(b), 1e-8) && sameMid) ||
                             (POSEQ(SegmentEnd(a), SegmentStart(b), 1e-8) && POSEQ(SegmentStart(a), SegmentEnd(b), 1e-8) && sameMid);
            if (same) marked.AddUnique(list[j]);
        }
    for (int i = 0; i < marked.GetCount(); ++i) {
        list.Remove(marked[i]);
        m_extraSegmentFaces.RemoveKey(marked[i]);
        delete marked[i];
    }
    return 1;
}

// Deletes the segments whose source face lies on side 1 of the axis and keeps the others in their
// order.
int AAQVMillTurn::DropOutwardNeighbourSegments(MillTurnSegmentList& list) {
    AQVList<QVProfileSegment*> kept;
    for (int i = 0; i < list.GetCount(); ++i) {
        QVProfileSegment* s = list[i];
        int face = 0;
        if (s && m_extraSegmentFaces.Lookup(s, face) &&
            GetFaceSideAboutAxis(QVFace(face), QVPosition(), QVUnitVector()) == 1) {
            m_extraSegmentFaces.RemoveKey(s);
            delete s;
            continue;
        }
        // Null entries and segments with no recorded face are kept too, since there is no face to
        // judge them by.
        kept.Append(s);
    }
    list.RemoveAll();
    for (int i = 0; i < kept.GetCount(); ++i) list.Append(kept[i]);
    return 1;
}

// Gives the end of segment i that is farther from the start of the last segment, or of the first
// one when i is itself last. With distances 10 and 4 the end at 10 is taken; a tie takes the
// segment's end point. A list of one has no reference segment and gives 0.
int AAQVMillTurn::GetSegmentFarEnd(const MillTurnSegmentList& list, int i, QVPosition& point) const {
    const int n = list.GetCount();
    if (i >= n || n == 1 || !list[i]) return 0;
    const QVProfileSegment* ref = i < n - 1 ? list[n - 1] : list[0];
    if (!ref) return 0;
    const QVPosition R = SegmentStart(ref);
    const QVPosition s = SegmentStart(list[i]);
    const QVPosition e = SegmentEnd(list[i]);
    point = s.distance(R) > e.distance(R) ? s : e;
    return 1;
}

// Joins the free end P of one segment to the next segment with at most three straight lines. The
// entry point is l, and exit receives the other end, from which the caller continues. Lines are
// added without regard to direction, as the merged list is chained afterwards.
int AAQVMillTurn::BridgeSegmentEnds(const QVProfileSegment* previous, const QVPosition& P,
                                    const QVProfileSegment* next, MillTurnSegmentList& bridges,
                                    QVPosition& exit) const {
    if (!previous || !next) return 0;
    const QVPosition Q = POSEQ(P, SegmentStart(previous), 1e-8) ? SegmentEnd(previous) : SegmentStart(previous);
    const QVPosition N1 = SegmentStart(next);
    const QVPosition N2 = SegmentEnd(next);
    const QVPosition d = TurnAxisFoot(P);
    const QVPosition f = TurnAxisFoot(N1);
    const QVPosition h = TurnAxisFoot(N2);
    QVPosition l;
    // The end axially closer to P is entered first. With P at station 0 and ends at 5 and 8, the
    // end at 5 wins. If both are equally far, as on a segment square to the axis, the end with the
    // smaller radius wins.
    if (std::fabs(d.distance(f) - d.distance(h)) <= 1e-8)
        l = TurnRadialDistance(N1) > TurnRadialDistance(N2) ? N2 : N1;
    else
        l = d.distance(f) < d.distance(h) ? N1 : N2;
    // Set before the early returns below, so the caller gets a valid exit even when no bridge is
    // needed.
    exit = POSEQ(l, N1, 1e-8) ? N2 : N1;
    const QVPosition t = TurnAxisFoot(l);
    auto add = [&](const QVPosition& a, const QVPosition& b) {
        QVProfileSegment* s = MakeLineSegment(a, b);
        if (s) bridges.AddUnique(s);
    };
    if (P.distance(l) <= QV_RESABS) return 1;
    // Equal feet mean that both points lie at the same station, so one line is enough.
    if (POSEQ(d, t, 1e-8)) {
        add(P, l);
        return 1;
    }
    const QVPosition w = TurnAxisFoot(exit);
    const QVPosition q = TurnAxisFoot(Q);
    const double rP = TurnRadialDistance(P);
    const double rl = TurnRadialDistance(l);
    // The next segment spans P's station at l's end and P is farther out. The previous segment is
    // prolonged beyond P by the axial gap. For example, Q (station 20, radius 30), P (10, 30), l
    // (7, 20) and exit (15, 20) give X at (7, 30), straight above l.
    if (rP > rl && d.distance(t) + d.distance(w) <= t.distance(w) + 1e-8) {
        const QVPosition X = P + d.distance(t) * QVVector(normalise(P - Q));
        add(X, P);
        add(X, l);
        return 1;
    }
    // The mirrored case: l is at least as far out and its station falls within the previous
    // segment, so the next segment is prolonged beyond l instead. P (10, 20), Q (2, 20), l (7, 30)
    // and exit (1, 30) give X at (10, 30).
    if (rP <= rl && t.distance(d) + t.distance(q) <= d.distance(q) + 1e-8) {
        const QVPosition X = l + d.distance(t) * QVVector(normalise(l - exit));
        add(X, l);
        add(X, P);
        return 1;
    }
    // With no overlap the bridge goes by way of the axis: P (10, 20) and l (30, 15) drop to
    // stations 10 and 30, joined by a line along the axis. An end already on the axis needs no
    // drop line.
    if (!POSEQ(P, d, 1e-8)) add(P, d);
    if (!POSEQ(l, t, 1e-8)) add(l, t);
    if (!POSEQ(d, t, 1e-8)) add(d, t);
    return 1;
}

// Walks from the first main segment through the neighbours in list order to the last main segment,
// so two neighbours need three joins. On a return of 0, bridges may already hold segments, which
// the caller must delete.
int AAQVMillTurn::BuildBridgeSegments(const MillTurnSegmentList& main, const MillTurnSegmentList& neighbour,
                                      MillTurnSegmentList& bridges) const {
    if (main.GetCount() == 0) return 0;
    QVPosition P;
    if (!GetSegmentFarEnd(main, 0, P)) return 0;
    const QVProfileSegment* previous = main[0];
    for (int i = 0; i < neighbour.GetCount(); ++i) {
        const QVProfileSegment* segment = neighbour[i];
        if (!segment) return 0;
        QVPosition exit;
        if (!BridgeSegmentEnds(previous, P, segment, bridges, exit)) return 0;
        previous = segment;
        P = exit;
    }
    QVPosition exit;
    return BridgeSegmentEnds(previous, P, main[main.GetCount() - 1], bridges, exit);
}

// What happens to the neighbour segments depends on where this stops. If no nearest segment or no
// order is found they are deleted here; if bridging fails they stay in the neighbour list,
// ordered; after that they pass to main.
int AAQVMillTurn::MergeNeighbourProfile(MillTurnSegmentList& main, MillTurnSegmentList& neighbour) {
    if (neighbour.GetCount() == 0 || main.GetCount() == 0) return 0;
    ProfileBuilder builder;
    QVProfileSegment* nearest = nullptr;
    builder.FindNearestSegment(main[0], &neighbour, nearest);
    if (!nearest) {
        // Map keys go first, while the pointers are still valid.
        for (int i = 0; i < neighbour.GetCount(); ++i) m_extraSegmentFaces.RemoveKey(neighbour[i]);
        DeleteProfileSegments(neighbour);
        neighbour.RemoveAll();
        return 0;
    }
    neighbour.Remove(nearest);
    neighbour.InsertAt(nearest, 0);
    AQV_Lin_List ordered;
    if (!builder.OrderSegmentsByNearestEnd(&neighbour, ordered)) {
        for (int i = 0; i < neighbour.GetCount(); ++i) m_extraSegmentFaces.RemoveKey(neighbour[i]);
        DeleteProfileSegments(neighbour);
        neighbour.RemoveAll();
        return 0;
    }
    // Only the pointers are dropped; the same segments return in the new order.
    neighbour.RemoveAll();
    for (int i = 0; i < ordered.num_entry(); ++i) neighbour.Append(static_cast<QVProfileSegment*>(ordered[i]));
    MillTurnSegmentList bridges;
    if (!BuildBridgeSegments(main, neighbour, bridges)) {
        DeleteProfileSegments(bridges);
        return 0;
    }
    // The neighbour segments and bridges now belong to the main profile.
    for (int i = 0; i < neighbour.GetCount(); ++i) {
        if (!neighbour[i]) return 0;
        main.AddUnique(neighbour[i]);
    }
    // Emptied so that the segments do not stand in two lists.
    neighbour.RemoveAll();
    for (int i = 0; i < bridges.GetCount(); ++i) main.AddUnique(bridges[i]);
    AQV_Lin_List chain;
    const double tolerance = 1e-8;
    // By now main holds the neighbours and bridges, so a 0 from here does not mean that main is
    // unchanged.
    if (!builder.ChainProfileSegments(&main, chain, &tolerance)) return 0;
    main.RemoveAll();
    for (int i = 0; i < chain.num_entry(); ++i) main.AddUnique(static_cast<QVProfileSegment*>(chain[i]));
    return 1;
}
