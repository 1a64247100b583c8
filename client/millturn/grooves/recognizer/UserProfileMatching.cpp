// User turn profiles: stretches of the turned profile that follow one of the user's own profile
// definitions (the turn profile definition file) segment by segment. Each stretch found becomes a
// user profile feature with the definition's names; the pieces of the stretch that dip below its
// level are filled in the stock as matched grooves are, so that later matching runs across them.
#include <cmath>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "geometry/QVTolerance.h"
#include "millturn/grooves/AaqvConstraint.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/TqvTurnedProfile.h"
#include "millturn/grooves/recognizer/AaqvGrooveRecogniser.h"
#include "millturn/grooves/recognizer/GrooveTests.h"
#include "millturn/grooves/recognizer/TurnProfileDefinitions.h"

namespace {

// The kind is tested before the cast, so a null entity or one of another kind gives null and
// callers can chain these lookups without checks of their own.
AaqvVertex* UserVertexOf(AaqvEntity* e) {
    return e && e->IsKind(2) ? static_cast<AaqvVertex*>(e) : nullptr;
}
AaqvEdge* UserEdgeOf(AaqvEntity* e) {
    return e && e->IsKind(1) ? static_cast<AaqvEdge*>(e) : nullptr;
}
// Edges and vertices alternate along the chain, so the next edge is two links on. At an open end
// either link gives null, and so does the result.
AaqvEdge* UserNextEdge(const AaqvEdge* e) {
    const AaqvVertex* v = e ? UserVertexOf(e->next) : nullptr;
    return v ? UserEdgeOf(v->next) : nullptr;
}

// Appends vertex `from`, then each outgoing edge and next vertex up to `to`; at most `bound` edges.
void AppendRun(AaqvFeature* f, AaqvVertex* from, AaqvVertex* to, int bound) {
    f->AddEntity(from, 0);
    AaqvVertex* v = from;
    // The bound ends the walk on a closed chain in which `to` is not met; without it the loop
    // would go round for ever.
    for (int steps = 0; v && v != to && steps < bound; ++steps) {
        AaqvEdge* e = UserEdgeOf(v->next);
        AaqvVertex* n = e ? UserVertexOf(e->next) : nullptr;
        if (!n)
            return;
        f->AddEntity(e, 0);
        f->AddEntity(n, 0);
        v = n;
    }
}

// The trim vertex a segment asks for on its matched edge (1 start, 2 end), or none.
void AddTrimVertex(const QVGenericProfileSegmentDef* segment, AaqvEdge* edge, AQVList<TqvVertex*>& trims) {
    AaqvVertex* v = nullptr;
    if (segment->trimLocation == 1)
        v = UserVertexOf(edge->prev);
    if (segment->trimLocation == 2)
        v = UserVertexOf(edge->next);
    if (v)
        trims.Append(new TqvVertex(v));
}

void DeleteTrims(AQVList<TqvVertex*>& trims) {
    for (int i = 0; i < trims.GetCount(); ++i)
        delete trims[i];
    trims.RemoveAll();
}

// Where a point lies against the line through P along X: 2 on it, 1 above, 3 below, 0 neither.
int PointSide(const QVPosition& p, const QVPosition& q) {
    if (q.is_on_line(QVUnitVector(1.0, 0.0, 0.0), p))
        return 2;
    const QVVector d = q - p;
    if (d.len() <= 0.0)
        return 2;
    // The cross product with X drops the axial part and leaves (0, dz, -dy), so its direction
    // tells the side. With p = (0,5,0) and q = (3,7,0), d is (3,2,0), c points along (0,0,-1) and
    // the answer is 1; q = (3,1,0) gives (0,0,1) and 3. A point out of the XY plane through p has
    // a y part in u and falls through to 0.
    const QVVector c = (d * (1.0 / d.len())) * QVVector(1.0, 0.0, 0.0);
    if (c.len() <= 0.0)
        return 0;
    const QVVector u = c * (1.0 / c.len());
    if (std::fabs(u.x()) < QV_RESNOR && std::fabs(u.y()) < QV_RESNOR) {
        if (std::fabs(u.z() + 1.0) < QV_RESNOR)
            return 1;
        if (std::fabs(u.z() - 1.0) < QV_RESNOR)
            return 3;
    }
    return 0;
}

// 2 when the edge comes down from above the line to it or below, 1 when it rises above it, 3 for
// any other edge whose ends are placed, 0 otherwise.
int EdgeSide(const QVPosition& p, const AaqvEdge* e) {
    const AaqvVertex* s = e ? UserVertexOf(e->prev) : nullptr;
    const AaqvVertex* t = e ? UserVertexOf(e->next) : nullptr;
    if (!s || !t)
        return 0;
    const int a = PointSide(p, s->GetPosition()), b = PointSide(p, t->GetPosition());
    if (a == 0 || b == 0)
        return 0;
    if (a == 1 && (b == 2 || b == 3))
        return 2;
    if (b == 1 && (a == 2 || a == 3))
        return 1;
    return 3;
}

// The list does not delete what it holds, so the features are deleted through their own type
// before it is cleared.
void DeletePieces(AQV_Lin_List& pieces) {
    for (int i = 0; i < pieces.num_entry(); ++i)
        delete static_cast<AaqvFeature*>(pieces[i]);
    pieces.clear();
}

} // namespace

void AaqvGrooveRecogniser::AddUserProfileFeatures(AQV_Lin_List& features) {
    AQVList<QVTurnProfileDef*> definitions;
    ReadProfileDefinitions(definitions);
    for (int i = 0; i < definitions.GetCount(); ++i) {
        QVTurnProfileDef* definition = definitions[i];
        if (!definition)
            continue;
        MatchUserProfile(definition, features);
        // The definition is mirrored in place and not turned back, which does no harm as it is
        // deleted below. The second search runs on the profile as the first one left it, with its
        // matched pieces already filled.
        MirrorDefinition(definition);
        MatchUserProfile(definition, features);
    }
    for (int i = 0; i < definitions.GetCount(); ++i)
        delete definitions[i];
    definitions.RemoveAll();
}

// Each round finds one stretch, splits it, fills its pieces and hands the feature to `features`.
// Until that push the feature belongs to this method, so each earlier exit deletes it.
void AaqvGrooveRecogniser::MatchUserProfile(QVTurnProfileDef* definition, AQV_Lin_List& features) {
    if (!definition || definition->Segments().GetCount() == 0 || !m_profile)
        return;
    // Each accepted match fills at least one piece and so changes the profile; a match that fills
    // nothing would be found again, and ends the search.
    const int bound = m_profile->GetEntityCount() + 1;
    for (int round = 0; round < bound; ++round) {
        AaqvFeature* f = FindUserProfile(definition);
        if (!f)
            return;
        // The segments are recorded before any piece is committed, because committing changes the
        // profile whose edges they are taken from.
        SetFeatureProfileSegments(f);
        AQV_Lin_List pieces;
        // A failed split ends the search for this definition: nothing has changed yet, so the next
        // round would find the same stretch again. The split leaves `pieces` empty when it fails.
        if (!SplitUserProfile(f, pieces)) {
            delete f;
            return;
        }
        aaqv::RecordBoundaryElements(f);
        int ok = 1, committed = 0;
        for (int i = 0; i < pieces.num_entry() && ok; ++i) {
            auto* piece = static_cast<AaqvFeature*>(pieces[i]);
            // A piece without a volume is passed over and does not spoil the match, whereas a
            // failed commit stops the remaining pieces and drops the feature.
            if (!BuildGrooveVolume(piece))
                continue;
            AQV_Lin_List none;
            if (CommitGroove(piece, 0, piece, none))
                ++committed;
            else
                ok = 0;
        }
        DeletePieces(pieces);
        if (!ok) {
            delete f;
            return;
        }
        f->SetSubType(5);
        features.push(f);
        if (committed == 0)
            return;
    }
}

// Tries the definition at each edge of the profile and returns a new feature that the caller owns,
// or null. A later match replaces an earlier one, so the match with the highest start index is
// returned.
AaqvFeature* AaqvGrooveRecogniser::FindUserProfile(QVTurnProfileDef* definition) const {
    if (!m_profile || !definition)
        return nullptr;
    const int n = m_profile->GetEntityCount();
    AQVList<QVGenericProfileSegmentDef*>& segments = definition->Segments();
    const int s = segments.GetCount();
    // Vertices sit at even indices and edges at odd ones. An open profile of 9 entities has (9 -
    // 1) / 2 = 4 edges, so a definition of 5 segments is turned away here.
    if (s == 0 || (n - 1) / 2 < s)
        return nullptr;
    AaqvFeature* result = nullptr;
    for (int k = 1; k < n; k += 2) {
        AaqvEdge* e = UserEdgeOf(m_profile->GetEntity(k));
        if (!e || !SegmentMatchesEdge(e, segments[0]))
            continue;
        AQVList<TqvVertex*> trims;
        AddTrimVertex(segments[0], e, trims);
        bool all = true;
        for (int j = 1; j < s && all; ++j) {
            e = UserNextEdge(e);
            all = e && SegmentMatchesEdge(e, segments[j]);
            if (all)
                AddTrimVertex(segments[j], e, trims);
        }
        if (!all) {
            DeleteTrims(trims);
            continue;
        }
        auto* f = new AaqvFeature;
        f->SetFeatureClass(2);
        const int names = definition->GetNameCount();
        if (names > 0) {
            const char** array = new const char*[names];
            for (int i = 0; i < names; ++i)
                array[i] = definition->GetName(i);
            f->SetNameCount(names);
            f->SetNames(array);
            // This frees just the array of pointers; the strings are reached through the
            // definition and are not freed here.
            delete[] array;
        }
        // Index of the vertex that ends the run. With k = 3 and s = 2 the edges are 3 and 5, the
        // first vertex is 2 and the last is 3 + 4 - 1 = 6. On a closed profile the run can end at
        // n, which is vertex 0 again.
        const int lastAt = k + 2 * s - 1;
        AaqvVertex* first = UserVertexOf(m_profile->GetEntity(k - 1));
        AaqvVertex* last = UserVertexOf(m_profile->GetEntity(lastAt == n ? 0 : lastAt));
        if (first && last)
            AppendRun(f, first, last, s);
        f->SetVertexList(trims);
        // The earlier match is dropped only once the new one is complete, so `result` holds at
        // most one feature.
        delete result;
        result = f;
    }
    return result;
}

// Kind 0 is compared by length and direction, kind 1 by chord, radius and the convexity at both
// ends; other kinds do not match. A free length skips the size tests but not the direction or
// convexity tests. A null segment matches nothing, so a definition holding one is not found.
int AaqvGrooveRecogniser::SegmentMatchesEdge(const AaqvEdge* edge,
                                             const QVGenericProfileSegmentDef* segment) {
    if (!edge || !segment || edge->curveType != segment->kind)
        return 0;
    const AaqvVertex* s = UserVertexOf(edge->prev);
    const AaqvVertex* t = UserVertexOf(edge->next);
    const double span = segment->start.distance(segment->end);
    if (!segment->freeLength) {
        if (segment->kind == 0) {
            if (!(std::fabs(edge->GetLength() - span) < QV_RESABS))
                return 0;
        } else if (segment->kind == 1) {
            if (!s || !t || !(std::fabs(s->GetPosition().distance(t->GetPosition()) - span) < QV_RESABS))
                return 0;
            // The chord alone does not fix an arc: a chord of 6 fits a radius of 3 as well as one
            // of 5.
            double radius = 0.0;
            if (AaqvCurveKind(edge->GetCoEdge(), nullptr, &radius) != 1 ||
                !(std::fabs(radius - segment->radius) < QV_RESABS))
                return 0;
        } else {
            return 0;
        }
    }
    if (segment->kind == 0) {
        if (!(span > 0.0) || edge->GetCoEdge().IsNull())
            return 0;
        const QVVector d = (segment->end - segment->start) * (1.0 / span);
        const QVUnitVector tangent = edge->GetCoEdge().GetMidTangent();
        // The dot product must be +1, so an edge running the opposite way is refused. A segment
        // from (0,0,0) to (3,4,0) gives d = (0.6,0.8,0); a tangent of (-0.6,-0.8,0) yields -1 and
        // fails. This is why the mirrored definition needs a search of its own.
        return std::fabs(d % QVVector(tangent.x(), tangent.y(), tangent.z()) - 1.0) < QV_RESABS ? 1 : 0;
    }
    if (segment->kind == 1) {
        const AaqvConstraint convexity(segment->convexity);
        return s && t && s->Matches(&convexity) && t->Matches(&convexity) ? 1 : 0;
    }
    return 0;
}

// Mirrors the shape along X by reversing the segment order and flipping the y and z steps of each
// segment. Steps (3,-4) then (1,4) become (1,-4) then (3,4).
int AaqvGrooveRecogniser::MirrorDefinition(QVTurnProfileDef* definition) {
    if (!definition)
        return 0;
    AQVList<QVGenericProfileSegmentDef*>& segments = definition->Segments();
    AQVList<QVGenericProfileSegmentDef*> reversed;
    for (int i = segments.GetCount() - 1; i >= 0; --i) {
        QVGenericProfileSegmentDef* d = segments[i];
        if (d) {
            const QVPosition& s = d->start;
            // Starts stay where they were, so neighbouring segments no longer join end to end.
            // Matching is not affected, as it uses just the difference between a segment's own two
            // ends.
            d->end = QVPosition(d->end.x(), 2.0 * s.y() - d->end.y(), 2.0 * s.z() - d->end.z());
            // Reversing the walk makes the old start of a segment its end, so the trim location
            // changes sides with it.
            if (d->trimLocation == 1)
                d->trimLocation = 2;
            else if (d->trimLocation == 2)
                d->trimLocation = 1;
        }
        reversed.Append(d);
    }
    segments.RemoveAll();
    for (int i = 0; i < reversed.GetCount(); ++i)
        segments.Append(reversed[i]);
    return 1;
}

// The first and last edges are left out, and the level is that of vertex 1, where the first edge
// ends. Each piece runs from the latest rise to the edge that comes back to the level. On success
// the caller owns the pieces.
int AaqvGrooveRecogniser::SplitUserProfile(AaqvFeature* f, AQV_Lin_List& pieces) {
    if (!f)
        return 0;
    const int e = f->GetEdgeCount();
    const int v = f->GetVertexCount();
    if (e <= 2 || !f->GetVertex(1) || !f->GetVertex(v - 1))
        return 0;
    const QVPosition p = f->GetVertex(1)->GetPosition();
    int rise = 1;
    for (int j = 1; j <= e - 2; ++j) {
        int c = EdgeSide(p, f->GetEdge(j));
        // The last inner edge closes a piece whatever its side, so a stretch that does not return
        // to the level is still covered. With 6 edges and vertices 1 to 5 at y = 5, 7, 5, 8, 5,
        // the pieces run from vertex 1 to 3 and from 3 to 5.
        if (j == e - 2)
            c = 2;
        if (c == 0) {
            DeletePieces(pieces);
            return 0;
        }
        if (c == 1)
            rise = j;
        if (c != 2)
            continue;
        auto* piece = new AaqvFeature("DUMMY");
        AppendRun(piece, f->GetVertex(rise), f->GetVertex(j + 1), e);
        OrientStepPiece(piece);
        pieces.push(piece);
    }
    return pieces.num_entry() > 0 ? 1 : 0;
}

// Compares the sides on which the last and middle vertices lie from the first one, to choose the
// wall that a line along X from the opposite end must meet. If the ray misses, the reference index
// is set but no closing point is.
void AaqvGrooveRecogniser::OrientStepPiece(AaqvFeature* piece) {
    if (!piece || !piece->HasSeparateWalls())
        return;
    const int e = piece->GetEdgeCount();
    const int v = piece->GetVertexCount();
    const AaqvVertex* v0 = piece->GetVertex(0);
    const AaqvVertex* vn = piece->GetVertex(v - 1);
    const AaqvVertex* vm = piece->GetVertex(v / 2);
    if (e == 0 || !v0 || !vn || !vm)
        return;
    const QVVector x(1.0, 0.0, 0.0);
    // A zero vector is returned as it is, which avoids a division by zero. When both ends are
    // level `a` is zero, and with a middle vertex off that level neither branch applies.
    const auto unitOf = [](const QVVector& d) { return d.len() > 0.0 ? d * (1.0 / d.len()) : d; };
    const QVVector a = unitOf(unitOf(vn->GetPosition() - v0->GetPosition()) * x);
    const QVVector b = unitOf(unitOf(vm->GetPosition() - v0->GetPosition()) * x);
    const auto same = [](const QVVector& p, const QVVector& q) { return (p - q).len() < QV_RESNOR; };
    QVPosition hit;
    // With ends (0,10,0) and (6,6,0) and middle (3,4,0) both vectors are (0,0,1), so the first
    // edge is the reference and the ray from the last vertex meets it at (2,6,0). With the last
    // vertex at (6,12,0) the signs differ, and the ray from the first vertex meets the last edge
    // at (5.25,10,0).
    if (same(a, b)) {
        piece->SetReferenceIndex(0);
        if (RayHitOnEdge(vn->GetPosition(), QVUnitVector(-1.0, 0.0, 0.0), piece->GetEdge(0), hit))
            piece->SetClosingPoint(hit);
    } else if (same(a, b * -1.0)) {
        piece->SetReferenceIndex(e - 1);
        if (RayHitOnEdge(v0->GetPosition(), QVUnitVector(1.0, 0.0, 0.0), piece->GetEdge(e - 1), hit))
            piece->SetClosingPoint(hit);
    }
}

// Replaces the feature's segments, deleting the old ones. Edges lacking an end vertex, a coedge or
// a curve are skipped, so a segment's index need not equal its edge's index.
int AaqvGrooveRecogniser::SetFeatureProfileSegments(AaqvFeature* f) {
    if (!f)
        return 0;
    AQVList<QVProfileSegment*>& segments = f->GetSegments();
    for (int i = 0; i < segments.GetCount(); ++i)
        delete segments[i];
    segments.RemoveAll();
    for (int i = 0; i < f->GetEdgeCount(); ++i) {
        const AaqvEdge* edge = f->GetEdge(i);
        const AaqvVertex* s = edge ? UserVertexOf(edge->prev) : nullptr;
        const AaqvVertex* t = edge ? UserVertexOf(edge->next) : nullptr;
        if (!edge || !s || !t || edge->GetCoEdge().IsNull())
            continue;
        const QVCoEdge coedge = edge->GetCoEdge();
        const QVEdge model = coedge.GetEdge();
        QVCurve curve = model.IsNull() ? QVCurve() : QVCurve(coedge.GetCurve());
        if (curve.IsNull())
            continue;
        QVCurve reversed;
        // An arc's curve must run the way the profile is walked, since the same two ends on a
        // circle taken the other way bound the complementary arc. If no reversed curve can be
        // made, the original is used.
        if (edge->curveType == 1 &&
            (GetEdgeCurveOrientation(model) == 1) != (coedge.GetSense().GetValue() == 1)) {
            reversed = curve.GetReversed();
            if (!reversed.IsNull())
                curve = reversed;
        }
        const QVPosition a = s->GetPosition(), b = t->GetPosition();
        const double start[3] = {a.x(), a.y(), a.z()}, end[3] = {b.x(), b.y(), b.z()};
        segments.Append(new QVProfileSegment(curve.GetTag(), start, end, 0));
        // The reversed curve is a temporary made for this edge, so it is deleted here, after the
        // segment has been built from its tag.
        if (!reversed.IsNull())
            reversed.DeleteCurve();
    }
    return 1;
}
