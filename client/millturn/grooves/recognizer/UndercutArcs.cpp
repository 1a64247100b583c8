// Undercut arcs: a convex profile arc on a toroidal face whose material reaches beyond the arc
// radially, the face's extreme point towards +Y (or -Y) lying inside the arc, as on a rounded bead.
// Such an arc would spoil the groove matching, so its face is split along the circle about the
// axis through that extreme point and the arc gives way to the edges of the split.
#include <cmath>

#include "geometry/QVIntersect3D.h"
#include "geometry/QVTolerance.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/recognizer/AaqvGrooveRecogniser.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/callback/TurnAttributes.h"

namespace {

constexpr double kUndercutPointTol = 1e-8;

AaqvVertex* UndercutVertexOf(AaqvEntity* e) {
    return e && e->IsKind(2) ? static_cast<AaqvVertex*>(e) : nullptr;
}
AaqvEdge* UndercutEdgeOf(AaqvEntity* e) {
    return e && e->IsKind(1) ? static_cast<AaqvEdge*>(e) : nullptr;
}

bool SamePoint(const QVPosition& a, const QVPosition& b) {
    // The tolerance applies to each coordinate separately, not to the distance between the points.
    return std::fabs(a.x() - b.x()) < kUndercutPointTol && std::fabs(a.y() - b.y()) < kUndercutPointTol &&
           std::fabs(a.z() - b.z()) < kUndercutPointTol;
}

// The face's extreme point towards +Y (side 1) or -Y (side 0), ties by +Z, then +X.
int RadialExtreme(const QVFace& face, int side, QVPosition& extreme) {
    return FindFaceExtremePos(face, QVVector(0.0, side == 1 ? 1.0 : -1.0, 0.0), QVVector(0.0, 0.0, 1.0),
                              QVVector(1.0, 0.0, 0.0), extreme);
}

} // namespace

void AaqvGrooveRecogniser::DetectUndercutArcs() {
    if (!m_profile || m_profile->GetEntityCount() == 0 || !UndercutVertexOf(m_profile->GetEntity(0)))
        return;
    for (int side : {1, 0}) {
        // The walk begins at the second vertex, so the first edge of the profile is not examined;
        // ReplaceUndercutArc needs an edge before the arc as well.
        for (int k = 2; k < m_profile->GetEntityCount(); k += 2) {
            AaqvVertex* v = UndercutVertexOf(m_profile->GetEntity(k));
            AaqvEdge* a = v ? UndercutEdgeOf(v->next) : nullptr;
            if (!a || a->curveType != 1)
                continue;
            const QVCoEdge coedge = a->GetCoEdge();
            if (coedge.IsNull())
                continue;
            const QVPosition s = coedge.GetStartPos().GetValue(), m = coedge.GetMidPos(),
                             e = coedge.GetEndPos().GetValue();
            QVPosition centre;
            double radius = 0.0;
            if (AaqvCurveKind(coedge, &centre, &radius) != 1)
                continue;
            const QVFace face = a->GetAdjacentFace();
            int kind = 0, approximated = 0;
            if (face.IsNull() || !GetFaceSurfaceKindAndApprox(face, kind, approximated) || kind != 3)
                continue;
            QVPosition x;
            // An extreme point at an end of the arc means that the profile already has a vertex
            // there, so a split would add nothing.
            if (!RadialExtreme(face, side, x) || SamePoint(x, s) || SamePoint(x, e))
                continue;
            int count = 0;
            QVPosition* points = nullptr;
            // A line through the start point along X must cut the circle twice. An arc of radius 1
            // about the origin starting at (1, 0) gives two points; one starting at its top (0, 1)
            // only touches the line and is passed over.
            if (!QVIntersectLineCircle(s, QVUnitVector(1.0, 0.0, 0.0), centre, radius, count, points))
                continue;
            if (points)
                points->RemovePositions();
            if (count != 2)
                continue;
            const bool beyond = side == 1 ? m.y() > centre.y() + QV_RESABS : m.y() < centre.y() - QV_RESABS;
            // The product of the two chords gives the turning direction. For (1, 0), (0, 1), (-1,
            // 0) the chords are (-1, 1) and (-1, -1), z is 2 and its share of the length is 1, so
            // the arc runs counter-clockwise. The midpoint also lies above the centre, which is
            // what side 1 asks for.
            const QVVector turn = (m - s) * (e - m);
            const bool counterClockwise = turn.len() > 0.0 && turn.z() / turn.len() > QV_RESABS;
            if (!beyond || !counterClockwise)
                continue;
            UndercutArc entry;
            entry.vertex = v;
            entry.face = face;
            entry.side = side;
            // The entry is keyed by the coedge tag and keeps a plain pointer to the vertex before
            // the arc, so that vertex must still exist when SplitUndercutArcs uses it.
            m_undercutArcs.SetAt(coedge.GetTag(), entry);
            m_undercutArcTags.AddUnique(coedge.GetTag());
        }
    }
}

int AaqvGrooveRecogniser::SplitUndercutArcs(AQV_Lin_List& candidates) {
    int result = 0;
    for (int c = 0; c < candidates.num_entry(); ++c) {
        auto* k = static_cast<AaqvFeature*>(candidates[c]);
        if (!k || k->GetEntityCount() == 0)
            continue;
        AQVList<int> tags;
        AaqvVertex* v0 = UndercutVertexOf(k->GetEntity(0));
        AaqvVertex* vn = UndercutVertexOf(k->GetEntity(k->GetEntityCount() - 1));
        AaqvEdge* a = v0 ? UndercutEdgeOf(v0->next) : nullptr;
        AaqvEdge* b = vn ? UndercutEdgeOf(vn->prev) : nullptr;
        if (a && b && k->FindEntity(a, nullptr) && k->FindEntity(b, nullptr)) {
            tags.AddUnique(a->GetCoEdge().GetTag());
            tags.AddUnique(b->GetCoEdge().GetTag());
        }
        bool all = true;
        // Both end edges of the chain have to be recorded undercut arcs; one ordinary end edge
        // leaves the candidate out.
        for (int i = 0; i < tags.GetCount() && all; ++i)
            all = m_undercutArcTags.Find(tags[i]) != 0;
        if (!all)
            continue;
        // An arc once replaced is not split again: its face already has the circle.
        AQVOrderedMap<int, UndercutArc>::POSITION pos = m_undercutArcs.GetStartPosition();
        while (pos) {
            int tag = 0;
            UndercutArc entry;
            m_undercutArcs.GetNextAssoc(pos, tag, entry);
            if (entry.replaced)
                continue;
            // All recorded arcs not yet replaced are tried here, not just those of this candidate.
            // A failed one stays unmarked and is tried again for the next candidate that passes.
            if (ReplaceUndercutArc(entry.vertex, entry.face, entry.side)) {
                entry.replaced = 1;
                // The entry is a local copy, so the mark has to be written back into the map.
                m_undercutArcs.SetAt(tag, entry);
            }
        }
        result = 1;
    }
    return result;
}

int AaqvGrooveRecogniser::ReplaceUndercutArc(AaqvVertex* v, const QVFace& face, int side) {
    if (!v || !m_profile)
        return 0;
    // The arc needs an edge on both sides, because the coedges of these neighbours bound the
    // stretch that is replaced.
    AaqvEdge* arc = UndercutEdgeOf(v->next);
    AaqvEdge* p = UndercutEdgeOf(v->prev);
    AaqvVertex* w = arc ? UndercutVertexOf(arc->next) : nullptr;
    AaqvEdge* q = w ? UndercutEdgeOf(w->next) : nullptr;
    if (!arc || !p || !w || !q || face.IsNull())
        return 0;
    QVPosition x;
    // The extreme point is taken before the imprint, while the face is still whole.
    if (!RadialExtreme(face, side, x))
        return 0;
    // The turning axis is the X axis here. An extreme point (12, 30, 0) has its foot at (12, 0, 0)
    // and gives a circle of radius 30, and so does (12, -30, 0).
    const QVPosition foot(x.x(), 0.0, 0.0);
    const double radius = foot.distance(x);
    const QVCoEdge ca = p->GetCoEdge(), cb = q->GetCoEdge();
    QVFace partFace;
    // The linked part face is looked up before the imprint changes the face, and is then passed on
    // for the edges that take the arc's place.
    GetPartLinkedFace(partFace, face);
    if (ImprintCircleOnFace(foot, QVUnitVector(1.0, 0.0, 0.0), radius, face) != 1)
        return 0;
    return ReplaceEdgeByBoundary(v, arc, w, ca, cb, partFace);
}
