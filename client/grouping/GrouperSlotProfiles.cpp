// Slot profile extension: the arcs of a blind slot's bottom outline that run along convex model
// edges (blends the slot's outline was cut around) are replaced by the extension of their
// neighbouring segments, and the top outline follows.
#include <algorithm>
#include <memory>
#include <unordered_set>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MDLFace.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "featuremodel/CMfgShape.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "grouping/GrouperSupport.h"
#include "grouping/SlotProfileSegments.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "profiles/builder/ProfileBuilder.h"

namespace gs = groupingsupport;
using slotprofile::ArcThrough;
using slotprofile::Coords;
using slotprofile::End;
using slotprofile::Meetings;
using slotprofile::NeighbourKind;
using slotprofile::Reshape;
using slotprofile::Start;

namespace {

// Bounds both the coedges read from one loop and the number of features followed in one chain.
constexpr int kMaxLoopCoEdges = 100000;

// Opposite directions count as parallel too, since the cross product vanishes for both. Its length
// is compared with a fixed tolerance, so pass unit vectors to make the test one of angle alone. A
// vector of near zero length is parallel to nothing.
int Parallel(const QVVector& a, const QVVector& b) {
    const QVVector x = a * b;
    if (a.len() <= QV_RESABS || b.len() <= QV_RESABS) return 0;
    return x.len() < QV_RESABS ? 1 : 0;
}

int CircleOf(const QVProfileSegment* s, QVPosition& centre, QVVector& axis, double& radius) {
    return QVCurve(s->GetCurve()).GetCircleParams(centre, axis, radius);
}

}  // namespace

// Circles of equal radius also match when they are shifted along their common axis. With radius 5
// and axis z, centres (0,0,0) and (0,0,10) give 1, while (0,0,0) and (10,0,0) give 0, because that
// shift is across the axis.
int IsSameCircle(const QVVector& axis1, const QVVector& axis2, const QVPosition& centre1, const QVPosition& centre2,
                 double radius1, double radius2) {
    if (!(std::fabs(radius1 - radius2) < 1e-8)) return 0;
    if (centre1 == centre2) return 1;
    return Parallel(axis1, axis2) && Parallel(normalise(centre1 - centre2), axis1) ? 1 : 0;
}

// With reinsert set, a listed segment keeps its place and an unlisted one is appended, so repeated
// calls never duplicate it. Without reinsert it is only taken out. The result is the place it
// held, or -1. For {q, n}, reinserting p gives {q, n, p} and -1. The segment itself is not freed.
int ReplaceSegmentInList(AQVList<QVProfileSegment*>& list, QVProfileSegment* segment, int reinsert) {
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list[i] != segment) continue;
        list.remove(i);
        if (reinsert) list.InsertAt(segment, i);
        return i;
    }
    if (reinsert) list.Append(segment);
    return -1;
}

// The edge queries need an edge, so the trimmed curve is wrapped in a temporary wire body. Both
// are deleted before returning, and a failure to build either gives 0.
int IsPointOnTrimmedCurve(int curve, const QVPosition& start, const QVPosition& end, const QVPosition& point) {
    QVCurve trimmed = MakeTrimmedCurve(QVCurve(curve), start, end);
    if (trimmed.IsNull()) return 0;
    QVBody wire;
    int on = 0;
    double low = 0.0, high = 0.0;
    int f1 = 0, f2 = 0;
    trimmed.GetParamRange(low, high, f1, f2);
    if (MakeCurveWireBody(trimmed, QVInterval(low, high), wire) && !wire.IsNull()) {
        const QVEdge edge = wire.GetFirstEdge();
        if (!edge.IsNull()) {
            on = edge.IsOnEdge(point);
            // The direct edge test may miss a point within tolerance, so the distance to the
            // closest point has the last word.
            if (!on) {
                QVPosition closest;
                double t = 0.0;
                if (GetClosestPointOnEdge(edge, point, closest, &t) && closest.distance(point) < QV_RESABS - 1e-8)
                    on = 1;
            }
        }
        wire.DeleteBody();
    }
    DeleteCurveEntity(trimmed);
    return on;
}

// When the query fails the input position comes back, so a caller that measures the distance to
// the result gets zero.
QVPosition GetClosestPointOnFace(int face, const QVPosition& position) {
    const MILResult<QVPosition> p = MDLFace(face).GetClosestPointOn(position);
    return p.GetStatus() == MIL_OK ? p.GetValue() : position;
}

// Steps from the arc's midpoint slightly away from the centre and asks whether that point is still
// on the face. With centre (0,0) and midpoint (5,0) the probe lies just beyond x = 5: a face
// outside the circle contains it and gives 1, while for a disc inside the circle the closest point
// is back on the arc.
int IsArcConcaveToFace(int coedge, int simplified) {
    const QVCoEdge c(coedge);
    QVPosition centre;
    if (simplified) {
        if (c.GetSimpleCurveKind(&centre, nullptr) != 1) return 0;
    } else {
        QVVector axis;
        double radius = 0.0;
        if (!c.GetEdge().GetCircleParams(centre, axis, radius)) return 0;
    }
    const QVPosition mid = c.GetMidPos();
    const QVPosition moved = mid + QVVector(normalise(mid - centre)) * (2 * QV_RESABS);
    const QVPosition closest = GetClosestPointOnFace(c.GetFace().GetTag(), moved);
    return closest.distance(moved) < 1e-8 ? 1 : 0;
}

int CMfgFeatureGrouper::ExtendSlotProfiles(CMfgPtrList& features) {
    for (CMfgFeature* F : gs::Items(features)) {
        // The set guards one chain only. A follower that is also listed itself is visited again
        // from its own entry.
        std::unordered_set<CMfgFeature*> seen;
        for (CMfgFeature* x = F; x && seen.insert(x).second && static_cast<int>(seen.size()) < kMaxLoopCoEdges;) {
            CMfgMillingFeature* m = gs::AsMilling(x);
            if (x->GetType() == 6 && m && m->GetEndType() == 1) ExtendSlotProfile(x);
            CMfgFeature* next = nullptr;
            x->GetNextFeature(next);
            x = next;
        }
    }
    // This is the length of the list, not the number of slots whose outline changed.
    return features.GetCount();
}

void CMfgFeatureGrouper::ExtendSlotProfile(CMfgFeature* F) {
    CMfgMillingFeature* m = gs::AsMilling(F);
    if (!m) return;
    const double draft = m->GetDraftAngle();
    // The new top outline is made as a shifted copy of the bottom one, which fits only walls
    // without draft. Both sheets must exist, since each is matched against its replacement.
    if (!(draft > -1e-8 && draft < 1e-8) || m->GetBottomProfileSheet() == 0 || m->GetTopProfileSheet() == 0) return;
    RebuildSlotProfile(F);
}

void CMfgFeatureGrouper::RebuildSlotProfile(CMfgFeature* F) {
    CMfgMillingFeature* m = gs::AsMilling(F);
    AQVOrderedMap<int, int> edges;
    m->GetBottomEdgeEdgeMap(edges);
    const int sheet = m->GetBottomProfileSheet();
    const int face = gs::FirstFaceOf(sheet);
    if (face == 0) return;
    QVTagList tags;
    QVFace(face).GetOuterLoop().GetCoEdges(tags);
    // The coedges keep their order round the outer loop; finding neighbours and runs by position
    // relies on that.
    std::vector<int> coedges;
    for (int i = 0; i < tags.num_entry() && i < kMaxLoopCoEdges; ++i) coedges.push_back(tags[i]);
    AQVList<int> selected;
    SelectConvexEdgeArcs(coedges, edges, static_cast<int>(coedges.size()), selected);
    DropArcRuns(coedges, selected);
    ReplaceArcsInProfile(F, selected, sheet, coedges);
}

void CMfgFeatureGrouper::SelectConvexEdgeArcs(const std::vector<int>& coedges, const AQVOrderedMap<int, int>& edges,
                                              int count, AQVList<int>& selected) {
    auto modelEdge = [&](int coedge) {
        int model = 0;
        // A sheet edge without an entry leaves the model edge at 0, which the tests below treat as
        // not convex and as having no tangent join.
        edges.Lookup(QVCoEdge(coedge).GetEdge().GetTag(), model);
        return model;
    };
    auto convex = [&](int coedge) {
        const int model = modelEdge(coedge);
        if (model == 0) return 0;
        const int code = GetEdgeFirstCoEdge(QVEdge(model)).GetConvexity();
        return code == 0 || code == 2 || code == 5 ? 1 : 0;
    };
    for (int i = 0; i < count; ++i) {
        const QVCoEdge R(coedges[i]);
        // The starting value is neither 0 nor 1, so if the query leaves it unset the curve still
        // goes through the simplified test.
        int type = 8;
        MILEdge(R.GetEdge().GetTag()).GetCurveType(type, 0);
        int simplified = 0;
        if (type != 0 && type != 1) {
            type = R.GetSimpleCurveKind(nullptr, nullptr);
            simplified = 1;
        }
        if (type != 1 || !IsArcConcaveToFace(coedges[i], simplified) || !convex(coedges[i])) continue;
        // The indices wrap round the closed loop: with four coedges, the first has index 3 before
        // it and index 1 after it.
        const int prev = coedges[(i + count - 1) % count], next = coedges[(i + 1) % count];
        const QVEdge e(modelEdge(coedges[i]));
        int tangent = 0;
        // Tangency is measured on the model edges, at the end they share with the arc's edge, and
        // not on the sheet's own edges. One smooth neighbour is enough to set the flag.
        for (int other : {prev, next}) {
            const int m = modelEdge(other);
            QVPosition shared;
            if (m == 0 || !FindCommonEndPosition(e, QVEdge(m), &shared, nullptr)) continue;
            QVPosition p;
            double t = 0.0;
            QVUnitVector ta, tb;
            const MILEdge a(e.GetTag()), b(m);
            if (GetClosestPointOnEdge(e, shared, p, &t) && a.GetParamInfo(t, nullptr, &ta).GetStatus() == MIL_OK &&
                GetClosestPointOnEdge(QVEdge(m), shared, p, &t) &&
                b.GetParamInfo(t, nullptr, &tb).GetStatus() == MIL_OK && Parallel(ta, tb))
                tangent = 1;
        }
        // An arc that joins smoothly is left out only if a neighbour also runs along a convex
        // edge. A smooth arc between two neighbours that are not convex is still selected, as is
        // any arc without a smooth join.
        if (!tangent || (!convex(prev) && !convex(next))) selected.Append(coedges[i]);
    }
}

// ReplaceArcSegment needs an unselected segment on each side of an arc, so neighbouring selected
// arcs are given up together. For L1 A1 A2 L2 A3 L3 with all three arcs selected, only A3 stays
// selected.
void CMfgFeatureGrouper::DropArcRuns(const std::vector<int>& coedges, AQVList<int>& selected) {
    std::vector<int> run;
    for (int c : coedges) {
        if (selected.Find(c)) {
            run.push_back(c);
            continue;
        }
        if (run.size() >= 2)
            for (int r : run) selected.Remove(r);
        run.clear();
    }
}

QVProfileSegment* CMfgFeatureGrouper::AddCoEdgeSegment(int coedge, AQVList<QVProfileSegment*>& segments) {
    const QVCoEdge c(coedge);
    const QVCurve curve = c.GetCurve();
    if (curve.IsNull()) return nullptr;
    double a[3], b[3];
    Coords(GetCoEdgeStartPos(c), a);
    Coords(GetCoEdgeEndPos(c), b);
    // The list passed in holds the segment for later deletion; the map only points to it, so that
    // ReplaceArcSegment can find it by coedge.
    auto* s = new QVProfileSegment(curve.GetTag(), a, b, 0);
    segments.Append(s);
    m_SegmentMap[coedge] = s;
    return s;
}

void CMfgFeatureGrouper::ReplaceArcsInProfile(CMfgFeature* F, const AQVList<int>& selected, int oldBottom,
                                              const std::vector<int>& coedges) {
    CMfgMillingFeature* m = gs::AsMilling(F);
    const int n = static_cast<int>(coedges.size());
    if (!m || selected.GetCount() == 0 || n == 0) return;
    // The walk starts at an unselected coedge, so the first arc finds its predecessor ahead of it
    // in the order. If every coedge is selected there is nothing to extend and the outline stays.
    int S = -1;
    for (int i = 0; i < n && S < 0; ++i)
        if (!selected.Find(coedges[i])) S = i;
    if (S < 0) return;
    std::vector<int> order;
    for (int i = 0; i < n; ++i) order.push_back(coedges[(S + i) % n]);
    AQVList<QVProfileSegment*> all, profile;
    // One coedge without a curve gives up the new outline, but the run still goes on to the
    // cleanup at the end.
    int complete = 1;
    for (int c : order)
        if (!AddCoEdgeSegment(c, all)) complete = 0;
    if (complete) {
        for (int i = 0; i < n; ++i) {
            const int P = order[i], Q = order[(i + n - 1) % n], N = order[(i + 1) % n];
            // The neighbours of an arc are skipped because replacing the arc lists them too. For
            // L0 A1 L2 L3, the turn of A1 lists L0 and L2, and L3 is listed on its own turn.
            if (selected.Find(Q) || selected.Find(N)) continue;
            if (selected.Find(P)) {
                ReplaceArcSegment(N, P, Q, profile);
            } else if (!m_TakenMap.Contains(P)) {
                QVProfileSegment* s = nullptr;
                m_SegmentMap.Lookup(P, s);
                m_TakenMap[P] = s;
                profile.Append(s);
            }
        }
    }

    QVUnitVector normal;
    int newBottom = 0;
    if (complete && gs::PlaneNormalOf(gs::FirstFaceOf(oldBottom), normal)) {
        // Merging can leave a single segment that closes on itself, such as a full circle. It has
        // no partner to be joined to, so the sheet is made straight from its curve.
        if (profile.GetCount() == 1) {
            const int curve = profile[0]->GetCurve();
            double corner[3];
            profile[0]->GetStartPos(corner);
            newBottom = TheModelOps().MakeSheetFromCurves(1, &curve, corner, normal, nullptr, 0.0).GetTag();
        } else if (profile.GetCount() > 1) {
            ProfileBuilder builder;
            if (builder.OrientClosedProfile(&profile, normal, &builder, 0, 0, 0.0, 0.0))
                newBottom = builder.GetBody().GetTag();
        }
    }
    int newTop = 0;
    const int oldTop = m->GetTopProfileSheet();
    if (newBottom != 0) {
        const int topFace = gs::FirstFaceOf(oldTop);
        QVUnitVector up;
        if (gs::PlaneNormalOf(topFace, up)) {
            const QVPosition t = gs::InnerPointOf(topFace);
            const QVPosition p = gs::InnerPointOf(gs::FirstFaceOf(newBottom));
            QVBody copy = QVBody(newBottom).Copy();
            // The copy moves along the normal of the old top by the distance between the planes. A
            // bottom at z = 0 under a top at z = 10 is shifted by (0,0,10).
            if (!copy.IsNull() && gs::MoveBody(copy, gs::OnPlane(p, t, up) - p)) newTop = copy.GetTag();
        }
    }
    // Matching and transfer read the old edges and the maps keyed by them, so they must finish
    // before the old sheets are deleted below.
    AQVOrderedMap<int, int> bottomMatch, topMatch, bottomProfile, bottomEdges, topProfile, topEdges;
    MatchSheetEdges(newBottom, oldBottom, bottomMatch);
    MatchSheetEdges(newTop, oldTop, topMatch);
    TransferEdgeMaps(bottomMatch, F, newBottom, bottomProfile, bottomEdges, 1);
    TransferEdgeMaps(topMatch, F, newTop, topProfile, topEdges, 0);
    CMfgMillingFeatureParameterizer parameterizer;
    auto shapeOf = [&](int sheet) {
        CMfgShape* shape = nullptr;
        parameterizer.CreateMfgShapeFromFace(QVFace(gs::FirstFaceOf(sheet)), shape);
        return shape;
    };
    // The new bottom is taken only if both maps received at least one entry. Otherwise the feature
    // keeps its old sheet, maps and shape, and the new sheet is dropped.
    if (newBottom != 0 && bottomProfile.GetCount() > 0 && bottomEdges.GetCount() > 0) {
        m->SetBottomProfileSheet(newBottom);
        m->SetBottomEdgeFaceMap(bottomProfile);
        m->SetBottomEdgeEdgeMap(bottomEdges);
        delete m->GetBottomShape();
        m->SetBottomShape(shapeOf(newBottom));
        gs::DeleteSheet(oldBottom);
    } else {
        gs::DeleteSheet(newBottom);
    }
    // The top changes only after the new bottom was accepted, so a new top never stands over an
    // old bottom.
    if (newTop != 0 && topProfile.GetCount() > 0 && topEdges.GetCount() > 0 && newBottom != 0 &&
        m->GetBottomProfileSheet() == newBottom) {
        m->SetTopProfileSheet(newTop);
        m->SetTopEdgeFaceMap(topProfile);
        m->SetTopEdgeEdgeMap(topEdges);
        delete m->GetTopShape();
        m->SetTopShape(shapeOf(newTop));
        gs::DeleteSheet(oldTop);
    } else {
        gs::DeleteSheet(newTop);
    }
    // The profile list and both maps only borrow these segments, so all of them are freed once,
    // through this list. The maps are emptied with them, or the next slot would find dangling
    // pointers.
    DeleteQVProfile(all);
    m_SegmentMap.RemoveAll();
    m_TakenMap.RemoveAll();
}

// Segments are reshaped in place, and the outline runs a to b along q, b to c along the arc p, and
// c to d along n. Each result keeps a and d as its outer ends, so the rest of the outline still
// connects.
void CMfgFeatureGrouper::ReplaceArcSegment(int N, int P, int Q, AQVList<QVProfileSegment*>& list) {
    QVProfileSegment *q = nullptr, *p = nullptr, *n = nullptr;
    m_SegmentMap.Lookup(Q, q);
    m_SegmentMap.Lookup(P, p);
    m_SegmentMap.Lookup(N, n);
    if (!q || !p || !n) return;
    const QVPosition a = Start(q), b = End(q), c = Start(n), d = End(n);
    const QVPosition mQ = QVCoEdge(Q).GetMidPos(), mN = QVCoEdge(N).GetMidPos();
    QVPosition centre;
    QVVector axis;
    double radius = 0.0;
    CircleOf(p, centre, axis, radius);
    QVModelOps& ops = TheModelOps();
    // The fallback: all three segments stay in the outline, each at the place it already holds or
    // appended in running order.
    auto keepAll = [&]() {
        for (QVProfileSegment* s : {q, p, n}) ReplaceSegmentInList(list, s, 1);
    };
    // The three segments leave the list and `kept` takes the lowest place they held.
    auto mergeInto = [&](QVProfileSegment* kept) {
        int lowest = -1;
        for (QVProfileSegment* s : {q, p, n}) {
            const int at = ReplaceSegmentInList(list, s, 0);
            if (at >= 0 && (lowest < 0 || at < lowest)) lowest = at;
        }
        const int qWasListed = lowest >= 0;
        if (qWasListed)
            list.InsertAt(kept, lowest);
        else
            list.Append(kept);
        // All three coedges now lead to the merged segment, so an arc that follows N extends that
        // one and not a segment already taken out.
        m_SegmentMap[Q] = kept;
        m_SegmentMap[P] = kept;
        m_SegmentMap[N] = kept;
    };
    const int kq = NeighbourKind(QVCoEdge(Q)), kn = NeighbourKind(QVCoEdge(N));
    if (kq == 0 && kn == 0) {
        const QVUnitVector tQ = QVCoEdge(Q).GetMidTangent(), tN = QVCoEdge(N).GetMidTangent();
        if (Parallel(tQ, tN)) {
            // Two parallel lines are one line when the step between their midpoints runs the same
            // way. Lines from (0,0) to (4,0) and (6,0) to (10,0) become one from (0,0) to (10,0).
            if (Parallel(normalise(mQ - mN), tQ)) {
                Reshape(p, ops.CreateLine(a, d), a, d);
                mergeInto(p);
            } else {
                // Parallel lines that are offset never meet, so the arc becomes the straight chord
                // between its ends.
                Reshape(p, ops.CreateLine(b, c), b, c);
                keepAll();
            }
            return;
        }
        int ok = 0;
        const std::vector<QVPosition> xs = Meetings(q, n, ok);
        if (!ok) {
            keepAll();
            return;
        }
        // The corner is accepted only within the arc's own circle. For an arc from (8,0) to (10,2)
        // centred on (10,0) with radius 2, the lines meet at the centre and are extended to it.
        // Centred on (8,2), the corner (10,0) is about 2.83 away, so the chord is used.
        if (!xs.empty() && xs[0].distance(centre) <= radius + 1e-8) {
            const QVPosition X = xs[0];
            Reshape(q, ops.CreateLine(a, X), a, X);
            Reshape(n, ops.CreateLine(X, d), X, d);
            ReplaceSegmentInList(list, q, 1);
            ReplaceSegmentInList(list, n, 1);
            return;
        }
        Reshape(p, ops.CreateLine(b, c), b, c);
        keepAll();
        return;
    }
    int ok = 0;
    const std::vector<QVPosition> xs = Meetings(q, n, ok);
    if (!ok || (kq != 1 && kn != 1)) {
        keepAll();
        return;
    }
    if (kq == 1 && kn == 1) {
        QVPosition cq, cn;
        QVVector aq, an;
        double rq = 0.0, rn = 0.0;
        if (!xs.empty() && CircleOf(q, cq, aq, rq) && CircleOf(n, cn, an, rn) && cq.distance(cn) < 1e-7 &&
            std::fabs(rq - rn) < 1e-8 && Parallel(aq, an)) {
            // Pieces of the same curve close up, so the arc ends where it began; pieces of
            // separate but equal circles are joined from a to d.
            const QVPosition end = q->GetCurve() == n->GetCurve() ? a : d;
            QVCurve arc = ArcThrough(cq, aq, rq, a, end, mN);
            if (!arc.IsNull()) {
                Reshape(q, arc, a, end);
                mergeInto(q);
                return;
            }
        }
        keepAll();
        return;
    }
    // One line and one circle: they are extended to the meeting point nearest the line's middle.
    QVProfileSegment* line = kq == 0 ? q : n;
    QVProfileSegment* circle = kq == 0 ? n : q;
    const QVPosition lineMid = kq == 0 ? mQ : mN, circleMid = kq == 0 ? mN : mQ;
    if (xs.empty()) {
        keepAll();
        return;
    }
    // A line can cut the circle twice. With the line's middle at (2,0) and a circle of radius 3
    // centred on (10,0), the meetings are at x = 7 and x = 13, and x = 7 is taken.
    QVPosition X = xs[0];
    for (const QVPosition& x : xs)
        if (x.distance(lineMid) < X.distance(lineMid)) X = x;
    QVPosition cc;
    QVVector ca;
    double cr = 0.0;
    // The meeting point must again lie within the arc's circle, or the extension would reach
    // beyond the place that the arc cut out.
    if (X.distance(centre) > radius + 1e-8 || !CircleOf(circle, cc, ca, cr)) {
        keepAll();
        return;
    }
    if (line == q) {
        Reshape(q, ops.CreateLine(a, X), a, X);
        Reshape(n, ArcThrough(cc, ca, cr, X, d, circleMid), X, d);
    } else {
        Reshape(q, ArcThrough(cc, ca, cr, a, X, circleMid), a, X);
        Reshape(n, ops.CreateLine(X, d), X, d);
    }
    // The arc leaves the list while its neighbours keep their places, and they now touch at X.
    ReplaceSegmentInList(list, p, 0);
    ReplaceSegmentInList(list, q, 1);
    ReplaceSegmentInList(list, n, 1);
    m_SegmentMap[Q] = q;
    m_SegmentMap[N] = n;
}

// The map goes from new edge to old edge. An extended segment still passes through the midpoint of
// the edge it came from, which is what pairs them; a replaced arc normally finds no partner. Each
// new edge is used once, so if two old edges were merged into one, the first in the old face's
// order claims it.
void CMfgFeatureGrouper::MatchSheetEdges(int newSheet, int oldSheet, AQVOrderedMap<int, int>& match) {
    const int newFace = gs::FirstFaceOf(newSheet), oldFace = gs::FirstFaceOf(oldSheet);
    if (newFace == 0 || oldFace == 0) return;
    QVTagList oldEdges, newEdges;
    GetFaceEdges(MILFace(oldFace), oldEdges);
    GetFaceEdges(MILFace(newFace), newEdges);
    std::vector<int> remaining;
    for (int i = 0; i < newEdges.num_entry(); ++i) remaining.push_back(newEdges[i]);
    for (int i = 0; i < oldEdges.num_entry(); ++i) {
        const QVPosition mid = QVEdge(oldEdges[i]).GetMidPos();
        for (auto it = remaining.begin(); it != remaining.end(); ++it) {
            QVPosition closest;
            double t = 0.0;
            if (!GetClosestPointOnEdge(QVEdge(*it), mid, closest, &t) || !(closest.distance(mid) < 1e-6)) continue;
            match[*it] = oldEdges[i];
            remaining.erase(it);
            break;
        }
    }
}

// Two lookups are chained: new edge to old edge, then old edge to its stored value. If new edge 31
// matches old edge 12 and 12 maps to 7, the result holds 31 to 7. Edges without a match get no
// entry, and a sheet without a face leaves both outputs empty, which makes the caller reject it.
void CMfgFeatureGrouper::TransferEdgeMaps(const AQVOrderedMap<int, int>& match, CMfgFeature* F, int newSheet,
                                          AQVOrderedMap<int, int>& profile, AQVOrderedMap<int, int>& edges,
                                          int bottom) {
    CMfgMillingFeature* m = gs::AsMilling(F);
    const int face = gs::FirstFaceOf(newSheet);
    if (!m || face == 0) return;
    AQVOrderedMap<int, int> ownProfile, ownEdges;
    if (bottom) {
        m->GetBottomProfile(ownProfile);
        m->GetBottomEdgeEdgeMap(ownEdges);
    } else {
        m->GetTopProfile(ownProfile);
        m->GetTopEdgeEdgeMap(ownEdges);
    }
    QVTagList tags;
    GetFaceEdges(MILFace(face), tags);
    for (int i = 0; i < tags.num_entry(); ++i) {
        int old = 0, value = 0;
        if (!match.Lookup(tags[i], old)) continue;
        if (ownProfile.Lookup(old, value)) profile[tags[i]] = value;
        if (ownEdges.Lookup(old, value)) edges[tags[i]] = value;
    }
}
