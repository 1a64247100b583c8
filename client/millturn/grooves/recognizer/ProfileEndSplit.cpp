// The profile's axial ends: a turned part may end on a curved face (a sphere, torus or cone closing
// it) whose furthest point along the axis is no vertex of the profile. The face is split by the
// circle through that point about the axis and the split boundary replaces the profile edge, so
// that the end faces and the outer profile are bounded at the part's axial extreme. The boundary
// splice is shared with the undercut arcs.
#include <cmath>

#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTolerance.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/TqvEdgeElement.h"
#include "millturn/grooves/recognizer/AaqvGrooveRecogniser.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/callback/TurnAttributes.h"

namespace {

// Absolute slack for comparing x positions and heights when an end is chosen and when its extreme
// is tested. Differences up to 1e-8 count as equal, so coordinate noise does not cause a split.
constexpr double kEndSplitTol = 1e-8;
// A vertex this close to the axis point of the extreme (1000 e - e) is the extreme itself, as the
// pole of a spherical cap is.
constexpr double kOnAxisPoint = 9.99e-6;

// Null or an entity of another kind gives null, so a caller can follow a link and cast in one
// step, then test only the result.
AaqvVertex* SplitVertexOf(AaqvEntity* e) {
    return e && e->IsKind(2) ? static_cast<AaqvVertex*>(e) : nullptr;
}
AaqvEdge* SplitEdgeOf(AaqvEntity* e) {
    return e && e->IsKind(1) ? static_cast<AaqvEdge*>(e) : nullptr;
}

AaqvEdge* MakeSplitEdge(const QVCoEdge& q) {
    const int kind = AaqvCurveKind(q, nullptr, nullptr);
    if (kind == 0)
        return new AaqvLine(q);
    if (kind == 1)
        return new AaqvArc(q);
    return new AaqvEdge(q);
}

// The face's extreme point along the direction carried into the profile half-plane: its foot on
// the X axis, and that foot moved by the point's distance from the axis along +Y.
int ExtremeInHalfPlane(const QVFace& face, const QVVector& direction, QVPosition& foot, double& radius,
                       QVPosition& inPlane) {
    // A null face or a failed search returns 0 with the outputs untouched. Otherwise the point is
    // turned about the X axis into the upper half-plane: (10, 3, 4) gives the foot (10, 0, 0), the
    // radius 5 and the in-plane point (10, 5, 0).
    if (face.IsNull())
        return 0;
    QVPosition x;
    if (!FindFaceExtremePos(face, direction, QVVector(0.0, 1.0, 0.0), QVVector(0.0, 0.0, 1.0), x))
        return 0;
    foot = QVPosition(x.x(), 0.0, 0.0);
    radius = foot.distance(x);
    inPlane = QVPosition(x.x(), radius, 0.0);
    return 1;
}

} // namespace

// The circle is only a tool for the imprint and is deleted whether or not the face was divided.
// The imprint's own answer is returned, and the two end splits go on only when it is 1.
int AaqvGrooveRecogniser::ImprintCircleOnFace(const QVPosition& centre, const QVUnitVector& normal,
                                              double radius, const QVFace& face) {
    if (face.IsNull())
        return 0;
    QVModelOps ops;
    QVCurve circle = ops.CreateCircle(centre, normal, radius);
    if (circle.IsNull())
        return 0;
    const int imprinted = ops.ImprintCurveOnFace(circle, face);
    circle.DeleteCurve();
    return imprinted;
}

// Finds the new boundary by walking the loop from the coedge before the removed edge to the one
// after it. What lies between becomes new profile edges joined by new vertices, while from and to
// stay the same objects. It returns 0 when an argument is null or the walk fails.
int AaqvGrooveRecogniser::ReplaceEdgeByBoundary(AaqvVertex* from, AaqvEdge* removed, AaqvVertex* to,
                                                const QVCoEdge& before, const QVCoEdge& after,
                                                const QVFace& partFace) {
    if (!m_profile || !from || !removed || !to || before.IsNull() || after.IsNull())
        return 0;
    // Bounds the walk, which would otherwise circle for ever if the after coedge were not on the
    // same loop.
    const int bound = m_profile->GetEntityCount() + 1;
    QVTagList listed;
    bool reached = false;
    for (QVCoEdge q = before.GetNext(); !q.IsNull() && listed.num_entry() <= bound; q = q.GetNext()) {
        if (q.GetTag() == after.GetTag()) {
            reached = true;
            break;
        }
        listed.push(q.GetTag());
    }
    // Only tags have been gathered so far, so leaving here keeps the profile list and its links as
    // they were.
    if (!reached || listed.num_entry() == 0)
        return 0;
    // The removed edge leaves the list but is kept in m_retired and not deleted, because its model
    // face and face tags are still read for each new edge below.
    m_profile->Remove(removed);
    m_retired.AddUnique(removed);
    RefreshFaceLinks(m_sectionBody);
    AQVList<AaqvEntity*> made;
    AaqvEntity* previous = from;
    for (int i = 0; i < listed.num_entry(); ++i) {
        const QVCoEdge q(listed[i]);
        // The last piece ends at the existing vertex to, the earlier ones at a new vertex. Three
        // pieces therefore give three edges and two new vertices.
        AaqvVertex* end = i + 1 == listed.num_entry() ? to : new AaqvVertex(q.GetEndPos().GetValue());
        AaqvEdge* edge = MakeSplitEdge(q);
        // The pieces of a split face stand for the part face the face stood for.
        const QVFace piece = edge->GetAdjacentFace();
        QVFace linked;
        if (!piece.IsNull())
            GetPartLinkedFace(linked, piece);
        // A piece that already has a part link keeps it. The part face read before the imprint is
        // attached only where the link is missing.
        if (!piece.IsNull() && linked.IsNull() && !partFace.IsNull())
            AttachPartLink(piece, partFace);
        // Asked after the link step above, so that a link just attached can count. Without a
        // linked face the edge takes over the model face of the removed one.
        const QVFace model = edge->GetLinkedPartFace();
        edge->SetModelFace(model.IsNull() ? removed->GetModelFace() : model);
        if (TqvEdgeElement* element = MakeEdgeElement(edge)) {
            m_splicedElements.Append(element);
            edge->AddElement(element);
        }
        edge->SetFaceTags(removed->GetFaceTags());
        edge->NextRef() = end;
        end->PrevRef() = edge;
        // previous is from on the first pass and then the vertex that ended the last piece, which
        // makes the chain unbroken from from to to. The link leaving to is not touched.
        previous->next = edge;
        edge->PrevRef() = previous->IsKind(2) ? previous : nullptr;
        previous = end;
        made.Append(edge);
        made.Append(end);
    }
    // The last entry of made is to, which is in the list already, so the loop stops one short. Two
    // pieces give from, e1, v1, e2, to, which keeps vertices and edges alternating as the steps of
    // two elsewhere require.
    for (int i = 0; i + 1 < made.GetCount(); ++i)
        m_profile->InsertBefore(made[i], to);
    // Even entries of made are edges and odd ones vertices. The edges are classified first, then
    // the vertices, and last from, which is not in made.
    for (int i = 0; i < made.GetCount(); i += 2)
        made[i]->Classify();
    for (int i = 1; i < made.GetCount(); i += 2)
        made[i]->Classify();
    from->Classify();
    return 1;
}

// Needs a profile that starts with a vertex and has its vertices at even positions. If either end
// cannot be determined, neither is split.
void AaqvGrooveRecogniser::SplitProfileEnds() {
    if (!m_profile || m_profile->GetEntityCount() == 0)
        return;
    AaqvVertex* first = SplitVertexOf(m_profile->GetEntity(0));
    if (!first)
        return;
    const int count = m_profile->GetEntityCount();
    // dir +1 picks the rightmost vertex and the side reaching further right, -1 the leftmost.
    const auto choose = [&](int dir, AaqvVertex*& extreme, AaqvVertex*& chosen) -> bool {
        AaqvVertex* best = first;
        for (int k = 2; k < count; k += 2) {
            AaqvVertex* v = SplitVertexOf(m_profile->GetEntity(k));
            if (!v)
                continue;
            // Multiplying by dir lets one comparison serve both ends. With dir -1, a vertex at x 2
            // against a best at x 5 gives 3 and wins. At equal x the lower vertex wins.
            const double dx = dir * (v->GetPosition().x() - best->GetPosition().x());
            if (dx > kEndSplitTol || (std::fabs(dx) <= kEndSplitTol &&
                                      v->GetPosition().y() < best->GetPosition().y() - kEndSplitTol))
                best = v;
        }
        extreme = best;
        AaqvEdge* out = SplitEdgeOf(best->next);
        AaqvEdge* in = SplitEdgeOf(best->prev);
        AaqvVertex* next = out ? SplitVertexOf(out->next) : nullptr;
        AaqvVertex* prev = in ? SplitVertexOf(in->prev) : nullptr;
        if (!out || !in || !next || !prev)
            return false;
        const bool outCurved = out->curveType != 0, inCurved = in->curveType != 0;
        int side = 0; // 1 outgoing, -1 incoming
        if (outCurved && inCurved) {
            // With curves on both sides, the side whose face reaches further along dir wins. For
            // dir 1, extremes at 10.5 outgoing and 10.2 incoming give 0.3 and so side 1. A tie
            // goes to the smaller radius, and side stays 0 if either extreme is not found.
            const QVVector along(dir, 0.0, 0.0);
            QVPosition fo, fi, po, pi;
            double ro = 0.0, ri = 0.0;
            const int haveOut = ExtremeInHalfPlane(out->GetAdjacentFace(), along, fo, ro, po);
            const int haveIn = ExtremeInHalfPlane(in->GetAdjacentFace(), along, fi, ri, pi);
            if (haveOut && haveIn) {
                const double d = dir * (po.x() - pi.x());
                if (d > kEndSplitTol)
                    side = 1;
                else if (d < -kEndSplitTol)
                    side = -1;
                else
                    side = po.y() < pi.y() - kEndSplitTol ? 1 : -1;
            }
        } else if (outCurved) {
            side = 1;
        } else if (inCurved) {
            side = -1;
        }
        chosen = best;
        // The far vertex of the curved side replaces the extreme only when it lies nearer the
        // axis: an extreme at height 4 gives way to a neighbour at height 0. With side 0 the
        // extreme itself is kept.
        AaqvVertex* beside = side == 1 ? next : side == -1 ? prev : nullptr;
        if (beside && beside->GetPosition().y() < best->GetPosition().y() - kEndSplitTol)
            chosen = beside;
        return true;
    };
    AaqvVertex *right = nullptr, *v = nullptr, *left = nullptr, *w = nullptr;
    if (!choose(1, right, v) || !choose(-1, left, w))
        return;
    // Both ends were chosen before either split, since a split changes the list that the choice
    // runs over. The left split still reads its links afresh and so sees edges spliced in by the
    // right one.
    SplitRightEnd(v, right);
    SplitLeftEnd(w, left);
}

// Splits the edge leaving v, and only if it is curved and its face reaches past v. r is the
// rightmost vertex and serves only the radial step test.
void AaqvGrooveRecogniser::SplitRightEnd(AaqvVertex* v, AaqvVertex* r) {
    if (!m_profile || !v || !r)
        return;
    AaqvEdge* e = SplitEdgeOf(v->next);
    if (!e || e->curveType == 0)
        return;
    const QVFace face = e->GetAdjacentFace();
    QVPosition foot, t;
    double radius = 0.0;
    if (!ExtremeInHalfPlane(face, QVVector(1.0, 0.0, 0.0), foot, radius, t))
        return;
    if (foot.distance(v->GetPosition()) < kOnAxisPoint)
        return;
    // With v at x 10, a face reaching 10.5 is split, while one reaching only 10.000000005 is
    // within the tolerance and left alone.
    if (!(t.x() > v->GetPosition().x() + kEndSplitTol))
        return;
    // An end that steps radially at the extreme already has its vertex there.
    if (e->curveType != 1 && v != r) {
        const auto* radial = SplitEdgeOf(r->next);
        if (radial && radial->curveType == 0 &&
            (radial->directionCode == 'C' || radial->directionCode == 'G') &&
            std::fabs(r->GetPosition().x() - t.x()) < QV_RESABS)
            return;
    }
    AaqvVertex* n = SplitVertexOf(e->next);
    AaqvEdge* in = SplitEdgeOf(v->prev);
    AaqvEdge* after = n ? SplitEdgeOf(n->next) : nullptr;
    if (!n || !in || !after || face.IsNull())
        return;
    // The coedges come from the neighbours because the edge between them is the one to be
    // replaced. They and the part link are read before the imprint alters the face.
    const QVCoEdge c1 = in->GetCoEdge(), c2 = after->GetCoEdge();
    QVFace partFace;
    GetPartLinkedFace(partFace, face);
    if (ImprintCircleOnFace(foot, QVUnitVector(1.0, 0.0, 0.0), radius, face) != 1)
        return;
    ReplaceEdgeByBoundary(v, e, n, c1, c2, partFace);
}

// The mirror of SplitRightEnd: the edge arriving at w is tested, and its face must reach further
// left than w. With w at x 0, an extreme at -0.5 leads to a split.
void AaqvGrooveRecogniser::SplitLeftEnd(AaqvVertex* w, AaqvVertex* l) {
    if (!m_profile || !w || !l)
        return;
    AaqvEdge* e = SplitEdgeOf(w->prev);
    if (!e || e->curveType == 0)
        return;
    const QVFace face = e->GetAdjacentFace();
    QVPosition foot, t;
    double radius = 0.0;
    if (!ExtremeInHalfPlane(face, QVVector(-1.0, 0.0, 0.0), foot, radius, t))
        return;
    if (foot.distance(w->GetPosition()) < kOnAxisPoint)
        return;
    if (!(t.x() < w->GetPosition().x() - kEndSplitTol))
        return;
    if (e->curveType != 1 && w != l) {
        // The radial step is looked for on the edge arriving at l, as the profile runs into the
        // left end where it runs out of the right one.
        const auto* radial = SplitEdgeOf(l->prev);
        if (radial && radial->curveType == 0 &&
            (radial->directionCode == 'C' || radial->directionCode == 'G') &&
            std::fabs(l->GetPosition().x() - t.x()) < QV_RESABS)
            return;
    }
    AaqvVertex* m = SplitVertexOf(e->prev);
    AaqvEdge* before = m ? SplitEdgeOf(m->prev) : nullptr;
    AaqvEdge* out = SplitEdgeOf(w->next);
    if (!m || !before || !out || face.IsNull())
        return;
    const QVCoEdge c1 = before->GetCoEdge(), c2 = out->GetCoEdge();
    QVFace partFace;
    GetPartLinkedFace(partFace, face);
    if (ImprintCircleOnFace(foot, QVUnitVector(-1.0, 0.0, 0.0), radius, face) != 1)
        return;
    // The splice still follows the profile's direction, so the start vertex m of the edge comes
    // first and w last.
    ReplaceEdgeByBoundary(m, e, w, c1, c2, partFace);
}
