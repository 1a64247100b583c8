// Open (kind-7) pockets whose faces continue across smooth concave corners into a closed ring of
// side faces become one kind-3 pocket: the ring grown from the open pocket's ends, its faces at the
// top and bottom, its extent along the axis between unobstructed extremes, and the merge over the
// pocket list with the kind-1 pockets beside the ring allowed to refuse it.
#include <cfloat>
#include <cmath>

#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

// Null gets 8, which matches none of the codes tested in this file, so a null coedge drops out of
// those tests.
int RingCode(const QVCoEdge& c) {
    return c.IsNull() ? 8 : McPocketRunCache::GetCoEdgeConvexity(c);
}

QVTagList RingOuterCoEdges(const QVFace& face) {
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    return outer;
}

// Lies in the face's tangent plane, square to the edge at its midpoint; IsPathClear uses its sign
// to tell which way the edge faces.
QVUnitVector InFaceNormal(const QVCoEdge& c) {
    const QVPosition m = c.GetMidPos();
    return normalise(c.GetFace().GetNormalAtPos(m) * c.GetMidTangent());
}

} // namespace

// --- Ring geometry -----------------------------------------------------------------------------------

int IsPositionSet(const QVPosition& p) {
    // Plus or minus DBL_MAX in x marks a position that was not found; y and z are not looked at.
    return std::fabs(p.x() - DBL_MAX) <= QV_RESABS || std::fabs(p.x() + DBL_MAX) <= QV_RESABS ? 0 : 1;
}

// Tells whether the way from a to b is free of concave edges that lead out of the chain. An unset
// end or a zero distance counts as clear. With a at height 0 and b at 10, an edge at height 4
// whose in-face normal points down blocks the way; the same edge at height 12 does not.
int IsPathClear(const QVPosition& a, const QVPosition& b, const QVCoEdge& current, const AQVList<int>& chain) {
    if (!IsPositionSet(a) || !IsPositionSet(b) || a.distance(b) <= QV_RESABS)
        return 1;
    const QVUnitVector d = normalise(b - a);
    for (int i = 0; i < chain.GetCount(); ++i) {
        const QVFace r(chain[i]);
        QVPosition p2;
        QVPosition p3;
        GetChainFaceBaseLine(r, chain, p2, p3);
        // Without a base line of some length there is no width to test against, and e could not be
        // normalised.
        if (p2.distance(p3) <= QV_RESABS)
            continue;
        const QVUnitVector e = normalise(p2 - p3);
        const QVTagList outer = RingOuterCoEdges(r);
        for (int k = 0; k < outer.num_entry(); ++k) {
            const QVCoEdge q(outer[k]);
            if (q == current)
                continue;
            const int code = RingCode(q);
            if (code != 1 && code != 3)
                continue;
            const QVFace across = q.GetAdjacentFace();
            // Edges between two chain faces are the corners of the ring and do not obstruct it.
            if (across.IsNull() || chain.Find(across.GetTag()))
                continue;
            // An edge blocks when its in-face normal points against the travel from a to b.
            if (!(InFaceNormal(q) % d <= -QV_RESABS))
                continue;
            // The midpoint matters for an edge spanning the full width: its ends project onto p2
            // and p3, which IsPointBetween excludes, and the midpoint alone falls between them.
            const QVPosition points[3] = {GetCoEdgeStartPos(q), q.GetMidPos(), GetCoEdgeEndPos(q)};
            int across_base = 0;
            for (const QVPosition& x : points)
                across_base = across_base || IsPointBetween(x.project(p2, e), p2, p3);
            if (!across_base)
                continue;
            for (const QVPosition& x : points)
                if (IsPointBetween(x.project(a, d), a, b))
                    return 0;
        }
    }
    return 1;
}

// Looks for an outer edge with code 0 or 2 that passes through the position, and returns the face
// that resolving the blend there leads to. The first hit ends the search; without one the result
// is a null face.
QVFace FindFaceAcrossBlendAtPosition(const QVFace& face, const QVPosition& position) {
    if (face.IsNull())
        return QVFace();
    McPocketRecognitionContext context;
    QVFace found;
    const QVTagList outer = RingOuterCoEdges(face);
    for (int i = 0; i < outer.num_entry() && found.IsNull(); ++i) {
        const QVCoEdge s(outer[i]);
        const int code = RingCode(s);
        if ((code != 0 && code != 2) || !s.GetEdge().IsOnEdge(position))
            continue;
        QVCoEdge reached;
        CflFeature* blend = nullptr;
        int n = 0;
        context.ResolveBlendedEdge(s, reached, blend, n, 1);
        if (!reached.IsNull())
            found = reached.GetFace();
    }
    // The context has to be released on the way out. The early return above comes before it is
    // created, so this is the one place needed.
    free_pocket_recognition_context(&context);
    return found;
}

// Finds the highest and lowest point of each chain face along the axis and collects the faces
// reached from there. The return value is 1 for a non-empty chain even if nothing was collected,
// so BuildMergedPocket checks the two lists instead.
int CollectChainEndFaces(const AQVList<int>& chain, const QVUnitVector& axis, AQVList<int>& top,
                         AQVList<int>& bottom) {
    if (chain.GetCount() == 0)
        return 0;
    const QVFace first(chain[0]);
    const QVPosition x0 = McPocketRunCache::GetFaceInnerPoint(first);
    // The first face's normal and its cross product with the axis serve as the secondary
    // directions for the whole chain, so extremes are picked in the same frame on each face.
    const QVUnitVector nf = first.GetNormalAtPos(x0);
    const QVUnitVector u = normalise(axis * nf);
    for (int i = 0; i < chain.GetCount(); ++i) {
        const QVFace f(chain[i]);
        QVPosition high;
        QVPosition low;
        FindFaceExtremePos(f, axis, nf, u, high);
        FindFaceExtremePos(f, -axis, nf, u, low);
        const QVFace s = FindFaceAcrossBlendAtPosition(f, high);
        const QVFace r = FindFaceAcrossBlendAtPosition(f, low);
        // A face counts only if both of its ends lead somewhere; one missing end drops the other
        // too.
        if (s.IsNull() || r.IsNull())
            continue;
        // A face of the ring itself cannot close the ring at the top or bottom.
        if (!chain.Find(s.GetTag()))
            top.AddUnique(s.GetTag());
        if (!chain.Find(r.GetTag()))
            bottom.AddUnique(r.GetTag());
    }
    return 1;
}

// --- Merge into kind-3 pockets ----------------------------------------------------------------------

int McBlindPocketRecognizer::BuildMergedPocket(QVMcPocketFeature* pocket, QVMcPocketFeature*& merged) {
    merged = nullptr;
    if (!pocket || pocket->GetKind() != 7)
        return 0;
    const AQVList<int> sides(pocket->GetFaceList9());
    // Two sides are needed so that the first and last faces are different starting points.
    if (sides.GetCount() < 2)
        return 0;
    const QVUnitVector a = normalise(pocket->GetAxis());
    AQVList<int> before;
    AQVList<int> after;
    // The pocket's own sides are excluded in both walks, so neither can run back through the
    // pocket.
    GrowLinkedFaceChain(before, QVFace(sides[0]), a, sides);
    GrowLinkedFaceChain(after, QVFace(sides[sides.GetCount() - 1]), a, sides);
    if (before.GetCount() == 0 && after.GetCount() == 0)
        return 0;
    AQVList<int> ring;
    // This chain was grown away from the first side, so it is added backwards to keep neighbours
    // adjacent. With before 21, 22, sides 1, 2 and after 31, the ring is 22, 21, 1, 2, 31.
    for (int i = before.GetCount() - 1; i >= 0; --i)
        ring.AddUnique(before[i]);
    ring.AddAllUnique(sides);
    // On a closed ring both walks can reach the same faces; the unique add keeps each face once.
    ring.AddAllUnique(after);
    // Only a ring that closes makes a pocket; its end faces are looked for after that is known.
    if (McPocketRunCache::GetSharedEdges(QVFace(ring[ring.GetCount() - 1]), QVFace(ring[0])).num_entry() == 0)
        return 0;
    AQVList<int> top;
    AQVList<int> bottom;
    CollectChainEndFaces(ring, a, top, bottom);
    AQVList<int> walls;
    const AQVList<CflFeature*> blends = SplitBlendFaces(ring, walls);
    const double depth = MeasureFaceRingExtent(ring, a, top, bottom);
    if (depth < QV_RESABS || top.GetCount() == 0 || bottom.GetCount() == 0)
        return 0;
    McPocketRecord record;
    record.Kind = 3;
    record.Axis = a;
    record.Faces5 = top;
    record.Faces6 = bottom;
    record.WallFaces = walls;
    record.Faces9 = ring;
    CollectLongestSharedEdges(record.CornerEdges, ring);
    record.AuxValue = depth;
    record.Blends = blends;
    if (!m_context.BuildPocketFeature(record, merged) || !merged)
        return 0;
    // Marked merged for the pocket list (flag 10) and for the profiler, which leaves such pockets
    // out of its local profiles (mark D).
    merged->SetAuxFlag10(1);
    merged->SetMarkD(1);
    return 1;
}

// Works in two stages: it first decides every merge against the unchanged list, then removes the
// consumed pockets and adds the merged ones. Changing the list earlier would shift the indices of
// the running loop.
void McBlindPocketRecognizer::MergeKindSevenFeatures(AQVList<QVMcPocketFeature*>& features) {
    AQVList<QVMcPocketFeature*> consumed;
    AQVList<QVMcPocketFeature*> kept;
    const int n = features.GetCount();
    for (int i = 0; i < n; ++i) {
        QVMcPocketFeature* f = features[i];
        if (!f || f->GetKind() != 7 || consumed.Find(f))
            continue;
        QVMcPocketFeature* merged = nullptr;
        if (!BuildMergedPocket(f, merged) || !merged)
            continue;
        AQVList<QVMcPocketFeature*> others(features);
        others.Remove(f);
        AQVList<QVMcPocketFeature*> group;
        CollectSharedOpenPockets(merged, others, group);
        // The group holds all kind-7 pockets that this ring replaces, including the one it grew
        // from. They are taken out of rest, which leaves the pockets that may refuse the merge.
        group.AddUnique(f);
        AQVList<QVMcPocketFeature*> rest(features);
        for (int k = 0; k < group.GetCount(); ++k)
            rest.Remove(group[k]);
        if (IsMergeAllowed(merged, rest)) {
            // Adding uniquely matters because the entries are deleted later: a pocket listed twice
            // would be deleted twice.
            consumed.AddAllUnique(group);
            kept.AddUnique(merged);
        } else {
            // The refused pocket's faces go back to the open pockets they came from.
            delete merged;
            for (int k = 0; k < group.GetCount(); ++k)
                AttachMcPocketFeatureFaceAttribs(group[k]);
        }
    }
    for (int i = 0; i < consumed.GetCount(); ++i) {
        // Taken out of the list before deletion, so the list holds no dangling pointer.
        features.Remove(consumed[i]);
        delete consumed[i];
    }
    for (int i = 0; i < kept.GetCount(); ++i) {
        features.AddUnique(kept[i]);
        // Done after the consumed pockets are gone, so the merged pocket is the last to write its
        // face attributes.
        AttachMcPocketFeatureFaceAttribs(kept[i]);
    }
}
