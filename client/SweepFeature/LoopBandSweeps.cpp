// The end-face sweep of a face set and the sweeps in bands of faces between two faces: each band
// runs from a co-edge, or from a run of co-edges, of the first face's loops across to the second
// face, and becomes one feature through the end-face section path. A face serves one feature only.
#include <memory>

#include "SweepFeature/SweepSectionSupport.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

using namespace sweep_section;

namespace {

// A walk appends at most one face per step, so this also caps what a single walk can add to its
// band.
constexpr int kBandWalkLimit = 20;

// What every feature of the loop-band and end-face sweeps carries.
void MarkBandFeature(WQCSweepFeature* feature) {
    feature->SetRemainderKind(3);
    if (feature->GetSweepKind() == 3) feature->SetSweepKind(0);
}

// The callers act on two results: 1 keeps neighbouring co-edges in the same run, and 2 is required
// on both sides of a co-edge that is swept alone or that starts the search for runs.
int BandJunctionClass(const QVCoEdge& a, const QVCoEdge& b) {
    return ModelQueryCoEdges().ClassifyTangentCoEdgeJunction(a, b);
}

AQVList<int> BandEndFaces(int first, int second) {
    AQVList<int> ends;
    ends.Append(first);
    ends.Append(second);
    return ends;
}

}  // namespace

// Accepts a closed ring of faces, such as the wall between two hole rims: exactly two boundaries,
// each with a single face beyond it. A rim that borders two different faces fails the test.
int WQCSweepRecognizer::HasTwoSingleNeighbourBoundaries(const AQVList<int>& faces) {
    if (faces.GetCount() == 0) return 0;
    QVRegion region(faces, 1);
    if (region.GetBoundaryList().GetCount() != 2) return 0;
    for (int b = 0; b < 2; ++b) {
        AQVList<int> outside;
        CollectBoundaryNeighbourFaces(region.GetBoundaryList()[b], outside);
        if (outside.GetCount() != 1) return 0;
    }
    return 1;
}

// The band is entered in usedFaces only once a feature exists, so a band that fails stays free for
// a later attempt. This method does not check for used faces itself; the callers do so with
// TouchesUsedFaces first.
WQCSweepFeature* WQCSweepRecognizer::TakeBandSweep(const AQVList<int>& band, int first, int target) {
    WQCSweepFeature* feature = nullptr;
    if (!RecognizeWithPlanarEnds(band, BandEndFaces(first, target), 3, &feature) || !feature) return nullptr;
    usedFaces.AddAllUnique(band);
    MarkBandFeature(feature);
    return feature;
}

int WQCSweepRecognizer::TouchesUsedFaces(const AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i)
        if (usedFaces.Find(faces[i])) return 1;
    return 0;
}

// Steps over the co-edge into the next face, leaves that face by the co-edge farthest from the
// entry, and repeats until the target is across. From start F over P and Q to target T, the band
// gains P and Q and the result is 1. If T lies directly across the first co-edge, the result is
// also 1 but nothing is added. On failure the faces already appended stay in the band, so callers
// must drop it.
int WQCSweepRecognizer::WalkBandFromCoEdge(const QVCoEdge& coedge, int target, AQVList<int>& band) {
    const int start = coedge.GetFace().GetTag();
    QVCoEdge current = coedge;
    GeomUtil geometry;
    for (int step = 0; step < kBandWalkLimit; ++step) {
        const QVCoEdge partner = GetPartnerCoEdge(current);
        const int next = partner.GetFace().GetTag();
        // The band is shared by all walks of one loop or run, so a face reached by two of them
        // fails here, as does a walk that comes back to its start face.
        if (!next || next == start || band.Find(next)) return 0;
        if (next == target) return 1;
        band.Append(next);
        QVTagList candidates = OuterCoEdges(next);
        // The entry co-edge and its two loop neighbours cannot be the way out. On a four-sided
        // face this leaves the opposite side; on a three-sided face nothing is left and the walk
        // fails.
        candidates.remove(partner.GetTag());
        const QVCoEdge after = partner.GetNext();
        const QVCoEdge before = CoEdgePrevious(partner);
        if (!after.IsNull()) candidates.remove(after.GetTag());
        if (!before.IsNull()) candidates.remove(before.GetTag());
        if (candidates.num_entry() == 0) return 0;
        const QVCoEdge farthest = geometry.FindFarthestCoEdge(partner, candidates, nullptr, nullptr);
        if (farthest.IsNull()) return 0;
        current = farthest;
    }
    return 1;
}

int WQCSweepRecognizer::CollectLoopBandFaces(const QVLoop& loop, int target, AQVList<int>& band) {
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    for (int i = 0; i < coedges.num_entry(); ++i)
        if (!WalkBandFromCoEdge(QVCoEdge(coedges[i]), target, band)) return 0;
    return 1;
}

// Each loop gets its own band, so a loop that fails is skipped without affecting the others. An
// empty band means the target borders the loop directly, with no faces between to sweep.
void WQCSweepRecognizer::RecognizeInnerLoopSweeps(const QVTagList& loops, int target,
                                                  AQVList<WQCSweepFeature*>& features) {
    for (int l = 0; l < loops.num_entry(); ++l) {
        const QVLoop loop(loops[l]);
        AQVList<int> band;
        if (!CollectLoopBandFaces(loop, target, band) || band.GetCount() == 0 || TouchesUsedFaces(band)) continue;
        if (!HasTwoSingleNeighbourBoundaries(band)) continue;
        if (WQCSweepFeature* feature = TakeBandSweep(band, loop.GetFace().GetTag(), target)) features.Append(feature);
    }
}

// No run can reach across the co-edge returned, because the junctions on both its sides are of
// class 2. Starting there keeps RecognizeOuterLoopSweeps from cutting a run in two. The result is
// null when the loop has no such co-edge.
QVCoEdge WQCSweepRecognizer::FindRunStartCoEdge(const QVLoop& loop) {
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge c(coedges[i]);
        if (BandJunctionClass(CoEdgePrevious(c), c) == 2 && BandJunctionClass(c, c.GetNext()) == 2) return c;
    }
    return QVCoEdge();
}

// The run must be in loop order, since its flanks are read from the co-edges just before its first
// and just after its last. A result of 1 means the checks passed, not that a feature was made; out
// is written only when there is one, so the caller sets it to null beforehand.
int WQCSweepRecognizer::RecognizeCoEdgeRunSweep(const QVTagList& run, int target, WQCSweepFeature** out) {
    if (run.num_entry() < 2) return 0;
    const QVCoEdge first(run[0]);
    const QVCoEdge last(run[run.num_entry() - 1]);
    const QVFace before = CoEdgePrevious(first).GetAdjacentFace();
    const QVFace after = last.GetNext().GetAdjacentFace();
    if (before.IsNull() || after.IsNull()) return 0;
    // Both flanks of the band must lie on one face or on one surface.
    if (before.GetTag() != after.GetTag() && !AreFacesOnSameSurface(before, after)) return 0;
    AQVList<int> band;
    for (int i = 0; i < run.num_entry(); ++i) {
        const QVCoEdge c(run[i]);
        if (c.GetConvexity() == 1) return 0;
        if (!WalkBandFromCoEdge(c, target, band)) return 0;
    }
    if (TouchesUsedFaces(band) || !HasOneBoundary(band)) return 0;
    if (WQCSweepFeature* feature = TakeBandSweep(band, first.GetFace().GetTag(), target)) {
        if (out)
            *out = feature;
        else
            DiscardSweepFeature(feature);
    }
    return 1;
}

void WQCSweepRecognizer::RecognizeSingleCoEdgeSweeps(const QVLoop& loop, int target,
                                                     AQVList<WQCSweepFeature*>& features) {
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge c(coedges[i]);
        if (c.GetConvexity() == 1) continue;
        if (BandJunctionClass(CoEdgePrevious(c), c) != 2 || BandJunctionClass(c, c.GetNext()) != 2) continue;
        const QVFace across = c.GetAdjacentFace();
        if (across.IsNull() || IsPlanar(across.GetTag())) continue;
        const QVCoEdge partner = GetPartnerCoEdge(c);
        // The curvature is sampled only at the middle of the edge and compared with its sign, so
        // zero and negative values pass.
        if (partner.GetNormalCurvature(partner.GetMidParam()) > QV_RESABS) continue;
        AQVList<int> band;
        if (!WalkBandFromCoEdge(c, target, band) || TouchesUsedFaces(band) || !HasOneBoundary(band)) continue;
        if (WQCSweepFeature* feature = TakeBandSweep(band, loop.GetFace().GetTag(), target)) features.Append(feature);
    }
}

// Single co-edges go first and claim their faces before the runs are tried. The result is 0 when
// no run start exists, even if single sweeps were appended, so the caller goes by the feature
// count instead.
int WQCSweepRecognizer::RecognizeOuterLoopSweeps(const QVLoop& loop, int target,
                                                 AQVList<WQCSweepFeature*>& features) {
    RecognizeSingleCoEdgeSweeps(loop, target, features);
    const QVCoEdge start = FindRunStartCoEdge(loop);
    if (start.IsNull()) return 0;
    const int count = loop.GetNumCoEdges();
    QVTagList run;
    QVCoEdge current = start;
    // With co-edges s, a, b, c where a-b and b-c are of class 1 and the rest of class 2, a and b
    // are pushed as their junctions are met, and c is pushed when c-s closes the run, giving {a,
    // b, c}. The junction back to the start is of class 2, so the last run is closed before the
    // loop ends.
    for (int step = 0; step < count; ++step) {
        const QVCoEdge next = current.GetNext();
        if (BandJunctionClass(current, next) == 1) {
            run.push(current.GetTag());
        } else if (run.num_entry() > 0) {
            run.push(current.GetTag());
            WQCSweepFeature* feature = nullptr;
            RecognizeCoEdgeRunSweep(run, target, &feature);
            if (feature) features.Append(feature);
            run.clear();
        }
        current = next;
        if (current.IsNull() || current.GetTag() == start.GetTag()) break;
    }
    return 1;
}

// Works on the whole set and neither reads nor updates usedFaces. With a null out it only tells
// whether the sweep can be made, and the feature is discarded.
int WQCSweepRecognizer::RecognizeEndFaceSweep(const AQVList<int>& faces, WQCSweepFeature** out) {
    if (out) *out = nullptr;
    AQVList<int> ends;
    if (FindEndFaces(faces, ends) != 2) return 0;
    WQCSweepFeature* feature = nullptr;
    if (!RecognizeWithPlanarEnds(faces, ends, 3, &feature) || !feature) return 0;
    MarkBandFeature(feature);
    if (out)
        *out = feature;
    else
        DiscardSweepFeature(feature);
    return 1;
}

// Only the first two faces of the list are used. The second face's loops are tried only where the
// first face's gave no feature, separately for inner and outer loops. Inner bands come first and
// so claim shared faces first. The result is 1 even when no feature is found.
int WQCSweepRecognizer::RecognizeSweepsBetweenTwoFaces(const AQVList<int>& faces,
                                                       AQVList<WQCSweepFeature*>& features) {
    if (faces.GetCount() < 2) return 0;
    const int a = faces[0];
    const int b = faces[1];
    QVTagList outerA, innerA, outerB, innerB;
    GetFaceOuterInnerLoops(QVFace(a), &outerA, &innerA);
    GetFaceOuterInnerLoops(QVFace(b), &outerB, &innerB);
    if (outerA.num_entry() == 0 || outerB.num_entry() == 0) return 0;
    AQVList<WQCSweepFeature*> inner, outer;
    if (innerA.num_entry() > 0) RecognizeInnerLoopSweeps(innerA, b, inner);
    if (inner.GetCount() == 0 && innerB.num_entry() > 0) RecognizeInnerLoopSweeps(innerB, a, inner);
    RecognizeOuterLoopSweeps(QVLoop(outerA[0]), b, outer);
    if (outer.GetCount() == 0) RecognizeOuterLoopSweeps(QVLoop(outerB[0]), a, outer);
    for (int i = 0; i < inner.GetCount(); ++i) features.Append(inner[i]);
    for (int i = 0; i < outer.GetCount(); ++i) features.Append(outer[i]);
    return 1;
}
