// The wall walk of a bottom region: from the start of a run of region edges along concave edges
// of the candidate face, every region edge is tied to a wall; corners where the walk may not go on
// are skipped by resuming further along the loop, else the region is refused.
#include <cmath>

#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindBottomFaceTests.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketRecognitionContext.h"

namespace {

// Null stands for both no face and a face without a blend feature, so the corner tests can pass on
// the tag of a missing neighbour.
CflFeature* RegionFaceBlend(int face) {
    if (face == 0)
        return nullptr;
    McPocketRecognitionContext context;
    CflFeature* blend = nullptr;
    return context.GetFaceCflFeature(face, blend) ? blend : nullptr;
}

int BlendStatus(int face) {
    return RegionFaceBlend(face) != nullptr ? 1 : 0;
}

// The corner at the start of the coedge is tangent: the previous coedge ends in its direction.
int IsTangentCorner(const QVCoEdge& c, const QVCoEdge& r) {
    if (c.IsNull() || r.IsNull())
        return 0;
    return parallel(c.GetStartTangent(), r.GetEndTangent(), QV_RESABS) == 1 ? 1 : 0;
}

int AcrossTag(const QVCoEdge& coedge) {
    return coedge.GetAdjacentFace().GetTag();
}

// Null in gives null out, which lets calls be nested, as FindLoopResumeCoEdge does to go back two
// coedges.
QVCoEdge Before(const QVCoEdge& coedge) {
    return coedge.IsNull() ? QVCoEdge() : CoEdgePrevious(coedge);
}

// Codes 0 and 2 are the convex pair. Codes 1 and 3 are the concave pair that GetConcaveRun
// accepts.
int IsConvexKind(int code) {
    return code == 0 || code == 2 ? 1 : 0;
}

// The run of region coedges next to q on candidate edges of q's concave kind, walking backwards
// or forwards (q itself not included).
QVTagList GetConcaveRun(const QVCoEdge& q, const QVTagList& candidate, int forwards) {
    QVTagList run;
    if (q.IsNull())
        return run;
    const QVCoEdge under = FindCoincidentConcaveCoEdge(q, candidate);
    if (under.IsNull())
        return run;
    // The kind found under q is fixed for the whole run: an edge of kind 3 ends a run of kind 1,
    // although both are concave.
    const int kind = McPocketRunCache::GetCoEdgeConvexity(under);
    if (kind != 1 && kind != 3)
        return run;
    QVCoEdge r = forwards ? q.GetNext() : Before(q);
    // Reaching q again ends the walk when the whole loop is of one kind. The entries are ordered
    // outwards from q, so the last one is the farthest.
    while (!r.IsNull() && r.GetTag() != q.GetTag()) {
        const QVCoEdge on = FindCoincidentConcaveCoEdge(r, candidate);
        if (on.IsNull() || McPocketRunCache::GetCoEdgeConvexity(on) != kind)
            break;
        if (run.find(r.GetTag()))
            break;
        run.push(r.GetTag());
        r = forwards ? r.GetNext() : Before(r);
    }
    return run;
}

} // namespace

// Nearest coedge first, so the last entry is where the run begins in loop direction.
// GetConcaveRunStarts relies on this order.
QVTagList GetConcaveRunBefore(const QVCoEdge& coedge, const QVTagList& candidate) {
    return GetConcaveRun(coedge, candidate, 0);
}

QVTagList GetConcaveRunAfter(const QVCoEdge& coedge, const QVTagList& candidate) {
    return GetConcaveRun(coedge, candidate, 1);
}

// Adds to the given list in loop order and does not clear it. A null loop adds nothing.
void GetRegionCoEdgesOnConcaveEdges(const QVLoop& loop, const QVTagList& candidate, QVTagList& coedges) {
    if (loop.IsNull())
        return;
    QVTagList all;
    loop.GetCoEdges(all);
    for (int i = 0; i < all.num_entry(); ++i)
        if (!FindCoincidentConcaveCoEdge(QVCoEdge(all[i]), candidate).IsNull())
            coedges.PushUnique(all[i]);
}

// Gives one single-entry list per run, holding its first coedge. For loop A B C D E with B, C, D
// concave of one kind, B has nothing before it and becomes the start, and C and D are marked
// handled. If the scan meets C first, its backward run is B, and the start is again B.
void GetConcaveRunStarts(const QVLoop& loop, const QVTagList& candidate, AQVList<QVTagList>& starts) {
    if (loop.IsNull())
        return;
    QVTagList onConcave, handled;
    GetRegionCoEdgesOnConcaveEdges(loop, candidate, onConcave);
    for (int i = 0; i < onConcave.num_entry(); ++i) {
        const int q = onConcave[i];
        if (handled.find(q))
            continue;
        const QVTagList before = GetConcaveRunBefore(QVCoEdge(q), candidate);
        const QVTagList after = GetConcaveRunAfter(QVCoEdge(q), candidate);
        handled.PushUnique(q);
        // A concave edge with no like neighbour on either side is no run and gives no start.
        if (before.num_entry() == 0 && after.num_entry() == 0)
            continue;
        QVTagList start;
        // If every edge of A B C D E belongs to the run, going back from A lists E, D, C, B, and B
        // becomes the start.
        start.push(before.num_entry() > 0 ? before[before.num_entry() - 1] : q);
        starts.Add(start);
        handled.PushAllUnique(before);
        handled.PushAllUnique(after);
    }
}

// True when the coedge touches an end of the run and has the same convexity as that end. The first
// entry is tested before the last, so a coedge touching both is judged by the first alone.
int IsRunEndNeighbour(const QVCoEdge& coedge, const QVTagList& run) {
    if (coedge.IsNull() || run.num_entry() == 0)
        return 0;
    const QVCoEdge p(run[0]), q(run[run.num_entry() - 1]);
    const int next = coedge.GetNext().GetTag(), previous = Before(coedge).GetTag();
    const auto sameKind = [&coedge](const QVCoEdge& end) {
        const int kind = McPocketRunCache::GetCoEdgeConvexity(coedge);
        return kind == McPocketRunCache::GetCoEdgeConvexity(end) ? 1 : 0;
    };
    if (next == p.GetTag() || previous == p.GetTag())
        return sameKind(p);
    if (next == q.GetTag() || previous == q.GetTag())
        return sameKind(q);
    return 0;
}

// A tangent corner passes without looking at radii. Otherwise both neighbour faces must yield a
// fillet radius: 3 and 3 pass, 3 and 5 fail, and a face with no radius fails.
int IsEqualFilletCorner(const QVCoEdge& c, const QVCoEdge& r) {
    if (c.IsNull() || r.IsNull())
        return 0;
    if (IsTangentCorner(c, r))
        return 1;
    double rc = 0.0, rr = 0.0;
    if (!GetFilletRadius(QVFace(AcrossTag(c)), rc) || !GetFilletRadius(QVFace(AcrossTag(r)), rr))
        return 0;
    return std::fabs(rc - rr) < QV_RESABS ? 1 : 0;
}

// For a blend across c but none across r. Convexity kinds 0, 1 and 2 of c pass; kind 3 does not.
int IsBlendOnCurrentCorner(const QVCoEdge& c, const QVCoEdge& r) {
    if (c.IsNull() || r.IsNull())
        return 0;
    if (IsTangentCorner(c, r))
        return 1;
    if (BlendStatus(AcrossTag(c)) && !BlendStatus(AcrossTag(r))) {
        const int kind = McPocketRunCache::GetCoEdgeConvexity(c);
        return kind == 0 || kind == 1 || kind == 2 ? 1 : 0;
    }
    return 0;
}

// The mirrored case, with the blend across the previous coedge r, but with stricter rules: r of a
// convex kind passes outright, while a concave r needs angle type 2 and a convex c. So kr=1, kc=0
// passes with type 2, and kr=1, kc=1 fails.
int IsBlendOnPreviousCorner(const QVCoEdge& c, const QVCoEdge& r) {
    if (c.IsNull() || r.IsNull())
        return 0;
    if (IsTangentCorner(c, r))
        return 1;
    if (BlendStatus(AcrossTag(c)) || !BlendStatus(AcrossTag(r)))
        return 0;
    const int kr = McPocketRunCache::GetCoEdgeConvexity(r), kc = McPocketRunCache::GetCoEdgeConvexity(c);
    CflFeature* blend = RegionFaceBlend(AcrossTag(r));
    // A blend without geometry counts as type 0, which fails the test for 2 below.
    const int state = blend && blend->GetGeom() ? blend->GetGeom()->GetAngleType() : 0;
    if (IsConvexKind(kr))
        return 1;
    return state == 2 && (kr == 1 || kr == 3) && IsConvexKind(kc) ? 1 : 0;
}

// Mode 1 expects a candidate coedge and judges the corner by the faces across it and its
// predecessor. The other mode expects a region coedge and judges by the face already registered
// for the previous one, so the walk must have handled that edge first.
int IsAcceptableRegionCorner(const QVCoEdge& coedge, const McPocketBottomFaceInfo& region, int mode) {
    if (coedge.IsNull())
        return 0;
    const QVCoEdge r = Before(coedge);
    if (IsTangentCorner(coedge, r))
        return 1;
    // Without blends the corner passes, two blends must match as fillets, and a single blend goes
    // to the test for the side it is on.
    if (mode == 1) {
        const int bc = BlendStatus(AcrossTag(coedge)), br = BlendStatus(AcrossTag(r));
        if (!bc && !br)
            return 1;
        if (bc && br)
            return IsEqualFilletCorner(coedge, r);
        return bc ? IsBlendOnCurrentCorner(coedge, r) : IsBlendOnPreviousCorner(coedge, r);
    }
    int face = 0;
    // An unregistered predecessor refuses the corner, unless it was tangent and has passed above.
    if (!LookupRegionEdgeFace(r, region, face))
        return 0;
    return BlendStatus(face) ? 0 : 1;
}

// The edge before this one must be registered to a blend face whose two supports each include a
// wall of the candidate. With supports {11} and {12}, candidate walls 11 and 12 pass, but 11 alone
// does not.
int IsBlendBridgeCorner(const QVCoEdge& candidateCoEdge, const QVCoEdge& regionCoEdge,
                        const McPocketBottomFaceInfo& candidate, const McPocketBottomFaceInfo& region) {
    if (candidateCoEdge.IsNull() || IsTangentCorner(candidateCoEdge, Before(candidateCoEdge)))
        return 0;
    int face = 0;
    if (!LookupRegionEdgeFace(Before(regionCoEdge), region, face))
        return 0;
    CflFeature* blend = RegionFaceBlend(face);
    if (blend == nullptr || blend->GetData() == nullptr)
        return 0;
    const AQVList<int>& side1 = blend->GetData()->GetSide1Faces();
    const AQVList<int>& side2 = blend->GetData()->GetSide2Faces();
    int one = 0, two = 0;
    for (int i = 0; i < side1.GetCount(); ++i)
        one = one || candidate.WallFaces.Find(side1[i]);
    for (int i = 0; i < side2.GetCount(); ++i)
        two = two || candidate.WallFaces.Find(side2[i]);
    return one && two ? 1 : 0;
}

// The edge must reach the ray box. An edge running the same way as the ray is then accepted, and
// an opposite one refused. One at an angle is accepted only over a convex outer edge of the face
// with a neighbour of surface kind 0.
int IsLoopResumeCoEdge(const QVCoEdge& coedge, const QVFace& face, const QVUnitVector& direction, const QVBox& box) {
    if (!(GetEdgeBox(coedge.GetEdge()) && box))
        return 0;
    const int along = parallel(coedge.GetStartTangent(), direction);
    if (along == 1)
        return 1;
    if (along != 0)
        return 0;
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    const QVCoEdge under = FindCoincidentCoEdge(coedge, outer);
    if (under.IsNull() || !IsConvexKind(McPocketRunCache::GetCoEdgeConvexity(under)))
        return 0;
    return GetFaceSurfaceKind(under.GetAdjacentFace()) == 0 ? 1 : 0;
}

// Looks for a place beyond the stalled coedge where the walk can take up the loop again. A stall
// at the very start gives 0, as no walked edge leads up to it.
int FindLoopResumeCoEdge(const QVCoEdge& start, const QVCoEdge& stalled, const QVFace& face, QVCoEdge& resume) {
    if (start.IsNull() || stalled.IsNull() || face.IsNull() || start.GetTag() == stalled.GetTag())
        return 0;
    // The last coedge before the stall gives the ray: its end tangent is the direction in which
    // the region edge would run on across the gap.
    const QVCoEdge previous = Before(stalled);
    const QVUnitVector direction = previous.GetEndTangent();
    const QVBox ray = GetCoEdgeRayBox(previous, face);
    for (QVCoEdge c = stalled.GetNext(); !c.IsNull() && c.GetTag() != previous.GetTag(); c = c.GetNext()) {
        if (c.GetTag() == stalled.GetTag())
            break;
        if (IsLoopResumeCoEdge(c, face, direction, ray)) {
            // WalkRegionLoop steps to the next coedge after taking resume, so the predecessor is
            // handed back to make c the next one handled.
            resume = Before(c);
            return 1;
        }
    }
    // With nothing on the ray, the fallback is the second coedge before the start, which makes the
    // walk continue with the one just before the start. It is dropped if it is the coedge before
    // or after the stall.
    QVCoEdge x = Before(Before(start));
    if (x.GetTag() == stalled.GetNext().GetTag() || x.GetTag() == previous.GetTag())
        x = QVCoEdge();
    // This is written even when 0 is returned, so the value counts only together with a result of
    // 1.
    resume = x;
    if (x.IsNull())
        return 0;
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    const QVCoEdge under = FindCoincidentCoEdge(x, outer);
    return !under.IsNull() && IsConvexKind(McPocketRunCache::GetCoEdgeConvexity(under)) ? 1 : 0;
}

// Each coedge over a candidate edge is registered through that edge, and each other one as a cut
// edge. The result is 1 unless a coedge could not be handled and no resume place was found. What
// was registered up to a refusal stays in the region.
int WalkRegionLoop(const QVCoEdge& start, const QVTagList& candidateLoop, const McPocketBottomFaceInfo& candidate,
                   McPocketBottomFaceInfo& region) {
    if (start.IsNull() || candidateLoop.num_entry() == 0)
        return 0;
    const QVFace face = QVCoEdge(candidateLoop[0]).GetFace();
    const QVUnitVector normal = face.GetPlaneNormal();
    int result = 1;
    QVCoEdge s = start;
    // A loop is walked at most once round, resumptions included.
    const int limit = 4 * (candidateLoop.num_entry() + 64);
    for (int steps = 0; steps < limit; ++steps) {
        int handled = 0;
        // The start lies on a candidate edge, so its corner is judged in mode 1, which needs no
        // registered predecessor.
        const QVCoEdge cc = FindCoincidentCoEdge(s, candidateLoop);
        if (!cc.IsNull()) {
            if (IsAcceptableRegionCorner(cc, region, 1)) {
                handled = 1;
                RegisterRegionEdgeOnBottomEdge(cc, s, candidate, region);
            } else if (IsBlendBridgeCorner(cc, s, candidate, region)) {
                // This registers the edge but leaves handled at 0, so the walk goes on only if a
                // resume coedge is found.
                RegisterRegionEdgeOnBlendSide(cc, s, candidate, region);
            }
        } else if (IsAcceptableRegionCorner(s, region, 0)) {
            handled = 1;
            // The edge counts as handled even if no wall is found over it. A following cut edge
            // then finds no face for its predecessor and stalls, unless the corner is tangent.
            RegisterRegionCutEdge(s, AQVList<int>(candidate.WallFaces), normal, region);
        }
        if (!handled) {
            result = 0;
            QVCoEdge resume;
            if (FindLoopResumeCoEdge(start, s, face, resume)) {
                result = 1;
                s = resume;
            }
        }
        s = s.GetNext();
        if (s.IsNull() || s.GetTag() == start.GetTag() || result != 1)
            break;
    }
    return result;
}

// Tries the run starts in turn until one walk succeeds. A region with no run of at least two like
// concave edges has no start and gives 0.
int AssignRegionWalls(const QVFace& face, const QVBody& body, const McPocketBottomFaceInfo& candidate,
                      McPocketBottomFaceInfo& region) {
    if (face.IsNull() || body.IsNull())
        return 0;
    region.RegionWallEdgeCount = 0;
    region.RegionBlendEdgeCount = 0;
    QVTagList candidateLoop;
    McPocketRunCache::GetFaceLoopEdges(face, &candidateLoop, nullptr);
    const QVLoop loop = GetBodyFirstFaceOuterLoop(body);
    AQVList<QVTagList> starts;
    GetConcaveRunStarts(loop, candidateLoop, starts);
    int result = 0;
    for (int i = 0; i < starts.GetCount() && result != 1; ++i)
        result = WalkRegionLoop(QVCoEdge(starts[i][0]), candidateLoop, candidate, region);
    return result;
}
